// Scrambler: a small keyed byte scrambler with a CRC-16 check, for the encoder's "LK" stream token
// and for stored credentials and phonebooks kept from a server (wrapped in Base64 by the
// settings). The layout is fixed by what stored files hold:
//
//   offset  size  content
//   0       1     format version, always 1
//   1       1     salt: key[0] XOR r (r: a random byte)
//   2       1     byte 1 XOR key[1] XOR low byte of the check value
//   3       1     byte 2 XOR key[2] XOR high byte of the check value
//   4       n     plain[k] XOR key[(n mod K + k) mod K] XOR byte 3+k (chained to the byte before)
//
// The check value is Crc16Ccitt of the n plain bytes; a damaged string or another key fails it,
// except for the 1 in 65536 strings whose check happens to match.
//
// Threads: a plain object used by one thread at a time. Results up to kScramblerInlineBytes long
// live in the object itself, so the encoder's 16-byte token never allocates; longer results use
// a heap buffer that is reallocated only when the size changes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rt/prng.h"

// CRC-16/CCITT-FALSE: polynomial 0x1021, initial value 0xFFFF, most significant bit first, no
// reflection, no final XOR. Crc16Ccitt("123456789", 9) = 0x29B1; 0xFFFF for count 0.
uint16_t Crc16Ccitt(const void* data, size_t count);

class Scrambler {
public:
    static constexpr size_t kKeyChars = 24;
    static constexpr size_t kInlineBytes = 64;
    // Longest plain text accepted (64 MiB): far above any credential or phonebook, and small
    // enough that a corrupt length never asks for gigabytes.
    static constexpr size_t kMaxPlainBytes = size_t{64} << 20;

    // No key. The salts come from the object's own generator, seeded from std::random_device.
    Scrambler();
    // The same with a fixed seed, for tests that compare exact bytes.
    explicit Scrambler(uint64_t seed);
    ~Scrambler();
    Scrambler(const Scrambler&) = delete;
    Scrambler& operator=(const Scrambler&) = delete;

    // The key text is the standard Base64 of the count bytes, cut to at most 24 characters; when
    // cut, the last p characters become "=", p being the padding the full encoding needs. So up
    // to 18 bytes give the plain Base64 text, and 16 bytes give 22 characters and "==". A count
    // of 0 (or null bytes) leaves no key: Scramble and Unscramble then refuse.
    void SetKey(const uint8_t* bytes, size_t count);

    // n + 4 scrambled bytes (not NUL-terminated), or null: no key, null input, n = 0, n above
    // kMaxPlainBytes, or no memory. Valid until the next operation on this object.
    const uint8_t* Scramble(const uint8_t* plain, size_t n);
    // m - 4 plain bytes followed by a NUL byte (the caller uses the length m - 4: the bytes may
    // hold NULs), or null: no key, null input, m of 4 or less or above kMaxPlainBytes + 4,
    // version byte not 1, no memory, or a failed check (the output buffer is then cleared).
    // Valid until the next operation on this object.
    const uint8_t* Unscramble(const uint8_t* scrambled, size_t m);

    const char* Key() const { return key_; }  // not NUL-terminated at 24 characters
    size_t KeyLength() const { return keyLength_; }

private:
    // Makes the output buffer size bytes long; false for 0 or a failed allocation.
    bool Reserve(size_t size);
    uint8_t* Buffer() { return heap_ ? heap_ : inline_; }

    char key_[kKeyChars] = {};
    uint64_t keyLength_ = 0;
    uint8_t* heap_ = nullptr;  // owned; null while results fit inline_
    uint32_t outSize_ = 0;     // [bytes] of the current result buffer
    uint8_t inline_[kInlineBytes] = {};
    Prng prng_;
};
