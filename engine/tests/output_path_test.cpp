// The output path: the delayed monitor with its drift rules, the walk over the decoded list with
// underruns, the received ring with the record-mode-3 gains, file playback muting the monitor,
// crosstalk and the warning beep. The engine runs without its encode worker; decoded entries are
// queued the way PullDecodedAudio queues them, or come from RTP packets through the receiver.
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "decoded_pool.h"
#include "engine.h"
#include "player.h"
#include "receiver.h"
#include "tone.h"

namespace output_path_test {

namespace {

void Discard(const uint8_t*, int32_t, EngineConfig*) {}

constexpr int32_t kBlock = 480;  // 10 ms at 48 kHz

struct OutputRig {
    explicit OutputRig(int outChannels = 2, int sendChannels = 2, int blockMs = 10)
    {
        ClearEngineConfig(&config);
        config.protocol = kProtocolRtp;
        config.codec = kCodecL16;
        config.channels = sendChannels;
        config.networkRate = config.inputRate = config.outputRate = 48000;
        config.outputChannels = outChannels;
        config.blockMs = blockMs;
        config.jitterBuffer = 20;
        config.sendPacket = Discard;
        e = Engine::Create();
        e->workerThread = false;
        status = e->NewProfile(&config);
    }
    ~OutputRig() { delete e; }

    int Ch() const { return config.outputChannels; }
    // One input block of a constant value, not sent: it only feeds the monitor ring.
    void Input(int32_t value, int32_t frames = kBlock)
    {
        std::vector<int32_t> in(static_cast<size_t>(frames) * config.channels, value);
        e->AudioInputBuffer(in.data(), frames, 0);
    }
    std::vector<int32_t> Out(int32_t frames = kBlock)
    {
        std::vector<int32_t> out(static_cast<size_t>(frames) * Ch(), 0x55555555);
        e->AudioOutputBuffer(out.data(), frames);
        return out;
    }
    // A decoded entry of frames at the output channels, appended to the list as a pull would.
    DecodedEntry* Queue(int32_t frames, int32_t value)
    {
        for (DecodedEntry& d : e->decodedPool->entry) {
            if (d.state.load() != DecodedEntry::kEmpty)
                continue;
            for (int32_t i = 0; i < frames * Ch(); ++i)
                d.samples[i] = value;
            d.frames = frames;
            d.state.store(DecodedEntry::kQueued);
            const uint32_t w = e->decodedWrite.load();
            e->decodedList[w % 32] = &d;
            e->decodedWrite.store(w + 1);
            return &d;
        }
        return nullptr;
    }

    EngineConfig config;
    Engine* e = nullptr;
    int status = -1;
};

bool AllEqual(const std::vector<int32_t>& v, size_t from, size_t to, int32_t value)
{
    for (size_t i = from; i < to; ++i)
        if (v[i] != value)
            return false;
    return true;
}

TEST(OutputPath, MonitorOffWithNothingReceivedIsSilence)
{
    OutputRig rig;
    ASSERT_EQ(0, rig.status);
    EXPECT_EQ(-99, rig.e->SetMonitorGain(-100.0));
    for (int i = 0; i < 20; ++i) {
        rig.Input(0x20000000);
        const std::vector<int32_t> out = rig.Out();
        ASSERT_TRUE(AllEqual(out, 0, out.size(), 0)) << "block " << i;
    }
    EXPECT_EQ(kRxReset, ConfigReceiverState(&rig.config));
}

TEST(OutputPath, MonitorPlaysAfterItsDelay)
{
    // 50 ms at the profile start: five silent blocks, then the monitor at unity gain (the low
    // 8 bits are the limiter's).
    OutputRig rig;
    ASSERT_EQ(0, rig.status);
    for (int i = 0; i < 5; ++i) {
        rig.Input(0x20000000);
        const std::vector<int32_t> out = rig.Out();
        ASSERT_TRUE(AllEqual(out, 0, out.size(), 0)) << "block " << i;
    }
    rig.Input(0x20000000);
    const std::vector<int32_t> out = rig.Out();
    EXPECT_TRUE(AllEqual(out, 0, out.size(), 0x20000000));
}

TEST(OutputPath, MonitorDelayZeroPlaysTheSameBlock)
{
    for (int blockMs : {10, 0}) {
        OutputRig rig(2, 1, blockMs);  // a mono send signal reaches both output channels
        ASSERT_EQ(0, rig.status);
        if (blockMs != 0)
            rig.e->SetParam(kParamMonitorDelay, 0);
        for (int i = 0; i < 3; ++i) {
            rig.Input(0x10000000 + i * 0x100000);
            const std::vector<int32_t> out = rig.Out();
            EXPECT_TRUE(AllEqual(out, 0, out.size(), 0x10000000 + i * 0x100000))
                << "blockMs " << blockMs << " block " << i;
        }
        EXPECT_EQ(0, rig.e->monitorDelay);  // taken by the first input block
    }
}

struct DriftCase {
    const char* name;
    int extraInputBlocks;  // input blocks without an output block, after the first pair
    int32_t moved;         // [frames] the read position moves in the next output block
};
class MonitorDrift : public testing::TestWithParam<DriftCase> {};

TEST_P(MonitorDrift, ReadPositionFollowsTheDriftRules)
{
    const DriftCase& c = GetParam();
    OutputRig rig;  // delay 2400 frames
    ASSERT_EQ(0, rig.status);
    rig.Input(0x10000000);
    rig.Out();
    for (int i = 0; i < c.extraInputBlocks; ++i)
        rig.Input(0x10000000);
    const int32_t before = rig.e->monitorRead;
    rig.Out();
    EXPECT_EQ(c.moved, (rig.e->monitorRead - before + kRingFrames) % kRingFrames);
}

// After the first pair the ring holds 1920 + 480 x the extra input blocks beyond the next block.
const DriftCase kDriftCases[] = {
    {"steady", 1, 480},                     // 2400: plays one block
    {"a_run_of_writes_stays", 4, 480},      // 3840: more than the delay for a moment only
    {"just_under_the_resync", 19, 480},     // 11040 <= 16384 - 5120
    {"over_the_resync", 20, 12000 - 2400},  // 11520: the reader goes to the delay behind
};
INSTANTIATE_TEST_SUITE_P(Table, MonitorDrift, testing::ValuesIn(kDriftCases), [](const auto& i) {
    return std::string(i.param.name);
});

// A reader that stays more than the delay behind for a whole span (two of the longest runs,
// 10240 output frames) drops the excess then, and not before; a run of writes that the reads
// take back within the span is no excess (the table above).
TEST(OutputPath, MonitorDropsALastingExcessAfterASpan)
{
    OutputRig rig;
    ASSERT_EQ(0, rig.status);
    for (int i = 0; i < 10; ++i) {  // past the delay's silence
        rig.Input(0x10000000);
        rig.Out();
    }
    for (int i = 0; i < 4; ++i)
        rig.Input(0x10000000);  // from here on the reader is four blocks further behind
    int32_t moved = kBlock, played = 0;
    std::vector<int32_t> out;
    while (moved == kBlock && played < 100) {
        rig.Input(0x10000000);
        const int32_t before = rig.e->monitorRead;
        out = rig.Out();
        moved = (rig.e->monitorRead - before + kRingFrames) % kRingFrames;
        ++played;
        ASSERT_TRUE(AllEqual(out, 0, out.size(), 0x10000000)) << "block " << played;
    }
    EXPECT_GE(played * kBlock, 2 * kMonitorBurstFrames);
    EXPECT_LT((played - 1) * kBlock, 2 * kMonitorBurstFrames);
    EXPECT_GT(moved, kBlock);
    // Still at least the set delay (2400 frames) behind, and closer than before.
    const int32_t behind = (rig.e->monitorWrite - rig.e->monitorRead + kRingFrames) % kRingFrames;
    EXPECT_GE(behind, 2400);
    EXPECT_LT(behind, 2400 + 4 * kBlock);
}

// A device that writes and reads the monitor in runs of blocks (Qt audio on PulseAudio: 10 ms
// capture fragments, output periods asked for several at a time). A 50 ms distance cannot hold
// such runs and plays in stretches; the monitor widens its distance to the runs it has seen and,
// once settled, every block sounds, without drifting further behind than the widest distance.
struct BurstCase {
    const char* name;
    int32_t inFrames;
    int inPerCycle;
    int32_t outFrames;
    int outPerCycle;
};
class MonitorBursts : public testing::TestWithParam<BurstCase> {};

TEST_P(MonitorBursts, EveryBlockSoundsOnceSettled)
{
    const BurstCase& c = GetParam();
    ASSERT_EQ(c.inFrames * c.inPerCycle, c.outFrames * c.outPerCycle);
    OutputRig rig;
    ASSERT_EQ(0, rig.status);
    for (int cycle = 0; cycle < 40; ++cycle) {
        for (int i = 0; i < c.inPerCycle; ++i)
            rig.Input(0x20000000, c.inFrames);
        for (int i = 0; i < c.outPerCycle; ++i) {
            const std::vector<int32_t> out = rig.Out(c.outFrames);
            if (cycle >= 10) {
                ASSERT_TRUE(AllEqual(out, 0, out.size(), 0x20000000))
                    << "cycle " << cycle << " block " << i;
            }
        }
        const int32_t behind =
            (rig.e->monitorWrite - rig.e->monitorRead + kRingFrames) % kRingFrames;
        EXPECT_LE(behind, kMonitorBurstFrames + c.inFrames * c.inPerCycle) << "cycle " << cycle;
    }
}

const BurstCase kBurstCases[] = {
    {"output_periods_in_runs", 480, 8, 960, 4},  // 80 ms written, then read, at a time
    {"capture_in_fragments", 1280, 3, 480, 8},   // the capture comes in 80 ms fragments
};
INSTANTIATE_TEST_SUITE_P(Table, MonitorBursts, testing::ValuesIn(kBurstCases), [](const auto& i) {
    return std::string(i.param.name);
});

// Qt audio on PulseAudio as recorded: 10 ms capture fragments, output asked for three or four
// 20 ms periods at a time, and now and then no output for 120 ms and then seven periods at once.
// Once settled, no block is silent: the monitor plays down to the writer, and a block that would
// pass it re-places the reader in the middle of its range. Silencing the reader within half the
// distance of the writer, or resyncing it one block behind the writer after the pause, left
// silent blocks here.
TEST(OutputPath, MonitorFollowsQtOnPulseAudioWithoutASilentBlock)
{
    OutputRig rig(2, 2, 20);
    ASSERT_EQ(0, rig.status);
    // One cycle: capture fragments (10 ms each) then output periods (20 ms each).
    const std::vector<std::pair<int, int>> cycle = {
        {6, 3},
        {8, 4},
        {6, 3},
        {5, 3},
        {7, 3},
        {6, 3},
        {12, 7},
        {4, 1},
        {8, 4},
    };
    int silent = 0, blocks = 0;
    for (int round = 0; round < 30; ++round) {
        for (const auto& [in, out] : cycle) {
            for (int i = 0; i < in; ++i)
                rig.Input(0x20000000, 480);
            for (int i = 0; i < out; ++i) {
                const std::vector<int32_t> o = rig.Out(960);
                if (round >= 2) {
                    ++blocks;
                    silent += AllEqual(o, 0, o.size(), 0x20000000) ? 0 : 1;
                }
            }
        }
    }
    EXPECT_EQ(0, silent) << "of " << blocks << " blocks";
}

TEST(OutputPath, MonitorThatWouldPassTheWriterWaitsForTheWholeDelay)
{
    OutputRig rig;
    ASSERT_EQ(0, rig.status);
    rig.Input(0x10000000);
    // Output runs ahead of input: the ring holds 2400, 1920, 1440, 960, 480 and 0 frames beyond
    // these blocks, and all six play.
    for (int i = 0; i < 6; ++i) {
        const int32_t before = rig.e->monitorRead;
        rig.Out();
        ASSERT_EQ(kBlock, (rig.e->monitorRead - before + kRingFrames) % kRingFrames) << i;
    }
    // The next block would pass the writer: silent, and the reader stays.
    const int32_t before = rig.e->monitorRead;
    std::vector<int32_t> out = rig.Out();
    EXPECT_TRUE(AllEqual(out, 0, out.size(), 0));
    EXPECT_EQ(before, rig.e->monitorRead);
    // Two blocks written for each one read: silent until the ring holds at least the delay
    // (2400 frames) beyond the block, not as soon as it holds one block.
    int silent = 0;
    do {
        rig.Input(0x10000000);
        rig.Input(0x10000000);
        out = rig.Out();
        silent += AllEqual(out, 0, out.size(), 0) ? 1 : 0;
    } while (!AllEqual(out, 0, out.size(), 0x10000000) && silent < 100);
    EXPECT_GE(silent, 2);
    EXPECT_GE((rig.e->monitorWrite - rig.e->monitorRead + kRingFrames) % kRingFrames, 2400);
}

TEST(OutputPath, DecodedEntriesAreWalkedAcrossBlocks)
{
    OutputRig rig;
    ASSERT_EQ(0, rig.status);
    rig.e->SetMonitorGain(-100.0);
    rig.e->headphoneGain[1].store(kUnityQ24 / 2);
    DecodedEntry* a = rig.Queue(300, 0x20000000);
    rig.Queue(300, 0x30000000);
    std::vector<int32_t> out = rig.Out();
    EXPECT_EQ(DecodedEntry::kEmpty, a->state.load()) << "a played entry is released";
    EXPECT_EQ(0x20000000, out[0]);
    EXPECT_EQ(0x10000000, out[1]);  // right at half level
    EXPECT_EQ(0x30000000, out[2 * 300]);
    EXPECT_EQ(0x18000000, out[2 * 300 + 1]);
    EXPECT_EQ(180 * 2, rig.e->decodedOffset);
    // The output buffer holds the decoded audio as played, before the gains.
    EXPECT_EQ(0x30000000, rig.e->outputBuffer[2 * 479 + 1]);
    EXPECT_EQ(0, rig.e->outputUnderruns.load());
}

TEST(OutputPath, UnderrunMidBlockPlaysTheMonitorAloneAndSetsStateOne)
{
    OutputRig rig;
    ASSERT_EQ(0, rig.status);
    rig.e->SetParam(kParamMonitorDelay, 0);
    rig.e->monitorGain.store(kUnityQ24 / 2);
    rig.config.state.store(kRxDecoding);
    DecodedEntry* entry = rig.Queue(240, 0x20000000);
    rig.Input(0x20000000);
    const std::vector<int32_t> out = rig.Out();
    // The first half: monitor at half level plus the decoded audio; the rest: monitor alone.
    EXPECT_TRUE(AllEqual(out, 0, 2 * 240, 0x30000000));
    EXPECT_TRUE(AllEqual(out, 2 * 240, out.size(), 0x10000000));
    for (int i = 2 * 240; i < 2 * kBlock; ++i)
        ASSERT_EQ(0, rig.e->outputBuffer[i]) << i;
    EXPECT_EQ(kRxReset, ConfigReceiverState(&rig.config));
    EXPECT_EQ(1, rig.e->outputUnderruns.load());
    EXPECT_EQ(DecodedEntry::kEmpty, entry->state.load());
}

TEST(OutputPath, PlayingFileInModeOneMutesTheMonitor)
{
    OutputRig rig;
    ASSERT_EQ(0, rig.status);
    rig.e->SetParam(kParamMonitorDelay, 0);
    rig.Input(0x20000000);
    EXPECT_TRUE(AllEqual(rig.Out(), 0, 2 * kBlock, 0x20000000));
    rig.e->player = new Player();
    rig.e->playFlag.store(1);
    rig.e->SetPlayerGains(0.0, 0.0, 1);
    rig.Input(0x20000000);
    EXPECT_TRUE(AllEqual(rig.Out(), 0, 2 * kBlock, 0));
    rig.e->playFlag.store(0);
    rig.Input(0x20000000);
    EXPECT_TRUE(AllEqual(rig.Out(), 0, 2 * kBlock, 0x20000000));
}

TEST(OutputPath, CrosstalkInvertsTheLeftOfStereoOnly)
{
    for (int ch : {2, 1}) {
        OutputRig rig(ch, 1);
        ASSERT_EQ(0, rig.status);
        rig.e->SetParam(kParamMonitorDelay, 0);
        rig.e->SetFilter(FilterSettings{}, 0.0, 0.0, 1);
        rig.Input(0x20000000);
        const std::vector<int32_t> out = rig.Out();
        EXPECT_EQ(ch == 2 ? -0x20000000 : 0x20000000, out[0]) << ch;
        EXPECT_EQ(0x20000000, out[static_cast<size_t>(ch) * 10 + ch - 1]) << ch;
    }
}

TEST(OutputPath, PulledAudioReachesTheReceivedRingAndTheMeters)
{
    // The real hand-over: RTP packets until the alarm, then the output path pulls.
    for (int32_t mode : {0, 3}) {
        OutputRig rig(2, 2);
        ASSERT_EQ(0, rig.status);
        rig.config.meterReleaseMs = 300;
        rig.e->SetOutputMeterTimes();
        rig.e->SetParam(kParamRecordMode, mode);
        rig.e->recordGain[0].store(kUnityQ24 / 2);
        rig.e->recordGain[1].store(kUnityQ24 / 4);
        rig.e->SetMonitorGain(-100.0);
        // L24 on payload type 22 (header: two channels, 48 kHz), 5 ms per packet.
        uint16_t seq = 0;
        auto put = [&] {
            std::vector<uint8_t> d(12 + 1 + 240 * 6, 0);
            d[0] = 0x80;
            d[1] = 22;
            d[2] = static_cast<uint8_t>(seq >> 8);
            d[3] = static_cast<uint8_t>(seq);
            ++seq;
            d[12] = 0x89;
            for (int i = 0; i < 240 * 2; ++i)
                d[13 + 3 * i] = 0x40;  // 0x40000000 in every sample
            rig.e->receiver->RcvUDP(d.data(), static_cast<int32_t>(d.size()));
        };
        int guard = 0;
        while (!rig.e->receiver->AlarmRaised() && guard++ < 50)
            put();
        ASSERT_TRUE(rig.e->receiver->AlarmRaised());
        const std::vector<int32_t> out = rig.Out();
        EXPECT_FALSE(rig.e->receiver->AlarmRaised());
        EXPECT_TRUE(AllEqual(out, 0, out.size(), 0x40000000));
        ASSERT_GE(rig.e->receivedWrite, 0);
        const int32_t start = rig.e->receivedDelay;  // read position 0 + the delay
        EXPECT_EQ(mode == 3 ? 0x20000000 : 0x40000000, rig.e->receivedRing[2 * start]);
        EXPECT_EQ(mode == 3 ? 0x10000000 : 0x40000000, rig.e->receivedRing[2 * start + 1]);
        int32_t levels[8];
        rig.e->ReadOutputMeters(nullptr, levels);
        EXPECT_LT(levels[0], 79) << "the output meters saw the audio";
        EXPECT_EQ(mode == 3 ? levels[0] + 12 : levels[0], levels[1]);  // -6 dB: 12 half-dB steps
    }
}

TEST(OutputPath, ShortPacketsDoNotRunTheListDryWhilePacketsWait)
{
    // 100-frame packets: the four entries kept ready hold 400 frames, less than one 480-frame
    // block, so the walk must ask for more while the block is being filled.
    OutputRig rig(2, 2);
    ASSERT_EQ(0, rig.status);
    rig.e->SetMonitorGain(-100.0);
    uint16_t seq = 0;
    auto put = [&] {
        std::vector<uint8_t> d(12 + 1 + 100 * 6, 0);
        d[0] = 0x80;
        d[1] = 22;
        d[2] = static_cast<uint8_t>(seq >> 8);
        d[3] = static_cast<uint8_t>(seq);
        ++seq;
        d[12] = 0x89;  // L24, two channels, 48 kHz
        for (int i = 0; i < 100 * 2; ++i)
            d[13 + 3 * i] = 0x20;
        rig.e->receiver->RcvUDP(d.data(), static_cast<int32_t>(d.size()));
    };
    int64_t sent = 0;
    int64_t underrunsAtStart = -1;
    for (int block = 0; block < 200; ++block) {
        for (; sent * 100 < (block + 1) * 480; ++sent)
            put();
        const std::vector<int32_t> out = rig.Out();
        if (underrunsAtStart < 0 && out.front() != 0)
            underrunsAtStart = rig.e->outputUnderruns.load();
    }
    ASSERT_GE(underrunsAtStart, 0) << "never played";
    EXPECT_EQ(underrunsAtStart, rig.e->outputUnderruns.load());
    EXPECT_EQ(0, rig.e->receiver->counters.concealed.load());
}

// ---- the warning beep

struct BeepRun {
    std::vector<int32_t> out;
    int ch;
};

BeepRun RunBeep(int outChannels, int32_t leftGainQ24, int32_t programme)
{
    OutputRig rig(outChannels, 1);
    rig.e->headphoneGain[0].store(leftGainQ24);
    rig.e->SetMonitorGain(-100.0);
    rig.e->StartTone(1000, 500);
    BeepRun r{{}, outChannels};
    for (int b = 0; b < 110; ++b) {  // 1.1 s: one cycle and a little after
        for (int32_t i = 0; i < 2; ++i)
            rig.Queue(kBlock / 2, programme);
        const std::vector<int32_t> out = rig.Out();
        r.out.insert(r.out.end(), out.begin(), out.end());
    }
    return r;
}

std::vector<int32_t> Channel(const BeepRun& r, int c, size_t fromFrame, size_t toFrame)
{
    std::vector<int32_t> v;
    for (size_t i = fromFrame; i < toFrame; ++i)
        v.push_back(r.out[i * r.ch + c]);
    return v;
}

TEST(OutputPath, BeepSoundsForHalfACycleOverTheProgrammeAtHalfLevel)
{
    const BeepRun r = RunBeep(2, kUnityQ24 / 2, 0x10000000);
    // 480 Hz for the first 500 ms over the programme at half level; 6 dB down on the left.
    std::vector<int32_t> left = Channel(r, 0, 0, 24000);
    std::vector<int32_t> right = Channel(r, 1, 0, 24000);
    // The programme, halved, is a constant: take it off before measuring the tone.
    for (int32_t& v : left)
        v -= 0x10000000 / 4;  // programme x headphone left (0.5), then halved
    for (int32_t& v : right)
        v -= 0x10000000 / 2;
    const ToneMeasure l = MeasureTone(left, 1, 48000)[0];
    const ToneMeasure rt = MeasureTone(right, 1, 48000)[0];
    EXPECT_NEAR(480.0, rt.hz, 1.0);
    EXPECT_NEAR(-9.4, rt.dbfs, 0.3);  // about 11100 of 32768 in the top 16 bits
    EXPECT_NEAR(rt.dbfs - 6.02, l.dbfs, 0.05);
    // Then 500 ms of the programme at its own level, and no new cycle.
    const std::vector<int32_t> quiet = Channel(r, 1, 24000, 52800);
    EXPECT_TRUE(AllEqual(quiet, 0, quiet.size(), 0x10000000));
}

TEST(OutputPath, BeepGoesIntoTheFirstTwoOfMoreChannelsOnly)
{
    const BeepRun r = RunBeep(4, kUnityQ24, 0x10000000);
    for (int c = 0; c < 4; ++c) {
        const std::vector<int32_t> v = Channel(r, c, 0, 24000);
        if (c < 2)
            EXPECT_FALSE(AllEqual(v, 0, v.size(), v[0])) << c;
        else
            EXPECT_TRUE(AllEqual(v, 0, v.size(), 0x10000000)) << c;
    }
    const BeepRun mono = RunBeep(1, kUnityQ24, 0);
    EXPECT_NEAR(480.0, MeasureTone(Channel(mono, 0, 0, 24000), 1, 48000)[0].hz, 1.0);
}

}  // namespace

}  // namespace output_path_test
