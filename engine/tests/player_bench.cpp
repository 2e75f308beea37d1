// Player::Fetch for one 10 ms stereo device block, 44.1 kHz file to a 48 kHz device: the device
// thread's share of file playback. Budget: 0.5 % of one core, 50 us of every 10 ms.
#include <benchmark/benchmark.h>
#include <cmath>
#include <string>
#include <vector>

#include "bench_budget.h"
#include "engine_config.h"
#include "peer_runner.h"
#include "player.h"
#include "player_setup.h"
#include "publisher.h"
#include "wav_builder.h"

namespace {

void PlayerFetchStereo44To48(benchmark::State& state)
{
    ScratchDir dir;
    const std::string path = dir.File("tone.wav");
    std::vector<int16_t> s(size_t(44100) * 60 * 2);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = int16_t(10000 * std::sin(0.05 * double(i / 2)));
    wavtest::WriteFile(
        path,
        wavtest::Riff(wavtest::Fmt(1, 2, 44100, 16) + wavtest::Chunk("data", wavtest::Pcm16(s))));
    PlaylistItem item = wavtest::ItemFor(path);
    EngineConfig config;
    playertest::SetConfig(&config, 2, 48000, 48000);
    Player player;
    const PlayRequest r = playertest::OneFile(&item, 2, 44100);
    std::vector<int32_t> b(480 * 2);
    int blocks = 0;
    for (auto _ : state) {
        if (blocks == 0) {
            state.PauseTiming();
            player.InitPlay(r, &config);
            player.playState.store(1);
            state.ResumeTiming();
        }
        if (blocks % 5 == 0) {
            state.PauseTiming();
            player.PlayTimer(0);  // the timer thread's work, not the device's
            state.ResumeTiming();
        }
        player.Fetch(b.data(), 480, 2, 0);
        benchmark::DoNotOptimize(b.data());
        blocks = blocks + 1 < 5000 ? blocks + 1 : 0;
    }
    bench::RealTimeBudget(state, 10 * bench::kMs, 0.005 * 10 * bench::kMs);
    FreePlaylistItem(&item);
}
BENCHMARK(PlayerFetchStereo44To48);

}  // namespace
