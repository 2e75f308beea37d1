// The peer runner on a real icecast2: started on free loopback ports from the checked-in template,
// ready when its HTTP port accepts, answering its status page, and stopped by its PID: the runner
// returns as soon as icecast has exited.
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "free_port.h"
#include "peer_runner.h"

namespace {

std::string ReadText(const std::string& path)
{
    std::ifstream f(path);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void ReplaceAll(std::string* s, const std::string& from, const std::string& to)
{
    for (size_t at = s->find(from); at != std::string::npos; at = s->find(from, at + to.size()))
        s->replace(at, from.size(), to);
}

// One plain HTTP/1.0 GET; the whole response, or "" when the connection fails.
std::string HttpGet(uint16_t port, const std::string& path)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &sa.sin_addr);
    timeval tv{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::string response;
    if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) {
        const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
            char buf[4096];
            ssize_t n;
            while ((n = recv(fd, buf, sizeof buf, 0)) > 0)
                response.append(buf, static_cast<size_t>(n));
        }
    }
    close(fd);
    return response;
}

// Writes the configuration for the given ports and prepares the directories icecast needs when
// it drops root: the scratch directory traversable, its log directory owned by icecast2.
bool PrepareIcecast(const ScratchDir& t, uint16_t http, uint16_t icy, std::string* error)
{
    std::string xml = ReadText(std::string(E2E_PEERS_DIR) + "/icecast.xml.in");
    if (xml.empty()) {
        *error = "cannot read " E2E_PEERS_DIR "/icecast.xml.in";
        return false;
    }
    ReplaceAll(&xml, "@HTTP_PORT@", std::to_string(http));
    ReplaceAll(&xml, "@ICY_PORT@", std::to_string(icy));
    ReplaceAll(&xml, "@T@", t.path());
    const bool root = geteuid() == 0;
    ReplaceAll(&xml,
               "@CHANGEOWNER@",
               root ? "<changeowner><user>icecast2</user><group>icecast</group></changeowner>"
                    : "");
    if (!t.Write("icecast.xml", xml)) {
        *error = "cannot write " + t.File("icecast.xml");
        return false;
    }
    if (chmod(t.path().c_str(), 0755) != 0 || mkdir(t.File("icelog").c_str(), 0755) != 0) {
        *error = "cannot prepare " + t.path();
        return false;
    }
    if (root) {
        const passwd* user = getpwnam("icecast2");
        const group* grp = getgrnam("icecast");
        if (user == nullptr || grp == nullptr) {
            *error = "user icecast2 or group icecast missing: install icecast2 (TESTING.md §1)";
            return false;
        }
        if (chown(t.File("icelog").c_str(), user->pw_uid, grp->gr_gid) != 0) {
            *error = "cannot hand " + t.File("icelog") + " to icecast2";
            return false;
        }
    }
    return true;
}

TEST(PeerRunnerIcecast, StartsOnFreePortsAndStopsByPid)
{
    ScratchDir t;
    ASSERT_TRUE(t.ok()) << t.error;
    PeerRunner ice("icecast2", t.File("ice.log"));
    uint16_t http = 0;
    // A port picked free can be taken before icecast binds it: pick again once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        http = PickFreePort(SOCK_STREAM);
        uint16_t icy = PickFreePortPair(SOCK_STREAM);  // the ICY socket also takes icy + 1
        while (icy != 0 && (icy == http || icy + 1 == http))
            icy = PickFreePortPair(SOCK_STREAM);
        ASSERT_NE(http, 0);
        ASSERT_NE(icy, 0);
        std::string error;
        if (attempt > 0)
            std::filesystem::remove_all(t.File("icelog"));
        ASSERT_TRUE(PrepareIcecast(t, http, icy, &error)) << error;
        ASSERT_TRUE(ice.Start({"icecast2", "-c", t.File("icecast.xml")})) << ice.error;
        if (ice.WaitForPort(SOCK_STREAM, "127.0.0.1", http, 10000))
            break;
        ASSERT_EQ(attempt, 0) << ice.error;
        ASSERT_FALSE(ice.Running()) << ice.error;  // a bind lost: icecast has exited
    }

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

}  // namespace
