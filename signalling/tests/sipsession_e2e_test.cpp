// The SIP session's registration against real registrars on loopback: sipp scenarios (digest
// challenge, refreshes, extra identities with their Route, odd answers, a silent registrar,
// repeated starts) over UDP, TCP and IPv6, and kamailio as a digest registrar. Each peer is a
// child of the test (sipp with -m and its own time-out) and is stopped by its PID.
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "free_port.h"
#include "peer_runner.h"
#include "sipsession.h"
#include "sipsession_test_util.h"
#include "sipua.h"
#include "thread_ids.h"

namespace sipsession_e2e_test {

using namespace sipsessiontest;
using sipua::EXOSIP_REGISTRATION_FAILURE;
using sipua::EXOSIP_REGISTRATION_SUCCESS;

namespace {

using sipsessiontest::Replace;

const std::string kPeers = SIGNALLING_PEERS_DIR;

// A literal text as a POSIX extended regular expression inside an XML attribute.
std::string RegexAttr(const std::string& literal)
{
    // Handles each character once: a regex metacharacter gets a backslash, an XML special
    // character becomes its entity. sip:[::1]:5060 comes out as sip:\[::1\]:5060; without the
    // backslashes the brackets would be read as a character class and a dot would match any
    // character.
    std::string out;
    for (char c : literal) {
        if (std::string(".[]()*+?^$|\\{}").find(c) != std::string::npos)
            out += '\\';
        // The characters replaced here and those given a backslash above are disjoint, so none
        // gets both. The XML parser undoes the entities before the pattern reaches the regex
        // engine.
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}

// Port helpers for both families (loopback of IPv4 or IPv6).
bool MakeAddress(const char* ip, uint16_t port, sockaddr_storage* ss, socklen_t* len)
{
    *ss = sockaddr_storage{};
    // A colon marks an IPv6 literal. inet_pton parses numbers and resolves nothing, so a host name
    // such as localhost gives false.
    if (std::strchr(ip, ':') != nullptr) {
        auto* a = reinterpret_cast<sockaddr_in6*>(ss);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(port);
        *len = sizeof(*a);
        return inet_pton(AF_INET6, ip, &a->sin6_addr) == 1;
    }
    auto* a = reinterpret_cast<sockaddr_in*>(ss);
    a->sin_family = AF_INET;
    a->sin_port = htons(port);
    *len = sizeof(*a);
    return inet_pton(AF_INET, ip, &a->sin_addr) == 1;
}

// A port that was free for type on ip, held for this process (free_port.h); 0 when none.
uint16_t PickPort(int type, const char* ip)
{
    return PickFreePort(type, ip);
}

// True when a peer holds ip:port: a TCP connect succeeds, or a UDP bind finds it taken.
bool PortHeld(int type, const char* ip, uint16_t port)
{
    sockaddr_storage ss;
    socklen_t len;
    if (!MakeAddress(ip, port, &ss, &len))
        return false;
    const int fd = socket(ss.ss_family, type | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool held;
    // UDP has no handshake that shows a listener, so the probe tries to take the port itself.
    // EADDRINUSE means that a socket has it; another bind error, such as an address this host
    // lacks, doesn't count as held. For TCP a refused connect means that nobody listens yet.
    if (type == SOCK_STREAM)
        held = connect(fd, reinterpret_cast<sockaddr*>(&ss), len) == 0;
    else
        held = bind(fd, reinterpret_cast<sockaddr*>(&ss), len) != 0 && errno == EADDRINUSE;
    // Closing at once matters for UDP: a probe whose bind succeeded is holding the port that the
    // peer is about to bind.
    close(fd);
    return held;
}

// A started process need not have opened its socket yet, so this follows a peer's Start. It
// reports the reason for a failure itself, and callers just pass the false on or assert on it.
bool WaitForPeerPort(PeerRunner& peer, int type, const char* ip, uint16_t port, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs; waited += 20) {
        if (PortHeld(type, ip, port))
            return true;
        // A peer that has exited can't open the port any more, so the wait ends early with a
        // message of its own.
        if (!peer.Running()) {
            ADD_FAILURE() << "peer exited before " << ip << " port " << port << " was ready";
            return false;
        }
        usleep(20000);
    }
    ADD_FAILURE() << ip << " port " << port << " not ready within " << timeoutMs << " ms";
    return false;
}

// One row of the test matrix. The session's transport option, the socket type used to pick and
// probe the port, and sipp's -t mode must name the same protocol, or the two sides would never
// meet.
struct Net {
    const char* name;
    int transportOption;  // kParamSipTransport
    int sockType;
    const char* ip;
    const char* sippTransport;  // -t
};

const Net kUdp4 = {"udp4", 0, SOCK_DGRAM, "127.0.0.1", "u1"};
const Net kTcp4 = {"tcp4", 1, SOCK_STREAM, "127.0.0.1", "t1"};
const Net kUdp6 = {"udp6", 0, SOCK_DGRAM, "::1", "u1"};

bool IsV6(const Net& n)
{
    return std::strchr(n.ip, ':') != nullptr;
}

std::string HostPort(const Net& n, int port)
{
    return IsV6(n) ? "[" + std::string(n.ip) + "]:" + std::to_string(port)
                   : std::string(n.ip) + ":" + std::to_string(port);
}

// One sipp registrar: a scenario template with its marks filled in, run with -m calls.
class SippRegistrar {
public:
    // The port is fixed at construction, because the session's server address needs it before sipp
    // runs, while the scenario given to Start may in turn need the session's listening port. A
    // failed pick leaves 0, which Start reports.
    explicit SippRegistrar(const Net& n) : net(n), port(PickPort(n.sockType, n.ip)) {}

    bool Start(const std::string& scenario,
               const std::vector<std::pair<std::string, std::string>>& marks,
               int calls = 1)
    {
        if (FindProgram("sipp").empty()) {
            ADD_FAILURE() << MissingPeer("sipp");
            return false;
        }
        if (port == 0) {
            ADD_FAILURE() << "no free port";
            return false;
        }
        std::string text = ReadText(kPeers + "/sipp/" + scenario);
        if (text.empty()) {
            ADD_FAILURE() << "scenario missing: " << scenario;
            return false;
        }
        // This is plain text replacement inside XML, so a value must already fit the place where
        // its mark stands; the tests put URIs through RegexAttr first.
        for (const auto& m : marks)
            Replace(&text, m.first, m.second);
        if (!dir.Write("scenario.xml", text))
            return false;
        // -m makes sipp exit after that many calls, and -timeout_error turns its own time-out into
        // a failing exit status. The 40 s run from the start of sipp, not from a call, so they
        // have to cover the waits a test makes before its last message.
        const std::vector<std::string> argv = {"sipp",
                                               "-sf",
                                               dir.File("scenario.xml"),
                                               "-i",
                                               net.ip,
                                               "-p",
                                               std::to_string(port),
                                               "-m",
                                               std::to_string(calls),
                                               "-t",
                                               net.sippTransport,
                                               "-timeout",
                                               "40s",
                                               "-timeout_error",
                                               "-nostdin",
                                               "-trace_err",
                                               "-trace_msg",
                                               "-message_file",
                                               dir.File("msg.log"),
                                               "-error_file",
                                               dir.File("err.log")};
        peer = std::make_unique<PeerRunner>("sipp", dir.File("sipp.log"));
        if (!peer->Start(argv)) {
            ADD_FAILURE() << peer->error;
            return false;
        }
        return WaitForPeerPort(*peer, net.sockType, net.ip, port, 30000);
    }

    // sipp ends by itself after its calls; exit status 0 means every check passed.
    bool Passed(int timeoutMs = 20000)
    {
        if (peer == nullptr)
            return false;
        // Call this after ConnectOff, since a scenario that expects the un-REGISTER can't finish
        // before it. A sipp still running after timeoutMs is stopped and counts as failed,
        // whatever it has checked so far.
        if (!peer->WaitForExit(timeoutMs)) {
            peer->Stop(3000);
            ADD_FAILURE() << "sipp did not finish";
            return false;
        }
        // WEXITSTATUS has a meaning only for a process that exited; one killed by a signal fails
        // at WIFEXITED.
        const int st = peer->exitStatus();
        const bool ok = WIFEXITED(st) && WEXITSTATUS(st) == 0;
        if (!ok) {
            peer->PrintLog();
            printf("sipp errors:\n%s\nsipp messages:\n%s\n",
                   ReadText(dir.File("err.log")).c_str(),
                   ReadText(dir.File("msg.log")).c_str());
        }
        return ok;
    }

    std::string Messages() const { return ReadText(dir.File("msg.log")); }

    Net net;
    uint16_t port;
    // Declared before peer and so destroyed after it: the directory outlives the runner whose log
    // and scenario lie in it.
    ScratchDir dir{"sipsession-e2e"};
    std::unique_ptr<PeerRunner> peer;
};

// A session for the registrar at registrarPort on net, listening on the net's loopback only.
void FillConfig(Config* c, const Net& net, int registrarPort)
{
    c->server = HostPort(net, registrarPort);
    if (IsV6(net))
        c->local6 = net.ip;
    else
        c->local4 = net.ip;
}

int ListenPort(SipSession& s)
{
    return sipua::sipua_get_listen_port(s.library);
}

// ---- registration through a digest challenge, refreshes and the un-REGISTER

class SippRegistration : public testing::TestWithParam<Net> {};

// Follows one registration through its life: challenge, authenticated answer, timed refresh,
// requested refresh, un-REGISTER. Both ends check it, the session's side by its outcomes and sipp
// by its scenario, which is why sipp's exit status is asserted as well.
TEST_P(SippRegistration, ChallengeRefreshesAndUnregister)
{
    const Net& net = GetParam();
    SippRegistrar sipp(net);
    Config c;
    FillConfig(&c, net, sipp.port);
    c.user = "alice";
    c.password = "secret";
    // Created before the session, so that trace lines from its construction on are captured.
    TraceCapture trace;
    SipSession s(c.Get());
    FastTimers(s);
    s.SetOption(kParamSipTransport, net.transportOption);
    // Init comes ahead of Register to obtain the listening port: the scenario must contain it
    // before sipp starts, and sipp must run before the first REGISTER.
    ASSERT_EQ(0, s.Init());
    const std::string hostPort = HostPort(net, sipp.port);
    ASSERT_TRUE(sipp.Start("sipsession-reg-challenge.xml",
                           {{"@RURI@", RegexAttr("sip:" + hostPort)},
                            {"@ROUTE@", RegexAttr("<sip:" + hostPort + ";lr>")},
                            {"@CONTACT_PORT@", std::to_string(ListenPort(s))}}));

    ASSERT_EQ(0, s.Register());
    EXPECT_TRUE(s.accounts[0].registerMessage);
    EXPECT_EQ(1, s.registrationState);
    std::vector<Outcome> seen;
    Outcome o;
    // seen gathers the outcomes passed on the way, so the 401 of the challenge stays visible
    // although the wait ends at the 200.
    ASSERT_TRUE(WaitFor(s, EXOSIP_REGISTRATION_SUCCESS, &o, &seen));
    EXPECT_EQ(200, o.status);
    EXPECT_EQ(s.accounts[0].registrationId, o.rid);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(EXOSIP_REGISTRATION_FAILURE, seen[0].type);  // the challenge
    EXPECT_EQ(401, seen[0].status);
    // Granted 5 s: the refresh comes before they run out.
    ASSERT_TRUE(WaitFor(s, EXOSIP_REGISTRATION_SUCCESS, &o, &seen, 6000));
    // Register on a registered account refreshes it.
    ASSERT_EQ(0, s.Register());
    ASSERT_TRUE(WaitFor(s, EXOSIP_REGISTRATION_SUCCESS, &o, &seen));

    EXPECT_EQ(0, s.ConnectOff());
    EXPECT_FALSE(s.accounts[0].registerMessage);  // the un-REGISTER was answered
    EXPECT_EQ(0, s.initialised);
    EXPECT_TRUE(sipp.Passed());

    // Neither the password nor the digest answer reaches the trace.
    for (const std::string& t : trace.Texts()) {
        EXPECT_EQ(std::string::npos, t.find("secret")) << t;
        EXPECT_EQ(std::string::npos, t.find("response=")) << t;
        EXPECT_EQ(std::string::npos, t.find("Authorization")) << t;
    }
}

INSTANTIATE_TEST_SUITE_P(Nets,
                         SippRegistration,
                         testing::Values(kUdp4, kTcp4, kUdp6),
                         [](const auto& i) { return std::string(i.param.name); });

// The challenge gives a 401 and the answer with the wrong password a 403, two failures in all. A
// third would mean that the session tried again after a final refusal.
TEST(SippRegistrationRefused, WrongPasswordEndsWith403WithoutLoop)
{
    SippRegistrar sipp(kUdp4);
    Config c;
    FillConfig(&c, kUdp4, sipp.port);
    c.user = "alice";
    c.password = "wrong";
    SipSession s(c.Get());
    FastTimers(s);
    ASSERT_EQ(0, s.Init());
    const std::string hostPort = HostPort(kUdp4, sipp.port);
    ASSERT_TRUE(sipp.Start("sipsession-reg-challenge.xml",
                           {{"@RURI@", RegexAttr("sip:" + hostPort)},
                            {"@ROUTE@", RegexAttr("<sip:" + hostPort + ";lr>")},
                            {"@CONTACT_PORT@", std::to_string(ListenPort(s))}}));
    ASSERT_EQ(0, s.Register());
    std::vector<Outcome> seen;
    Outcome o;
    ASSERT_TRUE(WaitFor(s, EXOSIP_REGISTRATION_FAILURE, &o, &seen));
    EXPECT_EQ(401, o.status);
    ASSERT_TRUE(WaitFor(s, EXOSIP_REGISTRATION_FAILURE, &o, &seen));
    EXPECT_EQ(403, o.status);
    // Nothing more: no new attempt follows the refusal.
    WaitFor(s, EXOSIP_REGISTRATION_SUCCESS, nullptr, &seen, 1000);
    EXPECT_EQ(2, Count(seen, EXOSIP_REGISTRATION_FAILURE));
    EXPECT_EQ(0, Count(seen, EXOSIP_REGISTRATION_SUCCESS));
    EXPECT_EQ(0, s.ConnectOff());
    EXPECT_TRUE(sipp.Passed());  // the only REGISTER after the 403 had expiry 0
}

// A registrar whose every challenge carries a new nonce: with a wrong password each answer is
// refused again. The user agent library answers every new nonce (it stops only when a nonce
// repeats), so the session sends REGISTERs without end. Disabled until the library bounds its
// credential retries per registration attempt.
TEST(SippRegistrationRefused, FreshNonceEveryTimeEndsWithoutLoop)
{
    SippRegistrar sipp(kUdp4);
    Config c;
    FillConfig(&c, kUdp4, sipp.port);
    c.user = "alice";
    c.password = "wrong";
    SipSession s(c.Get());
    FastTimers(s);
    ASSERT_TRUE(sipp.Start("sipsession-reg-fresh-nonce.xml", {}));
    ASSERT_EQ(0, s.Register());
    std::vector<Outcome> seen;
    WaitFor(s, -2, nullptr, &seen, 3000);
    EXPECT_GE(Count(seen, EXOSIP_REGISTRATION_FAILURE), 1);
    EXPECT_LE(Count(seen, EXOSIP_REGISTRATION_FAILURE), 3);
    EXPECT_EQ(0, s.ConnectOff());
    EXPECT_TRUE(sipp.peer->Stop(30000)) << sipp.peer->error;
}

// ---- TLS: a registrar whose certificate the system does not trust

TEST(TlsRegistrar, UntrustedCertificateIsARegistrationFailure)
{
    ScratchDir dir("sipsession-tls");
    PeerRunner req("openssl req", dir.File("req.log"));
    ASSERT_TRUE(req.Start({"openssl",
                           "req",
                           "-x509",
                           "-newkey",
                           "rsa:2048",
                           "-nodes",
                           "-days",
                           "2",
                           "-subj",
                           "/CN=localhost",
                           "-addext",
                           "subjectAltName=IP:127.0.0.1",
                           "-keyout",
                           dir.File("key.pem"),
                           "-out",
                           dir.File("cert.pem")}))
        << req.error;
    // Both files must be complete before s_server reads them.
    ASSERT_TRUE(req.WaitForExit(20000));
    ASSERT_TRUE(WIFEXITED(req.exitStatus()) && WEXITSTATUS(req.exitStatus()) == 0);
    const uint16_t port = PickPort(SOCK_STREAM, "127.0.0.1");
    PeerRunner server("openssl s_server", dir.File("server.log"));
    ASSERT_TRUE(server.Start({"openssl",
                              "s_server",
                              "-accept",
                              "127.0.0.1:" + std::to_string(port),
                              "-cert",
                              dir.File("cert.pem"),
                              "-key",
                              dir.File("key.pem"),
                              "-quiet"}))
        << server.error;
    // s_server speaks no SIP; it is enough here because the exchange is expected to end in the
    // handshake.
    ASSERT_TRUE(WaitForPeerPort(server, SOCK_STREAM, "127.0.0.1", port, 30000));
    Config c;
    FillConfig(&c, kUdp4, port);
    c.user = "alice";
    c.password = "secret";
    TraceCapture trace;
    SipSession s(c.Get());
    FastTimers(s);
    s.SetOption(kParamSipTransport, 2);
    ASSERT_EQ(0, s.Register());
    std::vector<Outcome> seen;
    Outcome o;
    ASSERT_TRUE(WaitFor(s, EXOSIP_REGISTRATION_FAILURE, &o, &seen, 8000));
    // A failed handshake leaves no SIP response to take a status from, so it is -1, as with a
    // registrar that never answers.
    EXPECT_EQ(-1, o.status);
    EXPECT_EQ(0, Count(seen, EXOSIP_REGISTRATION_SUCCESS));
    EXPECT_EQ(0, s.ConnectOff());
    EXPECT_TRUE(server.Stop(30000)) << server.error;
    for (const std::string& t : trace.Texts())
        EXPECT_EQ(std::string::npos, t.find("secret")) << t;
}

// ---- an extra identity registers through its own registrar and Route

class SippExtraIdentity : public testing::TestWithParam<Net> {};

// Two registrars run at once, one for each account. The extra identity's Request-URI must be its
// domain, example.test, which need not resolve because the Route carries the second registrar's
// address; the main account has the same host in both.
TEST_P(SippExtraIdentity, RequestUriNamesTheDomainRouteTheRegistrar)
{
    const Net& net = GetParam();
    SippRegistrar first(net);
    SippRegistrar second(net);
    Config c;
    FillConfig(&c, net, first.port);
    c.user = "alice";
    const std::string secondHost = HostPort(net, second.port);
    c.identities = {"x," + secondHost + ",y,bob@example.test,pw2"};
    SipSession s(c.Get());
    FastTimers(s);
    s.SetOption(kParamSipTransport, net.transportOption);
    ASSERT_EQ(0, s.Init());
    const std::string contactPort = std::to_string(ListenPort(s));
    const std::string firstHost = HostPort(net, first.port);
    ASSERT_TRUE(first.Start("sipsession-reg-simple.xml",
                            {{"@RURI@", RegexAttr("sip:" + firstHost)},
                             {"@ROUTE@", RegexAttr("<sip:" + firstHost + ";lr>")},
                             {"@CONTACT_PORT@", contactPort}}));
    ASSERT_TRUE(second.Start("sipsession-reg-simple.xml",
                             {{"@RURI@", RegexAttr("sip:example.test")},
                              {"@ROUTE@", RegexAttr("<sip:" + secondHost + ";lr>")},
                              {"@CONTACT_PORT@", contactPort}}));
    ASSERT_EQ(0, s.Register());
    std::vector<Outcome> seen;
    Outcome a, b;
    // The two successes may come in either order, so just their registration ids are compared:
    // different ids show that both accounts registered, not one of them twice.
    ASSERT_TRUE(WaitFor(s, EXOSIP_REGISTRATION_SUCCESS, &a, &seen));
    ASSERT_TRUE(WaitFor(s, EXOSIP_REGISTRATION_SUCCESS, &b, &seen));
    EXPECT_NE(a.rid, b.rid);
    EXPECT_TRUE(s.accounts[1].registerMessage);
    EXPECT_EQ(0, s.ConnectOff());
    EXPECT_FALSE(s.accounts[0].registerMessage);
    EXPECT_FALSE(s.accounts[1].registerMessage);
    EXPECT_TRUE(first.Passed());
    EXPECT_TRUE(second.Passed());
}

INSTANTIATE_TEST_SUITE_P(Nets,
                         SippExtraIdentity,
                         testing::Values(kUdp4, kTcp4, kUdp6),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- a registrar that never answers

TEST(SilentRegistrar, FailsWithStatusMinusOneAfterTimerF)
{
    // A bound socket that reads nothing: no answer and no ICMP error.
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // With port 0 the kernel chooses a free port, and getsockname reads the number back for the
    // session's configuration. If no socket were bound there, loopback would answer with ICMP port
    // unreachable and the timer would not be what ends the request.
    ASSERT_EQ(0, bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)));
    socklen_t len = sizeof(a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    Config c;
    FillConfig(&c, kUdp4, ntohs(a.sin_port));
    c.user = "alice";
    c.password = "secret";
    SipSession s(c.Get());
    FastTimers(s);  // timer F = 64 x 50 ms
    ASSERT_EQ(0, s.Register());
    std::vector<Outcome> seen;
    Outcome o;
    // 64 x 50 ms is 3200 ms, well inside the 8000 ms allowed. With SIP's default T1 of 500 ms
    // timer F would take 32 s.
    ASSERT_TRUE(WaitFor(s, EXOSIP_REGISTRATION_FAILURE, &o, &seen, 8000));
    EXPECT_EQ(-1, o.status);
    EXPECT_EQ(1, Count(seen, EXOSIP_REGISTRATION_FAILURE));
    EXPECT_EQ(0, s.ConnectOff());  // its un-REGISTER is not answered either: bounded wait
    EXPECT_EQ(0, s.initialised);
    close(fd);
}

// ---- odd registrar answers

struct AnswerCase {
    const char* name;
    const char* answer;  // the whole response, sipp keywords allowed
    int type;            // the first event
    int status;
};

class OddAnswer : public testing::TestWithParam<AnswerCase> {};

TEST_P(OddAnswer, OutcomeWithoutLoop)
{
    const AnswerCase& p = GetParam();
    SippRegistrar sipp(kUdp4);
    Config c;
    FillConfig(&c, kUdp4, sipp.port);
    c.user = "alice";
    c.password = "secret";
    SipSession s(c.Get());
    FastTimers(s);
    ASSERT_EQ(0, s.Init());
    ASSERT_TRUE(sipp.Start("sipsession-reg-answer.xml", {{"@ANSWER@", p.answer}}));
    ASSERT_EQ(0, s.Register());
    std::vector<Outcome> seen;
    Outcome o;
    ASSERT_TRUE(WaitFor(s, p.type, &o, &seen, 8000));
    EXPECT_EQ(p.status, o.status);
    // Automatic actions for another second: no retry and no refresh may follow.
    WaitFor(s, -2, nullptr, &seen, 1000);
    // seen holds the outcomes of both waits, so a size of one rules out a repeat of the expected
    // event as well as an event of another type.
    EXPECT_EQ(1u, seen.size());
    EXPECT_EQ(0, s.ConnectOff());
    EXPECT_TRUE(sipp.Passed());
}

// A macro rather than a constant, because adjacent string literals are joined at compile time and
// a variable can't take part in that. CSeq is left out so that malformed_without_cseq can omit it;
// the cases that need one add it themselves.
#define ANSWER_HEAD "[last_Via:]\n[last_From:]\n[last_To:];tag=[pid]odd\n[last_Call-ID:]\n"

// sipp replaces [last_Via:] and its like with that header of the request it received. In the
// malformed cases the status -1 means that the response did not count as an answer, so the request
// ends as with a silent registrar. The two challenge cases are expected to stop at their 401,
// because they offer no digest that the session can answer.
const AnswerCase kAnswerCases[] = {
    {"ok_without_expires",
     "SIP/2.0 200 OK\n" ANSWER_HEAD "[last_CSeq:]\n[last_Contact:]\nContent-Length: 0\n",
     EXOSIP_REGISTRATION_SUCCESS,
     200},
    {"ok_expires_zero",
     "SIP/2.0 200 OK\n" ANSWER_HEAD "[last_CSeq:]\n[last_Contact:];expires=0\nExpires: 0\n"
     "Content-Length: 0\n",
     EXOSIP_REGISTRATION_SUCCESS,
     200},
    {"challenge_without_nonce",
     "SIP/2.0 401 Unauthorized\n" ANSWER_HEAD "[last_CSeq:]\n"
     "WWW-Authenticate: Digest realm=\"test.local\", algorithm=MD5, qop=\"auth\"\n"
     "Content-Length: 0\n",
     EXOSIP_REGISTRATION_FAILURE,
     401},
    {"challenge_unknown_algorithm_only",
     "SIP/2.0 401 Unauthorized\n" ANSWER_HEAD "[last_CSeq:]\n"
     "WWW-Authenticate: Digest realm=\"test.local\", nonce=\"n1\", algorithm=AKAv1-MD5, "
     "qop=\"auth\"\nContent-Length: 0\n",
     EXOSIP_REGISTRATION_FAILURE,
     401},
    {"malformed_via",
     "SIP/2.0 200 OK\nVia: SIP/2.0/UDP\n[last_From:]\n[last_To:];tag=[pid]odd\n"
     "[last_Call-ID:]\n[last_CSeq:]\nContent-Length: 0\n",
     EXOSIP_REGISTRATION_FAILURE,
     -1},
    {"malformed_without_cseq",
     "SIP/2.0 200 OK\n" ANSWER_HEAD "Content-Length: 0\n",
     EXOSIP_REGISTRATION_FAILURE,
     -1},
};
INSTANTIATE_TEST_SUITE_P(Table, OddAnswer, testing::ValuesIn(kAnswerCases), [](const auto& i) {
    return std::string(i.param.name);
});

// ---- repeated starts

TEST(SippRegistrationCycles, TenStartsLeaveNoRegistrationAndNoThread)
{
    constexpr int kCycles = 10;
    SippRegistrar sipp(kUdp4);
    // kCycles is also sipp's call count, so sipp stays up for the ten starts and exits after the
    // last.
    ASSERT_TRUE(sipp.Start("sipsession-reg-cycle.xml", {}, kCycles));
    Config c;
    FillConfig(&c, kUdp4, sipp.port);
    c.user = "alice";
    c.password = "secret";
    SipSession s(c.Get());
    FastTimers(s);
    // Taken when sipp and the session object exist but before the first Register, so the threads
    // counted at the end are those that the ten starts left behind.
    const std::set<int> threadsBefore = ThreadIds();
    for (int i = 0; i < kCycles; ++i) {
        SCOPED_TRACE(i);
        // Register brings up a session that is down, so no Init is needed here, neither at first
        // nor after ConnectOff has set initialised back to 0.
        ASSERT_EQ(0, s.Register());
        std::vector<Outcome> seen;
        ASSERT_TRUE(WaitFor(s, EXOSIP_REGISTRATION_SUCCESS, nullptr, &seen));
        ASSERT_EQ(0, s.ConnectOff());
        EXPECT_FALSE(s.accounts[0].registerMessage);
        EXPECT_EQ(0, s.initialised);
    }
    EXPECT_EQ(0u, ThreadsStartedSince(threadsBefore, 0));
    EXPECT_TRUE(sipp.Passed());
}

// ---- kamailio as a real digest registrar

class Kamailio {
public:
    bool Start()
    {
        if (FindProgram("kamailio").empty()) {
            ADD_FAILURE() << MissingPeer("kamailio");
            return false;
        }
        // A port picked free can be taken before kamailio binds it: then other ports.
        return RetryWhilePortTaken(
            [this] { return StartOnFreePort(); },
            [this] { return peer != nullptr ? peer->Log() : std::string(); });
    }

    bool StartOnFreePort()
    {
        // Each attempt picks a port again and rewrites the configuration with it, and its new
        // PeerRunner replaces that of the attempt before.
        port = PickPort(SOCK_DGRAM, "127.0.0.1");
        std::string cfg = ReadText(kPeers + "/kamailio/sipsession-registrar.cfg.in");
        Replace(&cfg, "@SIP_PORT@", std::to_string(port));
        if (cfg.empty() || !dir.Write("kamailio.cfg", cfg))
            return false;
        peer = std::make_unique<PeerRunner>("kamailio", dir.File("kam.log"));
        if (!peer->Start(KamailioArgv(dir, dir.File("kamailio.cfg"))))
            return false;
        return peer->WaitForPort(SOCK_DGRAM, "127.0.0.1", port, kPeerReadyBoundMs);
    }

    // REGISTERs kamailio received with Call-ID callId.
    int Registers(const std::string& callId) const
    {
        const std::string log = peer->Log();
        // The space at the end closes the Call-ID, so a search for a12 doesn't count the lines of
        // a123. The count depends on kamailio's configuration logging exactly this text.
        const std::string key = "REGISTER-SEEN " + callId + " ";
        int n = 0;
        for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1))
            ++n;
        return n;
    }

    uint16_t port = 0;
    ScratchDir dir{"sipsession-kam"};
    std::unique_ptr<PeerRunner> peer;
};

// The Call-ID of the session's registration, from the library's copy of its last REGISTER.
std::string RegistrationCallId(SipSession& s)
{
    // The REGISTER built here is read for its Call-ID, never sent, and freed below. The
    // registration must exist, so call this after Register. An empty string is returned when the
    // library builds no message.
    osip_message_t* m = nullptr;
    // The lock covers the build and the reads of the message, and is released on every return path
    // when it goes out of scope.
    SipSession::LibraryLock lock(s.library);
    if (sipua::eXosip_register_build_register(s.library, s.accounts[0].registrationId, 600, &m) !=
            0 ||
        m == nullptr)
        return "";
    std::string id;
    if (m->call_id != nullptr && m->call_id->number != nullptr) {
        id = m->call_id->number;
        if (m->call_id->host != nullptr)
            id += std::string("@") + m->call_id->host;
    }
    osip_message_free(m);
    return id;
}

TEST(KamailioRegistrar, RightPasswordRegistersWrongIsRefusedWithoutLoop)
{
    Kamailio kam;
    ASSERT_TRUE(kam.Start()) << kam.peer->error;
    {
        Config c;
        FillConfig(&c, kUdp4, kam.port);
        c.user = "alice";
        c.password = "secret";
        SipSession s(c.Get());
        FastTimers(s);
        ASSERT_EQ(0, s.Register());
        std::vector<Outcome> seen;
        Outcome o;
        ASSERT_TRUE(WaitFor(s, EXOSIP_REGISTRATION_SUCCESS, &o, &seen));
        EXPECT_EQ(200, o.status);
        EXPECT_EQ(0, s.ConnectOff());
        EXPECT_FALSE(s.accounts[0].registerMessage);  // the un-REGISTER was answered too
    }
    Config c;
    FillConfig(&c, kUdp4, kam.port);
    c.user = "bob";
    c.password = "wrong";
    SipSession s(c.Get());
    FastTimers(s);
    ASSERT_EQ(0, s.Register());
    // Registers needs this id to tell the requests of this session from those of the first one,
    // which are in the same log.
    const std::string callId = RegistrationCallId(s);
    std::vector<Outcome> seen;
    // Every answer is a challenge; within three seconds the session may answer the first one
    // and must then stop.
    WaitFor(s, EXOSIP_REGISTRATION_SUCCESS, nullptr, &seen, 3000);
    EXPECT_EQ(0, Count(seen, EXOSIP_REGISTRATION_SUCCESS));
    EXPECT_GE(Count(seen, EXOSIP_REGISTRATION_FAILURE), 1);
    for (const Outcome& o : seen)
        EXPECT_EQ(401, o.status);
    // Two REGISTERs are allowed: the first without credentials and one answer to its challenge.
    // The count is taken before ConnectOff, whose un-REGISTER could add to the log.
    EXPECT_LE(kam.Registers(callId), 2) << kam.peer->Log();
    EXPECT_LE(Count(seen, EXOSIP_REGISTRATION_FAILURE), 2);
    EXPECT_EQ(0, s.ConnectOff());
    EXPECT_TRUE(kam.peer->Stop(30000)) << kam.peer->error;
}

}  // namespace

}  // namespace sipsession_e2e_test
