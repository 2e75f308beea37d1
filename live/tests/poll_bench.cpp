// One reading of the level meter's 30 ms timer: GetLevels plus GetNetworkStats on a running
// engine that has decoded a stream, with unchanged status texts. Budget (bench_budget.h): 20 us
// per pair, far below the 30 ms meter period (under 0.1 %), the bound the poll was written to.
#include <benchmark/benchmark.h>
#include <vector>

#include "bench_budget.h"
#include "clivelib.h"
#include "l16_engine.h"
#include "livelib.h"
#include "timerthread.h"

namespace {

void BM_LevelsAndNetworkStats(benchmark::State& state)
{
    CLiveLib lib;
    lib.workerThread->stop();
    lib.workerThread->wait();
    StartL16Engine(&lib);
    lib.callState = kStateConnected;
    lib.micLive = true;
    EngineHandle* handle = lib.engineHandle.load();
    PlayMonoL16Stream(handle, 50);
    MeterReadout in, level;
    PeerStatus peer;
    ReceiveStatistics stats;
    lib.GetNetworkStats(&peer, &stats);
    for (auto _ : state) {
        benchmark::DoNotOptimize(lib.GetLevels(&in, &level));
        lib.GetNetworkStats(&peer, &stats);
        benchmark::DoNotOptimize(stats);
    }
    bench::RealTimeBudget(state, 30 * bench::kMs, 20 * bench::kUs);
}
BENCHMARK(BM_LevelsAndNetworkStats);

}  // namespace
