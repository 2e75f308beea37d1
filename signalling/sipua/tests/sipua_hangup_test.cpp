// A ringing call we hang up while the studio answers it. Its 200 comes before the hang-up (read
// by the library, not yet taken by the caller), crosses our CANCEL, or follows the CANCEL's own
// 200 after a delay. Each way, every copy of the 200 gets an ACK and the call then ends with our
// BYE, the first ACK before it (RFC 3261 sections 9.1 and 13.2.2.4). A raw UDP socket on
// loopback plays the studio; the test's own waits play a caller that never ACKs by itself.
#include <chrono>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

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

    // The BYE answered, the call is over.
    studio.Send(ua.port, Response(bye, 200, studio));
    eXosip_event_free(ua.Wait(EXOSIP_CALL_RELEASED));
    EXPECT_TRUE(ua.Saw(EXOSIP_CALL_RELEASED));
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

}  // namespace sipua_hangup_test
