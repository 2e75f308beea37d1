// OutOfDialog: requests outside calls and subscriptions (OPTIONS, MESSAGE, INFO...), their
// answers by the caller, and our own OPTIONS.
// Threads: context mutex held; callbacks on the network thread.
#include <cstring>

#include "sipua_internal.h"

namespace sipua {

void OodOnRequest(eXosip_t* ctx, Txn* t)
{
    QueueTxnEvent(ctx, EXOSIP_MESSAGE_NEW, t, nullptr);
}

void OodOnResponse(eXosip_t* ctx, Txn* t, osip_message_t* response)
{
    if (t->internal)
        return;  // the library's own request, which outlived its call: nobody awaits it
    QueueTxnEvent(ctx, GroupEventForStatus(EXOSIP_MESSAGE_NEW, response->status_code), t, response);
}

void OodOnTimeout(eXosip_t* ctx, Txn* t)
{
    if (t->internal)
        return;
    QueueTxnEvent(ctx, EXOSIP_MESSAGE_REQUESTFAILURE, t, nullptr);
}

int eXosip_message_build_answer(eXosip_t* ctx, int tid, int status, osip_message_t** answer)
{
    return eXosip_call_build_answer(ctx, tid, status, answer);
}

int eXosip_message_send_answer(eXosip_t* ctx, int tid, int status, osip_message_t* answer)
{
    const AnswerToSend send = PrepareAnswer(
        ctx,
        tid,
        status,
        &answer,
        [](const Txn& t) { return t.kind == NIST; },
        eXosip_call_build_answer);
    return send.t != nullptr ? SendResponseTxn(ctx, send.t, answer) : send.rc;
}

int eXosip_options_build_request(
    eXosip_t* ctx, osip_message_t** options, const char* to, const char* from, const char* route)
{
    if (ctx == nullptr || options == nullptr)
        return kSipuaBadParameter;
    Lock lock(ctx->mutex);
    *options = BuildRequest(ctx, "OPTIONS", to, from, route);
    return *options != nullptr ? kSipuaOk : kSipuaSyntaxError;
}

int eXosip_options_send_request(eXosip_t* ctx, osip_message_t* options)
{
    if (ctx == nullptr || options == nullptr) {
        if (options != nullptr)
            osip_message_free(options);
        return kSipuaBadParameter;
    }
    Lock lock(ctx->mutex);
    Txn* t = StartClientTxn(ctx, options);
    return t != nullptr ? t->tid : kSipuaWrongState;
}

}  // namespace sipua
