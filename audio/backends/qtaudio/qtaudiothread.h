// QtAudioThread: the thread on which Qt audio's streams live, so that their timers read the
// input and write the output whatever the GUI thread is doing (a held GUI thread no longer gaps
// the microphone nor starves the output), as the other back-ends' device threads do.
//
// Threads: made, used and ended on the GUI thread. Run posts a function to the audio thread's
// event loop and waits for it within a bound; QObjects made by such a function (the streams and
// their AudioInfo bridges) live on the audio thread, and their timers and the hand-over calls
// they make run there. Qt's PulseAudio engine stays on the GUI thread (qtpulseengine.h): a
// server's loss reaches the streams from there, queued.
//
// A thread that does not finish a function within the bound is taken as stuck in Qt's plug-in:
// the caller abandons it (Abandon) and makes a new one for its next start. Nothing joins a stuck
// thread; should its call return, it runs what was posted to it (the caller's stop) and ends.
#pragma once

#include <functional>

class QObject;
class QThread;

class QtAudioThread {
public:
    // Starts the thread ("qtaudio") and its event loop.
    QtAudioThread();
    // Ends the event loop and joins the thread; one that does not end within a bound is let go
    // as Abandon lets it go.
    ~QtAudioThread();
    QtAudioThread(const QtAudioThread&) = delete;
    QtAudioThread& operator=(const QtAudioThread&) = delete;

    // Runs fn on the audio thread and waits at most timeoutMs [ms] for it to return. Returns
    // false when it did not: fn then still runs, or will, and must own whatever it touches.
    bool Run(std::function<void()> fn, int timeoutMs);

    // Leaves a stuck thread to itself and frees the object at once, without a join (a stuck
    // plug-in call cannot be cut short). Once the call returns, if ever, the thread runs the
    // functions posted before, ends its loop, and its QThread is freed on the GUI thread.
    static void Abandon(QtAudioThread* stuck);

private:
    QThread* thread_;
    QObject* context_;  // lives on the audio thread; Run's functions are posted to it
};
