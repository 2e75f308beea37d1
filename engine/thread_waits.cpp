// ThreadWaits (thread_waits.h): Linux's per-thread scheduling statistics.
#include "thread_waits.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

int32_t ThreadWaitsSelfId()
{
    static thread_local const int32_t tid = static_cast<int32_t>(syscall(SYS_gettid));
    return tid;
}

ThreadWaits::~ThreadWaits()
{
    Close();
}

void ThreadWaits::Close()
{
    for (Slot& s : threads) {
        if (s.fd >= 0)
            close(s.fd);
        s = Slot{};
    }
}

int64_t ThreadWaits::Waited(const ThreadWaitsSource& source, int32_t tid)
{
    if (tid <= 0)
        return -1;
    if (source.read != nullptr)
        return source.read(source.user, tid);
    Slot* slot = nullptr;
    for (Slot& s : threads)
        if (s.tid == tid)
            slot = &s;
    if (slot != nullptr && slot->fd < 0)
        return -1;  // its statistics could not be opened: not asked again for this thread
    if (slot == nullptr) {
        slot = &threads[next];
        next = (next + 1) % 2;
        if (slot->fd >= 0)
            close(slot->fd);
        char path[64];
        std::snprintf(path, sizeof path, "/proc/self/task/%d/schedstat", static_cast<int>(tid));
        slot->fd = open(path, O_RDONLY | O_CLOEXEC);
        slot->tid = tid;
        if (slot->fd < 0)
            return -1;
    }
    // "<ns on the cpu> <ns waiting on a run queue> <time slices>"
    char text[96];
    const ssize_t n = pread(slot->fd, text, sizeof text - 1, 0);
    if (n <= 0) {
        // The thread ended: its descriptor reads nothing more.
        close(slot->fd);
        slot->fd = -1;
        return -1;
    }
    text[n] = '\0';
    char* end = nullptr;
    std::strtoull(text, &end, 10);
    if (end == text)
        return -1;
    char* waitEnd = nullptr;
    const unsigned long long waitedNs = std::strtoull(end, &waitEnd, 10);
    if (waitEnd == end)
        return -1;
    return static_cast<int64_t>(waitedNs / 100);
}
