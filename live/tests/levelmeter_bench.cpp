// One tick of the level meter: Step with two readouts plus the synchronous repaint of the two
// bar areas of a 252 x 40 meter, shown on the offscreen platform. Budget (bench_budget.h): far
// below the 30 ms period, under 3 % of it (900 us), the bound the meter was written to.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "bench_budget.h"
#include "levelmeter.h"

namespace {

MeterReadout Readout(int32_t level)
{
    MeterReadout r;
    for (int c = 0; c < kReadoutChannels; ++c) {
        r.v[MeterReadout::kMeterLevels + c] = level + c;
        r.v[MeterReadout::kMeterPeaks + c] = level / 2;
    }
    r.v[MeterReadout::kMeterChannelCount] = 2;
    return r;
}

void BM_MeterTick(benchmark::State& state)
{
    LevelMeter meter;
    meter.Timer()->stop();
    meter.resize(252, 40);
    meter.show();
    if (!QTest::qWaitForWindowExposed(&meter)) {
        state.SkipWithError("the meter was not exposed");
        return;
    }
    // Past the full repaints of the first layout.
    for (int i = 0; i < 8; ++i)
        meter.Step(Readout(40), Readout(40), 100, 10);
    const MeterReadout a = Readout(10), b = Readout(50);
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        meter.Step(flip ? a : b, flip ? b : a, 300, 30);
    }
    bench::RealTimeBudget(state, 30 * bench::kMs, 900 * bench::kUs);
}
BENCHMARK(BM_MeterTick);

}  // namespace

// The meter is a widget: the application object exists around the benchmark.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
