// Linear PCM payloads: big-endian packing, saturating 16-bit rounding, whole samples only.
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

#include "pcm.h"

namespace pcm_test {

namespace {

// Checks the packers and unpackers against hand-written bytes at the ends of the 32-bit range. L16
// rounds to the nearest value while L24 drops the low byte, so only L24 input with a zero low byte
// returns exactly. The unpackers return the number of samples written.
TEST(LinearPcm, L16RoundsAndSaturates)
{
    // Rounding adds 0x8000 before the shift: -1 becomes 0x7FFF and so 0, and 0x7FFF7FFF becomes
    // 0x7FFFFFFF, the largest sum that still fits.
    const int32_t in[] = {0,
                          0x12345678,
                          std::numeric_limits<int32_t>::max(),  // would wrap to -32768 unsaturated
                          std::numeric_limits<int32_t>::min(),
                          0x7FFF7FFF,
                          -1};
    uint8_t out[12];
    PackL16(in, 6, out);
    const uint8_t expected[12] = {
        0x00, 0x00, 0x12, 0x34, 0x7F, 0xFF, 0x80, 0x00, 0x7F, 0xFF, 0x00, 0x00};
    EXPECT_EQ(0, std::memcmp(expected, out, sizeof out));
}

TEST(LinearPcm, L24TakesTheUpperBytesAndRoundTrips)
{
    const int32_t in[] = {0x12345678, std::numeric_limits<int32_t>::min(), -256};
    uint8_t out[9];
    PackL24(in, 3, out);
    const uint8_t expected[9] = {0x12, 0x34, 0x56, 0x80, 0x00, 0x00, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(0, std::memcmp(expected, out, sizeof out));
    int32_t back[3];
    ASSERT_EQ(3, UnpackL24(out, 9, back));
    EXPECT_EQ(0x12345600, back[0]);
    EXPECT_EQ(std::numeric_limits<int32_t>::min(), back[1]);
    EXPECT_EQ(-256, back[2]);
}

TEST(LinearPcm, PartialSamplesAndBadCountsDecodeNothingExtra)
{
    // Five bytes hold two L16 samples or one L24 sample; the rest is ignored, and the 7 in out[2]
    // proves it.
    const uint8_t bytes[] = {0x80, 0x00, 0x7F, 0xFF, 0x01};
    int32_t out[3] = {7, 7, 7};
    EXPECT_EQ(2, UnpackL16(bytes, 5, out));
    EXPECT_EQ(std::numeric_limits<int32_t>::min(), out[0]);
    EXPECT_EQ(0x7FFF0000, out[1]);
    EXPECT_EQ(7, out[2]);
    EXPECT_EQ(0, UnpackL16(bytes, -4, out));
    EXPECT_EQ(1, UnpackL24(bytes, 5, out));
    EXPECT_EQ(0, UnpackL24(bytes, 2, out));
}

}  // namespace

}  // namespace pcm_test
