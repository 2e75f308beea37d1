// The receiver's packet ring and RTP checks: bad datagrams are dropped alone, sequence order
// across the wrap, missing-packet detection, duplicates, the source lock, the protocol-37
// identity and the header extensions.
#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "hex.h"
#include "receiver_test_util.h"

namespace receiver_ring_test {

namespace {

using rxtest::ReceiverRig;
using rxtest::Rtp;
using rxtest::RtpSpec;

// The ring alone: no pool, so pre-buffering decodes nothing and every packet stays.
ReceiverRig RingOnly()
{
    return ReceiverRig(60, kProtocolRtp, false);
}

// ---- bad input: each datagram gets its code, and the three packets already stored stay.

struct BadCase {
    const char* name;
    std::vector<uint8_t> datagram;
    int status;
    int stored;  // packets the datagram itself adds
};

std::vector<uint8_t> Bytes(const std::string& hex)
{
    return FromHex(hex);
}

std::vector<uint8_t> Sized(size_t n)
{
    std::vector<uint8_t> d = Rtp(200, 0);
    d.resize(n, 0x55);
    return d;
}

std::vector<uint8_t> WithByte0(uint8_t b0, std::vector<uint8_t> d)
{
    d[0] = b0;
    return d;
}

std::vector<BadCase> BadCases()
{
    return {
        {"eleven_bytes", Bytes("80 0b 00c8 00000000 112233"), kRcvTooShort, 0},
        {"header_only_is_stored_empty", Bytes("80 0b 00c8 00000000 11223344"), kRcvEmpty, 1},
        {"version_0", WithByte0(0x00, Rtp(200)), kRcvNotRtp, 0},
        {"version_1", WithByte0(0x40, Rtp(200)), kRcvNotRtp, 0},
        {"version_3", WithByte0(0xC0, Rtp(200)), kRcvNotRtp, 0},
        {"csrc_15_past_end", WithByte0(0x8F, Rtp(200, 40)), kRcvMalformed, 0},
        {"extension_length_past_end",
         Bytes("90 0b 00c8 00000000 11223344 4c53 0005 00010002"),
         kRcvMalformed,
         0},
        // The letters sit in the CSRC area; the extension itself would start past the end.
        {"extension_inside_csrc_area",
         Bytes("92 0b 00c8 00000000 11223344 4c530001 00070008"),
         kRcvMalformed,
         0},
        {"padding_count_0", Bytes("a0 0b 00c8 00000000 11223344 01020300"), kRcvMalformed, 0},
        {"padding_count_255", Bytes("a0 0b 00c8 00000000 11223344 010203ff"), kRcvMalformed, 0},
        {"padding_count_fits", Bytes("a0 0b 00c8 00000000 11223344 01020302"), kRcvStored, 1},
        {"length_2047", Sized(2047), kRcvStored, 1},
        {"length_2048", Sized(2048), kRcvTooLong, 0},
        {"length_65535", Sized(65535), kRcvTooLong, 0},
        {"pt14_shorter_than_16", Bytes("80 0e 00c8 00000000 11223344 000000"), kRcvMalformed, 0},
        {"pt14_with_its_header_only", Bytes("80 0e 00c8 00000000 11223344 00000000"), kRcvEmpty, 1},
    };
}

class RcvBadInput : public testing::TestWithParam<BadCase> {};

TEST_P(RcvBadInput, DroppedAloneRingKeepsItsPackets)
{
    const BadCase& c = GetParam();
    ReceiverRig rig = RingOnly();
    for (uint16_t s = 100; s < 103; ++s)
        ASSERT_EQ(kRcvStored, rig.Put(Rtp(s)));
    PeerStatus before;
    rig.rx->GetPeerStatus(&before);

    EXPECT_EQ(c.status, rig.Put(c.datagram)) << RcvStatusText(c.status);
    EXPECT_EQ(3 + c.stored, rig.rx->CountPackets());
    PeerStatus after;
    rig.rx->GetPeerStatus(&after);
    EXPECT_EQ(before.v[0], after.v[0]);  // no extension field read from a bad datagram
    EXPECT_EQ(before.v[1], after.v[1]);
    // The stored packets still come out in order.
    uint8_t out[PacketRing::kSlotBytes];
    EXPECT_EQ(4, rig.rx->TakePacket(out));
}

INSTANTIATE_TEST_SUITE_P(Table, RcvBadInput, testing::ValuesIn(BadCases()), [](const auto& i) {
    return std::string(i.param.name);
});

TEST(RcvBadInput, FloodOfDuplicatesAndASequenceJumpKeepTheRing)
{
    ReceiverRig rig = RingOnly();
    for (uint16_t s = 10; s < 13; ++s)
        rig.Put(Rtp(s));
    for (int i = 0; i < 5000; ++i)
        EXPECT_EQ(kRcvStored, rig.Put(Rtp(11)));
    EXPECT_EQ(3, rig.rx->CountPackets());
    EXPECT_EQ(5000, rig.rx->counters.duplicates.load());
    EXPECT_EQ(kRcvStored, rig.Put(Rtp(static_cast<uint16_t>(10 + 32768))));
    EXPECT_EQ(4, rig.rx->CountPackets());
}

TEST(RcvBadInput, NullOrNegativeLengthIsTooShort)
{
    ReceiverRig rig = RingOnly();
    EXPECT_EQ(kRcvTooShort, rig.rx->RcvUDP(nullptr, 100));
    const std::vector<uint8_t> d = Rtp(1);
    EXPECT_EQ(kRcvTooShort, rig.rx->RcvUDP(d.data(), -5));
}

// ---- order and missing packets

TEST(ReceiverRing, SequenceOrderSurvivesTheWrapAndDummiesComeFirst)
{
    ReceiverRig rig = RingOnly();
    const uint16_t order[] = {1, 65534, 0, 65535, 2};
    for (uint16_t s : order) {
        RtpSpec spec;
        spec.sequence = s;
        spec.fill = static_cast<uint8_t>(s);
        rig.Put(Rtp(spec));
    }
    EXPECT_EQ(1, rig.rx->InsertDummies(1));
    uint8_t out[PacketRing::kSlotBytes];
    EXPECT_EQ(-2, rig.rx->TakePacket(out));
    for (uint16_t s : {65534, 65535, 0, 1, 2}) {
        ASSERT_EQ(4, rig.rx->TakePacket(out)) << s;
        EXPECT_EQ(static_cast<uint8_t>(s), out[0]);
    }
    EXPECT_EQ(0, rig.rx->TakePacket(out));
}

TEST(ReceiverRing, AfterFiveConsecutiveAGapIsMissingOncePerNumber)
{
    ReceiverRig rig = RingOnly();
    for (uint16_t s = 65533; s != 2; ++s)  // 65533 .. 1: five, across the wrap
        rig.Put(Rtp(s));
    rig.Put(Rtp(4));
    rig.Put(Rtp(5));
    uint8_t out[PacketRing::kSlotBytes];
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(4, rig.rx->TakePacket(out));
    EXPECT_EQ(-1, rig.rx->TakePacket(out));  // 2
    EXPECT_EQ(-1, rig.rx->TakePacket(out));  // 3
    EXPECT_EQ(4, rig.rx->TakePacket(out));   // 4
    EXPECT_EQ(4, rig.rx->TakePacket(out));   // 5
    EXPECT_EQ(0, rig.rx->TakePacket(out));
}

TEST(ReceiverRing, CopiesOlderThanTheLastTakenAreDroppedOrDiscarded)
{
    ReceiverRig rig = RingOnly();
    for (uint16_t s = 2000; s < 2005; ++s)
        rig.Put(Rtp(s));
    uint8_t out[PacketRing::kSlotBytes];
    for (int i = 0; i < 5; ++i)
        rig.rx->TakePacket(out);
    // A redundant copy arriving late never reaches the ring or the arrival tick.
    EXPECT_EQ(kRcvStored, rig.Put(Rtp(2003)));
    EXPECT_EQ(0, rig.rx->CountPackets());
    EXPECT_EQ(1, rig.rx->counters.late.load());
    ReceiveStatistics st;
    rig.rx->GetStatistics(&st);
    EXPECT_EQ(0, st.v[1]);  // no sequence break
    // Far older: stored, but discarded when taken; the expected one is then missing.
    EXPECT_EQ(kRcvStored, rig.Put(Rtp(500)));
    EXPECT_EQ(1, rig.rx->CountPackets());
    EXPECT_EQ(-1, rig.rx->TakePacket(out));
    EXPECT_EQ(0, rig.rx->CountPackets());
}

TEST(ReceiverRing, FullRingOverwritesTheLowestAndCountsStayBounded)
{
    ReceiverRig rig = RingOnly();
    for (int s = 0; s < PacketRing::kSlots + 1; ++s)
        ASSERT_EQ(kRcvStored, rig.Put(Rtp(static_cast<uint16_t>(s))));
    EXPECT_EQ(PacketRing::kSlots, rig.rx->CountPackets());
    EXPECT_EQ(1, rig.rx->counters.overwritten.load());
    uint8_t out[PacketRing::kSlotBytes];
    rig.rx->TakePacket(out);
    rig.rx->TakePacket(out);
    // 0 was overwritten: the lowest left is 2 after 1 was taken.
    const int32_t slot = rig.rx->LowestSequence();
    ASSERT_GE(slot, 0);
    EXPECT_EQ(kRcvStored, rig.Put(Rtp(600)));  // a free slot again: nothing overwritten
    EXPECT_EQ(1, rig.rx->counters.overwritten.load());
}

TEST(ReceiverRing, DuplicateIsDroppedAndLeavesTheJitterTickAlone)
{
    ReceiverRig rig = RingOnly();
    for (uint16_t s = 1; s <= 6; ++s) {
        rig.Put(Rtp(s));
        if (s == 3)
            rig.Put(Rtp(2));  // a redundant copy while the original is still waiting
        rig.clock.AdvanceMs(20);
    }
    ReceiveStatistics st;
    rig.rx->GetStatistics(&st);
    EXPECT_EQ(0, st.v[1]);
    EXPECT_EQ(1, rig.rx->counters.duplicates.load());
    EXPECT_EQ(6, rig.rx->CountPackets());
}

// ---- source lock

TEST(ReceiverRing, SourceLockTakesTheFirstStreamAndANewOneAfterResetAll)
{
    ReceiverRig rig = RingOnly();
    rig.rx->SetOption(kParamSourceLock, 1);
    RtpSpec a;
    a.ssrc = 0xA0A0A0A0u;
    RtpSpec b;
    b.ssrc = 0xB0B0B0B0u;
    b.sequence = 50;
    RtpSpec c;
    c.ssrc = 0xC0C0C0C0u;
    EXPECT_EQ(kRcvStored, rig.Put(Rtp(a)));
    EXPECT_EQ(kRcvOtherSource, rig.Put(Rtp(b)));
    EXPECT_EQ(1, rig.rx->CountPackets());

    rig.rx->ResetAll();
    EXPECT_EQ(0u, rig.config.lastSsrc.load());
    EXPECT_EQ(kRcvStored, rig.Put(Rtp(b)));  // the old stream's SSRC no longer holds
    EXPECT_EQ(kRcvOtherSource, rig.Put(Rtp(c)));
    EXPECT_EQ(kRcvOtherSource, rig.Put(Rtp(a)));
    EXPECT_EQ(1, rig.rx->CountPackets());
}

// ---- protocol 37

TEST(ReceiverRing, Protocol37IdentityIsBoundedTextAndPt22IsDropped)
{
    ReceiverRig rig(60, kProtocolOrva, false);
    std::vector<uint8_t> id = FromHex("80 61 0000 00000000 00 01 e2 40");  // id 123456
    id.resize(12 + 300, 'n');                                              // a name without NUL
    EXPECT_EQ(kRcvStored, rig.Put(id));
    EXPECT_EQ(0, rig.rx->CountPackets());
    char idText[16];
    char name[Receiver::kIdentityNameBytes];
    rig.rx->GetPeerIdentity(idText, name);
    EXPECT_STREQ("123456", idText);
    EXPECT_EQ(std::string(255, 'n'), std::string(name));

    EXPECT_EQ(kRcvStored, rig.Put(FromHex("80 61 0000 00000000 ffffffff")));  // no name
    rig.rx->GetPeerIdentity(idText, name);
    EXPECT_STREQ("4294967295", idText);
    EXPECT_STREQ("4294967295", name);

    EXPECT_EQ(kRcvOrvaPt22, rig.Put(FromHex("80 16 0001 00000000 11223344 01020304")));
    EXPECT_EQ(0, rig.rx->CountPackets());
    // An empty RTP packet is the peer's end of stream: stored and reported as 1.
    EXPECT_EQ(kRcvEmpty, rig.Put(FromHex("80 0b 0002 00000000 11223344")));
}

// ---- header extensions, found after the CSRCs

struct ExtCase {
    const char* name;
    const char* hex;
    int32_t peerJitter;
    int32_t peerMissing;
    int32_t lrByte;
    uint32_t peerFlagsBytes;  // big-endian view of the four bytes as they stand
};

class RcvExtension : public testing::TestWithParam<ExtCase> {};

TEST_P(RcvExtension, FieldsAreRead)
{
    const ExtCase& c = GetParam();
    ReceiverRig rig = RingOnly();
    ASSERT_EQ(kRcvStored, rig.Put(FromHex(c.hex)));
    PeerStatus peer;
    rig.rx->GetPeerStatus(&peer);
    ReceiveStatistics st;
    rig.rx->GetStatistics(&st);
    EXPECT_EQ(c.peerJitter, peer.v[0]);
    EXPECT_EQ(c.peerMissing, peer.v[1]);
    EXPECT_EQ(c.lrByte, st.v[8]);
    const uint32_t flags = rig.config.peerFlags.load();
    uint8_t b[4];
    std::memcpy(b, &flags, 4);
    EXPECT_EQ(c.peerFlagsBytes,
              (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3]);
}

const ExtCase kExtCases[] = {
    {"ls", "90 0b 0001 00000000 11223344 4c53 0001 0007 0123 aabb", 0x0123, 7, 0, 0},
    {"rx_second_word",
     "90 0b 0001 00000000 11223344 5258 0002 00000000 0009 0200 aa",
     0x0200,
     9,
     0,
     0},
    {"lr_last_byte", "90 0b 0001 00000000 11223344 4c52 0001 000000 5a aa", -1, 0, 0x5a, 0},
    {"lf_bytes_as_they_stand",
     "90 0b 0001 00000000 11223344 4c46 0001 04000000 aa",
     -1,
     0,
     0,
     0x04000000},
    {"after_one_csrc",
     "91 0b 0001 00000000 11223344 4c530001 4c53 0001 0003 0044 aa",
     0x44,
     3,
     0,
     0},
    {"rx_with_one_word_reads_nothing",
     "90 0b 0001 00000000 11223344 5258 0001 0009 0200 aa",
     -1,
     0,
     0,
     0},
};

INSTANTIATE_TEST_SUITE_P(Table, RcvExtension, testing::ValuesIn(kExtCases), [](const auto& i) {
    return std::string(i.param.name);
});

TEST(ReceiverRing, JitterWindowOptionInsertsTheMissingTimeAsDummies)
{
    ReceiverRig rig(0, kProtocolRtp, false);
    // 20 packets per second until measured: 100 ms more is two packets.
    rig.rx->SetOption(kParamJitterWindow, (30 << 16) | 100);
    EXPECT_EQ(2, rig.rx->CountPackets());
    EXPECT_EQ(40, rig.rx->LatencyCounter());
    ReceiveStatistics st;
    rig.rx->GetStatistics(&st);
    EXPECT_EQ(100, st.v[7]);
    rig.rx->SetOption(kParamJitterWindow, 50);  // smaller: no dummies
    EXPECT_EQ(2, rig.rx->CountPackets());
}

}  // namespace

}  // namespace receiver_ring_test
