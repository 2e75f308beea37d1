// Zip archives without Qt: a writer with its own deflate encoder and a reader over minizip.
// Threads: a handle is used by one thread at a time; nothing here locks. The last writer result
// and the last reader result are process-wide words (relaxed atomics: each stands alone).
//
// Calling order, writer: ZipCreate / ZipCreateFrom -> ZipAddFile / ZipWriterAdd ... ->
// ZipCloseWriter. Reader: ZipOpen / ZipOpenFrom -> ZipGetItem(-1) for the count ->
// ZipGetItem(i) / ZipUnzipItem / ZipReaderUnzip in any order -> ZipCloseReader.
#pragma once

#include <cstdint>
#include <cstdio>

// Result codes of every operation. The values are those the settings backup has always shown
// in its "Archive error %1" text, so they stay as they are.
enum ZipResult : uint32_t {
    kZipOk = 0x00000000,
    kZipOpenFailed = 0x00000200,      // a file could not be created or opened
    kZipWriteFailed = 0x00000400,     // writing failed, or an entry could not be stored/deflated
    kZipMore = 0x00000600,            // extraction into memory: more data remains
    kZipCorrupt = 0x00000700,         // central and local header disagree
    kZipReadFailed = 0x00000800,      // reading the archive failed
    kZipPassword = 0x00001000,        // encrypted entry: this reader cannot decrypt
    kZipUnsafeName = 0x00002000,      // entry name is empty, too long, or leaves its folder
    kZipOverLimit = 0x00004000,       // entry, total size or entry count over the set limits
    kZipArguments = 0x00010000,       // bad arguments or null handle
    kZipMemorySize = 0x00030000,      // memory buffer too small, or of size 0
    kZipFailed = 0x00040000,          // the writer had already failed
    kZipEnded = 0x00050000,           // the archive had already been finished
    kZipWrongKind = 0x00080000,       // a reader handle given to the writer, or the reverse
    kZipNotInitialised = 0x01000000,  // no output or input
    kZipSeek = 0x02000000,            // output (writer) or archive file (reader) cannot seek
    kZipNoChange = 0x04000000,        // method or stored size could not be kept in the header
    kZipFlate = 0x05000000,           // deflate/inflate error, CRC or length mismatch
};

// Text for logs; never null.
const char* ZipResultText(uint32_t result);

// Kinds of the target/source argument of ZipCreateFrom, ZipWriterAdd, ZipOpenFrom and
// ZipReaderUnzip. kZipFolder is for ZipWriterAdd only.
enum ZipKind : int32_t { kZipStream = 1, kZipPath = 2, kZipMemory = 3, kZipFolder = 4 };

struct ZipHandle {
    int32_t kind;  // 1 reader, 2 writer
    void* state;
};

// One entry as ZipGetItem reports it.
struct ZipEntry {
    int32_t index;             // the entry's index; for a request of -1, the number of entries
    char name[1024];           // relative, "/" or "\" separated, never empty, no ".." part
    uint32_t attributes;       // Unix mode bits: 0x4000 folder, 0x8000 file; 0x80 clear = read-only
    int32_t isLink;            // 1: a symbolic link, whose attributes say a file and which is
                               // extracted as a file holding the link text; else 0
    int64_t accessTime;        // [s since 1970]
    int64_t creationTime;      // [s since 1970]
    int64_t modifyTime;        // [s since 1970]
    int32_t compressedSize;    // [bytes]
    int32_t uncompressedSize;  // [bytes]
};

// Optional bounds for a reader (archives may come from servers). 0 = no bound, the default.
struct ZipLimits {
    int64_t maxEntryBytes;  // declared uncompressed size of one entry
    int64_t maxTotalBytes;  // sum of the declared sizes of every entry extracted so far
    int32_t maxEntries;     // entries in the archive
};

// ---- Writer ----

// ZipCreateFrom(path, 0, kZipPath, password).
ZipHandle* ZipCreate(const char* path, const char* password);

// target: a FILE* (kZipStream; not closed here, archive offsets count from the file's start),
// a path (kZipPath; truncated) or a memory buffer of length bytes (kZipMemory; one byte of it
// always stays unused). password: null or empty for none; archives in the program never have one.
// Returns null on failure; the result is kept as the last writer result either way.
ZipHandle* ZipCreateFrom(void* target, uint32_t length, int32_t kind, const char* password);

// ZipWriterAdd(handle, name, source, 0, kZipPath).
uint32_t ZipAddFile(ZipHandle* handle, const char* name, const char* sourcePath);

// Adds one entry. name: the name in the archive, "\" becomes "/", cut to 1023 bytes. source: a
// FILE* (kZipStream, length = size hint or 0), a path (kZipPath), a memory block of length bytes
// (kZipMemory) or null for a folder entry (kZipFolder).
uint32_t ZipWriterAdd(
    ZipHandle* handle, const char* name, const void* source, uint32_t length, int32_t kind);

// Writes the central directory and the end record. ZipCloseWriter calls it when not yet done.
uint32_t ZipWriterFinish(ZipHandle* handle);

// Finishes, flushes and closes what the writer opened, frees the handle. written (optional)
// receives the bytes the writer put out (for memory: the archive's length).
uint32_t ZipCloseWriter(ZipHandle* handle, uint64_t* written = nullptr);

// The text of the encoder's failed consistency check on this writer, or "" when none failed.
const char* ZipWriterDeflateText(const ZipHandle* handle);

uint32_t ZipLastWriterResult();

// ---- Reader ----

// ZipOpenFrom(path, 0, kZipPath, password).
ZipHandle* ZipOpen(const char* path, const char* password);

// source: a FILE* that is a seekable regular file (kZipStream; not closed here), a path
// (kZipPath) or a memory block of length bytes (kZipMemory; must outlive the handle).
// The password is kept but cannot be used: this reader does not decrypt.
// The root folder for relative targets is the working folder at this call.
ZipHandle* ZipOpenFrom(const void* source, uint32_t length, int32_t kind, const char* password);

// Sets the reader's bounds; limits may be null for none.
uint32_t ZipSetReaderLimits(ZipHandle* handle, const ZipLimits* limits);

// index -1: entry->index = number of entries. Else fills entry for that entry.
// kZipUnsafeName for a name that is empty, 1024 bytes or longer, or still holds a ".." part
// after drives, leading separators and "<x>/../" runs are dropped.
uint32_t ZipGetItem(ZipHandle* handle, int32_t index, ZipEntry* entry);

// ZipReaderUnzip(handle, index, targetPath, 0, kZipPath).
uint32_t ZipUnzipItem(ZipHandle* handle, int32_t index, const char* targetPath);

// target: a FILE* (kZipStream), a path (kZipPath; relative to the root folder unless absolute;
// missing folders are created, then the file's times are set) or a memory buffer of length bytes
// (kZipMemory: kZipMore while data remains, the next call continues the same entry). Nothing is
// written for an unsafe name, an encrypted entry or an entry over the limits.
uint32_t
ZipReaderUnzip(ZipHandle* handle, int32_t index, void* target, uint32_t length, int32_t kind);

uint32_t ZipCloseReader(ZipHandle* handle);

bool ZipIsReader(const ZipHandle* handle);

uint32_t ZipLastReaderResult();
