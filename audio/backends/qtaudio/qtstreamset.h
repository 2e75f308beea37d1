// QtStreamSet: one start of Qt audio's two streams (a QAudioInput and a QAudioOutput) and their
// AudioInfo bridges, which hand the audio on through the hand-over (backends/audiobackend.h).
// The host chooses the devices and formats and owns the set; the set makes, starts, stops and
// frees the streams and tells of a stream that Qt stopped for a failed device.
//
// Threads: made on the GUI thread; Start, Stop and Drop run on Qt audio's thread
// (qtaudiothread.h), where the streams live, through QtAudioThread::Run. The GUI thread reads the
// results of a Start (the stream pointers and flags) once the Run that started it returned.
// onLost is called on the thread that stopped a stream (Qt audio's, or Qt's PulseAudio thread).
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include <QtGlobal>

#include "qtpulseengine.h"

class AudioInfo;
class QAudioDeviceInfo;
class QAudioFormat;
class QAudioInput;
class QAudioOutput;

// The streams of a set, as a loss names them (flags).
enum QtStreamFlag : int {
    kQtInputStream = 1,
    kQtOutputStream = 2,
};

struct QtStreamSet : std::enable_shared_from_this<QtStreamSet> {
    AudioInfo* inputInfo = nullptr;
    AudioInfo* outputInfo = nullptr;
    QAudioInput* input = nullptr;
    QAudioOutput* output = nullptr;
    bool failed = false;  // a stream stopped during its start with an error
    bool fatal = false;   // ... with a fatal error: Qt's plug-in had no connection to the server
    qint64 inputPeriodBytes = 0;  // what Qt's input was granted
    // The streams whose device is the sound server's (QtStreamFlag): what its loss takes. Set
    // by the GUI thread before the start.
    int serverStreams = 0;
    // Cleared by the GUI thread before the streams are dropped; a loss is reported only while
    // set (relaxed: a flag that stands alone, and the GUI side checks again).
    std::atomic<bool> reporting{true};
    // Tells of a lost stream (QtStreamFlag); set before Start, called on the thread that stopped
    // the stream.
    std::function<void(int)> onLost;
    // Called on the audio thread once the input stream has started, before it hands anything
    // over, unless the host has let go of the set (CloseInputStarting); set before Start.
    std::function<void()> onInputStarting;

    // GUI thread: onInputStarting is not called from here on (the host lets go of a start that
    // hangs, and what the call reaches may go with it).
    void CloseInputStarting()
    {
        std::lock_guard<std::mutex> g(inputStartingLock);
        inputStartingOpen = false;
    }

    // Audio thread. Makes and starts the streams; losses are reported from here on when both
    // started (a start that failed is the caller's to report).
    void Start(const QAudioDeviceInfo& inDevice,
               const QAudioDeviceInfo& outDevice,
               const QAudioFormat& inFormat,
               const QAudioFormat& outFormat,
               int inBufferBytes,
               int outBufferBytes);

    // Audio thread. Stops the streams without freeing them (the GUI thread still holds their
    // addresses until it drops them): their timers stop and they leave the plug-in's
    // connection. Returns the streams that were running (QtStreamFlag).
    int Stop();

    // Audio thread. Stops the streams as Qt's PulseAudio engine lost the server (Stop); *lost
    // gets the running streams that were on the server. Returns kLockKept when the output's
    // last write failed and kept the engine's lock on this thread, else kStopped.
    QtPulseStreamsStop StopAtServerLoss(int* lost);

    // Audio thread. Stops and frees the streams, then their bridges.
    void Drop();

private:
    std::mutex inputStartingLock;  // held only around the call of onInputStarting
    bool inputStartingOpen = true;
    // Audio thread. A stream that Qt stops for a failed device is reported as lost while
    // `reporting` holds.
    template <class Stream> void ReportLoss(Stream* stream, int which);
};
