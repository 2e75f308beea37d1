// Encoder set-up, SSRC and encode dispatch: the per-codec table, the Layer II parameters, the
// SSRC rule, the 16-bit conversions and where coded payloads go per protocol.
#include <climits>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "crc32.h"
#include "encoder.h"
#include "engine.h"
#include "sipsession.h"

namespace encoder_test {

namespace {

struct Capture {
    std::vector<std::vector<uint8_t>> packets;
};

void Collect(const uint8_t* data, int32_t length, EngineConfig* config)
{
    static_cast<Capture*>(config->sendPacketUser)->packets.emplace_back(data, data + length);
}

class EncoderTest : public testing::Test {
protected:
    void SetUp() override
    {
        ClearEngineConfig(&cfg);
        cfg.protocol = kProtocolRtp;
        cfg.codec = kCodecL16;
        cfg.channels = 2;
        cfg.networkRate = 48000;
        cfg.bitrate = 64000;
        cfg.sendPacket = Collect;
        cfg.sendPacketUser = &capture;
        cfg.aacConfigText = aacText;
        enc->prng.Seed(7);
    }

    EngineConfig cfg;
    Capture capture;
    char aacText[256] = {};
    std::unique_ptr<Encoder> enc = std::make_unique<Encoder>();
};

// ---- Init: frame sizes, network rates and the timestamp sample count per codec

struct InitCase {
    const char* name;
    int32_t codec;
    int32_t protocol;
    int32_t channels;
    int32_t rate;
    int32_t framesPerPacket;
    int32_t ptime;
    int32_t deviceType;
    int32_t presetFrame;  // frameSize before Init (an SDP answer may have set it)
    int32_t frame;
    int32_t networkRate;
    int32_t stampSamples;
};

class EncoderInitTable : public EncoderTest, public testing::WithParamInterface<InitCase> {};

TEST_P(EncoderInitTable, FrameSizeRateAndTimestampSamples)
{
    const InitCase& c = GetParam();
    cfg.codec = c.codec;
    cfg.protocol = c.protocol;
    cfg.channels = c.channels;
    cfg.networkRate = c.rate;
    cfg.framesPerPacket = static_cast<uint8_t>(c.framesPerPacket);
    cfg.ptime = c.ptime;
    cfg.deviceType = c.deviceType;
    cfg.frameSize = c.presetFrame;
    ASSERT_EQ(kEncoderOk, enc->Init(&cfg));
    EXPECT_EQ(c.frame, cfg.frameSize);
    EXPECT_EQ(c.networkRate, cfg.networkRate);
    EXPECT_EQ(c.stampSamples, enc->frameTimestampSamples);
}

constexpr int32_t kRtp = kProtocolRtp;
constexpr int32_t kSip = kProtocolSip;

const InitCase kInitCases[] = {
    {"mp2", kCodecMp2, kRtp, 2, 48000, 1, 0, 31, 0, 1152, 48000, 1152},
    {"aac_he", kCodecAacHe, kRtp, 2, 48000, 1, 0, 31, 0, 2048, 48000, 2048},
    {"aac_hev2", kCodecAacHeV2, kRtp, 1, 48000, 1, 0, 31, 0, 2048, 48000, 2048},
    {"aac_lc", kCodecAacLc, kRtp, 2, 48000, 1, 0, 31, 0, 1024, 48000, 1024},
    {"aac_ld_rtp", kCodecAacLd, kRtp, 2, 48000, 1, 0, 31, 480, 512, 48000, 512},
    {"aac_ld_sip_keeps_512", kCodecAacLd, kSip, 2, 48000, 1, 0, 31, 512, 512, 48000, 512},
    {"aac_ld_sip_256_becomes_480", kCodecAacLd, kSip, 2, 48000, 1, 0, 31, 256, 480, 48000, 480},
    {"aac_eld_sip", kCodecAacEld, kSip, 2, 48000, 1, 0, 31, 0, 480, 48000, 480},
    {"aac_eld_rtp", kCodecAacEld, kRtp, 2, 48000, 1, 0, 31, 0, 512, 48000, 512},
    {"aac_eldv2_sip", kCodecAacEldV2, kSip, 2, 48000, 1, 0, 31, 0, 512, 48000, 512},
    {"g711a_forces_48k", kCodecG711A, kRtp, 1, 8000, 1, 0, 31, 0, 960, 48000, 160},
    {"g711u", kCodecG711U, kSip, 1, 48000, 1, 0, 31, 0, 960, 48000, 160},
    {"g722_forces_48k", kCodecG722, kRtp, 1, 16000, 1, 0, 31, 0, 960, 48000, 320},
    {"ulccs_forces_48k", kCodecUlccS, kRtp, 1, 9600, 1, 0, 31, 0, 960, 48000, 192},
    {"l16_rtp_stereo_44k", kCodecL16, kRtp, 2, 48000, 1, 0, 31, 0, 256, 44100, 256},
    {"l16_rtp_mono_44k", kCodecL16, kRtp, 1, 48000, 1, 0, 31, 0, 512, 44100, 512},
    {"l16_sip_keeps_rate", kCodecL16, kSip, 2, 48000, 1, 0, 31, 0, 256, 48000, 256},
    {"l16_partner_rtp", kCodecL16, kRtp, 2, 48000, 1, 0, 16, 0, 96, 44100, 96},
    {"l16_partner_sip", kCodecL16, kSip, 2, 48000, 1, 0, 15, 0, 96, 48000, 96},
    {"ulcc_one_frame", kCodecUlcc, kRtp, 2, 48000, 1, 0, 31, 0, 512, 48000, 512},
    {"ulcc_two_frames", kCodecUlcc, kRtp, 2, 48000, 2, 0, 31, 0, 192, 48000, 192},
    {"ulcc_three_frames", kCodecUlcc, kRtp, 2, 48000, 3, 0, 31, 0, 96, 48000, 96},
    {"ulcc_four_frames", kCodecUlcc, kRtp, 2, 48000, 4, 0, 31, 0, 64, 48000, 64},
    {"ulcc_nine_frames", kCodecUlcc, kRtp, 2, 48000, 9, 0, 31, 0, 512, 48000, 512},
    {"ulcc24_stereo", kCodecUlcc24, kRtp, 2, 48000, 1, 0, 31, 0, 512, 48000, 512},
    {"ulcc24_six", kCodecUlcc24, kRtp, 6, 48000, 1, 0, 31, 0, 256, 48000, 256},
    {"ulcc24_eight", kCodecUlcc24, kRtp, 8, 96000, 1, 0, 31, 0, 256, 96000, 256},
    {"opus_voice_ptime_20", kCodecOpusVoice, kRtp, 2, 48000, 1, 20, 31, 0, 960, 48000, 960},
    {"opus_low_delay_default", kCodecOpusLowDelay, kRtp, 2, 48000, 1, 0, 31, 0, 480, 48000, 480},
    {"opus_audio_default", kCodecOpusAudio, kRtp, 2, 48000, 1, 0, 31, 0, 960, 48000, 960},
    {"opus_ptime_120", kCodecOpusAudio, kRtp, 2, 48000, 1, 120, 31, 0, 5760, 48000, 5760},
    {"opus_ptime_not_a_duration", kCodecOpusVoice, kRtp, 2, 48000, 1, 7, 31, 0, 480, 48000, 480},
    {"opus_ptime_negative", kCodecOpusAudio, kRtp, 2, 48000, 1, -20, 31, 0, 960, 48000, 960},
    {"opus_ptime_huge", kCodecOpusVoice, kRtp, 2, 48000, 1, INT_MAX, 31, 0, 480, 48000, 480},
    {"l24_stereo", kCodecL24, kRtp, 2, 48000, 1, 0, 31, 0, 192, 48000, 192},
    {"l24_mono", kCodecL24, kSip, 1, 48000, 1, 0, 31, 0, 384, 48000, 384},
    {"no_encoding", kCodecNone, kRtp, 2, 44100, 1, 0, 31, 0, 1024, 48000, 1024},
    {"unassigned_id", 13, kRtp, 2, 44100, 1, 0, 31, 0, 1024, 48000, 1024},
};

INSTANTIATE_TEST_SUITE_P(Table, EncoderInitTable, testing::ValuesIn(kInitCases), [](const auto& i) {
    return std::string(i.param.name);
});

// ---- Layer II rate code and bit-rate index

struct Mp2Case {
    const char* name;
    int32_t bitrate;
    int32_t rate;
    int32_t channels;
    int32_t code;
    int32_t index;
};

class Mp2Parameters : public EncoderTest, public testing::WithParamInterface<Mp2Case> {};

TEST_P(Mp2Parameters, RateCodeAndIndex)
{
    const Mp2Case& c = GetParam();
    cfg.codec = kCodecMp2;
    cfg.bitrate = c.bitrate;
    cfg.networkRate = c.rate;
    cfg.channels = c.channels;
    ASSERT_EQ(kEncoderOk, enc->Init(&cfg));
    EXPECT_EQ(c.code, enc->setup.mp2RateCode);
    EXPECT_EQ(c.index, enc->setup.mp2BitrateIndex);
}

const Mp2Case kMp2Cases[] = {
    {"stereo_64k_48khz", 64000, 48000, 2, 1, 3},
    {"stereo_256k_44khz", 256000, 44100, 2, 0, 11},
    {"stereo_between_rates_rounds_up", 100000, 48000, 2, 1, 6},
    {"stereo_above_all_clamped", 400000, 48000, 2, 1, 13},
    {"stereo_32k_forbidden_to_64k", 32000, 32000, 2, 2, 3},
    {"stereo_56k_forbidden_to_64k", 56000, 48000, 2, 1, 3},
    {"stereo_80k_forbidden_to_96k", 80000, 48000, 2, 1, 5},
    {"stereo_zero_bitrate", 0, 48000, 2, 1, 3},
    {"mono_32k_allowed", 32000, 48000, 1, 1, 0},
    {"mono_above_192k_to_192k", 256000, 48000, 1, 1, 9},
    {"mono_above_all_to_192k", 400000, 48000, 1, 1, 9},
    {"lsf_22khz_top", 160000, 22050, 2, 3, 13},
    {"lsf_24khz_stereo_32k", 32000, 24000, 2, 4, 3},
    {"lsf_16khz_mono_8k", 8000, 16000, 1, 5, 0},
    {"lsf_above_all_clamped", 400000, 16000, 2, 5, 13},
};

INSTANTIATE_TEST_SUITE_P(Table, Mp2Parameters, testing::ValuesIn(kMp2Cases), [](const auto& i) {
    return std::string(i.param.name);
});

TEST_F(EncoderTest, CodecParametersForTheGlue)
{
    cfg.protocol = kProtocolSip;
    cfg.codec = kCodecAacHeV2;
    cfg.channels = 1;
    ASSERT_EQ(kEncoderOk, enc->Init(&cfg));
    EXPECT_EQ(3, enc->setup.aacProfile);
    EXPECT_EQ(2, enc->setup.aacChannels);
    EXPECT_EQ(0, enc->setup.aacFrameLength);
    EXPECT_TRUE(enc->setup.sip);

    cfg.codec = kCodecOpusVoice;
    cfg.opusCbr = 1;
    enc->SetOption(kParamOpusMode, 0x10);
    ASSERT_EQ(kEncoderOk, enc->Init(&cfg));
    EXPECT_EQ(0x401 | 0x10, enc->setup.opusModeWord);

    cfg.codec = kCodecUlcc24;
    cfg.channels = 8;
    ASSERT_EQ(kEncoderOk, enc->Init(&cfg));
    const int32_t eight[5] = {2, 1, 2, 2, 1};
    EXPECT_EQ(0, std::memcmp(eight, enc->setup.ulccStateChannels, sizeof(eight)));
    EXPECT_EQ(24, enc->setup.ulccBits);
}

// ---- bad input: refused with a status, never an overrun

TEST_F(EncoderTest, RefusesChannelCountsOutsideOneToEight)
{
    for (int32_t channels : {0, -1, 9}) {
        cfg.channels = channels;
        EXPECT_EQ(kEncoderBadChannels, enc->Init(&cfg)) << channels;
        EXPECT_EQ(0, enc->EncodeAndSend(std::vector<int32_t>(4096).data()));
    }
}

TEST_F(EncoderTest, UlccTwentyFourWithAnUnofferedChannelCountCodesNothing)
{
    cfg.codec = kCodecUlcc24;
    cfg.channels = 3;
    cfg.frameSize = 0;  // kept as it was: no frame, so the profile cannot start
    EXPECT_EQ(kEncoderFrameTooLarge, enc->Init(&cfg));
    cfg.frameSize = 128;
    ASSERT_EQ(kEncoderOk, enc->Init(&cfg));
    EXPECT_EQ(128, cfg.frameSize);
    EXPECT_EQ(0, enc->EncodeAndSend(std::vector<int32_t>(128 * 3).data()));
    EXPECT_TRUE(capture.packets.empty());
}

TEST_F(EncoderTest, NewProfilePassesTheEncoderStatusOn)
{
    Engine* engine = Engine::Create();
    ASSERT_NE(nullptr, engine);
    cfg.codec = kCodecUlcc24;
    cfg.channels = 3;
    cfg.inputRate = cfg.outputRate = 48000;
    cfg.outputChannels = 2;
    EXPECT_EQ(kEngineEncoderInit, engine->NewProfile(&cfg));
    cfg.codec = kCodecL16;
    cfg.channels = 2;
    EXPECT_EQ(kEngineOk, engine->NewProfile(&cfg));
    delete engine;
}

// ---- SSRC

std::vector<uint8_t> SsrcOf(const Encoder& e)
{
    return std::vector<uint8_t>(e.ssrc, e.ssrc + 4);
}

TEST_F(EncoderTest, SsrcIsRandomWithoutZeroBytesAndNeverThePasswordChecksum)
{
    cfg.password = "secret";
    const uint32_t crc = Crc32("secret", 6);
    std::set<std::vector<uint8_t>> seen;
    for (uint64_t seed = 0; seed < 3000; ++seed) {
        enc->prng.Seed(seed);
        ASSERT_EQ(kEncoderOk, enc->Init(&cfg));
        const std::vector<uint8_t> s = SsrcOf(*enc);
        for (uint8_t b : s)
            ASSERT_NE(0, b) << "seed " << seed;
        uint32_t be = 0;
        uint32_t le = 0;
        for (int i = 0; i < 4; ++i) {
            be = (be << 8) | s[i];
            le |= static_cast<uint32_t>(s[i]) << (8 * i);
        }
        ASSERT_NE(crc, be);
        ASSERT_NE(crc, le);
        seen.insert(s);
    }
    EXPECT_GT(seen.size(), 2990u) << "different seeds give different SSRCs";
    EXPECT_EQ(0u, enc->keyWord) << "without a stream key the password feeds nothing";
}

TEST_F(EncoderTest, StreamKeyKeepsThePasswordChecksumForTheTokenOnly)
{
    cfg.password = "secret";
    cfg.streamKey = "key";
    ASSERT_EQ(kEncoderOk, enc->Init(&cfg));
    EXPECT_EQ(Crc32("secret", 6), enc->keyWord);
    for (uint8_t b : enc->ssrc)
        EXPECT_NE(0, b);
}

struct SsrcCase {
    const char* name;
    const char* user;
    const char* expectHex;  // null: random, without zero bytes
};

class OrvaSsrc : public EncoderTest, public testing::WithParamInterface<SsrcCase> {};

TEST_P(OrvaSsrc, FromTheNumericUserId)
{
    const SsrcCase& c = GetParam();
    cfg.protocol = kProtocolOrva;
    cfg.user = c.user;
    ASSERT_EQ(kEncoderOk, enc->Init(&cfg));
    char hex[9];
    std::snprintf(hex,
                  sizeof hex,
                  "%02x%02x%02x%02x",
                  enc->ssrc[0],
                  enc->ssrc[1],
                  enc->ssrc[2],
                  enc->ssrc[3]);
    if (c.expectHex != nullptr) {
        EXPECT_STREQ(c.expectHex, hex);
    } else {
        for (uint8_t b : enc->ssrc)
            EXPECT_NE(0, b) << hex;
    }
}

const std::string k64Digits(64, '7');

const SsrcCase kSsrcCases[] = {
    {"number_at_host", "1234@host", "000004d2"},
    {"number_alone", "305419896", "12345678"},
    {"no_number", "abc@x", "00000000"},
    {"beyond_32_bits_keeps_low_bits", "99999999999", "4876e7ff"},
    {"empty_user_random", "", nullptr},
    {"null_user_random", nullptr, nullptr},
    {"sixty_four_chars_random", k64Digits.c_str(), nullptr},
};

INSTANTIATE_TEST_SUITE_P(Table, OrvaSsrc, testing::ValuesIn(kSsrcCases), [](const auto& i) {
    return std::string(i.param.name);
});

// ---- conversions to 16 bits

TEST(EncoderConversion, RoundsAndSaturatesWithoutWrapping)
{
    EXPECT_EQ(32767, RoundTo16(INT32_MAX));
    EXPECT_EQ(-32768, RoundTo16(INT32_MIN));
    EXPECT_EQ(5, RoundTo16(5 << 16));
    EXPECT_EQ(1, RoundTo16(32768));  // half rounds up
    EXPECT_EQ(0, RoundTo16(32767));
    EXPECT_EQ(32767, DitherTo16(INT32_MAX, 255));
    EXPECT_EQ(-32768, DitherTo16(INT32_MIN, 0));
    EXPECT_EQ(0, DitherTo16(0, 0));
    EXPECT_EQ(2, DitherTo16(0x20000 - 32768 - 255 * 512, 0x1FF));  // only the low 8 bits count
}

TEST_F(EncoderTest, LinearPcmKeepsFullScalePositive)
{
    cfg.codec = kCodecL16;
    cfg.channels = 1;
    ASSERT_EQ(kEncoderOk, enc->Init(&cfg));
    std::vector<int32_t> frame(static_cast<size_t>(cfg.frameSize), INT32_MAX);
    frame[1] = INT32_MIN;
    ASSERT_EQ(2 * cfg.frameSize, enc->EncodeAndSend(frame.data()));
    ASSERT_EQ(1u, capture.packets.size());
    const std::vector<uint8_t>& p = capture.packets[0];
    EXPECT_EQ(0x7F, p[12]);
    EXPECT_EQ(0xFF, p[13]);
    EXPECT_EQ(0x80, p[14]);
    EXPECT_EQ(0x00, p[15]);
}

TEST(AacConfigText, UpperCaseHexOrEmpty)
{
    char text[8] = "junk";
    const uint8_t asc[] = {0xF8, 0xE8, 0x50, 0x0a};
    WriteAacConfigText(text, sizeof text, asc, 2);
    EXPECT_STREQ("F8E8", text);
    WriteAacConfigText(text, sizeof text, asc, 4);  // 9 bytes needed
    EXPECT_STREQ("", text);
}

// ---- dispatch

TEST_F(EncoderTest, EveryCodecIdOpensAndOnlyExistingCodersProducePayload)
{
    std::vector<int32_t> frame(kMaxFrameSamples, 1 << 20);
    for (int32_t id = 0; id <= kCodecNone; ++id) {
        cfg.codec = id;
        cfg.channels = 2;
        cfg.networkRate = 48000;
        cfg.frameSize = 0;
        capture.packets.clear();
        ASSERT_EQ(kEncoderOk, enc->Init(&cfg)) << id;
        int n = enc->EncodeAndSend(frame.data());
        const bool opus = id >= kCodecOpusLowDelay && id <= kCodecOpusAudio;
        const bool aac =
            id == kCodecAacHe || id == kCodecAacHeV2 || (id >= kCodecAacLc && id <= kCodecAacEldV2);
        const bool ulcc = id == kCodecUlcc || id == kCodecUlcc24 || id == kCodecUlccS;
        if (id == kCodecMp2 || id == kCodecL16 || id == kCodecL24 || id == kCodecG711A ||
            id == kCodecG711U || id == kCodecG722 || opus || aac || ulcc) {
            // AAC-ELD with SBR codes two frames into each access unit.
            if (n == 0 && aac)
                n = enc->EncodeAndSend(frame.data());
            EXPECT_GT(n, 0) << id;
            EXPECT_EQ(1u, capture.packets.size()) << id;
        } else {
            EXPECT_EQ(0, n) << id;
            EXPECT_TRUE(capture.packets.empty()) << id;
        }
    }
}

// The ULCC family's payload sizes per channel count and frames per packet, and the wire order of
// the 6- and 8-channel groups: every channel carries its own level, and each group read back
// with the codec alone holds the channels it should.
TEST_F(EncoderTest, UlccPayloadSizesAndGroupOrder)
{
    const struct {
        int32_t codec;
        int32_t channels;
        int32_t framesPerPacket;
        int32_t bytes;
    } sizes[] = {
        {kCodecUlcc, 1, 1, 336},
        {kCodecUlcc, 2, 1, 656},
        {kCodecUlcc, 2, 2, 246},
        {kCodecUlcc, 1, 3, 63},
        {kCodecUlcc, 2, 4, 82},
        {kCodecUlcc24, 1, 1, 368},
        {kCodecUlcc24, 2, 1, 720},
        {kCodecUlcc24, 6, 1, 1088},
        {kCodecUlcc24, 8, 1, 1448},
        {kCodecUlcc24, 4, 1, 0},
        {kCodecUlcc, 3, 1, 0},
        {kCodecUlccS, 1, 1, 128},
    };
    for (const auto& c : sizes) {
        cfg.codec = c.codec;
        cfg.channels = c.channels;
        cfg.framesPerPacket = static_cast<uint8_t>(c.framesPerPacket);
        cfg.frameSize = 256;  // kept where the codec cannot carry the channels
        ASSERT_EQ(kEncoderOk, enc->Init(&cfg)) << c.codec;
        std::vector<int32_t> frame(static_cast<size_t>(enc->frameSize) * c.channels, 1 << 24);
        EXPECT_EQ(c.bytes, enc->Encode(frame.data())) << c.codec << " x" << c.channels;
    }

    for (int32_t channels : {6, 8}) {
        cfg.codec = kCodecUlcc24;
        cfg.channels = channels;
        ASSERT_EQ(kEncoderOk, enc->Init(&cfg));
        ASSERT_EQ(256, enc->frameSize);
        // Channel c (0-based) at (c + 1) x 2^26, constant over three frames.
        std::vector<uint8_t> payload;
        for (int f = 0; f < 3; ++f) {
            std::vector<int32_t> frame(256 * channels);
            for (size_t i = 0; i < frame.size(); ++i)
                frame[i] = static_cast<int32_t>((i % channels) + 1) << 26;
            const int n = enc->Encode(frame.data());
            ASSERT_EQ(channels == 6 ? 1088 : 1448, n);
            payload.assign(enc->Payload(), enc->Payload() + n);
        }
        // Groups of the last frame: offset, channels, first channel.
        const struct {
            int32_t offset;
            int32_t channels;
            int32_t first;
        } groups[] = {{0, 2, 0}, {360, 1, 2}, {544, 1, 3}, {728, 2, 4}, {1088, 2, 6}};
        for (int g = 0; g < (channels == 6 ? 4 : 5); ++g) {
            UlccDecoderState d;
            UlccResetDecoder(&d, groups[g].channels, 24);
            std::vector<int32_t> out(512);
            ASSERT_EQ(256,
                      UlccDecode24(payload.data() + groups[g].offset,
                                   out.data(),
                                   groups[g].channels == 2 ? 360 : 184,
                                   &d));
            // The last frame of the group, at 2^27 full scale: (channel + 1) x 2^26 / 16.
            for (int c = 0; c < groups[g].channels; ++c)
                EXPECT_NEAR((groups[g].first + c + 1) * (1 << 22),
                            out[255 * groups[g].channels + c],
                            1 << 16)
                    << channels << " channels, group " << g;
        }
    }
}

// Layer II through the engine: the first payload is the silent priming frame that Init coded,
// every later one the frame handed the call before; each is one whole 768-byte frame at
// 256 kbit/s and 48 kHz stereo.
TEST_F(EncoderTest, LayerTwoSendsThePrimingFrameFirstThenOneFrameLate)
{
    cfg.codec = kCodecMp2;
    cfg.channels = 2;
    cfg.networkRate = 48000;
    cfg.bitrate = 256000;
    ASSERT_EQ(kEncoderOk, enc->Init(&cfg));
    std::vector<int32_t> frame(1152 * 2);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] =
            static_cast<int32_t>(std::lrint(1e9 * std::sin(0.05 * static_cast<double>(i / 2))));
    std::vector<std::vector<uint8_t>> payloads;
    for (int32_t f = 0; f < 3; ++f) {
        ASSERT_EQ(768, enc->EncodeAndSend(frame.data())) << f;
        payloads.emplace_back(enc->Payload(), enc->Payload() + enc->PayloadBytes());
    }
    for (const auto& p : payloads) {
        EXPECT_EQ(0xFF, p[0]);
        EXPECT_EQ(0xFD, p[1]);  // MPEG-1 layer II, no CRC
        EXPECT_EQ(0xC4, p[2]);  // 256 kbit/s, 48 kHz, no padding
        EXPECT_EQ(0x00, p[3]);  // stereo
    }
    EXPECT_NE(payloads[0], payloads[1]);  // silence, then the tone
    EXPECT_EQ(3u, capture.packets.size());
    enc->CloseCodec();
    EXPECT_EQ(nullptr, enc->mp2Encoder.work);
}

// A fake coder for the codecs that land later: a fixed payload, or a failure.
int32_t g_fakeResult = 3;
int32_t FakeEncode(Encoder*, const int32_t*, uint8_t* out, int32_t capacity, int32_t*)
{
    if (g_fakeResult > 0) {
        for (int32_t i = 0; i < g_fakeResult && i < capacity; ++i)
            out[i] = static_cast<uint8_t>(0xC0 + i);
    }
    return g_fakeResult;
}
const EncoderCodec kFake = {nullptr, FakeEncode, nullptr};

TEST_F(EncoderTest, ANegativeEncodeIsNoPacket)
{
    cfg.codec = kCodecMp2;
    ASSERT_EQ(kEncoderOk, enc->Init(&cfg));
    enc->ops = &kFake;
    std::vector<int32_t> frame(1152 * 2);
    g_fakeResult = -5;
    EXPECT_EQ(0, enc->EncodeAndSend(frame.data()));
    EXPECT_TRUE(capture.packets.empty());
    EXPECT_EQ(0u, enc->sequence);
    g_fakeResult = 3;
    EXPECT_EQ(3, enc->EncodeAndSend(frame.data()));
    EXPECT_EQ(1u, capture.packets.size());
}

TEST_F(EncoderTest, WhereThePayloadGoesPerProtocol)
{
    cfg.channels = 1;
    std::vector<int32_t> frame(512, 1 << 24);

    cfg.protocol = kProtocolUdp;  // the bare payload
    ASSERT_EQ(kEncoderOk, enc->Init(&cfg));
    EXPECT_EQ(1024, enc->EncodeAndSend(frame.data()));
    ASSERT_EQ(1u, capture.packets.size());
    EXPECT_EQ(1024u, capture.packets[0].size());
    EXPECT_EQ(0x01, capture.packets[0][0]);

    for (int32_t protocol : {int32_t{kProtocolSrtSend}, int32_t{kProtocolSrtReceive}, 255}) {
        capture.packets.clear();
        cfg.protocol = protocol;  // no transport of their own / the renderer
        ASSERT_EQ(kEncoderOk, enc->Init(&cfg));
        EXPECT_EQ(1024, enc->EncodeAndSend(frame.data()));
        EXPECT_TRUE(capture.packets.empty()) << protocol;
        EXPECT_EQ(0x01, enc->Payload()[0]);
        EXPECT_EQ(protocol == 255 ? 0u : 1u, enc->sequence) << "RTP state advances anyway";
    }
}

TEST_F(EncoderTest, SipSendsWithTheNegotiatedPayloadType)
{
    SipSession sip(&cfg);
    cfg.protocol = kProtocolSip;
    cfg.codec = kCodecL24;
    ASSERT_EQ(kEncoderOk, enc->Init(&cfg));
    enc->SetSipSession(&sip);
    std::vector<int32_t> frame(384);
    enc->EncodeAndSend(frame.data());  // no type negotiated: the engine's 97
    sip.SetSendPayloadType(101);
    enc->EncodeAndSend(frame.data());
    ASSERT_EQ(2u, capture.packets.size());
    EXPECT_EQ(97, capture.packets[0][1] & 0x7F);
    EXPECT_EQ(101, capture.packets[1][1] & 0x7F);
    EXPECT_EQ(12u + 384 * 3, capture.packets[1].size()) << "no payload header on a dynamic type";
}

TEST_F(EncoderTest, SendGateKeepsFramesOutUntilTheNextInit)
{
    ASSERT_EQ(kEncoderOk, enc->Init(&cfg));
    std::vector<int32_t> frame(512);
    EXPECT_GT(enc->EncodeAndSend(frame.data()), 0);
    enc->StopSending();
    EXPECT_TRUE(enc->SendingOff());
    EXPECT_EQ(0, enc->EncodeAndSend(frame.data()));
    ASSERT_EQ(kEncoderOk, enc->Init(&cfg));
    EXPECT_FALSE(enc->SendingOff());
    EXPECT_GT(enc->EncodeAndSend(frame.data()), 0);
}

// ---- Opus and AAC

// Where an RTP packet's payload starts: after the CSRCs and the header extension.
size_t PayloadAt(const std::vector<uint8_t>& p)
{
    size_t at = 12 + 4 * (p[0] & 15);
    if ((p[0] & 0x10) != 0 && p.size() >= at + 4)
        at += 4 + 4 * ((p[at + 2] << 8) | p[at + 3]);
    return at;
}

TEST_F(EncoderTest, OpusAtARateLibopusRefusesDoesNotStart)
{
    cfg.codec = kCodecOpusAudio;
    cfg.networkRate = 44100;
    cfg.inputRate = 44100;
    EXPECT_EQ(kEncoderCodecOpen, enc->Init(&cfg));
    EXPECT_FALSE(enc->codecOpen);
    std::vector<int32_t> frame(kMaxFrameSamples);
    EXPECT_EQ(0, enc->EncodeAndSend(frame.data()));
    EXPECT_TRUE(capture.packets.empty());
}

TEST_F(EncoderTest, OpusPacketTimesStayInsideTheCoder)
{
    // 30 and 200 ms are no Opus durations (20 ms is used); 120 ms stereo fills the work array.
    const struct {
        int32_t ptime;
        int32_t frame;
    } cases[] = {{30, 960}, {200, 960}, {120, 5760}, {60, 2880}};
    std::vector<int32_t> frame(kMaxFrameSamples, 1 << 24);
    for (const auto& c : cases) {
        cfg.codec = kCodecOpusAudio;
        cfg.channels = 2;
        cfg.ptime = c.ptime;
        cfg.frameSize = 0;
        capture.packets.clear();
        ASSERT_EQ(kEncoderOk, enc->Init(&cfg)) << c.ptime;
        EXPECT_EQ(c.frame, enc->frameSize) << c.ptime;
        EXPECT_GT(enc->EncodeAndSend(frame.data()), 0) << c.ptime;
        ASSERT_EQ(1u, capture.packets.size()) << c.ptime;
        EXPECT_EQ(21, capture.packets[0][1] & 0x7F);
    }
}

TEST_F(EncoderTest, SipAacEldWithSbrStampsEachUnitByItsDurationAndTheSdpSaysSo)
{
    SipSession sip(&cfg);
    cfg.protocol = kProtocolSip;
    cfg.codec = kCodecAacEld;
    cfg.channels = 2;
    cfg.bitrate = 64000;  // fdk-aac adds SBR to ELD at this rate: 960-sample units
    ASSERT_EQ(kEncoderOk, enc->Init(&cfg));
    enc->SetSipSession(&sip);
    sip.SetSendPayloadType(96);
    EXPECT_EQ(480, enc->frameSize);
    EXPECT_EQ(960, cfg.aacUnitFrames);
    ASSERT_GT(std::strlen(aacText), 4u);
    std::vector<int32_t> frame(2 * 480);
    for (int k = 0; k < 20; ++k) {
        for (int i = 0; i < 480; ++i)
            frame[2 * i] = frame[2 * i + 1] =
                static_cast<int32_t>(4e8 * std::sin(2 * M_PI * 1000.0 * (480 * k + i) / 48000));
        enc->EncodeAndSend(frame.data());
    }
    ASSERT_EQ(10u, capture.packets.size());
    for (size_t k = 1; k < capture.packets.size(); ++k) {
        const auto& a = capture.packets[k - 1];
        const auto& b = capture.packets[k];
        const uint32_t ta = (a[4] << 24) | (a[5] << 16) | (a[6] << 8) | a[7];
        const uint32_t tb = (b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7];
        // Each unit lasts 960 samples on the negotiated type's 48 kHz clock.
        EXPECT_EQ(960u, tb - ta) << k;
        // RFC 3640: one 16-bit AU header, then the raw unit (no LOAS sync).
        const size_t at = PayloadAt(b);
        ASSERT_LT(at + 4, b.size());
        EXPECT_EQ(0x00, b[at]);
        EXPECT_EQ(0x10, b[at + 1]);
        EXPECT_EQ(b.size() - at - 4, static_cast<size_t>(((b[at + 2] << 8) | b[at + 3]) >> 3));
        EXPECT_FALSE(b[at + 4] == 0x56 && (b[at + 5] & 0xE0) == 0xE0);
    }
    // The offer carries what the encoder reported: its config and its unit duration.
    char sdp[4096];
    ASSERT_GT(sip.BuildSdp(sdp, sizeof(sdp), true), 0);
    EXPECT_NE(nullptr, std::strstr(sdp, "constantDuration=960;")) << sdp;
    EXPECT_NE(nullptr, std::strstr(sdp, (std::string("config=") + aacText + ";").c_str())) << sdp;
}

TEST_F(EncoderTest, SipAacLcSendsRawUnitsBehindTheAuHeader)
{
    SipSession sip(&cfg);
    cfg.protocol = kProtocolSip;
    cfg.codec = kCodecAacLc;
    ASSERT_EQ(kEncoderOk, enc->Init(&cfg));
    enc->SetSipSession(&sip);
    sip.SetSendPayloadType(96);
    EXPECT_EQ(1024, cfg.aacUnitFrames);
    std::vector<int32_t> frame(2 * 1024, 1 << 26);
    for (int k = 0; k < 3; ++k)
        enc->EncodeAndSend(frame.data());
    ASSERT_EQ(3u, capture.packets.size());
    for (const auto& p : capture.packets) {
        const size_t at = PayloadAt(p);
        ASSERT_LT(at + 6, p.size());
        EXPECT_EQ(0x10, p[at + 1]);
        EXPECT_FALSE(p[at + 4] == 0xFF && (p[at + 5] & 0xF0) == 0xF0) << "ADTS under SIP";
    }
}

}  // namespace

}  // namespace encoder_test
