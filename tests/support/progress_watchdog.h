// A watchdog for test loops that may run long on a slow or busy machine (a sanitizer build on two
// pinned cores beside another build): it ends the process only when the loop has reported no
// progress for the quiet time, never for the total time a run takes. Header-only, so that any
// test executable can use it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

class ProgressWatchdog {
public:
    // what names the loop in the message; quiet is the longest time allowed between two
    // Progress calls (and before the first).
    explicit ProgressWatchdog(const char* what,
                              std::chrono::seconds quiet = std::chrono::seconds(60))
        : what_(what), quiet_(quiet), thread_([this] { Watch(); })
    {}
    ~ProgressWatchdog() { Stop(); }
    ProgressWatchdog(const ProgressWatchdog&) = delete;
    ProgressWatchdog& operator=(const ProgressWatchdog&) = delete;

    // One step of the loop completed. Any thread.
    void Progress() { steps_.fetch_add(1, std::memory_order_relaxed); }
    // Ends the watch; harmless twice.
    void Stop()
    {
        done_.store(true, std::memory_order_release);
        if (thread_.joinable())
            thread_.join();
    }

private:
    void Watch()
    {
        uint64_t seen = steps_.load(std::memory_order_relaxed);
        auto since = std::chrono::steady_clock::now();
        while (!done_.load(std::memory_order_acquire)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const uint64_t now = steps_.load(std::memory_order_relaxed);
            if (now != seen) {
                seen = now;
                since = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - since > quiet_) {
                std::fprintf(stderr,
                             "watchdog: %s made no progress for %lld s (after %llu steps)\n",
                             what_,
                             static_cast<long long>(quiet_.count()),
                             static_cast<unsigned long long>(seen));
                std::abort();
            }
        }
    }

    const char* what_;
    const std::chrono::seconds quiet_;
    std::atomic<uint64_t> steps_{0};
    std::atomic<bool> done_{false};
    std::thread thread_;  // last: starts once the other members are set
};
