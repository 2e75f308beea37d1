// A stalled encode worker or send path. The frame queue holds 300 ms of the profile's frames,
// so a 200 ms stall loses nothing; frames dropped in a longer stall advance the RTP timestamp by
// their samples, so that a receiver placing audio by timestamp sees a gap, not a splice. The
// profile (L24 stereo at 48 kHz, 4 ms frames) has frames far shorter than the queue's 16 slots
// would cover. The input is a ramp: the first sample of each packet names its frame, which must
// lie where the timestamp places it.
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "encoder.h"
#include "engine.h"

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

void Collect(const uint8_t* p, int32_t length, EngineConfig* config)
{
    SendPath* path = static_cast<SendPath*>(config->sendPacketUser);
    size_t at = 12;
    if ((p[0] & 0x10) != 0)
        at += 4 + 4 * static_cast<size_t>(p[14] << 8 | p[15]);
    at += 1;  // the payload header of type 22
    if ((p[1] & 0x7F) != 22 || static_cast<size_t>(length) < at + 3)
        return;  // not an audio packet
    Sent s;
    s.sequence = static_cast<uint16_t>(p[2] << 8 | p[3]);
    s.timestamp = static_cast<uint32_t>(p[4]) << 24 | static_cast<uint32_t>(p[5]) << 16 |
                  static_cast<uint32_t>(p[6]) << 8 | p[7];
    // 24 bits of the ramp value, which is twice the frame index (left channel).
    s.firstFrame = (p[at] << 16 | p[at + 1] << 8 | p[at + 2]) / 2;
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
        ClearEngineConfig(&config);
        config.codec = kCodecL24;
        config.protocol = kProtocolRtp;
        config.channels = 2;
        config.networkRate = config.inputRate = config.outputRate = kRate;
        config.outputChannels = 2;
        config.blockMs = 10;
        config.sendPacket = Collect;
        config.sendPacketUser = &path;
        engine.reset(Engine::Create());
        ASSERT_NE(nullptr, engine);
        engine->workerThread = GetParam().workerThread;
        ASSERT_EQ(0, engine->NewProfile(&config));
        ASSERT_EQ(192, config.frameSize);
        // 300 ms of 4 ms frames.
        ASSERT_GE(engine->frameQueue->slotCount * 4u, 300u);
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

    // One 10 ms block of the ramp; then, unless stalled, the worker takes every queued frame.
    void Feed(bool drain)
    {
        std::vector<int32_t> block(2 * kBlock);
        for (int32_t i = 0; i < kBlock; ++i) {
            block[2 * i] = ((2 * (nextFrame + i)) & 0xFFFFFF) << 8;
            block[2 * i + 1] = ((2 * (nextFrame + i) + 1) & 0xFFFFFF) << 8;
        }
        nextFrame += kBlock;
        engine->AudioInputBuffer(block.data(), kBlock, 1);
        if (!drain)
            return;
        if (GetParam().workerThread) {
            const FrameQueue* q = engine->frameQueue;
            ASSERT_TRUE(WaitFor([&] { return q->readIndex.load() == q->writeIndex.load(); }));
        } else {
            engine->DrainFrameQueue();
        }
    }

    EngineConfig config;
    SendPath path;
    std::unique_ptr<Engine> engine;
    int32_t nextFrame = 0;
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
    EXPECT_EQ(dropped, engine->frameQueue->dropped.load());
    EXPECT_EQ(0u, engine->framesDroppedIdle.load());
    std::lock_guard<std::mutex> g(path.lock);
    const std::vector<Sent>& sent = path.sent;
    ASSERT_FALSE(sent.empty());
    // Every frame cut was sent or dropped.
    EXPECT_EQ(static_cast<size_t>(nextFrame / 192), sent.size() + dropped);
    if (c.stallMs <= 200)
        EXPECT_EQ(0u, dropped);
    else
        EXPECT_GT(dropped, 0u);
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
    {"send_held_200ms", 200, true},
    {"send_held_1s", 1000, true},
};
INSTANTIATE_TEST_SUITE_P(Table, SendStall, testing::ValuesIn(kStallCases), [](const auto& i) {
    return std::string(i.param.name);
});

TEST(FrameQueueSize, HoldsThreeHundredMillisecondsOfEveryFrame)
{
    auto q = std::make_unique<FrameQueue>();
    struct Row {
        uint32_t samples, frames, rate, slotCount;
    };
    const Row rows[] = {
        {960 * 2, 960, 48000, 16},  // 20 ms frames: the 16 slots hold 320 ms
        {192 * 2, 192, 48000, 75},  // 4 ms
        {256 * 2, 256, 44100, 52},  // 5.8 ms: 300 ms are 51.7 frames
        {24 * 8, 24, 44100, 552},   // 0.54 ms of 8 channels
        {11520, 5760, 48000, 16},   // 120 ms
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.slotCount, FrameQueueConfigure(q.get(), r.samples, r.frames, r.rate))
            << r.frames;
        EXPECT_LE(static_cast<uint64_t>(q->slotCount) * q->stride, FrameQueue::kStorageSamples);
    }
    EXPECT_EQ(0u, FrameQueueConfigure(q.get(), FrameQueue::kMaxSamples + 1, 4096, 48000));
}

}  // namespace

}  // namespace send_stall_test
