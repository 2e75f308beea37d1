// The full load of a store of 100 phonebooks of 1000 stations each, from plain CSV files:
// "local.csv", "URI.csv" and 98 files under the "Phonebooks" keys. Files are written once;
// each iteration is one initPhonebooks(), including the station tree it fills.
// FillStationList over the same store, without a filter and with one (a keystroke in the filter
// field), the window shown and its pending layout and painting run.
// Budgets (bench_budget.h), the bounds the store and the window were written to: the full load
// within 1 s (about 10 us per station), and the list filled within 1 s with or without a filter,
// so a keystroke in the filter on the largest store allowed never freezes the window for longer.
// A process's first full load is the slow one (page faults and allocation for about 390 MB of
// records): at the default minimum time the figure is that one load, a longer
// --benchmark_min_time adds the warm loads that follow.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QSettings>
#include <QString>

#include "appcore.h"
#include "bench_budget.h"
#include "choosestation.h"
#include "profile_csv.h"

namespace {

QByteArray PhonebookText(const QString& prefix, int count)
{
    std::vector<StationProfile> stations(static_cast<size_t>(count));
    std::vector<const StationProfile*> rows;
    for (int i = 0; i < count; ++i) {
        StationProfile& p = stations[size_t(i)];
        ClearStationProfile(&p, 0);
        CopyBoundedString(p.name, (prefix + QString::number(i)).toUtf8().constData());
        CopyBoundedString(p.server,
                          QStringLiteral("host%1.example:5004").arg(i).toUtf8().constData());
        CopyBoundedString(p.user, "reporter");
        CopyBoundedString(p.password, "secret");
        p.protocol = kProtocolSip;
        p.codec = kCodecOpusAudio;
        p.bitrate = 128000;
        p.channels = 2;
        rows.push_back(&p);
    }
    std::string text;
    ExportProfilesCsv(kDeviceTypeApplication, rows.data(), count, &text);
    return QByteArray(text.data(), int(text.size()));
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// "local.csv", "URI.csv" and 98 files under the "Phonebooks" keys, 1000 stations each, named
// "B<file> Station <n>".
void WriteHundredPhonebooks(const choosestation& cs, ScopedSettingsStore& settings)
{
    for (int f = 0; f < 100; ++f) {
        const QString file = f == 0 ? QStringLiteral("local.csv")
                             : f == 1
                                 ? QStringLiteral("URI.csv")
                                 : QStringLiteral("book%1.csv").arg(f, 2, 10, QLatin1Char('0'));
        WriteFile(cs.phonebookFolder + file,
                  PhonebookText(QStringLiteral("B%1 Station ").arg(f), 1000));
        if (f >= 2)
            settings.settings()->setValue(QStringLiteral("Phonebooks/") + file,
                                          QStringLiteral("/media/") + file);
    }
}

void BM_FullLoad100x1000(benchmark::State& state)
{
    ScopedSettingsStore settings;
    choosestation cs;
    WriteHundredPhonebooks(cs, settings);
    for (auto _ : state) {
        cs.initPhonebooks();
        benchmark::DoNotOptimize(cs.phonebookCount);
    }
    if (cs.phonebookCount != 100)
        state.SkipWithError("the store did not load 100 phonebooks");
    state.SetItemsProcessed(state.iterations() * 100 * 1000);
    bench::TimeBudget(state, 1000 * bench::kMs);
}

BENCHMARK(BM_FullLoad100x1000)->Unit(benchmark::kMillisecond);

void BM_FillStationList100x1000(benchmark::State& state)
{
    ScopedSettingsStore settings;
    choosestation cs;
    WriteHundredPhonebooks(cs, settings);
    cs.initPhonebooks();
    cs.show();
    auto* filter = cs.findChild<QLineEdit*>(QStringLiteral("editFilter"));
    // Matches 111 stations of each phonebook ("Station 5", "Station 5x", "Station 5xx").
    filter->setText(state.range(0) != 0 ? QStringLiteral("station 5") : QString());
    for (auto _ : state) {
        cs.FillStationList(false);
        QApplication::processEvents();
        benchmark::DoNotOptimize(cs.stationTree->topLevelItemCount());
    }
    if (cs.phonebookCount != 100 || cs.stationTree->topLevelItemCount() != 100)
        state.SkipWithError("the tree does not show 100 phonebooks");
    state.SetItemsProcessed(state.iterations() * 100 * 1000);
    bench::TimeBudget(state, 1000 * bench::kMs);
}

BENCHMARK(BM_FillStationList100x1000)
    ->ArgName("filter")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

// The store is a widget: the application object exists around the benchmarks.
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
