// QtStreamSet (qtstreamset.h). Everything here runs on Qt audio's thread but the loss check,
// which runs where a stream's state changes.
#include "qtstreamset.h"

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QAudioInput>
#include <QAudioOutput>

#include "audioinfo.h"

namespace {

// A stream that stopped with an error; any error when `error` is NoError.
template <class Stream> bool QtStreamFailed(const Stream* stream, QAudio::Error error)
{
    return stream != nullptr && stream->state() == QAudio::StoppedState &&
           stream->error() != QAudio::NoError &&
           (error == QAudio::NoError || stream->error() == error);
}

// A stream Qt stopped because its device failed (a write or read that failed, a server gone);
// not a stream that never opened.
template <class Stream> bool StreamLost(const Stream* stream, QAudio::State state)
{
    return state == QAudio::StoppedState &&
           (stream->error() == QAudio::IOError || stream->error() == QAudio::FatalError);
}

template <class Stream> void DropStream(Stream*& stream)
{
    if (stream == nullptr)
        return;
    stream->reset();
    stream->stop();
    delete stream;
    stream = nullptr;
}

}  // namespace

void QtStreamSet::Start(const QAudioDeviceInfo& inDevice,
                        const QAudioDeviceInfo& outDevice,
                        const QAudioFormat& inFormat,
                        const QAudioFormat& outFormat,
                        int inBufferBytes,
                        int outBufferBytes)
{
    // Unbuffered: QIODevice's own read buffer would fetch the output 16 KiB ahead, in bursts the
    // engine's monitor cannot follow; each call goes straight to the hand-over.
    inputInfo = new AudioInfo(inFormat, nullptr);
    inputInfo->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    outputInfo = new AudioInfo(outFormat, nullptr);
    outputInfo->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    input = new QAudioInput(inDevice, inFormat);
    input->setBufferSize(inBufferBytes);
    output = new QAudioOutput(outDevice, outFormat);
    output->setBufferSize(outBufferBytes);
    output->start(outputInfo);
    input->start(inputInfo);
    // Qt hands the input over on this thread, so nothing of it has come yet: what the first
    // hand-over holds from before now was captured before the stream ran (a source replaying
    // its buffer). A live microphone's first period comes a period later.
    {
        std::lock_guard<std::mutex> g(inputStartingLock);
        if (inputStartingOpen && onInputStarting)
            onInputStarting();
    }
    fatal = QtStreamFailed(input, QAudio::FatalError) || QtStreamFailed(output, QAudio::FatalError);
    failed = QtStreamFailed(input, QAudio::NoError) || QtStreamFailed(output, QAudio::NoError);
    inputPeriodBytes = input->periodSize();
    if (failed)
        return;
    ReportLoss(output, kQtOutputStream);
    ReportLoss(input, kQtInputStream);
}

// The stream's state can also change on Qt's PulseAudio thread, so the check runs where the
// change happens. The connection holds the set: a stream left on an abandoned thread never reads
// a set that is gone.
template <class Stream> void QtStreamSet::ReportLoss(Stream* stream, int which)
{
    QObject::connect(
        stream,
        &Stream::stateChanged,
        stream,
        [self = shared_from_this(), stream, which](QAudio::State state) {
            if (StreamLost(stream, state) && self->reporting.load(std::memory_order_relaxed))
                self->onLost(which);
        },
        Qt::DirectConnection);
}

int QtStreamSet::Stop()
{
    int running = 0;
    if (input != nullptr && input->state() != QAudio::StoppedState)
        running |= kQtInputStream;
    if (output != nullptr && output->state() != QAudio::StoppedState)
        running |= kQtOutputStream;
    if (input != nullptr)
        input->stop();
    if (output != nullptr)
        output->stop();
    return running;
}

QtPulseStreamsStop QtStreamSet::StopAtServerLoss(int* lost)
{
    // In Qt 5.15 the PulseAudio output sets QAudio::IOError only where a write fails and returns
    // with the engine's lock still taken; nothing but a new write, a stop or the engine's
    // contextFailed clears it, and none of them has come yet on this thread. The stop clears it.
    const bool lockKept = (serverStreams & kQtOutputStream) != 0 && output != nullptr &&
                          output->error() == QAudio::IOError;
    *lost = Stop() & serverStreams;
    return lockKept ? QtPulseStreamsStop::kLockKept : QtPulseStreamsStop::kStopped;
}

void QtStreamSet::Drop()
{
    DropStream(input);
    DropStream(output);
    for (AudioInfo** info : {&outputInfo, &inputInfo}) {
        if (*info != nullptr) {
            (*info)->close();
            delete *info;
            *info = nullptr;
        }
    }
}
