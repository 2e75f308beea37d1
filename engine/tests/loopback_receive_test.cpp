// Engine A sends a 1 kHz tone, a scripted network loses single packets, engine B plays: L16 (payload
// type 10 at 44.1 kHz, so both sides convert) and L24 (payload type 22 at 48 kHz), stereo. B's
// output, pulled block by block through its output path, carries A's tone without a gap once it
// has started, and every lost packet is concealed exactly once.
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "loopback_pair.h"
#include "receiver.h"
#include "tone.h"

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

}  // namespace
