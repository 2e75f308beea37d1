// The gate around engine creation and end, with real threads: the GUI thread starts profiles,
// restarts audio, re-initialises the encoder and ends the engine, while a device thread and a
// datagram thread call their entry points through the gate. Run under ThreadSanitizer.
#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include "engine.h"
#include "livelib.h"
#include "rt/engine_gate.h"

namespace {

TEST(EngineGateStress, LifecycleWhileDeviceThreadsCallIn)
{
    EngineGate gate;  // closed until the first engine is ready
    EngineHandle engine = nullptr;
    EngineConfig config;
    ClearEngineConfig(&config);
    config.protocol = kProtocolRtp;
    config.codec = kCodecL16;
    config.channels = 2;
    config.networkRate = 48000;
    config.inputRate = 48000;
    config.outputRate = 48000;
    config.outputChannels = 2;
    config.blockMs = 10;

    std::atomic<bool> done{false};
    std::atomic<long> deviceCalls{0};
    std::atomic<long> datagramCalls{0};

    std::thread device([&] {
        std::vector<int32_t> in(480 * 2), out(480 * 2);
        while (!done.load(std::memory_order_relaxed)) {
            if (EngineGateEnter(&gate)) {
                for (size_t i = 0; i < in.size(); ++i)
                    in[i] = static_cast<int32_t>(i * 1000);
                LiveLibAudioInputBuffer(&engine, in.data(), 480, 1);
                LiveLibAudioOutputBuffer(&engine, out.data(), 480);
                int32_t peaks[8], levels[8];
                LiveLibReadInputMeters(&engine, peaks, levels, 0);
                EngineGateLeave(&gate);
                deviceCalls.fetch_add(1, std::memory_order_relaxed);
            } else {
                std::this_thread::yield();
            }
        }
    });
    std::thread datagrams([&] {
        uint8_t packet[12 + 960] = {0x80, 0x0B};
        while (!done.load(std::memory_order_relaxed)) {
            if (EngineGateEnter(&gate)) {
                LiveLibRcvUDP(&engine, packet, sizeof packet);
                EngineGateLeave(&gate);
                datagramCalls.fetch_add(1, std::memory_order_relaxed);
            } else {
                std::this_thread::yield();
            }
        }
    });

    for (int round = 0; round < 40; ++round) {
        {
            EngineGateScope closed(&gate, true);
            if (engine == nullptr)
                LiveLibStart(&engine);
            ASSERT_NE(nullptr, engine);
            config.channels = 1 + round % 2;
            ASSERT_EQ(0, LiveLibNewProfile(&engine, &config));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        {
            EngineGateScope closed(&gate, true);
            LiveLibRestartAudio(&engine);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        {
            EngineGateScope closed(&gate, true);
            LiveLibReinitEncoder(&engine);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (round % 4 == 3) {
            EngineGateScope closed(&gate, false);  // stays closed: no engine now
            LiveLibEnd(&engine);
        }
    }
    {
        EngineGateScope closed(&gate, false);
        LiveLibEnd(&engine);
    }
    done.store(true);
    device.join();
    datagrams.join();
    EXPECT_EQ(nullptr, engine);
    EXPECT_GT(deviceCalls.load(), 0);
    EXPECT_GT(datagramCalls.load(), 0);
}

}  // namespace
