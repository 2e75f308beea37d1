// Fuzz target: the receiver's datagram entry (RcvUDP) followed by TakePacket and the decoding
// pull, as the datagram worker and the output thread call them.
// Input framing: byte 0 chooses the protocol (bits 0-1: 32, 34, 37, 33) and the source lock
// (bit 2); then datagrams, each a 2-byte big-endian length followed by that many bytes (the
// last one takes what is left).
// Promises checked, beyond not crashing: a datagram the header check accepts places its payload
// inside the datagram; TakePacket returns at most 2047 bytes; CountPackets never exceeds 512.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "decoded_pool.h"
#include "receiver.h"

namespace {

struct Rig {
    explicit Rig(int32_t protocol)
    {
        ClearEngineConfig(&config);
        config.protocol = protocol;
        config.codec = kCodecL16;
        config.outputRate = 44100;
        config.outputChannels = 2;
        config.blockMs = 10;
        config.jitterBuffer = 40;
        rx = std::make_unique<Receiver>(&config, clock.AsEngineClock());
    }
    EngineConfig config;
    ManualClock clock;
    std::unique_ptr<Receiver> rx;
};

DecodedPool* Pool()
{
    static DecodedPool* pool = DecodedPool::Create();
    return pool;
}

Rig* RigFor(int which)
{
    static const int32_t kProtocols[4] = {kProtocolRtp, kProtocolSip, kProtocolOrva, kProtocolUdp};
    static Rig* rigs[4] = {};
    if (rigs[which] == nullptr) {
        rigs[which] = new Rig(kProtocols[which]);
        rigs[which]->rx->SetDecodedPool(Pool());
    }
    return rigs[which];
}

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int which = data[0] & 3;
    Rig* rig = RigFor(which);
    Receiver* rx = rig->rx.get();
    Pool()->Reset();
    rx->ResetAll();
    rx->SetOption(kParamSourceLock, (data[0] >> 2) & 1);
    const bool rtp = which != 3;
    size_t pos = 1;
    uint8_t out[PacketRing::kSlotBytes];
    DecodedEntry* list[DecodedPool::kEntries];
    while (pos + 2 <= size) {
        size_t n = (static_cast<size_t>(data[pos]) << 8) | data[pos + 1];
        pos += 2;
        if (n > size - pos)
            n = size - pos;
        const uint8_t* d = data + pos;
        pos += n;
        const int status = rx->RcvUDP(d, static_cast<int32_t>(n));
        Check(status >= kRcvTooShort && status <= kRcvNotRtp);
        if (rtp && (status == kRcvStored || status == kRcvEmpty) && n >= 12) {
            RtpHeaderInfo h;
            if (ParseRtpHeader(d, static_cast<int32_t>(n), &h) == kRcvStored)
                Check(h.payloadOffset >= 12 && h.payloadLength >= 0 &&
                      static_cast<size_t>(h.payloadOffset) + h.payloadLength <= n);
        }
        Check(rx->CountPackets() <= PacketRing::kSlots);
        if ((n & 1) != 0) {
            const int32_t taken = rx->TakePacket(out);
            Check(taken >= -2 && taken <= Receiver::kMaxPayloadBytes);
        } else {
            const int32_t got = rx->GetDecodedBuffers(list);
            for (int32_t i = 0; i < got; ++i) {
                Check(list[i]->frames > 0 && list[i]->frames * 2 <= DecodedEntry::kSamples);
                DecodedPool::Release(list[i]);
            }
        }
        rig->clock.AdvanceMs(7);
    }
    return 0;
}
