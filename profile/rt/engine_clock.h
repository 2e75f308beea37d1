// The engine's clock: a monotonic count of 100 ns units. Defaults to std::chrono::steady_clock
// (wall-clock time jumps on NTP steps); tests install a clock they crank by hand.
#pragma once

#include <chrono>
#include <cstdint>

struct EngineClock {
    int64_t (*now100ns)(void* user) = nullptr;  // null = steady_clock
    void* user = nullptr;
};

inline int64_t EngineClockNow100ns(const EngineClock& c)
{
    if (c.now100ns != nullptr)
        return c.now100ns(c.user);
    const auto d = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(d).count() / 100;
}

// A clock for tests: time moves only when the test says so.
struct ManualClock {
    int64_t t100ns = 0;
    static int64_t Read(void* self) { return static_cast<ManualClock*>(self)->t100ns; }
    EngineClock AsEngineClock() { return EngineClock{&ManualClock::Read, this}; }
    void AdvanceMs(int64_t ms) { t100ns += ms * 10000; }
};
