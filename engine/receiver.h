// Receiver: received RTP datagrams, the packet ring, latency control and decoding.
// Threads:
//   RcvUDP                      datagram worker (WomDoneMsg with it while pre-buffering);
//   GetDecodedBuffers, DecodeNext, TakePacket
//                               the one thread that owns decoding: the datagram worker while
//                               the pre-buffering flag is set, otherwise the output thread or
//                               the decode-ahead thread. The owner hands decoding over by
//                               storing the flag (release) as its last act;
//   SetState                    audio threads and the datagram worker;
//   SetOption, ResetAll, Init   GUI thread (ResetAll only while the gate keeps the others out);
//   GetStatistics, GetPeerStatus, counters
//                               any thread (relaxed words that stand alone).
// Memory: about 1.3 MB, allocated with the receiver; nothing is allocated per datagram.
#pragma once

#include <atomic>
#include <cstdint>

#include "aac_glue.h"
#include "engine_config.h"
#include "g722.h"
#include "mp2dec.h"
#include "opus_glue.h"
#include "payload_detect.h"
#include "resampler.h"
#include "rt/engine_clock.h"
#include "rt/packet_ring.h"
#include "ulcc.h"
#include "ulcc_groups.h"

class SipSession;
class DecodedPool;
struct DecodedEntry;

// Results of Receiver::RcvUDP. The numbers are the host's interface: 1 is the end-of-stream
// indication of protocol 37 (a stored packet with no payload).
enum RcvStatus {
    kRcvTooShort = -1,    // shorter than 12 bytes, or no receiver buffers
    kRcvStored = 0,       // stored, dropped as a duplicate or late copy, or an identity consumed
    kRcvEmpty = 1,        // stored, its payload is empty
    kRcvMalformed = 2,    // shorter than its headers, or a bad padding count
    kRcvTooLong = 3,      // longer than 2047 bytes
    kRcvOrvaPt22 = 4,     // protocol 37: payload type byte 22 is not audio
    kRcvOtherSource = 5,  // the source lock holds another SSRC
    kRcvNotRtp = 6,       // not RTP version 2
};
const char* RcvStatusText(int status);

// What the header checks found. Offsets are from the start of the datagram.
struct RtpHeaderInfo {
    uint32_t ssrc;          // bytes 8-11 as they stand in the packet (memory order)
    uint16_t sequence;      //
    uint8_t payloadType;    // byte 1 & 0x7F
    int32_t payloadOffset;  // after the CSRCs, the extension and the RFC 2250 header
    int32_t payloadLength;  // without padding
    int32_t extOffset;      // -1 without an extension; else where its profile field starts
    int32_t extWords;       // data words of the extension
};

// Checks one datagram as RTP: version 2, length at most 2047, padding, CSRCs, the extension
// found at 12 + 4 x CSRC count and the four-byte header of payload type 14 all inside the
// datagram. Returns kRcvStored (0), kRcvTooShort, kRcvTooLong, kRcvNotRtp or kRcvMalformed.
// Pure; any thread.
int ParseRtpHeader(const uint8_t* data, int32_t length, RtpHeaderInfo* out);

// Event counts for the host's diagnostics and the tests. Relaxed; each stands alone.
struct ReceiverCounters {
    std::atomic<int64_t> stored{0};       // packets put into the ring
    std::atomic<int64_t> duplicates{0};   // dropped: the ring already held the sequence number
    std::atomic<int64_t> late{0};         // dropped: older than the packet taken last
    std::atomic<int64_t> rejected{0};     // malformed, too long, not RTP, other source
    std::atomic<int64_t> overwritten{0};  // stored packets lost to a full ring
    std::atomic<int64_t> dummiesOverwritten{0};  // dummies given up to a full ring
    std::atomic<int64_t> discarded{0};           // taken out unplayed: older than the expected one
    std::atomic<int64_t> ringBusy{0};            // datagrams dropped: no slot could be claimed
    std::atomic<int64_t> skipped{0};             // packets skipped by latency control
    std::atomic<int64_t> dummies{0};             // dummies inserted (latency control and option 16)
    std::atomic<int64_t> concealed{0};           // packets concealed (missing or dummy)
    std::atomic<int64_t> resyncs{0};         // no decoded audio left: ring emptied, pre-buffering
    std::atomic<int64_t> restarts{0};        // consecutive missing packets restarted detection
    std::atomic<int64_t> alarms{0};          // pre-buffering completed
    std::atomic<int64_t> droppedSamples{0};  // decoded samples beyond what the buffers hold
    std::atomic<int64_t> otherTypes{0};      // packets of another payload type, counted as missing
    std::atomic<int64_t> noDecoder{0};       // packets examined while no format could be detected
};

class Receiver {
public:
    static constexpr int32_t kMaxPayloadBytes = PacketRing::kSlotBytes - 1;  // 2047
    static constexpr int32_t kWorkSamples = 16384;  // concealment and converter input: 64 KB
    // One packet after conversion to the output rate: as much as a decoded-pool entry holds.
    static constexpr int32_t kConvertedSamples = 32768;
    // The highest rate a stream is decoded at (ULCC at 384 kHz); the converter is sized for it.
    static constexpr int32_t kMaxDecodedRate = 384000;
    static constexpr int32_t kMaxPacketTarget = 507;
    static constexpr int32_t kIdentityNameBytes = 256;  // 255 and the terminator

    Receiver(EngineConfig* config, const EngineClock& clock);
    ~Receiver();  // closes the decoder
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    // Sets every field to its initial value from the config (protocol, output channels and rate,
    // jitter buffer), empties the ring, restarts the clock, state 1, clears bit 0 of
    // decodeFlags, forgets the locked source. rxRate keeps the requested rate.
    void Init();
    // The engine's decoded-buffer pool; without one nothing is decoded.
    void SetDecodedPool(DecodedPool* pool) { pool_ = pool; }

    // ---- packet ring (receiver_ring.cpp)

    // Datagram worker. Returns an RcvStatus. A bad datagram is dropped alone: the header is
    // checked before a slot is chosen, so the ring keeps its packets.
    int RcvUDP(const uint8_t* data, int32_t length);
    // The thread that decodes. The payload length of the next packet in sequence (copied to
    // destination, 2048 bytes, when given), 0 when the ring is empty, -1 when the expected
    // packet is missing, -2 for a dummy.
    int32_t TakePacket(uint8_t* destination);
    // Slot of the first dummy, else of the lowest sequence number in serial order; -1 if none.
    int32_t LowestSequence() const;
    // Slots holding a packet or a dummy.
    int32_t CountPackets() const;
    // Empties the ring and the taking history. The thread that decodes, or the GUI thread.
    void ResetReceiver();
    // Puts up to count dummies into free slots; returns how many. Thread that decodes, GUI.
    int32_t InsertDummies(int32_t count);

    // Receiver options 3 (kept, no effect here), 14 (source lock) and 16 (jitter window:
    // low 16 bits the minimum extra latency [ms], high 16 bits signed the dynamic range [ms]).
    void SetOption(int32_t id, int32_t value);
    void SetNoReceiveTime(int32_t seconds) { noReceiveTime = seconds; }
    void SetSipSession(SipSession* s) { sipSession = s; }

    // ---- latency control (receiver_latency.cpp)

    // Datagram worker, after a stored packet while pre-buffering: decodes towards the ready
    // count and, once reached, queues the entries, hands decoding to the output side and raises
    // the alarm.
    void WomDoneMsg();
    // The thread that owns decoding after pre-buffering: fills entries, takes the ready ones
    // into list (32 pointers), runs latency control. Returns the entries taken; 0 while
    // pre-buffering.
    int32_t GetDecodedBuffers(DecodedEntry** list);
    // True once when pre-buffering has completed (the alarm flag, read and cleared).
    bool TakeAlarm() { return alarm_.exchange(0, std::memory_order_acquire) != 0; }
    bool Prebuffering() const { return prebuffering_.load(std::memory_order_acquire) != 0; }

    // ---- decoding (receiver_decode.cpp)

    // Decodes the next packet to the output rate and channels into out (capacity samples).
    // Returns frames; 0 when nothing could be decoded.
    int32_t DecodeNext(int32_t* out, int32_t capacity);
    // What DecodeNext does with one taken packet: length is TakePacket's result (a payload
    // length, -1 missing, -2 dummy), payloadType the packet's type. Detects the format while the
    // payload check is pending, counts a packet of another type than the detected one as missing,
    // decodes, converts to the output rate and maps to the output channels. Never writes more
    // than capacity samples into out. Returns frames.
    int32_t DecodeTaken(int32_t length,
                        uint8_t payloadType,
                        const uint8_t* payload,
                        int32_t* out,
                        int32_t capacity);
    // Decodes one payload into out (kWorkSamples) at the decoded rate and channels; length < 0
    // conceals one packet. Returns frames.
    int32_t DecodePacket(int32_t* out, int32_t length, const uint8_t* payload);
    // Releases the open decoder (the decoder codec becomes -1) and clears bit 0 of decodeFlags.
    void CloseDecoder();
    // The decoder format from the SIP negotiation (the session's receive record and clear mode)
    // for a packet of receivedType. False when the negotiation gives nothing to decode.
    bool PayloadFromSdp(int32_t receivedType, PayloadFormat* out) const;

    // The open decoder: codec (-1 none), channels and rate it decodes at, and the payload type
    // its format was detected from. The thread that decodes; tests.
    int32_t DecoderCodec() const { return decCodec_; }
    int32_t DecodedChannels() const { return decChannels_; }
    int32_t DecodedRate() const { return decRate_; }
    int32_t DetectedPayloadType() const { return decType_; }
    bool Converting() const { return converting_; }
    // The Layer II decoder's failure counts, and its log queue's consumer side: the oldest
    // failure as a text line (Mp2TakeLogLine); false when none waits. Any one thread that may
    // do I/O (the host's poll); the decoding thread only produces.
    const Mp2Counters& Mp2Errors() const { return mp2_.counters; }
    bool TakeDecoderLogLine(char* line, int32_t bytes)
    {
        return Mp2TakeLogLine(&mp2_, line, bytes);
    }
    bool PayloadCheckPending() const { return payloadCheck_.load(std::memory_order_relaxed) != 0; }
    // The alarm without taking it: the output path clears it only once it has pulled audio.
    bool AlarmRaised() const { return alarm_.load(std::memory_order_acquire) != 0; }
    void ClearAlarm() { alarm_.store(0, std::memory_order_relaxed); }

    // Sets the ReceiverState with its timed rules:
    // 1. setting 1 while the state is 4 changes nothing;
    // 2. while a timed state (2, 3, 6) runs, 0 is ignored until 500 ticks after it was last set;
    // 3. 2 set again while 2 runs becomes 6 once 2 has been set continuously for more than
    //    500 ticks, measured from the second setting;
    // 4. 2, 3 and 6 (re)start the timed-state clock; any other value ends it.
    // Lock-free: a compare-exchange loop on config->state, so no concurrent update is lost.
    void SetState(uint32_t value);

    // Receiver clock: ticks of 1024 x 100 ns / 10 (1.024 ms) since the receiver started.
    int64_t Ticks() const;

    void ResetAll();
    void GetStatistics(ReceiveStatistics* rx) const;
    void GetPeerStatus(PeerStatus* peer) const;
    // The last protocol-37 identity: the id as decimal text and the name (both NUL-terminated;
    // empty before the first identity packet). Any thread.
    void GetPeerIdentity(char id[16], char name[kIdentityNameBytes]) const;

    // Latency figures, for the host's diagnostics and the tests.
    int32_t PacketTarget() const { return target_.load(std::memory_order_relaxed); }
    int32_t KeepReady() const { return keepReady_.load(std::memory_order_relaxed); }
    int32_t PacketsPerSecond() const { return pps_.load(std::memory_order_relaxed); }
    int32_t TotalLatencyMs() const { return totalLatencyMs_.load(std::memory_order_relaxed); }
    int32_t PeakDeviation() const;  // [ticks], 0 before two packets
    int32_t LatencyCounter() const { return latencyCounter_.load(std::memory_order_relaxed); }

    EngineConfig* config;
    EngineClock clock;
    SipSession* sipSession = nullptr;
    int32_t noReceiveTime = 0;             // [s]
    std::atomic<int32_t> sourceLock{0};    // option 14
    std::atomic<int32_t> jitterWindow{0};  // option 16, as last set
    ReceiverCounters counters;

private:
    // The ring and the work buffers: about 1.2 MB, allocated once with the receiver.
    struct Buffers {
        PacketRing ring;
        uint8_t take[PacketRing::kSlotBytes];  // the packet being decoded
        int32_t conceal[kWorkSamples];         // the last decoded frame, at the decoded channels
        int32_t work[kConvertedSamples];       // one decoded (and converted) packet before mapping
    };

    // ring
    void Tick(uint16_t sequence);
    void ApplyExtension(const uint8_t* data, const RtpHeaderInfo& h);
    void KeepIdentity(const uint8_t* data, int32_t length);
    int32_t ClaimSlot(uint32_t duplicateTag, bool* duplicate);
    void PushHistory(int32_t sequence);
    void ResetHistory();
    // latency and decoding
    void ResetLatency();
    void UpdateLatencyFigures(int32_t frames);
    bool DetectFormat(uint8_t payloadType, const uint8_t* payload, int32_t length);
    // Opens the decoder of a detected format (closing a different one first), sets the converter
    // up from its rate to the output rate and reports the format. Returns the decoded channels,
    // 0 when it cannot be decoded here (the payload check then stays pending).
    int32_t InitDecoder(const PayloadFormat& format, int32_t length, const uint8_t* payload);
    // The dispatch: one payload (or a concealment, length < 0) into out, at most maxFrames.
    int32_t DecodeInto(int32_t* out, int32_t maxFrames, int32_t length, const uint8_t* payload);
    int32_t DecodeCodec(int32_t* out, int32_t maxFrames, int32_t length, const uint8_t* payload);
    // Plug points of the decoders that arrive with their codec glue: each opens from the
    // detected format (and the first payload) and decodes one payload; until then they open
    // with the detected format and decode nothing.
    int32_t OpenPluggedDecoder(const PayloadFormat& format, int32_t length, const uint8_t* payload);
    int32_t DecodePlugged(int32_t* out, int32_t maxFrames, int32_t length, const uint8_t* payload);
    void ClosePluggedDecoder();
    int32_t DecodeUlcc(int32_t* out, int32_t maxFrames, int32_t length, const uint8_t* payload);
    int32_t DecodeAac(int32_t* out, int32_t maxFrames, int32_t length, const uint8_t* payload);
    int32_t DecodeMp2(int32_t* out, int32_t maxFrames, int32_t length, const uint8_t* payload);
    // The decoder reports another format than the one detected (an ADTS rate guess, a LOAS
    // stream's real channels): the decoded format, the converter and the receive fields follow
    // it. True when channels or rate changed, so the payload just decoded is not in the layout
    // the caller prepared for.
    bool FollowDecodedFormat(int32_t codec, int32_t channels, int32_t rateHz);
    void MarkDecoded();
    int32_t MapChannels(
        const int32_t* in, int32_t frames, int32_t channels, int32_t* out, int32_t capacity);
    void Restart();
    void QueueDecodedInOrder();

    Buffers* buf_ = nullptr;
    DecodedPool* pool_ = nullptr;

    // copied from the config
    int32_t protocol_ = 0;
    int32_t outputChannels_ = 1;
    int32_t outputRate_ = 48000;
    uint16_t ownSequence_ = 0;  // for datagrams that are not RTP, modulo 65535

    // source lock: lastSsrc in the config; locked_ says whether it holds a stream's SSRC
    std::atomic<int32_t> locked_{0};

    // taking history (thread that decodes)
    int32_t history_[5] = {-1, -1, -1, -1, -1};
    uint8_t takenPayloadType_ = 0;
    // (last taken + 1) while the last five taken were consecutive, else -1: the datagram
    // worker drops copies older than this at once instead of storing them
    std::atomic<int32_t> expectedNext_{-1};
    // The sequence after the packet taken (or found missing) last; -1 before the first. Copies
    // behind it are late or redundant and are dropped on arrival.
    std::atomic<int32_t> takenNext_{-1};

    // arrival tick (datagram worker); the published figures are atomics
    bool tickStarted_ = false;
    int64_t lastArrival_ = 0;            // [ticks]
    int32_t lastInterArrival_ = 0;       // [ticks], at most 20000
    int32_t smoothedQ8_ = 0;             // [ticks x 256]
    std::atomic<int32_t> peakQ8_{-256};  // [ticks x 256]; -1 tick before the second packet
    int64_t peakTime_ = 0;
    int64_t decayTime_ = 0;
    uint16_t tickSequence_ = 0;
    std::atomic<int32_t> breaks_{0};
    std::atomic<int32_t> extraMs_{0};       // extra jitter buffer [ms]
    std::atomic<int32_t> rangeMs_{0};       // dynamic range [ms], signed
    std::atomic<int32_t> dynLatencyQ8_{0};  // dynamic latency [ms x 256]

    // duplicate sampler (datagram worker)
    uint32_t sampledTag_ = 0xFFFFFFFFu;
    int32_t sampledDuplicates_ = 0;
    int32_t sampleCountdown_ = 0;
    std::atomic<int32_t> lastWindowDuplicates_{0};

    // latency control
    std::atomic<int32_t> pps_{20};
    int32_t avgFrames_ = 1024;  // decoded frames per packet at the output rate
    std::atomic<int32_t> keepReady_{3};
    std::atomic<int32_t> target_{3};
    std::atomic<int32_t> latencyCounter_{0};
    std::atomic<int32_t> totalLatencyMs_{50};
    std::atomic<int32_t> buffersInUse_{0};
    std::atomic<int32_t> missing_{0};
    int32_t consecutiveMissing_ = 0;
    std::atomic<int32_t> prebuffering_{1};  // the hand-over of decoding (release/acquire)
    bool resyncWarned_ = false;
    std::atomic<int32_t> payloadCheck_{1};
    bool restartPending_ = false;
    std::atomic<int32_t> alarm_{0};

    // peer reports ("LS", "RX", "LR")
    std::atomic<int32_t> peerJitter_{-1};
    std::atomic<int32_t> peerMissing_{0};
    std::atomic<int32_t> lrByte_{0};

    // protocol-37 identity, read by the GUI: a sequence word around relaxed byte copies
    std::atomic<uint32_t> identitySeq_{0};
    std::atomic<char> identityId_[16];
    std::atomic<char> identityName_[kIdentityNameBytes];

    // decoder (the thread that decodes)
    int32_t decCodec_ = -1;
    int32_t decChannels_ = 0;
    int32_t decRate_ = 48000;
    int32_t decType_ = -1;        // payload type the format was detected from
    int32_t avgBitrate_ = 64000;  // [bit/s], followed by decoders that report it
    int32_t packetsDecoded_ = 0;  // since the decoder was set up (AAC's decodeFlags rule)
    int32_t mp2FrameBytes_ = 0;   // Layer II under SIP: frame length from the negotiated rate
    G722Decoder g722_;            // this stream's G.722 state
    OpusDecoderState opus_;       // this receiver's Opus decoder (opened from the first packet)
    AacDecoderState aac_;         // this receiver's AAC decoder
    Mp2Decoder mp2_;              // this receiver's Layer II decoder (libmad)
    // ULCC family: one state per stream of the payload (ULCC-24 with 6 or 8 channels: the
    // encoder's slots, ulcc_groups.h); ULCC-s uses slot 0.
    UlccDecoderState ulcc_[kMaxUlccGroups];
    bool sdpFormat_ = false;     // the open format came from the SIP negotiation
    SrcState src_;               // decoded rate to the output rate; sized at construction
    bool converting_ = false;    // decoded rate differs from the output rate
    int32_t concealFrames_ = 0;  // frames of the last decoded frame in the concealment buffer
    int32_t concealChannels_ = 0;
    bool crossFade_ = false;

    int64_t startTime100ns_;
    std::atomic<int64_t> timedSince_{-1};   // [ticks] a timed state was last set; -1 none
    std::atomic<int64_t> twoRunSince_{-1};  // [ticks] of the second consecutive setting of 2
};

// Payload type 21 (Opus): one header byte, the sender's bit rate, comes before the data.
constexpr uint8_t kPayloadTypeOpus = 21;

// Ticks of the receiver clock: 100 ns units / 10240.
constexpr int64_t kReceiverTick100ns = 10240;
constexpr int64_t kTimedStateTicks = 500;
