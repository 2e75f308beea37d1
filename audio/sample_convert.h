// Conversion between the sample formats the audio devices deliver and the engine's frames, and
// the mapping between device channels and engine channels. Pure functions over caller buffers:
// they allocate nothing, take no lock and are safe on any device thread.
//
// Engine frames are interleaved 32-bit signed samples, full scale at 2^31. A one-channel profile
// still takes two samples per frame (the engine folds them), so an engine frame is
// EngineFrameWidth(channels) samples wide.
#pragma once

#include <cstdint>

namespace audioconv {

constexpr int kMaxChannels = 8;

// Channel counts outside 1..8 are clamped into that range.
inline int ClampChannels(int channels)
{
    return channels < 1 ? 1 : (channels > kMaxChannels ? kMaxChannels : channels);
}

// Samples per engine frame for a profile of `channels` channels: at least two.
inline int EngineFrameWidth(int channels)
{
    const int c = ClampChannels(channels);
    return c < 2 ? 2 : c;
}

// Bytes one device sample takes for a sample size in bits; 0 for a size other than 16, 24, 32.
inline int BytesPerSample(int bits)
{
    return bits == 16 ? 2 : (bits == 24 ? 3 : (bits == 32 ? 4 : 0));
}

// Device samples (little-endian) to 32-bit: 16-bit samples are shifted left by 16, packed 24-bit
// samples take the upper three bytes (low byte zero), 32-bit samples are copied. An unknown
// sample size gives silence. src holds samples x BytesPerSample(bits) bytes (any alignment).
void DeviceToInt32(const uint8_t* src, int bits, int32_t samples, int32_t* dst);

// 32-bit samples to device samples (little-endian) from their upper bytes: 16 bits take the upper
// two bytes, 24 bits the upper three, 32 bits all four. An unknown size writes nothing.
void Int32ToDevice(const int32_t* src, int32_t samples, int bits, uint8_t* dst);

// Maps `frames` frames of d device channels onto engine frames of e channels (both clamped),
// writing frames x EngineFrameWidth(e) samples to dst:
//   d == e: copied (a mono device with a mono profile writes each sample twice);
//   d < e:  the d samples, then zeros, except that a mono device fills the first two channels;
//   d > e:  the first max(e, 2) device channels (a mono profile takes channel 0 twice when
//           d > 2, and both samples as they are when d == 2).
void MapDeviceToEngine(const int32_t* src, int32_t frames, int d, int e, int32_t* dst);

// The mono rule of a stereo output: mode 1 silences the right sample of every frame, mode 2 the
// left. Nothing for other channel counts or modes.
void ApplyMonoRule(int32_t* frames, int32_t count, int channels, int mode);

}  // namespace audioconv
