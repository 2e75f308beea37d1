// Signal processing building blocks of the engine: the gain laws, the peak limiter, the input
// stage (DC blocker, low-cut, input gains, limiter, overload detection), the level meters with
// their LED-step tables and the channel copy and mix helpers.
//
// Samples are int32 with full scale at 2^31. Mix results are formed in 64 bits; a limiter input
// is a mix result in units of 256 sample steps (full scale 2^23), the limiter output a sample.
//
// Threads: everything here runs on the thread that owns the state it is given (the audio device
// thread for the input stage, the meters and the mix functions), except where a function says
// otherwise. Nothing allocates, locks or waits.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine_config.h"

// ---- gain laws

// Q10 input gain (1.0 = 1024) of a dB value: 0 when the input is off, for -60 dB and below and
// for NaN or infinite values; else floor(10^((dB + makeUpDb) / 20) x 1024), at most
// kMaxInputGainQ10. makeUpDb is the filter's make-up gain, passed as 0 while the filter is off.
constexpr int32_t kUnityQ10 = 1024;
// +60 dB: a microphone fader never goes near it, and y x gain stays far inside 64 bits.
constexpr int32_t kMaxInputGainQ10 = 1 << 20;
int32_t InputGainQ10FromDb(double db, double makeUpDb, bool inputOn);

// ---- limiter

// Follower of one mixing context: the largest recent magnitude, in units of 256 sample steps.
using LimiterPeak = uint32_t;

// Above this follower value the table gain applies: 0x7E0000 x 256 = 0x7E000000, -0.07 dBFS.
constexpr uint32_t kLimiterThreshold = 0x7E0000;
constexpr int kLimiterTableSize = 4096;
// Entry i = floor(0x3E0000 / (126 + 4 i)) << 16: a Q31 gain that holds a follower of
// 0x7E0000 + i x 2^18 at 0x7C0000 after the final x 2.
struct LimiterTable {
    int32_t v[kLimiterTableSize];
};
extern const LimiterTable kLimiterTable;

// One limiter step on a mix result v (units of 256 sample steps); returns the sample. Results up
// to 0x7E0000 in magnitude pass unchanged while the follower stays below the threshold.
// Inputs beyond the table's last step are first clamped there, so the output never wraps.
int32_t LimitValue(int64_t v, LimiterPeak* peak);
// The same for a stereo pair: one follower on the larger magnitude, one gain for both.
void LimitPair(int64_t l, int64_t r, LimiterPeak* peak, int32_t* outL, int32_t* outR);

// ---- mix functions (Q24 gains: 1.0 = 2^24; v = (gainA x a + gainB x b) >> 32, then the limiter)

// One channel, count samples. A null source counts as silence; dst may be a or b.
void MixMono(int32_t* dst,
             const int32_t* a,
             int32_t gainA,
             const int32_t* b,
             int32_t gainB,
             int32_t count,
             LimiterPeak* peak);
// Two interleaved channels, frames frames; gains: a left, a right, b left, b right.
void MixStereo(int32_t* dst,
               const int32_t* a,
               int32_t gainAL,
               int32_t gainAR,
               const int32_t* b,
               int32_t gainBL,
               int32_t gainBR,
               int32_t frames,
               LimiterPeak* peak);
// Any channel count: count samples, one gain per source.
void MixMulti(int32_t* dst,
              const int32_t* a,
              int32_t gainA,
              const int32_t* b,
              int32_t gainB,
              int32_t count,
              LimiterPeak* peak);
// One source, one gain, count samples through the limiter.
void Limit(int32_t* dst, const int32_t* src, int32_t gain, int32_t count, LimiterPeak* peak);
// One stereo source with a left and a right gain through one follower.
void MixStereoCross(int32_t* dst,
                    const int32_t* src,
                    int32_t gainL,
                    int32_t gainR,
                    int32_t frames,
                    LimiterPeak* peak);

// ---- channel helpers (frames of interleaved samples; destination and source never overlap)

// Equal counts: a copy; 1 -> 2: each sample twice; 2 -> 1: (l >> 1) + (r >> 1); fewer
// destination channels: the first ones; more: the source channels first, the rest zero.
void CopyChannels(
    int32_t* dst, int dstChannels, const int32_t* src, int srcChannels, int32_t frames);
// dst has two channels: left = (l >> 1) + (r >> 1) of dst; right = the source sample (one
// source channel) or (l >> 1) + (r >> 1) of the source.
void MixIntoStereo(int32_t* dst, const int32_t* src, int srcChannels, int32_t frames);
// Half-level mix: dst = (dst >> 1) + (src >> 1) per channel; one source channel feeds every
// destination channel; two into one: (dst >> 1) + (l >> 2) + (r >> 2). Other layouts mix each
// destination channel with the last source channel at or below its index.
void MixChannelsHalf(
    int32_t* dst, int dstChannels, const int32_t* src, int srcChannels, int32_t frames);

// |x| without overflow: the most negative sample has magnitude 2^31.
inline uint32_t Magnitude(int32_t x)
{
    return x < 0 ? 0u - static_cast<uint32_t>(x) : static_cast<uint32_t>(x);
}

// ---- input stage

constexpr int kFilterBands = 3;
constexpr int32_t kBandOff = 0;
constexpr int32_t kBandLowCut = 10;
// A captured sample above this magnitude (-0.9 dBFS) lights the channel's overload indicator.
constexpr uint32_t kOverloadThreshold = 0x72FF0000;

// One band as designed: a low-cut keeps its frequency and damping coefficients in [0] and [1];
// a band that passes the signal has only its last coefficient, 1.0.
struct FilterBand {
    int32_t type = kBandOff;
    int32_t coeffQ28[5] = {};
};

struct FilterDesign {
    FilterBand band[kFilterBands];
    int32_t makeUpDb = 0;
    bool filterOn = false;
    bool processingOn = false;
};

// Designs the bands for inputRate. A low-cut whose frequency is 0, at or above rate / 2 pi
// (where the state-variable form approaches instability, which sets in near rate / 6), or a rate
// of 0 passes the signal; so do band types other than 10. No NaN can reach a coefficient.
FilterDesign DesignInputFilter(const FilterSettings& settings, int32_t inputRate);

// The input stage of the device thread, with the design the GUI thread publishes through a
// sequence lock: PublishDesign (GUI) never waits; FilterApply picks a complete design up at the
// start of a block and clears the filter states when it does.
struct InputStage {
    static constexpr int kWords = kFilterBands * 6 + 3;
    std::atomic<uint32_t> seq{0};  // odd while the GUI writes; release on the even store
    std::atomic<int32_t> shared[kWords] = {};  // the published design, packed

    // ---- device thread only
    FilterDesign active;
    uint32_t activeSeq = 0;
    int64_t dcAcc[8] = {};  // DC-blocker accumulators; 64-bit: they settle near 4 x the DC level
    int64_t state[kFilterBands][8][2] = {};  // low-cut integrators per band and channel
    LimiterPeak follower[2] = {};

    // Overload hold counters [samples]; the device thread writes, the meter reader polls.
    // Relaxed: each counter stands alone.
    std::atomic<int32_t> overload[8] = {};
};

// GUI thread: publishes a design for the device thread. Single writer.
void PublishDesign(InputStage* s, const FilterDesign& design);
// Device thread: processes count frames of channels (1..8) samples from in into out (they may be
// the same buffer). gainQ10: the two input gains; inputRate: the overload hold time.
void FilterApply(InputStage* s,
                 const int32_t gainQ10[2],
                 int32_t inputRate,
                 int channels,
                 const int32_t* in,
                 int32_t count,
                 int32_t* out);

// ---- meters

constexpr int kMeterReaders = 4;
constexpr int kMeterChannels = 8;

// One meter channel. The level and the hold countdown belong to the device thread; the held
// peak and the per-reader maxima are published with relaxed stores (each word stands alone);
// a reader sets its reset flag after reading, the device thread clears it.
struct MeterRecord {
    uint32_t level = 0;    // Q31 (magnitude, up to 2^31)
    int64_t holdLeft = 0;  // [samples]
    std::atomic<uint32_t> heldPeak{0};
    std::atomic<uint32_t> maximum[kMeterReaders] = {};
    std::atomic<bool> reset[kMeterReaders] = {};
};

// Attack and release divisors of one side; set only while the device thread is out.
struct MeterTimes {
    int32_t attack = 1;
    int32_t release = 16000;
    int32_t holdSamples = 0;  // [samples] the held peak stays: one second at the side's rate
    // Another thread asks for the records to be cleared; MeterRun does it at its next block.
    // Relaxed: the flag stands alone.
    std::atomic<bool> clear{false};
};

// Divisors for rate and the times in ms: rate x ms / 1000 + 1; without a rate 1 and 16000.
void SetMeterTimes(MeterTimes* t, int32_t rate, int32_t attackMs, int32_t releaseMs);
// Clears the records and sets every reader's reset flag (only while the device thread is out).
void ClearMeters(MeterRecord* m, int channels);
// Device thread: runs count frames of channels (1..8) interleaved samples through the meters.
void MeterRun(MeterRecord* m, MeterTimes& t, const int32_t* samples, int channels, int32_t count);

// LED step of a Q31 level: 0 at full scale, 0.5 dB a step down to -30 dB (60), 2.5 dB a step
// below, 79 for silence.
int32_t MeterDbIndex(uint32_t levelQ31);
// The LED-step tables of MeterDbIndex, indexed by the top 16 bits of a level (B below 256, A by
// those bits >> 6 above).
extern const uint8_t kMeterTableA[512];
extern const uint8_t kMeterTableB[256];

// ---- byte order

inline uint16_t Swap16(uint16_t v)
{
    return static_cast<uint16_t>((v >> 8) | (v << 8));
}
inline uint32_t Swap32(uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}
