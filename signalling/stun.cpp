// STUN client: encoder, parser, UDP layer, NAT-type detection and the binding test.
#include "stun.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "engine_trace.h"
#include "rt/prng.h"

namespace {

// Builds STUN messages, parses them, and uses them over IPv4 UDP to learn how the network maps and
// filters a local port. Outgoing requests go from BuildStunBindingRequest through
// EncodeStunMessage to SendStunUdp. Datagrams come back through ReceiveStunUdp and
// ParseStunMessage, and are matched to their request by the 12-byte transaction id. DetectNatType
// runs a set of tests on two neighbouring ports and derives a NAT type from which ones were
// answered, while RunStunTest runs one test and reports the mapping. Addresses and ports stay in
// host byte order in the structures and are converted at the wire or the socket call.
enum : uint16_t {
    kAttrMappedAddress = 0x0001,
    kAttrResponseAddress = 0x0002,
    kAttrChangeRequest = 0x0003,
    kAttrSourceAddress = 0x0004,
    kAttrChangedAddress = 0x0005,
    kAttrUsername = 0x0006,
    kAttrPassword = 0x0007,
    kAttrMessageIntegrity = 0x0008,
    kAttrErrorCode = 0x0009,
    kAttrUnknownAttributes = 0x000A,
    kAttrReflectedFrom = 0x000B,
    kAttrChannelNumber = 0x000C,
    kAttrLifetime = 0x000D,
    kAttrXorPeerAddress = 0x0012,
    kAttrData = 0x0013,
    kAttrRealm = 0x0014,
    kAttrNonce = 0x0015,
    kAttrXorRelayedAddress = 0x0016,
    kAttrRequestedTransport = 0x0019,
    kAttrDontFragment = 0x001A,
    kAttrXorMappedAddress = 0x0020,
    kAttrReservationToken = 0x0022,
    kAttrPriority = 0x0024,
    kAttrUseCandidate = 0x0025,
    kAttrSoftware = 0x8022,
    kAttrXorMappedAddressOld = 0x8020,
    kAttrFingerprint = 0x8028,
    kAttrIceControlled = 0x8029,
    kAttrIceControlling = 0x802A,
};

// Fills n bytes in a loop, because getrandom may return fewer bytes than asked or be interrupted
// by a signal. An EINTR result simply tries again from the bytes already done.
void KernelIds(uint8_t* out, size_t n)
{
    size_t done = 0;
    while (done < n) {
        const ssize_t got = getrandom(out + done, n - done, 0);
        if (got > 0) {
            done += static_cast<size_t>(got);
        } else if (got < 0 && errno != EINTR) {
            // No getrandom: a fresh generator seeded from the system's random device.
            Prng prng;
            // Continues from done, so bytes already obtained from the kernel are kept. The loop
            // brings done up to n, which also ends the outer loop.
            for (; done < n; ++done)
                out[done] = static_cast<uint8_t>(prng.Next());
        }
    }
}

// Read by BuildStunBindingRequest without a lock, so it should be changed only while no other
// thread is building requests. It is never null, because SetStunIdSource replaces null with
// KernelIds.
StunIdSource g_idSource = KernelIds;

// Wire integers are big-endian. Assembling them byte by byte works at an unaligned offset and on a
// host of either byte order: bytes 0x12 0x34 give 0x1234.
uint16_t Read16(const uint8_t* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
uint32_t Read32(const uint8_t* p)
{
    // The bytes are widened to uint32_t before the shift, since a plain uint8_t promotes to int
    // and a value of 0x80 or more shifted by 24 would not fit in it.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
void Write16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
void Write32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// Writes attributes into a bounded buffer; any overflow fails the whole message.
class Writer {
public:
    // The buffer is borrowed and must outlive the writer. After the first failure ok_ stays false
    // and later attributes are ignored, so a caller can write everything and check ok() once at
    // the end.
    Writer(uint8_t* out, size_t capacity) : out_(out), capacity_(capacity) {}
    void Attribute(uint16_t type, const void* value, size_t length)
    {
        // Values are padded to a multiple of 4, but the length field holds the unpadded size. A
        // 5-byte value is written with length 5 and 3 zero bytes, and takes 4 + 8 = 12 bytes in
        // total.
        const size_t padded = (length + 3) & ~size_t(3);
        if (!ok_ || length > 0xFFFF || used_ + 4 + padded > capacity_) {
            ok_ = false;
            return;
        }
        Write16(out_ + used_, type);
        Write16(out_ + used_ + 2, uint16_t(length));
        // A flag attribute such as DONT-FRAGMENT passes a null value with length 0, and memcpy
        // must not be given a null pointer even for zero bytes.
        if (length > 0)
            memcpy(out_ + used_ + 4, value, length);
        memset(out_ + used_ + 4 + length, 0, padded - length);
        used_ += 4 + padded;
    }
    void Address(uint16_t type, const StunAddressAttribute& a)
    {
        if (!a.present)
            return;
        // The first byte is reserved and the second is the address family, 1 for IPv4. Port and
        // address follow, which makes the 8 bytes that ReadAddress expects.
        uint8_t v[8] = {0, 1};
        Write16(v + 2, a.value.port);
        Write32(v + 4, a.value.address);
        Attribute(type, v, sizeof(v));
    }
    void Number(uint16_t type, bool present, uint32_t value)
    {
        if (!present)
            return;
        uint8_t v[4];
        Write32(v, value);
        Attribute(type, v, sizeof(v));
    }
    // The text is measured up to its first zero byte and the stored length field is not consulted.
    // Present but empty text still produces an attribute, with length 0.
    void Text(uint16_t type, const StunText& t)
    {
        if (t.present)
            Attribute(type, t.value, strnlen(t.value, sizeof(t.value) - 1));
    }
    // Reserves n bytes without writing them. EncodeStunMessage uses it to leave room for the
    // header, whose length field is known only once the attributes are in place.
    void Skip(size_t n)
    {
        if (used_ + n > capacity_)
            ok_ = false;
        else
            used_ += n;
    }
    bool ok() const { return ok_; }
    size_t used() const { return used_; }

private:
    uint8_t* out_;
    size_t capacity_;
    size_t used_ = 0;
    bool ok_ = true;
};

bool ReadAddress(const uint8_t* v, size_t length, StunAddressAttribute* out)
{
    // Accepts IPv4 only. A 16-byte IPv6 address makes the value 20 bytes long, so it is refused
    // here, and that refusal fails the whole message.
    if (length != 8 || v[1] != 1)
        return false;
    out->present = true;
    out->value.port = Read16(v + 2);
    out->value.address = Read32(v + 4);
    return true;
}

bool ReadText(const uint8_t* v, size_t length, StunText* out)
{
    // Text of 255 bytes is the longest accepted, which leaves index 255 for the terminator. Empty
    // text is valid and is marked present.
    if (length > 255)
        return false;
    out->present = true;
    out->length = uint16_t(length);
    memcpy(out->value, v, length);
    out->value[length] = '\0';
    return true;
}

// One attribute into msg; false fails the message.
bool ReadAttribute(uint16_t type, const uint8_t* v, size_t length, StunMessage* msg)
{
    switch (type) {
    case kAttrMappedAddress: return ReadAddress(v, length, &msg->mappedAddress);
    case kAttrResponseAddress: return ReadAddress(v, length, &msg->responseAddress);
    case kAttrSourceAddress: return ReadAddress(v, length, &msg->sourceAddress);
    case kAttrChangedAddress: return ReadAddress(v, length, &msg->changedAddress);
    case kAttrReflectedFrom: return ReadAddress(v, length, &msg->reflectedFrom);
    case kAttrXorPeerAddress: return ReadAddress(v, length, &msg->xorPeerAddress);
    case kAttrXorRelayedAddress: return ReadAddress(v, length, &msg->xorRelayedAddress);
    case kAttrXorMappedAddress:
    case kAttrXorMappedAddressOld:
        if (!ReadAddress(v, length, &msg->xorMappedAddress))
            return false;
        // Undoes the XOR with the fixed cookie, so the structure holds the plain address. With the
        // standard cookie 0x2112A442, port 5000 (0x1388) travels as 0x329A and comes back as
        // 0x1388. ReadAddress stores a fresh value first, so a repeated attribute is not XORed
        // twice; the last one wins.
        msg->xorMappedAddress.value.port ^= uint16_t(kStunMagicCookie >> 16);
        msg->xorMappedAddress.value.address ^= kStunMagicCookie;
        return true;
    case kAttrChangeRequest:
        if (length != 4)
            return false;
        msg->hasChangeRequest = true;
        msg->changeRequest = Read32(v);
        return true;
    case kAttrUsername: return ReadText(v, length, &msg->username);
    case kAttrPassword: return ReadText(v, length, &msg->password);
    case kAttrRealm: return ReadText(v, length, &msg->realm);
    case kAttrNonce: return ReadText(v, length, &msg->nonce);
    case kAttrSoftware: return ReadText(v, length, &msg->software);
    case kAttrMessageIntegrity: msg->hasMessageIntegrity = true; return length == 20;
    case kAttrErrorCode:
        if (length < 4 || length > 261)
            return false;
        msg->hasErrorCode = true;
        // The code travels as a hundreds digit and a remainder: bytes 4 and 20 give 4 * 100 + 20 =
        // 420. The mask drops the reserved bits above the 3-bit class.
        msg->errorCode = (v[2] & 0x7) * 100 + v[3];
        return ReadText(v + 4, length - 4, &msg->errorReason);
    case kAttrUnknownAttributes:
        // Any even length: a list of 16-bit types.
        if (length % 2 != 0)
            return false;
        msg->hasUnknownAttributes = true;
        msg->unknownAttributeCount = 0;
        // At most 8 types are kept. A 20-byte value lists ten, so the last two are dropped and the
        // message is still accepted.
        for (size_t i = 0; i + 1 < length && msg->unknownAttributeCount < 8; i += 2)
            msg->unknownAttributes[msg->unknownAttributeCount++] = Read16(v + i);
        return true;
    case kAttrChannelNumber: return length == 4;
    // Records that data was present and limits its size, but does not copy the bytes into msg.
    case kAttrData: msg->hasData = true; return length < 1500;
    case kAttrRequestedTransport:
        if (length != 4)
            return false;
        msg->hasRequestedTransport = true;
        msg->requestedTransport = Read32(v);
        return true;
    case kAttrReservationToken:
    case kAttrIceControlled:
    case kAttrIceControlling: return length == 8;
    case kAttrLifetime:
        if (length != 4)
            return false;
        msg->hasLifetime = true;
        msg->lifetime = Read32(v);
        return true;
    case kAttrPriority:
        if (length != 4)
            return false;
        msg->hasPriority = true;
        msg->priority = Read32(v);
        return true;
    case kAttrFingerprint: msg->hasFingerprint = true; return length == 4;
    case kAttrDontFragment: msg->dontFragment = true; return true;
    case kAttrUseCandidate: msg->useCandidate = true; return true;
    // These types are accepted and nothing is stored. They lie below 0x8000, so without these
    // cases the default branch would fail the message.
    case 0x0010:
    case 0x0018:
    case 0x0021:
    case 0x0050: return true;
    default:
        // STUN splits the type range in half: a receiver must understand types below 0x8000, while
        // it may skip the rest. An unlisted 0x0030 therefore fails the message and an unlisted
        // 0x8050 is passed over.
        if (type < 0x8000) {
            EngineTrace(kTraceWarning, "stun: unknown attribute 0x%04X, message dropped", type);
            return false;
        }
        return true;  // comprehension-optional
    }
}

using Clock = std::chrono::steady_clock;

// Rounds down to whole milliseconds and never goes below 0. This matters because poll takes a
// negative timeout as an endless wait.
int RemainingMs(Clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// The local port a bound socket has, or 0.
uint16_t BoundPort(int fd)
{
    sockaddr_in sa{};
    socklen_t len = sizeof(sa);
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0 || sa.sin_family != AF_INET)
        return 0;
    return ntohs(sa.sin_port);
}

// The tests of the sequence, by number: CHANGE-REQUEST flags and the transaction id used for
// every send of that test (a retransmission keeps its id).
struct TestRequest {
    uint8_t number;
    bool changePort;
    bool changeIp;
    uint8_t id[12];
    bool sent;
};

// Both flags are cleared before the switch, so they are defined even when an unknown number
// returns false. Tests 1, 5, 10 and 11 ask for a plain answer, 2 and 4 for an answer from another
// IP address, and 3 for one from another port.
bool FlagsOfTest(int test, bool* changePort, bool* changeIp)
{
    *changePort = false;
    *changeIp = false;
    switch (test) {
    case 1:
    case 5:
    case 10:
    case 11: return true;
    case 2:
    case 4: *changeIp = true; return true;
    case 3: *changePort = true; return true;
    default: EngineTrace(kTraceWarning, "stun: Test %i is unkown\n", test); return false;
    }
}

// Sends a test's request (its id fixed in req), then waits 10 ms for the server.
bool SendTest(int fd, const StunAddress& to, const StunMessage& req)
{
    uint8_t buffer[kStunMaxMessage];
    const int n = EncodeStunMessage(req, buffer, sizeof(buffer));
    // A message that cannot be encoded gives n = -1 and is not sent. The pause that follows
    // happens in that case too.
    const bool sent = n > 0 && SendStunUdp(fd, buffer, size_t(n), to.address, to.port);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return sent;
}

// True when bytes parse as a Binding Success Response to the request with that id.
bool IsAnswerTo(const StunMessage& msg, const uint8_t id[12])
{
    // Requiring the response type means that an error response carrying the right id does not
    // count as an answer.
    return msg.type == kStunBindingResponse && memcmp(msg.id, id, 12) == 0;
}

}  // namespace

// Passing null restores the kernel source. A replacement must fill the full number of bytes it is
// asked for, because BuildStunBindingRequest uses them as the id.
void SetStunIdSource(StunIdSource source)
{
    g_idSource = source != nullptr ? source : KernelIds;
}

// Resets msg completely, so nothing from an earlier use survives. A user name that is too long is
// left out, yet the request is still built.
void BuildStunBindingRequest(
    StunMessage* msg, const char* username, bool changePort, bool changeIp, uint8_t testNumber)
{
    *msg = StunMessage{};
    msg->type = kStunBindingRequest;
    msg->cookie = kStunMagicCookie;
    g_idSource(msg->id, sizeof(msg->id));
    // The test number replaces the first id byte and leaves 11 bytes from the id source. Requests
    // for different tests therefore have different ids whatever the source returns, which lets
    // DetectNatType tell their answers apart.
    if (testNumber != 0)
        msg->id[0] = testNumber;
    // With no flag set the attribute is omitted rather than sent as zero.
    if (changePort || changeIp) {
        msg->hasChangeRequest = true;
        msg->changeRequest = (changeIp ? kStunChangeIp : 0) | (changePort ? kStunChangePort : 0);
    }
    if (username != nullptr) {
        const size_t n = strlen(username);
        if (n <= 255) {
            msg->username.present = true;
            msg->username.length = uint16_t(n);
            memcpy(msg->username.value, username, n + 1);
        } else {
            EngineTrace(kTraceWarning, "stun: user name longer than 255 bytes left out");
        }
    }
}

// Returns the total size including the 20-byte header, or -1. On failure the buffer may already
// hold some attributes, so its contents must not be used.
int EncodeStunMessage(const StunMessage& msg, uint8_t* out, size_t capacity)
{
    if (out == nullptr || capacity < 20)
        return -1;
    if (msg.hasMessageIntegrity) {
        // The system has no credentials for STUN: it never sends a fake integrity value.
        EngineTrace(kTraceError, "stun: MESSAGE-INTEGRITY is not offered");
        return -1;
    }
    Writer w(out, capacity);
    w.Skip(20);
    w.Number(kAttrRequestedTransport, msg.hasRequestedTransport, msg.requestedTransport);
    w.Number(kAttrLifetime, msg.hasLifetime, msg.lifetime);
    if (msg.dontFragment)
        w.Attribute(kAttrDontFragment, nullptr, 0);
    w.Address(kAttrMappedAddress, msg.mappedAddress);
    w.Address(kAttrResponseAddress, msg.responseAddress);
    w.Number(kAttrChangeRequest, msg.hasChangeRequest, msg.changeRequest);
    w.Address(kAttrSourceAddress, msg.sourceAddress);
    w.Address(kAttrChangedAddress, msg.changedAddress);
    w.Text(kAttrUsername, msg.username);
    if (msg.hasErrorCode) {
        // Splits the code the way ReadAttribute joins it: 420 becomes class 4 and number 20. The
        // reason is cut at 255 bytes, so it fits in the array behind the 4 leading bytes.
        uint8_t v[4 + 256] = {
            0, 0, uint8_t((msg.errorCode / 100) & 0x7), uint8_t(msg.errorCode % 100)};
        const size_t reason = msg.errorReason.present ? strnlen(msg.errorReason.value, 255) : 0;
        memcpy(v + 4, msg.errorReason.value, reason);
        w.Attribute(kAttrErrorCode, v, 4 + reason);
    }
    if (msg.hasUnknownAttributes) {
        uint8_t v[16];
        // The count is clamped to 0..8 before the loop, because v has room for eight 16-bit types.
        // A negative count yields an empty attribute.
        const int n = msg.unknownAttributeCount < 0
                          ? 0
                          : (msg.unknownAttributeCount > 8 ? 8 : msg.unknownAttributeCount);
        for (int i = 0; i < n; ++i)
            Write16(v + 2 * i, msg.unknownAttributes[i]);
        w.Attribute(kAttrUnknownAttributes, v, size_t(2 * n));
    }
    w.Address(kAttrReflectedFrom, msg.reflectedFrom);
    w.Text(kAttrNonce, msg.nonce);
    w.Text(kAttrRealm, msg.realm);
    if (msg.xorMappedAddress.present) {
        // Works on a copy, since msg is const and keeps the plain address. The XOR mirrors the one
        // in ReadAttribute, so encoding and then parsing returns the same value.
        StunAddressAttribute encoded = msg.xorMappedAddress;
        encoded.value.port ^= uint16_t(kStunMagicCookie >> 16);
        encoded.value.address ^= kStunMagicCookie;
        w.Address(kAttrXorMappedAddress, encoded);
    }
    w.Text(kAttrSoftware, msg.software);
    if (!w.ok() || w.used() - 20 > 0xFFFF)
        return -1;
    // The header goes in last, into the bytes skipped at the start. Its length field excludes the
    // header itself: a message with one 12-byte attribute occupies 32 bytes and states 12.
    Write16(out, msg.type);
    Write16(out + 2, uint16_t(w.used() - 20));
    Write32(out + 4, msg.cookie);
    memcpy(out + 8, msg.id, 12);
    return static_cast<int>(w.used());
}

// Checks the header, then walks the attributes, and one bad attribute rejects the message. On
// false msg may be partly filled, so callers must not read it. A bare 20-byte header without
// attributes is valid.
bool ParseStunMessage(const uint8_t* bytes, size_t length, StunMessage* msg)
{
    if (bytes == nullptr || msg == nullptr)
        return false;
    *msg = StunMessage{};
    if (length < 20) {
        EngineTrace(kTraceWarning, "stun: datagram of %zu bytes is too short, dropped", length);
        return false;
    }
    msg->type = Read16(bytes);
    msg->length = Read16(bytes + 2);
    msg->cookie = Read32(bytes + 4);
    memcpy(msg->id, bytes + 8, 12);
    // The stated length must match the datagram exactly, so extra bytes at the end are refused as
    // well as missing ones.
    if (size_t(msg->length) + 20 != length) {
        EngineTrace(kTraceWarning,
                    "stun: length %u disagrees with the datagram size %zu, dropped",
                    unsigned(msg->length),
                    length);
        return false;
    }
    size_t at = 20;
    while (at < length) {
        if (length - at < 4) {
            EngineTrace(kTraceWarning, "stun: truncated attribute header, dropped");
            return false;
        }
        const uint16_t type = Read16(bytes + at);
        const size_t valueLength = Read16(bytes + at + 2);
        at += 4;
        // Compared with the bytes left instead of adding to at, so the sum cannot overflow. This
        // check is what lets ReadAttribute read valueLength bytes without knowing where the
        // datagram ends.
        if (valueLength > length - at) {
            EngineTrace(kTraceWarning, "stun: attribute 0x%04X runs past the end, dropped", type);
            return false;
        }
        if (!ReadAttribute(type, bytes + at, valueLength, msg)) {
            EngineTrace(kTraceWarning,
                        "stun: attribute 0x%04X of length %zu is malformed, dropped",
                        type,
                        valueLength);
            return false;
        }
        const size_t padded = (valueLength + 3) & ~size_t(3);
        // Steps over the padding but never past the end, so a last attribute without padding is
        // accepted. With a 5-byte value and 5 bytes left, at moves by 5 instead of 8 and the loop
        // ends exactly at length.
        at += padded < length - at ? padded : length - at;
    }
    return true;
}

// Prefers the XORed form, because some NATs rewrite any plain address they find in a payload and
// would falsify MAPPED-ADDRESS. When neither is present, *out is left untouched.
bool StunMappedAddress(const StunMessage& msg, StunAddress* out)
{
    if (msg.xorMappedAddress.present) {
        *out = msg.xorMappedAddress.value;
        return true;
    }
    if (msg.mappedAddress.present) {
        *out = msg.mappedAddress.value;
        return true;
    }
    return false;
}

// Accepts "host" or "host:port", where host is a name or an IPv4 literal. Resolving a name may
// block on the network.
bool ParseStunServer(const char* text, StunAddress* out)
{
    if (out == nullptr)
        return false;
    // Port 0xFFFF marks failure and is overwritten only on success. The accepted range ends at
    // 65534, so a port given in the text cannot be mistaken for the marker.
    out->port = 0xFFFF;
    out->address = 0;
    if (text == nullptr || text[0] == '\0')
        return false;
    char host[256];
    const char* colon = strrchr(text, ':');
    const size_t hostLength = colon != nullptr ? size_t(colon - text) : strlen(text);
    // Refuses an empty host, as in ":3478", and one of 256 bytes or more, which would leave no
    // room for the terminator.
    if (hostLength == 0 || hostLength >= sizeof(host))
        return false;
    memcpy(host, text, hostLength);
    host[hostLength] = '\0';
    uint32_t port = kStunDefaultPort;
    if (colon != nullptr) {
        const char* p = colon + 1;
        // Text after the colon counts as a port only if it is one to five digits; otherwise the
        // default port stays. Five digits reach at most 99999, so value cannot overflow before the
        // range check. Port 80 is a number but below 1024, so it fails the call.
        bool number = *p != '\0' && strlen(p) <= 5;
        uint32_t value = 0;
        for (const char* q = p; number && *q != '\0'; ++q) {
            if (*q < '0' || *q > '9')
                number = false;
            else
                value = value * 10 + uint32_t(*q - '0');
        }
        if (number) {
            if (value < 1024 || value > 65534) {
                EngineTrace(kTraceWarning, "stun: server port %u out of range", unsigned(value));
                return false;
            }
            port = value;
        }
    }
    in_addr literal{};
    if (inet_pton(AF_INET, host, &literal) == 1) {
        out->address = ntohl(literal.s_addr);
    } else {
        addrinfo hints{};
        // Restricting the lookup to IPv4 is what makes the cast of ai_addr to sockaddr_in valid
        // below. The first address found is used.
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_DGRAM;
        addrinfo* found = nullptr;
        if (getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr) {
            EngineTrace(kTraceWarning, "stun: cannot resolve the server %s", host);
            out->address = 0x7F000001;
            return false;
        }
        out->address = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
        freeaddrinfo(found);
    }
    out->port = uint16_t(port);
    return true;
}

// Returns a bound descriptor that the caller must close, or -1. Port 0 lets the kernel pick a free
// port, and interface address 0 binds to all local addresses.
int OpenStunUdpPort(uint16_t port, uint32_t interfaceAddress)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        EngineTrace(kTraceWarning, "stun_udp: socket failed (%s)", strerror(errno));
        return -1;
    }
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(interfaceAddress);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof(sa)) != 0) {
        EngineTrace(
            kTraceInfo, "stun_udp: cannot bind port %u (%s)", unsigned(port), strerror(errno));
        close(fd);
        return -1;
    }
    return fd;
}

// Port 0 selects send on a socket that is already connected, and address is then ignored. With a
// nonzero port, an address of 0 is refused.
bool SendStunUdp(int fd, const uint8_t* bytes, size_t length, uint32_t address, uint16_t port)
{
    if (fd < 0 || bytes == nullptr)
        return false;
    if (address == 0 && port != 0)
        return false;
    ssize_t sent;
    if (port == 0) {
        // MSG_NOSIGNAL makes a broken connection come back as an error instead of raising SIGPIPE.
        sent = send(fd, bytes, length, MSG_NOSIGNAL);
    } else {
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        sa.sin_addr.s_addr = htonl(address);
        sent = sendto(
            fd, bytes, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&sa), sizeof(sa));
    }
    if (sent != static_cast<ssize_t>(length)) {
        EngineTrace(kTraceWarning, "stun_udp: send failed (%s)", strerror(errno));
        return false;
    }
    return true;
}

// On entry *size is the room in buffer, and on success it becomes the datagram's length; on
// failure it is unchanged. waitMs goes straight to poll: 0 only checks, and a negative value waits
// without limit. Both source pointers may be null.
bool ReceiveStunUdp(int fd,
                    uint8_t* buffer,
                    size_t* size,
                    uint32_t* sourceAddress,
                    uint16_t* sourcePort,
                    int waitMs)
{
    if (fd < 0 || buffer == nullptr || size == nullptr || *size < 2)
        return false;
    pollfd p{fd, POLLIN, 0};
    int ready;
    // An interrupted poll starts again with the full waitMs, so signals can make the total wait
    // longer than asked.
    do {
        ready = poll(&p, 1, waitMs);
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) {
        EngineTrace(kTraceInfo, "stun_udp: Connection timeout with stun server!");
        return false;
    }
    if (ready < 0)
        return false;
    sockaddr_in from{};
    socklen_t fromLength = sizeof(from);
    // One byte more than the caller's room: a datagram that fills it was too long.
    const ssize_t got = recvfrom(fd,
                                 buffer,
                                 *size,
                                 MSG_DONTWAIT | MSG_TRUNC,
                                 reinterpret_cast<sockaddr*>(&from),
                                 &fromLength);
    if (got <= 0 || size_t(got) >= *size) {
        if (got > 0)
            EngineTrace(kTraceWarning, "stun_udp: datagram of %zd bytes too long, dropped", got);
        return false;
    }
    *size = size_t(got);
    if (sourceAddress != nullptr)
        *sourceAddress = ntohl(from.sin_addr.s_addr);
    if (sourcePort != nullptr)
        *sourcePort = ntohs(from.sin_port);
    return true;
}

// Blocks while it sends and collects answers. mapped works both ways: its address on entry selects
// the local interface, and the answer to test 1 overwrites it with the public mapping. A null
// pointer for any output is allowed.
NatType DetectNatType(const StunAddress& server,
                      bool* preservesPort,
                      bool* hairpin,
                      uint16_t localPort,
                      StunAddress* mapped)
{
    bool preserves = false;
    bool hairpinSeen = false;
    if (preservesPort != nullptr)
        *preservesPort = false;
    if (hairpin != nullptr)
        *hairpin = false;
    // Two neighbouring local ports, from a random one when none is given
    uint16_t port = localPort;
    if (port == 0) {
        Prng prng;
        port = StunRandomPort(prng.Next());
    }
    // The second socket uses port + 1, which for 0xFFFF would wrap to 0 and ask the kernel for an
    // arbitrary port.
    if (port == 0xFFFF) {
        EngineTrace(kTraceWarning, "stun: port %u leaves no room for its pair", unsigned(port));
        return kNatFailure;
    }
    const uint32_t interface = mapped != nullptr ? mapped->address : 0;
    const int fd1 = OpenStunUdpPort(port, interface);
    if (fd1 < 0)
        return kNatFailure;
    const int fd2 = OpenStunUdpPort(uint16_t(port + 1), interface);
    if (fd2 < 0) {
        close(fd1);
        return kNatFailure;
    }
    // The requests of tests 1, 2, 3, 10 and 11, each with one id for all its sends.
    StunMessage requests[5];
    const int numbers[5] = {1, 2, 3, 10, 11};
    for (int i = 0; i < 5; ++i) {
        bool changePort = false;
        bool changeIp = false;
        FlagsOfTest(numbers[i], &changePort, &changeIp);
        BuildStunBindingRequest(&requests[i], nullptr, changePort, changeIp, uint8_t(numbers[i]));
    }
    bool answered1 = false, answered2 = false, answered3 = false, answered10 = false;
    bool answered11 = false;
    bool mappingSame = false;
    StunAddress mapping1{};
    StunAddress otherServer{};  // CHANGED-ADDRESS of test 1; address 0: not known
    // Send and resend the tests for at most 5 s, until the answers are in.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
    int timeouts = 0;
    bool failed = false;
    while (Clock::now() < deadline && timeouts <= 2) {
        pollfd p[2] = {{fd1, POLLIN, 0}, {fd2, POLLIN, 0}};
        // The first poll does not wait, times out at once and so triggers the first sends; later
        // polls wait up to 500 ms. If nothing answers, there are two rounds of three sends at 10
        // ms each plus two waits, about 1.06 s in all, well before the deadline.
        const int wait = timeouts == 0 ? 0 : std::min(500, RemainingMs(deadline));
        const int ready = poll(p, 2, wait);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            EngineTrace(kTraceError, "stun: poll failed (%s)", strerror(errno));
            failed = true;
            break;
        }
        if (ready > 0) {
            for (const pollfd& one : p) {
                // A socket reporting an error is read too, since the failed receive takes the
                // pending error off it; otherwise poll would report it again immediately.
                if ((one.revents & (POLLIN | POLLERR)) == 0)
                    continue;
                uint8_t buffer[kStunMaxMessage];
                size_t size = sizeof(buffer);
                uint32_t from = 0;
                uint16_t fromPort = 0;
                // A wait of 0 is enough because poll has already reported the socket.
                if (!ReceiveStunUdp(one.fd, buffer, &size, &from, &fromPort, 0))
                    continue;
                StunMessage answer;
                if (!ParseStunMessage(buffer, size, &answer))
                    continue;
                int test = -1;
                for (int i = 0; i < 5; ++i)
                    if (IsAnswerTo(answer, requests[i].id))
                        test = numbers[i];
                if (test < 0) {
                    EngineTrace(kTraceInfo,
                                "stun: datagram from 0x%X:%u answers no request, dropped",
                                from,
                                unsigned(fromPort));
                    continue;
                }
                StunAddress m{};
                const bool hasMapping = StunMappedAddress(answer, &m);
                switch (test) {
                case 1:
                    // A repeated answer, such as one to a resent request, must not replace the
                    // first mapping. An answer without a mapping is ignored, so test 1 stays open
                    // and is sent again.
                    if (answered1 || !hasMapping)
                        break;
                    answered1 = true;
                    mapping1 = m;
                    // Compares the public port with the port of fd1, which sent test 1.
                    preserves = m.port == port;
                    if (answer.changedAddress.present)
                        otherServer = answer.changedAddress.value;
                    if (mapped != nullptr)
                        *mapped = m;
                    // Tests 10 and 11 need the results of test 1. Resetting the count makes the
                    // next idle poll return at once and send them, and gives them two rounds of
                    // their own.
                    timeouts = 0;
                    break;
                case 2: answered2 = true; break;
                case 3: answered3 = true; break;
                case 10:
                    if (answered10 || !hasMapping)
                        break;
                    answered10 = true;
                    // mapping1 is already set here, since test 10 is sent only after test 1 was
                    // answered. A different address or port means that the NAT chose a new mapping
                    // for the new destination.
                    mappingSame = m.address == mapping1.address && m.port == mapping1.port;
                    break;
                case 11:
                    hairpinSeen = true;
                    answered11 = true;
                    break;
                default: break;
                }
            }
            // Pending datagrams are drained before anything is counted as a time-out, so answers
            // already queued prevent needless resends.
            continue;
        }
        // A time-out: count it and send every test still missing.
        ++timeouts;
        if (timeouts > 2)
            break;
        if (!answered1)
            SendTest(fd1, server, requests[0]);
        // Goes from the same socket as test 1 to the server's other address, so the two mappings
        // differ only if the NAT maps by destination. Without CHANGED-ADDRESS the test is skipped.
        if (answered1 && !answered10 && otherServer.address != 0)
            SendTest(fd1, StunAddress{server.port, otherServer.address}, requests[3]);
        // Tests 2 and 3 use fd2, which sends to the main server address alone. Test 10 contacts
        // the other address from fd1 and could open the NAT's filter for it, so sharing that
        // socket would falsify the result of test 2.
        if (!answered2)
            SendTest(fd2, server, requests[1]);
        if (!answered3)
            SendTest(fd2, server, requests[2]);
        if (answered1 && !answered11 && mapping1.address != 0)
            SendTest(fd1, mapping1, requests[4]);
    }
    close(fd1);
    close(fd2);
    if (failed)
        return kNatFailure;
    if (preservesPort != nullptr)
        *preservesPort = preserves;
    if (hairpin != nullptr)
        *hairpin = hairpinSeen;
    // The output flags have been stored by now, and both are meaningful only together with the
    // type returned.
    if (!answered1)
        return kNatBlocked;
    bool local = false;
    // Binding to the mapped address normally succeeds only if this machine owns it. Port 0 avoids
    // a conflict with ports in use, and the socket is closed straight away.
    const int probe = OpenStunUdpPort(0, mapping1.address);
    if (probe >= 0) {
        local = true;
        close(probe);
    }
    // The type from the tests answered: a mapped address of this machine means no NAT.
    if (local)
        return answered2 ? kNatOpen : kNatSymmetricFirewall;
    // The order of these checks matters. An answer from an address never contacted proves the most
    // open filter, so it is tested first. Then comes the mapping comparison, and only for a stable
    // mapping does test 3 separate filtering by address from filtering by address and port.
    if (answered2)
        return kNatFullCone;
    if (answered10 && !mappingSame)
        return kNatSymmetric;
    if (answered3)
        return kNatRestrictedCone;
    return kNatPortRestrictedCone;
}

// Returns 0 once a matching answer with a mapping arrives, otherwise -1. On failure mapped and
// changed are untouched, but local->port may already be set. Without a shared socket, local
// supplies the interface address and the wanted port, where 0 means a random one.
int RunStunTest(const StunAddress& server,
                int testNumber,
                StunAddress* local,
                StunAddress* mapped,
                StunAddress* changed,
                int socketFd)
{
    bool changePort = false;
    bool changeIp = false;
    if (!FlagsOfTest(testNumber, &changePort, &changeIp))
        return -1;
    int fd;
    if (socketFd >= 0) {
        // The duplicate refers to the same socket and the same port, so the test sees the mapping
        // the media traffic has. Closing it at the end leaves the caller's descriptor open.
        fd = fcntl(socketFd, F_DUPFD_CLOEXEC, 0);
        if (fd < 0) {
            EngineTrace(kTraceWarning, "stun: cannot share the media socket (%s)", strerror(errno));
            return -1;
        }
        if (local != nullptr)
            local->port = BoundPort(fd);
    } else {
        uint16_t port = local != nullptr ? local->port : 0;
        if (port == 0) {
            Prng prng;
            port = StunRandomPort(prng.Next());
        }
        fd = OpenStunUdpPort(port, local != nullptr ? local->address : 0);
        if (fd < 0) {
            EngineTrace(
                kTraceWarning, "stun: cannot open port %u for the binding test", unsigned(port));
            return -1;
        }
        if (local != nullptr)
            local->port = port;
    }
    StunMessage request;
    BuildStunBindingRequest(&request, nullptr, changePort, changeIp, uint8_t(testNumber));
    int result = -1;
    if (SendTest(fd, server, request)) {
        // The request is sent once and not repeated here, so a lost datagram shows up as -1 after
        // about one second.
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(1);
        for (;;) {
            // The wait is recomputed on each pass, so unrelated datagrams use up the second
            // instead of restarting it. Once it reaches 0, queued datagrams are still read without
            // waiting, and the first failed receive ends the loop.
            const int wait = RemainingMs(deadline);
            uint8_t buffer[kStunMaxMessage];
            size_t size = sizeof(buffer);
            if (!ReceiveStunUdp(fd, buffer, &size, nullptr, nullptr, wait)) {
                if (wait == 0)
                    break;
                continue;  // a datagram too long or an error: go on to the bound
            }
            StunMessage answer;
            if (!ParseStunMessage(buffer, size, &answer) || !IsAnswerTo(answer, request.id))
                continue;
            StunAddress m{};
            if (!StunMappedAddress(answer, &m))
                continue;
            if (mapped != nullptr)
                *mapped = m;
            if (changed != nullptr)
                *changed =
                    answer.changedAddress.present ? answer.changedAddress.value : StunAddress{};
            result = 0;
            break;
        }
    }
    close(fd);
    return result;
}
