// A TCP server of the test's own on 127.0.0.1, at a port the kernel picks: one thread accepts the
// connections one after another and hands each to serve, then closes it. stopping() tells serve
// that the server is going; the destructor stops and joins the thread. Header-only.
//
//   LoopbackServer server([](int peer, const LoopbackServer& s) { send(peer, ...); });
//   ASSERT_NE(server.port, 0);
#pragma once

#include <atomic>
#include <functional>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "free_port.h"

class LoopbackServer {
public:
    using Serve = std::function<void(int peer, const LoopbackServer& server)>;

    explicit LoopbackServer(Serve serve) : serve_(std::move(serve))
    {
        listener_ = ListenOnLoopback(&port);
        if (listener_ >= 0)
            thread_ = std::thread([this] { Run(); });
    }
    ~LoopbackServer()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (listener_ >= 0)
            close(listener_);
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    bool stopping() const { return stop_.load(); }

    uint16_t port = 0;  // 0 when no listener could be had

private:
    void Run()
    {
        while (!stop_) {
            pollfd ready{listener_, POLLIN, 0};
            if (poll(&ready, 1, 50) <= 0)
                continue;
            const int peer = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (peer < 0)
                continue;
            serve_(peer, *this);
            close(peer);
        }
    }

    Serve serve_;
    int listener_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
