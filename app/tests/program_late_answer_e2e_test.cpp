// The built program as a process (ProgramPath(): CI runs it against the optimised NDEBUG program
// users run) calling a studio that rings and does not answer, under an X server of its own: once
// the ringing time has run out the window says "No answer" (its "Connect error" box), the
// microphone and the connection go off, and the call is cancelled. The studio answers after that
// CANCEL reached it, as a studio too busy to read it does, when the program has given the call up.
// Each 200 gets its ACK, one BYE ends the studio's call, the window goes on saying what it said,
// and SIGTERM then ends the program with status 0. Two studios:
// - a scripted one that leaves the CANCEL unanswered and answers 2.1 s after it; it resends its
//   200 before and after it answers the program's BYE;
// - baresip starved of the processor: its answer, begun just before the ringing time runs out,
//   is held until the CANCEL has waited on its socket for a second, and its 200 then crosses it.
//   What went between the two is read off the wire on loopback.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "baresip_peer.h"
#include "cpu_throttle.h"
#include "idle_process.h"
#include "late_answer_studio.h"
#include "loopback_sip_tap.h"
#include "peer_runner.h"
#include "xtest_input.h"

namespace program_late_answer_e2e_test {

namespace {

constexpr int kBoundMs = 60000;  // each step takes seconds at most; this only ends a hang
constexpr char kBoxTitle[] = "Connect error";  // the title of the window's "No answer" box
// baresip starved: 1 ms of processor time in each 100 ms (1 %). Its answer takes 13 to 17 ms of
// processor time (measured unthrottled, without a ringtone), so once it has read the command its
// 200 is a second or more away (0.8 to 2.7 s measured): time enough to stop it there.
constexpr int kStarvedQuotaUs = 1000;
constexpr int kStarvedPeriodUs = 100000;
// Held stopped until the CANCEL has waited this long on its socket: the 200 comes later still.
constexpr int kHeldAfterCancelMs = 1000;
// Then 1 ms in each 40 ms (2.5 %): the rest of the answer takes about half a second, so that the
// 200 leaves some 1.5 s after the CANCEL on an idle machine, and later on a busy one.
constexpr int kResumedPeriodUs = 40000;

// The program calling a studio, its ask-to-call window answered with Return, then told to end.
class ProgramLateAnswerE2E : public testing::Test {
protected:
    ProgramLateAnswerE2E() : dir("orvacast-late-answer") {}

    // Starts the program with a link that calls host ("studio@127.0.0.1:<port>") and takes the
    // call in its ask-to-call window.
    void StartCalling(const std::string& host)
    {
        ASSERT_TRUE(RequirePeer("Xvfb"));
        ASSERT_TRUE(dir.ok()) << dir.error;
        const std::string link =
            "orva:127.0.0.1?Name=Studio&Protocol=34&Codec=9&Channels=1&Samplerate=16000"
            "&Bitrate=64000&Connect=1&Host=" +
            host;
        program = std::make_unique<PeerRunner>("orvacast-vk", dir.File("program.log"));
        pid = idle_process::StartProgramUnderXvfb(
            dir, program.get(), {"ORVACAST_TEST_AUDIO=null:hz=1000"}, {link});
        ASSERT_GT(pid, 0) << program->error << program->Log();
        x = std::make_unique<XInput>(idle_process::DisplayOf(pid).c_str());
        ASSERT_TRUE(x->ok()) << "no XTEST on the program's display (libX11.so.6, libXtst.so.6)";
        // The ask-to-call window takes the keyboard; Return presses its default button, Call.
        ASSERT_TRUE(WaitWhileRunning([&] { return x->DialogHasFocus(); }))
            << "no ask-to-call window\n"
            << program->Log();
        x->Key("Return");
    }

    // Until done holds, looking every 50 ms while the program runs; false when it ended or at
    // the bound, which only ends a hang.
    template <typename F> bool WaitWhileRunning(F done)
    {
        for (int waited = 0; waited < kBoundMs; waited += 50) {
            if (done())
                return true;
            if (!program->Running())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return done();
    }

    bool BoxUp() { return x->DialogHasFocus() && x->FocusedTitle().rfind(kBoxTitle, 0) == 0; }

    // The late answer claimed nothing: the box is still what the window shows. Return closes it,
    // and SIGTERM ends the program with status 0.
    void EndProgram()
    {
        EXPECT_TRUE(BoxUp()) << "the focused window is now \"" << x->FocusedTitle() << "\"";
        x->Key("Return");
        ASSERT_TRUE(WaitWhileRunning([&] { return !x->DialogHasFocus(); }));
        x.reset();  // closed before the program ends: its X server goes with it
        ASSERT_EQ(0, ::kill(pid, SIGTERM));
        ASSERT_TRUE(program->WaitForExit(kBoundMs)) << program->Log();
        const int status = program->exitStatus();
        // with-xvfb.sh gives the program's status.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << "\n"
            << program->Log();
        // Release builds trace a failed engine check instead of stopping.
        EXPECT_EQ(std::string::npos, program->Log().find("engine check failed")) << program->Log();
    }

    ScratchDir dir;
    std::unique_ptr<PeerRunner> program;
    pid_t pid = -1;
    std::unique_ptr<XInput> x;  // last: closed before the program is stopped
};

TEST_F(ProgramLateAnswerE2E, AnswerAfterNoAnswerIsAckedAndEndedWithOneBye)
{
    LateAnswerStudio studio;
    ASSERT_GT(studio.Port(), 0);
    LateAnswerStudio::Script script;
    script.answerAfterCancelMs = 2100;
    script.inviteBoundMs = kBoundMs;
    studio.Start(script);
    ASSERT_NO_FATAL_FAILURE(StartCalling("studio%40127.0.0.1:" + std::to_string(studio.Port())));
    ASSERT_TRUE(WaitWhileRunning([&] { return studio.Ringing(); })) << "no INVITE at the studio\n"
                                                                    << program->Log();

    // The ringing time runs out (20 s): the window says "No answer" and gives the call up.
    ASSERT_TRUE(WaitWhileRunning([&] { return BoxUp(); }))
        << "no \"No answer\" box; the focused window is \"" << x->FocusedTitle() << "\"\n"
        << program->Log();
    const LateAnswerStudio::Outcome o = studio.Finish();
    ASSERT_TRUE(o.cancel) << o.Describe();
    EXPECT_EQ(o.copies, o.acks) << "every 200 gets its ACK\n" << o.Describe();
    EXPECT_EQ(1, o.byes) << "one BYE ends the studio's call\n" << o.Describe();
    EXPECT_TRUE(o.byeAnswered) << o.Describe();
    ASSERT_NO_FATAL_FAILURE(EndProgram());
}

// What the wire showed of one call at baresip's SIP port.
struct Wire {
    std::vector<LoopbackSipTap::Message> all;
    int cancel = -1;           // in all: the first CANCEL
    int answer = -1;           // baresip's first 200 to the INVITE
    bool ringing = false;      // baresip's 180
    bool byeAnswered = false;  // baresip's 200 to a BYE
    int copies = 0;            // baresip's 200s to the INVITE
    int acks = 0;
    int byes = 0;  // BYE transactions: resends of one share its branch

    Wire(std::vector<LoopbackSipTap::Message> messages, uint16_t port) : all(std::move(messages))
    {
        std::set<std::string> byeBranches;
        for (int i = 0; i < static_cast<int>(all.size()); ++i) {
            const LoopbackSipTap::Message& m = all[i];
            const std::string method = m.Method();
            if (m.fromPort == port) {
                ringing = ringing || m.Status() == 180;
                if (m.Status() == 200 && m.CSeqMethod() == "INVITE" && ++copies == 1)
                    answer = i;
                byeAnswered = byeAnswered || (m.Status() == 200 && m.CSeqMethod() == "BYE");
            } else if (method == "CANCEL" && cancel < 0) {
                cancel = i;
            } else if (method == "ACK") {
                ++acks;
            } else if (method == "BYE") {
                byeBranches.insert(m.Branch());
            }
        }
        byes = static_cast<int>(byeBranches.size());
    }
    // [ns] the kernel's stamp of message i
    int64_t At(int i) const { return all[i].atNs; }
    // [ms] from the CANCEL to baresip's first 200; -1 without either.
    long long AnswerAfterCancelMs() const
    {
        return cancel >= 0 && answer >= 0 ? (At(answer) - At(cancel)) / 1000000 : -1;
    }
    std::string Describe() const
    {
        std::string s;
        const int64_t zero = cancel >= 0 ? At(cancel) : all.empty() ? 0 : At(0);
        for (const LoopbackSipTap::Message& m : all)
            s += m.Describe(zero) + "\n";
        return s;
    }
};

// baresip rings; the test has it answer (its console's /accept) while it is starved of the
// processor: its answer is begun, then it gets no processor time until the program's CANCEL has
// waited on its socket for a second, and little after that. baresip reads the CANCEL only once its
// answer is out, and its 200 crosses the CANCEL.
TEST_F(ProgramLateAnswerE2E, StarvedBaresipsLateAnswerIsAckedAndEndedWithOneBye)
{
    ASSERT_TRUE(RequirePeer("baresip"));
    ASSERT_TRUE(dir.ok()) << dir.error;
    BaresipPeer baresip(dir, "studio", E2E_PEERS_DIR "/baresip/config.in");
    baresip.seconds = 180;  // bounds a call that is never ended
    // No sound files (-p an empty folder), so no ringtone: read and played into aubridge while
    // baresip rings, it would take part of baresip's throttled processor time.
    const std::string noSounds = dir.File("no-sounds");
    ASSERT_EQ(0, ::mkdir(noSounds.c_str(), 0700));
    ASSERT_TRUE(baresip.Start({"-p", noSounds})) << baresip.error;
    CpuThrottle throttle("studio");
    ASSERT_TRUE(throttle.ok()) << throttle.error;
    ASSERT_TRUE(throttle.Add(baresip.peer->pid())) << throttle.error;
    LoopbackSipTap tap(baresip.sipPort);
    ASSERT_TRUE(tap.ok()) << tap.error;
    auto wire = [&] { return Wire(tap.Messages(), baresip.sipPort); };

    ASSERT_NO_FATAL_FAILURE(StartCalling("studio%40" + baresip.Address()));
    ASSERT_TRUE(WaitWhileRunning([&] { return wire().ringing; }))
        << "baresip does not ring\n"
        << wire().Describe() << baresip.Log() << program->Log();

    // Starved, baresip answers; it is stopped once it has read the command, its 200 not yet out.
    ASSERT_TRUE(throttle.Limit(kStarvedQuotaUs, kStarvedPeriodUs)) << throttle.error;
    ASSERT_TRUE(baresip.Command("/accept\n"));
    ASSERT_TRUE(WaitWhileRunning([&] { return baresip.CommandsRead(); }))
        << "baresip does not read its console";
    ASSERT_TRUE(throttle.Stop()) << throttle.error;
    ASSERT_EQ(-1, wire().answer) << "baresip answered before it was stopped\n" << wire().Describe();

    // The ringing time runs out (20 s): the program cancels the call, and the CANCEL waits.
    ASSERT_TRUE(WaitWhileRunning([&] { return wire().cancel >= 0; }))
        << "no CANCEL\n"
        << wire().Describe() << program->Log();
    // The tap's stamps are CLOCK_REALTIME, as system_clock is.
    const Wire cancelled = wire();
    const auto resumeAt = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::nanoseconds(cancelled.At(cancelled.cancel)) +
            std::chrono::milliseconds(kHeldAfterCancelMs)));
    std::this_thread::sleep_until(resumeAt);
    // Still starved, it goes on with its answer and reads the CANCEL once its 200 is out.
    ASSERT_TRUE(throttle.Limit(kStarvedQuotaUs, kResumedPeriodUs)) << throttle.error;
    ASSERT_TRUE(throttle.Continue()) << throttle.error;

    ASSERT_TRUE(WaitWhileRunning([&] { return BoxUp(); }))
        << "no \"No answer\" box; the focused window is \"" << x->FocusedTitle() << "\"\n"
        << program->Log();
    // The program's ACK and BYE end the call baresip answered.
    ASSERT_TRUE(WaitWhileRunning([&] { return wire().byeAnswered; }))
        << "baresip's call was not ended\n"
        << wire().Describe() << baresip.Log() << program->Log();
    ASSERT_TRUE(throttle.Unlimit()) << throttle.error;
    EXPECT_TRUE(WaitWhileRunning([&] { return baresip.ActiveCalls(5000) == 0; }))
        << "baresip still lists a call\n"
        << baresip.Log();
    // Listened to for a while more, for a copy without its ACK and a second BYE.
    std::this_thread::sleep_for(std::chrono::seconds(2));

    const Wire w = wire();
    std::printf("CANCEL to baresip's first 200: %lld ms; 200s %d, ACKs %d, BYEs %d\n%s",
                w.AnswerAfterCancelMs(),
                w.copies,
                w.acks,
                w.byes,
                w.Describe().c_str());
    ASSERT_GE(w.answer, 0) << w.Describe();
    // The case is only what it claims when the 200 came well after the CANCEL.
    EXPECT_GE(w.AnswerAfterCancelMs(), kHeldAfterCancelMs) << w.Describe();
    EXPECT_EQ(w.copies, w.acks) << "every 200 gets its ACK\n" << w.Describe();
    EXPECT_EQ(1, w.byes) << "one BYE ends baresip's call\n" << w.Describe();
    ASSERT_NO_FATAL_FAILURE(EndProgram());
    EXPECT_TRUE(baresip.Stop()) << baresip.error;
}

}  // namespace

}  // namespace program_late_answer_e2e_test
