// One reading of the level meter's 30 ms timer: GetLevels plus GetNetworkStats on a running
// engine that has decoded a stream, with unchanged status texts. It must stay far below the
// meter period (under 0.1 %, 20 us per pair).
#include <benchmark/benchmark.h>
#include <vector>

#include "clivelib.h"
#include "livelib.h"
#include "timerthread.h"

namespace {

void BM_LevelsAndNetworkStats(benchmark::State& state)
{
    CLiveLib lib;
    lib.workerThread->stop();
    lib.workerThread->wait();
    StationProfile p;
    ClearStationProfile(&p, 0);
    p.protocol = kProtocolRtp;
    p.codec = kCodecL16;
    p.channels = 2;
    p.sampleRate = 48000;
    p.frames = 1;
    lib.NewProfile(&p);
    lib.StartEngine(0);
    lib.callState = kStateConnected;
    lib.micLive = true;
    EngineHandle* handle = lib.engineHandle.load();
    std::vector<uint8_t> d(12 + 1764, 0x11);
    std::vector<int32_t> out(960 * 2);
    for (uint16_t seq = 0; seq < 50; ++seq) {
        d[0] = 0x80;
        d[1] = 11;
        d[2] = uint8_t(seq >> 8);
        d[3] = uint8_t(seq);
        LiveLibRcvUDP(handle, d.data(), int32_t(d.size()));
        LiveLibAudioOutputBuffer(handle, out.data(), 960);
    }
    MeterReadout in, level;
    PeerStatus peer;
    ReceiveStatistics stats;
    lib.GetNetworkStats(&peer, &stats);
    for (auto _ : state) {
        benchmark::DoNotOptimize(lib.GetLevels(&in, &level));
        lib.GetNetworkStats(&peer, &stats);
        benchmark::DoNotOptimize(stats);
    }
}
BENCHMARK(BM_LevelsAndNetworkStats);

}  // namespace
