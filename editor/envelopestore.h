// Stores the envelope's selection (part 0 of the shown items) where it lives: in the open
// playlist file, or in each WAV file's own chunks. The view, the time labels and the items in
// memory follow every change at once; the files are written once a change settles: when a drag
// ends, or kSettleMs after the last kick or Set Start/End. Flush writes a pending change at once;
// the editor calls it before anything reads the parts from the files (play, render, an edit
// command, a load, hiding) and before it frees the items. GUI thread only.
//
// Wiring in the editor: the envelope's NewLength (ms >= 0, with items) calls
// Changed(envelope->Dragging()); its DragFinished calls DragEnded; Stored is followed by
// NewPlayFile("") so that the live window re-opens its play file with the new parts.
//
// A failed store is logged with the file and the reason, never shown in a box: the selection in
// memory still drives the edits, and the next change tries again.
#pragma once

#include <QObject>
#include <QTimer>

class PlaylistFile;
struct PlaylistItem;

class EnvelopeStore : public QObject {
    Q_OBJECT

public:
    // How long a kick or an edge setting must stay unchanged before it is written [ms].
    static constexpr int kSettleMs = 300;

    explicit EnvelopeStore(QObject* parent = nullptr);

    // What the next store writes: the items (not owned, count of them) and the open playlist
    // (null for a WAV). Forgets a pending change: flush first.
    void SetTarget(PlaylistItem* items, int count, PlaylistFile* playlist);
    // The selection changed; during a drag the store waits for DragEnded.
    void Changed(bool dragging);
    // A drag ended: its change is written now.
    void DragEnded();
    // Writes a pending change now. False when a store failed (logged).
    bool Flush();
    bool Pending() const { return pending_; }
    // Stores run so far.
    int Stores() const { return stores_; }

    // Writes the items' parts: PlaylistFile::SetItems with a playlist, else PublishWriteParts
    // into each WAV (a file whose parts are unchanged is left as it is). Logs each failure with
    // the file and the reason. Returns the number of failed items (a failed playlist counts 1).
    static int StoreParts(PlaylistItem* items, int count, PlaylistFile* playlist);

signals:
    // A store ran (failures: how many items failed).
    void Stored(int failures);

private:
    PlaylistItem* items_ = nullptr;
    int count_ = 0;
    PlaylistFile* playlist_ = nullptr;
    QTimer settle_;
    bool pending_ = false;
    bool dragging_ = false;
    int stores_ = 0;
};
