// UDP media sockets over POSIX: one socket per address family, non-blocking, with the traffic
// class set per socket, and a send table that the sending threads read without a lock.
//
// Threads: a UdpSocket may be read by one thread (ReceiveFrom) while others send on it (SendTo):
// the kernel serialises the two. Open, Close, the options and the destructor belong to the
// owner's thread, and only after no other thread uses the socket any more (UdpSendTable's
// Publish says when that is for senders).
// UdpSendTable: Publish by one writer at a time (the caller serialises writers); SendAll from any
// number of threads. SendAll never waits, locks or allocates.
#pragma once

#include <atomic>
#include <cstdint>
#include <netinet/in.h>
#include <sys/socket.h>

namespace net {

enum UdpStatus {
    kUdpOk = 0,
    kUdpBadArgument = -1,    // null pointer, length out of range, wrong family
    kUdpSocketFailed = -2,   // socket() failed
    kUdpBindFailed = -3,     // bind() failed for a reason other than a port in use
    kUdpNoPort = -4,         // no free port up to 65535
    kUdpWouldBlock = -5,     // nothing pending / the send buffer is full
    kUdpTooLong = -6,        // the datagram was longer than the buffer; it is consumed and lost
    kUdpReceiveFailed = -7,  // recvfrom() failed otherwise
    kUdpSendFailed = -8,     // sendto() failed otherwise
    kUdpNotOpen = -9,        // the socket is closed
    kUdpOptionFailed = -10,  // setsockopt()/getsockopt() failed
    kUdpJoinFailed = -11,    // joining or leaving a multicast group failed
};
// Never null.
const char* UdpStatusText(int status);

// The largest UDP payload over IPv4: 65535 - 20 (IP header) - 8 (UDP header).
constexpr int kMaxUdpPayload = 65507;

// An IPv4 or IPv6 address with a port, as the socket calls take it. family() 0 = none.
class SocketAddress {
public:
    SocketAddress() = default;
    // hostOrder: the IPv4 address as a number (127.0.0.1 = 0x7F000001).
    static SocketAddress Ipv4(uint32_t hostOrder, uint16_t port);
    // bytes: the 16 address bytes in network order; scope: the interface index of a link-local
    // address, else 0.
    static SocketAddress Ipv6(const uint8_t bytes[16], uint16_t port, uint32_t scope = 0);
    // A numeric address text ("127.0.0.1", "::1"); family() 0 when it is not one.
    static SocketAddress FromText(const char* text, uint16_t port);
    // From what recvfrom or getsockname filled in; family() 0 for any other family.
    static SocketAddress FromSockaddr(const sockaddr* sa, socklen_t length);

    int family() const { return storage_.sa.sa_family; }  // AF_INET, AF_INET6 or 0
    uint16_t port() const;
    void SetPort(uint16_t port);
    // The numeric address text without port, brackets or scope; "" without an address.
    // capacity >= 46 (INET6_ADDRSTRLEN) always fits.
    void ToText(char* text, int capacity) const;
    bool IsMulticast() const;

    const sockaddr* sa() const { return &storage_.sa; }
    socklen_t length() const;
    // Same family, address, port (and IPv6 scope).
    bool operator==(const SocketAddress& other) const;
    bool operator!=(const SocketAddress& other) const { return !(*this == other); }

private:
    union Storage {
        sockaddr sa;
        sockaddr_in v4;
        sockaddr_in6 v6;
    } storage_{};
};

enum class UdpShareMode {
    kDontShareAddress,  // no address reuse: a port held by anyone else fails
    kShareAddress,      // SO_REUSEADDR: several receivers of one multicast group and port
};

class UdpSocket {
public:
    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Creates a non-blocking socket of local's family and binds it to local. IPv6 sockets are
    // IPv6 only, so an IPv4 and an IPv6 socket can hold the same port. Closes an open socket
    // first. kUdpBindFailed or kUdpNoPort (port in use) leave the socket closed.
    int Open(const SocketAddress& local, UdpShareMode mode);
    // Open at local's port, and on a port in use at port + step, + 2 step... up to 65535.
    // Port 0 means any free port (one attempt). A bind error other than a port in use ends the
    // search at once (kUdpBindFailed): another port cannot help.
    int OpenSearching(const SocketAddress& local, int step, UdpShareMode mode);
    void Close();

    bool IsOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    int family() const { return family_; }
    // The bound address and port (getsockname); family() 0 when closed.
    SocketAddress LocalAddress() const;
    uint16_t LocalPort() const { return LocalAddress().port(); }

    // One pending datagram into buffer. Returns its length (0 for an empty datagram),
    // kUdpWouldBlock when nothing is pending, kUdpTooLong when it was longer than capacity (the
    // datagram is consumed whole; nothing of it is kept), or another negative status.
    // from may be null.
    int ReceiveFrom(uint8_t* buffer, int capacity, SocketAddress* from);
    // Sends without blocking. Returns length, kUdpWouldBlock when the send buffer is full, or
    // another negative status.
    int SendTo(const uint8_t* data, int length, const SocketAddress& to);

    // The IP traffic class byte (DSCP << 2) of outgoing datagrams: IP_TOS on IPv4, IPV6_TCLASS
    // on IPv6; 0 = unmarked. Also sets the socket priority the local queueing uses (6, the
    // interactive band, for a marked socket; 0 for an unmarked one). Needs no privileges.
    int SetTrafficClass(int tos);
    // Reads back IP_TOS / IPV6_TCLASS into *tos.
    int TrafficClass(int* tos) const;
    int SetSendBufferSize(int bytes);
    // group: an IPv4 or IPv6 multicast address of the socket's family. interfaceIndex 0 lets
    // the kernel choose (the route to the group).
    int JoinGroup(const SocketAddress& group, int interfaceIndex);
    int LeaveGroup(const SocketAddress& group, int interfaceIndex);

private:
    int GroupRequest(const SocketAddress& group, int interfaceIndex, bool join);

    int fd_ = -1;
    int family_ = 0;
};

// One destination of every sent datagram: a socket (its descriptor) and a peer.
struct UdpDestination {
    int fd = -1;
    SocketAddress to;
};

struct UdpSendCounters {
    std::atomic<uint64_t> sent{0};      // datagrams handed to the kernel, one per destination
    std::atomic<uint64_t> failed{0};    // sendto errors, full send buffers included
    std::atomic<uint64_t> refused{0};   // SendAll calls with a bad length
    std::atomic<uint64_t> overflow{0};  // destinations left out of a table that was full
};

// The list of destinations the sending threads walk, published whole by the owner of the
// sockets. Two copies: the senders read the current one, the writer fills the other and then
// switches. Each copy counts the senders inside it, so the writer knows when nobody reads an old
// copy any more: after Publish returns, no sender uses a descriptor that the new table does not
// list, and the caller may close it.
class UdpSendTable {
public:
    static constexpr int kMaxDestinations = 128;

    // Writer. Replaces the table (count above kMaxDestinations: the rest are left out and
    // counted; entries without a descriptor or an address are skipped). alwaysSend: SendAll ignores its open argument (a protocol that sends in every
    // call state). Waits until no sender is inside the copy it overwrites and then until none
    // is inside the copy it retires: at most one SendAll of each sending thread, which never
    // blocks.
    void Publish(const UdpDestination* list, int count, bool alwaysSend);
    void Clear() { Publish(nullptr, 0, false); }

    // Any thread. Sends data to every destination when open (or alwaysSend) is true. Returns
    // the number of destinations that took the datagram. Never waits, locks or allocates.
    int SendAll(const uint8_t* data, int length, bool open);
    // The writer's thread only: destinations in the current table.
    int Count() const;

    UdpSendCounters counters;

private:
    struct Copy {
        UdpDestination list[kMaxDestinations];
        int count = 0;
        bool alwaysSend = false;
        std::atomic<int> users{0};  // senders inside this copy
    };
    void WaitUntilUnused(const Copy& c) const;

    Copy copies_[2];
    // Index of the copy senders read. seq_cst throughout (with users): a sender's users
    // increment and its re-check of current_ cannot pass the writer's switch and users check.
    std::atomic<int> current_{0};
};

}  // namespace net
