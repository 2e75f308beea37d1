// Receiving and playing allocate nothing: 200 blocks under the allocation guard, each with one
// datagram (RcvUDP on the datagram worker's side), one monitor block and one output block whose
// pulls decode on this thread. L16 at 44100 Hz converted to a 48 kHz output, record mode 3, the
// beep running; and G.722 at 16 kHz, which also detects its format inside the guard.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "engine.h"
#include "receiver.h"
#include "rt_allocation_guard.h"

namespace output_path_rt_test {

namespace {

void Discard(const uint8_t*, int32_t, EngineConfig*) {}

struct RtCase {
    const char* name;
    uint8_t payloadType;
    int32_t payloadBytes;  // 10 ms
};
class OutputPathRt : public testing::TestWithParam<RtCase> {};

TEST_P(OutputPathRt, TwoHundredBlocksAllocateNothing)
{
    const RtCase& c = GetParam();
    EngineConfig config;
    ClearEngineConfig(&config);
    config.codec = kCodecL16;
    config.protocol = kProtocolRtp;
    config.channels = 2;
    config.networkRate = config.inputRate = config.outputRate = 48000;
    config.outputChannels = 2;
    config.blockMs = 10;
    config.jitterBuffer = 30;
    config.meterReleaseMs = 300;
    config.sendPacket = Discard;
    Engine* e = Engine::Create();
    ASSERT_NE(nullptr, e);
    ASSERT_EQ(0, e->NewProfile(&config));
    e->SetParam(kParamRecordMode, 3);
    e->SetParam(kParamMonitorDelay, 20);

    uint16_t seq = 0;
    std::vector<uint8_t> d(12 + static_cast<size_t>(c.payloadBytes));
    auto put = [&] {
        for (size_t i = 12; i < d.size(); ++i)
            d[i] = static_cast<uint8_t>(i * 37 + seq);
        d[0] = 0x80;
        d[1] = c.payloadType;
        d[2] = static_cast<uint8_t>(seq >> 8);
        d[3] = static_cast<uint8_t>(seq);
        ++seq;
        e->receiver->RcvUDP(d.data(), static_cast<int32_t>(d.size()));
    };
    std::vector<int32_t> in(2 * 480, 0x01000000);
    std::vector<int32_t> out(2 * 480);
    put();  // warm-up of the test's own vectors and the engine's first block
    e->AudioInputBuffer(in.data(), 480, 0);
    e->AudioOutputBuffer(out.data(), 480);
    {
        RtAllocationGuard guard;
        for (int i = 0; i < 200; ++i) {
            put();
            if (i == 100)
                e->StartTone(1000, 500);
            e->AudioInputBuffer(in.data(), 480, 0);
            e->AudioOutputBuffer(out.data(), 480);
        }
        EXPECT_EQ(0, guard.count());
    }
    EXPECT_GT(e->receiver->counters.alarms.load(), 0) << "audio was decoded and played";
    EXPECT_EQ(1, config.decodeFlags.load() & 1);
    delete e;
}

const RtCase kRtCases[] = {
    {"l16_44k_into_48k", 10, 441 * 4},
    {"g722_16k_into_48k", 9, 80},
};
INSTANTIATE_TEST_SUITE_P(Table, OutputPathRt, testing::ValuesIn(kRtCases), [](const auto& i) {
    return std::string(i.param.name);
});

}  // namespace

}  // namespace output_path_rt_test
