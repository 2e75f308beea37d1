// Presence: the addresses of the SIP stations that the session subscribes to, and the states it
// reports for them, stored per station in every phonebook and drawn as column 1's icon.
// GUI thread only: CLiveLib emits getSubscriptionNames while it starts a SIP profile and
// displayPresence from its poll, both over direct connections (the list and the entries live on
// the emitter's side for the length of the call only).
#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include <QLocale>

#include "appcore.h"
#include "choosestation.h"
#include "sipsession.h"

namespace {

// A station's presence address from its server text, or empty when it has none.
//   host:   the default SIP server's host
//   domain: the domain of the profile being started
// user@domain is taken whole when its domain contains the profile's domain; any other text is a
// user at the default server, when the profile uses that server. An address needs a user and a
// domain: "@pbx" or "alice@" would be sent as a SUBSCRIBE to no one.
QString PresenceAddress(const QString& server, const QString& host, const QString& domain)
{
    const QStringList parts = server.split(QLatin1Char('@'));
    QString address;
    if (parts.size() == 2) {
        if (parts[1].contains(domain))
            address = server;
    } else if (host == domain) {
        address = parts[0] + QLatin1Char('@') + host;
    }
    address = CutBeforePort(address);
    return IsPresenceAddress(address) ? address : QString();
}

// The order of the subscription list: the last-used moment in milliseconds since the epoch,
// read as the tree reads it; a station never used (or whose text is no date) comes first.
constexpr qint64 kNeverUsed = LLONG_MIN;

qint64 UsedKey(const QString& lastUsedText)
{
    const QDateTime used = LastUsedDateOf(lastUsedText);
    return used.isValid() ? used.toMSecsSinceEpoch() : kNeverUsed;
}

}  // namespace

void choosestation::setPresence(bool on, int max)
{
    presenceOn = on;
    presenceMax = max;
}

void choosestation::setSipServer(QString srv, QString user)
{
    sipServer = srv;
    sipUser = user;
}

void choosestation::getSubscriptionNames(QStringList* names, QString destination)
{
    if (names == nullptr)
        return;
    const QString host = CutBeforePort(sipServer);
    QString domain = host;
    const int at = destination.indexOf(QLatin1Char('@'));
    if (at >= 0)
        domain = CutBeforePort(destination.mid(at + 1).section(QLatin1Char('@'), 0, 0));

    // Last-used texts carry the locale's short format, whose order as text is not the order in
    // time ("1/1/22" < "12/31/21"): keys are compared as moments. The selected station's key is
    // now, written and read back the same way, so that it reads in the same convention as every
    // stamped text.
    const qint64 selectedKey =
        UsedKey(ShownLocale().toString(lastUsedClock(), QLocale::ShortFormat));

    // Entries already in the list have no key: they count as never used.
    std::vector<std::pair<qint64, QString>> list;
    for (const QString& name : *names)
        list.emplace_back(kNeverUsed, name);
    for (int p = 0; p < phonebookCount; ++p) {
        Phonebook* book = phonebooks[p];
        for (int s = 0; s < book->count; ++s) {
            const StationProfile& station = *book->stations[s];
            if (!IsSipProtocol(station.protocol)) {
                book->presenceState[s] = kPresenceNoAddress;
                continue;
            }
            // Without a domain to compare with, any text would pass as an address.
            const QString address =
                domain.isEmpty()
                    ? QString()
                    : PresenceAddress(QString::fromUtf8(BoundedText(station.server)), host, domain);
            book->presenceState[s] = address.isEmpty() ? kPresenceNoAddress : kPresenceNoReport;
            const qint64 key = p == currentPhonebook && s == currentStation
                                   ? selectedKey
                                   : UsedKey(book->lastUsed[s]);
            if (address.isEmpty() || (key == kNeverUsed && presenceMax != 0))
                continue;
            if (std::any_of(
                    list.begin(), list.end(), [&](const auto& e) { return e.second == address; }))
                continue;
            // After every entry of an equal key, before the first greater one.
            const auto place = std::upper_bound(
                list.begin(), list.end(), key, [](qint64 k, const auto& e) { return k < e.first; });
            list.emplace(place, key, address);
        }
    }
    // The greatest keys stay.
    const size_t keep = presenceMax > 0 ? size_t(presenceMax) : list.size();
    const size_t drop = list.size() > keep ? list.size() - keep : 0;
    names->clear();
    for (size_t i = drop; i < list.size(); ++i)
        names->append(list[i].second);
}

void choosestation::displayPresence(presence* ps, int count)
{
    if (ps == nullptr || count <= 0)
        return;
    count = std::min(count, kMaxPresence);
    const QString host = CutBeforePort(sipServer);
    for (int i = 0; i < count; ++i) {
        // The session keeps each entity in a text of kMaxPresenceEntity + 1 bytes; one without a
        // NUL there is read as empty and matches nothing.
        const QString entity =
            ps[i].entity != nullptr
                ? QString::fromUtf8(BoundedText(ps[i].entity, kMaxPresenceEntity + 1))
                : QString();
        const int32_t state = ps[i].state;
        for (int p = 0; p < phonebookCount; ++p) {
            for (const int s : phonebooks[p]->MatchPresence(entity, host, state)) {
                if (p == currentPhonebook && s == currentStation)
                    emit setPresenceLiveWindow(state);
                if (QTreeWidgetItem* item = FindStationItem(p, s))
                    SetPresenceIcon(item, state);
            }
        }
    }
}
