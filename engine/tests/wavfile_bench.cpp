// The WAV reader on a 1-hour 48 kHz stereo 24-bit file (about 1 GB, written once into the
// temporary folder): the chunk walk with BuildLevels (the work of a first parse), and ReadBlock
// throughput. Budget (bench_budget.h): at least 100 times real time, i.e. one hour in under 36 s.
// And the record tap: WriteAudio of one 10 ms block of 48 kHz stereo, under 0.2 % of one core
// (20 us of each 10 ms).
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench_budget.h"
#include "recordfile_core.h"
#include "wavfile.h"

namespace {

constexpr int64_t kFrames = 48000LL * 3600;
constexpr double kHourNs = 3600.0 * 1e9;

std::string BenchFile()
{
    static std::string path;
    if (!path.empty())
        return path;
    const char* tmp = getenv("TMPDIR");
    path = std::string(tmp != nullptr ? tmp : "/tmp") + "/orvacast-wav-bench-" +
           std::to_string(getpid()) + ".wav";
    FILE* f = std::fopen(path.c_str(), "wb");
    const uint32_t data = uint32_t(kFrames * 6);
    auto le32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto le16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    std::fwrite("RIFF", 1, 4, f);
    le32(data + 36);
    std::fwrite("WAVEfmt ", 1, 8, f);
    le32(16);
    le16(1);
    le16(2);
    le32(48000);
    le32(48000 * 6);
    le16(6);
    le16(24);
    std::fwrite("data", 1, 4, f);
    le32(data);
    std::vector<uint8_t> chunk(48000 * 6);
    for (size_t i = 0; i < chunk.size(); ++i)
        chunk[i] = uint8_t(i * 7);
    for (int s = 0; s < 3600; ++s)
        std::fwrite(chunk.data(), 1, chunk.size(), f);
    std::fclose(f);
    return path;
}

// The chunk walk and the envelope of the whole file, as a first parse does them. Only the first
// iteration appends the envelope (a fresh file each time would measure the disk); the others
// find it and build it again.
void ParseAndBuildLevels(benchmark::State& state)
{
    const std::string path = BenchFile();
    PlaylistItem item;
    ClearPlaylistItem(&item);
    SetPlaylistItemPath(&item, path.c_str());
    for (auto _ : state) {
        WavFile w;
        w.ParseHeader(&item);
        if (w.error() != kWavOk || w.peakBytes() == 0)
            state.SkipWithError("parse failed");
        if (w.hadLevl() && !w.BuildLevels())
            state.SkipWithError("levels failed");
        benchmark::DoNotOptimize(w.peaks());
    }
    state.SetLabel("1 h 48 kHz stereo 24 bit");
    bench::RealTimeBudget(state, kHourNs, kHourNs / 100);
}

void ReadBlocks(benchmark::State& state)
{
    const std::string path = BenchFile();
    PlaylistItem item;
    ClearPlaylistItem(&item);
    SetPlaylistItemPath(&item, path.c_str());
    WavFile w(&item);
    for (auto _ : state) {
        w.Open(false);
        int64_t frames = 0;
        for (AudioBlock* b = w.ReadBlock(0); b != nullptr && b->count > 0; b = w.ReadBlock(0)) {
            frames += b->count;
            b->inUse.store(0, std::memory_order_release);
        }
        benchmark::DoNotOptimize(frames);
    }
    state.SetLabel("1 h 48 kHz stereo 24 bit");
    bench::RealTimeBudget(state, kHourNs, kHourNs / 100);
}

bool Name(void*, int32_t number, char* out, size_t capacity)
{
    const char* tmp = getenv("TMPDIR");
    return std::snprintf(out,
                         capacity,
                         "%s/orvacast-rec-bench-%d-%d.wav",
                         tmp != nullptr ? tmp : "/tmp",
                         int(getpid()),
                         number) < int(capacity);
}

void WriteAudioBlock(benchmark::State& state)
{
    RecordWriter w(Name, nullptr, 1);
    w.WriteHeader({2, 48000, 24});
    std::vector<int32_t> block(480 * 2);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = int32_t(i * 0x01010101u);
    int n = 0;
    for (auto _ : state) {
        w.WriteAudio(block.data(), 480, 2);
        if (++n % 8 == 0) {
            state.PauseTiming();
            w.WritePending();
            state.ResumeTiming();
        }
    }
    w.Finish();
    char path[4096];
    Name(nullptr, w.Number(), path, sizeof(path));
    unlink(path);
    state.SetLabel("10 ms of 48 kHz stereo to 24 bit");
    bench::RealTimeBudget(state, 10 * bench::kMs, 20 * bench::kUs);
}

}  // namespace

BENCHMARK(ParseAndBuildLevels)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReadBlocks)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(WriteAudioBlock)->Unit(benchmark::kMicrosecond);

int CleanUp = [] {
    std::atexit([] {
        const std::string path = BenchFile();
        unlink(path.c_str());
    });
    return 0;
}();
