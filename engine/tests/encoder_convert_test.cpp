// The encoder's sample-rate conversion from the audio rate to the network rate: exact long-run
// sample counts and timestamps, the tone's frequency and level through the converter, the tone's
// end landing where the input ends (no input lost or repeated), the engine's frame assembly at
// the audio rate, equal rates passing untouched, and rates that cannot be converted.
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "encoder.h"
#include "engine.h"
#include "tone.h"

namespace encoder_convert_test {

namespace {

constexpr double kToneDbfs = -10.0;

// Everything the encoder sends, decoded back to engine samples.
struct Received {
    std::vector<int32_t> samples;  // interleaved, full scale 2^31
    int32_t packets = 0;
    bool contiguous = true;      // every timestamp and sequence number follows the one before
    uint32_t nextTimestamp = 0;  // what the next packet's timestamp must be
    uint16_t nextSequence = 0;
    int32_t bytesPerSample = 2;
};

void Collect(const uint8_t* p, int32_t length, EngineConfig* config)
{
    Received* r = static_cast<Received*>(config->sendPacketUser);
    ASSERT_GE(length, 12);
    const uint16_t sequence = static_cast<uint16_t>(p[2] << 8 | p[3]);
    const uint32_t timestamp = static_cast<uint32_t>(p[4]) << 24 | p[5] << 16 | p[6] << 8 | p[7];
    if (r->packets > 0 && (sequence != r->nextSequence || timestamp != r->nextTimestamp))
        r->contiguous = false;
    int32_t at = 12;
    if ((p[0] & 0x10) != 0)
        at += 4 + 4 * (p[14] << 8 | p[15]);
    const int32_t n = (length - at) / r->bytesPerSample;
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t* s = p + at + i * r->bytesPerSample;
        const uint32_t v = r->bytesPerSample == 2
                               ? static_cast<uint32_t>(s[0] << 24 | s[1] << 16)
                               : static_cast<uint32_t>(s[0] << 24 | s[1] << 16 | s[2] << 8);
        r->samples.push_back(static_cast<int32_t>(v));
    }
    r->nextSequence = static_cast<uint16_t>(sequence + 1);
    r->nextTimestamp = timestamp + static_cast<uint32_t>(n / config->channels);
    ++r->packets;
}

// The last frame whose samples reach 1 % of the tone's amplitude, plus one: where the tone ends.
int64_t ToneEnd(const std::vector<int32_t>& samples, int channels)
{
    const double threshold = 0.01 * std::pow(10.0, kToneDbfs / 20.0) * 2147483648.0;
    for (int64_t i = static_cast<int64_t>(samples.size()) - 1; i >= 0; --i) {
        if (std::fabs(static_cast<double>(samples[static_cast<size_t>(i)])) > threshold)
            return i / channels + 1;
    }
    return 0;
}

struct ConvertCase {
    const char* name;
    int32_t codec;
    int32_t protocol;
    int32_t channels;
    int32_t audioRate;      // the device
    int32_t networkRate;    // asked for; L16 over RTP always sends 44100
    int32_t expectNetwork;  // what Init sets
};

class EncoderConvert : public testing::TestWithParam<ConvertCase> {
protected:
    void SetUp() override
    {
        const ConvertCase& c = GetParam();
        ClearEngineConfig(&cfg);
        cfg.protocol = c.protocol;
        cfg.codec = c.codec;
        cfg.channels = c.channels;
        cfg.inputRate = c.audioRate;
        cfg.networkRate = c.networkRate;
        cfg.sendPacket = Collect;
        cfg.sendPacketUser = &rx;
        rx.bytesPerSample = c.codec == kCodecL24 ? 3 : 2;
        enc->prng.Seed(3);
    }

    EngineConfig cfg;
    Received rx;
    std::unique_ptr<Encoder> enc = std::make_unique<Encoder>();
};

// 10 s of tone followed by silence, handed over in the encoder's own audio-rate frames.
TEST_P(EncoderConvert, TenSecondsInGiveTenSecondsOutWithTheToneIntact)
{
    const ConvertCase& c = GetParam();
    ASSERT_EQ(kEncoderOk, enc->Init(&cfg));
    ASSERT_EQ(c.expectNetwork, cfg.networkRate);
    ASSERT_TRUE(enc->converterOn);
    const int32_t frame = cfg.frameSize;
    const int32_t in = enc->inputFrameSize;
    // The handed frame covers one network frame's input, rounded up.
    EXPECT_EQ((static_cast<int64_t>(frame) * c.audioRate + c.expectNetwork - 1) / c.expectNetwork,
              in);
    EXPECT_EQ(in * c.channels, enc->InputFrameSamples());

    ToneSpec spec;
    spec.dbfs = kToneDbfs;
    spec.rate = c.audioRate;
    spec.channels = c.channels;
    const int64_t toneFrames = 10LL * c.audioRate;
    const std::vector<int32_t> tone = MakeToneInt32(spec, static_cast<size_t>(toneFrames));
    const int64_t expectOut = 10LL * c.expectNetwork;

    std::vector<int32_t> block(static_cast<size_t>(enc->InputFrameSamples()));
    int64_t fed = 0;  // [frames at the audio rate]
    int64_t bytes = 0;
    int64_t sentAtTenSeconds = -1;
    const int64_t perFrameBytes = static_cast<int64_t>(frame) * c.channels * rx.bytesPerSample;
    while (static_cast<int64_t>(rx.samples.size()) / c.channels < expectOut + 4 * frame) {
        for (int32_t i = 0; i < in; ++i) {
            for (int32_t ch = 0; ch < c.channels; ++ch) {
                const int64_t at = (fed + i) * c.channels + ch;
                block[static_cast<size_t>(i * c.channels + ch)] =
                    fed + i < toneFrames ? tone[static_cast<size_t>(at)] : 0;
            }
        }
        const int sent = enc->EncodeAndSend(block.data());
        ASSERT_EQ(0, sent % perFrameBytes);
        ASSERT_LE(sent, 2 * perFrameBytes) << "at most two network frames per handed frame";
        EXPECT_EQ(sent, enc->PayloadBytes());
        bytes += sent;
        fed += in;
        if (sentAtTenSeconds < 0 && fed >= toneFrames) {
            // What 10 s of input allows, short only of the converter's look-ahead and the
            // network frame being filled: no drift.
            sentAtTenSeconds = static_cast<int64_t>(rx.samples.size()) / c.channels;
            const int64_t fedOut = fed * c.expectNetwork / c.audioRate;
            EXPECT_LE(sentAtTenSeconds, fedOut);
            EXPECT_GT(sentAtTenSeconds,
                      fedOut - frame - (enc->src.taps * c.expectNetwork / c.audioRate + 2));
        }
    }
    EXPECT_EQ(0u, enc->inputOverruns.load());
    const int64_t sent = static_cast<int64_t>(rx.samples.size()) / c.channels;
    EXPECT_EQ(bytes, sent * c.channels * rx.bytesPerSample);
    EXPECT_TRUE(rx.contiguous) << "timestamps step by the frame, sequence numbers by one";
    EXPECT_EQ(sent, static_cast<int64_t>(enc->clockSamples));
    EXPECT_EQ(static_cast<uint32_t>(sent), rx.nextTimestamp);

    // The tone ends where 10 s of input end: no input frame was lost or repeated on the way.
    EXPECT_NEAR(
        static_cast<double>(expectOut), static_cast<double>(ToneEnd(rx.samples, c.channels)), 2.0);

    // Frequency and level, over the steady part of the tone.
    const size_t skip = static_cast<size_t>(c.expectNetwork / 100 * c.channels);
    const std::vector<int32_t> steady(
        rx.samples.begin() + static_cast<std::ptrdiff_t>(skip),
        rx.samples.begin() + static_cast<std::ptrdiff_t>((expectOut - 100) * c.channels));
    const std::vector<ToneMeasure> m = MeasureTone(steady, c.channels, c.expectNetwork);
    ASSERT_EQ(static_cast<size_t>(c.channels), m.size());
    for (int32_t ch = 0; ch < c.channels; ++ch) {
        EXPECT_NEAR(1000.0, m[static_cast<size_t>(ch)].hz, 0.1) << "channel " << ch;
        EXPECT_NEAR(kToneDbfs, m[static_cast<size_t>(ch)].dbfs, 0.05) << "channel " << ch;
    }
}

constexpr int32_t kRtp = kProtocolRtp;
constexpr int32_t kSip = kProtocolSip;

const ConvertCase kConvertCases[] = {
    {"l16_rtp_stereo_48k_device", kCodecL16, kRtp, 2, 48000, 48000, 44100},
    {"l16_rtp_mono_48k_device", kCodecL16, kRtp, 1, 48000, 48000, 44100},
    {"l16_rtp_six_channels_48k_device", kCodecL16, kRtp, 6, 48000, 48000, 44100},
    {"l16_sip_stereo_44k_device", kCodecL16, kSip, 2, 44100, 48000, 48000},
    {"l24_sip_stereo_96k_device", kCodecL24, kSip, 2, 96000, 48000, 48000},
};
INSTANTIATE_TEST_SUITE_P(Table,
                         EncoderConvert,
                         testing::ValuesIn(kConvertCases),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- equal rates, rates that cannot be converted

void Keep(const uint8_t* p, int32_t length, EngineConfig* config)
{
    auto* packets = static_cast<std::vector<std::vector<uint8_t>>*>(config->sendPacketUser);
    packets->emplace_back(p, p + length);
}

TEST(EncoderConvertSetUp, EqualRatesPassFramesUntouched)
{
    std::vector<std::vector<uint8_t>> packets;
    EngineConfig cfg;
    ClearEngineConfig(&cfg);
    cfg.protocol = kProtocolRtp;
    cfg.codec = kCodecL16;
    cfg.channels = 2;
    cfg.inputRate = 44100;  // the device runs at the network rate: no filter in the way
    cfg.sendPacket = Keep;
    cfg.sendPacketUser = &packets;
    auto enc = std::make_unique<Encoder>();
    ASSERT_EQ(kEncoderOk, enc->Init(&cfg));
    EXPECT_FALSE(enc->converterOn);
    ASSERT_EQ(cfg.frameSize * 2, enc->InputFrameSamples());
    std::vector<int32_t> frame(static_cast<size_t>(enc->InputFrameSamples()));
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<int32_t>((i * 2654435761u) & 0xFFFF0000u);
    ASSERT_EQ(2 * enc->InputFrameSamples(), enc->EncodeAndSend(frame.data()));
    ASSERT_EQ(1u, packets.size());
    for (size_t i = 0; i < frame.size(); ++i) {
        const int32_t back = static_cast<int32_t>(
            static_cast<uint32_t>(packets[0][12 + 2 * i] << 24 | packets[0][13 + 2 * i] << 16));
        ASSERT_EQ(frame[i], back) << i;
    }
}

struct BadRateCase {
    const char* name;
    int32_t audioRate;
};
class EncoderBadRate : public testing::TestWithParam<BadRateCase> {};

TEST_P(EncoderBadRate, IsRefusedAndNothingIsSent)
{
    std::vector<std::vector<uint8_t>> packets;
    EngineConfig cfg;
    ClearEngineConfig(&cfg);
    cfg.protocol = kProtocolRtp;
    cfg.codec = kCodecL16;
    cfg.channels = 2;
    cfg.inputRate = GetParam().audioRate;
    cfg.sendPacket = Keep;
    cfg.sendPacketUser = &packets;
    auto enc = std::make_unique<Encoder>();
    EXPECT_EQ(kEncoderBadRate, enc->Init(&cfg));
    EXPECT_EQ(0, enc->InputFrameSamples());
    std::vector<int32_t> frame(kMaxFrameSamples, 1 << 24);
    EXPECT_EQ(0, enc->EncodeAndSend(frame.data()));
    EXPECT_TRUE(packets.empty());
    // The same encoder sets up again for a good rate.
    cfg.inputRate = 48000;
    ASSERT_EQ(kEncoderOk, enc->Init(&cfg));
    EXPECT_TRUE(enc->converterOn);
}

const BadRateCase kBadRates[] = {
    {"negative", -48000}, {"above_384k", 384001}, {"ratio_beyond_48", 900},  // 44100 / 900 = 49
};
INSTANTIATE_TEST_SUITE_P(Table, EncoderBadRate, testing::ValuesIn(kBadRates), [](const auto& i) {
    return std::string(i.param.name);
});

TEST(EncoderConvertSetUp, HandedFrameNeverExceedsAQueueSlot)
{
    EngineConfig cfg;
    ClearEngineConfig(&cfg);
    cfg.protocol = kProtocolRtp;
    cfg.codec = kCodecOpusAudio;
    cfg.ptime = 120;  // 5760 x 2 samples at 48 kHz; from a 96 kHz device twice that
    cfg.channels = 2;
    cfg.networkRate = 48000;
    cfg.inputRate = 96000;
    auto enc = std::make_unique<Encoder>();
    ASSERT_EQ(kEncoderOk, enc->Init(&cfg));
    EXPECT_EQ(kMaxFrameSamples, enc->InputFrameSamples());
}

// ---- through the engine: 10 ms device blocks, assembled into audio-rate frames

TEST(EngineConvert, DeviceAt48kSendsExactly44100SamplesASecond)
{
    Received rx;
    EngineConfig cfg;
    ClearEngineConfig(&cfg);
    cfg.protocol = kProtocolRtp;
    cfg.codec = kCodecL16;
    cfg.channels = 2;
    cfg.networkRate = 48000;
    cfg.inputRate = cfg.outputRate = 48000;
    cfg.outputChannels = 2;
    cfg.blockMs = 10;
    cfg.sendPacket = Collect;
    cfg.sendPacketUser = &rx;
    Engine* engine = Engine::Create();
    ASSERT_NE(nullptr, engine);
    engine->workerThread = false;
    // The engine's clock runs at the device's pace: each block is handed over once captured.
    ManualClock clock;
    engine->clock = clock.AsEngineClock();
    ASSERT_EQ(kEngineOk, engine->NewProfile(&cfg));
    ASSERT_EQ(44100, cfg.networkRate);
    ASSERT_EQ(256, cfg.frameSize);
    EXPECT_EQ(279 * 2, engine->encoder->InputFrameSamples()) << "256 x 48000 / 44100, rounded up";

    // 10 s of tone, then silence, in blocks of 441 frames: not a multiple of the handed frame,
    // so frames are cut across block borders.
    ToneSpec spec;
    spec.dbfs = kToneDbfs;
    const int32_t block = 441;
    const int64_t toneFrames = 480000;
    const std::vector<int32_t> tone = MakeToneInt32(spec, static_cast<size_t>(toneFrames));
    std::vector<int32_t> chunk(static_cast<size_t>(block) * 2);
    int64_t fed = 0;
    while (static_cast<int64_t>(rx.samples.size()) / 2 < 441000 + 1024) {
        for (int32_t i = 0; i < 2 * block; ++i) {
            const int64_t at = 2 * fed + i;
            chunk[static_cast<size_t>(i)] = at < 2 * toneFrames ? tone[static_cast<size_t>(at)] : 0;
        }
        clock.t100ns += int64_t(block) * 10000000 / 48000;
        engine->AudioInputBuffer(chunk.data(), block, 1);
        engine->DrainFrameQueue();
        fed += block;
        if (fed == toneFrames) {
            const int64_t sent = static_cast<int64_t>(rx.samples.size()) / 2;
            EXPECT_LE(sent, 441000);
            EXPECT_GT(sent, 441000 - 256 - 279 - 40) << "held back: the assembly, the converter's "
                                                        "look-ahead and one network frame";
        }
    }
    EXPECT_EQ(0u, engine->frameQueue->dropped.load());
    EXPECT_TRUE(rx.contiguous);
    EXPECT_NEAR(441000.0, static_cast<double>(ToneEnd(rx.samples, 2)), 2.0);
    const std::vector<int32_t> steady(rx.samples.begin() + 882, rx.samples.begin() + 2 * 440000);
    const std::vector<ToneMeasure> m = MeasureTone(steady, 2, 44100);
    for (const ToneMeasure& t : m) {
        EXPECT_NEAR(1000.0, t.hz, 0.1);
        EXPECT_NEAR(kToneDbfs, t.dbfs, 0.05);
    }
    delete engine;
}

}  // namespace

}  // namespace encoder_convert_test
