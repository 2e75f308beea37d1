// Arithmetic shared by the ULCC block coders (ulcc.cpp, ulccs.cpp). The encoders' 32-bit
// two's-complement arithmetic wraps, done in unsigned arithmetic so that it is defined.
#pragma once

#include <cstdint>

namespace ulcc_detail {

inline int32_t Add(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t Sub(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
inline int32_t Mul(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
inline int32_t Abs(int32_t a)
{
    return a < 0 ? Sub(0, a) : a;
}
inline int32_t Max(int32_t a, int32_t b)
{
    return a > b ? a : b;
}

// The low `bits` bits of v as a two's-complement value.
inline int32_t SignExtend(uint32_t v, int32_t bits)
{
    const uint32_t sign = 1u << (bits - 1);
    v &= (sign << 1) - 1u;
    return static_cast<int32_t>(v ^ sign) - static_cast<int32_t>(sign);
}

// The stored weight of an emphasised block (0: not emphasised), in both families.
constexpr int32_t kEmphasisWeight = 7;

// The decoders' output clamp of the smoothing filter: +-134,213,632 (0x7FFF000).
constexpr int64_t kSmoothingClamp = 134213632;
inline int64_t ClampSmoothing(int64_t o)
{
    return o > kSmoothingClamp ? kSmoothingClamp : (o < -kSmoothingClamp ? -kSmoothingClamp : o);
}

// A = max |x[i]| and D = max |x[i] - x[i + 1]| over i = 0 .. n - 2 (the last sample enters only D).
void Analyse(const int32_t* x, int32_t n, int32_t* a, int32_t* d);

// Pre-emphasis y[i] = x[i] + w (x[i] - p) from p = *previous (which becomes x[n - 1]), then the
// start value y[0] += error. Returns M, the largest |y[i + 1] - y[i]| over i = 0 .. n - 2.
int32_t
Emphasise(const int32_t* x, int32_t n, int32_t w, int32_t* previous, int32_t error, int32_t* y);

// x / (w + 1) truncated toward zero, w a weight field (0 .. 15): the weights a coder writes, 0
// and 7, take a shift.
inline int64_t DivideByWeight(int64_t x, int32_t w)
{
    if (w == 0)
        return x;
    if (w == 7)
        return (x + ((x >> 63) & 7)) >> 3;
    return x / (w + 1);
}

// One quantiser's step q and its multiples j q, j = 1 .. Reach, for codes -Reach .. Reach - 1.
template <int32_t Reach = 8> struct QuantiserSteps {
    explicit QuantiserSteps(int32_t step) : q(step), h(step >> 1)
    {
        for (int32_t j = 0; j < Reach; ++j)
            multiple[j] = int64_t{j + 1} * step;
    }
    int32_t q;
    int32_t h;
    int64_t multiple[Reach];
};

// One code: c = (E + (E >> 1) + y - r + q / 2) / q truncated and clamped; r += c q; E += y - r.
// The truncated quotient, clamped, is the count of multiples j q that |num| reaches, with num's
// sign: the comparisons do not depend on each other, so the serial chain from one sample to the
// next stays short (a division per sample was the coder's slowest step).
template <int32_t Reach>
inline int32_t QuantiseStep(const QuantiserSteps<Reach>& s, int32_t y, int32_t* e, int32_t* r)
{
    const int32_t num = Add(Add(Add(*e, *e >> 1), Sub(y, *r)), s.h);
    const int64_t magnitude = num < 0 ? -int64_t{num} : int64_t{num};
    int32_t reached = 0;
#pragma GCC unroll 16
    for (int32_t j = 0; j < Reach; ++j)
        reached += magnitude >= s.multiple[j] ? 1 : 0;
    const int32_t c = num >= 0 ? (reached < Reach ? reached : Reach - 1) : -reached;
    *r = Add(*r, Mul(c, s.q));
    *e = Add(*e, Sub(y, *r));
    return c;
}

// Q = (M >> firstShift) + (M >> secondShift), clamped to 0 .. maxStep.
int32_t StepFor(int32_t m, int32_t secondShift, int32_t firstShift, int32_t maxStep);

// The quantiser with error feedback over y[1..n-1], starting from r = start with step q:
// c = (E + (E >> 1) + y[k] - r + q / 2) / q clamped to lowest..highest; r += c q; E += y[k] - r.
// The ranges are -8 .. 7 and -16 .. 15.
void QuantiseRun(const int32_t* y,
                 int32_t n,
                 int32_t start,
                 int32_t q,
                 int32_t lowest,
                 int32_t highest,
                 int32_t* error,
                 int32_t* codes);

}  // namespace ulcc_detail
