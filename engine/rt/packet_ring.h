// The receiver's packet ring: 512 slots of 2048 payload bytes, each with a tag that says who
// holds it. Slots change hands only by compare-exchange on the tag:
//
//     free --claim--> claimed --publish (release)--> stored seq+1 | dummy
//       ^                ^                                  |
//       |                +------- overwrite (lowest) -------+  (datagram worker, full ring)
//       +--- free (release) <-- taking <-- begin take ------+  (the thread that decodes)
//       +--- drop (acq_rel) ----------------------------------  (emptying the ring)
//
// Writers: the datagram worker stores packets; the thread that decodes and the GUI thread
// (jitter window) insert dummies. Reader: the one thread that decodes at a time. A slot being
// read is never overwritten (it is "taking", not "stored"), and two writers never share a slot
// (each claims it first). The tags sit in their own array so that a scan of all 512 touches 2 KB.
#pragma once

#include <atomic>
#include <cstdint>

struct PacketRing {
    static constexpr int32_t kSlots = 512;
    static constexpr int32_t kSlotBytes = 2048;  // a payload keeps at most 2047 of them
    // Tag values. 1..65536 is a stored packet with sequence number tag - 1.
    static constexpr uint32_t kFree = 0;
    static constexpr uint32_t kDummy = 0xFFFFFFFEu;    // -2: conceal one packet here
    static constexpr uint32_t kClaimed = 0xFFFFFFFDu;  // a writer is filling the slot
    static constexpr uint32_t kTaking = 0xFFFFFFFCu;   // the decoding thread is reading it

    std::atomic<uint32_t> tag[kSlots];
    int32_t length[kSlots];       // [bytes] of payload; written only while claimed
    uint8_t payloadType[kSlots];  // of the stored packet
    uint8_t data[kSlots][kSlotBytes];
};

inline bool PacketTagStored(uint32_t t)
{
    return t >= 1 && t <= 65536;
}

// A packet or a dummy: what CountPackets counts and what emptying the ring drops.
inline bool PacketTagHeld(uint32_t t)
{
    return PacketTagStored(t) || t == PacketRing::kDummy;
}

// Serial order of 16-bit sequence numbers: true when a comes before b (b - a in 1..32767, as
// the receiver has always compared them: a distance of exactly 32768 counts as "a later").
inline bool SequenceBefore(uint32_t a, uint32_t b)
{
    const uint32_t d = (a - b) & 0xFFFFu;
    return d >= 32769u;
}

inline void PacketRingClear(PacketRing* r)
{
    for (std::atomic<uint32_t>& t : r->tag)
        t.store(PacketRing::kFree, std::memory_order_relaxed);
}

// Claims slot i from the tag the caller saw there (free, or a held packet to overwrite).
// Acquire pairs with the release that freed or published the slot, so the previous owner's
// reads and writes of the payload happen before ours.
inline bool PacketSlotClaim(PacketRing* r, int32_t i, uint32_t seen)
{
    return r->tag[i].compare_exchange_strong(
        seen, PacketRing::kClaimed, std::memory_order_acquire, std::memory_order_relaxed);
}

// Publishes a claimed slot: the payload, length and type written before become visible.
inline void PacketSlotPublish(PacketRing* r, int32_t i, uint32_t tag)
{
    r->tag[i].store(tag, std::memory_order_release);
}

// The reader takes slot i holding tag seen; false when a writer overwrote or dropped it first.
inline bool PacketSlotBeginTake(PacketRing* r, int32_t i, uint32_t seen)
{
    return r->tag[i].compare_exchange_strong(
        seen, PacketRing::kTaking, std::memory_order_acquire, std::memory_order_relaxed);
}

// Frees a slot the caller claimed or is taking. Release: our use of the payload is finished
// before the next claimer writes it.
inline void PacketSlotFree(PacketRing* r, int32_t i)
{
    r->tag[i].store(PacketRing::kFree, std::memory_order_release);
}

// Drops a held slot without reading it (emptying the ring). acq_rel keeps the chain from the
// writer that published it to the writer that claims it next.
inline bool PacketSlotDrop(PacketRing* r, int32_t i, uint32_t seen)
{
    return r->tag[i].compare_exchange_strong(
        seen, PacketRing::kFree, std::memory_order_acq_rel, std::memory_order_relaxed);
}
