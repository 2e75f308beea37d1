// LiveBase: what the live window holds apart from its form: the poll timer and the play and
// record timer threads, the play-file and record-name texts with their message boxes, the record
// folder, the microphone pop-up with cue and mute, the law of the microphone fader, the question
// that guards a running live stream, and the signals through which the window talks to the
// application shell. LiveWindow derives from it and draws the state on its form.
//
// Threads: everything runs on the GUI thread except myplayTimer (play timer thread) and
// CLiveLib::myrecordTimer (record timer thread), both direct connections of the timers'
// timeout. The destructor stops both timers and joins them; no thread is ever terminated.
#pragma once

#include <cstdint>

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "micpopup.h"
#include "stationprofile.h"

class ChooseName;
class QAbstractButton;
class QLabel;
class QSlider;
class QTimer;
class TimerThread;

// Bits of LiveBase::liveFlags.
enum LiveFlag : uint32_t {
    kLivePlaying = 1u << 0,
    kLiveRecording = 1u << 1,
    kLiveConnected = 1u << 2,
    kLiveTransmitting = 1u << 3,
};

// Why ConfirmStopLive is asked.
enum StopReason : int {
    kStopClosing = 0,
    kStopConnectButton = 4,
    kStopMicButton = 8,
};

// Clears a window's button guard for its lifetime and puts back what it found: stops that follow
// a report or a failure never ask the guard's question. A box's modal loop may run another
// report inside, which restores what it found.
class GuardOffScope {
public:
    explicit GuardOffScope(bool& guard) : guard_(guard), saved_(guard) { guard_ = false; }
    ~GuardOffScope() { guard_ = saved_; }
    GuardOffScope(const GuardOffScope&) = delete;
    GuardOffScope& operator=(const GuardOffScope&) = delete;

private:
    bool& guard_;
    const bool saved_;
};

class LiveBase : public QWidget {
    Q_OBJECT

public:
    // Creates the microphone pop-up (with the same parent) and the timers (InitTimers).
    explicit LiveBase(QWidget* parent = nullptr);
    // Blocks CLiveLib's signals, switches the microphone off and hangs up, then stops and joins
    // the play and record timers before they go.
    ~LiveBase() override;

    virtual void Retranslate();
    virtual void SetMicLevelLocked(bool locked) = 0;
    virtual void ApplyMicFaderMode() = 0;
    virtual void SetClockOption(bool on) = 0;
    virtual bool ConfirmClose();
    // Keeps an option flag of the application shell; nothing here reads it.
    virtual void StoreOptionFlag(bool on);
    virtual void UpdateDisplayIndicators() = 0;
    virtual void SetPlayFileText(QString text) = 0;
    virtual void SetRecordFileText(QString text) = 0;
    virtual void SetStationText(QString text) = 0;
    virtual void UpdateCueMuteStyle() = 0;
    // Shrinks the button's font until its text fits: never below 7 px, never larger.
    virtual void FitButtonFont(QAbstractButton* b);
    // On: showTime now and every 200 ms; off: no more ticks.
    virtual void ShowClock(bool on);

    // Sets the text with every "&" doubled (no mnemonic), then FitButtonFont. Nothing for an
    // empty text.
    void SetButtonText(QAbstractButton* b, QString text);
    // The value beside a moving fader: the label placed above or below the knob (the label's
    // line width is the marker the faders' action slots set) and hidden 1500 ms later.
    void ShowSliderValue(QSlider* s, QLabel* l, double db);
    // True when the live stream may be stopped: asks "Button Guard" while audio is sent, on
    // closing (kStopClosing) always, on the buttons only with buttonGuard set, and never for the
    // microphone button of a station in compatibility mode 3.
    bool ConfirmStopLive(int reason);
    // Ends what is live after a failure (a stream the server dropped, a lost audio device) the
    // way the user's own stop ends it, without the guard's question.
    virtual void EndLiveAfterFailure();
    // The microphone fader's law under faderMode: mode 0 positions 0..40 are -20..+20 dB; mode 1
    // positions 0..400 are -60..+20 dB (0.1 dB steps above 200, 0.3 dB below). Positions and
    // values outside are clamped; DbToSlider truncates.
    double SliderToDb(int position) const;
    int DbToSlider(double db) const;
    void InitTimers();
    // Ends what is live as the window goes: the poll stopped, the microphone off, the call hung
    // up, the timer threads joined. The derived window calls it first in its destructor, while
    // it is whole: hanging up can run the event loop (Qt's PulseAudio plug-in does as it closes
    // a stream), and what that loop delivers calls this window's overrides. Later calls do
    // nothing.
    void EndLive();
    // Makes the folder (with its parents) and, when a record name was set before, prepares the
    // next record file there and clears the play file.
    void SetRecordFolder(QString folder);

    TimerThread* playTimer = nullptr;    // CLiveLib runs it at 50 ms while a file plays
    TimerThread* recordTimer = nullptr;  // 100 ms while recording
    QTimer* pollTimer = nullptr;         // runs clibTimer
    uint32_t liveFlags = 0;              // LiveFlag bits; 0 = nothing is live
    QString stationName;
    QString stationSeed;  // the station's PIN text; empty = none
    QString stationIcon;
    QString recordFolder;
    bool buttonGuard = false;
    bool stationCompatMode3 = false;
    bool ownProtocol = false;  // protocol 37
    bool cueAsMute = false;    // the cue button mutes the microphone
    // Settings the main window pushes (ApplyOptions) for the live operation to read.
    QString defaultSipServer;
    QString defaultUser;
    bool keepScreenOn = true;
    bool xTalkCompensation = false;
    int32_t faderMode = 0;
    ChooseName* recordNameDialog = nullptr;  // the open record-name dialog, or null; owned
    MicPopup* micPopup = nullptr;
    QWidget* mainWindow = nullptr;
    QString micImagePrefix;
    QString recordImagePrefix;
    QString antennaImagePrefix;
    bool optionFlag = false;  // StoreOptionFlag's value

public slots:
    virtual void newsize(QRect myr) = 0;
    virtual void PlayFileClicked() = 0;
    virtual void RecordFileClicked() = 0;
    virtual void StartStopMic(bool on) = 0;
    virtual void StartStopMicConnect(bool on) = 0;
    virtual void StartStopRecording(bool state) = 0;
    virtual void AutoConnectOnStart() = 0;
    virtual bool on_MicAndCue(bool on) = 0;
    virtual void NewPlayName(QString filename);
    // A lost audio device (CLiveLib's kAudioLost* value): what is live ends as the user's own
    // stop ends it, and a box names the device that was lost.
    virtual void OnAudioError(int inorout);
    virtual void CueButtonToggled(bool checked);
    virtual void DrawLED(int err) = 0;
    virtual void NewProfile(StationProfile* p, int presence);
    virtual void StartEditPlay(qlonglong ms) = 0;
    virtual void StartPlay(qlonglong ms) = 0;
    virtual void StopPlay() = 0;
    virtual void redrawPlay() = 0;
    virtual void redrawRecord() = 0;
    virtual void redrawConnectionTime() = 0;
    // The audio the running call lost before sending (CLiveLib::sendLossMs); hidden at 0.
    virtual void redrawSendLoss() {}
    // How long after capture the running call's audio leaves (CLiveLib::sendDelayMs); shown
    // above 0.5 s.
    virtual void redrawSendDelay() {}
    virtual void RecordFileIncremented(int i);
    virtual void clibTimer();
    virtual void LiveShortcutDown() = 0;
    virtual void LiveShortcutUp() = 0;
    virtual void LiveShortcutLeft() = 0;
    virtual void LiveShortcutRight() = 0;
    virtual void UpdateCall(QString callername, int state) = 0;
    virtual void NewRecordName(QString name, QString format);
    virtual void PlayListFileNrUpdated(int nr);
    virtual void setPresenceLiveWindow(int state) = 0;
    virtual void UpdateStatusLabel(QStringList text) = 0;
    virtual void showTime() = 0;

    void updateWithJSON(QJsonObject obj);
    void CueButtonLongpressed();
    void on_micContextMenu(const QPoint& pos);
    void applicationStateChanged(Qt::ApplicationState state);
    // n > 0: poll every n ms with the connection time reset; otherwise stop polling. Either way
    // the call's send loss and delay are cleared, and the time and both lines redrawn.
    void StartStopLibTimer(int n);
    // From CLiveLib: 0 starts the record timer at ms, 1 stops it, 2 starts the play timer at ms,
    // 3 stops it; other types nothing.
    void StartStopTimer(int type, int ms);
    // Play timer thread: CLiveLib's tick; at the file's end the timer stops, and its finished
    // reaches CLiveLib::myplayFileEnd on the GUI thread.
    void myplayTimer();
    void on_Mute(bool mute);
    void on_Cue(bool cue);
    void on_About_clicked();

signals:
    void SetOnThePhone(bool on);
    void StopEditPlay();
    void DisableEditWindow();
    void SwitchToABout();
    void ChooseStations();
    // Declared for the application shell's connections; never emitted here.
    void AudioEditor();
    void ShowAFTUpload();
    void ShowFTPUpload();
    void ShowDIRAUpload();
    void ShowFTUpload();
    void ShowSTORYUpload();
    void ShowPlayer();
    void SettingsClicked(QRect rect);
    void ChooseFile(const QObject* receiver,
                    const char* method,
                    QString root,
                    QString name,
                    QString filter,
                    int type);
    // The play file changed: its path, or empty.
    void UpdateUploadFile(QString file);
    void UpdateLastUsed();
    void ActivateMainWindow();
    void EnableMenu(bool enable);
    // Emitted each time the window is shown; the main window completes its start-up on the first.
    void LiveWindowShown();
    // Answered by one receiver connected directly (the main window's PIN check): true = may
    // connect.
    bool CheckStationPinCode(QString name, QString seed, QString streamIcon);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Emits CheckStationPinCode; the connection must be the direct one the answer needs.
    bool AskStationPinCode();

private:
    QTimer* sliderValueTimer_ = nullptr;  // hides the fader values 1500 ms after the last move
    QList<QPointer<QLabel>> shownValues_;
    bool ended_ = false;             // EndLive ran
    QPointer<MicPopup> popupGuard_;  // micPopup, cleared should its parent delete it first
    QTimer* clockTimer_ = nullptr;
};
