// Call control of CLiveLib on loopback: what the connect and microphone buttons return, the
// call states and status codes they leave, the sockets they open, with a recording engine, the
// stepped test audio device and a scripted name resolver.
#include <algorithm>
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "appcore.h"
#include "backends/null/nullaudio.h"
#include "clivelib.h"
#include "free_port.h"
#include "qt_printers.h"
#include "recording_engine.h"
#include "resolve.h"
#include "timerthread.h"

namespace call_test {

namespace {

// One log for the call-control table and the notify hook, so a test can check the order between
// the two. It is global because the table's entries capture nothing and can reach only globals.
// SetUp empties it, since it outlives each test's CLiveLib.
std::vector<std::string> g_callCalls;
// What the recorded connectOn returns: 0 is success, and a negative value becomes an error text on
// the way back through Connect. SetUp puts it back to 0, so a failure set by one test does not
// reach the next.
int32_t g_connectResult = 0;

// The entries are matched by position, so their order must follow the declaration of
// CallControlCalls. Two of them answer without a log entry, the three-string call with -1 and the
// presence call with 0; a test that compares the whole log never sees them.
const CallControlCalls kRecordingCalls = {
    [](EngineHandle*) -> int32_t {
        g_callCalls.push_back("connectOn");
        return g_connectResult;
    },
    [](EngineHandle*) { g_callCalls.push_back("connectOff"); },
    [](EngineHandle*) -> int32_t {
        g_callCalls.push_back("takeCall");
        return 0;
    },
    [](EngineHandle*) { g_callCalls.push_back("callDismiss"); },
    [](EngineHandle*) { g_callCalls.push_back("callTerminate"); },
    [](EngineHandle*) -> int32_t {
        g_callCalls.push_back("register");
        return 0;
    },
    [](EngineHandle*, char*, char*, char*) -> int32_t { return -1; },
    [](EngineHandle*, presence**) -> int32_t { return 0; },
    [](EngineHandle*, int32_t status) {
        g_callCalls.push_back("callRefuse " + std::to_string(status));
    },
    nullptr,
};

// Answers lookups from a fixed script, without network access. Host and SRV lookups share one
// counter, so a test can tell a text refused before the lookup (0 queries) from a name that was
// looked up and not found (1 query).
class ScriptedResolver : public ServerResolver {
public:
    QList<QHostAddress> LookupHost(const QString& name) override
    {
        ++queries;
        // Runs inside the lookup, before its answer, so a test can act while Connect is still
        // waiting for the name.
        if (during)
            during();
        // The one name that resolves. Any other gives an empty list, which Connect reports as a
        // server not found.
        if (name == QLatin1String("studio.test"))
            return {QHostAddress("127.0.0.1")};
        return {};
    }
    // SRV lookups fail by giving a default answer, but they still count:
    // "SRV:_x._udp.nowhere.invalid" costs one query, while a bare "SRV:" is refused with none.
    SrvAnswer LookupSrv(const QString&) override
    {
        ++queries;
        return {};
    }
    int queries = 0;
    std::function<void()> during;
};

// A fresh CLiveLib for each test, with engine, call control, resolver, audio and addresses
// replaced. The member order matters: lib_ is declared last, so it is destroyed before the
// resolver it was given and before the settings store.
class CallTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_callCalls.clear();
        g_connectResult = 0;
        lib_ = std::make_unique<CLiveLib>();
        // Stopped and joined before anything is replaced, so the worker does not run beside the
        // test. Changes then come from the test's own calls, which is what lets the LED test count
        // signals exactly.
        lib_->workerThread->stop();
        lib_->workerThread->wait();
        lib_->SetEngineCalls(RecordingEngineCalls());
        lib_->SetCallControlCalls(&kRecordingCalls);
        lib_->SetResolver(&resolver_);
        lib_->bindAddress4 = QHostAddress(QStringLiteral("127.0.0.1"));
        lib_->bindAddress6 = QHostAddress(QStringLiteral("::1"));
        // A fixed loopback address makes the result independent of the network interfaces of the
        // machine that runs the tests.
        lib_->localAddressSource = [] { return QList<QHostAddress>{QHostAddress("127.0.0.1")}; };
        NullAudioConfig audio;
        audio.stepped = true;
        lib_->UseTestAudio(&audio);
        // Notifications go into the same log as the engine calls, as "notify" and the kind, so
        // that a hang-up can be checked as connectOff followed by notify0.
        lib_->notify = [](int kind, const QString&, int) {
            g_callCalls.push_back("notify" + std::to_string(kind));
        };
    }
    // Hangs up first, because many tests end with the call still up. Other tests are idle by then,
    // so Connect(false) must also work with nothing connected. The explicit reset ends the library
    // while the resolver and the settings are still alive.
    void TearDown() override
    {
        lib_->Connect(false);
        lib_.reset();
    }
    // Makes a station the current one and leaves it unconnected. The name "Studio" is what error
    // texts show, and the user "reporter" is what the SIP test for calling yourself relies on. May
    // be called again within a test, after a hang-up.
    void Select(int32_t protocol, const std::string& server, int codec = kCodecL16)
    {
        StationProfile p;
        ClearStationProfile(&p, 0);
        CopyBoundedString(p.name, "Studio");
        CopyBoundedString(p.server, server.c_str());
        CopyBoundedString(p.user, "reporter");
        CopyBoundedString(p.password, "pw");
        p.protocol = protocol;
        p.codec = uint8_t(codec);
        p.channels = 2;
        p.sampleRate = 48000;
        p.bitrate = 64000;
        lib_->NewProfile(&p);
        lib_->StartEngine(0);
        // What the engine's NewProfile copies (the recording engine copies nothing).
        EngineConfig* c = lib_->Config();
        // The texts are taken from currentProfile and not from p, which is gone when Select
        // returns. A test that needs another protocol or server in the configuration must set it
        // after Select, or this overwrites it.
        c->protocol = protocol;
        c->server = lib_->currentProfile.server;
        c->user = lib_->currentProfile.user;
        c->password = lib_->currentProfile.password;
    }
    static std::vector<int> Codes(const QSignalSpy& spy)
    {
        // UpdateCall carries the text first and the code second, hence index 1. The codes keep the
        // order in which they were emitted.
        std::vector<int> codes;
        for (const QList<QVariant>& a : spy)
            codes.push_back(a.at(1).toInt());
        return codes;
    }
    int32_t State() const { return lib_->callState.load(); }

    ScopedSettingsStore store_;
    ScriptedResolver resolver_;
    std::unique_ptr<CLiveLib> lib_;
};

// "%P" in a server text stands for a free port.
struct ConnectCase {
    // Also the suffix of the generated test name, so it must be unique within the table and hold
    // only letters, digits and underscores.
    const char* name;
    int32_t protocol;
    const char* server;
    // The exact return value of Connect(true); empty means that the connect succeeded.
    const char* text;  // "%P" likewise
    // The call state right after Connect(true): 1 after a failed connect, 9 when listening, 10
    // when sending.
    int32_t state;
    std::vector<int> codes;
    // Host and SRV lookups together, so 0 shows that the text was a literal address or was refused
    // before a lookup.
    int dnsQueries;
};

class ConnectTable : public CallTest, public testing::WithParamInterface<ConnectCase> {};

std::string Fill(std::string s, int port)
{
    // Only the first "%P" is replaced: ":%P" with port 5004 gives ":5004". A text without it comes
    // back unchanged, so the cases with a fixed port or a fixed error pass through the same call.
    const size_t at = s.find("%P");
    if (at != std::string::npos)
        s.replace(at, 2, std::to_string(port));
    return s;
}

TEST_P(ConnectTable, TextStateAndCodes)
{
    const ConnectCase& c = GetParam();
    // One port serves both the server text and the expected text, so an error that quotes the port
    // would match too.
    const int port = PickFreePort(SOCK_DGRAM);
    Select(c.protocol, Fill(c.server, port));
    // Attached after Select, so only codes emitted by the connect are compared.
    QSignalSpy calls(lib_.get(), &CLiveLib::UpdateCall);
    EXPECT_EQ(QString::fromStdString(Fill(c.text, port)), lib_->Connect(true));
    EXPECT_EQ(c.state, State());
    EXPECT_EQ(c.codes, Codes(calls));
    EXPECT_EQ(c.dnsQueries, resolver_.queries);
    // Nothing is ever bound to port 0 or sends to a null address.
    for (const auto& e : lib_->mediaSockets) {
        // These loops also run for the failed cases, where there may be no socket to look at. A
        // listener has a socket but no peer yet, so only its local port is checked.
        EXPECT_NE(0, e->socket->LocalPort());
        for (const UdpPeer& p : e->peers) {
            EXPECT_FALSE(p.address.isNull());
            EXPECT_NE(0, p.port);
        }
    }
    // A hang-up has to lead back to idle from each outcome in the table, including a failed
    // connect that left state 1.
    lib_->Connect(false);
    EXPECT_EQ(0, State());
    EXPECT_TRUE(lib_->mediaSockets.empty());
}

// Shows the station's name as set by Select, not the server text that failed.
const char kNotFound[] = "Can not find server: Studio";

// The columns are name, protocol, server, returned text, state, codes and queries. A server text
// that starts with a colon means listening, and the error then quotes the port as typed, so ":"
// alone leaves two spaces in the message. A sender on the library's own sockets emits 50 and then
// 2; listeners and the engine-owned SRT calls emit 2 alone. A bad port or bracket costs no lookup,
// but "a:b:c" is looked up once before it fails.
INSTANTIATE_TEST_SUITE_P(
    Rtp,
    ConnectTable,
    testing::Values(
        ConnectCase{"ListenOnPort", kProtocolRtp, ":%P", "", 9, {2}, 0},
        ConnectCase{"ListenAvRtp", kProtocolAvRtp, ":%P", "", 9, {2}, 0},
        ConnectCase{
            "ListenColonOnly", kProtocolRtp, ":", "Can not open port  for listening", 1, {}, 0},
        ConnectCase{
            "ListenPortZero", kProtocolRtp, ":0", "Can not open port 0 for listening", 1, {}, 0},
        ConnectCase{"ListenPortTooLarge",
                    kProtocolRtp,
                    ":65536",
                    "Can not open port 65536 for listening",
                    1,
                    {},
                    0},
        ConnectCase{"ListenPortText",
                    kProtocolRtp,
                    ":abc",
                    "Can not open port abc for listening",
                    1,
                    {},
                    0},
        ConnectCase{"SendToLiteral", kProtocolRtp, "127.0.0.1:%P", "", 10, {50, 2}, 0},
        ConnectCase{"SendToName", kProtocolRtp, "studio.test:%P", "", 10, {50, 2}, 1},
        ConnectCase{"SendAvRtp", kProtocolAvRtp, "127.0.0.1:%P", "", 10, {50, 2}, 0},
        ConnectCase{"MulticastSourceToLiteral",
                    kProtocolMulticastSource,
                    "127.0.0.1:%P",
                    "",
                    10,
                    {50, 2},
                    0},
        ConnectCase{"UnknownName", kProtocolRtp, "nowhere.test:5004", kNotFound, 1, {}, 1},
        ConnectCase{"BadBracket", kProtocolRtp, "[zz]:5004", kNotFound, 1, {}, 0},
        ConnectCase{"BracketPortTooLarge", kProtocolRtp, "[::1]:99999", kNotFound, 1, {}, 0},
        ConnectCase{"PortZero", kProtocolRtp, "127.0.0.1:0", kNotFound, 1, {}, 0},
        ConnectCase{"SrvEmpty", kProtocolRtp, "SRV:", kNotFound, 1, {}, 0},
        ConnectCase{"SrvFails", kProtocolRtp, "SRV:_x._udp.nowhere.invalid", kNotFound, 1, {}, 1},
        ConnectCase{"ThreeParts", kProtocolRtp, "a:b:c", kNotFound, 1, {}, 1},
        ConnectCase{"ControlCharacters", kProtocolRtp, "studio\x01.test", kNotFound, 1, {}, 0},
        ConnectCase{"MulticastNotAGroup",
                    kProtocolMulticastReceiver,
                    "127.0.0.1:%P",
                    "Can not join multicast group ",
                    1,
                    {},
                    0},
        ConnectCase{"EngineOwnedSender", kProtocolSrtSend, "127.0.0.1:%P", "", 10, {2}, 0},
        ConnectCase{"EngineOwnedListener", kProtocolSrtReceive, "127.0.0.1:%P", "", 9, {2}, 0}),
    [](const testing::TestParamInfo<ConnectCase>& i) { return std::string(i.param.name); });

TEST_F(CallTest, EmptyServerIsRefusedBeforeAnything)
{
    Select(kProtocolRtp, "");
    EXPECT_EQ(QStringLiteral("No server address filled in.\nPlease fill in the URL or ip-address "
                             "at the server field."),
              lib_->Connect(true));
    // Still 0 and not the 1 of a failed connect: the refusal comes before the call state is
    // touched.
    EXPECT_EQ(0, State());
}

TEST_F(CallTest, OverlongNameIsNotFound)
{
    // The profile's server field is bounded: the over-long text comes through the config.
    Select(kProtocolRtp, "x");
    // Far beyond the 253 characters a DNS name may have. The port is valid, so the length of the
    // name is what makes this fail, and the query count below shows that the resolver was not
    // asked.
    const QByteArray text = QByteArray(4096, 'a') + ":5004";
    lib_->Config()->server = text.constData();
    lib_->Config()->profile = &lib_->currentProfile;
    EXPECT_EQ(QString::fromLatin1(kNotFound), lib_->Connect(true));
    EXPECT_EQ(0, resolver_.queries);
}

TEST_F(CallTest, SenderPortStartsAtRemotePortAndStepsByFour)
{
    // Eight free ports in a row, so that both the first candidate, remote, and the next one,
    // remote + 4, lie within the range that was checked.
    const uint16_t remote = PickFreePortRange(SOCK_DGRAM, 8);
    net::UdpSocket busy;
    // 0x7f000001 is 127.0.0.1. The exclusive bind takes the first local port the sender tries and
    // forces it one step further.
    ASSERT_EQ(net::kUdpOk,
              busy.Open(net::SocketAddress::Ipv4(0x7f000001, remote),
                        net::UdpShareMode::kDontShareAddress));
    Select(kProtocolRtp, "127.0.0.1:" + std::to_string(remote));
    EXPECT_EQ(QString(), lib_->Connect(true));
    ASSERT_EQ(1u, lib_->mediaSockets.size());
    EXPECT_EQ(remote + 4, lib_->mediaSockets[0]->socket->LocalPort());
    ASSERT_EQ(1u, lib_->mediaSockets[0]->peers.size());
    // Only the local port moves; packets still go to the port named in the server text. With
    // remote 6000 the call sends from 6004 to 6000.
    EXPECT_EQ(remote, lib_->mediaSockets[0]->peers[0].port);
}

TEST_F(CallTest, AvRtpSecondSocketSendsTwoPortsUp)
{
    const uint16_t remote = PickFreePortRange(SOCK_DGRAM, 4);
    Select(kProtocolAvRtp, "127.0.0.1:" + std::to_string(remote));
    EXPECT_EQ(QString(), lib_->Connect(true));
    // AVRTP keeps its second socket in a list of its own, apart from mediaSockets, and that
    // socket's peer is two ports above the one in the server text.
    ASSERT_EQ(1u, lib_->extraSockets.size());
    ASSERT_EQ(1u, lib_->extraSockets[0]->peers.size());
    EXPECT_EQ(remote + 2, lib_->extraSockets[0]->peers[0].port);
}

TEST_F(CallTest, ListeningBindsIpv4ThenIpv6)
{
    const uint16_t port = PickFreePort(SOCK_DGRAM);
    Select(kProtocolAvRtp, ":" + std::to_string(port));
    EXPECT_EQ(QString(), lib_->Connect(true));
    // At least one and not exactly two, because the IPv6 socket may be missing on a machine
    // without IPv6. The IPv4 socket has to be the first in either case.
    ASSERT_GE(lib_->mediaSockets.size(), 1u);
    EXPECT_EQ(AF_INET, lib_->mediaSockets[0]->socket->family());
    // A listener starts without a peer and must take it from what arrives, so learning has to be
    // on as soon as the connect returns.
    EXPECT_TRUE(lib_->peerLearning.load());
    // A second instance on the same port cannot share it.
    net::UdpSocket other;
    EXPECT_NE(net::kUdpOk,
              other.Open(net::SocketAddress::Ipv4(0x7f000001, port),
                         net::UdpShareMode::kDontShareAddress));
}

TEST_F(CallTest, ErrorOfEngineConnectIsTranslated)
{
    // SRT leaves its sockets to the engine, so the result of connectOn decides the connect, and -6
    // must come back as text with the station's name.
    g_connectResult = -6;
    Select(kProtocolSrtSend, "127.0.0.1:5004");
    EXPECT_EQ(QStringLiteral("No response from server: Studio"), lib_->Connect(true));
}

struct ErrorTextCase {
    const char* name;
    int32_t protocol;
    int code;
    const char* text;
};
class ErrorTexts : public CallTest, public testing::WithParamInterface<ErrorTextCase> {};

TEST_P(ErrorTexts, Table)
{
    // No station is selected here: the text depends only on the protocol in the configuration, the
    // code and the name passed in.
    lib_->Config()->protocol = GetParam().protocol;
    EXPECT_EQ(QString::fromUtf8(GetParam().text), lib_->ConnectErrorText(GetParam().code, "S"));
}

// The protocol picks the set of texts before the code does. Code -8 is "Codec busy." for protocol
// 32 but the general "Connect error: -8" for protocol 0, and -19 is "Unsupported settings." for 0
// but the general text for 32.
INSTANTIATE_TEST_SUITE_P(
    Codes,
    ErrorTexts,
    testing::Values(ErrorTextCase{"Unsupported", 0, -19, "Unsupported settings."},
                    ErrorTextCase{"Metadata", 2, -16, "Error in metadata."},
                    ErrorTextCase{"Memory", 0, -15, "Not enough memory."},
                    ErrorTextCase{"Logon14", 0, -14, "Can not logon to: S\nError nr:-14"},
                    ErrorTextCase{"Logon13", 2, -13, "Can not logon to: S\nError nr:-13"},
                    ErrorTextCase{"WrongParameter", 0, -11, "Wrong parameter in server settings."},
                    ErrorTextCase{"StreamingOther", 0, -8, "Connect error: -8"},
                    ErrorTextCase{"Busy", 32, -8, "Codec busy."},
                    ErrorTextCase{"Refused", 34, -7, "Codec refused."},
                    ErrorTextCase{"NoResponse", 34, -6, "No response from server: S"},
                    ErrorTextCase{"Register",
                                  34,
                                  -5,
                                  "Can not Register to SIP server.\nUsername or password wrong ?"},
                    ErrorTextCase{"NoAnswer", 37, -4, "No answer."},
                    ErrorTextCase{"Other", 32, -19, "Connect error: -19"}),
    [](const testing::TestParamInfo<ErrorTextCase>& i) { return std::string(i.param.name); });

// A name holding "%1" or "%2" is shown as it is: every placeholder is filled in one pass.
TEST_F(CallTest, NamesWithPercentSignsStayAsTheyAre)
{
    // If the name were filled in first and the number by a second arg(), the "%1" inside the name
    // would take the number, giving "S -13 %2" and leaving the real placeholder unfilled.
    lib_->Config()->protocol = kProtocolIcecast;
    EXPECT_EQ(QStringLiteral("Can not logon to: S %1 %2\nError nr:-13"),
              lib_->ConnectErrorText(-13, "S %1 %2"));
    EXPECT_EQ(QStringLiteral("The stream to S %1 ended: the server closed the connection.\n"
                             "Error nr:-14"),
              lib_->StreamFailureText(-14, "S %1"));
}

TEST_F(CallTest, SipWaitForCallInCapitalsIsSilentOff)
{
    Select(kProtocolSip, "WaitForCall");
    lib_->StartEngine(0);
    // Any non-empty return means that the microphone stayed off. The checks below add that no
    // audio device was opened on the way to this refusal.
    EXPECT_EQ(QStringLiteral("SilentOff"), lib_->MicOnOff(true));
    EXPECT_FALSE(lib_->micLive.load());
    EXPECT_EQ(nullptr, lib_->TestAudioDevice());
}

TEST_F(CallTest, SipCallingYourselfAndFollowCaller)
{
    // Select sets the user to "reporter", so this address is the station's own.
    Select(kProtocolSip, "reporter@registrar.test");
    lib_->localRtpPort = PickFreePortRange(SOCK_DGRAM, 4);
    EXPECT_EQ(QString(), lib_->Connect(true));
    EXPECT_EQ(2, State());  // registering
    // The first candidate is free, so the probe keeps it.
    EXPECT_EQ(lib_->localRtpPort, lib_->probePort);
    // No registrar answers in this test, so the registered state is set by hand; the check for
    // your own address is made when the microphone goes on.
    lib_->callState.store(3);  // registered
    EXPECT_EQ(QStringLiteral("You can not call yourself"), lib_->MicOnOff(true));

    // The second station uses the same localRtpPort, so the first call is ended before it
    // connects.
    lib_->MicOnOff(false);
    lib_->Connect(false);
    Select(kProtocolSip, "studio@registrar.test", kCodecFollowCaller);
    EXPECT_EQ(QString(), lib_->Connect(true));
    lib_->callState.store(3);
    EXPECT_EQ(QStringLiteral("No Codec format set.\nIt's set at \"Follow Caller\""),
              lib_->MicOnOff(true));
}

// Catalogue entries that are not offered (and a codec no catalogue knows), as a link or a
// phonebook may put them into a station: the station is never called. Call refuses with
// "Unsupported settings." before the engine is asked for an INVITE or a stream, whether the
// microphone goes on before or after the registration; a SIP station may still register.
class UnsendableFormat : public CallTest, public testing::WithParamInterface<int> {};

TEST_P(UnsendableFormat, CallRefusesAndNothingIsSent)
{
    const QString unsupported = QStringLiteral("Unsupported settings.");
    const int codec = GetParam();
    // SIP first, because there the connect only registers: it may succeed with a codec that cannot
    // be sent, and the refusal has to come from the microphone instead.
    Select(kProtocolSip, "studio@registrar.test", codec);
    lib_->localRtpPort = PickFreePortRange(SOCK_DGRAM, 4);
    EXPECT_EQ(unsupported, lib_->MicOnOff(true));  // before the registration
    EXPECT_FALSE(lib_->micLive.load());
    EXPECT_EQ(QString(), lib_->Connect(true));
    lib_->callState.store(kStateRegistered);
    EXPECT_EQ(unsupported, lib_->MicOnOff(true));
    EXPECT_FALSE(lib_->micLive.load());
    // The path of a microphone that was on before the station changed: no INVITE either.
    EXPECT_NE(0, lib_->ConnectFirstServer());
    // The refusals must not cost the station its registration.
    EXPECT_EQ(kStateRegistered, State());
    // Counted over the whole log since SetUp, so it also shows that the registration itself did
    // not go through connectOn.
    EXPECT_EQ(std::count(g_callCalls.begin(), g_callCalls.end(), "connectOn"), 0);
    lib_->Connect(false);

    // RTP has no registration step, so here Connect itself must refuse, and before it opens a
    // socket.
    Select(kProtocolRtp, "127.0.0.1:5004", codec);
    EXPECT_EQ(unsupported, lib_->MicOnOff(true));
    EXPECT_EQ(unsupported, lib_->Connect(true));
    EXPECT_TRUE(lib_->mediaSockets.empty());
    EXPECT_EQ(std::count(g_callCalls.begin(), g_callCalls.end(), "connectOn"), 0);
}

INSTANTIATE_TEST_SUITE_P(Table,
                         UnsendableFormat,
                         testing::Values(1, 2, 5, 6, 13, 14, 15, 17, kCodecNone, kCodecUnknown),
                         [](const testing::TestParamInfo<int>& i) {
                             return "codec_" + std::to_string(i.param);
                         });

// The entries that send no format of their own stay callable where they belong: the multicast
// receiver (always "No encoding") and a station that follows the caller's format.
TEST_F(CallTest, FormatsWithoutAnEncoderOfTheirOwnStayCallable)
{
    Select(
        kProtocolRtp, "127.0.0.1:" + std::to_string(PickFreePort(SOCK_DGRAM)), kCodecFollowCaller);
    EXPECT_EQ(QString(), lib_->Connect(true));
    lib_->Connect(false);
    Select(kProtocolMulticastReceiver, "239.1.2.3:5004", kCodecNone);
    // Only this one refusal is ruled out. Joining a multicast group can fail for reasons of the
    // machine's network, so success is not demanded.
    EXPECT_NE(QStringLiteral("Unsupported settings."), lib_->Connect(true));
}

TEST_F(CallTest, SipHangUpInStateThreeUnregisters)
{
    Select(kProtocolSip, "studio@registrar.test");
    lib_->localRtpPort = PickFreePortRange(SOCK_DGRAM, 4);
    EXPECT_EQ(QString(), lib_->Connect(true));
    lib_->callState.store(3);
    // Drops what the registration logged, so that the comparison below holds the hang-up alone, in
    // its exact order.
    g_callCalls.clear();
    lib_->Connect(false);
    EXPECT_EQ((std::vector<std::string>{"connectOff", "notify0"}), g_callCalls);
    EXPECT_EQ(0, State());
}

TEST_F(CallTest, SipProbedPortSkipsBusyPortsByTwo)
{
    // Room for the busy first port and for the candidates at + 2 and + 4. SIP probes in steps of
    // two, unlike the RTP sender's steps of four.
    const uint16_t first = PickFreePortRange(SOCK_DGRAM, 6);
    net::UdpSocket busy;
    ASSERT_EQ(net::kUdpOk,
              busy.Open(net::SocketAddress::Ipv4(0x7f000001, first),
                        net::UdpShareMode::kDontShareAddress));
    Select(kProtocolSip, "studio@registrar.test");
    lib_->localRtpPort = first;
    EXPECT_EQ(QString(), lib_->Connect(true));
    EXPECT_EQ(first + 2, lib_->probePort);
    // Held until the media socket takes it over: nobody else can bind it.
    net::UdpSocket other;
    EXPECT_NE(net::kUdpOk,
              other.Open(net::SocketAddress::Ipv4(0x7f000001, uint16_t(first + 2)),
                         net::UdpShareMode::kDontShareAddress));
}

TEST_F(CallTest, ConnectWithoutStationUsesServiceDefault)
{
    // Nothing was selected, so this confirms the precondition of the default.
    EXPECT_EQ(nullptr, lib_->Config()->profile);
    // The result is not checked: the scripted resolver does not know the service's name, and the
    // test is about what Connect writes into the configuration.
    lib_->Connect(true);
    EXPECT_STREQ("service.orvacast.invalid:5010", lib_->Config()->server);
    EXPECT_EQ(0, lib_->Config()->codec);
}

TEST_F(CallTest, LedEmitsOnlyOnChangeAndNoReceiveForgetsLearnedPeers)
{
    const uint16_t port = PickFreePort(SOCK_DGRAM);
    Select(kProtocolRtp, ":" + std::to_string(port));
    ASSERT_EQ(QString(), lib_->Connect(true));
    ASSERT_EQ(QString(), lib_->MicOnOff(true));
    // The audio has to run with the microphone live, because the code expected at the end of the
    // test depends on it.
    ASSERT_TRUE(audioRunning.load());
    // A peer was learned.
    lib_->AddPeer(lib_->mediaSockets[0].get(), QHostAddress("127.0.0.1"), 40000);
    // Puts the listener in the state it has with a caller on the line, so that the fall back to 9
    // below can be seen.
    lib_->callState.store(10);
    QSignalSpy led(lib_.get(), &CLiveLib::DrawLED);
    QSignalSpy calls(lib_.get(), &CLiveLib::UpdateCall);
    // The first update has a new LED value, 0, and emits it. The second finds the same value and
    // must stay silent, so the count is 1 after both.
    lib_->Config()->state.store(kRxDecoding);
    lib_->UpdateLed(false);
    lib_->UpdateLed(false);
    ASSERT_EQ(1, led.count());
    EXPECT_EQ(0, led.at(0).at(0).toInt());
    lib_->Config()->state.store(kRxNoReceive);
    // Emptied here so that a "resetReceive" found below can only come from the next update.
    g_engineCalls.clear();
    lib_->UpdateLed(false);
    // Losing the stream does not end the call: it goes from 10 back to listening at 9, with its
    // socket kept and only the peers removed.
    EXPECT_EQ(9, State());
    EXPECT_TRUE(lib_->mediaSockets[0]->peers.empty());
    EXPECT_EQ(std::vector<int>{0}, Codes(calls));  // the microphone is live
    // The receiver lets go of the forgotten stream's source, so that the next caller is learned.
    EXPECT_NE(g_engineCalls.end(),
              std::find(g_engineCalls.begin(), g_engineCalls.end(), "resetReceive"));
}

// A hang-up clicked while the name lookup runs events is queued, not nested: the connect ends
// first, then the hang-up returns everything to idle.
TEST_F(CallTest, HangUpDuringLookupRunsAfterConnect)
{
    Select(kProtocolRtp, "slow.test:5004");
    std::vector<int32_t> stateDuring;
    // Runs within the lookup that Connect(true) started. Both calls must return at once with an
    // empty text, and the state must still be 1, which shows that the connect was not torn down
    // underneath itself.
    resolver_.during = [&] {
        EXPECT_EQ(QString(), lib_->Connect(false));
        EXPECT_EQ(QString(), lib_->MicOnOff(false));
        stateDuring.push_back(State());
    };
    // The connect still reports its own result, although a hang-up is already waiting.
    EXPECT_EQ(QString::fromLatin1(kNotFound), lib_->Connect(true));
    EXPECT_EQ(std::vector<int32_t>{1}, stateDuring);
    // A failed lookup alone leaves state 1, as in the UnknownName case, so 0 shows that the queued
    // hang-up has run by the time Connect returns.
    EXPECT_EQ(0, State());
}

}  // namespace

}  // namespace call_test
