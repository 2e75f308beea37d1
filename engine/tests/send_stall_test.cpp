// A stalled encode worker or send path, a stalled device or process, and devices that hand over
// long blocks. A worker stall of 200 ms loses nothing; the frames a longer one leaves too late
// are dropped, and advance the RTP timestamp by their samples, so that a receiver placing audio
// by timestamp sees a gap, not a splice, and the stream is back on time. The profile (L24 stereo
// at 48 kHz, 4 ms frames) has frames far shorter than the queue's 16 slots would cover. The
// input is a ramp: the first sample of each packet names its frame, which must lie where the
// timestamp places it. A block of up to 2 s reaches the network whole, spread over about its
// length.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "encoder.h"
#include "engine.h"
#include "l24_profile.h"

namespace send_stall_test {

namespace {

constexpr int32_t kRate = 48000;
constexpr int32_t kBlock = 480;  // [frames] 10 ms device blocks

struct Sent {
    uint16_t sequence;
    uint32_t timestamp;
    int32_t firstFrame;  // the ramp's frame index of the payload's first sample
};

// What the send path saw; with the worker thread it can hold the worker inside a send.
struct SendPath {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Sent> sent;
    bool holdNext = false;  // the next send waits in the callback until released
    bool holding = false;
};

// An L24 datagram of payload type 22: its sequence number, timestamp and first left sample.
struct L24Datagram {
    uint16_t sequence;
    uint32_t timestamp;
    uint32_t firstLeft;  // 24 bits
};
bool ParseL24(const uint8_t* p, int32_t length, L24Datagram* d)
{
    if (length < 12)
        return false;
    size_t at = 12;
    if ((p[0] & 0x10) != 0)
        at += 4 + 4 * static_cast<size_t>(p[14] << 8 | p[15]);
    at += 1;  // the payload header of type 22
    if ((p[1] & 0x7F) != 22 || static_cast<size_t>(length) < at + 3)
        return false;  // not an audio packet
    d->sequence = static_cast<uint16_t>(p[2] << 8 | p[3]);
    d->timestamp = static_cast<uint32_t>(p[4]) << 24 | static_cast<uint32_t>(p[5]) << 16 |
                   static_cast<uint32_t>(p[6]) << 8 | p[7];
    d->firstLeft = static_cast<uint32_t>(p[at] << 16 | p[at + 1] << 8 | p[at + 2]);
    return true;
}

void Collect(const uint8_t* p, int32_t length, EngineConfig* config)
{
    SendPath* path = static_cast<SendPath*>(config->sendPacketUser);
    L24Datagram d;
    if (!ParseL24(p, length, &d))
        return;
    // The ramp value is twice the frame index (left channel).
    const Sent s{d.sequence, d.timestamp, static_cast<int32_t>(d.firstLeft / 2)};
    std::unique_lock<std::mutex> g(path->lock);
    path->sent.push_back(s);
    if (path->holdNext) {
        path->holdNext = false;
        path->holding = true;
        path->changed.notify_all();
        path->changed.wait(g, [&] { return !path->holding; });
    }
}

struct StallCase {
    const char* name;
    int32_t stallMs;
    bool workerThread;  // false: the test drains the queue itself
};

class SendStall : public testing::TestWithParam<StallCase> {
protected:
    void SetUp() override
    {
        SetL24StereoProfile(&config, Collect, &path);
        engine.reset(Engine::Create());
        ASSERT_NE(nullptr, engine);
        engine->clock = EngineClock{&SendStall::ReadFedClock, this};
        engine->workerThread = GetParam().workerThread;
        ASSERT_EQ(0, engine->NewProfile(&config));
        ASSERT_EQ(192, config.frameSize);
        // 4.5 s of 4 ms frames.
        ASSERT_GE(engine->frameQueue->slotCount * 4u, 4500u);
        if (GetParam().workerThread) {
            ASSERT_TRUE(WaitFor([&] { return engine->worker.running.load(); }));
        }
    }
    void TearDown() override
    {
        {
            std::lock_guard<std::mutex> g(path.lock);
            path.holding = false;
            path.changed.notify_all();
        }
        engine.reset();
    }

    // Polls cond; fails only when the worker has taken no frame for 60 s.
    template <typename F> bool WaitFor(F cond)
    {
        const FrameQueue* q = engine->frameQueue;
        uint32_t seen = q->readIndex.load();
        auto since = std::chrono::steady_clock::now();
        while (!cond()) {
            const uint32_t r = q->readIndex.load();
            if (r != seen) {
                seen = r;
                since = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - since > std::chrono::seconds(60)) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // The engine's clock moves on by each block fed, as a device's blocks come: frames that
    // wait in a stalled worker are late by the stall, and go at once when it ends.
    static int64_t ReadFedClock(void* self)
    {
        return static_cast<SendStall*>(self)->fed100ns.load(std::memory_order_relaxed);
    }

    // One 10 ms block of the ramp; then, unless stalled, the worker takes every queued frame.
    void Feed(bool drain)
    {
        std::vector<int32_t> block(2 * kBlock);
        for (int32_t i = 0; i < kBlock; ++i) {
            block[2 * i] = ((2 * (nextFrame + i)) & 0xFFFFFF) << 8;
            block[2 * i + 1] = ((2 * (nextFrame + i) + 1) & 0xFFFFFF) << 8;
        }
        nextFrame += kBlock;
        // The block is handed over once it has been captured.
        fed100ns.fetch_add(10 * 10000, std::memory_order_relaxed);
        engine->AudioInputBuffer(block.data(), kBlock, 1);
        if (!drain)
            return;
        if (GetParam().workerThread) {
            // The worker holds the first hand-over after the start for a moment.
            const FrameQueue* q = engine->frameQueue;
            const auto held = [&] {
                return fed100ns.load() < engine->sendShared.firstHold100ns.load();
            };
            ASSERT_TRUE(
                WaitFor([&] { return held() || q->readIndex.load() == q->writeIndex.load(); }));
        } else {
            engine->DrainFrameQueue();
        }
    }

    EngineConfig config;
    SendPath path;
    std::unique_ptr<Engine> engine;
    int32_t nextFrame = 0;
    std::atomic<int64_t> fed100ns{0};  // relaxed: the time alone, no data published with it
};

TEST_P(SendStall, DroppedFramesLeaveATimestampGapOfTheirSamples)
{
    const StallCase& c = GetParam();
    for (int i = 0; i < 10; ++i)
        Feed(true);
    if (c.workerThread) {
        // The send path holds the worker inside its next send.
        {
            std::lock_guard<std::mutex> g(path.lock);
            path.holdNext = true;
        }
        Feed(false);
        std::unique_lock<std::mutex> g(path.lock);
        ASSERT_TRUE(
            path.changed.wait_for(g, std::chrono::seconds(60), [&] { return path.holding; }));
    }
    for (int i = 0; i < c.stallMs / 10; ++i)
        Feed(false);
    {
        std::lock_guard<std::mutex> g(path.lock);
        path.holding = false;
        path.changed.notify_all();
    }
    if (c.workerThread) {
        // The released worker sends the full queue before the next block arrives, as it has 10 ms
        // to do so live. Fed at once, a block could meet the queue still full on a busy machine
        // and be dropped as a second gap.
        const FrameQueue* q = engine->frameQueue;
        ASSERT_TRUE(WaitFor([&] { return q->readIndex.load() == q->writeIndex.load(); }));
    }
    for (int i = 0; i < 20; ++i)
        Feed(true);

    const uint32_t dropped = engine->FramesDropped();
    EXPECT_EQ(dropped, engine->frameQueue->dropped.load() + engine->frameQueue->skipped.load());
    std::lock_guard<std::mutex> g(path.lock);
    const std::vector<Sent>& sent = path.sent;
    ASSERT_FALSE(sent.empty());
    // Every frame cut was sent or dropped.
    EXPECT_EQ(static_cast<size_t>(nextFrame / 192), sent.size() + dropped);
    // A stall up to the worker's margin loses nothing; a longer one is cut back to within the
    // margin: what is left of it goes out in time.
    if (c.stallMs * 10000 <= SendTimingConstants::kWorkerLate100ns)
        EXPECT_EQ(0u, dropped);
    else
        EXPECT_GE(int64_t(dropped) * 4 * 10000,
                  int64_t(c.stallMs) * 10000 - SendTimingConstants::kWorkerLate100ns);
    int gaps = 0;
    for (size_t k = 1; k < sent.size(); ++k) {
        EXPECT_EQ(static_cast<uint16_t>(sent[k - 1].sequence + 1), sent[k].sequence) << k;
        const uint32_t step = sent[k].timestamp - sent[k - 1].timestamp;
        if (step != 192u) {
            ++gaps;
            EXPECT_EQ(192u * (1 + dropped), step) << k;
        }
        // Placed by its timestamp, each packet's audio is where it was captured.
        EXPECT_EQ(static_cast<uint32_t>(sent[k].firstFrame - sent[0].firstFrame),
                  sent[k].timestamp - sent[0].timestamp)
            << k;
    }
    EXPECT_EQ(dropped > 0 ? 1 : 0, gaps);
}

const StallCase kStallCases[] = {
    {"drained_200ms_late", 200, false},
    {"drained_1s_late", 1000, false},
    {"drained_4s_late", 4000, false},
    {"drained_5s_late", 5000, false},  // beyond the queue: the newest frames are dropped too
    {"send_held_200ms", 200, true},
    {"send_held_3s", 3000, true},
    {"send_held_5s", 5000, true},
};
INSTANTIATE_TEST_SUITE_P(Table, SendStall, testing::ValuesIn(kStallCases), [](const auto& i) {
    return std::string(i.param.name);
});

TEST(FrameQueueSize, HoldsFourAndAHalfSecondsOfEveryFrame)
{
    auto q = std::make_unique<FrameQueue>();
    struct Row {
        uint32_t samples, frames, rate, slotCount;
    };
    const Row rows[] = {
        {960 * 2, 960, 48000, 225},    // 20 ms frames
        {192 * 2, 192, 48000, 1125},   // 4 ms
        {256 * 2, 256, 44100, 776},    // 5.8 ms: 4.5 s are 775.2 frames
        {24 * 8, 24, 44100, 8269},     // 0.54 ms of 8 channels
        {11520, 5760, 48000, 38},      // 120 ms
        {2048 * 8, 2048, 96000, 128},  // the largest frame, 8 channels at 96 kHz: 2.7 s fit
        {1920, 960, 48000, 225},       // back to a small frame: the storage is kept
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.slotCount, FrameQueueConfigure(q.get(), r.samples, r.frames, r.rate))
            << r.frames;
        EXPECT_LE(static_cast<uint64_t>(q->slotCount) * q->stride, q->capacity);
    }
    EXPECT_LE(q->capacity, FrameQueue::kMaxStorageSamples);
    EXPECT_EQ(0u, FrameQueueConfigure(q.get(), FrameQueue::kMaxSamples + 1, 4096, 48000));
    // Unconfigured, a queue holds nothing and counts what it refuses.
    FrameQueue empty;
    int32_t frame[4] = {};
    EXPECT_NE(0, FrameQueuePush(&empty, frame, 0));
}

// Polls cond; false only after 60 s.
template <typename F> bool WaitUntil(F cond)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// G.722 from a 48 kHz stereo device folded to mono, in 20 ms frames, sent through a callback that notes each
// datagram's sequence number, timestamp and arrival.
class LongBlock : public testing::Test {
protected:
    struct Datagram {
        uint16_t sequence;
        uint32_t timestamp;
        int64_t at100ns;  // the engine's clock as it was sent
    };
    static void Note(const uint8_t* p, int32_t length, EngineConfig* config)
    {
        auto* self = static_cast<LongBlock*>(config->sendPacketUser);
        if (length < 12 || (p[1] & 0x7F) != 9)
            return;  // not a G.722 packet
        std::lock_guard<std::mutex> g(self->lock);
        self->sent.push_back({static_cast<uint16_t>(p[2] << 8 | p[3]),
                              static_cast<uint32_t>(p[4]) << 24 |
                                  static_cast<uint32_t>(p[5]) << 16 |
                                  static_cast<uint32_t>(p[6]) << 8 | p[7],
                              EngineClockNow100ns(self->clock)});
    }
    void Start(bool workerThread)
    {
        ClearEngineConfig(&config);
        config.codec = kCodecG722;
        config.protocol = kProtocolRtp;
        config.channels = 1;
        config.inputFold = 1;  // the device's two channels, the left one sent
        config.networkRate = config.inputRate = config.outputRate = 48000;
        config.outputChannels = 2;
        config.blockMs = 10;
        config.sendPacket = Note;
        config.sendPacketUser = this;
        engine.reset(Engine::Create());
        ASSERT_NE(nullptr, engine);
        engine->clock = clock;
        engine->workerThread = workerThread;
        ASSERT_EQ(0, engine->NewProfile(&config));
        ASSERT_EQ(960, config.frameSize);
    }
    // ms of a 1 kHz tone as one block, handed to the engine as the hand-over does: in calls of
    // at most 16384 frames, one right after the other.
    void Deliver(int32_t ms)
    {
        std::vector<int32_t> block(2 * 48 * static_cast<size_t>(ms));
        for (size_t i = 0; i < block.size() / 2; ++i)
            block[2 * i] = block[2 * i + 1] = static_cast<int32_t>(
                std::lround(0.25 * 2147483647.0 * std::sin(2 * M_PI * double(i % 48) / 48)));
        for (size_t at = 0; at < block.size() / 2; at += 16384) {
            const int32_t n = static_cast<int32_t>(std::min<size_t>(16384, block.size() / 2 - at));
            engine->AudioInputBuffer(block.data() + 2 * at, n, 1);
        }
    }
    size_t Sent()
    {
        std::lock_guard<std::mutex> g(lock);
        return sent.size();
    }

    // A clock the test moves while the engine's worker thread reads it (FedClock); declared
    // before the engine, so it outlives the worker.
    static int64_t ReadFed(void* self)
    {
        return static_cast<LongBlock*>(self)->fed100ns.load(std::memory_order_relaxed);
    }
    EngineClock FedClock() { return EngineClock{&LongBlock::ReadFed, this}; }

    std::atomic<int64_t> fed100ns{1000 * 10000};  // relaxed: the time alone, no data with it
    EngineClock clock;                            // the default: steady_clock
    EngineConfig config;
    std::mutex lock;
    std::vector<Datagram> sent;
    std::unique_ptr<Engine> engine;
};

class LongBlockRow : public LongBlock, public testing::WithParamInterface<int32_t> {};

// One block of the row's length through the input path to the running worker: every frame is
// sent, in order and with the timestamps of consecutive frames. A block longer than the worker
// sends ahead (100 ms) goes out over about its length, so a studio's jitter buffer sees a steady
// stream. The engine's clock moves in the worker's 5 ms steps, each only once the worker has sent
// what is due by then: a worker or test thread that a busy machine holds back makes no frame
// late, which the engine would rightly drop.
TEST_P(LongBlockRow, EveryFrameReachesTheNetwork)
{
    const int32_t ms = GetParam();
    clock = FedClock();
    ASSERT_NO_FATAL_FAILURE(Start(true));
    ASSERT_TRUE(WaitUntil([&] { return engine->worker.running.load(); }));
    // The block is handed over once it has been captured.
    fed100ns.fetch_add(int64_t(ms) * 10000, std::memory_order_relaxed);
    const int64_t start = fed100ns.load();
    Deliver(ms);
    const size_t frames = static_cast<size_t>(ms / 20);
    // Frame k is due k × 20 ms after the hold on the start's first hand-over; the worker sends it
    // up to 100 ms ahead. The hold: the least after the pieces of a block that came in several
    // calls at once; the still time after a block that came in one call, which more pieces
    // could have followed.
    const int64_t frame100ns = 20 * 10000, ahead100ns = 100 * 10000;
    const int64_t hold100ns = 48 * ms > 16384 ? SendTimingConstants::kFirstHold100ns
                                              : SendTimingConstants::kFirstStill100ns;
    const auto dueBy = [&](int64_t now100ns) {
        if (now100ns < start + hold100ns)
            return size_t{0};
        return std::min(
            frames,
            static_cast<size_t>((now100ns - start - hold100ns + ahead100ns) / frame100ns + 1));
    };
    // Fails only when the worker has sent or dropped nothing for 60 s.
    size_t seen = 0;
    auto since = std::chrono::steady_clock::now();
    for (;;) {
        const size_t due = dueBy(fed100ns.load());
        while (Sent() + engine->FramesDropped() < due) {
            if (Sent() + engine->FramesDropped() != seen) {
                seen = Sent() + engine->FramesDropped();
                since = std::chrono::steady_clock::now();
            }
            ASSERT_LT(std::chrono::steady_clock::now() - since, std::chrono::seconds(60))
                << Sent() << " of " << frames << " frames sent";
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (due == frames)
            break;
        fed100ns.fetch_add(5 * 10000, std::memory_order_relaxed);
    }
    EXPECT_EQ(0u, engine->FramesDropped());
    std::lock_guard<std::mutex> g(lock);
    ASSERT_EQ(frames, sent.size());
    const uint32_t step = sent.size() > 1 ? sent[1].timestamp - sent[0].timestamp : 0;
    EXPECT_GT(step, 0u);
    for (size_t k = 0; k < sent.size(); ++k) {
        if (k > 0) {
            EXPECT_EQ(static_cast<uint16_t>(sent[k - 1].sequence + 1), sent[k].sequence) << k;
            EXPECT_EQ(step, sent[k].timestamp - sent[k - 1].timestamp) << k;
        }
        // Spread: no frame leaves sooner than its due time less the 100 ms ahead.
        EXPECT_GE(sent[k].at100ns - start, int64_t(k) * frame100ns - ahead100ns) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, LongBlockRow, testing::Values(2000, 500, 100), [](const auto& i) {
    return std::to_string(i.param) + "ms";
});

// The pacing on a clock of the test's own, with the worker's 5 ms step called by hand: a long
// block goes out at about the pace of its audio; after a pause of the input (blocks with send
// 0), the next block starts from its own time.
TEST_F(LongBlock, FramesGoWhenTheirTimeComes)
{
    ManualClock manual;
    manual.AdvanceMs(1000);
    clock = manual.AsEngineClock();
    ASSERT_NO_FATAL_FAILURE(Start(false));
    const int64_t ahead = 100 * 10000;  // the worker's step sends 100 ms ahead
    // The frames the worker's steps send over ms.
    const auto run = [&](int ms) {
        int sent = 0;
        for (int t = 0; t < ms; t += 5) {
            manual.AdvanceMs(5);
            sent += engine->DrainFrameQueue(manual.t100ns + ahead);
        }
        return sent;
    };
    // Two seconds captured, then handed over at once.
    manual.AdvanceMs(2000);
    Deliver(2000);
    // The start's first hand-over is held for 60 ms, then due every 20 ms: 60 to 160 ms are
    // within the 100 ms.
    EXPECT_EQ(0, engine->DrainFrameQueue(manual.t100ns + ahead));
    EXPECT_EQ(6, run(60));
    EXPECT_EQ(0, engine->DrainFrameQueue(manual.t100ns + ahead));
    EXPECT_EQ(50, run(1000));  // up to 1160 ms: frames 0 to 55
    EXPECT_EQ(44, run(1000));
    // The microphone off for a second, then on: the next block is taken whole from its time.
    std::vector<int32_t> silence(2 * 480);
    for (int b = 0; b < 100; ++b) {
        manual.AdvanceMs(10);
        engine->AudioInputBuffer(silence.data(), 480, 0);
    }
    Deliver(200);
    EXPECT_EQ(6, engine->DrainFrameQueue(manual.t100ns + ahead));
    EXPECT_EQ(4, run(100));
    EXPECT_EQ(0u, engine->FramesDropped());
}

// A call that ends while a long block is still being paced out: the frames left in the queue go
// unsent and are counted with the dropped ones, so the loss a call shows and traces is complete.
TEST_F(LongBlock, FramesStillQueuedAtTheStopAreCounted)
{
    ManualClock manual;
    manual.AdvanceMs(1000);
    clock = manual.AsEngineClock();
    ASSERT_NO_FATAL_FAILURE(Start(false));
    manual.AdvanceMs(2000);
    Deliver(2000);
    int sent = 0;
    for (int t = 0; t < 500; t += 5) {
        manual.AdvanceMs(5);
        sent += engine->DrainFrameQueue(manual.t100ns + 100 * 10000);
    }
    EXPECT_GT(sent, 0);
    EXPECT_LT(sent, 100);
    EXPECT_EQ(0u, engine->FramesDropped());
    engine->StopAll();
    EXPECT_EQ(100u, sent + engine->FramesDropped());
}

// A device on the test's clock that captures in real time and hands over blocks of blockMs once
// they are whole (the first of firstMs at firstAtMs, which hands over firstMs - firstAtMs of audio
// captured before the start, as Qt's start can; from growAtMs on, blocks of grownMs), some of them
// late; the worker's step runs every 5 ms. A stall stops the device's hand-over, the worker or
// both for its length: the device then hands over what it captured meanwhile at once, as
// PulseAudio does for a process resumed after SIGSTOP, or loses it (an overrun) and goes on from
// the time it resumed. Each datagram's delay is its send time less its media time (its RTP
// timestamp); a cut is a step of the timestamps over dropped frames.
struct TimingCase {
    const char* name;
    int32_t blockMs = 20;
    int32_t firstMs = 20;   // the first block's length (Qt hands over two periods at a start)
    int32_t firstAtMs = 0;  // when it comes; 0: once it is whole
    int32_t lateEvery = 0;  // every lateEvery-th block comes lateMs late; 0: none
    int32_t lateMs = 0;
    int32_t stallMs = 0;  // after 10 s; 0: none
    bool deviceStalls = false, workerStalls = false;
    bool deviceLoses = false;  // the device loses what it captured in the stall
    int32_t droppedMs = 0;     // the audio dropped before sending, within 100 ms
    int32_t grownMs = 0;       // from growAtMs on, blocks of this length; 0: none
    int32_t growAtMs = 0;
    int32_t restMs = 4000;  // run after the stall
    int32_t afterMs = -1;   // the delay at the end, within 100 ms; -1: the delay before; -2: any
};

class SendTiming : public LongBlock, public testing::WithParamInterface<TimingCase> {
protected:
    struct Step {
        int64_t at100ns;  // when the worker's step sent it
        uint32_t timestamp;
    };
    void SetUp() override
    {
        clock = manual.AsEngineClock();
        ASSERT_NO_FATAL_FAILURE(Start(false));
        const TimingCase& c = GetParam();
        early = c.firstAtMs > 0 ? c.firstMs - c.firstAtMs : 0;
    }
    // Runs ms of the test's time. The hand-over and the worker pause while stalled.
    void Run(int32_t ms, bool deviceStalled = false, bool workerStalled = false)
    {
        const TimingCase& c = GetParam();
        for (int32_t t = 0; t < ms; t += 5) {
            manual.AdvanceMs(5);
            const int64_t now = manual.t100ns / 10000 - 1000;  // the clock started at 1000 ms
            if (deviceStalled && c.deviceLoses) {
                lost += now + early - handed;
                handed = now + early;
            }
            while (!deviceStalled) {
                const bool grown = c.grownMs > 0 && handed - early >= c.growAtMs;
                const int32_t length = handed == 0 ? c.firstMs : grown ? c.grownMs : c.blockMs;
                const bool late = c.lateEvery > 0 && blocks % c.lateEvery == c.lateEvery - 1;
                if (now < handed - early + length + (late ? c.lateMs : 0))
                    break;
                Deliver(length);
                handed += length;
                delivered += length;
                ++blocks;
            }
            if (!workerStalled) {
                const size_t before = Sent();
                engine->DrainFrameQueue(manual.t100ns + 100 * 10000);
                std::lock_guard<std::mutex> g(lock);
                for (size_t k = before; k < sent.size(); ++k)
                    steps.push_back({manual.t100ns, sent[k].timestamp});
                mostInOneStep = std::max(mostInOneStep, sent.size() - before);
            }
        }
    }
    // [ms] the delay of the datagrams sent in [fromMs, toMs) of the test's time: the longest
    // (over 2 s: a cycle of the longest blocks). The first datagram's audio was captured at the
    // start.
    int64_t Delay(int64_t fromMs, int64_t toMs) const
    {
        int64_t longest = INT64_MIN;
        for (const Step& s : steps) {
            const int64_t at = s.at100ns / 10000 - 1000;  // the clock started at 1000 ms
            if (at >= fromMs && at < toMs)
                longest = std::max(longest, at - int64_t((s.timestamp - steps[0].timestamp) / 8));
        }
        return longest;
    }

    ManualClock manual{1000 * 10000};
    int32_t early = 0;      // [ms] audio captured before the start
    int64_t handed = 0;     // [ms] of audio captured up to the last hand-over
    int64_t delivered = 0;  // [ms] of audio handed over
    int64_t lost = 0;       // [ms] of audio the device lost
    int32_t blocks = 0;
    std::vector<Step> steps;
    size_t mostInOneStep = 0;
};

TEST_P(SendTiming, DelayReturnsAfterAStallAndLongBlocksGoWhole)
{
    const TimingCase& c = GetParam();
    Run(10000);
    const int64_t before = Delay(8000, 10000);
    Run(c.stallMs, c.deviceStalls, c.workerStalls);
    Run(c.restMs);
    const int64_t end = 10000 + c.stallMs + c.restMs;
    const int64_t after = Delay(end - 2000, end);
    std::printf("delay %lld ms before, %lld ms at the end; %u frames dropped\n",
                static_cast<long long>(before),
                static_cast<long long>(after),
                engine->FramesDropped());
    // The source's own delay: its block or late block, and no more.
    EXPECT_LE(before,
              std::max({c.firstAtMs > 0 ? c.firstAtMs : 0, c.blockMs, c.lateMs + c.blockMs}) + 20);
    // Back to the delay before (after a loss at the source too: its timestamps skip the time
    // lost); a grown block's delay is the new block.
    if (c.afterMs == -1)
        EXPECT_NEAR(double(before), double(after), 100.0);
    else if (c.afterMs >= 0)
        EXPECT_NEAR(double(c.afterMs), double(after), 100.0);
    // What a stall or a first lateness left too late is dropped and counted, all of it but the
    // source's own wait and the margins; nothing else is. A source that lost audio is followed
    // after a second: what came meanwhile is dropped, and the time lost is a counted gap.
    const uint32_t dropped = engine->FramesDropped();
    EXPECT_NEAR(double(c.droppedMs), double(dropped) * 20, 100.0);
    // Paced: the most sent in one step is what the 100 ms ahead hold, plus a frame (the
    // frames of the first step after a long block's pause), never the backlog of a block.
    EXPECT_LE(mostInOneStep, 7u);
    std::lock_guard<std::mutex> g(lock);
    ASSERT_FALSE(sent.empty());
    // The timestamps run on over the dropped frames, the sequence numbers do not.
    EXPECT_EQ(uint32_t(160 * (sent.size() + dropped - 1)),
              sent.back().timestamp - sent.front().timestamp);
    EXPECT_EQ(uint16_t(sent.size() - 1), uint16_t(sent.back().sequence - sent.front().sequence));
    // At most one cut: a lateness the source shows again is learned.
    int cuts = 0;
    for (size_t k = 1; k < sent.size(); ++k)
        cuts += sent[k].timestamp - sent[k - 1].timestamp != 160 ? 1 : 0;
    EXPECT_LE(cuts, 1);
    // Audio captured before the start is never sent: every frame handed over was sent, dropped,
    // is still queued, or was captured before the start; every frame lost is a dropped one.
    const uint32_t queued =
        engine->frameQueue->writeIndex.load() - engine->frameQueue->readIndex.load();
    EXPECT_EQ((delivered + lost) / 20, int64_t(sent.size() + dropped + queued) + early / 20);
}

const TimingCase kTimingCases[] = {
    {.name = "device_and_worker_stall_1s",
     .stallMs = 1000,
     .deviceStalls = true,
     .workerStalls = true,
     .droppedMs = 980},
    {.name = "device_and_worker_stall_3s",
     .stallMs = 3000,
     .deviceStalls = true,
     .workerStalls = true,
     .droppedMs = 2980},
    {.name = "device_and_worker_stall_6s",
     .stallMs = 6000,
     .deviceStalls = true,
     .workerStalls = true,
     .droppedMs = 5980},
    {.name = "device_stall_3s", .stallMs = 3000, .deviceStalls = true, .droppedMs = 2980},
    // Blocks of half a frame: every other call ends no frame.
    {.name = "device_stall_3s_10ms_blocks",
     .blockMs = 10,
     .firstMs = 10,
     .stallMs = 3000,
     .deviceStalls = true,
     .droppedMs = 2980},
    {.name = "worker_stall_3s", .stallMs = 3000, .workerStalls = true, .droppedMs = 2900},
    // The 3 s lost are a gap from the third hand-over after it; the two before it show that the
    // source's line moved and are cut.
    {.name = "device_loses_3s",
     .stallMs = 3000,
     .deviceStalls = true,
     .deviceLoses = true,
     .droppedMs = 3040},
    {.name = "blocks_of_2s", .blockMs = 2000, .firstMs = 2000},
    // Qt's two periods at the start, the first 2 s of them captured before it: left out.
    {.name = "first_block_4s_at_2s_then_2s", .blockMs = 2000, .firstMs = 4000, .firstAtMs = 2000},
    // Two periods all captured since the start: the lead settles to the source's block at once,
    // and what that leaves due before the queued frames of the next block is cut.
    {.name = "first_block_4s_then_2s",
     .blockMs = 2000,
     .firstMs = 4000,
     .droppedMs = 2040,
     .afterMs = 2000},
    {.name = "every_7th_block_60ms_late", .lateEvery = 7, .lateMs = 60},
    {.name = "blocks_of_2s_then_stall_3s",
     .blockMs = 2000,
     .firstMs = 2000,
     .stallMs = 3000,
     .deviceStalls = true,
     .workerStalls = true,
     .droppedMs = 2880},
    // The record stream moved to a source with longer blocks: the first long block is cut, the
    // next is learned.
    {.name = "blocks_grow_20ms_to_500ms",
     .droppedMs = 460,
     .grownMs = 500,
     .growAtMs = 12000,
     .restMs = 50000,
     .afterMs = 500},
    {.name = "blocks_grow_20ms_to_2s",
     .droppedMs = 1960,
     .grownMs = 2000,
     .growAtMs = 12000,
     .restMs = 50000,
     .afterMs = 2000},
    // A block late every 7th time, over five minutes: the first is cut, the others learned.
    {.name = "every_7th_2s_block_160ms_late",
     .blockMs = 2000,
     .firstMs = 2000,
     .lateEvery = 7,
     .lateMs = 160,
     .droppedMs = 140,
     .restMs = 290000,
     .afterMs = -2},
    {.name = "every_7th_2s_block_300ms_late",
     .blockMs = 2000,
     .firstMs = 2000,
     .lateEvery = 7,
     .lateMs = 300,
     .droppedMs = 280,
     .restMs = 290000,
     .afterMs = -2},
    {.name = "every_7th_2s_block_1s_late",
     .blockMs = 2000,
     .firstMs = 2000,
     .lateEvery = 7,
     .lateMs = 1000,
     .droppedMs = 980,
     .restMs = 290000,
     .afterMs = -2},
    // The first late block comes while the start settles: the source's pace, not cut.
    {.name = "every_7th_100ms_block_300ms_late",
     .blockMs = 100,
     .firstMs = 100,
     .lateEvery = 7,
     .lateMs = 300,
     .droppedMs = 0,
     .restMs = 60000,
     .afterMs = -2},
};
INSTANTIATE_TEST_SUITE_P(Table, SendTiming, testing::ValuesIn(kTimingCases), [](const auto& i) {
    return std::string(i.param.name);
});

// The same device and worker on the test's clock, with events over a longer call: stalls that
// come again (of the device's hand-over alone, or of the whole program: the device and the
// worker), a source whose block changes, and a start whose first hand-over comes in pieces or
// replays a buffer. Times are the test's, from the engine's start.
struct EventStall {
    int32_t atMs, ms;
};
// From atMs of the device's time on, its hand-overs come ms later than their audio allows, for
// forMs (-1: for good); then what it captured meanwhile comes at once. Nothing is lost: a source
// that falls behind and keeps its new pace, or catches up.
struct EventBehind {
    int32_t atMs, ms, forMs;
};
struct EventCase {
    const char* name;
    int32_t blockMs = 20;
    std::vector<EventStall> stalls;  // from the end of each one's backlog on, the source is live
    bool workerStalls = true;        // false: the device's hand-over alone stalls
    std::vector<EventBehind> behind;
    std::vector<EventStall> pauses;  // the device's blocks are not to be sent (send 0)
    // The program starved of its cores (other programs at real-time priority on them): its
    // device thread runs only in a 50 ms slice a second, its worker in short slices (a step
    // every 80 ms, never a gap its steps would show as a hold), and their waits to run count
    // (the kernel's statistics); the source's server runs on and keeps what they did not read.
    std::vector<EventStall> starves;
    bool waitsKnown = true;  // false: the kernel's statistics are not there
    // true: a wait to run shows in the statistics only once the thread runs again, as the
    // kernel counts it, so the device's first call after a starved spell comes before the
    // worker has read it.
    bool waitsShownWhenRun = false;
    // A reader starved between the pieces of each block it drains: within each span, a block
    // that came whole is handed over in pieces of drainPieceMs drainGapMs apart, the device
    // thread waiting to run in between (the kernel's statistics); no audio is lost.
    std::vector<EventStall> drains;
    int32_t drainPieceMs = 160, drainGapMs = 130;
    // The source's block from each time on (its capture time): {atMs, blockMs}.
    std::vector<std::pair<int32_t, int32_t>> blockChanges;
    // At each change the block in flight is lost (a stream moved off a source before its next
    // block came): the source goes on from the change.
    bool changeLoses = false;
    // The first hand-over: firstMs of audio handed over at firstAtMs (firstMs - firstAtMs of it
    // captured before the device's start), in pieces of pieceMs pieceGapMs apart (0: at once).
    int32_t firstMs = 20, firstAtMs = 0, pieceMs = 0, pieceGapMs = 0;
    int32_t laterPieceMs = 0;  // the pieces after the first: this long (0: pieceMs)
    // Audio captured before the start that goes out as live: the source's latency as a backlog
    // that shows older audio came, which no call can tell from live audio.
    int32_t olderSentMs = 0;
    // Each piece followed a step (5 ms) later by a sliver of this much of the hand-over: the
    // rest of a fragment, which a loaded machine's reader hands over late.
    int32_t sliverMs = 0;
    int32_t markMs = -1;  // the device starts (and the host marks it) this long after the engine
    // The first hand-over replays a buffer: more than four times the time since the start, all
    // of it taken as captured before the start, its last firstAtMs too.
    bool replay = false;
    int32_t runMs = 60000;
    // Expected: the audio dropped (within 100 ms; -1: not checked), the cuts at most.
    int32_t droppedMs = -1;
    int32_t cutsAtMost = 0;
    // The delay checked from checkFromMs to checkToMs after each stall ends.
    int32_t checkFromMs = 4000, checkToMs = 7000;
    int32_t endDelayMs = -1;  // the delay over the last 2 s, within 300 ms; -1: not checked
    // The audio sent before a loss the source had is known (the two hand-overs that show it),
    // which goes out at the timestamps from before it.
    int32_t misplacedMs = 0;
};

// L24 stereo at 48 kHz in 4 ms frames, which the send path passes on bit for bit: the left
// channel of every sample carries when it was captured, so each datagram names its own audio and
// the delay checked is the true one, capture to send, whatever the stream left out or skipped.
class SendTimingEvents : public testing::TestWithParam<EventCase> {
protected:
    static constexpr int32_t kFrameMs = 4;
    static constexpr uint32_t kStampsPerFrame = 192;
    // [ms] added to every capture time: audio captured before the start stays positive.
    static constexpr int64_t kCapturedOrigin = 100000;
    struct Datagram {
        int64_t atMs;  // when the worker's step sent it (the test's time)
        uint32_t timestamp;
        uint16_t sequence;
        int64_t capturedMs;  // when its first sample was captured (the test's time)
    };
    static void Note(const uint8_t* p, int32_t length, EngineConfig* config)
    {
        auto* self = static_cast<SendTimingEvents*>(config->sendPacketUser);
        L24Datagram d;
        if (ParseL24(p, length, &d))
            self->sent.push_back({self->Now(),
                                  d.timestamp,
                                  d.sequence,
                                  static_cast<int64_t>(d.firstLeft) - kCapturedOrigin});
    }
    void SetUp() override
    {
        SetL24StereoProfile(&config, Note, this);
        engine.reset(Engine::Create());
        ASSERT_NE(nullptr, engine);
        engine->clock = manual.AsEngineClock();
        engine->threadWaits = ThreadWaitsSource{&SendTimingEvents::ReadWaits, this};
        engine->workerThread = false;
        ASSERT_EQ(0, engine->NewProfile(&config));
        ASSERT_EQ(192, config.frameSize);
        startClock100ns = manual.t100ns;
        const EventCase& c = GetParam();
        early = c.firstAtMs > 0 ? c.firstMs - c.firstAtMs : 0;
        leftOut = c.replay ? c.firstMs : early - c.olderSentMs;
        pieceLeft = c.firstMs;
    }
    int64_t Now() const { return manual.t100ns / 10000 - 1000; }  // the clock started at 1000 ms
    // The threads' waits to run, as the kernel would count them: both wait alike here.
    static int64_t ReadWaits(void* self, int32_t)
    {
        auto* fixture = static_cast<SendTimingEvents*>(self);
        return fixture->GetParam().waitsKnown ? fixture->waited100ns : -1;
    }
    // The device thread starved, and not in its slice of the second; the worker starved and not
    // in one of its slices.
    bool Starved(int64_t now, bool worker) const
    {
        for (const EventStall& s : GetParam().starves)
            if (now > s.atMs && now <= s.atMs + s.ms)
                return (now - s.atMs) % 1000 < 950 && !(worker && (now - s.atMs) % 80 == 0);
        return false;
    }
    bool Within(const std::vector<EventStall>& spans, int64_t now) const
    {
        for (const EventStall& s : spans)
            if (now > s.atMs && now <= s.atMs + s.ms)
                return true;
        return false;
    }
    // [ms] how far the device's hand-overs are behind at its time device.
    int32_t BehindAt(int64_t device) const
    {
        for (const EventBehind& b : GetParam().behind)
            if (device >= b.atMs && (b.forMs < 0 || device < b.atMs + b.forMs))
                return b.ms;
        return 0;
    }
    int32_t BlockAt(int64_t capturedMs) const
    {
        int32_t block = GetParam().blockMs;
        for (const auto& [at, ms] : GetParam().blockChanges)
            if (capturedMs >= at)
                block = ms;
        return block;
    }
    // ms of audio whose first sample was captured at capturedMs (the test's time), handed over
    // as the hand-over does: in calls of at most 16384 frames, one right after the other.
    void Deliver(int32_t ms, int64_t capturedMs, int32_t send)
    {
        std::vector<int32_t> block(2 * 48 * static_cast<size_t>(ms));
        for (size_t i = 0; i < block.size() / 2; ++i) {
            const int64_t at = kCapturedOrigin + capturedMs + static_cast<int64_t>(i / 48);
            block[2 * i] = block[2 * i + 1] = static_cast<int32_t>((at & 0xFFFFFF) << 8);
        }
        for (size_t at = 0; at < block.size() / 2; at += 16384) {
            const int32_t n = static_cast<int32_t>(std::min<size_t>(16384, block.size() / 2 - at));
            engine->AudioInputBuffer(block.data() + 2 * at, n, send);
        }
        if (send != 0)
            delivered += ms;
    }
    void Run(int32_t ms)
    {
        const EventCase& c = GetParam();
        const int32_t mark = c.markMs > 0 ? c.markMs : 0;
        for (int32_t t = 0; t < ms; t += 5) {
            manual.AdvanceMs(5);
            const int64_t now = Now();
            if (c.markMs >= 0 && now == c.markMs)
                engine->MarkInputStart();
            const bool starved = Starved(now, false);
            if (starved && c.waitsShownWhenRun) {
                waitedUnseen100ns += 5 * 10000;
            } else if (starved) {
                waited100ns += 5 * 10000;
            } else {
                waited100ns += waitedUnseen100ns;
                waitedUnseen100ns = 0;
            }
            const bool stalled = Within(c.stalls, now) || starved;
            const int32_t send = Within(c.pauses, now) ? 0 : 1;
            // The device's own time: from its start. Audio at position p (ms of the stream,
            // the part from before the start included) was captured at p - early + mark.
            const int64_t device = now - mark;
            if (drainLeft > 0)
                waited100ns += 5 * 10000;  // the reader waits to run between two pieces
            while (!stalled && device > 0) {
                if (drainLeft > 0) {
                    // The next piece of a block being drained.
                    if (device < drainNext)
                        break;
                    const int32_t n = std::min(c.drainPieceMs, drainLeft);
                    Deliver(n, handed - early + mark, send);
                    handed += n;
                    drainLeft -= n;
                    drainNext = device + c.drainGapMs;
                    if (drainLeft > 0)
                        break;
                    continue;
                }
                if (pieceLeft > 0) {
                    // The first hand-over, whole or in pieces.
                    const int32_t at = c.firstAtMs > 0 ? c.firstAtMs : c.firstMs;
                    if (device < at || (pieceLeft < c.firstMs && device < nextPiece && !sliverDue))
                        break;
                    const int32_t piece =
                        pieceLeft < c.firstMs && c.laterPieceMs > 0 ? c.laterPieceMs : c.pieceMs;
                    const int32_t n = std::min(sliverDue   ? c.sliverMs
                                               : piece > 0 ? piece
                                                           : pieceLeft,
                                               pieceLeft);
                    Deliver(n, c.firstMs - pieceLeft - early + mark, 1);
                    pieceLeft -= n;
                    if (pieceLeft == 0)
                        handed = c.firstMs;
                    if (sliverDue) {
                        sliverDue = false;
                        continue;
                    }
                    nextPiece = device + c.pieceGapMs;
                    sliverDue = c.sliverMs > 0 && pieceLeft > 0;
                    if (c.pieceGapMs > 0 || sliverDue)
                        break;
                    continue;
                }
                if (c.changeLoses)
                    for (const auto& [at, ms] : c.blockChanges)
                        if (device >= at && handed - early < at &&
                            handed - early + BlockAt(handed - early) > at) {
                            lost += at - (handed - early);
                            handed = at + early;
                        }
                const int32_t length = BlockAt(handed - early);
                if (device < handed - early + length + BehindAt(device))
                    break;
                if (length > c.drainPieceMs && Within(c.drains, device)) {
                    drainLeft = length;
                    drainNext = device;
                    continue;
                }
                Deliver(length, handed - early + mark, send);
                handed += length;
            }
            if (!(Within(c.stalls, now) && c.workerStalls) && !Starved(now, true))
                engine->DrainFrameQueue(manual.t100ns + 100 * 10000);
            mostInOneStep = std::max(mostInOneStep, sent.size() - sentBefore);
            sentBefore = sent.size();
            // The lead the frames are sent at: once the start's hand-over is being sent.
            if (engine->sendInput.Lead() != INT64_MIN && !sent.empty())
                mostLead = std::max(mostLead, engine->sendInput.Lead() - startClock100ns);
        }
    }
    // [ms] the longest true delay of the datagrams sent in [fromMs, toMs): send time less the
    // capture of their first sample.
    int64_t Delay(int64_t fromMs, int64_t toMs) const
    {
        int64_t longest = INT64_MIN;
        for (const Datagram& d : sent)
            if (d.atMs >= fromMs && d.atMs < toMs)
                longest = std::max(longest, d.atMs - d.capturedMs);
        return longest;
    }
    // The times the cuts were sent (a step of the timestamps over dropped frames).
    std::vector<int64_t> Cuts() const
    {
        std::vector<int64_t> at;
        for (size_t k = 1; k < sent.size(); ++k)
            if (sent[k].timestamp - sent[k - 1].timestamp != kStampsPerFrame)
                at.push_back(sent[k].atMs);
        return at;
    }

    EngineConfig config;
    std::unique_ptr<Engine> engine;
    ManualClock manual{1000 * 10000};
    int64_t startClock100ns = 0;
    int64_t waited100ns = 0;        // the threads' waits to run
    int64_t waitedUnseen100ns = 0;  // ... not yet shown (waitsShownWhenRun)
    std::vector<Datagram> sent;
    size_t sentBefore = 0;
    int32_t early = 0;       // [ms] audio captured before the device's start
    int32_t leftOut = 0;     // [ms] audio of the first hand-over never to be sent
    int32_t pieceLeft = 0;   // [ms] of the first hand-over still to come
    int64_t nextPiece = 0;   // [ms, the device's time]
    bool sliverDue = false;  // a sliver comes at the next step
    int32_t drainLeft = 0;   // [ms] of a block being drained in pieces
    int64_t drainNext = 0;   // [ms, the device's time] its next piece
    int64_t handed = 0;      // [ms] of audio captured up to the last hand-over
    int64_t delivered = 0;   // [ms] of audio handed over to be sent
    int64_t lost = 0;        // [ms] of audio the source lost
    size_t mostInOneStep = 0;
    int64_t mostLead = INT64_MIN;  // [100 ns] the longest lead, from the engine's start
};

TEST_P(SendTimingEvents, StallsAreCutBlocksLearnedAndTheStartKeptClean)
{
    const EventCase& c = GetParam();
    Run(c.runMs);
    const std::vector<int64_t> cuts = Cuts();
    const uint32_t dropped = engine->FramesDropped();
    std::string cutTimes;
    for (int64_t at : cuts)
        cutTimes += " " + std::to_string(at);
    std::printf("%u frames dropped; cuts sent at (ms):%s\n", dropped, cutTimes.c_str());
    const int64_t own = Delay(8000, 10000);  // the source's own delay before any event
    // Within 100 ms a stall (or in all).
    if (c.droppedMs >= 0)
        EXPECT_NEAR(double(c.droppedMs),
                    double(dropped) * kFrameMs,
                    100.0 * double(std::max<size_t>(1, c.stalls.size())));
    EXPECT_LE(int(cuts.size()), c.cutsAtMost);

    if (!c.stalls.empty()) {
        if (c.workerStalls) {
            // A stall of the program: each one cut, each costing its own audio, and the delay
            // back 4 to 7 s after each.
            for (const EventStall& s : c.stalls) {
                const auto cut = std::count_if(cuts.begin(), cuts.end(), [&](int64_t at) {
                    return at >= s.atMs && at < s.atMs + s.ms + 2000;
                });
                EXPECT_EQ(1, cut) << "the stall at " << s.atMs;
                const int64_t d = Delay(s.atMs + s.ms + c.checkFromMs, s.atMs + s.ms + c.checkToMs);
                std::printf("  stall at %d ms of %d ms: delay %lld ms after, %lld before\n",
                            s.atMs,
                            s.ms,
                            static_cast<long long>(d),
                            static_cast<long long>(own));
                EXPECT_NEAR(double(own), double(d), 300.0) << "after the stall at " << s.atMs;
            }
        } else if (c.stalls.size() > 1 && c.stalls[1].atMs - c.stalls[0].atMs >= 24000) {
            // The device alone, less often than the memory of a lateness (24 s): each stall is a
            // first lateness, cut, and the delay back 4 to 7 s after each.
            for (const EventStall& s : c.stalls) {
                const auto cut = std::count_if(cuts.begin(), cuts.end(), [&](int64_t at) {
                    return at >= s.atMs && at < s.atMs + s.ms + 2000;
                });
                EXPECT_EQ(1, cut) << "the stall at " << s.atMs;
                const int64_t d = Delay(s.atMs + s.ms + c.checkFromMs, s.atMs + s.ms + c.checkToMs);
                EXPECT_NEAR(double(own), double(d), 300.0) << "after the stall at " << s.atMs;
            }
        } else {
            // The device alone, again within the memory: the first is cut, the rest absorbed
            // while they recur (the delay meanwhile at most the stall more), no cut for each
            // after the first, and the lead given up within 30 s of the last.
            const EventStall& last = c.stalls.back();
            int64_t lateUntil = 0;
            for (const Datagram& d : sent) {
                if (d.atMs - d.capturedMs > own + 300)
                    lateUntil = d.atMs;
                if (d.atMs > c.stalls.front().atMs)
                    EXPECT_LE(d.atMs - d.capturedMs, own + last.ms + 300) << "sent at " << d.atMs;
            }
            std::printf("  delay %lld ms before; over 0.3 s more until %lld ms, the last stall "
                        "ended at %d ms\n",
                        static_cast<long long>(own),
                        static_cast<long long>(lateUntil),
                        last.atMs + last.ms);
            EXPECT_LE(lateUntil, last.atMs + last.ms + 30000);
            int stallCuts = 0;
            for (int64_t at : cuts)
                for (const EventStall& s : c.stalls)
                    stallCuts += at >= s.atMs && at < s.atMs + s.ms + 2000 ? 1 : 0;
            EXPECT_LE(stallCuts, 1);
        }
        EXPECT_NEAR(double(own), double(Delay(c.runMs - 2000, c.runMs)), 300.0);
    }
    for (const EventStall& s : c.starves) {
        // A starved program is a stall of the program: each burst costs at most its own audio
        // and 0.3 s, a cut for each spell between its slices, and the delay is back 4 to 7 s
        // after it (nothing learned).
        const auto cut = std::count_if(cuts.begin(), cuts.end(), [&](int64_t at) {
            return at >= s.atMs && at < s.atMs + s.ms + 2000;
        });
        EXPECT_LE(cut, 1 + s.ms / 1000) << "the burst at " << s.atMs;
        const int64_t d = Delay(s.atMs + s.ms + 4000, s.atMs + s.ms + 7000);
        EXPECT_NEAR(double(own), double(d), 300.0) << "after the burst at " << s.atMs;
    }
    if (!c.starves.empty()) {
        int64_t most = 0;
        for (const EventStall& s : c.starves)
            most += s.ms + 300;
        EXPECT_LE(int64_t(dropped) * kFrameMs, most);
    }
    for (const EventBehind& b : c.behind) {
        // A source that falls behind costs at most its lateness: the first hand-over that shows
        // it may be cut, then the lead follows the new pace and nothing is dropped for keeping
        // it; once the source catches up the lead is given up (a cut beyond 200 ms).
        const int64_t until = b.forMs < 0 ? c.runMs : b.atMs + b.forMs;
        const auto cut = std::count_if(cuts.begin(), cuts.end(), [&](int64_t at) {
            return at >= b.atMs && at < std::min<int64_t>(c.runMs, until + 30000);
        });
        EXPECT_LE(cut, b.forMs < 0 ? 1 : 2) << "behind at " << b.atMs;
        if (b.forMs < 0) {
            const int64_t d = Delay(b.atMs + 10000, b.atMs + 12000);
            std::printf("  %d ms behind from %d ms: delay %lld ms 10 s later\n",
                        b.ms,
                        b.atMs,
                        static_cast<long long>(d));
            EXPECT_NEAR(double(own + b.ms), double(d), 100.0) << "behind at " << b.atMs;
        } else {
            const int64_t d = Delay(until + 20000, until + 22000);
            std::printf("  %d ms behind from %d ms for %d ms: delay %lld ms 20 s after\n",
                        b.ms,
                        b.atMs,
                        b.forMs,
                        static_cast<long long>(d));
            EXPECT_NEAR(double(own), double(d), 100.0) << "behind at " << b.atMs;
        }
    }
    if (!c.behind.empty()) {
        int64_t most = 0;
        for (const EventBehind& b : c.behind)
            most += b.ms + 60;
        EXPECT_LE(int64_t(dropped) * kFrameMs, most);
    }
    for (size_t i = 0; i < c.blockChanges.size(); ++i) {
        // Each block change: the source's own delay 10 s after it (blocks of 2 s: 2 s).
        const auto [at, ms] = c.blockChanges[i];
        const int64_t d = Delay(at + 10000, at + 12000);
        std::printf("  blocks of %d ms from %d ms: delay %lld ms 10 s later\n",
                    ms,
                    at,
                    static_cast<long long>(d));
        // Blocks longer than the queue holds are held no longer than its lead allows.
        EXPECT_NEAR(double(std::min(ms, 20 + 4500 - 300)), double(d), 300.0)
            << "the change at " << at;
    }
    // A start that held the frames while its pieces came costs at most that time, once: the
    // call then runs at its source's own delay.
    if (c.endDelayMs >= 0)
        EXPECT_NEAR(double(c.endDelayMs), double(Delay(c.runMs - 2000, c.runMs)), 300.0);
    // The lead never exceeds the source's line plus what the queue holds (4.5 s) less its room.
    EXPECT_LE(mostLead, (std::max(c.blockMs, 20) + 4500 - 300) * 10000LL);
    // Paced: what the 100 ms ahead hold, plus a frame and the one the step began with.
    EXPECT_LE(mostInOneStep, size_t(100 / kFrameMs + 2));
    ASSERT_FALSE(sent.empty());
    // The timestamps run on over the frames dropped after the first datagram (those dropped
    // before it leave no step), the sequence numbers do not.
    const uint32_t span = sent.back().timestamp - sent.front().timestamp;
    EXPECT_LE(span, kStampsPerFrame * uint32_t(sent.size() + dropped - 1));
    EXPECT_GE(span, kStampsPerFrame * uint32_t(sent.size() - 1));
    EXPECT_EQ(uint16_t(sent.size() - 1), uint16_t(sent.back().sequence - sent.front().sequence));
    // The timestamps tell the truth: each datagram's audio lies where its timestamp places it
    // (within a frame), so they skip exactly what was dropped and what the source lost.
    // A pause of the input starts the stream's time afresh, so each run after one is checked
    // from its own first datagram.
    int untrue = 0;
    const Datagram* from = &sent.front();
    for (const Datagram& d : sent) {
        for (const EventStall& p : c.pauses)
            if (from->atMs <= p.atMs && d.atMs > p.atMs)
                from = &d;
        const int64_t placed = int64_t(d.timestamp - from->timestamp) / 48;
        const int64_t captured = d.capturedMs - from->capturedMs;
        if (std::abs(placed - captured) > kFrameMs && untrue++ == c.misplacedMs / kFrameMs)
            ADD_FAILURE() << "audio captured at " << d.capturedMs << " ms placed "
                          << placed - captured << " ms off, sent at " << d.atMs << " ms";
    }
    EXPECT_LE(untrue, c.misplacedMs / kFrameMs) << "datagrams placed off";
    // Audio captured before the device's start is never sent, and nothing else is left out:
    // every frame handed over was sent, dropped, is still queued, or was captured before it;
    // every frame the source lost is a dropped one.
    const uint32_t queued =
        engine->frameQueue->writeIndex.load() - engine->frameQueue->readIndex.load();
    EXPECT_EQ((delivered + lost) / kFrameMs,
              int64_t(sent.size() + dropped + queued) + leftOut / kFrameMs);
    // Nothing captured before the start is sent.
    const int64_t origin = c.markMs > 0 ? c.markMs : 0;
    for (const Datagram& d : sent)
        ASSERT_GE(d.capturedMs, origin - c.olderSentMs) << "sent at " << d.atMs << " ms";
}

std::vector<EventStall> Stalls(int32_t firstAtMs, int32_t ms, int count, int32_t everyMs)
{
    std::vector<EventStall> v;
    for (int i = 0; i < count; ++i)
        v.push_back({firstAtMs + i * everyMs, ms});
    return v;
}

std::vector<std::pair<int32_t, int32_t>> Toggles(int32_t fromMs, int32_t everyMs, int count)
{
    std::vector<std::pair<int32_t, int32_t>> v;
    for (int i = 0; i < count; ++i)
        v.push_back({fromMs + i * everyMs, i % 2 == 0 ? 2000 : 20});
    return v;
}

// A 20 ms source that falls ms behind at 20 s, for forMs (-1: for good), count times 40 s apart.
EventCase Behind(const char* name, int32_t ms, int32_t forMs, int count = 1)
{
    EventCase c{.name = name, .runMs = 20000 + (count - 1) * 40000 + 40000};
    for (int i = 0; i < count; ++i)
        c.behind.push_back({20000 + i * 40000, ms, forMs});
    c.cutsAtMost = 2 * count;
    return c;
}

// Qt's start in pieces of 160 ms gapMs apart: two periods of a 2 s source, the first captured
// before the device started. What the pieces' time and the hold add at the start is cut as the
// start settles, in at most cuts cuts; the call then runs at the source's own delay (its block).
// With firstMs 2000 the first hand-over is the source's first 2 s alone, nothing from before.
EventCase QtStart(const char* name,
                  int32_t gapMs,
                  int32_t markMs,
                  int32_t cuts,
                  int32_t firstMs = 4000,
                  int32_t blockMs = 2000)
{
    return {.name = name,
            .blockMs = blockMs,
            .firstMs = firstMs,
            .firstAtMs = 2000,
            .pieceMs = 160,
            .pieceGapMs = gapMs,
            .markMs = markMs,
            // The source's own delay within 10 s of its last piece (the delay over the last 2 s).
            .runMs = std::max(30000, 2000 + 24 * gapMs + 12000),
            .cutsAtMost = cuts,
            .endDelayMs = blockMs};
}

const EventCase kEventCases[] = {
    // The program stalls (the device and the worker): cut each time, never learned.
    {.name = "program_3s_twice_20s_apart",
     .stalls = Stalls(10000, 3000, 2, 20000),
     .runMs = 45000,
     .droppedMs = 5960,
     .cutsAtMost = 2},
    {.name = "program_6s_twice_30s_apart",
     .stalls = Stalls(10000, 6000, 2, 30000),
     .runMs = 55000,
     .droppedMs = 11960,
     .cutsAtMost = 2},
    {.name = "program_1s_every_15s_8_times",
     .stalls = Stalls(10000, 1000, 8, 15000),
     .runMs = 125000,
     .droppedMs = 7840,
     .cutsAtMost = 8},
    {.name = "program_five_1s_4s_apart",
     .stalls = Stalls(10000, 1000, 5, 5000),
     .runMs = 40000,
     .droppedMs = 4900,
     .cutsAtMost = 5,
     .checkFromMs = 2000,
     .checkToMs = 4000},
    {.name = "program_6s_then_3s_40s_later",
     .stalls = {{10000, 6000}, {56000, 3000}},
     .runMs = 70000,
     .droppedMs = 8960,
     .cutsAtMost = 2},
    // The device's hand-over alone: the first cut, the next within the memory absorbed, and
    // given up again once it is not seen for the memory's span.
    {.name = "device_3s_twice_20s_apart",
     .stalls = Stalls(10000, 3000, 2, 20000),
     .workerStalls = false,
     .runMs = 100000,
     .cutsAtMost = 2},
    {.name = "device_1s_every_15s_8_times",
     .stalls = Stalls(10000, 1000, 8, 15000),
     .workerStalls = false,
     .runMs = 190000,
     .cutsAtMost = 2},
    // The record stream moved to a source with 2 s blocks and back.
    {.name = "blocks_2s_from_12s_to_72s",
     .blockChanges = {{12000, 2000}, {72000, 20}},
     .runMs = 90000,
     .cutsAtMost = 2},
    // Moved back three quarters through a block: the 1.5 s the source never delivered is a gap,
    // not a delay the call keeps, and the long blocks' lead goes with it in the same cut (1.5 s
    // lost and 0.5 s given up; 1.96 s at the first long block).
    {.name = "blocks_2s_from_12s_back_at_71_5s_losing_the_block",
     .blockChanges = {{12000, 2000}, {71500, 20}},
     .changeLoses = true,
     .runMs = 90000,
     .droppedMs = 3960,
     .cutsAtMost = 2,
     .misplacedMs = 40},
    {.name = "blocks_toggled_every_20s_then_program_stall_2s",
     .stalls = {{105000, 2000}},
     .blockChanges = Toggles(20000, 20000, 4),
     .runMs = 115000,
     .cutsAtMost = 5},
    // Qt's start as a loaded machine hands it over; with the device's start marked 1 s after
    // the engine's, and without a mark. Pieces that come slower than real time (200 ms apart)
    // are held until the machine catches up and the stream shows what was older audio.
    QtStart("start_pieces_14ms", 14, -1, 1),
    QtStart("start_pieces_40ms", 40, -1, 1),
    QtStart("start_pieces_65ms", 65, -1, 1),
    QtStart("start_pieces_100ms", 100, -1, 2),
    QtStart("start_pieces_200ms", 200, -1, 1),
    QtStart("start_pieces_14ms_marked", 14, 1000, 1),
    QtStart("start_pieces_40ms_marked", 40, 1000, 1),
    QtStart("start_pieces_65ms_marked", 65, 1000, 1),
    QtStart("start_pieces_100ms_marked", 100, 1000, 2),
    QtStart("start_pieces_200ms_marked", 200, 1000, 1),
    // A live source starved from its start: its first period in pieces 200 ms apart, nothing
    // from before the start. None of it is taken for older audio; what came too late is cut.
    QtStart("starved_live_start_2s_blocks", 200, -1, 1, 2000),
    QtStart("starved_live_start_20ms_periods", 200, -1, 1, 2000, 20),
    // A buffer replayed as the stream starts (a FIFO's older audio), then live 2 s blocks: 4 s
    // in pieces 100 ms apart, and 6 s at once, more than the queue holds.
    {.name = "replay_4s_pieces_100ms",
     .blockMs = 2000,
     .firstMs = 4160,
     .firstAtMs = 160,
     .pieceMs = 160,
     .pieceGapMs = 100,
     .replay = true,
     .runMs = 30000,
     .cutsAtMost = 3,
     .endDelayMs = 2000},
    // 6 s replayed in pieces of 40 ms, each followed 5 ms later by a sliver of 1 ms, as a loaded
    // machine's reader hands over the rest of a fragment late.
    {.name = "replay_6s_pieces_with_late_slivers",
     .blockMs = 2000,
     .firstMs = 6020,
     .firstAtMs = 20,
     .pieceMs = 40,
     .pieceGapMs = 10,
     .sliverMs = 1,
     .replay = true,
     .runMs = 30000,
     .droppedMs = 0,
     .endDelayMs = 2000},
    {.name = "replay_6s",
     .blockMs = 2000,
     .firstMs = 6020,
     .firstAtMs = 20,
     .replay = true,
     .runMs = 30000,
     .droppedMs = 0,
     .endDelayMs = 2000},
    {.name = "replay_6s_marked",
     .firstMs = 6020,
     .firstAtMs = 20,
     .markMs = 1000,
     .replay = true,
     .runMs = 20000,
     .droppedMs = 0,
     .endDelayMs = 20},
    // A source that falls behind and keeps its new pace, for good or until it catches up.
    Behind("behind_140ms_for_good", 140, -1),
    Behind("behind_160ms_for_good", 160, -1),
    Behind("behind_200ms_for_good", 200, -1),
    Behind("behind_300ms_for_good", 300, -1),
    Behind("behind_400ms_for_good", 400, -1),
    Behind("behind_140ms_for_0_9s", 140, 900),
    Behind("behind_200ms_for_1_5s", 200, 1500),
    Behind("behind_160ms_for_5s", 160, 5000),
    Behind("behind_400ms_for_0_9s", 400, 900),
    Behind("behind_400ms_for_5s", 400, 5000),
    Behind("behind_300ms_for_1_2s_four_times_40s_apart", 300, 1200, 4),
    // The capture thread held again and again, less often than the memory of a lateness: each
    // stall cut (within it, device_1s_every_15s_8_times: absorbed while they recur).
    {.name = "device_3s_every_25s_for_10_minutes",
     .stalls = Stalls(10000, 3000, 24, 25000),
     .workerStalls = false,
     .runMs = 620000,
     .droppedMs = 24 * 2980,
     .cutsAtMost = 24},
    // The program starved in bursts while the sound server runs on: each burst a stall of the
    // program, told by its threads' waits to run.
    {.name = "starved_1_2s_every_12s_20_times",
     .starves = Stalls(10000, 1200, 20, 12000),
     .runMs = 250000,
     .cutsAtMost = 40},
    {.name = "starved_1_9s_every_20s_12_times",
     .starves = Stalls(10000, 1900, 12, 20000),
     .runMs = 260000,
     .cutsAtMost = 24},
    // A buffer drained as the call starts: a first piece of 20 ms, then, 5 ms later, the rest
    // (1,020 ms), all but the last 40 ms captured before the start. The rest is more than twice
    // the first piece, but it brings the stream beyond the time since the start: more of the
    // same buffer, left out before any of it is sent, but for the frame its 5 ms hide.
    {.name = "buffer_drained_after_a_first_piece",
     .firstMs = 1040,
     .firstAtMs = 40,
     .pieceMs = 20,
     .pieceGapMs = 5,
     .laterPieceMs = 1020,
     .olderSentMs = 4,
     .runMs = 30000,
     .cutsAtMost = 1,
     .endDelayMs = 20},
    // 2 s blocks that a reader starved between its reads drains in 160 ms pieces 130 ms apart
    // (at about their audio's pace) for a minute: the blocks come late, which the waits show as
    // the program's; no new line, so no gap the source never lost.
    {.name = "blocks_of_2s_drained_by_a_starved_reader",
     .blockMs = 2000,
     .drains = {{20000, 60000}},
     .firstMs = 2000,
     .runMs = 110000,
     .cutsAtMost = 31},
    {.name = "starved_1_2s_every_12s_waits_shown_when_run",
     .starves = Stalls(10000, 1200, 20, 12000),
     .waitsShownWhenRun = true,
     .runMs = 250000,
     .cutsAtMost = 40},
    {.name = "starved_0_6s_every_5s_12_times",
     .starves = Stalls(10000, 600, 12, 5000),
     .runMs = 80000,
     .cutsAtMost = 12},
    // Qt's start in pieces wider apart than a loaded machine leaves them, and a first call late.
    QtStart("start_pieces_250ms", 250, -1, 2),
    QtStart("start_pieces_300ms", 300, -1, 2),
    QtStart("start_pieces_500ms", 500, -1, 2),
    QtStart("start_pieces_1000ms", 1000, -1, 2),
    QtStart("start_pieces_250ms_marked", 250, 1000, 2),
    QtStart("start_pieces_300ms_marked", 300, 1000, 2),
    QtStart("start_pieces_500ms_marked", 500, 1000, 2),
    QtStart("start_pieces_1000ms_marked", 1000, 1000, 2),
    // A 20 ms source whose first call comes 2 s late, holding 1 s captured before the start.
    {.name = "first_call_2s_late",
     .firstMs = 3020,
     .firstAtMs = 2020,
     .runMs = 30000,
     .cutsAtMost = 2,
     .endDelayMs = 20},
    {.name = "first_call_2s_late_marked",
     .firstMs = 3020,
     .firstAtMs = 2020,
     .markMs = 1000,
     .runMs = 30000,
     .cutsAtMost = 2,
     .endDelayMs = 20},
    // Blocks longer than the queue holds: the lead stays within it, what is beyond is dropped.
    {.name = "lead_cap_blocks_of_5s",
     .blockChanges = {{12000, 5000}},
     .runMs = 60000,
     .cutsAtMost = 20},
    // The input paused (not sent) for 3 s, then sent again: at the source's own delay, no cut.
    {.name = "pause_3s",
     .pauses = {{20000, 3000}},
     .runMs = 40000,
     .droppedMs = 0,
     .endDelayMs = 20},
};
INSTANTIATE_TEST_SUITE_P(Table,
                         SendTimingEvents,
                         testing::ValuesIn(kEventCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace

}  // namespace send_stall_test

// The worker may take a frame the moment the queue publishes it: a frame of the start's hand-over
// is then already counted as one, and held with the rest of the hand-over, never sent at once
// (before what is known of its age). A frame a full queue dropped is taken back: the frame queued
// after it is held in its place.
TEST(SendTimingHandOver, AFrameOfTheStartIsHeldWhenTheWorkerTakesItAtOnce)
{
    for (const bool fullFirst : {false, true}) {
        SCOPED_TRACE(fullFirst ? "the queue dropped the first frame" : "the queue took it");
        SendTimingShared shared;
        SendTimingInput input;
        SendTimingWorker worker;
        const int64_t start = 10 * 10000000LL;
        input.Start(48000, 960, 48000 * 9 / 2, start, &shared);
        worker.Start(48000, 960, &shared);
        // The device's first call, 40 ms of audio 40 ms after the start: two frames.
        const int64_t now = start + 40 * 10000;
        input.Deliver(1920, now, 960);
        int64_t due = 0, line = 0;
        ASSERT_EQ(SendTimingInput::kQueue, input.Judge(960, &due, &line));
        input.Queuing();
        if (fullFirst) {
            input.NotQueued();
            ASSERT_EQ(SendTimingInput::kQueue, input.Judge(1920, &due, &line));
            input.Queuing();
        }
        // The frame is in the queue: the worker takes it before the device side goes on.
        worker.Step(now);
        EXPECT_EQ(SendTimingWorker::kWait, worker.Take(due, now, now + 100 * 10000));
        input.Queued();
        EXPECT_EQ(1u, shared.firstFrames.load());
    }
}
