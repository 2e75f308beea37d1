// LiveWindow: the live window on its form (livewindow.ui): the display, the call and media
// buttons (livewindow_buttons.cpp), the two faders with the headphone and cue buttons and the
// About button, the values beside a moving fader, and the stored fader positions. GUI thread
// only.
//
// The calls into CLiveLib block (a stream's connect only starts there), and a server name lookup
// inside Connect runs events meanwhile.
// While one of the window's own calls runs, the buttons that start calls are disabled, and any
// other request (a toggle from outside, Space, the media keys, StartStopMic...) is undone or
// ignored, so the window never asks CLiveLib for a second call inside the first.
#pragma once

#include "livebase.h"

namespace Ui {
class LiveWindow;
}

class LiveWindow : public LiveBase {
    Q_OBJECT

public:
    explicit LiveWindow(QWidget* parent = nullptr);
    // Stores the fader positions ("Buttons/MicLevel", "Buttons/HPLevel").
    ~LiveWindow() override;

    void Retranslate() override;
    // The microphone fader is disabled (its knob drawn locked) while locked.
    void SetMicLevelLocked(bool locked) override;
    // Follows "Options/MicFaderAsLevel": mode 1 when set, else 0. A switch keeps the dB value as
    // far as the new range allows and applies it.
    void ApplyMicFaderMode() override;
    void SetClockOption(bool on) override;
    void UpdateDisplayIndicators() override;
    void SetPlayFileText(QString text) override;
    void SetRecordFileText(QString text) override;
    void SetStationText(QString text) override;
    // The cue button's tool tip, images and checked state from cueAsMute, the cue and the mute.
    void UpdateCueMuteStyle() override;
    // The stored fader positions, the headphone gains and button.
    virtual void RestoreLevels();

    // Asks "Button Guard" while audio is sent; false keeps the application open.
    bool ConfirmClose() override;

    Ui::LiveWindow* ui;
    bool pushToTalkStation = false;

    // ---- call and media buttons (livewindow_buttons.cpp)
public slots:
    void on_ConnectButton_toggled(bool checked);
    void on_MicButton_toggled(bool checked);
    void on_RecordButton_toggled(bool checked);
    void on_PlayButton_toggled(bool checked);
    // Chooses another station; hangs up first when the window only waits for a call.
    void on_Station_clicked();
    void on_DirButton_toggled(bool checked);
    void on_PushToTalk_pressed();
    void on_PushToTalk_released();
    // Push-to-talk stations only: show the talk-back button; talking unmutes the microphone
    // and mutes the headphones, listening gives the headphones back 300 ms later.
    void setPushToTalk(bool show, bool talk);
    void unTalkDelayed();
    void NewProfile(StationProfile* p, int presence) override;
    void NewPlayName(QString filename) override;
    // The visible control that started the call or stream goes off through its own stop path
    // (the microphone's hangs up through the hidden connect button), then the connect button if
    // it is still on, then a playing file.
    void EndLiveAfterFailure() override;
    // Nothing to ask for on this platform; the others keep their slots for the shell's
    // connections.
    void RequestAudioAccess();
    void AlwaysConnectedCheck();
    void presetChanged();
    void SwitchToPentrelApp(bool on);
    // The outcome of a stream's connect (CLiveLib::StreamConnectDone, queued): on air, or the
    // buttons go off with the error box.
    void StreamConnectDone(QString error);

public:
    // True while one of the window's calls into CLiveLib runs.
    bool CallRunning() const { return callDepth_ > 0; }

private:
    friend class LiveCallScope;
    // Accepts a toggle of b, or undoes it (signals blocked) when it comes from outside while a
    // call runs.
    bool AcceptToggle(QAbstractButton* b, bool checked);
    // Sets b's checked state from inside the window's own flow: its slot runs.
    void ToggleFromHere(QAbstractButton* b, bool on);
    void SetButtonImage(QAbstractButton* b, const QString& prefix, const char* state);
    // Shows the "Trying" image at once (no events run).
    void ShowTrying(QAbstractButton* b, const QString& prefix);
    void StopPlaySequence();
    void StartPlayFrom(qlonglong ms, bool editor);
    // The station's destination only waits for calls ("waitforcall", "autoanswer").
    bool WaitingDestination() const;
    // A connect that failed: the buttons go off, what the user gave meanwhile is let through,
    // then the box unless the user stopped the attempt or ended the program.
    void EndFailedConnect(const QString& error);
    // Lets through the input given while a call held the window or its outcome was on its way.
    // True when it held the user's stop (a click on the microphone button or its keys, taken
    // here: what it meant to stop has ended already) or closed the window (File -> Exit).
    bool StoppedMeanwhile();
    int callDepth_ = 0;
    QAbstractButton* expectedToggle_ = nullptr;
    QList<QAbstractButton*> disabledForCall_;
    QTimer* unTalkTimer_ = nullptr;  // single shot: the headphones back after talking

public:
public slots:
    void newsize(QRect myr) override;
    void PlayFileClicked() override;
    void RecordFileClicked() override;
    void StartStopMic(bool on) override;
    void StartStopMicConnect(bool on) override;
    void StartStopRecording(bool state) override;
    void AutoConnectOnStart() override;
    bool on_MicAndCue(bool on) override;
    void DrawLED(int err) override;
    void StartEditPlay(qlonglong ms) override;
    void StartPlay(qlonglong ms) override;
    void StopPlay() override;
    void redrawPlay() override;
    void redrawRecord() override;
    void redrawConnectionTime() override;
    void redrawSendLoss() override;
    void redrawSendDelay() override;
    void LiveShortcutDown() override;
    void LiveShortcutUp() override;
    void LiveShortcutLeft() override;
    void LiveShortcutRight() override;
    void UpdateCall(QString callername, int state) override;
    void setPresenceLiveWindow(int state) override;
    void UpdateStatusLabel(QStringList text) override;
    void showTime() override;

    void on_HeadPhoneLevel_valueChanged(int value);
    void on_HeadPhoneButton_toggled(bool checked);
    void on_HeadPhoneLevel_actionTriggered(int action);
    void on_MicLevel_valueChanged(int value);
    void on_MicLevel_actionTriggered(int action);

protected:
    // Space and the media play and pause keys switch the microphone (or talk on a push-to-talk
    // station) and never press the focused button.
    void keyPressEvent(QKeyEvent* event) override;
    // Space on a focused button of the window goes to keyPressEvent, never to the button.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void StoreLevels();
    // The headphone fader's tip: its level, in the window's language.
    void ShowHeadphoneLevelTip();
    // What a show does while nothing is live: the station text, the fitted fonts, the
    // indicators.
    void ShowHandling();

    // ---- the call status display (livewindow_status.cpp)
public:
    // Connection time text of t ms: "mm:ss", from one hour "h:mm:ss", from one day
    // "d d h:mm:ss".
    static QString ConnectionTimeText(uint64_t t);
    // The clock label with LiveBase's 200 ms clock.
    void ShowClock(bool on) override;

public slots:
    void RecordFileIncremented(int i) override;

private:
    // Reports of code 1 since the last plain one (the station text alternates while it rings),
    // and of code 7 (the antenna blinks). One window per process: both start at 0.
    int32_t incomingCallReports = 0;
    int32_t antennaBlinks = 0;
    int32_t clockOption = -1;  // the clock option last applied; -1 none yet
};
