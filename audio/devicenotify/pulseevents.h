// The device watcher's wait: until a deadline, a wake from another thread, or a report of the
// PulseAudio server that its sinks, sources or defaults changed. The server sends these reports
// to a subscribed connection by itself, so nothing is polled while nothing changes.
//
// Without a server (none runs, or it went away) the connection is tried again when something
// appears in the folder of the server's socket (inotify: a server that starts creates its socket
// there), but not sooner than kFolderRetryMs after the last attempt (other programs make files
// in the runtime folder too), and every kRetryMs in any case, for a server this cannot see (over
// the network, named in the X display's properties). A server is never started (no autospawn) and libpulse prints
// nothing for a refused connection. A server that comes (back) counts as a change: its devices
// are new to the watcher.
//
// Threads: construct on any thread; Wait runs on one thread only (the watcher's), Wake on any.
#pragma once

#include <atomic>
#include <chrono>

struct pa_context;
struct pa_io_event;
struct pa_mainloop;

class PulseEvents {
public:
    // A refused connection is tried again after this long when no folder tells of a new
    // socket. An attempt reads libpulse's client configuration, the X display's properties
    // included: about 20 ms of processor time under Xvfb, so 0.07 % of a core every 30 s.
    static constexpr int kRetryMs = 30000;  // [ms]
    // The least time between two attempts that the socket's folder asks for: a server that
    // starts is seen within 2 s, and a folder that changes all the time costs 1 % of a core.
    static constexpr int kFolderRetryMs = 2000;  // [ms]

    PulseEvents();
    ~PulseEvents();
    PulseEvents(const PulseEvents&) = delete;
    PulseEvents& operator=(const PulseEvents&) = delete;

    // Waits until deadline, a Wake, or a report of a change. Returns true when a change was
    // reported (since the last return).
    bool Wait(std::chrono::steady_clock::time_point deadline);
    // Interrupts a Wait at once; any thread.
    void Wake();
    // False when no main loop could be made (out of memory): Wait then returns at once.
    bool Available() const { return loop_ != nullptr; }
    // Whether the subscription stands (the watcher's thread; tests).
    bool Subscribed() const { return subscribed_; }
    // Connection attempts so far (the watcher's thread; tests).
    int Attempts() const { return attempts_; }

private:
    void Connect();
    void Drop();
    struct Callbacks;  // libpulse's callbacks, in the source file
    friend struct Callbacks;

    pa_mainloop* loop_ = nullptr;
    // Wake writes to this eventfd, which the loop watches: a wake that comes before the poll
    // is kept until the poll sees it (the loop's own wake-up is cleared when a poll begins).
    int wakeFd_ = -1;
    pa_io_event* wakeEvent_ = nullptr;
    // Watches the folder of the server's socket (or the folder above it while that is missing).
    int folderFd_ = -1;
    pa_io_event* folderEvent_ = nullptr;
    pa_context* context_ = nullptr;
    bool subscribed_ = false;
    bool changed_ = false;
    std::chrono::steady_clock::time_point retryAt_{};      // next connection attempt
    std::chrono::steady_clock::time_point lastAttempt_{};  // the last one's start
    int attempts_ = 0;
};
