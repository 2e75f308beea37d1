// Output path: every block the headphones play. The delayed local monitor, the decoded return
// audio and file playback are mixed with the monitor, headphone and player gains through the
// output limiter, then the crosstalk inversion and the warning beep are applied. Decoded entries
// also go into the received ring (for the record buffer) and the output meters.
// Threads: the audio device thread only, never twice at once. It runs on the same device loop as
// the input path, whose monitor and received rings' positions it shares without a hand-over.
// Decoded entries come from the thread that decodes through Engine::SendAudio; the decoded list's
// write index is stored by PullDecodedAudio and its read index by the walk, both on this thread.
// Gains and flags are atomics set by the GUI thread, loaded once per block.
// Allocates nothing, takes no lock, never waits.
#include <cmath>
#include <cstring>

#include "decoded_pool.h"
#include "engine.h"
#include "player.h"
#include "receiver.h"

namespace {

constexpr uint32_t kRingMask = static_cast<uint32_t>(kRingFrames) - 1;
constexpr uint32_t kListSlots = 32;
// Monitor drift: a distance at which the next run of writes could overwrite frames not yet read
// means the reader lost its place.
constexpr int32_t kMonitorResyncFrames = kRingFrames - kMonitorBurstFrames;
// The output frames over which the monitor's lowest distance is taken before an excess is
// dropped: two of the longest runs a device is followed through.
constexpr int32_t kMonitorSpanFrames = 2 * kMonitorBurstFrames;

// The monitor distance kept: the set delay, widened to the longest run of writes plus the
// longest run of reads seen, so that a device delivering in bursts (Qt audio on PulseAudio asks
// for up to 80 ms of output at once, between 10 ms capture fragments) never has the reader pass
// the writer. A device that alternates blocks of up to half the delay keeps the set delay;
// delay 0 stays the smallest. Runs longer than kMonitorBurstFrames are stalls, not the device's
// rhythm: the drift rules deal with them and they widen nothing.
inline int32_t MonitorDistance(int32_t delay, int32_t inBurst, int32_t outBurst)
{
    if (delay <= 0)
        return 0;
    int32_t burst = inBurst + outBurst;
    burst = burst < kMonitorBurstFrames ? burst : kMonitorBurstFrames;
    return burst > delay ? burst : delay;
}

inline size_t Samples(int32_t frames, int channels)
{
    return static_cast<size_t>(frames) * static_cast<size_t>(channels);
}

inline int ClampChannels(int32_t c)
{
    return c < 1 ? 1 : (c > kMaxChannels ? kMaxChannels : c);
}

inline int32_t Wrap(int64_t pos)
{
    return static_cast<int32_t>(static_cast<uint32_t>(pos) & kRingMask);
}

// Product of two Q24 gains, at most kMaxGainQ24.
inline int32_t GainProduct(int32_t a, int32_t b)
{
    const int64_t p = (static_cast<int64_t>(a) * b) >> 24;
    return p > kMaxGainQ24 ? kMaxGainQ24 : (p < 0 ? 0 : static_cast<int32_t>(p));
}

// Scales frames of any channel count through the limiter: one gain, or the left and right gains
// of a stereo pair.
void ScaleFrames(
    int32_t* dst, const int32_t* src, int ch, const int32_t gain[2], int32_t frames, LimiterPeak* p)
{
    if (ch == 2)
        MixStereoCross(dst, src, gain[0], gain[1], frames, p);
    else
        Limit(dst, src, gain[0], static_cast<int32_t>(Samples(frames, ch)), p);
}

}  // namespace

const int32_t* Engine::AudioOutputBuffer(int32_t* destination, int32_t count)
{
    // Nothing to mix: the previous output stands.
    if (receiver == nullptr || config == nullptr || destination == nullptr || count <= 0 ||
        count > kRingFrames)
        return outputBuffer;
    const int ch = ClampChannels(config->outputChannels);
    std::memset(destination, 0, Samples(count, ch) * sizeof(int32_t));

    // Local monitor, once the input path has written the monitor ring.
    if (monitorWrite >= 0) {
        const int inCh = ClampChannels(config->channels);
        // This block ends the input path's run of writes.
        if (monitorInRun <= kMonitorBurstFrames && monitorInRun > monitorInBurst)
            monitorInBurst = monitorInRun;
        monitorInRun = 0;
        monitorOutRun = monitorOutRun < kRingFrames - count ? monitorOutRun + count : kRingFrames;
        const int32_t delay = MonitorDistance(monitorDelay, monitorInBurst, monitorOutBurst);
        // What the ring holds beyond this block.
        int32_t distance = Wrap(static_cast<int64_t>(monitorWrite) - monitorRead) - count;
        if (distance > kMonitorResyncFrames) {
            // The writer is about to lap the reader: the reader goes to the distance behind it.
            monitorRead = Wrap(static_cast<int64_t>(monitorWrite) - count - delay);
            distance = delay;
            monitorSpan = 0;
            monitorLowest = INT32_MAX;
        }
        // The block would pass the writer, or the distance widened beyond the one the reader
        // was placed at: the monitor is silent until the ring holds the whole distance, so the
        // reader starts again in the middle of its range and not at its edge.
        if (distance < 0 || delay > monitorPlaced)
            monitorRefill = true;
        if (monitorRefill && distance >= delay) {
            monitorRefill = false;
            monitorPlaced = delay;
            monitorSpan = 0;
            monitorLowest = INT32_MAX;
        }
        if (!monitorRefill) {
            // A reader that stayed more than the distance behind for a whole span (several
            // runs of the device) drops the excess. Short runs of writes raise the distance
            // for a moment and are no excess.
            monitorLowest = distance < monitorLowest ? distance : monitorLowest;
            monitorSpan += count;
            if (monitorSpan >= kMonitorSpanFrames) {
                if (monitorLowest > delay) {
                    const int32_t excess = monitorLowest - delay;
                    monitorRead = Wrap(static_cast<int64_t>(monitorRead) + excess);
                    distance -= excess;
                }
                monitorSpan = 0;
                monitorLowest = INT32_MAX;
            }
        }
        if (!monitorRefill) {
            int32_t done = 0;
            while (done < count) {
                const int32_t pos = Wrap(static_cast<int64_t>(monitorRead) + done);
                const int32_t k =
                    count - done < kRingFrames - pos ? count - done : kRingFrames - pos;
                CopyChannels(
                    destination + Samples(done, ch), ch, monitorRing + Samples(pos, inCh), inCh, k);
                done += k;
            }
            monitorRead = Wrap(static_cast<int64_t>(monitorRead) + count);
        }
    }

    // The monitor's gains (none while a file plays) and the decoded audio's headphone gains.
    const bool playing = player != nullptr && playFlag.load(std::memory_order_relaxed) != 0;
    const int32_t hp[2] = {headphoneGain[0].load(std::memory_order_relaxed),
                           headphoneGain[1].load(std::memory_order_relaxed)};
    int32_t mon[2] = {0, 0};
    if (!playing) {
        const int32_t g = monitorGain.load(std::memory_order_relaxed);
        mon[0] = g < 0 ? hp[0] : g;
        mon[1] = g < 0 ? hp[1] : g;
    }

    // Pre-buffering has completed: take the first decoded entries. The alarm stays raised
    // until a pull brings something (the decode-ahead thread may still be gathering).
    if (receiver->AlarmRaised() && PullDecodedAudio() > 0)
        receiver->ClearAlarm();

    // The decoded list.
    bool finished = false;
    bool underrun = false;
    bool refilled = false;
    int32_t done = 0;
    while (done < count) {
        const uint32_t r = decodedRead.load(std::memory_order_relaxed);
        uint32_t w = decodedWrite.load(std::memory_order_relaxed);
        if (r == w && finished && !refilled) {
            // The entries kept ready are counted, not their frames: a stream of short packets
            // can finish them inside one block while packets wait. Ask once more before this
            // counts as an underrun.
            refilled = true;
            PullDecodedAudio();
            w = decodedWrite.load(std::memory_order_relaxed);
        }
        DecodedEntry* e = r != w ? decodedList[r % kListSlots] : nullptr;
        int32_t* dst = destination + Samples(done, ch);
        if (e == nullptr) {
            // Underrun: the rest of the block is the monitor alone.
            const int32_t rest = count - done;
            std::memset(outputBuffer + Samples(done, ch), 0, Samples(rest, ch) * sizeof(int32_t));
            ScaleFrames(dst, dst, ch, mon, rest, &limiterPeakOut);
            underrun = true;
            break;
        }
        const int32_t need = count - done;
        const int32_t avail = e->frames - decodedOffset / ch;
        const int32_t k = need < avail ? need : (avail > 0 ? avail : 0);
        if (k > 0) {
            const int32_t* src = e->samples + decodedOffset;
            std::memcpy(outputBuffer + Samples(done, ch), src, Samples(k, ch) * sizeof(int32_t));
            if (ch == 1)
                MixMono(dst, dst, mon[0], src, hp[0], k, &limiterPeakOut);
            else if (ch == 2)
                MixStereo(dst, dst, mon[0], mon[1], src, hp[0], hp[1], k, &limiterPeakOut);
            else  // the decoded audio replaces the monitor
                Limit(dst, src, hp[0], static_cast<int32_t>(Samples(k, ch)), &limiterPeakOut);
            done += k;
        }
        if (need < avail) {
            decodedOffset += static_cast<int32_t>(Samples(k, ch));
            break;
        }
        DecodedPool::Release(e);
        decodedList[r % kListSlots] = nullptr;
        decodedRead.store(r + 1, std::memory_order_relaxed);
        decodedOffset = 0;
        finished = true;
    }

    // File playback, with the effective gains headphone x player.
    if (playing) {
        const int32_t eff[2] = {GainProduct(hp[0], playerGain[0].load(std::memory_order_relaxed)),
                                GainProduct(playerGain[1].load(std::memory_order_relaxed), hp[1])};
        if (playerMode.load(std::memory_order_relaxed) != 0) {
            player->Fetch(destination, count, ch, 0);  // the file replaces the live signal
            ScaleFrames(destination, destination, ch, eff, count, &limiterPeakOut);
        } else {
            std::memset(playerScratch, 0, Samples(count, ch) * sizeof(int32_t));
            player->Fetch(playerScratch, count, ch, 0);
            if (ch == 2)
                MixStereo(destination,
                          destination,
                          hp[0],
                          hp[1],
                          playerScratch,
                          eff[0],
                          eff[1],
                          count,
                          &limiterPeakOut);
            else
                MixMulti(destination,
                         destination,
                         hp[0],
                         playerScratch,
                         eff[0],
                         static_cast<int32_t>(Samples(count, ch)),
                         &limiterPeakOut);
        }
    }

    // Crosstalk: the left channel inverted (stereo only).
    if (ch == 2 && crosstalk.load(std::memory_order_relaxed) != 0) {
        for (int32_t i = 0; i < count; ++i) {
            const int32_t v = destination[2 * i];
            destination[2 * i] = v == INT32_MIN ? INT32_MAX : -v;
        }
    }

    // The warning beep: a 480 Hz tone over the programme at half level, into the first two
    // channels with their headphone gains (Q16, at most 1.0); further channels stay untouched.
    if (beep.remaining > 0) {
        int32_t g[2];
        for (int c = 0; c < 2; ++c) {
            const int32_t q16 = hp[c] >> 8;
            g[c] = q16 > 65536 ? 65536 : q16;
        }
        const int beepCh = ch < 2 ? ch : 2;
        const int64_t k = beep.coeff;
        for (int32_t i = 0; i < count && beep.remaining > 0; ++i) {
            if (beep.remaining > beep.silent) {
                // The first oscillator rotates; the second has no rotation and holds its x.
                int32_t(&o)[2] = beep.osc[0];
                o[0] += static_cast<int32_t>((-(static_cast<int64_t>(o[1]) * k)) >> 16);
                o[1] += static_cast<int32_t>((static_cast<int64_t>(o[0]) * k) >> 16);
                const int64_t tone = static_cast<int64_t>(beep.osc[0][0]) + beep.osc[1][0];
                int32_t* f = destination + Samples(i, ch);
                for (int c = 0; c < beepCh; ++c) {
                    const int64_t v = tone * g[c] + (f[c] >> 1);
                    f[c] = static_cast<int32_t>(v > INT32_MAX   ? INT32_MAX
                                                : v < INT32_MIN ? INT32_MIN
                                                                : v);
                }
            }
            --beep.remaining;
        }
    }

    // Have the next entries ready. The list also asks again when it ran dry with nothing
    // finished, since no finished entry would then ask for it (the decode-ahead thread may have
    // had nothing ready at the last pull).
    if (finished || (underrun && !refilled))
        PullDecodedAudio();
    // An underrun is reported last, so that the pull's "decoding" state does not hide it.
    if (underrun) {
        receiver->SetState(kRxReset);
        outputUnderruns.fetch_add(1, std::memory_order_relaxed);
    }
    return outputBuffer;
}

int32_t Engine::PullDecodedAudio()
{
    if (receiver == nullptr || config == nullptr)
        return 0;
    DecodedEntry* got[DecodedPool::kEntries];
    const int32_t n = SendAudio(got);
    const int ch = ClampChannels(config->outputChannels);
    const bool recordPath = recordMode.load(std::memory_order_relaxed) == 3;
    const int32_t rg[2] = {recordGain[0].load(std::memory_order_relaxed),
                           recordGain[1].load(std::memory_order_relaxed)};
    for (int32_t i = 0; i < n; ++i) {
        DecodedEntry* e = got[i];
        const uint32_t w = decodedWrite.load(std::memory_order_relaxed);
        if (w - decodedRead.load(std::memory_order_relaxed) >= kListSlots) {
            // The pool has no more entries than the list has slots, so this cannot happen
            // unless an entry is handed over twice; it is given back unplayed.
            DecodedPool::Release(e);
            decodedOverflow.fetch_add(1, std::memory_order_relaxed);
            continue;
        }
        decodedList[w % kListSlots] = e;
        decodedWrite.store(w + 1, std::memory_order_relaxed);

        // The received ring, which the input path mixes into the record buffer.
        if (receivedWrite < 0)
            receivedWrite = Wrap(static_cast<int64_t>(receivedRead) + receivedDelay);
        int32_t copied = 0;
        while (copied < e->frames) {
            const int32_t pos = receivedWrite;
            const int32_t k =
                e->frames - copied < kRingFrames - pos ? e->frames - copied : kRingFrames - pos;
            int32_t* dst = receivedRing + Samples(pos, ch);
            const int32_t* src = e->samples + Samples(copied, ch);
            if (recordPath) {
                ScaleFrames(dst, src, ch, rg, k, &limiterPeakRecord);
                MeterOutput(dst, k);
            } else {
                MeterOutput(src, k);
                std::memcpy(dst, src, Samples(k, ch) * sizeof(int32_t));
            }
            copied += k;
            receivedWrite = Wrap(static_cast<int64_t>(pos) + k);
        }
    }
    return n;
}

// A beep cycle for the warning beep (the input path starts one whenever the last has ended while
// sending goes on without a good receive state): a 480 Hz tone from a rotating oscillator, silent
// for the last silentMs of the cycle. The second oscillator has no rotation: it holds its x.
void Engine::StartTone(int32_t cycleMs, int32_t silentMs)
{
    const int64_t rate = config != nullptr && config->inputRate > 0 ? config->inputRate : 0;
    beep.osc[0][0] = beep.osc[0][1] = 8000;
    beep.osc[1][0] = 0;
    beep.osc[1][1] = 8000;
    // k = 2 pi x 480 x 65536 / rate: one step of the rotation x += -(y k) >> 16, y += (x k) >> 16.
    beep.coeff =
        rate > 0 ? static_cast<int32_t>(2.0 * M_PI * 480.0 * 65536.0 / static_cast<double>(rate))
                 : 0;
    const int64_t cycle = cycleMs > 0 ? cycleMs * rate / 1000 : 0;
    const int64_t silent = silentMs > 0 ? silentMs * rate / 1000 : 0;
    beep.remaining = static_cast<int32_t>(cycle < kRingFrames * 64 ? cycle : kRingFrames * 64);
    beep.silent = static_cast<int32_t>(silent < beep.remaining ? silent : beep.remaining);
}
