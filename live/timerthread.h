// TimerThread: a thread that wakes at a fixed interval and emits timeout() from its own thread.
// Receivers connected with Qt::DirectConnection run inside it: the datagram worker
// ("workerPending") and the play and record timers get their work off the GUI thread that way.
//
// Threads: start, stop and the destructor on the controlling (GUI) thread; run and timeout() on
// the timer thread. interval is an atomic written by the controller and read by the loop.
// Hand-over: the loop sleeps on a condition variable, so stop() ends the sleep at once; the
// decision to leave the loop and a concurrent start() meet under waitMutex_, so a start is
// never lost to a run that is already on its way out (start then waits for that run to finish
// and starts a new one; the old run's queued finished() still arrives first).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include <QRecursiveMutex>
#include <QThread>

class TimerThread : public QThread {
    Q_OBJECT

public:
    explicit TimerThread(QObject* parent = nullptr);
    // Stops the loop, wakes it and waits for the thread to end: destroying a running QThread
    // aborts the process.
    ~TimerThread() override;

    // [ms] between ticks; 0 = stopped, or stop requested while the loop still runs. Release on
    // store, acquire on load: what the controller set up before starting is seen by the ticks.
    std::atomic<int32_t> interval{0};

    // Recursive; the datagram worker guards CLiveLib's socket and peer lists with it for each
    // tick. The play and record timers leave it unused.
    QRecursiveMutex mutex;

    // Counts the ticks emitted since construction (relaxed: a statistic for tests and logs).
    int64_t TickCount() const { return ticks_.load(std::memory_order_relaxed); }

public slots:
    // Sets interval to ms and starts the thread. On a running loop only the interval changes
    // (from the next sleep). ms <= 0 starts a run that ends at once without a tick.
    void start(int ms);
    // Sets interval to 0 and wakes the loop: no tick begins after this returns. A tick already
    // running completes. Does not wait for the thread to finish.
    void stop();

signals:
    void timeout();

protected:
    void run() override;
    // Called on the timer thread after the loop has ended, before the thread finishes. Nothing
    // by default; tests hold the thread here to meet a start() with a run on its way out.
    virtual void LoopEnded() {}

private:
    std::mutex waitMutex_;
    std::condition_variable wake_;
    bool looping_ = false;  // guarded by waitMutex_: the loop has not decided to leave
    std::atomic<int64_t> ticks_{0};
};
