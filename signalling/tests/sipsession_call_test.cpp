// SIP session calls and the event poll against a scripted peer: a UDP socket on loopback that
// the test writes SIP messages through by hand and reads the session's messages from, so that
// forked answers, in-dialog requests, odd callers and refused offers are exactly as written.
// The session is polled the way the engine polls it while the test waits for a message.
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <string>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "sipsession.h"
#include "sipsession_test_util.h"
#include "sipua.h"

namespace sipsession_call_test {

using sipsessiontest::Config;
using sipsessiontest::TraceCapture;

namespace {

int TypeOf(int result)
{
    return result & 0xFFFF;
}

// The poll word: status (0xFFFF for none) in the high half, the event type in the low.
constexpr int Word(int status, int type)
{
    return static_cast<int>((static_cast<uint32_t>(status) << 16) | static_cast<uint32_t>(type));
}

// ---- SIP text helpers

std::string FirstLine(const std::string& m)
{
    return m.substr(0, m.find("\r\n"));
}

// The value of the first header name (case-insensitive), "" when absent.
std::string Header(const std::string& m, const std::string& name)
{
    size_t at = m.find("\r\n");
    const size_t end = m.find("\r\n\r\n");
    while (at != std::string::npos && at < end) {
        const size_t next = m.find("\r\n", at + 2);
        const std::string line = m.substr(at + 2, next - at - 2);
        if (line.size() > name.size() && line[name.size()] == ':' &&
            strncasecmp(line.c_str(), name.c_str(), name.size()) == 0) {
            size_t v = name.size() + 1;
            while (v < line.size() && line[v] == ' ')
                ++v;
            return line.substr(v);
        }
        at = next;
    }
    return "";
}

std::string Body(const std::string& m)
{
    const size_t at = m.find("\r\n\r\n");
    return at == std::string::npos ? "" : m.substr(at + 4);
}

std::string TagOf(const std::string& headerValue)
{
    const size_t at = headerValue.find(";tag=");
    if (at == std::string::npos)
        return "";
    const size_t end = headerValue.find_first_of(";>", at + 5);
    return headerValue.substr(at + 5, end == std::string::npos ? end : end - at - 5);
}

// "<sip:x@h:p>" of a Contact value: the URI alone.
std::string UriOf(const std::string& value)
{
    const size_t a = value.find('<');
    const size_t b = value.find('>');
    return a != std::string::npos && b != std::string::npos ? value.substr(a + 1, b - a - 1)
                                                            : value;
}

bool IsResponse(const std::string& m, int status)
{
    return m.rfind("SIP/2.0 " + std::to_string(status) + " ", 0) == 0;
}

bool IsRequest(const std::string& m, const std::string& method)
{
    return m.rfind(method + " ", 0) == 0;
}

const char* kPcmuOffer = "v=0\r\n"
                         "o=- 1 1 IN IP4 127.0.0.1\r\n"
                         "s=-\r\n"
                         "c=IN IP4 127.0.0.1\r\n"
                         "t=0 0\r\n"
                         "m=audio 40000 RTP/AVP 0 8\r\n"
                         "a=rtpmap:0 PCMU/8000\r\n"
                         "a=rtpmap:8 PCMA/8000\r\n";

const char* kSpeexOffer = "v=0\r\n"
                          "o=- 1 1 IN IP4 127.0.0.1\r\n"
                          "s=-\r\n"
                          "c=IN IP4 127.0.0.1\r\n"
                          "t=0 0\r\n"
                          "m=audio 40000 RTP/AVP 96\r\n"
                          "a=rtpmap:96 speex/16000\r\n";

// ---- the scripted peer and the session under test

// One leg the peer placed (it is the caller): its Call-ID, tags and CSeq.
struct Leg {
    std::string callId;
    std::string fromTag;
    std::string toTag;     // the session's tag, from its answers
    std::string target;    // the session's Contact URI
    std::string branch;    // of the INVITE
    std::string fromText;  // the From header without tag
    int cseq = 1;
};

class CallTest : public testing::Test {
protected:
    void SetUp() override
    {
        fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(0, bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)));
        socklen_t len = sizeof(a);
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        peerPort = ntohs(a.sin_port);
        c.server = "127.0.0.1:" + std::to_string(peerPort);
        c.local4 = "127.0.0.1";
        c.cfg.codec = 9;  // G.722
        c.cfg.networkRate = 16000;
        c.cfg.bitrate = 64000;
        c.cfg.channels = 1;
        c.cfg.rxCodec.store(-1);
    }
    void TearDown() override
    {
        delete s;
        sipua::sipua_end_successors();  // what the session's calls left ends with the test
        if (fd >= 0)
            close(fd);
    }

    // The session, started (listening) unless start is false.
    SipSession& Session(bool start = true)
    {
        s = new SipSession(c.Get());
        sipsessiontest::FastTimers(*s);
        if (start) {
            EXPECT_EQ(0, s->Init());
            sessionPort = sipua::sipua_get_listen_port(s->library);
        }
        return *s;
    }

    void Send(const std::string& m)
    {
        lastSent = m;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(sessionPort));
        sendto(fd, m.data(), m.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    }

    // One poll of the session as the engine makes it; results other than -1 are recorded.
    int PollOnce()
    {
        char t1[256], t2[256], t3[256];
        t1[0] = t2[0] = t3[0] = '\0';
        const int r = s->Poll(t1, t2, t3);
        name = t1;
        identity = t3;
        if (r != -1)
            results.push_back(r);
        return r;
    }

    // Polls the session and reads the peer's socket until a message that match accepts comes
    // (returned) or timeoutMs pass (""). Messages that do not match are kept in other. The
    // default only ends a wait for a message that never comes.
    template <typename Match> std::string Await(Match match, int timeoutMs = 30000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            if (polling)
                PollOnce();
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 10) <= 0)
                continue;
            char buf[65536];
            const ssize_t n = recv(fd, buf, sizeof(buf), 0);
            if (n <= 0)
                continue;
            std::string m(buf, static_cast<size_t>(n));
            if (m.find_first_not_of("\r\n") == std::string::npos)
                continue;  // keep-alive
            if (match(m))
                return m;
            other.push_back(m);
        }
        return "";
    }
    std::string AwaitResponse(int status, int timeoutMs = 30000)
    {
        return Await([status](const std::string& m) { return IsResponse(m, status); }, timeoutMs);
    }
    std::string AwaitRequest(const std::string& method, int timeoutMs = 30000)
    {
        return Await([&](const std::string& m) { return IsRequest(m, method); }, timeoutMs);
    }
    // Polls for ms, recording results and keeping every message in other.
    void Idle(int ms)
    {
        Await([](const std::string&) { return false; }, ms);
    }
    // The first poll result of type after index from, or -1.
    int Result(int type, size_t from = 0) const
    {
        for (size_t i = from; i < results.size(); ++i)
            if (TypeOf(results[i]) == type)
                return results[i];
        return -1;
    }
    bool OtherHas(const std::string& firstLinePrefix) const
    {
        for (const std::string& m : other)
            if (m.rfind(firstLinePrefix, 0) == 0)
                return true;
        return false;
    }

    std::string Via(const std::string& branch) const
    {
        return "Via: SIP/2.0/UDP 127.0.0.1:" + std::to_string(peerPort) + ";branch=z9hG4bK" +
               branch + ";rport\r\n";
    }

    // An INVITE from the peer; from is the whole From value without tag.
    Leg Invite(const std::string& from = "\"Alice\" <sip:alice@127.0.0.1>",
               const char* offer = kPcmuOffer)
    {
        Leg l;
        l.callId = "call" + std::to_string(++counter) + "@peer";
        l.fromTag = "ft" + std::to_string(counter);
        l.branch = "inv" + std::to_string(counter);
        l.fromText = from;
        std::string m =
            "INVITE sip:orva@127.0.0.1:" + std::to_string(sessionPort) + " SIP/2.0\r\n" +
            Via(l.branch) + "Max-Forwards: 70\r\nFrom: " + from + ";tag=" + l.fromTag +
            "\r\nTo: <sip:orva@127.0.0.1>\r\nCall-ID: " + l.callId +
            "\r\nCSeq: 1 INVITE\r\nContact: <sip:peer@127.0.0.1:" + std::to_string(peerPort) +
            ">\r\n";
        const std::string body = offer != nullptr ? offer : "";
        if (!body.empty())
            m += "Content-Type: application/sdp\r\n";
        m += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        Send(m);
        return l;
    }
    // Records the session's tag and Contact from one of its answers to the leg's INVITE.
    static void Learn(Leg* l, const std::string& answer)
    {
        l->toTag = TagOf(Header(answer, "To"));
        const std::string contact = Header(answer, "Contact");
        if (!contact.empty())
            l->target = UriOf(contact);
    }
    // A request inside the leg's dialog (the peer is its caller).
    void InDialog(Leg* l,
                  const std::string& method,
                  const std::string& body = "",
                  const std::string& branch = "")
    {
        const int cseq = method == "ACK" ? 1 : ++l->cseq;
        std::string m = method + " " + l->target + " SIP/2.0\r\n" +
                        Via(branch.empty() ? method + std::to_string(++counter) : branch) +
                        "Max-Forwards: 70\r\nFrom: " + l->fromText + ";tag=" + l->fromTag +
                        "\r\nTo: <sip:orva@127.0.0.1>;tag=" + l->toTag +
                        "\r\nCall-ID: " + l->callId + "\r\nCSeq: " + std::to_string(cseq) + " " +
                        method + "\r\nContact: <sip:peer@127.0.0.1:" + std::to_string(peerPort) +
                        ">\r\n";
        if (!body.empty())
            m += "Content-Type: application/sdp\r\n";
        m += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
        Send(m);
    }
    // A CANCEL of the leg's INVITE.
    void Cancel(const Leg& l)
    {
        Send("CANCEL sip:orva@127.0.0.1:" + std::to_string(sessionPort) + " SIP/2.0\r\n" +
             Via(l.branch) + "Max-Forwards: 70\r\nFrom: " + l.fromText + ";tag=" + l.fromTag +
             "\r\nTo: <sip:orva@127.0.0.1>\r\nCall-ID: " + l.callId +
             "\r\nCSeq: 1 CANCEL\r\nContent-Length: 0\r\n\r\n");
    }
    // A request outside dialogs.
    void Outside(const std::string& method)
    {
        ++counter;
        Send(method + " sip:orva@127.0.0.1:" + std::to_string(sessionPort) + " SIP/2.0\r\n" +
             Via("ood" + std::to_string(counter)) +
             "Max-Forwards: 70\r\nFrom: <sip:peer@127.0.0.1>;tag=o" + std::to_string(counter) +
             "\r\nTo: <sip:orva@127.0.0.1>\r\nCall-ID: ood" + std::to_string(counter) +
             "\r\nCSeq: 1 " + method + "\r\nContent-Length: 0\r\n\r\n");
    }
    // The peer's answer to a request of the session: its Via, From, Call-ID and CSeq, the To
    // with toTag, and an optional body.
    void Respond(const std::string& request,
                 const std::string& statusLine,
                 const std::string& toTag,
                 const char* body = nullptr)
    {
        std::string to = Header(request, "To");
        if (!toTag.empty() && TagOf(to).empty())
            to += ";tag=" + toTag;
        std::string m = "SIP/2.0 " + statusLine + "\r\nVia: " + Header(request, "Via") +
                        "\r\nFrom: " + Header(request, "From") + "\r\nTo: " + to +
                        "\r\nCall-ID: " + Header(request, "Call-ID") +
                        "\r\nCSeq: " + Header(request, "CSeq") +
                        "\r\nContact: <sip:peer@127.0.0.1:" + std::to_string(peerPort) + ">\r\n";
        const std::string b = body != nullptr ? body : "";
        if (!b.empty())
            m += "Content-Type: application/sdp\r\n";
        m += "Content-Length: " + std::to_string(b.size()) + "\r\n\r\n" + b;
        Send(m);
    }

    // An incoming call that rings and is taken: 180, AnswerCall's 200, the peer's ACK.
    Leg EstablishedIncoming()
    {
        Leg l = Invite();
        const std::string ringing = AwaitResponse(180);
        EXPECT_FALSE(ringing.empty());
        Learn(&l, ringing);
        const char* address = nullptr;
        EXPECT_EQ(40000, s->AnswerCall(&address));
        const std::string ok = AwaitResponse(200);
        EXPECT_FALSE(ok.empty());
        Learn(&l, ok);
        InDialog(&l, "ACK");
        Idle(200);
        EXPECT_EQ(Word(-1, sipua::EXOSIP_CALL_ACK), Result(sipua::EXOSIP_CALL_ACK));
        EXPECT_EQ(1, s->callActive);
        return l;
    }

    Config c;
    bool polling = true;   // Await polls the session while it waits
    std::string lastSent;  // the last message Send sent
    SipSession* s = nullptr;
    int fd = -1;
    int peerPort = 0;
    int sessionPort = 0;
    int counter = 0;
    std::vector<int> results;
    std::vector<std::string> other;
    std::string name, identity;
};

// ---- the poll word

TEST_F(CallTest, PollIsMinusOneWithoutLibraryAndWithoutEventsKeepsTheLastNames)
{
    SipSession& sess = Session(false);
    char t1[256] = "x", t2[256] = "x", t3[256] = "x";
    EXPECT_EQ(-1, sess.Poll(t1, t2, t3));
    ASSERT_EQ(0, sess.Init());
    sessionPort = sipua::sipua_get_listen_port(sess.library);
    Invite("\"Alice\" <sip:alice@127.0.0.1>", nullptr);  // refused: no SDP
    ASSERT_FALSE(AwaitResponse(400).empty());
    Idle(200);
    results.clear();
    EXPECT_EQ(-1, sess.Poll(t1, t2, t3));
    EXPECT_STREQ("\"Alice\"", t1);
    EXPECT_STREQ("", t2);
    EXPECT_STREQ("alice", t3);
}

// ---- incoming calls: the offer decides whether the call rings; names are plain text

struct IncomingCase {
    const char* name;
    const char* offer;  // nullptr: an INVITE without body
    int answer;         // the first final or ringing answer the peer sees
    int result;         // the first poll result
};

class IncomingOffer : public CallTest, public testing::WithParamInterface<IncomingCase> {};

TEST_P(IncomingOffer, RingsOrIsRefusedWithoutRinging)
{
    const IncomingCase& p = GetParam();
    SipSession& sess = Session();
    Invite("\"Alice\" <sip:alice@127.0.0.1>", p.offer);
    const std::string answer = Await(
        [](const std::string& m) { return IsResponse(m, 180) || m.rfind("SIP/2.0 4", 0) == 0; });
    ASSERT_FALSE(answer.empty());
    EXPECT_TRUE(IsResponse(answer, p.answer)) << FirstLine(answer);
    Idle(100);
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(p.result, results[0]);
    EXPECT_EQ(p.answer == 180 ? 1 : 0, sess.callActive);
}

const IncomingCase kIncomingCases[] = {
    {"pcmu_rings", kPcmuOffer, 180, Word(-1, 2)},
    {"speex_only_is_refused_488", kSpeexOffer, 488, Word(488, 9)},
    {"no_sdp_is_refused_400", nullptr, 400, Word(400, 9)},
    {"no_audio_media_is_refused_400",
     "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
     "m=video 40002 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n",
     400,
     Word(400, 9)},
    // Some agents write no session name at all; the offer is read all the same.
    {"empty_session_name_rings",
     "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
     "m=audio 40000 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n",
     180,
     Word(-1, 2)},
};
INSTANTIATE_TEST_SUITE_P(Table,
                         IncomingOffer,
                         testing::ValuesIn(kIncomingCases),
                         [](const auto& i) { return std::string(i.param.name); });

struct NameCase {
    const char* name;
    std::string from;
    std::string remoteName;
    std::string remoteIdentity;
};

class CallerName : public CallTest, public testing::WithParamInterface<NameCase> {};

TEST_P(CallerName, DisplayNameElseUserElseUnknown)
{
    const NameCase& p = GetParam();
    Session();
    Invite(p.from);
    ASSERT_FALSE(AwaitResponse(180).empty());
    EXPECT_EQ(p.remoteName, name);
    EXPECT_EQ(p.remoteIdentity, identity);
    EXPECT_LT(name.size(), 256u);
}

const NameCase kNameCases[] = {
    {"display_name", "\"Studio A\" <sip:alice@127.0.0.1>", "\"Studio A\"", "alice"},
    {"two_quotes_give_user", "\"\" <sip:alice@127.0.0.1>", "alice", "alice"},
    {"no_display_name_gives_user", "<sip:alice@127.0.0.1>", "alice", "alice"},
    {"neither_gives_unknown", "<sip:127.0.0.1>", "Unknown", ""},
    {"long_name_is_cut_to_255",
     "\"" + std::string(600, 'n') + "\" <sip:a@127.0.0.1>",
     "\"" + std::string(254, 'n'),
     "a"},
    {"control_characters_dropped",
     "\"A\x01\x7f"
     "B\" <sip:a@127.0.0.1>",
     "\"AB\"",
     "a"},
    {"bytes_not_utf8_replaced", "\"A\xff\xc3\" <sip:a@127.0.0.1>", "\"A??\"", "a"},
    {"utf8_kept", "\"J\xc3\xbcrg\" <sip:a@127.0.0.1>", "\"J\xc3\xbcrg\"", "a"},
};
INSTANTIATE_TEST_SUITE_P(Table, CallerName, testing::ValuesIn(kNameCases), [](const auto& i) {
    return std::string(i.param.name);
});

// ---- ringing calls are protected

TEST_F(CallTest, SecondCallerWhileRingingGetsBusyAndTheFirstIsTaken)
{
    SipSession& sess = Session();
    Leg first = Invite();
    const std::string ringing = AwaitResponse(180);
    ASSERT_FALSE(ringing.empty());
    Learn(&first, ringing);
    results.clear();
    const Leg second = Invite("\"Bob\" <sip:bob@127.0.0.1>");
    const std::string busy = AwaitResponse(486);
    ASSERT_FALSE(busy.empty());
    EXPECT_EQ(second.callId, Header(busy, "Call-ID"));
    Idle(100);
    EXPECT_TRUE(results.empty()) << "the busy caller is not reported";
    // "Take" answers the first caller.
    const char* address = nullptr;
    EXPECT_EQ(40000, sess.AnswerCall(&address));
    const std::string ok = AwaitResponse(200);
    ASSERT_FALSE(ok.empty());
    EXPECT_EQ(first.callId, Header(ok, "Call-ID"));
    EXPECT_EQ(first.toTag, TagOf(Header(ok, "To")));
    EXPECT_NE(std::string::npos, Body(ok).find("m=audio"));
}

// Each way a ringing call ends frees the line: the next caller rings again.
enum class RingEnd { kDecline, kCancel };

class RingingEnds : public CallTest, public testing::WithParamInterface<RingEnd> {};

TEST_P(RingingEnds, NextCallerRings)
{
    SipSession& sess = Session();
    const Leg l = Invite();
    ASSERT_FALSE(AwaitResponse(180).empty());
    results.clear();
    if (GetParam() == RingEnd::kDecline) {
        sess.DeclineCall();
        EXPECT_FALSE(AwaitResponse(603).empty());
    } else {
        Cancel(l);
        EXPECT_FALSE(AwaitResponse(487).empty());
        Idle(100);
        EXPECT_EQ(Word(-1, sipua::EXOSIP_CALL_CANCELLED), Result(sipua::EXOSIP_CALL_CANCELLED));
    }
    EXPECT_EQ(0, sess.callActive);
    Idle(300);
    EXPECT_EQ(-1, Result(sipua::EXOSIP_CALL_RELEASED)) << "the release is no news";
    Invite("\"Bob\" <sip:bob@127.0.0.1>");
    EXPECT_FALSE(AwaitResponse(180).empty());
}
INSTANTIATE_TEST_SUITE_P(
    Ways, RingingEnds, testing::Values(RingEnd::kDecline, RingEnd::kCancel), [](const auto& i) {
        return std::string(i.param == RingEnd::kDecline ? "decline" : "cancel");
    });

// A taken call whose ACK never comes: the 200 is resent, the session's BYE follows 64 T1 after
// it, and once that BYE is answered or has timed out the call is released and the next caller
// rings. Nothing else the caller or a stranger sends meanwhile keeps the line: an ACK naming
// another tag of ours, a CANCEL after the 200; a BYE of the dialog from another address ends
// the call at once.
enum class NoAck {
    kByeAnswered,
    kByeUnanswered,
    kAckWithWrongTag,
    kCancelAfterAnswer,
    kByeFromElsewhere
};

class AckNeverComes : public CallTest, public testing::WithParamInterface<NoAck> {
protected:
    // Polls until a result of type is recorded; false after timeoutMs (a watchdog only).
    bool AwaitResult(int type, int timeoutMs = 30000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Result(type) == -1 && std::chrono::steady_clock::now() < end)
            Idle(20);
        return Result(type) != -1;
    }
};

TEST_P(AckNeverComes, TheSessionEndsTheCallAndTheNextCallerRings)
{
    using Clock = std::chrono::steady_clock;
    SipSession& sess = Session();
    Leg l = Invite();
    const std::string ringing = AwaitResponse(180);
    ASSERT_FALSE(ringing.empty());
    Learn(&l, ringing);
    const char* address = nullptr;
    ASSERT_EQ(40000, sess.AnswerCall(&address));
    const std::string ok = AwaitResponse(200);
    ASSERT_FALSE(ok.empty());
    const Clock::time_point answered = Clock::now();
    Learn(&l, ok);
    results.clear();
    const NoAck way = GetParam();
    if (way == NoAck::kAckWithWrongTag) {
        const std::string tag = l.toTag;
        l.toTag = "not" + tag;
        InDialog(&l, "ACK");
        l.toTag = tag;
    } else if (way == NoAck::kCancelAfterAnswer) {
        Cancel(l);
        EXPECT_FALSE(AwaitResponse(200).empty()) << "the CANCEL is answered";
    }
    if (way == NoAck::kByeFromElsewhere) {
        // The third party's socket stands in for the caller's while it sends the BYE.
        const int callerFd = fd;
        const int callerPort = peerPort;
        fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(0, bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)));
        socklen_t len = sizeof(a);
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        peerPort = ntohs(a.sin_port);
        InDialog(&l, "BYE");
        const std::string byeOk = AwaitResponse(200, 5000);
        close(fd);
        fd = callerFd;
        peerPort = callerPort;
        EXPECT_FALSE(byeOk.empty()) << "the BYE from elsewhere is answered";
        ASSERT_TRUE(AwaitResult(sipua::EXOSIP_CALL_CLOSED));
    } else {
        // 64 T1 = 3.2 s after the 200, the BYE; asserted with a margin of 5.
        const std::string bye = AwaitRequest("BYE");
        ASSERT_FALSE(bye.empty()) << "no BYE after the missing ACK";
        const double afterMs =
            std::chrono::duration<double, std::milli>(Clock::now() - answered).count();
        EXPECT_GE(afterMs, 3000.0);
        EXPECT_LE(afterMs, 16000.0);
        EXPECT_EQ(l.callId, Header(bye, "Call-ID"));
        if (way != NoAck::kByeUnanswered)
            Respond(bye, "200 OK", "");
    }
    ASSERT_TRUE(AwaitResult(sipua::EXOSIP_CALL_RELEASED)) << "the call was never released";
    EXPECT_EQ(-1, Result(sipua::EXOSIP_CALL_ACK)) << "an ACK took the call up";
    EXPECT_EQ(0, sess.callActive);
    EXPECT_EQ(-1, sess.dialogId);
    results.clear();
    Invite("\"Bob\" <sip:bob@127.0.0.1>");
    EXPECT_FALSE(AwaitResponse(180).empty()) << "the next caller does not ring";
    EXPECT_FALSE(OtherHas("SIP/2.0 486")) << "the next caller got busy";
}
INSTANTIATE_TEST_SUITE_P(Ways,
                         AckNeverComes,
                         testing::Values(NoAck::kByeAnswered,
                                         NoAck::kByeUnanswered,
                                         NoAck::kAckWithWrongTag,
                                         NoAck::kCancelAfterAnswer,
                                         NoAck::kByeFromElsewhere),
                         [](const auto& i) {
                             switch (i.param) {
                             case NoAck::kByeAnswered: return std::string("ByeAnswered");
                             case NoAck::kByeUnanswered: return std::string("ByeUnanswered");
                             case NoAck::kAckWithWrongTag: return std::string("AckWithWrongTag");
                             case NoAck::kCancelAfterAnswer:
                                 return std::string("CancelAfterAnswer");
                             default: return std::string("ByeFromElsewhere");
                             }
                         });

// ---- requests in and outside a call

TEST_F(CallTest, RequestsInsideTheCallAreAnsweredAndBusyStays)
{
    SipSession& sess = Session();
    Leg l = EstablishedIncoming();
    struct {
        const char* method;
        const char* body;
        bool answerHasBody;
    } const rows[] = {
        {"OPTIONS", "", false},
        {"INFO", "", false},
        {"UPDATE", "", false},
        {"UPDATE", kPcmuOffer, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.method) + (r.body[0] != '\0' ? " with SDP" : ""));
        InDialog(&l, r.method, r.body);
        const std::string ok = AwaitResponse(200);
        ASSERT_FALSE(ok.empty());
        EXPECT_NE(std::string::npos, Header(ok, "CSeq").find(r.method));
        if (r.answerHasBody)
            EXPECT_EQ(std::string(sess.sdp), Body(ok));
        else
            EXPECT_EQ("", Body(ok));
    }
    // A second caller during the call is busy; the call stays up.
    Invite("\"Bob\" <sip:bob@127.0.0.1>");
    EXPECT_FALSE(AwaitResponse(486).empty());
    EXPECT_EQ(1, sess.callActive);
    // The peer hangs up: closed and released are reported, the line is free.
    results.clear();
    InDialog(&l, "BYE");
    EXPECT_FALSE(AwaitResponse(200).empty());
    Idle(200);
    EXPECT_EQ(Word(-1, sipua::EXOSIP_CALL_CLOSED), Result(sipua::EXOSIP_CALL_CLOSED));
    EXPECT_EQ(0, sess.callActive);
    EXPECT_EQ(-1, sess.callId);
}

TEST_F(CallTest, ReinviteIsAnsweredWithTheLastSdpOrDeclined)
{
    SipSession& sess = Session();
    Leg l = EstablishedIncoming();
    const std::string moved =
        std::string(kPcmuOffer).replace(std::string(kPcmuOffer).find("40000"), 5, "40010");
    InDialog(&l, "INVITE", moved);
    std::string ok = AwaitResponse(200);
    ASSERT_FALSE(ok.empty());
    EXPECT_EQ(std::string(sess.sdp), Body(ok));
    InDialog(&l, "ACK");
    Idle(100);
    EXPECT_EQ(Word(-1, sipua::EXOSIP_CALL_REINVITE), Result(sipua::EXOSIP_CALL_REINVITE));
    EXPECT_EQ(40010, sess.RemoteMediaPort());
    // With the option off the re-INVITE is declined and not reported.
    sess.readReinviteSdp = 0;
    results.clear();
    InDialog(&l, "INVITE", kPcmuOffer);
    EXPECT_FALSE(AwaitResponse(603).empty());
    Idle(100);
    EXPECT_EQ(-1, Result(sipua::EXOSIP_CALL_REINVITE));
    EXPECT_EQ(40010, sess.RemoteMediaPort());
}

TEST_F(CallTest, OutsideCallsOptionsIsAnsweredOtherRequestsAreRefusedWithoutTheHost)
{
    Session();
    Outside("OPTIONS");
    EXPECT_FALSE(AwaitResponse(200).empty());
    // Nothing in the host handles INFO or MESSAGE outside a call: the session does not report
    // them, and the library refuses them once their events are freed.
    Outside("INFO");
    EXPECT_FALSE(AwaitResponse(405).empty());
    Outside("MESSAGE");
    EXPECT_FALSE(AwaitResponse(405).empty());
    Idle(400);
    EXPECT_FALSE(OtherHas("SIP/2.0 2"));
    EXPECT_TRUE(results.empty());
}

// Scanners send bursts of OPTIONS to every public SIP port. The session answers every request it
// answers alone within one poll, so a call behind a burst rings at the next poll instead of one
// poll (100 ms in the engine) per request later. The peer sends a request again when its answer
// does not come, as SIP clients do over UDP: a busy machine may lose datagrams on loopback too.
TEST_F(CallTest, BurstOfOptionsIsAnsweredInOnePollAndTheInviteBehindItRings)
{
    // Fewer than the library queues (256; it refuses more with 503) while nobody polls.
    constexpr int kBurst = 200;
    // Every answer is sent within the one poll, before the test reads any.
    const int bytes = 4 << 20;
    ASSERT_EQ(0, setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof(bytes)));
    Session();
    polling = false;
    // Sends m until an answer with the status comes; the library answers a repeated request from
    // its transaction, without a new event.
    auto until = [this](const std::string& m, int status) {
        for (int round = 0; round < 20; ++round) {
            Send(m);
            if (!AwaitResponse(status, 500).empty())
                return true;
        }
        return false;
    };
    std::vector<std::string> burst;
    for (int i = 0; i < kBurst; ++i) {
        Outside("OPTIONS");
        burst.push_back(lastSent);
        if (i % 25 != 24)
            continue;
        // The library answers an INVITE for an unknown dialog 481 itself, with no event: its
        // answer shows that every datagram before it has been read, so the session's socket
        // buffer never holds more than 25 of the burst.
        ASSERT_TRUE(until(
            "INVITE sip:orva@127.0.0.1:" + std::to_string(sessionPort) + " SIP/2.0\r\n" +
                Via("stray" + std::to_string(i)) +
                "Max-Forwards: 70\r\nFrom: <sip:peer@127.0.0.1>;tag=s" + std::to_string(i) +
                "\r\nTo: <sip:orva@127.0.0.1>;tag=none\r\nCall-ID: stray" + std::to_string(i) +
                "\r\nCSeq: 1 INVITE\r\nContact: <sip:peer@127.0.0.1:" + std::to_string(peerPort) +
                ">\r\nContent-Length: 0\r\n\r\n",
            481))
            << "after OPTIONS " << i;
    }
    Invite();
    const std::string invite = lastSent;
    // The library's 100 Trying: the INVITE is queued behind the whole burst.
    ASSERT_TRUE(until(invite, 100));
    EXPECT_EQ(Word(-1, sipua::EXOSIP_CALL_INVITE), PollOnce());
    // Every OPTIONS has its 200 and the call rings; nothing was reported but the INVITE.
    std::set<std::string> answered;
    bool rang = false;
    auto take = [&](const std::string& m) {
        if (IsResponse(m, 200) && Header(m, "CSeq") == "1 OPTIONS")
            answered.insert(Header(m, "Call-ID"));
        rang = rang || IsResponse(m, 180);
        return rang && answered.size() == size_t(kBurst);
    };
    Await(take, 500);
    polling = true;
    for (int round = 0; round < 20 && !(rang && answered.size() == size_t(kBurst)); ++round) {
        for (const std::string& m : burst)
            if (answered.count(Header(m, "Call-ID")) == 0)
                Send(m);
        if (!rang)
            Send(invite);  // the library repeats its last provisional answer
        Await(take, 500);
    }
    EXPECT_EQ(size_t(kBurst), answered.size());
    EXPECT_TRUE(rang);
    EXPECT_EQ(1u, results.size());
    EXPECT_EQ(1, s->callActive);
}

// A stream of INVITEs with offers the station cannot take, each with OPTIONS behind it: the
// session refuses each call itself, and one poll answers them all and every OPTIONS, instead of
// ending at each refused call (which put the last OPTIONS a poll per INVITE behind). The host
// hears of the refusal once, as that poll's result.
TEST_F(CallTest, RefusedCallsDoNotEndThePollAndRequestsBehindThemAreAnswered)
{
    constexpr int kInvites = 20;
    const int bytes = 4 << 20;
    ASSERT_EQ(0, setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof(bytes)));
    Session();
    polling = false;
    std::set<std::string> refused, answered;
    auto take = [&](const std::string& m) {
        if (IsResponse(m, 400) && Header(m, "CSeq") == "1 INVITE")
            refused.insert(Header(m, "Call-ID"));
        if (IsResponse(m, 200) && Header(m, "CSeq") == "1 OPTIONS")
            answered.insert(Header(m, "Call-ID"));
        return false;
    };
    for (int i = 0; i < kInvites; ++i) {
        Invite("<sip:scan@127.0.0.1>", nullptr);
        Outside("OPTIONS");
    }
    // The library's 100 Trying to the last INVITE: everything before it has been read.
    const Leg last = Invite("<sip:scan@127.0.0.1>", nullptr);
    ASSERT_FALSE(Await(
                     [&](const std::string& m) {
                         return IsResponse(m, 100) && Header(m, "Call-ID") == last.callId;
                     },
                     5000)
                     .empty());
    Outside("OPTIONS");
    Idle(200);  // not polled: the OPTIONS wait in the library's queue
    const int r = PollOnce();
    EXPECT_EQ(Word(400, sipua::EXOSIP_CALL_REQUESTFAILURE), r);
    Await(take, 1000);
    EXPECT_EQ(size_t(kInvites + 1), refused.size());
    EXPECT_EQ(size_t(kInvites + 1), answered.size()) << "OPTIONS answered by the one poll";
    EXPECT_EQ(0, s->callActive);
    EXPECT_EQ(1u, results.size());
}

// ---- outgoing calls

TEST_F(CallTest, InviteCarriesSubjectAllowRouteAndSessionTimer)
{
    SipSession& sess = Session(false);
    sess.SetOption(kParamSessionTimer, 90);
    ASSERT_EQ(0, sess.Init());
    sessionPort = sipua::sipua_get_listen_port(sess.library);
    ASSERT_EQ(0, sess.Connect());
    const std::string inv = AwaitRequest("INVITE");
    ASSERT_FALSE(inv.empty());
    EXPECT_EQ("This is a N/ACIP call", Header(inv, "Subject"));
    EXPECT_EQ("INVITE, ACK, BYE, OPTIONS, CANCEL, INFO, UPDATE, REFER, NOTIFY, MESSAGE",
              Header(inv, "Allow"));
    EXPECT_EQ("<sip:127.0.0.1:" + std::to_string(peerPort) + ";lr>", Header(inv, "Route"));
    EXPECT_EQ("timer", Header(inv, "Supported"));
    EXPECT_EQ(90, atoi(Header(inv, "Session-Expires").c_str()));
    EXPECT_EQ(std::string(sess.sdp), Body(inv));
    EXPECT_EQ(1, sess.callActive);
    EXPECT_GT(sess.callId, 0);
}

TEST_F(CallTest, ForkedAnswersKeepTheFirstDialogAndEndTheSecond)
{
    SipSession& sess = Session();
    ASSERT_EQ(0, sess.Connect());
    const std::string inv = AwaitRequest("INVITE");
    ASSERT_FALSE(inv.empty());
    Respond(inv, "180 Ringing", "forkA");
    Respond(inv, "200 OK", "forkA", kPcmuOffer);
    const std::string ackA = AwaitRequest("ACK");
    ASSERT_FALSE(ackA.empty());
    EXPECT_EQ("forkA", TagOf(Header(ackA, "To")));
    EXPECT_EQ("", Body(ackA)) << "the INVITE made the offer: the ACK has no body";
    const int dialog = sess.dialogId;
    Respond(inv, "200 OK", "forkB", kPcmuOffer);
    const std::string ackB = AwaitRequest("ACK");
    ASSERT_FALSE(ackB.empty());
    EXPECT_EQ("forkB", TagOf(Header(ackB, "To")));
    const std::string bye = AwaitRequest("BYE");
    ASSERT_FALSE(bye.empty());
    EXPECT_EQ("forkB", TagOf(Header(bye, "To")));
    Respond(bye, "200 OK", "");
    // A copy of the first 2xx gets the same ACK again.
    Respond(inv, "200 OK", "forkA", kPcmuOffer);
    const std::string ackAgain = AwaitRequest("ACK");
    EXPECT_EQ("forkA", TagOf(Header(ackAgain, "To")));
    Idle(200);
    int answered = 0;
    for (int r : results)
        answered += TypeOf(r) == sipua::EXOSIP_CALL_ANSWERED ? 1 : 0;
    EXPECT_EQ(1, answered);
    EXPECT_EQ(Word(200, sipua::EXOSIP_CALL_ANSWERED), Result(sipua::EXOSIP_CALL_ANSWERED));
    EXPECT_EQ(dialog, sess.dialogId);
    EXPECT_EQ(1, sess.callActive);
    EXPECT_EQ(40000, sess.RemoteMediaPort());
    // The hang-up ends the first dialog; the session forgets the call.
    sess.TerminateCall();
    const std::string byeA = AwaitRequest("BYE");
    ASSERT_FALSE(byeA.empty());
    EXPECT_EQ("forkA", TagOf(Header(byeA, "To")));
    EXPECT_EQ(-1, sess.callId);
    EXPECT_EQ(-1, sess.dialogId);
    EXPECT_EQ(0, sess.callActive);
}

TEST_F(CallTest, FailedOutgoingCallFreesTheLineForACaller)
{
    SipSession& sess = Session();
    ASSERT_EQ(0, sess.Connect());
    const std::string inv = AwaitRequest("INVITE");
    ASSERT_FALSE(inv.empty());
    Respond(inv, "486 Busy Here", "busy");
    AwaitRequest("ACK");
    Idle(100);
    EXPECT_EQ(Word(486, sipua::EXOSIP_CALL_REQUESTFAILURE),
              Result(sipua::EXOSIP_CALL_REQUESTFAILURE));
    EXPECT_EQ(0, sess.callActive);
    EXPECT_EQ(-1, sess.callId);
    Invite();
    EXPECT_FALSE(AwaitResponse(180).empty());
}

TEST_F(CallTest, InviteThatCannotBeBuiltFailsAndLeavesNoCall)
{
    c.server.clear();  // no target
    SipSession& sess = Session();
    EXPECT_EQ(-1, sess.Connect());
    EXPECT_EQ(-1, sess.callId);
    EXPECT_EQ(0, sess.callActive);
    Invite();
    EXPECT_FALSE(AwaitResponse(180).empty());
}

// ---- hang-up

TEST_F(CallTest, HangUpForgetsTheCallAndKeepsEventsMetMeanwhile)
{
    SipSession& sess = Session();
    EstablishedIncoming();
    // Requests the library queues while the hang-up waits for the answer to its BYE, which
    // this peer never gives.
    Outside("OPTIONS");
    Outside("MESSAGE");
    usleep(100000);
    sess.TerminateCall();
    EXPECT_EQ(-1, sess.callId);
    EXPECT_EQ(-1, sess.dialogId);
    EXPECT_EQ(0, sess.callActive);
    results.clear();
    const std::string ok = AwaitResponse(200);
    EXPECT_FALSE(ok.empty()) << "the held OPTIONS is answered by the next poll";
    EXPECT_NE(std::string::npos, Header(ok, "CSeq").find("OPTIONS"));
    const std::string refused = AwaitResponse(405);
    EXPECT_FALSE(refused.empty()) << "the held MESSAGE is settled too, not lost";
    EXPECT_NE(std::string::npos, Header(refused, "CSeq").find("MESSAGE"));
    EXPECT_TRUE(OtherHas("BYE "));
}

TEST_F(CallTest, HangUpWithoutCallReturnsAtOnce)
{
    TraceCapture trace;
    SipSession& sess = Session();
    sess.TerminateCall();
    EXPECT_TRUE(trace.Contains("call terminate error"));
    EXPECT_EQ(-1, sess.callId);
}

// ---- registration outcomes

TEST_F(CallTest, FirstRegistrationSuccessDetectsTheNetworkOnce404Resets)
{
    c.user = "alice";
    TraceCapture trace;
    SipSession& sess = Session();
    ASSERT_EQ(0, sess.Connect());  // registers first
    std::string reg = AwaitRequest("REGISTER");
    ASSERT_FALSE(reg.empty());
    Respond(reg, "200 OK", "r1");
    Idle(150);
    EXPECT_EQ(Word(200, sipua::EXOSIP_REGISTRATION_SUCCESS),
              Result(sipua::EXOSIP_REGISTRATION_SUCCESS));
    EXPECT_EQ(2, sess.registrationState);
    EXPECT_EQ(1, sess.natDone);
    EXPECT_TRUE(trace.Contains("Registered Ok,Sending subscriptions"));
    // Registered: the next Connect places the call.
    ASSERT_EQ(0, sess.Connect());
    EXPECT_FALSE(AwaitRequest("INVITE").empty());
    // A refresh refused with 404 resets the state.
    ASSERT_EQ(0, sess.Register());
    reg = AwaitRequest("REGISTER");
    ASSERT_FALSE(reg.empty());
    results.clear();
    Respond(reg, "404 Not Found", "r2");
    Idle(150);
    EXPECT_EQ(Word(404, sipua::EXOSIP_REGISTRATION_FAILURE),
              Result(sipua::EXOSIP_REGISTRATION_FAILURE));
    EXPECT_EQ(0, sess.registrationState);
}

}  // namespace

}  // namespace sipsession_call_test
