// The traffic class (DSCP and ECN byte) a loopback receiver sees on a datagram, for the tests of
// the sockets' QoS marks.
#pragma once

#include <cstdint>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>

// Waits up to ms for one datagram on fd (a socket with IP_RECVTOS or IPV6_RECVTCLASS set) and
// returns the traffic class the kernel reports for it, or -1.
inline int ReceivedTrafficClass(int fd, int family, int ms = 2000)
{
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, ms) != 1)
        return -1;
    uint8_t data[64];
    iovec io{data, sizeof data};
    alignas(cmsghdr) uint8_t control[128];
    msghdr m{};
    m.msg_iov = &io;
    m.msg_iovlen = 1;
    m.msg_control = control;
    m.msg_controllen = sizeof control;
    if (::recvmsg(fd, &m, 0) < 0)
        return -1;
    for (cmsghdr* c = CMSG_FIRSTHDR(&m); c != nullptr; c = CMSG_NXTHDR(&m, c)) {
        if (family == AF_INET && c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_TOS)
            return *CMSG_DATA(c);
        if (family == AF_INET6 && c->cmsg_level == IPPROTO_IPV6 && c->cmsg_type == IPV6_TCLASS) {
            int v;
            std::memcpy(&v, CMSG_DATA(c), sizeof v);
            return v;
        }
    }
    return -1;
}
