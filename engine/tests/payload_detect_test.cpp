// Detection of the received format from the payload type, the first payload bytes and the SIP
// negotiation.
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "hex.h"
#include "payload_detect.h"
#include "sipsession.h"

namespace payload_detect_test {

namespace {

// Checks how a received stream's codec, channels, rate and bitrate are worked out, by two routes.
// Outside SIP the payload type and the first payload bytes decide, and a table of DetectCase rows
// drives that route through PlainRtp. Under SIP a NegotiatedReceive decides for dynamic types,
// through its PayloadEntry or through the send format. Both routes fill a PayloadFormat whose
// codec is -1 as long as nothing was recognised. The last test covers a separate question, which
// payload numbers report receive fields.
struct DetectCase {
    const char* name;
    int32_t type;
    const char* payloadHex;
    int32_t codec;  // -1: nothing detected
    int32_t channels;
    int32_t rate;
    int32_t kbps;
};

class PayloadDetection : public testing::TestWithParam<DetectCase> {};

// Runs once for each row of kDetectCases, with the SIP flag off and no negotiation, so type and
// bytes are all the detector has to go on.
TEST_P(PayloadDetection, PlainRtp)
{
    const DetectCase& c = GetParam();
    const std::vector<uint8_t> payload = FromHex(c.payloadHex);
    PayloadFormat f;
    const bool found = DetectPayloadFormat(
        c.type, payload.data(), static_cast<int32_t>(payload.size()), false, nullptr, &f);
    // The return value and the codec must agree. A rejected row still reaches the codec check
    // below, so a refusal also has to leave f.codec at -1.
    ASSERT_EQ(c.codec >= 0, found);
    EXPECT_EQ(c.codec, f.codec);
    if (!found)
        return;
    EXPECT_EQ(c.channels, f.channels);
    EXPECT_EQ(c.rate, f.rateHz);
    EXPECT_EQ(c.kbps, f.bitrateKbps);
}

// Worked row: in fffd9444 the third byte is 0x94, bitrate index 9 and rate index 1, which for
// MPEG-1 Layer II means 160 kbit/s at 48000 Hz. The type 22 rows 49 and 89 differ just in their
// top two bits, which pick ulcc24 or L24; c9 sets both and is refused. L16 mono is 44100 x 16 =
// 705600 bit/s, cut to 705, and stereo expects twice that, 1410, not 1411.
const DetectCase kDetectCases[] = {
    {"mpeg1_layer2_48k_160", 14, "fffd9444", kCodecMp2, 2, 48000, 160},
    {"mpeg1_layer2_mono", 14, "fffc94c4", kCodecMp2, 1, 48000, 160},
    {"mpeg1_layer2_on_97", 97, "fffd1800", kCodecMp2, 2, 32000, 32},
    {"rfc2250_header_skipped", 14, "00000000fffd1000", kCodecMp2, 2, 44100, 32},
    {"mpeg2_layer2_24k", 14, "fff5e400", kCodecMp2, 2, 24000, 160},
    {"mpeg1_layer3_rejected", 14, "fffb9064", -1, 0, 0, 0},
    {"layer2_free_format", 14, "fffd0444", -1, 0, 0, 0},
    {"layer2_bitrate_index_15", 14, "fffdf444", -1, 0, 0, 0},
    {"layer2_rate_index_3", 14, "fffd9c44", -1, 0, 0, 0},
    {"header_of_three_bytes", 14, "fffd94", -1, 0, 0, 0},
    {"adts_stereo_44k", 14, "fff15080", kCodecAacLc, 2, 44100, 64},
    {"adts_mono_48k", 14, "fff14c40", kCodecAacLc, 1, 48000, 64},
    {"adts_24k_is_he_at_48k", 14, "fff19880", kCodecAacHe, 2, 48000, 64},
    {"adts_reserved_index_reads_48k", 14, "fff1b440", kCodecAacLc, 1, 48000, 64},
    {"adts_six_channels_takes_two", 14, "fff14d80", kCodecAacLc, 2, 48000, 64},
    {"loas_sync", 14, "56e0", kCodecAacLd, 1, 48000, 64},
    {"loas_in_one_byte", 14, "56", -1, 0, 0, 0},
    {"ulcc24_stereo_48k", 22, "49", kCodecUlcc24, 2, 48000, 540},
    {"ulcc_mono_44k", 22, "00", kCodecUlcc, 1, 44100, 231},
    {"ulcc_stereo_96k", 22, "19", kCodecUlcc, 2, 96000, 984},
    {"ulccs", 22, "02", kCodecUlccS, 1, 9600, 51},
    {"l24_stereo_48k", 22, "89", kCodecL24, 2, 48000, 2304},
    {"both_bits_fit_nothing", 22, "c9", -1, 0, 0, 0},
    {"pt22_empty", 22, "", -1, 0, 0, 0},
    {"opus_stereo", 21, "10fc", kCodecOpusAudio, 2, 48000, 64},
    {"opus_empty", 21, "", -1, 0, 0, 0},
    {"l16_mono_44k", 11, "0000", kCodecL16, 1, 44100, 705},
    {"l16_stereo_44k", 10, "", kCodecL16, 2, 44100, 1410},
    {"pcmu", 0, "ff", kCodecG711U, 1, 8000, 64},
    {"pcma", 8, "d5", kCodecG711A, 1, 8000, 64},
    {"g722", 9, "00", kCodecG722, 1, 16000, 64},
    {"dynamic_outside_sip", 96, "0000", -1, 0, 0, 0},
    {"telephone_event", 101, "0a000320", -1, 0, 0, 0},
};
// The row's name becomes the test's name, so it must be unique in the table and hold just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table,
                         PayloadDetection,
                         testing::ValuesIn(kDetectCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Fills the four fields shown and leaves duration, configuration and bitrate at their defaults.
// The copy has no length check, so name and its terminator must fit in encoding.
PayloadEntry Entry(int32_t type, const char* name, int32_t rate, int32_t channels)
{
    PayloadEntry e;
    e.type = type;
    e.sampleRate = rate;
    e.channels = channels;
    std::strcpy(e.encoding, name);
    return e;
}

TEST(PayloadFromSdp, NegotiatedNamesInAnyCase)
{
    struct Row {
        const char* name;
        int32_t rate;
        int32_t channels;
        const char* duration;
        const char* config;
        int32_t codec;
        int32_t outRate;
        int32_t outChannels;
    };
    // The expected rate can differ from the negotiated one: G.722 is announced with an 8000 Hz RTP
    // clock but carries 16000 Hz audio, and ulccs comes out as 9600 Hz mono whatever the entry
    // says. A configuration starts with a five-bit object type: 1190 begins 00010, type 2, AAC LC.
    // F8E65000 begins with the escape 11111, followed by six bits worth 7, giving 32 + 7 = 39, AAC
    // ELD.
    const Row rows[] = {
        {"pcma", 8000, 1, "", "", kCodecG711A, 8000, 1},
        {"PCMU", 8000, 1, "", "", kCodecG711U, 8000, 1},
        {"g722", 8000, 1, "", "", kCodecG722, 16000, 1},
        {"L16", 48000, 2, "", "", kCodecL16, 48000, 2},
        {"l24", 96000, 2, "", "", kCodecL24, 96000, 2},
        {"opus", 48000, 2, "", "", kCodecOpusAudio, 48000, 2},
        {"ULCC24", 48000, 2, "", "", kCodecUlcc24, 48000, 2},
        {"ulccs", 48000, 2, "", "", kCodecUlccS, 9600, 1},
        {"MPEG4-GENERIC", 48000, 2, "1024", "1190", kCodecAacLc, 48000, 2},
        {"mpeg4-generic", 48000, 2, "2048", "", kCodecAacHe, 48000, 2},
        {"mpeg4-generic", 48000, 1, "480", "B98C00", kCodecAacLd, 48000, 1},
        {"mpeg4-generic", 48000, 1, "512", "f8e85000", kCodecAacEld, 48000, 1},
        // No constantDuration (ffmpeg's and GStreamer's SDP): the configuration's object type.
        {"mpeg4-generic", 48000, 2, "", "119056E500", kCodecAacLc, 48000, 2},
        {"mpeg4-generic", 48000, 2, "", "2b920800", kCodecAacHe, 48000, 2},
        {"mpeg4-generic", 48000, 2, "", "EB8A0800", kCodecAacHe, 48000, 2},
        {"mpeg4-generic", 48000, 2, "", "B99500", kCodecAacLd, 48000, 2},
        {"mpeg4-generic", 48000, 2, "", "F8E65000", kCodecAacEld, 48000, 2},
    };
    for (const Row& r : rows) {
        PayloadEntry e = Entry(100, r.name, r.rate, r.channels);
        std::strcpy(e.constantDuration, r.duration);
        std::strcpy(e.config, r.config);
        NegotiatedReceive n;
        // The negotiation holds a plain pointer to the entry, so e has to outlive the detection
        // call.
        n.payload = &e;
        PayloadFormat f;
        // A valid pointer with length 0: the result can come from the negotiated entry alone, not
        // from payload bytes.
        static const uint8_t kEmpty[1] = {0};
        ASSERT_TRUE(DetectPayloadFormat(100, kEmpty, 0, true, &n, &f))
            << r.name << " " << r.duration;
        EXPECT_EQ(r.codec, f.codec) << r.name << " " << r.duration;
        EXPECT_EQ(r.outRate, f.rateHz) << r.name;
        EXPECT_EQ(r.outChannels, f.channels) << r.name;
        // An entry was negotiated for this type, so no type counts as learned.
        EXPECT_EQ(-1, f.learnedType);
    }
}

TEST(PayloadFromSdp, RefusesWhatCannotBeDecoded)
{
    for (const char* name : {"", "speex", "mpeg4-generic"}) {
        PayloadEntry e = Entry(100, name, 48000, 2);
        NegotiatedReceive n;
        n.payload = &e;
        PayloadFormat f;
        EXPECT_FALSE(PayloadFromSdp(100, n, &f)) << name;
        EXPECT_EQ(-1, f.codec);
    }
    // mpeg4-generic without constantDuration and without a usable configuration; an unknown
    // duration.
    for (const char* config : {"", "1", "zz90", "F8", "0990", "119056E500"}) {
        PayloadEntry e = Entry(100, "mpeg4-generic", 48000, 2);
        std::strcpy(e.config, config);
        // A duration that is present but unknown must cause refusal, without falling back to the
        // configuration, which by itself would give AAC LC.
        if (std::strcmp(config, "119056E500") == 0)
            std::strcpy(e.constantDuration, "960");
        NegotiatedReceive n;
        n.payload = &e;
        PayloadFormat f;
        EXPECT_FALSE(PayloadFromSdp(100, n, &f)) << config;
    }
    PayloadEntry unterminated = Entry(100, "L16", 48000, 2);
    // Fills the whole array and leaves no terminator, so the name has to be read within the
    // array's bounds and refused.
    std::memset(unterminated.encoding, 'L', sizeof unterminated.encoding);
    NegotiatedReceive n;
    n.payload = &unterminated;
    PayloadFormat f;
    EXPECT_FALSE(PayloadFromSdp(100, n, &f));
}

TEST(PayloadFromSdp, MpaTakesItsBitrateTextAndFrameLength)
{
    PayloadEntry e = Entry(14, "MPA", 48000, 2);
    NegotiatedReceive n;
    n.payload = &e;
    PayloadFormat f;
    std::strcpy(e.bitrate, "256000");
    ASSERT_TRUE(PayloadFromSdp(14, n, &f));
    EXPECT_EQ(kCodecMp2, f.codec);
    EXPECT_EQ(256, f.bitrateKbps);
    EXPECT_EQ(768, f.frameBytes);  // 256000 x 1152 / 48000 / 8
    // Missing, non-numeric, zero and too large values still succeed, at 64 kbit/s: 64000 x 1152 /
    // 48000 / 8 = 192 bytes. As f is reused, this also shows that the earlier 256 and 768 are
    // overwritten.
    for (const char* bad : {"", "abc", "0", "500000"}) {
        std::strcpy(e.bitrate, bad);
        ASSERT_TRUE(PayloadFromSdp(14, n, &f));
        EXPECT_EQ(64, f.bitrateKbps) << bad;
        EXPECT_EQ(192, f.frameBytes) << bad;
    }
}

TEST(PayloadFromSdp, ClearModeAndUnsetTypeFollowTheSendFormat)
{
    NegotiatedReceive n;
    n.sendCodec = kCodecG722;
    n.sendChannels = 1;
    n.sendRateHz = 48000;
    n.sendBitrate = 64000;
    PayloadFormat f;
    ASSERT_TRUE(PayloadFromSdp(98, n, &f));  // nothing negotiated yet
    EXPECT_EQ(kCodecG722, f.codec);
    // The rate follows the codec, not sendRateHz, which is 48000 here.
    EXPECT_EQ(16000, f.rateHz);
    EXPECT_EQ(98, f.learnedType);

    PayloadEntry e = Entry(99, "L16", 48000, 2);
    n.payload = &e;
    // Clear mode outranks the negotiated entry: L16 is on offer, yet the send codec G.711 A-law is
    // taken.
    n.clearMode = 1;
    n.sendCodec = kCodecG711A;
    ASSERT_TRUE(PayloadFromSdp(99, n, &f));
    EXPECT_EQ(kCodecG711A, f.codec);
    EXPECT_EQ(8000, f.rateHz);
    // The same f held 98 after the first call, so the call must reset the learned type.
    EXPECT_EQ(-1, f.learnedType);
}

TEST(PayloadDetection, StaticTypesUnderSipUseTheirOwnRules)
{
    const std::vector<uint8_t> mp2 = FromHex("fffd9444");
    NegotiatedReceive n;
    PayloadFormat f;
    ASSERT_TRUE(DetectPayloadFormat(14, mp2.data(), 4, true, &n, &f));
    EXPECT_EQ(kCodecMp2, f.codec);
    EXPECT_FALSE(DetectPayloadFormat(97, mp2.data(), 4, true, nullptr, &f));  // 97 is dynamic there
    // A null payload with a claimed length, and then a negative length, must be refused before any
    // byte is read.
    EXPECT_FALSE(DetectPayloadFormat(14, nullptr, 4, false, nullptr, &f));
    EXPECT_FALSE(DetectPayloadFormat(14, mp2.data(), -1, false, nullptr, &f));
}

TEST(PayloadDetection, ReceiveFieldsFollowForTheRtpFamily)
{
    // The accepted numbers have gaps, so the refused list below tests the neighbours 33, 34, 39
    // and 44.
    for (int32_t p : {32, 35, 36, 37, 38, 40, 41, 42, 43})
        EXPECT_TRUE(ReportsReceiveFormat(p)) << p;
    for (int32_t p : {0, 2, 33, 34, 39, 44})
        EXPECT_FALSE(ReportsReceiveFormat(p)) << p;
}

}  // namespace

}  // namespace payload_detect_test
