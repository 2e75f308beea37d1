// The threads of the test process, for tests that prove a component leaves no thread behind.
// A joined thread leaves /proc/self/task a moment after pthread_join returns (the kernel wakes the
// joiner before it reaps the thread), so a count taken at once can still see it. Compare sets of
// thread ids instead, and give the kernel its moment. Header-only.
#pragma once

#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <set>
#include <string>
#include <sys/syscall.h>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

// The ids of the process's threads now.
inline std::set<int> ThreadIds()
{
    std::set<int> ids;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] != '.')
                ids.insert(std::atoi(e->d_name));
        }
        closedir(d);
    }
    return ids;
}

// How many threads are running that were not among before, once the threads that have ended have
// left the list: waits until no more than expected remain (or 30 s pass, which only a thread that
// really stays behind takes), since threads that end can only shrink the number.
inline size_t ThreadsStartedSince(const std::set<int>& before, size_t expected)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        size_t started = 0;
        for (int id : ThreadIds())
            started += before.count(id) == 0 ? 1 : 0;
        if (started <= expected || std::chrono::steady_clock::now() > giveUp)
            return started;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// How long a thread (tid, of process pid) has run on a CPU and been ready to run but waited for
// one, in ms: the kernel's schedstat; 0 for a thread that is gone or untold. The wait is what a
// busy machine alone added to the time a thread took.
struct SchedTimes {
    double ranMs = 0;
    double waitedMs = 0;
};
inline SchedTimes ThreadSchedTimes(pid_t pid, pid_t tid)
{
    std::ifstream f("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/schedstat");
    unsigned long long ran = 0, waited = 0;
    f >> ran >> waited;
    return f ? SchedTimes{double(ran) / 1e6, double(waited) / 1e6} : SchedTimes{};
}
inline double ReadyWaitMs(pid_t pid, pid_t tid)
{
    return ThreadSchedTimes(pid, tid).waitedMs;
}

// The calling thread's id and its ReadyWaitMs.
inline pid_t OwnThreadId()
{
    return static_cast<pid_t>(syscall(SYS_gettid));
}
inline double OwnReadyWaitMs()
{
    return ReadyWaitMs(getpid(), OwnThreadId());
}
