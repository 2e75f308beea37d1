// The station editor addstation: the dialog in which the user adds a station to the own
// phonebook or edits one. It works on a private copy of a StationProfile; which fields it shows
// depends on the protocol, and its codec, channel, sample-rate, bitrate and protocol lists come
// from the codec catalogue (device type 0) and the default protocol list (31). OK hands the
// finished record back through AddLocalStation(StationProfile,int,int) and asks to be hidden
// (hideme). The main window creates it once and keeps it.
// Threads: GUI thread only.
#pragma once

#include <cstdint>

#include <QDialog>
#include <QRect>
#include <QString>

#include "stationprofile.h"
#include "windowhelpers.h"

struct CodecDescriptor;
class QComboBox;
class QWidget;

namespace Ui {
class addstation;
}

class addstation : public KeyReleasePassOn<QDialog> {
    Q_OBJECT

public:
    explicit addstation(QWidget* parent = nullptr);
    ~addstation() override;

    // Opens the dialog for a new station that starts as a copy of current (the phonebook
    // window's station): name, group and seed cleared, unlocked, video defaults, phonebook 0.
    // OK then appends it (station index -1).
    void ShowAdd(const StationProfile& current);
    // Opens the dialog on a copy of station; OK replaces station index of phonebook.
    void ShowEdit(const StationProfile& station, int phonebook, int index);

    // The record the form edits; every handler writes into it.
    StationProfile profile;
    int editMode = 0;  // 0 add, 1 edit
    int stationIndex = -1;
    int phonebookIndex = 0;
    bool defaultUser = false;  // "Default" beside the user field is checked
    bool refilling = false;    // the sample-rate list is being rebuilt: its handler waits
    QRect windowRect;          // "Geometry/EditStation"
    Ui::addstation* ui = nullptr;

    // The longest text a field of the record holds, in UTF-8 bytes (the terminator needs one).
    static constexpr int kMaxTextBytes = int(kProfileText) - 1;

public slots:
    void on_Protocol_currentIndexChanged(QString text);
    void on_Format_currentIndexChanged(QString text);
    void on_OK_clicked();
    void on_Cancel_clicked();
    void on_Name_textChanged(QString text);
    void on_Server_textChanged(QString text);
    void on_Bitrate_currentIndexChanged(QString text);
    void on_Samplerate_currentIndexChanged(QString text);
    void on_UseDefaultUser_stateChanged(int state);
    void on_AnswerFormat_activated(QString text);
    void on_frames_currentIndexChanged(int index);
    void on_checkVideoOn_stateChanged(int state);
    void on_channels_currentIndexChanged(int index);
    void on_pushTestPort_clicked();
    void testIsServer();

signals:
    // The finished record, the phonebook and the station index (-1: append a new station).
    void AddLocalStation(StationProfile profile, int phonebook, int index);
    void hideme();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // A new language: the form's texts, the title and the fixed list entries; the lists made
    // from the station follow on the next opening.
    void changeEvent(QEvent* event) override;

private:
    void ShowSteps();
    void LoadForm();
    void UpdateFieldsForProtocol();
    void FillSamplerates();
    void FillBitrates();
    void UpdateCodecFields(const CodecDescriptor* descriptor);
    void UpdatePacketInfo();
    void FillVideoResolutions();
    // Shows or hides the video rows: resolution, frame rate, bitrate and full frame.
    void ShowVideoRows(bool shown);
    // Shows the working codec in the format row and offers its channel counts, without running
    // the handlers; used after a protocol put another codec in place.
    void ShowWorkingCodec();
    // Offers the descriptor's channel counts and selects the working one; when it is not offered,
    // the working count becomes the first entry's.
    void FillChannels(const CodecDescriptor* descriptor);
    // Makes the closed combo wide enough for its widest entry; the form's grid gives the room.
    static void FitToItems(QComboBox* combo);
    // Each check box at least as wide as its text asks (see the .cpp).
    void FitCheckBoxes();
    // MP2 below 32 kHz is mono only: the channel choice is disabled and set to mono.
    void ApplyChannelRule(int rateHz);
    void EnableOk();
    // The label of the first text field whose UTF-8 form does not fit the record; empty when
    // every one fits.
    QString OverlongField() const;

    int filling_ = 0;           // inside FillSamplerates or FillBitrates: no codec substitution
    int32_t listedCodec_ = -1;  // the codec the sample-rate and bitrate lists were built for
};
