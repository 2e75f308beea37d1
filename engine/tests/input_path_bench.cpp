// Input path cost per device block: a 10 ms stereo block at 48 kHz with the low-cut, gains and
// limiter, meters, the input delay and frame queueing. Budget (bench_budget.h): under 1 % of one
// core per stream, the bound the input path was written to: under 100 us a 10 ms block.
#include <benchmark/benchmark.h>
#include <vector>

#include "bench_budget.h"
#include "engine.h"
#include "l24_profile.h"
#include "tone.h"

namespace {

void Discard(const uint8_t*, int32_t, EngineConfig*) {}

void BM_AudioInputBuffer(benchmark::State& state)
{
    EngineConfig config;
    SetL24StereoProfile(&config, Discard);
    config.meterReleaseMs = 300;
    Engine* e = Engine::Create();
    e->workerThread = false;  // the loop below takes the frames out of the queue
    if (e->NewProfile(&config) != 0) {
        state.SkipWithError("profile did not start");
        delete e;
        return;
    }
    FilterSettings s{};
    s.type[0] = 10;
    s.frequencyHz[0] = 80;
    s.filterOn = s.processingOn = 1;
    e->SetFilter(s, 6.0, 6.0, 0);  // +6 dB on a -1 dBFS tone: the limiter works
    e->SetParam(kParamInputDelay, 4800);
    ToneSpec spec;
    spec.dbfs = -1.0;
    spec.channels = 2;
    const std::vector<int32_t> tone = MakeToneInt32(spec, 480);
    std::vector<int32_t> block(tone.size());
    uint32_t n = 0;
    for (auto _ : state) {
        std::copy(tone.begin(), tone.end(), block.begin());
        benchmark::DoNotOptimize(e->AudioInputBuffer(block.data(), 480, 1));
        while (FrameQueuePeek(e->frameQueue, &n) != nullptr)
            FrameQueueRelease(e->frameQueue);
    }
    bench::RealTimeBudget(state, 10 * bench::kMs, 100 * bench::kUs);
    delete e;
}
BENCHMARK(BM_AudioInputBuffer)->Unit(benchmark::kMicrosecond);

}  // namespace
