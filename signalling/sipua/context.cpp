// Context: options, ids, the context mutex and the network thread (init, quit, init again).
// Threads: the network thread runs NetworkLoop; every other function runs on the caller's thread
// and takes the context mutex. eXosip_quit joins the thread and must not be called under the
// lock (the thread needs it to finish its round); what must outlive the quit goes on in a
// successor (successor.cpp), with a network thread of its own.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <openssl/rand.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/random.h>
#include <unistd.h>

#include "sipua_internal.h"

namespace sipua {

const char* SipuaStatusText(int status)
{
    switch (status) {
    case kSipuaOk: return "ok";
    case kSipuaBadParameter: return "bad parameter";
    case kSipuaWrongState: return "wrong state";
    case kSipuaNoMemory: return "no memory";
    case kSipuaSyntaxError: return "syntax error";
    case kSipuaNotFound: return "not found";
    case kSipuaNoNetwork: return "no network";
    case kSipuaPortBusy: return "port busy";
    case kSipuaUnknownHost: return "unknown host";
    case kSipuaNotSupported: return "not supported";
    default: return "error";
    }
}

int64_t NowMs(eXosip_t* ctx)
{
    return EngineClockNow100ns(ctx->clock) / 10000;
}

// The kernel's generator: unpredictable to anyone who sees earlier tokens. A tag, Call-ID or
// branch that a peer can foresee lets it forge answers in our dialogs, so the library's seeded
// Prng is never used here.
static void SecureRandomBytes(unsigned char* out, size_t n)
{
    size_t done = 0;
    while (done < n) {
        const ssize_t got = getrandom(out + done, n - done, 0);
        if (got > 0) {
            done += static_cast<size_t>(got);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        // No getrandom (an old kernel): OpenSSL's generator, itself seeded by the system.
        if (RAND_bytes(out + done, static_cast<int>(n - done)) == 1)
            return;
        std::abort();  // no secure source at all: never fall back to guessable tokens
    }
}

void SetTokenSource(eXosip_t* ctx, TokenSource source, void* user)
{
    Lock lock(ctx->mutex);
    ctx->tokenSource = source;
    ctx->tokenSourceUser = user;
}

std::string RandomToken(eXosip_t* ctx, int hexChars)
{
    static const char kHex[] = "0123456789abcdef";
    unsigned char bytes[64];
    const size_t n = std::min(sizeof(bytes), static_cast<size_t>((hexChars + 1) / 2));
    if (ctx->tokenSource != nullptr)
        ctx->tokenSource(ctx->tokenSourceUser, bytes, n);
    else
        SecureRandomBytes(bytes, n);
    std::string s;
    s.reserve(2 * n);
    for (size_t i = 0; i < n; ++i) {
        s.push_back(kHex[bytes[i] >> 4]);
        s.push_back(kHex[bytes[i] & 0xFu]);
    }
    s.resize(std::min(s.size(), static_cast<size_t>(hexChars > 0 ? hexChars : 0)));
    return s;
}

void Wake(eXosip_t* ctx)
{
    if (ctx->wakeFd >= 0) {
        const uint64_t one = 1;
        ssize_t n = write(ctx->wakeFd, &one, sizeof(one));
        (void)n;  // a full counter already wakes the thread
    }
}

// One round of the network thread: wait for sockets or the next timer outside the lock, then do
// all the work of the round under it. Host names are resolved between rounds, unlocked.
void NetworkLoop(eXosip_t* ctx)
{
    pthread_setname_np(pthread_self(), "sipNetwork");
    std::vector<pollfd> pfds;
    while (!ctx->stop.load(std::memory_order_relaxed)) {
        int timeoutMs;
        {
            Lock lock(ctx->mutex);
            pfds.clear();
            pfds.push_back(pollfd{ctx->wakeFd, POLLIN, 0});
            TransportPollSet(ctx, &pfds);
            timeoutMs = NextTimerMs(ctx);
        }
        // Timers of the state machines are at most 50 ms late: the wait never exceeds that.
        if (timeoutMs < 0 || timeoutMs > 50)
            timeoutMs = 50;
        const int n = poll(pfds.data(), pfds.size(), timeoutMs);
        if (n < 0 && errno != EINTR)
            break;
        if (ctx->stop.load(std::memory_order_relaxed))
            break;
        {
            Lock lock(ctx->mutex);
            if (pfds[0].revents & POLLIN) {
                uint64_t v;
                ssize_t r = read(ctx->wakeFd, &v, sizeof(v));
                (void)r;
            }
            if (n > 0)
                TransportHandle(ctx, pfds);
            RunTransactions(ctx);
            RunTimers(ctx);
            RunTransactions(ctx);
            if (ctx->successor && (SuccessorDone(ctx) || NowMs(ctx) >= ctx->successorEndMs))
                break;
        }
        TransportResolvePending(ctx);
    }
}

eXosip_t* eXosip_malloc(void)
{
    TraceInstall();  // libosip2 stays quiet unless SIPUA_OPT_OSIP_TRACE asks
    return new eXosip_t();
}

int eXosip_init(eXosip_t* ctx)
{
    if (ctx == nullptr)
        return kSipuaBadParameter;
    Lock lock(ctx->mutex);
    if (ctx->initialised)
        return kSipuaWrongState;
    ctx->wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (ctx->wakeFd < 0)
        return kSipuaNoMemory;
    if (GlueInit(ctx) != 0) {
        close(ctx->wakeFd);
        ctx->wakeFd = -1;
        return kSipuaNoMemory;
    }
    ctx->prng.Seed(Prng::FreshSeed());
    ctx->stop.store(false, std::memory_order_relaxed);
    ctx->initialised = true;
    ctx->thread = std::thread(NetworkLoop, ctx);
    return kSipuaOk;
}

void eXosip_quit(eXosip_t* ctx)
{
    if (ctx == nullptr)
        return;
    {
        Lock lock(ctx->mutex);
        if (!ctx->initialised)
            return;
        ctx->stop.store(true, std::memory_order_relaxed);
        Wake(ctx);
    }
    if (ctx->thread.joinable())
        ctx->thread.join();
    Lock lock(ctx->mutex);
    // Calls a 2xx may still answer, and the ACKs of the 2xx answers that came, go on in a
    // successor for their 64 x T1; nothing here waits for them.
    HandOverToSuccessor(ctx);
    ReleaseRunningState(ctx);
    ctx->masqueradeIp.clear();
    ctx->masqueradePort = 0;
    // The next run's registrar binds the account credentials afresh.
    for (Credential& c : ctx->credentials) {
        c.bound = false;
        c.boundRealm.clear();
    }
    ctx->initialised = false;
}

void ReleaseRunningState(eXosip_t* ctx)
{
    while (!ctx->regs.empty())
        FreeRegistration(ctx, ctx->regs.begin()->second);
    while (!ctx->subs.empty())
        FreeSubscription(ctx, ctx->subs.begin()->second);
    for (auto& kv : ctx->insubs)
        delete kv.second;
    ctx->insubs.clear();
    while (!ctx->calls.empty())
        ReleaseCall(ctx, ctx->calls.begin()->second, false);
    while (!ctx->dialogs.empty())
        FreeDialog(ctx, ctx->dialogs.begin()->second);
    GlueRelease(ctx);  // frees the transactions and their records
    TransportClose(ctx);
    ClearEvents(ctx);
    close(ctx->wakeFd);
    ctx->wakeFd = -1;
    ctx->dnsCacheMap.clear();
}

void eXosip_free(eXosip_t* ctx)
{
    if (ctx == nullptr)
        return;
    eXosip_quit(ctx);
    delete ctx;
}

int eXosip_lock(eXosip_t* ctx)
{
    if (ctx == nullptr)
        return kSipuaBadParameter;
    ctx->mutex.lock();
    return kSipuaOk;
}

int eXosip_unlock(eXosip_t* ctx)
{
    if (ctx == nullptr)
        return kSipuaBadParameter;
    ctx->mutex.unlock();
    return kSipuaOk;
}

int eXosip_set_option(eXosip_t* ctx, int opt, const void* value)
{
    if (ctx == nullptr)
        return kSipuaBadParameter;
    Lock lock(ctx->mutex);
    // String options point at text, which may be shorter than an int: only int options read one.
    const bool text = opt == EXOSIP_OPT_SET_DEFAULT_CONTACT_DISPLAYNAME ||
                      opt == SIPUA_OPT_TLS_CA_FILE || opt == SIPUA_OPT_DNS_SERVER ||
                      opt == SIPUA_OPT_EVENT_PACKAGES;
    int v = 0;
    if (value != nullptr && !text)
        std::memcpy(&v, value, sizeof(v));
    switch (opt) {
    case EXOSIP_OPT_UDP_KEEP_ALIVE: ctx->keepAliveMs = v > 0 ? v : 0; return kSipuaOk;
    case EXOSIP_OPT_UDP_LEARN_PORT:
    case EXOSIP_OPT_ENABLE_OUTBOUND:
    case EXOSIP_OPT_SET_TLS_VERIFY_CERTIFICATE:
        // Accepted and left alone: no outbound flows, and certificate checks always stay on.
        return kSipuaOk;
    case EXOSIP_OPT_DNS_CAPABILITIES: ctx->dnsCapabilities = v; return kSipuaOk;
    case EXOSIP_OPT_SET_DSCP: ctx->dscp = v & 0x3f; return kSipuaOk;
    case EXOSIP_OPT_ENABLE_DNS_CACHE:
        ctx->dnsCache = v;
        if (v == 0)
            ctx->dnsCacheMap.clear();
        return kSipuaOk;
    case EXOSIP_OPT_ENABLE_IPV6: ctx->ipv6 = v; return kSipuaOk;
    case EXOSIP_OPT_SET_DEFAULT_CONTACT_DISPLAYNAME:
        ctx->contactDisplayName = value != nullptr ? static_cast<const char*>(value) : "";
        return kSipuaOk;
    case EXOSIP_OPT_SET_SESSIONTIMERS_FORCE: ctx->sessionTimersForce = v; return kSipuaOk;
    case SIPUA_OPT_TIMER_T1:
        if (v < 1 || v > 60000)
            return kSipuaBadParameter;
        // T2 and T4 keep their standard ratio to T1 unless set after this.
        ctx->t1Ms = v;
        ctx->t2Ms = v * 8;
        ctx->t4Ms = v * 10;
        return kSipuaOk;
    case SIPUA_OPT_TIMER_T2:
        if (v < 1 || v > 600000)
            return kSipuaBadParameter;
        ctx->t2Ms = v;
        return kSipuaOk;
    case SIPUA_OPT_TIMER_T4:
        if (v < 1 || v > 600000)
            return kSipuaBadParameter;
        ctx->t4Ms = v;
        return kSipuaOk;
    case SIPUA_OPT_TLS_CA_FILE:
        ctx->caFile = value != nullptr ? static_cast<const char*>(value) : "";
        return kSipuaOk;
    case SIPUA_OPT_DNS_SERVER:
        ctx->dnsServer = value != nullptr ? static_cast<const char*>(value) : "";
        return kSipuaOk;
    case SIPUA_OPT_OSIP_TRACE: return TraceSetLevel(v);
    case SIPUA_OPT_EVENT_PACKAGES:
        ctx->eventPackages = value != nullptr ? static_cast<const char*>(value) : "";
        return kSipuaOk;
    case SIPUA_OPT_SESSION_EXPIRES:
        if (v < 90)
            return kSipuaBadParameter;
        ctx->sessionExpires = v;
        return kSipuaOk;
    default: return kSipuaNotSupported;
    }
}

void eXosip_set_user_agent(eXosip_t* ctx, const char* user_agent)
{
    if (ctx == nullptr)
        return;
    Lock lock(ctx->mutex);
    ctx->userAgent = user_agent != nullptr ? user_agent : "";
}

void eXosip_masquerade_contact(eXosip_t* ctx, const char* public_address, int port)
{
    if (ctx == nullptr)
        return;
    Lock lock(ctx->mutex);
    if (public_address == nullptr || public_address[0] == '\0') {
        ctx->masqueradeIp.clear();
        ctx->masqueradePort = 0;
        return;
    }
    ctx->masqueradeIp = public_address;
    ctx->masqueradePort = port > 0 && port < 65536 ? port : 0;
}

int eXosip_add_authentication_info(eXosip_t* ctx,
                                   const char* username,
                                   const char* userid,
                                   const char* passwd,
                                   const char* ha1,
                                   const char* realm)
{
    if (ctx == nullptr || username == nullptr || username[0] == '\0')
        return kSipuaBadParameter;
    if ((passwd == nullptr || passwd[0] == '\0') && (ha1 == nullptr || ha1[0] == '\0'))
        return kSipuaBadParameter;
    Lock lock(ctx->mutex);
    Credential c;
    c.user = username;
    c.userid = userid != nullptr && userid[0] != '\0' ? userid : username;
    c.passwd = passwd != nullptr ? passwd : "";
    c.ha1 = ha1 != nullptr ? ha1 : "";
    c.realm = realm != nullptr ? realm : "";
    // The same user and realm again replaces the older entry.
    for (Credential& e : ctx->credentials) {
        if (e.user == c.user && e.realm == c.realm) {
            e = c;
            return kSipuaOk;
        }
    }
    ctx->credentials.push_back(c);
    return kSipuaOk;
}

void eXosip_clear_authentication_info(eXosip_t* ctx)
{
    if (ctx == nullptr)
        return;
    Lock lock(ctx->mutex);
    ctx->credentials.clear();
}

void eXosip_automatic_action(eXosip_t* ctx)
{
    if (ctx == nullptr)
        return;
    Lock lock(ctx->mutex);
    if (!ctx->initialised)
        return;
    RegAutomatic(ctx);
    CallsAutomatic(ctx);
    SubAutomatic(ctx);
    TransportKeepAlive(ctx);
}

RecordCounts GetRecordCounts(eXosip_t* ctx)
{
    RecordCounts n;
    Lock lock(ctx->mutex);
    n.txns = ctx->txns.size();
    if (ctx->osip != nullptr)
        n.osipTxns = ctx->osipTxns.size();
    n.dialogs = ctx->dialogs.size();
    n.calls = ctx->calls.size();
    n.regs = ctx->regs.size();
    n.subs = ctx->subs.size();
    n.insubs = ctx->insubs.size();
    n.dropped = ctx->droppedMessages;
    n.received = ctx->receivedMessages;
    n.sources = ctx->sources.size();
    n.refusedInvites = ctx->refusedInvites.size();
    n.keptBytes = ctx->keptBytes;
    n.strangerTxns = ctx->strangerNist + ctx->strangerIst;
    n.answerAcks = ctx->answerAcks.size();
    std::lock_guard<std::mutex> q(ctx->queueMutex);
    n.events = ctx->queue.size();
    return n;
}

int GroupEventForStatus(int base, int status)
{
    if (status < 200)
        return base + 1;
    if (status < 300)
        return base + 2;
    if (status < 400)
        return base + 3;
    if (status < 500)
        return base + 4;
    if (status < 600)
        return base + 5;
    return base + 6;
}

}  // namespace sipua
