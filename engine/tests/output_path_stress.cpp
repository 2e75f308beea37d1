// Receiving and playing with real threads: a datagram thread stores an L16 stream (pre-buffering
// decodes on it), the device thread plays (pulls decode on it, or on the decode-ahead thread),
// so decoded entries, the ready ring, the decoded list and the decoding hand-over all cross
// threads. Run under ThreadSanitizer.
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "engine.h"
#include "livelib.h"
#include "receiver.h"

namespace {

void Discard(const uint8_t*, int32_t, EngineConfig*) {}

class OutputPathStress : public testing::TestWithParam<bool> {};

TEST_P(OutputPathStress, StreamPlaysWhileDatagramsArriveOnAnotherThread)
{
    const bool decodeAhead = GetParam();
    EngineHandle engine = nullptr;
    ASSERT_NE(nullptr, LiveLibStart(&engine));
    EngineConfig config;
    ClearEngineConfig(&config);
    config.protocol = kProtocolRtp;
    config.codec = kCodecL16;
    config.channels = 2;
    config.networkRate = config.inputRate = config.outputRate = 48000;
    config.outputChannels = 2;
    config.blockMs = 5;
    config.jitterBuffer = 10;
    config.sendPacket = Discard;
    ASSERT_EQ(0, LiveLibNewProfile(&engine, &config));
    LiveLibSetParam(&engine, kParamRecordMode, 3);
    if (decodeAhead)
        LiveLibSetParam(&engine, kParamDecodeAhead, 1);

    constexpr int kPackets = 3000;
    std::atomic<bool> done{false};
    std::atomic<long> blocks{0};
    std::atomic<long> audible{0};
    // 441 frames of L16 stereo at 44100 Hz (payload type 10): converted to the 48 kHz output.
    std::thread datagrams([&] {
        std::vector<uint8_t> d(12 + 441 * 4);
        for (int i = 0; i < kPackets; ++i) {
            for (size_t k = 12; k < d.size(); k += 2)
                d[k] = static_cast<uint8_t>((k / 4 + static_cast<size_t>(i)) & 0x3F);
            d[0] = 0x80;
            d[1] = 10;
            d[2] = static_cast<uint8_t>(i >> 8);
            d[3] = static_cast<uint8_t>(i);
            LiveLibRcvUDP(&engine, d.data(), static_cast<int32_t>(d.size()));
            if (i % 4 == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        done.store(true, std::memory_order_release);
    });
    std::thread device([&] {
        std::vector<int32_t> in(2 * 480, 1 << 20), out(2 * 480);
        while (!done.load(std::memory_order_acquire)) {
            LiveLibAudioInputBuffer(&engine, in.data(), 480, 0);
            LiveLibAudioOutputBuffer(&engine, out.data(), 480);
            for (int32_t v : out)
                if (v != 0) {
                    audible.fetch_add(1, std::memory_order_relaxed);
                    break;
                }
            blocks.fetch_add(1, std::memory_order_relaxed);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    datagrams.join();
    device.join();

    EXPECT_GT(blocks.load(), 0);
    EXPECT_GT(audible.load(), 0);
    EXPECT_GT(engine->receiver->counters.alarms.load(), 0);
    EXPECT_EQ(0, engine->decodedOverflow.load());
    LiveLibEnd(&engine);
}

// The GUI sets the monitor delay 1000 times while the device loop runs input and output blocks:
// the loop takes each request at its next block, and the monitored signal keeps coming back.
TEST(MonitorDelayStress, SetWhileBlocksRun)
{
    EngineHandle engine = nullptr;
    ASSERT_NE(nullptr, LiveLibStart(&engine));
    EngineConfig config;
    ClearEngineConfig(&config);
    config.protocol = kProtocolRtp;
    config.codec = kCodecL16;
    config.channels = 2;
    config.networkRate = config.inputRate = config.outputRate = 48000;
    config.outputChannels = 2;
    config.blockMs = 10;
    config.sendPacket = Discard;
    ASSERT_EQ(0, LiveLibNewProfile(&engine, &config));
    LiveLibSetMonitorGain(&engine, 0.0);

    std::atomic<bool> done{false};
    std::atomic<long> blocks{0};
    std::atomic<long> audible{0};
    std::thread device([&] {
        std::vector<int32_t> in(2 * 480, 1 << 24), out(2 * 480);
        while (!done.load(std::memory_order_acquire)) {
            LiveLibAudioInputBuffer(&engine, in.data(), 480, 1);
            LiveLibAudioOutputBuffer(&engine, out.data(), 480);
            for (int32_t v : out)
                if (v != 0) {
                    audible.fetch_add(1, std::memory_order_relaxed);
                    break;
                }
            blocks.fetch_add(1, std::memory_order_relaxed);
        }
    });
    for (int i = 0; i < 1000; ++i) {
        LiveLibSetParam(&engine, kParamMonitorDelay, i % 7 == 0 ? 0 : 5 + (i % 40));
        // Every tenth request waits for a block, so requests meet blocks in all phases.
        if (i % 10 == 0) {
            const long seen = blocks.load(std::memory_order_relaxed);
            while (blocks.load(std::memory_order_relaxed) == seen)
                std::this_thread::yield();
        }
    }
    // The last request (5 + 999 % 40 = 44 ms) is taken by the next block.
    const long seen = blocks.load(std::memory_order_relaxed);
    while (blocks.load(std::memory_order_relaxed) < seen + 2)
        std::this_thread::yield();
    done.store(true, std::memory_order_release);
    device.join();

    EXPECT_GT(audible.load(), 0);
    EXPECT_EQ(-1, engine->monitorDelayRequest.load());
    EXPECT_EQ(44 * 48, engine->monitorDelay);
    LiveLibEnd(&engine);
}

INSTANTIATE_TEST_SUITE_P(Threads,
                         OutputPathStress,
                         testing::Values(false, true),
                         [](const auto& i) { return i.param ? "decode_ahead" : "inline"; });

}  // namespace
