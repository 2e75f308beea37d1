// CLiveLib's poll, levels and statistics. Most tests run the real engine on CLiveLib's handle and
// feed it RTP through LiveLibRcvUDP, as the datagram worker does, pulling output blocks where the
// receiver must take packets: the status texts from a duplicated or gapped stream, the
// follow-caller take-over (L16 and G.722) with the encoder re-created, and readouts that come
// back clamped whatever the stream says. A recording facade stands for a registered SIP station
// and an SRT transport, where the engine must not be read. The connection time by call state and
// across late polls, on a test clock and on steady_clock.
#include <chrono>
#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include "appcore.h"
#include "clivelib.h"
#include "engine.h"
#include "livelib.h"
#include "qt_printers.h"
#include "receiver.h"
#include "recording_engine.h"
#include "timerthread.h"

namespace poll_test {

namespace {

constexpr int kOutputFrames = 960;  // one 20 ms output block at 48 kHz
constexpr int32_t kUntouched = 77;  // a statistic no step may write

// One RTP packet of payload type pt: frames x channels 16-bit samples of a ramp (L16), or
// payloadBytes of G.722 codes.
std::vector<uint8_t> Packet(uint16_t seq, uint8_t pt, int payloadBytes)
{
    std::vector<uint8_t> d(12 + size_t(payloadBytes));
    d[0] = 0x80;
    d[1] = pt;
    d[2] = uint8_t(seq >> 8);
    d[3] = uint8_t(seq);
    d[8] = 0x5A;  // SSRC
    for (size_t i = 12; i < d.size(); ++i)
        d[i] = uint8_t(i * 7 + seq);
    return d;
}

// 20 ms of mono or 10 ms of stereo L16 at 44100 Hz: within the receiver's 2047 bytes.
constexpr int kL16Bytes = 1764;

StationProfile Profile(int protocol, int codec, int channels)
{
    StationProfile p;
    ClearStationProfile(&p, 0);
    CopyBoundedString(p.name, "Studio");
    p.protocol = protocol;
    p.codec = uint8_t(codec);
    p.channels = uint8_t(channels);
    p.sampleRate = 48000;
    p.bitrate = 1536000;
    p.frames = 1;
    return p;
}

// The real facade, with the encoder's re-creation counted.
int g_reinits = 0;
const EngineCalls* CountingEngineCalls()
{
    static EngineCalls calls = [] {
        EngineCalls c = *RealEngineCalls();
        c.reinitEncoder = [](EngineHandle* h) {
            ++g_reinits;
            LiveLibReinitEncoder(h);
        };
        return c;
    }();
    return &calls;
}

QStringList Texts(const char* send, const char* mark, const char* receive)
{
    return QStringList{QLatin1String(send),
                       QStringLiteral("\n"),
                       QLatin1String(mark),
                       QStringLiteral("\n"),
                       QLatin1String(receive)};
}

class PollTest : public testing::Test {
protected:
    void SetUp() override { g_reinits = 0; }
    void Start(int protocol, int codec, int channels, const EngineCalls* calls = nullptr)
    {
        lib_.reset();  // one CLiveLib per process at a time
        lib_ = std::make_unique<CLiveLib>();
        lib_->workerThread->stop();
        lib_->workerThread->wait();
        lib_->SetEngineCalls(calls);
        const StationProfile p = Profile(protocol, codec, channels);
        lib_->NewProfile(&p);
        lib_->StartEngine(0);
    }
    EngineHandle* Handle() const { return lib_->engineHandle.load(); }
    void Receive(const std::vector<uint8_t>& d)
    {
        LiveLibRcvUDP(Handle(), d.data(), int32_t(d.size()));
    }
    void Pull()
    {
        std::vector<int32_t> out(size_t(kOutputFrames) * 2);
        LiveLibAudioOutputBuffer(Handle(), out.data(), kOutputFrames);
    }
    // count packets from seq_ on; every packet arrives copies times, every gap-th is lost (0:
    // none), and an output block is pulled after each when pull is set.
    void Stream(int count, uint8_t pt, int bytes, int copies, int gap, bool pull)
    {
        for (int i = 0; i < count; ++i, ++seq_) {
            if (gap == 0 || seq_ % gap != gap - 1)
                for (int c = 0; c < copies; ++c)
                    Receive(Packet(seq_, pt, bytes));
            if (pull)
                Pull();
        }
    }
    std::vector<int> Codes(const QSignalSpy& spy) const
    {
        std::vector<int> codes;
        for (const QList<QVariant>& args : spy)
            codes.push_back(args.at(1).toInt());
        return codes;
    }

    ScopedSettingsStore store_;
    std::unique_ptr<CLiveLib> lib_;
    uint16_t seq_ = 0;
};

// A stereo send and a mono stream whose every packet arrives twice, for more than one sampling
// window of the duplicate count: "S", "SC", "M", signalled once.
TEST_F(PollTest, DuplicatedMonoStreamUnderStereoSendShowsMark)
{
    Start(kProtocolRtp, kCodecL16, 2);
    lib_->callState = kStateConnected;
    QSignalSpy labels(lib_.get(), &CLiveLib::UpdateStatusLabel);
    Stream(300, 11, kL16Bytes, 2, 0, false);
    PeerStatus peer;
    ReceiveStatistics stats;
    lib_->GetNetworkStats(&peer, &stats);
    EXPECT_GE(stats.v[3], 1);
    EXPECT_EQ(Texts("S", "SC", "M"), lib_->statusLabels);
    lib_->GetNetworkStats(&peer, &stats);
    ASSERT_EQ(1, labels.count());
    EXPECT_EQ(Texts("S", "SC", "M"), labels.at(0).at(0).toStringList());
}

// Gaps without copies: no mark, and the missing count rises while the gaps go on.
TEST_F(PollTest, GappedStreamCountsMissingWithoutMark)
{
    Start(kProtocolRtp, kCodecL16, 2);
    lib_->callState = kStateConnected;
    PeerStatus peer;
    ReceiveStatistics stats;
    Stream(100, 11, kL16Bytes, 1, 10, true);
    lib_->GetNetworkStats(&peer, &stats);
    const int32_t missing = stats.v[6];
    EXPECT_GT(missing, 0);
    Stream(100, 11, kL16Bytes, 1, 10, true);
    lib_->GetNetworkStats(&peer, &stats);
    EXPECT_GT(stats.v[6], missing);
    EXPECT_EQ(0, stats.v[3]);
    EXPECT_EQ(Texts("S", "  ", "M"), lib_->statusLabels);
}

// With the statistics option off the meter gets no jitter values, nothing else is written, and
// the texts stay as they were. A poll after the engine ended reads the same, and the levels read
// silence without channels.
TEST_F(PollTest, StatisticsOffAndEngineEndedLeaveTextsAlone)
{
    Start(kProtocolRtp, kCodecL16, 2);
    lib_->callState = kStateConnected;
    Stream(20, 10, kL16Bytes, 1, 0, false);
    PeerStatus peer;
    ReceiveStatistics stats;
    lib_->GetNetworkStats(&peer, &stats);
    const QStringList before = lib_->statusLabels;
    ASSERT_EQ(Texts("S", "  ", "S"), before);
    QSignalSpy labels(lib_.get(), &CLiveLib::UpdateStatusLabel);

    auto expectNothing = [&](const char* when) {
        SCOPED_TRACE(when);
        PeerStatus p = {{kUntouched, kUntouched}};
        ReceiveStatistics s;
        std::fill(std::begin(s.v), std::end(s.v), kUntouched);
        lib_->GetNetworkStats(&p, &s);
        EXPECT_EQ(-1, p.v[0]);
        EXPECT_EQ(0, p.v[1]);
        EXPECT_EQ(-1, s.v[0]);
        EXPECT_EQ(0, s.v[1]);
        for (int i = 2; i < 9; ++i)
            EXPECT_EQ(kUntouched, s.v[i]) << i;
    };
    lib_->showStatistics = false;
    Stream(300, 11, kL16Bytes, 2, 0, false);  // would give other texts
    expectNothing("statistics off");
    EXPECT_EQ(before, lib_->statusLabels);
    EXPECT_EQ(0, labels.count());

    lib_->showStatistics = true;
    lib_->StopEngine();
    labels.clear();
    expectNothing("engine ended");
    EXPECT_EQ(0, labels.count());
    MeterReadout in, out;
    EXPECT_FALSE(lib_->GetLevels(&in, &out));
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(79, in.v[i]) << i;
        EXPECT_EQ(79, out.v[i]) << i;
    }
    EXPECT_EQ(-1, in.v[16]);
    EXPECT_EQ(-1, out.v[16]);
    // Nothing decodes without an engine, whatever the record still says.
    QSignalSpy calls(lib_.get(), &CLiveLib::UpdateCall);
    lib_->config.decodeFlags = 1;
    lib_->decodeSeen = false;
    lib_->PollEngine();
    EXPECT_TRUE(Codes(calls).empty());
}

struct FollowCase {
    const char* name;
    int profileCodec;
    uint8_t pt;
    int bytes;
    int codec, channels, networkRate;  // the send format after the first decoded packet
    int reinits;
};
class FollowCaller : public PollTest, public testing::WithParamInterface<FollowCase> {};

// The first decoded packet gives 202 then 52 once; a station that follows the caller sends in
// the received format from then on, with its encoder re-created, and a received G.722 stream
// makes the network rate 48000. A station with its own codec keeps it.
TEST_P(FollowCaller, FirstDecodedPacketAdoptsTheReceivedFormat)
{
    const FollowCase& c = GetParam();
    Start(kProtocolRtp, c.profileCodec, 2, CountingEngineCalls());
    lib_->callState = kStateConnected;
    QSignalSpy calls(lib_.get(), &CLiveLib::UpdateCall);
    lib_->PollEngine();
    EXPECT_TRUE(Codes(calls).empty());
    const int before = g_reinits;
    Stream(10, c.pt, c.bytes, 1, 0, false);
    ASSERT_EQ(1, lib_->config.decodeFlags.load() & 1);
    lib_->PollEngine();
    lib_->PollEngine();
    EXPECT_EQ(std::vector<int>({kCodeFirstPacketDecoded, kCodeReceiveFormatKnown}), Codes(calls));
    EXPECT_EQ(c.codec, lib_->config.codec);
    EXPECT_EQ(c.channels, lib_->config.channels);
    EXPECT_EQ(c.networkRate, lib_->config.networkRate);
    EXPECT_EQ(c.reinits, g_reinits - before);
    EXPECT_FALSE(lib_->engineBusy.busy.load()) << "the gate stayed closed";
}

const FollowCase kFollowCases[] = {
    {"l16_stereo", kCodecFollowCaller, 10, kL16Bytes, kCodecL16, 2, 44100, 1},
    {"l16_mono", kCodecFollowCaller, 11, kL16Bytes, kCodecL16, 1, 44100, 1},
    {"g722", kCodecFollowCaller, 9, 160, kCodecG722, 1, 48000, 1},
    {"own_codec", kCodecL24, 10, kL16Bytes, kCodecL24, 2, 48000, 0},
};
INSTANTIATE_TEST_SUITE_P(Table, FollowCaller, testing::ValuesIn(kFollowCases), [](const auto& i) {
    return std::string(i.param.name);
});

struct BadFormatCase {
    const char* name;
    int32_t rxCodec, rxChannels;
    int32_t codec, channels;  // sent afterwards
};
class BadReceiveFormat : public PollTest, public testing::WithParamInterface<BadFormatCase> {};

// Receive fields no stream should give: nothing invalid is taken over. decodeFlags carries other
// bits besides bit 0.
TEST_P(BadReceiveFormat, AdoptsNothingInvalid)
{
    const BadFormatCase& c = GetParam();
    Start(kProtocolRtp, kCodecFollowCaller, 2);
    lib_->callState = kStateConnected;
    lib_->config.rxCodec = c.rxCodec;
    lib_->config.rxChannels = c.rxChannels;
    lib_->config.rxRate = 48000;
    lib_->config.rxBitrate = 768000;
    lib_->config.decodeFlags = 0x7ffffff1;
    QSignalSpy calls(lib_.get(), &CLiveLib::UpdateCall);
    lib_->PollEngine();
    EXPECT_EQ(std::vector<int>({kCodeFirstPacketDecoded, kCodeReceiveFormatKnown}), Codes(calls));
    EXPECT_EQ(c.codec, lib_->config.codec);
    EXPECT_EQ(c.channels, lib_->config.channels);
}

const BadFormatCase kBadFormatCases[] = {
    {"unknown_codec", -1, 2, kCodecFollowCaller, 2},
    {"follow_codec", kCodecFollowCaller, 2, kCodecFollowCaller, 2},
    {"no_codec", kCodecNone, 2, kCodecFollowCaller, 2},
    {"no_channels", kCodecL16, 0, kCodecL16, 1},
    {"negative_channels", kCodecL16, -3, kCodecL16, 1},
    {"nine_channels", kCodecL16, 9, kCodecL16, 8},
    {"thousand_channels", kCodecL16, 1000, kCodecL16, 8},
};
INSTANTIATE_TEST_SUITE_P(Table,
                         BadReceiveFormat,
                         testing::ValuesIn(kBadFormatCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Statistics the engine hands out, whatever they hold.
int32_t g_statistic = 0;
const ReadoutCalls kExtremeReadouts = {
    [](EngineHandle*, PeerStatus* peer, ReceiveStatistics* rx) {
        peer->v[0] = peer->v[1] = g_statistic;
        std::fill(std::begin(rx->v), std::end(rx->v), g_statistic);
    },
    LiveLibReadInputMeters,
    LiveLibReadOutputMeters,
};

// Channel counts from the stream and the record come back within 0..8, and every readout stays
// inside its 17 values (ASan); extreme statistics still give five well-formed texts.
TEST_F(PollTest, ReadoutsAreClampedAndTextsWellFormed)
{
    Start(kProtocolRtp, kCodecL16, 2);
    lib_->callState = kStateConnected;
    lib_->micLive = true;
    const struct {
        int32_t given, count;
    } counts[] = {{-1, 0}, {0, 0}, {2, 2}, {8, 8}, {9, 8}, {1000, 8}, {INT_MIN, 0}, {INT_MAX, 8}};
    for (const auto& c : counts) {
        lib_->config.rxChannels = c.given;
        lib_->config.channels = c.given;
        MeterReadout in, out;
        ASSERT_TRUE(lib_->GetLevels(&in, &out));
        EXPECT_EQ(c.count, out.v[16]) << c.given;
        EXPECT_EQ(c.count, in.v[16]) << c.given;
        for (int i = 0; i < 16; ++i) {
            EXPECT_GE(in.v[i] & 0xFFFF, 0) << i;
            EXPECT_LE(in.v[i] & 0xFFFF, 79) << i;
            EXPECT_GE(out.v[i], 0) << i;
            EXPECT_LE(out.v[i], 79) << i;
        }
    }
    lib_->config.channels = 6;
    lib_->config.rxChannels = 8;
    lib_->SetReadoutCalls(&kExtremeReadouts);
    for (int32_t s : {INT_MIN, -1, 0, 1, INT_MAX}) {
        g_statistic = s;
        PeerStatus peer;
        ReceiveStatistics stats;
        lib_->GetNetworkStats(&peer, &stats);
        EXPECT_EQ(Texts("5.1", s != 0 ? "SC" : "  ", "7.1"), lib_->statusLabels) << s;
    }
}

// The SIP stations' engine is not read for the output meters or the statistics outside a call:
// a recording facade (whose handle holds no engine) stands for a registered station.
TEST_F(PollTest, RegisteredSipStationReadsSilenceWithoutTheEngine)
{
    static const ReadoutCalls kNever = {
        [](EngineHandle*, PeerStatus*, ReceiveStatistics*) { ADD_FAILURE() << "statistics"; },
        [](EngineHandle*, int32_t*, int32_t*, int32_t) { ADD_FAILURE() << "input meters"; },
        [](EngineHandle*, int32_t*, int32_t*) { ADD_FAILURE() << "output meters"; },
    };
    for (int protocol : {kProtocolSip, kProtocolAvSip}) {
        SCOPED_TRACE(protocol);
        Start(protocol, kCodecG722, 1, RecordingEngineCalls());
        lib_->SetReadoutCalls(&kNever);
        lib_->callState = kStateRegistered;
        lib_->config.rxChannels = 2;
        MeterReadout in, out;
        std::fill(std::begin(out.v), std::end(out.v), -7);
        EXPECT_TRUE(lib_->GetLevels(&in, &out));
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(79, out.v[i]) << i;
            EXPECT_EQ(79, in.v[i]) << i;
        }
        EXPECT_EQ(2, out.v[16]);
        EXPECT_EQ(1, in.v[16]);
        if (protocol != kProtocolSip)
            continue;
        PeerStatus peer = {{kUntouched, kUntouched}};
        ReceiveStatistics stats;
        std::fill(std::begin(stats.v), std::end(stats.v), kUntouched);
        lib_->GetNetworkStats(&peer, &stats);
        EXPECT_EQ(-1, peer.v[0]);
        EXPECT_EQ(kUntouched, peer.v[1]);
        EXPECT_EQ(-1, stats.v[0]);
        EXPECT_EQ(0, stats.v[3]);
        for (int i : {1, 2, 4, 5, 6, 7, 8})
            EXPECT_EQ(kUntouched, stats.v[i]) << i;
        EXPECT_TRUE(lib_->statusLabels.isEmpty());
    }
}

struct TimeCase {
    const char* name;
    bool learning, waiting, mic, playing;
    int32_t state;
    int64_t before;  // the connection time before the poll
    int64_t gapMs;   // the time from the poll before
    int64_t after;
};
class ConnectionTime : public PollTest, public testing::WithParamInterface<TimeCase> {};

TEST_P(ConnectionTime, CountsByTheCallState)
{
    const TimeCase& c = GetParam();
    lib_ = std::make_unique<CLiveLib>();
    lib_->workerThread->stop();
    lib_->workerThread->wait();
    ManualClock clock;
    lib_->pollClock = clock.AsEngineClock();
    lib_->ResetConnectionTimer(100);
    EXPECT_EQ(100, lib_->pollInterval);
    lib_->peerLearning = c.learning;
    lib_->socketsWaiting = c.waiting;
    lib_->micLive = c.mic;
    lib_->playing = c.playing;
    lib_->callState = c.state;
    lib_->connectionTime = c.before;
    clock.AdvanceMs(c.gapMs);
    lib_->PollEngine();
    EXPECT_EQ(c.after, lib_->connectionTime.load());
    lib_->ResetConnectionTimer(250);
    EXPECT_EQ(250, lib_->pollInterval);
    EXPECT_EQ(0, lib_->connectionTime.load());
}

const TimeCase kTimeCases[] = {
    {"listening_connected", true, false, false, false, kStateConnected, 500, 100, 600},
    {"listening_waiting_keeps", true, false, false, false, kStateWaitingForPeer, 500, 100, 500},
    {"multicast_connected", false, true, false, false, kStateConnected, 500, 100, 600},
    {"mic_connected", false, false, true, false, kStateConnected, 500, 100, 600},
    {"playing_connected", false, false, false, true, kStateConnected, 500, 100, 600},
    {"silent_connected_keeps", false, false, false, false, kStateConnected, 500, 100, 500},
    {"left_the_call", false, false, true, false, kStateRegistered, 500, 100, 0},
    // A poll that comes late (the process stopped, the GUI thread held) counts the whole time.
    {"late_poll_counts_the_stop", false, false, true, false, kStateConnected, 500, 6000, 6500},
    {"listening_late_poll", true, false, false, false, kStateConnected, 500, 6000, 6500},
    // The first step is the time measured too, not the poll period.
    {"start_counts_the_gap", false, false, true, false, kStateConnected, 0, 40, 40},
};
INSTANTIATE_TEST_SUITE_P(Table, ConnectionTime, testing::ValuesIn(kTimeCases), [](const auto& i) {
    return std::string(i.param.name);
});

// Unless a test sets a clock, the counter runs on steady_clock: a GUI thread held 1.5 s between
// two polls adds the 1.5 s.
TEST_F(PollTest, ConnectionTimeCountsAHeldThread)
{
    lib_ = std::make_unique<CLiveLib>();
    lib_->workerThread->stop();
    lib_->workerThread->wait();
    lib_->ResetConnectionTimer(100);
    lib_->micLive = true;
    lib_->callState = kStateConnected;
    lib_->PollEngine();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    lib_->PollEngine();
    EXPECT_LE(1500, lib_->connectionTime.load());
    lib_->callState = kStateIdle;
}

// The SRT transports' poll: code 21 with the engine's first text when the engine reports 0.
int32_t g_pollResult = -1;
int g_polls = 0;
const CallControlCalls kScriptedSignalling = {
    [](EngineHandle*) -> int32_t { return 0; },
    [](EngineHandle*) {},
    [](EngineHandle*) -> int32_t { return 0; },
    [](EngineHandle*) {},
    [](EngineHandle*) {},
    [](EngineHandle*) -> int32_t { return 0; },
    [](EngineHandle*, char* first, char* second, char* third) -> int32_t {
        ++g_polls;
        std::memset(first, 0, 256);
        std::memset(second, 0, 256);
        std::memset(third, 0, 256);
        std::strcpy(first, "peer gone");
        return g_pollResult;
    },
    [](EngineHandle*, presence** list) -> int32_t {
        *list = nullptr;
        return 0;
    },
    [](EngineHandle*, int32_t) {},
    nullptr,
};

TEST_F(PollTest, SrtPollReportsTheConnectButtonOff)
{
    const struct {
        int protocol;
        int32_t state, result;
        int polls;
        std::vector<int> codes;
    } rows[] = {
        {kProtocolSrtSend, kStateConnected, 0, 1, {kCodeConnectButtonOff}},
        {kProtocolSrtReceive, kStateWaitingForPeer, 0, 1, {kCodeConnectButtonOff}},
        {kProtocolSrtSend, kStateConnected, -1, 1, {}},
        {kProtocolSrtSend, kStateIdle, 0, 0, {}},
        {kProtocolRtp, kStateConnected, 0, 0, {}},
        {kProtocolSip, kStateRegistered, -1, 1, {}},  // the SIP poll
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.protocol * 100 + r.state);
        Start(r.protocol, kCodecL16, 2, RecordingEngineCalls());
        lib_->SetCallControlCalls(&kScriptedSignalling);
        lib_->callState = r.state;
        g_pollResult = r.result;
        g_polls = 0;
        QSignalSpy calls(lib_.get(), &CLiveLib::UpdateCall);
        lib_->PollEngine();
        EXPECT_EQ(r.polls, g_polls);
        EXPECT_EQ(r.codes, Codes(calls));
        if (!r.codes.empty()) {
            EXPECT_EQ(QStringLiteral("peer gone"), calls.at(0).at(0).toString());
        }
    }
}

// A stream that failed on air: code 42 once, with the station, the reason and the code; the
// engine is asked only for the stream protocols while a connection is up.
int32_t g_streamFailure = 0;
int g_failureAsks = 0;
const EngineCalls* StreamFailureCalls()
{
    static EngineCalls calls = [] {
        EngineCalls c = *RealEngineCalls();
        c.streamFailure = [](EngineHandle*) -> int32_t {
            ++g_failureAsks;
            return g_streamFailure;
        };
        return c;
    }();
    return &calls;
}

TEST_F(PollTest, StreamFailureIsShownOnceAndEndsTheConnection)
{
    const struct {
        int protocol;
        int32_t state, failure;
        int asks;
        const char* reason;  // null: no code
    } rows[] = {
        {kProtocolIcecast, kStateConnected, -14, 1, "the server closed the connection"},
        {kProtocolShoutcast, kStateConnected, -20, 1, "the server stopped taking the stream"},
        {kProtocolIcecast, kStateConnected, 0, 2, nullptr},
        {kProtocolIcecast, kStateIdle, -14, 0, nullptr},
        {kProtocolRtp, kStateConnected, -14, 0, nullptr},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.protocol * 100 + r.failure);
        Start(r.protocol, kCodecMp2, 2, StreamFailureCalls());
        lib_->callState = r.state;
        g_streamFailure = r.failure;
        g_failureAsks = 0;
        QSignalSpy calls(lib_.get(), &CLiveLib::UpdateCall);
        lib_->PollEngine();
        lib_->PollEngine();  // shown once, not on every poll
        EXPECT_EQ(r.asks, g_failureAsks);
        if (r.reason == nullptr) {
            EXPECT_TRUE(Codes(calls).empty());
            continue;
        }
        ASSERT_EQ(std::vector<int>{kCodeStreamFailed}, Codes(calls));
        const QString text = calls.at(0).at(0).toString();
        EXPECT_TRUE(text.contains(QLatin1String("Studio"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(r.reason))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::number(r.failure))) << text.toStdString();
    }
}

// Every signal of CLiveLib in its order with its signature, and the slots that do nothing.
TEST(PollSignals, SignalsInOrderAndEmptySlotsExist)
{
    const QMetaObject& m = CLiveLib::staticMetaObject;
    const char* const signalList[] = {
        "MidiMessage(QByteArray)",
        "UpdateStatusLabel(QStringList)",
        "UpdateCall(QString,int)",
        "StopPlay()",
        "redrawPlay()",
        "redrawRecord()",
        "RecordFileIncremented(int)",
        "LiveActive(bool)",
        "StartStopTimer(int,int)",
        "DrawLED(int)",
        "newPlayingSample(int)",
        "NewPlayFileEditor(QString,int)",
        "getSubscriptionNames(QStringList*,QString)",
        "displayPresence(presence*,int)",
        "PlayListFileNrUpdated(int)",
        "OnAudioError(int)",
        "DefaultRecordingFolderError(QString)",
        "StreamConnectDone(QString)",
    };
    int last = -1;
    for (const char* s : signalList) {
        const int i = m.indexOfSignal(s);
        EXPECT_GT(i, last) << s << (i < 0 ? " is missing" : " is out of order");
        last = std::max(last, i);
    }
    int signalCount = 0;
    for (int i = m.methodOffset(); i < m.methodCount(); ++i)
        signalCount += m.method(i).methodType() == QMetaMethod::Signal;
    EXPECT_EQ(int(std::size(signalList)), signalCount) << "a signal not in the list";
    for (const char* s : {"onMidiMessage(int,unsigned char*,int)",
                          "OrvaAudioInputDevice()",
                          "OrvaAudioOutputDevice()",
                          "PlayShow(qlonglong)",
                          "InNotified()",
                          "OutNotified()"})
        EXPECT_GE(m.indexOfSlot(s), 0) << s;
}

}  // namespace

// A Layer II stream with a damaged frame in every packet: the decoding thread only queues the
// failures; the poll writes them to mp2dec.txt in the data folder, which stops growing at 1 MiB.
class DecodeLogTest : public PollTest {
protected:
    void SetUp() override
    {
        PollTest::SetUp();
        Start(kProtocolRtp, kCodecL16, 2);
        lib_->callState = kStateConnected;
        QFile::remove(path_);
    }
    // Packets of an RFC 2250 header, a silent 128 kbit/s frame and one whose sync byte is lost;
    // the poll runs after every tenth.
    void SendDamagedLayerII(int packets)
    {
        for (int i = 0; i < packets; ++i, ++seq_) {
            std::vector<uint8_t> d(12 + 4 + 2 * 384, 0);
            d[0] = 0x80;
            d[1] = 14;
            d[2] = uint8_t(seq_ >> 8);
            d[3] = uint8_t(seq_);
            d[8] = 0x5A;
            const uint8_t header[4] = {0xFF, 0xFD, 0x84, 0x00};
            std::memcpy(&d[16], header, 4);
            std::memcpy(&d[16 + 384], header, 4);
            d[16 + 384] = 0x7F;
            Receive(d);
            Pull();
            Pull();
            if (i % 10 == 9)
                lib_->PollEngine();
        }
        lib_->PollEngine();
    }
    const QString path_ = QDir(DataRoot).filePath(QStringLiteral("mp2dec.txt"));
};

TEST_F(DecodeLogTest, DecoderFailuresReachTheLogFileThroughThePoll)
{
    SendDamagedLayerII(100);
    Receiver* rx = (*Handle())->receiver;
    EXPECT_GT(rx->Mp2Errors().decoded.load(), 0);
    EXPECT_GT(rx->Mp2Errors().badHeader.load(), 0);
    QFile file(path_);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path_.toStdString();
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_GT(lines.size(), 10);
    EXPECT_TRUE(lines.first().startsWith("no Layer II header")) << lines.first().toStdString();
    EXPECT_TRUE(lines.first().contains("header 7F FD 84 00")) << lines.first().toStdString();
    EXPECT_TRUE(lines.last().isEmpty());  // every line ends
}

// A log a few lines short of 1 MiB takes whole lines up to the cap and keeps what it held; the
// lines past it are still taken from the queue, so the decoder keeps queueing new ones.
TEST_F(DecodeLogTest, LogStopsGrowingAtOneMebibyteWithWholeLines)
{
    constexpr qint64 kCap = 1024 * 1024;
    QByteArray old(kCap - 200, 'o');
    old.append('\n');
    {
        QFile f(path_);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(old.size(), f.write(old));
    }
    SendDamagedLayerII(100);
    QFile file(path_);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray all = file.readAll();
    EXPECT_LE(all.size(), kCap);
    EXPECT_GT(all.size(), old.size()) << "lines that fit are written";
    EXPECT_TRUE(all.startsWith(old));
    EXPECT_TRUE(all.endsWith('\n'));
    for (const QByteArray& line : all.mid(old.size()).split('\n'))
        EXPECT_TRUE(line.isEmpty() || line.startsWith("no Layer II header")) << line.constData();

    SendDamagedLayerII(300);  // ten times what the queue holds if nothing were taken
    const Mp2Counters& errors = (*Handle())->receiver->Mp2Errors();
    EXPECT_GE(errors.badHeader.load(), 400);
    EXPECT_EQ(0, errors.logLost.load());
    EXPECT_EQ(all.size(), QFileInfo(path_).size());
}

}  // namespace poll_test
