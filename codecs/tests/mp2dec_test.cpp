// Layer II decode glue: frame lengths from each header, reserved fields, the CRC word, the
// longest frames, the channel count kept through mode changes, failed frames leaving the output
// alone, and the bounded log queue.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "mp2dec.h"

namespace mp2dec_test {

namespace {

// Byte 1: 0xFD MPEG-1 Layer II without CRC, 0xFC with; 0xF5 / 0xF4 the same for MPEG-2.
std::vector<uint8_t> Header(uint8_t b1, uint8_t b2, uint8_t b3)
{
    return {0xFF, b1, b2, b3};
}

// A frame of length bytes: header, then seeded bytes. Its data decodes to some signal, the same
// on every run. The first bytes behind the header (bit allocations and scale-factor selection)
// have few bits set, so the samples they announce fit the frame.
std::vector<uint8_t> Frame(const std::vector<uint8_t>& header, int32_t length, uint32_t seed)
{
    std::vector<uint8_t> f(static_cast<size_t>(length));
    std::mt19937 prng(seed);
    for (size_t i = 0; i < f.size(); ++i) {
        const uint32_t r = prng();
        f[i] = static_cast<uint8_t>(i < 40 ? ((r >> 8) % 3 == 0 ? r & 0x11 : 0) : r);
    }
    std::memcpy(f.data(), header.data(), 4);
    return f;
}

bool Audible(const std::vector<int32_t>& v)
{
    int32_t peak = 0;
    for (const int32_t x : v)
        peak = std::max(peak, std::abs(x >> 16));
    return peak > 100;
}

struct LengthCase {
    const char* name;
    uint8_t b1, b2, b3;
    int32_t configured;  // [bit/s] for free format
    int32_t length;      // 0: refused
};

class FrameLength : public testing::TestWithParam<LengthCase> {};

TEST_P(FrameLength, FromTheFramesOwnHeader)
{
    const LengthCase& c = GetParam();
    auto d = std::make_unique<Mp2Decoder>();
    d->bitrate = c.configured;
    d->frameLength = 111;
    const auto h = Header(c.b1, c.b2, c.b3);
    EXPECT_EQ(c.length, Mp2FrameLength(d.get(), h.data()));
    // A refused header leaves the last known length.
    EXPECT_EQ(c.length != 0 ? c.length : 111, d->frameLength);
}

const LengthCase kLengths[] = {
    {"mpeg1_48k_256k", 0xFD, 0xC4, 0x00, 256000, 768},
    {"mpeg1_48k_256k_padded", 0xFD, 0xC6, 0x00, 256000, 769},
    {"mpeg1_44k1_128k", 0xFD, 0x80, 0x00, 128000, 417},
    {"mpeg1_44k1_128k_padded", 0xFD, 0x82, 0x00, 128000, 418},
    {"mpeg2_24k_64k_mono", 0xF5, 0x84, 0xC0, 64000, 384},
    {"mpeg1_32k_384k", 0xFD, 0xE8, 0x00, 64000, 1728},
    {"mpeg1_32k_384k_padded", 0xFD, 0xEA, 0x00, 64000, 1729},
    // The header's own bit rate, not the configured one: 128 kbit/s at 48 kHz.
    {"own_index_beats_configured", 0xFD, 0x84, 0x00, 256000, 384},
    {"free_format_uses_configured", 0xFD, 0x04, 0x00, 256000, 768},
    {"with_crc_same_length", 0xFC, 0xC4, 0x00, 64000, 768},
    {"bitrate_index_15", 0xFD, 0xF4, 0x00, 64000, 0},
    {"sampling_frequency_11", 0xFD, 0xCC, 0x00, 64000, 0},
    {"emphasis_10", 0xFD, 0xC4, 0x02, 64000, 0},
    {"layer_3", 0xFB, 0xC4, 0x00, 64000, 0},
    {"layer_1", 0xFF, 0xC4, 0x00, 64000, 0},
};

INSTANTIATE_TEST_SUITE_P(Headers, FrameLength, testing::ValuesIn(kLengths), [](const auto& i) {
    return std::string(i.param.name);
});

TEST(Mp2Decode, HeaderWithoutSyncByteLeavesTheLengthUnchanged)
{
    auto d = std::make_unique<Mp2Decoder>();
    Mp2OpenDecoder(d.get(), Header(0xFD, 0xC4, 0x00).data(), 2, 256000);
    ASSERT_EQ(768, d->frameLength);
    const uint8_t bad[4] = {0xFE, 0xFD, 0x84, 0x00};
    EXPECT_EQ(0, Mp2FrameLength(d.get(), bad));
    EXPECT_EQ(768, d->frameLength);
    Mp2CloseDecoder(d.get());
}

TEST(Mp2Decode, CrcWordIsSkippedNotChecked)
{
    // The same audio data behind a header without CRC and behind one with a (wrong) CRC word.
    const int32_t n = 768;
    auto plain = Frame(Header(0xFD, 0xC4, 0x00), n, 7);
    std::vector<uint8_t> crc(n, 0);
    std::memcpy(crc.data(), Header(0xFC, 0xC4, 0x00).data(), 4);
    crc[4] = 0x12;  // no CRC over these bits gives 0x1234
    crc[5] = 0x34;
    std::memcpy(crc.data() + 6, plain.data() + 4, n - 6);
    auto a = std::make_unique<Mp2Decoder>();
    auto b = std::make_unique<Mp2Decoder>();
    Mp2OpenDecoder(a.get(), plain.data(), 2, 256000);
    Mp2OpenDecoder(b.get(), crc.data(), 2, 256000);
    std::vector<int32_t> outA(2 * kMp2FrameSamples), outB(2 * kMp2FrameSamples);
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(kMp2DecodeOk, Mp2DecodeFrame(a.get(), plain.data(), n, nullptr, outA.data()));
        ASSERT_EQ(kMp2DecodeOk, Mp2DecodeFrame(b.get(), crc.data(), n, nullptr, outB.data()));
    }
    EXPECT_TRUE(Audible(outA));
    EXPECT_EQ(outA, outB);
    EXPECT_EQ(0, b->counters.badFrame.load());
    Mp2CloseDecoder(a.get());
    Mp2CloseDecoder(b.get());
}

TEST(Mp2Decode, LongestFramesDecode)
{
    // 384 kbit/s at 32 kHz: 1728 bytes, 1729 with padding.
    for (const uint8_t b2 : {uint8_t{0xE8}, uint8_t{0xEA}}) {
        auto d = std::make_unique<Mp2Decoder>();
        const auto h = Header(0xFD, b2, 0x00);
        Mp2OpenDecoder(d.get(), h.data(), 2, 384000);
        const int32_t n = d->frameLength;
        const auto f = Frame(h, n, 3);
        std::vector<int32_t> out(2 * kMp2FrameSamples, 0);
        EXPECT_EQ(kMp2DecodeOk, Mp2DecodeFrame(d.get(), f.data(), n, nullptr, out.data())) << n;
        EXPECT_EQ(32000, d->rateHz);
        Mp2CloseDecoder(d.get());
    }
}

TEST(Mp2Decode, EachFrameIsSplitAndDecodedByItsOwnHeader)
{
    // A stream that changes bit rate: a decoder opened on the first header decodes the second
    // frame exactly as a decoder opened on the second frame does.
    const auto f1 = Frame(Header(0xFD, 0xC4, 0x00), 768, 11);  // 256 kbit/s
    const auto f2 = Frame(Header(0xFD, 0x84, 0x00), 384, 12);  // 128 kbit/s
    auto a = std::make_unique<Mp2Decoder>();
    auto b = std::make_unique<Mp2Decoder>();
    Mp2OpenDecoder(a.get(), f1.data(), 2, 256000);
    Mp2OpenDecoder(b.get(), f2.data(), 2, 128000);
    std::vector<int32_t> outA(2 * kMp2FrameSamples), outB(2 * kMp2FrameSamples);
    ASSERT_EQ(kMp2DecodeOk, Mp2DecodeFrame(a.get(), f1.data(), 768, f2.data(), outA.data()));
    ASSERT_EQ(384, Mp2FrameLength(a.get(), f2.data()));
    // Fresh synthesis filters on both sides for the comparison.
    Mp2CloseDecoder(a.get());
    Mp2OpenDecoder(a.get(), f1.data(), 2, 256000);
    ASSERT_EQ(kMp2DecodeOk, Mp2DecodeFrame(a.get(), f2.data(), 384, nullptr, outA.data()));
    ASSERT_EQ(kMp2DecodeOk, Mp2DecodeFrame(b.get(), f2.data(), 384, nullptr, outB.data()));
    EXPECT_TRUE(Audible(outA));
    EXPECT_EQ(outA, outB);
    Mp2CloseDecoder(a.get());
    Mp2CloseDecoder(b.get());
}

struct ModeCase {
    const char* name;
    uint8_t mode;    // byte 3
    int32_t output;  // channels at open
    // How the output's channels come from a two-channel decode of the same frame (L, R) or a
    // one-channel frame (M): 'L' first, 'M' mean, 'D' both duplicated.
    char rule;
};

class ModeChange : public testing::TestWithParam<ModeCase> {};

TEST_P(ModeChange, OutputKeepsTheOpenedChannelCount)
{
    const ModeCase& c = GetParam();
    const auto f = Frame(Header(0xFD, 0x84, c.mode), 384, 21);
    // Reference: the frame decoded at its own channel count.
    const bool frameMono = (c.mode >> 6) == 3;
    auto ref = std::make_unique<Mp2Decoder>();
    Mp2OpenDecoder(ref.get(), f.data(), frameMono ? 1 : 2, 128000);
    std::vector<int32_t> r(2 * kMp2FrameSamples);
    ASSERT_EQ(kMp2DecodeOk, Mp2DecodeFrame(ref.get(), f.data(), 384, nullptr, r.data()));
    ASSERT_TRUE(Audible(r));
    auto d = std::make_unique<Mp2Decoder>();
    Mp2OpenDecoder(d.get(), Header(0xFD, 0x84, c.output == 1 ? 0xC0 : 0x00).data(), c.output, 0);
    std::vector<int32_t> o(2 * kMp2FrameSamples, 0x55555555);
    ASSERT_EQ(kMp2DecodeOk, Mp2DecodeFrame(d.get(), f.data(), 384, nullptr, o.data()));
    for (int32_t i = 0; i < kMp2FrameSamples; ++i) {
        if (c.rule == 'L') {
            ASSERT_EQ(r[2 * i], o[i]) << i;
        } else if (c.rule == 'M') {
            const int32_t mean = ((r[2 * i] >> 16) + (r[2 * i + 1] >> 16)) / 2 * 65536;
            ASSERT_EQ(mean, o[i]) << i;
        } else {
            ASSERT_EQ(r[i], o[2 * i]) << i;
            ASSERT_EQ(r[i], o[2 * i + 1]) << i;
        }
    }
    if (c.output == 1) {
        EXPECT_EQ(0x55555555, o[kMp2FrameSamples]);  // nothing past one channel's frame
    }
    Mp2CloseDecoder(ref.get());
    Mp2CloseDecoder(d.get());
}

const ModeCase kModes[] = {
    {"dual_channel_gives_first", 0x80, 1, 'L'},
    {"stereo_into_mono_is_mean", 0x00, 1, 'M'},
    {"joint_stereo_into_mono_is_mean", 0x40, 1, 'M'},
    {"single_channel_into_stereo_is_duplicated", 0xC0, 2, 'D'},
};

INSTANTIATE_TEST_SUITE_P(Modes, ModeChange, testing::ValuesIn(kModes), [](const auto& i) {
    return std::string(i.param.name);
});

TEST(Mp2Decode, FailedFramesLeaveTheOutputAndAreCountedAndLogged)
{
    auto d = std::make_unique<Mp2Decoder>();
    const auto h = Header(0xFD, 0xC4, 0x00);
    const auto f = Frame(h, 768, 5);
    std::vector<int32_t> out(2 * kMp2FrameSamples, 0x12345678);
    EXPECT_EQ(kMp2DecoderNotOpen, Mp2DecodeFrame(d.get(), f.data(), 768, nullptr, out.data()));
    Mp2OpenDecoder(d.get(), h.data(), 2, 256000);
    auto bad = f;
    bad[2] = 0xCC;  // sampling frequency 11
    EXPECT_EQ(kMp2BadHeader, Mp2DecodeFrame(d.get(), bad.data(), 768, nullptr, out.data()));
    bad = f;
    bad[0] = 0x7F;
    EXPECT_EQ(kMp2BadHeader, Mp2DecodeFrame(d.get(), bad.data(), 768, nullptr, out.data()));
    EXPECT_EQ(kMp2BadLength, Mp2DecodeFrame(d.get(), f.data(), 700, nullptr, out.data()));
    // Free format at a configured rate whose frames no Layer II stream has.
    Mp2OpenDecoder(d.get(), nullptr, 2, 384000);
    auto free = Frame(Header(0xF5, 0x08, 0x00), 3456, 5);  // 16 kHz: 3456 bytes
    EXPECT_EQ(kMp2BadLength, Mp2DecodeFrame(d.get(), free.data(), 3456, nullptr, out.data()));
    for (const int32_t v : out)
        ASSERT_EQ(0x12345678, v);
    EXPECT_EQ(2, d->counters.badHeader.load());
    EXPECT_EQ(2, d->counters.badLength.load());
    EXPECT_EQ(0, d->counters.decoded.load());

    char line[kMp2LogLineBytes];
    std::vector<std::string> lines;
    while (Mp2TakeLogLine(d.get(), line, sizeof line))
        lines.emplace_back(line);
    ASSERT_EQ(4u, lines.size());
    EXPECT_NE(std::string::npos, lines[0].find("header FF FD CC 00")) << lines[0];
    EXPECT_NE(std::string::npos, lines[2].find("frame 2")) << lines[2];
    Mp2CloseDecoder(d.get());
}

TEST(Mp2Decode, FullLogQueueCountsAndNeverBlocks)
{
    auto d = std::make_unique<Mp2Decoder>();
    Mp2OpenDecoder(d.get(), nullptr, 1, 64000);
    const uint8_t junk[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    std::vector<int32_t> out(2 * kMp2FrameSamples);
    for (int k = 0; k < kMp2LogSlots + 5; ++k)
        Mp2DecodeFrame(d.get(), junk, 8, nullptr, out.data());
    EXPECT_EQ(5, d->counters.logLost.load());
    char line[kMp2LogLineBytes];
    int taken = 0;
    while (Mp2TakeLogLine(d.get(), line, sizeof line))
        ++taken;
    EXPECT_EQ(kMp2LogSlots, taken);
    // Room again once taken; the queue outlives a close.
    Mp2DecodeFrame(d.get(), junk, 8, nullptr, out.data());
    Mp2CloseDecoder(d.get());
    EXPECT_TRUE(Mp2TakeLogLine(d.get(), line, sizeof line));
}

}  // namespace

}  // namespace mp2dec_test
