// The frame queue between the audio input thread and the encode worker, with real threads on
// both sides (run under ThreadSanitizer, label stress): a million frames arrive complete and in
// order while the queue has room; a stalled worker makes the producer drop and count frames, and
// the slot the worker holds is never written. Then the engine's own input path and worker.
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

#include "engine.h"
#include "l24_profile.h"

namespace {

constexpr uint32_t kSamples = 16;  // per frame: small, so that a million frames stay quick

void Fill(int32_t* frame, uint32_t seq)
{
    for (uint32_t k = 0; k < kSamples; ++k)
        frame[k] = static_cast<int32_t>(seq * kSamples + k);
}

bool Holds(const int32_t* frame, uint32_t n, uint32_t seq)
{
    if (n != kSamples)
        return false;
    for (uint32_t k = 0; k < kSamples; ++k)
        if (frame[k] != static_cast<int32_t>(seq * kSamples + k))
            return false;
    return true;
}

TEST(FrameQueueStress, MillionFramesArriveInOrderWhileTheQueueHasRoom)
{
    constexpr uint32_t kFrames = 1000000;
    auto q = std::make_unique<FrameQueue>();
    ASSERT_GT(FrameQueueConfigure(q.get(), kSamples, kSamples, 48000), 0u);
    std::atomic<uint32_t> firstBad{UINT32_MAX};
    std::thread worker([&] {
        uint32_t n = 0;
        for (uint32_t seq = 0; seq < kFrames;) {
            const int32_t* f = FrameQueuePeek(q.get(), &n);
            if (f == nullptr) {
                std::this_thread::yield();
                continue;
            }
            if (!Holds(f, n, seq) && firstBad.load() == UINT32_MAX)
                firstBad.store(seq);
            FrameQueueRelease(q.get());
            ++seq;
        }
    });
    int32_t frame[kSamples];
    uint32_t refused = 0;
    for (uint32_t seq = 0; seq < kFrames; ++seq) {
        Fill(frame, seq);
        // The device thread never waits; this producer waits for room so every frame must come.
        while (q->writeIndex.load(std::memory_order_relaxed) -
                   q->readIndex.load(std::memory_order_acquire) >=
               q->slotCount)
            std::this_thread::yield();
        if (FrameQueuePush(q.get(), frame, kSamples) != 0)
            ++refused;
    }
    worker.join();
    EXPECT_EQ(0u, refused);
    EXPECT_EQ(0u, q->dropped.load());
    EXPECT_EQ(UINT32_MAX, firstBad.load());
}

TEST(FrameQueueStress, StalledWorkerMakesDropsAndKeepsItsSlot)
{
    constexpr uint32_t kPushes = 20000;
    auto q = std::make_unique<FrameQueue>();
    // 7500 slots of 16 samples: the pushes run into the full queue.
    ASSERT_GT(FrameQueueConfigure(q.get(), kSamples, kSamples, 48000), 0u);
    ASSERT_LT(q->slotCount, kPushes);
    std::atomic<bool> holding{false};
    std::atomic<bool> produced{false};
    std::atomic<bool> heldIntact{false};
    std::vector<uint32_t> drained;
    std::thread worker([&] {
        uint32_t n = 0;
        const int32_t* f = nullptr;
        while ((f = FrameQueuePeek(q.get(), &n)) == nullptr)
            std::this_thread::yield();
        holding.store(true);
        // Stalled on frame 0 while the producer runs into the full queue.
        while (!produced.load())
            std::this_thread::yield();
        heldIntact.store(Holds(f, n, 0));
        FrameQueueRelease(q.get());
        for (uint32_t seq = 1; (f = FrameQueuePeek(q.get(), &n)) != nullptr; ++seq) {
            drained.push_back(Holds(f, n, seq) ? seq : UINT32_MAX);
            FrameQueueRelease(q.get());
        }
    });
    int32_t frame[kSamples];
    uint32_t queued = 0;
    for (uint32_t seq = 0; seq < kPushes; ++seq) {
        Fill(frame, queued);  // a dropped frame's number is offered again
        if (FrameQueuePush(q.get(), frame, kSamples) == 0)
            ++queued;
    }
    produced.store(true);
    worker.join();
    EXPECT_TRUE(holding.load());
    EXPECT_TRUE(heldIntact.load());
    EXPECT_EQ(q->slotCount, queued);
    EXPECT_EQ(kPushes - q->slotCount, q->dropped.load());
    std::vector<uint32_t> want;
    for (uint32_t seq = 1; seq < q->slotCount; ++seq)
        want.push_back(seq);
    EXPECT_EQ(want, drained);
}

void Discard(const uint8_t*, int32_t, EngineConfig*) {}

// An engine clock that the device thread moves on by each block it feeds: the worker paces the
// frames by the time their audio took, however fast the test feeds them.
struct FedClock {
    std::atomic<int64_t> t100ns{0};  // relaxed: the time alone, no data published with it
    static int64_t Read(void* self)
    {
        return static_cast<FedClock*>(self)->t100ns.load(std::memory_order_relaxed);
    }
};

TEST(InputPathStress, EveryFrameIsQueuedOrCounted)
{
    // The device thread feeds the input path as fast as it can; the engine's worker drains every
    // 5 ms. Each frame cut is either queued or counted as dropped, and the worker ends with the
    // queue empty.
    EngineConfig config;
    SetL24StereoProfile(&config, Discard);
    std::unique_ptr<Engine> e(Engine::Create());
    ASSERT_NE(nullptr, e);
    FedClock fed;
    e->clock = EngineClock{&FedClock::Read, &fed};
    ASSERT_EQ(0, e->NewProfile(&config));
    constexpr int kBlocks = 3000;
    constexpr int32_t kBlock = 480;
    std::thread device([&] {
        std::vector<int32_t> block(2 * kBlock);
        for (int b = 0; b < kBlocks; ++b) {
            for (size_t i = 0; i < block.size(); ++i)
                block[i] = static_cast<int32_t>(b * 1000 + i);
            // Handed over once captured: audio handed over before its time would have been
            // captured before the start, which is never sent.
            fed.t100ns.fetch_add(10 * 10000, std::memory_order_relaxed);  // 10 ms
            e->AudioInputBuffer(block.data(), kBlock, 1);
            if (b % 8 == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    device.join();
    FrameQueue* q = e->frameQueue;
    for (int i = 0; i < 400 && q->readIndex.load() != q->writeIndex.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const uint32_t cut = kBlocks * kBlock / config.frameSize;
    // A frame cut while the worker was still starting is counted in dropped too.
    EXPECT_EQ(cut, q->writeIndex.load() + q->dropped.load());
    EXPECT_EQ(q->writeIndex.load(), q->readIndex.load());
    EXPECT_GT(q->writeIndex.load(), 0u);
}

}  // namespace
