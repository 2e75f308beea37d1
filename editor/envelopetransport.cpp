/*
 * Turns button presses and timer ticks into play and stop requests, with the envelope's cursor as
 * the shared position. The requests go out as signals, and the position comes back through
 * NewPlayingSample, which moves the cursor the next wind step starts from. step_ holds the wind
 * direction (-1, 0 or 1) and WindTimer acts on it; stopping clears it together with the timer.
 * EditStopped brings buttons, state and cursor back in order when the player ends.
 */
#include "envelopetransport.h"

#include <QAbstractButton>
#include <QWidget>

#include "envelope.h"
#include "wavfile.h"

namespace {

// The last playback position that refreshed the times, for the process (one editor at a time).
qint64 lastTimeShown = 0;

}  // namespace

EnvelopeTransport::EnvelopeTransport(Envelope* env,
                                     QWidget* window,
                                     QAbstractButton* play,
                                     const QList<QWidget*>& controls,
                                     QObject* parent)
    : QObject(parent), env_(env), window_(window), play_(play), controls_(controls)
{
    connect(&wind_, &QTimer::timeout, this, &EnvelopeTransport::WindTimer);
}

qint64 EnvelopeTransport::CursorMs() const
{
    // A cursor column is 20 ms wide: column 150 is 3000 ms.
    return qint64(env_->Cursor()) * 20;
}

void EnvelopeTransport::Play(qint64 ms)
{
    emit AboutToPlay();
    emit EditPlay(ms);
}

void EnvelopeTransport::SetPlaying(bool playing)
{
    if (playing_ == playing)
        return;
    playing_ = playing;
    emit PlayingChanged(playing);
}

void EnvelopeTransport::PlayPressed()
{
    if (env_->Cursor() >= env_->Total())
        return;
    storedMs_ = CursorMs();
    Play(storedMs_);
    SetPlaying(true);
    step_ = 0;
    SetPlayingControls(true);
}

void EnvelopeTransport::PlayReleased()
{
    if (play_ && !play_->isDown())
        play_->setChecked(true);
}

void EnvelopeTransport::PlayStopAction()
{
    if (playing_) {
        StopPressed();
        return;
    }
    PlayPressed();
    PlayReleased();
}

void EnvelopeTransport::StopPressed()
{
    SetPlayingControls(false);
    step_ = 0;
    wind_.stop();
    // Example: started at 1000 ms and stopped at 5000 ms, the next Stop goes to 1000 and stores
    // 5000, and the one after goes back.
    if (playing_) {
        SetPlaying(false);
        env_->KickSelection(0);
    } else {
        const qint64 shown = CursorMs();
        env_->SetCursorMs(storedMs_);
        storedMs_ = shown;
        env_->KickSelection(0);
    }
    emit EditStop();
}

void EnvelopeTransport::FFwdClicked()
{
    const qint64 to = CursorMs() + kWindStepMs;
    env_->SetPlayPosition(to);
    if (env_->Cursor() >= env_->Total())
        return;
    Play(to);
    wind_.start(kWindPeriodMs);
    SetPlaying(true);
    step_ = 1;
    SetPlayingControls(true);
}

void EnvelopeTransport::RewClicked()
{
    // The cursor moves in steps of 20 ms, so the smallest value that passes is 2000, and the step
    // back cannot go below 0.
    if (CursorMs() <= kRewindFloorMs)
        return;
    Play(CursorMs() - kWindStepMs);
    wind_.start(kWindPeriodMs);
    SetPlaying(true);
    step_ = -1;
    SetPlayingControls(true);
}

void EnvelopeTransport::WindTimer()
{
    if (step_ < 0) {
        if (CursorMs() > kRewindFloorMs)
            Play(CursorMs() - kWindStepMs);
        else
            StopPressed();
    } else if (step_ > 0) {
        // Compared in columns: with a total of 500, a cursor at 7980 ms gives 499 and plays on,
        // one at 8000 ms gives 500 and stops.
        if ((CursorMs() + kWindStepMs) / 20 < env_->Total())
            Play(CursorMs() + kWindStepMs);
        else
            StopPressed();
    }
}

void EnvelopeTransport::NewPlayingSample(int ms)
{
    if (playing_)
        env_->SetPlayPosition(ms);
    if (qAbs(qint64(ms) - lastTimeShown) > kTimeRefreshMs) {
        lastTimeShown = ms;
        env_->KickSelection(0);
    }
}

void EnvelopeTransport::EditStopped()
{
    SetPlayingControls(false);
    SetPlaying(false);
    step_ = 0;
    wind_.stop();
    const PlaylistItem* item = env_->Items();
    if (item && env_->ItemCount() == 1 && item->parts && item->partCount > 0) {
        // Stopped within 200 ms of the selection end: the cursor goes onto the end.
        const qint64 samples = Envelope::ColumnSamples(*item);
        const qint64 end = item->parts[0].end;
        // At 48000 Hz the limit is 9600 samples. With 960 samples a column, an end at 96500 falls
        // in column 100, so the cursor goes to 2000 ms.
        if (samples > 0 && qAbs(qint64(env_->Cursor()) * samples - end) <= item->sampleRate / 5)
            env_->SetCursorMs(end / samples * 20);
    }
    env_->KickSelection(0);
    if (window_)
        window_->setFocus();
}

void EnvelopeTransport::DisableEditWindow()
{
    SetPlayingControls(true);
    SetPlaying(true);
}

void EnvelopeTransport::SetPlayingControls(bool on)
{
    for (QWidget* w : controls_)
        w->setEnabled(!on);
    // A button still held down is left alone here; PlayReleased checks it once it is up.
    if (play_ && !play_->isDown())
        play_->setChecked(on);
}
