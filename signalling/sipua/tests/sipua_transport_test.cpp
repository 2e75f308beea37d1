// The transport against hostile peers on loopback: responses go to the source of a request
// whatever its Via names; incoming TCP connections have their own limits and never push out ours;
// silent connections are closed; libosip2 prints nothing unless asked.
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "sipua_internal.h"
#include "sipua_test_util.h"

namespace sipua_transport_test {

using namespace sipua;
using sipuatest::Ua;

namespace {

sockaddr_in Addr4(const char* ip, int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, ip, &a.sin_addr);
    return a;
}

// A socket of type bound to ip:port (0: any free port); -1 on failure.
int BoundSocket(int type, const char* ip, int port)
{
    const int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const sockaddr_in a = Addr4(ip, port);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof(a)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

int LocalPortOf(int fd)
{
    sockaddr_in a{};
    socklen_t len = sizeof(a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    return ntohs(a.sin_port);
}

// The next datagram on fd within ms, or "" when none came.
std::string ReceiveWithin(int fd, int ms)
{
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0)
        return std::string();
    char buf[65536];
    const ssize_t n = recv(fd, buf, sizeof(buf), 0);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

std::string StatusLineOf(const std::string& msg)
{
    return msg.substr(0, msg.find("\r\n"));
}

std::string TopViaOf(const std::string& msg)
{
    const size_t at = msg.find("\r\nVia: ");
    if (at == std::string::npos)
        return std::string();
    return msg.substr(at + 2, msg.find("\r\n", at + 2) - at - 2);
}

// A TCP connection from srcIp to 127.0.0.1:port; -1 when it cannot be made.
int ConnectFrom(const char* srcIp, int port)
{
    const int fd = BoundSocket(SOCK_STREAM, srcIp, 0);
    if (fd < 0)
        return -1;
    const sockaddr_in to = Addr4("127.0.0.1", port);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof(to)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// True when the peer has closed fd (end of stream or reset) within ms.
bool ClosedWithin(int fd, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20) > 0) {
            char c;
            const ssize_t n = recv(fd, &c, 1, MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK))
                return true;
        }
    }
    return false;
}

struct ConnCounts {
    size_t incoming = 0, outgoing = 0;
    uint64_t refused = 0;
};

ConnCounts Counts(eXosip_t* ctx)
{
    Lock lock(ctx->mutex);
    ConnCounts c;
    for (const Conn* k : ctx->conns)
        if (!k->dead)
            ++(k->incoming ? c.incoming : c.outgoing);
    c.refused = ctx->refusedConns;
    return c;
}

// Waits (bounded) until pred holds for the context's connection counts.
template <typename Pred> bool WaitCounts(eXosip_t* ctx, Pred pred, int ms = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (pred(Counts(ctx)))
            return true;
        usleep(10000);
    }
    return pred(Counts(ctx));
}

std::string Options(int port, const std::string& via, const std::string& callId)
{
    return "OPTIONS sip:ua@127.0.0.1:" + std::to_string(port) +
           " SIP/2.0\r\n"
           "Via: " +
           via +
           "\r\n"
           "From: <sip:x@127.0.0.1>;tag=f" +
           callId +
           "\r\n"
           "To: <sip:ua@127.0.0.1>\r\n"
           "Call-ID: " +
           callId +
           "\r\n"
           "CSeq: 1 OPTIONS\r\n"
           "Max-Forwards: 70\r\n"
           "Content-Length: 0\r\n\r\n";
}

}  // namespace

// --- Where responses go ---

struct ReflectCase {
    const char* name;
    // Top Via of the forged INVITE; @V@ is the victim's port (the same number as the sender's).
    const char* via;
};

class SipuaReflection : public testing::TestWithParam<ReflectCase> {};

// The request names 127.0.0.3 in every way a Via can; the station answers, and resends its
// final response, to where the datagram really came from, and nothing reaches 127.0.0.3.
TEST_P(SipuaReflection, ResponsesGoToTheSourceOnly)
{
    Ua ua;
    ASSERT_EQ(0, ua.Start());
    const int sender = BoundSocket(SOCK_DGRAM, "127.0.0.1", 0);
    ASSERT_GE(sender, 0);
    const int port = LocalPortOf(sender);
    const int victim = BoundSocket(SOCK_DGRAM, "127.0.0.3", port);
    ASSERT_GE(victim, 0) << "127.0.0.3:" << port << " is taken";
    std::string via = GetParam().via;
    for (size_t at = via.find("@V@"); at != std::string::npos; at = via.find("@V@"))
        via.replace(at, 3, std::to_string(port));
    const std::string invite = "INVITE sip:ua@127.0.0.1:" + std::to_string(ua.port) +
                               " SIP/2.0\r\n"
                               "Via: " +
                               via +
                               "\r\n"
                               "From: <sip:x@127.0.0.3>;tag=r1\r\n"
                               "To: <sip:ua@127.0.0.1>\r\n"
                               "Call-ID: reflect-" +
                               std::string(GetParam().name) +
                               "\r\n"
                               "CSeq: 1 INVITE\r\n"
                               "Contact: <sip:x@127.0.0.3:" +
                               std::to_string(port) +
                               ">\r\n"
                               "Max-Forwards: 70\r\n"
                               "Content-Length: 0\r\n\r\n";
    const sockaddr_in to = Addr4("127.0.0.1", ua.port);
    ASSERT_EQ(static_cast<ssize_t>(invite.size()),
              sendto(sender,
                     invite.data(),
                     invite.size(),
                     0,
                     reinterpret_cast<const sockaddr*>(&to),
                     sizeof(to)));
    eXosip_event_t* in = ua.Wait(EXOSIP_CALL_INVITE);
    ASSERT_NE(nullptr, in);
    EXPECT_EQ(0, eXosip_call_send_answer(ua.ctx, in->tid, 486, nullptr));
    eXosip_event_free(in);

    // The 486 comes to the sender, and again (no ACK is sent) at T1, 2 T1...
    int finals = 0;
    std::string response;
    for (int i = 0; i < 20 && finals < 3; ++i) {
        response = ReceiveWithin(sender, 2000);
        if (response.empty())
            break;
        if (StatusLineOf(response) == "SIP/2.0 486 Busy Here")
            ++finals;
    }
    EXPECT_EQ(3, finals);
    const std::string top = TopViaOf(response);
    EXPECT_NE(std::string::npos, top.find("received=127.0.0.1")) << top;
    EXPECT_EQ(std::string::npos, top.find("received=127.0.0.3")) << top;
    ua.Drain(4 * ua.t1);
    EXPECT_EQ("", ReceiveWithin(victim, 0)) << "a datagram reached 127.0.0.3";
    close(sender);
    close(victim);
}

const ReflectCase kReflectCases[] = {
    {"received_rport_maddr",
     "SIP/2.0/UDP 127.0.0.3:@V@;received=127.0.0.3;rport=@V@;maddr=127.0.0.3;branch=z9hG4bKr1"},
    {"received_maddr_no_rport",
     "SIP/2.0/UDP 127.0.0.3:@V@;maddr=127.0.0.3;received=127.0.0.3;branch=z9hG4bKr2"},
    {"twice_received_and_rport",
     "SIP/2.0/UDP 127.0.0.3:@V@;rport=1;received=127.0.0.3;rport=@V@;received=127.0.0.3;"
     "branch=z9hG4bKr3"},
};
INSTANTIATE_TEST_SUITE_P(Table,
                         SipuaReflection,
                         testing::ValuesIn(kReflectCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(SipuaViaStamp, ReceivedAndRportReplacedInPlace)
{
    parser_init();
    osip_message_t* m = nullptr;
    osip_message_init(&m);
    const std::string text = Options(5060,
                                     "SIP/2.0/UDP 10.0.0.9:5070;rport=9;maddr=10.0.0.8;"
                                     "received=10.0.0.7;branch=z9hG4bKs;received=10.0.0.6",
                                     "stamp");
    ASSERT_EQ(0, osip_message_parse(m, text.data(), text.size()));
    StampTopVia(m, "192.0.2.1", 4000);
    std::string host;
    int port = 0;
    ASSERT_TRUE(ResponseDestination(m, &host, &port));
    EXPECT_EQ("192.0.2.1", host);
    EXPECT_EQ(4000, port);
    osip_via_t* via = nullptr;
    ASSERT_EQ(0, osip_message_get_via(m, 0, &via));
    char* printed = nullptr;
    ASSERT_EQ(0, osip_via_to_str(via, &printed));
    // rport keeps its place, maddr stays for the sender to see, one received is left.
    EXPECT_STREQ("SIP/2.0/UDP 10.0.0.9:5070;rport=4000;maddr=10.0.0.8;received=192.0.2.1;"
                 "branch=z9hG4bKs",
                 printed);
    osip_free(printed);

    // Without rport the port is the sent-by port; without one either, none (the caller's default).
    const std::string plain = Options(5060, "SIP/2.0/UDP 10.0.0.9;branch=z9hG4bKt", "plain");
    osip_message_t* p = nullptr;
    osip_message_init(&p);
    ASSERT_EQ(0, osip_message_parse(p, plain.data(), plain.size()));
    StampTopVia(p, "192.0.2.1", 4000);
    ASSERT_TRUE(ResponseDestination(p, &host, &port));
    EXPECT_EQ("192.0.2.1", host);
    EXPECT_EQ(0, port);
    osip_message_free(p);
    osip_message_free(m);
}

// --- TCP connection limits ---

// The station (a) holds a connection it opened to a peer (b). 70 incoming connections arrive:
// the ninth from one address closes that address's oldest, each one beyond 64 closes one of the
// most crowded address, every new one is kept, and a's own connection carries its next request
// as before.
TEST(SipuaTcpLimits, IncomingFloodIsRefusedAndNeverClosesOurConnection)
{
    Ua a, b;
    ASSERT_EQ(0, a.Start(IPPROTO_TCP));
    ASSERT_EQ(0, b.Start(IPPROTO_TCP));
    const std::string bUri = "<sip:b@127.0.0.1:" + std::to_string(b.port) + ";transport=tcp>";
    // a -> b OPTIONS; returns the rport b saw (the source port of a's connection).
    auto ask = [&]() -> std::string {
        osip_message_t* m = nullptr;
        EXPECT_EQ(
            0, eXosip_options_build_request(a.ctx, &m, bUri.c_str(), "<sip:a@127.0.0.1>", nullptr));
        EXPECT_GT(eXosip_options_send_request(a.ctx, m), 0);
        eXosip_event_t* in = b.Wait(EXOSIP_MESSAGE_NEW);
        if (in == nullptr)
            return "no request";
        osip_via_t* via = nullptr;
        osip_generic_param_t* rport = nullptr;
        osip_message_get_via(in->request, 0, &via);
        if (via != nullptr)
            osip_via_param_get_byname(via, const_cast<char*>("rport"), &rport);
        const std::string seen = rport != nullptr && rport->gvalue != nullptr ? rport->gvalue : "";
        EXPECT_EQ(0, eXosip_message_send_answer(b.ctx, in->tid, 200, nullptr));
        eXosip_event_free(in);
        eXosip_event_t* ok = a.Wait(EXOSIP_MESSAGE_ANSWERED);
        EXPECT_NE(nullptr, ok);
        eXosip_event_free(ok);
        return seen;
    };
    const std::string before = ask();
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(WaitCounts(a.ctx, [](const ConnCounts& c) { return c.outgoing == 1; }));

    std::vector<int> fds;
    for (int i = 0; i < 9; ++i)
        fds.push_back(ConnectFrom("127.0.0.2", a.port));
    ASSERT_TRUE(WaitCounts(a.ctx, [](const ConnCounts& c) { return c.incoming + c.refused == 9; }));
    EXPECT_EQ(8u, Counts(a.ctx).incoming);
    EXPECT_TRUE(ClosedWithin(fds[0], 2000)) << "the oldest from the address stays open";
    EXPECT_FALSE(ClosedWithin(fds[8], 100)) << "the newest was closed";
    for (int i = 9; i < 70; ++i) {
        const std::string src = "127.0.0." + std::to_string(3 + (i - 9) % 8);
        fds.push_back(ConnectFrom(src.c_str(), a.port));
    }
    for (int fd : fds)
        ASSERT_GE(fd, 0);
    ASSERT_TRUE(
        WaitCounts(a.ctx, [](const ConnCounts& c) { return c.incoming + c.refused == 70; }));
    const ConnCounts full = Counts(a.ctx);
    EXPECT_EQ(64u, full.incoming);
    EXPECT_EQ(6u, full.refused);
    EXPECT_EQ(1u, full.outgoing);
    int closed = 0;
    for (int fd : fds)
        closed += ClosedWithin(fd, 20) ? 1 : 0;
    EXPECT_EQ(6, closed);
    EXPECT_FALSE(ClosedWithin(fds[69], 100)) << "the newest connection was closed";
    EXPECT_EQ(before, ask()) << "our connection to b was replaced";
    EXPECT_EQ(1u, Counts(a.ctx).outgoing);
    for (int fd : fds)
        close(fd);
}

// A clock that runs with steady_clock plus an offset the test adds to: the network thread reads
// it, the test moves it on.
struct JumpClock {
    std::atomic<int64_t> offset100ns{0};
    static int64_t Read(void* self)
    {
        const int64_t now = EngineClockNow100ns(EngineClock{});
        return now + static_cast<JumpClock*>(self)->offset100ns.load(std::memory_order_relaxed);
    }
    void AdvanceMs(int64_t ms) { offset100ns.fetch_add(ms * 10000, std::memory_order_relaxed); }
};

// ua listening on TCP with its time read from clock.
void StartOnClock(Ua* ua, JumpClock* clock)
{
    ua->ctx = eXosip_malloc();
    ua->ctx->clock = EngineClock{&JumpClock::Read, clock};
    eXosip_set_option(ua->ctx, SIPUA_OPT_TIMER_T1, &ua->t1);
    ASSERT_EQ(0, eXosip_init(ua->ctx));
    ASSERT_EQ(0, eXosip_listen_addr(ua->ctx, IPPROTO_TCP, "127.0.0.1", 0, AF_INET, 0));
    ua->port = sipua_get_listen_port(ua->ctx);
}

// A connection that sends nothing goes after 5 s; one that stops halfway through its next
// message goes after 30 s; one that carried a message stays until the 300 s idle rule.
TEST(SipuaTcpLimits, SilentAndStalledConnectionsClose)
{
    JumpClock clock;
    Ua ua;
    ASSERT_NO_FATAL_FAILURE(StartOnClock(&ua, &clock));

    const int silent = ConnectFrom("127.0.0.1", ua.port);
    const int talker = ConnectFrom("127.0.0.1", ua.port);
    const int staller = ConnectFrom("127.0.0.1", ua.port);
    ASSERT_GE(silent, 0);
    ASSERT_GE(talker, 0);
    ASSERT_GE(staller, 0);
    const std::string whole = Options(ua.port, "SIP/2.0/TCP 127.0.0.1:9;branch=z9hG4bKw", "w");
    ASSERT_EQ(static_cast<ssize_t>(whole.size()), send(talker, whole.data(), whole.size(), 0));
    const std::string both =
        Options(ua.port, "SIP/2.0/TCP 127.0.0.1:9;branch=z9hG4bKs", "s") +
        Options(ua.port, "SIP/2.0/TCP 127.0.0.1:9;branch=z9hG4bKh", "h").substr(0, 40);
    ASSERT_EQ(static_cast<ssize_t>(both.size()), send(staller, both.data(), both.size(), 0));
    eXosip_event_t* first = ua.Wait(EXOSIP_MESSAGE_NEW);
    ASSERT_NE(nullptr, first);
    eXosip_event_free(first);
    eXosip_event_t* second = ua.Wait(EXOSIP_MESSAGE_NEW);
    ASSERT_NE(nullptr, second);
    eXosip_event_free(second);
    ASSERT_TRUE(WaitCounts(ua.ctx, [](const ConnCounts& c) { return c.incoming == 3; }));

    clock.AdvanceMs(4000);
    EXPECT_FALSE(ClosedWithin(silent, 300));
    clock.AdvanceMs(2000);
    EXPECT_TRUE(ClosedWithin(silent, 3000));
    clock.AdvanceMs(23000);
    EXPECT_FALSE(ClosedWithin(staller, 300));
    clock.AdvanceMs(2000);
    EXPECT_TRUE(ClosedWithin(staller, 3000));
    EXPECT_FALSE(ClosedWithin(talker, 300));
    clock.AdvanceMs(300000);
    EXPECT_TRUE(ClosedWithin(talker, 3000));
    close(silent);
    close(talker);
    close(staller);
}

// 64 silent connections from 8 addresses fill every place: a caller's new connection is still
// kept and its INVITE rings, twice in a row; 5 s later the silent ones are gone and the calls'
// connections stay.
TEST(SipuaTcpLimits, IdleConnectionsNeverShutOutACaller)
{
    JumpClock clock;
    Ua ua;
    ASSERT_NO_FATAL_FAILURE(StartOnClock(&ua, &clock));
    std::vector<int> idle;
    for (int i = 0; i < 64; ++i)
        idle.push_back(ConnectFrom(("127.0.0." + std::to_string(2 + i % 8)).c_str(), ua.port));
    for (int fd : idle)
        ASSERT_GE(fd, 0);
    ASSERT_TRUE(WaitCounts(ua.ctx, [](const ConnCounts& c) { return c.incoming == 64; }));
    std::vector<int> callers;
    for (const char* id : {"c1", "c2"}) {
        const int fd = ConnectFrom("127.0.0.1", ua.port);
        ASSERT_GE(fd, 0);
        callers.push_back(fd);
        const std::string sdp = sipuatest::kOfferSdp;
        std::string invite =
            Options(ua.port, std::string("SIP/2.0/TCP 127.0.0.1:9;branch=z9hG4bK") + id, id);
        for (size_t at; (at = invite.find("OPTIONS")) != std::string::npos;)
            invite.replace(at, 7, "INVITE");
        invite.replace(invite.find("Content-Length: 0"),
                       17,
                       "Contact: <sip:x@127.0.0.1:9;transport=tcp>\r\nContent-Type: "
                       "application/sdp\r\nContent-Length: " +
                           std::to_string(sdp.size()));
        invite += sdp;
        ASSERT_EQ(static_cast<ssize_t>(invite.size()), send(fd, invite.data(), invite.size(), 0));
        eXosip_event_t* ev = ua.Wait(EXOSIP_CALL_INVITE, 5000);
        EXPECT_NE(nullptr, ev) << id << ": its INVITE never came through";
        eXosip_event_free(ev);
    }
    EXPECT_EQ(64u, Counts(ua.ctx).incoming);
    clock.AdvanceMs(5500);
    EXPECT_TRUE(WaitCounts(ua.ctx, [](const ConnCounts& c) { return c.incoming == 2; }))
        << Counts(ua.ctx).incoming;
    for (int fd : callers)
        EXPECT_FALSE(ClosedWithin(fd, 50));
    for (int fd : idle)
        close(fd);
    for (int fd : callers)
        close(fd);
}

// --- libosip2's trace ---

// A malformed datagram, then a good OPTIONS: once the OPTIONS is reported, the bad one was parsed.
void SendBadThenGood(Ua& ua, const char* callId)
{
    const int fd = BoundSocket(SOCK_DGRAM, "127.0.0.1", 0);
    ASSERT_GE(fd, 0);
    const sockaddr_in to = Addr4("127.0.0.1", ua.port);
    const std::string bad = "SIP/2.0 abc\r\n\r\n";
    const std::string good = Options(ua.port,
                                     "SIP/2.0/UDP 127.0.0.1:" + std::to_string(LocalPortOf(fd)) +
                                         ";branch=z9hG4bK" + callId,
                                     callId);
    for (const std::string* s : {&bad, &good})
        sendto(fd, s->data(), s->size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    eXosip_event_t* ev = ua.Wait(EXOSIP_MESSAGE_NEW);
    EXPECT_NE(nullptr, ev);
    eXosip_event_free(ev);
    close(fd);
}

// libosip2 keeps one trace level for the process: it is set through a context that is not
// running, as the option's comment asks.
void SetTraceLevel(int level)
{
    eXosip_t* ctx = eXosip_malloc();
    EXPECT_EQ(0, eXosip_set_option(ctx, SIPUA_OPT_OSIP_TRACE, &level));
    eXosip_free(ctx);
}

TEST(SipuaTrace, LibraryTraceIsSilentUnlessAsked)
{
    {
        Ua ua;
        ASSERT_EQ(0, ua.Start());
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        SendBadThenGood(ua, "quiet");
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ("", out);
        EXPECT_EQ("", err);
    }
    SetTraceLevel(3);  // fatal, bugs and errors
    {
        Ua ua;
        ASSERT_EQ(0, ua.Start());
        testing::internal::CaptureStderr();
        SendBadThenGood(ua, "traced");
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(std::string::npos, err.find("sipua: libosip2")) << err;
    }
    SetTraceLevel(0);
    eXosip_t* ctx = eXosip_malloc();
    const int tooHigh = 99;
    EXPECT_EQ(kSipuaBadParameter, eXosip_set_option(ctx, SIPUA_OPT_OSIP_TRACE, &tooHigh));
    eXosip_free(ctx);
}

}  // namespace sipua_transport_test
