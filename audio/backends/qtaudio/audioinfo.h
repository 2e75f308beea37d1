// AudioInfo: the QIODevice through which Qt Multimedia exchanges audio with the host. The
// QAudioOutput pulls from readData, the QAudioInput pushes into writeData; both hand the bytes on
// unchanged (interleaved little-endian signed PCM in the stream's format) through the hand-over
// of backends/audiobackend.h.
//
// Threads: Qt delivers both on the thread that owns the streams, Qt audio's own thread
// (qtaudiothread.h): the streams and these bridges are made there and run through its event loop,
// whatever the GUI thread is doing.
#pragma once

#include <QAudioFormat>
#include <QIODevice>

class AudioInfo : public QIODevice {
    Q_OBJECT

public:
    AudioInfo(const QAudioFormat& format, QObject* parent);
    ~AudioInfo() override;

    const QAudioFormat& format() const { return format_; }

protected:
    qint64 readData(char* data, qint64 maxlen) override;
    qint64 writeData(const char* data, qint64 len) override;

private:
    QAudioFormat format_;
};
