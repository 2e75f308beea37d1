// chooseaudioio: the "Select audio I/O" dialog. The main window makes one at start-up and keeps
// it for the run. It holds the audio choice in memory (back-end string, devices with their
// chosen channels, mono handling, stream layouts, WASAPI latency), is the only reader and writer
// of the "Audio/" settings keys, and hands the choice to CLiveLib::NewAudioIO: at construction
// (so the saved devices are in effect before any call, even if the dialog is never opened), at
// OK, at Cancel and at the start of a cue test. The form is built on the first show.
//
// Threads: GUI thread. The device watcher's reports arrive queued from its own thread.
#pragma once

#include <functional>

#include <QDialog>
#include <QIcon>
#include <QRect>
#include <QStringList>

#include "audiodevice.h"

class AudioDeviceNotifications;
class QMessageBox;
class QTreeWidgetItem;

namespace Ui {
class chooseaudioio;
}

class chooseaudioio : public QDialog {
    Q_OBJECT

public:
    explicit chooseaudioio(QWidget* parent = nullptr);
    ~chooseaudioio() override;

    // The form's texts again, and ShowSteps when visible (after a language change).
    Q_INVOKABLE void Retranslate();
    void SaveSettings();
    // Reads the controls into the members, saves them and hands them to CLiveLib.
    void Apply();
    // The most array elements "Audio/InputMChns" and "Audio/OutputMChns" are read up to: the
    // widest stream layout, "7.1".
    static constexpr int kMaxSavedChannels = 8;
    // The shared warning box of device changes; made on first use, lives to the end of the
    // process. Null before the first warning.
    static QMessageBox* DeviceChangeBox();
    // Makes the device watcher; tests hand in one with their own sources, or answer null for
    // none. An empty function: the default watcher.
    static std::function<AudioDeviceNotifications*()> notificationsFactory;

    Ui::chooseaudioio* form = nullptr;
    QIcon selectedIcon;
    QIcon blankIcon;
    OrvaAudioDevice input;
    OrvaAudioDevice output;
    int monoInput = 0;        // 0 default, 1 left, 2 right, 3 left + right
    int monoOutput = 0;       // 0 both, 1 left, 2 right
    int wasapiLatency = -10;  // [ms]; above 0 the custom value, else the device's default
    QString driver;
    QRect windowRect;
    QList<OrvaAudioDevice> inputEntries;
    QList<OrvaAudioDevice> outputEntries;
    int useInputsMode = 0;  // 0 Mono, 1 Stereo, 2 "5.1", 3 "7.1"
    int useOutputsMode = 0;
    bool formBuilt = false;
    bool multiChannel = false;  // WASAPI or ASIO: channels through the matrices
    bool asioMode = false;
    struct SavedState {
        QString driver;
        OrvaAudioDevice input, output;
        int monoInput = 0, monoOutput = 0, wasapiLatency = -10;
        int useInputsMode = 0, useOutputsMode = 0;
    } savedState;
    AudioDeviceNotifications* notifications = nullptr;
    QStringList inputNames;
    QStringList outputNames;

signals:
    void hideme();
    // The cue test: asks the live window to monitor the microphone in the headphones (true) or
    // to stop; answers whether the requested state was reached.
    bool live_cue(bool on);

public slots:
    void on_OK_clicked();
    void on_Cancel_clicked();
    void on_asio_currentIndexChanged(QString text);
    void on_AudioInput_currentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void on_AudioOutput_currentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
    void on_inputdevices_itemSelectionChanged();
    void on_outputdevices_itemSelectionChanged();
    void on_asiodevices_itemSelectionChanged();
    void on_asiocontrolpanel_clicked();
    void on_UseInputsModes_activated(int index);
    void on_UseOutputsModes_activated(int index);
    void on_valueLatency_editingFinished();
    void on_checkCue_toggled(bool checked);
    void on_pushButtonQOR_clicked();
    void on_pushButtonTAVOD_clicked();
    void on_RadioButtonToggled(bool checked);
    // Lists the devices again. reason: bit 0 the input side, bit 1 the output side. keepPicks:
    // a device the user picked but has not applied stays picked while it is still listed (a
    // refresh of the open dialog); otherwise, and when it is gone, the stored device is picked.
    void updatedevices(int reason = 3, bool keepPicks = false);
    void testAll();
    void DeviceChanged(wchar_t* pwstrId, QString name, unsigned int dwNewState);
    void DefaultDeviceChanged(QString flow, QString role);

public:
    void CheckMatrixSelection();
    void CheckSampleRates();
    void RefreshCueTest();
    void ShowControllerButtons();

    // Builds the form before the first show, so that its widgets are shown with the dialog.
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void BuildForm();
    void ShowSteps();
    // The matrix side of Apply for one direction.
    void ApplyMatrix(bool inputSide);
    void DeviceSelectionChanged(bool inputSide);
    // pick: the device to pick when listed, else the stored one (empty: the stored one).
    void FillDeviceSide(bool inputSide, const QString& pick);
    // The device a list now picks (plain list or endpoint list); empty when none.
    QString PickedDevice(bool inputSide) const;
    // The device-change box runs its own event loop; reports that arrive meanwhile only rewrite
    // its text. Set around ExecMessageBox, so a test's hook sees the same state.
    static bool deviceChangeBoxOpen;
};
