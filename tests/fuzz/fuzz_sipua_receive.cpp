// Feeds a peer's messages to the user agent's receive path, in a fresh context per input that
// already has a registration, an outgoing INVITE, an answered incoming call and a subscription
// under way, all made by the library's own requests. The input's messages reach them through
// placeholders that take the live branch, tags and Call-ID, so responses, in-dialog requests,
// CANCEL and ACK meet real transactions and dialogs instead of being dropped as strays.
//
// Input: messages separated by the line "---" (the bytes "\n---\n"), at most kMaxMessages. Each
// message starts with two bytes, then its text:
//   byte 0  the exchange its placeholders name (low 2 bits): 0 the registration, 1 the outgoing
//           call, 2 the incoming call, 3 the subscription ('0'...'3' in the seeds)
//   byte 1  how the host answers the events the message raises (low 2 bits): 0 not at all,
//           1 accepts (2xx, ACK, NOTIFY, refresh), 2 refuses (4xx/6xx, BYE, removal), 3 runs
//           the automatic actions (credential retries, refreshes) and the default action
// Placeholders, replaced by the exchange's values as they stand when the message arrives:
//   $BRANCH  branch of the newest request we sent in the exchange (the peer's INVITE for the
//            incoming call until we send one); $VIA the whole top Via of that request
//   $CSEQ    its CSeq number; $CALLID the exchange's Call-ID
//   $LTAG    our tag; $RTAG the peer's (its dialog's, else the tag the peer is expected to use:
//            kPeerTag, or the caller's for the incoming call)
//   $LOCAL   our address and port; $PEER the peer's
// Every message is one datagram from the peer's address; what the library sends goes to the
// peer's socket, which the harness drains. No network thread runs: the receive path, the
// transaction machines and the timers are driven here, under the context lock, as that thread
// does; no timer is waited for.
#include <arpa/inet.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "sipua_internal.h"

using namespace sipua;

namespace {

constexpr int kMaxMessages = 12;
constexpr const char* kPeerTag = "peertag";
constexpr const char* kCallerTag = "callertag";
constexpr const char* kSdp = "v=0\r\n"
                             "o=- 1 1 IN IP4 127.0.0.1\r\n"
                             "s=-\r\n"
                             "c=IN IP4 127.0.0.1\r\n"
                             "t=0 0\r\n"
                             "m=audio 4000 RTP/AVP 0 96\r\n"
                             "a=rtpmap:96 L16/48000/2\r\n";

enum Exchange { kRegistration = 0, kOutgoing = 1, kIncoming = 2, kSubscription = 3 };
enum Answer { kNone = 0, kAccept = 1, kRefuse = 2, kCredentials = 3 };

// The peer: a UDP socket on loopback that everything the library sends goes to. One for the
// whole run; drained after each input.
struct Peer {
    int fd = -1;
    int port = 0;
};

Peer& ThePeer()
{
    static Peer peer = [] {
        Peer p;
        p.fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(a);
        if (p.fd < 0 || bind(p.fd, reinterpret_cast<sockaddr*>(&a), len) != 0 ||
            getsockname(p.fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            abort();
        p.port = ntohs(a.sin_port);
        return p;
    }();
    return peer;
}

// SIPUA_FUZZ_TRACE=1 prints what the peer receives and the events the host sees, for writing
// seeds; off in fuzzing runs.
bool Tracing()
{
    static const bool on = getenv("SIPUA_FUZZ_TRACE") != nullptr;
    return on;
}

void DrainPeer()
{
    char buf[65536];
    ssize_t n;
    while ((n = recv(ThePeer().fd, buf, sizeof(buf), MSG_DONTWAIT)) > 0) {
        if (Tracing()) {
            const char* eol = static_cast<const char*>(memchr(buf, '\r', static_cast<size_t>(n)));
            fprintf(stderr, "  peer got: %.*s\n", static_cast<int>(eol ? eol - buf : n), buf);
        }
    }
}

struct Rig {
    eXosip_t* ctx = nullptr;
    int rid = 0, outCid = 0, inCid = 0, sid = 0;
    osip_message_t* inInvite = nullptr;  // the peer's INVITE of the incoming call (owned)
    std::string local, peer;
};

void SetSdp(osip_message_t* m)
{
    osip_message_set_body(m, kSdp, strlen(kSdp));
    osip_message_set_content_type(m, "application/sdp");
}

void Deliver(Rig* rig, const std::string& text)
{
    ReceiveMessage(rig->ctx, text.data(), text.size(), "127.0.0.1", ThePeer().port, -1);
    RunTransactions(rig->ctx);
}

// The host's part for one event.
void React(Rig* rig, eXosip_event_t* ev, int answer)
{
    eXosip_t* ctx = rig->ctx;
    osip_message_t* m = nullptr;
    switch (answer) {
    case kAccept:
        switch (ev->type) {
        case EXOSIP_CALL_INVITE:
        case EXOSIP_CALL_REINVITE:
            if (eXosip_call_build_answer(ctx, ev->tid, 200, &m) == kSipuaOk) {
                SetSdp(m);
                eXosip_call_send_answer(ctx, ev->tid, 200, m);
            }
            break;
        case EXOSIP_CALL_MESSAGE_NEW: eXosip_call_send_answer(ctx, ev->tid, 200, nullptr); break;
        case EXOSIP_MESSAGE_NEW: eXosip_message_send_answer(ctx, ev->tid, 200, nullptr); break;
        case EXOSIP_IN_SUBSCRIPTION_NEW:
            eXosip_insubscription_send_answer(ctx, ev->tid, 200, nullptr);
            if (eXosip_insubscription_build_notify(ctx, ev->did, EXOSIP_SUBCRSTATE_ACTIVE, 0, &m) ==
                kSipuaOk)
                eXosip_insubscription_send_request(ctx, ev->did, m);
            break;
        case EXOSIP_CALL_ANSWERED: eXosip_call_send_ack(ctx, ev->tid, nullptr); break;
        case EXOSIP_SUBSCRIPTION_ANSWERED:
        case EXOSIP_SUBSCRIPTION_NOTIFY:
            if (ev->did > 0 && eXosip_subscription_build_refresh_request(ctx, ev->did, &m) == 0)
                eXosip_subscription_send_refresh_request(ctx, ev->did, m);
            break;
        case EXOSIP_REGISTRATION_SUCCESS:
            eXosip_register_send_register(ctx, ev->rid, nullptr);
            break;
        default: break;
        }
        break;
    case kRefuse:
        switch (ev->type) {
        case EXOSIP_CALL_INVITE:
        case EXOSIP_CALL_REINVITE: eXosip_call_send_answer(ctx, ev->tid, 488, nullptr); break;
        case EXOSIP_CALL_MESSAGE_NEW:
            // Refused, and the call hung up with it: our BYE meets the peer's next messages.
            eXosip_call_send_answer(ctx, ev->tid, 403, nullptr);
            eXosip_call_terminate(ctx, ev->cid, ev->did);
            break;
        case EXOSIP_MESSAGE_NEW: eXosip_message_send_answer(ctx, ev->tid, 405, nullptr); break;
        case EXOSIP_IN_SUBSCRIPTION_NEW:
            eXosip_insubscription_send_answer(ctx, ev->tid, 403, nullptr);
            break;
        default:
            if (ev->cid > 0)
                eXosip_call_terminate(ctx, ev->cid, ev->did);
            else if (ev->sid > 0 && ev->did > 0)
                eXosip_subscription_remove(ctx, ev->did);
            else if (ev->rid > 0)
                eXosip_register_remove(ctx, ev->rid);
            break;
        }
        break;
    case kCredentials:
        // As the SIP session does: challenges of requests inside calls through the default
        // action, every other retry by the automatic actions (HostRounds).
        if (ev->type == EXOSIP_CALL_MESSAGE_REQUESTFAILURE)
            eXosip_default_action(ctx, ev);
        break;
    default: break;
    }
}

// Runs the machines and lets the host answer what they reported, a few rounds deep.
void HostRounds(Rig* rig, int answer)
{
    for (int round = 0; round < 3; ++round) {
        RunTransactions(rig->ctx);
        int handled = 0;
        while (eXosip_event_t* ev = eXosip_event_wait(rig->ctx, 0, 0)) {
            if (Tracing())
                fprintf(stderr,
                        "  event %d tid %d cid %d did %d: %s\n",
                        ev->type,
                        ev->tid,
                        ev->cid,
                        ev->did,
                        ev->textinfo);
            React(rig, ev, answer);
            eXosip_event_free(ev);
            ++handled;
        }
        if (answer == kCredentials)
            eXosip_automatic_action(rig->ctx);
        if (handled == 0)
            break;
    }
    RunTransactions(rig->ctx);
    ClearEvents(rig->ctx);
}

std::string IncomingInviteText(const Rig& rig)
{
    const std::string sdp = kSdp;
    return "INVITE sip:me@" + rig.local + " SIP/2.0\r\n" + "Via: SIP/2.0/UDP " + rig.peer +
           ";branch=z9hG4bKcaller1\r\n" + "Max-Forwards: 70\r\n" + "From: <sip:caller@" + rig.peer +
           ">;tag=" + kCallerTag + "\r\n" + "To: <sip:me@" + rig.local + ">\r\n" +
           "Call-ID: incoming1@127.0.0.1\r\n" + "CSeq: 1 INVITE\r\n" + "Contact: <sip:caller@" +
           rig.peer + ">\r\n" + "Content-Type: application/sdp\r\n" +
           "Content-Length: " + std::to_string(sdp.size()) + "\r\n\r\n" + sdp;
}

// A context with the four exchanges under way; false when one could not be set up.
bool Prepare(Rig* rig)
{
    eXosip_t* ctx = eXosip_malloc();
    rig->ctx = ctx;
    // No network thread: initialised as eXosip_init does, without starting it.
    if (GlueInit(ctx) != 0)
        return false;
    ctx->prng.Seed(1);
    ctx->initialised = true;
    if (eXosip_listen_addr(ctx, IPPROTO_UDP, "127.0.0.1", 0, AF_INET, 0) != kSipuaOk)
        return false;
    const int one = 1;
    eXosip_set_option(ctx, EXOSIP_OPT_SET_SESSIONTIMERS_FORCE, &one);
    eXosip_add_authentication_info(ctx, "me", "me", "secret", nullptr, nullptr);
    rig->local = "127.0.0.1:" + std::to_string(sipua_get_listen_port(ctx));
    rig->peer = "127.0.0.1:" + std::to_string(ThePeer().port);
    const std::string peerUri = "sip:peer@" + rig->peer;

    Lock lock(ctx->mutex);
    osip_message_t* m = nullptr;
    rig->rid = eXosip_register_build_initial_register(
        ctx, "sip:me@127.0.0.1", ("sip:" + rig->peer).c_str(), nullptr, 600, &m);
    if (rig->rid <= 0 || eXosip_register_send_register(ctx, rig->rid, m) != kSipuaOk)
        return false;
    if (eXosip_call_build_initial_invite(
            ctx, &m, peerUri.c_str(), "sip:me@127.0.0.1", nullptr, "") != kSipuaOk)
        return false;
    SetSdp(m);
    rig->outCid = eXosip_call_send_initial_invite(ctx, m);
    if (rig->outCid <= 0)
        return false;
    if (eXosip_subscription_build_initial_subscribe(
            ctx, &m, peerUri.c_str(), "sip:me@127.0.0.1", nullptr, "presence", 600) != kSipuaOk)
        return false;
    rig->sid = eXosip_subscription_send_initial_request(ctx, m);
    if (rig->sid <= 0)
        return false;
    RunTransactions(ctx);

    // The incoming call, answered.
    const std::string invite = IncomingInviteText(*rig);
    osip_event_t* parsed = osip_parse(invite.data(), invite.size());
    if (parsed == nullptr)
        return false;
    osip_message_clone(parsed->sip, &rig->inInvite);
    osip_event_free(parsed);
    Deliver(rig, invite);
    eXosip_event_t* ev = eXosip_event_wait(ctx, 0, 0);
    const bool ok = ev != nullptr && ev->type == EXOSIP_CALL_INVITE;
    if (ok) {
        rig->inCid = ev->cid;
        React(rig, ev, kAccept);
    }
    eXosip_event_free(ev);
    RunTransactions(ctx);
    ClearEvents(ctx);
    return ok;
}

void Release(Rig* rig)
{
    if (rig->inInvite != nullptr)
        osip_message_free(rig->inInvite);
    eXosip_free(rig->ctx);  // quits first: frees every record, the socket and the events
    // The quit hands the outgoing call to a successor whose own thread would answer this peer
    // for up to 64 x T1: stopped here, so that no input's exchanges run on into the next ones.
    sipua_end_successors();
    DrainPeer();
}

// The newest request we sent in the exchange, else its first request.
const osip_message_t* NewestRequest(const Rig& rig, int exchange)
{
    eXosip_t* ctx = rig.ctx;
    for (auto it = ctx->txns.rbegin(); it != ctx->txns.rend(); ++it) {
        const Txn* t = it->second;
        if ((t->kind != ICT && t->kind != NICT) || t->request == nullptr)
            continue;
        if ((exchange == kRegistration && t->rid == rig.rid) ||
            (exchange == kOutgoing && t->cid == rig.outCid) ||
            (exchange == kIncoming && t->cid == rig.inCid) ||
            (exchange == kSubscription && t->sid == rig.sid))
            return t->request;
    }
    switch (exchange) {
    case kRegistration: {
        auto r = ctx->regs.find(rig.rid);
        return r != ctx->regs.end() ? r->second->last : nullptr;
    }
    case kOutgoing: {
        Call* c = FindCall(ctx, rig.outCid);
        return c != nullptr ? c->invite : nullptr;
    }
    case kSubscription: {
        auto s = ctx->subs.find(rig.sid);
        return s != ctx->subs.end() ? s->second->initial : nullptr;
    }
    default: return rig.inInvite;
    }
}

// The exchange's dialog (the newest), or null.
const Dialog* DialogOf(const Rig& rig, int exchange)
{
    const Dialog* found = nullptr;
    for (auto& kv : rig.ctx->dialogs) {
        const Dialog* d = kv.second;
        if ((exchange == kOutgoing && d->cid == rig.outCid && d->cid > 0) ||
            (exchange == kIncoming && d->cid == rig.inCid && d->cid > 0) ||
            (exchange == kSubscription && d->sid == rig.sid && d->sid > 0))
            found = d;
    }
    return found;
}

std::string Substitute(const Rig& rig, int exchange, const char* text, size_t len)
{
    const osip_message_t* req = NewestRequest(rig, exchange);
    const Dialog* d = DialogOf(rig, exchange);
    std::string branch, via, cseq, callId, ltag, rtag;
    if (req != nullptr) {
        branch = BranchOf(req);
        osip_via_t* v = nullptr;
        char* s = nullptr;
        if (osip_message_get_via(req, 0, &v) >= 0 && v != nullptr && osip_via_to_str(v, &s) == 0) {
            via = s;
            osip_free(s);
        }
        if (req->cseq != nullptr && req->cseq->number != nullptr)
            cseq = req->cseq->number;
        if (req->call_id != nullptr && osip_call_id_to_str(req->call_id, &s) == 0) {
            callId = s;
            osip_free(s);
        }
    }
    if (exchange == kIncoming) {
        ltag = d != nullptr && d->d != nullptr && d->d->local_tag != nullptr ? d->d->local_tag : "";
        rtag = kCallerTag;
    } else {
        ltag = req != nullptr ? TagOf(req->from) : "";
        rtag = d != nullptr && d->d != nullptr && d->d->remote_tag != nullptr ? d->d->remote_tag
                                                                              : kPeerTag;
    }
    const std::pair<const char*, const std::string*> keys[] = {
        {"$BRANCH", &branch},
        {"$VIA", &via},
        {"$CSEQ", &cseq},
        {"$CALLID", &callId},
        {"$LTAG", &ltag},
        {"$RTAG", &rtag},
        {"$LOCAL", &rig.local},
        {"$PEER", &rig.peer},
    };
    std::string out;
    out.reserve(len + 128);
    for (size_t i = 0; i < len; ++i) {
        bool replaced = false;
        if (text[i] == '$') {
            for (const auto& k : keys) {
                const size_t n = strlen(k.first);
                if (n <= len - i && memcmp(text + i, k.first, n) == 0) {
                    out += *k.second;
                    i += n - 1;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            out.push_back(text[i]);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // libosip2 builds its parser tables for its first user and frees them after its last: one
    // context kept for the whole run spares every input that work.
    static eXosip_t* keeper = [] {
        eXosip_t* k = eXosip_malloc();
        GlueInit(k);
        return k;
    }();
    (void)keeper;
    Rig rig;
    if (!Prepare(&rig))
        abort();  // the setup itself must work: a failure here is a fault of the library
    {
        Lock lock(rig.ctx->mutex);
        const char* text = reinterpret_cast<const char*>(data);
        static const char kSeparator[] = "\n---\n";
        size_t start = 0;
        for (int n = 0; n < kMaxMessages && start + 2 <= size; ++n) {
            const char* found = static_cast<const char*>(
                memmem(text + start, size - start, kSeparator, sizeof(kSeparator) - 1));
            const size_t end = found != nullptr ? static_cast<size_t>(found - text) : size;
            const int exchange = data[start] & 3;
            const int answer = data[start + 1] & 3;
            const std::string message =
                Substitute(rig, exchange, text + start + 2, end > start + 2 ? end - start - 2 : 0);
            if (Tracing()) {
                DrainPeer();
                fprintf(stderr,
                        "message %d (exchange %d, answer %d):\n%s\n",
                        n,
                        exchange,
                        answer,
                        message.c_str());
            }
            Deliver(&rig, message);
            HostRounds(&rig, answer);
            if (Tracing())
                DrainPeer();
            if (found == nullptr)
                break;
            start = end + sizeof(kSeparator) - 1;
        }
        RunTimers(rig.ctx);
        RunTransactions(rig.ctx);
    }
    Release(&rig);
    return 0;
}
