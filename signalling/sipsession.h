// SipSession: the SIP user agent of one engine (registration, calls, presence).
// Threads: every call comes from the GUI thread; the SIP library runs its own thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine_config.h"

// Own presence codes and those reported for subscribed stations.
enum PresenceState : int32_t {
    kPresenceOffline = 0,
    kPresenceAvailable = 1,
    kPresenceBusy = 2,
    kPresenceAway = 4,
    kPresenceOnThePhone = 5,
};

// One subscribed station's presence entry.
struct presence {
    char name[256];
    int32_t state;
    int32_t publishMark;  // -1 = publish again
};

constexpr int kMaxPresence = 64;

// One payload format of an SDP media description.
struct PayloadEntry {
    int32_t type = -1;               // RTP payload type; -1 = unset (ends a table)
    int32_t sampleRate = 0;          // [Hz]
    int32_t channels = 0;            //
    char encoding[32] = {};          // rtpmap encoding name ("L16", "mpeg4-generic", "OPUS" ...)
    char constantDuration[32] = {};  // fmtp "constantDuration" as text
    char config[32] = {};            // fmtp "config" as text
    char bitrate[32] = {};           // fmtp "bitrate" (or "maxaveragebitrate") as text
};

class SipSession {
public:
    explicit SipSession(EngineConfig* config);
    ~SipSession();
    SipSession(const SipSession&) = delete;
    SipSession& operator=(const SipSession&) = delete;

    // Options share the EngineParam ids.
    void SetOption(int32_t id, int32_t value);
    int32_t Option(int32_t id) const;

    int Register();
    int Connect();
    void ConnectOff();
    // One polled outcome: status x 65536 + event type, or -1 for nothing.
    int Poll(char* text1, char* text2, char* text3);
    // Answers the ringing call; points *address at the remote media address. Returns the remote
    // media port or a negative status.
    int AnswerCall(const char** address);
    void DeclineCall();
    void TerminateCall();
    void SetSubscriptions(const char* const* names);
    void SetPresence(PresenceState own);
    void RebuildCallTarget();

    const char* RemoteMediaAddress() const { return remoteAddress; }
    int32_t RemoteMediaPort() const { return remotePort; }

    // The payload type the engine sends with, as negotiated: -1 lets the engine choose its own.
    // The format that goes with it (codec, networkRate, channels) is written into the
    // EngineConfig. Set on the GUI thread; the thread that encodes reads it once per packet.
    void SetSendPayloadType(int32_t type)
    {
        sendPayloadType.store(type, std::memory_order_relaxed);
    }
    int32_t SendPayloadType() const { return sendPayloadType.load(std::memory_order_relaxed); }

    EngineConfig* config;
    int32_t options[kParamCount] = {};
    presence presenceList[kMaxPresence] = {};
    int32_t presenceCount = 0;
    PresenceState ownPresence = kPresenceAvailable;
    char remoteAddress[256] = {};
    int32_t remotePort = 0;
    std::atomic<int32_t> sendPayloadType{-1};
    // The chosen send and receive formats of the negotiation. The receiver reads receivePayload
    // on the thread that decodes while the call runs; the GUI thread writes it before.
    PayloadEntry sendPayload;
    PayloadEntry receivePayload;
};
