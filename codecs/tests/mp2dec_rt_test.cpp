// Layer II decoding allocates nothing, from the open on: the thread that decodes calls it once
// per frame, good frames and damaged ones alike.
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <vector>

#include "mp2dec.h"
#include "rt_allocation_guard.h"

namespace mp2dec_rt_test {

namespace {

TEST(Mp2RealTime, OpenDecodeAndCloseAllocateNothing)
{
    auto d = std::make_unique<Mp2Decoder>();
    std::vector<uint8_t> frame(1729);
    std::mt19937 prng(9);
    for (auto& b : frame)
        b = static_cast<uint8_t>(prng());
    std::vector<int32_t> out(2 * kMp2FrameSamples);
    RtAllocationGuard guard;
    const uint8_t headers[][4] = {
        {0xFF, 0xFD, 0xC4, 0x00},  // 48 kHz 256 kbit/s stereo
        {0xFF, 0xFC, 0x84, 0x80},  // 48 kHz 128 kbit/s dual channel with CRC
        {0xFF, 0xF5, 0x84, 0xC0},  // 24 kHz 64 kbit/s mono
        {0xFF, 0xFD, 0xEA, 0x40},  // 32 kHz 384 kbit/s joint stereo, padded
        {0xFF, 0xFB, 0xC4, 0x00},  // Layer III: never handed to libmad
    };
    Mp2OpenDecoder(d.get(), headers[0], 2, 256000);
    for (int k = 0; k < 50; ++k) {
        for (const auto& h : headers) {
            std::copy(h, h + 4, frame.begin());
            const int32_t n = Mp2FrameLength(d.get(), h);
            Mp2DecodeFrame(d.get(), frame.data(), n > 0 ? n : 100, nullptr, out.data());
        }
    }
    Mp2CloseDecoder(d.get());
    EXPECT_EQ(0, guard.count());
    EXPECT_GT(d->counters.decoded.load(), 0);
}

}  // namespace

}  // namespace mp2dec_rt_test
