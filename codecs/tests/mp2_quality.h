// Layer II quality measurement shared by the quality suite and the side-by-side benchmark: the
// test signals, our encoder and libtwolame on the same input, libmad decoding, alignment by
// cross-correlation, and the measures (overall and segmental SNR, level difference, and an NMR
// proxy whose threshold comes from the original alone, independent of every encoder).
#pragma once

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mad.h>
#include <string>
#include <twolame.h>
#include <vector>

#include "mp2enc.h"
#include "mp2enc_tables.h"

namespace mp2q {

struct Setting {
    int32_t rateHz;
    int32_t channels;
    int32_t kbps;
};

// The settings both the quality and the conformance suites cover.
constexpr Setting kSettings[] = {
    {48000, 2, 256},
    {48000, 2, 128},
    {48000, 2, 64},
    {48000, 1, 64},
    {44100, 2, 128},
    {44100, 2, 192},
    {32000, 1, 48},
    {24000, 1, 64},
    {22050, 2, 128},
    {16000, 1, 32},
};

inline int32_t RateCode(int32_t rateHz)
{
    switch (rateHz) {
    case 44100: return 0;
    case 48000: return 1;
    case 32000: return 2;
    case 22050: return 3;
    case 24000: return 4;
    default: return 5;
    }
}

inline int32_t BitrateIndex(int32_t rateHz, int32_t kbps)
{
    static constexpr int32_t kKbps1[14] = {
        32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};
    static constexpr int32_t kKbps2[14] = {
        8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    const int32_t* k = RateCode(rateHz) < 3 ? kKbps1 : kKbps2;
    for (int32_t i = 0; i < 14; ++i)
        if (k[i] == kbps)
            return i;
    return -1;
}

// ---- signals: 16-bit, channels interleaved

struct Noise {
    uint32_t state;
    double Next()  // uniform in [-1, 1)
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    }
};

inline int16_t Clip16(double v)
{
    const double r = std::nearbyint(v);
    return static_cast<int16_t>(r > 32767 ? 32767 : (r < -32768 ? -32768 : r));
}

// Speech from espeak-ng, resampled by sox to the rate; empty when either is missing (the tests
// that use it require both).
inline std::vector<double> Speech(int32_t rateHz, size_t frames)
{
    const std::string cmd = "espeak-ng -v en -s 150 --stdout \"The quick brown fox jumps over "
                            "the lazy dog. Broadcast audio over IP, live from the studio.\" "
                            "2>/dev/null | sox -q -D -t wav - -t raw -e signed -b 16 -c 1 -r " +
                            std::to_string(rateHz) + " - 2>/dev/null";
    std::vector<double> v;
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr)
        return v;
    int16_t buf[4096];
    size_t n = 0;
    while ((n = fread(buf, sizeof(int16_t), 4096, p)) > 0)
        for (size_t i = 0; i < n; ++i)
            v.push_back(buf[i]);
    pclose(p);
    if (v.empty())
        return v;
    // Normalised to a -3 dBFS peak, repeated to the length.
    double peak = 1;
    for (double s : v)
        peak = std::fabs(s) > peak ? std::fabs(s) : peak;
    std::vector<double> out(frames);
    for (size_t i = 0; i < frames; ++i)
        out[i] = v[i % v.size()] * 23197.0 / peak;
    return out;
}

inline const std::vector<std::string>& SignalNames()
{
    static const std::vector<std::string> k = {"sine1k-20",
                                               "sine1k-3",
                                               "sweep",
                                               "pink-20",
                                               "twotones",
                                               "speech",
                                               "silence",
                                               "square",
                                               "impulses"};
    return k;
}

// One signal, 'seconds' long; the right channel differs where the signal allows.
inline std::vector<int16_t>
MakeSignal(const std::string& name, int32_t rateHz, int32_t channels, double seconds = 4.0)
{
    const size_t n = static_cast<size_t>(seconds * rateHz);
    std::vector<int16_t> out(n * channels);
    const double fs = 32767.0;
    std::vector<double> speech;
    if (name == "speech")
        speech = Speech(rateHz, n + 480);
    for (int32_t c = 0; c < channels; ++c) {
        Noise noise{0x1234567u + 77u * static_cast<uint32_t>(c)};
        double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;  // pink filter
        std::vector<double> x(n);
        for (size_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / rateHz;
            double v = 0;
            if (name == "sine1k-20") {
                v = fs * 0.1 * std::sin(2 * M_PI * 1000 * t);
            } else if (name == "sine1k-3") {
                v = fs * 0.70795 * std::sin(2 * M_PI * 1000 * t);
            } else if (name == "sweep") {
                const double f0 = 20;
                const double f1 = std::min(20000.0, 0.47 * rateHz);
                const double k = std::log(f1 / f0);
                v = fs * 0.5 *
                    std::sin(2 * M_PI * f0 * seconds / k * (std::exp(t / seconds * k) - 1));
            } else if (name == "pink-20") {
                const double w = noise.Next();
                b0 = 0.99886 * b0 + w * 0.0555179;
                b1 = 0.99332 * b1 + w * 0.0750759;
                b2 = 0.96900 * b2 + w * 0.1538520;
                b3 = 0.86650 * b3 + w * 0.3104856;
                b4 = 0.55000 * b4 + w * 0.5329522;
                b5 = -0.7616 * b5 - w * 0.0168980;
                v = b0 + b1 + b2 + b3 + b4 + b5 + b6 + w * 0.5362;
                b6 = w * 0.115926;
            } else if (name == "twotones") {
                const double a = c == 0 ? 0.25 : 0.125;
                v = fs * (a * std::sin(2 * M_PI * 440 * t) +
                          (0.375 - a) * std::sin(2 * M_PI * 3150 * t) + 0.003 * noise.Next());
            } else if (name == "speech") {
                v = speech.empty() ? 0 : speech[i + 240 * c];
            } else if (name == "square") {
                v = std::fmod(t * 1000.0, 1.0) < 0.5 ? 32767 : -32768;
            } else if (name == "impulses") {
                v = (i % (rateHz / 10)) == 100 ? 32767 : 0;
            }
            x[i] = v;
        }
        if (name == "pink-20") {
            double e = 0;
            for (double v : x)
                e += v * v;
            const double g = fs * 0.1 / std::sqrt(e / n);  // -20 dBFS RMS
            for (double& v : x)
                v *= g;
        }
        for (size_t i = 0; i < n; ++i)
            out[i * channels + c] = Clip16(x[i]);
    }
    return out;
}

// ---- encoders and decoder

struct Sink {
    std::vector<uint8_t>* out;
};

inline int32_t Append(void* context, const uint8_t* bytes, int32_t length)
{
    std::vector<uint8_t>* out = static_cast<Sink*>(context)->out;
    out->insert(out->end(), bytes, bytes + length);
    return length;
}

// Our encoder as the engine runs it: the silent priming frame first, whole frames one late, the
// last frame dropped. The stream starts with the priming frame.
inline std::vector<uint8_t> EncodeOurs(const std::vector<int16_t>& pcm, const Setting& s)
{
    std::vector<uint8_t> out;
    Sink sink{&out};
    Mp2Encoder e;
    if (Mp2OpenEncoder(&e,
                       Append,
                       &sink,
                       RateCode(s.rateHz),
                       BitrateIndex(s.rateHz, s.kbps),
                       s.channels == 2 ? 1 : 0) != kMp2Ok)
        return out;
    Mp2EncodeFrame(&e);
    const size_t frames = pcm.size() / s.channels / kMp2FrameSamples;
    for (size_t f = 0; f < frames; ++f) {
        for (int32_t c = 0; c < s.channels; ++c)
            for (int32_t i = 0; i < kMp2FrameSamples; ++i)
                e.input[c][i] = pcm[(f * kMp2FrameSamples + i) * s.channels + c];
        Mp2EncodeFrame(&e);
    }
    e.output = nullptr;
    Mp2CloseEncoder(&e);
    return out;
}

// libtwolame with psychoacoustic model 1, padding and CRC off, stereo or mono mode.
inline twolame_options* OpenTwolame(const Setting& s)
{
    twolame_options* o = twolame_init();
    if (o == nullptr)
        return nullptr;
    twolame_set_num_channels(o, s.channels);
    twolame_set_mode(o, s.channels == 2 ? TWOLAME_STEREO : TWOLAME_MONO);
    twolame_set_in_samplerate(o, s.rateHz);
    twolame_set_out_samplerate(o, s.rateHz);
    twolame_set_bitrate(o, s.kbps);
    twolame_set_psymodel(o, 1);
    twolame_set_padding(o, TWOLAME_PAD_NO);
    twolame_set_error_protection(o, 0);
    twolame_set_verbosity(o, 0);
    if (twolame_init_params(o) != 0)
        twolame_close(&o);
    return o;
}

inline std::vector<uint8_t> EncodeTwolame(const std::vector<int16_t>& pcm, const Setting& s)
{
    std::vector<uint8_t> out;
    twolame_options* o = OpenTwolame(s);
    if (o == nullptr)
        return out;
    out.resize(pcm.size() * 2 + 65536);
    const int n = twolame_encode_buffer_interleaved(o,
                                                    pcm.data(),
                                                    static_cast<int>(pcm.size() / s.channels),
                                                    out.data(),
                                                    static_cast<int>(out.size()));
    const int m =
        n < 0 ? 0 : twolame_encode_flush(o, out.data() + n, static_cast<int>(out.size()) - n);
    out.resize(n < 0 ? 0 : static_cast<size_t>(n + (m < 0 ? 0 : m)));
    twolame_close(&o);
    return out;
}

struct Decoded {
    std::vector<double> pcm;  // interleaved, 1.0 = full scale
    int32_t errors = 0;       // frames libmad refused (the end of the buffer aside)
    int32_t frames = 0;
};

inline Decoded DecodeMad(const std::vector<uint8_t>& stream, int32_t channels)
{
    Decoded d;
    std::vector<uint8_t> buf(stream);
    buf.resize(buf.size() + MAD_BUFFER_GUARD, 0);
    mad_stream st;
    mad_frame fr;
    mad_synth sy;
    mad_stream_init(&st);
    mad_frame_init(&fr);
    mad_synth_init(&sy);
    mad_stream_buffer(&st, buf.data(), buf.size());
    for (;;) {
        if (mad_frame_decode(&fr, &st) != 0) {
            if (st.error == MAD_ERROR_BUFLEN)
                break;
            if (!MAD_RECOVERABLE(st.error))
                break;
            // The guard bytes after the last frame read as lost sync: not an error of the stream.
            if (!(st.error == MAD_ERROR_LOSTSYNC && st.this_frame >= buf.data() + stream.size()))
                ++d.errors;
            continue;
        }
        ++d.frames;
        mad_synth_frame(&sy, &fr);
        for (int32_t i = 0; i < sy.pcm.length; ++i)
            for (int32_t c = 0; c < channels; ++c)
                d.pcm.push_back(
                    static_cast<double>(sy.pcm.samples[c < sy.pcm.channels ? c : 0][i]) /
                    MAD_F_ONE);
    }
    mad_synth_finish(&sy);
    mad_frame_finish(&fr);
    mad_stream_finish(&st);
    return d;
}

// ---- measures

// The delay of decoded against original (frames) that best correlates channel 0 near a nominal
// delay; the nominal one when the original is silent.
inline int32_t Align(const std::vector<double>& ref,
                     const std::vector<double>& dec,
                     int32_t channels,
                     int32_t nominal,
                     int32_t span = 200)
{
    const size_t n = ref.size() / channels;
    const size_t m = dec.size() / channels;
    const size_t len = std::min<size_t>(n, 96000);
    int32_t best = nominal;
    double bestValue = 0;
    for (int32_t lag = std::max(0, nominal - span); lag <= nominal + span; ++lag) {
        double s = 0;
        double e = 1e-30;
        for (size_t i = 0; i < len && i + lag < m; ++i) {
            const double d = dec[(i + lag) * channels];
            s += ref[i * channels] * d;
            e += d * d;
        }
        const double v = s / std::sqrt(e);
        if (v > bestValue) {
            bestValue = v;
            best = lag;
        }
    }
    return best;
}

struct Measures {
    double snr = 0;         // [dB] overall
    double segSnr = 0;      // [dB] segmental; NAN when every segment is below -60 dBFS
    double levelDiff = 0;   // [dB] decoded - original
    double nmrMean = 0;     // [dB] mean over frames of the worst band's noise-to-mask ratio
    double nmrShare = 0;    // frames with a band above its mask, 0..1
    double decodedRms = 0;  // [dBFS]
};

// Critical-band bark rate and threshold in quiet (Zwicker, Terhardt clamped at 68 dB).
inline double Bark(double hz)
{
    return 13.0 * std::atan(0.00076 * hz) + 3.5 * std::atan((hz / 7500.0) * (hz / 7500.0));
}
inline double QuietDb(double hz)
{
    const double f = std::max(hz, 20.0) / 1000.0;
    const double t = 3.64 * std::pow(f, -0.8) - 6.5 * std::exp(-0.6 * (f - 3.3) * (f - 3.3)) +
                     0.001 * f * f * f * f;
    return std::min(t, 68.0);
}

// Power spectrum (lines 0..511) of 1024 samples under a Hann window, on the 96 dB scale of
// model 1 (a full-scale sine's line reads 96 dB).
inline void Spectrum1024(const double* x, int32_t stride, double* power)
{
    std::vector<std::complex<double>> a(1024);
    for (int32_t i = 0; i < 1024; ++i)
        a[i] = x[i * stride] * 0.5 * (1 - std::cos(2 * M_PI * i / 1024));
    for (int32_t i = 1, j = 0; i < 1024; ++i) {
        int32_t bit = 512;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (int32_t len = 2; len <= 1024; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2 * M_PI / len);
        for (int32_t s = 0; s < 1024; s += len) {
            std::complex<double> wk = 1;
            for (int32_t k = 0; k < len / 2; ++k, wk *= w) {
                const std::complex<double> u = a[s + k];
                const std::complex<double> v = a[s + k + len / 2] * wk;
                a[s + k] = u + v;
                a[s + k + len / 2] = u - v;
            }
        }
    }
    // |X| of a full-scale sine is 256 (N/4): 96 dB.
    const double scale = std::pow(10.0, 9.6) / (256.0 * 256.0);
    for (int32_t k = 0; k < 512; ++k)
        power[k] = std::norm(a[k]) * scale;
}

// Overall and segmental SNR, level, and the NMR proxy of decoded against original (both 1.0 full
// scale, interleaved), decoded delayed by 'lag' frames.
inline Measures Measure(const std::vector<double>& ref,
                        const std::vector<double>& dec,
                        int32_t channels,
                        int32_t rateHz,
                        int32_t lag)
{
    Measures r;
    const size_t n = std::min(ref.size() / channels, dec.size() / channels - lag);
    double sig = 0;
    double err = 0;
    double out = 0;
    for (size_t i = 0; i < n; ++i) {
        for (int32_t c = 0; c < channels; ++c) {
            const double a = ref[i * channels + c];
            const double b = dec[(i + lag) * channels + c];
            sig += a * a;
            err += (a - b) * (a - b);
            out += b * b;
        }
    }
    r.snr = 10 * std::log10((sig + 1e-30) / (err + 1e-30));
    r.levelDiff = 10 * std::log10((out + 1e-30) / (sig + 1e-30));
    r.decodedRms = 10 * std::log10(out / (n * channels) + 1e-30);

    // Segmental SNR: 20 ms segments, those below -60 dBFS in the original skipped, each clamped.
    const size_t seg = static_cast<size_t>(rateHz / 50);
    double sum = 0;
    int32_t count = 0;
    for (size_t s = 0; s + seg <= n; s += seg) {
        double a2 = 0;
        double e2 = 0;
        for (size_t i = s; i < s + seg; ++i) {
            for (int32_t c = 0; c < channels; ++c) {
                const double a = ref[i * channels + c];
                const double b = dec[(i + lag) * channels + c];
                a2 += a * a;
                e2 += (a - b) * (a - b);
            }
        }
        if (10 * std::log10(a2 / (seg * channels) + 1e-30) < -60)
            continue;
        double v = 10 * std::log10((a2 + 1e-30) / (e2 + 1e-30));
        v = v < -10 ? -10 : (v > 60 ? 60 : v);
        sum += v;
        ++count;
    }
    r.segSnr = count > 0 ? sum / count : NAN;

    // NMR proxy per 1152-sample frame: noise per critical band of model 1 against a mask from the
    // original alone (band energies spread +27/-10 dB per Bark, lowered 14.5 dB, floored at the
    // threshold in quiet); each frame's worst band.
    const Mp2BandBounds& bounds = kMp2BandBounds[RateCode(rateHz)];
    const int32_t bands = bounds.count;
    std::vector<double> refP(512);
    std::vector<double> noiseP(512);
    std::vector<double> refX(1024);
    std::vector<double> noiseX(1024);
    std::vector<double> z(bands);
    std::vector<double> quiet(bands);
    std::vector<double> eRef(bands);
    std::vector<double> eNoise(bands);
    std::vector<double> worstPerFrame;
    auto bandEnd = [&](int32_t b) { return b + 1 < bands ? bounds.start[b + 1] : 512; };
    for (int32_t b = 0; b < bands; ++b) {
        const int32_t s = bounds.start[b];
        const int32_t e = bandEnd(b);
        z[b] = Bark((s + e) * 0.5 * rateHz / 1024.0);
        double q = 1e300;
        for (int32_t k = s; k < e; ++k)
            q = std::min(q, std::pow(10.0, QuietDb(k * static_cast<double>(rateHz) / 1024) / 10));
        quiet[b] = q * (e - s);
    }
    std::vector<double> spread(static_cast<size_t>(bands) * bands);
    for (int32_t b = 0; b < bands; ++b) {
        for (int32_t j = 0; j < bands; ++j) {
            const double dz = z[b] - z[j];
            const double att = dz >= 0 ? 10 * dz : -27 * dz;
            spread[b * bands + j] = std::pow(10.0, -(att + 14.5) / 10);
        }
    }
    for (size_t f = 0; (f + 1) * 1152 <= n; ++f) {
        const size_t start = f * 1152 + 64;
        double worst = -100;
        for (int32_t c = 0; c < channels; ++c) {
            for (int32_t i = 0; i < 1024; ++i) {
                refX[i] = ref[(start + i) * channels + c];
                noiseX[i] = dec[(start + i + lag) * channels + c] - refX[i];
            }
            Spectrum1024(refX.data(), 1, refP.data());
            Spectrum1024(noiseX.data(), 1, noiseP.data());
            for (int32_t b = 0; b < bands; ++b) {
                eRef[b] = 0;
                eNoise[b] = 0;
                for (int32_t k = bounds.start[b]; k < bandEnd(b); ++k) {
                    eRef[b] += refP[k];
                    eNoise[b] += noiseP[k];
                }
            }
            for (int32_t b = 0; b < bands; ++b) {
                double mask = 0;
                for (int32_t j = 0; j < bands; ++j)
                    mask += eRef[j] * spread[b * bands + j];
                mask = std::max(mask, quiet[b]);
                const double nmr = 10 * std::log10((eNoise[b] + 1e-30) / mask);
                worst = std::max(worst, nmr);
            }
        }
        worstPerFrame.push_back(worst);
    }
    double total = 0;
    int32_t above = 0;
    for (double w : worstPerFrame) {
        total += w;
        above += w > 0 ? 1 : 0;
    }
    r.nmrMean = worstPerFrame.empty() ? 0 : total / worstPerFrame.size();
    r.nmrShare = worstPerFrame.empty() ? 0 : static_cast<double>(above) / worstPerFrame.size();
    return r;
}

inline std::vector<double> ToDouble(const std::vector<int16_t>& pcm)
{
    std::vector<double> v(pcm.size());
    for (size_t i = 0; i < pcm.size(); ++i)
        v[i] = pcm[i] / 32768.0;
    return v;
}

// Delays of the two encoders through libmad: the filterbank's 481 samples, and our priming frame.
constexpr int32_t kOursDelay = 481 + kMp2FrameSamples;
constexpr int32_t kTwolameDelay = 481;

}  // namespace mp2q
