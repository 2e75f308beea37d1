// MicPopup: the live window's small pop-up panel for monitoring the own microphone in the
// headphones: cue, fixed cue with its level, microphone mute and the lo-cut filter. It calls
// the process-wide CLiveLib (liveLib) for the cue level, fixed cue and lo-cut, and reports cue
// and mute to the live window through live_cue and live_mute. The switches are kept in the
// settings group "Buttons". GUI thread only.
#pragma once

#include <QDialog>

namespace Ui {
class MicPopup;
}

class MicPopup : public QDialog {
    Q_OBJECT

public:
    // A Qt::Popup window, not modal; parent is the widget whose bottom-right corner it opens at.
    explicit MicPopup(QWidget* parent = nullptr);
    ~MicPopup() override;

    // Sets the switches and the level from CLiveLib (cue, mute, fixed cue, cue level), with the
    // controls' signals blocked so that nothing is sent back.
    void SetControls();
    // The form's texts again (after a language change).
    void Retranslate();

    // The main window's copy of the "mic mute instead of cue" setting.
    bool cueAsMute = false;

signals:
    void live_cue(bool on);
    void live_mute(bool on);

public slots:
    void on_MicMute_toggled(bool checked);
    void on_MicCue_toggled(bool checked);
    void on_FixedCue_toggled(bool checked);
    void on_dialMonitor_valueChanged(int value);
    void presetChanged();
    void on_LoCut_toggled(bool checked);
    void updateStereoControl();
    void on_StereoIn_toggled(bool checked);
    // The MIDI controller's button: starts the Tavo-D app (controllerapp.h), a child of the pop-up.
    void on_pushButtonTAVOD_clicked();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Ui::MicPopup* ui;
};
