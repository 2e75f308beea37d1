// PlaylistFile: the ".opl" playlist, an INI file as QSettings writes it (IniFormat, no codec, so
// files written by earlier versions read unchanged), read into PlaylistItem records and written
// back from them. The live player, the uploads and the editor use it. GUI thread only.
//
// Keys (%d: a decimal index from 0):
//   [size]    size                 items announced
//   [item_%d] name                 file path, relative to the playlist's folder when written
//                                  (an absolute path is accepted when read)
//             friendly-name        display name
//             total                frames of the file
//             parts                parts written for the item (absent in older files: one part)
//             part_%d\start        first frame of a part (unsigned; read as int, default -1)
//             part_%d\end          frame after the last of a part (0: the whole file)
//
// Paths in the records are UTF-8 (QFile::encodeName) and at most kWavPathBytes - 1 bytes. An
// item whose path is empty or does not fit is never written: SetItems and RenameItems refuse it
// and Load fails on it, each with a text naming the item in error().
#pragma once

#include <cstdint>

#include <QString>

#include "wavfile.h"

class QDir;
class QSettings;

// An item's friendly name, cut to the field with its terminator (a pair of UTF-16 units is never
// split), and read back.
void SetItemDisplayName(PlaylistItem* item, const QString& name);
QString ItemDisplayName(const PlaylistItem& item);

class PlaylistFile {
public:
    PlaylistFile();
    // Deletes the settings object (which writes pending changes), then the items with their
    // parts and level values.
    ~PlaylistFile();
    PlaylistFile(const PlaylistFile&) = delete;
    PlaylistFile& operator=(const PlaylistFile&) = delete;

    // Reads the playlist at path and stays bound to it, also when the load fails. Gives every
    // item the file announces, or none: an empty name, a path that does not fit, a count larger
    // than the item groups present, or a missing file (unless keepMissing) all give 0 items.
    // Returns the item count.
    int Load(QString path, bool keepMissing);
    // Binds to a new settings object on path, then SetItems. No file is written on refusal.
    bool Create(QString path, int count, PlaylistItem* items);
    // Replaces the items with copies of items[0..count) (path, friendly name, parts, total; no
    // level values, rate or channels) and saves. An item with an empty path or one without its
    // terminator changes nothing and saves nothing: false, with error() naming it.
    bool SetItems(PlaylistItem* items, int count);
    // Rewrites the item groups (older and stale ones removed first) and syncs the file to disk
    // before it returns. False, with nothing written, when an item's path is empty; false when
    // the file could not be written or no file is bound.
    bool Save();
    // Writes only the items' file names back, the rest of the file as it was loaded, and syncs
    // like Save: for a rename, where nothing else of the items changed. Same refusals as Save.
    bool SaveNames();
    // Every item whose path equals oldPath gets newPath; true when at least one changed. A
    // newPath that is empty or does not fit changes nothing: false, with error() naming the
    // first item it was meant for. Does not save.
    bool RenameItems(QString oldPath, QString newPath);
    // True when an item's path equals path.
    bool Contains(QString path) const;
    // What the last failed call refused, empty when nothing was refused.
    QString error() const { return error_; }

    int count = 0;                  // items in the array
    PlaylistItem* items = nullptr;  // owned (calloc); null when there are none
    QSettings* settings = nullptr;  // owned; null until Load or Create

private:
    void FreeItems();
    QString Folder() const;
    // Reads item i into item (zeroed by the caller); false, with error_ set, when its name is
    // empty or does not fit, or its file is missing while keepMissing is false.
    bool ReadItem(int i, bool keepMissing, PlaylistItem* item);
    // Save's refusals: no file bound, or an item whose path is empty or does not fit.
    bool CanSave();
    // Item i's path as the file keeps it: relative to the playlist's folder.
    QString StoredName(const QDir& folder, int i) const;
    // Syncs the settings to disk; false, with error_ set, when that failed.
    bool Synced();

    QString error_;
};
