#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

#include <QSemaphore>

#include "timerthread.h"

namespace timerthread_test {

namespace {

// Polls until pred holds or 60 s have passed; a bounded wait for one step, not a speed check.
bool WaitFor(const std::function<bool()>& pred)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

struct TimerScenario {
    const char* name;
    void (*run)();
};

void StartWithZeroEndsWithoutTick()
{
    TimerThread t;
    std::atomic<int> starts{0};
    QObject::connect(&t, &QThread::started, [&] { ++starts; });
    t.start(0);
    ASSERT_TRUE(t.wait(5000));
    EXPECT_EQ(1, starts.load());
    EXPECT_EQ(0, t.TickCount());
}

void StopThenStartWhileRunningKeepsThread()
{
    TimerThread t;
    std::atomic<int> starts{0};
    QSemaphore inTick, release;
    std::atomic<bool> holdFirst{true};
    QObject::connect(&t, &QThread::started, [&] { ++starts; });
    QObject::connect(
        &t,
        &TimerThread::timeout,
        &t,
        [&] {
            if (holdFirst.exchange(false)) {
                inTick.release();
                release.acquire();
            }
        },
        Qt::DirectConnection);
    t.start(5);
    ASSERT_TRUE(inTick.tryAcquire(1, 5000));
    t.stop();
    t.start(2);  // before the loop has looked at the interval again
    EXPECT_TRUE(t.isRunning());
    release.release();
    EXPECT_TRUE(WaitFor([&] { return t.TickCount() >= 5; }));
    EXPECT_EQ(1, starts.load());  // no second run was started
    EXPECT_EQ(2, t.interval.load());
}

void StopDuringSleepGivesNoTick()
{
    TimerThread t;
    t.start(60000);  // a sleep that only the stop can end
    ASSERT_TRUE(WaitFor([&] { return t.isRunning(); }));
    t.stop();
    ASSERT_TRUE(t.wait(5000));  // the stop ended the sleep at once
    EXPECT_EQ(0, t.TickCount());
}

void NeverStartedIsDestroyedAtOnce()
{
    auto t = std::make_unique<TimerThread>();
    EXPECT_FALSE(t->isRunning());
    t.reset();
}

// Holds the first run after its loop has ended: the thread still runs, but will not tick again.
class SlowEndingTimer : public TimerThread {
public:
    QSemaphore loopEnded;
    std::atomic<bool> holdFirst{true};

protected:
    void LoopEnded() override
    {
        if (holdFirst.exchange(false)) {
            loopEnded.release();
            QThread::msleep(100);
        }
    }
};

void RestartWhileRunFinishesIsNotLost()
{
    std::atomic<int> finishes{0};  // outlives the thread, whose last run finishes in ~TimerThread
    SlowEndingTimer t;
    QObject::connect(
        &t, &QThread::finished, &t, [&] { ++finishes; }, Qt::DirectConnection);
    t.start(2);
    ASSERT_TRUE(WaitFor([&] { return t.TickCount() >= 1; }));
    t.stop();
    ASSERT_TRUE(t.loopEnded.tryAcquire(1, 5000));
    ASSERT_TRUE(t.isRunning());  // QThread::start alone would do nothing now
    const int64_t before = t.TickCount();
    t.start(2);
    EXPECT_TRUE(WaitFor([&] { return t.TickCount() >= before + 3; }));
    EXPECT_TRUE(t.isRunning());
    EXPECT_EQ(1, finishes.load());  // the old run finished before the new one began
}

void DestroyingRunningThreadJoins()
{
    std::atomic<int64_t> ticks{0};
    {
        TimerThread t;
        QObject::connect(
            &t, &TimerThread::timeout, &t, [&] { ++ticks; }, Qt::DirectConnection);
        t.start(1);
        ASSERT_TRUE(WaitFor([&] { return ticks.load() >= 3; }));
    }  // Qt aborts on "Destroyed while thread is still running" unless the thread was joined
    const int64_t after = ticks.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(after, ticks.load());
}

void ChangedIntervalTakesEffect()
{
    TimerThread t;
    t.start(60000);
    ASSERT_TRUE(WaitFor([&] { return t.isRunning(); }));
    t.start(1);  // running: only the interval changes, from the next sleep
    t.stop();
    ASSERT_TRUE(t.wait(5000));
    t.start(1);
    EXPECT_TRUE(WaitFor([&] { return t.TickCount() >= 3; }));
}

class TimerThreadTable : public testing::TestWithParam<TimerScenario> {};

TEST_P(TimerThreadTable, Scenario)
{
    GetParam().run();
}

const TimerScenario kScenarios[] = {
    {"start_with_zero_ends_without_tick", StartWithZeroEndsWithoutTick},
    {"stop_then_start_while_running_keeps_thread", StopThenStartWhileRunningKeepsThread},
    {"stop_during_sleep_gives_no_tick", StopDuringSleepGivesNoTick},
    {"never_started_is_destroyed_at_once", NeverStartedIsDestroyedAtOnce},
    {"restart_while_run_finishes_is_not_lost", RestartWhileRunFinishesIsNotLost},
    {"destroying_running_thread_joins", DestroyingRunningThreadJoins},
    {"changed_interval_takes_effect", ChangedIntervalTakesEffect},
};

INSTANTIATE_TEST_SUITE_P(Table, TimerThreadTable, testing::ValuesIn(kScenarios), [](const auto& i) {
    return std::string(i.param.name);
});

}  // namespace

}  // namespace timerthread_test
