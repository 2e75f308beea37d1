// The test device: exact samples in stepped mode for every sample size and for blocks that cut
// frames, the capture and file rings across their ends, the environment's set-up string, and the
// threaded device (a measured tone, 200 starts and stops); a tick takes no page fault in its rings.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "backends/audiobackend.h"
#include "backends/null/nullaudio.h"
#include "tone.h"

namespace nullaudio_test {

namespace {

// Collects every input byte; answers output calls from a counting byte pattern, at most
// outputLimit bytes per call (0: no limit).
struct Recorder {
    std::vector<uint8_t> input;
    uint64_t outputPosition = 0;
    int outputLimit = 0;
    bool silent = false;
    AudioHandover table{&Input, &Output, this};

    static int Input(void* user, const char* data, int bytes, int64_t)
    {
        auto* r = static_cast<Recorder*>(user);
        r->input.insert(r->input.end(), data, data + bytes);
        return bytes;
    }
    static int Output(void* user, char* data, int bytes)
    {
        auto* r = static_cast<Recorder*>(user);
        if (r->silent)
            return 0;
        const int n = r->outputLimit > 0 && bytes > r->outputLimit ? r->outputLimit : bytes;
        for (int i = 0; i < n; ++i)
            data[i] = char(uint8_t(r->outputPosition++ * 7));
        return n;
    }
};

class HookScope {
public:
    explicit HookScope(const AudioHandover* h) { InstallAudioHandoverHook(h); }
    ~HookScope() { InstallAudioHandoverHook(nullptr); }
};

struct StepCase {
    const char* name;
    int bits;
    int channels;
    int blockBytes;  // 0: 10 ms
};

class NullStepped : public testing::TestWithParam<StepCase> {};

// A tone at a quarter of the rate steps through 0, +A, 0, -A, so every sample is known without
// the device's own arithmetic: A = round(0.1 x (2^(bits-1) - 1)) at -20 dBFS, and full scale at
// 0 dBFS.
TEST_P(NullStepped, GivesTheExactSamples)
{
    const StepCase& c = GetParam();
    NullAudioConfig config;
    config.stepped = true;
    config.blockBytes = c.blockBytes;
    for (int ch = 0; ch < NullAudioConfig::kMaxChannels; ++ch) {
        config.hz[ch] = 12000;
        config.dbfs[ch] = ch % 2 == 0 ? 0.0 : -20.0;
    }
    NullStreamFormat format;
    format.rate = 48000;
    format.channels = c.channels;
    format.sampleBits = c.bits;
    NullAudioDevice device(config, format, format);
    Recorder rec;
    HookScope hook(&rec.table);
    ASSERT_TRUE(device.Start());
    const int blocks = 25;
    device.Step(blocks);

    const size_t blockBytes = size_t(c.blockBytes > 0 ? c.blockBytes : 480 * format.FrameBytes());
    ASSERT_EQ(size_t(blocks) * blockBytes, rec.input.size());
    const int64_t full = (int64_t(1) << (c.bits - 1)) - 1;
    const int64_t amplitude[2] = {full, std::llround(0.1 * double(full))};
    const int pattern[4] = {0, 1, 0, -1};
    const int sampleBytes = c.bits / 8;
    std::vector<uint8_t> expected;
    for (size_t frame = 0; expected.size() < rec.input.size(); ++frame) {
        for (int ch = 0; ch < c.channels; ++ch) {
            const int64_t v = pattern[frame % 4] * amplitude[ch % 2];
            for (int b = 0; b < sampleBytes; ++b)
                expected.push_back(uint8_t(uint64_t(v) >> (8 * b)));
        }
    }
    expected.resize(rec.input.size());
    EXPECT_EQ(expected, rec.input);

    // The playback side keeps every byte the host gave, in order.
    const std::vector<uint8_t> capture = device.TakeCapture();
    ASSERT_EQ(rec.input.size(), capture.size());
    for (size_t i = 0; i < capture.size(); ++i)
        ASSERT_EQ(uint8_t(i * 7), capture[i]) << "byte " << i;
    EXPECT_EQ(0u, device.UnderrunBytes());
    EXPECT_EQ(uint64_t(blocks), device.Ticks());
}

const StepCase kStepCases[] = {
    {"s16_stereo", 16, 2, 0},
    {"s24_stereo", 24, 2, 0},
    {"s32_stereo", 32, 2, 0},
    {"s32_mono", 32, 1, 0},
    {"s16_eight_channels", 16, 8, 0},
    {"s24_block_cuts_frames", 24, 2, 7},
    {"s32_block_cuts_frames", 32, 2, 1001},
    {"s16_one_byte_blocks", 16, 1, 1},
};
INSTANTIATE_TEST_SUITE_P(Table, NullStepped, testing::ValuesIn(kStepCases), [](const auto& i) {
    return std::string(i.param.name);
});

TEST(NullDevice, AsksAgainForTheRestOfABlockAndCountsWhatIsMissing)
{
    NullAudioConfig config;
    config.stepped = true;
    NullAudioDevice device(config, NullStreamFormat(), NullStreamFormat());
    Recorder rec;
    rec.outputLimit = 1000;  // a host that gives part blocks
    HookScope hook(&rec.table);
    device.Start();
    device.Step(2);
    EXPECT_EQ(size_t(2 * device.OutputBlockBytes()), device.CaptureAvailable());
    EXPECT_EQ(0u, device.UnderrunBytes());
    rec.silent = true;
    device.Step(1);
    EXPECT_EQ(uint64_t(device.OutputBlockBytes()), device.UnderrunBytes());
}

TEST(NullDevice, DeviceFormatOverridesWhatIsAsked)
{
    NullAudioConfig config;
    config.channels = 1;
    config.sampleBits = 16;
    NullStreamFormat asked;
    asked.rate = 44100;
    const NullStreamFormat got = NullDeviceFormat(config, asked);
    EXPECT_EQ(44100, got.rate);
    EXPECT_EQ(1, got.channels);
    EXPECT_EQ(16, got.sampleBits);
    // Nothing set: what is asked, made valid.
    asked.channels = 12;
    asked.sampleBits = 20;
    const NullStreamFormat fixed = NullDeviceFormat(NullAudioConfig(), asked);
    EXPECT_EQ(8, fixed.channels);
    EXPECT_EQ(32, fixed.sampleBits);
}

struct SpecCase {
    const char* name;
    const char* spec;
    bool ok;
};

class TestAudioSpec : public testing::TestWithParam<SpecCase> {};

TEST_P(TestAudioSpec, ParsesOrRejects)
{
    NullAudioConfig c;
    EXPECT_EQ(GetParam().ok, ParseTestAudioSpec(GetParam().spec, &c));
}

const SpecCase kSpecCases[] = {
    {"plain", "null", true},
    {"all_keys", "null:hz=440/880,dbfs=-6,channels=2,bits=24,rate=44100,block=7", true},
    {"other_device", "pulse", false},
    {"prefix_only", "nullx", false},
    {"odd_bits", "null:bits=20", false},
    {"nine_channels", "null:channels=9", false},
    {"zero_block", "null:block=0", false},
    {"unknown_key", "null:colour=red", false},
    {"empty_value", "null:hz=", false},
    {"nine_levels", "null:dbfs=1/2/3/4/5/6/7/8/9", false},
    {"not_a_number", "null:hz=loud", false},
    {"output_file", "null:channels=2,out=/tmp/played.wav", true},
    {"output_file_empty", "null:out=", false},
};
INSTANTIATE_TEST_SUITE_P(Table, TestAudioSpec, testing::ValuesIn(kSpecCases), [](const auto& i) {
    return std::string(i.param.name);
});

TEST(TestAudioSpecValues, ListsFillTheLaterChannels)
{
    NullAudioConfig c;
    ASSERT_TRUE(ParseTestAudioSpec("null:hz=440/880,dbfs=-6,block=7", &c));
    EXPECT_EQ(440, c.hz[0]);
    EXPECT_EQ(880, c.hz[1]);
    EXPECT_EQ(880, c.hz[7]);
    EXPECT_EQ(-6, c.dbfs[5]);
    EXPECT_EQ(7, c.blockBytes);
    EXPECT_EQ(0, c.channels);
}

// Input bytes the hook received, as int32 samples (the device runs 32-bit stereo here).
std::vector<int32_t> AsInt32(const std::vector<uint8_t>& bytes)
{
    std::vector<int32_t> s(bytes.size() / 4);
    std::memcpy(s.data(), bytes.data(), s.size() * 4);
    return s;
}

// Far into the stream, from a byte that cuts a frame, over several periods of each tone: every
// sample lies within one step of the sine at its frame's exact phase. Whole-numbered tones, also a
// negative one and channels that share a tone, repeat from a period; 440.5 Hz does not.
struct FarCase {
    const char* name;
    int bits;
    int rate;
    std::vector<double> hz;
    std::vector<double> dbfs;
    uint64_t firstFrame;
};

class NullTone : public testing::TestWithParam<FarCase> {};

TEST_P(NullTone, StaysOnItsSineFarIntoTheStream)
{
    const FarCase& c = GetParam();
    NullAudioConfig config;
    config.stepped = true;
    const int channels = int(c.hz.size());
    for (int ch = 0; ch < channels; ++ch) {
        config.hz[ch] = c.hz[size_t(ch)];
        config.dbfs[ch] = c.dbfs[size_t(ch)];
    }
    NullStreamFormat format;
    format.rate = c.rate;
    format.channels = channels;
    format.sampleBits = c.bits;
    const NullAudioDevice device(config, format, format);
    const int sampleBytes = c.bits / 8;
    const size_t frameBytes = size_t(format.FrameBytes());
    const size_t frames = 2 * size_t(c.rate) + 7;  // each tone's period is at most the rate
    std::vector<uint8_t> bytes(frames * frameBytes + frameBytes - 1);
    device.GenerateInput(c.firstFrame * frameBytes + 1, bytes.data(), bytes.size());

    const long double fullScale = std::ldexp(1.0L, c.bits - 1) - 1;
    for (size_t i = 0; i < frames; ++i) {
        const uint64_t n = c.firstFrame + 1 + i;
        for (int ch = 0; ch < channels; ++ch) {
            const size_t at = frameBytes - 1 + i * frameBytes + size_t(ch * sampleBytes);
            uint32_t bits = 0;
            for (int b = 0; b < sampleBytes; ++b)
                bits |= uint32_t(bytes[at + size_t(b)]) << (8 * b);
            const int64_t got = int64_t(int32_t(bits << (32 - c.bits))) >> (32 - c.bits);
            const long double turns =
                std::fmod(static_cast<long double>(c.hz[size_t(ch)]) * n, c.rate) / c.rate;
            const long double want = std::pow(10.0L, c.dbfs[size_t(ch)] / 20) * fullScale *
                                     std::sin(2 * 3.14159265358979323846264L * turns);
            ASSERT_LE(std::fabs(static_cast<long double>(got) - want), 1.0L)
                << "frame " << n << " channel " << ch;
        }
    }
}

const FarCase kFarCases[] = {
    {"s24_shared_and_computed_tones",
     24,
     44100,
     {997, 1000, 997, 440.5},
     {-20, -6, -20, -12},
     1000000000},
    {"s16_negative_and_full_scale", 16, 48000, {-1000, 12000}, {0, -3}, 123456789},
    {"s32_short_period", 32, 8000, {1000}, {-1}, 987654321},
};
INSTANTIATE_TEST_SUITE_P(Table, NullTone, testing::ValuesIn(kFarCases), [](const auto& i) {
    return std::string(i.param.name);
});

// The threaded device's hook runs on the device thread; the test reads after Stop has joined.
TEST(NullDeviceThread, DeliversAMeasurableToneOnItsOwnThread)
{
    NullAudioConfig config;
    config.hz[0] = 1000;
    config.hz[1] = 440;
    config.dbfs[0] = -20;
    config.dbfs[1] = -6;
    NullAudioDevice device(config, NullStreamFormat(), NullStreamFormat());
    Recorder rec;
    rec.input.reserve(48000 * 8 * 3);
    HookScope hook(&rec.table);
    ASSERT_TRUE(device.Start());
    // 50 ticks of 10 ms; no fixed sleep. The wait ends early only when the device stops ticking
    // for 60 s, however slowly a busy machine runs it.
    uint64_t ticks = device.Ticks();
    auto since = std::chrono::steady_clock::now();
    while (device.Ticks() < 50 &&
           std::chrono::steady_clock::now() - since < std::chrono::seconds(60)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (device.Ticks() != ticks) {
            ticks = device.Ticks();
            since = std::chrono::steady_clock::now();
        }
    }
    device.Stop();
    ASSERT_GE(device.Ticks(), 50u);
    const std::vector<ToneMeasure> m = MeasureTone(AsInt32(rec.input), 2, 48000);
    ASSERT_EQ(2u, m.size());
    EXPECT_NEAR(1000.0, m[0].hz, 0.5);
    EXPECT_NEAR(-20.0, m[0].dbfs, 0.1);
    EXPECT_NEAR(440.0, m[1].hz, 0.5);
    EXPECT_NEAR(-6.0, m[1].dbfs, 0.1);
    EXPECT_EQ(rec.input.size(), device.CaptureAvailable());
}

TEST(NullDeviceThread, StartsAndStopsTwoHundredTimes)
{
    NullAudioConfig config;
    config.blockBytes = 192;  // 1 ms blocks keep each run short
    Recorder rec;
    rec.input.reserve(1 << 22);
    HookScope hook(&rec.table);
    for (int i = 0; i < 200; ++i) {
        {
            NullAudioDevice device(config, NullStreamFormat(), NullStreamFormat());
            ASSERT_TRUE(device.Start());
            EXPECT_TRUE(device.Running());
            if (i % 2 == 0)
                device.Stop();  // the other half stop in the destructor
        }
        rec.input.clear();
    }
    // One device started and stopped again and again.
    NullAudioDevice device(config, NullStreamFormat(), NullStreamFormat());
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(device.Start());
        device.Stop();
        EXPECT_FALSE(device.Running());
        rec.input.clear();
    }
}

TEST(NullDevice, WritesACaptureAsWav)
{
    NullAudioConfig config;
    config.stepped = true;
    NullAudioDevice device(config, NullStreamFormat(), NullStreamFormat());
    Recorder rec;
    HookScope hook(&rec.table);
    device.Start();
    device.Step(100);
    const std::string path = testing::TempDir() + "/null_capture.wav";
    ASSERT_TRUE(WritePcmWav(path, rec.input.data(), rec.input.size(), device.inputFormat()));
    WavData wav;
    std::string error;
    ASSERT_TRUE(ReadWav(path, &wav, &error)) << error;
    EXPECT_EQ(48000u, wav.Frames());
    EXPECT_NEAR(-20.0, MeasureTone(wav.samples, 2, 48000)[1].dbfs, 0.1);
}

// A host that gives every byte asked for and keeps nothing: it allocates nothing, so the faults
// of a stepped run are the device's own.
struct Sink {
    AudioHandover table{&Input, &Output, nullptr};
    static int Input(void*, const char*, int bytes, int64_t) { return bytes; }
    static int Output(void*, char* data, int bytes)
    {
        std::memset(data, 0x5A, size_t(bytes));
        return bytes;
    }
};

long ThreadPageFaults()
{
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_minflt + u.ru_majflt;
}

// The ticks write the capture ring and the file ring from their first byte to their last (2 s
// and 4 s at 48 kHz, 32-bit stereo: 563 pages) and take no page fault doing it: the rings come
// with their pages in place, as the engine's buffers do, so that a device thread in a call never
// waits for the kernel to hand it a page. Stepped, the ticks run on this thread, whose own faults
// getrusage counts; the bound leaves room for the first run of an overrun branch's code page.
TEST(NullDevice, TicksWriteBothRingsWithoutAPageFault)
{
#ifdef ORVA_POPULATED_FROM_HEAP
    GTEST_SKIP() << "under AddressSanitizer the rings come from the heap, page by page";
#endif
    NullAudioConfig config;
    config.stepped = true;
    config.captureSeconds = 2;
    config.outPath = testing::TempDir() + "/null_faults.wav";  // never opened: no Start
    NullStreamFormat format;  // 48 kHz, 2 x 32 bits: 10 ms blocks of 3,840 bytes
    NullAudioDevice device(config, format, format);
    Sink sink;
    HookScope hook(&sink.table);
    device.Step(1);  // the tick's code and stack in place
    const long before = ThreadPageFaults();
    device.Step(400);  // to the end of the 4 s file ring; the capture ring is full at 200
    const long faults = ThreadPageFaults() - before;
    EXPECT_EQ(uint64_t(device.OutputBlockBytes()), device.FileDroppedBytes());
    EXPECT_EQ(size_t(2 * 48000 * 8), device.CaptureAvailable());
    EXPECT_LE(faults, 4) << "page faults while the ticks wrote 563 pages of rings";
}

// The output file holds every played block as played: what the host gave, and silence where it
// gave nothing; its header is finished at Stop. A second start begins the file anew.
TEST(NullDevice, WritesWhatItPlaysToTheOutputFile)
{
    const std::string path = testing::TempDir() + "/null_played.wav";
    NullAudioConfig config;
    ASSERT_TRUE(ParseTestAudioSpec("null:out=" + path, &config));
    ASSERT_EQ(path, config.outPath);
    config.stepped = true;
    NullAudioDevice device(config, NullStreamFormat(), NullStreamFormat());
    Recorder rec;
    HookScope hook(&rec.table);
    const size_t block = size_t(device.OutputBlockBytes());
    for (int run = 0; run < 2; ++run) {
        device.Start();
        rec.silent = false;
        device.Step(run == 0 ? 50 : 5);
        rec.silent = true;
        device.Step(10);
        device.Stop();
        const std::vector<uint8_t> played = device.TakeCapture();
        ASSERT_EQ((run == 0 ? 50 : 5) * block, played.size());
        std::FILE* f = std::fopen(config.outPath.c_str(), "rb");
        ASSERT_NE(nullptr, f);
        std::vector<uint8_t> file(44 + played.size() + 10 * block + 1);
        file.resize(std::fread(file.data(), 1, file.size(), f));
        std::fclose(f);
        ASSERT_EQ(44 + played.size() + 10 * block, file.size()) << "run " << run;
        uint32_t dataBytes = 0;
        std::memcpy(&dataBytes, file.data() + 40, 4);
        EXPECT_EQ(uint32_t(file.size() - 44), dataBytes);
        EXPECT_TRUE(std::equal(played.begin(), played.end(), file.begin() + 44));
        EXPECT_TRUE(std::all_of(
            file.begin() + 44 + long(played.size()), file.end(), [](uint8_t b) { return b == 0; }));
        WavData wav;
        std::string error;
        ASSERT_TRUE(ReadWav(config.outPath, &wav, &error)) << error;
        EXPECT_EQ(2, wav.channels);
        EXPECT_EQ(48000, wav.rate);
    }
    EXPECT_EQ(0u, device.FileDroppedBytes());
}

// 8 kHz mono 16-bit with 1,001-byte blocks: the rings (1 s of capture, 16,000 bytes; 4 s of file,
// 64,000 bytes) end inside a block, and the reads below end elsewhere again.
NullStreamFormat NarrowFormat()
{
    NullStreamFormat f;
    f.rate = 8000;
    f.channels = 1;
    f.sampleBits = 16;
    return f;
}

// The capture ring gives the host's bytes in order across its end, read in pieces that match
// neither the blocks nor the ring, and a full ring keeps what fitted and counts the rest.
TEST(NullDevice, CaptureRingKeepsItsBytesInOrderAcrossItsEnd)
{
    NullAudioConfig config;
    config.stepped = true;
    config.captureSeconds = 1;
    config.blockBytes = 1001;
    NullAudioDevice device(config, NarrowFormat(), NarrowFormat());
    Recorder rec;
    HookScope hook(&rec.table);
    uint64_t next = 0;  // the pattern byte the next read starts with
    std::vector<uint8_t> piece(3001);
    auto readAll = [&] {
        while (size_t n = device.ReadCapture(piece.data(), piece.size())) {
            for (size_t i = 0; i < n; ++i, ++next)
                ASSERT_EQ(uint8_t(next * 7), piece[i]) << "byte " << next;
        }
    };
    for (int round = 0; round < 5; ++round) {  // 55,055 bytes: the ring's end passed 3 times
        device.Step(11);
        readAll();
    }
    EXPECT_EQ(55055u, next);
    device.Step(17);  // 17,017 bytes into 16,000
    EXPECT_EQ(16000u, device.CaptureAvailable());
    EXPECT_EQ(1017u, device.OverrunBytes());
    readAll();
    EXPECT_EQ(55055u + 16000u, next);
}

// The output file holds every byte played, in order, after the file ring's end has been passed
// while its writer drains it.
TEST(NullDevice, OutputFileKeepsItsBytesInOrderAcrossTheFileRingsEnd)
{
    const std::string path = testing::TempDir() + "/null_file_ring.wav";
    NullAudioConfig config;
    config.stepped = true;
    config.blockBytes = 1001;
    config.outPath = path;
    NullAudioDevice device(config, NarrowFormat(), NarrowFormat());
    Recorder rec;
    HookScope hook(&rec.table);
    ASSERT_TRUE(device.Start());
    device.Step(40);  // 40,040 bytes of the 64,000
    // Once the writer has taken 20,000 of them (the file holds them, less what stdio still
    // buffers), 40 more blocks fit, and pass the ring's end. The bound only ends a hang.
    struct stat st {};
    const auto hang = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (::stat(path.c_str(), &st) != 0 || st.st_size < 44 + 20000) {
        ASSERT_LT(std::chrono::steady_clock::now(), hang) << "the file writer took nothing";
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    device.Step(40);
    device.Stop();
    EXPECT_EQ(0u, device.FileDroppedBytes());
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(nullptr, f);
    std::vector<uint8_t> file(44 + 80080 + 1);
    file.resize(std::fread(file.data(), 1, file.size(), f));
    std::fclose(f);
    ASSERT_EQ(44u + 80080u, file.size());
    for (size_t i = 0; i < 80080; ++i)
        ASSERT_EQ(uint8_t(i * 7), file[44 + i]) << "byte " << i;
}

}  // namespace

}  // namespace nullaudio_test
