// Subscriptions: our SUBSCRIBE dialogs (sid) with their NOTIFYs and refreshes, and the
// subscriptions peers make to us (nid) with the NOTIFYs we send.
// Threads: context mutex held; callbacks on the network thread.
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "sipua_internal.h"

namespace sipua {

// Callers pass ids that may have gone stale, or a dialog's sid when that dialog serves something
// else, so null is an ordinary result they have to handle.
static Subscription* FindSub(eXosip_t* ctx, int sid)
{
    auto it = ctx->subs.find(sid);
    return it != ctx->subs.end() ? it->second : nullptr;
}

// Tears down a subscription with what hangs on it: its transactions, its dialog, its entry in the
// Call-ID index and its copy of the SUBSCRIBE. The pointer is dead afterwards, so callers must not
// touch s again.
void FreeSubscription(eXosip_t* ctx, Subscription* s)
{
    // The transactions are collected first, so the walk over ctx->txns does not depend on what
    // FreeTxn does to that map.
    std::vector<Txn*> owned;
    for (auto& kv : ctx->txns)
        if (kv.second->sid == s->sid)
            owned.push_back(kv.second);
    for (Txn* t : owned)
        FreeTxn(ctx, t);
    Dialog* d = FindDialog(ctx, s->did);
    if (d != nullptr)
        FreeDialog(ctx, d);
    if (s->initial != nullptr) {
        // The index key is computed from s->initial, so the entry has to go before that message is
        // freed. Several subscriptions can share a key, hence the comparison by sid.
        auto range = ctx->pendingSubsByCallId.equal_range(CallIdKey(s->initial->call_id));
        for (auto it = range.first; it != range.second; ++it) {
            if (it->second == s->sid) {
                ctx->pendingSubsByCallId.erase(it);
                // Erasing invalidates the iterator, so the loop must stop here rather than step
                // on.
                break;
            }
        }
        osip_message_free(s->initial);
    }
    ctx->subs.erase(s->sid);
    delete s;
}

// Finds a subscription that still waits for its dialog. With byTag the request's To tag must also
// equal our From tag, which tells apart subscriptions sharing a Call-ID. If sids 4 and 7 both fit,
// 7 is returned.
Subscription* FindSubscriptionWithoutDialog(eXosip_t* ctx, const osip_message_t* req, bool byTag)
{
    // The newest of them, as a walk through all subscriptions in id order found it.
    Subscription* found = nullptr;
    auto range = ctx->pendingSubsByCallId.equal_range(CallIdKey(req->call_id));
    for (auto it = range.first; it != range.second; ++it) {
        Subscription* k = FindSub(ctx, it->second);
        // An index entry stays after its subscription gets a dialog, so did == 0 has to be tested
        // here. The key only narrows the search; osip_call_id_match decides.
        if (k != nullptr && k->did == 0 && k->initial != nullptr &&
            osip_call_id_match(k->initial->call_id, req->call_id) == 0 &&
            (!byTag || TagOf(k->initial->from) == TagOf(req->to)) &&
            (found == nullptr || k->sid > found->sid))
            found = k;
    }
    return found;
}

// Wraps an osip dialog under a fresh did and enters it in the table and the index. The caller
// still has to set sid or nid, which is what marks the dialog as ours or a peer's subscription.
static Dialog* AddDialog(eXosip_t* ctx, osip_dialog_t* dlg)
{
    auto* d = new Dialog();
    d->did = ++ctx->nextDid;
    d->d = dlg;
    ctx->dialogs[d->did] = d;
    IndexDialog(ctx, d);
    return d;
}

// Plans the next refresh at 80 percent of the lifetime, so that it goes out before expiry: 300
// seconds gives 240000 ms from now. Zero or less means no refresh. The LL factor keeps the product
// in 64 bits; as a 32-bit int it would overflow above 2684354 seconds.
static void ScheduleRefresh(eXosip_t* ctx, Dialog* d, int expires)
{
    d->expires = expires;
    d->nextSubRefreshMs = expires > 0 ? NowMs(ctx) + expires * 800LL : 0;
}

// QueueTxnEvent is handed no ids of its own, so they are stored on the transaction before it is
// called.
static void
QueueSubEvent(eXosip_t* ctx, int type, Txn* t, int sid, int did, const osip_message_t* response)
{
    t->sid = sid;
    t->did = did;
    QueueTxnEvent(ctx, type, t, response);
}

// On success the caller owns the message and normally hands it to
// eXosip_subscription_send_initial_request. An expires of 0 is accepted, only negative values are
// refused.
int eXosip_subscription_build_initial_subscribe(eXosip_t* ctx,
                                                osip_message_t** subscribe,
                                                const char* to,
                                                const char* from,
                                                const char* route,
                                                const char* event,
                                                int expires)
{
    if (ctx == nullptr || subscribe == nullptr || event == nullptr || expires < 0)
        return kSipuaBadParameter;
    *subscribe = nullptr;
    Lock lock(ctx->mutex);
    osip_message_t* m = BuildRequest(ctx, "SUBSCRIBE", to, from, route);
    if (m == nullptr)
        return kSipuaSyntaxError;
    osip_message_set_contact(m, ContactFor(ctx, m->from->url->username, NextHopHost(m)).c_str());
    osip_message_set_header(m, "Event", event);
    osip_message_set_expires(m, std::to_string(expires).c_str());
    *subscribe = m;
    return kSipuaOk;
}

// Takes over the message, which is why even the bad-parameter path frees it. Returns the new sid
// on success, not a transaction id.
int eXosip_subscription_send_initial_request(eXosip_t* ctx, osip_message_t* subscribe)
{
    if (ctx == nullptr || subscribe == nullptr) {
        if (subscribe != nullptr)
            osip_message_free(subscribe);
        return kSipuaBadParameter;
    }
    Lock lock(ctx->mutex);
    if (!ctx->initialised) {
        osip_message_free(subscribe);
        return kSipuaWrongState;
    }
    auto* s = new Subscription();
    s->sid = ++ctx->nextSid;
    // The transaction gets the original message, so the subscription keeps its own copy. That copy
    // later serves to match an early NOTIFY, to repeat the request with credentials and to supply
    // the Event of refreshes.
    osip_message_clone(subscribe, &s->initial);
    ctx->subs[s->sid] = s;
    if (s->initial != nullptr)
        ctx->pendingSubsByCallId.emplace(CallIdKey(s->initial->call_id), s->sid);
    Txn* t = StartClientTxn(ctx, subscribe);
    if (t == nullptr) {
        // The subscription is already in both tables at this point, so it is undone through
        // FreeSubscription and not by a plain delete.
        FreeSubscription(ctx, s);
        return kSipuaWrongState;
    }
    // The mutex is still held, so a callback that runs under it cannot see the transaction before
    // its sid is set.
    t->sid = s->sid;
    s->tid = t->tid;
    return s->sid;
}

// Serves the first SUBSCRIBE and later refreshes alike. A 2xx creates or confirms the dialog and
// plans the next refresh; a failure is reported, and a challenge may also be marked for a retry.
void SubOnResponse(eXosip_t* ctx, Txn* t, osip_message_t* response)
{
    Subscription* s = FindSub(ctx, t->sid);
    if (s == nullptr)
        return;
    const int status = response->status_code;
    if (status < 200) {
        QueueSubEvent(ctx, EXOSIP_SUBSCRIPTION_PROCEEDING, t, s->sid, s->did, response);
        return;
    }
    if (status < 300) {
        Dialog* d = FindDialog(ctx, s->did);
        // The dialog may exist already, either because this answers a refresh or because a NOTIFY
        // came first and SubOnNotify made it. A second one must not be created.
        if (d == nullptr) {
            osip_dialog_t* dlg = nullptr;
            if (osip_dialog_init_as_uac(&dlg, response) != 0 || dlg == nullptr)
                return;
            d = AddDialog(ctx, dlg);
            d->sid = s->sid;
            s->did = d->did;
        }
        d->confirmed = true;
        osip_dialog_set_state(d->d, DIALOG_CONFIRMED);
        // The lifetime granted in the response wins over the one requested: asked 600, granted
        // 300, refresh after 240 seconds. If neither message has a value, atoi yields 0 and no
        // refresh is planned.
        std::string e = HeaderValue(response, "expires");
        if (e.empty())
            e = HeaderValue(t->request, "expires");
        ScheduleRefresh(ctx, d, atoi(e.c_str()));
        // A success ends the run of challenges, so a later one starts counting from zero.
        s->authAttempts = 0;
        QueueSubEvent(ctx, EXOSIP_SUBSCRIPTION_ANSWERED, t, s->sid, d->did, response);
        return;
    }
    // Only the transaction recorded in s->tid is retried automatically; refreshes do not update
    // that field. The retry is merely flagged here and sent by SubAutomatic, while the challenge
    // response is still reported to the application.
    if ((status == 401 || status == 407) && t->tid == s->tid) {
        Challenge ch;
        if (ParseChallenge(response, &ch) == kSipuaOk && AuthRetryAllowed(ch, s->authAttempts) &&
            CanAnswerChallenge(ctx, t->request, ch)) {
            s->challenge = ch;
            s->authRetry = true;
            ++s->authAttempts;
        }
    }
    QueueSubEvent(ctx,
                  GroupEventForStatus(EXOSIP_SUBSCRIPTION_NOANSWER, status),
                  t,
                  s->sid,
                  s->did,
                  response);
}

// Reported with the same event type as a missing answer and without a response. The subscription
// is not freed here, so its sid stays valid.
void SubOnTimeout(eXosip_t* ctx, Txn* t)
{
    Subscription* s = FindSub(ctx, t->sid);
    if (s == nullptr)
        return;
    QueueSubEvent(ctx, EXOSIP_SUBSCRIPTION_NOANSWER, t, s->sid, s->did, nullptr);
}

// "active;expires=300" or "terminated;reason=timeout" into state and reason numbers.
static void ParseSubscriptionState(const std::string& v, int* state, int* reason)
{
    *state = EXOSIP_SUBCRSTATE_UNKNOWN;
    *reason = DEACTIVATED;
    // Only the start of the value is compared, so parameters after the state do not matter. A
    // value that matches none of the three leaves the state unknown.
    if (strncasecmp(v.c_str(), "active", 6) == 0)
        *state = EXOSIP_SUBCRSTATE_ACTIVE;
    else if (strncasecmp(v.c_str(), "pending", 7) == 0)
        *state = EXOSIP_SUBCRSTATE_PENDING;
    else if (strncasecmp(v.c_str(), "terminated", 10) == 0)
        *state = EXOSIP_SUBCRSTATE_TERMINATED;
    // The position in this table is the reason number, so the order must not change:
    // "terminated;reason=timeout" gives 3. eXosip_insubscription_build_notify has the same list
    // for the opposite direction.
    static const char* const kReasons[] = {
        "deactivated", "probation", "rejected", "timeout", "giveup", "noresource"};
    // With no reason, or one not in the table, the result stays DEACTIVATED. The reason therefore
    // says something only when the state is terminated.
    const size_t r = v.find("reason=");
    if (r != std::string::npos)
        for (int i = 0; i < 6; ++i)
            if (strncasecmp(v.c_str() + r + 7, kReasons[i], strlen(kReasons[i])) == 0)
                *reason = i;
}

// Finds or creates the dialog, answers the NOTIFY itself and then reports it, so the application
// has nothing to answer.
void SubOnNotify(eXosip_t* ctx, Txn* t)
{
    osip_message_t* req = t->request;
    Dialog* d = FindDialogForRequest(ctx, req);
    // A dialog without a sid belongs to something other than our subscriptions and must not take
    // this NOTIFY.
    if (d != nullptr && d->sid <= 0)
        d = nullptr;
    Subscription* s = d != nullptr ? FindSub(ctx, d->sid) : nullptr;
    if (s == nullptr) {
        // A NOTIFY may overtake the 2xx of its SUBSCRIBE: it then makes the dialog.
        s = FindSubscriptionWithoutDialog(ctx, req, true);
        if (s != nullptr) {
            osip_dialog_t* dlg = nullptr;
            // The CSeq number of our SUBSCRIBE is passed in because the NOTIFY does not carry it,
            // and our next requests in the dialog have to count on from there.
            if (osip_dialog_init_as_uac_with_remote_request(
                    &dlg, req, atoi(s->initial->cseq->number)) == 0 &&
                dlg != nullptr) {
                d = AddDialog(ctx, dlg);
                d->sid = s->sid;
                d->confirmed = true;
                // Lets the late 2xx find this dialog in SubOnResponse instead of making another.
                s->did = d->did;
            } else {
                s = nullptr;
            }
        }
    }
    if (s == nullptr || d == nullptr) {
        RespondTxn(ctx, t, 481);
        return;
    }
    // Records the peer's CSeq in the dialog before anything else is done with the request.
    osip_dialog_update_osip_cseq_as_uas(d->d, req);
    RespondTxn(ctx, t, 200);
    int state, reason;
    ParseSubscriptionState(HeaderValue(req, "subscription-state"), &state, &reason);
    d->subState = state;
    // Only the automatic refresh stops. The subscription and its dialog stay until they are
    // removed, so the application can still use the ids in the event.
    if (state == EXOSIP_SUBCRSTATE_TERMINATED)
        d->nextSubRefreshMs = 0;
    // With its sid set, the transaction is also released by FreeSubscription.
    t->sid = s->sid;
    t->did = d->did;
    eXosip_event_t* ev = NewEvent(ctx, EXOSIP_SUBSCRIPTION_NOTIFY, req, nullptr, nullptr);
    ev->tid = t->tid;
    ev->sid = s->sid;
    ev->did = d->did;
    ev->ss_status = state;
    ev->ss_reason = reason;
    QueueEvent(ctx, ev);
}

// Builds a SUBSCRIBE inside the existing dialog; the caller owns it until it is sent. To
// unsubscribe, the caller has to set the Expires header to 0 itself.
int eXosip_subscription_build_refresh_request(eXosip_t* ctx, int did, osip_message_t** sub)
{
    if (ctx == nullptr || sub == nullptr)
        return kSipuaBadParameter;
    *sub = nullptr;
    Lock lock(ctx->mutex);
    Dialog* d = FindDialog(ctx, did);
    Subscription* s = d != nullptr ? FindSub(ctx, d->sid) : nullptr;
    if (s == nullptr)
        return kSipuaNotFound;
    osip_message_t* m = BuildInDialogRequest(ctx, d, "SUBSCRIBE");
    if (m == nullptr)
        return kSipuaWrongState;
    osip_message_set_header(m, "Event", HeaderValue(s->initial, "event").c_str());
    // Repeats the lifetime last granted. If that was 0, 300 is used, so the message never turns
    // into an unsubscribe by accident.
    osip_message_set_expires(m, std::to_string(d->expires > 0 ? d->expires : 300).c_str());
    *sub = m;
    return kSipuaOk;
}

// Consumes the message on the error paths here too, so the caller must not free or reuse it after
// the call.
int eXosip_subscription_send_refresh_request(eXosip_t* ctx, int did, osip_message_t* sub)
{
    if (ctx == nullptr || sub == nullptr) {
        if (sub != nullptr)
            osip_message_free(sub);
        return kSipuaBadParameter;
    }
    Lock lock(ctx->mutex);
    Dialog* d = FindDialog(ctx, did);
    if (d == nullptr || d->sid == 0) {
        osip_message_free(sub);
        return kSipuaNotFound;
    }
    const int tid = SendInDialog(ctx, d, sub);
    // A positive value is a transaction id and is reduced to kSipuaOk; anything else is passed on
    // as the error code.
    return tid > 0 ? kSipuaOk : tid;
}

int eXosip_subscription_remove(eXosip_t* ctx, int did)
{
    if (ctx == nullptr)
        return kSipuaBadParameter;
    Lock lock(ctx->mutex);
    Dialog* d = FindDialog(ctx, did);
    // The argument is tried as a dialog id first and as a sid only if no such dialog exists. This
    // lets a subscription be removed before it has a dialog.
    Subscription* s = d != nullptr ? FindSub(ctx, d->sid) : FindSub(ctx, did);
    if (s == nullptr)
        return kSipuaNotFound;
    FreeSubscription(ctx, s);
    return kSipuaOk;
}

// The periodic step that sends what other methods only scheduled: retries flagged by SubOnResponse
// and refreshes timed by ScheduleRefresh.
void SubAutomatic(eXosip_t* ctx)
{
    const int64_t now = NowMs(ctx);
    // Ids are gathered first and acted on afterwards, so nothing is sent during the walk over
    // ctx->subs.
    std::vector<int> retry;
    std::vector<int> refresh;
    for (auto& kv : ctx->subs) {
        Subscription* s = kv.second;
        if (s->authRetry)
            retry.push_back(s->sid);
        Dialog* d = FindDialog(ctx, s->did);
        if (d != nullptr && d->nextSubRefreshMs != 0 && now >= d->nextSubRefreshMs)
            refresh.push_back(d->did);
    }
    for (int sid : retry) {
        Subscription* s = FindSub(ctx, sid);
        // Cleared before the attempt, so a retry that fails below is not repeated on every round.
        s->authRetry = false;
        Txn* old = FindTxn(ctx, s->tid);
        osip_message_t* again = nullptr;
        // The last request sent is preferred because it has the highest CSeq. After 1 and a retry
        // with 2, a second challenge needs 3, while the initial copy would give 2 again.
        osip_message_clone(old != nullptr && old->request != nullptr ? old->request : s->initial,
                           &again);
        if (again == nullptr)
            continue;
        // The repeated SUBSCRIBE is a new transaction and needs a higher CSeq. The old number must
        // be read before its string is freed.
        const int cseq = atoi(again->cseq->number) + 1;
        osip_free(again->cseq->number);
        again->cseq->number = osip_strdup(std::to_string(cseq).c_str());
        SetTopVia(ctx, again);
        if (AddAuthorization(ctx, again, &s->challenge) != kSipuaOk) {
            osip_message_free(again);
            continue;
        }
        Txn* t = StartClientTxn(ctx, again);
        if (t != nullptr) {
            t->sid = sid;
            // Moves the subscription on to the new transaction; otherwise a second challenge would
            // fail the tid test in SubOnResponse.
            s->tid = t->tid;
        }
    }
    for (int did : refresh) {
        Dialog* d = FindDialog(ctx, did);
        // Cleared first, so an unanswered refresh is not sent again on each round. A 2xx sets the
        // next time.
        d->nextSubRefreshMs = 0;
        osip_message_t* m = nullptr;
        // Both calls lock ctx->mutex although it is already held here, so it has to be a mutex
        // that its owning thread can lock again.
        if (eXosip_subscription_build_refresh_request(ctx, did, &m) == kSipuaOk)
            eXosip_subscription_send_refresh_request(ctx, did, m);
    }
}

// --- Incoming subscriptions ---

static std::string Trimmed(const std::string& s)
{
    // A blank string has no first character to find and gives an empty result. For " presence "
    // the bounds are 1 and 8, so 8 characters are kept.
    const size_t b = s.find_first_not_of(" \t");
    const size_t e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Compares the package name without parameters, ignoring case, with the comma-separated list in
// ctx->eventPackages: "presence;id=7" is looked up as "presence". An empty list matches nothing.
bool EventPackageHandled(eXosip_t* ctx, const osip_message_t* req)
{
    const std::string event = HeaderValue(req, "event");
    const std::string package = Trimmed(event.substr(0, event.find(';')));
    if (package.empty())
        return false;
    size_t start = 0;
    while (start <= ctx->eventPackages.size()) {
        size_t end = ctx->eventPackages.find(',', start);
        // The last entry has no comma and ends with the string. That puts start one past the size,
        // which ends the loop.
        if (end == std::string::npos)
            end = ctx->eventPackages.size();
        if (strcasecmp(Trimmed(ctx->eventPackages.substr(start, end - start)).c_str(),
                       package.c_str()) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// Drops a peer's subscription that was refused before it was ever accepted. Provisional and 2xx
// answers change nothing.
void InSubOnFinalAnswer(eXosip_t* ctx, Txn* t, int status)
{
    auto it = ctx->insubs.find(t->nid);
    if (status < 300 || it == ctx->insubs.end())
        return;
    InSubscription* in = it->second;
    Dialog* d = FindDialog(ctx, in->did);
    if (d != nullptr && d->confirmed)
        return;  // a refused refresh leaves the subscription as it was
    if (d != nullptr)
        FreeDialog(ctx, d);
    ctx->insubs.erase(it);
    delete in;
    // The transaction outlives the subscription, so its ids are cleared; later lookups by them
    // then fail instead of pointing at something gone.
    t->nid = 0;
    t->did = 0;
}

// A null dialog means a new subscription, otherwise this is a refresh within one. Both end in the
// same event, and the application answers through the transaction.
void SubOnSubscribe(eXosip_t* ctx, Txn* t, Dialog* d)
{
    osip_message_t* req = t->request;
    if (d == nullptr) {
        if (!EventPackageHandled(ctx, req)) {
            // No package named, or one the caller does not answer: never reported.
            osip_message_t* r = BuildResponse(ctx, req, 489, RandomToken(ctx, 10).c_str(), false);
            if (!ctx->eventPackages.empty())
                osip_message_set_header(r, "Allow-Events", ctx->eventPackages.c_str());
            t->ending = true;  // not kept for its source (HoldAnswer)
            if (SendResponseTxn(ctx, t, r) == kSipuaOk)
                EndOnAnswer(ctx, t);
            return;
        }
        // The receive path refuses most beyond the caps; this catches a burst read in one round.
        if (ctx->insubs.size() >= kMaxInSubscriptions || ctx->dialogs.size() >= kMaxDialogs) {
            RespondTxnRetryLater(ctx, t);
            return;
        }
        // This response is never sent. osip needs one with our tag to set up the server side of
        // the dialog, so it is built, used and freed.
        osip_message_t* tagged = BuildResponse(ctx, req, 101, RandomToken(ctx, 10).c_str(), true);
        osip_dialog_t* dlg = nullptr;
        const int rc = osip_dialog_init_as_uas(&dlg, req, tagged);
        osip_message_free(tagged);
        if (rc != 0 || dlg == nullptr) {
            RespondTxn(ctx, t, 400);
            return;
        }
        auto* in = new InSubscription();
        in->nid = ++ctx->nextNid;
        d = AddDialog(ctx, dlg);
        d->nid = in->nid;
        in->did = d->did;
        ctx->insubs[in->nid] = in;
    } else {
        osip_dialog_update_osip_cseq_as_uas(d->d, req);
    }
    if (d->lastRequest != nullptr)
        osip_message_free(d->lastRequest);
    d->lastRequest = nullptr;
    osip_message_clone(req, &d->lastRequest);  // its Event and Expires shape our NOTIFYs
    const std::string e = HeaderValue(req, "expires");
    // A missing Expires counts as 3600, while an explicit 0 stays 0. build_answer and build_notify
    // send this number back to the peer.
    d->expires = e.empty() ? 3600 : atoi(e.c_str());
    auto it = ctx->insubs.find(d->nid);
    // The subscription always points to its newest SUBSCRIBE, including refreshes.
    if (it != ctx->insubs.end())
        it->second->tid = t->tid;
    t->nid = d->nid;
    t->did = d->did;
    QueueTxnEvent(ctx, EXOSIP_IN_SUBSCRIPTION_NEW, t, nullptr);
}

// Uses the general call answer as a base and adds Contact and Expires for a 2xx. The nid check
// keeps it from answering transactions of another kind.
int eXosip_insubscription_build_answer(eXosip_t* ctx, int tid, int status, osip_message_t** answer)
{
    if (ctx == nullptr || answer == nullptr)
        return kSipuaBadParameter;
    *answer = nullptr;
    Lock lock(ctx->mutex);
    Txn* t = FindTxn(ctx, tid);
    if (t == nullptr || t->nid == 0)
        return kSipuaNotFound;
    const int rc = eXosip_call_build_answer(ctx, tid, status, answer);
    if (rc != kSipuaOk)
        return rc;
    Dialog* d = FindDialog(ctx, t->did);
    if (status >= 200 && status < 300) {
        osip_message_set_contact(*answer, ContactFor(ctx, nullptr, "").c_str());
        if (d != nullptr)
            osip_message_set_expires(*answer, std::to_string(d->expires).c_str());
    }
    return kSipuaOk;
}

int eXosip_insubscription_send_answer(eXosip_t* ctx, int tid, int status, osip_message_t* answer)
{
    // The message is passed by address and read again below, since PrepareAnswer also receives the
    // builder. The predicate restricts it to transactions of incoming subscriptions.
    const AnswerToSend send = PrepareAnswer(
        ctx,
        tid,
        status,
        &answer,
        [](const Txn& t) { return t.nid != 0; },
        eXosip_insubscription_build_answer);
    Txn* t = send.t;
    if (t == nullptr)
        return send.rc;
    Dialog* d = FindDialog(ctx, t->did);
    // The code in the message decides, not the status argument. Once confirmed, the subscription
    // survives a refused refresh in InSubOnFinalAnswer.
    if (d != nullptr && answer->status_code >= 200 && answer->status_code < 300) {
        d->confirmed = true;
        osip_dialog_set_state(d->d, DIALOG_CONFIRMED);
    }
    return SendResponseTxn(ctx, t, answer);
}

int eXosip_insubscription_build_notify(eXosip_t* ctx,
                                       int did,
                                       int subscription_status,
                                       int subscription_reason,
                                       osip_message_t** request)
{
    if (ctx == nullptr || request == nullptr)
        return kSipuaBadParameter;
    *request = nullptr;
    Lock lock(ctx->mutex);
    Dialog* d = FindDialog(ctx, did);
    if (d == nullptr || d->nid == 0)
        return kSipuaNotFound;
    osip_message_t* m = BuildInDialogRequest(ctx, d, "NOTIFY");
    if (m == nullptr)
        return kSipuaWrongState;
    // The Event of the peer's latest SUBSCRIBE is sent back whole, parameters included, so the
    // peer can match the NOTIFY to its subscription.
    const std::string event =
        d->lastRequest != nullptr ? HeaderValue(d->lastRequest, "event") : std::string();
    osip_message_set_header(m, "Event", event.empty() ? "presence" : event.c_str());
    std::string state;
    static const char* const kReasons[] = {
        "deactivated", "probation", "rejected", "timeout", "giveup", "noresource"};
    switch (subscription_status) {
    case EXOSIP_SUBCRSTATE_PENDING: state = "pending;expires=" + std::to_string(d->expires); break;
    case EXOSIP_SUBCRSTATE_TERMINATED: {
        // Keeps the index inside the table: 3 gives "terminated;reason=timeout", while 9 or -1
        // falls back to "deactivated".
        const int r =
            subscription_reason >= 0 && subscription_reason <= 5 ? subscription_reason : 0;
        state = std::string("terminated;reason=") + kReasons[r];
        break;
    }
    // Every status other than pending and terminated is announced as active.
    default: state = "active;expires=" + std::to_string(d->expires); break;
    }
    osip_message_set_header(m, "Subscription-State", state.c_str());
    *request = m;
    return kSipuaOk;
}

// Accepts only dialogs of incoming subscriptions and frees the message when it refuses, so
// ownership passes with the call.
int eXosip_insubscription_send_request(eXosip_t* ctx, int did, osip_message_t* request)
{
    if (ctx == nullptr || request == nullptr) {
        if (request != nullptr)
            osip_message_free(request);
        return kSipuaBadParameter;
    }
    Lock lock(ctx->mutex);
    Dialog* d = FindDialog(ctx, did);
    if (d == nullptr || d->nid == 0) {
        osip_message_free(request);
        return kSipuaNotFound;
    }
    const int tid = SendInDialog(ctx, d, request);
    return tid > 0 ? kSipuaOk : tid;
}

// The peer's answer to our NOTIFY is only reported. Even a failure leaves the subscription in
// place, and the application decides what follows.
void NotifyOnResponse(eXosip_t* ctx, Txn* t, osip_message_t* response)
{
    QueueTxnEvent(
        ctx, GroupEventForStatus(EXOSIP_NOTIFICATION_NOANSWER, response->status_code), t, response);
}

}  // namespace sipua
