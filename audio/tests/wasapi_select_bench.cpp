// One round of the WASAPI thread's channel selection: a 10 ms packet at 48 kHz of 8 channels of
// 32-bit samples, all 8 chosen (in reverse order), capture and render. Budget (bench_budget.h):
// each under 2 % of the 10 ms period, 200 us.
#include <benchmark/benchmark.h>
#include <cstdint>
#include <vector>

#include "backends/wasapi/layerwasapi.h"
#include "bench_budget.h"

namespace {

constexpr int kFrames = 480;
constexpr int kChannels = 8;
constexpr int kMap[kChannels] = {7, 6, 5, 4, 3, 2, 1, 0};

void BM_CaptureSelect(benchmark::State& state)
{
    std::vector<uint8_t> device(kFrames * kChannels * 4);
    for (size_t i = 0; i < device.size(); ++i)
        device[i] = uint8_t(i * 7);
    std::vector<uint8_t> scratch(LayerWasapi::kScratchBytes);
    for (auto _ : state) {
        LayerWasapi::SelectChannels(
            device.data(), kFrames, kChannels, 4, kMap, kChannels, scratch.data());
        benchmark::DoNotOptimize(scratch.data());
        benchmark::ClobberMemory();
    }
    bench::RealTimeBudget(state, 10 * bench::kMs, 200 * bench::kUs);
}
BENCHMARK(BM_CaptureSelect);

void BM_RenderSpread(benchmark::State& state)
{
    std::vector<uint8_t> scratch(kFrames * kChannels * 4);
    for (size_t i = 0; i < scratch.size(); ++i)
        scratch[i] = uint8_t(i * 5);
    std::vector<uint8_t> device(kFrames * kChannels * 4);
    for (auto _ : state) {
        LayerWasapi::SpreadChannels(
            scratch.data(), kFrames, kChannels, 4, kMap, kChannels, device.data());
        benchmark::DoNotOptimize(device.data());
        benchmark::ClobberMemory();
    }
    bench::RealTimeBudget(state, 10 * bench::kMs, 200 * bench::kUs);
}
BENCHMARK(BM_RenderSpread);

}  // namespace
