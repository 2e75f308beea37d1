// The "orva" URL scheme as a freedesktop desktop entry and a default-handler line.
#include "urlscheme.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

// The program's icon lives in this library's resources, which a static library registers by
// hand; registration runs before the main window would do it.
static void InitAppResources()
{
    // Q_INIT_RESOURCE declares an external function, so it has to be used outside any namespace;
    // hence this wrapper at global scope.
    Q_INIT_RESOURCE(app);
}

// The default-handler line refers to the entry by this file name, so a rename leaves lines already
// written pointing at the old one.
const char kUrlSchemeEntryName[] = "orvacast-vk-removable.desktop";
const char kUrlSchemeIconName[] = "orvacast-vk";

namespace {

// RegisterUrlScheme spells this type out again in the entry's MimeType line; the two must change
// together.
constexpr char kMimeType[] = "x-scheme-handler/orva";
constexpr char kDefaultGroup[] = "[Default Applications]";

bool WriteAside(const QString& path, const QByteArray& data)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        qWarning("orvacast-vk: cannot create the folder of %s", qUtf8Printable(path));
        return false;
    }
    QSaveFile file(path);
    // The steps run in order and stop at the first failure. Without a successful commit the
    // temporary file is dropped and the previous file keeps its contents.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        qWarning("orvacast-vk: cannot write %s: %s",
                 qUtf8Printable(path),
                 qUtf8Printable(file.errorString()));
        return false;
    }
    return true;
}

// The lines of mimeapps.list with this program as the scheme's default handler.
QByteArray WithDefaultHandler(const QByteArray& old)
{
    const QByteArray line = QByteArray(kMimeType) + '=' + kUrlSchemeEntryName + ';';
    // Text ending in a line feed yields an empty last piece: "a\nb\n" gives "a", "b", "". Dropping
    // it keeps the final join from adding a blank line on each rewrite; empty input ends up as no
    // lines.
    QList<QByteArray> lines = old.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    int group = -1;
    // There is no break, so of several groups with this header the last is used.
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].trimmed() == kDefaultGroup)
            group = i;
    if (group < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QByteArray());
        lines.append(kDefaultGroup);
        lines.append(line);
    } else {
        int end = group + 1;
        bool replaced = false;
        // The scan stops at the next group header or the end of the list, so the same key in
        // another group is untouched. A repeated key inside this group is rewritten each time.
        for (; end < lines.size() && !lines[end].trimmed().startsWith('['); ++end) {
            const QByteArray key = lines[end].split('=').first().trimmed();
            if (key == kMimeType) {
                lines[end] = line;
                replaced = true;
            }
        }
        if (!replaced) {
            // After the group's last line that is not blank.
            int at = end;
            // With the header at 0, "a=b" at 1, a blank at 2 and "[X]" at 3, end is 3 and the line
            // goes in at 2. The bound keeps it below the header when the group is empty.
            while (at > group + 1 && lines[at - 1].trimmed().isEmpty())
                --at;
            lines.insert(at, line);
        }
    }
    return lines.join('\n') + '\n';
}

}  // namespace

QString UrlSchemeExecLine(const QString& program)
{
    if (!QFileInfo(program).isAbsolute())
        return QString();
    // A line feed in the path would end the Exec line early and start a new line in the entry.
    for (const QChar c : program)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QString();
    static const QString reserved = QStringLiteral(" \t\"'\\><~|&;$*?#()`");
    bool quote = false;
    for (const QChar c : program)
        quote = quote || reserved.contains(c);
    QString arg = program;
    if (quote) {
        QString quoted;
        for (const QChar c : program) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
                c == QLatin1Char('\\'))
                quoted += QLatin1Char('\\');
            quoted += c;
        }
        arg = QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    // Field codes start with '%'; a literal one is doubled. Then the string escapes of the file.
    arg.replace(QLatin1Char('%'), QLatin1String("%%"));
    // This must follow the quoting, whose own backslashes need doubling too: the path /a b$c
    // becomes "/a b\$c" and then "/a b\\$c".
    arg.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    // Appended last, since the doubling of '%' above would turn this field code into a literal.
    return arg + QLatin1String(" %u");
}

bool RegisterUrlScheme(const QString& program)
{
    const QString exec = UrlSchemeExecLine(program);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Checked before anything is written, so a refused path leaves no partial registration.
    if (exec.isEmpty() || data.isEmpty() || config.isEmpty()) {
        qWarning("orvacast-vk: the orva URL scheme cannot be registered for this program path");
        return false;
    }
    const QString entryPath =
        data + QStringLiteral("/applications/") + QLatin1String(kUrlSchemeEntryName);
    const QByteArray execLine = "Exec=" + exec.toUtf8();
    // Registered already for this very path (paths are case-sensitive here).
    QFile existing(entryPath);
    if (existing.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = existing.readAll().split('\n');
        if (lines.contains(execLine))
            return true;
    }
    // Collects failures: a missing or unwritable icon still lets the entry and the handler be
    // written, but the result is false.
    bool ok = true;
    // The icon, from the program's own image.
    InitAppResources();
    const QImage icon(QStringLiteral(":/WindowsIcon"));
    if (icon.isNull()) {
        qWarning("orvacast-vk: the program icon is missing");
        ok = false;
    } else {
        const QString path = data + QStringLiteral("/icons/hicolor/%1x%2/apps/%3.png")
                                        .arg(icon.width())
                                        .arg(icon.height())
                                        .arg(QLatin1String(kUrlSchemeIconName));
        QSaveFile file(path);
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !file.open(QIODevice::WriteOnly) ||
            !icon.save(&file, "PNG") || !file.commit()) {
            qWarning("orvacast-vk: cannot write %s", qUtf8Printable(path));
            ok = false;
        }
    }
    // The entry.
    const QByteArray entry = "[Desktop Entry]\n"
                             "Type=Application\n"
                             "Name=ORVACAST VK\n" +
                             execLine +
                             "\n"
                             "MimeType=x-scheme-handler/orva;\n"
                             "Icon=" +
                             QByteArray(kUrlSchemeIconName) +
                             "\n"
                             "NoDisplay=true\n";
    // WriteAside stands on the left of && so that it runs even when ok is already false.
    ok = WriteAside(entryPath, entry) && ok;
    // The default handler; every other line of the list stays.
    const QString listPath = config + QStringLiteral("/mimeapps.list");
    QByteArray old;
    QFile list(listPath);
    // A missing list is normal and counts as empty. One that exists but cannot be read ends the
    // call, because writing from an empty text would lose the user's other defaults.
    if (list.exists()) {
        if (!list.open(QIODevice::ReadOnly)) {
            qWarning("orvacast-vk: cannot read %s", qUtf8Printable(listPath));
            return false;
        }
        old = list.readAll();
        list.close();
    }
    ok = WriteAside(listPath, WithDefaultHandler(old)) && ok;
    return ok;
}
