// NAT discovery and presence against real programs on loopback: stund and coturn as STUN servers
// (stun-client's verdict beside ours), the SDP of a call behind a NAT reported by a scripted STUN
// server (sipp reads the INVITE), sipp as registrar and presence agent (NOTIFY bodies, a watcher,
// a refused subscription, the end of the subscriptions), and baresip's presence module.
#include <chrono>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "free_port.h"
#include "net/udp_socket.h"
#include "peer_runner.h"
#include "sipsession.h"
#include "sipsession_e2e_util.h"
#include "sipsession_test_util.h"
#include "sipua.h"
#include "stun.h"
#include "stun_test_server.h"

namespace nat_presence_e2e_test {

using namespace sipsessione2e;
using stuntest::kLoopback;
using stuntest::kLoopback2;
using stuntest::kTestNet;

namespace {

// STUN server ports: P and A, each free on both 127.0.0.1 and 127.0.0.2.
bool PickStunPorts(uint16_t* p, uint16_t* a)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        *p = PickFreePort(SOCK_DGRAM, "127.0.0.1");
        *a = PickFreePort(SOCK_DGRAM, "127.0.0.1");
        if (*p != 0 && *a != 0 && PortRangeIsFree(SOCK_DGRAM, *p, 1, "127.0.0.2") &&
            PortRangeIsFree(SOCK_DGRAM, *a, 1, "127.0.0.2"))
            return true;
    }
    return false;
}

// Our verdict and the binding test against a real server on 127.0.0.1:p with 127.0.0.2:a.
void ExpectOpenWithMapping(uint16_t p, uint16_t a, bool changedKnown)
{
    // A pair is needed because the detection opens sockets on local and local + 1.
    const uint16_t local = PickFreePortPair(SOCK_DGRAM, "127.0.0.1");
    ASSERT_NE(local, 0);
    bool preserves = false;
    bool hairpin = false;
    // The address goes in as the interface to use and is overwritten with the mapping from test 1.
    // Port 0 is only a start value that the check below would expose if nothing were written.
    StunAddress mapped{0, kLoopback};
    EXPECT_EQ(DetectNatType({p, kLoopback}, &preserves, &hairpin, local, &mapped), kNatOpen);
    EXPECT_EQ(mapped.address, kLoopback);
    // Nothing translates addresses on loopback, so the server must see the very port the socket
    // was bound to.
    EXPECT_EQ(mapped.port, local);
    EXPECT_TRUE(preserves);
    // Port 0 asks for a random local port. RunStunTest writes the port it used back into from,
    // which is what the mapping is compared with below.
    StunAddress from{0, kLoopback};
    StunAddress m;
    StunAddress changed;
    ASSERT_EQ(RunStunTest({p, kLoopback}, 1, &from, &m, &changed), 0);
    EXPECT_EQ(m.address, kLoopback);
    EXPECT_EQ(m.port, from.port);
    // The caller passes false for a server whose answer lacks the older attribute for its other
    // address; the changed address is then left unchecked.
    if (changedKnown) {
        EXPECT_EQ(changed.address, kLoopback2);
        EXPECT_EQ(changed.port, a);
    }
}

}  // namespace

TEST(StunPeers, StundAnswersOpenWithTheMappingLikeStunClient)
{
    ASSERT_TRUE(RequirePeer("stund"));
    ASSERT_TRUE(RequirePeer("stun"));
    ScratchDir t;
    uint16_t p = 0;
    uint16_t a = 0;
    ASSERT_TRUE(PickStunPorts(&p, &a));
    PeerRunner stund("stund", t.File("stund.log"));
    ASSERT_TRUE(stund.Start({"stund",
                             "-h",
                             "127.0.0.1",
                             "-a",
                             "127.0.0.2",
                             "-p",
                             std::to_string(p),
                             "-o",
                             std::to_string(a),
                             "-v"}))
        << stund.error;
    // Waits for the alternate address and port, not the primary one. The verdict "open" depends on
    // an answer to a change request, which comes from there, so starting earlier could give
    // another NAT type.
    ASSERT_TRUE(stund.WaitForPort(SOCK_DGRAM, "127.0.0.2", a, kPeerReadyBoundMs)) << stund.error;
    ExpectOpenWithMapping(p, a, true);
    std::string log;
    // The reference client runs against the same server, so a failure of only one of the two
    // verdicts tells whether the server setup or our sequence is at fault.
    RunToExit(t, {"stun", "127.0.0.1:" + std::to_string(p), "-v", "-i", "127.0.0.1"}, &log, 20000);
    EXPECT_NE(log.find("Primary: Open"), std::string::npos) << log;
    EXPECT_TRUE(stund.Stop(5000)) << stund.error;
}

TEST(StunPeers, CoturnAnswersOpenWithTheMapping)
{
    ASSERT_TRUE(RequirePeer("turnserver"));
    ScratchDir t;
    uint16_t p = 0;
    uint16_t a = 0;
    ASSERT_TRUE(PickStunPorts(&p, &a));
    PeerRunner coturn("turnserver", t.File("coturn.log"));
    ASSERT_TRUE(coturn.Start({"turnserver",
                              "-n",
                              "--no-cli",
                              "--stun-only",
                              "--no-tls",
                              "--no-dtls",
                              "--listening-ip=127.0.0.1",
                              "--listening-ip=127.0.0.2",
                              "--listening-port=" + std::to_string(p),
                              "--alt-listening-port=" + std::to_string(a),
                              "--log-file=stdout",
                              "--simple-log",
                              "--pidfile=" + t.File("turn.pid")}))
        << coturn.error;
    // As with stund, the second address must be listening before the sequence asks for an answer
    // from it.
    ASSERT_TRUE(coturn.WaitForPort(SOCK_DGRAM, "127.0.0.2", a, kPeerReadyBoundMs)) << coturn.error;
    ExpectOpenWithMapping(p, a, false);  // coturn names its other address in 0x802C only
    EXPECT_TRUE(coturn.Stop(10000)) << coturn.error;
}

namespace {

// A session without registrar calling a sipp callee that refuses; the INVITE's SDP is read from
// sipp's message log. The host's probe socket holds the RTP port, as CLiveLib's does.
struct NatCall {
    // Run makes the call and Offer then reads what sipp logged, so Offer is useful only after Run.
    // The port is picked when the object is built, which lets a test give it to the scripted
    // server before the call starts.
    Sipp callee{kUdp};
    Station st{kUdp, ""};
    net::UdpSocket probe;
    uint16_t rtpPort = PickFreePort(SOCK_DGRAM, "127.0.0.1");
    // A member and not a local of Run, so that the pointer put into the configuration stays valid
    // after Run returns.
    std::string stunText;

    void Run(const StunAddress& server)
    {
        // 0 means that no free port was found.
        ASSERT_NE(rtpPort, 0);
        ASSERT_TRUE(callee.Start("call-uas-refuse.xml", {}));
        st.c.server = "callee@" + callee.HostPort();
        st.c.local4 = "127.0.0.1";
        stunText = "127.0.0.1:" + std::to_string(server.port);
        st.c.cfg.stunServer = stunText.c_str();
        // The probe socket takes the RTP port before the session starts, and its descriptor is
        // handed over below. The binding test can then run from the port that media will use,
        // which is what makes the mapping meaningful for the SDP.
        ASSERT_EQ(probe.Open(net::SocketAddress::Ipv4(kLoopback, rtpPort),
                             net::UdpShareMode::kDontShareAddress),
                  net::kUdpOk);
        st.c.cfg.sendPort.store(rtpPort);
        st.c.cfg.rtpPortSocket = probe.fd();
        SipSession& s = st.Start();
        // Start takes the port out of the configuration and leaves -1 behind, so a later start
        // would not find the old value.
        EXPECT_EQ(s.config->sendPort.load(), -1);  // read once
        ASSERT_EQ(0, s.Connect());
        // The callee refuses the call, so a request failure is the expected end. By then the
        // INVITE with its SDP has been sent.
        EXPECT_NE(-1, st.PollForType(sipua::EXOSIP_CALL_REQUESTFAILURE));
        // The station is polled while sipp finishes, since its events are handled only when
        // PollOnce is called.
        EXPECT_TRUE(callee.Passed([&] { st.PollOnce(); }));
    }
    // The SDP of the INVITE sipp received.
    std::string Offer() const
    {
        // Looks for the INVITE first and then for the first "v=0" after it, so a body from an
        // earlier message is not taken. The text ends at the next dashed separator of the log, or
        // at the end of the log when none follows. Without an INVITE or a body the result is
        // empty, and the searches in the tests fail.
        const std::string log = callee.Messages();
        const size_t at = log.find("INVITE sip:");
        const size_t v = at == std::string::npos ? at : log.find("v=0", at);
        return v == std::string::npos ? "" : log.substr(v, log.find("-----", v) - v);
    }
};

}  // namespace

TEST(NatSdp, BehindANatTheOfferCarriesTheMappingOfTheProbedPort)
{
    stuntest::ScriptedServer server;
    server.tests[1] = {true, false, 40000, true, false};  // a NAT, XOR mapping only
    server.tests[2] = {true, true, 0, false, false};      // full cone
    NatCall call;
    // Has to be known before the server starts. Requests from this port get a mapping of their
    // own, the port plus 1000, which differs from the 40000 scripted for test 1.
    server.bindingPort = call.rtpPort;
    ASSERT_TRUE(server.Start());
    // An ASSERT inside Run leaves only Run. This wrapper ends the test as well, so the checks
    // below do not work on a call that never happened.
    ASSERT_NO_FATAL_FAILURE(call.Run(server.address()));
    const std::string sdp = call.Offer();
    EXPECT_NE(sdp.find("o="), std::string::npos) << call.callee.Messages();
    // The following "s=" line ties the match to the origin line; the address alone would also be
    // found in the connection line.
    EXPECT_NE(sdp.find("IN IP4 192.0.2.7\r\ns="), std::string::npos) << sdp;  // origin
    EXPECT_NE(sdp.find("c=IN IP4 192.0.2.7"), std::string::npos) << sdp;
    // With RTP port 20000 the offer must name 21000. Finding 40000 here would mean that the
    // mapping of the detection was used instead of the one measured on the probe socket.
    EXPECT_NE(sdp.find("m=audio " + std::to_string(call.rtpPort + 1000) + " "), std::string::npos)
        << sdp;
    EXPECT_EQ(server.lastTest1Port(), call.rtpPort);  // the binding test ran on the probe socket
    EXPECT_EQ(call.st.s->natType, kNatFullCone);
}

TEST(NatSdp, WithoutANatTheOfferCarriesTheHostsPort)
{
    stuntest::ScriptedServer server;  // open: real mappings, test 2 answered
    server.tests[1] = {true, true, 0, false, false};
    server.tests[2] = {true, true, 0, false, false};
    ASSERT_TRUE(server.Start());
    NatCall call;  // the host's port is a free one, never 5004 itself
    ASSERT_NO_FATAL_FAILURE(call.Run(server.address()));
    const std::string sdp = call.Offer();
    EXPECT_NE(sdp.find("c=IN IP4 127.0.0.1"), std::string::npos) << sdp;
    // No mapping is applied when the verdict is open: the offer names the probe's own port without
    // the shift of 1000 seen behind the NAT.
    EXPECT_NE(sdp.find("m=audio " + std::to_string(call.rtpPort) + " "), std::string::npos) << sdp;
    EXPECT_EQ(call.st.s->natType, kNatOpen);
}

namespace {

// Polls the station until check holds or timeoutMs.
bool PollUntil(Station& st, const std::function<bool()>& check, int timeoutMs = 15000)
{
    // The steady clock keeps the limit right when the system time is changed during the test.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        // Polling comes before the check because the states being waited for change only while the
        // station handles its events.
        st.PollOnce();
        if (check())
            return true;
        usleep(10000);
    }
    // One last check after the limit catches a condition that came true during the final sleep. It
    // does not poll again, and with a limit of 0 it is the only thing that runs.
    return check();
}

}  // namespace

TEST(Presence, SippAgentNotifiesStatesRefusesOneAndTheEndUnsubscribes)
{
    Sipp agent(kUdp);
    Station st(kUdp, "studio");
    // The agent's port is already fixed before Start, so the session and the names below can be
    // given its address first.
    st.c.sipServer = agent.HostPort();
    st.c.user = "alice";
    SipSession& s = st.Start();
    // The part before the @ selects the agent's behaviour, and the order must match the expected
    // states below: available, busy, away, offline, and last the one that is refused.
    const std::vector<std::string> names = {"open_none@" + agent.HostPort(),
                                            "open_busy@" + agent.HostPort(),
                                            "open_away@" + agent.HostPort(),
                                            "closed_none@" + agent.HostPort(),
                                            "gone_none@" + agent.HostPort()};
    // The pointers refer to the strings in names, which therefore must not change or go away while
    // the list is in use. The closing null marks its end.
    std::vector<const char*> list;
    for (const std::string& n : names)
        list.push_back(n.c_str());
    list.push_back(nullptr);
    s.SetSubscriptions(list.data());
    for (int i = 0; i < s.presenceCount; ++i)
        s.presenceList[i].state = -7;  // so that a closed NOTIFY visibly writes 0
    // The agent must be listening before Connect, because it is also the registrar that receives
    // the first request.
    ASSERT_TRUE(agent.Start("presence-registrar.xml", {}, "", 6));
    ASSERT_EQ(0, s.Connect());  // registers
    EXPECT_EQ(Word(200, sipua::EXOSIP_REGISTRATION_SUCCESS),
              st.PollForType(sipua::EXOSIP_REGISTRATION_SUCCESS));
    // Once the registration has succeeded, a subscription request must already be out for each
    // entry, the one that will be refused included.
    for (int i = 0; i < 5; ++i)
        EXPECT_GT(s.presenceList[i].requestId, 0);
    const int32_t expected[] = {kPresenceAvailable, kPresenceBusy, kPresenceAway, kPresenceOffline};
    // The notifications arrive in no fixed order, so all five entries are tested together after
    // each poll. The first four need both their state and an active subscription (2); the refused
    // one must have gone back to 0.
    EXPECT_TRUE(PollUntil(st,
                          [&] {
                              for (int i = 0; i < 4; ++i)
                                  if (s.presenceList[i].state != expected[i] ||
                                      s.presenceList[i].subscriptionState != 2)
                                      return false;
                              return s.presenceList[4].subscriptionState == 0;
                          }))
        << s.presenceList[0].state << s.presenceList[1].state << s.presenceList[2].state
        << s.presenceList[3].state;
    EXPECT_EQ(s.presenceList[4].state, -7);  // refused: no state written
    // A watcher is refused at once, and none of these events reached the host.
    Sipp watcher(kUdp);
    ASSERT_TRUE(watcher.Start("presence-watcher.xml", {}, st.Target()));
    EXPECT_TRUE(watcher.Passed([&] { st.PollOnce(); }));
    // Relies on the event numbers being consecutive: everything from the first to the last named
    // type, both included, belongs to subscriptions. Presence is handled inside the session, so
    // the host must see none of them.
    for (int r : st.results)
        EXPECT_TRUE(TypeOf(r) < sipua::EXOSIP_SUBSCRIPTION_NOANSWER ||
                    TypeOf(r) > sipua::EXOSIP_IN_SUBSCRIPTION_NEW)
            << r;
    // The entries must read 0 as soon as ConnectOff returns, since nothing polls the station
    // afterwards. The agent's result is likewise awaited without a polling callback.
    EXPECT_EQ(0, s.ConnectOff());  // ends the four active subscriptions with Expires 0
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(s.presenceList[i].subscriptionState, 0);
    EXPECT_TRUE(agent.Passed());
}

namespace {

// baresip with its presence module in dir/name: its account callee@127.0.0.1:sipPort and one
// contact (may be empty), running at most seconds, with -e commands.
struct BaresipPresence {
    // Keeps a reference to the scratch directory, which must outlive this object because
    // configuration and log are stored there.
    explicit BaresipPresence(ScratchDir& d) : dir(d) {}
    ScratchDir& dir;
    std::unique_ptr<PeerRunner> peer;
    // Known only after a successful Start, and possibly different after each retry, so addresses
    // must be built from it afterwards.
    uint16_t sipPort = 0;

    // A port another process takes before baresip binds it (its TLS listener takes the SIP
    // port's neighbour) starts it again on new ports.
    bool Start(const std::string& name,
               const std::string& contacts,
               const std::vector<std::string>& extra)
    {
        // A missing program counts as a failure, not as a skipped test.
        if (FindProgram("baresip").empty()) {
            ADD_FAILURE() << MissingPeer("baresip");
            return false;
        }
        std::string error;
        const bool started = RetryWhilePortTaken(
            [&] {
                // StartOnce looks for a port only while this is 0. Without the reset, a retry
                // would keep the port that was just found to be taken.
                sipPort = 0;
                return StartOnce(name, contacts, extra, &error);
            },
            [&] { return peer != nullptr ? peer->Log() : std::string(); });
        // The log tells the retry helper whether a taken port was the cause. There is no runner
        // yet when an attempt fails before the program is launched, hence the test for null.
        if (!started)
            ADD_FAILURE() << error;
        return started;
    }

    bool StartOnce(const std::string& name,
                   const std::string& contacts,
                   const std::vector<std::string>& extra,
                   std::string* error)
    {
        // The port is picked for UDP and must be free for TCP too, because baresip listens on
        // both. If it is not, another is drawn, up to 20 times.
        for (int attempt = 0; attempt < 20 && sipPort == 0; ++attempt) {
            const uint16_t p = PickFreePort(SOCK_DGRAM);
            if (p != 0 && PortRangeIsFree(SOCK_STREAM, p, 1))
                sipPort = p;
        }
        // Four consecutive ports, written into the configuration as an inclusive range: 30000
        // gives 30000 to 30003.
        const uint16_t rtpLo = PickFreePortRange(SOCK_DGRAM, 4);
        if (sipPort == 0 || rtpLo == 0)
            return false;
        // Read afresh on each attempt, because the placeholders are replaced in this copy and the
        // ports differ next time.
        std::string config = ReadText(std::string(SIGNALLING_PEERS_DIR) + "/baresip/config.in");
        if (config.empty())
            return false;
        Replace(&config, "@T@", dir.path());
        Replace(&config, "@NAME@", name);
        Replace(&config, "@SIP_PORT@", std::to_string(sipPort));
        Replace(&config, "@RTP_LO@", std::to_string(rtpLo));
        Replace(&config, "@RTP_HI@", std::to_string(rtpLo + 3));
        config += "module_app\t\tpresence.so\n";
        // The result is not checked: on a retry the directory already exists, and one that could
        // not be created shows up as a failed write just below.
        mkdir(dir.File(name).c_str(), 0700);
        // The account has regint=0, so baresip does not register anywhere and is reached directly
        // at its own port.
        if (!dir.Write(name + "/config", config) ||
            !dir.Write(name + "/accounts",
                       "<sip:callee@127.0.0.1:" + std::to_string(sipPort) +
                           ";transport=udp>;regint=0\n") ||
            !dir.Write(name + "/contacts", contacts))
            return false;
        // The time limit of 15 seconds ends baresip even if the test never gets to stop it. The
        // extra arguments follow the fixed ones.
        std::vector<std::string> argv = {"baresip", "-f", dir.File(name), "-t", "15"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        peer = std::make_unique<PeerRunner>("baresip", dir.File(name + ".log"));
        // A started process is not enough: the SIP port has to be bound before the station
        // subscribes. The error is copied out because the next attempt replaces the runner.
        if (!peer->Start(argv) ||
            !peer->WaitForPort(SOCK_DGRAM, "127.0.0.1", sipPort, kPeerReadyBoundMs)) {
            *error = peer->error;
            return false;
        }
        return true;
    }
};

}  // namespace

TEST(Presence, BaresipNotifiesOpenClosedAndUnknownAndIsRefusedAsWatcher)
{
    // The trace text decides how a run is awaited: null means that the state itself changes, while
    // a text names the log entry to wait for.
    const struct {
        const char* command;
        int32_t state;  // expected; -7 (the sentinel) stays for baresip's "?"
        const char* trace;
    } runs[] = {
        {"/presence_online", kPresenceAvailable, nullptr},
        {"/presence_offline", kPresenceOffline, nullptr},
        {nullptr, -7, "NOTIFY names no known basic state"},
    };
    int index = 0;
    for (const auto& run : runs) {
        SCOPED_TRACE(run.command != nullptr ? run.command : "no command");
        // Created before the station, so that the capture covers the whole life of the session.
        sipsessiontest::TraceCapture trace;
        ScratchDir dir("presence-baresip");
        Sipp registrar(kUdp);
        Station st(kUdp, "studio");
        st.c.sipServer = registrar.HostPort();
        st.c.user = "alice";
        // Each run has its own session, registrar and baresip, so neither a state nor a
        // subscription can carry over from the run before.
        SipSession& s = st.Start();
        // The first run also lists the station as a contact that baresip watches.
        const std::string contacts =
            index == 0 ? "\"station\" <sip:station@" + st.Target() + ">;presence=p2p\n" : "";
        BaresipPresence bare(dir);
        std::vector<std::string> extra;
        if (run.command != nullptr)
            extra = {"-e", run.command};
        ASSERT_TRUE(bare.Start("callee", contacts, extra));
        // Built after Start, since only then is the port final.
        const std::string entity = "callee@127.0.0.1:" + std::to_string(bare.sipPort);
        const char* names[] = {entity.c_str(), nullptr};
        s.SetSubscriptions(names);
        // Without this start value, a run that writes 0 for offline could not be told from one
        // that writes nothing.
        s.presenceList[0].state = -7;
        ASSERT_TRUE(registrar.Start("presence-registrar.xml", {}, "", 1));
        ASSERT_EQ(0, s.Connect());
        EXPECT_EQ(Word(200, sipua::EXOSIP_REGISTRATION_SUCCESS),
                  st.PollForType(sipua::EXOSIP_REGISTRATION_SUCCESS));
        // In the last run the expected state equals the start value, so waiting for it would
        // succeed at once and prove nothing. That run waits for the trace entry instead and then
        // checks that the state was left alone and the subscription is still active.
        if (run.trace == nullptr) {
            EXPECT_TRUE(PollUntil(st, [&] {
                return s.presenceList[0].state == run.state &&
                       s.presenceList[0].subscriptionState == 2;
            })) << s.presenceList[0].state;
        } else {
            EXPECT_TRUE(PollUntil(st, [&] { return trace.Contains(run.trace); }));
            EXPECT_EQ(s.presenceList[0].state, run.state);
            EXPECT_EQ(s.presenceList[0].subscriptionState, 2);
        }
        if (index == 0) {
            EXPECT_TRUE(
                PollUntil(st, [&] { return trace.Contains("watcher's SUBSCRIBE refused (403)"); }));
            // The refusal is traced here before baresip has necessarily handled the answer, so its
            // log gets up to 5 seconds to show the closed subscription before the exact text is
            // checked.
            EXPECT_TRUE(PollUntil(
                st,
                [&] {
                    return bare.peer->Log().find("presence: subscriber closed") !=
                           std::string::npos;
                },
                5000));
            EXPECT_NE(bare.peer->Log().find("subscriber closed <sip:station@" + st.Target() +
                                            ">: 403 Forbidden"),
                      std::string::npos)
                << bare.peer->Log();
        }
        // baresip ends its notifier with a last NOTIFY on the way out: the station answers it.
        kill(bare.peer->pid(), SIGTERM);
        EXPECT_TRUE(PollUntil(
            st, [&] { return !bare.peer->Running(); }, 10000));
        EXPECT_TRUE(bare.peer->Stop(5000)) << bare.peer->error;
        EXPECT_EQ(0, s.ConnectOff());
        // The registrar is judged after ConnectOff, so its result covers the session's end as well
        // as the registration.
        EXPECT_TRUE(registrar.Passed());
        ++index;
    }
}

}  // namespace nat_presence_e2e_test
