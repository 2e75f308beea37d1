/*
 * Keeps the overview bar, the time labels and the kick buttons in step with the envelope, and
 * hands selection changes to the store. A button slot changes the envelope, whose signals come
 * back to the slots here to refresh the rest. The envelope, bar, labels and kick buttons must be
 * set; the window may be null.
 */
#include "envelopepane.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QLabel>
#include <QScrollBar>

#include "envelope.h"
#include "slideback.h"

EnvelopePane::EnvelopePane(const Widgets& widgets, QObject* parent) : QObject(parent), w_(widgets)
{
    // The store hears of changes during a drag through Envelope_NewLength and of the drag's end
    // through this connection.
    connect(w_.env, &Envelope::DragFinished, &store_, &EnvelopeStore::DragEnded);
    connect(&store_, &EnvelopeStore::Stored, this, [this] { emit NewPlayFile(QString()); });
}

void EnvelopePane::SetItems(PlaylistItem* items, int count, PlaylistFile* playlist)
{
    hasItems_ = items && count > 0;
    store_.SetTarget(items, count, playlist);
}

void EnvelopePane::ShowBar()
{
    const Envelope* env = w_.env;
    w_.bar->SetColumns(env->SelectionStart(), env->SelectionEnd(), env->Cursor(), env->Total());
}

void EnvelopePane::Envelope_clicked(qint64 ms)
{
    w_.env->setFocus();
    Envelope_NewTime();
    // When not playing, Envelope_NewTime has already emitted EditShow, so a click sends one or the
    // other.
    if (playing_)
        emit EditPlay(ms);
}

void EnvelopePane::Envelope_NewTime()
{
    w_.cursorTime->setText(EnvelopeTimeText(qint64(w_.env->Cursor()) * 20));
    ShowBar();
    CheckKickColor();
    if (!playing_)
        emit EditShow(qint64(w_.env->Cursor()) * 20);
}

void EnvelopePane::Envelope_NewLength(qint64 ms)
{
    w_.lengthTime->setText(EnvelopeTimeText(ms));
    ShowBar();
    // Loading a selection of 75 columns arrives as -1500: the label shows 1s.50, and nothing goes
    // to the store.
    if (ms >= 0 && hasItems_)
        store_.Changed(w_.env->Dragging());
}

void EnvelopePane::NewZoomDisplay(int x, int totalw, int displayw)
{
    slideback::ShowView(w_.slider, x, totalw, displayw);
}

void EnvelopePane::on_envslider_valueChanged(int value)
{
    w_.env->SetViewStart(value);
}

void EnvelopePane::on_envslider_actionTriggered(int action)
{
    if (action == QAbstractSlider::SliderSingleStepAdd)
        ZoomIn();
    else if (action == QAbstractSlider::SliderSingleStepSub)
        ZoomOut();
}

void EnvelopePane::ZoomIn()
{
    w_.env->Zoom(1);
}

void EnvelopePane::ZoomOut()
{
    w_.env->Zoom(-1);
}

void EnvelopePane::SetStart()
{
    w_.env->SetStartAtCursor();
    // Setting an edge emits NewLength but not NewTime, so the colours are refreshed by hand.
    CheckKickColor();
    if (w_.window)
        w_.window->setFocus();
}

void EnvelopePane::SetEnd()
{
    w_.env->SetEndAtCursor();
    CheckKickColor();
}

void EnvelopePane::KickBack()
{
    w_.env->KickSelection(-1);
    CheckKickColor();
}

void EnvelopePane::KickFwd()
{
    w_.env->KickSelection(1);
    CheckKickColor();
}

void EnvelopePane::Previous()
{
    w_.env->JumpEdge(-1);
    CheckKickColor();
}

void EnvelopePane::Next()
{
    w_.env->JumpEdge(1);
    CheckKickColor();
}

// Uses the same edge test as KickSelection, so the colour shows what the next kick will move.
void EnvelopePane::CheckKickColor()
{
    const Envelope* env = w_.env;
    const bool edge =
        env->Cursor() == env->SelectionStart() || env->Cursor() == env->SelectionEnd();
    w_.kickBack->setStyleSheet(EnvelopeKickStyle(false, edge));
    w_.kickFwd->setStyleSheet(EnvelopeKickStyle(true, edge));
}
