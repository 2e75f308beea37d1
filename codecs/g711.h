// G.711 telephone audio (A-law "PCMA", u-law "PCMU") at 8000 Hz. The encoder takes the engine's
// 48 kHz mono signal, low-passes it with a 51-tap FIR and keeps every sixth sample before
// companding; the decoder expands to 8000 Hz samples and leaves the rate to the engine's converter.
// Companding follows ITU-T G.711, including its ones' complement magnitude for negative values.
// Threads: an encoder state belongs to one encoder (the encode worker); decoding keeps no state.
// Allocation: only G711CreateEncoder.
#pragma once

#include <cstdint>

#include "decimator.h"

enum G711Law : int32_t { kG711ALaw = 0, kG711ULaw = 1 };

constexpr int32_t kG711DecimatorTaps = 51;
constexpr int32_t kG711Decimation = 6;  // 48000 Hz / 8000 Hz
// The low-pass filter in Q15, symmetric about tap 25. Sum 31,270 (-0.4 dB); ripple about
// +-0.4 dB up to 3000 Hz, -2.6 dB at 3400 Hz, at least 27 dB down from 5000 Hz (at 48 kHz).
extern const int32_t kG711DecimatorQ15[kG711DecimatorTaps];

// A new encoder state (decimator with the G.711 filter, delay line cleared); null when out of
// memory. law is not used: the law is chosen on each G711Encode. Free with FreeDecimatorState.
DecimatorState* G711CreateEncoder(int32_t law);
// The same for a state the owner keeps by value.
void G711ResetEncoder(DecimatorState* state);

// Encodes frames engine samples (int32, full scale 2^31, 48 kHz mono) from in into frames / 6
// bytes at out and returns that count; frames that do not fill a group of six are not used.
// out may be the start of in's own buffer (the bytes then overwrite samples already read).
// 0 for a null pointer, a law other than 0 or 1, or frames below 6. Allocates nothing.
int32_t
G711Encode(int32_t law, const int32_t* in, int32_t frames, uint8_t* out, DecimatorState* state);

// Decodes bytes codes into as many engine samples at out (the 16-bit expansion x 65536) and
// returns bytes; 0 for bytes below 1, a null pointer or an unknown law (nothing written).
int32_t G711Decode(int32_t* out, int32_t bytes, const uint8_t* data, int32_t law);

// The compander alone. Linear values are 16-bit; a value beyond that range takes the largest
// code of its sign.
// (Inline: the coders and the decoder call them once a sample.)
namespace g711_detail {

// The ones' complement magnitude of a value (-1 and 0 share 0), at most 32767: that of the value
// clamped to 16 bits.
constexpr int32_t Magnitude16(int32_t v)
{
    const int32_t m = v < 0 ? ~v : v;
    return m < 32767 ? m : 32767;
}

// Index of the highest set bit (v > 0).
constexpr int32_t TopBit(int32_t v)
{
    return 31 - __builtin_clz(static_cast<uint32_t>(v));
}

}  // namespace g711_detail

// The segment and mantissa bits of every 12-bit magnitude (A-law: the 16-bit magnitude >> 3;
// u-law: the biased magnitude >> 3), made at compile time.
namespace g711_detail {

struct CompressTable {
    uint8_t code[4096];
};

constexpr CompressTable MakeALawCompress()
{
    CompressTable t{};
    for (int32_t m = 0; m < 4096; ++m) {
        if (m < 32) {
            t.code[m] = static_cast<uint8_t>(m >> 1);  // segment 0: steps of 2
        } else {
            const int32_t seg = TopBit(m) - 4;  // 1 .. 7
            t.code[m] = static_cast<uint8_t>((seg << 4) | ((m >> seg) & 15));
        }
    }
    return t;
}

// Index: biased >> 3 with biased in 132 .. 32512; the three bits dropped are never used
// (segment 0 already shifts by 3).
constexpr CompressTable MakeULawCompress()
{
    CompressTable t{};
    for (int32_t i = 16; i < 4096; ++i) {
        const int32_t biased = i << 3;
        const int32_t seg = TopBit(biased) - 7;  // 0 .. 8; 8 is never looked up
        t.code[i] = static_cast<uint8_t>((seg << 4) | ((biased >> (seg + 3)) & 15));
    }
    return t;
}

inline constexpr CompressTable kALawCompress = MakeALawCompress();
inline constexpr CompressTable kULawCompress = MakeULawCompress();

}  // namespace g711_detail

inline uint8_t G711LinearToALaw(int32_t linear)
{
    // Sign bit set for positive values; negative values take the ones' complement, so -1 and 0
    // share the smallest magnitude. The magnitude is limited to 16 bits (a value beyond takes the
    // largest code of its sign); the 12-bit magnitude is the 13-bit value's.
    const uint8_t sign = linear >= 0 ? 0x80 : 0x00;
    const int32_t m = g711_detail::Magnitude16(linear) >> 3;  // 0 .. 4095
    // Even bits inverted on the line.
    return static_cast<uint8_t>((sign | g711_detail::kALawCompress.code[m]) ^ 0x55);
}

inline uint8_t G711LinearToULaw(int32_t linear)
{
    const uint8_t sign = linear < 0 ? 0x80 : 0x00;
    // Biased magnitude: 132 moves every segment's start to a power of two. Limited to 32,512 so
    // the top segment (7) is the last; all values from there up give its largest code.
    const int32_t m = linear < 0 ? ~linear : linear;
    const int32_t biased = (m < 32380 ? m : 32380) + 132;
    // All bits inverted on the line.
    return static_cast<uint8_t>(~(sign | g711_detail::kULawCompress.code[biased >> 3]));
}

// The expansions of all 256 codes, made at compile time from the formulas above each table.
namespace g711_detail {

struct ExpandTable {
    int16_t value[256];
};

constexpr ExpandTable MakeALawTable()
{
    ExpandTable t{};
    for (int32_t code = 0; code < 256; ++code) {
        const int32_t c = code ^ 0x55;
        const int32_t seg = (c >> 4) & 7;
        int32_t v = ((c & 15) << 4) + 8;  // middle of the step, 16-bit scale
        if (seg > 0)
            v = (v + 256) << (seg - 1);
        t.value[code] = static_cast<int16_t>((c & 0x80) ? v : -v);
    }
    return t;
}

constexpr ExpandTable MakeULawTable()
{
    ExpandTable t{};
    for (int32_t code = 0; code < 256; ++code) {
        const int32_t c = static_cast<uint8_t>(~code);
        const int32_t seg = (c >> 4) & 7;
        const int32_t v = ((((c & 15) << 3) + 132) << seg) - 132;
        t.value[code] = static_cast<int16_t>((c & 0x80) ? -v : v);
    }
    return t;
}

inline constexpr ExpandTable kALaw = MakeALawTable();
inline constexpr ExpandTable kULaw = MakeULawTable();

}  // namespace g711_detail

inline int16_t G711ALawToLinear(uint8_t code)
{
    return g711_detail::kALaw.value[code];
}

inline int16_t G711ULawToLinear(uint8_t code)
{
    return g711_detail::kULaw.value[code];
}
