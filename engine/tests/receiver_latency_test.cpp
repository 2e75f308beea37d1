// Latency control, pre-buffering and concealment, cranked through the scripted network: each
// P delivers the next 20 ms L16 packet (payload type 11, 882 frames at 44100 Hz, so 50 packets
// per second), each G plays one decoded buffer as the output path would and advances the clock
// by 20 ms. No test sleeps.
#include <cmath>
#include <deque>
#include <gtest/gtest.h>
#include <string>

#include "engine.h"
#include "livelib.h"
#include "receiver_test_util.h"
#include "rt/prng.h"
#include "scripted_network.h"

namespace receiver_latency_test {

namespace {

using rxtest::L16Packet;
using rxtest::ReceiverRig;

constexpr int kFrames = 882;  // 20 ms at 44100 Hz

struct LatencyRig {
    explicit LatencyRig(uint32_t jitterBuffer = 60) : rig(jitterBuffer)
    {
        net.SetDeliver(
            [this](const uint8_t* d, size_t n) { rig.rx->RcvUDP(d, static_cast<int32_t>(n)); });
        net.SetSource([this] {
            const std::vector<uint8_t> p = L16Packet(sequence++, kFrames, 1000, 0);
            net.Offer(p.data(), p.size());
            return true;
        });
        net.SetGet([this] { Get(); });
        net.SetClock(&rig.clock, 0, 20);
    }
    ~LatencyRig()
    {
        for (DecodedEntry* e : playing)
            DecodedPool::Release(e);
    }

    // One output block: collect decoded buffers, then play the oldest.
    void Get()
    {
        DecodedEntry* list[DecodedPool::kEntries];
        const int32_t n = rig.rx->GetDecodedBuffers(list);
        for (int32_t i = 0; i < n; ++i)
            playing.push_back(list[i]);
        if (playing.empty()) {
            if (started)
                ++underruns;
            rig.rx->SetState(kRxReset);
            return;
        }
        started = true;
        DecodedPool::Release(playing.front());
        playing.pop_front();
        ++played;
    }
    void Run(const std::string& script)
    {
        std::string error;
        ASSERT_TRUE(net.Run(script, &error)) << error;
    }
    static std::string Repeat(const std::string& s, int n)
    {
        std::string r;
        for (int i = 0; i < n; ++i)
            r += s;
        return r;
    }
    // Waiting packets over the target, as the next pull will see them.
    int32_t Surplus() const { return rig.rx->CountPackets() - rig.rx->PacketTarget(); }
    int64_t Count(const std::atomic<int64_t>& c) const { return c.load(); }

    ReceiverRig rig;
    ScriptedNetwork net;
    uint16_t sequence = 0;
    std::deque<DecodedEntry*> playing;
    bool started = false;
    int underruns = 0;
    int played = 0;
};

TEST(ReceiverLatency, PrebufferingRaisesTheAlarmOnceThenPlaysSteadily)
{
    LatencyRig t;
    // Target 3 packets (60 ms), 3 buffers ready: the third packet starts decoding, the fifth
    // completes the ready set.
    t.Run("PPPP");
    EXPECT_FALSE(t.rig.rx->TakeAlarm());
    EXPECT_EQ(kRxBuffering, ConfigReceiverState(&t.rig.config));
    t.Run("P");
    EXPECT_TRUE(t.rig.rx->TakeAlarm());
    EXPECT_FALSE(t.rig.rx->TakeAlarm());
    EXPECT_EQ(3, t.rig.rx->PacketTarget());
    EXPECT_EQ(3, t.rig.rx->KeepReady());
    EXPECT_EQ(50, t.rig.rx->PacketsPerSecond());
    EXPECT_EQ(120, t.rig.rx->TotalLatencyMs());
    t.Run(LatencyRig::Repeat("PG", 300));
    EXPECT_EQ(1, t.Count(t.rig.rx->counters.alarms));
    EXPECT_EQ(0, t.underruns);
    EXPECT_EQ(0, t.Count(t.rig.rx->counters.skipped));
    EXPECT_EQ(0, t.Count(t.rig.rx->counters.dummies));
    EXPECT_EQ(300, t.played);
    EXPECT_EQ(1, t.rig.config.decodeFlags.load() & 1);
    EXPECT_EQ(44100, t.rig.config.rxRate.load());
    EXPECT_EQ(1, t.rig.config.rxChannels.load());
}

TEST(ReceiverLatency, SurplusOfThreeIsSkippedAfterMoreThanTwoSecondsOfBuffers)
{
    LatencyRig t;
    t.Run("PPPPP" + LatencyRig::Repeat("PG", 50));
    while (t.Surplus() < 3)
        t.Run("P");
    ASSERT_EQ(3, t.Surplus());
    int gets = t.rig.rx->LatencyCounter();  // buffers already taken while the surplus lasted
    while (t.Count(t.rig.rx->counters.skipped) == 0 && gets < 1000) {
        t.Run("PG");
        ++gets;
    }
    // One buffer is taken per pull; the counter must pass 2 x 50 before the pull that corrects.
    EXPECT_GT(gets, 100);
    EXPECT_LE(gets, 103);
    EXPECT_EQ(3, t.Count(t.rig.rx->counters.skipped));
    EXPECT_EQ(0, t.Surplus());
    t.Run(LatencyRig::Repeat("PG", 300));
    EXPECT_EQ(3, t.Count(t.rig.rx->counters.skipped));
    EXPECT_EQ(0, t.underruns);
}

TEST(ReceiverLatency, SurplusInsideTheDeadbandIsNeverCorrected)
{
    LatencyRig t;
    t.Run("PPPPP" + LatencyRig::Repeat("PG", 50));
    while (t.Surplus() < 1)
        t.Run("P");
    ASSERT_EQ(1, t.Surplus());  // 50 / 64 + 2 = 2: a deviation of 1 stays
    t.Run(LatencyRig::Repeat("PG", 1000));
    EXPECT_EQ(0, t.Count(t.rig.rx->counters.skipped));
    EXPECT_EQ(0, t.Count(t.rig.rx->counters.dummies));
    EXPECT_EQ(1, t.Surplus());
}

TEST(ReceiverLatency, ShortageIsFilledWithDummiesThatConceal)
{
    LatencyRig t(100);  // target 5
    t.Run("PPPPPPP" + LatencyRig::Repeat("PG", 50));
    // Three output blocks with nothing new: the ring runs three below its target.
    t.Run("GGG");
    ASSERT_EQ(-3, t.Surplus());
    int gets = t.rig.rx->LatencyCounter();
    while (t.Count(t.rig.rx->counters.dummies) == 0 && gets < 1000) {
        t.Run("PG");
        ++gets;
    }
    EXPECT_GT(gets, 100);
    EXPECT_EQ(3, t.Count(t.rig.rx->counters.dummies));
    t.Run(LatencyRig::Repeat("PG", 20));
    EXPECT_EQ(3, t.Count(t.rig.rx->counters.concealed));
    EXPECT_EQ(0, t.underruns);
}

// One-line scripts after a steady start; each row states what the receiver must count.
struct ScriptCase {
    const char* name;
    const char* script;
    int64_t missing;
    int64_t concealed;
    int64_t duplicates;
    int64_t late;
    int64_t skipped;
    int64_t dummies;
    int underruns;
};

class ReceiverScripts : public testing::TestWithParam<ScriptCase> {};

TEST_P(ReceiverScripts, CountsWhatHappened)
{
    const ScriptCase& c = GetParam();
    LatencyRig t;
    t.Run("PPPPP" + LatencyRig::Repeat("PG", 50));
    t.Run(c.script);
    t.Run(LatencyRig::Repeat("PG", 50));
    ReceiveStatistics st;
    t.rig.rx->GetStatistics(&st);
    const ReceiverCounters& k = t.rig.rx->counters;
    EXPECT_EQ(c.missing, st.v[6]);
    EXPECT_EQ(c.concealed, k.concealed.load());
    EXPECT_EQ(c.duplicates, k.duplicates.load());
    EXPECT_EQ(c.late, k.late.load());
    EXPECT_EQ(c.skipped, k.skipped.load());
    EXPECT_EQ(c.dummies, k.dummies.load());
    EXPECT_EQ(c.underruns, t.underruns);
    EXPECT_EQ(0, k.restarts.load());
    EXPECT_EQ(0, k.resyncs.load());
}

const ScriptCase kScripts[] = {
    {"in_order", "PGPGPGPGPGPGPGPG", 0, 0, 0, 0, 0, 0, 0},
    {"lost", "PGLPGPG", 1, 1, 0, 0, 0, 0, 0},
    {"swapped", "PGRPPGPG", 0, 0, 0, 0, 0, 0, 0},
    {"duplicated_while_waiting", "PGDPPGPG", 0, 0, 1, 0, 0, 0, 0},
    {"old_copy_after_it_played", "PG PG PG PG O4 PG", 0, 0, 0, 1, 0, 0, 0},
    {"late_by_one_block", "PG W2 G PG PG", 0, 0, 0, 0, 0, 0, 0},
    {"burst_loss", "PG LLLL PGPGPGPGPG", 4, 4, 0, 0, 0, 0, 0},
    {"jitter_ramp", "W1 GP W2 GP W3 GP W2 GP W1 GP PGPG", 0, 0, 0, 0, 0, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Table, ReceiverScripts, testing::ValuesIn(kScripts), [](const auto& i) {
    return std::string(i.param.name);
});

struct RestartCase {
    const char* name;
    int lost;
    int64_t restarts;
};

class ReceiverRestart : public testing::TestWithParam<RestartCase> {};

TEST_P(ReceiverRestart, ConsecutiveMissingRestartDetectionAtAQuarterSecond)
{
    // At 50 packets per second the limit is 50 / 4 = 12 missing in a row.
    const RestartCase& c = GetParam();
    LatencyRig t;
    t.Run("PPPPP" + LatencyRig::Repeat("PG", 50));
    t.Run(LatencyRig::Repeat("L", c.lost) + LatencyRig::Repeat("PG", 30));
    EXPECT_EQ(c.restarts, t.rig.rx->counters.restarts.load());
    if (c.restarts > 0) {
        EXPECT_EQ(2, t.rig.rx->counters.alarms.load());  // detected and pre-buffered again
    }
}

const RestartCase kRestartCases[] = {
    {"eleven_lost_are_concealed", 11, 0},
    {"twelve_lost_restart", 12, 1},
};

INSTANTIATE_TEST_SUITE_P(Table,
                         ReceiverRestart,
                         testing::ValuesIn(kRestartCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ReceiverConcealment, LastFrameBackwardsThenLinearCrossFade)
{
    ReceiverRig rig;
    constexpr int n = 8;
    int32_t out[DecodedEntry::kSamples];
    rig.Put(L16Packet(0, n, 100, 100));  // 100 .. 800
    ASSERT_EQ(n, rig.rx->DecodeNext(out, DecodedEntry::kSamples));
    ASSERT_EQ(n, rig.rx->DecodePacket(out, -1, nullptr));
    for (int i = 0; i < n; ++i)
        EXPECT_EQ((800 - 100 * i) * 65536, out[i]) << i;
    EXPECT_EQ(kRxConcealed, ConfigReceiverState(&rig.config));
    rig.Put(L16Packet(2, n, 1000, 0));
    ASSERT_EQ(n, rig.rx->DecodeNext(out, DecodedEntry::kSamples));
    for (int i = 0; i < n; ++i) {
        const int64_t fresh = 1000LL * 65536;
        const int64_t back = (100LL + 100 * i) * 65536;  // continues where the concealment ended
        EXPECT_EQ(fresh * i / n + back * (n - i) / n, out[i]) << i;
    }
    // The next frame plays plainly.
    rig.Put(L16Packet(3, n, 7, 0));
    ASSERT_EQ(n, rig.rx->DecodeNext(out, DecodedEntry::kSamples));
    EXPECT_EQ(7 * 65536, out[0]);
}

TEST(ReceiverConcealment, ShortOldFrameIsReadOnlyWithinItsLength)
{
    ReceiverRig rig;
    int32_t out[DecodedEntry::kSamples];
    rig.Put(L16Packet(0, 4, 1000, 0));
    rig.rx->DecodeNext(out, DecodedEntry::kSamples);
    rig.rx->DecodePacket(out, -1, nullptr);
    rig.Put(L16Packet(1, 16, 0, 0));
    ASSERT_EQ(16, rig.rx->DecodeNext(out, DecodedEntry::kSamples));
    for (int i = 4; i < 16; ++i)
        EXPECT_EQ(0, out[i]) << i;
    EXPECT_EQ(1000 * 65536, out[0]);
}

// The figure the receiver settles on with 20 ms of arrival jitter, against what it is configured
// for plus the jitter it measured.
TEST(ReceiverLatency, SettledLatencyWithTwentyMillisecondsOfJitter)
{
    LatencyRig t(40);
    Prng prng(20240501);
    // Packet k is sent at 20 k ms and arrives up to 20 ms later; one output block every 20 ms.
    std::vector<int64_t> arrival;
    for (int k = 0; k < 1500; ++k)
        arrival.push_back(20LL * k + prng.Next() % 20);
    size_t next = 0;
    for (int64_t ms = 0; ms < 20LL * 1500; ++ms) {
        while (next < arrival.size() && arrival[next] <= ms) {
            const std::vector<uint8_t> p = L16Packet(static_cast<uint16_t>(next), kFrames, 1000, 0);
            t.rig.rx->RcvUDP(p.data(), static_cast<int32_t>(p.size()));
            ++next;
        }
        if (ms % 20 == 10)
            t.Get();
        t.rig.clock.AdvanceMs(1);
    }
    ReceiveStatistics st;
    t.rig.rx->GetStatistics(&st);
    const double peak = t.rig.rx->PeakDeviation();
    const double ratio = st.v[2] / (40.0 + peak);
    RecordProperty("settled_total_latency_ms", st.v[2]);
    RecordProperty("peak_jitter_ms", static_cast<int>(peak));
    std::printf("settled total latency %d ms, minimum 40 ms + peak jitter %.0f ms: ratio %.2f\n",
                st.v[2],
                peak,
                ratio);
    EXPECT_LE(ratio, 1.5);
    EXPECT_EQ(0, t.underruns);
}

}  // namespace

namespace {

// Decode-ahead: the output thread opens a request, the thread answers it, the output thread
// collects the list on its next call. The step runs here instead of on the thread.
TEST(DecodeAhead, RequestIsAnsweredByTheStepAndCollectedOnTheNextCall)
{
    EngineHandle engine = nullptr;
    ASSERT_NE(nullptr, LiveLibStart(&engine));
    ASSERT_NE(nullptr, engine);
    EngineConfig config;
    ClearEngineConfig(&config);
    config.protocol = kProtocolRtp;
    config.codec = kCodecL16;
    config.networkRate = config.inputRate = config.outputRate = 44100;
    config.outputChannels = 1;
    config.blockMs = 20;
    config.jitterBuffer = 60;
    ASSERT_EQ(0, LiveLibNewProfile(&engine, &config));
    engine->ahead.useThread = false;
    LiveLibSetParam(&engine, kParamDecodeAhead, 1);
    for (uint16_t s = 0; s < 5; ++s) {
        const std::vector<uint8_t> p = L16Packet(s, kFrames, 1000, 0);
        LiveLibRcvUDP(&engine, p.data(), static_cast<int32_t>(p.size()));
    }
    DecodedEntry* list[DecodedPool::kEntries];
    EXPECT_EQ(0, engine->SendAudio(list));  // opens the request
    EXPECT_EQ(0, engine->SendAudio(list));  // still open: nothing, nothing decoded inline
    EXPECT_EQ(3, engine->DecodeAheadStep());
    EXPECT_EQ(0, engine->DecodeAheadStep());  // answered: nothing more to do
    ASSERT_EQ(3, engine->SendAudio(list));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(kFrames, list[i]->frames);
        DecodedPool::Release(list[i]);
    }
    // Switched off with a request open: the answer is still collected, then decoding is inline.
    LiveLibSetParam(&engine, kParamDecodeAhead, 0);
    EXPECT_EQ(0, engine->DecodeAheadStep() < 0);
    LiveLibEnd(&engine);  // stops the (thread-less) decode-ahead and frees the receiver
    EXPECT_EQ(nullptr, engine);
}

}  // namespace

}  // namespace receiver_latency_test
