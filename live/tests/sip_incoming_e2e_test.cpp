// Incoming calls and registration through CLiveLib's own SIP poll, against sipp: the call harness
// registers at a sipp registrar (or runs without an account) and sipp calls it. The harness's
// incoming-call window is the real one; the harness presses its buttons (ORVACAST_HARNESS_SIP
// pickup=...), and a press reaches CLiveLib as the main window connects it.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <poll.h>
#include <regex>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "free_port.h"
#include "harness_log.h"
#include "peer_runner.h"
#include "sipp_run.h"
#include "stationprofile.h"
#include "udp_loopback.h"

namespace sip_incoming_e2e_test {

namespace {

using Code = std::pair<int, QString>;

// The harness as a SIP station: codec L16, server text `server`, the microphone as given,
// ORVACAST_HARNESS_SIP = options, for `seconds`.
bool StartHarness(PeerRunner& harness,
                  const std::string& server,
                  bool mic,
                  const std::string& options,
                  int seconds)
{
    return harness.Start({LIVE_CALL_HARNESS,
                          std::to_string(kProtocolSip),
                          std::to_string(kCodecL16),
                          server,
                          mic ? "1" : "0",
                          "1000",
                          std::to_string(seconds)},
                         {"QT_QPA_PLATFORM=offscreen",
                          "ORVACAST_TEST_AUDIO=null:hz=1000",
                          "ORVACAST_HARNESS_SIP=rtp=" +
                              std::to_string(PickFreePortRange(SOCK_DGRAM, 4)) + "," + options});
}

// The SIP port the harness printed once it reached state 3; 0 when it did not.
int SipPortOf(const std::string& log)
{
    std::smatch m;
    static const std::regex port("\"sip_port\":([0-9]+)");
    return std::regex_search(log, m, port) ? std::stoi(m[1].str()) : 0;
}

// Waits until `then` appears in the harness's log after `first` (a bound, not a speed check).
bool WaitForAfter(PeerRunner& harness,
                  const std::string& first,
                  const std::string& then,
                  int boundMs)
{
    for (int waited = 0; waited < boundMs; waited += 50) {
        const std::string log = harness.Log();
        const size_t at = log.find(first);
        if (at != std::string::npos && log.find(then, at) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

int SipPort(PeerRunner& harness, int boundMs)
{
    return harness.WaitForLog("\"sip_port\":", boundMs) ? SipPortOf(harness.Log()) : 0;
}

// Datagrams arriving at a socket of the test's own, counted until stopped.
class RtpSink {
public:
    RtpSink()
    {
        fd_ = OpenLoopbackUdp(&port);
        thread_ = std::thread([this] {
            uint8_t buffer[2048];
            while (!stop_.load()) {
                pollfd p{fd_, POLLIN, 0};
                if (poll(&p, 1, 50) > 0 && recv(fd_, buffer, sizeof buffer, 0) >= 12)
                    count.fetch_add(1);
            }
        });
    }
    ~RtpSink()
    {
        stop_.store(true);
        thread_.join();
        close(fd_);
    }
    int port = 0;
    std::atomic<int> count{0};

private:
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class SipIncoming : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(RequirePeer("sipp"));
        ASSERT_TRUE(dir_.ok()) << dir_.error;
    }
    // A sipp registrar that challenges and then answers status; true once it listens.
    bool StartRegistrar(const char* status, bool trace = false)
    {
        registrar_.traceMessages = trace;
        return registrar_.Start("host-registrar.xml",
                                {{"@STATUS@", status}, {"@HOLD@", "60000"}},
                                "",
                                {"-m", "1"}) &&
               registrar_.peer->WaitForPort(
                   SOCK_DGRAM, "127.0.0.1", registrar_.port, kPeerReadyBoundMs);
    }
    // The harness options of an account at that registrar.
    std::string Account() const
    {
        return "registrar=127.0.0.1:" + std::to_string(registrar_.port) +
               ",user=station,password=secret";
    }
    void TearDown() override
    {
        if (registrar_.peer != nullptr)
            registrar_.peer->Stop(5000);
    }

    ScratchDir dir_{"sip-incoming"};
    SippRun registrar_{dir_, "registrar"};
};

// --- registration ---

struct RegistrarCase {
    const char* name;
    const char* status;      // what the registrar answers the challenged REGISTER
    std::vector<int> codes;  // expected in this order among the harness's codes
};

class SipRegistrar : public SipIncoming, public testing::WithParamInterface<RegistrarCase> {};

TEST_P(SipRegistrar, AnswerBecomesCodes)
{
    const RegistrarCase& c = GetParam();
    SippRun registrar(dir_, "registrar");
    ASSERT_TRUE(registrar.Start(
        "host-registrar.xml", {{"@STATUS@", c.status}, {"@HOLD@", "20000"}}, "", {"-m", "1"}))
        << registrar.error;
    ASSERT_TRUE(
        registrar.peer->WaitForPort(SOCK_DGRAM, "127.0.0.1", registrar.port, kPeerReadyBoundMs))
        << registrar.peer->error;
    PeerRunner harness("harness", dir_.File("harness.log"));
    ASSERT_TRUE(StartHarness(harness,
                             "studio@127.0.0.1",
                             false,
                             "registrar=127.0.0.1:" + std::to_string(registrar.port) +
                                 ",user=station,password=secret",
                             3))
        << harness.error;
    ASSERT_TRUE(harness.WaitForExit(30000)) << harness.error;
    registrar.peer->Stop(5000);
    const HarnessLog log = ReadHarnessLog(harness.logPath());
    SCOPED_TRACE("harness log:\n" + harness.Log());
    std::vector<int> codes;
    for (const Code& k : log.CodeTexts())
        if (std::find(c.codes.begin(), c.codes.end(), k.first) != c.codes.end())
            codes.push_back(k.first);
    EXPECT_EQ(c.codes, codes);
}

INSTANTIATE_TEST_SUITE_P(
    Host,
    SipRegistrar,
    testing::Values(RegistrarCase{"Ok", "200 OK", {201, 2}},
                    RegistrarCase{"Forbidden", "403 Forbidden", {201, 3}},
                    RegistrarCase{"ServerError", "500 Server Internal Error", {201, 18}}),
    [](const testing::TestParamInfo<RegistrarCase>& i) { return std::string(i.param.name); });

// A registrar that never answers: after the 10 s limit (a 1 s poll period here, so ten polls)
// "cannot register", once; with IPv6 on, first "reconnect without IPv6".
TEST_F(SipIncoming, SilentRegistrarTimesOut)
{
    int port = 0;
    const int silent = OpenLoopbackUdp(&port);
    ASSERT_GE(silent, 0);
    for (const char* ipv6 : {"0", "1"}) {
        PeerRunner harness(std::string("harness-ipv6-") + ipv6,
                           dir_.File(std::string("harness-ipv6-") + ipv6 + ".log"));
        ASSERT_TRUE(StartHarness(harness,
                                 "studio@127.0.0.1",
                                 false,
                                 "registrar=127.0.0.1:" + std::to_string(port) +
                                     ",user=station,password=secret,poll=1000,ipv6=" + ipv6,
                                 3))
            << harness.error;
        ASSERT_TRUE(harness.WaitForExit(30000)) << harness.error;
        SCOPED_TRACE("harness log:\n" + harness.Log());
        std::vector<int> codes;
        for (const Code& k : ReadHarnessLog(harness.logPath()).CodeTexts())
            if (k.first >= 180 && k.first <= 182)
                codes.push_back(k.first);
        EXPECT_EQ(std::string(ipv6) == "1" ? std::vector<int>{180} : std::vector<int>{182}, codes);
    }
    close(silent);
}

// "waitforcall": registered with the microphone on, the station turns the microphone off and
// waits; the registration stays (no REGISTER with expiry 0), and a later call rings. The user
// rejects it: the caller gets 603.
TEST_F(SipIncoming, WaitForCallKeepsTheRegistrationAndRejectSends603)
{
    SippRun registrar(dir_, "registrar");
    registrar.traceMessages = true;
    ASSERT_TRUE(registrar.Start(
        "host-registrar.xml", {{"@STATUS@", "200 OK"}, {"@HOLD@", "60000"}}, "", {"-m", "1"}))
        << registrar.error;
    ASSERT_TRUE(
        registrar.peer->WaitForPort(SOCK_DGRAM, "127.0.0.1", registrar.port, kPeerReadyBoundMs))
        << registrar.peer->error;
    PeerRunner harness("harness", dir_.File("harness.log"));
    ASSERT_TRUE(StartHarness(harness,
                             "waitforcall",
                             true,
                             "registrar=127.0.0.1:" + std::to_string(registrar.port) +
                                 ",user=station,password=secret,pickup=reject",
                             60))
        << harness.error;
    // The microphone goes off on code 23; then five seconds without an un-REGISTER.
    ASSERT_TRUE(harness.WaitForLog("{\"code\":23,", 20000)) << harness.Log();
    ASSERT_TRUE(WaitForAfter(harness, "{\"code\":23,", "{\"mic\":", 10000)) << harness.Log();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const std::string messages = SippMessages(dir_, "registrar");
    ASSERT_NE(std::string::npos, messages.find("REGISTER ")) << "no message trace";
    static const std::regex unregister("(Expires: *0\\b|expires=0\\b)", std::regex::icase);
    EXPECT_FALSE(std::regex_search(messages, unregister)) << "the station un-registered:\n"
                                                          << messages;

    const int station = SipPortOf(harness.Log());
    ASSERT_NE(0, station);
    SippRun caller(dir_, "caller");
    caller.traceMessages = true;
    ASSERT_TRUE(caller.Start("call-uac-offer.xml",
                             {{"@FROM@", "\"Caller\""},
                              {"@SDP@",
                               "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\n"
                               "t=0 0\r\nm=audio 40000 RTP/AVP 96\r\n"
                               "a=rtpmap:96 L16/48000/2\r\n"},
                              {"@HOLD@", "500"}},
                             "127.0.0.1:" + std::to_string(station),
                             {"-m", "1", "-timeout", "30s", "-timeout_error"}))
        << caller.error;
    EXPECT_TRUE(caller.Passed(40000)) << caller.error << "\nharness:\n" << harness.Log();
    EXPECT_NE(std::string::npos, SippMessages(dir_, "caller").find("SIP/2.0 603"))
        << SippMessages(dir_, "caller");
    EXPECT_TRUE(harness.Stop(10000)) << harness.error;

    const HarnessLog log = ReadHarnessLog(harness.logPath());
    SCOPED_TRACE("harness log:\n" + harness.Log());
    const std::vector<Code> codes = log.CodeTexts();
    // Registered: the registering text ends (110, empty) and "connected" follows.
    const auto connected =
        std::find_if(codes.begin(), codes.end(), [](const Code& k) { return k.first == 2; });
    ASSERT_NE(codes.end(), connected);
    ASSERT_NE(codes.begin(), connected);
    EXPECT_EQ(Code(110, QString()), *(connected - 1));
    EXPECT_TRUE(log.SawCode(23));
    EXPECT_TRUE(log.SawCode(53)) << "the later call did not ring";
    EXPECT_NE(std::string::npos, harness.Log().find("{\"press\":\"reject\"}"));
}

// A call taken at the window: 180 while it rings, the ringing text every fifth poll, 200 with
// the port the media socket bound, RTP to the caller's port, ACK (code 4, state 10); the caller's
// BYE closes it (code 101, state 3) and the window is gone.
TEST_F(SipIncoming, PickupStreamsAndByeCloses)
{
    ASSERT_TRUE(StartRegistrar("200 OK", true)) << registrar_.error;
    PeerRunner harness("harness", dir_.File("harness.log"));
    ASSERT_TRUE(StartHarness(harness, "waitforcall", false, Account() + ",pickup=1200", 15))
        << harness.error;
    const int station = SipPort(harness, kPeerReadyBoundMs);
    ASSERT_NE(0, station) << harness.Log();
    RtpSink sink;
    ASSERT_NE(0, sink.port);
    SippRun caller(dir_, "caller");
    caller.traceMessages = true;
    ASSERT_TRUE(caller.Start("flood-call.xml",
                             {{"@PT@", "96"},
                              {"@RTPMAP@", "L16/48000/2"},
                              {"@RTP_PORT@", std::to_string(sink.port)},
                              {"@HOLD@", "2000"}},
                             "127.0.0.1:" + std::to_string(station),
                             {"-m", "1", "-timeout", "30s", "-timeout_error"}))
        << caller.error;
    EXPECT_TRUE(caller.Passed(40000)) << caller.error << "\nharness:\n" << harness.Log();
    ASSERT_TRUE(WaitForAfter(harness, "{\"code\":101,", "{\"state\":3}", 10000)) << harness.Log();
    ASSERT_TRUE(harness.WaitForLog("{\"call_window\":", 10000)) << harness.Log();
    EXPECT_TRUE(harness.Stop(10000)) << harness.error;

    const std::string messages = SippMessages(dir_, "caller");
    const HarnessLog log = ReadHarnessLog(harness.logPath());
    SCOPED_TRACE("harness log:\n" + harness.Log());
    EXPECT_NE(std::string::npos, messages.find("SIP/2.0 180")) << messages;
    const std::vector<int> codes = log.Codes();
    const auto announced = std::find(codes.begin(), codes.end(), 53);
    ASSERT_NE(codes.end(), announced);
    // 1.2 s of ringing at a 100 ms poll: two more ringing texts after the announcement.
    EXPECT_GE(std::count(announced, codes.end(), 1), 2);
    EXPECT_NE(codes.end(), std::find(announced, codes.end(), 4));
    EXPECT_TRUE(log.SawState(10));
    const QJsonObject* take = log.First("take");
    ASSERT_NE(nullptr, take);
    EXPECT_EQ(QString(), take->value(QLatin1String("take")).toString());
    // The answer's port is the media socket's.
    const QJsonObject* negotiated = log.First("negotiated");
    ASSERT_NE(nullptr, negotiated);
    const int local = negotiated->value(QLatin1String("local_port")).toInt();
    EXPECT_NE(0, local);
    std::smatch m;
    static const std::regex answerPort("SIP/2\\.0 200 OK[\\s\\S]*?m=audio ([0-9]+)");
    ASSERT_TRUE(std::regex_search(messages, m, answerPort)) << messages;
    EXPECT_EQ(local, std::stoi(m[1].str()));
    EXPECT_GT(sink.count.load(), 0) << "no RTP reached the caller's port";
    // Closed: back to registered, window gone.
    const std::vector<double> states = log.Values("state");
    const auto streaming = std::find(states.begin(), states.end(), 10.0);
    ASSERT_NE(states.end(), streaming);
    EXPECT_NE(states.end(), std::find(streaming, states.end(), 3.0));
    const QJsonObject* window = log.First("call_window");
    ASSERT_NE(nullptr, window);
    EXPECT_FALSE(window->value(QLatin1String("call_window")).toBool());
}

// A waiting station lets its RTP port go when a call ends. Another program that bound it then
// (a second instance does, by default) used to leave the next call taken and shown streaming
// with no socket for its audio. The station checks its port when a call comes: the call is
// refused (500) and never announced, and code 43 names the port. Once the port is free again,
// the next call rings and streams.
TEST_F(SipIncoming, TakenMediaPortRefusesTheCallAndNamesThePort)
{
    ASSERT_TRUE(StartRegistrar("200 OK")) << registrar_.error;
    const int rtp = PickFreePortRange(SOCK_DGRAM, 4);
    ASSERT_NE(0, rtp);
    PeerRunner harness("harness", dir_.File("harness.log"));
    ASSERT_TRUE(StartHarness(harness,
                             "waitforcall",
                             false,
                             Account() + ",rtp=" + std::to_string(rtp) + ",pickup=300",
                             60))
        << harness.error;
    const int station = SipPort(harness, kPeerReadyBoundMs);
    ASSERT_NE(0, station) << harness.Log();
    // One call from sipp: flood-call.xml takes the call and holds it 1 s, call-uac-offer.xml
    // also takes a refusal. The messages sipp saw, and its error.
    const auto call = [&](const std::string& name, const char* scenario, bool* passed) {
        SippRun caller(dir_, name);
        caller.traceMessages = true;
        *passed = caller.Start(scenario,
                               {{"@PT@", "96"},
                                {"@RTPMAP@", "L16/48000/2"},
                                {"@RTP_PORT@", std::to_string(PickFreePort(SOCK_DGRAM))},
                                {"@FROM@", "\"Caller\""},
                                {"@SDP@",
                                 "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\n"
                                 "t=0 0\r\nm=audio 40000 RTP/AVP 96\r\n"
                                 "a=rtpmap:96 L16/48000/2\r\n"},
                                {"@HOLD@", "1000"}},
                               "127.0.0.1:" + std::to_string(station),
                               {"-m", "1", "-timeout", "30s", "-timeout_error"}) &&
                  caller.Passed(40000);
        return SippMessages(dir_, name) + caller.error;
    };
    bool passed = false;
    const std::string first = call("first", "flood-call.xml", &passed);
    ASSERT_TRUE(passed) << first << harness.Log();
    // The call closed and the microphone off: the media socket is closed, the port free.
    ASSERT_TRUE(WaitForAfter(harness, "{\"state\":10}", "{\"mic\":", 10000)) << harness.Log();

    // Another program takes the port while the station waits.
    const int holder = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = htons(uint16_t(rtp));
    ASSERT_EQ(0, bind(holder, reinterpret_cast<sockaddr*>(&at), sizeof(at)))
        << "the station still holds port " << rtp;
    const std::string refused = call("taken", "call-uac-offer.xml", &passed);
    EXPECT_TRUE(passed) << refused;
    EXPECT_NE(std::string::npos, refused.find("SIP/2.0 500")) << refused;
    EXPECT_EQ(std::string::npos, refused.find("SIP/2.0 200")) << refused;
    ASSERT_TRUE(harness.WaitForLog("{\"code\":43,", 10000)) << harness.Log();
    uint8_t datagram[64];
    EXPECT_EQ(-1, recv(holder, datagram, sizeof datagram, MSG_DONTWAIT)) << "audio reached it";
    close(holder);

    const std::string third = call("third", "flood-call.xml", &passed);
    EXPECT_TRUE(passed) << third;
    EXPECT_TRUE(harness.Stop(10000)) << harness.error;
    const HarnessLog log = ReadHarnessLog(harness.logPath());
    SCOPED_TRACE("harness log:\n" + harness.Log());
    const std::vector<Code> codes = log.CodeTexts();
    // Code 43: the call ended untaken, the text naming the port; 53: a call rings.
    const auto box =
        std::find_if(codes.begin(), codes.end(), [](const Code& k) { return k.first == 43; });
    ASSERT_NE(codes.end(), box);
    EXPECT_TRUE(box->second.contains(QString::number(rtp))) << box->second.toStdString();
    // Two calls rang and streamed, the refused one neither.
    EXPECT_EQ(
        2, std::count_if(codes.begin(), codes.end(), [](const Code& k) { return k.first == 53; }));
    const std::vector<double> states = log.Values("state");
    EXPECT_EQ(2, std::count(states.begin(), states.end(), 10.0));
}

// The caller gives up while it rings: code 0, the window withdrawn.
TEST_F(SipIncoming, CancelBeforePickupWithdrawsTheWindow)
{
    ASSERT_TRUE(StartRegistrar("200 OK")) << registrar_.error;
    PeerRunner harness("harness", dir_.File("harness.log"));
    ASSERT_TRUE(StartHarness(harness, "waitforcall", false, Account() + ",pickup=none", 15))
        << harness.error;
    const int station = SipPort(harness, kPeerReadyBoundMs);
    ASSERT_NE(0, station) << harness.Log();
    SippRun caller(dir_, "caller");
    ASSERT_TRUE(caller.Start("call-uac-cancel.xml",
                             {},
                             "127.0.0.1:" + std::to_string(station),
                             {"-m", "1", "-timeout", "30s", "-timeout_error"}))
        << caller.error;
    EXPECT_TRUE(caller.Passed(40000)) << caller.error << "\nharness:\n" << harness.Log();
    ASSERT_TRUE(harness.WaitForLog("{\"call_window\":", 10000)) << harness.Log();
    EXPECT_TRUE(harness.Stop(10000)) << harness.error;
    const HarnessLog log = ReadHarnessLog(harness.logPath());
    SCOPED_TRACE("harness log:\n" + harness.Log());
    const std::vector<int> codes = log.Codes();
    const auto announced = std::find(codes.begin(), codes.end(), 53);
    ASSERT_NE(codes.end(), announced);
    EXPECT_NE(codes.end(), std::find(announced, codes.end(), 0));
    EXPECT_FALSE(log.SawState(10));
    const QJsonObject* window = log.First("call_window");
    ASSERT_NE(nullptr, window);
    EXPECT_FALSE(window->value(QLatin1String("call_window")).toBool());
}

}  // namespace

}  // namespace sip_incoming_e2e_test
