// Encoder: encoder set-up, SSRC, encode dispatch and the RTP packetiser.
// Threads: Init, CloseCodec and SendRtpStop on the GUI thread while nothing encodes (the encode
// worker is joined; for codecs 11 and 12 the send gate is closed, StopSending); SetOption on the
// GUI thread at any time (atomics, read once per packet); EncodeAndSend and SendRtp on the encode
// worker (the audio input thread for codecs 11 and 12).
// Allocation: none on the encoding thread. Every buffer (payload, aggregation, redundancy store,
// packet, converted frame) is part of the object, which the engine allocates once; the
// sample-rate converter's storage is reserved by Init on the GUI thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "aac_glue.h"
#include "engine_config.h"
#include "g711.h"
#include "g722.h"
#include "mp2enc.h"
#include "opus_glue.h"
#include "resampler.h"
#include "rt/prng.h"
#include "rtp_formats.h"
#include "scrambler.h"
#include "ulcc.h"
#include "ulcc_groups.h"

class Encoder;
class Receiver;
class ShoutStream;
class SipSession;

enum EncoderStatus {
    kEncoderOk = 0,
    kEncoderNoConfig = -1,
    kEncoderFrameTooLarge = -2,  // frameSize x channels is 0 or does not fit a queue slot
    kEncoderCodecOpen = -3,      // the codec refused to open
    kEncoderBadChannels = -4,    // channels outside 1..8
    kEncoderBadRate = -5,        // the audio rate cannot be converted to the network rate
    kEncoderNoMemory = -6,       // the converter's storage could not be allocated
};
const char* EncoderStatusText(int status);

// Samples of one encoder frame (frameSize x channels) at most: one frame-queue slot.
constexpr int32_t kMaxFrameSamples = 16384;
// One coded frame at most: the largest frame as L24 (3 bytes a sample).
constexpr int32_t kMaxPayloadBytes = 3 * kMaxFrameSamples;
// Network frames one handed frame can yield through the converter: its audio-rate frame is the
// input one network frame needs, rounded up, so the held input never reaches three frames' worth.
constexpr int32_t kMaxFramesPerInput = 2;
// The payload buffer: the coded frames of one EncodeAndSend, one after the other.
constexpr int32_t kPayloadBufferBytes = kMaxFramesPerInput * kMaxPayloadBytes;

// What Init derives for the codec of the profile; each codec's open function reads it.
struct EncoderCodecSetup {
    int32_t mp2RateCode = 0;      // 0 44100, 1 48000, 2 32000; 3 22050, 4 24000, 5 16000
    int32_t mp2BitrateIndex = 0;  // 0..13 in the table of the rate class
    bool mp2Stereo = false;
    int32_t aacProfile = -1;            // 0 LC, 1 LD, 2 HE, 3 HEv2, 4 ELD, 5 ELDv2
    int32_t aacFrameLength = 0;         // LD, ELD, ELDv2: 480 or 512; 0 for the others
    int32_t aacChannels = 0;            // channels the AAC encoder opens with (HEv2: always 2)
    bool sip = false;                   // protocol 34 or 39 (RFC 3640 framing, AudioSpecificConfig)
    int32_t opusModeWord = 0;           // 0, 1, 2 (0x400 added for constant bit rate) OR option 13
    int32_t g711Law = 0;                // 0 A-law, 1 u-law
    int32_t ulccStateChannels[5] = {};  // channels of each ULCC state in use (0 = unused)
    int32_t ulccBits = 16;              // 16 or 24
    // AudioSpecificConfig the AAC encoder reports for SIP ELD; Init writes it as hex text.
    uint8_t aacAsc[64] = {};
    int32_t aacAscBytes = 0;
};

// One entry per CodecId of the encode dispatch. A codec that does not exist yet has no encode
// function and produces no payload.
struct EncoderCodec {
    int (*open)(Encoder* e);  // 0 or a negative status; null: nothing to open
    // Codes one frame of frameSize x channels network-rate samples into out (capacity bytes).
    // *samples comes preset to the frame's timestamp sample count. Returns the payload bytes;
    // 0 or negative means "no packet".
    int32_t (*encode)(
        Encoder* e, const int32_t* frame, uint8_t* out, int32_t capacity, int32_t* samples);
    void (*close)(Encoder* e);
};
const EncoderCodec& EncoderCodecFor(int32_t codec);

// Engine sample to 16 bits for the codecs that take 16-bit input, computed in 64 bits and
// saturated, so a full-scale positive peak stays positive. Rounded: (sample + 32768) >> 16.
// Dithered (Layer II, AAC): (r x 512 + 32768 + sample) >> 16 with r a random byte.
int16_t RoundTo16(int32_t sample);
int16_t DitherTo16(int32_t sample, uint32_t randomByte);

// The AudioSpecificConfig as two upper-case hex digits per byte, NUL-terminated; emptied when it
// does not fit capacity.
void WriteAacConfigText(char* out, int32_t capacity, const uint8_t* asc, int32_t bytes);

class Encoder {
public:
    Encoder();
    ~Encoder();  // closes the codec
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    // Fixes frameSize and networkRate in the config, the SSRC and the RTP state, and opens the
    // codec. 0 or a negative EncoderStatus (the profile then does not start).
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

    // Takes one frame of inputFrameSize x channels samples at the audio rate (InputFrameSamples)
    // and sends what it yields: at equal rates the frame itself, else the network frames the
    // converter can make from the input held so far (0, 1 or 2). Returns the payload bytes of all
    // of them (kept one after the other in Payload()), 0 for no packet (nothing coded, more input
    // needed, or sending is off).
    int EncodeAndSend(const int32_t* frame);
    // One network-rate frame: code it and hand the payload on by protocol. Payload bytes or 0.
    int Encode(const int32_t* frame);
    // frames handed frames were dropped before the next one: the frames collected for a packet
    // go out first, and the next packet's timestamp lies their samples later (at the network
    // rate, a fraction carried to later gaps), so a receiver that places audio by timestamp
    // sees a gap. With a rate converter, the input it holds (under one network frame) still
    // joins the audio after the gap. The thread that encodes.
    void SkipInput(uint32_t frames);

    // Wraps a payload in RTP and sends it (aggregation, extensions, redundancy). payloadType -1
    // is the engine's own choice; 0 or more is a negotiated type, used unchanged.
    void SendRtp(const uint8_t* payload, int32_t length, int32_t samples, int32_t payloadType);
    // The packets that end an RTP stream. Closes the send gate first (StopSending), sends a
    // partial aggregate, then the stop packets, so they are the last datagrams. The encode
    // worker must have been joined before.
    void SendRtpStop();

    // The send gate: EncodeAndSend runs inside it. StopSending waits until no thread is inside
    // and keeps every later frame out until the next Init; the input path may read SendingOff
    // to skip its own work early.
    void StopSending();
    bool SendingOff() const { return sendOff_.load(std::memory_order_acquire); }

    void MakeSsrc();
    // Protocol 34 or 39 with an AAC codec: RFC 3640 framing and the marker on every packet.
    bool IsSipAac() const;

    int32_t RedundancyDepth() const { return redundancyDepth; }
    uint32_t RefusedPackets() const { return refusedPackets.load(std::memory_order_relaxed); }
    // The payloads coded by the last EncodeAndSend or Encode, one after the other, PayloadBytes()
    // in all (protocols that send nothing leave them here, e.g. the renderer).
    const uint8_t* Payload() const { return payloadBuffer; }
    int32_t PayloadBytes() const { return payloadBytes; }
    // Samples of each frame EncodeAndSend takes: the engine assembles its input in frames of
    // this size. 0 before a successful Init.
    int32_t InputFrameSamples() const { return inputFrameSize * channels; }

    EngineConfig* config = nullptr;
    Receiver* receiver = nullptr;
    ShoutStream* stream = nullptr;
    SipSession* sipSession = nullptr;
    Prng prng;  // SSRC and dither; tests seed it

    std::atomic<int32_t> opusMode{0};      // option 13
    std::atomic<int32_t> statsMode{1};     // option 17
    std::atomic<int32_t> redundancyMs{0};  // option 18
    std::atomic<int32_t> lpFlag{0};        // option 21
    // ---- input gains (encoder_gains.cpp). Stored on the GUI thread, loaded once per block by
    // the input path; relaxed, each word stands alone.
    std::atomic<int32_t> inputGainQ10[2] = {1024, 1024};
    std::atomic<bool> inputOn{false};        // set once the encoder is set up
    std::atomic<bool> inputFilterOn{false};  // the input filter's switch: make-up gain applies
    std::atomic<int32_t> inputMakeUpDb{0};   // [dB] the input filter's make-up gain
    double inputGainDb[2] = {0.0, 0.0};      // the last dB values set (GUI thread only)
    bool codecOpen = false;

    // ---- set up by Init
    int32_t codec = kCodecNone;
    int32_t protocol = 0;
    int32_t channels = 1;
    int32_t inputRate = 0;    // [Hz]
    int32_t networkRate = 0;  // [Hz]
    int32_t frameSize = 0;    // [samples per channel] of a network frame
    // [samples per channel] of a frame EncodeAndSend takes, at the audio rate: frameSize at
    // equal rates, else ceil(frameSize x inputRate / networkRate), at most one queue slot.
    int32_t inputFrameSize = 0;
    int32_t frameTimestampSamples = 0;  // samples a frame counts for in the timestamp
    int32_t framesPerSecond = 0;
    bool converterOn = false;  // inputRate differs from networkRate
    // Audio rate to network rate. Its own buffer holds the input not yet converted; Init
    // reserves the storage, so the encoding thread never allocates.
    SrcState src;
    int32_t converted[kMaxFrameSamples] = {};  // one network frame out of the converter
    // Handed frames the converter had no room for (never expected: Init sizes its buffer).
    std::atomic<uint32_t> inputOverruns{0};
    EncoderCodecSetup setup;
    // The dispatch entry of the codec (EncoderCodecFor); tests may put a fake coder here after
    // Init.
    const EncoderCodec* ops = nullptr;
    // Telephone coders: their states belong to this encoder, so a render and a call never share
    // one. Both take one channel; other channel counts send the first channel.
    DecimatorState g711Decimator;
    G722Encoder g722Encoder;
    int32_t monoScratch[960] = {};
    // Opus and AAC: this encoder's own coders (opened by Init, closed with the codec), and the
    // 16-bit samples a frame is dithered to for AAC.
    OpusEncoderState opusEncoder;
    AacEncoderState aacEncoder;
    // Layer II: this encoder's own coder (opened by Init, closed with the codec). Its output
    // function appends each frame it hands over at mp2Target, which is null while priming and
    // closing, so those frames are dropped.
    Mp2Encoder mp2Encoder;
    uint8_t* mp2Target = nullptr;
    int32_t mp2Room = 0;     // [bytes] free at mp2Target
    int32_t mp2Written = 0;  // [bytes] appended since the target was set
    // 16-bit samples of one frame: dithered for AAC, rounded for ULCC.
    int16_t pcm16[kMaxFrameSamples] = {};
    // ULCC family: this encoder's coder states (slot order of setup.ulccStateChannels) and the
    // ULCC-s coder with its own decimator, reset by Init; one stream's samples of a 6- or
    // 8-channel ULCC-24 frame (256 frames, up to two channels).
    UlccEncoderState ulcc[kMaxUlccGroups];
    UlccsEncoderState ulccs;
    int32_t ulccGroupSamples[2 * 256] = {};

    // ---- RTP state (the thread that encodes; SendRtpStop once that has stopped)
    uint16_t sequence = 0;
    uint32_t timestamp = 0;
    uint64_t clockSamples = 0;  // samples sent so far; the 90 kHz clock is derived from it
    uint8_t ssrc[4] = {};       // in the order sent
    uint32_t keyWord = 0;       // CRC-32 of the password with a stream key; only for "LK"
    // Frames dropped before the next packet (SkipInput): the timestamp samples it advances
    // over, and the fraction of one carried, in 1 / (audio rate x frameSize).
    uint64_t skipSamples = 0;
    uint64_t skipRemainder = 0;
    bool compMode = false;
    uint8_t compRecord[2][kCompatRecordBytes] = {};
    Scrambler scrambler;  // keyed with streamKey; scrambles the "LK" token without allocating

    // Aggregated frames start at kAggregateHeadroom, leaving room in front for the SIP AAC AU
    // header section, so the packet payload is one contiguous run.
    static constexpr int32_t kAggregateHeadroom = 2 + 2 * kMaxAuPerPacket;
    uint8_t aggregate[kAggregateHeadroom + kMaxAggregateBytes] = {};
    int32_t aggregateFrames = 0;
    int32_t aggregateBytes = 0;    // access units only
    int32_t aggregateSamples = 0;  // timestamp samples of the collected frames
    int32_t aggregatePayloadType = -1;
    uint16_t auHeaders[kMaxAuPerPacket] = {};

    int32_t redundancyDepth = 0;
    int32_t redundancyIndex = 0;
    int32_t redundancyMsApplied = 0;  // the option value the depth was computed from
    int32_t redundancyLength[kMaxRedundancySlots] = {};  // 0 = empty slot
    uint8_t redundancyStore[kMaxRedundancySlots][kPacketBufferBytes] = {};

    uint8_t packet[kPacketBufferBytes] = {};
    uint8_t payloadBuffer[kPayloadBufferBytes] = {};
    int32_t payloadBytes = 0;                 // of every payload in payloadBuffer
    std::atomic<uint32_t> refusedPackets{0};  // payloads too large for one datagram

private:
    void ResetRtpState();
    int SetUpConverter();
    // Codes one network frame into payloadBuffer at offset `at` and hands it on by protocol.
    // Payload bytes or 0; payloadBytes becomes at plus them.
    int EncodeAt(const int32_t* frame, int32_t at);
    void RecomputeRedundancy(int32_t ms);
    void FlushAggregate();
    // Advances the timestamp and the running sample count by samples in the given clock.
    void AdvanceClock(uint64_t samples, int32_t clock);
    void SendPacket(const uint8_t* payload,
                    int32_t length,
                    int32_t samples,
                    int32_t payloadType,
                    bool keepForRepeat);
    int32_t WriteExtension(uint8_t* p);
    void Transmit(const uint8_t* data, int32_t length);
    void Send(int32_t length, bool keepForRepeat);

    std::atomic<bool> sendOff_{false};
    std::atomic<int32_t> sendInside_{0};
};

// Samples of each frame the engine assembles and hands to the encoder: the encoder's input frame
// once it is set up (a frame at the audio rate), else a network frame of the config.
inline int32_t AssemblyFrameSamples(const Encoder* e, const EngineConfig* c)
{
    if (e != nullptr && e->InputFrameSamples() > 0)
        return e->InputFrameSamples();
    return c->frameSize * c->channels;
}
