// The user agent's receive path for one OPTIONS: parse, transaction lookup and creation, the
// event for the caller, the caller's 200 and its send. Timed against a fresh context, one that
// has seen 5,000 earlier requests from strangers (all answered and ended since), and one that
// holds 500 answered requests still inside their 64 x T1 (transactions kept for retransmissions,
// as under a steady burst). The first two must cost the same: past requests leave nothing.
// After each timed OPTIONS its own transaction is ended by hand, so every iteration meets the
// same records.
// Budgets (bench_budget.h):
// - Every case at most 3.3 ms per OPTIONS: a call must ring within 1 s after a burst of 300
//   OPTIONS, so the whole burst has to pass this path in well under 1 s.
// - After 5,000 requests at least 0.8 times the speed of the fresh context ("budget_x_base"):
//   the cost per message must not grow with the past requests. The quarter more time it allows
//   is room for noise; a walk over 5,000 kept records would cost far more.
// The case with 500 live transactions has no relative budget: libosip2 searches the transactions
// it holds one by one, and the cap of 512 bounds that.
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

void Receive(eXosip_t* ctx, const std::string& text, int fromPort)
{
    Lock lock(ctx->mutex);
    ReceiveMessage(ctx, text.data(), text.size(), "127.0.0.1", fromPort, -1);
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

// past: requests answered and ended before timing; live: answered requests still in their
// transactions while timing (T1 500 ms keeps them 32 s).
void ReceiveOptions(benchmark::State& state, int past, int live)
{
    eXosip_t* ctx = eXosip_malloc();
    const int t1 = live > 0 ? 500 : 1;
    eXosip_set_option(ctx, SIPUA_OPT_TIMER_T1, &t1);
    eXosip_init(ctx);
    eXosip_listen_addr(ctx, IPPROTO_UDP, "127.0.0.1", 0, AF_INET, 0);
    const int uaPort = sipua_get_listen_port(ctx);
    int sinkPort = 0;
    const int sink = OpenLoopbackUdp(&sinkPort);
    const int earlier = past + live;
    for (int i = 0; i < earlier; ++i) {
        Receive(ctx, Request("MESSAGE", uaPort, sinkPort, "past" + std::to_string(i)), sinkPort);
        if (i % 64 == 63)
            DrainEvents(ctx, live > 0);
    }
    DrainEvents(ctx, live > 0);
    if (past > 0) {
        // Every earlier transaction ends 64 x T1 after its answer.
        for (int i = 0; i < 5000 && GetRecordCounts(ctx).osipTxns > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const RecordCounts before = GetRecordCounts(ctx);
    long n = 0;
    for (auto _ : state) {
        Receive(ctx, Request("OPTIONS", uaPort, sinkPort, std::to_string(++n)), sinkPort);
        eXosip_event_t* ev = eXosip_event_wait(ctx, 0, 0);
        if (ev != nullptr) {
            eXosip_message_send_answer(ctx, ev->tid, 200, nullptr);
            Lock lock(ctx->mutex);
            RunTransactions(ctx);  // sends the 200
        }
        state.PauseTiming();
        if (ev != nullptr) {
            Lock lock(ctx->mutex);
            Txn* t = FindTxn(ctx, ev->tid);
            if (t != nullptr && t->tr != nullptr) {
                osip_transaction_t* tr = t->tr;
                osip_remove_transaction(ctx->osip, tr);
                FreeTxn(ctx, t);
                osip_transaction_free(tr);
            }
        }
        eXosip_event_free(ev);
        state.ResumeTiming();
    }
    const RecordCounts after = GetRecordCounts(ctx);
    state.counters["server_txns"] = static_cast<double>(before.osipTxns);
    state.counters["records_grown"] =
        static_cast<double>(after.txns) - static_cast<double>(before.txns);
    bench::TimeBudget(state, 1000 * bench::kMs / 300);
    if (past > 0)
        bench::BaseBudget(state, "ReceiveOptions/fresh", 0.8);
    eXosip_free(ctx);
    close(sink);
}

}  // namespace

BENCHMARK_CAPTURE(ReceiveOptions, fresh, 0, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ReceiveOptions, after_5000_requests, 5000, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ReceiveOptions, with_500_in_their_timeout, 0, 500)->Unit(benchmark::kMicrosecond);
