// LiveWindow's call and media buttons: the microphone button (which also connects, through the
// hidden connect button), record and play with the file choosers, the station and folder
// buttons, push-to-talk with the Space and media keys, and the display indicators that follow
// liveFlags. GUI thread only.
//
// The calls into CLiveLib block; Connect runs events while it looks a server name up. Each slot
// that calls CLiveLib holds a LiveCallScope: the call buttons are disabled meanwhile, and a
// toggle that does not come from the window's own flow is undone, so no second call starts
// inside the first and every button ends in the state CLiveLib is in. The "Trying" image is
// painted with repaint() before the call: no sleep and no event processing, which would let a
// second click in and hold up Qt audio on this thread.
//
// A stream's connect does not hold the window: Connect returns once it has started, the button
// shows "Trying", and StreamConnectDone brings the outcome later (queued). Every stop meanwhile
// (the microphone button, Space, a media key, File -> Exit) hangs up, which ends the connect
// without an outcome, so no box follows it. A connect of another protocol may block the window
// while it resolves or sets up; what the user gives meanwhile waits in the window system's
// queue. Either way, when the connect fails, the input still queued is let through before the
// error box, which would otherwise block it (a busy machine can bring a stream's outcome before
// a Stop given earlier): a Stop ends the attempt without a box, and File -> Exit closes the
// program.
#include <limits>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include "choosename.h"
#include "clivelib.h"
#include "livewindow.h"
#include "shoutstream.h"
#include "ui_livewindow.h"
#include "windowhelpers.h"

namespace {

// A failed start shows its state this long before the button goes back (the user sees that
// something was tried).
constexpr unsigned long kFailedStartPauseMs = 100;
// The headphones come back this long after talking ends, so the end of one's own words is not
// heard.
constexpr int kUnTalkDelayMs = 300;
constexpr int kPollMs = 100;  // the connection's poll period

const char kNoDestination[] = "MicOff";
const char kSilentFailure[] = "SilentOff";

// Installed on the application while the input given during a blocking call is let through: takes
// the user's stop (a press or release over the microphone button, Space or a media key in its
// window) and lets everything else pass.
class StopWatch : public QObject {
public:
    StopWatch(QWidget* window, QWidget* mic) : window_(window), mic_(mic) {}
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (!receiver->isWidgetType() || static_cast<QWidget*>(receiver)->window() != window_)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            const QPoint at = mic_->mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPos());
            if (!mic_->isVisible() || !mic_->rect().contains(at))
                return false;
            stopped = true;
            return true;
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Space && key != Qt::Key_MediaPlay && key != Qt::Key_MediaPause)
                return false;
            stopped = true;
            return true;
        }
        default: return false;
        }
    }
    bool stopped = false;

private:
    QWidget* window_;
    QWidget* mic_;
};

}  // namespace

// Marks one of the window's calls into CLiveLib: the buttons that start calls are disabled until
// the outermost scope ends.
class LiveCallScope {
public:
    explicit LiveCallScope(LiveWindow* w) : w_(w)
    {
        if (w_->callDepth_++ > 0)
            return;
        for (QAbstractButton* b : {static_cast<QAbstractButton*>(w_->ui->MicButton),
                                   static_cast<QAbstractButton*>(w_->ui->ConnectButton),
                                   static_cast<QAbstractButton*>(w_->ui->RecordButton),
                                   static_cast<QAbstractButton*>(w_->ui->PlayButton),
                                   static_cast<QAbstractButton*>(w_->ui->PushToTalk)}) {
            if (b->isEnabled()) {
                b->setEnabled(false);
                w_->disabledForCall_.append(b);
            }
        }
    }
    ~LiveCallScope()
    {
        if (--w_->callDepth_ > 0)
            return;
        for (QAbstractButton* b : w_->disabledForCall_)
            b->setEnabled(true);
        w_->disabledForCall_.clear();
    }
    LiveCallScope(const LiveCallScope&) = delete;
    LiveCallScope& operator=(const LiveCallScope&) = delete;

private:
    LiveWindow* w_;
};

bool LiveWindow::AcceptToggle(QAbstractButton* b, bool checked)
{
    if (expectedToggle_ == b) {
        expectedToggle_ = nullptr;
        return true;
    }
    if (callDepth_ == 0)
        return true;
    const QSignalBlocker block(b);
    b->setChecked(!checked);
    return false;
}

void LiveWindow::ToggleFromHere(QAbstractButton* b, bool on)
{
    if (b->isChecked() == on)
        return;
    expectedToggle_ = b;
    b->setChecked(on);
    expectedToggle_ = nullptr;
}

void LiveWindow::SetButtonImage(QAbstractButton* b, const QString& prefix, const char* state)
{
    b->setStyleSheet(QStringLiteral("QPushButton{border-image: url(:/%1%2);}")
                         .arg(prefix, QLatin1String(state)));
}

void LiveWindow::ShowTrying(QAbstractButton* b, const QString& prefix)
{
    SetButtonImage(b, prefix, "Trying");
    b->repaint();
}

bool LiveWindow::StoppedMeanwhile()
{
    QWidget* top = window();
    const bool shown = top->isVisible();
    StopWatch watch(top, ui->MicButton);
    QCoreApplication::instance()->installEventFilter(&watch);
    QCoreApplication::processEvents();
    QCoreApplication::instance()->removeEventFilter(&watch);
    return watch.stopped || (shown && !top->isVisible());
}

bool LiveWindow::WaitingDestination() const
{
    if (liveLib == nullptr || !IsSipProtocol(liveLib->currentProfile.protocol))
        return false;
    const QString server = QString::fromUtf8(
        liveLib->currentProfile.server,
        int(qstrnlen(liveLib->currentProfile.server, sizeof liveLib->currentProfile.server)));
    return server.compare(QLatin1String("waitforcall"), Qt::CaseInsensitive) == 0 ||
           server.compare(QLatin1String("autoanswer"), Qt::CaseInsensitive) == 0;
}

// ---- microphone and connect

void LiveWindow::on_MicButton_toggled(bool checked)
{
    if (!AcceptToggle(ui->MicButton, checked))
        return;
    LiveCallScope scope(this);
    if (checked) {
        ShowTrying(ui->MicButton, micImagePrefix);
        const QString text = liveLib != nullptr ? liveLib->MicOnOff(true) : tr("No audio engine");
        if (!text.isEmpty()) {
            QThread::msleep(kFailedStartPauseMs);
            ToggleFromHere(ui->MicButton, false);
            if (text == QLatin1String(kNoDestination)) {
                QMessageBox box(QMessageBox::Information,
                                tr("Transmit warning"),
                                tr("There is no codec destination set.\nWaiting for a call..."),
                                QMessageBox::NoButton,
                                this);
                ExecMessageBox(&box);
            } else if (text != QLatin1String(kSilentFailure)) {
                QMessageBox box(
                    QMessageBox::Critical, tr("Mic error"), text, QMessageBox::NoButton, this);
                ExecMessageBox(&box);
            }
        } else {
            liveFlags |= kLiveTransmitting;
            emit SetOnThePhone(true);
            ToggleFromHere(ui->ConnectButton, true);
        }
        UpdateDisplayIndicators();
        return;
    }
    if (!ConfirmStopLive(kStopMicButton)) {
        const QSignalBlocker block(ui->MicButton);
        ui->MicButton->setChecked(true);
        return;
    }
    // A destination that waits for calls keeps its registration when the microphone goes while
    // no call is up (the poll's release after registering, or "SilentOff"): the station goes on
    // waiting, and the station button leaves that state.
    const bool keepWaiting =
        WaitingDestination() && liveLib != nullptr &&
        liveLib->callState.load(std::memory_order_relaxed) < kStateIncomingRinging;
    ShowTrying(ui->MicButton, micImagePrefix);
    if (liveLib != nullptr)
        liveLib->MicOnOff(false);
    SetButtonImage(ui->MicButton, micImagePrefix, "Off");
    liveFlags &= ~uint32_t(kLiveTransmitting);
    emit SetOnThePhone(false);
    UpdateDisplayIndicators();
    if (!ownProtocol && !keepWaiting)
        ToggleFromHere(ui->ConnectButton, false);
    SetStationText(stationName);
}

void LiveWindow::on_ConnectButton_toggled(bool checked)
{
    if (!AcceptToggle(ui->ConnectButton, checked))
        return;
    LiveCallScope scope(this);
    const QString connectPrefix = QStringLiteral("ConnectButton");
    if (checked) {
        ShowTrying(ui->ConnectButton, connectPrefix);
        StartStopLibTimer(kPollMs);
        QString error;
        if (!stationSeed.isEmpty() && !AskStationPinCode())
            error = tr("Pincode incorrect");
        if (error.isEmpty() && liveLib != nullptr)
            error = liveLib->Connect(true);
        if (error.isEmpty() && liveLib != nullptr && liveLib->StreamConnectPending()) {
            // The stream connects on; "Trying" stays until StreamConnectDone.
        } else if (error == QLatin1String(kNoDestination)) {
            // Kept as it stands: Connect never returns this text today.
            SetButtonImage(ui->ConnectButton, connectPrefix, "On");
            liveFlags |= kLiveConnected;
            ToggleFromHere(ui->MicButton, false);
            QMessageBox box(QMessageBox::Information,
                            tr("Transmit warning"),
                            tr("There is no codec destination set.\nWaiting for a call..."),
                            QMessageBox::NoButton,
                            this);
            ExecMessageBox(&box);
        } else if (!error.isEmpty()) {
            QThread::msleep(kFailedStartPauseMs);
            EndFailedConnect(error);
        } else {
            emit UpdateLastUsed();
            liveFlags |= kLiveConnected;
        }
        UpdateDisplayIndicators();
        return;
    }
    if (!ConfirmStopLive(kStopConnectButton)) {
        const QSignalBlocker block(ui->ConnectButton);
        ui->ConnectButton->setChecked(true);
        return;
    }
    ShowTrying(ui->ConnectButton, connectPrefix);
    if (liveLib != nullptr)
        liveLib->Connect(false);
    StartStopLibTimer(0);
    SetButtonImage(ui->ConnectButton, connectPrefix, "Off");
    liveFlags &= ~uint32_t(kLiveConnected);
    UpdateDisplayIndicators();
    ui->_LED->setStyleSheet(QStringLiteral("QPushButton{border-image: url(:/LEDGray);}"));
    SetStationText(stationName);
}

void LiveWindow::EndFailedConnect(const QString& error)
{
    if (ui->ConnectButton->isHidden())
        ToggleFromHere(ui->MicButton, false);
    ToggleFromHere(ui->ConnectButton, false);
    // A connect the user stopped, or a program the user ended, needs no box.
    if (StreamConnectsEnded() || StoppedMeanwhile())
        return;
    QMessageBox box(QMessageBox::Critical, tr("Connect error"), error, QMessageBox::NoButton, this);
    ExecMessageBox(&box);
}

void LiveWindow::StreamConnectDone(QString error)
{
    // An outcome the window no longer waits for: the connect was stopped (and perhaps another
    // one started) before this came.
    if (liveLib == nullptr || liveLib->StreamConnectPending() || !ui->ConnectButton->isChecked())
        return;
    LiveCallScope scope(this);
    if (error.isEmpty()) {
        emit UpdateLastUsed();
        liveFlags |= kLiveConnected;
    } else {
        EndFailedConnect(error);
    }
    UpdateDisplayIndicators();
}

void LiveWindow::StartStopMic(bool on)
{
    if (!CallRunning())
        ui->MicButton->setChecked(on);
}

void LiveWindow::StartStopMicConnect(bool on)
{
    StartStopMic(on);
}

void LiveWindow::AutoConnectOnStart()
{
    StartStopMic(true);
}

void LiveWindow::EndLiveAfterFailure()
{
    // The guard's question is never asked for what has already failed.
    const GuardOffScope guardOff(buttonGuard);
    if (ui->MicButton->isChecked())
        ToggleFromHere(ui->MicButton, false);
    if (ui->ConnectButton->isChecked())
        ToggleFromHere(ui->ConnectButton, false);
    if ((liveFlags & kLivePlaying) != 0)
        StopPlay();
}

bool LiveWindow::ConfirmClose()
{
    return ConfirmStopLive(kStopClosing);
}

// ---- record and play

void LiveWindow::on_RecordButton_toggled(bool checked)
{
    if (!AcceptToggle(ui->RecordButton, checked))
        return;
    LiveCallScope scope(this);
    if (checked) {
        ShowTrying(ui->RecordButton, recordImagePrefix);
        if (liveLib == nullptr || liveLib->StartStopRecording(true) != 0) {
            ToggleFromHere(ui->RecordButton, false);
        } else {
            SetButtonImage(ui->RecordButton, recordImagePrefix, "On");
            liveFlags |= kLiveRecording;
        }
    } else {
        if (liveLib != nullptr)
            liveLib->StartStopRecording(false);
        SetButtonImage(ui->RecordButton, recordImagePrefix, "Off");
        liveFlags &= ~uint32_t(kLiveRecording);
    }
    UpdateDisplayIndicators();
}

void LiveWindow::StartStopRecording(bool state)
{
    ui->RecordButton->setChecked(state);
}

void LiveWindow::on_PlayButton_toggled(bool checked)
{
    if (!AcceptToggle(ui->PlayButton, checked))
        return;
    LiveCallScope scope(this);
    if (!checked) {
        StopPlaySequence();
        return;
    }
    if ((liveFlags & kLivePlaying) != 0) {
        ToggleFromHere(ui->PlayButton, false);
    } else {
        ShowTrying(ui->PlayButton, QStringLiteral("PlayButton"));
        StartPlay(-1);
        emit DisableEditWindow();
    }
    UpdateDisplayIndicators();
}

void LiveWindow::StopPlaySequence()
{
    ShowTrying(ui->PlayButton, QStringLiteral("PlayButtonStop"));
    if (liveLib != nullptr)
        liveLib->StartStopPlay(-2, false);
    SetButtonImage(ui->PlayButton, QStringLiteral("PlayButton"), "Off");
    liveFlags &= ~uint32_t(kLivePlaying);
    UpdateDisplayIndicators();
    emit StopEditPlay();
}

void LiveWindow::StartPlayFrom(qlonglong ms, bool editor)
{
    LiveCallScope scope(this);
    // Positions are milliseconds of one file: an int holds 24 days.
    const int position = int(qBound<qlonglong>(-2, ms, std::numeric_limits<int>::max()));
    if (liveLib == nullptr || liveLib->StartStopPlay(position, editor) != 0) {
        ToggleFromHere(ui->PlayButton, false);
    } else {
        SetButtonImage(ui->PlayButton, QStringLiteral("PlayButton"), "Stop");
        liveFlags |= kLivePlaying;
    }
    UpdateDisplayIndicators();
}

void LiveWindow::StartPlay(qlonglong ms)
{
    StartPlayFrom(ms, false);
}

void LiveWindow::StartEditPlay(qlonglong ms)
{
    StartPlayFrom(ms, true);
}

void LiveWindow::StopPlay()
{
    if (ui->PlayButton->isChecked()) {
        ui->PlayButton->setChecked(false);
        return;
    }
    LiveCallScope scope(this);
    StopPlaySequence();
}

void LiveWindow::NewPlayName(QString filename)
{
    if ((liveFlags & kLivePlaying) != 0)
        ui->PlayButton->setChecked(false);
    LiveBase::NewPlayName(filename);
}

void LiveWindow::PlayFileClicked()
{
    if ((liveFlags & kLivePlaying) != 0)
        return;
    const QString current = liveLib != nullptr ? liveLib->playFilePath : QString();
    QString start = current.left(current.lastIndexOf(QLatin1Char('/')) + 1);
    if (start.isEmpty())
        start = recordFolder + QLatin1Char('/');
    if (!current.isEmpty())
        start = current;  // the dialog opens in its folder with the file selected
    const QString name = ExecOpenFileDialog(
        this,
        tr("Open file for playing"),
        start,
        tr("All supported files (*.wav *.bwf *.opl);;Audio files (*.wav *.bwf);;Playlist (*.opl)"));
    NewPlayName(name);
}

void LiveWindow::RecordFileClicked()
{
    if ((liveFlags & kLiveRecording) != 0)
        return;
    // One dialog at a time: a second click replaces the first.
    delete recordNameDialog;
    recordNameDialog =
        new ChooseName(mainWindow, liveLib != nullptr ? liveLib->recordName : QString(), QString());
    connect(recordNameDialog, &QObject::destroyed, this, [this] { recordNameDialog = nullptr; });
    recordNameDialog->SetStatusText(tr("Choose a name for your new recordings."));
    // Queued: NewRecordName deletes the dialog, which is still inside its signal here.
    connect(recordNameDialog,
            &ChooseName::newText,
            this,
            &LiveBase::NewRecordName,
            Qt::QueuedConnection);
    recordNameDialog->show();
}

// ---- station and folder

void LiveWindow::on_Station_clicked()
{
    if (CallRunning())
        return;
    if (!ownProtocol && liveFlags == kLiveConnected) {
        // Only waiting for a call: hang up, then choose.
        ToggleFromHere(ui->ConnectButton, false);
        if ((liveFlags & kLiveConnected) != 0)
            return;  // the guard kept the connection
    } else if (!ownProtocol && liveFlags != 0) {
        return;
    }
    emit ChooseStations();
}

void LiveWindow::on_DirButton_toggled(bool)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(recordFolder));
}

void LiveWindow::NewProfile(StationProfile* p, int presence)
{
    LiveBase::NewProfile(p, presence);
    if (p == nullptr)
        return;
    pushToTalkStation = p->pushToTalk != 0;
    micImagePrefix =
        pushToTalkStation ? QStringLiteral("ConnectButton") : QStringLiteral("MicButton");
    if (!ui->MicButton->isChecked())
        SetButtonImage(ui->MicButton, micImagePrefix, "Off");
}

void LiveWindow::RequestAudioAccess() {}
void LiveWindow::AlwaysConnectedCheck() {}
void LiveWindow::presetChanged() {}
void LiveWindow::SwitchToPentrelApp(bool) {}

// ---- push-to-talk and keys

void LiveWindow::setPushToTalk(bool show, bool talk)
{
    if (!pushToTalkStation)
        return;
    if (show) {
        on_Mute(!talk);
        if (talk) {
            unTalkTimer_->stop();  // a pending release must not unmute the new talk
            if (liveLib != nullptr) {
                liveLib->headphoneMuted = true;
                liveLib->ApplyHeadphoneGain();
            }
            ui->HeadPhoneButton->setChecked(true);
        } else if (ui->HeadPhoneButton->isChecked()) {
            unTalkTimer_->start();
        }
    } else {
        unTalkTimer_->stop();
        on_Mute(false);
        if (liveLib != nullptr) {
            liveLib->headphoneMuted = false;
            liveLib->ApplyHeadphoneGain();
        }
        ui->HeadPhoneButton->setChecked(false);
    }
    ui->CueButton->setEnabled(!show);
    ui->HeadPhoneButton->setEnabled(!show);
    ui->PushToTalk->setStyleSheet(talk ? QStringLiteral("border-image: url(:/TalkBackOn);")
                                       : QStringLiteral("border-image: url(:/TalkBackOff);"));
    ui->PushToTalk->setVisible(show);
}

void LiveWindow::on_PushToTalk_pressed()
{
    setPushToTalk(true, liveLib != nullptr && liveLib->micMuted);
}

void LiveWindow::on_PushToTalk_released() {}

void LiveWindow::unTalkDelayed()
{
    if (liveLib != nullptr) {
        liveLib->headphoneMuted = false;
        liveLib->ApplyHeadphoneGain();
    }
    ui->HeadPhoneButton->setChecked(false);
}

void LiveWindow::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key != Qt::Key_Space && key != Qt::Key_MediaPlay && key != Qt::Key_MediaPause) {
        event->ignore();
        return;
    }
    event->accept();
    // A held key repeats: one press is one switch. While a call runs the key is ignored.
    if (event->isAutoRepeat() || CallRunning())
        return;
    if (ui->PushToTalk->isVisible())
        setPushToTalk(true, liveLib != nullptr && liveLib->micMuted);
    else
        ui->MicButton->toggle();
}

bool LiveWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space &&
        qobject_cast<QAbstractButton*>(watched) != nullptr) {
        if (type == QEvent::KeyPress)
            keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return LiveBase::eventFilter(watched, event);
}

// ---- indicators

void LiveWindow::UpdateDisplayIndicators()
{
    const bool playing = (liveFlags & kLivePlaying) != 0;
    const bool recording = (liveFlags & kLiveRecording) != 0;
    const bool connected = (liveFlags & kLiveConnected) != 0;
    const bool transmitting = (liveFlags & kLiveTransmitting) != 0;
    ui->connectTime->setVisible(connected);
    // A playlist of several entries shows the list image.
    const bool playlist = liveLib != nullptr && liveLib->PlayItemCount() > 1;
    if (playlist)
        ui->DisplayPlay->setStyleSheet(
            playing ? QStringLiteral("QPushButton{border-image: url(:/DisplayPlaylist);}")
                    : QStringLiteral("QPushButton{border-image: url(:/DisplayPlaylistOff);}"));
    else
        ui->DisplayPlay->setStyleSheet(
            playing ? QStringLiteral("QPushButton{border-image: url(:/DisplayPlay);}")
                    : QStringLiteral("QPushButton{border-image: url(:/DisplayPlayOff);}"));
    // The record image lights while recording and sending.
    ui->DisplayRecord->setStyleSheet(
        recording && transmitting
            ? QStringLiteral("QPushButton{border-image: url(:/DisplayRecord);}")
            : QStringLiteral("QPushButton{border-image: url(:/DisplayRecordOff);}"));
    // The antenna is full while connected and sending or playing.
    ui->DisplayAntenna->setStyleSheet(
        (connected && (playing || transmitting)
             ? QStringLiteral("QPushButton{border-image: url(:/%1-Full);}")
             : QStringLiteral("QPushButton{border-image: url(:/%1-Off);}"))
            .arg(antennaImagePrefix));
    // About (and the menu) only while nothing goes out; the own service may stay connected.
    const bool aboutEnabled =
        ownProtocol ? !playing && !transmitting : !playing && !connected && !transmitting;
    ui->About->setEnabled(aboutEnabled);
    emit EnableMenu(aboutEnabled);
    // Push-to-talk shows only while a station that offers it is connected and sending; it
    // starts muted.
    if (!(connected && transmitting)) {
        setPushToTalk(false, false);
    } else if (pushToTalkStation) {
        on_Mute(true);
        if (ui->HeadPhoneButton->isChecked())
            unTalkTimer_->start();
        ui->CueButton->setEnabled(false);
        ui->HeadPhoneButton->setEnabled(false);
        ui->PushToTalk->setStyleSheet(QStringLiteral("border-image: url(:/TalkBackOff);"));
        ui->PushToTalk->show();
    }
    UpdateCueMuteStyle();
}

// ---- on_MicAndCue

bool LiveWindow::on_MicAndCue(bool on)
{
    if (liveLib == nullptr || CallRunning())
        return false;
    // A successful start must not connect.
    {
        const QSignalBlocker blockConnect(ui->ConnectButton);
        if (on && ownProtocol)
            liveLib->cueTestActive = true;
        // The headphones are muted while the microphone switches.
        ui->HeadPhoneButton->setChecked(true);
        QThread::msleep(50);
        ui->MicButton->setChecked(on);
    }
    // The cue follows the microphone: on only while sending.
    if (on) {
        if ((liveFlags & kLiveTransmitting) != 0)
            on_Cue(true);
    } else {
        if (ownProtocol)
            liveLib->cueTestActive = false;
        on_Cue(false);
    }
    // The headphones come back.
    ui->HeadPhoneButton->setChecked(false);
    // Success when the cue ended up as asked.
    return on == liveLib->IsCueOn();
}
