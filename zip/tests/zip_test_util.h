// Helpers for the zip tests: inputs, zlib as the reference inflater, a raw archive builder for
// inputs the writer would never make, and a temporary folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// Seeded inputs. Incompressible: xorshift bytes. Repetitive: a short phrase with a counter.
// Text: CSV- and INI-like lines. Runs: long runs of a few values.
Bytes Incompressible(size_t n, uint32_t seed);
Bytes Repetitive(size_t n);
Bytes Text(size_t n, uint32_t seed);
Bytes Runs(size_t n, uint32_t seed);

// Raw deflate (windowBits -15) by zlib at level 8: the reference the encoder is held against.
Bytes ZlibLevel8(const Bytes& in);
// Raw inflate (windowBits -15). Fails the running test when zlib reports an error, when the
// stream does not end where the data ends, or when more than limit bytes come out.
Bytes RawInflate(const uint8_t* data, size_t n, size_t limit);

// One deflate stream made by zlib (raw, level 9) of count zero bytes, made in pieces.
Bytes ZlibDeflatedZeros(uint64_t count);

// What a local or central header of an archive says.
struct LocalRecord {
    uint32_t offset;  // of the header in the archive
    uint16_t needed, flags, method, time, date;
    uint32_t crc, compressed, uncompressed;
    std::string name;
    Bytes extra;
    uint32_t dataOffset;
};
struct CentralRecord {
    uint16_t madeBy, needed, flags, method, time, date;
    uint32_t crc, compressed, uncompressed;
    std::string name;
    Bytes extra;
    uint16_t commentLength, disk, internal;
    uint32_t external, localOffset;
    uint32_t size;  // of the whole header
};
struct ArchiveLayout {
    std::vector<CentralRecord> central;
    uint32_t centralOffset, centralSize, entries;
    uint32_t endOffset;
};
// Parses the end record (no comment) and the central directory. Offsets in the records count
// from data's start.
bool ParseArchive(const Bytes& data, ArchiveLayout* out);
bool ParseLocal(const Bytes& data, uint32_t offset, LocalRecord* out);

// The data of entry i, inflated when deflated; checks CRC and sizes with gtest expectations.
Bytes EntryData(const Bytes& archive, const ArchiveLayout& layout, size_t i);

// Builds archives record by record, stored entries only unless data is given deflated.
struct RawEntry {
    std::string name;
    Bytes data;  // as stored in the archive
    uint16_t method = 0;
    uint16_t flags = 0;
    uint16_t madeBy = 0x031E;  // Unix, 3.0
    uint32_t external = 0x81A40000;
    uint16_t dosTime = 0x51EF, dosDate = 0x5373;
    Bytes localExtra, centralExtra;
    int64_t crc = -1;           // -1: computed from plain
    int64_t uncompressed = -1;  // -1: plain's size
    Bytes plain;                // the data before compression (for CRC and size)
    int localNameLength = -1;   // -1: the name's
};
Bytes BuildArchive(const std::vector<RawEntry>& entries);
Bytes UtExtra(uint32_t mtime, uint32_t atime, uint32_t ctime);

Bytes ReadFile(const std::filesystem::path& p);
void WriteFile(const std::filesystem::path& p, const Bytes& b);

// A fresh folder under the temporary folder, removed with its contents at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& Path() const { return path; }

private:
    std::filesystem::path path;
};

// Changes the working folder for a scope.
class WorkingDir {
public:
    explicit WorkingDir(const std::filesystem::path& p);
    ~WorkingDir();

private:
    std::filesystem::path previous;
};

// Sets TZ for a scope (POSIX rule strings need no tz database).
class PinnedTz {
public:
    explicit PinnedTz(const char* tz);
    ~PinnedTz();

private:
    std::string previous;
    bool had;
};
