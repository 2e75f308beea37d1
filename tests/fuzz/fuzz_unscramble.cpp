// Scrambler::Unscramble on arbitrary keys and strings. Input framing: byte 0 = q, the key's byte
// count; the next q bytes (fewer when the input ends) are the key bytes; the rest is the scrambled
// string. Promise checked: a non-null result holds m - 4 bytes followed by a NUL, their CRC-16
// equals the check value stored in bytes 1 to 3, and scrambling them again round-trips.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "scrambler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t q = data[0] < size - 1 ? data[0] : size - 1;
    const uint8_t* key = data + 1;
    const uint8_t* text = data + 1 + q;
    const size_t m = size - 1 - q;

    static Scrambler s(1);
    s.SetKey(key, q);
    const uint8_t* plain = s.Unscramble(text, m);
    if (!plain)
        return 0;
    const size_t n = m - 4;
    if (m <= 4 || text[0] != 1 || plain[n] != 0)
        abort();
    const char* k = s.Key();
    const uint16_t stored = static_cast<uint16_t>(((text[3] ^ k[2] ^ text[2]) & 0xFF) << 8 |
                                                  ((text[1] ^ k[1] ^ text[2]) & 0xFF));
    if (Crc16Ccitt(plain, n) != stored)
        abort();
    const std::vector<uint8_t> copy(plain, plain + n);
    const uint8_t* again = s.Scramble(copy.data(), n);
    if (!again)
        abort();
    const std::vector<uint8_t> scrambled(again, again + n + 4);
    const uint8_t* back = s.Unscramble(scrambled.data(), scrambled.size());
    if (!back || std::memcmp(back, copy.data(), n) != 0)
        abort();
    return 0;
}
