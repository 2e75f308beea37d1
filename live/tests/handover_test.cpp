// CLiveLib's audio hand-over with the engine's device calls replaced by stand-ins: block limits,
// silence whenever the engine cannot fill the output, the input's silence and send rules,
// blocks larger than the work buffers, and malformed blocks and formats.
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "appcore.h"
#include "clivelib.h"
#include "handover_fixture.h"

namespace handover_test {

namespace {

using HandoverTest = HandoverFixture;

// --- output ---

TEST_F(HandoverTest, ThirtyTwoBitOutputGetsOneBlockPerCall)
{
    SetOutput(32, 2);
    lib_->config.outputRate = 48000;
    lib_->config.blockMs = 20;
    std::vector<uint8_t> buf(10000, 0xaa);
    // The block limit is 48000 Hz x 20 ms = 960 frames, at 8 bytes each 7680 bytes, so the rest of
    // the 10000 offered bytes must keep their 0xaa.
    EXPECT_EQ(7680, Output(buf));
    EXPECT_EQ(960, StandIn::outputFrames);
    EXPECT_EQ(0x40, buf[3]);
    EXPECT_EQ(0xaa, buf[7680]) << "wrote beyond the block";
}

TEST_F(HandoverTest, OutputWhileTheGateIsClosedIsSilence)
{
    SetOutput(16, 2);
    EngineGateClose(&lib_->engineBusy);
    std::vector<uint8_t> buf(1920, 0xaa);
    // A closed gate still claims the whole block and zeroes it, so the device never plays the
    // stale 0xaa bytes.
    EXPECT_EQ(1920, Output(buf));
    EXPECT_EQ(std::vector<uint8_t>(1920, 0), buf);
    EXPECT_EQ(0, StandIn::outputCalls);

    // Without an engine behind an open gate too.
    EngineGateOpen(&lib_->engineBusy);
    lib_->engineHandle.store(nullptr);
    std::fill(buf.begin(), buf.end(), 0xaa);
    EXPECT_EQ(1920, Output(buf));
    EXPECT_EQ(std::vector<uint8_t>(1920, 0), buf);
}

TEST_F(HandoverTest, ShortEngineOutputLeavesAZeroTail)
{
    SetOutput(24, 2);
    StandIn::outputShortBy = 100;
    std::vector<uint8_t> buf(480 * 6, 0xaa);
    EXPECT_EQ(480 * 6, Output(buf));
    const size_t filled = 380 * 6;
    // Samples are 3 bytes, low byte first, so the 0x40 of 0x40000000 lands in the third byte.
    for (size_t i = 0; i < filled; i += 3)
        ASSERT_EQ(0x40, buf[i + 2]) << i;
    EXPECT_EQ(std::vector<uint8_t>(buf.size() - filled, 0),
              std::vector<uint8_t>(buf.begin() + filled, buf.end()));
}

TEST_F(HandoverTest, MonoOutputOneSilencesTheRight)
{
    SetOutput(16, 2);
    lib_->monoOutput = 1;
    std::vector<uint8_t> buf(16, 0xaa);
    EXPECT_EQ(16, Output(buf));
    // Each 4-byte frame keeps its left sample (0x4000, low byte first) and has its right sample
    // zeroed.
    EXPECT_EQ((std::vector<uint8_t>{0, 0x40, 0, 0, 0, 0x40, 0, 0}),
              std::vector<uint8_t>(buf.begin(), buf.begin() + 8));
}

// A Qt 16-bit stereo buffer above 48 kHz: 20480 samples, more than one work buffer.
TEST_F(HandoverTest, OversizedOutputIsFilledInChunks)
{
    SetOutput(16, 2);
    // The two extra bytes lie outside the size passed to Output and catch a write past the end.
    std::vector<uint8_t> buf(20480 * 2 + 2, 0xaa);
    EXPECT_EQ(20480 * 2, Output(buf, 20480 * 2));
    EXPECT_EQ(10240, StandIn::outputFrames);
    // Counts are in frames, so a stereo call may carry at most 8192; the 10240 frames need at
    // least two calls.
    EXPECT_LE(StandIn::largestOutputCount * 2, 16384);
    for (size_t i = 0; i < 20480 * 2; i += 2)
        ASSERT_EQ(0x40, buf[i + 1]) << i;
    EXPECT_EQ(0xaa, buf[20480 * 2]);
}

// --- input ---

// An 8-channel 24-bit block of 5120 frames: 40960 samples, all delivered to the engine.
TEST_F(HandoverTest, OversizedInputIsConsumedWhole)
{
    SetInput(24, 8, 8);
    // Without a live microphone the engine would be given silence and the sample checks below
    // would fail.
    lib_->micLive = true;
    std::vector<uint8_t> block(5120 * 8 * 3);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = uint8_t(i / 3 + 1);  // sample k carries (k + 1) in all three bytes
    EXPECT_EQ(int(block.size()), Input(block));
    EXPECT_EQ(5120, StandIn::inputFrames);
    EXPECT_LE(StandIn::largestInputCount * 8, 16384);
    // With 8 channels a call holds at most 2048 frames, so the picks include both sides of the
    // first possible chunk border. A 24-bit sample fills the upper three bytes: k = 16387 carries
    // 16388 mod 256 = 4 and arrives as 0x04040400.
    for (int k : {0, 7, 8 * 2047, 8 * 2048 + 3, 40959}) {
        const uint32_t b = uint8_t(k + 1);
        EXPECT_EQ(b << 8 | b << 16 | b << 24, uint32_t(StandIn::seen[k])) << k;
    }
}

// The send flag and the sound are decided separately: a block can be sent as silence, or reach the
// engine with sound and not be sent.
struct SendCase {
    const char* name;
    int32_t callState;
    bool micLive, playing, learning, waiting;
    int32_t send;
    bool sound;  // the device samples reach the engine (else silence)
};

const SendCase kSendCases[] = {
    {"MicOffNotListeningIsSilence", 10, false, false, false, false, 0, false},
    {"MicLiveSends", 10, true, false, false, false, 1, true},
    {"PlayingSendsSilentMic", 10, false, true, false, false, 1, false},
    {"LearningPeerSendsTheMic", 10, false, false, true, false, 1, true},
    {"WaitingSocketsSend", 10, false, false, false, true, 1, false},
    {"NotInACallNeverSends", 9, true, true, true, true, 0, true},
};

class HandoverSend : public HandoverFixture, public testing::WithParamInterface<SendCase> {};

TEST_P(HandoverSend, FollowsCallAndMicrophone)
{
    const SendCase& c = GetParam();
    SetInput(16, 2, 2);
    // Must follow SetInput, which sets callState to 10 itself.
    lib_->callState = c.callState;
    lib_->micLive = c.micLive;
    lib_->playing = c.playing;
    lib_->peerLearning = c.learning;
    lib_->socketsWaiting = c.waiting;
    const std::vector<uint8_t> block = {0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00};
    EXPECT_EQ(8, Input(block));
    EXPECT_EQ(c.send, StandIn::lastSend);
    // 16-bit samples move to the top of the int32, so 1 becomes 0x10000 and 4 becomes 0x40000.
    // StandIn::Reset fills seen with -1, so a 0 here proves that silence was handed over, not that
    // nothing arrived.
    EXPECT_EQ(c.sound ? 0x10000 : 0, StandIn::seen[0]);
    EXPECT_EQ(c.sound ? 0x40000 : 0, StandIn::seen[3]);
}

INSTANTIATE_TEST_SUITE_P(Table, HandoverSend, testing::ValuesIn(kSendCases), [](const auto& i) {
    return std::string(i.param.name);
});

TEST_F(HandoverTest, InputWithoutBackendOrEngine)
{
    SetInput(16, 2, 2);
    const std::vector<uint8_t> block(8, 1);
    audioRunning = false;
    // With audioRunning false the block is refused (0 bytes taken), unlike the closed gate below,
    // which takes all 8 bytes.
    EXPECT_EQ(0, Input(block));
    audioRunning = true;
    EngineGateClose(&lib_->engineBusy);
    EXPECT_EQ(8, Input(block));  // consumed and dropped
    EXPECT_EQ(0, StandIn::inputCalls);
}

// --- malformed blocks and formats ---

TEST_F(HandoverTest, WholeFramesOnlyAndNothingForEmptyBlocks)
{
    SetInput(16, 2, 2);
    SetOutput(16, 2);
    lib_->micLive = true;
    std::vector<uint8_t> in(7, 1);
    EXPECT_EQ(7, Input(in));  // consumed; the broken frame is not handed on
    EXPECT_EQ(1, StandIn::inputFrames);
    std::vector<uint8_t> out(7, 0xaa);
    // Output reports only the whole frame it wrote, 4 of 7 bytes, while input reports the broken
    // frame as consumed too.
    EXPECT_EQ(4, Output(out));
    EXPECT_EQ(0xaa, out[4]);
    for (int size : {0, -4}) {
        EXPECT_EQ(0, lib_->AudioInputBuffer(reinterpret_cast<const int*>(in.data()), size));
        EXPECT_EQ(0, lib_->AudioOutputBuffer(reinterpret_cast<int*>(out.data()), size));
    }
    EXPECT_EQ(0, lib_->AudioInputBuffer(nullptr, 8));
    EXPECT_EQ(0, lib_->AudioOutputBuffer(nullptr, 8));
}

TEST_F(HandoverTest, UnknownSampleSizeIsSilence)
{
    SetInput(20, 2, 2);
    SetOutput(20, 2);
    // The microphone is live, so the silence can only come from the sample size.
    lib_->micLive = true;
    std::vector<uint8_t> in(16, 0x7f);
    EXPECT_EQ(16, Input(in));
    // An unknown size is counted as 4 bytes per sample: 16 bytes / (2 channels x 4) = 2 frames.
    EXPECT_EQ(2, StandIn::inputFrames);
    EXPECT_EQ(0, StandIn::seen[0]);
    std::vector<uint8_t> out(16, 0xaa);
    EXPECT_EQ(16, Output(out));
    EXPECT_EQ(std::vector<uint8_t>(16, 0), out);
}

TEST_F(HandoverTest, ChannelCountsOutOfRangeAreClamped)
{
    // 0 device channels count as one; 12 profile channels as eight.
    SetInput(16, 0, 12);
    lib_->micLive = true;
    std::vector<uint8_t> in = {0x01, 0x00, 0x02, 0x00};
    EXPECT_EQ(4, Input(in));
    EXPECT_EQ(2, StandIn::inputFrames);
    // The single device channel is copied to the first two engine channels and the other six are
    // zero; index 8 starts the second frame.
    EXPECT_EQ((std::vector<int32_t>{0x10000, 0x10000, 0, 0, 0, 0, 0, 0, 0x20000}),
              std::vector<int32_t>(StandIn::seen, StandIn::seen + 9));
    SetOutput(16, 0);  // 0 output channels count as one
    std::vector<uint8_t> out(6, 0xaa);
    EXPECT_EQ(6, Output(out));
    SetOutput(16, 9);  // above 8: eight
    std::vector<uint8_t> big(16 * 2 + 1, 0xaa);
    // Eight channels make 16-byte frames, so two fit into 33 bytes; nine channels would make
    // 18-byte frames and only one would fit.
    EXPECT_EQ(32, Output(big));
    EXPECT_EQ(0xaa, big[32]);
}

TEST_F(HandoverTest, OneMebibyteBlocks)
{
    SetInput(32, 2, 2);
    SetOutput(32, 2);
    lib_->config.blockMs = 0;  // no block limit: the whole mebibyte
    lib_->micLive = true;
    std::vector<uint8_t> in(1 << 20, 0x11);
    EXPECT_EQ(1 << 20, Input(in));
    // Only the frame count is checked: the block has 262144 samples, more than the 65536 that
    // StandIn::seen keeps.
    EXPECT_EQ((1 << 20) / 8, StandIn::inputFrames);
    std::vector<uint8_t> out(1 << 20);
    EXPECT_EQ(1 << 20, Output(out));
    EXPECT_EQ((1 << 20) / 8, StandIn::outputFrames);
}

}  // namespace

}  // namespace handover_test
