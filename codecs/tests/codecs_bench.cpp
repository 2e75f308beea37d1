// One 20 ms frame through each G.711 and G.722 coder. The counter "pct_of_20ms" is the time of
// one iteration in per cent of the 20 ms the frame lasts (the real-time load of one stream).
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <vector>

#include "g711.h"
#include "g722.h"

namespace {

constexpr int32_t kFrame = 960;  // 20 ms at 48 kHz

std::vector<int32_t> Tone()
{
    std::vector<int32_t> v(kFrame);
    for (int32_t i = 0; i < kFrame; ++i)
        v[i] =
            static_cast<int32_t>(1.0e9 * std::sin(2.0 * 3.141592653589793 * 1000.0 * i / 48000.0));
    return v;
}

void SetLoad(benchmark::State& state)
{
    // kIsRate divides by the elapsed seconds and kInvert turns that over: seconds per
    // (iterations x 0.2 ms), i.e. per cent of a 20 ms frame.
    state.counters["pct_of_20ms"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 0.0002,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_G711Encode(benchmark::State& state)
{
    const int32_t law = static_cast<int32_t>(state.range(0));
    const std::vector<int32_t> in = Tone();
    DecimatorState s;
    G711ResetEncoder(&s);
    uint8_t out[160];
    for (auto _ : state) {
        benchmark::DoNotOptimize(G711Encode(law, in.data(), kFrame, out, &s));
        benchmark::ClobberMemory();
    }
    SetLoad(state);
}
BENCHMARK(BM_G711Encode)->Arg(kG711ALaw)->Arg(kG711ULaw);

void BM_G711Decode(benchmark::State& state)
{
    const int32_t law = static_cast<int32_t>(state.range(0));
    uint8_t in[160];
    for (int i = 0; i < 160; ++i)
        in[i] = static_cast<uint8_t>(i * 37);
    int32_t out[160];
    for (auto _ : state) {
        benchmark::DoNotOptimize(G711Decode(out, 160, in, law));
        benchmark::ClobberMemory();
    }
    SetLoad(state);
}
BENCHMARK(BM_G711Decode)->Arg(kG711ALaw)->Arg(kG711ULaw);

void BM_G722Encode(benchmark::State& state)
{
    const std::vector<int32_t> in = Tone();
    G722Encoder e;
    G722ResetEncoder(&e);
    uint8_t out[160];
    for (auto _ : state) {
        benchmark::DoNotOptimize(G722Encode(in.data(), kFrame, out, &e));
        benchmark::ClobberMemory();
    }
    SetLoad(state);
}
BENCHMARK(BM_G722Encode);

void BM_G722Decode(benchmark::State& state)
{
    const std::vector<int32_t> tone = Tone();
    G722Encoder e;
    G722ResetEncoder(&e);
    uint8_t in[160];
    G722Encode(tone.data(), kFrame, in, &e);
    G722Decoder d;
    G722ResetDecoder(&d);
    int32_t out[320];
    for (auto _ : state) {
        benchmark::DoNotOptimize(G722Decode(out, 160, in, &d));
        benchmark::ClobberMemory();
    }
    SetLoad(state);
}
BENCHMARK(BM_G722Decode);

}  // namespace
