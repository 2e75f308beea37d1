// Station links ("orva:" URLs) and meeting-room documents turned into stations of the store.
// Both come from outside the program: every text is bounded by its field, every number that does
// not fit reads as 0, and no link text is logged.
#include <cstring>
#include <limits>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QUrl>
#include <QUrlQuery>

#include "appcore.h"
#include "choosestation.h"
#include "clivelib.h"
#include "jsontext.h"

namespace {

// A link's server text of this many bytes or more is refused.
constexpr size_t kLinkServerLimit = 200;

// Room stations: one channel, or two, of ULCC.
constexpr int32_t kRoomBitrate = 252000;
constexpr int32_t kRoomStereoBitrate = 492000;

// A query item's value; absent, empty and values holding a NUL (which no C text keeps whole)
// count as no value.
QString QueryValue(const QUrlQuery& query, const char* item)
{
    const QString value = query.queryItemValue(QLatin1String(item), QUrl::FullyDecoded);
    if (value.contains(QChar(0)))
        return QString();
    return value;
}

// A decimal number in [low, high]; anything else (no number, out of range) gives 0.
qint64 DecimalIn(const QString& text, qint64 low, qint64 high)
{
    bool ok = false;
    const qint64 v = text.toLongLong(&ok, 10);
    return ok && v >= low && v <= high ? v : 0;
}

// Puts the text right after the scheme into the "orva://" form; the rest is left to QUrl.
QString NormaliseLink(const QString& uri)
{
    const int rest = 5;  // "orva:"
    const QString tail = uri.mid(rest);
    if (tail.startsWith(QLatin1String("//")))
        return uri;
    if (tail.startsWith(QLatin1Char('/')))
        return uri.left(rest) + QLatin1Char('/') + tail;
    return uri.left(rest) + QLatin1String("//") + tail;
}

}  // namespace

bool choosestation::AddStationFromURI(QString uri)
{
    // Only "orva:" links are taken.
    if (!uri.startsWith(QLatin1String("orva:"), Qt::CaseInsensitive))
        return false;
    const QUrl url(NormaliseLink(uri), QUrl::TolerantMode);
    if (!url.isValid())
        return false;
    const QUrlQuery query(url);
    // "Connect=1" connects at once; otherwise the user is asked.
    const bool result = QueryValue(query, "Connect") == QLatin1String("1") ||
                        QueryValue(query, "connect") == QLatin1String("1");
    // The link's defaults: RTP, AAC-HE mono at 48 kHz.
    StationProfile record;
    std::memset(&record, 0, sizeof record);
    record.protocol = kProtocolRtp;
    record.codec = kCodecAacHe;
    record.channels = 1;
    record.sampleRate = 48000;
    record.bitrate = 32000;
    record.jitterBuffer = 100;
    record.locked = 0;
    // An IPv6 address keeps its brackets, which the call control reads.
    QString server = url.host(QUrl::FullyDecoded);
    if (server.contains(QLatin1Char(':')))
        server = QLatin1Char('[') + server + QLatin1Char(']');
    if (url.port(-1) > 0)
        server += QLatin1Char(':') + QString::number(url.port());
    const QString host = QueryValue(query, "Host");
    if (!host.isEmpty())
        server = host;
    CopyBoundedString(record.server, kLinkServerLimit, server.toUtf8().constData());
    if (record.server[0] == '\0')
        return false;
    // The protocol; SIP stations default to G.722.
    const QString protocol = QueryValue(query, "Protocol");
    if (!protocol.isEmpty())
        record.protocol = int32_t(DecimalIn(
            protocol, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    if (record.protocol == kProtocolSip || record.protocol == kProtocolAvSip)
        record.codec = kCodecG722;
    // The account and the format: the query's fields win over the URL's.
    QString user = url.userName(QUrl::FullyDecoded);
    QString password = url.password(QUrl::FullyDecoded);
    if (!QueryValue(query, "Username").isEmpty())
        user = QueryValue(query, "Username");
    if (!QueryValue(query, "Password").isEmpty())
        password = QueryValue(query, "Password");
    const QString channels = QueryValue(query, "Channels");
    if (!channels.isEmpty())
        record.channels = channels == QLatin1String("2") ? 2 : 1;
    const QString rate = QueryValue(query, "Samplerate");
    if (!rate.isEmpty())
        record.sampleRate = rate == QLatin1String("44100") ? 44100 : 48000;
    const QString codec = QueryValue(query, "Codec");
    if (!codec.isEmpty()) {
        bool ok = false;
        const qint64 v = codec.toLongLong(&ok, 10);
        // Too large a codec id reads as "no known codec" rather than wrapping round.
        record.codec = !ok || v < 0 ? 0 : v > 255 ? 255 : uint8_t(v);
    }
    const QString bitrate = QueryValue(query, "Bitrate");
    if (!bitrate.isEmpty())
        record.bitrate = int32_t(DecimalIn(
            bitrate, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    const QString jitter = QueryValue(query, "Jitterbuffer");
    if (!jitter.isEmpty())
        record.jitterBuffer = uint32_t(DecimalIn(jitter, 0, std::numeric_limits<uint32_t>::max()));
    QString name = server;
    if (!QueryValue(query, "Name").isEmpty())
        name = QueryValue(query, "Name");
    // A text of 256 bytes or more is stored empty.
    CopyBoundedString(record.user, user.toUtf8().constData());
    CopyBoundedString(record.password, password.toUtf8().constData());
    CopyBoundedString(record.name, name.toUtf8().constData());
    CopyBoundedString(record.secureSeed, QueryValue(query, "Seed").toUtf8().constData());
    // A nameless station would be replaced by the next nameless one: nothing is added.
    if (record.name[0] == '\0')
        return false;
    // Link stations go to the phonebook at index 1; without it nothing is added.
    if (phonebookCount < 2)
        return false;
    // A station stored under the same name is replaced, any other is appended.
    const QString stored = StationNameText(record);
    AddStation(1, record, phonebooks[1]->IndexOf(stored));
    if (!result)
        emit AskToCall(stored);
    return result;
}

void choosestation::ParseVeskoJson(QByteArray data, QString name, bool whole)
{
    // The name becomes a file of the phonebook folder: nothing that leaves it.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name == QLatin1String(".") || name == QLatin1String(".."))
        return;
    // The phonebook of that name (emptied for a whole list), or a new one.
    int room = -1;
    for (int pb = phonebookCount - 1; pb >= 1 && room < 0; --pb)
        if (phonebooks[pb]->fileName == name)
            room = pb;
    if (room >= 0) {
        if (whole)
            phonebooks[room]->Clear();
    } else {
        room = AddPhonebook(name, lastSource, QString());
        if (room < 0)
            return;
    }
    Phonebook* book = phonebooks[room];
    const QJsonDocument doc = ParseJsonText(data);
    if (!doc.isObject())
        return;
    // Each room with a name becomes a station.
    const QJsonArray rooms = doc.object().value(QLatin1String("vesko")).toArray();
    const QDateTime now = lastUsedClock().toUTC();
    for (const QJsonValue& element : rooms) {
        const QJsonObject o = element.toObject();
        if (!o.contains(QLatin1String("name")))
            continue;
        // A room's defaults: ULCC mono at 48 kHz, locked.
        StationProfile r;
        std::memset(&r, 0, sizeof r);
        r.protocol = kProtocolScRtp;
        r.codec = kCodecUlcc;
        r.channels = 1;
        r.sampleRate = 48000;
        r.bitrate = kRoomBitrate;
        r.reqCodec = 255;
        r.answerMode = 255;
        r.qos = 0x80;
        r.frames = 1;
        r.locked = 1;
        // The room's own fields.
        const QString roomName = o.value(QLatin1String("name")).toString();
        const auto text = [&o](const char* key) {
            return o.value(QLatin1String(key)).toString().toUtf8();
        };
        CopyBoundedString(r.name, roomName.toUtf8().constData());
        CopyBoundedString(r.recName, QStringLiteral("Rec %1").arg(roomName).toUtf8().constData());
        CopyBoundedString(r.secureSeed, text("code").constData());
        CopyBoundedString(r.hostCode, text("admincode").constData());
        if (o.contains(QLatin1String("server"))) {
            const QJsonValue port = o.value(QLatin1String("port"));
            const int portNumber = port.isDouble() ? port.toInt() : 0;
            CopyBoundedString(r.server,
                              QStringLiteral("%1:%2")
                                  .arg(o.value(QLatin1String("server")).toString())
                                  .arg(portNumber)
                                  .toUtf8()
                                  .constData());
        }
        CopyBoundedString(r.streamIcon, text("image").constData());
        const QJsonValue jitter = o.value(QLatin1String("jitter"));
        if (!jitter.isUndefined())
            r.jitterBuffer = jitter.isDouble() ? uint32_t(qMax(0, jitter.toInt())) : 150u;
        const QJsonValue hidden = o.value(QLatin1String("hidden"));
        r.hidden = hidden.isString() && hidden.toString() != QLatin1String("no") ? 1 : 0;
        // The schedule: the entry running now, or else the last, gives start, duration and channels.
        if (o.contains(QLatin1String("timezone")) && o.contains(QLatin1String("scheduled"))) {
            const QString zone = o.value(QLatin1String("timezone")).toString();
            for (const QJsonValue& entry : o.value(QLatin1String("scheduled")).toArray()) {
                const QJsonObject s = entry.toObject();
                const QString iso = s.value(QLatin1String("date")).toString() + QLatin1Char('T') +
                                    s.value(QLatin1String("time")).toString() + zone;
                const QDateTime start = QDateTime::fromString(iso, Qt::ISODate);
                CopyBoundedString(r.startTime, iso.toUtf8().constData());
                QDateTime end = start;
                if (s.contains(QLatin1String("days"))) {
                    const qint64 days = qint64(s.value(QLatin1String("days")).toDouble());
                    CopyBoundedString(r.duration, QByteArray::number(days).constData());
                    end = start.addDays(days);
                }
                if (s.contains(QLatin1String("channels"))) {
                    const QJsonValue c = s.value(QLatin1String("channels"));
                    const int count = c.isDouble() ? c.toInt() : 1;
                    // A profile carries 1 to 8 channels.
                    r.channels = uint8_t(count >= 1 && count <= 8 ? count : 1);
                    // Each entry sets its own rate: a mono entry after a stereo one is not
                    // left at the stereo rate.
                    r.bitrate = r.channels == 2 ? kRoomStereoBitrate : kRoomBitrate;
                }
                if (start.isValid() && end.isValid() && start <= now && now <= end)
                    break;
            }
        }
        // Rooms are found again by the name they are stored under, so a refresh replaces.
        const int index = book->IndexOf(StationNameText(r));
        // A new room, or any room of a whole list, is appended.
        if (index < 0 || whole) {
            book->Append(&r);
            continue;
        }
        // A known room is replaced in place; the selected station takes the new record at once.
        book->ReplaceAt(index, r);
        StationProfile* station = book->stations[index];
        if (station->hostCode[0] != '\0' && station->hidden != 0)
            station->hidden = 0;
        if (room == currentPhonebook && index == currentStation) {
            currentProfile = *station;
            if (liveLib != nullptr) {
                // Device threads read the record while an engine runs: they stay out meanwhile.
                const bool gateWasOpen = !liveLib->engineBusy.busy.load();
                EngineGateClose(&liveLib->engineBusy);
                liveLib->currentProfile = currentProfile;
                if (gateWasOpen)
                    EngineGateOpen(&liveLib->engineBusy);
            }
            emit NewProfile(&currentProfile, book->presenceState[index]);
        }
    }
    // A phonebook with rooms is saved and shown, and its source remembered.
    if (book->count > 0) {
        SavePhonebook(room);
        FillStationList(true);
        if (SettingsStore != nullptr)
            SettingsStore->setValue(QStringLiteral("Phonebooks/") + name, lastSource);
    }
}
