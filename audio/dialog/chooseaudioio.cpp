// The audio I/O dialog: construction, the settings, show and hide, OK, Cancel and Apply.
// Device lists and channel choice, the cue test, device changes and the controller buttons follow
// further below. GUI thread only.
#include "chooseaudioio.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include <QComboBox>
#include <QIntValidator>
#include <QMessageBox>
#include <QPixmap>
#include <QSettings>
#include <QShowEvent>
#include <QSignalBlocker>

#include "appcore.h"
#include "audiodialogresources.h"
#include "backends/asio/asiolayer.h"
#include "clivelib.h"
#include "controllerapp.h"
#include "devicenotify/audiodevicenotifications.h"
#include "ui_chooseaudioio.h"
#include "windowhelpers.h"

// Q_INIT_RESOURCE declares an external function where it is expanded, so it must stand in a
// function of the global namespace; moved into the unnamed namespace below, it would name a
// function that does not exist and the link would fail.
static void InitDrawnImages()
{
    Q_INIT_RESOURCE(audiodialogimages);
}

void InitAudioDialogResources()
{
    // The initialiser of a local static runs once, however often and from whichever thread this is
    // called; the comma expression registers the images and then yields the value to keep.
    static const bool done = (InitDrawnImages(), true);
    (void)done;
}

namespace {

// These four strings are the item data of the driver list, the back-end names given to the live
// library and the values stored under the interface setting. The list shows translated texts
// instead, so the strings must stay as they are, or a saved choice no longer matches an item in
// ShowSteps.
const char kStandardWindows[] = "Standard Windows";
const char kWasapiShared[] = "Wasapi Shared Mode";
const char kWasapiExclusive[] = "Wasapi Exclusive Mode";
const char kAsio[] = "ASIO";
const char kGeometryKey[] = "Geometry/ChooseAudioIO";
// Read in the constructor as the fallback for a missing interface setting and as the name of the
// ASIO driver to open. SaveSettings does not write it.
const char kLegacyAsioDriver[] = "Audio/ASIODriver";
// Device channel numbers a saved channel list may name: the most a driver reports.
constexpr int kMaxChannelNumber = asio::kMaxProbedChannels;
// Bounds the field's validator and, with both signs, the stored latency, because a negative value
// is a valid one there (see Apply).
constexpr int kMaxLatencyMs = 1000;  // [ms] the latency field takes

QString S(const char* text)
{
    return QString::fromLatin1(text);
}

// An int setting: fallback when the key is missing; a value that is no number, or one outside
// [low, high], reads as 0, so no stored value selects a layout or mode that does not exist.
int ReadInt(QSettings* s, const QString& key, int fallback, int low, int high)
{
    bool ok = false;
    const int v = s->value(key, fallback).toInt(&ok);
    // With the range 0 to 2, a stored 3 or "abc" gives 0. The fallback is held to the range as
    // well, so it must lie inside it to have an effect.
    return ok && v >= low && v <= high ? v : 0;
}

// Channel arrays: at most kMaxSavedChannels elements, and only those naming a channel a driver
// could have; the rest of a longer array is never read.
bool ReadChannelArray(QSettings* s, const QString& name, QList<AudioChannel>* out)
{
    const int n = s->beginReadArray(name);
    bool read = false;
    // A missing or empty array leaves *out as the caller set it; a stored one replaces its
    // contents.
    if (n > 0) {
        out->clear();
        read = true;
        for (int i = 0; i < std::min(n, chooseaudioio::kMaxSavedChannels); ++i) {
            s->setArrayIndex(i);
            bool ok = false;
            const int chn = s->value(QStringLiteral("Chn"), 0).toInt(&ok);
            // A skipped element leaves no gap: stored channels 0, -1, 3 give a list of two, and
            // channel 3 then belongs to the second stream channel.
            if (!ok || chn < 0 || chn >= kMaxChannelNumber)
                continue;
            out->append(AudioChannel{chn, s->value(QStringLiteral("Name")).toString()});
        }
    }
    // Closes the group that beginReadArray opened, also when the size was 0; without it, later
    // keys would be looked up inside the array.
    s->endArray();
    return read;
}

// The two-channel keys of older settings (ASIO only). Returns whether they were present.
bool ReadLegacyChannels(QSettings* s, const QString& prefix, OrvaAudioDevice* d, int* mode)
{
    const QString chn1 = QStringLiteral("Audio/%1Chn1").arg(prefix);
    // The first channel's key alone decides whether old settings are present. RemoveLegacyChannels
    // deletes it after a save, and from then on the arrays are read.
    if (!s->contains(chn1))
        return false;
    d->channels.clear();
    d->channels.append(
        AudioChannel{s->value(chn1).toInt(),
                     s->value(QStringLiteral("Audio/%1Chn1Name").arg(prefix)).toString()});
    // Old modes 2 and 3 used one channel: 2 becomes layout 0 (one column) and 3 becomes layout 1
    // (two columns), both with Chn1 alone. For 0 or 1 the second channel is read too and the
    // layout is 1.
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

// Writes the form that ReadChannelArray reads: "Chn" and "Name" for each channel, in the order of
// the stream channels.
void WriteChannelArray(QSettings* s, const QString& name, const OrvaAudioDevice& d)
{
    s->remove(name);  // a shorter list leaves no elements of the longer one behind
    // Giving the size here stores it even when the loop writes nothing, so an empty list is saved
    // as size 0, which ReadChannelArray takes as nothing saved.
    s->beginWriteArray(name, int(d.channels.size()));
    for (int i = 0; i < d.channels.size(); ++i) {
        s->setArrayIndex(i);
        s->setValue(QStringLiteral("Chn"), d.channels.at(i).index);
        s->setValue(QStringLiteral("Name"), d.channels.at(i).name);
    }
    s->endArray();
}

// Must go with each write of the arrays: in ASIO mode the constructor prefers the old keys, so any
// left behind would override the newly saved channels at the next start.
void RemoveLegacyChannels(QSettings* s, const QString& prefix)
{
    for (const char* k : {"Chn1", "Chn1Name", "Chn2", "Chn2Name"})
        s->remove(QStringLiteral("Audio/%1%2").arg(prefix, QLatin1String(k)));
}

// The column titles for a row of the layout list. Their number is the number of stream channels:
// 1, 2, 6 or 8 for index 0 to 3. DeviceSelectionChanged makes that many matrix columns and
// ApplyMatrix collects a device channel for each.
QStringList LayoutColumns(int index)
{
    switch (index) {
    case 0: return {chooseaudioio::tr("Mono")};
    case 2:
        return {chooseaudioio::tr("L"),
                chooseaudioio::tr("R"),
                chooseaudioio::tr("C"),
                chooseaudioio::tr("LFE"),
                chooseaudioio::tr("SL"),
                chooseaudioio::tr("SR")};
    case 3:
        return {chooseaudioio::tr("L"),
                chooseaudioio::tr("R"),
                chooseaudioio::tr("C"),
                chooseaudioio::tr("LFE"),
                chooseaudioio::tr("SLs"),
                chooseaudioio::tr("SRs"),
                chooseaudioio::tr("SLr"),
                chooseaudioio::tr("SRr")};
    case 1:
    // Also catches -1, the index of a list without a current item, so the matrix has two columns
    // then.
    default: return {chooseaudioio::tr("Left"), chooseaudioio::tr("Right")};
    }
}

// Lets callers read a channel from an entry without checking its list first; an entry without
// channels gives a default AudioChannel.
AudioChannel FirstChannel(const OrvaAudioDevice& d)
{
    return d.channels.isEmpty() ? AudioChannel{} : d.channels.first();
}

// Joins both names so that ShowControllerButtons finds its words in either with one search.
QString EntryWithChannel(const OrvaAudioDevice& d)
{
    return d.name + FirstChannel(d).name;
}

// Made by DeviceChanged at the first report that needs it and reused for later ones; null until
// then, so a caller of DeviceChangeBox must expect null.
QMessageBox* g_deviceChangeBox = nullptr;

}  // namespace

// True while DeviceChanged runs the warning. Reports delivered by the warning's event loop enter
// DeviceChanged again and use this to change the open box instead of running a second one.
bool chooseaudioio::deviceChangeBoxOpen = false;
// When set, it supplies the watcher in place of the default one. The dialog deletes what it
// returns, so the factory gives up ownership; it may return null, and then no device reports
// arrive.
std::function<AudioDeviceNotifications*()> chooseaudioio::notificationsFactory;

QMessageBox* chooseaudioio::DeviceChangeBox()
{
    return g_deviceChangeBox;
}

// Loads the settings into the members and hands them to the live library, so audio can run before
// the dialog is ever shown. The widgets are left to BuildForm at the first show.
chooseaudioio::chooseaudioio(QWidget* parent) : QDialog(parent)
{
    // Must come before the icon below is loaded from the resources.
    InitAudioDialogResources();
    // 1. No context-help button.
    setWindowFlags((windowFlags() & Qt::WindowType_Mask) | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    // Only the holder of the widget pointers is made here; setupUi fills them in BuildForm. Until
    // formBuilt is true they point nowhere, which is why methods that can run before the first
    // show test it.
    form = new Ui::chooseaudioio;
    formBuilt = false;
    // 2.
    selectedIcon = QIcon(QStringLiteral(":/Selected"));
    // A fully transparent icon of fixed size for rows that are not chosen, so their text lines up
    // with that of the marked row. A new pixmap has undefined contents, hence the fill.
    QPixmap blank(24, 24);
    blank.fill(QColor(0, 0, 0, 0));
    blankIcon = QIcon(blank);
    // 3. The reports come from the watcher's thread; queued, so a report during the warning's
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
    // 4.
    driver = QStringLiteral("Off");
    input = OrvaAudioDevice(true);
    output = OrvaAudioDevice(true);
    QSettings* s = SettingsStore;
    if (s != nullptr) {
        // 5.
        monoInput = ReadInt(s, audiokeys::kMonoInput, 0, 0, 3);
        // The ranges here match the radio buttons that ShowSteps indexes: four for the input,
        // three for the output.
        monoOutput = ReadInt(s, audiokeys::kMonoOutput, 0, 0, 2);
        // 6.
        const QString legacyDriver = s->value(kLegacyAsioDriver, driver).toString();
        // The interface setting wins, then the old driver key, then "Off". The old key may hold a
        // driver's own name instead of a back-end name; step 10 turns that into "ASIO".
        driver = s->value(audiokeys::kInterface, legacyDriver).toString();
        // 7.
        multiChannel = BackendOfDriver(driver) != AudioBackendKind::kQt;
        // Both flags steer the steps below: asioMode decides whether old channel keys are tried,
        // multiChannel whether channel arrays are read. Later updatedevices sets them from the
        // driver list instead.
        asioMode = BackendOfDriver(driver) == AudioBackendKind::kAsio;
        // 8.
        using KeyAndDevice = std::pair<const char*, OrvaAudioDevice*>;
        for (auto [key, device] :
             {KeyAndDevice{audiokeys::kInput, &input}, KeyAndDevice{audiokeys::kOutput, &output}}) {
            const QString name = s->value(QLatin1String(key), device->name).toString();
            // A stored name with "Primary" in it is passed over and the device keeps the name it
            // was made with.
            if (!name.contains(QLatin1String("Primary")))
                device->name = name;
        }
        // 9.
        useInputsMode = ReadInt(s, audiokeys::kUseInputsMode, 0, 0, 3);
        useOutputsMode = ReadInt(s, audiokeys::kUseOutputsMode, 0, 0, 3);
        // 10.
        bool legacyInput = false, legacyOutput = false;
        if (asioMode) {
            // Follows step 9 because it rewrites the mode just read, through the pointer.
            legacyInput = ReadLegacyChannels(s, QStringLiteral("Input"), &input, &useInputsMode);
            legacyOutput =
                ReadLegacyChannels(s, QStringLiteral("Output"), &output, &useOutputsMode);
            // Older settings named the driver only in "Audio/ASIODriver", but the input's name is
            // what names the driver to open: without this the choice opened a driver called
            // "System default".
            if (legacyDriver != QLatin1String("Off") && liveLib != nullptr) {
                const QStringList drivers = liveLib->GetAsioDrivers();
                // A name that is itself in the driver list stays; any other is replaced, for input
                // and output separately.
                for (OrvaAudioDevice* d : {&input, &output})
                    if (!drivers.contains(d->name))
                        d->name = legacyDriver;
            }
            // Whatever text led to ASIO is replaced by the list's own key, so that ShowSteps finds
            // the matching item.
            driver = S(kAsio);
        }
        // 11.
        if (multiChannel) {
            if (!legacyInput)
                ReadChannelArray(s, audiokeys::kInputMChns, &input.channels);
            if (!legacyOutput)
                ReadChannelArray(s, audiokeys::kOutputMChns, &output.channels);
        }
        // 12. A latency beyond the field's range (or not a number) is the default.
        wasapiLatency = ReadInt(s, audiokeys::kWasapiLatency, -10, -kMaxLatencyMs, kMaxLatencyMs);
    }
    // 13.
    if (liveLib != nullptr)
        liveLib->NewAudioIO(driver, input, output, monoInput, monoOutput, wasapiLatency);
}

chooseaudioio::~chooseaudioio()
{
    // The watcher has no parent, so it is deleted by hand, and first: its destructor joins the
    // thread that emits to this dialog. Deleting the form frees just the holder of pointers; the
    // widgets are children of the dialog and go with it.
    delete notifications;
    delete form;
}

void chooseaudioio::BuildForm()
{
    // setupUi also connects slots named on_object_signal to the widgets of that name, so
    // on_OK_clicked and its like have no connect here. Renaming a widget or such a slot silently
    // breaks the link.
    form->setupUi(this);
    connect(
        form->InputMatrix, &matrixSelection::newSelectionAccepted, this, &chooseaudioio::testAll);
    connect(
        form->OutputMatrix, &matrixSelection::newSelectionAccepted, this, &chooseaudioio::testAll);
    form->label_input_fs->hide();
    form->label_output_fs->hide();
    (wasapiLatency > 0 ? form->radioButtonCustom : form->radioButtonDefault)->setChecked(true);
    // The sign of the latency tells which button is chosen and the amount is the field's text: -10
    // shows 10 with the default button, 10 shows 10 with the custom one.
    form->valueLatency->setText(QString::number(std::abs(wasapiLatency)));
    // 0 is the device's default period.
    form->valueLatency->setValidator(new QIntValidator(0, kMaxLatencyMs, form->valueLatency));
    const QRect frame = frameGeometry();
    windowRect =
        SettingsStore != nullptr ? SettingsStore->value(kGeometryKey, frame).toRect() : frame;
    // clicked comes from the user and not from setChecked, so ShowSteps can set the buttons
    // without reaching the cue test.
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
    // Set last, so that testAll and the other guarded slots return at once if a signal reaches
    // them while the form is being set up.
    formBuilt = true;
}

// show() and hide() both come through this virtual function, which makes it the place to build the
// widgets before Qt starts to show the dialog's children.
void chooseaudioio::setVisible(bool visible)
{
    // Widgets made during the show event itself would stay hidden.
    if (visible && !formBuilt)
        BuildForm();
    QDialog::setVisible(visible);
}

void chooseaudioio::showEvent(QShowEvent* event)
{
    ShowSteps();
    QDialog::showEvent(event);
}

// Brings the widgets in line with the members. Runs when the dialog is shown and again from
// Retranslate while it is visible; the state that Cancel restores is taken anew both times.
void chooseaudioio::ShowSteps()
{
    // 1.
    savedState = {
        driver, input, output, monoInput, monoOutput, wasapiLatency, useInputsMode, useOutputsMode};
    // 2.
    if (driver == QLatin1String(kStandardWindows) && liveLib != nullptr) {
        // Comes after savedState is taken, so Cancel returns to the devices the dialog held before
        // and not to these.
        input = liveLib->input;
        output = liveLib->output;
    }
    // 3.
    if (!formBuilt)
        BuildForm();
    // 4.
    FitGeometryToScreen(this, &windowRect);
    // 5.
    form->asio->setEnabled(false);
    // If an item was current, clearing reports an index change with an empty text, which
    // on_asio_currentIndexChanged ignores. The items added below are reported with their text and
    // do refresh the lists.
    form->asio->clear();
    form->UseInputsModes->setCurrentIndex(useInputsMode);
    form->UseOutputsModes->setCurrentIndex(useOutputsMode);
    form->label_asio->setText(tr("Audio driver type"));
    // 6. The ALSA layer is built in: this platform counts as one that offers WASAPI.
    form->asio->addItem(tr("Standard Windows"), S(kStandardWindows));
    form->asio->addItem(tr("Wasapi Shared Mode"), S(kWasapiShared));
    form->asio->addItem(tr("Wasapi Exclusive Mode"), S(kWasapiExclusive));
    // "Off" has no item in the list, so the first one stands in for it. savedState still holds
    // "Off", and Cancel brings it back.
    if (driver == QLatin1String("Off"))
        driver = S(kStandardWindows);
    if (liveLib != nullptr && !liveLib->GetAsioDrivers().isEmpty())
        form->asio->addItem(tr("ASIO"), S(kAsio));
    // 7.
    for (int i = 0; i < form->asio->count(); ++i)
        if (form->asio->itemData(i).toString() == driver)
            form->asio->setCurrentIndex(i);
    // 8.
    QRadioButton* const inputButtons[] = {form->mono, form->left, form->right, form->mix};
    // The clamp keeps the index inside the array whatever value the member holds.
    inputButtons[std::clamp(monoInput, 0, 3)]->setChecked(true);
    QRadioButton* const outputButtons[] = {form->both_out, form->left_out, form->right_out};
    outputButtons[std::clamp(monoOutput, 0, 2)]->setChecked(true);
    // 9.
    form->asio->setEnabled(true);
    // The argument is a set of bits: 1 fills the input side, 2 the output side, and 3 is both.
    updatedevices(3);
    testAll();
}

void chooseaudioio::hideEvent(QHideEvent* event)
{
    // windowRect places the dialog at its next show in this run; the setting is read once, by
    // BuildForm, and so serves the next run.
    windowRect = geometry();
    if (SettingsStore != nullptr)
        SettingsStore->setValue(kGeometryKey, windowRect);
    if (formBuilt)
        form->checkCue->setChecked(false);  // ends a running cue test
    QDialog::hideEvent(event);
}

// retranslateUi renews the texts from the form file, but the driver list is filled in code, so a
// visible dialog goes through ShowSteps again. A hidden one does that at its next show.
void chooseaudioio::Retranslate()
{
    if (!formBuilt)
        return;
    form->retranslateUi(this);
    if (isVisible())
        ShowSteps();
}

// Reads one side's selected device, layout and matrix marks into input or output. Used by Apply in
// the multichannel modes, also when the matrix is hidden because the device left nothing to
// choose.
void chooseaudioio::ApplyMatrix(bool inputSide)
{
    QTreeWidget* devices = inputSide ? form->inputdevices : form->outputdevices;
    matrixSelection* matrix = inputSide ? form->InputMatrix : form->OutputMatrix;
    const QList<OrvaAudioDevice>& entries = inputSide ? inputEntries : outputEntries;
    OrvaAudioDevice& d = inputSide ? input : output;
    const QList<QTreeWidgetItem*> selected = devices->selectedItems();
    if (!selected.isEmpty())
        d.name = selected.first()->text(0);
    // The list is rebuilt in column order: with column 0 marked in row 3 and column 1 in row 2, it
    // holds the first channels of entries 3 and 2.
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
        // A row past the end adds nothing, so the list can be shorter than the number of columns.
        if (row < entries.size())
            d.channels.append(FirstChannel(entries.at(row)));
    }
}

// Moves the widgets' state into the members, saves it and starts audio with it. The OK button and
// the cue test share it, so a cue test saves the choice as well.
void chooseaudioio::Apply()
{
    // 1.
    driver = form->asio->currentData().toString();
    // 2.
    monoInput = form->mono->isChecked()    ? 0
                : form->left->isChecked()  ? 1
                : form->right->isChecked() ? 2
                                           : 3;
    monoOutput = form->both_out->isChecked() ? 0 : form->left_out->isChecked() ? 1 : 2;
    // 3. to 5.
    if (!multiChannel) {
        for (auto [list, entries, device] :
             {std::tuple{form->AudioInput, &inputEntries, &input},
              std::tuple{form->AudioOutput, &outputEntries, &output}}) {
            // Every row is blanked first, so the mark moves with the choice and does not stay on
            // the old row.
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                list->topLevelItem(i)->setIcon(0, blankIcon);
            QTreeWidgetItem* current = list->currentItem();
            // The item's type holds its index in the entries. The row number cannot serve, since
            // FillDeviceSide sorts the list by name.
            if (current != nullptr && current->type() >= 0 && current->type() < entries->size()) {
                current->setIcon(0, selectedIcon);
                *device = entries->at(current->type());
            }
        }
    } else {
        ApplyMatrix(true);
        ApplyMatrix(false);
        // The output's left and right buttons are offered just while its matrix is hidden
        // (testAll), so with a matrix their state is ignored. isHidden tells what was set on the
        // matrix itself, whether or not the dialog is showing.
        if (!form->OutputMatrix->isHidden())
            monoOutput = 0;
    }
    // 6.
    const int latency = form->valueLatency->text().toInt();
    // The reverse of what BuildForm reads: 20 in the field gives -20 with the default button and
    // 20 with the custom one. The amount thus survives a change of button; 0 has no sign and is
    // shown as the default next time.
    wasapiLatency = form->radioButtonDefault->isChecked() ? -latency : latency;
    // 7. 8.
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
    // Qt audio has no channel choice, so the arrays saved for another back-end stay as they are.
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

// Puts back the state taken by ShowSteps, then saves and starts audio with it, because a cue test
// may already have applied and stored another choice. The widgets are not touched; the next show
// sets them.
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

// ---- device lists and channel choice

void chooseaudioio::updatedevices(int reason)
{
    if (!formBuilt || liveLib == nullptr)
        return;
    // 1.
    const QString kind = form->asio->currentData().toString();
    asioMode = kind == QLatin1String(kAsio);
    // 2. A WASAPI listing enumerates the endpoints afresh first, so that the names follow a
    // device change.
    if (kind.contains(QLatin1String("Wasapi")))
        liveLib->CreateWasapi(true);
    // The names are kept in listing order, because the device items carry their index in these
    // lists as their type.
    inputNames.clear();
    outputNames.clear();
    // An empty last argument lists the devices; DeviceSelectionChanged passes a device's name
    // there to get the entries that become matrix rows.
    for (const OrvaAudioDevice& d : liveLib->GetAudioDevices(0, kind, QString()))
        inputNames << d.name;
    for (const OrvaAudioDevice& d : liveLib->GetAudioDevices(1, kind, QString()))
        outputNames << d.name;
    // 3.
    if (asioMode) {
        multiChannel = true;
        // One ASIO driver serves both directions, so there is a single list, filled from the input
        // names and matched with the input's name.
        form->asiodevices->clear();
        QTreeWidgetItem* current = nullptr;
        for (int i = 0; i < inputNames.size(); ++i) {
            auto* item = new QTreeWidgetItem(form->asiodevices, QStringList(inputNames.at(i)), i);
            if (inputNames.at(i) == input.name)
                current = item;
        }
        if (current != nullptr)
            form->asiodevices->setCurrentItem(current);
    } else {
        multiChannel = kind.contains(QLatin1String("Wasapi"));
    }
    // 4.
    form->asiocontrolpanel->setVisible(asioMode);
    form->asiodevices->setVisible(asioMode);
    if (multiChannel) {
        form->AudioInput->hide();
        form->AudioOutput->hide();
        // For ASIO the two device lists are hidden but still filled: the driver list selects rows
        // in them, and that selection fills the matrices.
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
    // 5.
    form->asioframe->setVisible(form->asio->count() >= 2);
    // Off until RefreshCueTest finds OK enabled again.
    form->checkCue->setEnabled(false);
    // 6.
    if (kind.contains(QLatin1String("Wasapi"))) {
        form->frameWasapiLatency->show();
    } else {
        form->frameWasapiLatency->hide();
    }
    // 7. 8.
    if (reason & 1)
        FillDeviceSide(true);
    if (reason & 2)
        FillDeviceSide(false);
}

// Fills one side after a change of driver type or devices. In the multichannel modes it fills the
// device list and leaves the matrix to the selection slot; for Qt audio it fills the plain list,
// whose rows are the choice itself.
void chooseaudioio::FillDeviceSide(bool inputSide)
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
        devices->clear();
        matrix->clear();
        matrix->setRowCount(0);
        DeviceSelectionChanged(inputSide);
        QTreeWidgetItem* current = nullptr;
        for (int i = 0; i < names.size(); ++i) {
            auto* item = new QTreeWidgetItem(devices, QStringList(names.at(i)), i);
            if (names.at(i) == chosen.name)
                current = item;
        }
        if (current != nullptr)
            devices->setCurrentItem(current);  // selects it, which fills the matrix
        return;
    }
    qtList->clear();
    // For Qt audio an entry is a whole device; in the multichannel modes the same list holds the
    // matrix rows of the one selected device.
    entries = liveLib->GetAudioDevices(inputSide ? 0 : 1, kind, QString());
    QTreeWidgetItem* current = nullptr;
    for (int i = 0; i < entries.size(); ++i) {
        // The index is stored as the item's type because the sort below moves rows: devices "B",
        // "A" end up with "A" in row 0, still carrying type 1.
        auto* item = new QTreeWidgetItem(qtList, QStringList(entries.at(i).name), i);
        item->setIcon(0, blankIcon);
        if (entries.at(i).name == chosen.name)
            current = item;
    }
    if (current != nullptr) {
        current->setIcon(0, selectedIcon);
        qtList->setCurrentItem(current);
    }
    qtList->sortItems(0, Qt::AscendingOrder);
    qtList->resizeColumnToContents(0);
}

void chooseaudioio::on_asio_currentIndexChanged(QString text)
{
    // The text is tested for emptiness and nothing more; it is translated, so updatedevices reads
    // the item's data to learn the type.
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
    // Selects the driver's row on both sides and deselects the others. A changed selection runs
    // that side's own slot, which loads the matrix.
    for (QTreeWidget* list : {form->outputdevices, form->inputdevices})
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            list->topLevelItem(i)->setSelected(list->topLevelItem(i)->text(0) == name);
}

void chooseaudioio::on_inputdevices_itemSelectionChanged()
{
    DeviceSelectionChanged(true);
}

void chooseaudioio::on_outputdevices_itemSelectionChanged()
{
    DeviceSelectionChanged(false);
}

// Loads the selected device's entries and sets up layout, matrix and headers for them. Runs when
// the selection changes and when the user picks a layout, since that changes the columns.
void chooseaudioio::DeviceSelectionChanged(bool inputSide)
{
    if (!formBuilt || liveLib == nullptr)
        return;
    QTreeWidget* devices = inputSide ? form->inputdevices : form->outputdevices;
    QComboBox* modes = inputSide ? form->UseInputsModes : form->UseOutputsModes;
    matrixSelection* matrix = inputSide ? form->InputMatrix : form->OutputMatrix;
    QList<OrvaAudioDevice>& entries = inputSide ? inputEntries : outputEntries;
    OrvaAudioDevice& chosen = inputSide ? input : output;
    // 1.
    const QList<QTreeWidgetItem*> selected = devices->selectedItems();
    // Without a selection the entries and the matrix stay as they were.
    if (selected.isEmpty())
        return;
    // 2.
    const QString kind = form->asio->currentData().toString();
    entries = liveLib->GetAudioDevices(inputSide ? 0 : 1, kind, selected.first()->text(0));
    // 3.
    QStringList rows;
    for (const OrvaAudioDevice& e : entries) {
        QStringList names;
        for (const AudioChannel& c : e.channels)
            names << c.name;
        // A row's title is made of the names of its entry's channels, so an entry with two
        // channels reads like "A, B".
        rows << names.join(QStringLiteral(", "));
    }
    matrix->setRowCount(int(entries.size()));
    // 4.
    const int n = int(entries.size());
    // A driver with one or two entries has its layout set to match, which also undoes another pick
    // by the user; with any other number the layout stays. setCurrentIndex does not emit
    // activated, so this does not call itself.
    if (asioMode) {
        if (n == 2)
            modes->setCurrentIndex(1);
        else if (n == 1)
            modes->setCurrentIndex(0);
        modes->setEnabled(true);
        matrix->show();
    } else if (n == 1 || n == 2) {
        // One or two entries leave nothing to choose: entry 0 goes to column 0, entry 1 to column
        // 1. The channels are set before InitAudioIO receives the device, and the hidden matrix is
        // still what CheckMatrixSelection and ApplyMatrix read.
        modes->setEnabled(false);
        modes->setCurrentIndex(n == 2 ? 1 : 0);
        chosen.channels.clear();
        for (int i = 0; i < n; ++i)
            chosen.channels.append(FirstChannel(entries.at(i)));
        modes->hide();
        matrix->hide();
    } else {
        // A disabled layout list means the previous device forced its index, so that is no choice
        // of the user's and two channels are taken. An enabled one keeps its layout.
        if (!modes->isEnabled()) {
            modes->setCurrentIndex(1);
            modes->setEnabled(true);
        }
        modes->show();
        matrix->show();
    }
    // 5.
    const QStringList columns = LayoutColumns(modes->currentIndex());
    matrix->setColumnCount(int(columns.size()));
    matrix->setHorizontalHeaderLabels(columns);
    // 6. 7.
    matrix->InitAudioIO(rows, chosen, inputSide ? 0 : 1);
    testAll();
}

// activated comes from the user's pick alone, so the index changes made in DeviceSelectionChanged
// do not lead back here.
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

// Brings everything that depends on the choice up to date; called after any change of device,
// layout or matrix marks.
void chooseaudioio::testAll()
{
    if (!formBuilt)
        return;
    // 1.
    if (multiChannel) {
        // With a matrix, the input's left, right and mix buttons are offered for the two-channel
        // layout; the output's buttons need a hidden matrix, which Apply relies on.
        form->MonoInputframe->setVisible(form->UseInputsModes->currentIndex() == 1);
        form->MonoOutputframe->setVisible(form->OutputMatrix->isHidden());
    } else {
        form->MonoInputframe->setVisible(form->AudioInput->currentItem() != nullptr);
        form->MonoOutputframe->setVisible(form->AudioOutput->currentItem() != nullptr);
    }
    // 2. to 5.
    ShowControllerButtons();
    // The order matters: this sets OK from the choice, CheckSampleRates may take it away again,
    // and RefreshCueTest reads the result.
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
    // OK is off during a cue test even when the choice is complete, so a change that leads to
    // RefreshCueTest at that time ends the test.
    form->OK->setEnabled(complete && !form->checkCue->isChecked());
}

void chooseaudioio::CheckSampleRates()
{
    form->label_input_fs->hide();
    form->label_output_fs->hide();
    if (!form->asio->currentData().toString().contains(QLatin1String("Wasapi Shared")))
        return;
    // 0 stands for an unknown rate: no current device, no entries, or an entry that lists no rate.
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
    // An unknown rate does not block the choice: 48000 against 0 passes, 48000 against 44100 goes
    // on to the warning.
    if (inRate == 0 || outRate == 0 || inRate == outRate)
        return;
    // Both are switched off before the box is run, so they are already disabled while it is open.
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

// ---- cue test

void chooseaudioio::on_checkCue_toggled(bool checked)
{
    if (checked) {
        // The test must use what the widgets show now, so the choice is applied before it starts.
        Apply();
        // The signal returns what its receiver returns, and false when nothing is connected; the
        // box is then unticked again.
        if (!emit live_cue(true)) {
            // Without the blocker, unticking would run this slot again and send a stop for a test
            // that did not start.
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
    // clicked carries the button's new state, so just the button that ends up chosen counts.
    if (checked)
        RefreshCueTest();
}

// Comes on Return or loss of focus, and only with a text the validator accepts, so a half-typed
// number does not disturb a test.
void chooseaudioio::on_valueLatency_editingFinished()
{
    RefreshCueTest();
}

// Adapts the cue test to a changed choice. On return the cue box is enabled just when OK is, so no
// test can be started with an incomplete choice.
void chooseaudioio::RefreshCueTest()
{
    if (!formBuilt)
        return;
    if (form->checkCue->isChecked() && form->OK->isEnabled()) {
        // 1.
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
        // 2. Ends the test through on_checkCue_toggled.
        form->checkCue->setChecked(false);
    }
    // 3.
    form->checkCue->setEnabled(form->OK->isEnabled());
}

// ---- device changes

void chooseaudioio::DeviceChanged(wchar_t*, QString name, unsigned int dwNewState)
{
    // 1. Never for ASIO; an empty back-end string is Qt audio.
    if (!isVisible() && BackendOfDriver(driver) != AudioBackendKind::kAsio && dwNewState != 1) {
        // 2.
        QString word;
        // State 1 was excluded above. The watcher's polls report 4 for a vanished device; a state
        // not listed leaves the word empty.
        switch (dwNewState) {
        case 2: word = tr("disabled"); break;
        case 4: word = tr("removed"); break;
        case 8: word = tr("unplugged"); break;
        default: break;
        }
        // The box has no parent, since the dialog is hidden whenever this branch runs.
        if (g_deviceChangeBox == nullptr) {
            g_deviceChangeBox = new QMessageBox();
            g_deviceChangeBox->setIcon(QMessageBox::Critical);
            g_deviceChangeBox->setWindowTitle(tr("Error"));
        }
        // 3.
        QString kind;
        QString shown = name;
        // A report that arrives while the warning is open is not compared with the chosen names:
        // the text changes to the general word and lists both devices.
        if (deviceChangeBoxOpen) {
            kind = tr("device");
            shown = input.name + QLatin1Char('\n') + output.name;
        } else if (name == input.name) {
            kind = tr("input");
        } else if (name == output.name) {
            kind = tr("output");
        }
        // 4.
        if (!kind.isEmpty()) {
            g_deviceChangeBox->setText(
                tr("Your currently selected audio %1 is %2:\n%3").arg(kind, word, shown));
            if (deviceChangeBoxOpen) {
                PrepareMessageBox(g_deviceChangeBox);
            } else {
                // Set before the box runs and cleared after it closes, because further reports
                // arrive in between, as nested calls from the box's event loop.
                deviceChangeBoxOpen = true;
                ExecMessageBox(g_deviceChangeBox);
                deviceChangeBoxOpen = false;
            }
        }
    }
    // 5.
    if (isVisible()) {
        // With the dialog showing, the refreshed lists take the place of a warning. Visibility is
        // asked again here because the warning above may have run for a long time.
        updatedevices(3);
        testAll();
    }
}

void chooseaudioio::DefaultDeviceChanged(QString, QString)
{
    // Sets a flag and reopens nothing here. A change of default is reported once for each
    // direction, and setting the flag twice does no harm.
    if (driver.contains(QLatin1String("Wasapi")) && liveLib != nullptr)
        liveLib->wasapiRecreate = true;
}

// ---- controller buttons

void chooseaudioio::ShowControllerButtons()
{
    // 1.
    form->qor_frame->hide();
    // Both are hidden first and shown again by a match, so a button goes away together with its
    // device.
    form->tavo_frame->hide();
    // 2. Candidates: (text, whether the Qor words count).
    QList<QPair<QString, bool>> candidates;
    // The hidden test is needed because the entries hold matrix rows while the plain lists are
    // hidden, and an old item's index would then pick an unrelated entry.
    const auto entryAt = [](QTreeWidget* list, const QList<OrvaAudioDevice>& entries) {
        QTreeWidgetItem* current = list->currentItem();
        if (list->isHidden() || current == nullptr || current->type() < 0 ||
            current->type() >= entries.size())
            return QString();
        return EntryWithChannel(entries.at(current->type()));
    };
    candidates.append({entryAt(form->AudioInput, inputEntries), true});
    // These items index the input names, not the entries, which belong to the selected device
    // alone.
    if (QTreeWidgetItem* current = form->inputdevices->currentItem())
        if (current->type() >= 0 && current->type() < inputNames.size())
            candidates.append({inputNames.at(current->type()), true});
    const bool matrices =
        BackendOfDriver(form->asio->currentData().toString()) != AudioBackendKind::kQt;
    // The entries were listed for one device, so the first stands for them all.
    if (matrices && form->InputMatrix->currentItem() != nullptr && !inputEntries.isEmpty())
        candidates.append({EntryWithChannel(inputEntries.first()), true});
    candidates.append({entryAt(form->AudioOutput, outputEntries), false});
    if (matrices && form->OutputMatrix->currentItem() != nullptr && !outputEntries.isEmpty())
        candidates.append({EntryWithChannel(outputEntries.first()), false});
    // 3.
    for (const auto& [text, qorWords] : candidates) {
        // A match anywhere in the name counts, in either spelling and any case, but for input
        // candidates alone; the word tested below counts for both directions.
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
