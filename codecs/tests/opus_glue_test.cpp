// Opus glue: mode bits to libopus settings, refused rates and frame counts, the 16-bit
// conversion both ways, and bad packets.
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <opus/opus.h>
#include <random>
#include <vector>

#include "opus_aac_signal.h"
#include "opus_glue.h"

namespace opus_glue_test {

namespace {

using opus_aac_test::FrequencyHz;
using opus_aac_test::LevelDb;
using opus_aac_test::ToneFrames;

// Drives the Opus glue through its open, encode and decode calls and compares the results with
// libopus itself, with known tones, or with buffers prefilled with a marker. Encoders open from a
// rate, bit rate, channel count and mode word, while a decoder opens from the first packet and
// returns its channel count. Most decoding tests therefore encode a good packet first. The two
// holder structs own one state each and close it on scope exit, also when an ASSERT_ leaves the
// test early.
struct Enc {
    std::unique_ptr<OpusEncoderState> s = std::make_unique<OpusEncoderState>();
    ~Enc() { OpusCloseEncoder(s.get()); }
};
// The destructor body runs before the member s is freed, so the close sees a live state. It also
// runs on a state whose open failed, as with "none" in the bad packet test.
struct Dec {
    std::unique_ptr<OpusDecoderState> s = std::make_unique<OpusDecoderState>();
    ~Dec() { OpusCloseDecoder(s.get()); }
};

int32_t Get(OpusEncoder* e, int request)
{
    // The ctl's result is not checked; if the request fails and leaves v alone, -12345 matches no
    // value expected in these tests.
    opus_int32 v = -12345;
    opus_encoder_ctl(e, request, &v);
    return v;
}

// Only mode is input. The other numbers are what libopus must report after the open.
struct ModeCase {
    const char* name;
    int32_t mode;
    int32_t application;
    int32_t dtx;
    int32_t loss;
    int32_t vbr;
};

class OpusMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(OpusMode, BitsReadBackThroughTheEncoder)
{
    const ModeCase& c = GetParam();
    Enc enc;
    ASSERT_EQ(0, OpusOpenEncoder(enc.s.get(), 48000, 64000, 1, c.mode));
    ASSERT_NE(nullptr, enc.s->encoder);
    // The open returns 0 even when libopus refuses a single setting, so that has to be checked
    // separately here.
    EXPECT_EQ(0, enc.s->refusedSetting);
    EXPECT_EQ(c.application, Get(enc.s->encoder, OPUS_GET_APPLICATION_REQUEST));
    EXPECT_EQ(c.dtx, Get(enc.s->encoder, OPUS_GET_DTX_REQUEST));
    EXPECT_EQ(c.loss, Get(enc.s->encoder, OPUS_GET_PACKET_LOSS_PERC_REQUEST));
    EXPECT_EQ(c.vbr, Get(enc.s->encoder, OPUS_GET_VBR_REQUEST));
    EXPECT_EQ(64000, Get(enc.s->encoder, OPUS_GET_BITRATE_REQUEST));
}

// 0x09 is 1 | (1 << 3): application bits 1 for VoIP and a loss of 1 %. Both 2 and 3 in the low
// bits give audio. 100 << 3 is 800, which stays below 0x400, so the highest valid loss leaves
// variable bit rate on.
INSTANTIATE_TEST_SUITE_P(
    Table,
    OpusMode,
    ::testing::Values(ModeCase{"voip_loss_1", 0x09, OPUS_APPLICATION_VOIP, 0, 1, 1},
                      ModeCase{"lowdelay_dtx", 0x04, OPUS_APPLICATION_RESTRICTED_LOWDELAY, 1, 0, 1},
                      ModeCase{"audio", 0x02, OPUS_APPLICATION_AUDIO, 0, 0, 1},
                      ModeCase{"audio_3", 0x03, OPUS_APPLICATION_AUDIO, 0, 0, 1},
                      ModeCase{"cbr_audio", 0x402, OPUS_APPLICATION_AUDIO, 0, 0, 0},
                      ModeCase{"loss_100", 2 | (100 << 3), OPUS_APPLICATION_AUDIO, 0, 100, 1}),
    [](const ::testing::TestParamInfo<ModeCase>& i) { return std::string(i.param.name); });

TEST(OpusGlue, RefusedRateFailsTheOpenAndLeavesNoEncoder)
{
    Enc enc;
    ASSERT_EQ(0, OpusOpenEncoder(enc.s.get(), 48000, 64000, 2, 2));
    // 44100 Hz is not a rate libopus accepts. The state already holds a working encoder at this
    // point, and the failed open must not leave that one behind.
    EXPECT_EQ(OPUS_BAD_ARG, OpusOpenEncoder(enc.s.get(), 44100, 64000, 2, 2));
    EXPECT_EQ(nullptr, enc.s->encoder);
    std::vector<int32_t> frame(1920);
    uint8_t out[1500];
    // Encoding without an encoder gives 0, not an error code.
    EXPECT_EQ(0, OpusEncodeFrame(enc.s.get(), frame.data(), 960, 2, out, sizeof(out)));
}

TEST(OpusGlue, RefusedLossIsReportedAndLibopusKeepsItsSetting)
{
    Enc enc;
    // A loss of 120 lies above libopus's limit of 100. The open succeeds all the same, and the
    // loss stays at libopus's default of 0.
    ASSERT_EQ(0, OpusOpenEncoder(enc.s.get(), 48000, 64000, 1, 1 | (120 << 3)));
    EXPECT_EQ(OPUS_BAD_ARG, enc.s->refusedSetting);
    EXPECT_EQ(0, Get(enc.s->encoder, OPUS_GET_PACKET_LOSS_PERC_REQUEST));
}

TEST(OpusGlue, FrameCountsThatAreNoOpusDurationCopyNothing)
{
    Enc enc;
    ASSERT_EQ(0, OpusOpenEncoder(enc.s.get(), 48000, 128000, 2, 2));
    // Large enough for 200 ms of stereo: a refused count must not read or copy any of it.
    std::vector<int32_t> frame(2 * 9600, 1 << 28);
    uint8_t out[kOpusMaxPacketBytes];
    // Each 16-bit work sample becomes 0x5A5A. A copied input sample would be (1 << 28) >> 16 =
    // 0x1000, so even one copied frame would show in work[0].
    std::memset(enc.s->work, 0x5A, sizeof(enc.s->work));
    // At 48 kHz, 1440 frames are 30 ms and 9600 are 200 ms, neither of them an Opus duration; 961
    // is one frame more than 20 ms.
    for (int32_t frames : {1440, 9600, 0, -960, 961}) {
        EXPECT_EQ(OPUS_BAD_ARG,
                  OpusEncodeFrame(enc.s.get(), frame.data(), frames, 2, out, sizeof(out)))
            << frames;
    }
    EXPECT_EQ(0x5A5A, static_cast<uint16_t>(enc.s->work[0]));
    // A valid duration is still refused when the channel count differs from the one the encoder
    // was opened with.
    EXPECT_EQ(OPUS_BAD_ARG, OpusEncodeFrame(enc.s.get(), frame.data(), 960, 1, out, sizeof(out)));
    // These are 2.5, 5, 10, 20, 40, 60 and 120 ms. The same durations scale with the rate, so 20
    // frames at 8000 Hz are 2.5 ms.
    for (int32_t frames : {120, 240, 480, 960, 1920, 2880, 5760})
        EXPECT_GT(OpusEncodeFrame(enc.s.get(), frame.data(), frames, 2, out, sizeof(out)), 0)
            << frames;
    EXPECT_TRUE(IsOpusFrameCount(8000, 20));
    EXPECT_FALSE(IsOpusFrameCount(48000, 1000));
    EXPECT_FALSE(IsOpusFrameCount(48000, 7680));  // 160 ms
}

TEST(OpusGlue, InputIsTheUpperSixteenBitsWithoutRounding)
{
    // The same encoder settings on -1 in 16 bits directly: a rounding conversion would send 0.
    Enc enc;
    ASSERT_EQ(0, OpusOpenEncoder(enc.s.get(), 48000, 64000, 1, 2));
    int error = 0;
    OpusEncoder* ref = opus_encoder_create(48000, 1, OPUS_APPLICATION_AUDIO, &error);
    ASSERT_EQ(OPUS_OK, error);
    opus_encoder_ctl(ref, OPUS_SET_BITRATE(64000));
    opus_encoder_ctl(ref, OPUS_SET_DTX(0));
    opus_encoder_ctl(ref, OPUS_SET_PACKET_LOSS_PERC(0));
    std::vector<int32_t> frame(960);
    std::vector<int16_t> frame16(960);
    for (int32_t i = 0; i < 960; ++i) {
        // The three values shift down to -1, 32767 and -1. Rounding would turn the first and third
        // into 0 and push the second past the 16-bit range.
        frame[i] = (i % 3 == 0) ? -1 : (i % 3 == 1 ? 0x7FFF0000 + 0xFFFF : -0x10000 + 0x8000);
        frame16[i] = static_cast<int16_t>(frame[i] >> 16);
    }
    ASSERT_EQ(-1, frame16[0]);
    uint8_t a[kOpusMaxPacketBytes];
    uint8_t b[kOpusMaxPacketBytes];
    // Both encoders carry state from frame to frame, so they must see the same input in the same
    // order for their packets to stay equal byte for byte.
    for (int round = 0; round < 3; ++round) {
        const int32_t na = OpusEncodeFrame(enc.s.get(), frame.data(), 960, 1, a, sizeof(a));
        const int32_t nb = opus_encode(ref, frame16.data(), 960, b, sizeof(b));
        ASSERT_GT(na, 0);
        ASSERT_EQ(nb, na);
        EXPECT_EQ(0, std::memcmp(a, b, na));
    }
    EXPECT_EQ(-1, enc.s->work[0]);
    opus_encoder_destroy(ref);
}

TEST(OpusGlue, MonoPacketOpensMonoDecoderAndToneComesBack)
{
    Enc enc;
    ASSERT_EQ(0, OpusOpenEncoder(enc.s.get(), 48000, 64000, 1, 2));
    Dec dec;
    std::vector<int32_t> decoded;
    uint8_t packet[kOpusMaxPacketBytes];
    std::vector<int32_t> out(kOpusMaxFrames * 2);
    for (int32_t k = 0; k < 25; ++k) {
        // The start offset of 960 * k keeps the sine's phase continuous across packets.
        const auto frame = ToneFrames(960, 1, 48000, 1000.0, -6.0, 960 * k);
        const int32_t n =
            OpusEncodeFrame(enc.s.get(), frame.data(), 960, 1, packet, sizeof(packet));
        ASSERT_GT(n, 0);
        if (k == 0) {
            ASSERT_EQ(1, OpusOpenDecoder(dec.s.get(), packet, n));
        }
        int32_t all = 0;
        const int32_t frames =
            OpusDecodePacket(dec.s.get(), out.data(), kOpusMaxFrames, n, packet, &all);
        ASSERT_EQ(960, frames);
        ASSERT_EQ(960, all);
        decoded.insert(decoded.end(), out.begin(), out.begin() + frames);
    }
    // The first 4800 frames, 100 ms, are skipped so that the codec's start-up does not disturb the
    // measurement. LevelDb reports a sine's peak, so it compares directly with the -6 dBFS given
    // to ToneFrames.
    EXPECT_NEAR(1000.0, FrequencyHz(decoded, 1, 0, 4800, 48000), 2.0);
    EXPECT_NEAR(-6.0, LevelDb(decoded, 1, 0, 4800), 0.5);
    // Engine samples: the low 16 bits are zero.
    for (size_t i = 0; i < decoded.size(); i += 97)
        EXPECT_EQ(0, decoded[i] & 0xFFFF);
}

TEST(OpusGlue, OutputBeyondMaxFramesIsNeverWritten)
{
    Enc enc;
    ASSERT_EQ(0, OpusOpenEncoder(enc.s.get(), 48000, 128000, 2, 2));
    const auto frame = ToneFrames(2880, 2, 48000, 1000.0, -6.0);
    uint8_t packet[kOpusMaxPacketBytes];
    const int32_t n = OpusEncodeFrame(enc.s.get(), frame.data(), 2880, 2, packet, sizeof(packet));
    ASSERT_GT(n, 0);
    Dec dec;
    ASSERT_EQ(2, OpusOpenDecoder(dec.s.get(), packet, n));
    std::vector<int32_t> out(2 * 2880, 0x11111111);
    int32_t all = 0;
    // The return value counts the frames written, while all receives the packet's full length. 100
    // stereo frames fill 200 values, so the marker must survive from index 200 on.
    EXPECT_EQ(100, OpusDecodePacket(dec.s.get(), out.data(), 100, n, packet, &all));
    EXPECT_EQ(2880, all);
    for (size_t i = 200; i < out.size(); ++i)
        ASSERT_EQ(0x11111111, out[i]) << i;
}

TEST(OpusGlue, BadPacketsGiveNothingAndLeaveTheOutput)
{
    Enc enc;
    ASSERT_EQ(0, OpusOpenEncoder(enc.s.get(), 48000, 64000, 2, 2));
    const auto frame = ToneFrames(960, 2, 48000, 1000.0, -6.0);
    uint8_t good[kOpusMaxPacketBytes];
    const int32_t n = OpusEncodeFrame(enc.s.get(), frame.data(), 960, 2, good, sizeof(good));
    ASSERT_GT(n, 2);
    Dec dec;
    ASSERT_EQ(2, OpusOpenDecoder(dec.s.get(), good, n));

    std::vector<uint8_t> overlong(1500, 0);
    // The mask 0xFC keeps the configuration and stereo bits and clears the two-bit frame code. An
    // Opus frame holds at most 1275 bytes, so 1499 is too long.
    overlong[0] = static_cast<uint8_t>(good[0] & 0xFC);  // one frame of 1499 bytes
    // Code 2 stores the first frame's length, and a length byte of 252 or more needs a second one,
    // which is absent.
    std::vector<uint8_t> code2Short = {static_cast<uint8_t>((good[0] & 0xFC) | 2), 0xFF};
    std::vector<uint8_t> code3NoFrames = {static_cast<uint8_t>((good[0] & 0xFC) | 3), 0x00};
    // 0x3F asks for 63 frames; at 20 ms each that is 1260 ms, far above the 120 ms limit of a
    // packet.
    std::vector<uint8_t> code3Overflow = {static_cast<uint8_t>((good[0] & 0xFC) | 3), 0x3F};
    std::vector<uint8_t> odd(good, good + n);
    odd[0] = static_cast<uint8_t>(good[0] | 1);  // code 1 needs an even remainder
    // The bytes after the first must be odd in number: with n = 161 the remainder is 160, so one
    // byte is added.
    if ((n - 1) % 2 == 0)
        odd.push_back(0);
    const std::vector<std::vector<uint8_t>> bad = {
        {}, overlong, code2Short, code3NoFrames, code3Overflow, odd};
    // The marker's low 16 bits are not zero, whereas decoded samples have them zero, so any
    // written sample is noticed.
    std::vector<int32_t> out(kOpusMaxFrames * 2, 0x2468ACE0);
    for (size_t k = 0; k < bad.size(); ++k) {
        EXPECT_EQ(0,
                  OpusDecodePacket(dec.s.get(),
                                   out.data(),
                                   kOpusMaxFrames,
                                   static_cast<int32_t>(bad[k].size()),
                                   bad[k].data(),
                                   nullptr))
            << k;
        for (int32_t v : out)
            ASSERT_EQ(0x2468ACE0, v) << k;
    }
    // A bad first packet opens nothing, and decoding without a decoder gives 0.
    Dec none;
    EXPECT_LT(OpusOpenDecoder(none.s.get(), code3NoFrames.data(), 2), 0);
    EXPECT_LT(OpusOpenDecoder(none.s.get(), nullptr, 0), 0);
    EXPECT_EQ(nullptr, none.s->decoder);
    EXPECT_EQ(0, OpusDecodePacket(none.s.get(), out.data(), kOpusMaxFrames, n, good, nullptr));
    // Random bytes: whatever libopus makes of them stays inside the output.
    std::mt19937 rng(39);
    // Room for 480 stereo frames, followed by 16 marker values that must stay intact. The decoder
    // is the one that has just refused the bad packets.
    std::vector<int32_t> small(2 * 480 + 16, 0x13579BDF);
    for (int k = 0; k < 500; ++k) {
        std::vector<uint8_t> p(1 + rng() % 400);
        for (auto& b : p)
            b = static_cast<uint8_t>(rng());
        const int32_t f = OpusDecodePacket(
            dec.s.get(), small.data(), 480, static_cast<int32_t>(p.size()), p.data(), nullptr);
        // Errors also arrive as 0, so a negative count would be a failure.
        ASSERT_GE(f, 0);
        ASSERT_LE(f, 480);
        for (size_t i = 2 * 480; i < small.size(); ++i)
            ASSERT_EQ(0x13579BDF, small[i]);
    }
}

}  // namespace

}  // namespace opus_glue_test
