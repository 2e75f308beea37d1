// The envelope's two costly steps for a 3-hour 48 kHz stereo item (540 000 columns from about
// 4 MB of level values): SetItems, which reduces the values to one per 20 ms column, and one
// build of the waveform path at 1920 pixels, zoomed out (about 280 columns a pixel) and zoomed
// in as far as the view goes. Budgets (bench_budget.h): SetItems 50 ms, a path build 5 ms, so
// that loading and scrolling stay below what a person notices.
#include <benchmark/benchmark.h>
#include <cstdlib>

#include <QApplication>

#include "bench_budget.h"
#include "envelope.h"
#include "wavfile.h"

namespace {

constexpr int kRate = 48000;
constexpr int kFrames = 3 * 3600 * kRate;

struct ThreeHours {
    ThreeHours()
    {
        ClearPlaylistItem(&item);
        item.sampleRate = kRate;
        item.totalFrames = kFrames;
        item.channels = 2;
        item.peakBytes = kFrames / 256 * 2;
        item.peaks = static_cast<uint8_t*>(std::malloc(size_t(item.peakBytes)));
        unsigned seed = 1;
        for (int i = 0; i < item.peakBytes; ++i) {
            seed = seed * 1103515245u + 12345u;
            item.peaks[i] = uint8_t(seed >> 24);
        }
    }
    ~ThreeHours() { FreePlaylistItem(&item); }
    PlaylistItem item;
};

void BM_SetItems(benchmark::State& state)
{
    ThreeHours three;
    Envelope env;
    env.resize(1932, 300);
    for (auto _ : state) {
        env.SetItems(&three.item, 1, 0);
        benchmark::DoNotOptimize(env.Level(0));
    }
    state.counters["columns"] = env.Total();
    bench::TimeBudget(state, 50 * bench::kMs);
}
BENCHMARK(BM_SetItems)->Unit(benchmark::kMillisecond);

// state.range(0): 0 zoomed out (the whole item), 1 zoomed in to the narrowest view.
void BM_PathBuild(benchmark::State& state)
{
    ThreeHours three;
    Envelope env;
    env.resize(1920 + 2 * Envelope::kMargin, 300);
    env.SetItems(&three.item, 1, 0);
    if (state.range(0) == 1) {
        env.SetCursorMs(qint64(5400) * 1000);
        for (int i = 0; i < 20; ++i)
            env.Zoom(1);
    }
    for (auto _ : state) {
        const QPainterPath path = env.BuildWaveform(1920, 288);
        benchmark::DoNotOptimize(path.elementCount());
    }
    state.counters["columns_shown"] = env.DisplayWidth();
    bench::TimeBudget(state, 5 * bench::kMs);
}
BENCHMARK(BM_PathBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

// The envelope is a widget: the application object exists around the benchmark.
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
