// Layer II decoding on the thread that decodes allocates nothing once the stream is detected:
// good frames, damaged ones, more frames than fit, and a mode change.
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <vector>

#include "mp2dec.h"
#include "receiver.h"
#include "rt_allocation_guard.h"

namespace receiver_mp2_rt_test {

namespace {

TEST(ReceiverMp2RealTime, DecodingAllocatesNothing)
{
    EngineConfig config;
    ClearEngineConfig(&config);
    config.protocol = kProtocolRtp;
    config.outputRate = 48000;
    config.outputChannels = 2;
    config.blockMs = 10;
    ManualClock clock;
    auto rx = std::make_unique<Receiver>(&config, clock.AsEngineClock());
    std::vector<int32_t> out(Receiver::kConvertedSamples);

    // Frames of 384 bytes (128 kbit/s at 48 kHz): stereo, then joint stereo, then dual channel,
    // each with a few bit allocations set so that they decode to sound.
    std::mt19937 prng(4);
    std::vector<uint8_t> packet;
    for (const uint8_t mode : {uint8_t{0x00}, uint8_t{0x40}, uint8_t{0x80}}) {
        std::vector<uint8_t> f(384);
        for (size_t i = 4; i < f.size(); ++i) {
            const uint32_t r = prng();
            f[i] = static_cast<uint8_t>(i < 40 ? ((r >> 8) % 3 == 0 ? r & 0x11 : 0) : r);
        }
        f[0] = 0xFF;
        f[1] = 0xFD;
        f[2] = 0x84;
        f[3] = mode;
        packet.insert(packet.end(), f.begin(), f.end());
    }
    auto damaged = packet;
    damaged[384] = 0x12;
    // 21 silent frames of 96 bytes (32 kbit/s): more than one decoded packet holds.
    std::vector<uint8_t> many(21 * 96, 0);
    for (size_t at = 0; at < many.size(); at += 96) {
        many[at] = 0xFF;
        many[at + 1] = 0xFD;
        many[at + 2] = 0x14;
    }
    // Detection opens the decoder (and the converter): outside the guard.
    ASSERT_EQ(3 * kMp2FrameSamples,
              rx->DecodeTaken(static_cast<int32_t>(packet.size()),
                              14,
                              packet.data(),
                              out.data(),
                              static_cast<int32_t>(out.size())));
    {
        RtAllocationGuard guard;
        for (int k = 0; k < 20; ++k) {
            for (const auto* p : {&packet, &damaged, &many})
                rx->DecodeTaken(static_cast<int32_t>(p->size()),
                                14,
                                p->data(),
                                out.data(),
                                static_cast<int32_t>(out.size()));
        }
        EXPECT_EQ(0, guard.count());
    }
    EXPECT_GT(rx->Mp2Errors().decoded.load(), 60);
    EXPECT_GT(rx->Mp2Errors().badHeader.load(), 0);
    EXPECT_GT(rx->counters.droppedSamples.load(), 0);
}

}  // namespace

}  // namespace receiver_mp2_rt_test
