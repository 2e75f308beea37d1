// The built program as a process (ProgramPath(): CI runs it against the optimised NDEBUG program
// users run) in a SIP call with baresip, under an X server of its own, on the test audio device:
// started with a station link that asks to call baresip, the call taken with Return in the
// ask-to-call window, G.722 both ways for a few seconds, then baresip hangs up and SIGTERM ends
// the program. Each side receives the other's tone at its frequency and level, the program ends
// with status 0, and it wrote no failed engine check.
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "baresip_peer.h"
#include "idle_process.h"
#include "peer_runner.h"
#include "tone.h"
#include "xtest_input.h"

namespace program_call_e2e_test {

namespace {

constexpr int kBoundMs = 60000;  // each step takes a few seconds at most; this only ends a hang
// Our tone: the test device's 1 kHz at -20 dBFS through the input stage's -2 dB make-up gain.
constexpr double kSentHz = 1000.0;
constexpr double kSentDbfs = -22.0;
// baresip's tone: a sine at half of full scale.
constexpr double kPeerHz = 700.0;
constexpr double kPeerDbfs = -6.0;
constexpr double kHzTolerance = 2.0;
constexpr double kDbTolerance = 1.0;
// The measurements cut 1.5 s at the start and 0.5 s at the end and need a second between; the
// receiver starts playing a few hundred milliseconds into the stream.
constexpr int kStreamMs = 4500;

// Until done holds, looking every 50 ms while the program runs; false when it ended or at the
// bound, which only ends a hang.
template <typename F> bool WaitWhileRunning(PeerRunner& program, F done)
{
    for (int waited = 0; waited < kBoundMs; waited += 50) {
        if (done())
            return true;
        if (!program.Running())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

// The data size a WAV file's header declares (the test device writes it when it closes); 0 while
// the file is open or missing.
uint32_t DeclaredDataSize(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    uint8_t header[44] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header))
        return 0;
    return uint32_t(header[40]) | uint32_t(header[41]) << 8 | uint32_t(header[42]) << 16 |
           uint32_t(header[43]) << 24;
}

bool Traced(const BaresipPeer& b, const char* method)
{
    for (const TracedSipMessage& m : ReadBaresipTrace(b.Log()))
        if (m.startLine.rfind(method, 0) == 0)
            return true;
    return false;
}

TEST(ProgramCallE2E, CallsBaresipWithAudioBothWaysAndEndsOnSigterm)
{
    for (const char* peer : {"Xvfb", "baresip"})
        ASSERT_TRUE(RequirePeer(peer));
    ScratchDir dir("orvacast-program-call");
    ASSERT_TRUE(dir.ok()) << dir.error;
    BaresipPeer baresip(dir, "studio", E2E_PEERS_DIR "/baresip/config.in");
    baresip.codec = "G722/16000/1";
    baresip.rate = 16000;
    baresip.toneHz = kPeerHz;
    baresip.toneDbfs = kPeerDbfs;
    baresip.accountParams = ";answermode=auto";
    baresip.seconds = 120;  // bounds a call that is never ended; the test ends it
    ASSERT_TRUE(baresip.Start()) << baresip.error;

    const std::string played = dir.File("played.wav");
    const std::string link =
        "orva:127.0.0.1?Name=Studio&Protocol=34&Codec=9&Channels=1&Samplerate=16000"
        "&Bitrate=64000&Connect=1&Host=studio%40" +
        baresip.Address();
    PeerRunner program("orvacast-vk", dir.File("program.log"));
    const pid_t pid = idle_process::StartProgramUnderXvfb(
        dir, &program, {"ORVACAST_TEST_AUDIO=null:hz=1000,out=" + played}, {link});
    ASSERT_GT(pid, 0) << program.error << program.Log();
    {
        // Closed before the program ends: its X server goes with it.
        XInput x(idle_process::DisplayOf(pid).c_str());
        ASSERT_TRUE(x.ok()) << "no XTEST on the program's display (libX11.so.6, libXtst.so.6)";
        // The ask-to-call window takes the keyboard; Return presses its default button, Call.
        ASSERT_TRUE(WaitWhileRunning(program, [&] { return x.DialogHasFocus(); }))
            << "no ask-to-call window\n"
            << program.Log();
        x.Key("Return");
    }
    ASSERT_TRUE(WaitWhileRunning(program, [&] { return Traced(baresip, "ACK "); }))
        << "the call did not come up\n"
        << baresip.Log() << program.Log();
    std::this_thread::sleep_for(std::chrono::milliseconds(kStreamMs));

    // baresip hangs up; the call's end closes the test device, which completes its file.
    ASSERT_TRUE(baresip.Command("/hangup\n"));
    EXPECT_TRUE(WaitWhileRunning(program, [&] { return DeclaredDataSize(played) > 0; }))
        << "the test device was not closed after baresip's BYE\n"
        << program.Log();
    ASSERT_EQ(0, ::kill(pid, SIGTERM));
    ASSERT_TRUE(program.WaitForExit(kBoundMs)) << program.Log();
    const int status = program.exitStatus();
    // with-xvfb.sh gives the program's status.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << "\n"
        << program.Log();
    // Release builds trace a failed engine check instead of stopping.
    EXPECT_EQ(std::string::npos, program.Log().find("engine check failed")) << program.Log();
    EXPECT_TRUE(baresip.Stop()) << baresip.error;

    EXPECT_TRUE(Traced(baresip, "BYE "));
    EXPECT_NE(std::string::npos, baresip.Log().find("Set audio encoder: G722 16000Hz 1ch"))
        << "baresip's encoder is not G.722\n"
        << baresip.Log();
    std::string error;
    const std::vector<ToneMeasure> there = MeasureWavMiddle(baresip.DecodedDump(), &error);
    ASSERT_EQ(1u, there.size()) << error;
    EXPECT_NEAR(kSentHz, there[0].hz, kHzTolerance) << "our tone in baresip's dump";
    EXPECT_NEAR(kSentDbfs, there[0].dbfs, kDbTolerance) << "our tone in baresip's dump";
    const std::vector<ToneMeasure> here = MeasureSoundStretch(played, 1.5, 0.5, &error);
    ASSERT_FALSE(here.empty()) << error;
    for (const ToneMeasure& m : here) {
        EXPECT_NEAR(kPeerHz, m.hz, kHzTolerance) << "baresip's tone in what the program played";
        EXPECT_NEAR(kPeerDbfs, m.dbfs, kDbTolerance) << "baresip's tone in what the program played";
    }
    std::printf(
        "our tone at baresip: %.2f Hz %.2f dBFS; baresip's tone played: %.2f Hz %.2f dBFS\n",
        there[0].hz,
        there[0].dbfs,
        here[0].hz,
        here[0].dbfs);
}

}  // namespace

}  // namespace program_call_e2e_test
