// Output path: the audio returned to the headphones.
// Threads: the audio device thread only. Allocates nothing, takes no lock.
#include <cstring>

#include "engine.h"

const int32_t* Engine::AudioOutputBuffer(int32_t* destination, int32_t count)
{
    if (config == nullptr || count <= 0 || count > kRingFrames)
        return outputBuffer;
    const int32_t channels = config->outputChannels > 0 ? config->outputChannels : 1;
    const size_t bytes = static_cast<size_t>(count) * channels * sizeof(int32_t);
    std::memset(outputBuffer, 0, bytes);
    if (destination != nullptr)
        std::memcpy(destination, outputBuffer, bytes);
    return outputBuffer;
}

// A beep cycle for the warning beep (the input path starts one while sending without receiving):
// a 480 Hz tone from a rotating oscillator, silent for the last silentMs of the cycle.
void Engine::StartTone(int32_t cycleMs, int32_t silentMs)
{
    const int64_t rate = config != nullptr ? config->inputRate : 0;
    beep.osc[0][0] = beep.osc[0][1] = 8000;
    beep.osc[1][0] = 0;
    beep.osc[1][1] = 8000;
    // k = 2 pi x 480 x 65536 / rate: one step of the rotation x += -(y k) >> 16, y += (x k) >> 16.
    beep.coeff = rate > 0 ? static_cast<int32_t>(2.0 * 3.141592653589793 * 480.0 * 65536.0 /
                                                 static_cast<double>(rate))
                          : 0;
    beep.remaining = static_cast<int32_t>(cycleMs * rate / 1000);
    beep.silent = static_cast<int32_t>(silentMs * rate / 1000);
}
