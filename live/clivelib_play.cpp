// CLiveLib's file playback: opening a play file or ".opl" playlist, starting and stopping the
// player, the play timer's tick and the move to the next playlist entry, and the mono/stereo
// question before a mixed list is rendered.
// Threads: GUI thread, except PlayTimerCall (the play timer thread). The play timer is stopped
// and joined (StartStopTimer 3 waits for it) before the player is prepared again or the engine
// ends, so its tick never meets InitPlay or a deleted engine.
#include <cstdlib>
#include <cstring>

#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "clivelib.h"
#include "player.h"
#include "playlistfile.h"
#include "publisher.h"
#include "windowhelpers.h"

namespace {

bool EndsWith(const QString& path, const char* ending)
{
    return path.endsWith(QLatin1String(ending), Qt::CaseInsensitive);
}

// The entry's length to play: its first part, or the whole file without parts.
int64_t EntryLength(const PlaylistItem& item)
{
    if (item.partCount > 0 && item.parts != nullptr)
        return int64_t(item.parts[0].end) - item.parts[0].start;
    return item.totalFrames;
}

}  // namespace

void CLiveLib::FreePlaylistItems()
{
    if (playJob == nullptr)
        return;
    for (int i = 0; i < playJob->itemCount && playJob->items != nullptr; ++i)
        FreePlaylistItem(&playJob->items[i]);
    std::free(playJob->items);
    playJob->items = nullptr;
    playJob->itemCount = 0;
    playJob->totalFrames = 0;
}

int CLiveLib::PlayItemCount() const
{
    return playJob != nullptr ? playJob->itemCount : 0;
}

int OpenPlayFileCall(CLiveLib* lib, const QString& path)
{
    if (lib->playJob == nullptr)
        lib->playJob = new RenderJob();
    RenderJob* job = lib->playJob;
    job->error = 0;
    PlaylistFile list;
    int loaded = 0;
    // A new path: a playlist with its entries, or a single WAV or BWF file.
    if (!path.isEmpty()) {
        lib->playItem = 0;
        if (!QFileInfo::exists(path))
            return 1;
        lib->FreePlaylistItems();
        int entries = 0;
        if (EndsWith(path, ".opl")) {
            loaded = list.Load(path, false);
            entries = loaded;
        } else if (EndsWith(path, ".wav") || EndsWith(path, ".bwf")) {
            entries = 1;
        }
        if (entries > 0) {
            lib->playFilePath = path;
            job->items =
                static_cast<PlaylistItem*>(std::calloc(size_t(entries), sizeof(PlaylistItem)));
            if (job->items == nullptr)
                return 1;
            job->itemCount = entries;
            // A path that does not fit is an error, never an empty path that plays nothing.
            if (!SetPlaylistItemPath(&job->items[0], QFile::encodeName(path).constData())) {
                lib->FreePlaylistItems();
                lib->playFilePath.clear();
                emit lib->NewPlayFileEditor(QStringLiteral("nonexistentfile.wav"), 0);
                return kWavPathTooLong;
            }
            job->kind = kRenderParseOnly;
            job->startPosition = -1;
            job->startItem = 0;
        }
    } else if (EndsWith(lib->playFilePath, ".opl")) {
        // The current playlist again, every entry.
        loaded = list.Load(lib->playFilePath, false);
        if (loaded > 0) {
            lib->FreePlaylistItems();
            job->items =
                static_cast<PlaylistItem*>(std::calloc(size_t(loaded), sizeof(PlaylistItem)));
            if (job->items == nullptr)
                return 1;
            job->itemCount = loaded;
            job->kind = kRenderParseOnly;
            job->startPosition = -1;
            job->startItem = -1;
        }
    }

    // A file that is gone plays nothing, and the editor learns it.
    if (lib->playFilePath.isEmpty() || !QFileInfo::exists(lib->playFilePath)) {
        emit lib->NewPlayFileEditor(QStringLiteral("nonextistentfile.wav"), 0);
        lib->playFilePath.clear();
        lib->FreePlaylistItems();
        return 1;
    }
    if (job->itemCount <= 0) {
        // A file of another kind, or a playlist without entries: nothing to play.
        emit lib->NewPlayFileEditor(QStringLiteral("nonexistentfile.wav"), 0);
        lib->playFilePath.clear();
        return 1;
    }

    // The entries take the playlist's paths, names and parts; then the renderer parses them.
    if (loaded > 0) {
        for (int i = 0; i < loaded && i < job->itemCount; ++i) {
            PlaylistItem& to = job->items[i];
            const PlaylistItem& from = list.items[i];
            std::memcpy(to.path, from.path, sizeof to.path);
            to.path[sizeof to.path - 1] = '\0';
            std::memcpy(to.displayName, from.displayName, sizeof to.displayName);
            to.displayName[255] = 0;
            to.totalFrames = from.totalFrames;
            if (from.partCount > 0 && from.parts != nullptr) {
                to.parts = static_cast<PlaylistPart*>(
                    std::malloc(size_t(from.partCount) * sizeof(PlaylistPart)));
                if (to.parts != nullptr) {
                    std::memcpy(
                        to.parts, from.parts, size_t(from.partCount) * sizeof(PlaylistPart));
                    to.partCount = from.partCount;
                }
            }
        }
    } else {
        // A single file keeps no parts: the renderer reads them from the file.
        PlaylistItem& only = job->items[0];
        FreePlaylistItem(&only);
    }
    job->kind = kRenderParseOnly;
    {
        Publisher parse(job);
    }
    // A file without stored parts reads as one part [0, 0), "the whole file" in the list's
    // terms; the renderer would play one frame of it.
    for (int i = 0; i < job->itemCount; ++i) {
        PlaylistItem& item = job->items[i];
        for (int k = 0; k < item.partCount && item.parts != nullptr; ++k) {
            if (item.parts[k].start == 0 && item.parts[k].end == 0)
                item.parts[k].end = item.totalFrames;
        }
    }

    // A parse that found no frames, or failed, leaves nothing to play.
    if (job->totalFrames <= 0 || job->error != 0) {
        const int error = job->error != 0 ? job->error : 1;
        emit lib->NewPlayFileEditor(QStringLiteral("nonexistentfile.wav"), 0);
        lib->playFilePath.clear();
        lib->FreePlaylistItems();
        return error;
    }
    lib->UpdatePlayPosition(-1);
    // The editor opens what was named; a re-open of the current file leaves it alone.
    if (!path.isEmpty())
        emit lib->NewPlayFileEditor(lib->playFilePath, lib->playItem);
    return 0;
}

void CLiveLib::UpdatePlayPosition(int64_t samples)
{
    const int count = PlayItemCount();
    int rate = 0;
    if (count > 0 && playItem >= 0 && playItem < count)
        rate = playJob->items[playItem].sampleRate;
    if (samples <= 0) {
        if (count < 2)
            samples = playJob != nullptr ? playJob->totalFrames : 0;
        else if (playItem >= 0 && playItem < count)
            samples = EntryLength(playJob->items[playItem]);
        else
            samples = 0;
    }
    playRemaining.store(samples, std::memory_order_relaxed);
    const int64_t seconds = rate > 0 ? samples / rate + 1 : 0;
    playMinutes.store(int32_t(seconds / 60), std::memory_order_relaxed);
    playSeconds.store(int32_t(seconds % 60), std::memory_order_relaxed);
}

void CLiveLib::NewPlaylistStart(int nr)
{
    if (nr < 0 || nr >= PlayItemCount())
        return;
    playItem = nr;
    UpdatePlayPosition(-1);
    emit PlayListFileNrUpdated(playItem);
}

int StartStopPlayCall(CLiveLib* lib, int position, bool onlyThisEntry)
{
    const int count = lib->PlayItemCount();
    if (count <= 0)
        return 1;
    const EngineCalls* calls = lib->EngineTable();
    // Position -2 stops playing.
    if (position == -2) {
        lib->playing.store(false, std::memory_order_relaxed);
        lib->playRun.fetch_add(1, std::memory_order_relaxed);  // a finish still queued is stale
        if (!lib->EngineExists())
            return 1;
        emit lib->StartStopTimer(3, 0);
        if (calls->setPlayState != nullptr)
            calls->setPlayState(lib->engineHandle.load(std::memory_order_relaxed), 0);
        lib->playRate.store(0, std::memory_order_relaxed);
        lib->UpdatePlayPosition(-1);
        emit lib->redrawPlay();
        lib->StopIfIdle();
        emit lib->UpdateCall(lib->PlayFileDisplayName(), kCodePlayingStopped);
        return 0;
    }
    // A run that plays already is stopped and joined; its finish is stale.
    if (lib->playing.load(std::memory_order_relaxed))
        emit lib->StartStopTimer(3, 0);
    lib->playRun.fetch_add(1, std::memory_order_relaxed);
    lib->playEnded.store(false, std::memory_order_relaxed);
    lib->stopAfterEntry = onlyThisEntry;
    if (!lib->EngineExists())
        lib->StartEngine(0);
    if (lib->playItem < 0 || lib->playItem >= count)
        lib->playItem = 0;
    const PlaylistItem& entry = lib->playJob->items[lib->playItem];
    // The engine's player is set up for the entry, from the position asked.
    PlayRequest request;
    request.channels = lib->config.channels > 0 ? lib->config.channels : 1;
    request.fileRate = entry.sampleRate;
    request.itemCount = count;
    request.items = lib->playJob->items;
    request.startItem = lib->playItem;
    request.startPosition = position;
    EngineHandle* handle = lib->engineHandle.load(std::memory_order_relaxed);
    Player* player = nullptr;
    if (handle != nullptr && calls->initPlay != nullptr) {
        // The device threads may run: they stay out while the player's rings are reset.
        const bool open = !lib->engineBusy.busy.load();
        EngineGateScope closed(&lib->engineBusy, open);
        calls->initPlay(handle, &request);
    }
    if (handle != nullptr && calls->getPlayInfo != nullptr)
        player = calls->getPlayInfo(handle);
    if (player == nullptr) {
        // A start position past the entry leaves nothing to play from there; the file itself
        // stays loaded and plays from its start. Anything else cannot play at all.
        if (position < 0)
            lib->FreePlaylistItems();
        emit lib->redrawPlay();
        return 1;
    }
    lib->UpdatePlayPosition(player->request.startLength);
    emit lib->redrawPlay();
    // The start in frames: the position asked, or the entry's first part.
    const int64_t rate = entry.sampleRate;
    int64_t start = 0;
    if (position >= 0)
        start = int64_t(position) * rate / 1000;
    else if (entry.partCount > 0 && entry.parts != nullptr)
        start = entry.parts[0].start;
    lib->playPosition.store(start, std::memory_order_relaxed);
    lib->playStart.store(start, std::memory_order_relaxed);
    lib->playingSampleMs.store(-1, std::memory_order_relaxed);
    // The audio starts, then the play timer and the engine's player.
    QString error;
    if (!lib->StartAudioIO(&error))
        return 1;
    lib->playRate.store(int32_t(rate), std::memory_order_relaxed);
    lib->playing.store(true, std::memory_order_relaxed);
    emit lib->StartStopTimer(2, CLiveLib::kPlayTimerMs);
    handle = lib->engineHandle.load(std::memory_order_relaxed);
    if (handle != nullptr && calls->setPlayState != nullptr)
        calls->setPlayState(handle, 1);
    emit lib->UpdateCall(lib->PlayFileDisplayName(), kCodePlayingStarted);
    return 0;
}

bool PlayTimerCall(CLiveLib* lib)
{
    const EngineCalls* calls = lib->EngineTable();
    EngineHandle* handle = lib->engineHandle.load(std::memory_order_relaxed);
    if (handle == nullptr || calls->playTimer == nullptr)
        return true;
    if (calls->playTimer(handle, 0) == 0) {
        // The run that found the end: its finish on the GUI thread acts only for this run.
        lib->playEndedRun.store(lib->playRun.load(std::memory_order_relaxed),
                                std::memory_order_relaxed);
        lib->playEnded.store(true, std::memory_order_release);
        return false;
    }
    lib->playEnded.store(false, std::memory_order_relaxed);
    return true;
}

void PlayFileEndCall(CLiveLib* lib)
{
    // Pairs with the timer's release: playEndedRun is seen with the flag.
    if (!lib->EngineExists() || !lib->playEnded.load(std::memory_order_acquire))
        return;
    if (lib->playEndedRun.load(std::memory_order_relaxed) !=
        lib->playRun.load(std::memory_order_relaxed))
        return;  // the run was stopped or replaced since it found the end
    const EngineCalls* calls = lib->EngineTable();
    if (calls->setPlayState != nullptr)
        calls->setPlayState(lib->engineHandle.load(std::memory_order_relaxed), 0);
    emit lib->StopPlay();
    const int count = lib->PlayItemCount();
    if (count > 1 && !lib->stopAfterEntry) {
        lib->playItem = lib->playItem + 1 < count ? lib->playItem + 1 : 0;
        lib->UpdatePlayPosition(-1);
        emit lib->PlayListFileNrUpdated(lib->playItem);
    }
    lib->playEnded.store(false, std::memory_order_relaxed);
}

void CLiveLib::EndPlayForRestart()
{
    if (!playing.load(std::memory_order_relaxed))
        return;
    playRun.fetch_add(1, std::memory_order_relaxed);
    emit StartStopTimer(3, 0);
    playing.store(false, std::memory_order_relaxed);
    playRate.store(0, std::memory_order_relaxed);
    emit StopPlay();
    emit UpdateCall(PlayFileDisplayName(), kCodePlayingStopped);
}

int CLiveLib::AskMonoOrStereoRender(PlaylistItem* items, int count)
{
    if (items == nullptr || count <= 0)
        return 0;
    bool same = true;
    for (int i = 1; i < count; ++i)
        same = same && items[i].channels == items[0].channels;
    if (same)
        return items[0].channels;
    QMessageBox box(QMessageBox::Question,
                    tr("Mixed mono/stereo"),
                    tr("Playlist contains mono and stereo files. Do you want to render to a mono "
                       "or stereo file ?"),
                    QMessageBox::Cancel);
    QPushButton* mono = box.addButton(tr("Mono"), QMessageBox::AcceptRole);
    QPushButton* stereo = box.addButton(tr("Stereo"), QMessageBox::AcceptRole);
    ExecMessageBox(&box);
    if (box.clickedButton() == mono)
        return 1;
    if (box.clickedButton() == stereo)
        return 2;
    return 0;
}
