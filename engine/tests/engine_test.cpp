// Engine object and facade: profile start, kept parameters, gains, teardown order, and the
// "nothing" results of the facade without an engine or a part.
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

#include "encoder.h"
#include "engine.h"
#include "engine_trace.h"
#include "livelib.h"
#include "player.h"
#include "poll_word.h"
#include "receiver.h"
#include "shoutstream.h"
#include "sipsession.h"

namespace engine_test {

namespace {

// Drives the engine through its LiveLib calls, then reads the config, the engine's members and the
// options of its parts to see what each call left behind. Most tests share a fixture that starts
// an engine with a host account and ends it afterwards. Such a test points config.profile at a
// profile in its own body, calls LiveLibNewProfile and inspects the parts that now exist. Several
// tests take the same engine and config through more than one profile start, so leftovers of an
// earlier start would show in a later one. The packing of the poll word and the calls on a null
// engine are tested without the fixture.
StationProfile MakeProfile(int32_t protocol, const char* user)
{
    StationProfile p;
    // Has to come before the assignments, which it would otherwise undo. Fields not set below,
    // such as the mount, the stream title and the answer mode, keep what it gives them.
    ClearStationProfile(&p, 0);
    std::strcpy(p.name, "Studio A");
    std::strcpy(p.server, "studio.example:5004");
    CopyBoundedString(p.user, user);
    std::strcpy(p.password, "pw");
    p.protocol = protocol;
    p.codec = kCodecL16;
    p.channels = 2;
    p.bitrate = 256000;
    p.reqCodec = kCodecL16;
    p.reqChannels = 2;
    p.reqBitrate = 1536000;
    p.reqSampleRate = 48000;
    // Two 16-bit halves in one word: 200 in the upper, 100 in the lower, together 13107300. The
    // profile start is expected to hand the word on to the config unchanged.
    p.jitterBuffer = (200u << 16) | 100u;
    return p;
}

// Base of the plain tests and of the parameterised suites. GoogleTest builds a new object for each
// test, so no config or engine carries over. The config and the SIP server text are members
// because the engine works on them until TearDown.
class EngineFixture : public testing::Test {
protected:
    // Clears the config first, then fills in the host's values, then starts the engine. The fatal
    // assertion at the end keeps a test body from running with a null engine.
    void SetUp() override
    {
        ClearEngineConfig(&config);
        std::strcpy(sipServerText, "registrar.example");
        config.user = "host-user";
        config.password = "host-pw";
        // Points at a writable buffer, not a literal: a profile with its own account empties this
        // text in place.
        config.sipServer = sipServerText;
        config.displayName = "Host";
        config.inputRate = 48000;
        config.outputRate = 48000;
        config.outputChannels = 2;
        config.blockMs = 10;
        LiveLibStart(&engine);
        ASSERT_NE(nullptr, engine);
    }
    // Runs after the test body, when a profile held there no longer exists, so ending the engine
    // must not need config.profile. A test that ended the engine itself leaves a null handle,
    // which LiveLibEnd accepts.
    void TearDown() override { LiveLibEnd(&engine); }

    EngineHandle engine = nullptr;
    EngineConfig config;
    char sipServerText[64];
};

// ---- the SIP poll's word

// A signed status and the event type go through one int32 and come back as they were; the
// layout is the one the host's fakes of the poll build by hand.
TEST(PollWord, StatusAndEventSurvivePacking)
{
    // The statuses include both ends of the signed 16-bit range, -32768 and 32767, and negative
    // ones whose sign bits must not spill into the event. Status 0 without an event must also stay
    // distinct from -1 without one.
    const struct {
        int status;
        int event;
    } cases[] = {
        {200, 7},
        {486, 9},
        {-1, 2},
        {-1, kPollNoEvent},
        {0, kPollNoEvent},
        {-32768, 37},
        {32767, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.status << "/" << c.event);
        const PollEvent e = UnpackPollWord(PackPollWord(c.status, c.event));
        EXPECT_EQ(c.status, e.status);
        EXPECT_EQ(c.event, e.event);
    }
    // Fixes the layout itself, which a round trip alone can't: status in the upper 16 bits, event
    // in the lower. 486 * 65536 + 9 gives 31850505.
    EXPECT_EQ((486 << 16) | 9, PackPollWord(486, 9));
    // A poll without any event: -1, every bit set.
    EXPECT_EQ(-1, PackPollWord(-1, kPollNoEvent));
    // The same rule read backwards. The plain -1 that LiveLibPollState returns without an engine
    // therefore unpacks as status -1 with no event and needs no special case.
    EXPECT_EQ(-1, UnpackPollWord(-1).status);
    EXPECT_EQ(kPollNoEvent, UnpackPollWord(-1).event);
}

// ---- profile start and defaults

TEST_F(EngineFixture, ProfileWithZerosStartsWithDefaults)
{
    StationProfile p = MakeProfile(kProtocolRtp, "Default user");
    p.codec = kCodecL24;  // L16 on the RTP family always runs at 44100 Hz
    p.channels = 0;
    p.sampleRate = 0;
    p.bitrate = 0;
    p.streamTitle[0] = '\0';
    config.profile = &p;
    ASSERT_EQ(0, LiveLibNewProfile(&engine, &config));
    EXPECT_EQ(1, config.channels);
    EXPECT_EQ(48000, config.networkRate);
    EXPECT_EQ(64000, config.bitrate);
    EXPECT_EQ(-1, config.rxCodec.load());
    EXPECT_EQ(2, config.rxChannels.load());
    EXPECT_EQ(48000, config.rxRate.load());
    EXPECT_EQ(kRxReset, ConfigReceiverState(&config));
    EXPECT_STREQ("Studio A", config.streamTitle);  // the name stands in for an empty title
    EXPECT_EQ((200u << 16) | 100u, config.jitterBuffer);
    // An absent AAC config is an empty string, not a null pointer, so a reader can look at the
    // first character without a check.
    ASSERT_NE(nullptr, config.aacConfigText);
    EXPECT_EQ('\0', config.aacConfigText[0]);
    EXPECT_NE(nullptr, engine->receiver);
    EXPECT_NE(nullptr, engine->encoder);
    EXPECT_EQ(nullptr, engine->sipSession);
}

struct UserCase {
    const char* name;
    const char* profileUser;
    bool profileAccount;  // the profile's own user and password are taken
};

class ProfileUser : public EngineFixture, public testing::WithParamInterface<UserCase> {};

// The user name decides whose account is used. With the default name the host's user, password,
// SIP server and display name all stay. With another name the profile's user and password replace
// them, the server text is emptied and the display name becomes null.
TEST_P(ProfileUser, DefaultUserKeepsTheHostAccount)
{
    StationProfile p = MakeProfile(kProtocolSip, GetParam().profileUser);
    config.profile = &p;
    ASSERT_EQ(0, LiveLibNewProfile(&engine, &config));
    if (GetParam().profileAccount) {
        EXPECT_STREQ(GetParam().profileUser, config.user);
        EXPECT_STREQ("pw", config.password);
        // Looks at the fixture's buffer, not at config.sipServer, which proves that the text was
        // cleared through the pointer and not just replaced by another one.
        EXPECT_EQ('\0', sipServerText[0]);
        EXPECT_EQ(nullptr, config.displayName);
    } else {
        EXPECT_STREQ("host-user", config.user);
        EXPECT_STREQ("host-pw", config.password);
        EXPECT_STREQ("registrar.example", sipServerText);
        EXPECT_STREQ("Host", config.displayName);
    }
}

// The comparison ignores case but covers the whole name: "Default user2" shares its first 12
// characters with the default name and still counts as an account of its own.
const UserCase kUserCases[] = {
    {"exact", "Default user", false},
    {"capitals", "DEFAULT USER", false},
    {"mixed", "dEfAuLt UsEr", false},
    {"own_account", "alice", true},
    {"prefix_only", "Default user2", true},
};
// The case name becomes part of the test's name, so the names in the table must be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, ProfileUser, testing::ValuesIn(kUserCases), [](const auto& i) {
    return std::string(i.param.name);
});

// The test sets no profile, so the codec, channels, rate and server written here must come through
// the start as they are. The bitrate of 0 is still replaced by 64000, as it is with a profile.
TEST_F(EngineFixture, NullProfileKeepsTheConfigValues)
{
    config.codec = kCodecL24;
    config.channels = 2;
    config.networkRate = 44100;
    config.bitrate = 0;
    config.server = "10.0.0.1";
    ASSERT_EQ(0, LiveLibNewProfile(&engine, &config));
    EXPECT_EQ(kCodecL24, config.codec);
    EXPECT_EQ(2, config.channels);
    EXPECT_EQ(44100, config.networkRate);
    EXPECT_EQ(64000, config.bitrate);
    EXPECT_STREQ("10.0.0.1", config.server);
    EXPECT_EQ(-1, config.rxCodec.load());
}

TEST_F(EngineFixture, ProfileTextsWithoutTerminatorReadAsEmpty)
{
    StationProfile p = MakeProfile(kProtocolRtp, "alice");
    std::memset(p.server, 'x', sizeof p.server);
    std::memset(p.mount, 'm', sizeof p.mount);
    std::memset(p.streamTitle, 't', sizeof p.streamTitle);
    // The name has to be filled up as well: it stands in for an empty title, so a readable name
    // would turn up in streamTitle and hide what became of the title itself.
    std::memset(p.name, 'n', sizeof p.name);
    config.profile = &p;
    ASSERT_EQ(0, LiveLibNewProfile(&engine, &config));
    EXPECT_STREQ("", config.server);
    EXPECT_STREQ("", config.mount);
    EXPECT_STREQ("", config.streamTitle);
}

struct ChannelCase {
    const char* name;
    int channels;
    int outputChannels;
    bool accepted;
};
class ProfileChannels : public EngineFixture, public testing::WithParamInterface<ChannelCase> {};

TEST_P(ProfileChannels, MoreThanEightAreRefused)
{
    StationProfile p = MakeProfile(kProtocolRtp, "alice");
    p.channels = static_cast<uint8_t>(GetParam().channels);
    config.outputChannels = GetParam().outputChannels;
    config.profile = &p;
    const int status = LiveLibNewProfile(&engine, &config);
    if (GetParam().accepted)
        EXPECT_EQ(0, status);
    else
        EXPECT_EQ(kEngineBadChannels, status);
}

// The limit of eight holds for sent and played channels separately; nine on either side is refused
// even when the other side has two. Zero sent channels is no error, since it is raised to one.
const ChannelCase kChannelCases[] = {
    {"eight_each", 8, 8, true},
    {"nine_sent", 9, 2, false},
    {"nine_played", 2, 9, false},
    {"zero_sent_is_one", 0, 2, true},
};
INSTANTIATE_TEST_SUITE_P(Table,
                         ProfileChannels,
                         testing::ValuesIn(kChannelCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(EngineFixture, ProtocolChoosesStreamOrSipSession)
{
    struct Row {
        int32_t protocol;
        bool stream;
        bool sip;
    };
    const Row rows[] = {{kProtocolIcecast, true, false},
                        {kProtocolShoutcast, true, false},
                        {kProtocolRtp, false, false},
                        {kProtocolSip, false, true},
                        {kProtocolAvSip, false, true},
                        {kProtocolOrva, false, false}};
    // One engine goes through all the rows without being ended in between. The RTP row after
    // Shoutcast thus also checks that the old stream is gone, and the last row that the SIP
    // session of the row before is gone.
    for (const Row& r : rows) {
        StationProfile p = MakeProfile(r.protocol, "alice");
        config.profile = &p;
        ASSERT_EQ(0, LiveLibNewProfile(&engine, &config)) << r.protocol;
        EXPECT_EQ(r.stream, engine->stream != nullptr) << r.protocol;
        EXPECT_EQ(r.sip, engine->sipSession != nullptr) << r.protocol;
        // The receiver holds its own pointer to the session. It must equal the engine's after each
        // start, null included, or it would still refer to the session of an earlier profile.
        EXPECT_EQ(engine->sipSession, engine->receiver->sipSession) << r.protocol;
    }
}

TEST_F(EngineFixture, AnswerModeChoosesTheSdpLayout)
{
    StationProfile p = MakeProfile(kProtocolSip, "alice");
    config.profile = &p;
    p.answerMode = 0;
    ASSERT_EQ(0, LiveLibNewProfile(&engine, &config));
    EXPECT_EQ(0, engine->sipSession->Option(kParamSdpLayout));
    // Changing the profile in place is enough, because config.profile points at it and the next
    // start reads it again. Mode 0 gave layout 0; 255 gives layout 2.
    p.answerMode = 255;
    ASSERT_EQ(0, LiveLibNewProfile(&engine, &config));
    EXPECT_EQ(2, engine->sipSession->Option(kParamSdpLayout));
}

// ---- parameters

TEST_F(EngineFixture, KeptParametersSurviveEveryRestart)
{
    StationProfile p = MakeProfile(kProtocolSip, "alice");
    config.profile = &p;
    ASSERT_EQ(0, LiveLibNewProfile(&engine, &config));
    LiveLibSetParam(&engine, kParamSipTransport, 1);
    LiveLibSetParam(&engine, kParamSipDscp, 46);
    LiveLibSetParam(&engine, kParamSessionTimer, 90);
    LiveLibSetParam(&engine, kParamNoReceiveTime, 7);
    LiveLibSetParam(&engine, kParamRedundancy, 60);
    LiveLibSetParam(&engine, kParamOpusMode, 3);
    LiveLibSetParam(&engine, kParamLpFlag, 1);
    LiveLibSetParam(&engine, kParamRecordMode, 4);
    LiveLibSetParam(&engine, kParamSdpLayout, 1);   // not kept
    LiveLibSetParam(&engine, kParamSourceLock, 1);  // not kept

    // Goes through the engine for each part at each call, since a restart may have replaced them.
    // The fatal assertion leaves just this lambda, but that is enough to keep a null session from
    // being dereferenced.
    auto expectKept = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_NE(nullptr, engine->sipSession);
        EXPECT_EQ(1, engine->sipSession->Option(kParamSipTransport));
        EXPECT_EQ(46, engine->sipSession->Option(kParamSipDscp));
        EXPECT_EQ(90, engine->sipSession->Option(kParamSessionTimer));
        EXPECT_EQ(1, engine->sipSession->Option(kParamSipDnsCache));  // default on
        EXPECT_EQ(1, engine->sipSession->Option(kParamReinviteSdp));  // default on
        EXPECT_EQ(7, engine->receiver->noReceiveTime);
        EXPECT_EQ(60, engine->encoder->Option(kParamRedundancy));
        EXPECT_EQ(3, engine->encoder->Option(kParamOpusMode));
        EXPECT_EQ(1, engine->encoder->Option(kParamLpFlag));
        EXPECT_EQ(1, engine->encoder->Option(kParamStatsMode));  // default on
        // Read from the engine's own kept values, unlike the checks above, which look at the parts
        // those values were handed to.
        EXPECT_EQ(4, engine->KeptParam(kParamRecordMode));
    };
    expectKept("set");
    ASSERT_EQ(0, LiveLibNewProfile(&engine, &config));
    expectKept("new profile");
    EXPECT_EQ(0,
              engine->sipSession->Option(kParamSdpLayout));  // not kept: the answer mode's layout
    EXPECT_EQ(0, engine->receiver->sourceLock);              // not kept
    LiveLibRestartAudio(&engine);
    expectKept("restart audio");
    LiveLibReinitEncoder(&engine);
    expectKept("reinit encoder");
}

// A clear mode other than 0 forces the encoder's statistics mode to 0, whichever of the two was
// set first. The value asked for is still kept: 2 is set while masked, survives a new profile and
// a new encoder, and appears once clear mode returns to 0.
TEST_F(EngineFixture, StatisticsModeStaysOffWhileClearModeIsOn)
{
    StationProfile p = MakeProfile(kProtocolSip, "alice");
    config.profile = &p;
    ASSERT_EQ(0, LiveLibNewProfile(&engine, &config));
    // Fetches the encoder anew at each call, so that no pointer is held across a profile start or
    // LiveLibReinitEncoder.
    auto stats = [&] { return engine->encoder->Option(kParamStatsMode); };

    LiveLibSetParam(&engine, kParamClearMode, 1);
    EXPECT_EQ(0, stats());
    LiveLibSetParam(&engine, kParamStatsMode, 2);  // 17 after 19
    EXPECT_EQ(0, stats());
    ASSERT_EQ(0, LiveLibNewProfile(&engine, &config));
    EXPECT_EQ(0, stats());
    LiveLibReinitEncoder(&engine);
    EXPECT_EQ(0, stats());
    LiveLibSetParam(&engine, kParamClearMode, 0);
    EXPECT_EQ(2, stats());                         // the kept value returns
    LiveLibSetParam(&engine, kParamClearMode, 5);  // 19 after 17
    EXPECT_EQ(0, stats());
    // The SIP session gets the number as given, 5, and not a mere on or off.
    EXPECT_EQ(5, engine->sipSession->Option(kParamClearMode));
}

TEST_F(EngineFixture, MonitorDelayReturnsTo50MsAtEachProfileStart)
{
    StationProfile p = MakeProfile(kProtocolRtp, "alice");
    config.profile = &p;
    ASSERT_EQ(0, LiveLibNewProfile(&engine, &config));
    // The delay is held in samples at the 48000 Hz output rate, 48 to the millisecond: 50 ms is
    // 2400 and the 200 ms requested below is 9600.
    EXPECT_EQ(2400, engine->monitorDelay);
    // A request the device loop takes at its next block; a profile start drops it.
    LiveLibSetParam(&engine, kParamMonitorDelay, 200);
    EXPECT_EQ(9600, engine->monitorDelayRequest.load());
    EXPECT_EQ(2400, engine->monitorDelay);
    ASSERT_EQ(0, LiveLibNewProfile(&engine, &config));
    EXPECT_EQ(2400, engine->monitorDelay);
    // -1 stands for no waiting request. Without this reset the old 9600 could still be taken at
    // the next block and replace the fresh 2400.
    EXPECT_EQ(-1, engine->monitorDelayRequest.load());
    config.blockMs = 0;  // no device block: no monitor delay
    ASSERT_EQ(0, LiveLibNewProfile(&engine, &config));
    EXPECT_EQ(0, engine->monitorDelay);
}

TEST_F(EngineFixture, UnknownParameterIdsAreIgnored)
{
    StationProfile p = MakeProfile(kProtocolSip, "alice");
    config.profile = &p;
    ASSERT_EQ(0, LiveLibNewProfile(&engine, &config));
    int32_t before[kParamCount];
    std::memcpy(before, engine->kept, sizeof before);
    // The ids lie on both sides of the valid range. A negative id used as an index would write in
    // front of the array, so the lower bound needs its check as much as the upper one.
    for (int32_t id : {-1, 23, 1000, std::numeric_limits<int32_t>::min()})
        LiveLibSetParam(&engine, id, 12345);
    EXPECT_EQ(0, std::memcmp(before, engine->kept, sizeof before));
}

// ---- gains

struct GainCase {
    const char* name;
    double db;
    int32_t result;
};
class MonitorGain : public EngineFixture, public testing::WithParamInterface<GainCase> {};

TEST_P(MonitorGain, ReturnsTheStoredValue)
{
    // No profile has been started here, so the gain must be accepted and converted before the
    // engine has a receiver or an encoder.
    EXPECT_EQ(GetParam().result, LiveLibSetMonitorGain(&engine, GetParam().db));
}

// Gains are fixed point with 24 fraction bits, so 0 dB is 16777216. For -6 dB, 10^(-6/20) =
// 0.501187 times that is 8408526. The ceiling of 1 << 30 is a factor of 64, about 36 dB; 60 dB
// would be a factor of 1000 and overflow an int32. The results -199 and -99 are markers, not
// gains, and NaN ends as off.
const GainCase kGainCases[] = {
    {"follow_headphones", -200.0, -199},
    {"off", -100.0, -99},
    {"unity", 0.0, 1 << 24},
    {"minus_6_db", -6.0, 8408526},
    {"saturates_at_36_db", 60.0, 1 << 30},
    {"infinity", std::numeric_limits<double>::infinity(), 1 << 30},
    {"minus_infinity", -std::numeric_limits<double>::infinity(), -199},
    {"nan_is_off", std::numeric_limits<double>::quiet_NaN(), -99},
};
INSTANTIATE_TEST_SUITE_P(Table, MonitorGain, testing::ValuesIn(kGainCases), [](const auto& i) {
    return std::string(i.param.name);
});

// What is stored differs from what the call returns: following the headphones returns -199 but
// stores -1, and off returns -99 but stores 0.
TEST_F(EngineFixture, MonitorGainModesAreStored)
{
    LiveLibSetMonitorGain(&engine, -200);
    EXPECT_EQ(-1, engine->monitorGain.load());
    LiveLibSetMonitorGain(&engine, -100);
    EXPECT_EQ(0, engine->monitorGain.load());
}

TEST_F(EngineFixture, HeadphoneAndPlayerGainsClampToTheirRange)
{
    LiveLibSetHeadphoneGains(&engine, -120.0, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(0, engine->headphoneGain[0].load());
    EXPECT_EQ(0, engine->headphoneGain[1].load());
    // 1e300 dB is far beyond what a double can hold as a linear factor, so the clamp must also
    // cope with infinity before the conversion to an integer.
    LiveLibSetPlayerGains(&engine, 1e300, 0.0, 0);
    EXPECT_EQ(kMaxGainQ24, engine->playerGain[0].load());
    EXPECT_EQ(kUnityQ24, engine->playerGain[1].load());
    EXPECT_EQ(0, engine->playerMode.load());
}

// ---- connection

TEST_F(EngineFixture, ConnectAndPollPerProtocol)
{
    StationProfile p = MakeProfile(kProtocolSrtSend, "alice");
    config.profile = &p;
    ASSERT_EQ(0, LiveLibNewProfile(&engine, &config));
    // Set after the profile start, so that a connect that touched the port would show.
    config.sendPort = 4000;
    EXPECT_EQ(0, LiveLibConnectOn(&engine));
    EXPECT_EQ(4000, config.sendPort.load());  // 42 has no transport: nothing changes

    p.protocol = kProtocolRtp;
    ASSERT_EQ(0, LiveLibNewProfile(&engine, &config));
    EXPECT_EQ(0, LiveLibConnectOn(&engine));
    EXPECT_EQ(-1, config.sendPort.load());
    // The old texts show that a poll without a SIP session empties all three buffers, so a caller
    // never displays what an earlier poll left there.
    char t1[256] = "old", t2[256] = "old", t3[256] = "old";
    EXPECT_EQ(-1, LiveLibPollState(&engine, t1, t2, t3));
    EXPECT_STREQ("", t1);
    EXPECT_STREQ("", t2);
    EXPECT_STREQ("", t3);
    EXPECT_EQ(-1, LiveLibTakeCall(&engine));
    EXPECT_EQ(-1, LiveLibRegister(&engine));
}

// ---- teardown

std::vector<std::string>* g_trace = nullptr;
// Picks the teardown out of the engine's trace texts and ignores the rest. "release: " is 9
// characters long, so text + 9 is the bare part name; the end of the encode worker gets a fixed
// entry.
void RecordTrace(void*, int, const char* text)
{
    if (g_trace != nullptr && std::strncmp(text, "release: ", 9) == 0)
        g_trace->push_back(text + 9);
    if (g_trace != nullptr && std::strcmp(text, "stop: encode worker") == 0)
        g_trace->push_back("worker stopped");
}

TEST_F(EngineFixture, StopAllReleasesInItsOrder)
{
    // Every part exists: a SIP profile, with a stream and a player added by hand.
    StationProfile p = MakeProfile(kProtocolSip, "alice");
    config.profile = &p;
    ASSERT_EQ(0, LiveLibNewProfile(&engine, &config));
    // Ownership passes to the engine, which releases the stream in LiveLibEnd; the expected list
    // has an entry for it.
    engine->stream = new ShoutStream(&config);
    PlayRequest play;
    LiveLibInitPlay(&engine, &play);
    ASSERT_NE(nullptr, engine->player);
    std::vector<std::string> trace;
    g_trace = &trace;
    // Installed once the parts exist, so nothing traced by the profile start gets into the list.
    // It is removed again before the local list goes out of scope.
    SetEngineTraceSink(&RecordTrace, nullptr);
    LiveLibEnd(&engine);
    SetEngineTraceSink(nullptr, nullptr);
    g_trace = nullptr;
    EXPECT_EQ(nullptr, engine);
    // The worker stops first: it reads the receiver's statistics while it encodes.
    const std::vector<std::string> expected = {
        "worker stopped", "assembly", "player", "receiver", "encoder", "stream", "sipsession"};
    // Compares the complete lists, so a part released twice, left out or out of order fails the
    // test.
    EXPECT_EQ(expected, trace);
}

TEST(EngineFacade, NothingResultsWithoutAnEngine)
{
    EngineHandle none = nullptr;
    EngineConfig config;
    ClearEngineConfig(&config);
    // The text must be emptied even without an engine, while the null pointers passed for the
    // other two texts must be accepted.
    char t[256] = "x";
    PeerStatus peer = {{7, 7}};
    ReceiveStatistics rx = {{7, 7, 7, 7, 7, 7, 7, 7, 7}};
    // Any address that isn't null will do. It is never read and just shows that the call sets the
    // pointer to null.
    presence* list = reinterpret_cast<presence*>(&t);
    int32_t frames[4] = {};
    const uint8_t datagram[12] = {0x80};

    EXPECT_EQ(-1, LiveLibNewProfile(&none, &config));
    EXPECT_EQ(-1, LiveLibConnectOn(&none));
    EXPECT_EQ(-1, LiveLibPollStreamConnect(&none));
    EXPECT_EQ(-1, LiveLibPollState(&none, t, nullptr, nullptr));
    EXPECT_STREQ("", t);
    EXPECT_EQ(-1, LiveLibTakeCall(&none));
    EXPECT_EQ(-1, LiveLibRegister(&none));
    EXPECT_EQ(0, LiveLibGetPresenceList(&none, &list));
    EXPECT_EQ(nullptr, list);
    EXPECT_EQ(nullptr, LiveLibAudioInputBuffer(&none, frames, 2, 1));
    EXPECT_EQ(nullptr, LiveLibAudioOutputBuffer(&none, frames, 2));
    EXPECT_EQ(-1, LiveLibRcvUDP(&none, datagram, sizeof datagram));
    EXPECT_EQ(0, LiveLibSetMonitorGain(&none, 0));
    EXPECT_EQ(nullptr, LiveLibGetPlayInfo(&none));
    EXPECT_EQ(0, LiveLibPlayTimer(&none, 1));
    LiveLibGetStatistics(&none, &peer, &rx);
    EXPECT_EQ(7, peer.v[0]);  // nothing at all without an engine
    EXPECT_EQ(7, rx.v[0]);
    // None of these may touch anything.
    LiveLibConnectOff(&none);
    LiveLibCallDismiss(&none);
    LiveLibCallTerminate(&none);
    LiveLibSetSubscriptions(&none, nullptr);
    LiveLibSetPresence(&none, kPresenceBusy);
    LiveLibReadInputMeters(&none, nullptr, frames, 0);
    LiveLibReadOutputMeters(&none, nullptr, frames);
    LiveLibSetParam(&none, 3, 1);
    LiveLibSetHeadphoneGains(&none, 0, 0);
    LiveLibSetPlayerGains(&none, 0, 0, 1);
    LiveLibSetInputGains(&none, 0, 0);
    LiveLibSetFilter(&none, FilterSettings{}, 0, 0, 0);
    LiveLibInitPlay(&none, nullptr);
    LiveLibSetPlayState(&none, 1);
    LiveLibRestartAudio(&none);
    LiveLibResetReceive(&none);
    LiveLibReinitEncoder(&none);
    LiveLibEnd(&none);
    // Both levels of null are covered: a handle that is null, and no pointer to a handle at all.
    LiveLibEnd(nullptr);
    EXPECT_EQ(nullptr, LiveLibStart(nullptr));
}

TEST_F(EngineFixture, NothingResultsWithoutParts)
{
    // Before any profile: no receiver, encoder, player or SIP session.
    PeerStatus peer = {{7, 7}};
    ReceiveStatistics rx = {{7, 7, 7, 7, 7, 7, 7, 7, 7}};
    // An engine without parts differs from no engine: the first two values of each structure are
    // now written, as -1 and 0, where the 7s stayed untouched before.
    LiveLibGetStatistics(&engine, &peer, &rx);
    EXPECT_EQ(-1, peer.v[0]);
    EXPECT_EQ(0, peer.v[1]);
    EXPECT_EQ(-1, rx.v[0]);
    EXPECT_EQ(0, rx.v[1]);
    EXPECT_EQ(7, rx.v[2]);  // the rest is left alone
    const uint8_t datagram[12] = {0x80};
    EXPECT_EQ(-1, LiveLibRcvUDP(&engine, datagram, sizeof datagram));
    EXPECT_EQ(-1, LiveLibRegister(&engine));
    EXPECT_EQ(-1, LiveLibTakeCall(&engine));
    EXPECT_EQ(nullptr, LiveLibGetPlayInfo(&engine));
    EXPECT_EQ(0, LiveLibPlayTimer(&engine, 1));
    presence* list = nullptr;
    EXPECT_EQ(0, LiveLibGetPresenceList(&engine, &list));
    LiveLibSetInputGains(&engine, 0, 0);  // no encoder: nothing, no crash
    LiveLibConnectOff(&engine);
    LiveLibRestartAudio(&engine);
    LiveLibReinitEncoder(&engine);
    LiveLibEnd(&engine);
    LiveLibEnd(&engine);  // twice is harmless
    EXPECT_EQ(nullptr, engine);
}

// A receiver profile with codec none encodes nothing. The peer status then reads -1 and 0, as it
// does before any profile, and the 7s put in beforehand are overwritten.
TEST_F(EngineFixture, StatisticsLeavePeerStatusAloneWithoutEncoding)
{
    StationProfile p = MakeProfile(kProtocolMulticastReceiver, "alice");
    p.codec = kCodecNone;
    config.profile = &p;
    ASSERT_EQ(0, LiveLibNewProfile(&engine, &config));
    PeerStatus peer = {{7, 7}};
    ReceiveStatistics rx = {};
    LiveLibGetStatistics(&engine, &peer, &rx);
    EXPECT_EQ(-1, peer.v[0]);
    EXPECT_EQ(0, peer.v[1]);
}

}  // namespace

}  // namespace engine_test
