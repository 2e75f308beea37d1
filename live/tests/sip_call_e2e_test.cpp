// SIP calls between one harness instance (the engine with its SipSession and the UDP media
// transport, a 1 kHz tone into its input, its output captured) and baresip, headless, for each
// codec row in both directions:
//   - we call baresip, which answers by itself, and baresip ends the call (BYE at its -t bound);
//   - baresip calls us through kamailio (registrar and record-routing proxy), the harness takes
//     the call in the caller's format, and we end the call (BYE at the harness's end).
// Per call: both SDPs name the same payload type and format, each side's encoder and decoder run
// that format, our tone arrives in baresip's decoded dump and baresip's tone in our capture, each
// at 1000 +- 2 Hz and at the level it was sent with, and our receiver conceals hardly anything.
// Every codec baresip also speaks has a row; a row can be switched off while its codec is missing.
// Besides the matrix: two harness instances call each other (L16 48 kHz stereo, a tone of its own
// each way), and a registered station gets a burst of 300 OPTIONS straight to its SIP port and
// then a call, which must ring and be taken while every OPTIONS gets its 200.
#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <ostream>
#include <poll.h>
#include <set>
#include <sstream>
#include <string>
#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <vector>

#include <QJsonDocument>
#include <QJsonObject>

#include "baresip_peer.h"
#include "free_port.h"
#include "harness_log.h"
#include "peer_runner.h"
#include "stationprofile.h"
#include "tone.h"

namespace sip_call_e2e_test {

namespace {

const std::string kPeers = LIVE_PEERS_DIR;
// The harness prints its SIP port once registered (CLiveLib's state 3).
const char kRegistered[] = "\"sip_port\":";

// Our tone: the harness's capture at -20 dBFS through the input filter's -2 dB make-up gain.
constexpr double kSentDbfs = -22.0;
// baresip's tone in its source file.
constexpr double kBaresipDbfs = -12.0;
constexpr double kToneHz = 1000.0;
constexpr double kHzTolerance = 2.0;

struct CodecRow {
    const char* name;
    bool enabled;  // false while the codec is not built
    int codec;     // CodecId of the station
    int rate;      // station format and baresip's source rate [Hz]
    int channels;
    int bitrate;                // [bit/s] of the station
    const char* baresipCodec;   // baresip's audio_codecs=
    const char* baresipFormat;  // how baresip's log names its encoder and decoder
    const char* encoding;       // rtpmap encoding name
    int clockRate;              // rtpmap clock rate
    int sdpChannels;            // rtpmap channels (1 when absent)
    int staticPt;               // -1: a dynamic type (96 and above), the same on both sides
    double levelTolerance;      // [dB]
    // baresip's source keeps real time. For L16 48 kHz stereo its codec fixes 4 ms packets, and
    // baresip 1.0.0's source thread waits 4 ms per packet and more: it sends about 238 packets a
    // second, not 250 (counted with tshark). The receiver fills the 5 % gap by latency control,
    // 25 dummy packets (100 ms) about every 2 s, so baresip's tone cannot come through whole and
    // that direction is not measured for such a row.
    bool peerRealTime;
};

// clang-format off
const CodecRow kRows[] = {
    // name             on     codec            rate   ch bitrate  baresip codec    baresip format       enc     clock  ch  PT  dB   real time
    {"G722",            true,  kCodecG722,      16000, 1, 64000,   "G722/16000/1",  "G722 16000Hz 1ch",  "G722", 8000,  1,  9,  1.0, true},
    {"PCMA",            true,  kCodecG711A,     8000,  1, 64000,   "PCMA/8000/1",   "PCMA 8000Hz 1ch",   "PCMA", 8000,  1,  8,  1.0, true},
    {"PCMU",            true,  kCodecG711U,     8000,  1, 64000,   "PCMU/8000/1",   "PCMU 8000Hz 1ch",   "PCMU", 8000,  1,  0,  1.0, true},
    {"L16_48k_stereo",  true,  kCodecL16,       48000, 2, 1536000, "L16/48000/2",   "L16 48000Hz 2ch",   "L16",  48000, 2,  -1, 0.1, false},
    {"L16_44k1_mono",   true,  kCodecL16,       44100, 1, 705600,  "L16/44100/1",   "L16 44100Hz 1ch",   "L16",  44100, 1,  11, 0.1, true},
    {"Opus",            true,  kCodecOpusAudio, 48000, 2, 128000,  "opus/48000/2",  "opus 48000Hz 2ch",  "opus", 48000, 2,  -1, 1.0, true},
    {"MP2",             true,  kCodecMp2,       48000, 2, 256000,  "MPA/48000/2",   "MPA 48000Hz 2ch",   "MPA",  90000, 1,  14, 1.0, true},
};
// clang-format on

// Names in failure messages.
void PrintTo(const CodecRow& row, std::ostream* os)
{
    *os << row.name;
}

enum class Direction { kWeCall, kBaresipCalls };

void PrintTo(Direction d, std::ostream* os)
{
    *os << (d == Direction::kWeCall ? "we call" : "baresip calls");
}

using MatrixParam = std::tuple<CodecRow, Direction>;

// Every enabled row in both directions.
std::vector<MatrixParam> MatrixParams()
{
    std::vector<MatrixParam> params;
    for (const CodecRow& r : kRows)
        for (Direction d : {Direction::kWeCall, Direction::kBaresipCalls})
            if (r.enabled)
                params.emplace_back(r, d);
    return params;
}

std::string MatrixName(const testing::TestParamInfo<MatrixParam>& i)
{
    return std::string(std::get<0>(i.param).name) +
           (std::get<1>(i.param) == Direction::kWeCall ? "_WeCall" : "_BaresipCalls");
}

// --- files and templates ---

// A template of tests/e2e/peers with its @KEY@ placeholders filled in.
std::string FillTemplate(const std::string& templ, const std::map<std::string, std::string>& values)
{
    return FillPeerTemplate(kPeers + "/" + templ, values);
}

// --- peers ---

// baresip with the row's codec, its source tone at the row's rate and channel count.
void ConfigureBaresip(BaresipPeer* b, const CodecRow& row, const std::string& accountParams)
{
    b->codec = row.baresipCodec;
    b->rate = row.rate;
    b->channels = row.channels;
    b->toneHz = kToneHz;
    b->toneDbfs = kBaresipDbfs;
    b->accountParams = accountParams;
}

// kamailio as registrar and record-routing proxy (UDP only).
class Kamailio {
public:
    explicit Kamailio(ScratchDir& d) : dir(d) {}

    // A port picked free can be taken by another process before kamailio binds it: then it
    // starts again on other ports.
    bool Start()
    {
        return RetryWhilePortTaken(
            [this] { return StartOnFreePorts(); },
            [this] { return peer != nullptr ? peer->Log() : std::string(); });
    }

    ScratchDir& dir;
    std::unique_ptr<PeerRunner> peer;
    uint16_t sipPort = 0;
    std::string error;

private:
    bool StartOnFreePorts()
    {
        sipPort = PickFreePort(SOCK_DGRAM);
        const uint16_t tlsPort = PickFreePort(SOCK_STREAM);  // named by the template, not opened
        if (sipPort == 0 || tlsPort == 0) {
            error = "no free ports for kamailio";
            return false;
        }
        const std::string cfg = FillTemplate("kamailio/kamailio.cfg.in",
                                             {{"T", dir.path()},
                                              {"SIP_PORT", std::to_string(sipPort)},
                                              {"TLS_PORT", std::to_string(tlsPort)}});
        if (cfg.empty() || !dir.Write("kamailio.cfg", cfg)) {
            error = "cannot write the kamailio config";
            return false;
        }
        peer = std::make_unique<PeerRunner>("kamailio", dir.File("kamailio.log"));
        if (!peer->Start(KamailioArgv(dir, dir.File("kamailio.cfg"))) ||
            !peer->WaitForPort(SOCK_DGRAM, "127.0.0.1", sipPort, kPeerReadyBoundMs)) {
            error = peer->error;
            return false;
        }
        return true;
    }
};

// The harness's station options for a row (sip_harness.h).
std::string HarnessOptions(const CodecRow& row, uint16_t rtpPort)
{
    return "ORVACAST_HARNESS_SIP=rtp=" + std::to_string(rtpPort) +
           ",rate=" + std::to_string(row.rate) + ",channels=" + std::to_string(row.channels) +
           ",bitrate=" + std::to_string(row.bitrate) + ",answer=follow";
}

// --- the matrix ---

class SipCallMatrix : public testing::TestWithParam<MatrixParam> {
protected:
    void SetUp() override
    {
        for (const char* program : {"baresip", "kamailio"})
            ASSERT_TRUE(RequirePeer(program));
    }
};

TEST_P(SipCallMatrix, CallCarriesToneBothWays)
{
    const CodecRow& row = std::get<0>(GetParam());
    const bool weCall = std::get<1>(GetParam()) == Direction::kWeCall;
    ScratchDir dir("sip-call");
    ASSERT_TRUE(dir.ok()) << dir.error;
    const uint16_t rtpPort = PickFreePortRange(SOCK_DGRAM, 4);
    ASSERT_NE(0, rtpPort);
    const std::string codec = std::to_string(row.codec);
    const std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen",
                                          HarnessOptions(row, rtpPort)};

    BaresipPeer baresip(dir, weCall ? "callee" : "caller", kPeers + "/baresip/config.in");
    Kamailio kamailio(dir);
    PeerRunner harness("harness", dir.File("harness.log"));
    if (weCall) {
        // baresip answers by itself. The harness measures its capture over the sixth second of
        // streaming, once the receiver's latency control has filled its buffer to the target
        // (in the third or fourth second, with dummy packets that Opus conceals); then baresip
        // hangs up through its console and the harness ends when the call does. The 60 s bounds
        // of both only end a call that never comes.
        ConfigureBaresip(&baresip, row, ";answermode=auto");
        ASSERT_TRUE(baresip.Start()) << baresip.error;
        ASSERT_TRUE(harness.Start({LIVE_CALL_HARNESS,
                                   std::to_string(kProtocolSip),
                                   codec,
                                   "callee@" + baresip.Address(),
                                   "1",
                                   "1000",
                                   "60",
                                   "+6:wait"},
                                  env))
            << harness.error;
        ASSERT_TRUE(harness.WaitForLog("\"played_hz\"", 60000)) << harness.Log();
        ASSERT_TRUE(baresip.Command("/hangup\n"));
        ASSERT_TRUE(harness.WaitForExit(30000)) << harness.error;
        // The call is over and baresip has closed its dumps; it is stopped by its PID.
        EXPECT_TRUE(baresip.peer->Stop(30000)) << baresip.peer->error;
    } else {
        // The harness registers, baresip calls it through kamailio, the harness takes the call,
        // measures over the sixth second of streaming and hangs up.
        ASSERT_TRUE(kamailio.Start()) << kamailio.error;
        std::vector<std::string> env2 = env;
        env2.back() += ",registrar=127.0.0.1:" + std::to_string(kamailio.sipPort) +
                       ",user=station,password=secret";
        ASSERT_TRUE(harness.Start({LIVE_CALL_HARNESS,
                                   std::to_string(kProtocolSip),
                                   codec,
                                   "waitforcall",
                                   "0",
                                   "1000",
                                   "60",
                                   "+6"},
                                  env2))
            << harness.error;
        ASSERT_TRUE(harness.WaitForLog(kRegistered, 30000))
            << "the harness did not register at kamailio\n"
            << harness.Log();
        const std::string dial = "/dial sip:station@127.0.0.1:" + std::to_string(kamailio.sipPort);
        ConfigureBaresip(&baresip, row, "");
        ASSERT_TRUE(baresip.Start({"-e", dial})) << baresip.error;
        ASSERT_TRUE(harness.WaitForExit(70000)) << harness.error;
        // Our BYE has ended the call; baresip is stopped by its PID.
        EXPECT_TRUE(baresip.peer->Stop(30000)) << baresip.peer->error;
        EXPECT_TRUE(kamailio.peer->Stop(30000)) << kamailio.peer->error;
    }

    // A sanitizer's report ends the harness with another status.
    EXPECT_TRUE(WIFEXITED(harness.exitStatus()) && WEXITSTATUS(harness.exitStatus()) == 0)
        << "harness exit status " << harness.exitStatus();
    const HarnessLog log = ReadHarnessLog(dir.File("harness.log"));
    const std::string baresipLog = ReadText(baresip.peer->logPath());
    const std::vector<TracedSipMessage> trace = ReadBaresipTrace(baresipLog);
    const std::string self = baresip.Address();
    SCOPED_TRACE("harness log:\n" + ReadText(dir.File("harness.log")));

    // The call: answered and streaming, then ended by the side whose turn it is.
    if (weCall) {
        const std::vector<int> codes = log.Codes();
        EXPECT_EQ(1, std::count(codes.begin(), codes.end(), 5)) << "no single answer (code 5)";
    } else {
        EXPECT_TRUE(log.SawCode(53)) << "no ringing call (code 53)";
        const QJsonObject* take = log.First("take");
        ASSERT_NE(nullptr, take) << "the call was not taken";
        EXPECT_EQ(QString(), take->value(QLatin1String("take")).toString());
    }
    EXPECT_TRUE(log.SawState(10)) << "never streaming (state 10)";
    const auto bye = std::find_if(trace.begin(), trace.end(), [&](const TracedSipMessage& m) {
        return m.startLine.rfind("BYE ", 0) == 0 && (weCall ? m.from == self : m.to == self);
    });
    EXPECT_NE(trace.end(), bye) << (weCall ? "baresip sent no BYE" : "no BYE reached baresip");
    if (weCall) {
        EXPECT_TRUE(log.SawCode(101)) << "baresip's BYE was not reported (code 101)";
    }

    // Both SDPs name one payload type for one format, the row's.
    const QJsonObject* negotiated = log.First("negotiated");
    ASSERT_NE(nullptr, negotiated) << "no negotiated formats printed";
    const SdpFormat ours =
        ParseSdp(negotiated->value(QLatin1String("sdp")).toString().toStdString());
    const auto theirsMessage =
        std::find_if(trace.begin(), trace.end(), [&](const TracedSipMessage& m) {
            return m.from == self && m.text.find("m=audio") != std::string::npos;
        });
    ASSERT_NE(trace.end(), theirsMessage) << "no SDP from baresip in its trace";
    const SdpFormat theirs = ParseSdp(theirsMessage->text);
    const std::string expected = std::string(row.encoding) + "/" + std::to_string(row.clockRate) +
                                 "/" + std::to_string(row.sdpChannels);
    for (const SdpFormat& f : {ours, theirs}) {
        EXPECT_EQ(0, strcasecmp(row.encoding, f.encoding.c_str())) << DescribeSdp(f);
        EXPECT_EQ(std::to_string(row.clockRate) + "/" + std::to_string(row.sdpChannels),
                  std::to_string(f.rate) + "/" + std::to_string(f.channels))
            << DescribeSdp(f) << ", expected " << expected;
    }
    EXPECT_EQ(ours.pt, theirs.pt) << "ours " << DescribeSdp(ours) << ", baresip's "
                                  << DescribeSdp(theirs);
    if (row.staticPt >= 0)
        EXPECT_EQ(row.staticPt, ours.pt);
    else
        EXPECT_GE(ours.pt, 96);
    EXPECT_EQ(ours.pt, negotiated->value(QLatin1String("send_pt")).toInt())
        << "we send with another payload type than our SDP names";
    EXPECT_EQ(theirs.pt, negotiated->value(QLatin1String("rx_pt")).toInt());
    EXPECT_EQ(0,
              strcasecmp(
                  row.encoding,
                  negotiated->value(QLatin1String("rx_encoding")).toString().toUtf8().constData()));
    EXPECT_EQ(row.codec, negotiated->value(QLatin1String("codec")).toInt());
    EXPECT_EQ(row.codec, negotiated->value(QLatin1String("rx_codec")).toInt());
    EXPECT_NE(std::string::npos,
              baresipLog.find(std::string("Set audio encoder: ") + row.baresipFormat))
        << "baresip's encoder is not " << row.baresipFormat;
    EXPECT_NE(std::string::npos,
              baresipLog.find(std::string("Set audio decoder: ") + row.baresipFormat))
        << "baresip's decoder is not " << row.baresipFormat;

    // Our tone in baresip's decoded dump, every channel.
    std::string error;
    const std::string dec = baresip.DecodedDump();
    ASSERT_FALSE(dec.empty()) << "baresip wrote no decoded dump";
    const std::vector<ToneMeasure> there = MeasureWavMiddle(dec, &error);
    ASSERT_EQ(size_t(row.channels), there.size()) << error;
    for (const ToneMeasure& m : there) {
        EXPECT_NEAR(kToneHz, m.hz, kHzTolerance) << "our tone in baresip's dump";
        EXPECT_NEAR(kSentDbfs, m.dbfs, row.levelTolerance) << "our tone in baresip's dump";
    }
    std::printf("payload %s | our tone in baresip's dump: %.2f Hz %.2f dBFS\n",
                DescribeSdp(ours).c_str(),
                there[0].hz,
                there[0].dbfs);
    if (!row.peerRealTime) {
        std::printf("baresip's tone in our capture: not measured, baresip's source is slow\n");
        return;
    }

    // baresip's tone in our capture, at the level baresip encoded it with.
    const std::vector<ToneMeasure> sent = MeasureWavMiddle(baresip.EncodedDump(), &error);
    ASSERT_FALSE(sent.empty()) << error;
    const QJsonObject* played = log.First("played_hz");
    ASSERT_NE(nullptr, played) << "the harness measured no tone";
    const double playedHz = played->value(QLatin1String("played_hz")).toDouble();
    const double playedDbfs = played->value(QLatin1String("played_dbfs")).toDouble();
    EXPECT_NEAR(kToneHz, playedHz, kHzTolerance);
    EXPECT_NEAR(sent[0].dbfs, playedDbfs, row.levelTolerance)
        << "baresip sent at " << sent[0].dbfs << " dBFS";
    // Hardly any packet concealed (latency control's dummies included) over the two seconds
    // before the measurement: the receiver's count, printed once a second while streaming. Two
    // are allowed for a hiccup of the host; a latency correction conceals a whole target's worth.
    std::vector<int> concealed;
    for (const QJsonObject& o : log.lines) {
        if (o.contains(QLatin1String("played_hz")))
            break;
        if (o.contains(QLatin1String("concealed")))
            concealed.push_back(o.value(QLatin1String("concealed")).toInt());
    }
    ASSERT_GE(concealed.size(), 3u) << "too few receiver statistics before the measurement";
    EXPECT_LE(concealed.back() - concealed[concealed.size() - 3], 2)
        << "packets concealed while the measured tone played";
    std::printf("baresip's tone in our capture: %.2f Hz %.2f dBFS (sent at %.2f dBFS)\n",
                playedHz,
                playedDbfs,
                sent[0].dbfs);
}

INSTANTIATE_TEST_SUITE_P(Rows, SipCallMatrix, testing::ValuesIn(MatrixParams()), MatrixName);

// --- a station calls a station ---

// The row of both stations.
const CodecRow& L16StereoRow()
{
    for (const CodecRow& r : kRows)
        if (std::string(r.name) == "L16_48k_stereo")
            return r;
    return kRows[0];
}

// ULCC-24 between two stations: no other peer speaks it. It travels on a dynamic type without
// the payload header byte.
// clang-format off
const CodecRow kUlcc24Row =
    {"ULCC24_48k_stereo", true, kCodecUlcc24, 48000, 2, 540000, "", "", "ULCC24", 48000, 2, -1, 1.0, false};
// clang-format on

class ProgramToProgram : public testing::TestWithParam<const CodecRow*> {};

// Two instances of the program: one registers at kamailio and waits, the other calls it through
// kamailio without registering. Each station's test device sends a tone of its own and writes
// what it plays to a WAV file; each must play the other's tone, on both channels, at the level it
// was sent with.
TEST_P(ProgramToProgram, StationsCallEachOtherAndEachPlaysTheOthersTone)
{
    ASSERT_TRUE(RequirePeer("kamailio"));
    const CodecRow& row = *GetParam();
    ScratchDir dir("sip-p2p");
    ASSERT_TRUE(dir.ok()) << dir.error;
    Kamailio kamailio(dir);
    ASSERT_TRUE(kamailio.Start()) << kamailio.error;
    const uint16_t calleeRtp = PickFreePortRange(SOCK_DGRAM, 4);
    const uint16_t callerRtp = PickFreePortRange(SOCK_DGRAM, 4);
    ASSERT_TRUE(calleeRtp != 0 && callerRtp != 0);
    ASSERT_NE(calleeRtp, callerRtp);
    constexpr double kCalleeHz = 700, kCallerHz = 1300;
    const std::string codec = std::to_string(row.codec);
    const std::string kam = "127.0.0.1:" + std::to_string(kamailio.sipPort);

    PeerRunner callee("callee", dir.File("callee.log"));
    ASSERT_TRUE(callee.Start(
        {LIVE_CALL_HARNESS, std::to_string(kProtocolSip), codec, "waitforcall", "0", "0", "10"},
        {"QT_QPA_PLATFORM=offscreen",
         HarnessOptions(row, calleeRtp) + ",registrar=" + kam + ",user=station,password=secret",
         "ORVACAST_TEST_AUDIO=null:hz=700,out=" + dir.File("callee-played.wav")}))
        << callee.error;
    ASSERT_TRUE(callee.WaitForLog(kRegistered, kPeerReadyBoundMs))
        << "the callee did not register at kamailio\n"
        << callee.Log();
    PeerRunner caller("caller", dir.File("caller.log"));
    ASSERT_TRUE(caller.Start(
        {LIVE_CALL_HARNESS, std::to_string(kProtocolSip), codec, "station@" + kam, "1", "0", "7"},
        {"QT_QPA_PLATFORM=offscreen",
         HarnessOptions(row, callerRtp),
         "ORVACAST_TEST_AUDIO=null:hz=1300,out=" + dir.File("caller-played.wav")}))
        << caller.error;
    ASSERT_TRUE(caller.WaitForExit(20000)) << caller.error;
    ASSERT_TRUE(callee.WaitForExit(20000)) << callee.error;
    EXPECT_TRUE(kamailio.peer->Stop(30000)) << kamailio.peer->error;
    SCOPED_TRACE("caller log:\n" + ReadText(dir.File("caller.log")) + "callee log:\n" +
                 ReadText(dir.File("callee.log")));
    for (const PeerRunner* h : {&caller, &callee})
        EXPECT_TRUE(WIFEXITED(h->exitStatus()) && WEXITSTATUS(h->exitStatus()) == 0)
            << h->logPath() << " exit status " << h->exitStatus();

    const HarnessLog callerLog = ReadHarnessLog(dir.File("caller.log"));
    const HarnessLog calleeLog = ReadHarnessLog(dir.File("callee.log"));
    const std::vector<int> codes = callerLog.Codes();
    EXPECT_EQ(1, std::count(codes.begin(), codes.end(), 5))
        << "the caller got no single answer (code 5)";
    EXPECT_TRUE(calleeLog.SawCode(53)) << "the callee never rang";
    EXPECT_TRUE(callerLog.SawState(10) && calleeLog.SawState(10)) << "not both streaming";
    // Both ends name the row's format.
    for (const HarnessLog* log : {&callerLog, &calleeLog}) {
        const QJsonObject* negotiated = log->First("negotiated");
        ASSERT_NE(nullptr, negotiated) << "no negotiated formats printed";
        const SdpFormat f =
            ParseSdp(negotiated->value(QLatin1String("sdp")).toString().toStdString());
        EXPECT_EQ(std::string(row.encoding) + "/" + std::to_string(row.clockRate) + "/" +
                      std::to_string(row.sdpChannels),
                  f.encoding + "/" + std::to_string(f.rate) + "/" + std::to_string(f.channels));
        if (row.staticPt < 0) {
            EXPECT_GE(f.pt, 96) << "a dynamic type";
        }
        EXPECT_EQ(row.codec, negotiated->value(QLatin1String("rx_codec")).toInt());
    }

    // Each plays the other's tone.
    const struct {
        const char* who;
        std::string wav;
        double hz;
    } sides[] = {{"caller", dir.File("caller-played.wav"), kCalleeHz},
                 {"callee", dir.File("callee-played.wav"), kCallerHz}};
    for (const auto& side : sides) {
        std::string error;
        const std::vector<ToneMeasure> m = MeasureSoundStretch(side.wav, 0.5, 0.5, &error);
        ASSERT_EQ(2u, m.size()) << side.who << ": " << error;
        for (const ToneMeasure& c : m) {
            EXPECT_NEAR(side.hz, c.hz, kHzTolerance) << side.who << " plays";
            EXPECT_NEAR(kSentDbfs, c.dbfs, 1.0) << side.who << " plays";
        }
        std::printf("%s plays %.2f Hz %.2f dBFS / %.2f Hz %.2f dBFS\n",
                    side.who,
                    m[0].hz,
                    m[0].dbfs,
                    m[1].hz,
                    m[1].dbfs);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows,
                         ProgramToProgram,
                         testing::Values(&L16StereoRow(), &kUlcc24Row),
                         [](const testing::TestParamInfo<const CodecRow*>& i) {
                             return std::string(i.param->name);
                         });

// --- a burst of requests before a call ---

// A SIP peer scripted by the test on one UDP socket.
class ScriptedPeer {
public:
    bool Open()
    {
        fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(a);
        // Room for every answer of a burst, whatever the test thread is doing meanwhile.
        const int bytes = 4 << 20;
        if (fd_ < 0 || setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof(bytes)) != 0 ||
            bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return false;
        port = ntohs(a.sin_port);
        return true;
    }
    ~ScriptedPeer()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    void Send(uint16_t to, const std::string& m) const
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(to);
        sendto(fd_, m.data(), m.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    }
    // One message within timeoutMs (keep-alives skipped), or "".
    std::string Receive(int timeoutMs) const
    {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, std::max(0, timeoutMs)) <= 0)
            return "";
        char buf[65536];
        const ssize_t n = recv(fd_, buf, sizeof(buf), 0);
        if (n <= 0)
            return "";
        std::string m(buf, size_t(n));
        return m.find_first_not_of("\r\n") == std::string::npos ? "" : m;
    }

    uint16_t port = 0;

private:
    int fd_ = -1;
};

// The value of the first header name of a SIP message, "" when absent.
std::string HeaderOf(const std::string& m, const std::string& name)
{
    std::istringstream in(m);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line) && line != "\r") {
        if (line.size() > name.size() && line[name.size()] == ':' &&
            strncasecmp(line.c_str(), name.c_str(), name.size()) == 0) {
            std::string v = line.substr(name.size() + 1);
            v.erase(0, v.find_first_not_of(' '));
            if (!v.empty() && v.back() == '\r')
                v.pop_back();
            return v;
        }
    }
    return "";
}

int StatusOf(const std::string& m)
{
    return m.rfind("SIP/2.0 ", 0) == 0 ? std::atoi(m.c_str() + 8) : 0;
}

// SIP scanners send bursts like this one to every public port. The station must answer each
// OPTIONS and still ring for a call right behind the burst: its poll answers every OPTIONS
// waiting in the SIP library before it reports the next call, instead of one request per 100 ms
// poll (which put 300 OPTIONS 30 s ahead of the call). Each OPTIONS is sent once: every one must
// be answered to that one copy (none lost, none left for a client's resend), the slowest within
// 2 s, and the call must ring within 1 s of its INVITE. A station answering one request per
// poll fails both bounds by far.
TEST(SipStationUnderLoad, CallRingsAndIsTakenAfterABurstOfOptions)
{
    ASSERT_TRUE(RequirePeer("kamailio"));
    constexpr int kBurst = 300;
    constexpr int kBurstSpacingUs = 5000;  // 300 in 1.5 s
    // The station answers at its next 100 ms poll: measured on 2 busy cores (four such tests at
    // once), the INVITE rings within 7-102 ms and the slowest OPTIONS is answered within
    // 100-234 ms.
    constexpr auto kRingBound = std::chrono::seconds(1);
    constexpr auto kOptionsBound = std::chrono::seconds(2);
    const CodecRow& row = L16StereoRow();
    ScratchDir dir("sip-burst");
    ASSERT_TRUE(dir.ok()) << dir.error;
    Kamailio kamailio(dir);
    ASSERT_TRUE(kamailio.Start()) << kamailio.error;
    const uint16_t rtpPort = PickFreePortRange(SOCK_DGRAM, 4);
    ScriptedPeer peer;
    ASSERT_TRUE(peer.Open());
    ScriptedPeer media;  // takes the station's RTP
    ASSERT_TRUE(media.Open());
    PeerRunner harness("harness", dir.File("harness.log"));
    ASSERT_TRUE(harness.Start({LIVE_CALL_HARNESS,
                               std::to_string(kProtocolSip),
                               std::to_string(row.codec),
                               "waitforcall",
                               "0",
                               "1000",
                               "9"},
                              {"QT_QPA_PLATFORM=offscreen",
                               HarnessOptions(row, rtpPort) +
                                   ",registrar=127.0.0.1:" + std::to_string(kamailio.sipPort) +
                                   ",user=station,password=secret"}))
        << harness.error;
    ASSERT_TRUE(harness.WaitForLog("\"sip_port\":", kPeerReadyBoundMs))
        << "the harness did not register\n"
        << harness.Log();
    // The line may still be on its way into the log when its start is seen.
    uint16_t station = 0;
    for (int round = 0; round < 100 && station == 0; ++round) {
        const HarnessLog log = ReadHarnessLog(dir.File("harness.log"));
        if (const QJsonObject* line = log.First("sip_port"))
            station = uint16_t(line->value(QLatin1String("sip_port")).toInt());
        else
            usleep(50000);
    }
    ASSERT_NE(0, station) << harness.Log();

    const std::string self = "127.0.0.1:" + std::to_string(peer.port);
    const std::string uri = "sip:station@127.0.0.1:" + std::to_string(station);
    auto options = [&](int i) {
        return "OPTIONS " + uri + " SIP/2.0\r\nVia: SIP/2.0/UDP " + self + ";branch=z9hG4bKopt" +
               std::to_string(i) + ";rport\r\nMax-Forwards: 70\r\nFrom: <sip:scan@" + self +
               ">;tag=s" + std::to_string(i) + "\r\nTo: <" + uri + ">\r\nCall-ID: burst" +
               std::to_string(i) + "@peer\r\nCSeq: 1 OPTIONS\r\nContent-Length: 0\r\n\r\n";
    };
    const std::string offer = "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\n"
                              "t=0 0\r\nm=audio " +
                              std::to_string(media.port) +
                              " RTP/AVP 97\r\na=rtpmap:97 L16/48000/2\r\n";
    const std::string callHeaders =
        "From: <sip:caller@" + self + ">;tag=c1\r\nCall-ID: call@peer\r\n";
    const std::string invite =
        "INVITE " + uri + " SIP/2.0\r\nVia: SIP/2.0/UDP " + self +
        ";branch=z9hG4bKinv;rport\r\nMax-Forwards: 70\r\n" + callHeaders + "To: <" + uri +
        ">\r\nCSeq: 1 INVITE\r\nContact: <sip:caller@" + self +
        ">\r\nContent-Type: application/sdp\r\nContent-Length: " + std::to_string(offer.size()) +
        "\r\n\r\n" + offer;

    using Clock = std::chrono::steady_clock;
    std::set<int> answered;                 // OPTIONS by number
    std::map<int, Clock::time_point> sent;  // OPTIONS by number
    Clock::duration slowestAnswer{};        // OPTIONS to its 200
    bool provisional = false, rang = false, taken = false, ended = false;
    Clock::time_point inviteSent, ringAt;
    auto handle = [&](const std::string& m) {
        const int status = StatusOf(m);
        const std::string cseq = HeaderOf(m, "CSeq");
        if (status == 200 && cseq == "1 OPTIONS") {
            int i = -1;
            if (std::sscanf(HeaderOf(m, "Call-ID").c_str(), "burst%d@", &i) == 1 &&
                answered.insert(i).second && sent.count(i) != 0)
                slowestAnswer = std::max(slowestAnswer, Clock::now() - sent[i]);
        } else if (cseq == "1 INVITE" && status >= 100) {
            provisional = true;
            if (status == 180 && !rang) {
                rang = true;
                ringAt = Clock::now();
            }
            if (status == 200) {
                taken = true;
                peer.Send(station,
                          "ACK " + uri + " SIP/2.0\r\nVia: SIP/2.0/UDP " + self +
                              ";branch=z9hG4bKack;rport\r\nMax-Forwards: 70\r\n" + callHeaders +
                              "To: " + HeaderOf(m, "To") +
                              "\r\nCSeq: 1 ACK\r\nContent-Length: 0\r\n\r\n");
            }
        } else if (m.rfind("BYE ", 0) == 0) {
            ended = true;
            peer.Send(station,
                      "SIP/2.0 200 OK\r\nVia: " + HeaderOf(m, "Via") +
                          "\r\nFrom: " + HeaderOf(m, "From") + "\r\nTo: " + HeaderOf(m, "To") +
                          "\r\nCall-ID: " + HeaderOf(m, "Call-ID") +
                          "\r\nCSeq: " + HeaderOf(m, "CSeq") + "\r\nContent-Length: 0\r\n\r\n");
        }
    };
    // The INVITE is sent again while nothing answers it, as a client does.
    auto retransmit = [&] {
        const Clock::time_point now = Clock::now();
        if (!provisional && now - inviteSent > std::chrono::milliseconds(500)) {
            peer.Send(station, invite);
            inviteSent = now;
        }
    };

    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kBurst; ++i) {
        sent[i] = Clock::now();
        peer.Send(station, options(i));
        const Clock::time_point next = start + std::chrono::microseconds(kBurstSpacingUs * (i + 1));
        for (std::string m; Clock::now() < next;) {
            m = peer.Receive(
                int(std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now())
                        .count()));
            if (!m.empty())
                handle(m);
        }
    }
    const Clock::time_point inviteFirstSent = Clock::now();
    inviteSent = inviteFirstSent;
    peer.Send(station, invite);
    // Until the station hangs up at the harness's end; the watchdog watches progress only.
    Clock::time_point progress = Clock::now();
    size_t seen = 0;
    while (!(ended && answered.size() == size_t(kBurst))) {
        const std::string m = peer.Receive(50);
        if (!m.empty())
            handle(m);
        retransmit();
        const size_t now = answered.size() + size_t(rang) + size_t(taken) + size_t(ended);
        if (now != seen) {
            seen = now;
            progress = Clock::now();
        }
        if (Clock::now() - progress > std::chrono::seconds(30) || !harness.Running())
            break;
    }
    ASSERT_TRUE(harness.WaitForExit(20000)) << harness.error;
    EXPECT_TRUE(kamailio.peer->Stop(30000)) << kamailio.peer->error;
    SCOPED_TRACE("harness log:\n" + ReadText(dir.File("harness.log")));

    using Ms = std::chrono::duration<double, std::milli>;
    EXPECT_EQ(size_t(kBurst), answered.size()) << "OPTIONS answered with 200, each sent once";
    EXPECT_LE(slowestAnswer, kOptionsBound)
        << "the slowest OPTIONS answer: " << Ms(slowestAnswer).count() << " ms";
    EXPECT_TRUE(rang) << "no 180 for the call after the burst";
    EXPECT_TRUE(taken) << "the call was not taken";
    const HarnessLog log = ReadHarnessLog(dir.File("harness.log"));
    EXPECT_TRUE(log.SawCode(53)) << "the call was not reported";
    EXPECT_TRUE(log.SawState(10)) << "never streaming (state 10)";
    if (rang) {
        EXPECT_LE(ringAt - inviteFirstSent, kRingBound)
            << "INVITE to 180: " << Ms(ringAt - inviteFirstSent).count() << " ms";
        std::printf(
            "INVITE to 180 after %d OPTIONS in %.2f s: %.0f ms; slowest OPTIONS answer %.0f ms\n",
            kBurst,
            std::chrono::duration<double>(inviteFirstSent - start).count(),
            Ms(ringAt - inviteFirstSent).count(),
            Ms(slowestAnswer).count());
    }
}

// A station whose codec is a catalogue entry that is not offered (as a link may carry it) is
// never called: the microphone refuses with "Unsupported settings." and the studio receives no
// INVITE (which would carry no audio media line and be refused there).
TEST(SipStationWithAFormatItCannotSend, CallSendsNoInvite)
{
    ScratchDir dir("sip-unsendable");
    ASSERT_TRUE(dir.ok()) << dir.error;
    ScriptedPeer studio;
    ASSERT_TRUE(studio.Open());
    PeerRunner harness("harness", dir.File("harness.log"));
    ASSERT_TRUE(harness.Start({LIVE_CALL_HARNESS,
                               std::to_string(kProtocolSip),
                               "13",
                               "studio@127.0.0.1:" + std::to_string(studio.port),
                               "1",
                               "1000",
                               "2"},
                              {"QT_QPA_PLATFORM=offscreen"}))
        << harness.error;
    // Everything the studio receives until the harness's run ends (2 s after its start; an
    // INVITE goes out at once after Connect).
    std::vector<std::string> received;
    while (harness.Running()) {
        const std::string m = studio.Receive(50);
        if (!m.empty())
            received.push_back(m);
    }
    for (std::string m; !(m = studio.Receive(0)).empty();)
        received.push_back(m);
    EXPECT_TRUE(received.empty()) << received.size() << " messages, the first:\n"
                                  << received.front();
    EXPECT_NE(std::string::npos, harness.Log().find("{\"mic\":\"Unsupported settings.\"}"))
        << harness.Log();
}

}  // namespace

}  // namespace sip_call_e2e_test
