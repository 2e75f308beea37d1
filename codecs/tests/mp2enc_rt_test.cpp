// The Layer II encoder allocates nothing while coding: the encode worker calls it once per frame.
#include <cstdint>
#include <gtest/gtest.h>

#include "mp2enc.h"
#include "rt_allocation_guard.h"

namespace mp2enc_rt_test {

namespace {

int32_t Drop(void*, const uint8_t*, int32_t length)
{
    return length;
}

TEST(Mp2RealTime, CodingAllocatesNothing)
{
    static Mp2Encoder enc;
    ASSERT_EQ(kMp2Ok, Mp2OpenEncoder(&enc, Drop, nullptr, 1, 11, 1));
    uint32_t seed = 5;
    {
        RtAllocationGuard guard;
        for (int32_t f = 0; f < 20; ++f) {
            for (int32_t i = 0; i < kMp2FrameSamples; ++i) {
                seed = seed * 1664525u + 1013904223u;
                enc.input[0][i] = static_cast<int16_t>(seed >> 16);
                enc.input[1][i] = static_cast<int16_t>(f % 2 ? 0 : (i % 64) * 500);
            }
            Mp2EncodeFrame(&enc);
        }
        EXPECT_EQ(0, guard.count());
    }
    Mp2CloseEncoder(&enc);
}

}  // namespace

}  // namespace mp2enc_rt_test
