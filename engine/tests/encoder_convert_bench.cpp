// EncodeAndSend with conversion: a 48 kHz stereo device sending L16 at 44.1 kHz over RTP, one
// handed frame (279 frames at 48 kHz) per iteration. Items are audio frames at 48 kHz, so one
// stream's share of a core is 48000 / (items per second). Budget (bench_budget.h): the converter's
// 1 % of one core per stereo stream (the sample-rate converter's bound) plus the encode and send's
// 0.2 % (the encoder's): 1.2 % of the handed frame's duration.
#include <benchmark/benchmark.h>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench_budget.h"
#include "encoder.h"

namespace {

int64_t g_bytes = 0;

void Sink(const uint8_t* data, int32_t length, EngineConfig*)
{
    g_bytes += length + data[0];
}

void BM_EncodeAndSendL16Stereo48kTo44k(benchmark::State& state)
{
    EngineConfig cfg;
    ClearEngineConfig(&cfg);
    cfg.protocol = kProtocolRtp;
    cfg.codec = kCodecL16;
    cfg.channels = 2;
    cfg.inputRate = 48000;
    cfg.sendPacket = Sink;
    auto enc = std::make_unique<Encoder>();
    if (enc->Init(&cfg) != kEncoderOk || !enc->converterOn) {
        state.SkipWithError("encoder set-up failed");
        return;
    }
    std::vector<int32_t> frame(static_cast<size_t>(enc->InputFrameSamples()));
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<int32_t>(i * 2654435761u);
    for (auto _ : state)
        benchmark::DoNotOptimize(enc->EncodeAndSend(frame.data()));
    state.SetItemsProcessed(state.iterations() * enc->inputFrameSize);
    const double frameNs = enc->inputFrameSize * 1e9 / 48000.0;
    bench::RealTimeBudget(state, frameNs, 0.012 * frameNs);
    benchmark::DoNotOptimize(g_bytes);
}
BENCHMARK(BM_EncodeAndSendL16Stereo48kTo44k);

}  // namespace
