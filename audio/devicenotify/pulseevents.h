// The device watcher's wait: until a deadline, a wake from another thread, or a report of the
// PulseAudio server that its sinks, sources or defaults changed. The server sends these reports
// to a subscribed connection by itself, so nothing is polled while nothing changes.
//
// Without a server (none runs, or it went away) the connection is tried again when the server's
// socket was made anew since the last attempt (a server that starts creates its socket), looked
// at every kSocketCheckMs, but not sooner than kSocketRetryMs after the last attempt (a server
// that fails as it starts makes its socket again and again), and every kRetryMs in any case, for
// a server this cannot see (over the network, named in the X display's properties). A server
// that was connected and went away is tried again kDropRetryMs later whatever its socket looks
// like, then after twice as long each time up to kRetryMs: a server started by the socket's
// holder (systemd's socket activation) finds its socket as it was, and an attempt on a held
// socket waits, not blocking, until the server takes the socket and serves it. The socket is
// looked at with stat, not watched with inotify: closing an inotify descriptor waits until the
// kernel has retired every watch being removed, its own and other processes', which on a busy
// machine took up to 4 s, and the descriptor is closed as the program ends. A server is never
// started (no autospawn) and libpulse prints nothing for a refused connection. A server that
// comes (back) counts as a change: its devices are new to the watcher.
//
// Threads: construct on any thread; Wait runs on one thread only (the watcher's), Wake on any.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

struct pa_context;
struct pa_io_event;
struct pa_mainloop;

class PulseEvents {
public:
    // A refused connection is tried again after this long when no folder tells of a new
    // socket. An attempt reads libpulse's client configuration, the X display's properties
    // included: about 20 ms of processor time under Xvfb, so 0.07 % of a core every 30 s.
    static constexpr int kRetryMs = 30000;  // [ms]
    // Without a connection, the local server's socket is looked at (one stat) this often.
    static constexpr int kSocketCheckMs = 500;  // [ms]
    // The least time between two attempts that a socket made anew asks for: a server that starts
    // is seen within 2 s.
    static constexpr int kSocketRetryMs = 2000;  // [ms]
    // A connection that was up and went away is tried again this soon, whatever the socket's
    // stamp: a server that restarts (a crash, its holder's restart) is seen within about 1 s.
    // Each further failed attempt doubles the wait up to kRetryMs (0.5, 1, 2, 4, 8, 16, 30 s):
    // a server that stays away costs 5 attempts in its first 30 s, then one every kRetryMs. A
    // server that goes again within kRetryMs of its coming (one that fails soon after each start,
    // restarted by its holder, which each attempt on its socket starts again) is waited for twice
    // as long after each such loss.
    static constexpr int kDropRetryMs = 500;  // [ms]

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
    // The server's socket file as stat finds it; equal stamps are the same file.
    struct SocketStamp {
        bool present = false;
        uint64_t device = 0, inode = 0;
        int64_t changedSec = 0, changedNsec = 0;  // the inode's change time
        bool operator==(const SocketStamp& o) const
        {
            return present == o.present && device == o.device && inode == o.inode &&
                   changedSec == o.changedSec && changedNsec == o.changedNsec;
        }
        bool operator!=(const SocketStamp& o) const { return !(*this == o); }
    };
    // The stamp of the file at path; not present when there is none.
    static SocketStamp StampOf(const std::string& path);

    void Connect();
    void Drop();
    // Drops a connection that failed and sets the next attempt's time from now.
    void Retry(std::chrono::steady_clock::time_point now);
    struct Callbacks;  // libpulse's callbacks, in the source file
    friend struct Callbacks;

    pa_mainloop* loop_ = nullptr;
    // Wake writes to this eventfd, which the loop watches: a wake that comes before the poll
    // is kept until the poll sees it (the loop's own wake-up is cleared when a poll begins).
    int wakeFd_ = -1;
    pa_io_event* wakeEvent_ = nullptr;
    std::string socketPath_;    // a local server's socket; empty when none is known
    SocketStamp attemptStamp_;  // the socket as the last connection attempt found it
    std::chrono::steady_clock::time_point lastAttempt_{};  // the last attempt's start
    int attempts_ = 0;
    pa_context* context_ = nullptr;
    bool subscribed_ = false;
    bool changed_ = false;
    std::chrono::steady_clock::time_point retryAt_{};  // next connection attempt
    int retryDelayMs_ = kRetryMs;     // [ms] from the next failed attempt to the one after it
    int dropRetryMs_ = kDropRetryMs;  // [ms] from the next loss of the server to an attempt
    std::chrono::steady_clock::time_point upSince_{};  // when the subscription came up
};
