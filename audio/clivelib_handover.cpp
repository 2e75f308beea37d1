// CLiveLib's side of the audio hand-over: the back-ends' device threads deliver captured bytes to
// AudioInputBuffer and fetch bytes to play from AudioOutputBuffer. Both convert between the
// device format (16, packed 24 or 32 bits; 1 to 8 channels) and the engine's 32-bit frames, and
// enter the engine only through its gate (engineBusy).
//
// Device threads: nothing here allocates, locks, logs or sleeps. The work buffers are static,
// one set for the input thread and one for the output thread (one of each per process). A
// device block larger than a work buffer is handled in chunks of whole frames, so any block size
// is taken whole on input and filled whole on output.
#include <algorithm>
#include <cstring>

#include "clivelib.h"
#include "sample_convert.h"

namespace {

constexpr int32_t kWorkSamples = 16384;  // the engine takes at most this many frames per call

// Input thread only.
int32_t inputConverted[kWorkSamples];
int32_t inputMapped[kWorkSamples];
// Output thread only.
int32_t outputWork[kWorkSamples];

// Device channels with the mono rule of the output: at most 8, at least 1.
inline int OutputChannels(const EngineConfig& config)
{
    return audioconv::ClampChannels(config.outputChannels);
}

}  // namespace

int CLiveLib::AudioInputBuffer(const int* buff, int size, qlonglong timeStamp)
{
    (void)timeStamp;  // the back-ends' capture time: accepted, not used
    if (!audioRunning.load(std::memory_order_relaxed) || size <= 0 || buff == nullptr)
        return 0;
    if (!EngineGateEnter(&engineBusy))
        return size;  // no engine: the input is consumed and dropped
    EngineHandle* handle = Handle();
    if (handle == nullptr || *handle == nullptr) {
        EngineGateLeave(&engineBusy);
        return size;
    }

    const int bits = inputSampleSize.load(std::memory_order_relaxed);
    const int bytesPerSample = audioconv::BytesPerSample(bits);
    const int d = audioconv::ClampChannels(inputChannels.load(std::memory_order_relaxed));
    const int e = audioconv::ClampChannels(config.channels);
    const int width = audioconv::EngineFrameWidth(e);
    // An unknown sample size is counted as 32 bits and delivered as silence.
    const int frameBytes = d * (bytesPerSample != 0 ? bytesPerSample : 4);
    const int32_t frames = size / frameBytes;
    const int32_t chunkFrames = kWorkSamples / std::max(d, width);

    const bool live = micLive.load(std::memory_order_relaxed);
    const bool learning = peerLearning.load(std::memory_order_relaxed);
    const bool sound = (live || learning) && bytesPerSample != 0;
    const int32_t send = callState.load(std::memory_order_relaxed) == 10 &&
                         (live || playing.load(std::memory_order_relaxed) || learning ||
                          socketsWaiting.load(std::memory_order_relaxed));

    const uint8_t* src = reinterpret_cast<const uint8_t*>(buff);
    for (int32_t done = 0; done < frames;) {
        const int32_t n = std::min(chunkFrames, frames - done);
        const int32_t samples = n * d;
        if (sound)
            audioconv::DeviceToInt32(
                src + size_t(done) * size_t(frameBytes), bits, samples, inputConverted);
        else
            std::memset(inputConverted, 0, size_t(samples) * sizeof(int32_t));
        audioconv::MapDeviceToEngine(inputConverted, n, d, e, inputMapped);
        audioInputCall(handle, inputMapped, n, send);
        // The record taps (RecordFile::WriteAudio) join here once recording files exist;
        // recordFile stays null until then, so nothing is recorded.
        done += n;
    }
    EngineGateLeave(&engineBusy);
    return size;
}

int CLiveLib::AudioOutputBuffer(int* buff, int size)
{
    if (size <= 0 || buff == nullptr || !audioRunning.load(std::memory_order_relaxed))
        return 0;

    const int bits = outputSampleSize.load(std::memory_order_relaxed);
    const int bytesPerSample = audioconv::BytesPerSample(bits);
    uint8_t* dst = reinterpret_cast<uint8_t*>(buff);
    const bool open = EngineGateEnter(&engineBusy);
    EngineHandle* handle = open ? Handle() : nullptr;
    // Read inside the gate: the GUI rewrites the configuration only while the gate is closed.
    const int n = OutputChannels(config);
    // An unknown sample size is counted as 32 bits and played as silence.
    const int frameBytes = n * (bytesPerSample != 0 ? bytesPerSample : 4);
    int32_t frames = size / frameBytes;
    if (bits == 32 && config.blockMs > 0) {
        // A 32-bit device gets one block per call and asks again for the rest.
        const int64_t rate = config.outputRate > 0 ? config.outputRate : 48000;
        const int64_t blockFrames = int64_t(config.blockMs) * rate / 1000;
        if (blockFrames > 0 && frames > blockFrames)
            frames = int32_t(blockFrames);
    }
    const int32_t written = frames * frameBytes;

    if (handle == nullptr || *handle == nullptr || bytesPerSample == 0) {
        // Gate closed, no engine or an unknown format: what is reported as written is silence,
        // never the stale bytes left in the device's buffer.
        std::memset(dst, 0, size_t(written));
        if (open)
            EngineGateLeave(&engineBusy);
        return written;
    }

    const int mono = monoOutput.load(std::memory_order_relaxed);
    const int32_t chunkFrames = kWorkSamples / n;
    for (int32_t done = 0; done < frames;) {
        const int32_t k = std::min(chunkFrames, frames - done);
        const size_t samples = size_t(k) * size_t(n);
        // Zeros first: whatever the engine leaves unwritten (a short or missing output) plays
        // as silence.
        std::memset(outputWork, 0, samples * sizeof(int32_t));
        audioOutputCall(handle, outputWork, k);
        audioconv::ApplyMonoRule(outputWork, k, n, mono);
        audioconv::Int32ToDevice(
            outputWork, int32_t(samples), bits, dst + size_t(done) * size_t(frameBytes));
        done += k;
    }
    EngineGateLeave(&engineBusy);
    return written;
}
