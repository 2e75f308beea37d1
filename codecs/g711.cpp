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

DecimatorState* G711CreateEncoder(int32_t /*law*/)
{
    return DecimatorCreate(kG711DecimatorQ15, kG711DecimatorTaps);
}

void G711ResetEncoder(DecimatorState* state)
{
    DecimatorReset(state, kG711DecimatorQ15, kG711DecimatorTaps);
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
    // One loop per law: the law is not tested per sample.
    if (law == kG711ALaw) {
        for (int32_t i = 0; i < bytes; ++i)
            out[i] = G711ALawToLinear(data[i]) * 65536;
    } else {
        for (int32_t i = 0; i < bytes; ++i)
            out[i] = G711ULawToLinear(data[i]) * 65536;
    }
    return bytes;
}
