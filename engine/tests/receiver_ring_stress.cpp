// The receiver ring under real threads: the datagram worker stores packets, two threads insert
// dummies (the output side's latency control and the GUI's jitter window), and a third takes.
// Every stored packet is taken, overwritten, discarded or left in the ring exactly once, and
// every payload taken is whole (never a mix of two packets). Run under ThreadSanitizer.
#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

#include "receiver.h"

namespace {

constexpr int kPackets = 60000;
constexpr int kPayload = 64;

void MakePacket(uint16_t seq, uint8_t* d)
{
    d[0] = 0x80;
    d[1] = 11;
    d[2] = static_cast<uint8_t>(seq >> 8);
    d[3] = static_cast<uint8_t>(seq);
    std::memset(d + 4, 0, 8);
    // Payload: the sequence number, then a byte pattern that depends on it.
    d[12] = static_cast<uint8_t>(seq >> 8);
    d[13] = static_cast<uint8_t>(seq);
    for (int i = 2; i < kPayload; ++i)
        d[12 + i] = static_cast<uint8_t>(seq * 7 + i);
}

bool PayloadWhole(const uint8_t* p, int32_t n)
{
    if (n != kPayload)
        return false;
    const uint16_t seq = static_cast<uint16_t>((p[0] << 8) | p[1]);
    for (int i = 2; i < kPayload; ++i)
        if (p[i] != static_cast<uint8_t>(seq * 7 + i))
            return false;
    return true;
}

TEST(ReceiverRingStress, StoresDummiesAndTakesHandOverEverySlotOnce)
{
    EngineConfig config;
    ClearEngineConfig(&config);
    config.protocol = kProtocolRtp;
    config.outputRate = 44100;
    config.outputChannels = 1;
    auto rx = std::make_unique<Receiver>(&config, EngineClock{});

    std::atomic<bool> writing{true};
    std::atomic<int64_t> dummiesPlaced{0};
    int64_t taken = 0;
    int64_t dummiesTaken = 0;
    int64_t torn = 0;

    std::thread writer([&] {
        uint8_t d[12 + kPayload];
        for (int i = 0; i < kPackets; ++i) {
            MakePacket(static_cast<uint16_t>(i), d);
            rx->RcvUDP(d, sizeof d);
            if ((i & 1023) == 0)
                std::this_thread::yield();
        }
        writing.store(false, std::memory_order_release);
    });
    auto inserter = [&] {
        while (writing.load(std::memory_order_acquire)) {
            dummiesPlaced.fetch_add(rx->InsertDummies(1), std::memory_order_relaxed);
            std::this_thread::yield();
        }
    };
    std::thread dummiesA(inserter);
    std::thread dummiesB(inserter);
    std::thread taker([&] {
        uint8_t out[PacketRing::kSlotBytes];
        for (;;) {
            const bool more = writing.load(std::memory_order_acquire);
            const int32_t n = rx->TakePacket(out);
            if (n > 0) {
                ++taken;
                if (!PayloadWhole(out, n))
                    ++torn;
            } else if (n == -2) {
                ++dummiesTaken;
            } else if (n == 0 && !more) {
                break;  // the writers had finished before this empty look
            }
        }
    });
    writer.join();
    dummiesA.join();
    dummiesB.join();
    taker.join();

    const ReceiverCounters& c = rx->counters;
    EXPECT_EQ(0, torn);
    EXPECT_EQ(0, rx->CountPackets());
    EXPECT_EQ(kPackets, c.stored.load() + c.ringBusy.load() + c.late.load());
    EXPECT_EQ(c.stored.load(), taken + c.overwritten.load() + c.discarded.load());
    EXPECT_EQ(dummiesPlaced.load(), dummiesTaken + c.dummiesOverwritten.load());
    EXPECT_EQ(dummiesPlaced.load(), c.dummies.load());
    EXPECT_GT(taken, 0);
}

}  // namespace
