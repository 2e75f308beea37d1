// Fetch allocates nothing on the device thread, converting or not, in long device blocks and
// across the renderer's blocks.
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

#include "engine_config.h"
#include "peer_runner.h"
#include "player.h"
#include "player_setup.h"
#include "publisher.h"
#include "rt_allocation_guard.h"
#include "wav_builder.h"

namespace player_rt_test {

namespace {

TEST(PlayerRealTime, FetchAllocatesNothing)
{
    ScratchDir dir;
    const std::string path = dir.File("tone.wav");
    std::vector<int16_t> s(size_t(44100) * 4 * 2);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = int16_t(10000 * std::sin(0.05 * double(i / 2)));
    ASSERT_TRUE(wavtest::WriteFile(
        path,
        wavtest::Riff(wavtest::Fmt(1, 2, 44100, 16) + wavtest::Chunk("data", wavtest::Pcm16(s)))));
    for (int outputRate : {44100, 48000}) {
        PlaylistItem item = wavtest::ItemFor(path);
        EngineConfig config;
        playertest::SetConfig(&config, 2, 48000, outputRate);
        Player player;
        player.InitPlay(playertest::OneFile(&item, 2, 44100), &config);
        player.playState.store(1);
        std::vector<int32_t> b(8192 * 8);
        long allocations = 0;
        for (int block = 0; block < 40; ++block) {
            player.PlayTimer(0);  // the timer thread's work may allocate: outside the guard
            RtAllocationGuard guard;
            player.Fetch(b.data(), 480, 2, 0);
            player.Fetch(b.data(), 480, 2, 1);
            player.Fetch(b.data(), 8192, 8, 1);  // a long block, eight channels
            allocations += guard.count();
        }
        EXPECT_EQ(0, allocations) << outputRate;
        FreePlaylistItem(&item);
    }
}

}  // namespace

}  // namespace player_rt_test
