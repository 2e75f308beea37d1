// Encoder input gains: the Q10 law of the two microphone inputs.
// Threads: GUI thread; the input path loads the Q10 words once per block.
#include "dsp.h"
#include "encoder.h"

void Encoder::SetInputGains(double oneDb, double twoDb)
{
    inputGainDb[0] = oneDb;
    inputGainDb[1] = twoDb;
    const bool on = inputOn.load(std::memory_order_relaxed);
    const double makeUp = inputFilterOn.load(std::memory_order_relaxed)
                              ? inputMakeUpDb.load(std::memory_order_relaxed)
                              : 0;
    inputGainQ10[0].store(InputGainQ10FromDb(oneDb, makeUp, on), std::memory_order_relaxed);
    inputGainQ10[1].store(InputGainQ10FromDb(twoDb, makeUp, on), std::memory_order_relaxed);
}
