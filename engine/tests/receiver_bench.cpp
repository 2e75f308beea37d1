// Receiving one datagram into a full ring and taking the next packet out: the datagram worker's
// duplicate and free-slot scan plus the decoding thread's lowest-sequence scan, 512 slots each.
// The same with a long jitter buffer: 500 packets waiting that arrived in reverse order, so the
// lowest sequence sits in the last occupied slot and every scan walks them all.
// Budget (bench_budget.h): at most 2 us per datagram, the bound the ring was written to.
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>

#include "bench_budget.h"
#include "receiver.h"

namespace {

void BM_RcvUdpAndTakeOnFullRing(benchmark::State& state)
{
    EngineConfig config;
    ClearEngineConfig(&config);
    config.protocol = kProtocolRtp;
    config.outputRate = 48000;
    config.outputChannels = 2;
    auto rx = std::make_unique<Receiver>(&config, EngineClock{});
    uint8_t d[12 + 1152];
    std::memset(d, 0x11, sizeof d);
    d[0] = 0x80;
    d[1] = 10;
    uint16_t seq = 0;
    auto put = [&] {
        d[2] = static_cast<uint8_t>(seq >> 8);
        d[3] = static_cast<uint8_t>(seq);
        ++seq;
        return rx->RcvUDP(d, sizeof d);
    };
    for (int i = 0; i < PacketRing::kSlots; ++i)
        put();
    uint8_t out[PacketRing::kSlotBytes];
    rx->TakePacket(out);  // 511 waiting: each store finds the one free slot at the end
    for (auto _ : state) {
        benchmark::DoNotOptimize(put());
        benchmark::DoNotOptimize(rx->TakePacket(out));
    }
    state.SetItemsProcessed(state.iterations());
    bench::TimeBudget(state, 2 * bench::kUs);
}
BENCHMARK(BM_RcvUdpAndTakeOnFullRing);

void BM_RcvUdpAndTakeLongBuffer500(benchmark::State& state)
{
    EngineConfig config;
    ClearEngineConfig(&config);
    config.protocol = kProtocolRtp;
    config.outputRate = 48000;
    config.outputChannels = 2;
    auto rx = std::make_unique<Receiver>(&config, EngineClock{});
    uint8_t d[12 + 1152];
    std::memset(d, 0x11, sizeof d);
    d[0] = 0x80;
    d[1] = 10;
    auto put = [&](uint16_t seq) {
        d[2] = static_cast<uint8_t>(seq >> 8);
        d[3] = static_cast<uint8_t>(seq);
        return rx->RcvUDP(d, sizeof d);
    };
    constexpr int kWaiting = 500;
    for (int i = kWaiting - 1; i >= 0; --i)
        put(static_cast<uint16_t>(i));
    uint16_t next = kWaiting;  // wraps in serial order
    uint8_t out[PacketRing::kSlotBytes];
    for (auto _ : state) {
        benchmark::DoNotOptimize(put(next++));
        benchmark::DoNotOptimize(rx->TakePacket(out));
    }
    state.SetItemsProcessed(state.iterations());
    bench::TimeBudget(state, 2 * bench::kUs);
}
BENCHMARK(BM_RcvUdpAndTakeLongBuffer500);

}  // namespace
