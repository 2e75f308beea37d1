// A SIP peer scripted by a test: one UDP socket on a loopback address that sends raw messages and
// reads what comes back, the readers of a message's status, method and headers its checks use,
// and the responses it sends.
// Header-only, so that any test executable can use it.
#pragma once

#include <arpa/inet.h>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace rawsip {

// The socket is bound to ip at a port the kernel picks (port stays 0 when that fails) and is
// kept open until the peer goes.
struct RawPeer {
    int fd = -1;
    int port = 0;
    std::string ip;

    explicit RawPeer(const std::string& address = "127.0.0.1") : ip(address)
    {
        fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, ip.c_str(), &a.sin_addr);
        socklen_t len = sizeof(a);
        const int buf = 4 << 20;  // a burst of answers waits here while the test reads
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buf, sizeof(buf));
        if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
    }
    ~RawPeer() { close(fd); }
    RawPeer(const RawPeer&) = delete;
    RawPeer& operator=(const RawPeer&) = delete;

    // One datagram to 127.0.0.1:toPort.
    void Send(int toPort, const std::string& text) const
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(toPort));
        sendto(fd, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    }

    // The next datagram within ms; empty when none came.
    std::string Recv(int ms) const
    {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0)
            return {};
        static thread_local char buf[65536];
        const ssize_t n = recv(fd, buf, sizeof(buf), 0);
        return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
    }
};

// The status of a response; 0 for a request.
inline int StatusOf(const std::string& m)
{
    return m.compare(0, 8, "SIP/2.0 ") == 0 ? atoi(m.c_str() + 8) : 0;
}

// The value of the first header name, written "Name: value" (as the project's SIP library
// writes it); empty when absent.
inline std::string HeaderOf(const std::string& msg, const std::string& name)
{
    const size_t at = msg.find("\r\n" + name + ": ");
    if (at == std::string::npos)
        return {};
    const size_t from = at + name.size() + 4;
    return msg.substr(from, msg.find("\r\n", from) - from);
}

// The method of a request ("SIP/2.0" for a response).
inline std::string MethodOf(const std::string& m)
{
    return m.substr(0, m.find(' '));
}

// A response to request with status: its (first) Via, From, Call-ID and CSeq, and its To with
// tag added when it has none; headers (whole lines, each ending in CRLF) and body follow.
inline std::string Response(const std::string& request,
                            int status,
                            const std::string& tag,
                            const std::string& headers = "",
                            const std::string& body = "")
{
    std::string to = HeaderOf(request, "To");
    if (to.find(";tag=") == std::string::npos)
        to += ";tag=" + tag;
    return "SIP/2.0 " + std::to_string(status) + " Answer\r\nVia: " + HeaderOf(request, "Via") +
           "\r\nFrom: " + HeaderOf(request, "From") + "\r\nTo: " + to +
           "\r\nCall-ID: " + HeaderOf(request, "Call-ID") +
           "\r\nCSeq: " + HeaderOf(request, "CSeq") + "\r\n" + headers +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace rawsip
