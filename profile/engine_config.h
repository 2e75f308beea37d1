// Engine configuration record and the small identifier families the host and the engine share.
// The host (CLiveLib) embeds one EngineConfig, fills it from the station profile and the settings,
// and hands it to Engine::NewProfile; the engine keeps the pointer for its whole life and writes
// back the receiver state, the negotiated peer address and the detected receive format.
//
// Threads: the GUI thread fills the record before the engine starts and reads it while the engine
// runs. Fields written by other threads while the engine runs are atomics: the datagram worker
// writes lastSsrc and peerFlags; the decoding threads write the receive fields and decodeFlags; the
// audio threads and the datagram worker write state (compare-exchange, Receiver::SetState).
// Display-only values use relaxed order.
#pragma once

#include <atomic>
#include <cstdint>

#include "stationprofile.h"

struct EngineConfig;

// Every outgoing datagram. Called on the thread that encodes (the encode worker, or the audio
// input thread for codecs 11 and 12) and, for stop packets, on the thread that hangs up.
using SendPacketCallback = void (*)(const uint8_t* data, int32_t length, EngineConfig* config);

// Called on the datagram thread when pre-buffering has completed and decoded audio waits.
using AlarmCallback = void (*)();

// Low three bits of EngineConfig::state.
enum ReceiverState : uint32_t {
    kRxDecoding = 0,   // decoding normally
    kRxReset = 1,      // reset, or no decoded audio when the output needed it
    kRxConcealed = 2,  // a packet was missing and was concealed
    kRxBuffering = 3,  // pre-buffering, or the latency is being corrected
    kRxNoReceive = 4,  // sending for longer than the no-receive time while nothing arrives
    kRxLongLoss = 6,   // state 2 has lasted more than 500 ticks
};
constexpr uint32_t kRxStateMask = 7;

// Ids of Engine::SetParam. The numbers are the host's interface; ids outside 0..22 are ignored.
enum EngineParam : int32_t {
    kParamSipTransport = 0,   // kept; SipSession: 0 UDP, 1 TCP, 2 TLS, 3 DTLS
    kParamSipIpv6 = 1,        // kept; SipSession
    kParamSipOption2 = 2,     // kept; SipSession (stored only)
    kParamNoReceiveTime = 3,  // kept; Receiver: [s], 0 = never
    kParamSdpLayout = 4,      // not kept; SipSession
    kParamSipDscp = 5,        // kept; SipSession
    kParamSipDnsSrv = 6,      // kept; SipSession
    kParamSessionTimer = 7,   // kept; SipSession: [s], 0 off
    kParamRecordMode = 8,     // kept; what the record buffer holds (0..4)
    kParamMonitorDelay = 9,   // not kept; [ms]; every profile start resets it to 50 ms
    kParamDecodeAhead = 10,   // kept; decode-ahead thread on or off
    kParamSipDnsCache = 11,   // kept; SipSession
    kParamReinviteSdp = 12,   // kept; SipSession
    kParamOpusMode = 13,      // kept; encoder option 13
    kParamSourceLock = 14,    // not kept; Receiver
    kParamInputDelay = 15,    // kept; [samples] 1..131071, else no delay
    kParamJitterWindow = 16,  // not kept; Receiver: low 16 min extra [ms], high 16 range [ms]
    kParamStatsMode = 17,     // kept; encoder option 17 ("LS"), 0 while 19 is non-zero
    kParamRedundancy = 18,    // kept; encoder option 18: [ms]
    kParamClearMode = 19,     // kept; SipSession
    kParamWarningBeep = 20,   // kept; [s], 0 = never
    kParamLpFlag = 21,        // kept; encoder option 21
    kParamCallBack = 22,      // not kept; SipSession
    kParamCount = 23,
};

// Peer's report from its last "LS"/"RX" header extension: [0] jitter ratio [per mille],
// [1] missing packets. -1 and 0 until a report arrives.
struct PeerStatus {
    int32_t v[2];
};

// [0] jitter ratio [%], [1] sequence breaks, [2] total buffer latency [ms], [3] duplicates of the
// sampled sequence number, [4] packets per second, [5] buffers in use, [6] missing packets,
// [7] dynamic latency [ms], [8] byte of the last "LR" extension.
struct ReceiveStatistics {
    int32_t v[9];
};

// The input filter record, passed by value. Band type 0 = off, 10 = low-cut; the host uses band 0.
struct FilterSettings {
    uint16_t frequencyHz[3];
    int16_t gainTenthDb[3];
    uint16_t qualityTenths[3];
    int32_t type[3];
    int32_t makeUpDb;  // added to both input gains while the filter switch is on
    uint8_t filterOn;
    uint8_t processingOn;
};

constexpr int kMaxSipIdentities = 8;

struct EngineConfig {
    const StationProfile* profile;  // copied into the fields below by Engine::NewProfile
    int32_t codec;                  // CodecId to send with
    int32_t bitrate;                // [bit/s]; 64000 when <= 0
    int32_t protocol;               // ProtocolId
    const char* server;             // host and optional port of peer, registrar or stream server
    const char* stunServer;         //
    const char* user;               //
    const char* password;           //
    const char* mount;              //
    const char* description;        //
    const char* streamTitle;        // the profile's name when its title is empty
    uint8_t compMode;               // 1 switches the compatibility control packets on
    uint8_t compCodec;              //
    int32_t compBitrate;            // [bit/s]
    int32_t networkRate;            // [Hz]; 48000 when <= 0; the encoder may change it
    int32_t channels;               // channels sent; 1 when <= 0; at most 8
    uint32_t jitterBuffer;          // low 16: extra [ms]; high 16 (signed): dynamic range [ms]
    uint8_t qos;                    //
    uint8_t framesPerPacket;        // 0 and 1 mean one
    int32_t stunLocalPort;          // second local port to map; 0 = none
    // A bound socket on the local RTP port (the host's probe socket) on which the NAT discovery
    // makes its binding test (through a duplicate); -1 = none, the test binds the port itself.
    int32_t rtpPortSocket;
    const char* sdpExtra;       // appended to an offer when set
    const char* sdpAttributes;  // the profile's extra SDP attribute lines
    const char* displayName;    // null when the profile names its own user
    int32_t ptime;              // [ms]
    int32_t opusCbr;            // non-zero: Opus constant bit rate
    int32_t inputRate;          // [Hz] of the captured audio
    int32_t outputRate;         // [Hz] of the audio returned for playing
    int32_t inputFold;          // 0 none, 1 left, 2 right, 3 left + right
    int32_t outputChannels;     // at most 8
    int32_t blockMs;            // [ms] of one device block; 0 also switches the monitor delay off
    SendPacketCallback sendPacket;  //
    void* sendPacketUser;           // for the host's callback; the engine never reads it
    AlarmCallback alarm;            // null = the receiver raises its own flag
    int32_t deviceType;             //
    const char* userAgent;          //
    char* sipServer;                // the registrar text; its first byte is cleared by NewProfile
                                    // when the profile names its own user
    int32_t identityCount;          //
    const char* identities[kMaxSipIdentities];
    int32_t nacipDefaults;             // the host leaves it 0
    uint16_t meterAttackMs;            //
    uint16_t meterReleaseMs;           //
    const char* localAddress4;         //
    const char* localAddress6;         //
    char* aacConfigText;               // points at the engine's 256-byte buffer
    const char* streamKey;             // "LK" key; the host leaves it null
    const char* stationName;           // "LN" name; the host leaves it null
    int32_t sendFlags;                 // "LF" value when its low byte is non-zero
    std::atomic<int32_t> decodeFlags;  // bit 0: audio is being decoded
    int32_t frameSize;                 // samples per channel of one encoder frame
    int32_t aacUnitFrames;             // frames one AAC access unit lasts (0: no AAC encoder);
                                       // AAC-ELD with SBR: twice frameSize
    std::atomic<int32_t> rxRate;       // [Hz]
    std::atomic<int32_t> rxCodec;      // CodecId; -1 unknown
    std::atomic<int32_t> rxBitrate;    // [bit/s]
    std::atomic<int32_t> rxChannels;   //
    std::atomic<uint32_t> lastSsrc;    // as its four bytes stand in the packet
    std::atomic<uint32_t> state;       // low three bits: ReceiverState
    std::atomic<int32_t> sendPort;     // see Engine::ConnectOn and Engine::PollState
    int32_t remoteVideoPort;           //
    const char* sendAddress;           // peer address text after SIP negotiation
    std::atomic<uint32_t> peerFlags;   // last "LF" value, bytes as they stand in the packet
};

// Clears every field of the record to zero and null (the record holds atomics: no memset).
void ClearEngineConfig(EngineConfig* c);

inline uint32_t ConfigReceiverState(const EngineConfig* c)
{
    return c->state.load(std::memory_order_relaxed) & kRxStateMask;
}
