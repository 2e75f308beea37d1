// The device-thread conversion of one 10 ms block at 48 kHz, 8 channels, 24 bits: capture to
// engine frames (convert and map) and engine frames to the device (mono rule and pack). Budget
// (bench_budget.h): each direction under 1 % of the 10 ms block, the bound the conversion was
// written to: under 100 us a block.
#include <benchmark/benchmark.h>
#include <cstdint>
#include <vector>

#include "bench_budget.h"
#include "sample_convert.h"

namespace {

constexpr int kFrames = 480;
constexpr int kChannels = 8;

void BM_CaptureToEngine(benchmark::State& state)
{
    std::vector<uint8_t> device(kFrames * kChannels * 3);
    for (size_t i = 0; i < device.size(); ++i)
        device[i] = uint8_t(i * 7);
    std::vector<int32_t> converted(kFrames * kChannels), mapped(kFrames * kChannels);
    for (auto _ : state) {
        audioconv::DeviceToInt32(device.data(), 24, kFrames * kChannels, converted.data());
        audioconv::MapDeviceToEngine(
            converted.data(), kFrames, kChannels, kChannels, mapped.data());
        benchmark::DoNotOptimize(mapped.data());
        benchmark::ClobberMemory();
    }
    bench::RealTimeBudget(state, 10 * bench::kMs, 100 * bench::kUs);
}
BENCHMARK(BM_CaptureToEngine);

void BM_EngineToDevice(benchmark::State& state)
{
    std::vector<int32_t> engine(kFrames * kChannels);
    for (size_t i = 0; i < engine.size(); ++i)
        engine[i] = int32_t(uint32_t(i) * 2654435761u);
    std::vector<uint8_t> device(kFrames * kChannels * 3);
    for (auto _ : state) {
        audioconv::ApplyMonoRule(engine.data(), kFrames, kChannels, 1);
        audioconv::Int32ToDevice(engine.data(), kFrames * kChannels, 24, device.data());
        benchmark::DoNotOptimize(device.data());
        benchmark::ClobberMemory();
    }
    bench::RealTimeBudget(state, 10 * bench::kMs, 100 * bench::kUs);
}
BENCHMARK(BM_EngineToDevice);

}  // namespace
