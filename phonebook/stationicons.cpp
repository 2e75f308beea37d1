// Station icons from zip archives, extracted into memory with the reader's bounds set.
// GUI thread only.
#include "stationicons.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QtGlobal>

#include "choosestation.h"
#include "ziparchive.h"

// Fills and reads a cache of icons keyed by bare file name. UnpackStationIcons derives the archive
// name from a phonebook's file name, LoadStationIconArchive unzips the entries one by one into
// memory, and LoadStationIconData checks, decodes and stores each image; LoadStationIcon feeds a
// single file into the same last step. Since folders are dropped from the key, a later image with
// the same base name replaces the earlier one, whichever archive it came from.
QMap<QString, QIcon> stationIconCache;

namespace {

QString BaseName(const QString& path)
{
    const int backslash = path.lastIndexOf(QLatin1Char('\\'));
    if (backslash >= 0)
        return path.mid(backslash + 1);
    // Without a "/" lastIndexOf gives -1, so mid(0) returns the whole text. A path ending in a
    // separator gives an empty name, which LoadStationIconData refuses.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

}  // namespace

bool LoadStationIconData(const QString& key, const QByteArray& bytes)
{
    if (key.isEmpty() || bytes.isEmpty())
        return false;
    // QBuffer needs a non-const array. The copy shares its data with bytes until one of them is
    // written to, and the buffer is only read.
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The header decides before a pixel is decoded: a few bytes may claim a huge image.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxIconSide || size.height() > kMaxIconSide) {
        qWarning("station icons: %s refused (size %dx%d)",
                 qUtf8Printable(key),
                 size.width(),
                 size.height());
        return false;
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        qWarning("station icons: %s is no readable image", qUtf8Printable(key));
        return false;
    }
    const QPixmap pixmap = QPixmap::fromImage(image);
    QIcon icon(pixmap);
    // Without a pixmap of its own for the disabled mode, Qt would generate a greyed one from the
    // normal image.
    icon.addPixmap(pixmap, QIcon::Disabled, QIcon::Off);
    stationIconCache.insert(key, icon);
    return true;
}

bool LoadStationIcon(const QString& path)
{
    QFile file(path);
    // The size is compared before readAll, so a file over the bound is never read into memory.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly) ||
        file.size() > kMaxIconEntryBytes)
        return false;
    return LoadStationIconData(BaseName(path), file.readAll());
}

int LoadStationIconArchive(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return 0;
    ZipHandle* zip = ZipOpen(QFile::encodeName(path).constData(), nullptr);
    if (zip == nullptr)
        return 0;
    const ZipLimits limits{kMaxIconEntryBytes, kMaxIconArchiveBytes, kMaxIconEntries};
    ZipSetReaderLimits(zip, &limits);
    ZipEntry entry;
    int loaded = 0;
    int skipped = 0;
    // Index -1 asks about the archive as a whole: entry.index then holds the number of entries,
    // which bounds the loop below.
    uint32_t result = ZipGetItem(zip, -1, &entry);
    const int count = result == kZipOk ? entry.index : 0;
    if (result != kZipOk)
        qWarning("station icons: %s not read: %s", qUtf8Printable(path), ZipResultText(result));
    for (int i = 0; i < count; ++i) {
        result = ZipGetItem(zip, i, &entry);
        // The size must pass before the buffer below is allocated from it, so one entry takes at
        // most 1048576 bytes.
        if (result != kZipOk || (entry.attributes & 0x4000) != 0 || entry.uncompressedSize <= 0 ||
            entry.uncompressedSize > kMaxIconEntryBytes) {
            ++skipped;
            continue;
        }
        QByteArray bytes(entry.uncompressedSize, Qt::Uninitialized);
        result = ZipReaderUnzip(zip, i, bytes.data(), uint32_t(bytes.size()), kZipMemory);
        // The buffer starts uninitialized, so it is decoded only after the unzip has succeeded;
        // the order of the two tests matters.
        if (result != kZipOk ||
            !LoadStationIconData(BaseName(QString::fromUtf8(entry.name)), bytes)) {
            ++skipped;
            continue;
        }
        ++loaded;
    }
    ZipCloseReader(zip);
    if (skipped > 0)
        qWarning("station icons: %s: %d entries skipped", qUtf8Printable(path), skipped);
    // Counts entries, not cache keys: "a/x.png" and "b/x.png" count as 2 but leave one icon,
    // "x.png".
    return loaded;
}

QIcon StationIcon(const QString& name)
{
    if (name.isEmpty())
        return QIcon();
    // value() returns an empty icon for an unknown name without inserting it, as operator[] would.
    return stationIconCache.value(name);
}

QString choosestation::IconsZipName(const QString& name)
{
    // Without ".csv" the archive name would be the phonebook's own.
    if (!name.contains(QLatin1String(".csv")))
        return QString();
    QString zipName = name;
    // "local.csv" becomes "local-icons.zip". The match is case-sensitive.
    return zipName.replace(QLatin1String(".csv"), QLatin1String("-icons.zip"));
}

int choosestation::UnpackStationIcons(const QString& name)
{
    const QString zipName = IconsZipName(name);
    if (zipName.isEmpty())
        return 0;
    // The two parts are joined without a separator, so phonebookFolder has to end with one.
    return LoadStationIconArchive(phonebookFolder + zipName);
}
