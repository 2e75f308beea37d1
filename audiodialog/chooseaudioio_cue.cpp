// The audio I/O dialog's cue test, its reactions to device changes (the one warning box of the
// process) and the controller frames with their app launchers. GUI thread only.
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>

#include "appcore.h"
#include "backends/asio/asiolayer.h"
#include "chooseaudioio.h"
#include "chooseaudioio_internal.h"
#include "clivelib.h"
#include "controllerapp.h"
#include "ui_chooseaudioio.h"
#include "windowhelpers.h"

using namespace audiodialog;

namespace {

QMessageBox* g_deviceChangeBox = nullptr;  // made on first use, never deleted

}  // namespace

bool chooseaudioio::deviceChangeBoxOpen = false;

QMessageBox* chooseaudioio::DeviceChangeBox()
{
    return g_deviceChangeBox;
}

void chooseaudioio::on_checkCue_toggled(bool checked)
{
    if (checked) {
        Apply();
        if (!emit live_cue(true)) {
            const QSignalBlocker block(form->checkCue);
            form->checkCue->setChecked(false);
            return;
        }
        CheckMatrixSelection();
        form->Cancel->setEnabled(false);
        return;
    }
    emit live_cue(false);
    CheckMatrixSelection();
    form->Cancel->setEnabled(true);
}

void chooseaudioio::on_RadioButtonToggled(bool checked)
{
    if (checked)
        RefreshCueTest();
}

void chooseaudioio::on_valueLatency_editingFinished()
{
    RefreshCueTest();
}

void chooseaudioio::RefreshCueTest()
{
    if (!formBuilt)
        return;
    if (form->checkCue->isChecked() && form->OK->isEnabled()) {
        // Restart the test with the choice as it now stands.
        emit live_cue(false);
        CheckMatrixSelection();
        form->Cancel->setEnabled(true);
        Apply();
        if (emit live_cue(true)) {
            CheckMatrixSelection();
            form->Cancel->setEnabled(false);
        } else {
            const QSignalBlocker block(form->checkCue);
            form->checkCue->setChecked(false);
        }
    } else if (form->checkCue->isChecked()) {
        // A choice that cannot be applied ends the test, through on_checkCue_toggled.
        form->checkCue->setChecked(false);
    }
    form->checkCue->setEnabled(form->OK->isEnabled());
}

// ---- device changes

void chooseaudioio::DeviceChanged(wchar_t*, QString name, unsigned int dwNewState)
{
    // Warned only while the dialog is hidden, and never for ASIO or a device that became
    // active; an empty back-end string is Qt audio.
    if (!isVisible() && BackendOfDriver(driver) != AudioBackendKind::kAsio && dwNewState != 1) {
        QString word;
        switch (dwNewState) {
        case 2: word = tr("disabled"); break;
        case 4: word = tr("removed"); break;
        case 8: word = tr("unplugged"); break;
        default: break;
        }
        if (g_deviceChangeBox == nullptr) {
            g_deviceChangeBox = new QMessageBox();
            g_deviceChangeBox->setIcon(QMessageBox::Critical);
            g_deviceChangeBox->setWindowTitle(tr("Error"));
        }
        // Which of the chosen devices it is; a second change while the box is open names both.
        QString kind;
        QString shown = name;
        if (deviceChangeBoxOpen) {
            kind = tr("device");
            shown = input.name + QLatin1Char('\n') + output.name;
        } else if (name == input.name) {
            kind = tr("input");
        } else if (name == output.name) {
            kind = tr("output");
        }
        // A box already open takes the new text; otherwise it is shown.
        if (!kind.isEmpty()) {
            g_deviceChangeBox->setText(
                tr("Your currently selected audio %1 is %2:\n%3").arg(kind, word, shown));
            if (deviceChangeBoxOpen) {
                PrepareMessageBox(g_deviceChangeBox);
            } else {
                deviceChangeBoxOpen = true;
                ExecMessageBox(g_deviceChangeBox);
                deviceChangeBoxOpen = false;
            }
        }
    }
    // An open dialog lists the devices afresh and keeps what the user picked meanwhile.
    if (isVisible()) {
        updatedevices(3, true);
        testAll();
    }
}

void chooseaudioio::DefaultDeviceChanged(QString, QString)
{
    if (driver.contains(QLatin1String("Wasapi")) && liveLib != nullptr)
        liveLib->wasapiRecreate = true;
}

// ---- controller buttons

void chooseaudioio::ShowControllerButtons()
{
    form->qor_frame->hide();
    form->tavo_frame->hide();
    // Candidates: (text, whether the Qor words count).
    QList<QPair<QString, bool>> candidates;
    const auto entryAt = [](QTreeWidget* list, const QList<OrvaAudioDevice>& entries) {
        QTreeWidgetItem* current = list->currentItem();
        if (list->isHidden() || current == nullptr || current->type() < 0 ||
            current->type() >= entries.size())
            return QString();
        return EntryWithChannel(entries.at(current->type()));
    };
    candidates.append({entryAt(form->AudioInput, inputEntries), true});
    if (QTreeWidgetItem* current = form->inputdevices->currentItem())
        if (current->type() >= 0 && current->type() < inputNames.size())
            candidates.append({inputNames.at(current->type()), true});
    const bool matrices =
        BackendOfDriver(form->asio->currentData().toString()) != AudioBackendKind::kQt;
    if (matrices && form->InputMatrix->currentItem() != nullptr && !inputEntries.isEmpty())
        candidates.append({EntryWithChannel(inputEntries.first()), true});
    candidates.append({entryAt(form->AudioOutput, outputEntries), false});
    if (matrices && form->OutputMatrix->currentItem() != nullptr && !outputEntries.isEmpty())
        candidates.append({EntryWithChannel(outputEntries.first()), false});
    // A controller's name in any candidate shows its button.
    for (const auto& [text, qorWords] : candidates) {
        if (qorWords && (text.contains(QStringLiteral("Qør"), Qt::CaseInsensitive) ||
                         text.contains(QLatin1String("Qor"), Qt::CaseInsensitive)))
            form->qor_frame->show();
        if (text.contains(QLatin1String("TAVO-D"), Qt::CaseInsensitive))
            form->tavo_frame->show();
    }
}

void chooseaudioio::on_pushButtonQOR_clicked()
{
    LaunchControllerApp(ControllerApp::kQor, this);
}

void chooseaudioio::on_pushButtonTAVOD_clicked()
{
    LaunchControllerApp(ControllerApp::kTavo, this);
}
