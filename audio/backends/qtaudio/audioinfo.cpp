// AudioInfo: Qt audio's bridge to the hand-over. Qt audio's thread (see the header).
#include "audioinfo.h"

#include <limits>

#include "backends/audiobackend.h"

namespace {
// The hand-over counts in int; Qt asks in qint64 but never for more than a buffer's worth.
int ClampLength(qint64 n)
{
    if (n <= 0)
        return 0;
    return n > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(n);
}
}  // namespace

AudioInfo::AudioInfo(const QAudioFormat& format, QObject* parent)
    : QIODevice(parent), format_(format)
{}

AudioInfo::~AudioInfo() = default;

qint64 AudioInfo::readData(char* data, qint64 maxlen)
{
    return AudioHandoverOutput(data, ClampLength(maxlen));
}

qint64 AudioInfo::writeData(const char* data, qint64 len)
{
    // The host reports what it consumed (all of it while a back-end runs; 0 otherwise, which
    // Qt takes as a device that accepts nothing for now).
    return AudioHandoverInput(data, ClampLength(len), 0);
}
