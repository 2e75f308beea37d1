// The hand-over allocates nothing on the device thread: 200 calls in each direction, in every
// sample size, after one warm-up call, under the allocation guard, with both record taps and the
// play counters running. The engine's calls and the recorder's write are the fixed-array
// stand-ins of the fixture, so only the hand-over's own work is counted.
#include <gtest/gtest.h>
#include <vector>

#include "handover_fixture.h"
#include "rt_allocation_guard.h"

namespace handover_rt_test {

namespace {

class HandoverRt : public HandoverFixture, public testing::WithParamInterface<int> {};

TEST_P(HandoverRt, NoAllocationInEitherDirection)
{
    const int bits = GetParam();
    SetInput(bits, 2, 2);
    SetOutput(bits, 2);
    lib_->micLive = true;
    lib_->monoOutput = 1;
    lib_->recording = true;
    lib_->recordWriteCall = &RecordStandIn::Write;
    lib_->recordFile = RecordStandIn::File(0);
    lib_->recordFileIn = RecordStandIn::File(1);
    lib_->recordRate = 48000;
    lib_->playing = true;
    lib_->playRate = 44100;
    lib_->playRemaining = 44100 * 60;
    std::vector<uint8_t> in(480 * 2 * bits / 8, 0x21);
    std::vector<uint8_t> out(in.size());
    ASSERT_EQ(int(in.size()), Input(in));
    ASSERT_EQ(int(out.size()), Output(out));

    long count = 0;
    {
        RtAllocationGuard guard;
        for (int i = 0; i < 200; ++i) {
            lib_->AudioInputBuffer(reinterpret_cast<const int*>(in.data()), int(in.size()));
            lib_->AudioOutputBuffer(reinterpret_cast<int*>(out.data()), int(out.size()));
        }
        count = guard.count();
    }
    EXPECT_EQ(0, count);
    EXPECT_EQ(201, StandIn::inputCalls);
    EXPECT_EQ(201, StandIn::outputCalls);
    EXPECT_EQ(201, RecordStandIn::calls[0]);
    EXPECT_EQ(201, RecordStandIn::calls[1]);
    EXPECT_GT(lib_->playPosition.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Bits, HandoverRt, testing::Values(16, 24, 32), [](const auto& i) {
    return "Bits" + std::to_string(i.param);
});

}  // namespace

}  // namespace handover_rt_test
