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
