// Receiver latency control: pre-buffering on the datagram worker, then the output side's pull
// that fills decoded buffers and keeps the waiting packets near the jitter target.
// Threads: WomDoneMsg on the datagram worker while the pre-buffering flag is set;
// GetDecodedBuffers on the output thread (or the decode-ahead thread) once it is clear. Decoding
// has one owner at a time; the flag, stored with release as the owner's last act, hands it over.
// Allocates nothing.
#include "decoded_pool.h"
#include "receiver.h"

void Receiver::QueueDecodedInOrder()
{
    // Entries decoded while pre-buffering go to the ready ring oldest first.
    for (;;) {
        DecodedEntry* first = nullptr;
        for (DecodedEntry& e : pool_->entry) {
            if (e.state.load(std::memory_order_relaxed) != DecodedEntry::kDecoded)
                continue;
            if (first == nullptr || static_cast<int32_t>(e.stamp - first->stamp) < 0)
                first = &e;
        }
        if (first == nullptr)
            return;
        pool_->Queue(first);
    }
}

void Receiver::WomDoneMsg()
{
    if (pool_ == nullptr || prebuffering_.load(std::memory_order_acquire) == 0)
        return;
    if (CountPackets() < target_.load(std::memory_order_relaxed)) {
        SetState(kRxBuffering);
        return;
    }
    const int32_t keep = keepReady_.load(std::memory_order_relaxed);
    int32_t decoded = 0;
    for (DecodedEntry& e : pool_->entry) {
        if (decoded >= keep)
            break;
        const uint32_t state = e.state.load(std::memory_order_acquire);
        if (state == DecodedEntry::kDecoded) {
            ++decoded;
            continue;
        }
        if (state != DecodedEntry::kEmpty)
            continue;  // still with the output path from before a restart
        const int32_t oldTarget = target_.load(std::memory_order_relaxed);
        if (pool_->Decode(&e, this) > 0)
            ++decoded;
        const int32_t newTarget = target_.load(std::memory_order_relaxed);
        if (newTarget < oldTarget) {
            // The stream has larger packets than assumed: start the count again and drop the
            // packets beyond the new target.
            for (DecodedEntry& d : pool_->entry) {
                uint32_t seen = DecodedEntry::kDecoded;
                d.state.compare_exchange_strong(
                    seen, DecodedEntry::kEmpty, std::memory_order_relaxed);
            }
            decoded = 0;
            while (CountPackets() > newTarget) {
                SetState(kRxBuffering);
                TakePacket(nullptr);
                counters.skipped.fetch_add(1, std::memory_order_relaxed);
            }
        }
        break;
    }
    restartPending_ = false;  // pre-buffering already: nothing to hand back
    if (decoded < keep)
        return;
    QueueDecodedInOrder();
    resyncWarned_ = false;
    payloadCheck_.store(0, std::memory_order_relaxed);
    counters.alarms.fetch_add(1, std::memory_order_relaxed);
    // Last act of the datagram worker as decoding owner: the output side takes over.
    prebuffering_.store(0, std::memory_order_release);
    if (config->alarm != nullptr)
        config->alarm();
    else
        alarm_.store(1, std::memory_order_release);
}

int32_t Receiver::GetDecodedBuffers(DecodedEntry** list)
{
    if (pool_ == nullptr || list == nullptr || prebuffering_.load(std::memory_order_acquire) != 0)
        return 0;
    SetState(kRxDecoding);
    const int32_t keep = keepReady_.load(std::memory_order_relaxed);

    // After a warning that only one buffer was left, refill a whole ready set at once. (This
    // refill used to run on the datagram worker, beside this thread's own decoding.)
    if (resyncWarned_) {
        int32_t filled = 0;
        for (DecodedEntry& e : pool_->entry) {
            if (filled >= keep || restartPending_ || CountPackets() == 0)
                break;
            if (e.state.load(std::memory_order_acquire) == DecodedEntry::kEmpty &&
                pool_->Fill(&e, this) > 0)
                ++filled;
        }
        resyncWarned_ = false;
    }

    int32_t busy = pool_->CountBusy();
    int32_t waiting = CountPackets();
    for (DecodedEntry& e : pool_->entry) {
        if (busy >= keep || waiting == 0 || restartPending_)
            break;
        if (e.state.load(std::memory_order_acquire) != DecodedEntry::kEmpty)
            continue;
        if (pool_->Fill(&e, this) > 0)
            ++busy;
        waiting = CountPackets();
    }
    buffersInUse_.store(busy + waiting, std::memory_order_relaxed);
    const int32_t n = pool_->Take(list);

    if (payloadCheck_.load(std::memory_order_relaxed) == 0 && !restartPending_) {
        // A deviation from the target must last for about two seconds' worth of taken buffers
        // before it is corrected, and one within the deadband never is.
        const int32_t pps = pps_.load(std::memory_order_relaxed);
        const int32_t target = target_.load(std::memory_order_relaxed);
        const int32_t d = waiting - target;
        const int32_t counter = latencyCounter_.load(std::memory_order_relaxed);
        if (counter > 2 * pps) {
            SetState(kRxBuffering);
            if (d > 0) {
                latencyCounter_.store(0, std::memory_order_relaxed);
                for (int32_t i = 0; i < d; ++i)
                    TakePacket(nullptr);
                counters.skipped.fetch_add(d, std::memory_order_relaxed);
            } else if (d < 0) {
                latencyCounter_.store(0, std::memory_order_relaxed);
                InsertDummies(-d);
            }
        } else if ((d < 0 ? -d : d) < pps / 64 + 2) {
            latencyCounter_.store(0, std::memory_order_relaxed);
        } else {
            latencyCounter_.store(counter + n, std::memory_order_relaxed);
        }
    }

    bool handBack = restartPending_;
    if (!handBack && busy == 1) {
        resyncWarned_ = true;
    } else if (!handBack && busy == 0) {
        // Nothing decoded is left anywhere: empty the ring and pre-buffer from scratch.
        counters.resyncs.fetch_add(1, std::memory_order_relaxed);
        ResetReceiver();
        handBack = true;
    }
    if (handBack) {
        restartPending_ = false;
        // Last act as decoding owner: the datagram worker pre-buffers from here on.
        prebuffering_.store(1, std::memory_order_release);
    }
    return n;
}
