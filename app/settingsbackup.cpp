// Settings backup and restore over the zip writer and reader. GUI thread only.
#include "settingsbackup.h"

#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include "ziparchive.h"

const char SettingsBackup::kSettingsEntry[] = "settings.ini.bak";

std::function<FILE*(const QByteArray& path)> SettingsBackup::openSource =
    [](const QByteArray& path) { return std::fopen(path.constData(), "rb"); };

namespace {

// Texts are marked with QT_TRANSLATE_NOOP("SettingsBackup", ...) where they are written, so that
// the translation update finds them.
QString Tr(const char* text)
{
    return QCoreApplication::translate("SettingsBackup", text);
}

QByteArray NativePath(const QString& path)
{
    return QDir::toNativeSeparators(path).toLocal8Bit();
}

// Equal as written, or the same existing file.
bool SameFile(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    if (QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath()))
        return true;
    return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

// path lies strictly below folder (both cleaned, folder without its trailing "/").
bool Below(const QString& path, const QString& folder)
{
    return path.startsWith(folder + QLatin1Char('/')) && path.size() > folder.size() + 1;
}

// Creates every missing folder of path, each readable by the user only.
bool MakeFolders(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).absolutePath();
    if (parent != clean && !MakeFolders(parent))
        return false;
    return ::mkdir(clean.toLocal8Bit().constData(), 0700) == 0 || QFileInfo(clean).isDir();
}

// The sub-folders in the order the file system lists them. Linked folders are not followed: a
// link back up the tree would never end.
QStringList SubFolders(const QDir& dir)
{
    return dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted);
}

// Runs step on each name while every step so far succeeded; true when all did.
template <typename Step> bool WhileOk(const QStringList& names, Step step)
{
    for (const QString& name : names)
        if (!step(name))
            return false;
    return true;
}

}  // namespace

SettingsBackup::SettingsBackup(const QString& filters)
{
    nameFilters = filters.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    nameFilters << QStringLiteral("*.bak");
}

void SettingsBackup::SetDataFolder(const QString& folder)
{
    dataFolder = JoinPath(folder, QLatin1Char('/'));
    dataDir = QDir(dataFolder);
}

void SettingsBackup::SetSettingsStore(QSettings* store)
{
    settings = store;
}

QString SettingsBackup::JoinPath(const QString& text, QChar c)
{
    return text.endsWith(c) ? text : text + c;
}

bool SettingsBackup::LeftOut(const QString& absolutePath) const
{
    if (QFileInfo(absolutePath).fileName().contains(QLatin1String("orva.ini"), Qt::CaseInsensitive))
        return true;
    // In the portable modes the store's own file lies in the data folder. Its keys travel in
    // the settings copy; unpacking over it would fight the copy.
    return settings != nullptr && SameFile(absolutePath, settings->fileName());
}

// ---- Backup

bool SettingsBackup::Backup(const QString& archivePath)
{
    error.clear();
    if (settings == nullptr) {
        error = Tr(QT_TRANSLATE_NOOP("SettingsBackup", "SET inisettings actpath FIRST"));
        return false;
    }
    const QFileInfo target(archivePath);
    QDir().mkpath(target.absolutePath());
    // The archive grows in a temporary file beside the target, so that a backup which cannot be
    // written leaves the previous one as it was. QTemporaryFile creates it with mode 0600.
    QTemporaryFile partial(target.absolutePath() + QLatin1String("/.") + target.fileName() +
                           QLatin1String(".XXXXXX"));
    partial.setAutoRemove(false);
    ZipHandle* zip = nullptr;
    if (partial.open()) {
        partial.close();
        zip = ZipCreate(NativePath(partial.fileName()).constData(), nullptr);
    }
    if (zip == nullptr) {
        if (!partial.fileName().isEmpty())
            QFile::remove(partial.fileName());
        error =
            Tr(QT_TRANSLATE_NOOP("SettingsBackup", "Cannot create archive %1")).arg(archivePath);
        return false;
    }

    if (!AddFolder(dataFolder, zip))
        error = Tr(QT_TRANSLATE_NOOP("SettingsBackup",
                                     "Archive error %1, Cannot backup settings to %2"))
                    .arg(QString::number(zipResult), archivePath);

    QTemporaryDir copyDir;  // mode 0700, removed with its file
    const QString copyFile = copyDir.filePath(QLatin1String(kSettingsEntry));
    bool copied = false;
    if (copyDir.isValid()) {
        QSettings copy(copyFile, QSettings::IniFormat);
        copied = CopySettings(settings, &copy);
    }
    if (!copied)
        error = Tr(QT_TRANSLATE_NOOP("SettingsBackup", "Cannot create settings %1")).arg(copyFile);
    else if (!AddFile(copyFile, QLatin1String(kSettingsEntry), zip))
        error = Tr(QT_TRANSLATE_NOOP("SettingsBackup", "Archive error %1, Cannot backup %2"))
                    .arg(QString::number(zipResult), copyFile);
    QFile::remove(copyFile);

    const uint32_t closed = ZipIsReader(zip) ? ZipCloseReader(zip) : ZipCloseWriter(zip);
    if (closed != kZipOk) {
        error += Tr(QT_TRANSLATE_NOOP("SettingsBackup", "Cannot close the archive"));
        QFile::remove(partial.fileName());
    } else if (std::rename(NativePath(partial.fileName()).constData(),
                           NativePath(target.absoluteFilePath()).constData()) != 0) {
        QFile::remove(partial.fileName());
        error +=
            Tr(QT_TRANSLATE_NOOP("SettingsBackup", "Cannot create archive %1")).arg(archivePath);
    }
    return error.isEmpty();
}

bool SettingsBackup::AddFolder(const QString& folder, ZipHandle* zip)
{
    QDir dir(folder);
    if (!dir.exists())
        return true;
    const bool atRoot = QDir::cleanPath(folder) == QDir::cleanPath(dataFolder);
    return WhileOk(SubFolders(dir),
                   [&](const QString& name) {
                       return AddFolder(JoinPath(folder + name, QLatin1Char('/')), zip);
                   }) &&
           WhileOk(dir.entryList(nameFilters, QDir::Files, QDir::Unsorted),
                   [&](const QString& name) {
                       const QString path = folder + name;
                       // An old settings copy at the root would collide with the new one.
                       if (LeftOut(path) || (atRoot && name == QLatin1String(kSettingsEntry)))
                           return true;
                       return AddFile(path, dataDir.relativeFilePath(path), zip);
                   });
}

bool SettingsBackup::AddFile(const QString& source, const QString& name, ZipHandle* zip)
{
    FILE* in = openSource(NativePath(source));
    uint32_t result = kZipOpenFailed;
    if (in != nullptr) {
        result = ZipWriterAdd(zip, NativePath(name).constData(), in, 0, kZipStream);
        std::fclose(in);
    }
    zipResult = result;
    return result == kZipOk;
}

bool SettingsBackup::CopySettings(QSettings* source, QSettings* target)
{
    const QStringList keys = source->allKeys();
    if (keys.isEmpty())
        return false;
    // value() and setValue() keep each value's stored form: a rectangle stays "@Rect(...)", a
    // list a list, and a scrambled credential its scrambled text.
    for (const QString& key : keys)
        target->setValue(key, source->value(key));
    target->sync();
    return target->status() == QSettings::NoError;
}

// ---- Restore

bool SettingsBackup::Restore(const QString& archivePath)
{
    error.clear();
    if (settings == nullptr) {
        error = Tr(QT_TRANSLATE_NOOP("SettingsBackup", "SET inisettings datapath actpath FIRST"));
        return false;
    }
    ZipHandle* zip = ZipOpen(NativePath(archivePath).constData(), nullptr);
    int count = 0;
    if (zip != nullptr) {
        const ZipLimits limits{kMaxEntryBytes, kMaxTotalBytes, kMaxEntries};
        ZipSetReaderLimits(zip, &limits);
        ZipEntry entry;
        const uint32_t listed = ZipGetItem(zip, -1, &entry);
        if (listed == kZipOverLimit) {
            // An archive that is whole, but holds more than a backup ever does.
            ZipCloseReader(zip);
            error = Tr(QT_TRANSLATE_NOOP(
                           "SettingsBackup",
                           "The archive holds more than %1 entries. Nothing was restored."))
                        .arg(kMaxEntries);
            return false;
        }
        if (listed == kZipOk)
            count = entry.index;
    }
    bool found = false;
    for (int i = 0; i < count && !found; ++i) {
        ZipEntry entry;
        if (ZipGetItem(zip, i, &entry) != kZipOk)
            break;
        found = QString::fromLocal8Bit(entry.name).contains(QLatin1String("Phonebooks"));
    }
    if (!found) {
        if (zip != nullptr)
            ZipCloseReader(zip);
        error = Tr(QT_TRANSLATE_NOOP("SettingsBackup", "Not a orva backup archive !"));
        return false;
    }

    // Every entry goes into a staging folder first; the data folder and the store change only
    // once the whole archive was read and its settings copy is usable. Beside the data folder
    // the staging folder lies on the same file system, whatever the size of the temporary one.
    const QString parent = QFileInfo(QDir::cleanPath(dataFolder)).absolutePath();
    std::unique_ptr<QTemporaryDir> staging =
        std::make_unique<QTemporaryDir>(parent + QLatin1String("/.orvacast-restore-XXXXXX"));
    if (!staging->isValid())
        staging = std::make_unique<QTemporaryDir>();
    refusal.clear();
    const bool staged = staging->isValid() && Stage(zip, count, staging->path());
    ZipCloseReader(zip);
    if (!staged) {
        error = refusal.isEmpty() ? Tr(QT_TRANSLATE_NOOP("SettingsBackup", "Corrupt zip archive"))
                                  : refusal;
        return false;
    }
    const QString stagedSettings = staging->filePath(QLatin1String(kSettingsEntry));
    if (!SettingsCopyUsable(stagedSettings) || !CopyStagedFiles(staging->path())) {
        error = Tr(QT_TRANSLATE_NOOP("SettingsBackup", "Cannot restore settings from %1"))
                    .arg(dataFolder);
        return false;
    }
    {
        QSettings copy(stagedSettings, QSettings::IniFormat);
        settings->clear();
        settings->sync();
        if (!CopySettings(&copy, settings))
            error = Tr(QT_TRANSLATE_NOOP("SettingsBackup", "Cannot restore settings from %1"))
                        .arg(dataFolder);
    }
    QFile::remove(dataFolder + QLatin1String(kSettingsEntry));
    return error.isEmpty();
}

QString SettingsBackup::BadNameText(const QString& name)
{
    return Tr(QT_TRANSLATE_NOOP(
                  "SettingsBackup",
                  "The archive holds an entry whose name leads out of the data folder: %1. Nothing "
                  "was restored."))
        .arg(name);
}

QString SettingsBackup::ShownName(const QString& name)
{
    // A control character is shown by its code, so that the text shows the name as stored
    // and an escape sequence in it does nothing; a very long name is cut.
    constexpr int kShownChars = 60;
    QString shown;
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            shown += QStringLiteral("\\x") +
                     QString::number(c.unicode(), 16).rightJustified(2, QLatin1Char('0')).toUpper();
        else
            shown += c;
    }
    return shown.size() > kShownChars ? shown.left(kShownChars) + QChar(0x2026) : shown;
}

QString SettingsBackup::RefusedEntryText(const ZipEntry& entry, const QString& name)
{
    if (entry.isLink != 0)
        return Tr(QT_TRANSLATE_NOOP("SettingsBackup",
                                    "The archive holds a symbolic link (%1), which no backup "
                                    "holds. Nothing was restored."))
            .arg(ShownName(name));
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            return Tr(QT_TRANSLATE_NOOP("SettingsBackup",
                                        "The archive holds an entry whose name contains a control "
                                        "character: %1. Nothing was restored."))
                .arg(ShownName(name));
    }
    for (const QString& part : name.split(QLatin1Char('/'))) {
        if (NativePath(part).size() > NAME_MAX)
            return Tr(QT_TRANSLATE_NOOP("SettingsBackup",
                                        "The archive holds an entry whose name is too long for the "
                                        "file system: %1. Nothing was restored."))
                .arg(ShownName(name));
    }
    return QString();
}

bool SettingsBackup::Stage(ZipHandle* zip, int count, const QString& staging)
{
    const QString root = QDir::cleanPath(staging);
    for (int i = 0; i < count; ++i) {
        ZipEntry entry;
        const uint32_t listed = ZipGetItem(zip, i, &entry);
        if (listed == kZipUnsafeName)
            refusal = Tr(QT_TRANSLATE_NOOP(
                "SettingsBackup",
                "The archive holds an entry whose name is not allowed (empty, too long, "
                "or leading out of the data folder). Nothing was restored."));
        if (listed != kZipOk)
            return false;
        const QString name =
            QString::fromLocal8Bit(entry.name).replace(QLatin1Char('\\'), QLatin1Char('/'));
        // Links, control characters and names over the file system's limit: no backup holds
        // them, and a name that cannot be created would fail only half-way.
        refusal = RefusedEntryText(entry, name);
        if (!refusal.isEmpty())
            return false;
        if (LeftOut(dataFolder + name))
            continue;
        const QString target = QDir::cleanPath(root + QLatin1Char('/') + name);
        if (!Below(target, root)) {
            refusal = BadNameText(name);
            return false;
        }
        if ((entry.attributes & 0xF000) == 0x4000) {
            if (!MakeFolders(target))
                return false;
            continue;
        }
        if (!MakeFolders(QFileInfo(target).absolutePath()))
            return false;
        const uint32_t result = ZipUnzipItem(zip, i, NativePath(target).constData());
        if (result == kZipOverLimit) {
            refusal =
                entry.uncompressedSize > kMaxEntryBytes
                    ? Tr(QT_TRANSLATE_NOOP(
                             "SettingsBackup",
                             "The archive entry %1 is larger than %2 MiB. Nothing was restored."))
                          .arg(name)
                          .arg(kMaxEntryBytes >> 20)
                    : Tr(QT_TRANSLATE_NOOP(
                             "SettingsBackup",
                             "The archive's entries together are larger than %1 MiB. Nothing "
                             "was restored."))
                          .arg(kMaxTotalBytes >> 20);
            return false;
        }
        if (result == kZipUnsafeName) {
            refusal = BadNameText(name);
            return false;
        }
        if (result != kZipOk)
            return false;
    }
    return true;
}

bool SettingsBackup::SettingsCopyUsable(const QString& file) const
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    if (in.readAll().contains('\0'))
        return false;  // not an INI text
    in.close();
    QSettings copy(file, QSettings::IniFormat);
    return copy.status() == QSettings::NoError && !copy.allKeys().isEmpty();
}

bool SettingsBackup::CopyStagedFiles(const QString& staging)
{
    const QDir stagingDir(staging);
    const QString root = QDir::cleanPath(dataFolder);
    if (!MakeFolders(root))
        return false;
    QDirIterator it(staging, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString name = stagingDir.relativeFilePath(source);
        if (name == QLatin1String(kSettingsEntry))
            continue;
        const QString target = QDir::cleanPath(root + QLatin1Char('/') + name);
        if (!Below(target, root) || !MakeFolders(QFileInfo(target).absolutePath()))
            return false;
        // A file keeps the mode of the one it replaces; a new one is for its user only, as the
        // phonebooks are. Beside the data folder the staged file moves in with one rename; a
        // staging folder on another file system is copied.
        const QFileInfo existing(target);
        QFile::setPermissions(source,
                              existing.exists() ? existing.permissions()
                                                : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (std::rename(NativePath(source).constData(), NativePath(target).constData()) == 0)
            continue;
        if (!existing.exists()) {
            const int fd = ::open(NativePath(target).constData(), O_WRONLY | O_CREAT, 0600);
            if (fd >= 0)
                ::close(fd);
        }
        if (!CopyFile(source, target))
            return false;
    }
    return true;
}

// ---- Folder copy

bool SettingsBackup::CopyFolder(const QString& source, const QString& target)
{
    if (SameFile(source, target))
        return true;
    const bool made = QDir().mkpath(target);
    QDir dir(source);
    if (!dir.exists())
        return made;
    if (!made)
        return false;
    const QString from = JoinPath(source, QLatin1Char('/'));
    const QString to = JoinPath(target, QLatin1Char('/'));
    return WhileOk(SubFolders(dir),
                   [&](const QString& name) {
                       return CopyFolder(JoinPath(from + name, QLatin1Char('/')),
                                         JoinPath(to + name, QLatin1Char('/')));
                   }) &&
           WhileOk(dir.entryList(nameFilters, QDir::Files, QDir::Unsorted),
                   [&](const QString& name) { return CopyFile(from + name, to + name); });
}

bool SettingsBackup::CopyFile(const QString& source, const QString& target)
{
    if (SameFile(source, target))
        return true;
    // The source first: a source that cannot be read must not cost the target its contents.
    QFile in(source);
    QFile out(target);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error = out.errorString() + QLatin1Char('\n') + in.errorString();
        return false;
    }
    char piece[10000];
    for (;;) {
        const qint64 n = in.read(piece, sizeof piece);
        if (n < 0) {
            error = in.errorString();
            return false;
        }
        if (n == 0)
            break;
        if (out.write(piece, n) != n) {
            error = out.errorString();
            return false;
        }
    }
    if (!out.flush()) {
        error = out.errorString();
        return false;
    }
    return true;
}
