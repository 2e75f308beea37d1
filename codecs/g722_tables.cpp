// Constant tables of the G.722 coder: the front end's decimation filter and, from ITU-T G.722,
// the QMF coefficients, quantiser decision levels, code assignments, inverse quantiser outputs
// and scale-factor adaptation tables.
#include <cstdint>

#include "g722.h"

// clang-format off
const int32_t kG722DecimatorQ15[kG722DecimatorTaps] = {
     -480,  -869,  -585,   260,  1066,  1134,   204, -1222, -2069, -1312,
     1321,  5034,  8280,  9567,  8280,  5034,  1321, -1312, -2069, -1222,
      204,  1134,  1066,   260,  -585,  -869,  -480,
};

// QMF coefficients h0 .. h23 (x 2^13); each polyphase half sums to 4096.
extern const int32_t kG722Qmf[24] = {
       3,   -11,   -11,    53,    12,  -156,    32,   362,  -210,  -805,   951,  3876,
    3876,   951,  -805,  -210,   362,    32,  -156,    12,    53,   -11,   -11,     3,
};

// Lower band, 6-bit quantiser: decision levels of the magnitude intervals 1 .. 29 (index 0
// unused), in units of the scale factor / 4096.
extern const int32_t kG722Q6[30] = {
       0,    35,    72,   110,   150,   190,   233,   276,   323,   370,
     422,   473,   530,   587,   650,   714,   786,   858,   940,  1023,
    1121,  1219,  1339,  1458,  1612,  1765,  1980,  2195,  2557,  2919,
};

// Code of magnitude interval 1 .. 30 for a negative and a positive difference (index 0 unused).
extern const int32_t kG722IlNeg[31] = {
     0, 63, 62, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19,
    18, 17, 16, 15, 14, 13, 12, 11, 10,  9,  8,  7,  6,  5,  4,
};
extern const int32_t kG722IlPos[31] = {
     0, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47,
    46, 45, 44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32,
};

// Inverse quantiser outputs per code, x scale factor / 32768: the 6-bit code (decoder output in
// mode 1), its upper 4 bits (the prediction loop of both encoder and decoder).
extern const int32_t kG722Qm6[64] = {
      -136,   -136,   -136,   -136, -24808, -21904, -19008, -16704,
    -14984, -13512, -12280, -11192, -10232,  -9360,  -8576,  -7856,
     -7192,  -6576,  -6000,  -5456,  -4944,  -4464,  -4008,  -3576,
     -3168,  -2776,  -2400,  -2032,  -1688,  -1360,  -1040,   -728,
     24808,  21904,  19008,  16704,  14984,  13512,  12280,  11192,
     10232,   9360,   8576,   7856,   7192,   6576,   6000,   5456,
      4944,   4464,   4008,   3576,   3168,   2776,   2400,   2032,
      1688,   1360,   1040,    728,    432,    136,   -432,   -136,
};
extern const int32_t kG722Qm4[16] = {
         0, -20456, -12896,  -8968,  -6288,  -4240,  -2584,  -1200,
     20456,  12896,   8968,   6288,   4240,   2584,   1200,      0,
};

// Lower band log scale-factor adaptation: 4-bit code -> magnitude class -> increment.
extern const int32_t kG722Rl42[16] = {0, 7, 6, 5, 4, 3, 2, 1, 7, 6, 5, 4, 3, 2, 1, 0};
extern const int32_t kG722Wl[8] = {-60, -30, 58, 172, 334, 538, 1198, 3042};

// Higher band, 2-bit quantiser: codes of the small and large interval (index 0 unused), inverse
// quantiser outputs per code, and the log scale-factor adaptation.
extern const int32_t kG722IhNeg[3] = {0, 1, 0};
extern const int32_t kG722IhPos[3] = {0, 3, 2};
extern const int32_t kG722Qm2[4] = {-7408, -1616, 7408, 1616};
extern const int32_t kG722Rh2[4] = {2, 1, 2, 1};
extern const int32_t kG722Wh[3] = {0, -214, 798};

// Scale factor from the log scale factor: 2048 x 2^(i / 32), i = 0 .. 31.
extern const int32_t kG722Ilb[32] = {
    2048, 2093, 2139, 2186, 2233, 2282, 2332, 2383, 2435, 2489, 2543, 2599, 2656, 2714, 2774, 2834,
    2896, 2960, 3025, 3091, 3158, 3228, 3298, 3371, 3444, 3520, 3597, 3676, 3756, 3838, 3922, 4008,
};
// clang-format on
