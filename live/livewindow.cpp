// LiveWindow: the form, the faders, the headphone and cue buttons, and the window's life. GUI
// thread.
#include "livewindow.h"

#include <cmath>

#include <QAbstractSlider>
#include <QSettings>
#include <QSignalBlocker>
#include <QTimer>

#include "appcore.h"
#include "clivelib.h"
#include "ui_livewindow.h"

namespace {

// Fader 0..40 of the headphones is -20..+20 dB.
constexpr int kHeadphoneZero = 20;
// Below this the microphone fader reads as off.
constexpr int kMicOffDb = -59;

int StoredPosition(const char* key)
{
    if (SettingsStore == nullptr)
        return kHeadphoneZero;
    bool ok = false;
    const int v = SettingsStore->value(QLatin1String(key), kHeadphoneZero).toInt(&ok);
    return ok ? v : kHeadphoneZero;
}

}  // namespace

LiveWindow::LiveWindow(QWidget* parent) : LiveBase(parent), ui(new Ui::LiveWindow)
{
    ui->setupUi(this);
    // The buttons' images, and the timer that lets the headphones back in after talking.
    ui->MicButton->setStyleSheet(
        QStringLiteral("QPushButton{border-image: url(:/%1Off);}").arg(micImagePrefix));
    ui->RecordButton->setStyleSheet(
        QStringLiteral("QPushButton{border-image: url(:/%1Off);}").arg(recordImagePrefix));
    unTalkTimer_ = new QTimer(this);
    unTalkTimer_->setSingleShot(true);
    unTalkTimer_->setInterval(300);
    connect(unTalkTimer_, &QTimer::timeout, this, &LiveWindow::unTalkDelayed);
    // A context-menu request on the cue button counts as its long press.
    ui->CueButton->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(
        ui->CueButton, &QWidget::customContextMenuRequested, this, &LiveBase::on_micContextMenu);
    // Hidden until used: the presence lamp, the audio a call lost before sending and its send
    // delay, the clock's labels and the fader values, whose labels are sized to the
    // application's font.
    ui->stationPresence->hide();
    ui->sendLoss->hide();
    ui->sendDelay->hide();
    ui->labelMh->hide();
    ui->labelMm->hide();
    for (QLabel* l : {ui->labelHPdB, ui->labelMicDB}) {
        l->hide();
        const int h = int(AppFontPixelSize * 9 / 5);
        l->setFixedHeight(h);
        l->setFixedWidth(h * 16 / 9);
        l->setTextInteractionFlags(Qt::NoTextInteraction);
    }
    connect(ui->PlayFile, &QAbstractButton::clicked, this, &LiveBase::PlayFileClicked);
    connect(ui->RecordFile, &QAbstractButton::clicked, this, &LiveBase::RecordFileClicked);
    connect(ui->CueButton, &QAbstractButton::toggled, this, &LiveBase::CueButtonToggled);
    // Space switches the microphone wherever the focus is.
    for (QAbstractButton* b : findChildren<QAbstractButton*>())
        b->installEventFilter(this);
    // A stream's connect ends later, on its own.
    if (liveLib != nullptr)
        connect(liveLib,
                &CLiveLib::StreamConnectDone,
                this,
                &LiveWindow::StreamConnectDone,
                Qt::QueuedConnection);
    // Restore the stored levels.
    RestoreLevels();
}

LiveWindow::~LiveWindow()
{
    // While this window is whole: what runs as the call ends reaches its overrides.
    EndLive();
    StoreLevels();
    delete ui;
    ui = nullptr;
}

void LiveWindow::StoreLevels()
{
    if (SettingsStore == nullptr)
        return;
    SettingsStore->setValue(QStringLiteral("Buttons/MicLevel"), ui->MicLevel->value());
    SettingsStore->setValue(QStringLiteral("Buttons/HPLevel"), ui->HeadPhoneLevel->value());
}

void LiveWindow::RestoreLevels()
{
    // The microphone button draws again; controls this window does not use stay hidden.
    ui->MicButton->setUpdatesEnabled(true);
    for (QWidget* w : std::initializer_list<QWidget*>{ui->RecordButton,
                                                      ui->RecordFile,
                                                      ui->DisplayRecord,
                                                      ui->ConnectButton,
                                                      ui->PlayFile,
                                                      ui->DisplayPlay,
                                                      ui->playcounter,
                                                      ui->recordcounter,
                                                      ui->PlayButton,
                                                      ui->DirButton,
                                                      ui->pushMuteBell})
        w->hide();
    ui->playcounter->setText(QStringLiteral("0:00"));
    ui->recordcounter->setText(QStringLiteral("0:00"));
    ApplyMicFaderMode();
    // The fader clamps what the file holds; a value that is no number keeps the default.
    ui->MicLevel->setValue(StoredPosition("Buttons/MicLevel"));
    ui->HeadPhoneLevel->setValue(StoredPosition("Buttons/HPLevel"));
    on_HeadPhoneLevel_valueChanged(ui->HeadPhoneLevel->value());
    // The headphone button shows CLiveLib's mute without acting on it.
    {
        const QSignalBlocker block(ui->HeadPhoneButton);
        ui->HeadPhoneButton->setChecked(liveLib != nullptr && liveLib->headphoneMuted);
    }
    // No push-to-talk until a station offers it.
    pushToTalkStation = false;
    ui->PushToTalk->hide();
    ui->pushPhoneUI->hide();
}

void LiveWindow::Retranslate()
{
    LiveBase::Retranslate();
    ui->retranslateUi(this);
    ShowHeadphoneLevelTip();
    UpdateCueMuteStyle();
    if (isVisible())
        ShowHandling();
}

void LiveWindow::showEvent(QShowEvent* event)
{
    LiveBase::showEvent(event);
    emit LiveWindowShown();
    ShowHandling();
}

void LiveWindow::ShowHandling()
{
    // While something is live the display keeps the call's texts.
    if (liveFlags != 0)
        return;
    SetStationText(stationName);
    FitButtonFont(ui->Station);
    FitButtonFont(ui->PlayFile);
    FitButtonFont(ui->RecordFile);
    UpdateDisplayIndicators();
}

void LiveWindow::SetStationText(QString text)
{
    SetButtonText(ui->Station, text);
}

void LiveWindow::SetPlayFileText(QString text)
{
    SetButtonText(ui->PlayFile, text);
}

void LiveWindow::SetRecordFileText(QString text)
{
    SetButtonText(ui->RecordFile, text);
}

void LiveWindow::newsize(QRect myr)
{
    // Centred, 15 px above the bottom.
    ui->PushToTalk->move((myr.width() - ui->PushToTalk->width()) / 2,
                         myr.bottom() - ui->PushToTalk->height() - 15);
    FitButtonFont(ui->Station);
    FitButtonFont(ui->PlayFile);
    FitButtonFont(ui->RecordFile);
}

void LiveWindow::hideEvent(QHideEvent* event)
{
    StoreLevels();
    LiveBase::hideEvent(event);
}

// ---- faders

void LiveWindow::on_HeadPhoneLevel_valueChanged(int value)
{
    const int level = value - kHeadphoneZero;
    if (liveLib != nullptr) {
        liveLib->headphoneGain = level;
        liveLib->ApplyHeadphoneGain();
    }
    ShowHeadphoneLevelTip();
    ShowSliderValue(ui->HeadPhoneLevel, ui->labelHPdB, level);
}

void LiveWindow::ShowHeadphoneLevelTip()
{
    ui->HeadPhoneLevel->setToolTip(
        tr("Headphone level\n%1 dB").arg(ui->HeadPhoneLevel->value() - kHeadphoneZero, 3));
}

void LiveWindow::on_HeadPhoneButton_toggled(bool checked)
{
    if (liveLib == nullptr)
        return;
    liveLib->headphoneMuted = checked;
    liveLib->ApplyHeadphoneGain();
}

void LiveWindow::on_HeadPhoneLevel_actionTriggered(int action)
{
    // The marker ShowSliderValue reads: 0 while the knob is dragged, else the value before the
    // step.
    ui->labelHPdB->setLineWidth(
        action == QAbstractSlider::SliderMove ? 0 : ui->HeadPhoneLevel->value());
}

void LiveWindow::on_MicLevel_valueChanged(int value)
{
    const double level = SliderToDb(value);
    if (liveLib != nullptr) {
        liveLib->micGain = level;
        liveLib->ApplyMicGain();
    }
    // The fader's bottom is off.
    if (int(level) < kMicOffDb)
        ui->MicLevel->setToolTip(tr("Mic level\n-\u221e dB"));
    else
        ui->MicLevel->setToolTip(tr("Mic level\n%1 dB").arg(level, 3, 'f', 1));
    ShowSliderValue(ui->MicLevel, ui->labelMicDB, level);
}

void LiveWindow::on_MicLevel_actionTriggered(int action)
{
    ui->labelMicDB->setLineWidth(action == QAbstractSlider::SliderMove ? 0 : ui->MicLevel->value());
}

void LiveWindow::ApplyMicFaderMode()
{
    const bool asLevel =
        SettingsStore != nullptr &&
        SettingsStore->value(QStringLiteral("Options/MicFaderAsLevel"), false).toBool();
    const int mode = asLevel ? 1 : 0;
    if (mode == faderMode)
        return;
    const double level = SliderToDb(ui->MicLevel->value());
    faderMode = mode;
    {
        const QSignalBlocker block(ui->MicLevel);
        ui->MicLevel->setRange(0, mode == 1 ? 400 : 40);
        ui->MicLevel->setValue(DbToSlider(level));
    }
    on_MicLevel_valueChanged(ui->MicLevel->value());
}

void LiveWindow::SetMicLevelLocked(bool locked)
{
    ui->MicLevel->setEnabled(!locked);
}

void LiveWindow::LiveShortcutUp()
{
    ui->MicLevel->setValue(ui->MicLevel->value() + 1);
}

void LiveWindow::LiveShortcutDown()
{
    ui->MicLevel->setValue(ui->MicLevel->value() - 1);
}

void LiveWindow::LiveShortcutRight()
{
    ui->HeadPhoneLevel->setValue(ui->HeadPhoneLevel->value() + 1);
}

void LiveWindow::LiveShortcutLeft()
{
    ui->HeadPhoneLevel->setValue(ui->HeadPhoneLevel->value() - 1);
}

// ---- cue button

void LiveWindow::UpdateCueMuteStyle()
{
    const bool muted = liveLib != nullptr && liveLib->micMuted;
    const bool cue = liveLib != nullptr && liveLib->IsCueOn();
    QString style;
    bool checked;
    if (cueAsMute) {
        ui->CueButton->setToolTip(tr("Mic Mute On/Off"));
        ui->CueButton->setAccessibleName(tr("Mic Mute On/Off"));
        style = cue ? QStringLiteral("QPushButton::checked{border-image: url(:/CueOnMute%1);} "
                                     "QPushButton{border-image: url(:/CueOn%1);}")
                    : QStringLiteral("QPushButton::checked{border-image: url(:/CueOffMute%1);} "
                                     "QPushButton{border-image: url(:/CueOff%1);}");
        checked = muted;
    } else {
        ui->CueButton->setToolTip(tr("Switch Cue On/Off"));
        ui->CueButton->setAccessibleName(tr("Switch Cue On/Off"));
        style = muted ? QStringLiteral("QPushButton::checked{border-image: url(:/CueOnMute%1);} "
                                       "QPushButton{border-image: url(:/CueOffMute%1);}")
                      : QStringLiteral("QPushButton::checked{border-image: url(:/CueOn%1);} "
                                       "QPushButton{border-image: url(:/CueOff%1);}");
        checked = cue;
    }
    ui->CueButton->setStyleSheet(style.arg(QString()));
    if (ui->CueButton->isChecked() != checked) {
        const QSignalBlocker block(ui->CueButton);
        ui->CueButton->setChecked(checked);
    }
}
