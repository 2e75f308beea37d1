// FIR decimators that bring the engine's 48 kHz network signal down to a codec's own rate (G.711
// by 6, G.722 by 3, ULCC-s by 5). Each encoder owns its state; the delay line carries over
// between calls, so consecutive frames are filtered as one stream.
// Threads: whoever owns the state (the encode worker). Allocation: only DecimatorCreate.
#pragma once

#include <cstdint>

constexpr int32_t kMaxDecimatorTaps = 51;

struct DecimatorState {
    const int32_t* coeffsQ15 = nullptr;    // taps coefficients, symmetric about the centre
    int32_t taps = 0;                      // 1 .. kMaxDecimatorTaps
    int32_t writeIndex = 0;                // position of the next sample in line, 0 .. taps - 1
    int16_t line[kMaxDecimatorTaps] = {};  // the most recent inputs, rounded to 16 bits
};

// Points the state at its coefficients and clears the delay line. taps outside
// 1 .. kMaxDecimatorTaps leaves a state with 0 taps, which filters to 0.
void DecimatorReset(DecimatorState* state, const int32_t* coeffsQ15, int32_t taps);

// A new state on the heap (for owners that keep a pointer); null when out of memory.
DecimatorState* DecimatorCreate(const int32_t* coeffsQ15, int32_t taps);
// Frees a state from DecimatorCreate (or from G711CreateEncoder); null is accepted.
void FreeDecimatorState(DecimatorState* state);

// Engine sample (int32, full scale 2^31) to 16 bits, rounded: (sample + 32768) >> 16. Saturates at
// 32767: within 32768 of positive full scale the plain sum would wrap to -32768, a full-scale
// click.
int16_t RoundEngineTo16(int32_t sample);

// Takes count engine samples into the delay line (each rounded to 16 bits) and returns the filter
// sum over the whole line in Q15, summed from the oldest entry to the newest. The caller shifts.
// The sum fits 32 bits for any input: sum |coefficient| x 32768 < 2^31 for every filter here (the
// largest, ULCC-s's, has a sum of |coefficient| of 40,223).
int32_t DecimatorPush(DecimatorState* state, const int32_t* samples, int32_t count);
