// The user agent against sipp on loopback: registration with digest, outgoing and incoming
// calls, CANCEL, missing ACK, OPTIONS; the call groups also over TCP and IPv6. Each sipp runs as
// a child of the test (-m 1, its own time-out) and is stopped by its PID.
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "free_port.h"
#include "peer_runner.h"
#include "sipua_test_util.h"

namespace sipua_e2e_test {

using namespace sipua;
using sipuatest::SippArgv;
using sipuatest::Ua;

namespace {

// Directory that scenario names are resolved against. SIPUA_SIPP_DIR is a macro that has to be
// defined when this file is compiled.
const std::string kScenarios = SIPUA_SIPP_DIR;

// The shared free-port and readiness helpers take IPv4 addresses only; the IPv6 runs bind and
// probe [::1] here. Binds port on address; returns the bound port, 0 when the bind fails (and
// *inUse tells whether it failed because the port is taken).
uint16_t Bind6(int type, const std::string& address, uint16_t port, bool* inUse = nullptr)
{
    // Port 0 lets the kernel choose a free port, which getsockname then reads back. With a fixed
    // port that is held elsewhere, bind fails, the result is 0 and *inUse becomes true.
    sockaddr_in6 sa{};
    sa.sin6_family = AF_INET6;
    sa.sin6_port = htons(port);
    if (inet_pton(AF_INET6, address.c_str(), &sa.sin6_addr) != 1)
        return 0;
    const int fd = socket(AF_INET6, type | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    uint16_t result = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) {
        socklen_t len = sizeof sa;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0)
            result = ntohs(sa.sin6_port);
    } else if (inUse != nullptr) {
        *inUse = errno == EADDRINUSE;
    }
    close(fd);
    return result;
}

uint16_t PickPort(int type, int /*family*/, const std::string& address)
{
    return PickFreePort(type, address);
}

// Bounded wait until a peer listens on [address]:port (IPv6): a TCP connect succeeds, or a UDP
// bind of our own finds the port taken.
bool WaitForPort6(PeerRunner& peer, int type, const std::string& address, uint16_t port, int ms)
{
    // The steady clock keeps the bound right when the system time is changed. The loop also ends
    // as soon as the peer has exited, so a sipp that dies at start gives false well before the
    // time is up.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end && peer.Running()) {
        bool ready = false;
        // A UDP connect succeeds whether or not somebody listens, so it proves nothing. The probe
        // tries to take the port instead: a bind refused with EADDRINUSE means that the port is
        // held. A bind that succeeds is closed again inside Bind6 and counts as not ready.
        if (type == SOCK_DGRAM) {
            Bind6(SOCK_DGRAM, address, port, &ready);
        } else {
            sockaddr_in6 sa{};
            sa.sin6_family = AF_INET6;
            sa.sin6_port = htons(port);
            inet_pton(AF_INET6, address.c_str(), &sa.sin6_addr);
            const int fd = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
            ready = fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
            if (fd >= 0)
                close(fd);
        }
        if (ready)
            return true;
        // Pause of 20 ms between probes, so a bound of 1000 ms gives at most about 50 tries.
        usleep(20000);
    }
    return false;
}

// One network that a test runs over. The same entry configures both sipp and the user agent, so
// transport and sippTransport have to describe the same protocol, and ip has to belong to family.
struct Net {
    const char* name;
    int transport;   // IPPROTO_UDP / IPPROTO_TCP
    // Written without brackets, as the socket calls need it; the code that builds a host:port text
    // adds the brackets for IPv6.
    const char* ip;  // loopback of the family
    int family;
    const char* sippTransport;  // -t
};

// Owns one sipp process with its ports and scratch directory for the length of a test. A test
// calls StartUas or StartUac first, runs its SIP exchange, then calls Passed. Uri is useful only
// after a start, because sippPort is 0 until then.
class SippFixture {
public:
    explicit SippFixture(const Net& n) : net(n) {}

    // Starts sipp as UAS on a free port with scenario file; extra arguments appended.
    bool StartUas(const std::string& scenario, const std::vector<std::string>& extra = {})
    {
        if (FindProgram("sipp").empty()) {
            ADD_FAILURE() << MissingPeer("sipp");
            return false;
        }
        // A port picked free can be taken by another program before sipp binds it: then sipp
        // ends at once, and one more pair of ports is tried.
        for (int attempt = 0;; ++attempt) {
            sippPort = PickPort(
                net.transport == IPPROTO_UDP ? SOCK_DGRAM : SOCK_STREAM, net.family, net.ip);
            // Media is a UDP port even when signalling runs over TCP, so it is picked separately
            // from the signalling port.
            mediaPort = PickPort(SOCK_DGRAM, net.family, net.ip);
            if (sippPort == 0 || mediaPort == 0) {
                ADD_FAILURE() << "no free port on " << net.ip;
                return false;
            }
            // A name that begins with '/' is taken as a full path, which lets a test run a
            // scenario it has written itself; other names are looked up under kScenarios.
            const std::string file = scenario[0] == '/' ? scenario : kScenarios + "/" + scenario;
            std::vector<std::string> argv = SippArgv(file, net.ip, sippPort, dir.path());
            argv.insert(argv.end(),
                        {"-mi", net.ip, "-mp", std::to_string(mediaPort), "-t", net.sippTransport});
            // The caller's options go last, after the common ones, for example the -nr of the
            // retransmission test.
            argv.insert(argv.end(), extra.begin(), extra.end());
            peer = std::make_unique<PeerRunner>("sipp", dir.File("sipp.log"));
            if (!peer->Start(argv))
                return false;
            const int type = net.transport == IPPROTO_TCP ? SOCK_STREAM : SOCK_DGRAM;
            // Returning before sipp listens would let the first request of the user agent go to a
            // closed port: over TCP the connect would be refused, over UDP the request would be
            // lost until a retransmission.
            const bool ready = net.family == AF_INET6
                                   ? WaitForPort6(*peer, type, net.ip, sippPort, kPeerReadyBoundMs)
                                   : peer->WaitForPort(type, net.ip, sippPort, kPeerReadyBoundMs);
            if (ready)
                return true;
            // Both signs are needed for a second try: sipp has exited and its log names the bind
            // error. A sipp that still runs but is not ready, or one that ended over a bad
            // scenario, would fail the same way again. With attempt 0 lost, new ports are picked;
            // if attempt 1 fails for whatever reason, the result is false.
            const bool lostBindRace =
                !peer->Running() && peer->Log().find("Unable to bind") != std::string::npos;
            if (attempt > 0 || !lostBindRace)
                return false;
        }
    }

    // Starts sipp as UAC towards uaPort.
    bool StartUac(const std::string& scenario, int uaPort)
    {
        if (FindProgram("sipp").empty()) {
            ADD_FAILURE() << MissingPeer("sipp");
            return false;
        }
        sippPort =
            PickPort(net.transport == IPPROTO_UDP ? SOCK_DGRAM : SOCK_STREAM, net.family, net.ip);
        mediaPort = PickPort(SOCK_DGRAM, net.family, net.ip);
        if (sippPort == 0 || mediaPort == 0) {
            ADD_FAILURE() << "no free port on " << net.ip;
            return false;
        }
        const std::string remote = net.family == AF_INET6
                                       ? "[" + std::string(net.ip) + "]:" + std::to_string(uaPort)
                                       : std::string(net.ip) + ":" + std::to_string(uaPort);
        std::vector<std::string> argv =
            SippArgv(kScenarios + "/" + scenario, net.ip, sippPort, dir.path(), remote);
        argv.insert(argv.end(),
                    {"-mi", net.ip, "-mp", std::to_string(mediaPort), "-t", net.sippTransport});
        peer = std::make_unique<PeerRunner>("sipp", dir.File("sipp.log"));
        return peer->Start(argv);
    }

    // sipp ends by itself after its one call; exit status 0 means every step passed.
    bool Passed(int timeoutMs = 20000)
    {
        if (!peer->WaitForExit(timeoutMs)) {
            // A sipp that overruns the bound is stopped here, so that it does not outlive the
            // failed test and keep its ports.
            peer->Stop(3000);
            ADD_FAILURE() << "sipp did not finish";
            return false;
        }
        const int st = peer->exitStatus();
        // The exit code has a meaning only after a normal exit, so WIFEXITED is tested first; a
        // sipp ended by a signal counts as failed.
        const bool ok = WIFEXITED(st) && WEXITSTATUS(st) == 0;
        if (!ok) {
            peer->PrintLog();
            std::string errLog;
            FILE* f = fopen(dir.File("err.log").c_str(), "r");
            // err.log may be absent, for example when sipp ended before writing one; the error
            // text printed below is then empty.
            if (f != nullptr) {
                char buf[4096];
                size_t n;
                while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
                    errLog.append(buf, n);
                fclose(f);
            }
            printf("sipp errors:\n%s\n", errLog.c_str());
        }
        return ok;
    }

    std::string Uri(const char* user) const
    {
        const std::string host =
            net.family == AF_INET6 ? "[" + std::string(net.ip) + "]" : std::string(net.ip);
        std::string u = std::string("sip:") + user + "@" + host + ":" + std::to_string(sippPort);
        if (net.transport == IPPROTO_TCP)
            u += ";transport=tcp";
        return u;
    }

    Net net;
    // Declared before peer, so it is destroyed after it: the process object is gone before the
    // directory that holds its log.
    ScratchDir dir{"sipua-e2e"};
    std::unique_ptr<PeerRunner> peer;
    uint16_t sippPort = 0;
    uint16_t mediaPort = 0;
};

const Net kUdp4 = {"udp4", IPPROTO_UDP, "127.0.0.1", AF_INET, "u1"};
const Net kTcp4 = {"tcp4", IPPROTO_TCP, "127.0.0.1", AF_INET, "t1"};
const Net kUdp6 = {"udp6", IPPROTO_UDP, "::1", AF_INET6, "u1"};

}  // namespace

// --- Group 1: registration (UDP, IPv4) ---

TEST(SipuaSippRegister, ChallengeAnswerRefreshAndUnregister)
{
    SippFixture s(kUdp4);
    ASSERT_TRUE(s.StartUas("sipua-reg-401.xml"));
    Ua ua;
    ASSERT_EQ(0, ua.Start());
    // The credentials have to be in place before the 401 arrives. The test sends a single
    // REGISTER; the one with the digest follows without another send call, after the 401 has been
    // reported as a failure event.
    ASSERT_EQ(0,
              eXosip_add_authentication_info(ua.ctx, "alice", "alice", "secret", nullptr, nullptr));
    osip_message_t* reg = nullptr;
    const std::string registrar = "sip:127.0.0.1:" + std::to_string(s.sippPort);
    // The expiry of 5 s is kept short so that the automatic refresh falls inside the 6000 ms wait
    // further down. rid names this registration, and the events are compared with it to show that
    // challenge and success belong to the same one.
    const int rid = eXosip_register_build_initial_register(
        ua.ctx, "<sip:alice@test.local>", registrar.c_str(), nullptr, 5, &reg);
    ASSERT_GT(rid, 0);
    osip_message_set_allow(reg, "INVITE, OPTIONS, ACK, BYE, CANCEL");
    ASSERT_EQ(0, eXosip_register_send_register(ua.ctx, rid, reg));
    eXosip_event_t* challenged = ua.Wait(EXOSIP_REGISTRATION_FAILURE);
    ASSERT_NE(nullptr, challenged);
    // A registration failure can come without a response, as it does when the registrar stays
    // silent, so the pointer is checked before the status is read.
    ASSERT_NE(nullptr, challenged->response);
    EXPECT_EQ(401, challenged->response->status_code);
    EXPECT_EQ(rid, challenged->rid);
    eXosip_event_free(challenged);
    eXosip_event_t* ok = ua.Wait(EXOSIP_REGISTRATION_SUCCESS);
    ASSERT_NE(nullptr, ok);
    EXPECT_EQ(rid, ok->rid);
    eXosip_event_free(ok);
    // Granted 5 s: the refresh comes by itself before the expiry.
    eXosip_event_t* refreshed = ua.Wait(EXOSIP_REGISTRATION_SUCCESS, 6000);
    ASSERT_NE(nullptr, refreshed);
    eXosip_event_free(refreshed);
    // Expiry 0 on the same rid removes the binding instead of renewing it. The library took over
    // the earlier message when it was sent, so reg is free to receive the new one.
    ASSERT_EQ(0, eXosip_register_build_register(ua.ctx, rid, 0, &reg));
    ASSERT_EQ(0, eXosip_register_send_register(ua.ctx, rid, reg));
    eXosip_event_t* gone = ua.Wait(EXOSIP_REGISTRATION_SUCCESS);
    EXPECT_NE(nullptr, gone);
    eXosip_event_free(gone);
    EXPECT_TRUE(s.Passed());
}

TEST(SipuaSippRegister, WrongPasswordEndsWithoutLooping)
{
    SippFixture s(kUdp4);
    ASSERT_TRUE(s.StartUas("sipua-reg-401.xml"));
    Ua ua;
    ASSERT_EQ(0, ua.Start());
    eXosip_add_authentication_info(ua.ctx, "alice", "alice", "wrong", nullptr, nullptr);
    osip_message_t* reg = nullptr;
    const std::string registrar = "sip:127.0.0.1:" + std::to_string(s.sippPort);
    const int rid = eXosip_register_build_initial_register(
        ua.ctx, "<sip:alice@test.local>", registrar.c_str(), nullptr, 60, &reg);
    ASSERT_EQ(0, eXosip_register_send_register(ua.ctx, rid, reg));
    // The first failure is the ordinary challenge, which comes with a right password too. Only the
    // second one, with 403, shows that the digest was sent and refused.
    eXosip_event_t* first = ua.Wait(EXOSIP_REGISTRATION_FAILURE);
    ASSERT_NE(nullptr, first);
    eXosip_event_free(first);
    eXosip_event_t* forbidden = ua.Wait(EXOSIP_REGISTRATION_FAILURE);
    ASSERT_NE(nullptr, forbidden);
    ASSERT_NE(nullptr, forbidden->response);
    EXPECT_EQ(403, forbidden->response->status_code);
    eXosip_event_free(forbidden);
    EXPECT_TRUE(s.Passed());
    // sipp has finished its call by now. Events are still collected for another 500 ms so that a
    // late success would be noticed by the check below.
    ua.Drain(500);
    EXPECT_FALSE(ua.Saw(EXOSIP_REGISTRATION_SUCCESS));
}

// The parameter is the final status with which the registrar refuses.
class SipuaSippRegisterRefused : public testing::TestWithParam<int> {};

TEST_P(SipuaSippRegisterRefused, GivesFailureWithStatus)
{
    SippFixture s(kUdp4);
    // sipp checks status codes when it loads a scenario: the status is written into a copy.
    FILE* in = fopen((kScenarios + "/sipua-reg-status.xml").c_str(), "r");
    ASSERT_NE(nullptr, in);
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), in)) > 0)
        text.append(buf, n);
    fclose(in);
    // Replaces each marker; 8 is the length of @STATUS@. The search restarts from the beginning
    // every time and still ends, because the digits put in cannot form a new marker.
    for (size_t at = text.find("@STATUS@"); at != std::string::npos; at = text.find("@STATUS@"))
        text.replace(at, 8, std::to_string(GetParam()));
    // The copy must be on disk before StartUas, as sipp loads the scenario when it starts.
    ASSERT_TRUE(s.dir.Write("status.xml", text));
    ASSERT_TRUE(s.StartUas(s.dir.File("status.xml")));
    Ua ua;
    ASSERT_EQ(0, ua.Start());
    osip_message_t* reg = nullptr;
    const std::string registrar = "sip:127.0.0.1:" + std::to_string(s.sippPort);
    const int rid = eXosip_register_build_initial_register(
        ua.ctx, "<sip:alice@test.local>", registrar.c_str(), nullptr, 60, &reg);
    ASSERT_EQ(0, eXosip_register_send_register(ua.ctx, rid, reg));
    eXosip_event_t* ev = ua.Wait(EXOSIP_REGISTRATION_FAILURE);
    ASSERT_NE(nullptr, ev);
    ASSERT_NE(nullptr, ev->response);
    EXPECT_EQ(GetParam(), ev->response->status_code);
    eXosip_event_free(ev);
    EXPECT_TRUE(s.Passed());
}
// No name generator is given, so the cases are numbered: /0 is 403, /1 is 404 and /2 is 500.
INSTANTIATE_TEST_SUITE_P(Status, SipuaSippRegisterRefused, testing::Values(403, 404, 500));

TEST(SipuaSippRegister, SilentRegistrarGivesFailureWithoutResponse)
{
    // A bound socket that reads nothing: timer F (64*T1 = 3.2 s) ends the attempt.
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    // The socket stays bound until the end of the test. On a closed port the kernel would answer
    // with an ICMP error, which could end the attempt early and for another reason than the timer.
    // Port 0 is bound, and getsockname below supplies the real number for the registrar address.
    ASSERT_EQ(0, bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)));
    socklen_t len = sizeof(a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    Ua ua;
    ASSERT_EQ(0, ua.Start());
    osip_message_t* reg = nullptr;
    const std::string registrar = "sip:127.0.0.1:" + std::to_string(ntohs(a.sin_port));
    const int rid = eXosip_register_build_initial_register(
        ua.ctx, "<sip:alice@test.local>", registrar.c_str(), nullptr, 60, &reg);
    ASSERT_EQ(0, eXosip_register_send_register(ua.ctx, rid, reg));
    // The 3.2 s correspond to a T1 of 50 ms (64 * 50 = 3200). The wait of 8000 ms leaves room for
    // a slow machine.
    eXosip_event_t* ev = ua.Wait(EXOSIP_REGISTRATION_FAILURE, 8000);
    ASSERT_NE(nullptr, ev);
    // The null response is what tells a time-out from a refusal by the registrar.
    EXPECT_EQ(nullptr, ev->response);
    EXPECT_EQ(rid, ev->rid);
    eXosip_event_free(ev);
    close(fd);
}

// --- Groups 2-4 over each network ---

class SipuaSippCalls : public testing::TestWithParam<Net> {
protected:
    // Sends an INVITE with an SDP offer to the sipp of s, which must have been started so that Uri
    // holds its port. Returns the call id, above 0 on success. EXPECT is used because ASSERT works
    // only in functions returning void; the null check then keeps the code from filling a message
    // that was not built.
    int Invite(Ua& ua, SippFixture& s)
    {
        osip_message_t* inv = nullptr;
        const std::string to = "<" + s.Uri("callee") + ">";
        EXPECT_EQ(
            0,
            eXosip_call_build_initial_invite(
                ua.ctx, &inv, to.c_str(), "<sip:alice@test.local>", nullptr, "This is a call"));
        if (inv == nullptr)
            return -1;
        osip_message_set_body(inv, sipuatest::kOfferSdp, strlen(sipuatest::kOfferSdp));
        osip_message_set_content_type(inv, "application/sdp");
        return eXosip_call_send_initial_invite(ua.ctx, inv);
    }
    // Confirms a 200 to our INVITE; answered must not have been freed yet, since its tid is read.
    // A failing ASSERT leaves only this helper: the test is marked as failed but continues after
    // the call.
    void Ack(Ua& ua, eXosip_event_t* answered)
    {
        osip_message_t* ack = nullptr;
        ASSERT_EQ(0, eXosip_call_build_ack(ua.ctx, answered->tid, &ack));
        ASSERT_EQ(0, eXosip_call_send_ack(ua.ctx, answered->tid, ack));
    }
    // The same Net also configures the fixture, so both sides agree on transport and address
    // family.
    int StartUa(Ua& ua) { return ua.Start(GetParam().transport, nullptr, GetParam().family); }
};

TEST_P(SipuaSippCalls, OutgoingCallAnsweredRetransmittedAndClosedByUs)
{
    SippFixture s(GetParam());
    // The copy of the 200 must get the identical ACK again. sipp takes a message identical to
    // the one it received last for a retransmission and answers it by resending its last
    // message (the 200 copy) instead of matching the scenario's second ACK, which loops; -nr
    // turns that detection off. sipp then also takes a retransmission of ours for a new,
    // unexpected message, so this call runs with the standard T1 (500 ms), which keeps our
    // INVITE and BYE from being resent before sipp answers them.
    ASSERT_TRUE(s.StartUas("sipua-uas-call.xml", {"-nr"}));
    Ua ua;
    // Must be set before the user agent is started below.
    ua.t1 = 500;
    ASSERT_EQ(0, StartUa(ua));
    const int cid = Invite(ua, s);
    ASSERT_GT(cid, 0);
    eXosip_event_t* ans = ua.Wait(EXOSIP_CALL_ANSWERED);
    ASSERT_NE(nullptr, ans);
    // Asked only once the answer is there, so the ringing event must have been reported by then.
    EXPECT_TRUE(ua.Saw(EXOSIP_CALL_RINGING));
    EXPECT_EQ(cid, ans->cid);
    sdp_message_t* sdp = eXosip_get_remote_sdp(ua.ctx, ans->did);
    ASSERT_NE(nullptr, sdp);
    ASSERT_NE(nullptr, eXosip_get_audio_media(sdp));
    // The port in the received SDP has to be the one passed to sipp with -mp. SDP keeps it as
    // text, hence the string comparison.
    EXPECT_STREQ(std::to_string(s.mediaPort).c_str(), eXosip_get_audio_media(sdp)->m_port);
    sdp_message_free(sdp);
    Ack(ua, ans);
    // Copied because the BYE below needs the dialog id after the event is freed.
    const int did = ans->did;
    eXosip_event_free(ans);
    ua.Drain(800);  // the copy of the 200 arrives and gets the same ACK
    // With an answered dialog the call is ended by a BYE; its 200 comes back as the
    // answered-message event awaited next.
    EXPECT_EQ(0, eXosip_call_terminate(ua.ctx, cid, did));
    eXosip_event_t* byeOk = ua.Wait(EXOSIP_CALL_MESSAGE_ANSWERED);
    EXPECT_NE(nullptr, byeOk);
    eXosip_event_free(byeOk);
    EXPECT_TRUE(s.Passed());
}

TEST_P(SipuaSippCalls, OutgoingCallClosedByPeer)
{
    SippFixture s(GetParam());
    ASSERT_TRUE(s.StartUas("sipua-uas-bye.xml"));
    Ua ua;
    ASSERT_EQ(0, StartUa(ua));
    ASSERT_GT(Invite(ua, s), 0);
    eXosip_event_t* ans = ua.Wait(EXOSIP_CALL_ANSWERED);
    ASSERT_NE(nullptr, ans);
    Ack(ua, ans);
    const int did = ans->did;
    eXosip_event_free(ans);
    // The BYE comes from sipp. It is reported first as closed, with the dialog id, and after that
    // as released, when the call itself is given up.
    eXosip_event_t* closed = ua.Wait(EXOSIP_CALL_CLOSED);
    ASSERT_NE(nullptr, closed);
    EXPECT_EQ(did, closed->did);
    eXosip_event_free(closed);
    eXosip_event_t* rel = ua.Wait(EXOSIP_CALL_RELEASED);
    EXPECT_NE(nullptr, rel);
    eXosip_event_free(rel);
    EXPECT_TRUE(s.Passed());
}

TEST_P(SipuaSippCalls, BusyIsRequestFailure)
{
    SippFixture s(GetParam());
    ASSERT_TRUE(s.StartUas("sipua-uas-reject.xml"));
    Ua ua;
    ASSERT_EQ(0, StartUa(ua));
    ASSERT_GT(Invite(ua, s), 0);
    // The test sends no ACK here: for a final response other than 2xx the ACK belongs to the
    // INVITE transaction, which the library runs. Ack is needed only after a 200.
    eXosip_event_t* ev = ua.Wait(EXOSIP_CALL_REQUESTFAILURE);
    ASSERT_NE(nullptr, ev);
    EXPECT_EQ(486, ev->response->status_code);
    eXosip_event_free(ev);
    EXPECT_TRUE(s.Passed());
}

TEST_P(SipuaSippCalls, ProxyChallengeIsAnsweredOnce)
{
    SippFixture s(GetParam());
    ASSERT_TRUE(s.StartUas("sipua-uas-407.xml"));
    Ua ua;
    ASSERT_EQ(0, StartUa(ua));
    eXosip_add_authentication_info(ua.ctx, "alice", "alice", "secret", nullptr, nullptr);
    const int cid = Invite(ua, s);
    ASSERT_GT(cid, 0);
    eXosip_event_t* challenged = ua.Wait(EXOSIP_CALL_REQUESTFAILURE);
    ASSERT_NE(nullptr, challenged);
    EXPECT_EQ(407, challenged->response->status_code);
    eXosip_event_free(challenged);
    eXosip_event_t* ans = ua.Wait(EXOSIP_CALL_ANSWERED);
    ASSERT_NE(nullptr, ans);
    // The INVITE with credentials was sent without a call from the test and keeps the call id of
    // the challenged one, so the id returned by Invite remains valid.
    EXPECT_EQ(cid, ans->cid);
    Ack(ua, ans);
    EXPECT_EQ(0, eXosip_call_terminate(ua.ctx, cid, ans->did));
    eXosip_event_free(ans);
    eXosip_event_t* byeOk = ua.Wait(EXOSIP_CALL_MESSAGE_ANSWERED);
    EXPECT_NE(nullptr, byeOk);
    eXosip_event_free(byeOk);
    EXPECT_TRUE(s.Passed());
}

TEST_P(SipuaSippCalls, CancelAfterRinging)
{
    SippFixture s(GetParam());
    ASSERT_TRUE(s.StartUas("sipua-uas-cancel.xml"));
    Ua ua;
    ASSERT_EQ(0, StartUa(ua));
    const int cid = Invite(ua, s);
    ASSERT_GT(cid, 0);
    // SIP allows a CANCEL only after a provisional response, so the test waits for the ringing
    // before it hangs up.
    eXosip_event_t* ringing = ua.Wait(EXOSIP_CALL_RINGING);
    ASSERT_NE(nullptr, ringing);
    eXosip_event_free(ringing);
    // There is no answered dialog yet, so 0 is passed as dialog id and the call is cancelled
    // rather than ended by BYE. The INVITE itself then finishes with 487, which arrives as a
    // request failure.
    EXPECT_EQ(0, eXosip_call_terminate(ua.ctx, cid, 0));
    eXosip_event_t* ev = ua.Wait(EXOSIP_CALL_REQUESTFAILURE);
    ASSERT_NE(nullptr, ev);
    EXPECT_EQ(487, ev->response->status_code);
    eXosip_event_free(ev);
    EXPECT_TRUE(s.Passed());
}

TEST_P(SipuaSippCalls, IncomingCallWithOptionsReinviteAndBye)
{
    // In the incoming tests the user agent comes first, because sipp needs its port. As s is
    // declared later it is also destroyed first, so sipp is gone before the user agent.
    Ua ua;
    ASSERT_EQ(0, StartUa(ua));
    SippFixture s(GetParam());
    ASSERT_TRUE(s.StartUac("sipua-uac-call.xml", ua.port));
    eXosip_event_t* in = ua.Wait(EXOSIP_CALL_INVITE);
    ASSERT_NE(nullptr, in);
    EXPECT_GT(in->tid, 0);
    EXPECT_GT(in->did, 0);
    EXPECT_GT(in->cid, 0);
    ASSERT_NE(nullptr, in->request);
    EXPECT_EQ(0, eXosip_call_send_answer(ua.ctx, in->tid, 180, nullptr));
    osip_message_t* ok = nullptr;
    // The 180 can go out without a message of our own, but the 200 has to carry SDP and is
    // therefore built, filled and then sent on the same transaction.
    ASSERT_EQ(0, eXosip_call_build_answer(ua.ctx, in->tid, 200, &ok));
    osip_message_set_body(ok, sipuatest::kOfferSdp, strlen(sipuatest::kOfferSdp));
    osip_message_set_content_type(ok, "application/sdp");
    ASSERT_EQ(0, eXosip_call_send_answer(ua.ctx, in->tid, 200, ok));
    const int did = in->did;
    eXosip_event_free(in);
    eXosip_event_t* acked = ua.Wait(EXOSIP_CALL_ACK);
    ASSERT_NE(nullptr, acked);
    EXPECT_EQ(did, acked->did);
    eXosip_event_free(acked);
    // An OPTIONS inside the dialog is reported as a call message; one outside a call arrives as
    // EXOSIP_MESSAGE_NEW instead.
    eXosip_event_t* opt = ua.Wait(EXOSIP_CALL_MESSAGE_NEW);
    ASSERT_NE(nullptr, opt);
    EXPECT_STREQ("OPTIONS", opt->request->sip_method);
    EXPECT_EQ(0, eXosip_message_send_answer(ua.ctx, opt->tid, 200, nullptr));
    eXosip_event_free(opt);
    eXosip_event_t* re = ua.Wait(EXOSIP_CALL_REINVITE);
    ASSERT_NE(nullptr, re);
    EXPECT_EQ(did, re->did);
    // Read after the re-INVITE, so this is the peer's new offer and not the first one. The list
    // stores untyped pointers to text, hence the cast and the string comparison.
    sdp_message_t* sdp = eXosip_get_remote_sdp(ua.ctx, did);
    ASSERT_NE(nullptr, sdp);
    EXPECT_STREQ("8",
                 static_cast<char*>(osip_list_get(&eXosip_get_audio_media(sdp)->m_payloads, 0)));
    sdp_message_free(sdp);
    // The re-INVITE has its own transaction, so the answer uses re->tid. ok can be reused, as the
    // first 200 was handed to the library when it was sent.
    ASSERT_EQ(0, eXosip_call_build_answer(ua.ctx, re->tid, 200, &ok));
    osip_message_set_body(ok, sipuatest::kOfferSdp, strlen(sipuatest::kOfferSdp));
    osip_message_set_content_type(ok, "application/sdp");
    ASSERT_EQ(0, eXosip_call_send_answer(ua.ctx, re->tid, 200, ok));
    eXosip_event_free(re);
    eXosip_event_t* closed = ua.Wait(EXOSIP_CALL_CLOSED);
    ASSERT_NE(nullptr, closed);
    EXPECT_EQ(did, closed->did);
    eXosip_event_free(closed);
    EXPECT_TRUE(s.Passed());
}

TEST_P(SipuaSippCalls, IncomingCallCancelledBeforeAnswer)
{
    Ua ua;
    ASSERT_EQ(0, StartUa(ua));
    SippFixture s(GetParam());
    ASSERT_TRUE(s.StartUac("sipua-uac-cancel.xml", ua.port));
    eXosip_event_t* in = ua.Wait(EXOSIP_CALL_INVITE);
    ASSERT_NE(nullptr, in);
    // Only a provisional answer is sent. The INVITE has to stay without a final one, since a
    // CANCEL has no effect once the call is answered.
    EXPECT_EQ(0, eXosip_call_send_answer(ua.ctx, in->tid, 180, nullptr));
    const int cid = in->cid;
    eXosip_event_free(in);
    eXosip_event_t* cancelled = ua.Wait(EXOSIP_CALL_CANCELLED);
    ASSERT_NE(nullptr, cancelled);
    EXPECT_EQ(cid, cancelled->cid);
    eXosip_event_free(cancelled);
    EXPECT_TRUE(s.Passed());
}

TEST_P(SipuaSippCalls, MissingAckEndsWithBye)
{
    Ua ua;
    ASSERT_EQ(0, StartUa(ua));
    SippFixture s(GetParam());
    ASSERT_TRUE(s.StartUac("sipua-uac-noack.xml", ua.port));
    eXosip_event_t* in = ua.Wait(EXOSIP_CALL_INVITE);
    ASSERT_NE(nullptr, in);
    ASSERT_EQ(0, eXosip_call_send_answer(ua.ctx, in->tid, 200, nullptr));
    eXosip_event_free(in);
    // 64*T1 = 3.2 s without ACK, then our BYE (sipp answers it) and the call's end.
    eXosip_event_t* released = ua.Wait(EXOSIP_CALL_RELEASED, 8000);
    EXPECT_NE(nullptr, released);
    // Shows that the call ended for want of an ACK and not after an ordinary set-up. Like the
    // silent registrar test, the 8000 ms wait covers the 3.2 s and leaves time for the BYE
    // exchange.
    EXPECT_FALSE(ua.Saw(EXOSIP_CALL_ACK));
    eXosip_event_free(released);
    EXPECT_TRUE(s.Passed());
}

TEST_P(SipuaSippCalls, OptionsOutsideCallsIsAnswered)
{
    Ua ua;
    ASSERT_EQ(0, StartUa(ua));
    SippFixture s(GetParam());
    ASSERT_TRUE(s.StartUac("sipua-uac-options.xml", ua.port));
    // Without a dialog the request belongs to no call, so it is both reported and answered through
    // the message interface, using its tid.
    eXosip_event_t* msg = ua.Wait(EXOSIP_MESSAGE_NEW);
    ASSERT_NE(nullptr, msg);
    EXPECT_STREQ("OPTIONS", msg->request->sip_method);
    EXPECT_EQ(0, eXosip_message_send_answer(ua.ctx, msg->tid, 200, nullptr));
    eXosip_event_free(msg);
    EXPECT_TRUE(s.Passed());
}

// Runs each test of the group once per network and puts the name of the Net into the test name, as
// in Net/SipuaSippCalls.BusyIsRequestFailure/udp4. GoogleTest requires these names to be unique
// and made of letters, digits or underscores, which a new Net entry has to respect.
INSTANTIATE_TEST_SUITE_P(Net,
                         SipuaSippCalls,
                         testing::Values(kUdp4, kTcp4, kUdp6),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace sipua_e2e_test
