// Sample formats of the two directions and Qt audio's buffer sizes. GUI thread only.
//
// Linux counts as a Windows version after Vista here: devices run at 32-bit samples (XP ran
// 16-bit) and Qt's output buffer is 5 x 2^10 frames' worth (XP and Vista used 2^11).
#pragma once

#include <QAudioDeviceInfo>
#include <QAudioFormat>

struct NullAudioConfig;

constexpr int kDeviceSampleBits = 32;
constexpr int kMaxDeviceChannels = 8;

// Signed little-endian integer PCM ("audio/pcm").
QAudioFormat MakePcmFormat(int sampleBits, int rate, int channels);
// A chosen channel list's size as a stream's channel count: 1..8.
int ClampChannelCount(int chosen);

// Qt input buffer: bytes per sample x channels x 5120 frames (about 107 ms at 48 kHz).
int QtInputBufferBytes(const QAudioFormat& format);
// Qt output buffer: bytes per sample x channels x 5 x 1024 frames, doubled above 48 kHz so that
// it still covers about the same time.
int QtOutputBufferBytes(const QAudioFormat& format, int outputRate);

// The format a device runs at when asked for format: format itself when the device supports it;
// otherwise the device's nearest format when that is valid; a null device, or one without a
// valid nearest format, keeps format (opening it then fails).
QAudioFormat FitFormatToDevice(const QAudioDeviceInfo& device, const QAudioFormat& format);
// The same for the test device.
QAudioFormat FitFormatToTestDevice(const NullAudioConfig& config, const QAudioFormat& format);
