// The writing end of a PulseAudio pipe source's FIFO, fed from a thread of its own: what the
// send timing tests' feeders share, each of which gives it the schedule it writes on. Header-only.
//
//   PipeFeed feed_;  // the feeder's last member: its thread ends before the others go
//   Feeder(const std::string& fifo) : feed_(fifo) { feed_.Run([this] { Feed(); }); }
//   void Feed() { for (...) { if (!feed_.SleepUntil(due, step) || !feed_.Write(p, n)) return; } }
//
// Threads: Run's body runs on the feed's thread, which alone calls Write and SleepUntil; as the
// feed goes, the body is asked to stop (its next write or sleep returns false) and joined.
#pragma once

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <poll.h>
#include <stop_token>
#include <string>
#include <thread>
#include <unistd.h>

class PipeFeed {
public:
    using Clock = std::chrono::steady_clock;

    // Opens fifo for writing, without blocking: a pipe source reads it already.
    explicit PipeFeed(const std::string& fifo)
        : fd_{::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)}, start_(Clock::now())
    {}

    bool ok() const { return fd_.fd >= 0; }
    // When the feed was made: the feeder's schedule counts from here.
    Clock::time_point start() const { return start_; }
    // Starts body on the feed's thread, once the FIFO is open; call it once.
    void Run(std::function<void()> body)
    {
        if (fd_.fd < 0)
            return;
        thread_ = std::jthread([this, body = std::move(body)](std::stop_token stop) {
            stop_ = std::move(stop);
            body();
        });
    }

    // Writes bytes whole, waiting for the source to read; false on the stop or an error, which
    // Error() then says.
    bool Write(const void* data, size_t bytes)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        while (bytes > 0) {
            if (stop_.stop_requested())
                return false;
            const ssize_t n = ::write(fd_.fd, p, bytes);
            if (n > 0) {
                p += n;
                bytes -= size_t(n);
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                const std::lock_guard<std::mutex> hold(lock_);
                error_ = std::string("write: ") + std::strerror(errno);
                return false;
            } else {
                pollfd w{fd_.fd, POLLOUT, 0};
                ::poll(&w, 1, 50);
            }
        }
        return true;
    }
    // Sleeps until at, in steps of at most step; false on the stop.
    bool SleepUntil(Clock::time_point at, Clock::duration step)
    {
        while (Clock::now() < at) {
            if (stop_.stop_requested())
                return false;
            std::this_thread::sleep_for(std::min<Clock::duration>(at - Clock::now(), step));
        }
        return true;
    }
    std::string Error() const
    {
        const std::lock_guard<std::mutex> hold(lock_);
        return error_;
    }

private:
    // The FIFO's descriptor, closed when the member goes: after the thread that writes to it,
    // which is declared later.
    struct Descriptor {
        const int fd;
        ~Descriptor()
        {
            if (fd >= 0)
                ::close(fd);
        }
    };

    const Descriptor fd_;
    const Clock::time_point start_;
    mutable std::mutex lock_;
    std::string error_;     // under lock_
    std::stop_token stop_;  // the thread's own, set and read by it alone
    std::jthread thread_;   // last: as the feed goes, it is asked to stop and joined first
};
