// TimerThread. Threads: the controller calls start/stop/~TimerThread; run is the timer thread.
#include "timerthread.h"

#include <chrono>

TimerThread::TimerThread(QObject* parent) : QThread(parent) {}

TimerThread::~TimerThread()
{
    stop();
    wait();
}

void TimerThread::start(int ms)
{
    {
        std::lock_guard<std::mutex> lock(waitMutex_);
        interval.store(ms, std::memory_order_release);
        if (looping_)
            return;  // the running loop takes the new interval from its next sleep
    }
    // Not looping: either idle, or a run that has left its loop and is finishing. Wait for the
    // latter, so that the start below is not swallowed by a thread that is about to end.
    if (isRunning())
        wait();
    if (ms > 0) {
        std::lock_guard<std::mutex> lock(waitMutex_);
        looping_ = true;  // set before the thread exists, so a stop/start pair sees it at once
    }
    QThread::start(QThread::NormalPriority);
}

void TimerThread::stop()
{
    {
        std::lock_guard<std::mutex> lock(waitMutex_);
        interval.store(0, std::memory_order_release);
    }
    wake_.notify_all();
}

void TimerThread::run()
{
    std::unique_lock<std::mutex> lock(waitMutex_);
    for (;;) {
        const int32_t ms = interval.load(std::memory_order_acquire);
        if (ms <= 0)
            break;
        wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] {
            return interval.load(std::memory_order_acquire) <= 0;
        });
        if (interval.load(std::memory_order_acquire) <= 0)
            break;  // stopped during the sleep: no tick
        lock.unlock();
        ticks_.fetch_add(1, std::memory_order_relaxed);
        emit timeout();
        lock.lock();
    }
    looping_ = false;
    lock.unlock();
    LoopEnded();
}
