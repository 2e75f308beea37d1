// The writer's archives checked by Info-ZIP unzip/zipinfo and python3's zipfile, and archives
// from Info-ZIP zip and zipfile read by the project's reader. Starts programs: e2e pass.
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include "peer_runner.h"
#include "zip_test_util.h"
#include "ziparchive.h"

namespace zip_interop_test {

namespace fs = std::filesystem;

namespace {

// status is the shell's exit code, or -1 when no shell could be started or it did not exit
// normally, so a check for 0 covers those cases too.
struct RunResult {
    int status;
    std::string output;
};

// Runs a shell command line with stderr joined to stdout.
RunResult RunTool(const std::string& cmd)
{
    RunResult r{-1, {}};
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p)
        return r;
    char buf[4096];
    size_t n;
    // Reads to end of file before pclose, so a tool with much output, such as zipinfo -v, does not
    // block on a full pipe while the test waits for it.
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        r.output.append(buf, n);
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// Single quotes keep blanks, $ and backslashes literal for the shell. The path itself must hold no
// single quote, which would end the quoting early.
std::string Quote(const fs::path& p)
{
    return "'" + p.string() + "'";
}

// python3: testzip() is None, the fields of every entry are the writer's, and each file's
// bytes equal the source file named in a side list.
const char* const kCheckScript = R"PY(
import sys, zipfile, struct
path, listing, pwd = sys.argv[1], sys.argv[2], (sys.argv[3].encode() if len(sys.argv) > 3 else None)
want = [l.rstrip('\n').split('\t') for l in open(listing) if l.strip()]
with zipfile.ZipFile(path) as z:
    if pwd:
        z.setpassword(pwd)
    bad = z.testzip()
    assert bad is None, 'testzip: %r' % bad
    infos = z.infolist()
    assert len(infos) == len(want), (len(infos), len(want))
    for info, (name, source, flags, attr) in zip(infos, want):
        assert info.filename == name, (info.filename, name)
        assert info.create_system == 11, info.create_system
        assert info.create_version == 0x17, info.create_version
        assert info.flag_bits == int(flags), (name, info.flag_bits, flags)
        assert info.external_attr == int(attr, 16), (name, hex(info.external_attr), attr)
        assert len(info.extra) == 9 and info.extra[:5] == b'UT\x05\x00\x07', info.extra
        if source:
            assert z.read(info) == open(source, 'rb').read(), name
print('zipfile ok')
)PY";

// One entry the archive must hold. The check script pairs entries by position, so a listing
// follows the order in which the entries were added. flags is the general-purpose bit field of the
// ZIP header: 2 for maximum deflate, 8 for sizes in a data descriptor, 9 for that plus bit 0,
// encryption.
struct Listed {
    std::string name;
    fs::path source;  // empty for a folder
    int flags;
    uint32_t attr;
};

// Writes one line per entry for check.py, which splits on tabs, so names and paths must contain
// neither tabs nor line breaks. A folder's empty source leaves two tabs in a row, and the script
// then skips the byte comparison.
void WriteListing(const fs::path& p, const std::vector<Listed>& l)
{
    std::string s;
    char attr[16];
    for (const Listed& e : l) {
        std::snprintf(attr, sizeof attr, "%08x", e.attr);
        s +=
            e.name + "\t" + e.source.string() + "\t" + std::to_string(e.flags) + "\t" + attr + "\n";
    }
    WriteFile(p, Bytes(s.begin(), s.end()));
}

class ZipInterop : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"unzip", "zipinfo", "zip", "python3"})
            ASSERT_TRUE(RequirePeer(tool));
        WriteFile(t.Path() / "check.py",
                  Bytes(kCheckScript, kCheckScript + std::strlen(kCheckScript)));
    }
    // unzip decompresses and checks the CRCs, then the script compares header fields and bytes
    // with the listing. pwd goes into both command lines unquoted, so it must be a plain word
    // without blanks or shell characters; null leaves it out.
    void CheckWithTools(const fs::path& zip,
                        const std::vector<Listed>& listing,
                        const char* pwd = nullptr)
    {
        const RunResult u = RunTool(std::string("unzip -t ") +
                                    (pwd ? std::string("-P ") + pwd + " " : "") + Quote(zip));
        EXPECT_EQ(0, u.status) << u.output;
        EXPECT_NE(std::string::npos, u.output.find("No errors detected")) << u.output;
        WriteListing(t.Path() / "listing.txt", listing);
        const RunResult p =
            RunTool("python3 " + Quote(t.Path() / "check.py") + " " + Quote(zip) + " " +
                    Quote(t.Path() / "listing.txt") + (pwd ? std::string(" ") + pwd : ""));
        EXPECT_EQ(0, p.status) << p.output;
    }
    TempDir t;
};

// Adds 24 files, eight sizes in three kinds, and one folder. Suffix and file mode vary with i, so
// that stored, deflated, read-only and writable entries mix in one archive.
TEST_F(ZipInterop, WriterArchivesPassUnzipZipinfoAndZipfile)
{
    // Sizes 0 to 70 KB, incompressible, repetitive and text, across the slide at 65273.
    const size_t sizes[] = {0, 1, 300, 4096, 16384, 65273, 65274, 70000};
    std::vector<Listed> listing;
    const std::string zipPath = (t.Path() / "out.zip").string();
    ZipHandle* h = ZipCreate(zipPath.c_str(), nullptr);
    ASSERT_NE(nullptr, h);
    int i = 0;
    for (size_t s : sizes) {
        for (int kind = 0; kind < 3; kind++, i++) {
            const Bytes data = kind == 0   ? Incompressible(s, static_cast<uint32_t>(i + 1))
                               : kind == 1 ? Repetitive(s)
                                           : Text(s, static_cast<uint32_t>(i + 1));
            const fs::path src = t.Path() / ("in" + std::to_string(i));
            WriteFile(src, data);
            const bool readOnly = i % 5 == 4;
            // Set after the write, which a read-only mode could refuse, and before ZipAddFile,
            // which has to record it. The read-only files are i = 4, 9, 14 and 19.
            chmod(src.c_str(), readOnly ? 0444 : 0644);
            // The name goes in with a backslash and is expected back with a slash. The .gz names,
            // i = 6, 13 and 20, must be stored rather than deflated.
            const std::string name = "d\\f" + std::to_string(i) + (i % 7 == 6 ? ".gz" : ".ini");
            ASSERT_EQ(kZipOk, ZipAddFile(h, name.c_str(), src.c_str()));
            const bool deflated = i % 7 != 6;
            // The high half is the Unix mode, 0x81A4 for a regular file with 0644 and 0x8124 with
            // 0444; in the low half 1 is the DOS read-only bit. File 4 is thus expected as
            // 0x81240001 with flags 2, file 6 as 0x81A40000 with flags 0.
            listing.push_back({"d/f" + std::to_string(i) + (deflated ? ".ini" : ".gz"),
                               src,
                               deflated ? 2 : 0,
                               (readOnly ? 0x81240000u : 0x81A40000u) | (readOnly ? 1 : 0)});
        }
    }
    ASSERT_EQ(kZipOk, ZipWriterAdd(h, "empty\\folder", nullptr, 0, kZipFolder));
    // A folder gains a trailing slash. 0x41C0 is a Unix folder with mode 0700, and 0x10 is the DOS
    // folder bit.
    listing.push_back({"empty/folder/", {}, 0, 0x41C00010});
    ASSERT_EQ(kZipOk, ZipCloseWriter(h));
    CheckWithTools(zipPath, listing);

    const RunResult z = RunTool("zipinfo -v " + Quote(zipPath));
    EXPECT_EQ(0, z.status);
    auto count = [&](const std::string& needle) {
        size_t n = 0;
        for (size_t at = z.output.find(needle); at != std::string::npos;
             at = z.output.find(needle, at + 1))
            n++;
        return n;
    };
    // zipinfo -v prints a block per entry, so a line the entries share must occur 25 times, the
    // folder included.
    const size_t entries = listing.size();
    EXPECT_EQ(entries, count("file system or operating system of origin:      NTFS")) << z.output;
    EXPECT_EQ(entries, count("extended local header:                          no"));
    EXPECT_EQ(entries, count("minimum software version required to extract:   2.0"));
    EXPECT_EQ(entries, count("version of encoding software:                   2.3"));
    EXPECT_EQ(entries,
              count("The local extra field has UTC/GMT modification/access/creation times."));
    // 24 files less the three .gz ones makes 21. The empty files count too, as they are expected
    // with flags 2.
    const size_t deflated = static_cast<size_t>(std::count_if(
        listing.begin(), listing.end(), [](const Listed& l) { return l.flags == 2; }));
    EXPECT_EQ(deflated, count("compression method:                             deflated"));
    EXPECT_EQ(deflated, count("compression sub-type (deflation):               maximum"));

    // The project's reader agrees.
    ZipHandle* r = ZipOpen(zipPath.c_str(), nullptr);
    ASSERT_NE(nullptr, r);
    // Stops one short of the end, because the last row is the folder, which has no source file to
    // read.
    for (size_t k = 0; k + 1 < listing.size(); k++) {
        ZipEntry e;
        ASSERT_EQ(kZipOk, ZipGetItem(r, static_cast<int32_t>(k), &e));
        // One spare byte keeps the buffer non-empty for files of size 0; it is dropped again
        // before the comparison.
        Bytes out(static_cast<size_t>(e.uncompressedSize) + 1);
        EXPECT_EQ(kZipOk,
                  ZipReaderUnzip(r,
                                 static_cast<int32_t>(k),
                                 out.data(),
                                 static_cast<uint32_t>(out.size()),
                                 kZipMemory));
        out.pop_back();
        EXPECT_TRUE(out == ReadFile(listing[k].source)) << listing[k].name;
    }
    ZipCloseReader(r);
}

// Writes the same two memory entries to a stream with a prefix, to a pipe and to an encrypted
// file. Only the flags may differ between the three.
TEST_F(ZipInterop, StreamPrefixPipeAndPasswordArchives)
{
    const Bytes text = Text(30000, 7), noise = Incompressible(20000, 8);
    WriteFile(t.Path() / "text", text);
    WriteFile(t.Path() / "noise", noise);
    // Entries from memory have no file mode to record: 0x80000000 is just the regular-file type in
    // the Unix half, without permission bits.
    const std::vector<Listed> dataListing = {{"text.txt", t.Path() / "text", 2, 0x80000000},
                                             {"noise.bin", t.Path() / "noise", 2, 0x80000000}};
    auto addBoth = [&](ZipHandle* h) {
        EXPECT_EQ(kZipOk, ZipWriterAdd(h, "text.txt", text.data(), 30000, kZipMemory));
        EXPECT_EQ(kZipOk, ZipWriterAdd(h, "noise.bin", noise.data(), 20000, kZipMemory));
    };

    // After a 100-byte prefix in a stream.
    const fs::path prefixed = t.Path() / "prefixed.zip";
    FILE* f = std::fopen(prefixed.c_str(), "wb");
    std::fwrite(std::string(100, '#').data(), 1, 100, f);
    ZipHandle* h = ZipCreateFrom(f, 0, kZipStream, nullptr);
    addBoth(h);
    EXPECT_EQ(kZipOk, ZipCloseWriter(h));
    // The test opened the stream and closes it itself, after the writer and before the tools run,
    // so that buffered bytes have reached the file.
    std::fclose(f);
    CheckWithTools(prefixed, dataListing);

    // Through a pipe: data descriptors, flags 8.
    int fds[2];
    ASSERT_EQ(0, pipe(fds));
    const fs::path piped = t.Path() / "piped.zip";
    const int out = open(piped.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const pid_t pid = fork();
    // A pipe has limited room, so the child drains it while the parent writes. It must first give
    // up its copy of the write end, or read would never report end of file.
    if (pid == 0) {
        // Child: copy the pipe to the file.
        close(fds[1]);
        char buf[4096];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0)
            if (write(out, buf, static_cast<size_t>(n)) != n)
                _exit(1);
        // _exit ends the child without running the test program's exit handlers or flushing stdio
        // buffers copied by fork.
        _exit(0);
    }
    close(fds[0]);
    close(out);
    FILE* w = fdopen(fds[1], "wb");
    // A pipe cannot seek, so the writer cannot go back to fill in a local header; sizes and CRC
    // follow the data instead.
    h = ZipCreateFrom(w, 0, kZipStream, nullptr);
    addBoth(h);
    EXPECT_EQ(kZipOk, ZipCloseWriter(h));
    // Closes the last write end, which gives the child its end of file. It has to come before
    // waitpid, or both processes would wait for each other.
    std::fclose(w);
    int st = 0;
    waitpid(pid, &st, 0);
    std::vector<Listed> pipeListing = dataListing;
    for (Listed& l : pipeListing)
        l.flags = 8;
    CheckWithTools(piped, pipeListing);

    // With a password: Info-ZIP and zipfile decrypt it.
    const std::string encrypted = (t.Path() / "encrypted.zip").string();
    h = ZipCreate(encrypted.c_str(), "s3cret");
    addBoth(h);
    EXPECT_EQ(kZipOk, ZipCloseWriter(h));
    std::vector<Listed> pwListing = dataListing;
    // 9 is bit 0, encryption, plus bit 3: an encrypted entry has a data descriptor even though
    // this file can seek.
    for (Listed& l : pwListing)
        l.flags = 9;
    CheckWithTools(encrypted, pwListing, "s3cret");
    EXPECT_NE(0, RunTool("unzip -t -P wrong " + Quote(encrypted)).status);
}

// python3: archives the reader gets from other writers.
const char* const kMakeScript = R"PY(
import sys, zipfile, struct, time
out = sys.argv[1]
def info(name, system=3, attr=0o100644 << 16, extra=b'', method=zipfile.ZIP_DEFLATED):
    i = zipfile.ZipInfo(name, date_time=(2021, 11, 19, 10, 15, 30))
    i.create_system = system
    i.external_attr = attr
    i.extra = extra
    i.compress_type = method
    return i
ut = struct.pack('<HHBIII', 0x5455, 13, 7, 1600000000, 1600000100, 1600000200)
with zipfile.ZipFile(out + '/py.zip', 'w') as z:
    z.writestr(info('dos_ro.txt', system=0, attr=(0o100644 << 16) | 1), b'dos read-only')
    z.writestr(info('big_extra.txt', extra=struct.pack('<HH', 0xCAFE, 300) + b'x' * 300 + ut), b'extra')
    z.writestr(info('stored.txt', method=zipfile.ZIP_STORED), b'stored bytes')
    z.writestr(info('deflated.txt'), b'deflated ' * 1000)
    z.writestr(info('link', attr=0o120777 << 16), b'target/of/link')
with zipfile.ZipFile(out + '/hostile.zip', 'w') as z:
    for n in ['../x', '/abs', 'C:\\x\\..\\evil.txt', 'a/../../b', 'x/..', '', 'n' * 2000]:
        z.writestr(info(n), b'hostile')
)PY";

TEST_F(ZipInterop, ReaderReadsInfoZipAndZipfileArchives)
{
    // DOS times carry no zone and are read as local time, so the zone is fixed first: 2021-11-19
    // 10:15:30 then is 1637316930.
    PinnedTz tz("UTC0");
    const fs::path d = t.Path() / "src";
    fs::create_directories(d / "one/two");
    WriteFile(d / "one/two/deep.txt", Text(20000, 9));
    WriteFile(d / "plain.txt", Repetitive(5000));
    chmod((d / "plain.txt").c_str(), 0644);
    const struct timespec times[2] = {{1500000000, 0}, {1500000000, 0}};
    utimensat(AT_FDCWD, (d / "plain.txt").c_str(), times, 0);
    // zip runs inside src so that the names are relative, and writes one level up so that no
    // archive ends up inside another. -0 stores without compressing.
    ASSERT_EQ(0,
              RunTool("cd " + Quote(d) +
                      " && zip -q -r ../deflated.zip . && zip -q -0 -r ../stored.zip . && "
                      "zip -q -P pw ../encrypted.zip plain.txt")
                  .status);
    WriteFile(t.Path() / "make.py", Bytes(kMakeScript, kMakeScript + std::strlen(kMakeScript)));
    const RunResult made =
        RunTool("python3 " + Quote(t.Path() / "make.py") + " " + Quote(t.Path()));
    ASSERT_EQ(0, made.status) << made.output;

    fs::create_directory(t.Path() / "root");
    WorkingDir wd(t.Path() / "root");
    for (const char* archive : {"deflated.zip", "stored.zip"}) {
        ZipHandle* r = ZipOpen((t.Path() / archive).c_str(), nullptr);
        ASSERT_NE(nullptr, r) << archive;
        ZipEntry count;
        // Index -1 asks about the archive itself: its entry count comes back in index.
        ASSERT_EQ(kZipOk, ZipGetItem(r, -1, &count));
        int files = 0;
        for (int32_t i = 0; i < count.index; i++) {
            ZipEntry e;
            ASSERT_EQ(kZipOk, ZipGetItem(r, i, &e)) << e.name;
            const std::string target = std::string(archive) + "/" + e.name;
            ASSERT_EQ(kZipOk, ZipUnzipItem(r, i, target.c_str())) << e.name;
            // The top four bits are the file type: 0x41ED & 0xF000 is 0x4000, a folder, which has
            // no bytes to compare.
            if ((e.attributes & 0xF000) == 0x4000)
                continue;
            files++;
            EXPECT_TRUE(ReadFile(target) == ReadFile(d / e.name)) << e.name;
            if (std::string(e.name) == "plain.txt") {
                EXPECT_EQ(0x81A4u, e.attributes);
                EXPECT_EQ(1500000000, e.modifyTime);  // from "UT"
                struct stat st {};
                stat(target.c_str(), &st);
                EXPECT_EQ(1500000000, st.st_mtime);
            }
        }
        EXPECT_EQ(2, files) << archive;
        ZipCloseReader(r);
    }

    ZipHandle* enc = ZipOpen((t.Path() / "encrypted.zip").c_str(), nullptr);
    ASSERT_NE(nullptr, enc);
    EXPECT_EQ(kZipPassword, ZipUnzipItem(enc, 0, "enc.txt"));
    EXPECT_FALSE(fs::exists("enc.txt"));
    ZipCloseReader(enc);

    ZipHandle* py = ZipOpen((t.Path() / "py.zip").c_str(), nullptr);
    ASSERT_NE(nullptr, py);
    ZipEntry e;
    ASSERT_EQ(kZipOk, ZipGetItem(py, 0, &e));
    EXPECT_EQ(0x8124u, e.attributes);     // DOS read-only bit
    EXPECT_EQ(1637316930, e.modifyTime);  // DOS time read as local (UTC here)
    ASSERT_EQ(kZipOk, ZipGetItem(py, 1, &e));
    EXPECT_EQ(1600000000, e.modifyTime);  // "UT" behind a 300-byte block
    EXPECT_EQ(1600000100, e.accessTime);
    EXPECT_EQ(1600000200, e.creationTime);
    for (int32_t i = 2; i < 4; i++) {
        ASSERT_EQ(kZipOk, ZipGetItem(py, i, &e));
        EXPECT_EQ(kZipOk, ZipUnzipItem(py, i, e.name));
    }
    EXPECT_EQ(Bytes({'s', 't', 'o', 'r', 'e', 'd', ' ', 'b', 'y', 't', 'e', 's'}),
              ReadFile("stored.txt"));
    EXPECT_EQ(9000u, ReadFile("deflated.txt").size());
    ASSERT_EQ(kZipOk, ZipGetItem(py, 4, &e));
    // The link's mode 0xA1FF comes back as 0x81FF: the type turns from link to regular file and
    // the permission bits stay. A plain file holding the target text is written.
    EXPECT_EQ(0x81FFu, e.attributes);
    EXPECT_EQ(kZipOk, ZipUnzipItem(py, 4, "link"));
    EXPECT_FALSE(fs::is_symlink("link"));
    EXPECT_EQ(std::string("target/of/link"), [] {
        const Bytes b = ReadFile("link");
        return std::string(b.begin(), b.end());
    }());
    ZipCloseReader(py);

    WriteFile(t.Path() / "sentinel", Bytes{'s'});
    ZipHandle* hostile = ZipOpen((t.Path() / "hostile.zip").c_str(), nullptr);
    ASSERT_NE(nullptr, hostile);
    const uint32_t expected[] = {kZipUnsafeName,
                                 kZipOk,
                                 kZipOk,
                                 kZipUnsafeName,
                                 kZipUnsafeName,
                                 kZipUnsafeName,
                                 kZipUnsafeName};
    const char* names[] = {"", "abs", "evil.txt", "", "", "", ""};
    for (int32_t i = 0; i < 7; i++) {
        EXPECT_EQ(expected[i], ZipGetItem(hostile, i, &e)) << i;
        EXPECT_STREQ(names[i], e.name) << i;
        // A refused entry is pointed at ../sentinel, so if it were extracted after all, the
        // sentinel's single byte would change.
        EXPECT_EQ(expected[i],
                  ZipUnzipItem(hostile, i, expected[i] == kZipOk ? e.name : "../sentinel"));
    }
    ZipCloseReader(hostile);
    EXPECT_EQ(Bytes{'s'}, ReadFile(t.Path() / "sentinel"));
    EXPECT_TRUE(fs::exists("abs") && fs::exists("evil.txt"));
}

}  // namespace

}  // namespace zip_interop_test
