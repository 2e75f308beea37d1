// The editor's job layouts: see editlayout.h.
#include "editlayout.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "publisher.h"

JobLayout::~JobLayout()
{
    Reset();
}

void JobLayout::Reset()
{
    // The layout owns its items' memory, so they are freed before the vector drops them; clearing
    // the fades too lets one layout be filled again.
    for (PlaylistItem& item : items)
        FreePlaylistItem(&item);
    items.clear();
    fadeIn = 0;
    fadeOut = 0;
}

bool JobLayout::Add(const std::string& path, const std::vector<std::pair<int64_t, int64_t>>& parts)
{
    PlaylistItem item;
    ClearPlaylistItem(&item);
    if (path.empty() || !SetPlaylistItemPath(&item, path.c_str()))
        return false;
    if (!parts.empty()) {
        // With an empty list the item keeps no parts array, which is how LayoutEdit adds the
        // clipboard file.
        item.parts = static_cast<PlaylistPart*>(std::calloc(parts.size(), sizeof(PlaylistPart)));
        if (item.parts == nullptr)
            return false;
        item.partCount = int32_t(parts.size());
        for (size_t k = 0; k < parts.size(); ++k) {
            // The narrowing holds for LayoutEdit's ranges: it refuses totals above INT32_MAX and
            // clamps every bound to the total.
            item.parts[k].start = int32_t(parts[k].first);
            item.parts[k].end = int32_t(parts[k].second);
        }
    }
    items.push_back(item);
    return true;
}

void JobLayout::AddCopy(const PlaylistItem& source)
{
    PlaylistItem item;
    std::memcpy(static_cast<void*>(&item), &source, sizeof item);
    // The byte copy shares the source's pointers. They are cleared here so that Reset never frees
    // the source's memory; the parts are then duplicated, the peaks left out.
    item.peaks = nullptr;
    item.peakBytes = 0;
    item.parts = nullptr;
    item.partCount = 0;
    if (source.parts != nullptr && source.partCount > 0) {
        item.parts =
            static_cast<PlaylistPart*>(std::calloc(size_t(source.partCount), sizeof(PlaylistPart)));
        if (item.parts != nullptr) {
            std::memcpy(item.parts, source.parts, size_t(source.partCount) * sizeof(PlaylistPart));
            item.partCount = source.partCount;
        }
    }
    items.push_back(item);
}

int64_t CursorFrames(int64_t column, int32_t rate)
{
    // Multiplying before dividing keeps the precision: column 3 at 44100 Hz gives 2646 frames.
    return column * 20 * int64_t(rate) / 1000;
}

int64_t FadeMs(int64_t start, int64_t end, int32_t rate)
{
    return rate > 0 ? (end - start) * 1000 / rate : 0;
}

uint8_t FadeShapeOf(int fadeType)
{
    return fadeType >= kFadeLinear && fadeType <= kFadeLogarithmic ? uint8_t(fadeType)
                                                                   : uint8_t(kFadeLinear);
}

bool LayoutEdit(
    EditKind kind, const EditInput& in, const std::string& clipboard, int fadeType, JobLayout* out)
{
    out->Reset();
    // The items carry 32-bit frame counts.
    if (in.path.empty() || in.rate <= 0 || in.total <= 0 || in.total > INT32_MAX)
        return false;
    const int64_t total = in.total;
    const int64_t start = std::clamp<int64_t>(in.start, 0, total);
    // The lower bound is the clamped start, so a reversed selection such as 500 to 200 becomes the
    // empty range 500 to 500.
    const int64_t end = std::clamp<int64_t>(in.end, start, total);
    using Parts = std::vector<std::pair<int64_t, int64_t>>;
    bool ok = false;
    switch (kind) {
    case EditKind::Copy: ok = out->Add(in.path, {{start, end}}); break;
    case EditKind::Crop:
        if (start == 0 && end == total)
            return false;
        ok = out->Add(in.path, {{start, end}});
        break;
    case EditKind::Delete: {
        // At least a tenth of a second must remain: at 44100 Hz, deleting 1000 to 41000 of 44100
        // frames leaves 4100, below 4410, and is refused.
        if (total + start - end < in.rate / 10)
            return false;
        Parts parts;
        if (start > 0)
            parts.push_back({0, start});
        // A selection reaching the end leaves only the part before it. If neither side remains, an
        // empty part is added, since no parts would mean no parts array at all.
        if (end < total || parts.empty())
            parts.push_back({end, total});
        ok = out->Add(in.path, parts);
        break;
    }
    case EditKind::FadeIn:
    case EditKind::FadeOut: {
        const int64_t ms = FadeMs(start, end, in.rate);
        if (start == end || ms > kMaxFadeMs)
            return false;
        const uint32_t fade = MakeFade(uint32_t(ms), FadeShapeOf(fadeType));
        if (kind == EditKind::FadeIn) {
            // The audio before the selection is dropped, so the fade begins at the output's first
            // frame; a fade out likewise ends the output at the selection's end.
            ok = out->Add(in.path, {{start, total}});
            out->fadeIn = fade;
        } else {
            ok = out->Add(in.path, {{0, end}});
            out->fadeOut = fade;
        }
        break;
    }
    case EditKind::Insert: {
        if (clipboard.empty())
            return false;
        const int64_t pos = std::clamp<int64_t>(CursorFrames(in.cursorColumn, in.rate), 0, total);
        // The two ends are handled apart so that no zero-length part of the current file enters
        // the job.
        if (pos == 0)
            ok = out->Add(clipboard, {}) && out->Add(in.path, {{0, total}});
        else if (pos == total)
            ok = out->Add(in.path, {{0, total}}) && out->Add(clipboard, {});
        else
            ok = out->Add(in.path, {{0, pos}}) && out->Add(clipboard, {}) &&
                 out->Add(in.path, {{pos, total}});
        break;
    }
    }
    // An earlier Add may have succeeded, so a failed layout is emptied rather than left half
    // built.
    if (!ok)
        out->Reset();
    return ok;
}
