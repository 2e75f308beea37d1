#include "g711.h"

// clang-format off
const int32_t kG711DecimatorQ15[kG711DecimatorTaps] = {
     -257,  -395,  -452,  -410,  -268,   -49,   204,   437,   596,   633,
      525,   276,   -76,  -469,  -821, -1041, -1054,  -805,  -281,   489,
     1439,  2464,  3441,  4248,  4779,  4964,  4779,  4248,  3441,  2464,
     1439,   489,  -281,  -805, -1054, -1041,  -821,  -469,   -76,   276,
      525,   633,   596,   437,   204,   -49,  -268,  -410,  -452,  -395,
     -257,
};
// clang-format on

namespace {

int32_t Clamp16(int32_t v)
{
    return v > 32767 ? 32767 : (v < -32768 ? -32768 : v);
}

// Position of the highest set bit of v > 0.
int32_t TopBit(int32_t v)
{
    return 31 - __builtin_clz(static_cast<uint32_t>(v));
}

}  // namespace

DecimatorState* G711CreateEncoder(int32_t /*law*/)
{
    return DecimatorCreate(kG711DecimatorQ15, kG711DecimatorTaps);
}

void G711ResetEncoder(DecimatorState* state)
{
    DecimatorReset(state, kG711DecimatorQ15, kG711DecimatorTaps);
}

uint8_t G711LinearToALaw(int32_t linear)
{
    const int32_t x = Clamp16(linear);
    // Sign bit set for positive values; negative values take the ones' complement, so -1 and 0
    // share the smallest magnitude. The 12-bit magnitude is the 13-bit value's.
    const uint8_t sign = x >= 0 ? 0x80 : 0x00;
    const int32_t m = (x >= 0 ? x : ~x) >> 3;  // 0 .. 4095
    int32_t code;
    if (m < 32) {
        code = m >> 1;  // segment 0: steps of 2
    } else {
        const int32_t seg = TopBit(m) - 4;  // 1 .. 7
        code = (seg << 4) | ((m >> seg) & 15);
    }
    return static_cast<uint8_t>((sign | code) ^ 0x55);  // even bits inverted on the line
}

uint8_t G711LinearToULaw(int32_t linear)
{
    const int32_t x = Clamp16(linear);
    const uint8_t sign = x < 0 ? 0x80 : 0x00;
    // Biased magnitude: 132 moves every segment's start to a power of two. Limited to 32,512 so
    // the top segment (7) is the last; all values from there up give its largest code.
    int32_t biased = (x < 0 ? ~x : x) + 132;
    if (biased > 32512)
        biased = 32512;
    const int32_t seg = TopBit(biased) - 7;  // 0 .. 7
    const int32_t mantissa = (biased >> (seg + 3)) & 15;
    return static_cast<uint8_t>(~(sign | (seg << 4) | mantissa));  // all bits inverted
}

int16_t G711ALawToLinear(uint8_t code)
{
    const int32_t c = code ^ 0x55;
    const int32_t seg = (c >> 4) & 7;
    int32_t t = ((c & 15) << 4) + 8;  // middle of the step, 16-bit scale
    if (seg > 0)
        t = (t + 256) << (seg - 1);
    return static_cast<int16_t>((c & 0x80) ? t : -t);
}

int16_t G711ULawToLinear(uint8_t code)
{
    const int32_t c = static_cast<uint8_t>(~code);
    const int32_t seg = (c >> 4) & 7;
    const int32_t t = ((((c & 15) << 3) + 132) << seg) - 132;
    return static_cast<int16_t>((c & 0x80) ? -t : t);
}

int32_t
G711Encode(int32_t law, const int32_t* in, int32_t frames, uint8_t* out, DecimatorState* state)
{
    if (!in || !out || !state || (law != kG711ALaw && law != kG711ULaw) || frames < 6)
        return 0;
    const int32_t count = frames / kG711Decimation;
    for (int32_t i = 0; i < count; ++i) {
        // Byte i lies in sample word i / 4, long read, so out may share in's buffer.
        const int32_t y = DecimatorPush(state, in + kG711Decimation * i, kG711Decimation) >> 15;
        out[i] = law == kG711ALaw ? G711LinearToALaw(y) : G711LinearToULaw(y);
    }
    return count;
}

int32_t G711Decode(int32_t* out, int32_t bytes, const uint8_t* data, int32_t law)
{
    if (bytes < 1 || !out || !data || (law != kG711ALaw && law != kG711ULaw))
        return 0;
    for (int32_t i = 0; i < bytes; ++i) {
        const int32_t v = law == kG711ALaw ? G711ALawToLinear(data[i]) : G711ULawToLinear(data[i]);
        out[i] = v * 65536;
    }
    return bytes;
}
