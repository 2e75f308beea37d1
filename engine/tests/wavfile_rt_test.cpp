// Reading a WAV file allocates nothing once it is open: ReadBlock with every channel
// adaptation and a seek, over the 32 blocks handed back and forth.
#include <gtest/gtest.h>

#include "peer_runner.h"
#include "rt_allocation_guard.h"
#include "wav_builder.h"
#include "wavfile.h"

namespace wavfile_rt_test {

namespace {

TEST(WavFileRealTime, ReadBlockAllocatesNothing)
{
    ScratchDir dir;
    const std::string path = dir.File("rt.wav");
    ASSERT_TRUE(wavtest::WriteFile(
        path,
        wavtest::Riff(wavtest::Fmt(1, 2, 48000, 24) +
                      wavtest::Chunk("data", std::string(48000 * 6 * 2, '\x21')))));
    PlaylistItem item = wavtest::ItemFor(path);
    WavFile w(&item);
    ASSERT_EQ(w.error(), kWavOk);
    ASSERT_TRUE(w.Open(false));
    long allocations = 0;
    {
        RtAllocationGuard guard;
        for (int round = 0; round < 3; ++round) {
            w.Seek(0);
            for (int wanted : {0, 1, 2, 0, 1, 2, 0}) {
                AudioBlock* b = w.ReadBlock(wanted);
                if (b == nullptr || b->count == 0)
                    continue;
                b->inUse.store(0, std::memory_order_release);
            }
        }
        allocations = guard.count();
    }
    EXPECT_EQ(allocations, 0);
}

}  // namespace

}  // namespace wavfile_rt_test
