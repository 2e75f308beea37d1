// Phonebook: the fixed-size station table of one phonebook. GUI thread only.
#include "phonebook.h"

#include <cstring>

// Holds stations as parallel arrays that share one index: the record pointer, its last-used text,
// origin file and presence state. Slots 0 to count-1 own a record each, and slots from count on
// hold no record. Append, RemoveAt and Clear keep this true by changing all the arrays together
// with count, so code that moves a station must move every array.
Phonebook::Phonebook(const QString& fileName, const QString& source, const QString& group)
    : source(source), fileName(fileName), displayName(group.isEmpty() ? fileName : group)
{
    const int dot = displayName.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        displayName.truncate(dot);
    // Tested after the cut, so a file "known.csv" without a group sets it too; the comparison is
    // case-sensitive.
    known = displayName == QLatin1String("known");
    for (int32_t& state : presenceState)
        state = kPresenceNoAddress;
}

Phonebook::~Phonebook()
{
    for (int i = 0; i < count; ++i)
        delete stations[i];
}

int Phonebook::Append(StationProfile* record)
{
    if (count >= kMaxStations)
        return 1;
    record->answerMode = 255;
    // The copy is taken after the answer mode was set, so the stored record has it as well. The
    // phonebook owns the copy and the caller keeps its own record.
    stations[count] = new StationProfile(*record);
    lastUsed[count].clear();
    originFile[count] = fileName;
    presenceState[count] = kPresenceNoAddress;
    ++count;
    return 0;
}

void Phonebook::Clear()
{
    for (int i = 0; i < count; ++i) {
        delete stations[i];
        stations[i] = nullptr;
        lastUsed[i].clear();
        originFile[i].clear();
        presenceState[i] = kPresenceNoAddress;
    }
    count = 0;
}

int Phonebook::IndexOf(const QString& name) const
{
    for (int i = 0; i < count; ++i)
        if (StationNameText(*stations[i]) == name)
            return i;
    return -1;
}

void Phonebook::RemoveAt(int index)
{
    if (index < 0 || index >= count)
        return;
    delete stations[index];
    // With 4 stations and index 1, slot 2 moves to 1 and slot 3 to 2; count becomes 3 and slot 3
    // is emptied. For the last station the loop does not run.
    for (int i = index; i + 1 < count; ++i) {
        stations[i] = stations[i + 1];
        lastUsed[i] = lastUsed[i + 1];
        originFile[i] = originFile[i + 1];
        presenceState[i] = presenceState[i + 1];
    }
    --count;
    // This slot still holds a pointer that has moved down one place or was just deleted, so it
    // must not be left behind as a second owner.
    stations[count] = nullptr;
    lastUsed[count].clear();
    originFile[count].clear();
    presenceState[count] = kPresenceNoAddress;
}

void Phonebook::ReplaceAt(int index, const StationProfile& record)
{
    if (index < 0 || index >= count)
        return;
    *stations[index] = record;
    lastUsed[index].clear();
    presenceState[index] = kPresenceNoAddress;
}

QString Phonebook::StationName(int index) const
{
    if (index < 0 || index >= count)
        return QString();
    return StationNameText(*stations[index]);
}

bool Phonebook::IsStationNamed(int index, const QString& name) const
{
    // The range is tested before the record is touched, so the -1 of IndexOf can be passed
    // straight in and gives false.
    return index >= 0 && index < count && StationNameText(*stations[index]) == name;
}

QList<int> Phonebook::MatchPresence(const QString& entity, const QString& host, int32_t state)
{
    QList<int> matched;
    if (!IsPresenceAddress(entity))
        return matched;
    for (int i = 0; i < count; ++i) {
        if (!IsSipProtocol(stations[i]->protocol))
            continue;
        QString address = CutBeforePort(QString::fromUtf8(BoundedText(stations[i]->server)));
        if (!address.contains(QLatin1Char('@')))
            address += QLatin1Char('@') + host;
        if (address == entity) {
            presenceState[i] = state;
            matched.append(i);
        }
    }
    return matched;
}

QString CutBeforePort(const QString& text)
{
    const int colon = text.indexOf(QLatin1Char(':'));
    return colon > 0 ? text.left(colon) : text;
}

bool IsPresenceAddress(const QString& text)
{
    const int at = text.indexOf(QLatin1Char('@'));
    // "a@b" has its '@' at 1 of 3 characters and passes; "alice@" has it at 5 of 6 and fails, as
    // does a text without '@', where at is -1.
    return at > 0 && at < text.size() - 1;
}

QString StationNameText(const StationProfile& station)
{
    return QString::fromUtf8(BoundedText(station.name));
}
