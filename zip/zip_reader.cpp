// Zip reader: the handle layer over minizip and zlib. Names are sanitised and refused when they
// could leave the target folder; attributes, times and sizes come from the central and local
// headers; entries are extracted to a path, a stream or memory.
// Threads: a reader handle is used by one thread at a time.
#include <algorithm>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>
#include <vector>
#include <zlib.h>

#include "zip_internal.h"
#include "ziparchive.h"

std::atomic<uint32_t> g_zipLastReader{0};

namespace {

constexpr uint32_t kPieceBytes = 16384;
constexpr size_t kNameBytes = sizeof(ZipEntry::name);  // 1024: longer names are refused

// Input seen by minizip. Positions are the file's own (or the block's): minizip finds where the
// archive starts from its end record, so an archive after a prefix reads whether its offsets
// count from the file's start (this project's writer) or from the archive's start.
struct Source {
    FILE* file = nullptr;
    const uint8_t* mem = nullptr;
    uint64_t size = 0;
    uint64_t pos = 0;
};

voidpf SourceOpen(voidpf, const void* name, int)
{
    return const_cast<void*>(name);
}

uLong SourceRead(voidpf, voidpf stream, void* buf, uLong size)
{
    Source* s = static_cast<Source*>(stream);
    if (s->file)
        return static_cast<uLong>(std::fread(buf, 1, size, s->file));
    const uint64_t n = std::min<uint64_t>(size, s->pos < s->size ? s->size - s->pos : 0);
    std::memcpy(buf, s->mem + s->pos, n);
    s->pos += n;
    return static_cast<uLong>(n);
}

uLong SourceWrite(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T SourceTell(voidpf, voidpf stream)
{
    Source* s = static_cast<Source*>(stream);
    if (s->file) {
        const off_t at = ftello(s->file);
        return at < 0 ? static_cast<ZPOS64_T>(-1) : static_cast<ZPOS64_T>(at);
    }
    return s->pos;
}

long SourceSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    Source* s = static_cast<Source*>(stream);
    if (s->file) {
        const int whence = origin == ZLIB_FILEFUNC_SEEK_CUR   ? SEEK_CUR
                           : origin == ZLIB_FILEFUNC_SEEK_END ? SEEK_END
                                                              : SEEK_SET;
        return fseeko(s->file, static_cast<off_t>(offset), whence) == 0 ? 0 : -1;
    }
    uint64_t base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = s->pos;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = s->size;
    // minizip passes backward steps from the end as a wrapped unsigned offset.
    const uint64_t to = base + offset;
    if (to > s->size)
        return -1;
    s->pos = to;
    return 0;
}

int SourceClose(voidpf, voidpf)
{
    return 0;
}

int SourceError(voidpf, voidpf stream)
{
    Source* s = static_cast<Source*>(stream);
    return s->file ? std::ferror(s->file) : 0;
}

// True when the whole input is one end record (with its comment) for an archive without entries.
bool OnlyAnEmptyEndRecord(Source* s)
{
    uint8_t rec[22];
    uint64_t size = s->size;
    if (s->file) {
        struct stat st {};
        if (fstat(fileno(s->file), &st) != 0 || fseeko(s->file, 0, SEEK_SET) != 0 ||
            std::fread(rec, 1, sizeof rec, s->file) != sizeof rec)
            return false;
        size = static_cast<uint64_t>(st.st_size);
    } else {
        if (size < sizeof rec)
            return false;
        std::memcpy(rec, s->mem, sizeof rec);
    }
    static const uint8_t kEmpty[20] = {0x50, 0x4B, 5, 6};
    return std::memcmp(rec, kEmpty, 20) == 0 && size == 22 + ZipGet16(rec + 20);
}

struct Reader {
    unzFile zf = nullptr;  // null for an archive without entries
    Source source;
    bool closeFile = false;
    int64_t count = 0;
    int32_t current = -1;    // minizip's current entry
    int32_t openIndex = -1;  // entry open for extraction into memory
    uint64_t openRead = 0;
    uint64_t openDeclared = 0;
    int32_t cacheIndex = -1;
    ZipEntry cache{};
    uint16_t cacheFlags = 0;
    std::string password;  // kept; this minizip cannot decrypt
    std::string root;
    std::vector<uint8_t> piece;
    ZipLimits limits{};
    uint64_t extractedTotal = 0;
};

uint32_t KeepReaderResult(uint32_t result)
{
    g_zipLastReader.store(result, std::memory_order_relaxed);
    return result;
}

Reader* ReaderOf(ZipHandle* h, uint32_t* result)
{
    if (!h) {
        *result = kZipArguments;
        return nullptr;
    }
    if (h->kind != kZipHandleReader) {
        *result = kZipWrongKind;
        return nullptr;
    }
    if (!h->state) {
        *result = kZipNotInitialised;
        return nullptr;
    }
    return static_cast<Reader*>(h->state);
}

void CloseOpenEntry(Reader* r)
{
    if (r->openIndex >= 0)
        unzCloseCurrentFile(r->zf);
    r->openIndex = -1;
}

// Drops drives, leading separators and everything up to a "<sep>..<sep>" run, until none is
// left.
std::string SanitiseName(std::string s)
{
    static const char* const kUp[] = {"\\..\\", "\\../", "/../", "/..\\"};
    for (;;) {
        if (s.size() >= 2 && s[1] == ':') {
            s.erase(0, 2);
            continue;
        }
        if (!s.empty() && (s[0] == '\\' || s[0] == '/')) {
            s.erase(0, 1);
            continue;
        }
        bool cut = false;
        for (const char* up : kUp) {
            const size_t at = s.find(up);
            if (at != std::string::npos) {
                s.erase(0, at + 4);
                cut = true;
                break;
            }
        }
        if (!cut)
            return s;
    }
}

// A name is safe when it is not empty and no part between separators is "..".
bool SafeName(const std::string& s)
{
    if (s.empty())
        return false;
    size_t begin = 0;
    for (;;) {
        const size_t end = s.find_first_of("/\\", begin);
        const size_t len = (end == std::string::npos ? s.size() : end) - begin;
        if (len == 2 && s.compare(begin, 2, "..") == 0)
            return false;
        if (end == std::string::npos)
            return true;
        begin = end + 1;
    }
}

int64_t DosToLocal(uint32_t dos)
{
    const uint32_t date = dos >> 16;
    const uint32_t time = dos & 0xFFFF;
    struct tm tm {};
    tm.tm_year = static_cast<int>((date >> 9) + 80);
    tm.tm_mon = static_cast<int>((date >> 5) & 0xF) - 1;
    tm.tm_mday = static_cast<int>(date & 0x1F);
    tm.tm_hour = static_cast<int>(time >> 11);
    tm.tm_min = static_cast<int>((time >> 5) & 0x3F);
    tm.tm_sec = static_cast<int>((time & 0x1F) * 2);
    tm.tm_isdst = -1;  // the system decides daylight saving
    return static_cast<int64_t>(mktime(&tm));
}

// The first "UT" block supplies modification, access and creation time, as far as its flags
// and its length say. Block lengths are full 16-bit values.
void ApplyExtendedTime(const std::vector<uint8_t>& extra, ZipEntry* e)
{
    size_t p = 0;
    while (p + 4 <= extra.size()) {
        const uint32_t id = ZipGet16(&extra[p]);
        const size_t len = std::min<size_t>(ZipGet16(&extra[p + 2]), extra.size() - p - 4);
        const uint8_t* data = &extra[p + 4];
        if (id == kZipExtraUT) {
            if (len < 1)
                return;
            const uint8_t flags = data[0];
            size_t at = 1;
            int64_t* const times[3] = {&e->modifyTime, &e->accessTime, &e->creationTime};
            for (int i = 0; i < 3; i++) {
                if (!(flags & (1u << i)))
                    continue;
                if (at + 4 > len)
                    return;
                *times[i] = ZipGet32(data + at);
                at += 4;
            }
            return;
        }
        p += 4 + len;
    }
}

uint32_t Goto(Reader* r, int32_t index)
{
    if (index < r->current || r->current < 0) {
        if (unzGoToFirstFile(r->zf) != UNZ_OK) {
            r->current = -1;
            return kZipCorrupt;
        }
        r->current = 0;
    }
    while (r->current < index) {
        if (unzGoToNextFile(r->zf) != UNZ_OK) {
            r->current = -1;
            return kZipCorrupt;
        }
        r->current++;
    }
    return kZipOk;
}

uint32_t Get(Reader* r, int32_t index, ZipEntry* out)
{
    if (index < -1 || index >= r->count)
        return kZipArguments;
    CloseOpenEntry(r);
    const bool tooMany = r->limits.maxEntries > 0 && r->count > r->limits.maxEntries;
    if (index == -1) {
        std::memset(out, 0, sizeof *out);
        out->index = static_cast<int32_t>(r->count);
        return tooMany ? kZipOverLimit : kZipOk;
    }
    if (tooMany)
        return kZipOverLimit;
    if (index == r->cacheIndex) {
        *out = r->cache;
        return kZipOk;
    }
    uint32_t res = Goto(r, index);
    if (res != kZipOk)
        return res;
    unz_file_info64 info{};
    char raw[kNameBytes + 1] = {};
    if (unzGetCurrentFileInfo64(r->zf, &info, raw, kNameBytes, nullptr, 0, nullptr, 0) != UNZ_OK)
        return kZipCorrupt;
    // Opening the entry checks its local header against the central one.
    const int opened = unzOpenCurrentFile(r->zf);
    if (opened != UNZ_OK)
        return opened == UNZ_ERRNO ? kZipReadFailed : kZipCorrupt;
    std::vector<uint8_t> extra;
    const int extraLen = unzGetLocalExtrafield(r->zf, nullptr, 0);
    if (extraLen > 0) {
        extra.resize(static_cast<size_t>(extraLen));
        if (unzGetLocalExtrafield(r->zf, extra.data(), static_cast<unsigned>(extraLen)) !=
            extraLen) {
            unzCloseCurrentFile(r->zf);
            return kZipReadFailed;
        }
    } else if (extraLen < 0) {
        unzCloseCurrentFile(r->zf);
        return kZipReadFailed;
    }
    unzCloseCurrentFile(r->zf);

    if (info.size_filename >= kNameBytes)
        return kZipUnsafeName;
    const std::string name = SanitiseName(std::string(raw, strnlen(raw, kNameBytes)));
    if (!SafeName(name))
        return kZipUnsafeName;
    if (info.uncompressed_size > 0x7FFFFFFF || info.compressed_size > 0x7FFFFFFF)
        return kZipOverLimit;  // the entry record holds 31-bit sizes

    ZipEntry e{};
    e.index = index;
    std::memcpy(e.name, name.data(), name.size());
    const uint32_t a = static_cast<uint32_t>(info.external_fa);
    bool folder = (a & 0x40000000) != 0;
    bool readOnly = (a & 0x00800000) == 0;
    const uint32_t host = static_cast<uint32_t>(info.version >> 8);
    if (info.version < 0x0F00 && (host == 0 || host == 7 || host == 11 || host == 14)) {
        // FAT, Macintosh, NTFS, VFAT: the DOS attribute byte decides.
        folder = (a & 0x10) != 0;
        readOnly = (a & 0x01) != 0;
    }
    e.attributes = a >> 16;
    if (folder)
        e.attributes |= 0x4000;
    if (readOnly)
        e.attributes &= ~0x80u;
    // A symbolic link is reported, and extracted, as a regular file holding the link text; the
    // flag lets a caller that expects none refuse it.
    if ((e.attributes & 0xF000) == 0xA000) {
        e.attributes = (e.attributes & ~0xF000u) | 0x8000;
        e.isLink = 1;
    }
    e.compressedSize = static_cast<int32_t>(info.compressed_size);
    e.uncompressedSize = static_cast<int32_t>(info.uncompressed_size);
    const int64_t dos = DosToLocal(static_cast<uint32_t>(info.dosDate));
    e.accessTime = e.creationTime = e.modifyTime = dos;
    ApplyExtendedTime(extra, &e);

    r->cacheIndex = index;
    r->cache = e;
    r->cacheFlags = static_cast<uint16_t>(info.flag);
    *out = e;
    return kZipOk;
}

// Checks that come before any byte of an entry is written.
uint32_t AdmitEntry(Reader* r, const ZipEntry& e)
{
    if (r->cacheFlags & kZipFlagEncrypted)
        return kZipPassword;
    const uint64_t size = static_cast<uint64_t>(e.uncompressedSize);
    if (r->limits.maxEntryBytes > 0 && size > static_cast<uint64_t>(r->limits.maxEntryBytes))
        return kZipOverLimit;
    if (r->limits.maxTotalBytes > 0 &&
        r->extractedTotal + size > static_cast<uint64_t>(r->limits.maxTotalBytes))
        return kZipOverLimit;
    r->extractedTotal += size;
    return kZipOk;
}

void CreateFolder(const std::string& path)
{
    struct stat st {};
    if (!path.empty() && stat(path.c_str(), &st) != 0)
        mkdir(path.c_str(), 0777);
}

// Creates root (without its separator), then each folder of rel under it, outer first.
void CreateFolders(const std::string& root, const std::string& rel)
{
    if (!root.empty())
        CreateFolder(root.substr(0, root.size() - 1));
    std::string folder = rel;
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    if (folder.empty())
        return;
    const size_t sep = folder.find_last_of("/\\");
    if (sep != std::string::npos)
        CreateFolders(root, folder.substr(0, sep));
    CreateFolder(root + folder);
}

// Reads the open entry to its end through write(); never more than the declared size.
template <typename Write> uint32_t Pump(Reader* r, uint64_t declared, Write write)
{
    r->piece.resize(kPieceBytes);
    uint64_t done = 0;
    for (;;) {
        const int n = unzReadCurrentFile(r->zf, r->piece.data(), kPieceBytes);
        if (n < 0)
            return kZipFlate;
        if (n == 0)
            return unzeof(r->zf) && done == declared ? kZipOk : kZipFlate;
        if (done + static_cast<uint64_t>(n) > declared)
            return kZipFlate;
        if (!write(r->piece.data(), static_cast<size_t>(n)))
            return kZipWriteFailed;
        done += static_cast<uint64_t>(n);
    }
}

// An entry just opened, from an archive in memory, into a target that holds all of it: inflated
// (or copied when stored) straight from the archive's bytes in one call, with one CRC-32 over the
// result, without minizip's copy of the input through its read buffer. The same checks as
// minizip's reading: never more than the declared size, the stream must end exactly there, and
// the CRC must match. Returns false when the entry does not qualify (*result untouched): the
// caller reads it through minizip.
constexpr uint32_t kCrcSliceBytes = 256 * 1024;

bool ExtractWholeFromMemory(Reader* r, uint8_t* target, uint32_t* result)
{
    unz_file_info64 info{};
    if (r->source.mem == nullptr || r->openDeclared == 0 ||
        unzGetCurrentFileInfo64(r->zf, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        (info.compression_method != 0 && info.compression_method != Z_DEFLATED))
        return false;
    const uint64_t at = unzGetCurrentFileZStreamPos64(r->zf);
    if (at == 0 || at > r->source.size || info.compressed_size > r->source.size - at ||
        info.compressed_size > UINT32_MAX || r->openDeclared > UINT32_MAX)
        return false;
    const uint8_t* in = r->source.mem + at;
    const auto declared = static_cast<uint32_t>(r->openDeclared);
    uint32_t res = kZipOk;
    uLong crc = crc32(0, nullptr, 0);
    if (info.compression_method == 0) {
        if (info.compressed_size != declared) {
            res = kZipFlate;
        } else {
            std::memcpy(target, in, declared);
            crc = crc32(crc, target, declared);
        }
    } else {
        z_stream z{};
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            return false;
        z.next_in = const_cast<Bytef*>(in);
        z.avail_in = static_cast<uInt>(info.compressed_size);
        z.next_out = target;
        // In slices that stay in the cache for their CRC; the last one ends at the declared size,
        // and the stream must end exactly there.
        int rc = Z_OK;
        while (rc == Z_OK && z.total_out < declared) {
            uint8_t* const from = z.next_out;
            z.avail_out = std::min<uint32_t>(kCrcSliceBytes, declared - z.total_out);
            rc = inflate(&z, Z_NO_FLUSH);
            crc = crc32(crc, from, static_cast<uInt>(z.next_out - from));
        }
        if (rc == Z_OK) {
            // Output full: only the end of the stream may follow (a byte more fails the size).
            uint8_t spare;
            z.next_out = &spare;
            z.avail_out = 1;
            rc = inflate(&z, Z_FINISH);
        }
        if (rc != Z_STREAM_END || z.total_out != declared)
            res = kZipFlate;
        inflateEnd(&z);
    }
    if (res == kZipOk && crc != info.crc)
        res = kZipFlate;
    *result = res;
    return true;
}

uint32_t UnzipToMemory(Reader* r, int32_t index, uint8_t* target, uint32_t length)
{
    if (!target || length == 0)
        return kZipArguments;
    if (index != r->openIndex) {
        CloseOpenEntry(r);
        if (index < 0 || index >= r->count)
            return kZipArguments;
        ZipEntry e;
        uint32_t res = Get(r, index, &e);
        if (res == kZipOk)
            res = AdmitEntry(r, e);
        if (res == kZipOk)
            res = Goto(r, index);  // a cached entry may lie elsewhere
        if (res != kZipOk)
            return res;
        if (unzOpenCurrentFile(r->zf) != UNZ_OK)
            return kZipFlate;
        r->openIndex = index;
        r->openRead = 0;
        r->openDeclared = static_cast<uint64_t>(e.uncompressedSize);
        uint32_t whole = kZipOk;
        if (length >= r->openDeclared && ExtractWholeFromMemory(r, target, &whole)) {
            unzCloseCurrentFile(r->zf);
            r->openIndex = -1;
            return whole;
        }
    }
    const int n = unzReadCurrentFile(r->zf, target, length);
    uint32_t res = kZipOk;
    if (n < 0 || r->openRead + static_cast<uint64_t>(std::max(n, 0)) > r->openDeclared) {
        res = kZipFlate;
    } else {
        r->openRead += static_cast<uint64_t>(n);
        if (!unzeof(r->zf))
            res = n > 0 ? kZipMore : kZipFlate;
        else if (r->openRead != r->openDeclared)
            res = kZipFlate;
    }
    if (res == kZipMore)
        return res;
    // At the end minizip compares the CRC.
    const int closed = unzCloseCurrentFile(r->zf);
    r->openIndex = -1;
    if (res == kZipOk && closed != UNZ_OK)
        res = kZipFlate;
    return res;
}

uint32_t UnzipToFile(Reader* r, int32_t index, void* target, int32_t kind)
{
    CloseOpenEntry(r);
    if (index < 0 || index >= r->count || !target)
        return kZipArguments;
    ZipEntry e;
    uint32_t res = Get(r, index, &e);
    if (res != kZipOk)
        return res;
    const bool folder = (e.attributes & 0xF000) == 0x4000;
    if (!folder) {
        res = AdmitEntry(r, e);
        if (res != kZipOk)
            return res;
    }

    std::string path;
    FILE* f = nullptr;
    if (kind == kZipPath) {
        const std::string t = static_cast<const char*>(target);
        const size_t sep = t.find_last_of("/\\");
        const std::string dir = sep == std::string::npos ? std::string() : t.substr(0, sep + 1);
        const std::string file = t.substr(dir.size());
        const bool absolute = (!dir.empty() && (dir[0] == '/' || dir[0] == '\\')) ||
                              (dir.size() > 1 && dir[1] == ':');
        const std::string root = absolute ? std::string() : r->root;
        if (folder) {
            CreateFolders(root, t);
            return kZipOk;
        }
        CreateFolders(root, dir);
        path = root + dir + file;
        f = std::fopen(path.c_str(), "wb");
        if (!f)
            return kZipOpenFailed;
    } else {
        if (folder)
            return kZipOk;
        f = static_cast<FILE*>(target);
    }

    if (Goto(r, index) != kZipOk || unzOpenCurrentFile(r->zf) != UNZ_OK) {
        res = kZipFlate;
    } else {
        res = Pump(r, static_cast<uint64_t>(e.uncompressedSize), [f](const uint8_t* p, size_t n) {
            return std::fwrite(p, 1, n, f) == n;
        });
        const int closed = unzCloseCurrentFile(r->zf);  // compares the CRC at the end
        if (res == kZipOk && closed != UNZ_OK)
            res = kZipFlate;
    }
    if (kind == kZipPath) {
        if (std::fclose(f) != 0 && res == kZipOk)
            res = kZipWriteFailed;
        if (res != kZipOk) {
            std::remove(path.c_str());  // no half or unverified file stays behind
        } else {
            struct timespec times[2];
            times[0].tv_sec = static_cast<time_t>(e.accessTime);
            times[0].tv_nsec = 0;
            times[1].tv_sec = static_cast<time_t>(e.modifyTime);
            times[1].tv_nsec = 0;
            utimensat(AT_FDCWD, path.c_str(), times, 0);
        }
    } else if (std::fflush(f) != 0 && res == kZipOk) {
        res = kZipWriteFailed;
    }
    return res;
}

}  // namespace

ZipHandle* ZipOpen(const char* path, const char* password)
{
    return ZipOpenFrom(path, 0, kZipPath, password);
}

ZipHandle* ZipOpenFrom(const void* source, uint32_t length, int32_t kind, const char* password)
{
    if (!source || kind < kZipStream || kind > kZipMemory) {
        KeepReaderResult(kZipArguments);
        return nullptr;
    }
    std::unique_ptr<Reader> r(new Reader);
    if (kind == kZipStream) {
        FILE* f = static_cast<FILE*>(const_cast<void*>(source));
        struct stat st {};
        if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode) || ftello(f) < 0) {
            KeepReaderResult(kZipSeek);
            return nullptr;
        }
        r->source.file = f;
    } else if (kind == kZipPath) {
        r->source.file = std::fopen(static_cast<const char*>(source), "rb");
        if (!r->source.file) {
            KeepReaderResult(kZipOpenFailed);
            return nullptr;
        }
        r->closeFile = true;
    } else {
        r->source.mem = static_cast<const uint8_t*>(source);
        r->source.size = length;
    }
    zlib_filefunc64_def io{};
    io.zopen64_file = SourceOpen;
    io.zread_file = SourceRead;
    io.zwrite_file = SourceWrite;
    io.ztell64_file = SourceTell;
    io.zseek64_file = SourceSeek;
    io.zclose_file = SourceClose;
    io.zerror_file = SourceError;
    r->zf = unzOpen2_64(&r->source, &io);
    unz_global_info64 global{};
    if (r->zf && unzGetGlobalInfo64(r->zf, &global) != UNZ_OK) {
        unzClose(r->zf);
        r->zf = nullptr;
    }
    if (!r->zf && OnlyAnEmptyEndRecord(&r->source)) {
        // minizip takes an end record found at offset 0 for none at all, so it cannot open an
        // archive without entries; with no entries there is nothing for it to do.
        global.number_entry = 0;
    } else if (!r->zf) {
        if (r->closeFile)
            std::fclose(r->source.file);
        KeepReaderResult(kZipOpenFailed);
        return nullptr;
    }
    r->count = static_cast<int64_t>(global.number_entry);
    if (password && *password)
        r->password = password;
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) {
        r->root = cwd;
        if (r->root.back() != '/' && r->root.back() != '\\')
            r->root += '/';
    }
    KeepReaderResult(kZipOk);
    return new ZipHandle{kZipHandleReader, r.release()};
}

uint32_t ZipSetReaderLimits(ZipHandle* handle, const ZipLimits* limits)
{
    uint32_t res = kZipOk;
    Reader* r = ReaderOf(handle, &res);
    if (!r)
        return KeepReaderResult(res);
    r->limits = limits ? *limits : ZipLimits{};
    if (r->limits.maxEntryBytes < 0 || r->limits.maxTotalBytes < 0 || r->limits.maxEntries < 0) {
        r->limits = ZipLimits{};
        return KeepReaderResult(kZipArguments);
    }
    r->cacheIndex = -1;
    return KeepReaderResult(kZipOk);
}

uint32_t ZipGetItem(ZipHandle* handle, int32_t index, ZipEntry* entry)
{
    if (entry) {
        entry->index = 0;
        entry->name[0] = 0;
        entry->uncompressedSize = 0;
    }
    uint32_t res = kZipOk;
    Reader* r = ReaderOf(handle, &res);
    if (!r)
        return KeepReaderResult(res);
    if (!entry)
        return KeepReaderResult(kZipArguments);
    return KeepReaderResult(Get(r, index, entry));
}

uint32_t ZipUnzipItem(ZipHandle* handle, int32_t index, const char* targetPath)
{
    return ZipReaderUnzip(handle, index, const_cast<char*>(targetPath), 0, kZipPath);
}

uint32_t
ZipReaderUnzip(ZipHandle* handle, int32_t index, void* target, uint32_t length, int32_t kind)
{
    uint32_t res = kZipOk;
    Reader* r = ReaderOf(handle, &res);
    if (!r)
        return KeepReaderResult(res);
    if (kind == kZipMemory)
        return KeepReaderResult(UnzipToMemory(r, index, static_cast<uint8_t*>(target), length));
    if (kind == kZipStream || kind == kZipPath)
        return KeepReaderResult(UnzipToFile(r, index, target, kind));
    return KeepReaderResult(kZipArguments);
}

uint32_t ZipCloseReader(ZipHandle* handle)
{
    uint32_t res = kZipOk;
    Reader* r = ReaderOf(handle, &res);
    if (!r)
        return KeepReaderResult(res);
    CloseOpenEntry(r);
    if (r->zf)
        unzClose(r->zf);
    if (r->closeFile)
        std::fclose(r->source.file);
    delete r;
    delete handle;
    return KeepReaderResult(kZipOk);
}

bool ZipIsReader(const ZipHandle* handle)
{
    return handle && handle->kind == kZipHandleReader;
}

uint32_t ZipLastReaderResult()
{
    return g_zipLastReader.load(std::memory_order_relaxed);
}
