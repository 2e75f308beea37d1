// The pool of 32 decoded buffers between the receiver and the output path, with its ready ring.
// One pool per engine, built with the engine and freed with it.
//
// Entry life: empty --decode--> decoded --queue--> queued --played--> empty.
//   decode and queue: the thread that owns decoding (the datagram worker while pre-buffering,
//   otherwise the output thread or the decode-ahead thread);
//   played: the output path releases the entry once it has copied the audio out.
// The state word carries the hand-over: Release stores empty with release, and the decoding
// thread loads it with acquire before writing the buffer again.
// The ready ring has one writer (the decoding thread: Queue) and one reader (the thread that
// runs Receiver::GetDecodedBuffers: Take). Across a change of decoding owner both indices pass
// with the receiver's pre-buffering flag.
#pragma once

#include <atomic>
#include <cstdint>

class Receiver;

struct DecodedEntry {
    static constexpr int32_t kSamples = 32768;  // 128 KB: one decoded packet after conversion
    enum : uint32_t { kEmpty = 0, kDecoded = 1, kQueued = 2 };

    std::atomic<uint32_t> state{kEmpty};
    int32_t frames = 0;  // [frames] at the output rate and channel count
    uint32_t stamp = 0;  // decode order, so entries decoded while pre-buffering queue in order
    int32_t* samples = nullptr;
};

class DecodedPool {
public:
    static constexpr int32_t kEntries = 32;

    // Allocates the 32 buffers (4 MB, one block); null when memory is short. Not on a real-time
    // thread.
    static DecodedPool* Create();
    ~DecodedPool();
    DecodedPool(const DecodedPool&) = delete;
    DecodedPool& operator=(const DecodedPool&) = delete;

    // Empties e and decodes the next packet of r into it; marks it decoded when frames came out.
    // Returns the frames. Decoding thread.
    int32_t Decode(DecodedEntry* e, Receiver* r);
    // Decode, then Queue when frames came out.
    int32_t Fill(DecodedEntry* e, Receiver* r);
    // Puts a decoded entry into the ready ring.
    void Queue(DecodedEntry* e);
    // Moves every ready entry into list (at most kEntries); returns the count.
    int32_t Take(DecodedEntry** list);
    // The output path has played the entry: it may be decoded into again.
    static void Release(DecodedEntry* e)
    {
        e->state.store(DecodedEntry::kEmpty, std::memory_order_release);
    }
    // Zeroes every buffer, clears every state and empties the ready ring, so that no entry plays
    // twice. Only while no other thread uses the pool (the host's gate is closed).
    void Reset();

    // Entries holding audio (decoded, queued or being played).
    int32_t CountBusy() const;
    int32_t ReadyCount() const;

    DecodedEntry entry[kEntries];

private:
    DecodedPool() = default;
    DecodedEntry* ready_[kEntries] = {};
    std::atomic<uint32_t> readyWrite_{0};  // stored by Queue only
    std::atomic<uint32_t> readyRead_{0};   // stored by Take only
    uint32_t nextStamp_ = 0;               // decoding thread
};
