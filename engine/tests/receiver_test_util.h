// Small helpers for the receiver tests: RTP datagrams built byte by byte, and a receiver with
// its own decoded-buffer pool on a cranked clock.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "decoded_pool.h"
#include "engine_config.h"
#include "receiver.h"

namespace rxtest {

struct RtpSpec {
    uint16_t sequence = 0;
    uint8_t payloadType = 11;
    uint32_t ssrc = 0x11223344u;
    int payloadBytes = 4;
    uint8_t fill = 0x10;
};

// A version-2 RTP datagram: header, then payloadBytes bytes of fill.
inline std::vector<uint8_t> Rtp(const RtpSpec& s)
{
    std::vector<uint8_t> d(12 + static_cast<size_t>(s.payloadBytes), s.fill);
    d[0] = 0x80;
    d[1] = s.payloadType;
    d[2] = static_cast<uint8_t>(s.sequence >> 8);
    d[3] = static_cast<uint8_t>(s.sequence);
    d[4] = d[5] = d[6] = d[7] = 0;
    d[8] = static_cast<uint8_t>(s.ssrc >> 24);
    d[9] = static_cast<uint8_t>(s.ssrc >> 16);
    d[10] = static_cast<uint8_t>(s.ssrc >> 8);
    d[11] = static_cast<uint8_t>(s.ssrc);
    return d;
}

inline std::vector<uint8_t> Rtp(uint16_t sequence, int payloadBytes = 4)
{
    RtpSpec s;
    s.sequence = sequence;
    s.payloadBytes = payloadBytes;
    return Rtp(s);
}

// An L16 payload of count big-endian samples with value start, start + step, ...
inline std::vector<uint8_t> L16Packet(uint16_t sequence, int count, int start, int step)
{
    RtpSpec s;
    s.sequence = sequence;
    s.payloadBytes = count * 2;
    std::vector<uint8_t> d = Rtp(s);
    for (int i = 0; i < count; ++i) {
        const uint16_t v = static_cast<uint16_t>(static_cast<int16_t>(start + i * step));
        d[12 + 2 * i] = static_cast<uint8_t>(v >> 8);
        d[13 + 2 * i] = static_cast<uint8_t>(v);
    }
    return d;
}

// A receiver for protocol 32 with one output channel at 44100 Hz (the rate of payload type 11),
// 20 ms device blocks and the given extra jitter buffer, its own pool and a manual clock.
struct ReceiverRig {
    // Without a pool nothing is decoded: the ring keeps every packet for the test to take.
    explicit ReceiverRig(uint32_t jitterBuffer = 60,
                         int32_t protocol = kProtocolRtp,
                         bool withPool = true)
    {
        ClearEngineConfig(&config);
        config.protocol = protocol;
        config.codec = kCodecL16;
        config.outputRate = 44100;
        config.outputChannels = 1;
        config.blockMs = 20;
        config.jitterBuffer = jitterBuffer;
        rx = std::make_unique<Receiver>(&config, clock.AsEngineClock());
        if (withPool) {
            pool.reset(DecodedPool::Create());
            rx->SetDecodedPool(pool.get());
        }
    }
    int Put(const std::vector<uint8_t>& d)
    {
        return rx->RcvUDP(d.data(), static_cast<int32_t>(d.size()));
    }

    EngineConfig config;
    ManualClock clock;
    std::unique_ptr<DecodedPool> pool;
    std::unique_ptr<Receiver> rx;
};

}  // namespace rxtest
