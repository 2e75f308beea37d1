// Calls: outgoing and incoming INVITE sessions, their dialogs (forked 2xx give one dialog each),
// answers, the ACK of a 2xx by the INVITE's tid (kept for the copies of that 2xx), CANCEL and BYE,
// re-INVITE, requests inside calls, our 2xx resent until its ACK, session refreshes, and what a
// quit context leaves to its successor.
// Threads: API functions on the caller's thread, callbacks and timers on the network thread;
// all with the context mutex held.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "sipua_internal.h"

namespace sipua {

Call* FindCall(eXosip_t* ctx, int cid)
{
    auto it = ctx->calls.find(cid);
    return it != ctx->calls.end() ? it->second : nullptr;
}

Dialog* FindDialog(eXosip_t* ctx, int did)
{
    auto it = ctx->dialogs.find(did);
    return it != ctx->dialogs.end() ? it->second : nullptr;
}

static Dialog* NewDialog(eXosip_t* ctx, osip_dialog_t* dlg, Call* c)
{
    auto* d = new Dialog();
    d->did = ++ctx->nextDid;
    d->d = dlg;
    if (c != nullptr) {
        d->cid = c->cid;
        c->dids.push_back(d->did);
    }
    ctx->dialogs[d->did] = d;
    IndexDialog(ctx, d);
    return d;
}

std::string CallIdKey(const osip_call_id_t* id)
{
    if (id == nullptr || id->number == nullptr)
        return std::string();
    std::string key = id->number;
    if (id->host != nullptr)
        key += std::string("@") + id->host;
    return key;
}

// A dialog's key: its Call-ID and the remote tag, or the Call-ID and a mark for a dialog
// without one (a peer that sends no tags). libosip2 matches a request to a dialog by these two
// and never by our own tag in the To, so the key holds no more than that.
static std::string DialogKey(const char* callId, const char* remoteTag)
{
    std::string key = callId;
    key.append(remoteTag != nullptr ? "\nt" : "\n-");
    if (remoteTag != nullptr)
        key.append(remoteTag);
    return key;
}

void IndexDialog(eXosip_t* ctx, Dialog* d)
{
    if (d->d != nullptr && d->d->call_id != nullptr)
        ctx->dialogsByKey.emplace(DialogKey(d->d->call_id, d->d->remote_tag), d->did);
}

void UnindexDialog(eXosip_t* ctx, Dialog* d)
{
    if (d->d == nullptr || d->d->call_id == nullptr)
        return;
    auto range = ctx->dialogsByKey.equal_range(DialogKey(d->d->call_id, d->d->remote_tag));
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == d->did) {
            ctx->dialogsByKey.erase(it);
            return;
        }
    }
}

void FreeDialog(eXosip_t* ctx, Dialog* d)
{
    if (d->pending2xx != nullptr)
        osip_message_free(d->pending2xx);
    if (d->lastAck != nullptr)
        osip_message_free(d->lastAck);
    if (d->remoteSdp != nullptr)
        osip_message_free(d->remoteSdp);
    if (d->lastRequest != nullptr)
        osip_message_free(d->lastRequest);
    UnindexDialog(ctx, d);
    if (d->d != nullptr)
        osip_dialog_free(d->d);
    ctx->dialogs.erase(d->did);
    delete d;
}

Dialog* FindDialogForRequest(eXosip_t* ctx, const osip_message_t* request)
{
    // Only the dialogs of the request's Call-ID and From tag can match it, and those of its
    // Call-ID that have no remote tag (libosip2 compares their addresses instead).
    const std::string callId = CallIdKey(request->call_id);
    const std::string fromTag = TagOf(request->from);
    Dialog* found = nullptr;
    for (const std::string& key :
         {DialogKey(callId.c_str(), fromTag.c_str()), DialogKey(callId.c_str(), nullptr)}) {
        auto range = ctx->dialogsByKey.equal_range(key);
        for (auto it = range.first; it != range.second; ++it) {
            Dialog* d = FindDialog(ctx, it->second);
            // The oldest matching dialog, as a walk through all of them in id order found it.
            if (d != nullptr && d->d != nullptr && (found == nullptr || d->did < found->did) &&
                DialogMatchesAsUas(d->d, request))
                found = d;
        }
    }
    return found;
}

static void KeepRemoteSdp(Dialog* d, const osip_message_t* m)
{
    if (!HasSdp(m))
        return;
    if (d->remoteSdp != nullptr)
        osip_message_free(d->remoteSdp);
    d->remoteSdp = nullptr;
    osip_message_clone(m, &d->remoteSdp);
}

static void QueueCallEvent(eXosip_t* ctx,
                           int type,
                           Call* c,
                           Dialog* d,
                           int tid,
                           const osip_message_t* request,
                           const osip_message_t* response)
{
    eXosip_event_t* ev = NewEvent(ctx, type, request, response, nullptr);
    ev->tid = tid;
    ev->cid = c != nullptr ? c->cid : 0;
    ev->did = d != nullptr ? d->did : 0;
    ev->external_reference = c != nullptr ? c->reference : nullptr;
    QueueEvent(ctx, ev);
}

void ReleaseCall(eXosip_t* ctx, Call* c, bool withEvent)
{
    if (withEvent && !c->released) {
        Dialog* first = nullptr;
        for (int did : c->dids) {
            Dialog* d = FindDialog(ctx, did);
            if (d != nullptr && (first == nullptr || d->confirmed))
                first = d;
        }
        QueueCallEvent(ctx, EXOSIP_CALL_RELEASED, c, first, 0, nullptr, nullptr);
    }
    c->released = true;
    for (int did : c->dids) {
        Dialog* d = FindDialog(ctx, did);
        if (d != nullptr)
            FreeDialog(ctx, d);
    }
    std::vector<Txn*> owned;
    for (auto& kv : ctx->txns)
        if (kv.second->cid == c->cid)
            owned.push_back(kv.second);
    for (Txn* t : owned) {
        if (t->refusing && t->tr != nullptr) {
            // Its refusal is on its way: the transaction outlives the call to send it.
            t->cid = 0;
            t->did = 0;
            continue;
        }
        FreeTxn(ctx, t);
    }
    if (c->invite != nullptr)
        osip_message_free(c->invite);
    ctx->calls.erase(c->cid);
    delete c;
}

// The end of dialog d of call c (its BYE answered or timed out): a call that still has another
// established dialog keeps it (a forked 2xx ended at once leaves the first dialog up); else the
// whole call is released.
static void EndDialog(eXosip_t* ctx, Call* c, Dialog* d)
{
    if (d != nullptr) {
        for (int did : c->dids) {
            Dialog* other = FindDialog(ctx, did);
            if (other != nullptr && other != d && other->confirmed && !other->closed) {
                c->dids.erase(std::find(c->dids.begin(), c->dids.end(), d->did));
                FreeDialog(ctx, d);
                return;
            }
        }
    }
    ReleaseCall(ctx, c, true);
}

// Where a request sent outside any transaction (the ACK of a 2xx) goes: the first Route when it
// is loose, else the request URI.
static void NextHop(eXosip_t* ctx, const osip_message_t* m, std::string* host, int* port)
{
    osip_route_t* route = nullptr;
    osip_message_get_route(m, 0, &route);
    const osip_uri_t* u = route != nullptr ? route->url : m->req_uri;
    *host = u != nullptr && u->host != nullptr ? u->host : "";
    *port = u != nullptr && u->port != nullptr ? atoi(u->port) : 0;
    if (*port <= 0)
        *port = ctx->secure ? 5061 : 5060;
}

static int SendAckNow(eXosip_t* ctx, Dialog* d)
{
    std::string host;
    int port;
    NextHop(ctx, d->lastAck, &host, &port);
    return SendMessageTo(ctx, d->lastAck, host, port, 0, -1);
}

// --- the ACKs of 2xx answers to our INVITEs, kept for the copies ---

// Call-ID, our From tag, the peer's To tag and the CSeq number: what a 2xx to our INVITE and its
// ACK share. Empty without a CSeq.
static std::string AnswerKey(const osip_message_t* m)
{
    if (m->cseq == nullptr || m->cseq->number == nullptr)
        return std::string();
    return CallIdKey(m->call_id) + "\n" + TagOf(m->from) + "\n" + TagOf(m->to) + "\n" +
           std::to_string(atoi(m->cseq->number));
}

static void EraseAnswerAck(eXosip_t* ctx, const std::string& key)
{
    auto it = ctx->answerAcks.find(key);
    if (it == ctx->answerAcks.end())
        return;
    ctx->answerAckTimers.erase({it->second.deadlineMs, key});
    ctx->answerAcks.erase(it);
}

// Keeps the ACK d->lastAck for 64 x T1 from the 2xx it acknowledges (d->answeredMs). An ACK sent
// again keeps its first deadline.
static void KeepAnswerAck(eXosip_t* ctx, Dialog* d)
{
    const std::string key = AnswerKey(d->lastAck);
    char* text = nullptr;
    size_t len = 0;
    osip_message_force_update(d->lastAck);
    if (key.empty() || osip_message_to_str(d->lastAck, &text, &len) != 0 || text == nullptr)
        return;
    AnswerAck a;
    a.ack.assign(text, len);
    osip_free(text);
    NextHop(ctx, d->lastAck, &a.host, &a.port);
    // As SendMessageTo decides it: a next hop named without a port asks SRV first.
    if (ctx->dnsCapabilities == 2) {
        osip_route_t* route = nullptr;
        osip_message_get_route(d->lastAck, 0, &route);
        const osip_uri_t* u = route != nullptr ? route->url : d->lastAck->req_uri;
        a.srv = u != nullptr && u->port == nullptr;
    }
    auto it = ctx->answerAcks.find(key);
    if (it != ctx->answerAcks.end()) {
        a.deadlineMs = it->second.deadlineMs;
        it->second = std::move(a);
        return;
    }
    while (ctx->answerAcks.size() >= kMaxAnswerAcks && !ctx->answerAckTimers.empty())
        EraseAnswerAck(ctx, ctx->answerAckTimers.begin()->second);
    a.deadlineMs = (d->answeredMs != 0 ? d->answeredMs : NowMs(ctx)) + 64LL * ctx->t1Ms;
    ctx->answerAckTimers.insert({a.deadlineMs, key});
    ctx->answerAcks.emplace(key, std::move(a));
}

// A copy of a 2xx whose ACK is kept gets it again. True when one was kept.
static bool ResendAnswerAck(eXosip_t* ctx, const osip_message_t* response)
{
    auto it = ctx->answerAcks.find(AnswerKey(response));
    if (it == ctx->answerAcks.end())
        return false;
    const AnswerAck& a = it->second;
    TransportSend(ctx, a.ack, a.host, a.port, 0, -1, a.srv);
    return true;
}

void AnswerAckTimers(eXosip_t* ctx)
{
    const int64_t now = NowMs(ctx);
    while (!ctx->answerAckTimers.empty() && ctx->answerAckTimers.begin()->first <= now)
        EraseAnswerAck(ctx, ctx->answerAckTimers.begin()->second);
}

void ClearAnswerAcks(eXosip_t* ctx)
{
    ctx->answerAcks.clear();
    ctx->answerAckTimers.clear();
}

int SendInDialog(eXosip_t* ctx, Dialog* d, osip_message_t* request)
{
    if (d->challenge.valid && NonceOfRequest(request).empty())
        AddAuthorization(ctx, request, &d->challenge);
    Txn* t = StartClientTxn(ctx, request);
    if (t == nullptr)
        return kSipuaWrongState;
    t->cid = d->cid;
    t->did = d->did;
    t->sid = d->sid;
    t->nid = d->nid;
    if (MSG_IS_INVITE(t->request))
        d->inviteTid = t->tid;
    return t->tid;
}

// Sends BYE in dialog d; its transaction id into *tid when given.
static int SendBye(eXosip_t* ctx, Dialog* d, int* tid = nullptr)
{
    osip_message_t* bye = BuildInDialogRequest(ctx, d, "BYE");
    if (bye == nullptr)
        return kSipuaWrongState;
    d->closed = true;
    d->nextSessionRefreshMs = 0;
    if (d->pending2xx != nullptr) {
        osip_message_free(d->pending2xx);
        d->pending2xx = nullptr;
    }
    const int rc = SendInDialog(ctx, d, bye);
    if (tid != nullptr)
        *tid = rc;
    return rc > 0 ? kSipuaOk : rc;
}

// The ACK of the 2xx that answered our newest INVITE of dialog d, when the caller has not sent
// it yet. A call hung up between the answer's arrival and the caller's ACK still acknowledges
// that answer before its BYE (every 2xx gets an ACK); copies of the 2xx then get the same ACK
// (On2xx), as they do after a CANCEL that the answer crossed.
static void AckAnswerBeforeBye(eXosip_t* ctx, Dialog* d)
{
    const Txn* t = FindTxn(ctx, d->answeredTid);
    if (t == nullptr || t->kind != ICT || t->request == nullptr || t->request->cseq == nullptr)
        return;
    if (d->lastAck != nullptr && d->lastAckCseq == atoi(t->request->cseq->number))
        return;
    eXosip_call_send_ack(ctx, t->tid, nullptr);
}

// A request that goes with an INVITE in its own transaction's terms (a CANCEL, the ACK of a non-2xx
// final response): the INVITE's Request-URI, From, Call-ID, CSeq number, top Via (same branch)
// and Route set, with method and the To given.
static osip_message_t*
InviteCompanion(const osip_message_t* r, const char* method, const osip_to_t* to)
{
    osip_message_t* m = nullptr;
    osip_message_init(&m);
    osip_message_set_method(m, osip_strdup(method));
    osip_message_set_version(m, osip_strdup("SIP/2.0"));
    osip_message_set_status_code(m, 0);
    osip_uri_t* uri = nullptr;
    osip_uri_clone(r->req_uri, &uri);
    osip_message_set_uri(m, uri);
    osip_from_clone(r->from, &m->from);
    osip_to_clone(to, &m->to);
    osip_call_id_clone(r->call_id, &m->call_id);
    osip_message_set_cseq(m, (std::string(r->cseq->number) + " " + method).c_str());
    osip_via_t* via = nullptr;
    osip_message_get_via(r, 0, &via);
    osip_via_t* viaCopy = nullptr;
    osip_via_clone(via, &viaCopy);
    osip_list_add(&m->vias, viaCopy, 0);
    for (int pos = 0; !osip_list_eol(&r->routes, pos); ++pos) {
        osip_route_t* copy = nullptr;
        osip_route_clone(static_cast<osip_route_t*>(osip_list_get(&r->routes, pos)), &copy);
        osip_list_add(&m->routes, copy, -1);
    }
    return m;
}

static int SendCancel(eXosip_t* ctx, Call* c)
{
    Txn* inv = FindTxn(ctx, c->inviteTid);
    if (inv == nullptr || inv->request == nullptr)
        return kSipuaWrongState;
    osip_message_t* m = InviteCompanion(inv->request, "CANCEL", inv->request->to);
    osip_message_set_max_forwards(m, "70");
    if (!ctx->userAgent.empty())
        osip_message_set_header(m, "User-Agent", ctx->userAgent.c_str());
    Txn* t = StartClientTxn(ctx, m);
    if (t == nullptr)
        return kSipuaWrongState;
    t->cid = c->cid;
    c->cancelSent = true;
    c->cancelPending = false;
    c->cancelDeadlineMs = NowMs(ctx) + 64LL * ctx->t1Ms;
    return kSipuaOk;
}

// Reads "Session-Expires: 1800;refresher=uac" of m; 0 when absent.
static int SessionExpiresOf(const osip_message_t* m, std::string* refresher)
{
    std::string v = HeaderValue(m, "session-expires");
    if (v.empty())
        v = HeaderValue(m, "x");
    if (v.empty())
        return 0;
    const int secs = atoi(v.c_str());
    const size_t r = v.find("refresher=");
    if (refresher != nullptr)
        *refresher = r != std::string::npos ? v.substr(r + 10, 3) : std::string();
    return secs > 0 ? secs : 0;
}

static void StartSessionTimer(eXosip_t* ctx, Dialog* d, const osip_message_t* m, bool weAreUac)
{
    std::string refresher;
    const int secs = SessionExpiresOf(m, &refresher);
    if (secs <= 0)
        return;
    const bool ours = weAreUac ? (refresher.empty() || strcasecmp(refresher.c_str(), "uac") == 0)
                               : strcasecmp(refresher.c_str(), "uas") == 0;
    if (!ours || !ctx->sessionTimersForce)
        return;
    d->sessionExpires = secs;
    d->nextSessionRefreshMs = NowMs(ctx) + static_cast<int64_t>(secs) * 500;
}

// A 2xx to our INVITE: the first one of each dialog is reported; copies get the stored ACK.
static void On2xx(eXosip_t* ctx, Call* c, Txn* t, osip_message_t* resp)
{
    Dialog* d = nullptr;
    for (int did : c->dids) {
        Dialog* k = FindDialog(ctx, did);
        if (k != nullptr && k->d != nullptr && DialogMatchesAsUac(k->d, resp))
            d = k;
    }
    const int cseq = atoi(resp->cseq->number);
    if (d != nullptr && d->confirmed) {
        // The peer resends its 2xx until our ACK arrives, and the transaction layer leaves the
        // ACK of a 2xx to us: every copy gets the same ACK again.
        if (d->lastAck != nullptr && d->lastAckCseq == cseq) {
            SendAckNow(ctx, d);
            return;
        }
        if (d->answeredTid == t->tid)
            return;  // reported already; the caller's ACK is still to come
        // The answer to a re-INVITE inside this dialog.
        d->answeredTid = t->tid;
        d->answeredMs = NowMs(ctx);
        t->answeredDid = d->did;
        t->did = d->did;
        KeepRemoteSdp(d, resp);
        if (t->internal) {
            osip_message_t* ack = nullptr;
            eXosip_call_build_ack(ctx, t->tid, &ack);
            if (ack != nullptr)
                eXosip_call_send_ack(ctx, t->tid, ack);
            return;
        }
        QueueCallEvent(ctx, EXOSIP_CALL_ANSWERED, c, d, t->tid, t->request, resp);
        return;
    }
    if (d == nullptr) {
        osip_dialog_t* dlg = nullptr;
        if (osip_dialog_init_as_uac(&dlg, resp) != 0 || dlg == nullptr)
            return;
        d = NewDialog(ctx, dlg, c);
    } else {
        osip_dialog_update_route_set_as_uac(d->d, resp);
    }
    osip_dialog_set_state(d->d, DIALOG_CONFIRMED);
    d->confirmed = true;
    d->inviteTid = t->tid;
    d->localSdp = BodyOf(t->request);
    KeepRemoteSdp(d, resp);
    d->answeredTid = t->tid;
    d->answeredMs = NowMs(ctx);
    t->answeredDid = d->did;
    t->did = d->did;
    c->final = true;
    if (c->cancelSent || c->cancelPending || t->internal) {
        // We hung up before the answer came (or a refresh of our own): confirm and end.
        osip_message_t* ack = nullptr;
        eXosip_call_build_ack(ctx, t->tid, &ack);
        if (ack != nullptr)
            eXosip_call_send_ack(ctx, t->tid, ack);
        if (!t->internal)
            SendBye(ctx, d);
        return;
    }
    StartSessionTimer(ctx, d, resp, true);
    QueueCallEvent(ctx, EXOSIP_CALL_ANSWERED, c, d, t->tid, t->request, resp);
}

void CallsOnInviteResponse(eXosip_t* ctx, Txn* t, osip_message_t* resp, bool again)
{
    Call* c = FindCall(ctx, t->cid);
    if (c == nullptr)
        return;
    const int status = resp->status_code;
    const bool initial = t->tid == c->inviteTid;
    if (status < 200) {
        if (again || !initial)
            return;
        c->provisional = true;
        Dialog* d = nullptr;
        if (status > 100 && !TagOf(resp->to).empty()) {
            for (int did : c->dids) {
                Dialog* k = FindDialog(ctx, did);
                if (k != nullptr && DialogMatchesAsUac(k->d, resp))
                    d = k;
            }
            if (d == nullptr) {
                osip_dialog_t* dlg = nullptr;
                if (osip_dialog_init_as_uac(&dlg, resp) == 0 && dlg != nullptr)
                    d = NewDialog(ctx, dlg, c);
            }
            if (d != nullptr)
                KeepRemoteSdp(d, resp);
        }
        if (c->cancelPending && !c->cancelSent)
            SendCancel(ctx, c);
        QueueCallEvent(ctx,
                       status >= 180 ? EXOSIP_CALL_RINGING : EXOSIP_CALL_PROCEEDING,
                       c,
                       d,
                       t->tid,
                       t->request,
                       resp);
        return;
    }
    if (status < 300) {
        On2xx(ctx, c, t, resp);
        return;
    }
    if (again)
        return;
    int type = EXOSIP_CALL_GLOBALFAILURE;
    if (status < 400)
        type = EXOSIP_CALL_REDIRECTED;
    else if (status < 500)
        type = EXOSIP_CALL_REQUESTFAILURE;
    else if (status < 600)
        type = EXOSIP_CALL_SERVERFAILURE;
    if (!initial) {
        // A re-INVITE refused: the call goes on.
        if (!t->internal)
            QueueCallEvent(ctx, type, c, FindDialog(ctx, t->did), t->tid, t->request, resp);
        return;
    }
    c->final = true;
    if ((status == 401 || status == 407) && !c->cancelSent && !c->cancelPending) {
        // One answer per call, and one more after stale=true (AuthRetryAllowed), so a wrong
        // password or a peer calling every nonce stale never loops; and only with a credential
        // that may answer this realm.
        Challenge ch;
        if (ParseChallenge(resp, &ch) == kSipuaOk && AuthRetryAllowed(ch, c->authAttempts) &&
            CanAnswerChallenge(ctx, t->request, ch)) {
            c->challenge = ch;
            c->authRetry = true;
            ++c->authAttempts;
        }
    }
    QueueCallEvent(ctx, type, c, nullptr, t->tid, t->request, resp);
    if (!c->authRetry)
        ReleaseCall(ctx, c, true);
}

// The ACK of a final non-2xx response to an inherited INVITE: what libosip2's transaction sends for
// one (the INVITE's Request-URI, top Via and Route set, the response's To), to where the INVITE
// went.
static void AckRefusal(eXosip_t* ctx, const Txn* inv, const osip_message_t* response)
{
    const osip_message_t* r = inv->request;
    osip_message_t* m = InviteCompanion(r, "ACK", response->to);
    osip_message_set_max_forwards(m, "70");
    std::string host;
    int port;
    NextHop(ctx, r, &host, &port);
    SendMessageTo(ctx, m, host, port, 0, -1);
    osip_message_free(m);
}

void CallsOnStrayInviteResponse(eXosip_t* ctx, osip_message_t* response)
{
    const int status = response->status_code;
    const bool ok = status >= 200 && status < 300;
    if (ok && ResendAnswerAck(ctx, response))
        return;
    const int cseq = atoi(response->cseq->number);
    for (auto& kv : ctx->calls) {
        Call* c = kv.second;
        if (!c->outgoing || c->invite == nullptr)
            continue;
        Txn* t = FindTxn(ctx, c->inviteTid);
        if (t == nullptr || t->request == nullptr)
            continue;
        if (osip_call_id_match(t->request->call_id, response->call_id) != 0 ||
            TagOf(t->request->from) != TagOf(response->from))
            continue;
        if (atoi(t->request->cseq->number) == cseq) {
            if (ok) {
                On2xx(ctx, c, t, response);
            } else if (t->inherited && status < 200) {
                // The CANCEL waits for the first provisional response.
                c->provisional = true;
                if (c->cancelPending && !c->cancelSent)
                    SendCancel(ctx, c);
            } else if (t->inherited && status >= 300) {
                // Every copy gets its ACK until the call goes at its deadline.
                c->final = true;
                AckRefusal(ctx, t, response);
            }
            return;
        }
        // A copy of the 2xx to a re-INVITE of this call.
        for (int did : c->dids) {
            Dialog* d = FindDialog(ctx, did);
            if (ok && d != nullptr && d->lastAck != nullptr && d->lastAckCseq == cseq &&
                DialogMatchesAsUac(d->d, response))
                SendAckNow(ctx, d);
        }
        return;
    }
}

bool CallsOnStrayAck(eXosip_t* ctx, osip_message_t* ack)
{
    Dialog* d = FindDialogForRequest(ctx, ack);
    if (d == nullptr || d->cid == 0)
        return false;
    if (d->pending2xx == nullptr)
        return true;  // a copy of an ACK already seen
    if (atoi(ack->cseq->number) != atoi(d->pending2xx->cseq->number))
        return true;
    // The dialog is matched by its Call-ID and the peer's tag only: an ACK that names another
    // tag of ours acknowledges no answer of this dialog, and the call still ends without one.
    const std::string ourTag = TagOf(ack->to);
    if (!ourTag.empty() && d->d->local_tag != nullptr && ourTag != d->d->local_tag)
        return true;
    osip_message_free(d->pending2xx);
    d->pending2xx = nullptr;
    KeepRemoteSdp(d, ack);
    Call* c = FindCall(ctx, d->cid);
    Txn* inv = FindTxn(ctx, d->pending2xxTid);
    eXosip_event_t* ev =
        NewEvent(ctx, EXOSIP_CALL_ACK, inv != nullptr ? inv->request : nullptr, nullptr, nullptr);
    osip_message_clone(ack, &ev->ack);
    ev->tid = d->pending2xxTid;
    ev->did = d->did;
    ev->cid = d->cid;
    ev->external_reference = c != nullptr ? c->reference : nullptr;
    QueueEvent(ctx, ev);
    return true;
}

// How long an incoming INVITE may wait for its final answer: kRingLimitT1 x T1, or the
// caller's Expires when that is shorter (a caller's offer is void after it).
static int64_t RingLimitMs(const eXosip_t* ctx, const osip_message_t* invite)
{
    const int64_t limit = kRingLimitT1 * ctx->t1Ms;
    const std::string expires = HeaderValue(invite, "expires");
    size_t digits = 0;
    while (digits < expires.size() && expires[digits] >= '0' && expires[digits] <= '9')
        ++digits;
    if (digits == 0 || digits > 9)
        return limit;  // absent, malformed, or beyond any bound
    return std::min<int64_t>(limit, std::atoll(expires.c_str()) * 1000);
}

void CallsOnInviteReceived(eXosip_t* ctx, Txn* t)
{
    osip_message_t* req = t->request;
    if (!TagOf(req->to).empty()) {
        Dialog* d = FindDialogForRequest(ctx, req);
        Call* c = d != nullptr ? FindCall(ctx, d->cid) : nullptr;
        if (c == nullptr) {
            RespondTxn(ctx, t, 481);
            return;
        }
        t->cid = c->cid;
        t->did = d->did;
        d->inviteTid = t->tid;
        osip_dialog_update_osip_cseq_as_uas(d->d, req);
        RespondTxn(ctx, t, 100);
        KeepRemoteSdp(d, req);
        QueueCallEvent(ctx, EXOSIP_CALL_REINVITE, c, d, t->tid, req, nullptr);
        return;
    }
    // The receive path refuses most beyond the caps; these catch a burst read in one round.
    if (ctx->calls.size() >= kMaxCalls || ctx->dialogs.size() >= kMaxDialogs) {
        RespondTxnRetryLater(ctx, t);
        return;
    }
    if (req->contacts.nb_elt == 0) {
        RespondTxn(ctx, t, 400);  // a dialog needs the peer's Contact
        return;
    }
    RespondTxn(ctx, t, 100);
    // The dialog exists from now on: every answer carries the same local tag.
    osip_message_t* tagged = BuildResponse(ctx, req, 101, RandomToken(ctx, 10).c_str(), true);
    osip_dialog_t* dlg = nullptr;
    const int rc = osip_dialog_init_as_uas(&dlg, req, tagged);
    osip_message_free(tagged);
    if (rc != 0 || dlg == nullptr) {
        RespondTxn(ctx, t, 400);
        return;
    }
    auto* c = new Call();
    c->cid = ++ctx->nextCid;
    c->outgoing = false;
    c->inviteTid = t->tid;
    c->ringDeadlineMs = NowMs(ctx) + RingLimitMs(ctx, req);
    ctx->calls[c->cid] = c;
    Dialog* d = NewDialog(ctx, dlg, c);
    d->inviteTid = t->tid;
    KeepRemoteSdp(d, req);
    t->cid = c->cid;
    t->did = d->did;
    QueueCallEvent(ctx, EXOSIP_CALL_INVITE, c, d, t->tid, req, nullptr);
}

void CallsOnCancel(eXosip_t* ctx, Txn* t)
{
    Txn* inv = FindServerInviteByBranch(ctx, t->request);
    if (inv != nullptr && osip_call_id_match(inv->request->call_id, t->request->call_id) != 0)
        inv = nullptr;
    if (inv == nullptr) {
        RespondTxn(ctx, t, 481);
        return;
    }
    Dialog* d = FindDialog(ctx, inv->did);
    const char* tag = d != nullptr && d->d != nullptr ? d->d->local_tag : nullptr;
    SendResponseTxn(ctx, t, BuildResponse(ctx, t->request, 200, tag, false));
    if (inv->response != nullptr && inv->response->status_code >= 200)
        return;  // answered already: the CANCEL changes nothing
    Call* c = FindCall(ctx, inv->cid);
    if (inv->tr != nullptr)
        SendResponseTxn(ctx, inv, BuildResponse(ctx, inv->request, 487, tag, false));
    if (c == nullptr)
        return;
    QueueCallEvent(ctx, EXOSIP_CALL_CANCELLED, c, d, inv->tid, inv->request, nullptr);
    ReleaseCall(ctx, c, true);
}

void CallsOnInDialogRequest(eXosip_t* ctx, Txn* t, Dialog* d)
{
    Call* c = FindCall(ctx, d->cid);
    osip_message_t* req = t->request;
    osip_dialog_update_osip_cseq_as_uas(d->d, req);
    if (strcmp(req->sip_method, "BYE") == 0) {
        RespondTxn(ctx, t, 200);
        QueueCallEvent(ctx, EXOSIP_CALL_CLOSED, c, d, t->tid, req, nullptr);
        if (c != nullptr)
            EndDialog(ctx, c, d);
        return;
    }
    t->cid = d->cid;
    t->did = d->did;
    QueueCallEvent(ctx, EXOSIP_CALL_MESSAGE_NEW, c, d, t->tid, req, nullptr);
}

void CallsOnInDialogResponse(eXosip_t* ctx, Txn* t, osip_message_t* response)
{
    Call* c = FindCall(ctx, t->cid);
    const char* method = t->request->sip_method;
    if (c == nullptr || strcmp(method, "CANCEL") == 0)
        return;  // the CANCEL's outcome shows as the INVITE's 487
    const int status = response->status_code;
    const int type = GroupEventForStatus(EXOSIP_CALL_MESSAGE_NEW, status);
    QueueCallEvent(ctx, type, c, FindDialog(ctx, t->did), t->tid, t->request, response);
    // A challenge to our BYE is answered by the caller's default action; a successor has no
    // caller, and its call ends with the refusal.
    if (strcmp(method, "BYE") == 0 && status >= 200 &&
        (ctx->successor || (status != 401 && status != 407)))
        EndDialog(ctx, c, FindDialog(ctx, t->did));
}

void CallsOnTimeout(eXosip_t* ctx, Txn* t)
{
    Call* c = FindCall(ctx, t->cid);
    if (c == nullptr)
        return;
    if (t->kind == ICT) {
        if (t->internal)
            return;
        QueueCallEvent(
            ctx, EXOSIP_CALL_NOANSWER, c, FindDialog(ctx, t->did), t->tid, t->request, nullptr);
        if (t->tid == c->inviteTid && !c->final)
            ReleaseCall(ctx, c, true);
        return;
    }
    const char* method = t->request->sip_method;
    if (strcmp(method, "CANCEL") == 0)
        return;
    QueueCallEvent(ctx,
                   EXOSIP_CALL_MESSAGE_REQUESTFAILURE,
                   c,
                   FindDialog(ctx, t->did),
                   t->tid,
                   t->request,
                   nullptr);
    if (strcmp(method, "BYE") == 0)
        EndDialog(ctx, c, FindDialog(ctx, t->did));
}

void CallsOnServerTxnEnd(eXosip_t* ctx, Txn* t)
{
    Call* c = FindCall(ctx, t->cid);
    if (c == nullptr) {
        FreeTxn(ctx, t);  // refused before a call was made (400, 481, 503): nothing refers to it
        return;
    }
    if (c->outgoing || t->tid != c->inviteTid)
        return;
    for (int did : c->dids) {
        Dialog* d = FindDialog(ctx, did);
        if (d != nullptr && d->confirmed)
            return;
    }
    // The incoming call was refused (or never answered): it ends here.
    ReleaseCall(ctx, c, true);
}

// Sends our pending 2xx of dialog d once more, where its request came from.
static void Resend2xx(eXosip_t* ctx, Dialog* d)
{
    Txn* inv = FindTxn(ctx, d->pending2xxTid);
    std::string host;
    int port = 0;
    if (!ResponseDestination(d->pending2xx, &host, &port))
        return;
    SendMessageTo(
        ctx, d->pending2xx, host, port > 0 ? port : 5060, 0, inv != nullptr ? inv->inConn : -1);
}

bool CallsOnInviteRetransmission(eXosip_t* ctx, const osip_message_t* req)
{
    if (!TagOf(req->to).empty())
        return false;
    const std::string branch = BranchOf(req);
    const int cseq = atoi(req->cseq->number);
    for (auto& kv : ctx->calls) {
        Call* c = kv.second;
        if (c->outgoing)
            continue;
        Txn* inv = FindTxn(ctx, c->inviteTid);
        if (inv == nullptr || inv->request == nullptr)
            continue;
        const osip_message_t* r = inv->request;
        if (BranchOf(r) != branch || atoi(r->cseq->number) != cseq ||
            osip_call_id_match(r->call_id, const_cast<osip_call_id_t*>(req->call_id)) != 0 ||
            TagOf(r->from) != TagOf(req->from))
            continue;
        for (int did : c->dids) {
            Dialog* d = FindDialog(ctx, did);
            if (d != nullptr && d->pending2xx != nullptr)
                Resend2xx(ctx, d);
        }
        return true;
    }
    return false;
}

// Incoming calls whose ringing bound has passed without a final answer get 480, which ends
// them (EXOSIP_CALL_RELEASED): a caller that never cancels does not hold the line.
static void EndUnansweredCalls(eXosip_t* ctx, int64_t now)
{
    std::vector<int> due;
    for (auto& kv : ctx->calls) {
        const Call* c = kv.second;
        if (!c->outgoing && !c->final && c->ringDeadlineMs != 0 && now >= c->ringDeadlineMs)
            due.push_back(c->inviteTid);
    }
    for (int tid : due) {
        Txn* inv = FindTxn(ctx, tid);
        Call* c = inv != nullptr ? FindCall(ctx, inv->cid) : nullptr;
        if (c != nullptr)
            c->ringDeadlineMs = 0;
        if (c != nullptr && inv->tr != nullptr)
            eXosip_call_send_answer(ctx, tid, 480, nullptr);
    }
}

static bool HasConfirmedDialog(eXosip_t* ctx, const Call* c)
{
    for (int did : c->dids) {
        const Dialog* d = FindDialog(ctx, did);
        if (d != nullptr && d->confirmed)
            return true;
    }
    return false;
}

// An INVITE of ours still without a final response 64 x T1 after its CANCEL counts as cancelled
// (no 2xx may come any more): its call goes. libosip2 keeps an INVITE transaction that had a
// provisional response without any timer, so that transaction ends here as well. A call whose
// 2xx came meanwhile is ended by its BYE instead.
static void EndCancelledInvites(eXosip_t* ctx, int64_t now)
{
    std::vector<int> due;
    for (auto& kv : ctx->calls) {
        const Call* c = kv.second;
        if (c->outgoing && c->cancelDeadlineMs != 0 && now >= c->cancelDeadlineMs &&
            !HasConfirmedDialog(ctx, c))
            due.push_back(c->cid);
    }
    for (int cid : due) {
        Call* c = FindCall(ctx, cid);
        Txn* inv = FindTxn(ctx, c->inviteTid);
        if (inv != nullptr && inv->tr != nullptr) {
            osip_transaction_t* tr = inv->tr;
            inv->tr = nullptr;
            osip_transaction_set_your_instance(tr, nullptr);
            ctx->deadTransactions.push_back(tr);
        }
        ReleaseCall(ctx, c, true);
    }
}

void CallsTimers(eXosip_t* ctx)
{
    const int64_t now = NowMs(ctx);
    EndUnansweredCalls(ctx, now);
    EndCancelledInvites(ctx, now);
    // By id: ending a call frees its dialogs.
    std::vector<int> noAck;
    std::vector<int> refresh;
    for (auto& kv : ctx->dialogs) {
        Dialog* d = kv.second;
        if (d->pending2xx != nullptr) {
            if (now >= d->deadline2xxMs) {
                noAck.push_back(d->did);
            } else if (now >= d->next2xxMs) {
                Resend2xx(ctx, d);
                d->interval2xxMs =
                    d->interval2xxMs * 2 > ctx->t2Ms ? ctx->t2Ms : d->interval2xxMs * 2;
                d->next2xxMs = now + d->interval2xxMs;
            }
        }
        if (d->cid > 0 && d->nextSessionRefreshMs != 0 && now >= d->nextSessionRefreshMs &&
            !d->closed)
            refresh.push_back(d->did);
    }
    for (int did : noAck) {
        Dialog* d = FindDialog(ctx, did);
        if (d == nullptr || d->pending2xx == nullptr)
            continue;
        // No ACK for 64*T1: the session cannot be trusted, so it ends with a BYE, and the call
        // ends now. A caller that never ACKed is most likely gone: its BYE's own transaction may
        // run another 64*T1 unanswered, and the line is not held for it. That transaction
        // outlives the call on its own (nothing is reported of it).
        osip_message_free(d->pending2xx);
        d->pending2xx = nullptr;
        Call* c = FindCall(ctx, d->cid);
        int byeTid = 0;
        SendBye(ctx, d, &byeTid);
        if (Txn* bye = FindTxn(ctx, byeTid)) {
            bye->cid = 0;
            bye->did = 0;
            bye->internal = true;
        }
        if (c != nullptr)
            EndDialog(ctx, c, d);
    }
    for (int did : refresh) {
        Dialog* d = FindDialog(ctx, did);
        if (d == nullptr || d->closed)
            continue;
        d->nextSessionRefreshMs = now + static_cast<int64_t>(d->sessionExpires) * 500;
        osip_message_t* re = BuildInDialogRequest(ctx, d, "INVITE");
        if (re == nullptr)
            continue;
        const std::string se = std::to_string(d->sessionExpires) + ";refresher=uac";
        osip_message_set_header(re, "Session-Expires", se.c_str());
        osip_message_set_header(re, "Supported", "timer");
        if (!d->localSdp.empty()) {
            osip_message_set_body(re, d->localSdp.c_str(), d->localSdp.size());
            osip_message_set_content_type(re, "application/sdp");
        }
        const int tid = SendInDialog(ctx, d, re);
        Txn* t = FindTxn(ctx, tid);
        if (t != nullptr)
            t->internal = true;
    }
}

void CallsAutomatic(eXosip_t* ctx)
{
    std::vector<int> retry;
    for (auto& kv : ctx->calls)
        if (kv.second->authRetry)
            retry.push_back(kv.first);
    for (int cid : retry) {
        Call* c = FindCall(ctx, cid);
        c->authRetry = false;
        Txn* old = FindTxn(ctx, c->inviteTid);
        osip_message_t* again = nullptr;
        if (old != nullptr && old->request != nullptr)
            osip_message_clone(old->request, &again);
        if (again == nullptr) {
            ReleaseCall(ctx, c, true);
            continue;
        }
        const int cseq = atoi(again->cseq->number) + 1;
        osip_free(again->cseq->number);
        again->cseq->number = osip_strdup(std::to_string(cseq).c_str());
        SetTopVia(ctx, again);
        if (AddAuthorization(ctx, again, &c->challenge) != kSipuaOk) {
            osip_message_free(again);
            ReleaseCall(ctx, c, true);
            continue;
        }
        Txn* t = StartClientTxn(ctx, again);
        if (t == nullptr) {
            ReleaseCall(ctx, c, true);
            continue;
        }
        t->cid = c->cid;
        c->inviteTid = t->tid;
        c->final = false;
        c->provisional = false;
    }
}

// --- what a quit context leaves to its successor ---

// An outgoing call still without a final response: a 2xx may yet come for it.
static bool Unanswered(eXosip_t* ctx, const Call* c, Txn** inv)
{
    if (!c->outgoing || c->final || c->released)
        return false;
    *inv = FindTxn(ctx, c->inviteTid);
    return *inv != nullptr && (*inv)->kind == ICT && (*inv)->request != nullptr;
}

// A client transaction still waiting for its final response.
static bool Unfinished(const Txn* t, const char* method)
{
    return t->kind == NICT && t->tr != nullptr && t->request != nullptr &&
           strcmp(t->request->sip_method, method) == 0 &&
           (t->response == nullptr || t->response->status_code < 200);
}

bool CallsLeaveAnything(eXosip_t* ctx)
{
    if (!ctx->answerAcks.empty())
        return true;
    Txn* inv = nullptr;
    for (auto& kv : ctx->calls)
        if (Unanswered(ctx, kv.second, &inv))
            return true;
    for (auto& kv : ctx->txns)
        if (Unfinished(kv.second, "BYE"))
            return true;
    return false;
}

// A request from's transaction sent and to sends again: the same message (branch included), so
// the peer takes it as a resend.
static Txn* Resend(eXosip_t* to, const Txn* t)
{
    osip_message_t* copy = nullptr;
    if (osip_message_clone(t->request, &copy) != 0 || copy == nullptr)
        return nullptr;
    return StartClientTxn(to, copy);
}

void CallsHandOver(eXosip_t* from, eXosip_t* to)
{
    const int64_t now = NowMs(to);
    for (auto& kv : from->calls) {
        Call* c = kv.second;
        Txn* inv = nullptr;
        if (!Unanswered(from, c, &inv))
            continue;
        // Nobody wants the call any more: its CANCEL goes on, or goes with the first
        // provisional response, and a 2xx gets its ACK and a BYE (On2xx).
        auto* n = new Call();
        n->cid = ++to->nextCid;
        n->outgoing = true;
        n->provisional = c->provisional;
        n->cancelSent = c->cancelSent;
        n->cancelPending = !c->cancelSent;
        n->cancelDeadlineMs = c->cancelSent ? c->cancelDeadlineMs : now + 64LL * to->t1Ms;
        if (c->invite != nullptr)
            osip_message_clone(c->invite, &n->invite);
        to->calls[n->cid] = n;
        Txn* t = NewTxn(to, nullptr, ICT, inv->request);
        t->cid = n->cid;
        t->inherited = true;
        n->inviteTid = t->tid;
        if (c->cancelSent) {
            for (auto& tk : from->txns) {
                if (tk.second->cid != c->cid || !Unfinished(tk.second, "CANCEL"))
                    continue;
                if (Txn* cancel = Resend(to, tk.second))
                    cancel->cid = n->cid;
            }
        } else if (n->provisional) {
            SendCancel(to, n);
        }
    }
    // BYEs still unanswered go on being resent; their answers are nobody's news.
    for (auto& kv : from->txns) {
        if (!Unfinished(kv.second, "BYE"))
            continue;
        if (Txn* bye = Resend(to, kv.second))
            bye->internal = true;
    }
    to->answerAcks.swap(from->answerAcks);
    to->answerAckTimers.swap(from->answerAckTimers);
}

// --- API ---

int eXosip_call_build_initial_invite(eXosip_t* ctx,
                                     osip_message_t** invite,
                                     const char* to,
                                     const char* from,
                                     const char* route,
                                     const char* subject)
{
    if (ctx == nullptr || invite == nullptr)
        return kSipuaBadParameter;
    *invite = nullptr;
    Lock lock(ctx->mutex);
    osip_message_t* m = BuildRequest(ctx, "INVITE", to, from, route);
    if (m == nullptr)
        return kSipuaSyntaxError;
    osip_message_set_contact(m, ContactFor(ctx, m->from->url->username, NextHopHost(m)).c_str());
    if (subject != nullptr && subject[0] != '\0')
        osip_message_set_subject(m, subject);
    if (ctx->sessionTimersForce) {
        osip_message_set_header(m, "Supported", "timer");
        osip_message_set_header(
            m, "Session-Expires", (std::to_string(ctx->sessionExpires) + ";refresher=uac").c_str());
    }
    *invite = m;
    return kSipuaOk;
}

int eXosip_call_send_initial_invite(eXosip_t* ctx, osip_message_t* invite)
{
    if (ctx == nullptr || invite == nullptr) {
        if (invite != nullptr)
            osip_message_free(invite);
        return kSipuaBadParameter;
    }
    Lock lock(ctx->mutex);
    if (!ctx->initialised || ctx->transport == 0 || !MSG_IS_INVITE(invite)) {
        osip_message_free(invite);
        return kSipuaWrongState;
    }
    auto* c = new Call();
    c->cid = ++ctx->nextCid;
    c->outgoing = true;
    osip_message_clone(invite, &c->invite);
    ctx->calls[c->cid] = c;
    Txn* t = StartClientTxn(ctx, invite);
    if (t == nullptr) {
        ReleaseCall(ctx, c, false);
        return kSipuaWrongState;
    }
    t->cid = c->cid;
    c->inviteTid = t->tid;
    return c->cid;
}

int eXosip_call_set_reference(eXosip_t* ctx, int id, void* reference)
{
    if (ctx == nullptr)
        return kSipuaBadParameter;
    Lock lock(ctx->mutex);
    Call* c = FindCall(ctx, id);
    if (c == nullptr) {
        Dialog* d = FindDialog(ctx, id);
        c = d != nullptr ? FindCall(ctx, d->cid) : nullptr;
    }
    if (c == nullptr)
        return kSipuaNotFound;
    c->reference = reference;
    return kSipuaOk;
}

int eXosip_call_build_answer(eXosip_t* ctx, int tid, int status, osip_message_t** answer)
{
    if (ctx == nullptr || answer == nullptr)
        return kSipuaBadParameter;
    *answer = nullptr;
    if (status < 101 || status > 699)
        return kSipuaBadParameter;
    Lock lock(ctx->mutex);
    Txn* t = FindTxn(ctx, tid);
    if (t == nullptr || t->request == nullptr || (t->kind != IST && t->kind != NIST))
        return kSipuaNotFound;
    Dialog* d = FindDialog(ctx, t->did);
    const char* tag = d != nullptr && d->d != nullptr ? d->d->local_tag : nullptr;
    const std::string fresh = RandomToken(ctx, 10);
    *answer = BuildResponse(
        ctx, t->request, status, tag != nullptr ? tag : fresh.c_str(), t->kind == IST);
    if (t->kind == IST && status >= 200 && status < 300 && ctx->sessionTimersForce) {
        std::string refresher;
        const int secs = SessionExpiresOf(t->request, &refresher);
        if (secs > 0) {
            const std::string se =
                std::to_string(secs) + ";refresher=" + (refresher.empty() ? "uac" : refresher);
            osip_message_set_header(*answer, "Session-Expires", se.c_str());
            osip_message_set_header(*answer, "Require", "timer");
        }
    }
    return kSipuaOk;
}

int eXosip_call_send_answer(eXosip_t* ctx, int tid, int status, osip_message_t* answer)
{
    const AnswerToSend send = PrepareAnswer(
        ctx,
        tid,
        status,
        &answer,
        [](const Txn& t) { return t.kind == IST || t.kind == NIST; },
        eXosip_call_build_answer);
    Txn* t = send.t;
    if (t == nullptr)
        return send.rc;
    const int code = answer->status_code;
    Call* c = FindCall(ctx, t->cid);
    if (t->kind == IST && code >= 200) {
        if (c != nullptr && t->tid == c->inviteTid)
            c->final = true;
        Dialog* d = FindDialog(ctx, t->did);
        if (code < 300 && d != nullptr) {
            d->confirmed = true;
            osip_dialog_set_state(d->d, DIALOG_CONFIRMED);
            d->localSdp = BodyOf(answer);
            if (d->pending2xx != nullptr)
                osip_message_free(d->pending2xx);
            d->pending2xx = nullptr;
            osip_message_clone(answer, &d->pending2xx);
            d->pending2xxTid = tid;
            d->interval2xxMs = ctx->t1Ms;
            d->next2xxMs = NowMs(ctx) + ctx->t1Ms;
            d->deadline2xxMs = NowMs(ctx) + 64LL * ctx->t1Ms;
            StartSessionTimer(ctx, d, answer, false);
        }
    }
    const int rc = SendResponseTxn(ctx, t, answer);
    // A refused incoming call is no call: its records go now, and a small record of the
    // transaction answers resends of the INVITE until the ACK (KeepRefusedInvite).
    if (rc == kSipuaOk && t->kind == IST && code >= 300 && c != nullptr && !c->outgoing &&
        t->tid == c->inviteTid) {
        bool confirmed = false;
        for (int did : c->dids) {
            Dialog* d = FindDialog(ctx, did);
            confirmed = confirmed || (d != nullptr && d->confirmed);
        }
        if (!confirmed)
            ReleaseCall(ctx, c, true);
    }
    return rc;
}

int eXosip_call_build_ack(eXosip_t* ctx, int tid, osip_message_t** ack)
{
    if (ctx == nullptr || ack == nullptr)
        return kSipuaBadParameter;
    *ack = nullptr;
    Lock lock(ctx->mutex);
    Txn* t = FindTxn(ctx, tid);
    if (t == nullptr || t->kind != ICT || t->request == nullptr)
        return kSipuaNotFound;
    Dialog* d = FindDialog(ctx, t->answeredDid);
    if (d == nullptr)
        return kSipuaWrongState;
    osip_message_t* m = BuildInDialogRequest(ctx, d, "ACK");
    if (m == nullptr)
        return kSipuaWrongState;
    // The ACK of a 2xx takes the INVITE's CSeq number and its credentials.
    osip_free(m->cseq->number);
    m->cseq->number = osip_strdup(t->request->cseq->number);
    osip_authorization_t* a = nullptr;
    if (osip_message_get_authorization(t->request, 0, &a) >= 0 && a != nullptr) {
        osip_authorization_t* copy = nullptr;
        osip_authorization_clone(a, &copy);
        osip_list_add(&m->authorizations, copy, -1);
    }
    if (osip_message_get_proxy_authorization(t->request, 0, &a) >= 0 && a != nullptr) {
        osip_authorization_t* copy = nullptr;
        osip_authorization_clone(a, &copy);
        osip_list_add(&m->proxy_authorizations, copy, -1);
    }
    osip_message_force_update(m);
    *ack = m;
    return kSipuaOk;
}

int eXosip_call_send_ack(eXosip_t* ctx, int tid, osip_message_t* ack)
{
    if (ctx == nullptr) {
        if (ack != nullptr)
            osip_message_free(ack);
        return kSipuaBadParameter;
    }
    Lock lock(ctx->mutex);
    Txn* t = FindTxn(ctx, tid);
    Dialog* d = t != nullptr ? FindDialog(ctx, t->answeredDid) : nullptr;
    if (d == nullptr) {
        if (ack != nullptr)
            osip_message_free(ack);
        return kSipuaNotFound;
    }
    if (ack == nullptr) {
        const int rc = eXosip_call_build_ack(ctx, tid, &ack);
        if (rc != kSipuaOk)
            return rc;
    }
    if (d->lastAck != nullptr)
        osip_message_free(d->lastAck);
    d->lastAck = ack;
    d->lastAckCseq = atoi(ack->cseq->number);
    KeepAnswerAck(ctx, d);
    return SendAckNow(ctx, d) == 0 ? kSipuaOk : kSipuaNoNetwork;
}

int eXosip_call_build_request(eXosip_t* ctx, int did, const char* method, osip_message_t** request)
{
    if (ctx == nullptr || request == nullptr || method == nullptr)
        return kSipuaBadParameter;
    *request = nullptr;
    Lock lock(ctx->mutex);
    Dialog* d = FindDialog(ctx, did);
    if (d == nullptr || d->cid == 0 || d->closed)
        return kSipuaNotFound;
    *request = BuildInDialogRequest(ctx, d, method);
    return *request != nullptr ? kSipuaOk : kSipuaWrongState;
}

int eXosip_call_send_request(eXosip_t* ctx, int did, osip_message_t* request)
{
    if (ctx == nullptr || request == nullptr) {
        if (request != nullptr)
            osip_message_free(request);
        return kSipuaBadParameter;
    }
    Lock lock(ctx->mutex);
    Dialog* d = FindDialog(ctx, did);
    if (d == nullptr || d->cid == 0) {
        osip_message_free(request);
        return kSipuaNotFound;
    }
    if (MSG_IS_INVITE(request))
        d->localSdp = BodyOf(request).empty() ? d->localSdp : BodyOf(request);
    return SendInDialog(ctx, d, request);
}

int eXosip_call_terminate(eXosip_t* ctx, int cid, int did)
{
    if (ctx == nullptr)
        return kSipuaBadParameter;
    Lock lock(ctx->mutex);
    Call* c = FindCall(ctx, cid);
    Dialog* d = did > 0 ? FindDialog(ctx, did) : nullptr;
    if (c == nullptr && d != nullptr)
        c = FindCall(ctx, d->cid);
    if (c == nullptr)
        return kSipuaNotFound;
    if (d == nullptr || d->cid != c->cid) {
        d = nullptr;
        for (int k : c->dids) {
            Dialog* x = FindDialog(ctx, k);
            if (x != nullptr && x->confirmed && !x->closed)
                d = x;
        }
    }
    if (d != nullptr && d->confirmed && !d->closed) {
        AckAnswerBeforeBye(ctx, d);
        return SendBye(ctx, d);
    }
    if (c->outgoing) {
        if (c->final)
            return kSipuaWrongState;
        if (c->cancelSent || c->cancelPending)
            return kSipuaOk;
        // A CANCEL may only follow a provisional response; until then it waits.
        if (c->provisional)
            return SendCancel(ctx, c);
        c->cancelPending = true;
        return kSipuaOk;
    }
    Txn* inv = FindTxn(ctx, c->inviteTid);
    if (inv == nullptr || inv->tr == nullptr ||
        (inv->response != nullptr && inv->response->status_code >= 200))
        return kSipuaWrongState;
    return eXosip_call_send_answer(ctx, inv->tid, 603, nullptr);
}

}  // namespace sipua
