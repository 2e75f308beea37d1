// Unit checks of the user agent: digest answers, challenge parsing, stream framing, builders,
// event numbers, and two agents calling each other over loopback (no outside peer).
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <strings.h>
#include <thread>
#include <unistd.h>

#include "sipua_internal.h"
#include "sipua_test_util.h"

namespace sipua_unit_test {

using namespace sipua;
using sipuatest::Ua;

// The event numbers are what callers switch on: they must stay those of libexosip2 5.2.
static_assert(EXOSIP_CALL_ACK == 12 && EXOSIP_CALL_CANCELLED == 13);
// These checks run at compile time, so a renumbered event breaks the build before a test can run.
// They pin chosen values rather than the full list: an event inserted before CLOSED without
// adjusting the rest would move 21 and 22 and be caught here.
static_assert(EXOSIP_CALL_MESSAGE_NEW == 14 && EXOSIP_CALL_CLOSED == 21 &&
              EXOSIP_CALL_RELEASED == 22);
// Pins the first and last number of the span 23 to 30, so a value added or dropped in between
// shows up as a shifted end.
static_assert(EXOSIP_MESSAGE_NEW == 23 && EXOSIP_SUBSCRIPTION_NOANSWER == 30);
static_assert(EXOSIP_SUBSCRIPTION_REQUESTFAILURE == 34 && EXOSIP_SUBSCRIPTION_NOTIFY == 37);
static_assert(EXOSIP_IN_SUBSCRIPTION_NEW == 38 && EXOSIP_NOTIFICATION_GLOBALFAILURE == 45);

// Checks the hash chain against a known result, so a wrong order of fields or a missing colon
// shows up without a server. HA1 is the MD5 of user, realm and password; DigestResponse takes that
// hash and never sees the password. Nonce count and cnonce are fixed inputs here, which is what
// makes the answer repeatable.
TEST(SipuaDigest, Rfc2617ExampleGivesPublishedResponse)
{
    const std::string ha1 = Md5Hex("Mufasa:testrealm@host.com:Circle Of Life");
    EXPECT_EQ("6629fae49393a05397450978507c4ef1",
              DigestResponse(ha1,
                             "dcd98b7102dd2f0e8b11d0f600bfb0c093",
                             "00000001",
                             "0a4f113b",
                             "auth",
                             "GET",
                             "/dir/index.html"));
}

// One row of the challenge table. The name becomes the test's suffix, so it must be unique and use
// only letters, digits and underscores. The header is the text after "WWW-Authenticate: ", and
// status is what ParseChallenge must return for it.
struct ChallengeCase {
    const char* name;
    const char* header;
    int status;
};

class SipuaChallenge : public testing::TestWithParam<ChallengeCase> {
protected:
    // The message parser's tables are built by the first osip_init; this test has no context.
    static void SetUpTestSuite() { parser_init(); }
};

TEST_P(SipuaChallenge, ParsesOrRefuses)
{
    // The rest of the 401 is fixed and complete, so the header from the table is the only thing
    // that varies. The parse below must succeed even for rows that ParseChallenge refuses:
    // refusing is its job, not that of the message parser.
    const std::string text = std::string("SIP/2.0 401 Unauthorized\r\n"
                                         "Via: SIP/2.0/UDP 127.0.0.1:5060;branch=z9hG4bK1\r\n"
                                         "From: <sip:a@b>;tag=1\r\nTo: <sip:a@b>;tag=2\r\n"
                                         "Call-ID: x\r\nCSeq: 1 REGISTER\r\n") +
                             "WWW-Authenticate: " + GetParam().header +
                             "\r\nContent-Length: 0\r\n\r\n";
    osip_message_t* m = nullptr;
    osip_message_init(&m);
    ASSERT_EQ(0, osip_message_parse(m, text.c_str(), text.size()));
    Challenge ch;
    EXPECT_EQ(GetParam().status, ParseChallenge(m, &ch));
    // The fields are compared only for accepted rows, so a new row that expects kSipuaOk must use
    // realm test.local and nonce n1.
    if (GetParam().status == kSipuaOk) {
        EXPECT_EQ("test.local", ch.realm);
        EXPECT_EQ("n1", ch.nonce);
    }
    osip_message_free(m);
}

// Two kinds of refusal are kept apart: a Digest challenge without its nonce is a syntax error,
// while a well-formed one with an unknown scheme, algorithm or qop is not supported. A missing
// algorithm or qop is accepted, and a qop list passes as long as auth is among its entries, even
// when it is not the first.
const ChallengeCase kChallengeCases[] = {
    {"md5_qop_auth",
     "Digest realm=\"test.local\", nonce=\"n1\", algorithm=MD5, qop=\"auth\"",
     kSipuaOk},
    {"no_algorithm_no_qop", "Digest realm=\"test.local\", nonce=\"n1\"", kSipuaOk},
    {"qop_list", "Digest realm=\"test.local\", nonce=\"n1\", qop=\"auth-int,auth\"", kSipuaOk},
    {"no_nonce", "Digest realm=\"test.local\", algorithm=MD5", kSipuaSyntaxError},
    {"sha256", "Digest realm=\"test.local\", nonce=\"n1\", algorithm=SHA-256", kSipuaOk},
    {"sha1", "Digest realm=\"test.local\", nonce=\"n1\", algorithm=SHA-1", kSipuaNotSupported},
    {"auth_int_only",
     "Digest realm=\"test.local\", nonce=\"n1\", qop=\"auth-int\"",
     kSipuaNotSupported},
    {"basic", "Basic realm=\"test.local\"", kSipuaNotSupported},
};
INSTANTIATE_TEST_SUITE_P(Table,
                         SipuaChallenge,
                         testing::ValuesIn(kChallengeCases),
                         [](const auto& i) { return std::string(i.param.name); });

// One stream prefix and the expected result. A positive length is the size of the first whole
// message, 0 means that more bytes are needed, and -1 means that waiting would not help.
struct FrameCase {
    const char* name;
    std::string bytes;
    long length;
};

class SipuaFrame : public testing::TestWithParam<FrameCase> {};

TEST_P(SipuaFrame, SplitsStream)
{
    EXPECT_EQ(GetParam().length, StreamFrameLength(GetParam().bytes));
}

// The lengths count the header, the blank line and the body, but not what follows. In
// body_complete that is 3 bytes for the first line, 6 for "l: 3" with its line end, 2 for the
// blank line and 3 for "abc", so 14, and "NEXT" stays in the stream. The "l" is the compact form
// of Content-Length. An unfinished header normally gives 0, but 70000 bytes without a blank line
// must give -1, or a peer could make the buffer grow without end.
const FrameCase kFrameCases[] = {
    {"whole_no_body", "OPTIONS sip:a SIP/2.0\r\nContent-Length: 0\r\n\r\nX", 44},
    {"body_complete", "A\r\nl: 3\r\n\r\nabcNEXT", 14},
    {"body_missing", "A\r\nContent-Length: 10\r\n\r\nabc", 0},
    {"header_incomplete", "OPTIONS sip:a SIP/2.0\r\nVia: x", 0},
    {"negative_length", "A\r\nContent-Length: -4\r\n\r\n", -1},
    {"garbage_length", "A\r\nContent-Length: zz\r\n\r\n", -1},
    {"endless_header", std::string(70000, 'a'), -1},
};
INSTANTIATE_TEST_SUITE_P(Table, SipuaFrame, testing::ValuesIn(kFrameCases), [](const auto& i) {
    return std::string(i.param.name);
});

TEST(SipuaBuilders, InitialInviteAndRegisterCarryTheirHeaders)
{
    // The port is known only once Start has run, and the expected Via and Contact texts are put
    // together from it. Nothing is sent in this test: ports 5999 and 5998 need no listener.
    Ua a;
    ASSERT_EQ(0, a.Start());
    ASSERT_GT(a.port, 0);
    osip_message_t* inv = nullptr;
    ASSERT_EQ(0,
              eXosip_call_build_initial_invite(a.ctx,
                                               &inv,
                                               "<sip:bob@127.0.0.1:5999>",
                                               "\"Al\" <sip:al@127.0.0.1>",
                                               nullptr,
                                               "hello"));
    // osip_message_to_str allocates the text, so it is copied into a string and released with
    // osip_free at once. The failure messages below can then print the whole request.
    char* text = nullptr;
    size_t len = 0;
    ASSERT_EQ(0, osip_message_to_str(inv, &text, &len));
    const std::string s(text, len);
    osip_free(text);
    // A find result of 0, not merely a match, proves that the request line comes first and that
    // its URI was taken from the To address without the angle brackets.
    EXPECT_EQ(0u, s.find("INVITE sip:bob@127.0.0.1:5999 SIP/2.0\r\n")) << s;
    EXPECT_NE(
        std::string::npos,
        s.find("Via: SIP/2.0/UDP 127.0.0.1:" + std::to_string(a.port) + ";rport;branch=z9hG4bK"))
        << s;
    EXPECT_NE(std::string::npos, s.find("CSeq: 20 INVITE")) << s;
    // The From URI was given without a port and the Via has no closing bracket, so this match
    // needs a bracketed URI with the agent's own listening port, as the Contact has. Later
    // requests from the peer are sent to that address.
    EXPECT_NE(std::string::npos, s.find("@127.0.0.1:" + std::to_string(a.port) + ">")) << s;
    // The caller picks the From tag, but the To tag belongs to the callee. A To tag in a first
    // INVITE would make it look like a request inside an existing dialog.
    EXPECT_FALSE(TagOf(inv->from).empty());
    EXPECT_TRUE(TagOf(inv->to).empty());
    EXPECT_NE(std::string::npos, s.find("Subject: hello")) << s;
    osip_message_free(inv);

    osip_message_t* reg = nullptr;
    // The result is the registration's id and the message comes back through the last argument.
    // The null contact makes the agent build one from the user part of the address and its own
    // host and port, which is checked below.
    const int rid = eXosip_register_build_initial_register(
        a.ctx, "<sip:al@test.local>", "sip:127.0.0.1:5998", nullptr, 600, &reg);
    ASSERT_GT(rid, 0);
    ASSERT_EQ(0, osip_message_to_str(reg, &text, &len));
    const std::string r(text, len);
    osip_free(text);
    EXPECT_EQ(0u, r.find("REGISTER sip:127.0.0.1:5998 SIP/2.0\r\n")) << r;
    EXPECT_NE(std::string::npos, r.find("Expires: 600")) << r;
    EXPECT_NE(std::string::npos, r.find("<sip:al@127.0.0.1:" + std::to_string(a.port) + ">")) << r;
    osip_message_free(reg);
    // The refresh keeps Call-ID and From tag and advances CSeq.
    ASSERT_EQ(0, eXosip_register_build_register(a.ctx, rid, 0, &reg));
    ASSERT_EQ(0, osip_message_to_str(reg, &text, &len));
    const std::string r2(text, len);
    osip_free(text);
    // An Expires of 0 asks the registrar to remove the binding, so this refresh is also the way to
    // unregister.
    EXPECT_NE(std::string::npos, r2.find("CSeq: 21 REGISTER")) << r2;
    EXPECT_NE(std::string::npos, r2.find("Expires: 0")) << r2;
    osip_message_free(reg);
    // Ids that were never handed out must be refused; rid + 100 is far from the single
    // registration made in this test.
    EXPECT_EQ(kSipuaNotFound, eXosip_register_build_register(a.ctx, rid + 100, 0, &reg));
}

TEST(SipuaSetup, RefusesDtlsAndBadBuilds)
{
    // This test uses a bare context in place of the Ua helper, because it checks the listen call
    // itself.
    eXosip_t* ctx = eXosip_malloc();
    ASSERT_EQ(0, eXosip_init(ctx));
    // The final argument of 1 asks for a secured UDP socket. The refusal must leave the context
    // usable, since the next line listens on the same one with that argument at 0. Port 0 lets the
    // system choose a free port.
    EXPECT_EQ(kSipuaNotSupported, eXosip_listen_addr(ctx, IPPROTO_UDP, nullptr, 0, AF_INET, 1));
    EXPECT_EQ(0, eXosip_listen_addr(ctx, IPPROTO_UDP, "127.0.0.1", 0, AF_INET, 0));
    osip_message_t* m = nullptr;
    EXPECT_NE(
        0, eXosip_call_build_initial_invite(ctx, &m, "not a uri", "<sip:a@b>", nullptr, nullptr));
    // A failed build must leave the pointer null, so the caller has nothing to free.
    EXPECT_EQ(nullptr, m);
    // No call exists in this context, so 77 is unknown both as a call id and as a transaction id.
    EXPECT_EQ(kSipuaNotFound, eXosip_call_terminate(ctx, 77, 0));
    EXPECT_EQ(kSipuaNotFound, eXosip_call_send_answer(ctx, 77, 200, nullptr));
    char ip[128];
    EXPECT_EQ(0, eXosip_guess_localip(ctx, AF_INET, ip, sizeof(ip)));
    EXPECT_NE('\0', ip[0]);
    eXosip_free(ctx);
}

// Two agents on loopback: a full call with the event fields the session reads.
class SipuaPair : public testing::Test {
protected:
    // Both agents must be started before the target address is put together, because b's port is
    // not known earlier. A failed ASSERT here makes gtest skip the test body.
    void SetUp() override
    {
        ASSERT_EQ(0, a.Start());
        ASSERT_EQ(0, b.Start());
        to = "<sip:bob@127.0.0.1:" + std::to_string(b.port) + ">";
    }
    // Sends an INVITE with an SDP offer from a to b and returns a's call id, which is positive on
    // success. The message is not freed after sending, here or in the other tests; only messages
    // that were built and never sent are freed by the test.
    int Call()
    {
        osip_message_t* inv = nullptr;
        EXPECT_EQ(0,
                  eXosip_call_build_initial_invite(
                      a.ctx, &inv, to.c_str(), "<sip:al@127.0.0.1>", nullptr, "call"));
        osip_message_set_body(inv, sipuatest::kOfferSdp, strlen(sipuatest::kOfferSdp));
        osip_message_set_content_type(inv, "application/sdp");
        return eXosip_call_send_initial_invite(a.ctx, inv);
    }
    Ua a, b;
    std::string to;
};

// Walks one call through INVITE, 180, 200, ACK and BYE, and checks at each step which event each
// side gets. Each agent hands out its own ids, so a's cid and did are never compared with b's.
TEST_F(SipuaPair, CallAnsweredAckedAndClosedByCaller)
{
    const int cid = Call();
    ASSERT_GT(cid, 0);
    eXosip_event_t* in = b.Wait(EXOSIP_CALL_INVITE);
    // Wait can return null, so each result is checked before its fields are read. An event
    // returned by it is freed by the test.
    ASSERT_NE(nullptr, in);
    EXPECT_GT(in->tid, 0);
    EXPECT_GT(in->did, 0);
    EXPECT_GT(in->cid, 0);
    ASSERT_NE(nullptr, in->request);
    EXPECT_STREQ("INVITE", in->request->sip_method);
    // The returned SDP is a separate object that the test must free. The port is a string in
    // osip's SDP types, hence the text comparison with "40000", and that value has to match
    // kOfferSdp.
    sdp_message_t* offer = eXosip_get_remote_sdp(b.ctx, in->did);
    ASSERT_NE(nullptr, offer);
    ASSERT_NE(nullptr, eXosip_get_audio_media(offer));
    EXPECT_STREQ("40000", eXosip_get_audio_media(offer)->m_port);
    EXPECT_STREQ("127.0.0.1", eXosip_get_audio_connection(offer)->c_addr);
    EXPECT_EQ(nullptr, eXosip_get_video_media(offer));
    sdp_message_free(offer);
    // Passing null sends a plain response for the status. The 200 further down is built first
    // instead, because it has to carry an SDP body.
    EXPECT_EQ(0, eXosip_call_send_answer(b.ctx, in->tid, 180, nullptr));
    osip_message_t* ok = nullptr;
    ASSERT_EQ(0, eXosip_call_build_answer(b.ctx, in->tid, 200, &ok));
    osip_message_set_body(ok, sipuatest::kOfferSdp, strlen(sipuatest::kOfferSdp));
    osip_message_set_content_type(ok, "application/sdp");
    EXPECT_EQ(0, eXosip_call_send_answer(b.ctx, in->tid, 200, ok));
    // The dialog id is copied out because the event is freed on the next line, while the ACK and
    // CLOSED events are compared with it much later.
    const int bDid = in->did;
    eXosip_event_free(in);

    eXosip_event_t* ans = a.Wait(EXOSIP_CALL_ANSWERED);
    ASSERT_NE(nullptr, ans);
    // The 180 came before the 200, and Wait was asked only for the answer. Saw looks through the
    // events already received, so it has to come after the Wait.
    EXPECT_TRUE(a.Saw(EXOSIP_CALL_RINGING));
    EXPECT_EQ(cid, ans->cid);
    ASSERT_NE(nullptr, ans->response);
    EXPECT_EQ(200, ans->response->status_code);
    sdp_message_t* answer = eXosip_get_remote_sdp(a.ctx, ans->did);
    EXPECT_NE(nullptr, answer);
    sdp_message_free(answer);
    osip_message_t* ack = nullptr;
    // The ACK for a 200 is sent by the application and is found through the INVITE's transaction
    // id, not the dialog id.
    ASSERT_EQ(0, eXosip_call_build_ack(a.ctx, ans->tid, &ack));
    EXPECT_EQ(0, eXosip_call_send_ack(a.ctx, ans->tid, ack));
    const int aDid = ans->did;
    eXosip_event_free(ans);

    eXosip_event_t* acked = b.Wait(EXOSIP_CALL_ACK);
    ASSERT_NE(nullptr, acked);
    EXPECT_EQ(bDid, acked->did);
    EXPECT_NE(nullptr, acked->ack);
    eXosip_event_free(acked);

    // With the call answered, terminate sends a BYE in the given dialog. The side that receives it
    // gets CLOSED and then RELEASED, while the sender sees the 200 to its BYE as
    // CALL_MESSAGE_ANSWERED, because that is a request inside the call and not the INVITE.
    EXPECT_EQ(0, eXosip_call_terminate(a.ctx, cid, aDid));
    eXosip_event_t* closed = b.Wait(EXOSIP_CALL_CLOSED);
    ASSERT_NE(nullptr, closed);
    EXPECT_EQ(bDid, closed->did);
    eXosip_event_free(closed);
    eXosip_event_t* rel = b.Wait(EXOSIP_CALL_RELEASED);
    EXPECT_NE(nullptr, rel);
    eXosip_event_free(rel);
    eXosip_event_t* byeOk = a.Wait(EXOSIP_CALL_MESSAGE_ANSWERED);
    ASSERT_NE(nullptr, byeOk);
    EXPECT_EQ(aDid, byeOk->did);
    eXosip_event_free(byeOk);
    // Ids of an ended call are refused, not reused.
    EXPECT_EQ(kSipuaNotFound, eXosip_call_terminate(a.ctx, cid, aDid));
}

// The caller vanishes once the 200 is out (its agent quits and closes its connections): no ACK
// comes, the answering agent's BYE 64 T1 later finds nobody, and the call is released once that
// BYE fails or times out, over UDP and over TCP alike.
class SipuaCallerGone : public testing::TestWithParam<int> {};

TEST_P(SipuaCallerGone, AnsweredCallIsReleasedWithoutAck)
{
    Ua a, b;
    ASSERT_EQ(0, a.Start(GetParam()));
    ASSERT_EQ(0, b.Start(GetParam()));
    // The transport stands inside the angle brackets, which makes it a parameter of the URI and so
    // part of the target. After the bracket it would belong to the To header and not select TCP.
    const std::string to = "<sip:bob@127.0.0.1:" + std::to_string(b.port) +
                           (GetParam() == IPPROTO_TCP ? ";transport=tcp>" : ">");
    osip_message_t* inv = nullptr;
    ASSERT_EQ(0,
              eXosip_call_build_initial_invite(
                  a.ctx, &inv, to.c_str(), "<sip:al@127.0.0.1>", nullptr, "call"));
    osip_message_set_body(inv, sipuatest::kOfferSdp, strlen(sipuatest::kOfferSdp));
    osip_message_set_content_type(inv, "application/sdp");
    ASSERT_GT(eXosip_call_send_initial_invite(a.ctx, inv), 0);
    eXosip_event_t* in = b.Wait(EXOSIP_CALL_INVITE);
    ASSERT_NE(nullptr, in);
    EXPECT_EQ(0, eXosip_call_send_answer(b.ctx, in->tid, 200, nullptr));
    eXosip_event_free(in);
    // The clock starts just after the 200 was sent, so the measured time can come out slightly
    // shorter than the agent's own timer. The factor of 0.9 in the lower bound allows for that.
    const auto answered = std::chrono::steady_clock::now();
    // The caller must have received the 200 before it quits, so that the test covers an answered
    // call whose ACK is missing and not a lost answer. This test never builds an ACK.
    eXosip_event_t* ans = a.Wait(EXOSIP_CALL_ANSWERED);
    ASSERT_NE(nullptr, ans);
    eXosip_event_free(ans);
    eXosip_quit(a.ctx);
    eXosip_event_t* rel = b.Wait(EXOSIP_CALL_RELEASED);
    ASSERT_NE(nullptr, rel) << "the call without ACK was never released";
    eXosip_event_free(rel);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - answered)
            .count();
    EXPECT_FALSE(b.Saw(EXOSIP_CALL_ACK));
    // 64 T1 until the BYE, and at most 64 T1 more until it ends; bound with a margin of 5.
    EXPECT_GE(ms, 64.0 * b.t1 * 0.9);
    // Both bounds scale with the agent's T1. With a T1 of 10 ms, for example, the release would
    // have to come between 576 ms (64 x 10 x 0.9) and 6400 ms (5 x 128 x 10). The lower one
    // catches a call dropped too early, the upper one a call that hangs.
    EXPECT_LE(ms, 5 * 128.0 * b.t1);
}
INSTANTIATE_TEST_SUITE_P(Transports,
                         SipuaCallerGone,
                         testing::Values(IPPROTO_UDP, IPPROTO_TCP),
                         [](const auto& i) {
                             return std::string(i.param == IPPROTO_TCP ? "tcp" : "udp");
                         });

// Terminating an unanswered call cancels it, so the did passed is 0. The test never sends the 487:
// b's agent answers the INVITE with it when the CANCEL arrives, and a sees it as an ordinary
// request failure, followed by the release of the call.
TEST_F(SipuaPair, CancelBeforeAnswerGives487AndCancelledEvent)
{
    const int cid = Call();
    eXosip_event_t* in = b.Wait(EXOSIP_CALL_INVITE);
    ASSERT_NE(nullptr, in);
    // The CANCEL waits for a provisional response: terminate before the 180 arrives.
    EXPECT_EQ(0, eXosip_call_terminate(a.ctx, cid, 0));
    // B's automatic 100 Trying may already have released the CANCEL, and the CANCEL may reach B
    // and end the INVITE transaction (487) before this 180 is sent; then the 180 finds no
    // transaction. Both orders are allowed, and both end as below.
    const int ringing = eXosip_call_send_answer(b.ctx, in->tid, 180, nullptr);
    EXPECT_TRUE(ringing == 0 || ringing == kSipuaNotFound) << ringing;
    eXosip_event_free(in);
    eXosip_event_t* cancelled = b.Wait(EXOSIP_CALL_CANCELLED);
    EXPECT_NE(nullptr, cancelled);
    eXosip_event_free(cancelled);
    eXosip_event_t* failed = a.Wait(EXOSIP_CALL_REQUESTFAILURE);
    ASSERT_NE(nullptr, failed);
    ASSERT_NE(nullptr, failed->response);
    EXPECT_EQ(487, failed->response->status_code);
    eXosip_event_free(failed);
    eXosip_event_t* rel = a.Wait(EXOSIP_CALL_RELEASED);
    EXPECT_NE(nullptr, rel);
    eXosip_event_free(rel);
}

// Shows that a final error ends the call attempt and that both agents remain usable. The OPTIONS
// sent next belongs to no call, so it is reported as MESSAGE_NEW, answered through the message
// function by its transaction id, and reported back to a as MESSAGE_ANSWERED.
TEST_F(SipuaPair, BusyAnswerIsRequestFailureAndOptionsOutsideCallsIsMessageNew)
{
    Call();
    eXosip_event_t* in = b.Wait(EXOSIP_CALL_INVITE);
    ASSERT_NE(nullptr, in);
    EXPECT_EQ(0, eXosip_call_send_answer(b.ctx, in->tid, 486, nullptr));
    eXosip_event_free(in);
    eXosip_event_t* busy = a.Wait(EXOSIP_CALL_REQUESTFAILURE);
    ASSERT_NE(nullptr, busy);
    EXPECT_EQ(486, busy->response->status_code);
    eXosip_event_free(busy);

    osip_message_t* opt = nullptr;
    ASSERT_EQ(0,
              eXosip_options_build_request(a.ctx, &opt, to.c_str(), "<sip:al@127.0.0.1>", nullptr));
    ASSERT_GT(eXosip_options_send_request(a.ctx, opt), 0);
    eXosip_event_t* msg = b.Wait(EXOSIP_MESSAGE_NEW);
    ASSERT_NE(nullptr, msg);
    EXPECT_STREQ("OPTIONS", msg->request->sip_method);
    EXPECT_EQ(0, eXosip_message_send_answer(b.ctx, msg->tid, 200, nullptr));
    eXosip_event_free(msg);
    eXosip_event_t* answered = a.Wait(EXOSIP_MESSAGE_ANSWERED);
    EXPECT_NE(nullptr, answered);
    eXosip_event_free(answered);
}

// Follows a subscription in both directions: a subscribes, b accepts it and sends a NOTIFY in the
// dialog that this opened. The two sides use different ids, nid on the notifier and sid on the
// subscriber. The event is freed only after the NOTIFY is sent, because its did is needed until
// then.
TEST_F(SipuaPair, SubscriptionGetsNotify)
{
    osip_message_t* sub = nullptr;
    ASSERT_EQ(0,
              eXosip_subscription_build_initial_subscribe(
                  a.ctx, &sub, to.c_str(), "<sip:al@127.0.0.1>", nullptr, "presence", 300));
    const int sid = eXosip_subscription_send_initial_request(a.ctx, sub);
    ASSERT_GT(sid, 0);
    eXosip_event_t* in = b.Wait(EXOSIP_IN_SUBSCRIPTION_NEW);
    ASSERT_NE(nullptr, in);
    EXPECT_GT(in->nid, 0);
    EXPECT_EQ(0, eXosip_insubscription_send_answer(b.ctx, in->tid, 200, nullptr));
    osip_message_t* notify = nullptr;
    ASSERT_EQ(0,
              eXosip_insubscription_build_notify(
                  b.ctx, in->did, EXOSIP_SUBCRSTATE_ACTIVE, DEACTIVATED, &notify));
    EXPECT_EQ(0, eXosip_insubscription_send_request(b.ctx, in->did, notify));
    eXosip_event_free(in);
    eXosip_event_t* n = a.Wait(EXOSIP_SUBSCRIPTION_NOTIFY);
    ASSERT_NE(nullptr, n);
    EXPECT_EQ(sid, n->sid);
    EXPECT_EQ(EXOSIP_SUBCRSTATE_ACTIVE, n->ss_status);
    eXosip_event_free(n);
    // The test sends no answer to the NOTIFY itself; this event shows that b still got one.
    eXosip_event_t* answered = b.Wait(EXOSIP_NOTIFICATION_ANSWERED);
    EXPECT_NE(nullptr, answered);
    eXosip_event_free(answered);
}

// Malformed datagrams are dropped alone: the agent still takes a call afterwards.
TEST_F(SipuaPair, BadDatagramsAreDroppedAndTheAgentKeepsWorking)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to4{};
    to4.sin_family = AF_INET;
    to4.sin_port = htons(static_cast<uint16_t>(b.port));
    inet_pton(AF_INET, "127.0.0.1", &to4.sin_addr);
    // Each input breaks in another way: a cut-off request line, an INVITE without Via, a body of 3
    // bytes declared as 999, one huge line, binary bytes, and a response whose branch matches no
    // transaction. The binary one needs its explicit length of 17 (5 raw bytes, 8 for " SIP/2.0",
    // 4 for the line ends), as the leading zero byte would otherwise make the string empty.
    const std::string inputs[] = {
        "INVITE sip:x",
        "INVITE sip:b@127.0.0.1 SIP/2.0\r\nFrom: <sip:a@b>;tag=1\r\nTo: <sip:b@c>\r\n"
        "Call-ID: 1\r\nCSeq: 1 INVITE\r\nContent-Length: 0\r\n\r\n",  // no Via
        "OPTIONS sip:b@127.0.0.1 SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:9;branch=z9hG4bKq\r\n"
        "From: <sip:a@b>;tag=1\r\nTo: <sip:b@c>\r\nCall-ID: 2\r\nCSeq: 1 OPTIONS\r\n"
        "Content-Length: 999\r\n\r\nabc",
        std::string(65000, 'Z'),
        std::string("\x00\x01\x02\xff\xfe SIP/2.0\r\n\r\n", 17),
        "SIP/2.0 200 OK\r\nVia: SIP/2.0/UDP 127.0.0.1:9;branch=z9hG4bKunknown\r\n"
        "From: <sip:a@b>;tag=1\r\nTo: <sip:b@c>;tag=2\r\nCall-ID: 3\r\nCSeq: 1 INVITE\r\n"
        "Content-Length: 0\r\n\r\n",
    };
    for (const std::string& s : inputs)
        sendto(fd, s.data(), s.size(), 0, reinterpret_cast<sockaddr*>(&to4), sizeof(to4));
    close(fd);
    Call();
    eXosip_event_t* in = b.Wait(EXOSIP_CALL_INVITE);
    EXPECT_NE(nullptr, in);
    eXosip_event_free(in);
}

// A copy of an INVITE that arrives after our 200 (the server transaction ends at the 200) is the
// same call: it gets the same 200 again, with the same tag, and never a second call.
TEST_F(SipuaPair, InviteCopyAfterOurAnswerGetsThe200AgainNotASecondCall)
{
    // A plain socket plays the caller, because the same bytes must go out twice. An agent would
    // give a second INVITE a new branch and Call-ID.
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in self{};
    self.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &self.sin_addr);
    ASSERT_EQ(0, bind(fd, reinterpret_cast<sockaddr*>(&self), sizeof(self)));
    socklen_t len = sizeof(self);
    // The bind used port 0, so the port the system picked has to be read back. It goes into the
    // Via and the Contact, which is where b sends its responses and later requests.
    getsockname(fd, reinterpret_cast<sockaddr*>(&self), &len);
    const timeval tv{0, 200000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    const std::string here = "127.0.0.1:" + std::to_string(ntohs(self.sin_port));
    // Branch, Call-ID, From tag and CSeq are fixed, so the second sending is an exact copy that b
    // can tie to the call it has already answered.
    const std::string invite = "INVITE sip:b@127.0.0.1:" + std::to_string(b.port) +
                               " SIP/2.0\r\n"
                               "Via: SIP/2.0/UDP " +
                               here +
                               ";branch=z9hG4bKcopy1\r\n"
                               "From: <sip:raw@127.0.0.1>;tag=rawtag\r\n"
                               "To: <sip:b@127.0.0.1>\r\n"
                               "Call-ID: copy-test@127.0.0.1\r\n"
                               "CSeq: 1 INVITE\r\n"
                               "Contact: <sip:raw@" +
                               here +
                               ">\r\n"
                               "Max-Forwards: 70\r\n"
                               "Content-Length: 0\r\n\r\n";
    sockaddr_in to4{};
    to4.sin_family = AF_INET;
    to4.sin_port = htons(static_cast<uint16_t>(b.port));
    inet_pton(AF_INET, "127.0.0.1", &to4.sin_addr);
    auto send = [&] {
        sendto(fd, invite.data(), invite.size(), 0, reinterpret_cast<sockaddr*>(&to4), sizeof(to4));
    };
    // The To tag of the next 200 within the bound (150 reads of up to 200 ms: a busy machine may
    // be slow to run the agent's thread), or "" when none came.
    auto next200Tag = [&] {
        char buf[4096];
        for (int i = 0; i < 150; ++i) {
            const ssize_t n = recv(fd, buf, sizeof(buf) - 1, 0);
            if (n <= 0)
                continue;
            const std::string m(buf, static_cast<size_t>(n));
            // Provisional responses such as a 100 also arrive on this socket; only a datagram that
            // begins with the 200 status line counts.
            if (m.rfind("SIP/2.0 200", 0) != 0)
                continue;
            const size_t to = m.find("\r\nTo:");
            const size_t tag = m.find("tag=", to);
            return m.substr(tag + 4, m.find_first_of(";\r", tag) - tag - 4);
        }
        return std::string();
    };
    send();
    eXosip_event_t* in = b.Wait(EXOSIP_CALL_INVITE);
    ASSERT_NE(nullptr, in);
    ASSERT_EQ(0, eXosip_call_send_answer(b.ctx, in->tid, 200, nullptr));
    eXosip_event_free(in);
    const std::string tag = next200Tag();
    ASSERT_FALSE(tag.empty());
    send();
    EXPECT_EQ(tag, next200Tag());
    // A wrong second INVITE event could still be on its way when the 200 has come in, so b's
    // remaining events are collected before the count.
    b.Drain(300);
    int invites = 0;
    for (int t : b.seen)
        invites += t == EXOSIP_CALL_INVITE;
    EXPECT_EQ(1, invites);
    close(fd);
}

namespace {

// A DNS server on loopback that knows one SRV record: name -> (port, "localhost"). Every other
// question gets "no such name". Runs on its own thread until destroyed.
class SrvResponder {
public:
    // The socket is bound and its port read before the thread starts, so port is valid as soon as
    // the constructor returns. The thread starts last because Run uses the other members.
    SrvResponder(const std::string& name, uint16_t srvPort) : name_(name), srvPort_(srvPort)
    {
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        socklen_t len = sizeof(a);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        // Reads give up after 50 ms so that Run gets to look at the stop flag. With a read that
        // blocks without limit, the join in the destructor could wait forever.
        const timeval tv{0, 50000};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
        thread_ = std::thread([this] { Run(); });
    }
    // The order matters: the flag ends the loop, the join waits for it, and only then is the
    // socket closed, so the thread never uses a closed descriptor.
    ~SrvResponder()
    {
        stop_.store(true, std::memory_order_relaxed);
        thread_.join();
        close(fd_);
    }

    uint16_t port = 0;
    std::atomic<int> srvQueries{0};  // relaxed: read after the exchange

private:
    // Writes a name in DNS form, each label behind its length byte and a zero byte at the end.
    // "localhost" becomes 9, the nine letters and 0, so 11 bytes.
    static void PutName(std::string* out, const std::string& name)
    {
        size_t start = 0;
        while (start < name.size()) {
            size_t dot = name.find('.', start);
            if (dot == std::string::npos)
                dot = name.size();
            out->push_back(static_cast<char>(dot - start));
            out->append(name, start, dot - start);
            start = dot + 1;
        }
        out->push_back('\0');
    }
    // DNS numbers go high byte first: 0xc00c is written as 0xc0, then 0x0c.
    static void Put16(std::string* out, unsigned v)
    {
        out->push_back(static_cast<char>(v >> 8));
        out->push_back(static_cast<char>(v & 0xff));
    }

    void Run()
    {
        while (!stop_.load(std::memory_order_relaxed)) {
            unsigned char q[512];
            sockaddr_in from{};
            socklen_t flen = sizeof(from);
            const ssize_t n =
                recvfrom(fd_, q, sizeof(q), 0, reinterpret_cast<sockaddr*>(&from), &flen);
            // 17 is the smallest possible question: 12 header bytes, an empty name of 1 byte, and
            // 2 bytes each for type and class. A timed-out read returns -1 and also ends up here,
            // which leads back to the check of the stop flag.
            if (n < 17)
                continue;
            // The question: labels from byte 12, then type and class.
            std::string qname;
            size_t at = 12;
            while (at < static_cast<size_t>(n) && q[at] != 0) {
                if (!qname.empty())
                    qname += '.';
                qname.append(reinterpret_cast<const char*>(q + at + 1), q[at]);
                at += 1 + q[at];
            }
            // Here q[at] should be the zero byte that ends the name; 4 more bytes for type and
            // class must follow it.
            if (at + 5 > static_cast<size_t>(n))
                continue;
            const unsigned qtype = (q[at + 1] << 8) | q[at + 2];
            // 33 is the SRV type. The same name asked for with another type counts as unknown. DNS
            // names ignore case, hence strcasecmp.
            const bool known = qtype == 33 && strcasecmp(qname.c_str(), name_.c_str()) == 0;
            // Starting from a copy of the query keeps its id, which the asker needs to match the
            // reply. Whatever followed the question is cut off, so the counts of the authority and
            // additional sections are set to zero below.
            std::string r(reinterpret_cast<const char*>(q), at + 5);  // header and question
            r[2] = static_cast<char>(0x84 | (q[2] & 0x01));           // response, authoritative
            r[3] = static_cast<char>(known ? 0x00 : 0x03);            // no error / no such name
            r[6] = 0;
            r[7] = known ? 1 : 0;  // answers
            r[8] = r[9] = r[10] = r[11] = 0;
            if (known) {
                srvQueries.fetch_add(1, std::memory_order_relaxed);
                // The two top bits mark a pointer and the rest is an offset: 12, where the
                // question's name begins. After it come type SRV, class IN and the 32-bit TTL,
                // written as two halves, 0 and 60.
                Put16(&r, 0xc00c);  // the question's name
                Put16(&r, 33);
                Put16(&r, 1);
                Put16(&r, 0);
                Put16(&r, 60);  // TTL
                std::string rdata;
                Put16(&rdata, 10);  // priority
                Put16(&rdata, 5);   // weight
                Put16(&rdata, srvPort_);
                // This server answers "no such name" to a question about localhost, so the address
                // of the target has to come from somewhere else.
                PutName(&rdata, "localhost");
                // The length must be known before the data, which is why rdata is built apart: 6
                // bytes of priority, weight and port plus 11 for the name make 17.
                Put16(&r, static_cast<unsigned>(rdata.size()));
                r += rdata;
            }
            sendto(fd_, r.data(), r.size(), 0, reinterpret_cast<sockaddr*>(&from), flen);
        }
    }

    std::string name_;
    uint16_t srvPort_;
    int fd_ = -1;
    std::atomic<bool> stop_{false};  // relaxed: a stop flag only
    std::thread thread_;
};

}  // namespace

// With DNS capabilities 2 a request to a name without a port goes where the name's SRV record
// points (here a local resolver, so the test runs without a network).
TEST(SipuaDns, SrvRecordGivesTargetAndPort)
{
    // The sink's port is the one the SRV record names, and the request URI has no port. A request
    // that arrives here can therefore only have got its port from the record.
    const int sink = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    ASSERT_EQ(0, bind(sink, reinterpret_cast<sockaddr*>(&a), sizeof(a)));
    socklen_t len = sizeof(a);
    getsockname(sink, reinterpret_cast<sockaddr*>(&a), &len);
    const timeval tv{5, 0};
    setsockopt(sink, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    SrvResponder dns("_sip._udp.sip.test", ntohs(a.sin_port));

    // The agent is declared after the DNS server and so is destroyed first; the server is still
    // running while the agent shuts down.
    Ua ua;
    ASSERT_EQ(0, ua.Start());
    // The option is passed by address, so the number needs a variable; the server option below
    // takes a C string instead.
    const int two = 2;
    ASSERT_EQ(0, eXosip_set_option(ua.ctx, EXOSIP_OPT_DNS_CAPABILITIES, &two));
    const std::string server = "127.0.0.1:" + std::to_string(dns.port);
    ASSERT_EQ(0, eXosip_set_option(ua.ctx, SIPUA_OPT_DNS_SERVER, server.c_str()));
    for (int round = 0; round < 2; ++round) {  // the second one comes from the cache
        osip_message_t* opt = nullptr;
        ASSERT_EQ(0,
                  eXosip_options_build_request(
                      ua.ctx, &opt, "<sip:alice@sip.test>", "<sip:bob@127.0.0.1>", nullptr));
        ASSERT_GT(eXosip_options_send_request(ua.ctx, opt), 0);
        char buf[4096];
        const ssize_t n = recv(sink, buf, sizeof(buf), 0);
        ASSERT_GT(n, 0) << "nothing arrived at the SRV target";
        // The request line still names sip.test: the SRV lookup changes where the datagram goes,
        // not what the request says.
        EXPECT_EQ(0,
                  std::string(buf, static_cast<size_t>(n)).rfind("OPTIONS sip:alice@sip.test", 0));
    }
    // Two requests but a single SRV query: the second was served from the record cached in the
    // first round, well within its TTL of 60 seconds.
    EXPECT_EQ(1, dns.srvQueries.load(std::memory_order_relaxed));
    close(sink);
}

}  // namespace sipua_unit_test
