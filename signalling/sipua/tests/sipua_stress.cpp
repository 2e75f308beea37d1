// Stress: a hundred init/quit cycles of one context (threads joined, nothing left), and several
// threads placing calls between two agents at once through the same contexts and their lock.
// Exit status 0 when every cycle and call completed.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "sipua_test_util.h"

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
        eXosip_quit(ctx);
    }
    eXosip_free(ctx);
    return 0;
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

int main()
{
    if (Cycles() != 0)
        return 1;
    if (ConcurrentCalls() != 0)
        return 1;
    std::printf("sipua stress: ok\n");
    return 0;
}
