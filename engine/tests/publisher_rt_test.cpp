// Rendering allocates nothing per block once it runs: 16-bit WAV with peaks, Layer II and raw
// frames, with an item converted to the output rate, between the item switches (which read the
// next file's header).
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

#include "peer_runner.h"
#include "publisher.h"
#include "rt_allocation_guard.h"
#include "wav_builder.h"

namespace publisher_rt_test {

namespace {

// Samples are interleaved, so i / channels is the frame number and both channels of a stereo file
// carry the same value.
std::string Tone(int rate, int channels, int frames)
{
    std::vector<int16_t> s(size_t(frames) * channels);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = int16_t(10000 * std::sin(0.05 * double(i / size_t(channels))));
    return wavtest::Riff(wavtest::Fmt(1, channels, rate, 16) +
                         wavtest::Chunk("data", wavtest::Pcm16(s)));
}

TEST(PublisherRealTime, NextBlockAllocatesNothing)
{
    ScratchDir dir;
    const std::string a = dir.File("a.wav");
    const std::string b = dir.File("b.wav");
    // Six seconds at 44.1 kHz give 288000 output frames, so the nine blocks pulled below stay
    // inside this item as long as a block holds at most 32000 frames.
    ASSERT_TRUE(wavtest::WriteFile(a, Tone(44100, 1, 6 * 44100)));
    ASSERT_TRUE(wavtest::WriteFile(b, Tone(48000, 2, 4800)));
    for (int32_t codec : {int32_t(kCodecL16), int32_t(kCodecMp2), int32_t(kCodecRawFrames)}) {
        PlaylistItem items[2] = {wavtest::ItemFor(a), wavtest::ItemFor(b)};
        RenderJob job;
        job.codec = codec;
        job.bitrate = 256000;
        job.outputRate = 48000;
        job.channels = 2;
        job.fadeIn = MakeFade(500, kFadeLinear);
        job.items = items;
        job.itemCount = 2;
        Publisher* h = nullptr;
        PublishCreate(&h, &job);
        int32_t length = 0;
        char ext[8];
        PublishHeader(&h, &length, ext, 1);
        // The first block is pulled before the guard exists, so what the renderer sets up on first
        // use is not counted.
        ASSERT_NE(PublishNextBlock(&h, 1), nullptr);
        long allocations = 0;
        int blocks = 0;
        {
            RtAllocationGuard guard;
            for (; blocks < 8; ++blocks) {
                // A plain test and break, because a gtest assertion inside the guard could
                // allocate and spoil the count.
                if (PublishNextBlock(&h, 1) == nullptr)
                    break;
            }
            allocations = guard.count();
        }
        // Without this check a renderer that stopped early would pass with zero allocations.
        EXPECT_EQ(blocks, 8) << codec;
        EXPECT_EQ(allocations, 0) << codec;
        PublishDestroy(&h);
        for (PlaylistItem& i : items)
            FreePlaylistItem(&i);
    }
}

}  // namespace

}  // namespace publisher_rt_test
