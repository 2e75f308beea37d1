// A UDP socket of the test's own on loopback: bound to 127.0.0.1 at a port the kernel picks and
// kept open, so a raw peer, sink or registrar written in the test holds its port from the start.
// Header-only, so that any test executable can use it.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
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
