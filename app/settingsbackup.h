// SettingsBackup: one zip archive with the data folder's files and a copy of every settings key,
// written and put back; and the folder copy that moves a data folder.
//
// Archive layout: one entry per data file matching the name filters, named by its path relative
// to the data folder with "/" separators (in each folder the sub-folders come before the files),
// then "settings.ini.bak" at the root: an INI file holding every key of the settings store as it
// is stored (scrambled credentials stay scrambled). A restore takes an archive only when one of
// its entry names contains "Phonebooks".
//
// Safety: a backup is written to a temporary file beside the target and replaces it only once the
// archive was created and closed (mode 0600, since it holds scrambled credentials). A restore
// unpacks every entry into a staging folder first, checks it, and only then copies the files into
// the data folder and swaps the settings: a refused archive changes nothing. No entry lands
// outside the data folder and no link is created. Names containing "orva.ini" and the active
// settings file are never written or read back.
//
// A plain object: created for one operation, configured, run once. GUI thread only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>

class QSettings;
struct ZipHandle;
struct ZipEntry;

class SettingsBackup {
public:
    // filters: name patterns separated by ";", empty parts dropped; "*.bak" is always added.
    // The main window passes "*.ini;*.csv;", a data-folder move "*.*".
    explicit SettingsBackup(const QString& filters);

    // The data folder (a trailing "/" is added) and the settings store (not owned).
    void SetDataFolder(const QString& folder);
    void SetSettingsStore(QSettings* store);

    // Each returns true when the error text is empty.
    bool Backup(const QString& archivePath);
    bool Restore(const QString& archivePath);
    // Copies a folder tree: sub-folders first, then the files matching the name filters.
    bool CopyFolder(const QString& source, const QString& target);
    // Copies one file in pieces of 10000 bytes. The source is opened before the target is
    // truncated, and a failed read or write is a failure.
    bool CopyFile(const QString& source, const QString& target);

    const QString& ErrorText() const { return error; }
    const QStringList& NameFilters() const { return nameFilters; }

    // The name of the settings copy inside the archive.
    static const char kSettingsEntry[];
    // Bounds for an archive being restored: one entry, all entries together, entry count.
    static constexpr int64_t kMaxEntryBytes = 64LL << 20;   // [bytes] 64 MiB
    static constexpr int64_t kMaxTotalBytes = 512LL << 20;  // [bytes] 512 MiB
    static constexpr int32_t kMaxEntries = 10000;

    // Opens a data file for the archive (native 8-bit path); null when it cannot. Tests replace
    // it: as root every file can be read, so an unreadable file cannot be made on disk.
    static std::function<FILE*(const QByteArray& path)> openSource;

private:
    bool AddFolder(const QString& folder, ZipHandle* zip);
    // Both return false at the first file the archive refuses (zipResult then says why).
    bool AddFile(const QString& source, const QString& name, ZipHandle* zip);
    bool CopySettings(QSettings* source, QSettings* target);
    static QString JoinPath(const QString& text, QChar c);
    // Names containing "orva.ini" (any case) and the store's own file stay out in both directions.
    bool LeftOut(const QString& absolutePath) const;
    // Unpacks every entry below staging; false when one is refused (refusal then says why,
    // unless the archive is damaged) or cannot be written.
    bool Stage(ZipHandle* zip, int count, const QString& staging);
    static QString BadNameText(const QString& name);
    // Why an entry that the reader listed is refused, or empty when it is not.
    static QString RefusedEntryText(const ZipEntry& entry, const QString& name);
    // A name as a message shows it: control characters by their code, cut after 60 characters.
    static QString ShownName(const QString& name);
    bool SettingsCopyUsable(const QString& file) const;
    bool CopyStagedFiles(const QString& staging);

    QString error;
    uint32_t zipResult = 0;  // the archive writer's answer to the last file AddFile refused
    QString refusal;         // why Stage refused the archive; empty when it is damaged
    QString dataFolder;
    QStringList nameFilters;
    QSettings* settings = nullptr;
    QDir dataDir;
};
