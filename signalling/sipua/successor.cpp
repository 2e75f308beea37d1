// Successors: what a quit context leaves running. A 2xx may cross the CANCEL of the INVITE it
// answers and may still come 64 x T1 after that CANCEL; a peer resends its 2xx for 64 x T1 while
// our ACK does not reach it, also after our BYE has been answered. eXosip_quit hands such calls,
// the BYEs still unanswered and the kept ACKs to a successor: a context of its own with the quit
// one's options and sockets (the peer answers to the port our Via named), whose network thread
// acknowledges every such 2xx, ends each call a 2xx answers with one BYE, and ends once nothing
// is left. Nothing it holds lasts longer than 64 x T1 after the CANCEL, the 2xx or the BYE it
// belongs to; a limit of 3 x 64 x T1 after the hand-over ends a successor whatever it holds. A
// successor reports no events and takes no new requests (480). It keeps the quit context's clock,
// which must outlive it (a test's own clock: sipua_end_successors first).
// Threads: eXosip_quit builds the successor on the caller's thread, under the quit context's
// mutex and without waiting for anything; from then on only the successor's own network thread
// uses it. The list of successors has a mutex of its own, which a successor's thread never
// takes: the list joins the threads that have ended whenever it is used, and at the process's
// end it stops and joins the rest (each stops within one round, 50 ms).
#include <atomic>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

#include "sipua_internal.h"

namespace sipua {

namespace {

// 64 x T1 until an inherited INVITE counts as cancelled, 64 x T1 for the BYE of a 2xx that came
// just before, and 64 x T1 for the ACK kept for that 2xx.
constexpr int64_t kSuccessorLimitT1 = 3 * 64;

struct Successor {
    eXosip_t* ctx = nullptr;
    pthread_t thread{};
    std::atomic<bool> done{false};  // stored (release) by the thread as it ends; loaded (acquire)
                                    // by the list before it joins and frees
};

// Frees what a context holds while it runs: its calls, transactions and sockets.
void EndRunning(eXosip_t* ctx)
{
    Lock lock(ctx->mutex);
    ReleaseRunningState(ctx);
    ctx->initialised = false;
}

class SuccessorList {
public:
    ~SuccessorList() { EndAll(); }

    // Starts ctx's network thread and lists it. False when no thread could be made (the
    // process's thread limit, no room for its stack): nothing is listed then, and ctx is still
    // the caller's.
    bool Add(eXosip_t* ctx)
    {
        std::lock_guard<std::mutex> g(mutex_);
        Reap();
        auto s = std::make_unique<Successor>();
        s->ctx = ctx;
        // Room first, so that listing a thread once it runs cannot fail.
        list_.reserve(list_.size() + 1);
        // pthread_create reports a failure, which std::thread would throw through this library
        // (built without exceptions), after ctx had taken the quit context's sockets.
        const auto body = [](void* arg) -> void* {
            auto* self = static_cast<Successor*>(arg);
            NetworkLoop(self->ctx);
            EndRunning(self->ctx);
            self->done.store(true, std::memory_order_release);
            return nullptr;
        };
        if (pthread_create(&s->thread, nullptr, body, s.get()) != 0)
            return false;
        list_.push_back(std::move(s));
        return true;
    }

    int Running()
    {
        std::lock_guard<std::mutex> g(mutex_);
        Reap();
        return static_cast<int>(list_.size());
    }

    void EndAll()
    {
        std::lock_guard<std::mutex> g(mutex_);
        for (auto& s : list_) {
            Lock lock(s->ctx->mutex);
            s->ctx->stop.store(true, std::memory_order_relaxed);
            Wake(s->ctx);
        }
        for (auto& s : list_) {
            pthread_join(s->thread, nullptr);
            delete s->ctx;
        }
        list_.clear();
    }

private:
    // Joins and frees the successors whose threads have ended.
    void Reap()
    {
        for (auto it = list_.begin(); it != list_.end();) {
            if (!(*it)->done.load(std::memory_order_acquire)) {
                ++it;
                continue;
            }
            pthread_join((*it)->thread, nullptr);
            delete (*it)->ctx;
            it = list_.erase(it);
        }
    }

    std::mutex mutex_;
    std::vector<std::unique_ptr<Successor>> list_;
};

// Made at the first hand-over; ended with the process's static objects, before those made earlier
// (the libosip2 set-up mutex among them) that its threads still use.
SuccessorList& Successors()
{
    static SuccessorList list;
    return list;
}

}  // namespace

bool SuccessorDone(eXosip_t* ctx)
{
    return ctx->calls.empty() && ctx->answerAcks.empty() && ctx->txns.empty() &&
           ctx->pendingSends.empty() && !ctx->resolving;
}

void HandOverToSuccessor(eXosip_t* ctx)
{
    if (ctx->listenFd < 0 || ctx->osip == nullptr || !CallsLeaveAnything(ctx))
        return;
    auto* s = new eXosip_t();
    s->successor = true;
    s->ipv6 = ctx->ipv6;
    s->dnsCapabilities = ctx->dnsCapabilities;
    s->dnsCache = ctx->dnsCache;
    s->dscp = ctx->dscp;
    s->sessionExpires = ctx->sessionExpires;
    s->t1Ms = ctx->t1Ms;
    s->t2Ms = ctx->t2Ms;
    s->t4Ms = ctx->t4Ms;
    s->contactDisplayName = ctx->contactDisplayName;
    s->userAgent = ctx->userAgent;
    s->caFile = ctx->caFile;
    s->dnsServer = ctx->dnsServer;
    s->masqueradeIp = ctx->masqueradeIp;
    s->masqueradePort = ctx->masqueradePort;
    s->clock = ctx->clock;
    s->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (s->wakeFd < 0 || GlueInit(s) != 0) {
        // Nothing goes on: the quit frees it all as it did before successors.
        if (s->wakeFd >= 0)
            close(s->wakeFd);
        delete s;
        return;
    }
    s->prng.Seed(Prng::FreshSeed());
    s->initialised = true;
    {
        Lock lock(s->mutex);
        MoveTransport(ctx, s);
        CallsHandOver(ctx, s);
        s->successorEndMs = NowMs(s) + kSuccessorLimitT1 * s->t1Ms;
    }
    if (!Successors().Add(s)) {
        // No thread to run it: what it took from the quit context ends here, as the quit ends
        // what it keeps when nothing is handed over.
        EndRunning(s);
        delete s;
    }
}

int sipua_successor_count(void)
{
    return Successors().Running();
}

void sipua_end_successors(void)
{
    Successors().EndAll();
}

}  // namespace sipua
