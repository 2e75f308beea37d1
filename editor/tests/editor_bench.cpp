// The editor's render loop on a 10-minute 48 kHz stereo noise file (115 MB), against sox doing
// the same work on the same file: Delete of 2 s to 5 s against `sox -D in out trim 0 =2s =5s`,
// and a linear Fade In from 2 s to 5 s against `sox -D in out trim 2s fade t 3s`. The sox
// benchmarks are the bases; both sides run on the wall clock (sox is a child process), each
// writing its result into the same scratch folder. The goal: at least half of sox's speed.
// WholeDelete times the whole command: the render, the undo copy and the swap over the file.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <string>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "bench_budget.h"
#include "edit_fixture.h"
#include "editcommands.h"
#include "publisher.h"

namespace {

constexpr int64_t kRate = 48000;
constexpr int64_t kStart = 2 * kRate;
constexpr int64_t kEnd = 5 * kRate;

bool Sox(const QStringList& args)
{
    QProcess sox;
    sox.start(QStringLiteral("sox"), args);
    return sox.waitForFinished(-1) && sox.exitStatus() == QProcess::NormalExit &&
           sox.exitCode() == 0;
}

// The source, made once per run by sox.
struct Source {
    QTemporaryDir dir;
    QString in;
    bool ok = false;
    Source()
    {
        in = dir.filePath(QStringLiteral("in.wav"));
        ok = dir.isValid() && Sox({QStringLiteral("-D"),
                                   QStringLiteral("-n"),
                                   QStringLiteral("-r"),
                                   QStringLiteral("48000"),
                                   QStringLiteral("-c"),
                                   QStringLiteral("2"),
                                   QStringLiteral("-b"),
                                   QStringLiteral("16"),
                                   in,
                                   QStringLiteral("synth"),
                                   QStringLiteral("600"),
                                   QStringLiteral("whitenoise"),
                                   QStringLiteral("vol"),
                                   QStringLiteral("0.5")});
    }
};

Source& TheSource()
{
    static Source source;
    return source;
}

// An editor with the source loaded as a copy of its own.
struct Editor {
    edit_fixture::FakeOwner owner;
    std::unique_ptr<EditCommands> commands;
    QString file;
    explicit Editor(const QString& name)
    {
        Source& s = TheSource();
        file = s.dir.filePath(name);
        QFile::remove(file);
        QFile::copy(s.in, file);
        commands = std::make_unique<EditCommands>(&owner, s.dir.filePath(name + ".work"));
        owner.Load(commands.get(), file);
        owner.Select(kStart, kEnd);
    }
};

void RenderLayout(benchmark::State& state, EditKind kind)
{
    Editor editor(QStringLiteral("render.wav"));
    if (!TheSource().ok || editor.owner.Item().totalFrames != 600 * kRate) {
        state.SkipWithError("no source (is sox installed?)");
        return;
    }
    const QString out = TheSource().dir.filePath(QStringLiteral("render_out.wav"));
    EditInput in;
    in.path = editor.file.toStdString();
    in.total = editor.owner.Item().totalFrames;
    in.rate = int32_t(kRate);
    in.start = kStart;
    in.end = kEnd;
    for (auto _ : state) {
        JobLayout layout;
        LayoutEdit(kind, in, std::string(), 0, &layout);
        RenderJob job;
        job.items = layout.items.data();
        job.itemCount = int32_t(layout.items.size());
        job.fadeIn = layout.fadeIn;
        QFile file(out);
        QFile::remove(out);
        QString reason;
        if (!editor.commands->RenderToDevice(&file, &job, &reason)) {
            state.SkipWithError(reason.toUtf8().constData());
            return;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 600 * kRate * 4);
}

void SoxBase(benchmark::State& state, const QStringList& effects)
{
    if (!TheSource().ok) {
        state.SkipWithError("no source (is sox installed?)");
        return;
    }
    const QString out = TheSource().dir.filePath(QStringLiteral("sox_out.wav"));
    for (auto _ : state) {
        QFile::remove(out);
        if (!Sox(QStringList{QStringLiteral("-D"), TheSource().in, out} + effects)) {
            state.SkipWithError("sox failed");
            return;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 600 * kRate * 4);
}

void BM_SoxTrim(benchmark::State& state)
{
    SoxBase(state,
            {QStringLiteral("trim"),
             QStringLiteral("0"),
             QStringLiteral("=96000s"),
             QStringLiteral("=240000s")});
}
BENCHMARK(BM_SoxTrim)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_SoxFadeIn(benchmark::State& state)
{
    SoxBase(state,
            {QStringLiteral("trim"),
             QStringLiteral("96000s"),
             QStringLiteral("fade"),
             QStringLiteral("t"),
             QStringLiteral("144000s")});
}
BENCHMARK(BM_SoxFadeIn)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_RenderDelete(benchmark::State& state)
{
    RenderLayout(state, EditKind::Delete);
    bench::BaseBudget(state, "BM_SoxTrim/min_time:2.000/real_time", 0.5);
}
BENCHMARK(BM_RenderDelete)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_RenderFadeIn(benchmark::State& state)
{
    RenderLayout(state, EditKind::FadeIn);
    bench::BaseBudget(state, "BM_SoxFadeIn/min_time:2.000/real_time", 0.5);
}
BENCHMARK(BM_RenderFadeIn)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// Delete of 20 ms: the render, the undo copy of the 115 MB file and the swap. The undo copies are
// dropped outside the timing, so the disk does not fill.
void BM_WholeDelete(benchmark::State& state)
{
    Editor editor(QStringLiteral("whole.wav"));
    if (!TheSource().ok) {
        state.SkipWithError("no source (is sox installed?)");
        return;
    }
    for (auto _ : state) {
        editor.owner.Select(0, 960);
        if (!editor.commands->on_DelAction()) {
            state.SkipWithError("the delete failed");
            return;
        }
        state.PauseTiming();
        editor.owner.Reload();
        editor.commands->undo.Clear();
        editor.commands->undo.Push();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 600 * kRate * 4);
}
BENCHMARK(BM_WholeDelete)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
