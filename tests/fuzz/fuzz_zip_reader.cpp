// The zip reader on an archive in memory. Input framing: the whole input is the archive.
// Promises checked: every name the reader returns is non-empty, relative and free of ".." parts;
// extraction into memory never yields more pieces than the declared size has bytes; nothing is
// written to disk (only memory targets are used). Limits keep each input bounded.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ziparchive.h"

namespace {

void CheckName(const char* name)
{
    const std::string s(name);
    if (s.empty() || s[0] == '/' || s[0] == '\\' || (s.size() > 1 && s[1] == ':'))
        abort();
    size_t begin = 0;
    for (;;) {
        const size_t end = s.find_first_of("/\\", begin);
        if (s.compare(begin, (end == std::string::npos ? s.size() : end) - begin, "..") == 0)
            abort();
        if (end == std::string::npos)
            break;
        begin = end + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZipHandle* h = ZipOpenFrom(data, static_cast<uint32_t>(size), kZipMemory, nullptr);
    if (!h)
        return 0;
    const ZipLimits limits{1 << 20, 4 << 20, 256};
    ZipSetReaderLimits(h, &limits);
    ZipEntry count;
    if (ZipGetItem(h, -1, &count) == kZipOk) {
        static uint8_t piece[4096];
        for (int32_t i = 0; i < count.index; i++) {
            ZipEntry e;
            if (ZipGetItem(h, i, &e) != kZipOk)
                continue;
            CheckName(e.name);
            // A piece may be filled only in part (minizip returns what one read gives), but
            // each kZipMore hands over at least one byte: more of them than declared bytes would
            // be output beyond the declared size.
            uint64_t pieces = 0;
            while (ZipReaderUnzip(h, i, piece, sizeof piece, kZipMemory) == kZipMore) {
                if (++pieces > static_cast<uint64_t>(e.uncompressedSize))
                    abort();
            }
        }
    }
    ZipCloseReader(h);
    return 0;
}
