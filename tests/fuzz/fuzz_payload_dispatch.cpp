// Fuzz target: the receiver's format detection and decoder dispatch on one payload, as the thread
// that decodes runs them on a taken packet (Receiver::DecodeTaken), with a SIP-negotiated record.
// Input framing:
//   byte 0   payload type (low 7 bits)
//   byte 1   bit 0 SIP (protocol 34) or plain RTP (32); bit 1 clear mode (option 19);
//            bits 2-3 output rate (48000, 44100, 16000, 48000); bits 4-5 output channels
//            (1, 2, 6, 2); bits 6-7 the send codec of clear mode (L16, G.722, A-law, Layer II)
//   byte 2   length n of the negotiated encoding name (0..31), then n name bytes
//   then     negotiated channels (1 byte), negotiated rate selector (1 byte: 8000, 16000, 44100,
//            48000, 96000, 384000, 0, 22050 by the low 3 bits), constantDuration selector
//            (1 byte: "", "1024", "2048", "480", "512" by the byte mod 5; the byte / 5 mod 4 picks
//            the configuration text "", "1190", "F8E65000", "119056E500"), output capacity in samples (2 bytes,
//            big-endian, at most Receiver::kConvertedSamples), then the payload (at most 2047
//            bytes) which is decoded twice: detection with the first decode, then a second one.
// Promise checked, beyond not crashing: the frames returned times the output channels never
// exceed the capacity given, and nothing is written beyond it (a guard pattern follows it).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "receiver.h"
#include "sipsession.h"

namespace {

constexpr int32_t kOutputRates[4] = {48000, 44100, 16000, 48000};
constexpr int32_t kOutputChannels[4] = {1, 2, 6, 2};
constexpr int32_t kSendCodecs[4] = {kCodecL16, kCodecG722, kCodecG711A, kCodecMp2};
constexpr int32_t kNegotiatedRates[8] = {8000, 16000, 44100, 48000, 96000, 384000, 0, 22050};
const char* const kDurations[5] = {"", "1024", "2048", "480", "512"};
const char* const kConfigs[4] = {"", "1190", "F8E65000", "119056E500"};
constexpr int32_t kGuard = 64;
constexpr int32_t kGuardValue = 0x5A5A5A5A;

struct Rig {
    Rig(bool sip, int32_t outputRate, int32_t outputChannels)
    {
        ClearEngineConfig(&config);
        config.protocol = sip ? kProtocolSip : kProtocolRtp;
        config.codec = kCodecL16;
        config.channels = 2;
        config.networkRate = 48000;
        config.bitrate = 64000;
        config.outputRate = outputRate;
        config.outputChannels = outputChannels;
        config.blockMs = 10;
        rx = std::make_unique<Receiver>(&config, clock.AsEngineClock());
        if (sip) {
            session = std::make_unique<SipSession>(&config);
            rx->SetSipSession(session.get());
        }
    }
    EngineConfig config;
    ManualClock clock;
    std::unique_ptr<SipSession> session;
    std::unique_ptr<Receiver> rx;
};

// Receivers are large (packet ring, converter storage): one per shape, reset per input.
Rig* RigFor(bool sip, int rateSel, int chSel)
{
    static Rig* rigs[2][4][4] = {};
    Rig*& r = rigs[sip ? 1 : 0][rateSel][chSel];
    if (r == nullptr)
        r = new Rig(sip, kOutputRates[rateSel], kOutputChannels[chSel]);
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const uint8_t type = data[0] & 0x7F;
    const uint8_t flags = data[1];
    const size_t nameLength = data[2] & 31;
    size_t at = 3;
    if (size < at + nameLength + 5)
        return 0;
    Rig* rig = RigFor((flags & 1) != 0, (flags >> 2) & 3, (flags >> 4) & 3);
    rig->config.codec = kSendCodecs[flags >> 6];
    rig->rx->ResetAll();
    if (rig->session) {
        PayloadEntry& e = rig->session->receivePayload;
        e = PayloadEntry{};
        e.type = 97;
        std::memcpy(e.encoding, data + at, nameLength);  // NUL-terminated: at most 31 of 32
        at += nameLength;
        e.channels = data[at++];
        e.sampleRate = kNegotiatedRates[data[at++] & 7];
        std::strcpy(e.constantDuration, kDurations[data[at] % 5]);
        std::strcpy(e.config, kConfigs[(data[at] / 5) % 4]);
        ++at;
        rig->session->SetOption(kParamClearMode, (flags >> 1) & 1);
    } else {
        at += nameLength + 3;
    }
    int32_t capacity = (data[at] << 8) | data[at + 1];
    at += 2;
    if (capacity > Receiver::kConvertedSamples)
        capacity = Receiver::kConvertedSamples;
    const size_t payloadLength = size - at < 2047 ? size - at : 2047;
    // The payload in a buffer of its own size, so that any read beyond it is caught.
    std::vector<uint8_t> payload(data + at, data + at + payloadLength);
    std::vector<int32_t> out(static_cast<size_t>(capacity) + kGuard, kGuardValue);

    const int32_t outCh = rig->config.outputChannels;
    for (int pass = 0; pass < 2; ++pass) {
        const int32_t frames = rig->rx->DecodeTaken(static_cast<int32_t>(payloadLength),
                                                    type,
                                                    payload.empty() ? nullptr : payload.data(),
                                                    out.data(),
                                                    capacity);
        if (frames < 0 || static_cast<int64_t>(frames) * outCh > capacity)
            abort();
        for (int32_t i = 0; i < kGuard; ++i)
            if (out[static_cast<size_t>(capacity) + i] != kGuardValue)
                abort();
    }
    return 0;
}
