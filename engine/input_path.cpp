// Input path: every captured block on its way to the encoder.
// Threads: the audio device thread only, never twice at once. Allocates nothing, takes no lock.
#include "engine.h"
#include "receiver.h"

const int32_t* Engine::AudioInputBuffer(int32_t* frames, int32_t count, int32_t send)
{
    if (receiver == nullptr || config == nullptr || frames == nullptr || count <= 0 ||
        count > kRingFrames)
        return recordBuffer;
    if (send != 0)
        ReceiveAudio(frames, count);
    return recordBuffer;
}
