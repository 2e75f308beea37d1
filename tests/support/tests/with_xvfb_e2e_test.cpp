// scripts/peers/with-xvfb.sh against the real Xvfb behind a wrapper of the test's own, first in
// PATH: a server that takes its display late (as on a machine whose cores are all busy) is waited
// for, and neither the server nor the command outlives a script that was killed.
#include <fstream>
#include <gtest/gtest.h>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "peer_runner.h"

namespace with_xvfb_e2e_test {

namespace {

// An "Xvfb" in t's folder bin that writes its PID to xvfb.pid, sleeps delaySeconds and then
// becomes the real Xvfb (exec keeps the PID); the PATH entry that puts it first.
std::string PathWithSlowXvfb(const ScratchDir& t, int delaySeconds)
{
    const std::string real = FindProgram("Xvfb");
    mkdir(t.File("bin").c_str(), 0755);
    t.Write("bin/Xvfb",
            "#!/bin/sh\necho $$ > '" + t.File("xvfb.pid") + "'\nsleep " +
                std::to_string(delaySeconds) + "\nexec '" + real + "' \"$@\"\n");
    chmod(t.File("bin/Xvfb").c_str(), 0755);
    const char* path = getenv("PATH");
    return "PATH=" + t.File("bin") + ":" + (path != nullptr ? path : "/usr/bin:/bin");
}

pid_t PidIn(const std::string& file)
{
    pid_t pid = -1;
    std::ifstream(file) >> pid;
    return pid;
}

// pid runs the program named comm (and has not exited: a zombie has).
bool Runs(pid_t pid, const std::string& comm)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidText, name, state;
    return pid > 0 && (stat >> pidText >> name >> state) && name == "(" + comm + ")" &&
           state != "Z";
}

// Ends the processes a failed check leaves behind, so that the test itself leaves none.
struct KillOnExit {
    std::vector<pid_t> pids;
    ~KillOnExit()
    {
        for (pid_t pid : pids)
            if (pid > 0)
                kill(pid, SIGKILL);
    }
};

TEST(WithXvfb, WaitsForAServerThatTakesItsDisplayLate)
{
    ASSERT_TRUE(RequirePeer("Xvfb"));
    ScratchDir t;
    ASSERT_TRUE(t.ok()) << t.error;
    // 40 s: longer than the 30 s the script once allowed, shorter than starts measured on two
    // starved cores (48-55 s of a whole screenshot test).
    const std::string path = PathWithSlowXvfb(t, 40);
    PeerRunner run("with-xvfb.sh", t.File("run.log"));
    ASSERT_TRUE(run.Start({WITH_XVFB, "--", "sh", "-c", "echo display=$DISPLAY"}, {path}))
        << run.error;
    KillOnExit leftovers;
    ASSERT_TRUE(run.WaitForExit(kPeerReadyBoundMs)) << run.error;
    leftovers.pids = {PidIn(t.File("xvfb.pid"))};
    EXPECT_TRUE(WIFEXITED(run.exitStatus()) && WEXITSTATUS(run.exitStatus()) == 0) << run.Log();
    EXPECT_NE(run.Log().find("display=:"), std::string::npos) << run.Log();
}

TEST(WithXvfb, AKilledScriptLeavesNeitherServerNorCommand)
{
    ASSERT_TRUE(RequirePeer("Xvfb"));
    ScratchDir t;
    ASSERT_TRUE(t.ok()) << t.error;
    PeerRunner run("with-xvfb.sh", t.File("run.log"));
    ASSERT_TRUE(run.Start({WITH_XVFB,
                           "--",
                           "sh",
                           "-c",
                           "echo $$ > '" + t.File("command.pid") + "'; echo up; exec sleep 600"},
                          {PathWithSlowXvfb(t, 0)}))
        << run.error;
    ASSERT_TRUE(run.WaitForLog("up", kPeerReadyBoundMs)) << run.error;
    const pid_t server = PidIn(t.File("xvfb.pid")), command = PidIn(t.File("command.pid"));
    KillOnExit leftovers{{server, command}};
    ASSERT_TRUE(Runs(server, "Xvfb"));
    // The shell printed "up" before its exec of sleep, which a busy machine may not have run yet;
    // the bound ends a hang.
    for (int waited = 0; waited < kPeerReadyBoundMs && !Runs(command, "sleep"); waited += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(Runs(command, "sleep"));

    // As ctest ends a test at its TIMEOUT: SIGKILL to the script alone, which runs no trap.
    ASSERT_EQ(kill(run.pid(), SIGKILL), 0);
    ASSERT_TRUE(run.WaitForExit(kPeerReadyBoundMs)) << run.error;
    // The kernel delivers the parent-death signals at the script's exit; the bound ends a hang.
    for (int waited = 0; waited < 60000 && (Runs(server, "Xvfb") || Runs(command, "sleep"));
         waited += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(Runs(server, "Xvfb")) << "the X server outlived the killed script";
    EXPECT_FALSE(Runs(command, "sleep")) << "the command outlived the killed script";
}

}  // namespace

}  // namespace with_xvfb_e2e_test
