// EventQueue: snapshots of outcomes, handed to the caller by eXosip_event_wait.
// Threads: events are queued by the network thread and by API calls (context mutex held, then
// the queue mutex); eXosip_event_wait runs without the context mutex and takes only the queue's.
#include <chrono>
#include <cstdio>
#include <cstring>

#include "sipua_internal.h"

namespace sipua {

static const char* const kEventText[EXOSIP_EVENT_COUNT] = {
    "User is successfully registered",
    "User is not registered",
    "New call received",
    "New SDP offer in call",
    "No answer for this call",
    "Call is being processed",
    "Remote phone is ringing",
    "Call has been answered",
    "Call is redirected",
    "Call request failure",
    "Call server failure",
    "Call global failure",
    "ACK received for 200ok to INVITE",
    "Call has been cancelled",
    "New request in call",
    "Request in call proceeding",
    "Request in call answered",
    "Request in call redirected",
    "Request in call failure",
    "Request in call server failure",
    "Request in call global failure",
    "Call closed by remote",
    "Call released",
    "New request outside calls",
    "Request outside calls proceeding",
    "Request outside calls answered",
    "Request outside calls redirected",
    "Request outside calls failure",
    "Request outside calls server failure",
    "Request outside calls global failure",
    "No answer to subscription",
    "Subscription proceeding",
    "Subscription answered",
    "Subscription redirected",
    "Subscription failure",
    "Subscription server failure",
    "Subscription global failure",
    "New notify for subscription",
    "New incoming subscription",
    "No answer to notify",
    "Notify proceeding",
    "Notify answered",
    "Notify redirected",
    "Notify failure",
    "Notify server failure",
    "Notify global failure",
};

eXosip_event_t* NewEvent(eXosip_t* ctx,
                         int type,
                         const osip_message_t* request,
                         const osip_message_t* response,
                         const char* text)
{
    (void)ctx;
    auto* ev = new eXosip_event_t();
    std::memset(ev, 0, sizeof(*ev));
    ev->type = static_cast<eXosip_event_type_t>(type);
    const char* base = type >= 0 && type < EXOSIP_EVENT_COUNT ? kEventText[type] : "event";
    if (text != nullptr)
        std::snprintf(ev->textinfo, sizeof(ev->textinfo), "%s", text);
    else if (response != nullptr && response->reason_phrase != nullptr)
        std::snprintf(ev->textinfo,
                      sizeof(ev->textinfo),
                      "%s: %d %s",
                      base,
                      response->status_code,
                      response->reason_phrase);
    else
        std::snprintf(ev->textinfo, sizeof(ev->textinfo), "%s", base);
    if (request != nullptr)
        osip_message_clone(request, &ev->request);
    if (response != nullptr)
        osip_message_clone(response, &ev->response);
    return ev;
}

void UnrefHandover(SipuaHandover* h)
{
    // acq_rel: the last owner sees every write of the other before it deletes.
    if (h->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete h;
}

void QueueEvent(eXosip_t* ctx, eXosip_event_t* ev)
{
    if (ev->tid > 0 && (ev->type == EXOSIP_MESSAGE_NEW || ev->type == EXOSIP_CALL_MESSAGE_NEW ||
                        ev->type == EXOSIP_IN_SUBSCRIPTION_NEW)) {
        auto* h = new SipuaHandover();
        h->tid = ev->tid;
        ev->handover = h;
        ctx->handovers.push_back(h);
    }
    if (ctx->successor) {
        // Nobody takes a successor's events: a request among them is refused as one its
        // caller left unanswered (AnswerForgottenRequests).
        eXosip_event_free(ev);
        return;
    }
    {
        std::lock_guard<std::mutex> q(ctx->queueMutex);
        ctx->queue.push_back(ev);
    }
    ctx->queueCv.notify_one();
}

void QueueTxnEvent(eXosip_t* ctx, int type, Txn* t, const osip_message_t* response)
{
    eXosip_event_t* ev = NewEvent(
        ctx, type, t->request, response, t->failText.empty() ? nullptr : t->failText.c_str());
    ev->tid = t->tid;
    ev->did = t->did;
    ev->cid = t->cid;
    ev->rid = t->rid;
    ev->sid = t->sid;
    ev->nid = t->nid;
    if (t->cid > 0) {
        auto it = ctx->calls.find(t->cid);
        if (it != ctx->calls.end())
            ev->external_reference = it->second->reference;
    }
    QueueEvent(ctx, ev);
}

void ClearEvents(eXosip_t* ctx)
{
    std::deque<eXosip_event_t*> old;
    {
        std::lock_guard<std::mutex> q(ctx->queueMutex);
        old.swap(ctx->queue);
    }
    for (eXosip_event_t* ev : old)
        eXosip_event_free(ev);
    for (SipuaHandover* h : ctx->handovers)
        UnrefHandover(h);
    ctx->handovers.clear();
}

eXosip_event_t* eXosip_event_wait(eXosip_t* ctx, int tv_s, int tv_ms)
{
    if (ctx == nullptr)
        return nullptr;
    const auto wait = std::chrono::milliseconds(static_cast<int64_t>(tv_s) * 1000 + tv_ms);
    std::unique_lock<std::mutex> q(ctx->queueMutex);
    if (ctx->queue.empty() && wait.count() > 0)
        ctx->queueCv.wait_for(q, wait, [ctx] { return !ctx->queue.empty(); });
    if (ctx->queue.empty())
        return nullptr;
    eXosip_event_t* ev = ctx->queue.front();
    ctx->queue.pop_front();
    return ev;
}

void eXosip_event_free(eXosip_event_t* je)
{
    if (je == nullptr)
        return;
    if (je->request != nullptr)
        osip_message_free(je->request);
    if (je->response != nullptr)
        osip_message_free(je->response);
    if (je->ack != nullptr)
        osip_message_free(je->ack);
    if (je->handover != nullptr) {
        // Publishes the caller's answer (sent before this free) to the network thread.
        je->handover->released.store(true, std::memory_order_release);
        UnrefHandover(je->handover);
    }
    delete je;
}

}  // namespace sipua
