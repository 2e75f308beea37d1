// A fake streaming server for the stream source's tests, on a loopback port of the system's
// choice.
#pragma once

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

// A source server on a loopback port of the system's choice. It answers every request with
// 200 and closes the probe and metadata requests; the stream's request (the one with a body) is
// recorded, then read to the end, left unread, or reset after some bytes. The hostile modes
// answer every request with what no source server sends, and keep the connection open.
class FakeServer {
public:
    enum Mode {
        kRecord,
        kSilent,
        kStopReading,
        kReset,
        kNoAccept,
        kGarbage,     // 4 KiB of random bytes
        kLongLine,    // 1 MiB without a line end
        kBanner,      // an SSH banner
        kSlowOk,      // "HTTP/1.0 200 OK" and the empty line, one byte a second
        kHugeHeader,  // 200 with a header line of 1 MiB
        kHalfLine,    // half a status line, then closed
    };

    explicit FakeServer(Mode mode) : mode_(mode)
    {
        listen_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listen_, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        socklen_t len = sizeof sa;
        getsockname(listen_, reinterpret_cast<sockaddr*>(&sa), &len);
        port = ntohs(sa.sin_port);
        listen(listen_, mode == kNoAccept ? 0 : 16);
        if (mode == kNoAccept) {
            // The backlog taken by connections nobody accepts: a further connect() waits.
            for (int i = 0; i < 8; ++i) {
                const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
                connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
                fillers_.push_back(fd);
            }
            return;
        }
        acceptor_ = std::thread([this] { AcceptLoop(); });
    }
    ~FakeServer()
    {
        stop_ = true;
        if (acceptor_.joinable())
            acceptor_.join();
        for (std::thread& t : handlers_)
            t.join();
        for (int fd : fillers_)
            close(fd);
        close(listen_);
    }
    std::string StreamRequest()
    {
        std::lock_guard<std::mutex> g(lock_);
        return request_;
    }
    std::string Body()
    {
        std::lock_guard<std::mutex> g(lock_);
        return body_;
    }
    int Connections() const { return connections_.load(); }
    bool StreamEnded() const { return ended_.load(); }

    uint16_t port = 0;

private:
    void AcceptLoop()
    {
        while (!stop_) {
            pollfd p{listen_, POLLIN, 0};
            if (poll(&p, 1, 20) != 1)
                continue;
            const int fd = accept(listen_, nullptr, nullptr);
            if (fd < 0)
                continue;
            ++connections_;
            handlers_.emplace_back([this, fd] { Handle(fd); });
        }
    }
    // Reads until the end of the headers; false when the peer or the test ended first.
    bool ReadHeaders(int fd, std::string* headers)
    {
        char c;
        while (!stop_ && headers->find("\r\n\r\n") == std::string::npos) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 20) != 1)
                continue;
            if (recv(fd, &c, 1, 0) != 1)
                return false;
            headers->push_back(c);
        }
        return !stop_;
    }
    void Handle(int fd)
    {
        std::string headers;
        if (mode_ >= kGarbage) {
            if (ReadHeaders(fd, &headers))
                Hostile(fd);
        } else if (mode_ == kSilent) {
            while (!stop_)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } else if (ReadHeaders(fd, &headers)) {
            const char ok[] = "HTTP/1.0 200 OK\r\n\r\n";
            send(fd, ok, sizeof ok - 1, MSG_NOSIGNAL);
            const bool stream = headers.rfind("SOURCE ", 0) == 0 &&
                                headers.find("Content-Length: 0") == std::string::npos;
            if (stream)
                Stream(fd, headers);
        }
        close(fd);
    }
    void Hostile(int fd)
    {
        std::string answer;
        if (mode_ == kGarbage) {
            uint32_t x = 2463534242u;
            for (int i = 0; i < 4096; ++i) {
                x ^= x << 13;
                x ^= x >> 17;
                x ^= x << 5;
                answer.push_back(static_cast<char>(x));
            }
        } else if (mode_ == kLongLine) {
            answer.assign(1 << 20, 'A');
        } else if (mode_ == kBanner) {
            answer = "SSH-2.0-OpenSSH_9.2p1 Debian-2+deb12u3\r\n";
        } else if (mode_ == kHugeHeader) {
            answer = "HTTP/1.0 200 OK\r\nX-Pad: " + std::string(1 << 20, 'p') + "\r\n\r\n";
        } else if (mode_ == kHalfLine) {
            answer = "HTTP/1.0 20";
        }
        size_t at = 0;
        while (!stop_ && at < answer.size()) {
            const ssize_t n = send(fd, answer.data() + at, answer.size() - at, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            at += static_cast<size_t>(n);
        }
        if (mode_ == kHalfLine)
            return;
        const char slow[] = "HTTP/1.0 200 OK\r\n\r\n";
        for (size_t i = 0; !stop_; ++i) {
            if (mode_ == kSlowOk && i % 100 == 0 && i / 100 < sizeof slow - 1)
                send(fd, slow + i / 100, 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    void Stream(int fd, const std::string& headers)
    {
        {
            std::lock_guard<std::mutex> g(lock_);
            request_ = headers;
        }
        size_t taken = 0;
        char buf[16384];
        while (!stop_) {
            if (mode_ == kStopReading) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 20) != 1)
                continue;
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0)
                break;
            taken += static_cast<size_t>(n);
            if (mode_ == kRecord) {
                std::lock_guard<std::mutex> g(lock_);
                body_.append(buf, static_cast<size_t>(n));
            } else if (mode_ == kReset && taken > 32768) {
                linger l{1, 0};  // close with a reset
                setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
                break;
            }
        }
        ended_ = true;
    }

    const Mode mode_;
    int listen_ = -1;
    std::vector<int> fillers_;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::atomic<bool> ended_{false};
    std::thread acceptor_;
    std::vector<std::thread> handlers_;
    std::mutex lock_;
    std::string request_;
    std::string body_;
};
