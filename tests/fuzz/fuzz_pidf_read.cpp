// Feeds a NOTIFY body to the PIDF reader (any bytes): it returns a known state or -1, never
// reads past the body, and refuses bodies over 8 KiB.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "sipsession.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy: a read past the body is caught by the sanitizer.
    std::vector<char> body(data, data + size);
    const int32_t state = ReadPidfState(body.data(), body.size());
    if (state < -1 || state > 8 || (size > 8192 && state != -1))
        abort();
    return 0;
}
