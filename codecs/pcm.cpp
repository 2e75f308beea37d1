#include "pcm.h"

void PackL16(const int32_t* samples, int32_t count, uint8_t* out)
{
    for (int32_t i = 0; i < count; ++i) {
        int64_t v = (static_cast<int64_t>(samples[i]) + 32768) >> 16;
        if (v > 32767)
            v = 32767;
        const uint16_t u = static_cast<uint16_t>(v);
        out[2 * i] = static_cast<uint8_t>(u >> 8);
        out[2 * i + 1] = static_cast<uint8_t>(u);
    }
}

void PackL24(const int32_t* samples, int32_t count, uint8_t* out)
{
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t u = static_cast<uint32_t>(samples[i]);
        out[3 * i] = static_cast<uint8_t>(u >> 24);
        out[3 * i + 1] = static_cast<uint8_t>(u >> 16);
        out[3 * i + 2] = static_cast<uint8_t>(u >> 8);
    }
}

int32_t UnpackL16(const uint8_t* in, int32_t bytes, int32_t* samples)
{
    const int32_t n = bytes > 0 ? bytes / 2 : 0;
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t u =
            (static_cast<uint32_t>(in[2 * i]) << 24) | (static_cast<uint32_t>(in[2 * i + 1]) << 16);
        samples[i] = static_cast<int32_t>(u);
    }
    return n;
}

int32_t UnpackL24(const uint8_t* in, int32_t bytes, int32_t* samples)
{
    const int32_t n = bytes > 0 ? bytes / 3 : 0;
    for (int32_t i = 0; i < n; ++i) {
        const uint32_t u = (static_cast<uint32_t>(in[3 * i]) << 24) |
                           (static_cast<uint32_t>(in[3 * i + 1]) << 16) |
                           (static_cast<uint32_t>(in[3 * i + 2]) << 8);
        samples[i] = static_cast<int32_t>(u);
    }
    return n;
}
