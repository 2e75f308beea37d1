// The renderer on 10 minutes of 48 kHz stereo 16-bit (about 115 MB, written once into the
// temporary folder, its envelope appended by the first parse before timing): to 16-bit WAV with
// peaks, budget at least 100 times real time (10 minutes in under 6 s); and to Layer II at
// 256 kbit/s, whose ratio to real time is reported (the budget, 10 times real time, is a floor:
// the Layer II encoder's own benchmarks compare it with twolame).
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench_budget.h"
#include "publisher.h"
#include "wav_builder.h"

namespace {

constexpr int64_t kFrames = 48000LL * 600;
constexpr double kTenMinutesNs = 600.0 * 1e9;

std::string& BenchPath()
{
    static std::string path;
    return path;
}

std::string BenchFile()
{
    std::string& path = BenchPath();
    if (!path.empty())
        return path;
    const char* tmp = getenv("TMPDIR");
    path = std::string(tmp != nullptr ? tmp : "/tmp") + "/orvacast-publish-bench-" +
           std::to_string(getpid()) + ".wav";
    FILE* f = std::fopen(path.c_str(), "wb");
    const uint32_t data = uint32_t(kFrames * 4);
    const std::string header = "RIFF" + wavtest::Le32(data + 36) + "WAVE" +
                               wavtest::Fmt(1, 2, 48000, 16) + "data" + wavtest::Le32(data);
    std::fwrite(header.data(), 1, header.size(), f);
    // One second of a 1 kHz tone on the left and 440 Hz on the right, repeated.
    std::vector<int16_t> second(48000 * 2);
    for (int i = 0; i < 48000; ++i) {
        second[2 * i] = int16_t(12000 * std::sin(2 * M_PI * 1000 * i / 48000));
        second[2 * i + 1] = int16_t(12000 * std::sin(2 * M_PI * 440 * i / 48000));
    }
    for (int s = 0; s < 600; ++s)
        std::fwrite(second.data(), 2, second.size(), f);
    std::fclose(f);
    return path;
}

void Render(benchmark::State& state, int32_t codec, bool levl)
{
    PlaylistItem item;
    ClearPlaylistItem(&item);
    SetPlaylistItemPath(&item, BenchFile().c_str());
    {
        WavFile first(&item);  // appends the envelope once, outside the timing
    }
    for (auto _ : state) {
        RenderJob job;
        job.codec = codec;
        job.bitrate = 256000;
        job.outputRate = 48000;
        job.items = &item;
        job.itemCount = 1;
        Publisher* h = nullptr;
        PublishCreate(&h, &job);
        int32_t length = 0;
        char ext[8];
        PublishHeader(&h, &length, ext, levl);
        int64_t bytes = 0;
        for (AudioBlock* b = PublishNextBlock(&h, levl); b != nullptr;
             b = PublishNextBlock(&h, levl))
            bytes += b->count;
        if (job.totalFrames != kFrames || bytes == 0)
            state.SkipWithError("render failed");
        benchmark::DoNotOptimize(bytes);
        PublishDestroy(&h);
    }
    FreePlaylistItem(&item);
}

void RenderTenMinutesToWav(benchmark::State& state)
{
    Render(state, kCodecL16, true);
    state.SetLabel("10 min 48 kHz stereo to 16-bit WAV with peaks");
    bench::RealTimeBudget(state, kTenMinutesNs, kTenMinutesNs / 100);
}

void RenderTenMinutesToMp2(benchmark::State& state)
{
    Render(state, kCodecMp2, false);
    state.SetLabel("10 min 48 kHz stereo to Layer II 256 kbit/s");
    bench::RealTimeBudget(state, kTenMinutesNs, kTenMinutesNs / 10);
}

}  // namespace

BENCHMARK(RenderTenMinutesToWav)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(RenderTenMinutesToMp2)->Unit(benchmark::kMillisecond)->Iterations(1);

namespace {
// The file goes with the process (only when a benchmark made it).
const int kRemoveBenchFile = [] {
    std::atexit([] {
        if (!BenchPath().empty())
            unlink(BenchPath().c_str());
    });
    return 0;
}();
}  // namespace
