// LiveBase. GUI thread, except myplayTimer (play timer thread).
#include "livebase.h"

#include <cmath>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QSettings>
#include <QSlider>
#include <QTimer>

#include "appcore.h"
#include "choosename.h"
#include "clivelib.h"
#include "micpopup.h"
#include "timerthread.h"
#include "windowhelpers.h"

// The fader-area images are compiled into this library; a static library's resource object is
// linked only when something names it, and this does, once per process (outside any namespace,
// as Q_INIT_RESOURCE requires).
static void InitLiveImagesResource()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(liveimages);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {

constexpr int kSliderValueMs = 1500;  // the value beside a fader stays this long
constexpr int kClockMs = 200;
// The smallest font FitButtonFont sets [px], and the same in the 1/256 steps it computes with.
constexpr int kMinButtonFontPx = 7;
constexpr int kMinButtonFont256 = kMinButtonFontPx * 256;
// How far a fader's value label travels from the fader's middle to either end [px]: the 198 px
// fader less the 50 px knob, less 2 px of frame.
constexpr int kSliderTravelPx = 146;

void PutSetting(const QString& key, const QVariant& value)
{
    if (SettingsStore != nullptr)
        SettingsStore->setValue(key, value);
}

}  // namespace

LiveBase::LiveBase(QWidget* parent) : QWidget(parent)
{
    InitLiveImagesResource();
    mainWindow = parent;
    // The microphone pop-up: its mute and cue act as the window's own.
    micPopup = new MicPopup(parent);
    popupGuard_ = micPopup;
    connect(micPopup, &MicPopup::live_mute, this, &LiveBase::on_Mute);
    connect(micPopup, &MicPopup::live_cue, this, &LiveBase::on_Cue);
    // The prefixes the button images are named by.
    micImagePrefix = QStringLiteral("MicButton");
    recordImagePrefix = QStringLiteral("RecordButton");
    antennaImagePrefix = QStringLiteral("DisplayAntenna");
    // The timers, and the one that hides a shown fader value again.
    InitTimers();
    sliderValueTimer_ = new QTimer(this);
    sliderValueTimer_->setSingleShot(true);
    sliderValueTimer_->setInterval(kSliderValueMs);
    connect(sliderValueTimer_, &QTimer::timeout, this, [this] {
        for (const QPointer<QLabel>& l : shownValues_)
            if (l != nullptr)
                l->hide();
        shownValues_.clear();
    });
}

LiveBase::~LiveBase()
{
    // What is left of the window is this base, whose overrides are pure: nothing queued for it
    // may run while the call ends (a derived window has ended it already).
    pollTimer->stop();
    if (liveLib != nullptr)
        disconnect(liveLib, nullptr, this, nullptr);
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    EndLive();
    // The pop-up has the main window as parent: it goes with this window.
    delete popupGuard_.data();
    micPopup = nullptr;
    // So does the record-name dialog (the pointer is cleared should its parent delete it first).
    delete recordNameDialog;
    recordNameDialog = nullptr;
}

void LiveBase::EndLive()
{
    if (ended_)
        return;
    ended_ = true;
    // The poll would drive the engine while it stops.
    pollTimer->stop();
    if (liveLib != nullptr) {
        const bool blocked = liveLib->blockSignals(true);
        liveLib->MicOnOff(false);
        liveLib->Connect(false);
        // A tick may be writing a recording: stop both timers and wait for their threads.
        playTimer->stop();
        recordTimer->stop();
        playTimer->wait();
        recordTimer->wait();
        liveLib->blockSignals(blocked);
    } else {
        playTimer->stop();
        recordTimer->stop();
        playTimer->wait();
        recordTimer->wait();
    }
}

void LiveBase::InitTimers()
{
    liveFlags = 0;
    recordNameDialog = nullptr;
    playTimer = new TimerThread(this);
    recordTimer = new TimerThread(this);
    // Thread names (QThread names its thread after the object): diagnostics only.
    playTimer->setObjectName(QStringLiteral("playTimer"));
    recordTimer->setObjectName(QStringLiteral("recordTimer"));
    pollTimer = new QTimer(this);
    connect(playTimer, &TimerThread::timeout, this, &LiveBase::myplayTimer, Qt::DirectConnection);
    connect(pollTimer, &QTimer::timeout, this, &LiveBase::clibTimer);
    if (liveLib == nullptr)
        return;
    connect(playTimer, &QThread::finished, liveLib, &CLiveLib::myplayFileEnd, Qt::QueuedConnection);
    connect(recordTimer,
            &TimerThread::timeout,
            liveLib,
            &CLiveLib::myrecordTimer,
            Qt::DirectConnection);
    connect(
        liveLib, &CLiveLib::StartStopTimer, this, &LiveBase::StartStopTimer, Qt::DirectConnection);
    connect(liveLib, &CLiveLib::DrawLED, this, &LiveBase::DrawLED, Qt::QueuedConnection);
    connect(liveLib,
            &CLiveLib::UpdateStatusLabel,
            this,
            &LiveBase::UpdateStatusLabel,
            Qt::QueuedConnection);
}

void LiveBase::Retranslate()
{
    micPopup->Retranslate();
}

bool LiveBase::ConfirmClose()
{
    return true;
}

void LiveBase::StoreOptionFlag(bool on)
{
    optionFlag = on;
}

// ---- timers

void LiveBase::StartStopLibTimer(int n)
{
    // The poll keeps the audio a call lost and its send delay only while the call runs. It
    // starts and stops with a connection, so both are cleared here and their lines redrawn now:
    // after a stop no tick would come to hide them, however the call ended.
    if (liveLib != nullptr)
        liveLib->UpdateSendLoss(false);
    if (n > 0) {
        if (liveLib != nullptr)
            liveLib->ResetConnectionTimer(n);
        pollTimer->start(n);
    } else {
        pollTimer->stop();
    }
    redrawConnectionTime();
    redrawSendLoss();
    redrawSendDelay();
}

void LiveBase::StartStopTimer(int type, int ms)
{
    switch (type) {
    case 0: recordTimer->start(ms); break;
    // A stop waits for the timer's thread: the host frees what a tick may still be using (the
    // record files, the player's renderer) right after it.
    case 1:
        recordTimer->stop();
        recordTimer->wait();
        break;
    case 2: playTimer->start(ms); break;
    case 3:
        playTimer->stop();
        playTimer->wait();
        break;
    default: break;
    }
}

void LiveBase::myplayTimer()
{
    if (liveLib != nullptr && !liveLib->myplayTimer())
        playTimer->stop();
}

void LiveBase::clibTimer()
{
    if (liveLib != nullptr)
        liveLib->PollEngine();
    redrawConnectionTime();
    redrawSendLoss();
    redrawSendDelay();
}

// ---- fader law

double LiveBase::SliderToDb(int position) const
{
    if (faderMode == 1) {
        const int q = qBound(0, position, 400) - 200;
        return q > 0 ? q * 0.1 : q * 0.3;
    }
    return qBound(0, position, 40) - 20;
}

int LiveBase::DbToSlider(double db) const
{
    if (!std::isfinite(db))
        db = 0.0;
    if (faderMode == 1) {
        db = qBound(-60.0, db, 20.0);
        const double steps = db > 0 ? db / 0.1 : db / 0.3;
        // The steps are whole for every value SliderToDb gives; the small allowance keeps a
        // quotient such as 4.999999999 from being cut to 4. The sum is never negative, so the
        // cut is a truncation toward zero.
        return int(steps + 200.0 + 1e-9);
    }
    db = qBound(-20.0, db, 20.0);
    return int(db + 20.0 + 1e-9);
}

// ---- cue and mute

void LiveBase::on_Cue(bool cue)
{
    if (liveLib != nullptr)
        liveLib->SetCueOn(cue);
    micPopup->SetControls();
    UpdateCueMuteStyle();
}

void LiveBase::on_Mute(bool mute)
{
    if (liveLib != nullptr) {
        liveLib->micMuted = mute;
        liveLib->ApplyMicGain();
    }
    micPopup->SetControls();
    UpdateCueMuteStyle();
}

void LiveBase::CueButtonToggled(bool checked)
{
    if (cueAsMute) {
        on_Mute(checked);
        return;
    }
    on_Cue(checked);
}

void LiveBase::CueButtonLongpressed()
{
    if (micPopup->isVisible())
        return;
    micPopup->show();
    micPopup->raise();
}

void LiveBase::on_micContextMenu(const QPoint&)
{
    CueButtonLongpressed();
}

void LiveBase::applicationStateChanged(Qt::ApplicationState) {}

void LiveBase::on_About_clicked()
{
    emit SwitchToABout();
}

// ---- the live stream guard

bool LiveBase::ConfirmStopLive(int reason)
{
    if (liveLib == nullptr)
        return true;
    const bool sending = liveLib->callState.load(std::memory_order_relaxed) == kStateConnected &&
                         (liveLib->micLive.load(std::memory_order_relaxed) ||
                          liveLib->playing.load(std::memory_order_relaxed) ||
                          liveLib->peerLearning.load(std::memory_order_relaxed) ||
                          liveLib->socketsWaiting.load(std::memory_order_relaxed));
    if (!sending)
        return true;
    const bool ask = reason == kStopClosing ||
                     (buttonGuard && !(stationCompatMode3 && reason == kStopMicButton));
    if (!ask)
        return true;
    QMessageBox box(QMessageBox::Question,
                    tr("Button Guard"),
                    tr("This will stop the Live Stream.\n\nDisconnect ?"),
                    QMessageBox::Yes | QMessageBox::No,
                    this);
    return ExecMessageBox(&box) == QMessageBox::Yes;
}

// ---- station

void LiveBase::NewProfile(StationProfile* p, int)
{
    if (p == nullptr)
        return;
    stationCompatMode3 = p->compMode == 3;
    ownProtocol = p->protocol == 37;
    stationName = QString::fromUtf8(p->name);
    SetStationText(stationName);
    stationSeed = QString::fromUtf8(p->secureSeed);
    stationIcon = QString::fromUtf8(p->streamIcon);
    if (!stationSeed.isEmpty())
        AskStationPinCode();
}

bool LiveBase::AskStationPinCode()
{
    // The answer travels back only over a direct connection to a single receiver.
    Q_ASSERT(receivers(SIGNAL(CheckStationPinCode(QString, QString, QString))) <= 1);
    return emit CheckStationPinCode(stationName, stationSeed, stationIcon);
}

// ---- play file and record name

void LiveBase::NewPlayName(QString filename)
{
    const int code = liveLib != nullptr ? liveLib->OpenPlayFile(filename) : 1;
    if (code == 0 && liveLib != nullptr) {
        SetPlayFileText(liveLib->PlayFileDisplayName());
        PutSetting(QStringLiteral("Files/Play"), liveLib->playFilePath);
        emit UpdateUploadFile(liveLib->playFilePath);
    } else {
        QString message;
        if (!QFileInfo::exists(filename))
            message = tr("File not found");
        else if (code == 2)
            message = tr("Unsupported sample-rate.");
        else if (code == 3)
            message = tr("Only 16, 24 or 32-bit files allowed.");
        else if (code < 6)
            message = tr("File error %1").arg(code);
        else
            message = tr("Unsupported data Format %1").arg(code);
        const QString lower = filename.toLower();
        if (lower.endsWith(QLatin1String(".opl"))) {
            const QString text = QFileInfo::exists(filename)
                                     ? tr("At least one file has %1").arg(message)
                                     : tr("Maybe a referred file doesn't exist?");
            QMessageBox box(QMessageBox::Critical,
                            tr("Can not load playlist"),
                            text,
                            QMessageBox::NoButton,
                            this);
            ExecMessageBox(&box);
        } else if (lower.endsWith(QLatin1String(".wav")) || lower.endsWith(QLatin1String(".bwf"))) {
            QMessageBox box(QMessageBox::Critical,
                            tr("Can not load file"),
                            message,
                            QMessageBox::NoButton,
                            this);
            ExecMessageBox(&box);
        }
        if (liveLib != nullptr)
            liveLib->ClearPlayFile();
        SetPlayFileText(tr("Play from... press me"));
        PutSetting(QStringLiteral("Files/Play"), QString());
        emit UpdateUploadFile(QString());
    }
    emit ActivateMainWindow();
    redrawPlay();
    UpdateDisplayIndicators();
}

void LiveBase::PlayListFileNrUpdated(int)
{
    if (liveLib == nullptr)
        return;
    SetPlayFileText(liveLib->PlayFileDisplayName());
    PutSetting(QStringLiteral("Files/Play"), liveLib->playFilePath);
    redrawPlay();
    emit UpdateUploadFile(liveLib->playFilePath);
}

void LiveBase::RecordFileIncremented(int i)
{
    if (liveLib == nullptr)
        return;
    SetRecordFileText(liveLib->ExpandRecordName());
    PutSetting(QStringLiteral("Files/RecordNr"), i);
    const QString play = liveLib->PlayFileDisplayName();
    if (!play.isEmpty()) {
        SetPlayFileText(play);
        redrawPlay();
        PutSetting(QStringLiteral("Files/Play"), liveLib->playFilePath);
    }
}

void LiveBase::NewRecordName(QString name, QString)
{
    // The record-name dialog is done with.
    delete recordNameDialog;
    recordNameDialog = nullptr;
    if (liveLib == nullptr)
        return;
    // An unchanged or empty name changes nothing.
    if ((name == liveLib->recordName && recordFolder == liveLib->recordingFolder) || name.isEmpty())
        return;
    // The template is always "%b_%n".
    if (liveLib->SetRecordFile(recordFolder, name, -1, QStringLiteral("%b_%n")) != 0)
        return;
    SetRecordFileText(liveLib->ExpandRecordName());
    PutSetting(QStringLiteral("Files/Record"), name);
    PutSetting(QStringLiteral("Files/RecordNr"), liveLib->recordNumber);
    NewPlayName(QString());
}

void LiveBase::SetRecordFolder(QString folder)
{
    if (folder == recordFolder)
        return;
    const QString old = recordFolder;
    recordFolder = folder;
    if (!folder.isEmpty() && !QDir(folder).exists())
        QDir().mkpath(folder);  // a folder that cannot be made shows when the file cannot
    if (liveLib == nullptr || liveLib->recordName.isEmpty() || old.isEmpty())
        return;
    const QString name =
        SettingsStore != nullptr
            ? SettingsStore->value(QStringLiteral("Files/Record"), QStringLiteral("Recording"))
                  .toString()
            : QStringLiteral("Recording");
    if (liveLib->SetRecordFile(folder, name, -1, QStringLiteral("%b_%n")) != 0)
        return;
    SetRecordFileText(liveLib->ExpandRecordName());
    PutSetting(QStringLiteral("Files/RecordNr"), liveLib->recordNumber);
    NewPlayName(QString());
    emit UpdateUploadFile(QString());
    SetPlayFileText(tr("Play from... press me"));
    PutSetting(QStringLiteral("Files/Play"), QString());
    liveLib->ClearPlayFile();
    redrawPlay();
}

void LiveBase::updateWithJSON(QJsonObject obj)
{
    const QJsonValue name = obj.value(QLatin1String("opt_rec_name"));
    if (name.isUndefined())
        return;
    // A number gives its digits; an object, an array or null gives an empty name.
    NewRecordName(name.isDouble() ? name.toVariant().toString() : name.toString(),
                  QStringLiteral("%b_%n"));
}

// ---- audio devices

void LiveBase::EndLiveAfterFailure()
{
    StartStopMic(false);
    if ((liveFlags & kLivePlaying) != 0)
        StopPlay();
}

void LiveBase::OnAudioError(int inorout)
{
    // The devices as the audio choice names them.
    QString name, outputName;
    if (liveLib != nullptr) {
        name = inorout == kAudioLostOutput ? liveLib->output.name : liveLib->input.name;
        outputName = liveLib->output.name;
    }
    for (QString* n : {&name, &outputName}) {
        if (!n->isEmpty())
            *n = QStringLiteral(" \"%1\"").arg(*n);
    }
    QString text;
    switch (inorout) {
    case kAudioLostInput: text = tr("The audio input device%1 was lost.").arg(name); break;
    case kAudioLostOutput: text = tr("The audio output device%1 was lost.").arg(name); break;
    case kAudioLostBoth: text = tr("The audio device%1 was lost.").arg(name); break;
    case kAudioLostInputAndOutput:
        text = tr("The audio input device%1 and the audio output device%2 were lost.")
                   .arg(name, outputName);
        break;
    default: return;
    }
    // Nothing is heard or sent any more: what was live ends before the box shows.
    if (liveFlags != 0) {
        EndLiveAfterFailure();
        text += QLatin1Char('\n') + tr("The connection has been ended.");
    }
    // A device name can be a PCM's configured description: plain text.
    QMessageBox box(
        QMessageBox::Warning, tr("Audio Disconnected"), text, QMessageBox::NoButton, this);
    box.setTextFormat(Qt::PlainText);
    ExecMessageBox(&box);
}

// ---- texts, values and the clock

void LiveBase::FitButtonFont(QAbstractButton* b)
{
    if (b == nullptr || b->text().isEmpty() || b->isHidden())
        return;
    // A size set by an earlier fit goes, so the text is measured in the button's own font.
    if (!b->styleSheet().isEmpty())
        b->setStyleSheet(QStringLiteral("color:#202020;"));
    const int64_t a = b->fontMetrics().horizontalAdvance(b->text());
    // A text that fits keeps its font; a longer one shrinks to fit, to kMinButtonFontPx at least.
    if (a <= 0 || b->width() >= a)
        return;
    int s = b->font().pixelSize();
    if (s <= 0)
        s = QFontInfo(b->font()).pixelSize();
    const int64_t w = int64_t(b->width()) * 256 / a;
    const int64_t ws = w * s;
    const int64_t size = ws < kMinButtonFont256 ? kMinButtonFontPx : ws / 256;
    if (size < s)
        b->setStyleSheet(QStringLiteral("QPushButton{font: normal %1px;color:#202020;}").arg(size));
}

void LiveBase::SetButtonText(QAbstractButton* b, QString text)
{
    if (b == nullptr || text.isEmpty())
        return;
    b->setText(text.replace(QLatin1Char('&'), QLatin1String("&&")));
    FitButtonFont(b);
}

void LiveBase::ShowSliderValue(QSlider* s, QLabel* l, double db)
{
    if (s == nullptr || l == nullptr)
        return;
    // Whole values without a decimal, others with one.
    l->setText(QStringLiteral("%1dB").arg(db, 0, 'f', db == std::trunc(db) ? 0 : 1));
    // Centred on the fader, moved up or down with the knob.
    const int lw = l->width(), lh = l->height();
    const int max = s->maximum() > 0 ? s->maximum() : 1;
    QPoint p = s->mapToGlobal(QPoint(0, 0)) + QPoint((s->width() - lw) / 2, (s->height() - lh) / 2);
    p.ry() -= (s->value() - max / 2) * kSliderTravelPx / max;
    // A font of half the label's height.
    QString style =
        QStringLiteral("color: black; font-size: %1px; background-color:none; border: none; ")
            .arg(lh / 2);
    // From the marker value up (the label's line width carries it) the label shows below that
    // point with the downward image; below the marker, above it with the upward one.
    const int marker = l->lineWidth();
    if (marker != 0 && s->value() >= marker) {
        p.ry() += int(lh * 1.5);
        l->setAlignment(Qt::AlignCenter);
        style += QLatin1String("border-image: url(:/sliderValueDown) stretch;");
    } else {
        p.ry() -= int(lh * 1.3);
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        style += QLatin1String("border-image: url(:/sliderValueUp) stretch;");
    }
    l->setStyleSheet(style);
    // A label that would leave the screen at the top stays at the top, left of the fader.
    if (p.y() < 0) {
        p.setY(0);
        p.rx() -= lw;
    }
    // Shown for a while: the timer hides it again.
    l->move(l->parentWidget() != nullptr ? l->parentWidget()->mapFromGlobal(p) : p);
    if (isVisible()) {
        l->raise();
        l->show();
        if (!shownValues_.contains(l))
            shownValues_.append(l);
        sliderValueTimer_->start();
    }
}

void LiveBase::ShowClock(bool on)
{
    if (on) {
        if (clockTimer_ == nullptr) {
            clockTimer_ = new QTimer(this);
            connect(clockTimer_, &QTimer::timeout, this, &LiveBase::showTime);
        }
        clockTimer_->start(kClockMs);
        showTime();
        return;
    }
    delete clockTimer_;
    clockTimer_ = nullptr;
}

// ---- events

void LiveBase::keyPressEvent(QKeyEvent* event)
{
    // Space never presses the focused button.
    if (event->key() == Qt::Key_Space) {
        event->accept();
        return;
    }
    event->ignore();
}

void LiveBase::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    newsize(QRect(QPoint(0, 0), size()));
    if (micPopup->isVisible())
        micPopup->close();
}
