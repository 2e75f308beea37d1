// Opus and AAC allocate nothing once open: the encode worker and the thread that decodes call
// them once per frame and packet.
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "aac_glue.h"
#include "opus_aac_signal.h"
#include "opus_glue.h"
#include "rt_allocation_guard.h"

namespace opus_aac_rt_test {

namespace {

using opus_aac_test::To16;
using opus_aac_test::ToneFrames;

// Runs encode and decode loops under an RtAllocationGuard and expects its count to stay 0. Each
// test opens its codecs, sizes its buffers and produces a first packet or unit before the guard
// exists, because the decoder needs that data to open or to be primed. Inside the guard, good data
// and then damaged or cut data pass through the same states. Closing comes after the guard's
// scope, so it is not counted.
TEST(OpusAacRealTime, OpusCodingAllocatesNothing)
{
    auto enc = std::make_unique<OpusEncoderState>();
    auto dec = std::make_unique<OpusDecoderState>();
    // Mode bits: 2 selects audio, 4 DTX, 5 << 3 a loss of 5 %, and 0x400 turns variable bit rate
    // off.
    ASSERT_EQ(0, OpusOpenEncoder(enc.get(), 48000, 128000, 2, 2 | 4 | (5 << 3) | 0x400));
    const auto frame = ToneFrames(960, 2, 48000, 1000.0, -6.0);
    std::vector<uint8_t> packet(kOpusMaxPacketBytes);
    std::vector<int32_t> out(2 * kOpusMaxFrames);
    int32_t n =
        OpusEncodeFrame(enc.get(), frame.data(), 960, 2, packet.data(), kOpusMaxPacketBytes);
    ASSERT_EQ(2, OpusOpenDecoder(dec.get(), packet.data(), n));
    {
        RtAllocationGuard guard;
        for (int k = 0; k < 100; ++k) {
            n = OpusEncodeFrame(
                enc.get(), frame.data(), 960, 2, packet.data(), kOpusMaxPacketBytes);
            OpusDecodePacket(dec.get(), out.data(), kOpusMaxFrames, n, packet.data(), nullptr);
            // A damaged packet takes the error path.
            packet[0] = 0x03;
            // The low bits 3 of the first byte put the frame count in the second, and a count of 0
            // is invalid, so two bytes suffice. The next pass encodes over them.
            packet[1] = 0x00;
            OpusDecodePacket(dec.get(), out.data(), kOpusMaxFrames, 2, packet.data(), nullptr);
        }
        EXPECT_EQ(0, guard.count());
    }
    OpusCloseEncoder(enc.get());
    OpusCloseDecoder(dec.get());
}

// A granule of 0 means the encoder's own frameLength. The transport reaches only the decoder; raw
// reaches the encoder and also decides whether the decoder is given a configuration.
struct AacCase {
    int32_t profile;
    int32_t granule;
    int32_t transport;
    bool raw;
};

TEST(OpusAacRealTime, AacCodingAllocatesNothingOnceOpenAndPrimed)
{
    for (const AacCase& c : {AacCase{0, 0, 0, false},
                             AacCase{2, 0, 0, false},
                             AacCase{3, 0, 0, false},
                             AacCase{1, 512, 1, false},
                             AacCase{4, 480, 2, true},
                             AacCase{5, 512, 1, false},
                             AacCase{0, 0, 2, true}}) {
        AacEncoderState enc;
        AacDecoderState dec;
        ASSERT_EQ(0, AacOpenEncoder(&enc, 48000, c.profile, 2, 64000, c.granule, c.raw));
        const uint8_t* asc = nullptr;
        const int32_t ascBytes = AacGetConfig(&enc, &asc);
        // Two hex digits per byte plus the terminator: each snprintf ends with a zero that the
        // next one overwrites, so 0x12 0x10 becomes "1210".
        char text[2 * kAacMaxConfigBytes + 1] = {};
        for (int32_t i = 0; i < ascBytes; ++i)
            std::snprintf(text + 2 * i, 3, "%02X", asc[i]);
        ASSERT_EQ(0, AacOpenDecoder(&dec, c.transport, c.raw ? text : nullptr)) << c.profile;
        const int32_t frames = c.granule != 0 ? c.granule : enc.frameLength;
        const auto pcm = To16(ToneFrames(frames, 2, 48000, 1000.0, -6.0));
        const int32_t n = static_cast<int32_t>(pcm.size());
        std::vector<uint8_t> unit(8192);
        std::vector<int32_t> out(16384);
        int32_t bytes = 0;
        // The encoder may take in several frames before it returns a unit, and priming needs a
        // complete one.
        while (bytes <= 0)
            bytes = AacEncodeFrame(&enc, pcm.data(), n, unit.data(), 8192);
        AacPrimeDecoder(&dec, unit.data(), bytes);
        {
            RtAllocationGuard guard;
            int32_t decoded = 0;
            for (int k = 0; k < 40; ++k) {
                if (bytes > 0)
                    decoded +=
                        AacDecodeFrame(&dec, out.data(), 16384, unit.data(), bytes, 0, nullptr);
                AacGetStreamInfo(&dec, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
                bytes = AacEncodeFrame(&enc, pcm.data(), n, unit.data(), 8192);
            }
            // Half a unit: the not-enough-bits path.
            AacDecodeFrame(&dec, out.data(), 16384, unit.data(), bytes / 2, 0, nullptr);
            EXPECT_EQ(0, guard.count()) << c.profile;
            // Without this, a decoder that returned nothing would also pass the allocation check.
            EXPECT_GT(decoded, 0) << c.profile;
        }
        AacCloseEncoder(&enc);
        AacCloseDecoder(&dec);
    }
}

}  // namespace

}  // namespace opus_aac_rt_test
