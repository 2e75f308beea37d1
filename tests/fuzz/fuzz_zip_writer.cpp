// The zip writer's deflate encoder. Input framing: the whole input is one entry's data, written
// into a memory archive under a name that is always deflated. Promises checked: the archive is
// written; zlib's raw inflater gives the input back byte for byte with the stored CRC; the
// project's reader extracts the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <zlib.h>

#include "ziparchive.h"

namespace {

uint32_t Get16(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0] | p[1] << 8);
}
uint32_t Get32(const uint8_t* p)
{
    return Get16(p) | Get16(p + 2) << 16;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1 << 20))
        return 0;
    // Stored blocks bound the growth: 5 bytes per block, plus headers and directory.
    std::vector<uint8_t> zip(size + size / 1000 + 1024);
    ZipHandle* w =
        ZipCreateFrom(zip.data(), static_cast<uint32_t>(zip.size()), kZipMemory, nullptr);
    if (!w || ZipWriterAdd(w, "entry.dat", data, static_cast<uint32_t>(size), kZipMemory) != kZipOk)
        abort();
    uint64_t written = 0;
    if (ZipCloseWriter(w, &written) != kZipOk)
        abort();

    // Local header: 30 + 9 ("entry.dat") + 17; sizes rewritten after the data.
    const uint8_t* local = zip.data();
    if (Get32(local) != 0x04034B50 || Get16(local + 8) != 8 || Get16(local + 6) != 2)
        abort();
    const uint32_t crc = Get32(local + 14), compressed = Get32(local + 18);
    if (Get32(local + 22) != size || 56 + uint64_t{compressed} > written)
        abort();
    std::vector<uint8_t> back(size + 1);
    z_stream z{};
    inflateInit2(&z, -15);
    z.next_in = const_cast<uint8_t*>(local + 56);
    z.avail_in = compressed;
    z.next_out = back.data();
    z.avail_out = static_cast<uInt>(back.size());
    const int rc = inflate(&z, Z_FINISH);
    const uLong out = z.total_out;
    const uInt left = z.avail_in;
    inflateEnd(&z);
    if (rc != Z_STREAM_END || left != 0 || out != size || std::memcmp(back.data(), data, size) != 0)
        abort();
    if (crc != crc32(0, data, static_cast<uInt>(size)))
        abort();

    ZipHandle* r = ZipOpenFrom(zip.data(), static_cast<uint32_t>(written), kZipMemory, nullptr);
    if (!r)
        abort();
    std::fill(back.begin(), back.end(), 0);
    if (ZipReaderUnzip(r, 0, back.data(), static_cast<uint32_t>(back.size()), kZipMemory) !=
            kZipOk ||
        std::memcmp(back.data(), data, size) != 0)
        abort();
    ZipCloseReader(r);
    return 0;
}
