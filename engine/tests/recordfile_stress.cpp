// The live recorder's ring with real threads (label stress, run under ThreadSanitizer): a
// producer stands in for the device thread, a consumer for the 100 ms record timer (polling far
// faster), and the test thread starts and finishes 50 recordings. Every recording holds exactly
// the produced samples, in order, while the ring has room; a sample dropped when it had none is
// counted, and what was written is still in order. And a finish from another thread while the
// producer runs.
#include <atomic>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/stat.h>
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

// Fills block number b of kBlock stereo frames: each frame carries its number, left positive,
// right negative.
void NumberFrames(std::vector<int32_t>* buf, int32_t b, int32_t kBlock)
{
    for (int32_t i = 0; i < kBlock; ++i) {
        const int32_t v = (b * kBlock + i) << 8;
        (*buf)[size_t(i) * 2] = v;
        (*buf)[size_t(i) * 2 + 1] = -v;
    }
}

class RecordStress : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.ok()) << dir_.error; }
    ScratchDir dir_;
    Names names_{dir_.path()};
};

TEST_F(RecordStress, FiftyRecordingsWithProducerConsumerAndFinisher)
{
    RecordWriter w(Names::Call, &names_, 1);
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
                NumberFrames(&buf, b, kBlock);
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

// A finish from a thread other than the producer's while the producer goes on, as a program
// ended by force finishes its recording: each of 20 recordings holds a gapless start of what was
// produced, with sizes that match its data, and the producer's later calls take nothing. A
// finish that read the buffer the producer was filling is a data race for ThreadSanitizer.
TEST_F(RecordStress, FinishWhileTheProducerRuns)
{
    RecordWriter w(Names::Call, &names_, 100);
    ProgressWatchdog watchdog("record stress: a finish while producing");
    constexpr int32_t kBlock = 441;
    for (int cycle = 0; cycle < 20; ++cycle) {
        ASSERT_EQ(w.WriteHeader({2, 44100, 24}), kRecordOk);
        const std::string path = w.Path();
        std::atomic<bool> stop{false};
        std::atomic<int64_t> produced{0};  // frames WriteAudio took
        std::atomic<uint64_t> passes{0};   // the consumer's (this thread's) completed passes
        std::thread producer([&] {
            std::vector<int32_t> buf(size_t(kBlock) * 2);
            for (int32_t b = 0; !stop.load(); ++b) {
                NumberFrames(&buf, b, kBlock);
                w.WriteAudio(buf.data(), kBlock, 2);
                produced.store(int64_t(b + 1) * kBlock);
                // Paced as a device is: the ring always has room.
                if (b % 8 == 7) {
                    const uint64_t seen = passes.load();
                    while (passes.load() < seen + 2 && !stop.load())
                        std::this_thread::yield();
                }
            }
        });
        // The finish comes at a different point of each cycle, past the two seconds kept. It
        // watches what the consumer wrote, not the producer: nothing orders the producer's work
        // on the buffer it fills before the finish, but the finish itself.
        const int64_t finishAt = 44100 * 5 / 2 + int64_t(cycle) * 997;
        while (w.FramesWritten() < finishAt) {
            w.WritePending();
            passes.fetch_add(1);
        }
        const int32_t kept = w.Finish();
        // The producer goes on for a while after the finish.
        for (int pass = 0; pass < 50; ++pass) {
            w.WritePending();
            passes.fetch_add(1);
        }
        stop.store(true);
        producer.join();
        EXPECT_EQ(kept, 1) << cycle;
        EXPECT_EQ(w.DroppedSamples(), 0) << cycle;
        EXPECT_EQ(w.WriteErrors(), 0) << cycle;

        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0) << cycle;
        FILE* raw = std::fopen(path.c_str(), "rb");
        ASSERT_NE(raw, nullptr);
        uint8_t riff[8] = {};
        ASSERT_EQ(std::fread(riff, 1, 8, raw), 8u);
        std::fclose(raw);
        const uint32_t riffSize = uint32_t(riff[4]) | uint32_t(riff[5]) << 8 |
                                  uint32_t(riff[6]) << 16 | uint32_t(riff[7]) << 24;
        EXPECT_EQ(int64_t(riffSize), int64_t(st.st_size) - 8) << cycle;

        PlaylistItem item = wavtest::ItemFor(path);
        WavFile f(&item);
        ASSERT_EQ(f.error(), kWavOk) << cycle;
        EXPECT_TRUE(f.hadLevl()) << cycle;
        EXPECT_GE(f.totalFrames(), finishAt) << cycle;
        EXPECT_LE(f.totalFrames(), produced.load()) << cycle;
        ASSERT_TRUE(f.Open(false));
        int64_t seen = 0;
        bool gapless = true;
        for (AudioBlock* b = f.ReadBlock(0); b != nullptr && b->count > 0; b = f.ReadBlock(0)) {
            for (int32_t i = 0; i < b->count && seen < f.totalFrames(); ++i, ++seen)
                gapless = gapless && b->samples[2 * i] >> 8 == int32_t(seen) &&
                          b->samples[2 * i + 1] == -(int32_t(seen) << 8);
            b->inUse.store(0, std::memory_order_release);
        }
        EXPECT_TRUE(gapless) << cycle;
        EXPECT_EQ(seen, f.totalFrames()) << cycle;
        watchdog.Progress();
    }
}

}  // namespace
