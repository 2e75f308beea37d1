// Stress: a hundred init/quit cycles of one context (threads joined, nothing left; the successors
// of calls left unanswered run beside them and are ended), several threads placing calls between
// two agents at once through the same contexts and their lock, and strangers' requests from
// several threads while the caller polls on its own: every one answered and the records back
// where they started.
// Exit status 0 when every cycle and call completed and no record was left.
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "sipua_internal.h"
#include "sipua_test_util.h"
#include "udp_loopback.h"

using namespace sipua;

static int Cycles()
{
    eXosip_t* ctx = eXosip_malloc();
    const int t1 = 50;
    eXosip_set_option(ctx, SIPUA_OPT_TIMER_T1, &t1);
    for (int i = 0; i < 100; ++i) {
        if (eXosip_init(ctx) != 0 ||
            eXosip_listen_addr(ctx, IPPROTO_UDP, "127.0.0.1", 0, AF_INET, 0) != 0) {
            std::fprintf(stderr, "cycle %d: init failed\n", i);
            return 1;
        }
        osip_message_t* reg = nullptr;
        const int rid = eXosip_register_build_initial_register(
            ctx, "<sip:a@127.0.0.1>", "sip:127.0.0.1:9", nullptr, 60, &reg);
        eXosip_register_send_register(ctx, rid, reg);
        // Every tenth cycle leaves a call nobody answers to a successor, whose thread then runs
        // beside the next cycles' starts and quits.
        if (i % 10 == 0) {
            osip_message_t* invite = nullptr;
            eXosip_call_build_initial_invite(
                ctx, &invite, "<sip:b@127.0.0.1:9>", "<sip:a@127.0.0.1>", nullptr, nullptr);
            eXosip_call_send_initial_invite(ctx, invite);
        }
        eXosip_quit(ctx);
    }
    eXosip_free(ctx);
    if (sipua_successor_count() == 0) {
        std::fprintf(stderr, "cycles: no successor runs\n");
        return 1;
    }
    sipua_end_successors();
    return sipua_successor_count() == 0 ? 0 : 1;
}

static int ConcurrentCalls()
{
    sipuatest::Ua a, b;
    if (a.Start() != 0 || b.Start() != 0)
        return 1;
    const std::string to = "<sip:b@127.0.0.1:" + std::to_string(b.port) + ">";
    std::atomic<bool> done{false};  // relaxed: a stop flag only
    std::atomic<int> answered{0};   // relaxed: a counter read after join
    // The callee answers every call it gets and hangs up nothing.
    std::thread callee([&] {
        while (!done.load(std::memory_order_relaxed)) {
            eXosip_event_t* ev = eXosip_event_wait(b.ctx, 0, 20);
            eXosip_lock(b.ctx);
            eXosip_automatic_action(b.ctx);
            if (ev != nullptr && ev->type == EXOSIP_CALL_INVITE)
                eXosip_call_send_answer(b.ctx, ev->tid, 200, nullptr);
            eXosip_unlock(b.ctx);
            eXosip_event_free(ev);
        }
    });
    std::thread poller([&] {
        while (!done.load(std::memory_order_relaxed)) {
            eXosip_event_t* ev = eXosip_event_wait(a.ctx, 0, 20);
            if (ev != nullptr && ev->type == EXOSIP_CALL_ANSWERED) {
                eXosip_lock(a.ctx);
                osip_message_t* ack = nullptr;
                if (eXosip_call_build_ack(a.ctx, ev->tid, &ack) == 0)
                    eXosip_call_send_ack(a.ctx, ev->tid, ack);
                eXosip_call_terminate(a.ctx, ev->cid, ev->did);
                eXosip_unlock(a.ctx);
                answered.fetch_add(1, std::memory_order_relaxed);
            }
            eXosip_event_free(ev);
        }
    });
    std::vector<std::thread> callers;
    for (int k = 0; k < 4; ++k) {
        callers.emplace_back([&] {
            for (int i = 0; i < 10; ++i) {
                osip_message_t* inv = nullptr;
                if (eXosip_call_build_initial_invite(
                        a.ctx, &inv, to.c_str(), "<sip:a@127.0.0.1>", nullptr, nullptr) == 0)
                    eXosip_call_send_initial_invite(a.ctx, inv);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    for (std::thread& t : callers)
        t.join();
    // Waits while calls are still being answered: only 60 s without a further answer ends the
    // wait early, however long all 40 take on a busy machine.
    int seenAnswered = answered.load(std::memory_order_relaxed);
    auto since = std::chrono::steady_clock::now();
    while (seenAnswered < 40 &&
           std::chrono::steady_clock::now() - since < std::chrono::seconds(60)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        const int now = answered.load(std::memory_order_relaxed);
        if (now != seenAnswered) {
            seenAnswered = now;
            since = std::chrono::steady_clock::now();
        }
    }
    done.store(true, std::memory_order_relaxed);
    callee.join();
    poller.join();
    if (answered.load(std::memory_order_relaxed) != 40) {
        std::fprintf(stderr, "answered %d of 40 calls\n", answered.load());
        return 1;
    }
    return 0;
}

static std::string StrangerRequest(
    const char* method, const char* extra, int uaPort, int ownPort, const std::string& id)
{
    return std::string(method) + " sip:b@127.0.0.1:" + std::to_string(uaPort) +
           " SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:" + std::to_string(ownPort) +
           ";branch=z9hG4bK-" + id + ";rport\r\nFrom: <sip:x@127.0.0.1>;tag=" + id +
           "\r\nTo: <sip:b@127.0.0.1>\r\nCall-ID: " + id + "\r\nCSeq: 1 " + method + "\r\n" +
           extra + "Content-Length: 0\r\n\r\n";
}

static bool SameRecords(const RecordCounts& a, const RecordCounts& b)
{
    return a.txns == b.txns && a.osipTxns == b.osipTxns && a.dialogs == b.dialogs &&
           a.calls == b.calls && a.insubs == b.insubs && a.events == b.events;
}

// Strangers flood the agent from three threads (each request answered before its next one is
// sent) while the caller polls and answers only OPTIONS; the records must all go.
static int StrangerFlood()
{
    sipuatest::Ua b;
    b.t1 = 10;  // transactions end 640 ms after their answer
    if (b.Start() != 0)
        return 1;
    const RecordCounts start = GetRecordCounts(b.ctx);
    std::atomic<bool> done{false};  // relaxed: a stop flag only
    std::thread caller([&] {
        while (!done.load(std::memory_order_relaxed)) {
            eXosip_event_t* ev = eXosip_event_wait(b.ctx, 0, 5);
            if (ev != nullptr && ev->type == EXOSIP_MESSAGE_NEW &&
                strcmp(ev->request->sip_method, "OPTIONS") == 0)
                eXosip_message_send_answer(b.ctx, ev->tid, 200, nullptr);
            eXosip_event_free(ev);
        }
    });
    struct Kind {
        const char* method;
        const char* extra;
    };
    static const Kind kKinds[] = {
        {"OPTIONS", ""},
        {"MESSAGE", "Content-Type: text/plain\r\n"},
        {"INFO", ""},
        {"FROB", ""},
        {"SUBSCRIBE", "Event: presence\r\nContact: <sip:x@127.0.0.1>\r\n"},
        {"SUBSCRIBE", "Event: dialog\r\nContact: <sip:x@127.0.0.1>\r\n"},
        {"INVITE", ""},
        {"BYE", ""},
    };
    std::atomic<int> unanswered{0};  // relaxed: a counter read after join
    std::vector<std::thread> strangers;
    for (int s = 0; s < 3; ++s) {
        strangers.emplace_back([&, s] {
            int own = 0;
            const int fd = OpenLoopbackUdp(&own);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(static_cast<uint16_t>(b.port));
            for (int i = 0; i < 40; ++i) {
                for (size_t k = 0; k < sizeof(kKinds) / sizeof(kKinds[0]); ++k) {
                    const std::string id =
                        std::to_string(s) + "-" + std::to_string(i) + "-" + std::to_string(k);
                    const std::string text =
                        StrangerRequest(kKinds[k].method, kKinds[k].extra, b.port, own, id);
                    sendto(fd,
                           text.data(),
                           text.size(),
                           0,
                           reinterpret_cast<sockaddr*>(&a),
                           sizeof(a));
                    // Wait for the final answer: a stall of 10 s counts it as lost.
                    bool final = false;
                    for (int w = 0; w < 1000 && !final; ++w) {
                        pollfd p{fd, POLLIN, 0};
                        if (poll(&p, 1, 10) <= 0)
                            continue;
                        char buf[4096];
                        const ssize_t n = recv(fd, buf, sizeof(buf) - 1, 0);
                        if (n <= 12)
                            continue;
                        buf[n] = '\0';
                        // Answers to earlier INVITEs come again until their time-out.
                        final = buf[8] >= '2' && strstr(buf, ("Call-ID: " + id + "\r").c_str());
                    }
                    if (!final)
                        unanswered.fetch_add(1, std::memory_order_relaxed);
                }
            }
            close(fd);
        });
    }
    for (std::thread& t : strangers)
        t.join();
    // The records go 64 x T1 after the last answers; a stall of 10 s leaves them counted.
    RecordCounts now = GetRecordCounts(b.ctx);
    for (int i = 0; i < 1000 && !SameRecords(now, start); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        now = GetRecordCounts(b.ctx);
    }
    done.store(true, std::memory_order_relaxed);
    caller.join();
    if (unanswered.load() != 0 || !SameRecords(now, start)) {
        std::fprintf(stderr,
                     "stranger flood: %d unanswered; left txns %zu osip %zu dialogs %zu "
                     "insubs %zu events %zu\n",
                     unanswered.load(),
                     now.txns - start.txns,
                     now.osipTxns - start.osipTxns,
                     now.dialogs - start.dialogs,
                     now.insubs - start.insubs,
                     now.events - start.events);
        return 1;
    }
    return 0;
}

int main()
{
    if (Cycles() != 0)
        return 1;
    if (ConcurrentCalls() != 0)
        return 1;
    if (StrangerFlood() != 0)
        return 1;
    std::printf("sipua stress: ok\n");
    return 0;
}
