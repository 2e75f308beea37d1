// The test audio device. Threads: see the header.
#include "nullaudio.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <pthread.h>
#include <sstream>
#include <thread>

#include "backends/audiobackend.h"

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;
// 10 ms blocks: the period of a typical device callback, and 100 ticks a second.
constexpr int kDefaultBlockMs = 10;
// A host that keeps returning part blocks is asked at most this often per tick.
constexpr int kMaxOutputCallsPerTick = 64;
// The file writer wakes every 20 ms; its ring holds 4 s, so a writer held up by a slow disk for
// most of that loses nothing.
constexpr int kFileWakeMs = 20;
constexpr int kFileRingSeconds = 4;
constexpr size_t kWavHeaderBytes = 44;
// A tone period longer than this (a frequency sharing no factor with a rate above 384 kHz) is
// computed per sample instead: at most 8 channels x 2 MiB of table.
constexpr int64_t kMaxTonePeriod = 1 << 19;  // [frames]

// Sample frameIndex of a tone at hz and level dbfs, at rate and full scale, as the low bits of
// an int32. The phase comes from the frame index itself, not from a running sum, so a tone stays
// exact over any run length.
uint32_t ToneSample(double hz, double dbfs, int rate, double fullScale, uint64_t frameIndex)
{
    const double cycles = std::fmod(hz * double(frameIndex), double(rate)) / rate;
    const double amplitude = std::pow(10.0, dbfs / 20.0) * fullScale;
    double v = std::round(amplitude * std::sin(kTwoPi * cycles));
    v = std::clamp(v, -fullScale - 1.0, fullScale);
    return uint32_t(int32_t(int64_t(v)));
}

// Frames after which a tone at hz repeats at rate sample for sample, or 0 when it does not
// within kMaxTonePeriod (a frequency that is not a whole number, or too fine a one).
int64_t TonePeriod(double hz, int rate)
{
    if (!(std::fabs(hz) <= 1e9) || std::floor(hz) != hz || rate <= 0)
        return 0;
    const int64_t period = rate / std::gcd(int64_t(std::fabs(hz)), int64_t(rate));
    return period <= kMaxTonePeriod ? period : 0;
}

// The 44-byte header of a plain PCM WAV file holding dataBytes (sizes saturate at 4 GiB).
bool WriteWavHeader(std::FILE* f, const NullStreamFormat& format, uint64_t dataBytes)
{
    const uint32_t data = uint32_t(std::min<uint64_t>(dataBytes, 0xFFFFFFFFu - 36));
    const uint32_t blockAlign = uint32_t(format.FrameBytes());
    uint8_t h[kWavHeaderBytes];
    uint8_t* p = h;
    auto text = [&](const char* t) {
        std::memcpy(p, t, 4);
        p += 4;
    };
    auto le = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            *p++ = uint8_t(v >> (8 * i));
    };
    text("RIFF");
    le(36 + data, 4);
    text("WAVE");
    text("fmt ");
    le(16, 4);
    le(1, 2);
    le(uint32_t(format.channels), 2);
    le(uint32_t(format.rate), 4);
    le(uint32_t(format.rate) * blockAlign, 4);
    le(blockAlign, 2);
    le(uint32_t(format.sampleBits), 2);
    text("data");
    le(data, 4);
    return std::fwrite(h, 1, sizeof(h), f) == sizeof(h);
}

bool ValidBits(int bits)
{
    return bits == 16 || bits == 24 || bits == 32;
}

int DefaultBlockBytes(const NullStreamFormat& f)
{
    return std::max(1, f.rate * kDefaultBlockMs / 1000) * std::max(1, f.FrameBytes());
}

bool ParseList(const std::string& value, double (&out)[NullAudioConfig::kMaxChannels])
{
    std::stringstream in(value);
    std::string item;
    int n = 0;
    double last = 0;
    while (std::getline(in, item, '/')) {
        if (n >= NullAudioConfig::kMaxChannels || item.empty())
            return false;
        char* end = nullptr;
        last = std::strtod(item.c_str(), &end);
        if (end == item.c_str() || *end != '\0' || !std::isfinite(last))
            return false;
        out[n++] = last;
    }
    if (n == 0)
        return false;
    for (int i = n; i < NullAudioConfig::kMaxChannels; ++i)
        out[i] = last;  // the last value holds for the channels not named
    return true;
}

bool ParseInt(const std::string& value, long low, long high, int* out)
{
    char* end = nullptr;
    const long v = std::strtol(value.c_str(), &end, 10);
    if (value.empty() || *end != '\0' || v < low || v > high)
        return false;
    *out = int(v);
    return true;
}

}  // namespace

NullStreamFormat NullDeviceFormat(const NullAudioConfig& config, NullStreamFormat asked)
{
    NullStreamFormat f = asked;
    if (config.channels > 0)
        f.channels = config.channels;
    if (config.sampleBits > 0)
        f.sampleBits = config.sampleBits;
    if (config.rate > 0)
        f.rate = config.rate;
    f.channels = std::clamp(f.channels, 1, NullAudioConfig::kMaxChannels);
    if (!ValidBits(f.sampleBits))
        f.sampleBits = 32;
    if (f.rate <= 0)
        f.rate = 48000;
    return f;
}

bool ParseTestAudioSpec(const std::string& spec, NullAudioConfig* config)
{
    if (config == nullptr || spec.compare(0, 4, "null") != 0)
        return false;
    NullAudioConfig c;
    if (spec.size() > 4) {
        if (spec[4] != ':')
            return false;
        std::stringstream in(spec.substr(5));
        std::string pair;
        while (std::getline(in, pair, ',')) {
            const size_t eq = pair.find('=');
            if (eq == std::string::npos)
                return false;
            const std::string key = pair.substr(0, eq);
            const std::string value = pair.substr(eq + 1);
            bool ok = false;
            if (key == "hz")
                ok = ParseList(value, c.hz);
            else if (key == "dbfs")
                ok = ParseList(value, c.dbfs);
            else if (key == "channels")
                ok = ParseInt(value, 1, NullAudioConfig::kMaxChannels, &c.channels);
            else if (key == "bits")
                ok = ParseInt(value, 16, 32, &c.sampleBits) && ValidBits(c.sampleBits);
            else if (key == "rate")
                ok = ParseInt(value, 8000, 384000, &c.rate);
            else if (key == "block")
                ok = ParseInt(value, 1, 1 << 20, &c.blockBytes);
            else if (key == "out")
                ok = !value.empty() && (c.outPath = value, true);
            if (!ok)
                return false;
        }
    }
    *config = c;
    return true;
}

bool TestAudioFromEnvironment(NullAudioConfig* config)
{
    // Read once: the choice holds for the whole run, as a start-up option would.
    static const struct Choice {
        bool on = false;
        NullAudioConfig config;
        Choice()
        {
            const char* v = std::getenv("ORVACAST_TEST_AUDIO");
            if (v != nullptr)
                on = ParseTestAudioSpec(v, &config);
        }
    } choice;
    if (choice.on && config != nullptr)
        *config = choice.config;
    return choice.on;
}

NullAudioDevice::NullAudioDevice(const NullAudioConfig& config,
                                 NullStreamFormat input,
                                 NullStreamFormat output)
    : config_(config), input_(NullDeviceFormat(config, input)),
      output_(NullDeviceFormat(config, output))
{
    inBlock_.assign(size_t(config_.blockBytes > 0 ? config_.blockBytes : DefaultBlockBytes(input_)),
                    0);
    outBlock_.assign(
        size_t(config_.blockBytes > 0 ? config_.blockBytes : DefaultBlockBytes(output_)), 0);
    const double fullScale = std::ldexp(1.0, input_.sampleBits - 1) - 1.0;
    for (int c = 0; c < NullAudioConfig::kMaxChannels; ++c) {
        toneOf_[c] = -1;
        const int64_t period = c < input_.channels ? TonePeriod(config_.hz[c], input_.rate) : 0;
        if (period == 0)
            continue;
        // Channels with the same tone share one table.
        for (int k = 0; k < c && toneOf_[c] < 0; ++k) {
            if (toneOf_[k] >= 0 && config_.hz[k] == config_.hz[c] &&
                config_.dbfs[k] == config_.dbfs[c])
                toneOf_[c] = toneOf_[k];
        }
        if (toneOf_[c] >= 0)
            continue;
        std::vector<uint32_t> table(static_cast<size_t>(period));
        for (int64_t i = 0; i < period; ++i)
            table[size_t(i)] =
                ToneSample(config_.hz[c], config_.dbfs[c], input_.rate, fullScale, uint64_t(i));
        toneOf_[c] = int(tones_.size());
        tones_.push_back(std::move(table));
    }
    const size_t seconds = size_t(std::max(1, config_.captureSeconds));
    ring_.Reset(seconds * size_t(output_.rate) * size_t(output_.FrameBytes()));
    if (!config_.outPath.empty())
        fileRing_.Reset(size_t(kFileRingSeconds) * size_t(output_.rate) *
                        size_t(output_.FrameBytes()));
}

NullAudioDevice::~NullAudioDevice()
{
    Stop();
}

bool NullAudioDevice::Start()
{
    if (Running())
        return true;
    stop_.store(false, std::memory_order_relaxed);
    if (!fileRing_.empty())
        OpenOutputFile();
    running_.store(true, std::memory_order_release);
    if (!config_.stepped)
        thread_ = std::thread([this] {
            pthread_setname_np(pthread_self(), "testAudio");
            Run();
        });
    return true;
}

void NullAudioDevice::Stop()
{
    stop_.store(true, std::memory_order_release);
    if (thread_.joinable())
        thread_.join();
    // The ticks have ended: the writer takes what is left and the file is finished.
    FinishOutputFile();
    running_.store(false, std::memory_order_release);
}

void NullAudioDevice::OpenOutputFile()
{
    fileWritten_.store(0, std::memory_order_relaxed);
    fileRead_.store(0, std::memory_order_relaxed);
    fileBytes_ = 0;
    file_ = std::fopen(config_.outPath.c_str(), "wb");
    if (file_ == nullptr || !WriteWavHeader(file_, output_, 0)) {
        std::fprintf(stderr, "test audio: cannot write %s\n", config_.outPath.c_str());
        if (file_ != nullptr)
            std::fclose(file_);
        file_ = nullptr;
        return;  // the ticks fill the ring and count what the file misses
    }
    fileStop_.store(false, std::memory_order_relaxed);
    fileThread_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "testAudioFile");
        while (!fileStop_.load(std::memory_order_acquire)) {
            DrainOutputFile();
            std::this_thread::sleep_for(std::chrono::milliseconds(kFileWakeMs));
        }
    });
}

void NullAudioDevice::DrainOutputFile()
{
    const uint64_t r = fileRead_.load(std::memory_order_relaxed);
    const uint64_t w = fileWritten_.load(std::memory_order_acquire);
    uint64_t done = r;
    while (done < w) {
        // Up to the end of the ring in one write, then from its start.
        const size_t at = size_t(done % fileRing_.size());
        const size_t n = size_t(std::min<uint64_t>(w - done, fileRing_.size() - at));
        if (std::fwrite(fileRing_.data() + at, 1, n, file_) != n)
            break;
        done += n;
    }
    fileBytes_ += done - r;
    fileRead_.store(w, std::memory_order_release);
}

void NullAudioDevice::FinishOutputFile()
{
    if (fileThread_.joinable()) {
        fileStop_.store(true, std::memory_order_release);
        fileThread_.join();
    }
    if (file_ == nullptr)
        return;
    DrainOutputFile();
    if (std::fseek(file_, 0, SEEK_SET) != 0 || !WriteWavHeader(file_, output_, fileBytes_))
        std::fprintf(stderr, "test audio: cannot finish %s\n", config_.outPath.c_str());
    std::fclose(file_);
    file_ = nullptr;
}

void NullAudioDevice::Step(int blocks)
{
    if (thread_.joinable())
        return;  // the thread owns the ticks
    for (int i = 0; i < blocks; ++i)
        Tick();
}

void NullAudioDevice::GenerateInput(uint64_t first, uint8_t* destination, size_t count) const
{
    const int frameBytes = input_.FrameBytes();
    const int sampleBytes = input_.sampleBits / 8;
    const double fullScale = std::ldexp(1.0, input_.sampleBits - 1) - 1.0;
    uint8_t frame[NullAudioConfig::kMaxChannels * 4];
    uint64_t frameIndex = first / uint64_t(frameBytes);
    size_t offset = size_t(first % uint64_t(frameBytes));
    // Where each channel's table stands at the first frame; it steps on by one per frame.
    size_t at[NullAudioConfig::kMaxChannels] = {};
    for (int c = 0; c < input_.channels; ++c) {
        if (toneOf_[c] >= 0)
            at[c] = size_t(frameIndex % tones_[size_t(toneOf_[c])].size());
    }
    size_t done = 0;
    while (done < count) {
        for (int c = 0; c < input_.channels; ++c) {
            uint32_t bits;
            if (toneOf_[c] >= 0) {
                const std::vector<uint32_t>& table = tones_[size_t(toneOf_[c])];
                bits = table[at[c]];
                if (++at[c] == table.size())
                    at[c] = 0;
            } else {
                bits =
                    ToneSample(config_.hz[c], config_.dbfs[c], input_.rate, fullScale, frameIndex);
            }
            for (int b = 0; b < sampleBytes; ++b)
                frame[c * sampleBytes + b] = uint8_t(bits >> (8 * b));
        }
        const size_t n = std::min(size_t(frameBytes) - offset, count - done);
        std::memcpy(destination + done, frame + offset, n);
        done += n;
        offset = 0;
        ++frameIndex;
    }
}

void NullAudioDevice::Tick()
{
    // Capture side.
    GenerateInput(inBytes_, inBlock_.data(), inBlock_.size());
    inBytes_ += inBlock_.size();
    AudioHandoverInput(reinterpret_cast<const char*>(inBlock_.data()), int(inBlock_.size()), 0);

    // Playback side: a host may give part of a block per call and expects to be asked again.
    size_t got = 0;
    for (int calls = 0; calls < kMaxOutputCallsPerTick && got < outBlock_.size(); ++calls) {
        const int want = int(outBlock_.size() - got);
        int n = AudioHandoverOutput(reinterpret_cast<char*>(outBlock_.data() + got), want);
        if (n <= 0)
            break;
        got += size_t(std::min(n, want));
    }
    if (got < outBlock_.size())
        underrunBytes_.fetch_add(outBlock_.size() - got, std::memory_order_relaxed);
    if (!fileRing_.empty()) {
        // The file gets the whole block as played: silence where the host gave nothing.
        std::memset(outBlock_.data() + got, 0, outBlock_.size() - got);
        const uint64_t fw = fileWritten_.load(std::memory_order_relaxed);
        const uint64_t fr = fileRead_.load(std::memory_order_acquire);
        if (fileRing_.size() - size_t(fw - fr) >= outBlock_.size()) {
            fileRing_.Write(fw, outBlock_.data(), outBlock_.size());
            fileWritten_.store(fw + outBlock_.size(), std::memory_order_release);
        } else {
            fileDropped_.fetch_add(outBlock_.size(), std::memory_order_relaxed);
        }
    }

    const uint64_t w = ringWritten_.load(std::memory_order_relaxed);
    const uint64_t r = ringRead_.load(std::memory_order_acquire);
    const size_t space = ring_.size() - size_t(w - r);
    const size_t n = std::min(space, got);
    ring_.Write(w, outBlock_.data(), n);
    if (n < got)
        overrunBytes_.fetch_add(got - n, std::memory_order_relaxed);
    ringWritten_.store(w + n, std::memory_order_release);
    ticks_.fetch_add(1, std::memory_order_relaxed);
}

void NullAudioDevice::Run()
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const double bytesPerSecond = double(input_.rate) * input_.FrameBytes();
    uint64_t delivered = 0;
    while (!stop_.load(std::memory_order_acquire)) {
        Tick();
        delivered += inBlock_.size();
        // The next deadline follows from the bytes delivered since the start, not from the
        // previous wake-up, so late wake-ups do not add up.
        const auto due =
            start + std::chrono::duration_cast<Clock::duration>(
                        std::chrono::duration<double>(double(delivered) / bytesPerSecond));
        std::this_thread::sleep_until(due);
    }
}

size_t NullAudioDevice::CaptureAvailable() const
{
    return size_t(ringWritten_.load(std::memory_order_acquire) -
                  ringRead_.load(std::memory_order_relaxed));
}

size_t NullAudioDevice::ReadCapture(uint8_t* destination, size_t maxBytes)
{
    const uint64_t r = ringRead_.load(std::memory_order_relaxed);
    const uint64_t w = ringWritten_.load(std::memory_order_acquire);
    const size_t n = std::min(size_t(w - r), maxBytes);
    ring_.Read(r, destination, n);
    ringRead_.store(r + n, std::memory_order_release);
    return n;
}

std::vector<uint8_t> NullAudioDevice::TakeCapture()
{
    std::vector<uint8_t> out(CaptureAvailable());
    out.resize(ReadCapture(out.data(), out.size()));
    return out;
}

bool WritePcmWav(const std::string& path,
                 const uint8_t* data,
                 size_t bytes,
                 const NullStreamFormat& format)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    if (!WriteWavHeader(f, format, bytes)) {
        std::fclose(f);
        return false;
    }
    const bool ok = std::fwrite(data, 1, bytes, f) == bytes;
    return std::fclose(f) == 0 && ok;
}
