/*
 * Builds the byte strings the zip tests work on and takes archives apart again to check them.
 * BuildArchive writes local records, then the directory, then the end record, through the
 * little-endian helpers. In the other direction ParseArchive fills an ArchiveLayout, and EntryData
 * follows one of its central records through ParseLocal to the data, inflating it with zlib where
 * needed. The parsers report bad structure by returning false, while EntryData and RawInflate
 * record a gtest failure and still return. The scope classes change process-wide state in their
 * constructors and undo it in their destructors, so they must nest.
 */
#include "zip_test_util.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

namespace {

// Keeps only the low 16 bits, low byte first: 0x12345 is written as 45 23.
void Put16(Bytes& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
// Does no bounds check, so callers must first make sure that at + 1 lies inside b.
uint32_t Get16(const Bytes& b, size_t at)
{
    return static_cast<uint32_t>(b[at] | b[at + 1] << 8);
}
uint32_t Get32(const Bytes& b, size_t at)
{
    return Get16(b, at) | Get16(b, at + 2) << 16;
}

// A state of zero would stay zero forever, since shifts and xors of zero give zero. The generators
// therefore seed with seed | 1, which also means that seeds 2 and 3 give the same bytes.
struct XorShift {
    uint32_t s;
    uint32_t Next()
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
};

}  // namespace

Bytes Incompressible(size_t n, uint32_t seed)
{
    XorShift r{seed | 1};
    Bytes b(n);
    for (auto& x : b)
        x = static_cast<uint8_t>(r.Next() >> 24);
    return b;
}

Bytes Repetitive(size_t n)
{
    Bytes b;
    b.reserve(n);
    // The counter wraps at 7 and each phrase is 16 bytes, so the output repeats every 112 bytes.
    // The inner size check cuts the last phrase short to hit n exactly.
    for (unsigned i = 0; b.size() < n; i++) {
        const std::string line = "station " + std::to_string(i % 7) + " ready;";
        for (char c : line) {
            if (b.size() < n)
                b.push_back(static_cast<uint8_t>(c));
        }
    }
    return b;
}

Bytes Text(size_t n, uint32_t seed)
{
    // The 15 here must match the % 15 in the draws below: a shorter table would be read past its
    // end, and added words would never be picked.
    static const char* const kWords[] = {"Options",
                                         "RTPPort",
                                         "Station",
                                         "Profile",
                                         "audio",
                                         "codec",
                                         "opus",
                                         "mp2",
                                         "48000",
                                         "true",
                                         "false",
                                         "Server",
                                         "Name",
                                         "Gain",
                                         "-20"};
    XorShift r{seed | 1};
    Bytes b;
    b.reserve(n);
    while (b.size() < n) {
        std::string line;
        // About a quarter of the lines become section headers. The rest split evenly between
        // key=value lines and lines of six comma-separated words.
        if (r.Next() % 4 == 0) {
            line = "[" + std::string(kWords[r.Next() % 15]) + "]\n";
        } else if (r.Next() % 2 == 0) {
            line = std::string(kWords[r.Next() % 15]) + "/" + kWords[r.Next() % 15] + "=" +
                   std::to_string(r.Next() % 100000) + "\n";
        } else {
            for (int f = 0; f < 6; f++)
                line += std::string(kWords[r.Next() % 15]) + (f < 5 ? "," : "\n");
        }
        for (char c : line) {
            if (b.size() < n)
                b.push_back(static_cast<uint8_t>(c));
        }
    }
    return b;
}

Bytes Runs(size_t n, uint32_t seed)
{
    XorShift r{seed | 1};
    Bytes b;
    b.reserve(n);
    while (b.size() < n) {
        const uint8_t v = static_cast<uint8_t>(r.Next() % 3);
        // Lengths run from 1 to 600. Neighbouring runs can draw the same value and merge, so a run
        // in the output may be longer than 600.
        const size_t len = 1 + r.Next() % 600;
        for (size_t i = 0; i < len && b.size() < n; i++)
            b.push_back(v);
    }
    return b;
}

Bytes ZlibLevel8(const Bytes& in)
{
    z_stream z{};
    deflateInit2(&z, 8, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound needs the initialised stream, because the bound depends on its settings. With
    // that much room a single Z_FINISH call can write the whole stream, so there is no output
    // loop.
    Bytes out(deflateBound(&z, in.size()));
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

Bytes RawInflate(const uint8_t* data, size_t n, size_t limit)
{
    z_stream z{};
    Bytes out;
    if (inflateInit2(&z, -15) != Z_OK) {
        ADD_FAILURE() << "inflateInit2";
        return out;
    }
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(n);
    uint8_t buf[16384];
    int rc;
    // Z_OK means there may be more to do. On truncated input zlib ends up unable to progress and
    // returns Z_BUF_ERROR, so the loop ends there too and the Z_STREAM_END expectation fails.
    do {
        z.next_out = buf;
        z.avail_out = sizeof buf;
        rc = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), buf, buf + (sizeof buf - z.avail_out));
        // Checked after each 16384-byte chunk, so a runaway stream is stopped early, though the
        // result may exceed limit by up to one chunk. The break still reaches inflateEnd.
        if (out.size() > limit) {
            ADD_FAILURE() << "inflated past " << limit << " bytes";
            break;
        }
    } while (rc == Z_OK);
    EXPECT_EQ(Z_STREAM_END, rc) << "zlib: " << (z.msg ? z.msg : "");
    EXPECT_EQ(0u, z.avail_in) << "bytes after the end of the deflate stream";
    inflateEnd(&z);
    return out;
}

Bytes ZlibDeflatedZeros(uint64_t count)
{
    z_stream z{};
    Bytes out;
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return out;
    // One 1 MiB block is fed again and again, so memory for the input does not grow with count.
    static const Bytes zeros(1 << 20, 0);
    uint8_t buf[65536];
    uint64_t left = count;
    int rc;
    do {
        const uInt in = static_cast<uInt>(std::min<uint64_t>(left, zeros.size()));
        z.next_in = const_cast<Bytef*>(zeros.data());
        z.avail_in = in;
        left -= in;
        // Z_FINISH goes with the last piece only: 2.5 MiB is fed as 1 MiB, 1 MiB and 0.5 MiB, the
        // last with Z_FINISH. A count of 0 finishes at once and gives a valid empty stream.
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = buf;
            z.avail_out = sizeof buf;
            rc = deflate(&z, flush);
            out.insert(out.end(), buf, buf + (sizeof buf - z.avail_out));
        } while (z.avail_out == 0);
    } while (rc != Z_STREAM_END);
    deflateEnd(&z);
    return out;
}

bool ParseArchive(const Bytes& d, ArchiveLayout* out)
{
    if (d.size() < 22)
        return false;
    // The end record is taken to be the last 22 bytes, so an archive with a trailing comment is
    // refused.
    const size_t end = d.size() - 22;
    if (Get32(d, end) != 0x06054B50)
        return false;
    out->endOffset = static_cast<uint32_t>(end);
    out->entries = Get16(d, end + 10);
    out->centralSize = Get32(d, end + 12);
    out->centralOffset = Get32(d, end + 16);
    out->central.clear();
    size_t p = out->centralOffset;
    for (uint32_t i = 0; i < out->entries; i++) {
        // The 46 fixed bytes are checked before any field is read; the variable part is checked
        // below, once its lengths are known. On false, out may already hold the records parsed so
        // far.
        if (p + 46 > d.size() || Get32(d, p) != 0x02014B50)
            return false;
        CentralRecord c;
        c.madeBy = static_cast<uint16_t>(Get16(d, p + 4));
        c.needed = static_cast<uint16_t>(Get16(d, p + 6));
        c.flags = static_cast<uint16_t>(Get16(d, p + 8));
        c.method = static_cast<uint16_t>(Get16(d, p + 10));
        c.time = static_cast<uint16_t>(Get16(d, p + 12));
        c.date = static_cast<uint16_t>(Get16(d, p + 14));
        c.crc = Get32(d, p + 16);
        c.compressed = Get32(d, p + 20);
        c.uncompressed = Get32(d, p + 24);
        const uint32_t n = Get16(d, p + 28), x = Get16(d, p + 30);
        c.commentLength = static_cast<uint16_t>(Get16(d, p + 32));
        c.disk = static_cast<uint16_t>(Get16(d, p + 34));
        c.internal = static_cast<uint16_t>(Get16(d, p + 36));
        c.external = Get32(d, p + 38);
        c.localOffset = Get32(d, p + 42);
        if (p + 46 + n + x + c.commentLength > d.size())
            return false;
        c.name.assign(d.begin() + static_cast<long>(p + 46),
                      d.begin() + static_cast<long>(p + 46 + n));
        c.extra.assign(d.begin() + static_cast<long>(p + 46 + n),
                       d.begin() + static_cast<long>(p + 46 + n + x));
        // The step to the next header: a 5-byte name, 9 bytes of extra data and no comment give 46
        // + 5 + 9 = 60.
        c.size = 46 + n + x + c.commentLength;
        p += c.size;
        out->central.push_back(c);
    }
    return true;
}

bool ParseLocal(const Bytes& d, uint32_t at, LocalRecord* l)
{
    if (at + 30 > d.size() || Get32(d, at) != 0x04034B50)
        return false;
    l->offset = at;
    l->needed = static_cast<uint16_t>(Get16(d, at + 4));
    l->flags = static_cast<uint16_t>(Get16(d, at + 6));
    l->method = static_cast<uint16_t>(Get16(d, at + 8));
    l->time = static_cast<uint16_t>(Get16(d, at + 10));
    l->date = static_cast<uint16_t>(Get16(d, at + 12));
    l->crc = Get32(d, at + 14);
    l->compressed = Get32(d, at + 18);
    l->uncompressed = Get32(d, at + 22);
    const uint32_t n = Get16(d, at + 26), x = Get16(d, at + 28);
    if (at + 30 + n + x > d.size())
        return false;
    l->name.assign(d.begin() + at + 30, d.begin() + at + 30 + n);
    l->extra.assign(d.begin() + at + 30 + n, d.begin() + at + 30 + n + x);
    // Uses the local header's own lengths, since its extra field may differ in size from the
    // central one. With at 0, a 5-byte name and 9 extra bytes, the data starts at 44.
    l->dataOffset = at + 30 + n + x;
    return true;
}

Bytes EntryData(const Bytes& archive, const ArchiveLayout& layout, size_t i)
{
    // Sizes, method and CRC come from the central record; the local header only serves to locate
    // the data. at() throws when i is out of range.
    const CentralRecord& c = layout.central.at(i);
    LocalRecord l;
    if (!ParseLocal(archive, c.localOffset, &l)) {
        ADD_FAILURE() << "no local header for " << c.name;
        return {};
    }
    // Widened to 64 bits so that a huge compressed size cannot wrap around and pass the check.
    if (l.dataOffset + uint64_t{c.compressed} > archive.size()) {
        ADD_FAILURE() << "data past the end for " << c.name;
        return {};
    }
    const uint8_t* data = archive.data() + l.dataOffset;
    // Any method other than 8 is copied as it stands. For deflated data the declared size is also
    // the inflate limit.
    Bytes plain = c.method == 8 ? RawInflate(data, c.compressed, c.uncompressed)
                                : Bytes(data, data + c.compressed);
    EXPECT_EQ(c.uncompressed, plain.size()) << c.name;
    EXPECT_EQ(c.crc, crc32(0, plain.data(), static_cast<uInt>(plain.size()))) << c.name;
    return plain;
}

Bytes UtExtra(uint32_t mtime, uint32_t atime, uint32_t ctime)
{
    Bytes b;
    Put16(b, 0x5455);
    // The length counts what follows it: one flag byte plus three 4-byte times, 13 in all. The
    // flag value 7 has three bits set, one for each time present.
    Put16(b, 13);
    b.push_back(7);
    Put32(b, mtime);
    Put32(b, atime);
    Put32(b, ctime);
    return b;
}

Bytes BuildArchive(const std::vector<RawEntry>& entries)
{
    Bytes out, dir;
    for (const RawEntry& e : entries) {
        // A stored entry can leave plain empty and have data used instead. A deflated entry must
        // set plain, or its CRC and size are computed from nothing and both come out as 0.
        const Bytes& plain = e.method == 0 && e.plain.empty() ? e.data : e.plain;
        // The override is a 64-bit signed value, so every 32-bit CRC, 0 and 0xFFFFFFFF included,
        // can be forced while -1 still means computed.
        const uint32_t crc =
            e.crc >= 0
                ? static_cast<uint32_t>(e.crc)
                : static_cast<uint32_t>(crc32(0, plain.data(), static_cast<uInt>(plain.size())));
        const uint32_t usize = e.uncompressed >= 0 ? static_cast<uint32_t>(e.uncompressed)
                                                   : static_cast<uint32_t>(plain.size());
        // Taken before the header is appended, so the central record points at the header's first
        // byte.
        const uint32_t offset = static_cast<uint32_t>(out.size());
        Put32(out, 0x04034B50);
        Put16(out, 20);
        Put16(out, e.flags);
        Put16(out, e.method);
        Put16(out, e.dosTime);
        Put16(out, e.dosDate);
        Put32(out, crc);
        Put32(out, static_cast<uint32_t>(e.data.size()));
        Put32(out, usize);
        // Changes only the length field; the full name is still written below. With a 5-byte name
        // and a length of 3, ParseLocal puts the data two bytes too early, while the central
        // record stays correct.
        Put16(out,
              e.localNameLength >= 0 ? static_cast<uint32_t>(e.localNameLength)
                                     : static_cast<uint32_t>(e.name.size()));
        Put16(out, static_cast<uint32_t>(e.localExtra.size()));
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.insert(out.end(), e.localExtra.begin(), e.localExtra.end());
        out.insert(out.end(), e.data.begin(), e.data.end());

        Put32(dir, 0x02014B50);
        Put16(dir, e.madeBy);
        Put16(dir, 20);
        Put16(dir, e.flags);
        Put16(dir, e.method);
        Put16(dir, e.dosTime);
        Put16(dir, e.dosDate);
        Put32(dir, crc);
        Put32(dir, static_cast<uint32_t>(e.data.size()));
        Put32(dir, usize);
        Put16(dir, static_cast<uint32_t>(e.name.size()));
        Put16(dir, static_cast<uint32_t>(e.centralExtra.size()));
        // Comment length, disk number and internal attributes, in the order ParseArchive reads
        // them back.
        Put16(dir, 0);
        Put16(dir, 0);
        Put16(dir, 0);
        Put32(dir, e.external);
        Put32(dir, offset);
        dir.insert(dir.end(), e.name.begin(), e.name.end());
        dir.insert(dir.end(), e.centralExtra.begin(), e.centralExtra.end());
    }
    const uint32_t dirOffset = static_cast<uint32_t>(out.size());
    out.insert(out.end(), dir.begin(), dir.end());
    Put32(out, 0x06054B50);
    Put16(out, 0);
    Put16(out, 0);
    // The count is written twice, for this disk and for the whole archive; ParseArchive reads the
    // second.
    Put16(out, static_cast<uint32_t>(entries.size()));
    Put16(out, static_cast<uint32_t>(entries.size()));
    Put32(out, static_cast<uint32_t>(dir.size()));
    Put32(out, dirOffset);
    // No comment, which keeps the end record at the 22 bytes ParseArchive expects.
    Put16(out, 0);
    return out;
}

// A file that cannot be opened reads as empty, so a missing file and an empty one look the same to
// the caller.
Bytes ReadFile(const std::filesystem::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& p, const Bytes& b)
{
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

TempDir::TempDir()
{
    // mkdtemp needs the six trailing X characters and replaces them in place, hence the mutable
    // string.
    std::string tmpl = (std::filesystem::temp_directory_path() / "appzip-XXXXXX").string();
    if (!mkdtemp(tmpl.data()))
        ADD_FAILURE() << "mkdtemp";
    path = tmpl;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code overload reports file system errors in ec instead of throwing, as an
    // exception leaving a destructor would end the test program.
    std::filesystem::remove_all(path, ec);
}

// The old folder is saved in the initialiser, before the body changes it. Declare this after the
// TempDir it enters, so that it leaves the folder before that is removed.
WorkingDir::WorkingDir(const std::filesystem::path& p) : previous(std::filesystem::current_path())
{
    std::filesystem::current_path(p);
}

WorkingDir::~WorkingDir()
{
    std::filesystem::current_path(previous);
}

PinnedTz::PinnedTz(const char* tz)
{
    const char* old = std::getenv("TZ");
    had = old != nullptr;
    // Copied before setenv, which may invalidate the pointer from getenv. had tells an unset TZ
    // from one set to an empty string.
    previous = old ? old : "";
    setenv("TZ", tz, 1);
    tzset();
}

PinnedTz::~PinnedTz()
{
    if (had)
        setenv("TZ", previous.c_str(), 1);
    else
        unsetenv("TZ");
    // Makes the C library take up the restored zone; changing the environment alone need not
    // affect its cached time zone data.
    tzset();
}
