// The host side of one ASIO-shaped driver: probing its channels, opening it for the chosen
// channels, its double buffers, the buffer-switch conversion between the driver's per-channel
// halves and the interleaved 32-bit frames of the hand-over, its messages, stop, close and the
// control panel. AsioDriverLayer() is the table that SetAsioHostLayer installs.
//
// Threads: the GUI thread calls everything except AsioBufferSwitch, AsioBufferSwitchTimeInfo and
// AsioMessage, which the driver calls on its own thread. The state the callbacks read is written
// only while no buffers exist (before the driver starts, after it stopped). The callbacks
// allocate nothing and take no lock; they reach the host only through the hand-over
// (backends/audiobackend.h).
#pragma once

#include <cstdint>

#include "asiodriver.h"
#include "asiohost.h"
#include "audiodevice.h"

namespace asio {

constexpr int kMaxProbedChannels = 256;  // per direction, of a driver's reported counts
constexpr int kMaxStreamChannels = 8;    // per direction: the widest stream layout, "7.1"
constexpr int kMaxBuffers = 2 * kMaxStreamChannels;
// [samples] of 32 bits: 131072 bytes. One buffer half of 8 channels fits up to 4096 frames;
// longer halves are converted in parts.
constexpr int kInterleaveSamples = 32768;
constexpr double kFallbackRateHz = 44100.0;
constexpr double kHighestRateHz = 192000.0;
// A driver that claims it can run at the asked rate gets this many set-and-wait rounds to reach
// it (500 ms each, 5 s in all), and the rate counts as reached within half a hertz.
constexpr int kRateTries = 10;
constexpr int kRateSettleMs = 500;
constexpr double kRateToleranceHz = 0.5;

// Loads the named driver, initialises it and reads its channel tables (counts cut to 256).
// Returns 0 with the counts set, 1 on failure (the counts keep what the caller passed). The
// driver stays loaded; the caller unloads it with ASIOExit.
int AsioProbeChannels(const char* driverName, long* inputs, long* outputs);
// The name of channel i of the last probe or open (inputs or outputs); empty beyond the counts.
const char* ProbedChannelName(bool input, int i);

// Returns the rate the driver runs at (truncated), 1 when a step after initialisation failed
// (the driver is then unloaded), 2 when it does not load or initialise or has no input or no
// output channel. rate: [Hz], the rate the engine asks for.
int AsioOpen(const QString& driverName,
             const OrvaAudioDevice& input,
             const OrvaAudioDevice& output,
             int rate);
ASIOError AsioCreateBuffers(const OrvaAudioDevice& input, const OrvaAudioDevice& output);
void AsioBufferSwitch(long index, ASIOBool directProcess);
ASIOTime* AsioBufferSwitchTimeInfo(ASIOTime* timeInfo, long index, ASIOBool directProcess);
long AsioMessage(long selector, long value, void* message, double* opt);
int AsioStop();
void AsioClose();
// Opens the named driver's control panel; true when it loaded and the panel opened. Does nothing
// while a driver's buffers exist.
bool AsioControlPanel(const QString& driverName);

// [frames] of one buffer half: 256 from AsioOpen until the buffers take the driver's size.
int AsioBufferFramesNow();
bool AsioBuffersCreated();

// What the host layer's table answers; installed by the program's start-up.
const AsioHostLayer* AsioDriverLayer();

// For tests: the sleep of the rate loop (null: the real one).
void SetAsioRateSleep(void (*sleepMs)(int ms));

// What AsioOpen and AsioCreateBuffers decided, for tests.
struct AsioOpenState {
    double rateHz;
    bool postOutput;
    int inputBuffers, outputBuffers;
    long channelNums[kMaxBuffers];  // inputs first
    int outputBufferBytes;
    int rateSets;  // ASIOSetSampleRate calls of the rate loop
};
AsioOpenState AsioOpenStateNow();

}  // namespace asio
