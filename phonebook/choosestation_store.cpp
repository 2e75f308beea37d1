// The phonebook store: the placeholder and full loads, adding, replacing and removing stations
// and phonebooks. GUI thread only.
#include <cstring>
#include <vector>

#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QtGlobal>

#include "appcore.h"
#include "choosestation.h"
#include "clivelib.h"

namespace {

// A station record as the default stations and the placeholder start: every field zero.
StationProfile BlankStation(const char* name, const QByteArray& server)
{
    // Callers add codec and bitrate to the values below, and the placeholder also its lock.
    StationProfile p;
    std::memset(&p, 0, sizeof p);
    CopyBoundedString(p.name, name);
    CopyBoundedString(p.server, server.constData());
    p.protocol = kProtocolRtp;
    p.channels = 1;
    p.sampleRate = 48000;
    p.jitterBuffer = 100;
    return p;
}

}  // namespace

// Frees the phonebooks the store owns and clears their slots, so that no freed pointer stays
// behind. The selection indexes are left as they are; initPhonebooks resets them itself after this
// call.
void choosestation::DestroyPhonebooks()
{
    for (int i = 0; i < phonebookCount; ++i) {
        delete phonebooks[i];
        phonebooks[i] = nullptr;
    }
    phonebookCount = 0;
}

// Returns the index of the new phonebook, or -1 when all kMaxPhonebooks slots are taken. Indexes
// follow the order of the calls. fileSources is keyed by file name, so phonebooks of one file
// share one entry and the last source given wins.
int choosestation::AddPhonebook(const QString& fileName,
                                const QString& source,
                                const QString& group)
{
    if (phonebookCount >= kMaxPhonebooks)
        return -1;
    phonebooks[phonebookCount] = new Phonebook(fileName, source, group);
    fileSources.insert(fileName, source);
    return phonebookCount++;
}

void choosestation::initPhonebooks()
{
    initPhonebooks(false);
}

// With preact the store gets one locked station and nothing else is read. The full load goes
// through the local file, the link file and then the files listed in the settings, and only
// afterwards restores the selection and sort order and fills the tree.
void choosestation::initPhonebooks(bool preact)
{
    std::memset(&currentProfile, 0, sizeof currentProfile);
    DestroyPhonebooks();
    fileSources.clear();
    partialFiles.clear();
    // -1 names no phonebook, so nothing counts as selected until RestoreSelection has run.
    currentPhonebook = -1;
    currentStation = 0;
    const QString local = QLatin1String(kLocalPhonebookFile);
    const QString links = QLatin1String(kLinkPhonebookFile);

    if (preact) {
        // A station to show until the full load; it calls nothing that answers.
        StationProfile p = BlankStation("...", "127.0.0.1:5042");
        p.codec = kCodecG722;
        p.bitrate = 64000;
        p.locked = 1;
        phonebooks[AddPhonebook(local, local, QString())]->Append(&p);
        SelectStation(0, 0);
        return;
    }

    if (ReadPhonebookFile(local, local) == 0) {
        // This has to come before the defaults are added, because AddDefaultStations ends by
        // saving phonebook 0 anew.
        KeepDamagedLocalFile();
        AddDefaultStations();
    }
    if (ReadPhonebookFile(links, links) == 0)
        AddPhonebook(links, links, tr("Web links"));

    if (SettingsStore != nullptr) {
        SettingsStore->beginGroup(QStringLiteral("Phonebooks"));
        // The keys are copied and the group is left before the loop, since the loop removes
        // entries and addresses them by their full "Phonebooks/" path, which inside the group
        // would be prefixed twice.
        const QStringList keys = SettingsStore->childKeys();
        SettingsStore->endGroup();
        for (const QString& key : keys) {
            const QString settingsKey = QStringLiteral("Phonebooks/") + key;
            const QString source = SettingsStore->value(settingsKey).toString();
            // A key must name a plain file of its own: never one of the own files, which would
            // be read twice and written in another form.
            const bool ownFile = key.compare(local, Qt::CaseInsensitive) == 0 ||
                                 key.compare(links, Qt::CaseInsensitive) == 0;
            const bool plainName = !key.isEmpty() && !key.contains(QLatin1Char('/')) &&
                                   key != QLatin1String(".") && key != QLatin1String("..");
            // The tests run from left to right, so a refused key such as ".." never reaches
            // ReadPhonebookFile. Its entry is dropped just like that of a file that yields
            // nothing.
            if (source.contains(local, Qt::CaseInsensitive) || ownFile || !plainName ||
                ReadPhonebookFile(key, source) == 0)
                SettingsStore->remove(settingsKey);
        }
    }

    RestoreSelection();
    if (currentPhonebook < 0 && phonebooks[0]->count > 0) {
        phonebooks[0]->expanded = true;
        SelectStation(0, 0);
    }
    // The sort order must be known before the tree is filled, because FillStationList finishes by
    // applying sortEnabled.
    RestoreSortOrder();
    FillStationList(false);
}

// Expects the store to be empty: the phonebook added here has to get index 0, which is the one
// saved at the end.
void choosestation::AddDefaultStations()
{
    // The service host is a setting whose default never resolves.
    QString host = QLatin1String(kServiceHostDefault);
    if (SettingsStore != nullptr)
        host = SettingsStore->value(QLatin1String(kServiceHostSetting), host).toString();
    const QByteArray hostBytes = host.toUtf8();
    const QString local = QLatin1String(kLocalPhonebookFile);
    Phonebook* book = phonebooks[AddPhonebook(local, local, QString())];

    StationProfile echo =
        BlankStation("Echo server", hostBytes + ':' + QByteArray::number(kServiceEchoPort));
    echo.codec = kCodecMp2;
    echo.bitrate = 64000;
    book->Append(&echo);
    StationProfile office = BlankStation("Call the Orva office",
                                         hostBytes + ':' + QByteArray::number(kServiceDefaultPort));
    office.codec = kCodecAacHe;
    office.bitrate = 32000;
    book->Append(&office);
    SavePhonebook(0);
}

// Differs from AddStation only in the order of its arguments; the phonebook is the one given in
// pbnr, not necessarily phonebook 0.
void choosestation::AddLocalStation(StationProfile np, int pbnr, int index)
{
    AddStation(pbnr, np, index);
}

// A negative index appends np, any other index replaces the station there. An unknown phonebook or
// an index past the end changes nothing, neither the files nor the selection.
void choosestation::AddStation(int pbnr, StationProfile np, int index)
{
    if (pbnr < 0 || pbnr >= phonebookCount)
        return;
    Phonebook* book = phonebooks[pbnr];
    if (index < 0) {
        if (book->Append(&np) != 0)
            qWarning("phonebook: %s holds %d stations; the new station is dropped",
                     qUtf8Printable(book->displayName),
                     kMaxStations);
        // The appended station is the last one: with 5 stations before, count is now 6 and index
        // becomes 5.
        index = book->count - 1;
        SaveStationFile(pbnr, book->originFile[index]);
    } else {
        if (index >= book->count)
            return;
        book->ReplaceAt(index, np);
        SaveStationFile(pbnr, book->originFile[index]);
        FillStationList(true);
    }
    // Selecting again is what hands a replaced record to the live operation, as SelectStation
    // works with a copy. The tree is filled afterwards so that it marks this station.
    RememberSelection(pbnr, index);
    FillStationList(true);
}

void choosestation::RemoveStation(int phonebook, int station)
{
    if (phonebook < 0 || phonebook >= phonebookCount)
        return;
    Phonebook* book = phonebooks[phonebook];
    if (station < 0 || station >= book->count)
        return;
    // Phonebook 0 keeps at least one station, because station 0 of phonebook 0 is what the
    // selection falls back to. Locked stations are refused as well.
    if ((phonebook == 0 && book->count == 1) || book->stations[station]->locked != 0)
        return;
    // Read before RemoveAt, after which this index belongs to the next station or to none.
    const QString origin = book->originFile[station];
    book->RemoveAt(station);
    // The selection is a phonebook and a station: removing a station of another phonebook
    // leaves it alone, and removing one before it keeps the same station selected.
    if (phonebook == currentPhonebook) {
        if (station == currentStation) {
            // The station before the removed one takes over: removing 3 selects 2. Removing
            // station 0 selects the first station of phonebook 0.
            if (station > 0)
                RememberSelection(phonebook, station - 1);
            else
                RememberSelection(0, 0);
        } else if (station < currentStation) {
            // Only the index moves, for example from 5 to 4 when station 2 goes. The record is the
            // same, so NewProfile is not announced again.
            --currentStation;
        }
    }
    FillStationList(true);
    SaveStationFile(phonebook, origin);
}

// A station can sit in the phonebook of one file and come from another, having joined it by group
// name. Then both files are written. The phonebook index is not checked here.
void choosestation::SaveStationFile(int phonebook, const QString& originFile)
{
    SavePhonebook(phonebook);
    if (!originFile.isEmpty() && originFile != phonebooks[phonebook]->fileName)
        SaveFile(originFile, fileSources.value(originFile));
}

// Removes a station without looking at its lock, saving a file or refilling the tree; that is left
// to the caller. Unlike RemoveStation it does not write a new selection to the settings.
void choosestation::DropStation(int phonebook, int station)
{
    phonebooks[phonebook]->RemoveAt(station);
    if (phonebook != currentPhonebook)
        return;
    if (station == currentStation) {
        currentPhonebook = 0;
        currentStation = 0;
        SelectStation(0, 0);
    } else if (station < currentStation) {
        --currentStation;
    }
}

void choosestation::RemoveFileStations(const QString& name)
{
    // Stations are walked from the end, since a removal shifts those behind it and a forward walk
    // would skip one.
    for (int pb = 0; pb < phonebookCount; ++pb)
        for (int st = phonebooks[pb]->count - 1; st >= 0; --st)
            if (phonebooks[pb]->originFile[st] == name)
                DropStation(pb, st);
}

// Works on the whole file: every phonebook read from it goes, and so do its stations in phonebooks
// of other files. Index 0 is refused.
void choosestation::RemovePhonebook(int index)
{
    if (index <= 0 || index >= phonebookCount)
        return;
    const QString name = phonebooks[index]->fileName;
    if (index == 1 || name == QLatin1String(kLinkPhonebookFile) ||
        name == QLatin1String(kLocalPhonebookFile)) {
        // The own phonebooks are emptied, never removed with their file.
        Phonebook* book = phonebooks[index];
        // Collected before Clear empties the book, because these files must be written again
        // without the stations they lent to it.
        QStringList origins;
        for (int st = 0; st < book->count; ++st)
            if (!origins.contains(book->originFile[st]))
                origins.append(book->originFile[st]);
        book->Clear();
        if (currentPhonebook == index) {
            currentPhonebook = 0;
            currentStation = 0;
            SelectStation(0, 0);
        }
        SavePhonebook(index);
        for (const QString& origin : origins)
            if (origin != name)
                SaveFile(origin, fileSources.value(origin));
        FillStationList(true);
        return;
    }

    // A file that was already gone is no failure, so the warning needs both a failed removal and a
    // file that still exists.
    if (!QFile::remove(phonebookFolder + name) && QFile::exists(phonebookFolder + name))
        qWarning("phonebook: %s could not be deleted", qUtf8Printable(name));

    // Rows of other files that joined this file's phonebooks by their group name stay in the
    // store: their own files still hold them.
    struct Guest {
        StationProfile record;
        QString lastUsed;
        QString originFile;
    };
    // Holds full copies of the records, as the books they come from are deleted in the loop below.
    std::vector<Guest> guests;
    int pb = 1;
    while (pb < phonebookCount) {
        // After a removal pb stays put, because the next book slides into its slot: when book 2 of
        // 5 goes, the former book 3 is looked at as number 2.
        Phonebook* book = phonebooks[pb];
        if (book->fileName != name) {
            ++pb;
            continue;
        }
        for (int st = 0; st < book->count; ++st)
            if (book->originFile[st] != name)
                guests.push_back({*book->stations[st], book->lastUsed[st], book->originFile[st]});
        if (pb == currentPhonebook) {
            currentPhonebook = 0;
            currentStation = 0;
            SelectStation(0, 0);
        } else if (pb < currentPhonebook) {
            --currentPhonebook;
        }
        delete book;
        for (int i = pb; i + 1 < phonebookCount; ++i)
            phonebooks[i] = phonebooks[i + 1];
        --phonebookCount;
        // After the shift the last slot repeats the pointer before it, or still holds the deleted
        // one, so it is cleared.
        phonebooks[phonebookCount] = nullptr;
    }
    RemoveFileStations(name);
    fileSources.remove(name);
    partialFiles.remove(name);

    int dropped = 0;
    for (Guest& guest : guests) {
        // Kept aside because PlaceRecord gets a writable pointer to the record; the value is put
        // back on the placed station below.
        const uint8_t answerMode = guest.record.answerMode;
        Placement placement;
        const int target = PlaceRecord(
            &guest.record, guest.originFile, fileSources.value(guest.originFile), &placement);
        if (target < 0) {
            ++dropped;
            continue;
        }
        Phonebook* book = phonebooks[target];
        // Relies on PlaceRecord having put the station at the end of the target phonebook.
        book->stations[book->count - 1]->answerMode = answerMode;
        book->lastUsed[book->count - 1] = guest.lastUsed;
    }
    if (dropped > 0)
        qWarning("phonebook: %d stations of other files found no room after removing %s",
                 dropped,
                 qUtf8Printable(name));

    // A leftover entry would make the next full load try to read the deleted file again.
    if (SettingsStore != nullptr)
        SettingsStore->remove(QStringLiteral("Phonebooks/") + name);
    FillStationList(true);
}
