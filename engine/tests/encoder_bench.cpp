// Encode and send one 10 ms stereo L16 frame (48 kHz, 480 samples per channel) with every header
// extension of the cadence and 60 ms of redundancy. Budget (bench_budget.h): under 0.2 % of one
// core per stream, the bound the encoder was written to: under 20 us per 10 ms frame.
#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench_budget.h"
#include "encoder.h"
#include "receiver.h"

namespace {

int64_t g_bytes = 0;

void Sink(const uint8_t* data, int32_t length, EngineConfig*)
{
    g_bytes += length + data[0];
}

void BM_EncodeAndSendL16Stereo10ms(benchmark::State& state)
{
    EngineConfig cfg;
    ClearEngineConfig(&cfg);
    cfg.protocol = kProtocolSip;  // keeps 48 kHz
    cfg.codec = kCodecL16;
    cfg.channels = 2;
    cfg.networkRate = 48000;
    cfg.inputRate = 48000;
    cfg.bitrate = 1536000;
    cfg.streamKey = "stream key";
    cfg.stationName = "Benchmark station";
    cfg.sendFlags = 1;
    cfg.sendPacket = Sink;
    Receiver receiver(&cfg, EngineClock{});
    auto enc = std::make_unique<Encoder>();
    enc->SetOption(kParamRedundancy, 60);
    if (enc->Init(&cfg) != kEncoderOk) {
        state.SkipWithError("encoder set-up failed");
        return;
    }
    enc->SetReceiver(&receiver);
    // A 10 ms frame: the engine's own L16 framing is 512 / channels samples, so the benchmark
    // sets the frame it measures.
    cfg.frameSize = enc->frameSize = enc->frameTimestampSamples = 480;
    std::vector<int32_t> frame(480 * 2);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<int32_t>(i * 2654435761u);
    for (auto _ : state)
        benchmark::DoNotOptimize(enc->EncodeAndSend(frame.data()));
    state.SetItemsProcessed(state.iterations());
    bench::RealTimeBudget(state, 10 * bench::kMs, 0.002 * 10 * bench::kMs);
    benchmark::DoNotOptimize(g_bytes);
}
BENCHMARK(BM_EncodeAndSendL16Stereo10ms);

}  // namespace
