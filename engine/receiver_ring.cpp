// Receiver packet ring and RTP header checks.
// Threads: RcvUDP runs on the datagram worker; TakePacket, LowestSequence and ResetReceiver on
// the thread that owns decoding; InsertDummies there and on the GUI thread (jitter window).
// Hand-over: every slot changes hands by compare-exchange on its tag (rt/packet_ring.h).
// Allocates nothing.
#include <cstring>

#include "decoded_pool.h"
#include "receiver.h"

namespace {

uint32_t Be16(const uint8_t* p)
{
    return (static_cast<uint32_t>(p[0]) << 8) | p[1];
}

uint32_t Be32(const uint8_t* p)
{
    return (Be16(p) << 16) | Be16(p + 2);
}

// Bytes as they stand in the packet (the SSRC and "LF" are kept that way, not as numbers).
uint32_t MemoryWord(const uint8_t* p)
{
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

bool IsRtpProtocol(int32_t protocol)
{
    return protocol == kProtocolRtp ||
           (protocol >= kProtocolSip && protocol <= kProtocolSrtReceive);
}

constexpr uint16_t Letters(char a, char b)
{
    return static_cast<uint16_t>((static_cast<uint8_t>(a) << 8) | static_cast<uint8_t>(b));
}

constexpr uint8_t kPayloadTypeMpeg = 14;   // RFC 2250: a four-byte header before the payload
constexpr uint8_t kOrvaIdentityByte = 97;  // protocol 37: byte 1 of an identity packet
constexpr uint8_t kOrvaNotAudioByte = 22;  // protocol 37: byte 1 of a packet to ignore
constexpr int32_t kInterArrivalCapTicks = 20000;
constexpr int64_t kPeakAgeTicks = 1000;
constexpr int64_t kDecayPeriodTicks = 1000;
// A copy older than the packet taken last by at most this many is a late or redundant copy and
// is dropped at once. A larger distance is a new stream or a jump; the ring takes it normally.
constexpr uint32_t kLateWindow = 1024;

}  // namespace

int ParseRtpHeader(const uint8_t* data, int32_t length, RtpHeaderInfo* out)
{
    if (data == nullptr || length < 12)
        return kRcvTooShort;
    if (length > Receiver::kMaxPayloadBytes)
        return kRcvTooLong;
    if ((data[0] >> 6) != 2)
        return kRcvNotRtp;
    RtpHeaderInfo h;
    h.ssrc = MemoryWord(data + 8);
    h.sequence = static_cast<uint16_t>(Be16(data + 2));
    h.payloadType = data[1] & 0x7F;
    h.extOffset = -1;
    h.extWords = 0;
    int32_t header = 12 + 4 * (data[0] & 0x0F);
    if (header > length)
        return kRcvMalformed;
    if ((data[0] & 0x10) != 0) {
        // The extension follows the CSRCs. Its fields are read only once its length is known to
        // lie inside the datagram.
        if (header + 4 > length)
            return kRcvMalformed;
        h.extOffset = header;
        h.extWords = static_cast<int32_t>(Be16(data + header + 2));
        header += 4 + 4 * h.extWords;
        if (header > length)
            return kRcvMalformed;
    }
    if (h.payloadType == kPayloadTypeMpeg)
        header += 4;
    if (header > length)
        return kRcvMalformed;
    int32_t end = length;
    if ((data[0] & 0x20) != 0) {
        const int32_t pad = data[length - 1];
        if (pad == 0 || pad > length - header)
            return kRcvMalformed;
        end -= pad;
    }
    h.payloadOffset = header;
    h.payloadLength = end - header;
    if (out != nullptr)
        *out = h;
    return kRcvStored;
}

void Receiver::ApplyExtension(const uint8_t* data, const RtpHeaderInfo& h)
{
    if (h.extOffset < 0 || h.extWords < 1)
        return;
    const uint16_t id = static_cast<uint16_t>(Be16(data + h.extOffset));
    const uint8_t* w = data + h.extOffset + 4;  // first data word; ParseRtpHeader checked extWords
    switch (id) {
    case Letters('L', 'S'):
        peerMissing_.store(static_cast<int32_t>(Be16(w)), std::memory_order_relaxed);
        peerJitter_.store(static_cast<int32_t>(Be16(w + 2)), std::memory_order_relaxed);
        break;
    case Letters('L', 'F'):
        config->peerFlags.store(MemoryWord(w), std::memory_order_relaxed);
        break;
    case Letters('L', 'R'): lrByte_.store(w[3], std::memory_order_relaxed); break;
    case Letters('R', 'X'):
        if (h.extWords >= 2) {
            peerMissing_.store(static_cast<int32_t>(Be16(w + 4)), std::memory_order_relaxed);
            peerJitter_.store(static_cast<int32_t>(Be16(w + 6)), std::memory_order_relaxed);
        }
        break;
    default: break;
    }
}

void Receiver::KeepIdentity(const uint8_t* data, int32_t length)
{
    char id[16];
    uint32_t v = Be32(data + 8);
    char digits[12];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    for (int i = 0; i < n; ++i)
        id[i] = digits[n - 1 - i];
    id[n] = '\0';

    const uint32_t seq = identitySeq_.load(std::memory_order_relaxed);
    identitySeq_.store(seq + 1, std::memory_order_relaxed);  // odd: being written
    std::atomic_thread_fence(std::memory_order_release);
    for (int i = 0; i < 16; ++i)
        identityId_[i].store(i <= n ? id[i] : '\0', std::memory_order_relaxed);
    int32_t k = 0;
    if (length > 12 && data[12] != 0) {
        // The name runs to its NUL or the datagram's end, at most 255 bytes; always terminated.
        const int32_t max =
            length - 12 < kIdentityNameBytes - 1 ? length - 12 : kIdentityNameBytes - 1;
        for (; k < max && data[12 + k] != 0; ++k)
            identityName_[k].store(static_cast<char>(data[12 + k]), std::memory_order_relaxed);
    } else {
        for (; k < n; ++k)
            identityName_[k].store(id[k], std::memory_order_relaxed);
    }
    for (; k < kIdentityNameBytes; ++k)
        identityName_[k].store('\0', std::memory_order_relaxed);
    identitySeq_.store(seq + 2, std::memory_order_release);
}

// One pass over the tags: a slot already holding duplicateTag makes the packet a duplicate;
// otherwise the first free slot is claimed, or on a full ring the lowest one (a dummy first).
// A claim that loses a race (the reader took the slot) scans again.
int32_t Receiver::ClaimSlot(uint32_t duplicateTag, bool* duplicate)
{
    PacketRing* ring = &buf_->ring;
    *duplicate = false;
    for (int attempt = 0; attempt < 8; ++attempt) {
        int32_t firstFree = -1;
        int32_t dummy = -1;
        int32_t lowest = -1;
        uint32_t lowestTag = 0;
        for (int32_t i = 0; i < PacketRing::kSlots; ++i) {
            const uint32_t t = ring->tag[i].load(std::memory_order_relaxed);
            if (t == duplicateTag) {
                *duplicate = true;
                return -1;
            }
            if (t == PacketRing::kFree) {
                if (firstFree < 0)
                    firstFree = i;
            } else if (t == PacketRing::kDummy) {
                if (dummy < 0)
                    dummy = i;
            } else if (PacketTagStored(t)) {
                if (lowest < 0 || SequenceBefore(t, lowestTag)) {
                    lowest = i;
                    lowestTag = t;
                }
            }
        }
        if (firstFree >= 0) {
            if (PacketSlotClaim(ring, firstFree, PacketRing::kFree))
                return firstFree;
            continue;
        }
        const int32_t victim = dummy >= 0 ? dummy : lowest;
        if (victim < 0)
            return -1;  // every slot is being written or read: nothing to overwrite
        if (PacketSlotClaim(ring, victim, dummy >= 0 ? PacketRing::kDummy : lowestTag)) {
            if (dummy < 0)
                counters.overwritten.fetch_add(1, std::memory_order_relaxed);
            else
                counters.dummiesOverwritten.fetch_add(1, std::memory_order_relaxed);
            return victim;
        }
    }
    return -1;
}

int Receiver::RcvUDP(const uint8_t* data, int32_t length)
{
    if (buf_ == nullptr || data == nullptr || length < 12)
        return kRcvTooShort;
    const uint32_t ssrc = MemoryWord(data + 8);
    if (sourceLock.load(std::memory_order_relaxed) != 0 &&
        locked_.load(std::memory_order_relaxed) != 0 &&
        ssrc != config->lastSsrc.load(std::memory_order_relaxed)) {
        counters.rejected.fetch_add(1, std::memory_order_relaxed);
        return kRcvOtherSource;
    }
    if (protocol_ == kProtocolOrva) {
        if (data[1] == kOrvaIdentityByte) {
            KeepIdentity(data, length);
            return kRcvStored;
        }
        if (data[1] == kOrvaNotAudioByte)
            return kRcvOrvaPt22;
    }

    RtpHeaderInfo h;
    const bool rtp = IsRtpProtocol(protocol_);
    if (rtp) {
        const int status = ParseRtpHeader(data, length, &h);
        if (status != kRcvStored) {
            counters.rejected.fetch_add(1, std::memory_order_relaxed);
            return status;
        }
        ApplyExtension(data, h);
        // A redundant or late copy of a packet already taken: the ring would only discard it,
        // and the arrival tick must not see it.
        const int32_t next = takenNext_.load(std::memory_order_relaxed);
        if (next >= 0) {
            const uint32_t behind = (static_cast<uint32_t>(next) - h.sequence) & 0xFFFFu;
            if (behind >= 1 && behind <= kLateWindow) {
                counters.late.fetch_add(1, std::memory_order_relaxed);
                config->lastSsrc.store(ssrc, std::memory_order_relaxed);
                locked_.store(1, std::memory_order_relaxed);
                return kRcvStored;
            }
        }
    } else {
        // Not RTP: the whole datagram is the payload, numbered by the receiver's own counter.
        h.ssrc = ssrc;
        h.sequence = ownSequence_;
        ownSequence_ = static_cast<uint16_t>((ownSequence_ + 1u) % 65535u);
        h.payloadType = 0xFF;
        h.payloadOffset = 0;
        h.payloadLength = length < kMaxPayloadBytes ? length : kMaxPayloadBytes;
        h.extOffset = -1;
        h.extWords = 0;
    }

    const uint32_t tag = static_cast<uint32_t>(h.sequence) + 1u;
    bool duplicate = false;
    const int32_t slot = ClaimSlot(tag, &duplicate);
    if (duplicate) {
        if (tag == sampledTag_)
            ++sampledDuplicates_;
        counters.duplicates.fetch_add(1, std::memory_order_relaxed);
    } else if (slot < 0) {
        counters.ringBusy.fetch_add(1, std::memory_order_relaxed);
    } else {
        // The duplicate sampler follows one sequence number per window and reports how many
        // copies of it arrived; the window lasts two seconds per copy seen (at least one).
        if (--sampleCountdown_ <= 0) {
            lastWindowDuplicates_.store(sampledDuplicates_, std::memory_order_relaxed);
            const int32_t perWindow = sampledDuplicates_ > 1 ? sampledDuplicates_ : 1;
            sampleCountdown_ = perWindow * pps_.load(std::memory_order_relaxed) * 2;
            sampledTag_ = tag;
            sampledDuplicates_ = 0;
        }
        PacketRing* ring = &buf_->ring;
        std::memcpy(ring->data[slot], data + h.payloadOffset, static_cast<size_t>(h.payloadLength));
        ring->length[slot] = h.payloadLength;
        ring->payloadType[slot] = h.payloadType;
        PacketSlotPublish(ring, slot, tag);
        counters.stored.fetch_add(1, std::memory_order_relaxed);
        if (h.payloadLength > 0)
            Tick(h.sequence);
    }
    if (rtp) {
        config->lastSsrc.store(ssrc, std::memory_order_relaxed);
        locked_.store(1, std::memory_order_relaxed);
    }
    if (slot < 0)
        return kRcvStored;
    if (prebuffering_.load(std::memory_order_acquire) != 0)
        WomDoneMsg();
    return h.payloadLength == 0 ? kRcvEmpty : kRcvStored;
}

void Receiver::Tick(uint16_t sequence)
{
    const int64_t now = Ticks();
    if (!tickStarted_) {
        tickStarted_ = true;
        peakQ8_.store(-256, std::memory_order_relaxed);
        smoothedQ8_ = 0;
        lastInterArrival_ = 0;
        breaks_.store(0, std::memory_order_relaxed);
        peakTime_ = decayTime_ = now;
        tickSequence_ = sequence;
        lastArrival_ = now;
        return;
    }
    if (sequence == tickSequence_)
        return;  // a copy: not even its arrival time counts
    if (sequence == static_cast<uint16_t>(tickSequence_ + 1u)) {
        int64_t d = now - lastArrival_;
        if (d > kInterArrivalCapTicks)
            d = kInterArrivalCapTicks;
        if (d < 0)
            d = 0;
        const int32_t interArrival = static_cast<int32_t>(d);
        int32_t deviation = interArrival - lastInterArrival_;
        if (deviation < 0)
            deviation = -deviation;
        lastInterArrival_ = interArrival;
        const int32_t devQ8 = deviation * 256;
        // Rises at once, falls by 1/20 of the distance per packet.
        if (devQ8 > smoothedQ8_)
            smoothedQ8_ = devQ8;
        else
            smoothedQ8_ += (devQ8 - smoothedQ8_) / 20;
        int32_t peak = peakQ8_.load(std::memory_order_relaxed);
        if (smoothedQ8_ > peak) {
            peak = smoothedQ8_;
            peakTime_ = now;
        } else if (now - peakTime_ > kPeakAgeTicks) {
            peak = smoothedQ8_;
        }
        peakQ8_.store(peak, std::memory_order_relaxed);
        // Dynamic latency [ms x 256]: the peak beyond the configured extra buffer, at once;
        // then 1/256 less every 1000 ticks; never above the dynamic range.
        int32_t dyn = dynLatencyQ8_.load(std::memory_order_relaxed);
        const int32_t want = peak - extraMs_.load(std::memory_order_relaxed) * 256;
        if (want > dyn) {
            dyn = want;
        } else if (now - decayTime_ >= kDecayPeriodTicks) {
            dyn -= dyn / 256;
            decayTime_ = now;
        }
        const int32_t cap = rangeMs_.load(std::memory_order_relaxed) * 256;
        if (dyn > cap)
            dyn = cap;
        dynLatencyQ8_.store(dyn, std::memory_order_relaxed);
        tickSequence_ = sequence;
    } else {
        breaks_.fetch_add(1, std::memory_order_relaxed);
        tickSequence_ = sequence;
        peakTime_ = now;
    }
    lastArrival_ = now;
}

int32_t Receiver::LowestSequence() const
{
    if (buf_ == nullptr)
        return -1;
    const PacketRing* ring = &buf_->ring;
    int32_t lowest = -1;
    uint32_t lowestTag = 0;
    for (int32_t i = 0; i < PacketRing::kSlots; ++i) {
        const uint32_t t = ring->tag[i].load(std::memory_order_relaxed);
        if (t == PacketRing::kDummy)
            return i;
        if (PacketTagStored(t) && (lowest < 0 || SequenceBefore(t, lowestTag))) {
            lowest = i;
            lowestTag = t;
        }
    }
    return lowest;
}

int32_t Receiver::CountPackets() const
{
    if (buf_ == nullptr)
        return 0;
    int32_t n = 0;
    for (const std::atomic<uint32_t>& t : buf_->ring.tag)
        if (PacketTagHeld(t.load(std::memory_order_relaxed)))
            ++n;
    return n;
}

void Receiver::PushHistory(int32_t sequence)
{
    for (int i = 0; i < 4; ++i)
        history_[i] = history_[i + 1];
    history_[4] = sequence;
    if (sequence >= 0)
        takenNext_.store((sequence + 1) & 0xFFFF, std::memory_order_relaxed);
    bool consecutive = true;
    for (int i = 0; i < 4 && consecutive; ++i)
        consecutive = history_[i] >= 0 && history_[i + 1] == ((history_[i] + 1) & 0xFFFF);
    expectedNext_.store(consecutive ? ((sequence + 1) & 0xFFFF) : -1, std::memory_order_relaxed);
}

void Receiver::ResetHistory()
{
    for (int32_t& h : history_)
        h = -1;
    expectedNext_.store(-1, std::memory_order_relaxed);
    takenNext_.store(-1, std::memory_order_relaxed);
}

int32_t Receiver::TakePacket(uint8_t* destination)
{
    if (buf_ == nullptr)
        return 0;
    PacketRing* ring = &buf_->ring;
    const int32_t expected = expectedNext_.load(std::memory_order_relaxed);
    bool discarded = false;
    for (;;) {
        const int32_t i = LowestSequence();
        if (i < 0) {
            if (!discarded)
                return 0;
            // Only older packets were there: the expected one is missing.
            PushHistory(expected);
            return -1;
        }
        const uint32_t t = ring->tag[i].load(std::memory_order_relaxed);
        if (t == PacketRing::kDummy) {
            if (PacketSlotDrop(ring, i, t))
                return -2;
            continue;
        }
        if (!PacketTagStored(t))
            continue;  // changed hands since the scan
        const int32_t sequence = static_cast<int32_t>(t - 1);
        if (expected >= 0 && sequence != expected) {
            const uint32_t ahead = (static_cast<uint32_t>(sequence - expected)) & 0xFFFFu;
            if (ahead >= 1 && ahead <= 32768) {
                // The expected packet is missing; this one stays for a later call.
                PushHistory(expected);
                return -1;
            }
            if (PacketSlotDrop(ring, i, t))  // older than expected: never played
                counters.discarded.fetch_add(1, std::memory_order_relaxed);
            discarded = true;
            continue;
        }
        if (!PacketSlotBeginTake(ring, i, t))
            continue;
        int32_t n = ring->length[i];
        if (n < 0 || n > PacketRing::kSlotBytes)
            n = 0;
        if (destination != nullptr)
            std::memcpy(destination, ring->data[i], static_cast<size_t>(n));
        takenPayloadType_ = ring->payloadType[i];
        PacketSlotFree(ring, i);
        PushHistory(sequence);
        return n;
    }
}

void Receiver::ResetReceiver()
{
    if (buf_ != nullptr) {
        PacketRing* ring = &buf_->ring;
        for (int32_t i = 0; i < PacketRing::kSlots; ++i) {
            const uint32_t t = ring->tag[i].load(std::memory_order_relaxed);
            if (PacketTagHeld(t))
                PacketSlotDrop(ring, i, t);
        }
    }
    ResetHistory();
}

int32_t Receiver::InsertDummies(int32_t count)
{
    if (buf_ == nullptr || count <= 0)
        return 0;
    PacketRing* ring = &buf_->ring;
    int32_t placed = 0;
    for (int32_t i = 0; i < PacketRing::kSlots && placed < count; ++i) {
        if (ring->tag[i].load(std::memory_order_relaxed) != PacketRing::kFree)
            continue;
        if (!PacketSlotClaim(ring, i, PacketRing::kFree))
            continue;
        ring->length[i] = 0;
        ring->payloadType[i] = 0;
        PacketSlotPublish(ring, i, PacketRing::kDummy);
        ++placed;
    }
    counters.dummies.fetch_add(placed, std::memory_order_relaxed);
    return placed;
}
