// Layer II bit rates: the tables of the two rate classes and the rate the encoder really uses for
// a wanted one. Header only, so that the SIP session (which cannot link the engine) announces in
// its SDP exactly the rate the encoder will send.
#pragma once

#include <cstdint>

// Layer II bit rates [bit/s] by index: MPEG-1 (32, 44.1, 48 kHz) and MPEG-2 (16, 22.05, 24 kHz).
constexpr int32_t kMp2Rates1[14] = {32000,
                                    48000,
                                    56000,
                                    64000,
                                    80000,
                                    96000,
                                    112000,
                                    128000,
                                    160000,
                                    192000,
                                    224000,
                                    256000,
                                    320000,
                                    384000};
constexpr int32_t kMp2Rates2[14] = {8000,
                                    16000,
                                    24000,
                                    32000,
                                    40000,
                                    48000,
                                    56000,
                                    64000,
                                    80000,
                                    96000,
                                    112000,
                                    128000,
                                    144000,
                                    160000};
constexpr int32_t kMp2MaxIndex = 13;
constexpr int32_t kMp2MonoMaxIndex = 9;  // 192 kbit/s: the highest mono MPEG-1 Layer II rate

// The index (0..13, in the table of the rate class: MPEG-1 from 32000 Hz up) that the encoder
// takes for a wanted bitrate: the first rate at or above it, clamped to the table; with MPEG-1,
// pairs that Layer II forbids round to an allowed rate (mono tops out at 192 kbit/s; stereo, that
// is exactly 2 channels, has no 32, 48, 56 or 80 kbit/s).
constexpr int32_t Mp2BitrateIndex(int32_t rateHz, int32_t bitrate, int32_t channels)
{
    const bool mpeg1 = rateHz >= 32000;
    const int32_t* table = mpeg1 ? kMp2Rates1 : kMp2Rates2;
    int32_t index = kMp2MaxIndex;
    for (int32_t i = 0; i < 14; ++i) {
        if (table[i] >= bitrate) {
            index = i;
            break;
        }
    }
    const bool stereo = channels == 2;
    if (mpeg1) {
        if (!stereo && index > kMp2MonoMaxIndex)
            index = kMp2MonoMaxIndex;
        if (stereo && index <= 2)
            index = 3;  // 64 kbit/s
        if (stereo && index == 4)
            index = 5;  // 96 kbit/s
    }
    return index;
}

// The bit rate [bit/s] the encoder sends for a wanted one.
constexpr int32_t Mp2EncoderBitrate(int32_t rateHz, int32_t bitrate, int32_t channels)
{
    return (rateHz >= 32000 ? kMp2Rates1 : kMp2Rates2)[Mp2BitrateIndex(rateHz, bitrate, channels)];
}
