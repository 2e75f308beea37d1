// Frame queue between the audio input thread (the only producer) and the encode worker (the only
// consumer). Index pair with acquire/release: the producer's release store of writeIndex publishes
// the slot's samples, count, gap and due time; the consumer's release store of readIndex hands the
// slot back. A full queue drops the newest frame and counts it; a slot the worker may read is never
// written. The next frame queued after drops carries their number (gap), so the worker can let the
// stream's clock run on over them.
// Each frame carries the time it is due on the network (due) and the time its audio reached the
// engine at the source's own latency (line): a device that hands over a long block at once gets
// its frames spread over about the block's length, so a receiver's jitter buffer sees a steady
// stream; the worker sends a frame once its time has come. A frame that comes or is taken far
// past its time is dropped and counted (dropped, skipped; the producer's carried as a gap)
// rather than sent late. Engine::QueueFrame sets both times.
// Storage is allocated by FrameQueueConfigure on the GUI thread, while neither side runs: as many
// slots of the profile's frame as hold kQueueMs (at least kMinSlots), bounded by kMaxSlots and
// kMaxStorageSamples. An unconfigured queue holds nothing and refuses every frame.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>

struct FrameQueue {
    static constexpr uint32_t kMinSlots = 16;
    // [ms] a configured queue holds at least (within kMaxStorageSamples): the largest block a
    // device hands over at once, or a stall of the encode worker (a busy machine has held it for
    // over 100 ms), shorter than this loses no audio. A PulseAudio source may be granted a period
    // of 2 s (a source with a fixed latency), and Qt hands over two of them at once when its
    // stream starts (4 s, measured with module-sine-source); a GUI thread that reads Qt's input
    // stalls for as long as a modal box. 4.5 s of room covers these.
    static constexpr uint32_t kQueueMs = 4500;
    // [samples] per slot at most, channels interleaved: the largest encoder frame any codec sets is
    // Opus 120 ms stereo at 48 kHz = 5760 x 2 = 11520 samples; 16384 leaves room for 8 channels
    // of a 2048-sample frame.
    static constexpr uint32_t kMaxSamples = 16384;
    // [samples] of storage at most (8 MiB): 4.5 s of 8 channels at 48 kHz are 1728000 samples;
    // 8 channels at 96 kHz get 2.7 s. A profile gets only what its frames need: 4.5 s of 20 ms
    // mono frames at 48 kHz are 216000 samples (844 KiB).
    static constexpr uint32_t kMaxStorageSamples = 1u << 21;
    // Slots at most: 4.5 s of the shortest frames the codecs set (24 samples a channel at
    // 44.1 kHz, 48 at 96 kHz) are 8269 and 9000 frames.
    static constexpr uint32_t kMaxSlots = 16384;

    FrameQueue() = default;
    ~FrameQueue() { delete[] samples; }
    FrameQueue(const FrameQueue&) = delete;
    FrameQueue& operator=(const FrameQueue&) = delete;

    int32_t* samples = nullptr;  // slot k at k x stride; FrameQueueConfigure only
    uint32_t capacity = 0;       // [samples] allocated in samples
    uint32_t count[kMaxSlots];   // [samples] used in each slot
    uint32_t gap[kMaxSlots];     // frames dropped right before the slot's frame
    int64_t due[kMaxSlots];      // [100 ns, engine clock] when the slot's frame is due to be sent
    int64_t line[kMaxSlots];     // [100 ns, engine clock] its audio's arrival at the source's pace
    uint32_t slotCount = 0;      // slots in use (not "slots": a Qt keyword)
    uint32_t stride = 0;         // [samples] per slot; FrameQueueConfigure only
    uint32_t pendingGap = 0;     // producer only: frames dropped since the last queued one
    // Slot positions, each side's own (the indices count frames and may wrap at any slot count).
    uint32_t writeSlot = 0;               // producer only
    uint32_t readSlot = 0;                // consumer only
    std::atomic<uint32_t> writeIndex{0};  // stored by the producer only
    std::atomic<uint32_t> readIndex{0};   // stored by the consumer only
    // Frames dropped by the producer: refused by a full queue or too late to queue. Relaxed.
    std::atomic<uint32_t> dropped{0};
    // Frames the consumer took too late and dropped unsent (stored by the consumer; relaxed).
    std::atomic<uint32_t> skipped{0};
};

// Producer. due: when the frame may go out; line: when its audio came at the source's own pace
// [100 ns, the consumer's clock]. 0 = queued, -1 = full (dropped and counted), -2 = larger than
// a slot.
inline int
FrameQueuePush(FrameQueue* q, const int32_t* frame, uint32_t n, int64_t due = 0, int64_t line = 0)
{
    if (n > q->stride)
        return -2;
    const uint32_t w = q->writeIndex.load(std::memory_order_relaxed);  // our own index
    const uint32_t r = q->readIndex.load(std::memory_order_acquire);   // pairs with pop's release
    if (w - r >= q->slotCount) {
        q->dropped.fetch_add(1, std::memory_order_relaxed);
        ++q->pendingGap;
        return -1;
    }
    const uint32_t slot = q->writeSlot;
    std::memcpy(q->samples + static_cast<size_t>(slot) * q->stride, frame, n * sizeof(int32_t));
    q->count[slot] = n;
    q->gap[slot] = q->pendingGap;
    q->due[slot] = due;
    q->line[slot] = line;
    q->pendingGap = 0;
    q->writeSlot = slot + 1 == q->slotCount ? 0 : slot + 1;
    q->writeIndex.store(w + 1, std::memory_order_release);  // publishes samples, count and gap
    return 0;
}

// Producer: a frame dropped before it was queued (too late to send); counted, and carried as
// the next queued frame's gap.
inline void FrameQueueSkip(FrameQueue* q)
{
    q->dropped.fetch_add(1, std::memory_order_relaxed);
    ++q->pendingGap;
}

// Consumer: the slot at the read index, or null when the queue is empty. *gap (when given) takes
// the frames dropped right before this one, *due and *line (when given) its times. The slot
// stays the consumer's until FrameQueueRelease.
inline const int32_t* FrameQueuePeek(FrameQueue* q,
                                     uint32_t* n,
                                     uint32_t* gap = nullptr,
                                     int64_t* due = nullptr,
                                     int64_t* line = nullptr)
{
    const uint32_t r = q->readIndex.load(std::memory_order_relaxed);   // our own index
    const uint32_t w = q->writeIndex.load(std::memory_order_acquire);  // pairs with push's release
    if (r == w)
        return nullptr;
    const uint32_t slot = q->readSlot;
    *n = q->count[slot];
    if (gap != nullptr)
        *gap = q->gap[slot];
    if (due != nullptr)
        *due = q->due[slot];
    if (line != nullptr)
        *line = q->line[slot];
    return q->samples + static_cast<size_t>(slot) * q->stride;
}

inline void FrameQueueRelease(FrameQueue* q)
{
    const uint32_t r = q->readIndex.load(std::memory_order_relaxed);
    q->readSlot = q->readSlot + 1 == q->slotCount ? 0 : q->readSlot + 1;
    q->readIndex.store(r + 1, std::memory_order_release);  // hands the slot back to the producer
}

// Only while neither side runs (the worker is stopped and the gate is closed).
inline void FrameQueueClear(FrameQueue* q)
{
    q->writeIndex.store(0, std::memory_order_relaxed);
    q->readIndex.store(0, std::memory_order_relaxed);
    q->writeSlot = q->readSlot = 0;
    q->pendingGap = 0;
}

// Slots for frames of frameSamples samples (channels interleaved) that last frameFrames samples
// at rateHz: enough for kQueueMs, at least kMinSlots, as many as kMaxStorageSamples and kMaxSlots
// allow. Storage that is too small is replaced (GUI thread: this allocates); when memory is short
// the old storage is kept and cut into the slots it holds (none: every frame is then dropped and
// counted). Returns the slots; 0 (and the queue unchanged) for a frame of 0 or more than
// kMaxSamples samples. Empties the queue: only while neither side runs.
inline uint32_t
FrameQueueConfigure(FrameQueue* q, uint32_t frameSamples, uint32_t frameFrames, uint32_t rateHz)
{
    if (frameSamples == 0 || frameSamples > FrameQueue::kMaxSamples || frameFrames == 0)
        return 0;
    const uint64_t span = static_cast<uint64_t>(frameFrames) * 1000;  // [samples x ms / s]
    uint64_t want = (static_cast<uint64_t>(rateHz) * FrameQueue::kQueueMs + span - 1) / span;
    if (want < FrameQueue::kMinSlots)
        want = FrameQueue::kMinSlots;
    const uint64_t fit = FrameQueue::kMaxStorageSamples / frameSamples;
    if (want > fit)
        want = fit;
    if (want > FrameQueue::kMaxSlots)
        want = FrameQueue::kMaxSlots;
    const uint64_t need = want * frameSamples;
    if (need > q->capacity) {
        int32_t* grown = new (std::nothrow) int32_t[need];
        if (grown != nullptr) {
            delete[] q->samples;
            q->samples = grown;
            q->capacity = static_cast<uint32_t>(need);
        } else {
            want = q->capacity / frameSamples;
        }
    }
    FrameQueueClear(q);
    q->slotCount = static_cast<uint32_t>(want);
    q->stride = frameSamples;
    return q->slotCount;
}
