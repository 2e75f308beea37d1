#include "engine_trace.h"

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "rt/engine_assert.h"
#include "rt/engine_clock.h"

namespace {
std::atomic<EngineTraceSink> g_sink{nullptr};
std::atomic<void*> g_sinkUser{nullptr};

EngineClock g_verifyClock;  // the clock of the rate limit below
}  // namespace

void SetEngineTraceSink(EngineTraceSink sink, void* user)
{
    g_sinkUser.store(user, std::memory_order_relaxed);
    g_sink.store(sink, std::memory_order_release);
}

void EngineTrace(int level, const char* format, ...)
{
    const EngineTraceSink sink = g_sink.load(std::memory_order_acquire);
    if (sink == nullptr)
        return;
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    sink(g_sinkUser.load(std::memory_order_relaxed), level, text);
}

void SetEngineVerifyClock(const EngineClock& clock)
{
    g_verifyClock = clock;
}

#ifdef NDEBUG
namespace {
// The release side of a failed ENGINE_VERIFY, shared by every check of the process: the time of
// the last line written and the failures met since then without a line.
constexpr int64_t kNoLineYet = INT64_MIN;
constexpr int64_t kVerifyLineEvery100ns = 10'000'000;  // one line a second at most
std::atomic<int64_t> g_verifyLineAt{kNoLineYet};
std::atomic<uint64_t> g_verifySuppressed{0};

// Writes the line of a failed check unless one was written less than a second ago; true when it
// wrote one.
bool EngineVerifyReport(const char* expr, const char* file, int line)
{
    // It may run on an audio thread: atomics, a buffer on the stack and one write(2), no lock
    // (stdio's stream lock) and no allocation. Of failures in the same second, the first that
    // wins the exchange writes; the others count themselves into the next line.
    const int64_t now = EngineClockNow100ns(g_verifyClock);
    int64_t last = g_verifyLineAt.load(std::memory_order_relaxed);
    if ((last != kNoLineYet && now - last < kVerifyLineEvery100ns) ||
        !g_verifyLineAt.compare_exchange_strong(last, now, std::memory_order_relaxed)) {
        g_verifySuppressed.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    const uint64_t suppressed = g_verifySuppressed.exchange(0, std::memory_order_relaxed);
    char text[512];
    int length = suppressed == 0
                     ? std::snprintf(text,
                                     sizeof text,
                                     "engine check failed: %s at %s:%d; its fallback runs\n",
                                     expr,
                                     file,
                                     line)
                     : std::snprintf(text,
                                     sizeof text,
                                     "engine check failed: %s at %s:%d; its fallback runs (%llu "
                                     "more failed checks since the last line)\n",
                                     expr,
                                     file,
                                     line,
                                     static_cast<unsigned long long>(suppressed));
    if (length < 0)
        return false;
    if (length >= int(sizeof text)) {  // cut: the line still ends with its line break
        length = int(sizeof text) - 1;
        text[length - 1] = '\n';
    }
    const ssize_t written = ::write(STDERR_FILENO, text, size_t(length));
    return written == ssize_t(length);
}
}  // namespace
#endif

void EngineVerifyFailed(const char* expr, const char* file, int line)
{
#ifndef NDEBUG
    std::fprintf(stderr, "engine check failed: %s at %s:%d\n", expr, file, line);
    std::abort();
#else
    EngineVerifyReport(expr, file, line);
#endif
}
