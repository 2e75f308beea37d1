/*
 * Generates sine tones as interleaved samples, measures the frequency and level of a channel, and
 * moves samples to and from WAV data. Generation works in doubles first (MakeTone) and then rounds
 * and clamps to the integer type. Measurement runs the other way: the MeasureTone overloads scale
 * integers to doubles, and MeasureChannel pulls out one channel, takes its RMS, gets a coarse
 * frequency from ZeroCrossingHz and narrows it by searching for the peak of Magnitude. ReadWav
 * passes a file's bytes to ParseWav, whose samples have the interleaved layout that MeasureTone
 * takes. The functions share no mutable state, so they can be called in any order.
 */
#include "tone.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

constexpr double kTwoPi = 2.0 * M_PI;
constexpr size_t kMaxAnalysisFrames = 1u << 18;  // the frequency refinement looks at ~5 s at most

double ChannelValue(const std::vector<double>& v, int c, double fallback)
{
    // A list shorter than the channel count is fine: with channelHz {440} and two channels,
    // channel 0 gets 440 and channel 1 the common hz.
    return static_cast<size_t>(c) < v.size() ? v[static_cast<size_t>(c)] : fallback;
}

// Fills a tone scaled to full scale 1.0.
std::vector<double> MakeTone(const ToneSpec& s, size_t frames)
{
    // A channel count of zero or less is treated as one channel, so the buffer still holds frames
    // samples.
    const int ch = std::max(1, s.channels);
    std::vector<double> out(frames * static_cast<size_t>(ch));
    for (int c = 0; c < ch; ++c) {
        const double hz = ChannelValue(s.channelHz, c, s.hz);
        const double db = ChannelValue(s.channelDbfs, c, s.dbfs);
        // The amplitude is the sine's peak: 0 dBFS gives 1.0 and -20 dBFS gives 0.1.
        // MeasureChannel uses the same reference, so a generated level reads back as it was set.
        const double amplitude = std::pow(10.0, db / 20.0);
        const double step = kTwoPi * hz / s.rate;
        for (size_t i = 0; i < frames; ++i) {
            // The phase is computed per sample (not accumulated) so long tones do not drift.
            const double phase = s.phase + step * static_cast<double>(i);
            out[i * ch + c] = std::clamp(amplitude * std::sin(phase), -1.0, 1.0);
        }
    }
    return out;
}

// |DTFT| at hz of the Hann-windowed signal.
double Magnitude(const std::vector<double>& x, double hz, int rate)
{
    // The window below divides by n - 1, so x needs at least two samples; MeasureChannel turns
    // away fewer than four frames.
    const size_t n = x.size();
    // Multiplying w by rot turns it by one sample's phase, which spares a new sine and cosine of
    // the test frequency per sample. Rounding slowly changes the length of w, hence the correction
    // every 1024 samples.
    const std::complex<double> rot = std::polar(1.0, -kTwoPi * hz / rate);
    std::complex<double> w(1.0, 0.0);
    std::complex<double> sum(0.0, 0.0);
    for (size_t i = 0; i < n; ++i) {
        const double hann = 0.5 - 0.5 * std::cos(kTwoPi * static_cast<double>(i) / (n - 1));
        sum += hann * x[i] * w;
        w *= rot;
        if ((i & 1023u) == 1023u)
            w /= std::abs(w);  // keeps the rotation on the unit circle over long windows
    }
    return std::abs(sum);
}

// Rising zero crossings with hysteresis and linear interpolation: cycles / seconds over the
// periods between successive crossings that lie within a quarter of the median period. A
// dropout in the window (cycles lost to silence, a phase jump after it) leaves periods far off
// the median; they are left out instead of pulling the estimate off.
double ZeroCrossingHz(const std::vector<double>& x, int rate, double hysteresis)
{
    // A crossing counts only after the signal has gone below -hysteresis, so small noise around
    // zero cannot add extra crossings to a cycle.
    bool armed = false;
    double last = -1.0;
    std::vector<double> periods;
    for (size_t i = 1; i < x.size(); ++i) {
        if (x[i] < -hysteresis)
            armed = true;
        if (armed && x[i - 1] < 0.0 && x[i] >= 0.0) {
            // The crossing lies on the straight line between the two samples: -0.1 followed by 0.3
            // puts it 0.25 of a sample after the first. The divisor is positive because the first
            // is below zero and the second is not.
            const double t = static_cast<double>(i - 1) + (-x[i - 1]) / (x[i] - x[i - 1]);
            // A negative last means that no crossing has been seen yet; the first one only starts
            // the first period.
            if (last >= 0.0 && t > last)
                periods.push_back(t - last);
            last = t;
            armed = false;
        }
    }
    // Fewer than two crossings leave no period, and MeasureChannel takes the 0.0 as "no tone".
    if (periods.empty())
        return 0.0;
    std::vector<double> sorted = periods;
    // With an even count this is the upper of the two middle values: the third smallest of four.
    const auto mid = sorted.begin() + static_cast<long>(sorted.size() / 2);
    std::nth_element(sorted.begin(), mid, sorted.end());
    const double median = *mid;
    double sum = 0.0;
    long cycles = 0;
    for (const double p : periods) {
        if (std::abs(p - median) <= 0.25 * median) {
            sum += p;
            ++cycles;
        }
    }
    // The median is itself one of the periods and passes the filter, so cycles is at least 1 and
    // sum is above zero. Three periods of 48 samples at 48000 Hz give 3 * 48000 / 144 = 1000 Hz.
    return static_cast<double>(cycles) * rate / sum;
}

std::vector<double> Scale(const int32_t* s, size_t n)
{
    std::vector<double> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = s[i] / 2147483648.0;
    return out;
}

}  // namespace

std::vector<int32_t> MakeToneInt32(const ToneSpec& spec, size_t frames)
{
    const std::vector<double> t = MakeTone(spec, frames);
    std::vector<int32_t> out(t.size());
    // A sample of 1.0 scales to 2147483648, one more than int32_t holds, so the clamp must come
    // before the cast; -1.0 fits exactly.
    for (size_t i = 0; i < t.size(); ++i)
        out[i] = static_cast<int32_t>(
            std::clamp(std::lround(t[i] * 2147483648.0), -2147483648L, 2147483647L));
    return out;
}

std::vector<int16_t> MakeTone16(const ToneSpec& spec, size_t frames)
{
    const std::vector<double> t = MakeTone(spec, frames);
    std::vector<int16_t> out(t.size());
    // The same limit in 16 bits: 1.0 becomes 32768 and is clamped to 32767, while 0.1 rounds to
    // 3277.
    for (size_t i = 0; i < t.size(); ++i)
        out[i] = static_cast<int16_t>(std::clamp(std::lround(t[i] * 32768.0), -32768L, 32767L));
    return out;
}

ToneMeasure
MeasureChannel(const double* samples, size_t frames, int channels, int channel, int rate)
{
    ToneMeasure m;
    // Unusable arguments return the default measure: hz 0, dbfs -999 and rms 0.
    if (samples == nullptr || frames < 4 || channels <= 0 || channel < 0 || channel >= channels ||
        rate <= 0)
        return m;
    std::vector<double> x(frames);
    double mean = 0.0, power = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        x[i] = samples[i * channels + channel];
        mean += x[i];
        power += x[i] * x[i];
    }
    mean /= static_cast<double>(frames);
    // The RMS is taken over all frames and before the mean is removed, so a constant offset counts
    // towards the level.
    m.rms = std::sqrt(power / static_cast<double>(frames));
    if (m.rms <= 0.0)
        return m;
    // A full-scale sine has an RMS of 1/sqrt(2), so the factor brings it to 0 dBFS. A sine of
    // amplitude 0.1 has an RMS of about 0.0707 and reads -20.
    m.dbfs = 20.0 * std::log10(m.rms * std::sqrt(2.0));

    // An offset would shift the zero crossings, or hide them altogether when it exceeds the tone's
    // amplitude.
    for (double& v : x)
        v -= mean;
    // The search below runs over the whole window for each frequency it tries, so the cap bounds
    // its cost. It comes after the RMS, which therefore still covers the full length.
    if (x.size() > kMaxAnalysisFrames)
        x.resize(kMaxAnalysisFrames);
    const double coarse = ZeroCrossingHz(x, rate, 0.25 * m.rms);
    // Without a coarse frequency hz stays 0, but dbfs and rms are already filled in.
    if (coarse <= 0.0)
        return m;
    // Golden-section search for the transform's peak within its main lobe around the estimate.
    const double half = 2.0 * rate / static_cast<double>(x.size());
    // The bracket reaches two transform bins to either side, the half width of a Hann window's
    // main lobe: 2 Hz for 48000 frames at 48000 Hz. It is kept between 0 and half the sample rate.
    double lo = std::max(0.0, coarse - half), hi = std::min(rate / 2.0, coarse + half);
    // g is about 0.618 and g * g equals 1 - g. When the bracket shrinks, one old inner point
    // therefore falls on a new inner position, and each step needs just one new Magnitude.
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    double a = hi - g * (hi - lo), b = lo + g * (hi - lo);
    double fa = Magnitude(x, a, rate), fb = Magnitude(x, b, rate);
    // A bracket 4 Hz wide shrinks below 1e-4 Hz after 23 steps; the limit of 40 ends the search
    // for the wider brackets of short windows.
    for (int i = 0; i < 40 && hi - lo > 1e-4; ++i) {
        // The larger value at b puts the peak to the right of a, so the part below a is dropped
        // and b with its value becomes the new a. The other branch mirrors this.
        if (fa < fb) {
            lo = a;
            a = b;
            fa = fb;
            b = lo + g * (hi - lo);
            fb = Magnitude(x, b, rate);
        } else {
            hi = b;
            b = a;
            fb = fa;
            a = hi - g * (hi - lo);
            fa = Magnitude(x, a, rate);
        }
    }
    m.hz = (lo + hi) / 2.0;
    return m;
}

std::vector<ToneMeasure> MeasureTone(const std::vector<double>& samples, int channels, int rate)
{
    std::vector<ToneMeasure> out;
    if (channels <= 0)
        return out;
    // The division leaves out an incomplete last frame.
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    for (int c = 0; c < channels; ++c)
        out.push_back(MeasureChannel(samples.data(), frames, channels, c, rate));
    return out;
}

std::vector<ToneMeasure> MeasureTone(const std::vector<int32_t>& samples, int channels, int rate)
{
    return MeasureTone(Scale(samples.data(), samples.size()), channels, rate);
}

std::vector<ToneMeasure> MeasureTone(const std::vector<int16_t>& samples, int channels, int rate)
{
    std::vector<double> x(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        x[i] = samples[i] / 32768.0;
    return MeasureTone(x, channels, rate);
}

std::vector<double> PackedPcmToDouble(const std::vector<uint8_t>& bytes, int bits)
{
    // Sizes that do not come to 2, 3 or 4 whole bytes give an empty result.
    const size_t width = static_cast<size_t>(bits / 8);
    std::vector<double> out;
    if (width < 2 || width > 4)
        return out;
    out.reserve(bytes.size() / width);
    for (size_t i = 0; i + width <= bytes.size(); i += width) {
        uint32_t v = 0;  // the sample in the top bits of a 32-bit word
        // The sign bit lands in bit 31 at any width, so one divisor serves all. For 24 bits the
        // shifts are 8, 16 and 24: bytes 00 00 40 become 0x40000000, which is 0.5.
        for (size_t b = 0; b < width; ++b)
            v |= static_cast<uint32_t>(bytes[i + b]) << (8 * (b + 4 - width));
        out.push_back(static_cast<int32_t>(v) / 2147483648.0);
    }
    return out;
}

namespace {

uint32_t Le32(const uint8_t* p)
{
    // The top byte is widened to unsigned first, because shifting it as an int could run into the
    // sign bit. Reading by bytes also works at any alignment.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

bool Fail(std::string* error, const std::string& text)
{
    if (error != nullptr)
        *error = text;
    return false;
}

}  // namespace

bool ParseWav(const uint8_t* data, size_t length, WavData* wav, std::string* error)
{
    // The record is cleared right after this check, so a failed parse leaves no samples from an
    // earlier call.
    if (wav == nullptr)
        return Fail(error, "no output record");
    *wav = WavData{};
    if (data == nullptr || length < 12 || std::memcmp(data, "RIFF", 4) != 0 ||
        std::memcmp(data + 8, "WAVE", 4) != 0)
        return Fail(error, "not a RIFF/WAVE file");
    int format = 0, bits = 0, channels = 0;
    uint32_t rate = 0;
    bool haveFmt = false;
    size_t pos = 12;
    while (pos + 8 <= length) {
        const uint8_t* id = data + pos;
        // 64 bits keep body + size from wrapping when a chunk claims nearly 4 GB.
        uint64_t size = Le32(data + pos + 4);
        const size_t body = pos + 8;
        if (std::memcmp(id, "fmt ", 4) == 0) {
            if (size < 16 || body + 16 > length)
                return Fail(error, "fmt chunk too short");
            format = Le16(data + body);
            channels = Le16(data + body + 2);
            rate = Le32(data + body + 4);
            bits = Le16(data + body + 14);
            if (format == 0xFFFE) {
                if (size < 40 || body + 26 > length)
                    return Fail(error, "extensible fmt chunk too short");
                format = Le16(data + body + 24);  // the sub-format GUID starts with the tag
            }
            haveFmt = true;
        } else if (std::memcmp(id, "data", 4) == 0) {
            if (!haveFmt)
                return Fail(error, "data chunk before fmt chunk");
            // A size that runs past the end is also cut to the bytes present, so a truncated file
            // yields the samples it has.
            if (size == 0 || size == 0xFFFFFFFFu || body + size > length)
                size = length - body;  // a writer that could not seek back: to the end
            const bool pcm = format == 1 && (bits == 16 || bits == 24 || bits == 32);
            const bool flt = format == 3 && (bits == 32 || bits == 64);
            if (!pcm && !flt)
                return Fail(error,
                            "unsupported sample format " + std::to_string(format) + "/" +
                                std::to_string(bits) + " bit");
            if (channels <= 0 || rate == 0)
                return Fail(error, "no channels or no rate in fmt chunk");
            const size_t bytes = static_cast<size_t>(bits / 8);
            const size_t count = static_cast<size_t>(size) / bytes;
            // Only whole frames are kept: 7 samples in 2 channels become 6.
            wav->samples.resize(count - count % static_cast<size_t>(channels));
            const uint8_t* p = data + body;
            for (size_t i = 0; i < wav->samples.size(); ++i, p += bytes) {
                double v = 0.0;
                if (flt && bits == 32) {
                    float f;
                    // The sample may sit at an unaligned address, so it is copied instead of read
                    // through a float pointer.
                    std::memcpy(&f, p, 4);
                    v = f;
                } else if (flt) {
                    std::memcpy(&v, p, 8);
                } else if (bits == 16) {
                    v = static_cast<int16_t>(Le16(p)) / 32768.0;
                } else if (bits == 24) {
                    const int32_t s = static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 8) |
                                                           (static_cast<uint32_t>(p[1]) << 16) |
                                                           (static_cast<uint32_t>(p[2]) << 24));
                    v = s / 2147483648.0;
                } else {
                    v = static_cast<int32_t>(Le32(p)) / 2147483648.0;
                }
                wav->samples[i] = v;
            }
            wav->rate = static_cast<int>(rate);
            wav->channels = channels;
            return true;
        }
        // A chunk at 12 with size 5 has its body at 20, and the next header is at 26, after one
        // pad byte.
        pos = body + size + (size & 1);  // chunks are padded to an even size
    }
    return Fail(error, haveFmt ? "no data chunk" : "no fmt chunk");
}

bool ReadWav(const std::string& path, WavData* wav, std::string* error)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return Fail(error, "cannot open " + path);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)),
                                     std::istreambuf_iterator<char>());
    // The parser's message does not know the file, so the path is put in front of it.
    if (!ParseWav(bytes.data(), bytes.size(), wav, error)) {
        if (error != nullptr)
            *error = path + ": " + *error;
        return false;
    }
    return true;
}

bool WriteWav16(const std::string& path,
                const std::vector<int16_t>& samples,
                int rate,
                int channels)
{
    std::string wav;
    auto u32 = [&wav](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            wav.push_back(char((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&wav](uint16_t v) {
        wav.push_back(char(v & 0xff));
        wav.push_back(char(v >> 8));
    };
    const uint32_t bytes = uint32_t(samples.size() * 2);
    wav += "RIFF";
    // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of fmt chunk, 8 of data header
    // and the samples. For 100 samples that is 36 + 200 = 236.
    u32(36 + bytes);
    wav += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(uint16_t(channels));
    u32(uint32_t(rate));
    // Bytes per second, then bytes per frame: 48000 Hz stereo gives 192000 and 4.
    u32(uint32_t(rate * channels * 2));
    u16(uint16_t(channels * 2));
    u16(16);
    wav += "data";
    u32(bytes);
    for (int16_t s : samples)
        u16(uint16_t(s));
    // A failed open leaves the stream in a failed state, which the write keeps and the return
    // value reports.
    std::ofstream out(path, std::ios::binary);
    out << wav;
    return bool(out);
}
