// SIP session calls against sipp on loopback: offers the station reads (payload choice, AAC from
// ffmpeg, jitter attributes, refused and broken offers, odd caller names), a second caller while
// ringing and in a call, CANCEL, requests inside a call, forked answers, a failed call followed
// by an incoming one, a BYE to the Contact, and the end of a session whose BYE is refused. The
// call scenarios run over UDP and TCP. Each sipp is a child of the test (with -m and its own
// time-out) and is stopped by its PID.
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "free_port.h"
#include "peer_runner.h"
#include "sipsession.h"
#include "sipsession_e2e_util.h"
#include "sipsession_test_util.h"
#include "sipua.h"

namespace sipsession_call_e2e_test {

using sipsessiontest::Config;

namespace {

using sipsessiontest::Replace;
using namespace sipsessione2e;

// Counts plain occurrences anywhere in the text, not only at line starts. The search resumes one
// character after each hit, so overlapping hits would count too; for "m=" that makes no
// difference.
int CountOf(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// ---- offers read from a caller, and callers with odd offers and names

enum Outcome { kRing, kRefuse400, kRefuse488, kEither };

// One offer, its caller and what must come of it. The fields after outcome are optional checks,
// and each default (-1, 0 or an empty text) switches its check off. Rows are filled by position,
// so a row that sets codec or jitter has to repeat the usual layout 2 and caller "sipp" first.
struct OfferCase {
    const char* name;
    std::string sdp;  // without the session lines up to t=
    Outcome outcome;
    int sdpLayout = 2;
    std::string from = "\"sipp\"";
    int32_t codec = -1;           // the send codec after the offer, when not -1
    int64_t jitter = -1;          // jitterBuffer after the offer, when not -1
    int mLines = 0;               // m= lines of the answer, when not 0
    std::string answerPart = "";  // a text the answer holds
};

// The tables below build their texts from these strings when the program starts, in the order of
// definition within this file, so both heads have to stay above kOfferCases and kPcmu.
const std::string kHead = "v=0\no=- 1 1 IN IP4 127.0.0.1\ns=-\nc=IN IP4 127.0.0.1\nt=0 0\n";
const std::string kHeadNoConnection = "v=0\no=- 1 1 IN IP4 127.0.0.1\ns=-\nt=0 0\n";

class IncomingOffer : public testing::TestWithParam<OfferCase> {};

// Places one call with the row's offer and judges the first event that reaches the host. A call
// that must ring is answered and held until the caller ends it, with the row's optional checks
// made in between; a broken offer that happens to ring is only declined.
TEST_P(IncomingOffer, AnsweredAsReadOrRefusedWithinBounds)
{
    const OfferCase& p = GetParam();
    // Connect is not called in this test, so the far end given here is not dialled; the station
    // only receives.
    Station st(kUdp, "127.0.0.1:9");
    SipSession& s = st.Start(p.sdpLayout);
    Sipp sipp(kUdp);
    // The caller name and the SDP go through XmlText because they are put into an XML scenario,
    // where characters such as quotes or "<" have a meaning of their own.
    ASSERT_TRUE(
        sipp.Start("call-uac-offer.xml",
                   {{"@FROM@", XmlText(p.from)}, {"@SDP@", XmlText(p.sdp)}, {"@HOLD@", "200"}},
                   st.Target()));
    // Other events are passed over, so first is either the ringing call or the session's own
    // refusal.
    const int first = st.PollFor([](int r) {
        return TypeOf(r) == sipua::EXOSIP_CALL_INVITE ||
               TypeOf(r) == sipua::EXOSIP_CALL_REQUESTFAILURE;
    });
    ASSERT_NE(-1, first);
    switch (p.outcome) {
    // An ASSERT here and EXPECT for the refusals: the steps below answer the call, which makes no
    // sense if it did not ring.
    case kRing: ASSERT_EQ(Word(-1, sipua::EXOSIP_CALL_INVITE), first); break;
    case kRefuse400: EXPECT_EQ(Word(400, sipua::EXOSIP_CALL_REQUESTFAILURE), first); break;
    case kRefuse488: EXPECT_EQ(Word(488, sipua::EXOSIP_CALL_REQUESTFAILURE), first); break;
    case kEither:
        // The filter above lets two event types through, so 2 is the ringing call and 9 the
        // refusal. Any other status in a refusal fails the row.
        EXPECT_TRUE(first == Word(-1, 2) || first == Word(400, 9) || first == Word(488, 9))
            << std::hex << first;
        break;
    }
    if (TypeOf(first) == sipua::EXOSIP_CALL_INVITE && p.outcome == kEither) {
        // A broken offer may ring, but nothing is promised about answering it. Declining ends the
        // call so that the caller can finish.
        s.DeclineCall();
    } else if (TypeOf(first) == sipua::EXOSIP_CALL_INVITE) {
        const char* address = nullptr;
        EXPECT_GT(s.AnswerCall(&address), 0);
        EXPECT_NE(-1, st.PollForType(sipua::EXOSIP_CALL_ACK));
        if (p.codec != -1) {
            EXPECT_EQ(p.codec, s.config->codec);
        }
        // The expected value is 64 bits wide, so the -1 for "not checked" cannot be mistaken for a
        // jitter setting.
        if (p.jitter != -1) {
            EXPECT_EQ(p.jitter, static_cast<int64_t>(s.config->jitterBuffer));
        }
        if (p.mLines != 0) {
            EXPECT_EQ(p.mLines, CountOf(s.sdp, "m=")) << s.sdp;
        }
        if (!p.answerPart.empty()) {
            EXPECT_NE(std::string::npos, std::string(s.sdp).find(p.answerPart)) << s.sdp;
        }
        // The caller ends the call itself once its hold time has passed; the station only has to
        // see it.
        EXPECT_NE(-1, st.PollForType(sipua::EXOSIP_CALL_CLOSED));
    }
    // The station is polled while sipp finishes, because without polls the session would not
    // handle the caller's last messages.
    EXPECT_TRUE(sipp.Passed([&] { st.PollOnce(); }));
    EXPECT_EQ(0, s.callActive);
}

// Offers n dynamic formats counting up from 96. Formats(2) gives "m=audio 40000 RTP/AVP 96 97" and
// one L16 rtpmap line for each; the row with twelve goes up to 107.
std::string Formats(int n)
{
    std::string m = "m=audio 40000 RTP/AVP";
    std::string a;
    for (int i = 0; i < n; ++i) {
        m += " " + std::to_string(96 + i);
        a += "a=rtpmap:" + std::to_string(96 + i) + " L16/48000/2\n";
    }
    return m + "\n" + a;
}

// As many attributes as fit in the library's 16 kB message limit with room to spare (about 13 kB);
// larger messages get 513 before any session reads them (the library's own tests).
std::string ManyAttributes()
{
    std::string t = "m=audio 40000 RTP/AVP 0\n";
    // The lines have 16 to 18 characters with their newline: 10 * 16 + 90 * 17 + 600 * 18 = 12490
    // bytes. More or longer lines eat into the room left below the message limit.
    for (int i = 0; i < 700; ++i)
        t += "a=x-attr" + std::to_string(i) + ":value\n";
    return t;
}

// The first rows have one fixed outcome; those below "Broken offers" only have to ring or be
// refused. An offer without a usable codec gets 488, one without media or a connection address
// 400. The jitter word holds the minimum in its low 16 bits and the range above it in the high
// ones: "auto 20-200" gives 200 - 20 = 180, so 180 * 65536 + 20 = 11796500, while "fixed 100" has
// no range and stays 100.
const OfferCase kOfferCases[] = {
    {"pcmu_first_of_0_8",
     kHead + "m=audio 40000 RTP/AVP 0 8\na=rtpmap:0 PCMU/8000\n",
     kRing,
     2,
     "\"sipp\"",
     8,
     -1,
     1,
     "RTP/AVP 0"},
    {"speex_only_refused",
     kHead + "m=audio 40000 RTP/AVP 96\na=rtpmap:96 speex/16000\n",
     kRefuse488},
    {"force_format_one_description",
     kHead + "m=audio 40000 RTP/AVP 9\na=rtpmap:9 G722/8000\n",
     kRing,
     0,
     "\"sipp\"",
     9,
     -1,
     1,
     "a=sendrecv"},
    {"ffmpeg_aac_lc_sends_22",
     kHead + "m=audio 40000 RTP/AVP 97\nb=AS:128\na=rtpmap:97 MPEG4-GENERIC/48000/2\n"
             "a=fmtp:97 profile-level-id=1;mode=AAC-hbr;sizelength=13;indexlength=3;"
             "indexdeltalength=3; config=119056E500\n",
     kRing,
     2,
     "\"sipp\"",
     22},
    {"jbdef_auto",
     kHead + "m=audio 40000 RTP/AVP 0\na=ebuacip:jbdef 0 auto 20-200\n",
     kRing,
     2,
     "\"sipp\"",
     -1,
     180 * 65536 + 20},
    {"jbdef_fixed",
     kHead + "m=audio 40000 RTP/AVP 0\na=ebuacip:jbdef 0 fixed 100\n",
     kRing,
     2,
     "\"sipp\"",
     -1,
     100},
    {"no_audio_connection", kHeadNoConnection + "m=audio 40000 RTP/AVP 0\n", kRefuse400},
    // Broken offers and callers.
    {"no_media_line", kHead, kRefuse400},
    {"media_without_formats", kHead + "m=audio 40000 RTP/AVP\n", kEither},
    {"rtpmap_99999", kHead + "m=audio 40000 RTP/AVP 0\na=rtpmap:99999 PCMU/8000\n", kEither},
    {"rtpmap_without_slash", kHead + "m=audio 40000 RTP/AVP 96\na=rtpmap:96 L16\n", kEither},
    {"encoding_of_40",
     kHead + "m=audio 40000 RTP/AVP 96\na=rtpmap:96 " + std::string(40, 'E') + "/48000\n",
     kEither},
    {"twelve_formats", kHead + Formats(12), kEither},
    {"seven_hundred_attributes", kHead + ManyAttributes(), kEither},
    {"line_of_4k",
     kHead + "m=audio 40000 RTP/AVP 0\na=x:" + std::string(4096, 'x') + "\n",
     kEither},
    {"not_utf8", kHead + "m=audio 40000 RTP/AVP 96\na=rtpmap:96 \xff\xfe\xc3/48000\n", kEither},
    {"long_display_name",
     kHead + "m=audio 40000 RTP/AVP 0\n",
     kEither,
     2,
     "\"" + std::string(1000, 'n') + "\""},
    {"quotes_in_display_name",
     kHead + "m=audio 40000 RTP/AVP 0\n",
     kEither,
     2,
     "\"a \\\"quoted\\\" name \\\\\""},
    {"non_utf8_display_name", kHead + "m=audio 40000 RTP/AVP 0\n", kEither, 2, "\"\xff\xfe\""},
};
INSTANTIATE_TEST_SUITE_P(Table, IncomingOffer, testing::ValuesIn(kOfferCases), [](const auto& i) {
    return std::string(i.param.name);
});

// ---- call scenarios, over UDP and TCP

const std::string kPcmu = kHead + "m=audio 40000 RTP/AVP 0\na=rtpmap:0 PCMU/8000\n";

class Calls : public testing::TestWithParam<Net> {};

// One caller rings and is then answered; a second one tries in both states. It must get 486 each
// time without the host hearing of it, and the first call must go on.
TEST_P(Calls, SecondCallerWhileRingingAndInCallIsBusyFirstCallIntact)
{
    const Net& net = GetParam();
    Station st(net, "127.0.0.1:9");
    SipSession& s = st.Start();
    Sipp first(net);
    // The hold of 2500 is far above the second caller's 100, so that the first call is still up
    // while the second attempt during the call runs to its end.
    ASSERT_TRUE(first.Start("call-uac-offer.xml",
                            {{"@FROM@", "\"first\""}, {"@SDP@", kPcmu}, {"@HOLD@", "2500"}},
                            st.Target()));
    ASSERT_NE(-1, st.PollForType(sipua::EXOSIP_CALL_INVITE));
    // Runs a whole second caller to its end, polling the station meanwhile. A failed ASSERT in
    // here leaves only this lambda, not the test.
    const auto busyCaller = [&](const char* tag) {
        Sipp second(net);
        ASSERT_TRUE(second.Start("call-uac-offer.xml",
                                 {{"@FROM@", "\"second\""}, {"@SDP@", kPcmu}, {"@HOLD@", "100"}},
                                 st.Target()));
        EXPECT_TRUE(second.Passed([&] { st.PollOnce(); })) << tag;
        EXPECT_NE(std::string::npos, second.Messages().find("SIP/2.0 486")) << tag;
    };
    busyCaller("while ringing");
    // Polls a little longer, since an event for the busy caller could still be waiting; -1 means
    // that none came.
    EXPECT_EQ(-1, st.PollFor([](int r) { return TypeOf(r) == sipua::EXOSIP_CALL_INVITE; }, 200));
    EXPECT_STREQ("\"first\"", s.remoteName);
    const char* address = nullptr;
    // 40000 is the audio port of the caller's offer. The result shows that the answer goes to the
    // first caller's call and that the busy one has not replaced its data.
    EXPECT_EQ(40000, s.AnswerCall(&address));
    ASSERT_NE(-1, st.PollForType(sipua::EXOSIP_CALL_ACK));
    busyCaller("in the call");
    EXPECT_EQ(1, s.callActive);
    EXPECT_NE(-1, st.PollForType(sipua::EXOSIP_CALL_CLOSED));
    EXPECT_TRUE(first.Passed([&] { st.PollOnce(); }));
}

TEST_P(Calls, CancelOfARingingCallIsReportedAndFreesTheLine)
{
    const Net& net = GetParam();
    Station st(net, "127.0.0.1:9");
    SipSession& s = st.Start();
    Sipp caller(net);
    ASSERT_TRUE(caller.Start("call-uac-cancel.xml", {}, st.Target()));
    ASSERT_NE(-1, st.PollForType(sipua::EXOSIP_CALL_INVITE));
    // A cancelled call has no status of its own, so the word carries -1, like that of a ringing
    // call.
    EXPECT_EQ(Word(-1, sipua::EXOSIP_CALL_CANCELLED), st.PollForType(sipua::EXOSIP_CALL_CANCELLED));
    EXPECT_TRUE(caller.Passed([&] { st.PollOnce(); }));
    EXPECT_EQ(0, s.callActive);
    // callActive alone does not prove that the line is free: a caller who arrives now must ring
    // and not get 486.
    Sipp next(net);
    ASSERT_TRUE(next.Start("call-uac-offer.xml",
                           {{"@FROM@", "\"next\""}, {"@SDP@", kPcmu}, {"@HOLD@", "100"}},
                           st.Target()));
    EXPECT_EQ(Word(-1, sipua::EXOSIP_CALL_INVITE), st.PollForType(sipua::EXOSIP_CALL_INVITE));
    s.DeclineCall();
    EXPECT_TRUE(next.Passed([&] { st.PollOnce(); }));
}

TEST_P(Calls, RequestsInTheDialogAnsweredReinviteDeclinedWithoutSdpOption)
{
    const Net& net = GetParam();
    Station st(net, "127.0.0.1:9");
    SipSession& s = st.Start();
    // Has to be set before the caller sends its re-INVITE. With 0 the session declines it with 603
    // and does not report it.
    s.SetOption(kParamReinviteSdp, 0);
    Sipp caller(net);
    ASSERT_TRUE(caller.Start("call-uac-indialog.xml", {}, st.Target()));
    ASSERT_NE(-1, st.PollForType(sipua::EXOSIP_CALL_INVITE));
    const char* address = nullptr;
    EXPECT_EQ(40000, s.AnswerCall(&address));
    // The caller sends its in-dialog requests while this call waits, and the polls made here are
    // what lets the session answer them.
    EXPECT_TRUE(caller.Passed([&] { st.PollOnce(); }));
    EXPECT_NE(std::string::npos, caller.Messages().find("SIP/2.0 603"));
    // OPTIONS, INFO and UPDATE are the session's own business (the scenario checks their 200s):
    // none reaches the host, and neither does the declined re-INVITE.
    for (int r : st.results) {
        EXPECT_NE(sipua::EXOSIP_CALL_MESSAGE_NEW, TypeOf(r));
        EXPECT_NE(sipua::EXOSIP_CALL_REINVITE, TypeOf(r));
    }
}

TEST_P(Calls, ForkedAnswersKeepOneDialogAndEndTheOther)
{
    const Net& net = GetParam();
    Sipp callee(net);
    // The callee is created first because its port is part of the address the station dials. It is
    // started before Connect, so that something listens when the INVITE goes out.
    Station st(net, "127.0.0.1:" + std::to_string(callee.port));
    SipSession& s = st.Start();
    ASSERT_TRUE(callee.Start("call-uas-fork.xml", {}));
    ASSERT_EQ(0, s.Connect());
    EXPECT_EQ(Word(200, sipua::EXOSIP_CALL_ANSWERED), st.PollForType(sipua::EXOSIP_CALL_ANSWERED));
    // Kept to compare after the second answer: the dialog of the first 2xx has to stay the current
    // one.
    const int dialog = s.dialogId;
    // The second 2xx is acknowledged and ended without a report.
    st.PollFor([](int) { return false; }, 1500);
    EXPECT_EQ(dialog, s.dialogId);
    EXPECT_EQ(1, s.callActive);
    // Counts over the whole run, so a report of the second answer at any moment would make it 2.
    int answered = 0;
    for (int r : st.results)
        answered += TypeOf(r) == sipua::EXOSIP_CALL_ANSWERED ? 1 : 0;
    EXPECT_EQ(1, answered);
    // Only the kept dialog is left to end here, and the callee's scenario can finish once it has
    // its BYE.
    s.TerminateCall();
    EXPECT_TRUE(callee.Passed([&] { st.PollOnce(); }));
}

TEST_P(Calls, FailedOutgoingCallThenIncomingCallRings)
{
    const Net& net = GetParam();
    Sipp callee(net);
    Station st(net, "127.0.0.1:" + std::to_string(callee.port));
    SipSession& s = st.Start();
    ASSERT_TRUE(callee.Start("call-uas-refuse.xml", {}));
    ASSERT_EQ(0, s.Connect());
    EXPECT_EQ(Word(486, sipua::EXOSIP_CALL_REQUESTFAILURE),
              st.PollForType(sipua::EXOSIP_CALL_REQUESTFAILURE));
    EXPECT_TRUE(callee.Passed([&] { st.PollOnce(); }));
    // If the failed call still counted as active, the caller below would be turned away as busy.
    EXPECT_EQ(0, s.callActive);
    Sipp caller(net);
    ASSERT_TRUE(caller.Start("call-uac-offer.xml",
                             {{"@FROM@", "\"caller\""}, {"@SDP@", kPcmu}, {"@HOLD@", "100"}},
                             st.Target()));
    EXPECT_EQ(Word(-1, sipua::EXOSIP_CALL_INVITE), st.PollForType(sipua::EXOSIP_CALL_INVITE));
    s.DeclineCall();
    EXPECT_TRUE(caller.Passed([&] { st.PollOnce(); }));
}

TEST_P(Calls, WithoutRegistrarTheByeToTheContactEndsTheCall)
{
    const Net& net = GetParam();
    Sipp callee(net);
    Station st(net, "127.0.0.1:" + std::to_string(callee.port));
    SipSession& s = st.Start();
    // The listening port is known only after Start, so it is read here and put into the callee's
    // scenario, which needs it to address the station's Contact directly.
    const std::string listenPort = std::to_string(sipua::sipua_get_listen_port(s.library));
    ASSERT_TRUE(
        callee.Start("call-uas-bye.xml", {{"@HOLD@", "300"}, {"@CONTACT_PORT@", listenPort}}));
    // With no user and no registrar set, the first Connect already places the call; the next test
    // needs two.
    ASSERT_EQ(0, s.Connect());
    EXPECT_EQ(Word(200, sipua::EXOSIP_CALL_ANSWERED), st.PollForType(sipua::EXOSIP_CALL_ANSWERED));
    EXPECT_NE(-1, st.PollForType(sipua::EXOSIP_CALL_CLOSED));
    EXPECT_EQ(0, s.callActive);
    EXPECT_TRUE(callee.Passed([&] { st.PollOnce(); }));
}

TEST_P(Calls, EndOfSessionWhoseByeIsRefusedStillUnregisters)
{
    const Net& net = GetParam();
    Sipp peer(net);
    Station st(net, "studio");
    // The registrar and the user have to be set before Start. They are what makes the first
    // Connect register instead of calling "studio".
    st.c.sipServer = peer.HostPort();
    st.c.user = "alice";
    SipSession& s = st.Start();
    // One sipp plays both the registrar and the called station, which makes two calls in its own
    // count.
    ASSERT_TRUE(peer.Start("call-reg-bye500.xml", {}, "", 2));
    ASSERT_EQ(0, s.Connect());  // registers
    EXPECT_EQ(Word(200, sipua::EXOSIP_REGISTRATION_SUCCESS),
              st.PollForType(sipua::EXOSIP_REGISTRATION_SUCCESS));
    // This Connect places a call only because the registration has succeeded, so the success event
    // has to be awaited first.
    ASSERT_EQ(0, s.Connect());  // calls
    EXPECT_EQ(Word(200, sipua::EXOSIP_CALL_ANSWERED), st.PollForType(sipua::EXOSIP_CALL_ANSWERED));
    // The peer answers the BYE with 500. ConnectOff must still return 0 and go on to the
    // un-REGISTER instead of giving up at the refusal.
    EXPECT_EQ(0, s.ConnectOff());
    EXPECT_FALSE(s.accounts[0].registerMessage) << "the un-REGISTER was answered";
    if (net.sockType == SOCK_DGRAM) {
        EXPECT_TRUE(peer.Passed());
        return;
    }
    // Over TCP sipp counts one of its two calls as failed when the station closes the
    // connection after the last answer, though every message of both came: the order of the
    // messages is checked instead.
    EXPECT_TRUE(peer.peer->WaitForExit(20000));
    const std::string log = peer.Messages();
    // Each search starts where the one before it hit, so the three together prove the order: the
    // refused BYE, then a REGISTER with "Expires: 0", then its 200. Searching from the start would
    // also accept the 200 of the first registration.
    const size_t refused = log.find("SIP/2.0 500");
    ASSERT_NE(std::string::npos, refused) << log;
    const size_t unregister = log.find("Expires: 0", refused);
    ASSERT_NE(std::string::npos, unregister) << log;
    EXPECT_NE(std::string::npos, log.find("SIP/2.0 200", unregister)) << log;
}

// Each scenario above runs once per transport, and the transport's name ends the test's name.
INSTANTIATE_TEST_SUITE_P(Nets, Calls, testing::Values(kUdp, kTcp), [](const auto& i) {
    return std::string(i.param.name);
});

}  // namespace

}  // namespace sipsession_call_e2e_test
