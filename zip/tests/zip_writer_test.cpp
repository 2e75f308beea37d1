// Writer records, byte for byte, and its result codes. Every deflated entry is inflated back by
// zlib (EntryData) and compared with its input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "zip_test_util.h"
#include "ziparchive.h"

namespace zip_writer_test {

namespace {

// Packs the entries into a memory archive and returns only the bytes written. An entry with empty
// data becomes a folder, so this helper can't make an empty file. Its checks are non-fatal: after
// a failed step it still returns a buffer, and the caller's ASSERT on ParseArchive ends the test.
Bytes ToMemory(const std::vector<std::pair<std::string, Bytes>>& entries, uint32_t size = 1 << 22)
{
    Bytes buf(size);
    ZipHandle* h = ZipCreateFrom(buf.data(), size, kZipMemory, nullptr);
    EXPECT_NE(nullptr, h);
    for (const auto& [name, data] : entries) {
        // Empty data can't go in as kZipMemory, because the writer answers a zero size of that
        // kind with kZipArguments (see HandleAndArgumentErrors).
        const int32_t kind = data.empty() ? kZipFolder : kZipMemory;
        EXPECT_EQ(
            kZipOk,
            ZipWriterAdd(h, name.c_str(), data.data(), static_cast<uint32_t>(data.size()), kind))
            << name;
    }
    uint64_t written = 0;
    EXPECT_EQ(kZipOk, ZipCloseWriter(h, &written));
    buf.resize(written);
    return buf;
}

struct NameCase {
    const char* row;
    const char* name;
    bool folder;
    const char* stored;  // name as stored
    uint16_t method;
    // The high 16 bits are the Unix mode and the low byte holds the DOS attributes. 0x41C00010 is
    // a directory with mode 0700 plus the DOS directory bit 0x10; 0x80000000 is a regular file
    // with no permission bits.
    uint32_t external;
};

// The extension alone picks method 0 or 8 for files, and only the part after the last slash
// counts: "v1.zip/readme" is deflated although its folder ends in ".zip".
const NameCase kNames[] = {
    {"backslashes_become_slashes", "a\\b\\c.txt", false, "a/b/c.txt", 8, 0x80000000},
    {"zip_in_capitals_is_stored", "ARCHIVE.ZIP", false, "ARCHIVE.ZIP", 0, 0x80000000},
    {"tgz_is_stored", "x/backup.tgz", false, "x/backup.tgz", 0, 0x80000000},
    {"capital_z_is_stored", "old.Z", false, "old.Z", 0, 0x80000000},
    {"ini_is_deflated", "settings.ini", false, "settings.ini", 8, 0x80000000},
    {"no_dot_is_deflated", "README", false, "README", 8, 0x80000000},
    {"dot_in_folder_only", "v1.zip/readme", false, "v1.zip/readme", 8, 0x80000000},
    {"folder_gets_slash", "logs\\2021", true, "logs/2021/", 0, 0x41C00010},
    {"folder_keeps_slash", "logs/", true, "logs/", 0, 0x41C00010},
};

class WriterNames : public testing::TestWithParam<NameCase> {};

TEST_P(WriterNames, NameMethodAndAttributes)
{
    const NameCase& c = GetParam();
    const Bytes data = c.folder ? Bytes{} : Text(3000, 1);
    const Bytes zip = ToMemory({{c.name, data}});
    ArchiveLayout a;
    ASSERT_TRUE(ParseArchive(zip, &a));
    ASSERT_EQ(1u, a.central.size());
    const CentralRecord& e = a.central[0];
    EXPECT_EQ(c.stored, e.name);
    EXPECT_EQ(c.method, e.method);
    EXPECT_EQ(c.external, e.external);
    // Memory output can seek: the local header was rewritten, no descriptor.
    EXPECT_EQ(c.method == 8 ? 2 : 0, e.flags);
    EXPECT_TRUE(EntryData(zip, a, 0) == data);
}

// The row text becomes part of the test's name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, WriterNames, testing::ValuesIn(kNames), [](const auto& i) {
    return std::string(i.param.row);
});

TEST(Writer, EmptyArchiveIsTheEndRecordOnly)
{
    const Bytes zip = ToMemory({});
    // The signature "PK" 5 6 is followed by 18 zero bytes: no entries, directory size and offset
    // 0, and no comment, 22 bytes in all.
    const Bytes expected = {0x50, 0x4B, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(zip == expected);
}

TEST(Writer, FileOutputRecordsAreExact)
{
    TempDir t;
    const Bytes data = Text(50000, 2);
    WriteFile(t.Path() / "in.ini", data);
    // Set explicitly because the process umask can change the mode a new file gets, and the mode
    // is part of the expected external attributes.
    chmod((t.Path() / "in.ini").c_str(), 0644);
    // 2021-11-19 10:15:31 UTC.
    const time_t when = 1637316931;
    // Access time comes first, modification time second. They differ by a minute so that swapping
    // them in the extra field would be noticed.
    const struct timespec times[2] = {{when - 60, 0}, {when, 0}};
    utimensat(AT_FDCWD, (t.Path() / "in.ini").c_str(), times, 0);

    const std::string zipPath = (t.Path() / "out.zip").string();
    ZipHandle* h = ZipCreate(zipPath.c_str(), nullptr);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(kZipOk, ZipAddFile(h, "conf\\in.ini", (t.Path() / "in.ini").c_str()));
    EXPECT_EQ(kZipOk, ZipLastWriterResult());
    EXPECT_EQ(kZipOk, ZipCloseWriter(h));
    const Bytes zip = ReadFile(zipPath);

    ArchiveLayout a;
    ASSERT_TRUE(ParseArchive(zip, &a));
    ASSERT_EQ(1u, a.central.size());
    const CentralRecord& c = a.central[0];
    LocalRecord l;
    ASSERT_TRUE(ParseLocal(zip, 0, &l));
    const uint32_t crc =
        static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
    const uint32_t n = static_cast<uint32_t>(c.name.size());

    EXPECT_EQ("conf/in.ini", l.name);
    EXPECT_EQ(20, l.needed);
    EXPECT_EQ(2, l.flags);  // rewritten: deflated at level 8, no descriptor
    EXPECT_EQ(8, l.method);
    // DOS time packs hour, minute and seconds / 2: 10 << 11 | 15 << 5 | 15 = 0x51EF. The odd
    // second 31 is therefore stored as 30.
    EXPECT_EQ(0x51EF, l.time);
    // DOS date packs years since 1980, month and day: 41 << 9 | 11 << 5 | 19 = 0x5373.
    EXPECT_EQ(0x5373, l.date);
    EXPECT_EQ(crc, l.crc);
    EXPECT_EQ(c.compressed, l.compressed);
    EXPECT_EQ(data.size(), l.uncompressed);
    // The change time can't be set by utimensat, so it is read back from the file. The other two
    // times come from the constants, since packing the file may itself move its access time.
    struct stat st {};
    stat((t.Path() / "in.ini").c_str(), &st);
    EXPECT_EQ(UtExtra(when, when - 60, static_cast<uint32_t>(st.st_ctime)), l.extra);
    // The local time field takes 17 bytes: 4 of id and size, 1 of flags and three 4-byte times.
    // With the 11-byte name the data starts at 30 + 11 + 17 = 58.
    EXPECT_EQ(30 + n + 17, l.dataOffset);

    EXPECT_EQ(0x0B17, c.madeBy);
    EXPECT_EQ(20, c.needed);
    EXPECT_EQ(2, c.flags);
    EXPECT_EQ(8, c.method);
    EXPECT_EQ(0x51EF, c.time);
    EXPECT_EQ(0x5373, c.date);
    EXPECT_EQ(crc, c.crc);
    EXPECT_EQ(0u, c.commentLength);
    EXPECT_EQ(0u, c.internal);
    // 0x81A4 is octal 100644, a regular file with the mode set by chmod above.
    EXPECT_EQ(0x81A40000u, c.external);  // owner may write: no read-only bit
    EXPECT_EQ(0u, c.localOffset);
    EXPECT_EQ(46 + n + 9, c.size);
    // The directory's time field keeps the modification time only, so its 9 bytes equal the start
    // of the local one except for the size byte: 13 (1 + 3 * 4) becomes 5 (1 + 4). The flags byte
    // is unchanged and still names the times held in the local header.
    const Bytes ut(l.extra.begin(), l.extra.begin() + 9);
    Bytes centralUt = ut;
    centralUt[2] = 5;
    EXPECT_EQ(centralUt, c.extra);
    // Data, then directory, then end record: nothing between.
    EXPECT_EQ(l.dataOffset + c.compressed, a.centralOffset);
    EXPECT_EQ(a.centralOffset + c.size, a.endOffset);
    EXPECT_TRUE(EntryData(zip, a, 0) == data);
}

TEST(Writer, ReadOnlyFileGetsTheDosBit)
{
    TempDir t;
    WriteFile(t.Path() / "ro.txt", Text(100, 3));
    chmod((t.Path() / "ro.txt").c_str(), 0444);
    // Built by hand because ToMemory adds entries from memory, while the mode under test has to
    // come from a file on disk.
    const Bytes zip = [&] {
        Bytes buf(1 << 16);
        ZipHandle* h =
            ZipCreateFrom(buf.data(), static_cast<uint32_t>(buf.size()), kZipMemory, nullptr);
        EXPECT_EQ(kZipOk, ZipAddFile(h, "ro.txt", (t.Path() / "ro.txt").c_str()));
        uint64_t n = 0;
        EXPECT_EQ(kZipOk, ZipCloseWriter(h, &n));
        buf.resize(n);
        return buf;
    }();
    ArchiveLayout a;
    ASSERT_TRUE(ParseArchive(zip, &a));
    // 0x8124 is octal 100444, and the lowest bit is the DOS read-only attribute.
    EXPECT_EQ(0x81240001u, a.central.at(0).external);
}

TEST(Writer, StreamAfterPrefixCountsOffsetsFromTheFileStart)
{
    TempDir t;
    const std::string path = (t.Path() / "prefixed.bin").string();
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, f);
    const Bytes prefix(100, 'P');
    std::fwrite(prefix.data(), 1, prefix.size(), f);
    ZipHandle* h = ZipCreateFrom(f, 0, kZipStream, nullptr);
    ASSERT_NE(nullptr, h);
    const Bytes one = Text(5000, 4), two = Incompressible(3000, 5);
    EXPECT_EQ(kZipOk, ZipWriterAdd(h, "one.txt", one.data(), 5000, kZipMemory));
    EXPECT_EQ(kZipOk, ZipWriterAdd(h, "two.bin", two.data(), 3000, kZipMemory));
    EXPECT_EQ(kZipOk, ZipCloseWriter(h));
    // The caller still owns the stream after ZipCloseWriter. Closing it also flushes it before the
    // file is read back.
    std::fclose(f);
    const Bytes zip = ReadFile(path);
    ArchiveLayout a;
    ASSERT_TRUE(ParseArchive(zip, &a));
    // The first entry starts right behind the 100 prefix bytes. Offsets counted from the archive's
    // own start would give 0 here and put the directory offset below 100 too low.
    EXPECT_EQ(100u, a.central.at(0).localOffset);
    EXPECT_EQ(a.endOffset - a.centralSize, a.centralOffset);
    EXPECT_EQ(2, a.central.at(0).flags);
    EXPECT_TRUE(EntryData(zip, a, 0) == one);
    EXPECT_TRUE(EntryData(zip, a, 1) == two);
}

TEST(Writer, PipeOutputUsesDataDescriptors)
{
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    FILE* w = fdopen(fds[1], "wb");
    ZipHandle* h = ZipCreateFrom(w, 0, kZipStream, nullptr);
    ASSERT_NE(nullptr, h);
    const Bytes text = Text(20000, 6), raw = Incompressible(700, 7);
    EXPECT_EQ(kZipOk, ZipWriterAdd(h, "a.txt", text.data(), 20000, kZipMemory));
    EXPECT_EQ(kZipOk, ZipWriterAdd(h, "b.gz", raw.data(), 700, kZipMemory));
    EXPECT_EQ(kZipOk, ZipCloseWriter(h));
    std::fclose(w);  // the pipe holds the whole archive (well under its 64 KiB)
    Bytes zip(1 << 16);
    // One read is enough: everything was written and the write end closed beforehand, so the bytes
    // are already waiting in the pipe.
    const ssize_t got = read(fds[0], zip.data(), zip.size());
    close(fds[0]);
    ASSERT_GT(got, 0);
    zip.resize(static_cast<size_t>(got));

    ArchiveLayout a;
    ASSERT_TRUE(ParseArchive(zip, &a));
    ASSERT_EQ(2u, a.central.size());
    for (size_t i = 0; i < 2; i++) {
        const CentralRecord& c = a.central[i];
        LocalRecord l;
        ASSERT_TRUE(ParseLocal(zip, c.localOffset, &l));
        // Bit 3 alone: a pipe can't seek back, so the local header stays as first written, with a
        // zero CRC, and the deflate option bit seen in seekable output is absent.
        EXPECT_EQ(8, c.flags);
        EXPECT_EQ(8, l.flags);
        EXPECT_EQ(0u, l.crc);
        // The descriptor follows the compressed data directly: signature, then CRC.
        const uint32_t d = l.dataOffset + c.compressed;
        EXPECT_EQ(0x08074B50u,
                  zip[d] | zip[d + 1] << 8 | zip[d + 2] << 16 | uint32_t{zip[d + 3]} << 24);
        // The top byte is widened to unsigned first, since shifting a promoted byte of 0x80 or
        // more by 24 would overflow int.
        EXPECT_EQ(c.crc,
                  zip[d + 4] | zip[d + 5] << 8 | zip[d + 6] << 16 | uint32_t{zip[d + 7]} << 24);
    }
    EXPECT_EQ(0u, a.central[1].method);
    EXPECT_EQ(700u, a.central[1].compressed);
    EXPECT_TRUE(EntryData(zip, a, 0) == text);
    EXPECT_TRUE(EntryData(zip, a, 1) == raw);
}

TEST(Writer, PasswordEncryptsWithDescriptor)
{
    Bytes buf(1 << 16);
    ZipHandle* h =
        ZipCreateFrom(buf.data(), static_cast<uint32_t>(buf.size()), kZipMemory, "secret");
    const Bytes data = Text(4000, 8);
    // The ".zip" name makes the entry stored, so its encrypted size can be predicted: 4000 bytes
    // plus the 12-byte encryption header.
    EXPECT_EQ(kZipOk, ZipWriterAdd(h, "s.zip", data.data(), 4000, kZipMemory));
    EXPECT_EQ(kZipOk, ZipWriterAdd(h, "dir", nullptr, 0, kZipFolder));
    uint64_t n = 0;
    EXPECT_EQ(kZipOk, ZipCloseWriter(h, &n));
    buf.resize(n);
    ArchiveLayout a;
    ASSERT_TRUE(ParseArchive(buf, &a));
    // Bit 0 (encrypted) plus bit 3 (descriptor). The descriptor stays although memory output can
    // seek.
    EXPECT_EQ(9, a.central.at(0).flags);
    EXPECT_EQ(4012u, a.central.at(0).compressed);
    LocalRecord l;
    ASSERT_TRUE(ParseLocal(buf, 0, &l));
    EXPECT_EQ(4012u, l.compressed);  // stored: the size was known up front
    // Skips the encryption header, then checks that the plain text doesn't appear in the archive.
    EXPECT_FALSE(std::equal(data.begin(), data.begin() + 64, buf.begin() + l.dataOffset + 12));
    EXPECT_EQ(0, a.central.at(1).flags & 1);  // folders are never encrypted
}

TEST(Writer, MemoryBufferKeepsOneByteFree)
{
    const Bytes data = Incompressible(40, 9);
    uint8_t small[100];
    ZipHandle* h = ZipCreateFrom(small, sizeof small, kZipMemory, nullptr);
    ASSERT_NE(nullptr, h);
    // 30 + 5 + 17 header + 40 stored bytes = 92: fits; the directory does not.
    EXPECT_EQ(kZipOk, ZipWriterAdd(h, "a.zip", data.data(), 40, kZipMemory));
    // Only 8 of the 100 bytes are left, while a directory record needs at least 46. The failure
    // sticks to the handle: later adds and the close return kZipFailed, not kZipEnded.
    EXPECT_EQ(kZipMemorySize, ZipWriterFinish(h));
    EXPECT_EQ(kZipFailed, ZipWriterAdd(h, "b.zip", data.data(), 1, kZipMemory));
    EXPECT_EQ(kZipFailed, ZipCloseWriter(h));

    // An archive of L bytes needs a buffer of L + 1.
    const Bytes whole = ToMemory({{"a.gz", Bytes(data.begin(), data.begin() + 8)}});
    // Tries the exact archive length and one byte more. The add succeeds in both, so the missing
    // byte shows up only at the close, and the written count is compared only for the larger
    // buffer.
    for (size_t size : {whole.size(), whole.size() + 1}) {
        Bytes buf(size);
        h = ZipCreateFrom(buf.data(), static_cast<uint32_t>(size), kZipMemory, nullptr);
        EXPECT_EQ(kZipOk, ZipWriterAdd(h, "a.gz", data.data(), 8, kZipMemory));
        uint64_t n = 0;
        EXPECT_EQ(size == whole.size() ? kZipMemorySize : kZipOk, ZipCloseWriter(h, &n));
        EXPECT_EQ(size > whole.size() ? whole.size() : 0u, size > whole.size() ? n : 0u);
    }
}

TEST(Writer, HandleAndArgumentErrors)
{
    EXPECT_EQ(nullptr, ZipCreateFrom(nullptr, 10, kZipMemory, nullptr));
    // Creation returns just a null handle, so the reason has to be fetched from
    // ZipLastWriterResult before another writer call replaces it.
    EXPECT_EQ(kZipArguments, ZipLastWriterResult());
    uint8_t buf[256];
    EXPECT_EQ(nullptr, ZipCreateFrom(buf, 0, kZipMemory, nullptr));
    EXPECT_EQ(kZipMemorySize, ZipLastWriterResult());
    EXPECT_EQ(nullptr, ZipCreateFrom(buf, 10, 7, nullptr));
    EXPECT_EQ(kZipArguments, ZipLastWriterResult());
    EXPECT_EQ(nullptr, ZipCreate("/nonexistent-folder/x.zip", nullptr));
    EXPECT_EQ(kZipOpenFailed, ZipLastWriterResult());
    EXPECT_EQ(kZipArguments, ZipWriterAdd(nullptr, "x", buf, 1, kZipMemory));
    EXPECT_EQ(kZipArguments, ZipCloseWriter(nullptr));

    ZipHandle* h = ZipCreateFrom(buf, sizeof buf, kZipMemory, nullptr);
    ASSERT_NE(nullptr, h);
    EXPECT_FALSE(ZipIsReader(h));
    // Reader calls on a writer are refused by kind and leave it usable for the calls below.
    EXPECT_EQ(kZipWrongKind, ZipCloseReader(h));
    EXPECT_EQ(kZipWrongKind, ZipGetItem(h, -1, nullptr));
    EXPECT_EQ(kZipArguments, ZipWriterAdd(h, "", buf, 1, kZipMemory));
    EXPECT_EQ(kZipArguments, ZipWriterAdd(h, "x", buf, 0, kZipMemory));
    EXPECT_EQ(kZipArguments, ZipWriterAdd(h, "x", nullptr, 0, kZipPath));
    EXPECT_EQ(kZipOpenFailed, ZipAddFile(h, "x", "/nonexistent-file"));
    EXPECT_EQ(kZipArguments, ZipWriterAdd(h, "x", buf, 1, 5));
    // The rejected adds above did not spoil the handle, unlike running out of memory. After this
    // call further adds report kZipEnded, yet the handle must still be closed, which succeeds.
    EXPECT_EQ(kZipOk, ZipWriterFinish(h));
    EXPECT_EQ(kZipEnded, ZipWriterAdd(h, "x", buf, 1, kZipMemory));
    EXPECT_EQ(kZipEnded, ZipLastWriterResult());
    EXPECT_EQ(kZipOk, ZipCloseWriter(h));
}

TEST(Writer, LongNamesAreCutTo1023Bytes)
{
    const std::string name(2000, 'n');
    const Bytes zip = ToMemory({{name, Bytes{1, 2, 3}}, {std::string(1023, 'd'), Bytes{}}});
    ArchiveLayout a;
    ASSERT_TRUE(ParseArchive(zip, &a));
    EXPECT_EQ(std::string(1023, 'n'), a.central.at(0).name);
    // The slash counts towards the limit: 1023 letters plus a slash would be 1024 bytes, so the
    // last letter gives way and the entry still reads as a folder.
    EXPECT_EQ(std::string(1022, 'd') + "/", a.central.at(1).name);
}

// Writes to /dev/full fail with "no space left", but stdio may hold 100 bytes of input back until
// a flush. The close therefore has to flush and report that failure; which error code it uses is
// left open.
TEST(Writer, UnwritableOutputIsNeverReportedWritten)
{
    FILE* full = std::fopen("/dev/full", "wb");
    if (!full)
        GTEST_SKIP() << "no /dev/full";
    ZipHandle* h = ZipCreateFrom(full, 0, kZipStream, nullptr);
    ASSERT_NE(nullptr, h);
    const Bytes data = Text(100, 10);
    // Buffered: the add may seem to succeed; the flush at the end must not.
    ZipWriterAdd(h, "a.txt", data.data(), 100, kZipMemory);
    EXPECT_NE(kZipOk, ZipCloseWriter(h));
    std::fclose(full);
}

}  // namespace

}  // namespace zip_writer_test
