// The receiver's decoder dispatch: detection of a new stream, decoding of linear PCM, G.711 and
// G.722, Layer II packets (frames split by their own headers, the RFC 2250 header, capacity),
// the plug points of the codecs still to come, the "only the detected type" rule, the
// receive fields, bit 0 of decodeFlags and the conversion to the output rate.
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "g711.h"
#include "g722.h"
#include "hex.h"
#include "mp2dec.h"
#include "receiver.h"
#include "sipsession.h"
#include "tone.h"

namespace receiver_dispatch_test {

namespace {

// A receiver without a pool, fed through DecodeTaken as the decoding thread would after
// TakePacket.
struct Rig {
    explicit Rig(int32_t protocol = kProtocolRtp, int32_t outputRate = 48000, int32_t outCh = 2)
    {
        ClearEngineConfig(&config);
        config.protocol = protocol;
        config.codec = kCodecL16;
        config.channels = 2;
        config.networkRate = 48000;
        config.bitrate = 64000;
        config.outputRate = outputRate;
        config.outputChannels = outCh;
        config.blockMs = 10;
        config.rxCodec.store(-1);
        rx = std::make_unique<Receiver>(&config, clock.AsEngineClock());
        if (IsSipProtocol(protocol)) {
            sip = std::make_unique<SipSession>(&config);
            rx->SetSipSession(sip.get());
        }
        out.assign(Receiver::kConvertedSamples, 0x7EEEEEEE);
    }
    int32_t Decode(uint8_t type, const std::vector<uint8_t>& payload)
    {
        return rx->DecodeTaken(static_cast<int32_t>(payload.size()),
                               type,
                               payload.data(),
                               out.data(),
                               static_cast<int32_t>(out.size()));
    }
    void Negotiate(int32_t type, const char* name, int32_t rate, int32_t channels)
    {
        sip->receivePayload.type = type;
        sip->receivePayload.sampleRate = rate;
        sip->receivePayload.channels = channels;
        std::strcpy(sip->receivePayload.encoding, name);
    }

    EngineConfig config;
    ManualClock clock;
    std::unique_ptr<Receiver> rx;
    std::unique_ptr<SipSession> sip;
    std::vector<int32_t> out;
};

int32_t Widen16(int v)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(v)) << 16);
}

struct DispatchCase {
    const char* name;
    uint8_t type;
    const char* payloadHex;
    int32_t outputRate;  // the decoded rate, so that nothing is converted
    int32_t codec;
    int32_t channels;
    int32_t frames;
    int32_t first[2];  // the first decoded frame (stereo output: both channels)
};

class Dispatch : public testing::TestWithParam<DispatchCase> {};

TEST_P(Dispatch, DecodesWholeFramesOfTheDetectedFormat)
{
    const DispatchCase& c = GetParam();
    Rig rig(kProtocolRtp, c.outputRate, 2);
    const int32_t frames = rig.Decode(c.type, FromHex(c.payloadHex));
    EXPECT_EQ(c.codec, rig.rx->DecoderCodec());
    EXPECT_EQ(c.channels, rig.rx->DecodedChannels());
    EXPECT_FALSE(rig.rx->Converting());
    ASSERT_EQ(c.frames, frames);
    if (frames > 0) {
        EXPECT_EQ(c.first[0], rig.out[0]);
        EXPECT_EQ(c.first[1], rig.out[1]);
    }
    EXPECT_EQ(0x7EEEEEEE, rig.out[static_cast<size_t>(frames) * 2]) << "written past the frames";
}

const DispatchCase kDispatchCases[] = {
    {"l16_mono_pt11", 11, "1234 fedc", 44100, kCodecL16, 1, 2, {Widen16(0x1234), Widen16(0x1234)}},
    {"l16_stereo_pt10_partial_frame_ignored",
     10,
     "1234 5678 9a",
     44100,
     kCodecL16,
     2,
     1,
     {Widen16(0x1234), Widen16(0x5678)}},
    {"l24_stereo_pt22_header_skipped",
     22,
     "89 123456 abcdef 0102",
     48000,
     kCodecL24,
     2,
     1,
     {0x12345600, static_cast<int32_t>(0xABCDEF00u)}},
    // One channel reaches both output channels.
    {"pcma", 8, "d5 55", 8000, kCodecG711A, 1, 2, {Widen16(8), Widen16(8)}},
    {"pcmu", 0, "80 7f", 8000, kCodecG711U, 1, 2, {Widen16(32124), Widen16(32124)}},
    // Decoders that arrive with their codec glue: detected, reported, no audio yet.
    // ULCC-24 stereo (header 0x49) short of a block: detected, nothing decoded.
    {"ulcc24_short_of_a_block", 22, "49 000000", 48000, kCodecUlcc24, 2, 0, {0, 0}},
    // ULCC mono (header 0x08): a silent block decodes to 32 frames of silence; a spare byte
    // after it is ignored.
    {"ulcc_silent_block_and_a_spare_byte",
     22,
     "08 0000000000 70 000000000000000000000000000000 ff",
     48000,
     kCodecUlcc,
     1,
     32,
     {0, 0}},
    {"adts_plug_point", 14, "fff15080 0000", 44100, kCodecAacLc, 2, 0, {0, 0}},
    // Nothing to decode: no decoder, or no frames.
    {"layer2_truncated_frame", 14, "fffd9444 00000000", 48000, kCodecMp2, 2, 0, {0, 0}},
    {"pt22_header_alone", 22, "89", 48000, kCodecL24, 2, 0, {0, 0}},
    {"opus_header_alone", 21, "10", 48000, -1, 0, 0, {0, 0}},
    {"adts_header_of_three_bytes", 14, "fff150", 48000, -1, 0, 0, {0, 0}},
    {"mpeg_header_of_one_byte", 14, "ff", 48000, -1, 0, 0, {0, 0}},
    {"layer3_rejected", 14, "fffb9064 0000", 48000, -1, 0, 0, {0, 0}},
    {"loas_in_one_byte", 14, "56", 48000, -1, 0, 0, {0, 0}},
};
INSTANTIATE_TEST_SUITE_P(Table, Dispatch, testing::ValuesIn(kDispatchCases), [](const auto& i) {
    return std::string(i.param.name);
});

// Channel fields 3 to 7 under the ULCC and ULCC-24 bits, at rate code 1 and the unknown 7: only
// ULCC-24 with 6 or 8 channels opens a decoder; the others count as packets without one.
TEST(Dispatch, UlccOpensOnlyForChannelCountsItCarries)
{
    for (uint8_t rateCode : {1, 7})
        for (uint8_t variant : {0x00, 0x40})
            for (uint8_t field = 3; field <= 7; ++field) {
                Rig rig(kProtocolRtp, 48000, 2);
                const uint8_t header = static_cast<uint8_t>(variant | rateCode << 3 | field);
                std::vector<uint8_t> payload(1 + 1448, 0x5A);
                payload[0] = header;
                rig.Decode(22, payload);
                const bool opens = variant == 0x40 && (field == 5 || field == 7);
                SCOPED_TRACE(testing::Message() << "header 0x" << std::hex << int{header});
                EXPECT_EQ(opens ? kCodecUlcc24 : -1, rig.rx->DecoderCodec());
                EXPECT_EQ(opens ? field + 1 : 0, rig.rx->DecodedChannels());
                EXPECT_EQ(opens ? 0 : 1, rig.rx->counters.noDecoder.load());
            }
}

// An 8-channel ULCC-24 payload of random blocks, as long as a packet may be: its 11 whole rows
// (one block of every stream, 181 bytes) decode to 352 frames, the 5 bytes after them are
// ignored, and every sample stays within the 24-bit clamp at the engine scale.
TEST(Dispatch, UlccDecodesTheWholeRowsOfRandomBytesWithinTheClamp)
{
    Rig rig(kProtocolRtp, 48000, 8);
    std::vector<uint8_t> payload(1 + 11 * 181 + 5);
    uint32_t x = 12345;
    for (uint8_t& b : payload) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(x >> 24);
    }
    payload[0] = 0x4F;  // ULCC-24, 48000 Hz, 8 channels
    ASSERT_EQ(352, rig.Decode(22, payload));
    EXPECT_EQ(8, rig.rx->DecodedChannels());
    for (int32_t i = 0; i < 352 * 8; ++i)
        ASSERT_LE(std::abs(int64_t{rig.out[i]}), int64_t{134213632} * 16) << i;
    EXPECT_EQ(0x7EEEEEEE, rig.out[352 * 8]);
}

TEST(Dispatch, G722StateBelongsToTheReceiver)
{
    Rig rig(kProtocolRtp, 16000, 2);
    const std::vector<uint8_t> codes = FromHex("3c7a91e2");
    ASSERT_EQ(8, rig.Decode(9, codes));
    // The receiver's G.722 state runs like a fresh decoder's.
    G722Decoder ref;
    G722ResetDecoder(&ref);
    int32_t expect[8];
    ASSERT_EQ(8, G722Decode(expect, 4, codes.data(), &ref));
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(expect[i], rig.out[2 * i]) << i;
        EXPECT_EQ(expect[i], rig.out[2 * i + 1]) << i;
    }
}

TEST(Dispatch, ReceiveFieldsAndDecodeFlagFollowTheProtocol)
{
    Rig rtp(kProtocolRtp, 44100);
    EXPECT_EQ(0, rtp.config.decodeFlags.load() & 1);
    ASSERT_EQ(1, rtp.Decode(10, FromHex("00010002")));
    EXPECT_EQ(kCodecL16, rtp.config.rxCodec.load());
    EXPECT_EQ(44100, rtp.config.rxRate.load());
    EXPECT_EQ(2, rtp.config.rxChannels.load());
    EXPECT_EQ(1410000, rtp.config.rxBitrate.load());
    EXPECT_EQ(1, rtp.config.decodeFlags.load() & 1);
    rtp.rx->ResetAll();
    EXPECT_EQ(0, rtp.config.decodeFlags.load() & 1);
    EXPECT_EQ(-1, rtp.rx->DecoderCodec());

    // Detected but not decoded: the format is reported, bit 0 stays clear.
    Rig mp2(kProtocolMulticastReceiver);
    ASSERT_EQ(0, mp2.Decode(14, FromHex("fffd9444 0000")));
    EXPECT_EQ(kCodecMp2, mp2.config.rxCodec.load());
    EXPECT_EQ(48000, mp2.config.rxRate.load());
    EXPECT_EQ(160000, mp2.config.rxBitrate.load());
    EXPECT_EQ(0, mp2.config.decodeFlags.load() & 1);

    // Under SIP the session reports the negotiated format; the receiver leaves the fields.
    Rig sip(kProtocolSip, 8000);
    ASSERT_EQ(1, sip.Decode(8, FromHex("d5")));
    EXPECT_EQ(kCodecG711A, sip.rx->DecoderCodec());
    EXPECT_EQ(-1, sip.config.rxCodec.load());
    EXPECT_EQ(1, sip.config.decodeFlags.load() & 1);
}

TEST(Dispatch, TelephoneEventInsideL16IsConcealedNotDecoded)
{
    Rig rig(kProtocolRtp, 44100, 1);
    std::vector<uint8_t> l16(200);
    for (size_t i = 0; i < l16.size(); i += 2)
        l16[i] = static_cast<uint8_t>(i / 2);  // a rising ramp
    ASSERT_EQ(100, rig.Decode(11, l16));
    const std::vector<int32_t> last(rig.out.begin(), rig.out.begin() + 100);
    // RFC 4733 event 5, end bit, volume 10, duration 800: four bytes that L16 would play.
    ASSERT_EQ(100, rig.Decode(101, FromHex("058a0320")));
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(last[99 - i], rig.out[i]) << "the last frame backwards, at " << i;
    EXPECT_EQ(1, rig.rx->counters.otherTypes.load());
    EXPECT_EQ(1, rig.rx->counters.concealed.load());
    EXPECT_EQ(11, rig.rx->DetectedPayloadType());
    // The stream goes on: decoded again, faded in from the concealment.
    EXPECT_EQ(100, rig.Decode(11, l16));
    EXPECT_EQ(1, rig.config.decodeFlags.load() & 1);
}

TEST(Dispatch, LastingChangeOfTypeIsDetectedAfterConsecutiveLosses)
{
    // 1000 frames per packet at 44100 Hz: 44 packets per second, so 11 in a row restart.
    Rig rig(kProtocolRtp, 44100, 1);
    ASSERT_EQ(1000, rig.Decode(11, std::vector<uint8_t>(2000, 0x01)));
    const std::vector<uint8_t> alaw(1000, 0xD5);
    for (int i = 0; i < 11; ++i)
        rig.Decode(8, alaw);
    EXPECT_EQ(1, rig.rx->counters.restarts.load());
    EXPECT_TRUE(rig.rx->PayloadCheckPending());
    EXPECT_GT(rig.Decode(8, alaw), 0);
    EXPECT_EQ(kCodecG711A, rig.rx->DecoderCodec());
    EXPECT_EQ(8, rig.rx->DetectedPayloadType());
}

TEST(Dispatch, SipTakesTheNegotiatedRecordForTheTypeActuallySent)
{
    Rig rig(kProtocolSip, 48000, 2);
    rig.Negotiate(97, "l24", 48000, 2);
    // A peer sending type 98 instead of 97 still works; no header byte under a dynamic type.
    ASSERT_EQ(1, rig.Decode(98, FromHex("123456 abcdef")));
    EXPECT_EQ(kCodecL24, rig.rx->DecoderCodec());
    EXPECT_EQ(98, rig.rx->DetectedPayloadType());
    EXPECT_EQ(0x12345600, rig.out[0]);

    // Clear mode: the receiver follows the send format whatever was negotiated.
    Rig clear(kProtocolSip, 16000, 1);
    clear.Negotiate(97, "L16", 48000, 2);
    clear.config.codec = kCodecG722;
    clear.sip->SetOption(kParamClearMode, 1);
    EXPECT_EQ(4, clear.Decode(99, FromHex("0000")));
    EXPECT_EQ(kCodecG722, clear.rx->DecoderCodec());
    EXPECT_EQ(16000, clear.rx->DecodedRate());

    // An unknown or empty negotiated name gives no decoder; the check stays pending.
    for (const char* name : {"", "speex", "mpeg4-generic"}) {
        Rig bad(kProtocolSip);
        bad.Negotiate(97, name, 48000, 2);
        EXPECT_EQ(0, bad.Decode(97, FromHex("00000000"))) << name;
        EXPECT_EQ(-1, bad.rx->DecoderCodec()) << name;
        EXPECT_TRUE(bad.rx->PayloadCheckPending()) << name;
    }
}

TEST(Dispatch, ConvertsTheDecodedRateToTheOutputRate)
{
    // 1 kHz in L16 at 44100 Hz (payload type 10) into a 48 kHz output, 10 ms a packet.
    Rig rig(kProtocolRtp, 48000, 2);
    ToneSpec spec;
    spec.rate = 44100;
    spec.dbfs = -6.0;
    const std::vector<int16_t> tone = MakeTone16(spec, 44100 * 2);
    std::vector<int32_t> played;
    for (size_t at = 0; at + 441 * 2 <= tone.size(); at += 441 * 2) {
        std::vector<uint8_t> p(441 * 4);
        for (size_t i = 0; i < 441 * 2; ++i) {
            p[2 * i] = static_cast<uint8_t>(static_cast<uint16_t>(tone[at + i]) >> 8);
            p[2 * i + 1] = static_cast<uint8_t>(tone[at + i]);
        }
        const int32_t f = rig.Decode(10, p);
        played.insert(played.end(), rig.out.begin(), rig.out.begin() + 2 * f);
    }
    EXPECT_TRUE(rig.rx->Converting());
    // Two seconds in, two seconds out, short only by what the converter holds back.
    EXPECT_NEAR(96000.0, static_cast<double>(played.size() / 2), 30.0);
    const std::vector<int32_t> middle(played.begin() + 9600, played.begin() + 9600 + 2 * 48000);
    for (const ToneMeasure& m : MeasureTone(middle, 2, 48000)) {
        EXPECT_NEAR(1000.0, m.hz, 0.1);
        EXPECT_NEAR(-6.0, m.dbfs, 0.05);
    }
}

TEST(Dispatch, G711At8kHzBecomesSixTimesTheFramesAt48kHz)
{
    Rig rig(kProtocolRtp, 48000, 1);
    int64_t frames = 0;
    for (int i = 0; i < 50; ++i)
        frames += rig.Decode(8, std::vector<uint8_t>(160, 0xD5));
    EXPECT_NEAR(50 * 960, frames, 100);
    EXPECT_EQ(8000, rig.rx->DecodedRate());
}

struct FlagCase {
    const char* name;
    int32_t codec;
    bool sip;
    int32_t packets;
    int32_t pps;
    bool due;
};
class DecodeFlag : public testing::TestWithParam<FlagCase> {};
TEST_P(DecodeFlag, SetAtOnceExceptAacOutsideSip)
{
    const FlagCase& c = GetParam();
    EXPECT_EQ(c.due, DecodeFlagDue(c.codec, c.sip, c.packets, c.pps));
}
const FlagCase kFlagCases[] = {
    {"l16_first_packet", kCodecL16, false, 1, 50, true},
    {"aac_half_a_second", kCodecAacLc, false, 25, 50, false},
    {"aac_more_than_half", kCodecAacLc, false, 26, 50, true},
    {"aac_he_more_than_half", kCodecAacHe, false, 11, 21, true},
    {"aac_eld_early", kCodecAacEld, false, 3, 50, false},
    {"aac_under_sip_at_once", kCodecAacLc, true, 1, 50, true},
};
INSTANTIATE_TEST_SUITE_P(Table, DecodeFlag, testing::ValuesIn(kFlagCases), [](const auto& i) {
    return std::string(i.param.name);
});

struct AuCase {
    const char* name;
    const char* hex;
    int32_t units;
};
class AccessUnits : public testing::TestWithParam<AuCase> {};
TEST_P(AccessUnits, SplitOnlyWhenTheSizesAddUp)
{
    const AuCase& c = GetParam();
    const std::vector<uint8_t> p = FromHex(c.hex);
    int32_t offsets[15];
    int32_t sizes[15];
    const int32_t n =
        SplitAccessUnits(p.data(), static_cast<int32_t>(p.size()), offsets, sizes, 15);
    ASSERT_EQ(c.units, n);
    int32_t end = 2 + 2 * n;
    for (int32_t i = 0; i < n; ++i) {
        EXPECT_EQ(end, offsets[i]);
        end += sizes[i];
    }
    if (n > 0) {
        EXPECT_EQ(static_cast<int32_t>(p.size()), end);
    }
}
const AuCase kAuCases[] = {
    {"one_unit", "0010 0018 aabbcc", 1},
    {"two_units", "0020 0008 0018 aa bbcccc", 2},
    {"fifteen_headers_claimed", "00f0 0008 aa", 0},
    {"size_beyond_payload", "0010 00f8 aabb", 0},
    {"sizes_short_of_payload", "0010 0008 aabb", 0},
    {"no_headers", "0000 aabb", 0},
    {"one_byte", "00", 0},
};
INSTANTIATE_TEST_SUITE_P(Table, AccessUnits, testing::ValuesIn(kAuCases), [](const auto& i) {
    return std::string(i.param.name);
});

}  // namespace

// ---- Layer II

// A Layer II frame of silence (every bit allocation 0): header, then zeros.
std::vector<uint8_t> SilentMp2Frame(uint8_t b1, uint8_t b2, uint8_t b3)
{
    const uint8_t h[4] = {0xFF, b1, b2, b3};
    std::vector<uint8_t> f(static_cast<size_t>(Mp2FrameLength(nullptr, h)), 0);
    std::copy(h, h + 4, f.begin());
    return f;
}

std::vector<uint8_t> Repeat(const std::vector<uint8_t>& frame, int times)
{
    std::vector<uint8_t> p;
    for (int k = 0; k < times; ++k)
        p.insert(p.end(), frame.begin(), frame.end());
    return p;
}

TEST(DispatchMp2, PacketOfMoreFramesThanFitDecodesWhatFitsAndCountsTheRest)
{
    // 21 frames of 96 bytes (32 kbit/s mono at 48 kHz) fill 2016 of the 2047 payload bytes;
    // one decoded packet holds 16384 frames, 14 Layer II frames.
    Rig rig(kProtocolRtp, 48000, 1);
    const auto frame = SilentMp2Frame(0xFD, 0x14, 0xC0);
    ASSERT_EQ(96u, frame.size());
    const auto packet = Repeat(frame, 21);
    const int32_t fits = Receiver::kWorkSamples / kMp2FrameSamples;
    ASSERT_EQ(fits * kMp2FrameSamples, rig.Decode(14, packet));
    EXPECT_EQ(1, rig.rx->DecodedChannels());
    EXPECT_EQ((21 - fits) * kMp2FrameSamples, rig.rx->counters.droppedSamples.load());
    EXPECT_EQ(0x7EEEEEEE, rig.out[static_cast<size_t>(fits) * kMp2FrameSamples]);
    EXPECT_EQ(fits, rig.rx->Mp2Errors().decoded.load());

    // Stereo: half as many frames fit.
    Rig two(kProtocolRtp, 48000, 2);
    const auto packet2 = Repeat(SilentMp2Frame(0xFD, 0x14, 0x00), 21);
    ASSERT_EQ(fits / 2 * kMp2FrameSamples, two.Decode(14, packet2));
    EXPECT_EQ((21 - fits / 2) * kMp2FrameSamples * 2, two.rx->counters.droppedSamples.load());
}

TEST(DispatchMp2, FramesAreSplitByTheirOwnHeaders)
{
    // The first frame opens the decoder at 256 kbit/s; the stream then goes on at 128 and 64.
    Rig rig(kProtocolRtp, 48000, 2);
    auto packet = SilentMp2Frame(0xFD, 0xC4, 0x00);
    const auto f128 = SilentMp2Frame(0xFD, 0x84, 0x00);
    const auto f64 = SilentMp2Frame(0xFD, 0x54, 0x00);
    packet.insert(packet.end(), f128.begin(), f128.end());
    packet.insert(packet.end(), f64.begin(), f64.end());
    ASSERT_EQ(3 * kMp2FrameSamples, rig.Decode(14, packet));
    // A damaged header: its frame is stepped over by the last known length and counted, and the
    // frames around it decode.
    auto damaged = Repeat(f64, 3);
    damaged[f64.size()] = 0x00;
    ASSERT_EQ(2 * kMp2FrameSamples, rig.Decode(14, damaged));
    EXPECT_EQ(1, rig.rx->Mp2Errors().badHeader.load());
    // A truncated last frame is dropped and counted.
    auto cut = Repeat(f64, 2);
    cut.resize(cut.size() - 10);
    ASSERT_EQ(kMp2FrameSamples, rig.Decode(14, cut));
    EXPECT_EQ(1, rig.rx->Mp2Errors().badLength.load());
    char line[kMp2LogLineBytes];
    EXPECT_TRUE(rig.rx->TakeDecoderLogLine(line, sizeof line));
    EXPECT_TRUE(rig.rx->TakeDecoderLogLine(line, sizeof line));
    EXPECT_FALSE(rig.rx->TakeDecoderLogLine(line, sizeof line));
}

TEST(DispatchMp2, NegotiatedMpaSkipsTheRfc2250HeaderAndFollowsTheFramesBitRate)
{
    // Negotiated at 64 kbit/s (frames of 192 bytes), sent at 128 kbit/s with the RFC 2250
    // header in front, as a dynamic type carries it.
    Rig rig(kProtocolSip, 48000, 2);
    rig.Negotiate(96, "MPA", 48000, 2);
    std::strcpy(rig.sip->receivePayload.bitrate, "64000");
    std::vector<uint8_t> packet = {0, 0, 0, 0};
    const auto frames = Repeat(SilentMp2Frame(0xFD, 0x84, 0x00), 2);
    packet.insert(packet.end(), frames.begin(), frames.end());
    ASSERT_EQ(2 * kMp2FrameSamples, rig.Decode(96, packet));
    EXPECT_EQ(kCodecMp2, rig.rx->DecoderCodec());
    EXPECT_EQ(0, rig.rx->Mp2Errors().badLength.load());
}

TEST(DispatchMp2, DualChannelStreamDecodesAsOneChannel)
{
    Rig rig(kProtocolRtp, 48000, 2);
    const auto packet = Repeat(SilentMp2Frame(0xFD, 0x84, 0x80), 2);
    ASSERT_EQ(2 * kMp2FrameSamples, rig.Decode(14, packet));
    EXPECT_EQ(1, rig.rx->DecodedChannels());
    // A stereo frame within it keeps the stream at one channel.
    ASSERT_EQ(kMp2FrameSamples, rig.Decode(14, SilentMp2Frame(0xFD, 0x84, 0x00)));
    EXPECT_EQ(1, rig.rx->DecodedChannels());
}

}  // namespace receiver_dispatch_test
