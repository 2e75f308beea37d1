// The telephone codecs behind the encode dispatch: G.711 and G.722 coded from the 48 kHz network
// signal, one packet of 160 bytes per 20 ms, decoded back to the tone that went in.
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

#include "encoder.h"
#include "engine.h"
#include "g711.h"
#include "g722.h"
#include "tone.h"

namespace encoder_telephone_test {

namespace {

struct Sent {
    std::vector<std::vector<uint8_t>> packets;
};

void Keep(const uint8_t* data, int32_t length, EngineConfig* config)
{
    static_cast<Sent*>(config->sendPacketUser)->packets.emplace_back(data, data + length);
}

struct TelephoneCase {
    const char* name;
    int32_t codec;
    int32_t channels;
    uint8_t payloadType;
    int32_t decodedRate;
};

class TelephoneEncode : public testing::TestWithParam<TelephoneCase> {};

TEST_P(TelephoneEncode, PacketsDecodeToTheTone)
{
    const TelephoneCase& c = GetParam();
    EngineConfig cfg;
    ClearEngineConfig(&cfg);
    Sent sent;
    char aac[256] = {};
    cfg.protocol = kProtocolRtp;
    cfg.codec = c.codec;
    cfg.channels = c.channels;
    cfg.networkRate = 8000;  // an imported profile's rate: the coders still take 48 kHz
    cfg.inputRate = 48000;
    cfg.sendPacket = Keep;
    cfg.sendPacketUser = &sent;
    cfg.aacConfigText = aac;
    Encoder enc;
    enc.prng.Seed(3);
    ASSERT_EQ(kEncoderOk, enc.Init(&cfg));
    ASSERT_EQ(48000, cfg.networkRate);
    ASSERT_EQ(960, cfg.frameSize);

    // 2 s of a 1 kHz tone at -6 dBFS, in 20 ms frames.
    ToneSpec spec;
    spec.dbfs = -6.0;
    spec.channels = c.channels;
    const std::vector<int32_t> tone = MakeToneInt32(spec, 96000);
    for (size_t at = 0; at + 960 * c.channels <= tone.size(); at += 960 * c.channels)
        enc.EncodeAndSend(tone.data() + at);
    ASSERT_EQ(100u, sent.packets.size());

    G722Decoder g722;
    G722ResetDecoder(&g722);
    std::vector<int32_t> decoded;
    uint32_t lastStamp = 0;
    for (size_t i = 0; i < sent.packets.size(); ++i) {
        const std::vector<uint8_t>& p = sent.packets[i];
        ASSERT_GE(p.size(), 12u + 160u);
        EXPECT_EQ(c.payloadType, p[1] & 0x7F);
        const uint32_t stamp = uint32_t{p[4]} << 24 | uint32_t{p[5]} << 16 | p[6] << 8 | p[7];
        if (i > 0) {
            EXPECT_EQ(160u, stamp - lastStamp);  // an 8000 Hz RTP clock for all three
        }
        lastStamp = stamp;
        const uint8_t* payload = p.data() + p.size() - 160;
        int32_t out[320];
        const int32_t n = c.codec == kCodecG722 ? G722Decode(out, 160, payload, &g722)
                                                : G711Decode(out, 160, payload, c.codec - 7);
        decoded.insert(decoded.end(), out, out + n);
    }
    // Skip the first 100 ms, where the decimator and the coder settle.
    const size_t skip = static_cast<size_t>(c.decodedRate / 10);
    const std::vector<int32_t> tail(decoded.begin() + static_cast<long>(skip), decoded.end());
    const ToneMeasure m = MeasureTone(tail, 1, c.decodedRate)[0];
    EXPECT_NEAR(1000.0, m.hz, 1.0);
    EXPECT_NEAR(-6.0, m.dbfs, 0.5);
}

const TelephoneCase kTelephoneCases[] = {
    {"pcma_mono", kCodecG711A, 1, 8, 8000},
    {"pcmu_mono", kCodecG711U, 1, 0, 8000},
    {"g722_mono", kCodecG722, 1, 9, 16000},
    {"pcma_from_stereo_sends_left", kCodecG711A, 2, 8, 8000},
};
INSTANTIATE_TEST_SUITE_P(Table,
                         TelephoneEncode,
                         testing::ValuesIn(kTelephoneCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace

}  // namespace encoder_telephone_test
