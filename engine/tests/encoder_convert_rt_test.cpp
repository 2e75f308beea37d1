// The encode path with sample-rate conversion allocates nothing: device blocks through the input
// path, the frame assembly at the audio rate, the frame queue, the converter, the coder and the
// packetiser (with redundancy), all on this thread under the allocation guard.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "encoder.h"
#include "engine.h"
#include "rt_allocation_guard.h"
#include "tone.h"

namespace encoder_convert_rt_test {

namespace {

int64_t g_sent = 0;
void Count(const uint8_t*, int32_t length, EngineConfig*)
{
    g_sent += length;
}

struct RtCase {
    const char* name;
    int32_t codec;
    int32_t protocol;
    int32_t channels;
    int32_t audioRate;
};
class EncoderConvertRt : public testing::TestWithParam<RtCase> {};

TEST_P(EncoderConvertRt, TwoHundredBlocksAllocateNothing)
{
    const RtCase& c = GetParam();
    EngineConfig config;
    ClearEngineConfig(&config);
    config.codec = c.codec;
    config.protocol = c.protocol;
    config.channels = c.channels;
    config.networkRate = 48000;
    config.inputRate = config.outputRate = c.audioRate;
    config.outputChannels = 2;
    config.blockMs = 10;
    config.sendPacket = Count;
    Engine* e = Engine::Create();
    ASSERT_NE(nullptr, e);
    e->workerThread = false;  // the encoder runs here, inside the guard
    // The engine's clock runs at the device's pace: each block is handed over once captured.
    ManualClock clock;
    e->clock = clock.AsEngineClock();
    e->SetParam(kParamRedundancy, 60);
    ASSERT_EQ(0, e->NewProfile(&config));
    ASSERT_TRUE(e->encoder->converterOn);

    ToneSpec spec;
    spec.rate = c.audioRate;
    spec.channels = c.channels;
    const int32_t block = c.audioRate / 100;
    const std::vector<int32_t> tone = MakeToneInt32(spec, static_cast<size_t>(block));
    std::vector<int32_t> frames = tone;
    clock.AdvanceMs(10);
    e->AudioInputBuffer(frames.data(), block, 1);  // warm-up
    e->DrainFrameQueue();
    g_sent = 0;
    {
        RtAllocationGuard guard;
        for (int i = 0; i < 200; ++i) {
            std::copy(tone.begin(), tone.end(), frames.begin());
            clock.AdvanceMs(10);
            e->AudioInputBuffer(frames.data(), block, 1);
            e->DrainFrameQueue();
        }
        EXPECT_EQ(0, guard.count());
    }
    EXPECT_GT(g_sent, 0);
    delete e;
}

const RtCase kRtCases[] = {
    {"l16_rtp_stereo_48k_to_44k", kCodecL16, kProtocolRtp, 2, 48000},
    {"l16_rtp_six_channels_48k_to_44k", kCodecL16, kProtocolRtp, 6, 48000},
    {"l24_sip_stereo_44k_to_48k", kCodecL24, kProtocolSip, 2, 44100},
};
INSTANTIATE_TEST_SUITE_P(Table, EncoderConvertRt, testing::ValuesIn(kRtCases), [](const auto& i) {
    return std::string(i.param.name);
});

}  // namespace

}  // namespace encoder_convert_rt_test
