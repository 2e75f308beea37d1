// The built program as a process under an X server of its own, on Qt audio with a PulseAudio
// server of the test's own, in a SIP call to sipp when SIGTERM comes (as a logout sends it): the
// run ends through its normal shutdown, with status 0 and soon, and the call ends properly, the
// peer getting its BYE. Closing Qt audio's streams once ran the event loop in the middle of the
// shutdown; a window it reached half destroyed ended the run with "pure virtual method called"
// and SIGABRT in most runs, so the call is made and ended a few times.
#include <chrono>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <QDir>

#include "free_port.h"
#include "idle_process.h"
#include "peer_runner.h"
#include "pulse_server.h"
#include "scratch_home.h"
#include "xtest_input.h"

namespace shutdown_e2e_test {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBoundMs = 60000;    // each step takes a few seconds at most; this only ends a hang
constexpr int kEndBoundMs = 2000;  // from SIGTERM to the program's exit, during a call
constexpr int kCallMs = 1000;
constexpr int kRuns = 3;

// Lines of `pactl list short <what>` on the test's server: the server's clients' streams.
int PulseStreams(const ScratchDir& dir, const char* what)
{
    std::string out;
    if (!RunToExit(dir,
                   {"env", "PULSE_SERVER=unix:" + PulseSocket(dir), "pactl", "list", "short", what},
                   &out))
        return -1;
    int lines = 0;
    for (char c : out)
        lines += c == '\n';
    return lines;
}

// Until done holds or the process behind runner has ended, looking every 50 ms; false at the
// bound, which only ends a hang.
bool WaitFor(PeerRunner& runner, const std::function<bool()>& done)
{
    for (int waited = 0; waited < kBoundMs; waited += 50) {
        if (done())
            return true;
        if (!runner.Running())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The milliseconds until process pid (no child of ours) has ended; -1 past the bound.
long MsUntilEnded(pid_t pid, Clock::time_point from)
{
    const int fd = OpenPidfd(pid);
    if (fd < 0)
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - from).count();
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, kBoundMs);
    ::close(fd);
    if (ready != 1)
        return -1;
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - from).count();
}

// One run: the program started with a station link that asks to call sipp, the call taken from
// the ask-to-call window with Return, SIGTERM once the call is up and Qt audio's streams run.
void CallAndTerminate(const ScratchDir& dir, int run)
{
    const std::string tag = "run" + std::to_string(run);
    // sipp's built-in callee: answers the INVITE with PCMU, waits for the BYE and answers it.
    PeerRunner sipp("sipp", dir.File(tag + "-sipp.log"));
    uint16_t sipPort = 0;
    const std::string messages = dir.File(tag + "-sipp-msg.log");
    ASSERT_TRUE(RetryWhilePortTaken(
        [&] {
            sipPort = PickFreePort(SOCK_DGRAM);
            const uint16_t mediaPort = PickFreePort(SOCK_DGRAM);
            return sipp.Start({"sipp",
                               "-sn",
                               "uas",
                               "-i",
                               "127.0.0.1",
                               "-p",
                               std::to_string(sipPort),
                               "-mi",
                               "127.0.0.1",
                               "-mp",
                               std::to_string(mediaPort),
                               "-m",
                               "1",
                               "-nostdin",
                               "-timeout",
                               "120s",
                               "-trace_msg",
                               "-message_file",
                               messages}) &&
                   sipp.WaitForPort(SOCK_DGRAM, "127.0.0.1", sipPort, kPeerReadyBoundMs);
        },
        [&] { return sipp.Log(); }))
        << sipp.error << sipp.Log();

    const std::string link =
        "orva:127.0.0.1?Name=Studio&Protocol=34&Codec=8&Channels=1&Samplerate=8000"
        "&Bitrate=64000&Connect=1&Host=service%40127.0.0.1:" +
        std::to_string(sipPort);
    PeerRunner program("orvacast-vk", dir.File(tag + "-program.log"));
    const pid_t pid = idle_process::StartProgramUnderXvfb(
        dir, &program, {"PULSE_SERVER=unix:" + PulseSocket(dir)}, {link});
    ASSERT_GT(pid, 0) << program.error << program.Log();
    {
        // Closed before the program ends: its X server goes with it, and Xlib ends a process
        // whose connection breaks.
        XInput x(idle_process::DisplayOf(pid).c_str());
        ASSERT_TRUE(x.ok()) << "no XTEST on the program's display (libX11.so.6, libXtst.so.6)";
        // The ask-to-call window takes the keyboard; Return presses its default button, Call.
        ASSERT_TRUE(WaitFor(program, [&] { return x.DialogHasFocus(); }))
            << "no ask-to-call window\n"
            << program.Log();
        x.Key("Return");
    }
    ASSERT_TRUE(
        WaitFor(program, [&] { return ReadText(messages).find("ACK sip:") != std::string::npos; }))
        << "the call did not come up\n"
        << ReadText(messages) << program.Log();
    ASSERT_TRUE(WaitFor(program,
                        [&] {
                            return PulseStreams(dir, "sink-inputs") > 0 &&
                                   PulseStreams(dir, "source-outputs") > 0;
                        }))
        << "Qt audio's streams did not start\n"
        << program.Log();

    // A second of the call: the streams carry audio, the program's windows poll and update.
    std::this_thread::sleep_for(std::chrono::milliseconds(kCallMs));
    const auto sent = Clock::now();
    ASSERT_EQ(0, ::kill(pid, SIGTERM));
    const long endedMs = MsUntilEnded(pid, sent);
    ASSERT_TRUE(program.WaitForExit(kBoundMs)) << program.Log();
    const int status = program.exitStatus();
    // with-xvfb.sh gives the program's status; an abort shows as 134.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << "\n"
        << program.Log();
    EXPECT_GE(endedMs, 0) << "the program still ran " << kBoundMs << " ms after SIGTERM";
    EXPECT_LT(endedMs, kEndBoundMs);
    for (const char* abortText : {"pure virtual", "terminate called"})
        EXPECT_EQ(program.Log().find(abortText), std::string::npos) << program.Log();
    std::printf("%s: the program ended %ld ms after SIGTERM\n", tag.c_str(), endedMs);

    // The call ended with the program: the peer has its BYE.
    EXPECT_TRUE(
        WaitFor(sipp, [&] { return ReadText(messages).find("BYE sip:") != std::string::npos; }))
        << "no BYE reached the peer\n"
        << ReadText(messages);
    EXPECT_TRUE(sipp.Stop(kBoundMs)) << sipp.error;
}

TEST(ShutdownE2E, TerminationDuringAQtAudioCallEndsTheRunAndTheCall)
{
    for (const char* peer : {"Xvfb", "pulseaudio", "pactl", "sipp"})
        ASSERT_TRUE(RequirePeer(peer));
    ScratchDir dir("orvacast-shutdown");
    ASSERT_TRUE(dir.ok());
    PeerRunner pulse("pulseaudio", dir.File("pulse.log"));
    ASSERT_TRUE(StartPulseServer(dir, &pulse));
    // Qt audio, as the audio I/O dialog stores "Standard Windows".
    QDir().mkpath(QString::fromStdString(dir.File("config/Halvorn")));
    ASSERT_TRUE(
        dir.Write("config/Halvorn/Orvacast-VK.conf", "[Audio]\nInterface=Standard Windows\n"));
    for (int run = 1; run <= kRuns; ++run) {
        SCOPED_TRACE(run);
        CallAndTerminate(dir, run);
        if (testing::Test::HasFatalFailure())
            return;
    }
    EXPECT_TRUE(pulse.Stop(30000)) << pulse.error;
}

}  // namespace

}  // namespace shutdown_e2e_test
