// Layer II encoder internals shared by mp2enc.cpp, mp2enc_model.cpp and the tests.
#pragma once

#include <cstdint>

#include "mp2enc.h"

constexpr int32_t kMp2NoSignal = -20000;  // [dB / 100] the level of no signal
// The windowed block keeps 19 bits: sample x window >> 11. Eight bits fewer (a shift of 19)
// leave an integer noise floor of +6 to +12 dB per subband, above the thresholds in quiet,
// which the model would take for signal in every quiet subband.
constexpr int32_t kMp2WindowShift = 11;
// Scale of the spectrum levels, added to 301 log2(power): it takes the eight extra bits back out
// (301 x 16), so the levels keep the scale of a shift of 19. On it a full-scale sine's tonal
// component reads about 84 dB and a full-scale subband sample's scale factor 80.3 dB, the scale
// on which the thresholds in quiet are applied (see the calibration test).
constexpr int32_t kMp2LevelOffset = -4816;  // [dB / 100]

// Psychoacoustic model 1 state of one encoder.
struct Mp2Model {
    int16_t history[2][1408];  // per channel, circular
    int32_t offset[2];
    // The frequency table of the rate, in hundredths: line, Bark and threshold in quiet.
    int32_t rows;
    int16_t line[134];
    int32_t bark[134];
    int32_t quiet[134];
    int16_t lineRow[512];  // band-table row of each spectral line (0: none)
    const int16_t* bandStart;
    int32_t bands;

    // Work of one channel, kept here so that nothing lives on the stack.
    int32_t re[512];  // the transform of the block as 512 complex samples
    int32_t im[512];
    uint64_t power[512];
    int32_t level[512];
    uint8_t type[512];  // 0 none, 10 non-tonal, 20 tonal
    int32_t subbandLevel[32];
    int32_t global[134];
    int32_t atLevel[512];    // level of the component at a line
    int32_t quietUsed[134];  // threshold in quiet of this frame (12 dB lower at high rates)
    int32_t compLine[512];
    int32_t compLevel[512];
    int32_t compType[512];
};

// 301 x log2(power) with log2 interpolated linearly between powers of two, kMp2NoSignal for 0 or 1.
int32_t Mp2Log2Level(uint64_t power);
// The level sum of two levels [dB / 100].
int32_t Mp2AddLevels(int32_t a, int32_t b);

// Sets up the model for a rate code (history cleared, offsets 256).
void Mp2ModelInit(Mp2Model* m, int32_t rateCode);
// Signal-to-mask ratios [dB / 100] of one channel for the subbands below sblimit. scfMax: the
// smallest scale-factor index per subband (0..64). perChannelKbps decides the 12 dB lowering.
void Mp2ModelRun(Mp2Model* m,
                 int32_t channel,
                 const int16_t* samples,
                 const int32_t* scfMax,
                 int32_t perChannelKbps,
                 int32_t sblimit,
                 int32_t* smr);
// The model's view of one block, for tests: computes the channel's spectrum and returns the
// level of the strongest tonal component found (or kMp2NoSignal).
int32_t Mp2ModelPeakTonal(Mp2Model* m, int32_t channel, const int16_t* samples);

// The scale-factor index of a largest magnitude m (2^23 = 1.0): the largest i in 0..63 whose
// scale factor is at least m, 0 when m exceeds the first.
int32_t Mp2ScaleFactorIndex(int32_t m);
// The code of one subband sample x (2^23 = 1.0) with scale factor index sf in a class.
int32_t Mp2Quantise(int32_t x, int32_t sf, int32_t quantClass);
// The transmission pattern of three scale-factor indices: scfsi, with the indices replaced by
// the ones sent.
int32_t Mp2SelectScaleFactors(int32_t* index3);
