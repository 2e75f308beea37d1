// The live recorder's ring with real threads (label stress, run under ThreadSanitizer): a
// producer stands in for the device thread, a consumer for the 100 ms record timer (polling far
// faster), and the test thread starts and finishes 50 recordings. Every recording holds exactly
// the produced samples, in order, while the ring has room; a sample dropped when it had none is
// counted, and what was written is still in order.
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "peer_runner.h"
#include "progress_watchdog.h"
#include "recordfile_core.h"
#include "wav_builder.h"
#include "wavfile.h"

namespace {

struct Names {
    std::string dir;
    static bool Call(void* user, int32_t number, char* out, size_t capacity)
    {
        return std::snprintf(out,
                             capacity,
                             "%s/stress_%03d.wav",
                             static_cast<Names*>(user)->dir.c_str(),
                             number) < int(capacity);
    }
};

TEST(RecordStress, FiftyRecordingsWithProducerConsumerAndFinisher)
{
    ScratchDir dir;
    ASSERT_TRUE(dir.ok()) << dir.error;
    Names names{dir.path()};
    RecordWriter w(Names::Call, &names, 1);
    ProgressWatchdog watchdog("record stress");
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> passes{0};  // the consumer's completed passes
    std::thread consumer([&] {
        while (!stop.load(std::memory_order_relaxed)) {
            w.WritePending();
            passes.fetch_add(1, std::memory_order_relaxed);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    // Joined on every way out of the test, a failed assertion included.
    struct Joiner {
        std::atomic<bool>& stop;
        std::thread& thread;
        ~Joiner()
        {
            stop.store(true);
            thread.join();
        }
    } joiner{stop, consumer};
    constexpr int kCycles = 50;
    constexpr int32_t kBlock = 441;   // not a divisor of the buffer: blocks straddle buffers
    constexpr int32_t kBlocks = 300;  // 3 s of 44.1 kHz stereo: kept
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        ASSERT_EQ(w.WriteHeader({2, 44100, 24}), kRecordOk);
        // Most cycles deliver at most one buffer (8190 samples) per consumer pass, as a device
        // does per 100 ms timer tick: the ring always has room. Every fifth cycle delivers as
        // fast as it can and overruns it.
        const bool paced = cycle % 5 != 4;
        std::thread producer([&] {
            std::vector<int32_t> buf(size_t(kBlock) * 2);
            for (int32_t b = 0; b < kBlocks; ++b) {
                for (int32_t i = 0; i < kBlock; ++i) {
                    const int32_t v = (b * kBlock + i) << 8;  // the frame's number
                    buf[size_t(i) * 2] = v;
                    buf[size_t(i) * 2 + 1] = -v;
                }
                w.WriteAudio(buf.data(), kBlock, 2);
                if (paced && b % 8 == 7) {  // 8 x 441 x 2 = 7056 samples
                    const uint64_t seen = passes.load(std::memory_order_relaxed);
                    while (passes.load(std::memory_order_relaxed) < seen + 2)
                        std::this_thread::yield();
                }
            }
        });
        producer.join();  // the host stops feeding before it finishes
        const std::string path = w.Path();
        const int32_t kept = w.Finish();
        const int64_t dropped = w.DroppedSamples();
        EXPECT_EQ(w.WriteErrors(), 0);
        if (paced) {
            EXPECT_EQ(dropped, 0) << cycle;
            EXPECT_EQ(kept, 1) << cycle;
        }
        if (kept != 1) {
            watchdog.Progress();
            continue;  // a burst that kept two seconds or less: deleted
        }

        PlaylistItem item = wavtest::ItemFor(path);
        WavFile f(&item);
        ASSERT_EQ(f.error(), kWavOk) << cycle;
        ASSERT_EQ(f.totalFrames() * 2 + dropped, int64_t(kBlock) * kBlocks * 2) << cycle;
        ASSERT_TRUE(f.Open(false));
        int32_t previous = -1;
        int64_t seen = 0;
        bool ordered = true;
        for (AudioBlock* b = f.ReadBlock(0); b != nullptr && b->count > 0; b = f.ReadBlock(0)) {
            for (int32_t i = 0; i < b->count && seen < f.totalFrames(); ++i, ++seen) {
                const int32_t v = b->samples[2 * i] >> 8;
                ordered = ordered && v > previous && b->samples[2 * i + 1] == -(v << 8);
                if (dropped == 0)
                    ordered = ordered && v == int32_t(seen);
                previous = v;
            }
            b->inUse.store(0, std::memory_order_release);
        }
        EXPECT_TRUE(ordered) << "cycle " << cycle << ", dropped " << dropped;
        EXPECT_EQ(seen, f.totalFrames());
        watchdog.Progress();
    }
}

}  // namespace
