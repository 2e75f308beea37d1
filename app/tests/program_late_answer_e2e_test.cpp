// The built program as a process (ProgramPath(): CI runs it against the optimised NDEBUG program
// users run) calling a studio that rings and does not answer, under an X server of its own: once
// the ringing time has run out the window says "No answer" (its "Connect error" box), the
// microphone and the connection go off, and the call is cancelled. The studio leaves the CANCEL
// unanswered and answers 2.1 s after it, as a studio too busy to read it does, when the program
// has given the call up; it resends its 200 before and after it answers the program's BYE. Each
// 200 gets its ACK, one BYE ends the studio's call, the window goes on saying what it said, and
// SIGTERM then ends the program with status 0.
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <thread>

#include "idle_process.h"
#include "late_answer_studio.h"
#include "peer_runner.h"
#include "xtest_input.h"

namespace program_late_answer_e2e_test {

namespace {

constexpr int kBoundMs = 60000;  // each step takes seconds at most; this only ends a hang
constexpr char kBoxTitle[] = "Connect error";  // the title of the window's "No answer" box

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

bool BoxUp(XInput& x)
{
    return x.DialogHasFocus() && x.FocusedTitle().rfind(kBoxTitle, 0) == 0;
}

TEST(ProgramLateAnswerE2E, AnswerAfterNoAnswerIsAckedAndEndedWithOneBye)
{
    ASSERT_TRUE(RequirePeer("Xvfb"));
    ScratchDir dir("orvacast-late-answer");
    ASSERT_TRUE(dir.ok()) << dir.error;
    LateAnswerStudio studio;
    ASSERT_GT(studio.Port(), 0);
    LateAnswerStudio::Script script;
    script.answerAfterCancelMs = 2100;
    script.inviteBoundMs = kBoundMs;
    studio.Start(script);

    const std::string link =
        "orva:127.0.0.1?Name=Studio&Protocol=34&Codec=9&Channels=1&Samplerate=16000"
        "&Bitrate=64000&Connect=1&Host=studio%40127.0.0.1:" +
        std::to_string(studio.Port());
    PeerRunner program("orvacast-vk", dir.File("program.log"));
    const pid_t pid = idle_process::StartProgramUnderXvfb(
        dir, &program, {"ORVACAST_TEST_AUDIO=null:hz=1000"}, {link});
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
        ASSERT_TRUE(WaitWhileRunning(program, [&] { return studio.Ringing(); }))
            << "no INVITE at the studio\n"
            << program.Log();

        // The ringing time runs out (20 s): the window says "No answer" and gives the call up.
        ASSERT_TRUE(WaitWhileRunning(program, [&] { return BoxUp(x); }))
            << "no \"No answer\" box; the focused window is \"" << x.FocusedTitle() << "\"\n"
            << program.Log();
        const LateAnswerStudio::Outcome o = studio.Finish();
        ASSERT_TRUE(o.cancel) << o.Describe();
        EXPECT_EQ(o.copies, o.acks) << "every 200 gets its ACK\n" << o.Describe();
        EXPECT_EQ(1, o.byes) << "one BYE ends the studio's call\n" << o.Describe();
        EXPECT_TRUE(o.byeAnswered) << o.Describe();
        // The late answer claims nothing: the box is still what the window shows.
        EXPECT_TRUE(BoxUp(x)) << "the focused window is now \"" << x.FocusedTitle() << "\"";
        x.Key("Return");
        ASSERT_TRUE(WaitWhileRunning(program, [&] { return !x.DialogHasFocus(); }));
    }
    ASSERT_EQ(0, ::kill(pid, SIGTERM));
    ASSERT_TRUE(program.WaitForExit(kBoundMs)) << program.Log();
    const int status = program.exitStatus();
    // with-xvfb.sh gives the program's status.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << "\n"
        << program.Log();
    // Release builds trace a failed engine check instead of stopping.
    EXPECT_EQ(std::string::npos, program.Log().find("engine check failed")) << program.Log();
}

}  // namespace

}  // namespace program_late_answer_e2e_test
