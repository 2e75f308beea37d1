// SrcConvertStereo per second of audio: 44.1 to 48 kHz and 48 to 96 kHz. Output in blocks of 480
// frames, as a 10 ms device block asks for them. Budget (bench_budget.h): under 1 % of one core
// per stereo stream, i.e. under 10 ms per iteration: the bound the converter was written to at
// 44.1 to 48 kHz, and held at 48 to 96 kHz too (any device thread may run one).
#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

#include "bench_budget.h"
#include "resampler.h"

namespace {

void ConvertOneSecond(benchmark::State& state)
{
    const int32_t in = static_cast<int32_t>(state.range(0));
    const int32_t out = static_cast<int32_t>(state.range(1));
    constexpr int32_t kBlock = 480;
    SrcState s;
    if (SrcInit(&s, in, out, 2) != kSrcOk) {
        state.SkipWithError("set-up failed");
        return;
    }
    const int32_t inFrames = in + s.taps + kBlock;
    std::vector<int32_t> x(inFrames * 2);
    for (int32_t i = 0; i < inFrames; ++i)
        x[2 * i] = x[2 * i + 1] = static_cast<int32_t>(1e9 * std::sin(0.05 * i));
    std::vector<int32_t> y(kBlock * 2);
    for (auto _ : state) {
        s.phase = 0;
        int32_t pos = 0;
        for (int32_t made = 0; made < out; made += kBlock) {
            pos += SrcConvertStereo(&s, x.data() + 2 * pos, inFrames - pos, y.data(), kBlock);
            benchmark::DoNotOptimize(y.data());
        }
    }
    state.SetLabel("per second of stereo audio");
    bench::RealTimeBudget(state, 1000 * bench::kMs, 10 * bench::kMs);
}

}  // namespace

BENCHMARK(ConvertOneSecond)
    ->Args({44100, 48000})
    ->Args({48000, 96000})
    ->Unit(benchmark::kMillisecond);
