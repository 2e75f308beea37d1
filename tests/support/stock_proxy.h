// An HTTP proxy on loopback that behaves as stock proxy configurations do (tinyproxy's
// "ConnectPort 443", squid's default "deny CONNECT !SSL_ports"): a request for a whole URL
// ("GET http://host:port/path HTTP/1.1") is passed on to that host and its answer relayed back; a
// CONNECT tunnel is opened to port 443 only and refused with 403 for any other port. Tunnels to
// port 443 end at tunnelPort on 127.0.0.1 (the test's TLS server), since no test may bind 443.
// It keeps the head of every request it was sent. Header-only.
//
//   StockProxy proxy(nginxHttpsPort);
//   manager.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", proxy.port));
//   ... proxy.Heads()[0] starts with "GET http://127.0.0.1:..."
#pragma once

#include <arpa/inet.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "loopback_server.h"

class StockProxy {
public:
    explicit StockProxy(uint16_t tunnelPort = 0) : tunnelPort_(tunnelPort) { port = server_.port; }

    std::vector<std::string> Heads() const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return heads_;
    }

    uint16_t port = 0;

private:
    void Serve(int client, const LoopbackServer& server)
    {
        std::string in;
        char buffer[65536];
        size_t end = std::string::npos;
        while ((end = in.find("\r\n\r\n")) == std::string::npos && in.size() < 65536) {
            if (!Readable(client, server))
                return;
            const ssize_t got = recv(client, buffer, sizeof buffer, 0);
            if (got <= 0)
                return;
            in.append(buffer, size_t(got));
        }
        if (end == std::string::npos)
            return;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            heads_.push_back(in.substr(0, end + 4));
        }
        // "METHOD target HTTP/1.1"
        const size_t space = in.find(' ');
        const std::string method = in.substr(0, space);
        const std::string target = in.substr(space + 1, in.find(' ', space + 1) - space - 1);
        if (method == "CONNECT") {
            const std::string targetPort = target.substr(target.rfind(':') + 1);
            const int origin = targetPort == "443" ? Connect(tunnelPort_) : -1;
            if (origin < 0) {
                Send(client, "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
                return;
            }
            Send(client, "HTTP/1.1 200 Connection established\r\n\r\n");
            Send(origin, in.substr(end + 4));
            Relay(client, origin, server);
            close(origin);
            return;
        }
        // "http://127.0.0.1:port/path": passed on as it came.
        const std::string prefix = "http://127.0.0.1:";
        const int origin = target.rfind(prefix, 0) == 0
                               ? Connect(uint16_t(std::stoi(target.substr(prefix.size()))))
                               : -1;
        if (origin < 0) {
            Send(client, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
            return;
        }
        Send(origin, in);
        Relay(client, origin, server);
        close(origin);
    }

    static bool Readable(int fd, const LoopbackServer& server)
    {
        for (;;) {
            pollfd ready{fd, POLLIN, 0};
            if (server.stopping())
                return false;
            const int n = poll(&ready, 1, 50);
            if (n < 0)
                return false;
            if (n > 0)
                return true;
        }
    }
    static void Send(int fd, const std::string& bytes)
    {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += size_t(n);
        }
    }
    static int Connect(uint16_t port)
    {
        if (port == 0)
            return -1;
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(port);
        if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
            return fd;
        if (fd >= 0)
            close(fd);
        return -1;
    }
    // Copies both ways until either side closes.
    static void Relay(int a, int b, const LoopbackServer& server)
    {
        char buffer[65536];
        while (!server.stopping()) {
            pollfd ready[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
            if (poll(ready, 2, 50) < 0)
                return;
            for (int i = 0; i < 2; ++i) {
                if (ready[i].revents == 0)
                    continue;
                const ssize_t got = recv(ready[i].fd, buffer, sizeof buffer, 0);
                if (got <= 0)
                    return;
                Send(ready[1 - i].fd, std::string(buffer, size_t(got)));
            }
        }
    }

    uint16_t tunnelPort_;
    mutable std::mutex mutex_;
    std::vector<std::string> heads_;
    LoopbackServer server_{[this](int peer, const LoopbackServer& s) { Serve(peer, s); }};
};
