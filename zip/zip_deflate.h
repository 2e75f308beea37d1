// The writer's deflate encoder (RFC 1951 raw deflate, no zlib or gzip wrapper), level 8: hash
// chains with lazy matching, blocks cut by symbol count and by a compressibility estimate, and
// each block sent stored, with the fixed codes or with dynamic codes, whichever is shortest.
// Threads: one Deflater per writer, used by one thread. All buffers are allocated with it and
// reused for every entry; Run allocates nothing.
#pragma once

#include <cstdint>
#include <memory>

class Deflater {
public:
    // Pulls input; returns the bytes put into buf (at most n), 0 at the end of the input.
    using ReadFn = uint32_t (*)(void* user, uint8_t* buf, uint32_t n);
    // Takes compressed bytes; returns false when they could not be written.
    using WriteFn = bool (*)(void* user, const uint8_t* buf, uint32_t n);

    enum Status { kOk = 0, kCheckFailed = -1, kWriteFailed = -2 };

    Deflater();
    ~Deflater();
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // Compresses the whole input as one deflate stream (the last block carries the final bit).
    // level: 4 to 8 select lazy matching with the usual parameters (the writer uses 8); levels
    // 1 to 3 are the greedy variant, which this encoder does not carry: refused like any other
    // level outside 4 to 8, as a failed check "bad pack level".
    // Returns kOk, kCheckFailed (CheckText says which consistency check) or kWriteFailed.
    int Run(ReadFn read, WriteFn write, void* user, int level = 8);

    // The text of the first failed consistency check since construction, or "".
    const char* CheckText() const { return checkText; }

    // Compressed bytes of the last Run.
    uint64_t CompressedBytes() const { return compressedBytes; }

private:
    struct State;
    std::unique_ptr<State> s;
    const char* checkText = "";
    uint64_t compressedBytes = 0;
};
