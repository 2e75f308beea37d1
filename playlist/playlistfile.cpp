// PlaylistFile: reading and writing ".opl" playlists through QSettings. GUI thread only.
#include "playlistfile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>

namespace {

// Turns an INI playlist into an allocated array of item records and back. Load fills the array
// from the file; Create and SetItems check and copy the caller's records, swap them in and save.
// RenameItems changes paths in memory only, so SaveNames or Save has to follow before the file
// changes. Both saves start with CanSave and end with Synced, and need the settings object that
// Load or Create bound. A refusal leaves its text in error_ until the next call that loads,
// changes or saves.
constexpr int kDisplayNameUnits = int(sizeof(PlaylistItem::displayName) / sizeof(char16_t));

QString Tr(const char* text)
{
    return QCoreApplication::translate("PlaylistFile", text);
}

QString ItemKey(int i, const char* key)
{
    return QStringLiteral("item_%1/%2").arg(i).arg(QLatin1String(key));
}

// The slashes nest a part's group inside its item's group, so parts do not show among the
// top-level groups, and removing an item's group takes its parts with it.
QString PartKey(int i, int k, const char* key)
{
    return QStringLiteral("item_%1/part_%2/%3").arg(i).arg(k).arg(QLatin1String(key));
}

// "item 3 (take.wav)": the 1-based place and the file name, for the error texts.
QString ItemLabel(int i, const QString& path)
{
    return Tr("item %1 (%2)").arg(i + 1).arg(QFileInfo(path).fileName());
}

bool IsItemGroup(const QString& group)
{
    // Digits are required up to the end: "size" or "item_1b" is neither counted by Load nor
    // removed by Save.
    static const QRegularExpression re(QStringLiteral("^item_[0-9]+$"));
    return re.match(group).hasMatch();
}

// Bytes before the terminator, or kWavPathBytes when the field holds none.
size_t PathBytes(const PlaylistItem& item)
{
    return strnlen(item.path, kWavPathBytes);
}

// A stored count or frame number: a number in 0..INT32_MAX, anything else def.
int32_t ReadFrames(const QVariant& v, int32_t def)
{
    bool ok = false;
    const qlonglong x = v.toLongLong(&ok);
    if (!ok)
        return def;
    // Clamped before the narrowing cast: -5 gives 0 and 3000000000 gives 2147483647, not def.
    return int32_t(std::clamp<qlonglong>(x, 0, std::numeric_limits<int32_t>::max()));
}

}  // namespace

void SetItemDisplayName(PlaylistItem* item, const QString& name)
{
    int n = std::min<int>(name.size(), kDisplayNameUnits - 1);
    // When the last unit that fits is the first half of a surrogate pair, it is dropped as well,
    // since its second half would be cut off.
    if (n > 0 && n < name.size() && name.at(n - 1).isHighSurrogate())
        --n;
    std::memcpy(item->displayName, name.utf16(), size_t(n) * sizeof(char16_t));
    item->displayName[n] = 0;
}

QString ItemDisplayName(const PlaylistItem& item)
{
    int n = 0;
    // The bound covers a field without a terminator: then all of its units are the name.
    while (n < kDisplayNameUnits && item.displayName[n] != 0)
        ++n;
    return QString::fromUtf16(item.displayName, n);
}

PlaylistFile::PlaylistFile() = default;

PlaylistFile::~PlaylistFile()
{
    delete settings;
    FreeItems();
}

void PlaylistFile::FreeItems()
{
    for (int i = 0; i < count && items != nullptr; ++i)
        FreePlaylistItem(&items[i]);
    std::free(items);
    items = nullptr;
    // With items null and count 0 a second call does nothing, so Load and the destructor can call
    // this in any state.
    count = 0;
}

QString PlaylistFile::Folder() const
{
    return settings != nullptr ? QFileInfo(settings->fileName()).absolutePath() : QString();
}

int PlaylistFile::Load(QString path, bool keepMissing)
{
    error_.clear();
    delete settings;
    settings = nullptr;
    FreeItems();
    settings = new QSettings(path, QSettings::IniFormat);

    const QVariant size = settings->value(QStringLiteral("size/size"), 0);
    bool ok = false;
    const int n = size.toInt(&ok);
    // A missing size key reads as 0, so a new or empty file is an empty playlist without an error,
    // while a text such as "abc" is refused below.
    if (ok && n == 0)
        return 0;
    if (!ok || n < 0) {
        error_ = Tr("The playlist's item count \"%1\" is not a count.").arg(size.toString());
        return 0;
    }
    // Every announced item needs a group of its own: a larger count is a damaged file, refused
    // before anything is allocated for it.
    const QStringList groups = settings->childGroups();
    const int present = int(std::count_if(groups.begin(), groups.end(), IsItemGroup));
    // Only the number of groups is compared, not their indices: size 2 with item_0 and item_5
    // passes here, and ReadItem then refuses index 1 for its empty name.
    if (n > present) {
        error_ = Tr("The playlist announces %1 items but holds %2.").arg(n).arg(present);
        return 0;
    }
    items = static_cast<PlaylistItem*>(std::calloc(size_t(n), sizeof(PlaylistItem)));
    if (items == nullptr) {
        error_ = Tr("There is no memory for %1 items.").arg(n);
        return 0;
    }
    // Set before the reading, so that FreeItems walks the whole array when an item fails; the
    // records not reached yet are still zero from calloc.
    count = n;
    for (int i = 0; i < n; ++i) {
        if (!ReadItem(i, keepMissing, &items[i])) {
            FreeItems();
            return 0;
        }
    }
    return count;
}

bool PlaylistFile::ReadItem(int i, bool keepMissing, PlaylistItem* item)
{
    const QString name = settings->value(ItemKey(i, "name")).toString();
    if (name.isEmpty()) {
        error_ = Tr("Item %1 of the playlist has no file name.").arg(i + 1);
        return false;
    }
    // For a playlist in /show the name "../audio/x.wav" becomes "/audio/x.wav". The cleaning
    // matters later: RenameItems and Contains compare paths as plain text.
    const QString resolved =
        QDir::isAbsolutePath(name) ? name : QDir::cleanPath(Folder() + QLatin1Char('/') + name);
    if (!SetPlaylistItemPath(item, QFile::encodeName(resolved).constData())) {
        error_ = Tr("The path of %1 is too long.").arg(ItemLabel(i, resolved));
        return false;
    }
    if (!keepMissing && !QFileInfo::exists(resolved)) {
        error_ = Tr("The file of %1 is missing.").arg(ItemLabel(i, resolved));
        return false;
    }
    const QString friendly = settings->value(ItemKey(i, "friendly-name")).toString();
    if (!friendly.isEmpty())
        SetItemDisplayName(item, friendly);
    // Read before the parts, because a part without an end takes this value.
    item->totalFrames = ReadFrames(settings->value(ItemKey(i, "total"), 0), 0);

    // Files written before the part count was kept hold one part that counts: part 0. The count
    // is believed only as far as part groups are present.
    int parts = 1;
    const QVariant stored = settings->value(ItemKey(i, "parts"));
    if (stored.isValid()) {
        settings->beginGroup(QStringLiteral("item_%1").arg(i));
        const QStringList groups = settings->childGroups();
        // The group has to be closed before the parts are read: PartKey gives full keys, which
        // would otherwise be looked up below item_%1 a second time.
        settings->endGroup();
        int present = 0;
        while (groups.contains(QStringLiteral("part_%1").arg(present)))
            ++present;
        // Parts count only as an unbroken run from part_0: with part_0, part_1 and part_3 present,
        // a stored 5 gives 2. A stored 0 gives 1, so an item saved without parts comes back with
        // one that covers the whole file: its missing start becomes 0 and its missing end
        // totalFrames.
        parts = std::clamp(stored.toInt(), 1, std::max(present, 1));
    }
    item->parts = static_cast<PlaylistPart*>(std::calloc(size_t(parts), sizeof(PlaylistPart)));
    if (item->parts == nullptr) {
        error_ = Tr("There is no memory for the parts of %1.").arg(ItemLabel(i, resolved));
        return false;
    }
    item->partCount = parts;
    for (int k = 0; k < parts; ++k) {
        const int start = settings->value(PartKey(i, k, "start"), -1).toInt();
        const int32_t end = ReadFrames(settings->value(PartKey(i, k, "end"), 0), 0);
        item->parts[k].start = std::max(start, 0);
        // The 0 that stands for the whole file is resolved here: with a total of 48000 an end of 0
        // becomes 48000, and the next Save writes 48000.
        item->parts[k].end = end != 0 ? end : item->totalFrames;
    }
    return true;
}

bool PlaylistFile::Create(QString path, int n, PlaylistItem* source)
{
    delete settings;
    // The binding changes even when SetItems then refuses: the former items stay in memory, now
    // bound to the new path.
    settings = new QSettings(path, QSettings::IniFormat);
    return SetItems(source, n);
}

bool PlaylistFile::SetItems(PlaylistItem* source, int n)
{
    error_.clear();
    // Zero items with a null source is allowed: it empties the playlist and saves it.
    if (n < 0 || (n > 0 && source == nullptr)) {
        error_ = Tr("No items were given.");
        return false;
    }
    for (int i = 0; i < n; ++i) {
        const size_t bytes = PathBytes(source[i]);
        const QString path =
            QFile::decodeName(QByteArray(source[i].path, int(std::min<size_t>(bytes, 255))));
        if (bytes == 0) {
            error_ = Tr("Item %1 of the playlist has no file name.").arg(i + 1);
            return false;
        }
        // PathBytes returns kWavPathBytes for a field without a terminator, so this also catches
        // an unterminated path.
        if (bytes >= size_t(kWavPathBytes)) {
            error_ = Tr("The path of %1 is too long.").arg(ItemLabel(i, path));
            return false;
        }
    }
    // Copies first: source may be this playlist's own array.
    PlaylistItem* copy = nullptr;
    if (n > 0) {
        copy = static_cast<PlaylistItem*>(std::calloc(size_t(n), sizeof(PlaylistItem)));
        if (copy == nullptr) {
            error_ = Tr("There is no memory for %1 items.").arg(n);
            return false;
        }
    }
    for (int i = 0; i < n; ++i) {
        const PlaylistItem& from = source[i];
        PlaylistItem& to = copy[i];
        // The extra byte is the terminator, which the check above has shown to lie inside the
        // field.
        std::memcpy(to.path, from.path, PathBytes(from) + 1);
        std::memcpy(to.displayName, from.displayName, sizeof(to.displayName));
        to.displayName[kDisplayNameUnits - 1] = 0;
        to.totalFrames = from.totalFrames;
        // A null parts pointer counts as no parts whatever partCount says, so the copy's pointer
        // and count agree.
        const int parts = from.parts != nullptr ? std::max(from.partCount, 0) : 0;
        if (parts > 0) {
            to.parts =
                static_cast<PlaylistPart*>(std::malloc(size_t(parts) * sizeof(PlaylistPart)));
            if (to.parts == nullptr) {
                // Copies 0 to i are released, then their array. The playlist's own items have not
                // been touched yet and stay as they were.
                for (int j = 0; j <= i; ++j)
                    FreePlaylistItem(&copy[j]);
                std::free(copy);
                error_ = Tr("There is no memory for the parts of %1.")
                             .arg(ItemLabel(i, QFile::decodeName(from.path)));
                return false;
            }
            std::memcpy(to.parts, from.parts, size_t(parts) * sizeof(PlaylistPart));
            to.partCount = parts;
        }
    }
    // If source was this playlist's own array, the caller's pointer is dead from here on and items
    // has to be used instead.
    FreeItems();
    items = copy;
    count = n;
    // The new items are in place before the save, so false from here means that memory has changed
    // although the file may not have.
    return Save();
}

bool PlaylistFile::CanSave()
{
    error_.clear();
    if (settings == nullptr) {
        error_ = Tr("No playlist file is open.");
        return false;
    }
    // An empty name would end every later load at this item.
    for (int i = 0; i < count; ++i) {
        // Checked again although Load and SetItems let no such path through, because items is
        // public and can be changed from outside.
        const size_t bytes = PathBytes(items[i]);
        if (bytes == 0 || bytes >= size_t(kWavPathBytes)) {
            error_ = bytes == 0 ? Tr("Item %1 of the playlist has no file name.").arg(i + 1)
                                : Tr("The path of item %1 is too long.").arg(i + 1);
            return false;
        }
    }
    return true;
}

QString PlaylistFile::StoredName(const QDir& folder, int i) const
{
    const QString path = QFile::decodeName(items[i].path);
    // The reverse of ReadItem's resolving: /show/audio/a.wav in a playlist in /show is stored as
    // "audio/a.wav", so the folder can be moved together with its files.
    const QString name = folder.relativeFilePath(path);
    return name.isEmpty() ? path : name;  // the playlist's own folder: its relative name is empty
}

bool PlaylistFile::Synced()
{
    // On disk before returning: the live player opens the playlist right after the editor saved.
    settings->sync();
    if (settings->status() != QSettings::NoError) {
        error_ = Tr("The playlist \"%1\" could not be written.").arg(settings->fileName());
        return false;
    }
    return true;
}

bool PlaylistFile::SaveNames()
{
    if (!CanSave())
        return false;
    const QDir folder(Folder());
    for (int i = 0; i < count; ++i) {
        const QString key = ItemKey(i, "name");
        const QString name = StoredName(folder, i);
        // Item i goes to group item_i and size/size is left alone, so the array must still match
        // the file in count and order. An absolute name in the file differs from its relative form
        // and is rewritten too, renamed or not.
        if (settings->value(key).toString() != name)
            settings->setValue(key, name);
    }
    return Synced();
}

bool PlaylistFile::Save()
{
    if (!CanSave())
        return false;
    // Item groups of an earlier, longer or differently parted version go, so no stale key is
    // read back by a reader that believes more parts.
    const QStringList groups = settings->childGroups();
    for (const QString& group : groups) {
        // Only item groups go; any other group in the file is kept.
        if (IsItemGroup(group))
            settings->remove(group);
    }
    const QDir folder(Folder());
    settings->setValue(QStringLiteral("size/size"), count);
    for (int i = 0; i < count; ++i) {
        const PlaylistItem& item = items[i];
        settings->setValue(ItemKey(i, "name"), StoredName(folder, i));
        settings->setValue(ItemKey(i, "friendly-name"), ItemDisplayName(item));
        settings->setValue(ItemKey(i, "total"), uint(item.totalFrames));
        const int parts = item.parts != nullptr ? std::max(item.partCount, 0) : 0;
        settings->setValue(ItemKey(i, "parts"), parts);
        for (int k = 0; k < parts; ++k) {
            settings->setValue(PartKey(i, k, "start"), uint(item.parts[k].start));
            settings->setValue(PartKey(i, k, "end"), uint(item.parts[k].end));
        }
    }
    return Synced();
}

bool PlaylistFile::RenameItems(QString oldPath, QString newPath)
{
    error_.clear();
    int first = -1;
    for (int i = 0; i < count && first < 0; ++i) {
        // An exact comparison of text: oldPath must be spelled as the record holds it, in full and
        // cleaned.
        if (QFile::decodeName(items[i].path) == oldPath)
            first = i;
    }
    // A path found nowhere is no refusal: the result is false with an empty error(), whatever
    // newPath is.
    if (first < 0)
        return false;
    const QByteArray encoded = QFile::encodeName(newPath);
    // A zero byte inside would end the stored path early, and a length of kWavPathBytes would
    // leave no room for the terminator.
    if (encoded.isEmpty() || encoded.contains('\0') || encoded.size() >= kWavPathBytes) {
        error_ = encoded.isEmpty()
                     ? Tr("Item %1 of the playlist would have no file name.").arg(first + 1)
                     : Tr("The new path of %1 is too long.").arg(ItemLabel(first, oldPath));
        return false;
    }
    for (int i = first; i < count; ++i) {
        if (QFile::decodeName(items[i].path) == oldPath)
            SetPlaylistItemPath(&items[i], encoded.constData());
    }
    return true;
}

bool PlaylistFile::Contains(QString path) const
{
    for (int i = 0; i < count; ++i) {
        // Another spelling of the same file, such as a relative path, is not found.
        if (QFile::decodeName(items[i].path) == path)
            return true;
    }
    return false;
}
