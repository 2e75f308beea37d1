// Decoded-buffer pool: allocation, decode into an entry, the ready ring.
// Threads: Decode, Fill and Queue on the thread that owns decoding; Take on the thread that runs
// Receiver::GetDecodedBuffers; Release on the output path; Create and Reset on the GUI thread.
#include "decoded_pool.h"

#include <cstring>
#include <new>

#include "receiver.h"
#include "rt/populated.h"

DecodedPool* DecodedPool::Create()
{
    DecodedPool* p = new (std::nothrow) DecodedPool();
    if (p == nullptr)
        return nullptr;
    // One zeroed block with its pages in place (populated.h), cut into the entries' buffers.
    int32_t* block = AllocPopulatedArray<int32_t>(size_t(kEntries) * DecodedEntry::kSamples);
    if (block == nullptr) {
        delete p;
        return nullptr;
    }
    for (int32_t i = 0; i < kEntries; ++i)
        p->entry[i].samples = block + size_t(i) * DecodedEntry::kSamples;
    return p;
}

DecodedPool::~DecodedPool()
{
    FreePopulatedArray(entry[0].samples, size_t(kEntries) * DecodedEntry::kSamples);
}

int32_t DecodedPool::Decode(DecodedEntry* e, Receiver* r)
{
    // Acquire: the output path's last read of this buffer happens before we write it.
    if (e->state.load(std::memory_order_acquire) != DecodedEntry::kEmpty)
        return 0;
    e->frames = 0;
    const int32_t frames = r->DecodeNext(e->samples, DecodedEntry::kSamples);
    if (frames <= 0)
        return 0;
    e->frames = frames;
    e->stamp = nextStamp_++;
    e->state.store(DecodedEntry::kDecoded, std::memory_order_relaxed);
    return frames;
}

int32_t DecodedPool::Fill(DecodedEntry* e, Receiver* r)
{
    const int32_t frames = Decode(e, r);
    if (frames > 0)
        Queue(e);
    return frames;
}

void DecodedPool::Queue(DecodedEntry* e)
{
    if (e->state.load(std::memory_order_relaxed) != DecodedEntry::kDecoded)
        return;
    const uint32_t w = readyWrite_.load(std::memory_order_relaxed);
    const uint32_t r = readyRead_.load(std::memory_order_acquire);
    // Each entry is queued at most once at a time, so 32 slots never overflow.
    if (w - r >= static_cast<uint32_t>(kEntries))
        return;
    e->state.store(DecodedEntry::kQueued, std::memory_order_relaxed);
    ready_[w % kEntries] = e;
    readyWrite_.store(w + 1, std::memory_order_release);  // publishes the slot and the audio
}

int32_t DecodedPool::Take(DecodedEntry** list)
{
    uint32_t r = readyRead_.load(std::memory_order_relaxed);
    const uint32_t w = readyWrite_.load(std::memory_order_acquire);  // pairs with Queue
    int32_t n = 0;
    while (r != w && n < kEntries) {
        list[n++] = ready_[r % kEntries];
        ++r;
    }
    readyRead_.store(r, std::memory_order_release);
    return n;
}

void DecodedPool::Reset()
{
    for (DecodedEntry& e : entry) {
        std::memset(e.samples, 0, DecodedEntry::kSamples * sizeof(int32_t));
        e.frames = 0;
        e.stamp = 0;
        e.state.store(DecodedEntry::kEmpty, std::memory_order_relaxed);
    }
    for (DecodedEntry*& slot : ready_)
        slot = nullptr;
    readyWrite_.store(0, std::memory_order_relaxed);
    readyRead_.store(0, std::memory_order_relaxed);
    nextStamp_ = 0;
}

int32_t DecodedPool::CountBusy() const
{
    int32_t n = 0;
    for (const DecodedEntry& e : entry)
        if (e.state.load(std::memory_order_acquire) != DecodedEntry::kEmpty)
            ++n;
    return n;
}

int32_t DecodedPool::ReadyCount() const
{
    return static_cast<int32_t>(readyWrite_.load(std::memory_order_acquire) -
                                readyRead_.load(std::memory_order_relaxed));
}
