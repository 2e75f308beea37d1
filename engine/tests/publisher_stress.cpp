// The renderer's progress read while it renders: one thread pulls raw frames from a list (as
// the play timer does for the file player) while another polls GetInfo (as the GUI does).
// Run under ThreadSanitizer: the progress words are the only shared data.
#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "peer_runner.h"
#include "publisher.h"
#include "wav_builder.h"

namespace {

TEST(PublisherStress, ProgressIsReadWhileAnotherThreadRenders)
{
    ScratchDir dir;
    ASSERT_TRUE(dir.ok()) << dir.error;
    std::vector<std::string> paths;
    // Even files are at 48 kHz and odd ones at 44.1 kHz, one second each, so conversion starts and
    // stops along the list and every file gives 48000 output frames.
    for (int i = 0; i < 4; ++i) {
        const int rate = i % 2 == 0 ? 48000 : 44100;
        std::vector<int16_t> s(size_t(rate) * 2);
        for (size_t k = 0; k < s.size(); ++k)
            s[k] = int16_t(8000 * std::sin(0.03 * double(k / 2)));
        paths.push_back(dir.File("f" + std::to_string(i) + ".wav"));
        ASSERT_TRUE(wavtest::WriteFile(paths.back(),
                                       wavtest::Riff(wavtest::Fmt(1, 2, rate, 16) +
                                                     wavtest::Chunk("data", wavtest::Pcm16(s)))));
    }
    for (int round = 0; round < 20; ++round) {
        std::vector<PlaylistItem> items;
        for (const std::string& p : paths)
            items.push_back(wavtest::ItemFor(p));
        RenderJob job;
        job.codec = kCodecRawFrames;
        job.outputRate = 48000;
        job.channels = 2;
        job.items = items.data();
        job.itemCount = int32_t(items.size());
        Publisher* h = nullptr;
        PublishCreate(&h, &job);
        // Asserted before the thread starts: a failed ASSERT returns from the test, and destroying
        // an unjoined std::thread ends the process.
        ASSERT_EQ(job.totalFrames, 4 * 48000);
        // The pointer is read by the polling thread, so that thread is joined before
        // PublishDestroy.
        const PublishInfo* info = PublishGetInfo(&h);
        std::atomic<bool> done{false};
        // A plain integer is enough: after the thread starts, the polling thread is its only user.
        int32_t seenMost = 0;
        std::thread gui([&] {
            while (!done.load(std::memory_order_acquire)) {
                // Relaxed order is enough because the value is judged by itself; no other data is
                // read on the strength of it.
                const int32_t frames = info->framesDone.load(std::memory_order_relaxed);
                EXPECT_GE(frames, seenMost);  // never backwards
                seenMost = frames;
                // The index must stay within the four items even when the last one has ended.
                EXPECT_LT(info->startItem.load(std::memory_order_relaxed), 4);
                std::this_thread::yield();
            }
        });
        int64_t frames = 0;
        for (AudioBlock* b = PublishNextBlock(&h, 0); b != nullptr; b = PublishNextBlock(&h, 0))
            frames += b->count;
        done.store(true, std::memory_order_release);
        gui.join();
        EXPECT_EQ(frames, 4 * 48000);
        // Read after the join and the last block, so the progress must equal the 192000 frames
        // delivered.
        EXPECT_EQ(info->framesDone.load(), 4 * 48000);
        PublishDestroy(&h);
        for (PlaylistItem& i : items)
            FreePlaylistItem(&i);
    }
}

}  // namespace
