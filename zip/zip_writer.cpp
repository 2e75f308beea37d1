// Zip writer: local headers, entry data (stored or deflated by the project's own encoder),
// header rewrite or data descriptor, central directory and end record.
// Threads: a writer handle is used by one thread at a time.
//
// Records, little-endian:
//   local header    30 + name + 17   "PK\3\4", needed 20, flags, method, time, date, CRC,
//                                    compressed, uncompressed, name length, 17, name, "UT" local
//   data descriptor 16               "PK\7\8", CRC, compressed, uncompressed
//   central header  46 + name + 9    "PK\1\2", made-by 0x0B17, needed 20, ... , "UT" central
//   end record      22               "PK\5\6", counts, directory size and offset
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <zlib.h>

#include "zip_deflate.h"
#include "zip_internal.h"
#include "ziparchive.h"

// Builds a zip archive front to back into a file, a caller's stream or a memory block. AddEntry
// writes one whole entry per call: ReadInput pulls and checksums the source bytes, then OutData
// and Out encrypt, count and place them. Each completed entry leaves an EntryRecord, and Finish
// turns those records into the directory. An error met once an entry's output has begun stays in
// Writer::error, so later adds and Finish refuse, while ZipCloseWriter still frees the writer.
std::atomic<uint32_t> g_zipLastWriter{0};

namespace {

constexpr uint32_t kBufferBytes = 16384;
constexpr uint32_t kLocalSig = 0x04034B50;
constexpr uint32_t kCentralSig = 0x02014B50;
constexpr uint32_t kDescriptorSig = 0x08074B50;
constexpr uint32_t kEndSig = 0x06054B50;
constexpr uint16_t kMadeBy = 0x0B17;  // host 11 (NTFS), version 2.3: what this format always said
constexpr uint16_t kNeeded = 20;      // deflate
constexpr uint16_t kFlagMaxCompression = 0x0002;
constexpr uint16_t kFlagDescriptor = 0x0008;
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;
constexpr uint32_t kLocalFixed = 30;
// The 13 counts what follows the 4-byte tag and length: 1 flag byte and three 4-byte times, so 4 +
// 13 = 17.
constexpr uint32_t kLocalExtra = 17;  // "UT", 13, flags, mtime, atime, ctime
constexpr uint32_t kCentralFixed = 46;
constexpr uint32_t kCentralExtra = 9;  // "UT", 5, flags, mtime
constexpr uint32_t kEncryptionHeader = 12;
constexpr uint32_t kAttrUnknown = 0x80000000;  // memory blocks, pipes: no mode known
constexpr uint32_t kAttrFolder = 0x41C00010;   // mode 040700 and the DOS folder bit
// AddEntry cuts longer names to this, which bounds the stack buffers that LocalHeader and
// CentralHeader fill without a length check of their own.
constexpr size_t kMaxName = 1023;
constexpr size_t kMaxEntries = 0xFFFF;  // the end record counts in 16 bits; no zip64

// Filled step by step in AddEntry. The checksum and sizes are final only after the data is
// written, and the record joins Writer::entries only then, so the directory lists completed
// entries alone.
struct EntryRecord {
    uint16_t flags;
    uint16_t method;
    uint16_t dosTime;
    uint16_t dosDate;
    uint32_t crc;
    uint32_t compressed;
    uint32_t uncompressed;
    std::string name;
    uint8_t extra[kCentralExtra];
    uint32_t attributes;
    uint32_t offset;  // of the local header, output start offset included
};

// Owned by the handle's state pointer from ZipCreateFrom until ZipCloseWriter. A non-null mem
// selects memory output, otherwise file is used. The input fields have meaning only within one
// AddEntry call.
struct Writer {
    // Output.
    FILE* file = nullptr;
    bool closeFile = false;
    uint8_t* mem = nullptr;
    uint32_t memSize = 0;
    uint64_t pos = 0;  // write position, relative to the start offset
    // Differs from pos only while AddEntry goes back to rewrite a local header. New headers and
    // the directory are placed by this value, not by pos.
    uint64_t end = 0;  // bytes written so far
    // Nonzero only when a regular stream is handed over at a later position. It is added to the
    // offsets stored in the archive but left out of the size reported on close.
    uint64_t start = 0;
    bool canSeek = false;
    // Holds the first failure and is never cleared. Once set, the output may end in half an entry,
    // so nothing more may be appended.
    uint32_t error = kZipOk;
    bool finished = false;

    // Traditional PKWARE encryption.
    std::string password;
    uint32_t keys[3] = {0, 0, 0};
    std::mt19937 rng;

    // Current input.
    FILE* in = nullptr;
    bool closeIn = false;
    const uint8_t* inMem = nullptr;
    uint32_t inLen = 0;
    uint32_t inPos = 0;
    // Needed because ReadInput returns only a count: a failed read and the end of the input both
    // give 0.
    bool inFailed = false;
    uint32_t crc = 0;
    uint64_t inBytes = 0;
    uint64_t outBytes = 0;

    std::vector<EntryRecord> entries;
    std::unique_ptr<Deflater> deflater;
    uint8_t buf[kBufferBytes];
};

// Stores the outcome for ZipLastWriterResult and passes it through. The value is shared by writers
// on different threads, hence the atomic; relaxed order is enough because no other data is
// published with it.
uint32_t KeepWriterResult(uint32_t result)
{
    g_zipLastWriter.store(result, std::memory_order_relaxed);
    return result;
}

// Tells the caller why a handle is unusable through result, which is left alone on success. The
// null check must come before the kind, and the kind before the cast of state.
Writer* WriterOf(ZipHandle* h, uint32_t* result)
{
    if (!h) {
        *result = kZipArguments;
        return nullptr;
    }
    if (h->kind != kZipHandleWriter) {
        *result = kZipWrongKind;
        return nullptr;
    }
    if (!h->state) {
        *result = kZipNotInitialised;
        return nullptr;
    }
    return static_cast<Writer*>(h->state);
}

// ---- Output ----

uint32_t Out(Writer* w, const void* p, uint32_t n)
{
    if (n == 0)
        return kZipOk;
    if (w->mem) {
        // One byte always stays unused, so a full buffer is told from an exact fit.
        if (w->pos + n >= w->memSize)
            return kZipMemorySize;
        std::memcpy(w->mem + w->pos, p, n);
    } else if (std::fwrite(p, 1, n, w->file) != n) {
        return kZipWriteFailed;
    }
    w->pos += n;
    w->end = std::max(w->end, w->pos);
    return kZipOk;
}

// Takes a position relative to the start offset. Seeking to end cannot fail for a memory block,
// since Out keeps end below memSize.
uint32_t Seek(Writer* w, uint64_t pos)
{
    if (w->mem) {
        if (pos >= w->memSize)
            return kZipMemorySize;
    } else if (fseeko(w->file, static_cast<off_t>(w->start + pos), SEEK_SET) != 0) {
        return kZipWriteFailed;
    }
    w->pos = pos;
    return kZipOk;
}

void UpdateKeys(uint32_t* keys, uint8_t c)
{
    const z_crc_t* table = get_crc_table();
    keys[0] = table[(keys[0] ^ c) & 0xFF] ^ (keys[0] >> 8);
    keys[1] = (keys[1] + (keys[0] & 0xFF)) * 134775813u + 1;
    keys[2] = table[(keys[2] ^ (keys[1] >> 24)) & 0xFF] ^ (keys[2] >> 8);
}

// The mask comes from the keys as they stood before this byte, and the keys then advance with the
// plain byte. A reader must therefore decrypt in order from the first byte, and swapping the two
// steps would garble the data.
uint8_t EncryptByte(uint32_t* keys, uint8_t plain)
{
    const uint32_t t = (keys[2] | 2) & 0xFFFF;
    const uint8_t mask = static_cast<uint8_t>((t * (t ^ 1)) >> 8);
    UpdateKeys(keys, plain);
    return plain ^ mask;
}

// Entry data: encrypted when the entry is, counted as compressed bytes.
uint32_t OutData(Writer* w, const uint8_t* p, uint32_t n, bool encrypt)
{
    // The 12-byte encryption header passes through here too, so it counts as compressed data: 1000
    // stored bytes give 1012.
    w->outBytes += n;
    if (!encrypt)
        return Out(w, p, n);
    // Encryption goes through a local copy because the input is const and belongs to the caller,
    // such as the deflater's buffer.
    uint8_t chunk[4096];
    while (n > 0) {
        const uint32_t k = std::min<uint32_t>(n, sizeof chunk);
        for (uint32_t i = 0; i < k; i++)
            chunk[i] = EncryptByte(w->keys, p[i]);
        const uint32_t r = Out(w, chunk, k);
        if (r != kZipOk)
            return r;
        p += k;
        n -= k;
    }
    return kZipOk;
}

// ---- Input ----

uint32_t ReadInput(Writer* w, uint8_t* p, uint32_t n)
{
    uint32_t got = 0;
    if (w->inMem) {
        got = std::min(n, w->inLen - w->inPos);
        std::memcpy(p, w->inMem + w->inPos, got);
        w->inPos += got;
    } else if (w->in) {
        got = static_cast<uint32_t>(std::fread(p, 1, n, w->in));
        if (got < n && std::ferror(w->in))
            w->inFailed = true;
    }
    w->crc = static_cast<uint32_t>(crc32(w->crc, p, got));
    w->inBytes += got;
    return got;
}

struct DeflateUser {
    Writer* w;
    bool encrypt;
};

uint32_t DeflateRead(void* user, uint8_t* buf, uint32_t n)
{
    return ReadInput(static_cast<DeflateUser*>(user)->w, buf, n);
}

bool DeflateWrite(void* user, const uint8_t* buf, uint32_t n)
{
    DeflateUser* u = static_cast<DeflateUser*>(user);
    const uint32_t r = OutData(u->w, buf, n, u->encrypt);
    // Keeps the precise cause, such as a full memory block. AddEntry would otherwise see only a
    // failed deflate run and report a general write failure.
    if (r != kZipOk && u->w->error == kZipOk)
        u->w->error = r;
    return r == kZipOk;
}

// Closes only a file that AddEntry opened itself; a caller's stream stays open. Clearing the
// pointers keeps the next entry from reading an old source.
void CloseInput(Writer* w)
{
    if (w->in && w->closeIn)
        std::fclose(w->in);
    w->in = nullptr;
    w->closeIn = false;
    w->inMem = nullptr;
}

// ---- Records ----

void DosStamp(time_t t, uint16_t* dosTime, uint16_t* dosDate)
{
    struct tm tm {};
    gmtime_r(&t, &tm);
    *dosDate = static_cast<uint16_t>(((tm.tm_year + 1900 - 1980) & 0x7F) << 9 |
                                     (tm.tm_mon + 1) << 5 | tm.tm_mday);
    *dosTime = static_cast<uint16_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
}

// Called a second time to rewrite the header in place. The length depends only on the name, so
// both calls give the same size as long as the name is unchanged between them.
uint32_t LocalHeader(uint8_t* p, const EntryRecord& e, const uint32_t times[3])
{
    ZipPut32(p, kLocalSig);
    ZipPut16(p + 4, kNeeded);
    ZipPut16(p + 6, e.flags);
    ZipPut16(p + 8, e.method);
    ZipPut16(p + 10, e.dosTime);
    ZipPut16(p + 12, e.dosDate);
    ZipPut32(p + 14, e.crc);
    ZipPut32(p + 18, e.compressed);
    ZipPut32(p + 22, e.uncompressed);
    ZipPut16(p + 26, static_cast<uint32_t>(e.name.size()));
    ZipPut16(p + 28, kLocalExtra);
    std::memcpy(p + 30, e.name.data(), e.name.size());
    uint8_t* x = p + 30 + e.name.size();
    ZipPut16(x, kZipExtraUT);
    ZipPut16(x + 2, 13);
    x[4] = 7;  // modification, access and creation time follow
    ZipPut32(x + 5, times[0]);
    ZipPut32(x + 9, times[1]);
    ZipPut32(x + 13, times[2]);
    return kLocalFixed + static_cast<uint32_t>(e.name.size()) + kLocalExtra;
}

uint32_t CentralHeader(uint8_t* p, const EntryRecord& e)
{
    ZipPut32(p, kCentralSig);
    ZipPut16(p + 4, kMadeBy);
    ZipPut16(p + 6, kNeeded);
    ZipPut16(p + 8, e.flags);
    ZipPut16(p + 10, e.method);
    ZipPut16(p + 12, e.dosTime);
    ZipPut16(p + 14, e.dosDate);
    ZipPut32(p + 16, e.crc);
    ZipPut32(p + 20, e.compressed);
    ZipPut32(p + 24, e.uncompressed);
    ZipPut16(p + 28, static_cast<uint32_t>(e.name.size()));
    ZipPut16(p + 30, kCentralExtra);
    ZipPut16(p + 32, 0);  // comment length
    ZipPut16(p + 34, 0);  // disk number start
    ZipPut16(p + 36, 0);  // internal attributes
    ZipPut32(p + 38, e.attributes);
    ZipPut32(p + 42, e.offset);
    std::memcpy(p + 46, e.name.data(), e.name.size());
    std::memcpy(p + 46 + e.name.size(), e.extra, kCentralExtra);
    return kCentralFixed + static_cast<uint32_t>(e.name.size()) + kCentralExtra;
}

// Picks formats that are already compressed and would gain little from deflate. Only the text from
// the last dot counts, in any case: "a.tar.GZ" matches by ".GZ", while "x.zip/readme" yields
// ".zip/readme" and does not.
bool StoredExtension(const std::string& name)
{
    static const char* const kStored[] = {
        ".Z", ".zip", ".zoo", ".arc", ".lzh", ".arj", ".gz", ".tgz"};
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return false;
    const char* ext = name.c_str() + dot;
    for (const char* s : kStored) {
        if (strcasecmp(ext, s) == 0)
            return true;
    }
    return false;
}

// Checks arguments and source first, and those failures leave the writer usable. From the local
// header on, a failure is also stored in Writer::error, because part of an entry may already be in
// the output.
uint32_t AddEntry(Writer* w, const char* name, const void* source, uint32_t length, int32_t kind)
{
    if (w->error != kZipOk)
        return kZipFailed;
    if (w->finished)
        return kZipEnded;
    if (!name || kind < kZipStream || kind > kZipFolder)
        return kZipArguments;
    if (w->entries.size() >= kMaxEntries)
        return kZipArguments;

    EntryRecord e{};
    e.name.assign(name, strnlen(name, kMaxName));
    if (e.name.empty())
        return kZipArguments;
    std::replace(e.name.begin(), e.name.end(), '\\', '/');
    const bool folder = kind == kZipFolder;
    if (folder && e.name.back() != '/') {
        // A folder name of full length gives up its last character so that the slash still fits
        // within kMaxName.
        if (e.name.size() == kMaxName)
            e.name.pop_back();
        e.name.push_back('/');
    }
    e.method = folder || StoredExtension(e.name) ? kMethodStored : kMethodDeflated;

    // Input: size (-1 unknown), times, attributes.
    int64_t size = -1;
    time_t mtime = std::time(nullptr);
    time_t atime = mtime, ctime = mtime;
    e.attributes = kAttrUnknown;
    w->in = nullptr;
    w->closeIn = false;
    w->inMem = nullptr;
    w->inFailed = false;
    if (kind == kZipStream || kind == kZipPath) {
        if (!source)
            return kZipArguments;
        if (kind == kZipPath) {
            w->in = std::fopen(static_cast<const char*>(source), "rb");
            if (!w->in)
                return kZipOpenFailed;
            w->closeIn = true;
        } else {
            w->in = static_cast<FILE*>(const_cast<void*>(source));
        }
        struct stat st {};
        if (fstat(fileno(w->in), &st) == 0 && S_ISREG(st.st_mode)) {
            size = st.st_size;
            mtime = st.st_mtime;
            atime = st.st_atime;
            ctime = st.st_ctime;
            // The Unix mode goes in the high half, and the DOS read-only bit is set when the owner
            // may not write. Mode 0100644 gives 0x81A40000, and 0100444 gives 0x81240001.
            e.attributes = static_cast<uint32_t>(st.st_mode) << 16 | ((st.st_mode & 0x80) ? 0 : 1);
            // A regular file is read from its beginning, wherever the caller's stream stood, so
            // that the data agrees with the size from fstat.
            std::rewind(w->in);
        } else {
            size = length != 0 ? length : -1;
        }
    } else if (kind == kZipMemory) {
        if (!source || length == 0)
            return kZipArguments;
        w->inMem = static_cast<const uint8_t*>(source);
        w->inLen = length;
        w->inPos = 0;
        size = length;
    } else {
        size = 0;
        e.attributes = kAttrFolder;
    }
    // Nothing has been written yet, so the entry is refused without setting Writer::error and
    // further entries can follow.
    if (size > 0xFFFFFFFFll) {
        CloseInput(w);
        return kZipNoChange;  // no zip64
    }
    DosStamp(mtime, &e.dosTime, &e.dosDate);
    const uint32_t times[3] = {
        static_cast<uint32_t>(mtime), static_cast<uint32_t>(atime), static_cast<uint32_t>(ctime)};

    const bool encrypt = !w->password.empty() && !folder;
    // The descriptor bit is set at first for every entry, since checksum and final sizes are not
    // known yet. It is cleared only if the header is rewritten later.
    const uint16_t firstFlags = encrypt ? kFlagDescriptor | kZipFlagEncrypted : kFlagDescriptor;
    const uint16_t firstMethod = e.method;
    e.flags = firstFlags;
    e.uncompressed = size < 0 ? 0 : static_cast<uint32_t>(size);
    if (e.method == kMethodStored && size >= 0)
        e.compressed = static_cast<uint32_t>(size) + (encrypt ? kEncryptionHeader : 0);
    // Remembers what the first header says, for the case where it cannot be corrected after the
    // data has been written.
    const uint32_t announced = e.compressed;
    if (w->end + w->start > 0xFFFFFFFFull) {
        CloseInput(w);
        return kZipNoChange;
    }
    // Counted from the beginning of the underlying file: after a 1000-byte prefix the first entry
    // has offset 1000. The headerPos below leaves the prefix out because Seek adds it again.
    e.offset = static_cast<uint32_t>(w->start + w->end);
    const uint64_t headerPos = w->end;

    uint8_t header[kLocalFixed + kMaxName + 1 + kLocalExtra];
    const uint32_t headerLen = LocalHeader(header, e, times);
    uint32_t r = Out(w, header, headerLen);
    if (r != kZipOk) {
        CloseInput(w);
        return w->error = r;
    }

    // Reset after the local header, which is not part of the compressed size, and before the
    // encryption header, which is.
    w->crc = 0;
    w->inBytes = 0;
    w->outBytes = 0;
    if (encrypt) {
        // The keys start over for each entry and then take in the password, so a reader can
        // decrypt an entry without going through those before it.
        w->keys[0] = 305419896;
        w->keys[1] = 591751049;
        w->keys[2] = 878082192;
        for (unsigned char c : w->password)
            UpdateKeys(w->keys, c);
        uint8_t head[kEncryptionHeader];
        for (uint8_t& b : head)
            b = static_cast<uint8_t>(w->rng());
        // With sizes in a descriptor, readers check the last byte against the time's high byte.
        head[kEncryptionHeader - 1] = static_cast<uint8_t>(e.dosTime >> 8);
        r = OutData(w, head, kEncryptionHeader, true);
        if (r != kZipOk) {
            CloseInput(w);
            return w->error = r;
        }
    }

    if (!folder && e.method == kMethodStored) {
        for (;;) {
            const uint32_t n = ReadInput(w, w->buf, kBufferBytes);
            // Only an empty read ends the loop; a short one may just be a pipe delivering less.
            if (n == 0)
                break;
            r = OutData(w, w->buf, n, encrypt);
            if (r != kZipOk) {
                w->error = r;
                break;
            }
        }
    } else if (!folder) {
        // Created at the first deflated entry and reused for later ones, so an archive of only
        // stored entries never allocates it.
        if (!w->deflater)
            w->deflater.reset(new Deflater);
        DeflateUser user{w, encrypt};
        const int status = w->deflater->Run(DeflateRead, DeflateWrite, &user, 8);
        // An error already recorded by DeflateWrite is more exact and is kept.
        if (status != Deflater::kOk && w->error == kZipOk)
            w->error = kZipWriteFailed;
        e.flags |= kFlagMaxCompression;
    }
    if (w->inFailed && w->error == kZipOk)
        w->error = kZipWriteFailed;  // the source could not be read to its end
    CloseInput(w);
    if (w->error != kZipOk)
        return w->error;
    // The counts are known only now, since a source can deliver more than its announced size. The
    // data is already in the output, so this failure is permanent.
    if (w->inBytes > 0xFFFFFFFFull || w->outBytes > 0xFFFFFFFFull)
        return w->error = kZipNoChange;

    e.crc = w->crc;
    e.compressed = static_cast<uint32_t>(w->outBytes);
    e.uncompressed = static_cast<uint32_t>(w->inBytes);
    // Encrypted entries keep the descriptor even on seekable output. Their check byte was taken
    // from the time, which readers expect only while the descriptor bit is set; clearing it would
    // make them compare with the checksum instead.
    if (w->canSeek && !encrypt) {
        if (!(e.flags & kZipFlagEncrypted))
            e.flags &= static_cast<uint16_t>(~kFlagDescriptor);
        LocalHeader(header, e, times);
        r = Seek(w, headerPos);
        if (r == kZipOk)
            r = Out(w, header, headerLen);
        // Output must return to the end, or the next header would overwrite this entry's data.
        if (r == kZipOk)
            r = Seek(w, w->end);
        if (r != kZipOk)
            return w->error = r;
    } else {
        uint8_t d[16];
        ZipPut32(d, kDescriptorSig);
        ZipPut32(d + 4, e.crc);
        ZipPut32(d + 8, e.compressed);
        ZipPut32(d + 12, e.uncompressed);
        r = Out(w, d, sizeof d);
        if (r != kZipOk)
            return w->error = r;
        // The local header can no longer be changed, so a stored entry must match the size it
        // announced. If a file announced at 1000 bytes delivers 1001, header and descriptor
        // disagree and the archive is given up.
        if (e.method != firstMethod || (e.method == kMethodStored && announced != e.compressed))
            return w->error = kZipNoChange;
        // Drops the compression bit set after deflating, so that the central header repeats the
        // flags already written in the local one.
        e.flags = firstFlags;
    }
    ZipPut16(e.extra, kZipExtraUT);
    ZipPut16(e.extra + 2, 5);
    // The flags repeat those of the local record, though the central one carries only the
    // modification time; its length of 5 is 1 flag byte plus 4.
    e.extra[4] = 7;
    ZipPut32(e.extra + 5, times[0]);
    w->entries.push_back(std::move(e));
    return kZipOk;
}

// Writes one central header per record, in the order of adding, then the end record. With no
// entries only the 22-byte end record is written. The writer counts as finished only after the
// last write succeeds, and then takes no more entries.
uint32_t Finish(Writer* w)
{
    if (w->error != kZipOk)
        return kZipFailed;
    if (w->finished)
        return kZipEnded;
    const uint64_t dirStart = w->end;
    uint8_t header[kCentralFixed + kMaxName + 1 + kCentralExtra];
    for (const EntryRecord& e : w->entries) {
        const uint32_t r = Out(w, header, CentralHeader(header, e));
        if (r != kZipOk) {
            w->error = r == kZipMemorySize ? r : kZipWriteFailed;
            return w->error;
        }
    }
    const uint64_t dirSize = w->end - dirStart;
    // Checked once the directory size is known. As the sum fits in 32 bits, so do the directory's
    // size and offset stored below.
    if (w->start + w->end > 0xFFFFFFFFull)
        return w->error = kZipNoChange;
    uint8_t rec[22];
    ZipPut32(rec, kEndSig);
    ZipPut16(rec + 4, 0);
    ZipPut16(rec + 6, 0);
    ZipPut16(rec + 8, static_cast<uint32_t>(w->entries.size()));
    ZipPut16(rec + 10, static_cast<uint32_t>(w->entries.size()));
    ZipPut32(rec + 12, static_cast<uint32_t>(dirSize));
    ZipPut32(rec + 16, static_cast<uint32_t>(w->start + dirStart));
    ZipPut16(rec + 20, 0);
    const uint32_t r = Out(w, rec, sizeof rec);
    if (r != kZipOk)
        return w->error = r == kZipMemorySize ? r : kZipWriteFailed;
    w->finished = true;
    return kZipOk;
}

}  // namespace

// Returns string literals, so the caller must not free them. A value outside the list gets the
// last text.
const char* ZipResultText(uint32_t result)
{
    switch (result) {
    case kZipOk: return "success";
    case kZipOpenFailed: return "a file could not be created or opened";
    case kZipWriteFailed: return "writing failed";
    case kZipMore: return "more data remains";
    case kZipCorrupt: return "corrupt archive";
    case kZipReadFailed: return "reading failed";
    case kZipPassword: return "encrypted entry";
    case kZipUnsafeName: return "unsafe entry name";
    case kZipOverLimit: return "entry over the set limits";
    case kZipArguments: return "bad arguments";
    case kZipMemorySize: return "memory buffer too small";
    case kZipFailed: return "the writer had already failed";
    case kZipEnded: return "the archive had already been finished";
    case kZipWrongKind: return "handle of the wrong kind";
    case kZipNotInitialised: return "not initialised";
    case kZipSeek: return "cannot seek";
    case kZipNoChange: return "entry header cannot hold the entry";
    case kZipFlate: return "deflate or inflate error";
    }
    return "unknown zip result";
}

// The cast only fits the shared parameter type; for a path the target is just passed to fopen and
// not written to.
ZipHandle* ZipCreate(const char* path, const char* password)
{
    return ZipCreateFrom(const_cast<char*>(path), 0, kZipPath, password);
}

// Returns null on failure, with the reason left for ZipLastWriterResult. A stream or memory block
// remains the caller's and must stay valid until ZipCloseWriter, which writes through it.
ZipHandle* ZipCreateFrom(void* target, uint32_t length, int32_t kind, const char* password)
{
    if (!target || kind < kZipStream || kind > kZipMemory) {
        KeepWriterResult(kZipArguments);
        return nullptr;
    }
    std::unique_ptr<Writer> w(new Writer);
    if (kind == kZipStream) {
        w->file = static_cast<FILE*>(target);
        struct stat st {};
        const off_t at = ftello(w->file);
        // A pipe fails this test and keeps canSeek false, so its entries get data descriptors
        // instead of rewritten headers.
        if (fstat(fileno(w->file), &st) == 0 && S_ISREG(st.st_mode) && at >= 0) {
            w->start = static_cast<uint64_t>(at);
            w->canSeek = true;
        }
    } else if (kind == kZipPath) {
        w->file = std::fopen(static_cast<const char*>(target), "wb");
        if (!w->file) {
            KeepWriterResult(kZipOpenFailed);
            return nullptr;
        }
        w->closeFile = true;
        w->canSeek = true;
    } else {
        if (length == 0) {
            KeepWriterResult(kZipMemorySize);
            return nullptr;
        }
        w->mem = static_cast<uint8_t*>(target);
        w->memSize = length;
        w->canSeek = true;
    }
    if (password && *password)
        w->password = password;
    std::random_device device;
    // Each writer gets its own seed, so the random bytes of the encryption headers differ between
    // archives made with the same password.
    std::seed_seq seed{device(), device(), device(), device()};
    w->rng.seed(seed);
    KeepWriterResult(kZipOk);
    return new ZipHandle{kZipHandleWriter, w.release()};
}

uint32_t ZipAddFile(ZipHandle* handle, const char* name, const char* sourcePath)
{
    return ZipWriterAdd(handle, name, sourcePath, 0, kZipPath);
}

uint32_t
ZipWriterAdd(ZipHandle* handle, const char* name, const void* source, uint32_t length, int32_t kind)
{
    uint32_t r = kZipOk;
    Writer* w = WriterOf(handle, &r);
    if (!w)
        return KeepWriterResult(r);
    return KeepWriterResult(AddEntry(w, name, source, length, kind));
}

// Completes the archive but keeps the handle, which still has to go to ZipCloseWriter. A second
// call returns kZipEnded.
uint32_t ZipWriterFinish(ZipHandle* handle)
{
    uint32_t r = kZipOk;
    Writer* w = WriterOf(handle, &r);
    if (!w)
        return KeepWriterResult(r);
    return KeepWriterResult(Finish(w));
}

// Finishes the archive if that has not succeeded yet, then frees writer and handle even when
// writing failed, so the handle must not be used again. If the handle is rejected, nothing is
// freed and written is not set. The first error wins over later flush or close errors.
uint32_t ZipCloseWriter(ZipHandle* handle, uint64_t* written)
{
    uint32_t r = kZipOk;
    Writer* w = WriterOf(handle, &r);
    if (!w)
        return KeepWriterResult(r);
    if (!w->finished)
        r = Finish(w);
    if (w->file) {
        // A full disk may show only here: an archive is never reported written before this.
        if (std::fflush(w->file) != 0 && r == kZipOk)
            r = kZipWriteFailed;
        if (w->closeFile && std::fclose(w->file) != 0 && r == kZipOk)
            r = kZipWriteFailed;
    }
    if (written)
        *written = w->end;
    delete w;
    delete handle;
    return KeepWriterResult(r);
}

// Gives an empty string for an unusable handle or before the first deflated entry, and leaves the
// last writer result untouched.
const char* ZipWriterDeflateText(const ZipHandle* handle)
{
    if (!handle || handle->kind != kZipHandleWriter || !handle->state)
        return "";
    const Writer* w = static_cast<const Writer*>(handle->state);
    return w->deflater ? w->deflater->CheckText() : "";
}

// Gives the latest result of any writer in the process, so with several threads it may belong to
// another handle. It is mainly of use after a failed create, which returns only null.
uint32_t ZipLastWriterResult()
{
    return g_zipLastWriter.load(std::memory_order_relaxed);
}
