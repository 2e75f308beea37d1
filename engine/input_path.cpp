// Input path: every captured block on its way to the encoder, the local monitor and the record
// buffer.
// Threads: the audio device thread only, never twice at once; the output path runs on the same
// device loop, so the monitor and received rings' positions need no hand-over. Frames go to the
// encode worker through the frame queue (rt/frame_queue.h). Gains, the filter design and the
// kept parameters arrive from the GUI thread as atomics, loaded once per block.
// Allocates nothing, takes no lock, never waits.
#include <climits>
#include <cstring>

#include "encoder.h"
#include "engine.h"
#include "player.h"
#include "receiver.h"

namespace {

constexpr uint32_t kRingMask = static_cast<uint32_t>(kRingFrames) - 1;
constexpr uint32_t kDelayMask = static_cast<uint32_t>(kDelayRingSamples) - 1;
static_assert((kRingFrames & (kRingFrames - 1)) == 0, "ring positions wrap with a mask");
static_assert((kDelayRingSamples & (kDelayRingSamples - 1)) == 0, "delay ring wraps with a mask");

// Left plus right of a folded capture, without halving. The sum saturates at full scale: a
// microphone wired to both inputs above -6 dBFS would otherwise wrap into loud distortion.
inline int32_t SaturatingSum(int32_t a, int32_t b)
{
    const int64_t s = static_cast<int64_t>(a) + b;
    return s > INT32_MAX ? INT32_MAX : (s < INT32_MIN ? INT32_MIN : static_cast<int32_t>(s));
}

inline size_t Samples(int32_t frames, int channels)
{
    return static_cast<size_t>(frames) * static_cast<size_t>(channels);
}

// Copies frames of channels samples into a ring of kRingFrames frames at pos, wrapping.
void RingWrite(int32_t* ring, int32_t pos, const int32_t* src, int32_t frames, int channels)
{
    const int32_t first = frames < kRingFrames - pos ? frames : kRingFrames - pos;
    std::memcpy(ring + Samples(pos, channels), src, Samples(first, channels) * sizeof(int32_t));
    if (first < frames)
        std::memcpy(ring,
                    src + Samples(first, channels),
                    Samples(frames - first, channels) * sizeof(int32_t));
}

// Copies n samples into (out = false) or out of the delay ring at pos, wrapping.
void DelayCopy(int32_t* ring, uint32_t pos, int32_t* block, size_t n, bool out)
{
    const size_t first = n < kDelayRingSamples - pos ? n : kDelayRingSamples - pos;
    if (out) {
        std::memcpy(block, ring + pos, first * sizeof(int32_t));
        std::memcpy(block + first, ring, (n - first) * sizeof(int32_t));
    } else {
        std::memcpy(ring + pos, block, first * sizeof(int32_t));
        std::memcpy(ring, block + first, (n - first) * sizeof(int32_t));
    }
}

// Widens a one-channel record buffer to two channels in place, each sample twice. From the end,
// so every sample is read before its place is written.
void WidenToStereo(int32_t* record, int32_t frames)
{
    for (int32_t i = frames - 1; i >= 0; --i) {
        const int32_t s = record[i];
        record[2 * i] = s;
        record[2 * i + 1] = s;
    }
}

}  // namespace

const int32_t*
Engine::AudioInputBuffer(int32_t* frames, int32_t count, int32_t send, int32_t* recordChannelsOut)
{
    if (count < 0 || count > kRingFrames) {
        refusedBlocks.fetch_add(1, std::memory_order_relaxed);
        count = 0;
    }
    if (frames == nullptr || count == 0 || receiver == nullptr || config == nullptr) {
        if (recordChannelsOut != nullptr)
            *recordChannelsOut = recordChannels;
        return recordBuffer;
    }
    const int n = config->channels;
    const int64_t rate = config->inputRate;

    // No-receive watch: sending while nothing arrives for longer than the set time. The time is
    // counted in input frames, so it holds whatever rate the output device runs at.
    const int64_t noRxSeconds = noReceiveSeconds.load(std::memory_order_relaxed);
    if (send != 0 && ConfigReceiverState(config) == kRxReset) {
        noReceiveCount += count;
        if (noRxSeconds > 0 && noReceiveCount > noRxSeconds * rate)
            receiver->SetState(kRxNoReceive);
    } else {
        noReceiveCount = 0;
    }

    // Beep watch: once sending has gone on that long without a good receive state, a beep
    // cycle of 1000 ms (500 ms tone, 500 ms silence) starts whenever the last one ended.
    const int64_t beepAfter = beepSeconds.load(std::memory_order_relaxed);
    const uint32_t state = ConfigReceiverState(config);
    if (send != 0 && state == kRxReset && beepAfter != 0)
        beepCount = noReceiveCount;
    if (send != 0 && beepCount != 0 && state != kRxDecoding) {
        if (noReceiveCount == 0)
            beepCount += count;
        if (beepAfter > 0 && beepCount > beepAfter * rate && beep.remaining == 0)
            StartTone(1000, 500);
    } else {
        beepCount = 0;
    }

    const bool playing = player != nullptr && playFlag.load(std::memory_order_relaxed) != 0;
    const int32_t mode = recordMode.load(std::memory_order_relaxed);

    // More than two channels: no filter, fold, monitor or delay, no input gain.
    if (n > 2) {
        if (playing)
            player->Fetch(frames, count, n, 1);
        MeterInput(frames, count);
        std::memcpy(recordBuffer, frames, Samples(count, n) * sizeof(int32_t));
        recordChannels = n;
        if (send != 0)
            ReceiveAudio(frames, count);
        else
            PauseSendTiming();
        if (mode == 2) {
            std::memset(recordBuffer, 0, Samples(count, n) * sizeof(int32_t));
            MixReceived(mode, count);
        }
        if (recordChannelsOut != nullptr)
            *recordChannelsOut = recordChannels;
        return recordBuffer;
    }

    // Input stage into the record buffer, then the fold back into frames. A one-channel profile
    // with a fold captures two channels.
    const int32_t fold = config->inputFold;
    const int inChannels = (fold != 0 && n == 1) ? 2 : n;
    int32_t gains[2] = {kUnityQ10, kUnityQ10};
    if (encoder != nullptr) {
        gains[0] = encoder->inputGainQ10[0].load(std::memory_order_relaxed);
        gains[1] = encoder->inputGainQ10[1].load(std::memory_order_relaxed);
    }
    FilterApply(&inputStage, gains, config->inputRate, inChannels, frames, count, recordBuffer);
    recordChannels = inChannels;
    if (inChannels == n) {
        std::memcpy(frames, recordBuffer, Samples(count, n) * sizeof(int32_t));
    } else if (fold == 3) {
        for (int32_t i = 0; i < count; ++i)
            frames[i] = SaturatingSum(recordBuffer[2 * i], recordBuffer[2 * i + 1]);
    } else {
        // 2: the right channel, whose overload indicator then shows on the sent channel;
        // 1 and any unknown value: the left channel.
        const int c = fold == 2 ? 1 : 0;
        for (int32_t i = 0; i < count; ++i)
            frames[i] = recordBuffer[2 * i + c];
    }
    if (inChannels != n && fold >= 2 && fold <= 3) {
        std::atomic<int32_t>* ov = inputStage.overload;
        const int32_t left = ov[0].load(std::memory_order_relaxed);
        const int32_t right = ov[1].load(std::memory_order_relaxed);
        ov[0].store(fold == 2 || right > left ? right : left, std::memory_order_relaxed);
    }

    // Local monitor ring: the output path plays it back after the monitor delay. A delay the GUI
    // asked for restarts the ring at the new distance.
    if (monitorDelayRequest.load(std::memory_order_relaxed) >= 0) {
        const int32_t delay = monitorDelayRequest.exchange(-1, std::memory_order_relaxed);
        if (delay >= 0) {
            monitorDelay = delay;
            monitorWrite = -1;
        }
    }
    if (monitorWrite < 0) {
        monitorWrite =
            static_cast<int32_t>(static_cast<uint32_t>(monitorRead + monitorDelay) & kRingMask);
        monitorPlaced = monitorDelay;
        monitorRefill = false;
        monitorLowest = INT32_MAX;
        monitorSpan = 0;
    }
    RingWrite(monitorRing, monitorWrite, frames, count, n);
    monitorWrite = static_cast<int32_t>(static_cast<uint32_t>(monitorWrite + count) & kRingMask);
    // This block ends the output path's run of reads; see MonitorDistance in the output path.
    if (monitorOutRun <= kMonitorBurstFrames && monitorOutRun > monitorOutBurst)
        monitorOutBurst = monitorOutRun;
    monitorOutRun = 0;
    monitorInRun = monitorInRun < kRingFrames - count ? monitorInRun + count : kRingFrames;

    // File playback into the send signal, through the output limiter.
    if (playing) {
        const int32_t g1 = playerGain[0].load(std::memory_order_relaxed);
        const int32_t g2 = playerGain[1].load(std::memory_order_relaxed);
        if (playerMode.load(std::memory_order_relaxed) != 0) {
            player->Fetch(frames, count, n, 1);  // the file replaces the live signal
            if (n == 1)
                Limit(frames, frames, g1, count, &limiterPeakOut);
            else
                MixStereoCross(frames, frames, g1, g2, count, &limiterPeakOut);
        } else {
            // A player with nothing to deliver leaves the scratch untouched: start from silence.
            std::memset(playerScratch, 0, Samples(count, n) * sizeof(int32_t));
            player->Fetch(playerScratch, count, n, 1);
            if (n == 1)
                MixMono(frames, frames, kUnityQ24, playerScratch, g1, count, &limiterPeakOut);
            else
                MixStereo(frames,
                          frames,
                          kUnityQ24,
                          kUnityQ24,
                          playerScratch,
                          g1,
                          g2,
                          count,
                          &limiterPeakOut);
        }
        CopyChannels(recordBuffer, 2, frames, n, count);
        recordChannels = 2;
    }

    MeterInput(frames, count);

    // Input delay, in whole frames so that left and right stay in place.
    if (send != 0) {
        const size_t total = Samples(count, n);
        const int32_t delay = inputDelay.load(std::memory_order_relaxed);
        const uint32_t delaySamples = static_cast<uint32_t>(delay - delay % n);
        const uint32_t w = static_cast<uint32_t>(delayWrite);
        DelayCopy(delayRing, w, frames, total, false);
        delayWrite = static_cast<int32_t>((w + total) & kDelayMask);
        if (delaySamples != 0)
            DelayCopy(delayRing, (w - delaySamples) & kDelayMask, frames, total, true);
        ReceiveAudio(frames, count);
    } else {
        PauseSendTiming();
    }

    if (mode >= 1 && mode <= 4)
        MixReceived(mode, count);
    if (recordChannelsOut != nullptr)
        *recordChannelsOut = recordChannels;
    return recordBuffer;
}

void Engine::NothingReceived(int32_t mode, int32_t count)
{
    if (mode == 2) {
        std::memset(recordBuffer, 0, Samples(count, recordChannels) * sizeof(int32_t));
    } else if (mode == 4) {
        for (int32_t i = 0; i < count; ++i) {
            recordBuffer[2 * i] = (recordBuffer[2 * i] >> 1) + (recordBuffer[2 * i + 1] >> 1);
            recordBuffer[2 * i + 1] = 0;
        }
    }
}

void Engine::MixReceived(int32_t mode, int32_t count)
{
    if (mode == 4 && recordChannels == 1) {
        // Record mode 4 always yields two channels: sent left, received right.
        WidenToStereo(recordBuffer, count);
        recordChannels = 2;
    }
    if (receivedWrite < 0) {
        NothingReceived(mode, count);  // nothing received yet
        return;
    }
    // Drift between the output device filling the ring and this path reading it: too far
    // behind, jump half the delay ahead; too close, skip this block and let the writer lead.
    int32_t distance =
        static_cast<int32_t>(static_cast<uint32_t>(receivedWrite - receivedRead) & kRingMask) -
        count;
    if (distance > receivedDelay + receivedDelay / 2) {
        receivedRead = static_cast<int32_t>(
            static_cast<uint32_t>(receivedRead + receivedDelay / 2) & kRingMask);
        distance -= receivedDelay / 2;
    }
    if (distance < receivedDelay / 2) {
        NothingReceived(mode, count);
        return;
    }
    const int outCh =
        config->outputChannels < 1
            ? 1
            : (config->outputChannels > kMaxChannels ? kMaxChannels : config->outputChannels);
    const int r = recordChannels;
    int32_t done = 0;
    while (done < count) {
        const int32_t pos =
            static_cast<int32_t>(static_cast<uint32_t>(receivedRead + done) & kRingMask);
        const int32_t k = count - done < kRingFrames - pos ? count - done : kRingFrames - pos;
        int32_t* rec = recordBuffer + Samples(done, r);
        const int32_t* rx = receivedRing + Samples(pos, outCh);
        switch (mode) {
        case 2: CopyChannels(rec, r, rx, outCh, k); break;
        case 4: MixIntoStereo(rec, rx, outCh, k); break;
        default: MixChannelsHalf(rec, r, rx, outCh, k); break;  // 1 and 3
        }
        done += k;
    }
    receivedRead = static_cast<int32_t>(static_cast<uint32_t>(receivedRead + count) & kRingMask);
}
