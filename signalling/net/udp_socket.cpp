// UDP media sockets over POSIX and the lock-free send table.
// Threads: see udp_socket.h. SendAll is the only code here that runs on the sending threads
// (encode worker, audio input thread); it touches two atomics and calls sendto.
#include "net/udp_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <unistd.h>

namespace net {

const char* UdpStatusText(int status)
{
    switch (status) {
    case kUdpOk: return "ok";
    case kUdpBadArgument: return "bad argument";
    case kUdpSocketFailed: return "cannot create a socket";
    case kUdpBindFailed: return "cannot bind the socket";
    case kUdpNoPort: return "no free local port";
    case kUdpWouldBlock: return "would block";
    case kUdpTooLong: return "datagram longer than the buffer";
    case kUdpReceiveFailed: return "receive failed";
    case kUdpSendFailed: return "send failed";
    case kUdpNotOpen: return "socket not open";
    case kUdpOptionFailed: return "socket option failed";
    case kUdpJoinFailed: return "multicast membership failed";
    default: return "unknown UDP status";
    }
}

// --- SocketAddress ---

SocketAddress SocketAddress::Ipv4(uint32_t hostOrder, uint16_t port)
{
    SocketAddress a;
    a.storage_.v4.sin_family = AF_INET;
    a.storage_.v4.sin_addr.s_addr = htonl(hostOrder);
    a.storage_.v4.sin_port = htons(port);
    return a;
}

SocketAddress SocketAddress::Ipv6(const uint8_t bytes[16], uint16_t port, uint32_t scope)
{
    SocketAddress a;
    a.storage_.v6.sin6_family = AF_INET6;
    std::memcpy(a.storage_.v6.sin6_addr.s6_addr, bytes, 16);
    a.storage_.v6.sin6_port = htons(port);
    a.storage_.v6.sin6_scope_id = scope;
    return a;
}

SocketAddress SocketAddress::FromText(const char* text, uint16_t port)
{
    SocketAddress a;
    if (text == nullptr)
        return a;
    in_addr v4;
    in6_addr v6;
    if (inet_pton(AF_INET, text, &v4) == 1) {
        a.storage_.v4.sin_family = AF_INET;
        a.storage_.v4.sin_addr = v4;
        a.storage_.v4.sin_port = htons(port);
    } else if (inet_pton(AF_INET6, text, &v6) == 1) {
        a.storage_.v6.sin6_family = AF_INET6;
        a.storage_.v6.sin6_addr = v6;
        a.storage_.v6.sin6_port = htons(port);
    }
    return a;
}

SocketAddress SocketAddress::FromSockaddr(const sockaddr* sa, socklen_t length)
{
    SocketAddress a;
    if (sa == nullptr)
        return a;
    if (sa->sa_family == AF_INET && length >= socklen_t(sizeof(sockaddr_in)))
        std::memcpy(&a.storage_.v4, sa, sizeof(sockaddr_in));
    else if (sa->sa_family == AF_INET6 && length >= socklen_t(sizeof(sockaddr_in6)))
        std::memcpy(&a.storage_.v6, sa, sizeof(sockaddr_in6));
    return a;
}

uint16_t SocketAddress::port() const
{
    if (family() == AF_INET)
        return ntohs(storage_.v4.sin_port);
    if (family() == AF_INET6)
        return ntohs(storage_.v6.sin6_port);
    return 0;
}

void SocketAddress::SetPort(uint16_t port)
{
    if (family() == AF_INET)
        storage_.v4.sin_port = htons(port);
    else if (family() == AF_INET6)
        storage_.v6.sin6_port = htons(port);
}

void SocketAddress::ToText(char* text, int capacity) const
{
    if (text == nullptr || capacity <= 0)
        return;
    text[0] = '\0';
    const void* address = nullptr;
    if (family() == AF_INET)
        address = &storage_.v4.sin_addr;
    else if (family() == AF_INET6)
        address = &storage_.v6.sin6_addr;
    if (address == nullptr || inet_ntop(family(), address, text, socklen_t(capacity)) == nullptr)
        text[0] = '\0';
}

bool SocketAddress::IsMulticast() const
{
    if (family() == AF_INET)
        return (ntohl(storage_.v4.sin_addr.s_addr) >> 28) == 0xE;
    if (family() == AF_INET6)
        return storage_.v6.sin6_addr.s6_addr[0] == 0xFF;
    return false;
}

socklen_t SocketAddress::length() const
{
    if (family() == AF_INET)
        return sizeof(sockaddr_in);
    if (family() == AF_INET6)
        return sizeof(sockaddr_in6);
    return 0;
}

bool SocketAddress::operator==(const SocketAddress& other) const
{
    if (family() != other.family())
        return false;
    if (family() == AF_INET)
        return storage_.v4.sin_port == other.storage_.v4.sin_port &&
               storage_.v4.sin_addr.s_addr == other.storage_.v4.sin_addr.s_addr;
    if (family() == AF_INET6)
        return storage_.v6.sin6_port == other.storage_.v6.sin6_port &&
               storage_.v6.sin6_scope_id == other.storage_.v6.sin6_scope_id &&
               std::memcmp(&storage_.v6.sin6_addr, &other.storage_.v6.sin6_addr, 16) == 0;
    return true;  // two empty addresses
}

// --- UdpSocket ---

UdpSocket::~UdpSocket()
{
    Close();
}

void UdpSocket::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    family_ = 0;
}

int UdpSocket::Open(const SocketAddress& local, UdpShareMode mode)
{
    Close();
    const int family = local.family();
    if (family != AF_INET && family != AF_INET6)
        return kUdpBadArgument;
    const int fd = ::socket(family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0)
        return kUdpSocketFailed;
    const int one = 1;
    // Without V6ONLY an IPv6 socket on a port also takes IPv4 on it, and the IPv4 socket of a
    // listener on the same port would fail to bind.
    if (family == AF_INET6 && setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one) != 0) {
        ::close(fd);
        return kUdpOptionFailed;
    }
    if (mode == UdpShareMode::kShareAddress &&
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0) {
        ::close(fd);
        return kUdpOptionFailed;
    }
    if (::bind(fd, local.sa(), local.length()) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EADDRINUSE || error == EACCES ? kUdpNoPort : kUdpBindFailed;
    }
    fd_ = fd;
    family_ = family;
    return kUdpOk;
}

int UdpSocket::OpenSearching(const SocketAddress& local, int step, UdpShareMode mode)
{
    if (step <= 0)
        return kUdpBadArgument;
    SocketAddress at = local;
    // int: the port may step past 65535, which ends the search.
    for (int port = local.port(); port <= 65535; port += step) {
        at.SetPort(uint16_t(port));
        const int status = Open(at, mode);
        if (status != kUdpNoPort)
            return status;  // bound, or an error another port cannot mend
        if (port == 0)
            break;
    }
    return kUdpNoPort;
}

SocketAddress UdpSocket::LocalAddress() const
{
    if (fd_ < 0)
        return SocketAddress();
    sockaddr_in6 sa{};
    socklen_t length = sizeof sa;
    if (getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &length) != 0)
        return SocketAddress();
    return SocketAddress::FromSockaddr(reinterpret_cast<sockaddr*>(&sa), length);
}

int UdpSocket::ReceiveFrom(uint8_t* buffer, int capacity, SocketAddress* from)
{
    if (fd_ < 0)
        return kUdpNotOpen;
    if (buffer == nullptr || capacity <= 0)
        return kUdpBadArgument;
    sockaddr_in6 sa{};
    socklen_t length = sizeof sa;
    // MSG_TRUNC: the result is the datagram's real length even when it did not fit, so a longer
    // one is seen and dropped whole instead of being passed on cut.
    const ssize_t n = ::recvfrom(fd_,
                                 buffer,
                                 size_t(capacity),
                                 MSG_DONTWAIT | MSG_TRUNC,
                                 reinterpret_cast<sockaddr*>(&sa),
                                 &length);
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return kUdpWouldBlock;
        return kUdpReceiveFailed;
    }
    if (n > capacity)
        return kUdpTooLong;
    if (from != nullptr)
        *from = SocketAddress::FromSockaddr(reinterpret_cast<sockaddr*>(&sa), length);
    return int(n);
}

int UdpSocket::SendTo(const uint8_t* data, int length, const SocketAddress& to)
{
    if (fd_ < 0)
        return kUdpNotOpen;
    if ((data == nullptr && length != 0) || length < 0 || length > kMaxUdpPayload ||
        to.family() != family_)
        return kUdpBadArgument;
    const ssize_t n =
        ::sendto(fd_, data, size_t(length), MSG_DONTWAIT | MSG_NOSIGNAL, to.sa(), to.length());
    if (n < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK ? kUdpWouldBlock : kUdpSendFailed;
    return int(n);
}

int UdpSocket::SetTrafficClass(int tos)
{
    if (fd_ < 0)
        return kUdpNotOpen;
    if (tos < 0 || tos > 255)
        return kUdpBadArgument;
    const int rc = family_ == AF_INET6
                       ? setsockopt(fd_, IPPROTO_IPV6, IPV6_TCLASS, &tos, sizeof tos)
                       : setsockopt(fd_, IPPROTO_IP, IP_TOS, &tos, sizeof tos);
    if (rc != 0)
        return kUdpOptionFailed;
    // IP_TOS also rewrites the priority (from the old TOS bits, which a DSCP leaves 0), so the
    // priority is set after it. 6 is the highest a user may set without privileges, and the
    // default queueing discipline sends it first.
    const int priority = tos != 0 ? 6 : 0;
    if (setsockopt(fd_, SOL_SOCKET, SO_PRIORITY, &priority, sizeof priority) != 0)
        return kUdpOptionFailed;
    return kUdpOk;
}

int UdpSocket::TrafficClass(int* tos) const
{
    if (fd_ < 0)
        return kUdpNotOpen;
    if (tos == nullptr)
        return kUdpBadArgument;
    int value = 0;
    socklen_t length = sizeof value;
    const int rc = family_ == AF_INET6 ? getsockopt(fd_, IPPROTO_IPV6, IPV6_TCLASS, &value, &length)
                                       : getsockopt(fd_, IPPROTO_IP, IP_TOS, &value, &length);
    if (rc != 0)
        return kUdpOptionFailed;
    *tos = value & 0xFF;
    return kUdpOk;
}

int UdpSocket::SetSendBufferSize(int bytes)
{
    if (fd_ < 0)
        return kUdpNotOpen;
    if (bytes <= 0)
        return kUdpBadArgument;
    return setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes) == 0 ? kUdpOk
                                                                             : kUdpOptionFailed;
}

int UdpSocket::GroupRequest(const SocketAddress& group, int interfaceIndex, bool join)
{
    if (fd_ < 0)
        return kUdpNotOpen;
    if (group.family() != family_ || !group.IsMulticast() || interfaceIndex < 0)
        return kUdpBadArgument;
    int rc;
    if (family_ == AF_INET) {
        ip_mreqn request{};
        request.imr_multiaddr = reinterpret_cast<const sockaddr_in*>(group.sa())->sin_addr;
        request.imr_ifindex = interfaceIndex;
        rc = setsockopt(fd_,
                        IPPROTO_IP,
                        join ? IP_ADD_MEMBERSHIP : IP_DROP_MEMBERSHIP,
                        &request,
                        sizeof request);
    } else {
        ipv6_mreq request{};
        request.ipv6mr_multiaddr = reinterpret_cast<const sockaddr_in6*>(group.sa())->sin6_addr;
        request.ipv6mr_interface = unsigned(interfaceIndex);
        rc = setsockopt(
            fd_, IPPROTO_IPV6, join ? IPV6_JOIN_GROUP : IPV6_LEAVE_GROUP, &request, sizeof request);
    }
    return rc == 0 ? kUdpOk : kUdpJoinFailed;
}

int UdpSocket::JoinGroup(const SocketAddress& group, int interfaceIndex)
{
    return GroupRequest(group, interfaceIndex, true);
}

int UdpSocket::LeaveGroup(const SocketAddress& group, int interfaceIndex)
{
    return GroupRequest(group, interfaceIndex, false);
}

// --- UdpSendTable ---

void UdpSendTable::WaitUntilUnused(const Copy& c) const
{
    // A sender inside a copy is between two atomics around a few non-blocking sendto calls.
    while (c.users.load() != 0)
        sched_yield();
}

void UdpSendTable::Publish(const UdpDestination* list, int count, bool alwaysSend)
{
    const int old = current_.load();
    Copy& next = copies_[1 - old];
    // A sender that read current_ while this copy was current two publishes ago may still be
    // inside it.
    WaitUntilUnused(next);
    if (count < 0 || list == nullptr)
        count = 0;
    if (count > kMaxDestinations) {
        counters.overflow.fetch_add(uint64_t(count - kMaxDestinations), std::memory_order_relaxed);
        count = kMaxDestinations;
    }
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        if (list[i].fd >= 0 && list[i].to.family() != 0)
            next.list[kept++] = list[i];
    }
    next.count = kept;
    next.alwaysSend = alwaysSend;
    current_.store(1 - old);  // seq_cst: publishes the list, the count and the flag
    // Senders that entered the old copy before the switch leave it after at most one pass;
    // once they have, no descriptor that only the old copy listed is in use.
    WaitUntilUnused(copies_[old]);
}

int UdpSendTable::SendAll(const uint8_t* data, int length, bool open)
{
    if ((data == nullptr && length != 0) || length < 0 || length > kMaxUdpPayload) {
        counters.refused.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }
    // Enter the current copy: count ourselves in, then check that it is still current. If the
    // writer switched in between, it may be rewriting that copy: leave and try the new one. The
    // writer switches only on a change of sockets or peers, so this loop turns once at most in
    // practice.
    Copy* c;
    for (;;) {
        const int i = current_.load();
        c = &copies_[i];
        c->users.fetch_add(1);
        if (current_.load() == i)
            break;
        c->users.fetch_sub(1);
    }
    int sent = 0;
    if (open || c->alwaysSend) {
        for (int k = 0; k < c->count; ++k) {
            const UdpDestination& d = c->list[k];
            const ssize_t n = ::sendto(
                d.fd, data, size_t(length), MSG_DONTWAIT | MSG_NOSIGNAL, d.to.sa(), d.to.length());
            if (n == ssize_t(length))
                ++sent;
            else
                counters.failed.fetch_add(1, std::memory_order_relaxed);
        }
    }
    c->users.fetch_sub(1);  // seq_cst: our reads of the copy end here
    if (sent > 0)
        counters.sent.fetch_add(uint64_t(sent), std::memory_order_relaxed);
    return sent;
}

int UdpSendTable::Count() const
{
    // The writer's thread only: no other thread writes a copy, so the plain read is safe there.
    return copies_[current_.load()].count;
}

}  // namespace net
