// The audio I/O dialog: construction, the settings, show and hide, OK, Cancel and Apply. The
// device lists and channel choice are in chooseaudioio_lists.cpp, the cue test, device changes
// and controller buttons in chooseaudioio_cue.cpp. GUI thread only.
#include "chooseaudioio.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include <QComboBox>
#include <QIntValidator>
#include <QPixmap>
#include <QSettings>
#include <QShowEvent>

#include "appcore.h"
#include "audiodialogresources.h"
#include "backends/asio/asiolayer.h"
#include "chooseaudioio_internal.h"
#include "clivelib.h"
#include "devicenotify/audiodevicenotifications.h"
#include "ui_chooseaudioio.h"
#include "windowhelpers.h"

using namespace audiodialog;

static void InitDrawnImages()
{
    Q_INIT_RESOURCE(audiodialogimages);
}

void InitAudioDialogResources()
{
    static const bool done = (InitDrawnImages(), true);
    (void)done;
}

namespace {

const char kGeometryKey[] = "Geometry/ChooseAudioIO";
const char kLegacyAsioDriver[] = "Audio/ASIODriver";
// Device channel numbers a saved channel list may name: the most a driver reports.
constexpr int kMaxChannelNumber = asio::kMaxProbedChannels;
constexpr int kMaxLatencyMs = 1000;  // [ms] the latency field takes

// An int setting: fallback when the key is missing; a value that is no number, or one outside
// [low, high], reads as 0, so no stored value selects a layout or mode that does not exist.
int ReadInt(QSettings* s, const QString& key, int fallback, int low, int high)
{
    bool ok = false;
    const int v = s->value(key, fallback).toInt(&ok);
    return ok && v >= low && v <= high ? v : 0;
}

// Channel arrays: at most kMaxSavedChannels elements, and only those naming a channel a driver
// could have; the rest of a longer array is never read.
bool ReadChannelArray(QSettings* s, const QString& name, QList<AudioChannel>* out)
{
    const int n = s->beginReadArray(name);
    bool read = false;
    if (n > 0) {
        out->clear();
        read = true;
        for (int i = 0; i < std::min(n, chooseaudioio::kMaxSavedChannels); ++i) {
            s->setArrayIndex(i);
            bool ok = false;
            const int chn = s->value(QStringLiteral("Chn"), 0).toInt(&ok);
            if (!ok || chn < 0 || chn >= kMaxChannelNumber)
                continue;
            out->append(AudioChannel{chn, s->value(QStringLiteral("Name")).toString()});
        }
    }
    s->endArray();
    return read;
}

// The two-channel keys of older settings (ASIO only). Returns whether they were present.
bool ReadLegacyChannels(QSettings* s, const QString& prefix, OrvaAudioDevice* d, int* mode)
{
    const QString chn1 = QStringLiteral("Audio/%1Chn1").arg(prefix);
    if (!s->contains(chn1))
        return false;
    d->channels.clear();
    d->channels.append(
        AudioChannel{s->value(chn1).toInt(),
                     s->value(QStringLiteral("Audio/%1Chn1Name").arg(prefix)).toString()});
    if (*mode >= 2) {
        *mode = *mode == 2 ? 0 : 1;
    } else {
        d->channels.append(
            AudioChannel{s->value(QStringLiteral("Audio/%1Chn2").arg(prefix)).toInt(),
                         s->value(QStringLiteral("Audio/%1Chn2Name").arg(prefix)).toString()});
        *mode = 1;
    }
    return true;
}

void WriteChannelArray(QSettings* s, const QString& name, const OrvaAudioDevice& d)
{
    s->remove(name);  // a shorter list leaves no elements of the longer one behind
    s->beginWriteArray(name, int(d.channels.size()));
    for (int i = 0; i < d.channels.size(); ++i) {
        s->setArrayIndex(i);
        s->setValue(QStringLiteral("Chn"), d.channels.at(i).index);
        s->setValue(QStringLiteral("Name"), d.channels.at(i).name);
    }
    s->endArray();
}

void RemoveLegacyChannels(QSettings* s, const QString& prefix)
{
    for (const char* k : {"Chn1", "Chn1Name", "Chn2", "Chn2Name"})
        s->remove(QStringLiteral("Audio/%1%2").arg(prefix, QLatin1String(k)));
}

}  // namespace

std::function<AudioDeviceNotifications*()> chooseaudioio::notificationsFactory;

chooseaudioio::chooseaudioio(QWidget* parent) : QDialog(parent)
{
    InitAudioDialogResources();
    // No context-help button.
    setWindowFlags((windowFlags() & Qt::WindowType_Mask) | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    form = new Ui::chooseaudioio;
    formBuilt = false;
    // The marks of the chosen and the other list entries
    selectedIcon = QIcon(QStringLiteral(":/Selected"));
    QPixmap blank(24, 24);
    blank.fill(QColor(0, 0, 0, 0));
    blankIcon = QIcon(blank);
    // The device watcher's reports come from its thread; queued, so a report during the warning's
    // own event loop arrives as a fresh call.
    qRegisterMetaType<wchar_t*>("wchar_t*");
    notifications = notificationsFactory ? notificationsFactory() : new AudioDeviceNotifications();
    if (notifications != nullptr) {
        connect(notifications,
                &AudioDeviceNotifications::DeviceChanged,
                this,
                &chooseaudioio::DeviceChanged,
                Qt::QueuedConnection);
        connect(notifications,
                &AudioDeviceNotifications::DefaultDeviceChanged,
                this,
                &chooseaudioio::DefaultDeviceChanged,
                Qt::QueuedConnection);
    }
    // A cue test whose audio was lost (a device or the sound server gone) ends, so that OK and
    // Cancel serve again.
    if (liveLib != nullptr)
        connect(liveLib, &CLiveLib::OnAudioError, this, [this] {
            if (formBuilt && form->checkCue->isChecked())
                form->checkCue->setChecked(false);
        });
    // The saved choice, or none
    driver = QStringLiteral("Off");
    input = OrvaAudioDevice(true);
    output = OrvaAudioDevice(true);
    QSettings* s = SettingsStore;
    if (s != nullptr) {
        monoInput = ReadInt(s, audiokeys::kMonoInput, 0, 0, 3);
        monoOutput = ReadInt(s, audiokeys::kMonoOutput, 0, 0, 2);
        // The driver, under its older key when the newer one is missing
        const QString legacyDriver = s->value(kLegacyAsioDriver, driver).toString();
        driver = s->value(audiokeys::kInterface, legacyDriver).toString();
        multiChannel = BackendOfDriver(driver) != AudioBackendKind::kQt;
        asioMode = BackendOfDriver(driver) == AudioBackendKind::kAsio;
        // The saved device names, except one that holds "Primary"
        using KeyAndDevice = std::pair<const char*, OrvaAudioDevice*>;
        for (auto [key, device] :
             {KeyAndDevice{audiokeys::kInput, &input}, KeyAndDevice{audiokeys::kOutput, &output}}) {
            const QString name = s->value(QLatin1String(key), device->name).toString();
            if (!name.contains(QLatin1String("Primary")))
                device->name = name;
        }
        useInputsMode = ReadInt(s, audiokeys::kUseInputsMode, 0, 0, 3);
        useOutputsMode = ReadInt(s, audiokeys::kUseOutputsMode, 0, 0, 3);
        // ASIO channels saved under the older keys, and the driver they name
        bool legacyInput = false, legacyOutput = false;
        if (asioMode) {
            legacyInput = ReadLegacyChannels(s, QStringLiteral("Input"), &input, &useInputsMode);
            legacyOutput =
                ReadLegacyChannels(s, QStringLiteral("Output"), &output, &useOutputsMode);
            // Older settings named the driver only in "Audio/ASIODriver", but the input's name is
            // what names the driver to open: without this the choice opened a driver called
            // "System default".
            if (legacyDriver != QLatin1String("Off") && liveLib != nullptr) {
                const QStringList drivers = liveLib->GetAsioDrivers();
                for (OrvaAudioDevice* d : {&input, &output})
                    if (!drivers.contains(d->name))
                        d->name = legacyDriver;
            }
            driver = S(kAsio);
        }
        // The multichannel choice, unless the older keys held it
        if (multiChannel) {
            if (!legacyInput)
                ReadChannelArray(s, audiokeys::kInputMChns, &input.channels);
            if (!legacyOutput)
                ReadChannelArray(s, audiokeys::kOutputMChns, &output.channels);
        }
        // A latency beyond the field's range (or not a number) is the default.
        wasapiLatency = ReadInt(s, audiokeys::kWasapiLatency, -10, -kMaxLatencyMs, kMaxLatencyMs);
    }
    // CLiveLib opens the saved choice.
    if (liveLib != nullptr)
        liveLib->NewAudioIO(driver, input, output, monoInput, monoOutput, wasapiLatency);
}

chooseaudioio::~chooseaudioio()
{
    delete notifications;
    delete form;
}

void chooseaudioio::BuildForm()
{
    form->setupUi(this);
    connect(
        form->InputMatrix, &matrixSelection::newSelectionAccepted, this, &chooseaudioio::testAll);
    connect(
        form->OutputMatrix, &matrixSelection::newSelectionAccepted, this, &chooseaudioio::testAll);
    form->label_input_fs->hide();
    form->label_output_fs->hide();
    (wasapiLatency > 0 ? form->radioButtonCustom : form->radioButtonDefault)->setChecked(true);
    form->valueLatency->setText(QString::number(std::abs(wasapiLatency)));
    // 0 is the device's default period.
    form->valueLatency->setValidator(new QIntValidator(0, kMaxLatencyMs, form->valueLatency));
    const QRect frame = frameGeometry();
    windowRect =
        SettingsStore != nullptr ? SettingsStore->value(kGeometryKey, frame).toRect() : frame;
    for (QRadioButton* b : {form->radioButtonDefault,
                            form->radioButtonCustom,
                            form->mono,
                            form->left,
                            form->right,
                            form->mix,
                            form->both_out,
                            form->left_out,
                            form->right_out})
        connect(b, &QRadioButton::clicked, this, &chooseaudioio::on_RadioButtonToggled);
    formBuilt = true;
}

void chooseaudioio::setVisible(bool visible)
{
    // Widgets made during the show event itself would stay hidden.
    if (visible && !formBuilt)
        BuildForm();
    QDialog::setVisible(visible);
}

void chooseaudioio::showEvent(QShowEvent* event)
{
    // The watcher's Qt names start again from what this listing shows.
    if (notifications != nullptr)
        notifications->RefreshQtNames();
    ShowSteps();
    QDialog::showEvent(event);
}

void chooseaudioio::ShowSteps()
{
    // The state Cancel returns to
    savedState = {
        driver, input, output, monoInput, monoOutput, wasapiLatency, useInputsMode, useOutputsMode};
    // The standard driver shows the devices CLiveLib has open.
    if (driver == QLatin1String(kStandardWindows) && liveLib != nullptr) {
        input = liveLib->input;
        output = liveLib->output;
    }
    if (!formBuilt)
        BuildForm();
    FitGeometryToScreen(this, &windowRect);
    // The driver list is refilled while disabled.
    form->asio->setEnabled(false);
    form->asio->clear();
    form->UseInputsModes->setCurrentIndex(useInputsMode);
    form->UseOutputsModes->setCurrentIndex(useOutputsMode);
    form->label_asio->setText(tr("Audio driver type"));
    // The ALSA layer is built in: this platform counts as one that offers WASAPI.
    form->asio->addItem(tr("Standard Windows"), S(kStandardWindows));
    form->asio->addItem(tr("Wasapi Shared Mode"), S(kWasapiShared));
    form->asio->addItem(tr("Wasapi Exclusive Mode"), S(kWasapiExclusive));
    if (driver == QLatin1String("Off"))
        driver = S(kStandardWindows);
    if (liveLib != nullptr && !liveLib->GetAsioDrivers().isEmpty())
        form->asio->addItem(tr("ASIO"), S(kAsio));
    // Select the current driver.
    for (int i = 0; i < form->asio->count(); ++i)
        if (form->asio->itemData(i).toString() == driver)
            form->asio->setCurrentIndex(i);
    // The mono and channel choices
    QRadioButton* const inputButtons[] = {form->mono, form->left, form->right, form->mix};
    inputButtons[std::clamp(monoInput, 0, 3)]->setChecked(true);
    QRadioButton* const outputButtons[] = {form->both_out, form->left_out, form->right_out};
    outputButtons[std::clamp(monoOutput, 0, 2)]->setChecked(true);
    // List the devices and test the choice.
    form->asio->setEnabled(true);
    updatedevices(3);
    testAll();
}

void chooseaudioio::hideEvent(QHideEvent* event)
{
    windowRect = geometry();
    if (SettingsStore != nullptr)
        SettingsStore->setValue(kGeometryKey, windowRect);
    if (formBuilt)
        form->checkCue->setChecked(false);  // ends a running cue test
    QDialog::hideEvent(event);
}

void chooseaudioio::Retranslate()
{
    if (!formBuilt)
        return;
    form->retranslateUi(this);
    if (isVisible())
        ShowSteps();
}

void chooseaudioio::ApplyMatrix(bool inputSide)
{
    QTreeWidget* devices = inputSide ? form->inputdevices : form->outputdevices;
    matrixSelection* matrix = inputSide ? form->InputMatrix : form->OutputMatrix;
    const QList<OrvaAudioDevice>& entries = inputSide ? inputEntries : outputEntries;
    OrvaAudioDevice& d = inputSide ? input : output;
    const QList<QTreeWidgetItem*> selected = devices->selectedItems();
    if (!selected.isEmpty())
        d.name = DeviceNameOf(selected.first());
    d.channels.clear();
    d.info = entries.isEmpty() ? QAudioDeviceInfo() : entries.first().info;
    (inputSide ? useInputsMode : useOutputsMode) =
        (inputSide ? form->UseInputsModes : form->UseOutputsModes)->currentIndex();
    // Each stream channel takes the device channel marked in its column. Only the entries that
    // exist are read: a column without a mark (never the case once the choice is complete) takes
    // the entry of its own number when there is one.
    for (int c = 0; c < matrix->columnCount(); ++c) {
        int row = -1;
        for (int r = 0; r < matrix->rowCount() && row < 0; ++r)
            if (matrix->IsMarked(r, c))
                row = r;
        if (row < 0)
            row = c;
        if (row < entries.size())
            d.channels.append(FirstChannel(entries.at(row)));
    }
}

void chooseaudioio::Apply()
{
    driver = form->asio->currentData().toString();
    monoInput = form->mono->isChecked()    ? 0
                : form->left->isChecked()  ? 1
                : form->right->isChecked() ? 2
                                           : 3;
    monoOutput = form->both_out->isChecked() ? 0 : form->left_out->isChecked() ? 1 : 2;
    // The devices: the marked list entries, or the channel matrices
    if (!multiChannel) {
        for (auto [list, entries, device] :
             {std::tuple{form->AudioInput, &inputEntries, &input},
              std::tuple{form->AudioOutput, &outputEntries, &output}}) {
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                list->topLevelItem(i)->setIcon(0, blankIcon);
            QTreeWidgetItem* current = list->currentItem();
            if (current != nullptr && current->type() >= 0 && current->type() < entries->size()) {
                current->setIcon(0, selectedIcon);
                *device = entries->at(current->type());
            }
        }
    } else {
        ApplyMatrix(true);
        ApplyMatrix(false);
        if (!form->OutputMatrix->isHidden())
            monoOutput = 0;
    }
    // The latency: negative keeps the default period and remembers the typed value.
    const int latency = form->valueLatency->text().toInt();
    wasapiLatency = form->radioButtonDefault->isChecked() ? -latency : latency;
    // Saved, and opened by CLiveLib
    SaveSettings();
    if (liveLib != nullptr)
        liveLib->NewAudioIO(driver, input, output, monoInput, monoOutput, wasapiLatency);
}

void chooseaudioio::SaveSettings()
{
    QSettings* s = SettingsStore;
    if (s == nullptr)
        return;
    s->setValue(audiokeys::kWasapiLatency, wasapiLatency);
    s->setValue(audiokeys::kInterface, driver);
    s->setValue(audiokeys::kMonoInput, monoInput);
    s->setValue(audiokeys::kMonoOutput, monoOutput);
    s->setValue(audiokeys::kUseInputsMode, useInputsMode);
    s->setValue(audiokeys::kUseOutputsMode, useOutputsMode);
    s->setValue(audiokeys::kInput, input.name);
    s->setValue(audiokeys::kOutput, output.name);
    if (BackendOfDriver(driver) == AudioBackendKind::kQt)
        return;
    WriteChannelArray(s, audiokeys::kInputMChns, input);
    RemoveLegacyChannels(s, QStringLiteral("Input"));
    WriteChannelArray(s, audiokeys::kOutputMChns, output);
    RemoveLegacyChannels(s, QStringLiteral("Output"));
}

void chooseaudioio::on_OK_clicked()
{
    Apply();
    emit hideme();
}

void chooseaudioio::on_Cancel_clicked()
{
    driver = savedState.driver;
    input = savedState.input;
    output = savedState.output;
    monoInput = savedState.monoInput;
    monoOutput = savedState.monoOutput;
    wasapiLatency = savedState.wasapiLatency;
    useInputsMode = savedState.useInputsMode;
    useOutputsMode = savedState.useOutputsMode;
    SaveSettings();
    if (liveLib != nullptr)
        liveLib->NewAudioIO(driver, input, output, monoInput, monoOutput, wasapiLatency);
    emit hideme();
}
