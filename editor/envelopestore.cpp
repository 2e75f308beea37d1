/*
 * Delays the writing of a changed selection until it settles, then writes it into the playlist or
 * the WAV files. Changed marks the selection pending and restarts a one-shot timer, or stops that
 * timer during a drag. The timeout, the end of a drag and outside callers meet in Flush, which
 * hands the target to StoreParts and reports the failures through Stored. The target is borrowed
 * memory, so SetTarget has to replace it before the items are freed.
 */
#include "envelopestore.h"

#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "playlistfile.h"
#include "publisher.h"
#include "wavfile.h"

namespace {

// Why the parts of the file at path could not be written, as far as the file shows it.
QString FailureReason(const QString& path)
{
    const QFileInfo info(path);
    // Looks at the file as it is after the failure; the last text covers what these tests cannot
    // tell apart.
    if (!info.exists())
        return QStringLiteral("the file does not exist");
    if (!info.isFile())
        return QStringLiteral("it is not a file");
    if (!info.isWritable())
        return QStringLiteral("the file is not writable");
    return QStringLiteral("the file could not be read as WAV or written");
}

}  // namespace

EnvelopeStore::EnvelopeStore(QObject* parent) : QObject(parent)
{
    settle_.setSingleShot(true);
    connect(&settle_, &QTimer::timeout, this, [this] { Flush(); });
}

void EnvelopeStore::SetTarget(PlaylistItem* items, int count, PlaylistFile* playlist)
{
    settle_.stop();
    pending_ = false;
    dragging_ = false;
    items_ = count > 0 ? items : nullptr;
    count_ = items_ ? count : 0;
    playlist_ = playlist;
}

void EnvelopeStore::Changed(bool dragging)
{
    if (!items_)
        return;
    pending_ = true;
    dragging_ = dragging;
    // start restarts a running timer: three kicks 100 ms apart give one write, 300 ms after the
    // third.
    if (dragging)
        settle_.stop();
    else
        settle_.start(kSettleMs);
}

void EnvelopeStore::DragEnded()
{
    dragging_ = false;
    Flush();
}

bool EnvelopeStore::Flush()
{
    settle_.stop();
    if (!pending_ || !items_)
        return true;
    // Cleared before the write, so that a slot of Stored that calls Flush again does not store
    // twice.
    pending_ = false;
    dragging_ = false;
    ++stores_;
    const int failures = StoreParts(items_, count_, playlist_);
    emit Stored(failures);
    return failures == 0;
}

int EnvelopeStore::StoreParts(PlaylistItem* items, int count, PlaylistFile* playlist)
{
    if (!items || count <= 0)
        return 0;
    if (playlist) {
        if (playlist->SetItems(items, count))
            return 0;
        const QString file = playlist->settings ? playlist->settings->fileName() : QString();
        qWarning("editor: could not store the selection in the playlist %s: %s",
                 qPrintable(file),
                 qPrintable(playlist->error()));
        return 1;
    }
    std::vector<int32_t> results(size_t(count), kPartsUnchanged);
    Publisher* handle = nullptr;
    const int failed = PublishWriteParts(&handle, items, count, results.data());
    for (int i = 0; i < count; ++i) {
        if (results[size_t(i)] != kPartsFailed)
            continue;
        const QString path = QString::fromUtf8(items[i].path);
        qWarning("editor: could not store the selection in %s: %s",
                 qPrintable(path),
                 qPrintable(FailureReason(path)));
    }
    return failed;
}
