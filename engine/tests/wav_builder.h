// Builds RIFF/WAVE files byte by byte for the reader's and the recorder's tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "wavfile.h"

namespace wavtest {

inline std::string Le32(uint32_t v)
{
    return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}
inline std::string Le16(uint32_t v)
{
    return std::string{char(v), char(v >> 8)};
}
inline uint32_t Rd32(const std::string& s, size_t at)
{
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 |
           uint32_t(uint8_t(s[at + 2])) << 16 | uint32_t(uint8_t(s[at + 3])) << 24;
}

// A chunk with its size as given (sizeOverride, for sizes that lie) or the body's.
inline std::string Chunk(const char* id, const std::string& body, int64_t sizeOverride = -1)
{
    return std::string(id, 4) +
           Le32(uint32_t(sizeOverride >= 0 ? uint64_t(sizeOverride) : body.size())) + body;
}

inline std::string Fmt(int tag, int channels, int rate, int bits)
{
    const int align = channels * bits / 8;
    return Chunk("fmt ",
                 Le16(tag) + Le16(channels) + Le32(rate) + Le32(rate * align) + Le16(align) +
                     Le16(bits));
}

// RIFF header with the right size around the chunks.
inline std::string Riff(const std::string& chunks)
{
    return "RIFF" + Le32(uint32_t(chunks.size() + 4)) + "WAVE" + chunks;
}

// 16-bit samples as data bytes.
inline std::string Pcm16(const std::vector<int16_t>& samples)
{
    std::string s;
    for (int16_t v : samples)
        s += Le16(uint16_t(v));
    return s;
}

// "cue " with points (id, sample offset) and "plst" with entries (id, length).
inline std::string Cue(const std::vector<std::pair<uint32_t, int32_t>>& points)
{
    std::string b = Le32(uint32_t(points.size()));
    for (const auto& p : points)
        b += Le32(p.first) + Le32(uint32_t(p.second)) + "data" + Le32(0) + Le32(0) +
             Le32(uint32_t(p.second));
    return Chunk("cue ", b);
}
inline std::string Plst(const std::vector<std::pair<uint32_t, int32_t>>& entries)
{
    std::string b = Le32(uint32_t(entries.size()));
    for (const auto& e : entries)
        b += Le32(e.first) + Le32(uint32_t(e.second)) + Le32(0);
    return Chunk("plst", b);
}

inline bool WriteFile(const std::string& path, const std::string& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

inline std::string ReadFile(const std::string& path)
{
    std::string s;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return s;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0)
        s.append(buf, n);
    std::fclose(f);
    return s;
}

// An item naming path, with nothing else known.
inline PlaylistItem ItemFor(const std::string& path)
{
    PlaylistItem item;
    ClearPlaylistItem(&item);
    SetPlaylistItemPath(&item, path.c_str());
    return item;
}

}  // namespace wavtest
