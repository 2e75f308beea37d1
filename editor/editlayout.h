// The item layouts of the editor's jobs: what a command renders, as pure functions of the
// current item, the selection, the cursor and the clipboard. No Qt, no files.
//
//   command            items of the job                                   fades
//   Copy, Crop         cur [start, end)                                   -
//   Delete, start > 0  cur [0, start) [end, total)                        -
//   Delete, start = 0  cur [end, total)                                   -
//   Fade In            cur [start, total)                                 in  (end - start) ms
//   Fade Out           cur [0, end)                                       out (end - start) ms
//   Insert, pos > 0    cur [0, pos); copy (no parts); cur [pos, total)    -
//   Insert, pos = 0    copy (no parts); cur [0, total)                    -
//
// The clipboard file never holds stored parts, so "no parts" renders it whole; the current file
// may hold the selection in its own chunks, so it always gets explicit parts. A part that would
// be empty (a selection reaching the end, the cursor at the end) is left out, since the renderer
// plays an empty part as one frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wavfile.h"

enum class EditKind { Copy, Delete, Crop, FadeIn, FadeOut, Insert };

// What a command reads of the current item and the envelope.
struct EditInput {
    std::string path;          // UTF-8, the current item's file
    int64_t total = 0;         // [frames] of the file; 0 = its probe failed
    int32_t rate = 0;          // [Hz]; 0 = its probe failed
    int64_t start = 0;         // [frames] selection start (part 0 of the item)
    int64_t end = 0;           // [frames] selection end, exclusive
    int64_t cursorColumn = 0;  // [20 ms columns]
};

// The items and fade descriptors of one job. Owns the items' part arrays.
class JobLayout {
public:
    JobLayout() = default;
    ~JobLayout();
    JobLayout(const JobLayout&) = delete;
    JobLayout& operator=(const JobLayout&) = delete;

    // Appends an item for path with the given [start, end) parts (none: the file's own);
    // false when the path does not fit an item.
    bool Add(const std::string& path, const std::vector<std::pair<int64_t, int64_t>>& parts);
    // Takes over a copy of item: its path and parts (peaks are not copied).
    void AddCopy(const PlaylistItem& item);
    void Reset();

    std::vector<PlaylistItem> items;
    uint32_t fadeIn = 0;   // MakeFade descriptor, 0 = none
    uint32_t fadeOut = 0;  // likewise
};

// The largest fade a descriptor holds: its 24 length bits [ms].
constexpr int64_t kMaxFadeMs = 0xFFFFFF;

// The cursor in frames: column x 20 ms x rate / 1000, in 64 bits.
int64_t CursorFrames(int64_t column, int32_t rate);
// The fade length of a selection: (end - start) x 1000 / rate [ms], in 64 bits.
int64_t FadeMs(int64_t start, int64_t end, int32_t rate);
// The editor's fade type as a descriptor's shape: 0, 1 or 2; every other value linear (0).
uint8_t FadeShapeOf(int fadeType);

// Builds the job of kind into out (which is reset first). False, with out empty, when the
// command is refused: no usable item (path, rate or total missing), Delete leaving under
// rate / 10 frames, Crop of the whole file, a fade over an empty selection or one longer than
// kMaxFadeMs, Insert without a clipboard file. The selection is clamped into [0, total] and an
// end before the start taken as the start.
bool LayoutEdit(
    EditKind kind, const EditInput& in, const std::string& clipboard, int fadeType, JobLayout* out);
