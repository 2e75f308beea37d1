/*
 * Checks how CLiveLib turns a station profile, two accounts and its options into an EngineConfig,
 * and which engine calls it makes and in what order. Tests on the CLiveLibTest fixture swap the
 * engine for a recorder that appends each call as text to the process-wide g_engineCalls.
 * NewProfile fills the config, StartEngine creates or refreshes the engine depending on its
 * argument and on whether one is running, and StopEngine ends it, so a test that wants a fresh
 * engine has to stop the old one first. The bad-profile and lifetime tests build their own
 * CLiveLib and leave its engine calls alone.
 */
#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

#include <QCoreApplication>
#include <QNetworkInterface>
#include <QSettings>
#include <QSignalSpy>

#include "appcore.h"
#include "clivelib.h"
#include "progress_watchdog.h"
#include "recording_engine.h"
#include "screenkeepawake.h"
#include "timerthread.h"

namespace clivelib_test {

namespace {

// The user here is not "Default user", so a protocol 32 profile keeps its own account. Tests that
// want the account from the settings overwrite p.user before NewProfile.
StationProfile MakeProfile(int32_t protocol, int32_t codec = kCodecL16, int32_t rate = 48000)
{
    StationProfile p;
    ClearStationProfile(&p, 0);
    CopyBoundedString(p.name, "Studio");
    CopyBoundedString(p.server, "127.0.0.1:5004");
    CopyBoundedString(p.user, "reporter");
    CopyBoundedString(p.password, "pw");
    p.protocol = protocol;
    p.codec = uint8_t(codec);
    p.channels = 2;
    p.sampleRate = rate;
    p.bitrate = 64000;
    p.frames = 1;
    return p;
}

// store_ is declared after lib_, so it would be destroyed first. TearDown therefore resets lib_
// itself, which lets the library go while the scoped settings still exist. It also leaves liveLib
// null for the lifetime tests.
class CLiveLibTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The list is shared by the whole process and still holds the calls of the test before,
        // including those made while its library was torn down.
        g_engineCalls.clear();
        UserAgentString = "OrvacastVK(_test_)Linux";
        lib_ = std::make_unique<CLiveLib>();
        // Has to come before the first StartEngine, or that engine would be started through the
        // default calls and leave nothing in the list.
        lib_->SetEngineCalls(RecordingEngineCalls());
        lib_->SetDefaultUser("alice", "alice-pw", "Alice");
        lib_->SetServiceAccount("svc", "svc-pw", "Service");
        // Several of these values return in the expectations: 5004 as sendPort, 34 and 90 as the
        // params "5=34" and "7=90", and the two ids as the config's identities.
        lib_->SetSipNetworkOptions(5004, "registrar.invalid", 0, 34, 90, 1, {"id1", "id2"}, 3);
    }
    void TearDown() override { lib_.reset(); }

    std::unique_ptr<CLiveLib> lib_;
    ScopedSettingsStore store_;
};

struct ProtocolCase {
    const char* name;
    int32_t protocol;
    // Expected account of the EngineConfig: 'd' default, 's' service.
    char account;
    // False means the display name is not checked, not that it must be null. The same holds for
    // sipServerSet and the SIP fields.
    bool displayNameSet;
    bool sipServerSet;
    // The params in the order the engine must receive them, written "id=value". A repeated id is
    // listed as often as it is set.
    std::vector<std::string> params;
};

class CLiveLibProtocols : public CLiveLibTest, public testing::WithParamInterface<ProtocolCase> {};

TEST_P(CLiveLibProtocols, ConfigAndParamOrder)
{
    StationProfile p = MakeProfile(GetParam().protocol);
    // Selects the account given to SetDefaultUser. Protocol 37 takes the service account whatever
    // user the profile names, which is why the table has an account column.
    CopyBoundedString(p.user, "Default user");
    // These three values are picked to be recognisable in the params: 25 can show up as "3=25", 7
    // as "20=7" and record mode 3 as "8=3".
    lib_->rtpTimeOut = 25;
    lib_->rtpTimeOutAlarm = 7;
    lib_->recordMode = 3;
    lib_->NewProfile(&p);
    EXPECT_EQ(0, lib_->StartEngine(0));
    const EngineConfig& c = *lib_->Config();

    const char* user = GetParam().account == 's' ? "svc" : "alice";
    const char* password = GetParam().account == 's' ? "svc-pw" : "alice-pw";
    EXPECT_STREQ(user, c.user);
    EXPECT_STREQ(password, c.password);
    if (GetParam().displayNameSet) {
        EXPECT_STREQ(GetParam().account == 's' ? "Service" : "Alice", c.displayName);
    }
    EXPECT_EQ(31, c.deviceType);
    EXPECT_STREQ("OrvacastVK(_test_)Linux", c.userAgent);
    // The block length with no driver chosen. WasapiAndAsioBlockSizes covers the shorter ones.
    EXPECT_EQ(80, c.blockMs);
    EXPECT_EQ(1, c.inputFold);
    EXPECT_EQ(0, c.meterAttackMs);
    EXPECT_EQ(300, c.meterReleaseMs);
    EXPECT_EQ(5004, c.sendPort.load());
    EXPECT_EQ(nullptr, c.streamKey);
    EXPECT_EQ(nullptr, c.stationName);
    EXPECT_EQ(nullptr, c.localAddress6);
    if (GetParam().sipServerSet) {
        ASSERT_NE(nullptr, c.sipServer);
        EXPECT_STREQ("registrar.invalid", c.sipServer);
        EXPECT_EQ(2, c.identityCount);
        EXPECT_STREQ("id2", c.identities[1]);
    }
    // Compares the whole list, so a missing, extra or reordered param fails as well as a wrong
    // value.
    EXPECT_EQ(GetParam().params, RecordedParams());
    EXPECT_FALSE(lib_->engineBusy.busy.load());  // the gate is open: an engine is ready
}

// The rows differ in few places. Only sip_34 passes rtpTimeOut on, as "3=25", where the others
// send "3=1". Both SRT rows set param 17 twice, first to 2 and then to 0, so the later value is
// the one that must come last. Only orva_37 expects the service account.
const ProtocolCase kProtocols[] = {
    {"rtp_32",
     32,
     'd',
     true,
     false,
     {"1=0", "2=1", "19=0", "0=1", "5=34", "7=90", "17=2", "3=1", "8=3", "20=7"}},
    {"sip_34",
     34,
     'd',
     true,
     true,
     {"1=0", "2=1", "19=0", "0=1", "5=34", "7=90", "17=2", "3=25", "8=3", "20=7"}},
    {"orva_37",
     37,
     's',
     true,
     false,
     {"1=0", "2=1", "19=0", "0=1", "5=34", "7=90", "17=2", "3=1", "8=3", "20=7"}},
    {"srt_send_42",
     42,
     'd',
     true,
     false,
     {"1=0", "2=1", "19=0", "0=1", "5=34", "7=90", "17=2", "17=0", "3=1", "8=3", "20=7"}},
    {"srt_receive_43",
     43,
     'd',
     true,
     false,
     {"1=0", "2=1", "19=0", "0=1", "5=34", "7=90", "17=2", "17=0", "3=1", "8=3", "20=7"}},
};

// The row's name becomes the end of the test name, as in ConfigAndParamOrder/rtp_32. GoogleTest
// accepts only letters, digits and underscores there, and the names must be unique.
INSTANTIATE_TEST_SUITE_P(Table,
                         CLiveLibProtocols,
                         testing::ValuesIn(kProtocols),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(CLiveLibTest, CallOrderOfEngineCreation)
{
    StationProfile p = MakeProfile(32);
    // Three different gains, so that a value sent to the wrong call shows up in the list.
    lib_->micGain = -6;
    lib_->headphoneGain = -3;
    lib_->playerGain = -1;
    lib_->NewProfile(&p);
    lib_->StartEngine(0);
    // Params go in after the profile, and filter, monitor and gains after the params. "8=0" and
    // "20=0" are the values with recordMode and rtpTimeOutAlarm left alone.
    const std::vector<std::string> expected = {"start",
                                               "newProfile",
                                               "param 1=0",
                                               "param 2=1",
                                               "param 19=0",
                                               "param 0=1",
                                               "param 5=34",
                                               "param 7=90",
                                               "param 17=2",
                                               "param 3=1",
                                               "param 8=0",
                                               "param 20=0",
                                               "filter 0",
                                               "monitor -100",
                                               "input -6,-6",
                                               "headphone -3,-3",
                                               "player -1,-1,1"};
    EXPECT_EQ(expected, g_engineCalls);

    g_engineCalls.clear();
    lib_->StartEngine(0);  // refresh of the running engine
    // A refresh sends no profile and no params. The input gain is set before the audio restarts
    // and again with the other gains afterwards, and the monitor level appears twice.
    EXPECT_EQ((std::vector<std::string>{"input -6,-6",
                                        "restartAudio",
                                        "filter 0",
                                        "monitor -100",
                                        "monitor -100",
                                        "input -6,-6",
                                        "headphone -3,-3",
                                        "player -1,-1,1"}),
              g_engineCalls);

    g_engineCalls.clear();
    lib_->StartEngine(2);
    // Argument 2 rebuilds the encoder without restarting the audio, then repeats the filter,
    // monitor and gain calls that end a creation.
    EXPECT_EQ((std::vector<std::string>{"reinitEncoder",
                                        "filter 0",
                                        "monitor -100",
                                        "input -6,-6",
                                        "headphone -3,-3",
                                        "player -1,-1,1"}),
              g_engineCalls);

    g_engineCalls.clear();
    lib_->StartEngine(1);
    // Argument 1 touches only the receiving side: one param and a reset, with no gains sent again.
    EXPECT_EQ((std::vector<std::string>{"param 3=1", "resetReceive"}), g_engineCalls);

    g_engineCalls.clear();
    lib_->StopEngine();
    EXPECT_EQ((std::vector<std::string>{"end"}), g_engineCalls);
    // A set busy flag means the gate is closed. With no engine it stays set and the handle is
    // null, so a device thread is kept out.
    EXPECT_TRUE(lib_->engineBusy.busy.load());
    EXPECT_EQ(nullptr, lib_->engineHandle.load());
}

TEST_F(CLiveLibTest, WasapiAndAsioBlockSizes)
{
    StationProfile p = MakeProfile(32);
    lib_->NewProfile(&p);
    lib_->driver = "Wasapi Exclusive";
    lib_->StartEngine(0);
    EXPECT_EQ(20, lib_->Config()->blockMs);
    // The driver choice adds param 9 behind the usual ones, where the default setup ends with
    // param 20.
    EXPECT_EQ("9=0", RecordedParams().back());
    // Without this stop the next StartEngine(0) would refresh the running engine instead of
    // creating one for the ASIO settings.
    lib_->StopEngine();

    lib_->driver = "ASIO";
    lib_->asioDriver = "JACK";
    lib_->asioBufferFrames = 256;
    lib_->StartEngine(0);
    // The exact quotient is 10.67; the fraction is dropped.
    EXPECT_EQ(10, lib_->Config()->blockMs);  // 256 x 2000 / 48000
}

// No engine is started: NewProfile alone already settles the rates. The devices are raised to
// 48000 while the network side keeps the profile's 32000.
TEST_F(CLiveLibTest, LowRateProfileRunsDevicesAt48k)
{
    StationProfile p = MakeProfile(32, kCodecL16, 32000);
    lib_->NewProfile(&p);
    EXPECT_EQ(48000, lib_->Config()->inputRate);
    EXPECT_EQ(48000, lib_->Config()->outputRate);
    EXPECT_EQ(32000, lib_->Config()->networkRate);
}

TEST_F(CLiveLibTest, OrvaProfileIsForcedWhateverItHeld)
{
    // Codec, rate, frames, bitrate, compMode and user all start out different from what is
    // expected below, so a field that was left alone would fail.
    StationProfile p = MakeProfile(37, kCodecMp2, 32000);
    p.frames = 4;
    p.bitrate = 256000;
    p.compMode = 1;
    CopyBoundedString(p.user, "somebody");
    lib_->NewProfile(&p);
    const StationProfile& c = lib_->currentProfile;
    EXPECT_EQ(kCodecUlcc, c.codec);
    EXPECT_EQ(48000, c.sampleRate);
    EXPECT_EQ(48000, c.bitrate);
    EXPECT_EQ(1, c.frames);
    EXPECT_EQ(0, c.compMode);
    // Two 16-bit halves of 100 each, 6553700 as one number.
    EXPECT_EQ((100u << 16) | 100u, c.jitterBuffer);
    // The stored profile is given the "Default user" text, yet the config points at the service
    // account: for this protocol the account does not come from the profile's user.
    EXPECT_STREQ("Default user", c.user);
    EXPECT_STREQ("svc", lib_->Config()->user);
    EXPECT_EQ(kCodecUlcc, lib_->Config()->codec);
}

TEST_F(CLiveLibTest, DefaultUserInAnyCaseUsesSettingsAccount)
{
    StationProfile p = MakeProfile(32);
    CopyBoundedString(p.user, "dEfAuLt UsEr");
    lib_->NewProfile(&p);
    EXPECT_STREQ("alice", lib_->Config()->user);
    EXPECT_STREQ("alice-pw", lib_->Config()->password);
    EXPECT_STREQ("Alice", lib_->Config()->displayName);
    // A later change of the account follows at once, and the old texts are no longer pointed at.
    lib_->SetDefaultUser("bob", "bob-pw", "Bob");
    EXPECT_STREQ("bob", lib_->Config()->user);
    EXPECT_STREQ("Bob", lib_->Config()->displayName);

    StationProfile own = MakeProfile(32);
    lib_->NewProfile(&own);
    // A profile with its own user name gets no display name, so the one from the settings must not
    // linger from the profile before.
    EXPECT_EQ(nullptr, lib_->Config()->displayName);
}

TEST_F(CLiveLibTest, ReplacedServiceAccountIsRepointed)
{
    StationProfile p = MakeProfile(37);
    lib_->NewProfile(&p);
    lib_->StartEngine(0);
    // Kept for its address alone. The text behind it may be gone once the account is replaced, so
    // it is not read afterwards.
    const char* before = lib_->Config()->password;
    lib_->SetServiceAccount("svc2", "svc2-pw", "Service 2");
    EXPECT_STREQ("svc2", lib_->Config()->user);
    EXPECT_STREQ("svc2-pw", lib_->Config()->password);
    EXPECT_NE(before, lib_->Config()->password);
}

TEST_F(CLiveLibTest, WorkerIntervalFollowsUlccFrames)
{
    StationProfile p = MakeProfile(32, kCodecUlcc);
    p.frames = 2;
    lib_->NewProfile(&p);
    lib_->StartEngine(0);
    // With ULCC and two frames the worker ticks every 2 ms. One frame of the same codec leaves it
    // at 10, as the last check shows, so the codec alone does not speed it up.
    EXPECT_EQ(2, lib_->workerThread->interval.load());
    lib_->StopEngine();
    EXPECT_EQ(10, lib_->workerThread->interval.load());
    p.frames = 1;
    lib_->NewProfile(&p);
    lib_->StartEngine(0);
    EXPECT_EQ(10, lib_->workerThread->interval.load());
}

TEST_F(CLiveLibTest, WorkerSlowsWithoutAnEngineAndTheNextEngineSpeedsItUp)
{
    ProgressWatchdog watchdog("the worker's ticks");
    // Waits until the worker has ticked n more times, counted from the call. Counting ticks
    // instead of time keeps the test valid on a slow machine; a worker that stops ticking is left
    // to the watchdog.
    const auto ticks = [&](int64_t n) {
        const int64_t until = lib_->workerThread->TickCount() + n;
        while (lib_->workerThread->TickCount() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        watchdog.Progress();
    };
    // Half a second of ticks without an engine (50): then one every 100 ms.
    ticks(55);
    // 55 ticks pass the limit of 50 with a few to spare, at 10 ms each until then.
    EXPECT_EQ(100, lib_->workerThread->interval.load());
    StationProfile p = MakeProfile(32);
    lib_->NewProfile(&p);
    lib_->StartEngine(0);
    EXPECT_EQ(10, lib_->workerThread->interval.load());
    ticks(60);  // an engine's ticks never slow it
    EXPECT_EQ(10, lib_->workerThread->interval.load());
    lib_->StopEngine();
    // Stopping does not slow the worker at once; it takes another run of ticks without an engine
    // to get back to 100.
    EXPECT_EQ(10, lib_->workerThread->interval.load());
    ticks(55);
    EXPECT_EQ(100, lib_->workerThread->interval.load());
    lib_->workerThread->stop();  // a stopped worker stays stopped
    EXPECT_EQ(0, lib_->workerThread->interval.load());
}

TEST_F(CLiveLibTest, RecordModeFiveReachesEngineAsZero)
{
    StationProfile p = MakeProfile(32);
    // Mode 5 is translated for the engine, while mode 3 reaches it unchanged as "8=3" in the
    // protocol table.
    lib_->recordMode = 5;
    lib_->NewProfile(&p);
    lib_->StartEngine(0);
    const auto params = RecordedParams();
    EXPECT_NE(params.end(), std::find(params.begin(), params.end(), "8=0"));
}

TEST_F(CLiveLibTest, SameInterfaceChosenTwiceChangesNothing)
{
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    ASSERT_FALSE(all.isEmpty());
    // The last position, so that the first call normally moves away from the interface chosen by
    // default.
    const int last = all.size() - 1;
    lib_->SetNetworkInterface(last);
    const QString chosen = lib_->networkInterface.humanReadableName();
    // A marker that only a second, changing call would reset.
    lib_->bindAddress4 = QHostAddress("192.0.2.1");
    lib_->SetNetworkInterface(last);
    EXPECT_EQ(chosen, lib_->networkInterface.humanReadableName());
    EXPECT_EQ(QHostAddress("192.0.2.1"), lib_->bindAddress4);
    // The default -1 names position 0, normally the loopback interface that is already chosen.
    lib_->SetNetworkInterface(0);
    lib_->SetNetworkInterface(-1);
    EXPECT_EQ(all.first().humanReadableName(), lib_->networkInterface.humanReadableName());
}

TEST_F(CLiveLibTest, OptionsOutOfRangeFallBack)
{
    // 70000 does not fit a 16-bit port and 255 does not fit the six bits of a DSCP, so both fall
    // back, to 5004 and 34.
    lib_->SetSipNetworkOptions(70000, "r.invalid", 1, 255, 0, 0, {}, -1);
    EXPECT_EQ(5004, lib_->localRtpPort);
    EXPECT_EQ(34, lib_->sipDscp);
    lib_->SetNetworkInterface(1000);  // names no interface: default interface, Any addresses
    EXPECT_EQ(QHostAddress(QHostAddress::AnyIPv4), lib_->bindAddress4);
    EXPECT_EQ(QHostAddress(QHostAddress::AnyIPv6), lib_->bindAddress6);
    EXPECT_TRUE(lib_->localAddress4Text.isEmpty());
    // value(0) yields an empty interface if the list has none, where first() would not be allowed.
    EXPECT_EQ(QNetworkInterface::allInterfaces().value(0).humanReadableName(),
              lib_->networkInterface.humanReadableName());
}

TEST_F(CLiveLibTest, SubscriptionNamesAreAskedForWithPresenceOn)
{
    StationProfile p = MakeProfile(34);
    lib_->presenceOn = true;
    lib_->ownPresenceState = 2;
    QObject receiver;
    // The names come back through the pointer: the library hands out a list and the receiver
    // appends to it.
    lib_->ConnectSubscriptionNames(&receiver, [](QStringList* names, QString) {
        *names << "a@studio.invalid"
               << "b@studio.invalid";
    });
    QSignalSpy live(lib_.get(), &CLiveLib::LiveActive);
    lib_->NewProfile(&p);
    lib_->StartEngine(0);
    // Guards the index below: with fewer than two calls, size() - 2 would wrap around to a huge
    // number.
    ASSERT_GE(g_engineCalls.size(), 2u);
    // Presence must reach the engine before the subscriptions, and both come after all the
    // creation calls.
    EXPECT_EQ("presence 2", g_engineCalls[g_engineCalls.size() - 2]);
    EXPECT_EQ("subscriptions a@studio.invalid b@studio.invalid", g_engineCalls.back());
    ASSERT_EQ(1, live.count());
    EXPECT_TRUE(live.first().first().toBool());
}

TEST_F(CLiveLibTest, OrvaEngineDoesNotReportLiveAtStart)
{
    StationProfile p = MakeProfile(37);
    QSignalSpy live(lib_.get(), &CLiveLib::LiveActive);
    lib_->NewProfile(&p);
    lib_->StartEngine(0);
    // A SIP engine reports LiveActive(true) as it starts; this protocol must not. Stopping still
    // reports false, so the single signal below comes from the stop.
    EXPECT_EQ(0, live.count());
    lib_->StopEngine();
    ASSERT_EQ(1, live.count());
    EXPECT_FALSE(live.first().first().toBool());
}

TEST_F(CLiveLibTest, StopIfIdleKeepsEngineWhileBusy)
{
    StationProfile p = MakeProfile(32);
    lib_->NewProfile(&p);
    lib_->StartEngine(0);
    // A live microphone counts as busy, so StopIfIdle must leave the engine running until the flag
    // is cleared.
    lib_->micLive = true;
    lib_->StopIfIdle();
    EXPECT_NE(nullptr, lib_->engineHandle.load());
    lib_->micLive = false;
    lib_->StopIfIdle();
    EXPECT_EQ(nullptr, lib_->engineHandle.load());
}

// Bad profiles through the real engine: nothing crashes, texts follow CopyBoundedString.
struct BadProfileCase {
    const char* name;
    std::function<void(StationProfile*)> spoil;
};

// Not derived from CLiveLibTest, so no recorder is installed and no scoped settings store is set
// up.
class CLiveLibBadProfile : public testing::TestWithParam<BadProfileCase> {};

TEST_P(CLiveLibBadProfile, StartsAndStopsWithoutCrash)
{
    CLiveLib lib;
    StationProfile p = MakeProfile(32);
    // Starts from a valid profile and spoils it, so a failure points at what the row changed.
    GetParam().spoil(&p);
    lib.NewProfile(&p);
    EXPECT_EQ(0, lib.StartEngine(0));
    EXPECT_EQ(0, lib.StartEngine(2));
    EXPECT_EQ(0, lib.StartEngine(1));
    lib.StopEngine();
    EXPECT_EQ(nullptr, lib.engineHandle.load());
    // The config can still be read after the stop. Even a rate of 0 or -48000 must have ended in a
    // usable device rate.
    EXPECT_GE(lib.Config()->inputRate, 44100);
}

const BadProfileCase kBadProfiles[] = {
    {"rate_zero", [](StationProfile* p) { p->sampleRate = 0; }},
    {"rate_negative", [](StationProfile* p) { p->sampleRate = -48000; }},
    {"rate_1e9", [](StationProfile* p) { p->sampleRate = 1000000000; }},
    {"channels_zero", [](StationProfile* p) { p->channels = 0; }},
    {"channels_nine", [](StationProfile* p) { p->channels = 9; }},
    {"codec_255", [](StationProfile* p) { p->codec = 255; }},
    {"protocol_99", [](StationProfile* p) { p->protocol = 99; }},
    {"texts_without_terminator",
     [](StationProfile* p) {
         // Fills the arrays to the last byte. Code that looked for the terminator would read on
         // into whatever follows the field.
         std::memset(p->user, 'u', sizeof p->user);
         std::memset(p->server, 's', sizeof p->server);
         std::memset(p->name, 'n', sizeof p->name);
         std::memset(p->streamTitle, 't', sizeof p->streamTitle);
     }},
};

INSTANTIATE_TEST_SUITE_P(Table,
                         CLiveLibBadProfile,
                         testing::ValuesIn(kBadProfiles),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(CLiveLibLifetime, DeletingWithWorkerTickingEndsCleanly)
{
    auto lib = std::make_unique<CLiveLib>();
    StationProfile p = MakeProfile(32);
    lib->NewProfile(&p);
    lib->StartEngine(0);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The deadline keeps a worker that never ticks from hanging the test; the check after the loop
    // then reports it.
    while (lib->workerThread->TickCount() < 3 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_GE(lib->workerThread->TickCount(), 3);
    lib.reset();  // Qt aborts on "Destroyed while thread is still running" unless joined
    EXPECT_EQ(nullptr, liveLib);
}

TEST(CLiveLibLifetime, ProcessWidePointer)
{
    // Holds only if no earlier test left a CLiveLib alive. The inner scope below makes the
    // destructor run before the pointer is checked again.
    EXPECT_EQ(nullptr, liveLib);
    {
        CLiveLib lib;
        EXPECT_EQ(&lib, liveLib);
        // The echo server's host never resolves.
        EXPECT_TRUE(QByteArray(lib.Config()->server).endsWith(".invalid:5042"));
    }
    EXPECT_EQ(nullptr, liveLib);
}

TEST(CLiveLibLifetime, ServiceHostIsASetting)
{
    ScopedSettingsStore store;
    // Written before lib is constructed, because the server text is checked without any profile
    // being loaded. The port 5042 is added to the host from the setting.
    store.settings()->setValue(QLatin1String(kServiceHostSetting), "echo.example.invalid");
    CLiveLib lib;
    EXPECT_STREQ("echo.example.invalid:5042", lib.Config()->server);
}

}  // namespace

}  // namespace clivelib_test
