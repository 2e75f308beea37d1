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

// Qt input buffer: bytes per sample x channels x 10 ms of frames at the format's rate. On
// PulseAudio it is the fragment the server delivers at once, and the engine's monitor has to keep
// its distance wider than one fragment plus one output request: fragments of 5120 frames
// (about 107 ms) let the cue drop out about a quarter of the time. A smaller one costs only
// more wake-ups, since the server keeps capturing while the GUI thread is busy.
constexpr int kQtInputBufferMs = 10;
int QtInputBufferBytes(const QAudioFormat& format);
// Qt output buffer: bytes per sample x channels x 5 x 1024 frames, doubled above 48 kHz so that
// it still covers about the same time. It is what the headphones have in hand while the GUI
// thread is busy; Qt asks for it 20 ms or more at a time.
int QtOutputBufferBytes(const QAudioFormat& format, int outputRate);

// The format a device runs at when asked for format: format itself when the device supports it;
// otherwise the device's nearest format when that is valid; a null device, or one without a
// valid nearest format, keeps format (opening it then fails).
QAudioFormat FitFormatToDevice(const QAudioDeviceInfo& device, const QAudioFormat& format);
// The same for the test device.
QAudioFormat FitFormatToTestDevice(const NullAudioConfig& config, const QAudioFormat& format);
