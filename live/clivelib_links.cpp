// CLiveLib's room-service links and the guest name and access code. GUI thread.
#include <QRegularExpression>
#include <QSettings>
#include <QUrl>
#include <QUuid>

#include "appcore.h"
#include "clivelib.h"

namespace {

QString ProfileText(const char* text, size_t size)
{
    // Stops at the first zero byte or at size, so a field filled to its last byte without a
    // terminator is not read past its end.
    return QString::fromUtf8(text, int(qstrnlen(text, size)));
}

// Percent-encoded, so that a station name holding "&", "?" or a line break cannot add fields
// to the mail or the query.
QString Encoded(const QString& text)
{
    // The encoding works on the UTF-8 bytes and yields plain ASCII, so Latin-1 loses nothing: "é"
    // becomes "%C3%A9".
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

}  // namespace

void CLiveLib::NewGuestName(QString name)
{
    guestName = name.toUtf8();
}

void CLiveLib::setAccessCode(QString code)
{
    accessCode = code.toUtf8();
}

QString CLiveLib::RoomServiceAddress() const
{
    if (SettingsStore == nullptr)
        return QString();
    QString base = SettingsStore->value(QStringLiteral("Options/RoomServiceAddress")).toString();
    // The link builders append paths that begin with a slash. A value of slashes alone ends up
    // empty and counts as no address.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

QString CLiveLib::DeviceIdentifier()
{
    if (SettingsStore == nullptr)
        return QString();
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    const QString key = QStringLiteral("Options/DeviceId");
    QString id = SettingsStore->value(key).toString();
    // Only the lower-case form without braces is kept; an empty, upper-case or braced value is
    // replaced by a new identifier.
    if (!uuid.match(id).hasMatch()) {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
        SettingsStore->setValue(key, id);
        // Written out at once, so that a crash does not make the next start create a different
        // identifier.
        SettingsStore->sync();
    }
    return id;
}

QString CLiveLib::getGuestInviteLink()
{
    const QString base = RoomServiceAddress();
    if (base.isEmpty())
        return QString();
    const QString name = ProfileText(currentProfile.name, sizeof currentProfile.name);
    const QString seed = ProfileText(currentProfile.secureSeed, sizeof currentProfile.secureSeed);
    const QString subject = QStringLiteral("Join '%1'").arg(name);
    // The seed is encoded here for the query and again with the body: "&" becomes "%26", then
    // "%2526", and the mail program undoes only the outer layer.
    const QString body =
        QStringLiteral(
            "You have been invited to join '%1'\n\nClick the link below\n\n%2/connect-to/?c=%3")
            .arg(name, base, Encoded(seed));
    // Both texts go into one arg() call: chained calls would take the "%2C" of an encoded comma
    // for the marker %2.
    return QStringLiteral("mailto:?SUBJECT=%1&BODY=%2").arg(Encoded(subject), Encoded(body));
}

QString CLiveLib::getMixingConsoleLink()
{
    const QString base = RoomServiceAddress();
    if (base.isEmpty())
        return QString();
    return QStringLiteral("%1/live/livecontrol.php?name=%2&code=%3")
        .arg(base,
             Encoded(ProfileText(currentProfile.name, sizeof currentProfile.name)),
             Encoded(ProfileText(currentProfile.hostCode, sizeof currentProfile.hostCode)));
}

QString CLiveLib::getManagerLink()
{
    const QString base = RoomServiceAddress();
    // An empty result tells the caller that no link can be built.
    if (base.isEmpty())
        return QString();
    return QStringLiteral("%1/my-room/?c=%2")
        .arg(base, Encoded(ProfileText(currentProfile.hostCode, sizeof currentProfile.hostCode)));
}
