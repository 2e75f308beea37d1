// How long threads of this process have waited to run: the kernel's scheduling statistics of a
// thread (/proc/self/task/<tid>/schedstat, its second field: the time it was runnable on a run
// queue but did not run). A thread starved of its cores shows it there, also when it runs in
// short slices; a stopped one (SIGSTOP) does not (it is not runnable), which the encode worker's
// own steps show instead (send_timing.h).
// Threads: ThreadWaits is used by one thread (the encode worker); ThreadWaitsSelfId by any.
#pragma once

#include <cstdint>

// The calling thread's id as the kernel names it; asked of the kernel once a thread.
int32_t ThreadWaitsSelfId();

// Where the send timing's thread waits come from. read(user, tid) gives the time thread tid has
// waited to run in all, [100 ns], or -1 when it is not known. Null read: the kernel's statistics.
struct ThreadWaitsSource {
    int64_t (*read)(void* user, int32_t tid) = nullptr;
    void* user = nullptr;
};

// Reads the statistics of up to two threads through descriptors kept open (one read a call).
class ThreadWaits {
public:
    ThreadWaits() = default;
    ~ThreadWaits();
    ThreadWaits(const ThreadWaits&) = delete;
    ThreadWaits& operator=(const ThreadWaits&) = delete;

    // [100 ns] the time thread tid has waited to run; -1 when unknown (no such thread, no
    // statistics in this kernel).
    int64_t Waited(const ThreadWaitsSource& source, int32_t tid);
    // Closes the descriptors (the threads they name may be gone).
    void Close();

private:
    struct Slot {
        int32_t tid = 0;
        int fd = -1;
    };
    Slot threads[2];
    int next = 0;  // the slot a new thread takes
};
