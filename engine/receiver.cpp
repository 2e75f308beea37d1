// Receiver: object life, options, the timed receiver state and statistics.
#include "receiver.h"

#include "engine_trace.h"

Receiver::Receiver(EngineConfig* cfg, const EngineClock& clk)
    : config(cfg), clock(clk), startTime100ns_(EngineClockNow100ns(clk))
{}

Receiver::~Receiver()
{
    EngineTrace(kTraceDebug, "receiver: decoder closed");
}

int Receiver::RcvUDP(const uint8_t* data, int32_t length)
{
    (void)data;
    (void)length;
    return -1;
}

void Receiver::SetOption(int32_t id, int32_t value)
{
    if (id == kParamSourceLock)
        sourceLock = value;
    else if (id == kParamJitterWindow)
        jitterWindow = value;
}

int64_t Receiver::Ticks() const
{
    return (EngineClockNow100ns(clock) - startTime100ns_) / kReceiverTick100ns;
}

void Receiver::SetState(uint32_t value)
{
    value &= kRxStateMask;
    const int64_t now = Ticks();
    uint32_t cur = config->state.load(std::memory_order_relaxed);
    for (;;) {
        const uint32_t low = cur & kRxStateMask;
        const int64_t timedSince = timedSince_.load(std::memory_order_relaxed);
        const bool timedRunning = timedSince >= 0;
        uint32_t store = value;
        if (value == kRxReset && low == kRxNoReceive)
            return;
        if (timedRunning && value == kRxDecoding && now - timedSince < kTimedStateTicks)
            return;
        int64_t twoRun = -1;
        if (value == kRxConcealed && timedRunning && (low == kRxConcealed || low == kRxLongLoss)) {
            twoRun = twoRunSince_.load(std::memory_order_relaxed);
            if (twoRun < 0)
                twoRun = now;
            else if (now - twoRun > kTimedStateTicks)
                store = kRxLongLoss;
        }
        const uint32_t next = (cur & ~kRxStateMask) | store;
        if (config->state.compare_exchange_weak(
                cur, next, std::memory_order_relaxed, std::memory_order_relaxed)) {
            const bool timed =
                store == kRxConcealed || store == kRxBuffering || store == kRxLongLoss;
            timedSince_.store(timed ? now : -1, std::memory_order_relaxed);
            twoRunSince_.store(timed ? twoRun : -1, std::memory_order_relaxed);
            return;
        }
    }
}

void Receiver::ResetAll()
{
    SetState(kRxReset);
}

void Receiver::GetStatistics(ReceiveStatistics* rx) const
{
    (void)rx;
}

void Receiver::GetPeerStatus(PeerStatus* peer) const
{
    (void)peer;
}
