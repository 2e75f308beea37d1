// The device watcher's wait on the PulseAudio server (pulseevents.h). Everything but Wake runs on
// the watcher's thread, which alone turns the main loop; Wake writes to an eventfd the loop
// watches, from any thread.
#include "pulseevents.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <pulse/context.h>
#include <pulse/mainloop.h>
#include <pulse/subscribe.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "backends/qtaudio/pulseserver.h"

using Clock = std::chrono::steady_clock;

struct PulseEvents::Callbacks {
    static void OnState(pa_context* c, void* user)
    {
        auto* self = static_cast<PulseEvents*>(user);
        if (pa_context_get_state(c) != PA_CONTEXT_READY)
            return;
        pa_context_set_subscribe_callback(c, &OnEvent, self);
        const auto mask = pa_subscription_mask_t(
            PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER);
        if (pa_operation* op = pa_context_subscribe(c, mask, nullptr, nullptr))
            pa_operation_unref(op);
        self->subscribed_ = true;
        self->upSince_ = Clock::now();
        self->changed_ = true;  // the server's devices are new to us
    }

    static void OnEvent(pa_context*, pa_subscription_event_type_t type, uint32_t, void* user)
    {
        // A sink or source that came or went, or a new default (a change of the server). Changes
        // of a device's volume or state come as "change" of a sink or source and change no name.
        const unsigned facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
        const unsigned kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
        if (facility == PA_SUBSCRIPTION_EVENT_SERVER || kind != PA_SUBSCRIPTION_EVENT_CHANGE)
            static_cast<PulseEvents*>(user)->changed_ = true;
    }

    static void OnWake(pa_mainloop_api*, pa_io_event*, int fd, pa_io_event_flags_t, void*)
    {
        uint64_t count;
        [[maybe_unused]] const ssize_t n = ::read(fd, &count, sizeof count);
    }
};

namespace {

// Where a local server's socket is: PULSE_SERVER's unix path when it names one, else the
// user's runtime folder's "pulse/native". Empty when neither is known.
std::string SocketPath()
{
    if (const char* server = std::getenv("PULSE_SERVER")) {
        std::string s = server;
        if (s.rfind("unix:", 0) == 0)
            return s.substr(5);
        return s.rfind('/', 0) == 0 ? s : std::string();
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime != nullptr && *runtime != 0 ? std::string(runtime) + "/pulse/native"
                                               : std::string();
}

}  // namespace

// A server that starts makes its socket anew: another inode, or at least another change time.
PulseEvents::SocketStamp PulseEvents::StampOf(const std::string& path)
{
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return {};
    return {true, uint64_t(st.st_dev), uint64_t(st.st_ino), st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
}

PulseEvents::PulseEvents() : loop_(pa_mainloop_new())
{
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (loop_ == nullptr || wakeFd_ < 0) {
        if (loop_ != nullptr)
            pa_mainloop_free(loop_);
        loop_ = nullptr;
        return;
    }
    pa_mainloop_api* api = pa_mainloop_get_api(loop_);
    wakeEvent_ = api->io_new(api, wakeFd_, PA_IO_EVENT_INPUT, &Callbacks::OnWake, this);
    socketPath_ = SocketPath();
}

PulseEvents::~PulseEvents()
{
    Drop();
    if (loop_ != nullptr) {
        pa_mainloop_api* api = pa_mainloop_get_api(loop_);
        if (wakeEvent_ != nullptr)
            api->io_free(wakeEvent_);
        pa_mainloop_free(loop_);
    }
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
}

void PulseEvents::Connect()
{
    // Taken before the attempt: a socket made while it fails still differs from this one.
    attemptStamp_ = StampOf(socketPath_);
    lastAttempt_ = Clock::now();
    ++attempts_;
    context_ = ConnectPulseContext(pa_mainloop_get_api(loop_), "orvacast-vk device watch");
    if (context_ == nullptr) {
        Retry(Clock::now());
        return;
    }
    pa_context_set_state_callback(context_, &Callbacks::OnState, this);
}

void PulseEvents::Retry(Clock::time_point now)
{
    const bool wasUp = subscribed_;
    Drop();
    if (wasUp) {
        // A server that was here may be back at once: tried again soon, then less and less often.
        // One that went soon after it came is given longer at each such loss.
        if (now - upSince_ >= std::chrono::milliseconds(kRetryMs))
            dropRetryMs_ = kDropRetryMs;
        retryAt_ = now + std::chrono::milliseconds(dropRetryMs_);
        retryDelayMs_ = std::min(2 * dropRetryMs_, kRetryMs);
        dropRetryMs_ = retryDelayMs_;
    } else {
        retryAt_ = now + std::chrono::milliseconds(retryDelayMs_);
        retryDelayMs_ = std::min(2 * retryDelayMs_, kRetryMs);
    }
}

void PulseEvents::Drop()
{
    if (context_ == nullptr)
        return;
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_set_subscribe_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
    if (subscribed_)
        changed_ = true;  // the server's devices went with it
    subscribed_ = false;
}

bool PulseEvents::Wait(Clock::time_point deadline)
{
    if (loop_ == nullptr)
        return false;
    Clock::time_point now = Clock::now();
    // A socket made since the last attempt is a server that started: try at once, or once
    // kSocketRetryMs have passed since the last attempt.
    if (context_ == nullptr && now < retryAt_) {
        const SocketStamp stamp = StampOf(socketPath_);
        if (stamp.present && stamp != attemptStamp_)
            retryAt_ = std::min(
                retryAt_, std::max(now, lastAttempt_ + std::chrono::milliseconds(kSocketRetryMs)));
    }
    if (context_ == nullptr && now >= retryAt_)
        Connect();
    if (context_ != nullptr && !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)))
        Retry(now);
    Clock::time_point until = deadline;
    if (context_ == nullptr && retryAt_ < until)
        until = retryAt_;
    // Without a server its socket is looked at again soon, whatever the deadline.
    const Clock::time_point check = now + std::chrono::milliseconds(kSocketCheckMs);
    if (context_ == nullptr && !socketPath_.empty() && check < until)
        until = check;
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(until - now).count();
    const int timeoutUs = left <= 0 ? 0 : left >= INT_MAX ? INT_MAX : int(left);
    if (pa_mainloop_prepare(loop_, timeoutUs) >= 0 && pa_mainloop_poll(loop_) >= 0)
        pa_mainloop_dispatch(loop_);
    if (context_ != nullptr && !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)))
        Retry(Clock::now());
    const bool changed = changed_;
    changed_ = false;
    return changed;
}

void PulseEvents::Wake()
{
    if (wakeFd_ < 0)
        return;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
}
