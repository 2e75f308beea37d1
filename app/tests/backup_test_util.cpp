// Fixtures of the settings backup tests.
#include "backup_test_util.h"

#include <cstdio>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRect>
#include <QSettings>

#include "credential_store.h"
#include "ziparchive.h"

namespace backuptest {

// Makes missing parent folders first and replaces existing content. A failed mkpath isn't checked
// here; it shows up as a failed open. A short write also gives false.
bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A missing or unreadable file gives the same empty result as an empty file, so check existence
// separately where that matters.
QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Keys are paths relative to folder, so trees in two different places compare equal when their
// files match. Empty subfolders leave no trace.
QMap<QString, QByteArray> TreeBytes(const QString& folder)
{
    QMap<QString, QByteArray> out;
    const QDir root(folder);
    // Without Hidden, dot files would be left out of the comparison.
    QDirIterator it(
        folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out.insert(root.relativeFilePath(path), ReadBytes(path));
    }
    return out;
}

// Names come in archive order; an archive that cannot be opened gives an empty list, just like one
// without entries.
QStringList ArchiveNames(const QString& archive)
{
    QStringList names;
    ZipHandle* zip = ZipOpen(QFile::encodeName(archive).constData(), nullptr);
    if (zip == nullptr)
        return names;
    ZipEntry e;
    // Index -1 asks about the archive as a whole, and e.index is then the number of entries. It is
    // copied because the loop reuses e.
    const int count = ZipGetItem(zip, -1, &e) == kZipOk ? e.index : 0;
    for (int i = 0; i < count; ++i)
        if (ZipGetItem(zip, i, &e) == kZipOk)
            names << QString::fromLocal8Bit(e.name);
    ZipCloseReader(zip);
    return names;
}

// One failed entry makes the result false, but the remaining entries are still added.
bool MakeZip(const QString& archive, const QList<QPair<QString, QByteArray>>& entries)
{
    QDir().mkpath(QFileInfo(archive).absolutePath());
    ZipHandle* zip = ZipCreate(QFile::encodeName(archive).constData(), nullptr);
    if (zip == nullptr)
        return false;
    bool ok = true;
    for (const auto& [name, bytes] : entries) {
        const QByteArray entry = name.toLocal8Bit();
        if (bytes.isEmpty()) {  // a memory source must not be empty
            FILE* empty = std::tmpfile();
            // The temporary file has to stay open until the add returns; fclose then also deletes
            // it.
            ok = empty != nullptr &&
                 ZipWriterAdd(zip, entry.constData(), empty, 0, kZipStream) == kZipOk && ok;
            if (empty != nullptr)
                std::fclose(empty);
            continue;
        }
        ok = ZipWriterAdd(zip,
                          entry.constData(),
                          bytes.constData(),
                          static_cast<uint32_t>(bytes.size()),
                          kZipMemory) == kZipOk &&
             ok;
    }
    // The close comes before ok in the condition so that the writer is closed even after a failed
    // add.
    return ZipCloseWriter(zip) == kZipOk && ok;
}

// Mixes files that belong in a backup with ones that must stay out; BackedUpNames lists the
// former, so change both together.
void MakeDataFolder(const QString& folder)
{
    WriteFile(folder + QStringLiteral("/Phonebooks/local.csv"),
              "Name,Server,Protocol\r\nDesk,studio.example.org:5004,32\r\n");
    WriteFile(folder + QStringLiteral("/Phonebooks/URI.csv"),
              "encrypted,AQIDBAUGBwgJCgsMDQ4PEA==\r\n");
    WriteFile(folder + QStringLiteral("/Phonebooks/Studio-icons.zip"), "PK\x05\x06 not backed up");
    WriteFile(folder + QStringLiteral("/top.ini"), "[General]\nvalue=1\n");
    WriteFile(folder + QStringLiteral("/notes.txt"), "not backed up");
    WriteFile(folder + QStringLiteral("/ORVA.INI"), "[General]\nsecret=never\n");
}

// Sorted by character code, as the keys of TreeBytes are: "URI.csv" precedes "local.csv" because
// capitals sort first.
QStringList BackedUpNames()
{
    return {QStringLiteral("Phonebooks/URI.csv"),
            QStringLiteral("Phonebooks/local.csv"),
            QStringLiteral("top.ini")};
}

void SeedStore(QSettings* store)
{
    WriteCredential(store, QStringLiteral("Options/eDefaultPassword"), QStringLiteral("s3cret"));
    store->setValue(QStringLiteral("Geometry/MainWindow"), QRect(10, 20, 320, 480));
    // The comma inside the second entry checks that a list keeps two elements and isn't split into
    // three.
    store->setValue(QStringLiteral("Options/codecList"),
                    QStringList{QStringLiteral("G722"), QStringLiteral("Opus, stereo")});
    store->setValue(QStringLiteral("Options/pbURL"), QStringLiteral("https://x.example/?a=1&b=2"));
    store->setValue(QStringLiteral("Options/RecordPath"),
                    QStringLiteral("/home/ana/Aufnahmen Zürich \u260E"));
    store->setValue(QStringLiteral("Options/RTPPort"), 5004);
    store->beginWriteArray(QStringLiteral("AsioDrivers"));
    // QSettings counts array entries from 1 in its keys, so this gives AsioDrivers/1/Name, and
    // endArray adds AsioDrivers/size.
    store->setArrayIndex(0);
    store->setValue(QStringLiteral("Name"), QStringLiteral("JACK"));
    store->endArray();
    // A plain slash would open another group; %2F keeps the station name a single key part.
    store->setValue(QStringLiteral("LastUsed/News%2FSport"), QStringLiteral("2026-12-01"));
    store->sync();
}

// Covers subgroups too, with names relative to the store's current group, so call it with no group
// open.
QMap<QString, QVariant> StoreValues(QSettings* store)
{
    QMap<QString, QVariant> out;
    const QStringList keys = store->allKeys();
    for (const QString& key : keys)
        out.insert(key, store->value(key));
    return out;
}

}  // namespace backuptest
