// DropList: the list view that takes dropped audio files and playlists. GUI thread only.
#include "droplist.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

// Judges a drag once, at its entry: the enter handler scans the URLs and leaves the verdict in
// fileDrag, which the move and drop handlers read to decide whether QListView gets the event too.
// Dropped URLs go out as one list, unfiltered.
DropList::DropList(QWidget* parent) : QListView(parent) {}

void DropList::dragEnterEvent(QDragEnterEvent* event)
{
    fileDrag = false;
    const QMimeData* data = event->mimeData();
    if (data != nullptr && data->hasFormat(QStringLiteral("text/uri-list")) && data->hasUrls()) {
        const QList<QUrl> urls = data->urls();
        for (const QUrl& url : urls) {
            const QString text = url.toString();
            // One match takes the whole drag, so the list may also hold other kinds of files. The
            // URL's text is tested whatever its case: "TAKE.WAV" matches.
            if (text.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive) ||
                text.endsWith(QLatin1String(".opl"), Qt::CaseInsensitive)) {
                fileDrag = true;
                break;
            }
        }
    }
    if (!fileDrag) {
        QListView::dragEnterEvent(event);
        return;
    }
    event->setDropAction(event->proposedAction());
    event->accept();
}

void DropList::dragMoveEvent(QDragMoveEvent* event)
{
    if (!fileDrag)
        QListView::dragMoveEvent(event);
}

void DropList::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (data != nullptr && data->hasUrls())
        emit filesdropped(data->urls());
    if (!fileDrag)
        QListView::dropEvent(event);
}
