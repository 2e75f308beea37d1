// Sample formats and Qt audio buffer sizes. GUI thread only.
#include "audioformats.h"

#include <algorithm>
#include <cstdint>

#include "backends/null/nullaudio.h"
#include "backends/quietprobe.h"

QAudioFormat MakePcmFormat(int sampleBits, int rate, int channels)
{
    QAudioFormat f;
    f.setSampleType(QAudioFormat::SignedInt);
    f.setByteOrder(QAudioFormat::LittleEndian);
    f.setCodec(QStringLiteral("audio/pcm"));
    f.setSampleSize(sampleBits);
    f.setSampleRate(rate);
    f.setChannelCount(channels);
    return f;
}

int ClampChannelCount(int chosen)
{
    return std::clamp(chosen, 1, kMaxDeviceChannels);
}

int QtInputBufferBytes(const QAudioFormat& format)
{
    const int frames = int(int64_t(format.sampleRate()) * kQtInputBufferMs / 1000);
    return format.sampleSize() / 8 * format.channelCount() * frames;
}

int QtOutputBufferBytes(const QAudioFormat& format, int outputRate)
{
    const int bytes = format.sampleSize() / 8 * format.channelCount() * 5 * (1 << 10);
    return outputRate > 48000 ? 2 * bytes : bytes;
}

QAudioFormat FitFormatToDevice(const QAudioDeviceInfo& device, const QAudioFormat& format)
{
    const QuietProbe quiet;  // the format checks open the PCM
    if (device.isNull() || device.isFormatSupported(format))
        return format;
    const QAudioFormat nearest = device.nearestFormat(format);
    return nearest.isValid() ? nearest : format;
}

QAudioFormat FitFormatToTestDevice(const NullAudioConfig& config, const QAudioFormat& format)
{
    NullStreamFormat asked;
    asked.rate = format.sampleRate();
    asked.channels = format.channelCount();
    asked.sampleBits = format.sampleSize();
    const NullStreamFormat got = NullDeviceFormat(config, asked);
    if (got == asked)
        return format;
    return MakePcmFormat(got.sampleBits, got.rate, got.channels);
}
