// The G.711 and G.722 coders allocate nothing while coding: the encode worker and the datagram
// worker call them once per frame and packet.
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

#include "g711.h"
#include "g722.h"
#include "rt_allocation_guard.h"

namespace g7xx_rt_test {

namespace {

TEST(G7xxRealTime, CodingAllocatesNothing)
{
    std::vector<int32_t> frame(960);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<int32_t>((i * 2654435761u) & 0x7FFFFFFF) - (1 << 30);
    uint8_t bytes[160];
    int32_t decoded[320];
    DecimatorState* g711 = G711CreateEncoder(kG711ALaw);
    G722Encoder* g722 = G722CreateEncoder();
    G722Decoder* g722d = G722CreateDecoder();
    ASSERT_TRUE(g711 && g722 && g722d);
    // Warm up once outside the guard.
    G711Encode(kG711ALaw, frame.data(), 960, bytes, g711);
    G722Encode(frame.data(), 960, bytes, g722);
    {
        RtAllocationGuard guard;
        for (int block = 0; block < 200; ++block) {
            G711Encode(block % 2, frame.data(), 960, bytes, g711);
            G711Decode(decoded, 160, bytes, block % 2);
            G722Encode(frame.data(), 960, bytes, g722);
            G722Decode(decoded, 160, bytes, g722d);
        }
        EXPECT_EQ(0, guard.count());
    }
    FreeDecimatorState(g711);
    G722FreeEncoder(g722);
    G722FreeDecoder(g722d);
}

}  // namespace

}  // namespace g7xx_rt_test
