// The follow-up of a rename in the editor's file tree: a folder of 500 playlists with 50 entries
// each, of which "listing" list the renamed file once: all 500 (the worst case: every one is
// loaded, changed and written back, synced to disk), or one in ten (the rest are only loaded).
// One iteration is one rename's follow-up; iterations rename back and forth. Goal: 1 s per
// rename.
#include <benchmark/benchmark.h>
#include <vector>

#include <QFile>
#include <QTemporaryDir>

#include "bench_budget.h"
#include "edit.h"
#include "playlistfile.h"

namespace {

constexpr int kPlaylists = 500;
constexpr int kEntries = 50;

void RenameFollowUp(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    const QString take = folder + QStringLiteral("/take.wav");
    const QString interview = folder + QStringLiteral("/interview.wav");
    const int listing = int(state.range(0));
    std::vector<PlaylistItem> items(kEntries);
    std::vector<PlaylistPart> parts(kEntries);
    for (int p = 0; p < kPlaylists; ++p) {
        for (int i = 0; i < kEntries; ++i) {
            PlaylistItem& item = items[size_t(i)];
            ClearPlaylistItem(&item);
            const QString path = (p % (kPlaylists / listing)) == 0 && i == p % kEntries
                                     ? take
                                     : folder + QStringLiteral("/clip_%1_%2.wav").arg(p).arg(i);
            SetPlaylistItemPath(&item, QFile::encodeName(path).constData());
            item.totalFrames = 480000;
            parts[size_t(i)].end = item.totalFrames;
            item.parts = &parts[size_t(i)];
            item.partCount = 1;
        }
        PlaylistFile list;
        if (!list.Create(folder + QStringLiteral("/show_%1.opl").arg(p), kEntries, items.data())) {
            state.SkipWithError("the playlists could not be written");
            return;
        }
    }
    bool forward = true;
    for (auto _ : state) {
        const QStringList failed = forward ? Edit::RenameInPlaylists(folder, take, interview)
                                           : Edit::RenameInPlaylists(folder, interview, take);
        if (!failed.isEmpty()) {
            state.SkipWithError("a playlist could not be written");
            break;
        }
        forward = !forward;
    }
    bench::TimeBudget(state, 1000 * bench::kMs);
}
BENCHMARK(RenameFollowUp)
    ->ArgName("listing")
    ->Arg(kPlaylists)
    ->Arg(kPlaylists / 10)
    ->Unit(benchmark::kMillisecond);

}  // namespace
