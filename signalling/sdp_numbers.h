// Numbers read from SDP text, shared by the SIP session's readers of a peer's SDP and the reader of
// stored SDP profiles: one saturating decimal reader and the ranges a peer may name.
// Internal to signalling/.
#pragma once

#include <cstdint>

// Clock rates and channel counts a peer may name; anything else is refused with its line.
constexpr int32_t kMaxRate = 1000000;  // [Hz]; MPA's clock is 90000
constexpr int32_t kMaxChannels = 8;
constexpr int32_t kMaxBitrate = 10000000;  // [bit/s]

// A decimal number at *p, saturated at 999999999 (above every range checked here); advances *p
// past its digits. False without a digit.
inline bool ReadNumber(const char** p, int32_t* value)
{
    const char* s = *p;
    int32_t v = 0;
    while (*s >= '0' && *s <= '9') {
        v = v >= 100000000 ? 999999999 : v * 10 + (*s - '0');
        ++s;
    }
    if (s == *p)
        return false;
    *value = v;
    *p = s;
    return true;
}

// A whole text that is a number in [lo, hi].
inline bool NumberIn(const char* text, int32_t lo, int32_t hi, int32_t* value)
{
    if (text == nullptr)
        return false;
    const char* p = text;
    int32_t v = 0;
    if (!ReadNumber(&p, &v) || *p != '\0' || v < lo || v > hi)
        return false;
    *value = v;
    return true;
}

// MPEG audio sends at the rate its samplerate parameter names; MPA's 90000 Hz is only the clock.
// Any rate Layer II does not have gives 48000.
inline int32_t MpaRate(int32_t rate)
{
    switch (rate) {
    case 16000:
    case 22050:
    case 24000:
    case 32000:
    case 44100:
    case 48000: return rate;
    default: return 48000;
    }
}
