// One phonebook of the store: up to 1000 owned station records with their last-used texts,
// presence states and the file each station was read from. Owned by choosestation, never copied.
// GUI thread only.
#pragma once

#include <cstdint>

#include <QList>
#include <QString>

#include "stationprofile.h"

// The store holds at most this many phonebooks, each at most this many stations.
constexpr int kMaxPhonebooks = 100;
constexpr int kMaxStations = 1000;

// presenceState values that are no PresenceState report.
constexpr int32_t kPresenceNoAddress = -2;  // the station has no presence address (initial)
constexpr int32_t kPresenceNoReport = -1;   // an address, but no report yet

class Phonebook {
public:
    // displayName is group when it is not empty, else fileName; a '.' and what follows the last
    // one are then removed ("local.csv" is shown as "local"). known: displayName is "known".
    Phonebook(const QString& fileName, const QString& source, const QString& group);
    ~Phonebook();
    Phonebook(const Phonebook&) = delete;
    Phonebook& operator=(const Phonebook&) = delete;

    // Returns 1 and changes nothing when the phonebook is full. Otherwise sets record's answer
    // mode to 255 (follow the caller; the caller's record changes too), appends a copy whose
    // originFile is this phonebook's fileName, and returns 0.
    int Append(StationProfile* record);
    // Frees every station; their texts are emptied and their states set to -2.
    void Clear();
    // Index of the first station named exactly name, or -1.
    int IndexOf(const QString& name) const;
    // Frees the station; later stations, with their texts and states, move down one place.
    void RemoveAt(int index);
    // Overwrites the station with a copy of record, answer mode as the record has it (unlike
    // Append); originFile is kept, lastUsed emptied and the presence state set to -2.
    void ReplaceAt(int index, const StationProfile& record);
    // The station's name; empty when there is none at index.
    QString StationName(int index) const;
    bool IsStationNamed(int index, const QString& name) const;
    // Stores state at every SIP station (protocols 34 and 39) whose presence address is entity
    // (case-sensitive) and returns their indexes in order. A station's address is its server
    // text cut before a ':' after the first character, with "@" + host added when it holds no
    // '@'. An entity without a user or a domain ("", "alice@") matches nothing.
    QList<int> MatchPresence(const QString& entity, const QString& host, int32_t state);

    QString source;       // local path or URL it came from; the own phonebooks' file name
    QString fileName;     // its file in the phonebook folder
    QString displayName;  //
    int32_t count = 0;    // stations, 0 to kMaxStations
    QString lastUsed[kMaxStations];
    // Per station the phonebook file it belongs to. A row whose group named a phonebook of
    // another file sits in that phonebook but is still written to its own file.
    QString originFile[kMaxStations];
    bool known = false;  // never shown in the tree, but selectable
    StationProfile* stations[kMaxStations] = {};
    int32_t presenceState[kMaxStations];
    bool expanded = false;
};

// The station's 8-bit name as a QString (UTF-8).
QString StationNameText(const StationProfile& station);
// A server text without its port: the text before its first ':' when that ':' comes after the
// first character, else the whole text (":5060" stays as it is).
QString CutBeforePort(const QString& text);
// Whether text can be a presence address: a user and a domain around its first '@'.
bool IsPresenceAddress(const QString& text);
