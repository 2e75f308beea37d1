// MicPopup. GUI thread only.
#include "micpopup.h"

#include <QSettings>
#include <QSignalBlocker>

#include "appcore.h"
#include "clivelib.h"
#include "controllerapp.h"
#include "ui_micpopup.h"

namespace {
// The cue level dial's range [dB]; a stored level outside it is brought in before it is used.
constexpr int kCueLevelMin = -60;
constexpr int kCueLevelMax = 0;
}  // namespace

MicPopup::MicPopup(QWidget* parent) : QDialog(parent), ui(new Ui::MicPopup)
{
    // A pop-up that does not block the window under it.
    ui->setupUi(this);
    setWindowFlags(Qt::Popup);
    setModal(false);
    // Spacing and fonts at three quarters of the application's font.
    const int f = int(AppFontPixelSize * 0.75f);
    ui->verticalLayoutDef->setSpacing(f);
    // The switches' check boxes carry no text: no room is kept for one.
    setStyleSheet(QStringLiteral("QWidget { font: %1px; } QCheckBox { spacing: 0; }").arg(f));
    ui->dialMonitor->setRange(kCueLevelMin, kCueLevelMax);
    // Bools as bools; the level clamped to the dial's range before CLiveLib takes it, so a
    // damaged file cannot turn the cue up beyond 0 dB.
    bool loCut = false, fixedCue = false;
    int cueLevel = 0;
    if (SettingsStore != nullptr) {
        loCut = SettingsStore->value(QStringLiteral("Buttons/LoCut"), false).toBool();
        fixedCue = SettingsStore->value(QStringLiteral("Buttons/FixedCue"), false).toBool();
        bool ok = false;
        cueLevel = SettingsStore->value(QStringLiteral("Buttons/CueLevel"), 0).toInt(&ok);
        if (!ok)
            cueLevel = 0;
    }
    cueLevel = qBound(kCueLevelMin, cueLevel, kCueLevelMax);
    {
        const QSignalBlocker b1(ui->LoCut), b2(ui->FixedCue);
        ui->LoCut->setChecked(loCut);
        ui->FixedCue->setChecked(fixedCue);
    }
    if (liveLib != nullptr) {
        liveLib->SetLoCut(loCut);
        liveLib->SetFixedCue(fixedCue);
        liveLib->SetCueLevel(cueLevel);
    }
    // Show the fixed-cue controls and CLiveLib's present state.
    presetChanged();
}

MicPopup::~MicPopup()
{
    delete ui;
}

void MicPopup::SetControls()
{
    if (liveLib == nullptr)
        return;
    const QSignalBlocker b1(ui->MicCue), b2(ui->MicMute), b3(ui->FixedCue), b4(ui->dialMonitor);
    ui->MicCue->setChecked(liveLib->IsCueOn());
    ui->MicMute->setChecked(liveLib->micMuted);
    ui->FixedCue->setChecked(liveLib->IsFixedCue());
    ui->dialMonitor->setValue(liveLib->CueLevel());
    ui->editMonitor->setText(QString::number(ui->dialMonitor->value()));
    ui->frameMon->setEnabled(liveLib->IsFixedCue());
}

void MicPopup::Retranslate()
{
    ui->retranslateUi(this);
}

void MicPopup::on_MicMute_toggled(bool checked)
{
    emit live_mute(checked);
}

void MicPopup::on_MicCue_toggled(bool checked)
{
    emit live_cue(checked);
}

void MicPopup::on_FixedCue_toggled(bool checked)
{
    if (liveLib == nullptr)
        return;
    liveLib->SetFixedCue(checked);
    ui->frameMon->setEnabled(liveLib->IsFixedCue());
}

void MicPopup::on_dialMonitor_valueChanged(int value)
{
    ui->editMonitor->setText(QString::number(value));
    if (liveLib != nullptr)
        liveLib->SetCueLevel(value);
}

void MicPopup::presetChanged()
{
    resize(minimumSize());
    ui->tavoPreset->hide();
    ui->pushButtonTAVOD->hide();
    ui->FixedCue->show();
    ui->labelFixedCue->show();
    SetControls();
}

void MicPopup::on_LoCut_toggled(bool checked)
{
    if (liveLib != nullptr)
        liveLib->SetLoCut(checked);
}

void MicPopup::updateStereoControl()
{
    ui->StereoIn->hide();
    ui->labelStereoIn->hide();
}

void MicPopup::on_StereoIn_toggled(bool) {}

void MicPopup::on_pushButtonTAVOD_clicked()
{
    LaunchControllerApp(ControllerApp::kTavo, this);
}

void MicPopup::showEvent(QShowEvent* event)
{
    updateStereoControl();
    if (QWidget* p = parentWidget()) {
        QRect g = p->geometry();
        // A parent inside another window: its geometry in screen coordinates.
        if (!p->isWindow() && p->parentWidget() != nullptr)
            g.moveTopLeft(p->parentWidget()->mapToGlobal(g.topLeft()));
        move(g.x() + g.width() - width(), g.y() + g.height() - height());
    }
    QDialog::showEvent(event);
}

void MicPopup::hideEvent(QHideEvent* event)
{
    if (SettingsStore != nullptr) {
        SettingsStore->setValue(QStringLiteral("Buttons/LoCut"), ui->LoCut->isChecked());
        SettingsStore->setValue(QStringLiteral("Buttons/FixedCue"), ui->FixedCue->isChecked());
        if (ui->FixedCue->isChecked() && !ui->tavoPreset->isVisible())
            SettingsStore->setValue(QStringLiteral("Buttons/CueLevel"), ui->dialMonitor->value());
    }
    QDialog::hideEvent(event);
}
