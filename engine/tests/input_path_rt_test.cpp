// The input path allocates nothing: 200 blocks under the allocation guard, with every stage in
// use (filter, gains and limiter, fold, monitor ring, player mix, meters, delay, frame queue,
// record mode with the received ring). ULCC-24 is encoded inside the input callback itself.
#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine.h"
#include "player.h"
#include "rt_allocation_guard.h"
#include "tone.h"

namespace input_path_rt_test {

namespace {

std::atomic<int> sentPackets{0};
void Discard(const uint8_t*, int32_t, EngineConfig*)
{
    sentPackets.fetch_add(1, std::memory_order_relaxed);
}

struct RtCase {
    const char* name;
    int channels;
    int fold;
    int codec = kCodecL24;
};
class InputPathRt : public testing::TestWithParam<RtCase> {};

TEST_P(InputPathRt, TwoHundredBlocksAllocateNothing)
{
    const RtCase& c = GetParam();
    EngineConfig config;
    ClearEngineConfig(&config);
    config.codec = c.codec;
    config.protocol = kProtocolRtp;
    config.channels = c.channels;
    config.inputFold = c.fold;
    config.networkRate = config.inputRate = config.outputRate = 48000;
    config.outputChannels = 2;
    config.blockMs = 10;
    config.meterReleaseMs = 300;
    config.sendPacket = Discard;
    Engine* e = Engine::Create();
    ASSERT_NE(nullptr, e);
    ASSERT_EQ(0, e->NewProfile(&config));  // with its real encode worker thread
    FilterSettings s{};
    s.type[0] = 10;
    s.frequencyHz[0] = 80;
    s.filterOn = s.processingOn = 1;
    s.makeUpDb = -2;
    e->SetFilter(s, 6.0, 6.0, 0);
    e->SetParam(kParamInputDelay, 1001);
    e->SetParam(kParamRecordMode, 1);
    e->SetParam(kParamNoReceiveTime, 1);
    e->SetParam(kParamWarningBeep, 1);
    e->player = new Player();
    e->playFlag.store(1);
    e->SetPlayerGains(-6.0, -6.0, 0);
    e->receivedRead = 0;
    e->receivedWrite = 16000;

    const int inChannels = c.fold != 0 ? 2 : c.channels;
    ToneSpec spec;
    spec.dbfs = -1.0;
    spec.channels = inChannels;
    const std::vector<int32_t> tone = MakeToneInt32(spec, 480);
    std::vector<int32_t> block = tone;
    e->AudioInputBuffer(block.data(), 480, 1);  // warm-up
    sentPackets.store(0);
    {
        RtAllocationGuard guard;
        for (int i = 0; i < 200; ++i) {
            std::copy(tone.begin(), tone.end(), block.begin());
            // Every tenth block takes a new monitor delay (the GUI's request).
            if (i % 10 == 0)
                e->monitorDelayRequest.store(480 + i, std::memory_order_relaxed);
            e->AudioInputBuffer(block.data(), 480, 1);
        }
        EXPECT_EQ(0, guard.count());
        if (c.channels <= 2) {  // more channels are sent as they come, with no monitor
            EXPECT_EQ(480 + 190, e->monitorDelay);
        }
    }
    if (c.codec == kCodecUlcc24) {  // encoded inline: every packet is out when the call returns
        EXPECT_GE(sentPackets.load(), 200 * 480 / (c.channels <= 2 ? 512 : 256));
    }
    delete e;
}

const RtCase kRtCases[] = {
    {"stereo", 2, 0},
    {"folded_mono", 1, 3},
    {"four_channels", 4, 0},
    {"ulcc24_stereo", 2, 0, kCodecUlcc24},
    {"ulcc24_eight_channels", 8, 0, kCodecUlcc24},
};
INSTANTIATE_TEST_SUITE_P(Table, InputPathRt, testing::ValuesIn(kRtCases), [](const auto& i) {
    return std::string(i.param.name);
});

}  // namespace

}  // namespace input_path_rt_test
