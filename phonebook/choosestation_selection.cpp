// Station selection and last-used memory: the selected station's indexes, the copy handed to the
// live operation and announced with NewProfile, the selection remembered by phonebook source and
// station name, and the last-used texts kept under "LastUsed" with their keys pruned.
// GUI thread only.
#include <algorithm>
#include <cstring>
#include <vector>

#include <QHash>
#include <QLocale>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QTreeWidget>

#include "appcore.h"
#include "choosestation.h"
#include "clivelib.h"
#include "ui_choosestation.h"

namespace {

const char kLastPhonebookKey[] = "Stations/lastphonebook";
const char kLastStationKey[] = "Stations/laststation";
const char kLastUsedGroup[] = "LastUsed";
const char kLastAccessGroup[] = "LastAccessEn";
// The own phonebook's station that SwitchToPentrelApp selects.
const char kWaitForCallStation[] = "Warten auf Anruf";

// Where each station name is found: in every phonebook its first station of that name.
using NameIndex = QHash<QString, std::vector<std::pair<int, int>>>;

// Reads the keys of a group of station keys and returns the value for each station name that
// some station carries; the keys of other names are removed. A key in the form an earlier
// version wrote (a "/" of the name became a sub-group, a "%" stood for itself) is moved to the
// key StationKeyOf gives, unless that key exists already: then it wins and the old one goes.
QHash<QString, QVariant>
ReadStationKeys(QSettings* settings, const QString& group, const NameIndex& names)
{
    QHash<QString, QVariant> values;
    settings->beginGroup(group);
    QStringList keys = settings->allKeys();
    QSet<QString> present(keys.begin(), keys.end());
    // Removing a key removes what lies below it: the deepest keys are handled first.
    std::stable_sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) {
        return a.count(QLatin1Char('/')) > b.count(QLatin1Char('/'));
    });
    for (const QString& key : keys) {
        const QString name =
            key.contains(QLatin1Char('/')) ? key : choosestation::StationNameOfKey(key);
        if (!names.contains(name)) {
            settings->remove(key);
            continue;
        }
        const QVariant value = settings->value(key);
        const QString own = choosestation::StationKeyOf(name);
        if (key != own) {
            settings->remove(key);
            if (present.contains(own))
                continue;
            settings->setValue(own, value);
            present.insert(own);
        }
        values.insert(name, value);
    }
    settings->endGroup();
    return values;
}

}  // namespace

std::function<QDateTime()> choosestation::lastUsedClock = [] {
    return QDateTime::currentDateTime();
};

QString choosestation::StationKeyOf(const QString& name)
{
    QString key = name;
    key.replace(QLatin1Char('%'), QLatin1String("%25"));
    key.replace(QLatin1Char('/'), QLatin1String("%2F"));
    return key;
}

QString choosestation::StationNameOfKey(const QString& key)
{
    QString name;
    name.reserve(key.size());
    for (int i = 0; i < key.size(); ++i) {
        if (key.at(i) == QLatin1Char('%') && i + 2 < key.size() &&
            key.at(i + 1) == QLatin1Char('2')) {
            if (key.at(i + 2) == QLatin1Char('F')) {
                name += QLatin1Char('/');
                i += 2;
                continue;
            }
            if (key.at(i + 2) == QLatin1Char('5')) {
                name += QLatin1Char('%');
                i += 2;
                continue;
            }
        }
        name += key.at(i);
    }
    return name;
}

void choosestation::SelectStation(int phonebook, int station)
{
    if (phonebook < 0 || phonebook >= phonebookCount || station < 0 ||
        station >= phonebooks[phonebook]->count) {
        phonebook = 0;
        station = 0;
    }
    currentPhonebook = phonebook;
    currentStation = station;
    const bool editable = !IsLocked(phonebook, station);
    ui->Edit->setEnabled(editable);
    ui->Trashcan->setEnabled(editable);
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
    // CLiveLib copies the record itself and keeps the device threads out while it does.
    if (liveLib != nullptr)
        liveLib->NewProfile(&currentProfile);
    emit NewProfile(&currentProfile, phonebooks[phonebook]->presenceState[station]);
}

void choosestation::RememberSelection(int phonebook, int station)
{
    if (phonebook < 0 || phonebook >= phonebookCount)
        return;
    SelectStation(phonebook, station);
    if (SettingsStore == nullptr)
        return;
    SettingsStore->setValue(QLatin1String(kLastPhonebookKey), phonebooks[phonebook]->source);
    SettingsStore->setValue(QLatin1String(kLastStationKey),
                            phonebooks[phonebook]->StationName(station));
}

int choosestation::selectProfilebyName(QString name, int currentphonebook, bool saveit)
{
    Q_UNUSED(saveit);
    int foundBook = -1;
    int foundStation = -1;
    const int first = currentphonebook >= 0 ? currentphonebook : 0;
    const int last = currentphonebook >= 0 ? currentphonebook + 1 : phonebookCount;
    for (int pb = first; pb < last && pb < phonebookCount; ++pb) {
        const int index = phonebooks[pb]->IndexOf(name);
        // Codecs from 128 on are unknown to this version: such a station is only clicked.
        if (index >= 0 && phonebooks[pb]->stations[index]->codec < 128) {
            foundBook = pb;
            foundStation = index;
        }
    }
    if (foundStation < 0)
        return -1;
    if (SettingsStore != nullptr) {
        SettingsStore->setValue(QLatin1String(kLastPhonebookKey), phonebooks[foundBook]->source);
        SettingsStore->setValue(QLatin1String(kLastStationKey), name);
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
    LoadLastUsed();
    SelectByNames(SettingsStore->value(QLatin1String(kLastPhonebookKey)).toString(),
                  SettingsStore->value(QLatin1String(kLastStationKey)).toString());
}

void choosestation::LoadLastUsed()
{
    if (SettingsStore == nullptr)
        return;
    NameIndex names;
    for (int pb = 0; pb < phonebookCount; ++pb) {
        const Phonebook* book = phonebooks[pb];
        QSet<QString> seen;
        for (int st = 0; st < book->count; ++st) {
            const QString name = book->StationName(st);
            if (!seen.contains(name)) {
                seen.insert(name);
                names[name].emplace_back(pb, st);
            }
        }
    }
    ReadStationKeys(SettingsStore, QLatin1String(kLastAccessGroup), names);
    const QHash<QString, QVariant> texts =
        ReadStationKeys(SettingsStore, QLatin1String(kLastUsedGroup), names);
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        const QString text = it.value().toString();
        for (const auto& [pb, st] : names.value(it.key()))
            phonebooks[pb]->lastUsed[st] = text;
    }
}

void choosestation::UpdateLastUsed()
{
    const int pb = currentPhonebook;
    const int st = currentStation;
    if (pb < 0 || pb >= phonebookCount || st < 0 || st >= phonebooks[pb]->count)
        return;
    QTreeWidgetItem* item = FindStationItem(pb, st);
    if (item == nullptr)
        return;
    const QString text = ShownLocale().toString(lastUsedClock(), QLocale::ShortFormat);
    item->setText(2, text);
    phonebooks[pb]->lastUsed[st] = text;
    const QString name = phonebooks[pb]->StationName(st);
    // An empty name has no key of its own: "LastUsed/" alone is the group.
    if (SettingsStore != nullptr && !name.isEmpty())
        SettingsStore->setValue(
            QLatin1String(kLastUsedGroup) + QLatin1Char('/') + StationKeyOf(name), text);
}

void choosestation::SwitchToPentrelApp(bool on)
{
    Q_UNUSED(on);
    SelectByNames(QLatin1String(kLocalPhonebookFile), QLatin1String(kWaitForCallStation));
}
