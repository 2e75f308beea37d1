// AAC glue: the profile table, ADTS, LOAS and raw round trips, the configuration text, several
// frames in one packet, the stream flags and bad input.
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "aac_glue.h"
#include "opus_aac_signal.h"

namespace aac_glue_test {

namespace {

using opus_aac_test::FrequencyHz;
using opus_aac_test::LevelDb;
using opus_aac_test::To16;
using opus_aac_test::ToneFrames;

struct Enc {
    AacEncoderState s;
    ~Enc() { AacCloseEncoder(&s); }
};
struct Dec {
    AacDecoderState s;
    ~Dec() { AacCloseDecoder(&s); }
};

// Access units of `count` frames of a 1 kHz tone at -6 dBFS; encoder-held frames give none.
std::vector<std::vector<uint8_t>> Encode(Enc* enc, int32_t rate, int32_t channels, int32_t count)
{
    std::vector<std::vector<uint8_t>> units;
    const int32_t frame = enc->s.frameLength;
    const int32_t granule = frame;
    std::vector<uint8_t> out(8192);
    for (int32_t k = 0; k < count; ++k) {
        const auto pcm = To16(
            ToneFrames(granule, channels, rate, 1000.0, -6.0, static_cast<int64_t>(k) * granule));
        const int32_t n = AacEncodeFrame(&enc->s,
                                         pcm.data(),
                                         static_cast<int32_t>(pcm.size()),
                                         out.data(),
                                         static_cast<int32_t>(out.size()));
        if (n > 0)
            units.emplace_back(out.begin(), out.begin() + n);
    }
    return units;
}

std::vector<int32_t> DecodeAll(Dec* dec, const std::vector<std::vector<uint8_t>>& units)
{
    std::vector<int32_t> all;
    std::vector<int32_t> out(16384);
    for (const auto& u : units) {
        int32_t samples = 0;
        const int32_t r = AacDecodeFrame(&dec->s,
                                         out.data(),
                                         static_cast<int32_t>(out.size()),
                                         u.data(),
                                         static_cast<int32_t>(u.size()),
                                         0,
                                         &samples);
        EXPECT_GE(r, 0);
        all.insert(all.end(), out.begin(), out.begin() + samples);
    }
    return all;
}

TEST(AacGlue, UnknownProfileOrChannelCountOpensNothing)
{
    Enc enc;
    EXPECT_EQ(1, AacOpenEncoder(&enc.s, 48000, 6, 2, 64000, 0, false));
    EXPECT_EQ(1, AacOpenEncoder(&enc.s, 48000, 0, 7, 64000, 0, false));
    EXPECT_EQ(1, AacOpenEncoder(&enc.s, 48000, -1, 2, 64000, 0, false));
    EXPECT_EQ(1, AacOpenEncoder(&enc.s, 48000, 0, 0, 64000, 0, false));
    EXPECT_EQ(nullptr, enc.s.encoder);
}

struct RoundTrip {
    const char* name;
    int32_t profile;
    int32_t rate;
    int32_t channels;
    int32_t bitrate;
    int32_t granule;
    int32_t transport;    // decoder: 0 ADTS, 1 LOAS
    int32_t frameLength;  // the encoder's access unit [frames]
    int32_t objectType;   // as the decoder reports it
    int32_t flags;
    int32_t decodedChannels;
};

class AacRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(AacRoundTrip, ToneComesBackWithTheStreamInformation)
{
    const RoundTrip& c = GetParam();
    Enc enc;
    ASSERT_EQ(0,
              AacOpenEncoder(&enc.s, c.rate, c.profile, c.channels, c.bitrate, c.granule, false));
    EXPECT_EQ(c.frameLength, enc.s.frameLength);
    const auto units = Encode(&enc, c.rate, c.channels, 60);
    ASSERT_GT(units.size(), 30u);
    if (c.transport == 0)
        EXPECT_EQ(0xFFF, (units[0][0] << 4) | (units[0][1] >> 4));  // ADTS sync word
    else
        EXPECT_EQ(0x2B7, (units[0][0] << 3) | (units[0][1] >> 5));  // LOAS sync word
    Dec dec;
    ASSERT_EQ(0, AacOpenDecoder(&dec.s, c.transport, nullptr));
    const auto pcm = DecodeAll(&dec, units);
    int32_t channels = 0, rate = 0, aot = 0, flags = -1, bitrate = 0, frameSize = 0;
    AacGetStreamInfo(&dec.s, &channels, &rate, &aot, &flags, &bitrate, &frameSize);
    EXPECT_EQ(c.decodedChannels, channels);
    EXPECT_EQ(c.rate, rate);
    EXPECT_EQ(c.objectType, aot);
    EXPECT_EQ(c.flags, flags);
    ASSERT_GT(channels, 0);
    EXPECT_EQ(pcm.size() % channels, 0u);
    const size_t skip = 4 * 2048;
    EXPECT_NEAR(1000.0, FrequencyHz(pcm, channels, 0, skip, rate), 2.0);
    EXPECT_NEAR(-6.0, LevelDb(pcm, channels, 0, skip), 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Table,
    AacRoundTrip,
    ::testing::Values(
        RoundTrip{"lc_48k_stereo", 0, 48000, 2, 128000, 0, 0, 1024, 2, 0, 2},
        RoundTrip{"lc_44k_mono", 0, 44100, 1, 64000, 0, 0, 1024, 2, 0, 1},
        // ADTS signals AAC-HE implicitly: the decoder reports the core's object type (2).
        // fdk-aac gives mono AAC-HE as two channels (implicit parametric stereo), with no flag.
        RoundTrip{"he_48k_mono", 2, 48000, 1, 48000, 0, 0, 2048, 2, 0, 2},
        RoundTrip{"he_44k_stereo", 2, 44100, 2, 64000, 0, 0, 2048, 2, 0, 2},
        RoundTrip{"hev2_48k", 3, 48000, 2, 48000, 0, 0, 2048, 2, kAacFlagPs, 2},
        RoundTrip{"ld_512", 1, 48000, 2, 128000, 512, 1, 512, 23, 0, 2},
        RoundTrip{"ld_480", 1, 48000, 2, 128000, 480, 1, 480, 23, 0, 2},
        RoundTrip{"eld_512", 4, 48000, 1, 64000, 512, 1, 512, 39, 0, 1},
        RoundTrip{"eldv2_512", 5, 48000, 2, 64000, 512, 1, 512, 39, kAacFlagMps, 2}),
    [](const ::testing::TestParamInfo<RoundTrip>& i) { return std::string(i.param.name); });

TEST(AacGlue, RawAccessUnitsCarryNoSyncAndDecodeWithTheirConfig)
{
    Enc enc;
    ASSERT_EQ(0, AacOpenEncoder(&enc.s, 48000, 0, 2, 128000, 0, true));
    const uint8_t* asc = nullptr;
    ASSERT_EQ(2, AacGetConfig(&enc.s, &asc));
    EXPECT_EQ(0x11, asc[0]);
    EXPECT_EQ(0x90, asc[1]);
    const auto units = Encode(&enc, 48000, 2, 40);
    ASSERT_GT(units.size(), 30u);
    for (const auto& u : units)
        EXPECT_FALSE(u.size() >= 2 && u[0] == 0xFF && (u[1] & 0xF0) == 0xF0);
    Dec dec;
    ASSERT_EQ(0, AacOpenDecoder(&dec.s, 2, "1190"));
    const auto pcm = DecodeAll(&dec, units);
    EXPECT_EQ(units.size() * 2048, pcm.size());
    EXPECT_NEAR(1000.0, FrequencyHz(pcm, 2, 1, 4096, 48000), 2.0);
}

TEST(AacGlue, EldWithSbrGivesOneUnitPerTwoFramesOfItsDoubleLength)
{
    Enc enc;
    ASSERT_EQ(0, AacOpenEncoder(&enc.s, 48000, 4, 2, 64000, 480, true));
    EXPECT_EQ(960, enc.s.frameLength);
    std::vector<uint8_t> out(4096);
    int32_t units = 0;
    for (int32_t k = 0; k < 20; ++k) {
        const auto pcm = To16(ToneFrames(480, 2, 48000, 1000.0, -6.0, 480 * k));
        const int32_t n = AacEncodeFrame(&enc.s, pcm.data(), 960, out.data(), 4096);
        units += n > 0 ? 1 : 0;
        if (k % 2 == 0) {
            EXPECT_EQ(0, n) << k;
        }
    }
    EXPECT_EQ(10, units);
    // Without SBR (128 kbit/s) the unit is the granule.
    ASSERT_EQ(0, AacOpenEncoder(&enc.s, 48000, 4, 2, 128000, 480, true));
    EXPECT_EQ(480, enc.s.frameLength);
}

TEST(AacGlue, ConfigTextIsReadTwoDigitsAByte)
{
    uint8_t b[32];
    EXPECT_EQ(2, AacConfigFromText("1190", b, 32));
    EXPECT_EQ(0x11, b[0]);
    EXPECT_EQ(0x90, b[1]);
    EXPECT_EQ(2, AacConfigFromText("119", b, 32));
    EXPECT_EQ(0x11, b[0]);
    EXPECT_EQ(0x09, b[1]);
    EXPECT_EQ(3, AacConfigFromText("f8e650", b, 32));
    EXPECT_EQ(0xF8, b[0]);
    EXPECT_EQ(-1, AacConfigFromText("11G0", b, 32));
    EXPECT_EQ(-1, AacConfigFromText("11 90", b, 32));
    EXPECT_EQ(-1, AacConfigFromText("1x", b, 32));
    EXPECT_EQ(0, AacConfigFromText("", b, 32));
    EXPECT_EQ(32, AacConfigFromText(std::string(80, 'A').c_str(), b, 32));
}

TEST(AacGlue, BadConfigTextsOpenNothingOrDecodeNothing)
{
    Dec dec;
    EXPECT_EQ(1, AacOpenDecoder(&dec.s, 2, "11z0"));
    EXPECT_EQ(nullptr, dec.s.decoder);
    EXPECT_EQ(1, AacOpenDecoder(&dec.s, 2, ""));
    EXPECT_EQ(nullptr, dec.s.decoder);
    EXPECT_EQ(3, AacOpenDecoder(&dec.s, 3, "1190"));
    EXPECT_EQ(-1, AacOpenDecoder(&dec.s, -1, nullptr));
    EXPECT_EQ(nullptr, dec.s.decoder);
    // Odd length and 80 characters: whatever fdk makes of them, decoding stays inside the room.
    Enc enc;
    ASSERT_EQ(0, AacOpenEncoder(&enc.s, 48000, 0, 2, 128000, 0, true));
    const auto units = Encode(&enc, 48000, 2, 5);
    for (const std::string& text :
         {std::string("119"), std::string(80, '1'), std::string("F8E65000")}) {
        if (AacOpenDecoder(&dec.s, 2, text.c_str()) != 0)
            continue;
        std::vector<int32_t> out(4096 + 64, 0x0F0F0F0F);
        for (const auto& u : units) {
            int32_t samples = 0;
            const int32_t r = AacDecodeFrame(
                &dec.s, out.data(), 4096, u.data(), static_cast<int32_t>(u.size()), 0, &samples);
            EXPECT_LE(r * 2, 4096) << text;
            EXPECT_LE(samples, 4096) << text;
        }
        for (size_t i = 4096; i < out.size(); ++i)
            ASSERT_EQ(0x0F0F0F0F, out[i]) << text;
    }
    int32_t ch = 77;
    Dec none;
    EXPECT_EQ(0, AacGetStreamInfo(&none.s, &ch, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(77, ch);
    int32_t out[16];
    EXPECT_EQ(0, AacDecodeFrame(&none.s, out, 16, units[0].data(), 10, 0, nullptr));
}

class AacAdts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(0, AacOpenEncoder(&enc.s, 48000, 0, 2, 128000, 0, false));
        units = Encode(&enc, 48000, 2, 12);
        ASSERT_GE(units.size(), 10u);
        ASSERT_EQ(0, AacOpenDecoder(&dec.s, 0, nullptr));
    }
    Enc enc;
    Dec dec;
    std::vector<std::vector<uint8_t>> units;
};

TEST_F(AacAdts, HalfAFrameIsNotEnoughBits)
{
    std::vector<int32_t> out(4096, 0x7777);
    int32_t samples = -1;
    const auto& u = units[0];
    EXPECT_EQ(
        -2,
        AacDecodeFrame(
            &dec.s, out.data(), 4096, u.data(), static_cast<int32_t>(u.size() / 2), 0, &samples));
    EXPECT_EQ(0, samples);
    EXPECT_EQ(0x1002,
              AacGetStreamInfo(&dec.s, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
}

TEST_F(AacAdts, ThreeFramesInOnePacketAllComeOutAndNoneStayInside)
{
    std::vector<uint8_t> packet;
    for (int i = 0; i < 3; ++i)
        packet.insert(packet.end(), units[i].begin(), units[i].end());
    std::vector<int32_t> out(16384);
    int32_t samples = 0;
    EXPECT_EQ(3072,
              AacDecodeFrame(&dec.s,
                             out.data(),
                             16384,
                             packet.data(),
                             static_cast<int32_t>(packet.size()),
                             0,
                             &samples));
    EXPECT_EQ(3 * 2048, samples);
    // The next one-frame packet gives exactly its own frame: nothing was left behind.
    EXPECT_EQ(1024,
              AacDecodeFrame(&dec.s,
                             out.data(),
                             16384,
                             units[3].data(),
                             static_cast<int32_t>(units[3].size()),
                             0,
                             &samples));
}

TEST_F(AacAdts, AFrameBeyondTheCapacityEndsTheCallKeepingTheFirst)
{
    std::vector<uint8_t> packet;
    for (int i = 0; i < 3; ++i)
        packet.insert(packet.end(), units[i].begin(), units[i].end());
    std::vector<int32_t> out(2048 + 3000, 0x5555);
    int32_t samples = 0;
    EXPECT_EQ(-3,
              AacDecodeFrame(&dec.s,
                             out.data(),
                             3000,
                             packet.data(),
                             static_cast<int32_t>(packet.size()),
                             0,
                             &samples));
    EXPECT_EQ(2048, samples);
    for (size_t i = 3000; i < out.size(); ++i)
        ASSERT_EQ(0x5555, out[i]);
}

TEST(AacGlue, MultichannelFramesAreRefusedNotOverflowed)
{
    Enc enc;
    ASSERT_EQ(0, AacOpenEncoder(&enc.s, 48000, 0, 6, 256000, 0, false));
    const auto units = Encode(&enc, 48000, 6, 4);
    ASSERT_FALSE(units.empty());
    Dec dec;
    ASSERT_EQ(0, AacOpenDecoder(&dec.s, 0, nullptr));
    std::vector<int32_t> out(16384 + 64, 0x3C3C3C3C);
    for (const auto& u : units) {
        int32_t samples = 0;
        EXPECT_EQ(
            -3,
            AacDecodeFrame(
                &dec.s, out.data(), 16384, u.data(), static_cast<int32_t>(u.size()), 0, &samples));
        EXPECT_EQ(0, samples);
    }
    for (size_t i = 16384; i < out.size(); ++i)
        ASSERT_EQ(0x3C3C3C3C, out[i]);
}

TEST(AacGlue, RandomBytesAndMismatchedConfigNeverHangOrOverflow)
{
    std::mt19937 rng(110);
    Enc enc;
    ASSERT_EQ(0, AacOpenEncoder(&enc.s, 48000, 4, 2, 128000, 480, true));
    const auto eldUnits = Encode(&enc, 48000, 2, 10);
    struct Setup {
        int32_t transport;
        const char* config;
    };
    for (const Setup& s :
         {Setup{0, nullptr}, Setup{1, nullptr}, Setup{2, "1190"}, Setup{2, "F8E65000"}}) {
        Dec dec;
        ASSERT_EQ(0, AacOpenDecoder(&dec.s, s.transport, s.config));
        std::vector<int32_t> out(8192 + 32, 0x600DF00D);
        auto check = [&](const uint8_t* p, int32_t n) {
            int32_t samples = 0;
            const int32_t r = AacDecodeFrame(&dec.s, out.data(), 8192, p, n, 0, &samples);
            EXPECT_GE(r, -3);
            EXPECT_LE(samples, 8192);
            for (size_t i = 8192; i < out.size(); ++i)
                ASSERT_EQ(0x600DF00D, out[i]);
        };
        for (int k = 0; k < 300; ++k) {
            std::vector<uint8_t> p(1 + rng() % 1500);
            for (auto& b : p)
                b = static_cast<uint8_t>(rng());
            if (k % 3 == 0 && p.size() > 4) {
                // Plausible sync words get the parsers further.
                p[0] = s.transport == 1 ? 0x56 : 0xFF;
                p[1] = s.transport == 1 ? 0xE0 | (p[1] & 0x1F) : 0xF1;
            }
            check(p.data(), static_cast<int32_t>(p.size()));
        }
        // ELD access units into an AAC-LC configuration: errors, not audio out of bounds.
        for (const auto& u : eldUnits)
            check(u.data(), static_cast<int32_t>(u.size()));
    }
}

}  // namespace

}  // namespace aac_glue_test
