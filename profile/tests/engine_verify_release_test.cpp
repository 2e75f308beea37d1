// ENGINE_VERIFY as the program users run has it: this source and engine_trace.cpp are compiled
// with NDEBUG (profile/tests/CMakeLists.txt). A failed check runs its fallback and writes one
// line to stderr; a burst writes one line a second for the whole process, the next line counting
// the failures left out. The rate limit reads a hand-cranked clock.
#ifndef NDEBUG
#error "this test checks the NDEBUG side of ENGINE_VERIFY"
#endif

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "rt/engine_assert.h"
#include "rt/engine_clock.h"

namespace engine_verify_release_test {

namespace {

// The clock of every test here, installed once before the first check can fail; each test
// starts a few seconds after the last line of the one before.
ManualClock& Clock()
{
    static ManualClock* clock = [] {
        auto* c = new ManualClock;
        c->t100ns = 1;
        SetEngineVerifyClock(c->AsEngineClock());
        return c;
    }();
    return *clock;
}

// A value taken only when it is not negative, else the fallback's 0, counted in fallbacks.
int NotNegative(int value, std::atomic<int>* fallbacks)
{
    ENGINE_VERIFY(value >= 0) {
        fallbacks->fetch_add(1);
        return 0;
    }
    return value;
}

int Below100(int value, std::atomic<int>* fallbacks)
{
    ENGINE_VERIFY(value < 100) {
        fallbacks->fetch_add(1);
        return 99;
    }
    return value;
}

// What stderr received while run ran, as lines.
template <typename F> std::vector<std::string> StderrLines(F run)
{
    char path[] = "/tmp/engine-verify-XXXXXX";
    const int file = ::mkstemp(path);
    EXPECT_GE(file, 0);
    ::unlink(path);
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(file, STDERR_FILENO);
    run();
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::string text;
    char buffer[4096];
    ::lseek(file, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(file, buffer, sizeof buffer)) > 0;)
        text.append(buffer, size_t(n));
    ::close(file);
    std::vector<std::string> lines;
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(EngineVerifyRelease, AFailedCheckRunsItsFallbackAndWritesOneLine)
{
    ManualClock& clock = Clock();
    clock.AdvanceMs(5000);
    std::atomic<int> fallbacks{0};
    int passed = -1, failed = -1;
    const std::vector<std::string> lines = StderrLines([&] {
        passed = NotNegative(7, &fallbacks);
        failed = NotNegative(-3, &fallbacks);
    });
    EXPECT_EQ(7, passed);
    EXPECT_EQ(0, failed);
    EXPECT_EQ(1, fallbacks.load());
    ASSERT_EQ(1u, lines.size());
    EXPECT_TRUE(Contains(lines[0], "engine check failed: value >= 0 at "));
    EXPECT_TRUE(Contains(lines[0], "engine_verify_release_test.cpp:"));
    EXPECT_TRUE(Contains(lines[0], "; its fallback runs")) << lines[0];
    EXPECT_FALSE(Contains(lines[0], "more failed")) << lines[0];
}

// A burst on two checks writes one line in its second; a second later the next failure writes
// the next line with the count of those left out; then the limit starts again from that line.
TEST(EngineVerifyRelease, ABurstWritesOneLineASecondForAllChecksAndCountsTheRest)
{
    ManualClock& clock = Clock();
    clock.AdvanceMs(5000);
    std::atomic<int> fallbacks{0};
    std::vector<std::string> lines = StderrLines([&] {
        for (int i = 0; i < 1000; ++i) {
            NotNegative(-1, &fallbacks);
            Below100(100 + i, &fallbacks);
        }
        clock.AdvanceMs(999);
        Below100(1000, &fallbacks);
    });
    EXPECT_EQ(2001, fallbacks.load());
    ASSERT_EQ(1u, lines.size());
    EXPECT_TRUE(Contains(lines[0], "value >= 0")) << lines[0];

    lines = StderrLines([&] {
        clock.AdvanceMs(1);
        Below100(500, &fallbacks);
        clock.AdvanceMs(500);
        NotNegative(-1, &fallbacks);
    });
    EXPECT_EQ(2003, fallbacks.load());
    ASSERT_EQ(1u, lines.size());
    EXPECT_TRUE(Contains(lines[0], "engine check failed: value < 100 at ")) << lines[0];
    EXPECT_TRUE(Contains(lines[0], "(2000 more failed checks since the last line)")) << lines[0];
}

// Threads failing at once: one of them writes, every other failure is counted.
TEST(EngineVerifyRelease, FailuresOnSeveralThreadsAtOnceWriteOneLine)
{
    ManualClock& clock = Clock();
    clock.AdvanceMs(5000);
    constexpr int kThreads = 4, kEach = 2000;
    std::atomic<int> fallbacks{0};
    std::vector<std::string> lines = StderrLines([&] {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < kEach; ++i)
                    NotNegative(-1, &fallbacks);
            });
        for (std::thread& t : threads)
            t.join();
    });
    EXPECT_EQ(kThreads * kEach, fallbacks.load());
    EXPECT_EQ(1u, lines.size());
    lines = StderrLines([&] {
        clock.AdvanceMs(1000);
        NotNegative(-1, &fallbacks);
    });
    ASSERT_EQ(1u, lines.size());
    EXPECT_TRUE(Contains(lines[0], "(" + std::to_string(kThreads * kEach - 1) + " more failed"))
        << lines[0];
}

}  // namespace

}  // namespace engine_verify_release_test
