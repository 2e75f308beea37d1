// CLiveLib's SIP poll against a scripted SIP session: sequences of (state, event, status, text)
// give the expected call states, status codes and notifications; the re-INVITE re-points the
// media peers (and never at port 0 or the any-address); auto-answer stays off whatever the
// settings file says.
#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <deque>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <ostream>
#include <sys/socket.h>
#include <unistd.h>

#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QWidget>

#include "appcore.h"
#include "backends/null/nullaudio.h"
#include "clivelib.h"
#include "free_port.h"
#include "options.h"
#include "qt_printers.h"
#include "recording_engine.h"
#include "timerthread.h"

namespace sip_poll_test {

namespace {

// One scripted answer of the event poll: r is the packed event that Event() builds, peer the text
// handed back in the first of the three buffers.
struct PollResult {
    int32_t r;
    std::string peer;
};

// The script is consumed from the front, one entry per call of the poll function below. It is
// global, like the call log, because the captureless lambdas of kScriptedCalls have no other way
// to reach it.
std::deque<PollResult> g_poll;
// Engine control calls and notifications share this one log, so a comparison with it also checks
// their order relative to each other.
std::vector<std::string> g_calls;
presence g_presence[2] = {};
int32_t g_presenceCount = 0;

// Packs an event as the poll returns it: the type in the low 16 bits, the status in the high 16.
// Event(7, 200) is 0x00C80007 and Event(2, -1) is 0xFFFF0002, a negative number that is still an
// event.
int32_t Event(int type, int status)
{
    // Both halves go through uint16_t, so a negative status keeps its 16-bit pattern and a type
    // cannot spill into the status half. The shift is done unsigned because the sign bit may be
    // set.
    return int32_t((uint32_t(uint16_t(int16_t(status))) << 16) | uint32_t(uint16_t(type)));
}

// The initialisers are positional: each lambda must stay in the place of the member it fills.
// Those that start or end something only log their name and report success where a result is due,
// so a test can check what the poll asked for.
const CallControlCalls kScriptedCalls = {
    [](EngineHandle*) -> int32_t {
        g_calls.push_back("connectOn");
        return 0;
    },
    [](EngineHandle*) { g_calls.push_back("connectOff"); },
    [](EngineHandle*) -> int32_t {
        g_calls.push_back("takeCall");
        return 0;
    },
    [](EngineHandle*) { g_calls.push_back("callDismiss"); },
    [](EngineHandle*) { g_calls.push_back("callTerminate"); },
    [](EngineHandle*) -> int32_t {
        g_calls.push_back("register");
        return 0;
    },
    [](EngineHandle*, char* peer, char* second, char* third) -> int32_t {
        // All three buffers are zeroed before the script is looked at, so a poll without an event
        // leaves empty texts. With at most 255 characters copied below, the last byte stays 0 and
        // a long name is still terminated.
        std::memset(peer, 0, 256);
        std::memset(second, 0, 256);
        std::memset(third, 0, 256);
        // An exhausted script answers -1, "no event". The countdown and ringing tests rely on
        // this: they poll many times with nothing queued.
        if (g_poll.empty())
            return -1;
        // Copied out before pop_front(), which destroys the queued element and its string.
        const PollResult next = g_poll.front();
        g_poll.pop_front();
        std::strncpy(peer, next.peer.c_str(), 255);
        return next.r;
    },
    [](EngineHandle*, presence** list) -> int32_t {
        *list = g_presenceCount > 0 ? g_presence : nullptr;
        return g_presenceCount;
    },
    [](EngineHandle*, int32_t status) {
        // The status goes into the log text, so a test can tell which refusal was sent, as in
        // "callRefuse 500".
        g_calls.push_back("callRefuse " + std::to_string(status));
    },
    nullptr,
};

using Code = std::pair<int, QString>;

// Fixture for driving the poll by hand. A test puts the library in a state with SetState, queues
// events with Push, runs them with Poll, then compares State(), Codes() and g_calls with what it
// expects.
class SipPollTest : public testing::Test {
protected:
    // A call arrives while registered: it rings and is announced, and the microphone stays closed.
    void ExpectAnnouncedCall();
    void SetUp() override
    {
        // The globals outlive each fixture, so they are emptied first; this also drops whatever
        // the previous test's teardown logged.
        g_poll.clear();
        g_calls.clear();
        g_presenceCount = 0;
        lib_ = std::make_unique<CLiveLib>();
        // The worker is asked to stop and then waited for, so nothing it does can interleave with
        // the polls the test makes itself.
        lib_->workerThread->stop();
        lib_->workerThread->wait();
        // Both call tables are replaced before StartEngine below, so the start already runs
        // against the recording and scripted functions.
        lib_->SetEngineCalls(RecordingEngineCalls());
        lib_->SetCallControlCalls(&kScriptedCalls);
        lib_->bindAddress4 = QHostAddress(QStringLiteral("127.0.0.1"));
        lib_->localAddressSource = [] { return QList<QHostAddress>{QHostAddress("127.0.0.1")}; };
        NullAudioConfig audio;
        audio.stepped = true;
        lib_->UseTestAudio(&audio);
        // Logged as kind, text and protocol: an announced call from "caller" reads
        // "notify1:caller:34". An empty text leaves two colons side by side.
        lib_->notify = [](int kind, const QString& text, int protocol) {
            g_calls.push_back("notify" + std::to_string(kind) + ":" + text.toStdString() + ":" +
                              std::to_string(protocol));
        };
        StationProfile p;
        ClearStationProfile(&p, 0);
        CopyBoundedString(p.name, "Studio");
        CopyBoundedString(p.server, "studio@example.test");
        p.protocol = kProtocolSip;
        lib_->NewProfile(&p);
        lib_->StartEngine(0);
        // Most tests set the state directly and never go through Connect, so the connection data
        // the poll reads is filled in here.
        lib_->config.protocol = kProtocolSip;
        lib_->config.server = lib_->currentProfile.server;
        // The first part, "studio", is the name expected with the 606 global failure and as the
        // callee of an automatic call; sipServerText is the text expected with the registrar's
        // codes.
        lib_->serverParts = QStringList{QStringLiteral("studio"), QStringLiteral("example.test")};
        lib_->sipServerText = "registrar.test";
        lib_->probePort = PickFreePort(SOCK_DGRAM);  // the station's RTP port (ConnectSip's)
        // Attached last, so signals sent while the profile and the engine are set up do not appear
        // in the first Codes().
        spy_ = std::make_unique<QSignalSpy>(lib_.get(), &CLiveLib::UpdateCall);
    }
    void TearDown() override
    {
        // The spy observes lib_, so it goes first; the state is set back to idle before the
        // library is destroyed, so no test leaves a call in progress for the destructor.
        spy_.reset();
        lib_->callState.store(kStateIdle);
        lib_.reset();
    }
    // Only queues the event; nothing happens until Poll(). Tests that queue several events poll at
    // least that many times.
    void Push(int type, int status, const std::string& peer = std::string())
    {
        g_poll.push_back(PollResult{Event(type, status), peer});
    }
    void Poll(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            lib_->PollIncomingCall();
    }
    // Returns the codes sent since the last call and forgets them. The signal carries (text,
    // code); the pairs are turned round to (code, text). A bare Codes(); is used to discard codes
    // a test does not care about.
    std::vector<Code> Codes()
    {
        std::vector<Code> codes;
        for (const QList<QVariant>& a : *spy_)
            codes.emplace_back(a.at(1).toInt(), a.at(0).toString());
        spy_->clear();
        return codes;
    }
    int32_t State() const { return lib_->callState.load(); }
    // Writes the state alone, without what a real transition would do: a test that needs a running
    // time limit has to set countdown itself.
    void SetState(int32_t s) { lib_->callState.store(s); }

    // Declared before lib_, so the settings store exists before the library and is destroyed after
    // it.
    ScopedSettingsStore store_;
    std::unique_ptr<CLiveLib> lib_;
    std::unique_ptr<QSignalSpy> spy_;
};

const QString kPeer = QStringLiteral("Studio A <sip:studio@example.test>");
const QString kServer = QStringLiteral("registrar.test");

// --- one event in a given state ---

struct EventCase {
    const char* name;
    // Plain numbers here, named constants in the tests below: 2 is kStateRegistering, 3
    // kStateRegistered and 4 kStateIncomingRinging. An invitation (type 2) in state 3 therefore
    // ends in 4.
    int32_t state;
    int type;
    int status;
    int32_t endState;
    std::vector<Code> codes;
    // Compared whole with g_calls, so an empty list asserts that the event caused neither a
    // control call nor a notification.
    std::vector<std::string> calls;
};

class EventTable : public SipPollTest, public testing::WithParamInterface<EventCase> {};

TEST_P(EventTable, StateCodesAndNotifications)
{
    const EventCase& c = GetParam();
    SetState(c.state);
    // Every case passes kPeer, even for registration events. A code expected with kServer,
    // "studio" or no text therefore shows that its text does not come from the event.
    Push(c.type, c.status, kPeer.toStdString());
    Poll();
    EXPECT_EQ(c.endState, State());
    EXPECT_EQ(c.codes, Codes());
    EXPECT_EQ(c.calls, g_calls);
}

// Kind 0 goes with the end of a call, kind 1 with a new one. Both strings are built from kPeer
// during static initialisation, so kPeer has to stay above them.
const std::string kNotify0 = "notify0:" + kPeer.toStdString() + ":34";
const std::string kNotify1 = "notify1:" + kPeer.toStdString() + ":34";

// Failed registrations (type 1) stay in state 2. Status -1 gives 181, while -2 and the 16-bit
// minimum -32768 give 182; 408, 0 and 32767 are silent here because a single one stays below the
// limit that a later test reaches. Types 9 and 11 both report a failed call, but 606 keeps the
// state in either, whereas 600 with type 11 ends the call like a cancel. The last argument turns
// each name into a test name, so names must be unique and contain no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Sip,
    EventTable,
    testing::Values(
        EventCase{"RegisteredWhileRegistering", 2, 0, 200, 3, {{110, QString()}, {2, kPeer}}, {}},
        EventCase{"ReRegisteredChangesNothing", 3, 0, 200, 3, {}, {}},
        EventCase{"Registration401IsSilent", 2, 1, 401, 2, {}, {}},
        EventCase{"Registration403", 2, 1, 403, 2, {{3, kPeer}}, {}},
        EventCase{"Registration404", 2, 1, 404, 2, {{3, kPeer}}, {}},
        EventCase{"Registration500", 2, 1, 500, 2, {{18, kServer}}, {}},
        EventCase{"RegistrationNoResponse", 2, 1, -1, 2, {{181, kServer}, {110, QString()}}, {}},
        EventCase{"RegistrationTimedOut", 2, 1, -2, 2, {{182, kServer}, {110, QString()}}, {}},
        EventCase{
            "RegistrationStatusMinimum", 2, 1, -32768, 2, {{182, kServer}, {110, QString()}}, {}},
        EventCase{"RegistrationOtherStatusCounted", 2, 1, 408, 2, {}, {}},
        EventCase{"RegistrationStatusMaximum", 2, 1, 32767, 2, {}, {}},
        EventCase{"RegistrationStatusZero", 2, 1, 0, 2, {}, {}},
        EventCase{"Invite", 3, 2, -1, 4, {{1, kPeer}, {53, kPeer}}, {kNotify1}},
        EventCase{"InviteWhileStreaming", 10, 2, -1, 10, {}, {}},
        EventCase{"InviteWhileRinging", 4, 2, -1, 4, {}, {}},
        EventCase{"CallFailed400", 5, 9, 400, 5, {{17, kPeer}}, {}},
        EventCase{"CallFailed403", 5, 9, 403, 5, {{16, kPeer}}, {}},
        EventCase{"CallFailed404", 5, 9, 404, 5, {{14, kPeer}}, {}},
        EventCase{"CallFailed406", 5, 9, 406, 5, {{12, kPeer}}, {}},
        EventCase{"CallFailed488", 5, 9, 488, 5, {{12, kPeer}}, {}},
        EventCase{"CallFailed606", 5, 9, 606, 5, {{12, kPeer}}, {}},
        EventCase{"CallFailed480", 5, 9, 480, 5, {{9, kPeer}}, {}},
        EventCase{"CallFailed486", 5, 9, 486, 5, {{11, kPeer}}, {}},
        EventCase{"CallFailed603", 5, 9, 603, 5, {{10, kPeer}}, {}},
        EventCase{"CallFailed408IsSilent", 5, 9, 408, 5, {}, {}},
        EventCase{"CallFailedStatusZero", 5, 9, 0, 5, {}, {}},
        EventCase{"GlobalFailure606NamesTheDialledUser",
                  5,
                  11,
                  606,
                  5,
                  {{12, QStringLiteral("studio")}},
                  {}},
        EventCase{"GlobalFailureOtherIsACancel", 5, 11, 600, 3, {{0, kPeer}}, {kNotify0}},
        EventCase{"Cancelled", 4, 13, -1, 3, {{0, kPeer}}, {kNotify0}},
        EventCase{"Closed", 10, 21, -1, 3, {{101, kPeer}}, {kNotify0}},
        EventCase{"ClosedWithStatus", 10, 21, 32767, 3, {{101, kPeer}}, {kNotify0}},
        // The station's own end of a call: a taken call whose ACK never came, or any call
        // whose BYE the station sent; after a close it changes nothing.
        EventCase{"ReleasedWhileTaking", 4, 22, 200, 3, {{101, kPeer}}, {kNotify0}},
        EventCase{"ReleasedWhileStreaming", 10, 22, 408, 3, {{101, kPeer}}, {kNotify0}},
        EventCase{"ReleasedAfterTheClose", 3, 22, -1, 3, {}, {}},
        EventCase{"UnknownEvent", 10, 45, 200, 10, {}, {}},
        EventCase{"EventOutOfRange", 10, 0x7FFF, -32768, 10, {}, {}},
        EventCase{"IdleIsNotPolled", 0, 2, -1, 0, {}, {}},
        EventCase{"ConnectingIsNotPolled", 1, 2, -1, 1, {}, {}}),
    [](const testing::TestParamInfo<EventCase>& c) { return std::string(c.param.name); });

TEST_F(SipPollTest, AnswerAndAckConnectTheCall)
{
    // An answer to the station's own call is type 7 and gives code 5; the acknowledgement of a
    // call it took is type 12 and gives code 4. Both are followed by code 50 without text.
    SetState(kStateOutgoingRinging);
    Push(7, 200, kPeer.toStdString());
    Poll();
    EXPECT_EQ(kStateConnected, State());
    EXPECT_EQ((std::vector<Code>{{5, kPeer}, {50, QString()}}), Codes());

    SetState(kStateIncomingRinging);
    Push(12, -1, kPeer.toStdString());
    Poll();
    EXPECT_EQ(kStateConnected, State());
    EXPECT_EQ((std::vector<Code>{{4, kPeer}, {50, QString()}}), Codes());
}

// A socket of another program on the station's RTP port (127.0.0.1, where the station binds).
int HoldPort(int port)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    // No address reuse is requested, so bind() fails while another socket holds the port. The
    // result -1 thus doubles as a test that the port is taken; any other result is a descriptor
    // the caller must close.
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The RTP port, let go when the last call ended, taken by another program: a call is refused
// (500) and never announced, and code 43 names the port; with the port free again the next call rings
// and the station holds the port from then on.
TEST_F(SipPollTest, ACallIsRefusedWhileAnotherProgramHoldsTheMediaPort)
{
    const QString text = lib_->MediaPortTakenText();
    // Checks the expected text itself first, so the comparison with code 43 below cannot pass on a
    // message that lacks the port.
    ASSERT_TRUE(text.contains(QString::number(lib_->probePort))) << text.toStdString();
    SetState(kStateRegistered);
    const int other = HoldPort(lib_->probePort);
    ASSERT_GE(other, 0);
    Push(2, -1, kPeer.toStdString());
    Poll();
    EXPECT_EQ(kStateRegistered, State());
    EXPECT_EQ((std::vector<Code>{{43, text}}), Codes());
    // The log holds the refusal and nothing else, which is what proves that the call was not
    // announced.
    EXPECT_EQ(std::vector<std::string>{"callRefuse 500"}, g_calls);

    close(other);
    g_calls.clear();
    Push(2, -1, kPeer.toStdString());
    Poll();
    EXPECT_EQ(kStateIncomingRinging, State());
    EXPECT_EQ((std::vector<Code>{{1, kPeer}, {53, kPeer}}), Codes());
    EXPECT_EQ(-1, HoldPort(lib_->probePort)) << "the station does not hold its port";
}

// A call whose media socket cannot be bound when it is answered or acknowledged is ended with a
// BYE and never shown connected: code 43 instead of 5 or 4, and the station waits again.
TEST_F(SipPollTest, AnswerOrAckWithoutAMediaSocketEndsTheCall)
{
    const int other = HoldPort(lib_->probePort);
    ASSERT_GE(other, 0);
    // Both directions run with the port held throughout: the station's own call being answered,
    // then an incoming one being acknowledged.
    for (const auto& [state, event] : {std::pair<int32_t, int>{kStateOutgoingRinging, 7},
                                       std::pair<int32_t, int>{kStateIncomingRinging, 12}}) {
        g_calls.clear();
        SetState(state);
        Push(event, event == 7 ? 200 : -1, kPeer.toStdString());
        Poll();
        EXPECT_EQ(kStateRegistered, State()) << event;
        EXPECT_EQ((std::vector<Code>{{43, lib_->MediaPortTakenText()}}), Codes()) << event;
        // The call is terminated before the end is notified, and the notification carries no peer,
        // hence the empty place between the colons.
        EXPECT_EQ((std::vector<std::string>{"callTerminate", "notify0::34"}), g_calls) << event;
        EXPECT_TRUE(lib_->mediaSockets.empty()) << event;
    }
    close(other);
}

// An answered or taken call locks the receiver on its first source: a stranger's datagrams to the
// media port stay out of the call's audio.
TEST_F(SipPollTest, AnsweredAndTakenCallsLockTheReceiverOnTheirSource)
{
    for (const auto& [state, event] : {std::pair<int32_t, int>{kStateOutgoingRinging, 7},
                                       std::pair<int32_t, int>{kStateIncomingRinging, 12}}) {
        // Emptied for each direction; otherwise the parameter recorded for the first call would
        // satisfy the check for the second.
        g_engineCalls.clear();
        SetState(state);
        Push(event, event == 7 ? 200 : -1, kPeer.toStdString());
        Poll();
        const std::vector<std::string> params = RecordedParams();
        EXPECT_NE(params.end(), std::find(params.begin(), params.end(), "14=1")) << event;
    }
}

TEST_F(SipPollTest, CancelAndCloseForgetTheCallAndTheReceiveFormat)
{
    SetState(kStateRegistered);
    Push(2, -1, "caller");
    Poll();
    EXPECT_EQ(QStringLiteral("caller"), lib_->currentCallee);
    // Stands for a receive format learnt during the call. It must be back at -1 after the cancel,
    // so that the next call does not start with the old one.
    lib_->config.rxCodec.store(3);
    Push(13, -1, "caller");
    Poll();
    EXPECT_EQ(kStateRegistered, State());
    EXPECT_TRUE(lib_->currentCallee.isEmpty());
    EXPECT_EQ(-1, lib_->config.rxCodec.load());

    // The same check for a close (type 21), which takes another path than the cancel and starts
    // from a connected call.
    lib_->config.rxCodec.store(3);
    SetState(kStateConnected);
    Push(21, -1, "caller");
    Poll();
    EXPECT_EQ(-1, lib_->config.rxCodec.load());
}

TEST_F(SipPollTest, RegisteredWithTheMicrophoneLiveCallsOrWaits)
{
    // With the microphone live, a completed registration goes straight on to the call: the state
    // skips past registered, code 25 is sent and connectOn is called.
    lib_->micLive.store(true);
    SetState(kStateRegistering);
    Push(0, 200, "registrar");
    Poll();
    EXPECT_EQ(kStateOutgoingRinging, State());
    EXPECT_EQ((std::vector<Code>{{110, QString()}, {2, "registrar"}, {25, QString()}}), Codes());
    EXPECT_EQ(std::vector<std::string>{"connectOn"}, g_calls);
    EXPECT_EQ(QStringLiteral("studio"), lib_->currentCallee);

    // These two server texts name no station to call, so the registration ends in waiting (code
    // 23) without connectOn.
    for (const char* server : {"waitforcall", "AutoAnswer"}) {
        g_calls.clear();
        // Clears any time left over from the call made above, so that no countdown text joins the
        // expected codes.
        lib_->countdown = 0;
        // serverParts still holds "studio", so the choice between calling and waiting has to
        // follow the profile's server text.
        CopyBoundedString(lib_->currentProfile.server, server);
        SetState(kStateRegistering);
        Push(0, 200, "registrar");
        Poll();
        EXPECT_EQ(kStateRegistered, State()) << server;
        EXPECT_EQ((std::vector<Code>{{110, QString()}, {2, "registrar"}, {23, QString()}}), Codes())
            << server;
        EXPECT_TRUE(g_calls.empty()) << server;
    }
}

TEST_F(SipPollTest, RegistrationFailuresReportedAtTheLimit)
{
    SetState(kStateRegistering);
    // Two failures with a status that has no code of its own are only counted; the third reaches
    // the limit and gives 182, here with the event's text instead of kServer.
    for (int i = 0; i < 2; ++i)
        Push(1, 408, "registrar");
    Poll(2);
    EXPECT_TRUE(Codes().empty());
    Push(1, 408, "registrar");
    Poll();
    EXPECT_EQ((std::vector<Code>{{182, "registrar"}}), Codes());
    // A success starts the count again.
    Push(0, 200, "registrar");
    Poll();
    // The success moved the state on to registered, so it is set back for the next failure to
    // count as one of registration. A count of 1 afterwards shows that the earlier three were
    // dropped.
    SetState(kStateRegistering);
    Push(1, 408, "registrar");
    Poll();
    EXPECT_EQ(1, lib_->registrationFailures);
}

TEST_F(SipPollTest, NegativeRegistrationLimitReportsNothing)
{
    // A negative limit silences even the statuses that are otherwise reported at once, such as 403
    // (code 3), 500 (code 18) and -1 (code 181).
    lib_->registrationLimit = -1;
    SetState(kStateRegistering);
    for (int status : {403, 404, 500, -1, -2, 408})
        Push(1, status, "registrar");
    Poll(6);
    EXPECT_TRUE(Codes().empty());
}

TEST_F(SipPollTest, TimeOutWithIpv6FirstReconnectsWithoutItThenRestoresTheSetting)
{
    // The stored setting and the library's working copy are set separately: the first time-out
    // turns only the working copy to 0 and gives 180, the second gives the ordinary 182 and brings
    // it back to 1.
    SettingsStore->setValue(QStringLiteral("Options/EnableIPV6"), 1);
    lib_->enableIpv6 = 1;
    SetState(kStateRegistering);
    Push(1, -2, "registrar");
    Poll();
    EXPECT_EQ((std::vector<Code>{{180, kServer}, {110, QString()}}), Codes());
    EXPECT_EQ(0, lib_->enableIpv6);
    Push(1, -2, "registrar");
    Poll();
    EXPECT_EQ((std::vector<Code>{{182, kServer}, {110, QString()}}), Codes());
    EXPECT_EQ(1, lib_->enableIpv6);
}

TEST_F(SipPollTest, RegisteringCountdownTextsAndTimeOutOnce)
{
    SetState(kStateRegistering);
    // Each poll takes pollInterval, 100 ms, off the countdown before the text is made. 7400 ms
    // shows as two spaces, 4300 ms as whole seconds, "00:04".
    lib_->countdown = 7500;  // 7400 ms left after the poll
    Poll();
    EXPECT_EQ((std::vector<Code>{{110, QStringLiteral("  ")}}), Codes());
    lib_->countdown = 4400;  // 4300 ms left
    Poll();
    EXPECT_EQ((std::vector<Code>{{110, QStringLiteral("00:04")}}), Codes());

    // A registrar that never answers: the poll that crosses 0 reports the time-out, once.
    lib_->countdown = 250;
    // 250 goes to 150 and then 50, both shown as "00:00". The next poll reaches -50 and adds 182
    // and the empty text that clears the display; the twenty after it must stay silent.
    Poll(2);
    EXPECT_EQ((std::vector<Code>{{110, QStringLiteral("00:00")}, {110, QStringLiteral("00:00")}}),
              Codes());
    Poll();
    EXPECT_EQ((std::vector<Code>{{110, QStringLiteral("00:00")}, {182, kServer}, {110, QString()}}),
              Codes());
    Poll(20);
    EXPECT_TRUE(Codes().empty());
}

TEST_F(SipPollTest, SilentRegistrarAtALongPollInterval)
{
    // The test's way of passing the 10 s limit quickly: a longer poll period.
    lib_->pollInterval = 1000;
    // Ten polls of 1000 ms use up the 10000; the loop makes twelve, so a second report would be
    // caught. Code 110 is left out because it only carries the countdown text.
    lib_->countdown = 10000;
    SetState(kStateRegistering);
    std::vector<int> codes;
    for (int i = 0; i < 12; ++i) {
        Poll();
        for (const Code& c : Codes())
            if (c.first != 110)
                codes.push_back(c.first);
    }
    EXPECT_EQ(std::vector<int>{182}, codes);
}

TEST_F(SipPollTest, OutgoingCallNotAnsweredGivesNoAnswerOnce)
{
    SetState(kStateOutgoingRinging);
    // Set by hand because SetState starts no time limit; 20000 ms at 100 ms per poll is used up on
    // poll 200.
    lib_->countdown = 20000;
    std::vector<int> codes;
    // The loop runs 50 polls past the limit. The 50 ringing texts expected are 250 / 5, so the
    // ringing goes on after "no answer" has been sent.
    for (int i = 0; i < 250; ++i) {
        Poll();
        for (const Code& c : Codes())
            codes.push_back(c.first);
    }
    // A ringing text every fifth poll, and "no answer" once on the 200th.
    EXPECT_EQ(50, std::count(codes.begin(), codes.end(), 7));
    EXPECT_EQ(1, std::count(codes.begin(), codes.end(), 6));
}

// The time limit a connect with the microphone live starts, in polls of 100 ms: a station with an
// account waits 10 s for its registration; one without calls at once, and its call rings for the
// whole 20 s before "no answer".
struct ConnectBoundCase {
    const char* name;
    bool account;
    int32_t state;  // after the connect
    int code;       // what the bound reports
    int polls;      // the poll that crosses it
};

// GoogleTest finds this overload through the namespace of the type and shows the case's name in
// its messages; without it the parameter would be printed as raw bytes.
void PrintTo(const ConnectBoundCase& c, std::ostream* os)
{
    *os << c.name;
}

class ConnectBound : public SipPollTest, public testing::WithParamInterface<ConnectBoundCase> {};

TEST_P(ConnectBound, ReportedOnThePollThatCrossesIt)
{
    const ConnectBoundCase& c = GetParam();
    // User and password decide the path: with both filled in Connect registers first, with both
    // empty it calls at once.
    lib_->config.user = c.account ? "station" : "";
    lib_->config.password = c.account ? "secret" : "";
    lib_->micLive.store(true);
    ASSERT_EQ(QString(), lib_->Connect(true));
    EXPECT_EQ(c.state, State());
    // Drops the codes sent by the connect itself, so only those of the polls are searched.
    Codes();
    int crossed = 0;
    // Stops at the first poll that sends the code. If it never comes, the loop ends at 300 and
    // crossed stays 0, which fails the comparison instead of hanging.
    for (int poll = 1; poll <= 300 && crossed == 0; ++poll) {
        Poll();
        for (const Code& code : Codes())
            if (code.first == c.code && crossed == 0)
                crossed = poll;
    }
    EXPECT_EQ(c.polls, crossed) << "polls of " << lib_->pollInterval << " ms";
}

// 10000 ms / 100 ms gives poll 100 and 20000 ms / 100 ms gives poll 200: the limit counts as
// crossed when the countdown reaches exactly 0.
INSTANTIATE_TEST_SUITE_P(
    Sip,
    ConnectBound,
    testing::Values(
        ConnectBoundCase{"RegistrationTimesOutAfter10s", true, kStateRegistering, 182, 100},
        ConnectBoundCase{"CallWithoutAccountRings20s", false, kStateOutgoingRinging, 6, 200}),
    [](const testing::TestParamInfo<ConnectBoundCase>& c) { return std::string(c.param.name); });

TEST_F(SipPollTest, IncomingRingTextEveryFifthPollRestartedByANewInvitation)
{
    SetState(kStateRegistered);
    Push(2, -1, "caller");
    Poll();
    Codes();
    g_calls.clear();
    // Four polls after the invitation are silent and the fifth repeats code 1, this time with a
    // notification of kind 2.
    Poll(4);
    EXPECT_TRUE(Codes().empty());
    Poll();
    EXPECT_EQ((std::vector<Code>{{1, "caller"}}), Codes());
    EXPECT_EQ(std::vector<std::string>{"notify2:caller:34"}, g_calls);
    // Leaves the count at three of five. If the new invitation did not restart it, the next
    // ringing text would fall within the four polls that are expected to be silent.
    Poll(3);
    // The call ends and a new one comes: the count starts again.
    Push(13, -1, "caller");
    Push(2, -1, "second");
    Poll(2);
    Codes();
    Poll(4);
    EXPECT_TRUE(Codes().empty());
    Poll();
    EXPECT_EQ((std::vector<Code>{{1, "second"}}), Codes());
}

TEST_F(SipPollTest, AutoAnswerEmitsPeerFoundAndNoNotification)
{
    lib_->autoAnswer = true;
    SetState(kStateRegistered);
    Push(2, -1, kPeer.toStdString());
    Poll();
    EXPECT_EQ(kStateIncomingRinging, State());
    EXPECT_EQ((std::vector<Code>{{19, kPeer}}), Codes());
    // No takeCall in the log either: the poll only reports code 19 and leaves the state ringing.
    EXPECT_TRUE(g_calls.empty());
}

// The caller sets autoAnswer beforehand. The exact list of codes also excludes 19, which would
// stand in place of 1 and 53 if auto-answer were on.
void SipPollTest::ExpectAnnouncedCall()
{
    SetState(kStateRegistered);
    Push(2, -1, kPeer.toStdString());
    Poll();
    EXPECT_EQ((std::vector<Code>{{1, kPeer}, {53, kPeer}}), Codes());
    EXPECT_EQ(std::vector<std::string>{kNotify1}, g_calls);
    EXPECT_FALSE(lib_->micLive.load());
}

// The settings holder forces auto-answer off whatever the file says, and what the main window
// pushes into CLiveLib comes from the holder: every call rings.
TEST_F(SipPollTest, AutoAnswerInTheSettingsFileStillRings)
{
    // Written before Options is constructed, so the value is already in the store when the holder
    // reads it.
    SettingsStore->setValue(QStringLiteral("Options/AutoAnswer"), true);
    // Declared before options so that it outlives it: a Qt parent deletes the children still
    // attached to it, and options lives on the stack.
    QWidget parent;
    Options options(&parent);
    lib_->autoAnswer = options.autoAnswer;
    ExpectAnnouncedCall();
}

// Nor can a remote configuration document switch it on: the holder ignores the field, and the
// call rings and is announced; the microphone stays closed (no code 19).
TEST_F(SipPollTest, AutoAnswerFromARemoteDocumentStillRings)
{
    QWidget parent;
    Options options(&parent);
    options.updateWithJSON(QJsonObject{{QStringLiteral("sip_autoanswer"), 1}});
    lib_->autoAnswer = options.autoAnswer;
    ExpectAnnouncedCall();
}

TEST_F(SipPollTest, PresenceListHandedOnOnlyWhenNotEmpty)
{
    // The spy can only record an argument whose type is known to Qt's meta-type system, so the
    // pointer type is registered before the spy is made.
    qRegisterMetaType<presence*>("presence*");
    QSignalSpy presenceSpy(lib_.get(), &CLiveLib::displayPresence);
    SetState(kStateRegistered);
    Poll();
    Push(37, 200, "");
    Poll();
    EXPECT_EQ(0, presenceSpy.count());
    // From here both polls hand the list on, the one without an event and the one with event 37,
    // which makes the two signals counted below.
    g_presenceCount = 2;
    Poll();
    Push(37, 200, "");
    Poll();
    ASSERT_EQ(2, presenceSpy.count());
    EXPECT_EQ(2, presenceSpy.at(0).at(1).toInt());
}

// --- the re-INVITE ---

class ReinviteTest : public SipPollTest {
protected:
    void SetUp() override
    {
        SipPollTest::SetUp();
        UdpSocketEntry* e = lib_->AddMediaSocket(
            QHostAddress(QStringLiteral("127.0.0.1")), 0, 0, net::UdpShareMode::kDontShareAddress);
        ASSERT_NE(nullptr, e);
        lib_->peerAddress = QHostAddress(QStringLiteral("127.0.0.1"));
        // The peer is kept twice, in the library's own fields and in the socket's peer list; a
        // re-INVITE has to change both.
        lib_->peerPort = 40000;
        lib_->AddPeer(e, lib_->peerAddress, lib_->peerPort);
        SetState(kStateConnected);
        // Drops what the setup recorded, so a "resetReceive" found later comes from the re-INVITE.
        g_engineCalls.clear();
    }
    // The event itself (type 3) carries no address. The offer is read from config, so both fields
    // are set before the poll.
    void Reinvite(const char* address, int port)
    {
        lib_->config.sendAddress = address;
        lib_->config.sendPort.store(port);
        Push(3, -1);
        Poll();
    }
    // Relies on the single socket and peer added in SetUp; front() on an empty list would be
    // undefined.
    const UdpPeer& Peer() const { return lib_->mediaSockets.front()->peers.front(); }
    bool ReceiveReset() const
    {
        return std::find(g_engineCalls.begin(), g_engineCalls.end(), "resetReceive") !=
               g_engineCalls.end();
    }
};

TEST_F(ReinviteTest, ANewPeerIsTakenAndTheReceivePathRestarts)
{
    Reinvite("127.0.0.2", 40010);
    EXPECT_EQ(QHostAddress(QStringLiteral("127.0.0.2")), Peer().address);
    EXPECT_EQ(40010, Peer().port);
    EXPECT_EQ(40010, lib_->peerPort);
    EXPECT_TRUE(ReceiveReset());
}

TEST_F(ReinviteTest, TheSamePeerAsMappedIpv6ChangesNothing)
{
    Reinvite("::ffff:127.0.0.1", 40000);
    EXPECT_FALSE(ReceiveReset());
    EXPECT_EQ(QHostAddress(QStringLiteral("127.0.0.1")), Peer().address);
}

TEST_F(ReinviteTest, AMappedAddressReachesAnIpv4Socket)
{
    Reinvite("::ffff:127.0.0.3", 40000);
    EXPECT_TRUE(ReceiveReset());
    EXPECT_EQ(QHostAddress(QStringLiteral("127.0.0.3")), Peer().address);
    // An AF_INET socket cannot send to an IPv6 address, so the ready-made socket address has to be
    // converted along with the visible one.
    EXPECT_EQ(AF_INET, Peer().socketAddress.family());
}

TEST_F(ReinviteTest, UnusableOffersLeaveThePeersAlone)
{
    struct Bad {
        const char* address;
        int port;
    };
    // The ports are 0, negative and above 65535; 70000 cut to 16 bits would pass as 4464. The
    // addresses are the any-address of both families, text that does not parse, and no text.
    for (const Bad& b : {Bad{"127.0.0.2", 0},
                         Bad{"127.0.0.2", -5},
                         Bad{"127.0.0.2", 70000},
                         Bad{"0.0.0.0", 40010},
                         Bad{"::", 40010},
                         Bad{"not an address", 40010},
                         Bad{"", 40010}}) {
        Reinvite(b.address, b.port);
        EXPECT_EQ(QHostAddress(QStringLiteral("127.0.0.1")), Peer().address) << b.address;
        EXPECT_EQ(40000, Peer().port) << b.address << " " << b.port;
        // The engine log is not emptied between the offers, so a restart caused by one of them
        // would fail this check for all that follow.
        EXPECT_FALSE(ReceiveReset()) << b.address << " " << b.port;
    }
    // sendPort still holds 40010 from the last offer, a usable port, so only the null address can
    // stop this one; had it been taken, the port below would be 40010.
    lib_->config.sendAddress = nullptr;
    Push(3, -1);
    Poll();
    EXPECT_EQ(40000, Peer().port);
}

}  // namespace

}  // namespace sip_poll_test
