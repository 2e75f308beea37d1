// CLiveLib's side of the audio hand-over: the back-ends' device threads deliver captured bytes to
// AudioInputBuffer and fetch bytes to play from AudioOutputBuffer. Both convert between the
// device format (16, packed 24 or 32 bits; 1 to 8 channels) and the engine's 32-bit frames, and
// enter the engine only through its gate (engineBusy).
//
// Device threads: nothing here allocates, locks, logs or sleeps. The work buffers are static,
// one set for the input thread and one for the output thread (one of each per process). A
// device block larger than a work buffer is handled in chunks of whole frames, so any block size
// is taken whole on input and filled whole on output.
//
// The record taps hand the engine's record frames to the live recorder, and the output counts
// the play position. Their counters are atomics: a signal from a device thread would be queued,
// and a queued signal allocates, so the counter relay (a timer on the GUI thread) emits
// redrawRecord, redrawPlay and newPlayingSample when it sees a change.
#include <algorithm>
#include <cstring>

#include <QTimer>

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

constexpr auto kRelaxed = std::memory_order_relaxed;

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

    RecordFile* file = nullptr;
    if (live && recording.load(kRelaxed) && recordWriteCall != nullptr)
        file = recordFile.load(kRelaxed);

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
        const int32_t* rec = audioInputCall(handle, inputMapped, n, send);
        // The record buffer has the engine's frame width: two samples for one or two channels.
        if (file != nullptr && rec != nullptr)
            recordWriteCall(file, rec, n, width);
        done += n;
    }
    EngineGateLeave(&engineBusy);

    // Recording time, counted at the recording's rate. Only while the microphone is live:
    // every way to start a recording runs with it on, and a receive-only session records
    // nothing.
    const int32_t rate = recordRate.load(kRelaxed);
    if (file != nullptr && rate > 0 && frames > 0) {
        const int64_t total = recordSamples.load(kRelaxed) + frames;
        recordSamples.store(total, kRelaxed);
        const int64_t secs = total / rate;
        recordSeconds.store(int32_t(secs % 60), kRelaxed);
        recordMinutes.store(int32_t(secs / 60), kRelaxed);
    }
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
    // Record mode 5: the received signal as the engine played it, before the mono rule.
    RecordFile* fileIn = nullptr;
    if (recording.load(kRelaxed) && micLive.load(kRelaxed) && recordWriteCall != nullptr)
        fileIn = recordFileIn.load(kRelaxed);
    const int32_t chunkFrames = kWorkSamples / n;
    for (int32_t done = 0; done < frames;) {
        const int32_t k = std::min(chunkFrames, frames - done);
        const size_t samples = size_t(k) * size_t(n);
        // Zeros first: whatever the engine leaves unwritten (a short or missing output) plays
        // as silence.
        std::memset(outputWork, 0, samples * sizeof(int32_t));
        const int32_t* out = audioOutputCall(handle, outputWork, k);
        if (fileIn != nullptr && out != nullptr)
            recordWriteCall(fileIn, out, k, n);
        audioconv::ApplyMonoRule(outputWork, k, n, mono);
        audioconv::Int32ToDevice(
            outputWork, int32_t(samples), bits, dst + size_t(done) * size_t(frameBytes));
        done += k;
    }
    const int64_t deviceRate = config.outputRate > 0 ? config.outputRate : 48000;
    EngineGateLeave(&engineBusy);
    CountPlayPosition(frames, deviceRate);
    return written;
}

void CLiveLib::CountPlayPosition(int32_t frames, int64_t deviceRate)
{
    const int64_t r = playRate.load(kRelaxed);
    if (!playing.load(kRelaxed) || r <= 0 || frames <= 0)
        return;
    // The entry's samples that went by in this block.
    const int64_t step = int64_t(frames) * r / deviceRate;
    int64_t position = playPosition.load(kRelaxed) + step;
    int64_t remaining = playRemaining.load(kRelaxed);
    if (remaining > 0) {
        remaining -= step;
        if (remaining < 0) {
            position += remaining;  // the entry ended inside this block
            remaining = 0;
        }
    }
    playPosition.store(position, kRelaxed);
    playRemaining.store(remaining, kRelaxed);
    const int64_t secs = remaining / r + 1;
    playSeconds.store(int32_t(secs % 60), kRelaxed);
    playMinutes.store(int32_t(secs / 60), kRelaxed);
    // The editor's cursor trails the position by what the output still holds.
    const int64_t latency = outputLatencyMs.load(kRelaxed);
    const int64_t ms = position * 1000 / r;
    if (remaining != 0 && position - latency * r / 1000 > playStart.load(kRelaxed) && ms > latency)
        playingSampleMs.store(int32_t(ms - latency), kRelaxed);
}

void CLiveLib::RelayCounters()
{
    const int32_t record = recordMinutes.load(kRelaxed) * 60 + recordSeconds.load(kRelaxed);
    if (record != relayedRecordSeconds_) {
        relayedRecordSeconds_ = record;
        emit redrawRecord();
    }
    const int32_t play = playMinutes.load(kRelaxed) * 60 + playSeconds.load(kRelaxed);
    if (play != relayedPlaySeconds_) {
        relayedPlaySeconds_ = play;
        emit redrawPlay();
    }
    const int32_t cursor = playingSampleMs.load(kRelaxed);
    if (cursor != relayedPlayingSampleMs_) {
        relayedPlayingSampleMs_ = cursor;
        emit newPlayingSample(cursor);
    }
}

void CLiveLib::SetCounterRelay(bool on)
{
    if (on) {
        if (counterRelay_ == nullptr) {
            counterRelay_ = new QTimer(this);
            counterRelay_->setInterval(kCounterRelayMs);
            connect(counterRelay_, &QTimer::timeout, this, &CLiveLib::RelayCounters);
        }
        if (counterRelay_->isActive())
            return;
        // What the displays show already is no change.
        relayedRecordSeconds_ = recordMinutes.load(kRelaxed) * 60 + recordSeconds.load(kRelaxed);
        relayedPlaySeconds_ = playMinutes.load(kRelaxed) * 60 + playSeconds.load(kRelaxed);
        relayedPlayingSampleMs_ = playingSampleMs.load(kRelaxed);
        counterRelay_->start();
        return;
    }
    if (counterRelay_ == nullptr || !counterRelay_->isActive())
        return;
    counterRelay_->stop();
    RelayCounters();  // the device threads have stopped: their last counts
}
