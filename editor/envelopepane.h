// The envelope's pane of the editor window, as one object that the window's slots forward to:
// the envelope, the overview bar with its scroll bar, the cursor and length labels and the two
// kick buttons, kept in step with each other, and the store that writes the selection into the
// files. The window owns the widgets (its form) and this object; the pane only points at them.
// GUI thread only.
//
// The window connects the envelope's Clicked, NewTime, NewLength and NewZoomDisplay to the slots
// of the same names here, the scroll bar's valueChanged and actionTriggered, the zoom, kick,
// edge and jump buttons, and forwards EditShow, EditPlay and NewPlayFile as its own signals.
#pragma once

#include <QObject>
#include <QString>

#include "envelopestore.h"

class Envelope;
class QAbstractButton;
class QLabel;
class QScrollBar;
class QWidget;
class slideback;
class PlaylistFile;
struct PlaylistItem;

class EnvelopePane : public QObject {
    Q_OBJECT

public:
    struct Widgets {
        QWidget* window = nullptr;  // takes the focus after Set Start
        Envelope* env = nullptr;
        slideback* bar = nullptr;
        QScrollBar* slider = nullptr;
        QLabel* cursorTime = nullptr;
        QLabel* lengthTime = nullptr;
        QAbstractButton* kickBack = nullptr;
        QAbstractButton* kickFwd = nullptr;
    };

    EnvelopePane(const Widgets& widgets, QObject* parent = nullptr);

    // The items shown (what a selection change stores) and the open playlist (null for a WAV).
    // Flush the store before the items go.
    void SetItems(PlaylistItem* items, int count, PlaylistFile* playlist);
    EnvelopeStore* Store() { return &store_; }
    void SetPlaying(bool playing) { playing_ = playing; }
    bool Playing() const { return playing_; }

public slots:
    // A press on the envelope: the focus, the times, and while playing a jump of the playback.
    void Envelope_clicked(qint64 ms);
    // The cursor label, the overview bar, the kick colours; the cursor to the live window while
    // not playing.
    void Envelope_NewTime();
    // The length label and the overview bar; a length of 0 or more (a change, not a load) goes
    // to the store.
    void Envelope_NewLength(qint64 ms);
    void NewZoomDisplay(int x, int totalw, int displayw);
    void on_envslider_valueChanged(int value);
    // A single step forward zooms in, back zooms out.
    void on_envslider_actionTriggered(int action);
    void ZoomIn();
    void ZoomOut();
    void SetStart();
    void SetEnd();
    void KickBack();
    void KickFwd();
    void Previous();
    void Next();
    void CheckKickColor();

signals:
    void EditShow(qint64 ms);
    void EditPlay(qint64 ms);
    // "" after a store: the live window re-opens its play file with the new parts.
    void NewPlayFile(QString path);

private:
    void ShowBar();

    Widgets w_;
    EnvelopeStore store_;
    bool hasItems_ = false;
    bool playing_ = false;
};
