// Test signals and helpers for the Opus and AAC glue tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace opus_aac_test {

// A sine in engine samples (full scale 2^31), channels interleaved, each channel the same.
inline std::vector<int32_t> ToneFrames(
    int32_t frames, int32_t channels, int32_t rateHz, double hz, double dbfs, int64_t start = 0)
{
    std::vector<int32_t> v(static_cast<size_t>(frames) * channels);
    const double amplitude = 2147483647.0 * std::pow(10.0, dbfs / 20.0);
    for (int32_t i = 0; i < frames; ++i) {
        const double s =
            amplitude * std::sin(2.0 * M_PI * hz * static_cast<double>(start + i) / rateHz);
        for (int32_t c = 0; c < channels; ++c)
            v[static_cast<size_t>(i) * channels + c] = static_cast<int32_t>(s);
    }
    return v;
}

inline std::vector<int16_t> To16(const std::vector<int32_t>& v)
{
    std::vector<int16_t> out(v.size());
    for (size_t i = 0; i < v.size(); ++i)
        out[i] = static_cast<int16_t>(v[i] >> 16);
    return out;
}

// Level of one channel in dBFS as a sine's peak (RMS + 3.01 dB) of interleaved engine samples, from frame `from` on.
inline double LevelDb(const std::vector<int32_t>& v, int32_t channels, int32_t channel, size_t from)
{
    double sum = 0;
    size_t n = 0;
    for (size_t i = from * channels + channel; i < v.size(); i += channels, ++n)
        sum += static_cast<double>(v[i]) * v[i];
    if (n == 0)
        return -200.0;
    return 10.0 * std::log10(sum / n / (2147483648.0 * 2147483648.0)) + 3.0103;
}

// Frequency of one channel from its rising zero crossings, from frame `from` on. A crossing
// counts only after the signal was below a tenth of its peak, so coding noise around zero does
// not add crossings.
inline double FrequencyHz(
    const std::vector<int32_t>& v, int32_t channels, int32_t channel, size_t from, int32_t rateHz)
{
    const size_t frames = v.size() / channels;
    int64_t peak = 0;
    for (size_t i = from; i < frames; ++i) {
        const int64_t s = v[i * channels + channel];
        peak = s > peak ? s : (-s > peak ? -s : peak);
    }
    const int64_t low = -peak / 10;
    double first = -1;
    double last = -1;
    int32_t crossings = 0;
    bool armed = false;
    for (size_t i = from + 1; i < frames; ++i) {
        const int64_t a = v[(i - 1) * channels + channel];
        const int64_t b = v[i * channels + channel];
        if (b < low)
            armed = true;
        if (armed && a < 0 && b >= 0) {
            const double t = static_cast<double>(i - 1) + static_cast<double>(-a) / (b - a);
            if (first < 0)
                first = t;
            last = t;
            ++crossings;
            armed = false;
        }
    }
    if (crossings < 2)
        return 0;
    return (crossings - 1) * rateHz / (last - first);
}

}  // namespace opus_aac_test
