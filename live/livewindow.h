// LiveWindow: the live window on its form (livewindow.ui): the two faders with the headphone and
// cue buttons and the About button, the values beside a moving fader, and the stored fader
// positions. The display, the call and media buttons and the call status join the same form
// later; until then their operations do nothing. GUI thread only.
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

    Ui::LiveWindow* ui;
    bool pushToTalkStation = false;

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
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void StoreLevels();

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
