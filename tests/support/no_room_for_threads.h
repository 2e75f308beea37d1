// A process that can make no more threads, as at its thread limit, for the tests of what a
// failed thread creation leaves: run it in a child process of the test. Header-only.
#pragma once

#include <cstddef>
#include <cstdio>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

// Lowers the process's address-space limit to what it uses now and half a thread's stack (glibc's
// default, 8 MiB under the usual stack limit), and doubles the stack of the threads made from
// now on: a stack glibc kept from a thread that ended would be taken again without a new
// mapping, and none of those fits. pthread_create then fails, while what a few small allocations
// take still succeeds. False when the process's size cannot be read or a limit not set.
inline bool LeaveNoRoomForThreads()
{
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    if (pages <= 0)
        return false;
    pthread_attr_t attr;
    if (pthread_getattr_default_np(&attr) != 0)
        return false;
    size_t stack = 0;
    const bool doubled = pthread_attr_getstacksize(&attr, &stack) == 0 &&
                         pthread_attr_setstacksize(&attr, 2 * stack) == 0 &&
                         pthread_setattr_default_np(&attr) == 0;
    pthread_attr_destroy(&attr);
    if (!doubled)
        return false;
    const rlim_t bytes = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + stack / 2;
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0)
        return false;
    limit.rlim_cur = bytes;
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
}
