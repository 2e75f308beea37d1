#include "sample_convert.h"

#include <cstring>

namespace audioconv {

void DeviceToInt32(const uint8_t* src, int bits, int32_t samples, int32_t* dst)
{
    if (samples <= 0)
        return;
    switch (bits) {
    case 16:
        for (int32_t i = 0; i < samples; ++i) {
            const uint32_t v = uint32_t(src[2 * i]) | uint32_t(src[2 * i + 1]) << 8;
            dst[i] = int32_t(v << 16);
        }
        break;
    case 24:
        for (int32_t i = 0; i < samples; ++i) {
            const uint8_t* p = src + 3 * i;
            const uint32_t v = uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24;
            dst[i] = int32_t(v);
        }
        break;
    case 32: std::memcpy(dst, src, size_t(samples) * sizeof(int32_t)); break;
    default: std::memset(dst, 0, size_t(samples) * sizeof(int32_t)); break;
    }
}

void Int32ToDevice(const int32_t* src, int32_t samples, int bits, uint8_t* dst)
{
    if (samples <= 0)
        return;
    switch (bits) {
    case 16:
        for (int32_t i = 0; i < samples; ++i) {
            const uint32_t v = uint32_t(src[i]);
            dst[2 * i] = uint8_t(v >> 16);
            dst[2 * i + 1] = uint8_t(v >> 24);
        }
        break;
    case 24:
        for (int32_t i = 0; i < samples; ++i) {
            const uint32_t v = uint32_t(src[i]);
            uint8_t* p = dst + 3 * i;
            p[0] = uint8_t(v >> 8);
            p[1] = uint8_t(v >> 16);
            p[2] = uint8_t(v >> 24);
        }
        break;
    case 32: std::memcpy(dst, src, size_t(samples) * sizeof(int32_t)); break;
    default: break;
    }
}

void MapDeviceToEngine(const int32_t* src, int32_t frames, int d, int e, int32_t* dst)
{
    if (frames <= 0)
        return;
    d = ClampChannels(d);
    e = ClampChannels(e);
    const int w = EngineFrameWidth(e);
    if (d == w) {
        // Equal widths: stereo to stereo and beyond, and a stereo device with a mono profile
        // (both samples as they are).
        std::memcpy(dst, src, size_t(frames) * size_t(w) * sizeof(int32_t));
        return;
    }
    for (int32_t f = 0; f < frames; ++f) {
        const int32_t* in = src + size_t(f) * size_t(d);
        int32_t* out = dst + size_t(f) * size_t(w);
        if (d == 1) {
            // A mono device feeds the first two engine samples; further channels are silent.
            out[0] = in[0];
            out[1] = in[0];
            for (int c = 2; c < w; ++c)
                out[c] = 0;
        } else if (d < w) {
            for (int c = 0; c < d; ++c)
                out[c] = in[c];
            for (int c = d; c < w; ++c)
                out[c] = 0;
        } else if (e == 1) {
            // More than two device channels to a mono profile: channel 0, twice.
            out[0] = in[0];
            out[1] = in[0];
        } else {
            for (int c = 0; c < w; ++c)
                out[c] = in[c];
        }
    }
}

void ApplyMonoRule(int32_t* frames, int32_t count, int channels, int mode)
{
    if (channels != 2 || (mode != 1 && mode != 2) || count <= 0)
        return;
    const int at = mode == 1 ? 1 : 0;
    for (int32_t f = 0; f < count; ++f)
        frames[2 * f + at] = 0;
}

}  // namespace audioconv
