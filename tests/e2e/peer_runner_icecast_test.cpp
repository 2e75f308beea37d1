// The peer runner on a real icecast2: started on free loopback ports from the checked-in template,
// ready when it listens on all its ports itself, answering its status page, and stopped by its PID:
// the runner returns as soon as icecast has exited.
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "free_port.h"
#include "icecast_peer.h"
#include "peer_runner.h"

namespace peer_runner_icecast_test {

namespace {

TEST(PeerRunnerIcecast, StartsOnFreePortsAndStopsByPid)
{
    ScratchDir t;
    ASSERT_TRUE(t.ok()) << t.error;
    IcecastPeer peer(t, std::string(E2E_PEERS_DIR) + "/icecast.xml.in");
    ASSERT_TRUE(peer.Start()) << peer.error;
    PeerRunner& ice = peer.runner;
    const uint16_t http = peer.http;

    const std::string status = HttpGet(http, "/status-json.xsl");
    EXPECT_NE(status.find("\"icestats\""), std::string::npos) << status;
    EXPECT_NE(status.find("Icecast 2.4"), std::string::npos) << status;

    // icecast takes its own time to shut down (1.4-1.8 s measured, also on 2 busy cores: the
    // sleeps of its own threads), and a hang there is caught by Stop's bound. The runner's part
    // is to return as soon as icecast has exited, woken by the exit itself: 6 ms at most
    // measured after the exit on 2 busy cores, where a runner that looks every few hundred ms
    // or waits out a timer takes that long. A pidfd of the test's own, read on a thread of its
    // own, marks the exit.
    constexpr auto kStopAfterExit = std::chrono::milliseconds(100);
    const pid_t pid = ice.pid();
    const int exitFd = OpenPidfd(pid);
    ASSERT_GE(exitFd, 0) << "no pidfd: " << std::strerror(errno);
    using Clock = std::chrono::steady_clock;
    Clock::time_point exitedAt{};
    std::thread watcher([&] {
        pollfd p{exitFd, POLLIN, 0};
        if (poll(&p, 1, 60000) == 1)
            exitedAt = Clock::now();
    });
    const Clock::time_point stopAt = Clock::now();
    // Stopped by SIGTERM within the bound (a busy machine may take seconds), not killed.
    EXPECT_TRUE(ice.Stop(30000)) << ice.error;
    const Clock::time_point returnedAt = Clock::now();
    watcher.join();
    close(exitFd);
    EXPECT_NE(kill(pid, 0), 0);  // the PID is gone: stopped and reaped
    EXPECT_NE(ice.Log().find("Shutting down"), std::string::npos);
    ASSERT_NE(Clock::time_point{}, exitedAt) << "the exit was never seen";
    using Ms = std::chrono::duration<double, std::milli>;
    EXPECT_LE(returnedAt - exitedAt, kStopAfterExit)
        << "Stop returned " << Ms(returnedAt - exitedAt).count() << " ms after icecast exited";
    std::printf("icecast exited %.1f ms after SIGTERM; Stop returned %.1f ms after the exit\n",
                Ms(exitedAt - stopAt).count(),
                Ms(returnedAt - exitedAt).count());
}

// One of icecast's ports is held by another program's listening socket. icecast runs on without
// a socket it could not bind, and that port still answers (the other program does), so a peer
// that took an answer for readiness would send the stream to a server that is not ours: the
// start fails instead, naming the port, and icecast is stopped.
TEST(PeerRunnerIcecast, PortHeldByAnotherProgramIsNotReady)
{
    const struct {
        const char* name;
        int offset;  // the held port: 0 the HTTP port, 1 the ICY port, 2 the ICY port + 1
    } rows[] = {{"http", 0}, {"icy", 1}, {"icy_plus_one", 2}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ScratchDir t;
        ASSERT_TRUE(t.ok()) << t.error;
        const uint16_t http = PickFreePort(SOCK_STREAM);
        const uint16_t icy = PickFreePortPair(SOCK_STREAM);
        ASSERT_NE(0, http);
        ASSERT_NE(0, icy);
        const uint16_t held = r.offset == 0 ? http : static_cast<uint16_t>(icy + r.offset - 1);
        const int other = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(other, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(held);
        inet_pton(AF_INET, "127.0.0.1", &sa.sin_addr);
        ASSERT_EQ(0, bind(other, reinterpret_cast<sockaddr*>(&sa), sizeof sa));
        ASSERT_EQ(0, listen(other, 8));
        IcecastPeer ice{t, std::string(E2E_PEERS_DIR) + "/icecast.xml.in"};
        EXPECT_FALSE(ice.StartOn(http, icy));
        EXPECT_NE(std::string::npos, ice.error.find(std::to_string(held))) << ice.error;
        EXPECT_FALSE(ice.runner.Running());
        close(other);
    }
}

}  // namespace

}  // namespace peer_runner_icecast_test
