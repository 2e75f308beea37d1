// Station icons: a process-wide cache from icon file name to icon, filled from the zip archive
// that travels beside a phonebook file. Images are read in memory: nothing is written to disk.
// GUI thread only (QIcon and QPixmap need the application object).
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QMap>
#include <QString>

// Icon file name (no folder) -> icon. Entries are added or replaced, never removed.
extern QMap<QString, QIcon> stationIconCache;

// Icons archive bounds: archives come from phonebook servers.
constexpr qint64 kMaxIconEntryBytes = 1024 * 1024;         // one image file
constexpr qint64 kMaxIconArchiveBytes = 16 * 1024 * 1024;  // every entry read from one archive
constexpr int kMaxIconEntries = 1000;                      // entries in one archive
constexpr int kMaxIconSide = 1024;                         // [px] width and height, from the header

// Adds the image in bytes to the cache under key, also for the disabled mode. The header is read
// first: an image whose size cannot be read, or that is wider or taller than kMaxIconSide, is
// refused before it is decoded. Returns false, changing nothing, for an empty key or a refused
// or unreadable image.
bool LoadStationIconData(const QString& key, const QByteArray& bytes);

// Loads one image file (at most kMaxIconEntryBytes) into the cache under the part of path after
// its last "\" or, without one, its last "/".
bool LoadStationIcon(const QString& path);

// Loads every image entry of the zip archive at path into the cache, each under the base name of
// its entry, within the bounds above. Entries with unsafe names, over the bounds or not images
// are skipped; an archive over the entry count, or one that does not open, gives nothing.
// Returns the number of icons loaded.
int LoadStationIconArchive(const QString& path);

// The cached icon of a station's icon name; an empty icon for an empty or unknown name.
QIcon StationIcon(const QString& name);
