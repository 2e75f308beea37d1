// Receiver: object life, options, the timed receiver state and statistics.
// Threads: see receiver.h. The ring is receiver_ring.cpp, latency control receiver_latency.cpp,
// decoding and concealment receiver_decode.cpp.
#include "receiver.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "decoded_pool.h"
#include "engine_trace.h"

const char* RcvStatusText(int status)
{
    switch (status) {
    case kRcvTooShort: return "datagram shorter than an RTP header";
    case kRcvStored: return "stored";
    case kRcvEmpty: return "stored, empty payload (end of stream)";
    case kRcvMalformed: return "datagram shorter than its headers, or bad padding";
    case kRcvTooLong: return "datagram longer than 2047 bytes";
    case kRcvOrvaPt22: return "payload type 22 on protocol 37";
    case kRcvOtherSource: return "another source while the source lock holds";
    case kRcvNotRtp: return "not RTP version 2";
    default: return "unknown receive status";
    }
}

Receiver::Receiver(EngineConfig* cfg, const EngineClock& clk)
    : config(cfg), clock(clk), startTime100ns_(EngineClockNow100ns(clk))
{
    buf_ = new (std::nothrow) Buffers();
    // The receive converter is sized here for any decoded rate up to kMaxDecodedRate and any
    // channel count, so that setting it up on the thread that decodes allocates nothing. A
    // decoded packet holds at most kWorkSamples samples, so the widest input a converter holds is
    // its reserve plus one packet at eight channels.
    const int32_t outRate = cfg->outputRate > 0 ? cfg->outputRate : 48000;
    int32_t inputSamples = 0;
    for (int32_t ch = 1; ch <= kSrcMaxChannels; ++ch) {
        const int32_t n = SrcInputSamplesFor(kMaxDecodedRate, outRate, ch, 1, kWorkSamples / ch);
        if (n > inputSamples)
            inputSamples = n;
    }
    const int32_t coefficients = SrcCoefficientsBound(kMaxDecodedRate, outRate);
    if (coefficients > 0 && inputSamples > 0 &&
        SrcReserve(&src_, coefficients, inputSamples) != kSrcOk)
        EngineTrace(kTraceError, "receiver: no memory for the receive converter");
    for (std::atomic<char>& c : identityId_)
        c.store(0, std::memory_order_relaxed);
    for (std::atomic<char>& c : identityName_)
        c.store(0, std::memory_order_relaxed);
    Init();
}

Receiver::~Receiver()
{
    CloseDecoder();
    EngineTrace(kTraceDebug, "receiver: decoder closed");
    delete buf_;
}

void Receiver::Init()
{
    startTime100ns_ = EngineClockNow100ns(clock);
    timedSince_.store(-1, std::memory_order_relaxed);
    twoRunSince_.store(-1, std::memory_order_relaxed);
    protocol_ = config->protocol;
    outputChannels_ = config->outputChannels;
    if (outputChannels_ < 1 || outputChannels_ > 8)
        outputChannels_ = outputChannels_ < 1 ? 1 : 8;
    outputRate_ = config->outputRate > 0 ? config->outputRate : 48000;
    ownSequence_ = 0;
    ResetLatency();
    ResetHistory();
    if (buf_ != nullptr) {
        PacketRingClear(&buf_->ring);
        std::memset(buf_->conceal, 0, sizeof buf_->conceal);
    }
    concealFrames_ = 0;
    concealChannels_ = 0;
    crossFade_ = false;
    decCodec_ = -1;
    decChannels_ = 0;
    decRate_ = 48000;
    decType_ = -1;
    converting_ = false;
    peerJitter_.store(-1, std::memory_order_relaxed);
    peerMissing_.store(0, std::memory_order_relaxed);
    lrByte_.store(0, std::memory_order_relaxed);
    config->lastSsrc.store(0, std::memory_order_relaxed);
    locked_.store(0, std::memory_order_relaxed);
    SetState(kRxReset);
    // rxRate keeps the profile's requested rate until a decoder is set up.
    config->decodeFlags.fetch_and(~1, std::memory_order_relaxed);
}

// Statistics, latency figures and the hand-over flags as at the start. The decoding thread
// must not run (Init, ResetAll).
void Receiver::ResetLatency()
{
    extraMs_.store(static_cast<int32_t>(config->jitterBuffer & 0xFFFFu), std::memory_order_relaxed);
    rangeMs_.store(static_cast<int16_t>(config->jitterBuffer >> 16), std::memory_order_relaxed);
    tickStarted_ = false;
    lastArrival_ = 0;
    lastInterArrival_ = 0;
    smoothedQ8_ = 0;
    peakQ8_.store(-256, std::memory_order_relaxed);
    peakTime_ = decayTime_ = 0;
    tickSequence_ = 0;
    breaks_.store(0, std::memory_order_relaxed);
    dynLatencyQ8_.store(0, std::memory_order_relaxed);
    sampledTag_ = 0xFFFFFFFFu;
    sampledDuplicates_ = 0;
    sampleCountdown_ = 0;
    lastWindowDuplicates_.store(0, std::memory_order_relaxed);
    pps_.store(20, std::memory_order_relaxed);
    avgFrames_ = 1024;
    keepReady_.store(3, std::memory_order_relaxed);
    target_.store(3, std::memory_order_relaxed);
    latencyCounter_.store(0, std::memory_order_relaxed);
    totalLatencyMs_.store(50, std::memory_order_relaxed);
    buffersInUse_.store(0, std::memory_order_relaxed);
    missing_.store(0, std::memory_order_relaxed);
    consecutiveMissing_ = 0;
    resyncWarned_ = false;
    payloadCheck_.store(1, std::memory_order_relaxed);
    restartPending_ = false;
    alarm_.store(0, std::memory_order_relaxed);
    prebuffering_.store(1, std::memory_order_release);
}

void Receiver::SetOption(int32_t id, int32_t value)
{
    if (id == kParamSourceLock) {
        sourceLock.store(value, std::memory_order_relaxed);
    } else if (id == kParamJitterWindow) {
        jitterWindow.store(value, std::memory_order_relaxed);
        const int32_t pps = pps_.load(std::memory_order_relaxed);
        latencyCounter_.store(2 * pps, std::memory_order_relaxed);
        const int32_t newMin = static_cast<int32_t>(static_cast<uint32_t>(value) & 0xFFFFu);
        const int32_t oldMin = extraMs_.load(std::memory_order_relaxed);
        // A larger minimum is reached at once: the missing time in packets becomes dummies.
        if (newMin > oldMin)
            InsertDummies(static_cast<int32_t>(static_cast<int64_t>(newMin - oldMin) * pps / 1000));
        rangeMs_.store(static_cast<int16_t>(static_cast<uint32_t>(value) >> 16),
                       std::memory_order_relaxed);
        extraMs_.store(newMin, std::memory_order_relaxed);
    }
    // Option 3 (no-receive time) is the engine's own; nothing to do here.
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
    CloseDecoder();
    ResetLatency();  // leaves pre-buffering set: the datagram worker owns decoding again
    peerJitter_.store(-1, std::memory_order_relaxed);
    peerMissing_.store(0, std::memory_order_relaxed);
    lrByte_.store(0, std::memory_order_relaxed);
    SetState(kRxDecoding);
    SetState(kRxReset);
    config->decodeFlags.fetch_and(~1, std::memory_order_relaxed);
    ResetReceiver();
    if (buf_ != nullptr)
        std::memset(buf_->conceal, 0, sizeof buf_->conceal);
    concealFrames_ = 0;
    concealChannels_ = 0;
    crossFade_ = false;
    // A new stream may come from a new source: the lock takes the next accepted SSRC.
    config->lastSsrc.store(0, std::memory_order_relaxed);
    locked_.store(0, std::memory_order_relaxed);
    // Audio decoded while pre-buffering and never queued belongs to the old stream.
    if (pool_ != nullptr)
        for (DecodedEntry& e : pool_->entry) {
            uint32_t decoded = DecodedEntry::kDecoded;
            e.state.compare_exchange_strong(
                decoded, DecodedEntry::kEmpty, std::memory_order_relaxed);
        }
}

int32_t Receiver::PeakDeviation() const
{
    const int32_t peak = peakQ8_.load(std::memory_order_relaxed);
    return peak > 0 ? peak >> 8 : 0;
}

void Receiver::GetStatistics(ReceiveStatistics* rx) const
{
    const int32_t total = totalLatencyMs_.load(std::memory_order_relaxed);
    const int64_t peak = PeakDeviation();
    rx->v[0] = total > 0 ? static_cast<int32_t>(peak * 100 / total) : 0;
    rx->v[1] = breaks_.load(std::memory_order_relaxed);
    rx->v[2] = total;
    rx->v[3] = lastWindowDuplicates_.load(std::memory_order_relaxed);
    rx->v[4] = pps_.load(std::memory_order_relaxed);
    rx->v[5] = buffersInUse_.load(std::memory_order_relaxed);
    rx->v[6] = missing_.load(std::memory_order_relaxed);
    rx->v[7] = extraMs_.load(std::memory_order_relaxed) +
               dynLatencyQ8_.load(std::memory_order_relaxed) / 256;
    rx->v[8] = lrByte_.load(std::memory_order_relaxed);
}

void Receiver::GetPeerStatus(PeerStatus* peer) const
{
    peer->v[0] = peerJitter_.load(std::memory_order_relaxed);
    peer->v[1] = peerMissing_.load(std::memory_order_relaxed);
}

void Receiver::GetPeerIdentity(char id[16], char name[kIdentityNameBytes]) const
{
    // Retry while the datagram worker is (or was, meanwhile) writing: odd or changed sequence.
    for (;;) {
        const uint32_t before = identitySeq_.load(std::memory_order_acquire);
        for (int i = 0; i < 16; ++i)
            id[i] = identityId_[i].load(std::memory_order_relaxed);
        for (int i = 0; i < kIdentityNameBytes; ++i)
            name[i] = identityName_[i].load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if ((before & 1u) == 0 && identitySeq_.load(std::memory_order_relaxed) == before)
            break;
    }
    id[15] = '\0';
    name[kIdentityNameBytes - 1] = '\0';
}
