// G.722 wideband audio at 64 kbit/s (ITU-T G.722 mode 1): 16 kHz audio split by quadrature mirror
// filters into a lower band coded with 6-bit ADPCM and a higher band coded with 2-bit ADPCM, one
// byte per pair of 16 kHz samples (I_H in bits 7-6, I_L in bits 5-0).
//
// Levels. The coder core works on 16-bit PCM at 16 kHz at the level every G.722 peer uses (its
// transmit filter halves the lower band into the 15-bit range of the ADPCM). The encoder's front
// end takes the engine's 48 kHz signal through a 27-tap FIR decimator by 3 whose Q15 sum is
// shifted by 15 and saturated to 16 bits; the decoder widens the core's 16-bit output by 16 bits.
// So 0 dBFS in the engine is 0 dBFS on the wire and back, and our streams play at the sent level
// in other decoders (and theirs here).
//
// Threads: each encoder and decoder object belongs to one stream; nothing is shared between
// objects. Allocation: only G722CreateEncoder and G722CreateDecoder; coding allocates nothing.
#pragma once

#include <cstdint>

#include "decimator.h"

constexpr int32_t kG722DecimatorTaps = 27;
constexpr int32_t kG722Decimation = 3;  // 48000 Hz / 16000 Hz
// The low-pass filter in Q15, symmetric about tap 13. Sum 31,091 (gain 0.949, -0.45 dB); ripple
// about +-0.5 dB up to 6000 Hz, -6 dB at 7000 Hz, at least 22 dB down from 8000 Hz (at 48 kHz).
extern const int32_t kG722DecimatorQ15[kG722DecimatorTaps];

// ADPCM variables of one sub-band: predictor, its coefficients (Q14) and the scale factor.
struct G722Band {
    int32_t s = 0;      // predicted signal
    int32_t sz = 0;     // its zero-section part
    int32_t r1 = 0;     // reconstructed signal, one and two samples back
    int32_t r2 = 0;     //
    int32_t p1 = 0;     // partially reconstructed signal, one and two samples back
    int32_t p2 = 0;     //
    int32_t a1 = 0;     // pole coefficients
    int32_t a2 = 0;     //
    int32_t b[6] = {};  // zero coefficients
    int32_t d[6] = {};  // quantised differences, newest first
    int32_t nb = 0;     // log scale factor
    int32_t det = 0;    // scale factor (32 lower band, 8 higher band at reset)
};

// One direction of the coder: the QMF delay line and the two sub-bands.
struct G722CoderState {
    int32_t qmf[24] = {};  // transmit: the last 24 inputs; receive: 12 differences, 12 sums
    G722Band low;
    G722Band high;
};

// Back to the reset values: everything 0, scale factors 32 (lower) and 8 (higher).
void G722ResetCoder(G722CoderState* state);

// The core on 16-bit PCM at 16 kHz. Encode: samples / 2 bytes from samples / 2 pairs (the first of
// a pair is the earlier sample), returns the byte count. Decode: 2 x bytes samples, returns that
// count. Both return 0 for counts below one pair or byte, or null pointers.
int32_t G722EncodePcm(G722CoderState* state, const int16_t* pcm, int32_t samples, uint8_t* out);
int32_t G722DecodePcm(G722CoderState* state, const uint8_t* data, int32_t bytes, int16_t* pcm);

struct G722Encoder {
    DecimatorState decimator;
    G722CoderState coder;
};
struct G722Decoder {
    G722CoderState coder;
};

// New objects in their reset state; null when out of memory. Free with the matching function
// (null accepted). Owners that keep the object by value use the Reset functions instead.
G722Encoder* G722CreateEncoder();
void G722ResetEncoder(G722Encoder* encoder);
void G722FreeEncoder(G722Encoder* encoder);
G722Decoder* G722CreateDecoder();
void G722ResetDecoder(G722Decoder* decoder);
void G722FreeDecoder(G722Decoder* decoder);

// The front end alone: frames engine samples at 48 kHz to frames / 3 16-bit samples at 16 kHz,
// through the encoder's decimator (which it advances). Returns the sample count.
int32_t G722Decimate(DecimatorState* decimator, const int32_t* in, int32_t frames, int16_t* out);

// Encodes frames engine samples (int32, full scale 2^31, 48 kHz mono) into frames / 6 bytes at
// out and returns that count; frames past the last whole group of six are not used. out may be
// the start of in's own buffer. 0 for null pointers or frames below 6. Allocates nothing.
int32_t G722Encode(const int32_t* in, int32_t frames, uint8_t* out, G722Encoder* encoder);

// Decodes bytes codes into 2 x bytes engine samples at 16 kHz (16-bit PCM x 65536) and returns
// that count; 0 for bytes below 1 or null pointers (nothing written).
int32_t G722Decode(int32_t* out, int32_t bytes, const uint8_t* data, G722Decoder* decoder);
