// The editor's transport: play, stop, rewind and fast forward through the live window, with the
// cursor of the envelope as the place to play from. The live window plays (EditPlay, EditStop);
// its player reports the position back (NewPlayingSample) and the end of playing
// (EditStopped). Stop while nothing plays toggles the cursor between where playing started and
// where it stopped. Rewind and fast forward jump 2 s every 500 ms. GUI thread only.
#pragma once

#include <QList>
#include <QObject>
#include <QTimer>

class Envelope;
class QAbstractButton;
class QWidget;

class EnvelopeTransport : public QObject {
    Q_OBJECT

public:
    // The fast-wind period [ms] and step [ms].
    static constexpr int kWindPeriodMs = 500;
    static constexpr int kWindStepMs = 2000;
    // Rewind needs more than this before the cursor [ms] (a step of 2 s less a column).
    static constexpr int kRewindFloorMs = 1996;
    // A playback position this far from the last one shown refreshes the times [ms].
    static constexpr int kTimeRefreshMs = 200;

    // window takes the focus when playing ends; play is the "Play" button (checked while
    // playing); the controls are disabled while playing.
    EnvelopeTransport(Envelope* env,
                      QWidget* window,
                      QAbstractButton* play,
                      const QList<QWidget*>& controls,
                      QObject* parent = nullptr);

    bool Playing() const { return playing_; }
    int Step() const { return step_; }
    // The position playing last started from (or the cursor Stop toggles with) [ms].
    qint64 StoredMs() const { return storedMs_; }
    void SetStoredMs(qint64 ms) { storedMs_ = ms; }
    bool WindTimerActive() const { return wind_.isActive(); }

public slots:
    void PlayPressed();
    void PlayReleased();
    // Space: stop while playing, else play.
    void PlayStopAction();
    void StopPressed();
    void FFwdClicked();
    void RewClicked();
    void WindTimer();
    void NewPlayingSample(int ms);
    void EditStopped();
    void DisableEditWindow();
    void SetPlayingControls(bool on);

signals:
    // Before every EditPlay: the owner stores a pending selection first.
    void AboutToPlay();
    void EditPlay(qint64 ms);
    void EditStop();
    void PlayingChanged(bool playing);

private:
    qint64 CursorMs() const;
    void Play(qint64 ms);
    void SetPlaying(bool playing);

    Envelope* env_;
    QWidget* window_;
    QAbstractButton* play_;
    QList<QWidget*> controls_;
    QTimer wind_;
    bool playing_ = false;
    int step_ = 0;
    qint64 storedMs_ = 0;
};
