// A UDP socket of the test's own on loopback: bound to 127.0.0.1 at a port the kernel picks and
// kept open, so a raw peer, sink or registrar written in the test holds its port from the start;
// and a receive that gives the kernel's receive time of a datagram, which a busy test process
// does not move. Header-only, so that any test executable can use it.
#pragma once

#include <arpa/inet.h>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

// The socket (close-on-exec), with its port in *port; -1 and *port 0 when it cannot be had. The
// caller closes it.
inline int OpenLoopbackUdp(int* port)
{
    *port = 0;
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(a);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        close(fd);
        return -1;
    }
    *port = ntohs(a.sin_port);
    return fd;
}

// Receives one datagram into buf (at most bytes) as recvmsg with flags does, and the kernel's
// receive time of it into *stampNs ([ns], CLOCK_REALTIME) as SO_TIMESTAMPNS, which the caller
// turned on, reports it; *stampNs stays as it was when the kernel gave none.
inline ssize_t RecvStamped(int fd, void* buf, size_t bytes, int flags, int64_t* stampNs)
{
    alignas(cmsghdr) char control[256];
    iovec v{buf, bytes};
    msghdr m{};
    m.msg_iov = &v;
    m.msg_iovlen = 1;
    m.msg_control = control;
    m.msg_controllen = sizeof control;
    const ssize_t n = recvmsg(fd, &m, flags);
    if (n < 0)
        return n;
    for (cmsghdr* h = CMSG_FIRSTHDR(&m); h != nullptr; h = CMSG_NXTHDR(&m, h))
        if (h->cmsg_level == SOL_SOCKET && h->cmsg_type == SCM_TIMESTAMPNS) {
            timespec ts;
            std::memcpy(&ts, CMSG_DATA(h), sizeof ts);
            *stampNs = int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
        }
    return n;
}
