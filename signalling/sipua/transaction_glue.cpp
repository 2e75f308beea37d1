// TransactionGlue: libosip2's transaction state machines, their callbacks, the receive path and
// the timers, with the library's own scalable T1/T2/T4.
// Threads: the callbacks and the receive path run on the network thread with the context mutex
// held; StartClientTxn and SendResponseTxn only queue an event and wake that thread.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <mutex>
#include <string>
#include <strings.h>

#include "sipua_internal.h"

namespace sipua {

// osip_init and osip_release count their users of the shared parser tables in a plain global:
// contexts created on different threads take turns.
static std::mutex g_osipInitMutex;

static eXosip_t* ContextOf(osip_transaction_t* tr)
{
    if (tr == nullptr || tr->config == nullptr)
        return nullptr;
    return static_cast<eXosip_t*>(osip_get_application_context(static_cast<osip_t*>(tr->config)));
}

static Txn* TxnOf(osip_transaction_t* tr)
{
    return tr != nullptr ? static_cast<Txn*>(osip_transaction_get_your_instance(tr)) : nullptr;
}

Txn* FindTxn(eXosip_t* ctx, int tid)
{
    auto it = ctx->txns.find(tid);
    return it != ctx->txns.end() ? it->second : nullptr;
}

// libosip2 fixes T1 = 500 ms at compile time; each new transaction gets the context's scale.
// A timer that is already running restarts from now with its new length.
static void ScaleTimer(int* length, struct timeval* start, int newLength)
{
    if (*length <= 0)
        return;  // off for reliable transports
    *length = newLength;
    if (start->tv_sec != -1 && (start->tv_sec != 0 || start->tv_usec != 0)) {
        osip_gettimeofday(start, nullptr);
        add_gettimeofday(start, newLength);
    }
}

static void ScaleTimers(eXosip_t* ctx, osip_transaction_t* tr)
{
    const int t1 = ctx->t1Ms, t4 = ctx->t4Ms;
    if (tr->ict_context != nullptr) {
        ScaleTimer(&tr->ict_context->timer_a_length, &tr->ict_context->timer_a_start, t1);
        ScaleTimer(&tr->ict_context->timer_b_length, &tr->ict_context->timer_b_start, 64 * t1);
        ScaleTimer(&tr->ict_context->timer_d_length, &tr->ict_context->timer_d_start, 64 * t1);
    }
    if (tr->nict_context != nullptr) {
        ScaleTimer(&tr->nict_context->timer_e_length, &tr->nict_context->timer_e_start, t1);
        ScaleTimer(&tr->nict_context->timer_f_length, &tr->nict_context->timer_f_start, 64 * t1);
        ScaleTimer(&tr->nict_context->timer_k_length, &tr->nict_context->timer_k_start, t4);
    }
    if (tr->ist_context != nullptr) {
        ScaleTimer(&tr->ist_context->timer_g_length, &tr->ist_context->timer_g_start, t1);
        ScaleTimer(&tr->ist_context->timer_h_length, &tr->ist_context->timer_h_start, 64 * t1);
        ScaleTimer(&tr->ist_context->timer_i_length, &tr->ist_context->timer_i_start, t4);
    }
    if (tr->nist_context != nullptr)
        ScaleTimer(&tr->nist_context->timer_j_length, &tr->nist_context->timer_j_start, 64 * t1);
}

Txn* NewTxn(eXosip_t* ctx, osip_transaction_t* tr, osip_fsm_type_t kind, const osip_message_t* r)
{
    auto* t = new Txn();
    t->tid = ++ctx->nextTid;
    t->tr = tr;
    t->kind = kind;
    if (r != nullptr)
        osip_message_clone(r, &t->request);
    if (tr != nullptr) {
        osip_transaction_set_your_instance(tr, t);
        ScaleTimers(ctx, tr);
        IndexOsipTransaction(ctx, tr);
    }
    ctx->txns[t->tid] = t;
    if (kind == IST && t->request != nullptr) {
        const std::string branch = BranchOf(t->request);
        if (!branch.empty())
            ctx->serverInvitesByBranch[branch] = t->tid;
    }
    return t;
}

Txn* FindServerInviteByBranch(eXosip_t* ctx, const osip_message_t* request)
{
    auto it = ctx->serverInvitesByBranch.find(BranchOf(request));
    if (it == ctx->serverInvitesByBranch.end())
        return nullptr;
    Txn* t = FindTxn(ctx, it->second);
    return t != nullptr && t->kind == IST && t->request != nullptr ? t : nullptr;
}

// --- what server transactions and refused-INVITE records hold, per source and in all ---

static void ChargeSource(eXosip_t* ctx, const std::string& source, size_t bytes)
{
    SourceRecords& s = ctx->sources[source];
    ++s.held;
    s.bytes += bytes;
    ctx->keptBytes += bytes;
}

static void DischargeSource(eXosip_t* ctx, const std::string& source, size_t bytes)
{
    auto it = ctx->sources.find(source);
    ctx->keptBytes -= bytes;
    if (it == ctx->sources.end())
        return;
    SourceRecords& s = it->second;
    s.bytes -= bytes;
    if (--s.held == 0)
        ctx->sources.erase(it);
}

static void RechargeTxn(eXosip_t* ctx, Txn* t, size_t bytes)
{
    auto it = ctx->sources.find(t->source);
    if (it != ctx->sources.end())
        it->second.bytes = it->second.bytes - t->keptBytes + bytes;
    ctx->keptBytes = ctx->keptBytes - t->keptBytes + bytes;
    t->keptBytes = bytes;
}

// Takes an answered transaction out of its source's answered count (it ends, or is ending).
static void UnholdAnswer(eXosip_t* ctx, Txn* t)
{
    if (!t->heldAnswer)
        return;
    t->heldAnswer = false;
    auto it = ctx->sources.find(t->source);
    if (it != ctx->sources.end())
        --it->second.answered;
}

// Drops the entries at the front of a source's answered order that are gone or no longer held.
static void TrimAnsweredOrder(eXosip_t* ctx, SourceRecords* s)
{
    while (!s->answeredOrder.empty()) {
        Txn* k = FindTxn(ctx, s->answeredOrder.front());
        if (k != nullptr && k->heldAnswer)
            return;
        s->answeredOrder.pop_front();
    }
}

// A stranger's non-INVITE transaction got its final answer: it is kept for resends, and the
// oldest one of its source ends early when the source holds more than kMaxSourceAnswered.
static void HoldAnswer(eXosip_t* ctx, Txn* t)
{
    auto it = ctx->sources.find(t->source);
    if (it == ctx->sources.end() || t->heldAnswer || t->ending)
        return;
    SourceRecords& s = it->second;
    t->heldAnswer = true;
    ++s.answered;
    s.answeredOrder.push_back(t->tid);
    TrimAnsweredOrder(ctx, &s);
    while (s.answered > kMaxSourceAnswered && !s.answeredOrder.empty()) {
        Txn* oldest = FindTxn(ctx, s.answeredOrder.front());
        s.answeredOrder.pop_front();
        if (oldest == nullptr || !oldest->heldAnswer)
            continue;
        EndOnAnswer(ctx, oldest);
    }
}

void FreeTxn(eXosip_t* ctx, Txn* t)
{
    if (t == nullptr)
        return;
    if (t->kind == IST && t->request != nullptr) {
        auto it = ctx->serverInvitesByBranch.find(BranchOf(t->request));
        if (it != ctx->serverInvitesByBranch.end() && it->second == t->tid)
            ctx->serverInvitesByBranch.erase(it);
    }
    if (t->kind == IST || t->kind == NIST) {
        UnholdAnswer(ctx, t);
        if (t->stranger)
            --(t->kind == IST ? ctx->strangerIst : ctx->strangerNist);
        if (!t->source.empty())
            DischargeSource(ctx, t->source, t->keptBytes);
    }
    if (t->tr != nullptr)
        osip_transaction_set_your_instance(t->tr, nullptr);  // it ends on its own
    if (t->request != nullptr)
        osip_message_free(t->request);
    if (t->response != nullptr)
        osip_message_free(t->response);
    ctx->txns.erase(t->tid);
    delete t;
}

static void KeepResponse(Txn* t, const osip_message_t* response)
{
    if (t->response != nullptr)
        osip_message_free(t->response);
    t->response = nullptr;
    osip_message_clone(response, &t->response);
}

// --- callbacks ---

static int OnSend(osip_transaction_t* tr, osip_message_t* sip, char* host, int port, int sock)
{
    (void)sock;
    eXosip_t* ctx = ContextOf(tr);
    if (ctx == nullptr || sip == nullptr)
        return -1;
    Txn* t = TxnOf(tr);
    std::string dest = host != nullptr ? host : "";
    int destPort = port;
    if (MSG_IS_RESPONSE(sip)) {
        // Responses go where the top Via says (received and rport of our receive path).
        ResponseDestination(sip, &dest, &destPort);
    }
    if (destPort <= 0)
        destPort = ctx->secure ? 5061 : 5060;
    return SendMessageTo(
        ctx, sip, dest, destPort, t != nullptr ? t->tid : 0, t != nullptr ? t->inConn : -1);
}

static void DispatchNewRequest(eXosip_t* ctx, Txn* t)
{
    osip_message_t* req = t->request;
    const char* method = req->sip_method;
    if (strcmp(method, "CANCEL") == 0) {
        CallsOnCancel(ctx, t);
        return;
    }
    if (strcmp(method, "NOTIFY") == 0) {
        SubOnNotify(ctx, t);
        return;
    }
    if (!TagOf(req->to).empty()) {
        Dialog* d = FindDialogForRequest(ctx, req);
        if (d == nullptr) {
            RespondTxn(ctx, t, 481);
            return;
        }
        if (d->cid > 0) {
            CallsOnInDialogRequest(ctx, t, d);
            return;
        }
        if (d->nid > 0 && strcmp(method, "SUBSCRIBE") == 0) {
            SubOnSubscribe(ctx, t, d);
            return;
        }
        RespondTxn(ctx, t, 405);
        return;
    }
    if (strcmp(method, "BYE") == 0) {
        RespondTxn(ctx, t, 481);
        return;
    }
    if (strcmp(method, "SUBSCRIBE") == 0) {
        SubOnSubscribe(ctx, t, nullptr);
        return;
    }
    OodOnRequest(ctx, t);
}

static void DispatchClientResponse(eXosip_t* ctx, Txn* t, osip_message_t* sip)
{
    KeepResponse(t, sip);
    const char* method = t->request != nullptr ? t->request->sip_method : "";
    if (t->rid > 0)
        RegOnResponse(ctx, t, sip);
    else if (strcmp(method, "SUBSCRIBE") == 0)
        SubOnResponse(ctx, t, sip);
    else if (t->nid > 0)
        NotifyOnResponse(ctx, t, sip);
    else if (t->cid > 0)
        CallsOnInDialogResponse(ctx, t, sip);
    else
        OodOnResponse(ctx, t, sip);
}

static void DispatchClientTimeout(eXosip_t* ctx, Txn* t)
{
    if (t->failed)
        return;
    t->failed = true;
    if (t->kind == ICT) {
        CallsOnTimeout(ctx, t);
        return;
    }
    const char* method = t->request != nullptr ? t->request->sip_method : "";
    if (t->rid > 0)
        RegOnTimeout(ctx, t);
    else if (strcmp(method, "SUBSCRIBE") == 0)
        SubOnTimeout(ctx, t);
    else if (t->nid > 0)
        QueueTxnEvent(ctx, EXOSIP_NOTIFICATION_NOANSWER, t, nullptr);
    else if (t->cid > 0)
        CallsOnTimeout(ctx, t);
    else
        OodOnTimeout(ctx, t);
}

void TxnFailedByTransport(eXosip_t* ctx, int tid, const char* text)
{
    Txn* t = FindTxn(ctx, tid);
    if (t == nullptr || t->kind == IST || t->kind == NIST)
        return;
    if (text != nullptr && !t->failed)
        t->failText = text;
    DispatchClientTimeout(ctx, t);
}

static void OnMessage(int type, osip_transaction_t* tr, osip_message_t* sip)
{
    eXosip_t* ctx = ContextOf(tr);
    Txn* t = TxnOf(tr);
    if (ctx == nullptr || t == nullptr)
        return;  // a transaction whose owner is gone ends quietly
    switch (type) {
    case OSIP_ICT_STATUS_1XX_RECEIVED:
    case OSIP_ICT_STATUS_2XX_RECEIVED:
    case OSIP_ICT_STATUS_3XX_RECEIVED:
    case OSIP_ICT_STATUS_4XX_RECEIVED:
    case OSIP_ICT_STATUS_5XX_RECEIVED:
    case OSIP_ICT_STATUS_6XX_RECEIVED:
        KeepResponse(t, sip);
        CallsOnInviteResponse(ctx, t, sip, false);
        break;
    case OSIP_ICT_STATUS_2XX_RECEIVED_AGAIN: CallsOnInviteResponse(ctx, t, sip, true); break;
    case OSIP_IST_INVITE_RECEIVED: CallsOnInviteReceived(ctx, t); break;
    case OSIP_NIST_REGISTER_RECEIVED:
    case OSIP_NIST_BYE_RECEIVED:
    case OSIP_NIST_OPTIONS_RECEIVED:
    case OSIP_NIST_INFO_RECEIVED:
    case OSIP_NIST_CANCEL_RECEIVED:
    case OSIP_NIST_NOTIFY_RECEIVED:
    case OSIP_NIST_SUBSCRIBE_RECEIVED:
    case OSIP_NIST_UNKNOWN_REQUEST_RECEIVED: DispatchNewRequest(ctx, t); break;
    case OSIP_NICT_STATUS_1XX_RECEIVED:
    case OSIP_NICT_STATUS_2XX_RECEIVED:
    case OSIP_NICT_STATUS_3XX_RECEIVED:
    case OSIP_NICT_STATUS_4XX_RECEIVED:
    case OSIP_NICT_STATUS_5XX_RECEIVED:
    case OSIP_NICT_STATUS_6XX_RECEIVED: DispatchClientResponse(ctx, t, sip); break;
    case OSIP_ICT_STATUS_TIMEOUT:
    case OSIP_NICT_STATUS_TIMEOUT: DispatchClientTimeout(ctx, t); break;
    default: break;
    }
}

static void OnKill(int type, osip_transaction_t* tr)
{
    eXosip_t* ctx = ContextOf(tr);
    if (ctx == nullptr)
        return;
    Txn* t = TxnOf(tr);
    if (t != nullptr) {
        t->tr = nullptr;
        osip_transaction_set_your_instance(tr, nullptr);
        if (type == OSIP_IST_KILL_TRANSACTION)
            CallsOnServerTxnEnd(ctx, t);
        else if (type == OSIP_NIST_KILL_TRANSACTION)
            FreeTxn(ctx, t);  // answered: no call takes the tid of a request it can't answer
        else if (type == OSIP_NICT_KILL_TRANSACTION)
            FreeTxn(ctx, t);  // its outcome was given as an event; no call takes its tid
    }
    ctx->deadTransactions.push_back(tr);
}

static void OnTransportError(int type, osip_transaction_t* tr, int error)
{
    (void)error;
    eXosip_t* ctx = ContextOf(tr);
    Txn* t = TxnOf(tr);
    if (ctx == nullptr || t == nullptr)
        return;
    if (type == OSIP_ICT_TRANSPORT_ERROR || type == OSIP_NICT_TRANSPORT_ERROR)
        DispatchClientTimeout(ctx, t);
}

int GlueInit(eXosip_t* ctx)
{
    std::lock_guard<std::mutex> g(g_osipInitMutex);
    if (osip_init(&ctx->osip) != 0)
        return -1;
    osip_set_application_context(ctx->osip, ctx);
    osip_set_cb_send_message(ctx->osip, OnSend);
    for (int i = 0; i < OSIP_MESSAGE_CALLBACK_COUNT; ++i)
        osip_set_message_callback(ctx->osip, i, OnMessage);
    for (int i = 0; i < OSIP_KILL_CALLBACK_COUNT; ++i)
        osip_set_kill_transaction_callback(ctx->osip, i, OnKill);
    for (int i = 0; i < OSIP_TRANSPORT_ERROR_CALLBACK_COUNT; ++i)
        osip_set_transport_error_callback(ctx->osip, i, OnTransportError);
    return 0;
}

static void ClearRefusedInvites(eXosip_t* ctx);

void GlueRelease(eXosip_t* ctx)
{
    while (!ctx->txns.empty())
        FreeTxn(ctx, ctx->txns.begin()->second);
    ctx->deadTransactions.clear();
    ctx->endingTids.clear();
    ctx->refusedTids.clear();
    ClearRefusedInvites(ctx);
    ClearAnswerAcks(ctx);
    ctx->sources.clear();
    ctx->strangerNist = ctx->strangerIst = 0;
    ctx->keptBytes = 0;
    if (ctx->osip == nullptr)
        return;
    ReleaseAllOsipTransactions(ctx);
    std::lock_guard<std::mutex> g(g_osipInitMutex);
    osip_release(ctx->osip);
    ctx->osip = nullptr;
}

Txn* StartClientTxn(eXosip_t* ctx, osip_message_t* request)
{
    if (ctx->osip == nullptr || ctx->transport == 0) {
        osip_message_free(request);
        return nullptr;
    }
    const osip_fsm_type_t kind = MSG_IS_INVITE(request) ? ICT : NICT;
    osip_message_force_update(request);
    osip_transaction_t* tr = nullptr;
    if (osip_transaction_init(&tr, kind, ctx->osip, request) != 0) {
        osip_message_free(request);
        return nullptr;
    }
    if (ctx->secure && request->req_uri != nullptr && request->req_uri->port == nullptr) {
        // sips without a port means 5061.
        osip_route_t* route = nullptr;
        osip_message_get_route(request, 0, &route);
        const osip_uri_t* u = route != nullptr ? route->url : request->req_uri;
        if (u->port == nullptr && u->host != nullptr) {
            if (kind == ICT)
                osip_ict_set_destination(tr->ict_context, osip_strdup(u->host), 5061);
            else
                osip_nict_set_destination(tr->nict_context, osip_strdup(u->host), 5061);
        }
    }
    Txn* t = NewTxn(ctx, tr, kind, request);
    osip_event_t* ev = osip_new_outgoing_sipmessage(request);
    ev->transactionid = tr->transactionid;
    AddTransactionEvent(ctx, tr, ev);
    Wake(ctx);
    return t;
}

AnswerToSend PrepareAnswer(eXosip_t* ctx,
                           int tid,
                           int status,
                           osip_message_t** answer,
                           bool (*fits)(const Txn& t),
                           int (*build)(eXosip_t*, int, int, osip_message_t**))
{
    AnswerToSend send;
    const auto refuse = [&](int rc) {
        if (*answer != nullptr)
            osip_message_free(*answer);
        *answer = nullptr;
        send.rc = rc;
        return std::move(send);
    };
    if (ctx == nullptr)
        return refuse(kSipuaBadParameter);
    send.lock = std::unique_lock<std::recursive_mutex>(ctx->mutex);
    Txn* t = FindTxn(ctx, tid);
    if (t == nullptr || t->tr == nullptr || !fits(*t))
        return refuse(kSipuaNotFound);
    if (*answer == nullptr) {
        send.rc = build(ctx, tid, status, answer);
        if (send.rc != kSipuaOk)
            return send;
    }
    send.t = t;
    return send;
}

int SendResponseTxn(eXosip_t* ctx, Txn* t, osip_message_t* response)
{
    if (t == nullptr || t->tr == nullptr || (t->kind != IST && t->kind != NIST)) {
        osip_message_free(response);
        return kSipuaWrongState;
    }
    if (t->response != nullptr && t->response->status_code >= 200) {
        osip_message_free(response);
        return kSipuaWrongState;  // one final answer per request
    }
    osip_message_force_update(response);
    KeepResponse(t, response);
    const int status = response->status_code;
    if (status >= 200 && !t->source.empty()) {
        // The final answer is kept for resends: its bytes join the request's.
        char* text = nullptr;
        size_t len = 0;
        if (osip_message_to_str(response, &text, &len) == 0 && text != nullptr) {
            osip_free(text);
            RechargeTxn(ctx, t, t->keptBytes + len);
        }
        if (t->kind == NIST && t->stranger)
            HoldAnswer(ctx, t);
    }
    if (t->kind == IST && status >= 300 && !t->refusing) {
        t->refusing = true;
        ctx->refusedTids.push_back(t->tid);
    }
    osip_event_t* ev = osip_new_outgoing_sipmessage(response);
    ev->transactionid = t->tr->transactionid;
    AddTransactionEvent(ctx, t->tr, ev);
    Wake(ctx);
    if (t->nid > 0 && status >= 300)
        InSubOnFinalAnswer(ctx, t, status);
    return kSipuaOk;
}

int RespondTxn(eXosip_t* ctx, Txn* t, int status)
{
    if (t == nullptr || t->request == nullptr)
        return kSipuaBadParameter;
    osip_message_t* r = BuildResponse(ctx, t->request, status, RandomToken(ctx, 10).c_str(), false);
    return SendResponseTxn(ctx, t, r);
}

// Methods the library knows; others get 501 on arrival. Some are still refused (405).
static const char* const kKnownMethods[] = {"INVITE",
                                            "ACK",
                                            "BYE",
                                            "CANCEL",
                                            "OPTIONS",
                                            "REGISTER",
                                            "SUBSCRIBE",
                                            "NOTIFY",
                                            "MESSAGE",
                                            "INFO",
                                            "PUBLISH",
                                            "UPDATE",
                                            "PRACK",
                                            "REFER"};

// What the station takes; a 405 names it.
static const char kAllow[] = "INVITE, ACK, CANCEL, BYE, OPTIONS, UPDATE, NOTIFY";

bool IsKnownMethod(const char* method)
{
    if (method == nullptr)
        return false;
    for (const char* m : kKnownMethods)
        if (strcmp(m, method) == 0)
            return true;
    return false;
}

void EndOnAnswer(eXosip_t* ctx, Txn* t)
{
    if (t->kind == NIST && t->tr != nullptr && !t->endQueued) {
        t->endQueued = true;
        t->ending = true;
        UnholdAnswer(ctx, t);
        ctx->endingTids.push_back(t->tid);
    }
}

// A refusal of request with its explanatory header: Allow for 405, Retry-After for 503.
static osip_message_t* BuildRefusal(eXosip_t* ctx, const osip_message_t* request, int status)
{
    osip_message_t* r = BuildResponse(ctx, request, status, RandomToken(ctx, 10).c_str(), false);
    if (r == nullptr)
        return nullptr;
    if (status == 503)
        osip_message_set_header(r, "Retry-After", std::to_string(kRetryAfterS).c_str());
    else if (status == 405)
        osip_message_set_header(r, "Allow", kAllow);
    return r;
}

static int RespondRefusal(eXosip_t* ctx, Txn* t, int status)
{
    osip_message_t* r = BuildRefusal(ctx, t->request, status);
    if (r == nullptr)
        return kSipuaSyntaxError;
    t->ending = true;  // its answer is not kept for its source (HoldAnswer)
    const int rc = SendResponseTxn(ctx, t, r);
    if (rc == kSipuaOk)
        EndOnAnswer(ctx, t);
    return rc;
}

int RespondTxnRetryLater(eXosip_t* ctx, Txn* t)
{
    return RespondRefusal(ctx, t, 503);
}

void AnswerForgottenRequests(eXosip_t* ctx)
{
    size_t kept = 0;
    for (SipuaHandover* h : ctx->handovers) {
        if (!h->released.load(std::memory_order_acquire)) {
            ctx->handovers[kept++] = h;
            continue;
        }
        Txn* t = FindTxn(ctx, h->tid);
        UnrefHandover(h);
        if (t == nullptr || t->kind != NIST || t->tr == nullptr || t->request == nullptr)
            continue;
        if (t->response != nullptr && t->response->status_code >= 200)
            continue;  // the caller answered it
        RespondRefusal(ctx, t, IsKnownMethod(t->request->sip_method) ? 405 : 501);
    }
    ctx->handovers.resize(kept);
}

// --- refused INVITEs ---

// The key of an INVITE and of the ACK to its non-2xx answer: the top Via's branch and sent-by.
// Empty for a request without an RFC 3261 branch, which gets no record.
static std::string RefusalKey(const osip_message_t* m)
{
    osip_via_t* via = nullptr;
    if (osip_message_get_via(m, 0, &via) < 0 || via == nullptr || via->host == nullptr)
        return std::string();
    const std::string branch = BranchOf(m);
    if (branch.compare(0, 7, "z9hG4bK") != 0)
        return std::string();
    return branch + "|" + via->host + ":" + (via->port != nullptr ? via->port : "");
}

static void EraseRefused(eXosip_t* ctx, const std::string& key)
{
    auto it = ctx->refusedInvites.find(key);
    if (it == ctx->refusedInvites.end())
        return;
    RefusedInvite& r = it->second;
    ctx->refusedTimers.erase({r.nextMs, key});
    auto src = ctx->sources.find(r.source);
    if (src != ctx->sources.end())
        --src->second.invites;
    DischargeSource(ctx, r.source, r.bytes);
    ctx->refusedInvites.erase(it);
}

// Transaction t (an INVITE whose final non-2xx went out) becomes a RefusedInvite record. Over a
// stream transport nothing is kept: there are no resends, and the ACK is matched by nothing.
static void KeepRefusedInvite(eXosip_t* ctx, Txn* t)
{
    if (ctx->transport != IPPROTO_UDP || t->request == nullptr || t->response == nullptr ||
        t->source.empty() || ctx->refusedInvites.size() >= kMaxRefusedInvites)
        return;
    const std::string key = RefusalKey(t->request);
    if (key.empty() || ctx->refusedInvites.count(key) != 0)
        return;
    RefusedInvite r;
    char* text = nullptr;
    size_t len = 0;
    if (osip_message_to_str(t->response, &text, &len) != 0 || text == nullptr)
        return;
    r.response.assign(text, len);
    osip_free(text);
    if (!ResponseDestination(t->response, &r.host, &r.port))
        return;
    if (r.port <= 0)
        r.port = 5060;
    const int64_t now = NowMs(ctx);
    r.source = t->source;
    r.intervalMs = ctx->t1Ms;
    r.nextMs = now + ctx->t1Ms;
    r.deadlineMs = now + 64LL * ctx->t1Ms;
    r.bytes = r.response.size() + key.size() + sizeof(RefusedInvite);
    ChargeSource(ctx, r.source, r.bytes);
    SourceRecords& s = ctx->sources[r.source];
    ++s.invites;
    s.inviteOrder.push_back(key);
    ctx->refusedTimers.insert({r.nextMs, key});
    ctx->refusedInvites.emplace(key, std::move(r));
    // One address keeps at most kMaxSourceInvites: its oldest records go first.
    while (s.invites > kMaxSourceInvites && !s.inviteOrder.empty()) {
        const std::string oldest = s.inviteOrder.front();
        s.inviteOrder.pop_front();
        EraseRefused(ctx, oldest);  // a key already gone changes nothing
    }
    while (!s.inviteOrder.empty() && ctx->refusedInvites.count(s.inviteOrder.front()) == 0)
        s.inviteOrder.pop_front();
}

// A copy of a refused INVITE: its answer again. True when req had a record.
static bool ResendRefusal(eXosip_t* ctx, const osip_message_t* req, int connFd)
{
    auto it = ctx->refusedInvites.find(RefusalKey(req));
    if (it == ctx->refusedInvites.end())
        return false;
    TransportSend(ctx, it->second.response, it->second.host, it->second.port, 0, connFd);
    return true;
}

// The ACK of a refused INVITE ends its record. True when ack had one.
static bool AbsorbRefusalAck(eXosip_t* ctx, const osip_message_t* ack)
{
    const std::string key = RefusalKey(ack);
    if (key.empty() || ctx->refusedInvites.count(key) == 0)
        return false;
    EraseRefused(ctx, key);
    return true;
}

// Timer G (resend, T1 doubling up to T2) and Timer H (64 x T1: the record goes).
static void RefusedInviteTimers(eXosip_t* ctx)
{
    const int64_t now = NowMs(ctx);
    while (!ctx->refusedTimers.empty() && ctx->refusedTimers.begin()->first <= now) {
        const std::string key = ctx->refusedTimers.begin()->second;
        ctx->refusedTimers.erase(ctx->refusedTimers.begin());
        auto it = ctx->refusedInvites.find(key);
        if (it == ctx->refusedInvites.end())
            continue;
        RefusedInvite& r = it->second;
        if (now >= r.deadlineMs) {
            r.nextMs = -1;  // its timer entry is gone already
            EraseRefused(ctx, key);
            continue;
        }
        TransportSend(ctx, r.response, r.host, r.port, 0, -1);
        r.intervalMs = std::min<int64_t>(r.intervalMs * 2, ctx->t2Ms);
        r.nextMs = std::min(now + r.intervalMs, r.deadlineMs);
        ctx->refusedTimers.insert({r.nextMs, key});
    }
}

static void ClearRefusedInvites(eXosip_t* ctx)
{
    while (!ctx->refusedInvites.empty())
        EraseRefused(ctx, ctx->refusedInvites.begin()->first);
    ctx->refusedTimers.clear();
}

SourceCounts GetSourceCounts(eXosip_t* ctx, const std::string& address)
{
    SourceCounts n;
    Lock lock(ctx->mutex);
    auto it = ctx->sources.find(address);
    if (it == ctx->sources.end())
        return n;
    n.held = it->second.held;
    n.answered = it->second.answered;
    n.invites = it->second.invites;
    n.bytes = it->second.bytes;
    return n;
}

// --- receive path ---

static bool AllDigits(const char* s, size_t maxLen)
{
    if (s == nullptr || s[0] == '\0')
        return false;
    size_t n = 0;
    for (; s[n] != '\0'; ++n)
        if (s[n] < '0' || s[n] > '9' || n >= maxLen)
            return false;
    return true;
}

// A response can be sent for a request whose top Via, From and To were read.
static bool Addressable(const osip_message_t* m)
{
    osip_via_t* via = nullptr;
    return MSG_IS_REQUEST(m) && m->sip_method != nullptr && m->from != nullptr &&
           m->to != nullptr && osip_message_get_via(m, 0, &via) >= 0 && via != nullptr &&
           via->host != nullptr;
}

static bool ResponseWellFormed(const osip_message_t* m)
{
    osip_via_t* via = nullptr;
    if (m->call_id == nullptr || m->from == nullptr || m->to == nullptr || m->cseq == nullptr ||
        m->cseq->method == nullptr || m->cseq->number == nullptr)
        return false;
    if (osip_message_get_via(m, 0, &via) < 0 || via == nullptr || via->host == nullptr)
        return false;
    return m->status_code >= 100 && m->status_code <= 699;
}

// The status a parsed, addressable request is refused with on arrival, or 0 when it is sound.
// buf and len are the whole message as received: a Content-Length beyond its end is refused.
static int RequestRefusal(const osip_message_t* m, const char* buf, size_t len)
{
    if (m->sip_version == nullptr || strcasecmp(m->sip_version, "SIP/2.0") != 0)
        return 505;
    if (m->call_id == nullptr || m->call_id->number == nullptr || m->call_id->number[0] == '\0')
        return 400;
    // CSeq numbers are below 2^31: at most ten digits, and checked against the limit.
    if (m->cseq == nullptr || m->cseq->method == nullptr || !AllDigits(m->cseq->number, 10) ||
        strtoull(m->cseq->number, nullptr, 10) > 0x7fffffffULL)
        return 400;
    if (strcmp(m->sip_method, m->cseq->method) != 0 || m->req_uri == nullptr)
        return 400;
    if (static_cast<size_t>(osip_list_size(&m->vias)) + osip_list_size(&m->routes) +
            osip_list_size(&m->record_routes) >
        kMaxPathHeaders)
        return 400;
    if (m->content_length != nullptr) {
        const char* v = m->content_length->value;
        if (!AllDigits(v, 10))
            return 400;  // negative or not a number
        const char* end = static_cast<const char*>(memmem(buf, len, "\r\n\r\n", 4));
        const size_t body = end != nullptr ? len - static_cast<size_t>(end + 4 - buf) : 0;
        if (strtoull(v, nullptr, 10) > body)
            return 400;  // the body ends before the length it announced
    }
    if (!IsKnownMethod(m->sip_method))
        return 501;
    return 0;
}

// Answers request m from ip:port without a transaction: a refusal that keeps no record. Its top
// Via is stamped with the source first, so UDP answers go where any response goes; stream
// answers go back on their connection.
static void RefuseStateless(
    eXosip_t* ctx, osip_message_t* m, int status, const std::string& ip, int port, int connFd)
{
    StampTopVia(m, ip, port);
    osip_message_t* r = BuildRefusal(ctx, m, status);
    if (r == nullptr)
        return;
    std::string host = ip;
    int destPort = port;
    if (connFd < 0 && !ResponseDestination(r, &host, &destPort))
        host = ip;
    if (destPort <= 0)
        destPort = ctx->secure ? 5061 : 5060;
    SendMessageTo(ctx, r, host, destPort, 0, connFd);
    osip_message_free(r);
}

// The header lines a response needs, read from a message without libosip2: every Via (in
// order), From, To, Call-ID and CSeq, long or compact names, at most one line each for the
// last four. Lines folded onto the next are not joined: such a header reads as missing.
struct FallbackHeaders {
    std::vector<std::string> vias;
    std::string from, to, callId, cseq;
};

static std::string Trimmed(const char* b, const char* e)
{
    while (b < e && (*b == ' ' || *b == '\t'))
        ++b;
    while (e > b && (e[-1] == ' ' || e[-1] == '\t' || e[-1] == '\r'))
        --e;
    return std::string(b, e);
}

static void ScanHeaders(const char* buf, size_t len, FallbackHeaders* h)
{
    const char* end = buf + len;
    const char* line = static_cast<const char*>(memchr(buf, '\n', len));
    while (line != nullptr && ++line < end) {
        const char* eol = static_cast<const char*>(memchr(line, '\n', end - line));
        const char* stop = eol != nullptr ? eol : end;
        if (line == stop || (line + 1 == stop && *line == '\r'))
            break;  // the blank line: the body follows
        const char* colon = static_cast<const char*>(memchr(line, ':', stop - line));
        if (colon != nullptr && *line != ' ' && *line != '\t') {
            const std::string name = Trimmed(line, colon);
            const std::string value = Trimmed(colon + 1, stop);
            auto is = [&name](const char* full, const char* compact) {
                return strcasecmp(name.c_str(), full) == 0 ||
                       strcasecmp(name.c_str(), compact) == 0;
            };
            if (is("Via", "v"))
                h->vias.push_back(value);
            else if (is("From", "f") && h->from.empty())
                h->from = value;
            else if (is("To", "t") && h->to.empty())
                h->to = value;
            else if (is("Call-ID", "i") && h->callId.empty())
                h->callId = value;
            else if (strcasecmp(name.c_str(), "CSeq") == 0 && h->cseq.empty())
                h->cseq = value;
        }
        line = eol;
    }
}

// Answers status to a message libosip2 was not given or could not read, from the headers a
// fallback scan finds: a request whose Via, From, To, Call-ID and CSeq read gets its answer,
// built as if to a request of the CSeq's method; anything else (a response, an ACK, headers
// missing or unreadable) is dropped and counted.
static void RefuseScanned(eXosip_t* ctx,
                          const char* buf,
                          size_t len,
                          int status,
                          const std::string& ip,
                          int port,
                          int connFd)
{
    FallbackHeaders h;
    if (len < 4 || memcmp(buf, "SIP/", 4) != 0)
        ScanHeaders(buf, len, &h);
    const size_t space = h.cseq.find(' ');
    const std::string method = space == std::string::npos ? std::string()
                                                          : Trimmed(h.cseq.c_str() + space + 1,
                                                                    h.cseq.c_str() + h.cseq.size());
    if (h.vias.empty() || h.from.empty() || h.to.empty() || h.callId.empty() ||
        !IsKnownMethod(method.c_str()) || method == "ACK") {
        ++ctx->droppedMessages;
        return;
    }
    std::string text = method + " sip:unknown.invalid SIP/2.0\r\n";
    for (const std::string& via : h.vias)
        text += "Via: " + via + "\r\n";
    text += "From: " + h.from + "\r\nTo: " + h.to + "\r\nCall-ID: " + h.callId +
            "\r\nCSeq: " + h.cseq + "\r\nContent-Length: 0\r\n\r\n";
    osip_message_t* m = nullptr;
    if (osip_message_init(&m) != 0)
        return;
    if (osip_message_parse(m, text.data(), text.size()) == 0 && Addressable(m) &&
        m->call_id != nullptr && m->cseq != nullptr)
        RefuseStateless(ctx, m, status, ip, port, connFd);
    else
        ++ctx->droppedMessages;
    osip_message_free(m);
}

// A request line of three parts, each separated by one space: method, Request-URI, version.
static bool StartLineShaped(const char* buf, size_t len)
{
    const char* eol = static_cast<const char*>(memchr(buf, '\n', len));
    size_t n = eol != nullptr ? static_cast<size_t>(eol - buf) : len;
    if (n > 0 && buf[n - 1] == '\r')
        --n;
    int parts = 0;
    bool inPart = false;
    for (size_t i = 0; i < n; ++i) {
        if (buf[i] == ' ') {
            if (!inPart)
                return false;  // a doubled or leading space
            inPart = false;
        } else if (!inPart) {
            inPart = true;
            ++parts;
        }
    }
    return parts == 3 && inPart;
}

// A message libosip2 could not parse: a request whose Via, From and To were read before the
// fault gets 400; so does one whose request line is out of shape (a part missing, a doubled
// space) when the fallback scan reads its headers. Anything else is dropped and counted.
static void RefuseUnparsed(
    eXosip_t* ctx, const char* buf, size_t len, const std::string& ip, int port, int connFd)
{
    osip_message_t* m = nullptr;
    if (osip_message_init(&m) != 0)
        return;
    osip_message_parse(m, buf, len);
    if (Addressable(m) && strcmp(m->sip_method, "ACK") != 0)
        RefuseStateless(ctx, m, 400, ip, port, connFd);
    else if (!StartLineShaped(buf, len))
        RefuseScanned(ctx, buf, len, 400, ip, port, connFd);
    else
        ++ctx->droppedMessages;
    osip_message_free(m);
}

// True for a request that belongs to something we keep: a request inside one of our dialogs,
// a NOTIFY of one of our subscriptions (it may come before the SUBSCRIBE's 2xx), a CANCEL of
// a pending INVITE. Such requests are never refused by the caps on strangers.
static bool BelongsToLive(eXosip_t* ctx, const osip_message_t* m)
{
    if (MSG_IS_CANCEL(m))
        return FindServerInviteByBranch(ctx, m) != nullptr;
    if (TagOf(m->to).empty())
        return false;
    if (FindDialogForRequest(ctx, m) != nullptr)
        return true;
    if (strcmp(m->sip_method, "NOTIFY") != 0)
        return false;
    // One of our subscriptions whose 2xx has not come yet.
    return FindSubscriptionWithoutDialog(ctx, m, false) != nullptr;
}

// The cap a new request (not ACK) of len bytes from source would pass, as the status it is
// refused with; 0 within them. live: BelongsToLive.
static int
CapRefusal(eXosip_t* ctx, const osip_message_t* m, bool live, size_t len, const std::string& source)
{
    size_t events;
    {
        std::lock_guard<std::mutex> q(ctx->queueMutex);
        events = ctx->queue.size();
    }
    events += static_cast<size_t>(ctx->newRequestsInRound);
    if (events >= 2 * kMaxEvents)
        return 503;
    if (live)
        return 0;
    const bool invite = MSG_IS_INVITE(m);
    if (!invite && events >= kMaxEvents)
        return 503;
    // The request and an answer of about its size. A new call (an INVITE with an offer) may use
    // the whole budget and is not bounded per address (the counts of INVITEs bound it); anything
    // else stays within its address's share and leaves the calls' reserve alone.
    const size_t cost = 2 * len;
    if (ctx->keptBytes + cost > kMaxKeptBytes)
        return 503;
    if (!invite || !TagOf(m->to).empty() || !HasSdp(m)) {
        if (ctx->keptBytes + cost > kMaxKeptBytes - kCallReserveBytes)
            return 503;
        const auto it = ctx->sources.find(source);
        if (it != ctx->sources.end() && it->second.bytes + cost > kMaxSourceKeptBytes)
            return 503;
    }
    if (invite && ctx->strangerIst >= kMaxServerInvites)
        return 503;
    if (!invite && ctx->strangerNist >= kMaxServerTxns)
        return 503;
    if (TagOf(m->to).empty()) {
        const bool subscribe = strcmp(m->sip_method, "SUBSCRIBE") == 0;
        if ((invite || subscribe) && ctx->dialogs.size() >= kMaxDialogs)
            return 503;
        if (invite && ctx->calls.size() >= kMaxCalls)
            return 503;
        if (subscribe && ctx->insubs.size() >= kMaxInSubscriptions)
            return 503;
    }
    return 0;
}

void ReceiveMessage(
    eXosip_t* ctx, const char* buf, size_t len, const std::string& ip, int port, int connFd)
{
    if (ctx->osip == nullptr || len == 0)
        return;
    ++ctx->receivedMessages;
    if (len > kMaxMessageBytes) {
        // Never parsed: the fallback scan reads what a 513 needs.
        RefuseScanned(ctx, buf, len, 513, ip, port, connFd);
        return;
    }
    osip_event_t* evt = osip_parse(buf, len);
    if (evt == nullptr || evt->sip == nullptr) {
        if (evt != nullptr)
            osip_event_free(evt);
        RefuseUnparsed(ctx, buf, len, ip, port, connFd);
        return;
    }
    osip_message_t* sip = evt->sip;
    if (MSG_IS_REQUEST(sip)) {
        const int refusal = Addressable(sip) ? RequestRefusal(sip, buf, len) : -1;
        if (refusal != 0) {
            // An ACK gets no response, so a faulty one is dropped as well.
            if (refusal > 0 && !MSG_IS_ACK(sip))
                RefuseStateless(ctx, sip, refusal, ip, port, connFd);
            else
                ++ctx->droppedMessages;
            osip_event_free(evt);
            return;
        }
        StampTopVia(sip, ip, port);
        if (MSG_IS_ACK(sip)) {
            osip_message_t* ack = nullptr;
            osip_message_clone(sip, &ack);
            osip_transaction_t* tr = FindOsipTransaction(ctx, sip);
            if (tr != nullptr) {
                AddTransactionEvent(ctx, tr, evt);
            } else {
                if (!AbsorbRefusalAck(ctx, ack))
                    CallsOnStrayAck(ctx, ack);
                osip_event_free(evt);
            }
            osip_message_free(ack);
            return;
        }
        if (osip_transaction_t* tr = FindOsipTransaction(ctx, sip)) {
            AddTransactionEvent(ctx, tr, evt);
            return;  // a retransmission for a running transaction
        }
        if (MSG_IS_INVITE(sip) &&
            (ResendRefusal(ctx, sip, connFd) || CallsOnInviteRetransmission(ctx, sip))) {
            osip_event_free(evt);
            return;
        }
        const bool live = BelongsToLive(ctx, sip);
        // A new call needs the peer's Contact: refused at once, without a record (a copy of
        // the INVITE gets the same answer, and the ACK finds nothing and is dropped).
        int status = !live && MSG_IS_INVITE(sip) && TagOf(sip->to).empty() &&
                             osip_list_size(&sip->contacts) == 0
                         ? 400
                         : 0;
        // A successor takes no new work: a BYE that ends one of its calls, and nothing else.
        if (status == 0 && ctx->successor && !(live && MSG_IS_BYE(sip)))
            status = 480;
        if (status == 0)
            status = CapRefusal(ctx, sip, live, len, ip);
        if (status != 0) {
            RefuseStateless(ctx, sip, status, ip, port, connFd);
            osip_event_free(evt);
            return;
        }
        osip_transaction_t* tr = osip_create_transaction(ctx->osip, evt);
        if (tr == nullptr) {
            osip_event_free(evt);
            return;
        }
        Txn* t = NewTxn(ctx, tr, MSG_IS_INVITE(sip) ? IST : NIST, sip);
        t->inConn = connFd;
        t->source = ip;
        t->stranger = !live;
        t->keptBytes = len;
        ChargeSource(ctx, ip, len);
        if (t->stranger)
            ++(t->kind == IST ? ctx->strangerIst : ctx->strangerNist);
        AddTransactionEvent(ctx, tr, evt);
        ++ctx->newRequestsInRound;  // its event is queued when the state machines run
        return;
    }
    // A response.
    if (!ResponseWellFormed(sip)) {
        ++ctx->droppedMessages;
        osip_event_free(evt);
        return;
    }
    if (osip_transaction_t* tr = FindOsipTransaction(ctx, sip)) {
        AddTransactionEvent(ctx, tr, evt);
        return;
    }
    // No transaction: a copy of a 2xx to an INVITE (the transaction ended at the first one), a
    // response to an INVITE a successor inherited, or a response with an unknown branch, which
    // is dropped.
    if (strcmp(sip->cseq->method, "INVITE") == 0)
        CallsOnStrayInviteResponse(ctx, sip);
    osip_event_free(evt);
}

// After a burst of requests the freed records sit in the allocator's free lists, counted as the
// program's memory: once the transactions are down to a few again, that memory goes back to the
// system. A burst is 64 transactions or more (about 1.6 MB: libosip2's transaction alone is
// 17 kB, most of it its embedded SRV record).
static void GiveBackAfterBurst(eXosip_t* ctx)
{
    const size_t held = ctx->osipServerTxns;
    if (held > ctx->burstTxns)
        ctx->burstTxns = held;
    if (ctx->burstTxns >= 64 && held <= 4) {
        ctx->burstTxns = held;
        malloc_trim(0);
    }
}

void RunTransactions(eXosip_t* ctx)
{
    if (ctx->osip == nullptr)
        return;
    AnswerForgottenRequests(ctx);
    // Callbacks queue more events (an automatic answer, an ACK): run until none is left.
    RunBusyTransactions(ctx, 16);
    ctx->newRequestsInRound = 0;
    std::vector<osip_transaction_t*> dead;
    dead.swap(ctx->deadTransactions);
    // Refusals are sent by now: their transactions end here.
    std::vector<int> ending;
    ending.swap(ctx->endingTids);
    for (int tid : ending) {
        Txn* t = FindTxn(ctx, tid);
        if (t == nullptr || t->tr == nullptr)
            continue;  // ended already (a stream transport keeps nothing after the answer)
        if (t->tr->state != NIST_COMPLETED) {
            ctx->endingTids.push_back(tid);  // not sent yet
            continue;
        }
        osip_transaction_t* tr = t->tr;
        osip_transaction_set_your_instance(tr, nullptr);
        t->tr = nullptr;
        FreeTxn(ctx, t);
        dead.push_back(tr);
    }
    // Refused INVITEs whose answer is out: the transaction gives way to a small record.
    std::vector<int> refused;
    refused.swap(ctx->refusedTids);
    for (int tid : refused) {
        Txn* t = FindTxn(ctx, tid);
        if (t == nullptr || t->tr == nullptr)
            continue;
        const int state = t->tr->state;
        if (state == IST_PRE_PROCEEDING || state == IST_PROCEEDING) {
            ctx->refusedTids.push_back(tid);  // not sent yet
            continue;
        }
        if (state != IST_COMPLETED)
            continue;  // acknowledged already, or ended
        KeepRefusedInvite(ctx, t);
        osip_transaction_t* tr = t->tr;
        osip_transaction_set_your_instance(tr, nullptr);
        t->tr = nullptr;
        FreeTxn(ctx, t);
        dead.push_back(tr);
    }
    for (osip_transaction_t* tr : dead)
        ReleaseOsipTransaction(ctx, tr);
    GiveBackAfterBurst(ctx);
}

void RunTimers(eXosip_t* ctx)
{
    if (ctx->osip == nullptr)
        return;
    RunOsipTimers(ctx);
    CallsTimers(ctx);
    RefusedInviteTimers(ctx);
    AnswerAckTimers(ctx);
}

int NextTimerMs(eXosip_t* ctx)
{
    if (ctx->osip == nullptr)
        return 50;
    int64_t ms = OsipTimerLeftMs(ctx, 1000);
    if (!ctx->refusedTimers.empty()) {
        const int64_t left = ctx->refusedTimers.begin()->first - NowMs(ctx);
        if (left < ms)
            ms = left < 0 ? 0 : left;
    }
    for (auto& kv : ctx->dialogs) {
        Dialog* d = kv.second;
        if (d->pending2xx != nullptr) {
            const int64_t left = d->next2xxMs - NowMs(ctx);
            if (left < ms)
                ms = left < 0 ? 0 : left;
        }
    }
    return static_cast<int>(ms > 50 ? 50 : ms);
}

}  // namespace sipua
