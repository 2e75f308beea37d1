// Player: each reader at its own device rate, exact frames at equal rates across blocks, a dry
// renderer, pause and resume, a start entry with parts, and a reader that never pulls.
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine_config.h"
#include "peer_runner.h"
#include "player.h"
#include "publisher.h"
#include "wav_builder.h"

namespace player_test {

using namespace wavtest;

namespace {

constexpr int32_t kSentinel = 0x5A5A5A5A;

std::string ToneWav(int rate, int64_t frames, double freq)
{
    std::vector<int16_t> s(static_cast<size_t>(frames));
    for (int64_t i = 0; i < frames; ++i)
        s[size_t(i)] = int16_t(16384 * std::sin(2 * M_PI * freq * double(i) / rate));
    return Riff(Fmt(1, 1, rate, 16) + Chunk("data", Pcm16(s)));
}

// 32-bit mono whose frame i holds (i + 1) x 256: a frame tells where it came from, and no
// frame of the file is zero.
std::string
IndexWav(int rate, int32_t frames, const std::vector<std::pair<int32_t, int32_t>>& parts)
{
    std::string data;
    for (int32_t i = 0; i < frames; ++i)
        data += Le32(uint32_t(i + 1) << 8);
    std::string chunks = Fmt(1, 1, rate, 32) + Chunk("data", data);
    if (!parts.empty()) {
        std::vector<std::pair<uint32_t, int32_t>> points, entries;
        for (size_t k = 0; k < parts.size(); ++k) {
            points.emplace_back(uint32_t(2 * k + 1), parts[k].first);
            points.emplace_back(uint32_t(2 * k + 2), parts[k].second);
            entries.emplace_back(uint32_t(2 * k + 1), parts[k].second - parts[k].first);
        }
        chunks += Cue(points) + Plst(entries);
    }
    return Riff(chunks);
}

class PlayerTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok()) << dir.error;
        ClearEngineConfig(&config);
        config.channels = 1;
    }
    void TearDown() override
    {
        for (PlaylistItem& i : items)
            FreePlaylistItem(&i);
    }
    void Add(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir.File(name);
        ASSERT_TRUE(WriteFile(path, bytes));
        items.push_back(ItemFor(path));
    }
    void Init(int fileRate, int startItem, int startPosition = -1)
    {
        PlayRequest r;
        r.channels = config.channels;
        r.fileRate = fileRate;
        r.itemCount = int32_t(items.size());
        r.items = items.data();
        r.startItem = startItem;
        r.startPosition = startPosition;
        player.InitPlay(r, &config);
        player.playState.store(1);
    }
    // One pull of `frames` for reader r, the buffer first filled with the sentinel.
    std::vector<int32_t> Pull(int reader, int32_t frames, int32_t ch = 1)
    {
        std::vector<int32_t> b(size_t(frames) * ch, kSentinel);
        player.Fetch(b.data(), frames, ch, reader);
        return b;
    }

    ScratchDir dir;
    EngineConfig config;
    std::vector<PlaylistItem> items;
    Player player;
};

// Rising zero crossings per second over [from, from + rate) of a mono stream at rate.
int Crossings(const std::vector<int32_t>& s, int rate, size_t from)
{
    int n = 0;
    for (size_t i = from + 1; i < from + size_t(rate) && i < s.size(); ++i)
        n += s[i - 1] < 0 && s[i] >= 0;
    return n;
}

struct RateCase {
    const char* name;
    int fileRate;
    int inputRate;   // reader 1, the send path
    int outputRate;  // reader 0, the headphones
};

class PlayerRates : public PlayerTest, public testing::WithParamInterface<RateCase> {};

TEST_P(PlayerRates, EachReaderPlaysTheFileAtItsSpeed)
{
    const RateCase c = GetParam();
    config.inputRate = c.inputRate;
    config.outputRate = c.outputRate;
    Add("tone.wav", ToneWav(c.fileRate, 2 * c.fileRate, 1000));
    Init(c.fileRate, 0);
    // 10 ms blocks for each device, the timer running between them, until the entry has ended.
    std::vector<int32_t> out[2];
    const int rates[2] = {c.outputRate, c.inputRate};
    for (int step = 0; step < 1000 && player.PlayTimer(0) != 0; ++step) {
        for (int r = 0; r < 2; ++r) {
            const std::vector<int32_t> b = Pull(r, rates[r] / 100);
            for (int32_t v : b)
                if (v != kSentinel)
                    out[r].push_back(v);
        }
    }
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE(r);
        // Two seconds at the reader's rate, give or take the block the end fell in.
        EXPECT_NEAR(double(out[r].size()), 2.0 * rates[r], rates[r] / 100 + 64);
        EXPECT_NEAR(1000, Crossings(out[r], rates[r], size_t(rates[r] / 2)), 1);
    }
}

const RateCase kRateCases[] = {
    {"equal", 48000, 48000, 48000},
    {"file44_devices48", 44100, 48000, 48000},
    {"in48_out44", 44100, 48000, 44100},
    {"file48_in44_out32", 48000, 44100, 32000},
};
INSTANTIATE_TEST_SUITE_P(Table, PlayerRates, testing::ValuesIn(kRateCases), [](const auto& i) {
    return std::string(i.param.name);
});

TEST_F(PlayerTest, EqualRatesDeliverEveryFrameOnceAcrossBlocksThenZerosThenNothing)
{
    config.inputRate = config.outputRate = 48000;
    const int32_t total = 40000;  // more than two renderer blocks
    Add("index.wav", IndexWav(48000, total, {}));
    Init(48000, 0);
    EXPECT_EQ(total, player.request.startLength);
    std::vector<int32_t> got[2];
    bool dryPull = false;
    for (int step = 0; step < 200; ++step) {
        player.PlayTimer(0);
        for (int r = 0; r < 2; ++r) {
            const std::vector<int32_t> b = Pull(r, 441, r == 0 ? 2 : 1);
            const int ch = r == 0 ? 2 : 1;
            for (size_t i = 0; i < b.size(); i += size_t(ch)) {
                if (b[i] == kSentinel)
                    break;
                if (b[i] == 0) {
                    dryPull = true;  // the rest of a pull that ran dry is silence
                    continue;
                }
                if (ch == 2) {
                    ASSERT_EQ(b[i], b[i + 1]);  // mono into stereo: both channels alike
                }
                got[r].push_back(b[i]);
            }
        }
    }
    EXPECT_TRUE(dryPull);
    for (int r = 0; r < 2; ++r) {
        ASSERT_EQ(size_t(total), got[r].size()) << r;
        for (int32_t i = 0; i < total; ++i)
            ASSERT_EQ(int32_t(uint32_t(i + 1) << 8), got[r][size_t(i)]) << r << " frame " << i;
    }
    EXPECT_EQ(0, player.PlayTimer(0));
    // Once dry, a pull leaves the buffer as it was.
    EXPECT_EQ(std::vector<int32_t>(64, kSentinel), Pull(0, 64));
}

TEST_F(PlayerTest, PauseLeavesTheBufferAndResumesAtTheSameFrame)
{
    config.inputRate = config.outputRate = 44100;
    Add("index.wav", IndexWav(44100, 20000, {}));
    Init(44100, 0);
    const std::vector<int32_t> first = Pull(0, 1000);
    EXPECT_EQ(int32_t(1000u << 8), first.back());
    player.playState.store(0);
    EXPECT_EQ(std::vector<int32_t>(100, kSentinel), Pull(0, 100));
    EXPECT_EQ(1, player.PlayTimer(0));
    player.playState.store(1);
    EXPECT_EQ(int32_t(1001u << 8), Pull(0, 1).front());
}

TEST_F(PlayerTest, StartEntryOnePlaysFromItsPositionToTheEndOfThatPart)
{
    config.inputRate = config.outputRate = 44100;
    Add("a.wav", IndexWav(44100, 8000, {}));
    Add("b.wav", IndexWav(44100, 9000, {{1000, 3000}, {5000, 6000}}));
    Init(44100, 1, 30);  // 30 ms: frame 1323, inside the first part
    EXPECT_EQ(2000, player.request.startLength);
    std::vector<int32_t> got;
    for (int step = 0; step < 100 && player.PlayTimer(0) != 0; ++step) {
        for (int32_t v : Pull(0, 500)) {
            if (v != kSentinel && v != 0)
                got.push_back(v);
        }
    }
    ASSERT_EQ(size_t(3000 - 1323), got.size());
    EXPECT_EQ(int32_t(1324u << 8), got.front());
    EXPECT_EQ(int32_t(3000u << 8), got.back());
}

TEST_F(PlayerTest, NothingToPlayPreparesNothing)
{
    Init(44100, 0);  // no entries
    EXPECT_FALSE(player.HasRenderer());
    EXPECT_EQ(0, player.PlayTimer(0));
    EXPECT_EQ(std::vector<int32_t>(8, kSentinel), Pull(0, 8));
    Add("missing.wav", "not a wave file");
    Init(44100, 0);
    EXPECT_FALSE(player.HasRenderer());
    EXPECT_EQ(std::vector<int32_t>(8, kSentinel), Pull(1, 8));
}

TEST_F(PlayerTest, AReaderThatNeverPullsIsMovedOnAndNeverReadsARefilledBlock)
{
    config.inputRate = config.outputRate = 48000;
    const int32_t total = int32_t(Player::kSlots + 4) * Player::kSlotFrames;
    Add("index.wav", IndexWav(48000, total, {}));
    Init(48000, 0);
    // Only the headphones pull: the send path's device is stopped.
    int64_t taken = 0;
    int32_t expect = 1;
    for (int step = 0; step < 10000 && player.PlayTimer(0) != 0; ++step) {
        for (int32_t v : Pull(0, 4800)) {
            if (v == kSentinel || v == 0)
                continue;
            ASSERT_EQ(int32_t(uint32_t(expect) << 8), v);
            ++expect;
            ++taken;
        }
    }
    EXPECT_EQ(total, taken);
    // The send path starts late: it skips to the oldest block still held, a block boundary,
    // and reads it whole and in order.
    const std::vector<int32_t> b = Pull(1, 100);
    EXPECT_EQ(1, player.Skips(1));
    const int32_t first = (b[0] >> 8) - 1;
    EXPECT_EQ(0, first % Player::kSlotFrames);
    EXPECT_GE(first, 4 * Player::kSlotFrames);
    for (int i = 1; i < 100; ++i)
        ASSERT_EQ(b[0] + (i << 8), b[size_t(i)]);
}

}  // namespace

}  // namespace player_test
