// The user agent's receive path for one message: parse, transaction lookup and creation, the
// event for the caller, the caller's 200 and its send. One OPTIONS from a stranger is timed
// against a fresh context, one that has seen 5,000 earlier requests from strangers (all answered
// and ended since), one that holds 500 answered requests still inside their 64 x T1
// (transactions kept for retransmissions, as under a steady burst), and one that holds 5,000
// transactions: those 500 and 4,500 OPTIONS of its own that wait for an answer. A request inside
// a dialog (INFO) is timed with one dialog and with 256 dialogs of one forked call, all sharing
// its Call-ID. After each timed request its own transaction is ended by hand, so every iteration
// meets the same records.
// Budgets (bench_budget.h):
// - Every case at most 3.3 ms per request: a call must ring within 1 s after a burst of 300
//   OPTIONS, so the whole burst has to pass this path in well under 1 s.
// - With past or pending records at least 1 / 1.3 = 0.77 times the speed of the fresh context,
//   and 256 dialogs at least 0.77 times the speed of one ("budget_x_base"): a message finds its
//   transaction and dialog by key, so the cost must not grow with what the context holds. The
//   0.3 allowed is room for noise and for the larger tables' cache misses; a walk over 500 kept
//   transactions costs 2.7 to 4.6 times the fresh case.
#include <benchmark/benchmark.h>
#include <chrono>
#include <string>
#include <thread>
#include <unistd.h>

#include "bench_budget.h"
#include "sipua_internal.h"
#include "udp_loopback.h"

using namespace sipua;

namespace {

std::string Request(const char* method, int uaPort, int fromPort, const std::string& id)
{
    return std::string(method) + " sip:b@127.0.0.1:" + std::to_string(uaPort) +
           " SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:" + std::to_string(fromPort) +
           ";branch=z9hG4bK-" + id + ";rport\r\nMax-Forwards: 70\r\nFrom: <sip:a@127.0.0.1>;tag=f" +
           id + "\r\nTo: <sip:b@127.0.0.1>\r\nCall-ID: " + id + "\r\nCSeq: 1 " + method +
           "\r\nContent-Length: 0\r\n\r\n";
}

// text as if it came from ip:fromPort (any address of 127/8 reaches loopback).
void Receive(eXosip_t* ctx,
             const std::string& text,
             int fromPort,
             const std::string& ip = "127.0.0.1")
{
    Lock lock(ctx->mutex);
    ReceiveMessage(ctx, text.data(), text.size(), ip, fromPort, -1);
    RunTransactions(ctx);
}

// Takes every queued event. answer: the caller answers 200 (its transaction then stays for
// 64 x T1); else it answers nothing and the library refuses the request and ends it at once.
void DrainEvents(eXosip_t* ctx, bool answer)
{
    while (eXosip_event_t* ev = eXosip_event_wait(ctx, 0, 0)) {
        if (answer)
            eXosip_message_send_answer(ctx, ev->tid, 200, nullptr);
        eXosip_event_free(ev);
    }
    Lock lock(ctx->mutex);
    RunTransactions(ctx);
}

// Ends the server transaction of tid at once (a timed request's, so that the next iteration
// meets the same records).
void EndServerTxn(eXosip_t* ctx, int tid)
{
    Lock lock(ctx->mutex);
    Txn* t = FindTxn(ctx, tid);
    if (t != nullptr && t->tr != nullptr) {
        osip_transaction_t* tr = t->tr;
        FreeTxn(ctx, t);
        ReleaseOsipTransaction(ctx, tr);
    }
}

// Times a request (made by next from the iteration's number, sent from fromPort): received, its event taken and
// answered 200, the answer sent. Outside the timing the request's transaction ends.
template <typename Next>
void TimeRequests(benchmark::State& state, eXosip_t* ctx, int fromPort, Next next)
{
    long n = 0;
    for (auto _ : state) {
        const std::string text = next(++n);
        Receive(ctx, text, fromPort);
        eXosip_event_t* ev = eXosip_event_wait(ctx, 0, 0);
        if (ev != nullptr) {
            eXosip_message_send_answer(ctx, ev->tid, 200, nullptr);
            Lock lock(ctx->mutex);
            RunTransactions(ctx);  // sends the 200
        }
        state.PauseTiming();
        if (ev != nullptr)
            EndServerTxn(ctx, ev->tid);
        eXosip_event_free(ev);
        state.ResumeTiming();
    }
}

eXosip_t* StartContext(int t1, int* uaPort)
{
    eXosip_t* ctx = eXosip_malloc();
    eXosip_set_option(ctx, SIPUA_OPT_TIMER_T1, &t1);
    eXosip_init(ctx);
    eXosip_listen_addr(ctx, IPPROTO_UDP, "127.0.0.1", 0, AF_INET, 0);
    *uaPort = sipua_get_listen_port(ctx);
    return ctx;
}

// past: requests answered and ended before timing; live: answered requests still in their
// transactions while timing; own: OPTIONS of the context's own to a peer that never answers.
// With records kept, T1 is 5 s: they stay 64 x T1 (320 s), and our own requests are sent again
// only every few seconds, so the network thread stays quiet while the timing runs.
void ReceiveOptions(benchmark::State& state, int past, int live, int own)
{
    const int t1 = live + own > 0 ? 5000 : 1;
    int uaPort = 0, sinkPort = 0;
    eXosip_t* ctx = StartContext(t1, &uaPort);
    const int sink = OpenLoopbackUdp(&sinkPort);
    const int earlier = past + live;
    for (int i = 0; i < earlier; ++i) {
        // From 20 addresses: one address keeps at most 32 answered requests (kMaxSourceAnswered).
        Receive(ctx,
                Request("MESSAGE", uaPort, sinkPort, "past" + std::to_string(i)),
                sinkPort,
                "127.0.1." + std::to_string(1 + i % 20));
        if (i % 64 == 63)
            DrainEvents(ctx, live > 0);
    }
    DrainEvents(ctx, live > 0);
    const std::string peer = "<sip:peer@127.0.0.1:" + std::to_string(sinkPort) + ">";
    for (int i = 0; i < own; ++i) {
        osip_message_t* options = nullptr;
        if (eXosip_options_build_request(
                ctx, &options, peer.c_str(), "<sip:b@127.0.0.1>", nullptr) == 0)
            eXosip_options_send_request(ctx, options);
    }
    if (past > 0) {
        // Every earlier transaction ends 64 x T1 after its answer.
        for (int i = 0; i < 5000 && GetRecordCounts(ctx).osipTxns > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const RecordCounts before = GetRecordCounts(ctx);
    TimeRequests(state, ctx, sinkPort, [&](long n) {
        return Request("OPTIONS", uaPort, sinkPort, std::to_string(n));
    });
    const RecordCounts after = GetRecordCounts(ctx);
    state.counters["osip_txns"] = static_cast<double>(before.osipTxns);
    state.counters["records_grown"] =
        static_cast<double>(after.txns) - static_cast<double>(before.txns);
    bench::TimeBudget(state, 1000 * bench::kMs / 300);
    if (past + live + own > 0)
        bench::BaseBudget(state, "ReceiveOptions/fresh", 1 / 1.3);
    eXosip_free(ctx);
    close(sink);
}

// An INFO inside one of the dialogs of a call of ours that forked into early dialogs
// (one 180 with its own To tag each): every dialog shares the Call-ID, so only the tags tell
// them apart.
void InDialogRequest(benchmark::State& state)
{
    const int dialogs = static_cast<int>(state.range(0));
    int uaPort = 0, sinkPort = 0;
    eXosip_t* ctx = StartContext(5000, &uaPort);
    const int sink = OpenLoopbackUdp(&sinkPort);
    const std::string peer = "sip:peer@127.0.0.1:" + std::to_string(sinkPort);
    osip_message_t* invite = nullptr;
    eXosip_call_build_initial_invite(
        ctx, &invite, ("<" + peer + ">").c_str(), "<sip:b@127.0.0.1>", nullptr, nullptr);
    const int cid = eXosip_call_send_initial_invite(ctx, invite);
    std::string branch, callId, ourTag;
    for (int i = 0; i < 5000 && branch.empty(); ++i) {
        {
            Lock lock(ctx->mutex);
            Call* c = FindCall(ctx, cid);
            Txn* t = c != nullptr ? FindTxn(ctx, c->inviteTid) : nullptr;
            if (t != nullptr && t->request != nullptr && t->tr != nullptr &&
                t->tr->state == ICT_CALLING) {
                branch = BranchOf(t->request);
                callId = CallIdKey(t->request->call_id);
                ourTag = TagOf(t->request->from);
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    auto header = [&](const std::string& theirTag) {
        return "From: <" + peer + ">;tag=" + theirTag + "\r\nTo: <sip:b@127.0.0.1>;tag=" + ourTag +
               "\r\nCall-ID: " + callId + "\r\n";
    };
    for (int k = 0; k < dialogs; ++k) {
        const std::string ringing =
            "SIP/2.0 180 Ringing\r\nVia: SIP/2.0/UDP 127.0.0.1:" + std::to_string(uaPort) +
            ";branch=" + branch + "\r\nFrom: <sip:b@127.0.0.1>;tag=" + ourTag + "\r\nTo: <" + peer +
            ">;tag=fork" + std::to_string(k) + "\r\nCall-ID: " + callId +
            "\r\nCSeq: 1 INVITE\r\nContact: <" + peer + ">\r\nContent-Length: 0\r\n\r\n";
        Receive(ctx, ringing, sinkPort);
        DrainEvents(ctx, false);
    }
    const RecordCounts before = GetRecordCounts(ctx);
    TimeRequests(state, ctx, sinkPort, [&](long n) {
        // Each dialog in turn, so that no one of them stays in the cache.
        const std::string info =
            "INFO sip:b@127.0.0.1:" + std::to_string(uaPort) +
            " SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:" + std::to_string(sinkPort) +
            ";branch=z9hG4bK-info" + std::to_string(n) + ";rport\r\nMax-Forwards: 70\r\n" +
            header("fork" + std::to_string(n % dialogs)) + "CSeq: " + std::to_string(n + 1) +
            " INFO\r\nContent-Length: 0\r\n\r\n";
        return info;
    });
    state.counters["dialogs"] = static_cast<double>(before.dialogs);
    bench::TimeBudget(state, 1000 * bench::kMs / 300);
    if (dialogs > 1)
        bench::BaseBudget(state, "InDialogRequest/1", 1 / 1.3);
    eXosip_free(ctx);
    close(sink);
}

}  // namespace

BENCHMARK_CAPTURE(ReceiveOptions, fresh, 0, 0, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ReceiveOptions, after_5000_requests, 5000, 0, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ReceiveOptions, with_500_in_their_timeout, 0, 500, 0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ReceiveOptions, with_5000_pending, 0, 500, 4500)->Unit(benchmark::kMicrosecond);
BENCHMARK(InDialogRequest)->Arg(1)->Arg(256)->Unit(benchmark::kMicrosecond);
