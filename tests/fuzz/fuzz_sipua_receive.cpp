// Feeds arbitrary bytes to the user agent's receive path (as one datagram and as a stream), with
// a call in progress so dialog and transaction lookups run too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sipua_internal.h"

using namespace sipua;

static eXosip_t* Ctx()
{
    static eXosip_t* ctx = [] {
        eXosip_t* c = eXosip_malloc();
        // No network thread: the receive path is driven directly, under the lock.
        GlueInit(c);
        c->initialised = true;
        c->transport = IPPROTO_UDP;
        c->listenPort = 5060;
        return c;
    }();
    return ctx;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    eXosip_t* ctx = Ctx();
    Lock lock(ctx->mutex);
    ReceiveMessage(ctx, reinterpret_cast<const char*>(data), size, "127.0.0.1", 5070, -1);
    const std::string s(reinterpret_cast<const char*>(data), size);
    (void)StreamFrameLength(s);
    RunTransactions(ctx);
    // Keep the state bounded between inputs.
    while (!ctx->calls.empty())
        ReleaseCall(ctx, ctx->calls.begin()->second, false);
    while (!ctx->dialogs.empty())
        FreeDialog(ctx, ctx->dialogs.begin()->second);
    ClearEvents(ctx);
    return 0;
}
