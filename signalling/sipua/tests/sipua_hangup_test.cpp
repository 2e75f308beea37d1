// A ringing call we hang up while the studio answers it. Its 200 comes before the hang-up (read
// by the library, not yet taken by the caller), crosses our CANCEL, or follows the CANCEL's own
// 200 after a delay. Each way, every copy of the 200 gets an ACK, also after our BYE has been
// answered, and the call ends with our BYE, the first ACK before it. A CANCEL nobody answers ends
// the call 64 x T1 later. When the context is quit while the CANCEL is out, its successor answers
// what the studio does next: a 200 gets the ACK and one BYE, a refusal its ACK, a first
// provisional response the CANCEL that waited for it; new requests get 480, and the successor
// goes once nothing is left; one that gets no thread (the process at its thread limit) is ended at
// once. A raw UDP socket on loopback plays the studio; the test's own waits play a caller that
// never ACKs by itself.
#include <arpa/inet.h>
#include <chrono>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <ostream>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "no_room_for_threads.h"
#include "raw_sip_peer.h"
#include "sipua_internal.h"
#include "sipua_test_util.h"

namespace sipua_hangup_test {

using namespace sipua;
using rawsip::HeaderOf;
using rawsip::MethodOf;
using rawsip::RawPeer;
using sipuatest::Ua;

namespace {

// Ends a wait for a message that never comes; a healthy exchange takes milliseconds (as Ua::Wait,
// it allows for a sanitizer build on busy cores).
constexpr int kBoundMs = 30000;
constexpr char kStudioTag[] = "studio-1";
// The studio's 200 as first sent and then resent twice (copies that crossed our ACK).
constexpr int kCopies = 3;

enum class When { kBefore, kCrossing, kAfter };

struct HangUpCase {
    const char* name;
    When when;
    // kBefore: from the 200 to the hang-up (0: as soon as the library has read it); kAfter: from
    // the CANCEL's 200 to the INVITE's.
    int delayMs;
};

// The studio's response to request; a 2xx names its Contact.
std::string Response(const std::string& request, int status, const RawPeer& studio)
{
    const bool ok = status >= 200 && status < 300;
    return rawsip::Response(
        request,
        status,
        kStudioTag,
        ok ? "Contact: <sip:studio@127.0.0.1:" + std::to_string(studio.port) + ">\r\n" : "");
}

// The next request that is not a resend of the INVITE; empty when none came within kBoundMs.
std::string NextRequest(const RawPeer& studio)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
    while (std::chrono::steady_clock::now() < end) {
        const std::string m = studio.Recv(20);
        if (!m.empty() && MethodOf(m) != "INVITE" && MethodOf(m) != "SIP/2.0")
            return m;
    }
    return {};
}

void PrintTo(const HangUpCase& c, std::ostream* os)
{
    *os << c.name;
}

// Until done holds, looking every 10 ms; false at kBoundMs, which only ends a hang.
template <typename F> bool WaitUntil(F done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace

class SipuaAnswerAtHangUp : public testing::TestWithParam<HangUpCase> {};

TEST_P(SipuaAnswerAtHangUp, EveryCopyOfThe200IsAckedAndTheCallEndsWithBye)
{
    const HangUpCase& c = GetParam();
    Ua ua;
    ASSERT_EQ(0, ua.Start());
    RawPeer studio;
    ASSERT_GT(studio.port, 0);

    // Our call rings at the studio.
    const std::string target = "<sip:studio@127.0.0.1:" + std::to_string(studio.port) + ">";
    osip_message_t* request = nullptr;
    ASSERT_EQ(0,
              eXosip_call_build_initial_invite(
                  ua.ctx, &request, target.c_str(), "<sip:station@127.0.0.1>", nullptr, nullptr));
    const int cid = eXosip_call_send_initial_invite(ua.ctx, request);
    ASSERT_GT(cid, 0);
    const std::string invite = studio.Recv(kBoundMs);
    ASSERT_EQ("INVITE", MethodOf(invite));
    studio.Send(ua.port, Response(invite, 100, studio));
    studio.Send(ua.port, Response(invite, 180, studio));
    eXosip_event_free(ua.Wait(EXOSIP_CALL_RINGING));
    ASSERT_TRUE(ua.Saw(EXOSIP_CALL_RINGING));

    const std::string ok = Response(invite, 200, studio);
    if (c.when == When::kBefore) {
        studio.Send(ua.port, ok);
        if (c.delayMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(c.delayMs));
        } else {
            // The answer waits in the event queue: the library has it, the caller not yet.
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBoundMs);
            while (GetRecordCounts(ua.ctx).events == 0 && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_EQ(1u, GetRecordCounts(ua.ctx).events) << "the 200 was not read";
        }
        ASSERT_EQ(0, eXosip_call_terminate(ua.ctx, cid, 0));
    } else {
        ASSERT_EQ(0, eXosip_call_terminate(ua.ctx, cid, 0));
        const std::string cancel = NextRequest(studio);
        ASSERT_EQ("CANCEL", MethodOf(cancel)) << cancel;
        if (c.when == When::kCrossing) {
            studio.Send(ua.port, ok);
            studio.Send(ua.port, Response(cancel, 200, studio));
        } else {
            studio.Send(ua.port, Response(cancel, 200, studio));
            std::this_thread::sleep_for(std::chrono::milliseconds(c.delayMs));
            studio.Send(ua.port, ok);
        }
    }

    // What our side sends for the 200; once something came, the copies follow.
    const std::string inviteCseq = HeaderOf(invite, "CSeq");
    const std::string ackCseq = inviteCseq.substr(0, inviteCseq.find(' ')) + " ACK";
    std::vector<std::string> got;
    int acks = 0;
    std::string bye;
    for (int sent = 1; acks < kCopies || bye.empty();) {
        const std::string m = NextRequest(studio);
        if (m.empty())
            break;
        got.push_back(MethodOf(m));
        if (MethodOf(m) == "ACK") {
            ++acks;
            EXPECT_EQ(HeaderOf(invite, "Call-ID"), HeaderOf(m, "Call-ID"));
            EXPECT_EQ(ackCseq, HeaderOf(m, "CSeq"));
            EXPECT_NE(std::string::npos, HeaderOf(m, "To").find(kStudioTag));
        } else if (MethodOf(m) == "BYE" && bye.empty()) {
            bye = m;
        }
        while (sent < kCopies) {
            studio.Send(ua.port, ok);
            ++sent;
        }
    }
    std::string order;
    for (const std::string& m : got)
        order += m + " ";
    EXPECT_EQ(kCopies, acks) << "received: " << order;
    ASSERT_FALSE(bye.empty()) << "received: " << order;
    EXPECT_EQ("ACK", got.front()) << "received: " << order;

    // The BYE answered, the call is over; copies that crossed our ACK still get it.
    studio.Send(ua.port, Response(bye, 200, studio));
    eXosip_event_free(ua.Wait(EXOSIP_CALL_RELEASED));
    EXPECT_TRUE(ua.Saw(EXOSIP_CALL_RELEASED));
    for (int copy = 0; copy < 2; ++copy) {
        studio.Send(ua.port, ok);
        const std::string m = NextRequest(studio);
        EXPECT_EQ("ACK", MethodOf(m)) << "a copy after the BYE's answer: " << m;
        EXPECT_EQ(ackCseq, HeaderOf(m, "CSeq"));
    }
    EXPECT_EQ(1u, GetRecordCounts(ua.ctx).answerAcks);
}

// Our call, ringing at the studio when rings is set (100 and 180), else only tried (100): the
// INVITE as the studio read it, and the call's id in *cid.
std::string RingingCall(Ua* ua, const RawPeer& studio, bool rings, int* cid)
{
    const std::string target = "<sip:studio@127.0.0.1:" + std::to_string(studio.port) + ">";
    osip_message_t* request = nullptr;
    EXPECT_EQ(0,
              eXosip_call_build_initial_invite(
                  ua->ctx, &request, target.c_str(), "<sip:station@127.0.0.1>", nullptr, nullptr));
    *cid = eXosip_call_send_initial_invite(ua->ctx, request);
    EXPECT_GT(*cid, 0);
    const std::string invite = studio.Recv(kBoundMs);
    EXPECT_EQ("INVITE", MethodOf(invite));
    studio.Send(ua->port, Response(invite, 100, studio));
    if (rings) {
        studio.Send(ua->port, Response(invite, 180, studio));
        eXosip_event_free(ua->Wait(EXOSIP_CALL_RINGING));
        EXPECT_TRUE(ua->Saw(EXOSIP_CALL_RINGING));
    }
    return invite;
}

// The next request that is no resend of the INVITE or of our CANCEL.
std::string NextBesidesCancel(const RawPeer& studio)
{
    std::string m = NextRequest(studio);
    while (MethodOf(m) == "CANCEL")
        m = NextRequest(studio);
    return m;
}

std::string CseqOf(const std::string& request, const char* method)
{
    const std::string cseq = HeaderOf(request, "CSeq");
    return cseq.substr(0, cseq.find(' ')) + " " + method;
}

std::string BranchOf(const std::string& m)
{
    const std::string via = HeaderOf(m, "Via");
    const size_t at = via.find("branch=");
    return at == std::string::npos ? std::string() : via.substr(at, via.find(';', at) - at);
}

INSTANTIATE_TEST_SUITE_P(Sipua,
                         SipuaAnswerAtHangUp,
                         testing::Values(HangUpCase{"Before200ms", When::kBefore, 200},
                                         HangUpCase{"BeforeReadNotTaken", When::kBefore, 0},
                                         HangUpCase{"CrossingTheCancel", When::kCrossing, 0},
                                         HangUpCase{"AfterTheCancels200", When::kAfter, 0},
                                         HangUpCase{"After30ms", When::kAfter, 30},
                                         HangUpCase{"After300ms", When::kAfter, 300}),
                         [](const testing::TestParamInfo<HangUpCase>& i) {
                             return std::string(i.param.name);
                         });

TEST(SipuaCancelledCall, WithoutAnyFinalResponseIsReleased64T1AfterTheCancel)
{
    Ua ua;
    ASSERT_EQ(0, ua.Start());
    RawPeer studio;
    int cid = 0;
    RingingCall(&ua, studio, true, &cid);
    ASSERT_EQ(0, eXosip_call_terminate(ua.ctx, cid, 0));
    const auto cancelled = std::chrono::steady_clock::now();
    ASSERT_EQ("CANCEL", MethodOf(NextRequest(studio)));
    eXosip_event_t* released = ua.Wait(EXOSIP_CALL_RELEASED);
    ASSERT_NE(nullptr, released) << "the call still waits for a final response";
    EXPECT_EQ(cid, released->cid);
    eXosip_event_free(released);
    // 64 x T1 after the CANCEL, on busy cores within five times that.
    const auto held = std::chrono::steady_clock::now() - cancelled;
    EXPECT_GE(held, std::chrono::milliseconds(64 * ua.t1 - 1));
    EXPECT_LE(held, std::chrono::milliseconds(5 * 64 * ua.t1));
    // The INVITE's transaction goes with the call, the CANCEL's at its own time-out.
    EXPECT_EQ(0u, GetRecordCounts(ua.ctx).calls);
    EXPECT_TRUE(WaitUntil([&] { return GetRecordCounts(ua.ctx).osipTxns == 0; }));
}

enum class After { kAnswer, kRefusal, kRingingThenAnswer, kNothing };

struct QuitCase {
    const char* name;
    bool ringsBeforeQuit;  // else the CANCEL waits for a provisional response
    After after;           // what the studio sends once the context is quit
};

void PrintTo(const QuitCase& c, std::ostream* os)
{
    *os << c.name;
}

class SipuaQuitWhileCancelling : public testing::TestWithParam<QuitCase> {};

TEST_P(SipuaQuitWhileCancelling, TheSuccessorAnswersTheStudioAndGoes)
{
    const QuitCase& c = GetParam();
    Ua ua;
    ASSERT_EQ(0, ua.Start());
    RawPeer studio;
    int cid = 0;
    const std::string invite = RingingCall(&ua, studio, c.ringsBeforeQuit, &cid);
    const auto cancelled = std::chrono::steady_clock::now();
    ASSERT_EQ(0, eXosip_call_terminate(ua.ctx, cid, 0));
    if (c.ringsBeforeQuit)
        ASSERT_EQ("CANCEL", MethodOf(NextRequest(studio)));
    eXosip_quit(ua.ctx);
    EXPECT_EQ(1, sipua_successor_count());
    // What the successor keeps lasts 64 x T1 from here on at least: the CANCEL's time, or the 200's.
    auto since = cancelled;

    // Our requests keep the port the INVITE's Via named: the successor holds its socket.
    auto ours = [&](const std::string& m) {
        EXPECT_NE(std::string::npos, HeaderOf(m, "Via").find(":" + std::to_string(ua.port) + ";"))
            << m;
        return MethodOf(m);
    };
    const std::string ok = Response(invite, 200, studio);
    auto answered = [&] {
        since = std::chrono::steady_clock::now();
        studio.Send(ua.port, ok);
        const std::string ack = NextBesidesCancel(studio);
        EXPECT_EQ("ACK", ours(ack)) << ack;
        EXPECT_EQ(CseqOf(invite, "ACK"), HeaderOf(ack, "CSeq"));
        const std::string bye = NextBesidesCancel(studio);
        EXPECT_EQ("BYE", ours(bye)) << bye;
        studio.Send(ua.port, ok);
        EXPECT_EQ("ACK", MethodOf(NextBesidesCancel(studio))) << "a copy before the BYE's answer";
        studio.Send(ua.port, Response(bye, 200, studio));
        studio.Send(ua.port, ok);
        EXPECT_EQ("ACK", MethodOf(NextBesidesCancel(studio))) << "a copy after the BYE's answer";
    };
    switch (c.after) {
    case After::kAnswer: answered(); break;
    case After::kRefusal:
        for (int copy = 0; copy < 2; ++copy) {
            studio.Send(ua.port, Response(invite, 487, studio));
            const std::string ack = NextBesidesCancel(studio);
            EXPECT_EQ("ACK", ours(ack)) << ack;
            EXPECT_EQ(CseqOf(invite, "ACK"), HeaderOf(ack, "CSeq"));
            EXPECT_EQ(BranchOf(invite), BranchOf(ack)) << "the ACK of a refusal is hop by hop";
        }
        break;
    case After::kRingingThenAnswer: {
        studio.Send(ua.port, Response(invite, 180, studio));
        const std::string cancel = NextRequest(studio);
        EXPECT_EQ("CANCEL", ours(cancel)) << cancel;
        EXPECT_EQ(BranchOf(invite), BranchOf(cancel));
        answered();
        break;
    }
    case After::kNothing: break;
    }

    // Something new meets a successor that takes no new work.
    studio.Send(ua.port,
                "OPTIONS sip:station@127.0.0.1 SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:" +
                    std::to_string(studio.port) +
                    ";branch=z9hG4bKnew1\r\nFrom: <sip:studio@127.0.0.1>;tag=n1\r\nTo: "
                    "<sip:station@127.0.0.1>\r\nCall-ID: new1\r\nCSeq: 1 OPTIONS\r\n"
                    "Content-Length: 0\r\n\r\n");
    int refusal = 0;
    for (int i = 0; i < 50 && refusal == 0; ++i) {
        const std::string m = studio.Recv(100);
        if (MethodOf(m) == "SIP/2.0" && HeaderOf(m, "Call-ID") == "new1")
            refusal = rawsip::StatusOf(m);
    }
    EXPECT_EQ(480, refusal);

    // It goes once nothing is left, 64 x T1 on (within five times that on busy cores), and not
    // before.
    EXPECT_TRUE(WaitUntil([] { return sipua_successor_count() == 0; }));
    const auto held = std::chrono::steady_clock::now() - since;
    EXPECT_GE(held, std::chrono::milliseconds(64 * ua.t1 - 1));
    EXPECT_LE(held, std::chrono::milliseconds(5 * 64 * ua.t1));
    sipua_end_successors();
}

INSTANTIATE_TEST_SUITE_P(
    Sipua,
    SipuaQuitWhileCancelling,
    testing::Values(QuitCase{"AnswerAfterTheQuit", true, After::kAnswer},
                    QuitCase{"RefusalAfterTheQuit", true, After::kRefusal},
                    QuitCase{"FirstRingingAfterTheQuit", false, After::kRingingThenAnswer},
                    QuitCase{"NoAnswerAtAll", true, After::kNothing}),
    [](const testing::TestParamInfo<QuitCase>& i) { return std::string(i.param.name); });

// The quit of a context whose CANCEL is out, in a process that can make no more threads: the
// successor that took the context's socket gets no thread. Exits 0 when it was ended at once,
// nothing listed (ending every successor, as at the process's end, joins nothing) and the
// socket closed, its port free again; another code says which of these failed.
void QuitWithoutRoomForThreads()
{
    // Ends a child that hangs (a successor list left locked): a healthy run takes milliseconds.
    ::alarm(kBoundMs / 1000);
    Ua ua;
    if (ua.Start() != 0)
        ::_exit(10);
    RawPeer studio;
    int cid = 0;
    RingingCall(&ua, studio, true, &cid);
    if (eXosip_call_terminate(ua.ctx, cid, 0) != 0 || MethodOf(NextRequest(studio)) != "CANCEL")
        ::_exit(11);
    if (!LeaveNoRoomForThreads())
        ::_exit(12);
    eXosip_quit(ua.ctx);
    if (sipua_successor_count() != 0)
        ::_exit(13);
    sipua_end_successors();
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<uint16_t>(ua.port));
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0)
        ::_exit(14);
    ::_exit(0);
}

TEST(SipuaSuccessorDeathTest, WithoutAThreadItEndsAtOnceAndLeavesNothingToJoin)
{
    // A fresh process runs the case: a forked copy of this one could inherit a lock that one of
    // its other threads held.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(QuitWithoutRoomForThreads(), testing::ExitedWithCode(0), "");
}

}  // namespace sipua_hangup_test
