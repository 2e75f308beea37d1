// SipSession: the SIP user agent of one engine (registration, calls, presence).
// Threads: every call comes from the GUI thread; the SIP library runs its own thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <netinet/in.h>
#include <osipparser2/sdp_message.h>
#include <sys/socket.h>
#include <sys/time.h>

#include "engine_config.h"
#include "stun.h"

namespace sipua {
struct eXosip_t;
struct eXosip_event;
}  // namespace sipua

// Library events a hang-up met while it waited for the answer to its BYE, handed to the next
// polls in their order. Bounded: further events are dropped (and traced).
struct HeldSipEvents {
    static constexpr int kCapacity = 8;
    sipua::eXosip_event* items[kCapacity] = {};
    int32_t first = 0;
    int32_t count = 0;

    HeldSipEvents() = default;
    ~HeldSipEvents();  // frees what is still held
    HeldSipEvents(const HeldSipEvents&) = delete;
    HeldSipEvents& operator=(const HeldSipEvents&) = delete;
    bool Push(sipua::eXosip_event* ev);  // false when full (ev is left to the caller)
    sipua::eXosip_event* Pop();          // null when empty
    void Clear();
};

// Own presence codes and those reported for subscribed stations.
enum PresenceState : int32_t {
    kPresenceOffline = 0,
    kPresenceAvailable = 1,
    kPresenceBusy = 2,
    kPresenceInTransit = 3,
    kPresenceAway = 4,
    kPresenceOnThePhone = 5,
    kPresenceOutToLunch = 6,
    kPresenceBusy2 = 7,
    kPresenceAway2 = 8,
};

// One watched station. The phonebook reads entity and state.
struct presence {
    const char* entity;         // "user@host", the session's copy; never null in a listed entry
    int32_t dialogId;           // a watcher's subscription dialog the own state goes to; 0 none
    int32_t publishMark;        // -1 = the own state is to be published to this entry
    int32_t subscriptionId;     // dialog of the active own subscription; 0 none
    int32_t requestId;          // the library's id of the own SUBSCRIBE; 0 none
    int32_t subscriptionState;  // 0 none, 1 SUBSCRIBE sent, 2 active
    int32_t state;              // PresenceState of the station
};

constexpr int kMaxPresence = 64;
// "sip:" + entity + NUL in the 256-byte To URI.
constexpr int kMaxPresenceEntity = 251;

// The PIDF document of an own state (entity XML-escaped into it) into out; at most 999
// characters. Returns the length, or -1 when it does not fit.
int BuildPidf(int32_t ownState, const char* entity, char* out, size_t size);
// The PresenceState a received PIDF body names, or -1 when it names none the system knows or the
// body is not a plain PIDF document of at most 8 KiB (a DTD, an entity or a comment refuse it).
int32_t ReadPidfState(const char* body, size_t length);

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

// One jitter-buffer profile of a peer's "jbdef" attribute.
struct JitterProfile {
    int32_t mode = -1;     // -1 none, 0 fixed, 1 auto
    int32_t minimum = 0;   // [ms]
    int32_t maximum = -1;  // [ms]; -1 when the attribute gives none
};

constexpr int kMaxRemotePayloads = 10;  // nine formats and the end mark
constexpr int kMaxJitterProfiles = 32;

// One SIP identity with which the session registers: the profile's account first, then one per
// extra identity text.
struct SipAccount {
    int32_t registrationId = -1;  // the library's registration id; negative: none
    // Set once a REGISTER was sent for the account: it counts as registered or registering until
    // its expiry-0 REGISTER is answered. (The library keeps the message itself.)
    bool registerMessage = false;
    char fromIdentity[4096] = {};  // display name "<sip:" user "@" domain ">"
    char registrarUri[4096] = {};  // "sip:" host [":" port]
    char route[4096] = {};         // "<sip:" host [":" port] ";lr>"
    char authUser[4096] = {};      // user name of the digest answers
    char user[256] = {};
    char domain[256] = {};
    char password[256] = {};
    // Extra accounts: the session's own copy of the identity text, cut at its commas. The
    // fields point into it (or at "" when the text has fewer fields); for the first account
    // thirdField points at the display name.
    char* identityText = nullptr;
    const char* registrarField = "";
    const char* thirdField = "";
    const char* userField = "";
    const char* passwordField = "";
    // Extra accounts: the registrar host of registrarField and its port (0: none given).
    char registrarHost[256] = {};
    int32_t registrarPort = 0;
};

// A host text split by SipSession::ParseHostPort.
struct SipHostPort {
    char host[256];  // without brackets and port
    int32_t port;    // [1, 65535]; 0 when the text names none
    int32_t family;  // AF_INET6 for a bracketed literal, AF_INET for an IPv4 literal, else 0
};

class SipSession {
public:
    // Builds the session record from the configuration (accounts, user agent, addresses) and
    // creates the library context; starts nothing. Reads config's texts once; a text that does
    // not fit its array is stored empty.
    explicit SipSession(EngineConfig* config);
    // Quits the library when it still runs and frees the context and the accounts.
    ~SipSession();
    SipSession(const SipSession&) = delete;
    SipSession& operator=(const SipSession&) = delete;

    // Options share the EngineParam ids; ids the session does not know are only stored.
    // They take effect at the next Init.
    void SetOption(int32_t id, int32_t value);
    int32_t Option(int32_t id) const;

    // Starts the library and listens (port chosen by the system). 0, or -1 when the library
    // cannot start or listen (also for UDP with TLS, which is not offered). Nothing more when
    // it already runs.
    int Init();
    // Init, then a refresh of the first account's registration when one was started, else the
    // REGISTERs of every account with a user. 0, or -1 when Init fails or a REGISTER cannot be
    // built.
    int Register();
    // REGISTER for every account with a user: expiry registrationExpiry, Route, credentials and
    // the Allow list. 0, or -1 when the library refuses to build the first account's REGISTER.
    int StartRegistration();
    // Ends the session: ends the call, un-registers every account, waits for the answers at most
    // 60 x 50 ms and quits the library. 0, or -1 when an un-REGISTER could not be built (the
    // library is quit all the same). Returns at once when the library does not run.
    int ConnectOff();

    // Starts the library; places the call (INVITE with an offer) when the first account is
    // registered or has no user, else starts its registration and the next Connect calls.
    // 0, or -1 when the library cannot start, the REGISTER or the INVITE cannot be built or sent.
    int Connect();
    // INVITE to callTarget with an offer. 0, or -1 when it cannot be built or sent (callId stays
    // -1 and callActive 0 then).
    int Invite();
    // One polled outcome: status x 65536 + event type, or -1 for nothing. text1: remote name,
    // text2: the event's text, text3: remote identity; 256 bytes each.
    int Poll(char* text1, char* text2, char* text3);
    // Answers the ringing call; points *address at the remote media address. Returns the remote
    // media port or a negative status.
    int AnswerCall(const char** address);
    // Refuses the ringing call: 603 (the user declined), or status [300, 699] when given.
    void DeclineCall(int status = 603);
    void TerminateCall();

    // ---- SDP
    // Writes a whole SDP body into out (size bytes, NUL-terminated). With offer set: an offer
    // with the N/ACIP defaults. Without: the answer to the offer last read by ReadOffer (as many
    // audio descriptions as offered, in its order), or the plain layout when none was read.
    // Returns the length, or -1 when it does not fit (out is then empty).
    int BuildSdp(char* out, size_t size, bool offer);
    // Appends one audio media description of the format to out (size bytes) and sets
    // sendPayloadType. Returns the new length, or -1 when it does not fit.
    int BuildSdpMedia(char* out,
                      size_t size,
                      int32_t sampleRate,
                      int32_t codec,
                      int32_t bitrate,
                      int32_t channels);
    // Reads a peer's offer (an incoming INVITE or re-INVITE): formats, jitter profiles, ptime,
    // direction; chooses the payload and writes the send and receive formats, and keeps the
    // offer's media descriptions for the answer (BuildSdp without offer). 0, 400 when the SDP has
    // no usable audio connection or media (null, no address, port not in 1..65535), 488 when no
    // offered format is usable or the offer has more than 8 media descriptions.
    int ReadOffer(const sdp_message_t* remote);
    // Reads the answer to the own offer (media 0 only). 0, or 400 without audio connection or
    // media. An answer without a usable format is taken as G.722 (the receiver detects the real
    // payload).
    int ReadAnswer(const sdp_message_t* remote);
    // Index of the first usable entry of remotePayloads, or -1. With assumeG722 an unusable list
    // gets its first entry overwritten with G.722, which is chosen.
    int ChoosePayload(bool assumeG722);
    // Index of the remotePayloads entry with that type, or -1.
    int FindPayload(int32_t type) const;
    // sendPayload into the send fields of the configuration.
    void SetSendCodecFromPayload();
    // receivePayload into the receive fields of the configuration.
    void FillNetInputWithCodec();
    void SetSubscriptions(const char* const* names);
    void SetPresence(PresenceState own);
    // Writes callTarget from the server text (or the last remote identity when callBack is set).
    // 0, or 1 when there is no usable server text.
    int BuildTarget();
    void RebuildCallTarget() { BuildTarget(); }

    // Host text: "[" starts an IPv6 literal (an optional "]:" port follows); otherwise the last ":"
    // separates the port. 0, or -1 for an empty host, a missing "]", a port that is not a number
    // in [1, 65535], or a host longer than 255 characters.
    static int ParseHostPort(const char* text, SipHostPort* out);
    // Four groups of decimal digits separated by exactly three dots; no range check.
    static bool IsIpv4Literal(const char* text);

    const char* RemoteMediaAddress() const { return remoteMediaAddress; }
    int32_t RemoteMediaPort() const { return remotePort; }

    // The payload type the engine sends with, as negotiated: -1 lets the engine choose its own.
    // The format that goes with it (codec, networkRate, channels) is written into the
    // EngineConfig. Set on the GUI thread; the thread that encodes reads it once per packet.
    void SetSendPayloadType(int32_t type)
    {
        sendPayloadType.store(type, std::memory_order_relaxed);
    }
    int32_t SendPayloadType() const { return sendPayloadType.load(std::memory_order_relaxed); }

    // Takes the library's context lock for a scope (library calls that change its state).
    class LibraryLock {
    public:
        explicit LibraryLock(sipua::eXosip_t* ctx);
        ~LibraryLock();
        LibraryLock(const LibraryLock&) = delete;
        LibraryLock& operator=(const LibraryLock&) = delete;

    private:
        sipua::eXosip_t* ctx_;
    };

    EngineConfig* config;
    int32_t options[kParamCount] = {};        // every value set, by EngineParam id
    int32_t accountCount = 0;                 // 1 + the configuration's identityCount
    SipAccount* accounts = nullptr;           // owned
    const char* const* identities = nullptr;  // the configuration's identity texts (not owned)
    int32_t sipPort = 5060;                   // port of the SIP server
    char userAgent[256] = {};
    char proxyHost[512] = {};  // host of the SIP server (outbound proxy)
    char proxyUser[512] = {};  // user part of the registrar text
    char stunServerText[512] = {};
    char callFrom[4096] = {};    // From of calls
    char callTarget[4096] = {};  // To URI of the next INVITE
    char sdp[4096] = {};         // the last SDP built
    int32_t callId = -1;         // the library's ids of the current call; -1 none
    int32_t dialogId = -1;
    int32_t transactionId = -1;
    uint8_t callActive = 0;
    char localAddress[128] = {};  // written into contacts and SDP
    char configuredAddress4[128] = {};
    char configuredAddress6[128] = {};
    int32_t rtpPort = 5004;         // media port written into the SDP
    int32_t secondPort = 5006;      //
    uint8_t initialised = 0;        // the library runs
    int32_t registrationState = 0;  // 0 none, 1 REGISTER sent, 2 registered
    presence presenceList[kMaxPresence] = {};
    int32_t presenceCount = 0;
    char presenceNames[kMaxPresence][kMaxPresenceEntity + 1] = {};  // what the entities point at
    PresenceState ownPresence = kPresenceAvailable;
    int32_t subscriptionExpiry = 300;  // [s]
    int32_t family = AF_INET;          // AF_INET or AF_INET6
    int32_t dnsCache = 1;
    int32_t readReinviteSdp = 1;
    uint8_t callBack = 0;                // the next target is the last remote identity
    int32_t registrationExpiry = 600;    // [s]
    sipua::eXosip_t* library = nullptr;  // owned; null when it could not be made
    char remoteName[256] = {};
    char remoteIdentity[256] = {};
    uint8_t natDone = 0;
    uint32_t randomState = 0;         // seeds the STUN test ports
    int32_t natType = 0;              // NatType of the last discovery; 0 none ran
    int32_t transport = IPPROTO_UDP;  // IPPROTO_UDP or IPPROTO_TCP
    int32_t secure = 0;               // TLS
    int32_t ipv6 = 0;
    int32_t option2 = 0;    // stored only
    int32_t sdpLayout = 2;  //
    int32_t dscp = 0;       // of the SIP signalling
    uint8_t sipPortGiven = 0;
    int32_t dnsCapabilities = 0;
    int32_t sessionTimer = 0;    // [s]; 0 off
    char displayName[256] = {};  // in double quotes, or empty
    uint8_t serverUsable = 0;    // the server text parsed: a target can be built
    char remoteMediaAddress[256] = {};
    int32_t remotePort = 0;
    std::atomic<int32_t> sendPayloadType{-1};
    int32_t clearMode = 0;
    // The chosen send and receive formats of the negotiation. The receiver reads receivePayload
    // on the thread that decodes while the call runs; the GUI thread writes it before.
    PayloadEntry sendPayload;
    PayloadEntry receivePayload;
    // The formats of the peer's audio description in its order, ended by type -1.
    PayloadEntry remotePayloads[kMaxRemotePayloads];
    JitterProfile jitterProfiles[kMaxJitterProfiles];

private:
    // AF_INET or AF_INET6 when the server's host is an address literal, else 0: a host name
    // follows the IPv6 option.
    int32_t literalFamily = 0;

    void SetUpFirstAccount();
    void SetUpExtraAccount(SipAccount* a, const char* text);
    void BuildAccountTexts();
    void DetectNat(int32_t addressFamily);
    NatType DetectNatTypeFrom(const StunAddress& server, uint16_t port, uint32_t interface);
    int SendUnregister();
    void AnswerBusy(int tid);

    // SDP: the media descriptions of the offer last read by ReadOffer, in its order, which the
    // answer mirrors one for one. Count 0: no offer pending (BuildSdp writes the plain layout).
    struct OfferedMedia {
        char media[16];        // "audio", "video" ...
        char proto[32];        // "RTP/AVP" ...
        char firstFormat[16];  // the first format token, for a rejected line
        int32_t formats[kMaxRemotePayloads - 1];
        int32_t formatCount;
        int32_t direction;  // SdpDirection
        uint8_t usable;     // audio over RTP/AVP with a port: answered with a description
    };
    static constexpr int kMaxOfferedMedia = 8;
    OfferedMedia offeredMedia[kMaxOfferedMedia] = {};
    int32_t offeredMediaCount = 0;
    int AppendMedia(char* out,
                    size_t size,
                    int32_t sampleRate,
                    int32_t codec,
                    int32_t bitrate,
                    int32_t channels,
                    int32_t payloadType,
                    int32_t* writtenType);
    int AppendAnswerMedia(char* out, size_t size);
    int32_t OwnFormatType(const OfferedMedia& m) const;
    void ReadMediaAttributes(
        const sdp_message_t* remote, int media, bool offer, int32_t* lastSeen, int32_t* own);

    // Calls: the handling of one polled library event (the poll result, or -1), the incoming
    // INVITE, the answer to the own INVITE, and requests inside and outside calls.
    HeldSipEvents heldEvents;
    // One poll handles at most this many events: twice the library's queue (256), so a poll
    // reaches every event that was queued when it began (and the 8 held ones) even while as many
    // again arrive, and a flood that keeps arriving cannot hold the caller's thread for long
    // (an OPTIONS answer costs well under 100 us: 512 stay below 50 ms).
    static constexpr int kMaxEventsPerPoll = 512;
    // True for an event the session answers or absorbs by itself: the host is not told.
    bool SettlesAlone(const sipua::eXosip_event* ev) const;
    int HandleEvent(sipua::eXosip_event* ev, int status);
    int OnIncomingInvite(sipua::eXosip_event* ev);
    int OnAnswered(sipua::eXosip_event* ev, int status);
    int OnReinvite(sipua::eXosip_event* ev);
    void OnRequestInCall(sipua::eXosip_event* ev);
    void OnRequestOutsideCalls(sipua::eXosip_event* ev);
    void EndCurrentCall();
    // Presence steps of the poll and of the first registration (filled by the presence work).
    void SendSubscriptions();
    void PublishPresence();

public:
    // ---- presence list
    // Sends the own state to the first marked entry and clears its mark. The index, or -1.
    // Caller holds the library lock.
    int PublishNext();
    // Ends every active subscription (Expires 0) and removes the sent ones. Caller holds the
    // library lock.
    void StopAll();
    // The entry with that requestId gets subscriptionState 0; its index, or -1.
    int RemovePresence(int32_t requestId);

private:
    void SendPresence(presence* entry);
    void EndSubscription(presence* entry);
    // Library events of the presence: confirmations, NOTIFYs and watchers' SUBSCRIBEs.
    void OnPresenceEvent(sipua::eXosip_event* ev);
};
