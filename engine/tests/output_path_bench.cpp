// One 10 ms stereo block at 48 kHz through Engine::AudioOutputBuffer with everything a call uses:
// an L16 stream at 48 kHz (the SIP-negotiated "L16/48000/2", no conversion) decoded inline by the
// pulls, the local monitor, the output limiter, the output meters and the received ring in record
// mode 3 (record gains and their limiter). Each iteration also stores the block's datagram, as the
// datagram worker does. Budget (bench_budget.h): under 1 % of one core per stream, the bound the
// output path was written to: under 100 us per 10 ms block.
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

#include "bench_budget.h"
#include "engine.h"
#include "receiver.h"
#include "sipsession.h"

namespace {

void Discard(const uint8_t*, int32_t, EngineConfig*) {}

void BM_AudioOutputBufferL16Stereo48k(benchmark::State& state)
{
    EngineConfig config;
    ClearEngineConfig(&config);
    config.protocol = kProtocolSip;
    config.codec = kCodecL16;
    config.channels = 2;
    config.networkRate = config.inputRate = config.outputRate = 48000;
    config.outputChannels = 2;
    config.blockMs = 10;
    config.jitterBuffer = 40;
    config.meterReleaseMs = 300;
    config.sendPacket = Discard;
    Engine* e = Engine::Create();
    e->workerThread = false;
    if (e->NewProfile(&config) != 0) {
        state.SkipWithError("profile refused");
        delete e;
        return;
    }
    PayloadEntry& rx = e->sipSession->receivePayload;
    rx.type = 97;
    rx.sampleRate = 48000;
    rx.channels = 2;
    std::strcpy(rx.encoding, "L16");
    e->SetParam(kParamRecordMode, 3);
    e->SetParam(kParamMonitorDelay, 20);
    e->monitorGain.store(kUnityQ24 / 2);

    std::vector<uint8_t> d(12 + 480 * 4);
    for (size_t i = 12; i < d.size(); ++i)
        d[i] = static_cast<uint8_t>(i * 131);
    d[0] = 0x80;
    d[1] = 97;
    uint16_t seq = 0;
    std::vector<int32_t> out(2 * 480);
    std::vector<int32_t> monitor(2 * 480, 0x01000000);
    for (int i = 0; i < 50; ++i) {  // pre-buffering ends; the monitor ring starts
        d[2] = static_cast<uint8_t>(seq >> 8);
        d[3] = static_cast<uint8_t>(seq++);
        e->receiver->RcvUDP(d.data(), static_cast<int32_t>(d.size()));
        e->AudioInputBuffer(monitor.data(), 480, 0);
        e->AudioOutputBuffer(out.data(), 480);
    }
    e->outputUnderruns.store(0);
    for (auto _ : state) {
        d[2] = static_cast<uint8_t>(seq >> 8);
        d[3] = static_cast<uint8_t>(seq++);
        e->receiver->RcvUDP(d.data(), static_cast<int32_t>(d.size()));
        // What the input side adds to the monitor ring each block, without its own work.
        e->monitorWrite = (e->monitorWrite + 480) % kRingFrames;
        benchmark::DoNotOptimize(e->AudioOutputBuffer(out.data(), 480));
        benchmark::ClobberMemory();
    }
    if (e->outputUnderruns.load() > 5)
        state.SkipWithError("the stream ran dry: the figure would not include decoding");
    state.SetItemsProcessed(state.iterations());
    bench::RealTimeBudget(state, 10 * bench::kMs, 100 * bench::kUs);
    delete e;
}
BENCHMARK(BM_AudioOutputBufferL16Stereo48k);

}  // namespace
