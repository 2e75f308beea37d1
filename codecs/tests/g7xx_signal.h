// Test signals and measurements for the G.711 and G.722 tests: tones and sweeps in the engine
// format, a least-squares sine fit (frequency, level and SINAD without any delay or gain
// alignment), levels, and delay alignment by cross-correlation.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace g7xx {

constexpr double kPi = 3.14159265358979323846;

// Engine samples (full scale 2^31) of a sine; dbfs relative to a full-scale sine. Levels at or
// above 0 dBFS saturate at INT32_MAX / INT32_MIN.
inline std::vector<int32_t> Sine48k(double hz, double dbfs, size_t frames, int rate = 48000)
{
    std::vector<int32_t> out(frames);
    const double amp = std::pow(10.0, dbfs / 20.0) * 2147483648.0;
    for (size_t i = 0; i < frames; ++i) {
        const double v = amp * std::sin(2.0 * kPi * hz * static_cast<double>(i) / rate);
        out[i] = v >= 2147483647.0 ? INT32_MAX
                                   : (v <= -2147483648.0 ? INT32_MIN : static_cast<int32_t>(v));
    }
    return out;
}

// Logarithmic sine sweep from f0 to f1 Hz over the whole length.
inline std::vector<int32_t> Sweep48k(double f0, double f1, double dbfs, size_t frames)
{
    std::vector<int32_t> out(frames);
    const double amp = std::pow(10.0, dbfs / 20.0) * 2147483648.0;
    const double seconds = static_cast<double>(frames) / 48000.0;
    const double k = std::log(f1 / f0);
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / 48000.0;
        const double phase = 2.0 * kPi * f0 * seconds / k * (std::exp(t / seconds * k) - 1.0);
        out[i] = static_cast<int32_t>(amp * std::sin(phase));
    }
    return out;
}

// Engine samples to 16-bit scale (divide by 65536), as doubles.
inline std::vector<double> EngineTo16(const int32_t* s, size_t n)
{
    std::vector<double> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = s[i] / 65536.0;
    return out;
}

inline double RmsDb16(const double* x, size_t n)
{
    double e = 0.0;
    for (size_t i = 0; i < n; ++i)
        e += x[i] * x[i];
    // Relative to a full-scale 16-bit sine (RMS 32768 / sqrt 2).
    return 10.0 * std::log10(e / static_cast<double>(n) / (32768.0 * 32768.0 / 2.0) + 1e-30);
}

struct SineFitResult {
    double hz = 0.0;
    double dbfs = -999.0;  // amplitude relative to a full-scale 16-bit sine
    double sinadDb = 0.0;  // sine power over the residual's power
};

namespace detail {

// Least-squares a cos + b sin + c at frequency hz; returns the residual energy.
inline double FitAt(const double* x, size_t n, double rate, double hz, double* amplitude)
{
    double cc = 0, ss = 0, cs = 0, c1 = 0, s1 = 0, xc = 0, xs = 0, x1 = 0, xx = 0;
    const double w = 2.0 * kPi * hz / rate;
    for (size_t i = 0; i < n; ++i) {
        const double c = std::cos(w * static_cast<double>(i));
        const double s = std::sin(w * static_cast<double>(i));
        cc += c * c;
        ss += s * s;
        cs += c * s;
        c1 += c;
        s1 += s;
        xc += x[i] * c;
        xs += x[i] * s;
        x1 += x[i];
        xx += x[i] * x[i];
    }
    const double m = static_cast<double>(n);
    // Solve [cc cs c1; cs ss s1; c1 s1 m] [a b k] = [xc xs x1] by Cramer's rule.
    const double det = cc * (ss * m - s1 * s1) - cs * (cs * m - s1 * c1) + c1 * (cs * s1 - ss * c1);
    const double da = xc * (ss * m - s1 * s1) - cs * (xs * m - s1 * x1) + c1 * (xs * s1 - ss * x1);
    const double db = cc * (xs * m - x1 * s1) - xc * (cs * m - s1 * c1) + c1 * (cs * x1 - xs * c1);
    const double dk =
        cc * (ss * x1 - s1 * xs) - cs * (cs * x1 - s1 * xc) + c1 * (cs * xs - ss * xc);
    const double a = da / det, b = db / det, k = dk / det;
    if (amplitude)
        *amplitude = std::sqrt(a * a + b * b);
    return xx - (a * xc + b * xs + k * x1);
}

}  // namespace detail

// Fits a sine near approxHz (within +-10 Hz) to n samples at rate.
inline SineFitResult FitSine(const double* x, size_t n, double rate, double approxHz)
{
    double best = approxHz;
    double bestRes = detail::FitAt(x, n, rate, best, nullptr);
    for (double f = approxHz - 10.0; f <= approxHz + 10.0; f += 0.05) {
        const double r = detail::FitAt(x, n, rate, f, nullptr);
        if (r < bestRes) {
            bestRes = r;
            best = f;
        }
    }
    double lo = best - 0.05, hi = best + 0.05;
    for (int i = 0; i < 30; ++i) {
        const double m1 = lo + (hi - lo) / 3.0, m2 = hi - (hi - lo) / 3.0;
        if (detail::FitAt(x, n, rate, m1, nullptr) < detail::FitAt(x, n, rate, m2, nullptr))
            hi = m2;
        else
            lo = m1;
    }
    SineFitResult r;
    r.hz = 0.5 * (lo + hi);
    double amp = 0.0;
    const double residual = detail::FitAt(x, n, rate, r.hz, &amp);
    r.dbfs = 20.0 * std::log10(amp / 32768.0 + 1e-30);
    const double sinePower = amp * amp / 2.0 * static_cast<double>(n);
    r.sinadDb = 10.0 * std::log10(sinePower / (residual > 1e-9 ? residual : 1e-9));
    return r;
}

// The delay d in [0, maxLag] that best aligns y[i + d] with x[i] (normalised cross-correlation).
inline size_t BestLag(const std::vector<double>& x, const std::vector<double>& y, size_t maxLag)
{
    size_t best = 0;
    double bestScore = -1e300;
    for (size_t d = 0; d <= maxLag && d < y.size(); ++d) {
        const size_t n = std::min(x.size(), y.size() - d);
        double xy = 0, yy = 0;
        for (size_t i = 0; i < n; ++i) {
            xy += x[i] * y[i + d];
            yy += y[i + d] * y[i + d];
        }
        const double score = yy > 0 ? xy / std::sqrt(yy) : -1e300;
        if (score > bestScore) {
            bestScore = score;
            best = d;
        }
    }
    return best;
}

// SNR of y against x after y is shifted back by lag, over [skip, end).
inline double
SnrDb(const std::vector<double>& x, const std::vector<double>& y, size_t lag, size_t skip)
{
    double s = 0, e = 0;
    for (size_t i = skip; i < x.size() && i + lag < y.size(); ++i) {
        s += x[i] * x[i];
        const double d = y[i + lag] - x[i];
        e += d * d;
    }
    return 10.0 * std::log10(s / (e > 1e-9 ? e : 1e-9));
}

}  // namespace g7xx
