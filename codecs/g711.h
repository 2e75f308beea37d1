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
uint8_t G711LinearToALaw(int32_t linear);
uint8_t G711LinearToULaw(int32_t linear);
int16_t G711ALawToLinear(uint8_t code);
int16_t G711ULawToLinear(uint8_t code);
