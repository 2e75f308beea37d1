// QtAudioThread (qtaudiothread.h). Made, used and ended on the GUI thread; the posted functions
// run on the audio thread.
// Hand-over of a Run: the function's return is told through a mutex and condition variable
// shared by both sides, so a GUI thread that gave up waiting leaves nothing dangling.
#include "qtaudiothread.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include <QObject>
#include <QThread>

namespace {

// [ms] An idle event loop ends within a millisecond.
constexpr unsigned long kEndWaitMs = 500;

// Frees a thread's object on this (the GUI) thread once the thread has finished, now or later.
// A second deleteLater of one object is harmless.
void FreeWhenFinished(QThread* thread)
{
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    if (thread->isFinished())
        thread->deleteLater();
}

struct RunDone {
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;  // under lock
};

}  // namespace

QtAudioThread::QtAudioThread() : thread_(new QThread), context_(new QObject)
{
    thread_->setObjectName(QStringLiteral("qtaudio"));
    context_->moveToThread(thread_);
    // The context goes on the audio thread as its loop ends, so it is never deleted across
    // threads.
    QObject::connect(thread_, &QThread::finished, context_, &QObject::deleteLater);
    thread_->start();
}

QtAudioThread::~QtAudioThread()
{
    if (thread_ == nullptr)
        return;  // abandoned
    thread_->quit();
    // A thread whose last Run returned has nothing left to do but end; one that does not end
    // within the bound is let go as Abandon does, its object freed once it ends.
    if (thread_->wait(kEndWaitMs))
        delete thread_;
    else
        FreeWhenFinished(thread_);
}

bool QtAudioThread::Run(std::function<void()> fn, int timeoutMs)
{
    auto state = std::make_shared<RunDone>();
    QMetaObject::invokeMethod(
        context_,
        [state, fn = std::move(fn)] {
            fn();
            const std::lock_guard<std::mutex> hold(state->lock);
            state->finished = true;
            state->done.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> hold(state->lock);
    return state->done.wait_for(
        hold, std::chrono::milliseconds(timeoutMs), [&] { return state->finished; });
}

void QtAudioThread::Abandon(QtAudioThread* stuck)
{
    if (stuck == nullptr)
        return;
    // The thread goes on with what was posted to it once the stuck call returns, if ever, and
    // then ends its loop; its object goes after it finished (on this thread, where it lives).
    QThread* thread = stuck->thread_;
    FreeWhenFinished(thread);
    QMetaObject::invokeMethod(
        stuck->context_, [thread] { thread->quit(); }, Qt::QueuedConnection);
    stuck->thread_ = nullptr;
    stuck->context_ = nullptr;
    delete stuck;
}
