// RTP packetiser: golden bytes of every layout the engine sends, the extension cadence, the
// timestamp clocks, aggregation within one datagram, redundancy and the stop packets.
#include <atomic>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "encoder.h"
#include "engine.h"
#include "hex.h"
#include "receiver.h"
#include "sipsession.h"

namespace rtp_packetiser_test {

namespace {

// Packets stand in the order the callback ran. Index and RTP sequence agree while one packet
// leaves per frame; with redundancy the copies take indices of their own.
struct Capture {
    std::mutex lock;  // the engine-level test sends from the encode worker
    std::vector<std::vector<uint8_t>> packets;
};

// Reaches its Capture through config->sendPacketUser, so a test must set that pointer along with
// sendPacket. The bytes are copied, which keeps the captured packet readable after the callback
// returns.
void Collect(const uint8_t* data, int32_t length, EngineConfig* config)
{
    Capture* c = static_cast<Capture*>(config->sendPacketUser);
    std::lock_guard<std::mutex> g(c->lock);
    c->packets.emplace_back(data, data + length);
}

// Two bytes that are easy to spot, so "aabb" at the end of a golden string marks where the headers
// stop.
const uint8_t kPayload[] = {0xAA, 0xBB};

// Bytes after the header and its extension.
size_t PayloadBytes(const std::vector<uint8_t>& p)
{
    // 12 is the fixed RTP header. The 0x10 bit announces an extension: four bytes of tag and
    // length, then as many 32-bit words as bytes 14 and 15 say. With "4c4e0008" that is 12 + 4 + 4
    // x 8 = 48. Codec headers that follow, such as the four zero bytes of type 14, count as
    // payload here.
    size_t header = 12;
    if ((p[0] & 0x10) != 0)
        header += 4 + 4 * static_cast<size_t>(p[14] << 8 | p[15]);
    return p.size() - header;
}

// Tests change cfg first and then call Start, because Init is what takes the settings up. A test
// may call Start again to begin a fresh stream with the same encoder.
class Packetiser : public testing::Test {
protected:
    void SetUp() override
    {
        ClearEngineConfig(&cfg);
        cfg.protocol = kProtocolRtp;
        cfg.codec = kCodecL16;
        cfg.channels = 1;
        cfg.networkRate = 48000;
        cfg.bitrate = 64000;
        cfg.sendPacket = Collect;
        cfg.sendPacketUser = &capture;
        // A fixed seed makes the encoder's random draws the same on every run.
        enc->prng.Seed(3);
    }

    // Init, then a fixed SSRC so that golden bytes stay readable.
    void Start()
    {
        // ASSERT_EQ leaves the function with a plain return, so Start has to stay void.
        ASSERT_EQ(kEncoderOk, enc->Init(&cfg));
        std::memcpy(enc->ssrc, "\x11\x22\x33\x44", 4);
    }

    // The default of -1 stands for no negotiated payload type; the SIP rows of the table pass 96
    // or 14. The timestamp step comes from the encoder, so it follows the codec and protocol that
    // Init was given.
    void
    SendFrames(int n, int32_t negotiated = -1, const uint8_t* payload = kPayload, int32_t bytes = 2)
    {
        for (int i = 0; i < n; ++i)
            enc->SendRtp(payload, bytes, enc->frameTimestampSamples, negotiated);
    }

    std::string Hex(size_t i)
    {
        // at() throws on a missing packet, which makes the test fail instead of reading past the
        // end; the plain index after it relies on that check.
        return ToHex(capture.packets.at(i).data(), capture.packets[i].size());
    }

    // Members are destroyed in reverse order, so the encoder goes before the config and the
    // capture whose addresses it was handed. Keep enc last.
    EngineConfig cfg;
    Capture capture;
    std::unique_ptr<Encoder> enc = std::make_unique<Encoder>();
};

std::string Clean(const char* hex)
{
    // Decoding and encoding again drops the spaces of the golden strings. data() and size() come
    // from two temporaries with equal content; both live until ToHex has returned.
    return ToHex(FromHex(hex).data(), FromHex(hex).size());
}

// ---- golden bytes

struct GoldenCase {
    // Doubles as the test name, so it must be unique and hold letters, digits and underscores
    // alone. A name containing "compat" also switches compatibility mode on in the test body.
    const char* name;
    int32_t codec;
    int32_t protocol;
    int32_t channels;
    int32_t rate;
    const char* streamKey;
    const char* stationName;
    // Sent low byte first: 0x04030201 appears as 01020304. With a low byte of zero, as in 0x100,
    // the packet has no "LF" extension.
    int32_t sendFlags;
    bool lpFlag;
    // Attaches a receiver, which the "LS" row needs. Without one, the rows that check sequence 0
    // expect no extension.
    bool withReceiver;
    // The payload type agreed for SIP, or -1. With the marker bit, 96 gives the byte e0 and 14
    // gives 8e. The choice also picks the clock: 96 counts 1152 samples per frame (0x480), 14
    // counts 2160 ticks of 90 kHz (0x870).
    int32_t negotiated;
    int32_t packetIndex;  // the packet checked; packetIndex + 1 frames are sent
    const char* hex;
};

// Both records are 40 bytes. Bytes 14 to 17 hold a bit rate, low byte first: 00f40100 is 128000,
// the cfg.compBitrate of the tests, and 00e80300 in the second record is 256000, their
// cfg.bitrate.
const char kRecordOne[] =
    "00450009 01000100 020080bb 000000f4 01000310 01000101 00000000000000000000000000000000";
const char kRecordTwo[] =
    "00450009 01000000 020080bb 000000e8 03000010 01000100 00000000000000000000000000000000";

// Packetiser already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class GoldenBytes : public Packetiser, public testing::WithParamInterface<GoldenCase> {};

TEST_P(GoldenBytes, Packet)
{
    const GoldenCase& c = GetParam();
    cfg.codec = c.codec;
    cfg.protocol = c.protocol;
    cfg.channels = c.channels;
    cfg.networkRate = c.rate;
    cfg.streamKey = c.streamKey;
    cfg.stationName = c.stationName;
    cfg.sendFlags = c.sendFlags;
    // The row's name decides the mode, so renaming a row can change what it tests. The two rates
    // differ in compatibility mode so that a mix-up of the records would show in the bytes.
    cfg.compMode = std::strstr(c.name, "compat") != nullptr ? 1 : 0;
    cfg.compCodec = 0;
    cfg.compBitrate = 128000;
    cfg.bitrate = cfg.compMode ? 256000 : 64000;
    enc->SetOption(kParamLpFlag, c.lpFlag ? 1 : 0);
    Receiver receiver(&cfg, EngineClock{});
    Start();
    if (c.withReceiver)
        enc->SetReceiver(&receiver);
    SendFrames(c.packetIndex + 1, c.negotiated);
    // One frame gives one packet here, with no aggregation and no copies. That makes packetIndex
    // the sequence number too.
    ASSERT_EQ(static_cast<size_t>(c.packetIndex + 1), capture.packets.size());
    EXPECT_EQ(Clean(c.hex), Hex(static_cast<size_t>(c.packetIndex)));
}

// The table below keeps c_str() pointers into these strings. They must be defined above it, since
// objects in one source file are initialised from top to bottom.
const std::string kLongName(40, 'A');
// Byte 61 is type 97 and 0x10e0 is 2 x 2160. The record serves as the RTP extension itself: its
// first four bytes, 00450009, announce nine words, and 4 + 9 x 4 gives the 40 bytes.
const std::string kCompatOne = std::string("90610002 000010e0 11223344") + kRecordOne + "aabb";
const std::string kCompatTwo = std::string("90610003 00001950 11223344") + kRecordTwo + "aabb";
// Tag 4c4e is "LN" and 0008 its length in words, so 32 of the 40 characters remain. The timestamp
// 0x400 is two frames of 512.
const std::string kNameCut = "900b0002 00000400 11223344 4c4e0008" + [] {
    std::string h;
    for (int i = 0; i < 32; ++i)
        h += "41";  // 'A'
    return h;
}() + "aabb";

// How to read a row: the second byte is the marker bit 0x80 plus the payload type, so 8b is type
// 11 with the marker and 0b the same without. Bytes 2 and 3 are the sequence, the next four the
// timestamp, then the SSRC. Mono L16 moves 512 per frame, stereo 256, hence 0x200 on stereo
// sequence 2. Type 14 puts four zero bytes before the audio; types 21 and 22 put a single byte
// there.
const GoldenCase kGoldenCases[] = {
    // L16 over RTP runs at 44100 Hz with 512 samples per channel.
    {"l16_mono_first_no_marker",
     kCodecL16,
     kProtocolRtp,
     1,
     48000,
     nullptr,
     nullptr,
     0,
     false,
     false,
     -1,
     0,
     "800b0000 00000000 11223344 aabb"},
    {"l16_mono_marker_on_sequence_1",
     kCodecL16,
     kProtocolRtp,
     1,
     48000,
     nullptr,
     nullptr,
     0,
     false,
     false,
     -1,
     1,
     "808b0001 00000200 11223344 aabb"},
    {"l16_stereo_pt10",
     kCodecL16,
     kProtocolRtp,
     2,
     48000,
     nullptr,
     nullptr,
     0,
     false,
     false,
     -1,
     2,
     "800a0002 00000200 11223344 aabb"},
    {"ls_on_sequence_8",
     kCodecL16,
     kProtocolRtp,
     1,
     48000,
     nullptr,
     nullptr,
     0,
     false,
     true,
     -1,
     8,
     "900b0008 00001000 11223344 4c530001 00000000 aabb"},
    {"ln_station_name",
     kCodecL16,
     kProtocolRtp,
     1,
     48000,
     "k",
     "Studio 1",
     0,
     false,
     false,
     -1,
     2,
     "900b0002 00000400 11223344 4c4e0002 53747564 696f2031 aabb"},
    {"ln_cut_at_32_bytes",
     kCodecL16,
     kProtocolRtp,
     1,
     48000,
     "k",
     kLongName.c_str(),
     0,
     false,
     false,
     -1,
     2,
     kNameCut.c_str()},
    {"lp_flag",
     kCodecL16,
     kProtocolRtp,
     1,
     48000,
     "k",
     nullptr,
     0,
     true,
     false,
     -1,
     3,
     "900b0003 00000600 11223344 4c500001 01000000 aabb"},
    {"lf_flags_little_endian",
     kCodecL16,
     kProtocolRtp,
     1,
     48000,
     nullptr,
     nullptr,
     0x04030201,
     false,
     false,
     -1,
     4,
     "900b0004 00000800 11223344 4c460001 01020304 aabb"},
    {"lf_needs_a_low_byte",
     kCodecL16,
     kProtocolRtp,
     1,
     48000,
     nullptr,
     nullptr,
     0x100,
     false,
     false,
     -1,
     4,
     "800b0004 00000800 11223344 aabb"},
    {"pt14_rfc2250_zero_header",
     kCodecMp2,
     kProtocolRtp,
     2,
     48000,
     nullptr,
     nullptr,
     0,
     false,
     false,
     -1,
     1,
     "808e0001 00000870 11223344 00000000 aabb"},
    {"compat_mode_pt97",
     kCodecMp2,
     kProtocolRtp,
     2,
     48000,
     nullptr,
     nullptr,
     0,
     false,
     false,
     -1,
     0,
     "80610000 00000000 11223344 aabb"},
    {"compat_record_one_on_sequence_2",
     kCodecMp2,
     kProtocolRtp,
     2,
     48000,
     nullptr,
     nullptr,
     0,
     false,
     false,
     -1,
     2,
     kCompatOne.c_str()},
    {"compat_record_two_on_sequence_3",
     kCodecMp2,
     kProtocolRtp,
     2,
     48000,
     nullptr,
     nullptr,
     0,
     false,
     false,
     -1,
     3,
     kCompatTwo.c_str()},
    {"pt22_ulcc_stereo_48k",
     kCodecUlcc,
     kProtocolRtp,
     2,
     48000,
     nullptr,
     nullptr,
     0,
     false,
     false,
     -1,
     0,
     "80160000 00000000 11223344 09 aabb"},
    {"pt22_ulcc24_six_96k",
     kCodecUlcc24,
     kProtocolRtp,
     6,
     96000,
     nullptr,
     nullptr,
     0,
     false,
     false,
     -1,
     0,
     "80160000 00000000 11223344 5d aabb"},
    {"pt22_ulccs",
     kCodecUlccS,
     kProtocolRtp,
     1,
     48000,
     nullptr,
     nullptr,
     0,
     false,
     false,
     -1,
     0,
     "80160000 00000000 11223344 0a aabb"},
    {"pt22_l24_outside_sip",
     kCodecL24,
     kProtocolRtp,
     2,
     44100,
     nullptr,
     nullptr,
     0,
     false,
     false,
     -1,
     0,
     "80160000 00000000 11223344 81 aabb"},
    {"pt21_opus_bitrate_byte",
     kCodecOpusVoice,
     kProtocolRtp,
     1,
     48000,
     nullptr,
     nullptr,
     0,
     false,
     false,
     -1,
     0,
     "80150000 00000000 11223344 10 aabb"},
    {"pt9_g722_half_samples",
     kCodecG722,
     kProtocolRtp,
     1,
     48000,
     nullptr,
     nullptr,
     0,
     false,
     false,
     -1,
     1,
     "80890001 000000a0 11223344 aabb"},
    {"sip_mp2_dynamic_type_counts_samples",
     kCodecMp2,
     kProtocolSip,
     2,
     48000,
     nullptr,
     nullptr,
     0,
     false,
     false,
     96,
     1,
     "80e00001 00000480 11223344 aabb"},
    {"sip_mp2_static_type_keeps_90khz",
     kCodecMp2,
     kProtocolSip,
     2,
     48000,
     nullptr,
     nullptr,
     0,
     false,
     false,
     14,
     1,
     "808e0001 00000870 11223344 00000000 aabb"},
};

INSTANTIATE_TEST_SUITE_P(Table, GoldenBytes, testing::ValuesIn(kGoldenCases), [](const auto& i) {
    return std::string(i.param.name);
});

TEST_F(Packetiser, CompatibilityStopDatagrams)
{
    cfg.codec = kCodecMp2;
    cfg.channels = 2;
    cfg.compMode = 1;
    cfg.compCodec = 0;
    cfg.compBitrate = 128000;
    cfg.bitrate = 256000;
    Start();
    SendFrames(5);
    // Drops the five audio packets, so that indices 0 and 1 below are the stop datagrams.
    capture.packets.clear();
    enc->SendRtpStop();
    ASSERT_EQ(2u, capture.packets.size());
    // Sequence 5 and the timestamp after five frames (5 x 2160 = 0x2A30), not advanced.
    const std::string one = "900e0005 00002a30 11223344" + std::string(kRecordOne) + "00000000";
    const std::string two = "900e0005 00002a30 11223344" + std::string(kRecordTwo) + "00000000";
    std::vector<uint8_t> a = FromHex(one);
    std::vector<uint8_t> b = FromHex(two);
    // The codec code sits at offset 8 of a record, and 12 header bytes come first: 12 + 8 = 20.
    // The other record bytes stay as they are in the stream, which is why the golden records can
    // be reused.
    a[20] = a[21] = b[20] = b[21] = 0xFF;  // codec code 0xFFFF
    // 12 header bytes, a 40-byte record and four zero bytes.
    EXPECT_EQ(56u, capture.packets[0].size());
    EXPECT_EQ(ToHex(a.data(), a.size()), Hex(0));
    EXPECT_EQ(ToHex(b.data(), b.size()), Hex(1));
}

TEST(CompatRecords, CodecCodesAndFlags)
{
    uint8_t one[kCompatRecordBytes];
    uint8_t two[kCompatRecordBytes];
    // AAC-LC compatibility codec, sending AAC-HE mono: codes 0 and 0, flags from the first.
    BuildCompatRecords(one, two, 2, 0x12345678, kCodecAacHe, 64000, 1);
    // Joins two bytes, low one first. The bit rate 0x12345678 has four different bytes, so the
    // checks that follow pin down its byte order as well.
    EXPECT_EQ(0, one[8] | one[9] << 8);
    EXPECT_EQ(0x78, one[14]);
    EXPECT_EQ(0x56, one[15]);
    EXPECT_EQ(0x34, one[16]);
    EXPECT_EQ(0x12, one[17]);
    EXPECT_EQ(0, one[22]);
    // The channel count decides this byte: 3 for the mono call here, 0 for the two-channel call
    // below.
    EXPECT_EQ(0x03, two[18]) << "not two channels";
    EXPECT_EQ(0, two[22]);
    // Compatibility codec 3 (AAC-HE) and an unlisted send codec: the second takes the first's.
    BuildCompatRecords(one, two, 3, 64000, kCodecL16, 64000, 2);
    // L16 has no code of its own in these records, so 12 from the compatibility codec must turn up
    // in both.
    EXPECT_EQ(12, one[8]);
    EXPECT_EQ(12, two[8]);
    EXPECT_EQ(0x00, two[18]);
}

// ---- extension cadence and the stream token

TEST_F(Packetiser, ExtensionCadenceAndOrder)
{
    // Key, name, flags and receiver are all present, so no slot of the schedule stays empty for
    // lack of data.
    cfg.streamKey = "stream key";
    cfg.stationName = "Name";
    cfg.sendFlags = 1;
    Receiver receiver(&cfg, EngineClock{});
    Start();
    enc->SetReceiver(&receiver);
    SendFrames(32);
    // Indexed by sequence modulo 16. "LS" and "LK" come round every 8 packets, the other three
    // every 16. 32 frames run the pattern twice, which also shows that it repeats.
    const char* expected[16] = {
        "LS", "LK", "LN", "LP", "LF", "", "", "", "LS", "LK", "", "", "", "", "", ""};
    for (size_t i = 0; i < 32; ++i) {
        const std::vector<uint8_t>& p = capture.packets[i];
        const std::string want = expected[i % 16];
        if (want.empty()) {
            EXPECT_EQ(0, p[0] & 0x10) << "sequence " << i;
        } else {
            // Must be fatal: without an extension, bytes 12 and 13 would be payload and not a tag.
            ASSERT_EQ(0x10, p[0] & 0x10) << "sequence " << i;
            EXPECT_EQ(want, std::string(reinterpret_cast<const char*>(&p[12]), 2)) << i;
        }
    }
}

TEST_F(Packetiser, StreamTokenUnscramblesWithTheKey)
{
    cfg.streamKey = "stream key";
    cfg.password = "pw";
    Start();
    SendFrames(10);
    const std::vector<uint8_t>& p = capture.packets[9];  // sequence 9: "LK"
    // Tag "LK" and four words, 16 bytes: the 12 plain bytes checked below plus the four that
    // scrambling adds.
    ASSERT_EQ("4c4b0004", ToHex(p.data() + 12, 4));
    // A separate Scrambler that is given nothing but the key, which shows that the other end needs
    // no further state from the encoder.
    Scrambler s;
    s.SetKey(reinterpret_cast<const uint8_t*>("stream key"), 10);
    const uint8_t* plain = s.Unscramble(p.data() + 16, 16);
    ASSERT_NE(nullptr, plain);
    EXPECT_EQ("11223344", ToHex(plain, 4));
    // Sequence 9 leaves after nine frames of 512, so its own timestamp is 4608. The token ties
    // that value to the SSRC in front of it.
    const uint32_t stamp = 9 * 512 + kStreamTokenConstant;
    uint8_t le[8];
    PutLe32(le, stamp);
    // The word is read from the encoder, so this checks its place and byte order in the token, not
    // how it is derived.
    PutLe32(le + 4, enc->keyWord);
    EXPECT_EQ(ToHex(le, 8), ToHex(plain + 4, 8));
}

TEST_F(Packetiser, StatisticsModeOffOrWaitingForThePeer)
{
    Receiver receiver(&cfg, EngineClock{});
    // Nine frames reach sequences 0 and 8, the two "LS" slots. Clearing the capture in each round
    // keeps index and sequence equal after the new Start.
    for (int32_t mode : {0, 2}) {  // 2: no "LS" from the peer yet
        capture.packets.clear();
        enc->SetOption(kParamStatsMode, mode);
        Start();
        enc->SetReceiver(&receiver);
        SendFrames(9);
        EXPECT_EQ(0, capture.packets[0][0] & 0x10) << mode;
        EXPECT_EQ(0, capture.packets[8][0] & 0x10) << mode;
    }
}

// ---- SIP AAC: RFC 3640 AU headers, marker on every packet

int32_t AacFrameEncode(Encoder*, const int32_t*, uint8_t* out, int32_t, int32_t*)
{
    // Stands in for the AAC coder with three fixed bytes; the return value is the coded length,
    // from which the AU size is built.
    out[0] = 0xCC;
    out[1] = 0xDD;
    out[2] = 0xEE;
    return 3;
}
const EncoderCodec kAacFake = {nullptr, AacFrameEncode, nullptr};

TEST_F(Packetiser, SipAacSingleAndAggregated)
{
    SipSession sip(&cfg);
    sip.SetSendPayloadType(96);
    cfg.protocol = kProtocolSip;
    cfg.codec = kCodecAacLc;
    cfg.channels = 2;
    Start();
    enc->SetSipSession(&sip);
    // Goes in after Start, and again after the second one, so that Init cannot leave another codec
    // in its place.
    enc->ops = &kAacFake;
    std::vector<int32_t> frame(2048);
    // 7 is the payload: two bytes of AU-headers-length, one two-byte AU header and three coded
    // bytes.
    ASSERT_EQ(7, enc->EncodeAndSend(frame.data()));
    ASSERT_EQ(7, enc->EncodeAndSend(frame.data()));
    // 0010 is the header length in bits, 16. 0018 is the size 3 shifted left by three, above a
    // zero index. Byte e0 has the marker on sequence 0 already, unlike the L16 stream. 2048 values
    // are 1024 per channel, hence the step of 0x400.
    EXPECT_EQ(Clean("80e00000 00000000 11223344 0010 0018 ccddee"), Hex(0));
    EXPECT_EQ(Clean("80e00001 00000400 11223344 0010 0018 ccddee"), Hex(1));

    capture.packets.clear();
    cfg.framesPerPacket = 2;
    Start();
    enc->SetSipSession(&sip);
    enc->ops = &kAacFake;
    for (int i = 0; i < 4; ++i)
        enc->EncodeAndSend(frame.data());
    ASSERT_EQ(2u, capture.packets.size());
    // Both AU headers (0020 is 32 bits) come before both frames, and the next packet is 2 x 1024 =
    // 0x800 later.
    EXPECT_EQ(Clean("80e00000 00000000 11223344 0020 0018 0018 ccddee ccddee"), Hex(0));
    EXPECT_EQ(Clean("80e00001 00000800 11223344 0020 0018 0018 ccddee ccddee"), Hex(1));
}

// ---- timestamps: sequence and timestamp advance even without a callback

TEST_F(Packetiser, Mp2On90kHzClockNeverDrifts)
{
    cfg.codec = kCodecMp2;
    cfg.channels = 2;
    cfg.networkRate = 44100;
    cfg.sendPacket = nullptr;
    Start();
    uint32_t last = 0;
    for (int i = 0; i < 4410; ++i) {
        // 1152 x 90000 / 44100 is 2351 and 1/49, so the remainder must be carried from packet to
        // packet. Over 4410 packets that adds 90 ticks, 4410 x 2351 + 90 = 10368000; rounding each
        // step down would lose them.
        enc->SendRtp(kPayload, 2, 1152, -1);
        const uint32_t step = enc->timestamp - last;
        ASSERT_TRUE(step == 2351 || step == 2352) << i << ": " << step;
        last = enc->timestamp;
    }
    EXPECT_EQ(10368000u, enc->timestamp);  // 115.2 s at 90 kHz
    EXPECT_EQ(4410 % 65536, enc->sequence);

    // At 48000 Hz the step is a whole 2160. The exact value also shows that Init cleared the
    // timestamp and the remainder of the earlier stream.
    cfg.networkRate = 48000;
    Start();
    enc->SendRtp(kPayload, 2, 1152, -1);
    EXPECT_EQ(2160u, enc->timestamp);
}

TEST_F(Packetiser, TimestampAndSequenceWrap)
{
    Start();
    // Set after Start, because Init begins a stream at zero. The three packets take sequences
    // 65535, 0 and 1 and timestamps 0xFFFFFF00, 0x100 and 0x300.
    enc->sequence = 65535;
    enc->timestamp = 0xFFFFFF00u;
    SendFrames(3);
    EXPECT_EQ(2u, enc->sequence);
    EXPECT_EQ(0xFFFFFF00u + 3u * 512u, enc->timestamp);
    EXPECT_EQ(Clean("808b0001 00000300 11223344 aabb"), Hex(2))
        << "sequence 1 after the wrap carries the marker; the timestamp wraps too";
}

// ---- redundancy

TEST_F(Packetiser, RedundancyDepth)
{
    cfg.codec = kCodecOpusVoice;
    cfg.ptime = 20;  // 960 samples at 48 kHz: 50 frames per second
    // Depth is the time in packets, rounded to nearest and held between 0 and 250: 60 ms x 50 /
    // 1000 = 3, 10 ms is 0.5 and gives 1, 9 ms is 0.45 and gives 0. INT32_MAX guards against
    // overflow in that product.
    struct {
        int32_t ms;
        int32_t depth;
    } const rows[] = {{60, 3}, {10000, 250}, {0, 0}, {-40, 0}, {INT32_MAX, 250}, {9, 0}, {10, 1}};
    for (const auto& r : rows) {
        enc->SetOption(kParamRedundancy, r.ms);
        Start();
        EXPECT_EQ(r.depth, enc->RedundancyDepth()) << r.ms;
    }
}

TEST_F(Packetiser, EveryPacketAgainDepthPacketsLaterAndNoStaleSlotAfterInit)
{
    cfg.codec = kCodecOpusVoice;
    cfg.ptime = 20;
    enc->SetOption(kParamRedundancy, 60);
    Start();
    SendFrames(5);
    // fresh 0, 1, 2; fresh 3 + copy of 0; fresh 4 + copy of 1.
    ASSERT_EQ(7u, capture.packets.size());
    const int expectSeq[] = {0, 1, 2, 3, 0, 4, 1};
    const int expectCopy[] = {0, 0, 0, 0, 1, 0, 1};
    for (size_t i = 0; i < 7; ++i) {
        const std::vector<uint8_t>& p = capture.packets[i];
        EXPECT_EQ(expectSeq[i], p[2] << 8 | p[3]) << i;
        // The top byte of the timestamp carries the depth shifted left by two, with the copy flag
        // in bit 0: 12 for a fresh packet at depth 3, 13 for a copy.
        EXPECT_EQ((60 / 20) << 2 | expectCopy[i], p[4]) << i;
    }
    // Ten hex digits are five bytes, so the comparison starts after the byte with the copy flag,
    // the one that differs.
    EXPECT_EQ(Hex(4).substr(10), Hex(0).substr(10)) << "the copy is the stored packet";

    capture.packets.clear();
    Start();
    SendFrames(4);
    // Four fresh packets and the copy of sequence 0. Slots left over from the first stream would
    // have added copies to the first three packets as well.
    ASSERT_EQ(5u, capture.packets.size()) << "nothing of the earlier stream is repeated";
    EXPECT_EQ(0, capture.packets[4][2] << 8 | capture.packets[4][3]);
}

TEST_F(Packetiser, RedundancyChangeWhileSending)
{
    cfg.codec = kCodecOpusVoice;
    cfg.ptime = 20;
    Start();
    SendFrames(3);
    enc->SetOption(kParamRedundancy, 40);  // 2 packets, applied at the next packet
    SendFrames(3);
    EXPECT_EQ(2, enc->RedundancyDepth());
    // Six fresh packets and one copy. Storage starts with sequence 3, the first packet after the
    // change, so nothing from before it is repeated; the copy of 3 follows fresh packet 5.
    ASSERT_EQ(7u, capture.packets.size());
    EXPECT_EQ(3, capture.packets[6][2] << 8 | capture.packets[6][3]);
    EXPECT_EQ(1, capture.packets[6][4] & 1);
}

// ---- aggregation within one datagram; refused payloads

TEST_F(Packetiser, LinearPcmFourFramesPerPacketStaysWithinOneDatagram)
{
    // Four stereo frames would be 4 x 512 samples x 2 bytes = 4096 bytes, too much for one
    // datagram, so the packetiser has to send sooner than framesPerPacket asks. The key and the
    // long name add extensions, which leave some packets less room.
    cfg.channels = 2;
    cfg.framesPerPacket = 4;
    cfg.streamKey = "k";
    cfg.stationName = kLongName.c_str();
    Start();
    std::vector<int32_t> frame(512, 1 << 28);
    int64_t sent = 0;
    for (int i = 0; i < 40; ++i)
        sent += enc->EncodeAndSend(frame.data());
    // Pushes out frames still held for aggregation. Without it the two byte totals could differ.
    enc->SendRtpStop();
    int64_t carried = 0;
    for (const std::vector<uint8_t>& p : capture.packets) {
        ASSERT_LE(p.size(), static_cast<size_t>(kMaxDatagramBytes));
        int64_t header = 12;
        if (p[0] & 0x10)
            header += 4 + 4 * (p[14] << 8 | p[15]);
        carried += static_cast<int64_t>(p.size()) - header;
    }
    EXPECT_EQ(sent, carried) << "every frame left, none cut";
    EXPECT_EQ(0u, enc->RefusedPackets());
}

int32_t HundredBytes(Encoder*, const int32_t*, uint8_t* out, int32_t, int32_t*)
{
    std::memset(out, 0x5A, 100);
    return 100;
}
const EncoderCodec kHundredFake = {nullptr, HundredBytes, nullptr};

TEST_F(Packetiser, StopPacketIsLastWithThreeFramesPerPacket)
{
    cfg.codec = kCodecMp2;  // coded by the fake: 100 bytes a frame
    cfg.channels = 2;
    cfg.framesPerPacket = 3;
    // The stop must stay last with redundancy requested too: exactly two packets may follow
    // beforeStop, so there is no room for a late copy.
    enc->SetOption(kParamRedundancy, 100);
    Start();
    enc->ops = &kHundredFake;
    std::vector<int32_t> frame(1152 * 2);
    for (int i = 0; i < 7; ++i)
        enc->EncodeAndSend(frame.data());
    const size_t beforeStop = capture.packets.size();
    enc->SendRtpStop();
    EXPECT_EQ(0, enc->EncodeAndSend(frame.data())) << "nothing after the stop";
    ASSERT_EQ(beforeStop + 2, capture.packets.size());
    const std::vector<uint8_t>& partial = capture.packets[beforeStop];
    // Seven frames at three per packet fill two packets and leave one frame waiting. The 4 is the
    // zero header of type 14.
    EXPECT_EQ(12u + 4 + 100, partial.size()) << "the seventh frame goes out before the stop";
    const std::vector<uint8_t>& stop = capture.packets.back();
    EXPECT_EQ(12u, stop.size());
    EXPECT_EQ(0, stop[1] & 0x7F);
    // Sequences 0 and 1 are the full packets and 2 the partial one, so the stop takes the next
    // number.
    EXPECT_EQ(3, stop[2] << 8 | stop[3]);
    // The aggregated packets advance by three frames: 3 x 2160.
    const std::vector<uint8_t>& second = capture.packets[1];
    EXPECT_EQ(1, second[2] << 8 | second[3]);
    // Byte 4 is left out because redundancy may keep its depth and copy flag there; 6480 fits in
    // the lower three bytes.
    EXPECT_EQ(3u * 2160u, (static_cast<uint32_t>(second[5]) << 16 | second[6] << 8 | second[7]));
}

TEST_F(Packetiser, NoStopPacketOutsideTheRtpProtocols)
{
    for (int32_t protocol : {kProtocolOrva, kProtocolUdp, kProtocolSip}) {
        cfg.protocol = protocol;
        Start();
        capture.packets.clear();
        enc->SendRtpStop();
        EXPECT_TRUE(capture.packets.empty()) << protocol;
    }
}

// The multicast receiver encodes nothing (codec 27) and sends nothing into its group.
TEST_F(Packetiser, NoStopPacketWithoutEncoding)
{
    cfg.protocol = kProtocolMulticastReceiver;
    cfg.codec = kCodecNone;
    // Start also asserts that Init accepts kCodecNone, so the empty capture is not the result of a
    // failed Init.
    Start();
    enc->SendRtpStop();
    EXPECT_TRUE(capture.packets.empty());
}

TEST_F(Packetiser, PayloadThatCannotFitIsRefusedAndCounted)
{
    Start();
    std::vector<uint8_t> big(2001, 1);
    enc->SendRtp(big.data(), 2000, 512, -1);  // 12 + 2000 = 2012: fits exactly
    enc->SendRtp(big.data(), 2001, 512, -1);
    ASSERT_EQ(1u, capture.packets.size());
    EXPECT_EQ(2012u, capture.packets[0].size());
    EXPECT_EQ(1u, enc->RefusedPackets());
    // Sequence 1 is used up although nothing was sent for it, which leaves a gap that the other
    // end can see.
    EXPECT_EQ(2u, enc->sequence) << "the receiver conceals the refused packet as lost";
}

// ---- codecs 11 and 12 encode on the input thread: the send gate keeps it behind the stop

TEST(PacketiserInline, StopPacketIsLastWhileTheInputThreadSends)
{
    Capture capture;
    EngineConfig cfg;
    ClearEngineConfig(&cfg);
    cfg.protocol = kProtocolRtp;
    cfg.codec = kCodecL16;
    cfg.channels = 1;
    cfg.sendPacket = Collect;
    cfg.sendPacketUser = &capture;
    auto enc = std::make_unique<Encoder>();
    ASSERT_EQ(kEncoderOk, enc->Init(&cfg));
    // Counts packets across two threads. Relaxed order is enough: the count guards no other data,
    // and join makes the final value visible.
    std::atomic<int> sentBeforeStop{0};
    std::thread input([&] {
        std::vector<int32_t> frame(512, 1 << 24);
        // The loop ends when the stop closes the gate; the upper bound keeps a broken gate from
        // running the test forever.
        for (int i = 0; i < 200000 && !enc->SendingOff(); ++i) {
            if (enc->EncodeAndSend(frame.data()) > 0)
                sentBeforeStop.fetch_add(1, std::memory_order_relaxed);
        }
    });
    // Waits until the stream is well under way, so that SendRtpStop meets a thread that is in the
    // middle of sending.
    while (sentBeforeStop.load(std::memory_order_relaxed) < 20)
        std::this_thread::yield();
    enc->SendRtpStop();
    input.join();
    std::lock_guard<std::mutex> g(capture.lock);
    // A frame turned away by the gate returns 0 and is not counted, so the capture holds the
    // counted packets plus the stop. A packet that slipped out behind the stop would fail the
    // checks on back().
    ASSERT_EQ(static_cast<size_t>(sentBeforeStop.load()) + 1, capture.packets.size());
    EXPECT_EQ(0, capture.packets.back()[1] & 0x7F);
    EXPECT_EQ(0u, PayloadBytes(capture.packets.back()));
}

// ---- the engine: the worker is joined before the stop packet

TEST(PacketiserEngine, ConnectOffSendsTheStopPacketLast)
{
    Capture capture;
    EngineConfig cfg;
    ClearEngineConfig(&cfg);
    cfg.protocol = kProtocolRtp;
    cfg.codec = kCodecL16;
    cfg.channels = 2;
    cfg.networkRate = 44100;
    cfg.inputRate = cfg.outputRate = 44100;
    cfg.outputChannels = 2;
    cfg.framesPerPacket = 3;
    cfg.sendPacket = Collect;
    cfg.sendPacketUser = &capture;
    Engine* engine = Engine::Create();
    ASSERT_NE(nullptr, engine);
    ASSERT_EQ(kEngineOk, engine->NewProfile(&cfg));
    // 441 stereo frames are 10 ms at 44100 Hz, the pace of the sleep in the loop.
    std::vector<int32_t> block(2 * 441, 1 << 24);
    // Only ends a wait in which nothing is sent: a busy machine may be slow to run the worker.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        engine->AudioInputBuffer(block.data(), 441, 1);
        {
            // The inner scope releases the lock before the sleep; the worker needs it in Collect
            // to deliver packets.
            std::lock_guard<std::mutex> g(capture.lock);
            if (capture.packets.size() >= 5)
                break;
        }
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        // At the device's pace (10 ms blocks): audio handed over faster than real time after
        // the start can only be a buffer captured before it, which is never sent.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    engine->ConnectOff();
    engine->AudioInputBuffer(block.data(), 441, 1);  // the frames queued now are never sent
    // Gives a worker that was still running time to send, so that a late packet would show up
    // behind the stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::lock_guard<std::mutex> g(capture.lock);
    const std::vector<uint8_t>& stop = capture.packets.back();
    EXPECT_EQ(0, stop[1] & 0x7F);
    EXPECT_EQ(0u, PayloadBytes(stop));
    // Leaves out the last packet, the stop; those before it must be stereo L16, type 10.
    for (size_t i = 0; i + 1 < capture.packets.size(); ++i)
        EXPECT_EQ(10, capture.packets[i][1] & 0x7F) << i;
    delete engine;
}

}  // namespace

}  // namespace rtp_packetiser_test
