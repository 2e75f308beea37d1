// Layer II encoder tables (mp2enc_tables.cpp). Internal to the encoder and its tests.
#pragma once

#include <cstdint>

// One row of a model frequency table: spectral line of the 1024-point transform, critical-band
// rate [Bark] and threshold in quiet [dB].
struct Mp2BandRow {
    int16_t line;
    double bark;
    double thresholdDb;
};
struct Mp2BandTable {
    const Mp2BandRow* rows;
    int32_t count;
};
// Indexed by rate code: 0 44100, 1 48000, 2 32000, 3 22050, 4 24000, 5 16000 Hz.
extern const Mp2BandTable kMp2BandTables[6];

// Start lines of the critical bands of the model, per rate code.
struct Mp2BandBounds {
    const int16_t* start;
    int32_t count;
};
extern const Mp2BandBounds kMp2BandBounds[6];

extern const int32_t kMp2AnalysisWindow[512];   // C[i] x 2^21
extern const int32_t kMp2Matrix[32][64];        // Q30
extern const int16_t kMp2LevelAdd[991];         // [dB / 100] by difference in tenths of a dB
extern const uint16_t kMp2Ratio[100];           // Q15
extern const int16_t kMp2HannWindow[1024];      // peak 26754
extern const int32_t kMp2ScaleFactorLevel[64];  // [dB / 100]
extern const int32_t kMp2ScaleFactor[64];       // 2^23 = 1.0
extern const int32_t kMp2TwiddleCos[512];       // Q30
extern const int32_t kMp2TwiddleSin[512];       // Q30, exp(-i...) sign

constexpr int32_t kMp2ClassCount = 17;
struct Mp2QuantClass {
    int32_t steps;
    int32_t codeBits;  // bits of one sample's code
    bool grouped;      // three codes in one codeword
    int32_t wordBits;  // bits of a codeword (grouped: of the group)
    int32_t aQ15;
    int32_t bQ15;
};
extern const Mp2QuantClass kMp2Classes[kMp2ClassCount];
extern const int32_t kMp2ClassSnr[kMp2ClassCount + 1];  // [dB / 100]; 0: no allocation

struct Mp2AllocRow {
    int32_t bits;         // width of the allocation field
    uint8_t classes[15];  // class of allocation value v at classes[v - 1]
};
struct Mp2AllocTable {
    int32_t sblimit;
    const Mp2AllocRow* rows[32];
};
extern const Mp2AllocTable kMp2AllocTables[5];
