// Reader: attributes, times, names, extraction to memory, streams and paths, limits and bad
// archives. Archives come from the writer or, for what the writer never makes, BuildArchive.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "zip_test_util.h"
#include "ziparchive.h"

namespace zip_reader_test {

namespace fs = std::filesystem;

namespace {

// Opens an archive in memory and closes it again. h is null when the open failed, and the
// destructor then has nothing to close, so a test can check h itself. The tests declare the bytes
// before the Reader, so they are still there when the handle is closed.
struct Reader {
    explicit Reader(const Bytes& zip)
        : h(ZipOpenFrom(zip.data(), static_cast<uint32_t>(zip.size()), kZipMemory, nullptr))
    {}
    ~Reader()
    {
        if (h)
            ZipCloseReader(h);
    }
    ZipHandle* h;
};

// Leaves the other RawEntry fields at their defaults; a test then changes just the fields it is
// about.
RawEntry Stored(const std::string& name, const Bytes& data)
{
    RawEntry e;
    e.name = name;
    e.data = data;
    return e;
}

// Takes an entry out in one call. An error from ZipGetItem gives empty bytes, but after a failed
// extraction the returned bytes still have the declared size, so a caller must look at *result
// first.
Bytes Extract(ZipHandle* h, int32_t index, uint32_t* result)
{
    ZipEntry e;
    *result = ZipGetItem(h, index, &e);
    if (*result != kZipOk)
        return {};
    Bytes out(static_cast<size_t>(e.uncompressedSize) + 1);
    *result = ZipReaderUnzip(h, index, out.data(), static_cast<uint32_t>(out.size()), kZipMemory);
    out.resize(static_cast<size_t>(e.uncompressedSize));
    return out;
}

// madeBy has the host system in its high byte and a version in the low one: host 3 is Unix, 11
// NTFS, 14 VFAT and 0 DOS. external has the Unix mode in its high half and DOS attribute bits in
// its low half.
struct AttrCase {
    const char* row;
    uint16_t madeBy;
    uint32_t external;
    uint32_t attributes;
    int32_t isLink = 0;
};

// Where there is a mode half, it is used: the link 0xA1FF becomes 0x81FF with isLink set, and
// 0x81A4 with the DOS read-only bit loses 0x80 and becomes 0x8124. Without a mode, the DOS folder
// bit 0x10 gives 0x4000, and 0x20 alone gives 0.
const AttrCase kAttrs[] = {
    {"unix_file_rw_r_r", 0x031E, 0x81A40000, 0x81A4},
    {"unix_file_read_only", 0x031E, 0x81240000, 0x8124},
    {"unix_folder", 0x031E, 0x41ED0010, 0x41ED},
    {"unix_symlink_is_a_file_flagged_as_link", 0x031E, 0xA1FF0000, 0x81FF, 1},
    {"dos_read_only_clears_0x80", 0x0014, 0x81A40001, 0x8124},
    {"ntfs_folder_bit", 0x0B17, 0x00000010, 0x4000},
    {"vfat_plain", 0x0E14, 0x00000020, 0x0000},
    {"writer_memory_entry", 0x0B17, 0x80000000, 0x8000},
};

class ReaderAttributes : public testing::TestWithParam<AttrCase> {};

TEST_P(ReaderAttributes, MappedFromHostAndExternalBits)
{
    RawEntry e = Stored("f", Bytes{1});
    e.madeBy = GetParam().madeBy;
    e.external = GetParam().external;
    const Bytes zip = BuildArchive({e});
    Reader r(zip);
    ASSERT_NE(nullptr, r.h);
    ZipEntry got;
    ASSERT_EQ(kZipOk, ZipGetItem(r.h, 0, &got));
    EXPECT_EQ(GetParam().attributes, got.attributes);
    EXPECT_EQ(GetParam().isLink, got.isLink);
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, ReaderAttributes, testing::ValuesIn(kAttrs), [](const auto& i) {
    return std::string(i.param.row);
});

// returned is null where the name must come back unchanged; a refused name must come back empty.
struct NameCase {
    const char* row;
    std::string name;
    uint32_t result;
    const char* returned;
};

// C:\x\..\evil.txt loses its drive, and .. cancels x. Only a component that is exactly .. counts,
// so a/..b/c.. stays as it is. a/../../b cancels a and then climbs above the root, and x/.. leaves
// nothing, so both are refused. A name of 1023 bytes fits, one of 2000 does not.
const NameCase kNames[] = {
    {"drive_dotdot_backslashes", "C:\\x\\..\\evil.txt", kZipOk, "evil.txt"},
    {"leading_slash", "/abs", kZipOk, "abs"},
    {"drive_only", "C:\\x", kZipOk, "x"},
    {"plain_folder_path", "a/b/c.txt", kZipOk, "a/b/c.txt"},
    {"dots_in_names_are_fine", "a/..b/c..", kZipOk, "a/..b/c.."},
    {"leading_dotdot", "../x", kZipUnsafeName, ""},
    {"dotdot_twice", "a/../../b", kZipUnsafeName, ""},
    {"trailing_dotdot", "x/..", kZipUnsafeName, ""},
    {"backslash_dotdot", "..\\x", kZipUnsafeName, ""},
    {"emptied_by_sanitising", "/", kZipUnsafeName, ""},
    {"empty", "", kZipUnsafeName, ""},
    {"name_of_2000_bytes", std::string(2000, 'n'), kZipUnsafeName, ""},
    {"name_of_1023_bytes", std::string(1023, 'n'), kZipOk, nullptr},
};

class ReaderNames : public testing::TestWithParam<NameCase> {};

TEST_P(ReaderNames, SanitisedOrRefused)
{
    const NameCase& c = GetParam();
    const Bytes zip = BuildArchive({Stored(c.name, Bytes{'x'})});
    Reader r(zip);
    ASSERT_NE(nullptr, r.h);
    ZipEntry e;
    EXPECT_EQ(c.result, ZipGetItem(r.h, 0, &e));
    EXPECT_EQ(c.returned ? std::string(c.returned) : c.name, std::string(e.name));
    uint8_t out[8];
    // Extraction must give the same code as ZipGetItem, so a caller that ignores the first result
    // is still refused.
    EXPECT_EQ(c.result == kZipOk ? kZipOk : c.result,
              ZipReaderUnzip(r.h, 0, out, sizeof out, kZipMemory));
}

INSTANTIATE_TEST_SUITE_P(Table, ReaderNames, testing::ValuesIn(kNames), [](const auto& i) {
    return std::string(i.param.row);
});

// The names reach the sentinel directly or after going down a folder first. The target passed in
// points there as well, so an extraction that went ahead would overwrite the file.
TEST(Reader, HostileNamesNeverWriteOutsideTheRoot)
{
    TempDir t;
    fs::create_directory(t.Path() / "root");
    WriteFile(t.Path() / "sentinel", Bytes{'k', 'e', 'e', 'p'});
    const Bytes zip = BuildArchive({Stored("../sentinel", Bytes{'b', 'a', 'd'}),
                                    Stored("a/../../sentinel", Bytes{'b', 'a', 'd'}),
                                    Stored("ok/../../sentinel", Bytes{'b', 'a', 'd'})});
    WorkingDir wd(t.Path() / "root");
    Reader r(zip);
    ASSERT_NE(nullptr, r.h);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(kZipUnsafeName, ZipUnzipItem(r.h, i, "../sentinel"));
        EXPECT_EQ(kZipUnsafeName, ZipLastReaderResult());
    }
    EXPECT_EQ((Bytes{'k', 'e', 'e', 'p'}), ReadFile(t.Path() / "sentinel"));
    // Not even the folder ok, with which the third name starts, may be left behind.
    EXPECT_TRUE(fs::is_empty(t.Path() / "root"));
}

// Index -1 is the query for the entry count and works on an empty archive too, while index 0 is
// already past the end and -2 is no valid query.
TEST(Reader, EmptyArchiveCountsZero)
{
    const Bytes zip = BuildArchive({});
    Reader r(zip);
    ASSERT_NE(nullptr, r.h);
    EXPECT_TRUE(ZipIsReader(r.h));
    ZipEntry e;
    EXPECT_EQ(kZipOk, ZipGetItem(r.h, -1, &e));
    EXPECT_EQ(0, e.index);
    EXPECT_EQ(kZipArguments, ZipGetItem(r.h, 0, &e));
    EXPECT_EQ(kZipArguments, ZipGetItem(r.h, -2, &e));
}

TEST(Reader, MemoryExtractionComesInPieces)
{
    const Bytes data = Text(10000, 1);
    Bytes buf(1 << 16);
    ZipHandle* w =
        ZipCreateFrom(buf.data(), static_cast<uint32_t>(buf.size()), kZipMemory, nullptr);
    ZipWriterAdd(w, "a.txt", data.data(), 10000, kZipMemory);
    ZipWriterAdd(w, "b.txt", data.data(), 100, kZipMemory);
    uint64_t n = 0;
    ASSERT_EQ(kZipOk, ZipCloseWriter(w, &n));
    buf.resize(n);

    Reader r(buf);
    Bytes got;
    uint8_t piece[4096];
    uint32_t res;
    int calls = 0;
    // kZipMore means the buffer was filled and data is left, so the full piece is taken. 10000
    // bytes come as 4096, 4096 and 1808, the last with kZipOk; its length is not reported and
    // follows from the known size.
    while ((res = ZipReaderUnzip(r.h, 0, piece, sizeof piece, kZipMemory)) == kZipMore) {
        got.insert(got.end(), piece, piece + sizeof piece);
        calls++;
    }
    EXPECT_EQ(kZipOk, res);
    EXPECT_EQ(2, calls);
    got.insert(got.end(), piece, piece + (10000 - got.size()));
    EXPECT_TRUE(got == data);
    // Another entry, then the first again from its start.
    EXPECT_EQ(kZipOk, ZipReaderUnzip(r.h, 1, piece, sizeof piece, kZipMemory));
    EXPECT_TRUE(std::equal(piece, piece + 100, data.begin()));
    EXPECT_EQ(kZipMore, ZipReaderUnzip(r.h, 0, piece, sizeof piece, kZipMemory));
    EXPECT_TRUE(std::equal(piece, piece + sizeof piece, data.begin()));
    EXPECT_EQ(kZipArguments, ZipReaderUnzip(r.h, 2, piece, sizeof piece, kZipMemory));
}

// The even entries are incompressible and the odd ones repetitive, 18 in one archive. The inputs
// come to about 573 KB, so the 2 MiB buffer has room even if nothing shrinks.
TEST(Reader, WriterRoundTripsAcrossSizes)
{
    // Sizes up to 70 KB: incompressible, repetitive and across the window slide at 65273.
    const size_t sizes[] = {0, 1, 100, 4096, 16384, 65273, 65274, 65536, 70000};
    std::vector<Bytes> inputs;
    for (size_t s : sizes) {
        inputs.push_back(Incompressible(s, static_cast<uint32_t>(s + 1)));
        inputs.push_back(Repetitive(s));
    }
    Bytes buf(1 << 21);
    ZipHandle* w =
        ZipCreateFrom(buf.data(), static_cast<uint32_t>(buf.size()), kZipMemory, nullptr);
    for (size_t i = 0; i < inputs.size(); i++) {
        const std::string name = "e" + std::to_string(i) + (i % 4 == 3 ? ".zip" : ".dat");
        // The two inputs of size 0 are added as folders, with null data and length 0.
        if (inputs[i].empty())
            EXPECT_EQ(kZipOk, ZipWriterAdd(w, name.c_str(), nullptr, 0, kZipFolder));
        else
            EXPECT_EQ(kZipOk,
                      ZipWriterAdd(w,
                                   name.c_str(),
                                   inputs[i].data(),
                                   static_cast<uint32_t>(inputs[i].size()),
                                   kZipMemory));
    }
    uint64_t n = 0;
    ASSERT_EQ(kZipOk, ZipCloseWriter(w, &n));
    buf.resize(n);
    ArchiveLayout a;
    ASSERT_TRUE(ParseArchive(buf, &a));
    Reader r(buf);
    ASSERT_NE(nullptr, r.h);
    ZipEntry count;
    ASSERT_EQ(kZipOk, ZipGetItem(r.h, -1, &count));
    ASSERT_EQ(static_cast<int32_t>(inputs.size()), count.index);
    for (size_t i = 0; i < inputs.size(); i++) {
        // The stream is checked with zlib first and then with the reader: a failure here points to
        // the writer, one only in the next check to the reader.
        EXPECT_TRUE(EntryData(buf, a, i) == inputs[i]) << i;  // zlib's view
        uint32_t res;
        EXPECT_TRUE(Extract(r.h, static_cast<int32_t>(i), &res) == inputs[i]) << i;
        EXPECT_EQ(kZipOk, res) << i;
    }
}

TEST(Reader, TimesFromDosAsLocalThenFromUt)
{
    // Under this zone rule November is winter time, one hour ahead of UTC, so a DOS time of
    // 10:15:30 must come out as 09:15:30 UTC. Taking it as UTC would be 3600 seconds off.
    PinnedTz tz("CET-1CEST,M3.5.0,M10.5.0/3");
    RawEntry plain = Stored("dos.txt", Bytes{1});  // 2021-11-19 10:15:30 local (CET, UTC+1)
    RawEntry ut = Stored("ut.txt", Bytes{2});
    ut.localExtra = UtExtra(1000000000, 1000000100, 1000000200);
    // The first block in the local extra field is 300 bytes long; only a 16-bit length finds
    // the "UT" block after it.
    RawEntry big = Stored("big.txt", Bytes{3});
    // A block header, little-endian: id 0xCAFE, then length 0x012C = 300. Read as one byte the
    // length would be 44, and the search would go on inside the filler.
    big.localExtra = {0xFE, 0xCA, 0x2C, 0x01};
    big.localExtra.resize(4 + 300, 0x55);
    const Bytes utBlock = UtExtra(1100000000, 1100000000, 1100000000);
    big.localExtra.insert(big.localExtra.end(), utBlock.begin(), utBlock.end());
    const Bytes zip = BuildArchive({plain, ut, big});
    Reader r(zip);
    ZipEntry e;
    ASSERT_EQ(kZipOk, ZipGetItem(r.h, 0, &e));
    EXPECT_EQ(1637313330, e.modifyTime);  // 09:15:30 UTC
    // Without a "UT" block there is just the DOS time, which is given for access and creation as
    // well.
    EXPECT_EQ(e.modifyTime, e.accessTime);
    EXPECT_EQ(e.modifyTime, e.creationTime);
    ASSERT_EQ(kZipOk, ZipGetItem(r.h, 1, &e));
    EXPECT_EQ(1000000000, e.modifyTime);
    EXPECT_EQ(1000000100, e.accessTime);
    EXPECT_EQ(1000000200, e.creationTime);
    ASSERT_EQ(kZipOk, ZipGetItem(r.h, 2, &e));
    EXPECT_EQ(1100000000, e.modifyTime);
}

TEST(Reader, ExtractionToPathsCreatesFoldersAndSetsTimes)
{
    TempDir t;
    RawEntry deep = Stored("one/two/file.txt", Text(500, 2));
    deep.localExtra = UtExtra(1500000000, 1500000100, 1500000200);
    RawEntry folder = Stored("three/four/", Bytes{});
    folder.external = 0x41ED0010;
    const Bytes zip = BuildArchive({deep, folder});
    WorkingDir wd(t.Path());
    Reader r(zip);  // the root is the working folder now
    ASSERT_NE(nullptr, r.h);
    ZipEntry e;
    ASSERT_EQ(kZipOk, ZipGetItem(r.h, 0, &e));
    EXPECT_EQ(kZipOk, ZipUnzipItem(r.h, 0, e.name));
    struct stat st {};
    // The times are fetched before ReadFile opens the file, as reading can move the access time
    // on.
    ASSERT_EQ(0, stat((t.Path() / "one/two/file.txt").c_str(), &st));
    EXPECT_EQ(1500000000, st.st_mtime);
    EXPECT_EQ(1500000100, st.st_atime);
    EXPECT_TRUE(ReadFile(t.Path() / "one/two/file.txt") == deep.data);
    EXPECT_EQ(kZipOk, ZipUnzipItem(r.h, 1, "three/four/"));
    EXPECT_TRUE(fs::is_directory(t.Path() / "three/four"));
    // An absolute target is used as it stands.
    const std::string abs = (t.Path() / "abs/x.txt").string();
    EXPECT_EQ(kZipOk, ZipUnzipItem(r.h, 0, abs.c_str()));
    EXPECT_TRUE(ReadFile(abs) == deep.data);
    // A stream target.
    FILE* f = std::fopen((t.Path() / "stream.txt").c_str(), "wb");
    EXPECT_EQ(kZipOk, ZipReaderUnzip(r.h, 0, f, 0, kZipStream));
    std::fclose(f);
    EXPECT_TRUE(ReadFile(t.Path() / "stream.txt") == deep.data);
}

// The reader does not decrypt: even the right password gives kZipPassword. Opening succeeds all
// the same; the extraction is what is refused, with no file made and nothing put at the start of
// the buffer.
TEST(Reader, EncryptedEntryWritesNothing)
{
    Bytes buf(1 << 16);
    ZipHandle* w = ZipCreateFrom(buf.data(), static_cast<uint32_t>(buf.size()), kZipMemory, "pw");
    const Bytes data = Text(1000, 3);
    ZipWriterAdd(w, "s.txt", data.data(), 1000, kZipMemory);
    uint64_t n = 0;
    ASSERT_EQ(kZipOk, ZipCloseWriter(w, &n));
    buf.resize(n);
    TempDir t;
    WorkingDir wd(t.Path());
    for (const char* password : {static_cast<const char*>(nullptr), "pw"}) {
        ZipHandle* h =
            ZipOpenFrom(buf.data(), static_cast<uint32_t>(buf.size()), kZipMemory, password);
        ASSERT_NE(nullptr, h);
        EXPECT_EQ(kZipPassword, ZipUnzipItem(h, 0, "s.txt"));
        uint8_t out[2000] = {};
        EXPECT_EQ(kZipPassword, ZipReaderUnzip(h, 0, out, sizeof out, kZipMemory));
        EXPECT_EQ(0, out[0]);
        ZipCloseReader(h);
    }
    EXPECT_FALSE(fs::exists(t.Path() / "s.txt"));
}

TEST(Reader, LimitsRefuseBeforeAnyByteIsWritten)
{
    // 256 MiB of zeros, deflated by zlib to about 250 KB.
    static const Bytes deflated = ZlibDeflatedZeros(uint64_t{256} << 20);
    RawEntry bomb;
    bomb.name = "zeros.bin";
    bomb.method = 8;
    bomb.data = deflated;
    bomb.crc = 0;  // not checked here: the entry is refused before it is read
    // The limits are compared with this declared size, so the 256 MiB need not be inflated to be
    // refused.
    bomb.uncompressed = int64_t{256} << 20;
    const Bytes zip = BuildArchive({Stored("small.txt", Bytes(100, 's')), bomb});
    TempDir t;
    WorkingDir wd(t.Path());
    Reader r(zip);
    ASSERT_NE(nullptr, r.h);
    ZipEntry e;
    ASSERT_EQ(kZipOk, ZipGetItem(r.h, 1, &e));
    EXPECT_EQ(256 << 20, e.uncompressedSize);

    // The second field limits the total over extractions and the third the number of entries; 0
    // switches a limit off, on which the cases below rely.
    const ZipLimits limits{1 << 20, 1 << 20, 0};
    EXPECT_EQ(kZipOk, ZipSetReaderLimits(r.h, &limits));
    EXPECT_EQ(kZipOverLimit, ZipUnzipItem(r.h, 1, "zeros.bin"));
    EXPECT_FALSE(fs::exists(t.Path() / "zeros.bin"));
    uint8_t out[64] = {};
    EXPECT_EQ(kZipOverLimit, ZipReaderUnzip(r.h, 1, out, sizeof out, kZipMemory));
    EXPECT_EQ(0, out[0]);
    EXPECT_EQ(kZipOk, ZipUnzipItem(r.h, 0, "small.txt"));

    // The total counts every extraction.
    const ZipLimits total{0, 350, 0};  // small.txt took 100 of it already
    // New limits do not reset the running total: 100 bytes are used, a.txt and b.txt make it 200
    // and 300, and c.txt would make 400, over 350. Counted from 0 again, c.txt would have fitted.
    EXPECT_EQ(kZipOk, ZipSetReaderLimits(r.h, &total));
    EXPECT_EQ(kZipOk, ZipUnzipItem(r.h, 0, "a.txt"));
    EXPECT_EQ(kZipOk, ZipUnzipItem(r.h, 0, "b.txt"));
    EXPECT_EQ(kZipOverLimit, ZipUnzipItem(r.h, 0, "c.txt"));
    EXPECT_FALSE(fs::exists(t.Path() / "c.txt"));

    // Entry count.
    const ZipLimits one{0, 0, 1};
    EXPECT_EQ(kZipOk, ZipSetReaderLimits(r.h, &one));
    // The count is still reported together with the error. The limit applies to the archive as a
    // whole, so index 0 is refused as well.
    EXPECT_EQ(kZipOverLimit, ZipGetItem(r.h, -1, &e));
    EXPECT_EQ(2, e.index);
    EXPECT_EQ(kZipOverLimit, ZipGetItem(r.h, 0, &e));
}

// 65535 is the largest number the 16-bit entry count in the end record can hold. An entry's single
// byte is the low eight bits of its index, so entry 65534 holds 254.
TEST(Reader, SixtyFiveThousandEntries)
{
    std::vector<RawEntry> entries;
    for (int i = 0; i < 65535; i++)
        entries.push_back(Stored("e" + std::to_string(i), Bytes{static_cast<uint8_t>(i)}));
    const Bytes zip = BuildArchive(entries);
    Reader r(zip);
    ASSERT_NE(nullptr, r.h);
    ZipEntry e;
    ASSERT_EQ(kZipOk, ZipGetItem(r.h, -1, &e));
    EXPECT_EQ(65535, e.index);
    ASSERT_EQ(kZipOk, ZipGetItem(r.h, 65534, &e));
    EXPECT_STREQ("e65534", e.name);
    uint32_t res;
    EXPECT_EQ(Bytes{static_cast<uint8_t>(65534)}, Extract(r.h, 65534, &res));
    EXPECT_EQ(kZipOk, res);
    const ZipLimits limits{0, 0, 1000};
    ZipSetReaderLimits(r.h, &limits);
    // Index 5 is under 1000, but the archive's 65535 entries are over it.
    EXPECT_EQ(kZipOverLimit, ZipGetItem(r.h, 5, &e));
}

// The damage shows at three stages: a missing or wild directory when the archive is opened, a
// disagreeing local header when the entry is looked up, and wrong sizes or a wrong CRC during
// extraction.
TEST(Reader, BadArchivesGiveResultCodes)
{
    const Bytes good = BuildArchive({Stored("a.txt", Text(300, 4))});
    auto opens = [](const Bytes& b) {
        ZipHandle* h = ZipOpenFrom(b.data(), static_cast<uint32_t>(b.size()), kZipMemory, nullptr);
        if (h)
            ZipCloseReader(h);
        return h != nullptr;
    };
    EXPECT_TRUE(opens(good));
    // Removes the 22-byte end record and the last 8 bytes of the directory.
    EXPECT_FALSE(opens(Bytes(good.begin(), good.end() - 30)));
    EXPECT_EQ(kZipOpenFailed, ZipLastReaderResult());
    EXPECT_FALSE(opens(Incompressible(5000, 5)));
    Bytes past = good;
    // With no archive comment the end record is the last 22 bytes, and its 4-byte directory offset
    // starts at byte 16. Setting the two low bytes to 0xFF makes it at least 65535, while this
    // archive has a few hundred bytes.
    past[past.size() - 22 + 16] = 0xFF;  // directory offset far past the end
    past[past.size() - 22 + 17] = 0xFF;
    EXPECT_FALSE(opens(past));

    // Local header disagrees with the central one.
    RawEntry bent = Stored("a.txt", Bytes(10, 'a'));
    bent.localNameLength = 4;
    const Bytes disagree = BuildArchive({bent});
    Reader r1(disagree);
    ASSERT_NE(nullptr, r1.h);
    ZipEntry e;
    EXPECT_EQ(kZipCorrupt, ZipGetItem(r1.h, 0, &e));

    // Declared sizes smaller than the data: output stops there and the CRC fails.
    RawEntry shortDeclared = Stored("s.txt", Bytes(400, 'q'));
    shortDeclared.uncompressed = 100;
    shortDeclared.method = 8;
    {
        z_stream z{};
        // -15 asks for raw deflate without zlib's header and trailer, the form a ZIP entry holds.
        deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        Bytes out(1000);
        z.next_in = const_cast<Bytef*>(shortDeclared.data.data());
        z.avail_in = 400;
        z.next_out = out.data();
        z.avail_out = 1000;
        deflate(&z, Z_FINISH);
        out.resize(z.total_out);
        deflateEnd(&z);
        // The 400 original bytes must be kept in plain before data is replaced with the deflated
        // stream.
        shortDeclared.plain = shortDeclared.data;
        shortDeclared.data = out;
    }
    const Bytes lying = BuildArchive({shortDeclared});
    TempDir t;
    WorkingDir wd(t.Path());
    Reader r2(lying);
    ASSERT_NE(nullptr, r2.h);
    EXPECT_EQ(kZipFlate, ZipUnzipItem(r2.h, 0, "s.txt"));
    EXPECT_FALSE(fs::exists(t.Path() / "s.txt"));
    uint8_t out[1000];
    // The buffer has room for the full 400 bytes, so the failure comes from the declared 100 and
    // not from lack of space.
    EXPECT_EQ(kZipFlate, ZipReaderUnzip(r2.h, 0, out, sizeof out, kZipMemory));

    // A wrong CRC.
    RawEntry badCrc = Stored("c.txt", Bytes(50, 'c'));
    badCrc.crc = 1234;
    const Bytes crcZip = BuildArchive({badCrc});
    Reader r3(crcZip);
    EXPECT_EQ(kZipFlate, ZipReaderUnzip(r3.h, 0, out, sizeof out, kZipMemory));
}

// An entry taken whole from an archive in memory: larger than the slices its CRC is computed in,
// intact it comes out exactly; a cut stream, a stream one byte longer than declared and a wrong
// CRC each give kZipFlate.
TEST(Reader, WholeEntryFromMemoryChecksSizeStreamAndCrc)
{
    Bytes plain = Text(600000, 7);
    const Bytes noise = Incompressible(100000, 3);
    plain.insert(plain.end(), noise.begin(), noise.end());
    Bytes deflated(plain.size() + 1000);
    {
        z_stream z{};
        deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        z.next_in = plain.data();
        z.avail_in = static_cast<uInt>(plain.size());
        z.next_out = deflated.data();
        z.avail_out = static_cast<uInt>(deflated.size());
        ASSERT_EQ(Z_STREAM_END, deflate(&z, Z_FINISH));
        deflated.resize(z.total_out);
        deflateEnd(&z);
    }
    RawEntry good;
    good.name = "big.csv";
    good.method = 8;
    good.data = deflated;
    good.plain = plain;
    RawEntry cut = good;
    cut.data.resize(deflated.size() / 2);
    RawEntry longer = good;
    // Declares 699999 bytes for a stream that yields 700000.
    longer.uncompressed = static_cast<int64_t>(plain.size()) - 1;
    RawEntry badCrc = good;
    badCrc.crc = 1234;
    const struct {
        const char* row;
        const RawEntry& entry;
        uint32_t result;
    } cases[] = {{"intact", good, kZipOk},
                 {"cut stream", cut, kZipFlate},
                 {"stream longer than declared", longer, kZipFlate},
                 {"wrong CRC", badCrc, kZipFlate}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const Bytes zip = BuildArchive({c.entry});
        Reader r(zip);
        ASSERT_NE(nullptr, r.h);
        uint32_t res;
        const Bytes got = Extract(r.h, 0, &res);
        EXPECT_EQ(c.result, res);
        // After a failure Extract still returns bytes of the declared size, so they are compared
        // only for the intact entry.
        if (c.result == kZipOk) {
            EXPECT_TRUE(got == plain);
        }
    }
}

// An archive's directory is at its end, so a reader has to seek. A pipe cannot, and the open is
// refused with kZipSeek.
TEST(Reader, StreamsMustBeSeekableFiles)
{
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    FILE* p = fdopen(fds[0], "rb");
    EXPECT_EQ(nullptr, ZipOpenFrom(p, 0, kZipStream, nullptr));
    EXPECT_EQ(kZipSeek, ZipLastReaderResult());
    std::fclose(p);
    close(fds[1]);

    TempDir t;
    const Bytes zip = BuildArchive({Stored("a.txt", Bytes{'a'})});
    // The archive was built as if it began at 0, so its stored offsets are 100 too small in this
    // file and the reader has to allow for the shift.
    Bytes prefixed(100, 'P');
    prefixed.insert(prefixed.end(), zip.begin(), zip.end());
    WriteFile(t.Path() / "p.zip", prefixed);
    FILE* f = std::fopen((t.Path() / "p.zip").c_str(), "rb");
    ZipHandle* h = ZipOpenFrom(f, 0, kZipStream, nullptr);
    ASSERT_NE(nullptr, h);
    uint32_t res;
    EXPECT_EQ(Bytes{'a'}, Extract(h, 0, &res));
    EXPECT_EQ(kZipOk, res);
    ZipCloseReader(h);
    std::fclose(f);
    EXPECT_EQ(nullptr, ZipOpen((t.Path() / "missing.zip").c_str(), nullptr));
    EXPECT_EQ(kZipOpenFailed, ZipLastReaderResult());
}

}  // namespace

}  // namespace zip_reader_test
