// Engine A sends a 1 kHz tone, a scripted network loses single packets, engine B plays: L16 (payload
// type 10 at 44.1 kHz, so both sides convert) and L24 (payload type 22 at 48 kHz), stereo. B's
// output, pulled block by block through its output path, carries A's tone without a gap once it
// has started, and every lost packet is concealed exactly once.
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "loopback_pair.h"
#include "receiver.h"
#include "tone.h"

namespace loopback_receive_test {

namespace {

struct LoopCase {
    const char* name;
    int32_t codec;
    double packetsPerSecond;  // what A sends: its network frames per second / frames per packet
};
class LoopbackReceive : public testing::TestWithParam<LoopCase> {};

TEST_P(LoopbackReceive, ToneStaysContinuousAndLossesAreConcealedOnce)
{
    const LoopCase& c = GetParam();
    LoopbackOptions o;
    o.codec = c.codec;
    o.channels = 2;
    o.toneDbfs = -20.0;
    LoopbackPair pair(o);
    ASSERT_EQ(0, pair.Start()) << pair.error;

    // 3 s of 10 ms blocks with the packets of each block delivered before it; three single
    // losses at 1.2, 1.8 and 2.4 s, each within the latency control's dead band.
    const int lost[] = {static_cast<int>(c.packetsPerSecond * 1.2),
                        static_cast<int>(c.packetsPerSecond * 1.8),
                        static_cast<int>(c.packetsPerSecond * 2.4)};
    std::string head;  // the first half second: pre-buffering and the start
    std::string tail;
    double due = 0.0;
    int packet = 0;
    for (int g = 0; g < 300; ++g) {
        std::string& script = g < 50 ? head : tail;
        due += c.packetsPerSecond / 100.0;
        for (; packet < static_cast<int>(due); ++packet) {
            const bool lose = packet == lost[0] || packet == lost[1] || packet == lost[2];
            script += lose ? 'L' : 'P';
        }
        script += 'G';
    }
    std::string error;
    ASSERT_TRUE(pair.net.Run(head, &error)) << error;
    const int64_t underrunsAtStart = pair.b->outputUnderruns.load();
    const size_t headSamples = pair.output.size();
    ASSERT_TRUE(pair.net.Run(tail, &error)) << error;

    Engine* b = pair.b;
    EXPECT_EQ(kCodecL16 == c.codec ? 44100 : 48000, b->receiver->DecodedRate());
    EXPECT_EQ(c.codec, pair.configB.rxCodec.load());
    EXPECT_EQ(2, pair.configB.rxChannels.load());
    EXPECT_EQ(3, b->receiver->counters.concealed.load());
    ReceiveStatistics st;
    b->GetStatistics(nullptr, &st);
    EXPECT_EQ(3, st.v[6]) << "missing packets";
    EXPECT_EQ(0, b->receiver->counters.skipped.load());
    EXPECT_EQ(0, b->receiver->counters.dummies.load());

    // Audio within the first half second; from then on no block runs dry and nothing is silent.
    const std::vector<int32_t>& out = pair.output;
    size_t start = 0;
    while (start < headSamples && out[start] == 0)
        ++start;
    ASSERT_LT(start, headSamples) << "no audio within half a second";
    EXPECT_EQ(underrunsAtStart, b->outputUnderruns.load()) << "a block ran dry";
    int longestZeroRun = 0;
    int run = 0;
    for (size_t i = start; i < out.size(); i += 2) {
        run = (out[i] == 0 && out[i + 1] == 0) ? run + 1 : 0;
        longestZeroRun = run > longestZeroRun ? run : longestZeroRun;
    }
    EXPECT_LT(longestZeroRun, 3) << "a gap in the output";

    // The tone over the rest, losses included.
    const size_t from = headSamples;
    const std::vector<int32_t> played(out.begin() + static_cast<long>(from), out.end());
    for (const ToneMeasure& m : MeasureTone(played, 2, 48000)) {
        EXPECT_NEAR(1000.0, m.hz, 1.0);
        EXPECT_NEAR(-20.0, m.dbfs, 0.3);
    }
}

const LoopCase kLoopCases[] = {
    {"l16_stereo", kCodecL16, 44100.0 / 256.0},  // 256 frames per packet at 44100 Hz
    {"l24_stereo", kCodecL24, 48000.0 / 192.0},  // 192 frames per packet at 48000 Hz
};
INSTANTIATE_TEST_SUITE_P(Pair, LoopbackReceive, testing::ValuesIn(kLoopCases), [](const auto& i) {
    return std::string(i.param.name);
});

// Coded streams between two engines: Opus as the engine's payload type 21, AAC as ADTS or LOAS,
// the ULCC family as payload type 22 behind its header byte. The receiver detects them, decodes
// at the stream's own channels and rate, and plays the tone of every channel on its channel.
struct CodedCase {
    const char* name;
    int32_t codec;
    int32_t channels;
    int32_t bitrate;
    int32_t rxCodec;              // what B reports once it decodes
    int32_t rxChannels;           // channels B decodes
    int32_t rate = 48000;         // [Hz] network, input and output
    int32_t rxRate = 48000;       // [Hz] B decodes at
    uint8_t framesPerPacket = 0;  // the profile's value
    double toneStepHz = 0.0;      // channel c plays 1000 + c x this
    double levelTolerance = 1.0;  // [dB]
};
class LoopbackCoded : public testing::TestWithParam<CodedCase> {};

TEST_P(LoopbackCoded, ToneArrivesAtTheStreamsFormat)
{
    const CodedCase& c = GetParam();
    LoopbackOptions o;
    o.codec = c.codec;
    o.channels = c.channels;
    o.bitrate = c.bitrate;
    o.rate = c.rate;
    o.framesPerPacket = c.framesPerPacket;
    o.toneStepHz = c.toneStepHz;
    o.toneDbfs = -20.0;
    LoopbackPair pair(o);
    ASSERT_EQ(0, pair.Start()) << pair.error;
    // 2.5 s of blocks, each after the packets that A's frames make in its time (at least one:
    // the source feeds frames until a datagram comes).
    const double perBlock =
        std::max(1.0, static_cast<double>(pair.BlockFrames()) / pair.configA.frameSize);
    std::string script;
    double due = 0.0;
    int sent = 0;
    for (int g = 0; g < 250; ++g) {
        due += perBlock;
        for (; sent < static_cast<int>(due); ++sent)
            script += 'P';
        script += 'G';
    }
    std::string error;
    ASSERT_TRUE(pair.net.Run(script, &error)) << error;

    Engine* b = pair.b;
    EXPECT_EQ(c.rxCodec, pair.configB.rxCodec.load());
    EXPECT_EQ(c.rxChannels, b->receiver->DecodedChannels());
    EXPECT_EQ(c.rxRate, b->receiver->DecodedRate());
    EXPECT_EQ(c.rxRate, pair.configB.rxRate.load());
    // The last second: the tone, continuous (a gap would move the measured frequency).
    const std::vector<int32_t>& out = pair.output;
    const size_t second = static_cast<size_t>(c.rate) * c.channels;
    ASSERT_GT(out.size(), 2 * second);
    const std::vector<int32_t> played(out.end() - static_cast<long>(second), out.end());
    const std::vector<ToneMeasure> m = MeasureTone(played, c.channels, c.rate);
    ASSERT_EQ(static_cast<size_t>(c.channels), m.size());
    for (size_t ch = 0; ch < m.size(); ++ch) {
        EXPECT_NEAR(1000.0 + ch * c.toneStepHz, m[ch].hz, 2.0) << "channel " << ch + 1;
        EXPECT_NEAR(-20.0, m[ch].dbfs, c.levelTolerance) << "channel " << ch + 1;
    }
}

CodedCase Ulcc(const char* name, int32_t codec, int32_t channels, int32_t rate, uint8_t fpp)
{
    CodedCase c{name, codec, channels, 0, codec, channels};
    c.rate = rate;
    c.rxRate = codec == kCodecUlccS ? 9600 : rate;
    c.framesPerPacket = fpp;
    c.toneStepHz = 250.0;
    c.levelTolerance = codec == kCodecUlccS ? 1.0 : 0.5;
    return c;
}

const CodedCase kCodedCases[] = {
    {"opus_lowdelay_mono", kCodecOpusLowDelay, 1, 64000, kCodecOpusAudio, 1},
    {"opus_audio_stereo", kCodecOpusAudio, 2, 128000, kCodecOpusAudio, 2},
    {"aac_lc_stereo", kCodecAacLc, 2, 128000, kCodecAacLc, 2},
    {"aac_he_stereo", kCodecAacHe, 2, 64000, kCodecAacHe, 2},
    // LOAS reads as AAC-LD, one channel, until the decoder reports the stream.
    {"aac_ld_stereo", kCodecAacLd, 2, 128000, kCodecAacLd, 2},
    {"aac_eld_stereo", kCodecAacEld, 2, 128000, kCodecAacEld, 2},
    // Frames per packet 1 to 4: 512, 192, 96 and 64 frames.
    Ulcc("ulcc_mono_fpp1", kCodecUlcc, 1, 48000, 1),
    Ulcc("ulcc_mono_fpp2", kCodecUlcc, 1, 48000, 2),
    Ulcc("ulcc_mono_fpp3", kCodecUlcc, 1, 48000, 3),
    Ulcc("ulcc_mono_fpp4", kCodecUlcc, 1, 48000, 4),
    Ulcc("ulcc_stereo_fpp1", kCodecUlcc, 2, 48000, 1),
    Ulcc("ulcc_stereo_fpp2", kCodecUlcc, 2, 48000, 2),
    Ulcc("ulcc_stereo_fpp3", kCodecUlcc, 2, 48000, 3),
    Ulcc("ulcc_stereo_fpp4", kCodecUlcc, 2, 48000, 4),
    Ulcc("ulcc24_mono", kCodecUlcc24, 1, 48000, 0),
    Ulcc("ulcc24_stereo", kCodecUlcc24, 2, 48000, 0),
    Ulcc("ulcc24_6ch", kCodecUlcc24, 6, 48000, 0),
    Ulcc("ulcc24_8ch", kCodecUlcc24, 8, 48000, 0),
    Ulcc("ulcc24_stereo_96k", kCodecUlcc24, 2, 96000, 0),
    Ulcc("ulcc24_stereo_192k", kCodecUlcc24, 2, 192000, 0),
    Ulcc("ulccs", kCodecUlccS, 1, 48000, 0),
};
INSTANTIATE_TEST_SUITE_P(Pair, LoopbackCoded, testing::ValuesIn(kCodedCases), [](const auto& i) {
    return std::string(i.param.name);
});

// At up to 20 packets a second, five missing in a row restart detection; four do not. 60 ms
// Opus packets are 16.7 a second.
TEST(LoopbackRestart, FiveMissingOpusPacketsInARowRestartDetection)
{
    for (int missing : {4, 5}) {
        LoopbackOptions o;
        o.codec = kCodecOpusAudio;
        o.channels = 2;
        o.bitrate = 128000;
        // 600 ms of extra latency: the packets after the gap are waiting when the missing ones
        // are due, so they are missing in a row rather than a ring that runs dry.
        o.jitterBuffer = 600;
        LoopbackPair pair(o);
        pair.profileA.ptime = 60;
        ASSERT_EQ(0, pair.Start()) << pair.error;
        // Blocks of 10 ms; a 60 ms packet every sixth block.
        std::string script;
        for (int k = 0; k < 60; ++k) {
            const bool lose = k >= 20 && k < 20 + missing;
            script += lose ? "LGGGGGG" : "PGGGGGG";
        }
        std::string error;
        ASSERT_TRUE(pair.net.Run(script, &error)) << error;
        Engine* b = pair.b;
        EXPECT_EQ(16, b->receiver->PacketsPerSecond()) << missing;
        EXPECT_EQ(missing == 5 ? 1 : 0, b->receiver->counters.restarts.load()) << missing;
        // Detection found the stream again: it decodes.
        EXPECT_EQ(kCodecOpusAudio, b->receiver->DecoderCodec()) << missing;
        EXPECT_EQ(2, b->receiver->DecodedChannels()) << missing;
    }
}

}  // namespace

}  // namespace loopback_receive_test
