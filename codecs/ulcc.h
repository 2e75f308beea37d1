// ULCC, the system's own low-delay codec family, and its narrowband member ULCC-s.
//
// ULCC (16-bit input) and ULCC-24 (the engine's 32-bit samples, coded at 24 bits) code each
// channel in blocks of 32 samples: the first sample whole, the other 31 as signed 4-bit multiples
// of one step per block and channel, with a first-order pre-emphasis switched per block and an
// error accumulator carried into the next block's start value. Bytes per block: 21 (16-bit mono),
// 41 (16-bit stereo), 23 (24-bit mono), 45 (24-bit stereo). ULCC-s low-pass filters and decimates
// 48 kHz mono by 5 to 9600 Hz and codes blocks of 96 samples into 64 bytes (signed 5-bit codes).
// The block layouts are the wire format peers decode; every field is big-endian.
//
// Arithmetic. The encoders compute in 32-bit two's complement that wraps (done in unsigned
// arithmetic), with arithmetic shifts and divisions that truncate toward zero, so the bytes are
// the same on every compiler. The decoders compute in 64 bits: where 32 bits would overflow (a
// 24-bit stream that moves by half of full scale in one sample), the 32-bit form wraps and the
// clamp turns the wrap into a full-scale burst; elsewhere the results are identical. Every byte
// sequence decodes to audio within the clamp.
//
// Buffers. The encoders take separate input and output pointers; the output may be the start of
// the input's own buffer (block k is read before any byte of it is written, and a block's output
// is always shorter than its input). A partial last block is coded as if padded with zeros. The
// decoders decode the whole blocks within the byte length; a shorter remainder is ignored.
//
// Threads: each state belongs to one stream and its one coding thread; nothing is global.
// Allocation: only the Create functions; coding allocates nothing and uses fixed arrays.
#pragma once

#include <cstdint>

#include "decimator.h"

constexpr int32_t kUlccBlockFrames = 32;     // frames per ULCC and ULCC-24 block
constexpr int32_t kUlccsBlockSamples = 96;   // samples per ULCC-s block (at 9600 Hz)
constexpr int32_t kUlccsBlockBytes = 64;     // bytes per ULCC-s block
constexpr int32_t kUlccsDecimation = 5;      // 48000 Hz / 9600 Hz
constexpr int32_t kUlccsDecimatorTaps = 27;  // n = -13 .. 13
// The decimator's low-pass filter in Q15: a Hann-windowed sinc with the cut-off f = 0.1 (of
// 48 kHz) held as a float, each tap truncated toward zero; symmetric about tap 13. Sum 32,711
// (gain 0.998), -6 dB at 4800 Hz, -14 dB at 6000 Hz, at least 43 dB down from 8000 Hz (between
// 4.8 and 6 kHz it aliases by design). Sum of |c| 40,223: G stays within 32 bits.
extern const int32_t kUlccsDecimatorQ15[kUlccsDecimatorTaps];

// One coded stream, 1 (mono) or 2 (stereo) channels. Index 0 is the left (or mono) channel.
struct UlccEncoderState {
    int32_t channels = 1;
    int32_t error[2] = {};  // error accumulators, carried into the next block's start value
    int32_t samplesPerBlock = kUlccBlockFrames;
    int32_t bytesPerBlock = 21;
    int32_t previous[2] = {};  // last input sample of the previous block (emphasis memory)
    // Weight of the previous block, 0 or 7; 1 at the start, which selects the threshold of an
    // emphasised block for the first block.
    int32_t weight[2] = {1, 1};
};

struct UlccDecoderState {
    int32_t channels = 1;
    int32_t samplesPerBlock = kUlccBlockFrames;
    int32_t bytesPerBlock = 21;
    int64_t smoothing[2] = {};   // o, the low-pass output (within the clamp)
    int64_t deemphasis[2] = {};  // a, the de-emphasis accumulator
};

// A new stream from its first block on. bits 24 selects ULCC-24, any other value 16-bit ULCC;
// channels 2 selects stereo blocks, any other value mono ones.
void UlccResetEncoder(UlccEncoderState* state, int32_t channels, int32_t bits);
void UlccResetDecoder(UlccDecoderState* state, int32_t channels, int32_t bits);
// The same on the heap; null when out of memory. Free with the matching function (null
// accepted). Owners that keep a state by value use the Reset functions.
UlccEncoderState* UlccCreateEncoder(int32_t channels, int32_t bits);
void UlccFreeEncoder(UlccEncoderState* state);
UlccDecoderState* UlccCreateDecoder(int32_t channels, int32_t bits);
void UlccFreeDecoder(UlccDecoderState* state);

// Codes count samples (all channels, interleaved when stereo) into ceil(count / (32 x channels))
// blocks at out and returns the bytes written. UlccEncode16 takes 16-bit samples and needs a
// 16-bit state, UlccEncode24 the engine's 32-bit samples (24-bit audio left-aligned; each is
// shifted right by 8) and a 24-bit state; otherwise, and for a count of 0 or less, 0.
int32_t UlccEncode16(const int16_t* in, int32_t count, uint8_t* out, UlccEncoderState* state);
int32_t UlccEncode24(const int32_t* in, int32_t count, uint8_t* out, UlccEncoderState* state);

// Decodes the whole blocks in length bytes and returns the frames written, 32 per block
// (interleaved when stereo). UlccDecode16 writes 16-bit samples from a 16-bit state,
// UlccDecode24 32-bit samples with full scale 2^27 from a 24-bit state; otherwise 0.
int32_t UlccDecode16(const uint8_t* data, int16_t* out, int32_t length, UlccDecoderState* state);
int32_t UlccDecode24(const uint8_t* data, int32_t* out, int32_t length, UlccDecoderState* state);

// ---- ULCC-s

// The block coder's state and this encoder's own decimator (its ring carries over between calls).
struct UlccsEncoderState {
    UlccEncoderState coder;
    DecimatorState decimator;
};

void UlccsResetEncoder(UlccsEncoderState* state);
UlccsEncoderState* UlccsCreateEncoder();
void UlccsFreeEncoder(UlccsEncoderState* state);
void UlccsResetDecoder(UlccDecoderState* state);
UlccDecoderState* UlccsCreateDecoder();  // freed with UlccFreeDecoder

// Takes count engine samples at 48 kHz (mono), decimates them to count / 5 samples at 9600 Hz
// (a remainder of up to four samples is not used) and codes those into ceil(count / 5 / 96)
// blocks of 64 bytes at out. Returns the bytes written; 0 below 5 samples.
int32_t UlccsEncode(const int32_t* in, int32_t count, uint8_t* out, UlccsEncoderState* state);
// The block coder alone, on 16-bit samples at 9600 Hz: ceil(count / 96) blocks.
int32_t UlccsEncodeBlocks(const int16_t* in, int32_t count, uint8_t* out, UlccEncoderState* coder);
// Decodes the whole 64-byte blocks in length and returns the 16-bit samples written, 96 per block.
int32_t UlccsDecode(const uint8_t* data, int16_t* out, int32_t length, UlccDecoderState* state);
