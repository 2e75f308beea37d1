#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <memory>
#include <signal.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "free_port.h"
#include "peer_runner.h"

namespace peer_runner_test {

namespace {

TEST(PeerRunnerTest, ChildIgnoringSigtermIsKilledAndFailsTheTest)
{
    ScratchDir t;
    ASSERT_TRUE(t.ok()) << t.error;
    PeerRunner peer("stubborn", t.File("stubborn.log"));
    ASSERT_TRUE(peer.Start({"sh", "-c", "trap '' TERM; echo ready; sleep 60"})) << peer.error;
    const pid_t pid = peer.pid();
    ASSERT_TRUE(peer.WaitForLog("ready", 20000)) << peer.error;
    const auto start = std::chrono::steady_clock::now();
    bool stopped = true;
    EXPECT_NONFATAL_FAILURE(stopped = peer.Stop(300), "did not exit within 300 ms of SIGTERM");
    EXPECT_FALSE(stopped);
    EXPECT_NE(peer.error.find("killed with SIGKILL"), std::string::npos) << peer.error;
    // What Stop took: its own 300 ms and the SIGKILL, which the kernel carries out at once. The
    // 4 s show that it keeps to its bound, not how fast a busy machine runs.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_EQ(peer.pid(), -1);
    ASSERT_TRUE(WIFSIGNALED(peer.exitStatus()));
    EXPECT_EQ(WTERMSIG(peer.exitStatus()), SIGKILL);
    EXPECT_NE(kill(pid, 0), 0);  // gone and reaped
}

TEST(PeerRunnerTest, StopsAWellBehavedChildAndKeepsItsLogAndEnvironment)
{
    ScratchDir t;
    PeerRunner peer("echo", t.File("echo.log"));
    ASSERT_TRUE(
        peer.Start({"sh", "-c", "echo value=$PEER_VALUE; exec sleep 60"}, {"PEER_VALUE=forty-two"}))
        << peer.error;
    ASSERT_TRUE(peer.WaitForLog("value=forty-two", 20000)) << peer.error;
    EXPECT_TRUE(peer.Stop(5000)) << peer.error;
    EXPECT_TRUE(WIFSIGNALED(peer.exitStatus()));
    EXPECT_TRUE(peer.Stop(100));  // a second stop is harmless
}

TEST(PeerRunnerTest, WaitsForTcpAndUdpPorts)
{
    ScratchDir t;
    const uint16_t tcp = PickFreePort(SOCK_STREAM);
    const uint16_t udp = PickFreePort(SOCK_DGRAM);
    ASSERT_NE(tcp, 0);
    ASSERT_NE(udp, 0);
    // python3 is part of the build image; it listens after a short delay.
    const std::string script = "import socket,time\ntime.sleep(0.3)\n"
                               "t=socket.socket();t.bind(('127.0.0.1'," +
                               std::to_string(tcp) +
                               "));t.listen()\n"
                               "u=socket.socket(socket.AF_INET,socket.SOCK_DGRAM);"
                               "u.bind(('127.0.0.1'," +
                               std::to_string(udp) + "))\ntime.sleep(60)\n";
    PeerRunner peer("listener", t.File("listener.log"));
    ASSERT_TRUE(peer.Start({"python3", "-c", script})) << peer.error;
    EXPECT_TRUE(peer.WaitForPort(SOCK_STREAM, "127.0.0.1", tcp, 20000)) << peer.error;
    EXPECT_TRUE(peer.WaitForPort(SOCK_DGRAM, "127.0.0.1", udp, 20000)) << peer.error;
    EXPECT_TRUE(peer.Stop(5000)) << peer.error;
}

TEST(PeerRunnerTest, BoundedWaitsGiveUpWithAReason)
{
    ScratchDir t;
    PeerRunner quick("quick", t.File("quick.log"));
    ASSERT_TRUE(quick.Start({"sh", "-c", "echo bye; exit 3"}));
    EXPECT_FALSE(quick.WaitForLog("never printed", 20000));
    EXPECT_NE(quick.error.find("exited (exit code 3)"), std::string::npos) << quick.error;

    PeerRunner quiet("quiet", t.File("quiet.log"));
    ASSERT_TRUE(quiet.Start({"sleep", "60"}));
    EXPECT_FALSE(quiet.WaitForLog("anything", 100));
    EXPECT_NE(quiet.error.find("not in its log within 100 ms"), std::string::npos);
    EXPECT_FALSE(quiet.WaitForPort(SOCK_STREAM, "127.0.0.1", PickFreePort(SOCK_STREAM), 100));
    EXPECT_TRUE(quiet.Stop(5000));
}

// Listens counts only the child's own sockets. Until the child runs its program it holds the test's
// open files, among them (close-on-exec or not) a socket the test listens on itself: a Listens
// asked in that moment must not take that socket for the peer's. The shell never listens, and its
// megabyte of arguments, which the kernel copies before it closes those files, makes that moment
// long enough to be met on most starts.
TEST(PeerRunnerTest, ListensNotOnASocketTheTestHoldsWhileTheChildStarts)
{
    ScratchDir t;
    uint16_t port = 0;
    const int held = ListenOnLoopback(&port);
    ASSERT_GE(held, 0);
    std::vector<std::string> argv = {"sh", "-c", "exec sleep 60"};
    argv.insert(argv.end(), 10, std::string(100000, 'x'));
    for (int start = 0; start < 20; ++start) {
        PeerRunner peer("sh", t.File("sh.log"));
        ASSERT_TRUE(peer.Start(argv)) << peer.error;
        EXPECT_FALSE(peer.Listens("127.0.0.1", port)) << "start " << start;
        EXPECT_TRUE(peer.Stop(5000)) << peer.error;
    }
    close(held);
}

// As systemd hands a socket to the service it starts: fd 3, LISTEN_FDS=1 and LISTEN_PID the
// child's own pid (the shell's $$: exec keeps it), whatever LISTEN_PID the test had.
TEST(PeerRunnerTest, PassedSocketIsFd3WithTheChildsPid)
{
    ScratchDir t;
    ASSERT_TRUE(t.ok()) << t.error;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    struct stat st {};
    ASSERT_EQ(0, fstat(fd, &st));
    PeerRunner peer("activated", t.File("activated.log"));
    peer.PassListenSocket(fd);
    ASSERT_TRUE(
        peer.Start({"sh", "-c", "echo \"$$ $LISTEN_PID $LISTEN_FDS\"; readlink /proc/self/fd/3"},
                   {"LISTEN_PID=1"}))
        << peer.error;
    const pid_t pid = peer.pid();
    ASSERT_TRUE(peer.WaitForExit(20000)) << peer.error;
    close(fd);
    const std::string p = std::to_string(pid);
    EXPECT_EQ(p + " " + p + " 1\nsocket:[" + std::to_string(st.st_ino) + "]\n", peer.Log());
}

// ctest ends a test at its TIMEOUT with SIGKILL, which runs no destructor: the peers end with
// it. Here a forked copy of the test process starts them and is killed: a plain peer, and one
// that changed its user (as icecast2 does), for which the kernel drops the parent-death signal.
TEST(PeerRunnerTest, PeersDoNotOutliveAKilledTestProcess)
{
    ScratchDir t;
    ASSERT_TRUE(t.ok()) << t.error;
    const std::vector<std::vector<std::string>> peers = {
        {"sleep", "600"},
        {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "sleep", "600"}};
    int pidPipe[2];
    ASSERT_EQ(pipe2(pidPipe, O_CLOEXEC), 0);
    const pid_t test = fork();
    ASSERT_GE(test, 0);
    if (test == 0) {
        close(pidPipe[0]);
        std::vector<std::unique_ptr<PeerRunner>> runners;
        for (const auto& argv : peers) {
            runners.push_back(std::make_unique<PeerRunner>(argv[0], t.File("peer.log")));
            const pid_t pid = runners.back()->Start(argv) ? runners.back()->pid() : -1;
            (void)!write(pidPipe[1], &pid, sizeof pid);
        }
        pause();
        _exit(0);
    }
    close(pidPipe[1]);
    std::vector<pid_t> pids(peers.size(), -1);
    for (pid_t& pid : pids)
        (void)!read(pidPipe[0], &pid, sizeof pid);  // the copy's exit ends the read too
    close(pidPipe[0]);
    // Both peers run sleep under their own user once this has run a moment.
    const auto runs = [](pid_t pid) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string pidText, comm, state;
        return pid > 0 && (stat >> pidText >> comm >> state) && comm == "(sleep)" && state != "Z";
    };
    for (int waited = 0; waited < 60000 && !(runs(pids[0]) && runs(pids[1])); waited += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(runs(pids[0]) && runs(pids[1])) << ReadText(t.File("peer.log"));
    kill(test, SIGKILL);
    waitpid(test, nullptr, 0);
    for (size_t i = 0; i < peers.size(); ++i) {
        SCOPED_TRACE(peers[i][0]);
        ASSERT_GT(pids[i], 0) << ReadText(t.File("peer.log"));
        // The kills come with the copy's exit; the bound ends a hang.
        for (int waited = 0; waited < 60000 && runs(pids[i]); waited += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const bool outlived = runs(pids[i]);
        if (outlived)
            kill(pids[i], SIGKILL);
        EXPECT_FALSE(outlived) << "the peer outlived the killed test process";
    }
}

// A missing peer gets the one message, from PeerRunner, RunToExit and RequirePeer alike.
TEST(PeerRunnerTest, MissingProgramGetsTheOneMessage)
{
    ScratchDir t;
    const std::string message =
        "peer sipp-not-installed-here is not installed: run scripts/install-deps.sh";
    EXPECT_EQ(message, MissingPeer("/usr/bin/sipp-not-installed-here"));
    PeerRunner peer("sipp", t.File("sipp.log"));
    ASSERT_TRUE(peer.Start({"sipp-not-installed-here"}) == false);
    EXPECT_EQ(message, peer.error);
    std::string log;
    EXPECT_FALSE(RunToExit(t, {"sipp-not-installed-here"}, &log));
    EXPECT_EQ(message, log);
    const testing::AssertionResult required = RequirePeer("sipp-not-installed-here");
    EXPECT_FALSE(required);
    EXPECT_EQ(message, required.message());
    EXPECT_TRUE(RequirePeer("sh"));
    // A program of this build is not a peer to install.
    EXPECT_FALSE(peer.Start({t.File("never-built")}));
    EXPECT_EQ(t.File("never-built") + " is not an executable file", peer.error);
    EXPECT_FALSE(peer.Start({"/usr/sbin/sipp-not-installed-here"}));
    EXPECT_EQ(message, peer.error);
}

TEST(ScratchDirTest, PrivateAndRemovedAfterAPassingTest)
{
    std::string path;
    {
        ScratchDir t;
        ASSERT_TRUE(t.ok()) << t.error;
        path = t.path();
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        ASSERT_TRUE(t.Write("sub.txt", "x"));
        std::filesystem::create_directory(t.File("inner"));
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

// The shell wrappers behave alike: ready by a log line, PID file kept, and a peer ignoring SIGTERM
// is killed with a failing exit status.
TEST(PeerScriptsTest, StartWaitsForReadinessAndStopKillsAStubbornPeer)
{
    ScratchDir t;
    const std::string dir = PEER_SCRIPTS_DIR;
    PeerRunner start("start-peer.sh", t.File("start.log"));
    ASSERT_TRUE(start.Start({dir + "/start-peer.sh",
                             "--pid-file",
                             t.File("peer.pid"),
                             "--log",
                             t.File("peer.log"),
                             "--ready",
                             "log:ready",
                             "--timeout",
                             "5",
                             "--",
                             "sh",
                             "-c",
                             "trap '' TERM; echo ready; sleep 60"}))
        << start.error;
    ASSERT_TRUE(start.WaitForExit(30000)) << start.error;
    ASSERT_EQ(WEXITSTATUS(start.exitStatus()), 0) << start.Log();
    std::ifstream pidFile(t.File("peer.pid"));
    pid_t pid = 0;
    pidFile >> pid;
    ASSERT_GT(pid, 0);
    // Should the test stop early, the peer (which ignores SIGTERM) must not outlive it.
    struct KillOnExit {
        pid_t pid;
        ~KillOnExit()
        {
            if (pid > 0)
                kill(-pid, SIGKILL);
        }
    } killOnExit{pid};
    EXPECT_EQ(kill(pid, 0), 0);

    PeerRunner stop("stop-peer.sh", t.File("stop.log"));
    ASSERT_TRUE(
        stop.Start({dir + "/stop-peer.sh", "--pid-file", t.File("peer.pid"), "--timeout", "1"}))
        << stop.error;
    ASSERT_TRUE(stop.WaitForExit(30000)) << stop.error;
    killOnExit.pid = 0;  // stop-peer.sh has dealt with it
    EXPECT_EQ(WEXITSTATUS(stop.exitStatus()), 1);
    EXPECT_NE(stop.Log().find("did not exit within 1 s of SIGTERM"), std::string::npos)
        << stop.Log();
    // The orphaned peer is reaped by init; wait (bounded) until its PID is gone or a zombie.
    bool gone = false;
    for (int i = 0; i < 100 && !gone; ++i) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string pidText, comm, state;
        gone = !(stat >> pidText >> comm >> state) || state == "Z";
        if (!gone)
            usleep(20000);
    }
    EXPECT_TRUE(gone);
}

TEST(PeerScriptsTest, StartFailsWhenNotReadyAndNamesAMissingProgram)
{
    ScratchDir t;
    const std::string dir = PEER_SCRIPTS_DIR;
    PeerRunner late("start-peer.sh", t.File("late.log"));
    ASSERT_TRUE(late.Start({dir + "/start-peer.sh",
                            "--pid-file",
                            t.File("p"),
                            "--log",
                            t.File("peer.log"),
                            "--ready",
                            "log:never",
                            "--timeout",
                            "1",
                            "--",
                            "sleep",
                            "30"}));
    ASSERT_TRUE(late.WaitForExit(30000)) << late.error;
    EXPECT_EQ(WEXITSTATUS(late.exitStatus()), 1);
    EXPECT_NE(late.Log().find("not ready (log:never) within 1 s"), std::string::npos) << late.Log();

    PeerRunner missing("start-peer.sh", t.File("missing.log"));
    ASSERT_TRUE(missing.Start({dir + "/start-peer.sh",
                               "--pid-file",
                               t.File("p"),
                               "--log",
                               t.File("peer.log"),
                               "--",
                               "sipp-not-installed-here"}));
    ASSERT_TRUE(missing.WaitForExit(30000)) << missing.error;
    EXPECT_EQ(WEXITSTATUS(missing.exitStatus()), 2);
    EXPECT_NE(missing.Log().find(MissingPeer("sipp-not-installed-here")), std::string::npos);
}

}  // namespace

}  // namespace peer_runner_test
