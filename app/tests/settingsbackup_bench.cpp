// Backup and restore of a data folder of 40 phonebooks with 2500 rows each (about 25 MB), each
// against the Info-ZIP tool doing the same work on the same tree: Backup against `zip -r -8 -q`,
// Restore against `unzip -q -o`. Both sides are timed on the wall clock in the same iteration
// (the tools run as child processes, whose processor time the benchmark's own clock misses).
// Counters: x_zip / x_unzip, the tool's time over ours (goal: at least 0.7 of the tool's
// throughput), and each side's throughput in MB/s of data-folder bytes.
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <string>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include "bench_budget.h"
#include "settingsbackup.h"

namespace {

constexpr int kPhonebooks = 40;
constexpr int kRows = 2500;

// Returns the bytes written.
qint64 WritePhonebooks(const QString& data)
{
    QDir().mkpath(data + QStringLiteral("Phonebooks"));
    qint64 total = 0;
    uint32_t x = 59;
    for (int b = 0; b < kPhonebooks; ++b) {
        QByteArray text =
            "Name,Server,Protocol,Codec,Bitrate,Channels,User,Password,Stun,Remark\r\n";
        for (int r = 0; r < kRows; ++r) {
            x = x * 1664525u + 1013904223u;
            text += QStringLiteral(
                        "Studio %1-%2,sip%3.broadcast-%4.example.org:%5,32,%6,%7,2,reporter%8,"
                        "encrypted,%9,stun.example.org:3478,Remote desk %10 on floor %11\r\n")
                        .arg(b)
                        .arg(r)
                        .arg(x % 97)
                        .arg(x >> 20)
                        .arg(5004 + (x % 200) * 2)
                        .arg(x % 28)
                        .arg(64000 + (x % 8) * 32000)
                        .arg(x % 1000)
                        .arg(QString::number(x, 36).repeated(4))
                        .arg(r * 7 % 31)
                        .arg(x % 12)
                        .toUtf8();
        }
        QFile f(data + QStringLiteral("Phonebooks/book%1.csv").arg(b));
        f.open(QIODevice::WriteOnly);
        total += f.write(text);
    }
    return total;
}

struct Tree {
    QTemporaryDir dir;
    QString data;
    qint64 bytes = 0;
    std::unique_ptr<QSettings> store;
    Tree()
    {
        data = dir.filePath(QStringLiteral("data/"));
        bytes = WritePhonebooks(data);
        store = std::make_unique<QSettings>(dir.filePath(QStringLiteral("store.ini")),
                                            QSettings::IniFormat);
        for (int i = 0; i < 200; ++i)
            store->setValue(QStringLiteral("Options/key%1").arg(i), i);
        store->sync();
    }
};

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

bool Run(const QString& program, const QStringList& args, const QString& folder)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Each iteration runs ours, then the tool; both on the wall clock. Sets the throughput of each
// side, x_<tool> (the tool's time over ours) and its goal of 0.7.
template <typename Ours, typename Theirs>
void Race(benchmark::State& state, const Tree& t, const std::string& tool, Ours ours, Theirs theirs)
{
    double oursS = 0, theirsS = 0;
    for (auto _ : state) {
        const auto a = std::chrono::steady_clock::now();
        if (!ours())
            state.SkipWithError("ours failed");
        const auto m = std::chrono::steady_clock::now();
        if (!theirs())
            state.SkipWithError((tool + " failed").c_str());
        const auto e = std::chrono::steady_clock::now();
        oursS += Seconds(m - a);
        theirsS += Seconds(e - m);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_MBps"] = t.bytes * n / oursS / 1e6;
    state.counters[tool + "_MBps"] = t.bytes * n / theirsS / 1e6;
    state.counters["x_" + tool] = theirsS / oursS;
    state.counters["budget_x_" + tool] = 0.7;
}

bool RunBackup(const Tree& t, const QString& data, const QString& archive, bool restore)
{
    SettingsBackup b(QStringLiteral("*.ini;*.csv;"));
    b.SetDataFolder(data);
    b.SetSettingsStore(t.store.get());
    return restore ? b.Restore(archive) : b.Backup(archive);
}

void BM_BackupAgainstZip(benchmark::State& state)
{
    Tree t;
    const QString ours = t.dir.filePath(QStringLiteral("ours.zip"));
    const QString theirs = t.dir.filePath(QStringLiteral("zip.zip"));
    Race(
        state,
        t,
        "zip",
        [&] { return RunBackup(t, t.data, ours, false); },
        [&] {
            QFile::remove(theirs);
            return Run(QStringLiteral("zip"),
                       {QStringLiteral("-r"),
                        QStringLiteral("-8"),
                        QStringLiteral("-q"),
                        theirs,
                        QStringLiteral(".")},
                       t.data);
        });
    state.counters["ours_bytes"] = static_cast<double>(QFile(ours).size());
    state.counters["zip_bytes"] = static_cast<double>(QFile(theirs).size());
}
BENCHMARK(BM_BackupAgainstZip)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RestoreAgainstUnzip(benchmark::State& state)
{
    Tree t;
    const QString archive = t.dir.filePath(QStringLiteral("backup.zip"));
    if (!RunBackup(t, t.data, archive, false)) {
        state.SkipWithError("backup failed");
        return;
    }
    const QString target = t.dir.filePath(QStringLiteral("restored/"));
    const QString unzipped = t.dir.filePath(QStringLiteral("unzipped"));
    QDir().mkpath(unzipped);
    Race(
        state,
        t,
        "unzip",
        [&] { return RunBackup(t, target, archive, true); },
        [&] {
            return Run(QStringLiteral("unzip"),
                       {QStringLiteral("-q"), QStringLiteral("-o"), archive},
                       unzipped);
        });
}
BENCHMARK(BM_RestoreAgainstUnzip)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
