// Reading rules and checks for the fields of a remote configuration document. Pure functions.
#include "remote_config_fields.h"

#include <climits>
#include <cmath>

#include <QDir>
#include <QStringList>

namespace remoteconfig {

bool Present(const QJsonObject& doc, const char* key)
{
    return doc.contains(QLatin1String(key));
}

QString Text(const QJsonValue& value)
{
    return value.isString() ? value.toString() : QString();
}

int Number(const QJsonValue& value)
{
    if (!value.isDouble())
        return 0;
    const double d = value.toDouble();
    // Converting a double outside the int range is undefined behaviour: 1e300 is integral, but
    // reads as 0 like a fraction does.
    if (!std::isfinite(d) || d != std::trunc(d) || d < double(INT_MIN) || d > double(INT_MAX))
        return 0;
    return static_cast<int>(d);
}

bool Switch(const QJsonValue& value)
{
    return Number(value) != 0;
}

void TakeText(const QJsonObject& doc, const char* key, QString* target)
{
    if (Present(doc, key))
        *target = Text(doc.value(QLatin1String(key)));
}

void TakeNumber(const QJsonObject& doc, const char* key, int* target)
{
    if (Present(doc, key))
        *target = Number(doc.value(QLatin1String(key)));
}

void TakeSwitch(const QJsonObject& doc, const char* key, bool* target)
{
    if (Present(doc, key))
        *target = Switch(doc.value(QLatin1String(key)));
}

bool AcceptedRtpPort(int port)
{
    return port >= 1 && port <= 65535;
}

QString RecordingFolderBelow(const QString& musicFolder, const QString& text)
{
    if (text.isEmpty() || text.contains(QChar(0)))
        return QString();
    QString relative = text;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // "/x", "C:\x" and "C:x" (a Windows drive, relative or not) are absolute; "~/x" means the
    // home folder to whoever wrote it, not a folder named "~".
    if (relative.startsWith(QLatin1Char('/')) || relative.startsWith(QLatin1Char('~')))
        return QString();
    const char16_t first = relative.at(0).unicode() | 0x20;  // ASCII letters to lower case
    if (relative.size() >= 2 && relative.at(1) == QLatin1Char(':') && first >= u'a' &&
        first <= u'z')
        return QString();
    const QStringList segments = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& segment : segments) {
        if (segment == QLatin1String("..") || segment.toUtf8().size() > kMaxFolderSegmentBytes)
            return QString();
    }
    const QString music = QDir::cleanPath(musicFolder);
    if (music.isEmpty() || !QDir::isAbsolutePath(music))
        return QString();
    const QString joined = QDir::cleanPath(music + QLatin1Char('/') + relative);
    const QString prefix = music.endsWith(QLatin1Char('/')) ? music : music + QLatin1Char('/');
    if (!joined.startsWith(prefix) || joined.size() == prefix.size() ||
        joined.toUtf8().size() > kMaxFolderPathBytes)
        return QString();
    return joined;
}

bool UsableListField(const QString& text)
{
    return !text.contains(QLatin1Char(','));
}

}  // namespace remoteconfig
