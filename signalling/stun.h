// STUN client: message encoder and parser (RFC 5389 header with the magic cookie, RFC 3489,
// RFC 5389, TURN and ICE attributes), a small UDP layer, the RFC 3489 NAT-type test sequence and a
// single binding test. IPv4 only. No Qt.
// Threads: every function runs on its caller's thread and blocks it for at most its stated bound;
// the only shared state is the transaction-id source (set it before any test runs).
#pragma once

#include <cstddef>
#include <cstdint>

// An IPv4 transport address, both fields in host order.
struct StunAddress {
    uint16_t port = 0;
    uint32_t address = 0;
};

// Results of DetectNatType.
enum NatType : int32_t {
    kNatUnknown = 0,  // never returned
    kNatOpen = 1,
    kNatFullCone = 2,
    kNatRestrictedCone = 3,
    kNatPortRestrictedCone = 4,
    kNatSymmetric = 5,
    kNatSymmetricFirewall = 6,
    kNatBlocked = 7,
    kNatFailure = 8,
};

constexpr uint16_t kStunBindingRequest = 0x0001;
constexpr uint16_t kStunBindingResponse = 0x0101;
constexpr uint16_t kStunBindingErrorResponse = 0x0111;
constexpr uint32_t kStunMagicCookie = 0x2112A442;
constexpr uint16_t kStunDefaultPort = 3478;
constexpr int kStunMaxMessage = 2048;  // encoder output and receive buffer [bytes]

// CHANGE-REQUEST flags.
constexpr uint32_t kStunChangeIp = 4;
constexpr uint32_t kStunChangePort = 2;

// A text attribute: at most 255 bytes, NUL-terminated.
struct StunText {
    bool present = false;
    uint16_t length = 0;
    char value[256] = {};
};

struct StunAddressAttribute {
    bool present = false;
    StunAddress value;
};

struct StunMessage {
    uint16_t type = 0;
    uint16_t length = 0;  // of the attributes
    uint32_t cookie = kStunMagicCookie;
    uint8_t id[12] = {};

    StunAddressAttribute mappedAddress;
    StunAddressAttribute responseAddress;
    StunAddressAttribute sourceAddress;
    StunAddressAttribute changedAddress;
    StunAddressAttribute reflectedFrom;
    StunAddressAttribute xorPeerAddress;     // as received
    StunAddressAttribute xorRelayedAddress;  // as received
    // Decoded with the magic cookie when parsed (0x0020 or the older 0x8020); written encoded.
    StunAddressAttribute xorMappedAddress;
    bool hasChangeRequest = false;
    uint32_t changeRequest = 0;
    StunText username;
    StunText password;
    StunText realm;
    StunText nonce;
    StunText software;
    bool hasErrorCode = false;
    int32_t errorCode = 0;  // class x 100 + number
    StunText errorReason;
    bool hasUnknownAttributes = false;
    uint16_t unknownAttributes[8] = {};  // the first 8 listed
    int32_t unknownAttributeCount = 0;
    bool hasRequestedTransport = false;
    uint32_t requestedTransport = 0;
    bool hasLifetime = false;
    uint32_t lifetime = 0;  // [s]
    bool hasPriority = false;
    uint32_t priority = 0;
    bool dontFragment = false;
    bool useCandidate = false;
    bool hasMessageIntegrity = false;  // parsed: present; encoding it is refused
    bool hasFingerprint = false;
    bool hasData = false;
};

// Fills out (12 bytes) with transaction-id bytes. The default reads the kernel's generator.
using StunIdSource = void (*)(uint8_t* out, size_t n);
// Replaces the id source (null restores the kernel's). Tests only; not thread-safe.
void SetStunIdSource(StunIdSource source);

// A Binding Request with the magic cookie and a fresh transaction id whose first byte is the test
// number (when not 0); CHANGE-REQUEST when a flag is set; USERNAME when username is given (a
// name longer than 255 bytes is left out).
void BuildStunBindingRequest(
    StunMessage* msg, const char* username, bool changePort, bool changeIp, uint8_t testNumber);

// Encodes the message into out (capacity bytes; the attributes in their fixed order). Returns the
// byte length, or -1 when it does not fit or asks for MESSAGE-INTEGRITY (not offered).
int EncodeStunMessage(const StunMessage& msg, uint8_t* out, size_t capacity);

// Parses one datagram. False (msg then undefined) for a message shorter than 20 bytes, a header
// length that disagrees with the size, an attribute past the end, a value of the wrong length or
// family, or an unknown attribute type below 0x8000.
bool ParseStunMessage(const uint8_t* bytes, size_t length, StunMessage* msg);

// The mapping a response names: XOR-MAPPED-ADDRESS when present, else MAPPED-ADDRESS. False when
// neither is present.
bool StunMappedAddress(const StunMessage& msg, StunAddress* out);

// "host[:port]". Without a port, or with one that is not a plain number, 3478; a port below 1024
// or above 65534 fails. Host names are resolved (first IPv4 address). On failure out->port is
// 0xFFFF (and out->address 127.0.0.1 for a name that cannot be resolved).
bool ParseStunServer(const char* text, StunAddress* out);

// ---- UDP layer (blocking only in poll(); every socket it returns is the caller's to close)
// A UDP socket bound to port on the interface (0: any), or -1.
int OpenStunUdpPort(uint16_t port, uint32_t interfaceAddress);
// True when every byte went out. An address of 0 with a port fails; port 0 sends on a connected
// socket.
bool SendStunUdp(int fd, const uint8_t* bytes, size_t length, uint32_t address, uint16_t port);
// Waits at most waitMs for one datagram. *size: in the capacity, out the length. False on a
// time-out, a socket error, an empty datagram or one that leaves no byte spare.
bool ReceiveStunUdp(int fd,
                    uint8_t* buffer,
                    size_t* size,
                    uint32_t* sourceAddress,
                    uint16_t* sourcePort,
                    int waitMs = 1000);

// The RFC 3489 test sequence against server from sockets on localPort and localPort + 1 (a random
// port in 16384..32767 when localPort is 0 — callers pass their own). Blocks at most about 5 s.
// mapped (when given): in the interface address, out the test-1 mapping.
NatType DetectNatType(const StunAddress& server,
                      bool* preservesPort,
                      bool* hairpin,
                      uint16_t localPort,
                      StunAddress* mapped);

// One binding test (test number as in the sequence) and one answer (1 s). local (when given): in
// the interface and port (port 0: random), out the port used. socketFd >= 0: sends and receives
// on a duplicate of that bound socket instead (local->port is then read from it). 0 on an
// answer, else -1.
int RunStunTest(const StunAddress& server,
                int testNumber,
                StunAddress* local,
                StunAddress* mapped,
                StunAddress* changed,
                int socketFd = -1);

// A random port in 16384..32767 from a 32-bit random value.
inline uint16_t StunRandomPort(uint32_t random)
{
    return static_cast<uint16_t>(16384 + random % 16384);
}
