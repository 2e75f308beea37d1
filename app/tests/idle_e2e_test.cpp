// The built program left alone for a minute under an X server of its own
// (scripts/peers/with-xvfb.sh), with the machine's ALSA configuration and its plug-ins (jack,
// oss, pulse): it prints nothing, neither while it waits nor when it ends, with no JACK server
// and beside a running one (the default server of its environment). Its processor time over the
// minute is printed for the log; the benchmark row IdleCpu holds the figure.
#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "idle_process.h"
#include "jack_support.h"
#include "peer_runner.h"
#include "pulse_server.h"
#include "scratch_home.h"

namespace idle_e2e_test {

namespace {

constexpr int kIdleSeconds = 60;
constexpr int kBoundMs = 60000;  // a start or an end takes well under a second

using idle_process::CpuTicks;
using idle_process::PercentOfCore;
using idle_process::ThreadTicks;

void ExpectSilent(const std::string& log, const char* when)
{
    EXPECT_TRUE(log.empty()) << std::count(log.begin(), log.end(), '\n') << " lines " << when
                             << ", the first of them:\n"
                             << log.substr(0, 1500);
}

void RunIdle(const std::vector<std::string>& extraEnv)
{
    ASSERT_TRUE(RequirePeer("Xvfb"));
    ScratchDir dir("orvacast-idle");
    ASSERT_TRUE(dir.ok());
    PeerRunner program("orvacast-vk", dir.File("program.log"));
    const pid_t pid = idle_process::StartProgramUnderXvfb(dir, &program, extraEnv);
    ASSERT_GT(pid, 0) << program.error << program.Log();

    const long before = CpuTicks(pid);
    for (int s = 0; s < kIdleSeconds && program.Running(); ++s)
        std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_TRUE(program.Running()) << program.Log();
    const long after = CpuTicks(pid);
    ExpectSilent(program.Log(), "while idle");
    std::printf("idle, its start included: %.2f %% of a core over %d s\n",
                PercentOfCore(after - before, kIdleSeconds),
                kIdleSeconds);

    ASSERT_EQ(0, ::kill(pid, SIGTERM));
    ASSERT_TRUE(program.WaitForExit(kBoundMs));
    EXPECT_TRUE(WIFEXITED(program.exitStatus()) && WEXITSTATUS(program.exitStatus()) == 0);
    ExpectSilent(program.Log(), "when ending");
}

// Both programs wait side by side, so the minute is spent once: one with a server name nobody
// runs (libjack, the ALSA jack plug-in and the JACK driver find none), one beside a running jackd
// as its default server.
TEST(IdleE2E, PrintsNothingForAMinuteWithAndWithoutAJackServer)
{
    JackServer jack;
    ASSERT_TRUE(jack.Start(48000, 256, 2));
    std::thread withoutServer(
        [] { RunIdle({"JACK_DEFAULT_SERVER=orvacast-none-" + std::to_string(getpid())}); });
    RunIdle({"JACK_DEFAULT_SERVER=" + jack.name()});
    withoutServer.join();
    EXPECT_TRUE(jack.Stop());
}

// Beside a PulseAudio server of its own, whose device reports the watcher subscribes to, and
// after that server is gone (the watcher then waits for its socket to appear): the program prints
// nothing, and its device watcher takes next to no processor time.
TEST(IdleE2E, PrintsNothingAndWatchesQuietlyWithAndAfterASoundServer)
{
    ASSERT_TRUE(RequirePeer("Xvfb"));
    ASSERT_TRUE(RequirePeer("pulseaudio"));
    ScratchDir dir("orvacast-idle-pulse");
    ASSERT_TRUE(dir.ok());
    PeerRunner pulse("pulseaudio", dir.File("pulse.log"));
    ASSERT_TRUE(StartPulseServer(dir, &pulse));

    PeerRunner program("orvacast-vk", dir.File("program.log"));
    const pid_t pid = idle_process::StartProgramUnderXvfb(
        dir, &program, {"PULSE_SERVER=unix:" + PulseSocket(dir)});
    ASSERT_GT(pid, 0) << program.error << program.Log();
    // Each phase measures 30 s once the program has settled: 5 s after its start, and 5 s after
    // the server's end (the watcher reads Qt's names again, Qt's plug-in tries once to reconnect).
    // The device watcher's thread waits for the server's reports (with the server) and for its
    // socket to appear (after it): its share of a core stays under the program's 1 %. It was
    // 0.07 % with the server; after it, a full read of ALSA's endpoints (every 45 s) costs about
    // 0.27 s of processor time, since ALSA's pulse plug-in tries the absent server for each name
    // hint, and a window that holds one measured 0.6 %. The whole program's share is printed: a
    // periodic thread of the call machinery dominates it, and on a loaded machine its wakes cost
    // more.
    constexpr double kWatcherPercent = 1.0;
    for (const bool serverRuns : {true, false}) {
        const char* phase = serverRuns ? "with the server" : "after the server";
        if (!serverRuns)
            EXPECT_TRUE(pulse.Stop(30000)) << pulse.error;
        std::this_thread::sleep_for(std::chrono::seconds(5));
        const long before = CpuTicks(pid);
        const long watcherBefore = ThreadTicks(pid, "deviceWatch");
        for (int s = 0; s < kIdleSeconds / 2 && program.Running(); ++s)
            std::this_thread::sleep_for(std::chrono::seconds(1));
        ASSERT_TRUE(program.Running()) << program.Log();
        const double percent = PercentOfCore(CpuTicks(pid) - before, kIdleSeconds / 2);
        const double watcher =
            PercentOfCore(ThreadTicks(pid, "deviceWatch") - watcherBefore, kIdleSeconds / 2);
        std::printf("idle %s: %.2f %% of a core over %d s, the device watcher %.2f %%\n",
                    phase,
                    percent,
                    kIdleSeconds / 2,
                    watcher);
        EXPECT_LT(watcher, kWatcherPercent) << phase;
        ExpectSilent(program.Log(), phase);
    }
    ASSERT_EQ(0, ::kill(pid, SIGTERM));
    ASSERT_TRUE(program.WaitForExit(kBoundMs));
    EXPECT_TRUE(WIFEXITED(program.exitStatus()) && WEXITSTATUS(program.exitStatus()) == 0);
    ExpectSilent(program.Log(), "when ending");
}

}  // namespace

}  // namespace idle_e2e_test
