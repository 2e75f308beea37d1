// Sample-rate converter: filter design at set-up, integer polyphase conversion.
// Threads: see resampler.h. Set-up may compute in floating point; the conversion calls use
// 32 x 32 -> 64-bit multiply-accumulate only and allocate nothing.
#include "resampler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <numbers>
#include <numeric>

namespace {

// The prototype, in units of one period of the lower rate (tau): the sinc's first zero lies at
// 48000 / 44100 periods, so its cut-off is 22050/48000 of the lower rate (half amplitude), and
// the Hann window reaches zero 8 periods either side of the centre.
constexpr double kCutoffPerPeriod = 44100.0 / 48000.0;  // 2 x 22050 / 48000
constexpr int32_t kHalfWindowPeriods = 8;
// Coefficients are Q28: the 64-bit sum of Q28 x full-scale products stays below 2^61 for any
// row (the absolute taps of a windowed sinc add up to well under 2 x the row's sum).
constexpr int kCoeffShift = 28;
constexpr int64_t kCoeffOne = int64_t{1} << kCoeffShift;

// The earlier stored table: 7681 taps, 480 per period of the lower rate at 48 kHz, so that
// Z = 23040000 / 44100 taps lie between zero crossings.
constexpr int32_t kProtoCentre = 3840;
constexpr double kProtoAmplitude = 27658.7;
constexpr double kProtoStepsPerPeriod = 480.0;

double Prototype(double tau)
{
    const double a = std::fabs(tau);
    if (a >= kHalfWindowPeriods)
        return 0.0;
    const double x = std::numbers::pi * kCutoffPerPeriod * tau;
    const double sinc = x == 0.0 ? 1.0 : std::sin(x) / x;
    return sinc * (0.5 + 0.5 * std::cos(std::numbers::pi * tau / kHalfWindowPeriods));
}

struct Geometry {
    int32_t phaseCount;  // L
    int32_t phaseStep;   // S
    int32_t leadFrames;
    int32_t taps;
    int32_t rows;
};

int CheckRates(int32_t inputRate, int32_t outputRate)
{
    if (inputRate <= 0 || outputRate <= 0 || inputRate > kSrcMaxRate || outputRate > kSrcMaxRate)
        return kSrcBadRate;
    const int64_t hi = std::max(inputRate, outputRate);
    const int64_t lo = std::min(inputRate, outputRate);
    if (hi > lo * kSrcMaxRatio)
        return kSrcBadRate;
    return kSrcOk;
}

// Rates must have passed CheckRates.
Geometry MakeGeometry(int32_t inputRate, int32_t outputRate)
{
    Geometry g;
    const int32_t d = std::gcd(inputRate, outputRate);
    g.phaseCount = outputRate / d;
    g.phaseStep = inputRate / d;
    // Half window in input frames: 8 periods of the lower rate, ceil(8 x in / min(in, out)).
    const int64_t lower = std::min(inputRate, outputRate);
    const int32_t half =
        static_cast<int32_t>((int64_t{kHalfWindowPeriods} * inputRate + lower - 1) / lower);
    // The output instant lies at lead + f (0 <= f < 1) from the read position, and the window
    // covers (lead + f - half, lead + f + half): with lead = half - 1 that is taps 0 .. 2 half - 1.
    g.leadFrames = half - 1;
    g.taps = 2 * half;
    g.rows = std::min(g.phaseCount, kSrcMaxPhases);
    return g;
}

bool Ready(const SrcState* s)
{
    return s->phaseCount > 0 && s->coeffs != nullptr;
}

int32_t ClampToInt32Frame(int64_t v)
{
    return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v);
}

void FillCoefficients(SrcState* s, const Geometry& g)
{
    // tau per input frame: 1 from a rate at or below the output rate; out / in from a higher one.
    const double tauPerFrame =
        s->inputRate <= s->outputRate ? 1.0 : static_cast<double>(s->outputRate) / s->inputRate;
    double row[2 * kHalfWindowPeriods * kSrcMaxRatio];
    for (int32_t r = 0; r < g.rows; ++r) {
        // Each row stands for the phases that map onto it; a reduced set of rows takes the middle
        // of its span, so no phase is more than half a row away.
        const double f =
            g.rows == g.phaseCount ? static_cast<double>(r) / g.phaseCount : (r + 0.5) / g.rows;
        double sum = 0.0;
        for (int32_t k = 0; k < g.taps; ++k) {
            row[k] = Prototype((k - g.leadFrames - f) * tauPerFrame);
            sum += row[k];
        }
        int32_t* c = s->coeffs + static_cast<int64_t>(r) * g.taps;
        int64_t total = 0;
        int32_t peak = 0;
        for (int32_t k = 0; k < g.taps; ++k) {
            c[k] = static_cast<int32_t>(std::lround(row[k] / sum * static_cast<double>(kCoeffOne)));
            total += c[k];
            if (c[k] > c[peak])
                peak = k;
        }
        // Rounding leaves the row a few units off 1.0; the largest tap takes the rest, so the
        // gain at 0 Hz is exactly 1 in every phase.
        c[peak] += static_cast<int32_t>(kCoeffOne - total);
    }
}

int SetUp(SrcState* s, int32_t inputRate, int32_t outputRate, int32_t channels, bool mayAllocate)
{
    s->phaseCount = 0;  // not ready until the set-up completes
    int status = CheckRates(inputRate, outputRate);
    if (status != kSrcOk)
        return status;
    if (channels < 1 || channels > kSrcMaxChannels)
        return kSrcBadChannels;
    const Geometry g = MakeGeometry(inputRate, outputRate);
    const int32_t needCoeffs = g.rows * g.taps;
    // The own buffer holds at least the lead and one output's taps.
    const int32_t needInput = (g.taps + 1) * channels;

    if (needCoeffs > s->coeffCapacity) {
        if (!mayAllocate || s->reserved)
            return kSrcNoRoom;
        delete[] s->coeffs;
        s->coeffs = new (std::nothrow) int32_t[needCoeffs];
        s->coeffCapacity = s->coeffs ? needCoeffs : 0;
        if (!s->coeffs)
            return kSrcNoMemory;
    }
    if (needInput > s->inputCapacity) {
        if (!mayAllocate || s->reserved)
            return kSrcNoRoom;
        delete[] s->input;
        const int32_t size = std::max(needInput, kSrcDefaultInputSamples);
        s->input = new (std::nothrow) int32_t[size];
        s->inputCapacity = s->input ? size : 0;
        if (!s->input)
            return kSrcNoMemory;
    }

    s->inputRate = inputRate;
    s->outputRate = outputRate;
    s->channels = channels;
    s->phaseStep = g.phaseStep;
    s->phase = 0;
    s->taps = g.taps;
    s->leadFrames = g.leadFrames;
    s->rows = g.rows;
    FillCoefficients(s, g);
    // Silence ahead of the first frame, so that output frame 0 lies on it.
    std::memset(s->input, 0, sizeof(int32_t) * g.leadFrames * channels);
    s->bufferedFrames = g.leadFrames;
    s->readFrame = 0;
    s->phaseCount = g.phaseCount;
    return kSrcOk;
}

// Result of one output frame: round, then saturate at the converter's clamp.
inline int32_t Finish(int64_t acc)
{
    const int64_t v = (acc + (kCoeffOne >> 1)) >> kCoeffShift;
    if (v > kSrcClamp)
        return kSrcClamp;
    if (v < -kSrcClamp)
        return -kSrcClamp;
    return static_cast<int32_t>(v);
}

inline const int32_t* RowFor(const SrcState* s, int32_t phase)
{
    int64_t row = phase;
    if (s->rows != s->phaseCount)
        row = static_cast<int64_t>(phase) * s->rows / s->phaseCount;
    return s->coeffs + row * s->taps;
}

// kChannels 1 and 2 are unrolled by the compiler; 0 means "channels at run time".
template <int kChannels>
inline void MakeFrame(const int32_t* c, const int32_t* x, int32_t taps, int32_t* out, int32_t ch)
{
    if constexpr (kChannels == 1) {
        int64_t acc = 0;
        for (int32_t k = 0; k < taps; ++k)
            acc += static_cast<int64_t>(c[k]) * x[k];
        out[0] = Finish(acc);
    } else if constexpr (kChannels == 2) {
        int64_t a0 = 0;
        int64_t a1 = 0;
        for (int32_t k = 0; k < taps; ++k) {
            a0 += static_cast<int64_t>(c[k]) * x[2 * k];
            a1 += static_cast<int64_t>(c[k]) * x[2 * k + 1];
        }
        out[0] = Finish(a0);
        out[1] = Finish(a1);
    } else {
        int64_t acc[kSrcMaxChannels] = {};
        for (int32_t k = 0; k < taps; ++k) {
            const int64_t ck = c[k];
            const int32_t* xk = x + k * ch;
            for (int32_t j = 0; j < ch; ++j)
                acc[j] += ck * xk[j];
        }
        for (int32_t j = 0; j < ch; ++j)
            out[j] = Finish(acc[j]);
    }
}

// Makes outFrames frames from in, which the caller has checked holds enough input. Returns the
// frames consumed.
template <int kChannels>
int32_t Run(SrcState* s, const int32_t* in, int32_t* out, int32_t outFrames, int32_t ch)
{
    const int32_t l = s->phaseCount;
    const int32_t wholeStep = s->phaseStep / l;
    const int32_t restStep = s->phaseStep % l;
    int32_t phase = s->phase;
    int32_t pos = 0;
    for (int32_t n = 0; n < outFrames; ++n) {
        MakeFrame<kChannels>(RowFor(s, phase),
                             in + static_cast<ptrdiff_t>(pos) * ch,
                             s->taps,
                             out + static_cast<ptrdiff_t>(n) * ch,
                             ch);
        pos += wholeStep;
        phase += restStep;
        if (phase >= l) {
            phase -= l;
            ++pos;
        }
    }
    s->phase = phase;
    return pos;
}

// Output frames that inFrames input frames allow, keeping the reserve, at most cap.
int32_t FramesAvailable(const SrcState* s, int32_t inFrames, int32_t cap)
{
    if (inFrames < s->taps || cap <= 0)
        return 0;
    // Output n reads up to floor((phase + n S) / L) + taps - 1: the largest n with that below
    // inFrames, plus one.
    const int64_t room = static_cast<int64_t>(inFrames - s->taps + 1) * s->phaseCount - 1;
    const int64_t n = (room - s->phase) / s->phaseStep + 1;
    return static_cast<int32_t>(std::min<int64_t>(n, cap));
}

int32_t Dispatch(SrcState* s, const int32_t* in, int32_t* out, int32_t frames, int32_t ch)
{
    switch (ch) {
    case 1: return Run<1>(s, in, out, frames, 1);
    case 2: return Run<2>(s, in, out, frames, 2);
    default: return Run<0>(s, in, out, frames, ch);
    }
}

int32_t ConvertExact(
    SrcState* s, const int32_t* in, int32_t inFrames, int32_t* out, int32_t outFrames, int32_t ch)
{
    if (!Ready(s))
        return kSrcNotReady;
    if (ch < 1 || ch > kSrcMaxChannels)
        return kSrcBadChannels;
    if (outFrames < 0 || inFrames < 0 || (outFrames > 0 && (!in || !out)))
        return kSrcBadCount;
    if (inFrames < SrcInputFramesNeeded(s, outFrames))
        return kSrcShortInput;
    return Dispatch(s, in, out, outFrames, ch);
}

int32_t ConvertShared(SrcState* s,
                      const int32_t* in,
                      int32_t inFrames,
                      int32_t* out,
                      int32_t outCapacity,
                      int32_t* made,
                      int32_t ch)
{
    if (made)
        *made = 0;
    if (!Ready(s))
        return kSrcNotReady;
    if (ch < 1 || ch > kSrcMaxChannels)
        return kSrcBadChannels;
    if (!made || inFrames < 0 || outCapacity < 0 || (inFrames > 0 && (!in || !out)))
        return kSrcBadCount;
    const int32_t n = FramesAvailable(s, inFrames, outCapacity);
    *made = n;
    return Dispatch(s, in, out, n, ch);
}

}  // namespace

const char* SrcStatusText(int status)
{
    switch (status) {
    case kSrcOk: return "ok";
    case kSrcBadRate: return "sample rate out of range";
    case kSrcBadChannels: return "channel count outside 1 to 8";
    case kSrcBadCount: return "frame count or buffer out of range";
    case kSrcShortInput: return "not enough input frames";
    case kSrcNoRoom: return "rate pair needs more than the reserved storage";
    case kSrcNoMemory: return "out of memory";
    case kSrcNotReady: return "converter not set up";
    default: return "unknown converter status";
    }
}

SrcState::~SrcState()
{
    delete[] coeffs;
    delete[] input;
}

int32_t SrcCoefficientsNeeded(int32_t inputRate, int32_t outputRate)
{
    const int status = CheckRates(inputRate, outputRate);
    if (status != kSrcOk)
        return status;
    const Geometry g = MakeGeometry(inputRate, outputRate);
    return g.rows * g.taps;
}

int32_t SrcCoefficientsBound(int32_t maxInputRate, int32_t outputRate)
{
    const int status = CheckRates(maxInputRate, outputRate);
    if (status != kSrcOk)
        return status;
    // The taps grow with the input rate; the rows are at most min(output rate, kSrcMaxPhases).
    const Geometry g = MakeGeometry(maxInputRate, outputRate);
    return std::min(outputRate, kSrcMaxPhases) * g.taps;
}

int32_t SrcInputSamplesFor(int32_t inputRate,
                           int32_t outputRate,
                           int32_t channels,
                           int32_t outFrames,
                           int32_t appendFrames)
{
    const int status = CheckRates(inputRate, outputRate);
    if (status != kSrcOk)
        return status;
    if (channels < 1 || channels > kSrcMaxChannels)
        return kSrcBadChannels;
    if (outFrames < 1 || appendFrames < 0)
        return kSrcBadCount;
    const Geometry g = MakeGeometry(inputRate, outputRate);
    // The need at the worst phase (L - 1); one frame less may be left over.
    const int64_t need =
        (g.phaseCount - 1 + static_cast<int64_t>(outFrames - 1) * g.phaseStep) / g.phaseCount +
        g.taps;
    const int64_t samples = (need - 1 + appendFrames) * channels;
    return samples > INT32_MAX ? kSrcBadCount : static_cast<int32_t>(samples);
}

int SrcReserve(SrcState* s, int32_t coefficientCount, int32_t inputSamples)
{
    if (coefficientCount < 0 || inputSamples < 0)
        return kSrcBadCount;
    delete[] s->coeffs;
    delete[] s->input;
    s->coeffs = new (std::nothrow) int32_t[std::max(coefficientCount, 1)];
    s->input = new (std::nothrow) int32_t[std::max(inputSamples, 1)];
    s->phaseCount = 0;
    s->bufferedFrames = s->readFrame = 0;
    if (!s->coeffs || !s->input) {
        delete[] s->coeffs;
        delete[] s->input;
        s->coeffs = s->input = nullptr;
        s->coeffCapacity = s->inputCapacity = 0;
        s->reserved = false;
        return kSrcNoMemory;
    }
    s->coeffCapacity = coefficientCount;
    s->inputCapacity = inputSamples;
    s->reserved = true;
    return kSrcOk;
}

int SrcInit(SrcState* s, int32_t inputRate, int32_t outputRate, int32_t channels)
{
    return SetUp(s, inputRate, outputRate, channels, true);
}

int SrcInitReserved(SrcState* s, int32_t inputRate, int32_t outputRate, int32_t channels)
{
    return SetUp(s, inputRate, outputRate, channels, false);
}

int32_t SrcInputFramesNeeded(const SrcState* s, int32_t outFrames)
{
    if (outFrames <= 0 || !Ready(s))
        return 0;
    const int64_t last =
        (s->phase + static_cast<int64_t>(outFrames - 1) * s->phaseStep) / s->phaseCount;
    return ClampToInt32Frame(last + s->taps);
}

int32_t
SrcConvertMono(SrcState* s, const int32_t* in, int32_t inFrames, int32_t* out, int32_t outFrames)
{
    return ConvertExact(s, in, inFrames, out, outFrames, 1);
}

int32_t
SrcConvertStereo(SrcState* s, const int32_t* in, int32_t inFrames, int32_t* out, int32_t outFrames)
{
    return ConvertExact(s, in, inFrames, out, outFrames, 2);
}

int32_t SrcConvertMulti(SrcState* s,
                        const int32_t* in,
                        int32_t inFrames,
                        int32_t* out,
                        int32_t outFrames,
                        int32_t channels)
{
    return ConvertExact(s, in, inFrames, out, outFrames, channels);
}

int32_t SrcConvertMonoShared(SrcState* s,
                             const int32_t* in,
                             int32_t inFrames,
                             int32_t* out,
                             int32_t outCapacity,
                             int32_t* made)
{
    return ConvertShared(s, in, inFrames, out, outCapacity, made, 1);
}

int32_t SrcConvertStereoShared(SrcState* s,
                               const int32_t* in,
                               int32_t inFrames,
                               int32_t* out,
                               int32_t outCapacity,
                               int32_t* made)
{
    return ConvertShared(s, in, inFrames, out, outCapacity, made, 2);
}

int32_t SrcConvertMultiShared(SrcState* s,
                              const int32_t* in,
                              int32_t inFrames,
                              int32_t* out,
                              int32_t outCapacity,
                              int32_t* made,
                              int32_t channels)
{
    return ConvertShared(s, in, inFrames, out, outCapacity, made, channels);
}

int32_t* SrcInputSpace(SrcState* s, int32_t* freeFrames)
{
    if (freeFrames)
        *freeFrames = 0;
    if (!Ready(s))
        return nullptr;
    const int32_t ch = s->channels;
    if (s->readFrame > 0) {
        const int32_t held = s->bufferedFrames - s->readFrame;
        std::memmove(s->input, s->input + s->readFrame * ch, sizeof(int32_t) * held * ch);
        s->bufferedFrames = held;
        s->readFrame = 0;
    }
    if (freeFrames)
        *freeFrames = s->inputCapacity / ch - s->bufferedFrames;
    return s->input + s->bufferedFrames * ch;
}

int SrcCommitInput(SrcState* s, int32_t frames)
{
    if (!Ready(s))
        return kSrcNotReady;
    if (frames < 0 || frames > s->inputCapacity / s->channels - s->bufferedFrames)
        return kSrcBadCount;
    s->bufferedFrames += frames;
    return kSrcOk;
}

int SrcAppendInput(SrcState* s, const int32_t* frames, int32_t count)
{
    int32_t room = 0;
    int32_t* dst = SrcInputSpace(s, &room);
    if (!dst)
        return kSrcNotReady;
    if (count < 0 || count > room || (count > 0 && !frames))
        return kSrcBadCount;
    std::memcpy(dst, frames, sizeof(int32_t) * count * s->channels);
    s->bufferedFrames += count;
    return kSrcOk;
}

int32_t SrcConvertBuffered(SrcState* s, int32_t* out, int32_t outFrames)
{
    if (!Ready(s))
        return kSrcNotReady;
    if (outFrames < 0 || (outFrames > 0 && !out))
        return kSrcBadCount;
    if (SrcHeldFrames(s) < SrcInputFramesNeeded(s, outFrames))
        return 0;
    s->readFrame += Dispatch(s, s->input + s->readFrame * s->channels, out, outFrames, s->channels);
    return outFrames;
}

int32_t SrcConvertBufferedAll(SrcState* s, int32_t* out, int32_t outCapacity)
{
    if (!Ready(s))
        return kSrcNotReady;
    if (outCapacity < 0 || (outCapacity > 0 && !out))
        return kSrcBadCount;
    const int32_t n = FramesAvailable(s, SrcHeldFrames(s), outCapacity);
    s->readFrame += Dispatch(s, s->input + s->readFrame * s->channels, out, n, s->channels);
    return n;
}

int32_t SrcPrototypeTap(int32_t i)
{
    if (i < 0 || i > 2 * kProtoCentre)
        return 0;
    // trunc, as the stored table held it.
    return static_cast<int32_t>(kProtoAmplitude *
                                Prototype((i - kProtoCentre) / kProtoStepsPerPeriod));
}
