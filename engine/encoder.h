// Encoder: encoder set-up, encode dispatch and the RTP packetiser.
// Threads: Init, CloseCodec and SetOption on the GUI thread while the encode worker is stopped;
// EncodeAndSend on the encode worker (the audio input thread for codecs 11 and 12).
#pragma once

#include <atomic>
#include <cstdint>

#include "engine_config.h"
#include "rt/prng.h"

class Receiver;
class ShoutStream;
class SipSession;

enum EncoderStatus {
    kEncoderOk = 0,
    kEncoderNoConfig = -1,
    kEncoderFrameTooLarge = -2,
    kEncoderCodecOpen = -3,
};

class Encoder {
public:
    Encoder();
    ~Encoder();  // closes the codec
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    // Fixes frameSize and networkRate in the config and opens the codec. 0 or an EncoderStatus.
    int Init(EngineConfig* config);
    void CloseCodec();

    // Encoder options 13 (Opus mode), 17 ("LS" statistics), 18 (redundancy [ms]), 21 ("LP" flag).
    void SetOption(int32_t id, int32_t value);
    int32_t Option(int32_t id) const;

    void SetReceiver(Receiver* r) { receiver = r; }
    void SetStream(ShoutStream* s) { stream = s; }
    void SetSipSession(SipSession* s) { sipSession = s; }

    // Input gains from dB (Q10, 0 at or below -60 dB).
    void SetInputGains(double oneDb, double twoDb);

    // Encodes one frame of frameSize x channels samples and sends the packet. Returns the bytes
    // sent, 0 for no packet, or a negative status.
    int EncodeAndSend(const int32_t* frame);

    // RTP stop packets; only after the thread that encodes has stopped.
    void SendRtpStop();

    EngineConfig* config = nullptr;
    Receiver* receiver = nullptr;
    ShoutStream* stream = nullptr;
    SipSession* sipSession = nullptr;
    Prng prng;  // SSRC and dither

    std::atomic<int32_t> opusMode{0};      // option 13
    std::atomic<int32_t> statsMode{1};     // option 17
    std::atomic<int32_t> redundancyMs{0};  // option 18
    std::atomic<int32_t> lpFlag{0};        // option 21
    std::atomic<int32_t> inputGainQ10[2] = {1024, 1024};
    bool codecOpen = false;
};
