// Scrambler and its CRC-16 check. See scrambler.h for the layout, which stored files rely on.
#include "scrambler.h"

#include <cstring>
#include <new>

namespace {

constexpr uint8_t kFormatVersion = 1;
constexpr size_t kHeaderBytes = 4;
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

uint16_t Crc16Ccitt(const void* data, size_t count)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < count; ++i) {
        crc = static_cast<uint16_t>(crc ^ (p[i] << 8));
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

Scrambler::Scrambler() = default;

Scrambler::Scrambler(uint64_t seed) : prng_(seed) {}

Scrambler::~Scrambler()
{
    delete[] heap_;
}

void Scrambler::SetKey(const uint8_t* bytes, size_t count)
{
    std::memset(key_, 0, sizeof key_);
    keyLength_ = 0;
    if (!bytes || count == 0)
        return;
    // Groups of four characters from groups of three bytes (missing bytes count as 0) while fewer
    // than floor(8 q / 6) characters and fewer than 24 have been made.
    const size_t wanted = count * 8 / 6;
    size_t made = 0;
    for (size_t i = 0; made < wanted && made < kKeyChars; i += 3) {
        const uint32_t b0 = bytes[i];
        const uint32_t b1 = i + 1 < count ? bytes[i + 1] : 0;
        const uint32_t b2 = i + 2 < count ? bytes[i + 2] : 0;
        const uint32_t v = (b0 << 16) | (b1 << 8) | b2;
        key_[made++] = kBase64[(v >> 18) & 63];
        key_[made++] = kBase64[(v >> 12) & 63];
        key_[made++] = kBase64[(v >> 6) & 63];
        key_[made++] = kBase64[v & 63];
    }
    // The padding the full encoding needs goes over the last characters made, even when the text
    // was cut at 24: keys stored by earlier versions were made this way.
    const size_t pad = count % 3 == 1 ? 2 : count % 3 == 2 ? 1 : 0;
    for (size_t i = 0; i < pad; ++i)
        key_[made - 1 - i] = '=';
    keyLength_ = made;
}

bool Scrambler::Reserve(size_t size)
{
    if (size == 0 || size > UINT32_MAX)
        return false;
    if (size <= kInlineBytes) {
        delete[] heap_;
        heap_ = nullptr;
    } else if (!heap_ || outSize_ != size) {
        delete[] heap_;
        heap_ = new (std::nothrow) uint8_t[size];
        if (!heap_) {
            outSize_ = 0;
            return false;
        }
    }
    outSize_ = static_cast<uint32_t>(size);
    return true;
}

const uint8_t* Scrambler::Scramble(const uint8_t* plain, size_t n)
{
    if (keyLength_ == 0 || key_[0] == 0 || !plain || n == 0 || n > kMaxPlainBytes)
        return nullptr;
    if (!Reserve(n + kHeaderBytes))
        return nullptr;
    uint8_t* out = Buffer();
    const size_t k = keyLength_;
    const uint8_t r = static_cast<uint8_t>(prng_.Next());
    const uint16_t check = Crc16Ccitt(plain, n);
    out[0] = kFormatVersion;
    out[1] = static_cast<uint8_t>(key_[0] ^ r);
    out[2] = static_cast<uint8_t>(out[1] ^ key_[1] ^ (check & 0xFF));
    out[3] = static_cast<uint8_t>(out[2] ^ key_[2] ^ (check >> 8));
    size_t ki = n % k;
    for (size_t i = 0; i < n; ++i) {
        out[kHeaderBytes + i] =
            static_cast<uint8_t>(plain[i] ^ key_[ki] ^ out[kHeaderBytes - 1 + i]);
        if (++ki == k)
            ki = 0;
    }
    return out;
}

const uint8_t* Scrambler::Unscramble(const uint8_t* scrambled, size_t m)
{
    if (keyLength_ == 0 || key_[0] == 0 || !scrambled || m <= kHeaderBytes ||
        m > kMaxPlainBytes + kHeaderBytes || scrambled[0] != kFormatVersion)
        return nullptr;
    if (!Reserve(m - kHeaderBytes + 1))
        return nullptr;
    uint8_t* out = Buffer();
    const size_t n = m - kHeaderBytes;
    const size_t k = keyLength_;
    size_t ki = n % k;
    for (size_t i = 0; i < n; ++i) {
        out[i] = static_cast<uint8_t>(scrambled[kHeaderBytes + i] ^ key_[ki] ^
                                      scrambled[kHeaderBytes - 1 + i]);
        if (++ki == k)
            ki = 0;
    }
    out[n] = 0;
    const uint16_t stored =
        static_cast<uint16_t>(((scrambled[3] ^ key_[2] ^ scrambled[2]) & 0xFF) << 8 |
                              ((scrambled[1] ^ key_[1] ^ scrambled[2]) & 0xFF));
    if (Crc16Ccitt(out, n) != stored) {
        // Unchecked bytes must not reach anyone who forgets to test for null.
        std::memset(out, 0, outSize_);
        return nullptr;
    }
    return out;
}
