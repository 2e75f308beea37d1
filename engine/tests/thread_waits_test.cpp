// The kernel's per-thread waits to run: a thread that shares one processor with a busy one waits,
// and a thread that is not there is not known.
#include <atomic>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <thread>

#include "thread_waits.h"

namespace thread_waits_test {

namespace {

// Pins the calling thread to the processor the process runs on first.
bool PinToOne(int cpu)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return pthread_setaffinity_np(pthread_self(), sizeof set, &set) == 0;
}

TEST(ThreadWaits, AThreadSharingItsProcessorWaitsAndAnUnknownOneIsNotKnown)
{
    ThreadWaits waits;
    const ThreadWaitsSource kernel;
    EXPECT_EQ(-1, waits.Waited(kernel, 0));
    EXPECT_EQ(-1, waits.Waited(kernel, 0x7FFFFFF0));
    const int32_t self = ThreadWaitsSelfId();
    const int64_t before = waits.Waited(kernel, self);
    ASSERT_GE(before, 0) << "no scheduling statistics in /proc/self/task/<tid>/schedstat";

    // A busy thread on this thread's processor: this one, busy as well, waits for it to run.
    // The processors this thread may use are given back at the end.
    cpu_set_t all;
    ASSERT_EQ(0, pthread_getaffinity_np(pthread_self(), sizeof all, &all));
    struct Restore {
        cpu_set_t* set;
        ~Restore() { pthread_setaffinity_np(pthread_self(), sizeof *set, set); }
    } restore{&all};
    const int cpu = sched_getcpu();
    ASSERT_GE(cpu, 0);
    ASSERT_TRUE(PinToOne(cpu));
    std::atomic<bool> stop{false};
    std::atomic<bool> pinned{false};
    std::thread busy([&] {
        pinned = PinToOne(cpu);
        while (!stop.load(std::memory_order_relaxed)) {
        }
    });
    // Spins until the kernel counts a wait; a hang ends with the test's own timeout.
    int64_t now = before;
    while (now <= before)
        now = waits.Waited(kernel, self);
    stop = true;
    busy.join();
    EXPECT_TRUE(pinned.load());
    EXPECT_GT(now, before);
    // A source of the test's own is asked instead of the kernel.
    const ThreadWaitsSource fixed{[](void*, int32_t tid) { return int64_t(tid) * 2; }, nullptr};
    EXPECT_EQ(84, waits.Waited(fixed, 42));
}

}  // namespace

}  // namespace thread_waits_test
