// The version-list reader and the version order.
#include "updatelist.h"

#include <algorithm>
#include <cstring>

#include <QStringList>

const char kDefaultUpdateInstructions[] =
    "After downloading, just install the new version over the old one.";

namespace {

// One part of a version: its value when it is a plain decimal number of 64 bits, else 0.
quint64 PartValue(const QString& part)
{
    if (part.isEmpty() || part.size() > 20)
        return 0;
    for (const QChar c : part)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    bool ok = false;
    const quint64 value = part.toULongLong(&ok, 10);
    return ok ? value : 0;
}

// The text from start up to the next terminator (a quote became one) or the end; empty when
// start lies at or past the end. *end gets the position of the terminator or the end.
QByteArray ValueAt(const QByteArray& text, qsizetype start, qsizetype* end = nullptr)
{
    if (start >= text.size()) {
        if (end != nullptr)
            *end = text.size();
        return QByteArray();
    }
    qsizetype stop = text.indexOf('\0', start);
    if (stop < 0)
        stop = text.size();
    if (end != nullptr)
        *end = stop;
    return text.mid(start, stop - start);
}

QString Utf8(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes);
}

}  // namespace

int CompareVersions(const QString& newv, const QString& oldv)
{
    const QStringList a = newv.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    const QStringList b = oldv.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    const int parts = std::max(a.size(), b.size());
    for (int i = 0; i < parts; ++i) {
        const quint64 x = i < a.size() ? PartValue(a[i]) : 0;
        const quint64 y = i < b.size() ? PartValue(b[i]) : 0;
        if (x != y)
            return x > y ? 1 : -1;
    }
    return 0;
}

UpdateList ReadUpdateList(const QByteArray& body, const QString& appVersion)
{
    UpdateList list;
    // Quotes become terminators; the length stays, so every position stays valid.
    QByteArray text = body;
    text.replace('"', '\0');

    static constexpr char kVersion[] = "version=";
    static constexpr char kDownload[] = "download=";
    static constexpr char kInstructions[] = "instructions=";
    static constexpr char kHistory[] = "history_";
    // The value starts one character past the key: the opening quote.
    auto keyValue = [&](const char* key, bool* found) {
        const qsizetype at = text.indexOf(key);
        *found = at >= 0;
        return *found ? Utf8(ValueAt(text, at + qsizetype(strlen(key)) + 1)) : QString();
    };
    list.version = keyValue(kVersion, &list.hasVersion);
    list.download = keyValue(kDownload, &list.hasDownload);
    bool hasInstructions = false;
    list.instructions = keyValue(kInstructions, &hasInstructions);
    if (!hasInstructions)
        list.instructions = QString::fromLatin1(kDefaultUpdateInstructions);

    const qsizetype keyLength = qsizetype(strlen(kHistory));
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(kHistory, from);
        if (at < 0)
            break;
        const qsizetype keyStart = at + keyLength;
        const qsizetype equals = text.indexOf('=', keyStart);
        if (equals < 0)
            break;
        // The key ends at the "=", or earlier at a terminator inside it.
        QByteArray key = text.mid(keyStart, equals - keyStart);
        const qsizetype cut = key.indexOf('\0');
        if (cut >= 0)
            key.truncate(cut);
        qsizetype textEnd = 0;
        const QByteArray entry = ValueAt(text, equals + 2, &textEnd);
        const QString version = Utf8(key);
        if (CompareVersions(version, appVersion) > 0)
            list.history += version + Utf8(entry);
        from = std::max(textEnd, equals + 1);
    }
    return list;
}
