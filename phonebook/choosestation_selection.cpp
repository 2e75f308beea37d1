// Station selection: the selected station's indexes and the copy handed on with NewProfile.
// GUI thread only.
#include <cstring>

#include <QSettings>

#include "appcore.h"
#include "choosestation.h"

void choosestation::SelectStation(int phonebook, int station)
{
    if (phonebook < 0 || phonebook >= phonebookCount || station < 0 ||
        station >= phonebooks[phonebook]->count) {
        phonebook = 0;
        station = 0;
    }
    currentPhonebook = phonebook;
    currentStation = station;
    if (phonebook >= phonebookCount || station >= phonebooks[phonebook]->count) {
        std::memset(&currentProfile, 0, sizeof currentProfile);
        return;
    }
    currentProfile = *phonebooks[phonebook]->stations[station];
    // The live operation knows no video and takes a multicast receiver without an encoder.
    if (currentProfile.protocol == kProtocolMulticastReceiver)
        currentProfile.codec = kCodecNone;
    if (currentProfile.protocol == kProtocolAvSip || currentProfile.protocol == kProtocolAvRtp ||
        currentProfile.protocol == kProtocolAvScRtp)
        currentProfile.protocol = kProtocolRtp;
    currentProfile.videoHeight = 0;
    currentProfile.videoWidth = 0;
    currentProfile.videoFramerate = 0;
    emit NewProfile(&currentProfile, phonebooks[phonebook]->presenceState[station]);
}

void choosestation::RememberSelection(int phonebook, int station)
{
    if (phonebook < 0 || phonebook >= phonebookCount)
        return;
    SelectStation(phonebook, station);
    if (SettingsStore == nullptr)
        return;
    SettingsStore->setValue(QStringLiteral("Stations/lastphonebook"),
                            phonebooks[phonebook]->source);
    SettingsStore->setValue(QStringLiteral("Stations/laststation"),
                            phonebooks[phonebook]->StationName(station));
}

int choosestation::selectProfilebyName(QString name, int currentphonebook, bool saveit)
{
    (void)saveit;
    int foundBook = -1;
    int foundStation = -1;
    const int first = currentphonebook >= 0 ? currentphonebook : 0;
    const int last = currentphonebook >= 0 ? currentphonebook + 1 : phonebookCount;
    for (int pb = first; pb < last && pb < phonebookCount; ++pb) {
        const int index = phonebooks[pb]->IndexOf(name);
        if (index >= 0 && phonebooks[pb]->stations[index]->codec < 128) {
            foundBook = pb;
            foundStation = index;
        }
    }
    if (foundStation < 0)
        return -1;
    if (SettingsStore != nullptr) {
        SettingsStore->setValue(QStringLiteral("Stations/lastphonebook"),
                                phonebooks[foundBook]->source);
        SettingsStore->setValue(QStringLiteral("Stations/laststation"), name);
    }
    SelectStation(foundBook, foundStation);
    return foundStation;
}

void choosestation::SelectByNames(const QString& source, const QString& name)
{
    currentPhonebook = -1;
    if (source.isEmpty() || name.isEmpty()) {
        SelectStation(0, 0);
        return;
    }
    for (int pb = 0; pb < phonebookCount; ++pb) {
        if (phonebooks[pb]->source == source && selectProfilebyName(name, pb) >= 0) {
            phonebooks[pb]->expanded = true;
            return;
        }
    }
    SelectStation(0, 0);
}

void choosestation::RestoreSelection()
{
    if (SettingsStore == nullptr) {
        SelectStation(0, 0);
        return;
    }
    SelectByNames(SettingsStore->value(QStringLiteral("Stations/lastphonebook")).toString(),
                  SettingsStore->value(QStringLiteral("Stations/laststation")).toString());
}
