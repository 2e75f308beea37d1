// The player's ring under real threads: the timer thread keeps it filled while two device
// threads pull, one of them stalling now and then for longer than the ring holds, and the
// headphones' reader is paused and resumed. Every frame a reader gets follows the one before,
// except where the player moved a stalled reader on to the start of a block, and counted it. Run under
// ThreadSanitizer: the slots, indices, floors and inside flags are all that is shared.
#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "engine_config.h"
#include "peer_runner.h"
#include "player.h"
#include "player_setup.h"
#include "publisher.h"
#include "wav_builder.h"

namespace {

// 32-bit mono whose frame i holds (i + 1) x 256.
std::string IndexWav(int rate, int32_t frames)
{
    std::string data;
    data.reserve(size_t(frames) * 4);
    for (int32_t i = 0; i < frames; ++i)
        data += wavtest::Le32(uint32_t(i + 1) << 8);
    return wavtest::Riff(wavtest::Fmt(1, 1, rate, 32) + wavtest::Chunk("data", data));
}

TEST(PlayerStress, ReadersNeverSeeARefilledBlock)
{
    ScratchDir dir;
    ASSERT_TRUE(dir.ok()) << dir.error;
    const int32_t total = 40 * Player::kSlotFrames;
    const std::string path = dir.File("index.wav");
    ASSERT_TRUE(wavtest::WriteFile(path, IndexWav(48000, total)));
    PlaylistItem item = wavtest::ItemFor(path);
    EngineConfig config;
    playertest::SetConfig(&config, 1, 48000, 48000);
    Player player;
    player.InitPlay(playertest::OneFile(&item, 1, 48000), &config);
    player.playState.store(1);

    std::atomic<bool> ended{false};
    std::atomic<int64_t> faults{0};
    std::atomic<int64_t> frames[2] = {{0}, {0}};
    std::atomic<int64_t> jumps{0};  // the send path's moves to a later block
    auto reader = [&](int index) {
        std::vector<int32_t> b(480);
        int32_t last = 0;
        for (int64_t n = 0; !ended.load(); ++n) {
            // The send path stalls now and then; the headphones pause now and then.
            if (index == 1 && n % 400 == 399) {
                for (int k = 0; k < 2000 && !ended.load(); ++k)
                    std::this_thread::yield();
            }
            std::fill(b.begin(), b.end(), -1);
            player.Fetch(b.data(), int32_t(b.size()), 1, index);
            for (int32_t v : b) {
                if (v == -1 || v == 0)
                    continue;
                const int32_t frame = (v >> 8) - 1;
                const bool next = frame == last;
                const bool movedOn = index == 1 && frame > last && frame % Player::kSlotFrames == 0;
                if (!next && !movedOn)
                    faults.fetch_add(1);
                if (!next && movedOn)
                    jumps.fetch_add(1);
                last = frame + 1;
                frames[index].fetch_add(1);
            }
            std::this_thread::yield();
        }
    };
    std::thread headphones(reader, 0);
    std::thread send(reader, 1);
    // The timer: this thread, pausing the player for a while every 50 ticks. It ends when the
    // headphones have taken the whole file; ctest's timeout bounds a reader that stops.
    for (int tick = 0;; ++tick) {
        if (player.PlayTimer(0) == 0)
            break;
        if (tick % 50 == 49) {
            player.playState.store(0);
            std::this_thread::yield();
            player.playState.store(1);
        }
        std::this_thread::yield();
    }
    ended.store(true);
    headphones.join();
    send.join();
    FreePlaylistItem(&item);
    EXPECT_EQ(0, faults.load());
    // Each move to a later block is one the player made and counted: a block refilled under the
    // reader would show as a move the player never made.
    EXPECT_LE(jumps.load(), player.Skips(1));
    EXPECT_EQ(total, frames[0].load());  // the headphones pace the ring: they get every frame
    EXPECT_GT(frames[1].load(), 0);
}

}  // namespace
