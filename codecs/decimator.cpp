#include "decimator.h"

#include <new>

void DecimatorReset(DecimatorState* state, const int32_t* coeffsQ15, int32_t taps)
{
    if (!state)
        return;
    const bool ok = coeffsQ15 && taps >= 1 && taps <= kMaxDecimatorTaps;
    state->coeffsQ15 = ok ? coeffsQ15 : nullptr;
    state->taps = ok ? taps : 0;
    state->writeIndex = 0;
    for (int16_t& v : state->line)
        v = 0;
}

DecimatorState* DecimatorCreate(const int32_t* coeffsQ15, int32_t taps)
{
    DecimatorState* state = new (std::nothrow) DecimatorState;
    if (state)
        DecimatorReset(state, coeffsQ15, taps);
    return state;
}

void FreeDecimatorState(DecimatorState* state)
{
    delete state;
}

int16_t RoundEngineTo16(int32_t sample)
{
    const int64_t v = (static_cast<int64_t>(sample) + 32768) >> 16;
    return static_cast<int16_t>(v > 32767 ? 32767 : v);
}

int32_t DecimatorPush(DecimatorState* state, const int32_t* samples, int32_t count)
{
    const int32_t taps = state->taps;
    if (taps <= 0)
        return 0;
    int32_t w = state->writeIndex;
    for (int32_t k = 0; k < count; ++k) {
        state->line[w] = RoundEngineTo16(samples[k]);
        if (++w == taps)
            w = 0;
    }
    state->writeIndex = w;
    // The oldest entry sits where the next sample will go.
    const int32_t* c = state->coeffsQ15;
    int32_t sum = 0;
    int32_t k = 0;
    for (int32_t i = w; i < taps; ++i)
        sum += c[k++] * state->line[i];
    for (int32_t i = 0; i < w; ++i)
        sum += c[k++] * state->line[i];
    return sum;
}
