// Redundancy end to end: engine A repeats every packet some packets later (60 ms of redundancy),
// engine B drops every repeated copy by its sequence number. B plays exactly what it plays from
// the same stream without redundancy, and its jitter figures are those of that stream.
#include <gtest/gtest.h>
#include <vector>

#include "loopback_pair.h"
#include "receiver.h"
#include "tone.h"

namespace loopback_redundancy_test {

namespace {

struct RunResult {
    std::vector<int32_t> output;
    ReceiveStatistics stats{};
    int64_t delivered = 0;
    int64_t stored = 0;
    int64_t dropped = 0;  // duplicates and late copies
    int64_t concealed = 0;
};

RunResult RunPair(int32_t redundancyMs)
{
    RunResult r;
    LoopbackOptions o;
    o.codec = kCodecL16;
    o.channels = 2;
    LoopbackPair pair(o);
    EXPECT_EQ(0, pair.Start()) << pair.error;
    LiveLibSetParam(&pair.a, kParamRedundancy, redundancyMs);
    EXPECT_EQ(0, pair.Start()) << pair.error;  // the kept value applies from this profile start

    // 3 s of 10 ms blocks: one block of tone into A, every datagram it made into B, one block out.
    const int32_t frames = pair.BlockFrames();
    ToneSpec spec;
    spec.channels = 2;
    spec.rate = o.rate;
    std::vector<int32_t> tone = MakeToneInt32(spec, static_cast<size_t>(frames) * 300);
    for (int block = 0; block < 300; ++block) {
        pair.SendAudio(tone.data() + static_cast<size_t>(block) * frames * 2, frames);
        while (pair.net.Pending() > 0)
            pair.net.Step('P');
        pair.net.Step('G');
    }
    r.output = pair.output;
    Engine* b = pair.b;
    b->GetStatistics(nullptr, &r.stats);
    r.delivered = pair.net.Counters().delivered;
    r.stored = b->receiver->counters.stored.load();
    r.dropped = b->receiver->counters.duplicates.load() + b->receiver->counters.late.load();
    r.concealed = b->receiver->counters.concealed.load();
    return r;
}

TEST(LoopbackRedundancy, EveryCopyIsDroppedAndThePlayedAudioIsUnchanged)
{
    const RunResult plain = RunPair(0);
    const RunResult redundant = RunPair(60);

    ASSERT_GT(plain.stored, 100);
    EXPECT_EQ(0, plain.dropped);
    // Every packet went out twice, and B kept only the fresh ones.
    EXPECT_GT(redundant.delivered, plain.delivered + plain.stored / 2);
    EXPECT_EQ(plain.stored, redundant.stored);
    EXPECT_EQ(redundant.delivered - plain.delivered, redundant.dropped);
    EXPECT_EQ(0, redundant.concealed);
    EXPECT_EQ(plain.concealed, redundant.concealed);

    // Jitter ratio, sequence breaks, latency, missing packets and dynamic latency are those of
    // the stream without redundancy, and so is every sample played.
    for (int i : {0, 1, 2, 6, 7})
        EXPECT_EQ(plain.stats.v[i], redundant.stats.v[i]) << "statistic " << i;
    EXPECT_EQ(plain.output, redundant.output);
}

}  // namespace

}  // namespace loopback_redundancy_test
