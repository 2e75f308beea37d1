// The ULCC coders allocate nothing while coding: codecs 11 and 12 are encoded inside the audio
// input callback, and every decoder runs on the audio output thread.
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

#include "rt_allocation_guard.h"
#include "ulcc.h"

namespace ulcc_rt_test {

namespace {

// Codes and decodes 200 rounds of stereo ULCC, stereo ULCC-24 and ULCC-s under one allocation
// guard. Inputs, buffers and coder states are set up before the guard starts. The three pairs
// share one byte buffer, so each decode must directly follow its own encode.
TEST(UlccRealTime, CodingAllocatesNothing)
{
    std::vector<int32_t> frame(1024);
    // The multiplier scatters the samples over -2^30 to 2^30 - 1, half of full scale.
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<int32_t>((i * 2654435761u) & 0x7FFFFFFF) - (1 << 30);
    std::vector<int16_t> pcm16(1024);
    for (size_t i = 0; i < pcm16.size(); ++i)
        pcm16[i] = static_cast<int16_t>(frame[i] >> 16);
    uint8_t bytes[1024];
    int16_t out16[1024];
    int32_t out32[1024];
    UlccEncoderState e16, e24;
    UlccDecoderState d16, d24, ds;
    UlccsEncoderState es;
    UlccResetEncoder(&e16, 2, 16);
    UlccResetEncoder(&e24, 2, 24);
    UlccResetDecoder(&d16, 2, 16);
    UlccResetDecoder(&d24, 2, 24);
    UlccsResetEncoder(&es);
    UlccsResetDecoder(&ds);
    {
        RtAllocationGuard guard;
        for (int block = 0; block < 200; ++block) {
            // 1024 values are 512 stereo frames, or 16 blocks of 32: 16 * 41 = 656 bytes, and 16 *
            // 45 = 720 for 24 bits.
            ASSERT_EQ(656, UlccEncode16(pcm16.data(), 1024, bytes, &e16));
            ASSERT_EQ(512, UlccDecode16(bytes, out16, 656, &d16));
            ASSERT_EQ(720, UlccEncode24(frame.data(), 1024, bytes, &e24));
            ASSERT_EQ(512, UlccDecode24(bytes, out32, 720, &d24));
            // Decimation by 5 leaves 192 of the 960 samples, two blocks of 96 samples and 64 bytes
            // each.
            ASSERT_EQ(128, UlccsEncode(frame.data(), 960, bytes, &es));
            ASSERT_EQ(192, UlccsDecode(bytes, out16, 128, &ds));
        }
        EXPECT_EQ(0, guard.count());
    }
}

}  // namespace

}  // namespace ulcc_rt_test
