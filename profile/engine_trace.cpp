#include "engine_trace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "rt/engine_assert.h"

namespace {
std::atomic<EngineTraceSink> g_sink{nullptr};
std::atomic<void*> g_sinkUser{nullptr};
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

void EngineVerifyFailed(const char* expr, const char* file, int line)
{
#ifndef NDEBUG
    std::fprintf(stderr, "engine check failed: %s at %s:%d\n", expr, file, line);
    std::abort();
#else
    (void)expr;
    (void)file;
    (void)line;
#endif
}
