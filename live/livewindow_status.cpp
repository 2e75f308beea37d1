// LiveWindow: the call status display. The call codes CLiveLib reports turned into texts, button
// states and message boxes; the receive LED, the antenna and the connection time; the play and
// record counters; the station's presence; the status lines beside the meter; the audio a call
// lost before sending; the clock.
// GUI thread only: UpdateCall, DrawLED and UpdateStatusLabel arrive queued from CLiveLib (the
// datagram worker emits UpdateCall too).
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTime>

#include "clivelib.h"
#include "livewindow.h"
#include "ui_livewindow.h"
#include "windowhelpers.h"

namespace {

constexpr uint64_t kMsPerDay = 86400000;
constexpr uint64_t kMsPerHour = 3600000;
constexpr uint64_t kMsPerMinute = 60000;
constexpr uint64_t kMsPerSecond = 1000;
// The antenna's animation while streaming: four images, 500 ms each.
constexpr uint64_t kAntennaCycleMs = 2000;
constexpr uint64_t kAntennaPhaseMs = 500;
constexpr int kPresenceHidden = 10;  // states above this hide the presence button

QString ButtonImage(const QString& name)
{
    return QStringLiteral("QPushButton{border-image: url(:/%1);}").arg(name);
}

void SetStyleIfChanged(QWidget* w, const QString& style)
{
    if (w->styleSheet() != style)
        w->setStyleSheet(style);
}

void SetChecked(QAbstractButton* b, bool on)
{
    if (b->isChecked() != on)
        b->setChecked(on);
}

// A status line above the station's name: shown with text, hidden (and emptied) without.
void ShowStatusLine(QLabel* label, const QString& text)
{
    if (text.isEmpty()) {
        if (!label->isHidden()) {
            label->hide();
            label->clear();
        }
        return;
    }
    if (label->text() != text)
        label->setText(text);
    label->show();
}

}  // namespace

// ---- call codes

void LiveWindow::UpdateCall(QString callername, int state)
{
    // Buttons unchecked here never ask the guard's question.
    const GuardOffScope guardOff(buttonGuard);

    // Texts with a caller's or registrar's name come from the network: shown as plain text,
    // so that markup in a display name is never rendered.
    QMessageBox box(
        QMessageBox::Critical, tr("Connect error"), QString(), QMessageBox::NoButton, this);
    auto showBox = [&box](QMessageBox::Icon icon, const QString& text, Qt::TextFormat format) {
        box.setIcon(icon);
        box.setTextFormat(format);
        box.setText(text);
        ExecMessageBox(&box);
    };
    // text: the whole sentence, "%1" the callee.
    auto triedToCall = [&](const QString& text) {
        SetChecked(ui->MicButton, false);
        showBox(QMessageBox::Warning, text.arg(callername), Qt::PlainText);
    };
    auto warn = [&](QAbstractButton* button, const QString& text) {
        SetChecked(button, false);
        showBox(QMessageBox::Warning, text, Qt::PlainText);
    };

    switch (state) {
    case kCodeIdle:
    case kCodeCallClosed:
        SetStationText(stationName);
        SetChecked(ui->MicButton, false);
        break;
    case kCodeIncomingCall:
        // While the call rings the text alternates: with the prefix, then the caller alone.
        if (++incomingCallReports == 2) {
            incomingCallReports = 0;
            SetStationText(callername);
        } else {
            SetStationText(tr("Incoming call from: %1").arg(callername));
        }
        break;
    case kCodeConnected:
        ui->ConnectButton->setStyleSheet(ButtonImage(QStringLiteral("ConnectButtonOn")));
        ui->MicButton->setStyleSheet(ButtonImage(micImagePrefix + QStringLiteral("On")));
        break;
    case kCodeWrongAccount:
        SetChecked(ui->ConnectButton, false);
        showBox(QMessageBox::Critical, tr("Wrong user name or password."), Qt::PlainText);
        break;
    case kCodeShowText:
        if (!callername.isEmpty())
            SetStationText(callername);
        // A call taken at the incoming-call window is up when the caller's ACK arrives, the one
        // report of an up call that names the peer: the microphone shows "On" as it does for an
        // answered outgoing call, not the "Trying" its press left.
        if (!callername.isEmpty() && ui->MicButton->isChecked() && liveLib != nullptr &&
            liveLib->callState.load() == kStateConnected)
            ui->MicButton->setStyleSheet(ButtonImage(micImagePrefix + QStringLiteral("On")));
        break;
    case kCodeConnectedFull:
        ui->MicButton->setStyleSheet(ButtonImage(micImagePrefix + QStringLiteral("On")));
        ui->ConnectButton->setStyleSheet(ButtonImage(QStringLiteral("ConnectButtonOn")));
        ui->DisplayAntenna->setStyleSheet(
            ButtonImage(antennaImagePrefix + QStringLiteral("-Full")));
        break;
    case kCodeNoAnswer:
        SetChecked(ui->MicButton, false);
        showBox(QMessageBox::Critical, tr("No answer"), Qt::PlainText);
        break;
    case kCodeOutgoingRinging:
        ui->DisplayAntenna->setStyleSheet(ButtonImage(
            antennaImagePrefix + QLatin1String(antennaBlinks++ % 2 == 0 ? "-Full" : "-Off")));
        break;
    case kCodeCannotConnect:
        SetChecked(ui->ConnectButton, false);
        box.activateWindow();
        showBox(
            QMessageBox::Critical, tr("Can not connect to:\n%1").arg(callername), Qt::PlainText);
        break;
    case kCodeNotOnline: triedToCall(tr("Tried to call %1\nBut that user is not online.")); break;
    case kCodeCallRefused:
        triedToCall(tr("Tried to call %1\nBut that user cancelled the call."));
        break;
    case kCodeBusy: triedToCall(tr("Tried to call %1\nBut that user is busy.")); break;
    case kCodeFormatRefused:
        triedToCall(tr("Tried to call %1\nBut that user refused the requested format."));
        break;
    case kCodeUnknownUser:
        triedToCall(tr("Tried to call %1\nBut that user does not seem to exist."));
        break;
    case kCodeConnectButtonOn: SetChecked(ui->ConnectButton, true); break;
    case kCodeSipRefused:
        warn(ui->MicButton, tr("Call refused by SIP server.\nMaybe you're not registered ?"));
        break;
    case kCodeMalformedResponse: warn(ui->MicButton, tr("Malformed response received.")); break;
    case kCodeSipServerDown: warn(ui->ConnectButton, tr("SIP Server down.")); break;
    case kCodePeerFound:
        SetStationText(callername);
        SetChecked(ui->MicButton, true);
        break;
    case kCodeNoInputStream: warn(ui->MicButton, tr("Time out.\nNo input stream anymore.")); break;
    case kCodeConnectButtonOff: SetChecked(ui->ConnectButton, false); break;
    case kCodeStreamFailed:
        EndLiveAfterFailure();
        showBox(QMessageBox::Critical, callername, Qt::PlainText);
        break;
    case kCodeMediaPortTaken:
        // The text is our own and names the port; the call is over.
        SetStationText(stationName);
        SetChecked(ui->MicButton, false);
        showBox(QMessageBox::Critical, callername, Qt::PlainText);
        break;
    case kCodeMicButtonOn: SetChecked(ui->MicButton, true); break;
    case kCodeMicButtonOff: SetChecked(ui->MicButton, false); break;
    case kCodeNoAudioClockMic:
    case kCodeNoAudioClockConnect:
        // A fixed text of our own, written as rich text for its line break.
        showBox(QMessageBox::Critical,
                tr("! No Audio clock from Audioinput !<br>Check Digital Input"),
                Qt::RichText);
        SetChecked(state == kCodeNoAudioClockConnect ? ui->ConnectButton : ui->MicButton, false);
        break;
    case kCodeRegistering:
        if (!callername.isEmpty()) {
            SetStationText(tr("SIP registering.."));
            ui->connectTime->setText(callername);
        } else {
            SetStationText(stationName);
            ui->connectTime->setText(QString());
        }
        break;
    case kCodeRecordButton:
        SetChecked(ui->RecordButton,
                   callername.compare(QLatin1String("On"), Qt::CaseInsensitive) == 0);
        break;
    case kCodeReconnectWithoutIpv6:
        if (liveLib != nullptr) {
            liveLib->Connect(false);
            liveLib->Connect(true);
        }
        break;
    case kCodeSipServerUnknown:
        SetChecked(ui->ConnectButton, false);
        showBox(QMessageBox::Critical, tr("SIP Server not known,"), Qt::PlainText);
        break;
    case kCodeCannotRegister:
        SetChecked(ui->ConnectButton, false);
        showBox(QMessageBox::Critical,
                tr("Can not register.\nMaybe username or password wrong ?"),
                Qt::PlainText);
        break;
    case kCodeStopRecording: StartStopRecording(false); break;
    case kCodeStartRecording: StartStopRecording(true); break;
    default: break;  // the codes that only inform (50 to 57, 202, ...) change nothing here
    }
}

// ---- receive LED, antenna and connection time

void LiveWindow::DrawLED(int err)
{
    const int32_t protocol = liveLib != nullptr ? liveLib->currentProfile.protocol : 0;
    const char* image = "LEDGray";
    if (protocol >= kProtocolFirstRtp) {
        switch (err) {
        case kRxDecoding: image = "LEDGreen"; break;
        case kRxConcealed:
        case kRxLongLoss: image = "LEDAmber"; break;
        case kRxBuffering: image = "LEDRed"; break;
        default: break;
        }
    } else {
        const uint32_t sending = kLiveConnected | kLiveTransmitting;
        if ((liveFlags & sending) == sending)
            image = "LEDGreen";
    }
    SetStyleIfChanged(ui->_LED, ButtonImage(QLatin1String(image)));
}

QString LiveWindow::ConnectionTimeText(uint64_t t)
{
    const unsigned long long d = t / kMsPerDay;
    const unsigned long long h = t / kMsPerHour % 24;
    const unsigned long long m = t / kMsPerMinute % 60;
    const unsigned long long s = t / kMsPerSecond % 60;
    if (d > 0)
        return QString::asprintf("%llu d %llu:%02llu:%02llu", d, h, m, s);
    if (t >= kMsPerHour)
        return QString::asprintf("%llu:%02llu:%02llu", h, m, s);
    return QString::asprintf("%02llu:%02llu", m, s);
}

void LiveWindow::redrawConnectionTime()
{
    const int64_t ms =
        liveLib != nullptr ? liveLib->connectionTime.load(std::memory_order_relaxed) : 0;
    const uint64_t t = ms > 0 ? uint64_t(ms) : 0;
    ui->connectTime->setText(ConnectionTimeText(t));
    if (liveLib == nullptr ||
        liveLib->callState.load(std::memory_order_relaxed) != kStateConnected || t == 0)
        return;
    static const char* const kPhases[] = {"-1", "-2", "-3", "-Full"};
    const uint64_t phase = t % kAntennaCycleMs / kAntennaPhaseMs;
    SetStyleIfChanged(ui->DisplayAntenna,
                      ButtonImage(antennaImagePrefix + QLatin1String(kPhases[phase])));
}

void LiveWindow::redrawSendLoss()
{
    const int64_t ms = liveLib != nullptr ? liveLib->sendLossMs : 0;
    // Tenths of a second, rounded up: the first lost frame already shows.
    ShowStatusLine(ui->sendLoss,
                   ms <= 0 ? QString()
                           : tr("Audio lost before sending: %1 s")
                                 .arg(locale().toString((ms + 99) / 100 / 10.0, 'f', 1)));
}

void LiveWindow::redrawSendDelay()
{
    // Shown from 0.5 s on: a microphone's own blocks and the network's pacing stay below.
    const int64_t ms = liveLib != nullptr ? liveLib->sendDelayMs : 0;
    ShowStatusLine(
        ui->sendDelay,
        ms <= 500
            ? QString()
            : tr("Audio sent %1 s after capture").arg(locale().toString(ms / 100 / 10.0, 'f', 1)));
}

// ---- counters

void LiveWindow::redrawPlay()
{
    QString text;
    if (liveLib != nullptr && !liveLib->playFilePath.isEmpty())
        text = QString::asprintf("%d:%02d",
                                 liveLib->playMinutes.load(std::memory_order_relaxed),
                                 liveLib->playSeconds.load(std::memory_order_relaxed));
    ui->playcounter->setText(text);
}

void LiveWindow::redrawRecord()
{
    QString text = QStringLiteral("0:00");
    if (liveLib != nullptr && liveLib->recordFile.load(std::memory_order_relaxed) != nullptr)
        text = QString::asprintf("%d:%02d",
                                 liveLib->recordMinutes.load(std::memory_order_relaxed),
                                 liveLib->recordSeconds.load(std::memory_order_relaxed));
    ui->recordcounter->setText(text);
}

void LiveWindow::RecordFileIncremented(int i)
{
    LiveBase::RecordFileIncremented(i);
    redrawRecord();
}

// ---- presence, status lines and clock

void LiveWindow::setPresenceLiveWindow(int state)
{
    if (state > kPresenceHidden) {
        ui->stationPresence->hide();
        return;
    }
    const char* icon = nullptr;
    switch (state) {
    case 1: icon = ":/PresenceAvailable"; break;
    case 2: icon = ":/PresenceBusy"; break;
    case 3:
    case 4: icon = ":/PresenceAway"; break;
    case 5: icon = ":/PresenceOnthephone"; break;
    case 0:
    case 7:
    case 9:
    case 10: icon = ":/PresenceOffline"; break;
    default: return;  // 6 and 8 keep the icon and the button's visibility
    }
    ui->stationPresence->setIcon(QIcon(QLatin1String(icon)));
    ui->stationPresence->show();
}

void LiveWindow::UpdateStatusLabel(QStringList text)
{
    // The list carries its own line breaks.
    ui->status_label->setText(text.join(QString()));
}

void LiveWindow::SetClockOption(bool on)
{
    if (int(on) != clockOption)
        ShowClock(on);
}

void LiveWindow::ShowClock(bool on)
{
    LiveBase::ShowClock(on);
    clockOption = on ? 1 : 0;
    ui->rt_clock->setVisible(on);
}

void LiveWindow::showTime()
{
    ui->rt_clock->setText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
    SetStyleIfChanged(
        ui->rt_clock,
        QStringLiteral("QLabel{ color: #eeeeee; font: normal 24px; font-family: \"Arial\";}"));
}
