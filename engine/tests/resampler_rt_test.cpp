// The converter and the scrambler on the real-time threads allocate nothing: the receiver's
// set-up on the decoding thread into storage reserved at its creation, every conversion call,
// and the encoder's 16-byte stream token.
#include <gtest/gtest.h>
#include <vector>

#include "resampler.h"
#include "rt_allocation_guard.h"
#include "scrambler.h"

namespace resampler_rt_test {

namespace {

TEST(SrcRealTime, ReservedSetUpAndConversionAllocateNothing)
{
    SrcState s;  // the receiver's, reserved when the receiver is made
    ASSERT_EQ(kSrcOk,
              SrcReserve(&s,
                         SrcCoefficientsBound(48000, 48000),
                         SrcInputSamplesFor(48000, 48000, 8, 1, 4096)));
    std::vector<int32_t> packet(960 * 2, 1 << 28);
    std::vector<int32_t> out(4096 * 8);
    int32_t made = 0;
    RtAllocationGuard guard;
    for (const int32_t rate : {8000, 16000, 22050, 44100, 32000, 48000}) {
        ASSERT_EQ(kSrcOk, SrcInitReserved(&s, rate, 48000, 2));
        for (int i = 0; i < 20; ++i) {
            int32_t room = 0;
            int32_t* space = SrcInputSpace(&s, &room);
            ASSERT_GE(room, 960);
            std::copy(packet.begin(), packet.end(), space);
            ASSERT_EQ(kSrcOk, SrcCommitInput(&s, 960));
            ASSERT_GE(SrcConvertBufferedAll(&s, out.data(), 4096), 0);
        }
        ASSERT_GE(SrcConvertStereoShared(&s, packet.data(), 960, out.data(), 4096, &made), 0);
        ASSERT_GE(SrcConvertMono(&s, packet.data(), 1920, out.data(), 100), 0);
        ASSERT_GE(SrcConvertMulti(&s, packet.data(), 240, out.data(), 100, 8), 0);
        ASSERT_EQ(kSrcOk, SrcAppendInput(&s, packet.data(), 960));
        ASSERT_EQ(480, SrcConvertBuffered(&s, out.data(), 480));
    }
    EXPECT_EQ(0, guard.count());
}

TEST(ScramblerRealTime, StreamTokenAllocatesNothing)
{
    Scrambler s(3);
    const uint8_t key[] = "stream key";
    uint8_t token[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    RtAllocationGuard guard;
    s.SetKey(key, sizeof key - 1);
    for (int i = 0; i < 100; ++i) {
        const uint8_t* x = s.Scramble(token, sizeof token);
        ASSERT_NE(nullptr, x);
        token[0] = x[5];
    }
    EXPECT_EQ(0, guard.count());
}

}  // namespace

}  // namespace resampler_rt_test
