// The audio I/O dialog's device lists per back-end, the channel matrices and stream layouts,
// and the checks that keep OK, the mono frames and the rate labels consistent. GUI thread only.
#include <QComboBox>
#include <QMessageBox>
#include <QTreeWidget>

#include "appcore.h"
#include "backends/asio/asiolayer.h"
#include "chooseaudioio.h"
#include "chooseaudioio_internal.h"
#include "clivelib.h"
#include "ui_chooseaudioio.h"
#include "windowhelpers.h"

using namespace audiodialog;

void chooseaudioio::updatedevices(int reason, bool keepPicks)
{
    if (!formBuilt || liveLib == nullptr)
        return;
    // The picks are read before any list is refilled: refilling the driver list moves the
    // selection of the endpoint lists.
    QString inputPick, outputPick, driverPick;
    if (keepPicks) {
        inputPick = PickedDevice(true);
        outputPick = PickedDevice(false);
        const QList<QTreeWidgetItem*> drivers = form->asiodevices->selectedItems();
        if (!drivers.isEmpty())
            driverPick = drivers.first()->text(0);
    }
    const QString kind = form->asio->currentData().toString();
    asioMode = kind == QLatin1String(kAsio);
    // The device names of the chosen driver. A WASAPI listing enumerates the endpoints afresh
    // first, so that the names follow a device change.
    if (kind.contains(QLatin1String("Wasapi")))
        liveLib->CreateWasapi(true);
    inputNames.clear();
    outputNames.clear();
    for (const OrvaAudioDevice& d : liveLib->GetAudioDevices(0, kind, QString()))
        inputNames << d.name;
    for (const OrvaAudioDevice& d : liveLib->GetAudioDevices(1, kind, QString()))
        outputNames << d.name;
    // ASIO lists its drivers; ASIO and WASAPI take channel matrices.
    if (asioMode) {
        multiChannel = true;
        form->asiodevices->clear();
        const QString& wanted =
            !driverPick.isEmpty() && inputNames.contains(driverPick) ? driverPick : input.name;
        QTreeWidgetItem* current = nullptr;
        for (int i = 0; i < inputNames.size(); ++i) {
            auto* item = new QTreeWidgetItem(form->asiodevices, QStringList(inputNames.at(i)), i);
            if (inputNames.at(i) == wanted)
                current = item;
        }
        if (current != nullptr)
            form->asiodevices->setCurrentItem(current);
    } else {
        multiChannel = kind.contains(QLatin1String("Wasapi"));
    }
    // Channel matrices or plain lists
    form->asiocontrolpanel->setVisible(asioMode);
    form->asiodevices->setVisible(asioMode);
    if (multiChannel) {
        form->AudioInput->hide();
        form->AudioOutput->hide();
        form->inputdevices->setVisible(!asioMode);
        form->outputdevices->setVisible(!asioMode);
        form->InputMatrix->show();
        form->OutputMatrix->show();
    } else {
        form->AudioInput->show();
        form->AudioOutput->show();
        form->inputdevices->hide();
        form->outputdevices->hide();
        form->InputMatrix->hide();
        form->OutputMatrix->hide();
        form->AudioInput->setHeaderLabel(tr("Input"));
        form->AudioOutput->setHeaderLabel(tr("Output"));
    }
    // The driver choice only when there is one to make
    form->asioframe->setVisible(form->asio->count() >= 2);
    form->checkCue->setEnabled(false);
    if (kind.contains(QLatin1String("Wasapi"))) {
        form->frameWasapiLatency->show();
    } else {
        form->frameWasapiLatency->hide();
    }
    // The input side, the output side, or both
    if (reason & 1)
        FillDeviceSide(true, inputPick);
    if (reason & 2)
        FillDeviceSide(false, outputPick);
}

QString chooseaudioio::PickedDevice(bool inputSide) const
{
    if (multiChannel) {
        const QList<QTreeWidgetItem*> selected =
            (inputSide ? form->inputdevices : form->outputdevices)->selectedItems();
        return selected.isEmpty() ? QString() : DeviceNameOf(selected.first());
    }
    const QTreeWidgetItem* current =
        (inputSide ? form->AudioInput : form->AudioOutput)->currentItem();
    const QList<OrvaAudioDevice>& entries = inputSide ? inputEntries : outputEntries;
    if (current == nullptr || current->type() < 0 || current->type() >= entries.size())
        return QString();
    return entries.at(current->type()).name;
}

void chooseaudioio::FillDeviceSide(bool inputSide, const QString& pick)
{
    const QString kind = form->asio->currentData().toString();
    QComboBox* modes = inputSide ? form->UseInputsModes : form->UseOutputsModes;
    QTreeWidget* devices = inputSide ? form->inputdevices : form->outputdevices;
    matrixSelection* matrix = inputSide ? form->InputMatrix : form->OutputMatrix;
    QTreeWidget* qtList = inputSide ? form->AudioInput : form->AudioOutput;
    const QStringList& names = inputSide ? inputNames : outputNames;
    QList<OrvaAudioDevice>& entries = inputSide ? inputEntries : outputEntries;
    const OrvaAudioDevice& chosen = inputSide ? input : output;
    modes->setVisible(multiChannel);
    if (multiChannel) {
        // The matrix of a kept pick is marked again as the user left it, while the device still
        // has the same channels.
        const QStringList rowsBefore = matrix->RowLabels();
        const QList<QPair<int, int>> marksBefore = matrix->Marks();
        const int columnsBefore = matrix->columnCount();
        devices->clear();
        matrix->clear();
        matrix->setRowCount(0);
        DeviceSelectionChanged(inputSide);
        const bool keep = !pick.isEmpty() && names.contains(pick);
        const QString& wanted = keep ? pick : chosen.name;
        QTreeWidgetItem* current = nullptr;
        for (int i = 0; i < names.size(); ++i) {
            auto* item = new QTreeWidgetItem(devices, QStringList(DeviceLabel(names.at(i))), i);
            item->setData(0, Qt::UserRole, names.at(i));
            if (names.at(i) == wanted)
                current = item;
        }
        if (current == nullptr)
            return;
        devices->setCurrentItem(current);  // selects it, which fills the matrix
        if (keep && matrix->RowLabels() == rowsBefore && matrix->columnCount() == columnsBefore)
            matrix->SetMarks(marksBefore);
        return;
    }
    qtList->clear();
    entries = liveLib->GetAudioDevices(inputSide ? 0 : 1, kind, QString());
    bool pickListed = false;
    for (const OrvaAudioDevice& e : entries)
        pickListed = pickListed || (!pick.isEmpty() && e.name == pick);
    const QString& wanted = pickListed ? pick : chosen.name;
    QTreeWidgetItem* current = nullptr;
    for (int i = 0; i < entries.size(); ++i) {
        // The entry stands by its position (the item's type); the system's default device is
        // named in the window's language. The mark shows the stored device, the current item
        // the pick.
        auto* item = new QTreeWidgetItem(qtList, QStringList(DeviceLabel(entries.at(i).name)), i);
        item->setIcon(0, entries.at(i).name == chosen.name ? selectedIcon : blankIcon);
        if (entries.at(i).name == wanted)
            current = item;
    }
    if (current != nullptr)
        qtList->setCurrentItem(current);
    qtList->sortItems(0, Qt::AscendingOrder);
    qtList->resizeColumnToContents(0);
}

void chooseaudioio::on_asio_currentIndexChanged(QString text)
{
    if (text.isEmpty() || !formBuilt)
        return;
    form->InputMatrix->clear();
    form->AudioInput->clear();
    form->OutputMatrix->clear();
    form->AudioOutput->clear();
    updatedevices(3);
}

void chooseaudioio::on_asiodevices_itemSelectionChanged()
{
    const QList<QTreeWidgetItem*> selected = form->asiodevices->selectedItems();
    const QString name = selected.isEmpty() ? QString() : selected.first()->text(0);
    for (QTreeWidget* list : {form->outputdevices, form->inputdevices})
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            list->topLevelItem(i)->setSelected(DeviceNameOf(list->topLevelItem(i)) == name);
}

void chooseaudioio::on_inputdevices_itemSelectionChanged()
{
    DeviceSelectionChanged(true);
}

void chooseaudioio::on_outputdevices_itemSelectionChanged()
{
    DeviceSelectionChanged(false);
}

void chooseaudioio::DeviceSelectionChanged(bool inputSide)
{
    if (!formBuilt || liveLib == nullptr)
        return;
    QTreeWidget* devices = inputSide ? form->inputdevices : form->outputdevices;
    QComboBox* modes = inputSide ? form->UseInputsModes : form->UseOutputsModes;
    matrixSelection* matrix = inputSide ? form->InputMatrix : form->OutputMatrix;
    QList<OrvaAudioDevice>& entries = inputSide ? inputEntries : outputEntries;
    OrvaAudioDevice& chosen = inputSide ? input : output;
    const QList<QTreeWidgetItem*> selected = devices->selectedItems();
    if (selected.isEmpty())
        return;
    // The entries of the selected device, one a channel
    const QString kind = form->asio->currentData().toString();
    entries = liveLib->GetAudioDevices(inputSide ? 0 : 1, kind, DeviceNameOf(selected.first()));
    // One matrix row an entry
    QStringList rows;
    for (const OrvaAudioDevice& e : entries) {
        QStringList names;
        for (const AudioChannel& c : e.channels)
            names << c.name;
        rows << names.join(QStringLiteral(", "));
    }
    matrix->setRowCount(int(entries.size()));
    // The layout: a one- or two-channel device takes its channels as they are, except under ASIO.
    const int n = int(entries.size());
    if (asioMode) {
        if (n == 2)
            modes->setCurrentIndex(1);
        else if (n == 1)
            modes->setCurrentIndex(0);
        modes->setEnabled(true);
        matrix->show();
    } else if (n == 1 || n == 2) {
        modes->setEnabled(false);
        modes->setCurrentIndex(n == 2 ? 1 : 0);
        chosen.channels.clear();
        for (int i = 0; i < n; ++i)
            chosen.channels.append(FirstChannel(entries.at(i)));
        modes->hide();
        matrix->hide();
    } else {
        if (!modes->isEnabled()) {
            modes->setCurrentIndex(1);
            modes->setEnabled(true);
        }
        modes->show();
        matrix->show();
    }
    // One matrix column a stream channel of the layout
    const QStringList columns = LayoutColumns(modes->currentIndex());
    matrix->setColumnCount(int(columns.size()));
    matrix->setHorizontalHeaderLabels(columns);
    // The saved choice marks the matrix.
    matrix->InitAudioIO(rows, chosen, inputSide ? 0 : 1);
    testAll();
}

void chooseaudioio::on_UseInputsModes_activated(int)
{
    on_inputdevices_itemSelectionChanged();
}

void chooseaudioio::on_UseOutputsModes_activated(int)
{
    on_outputdevices_itemSelectionChanged();
}

void chooseaudioio::on_AudioInput_currentItemChanged(QTreeWidgetItem*, QTreeWidgetItem*)
{
    testAll();
}

void chooseaudioio::on_AudioOutput_currentItemChanged(QTreeWidgetItem*, QTreeWidgetItem*)
{
    testAll();
}

void chooseaudioio::testAll()
{
    if (!formBuilt)
        return;
    // The mono choices where they apply
    if (multiChannel) {
        form->MonoInputframe->setVisible(form->UseInputsModes->currentIndex() == 1);
        form->MonoOutputframe->setVisible(form->OutputMatrix->isHidden());
    } else {
        form->MonoInputframe->setVisible(form->AudioInput->currentItem() != nullptr);
        form->MonoOutputframe->setVisible(form->AudioOutput->currentItem() != nullptr);
    }
    ShowControllerButtons();
    CheckMatrixSelection();
    CheckSampleRates();
    RefreshCueTest();
}

void chooseaudioio::CheckMatrixSelection()
{
    // Each stream channel needs exactly one device channel. Counting marks is not enough: a
    // matrix whose row names repeat starts with two marks in one column, which would stand in
    // for a column without any.
    const bool complete = multiChannel ? form->InputMatrix->EachColumnMarkedOnce() &&
                                             form->OutputMatrix->EachColumnMarkedOnce()
                                       : form->AudioInput->currentItem() != nullptr &&
                                             form->AudioOutput->currentItem() != nullptr;
    form->OK->setEnabled(complete && !form->checkCue->isChecked());
}

void chooseaudioio::CheckSampleRates()
{
    form->label_input_fs->hide();
    form->label_output_fs->hide();
    if (!form->asio->currentData().toString().contains(QLatin1String("Wasapi Shared")))
        return;
    const auto rateOf = [](QTreeWidget* devices, const QList<OrvaAudioDevice>& entries) {
        if (devices->currentItem() == nullptr || entries.isEmpty() ||
            entries.first().sampleRates.isEmpty())
            return 0;
        return entries.first().sampleRates.first();
    };
    const int inRate = rateOf(form->inputdevices, inputEntries);
    const int outRate = rateOf(form->outputdevices, outputEntries);
    if (inRate != 0)
        form->label_input_fs->setText(tr("! Input FS = %1 Hz").arg(inRate));
    if (outRate != 0)
        form->label_output_fs->setText(tr("! Output FS = %1 Hz").arg(outRate));
    if (inRate == 0 || outRate == 0 || inRate == outRate)
        return;
    form->OK->setEnabled(false);
    form->checkCue->setEnabled(false);
    form->label_input_fs->show();
    form->label_output_fs->show();
    QMessageBox box(this);
    box.setIcon(QMessageBox::Critical);
    box.setWindowTitle(tr("Samplerates not Equal"));
    box.setText(tr("For Wasapi Shared, samplerates of input and output have to be the same !"));
    ExecMessageBox(&box);
}

void chooseaudioio::on_asiocontrolpanel_clicked()
{
    if (inputEntries.isEmpty() && outputEntries.isEmpty())
        return;
    const QList<QTreeWidgetItem*> selected = form->asiodevices->selectedItems();
    const QString name = selected.isEmpty() ? QString() : selected.first()->text(0);
    // Driver names are 8-bit in the driver list.
    asio::AsioControlPanel(QString::fromLatin1(name.toLatin1()));
}
