// The hand-over between the audio back-ends and the host. Every back-end (Qt audio, the WASAPI
// layer, the ASIO driver layer, the test device) passes captured bytes to AudioHandoverInput and
// fetches bytes to play from AudioHandoverOutput, on its own device thread. The host (CLiveLib)
// installs the two functions; the audio library never links the host.
//
// Bytes are interleaved little-endian signed PCM in the stream's format (the sample size and
// channel count CLiveLib chose for that direction).
//
// Threads: installing happens on the GUI thread while no stream runs. The calls run on the
// device threads and read the installed table through one atomic pointer (acquire, pairing with
// the release of the install); they allocate nothing and take no lock.
#pragma once

#include <cstdint>

struct AudioHandover {
    // Captured bytes; returns the bytes consumed (0 when no back-end runs).
    int (*input)(void* user, const char* data, int bytes, int64_t timeStamp);
    // Fills at most bytes; returns the bytes written (0 when nothing could be produced).
    int (*output)(void* user, char* data, int bytes);
    void* user;
};

// The host's table (copied). Null functions are allowed and behave as "nothing".
void InstallAudioHandover(const AudioHandover& handover);
// For tests: a table that replaces the host's until it is cleared with null. The table must
// outlive every stream that runs while it is installed.
void InstallAudioHandoverHook(const AudioHandover* hook);

int AudioHandoverInput(const char* data, int bytes, int64_t timeStamp);
int AudioHandoverOutput(char* data, int bytes);
