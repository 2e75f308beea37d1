// Signal processing: gain law, limiter, mix and channel helpers, input stage and meters.
// Threads: see dsp.h. The per-sample work is integer multiply, shift and one table look-up.
#include "dsp.h"

#include <cmath>
#include <cstring>

namespace {

// Largest limiter input the table covers: a follower beyond 0x7E0000 + 4096 x 2^18 would index
// past the last step, and the Q31 product of a larger value would no longer fit 64 bits.
constexpr int64_t kLimitInputMax =
    static_cast<int64_t>(kLimiterThreshold) + (static_cast<int64_t>(kLimiterTableSize) << 18) - 1;

// Mix gains are Q24 values of at most +36 dB (2^30); clamping here keeps a sum of two 64-bit
// products inside int64 whatever a caller passes.
constexpr int32_t kMixGainMax = 1 << 30;

inline int32_t ClampGain(int32_t g)
{
    return g > kMixGainMax ? kMixGainMax : (g < -kMixGainMax ? -kMixGainMax : g);
}

inline int64_t ClampLimitInput(int64_t v)
{
    return v > kLimitInputMax ? kLimitInputMax : (v < -kLimitInputMax ? -kLimitInputMax : v);
}

inline uint32_t Follow(uint32_t p, uint32_t mag)
{
    return mag > p ? mag : p - (p >> 13);  // decays by 1/8192 per sample
}

// The table gain for follower p; v unchanged at or below the threshold. The product of a clamped
// value and a Q31 entry stays below 2^62.
inline int64_t ApplyTable(int64_t v, uint32_t p)
{
    if (p > kLimiterThreshold) {
        const uint32_t i = ((p - kLimiterThreshold) >> 18) & (kLimiterTableSize - 1);
        v = ((v * kLimiterTable.v[i]) >> 32) * 2;
    }
    return v;
}

// A limited value is at most 0x7FEE00 in magnitude (the table holds the follower near
// 0x7C0000), so x 256 always fits a sample.
inline int32_t ToSample(int64_t v)
{
    return static_cast<int32_t>(v * 256);
}

inline uint32_t Magnitude64(int64_t v)
{
    return static_cast<uint32_t>(v < 0 ? -v : v);  // |v| <= kLimitInputMax < 2^31
}

}  // namespace

// ---- gain law

int32_t InputGainQ10FromDb(double db, double makeUpDb, bool inputOn)
{
    if (!inputOn || !std::isfinite(db) || !std::isfinite(makeUpDb) || db <= -60.0)
        return 0;
    const double g = std::floor(std::pow(10.0, (db + makeUpDb) / 20.0) * kUnityQ10);
    if (!(g < static_cast<double>(kMaxInputGainQ10)))
        return kMaxInputGainQ10;
    return g > 0.0 ? static_cast<int32_t>(g) : 0;
}

// ---- limiter

int32_t LimitValue(int64_t v, LimiterPeak* peak)
{
    v = ClampLimitInput(v);
    const uint32_t p = Follow(*peak, Magnitude64(v));
    *peak = p;
    return ToSample(ApplyTable(v, p));
}

void LimitPair(int64_t l, int64_t r, LimiterPeak* peak, int32_t* outL, int32_t* outR)
{
    l = ClampLimitInput(l);
    r = ClampLimitInput(r);
    const uint32_t ml = Magnitude64(l);
    const uint32_t mr = Magnitude64(r);
    const uint32_t p = Follow(*peak, ml > mr ? ml : mr);
    *peak = p;
    *outL = ToSample(ApplyTable(l, p));
    *outR = ToSample(ApplyTable(r, p));
}

// ---- mix functions

void MixMono(int32_t* dst,
             const int32_t* a,
             int32_t gainA,
             const int32_t* b,
             int32_t gainB,
             int32_t count,
             LimiterPeak* peak)
{
    MixMulti(dst, a, gainA, b, gainB, count, peak);
}

void MixMulti(int32_t* dst,
              const int32_t* a,
              int32_t gainA,
              const int32_t* b,
              int32_t gainB,
              int32_t count,
              LimiterPeak* peak)
{
    const int64_t ga = ClampGain(gainA);
    const int64_t gb = ClampGain(gainB);
    for (int32_t i = 0; i < count; ++i) {
        const int64_t sa = a != nullptr ? ga * a[i] : 0;
        const int64_t sb = b != nullptr ? gb * b[i] : 0;
        dst[i] = LimitValue((sa + sb) >> 32, peak);
    }
}

void MixStereo(int32_t* dst,
               const int32_t* a,
               int32_t gainAL,
               int32_t gainAR,
               const int32_t* b,
               int32_t gainBL,
               int32_t gainBR,
               int32_t frames,
               LimiterPeak* peak)
{
    const int64_t gal = ClampGain(gainAL);
    const int64_t gar = ClampGain(gainAR);
    const int64_t gbl = ClampGain(gainBL);
    const int64_t gbr = ClampGain(gainBR);
    for (int32_t i = 0; i < frames; ++i) {
        int64_t l = 0;
        int64_t r = 0;
        if (a != nullptr) {
            l += gal * a[2 * i];
            r += gar * a[2 * i + 1];
        }
        if (b != nullptr) {
            l += gbl * b[2 * i];
            r += gbr * b[2 * i + 1];
        }
        LimitPair(l >> 32, r >> 32, peak, &dst[2 * i], &dst[2 * i + 1]);
    }
}

void Limit(int32_t* dst, const int32_t* src, int32_t gain, int32_t count, LimiterPeak* peak)
{
    MixMulti(dst, src, gain, nullptr, 0, count, peak);
}

void MixStereoCross(int32_t* dst,
                    const int32_t* src,
                    int32_t gainL,
                    int32_t gainR,
                    int32_t frames,
                    LimiterPeak* peak)
{
    MixStereo(dst, src, gainL, gainR, nullptr, 0, 0, frames, peak);
}

// ---- channel helpers

void CopyChannels(
    int32_t* dst, int dstChannels, const int32_t* src, int srcChannels, int32_t frames)
{
    if (frames <= 0 || dstChannels <= 0 || srcChannels <= 0)
        return;
    if (dstChannels == srcChannels) {
        std::memcpy(dst, src, static_cast<size_t>(frames) * dstChannels * sizeof(int32_t));
        return;
    }
    if (srcChannels == 1 && dstChannels == 2) {
        for (int32_t i = 0; i < frames; ++i)
            dst[2 * i] = dst[2 * i + 1] = src[i];
        return;
    }
    if (srcChannels == 2 && dstChannels == 1) {
        for (int32_t i = 0; i < frames; ++i)
            dst[i] = (src[2 * i] >> 1) + (src[2 * i + 1] >> 1);
        return;
    }
    for (int32_t i = 0; i < frames; ++i) {
        int32_t* d = dst + static_cast<size_t>(i) * dstChannels;
        const int32_t* s = src + static_cast<size_t>(i) * srcChannels;
        for (int c = 0; c < dstChannels; ++c)
            d[c] = c < srcChannels ? s[c] : 0;
    }
}

void MixIntoStereo(int32_t* dst, const int32_t* src, int srcChannels, int32_t frames)
{
    if (srcChannels <= 0)
        return;
    for (int32_t i = 0; i < frames; ++i) {
        const int32_t* s = src + static_cast<size_t>(i) * srcChannels;
        dst[2 * i] = (dst[2 * i] >> 1) + (dst[2 * i + 1] >> 1);
        dst[2 * i + 1] = srcChannels == 1 ? s[0] : (s[0] >> 1) + (s[1] >> 1);
    }
}

void MixChannelsHalf(
    int32_t* dst, int dstChannels, const int32_t* src, int srcChannels, int32_t frames)
{
    if (dstChannels <= 0 || srcChannels <= 0)
        return;
    for (int32_t i = 0; i < frames; ++i) {
        int32_t* d = dst + static_cast<size_t>(i) * dstChannels;
        const int32_t* s = src + static_cast<size_t>(i) * srcChannels;
        if (srcChannels == 2 && dstChannels == 1) {
            d[0] = (d[0] >> 1) + (s[0] >> 2) + (s[1] >> 2);
            continue;
        }
        for (int c = 0; c < dstChannels; ++c) {
            const int32_t x = s[c < srcChannels ? c : srcChannels - 1];
            d[c] = (d[c] >> 1) + (x >> 1);
        }
    }
}

// ---- input stage

FilterDesign DesignInputFilter(const FilterSettings& settings, int32_t inputRate)
{
    FilterDesign d;
    d.makeUpDb = settings.makeUpDb;
    d.filterOn = settings.filterOn != 0;
    d.processingOn = settings.processingOn != 0;
    // Damping 1.4 in Q28; the frequency coefficient 6.283 x f / rate in Q28. The constant is
    // 2 pi cut to 6.283 on purpose: it is part of the fixed-point law the tests pin bit for bit.
    constexpr double kQ28 = 268435456.0;
    const int32_t damping = static_cast<int32_t>(1.4 * kQ28);
    for (int b = 0; b < kFilterBands; ++b) {
        FilterBand& band = d.band[b];
        const int32_t type = settings.type[b];
        const double coeff =
            inputRate > 0 ? 6.283 * settings.frequencyHz[b] / static_cast<double>(inputRate) : 0.0;
        // The state-variable recursion diverges from a coefficient of about 1.04 (rate / 6) on;
        // a low-cut that high is no low-cut, so from 1.0 on the band passes the signal.
        if (type == kBandLowCut && coeff > 0.0 && coeff < 1.0) {
            band.type = kBandLowCut;
            band.coeffQ28[0] = static_cast<int32_t>(coeff * kQ28);
            band.coeffQ28[1] = damping;
        } else {
            band.type = kBandOff;
            band.coeffQ28[4] = 1 << 28;  // pass-through
        }
    }
    return d;
}

namespace {

void PackDesign(const FilterDesign& d, int32_t* w)
{
    int k = 0;
    for (const FilterBand& b : d.band) {
        w[k++] = b.type;
        for (int32_t c : b.coeffQ28)
            w[k++] = c;
    }
    w[k++] = d.makeUpDb;
    w[k++] = d.filterOn ? 1 : 0;
    w[k++] = d.processingOn ? 1 : 0;
}

void UnpackDesign(const int32_t* w, FilterDesign* d)
{
    int k = 0;
    for (FilterBand& b : d->band) {
        b.type = w[k++];
        for (int32_t& c : b.coeffQ28)
            c = w[k++];
    }
    d->makeUpDb = w[k++];
    d->filterOn = w[k++] != 0;
    d->processingOn = w[k++] != 0;
}

// Sequence-lock read: takes a complete design published since the last one, else keeps the
// active one (a design half written is picked up on the next block).
void AdoptDesign(InputStage* s)
{
    const uint32_t q = s->seq.load(std::memory_order_acquire);  // pairs with the even store
    if (q == s->activeSeq || (q & 1u) != 0)
        return;
    int32_t w[InputStage::kWords];
    for (int i = 0; i < InputStage::kWords; ++i)
        w[i] = s->shared[i].load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (s->seq.load(std::memory_order_relaxed) != q)
        return;
    UnpackDesign(w, &s->active);
    s->activeSeq = q;
    std::memset(s->dcAcc, 0, sizeof s->dcAcc);
    std::memset(s->state, 0, sizeof s->state);
}

}  // namespace

void PublishDesign(InputStage* s, const FilterDesign& design)
{
    int32_t w[InputStage::kWords];
    PackDesign(design, w);
    const uint32_t q = s->seq.load(std::memory_order_relaxed);  // the only writer
    s->seq.store(q + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);  // odd count before the words
    for (int i = 0; i < InputStage::kWords; ++i)
        s->shared[i].store(w[i], std::memory_order_relaxed);
    s->seq.store(q + 2, std::memory_order_release);  // publishes the words
}

void FilterApply(InputStage* s,
                 const int32_t gainQ10[2],
                 int32_t inputRate,
                 int channels,
                 const int32_t* in,
                 int32_t count,
                 int32_t* out)
{
    if (count <= 0 || channels <= 0 || channels > kMeterChannels)
        return;
    AdoptDesign(s);
    int32_t hold[8];
    for (int c = 0; c < 8; ++c) {
        const int32_t h = s->overload[c].load(std::memory_order_relaxed) - count;
        hold[c] = h > 0 ? h : 0;
    }
    const FilterDesign& d = s->active;
    const size_t n = static_cast<size_t>(channels);
    if (!d.filterOn && !d.processingOn) {
        if (out != in)
            std::memmove(out, in, static_cast<size_t>(count) * n * sizeof(int32_t));
    } else {
        int lowCuts[kFilterBands];
        int bands = 0;
        if (d.filterOn)
            for (int b = 0; b < kFilterBands; ++b)
                if (d.band[b].type == kBandLowCut)
                    lowCuts[bands++] = b;
        // Two channels: each its own gain and follower; one or more than two: the first.
        const int64_t g0 = gainQ10[0];
        const int64_t g1 = channels == 2 ? gainQ10[1] : gainQ10[0];
        LimiterPeak* f1 = channels == 2 ? &s->follower[1] : &s->follower[0];
        for (int32_t i = 0; i < count; ++i) {
            for (size_t c = 0; c < n; ++c) {
                const size_t k = static_cast<size_t>(i) * n + c;
                const int32_t x = in[k];
                int64_t y = static_cast<int64_t>(x >> 8) - (s->dcAcc[c] >> 10);
                s->dcAcc[c] += y;
                if (Magnitude(x) > kOverloadThreshold)
                    hold[c] = inputRate;
                for (int j = 0; j < bands; ++j) {
                    const FilterBand& band = d.band[lowCuts[j]];
                    const int64_t freq = band.coeffQ28[0];
                    const int64_t damping = band.coeffQ28[1];
                    int64_t* st = s->state[lowCuts[j]][c];
                    const int64_t hp = y - ((damping * st[0]) >> 32) * 16 - st[1];
                    st[0] += ((freq * hp) >> 32) * 16;
                    st[1] += ((freq * st[0]) >> 32) * 16;
                    y = hp;
                }
                const bool second = c == 1;
                const int64_t v = (y * (second ? g1 : g0)) >> 10;
                out[k] = LimitValue(v, second ? f1 : &s->follower[0]);
            }
        }
        if (channels == 1)
            hold[1] = hold[0];
    }
    for (int c = 0; c < 8; ++c)
        s->overload[c].store(hold[c], std::memory_order_relaxed);
}

// ---- meters

void SetMeterTimes(MeterTimes* t, int32_t rate, int32_t attackMs, int32_t releaseMs)
{
    if (rate <= 0) {
        t->attack = 1;
        t->release = 16000;
        t->holdSamples = 0;
        return;
    }
    t->attack = static_cast<int32_t>(static_cast<int64_t>(rate) * attackMs / 1000 + 1);
    t->release = static_cast<int32_t>(static_cast<int64_t>(rate) * releaseMs / 1000 + 1);
    t->holdSamples = rate;
}

void ClearMeters(MeterRecord* m, int channels)
{
    for (int c = 0; c < channels; ++c) {
        m[c].level = 0;
        m[c].holdLeft = 0;
        m[c].heldPeak.store(0, std::memory_order_relaxed);
        for (int k = 0; k < kMeterReaders; ++k) {
            m[c].maximum[k].store(0, std::memory_order_relaxed);
            m[c].reset[k].store(true, std::memory_order_relaxed);
        }
    }
}

void MeterRun(MeterRecord* m, MeterTimes& t, const int32_t* samples, int channels, int32_t count)
{
    if (t.clear.load(std::memory_order_relaxed) &&
        t.clear.exchange(false, std::memory_order_relaxed))
        ClearMeters(m, kMeterChannels);
    if (count <= 0 || channels <= 0)
        return;
    if (channels > kMeterChannels)
        channels = kMeterChannels;
    const uint32_t attack = t.attack > 0 ? static_cast<uint32_t>(t.attack) : 1u;
    const uint32_t release = t.release > 0 ? static_cast<uint32_t>(t.release) : 1u;
    const size_t n = static_cast<size_t>(channels);
    for (size_t c = 0; c < n; ++c) {
        MeterRecord& r = m[c];
        uint32_t level = r.level;
        uint32_t top = 0;
        for (int32_t i = 0; i < count; ++i) {
            const uint32_t mag = Magnitude(samples[static_cast<size_t>(i) * n + c]);
            if (level < mag)
                level += (mag - level) / attack;
            else
                level -= level / release;
            if (level > top)
                top = level;
        }
        r.level = level;
        for (int k = 0; k < kMeterReaders; ++k) {
            uint32_t mx = r.maximum[k].load(std::memory_order_relaxed);
            // The reader sets its flag after reading; exchange so a flag set meanwhile is kept
            // for the next block rather than lost.
            if (r.reset[k].load(std::memory_order_relaxed) &&
                r.reset[k].exchange(false, std::memory_order_relaxed))
                mx = 0;
            r.maximum[k].store(mx > top ? mx : top, std::memory_order_relaxed);
        }
        uint32_t held = r.heldPeak.load(std::memory_order_relaxed);
        if (top > held) {
            held = top;
            r.holdLeft = t.holdSamples;
        }
        r.holdLeft -= count;
        if (r.holdLeft < 0)
            held = top;
        r.heldPeak.store(held, std::memory_order_relaxed);
    }
}

int32_t MeterDbIndex(uint32_t levelQ31)
{
    uint32_t v = levelQ31 >> 16;
    if (v > 32767)  // a level of exactly 2^31 (the most negative sample)
        v = 32767;
    return v < 256 ? kMeterTableB[v] : kMeterTableA[v >> 6];
}
