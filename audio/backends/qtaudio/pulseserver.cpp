// Questions to the PulseAudio server (pulseserver.h). Each call runs a main loop of its own on the
// caller's thread until its answers are in or its deadline passes.
#include "pulseserver.h"

#include <chrono>
#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>

namespace {

using Clock = std::chrono::steady_clock;

// Lives on the stack of ListPulseDevices; OnSink and OnSource fill it through their user pointer
// while the loop dispatches, on that same thread, so it needs no lock.
struct Listing {
    QStringList sinks, sources;
    int pending = 2;  // the sink and the source lists
};

void OnSink(pa_context*, const pa_sink_info* info, int eol, void* user)
{
    auto* l = static_cast<Listing*>(user);
    // A call with eol set carries no entry; it only ends this list, and pending reaches 0 once
    // both lists have ended.
    if (eol != 0)
        --l->pending;
    else if (info != nullptr && info->name != nullptr)
        l->sinks.append(QString::fromUtf8(info->name));
}

void OnSource(pa_context*, const pa_source_info* info, int eol, void* user)
{
    auto* l = static_cast<Listing*>(user);
    if (eol != 0)
        --l->pending;
    else if (info != nullptr && info->name != nullptr)
        l->sources.append(QString::fromUtf8(info->name));
}

// One turn of the loop, waiting at most until deadline; false once the deadline has passed.
bool Turn(pa_mainloop* loop, Clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
    // Must come before the prepare: PulseAudio takes a negative timeout as "wait without limit".
    if (left <= 0)
        return false;
    // Prepare takes the wait in microseconds; dispatch is the step that runs the callbacks. A
    // failing loop also returns false.
    if (pa_mainloop_prepare(loop, int(left)) < 0 || pa_mainloop_poll(loop) < 0 ||
        pa_mainloop_dispatch(loop) < 0)
        return false;
    return true;
}

}  // namespace

// Only begins the connection: the state advances as the caller runs the loop behind api. The
// caller owns the returned reference. With NOAUTOSPAWN, asking never starts a server.
pa_context* ConnectPulseContext(pa_mainloop_api* api, const char* name)
{
    pa_context* c = pa_context_new(api, name);
    if (c == nullptr)
        return nullptr;
    if (pa_context_connect(c, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        pa_context_unref(c);
        return nullptr;
    }
    return c;
}

int ListPulseDevices(int timeoutMs, QStringList* sinks, QStringList* sources)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    pa_mainloop* loop = pa_mainloop_new();
    if (loop == nullptr)
        return kPulseNoServer;
    // Stands unless a step below learns better, so a wait that ends because Turn gave up needs no
    // assignment.
    int status = kPulseTimedOut;
    pa_context* c = ConnectPulseContext(pa_mainloop_get_api(loop), "orvacast-vk device check");
    if (c == nullptr)
        status = kPulseNoServer;
    while (c != nullptr && status == kPulseTimedOut) {
        const pa_context_state_t state = pa_context_get_state(c);
        if (state == PA_CONTEXT_READY)
            break;
        if (!PA_CONTEXT_IS_GOOD(state))
            status = kPulseNoServer;
        else if (!Turn(loop, deadline))
            break;
    }
    if (c != nullptr && pa_context_get_state(c) == PA_CONTEXT_READY) {
        Listing l;
        pa_operation* a = pa_context_get_sink_info_list(c, &OnSink, &l);
        pa_operation* b = pa_context_get_source_info_list(c, &OnSource, &l);
        // With one request refused, pending goes from 2 to 1 and the other list alone completes
        // the wait.
        l.pending -= (a == nullptr) + (b == nullptr);  // a list never asked never comes
        while (l.pending > 0 && PA_CONTEXT_IS_GOOD(pa_context_get_state(c)) &&
               Turn(loop, deadline)) {
        }
        // After a timeout a request may still be open and holds a pointer to l, so it is cancelled
        // before l goes out of scope.
        for (pa_operation* op : {a, b}) {
            if (op != nullptr) {
                pa_operation_cancel(op);
                pa_operation_unref(op);
            }
        }
        // The caller's lists are written only here; on any other status they keep their contents.
        if (l.pending == 0) {
            status = kPulseListed;
            if (sinks != nullptr)
                *sinks = l.sinks;
            if (sources != nullptr)
                *sources = l.sources;
        } else if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(c))) {
            status = kPulseNoServer;
        }
    }
    // The context uses the loop's API, so it is released before the loop is freed.
    if (c != nullptr) {
        pa_context_disconnect(c);
        pa_context_unref(c);
    }
    pa_mainloop_free(loop);
    return status;
}
