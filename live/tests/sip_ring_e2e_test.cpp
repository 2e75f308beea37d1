// An outgoing call of a station without an account (the call harness, microphone live at the
// connect) to a studio the test plays on one UDP socket:
//   - the studio answers 100 and 180 and never 200: the station rings for its whole 20 s and
//     then cancels, 20 s after its INVITE (the poll's real period, so the time is real time);
//   - the studio answers 200 just before the station gives up (once behind ten more 180s, which
//     keep the answer in the SIP library's queue until the station has hung up), across its
//     CANCEL, or after the CANCEL's own 200 at a few delays (the harness counts the ringing time
//     ten times faster, so the CANCEL comes 2 s after the INVITE): every copy of the 200 gets an
//     ACK, the first before the BYE that ends the call.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <vector>

#include "free_port.h"
#include "harness_log.h"
#include "peer_runner.h"
#include "raw_sip_peer.h"
#include "stationprofile.h"

namespace sip_ring_e2e_test {

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;
using rawsip::HeaderOf;
using rawsip::MethodOf;
using rawsip::RawPeer;

constexpr char kStudioTag[] = "studio-1";
constexpr int kCodeNoAnswer = 6;  // the call code of a call nobody answered
// Ends a wait for a message that never comes (a station that does not call, or never ends its
// call); a healthy exchange is far quicker.
constexpr int kHangBoundMs = 60000;

// The studio: its SIP socket, and a socket its answer names for the audio (read by nobody).
struct Studio {
    RawPeer sip;
    RawPeer media;

    // The response to request; a 2xx to the INVITE names the studio's Contact and answers the
    // offer in PCMU.
    std::string Response(const std::string& request, int status) const
    {
        if (status < 200 || status >= 300 || MethodOf(request) != "INVITE")
            return rawsip::Response(request, status, kStudioTag);
        return rawsip::Response(
            request,
            status,
            kStudioTag,
            "Contact: <sip:studio@127.0.0.1:" + std::to_string(sip.port) +
                ">\r\nContent-Type: application/sdp\r\n",
            "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\nm=audio " +
                std::to_string(media.port) + " RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n");
    }

    // The station's SIP port, from the Via of its request.
    static int StationPort(const std::string& request)
    {
        const std::string via = HeaderOf(request, "Via");
        const size_t colon = via.find(':', via.find(' '));
        return colon == std::string::npos ? 0 : std::atoi(via.c_str() + colon + 1);
    }

    // The next request within ms that is not a resend of the INVITE; empty when none came.
    std::string NextRequest(int ms) const
    {
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < end) {
            const std::string m = sip.Recv(20);
            if (!m.empty() && MethodOf(m) != "SIP/2.0" &&
                (MethodOf(m) != "INVITE" || HeaderOf(m, "CSeq") != inviteCseq))
                return m;
        }
        return {};
    }

    // Waits for the station's INVITE and rings: 100, then 180.
    bool Ring()
    {
        invite = NextRequest(kPeerReadyBoundMs);
        if (MethodOf(invite) != "INVITE")
            return false;
        inviteAt = Clock::now();
        inviteCseq = HeaderOf(invite, "CSeq");
        station = StationPort(invite);
        sip.Send(station, Response(invite, 100));
        sip.Send(station, Response(invite, 180));
        return station > 0;
    }

    std::string invite;
    std::string inviteCseq;
    Clock::time_point inviteAt;
    int station = 0;
};

// The harness calling studio@127.0.0.1:port without an account, for seconds at most; extra:
// more items of ORVACAST_HARNESS_SIP.
bool StartStation(PeerRunner* harness, int port, int seconds, const std::string& extra)
{
    const uint16_t rtp = PickFreePortRange(SOCK_DGRAM, 4);
    return harness->Start({LIVE_CALL_HARNESS,
                           std::to_string(kProtocolSip),
                           std::to_string(kCodecG711U),
                           "studio@127.0.0.1:" + std::to_string(port),
                           "1",
                           "1000",
                           std::to_string(seconds)},
                          {"QT_QPA_PLATFORM=offscreen",
                           "ORVACAST_HARNESS_SIP=rtp=" + std::to_string(rtp) +
                               ",rate=8000,channels=1,bitrate=64000" + extra});
}

}  // namespace

// The station gives up on a studio that rings for ever 20 s after its INVITE: not at the 10 s the
// registration waits. The time is taken at the studio, from the INVITE to the CANCEL; the upper
// side of the tolerance takes in polls that a busy machine delays.
TEST(SipRingingCall, AStudioThatNeverAnswersIsCancelled20sAfterTheInvite)
{
    ScratchDir dir("sip-ring");
    ASSERT_TRUE(dir.ok()) << dir.error;
    Studio studio;
    ASSERT_GT(studio.sip.port, 0);
    PeerRunner harness("harness", dir.File("harness.log"));
    ASSERT_TRUE(StartStation(&harness, studio.sip.port, 120, "")) << harness.error;
    ASSERT_TRUE(studio.Ring()) << "no INVITE: " << studio.invite;

    const std::string cancel = studio.NextRequest(kHangBoundMs);
    const Clock::time_point cancelAt = Clock::now();
    ASSERT_EQ("CANCEL", MethodOf(cancel)) << cancel;
    studio.sip.Send(studio.station, studio.Response(cancel, 200));
    studio.sip.Send(studio.station, studio.Response(studio.invite, 487));
    const double ringingMs = Ms(cancelAt - studio.inviteAt).count();
    std::printf("INVITE to CANCEL: %.0f ms\n", ringingMs);
    EXPECT_GE(ringingMs, 19500.0);
    EXPECT_LE(ringingMs, 22000.0);

    EXPECT_TRUE(harness.Stop(30000)) << harness.error;
    const std::vector<int> codes = ReadHarnessLog(dir.File("harness.log")).Codes();
    EXPECT_EQ(1, std::count(codes.begin(), codes.end(), kCodeNoAnswer)) << harness.Log();
}

// When the studio's 200 comes, relative to the station's CANCEL.
enum class When { kBefore, kCrossing, kAfter };

struct AnswerCase {
    const char* name;
    When when;
    // kBefore: how long before the end of the (accelerated) ringing the 200 is sent; kAfter:
    // from the CANCEL's 200 to the INVITE's.
    int delayMs;
    // kBefore: 180s sent again right before the 200. The station's poll takes one event of the
    // SIP library at each 100 ms tick, so the answer waits behind them in the library's queue
    // when the ringing ends, as it does when a busy machine holds the poll back.
    int ringingsAhead;
};

void PrintTo(const AnswerCase& c, std::ostream* os)
{
    *os << c.name;
}

class SipAnswerAtTheCancel : public testing::TestWithParam<AnswerCase> {};

// The 200 is sent once and, when the station has answered it (ACK or BYE), twice more, as a
// studio resends it when its copies cross the ACK. Every copy gets an ACK (the station may send
// one more than that: its poll acknowledges the answer it takes late), the first one before the
// BYE.
TEST_P(SipAnswerAtTheCancel, EveryCopyOfThe200IsAckedAndTheCallEndsWithBye)
{
    const AnswerCase& c = GetParam();
    constexpr int kCopies = 3;
    // poll=1000: each 100 ms poll counts 1 s of the 20 s ringing, which ends 2 s after the INVITE.
    constexpr int kRingingMs = 2000;
    // Ends the wait for the next ACK or BYE; a call answered before the ringing ends sends its
    // BYE when the harness's run ends.
    constexpr auto kNoProgress = std::chrono::seconds(20);
    ScratchDir dir("sip-answer-at-cancel");
    ASSERT_TRUE(dir.ok()) << dir.error;
    Studio studio;
    ASSERT_GT(studio.sip.port, 0);
    ASSERT_GT(studio.media.port, 0);
    PeerRunner harness("harness", dir.File("harness.log"));
    // A call answered before the ringing ends runs until the harness's end (6 s) hangs it up.
    ASSERT_TRUE(StartStation(&harness, studio.sip.port, 6, ",poll=1000")) << harness.error;
    ASSERT_TRUE(studio.Ring()) << "no INVITE: " << studio.invite;

    const std::string ok = studio.Response(studio.invite, 200);
    if (c.when == When::kBefore) {
        std::this_thread::sleep_until(studio.inviteAt +
                                      std::chrono::milliseconds(kRingingMs - c.delayMs));
        for (int i = 0; i < c.ringingsAhead; ++i)
            studio.sip.Send(studio.station, studio.Response(studio.invite, 180));
        studio.sip.Send(studio.station, ok);
    } else {
        const std::string cancel = studio.NextRequest(kHangBoundMs);
        ASSERT_EQ("CANCEL", MethodOf(cancel)) << cancel;
        if (c.when == When::kCrossing) {
            studio.sip.Send(studio.station, ok);
            studio.sip.Send(studio.station, studio.Response(cancel, 200));
        } else {
            studio.sip.Send(studio.station, studio.Response(cancel, 200));
            std::this_thread::sleep_for(std::chrono::milliseconds(c.delayMs));
            studio.sip.Send(studio.station, ok);
        }
    }

    // What the station sends for the 200, in order (a resent BYE once).
    std::vector<std::string> got;
    int acks = 0;
    std::string bye;
    int sent = 1;
    for (auto progress = Clock::now();
         (acks < kCopies || bye.empty()) && Clock::now() - progress < kNoProgress;) {
        const std::string m = studio.NextRequest(20);
        if (m.empty())
            continue;
        if (MethodOf(m) == "CANCEL") {
            studio.sip.Send(studio.station, studio.Response(m, 200));
            continue;
        }
        if (MethodOf(m) == "BYE" && !bye.empty())
            continue;
        progress = Clock::now();
        got.push_back(MethodOf(m));
        if (MethodOf(m) == "ACK") {
            ++acks;
            EXPECT_EQ(HeaderOf(studio.invite, "Call-ID"), HeaderOf(m, "Call-ID"));
            EXPECT_NE(std::string::npos, HeaderOf(m, "To").find(kStudioTag));
        } else if (MethodOf(m) == "BYE") {
            bye = m;
        }
        for (; sent < kCopies; ++sent)
            studio.sip.Send(studio.station, ok);
    }
    std::string order;
    for (const std::string& m : got)
        order += m + " ";
    std::printf("%s: %s\n", c.name, order.c_str());
    EXPECT_GE(acks, kCopies) << "received: " << order;
    ASSERT_FALSE(bye.empty()) << "received: " << order;
    EXPECT_EQ("ACK", got.front()) << "received: " << order;
    studio.sip.Send(studio.station, studio.Response(bye, 200));
    EXPECT_TRUE(harness.Stop(30000)) << harness.error;
}

INSTANTIATE_TEST_SUITE_P(
    Rows,
    SipAnswerAtTheCancel,
    testing::Values(AnswerCase{"Before200ms", When::kBefore, 200, 0},
                    AnswerCase{"Before50ms", When::kBefore, 50, 0},
                    AnswerCase{"Before300msBehindTenRingings", When::kBefore, 300, 10},
                    AnswerCase{"CrossingTheCancel", When::kCrossing, 0, 0},
                    AnswerCase{"AfterTheCancels200", When::kAfter, 0, 0},
                    AnswerCase{"After50ms", When::kAfter, 50, 0},
                    AnswerCase{"After500ms", When::kAfter, 500, 0}),
    [](const testing::TestParamInfo<AnswerCase>& i) { return std::string(i.param.name); });

}  // namespace sip_ring_e2e_test
