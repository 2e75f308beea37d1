// Frame queue between the audio input thread (the only producer) and the encode worker (the only
// consumer). Index pair with acquire/release: the producer's release store of writeIndex publishes
// the slot's samples and count; the consumer's release store of readIndex hands the slot back.
// A full queue drops the newest frame and counts it; a slot the worker may read is never written.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

struct FrameQueue {
    static constexpr uint32_t kSlots = 16;  // power of two, so w - r wraps cleanly
    // [samples] per slot, channels interleaved: the largest encoder frame any codec sets is
    // Opus 120 ms stereo at 48 kHz = 5760 x 2 = 11520 samples; 16384 leaves room for 8 channels
    // of a 2048-sample frame.
    static constexpr uint32_t kMaxSamples = 16384;
    int32_t samples[kSlots][kMaxSamples];
    uint32_t count[kSlots];               // [samples] used in each slot
    std::atomic<uint32_t> writeIndex{0};  // stored by the producer only
    std::atomic<uint32_t> readIndex{0};   // stored by the consumer only
    std::atomic<uint32_t> dropped{0};     // frames refused because the queue was full
};

// Producer. 0 = queued, -1 = full (dropped and counted), -2 = larger than a slot.
inline int FrameQueuePush(FrameQueue* q, const int32_t* frame, uint32_t n)
{
    if (n > FrameQueue::kMaxSamples)
        return -2;
    const uint32_t w = q->writeIndex.load(std::memory_order_relaxed);  // our own index
    const uint32_t r = q->readIndex.load(std::memory_order_acquire);   // pairs with pop's release
    if (w - r >= FrameQueue::kSlots) {
        q->dropped.fetch_add(1, std::memory_order_relaxed);
        return -1;
    }
    const uint32_t slot = w % FrameQueue::kSlots;
    std::memcpy(q->samples[slot], frame, n * sizeof(int32_t));
    q->count[slot] = n;
    q->writeIndex.store(w + 1, std::memory_order_release);  // publishes samples and count
    return 0;
}

// Consumer: the slot at the read index, or null when the queue is empty. The slot stays the
// consumer's until FrameQueueRelease.
inline const int32_t* FrameQueuePeek(FrameQueue* q, uint32_t* n)
{
    const uint32_t r = q->readIndex.load(std::memory_order_relaxed);   // our own index
    const uint32_t w = q->writeIndex.load(std::memory_order_acquire);  // pairs with push's release
    if (r == w)
        return nullptr;
    const uint32_t slot = r % FrameQueue::kSlots;
    *n = q->count[slot];
    return q->samples[slot];
}

inline void FrameQueueRelease(FrameQueue* q)
{
    const uint32_t r = q->readIndex.load(std::memory_order_relaxed);
    q->readIndex.store(r + 1, std::memory_order_release);  // hands the slot back to the producer
}

// Only while neither side runs (the worker is stopped and the gate is closed).
inline void FrameQueueClear(FrameQueue* q)
{
    q->writeIndex.store(0, std::memory_order_relaxed);
    q->readIndex.store(0, std::memory_order_relaxed);
}
