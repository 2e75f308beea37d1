// Call instances on loopback over plain RTP, most of them processes of live_call_harness: a
// listener learns a sender and both hear each other, a sender that comes back from another port
// is learned again, ffmpeg and GStreamer on either side, a multicast source and receiver on the
// loopback route, and servers named by SRV records of a name server of the test's own.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include "appcore.h"
#include "backends/null/nullaudio.h"
#include "clivelib.h"
#include "free_port.h"
#include "harness_log.h"
#include "net/udp_socket.h"
#include "peer_runner.h"
#include "resolve.h"
#include "stationprofile.h"
#include "tone.h"

namespace call_e2e_test {

namespace {

using Log = HarnessLog;

Log ReadLog(const std::string& path)
{
    return ReadHarnessLog(path);
}

bool Contains(const std::vector<double>& v, double x)
{
    return std::find(v.begin(), v.end(), x) != v.end();
}

// The first decoded packet of a stream is reported once: code 202, then 52.
void ExpectFirstPacketCodesOnce(const Log& log)
{
    const std::vector<double> codes = log.Values("code");
    EXPECT_EQ(1, std::count(codes.begin(), codes.end(), 202.0));
    EXPECT_EQ(1, std::count(codes.begin(), codes.end(), 52.0));
    const auto first = std::find(codes.begin(), codes.end(), 202.0);
    EXPECT_TRUE(first != codes.end() && first + 1 != codes.end() && first[1] == 52.0)
        << "202 is not followed by 52";
}

// The send format printed after code 52: {codec, channels, network rate}, or {} without one.
std::vector<int> Adopted(const Log& log)
{
    for (const QJsonObject& o : log.lines) {
        if (!o.contains(QLatin1String("adopted")))
            continue;
        const QJsonObject a = o.value(QLatin1String("adopted")).toObject();
        return {a.value(QLatin1String("codec")).toInt(),
                a.value(QLatin1String("channels")).toInt(),
                a.value(QLatin1String("rate")).toInt()};
    }
    return {};
}

int Occurrences(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Bounded wait until what stands count times in the peer's log.
bool WaitForOccurrences(PeerRunner& peer, const std::string& what, int count, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (Occurrences(peer.Log(), what) < count) {
        if (clock.elapsed() > timeoutMs)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

const std::vector<std::string> kEnv = {"QT_QPA_PLATFORM=offscreen"};

// The level at which each instance plays the other's tone: the test device captures at -20 dBFS,
// the microphone gain is 0 dB, the input stage's make-up gain -2 dB (on by default) and the
// headphone gain 0 dB.
constexpr double kCaptureDbfs = -20.0;
constexpr double kInputMakeUpDb = -2.0;
constexpr double kPlayedDbfs = kCaptureDbfs + 0.0 + kInputMakeUpDb + 0.0;
constexpr double kLevelToleranceDb = 0.5;

StationProfile Profile(int protocol, int codec, const std::string& server)
{
    StationProfile p;
    ClearStationProfile(&p, 0);
    CopyBoundedString(p.name, "Studio");
    CopyBoundedString(p.server, server.c_str());
    p.protocol = protocol;
    p.codec = uint8_t(codec);
    p.channels = 2;
    p.sampleRate = 48000;
    p.bitrate = 1536000;
    return p;
}

struct CodecRow {
    const char* name;
    int codec;          // A's
    int listenerCodec;  // B's; 26 follows A's
    int networkRate;    // [Hz] B sends at once A's stream decodes
};

class TwoInstances : public testing::TestWithParam<CodecRow> {};

// B listens with its microphone off, A sends to it. B learns A, both play the other's tone, and
// about a second after A's hang-up (its stop packet is the last datagram) B waits for a peer
// again. B reports A's first decoded packet once; a B that follows the caller sends in A's
// format from then on.
TEST_P(TwoInstances, ListenerLearnsSenderAndBothHearEachOther)
{
    ScratchDir dir("call-e2e");
    ASSERT_TRUE(dir.ok()) << dir.error;
    const uint16_t port = PickFreePortRange(SOCK_DGRAM, 8);
    const std::string codec = std::to_string(GetParam().codec);
    const std::string listenerCodec = std::to_string(GetParam().listenerCodec);
    PeerRunner b("B", dir.File("b.log"));
    PeerRunner a("A", dir.File("a.log"));
    // B outlives A by far enough to notice A's end, also when the sanitizers slow the start.
    ASSERT_TRUE(b.Start({LIVE_CALL_HARNESS,
                         "32",
                         listenerCodec,
                         ":" + std::to_string(port),
                         "0",
                         "1000",
                         "9",
                         "3.5"},
                        kEnv))
        << b.error;
    ASSERT_TRUE(b.WaitForLog("\"state\":9", kPeerReadyBoundMs)) << b.error;
    ASSERT_TRUE(a.Start(
        {LIVE_CALL_HARNESS, "32", codec, "127.0.0.1:" + std::to_string(port), "1", "440", "4"},
        kEnv))
        << a.error;
    // A prints its state once its hang-up, with the stop packet, is done.
    ASSERT_TRUE(a.WaitForLog("\"state\":0", 15000)) << a.error;
    QElapsedTimer sinceHangUp;
    sinceHangUp.start();
    ASSERT_TRUE(WaitForOccurrences(b, "\"state\":9", 2, 30000))
        << "B did not go back to waiting for a peer";
    const qint64 backMs = sinceHangUp.elapsed();
    // Not at the stop packet itself: after the no-receive time of one second.
    EXPECT_GE(backMs, 500);
    EXPECT_LE(backMs, 2500);
    ASSERT_TRUE(a.WaitForExit(15000));
    ASSERT_TRUE(b.WaitForExit(15000));

    const Log la = ReadLog(dir.File("a.log"));
    const Log lb = ReadLog(dir.File("b.log"));
    // B: connected (2) and listening (9), then the peer found (19, its address) and streaming.
    EXPECT_TRUE(Contains(lb.Values("code"), 2));
    EXPECT_EQ(QStringLiteral("127.0.0.1"), lb.TextOfCode(19));
    // 9, 10, back to 9 after A's hang-up, 0 at B's own hang-up.
    EXPECT_EQ(std::vector<double>({9, 10, 9, 0}), lb.Values("state"));
    EXPECT_TRUE(Contains(lb.Values("led"), 0));  // green while A's packets decode
    ExpectFirstPacketCodesOnce(lb);
    // The send format after the first packet: B's own, or A's (stereo).
    EXPECT_EQ(std::vector<int>({GetParam().codec, 2, GetParam().networkRate}), Adopted(lb));
    // A: a sender is streaming at once.
    EXPECT_EQ(std::vector<double>({10, 0}), la.Values("state"));

    ASSERT_EQ(1u, lb.Values("played_hz").size());
    EXPECT_NEAR(440.0, lb.Values("played_hz")[0], 1.0);
    EXPECT_NEAR(kPlayedDbfs, lb.Values("played_dbfs")[0], kLevelToleranceDb);
    ASSERT_EQ(1u, la.Values("played_hz").size()) << "A played nothing of B's stream";
    EXPECT_NEAR(1000.0, la.Values("played_hz")[0], 1.0);
    EXPECT_NEAR(kPlayedDbfs, la.Values("played_dbfs")[0], kLevelToleranceDb);
}

INSTANTIATE_TEST_SUITE_P(
    Codecs,
    TwoInstances,
    // L16 stereo goes out as payload type 10, at 44.1 kHz.
    testing::Values(CodecRow{"L16", kCodecL16, kCodecL16, 44100},
                    CodecRow{"L24", kCodecL24, kCodecL24, 48000},
                    // ULCC-24 stereo behind its payload header, encoded on the device thread.
                    CodecRow{"ULCC24", kCodecUlcc24, kCodecUlcc24, 48000},
                    CodecRow{"FollowCaller", kCodecL24, kCodecFollowCaller, 48000}),
    [](const testing::TestParamInfo<CodecRow>& i) { return std::string(i.param.name); });

// A sender that hangs up and calls again from another local port (a new stream) is learned
// anew: the listener forgot the first one when nothing more came from it.
TEST(TwoInstancesAgain, ListenerLearnsSenderBackFromAnotherPort)
{
    ScratchDir dir("call-again");
    ASSERT_TRUE(dir.ok()) << dir.error;
    const uint16_t port = PickFreePortRange(SOCK_DGRAM, 12);
    const std::string codec = std::to_string(kCodecL16);
    const std::string to = "127.0.0.1:" + std::to_string(port);
    PeerRunner b("B", dir.File("b.log"));
    PeerRunner a1("A1", dir.File("a1.log"));
    PeerRunner a2("A2", dir.File("a2.log"));
    // B measures what it plays over its 13th second: A2, started about 4.5 s into B's run and
    // sending for 12 s, streams then even when every start on a busy machine is seconds late.
    ASSERT_TRUE(b.Start(
        {LIVE_CALL_HARNESS, "32", codec, ":" + std::to_string(port), "0", "1000", "20", "14"},
        kEnv))
        << b.error;
    ASSERT_TRUE(b.WaitForLog("\"state\":9", kPeerReadyBoundMs)) << b.error;
    ASSERT_TRUE(a1.Start({LIVE_CALL_HARNESS, "32", codec, to, "1", "440", "2"}, kEnv)) << a1.error;
    ASSERT_TRUE(a1.WaitForExit(15000));
    ASSERT_TRUE(WaitForOccurrences(b, "\"state\":9", 2, 30000))
        << "B did not go back to waiting for a peer";
    // A sender's port search starts at the remote port and steps by 4; B holds the port itself,
    // so A1 had port + 4. Held here, it sends A2 to port + 8.
    net::UdpSocket held;
    ASSERT_EQ(net::kUdpOk,
              held.Open(net::SocketAddress::Ipv4(0x7f000001, uint16_t(port + 4)),
                        net::UdpShareMode::kDontShareAddress));
    ASSERT_TRUE(a2.Start({LIVE_CALL_HARNESS, "32", codec, to, "1", "660", "12"}, kEnv)) << a2.error;
    ASSERT_TRUE(a2.WaitForExit(30000));
    ASSERT_TRUE(b.WaitForExit(15000));

    const Log lb = ReadLog(dir.File("b.log"));
    // 9, 10 (A1), 9, 10 (A2); B's end may come before it noticed A2's hang-up.
    const std::vector<double> states = lb.Values("state");
    ASSERT_GE(states.size(), 4u);
    EXPECT_EQ(std::vector<double>({9, 10, 9, 10}),
              std::vector<double>(states.begin(), states.begin() + 4));
    const std::vector<double> codes = lb.Values("code");
    EXPECT_EQ(2, std::count(codes.begin(), codes.end(), 19.0));  // each sender found
    ASSERT_EQ(1u, lb.Values("played_hz").size());
    EXPECT_NEAR(660.0, lb.Values("played_hz")[0], 1.0);  // A2's stream, not silence
}

// ffmpeg sends L16 at 44.1 kHz (payload types 10 and 11) or G.722 (payload type 9) into a
// listening instance. One that follows the caller takes over the stream's format, G.722 with
// the 48 kHz network rate the telephone codecs are sent from.
struct FfmpegRow {
    const char* name;
    int channels;  // L16: 2 is payload type 10, 1 payload type 11
    bool g722;
    int listenerCodec;
    std::vector<int> adopted;  // {codec, channels, network rate}; empty: not checked
};

class FfmpegSender : public testing::TestWithParam<FfmpegRow> {};

TEST_P(FfmpegSender, ListenerDecodesTone)
{
    ScratchDir dir("call-ffmpeg");
    ASSERT_TRUE(dir.ok()) << dir.error;
    const uint16_t port = PickFreePortRange(SOCK_DGRAM, 4);
    PeerRunner b("B", dir.File("b.log"));
    PeerRunner f("ffmpeg", dir.File("ffmpeg.log"));
    const FfmpegRow& row = GetParam();
    ASSERT_TRUE(b.Start({LIVE_CALL_HARNESS,
                         "32",
                         std::to_string(row.listenerCodec),
                         ":" + std::to_string(port),
                         "0",
                         "500",
                         "5",
                         "4"},
                        kEnv))
        << b.error;
    ASSERT_TRUE(b.WaitForLog("\"state\":9", kPeerReadyBoundMs)) << b.error;
    const std::string rate = row.g722 ? "16000" : "44100";
    ASSERT_TRUE(f.Start({"ffmpeg",
                         "-hide_banner",
                         "-nostdin",
                         "-re",
                         "-f",
                         "lavfi",
                         "-i",
                         "sine=frequency=1000:sample_rate=" + rate + ":duration=4",
                         "-ac",
                         std::to_string(row.channels),
                         "-c:a",
                         row.g722 ? "g722" : "pcm_s16be",
                         "-f",
                         "rtp",
                         "rtp://127.0.0.1:" + std::to_string(port)}))
        << f.error;
    ASSERT_TRUE(b.WaitForExit(15000));
    f.Stop();
    const Log lb = ReadLog(dir.File("b.log"));
    EXPECT_EQ(QStringLiteral("127.0.0.1"), lb.TextOfCode(19));
    ASSERT_EQ(1u, lb.Values("played_hz").size());
    EXPECT_NEAR(1000.0, lb.Values("played_hz")[0], 1.0);
    ExpectFirstPacketCodesOnce(lb);
    if (!row.adopted.empty()) {
        EXPECT_EQ(row.adopted, Adopted(lb));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts,
    FfmpegSender,
    testing::Values(FfmpegRow{"Stereo", 2, false, kCodecL16, {}},
                    FfmpegRow{"Mono", 1, false, kCodecL16, {}},
                    FfmpegRow{"FollowCaller", 2, false, kCodecFollowCaller, {kCodecL16, 2, 44100}},
                    FfmpegRow{
                        "FollowCallerG722", 1, true, kCodecFollowCaller, {kCodecG722, 1, 48000}}),
    [](const testing::TestParamInfo<FfmpegRow>& i) { return std::string(i.param.name); });

// GStreamer's L16 depayloader receives a sending instance's stream (the header extension every
// 8th packet included) and writes what it decoded.
TEST(GstreamerReceiver, DecodesSendersTone)
{
    ScratchDir dir("call-gst");
    ASSERT_TRUE(dir.ok()) << dir.error;
    const uint16_t port = PickFreePortRange(SOCK_DGRAM, 4);
    PeerRunner g("gst", dir.File("gst.log"));
    PeerRunner a("A", dir.File("a.log"));
    // L16 stereo goes out as payload type 10 (44.1 kHz). 300 packets of 256 frames: 1.7 s.
    ASSERT_TRUE(g.Start({"gst-launch-1.0",
                         "-q",
                         "udpsrc",
                         "port=" + std::to_string(port),
                         "num-buffers=300",
                         "caps=application/x-rtp,media=audio,clock-rate=44100,encoding-name=L16,"
                         "channels=2",
                         "!",
                         "rtpL16depay",
                         "!",
                         "audioconvert",
                         "!",
                         "wavenc",
                         "!",
                         "filesink",
                         "location=" + dir.File("gst.wav")}))
        << g.error;
    ASSERT_TRUE(g.WaitForPort(SOCK_DGRAM, "127.0.0.1", port, kPeerReadyBoundMs)) << g.error;
    ASSERT_TRUE(a.Start({LIVE_CALL_HARNESS,
                         "32",
                         std::to_string(kCodecL16),
                         "127.0.0.1:" + std::to_string(port),
                         "1",
                         "440",
                         "3"},
                        kEnv))
        << a.error;
    ASSERT_TRUE(g.WaitForExit(15000));
    ASSERT_TRUE(a.WaitForExit(15000));
    WavData wav;
    std::string error;
    ASSERT_TRUE(ReadWav(dir.File("gst.wav"), &wav, &error)) << error;
    ASSERT_EQ(2, wav.channels);
    ASSERT_GT(wav.Frames(), 48000u);
    const std::vector<ToneMeasure> m = MeasureTone(wav.samples, wav.channels, wav.rate);
    ASSERT_EQ(2u, m.size());
    EXPECT_NEAR(440.0, m[0].hz, 1.0);
    EXPECT_NEAR(kPlayedDbfs, m[0].dbfs, kLevelToleranceDb);
}

// --- multicast ---

std::string RouteTo(const std::string& group)
{
    std::string out;
    const std::string command = "ip route get " + group + " 2>&1";
    if (FILE* f = ::popen(command.c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, f) != nullptr)
            out += line;
        ::pclose(f);
    }
    return out;
}

// Without the route CI adds for the end-to-end tests, a group's datagrams would leave through
// the real interface: nothing may be sent then.
testing::AssertionResult MulticastOnLoopback(const std::string& group)
{
    const std::string route = RouteTo(group);
    if (route.find(" dev lo ") != std::string::npos)
        return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "no multicast route on lo (`ip route get " << group << "` gives: " << route
           << "): run `ip route add 224.0.0.0/4 dev lo src 127.0.0.1` first, and `ip route del "
              "224.0.0.0/4 dev lo` afterwards";
}

// A group of its own for each port, in the organisation-local range.
std::string GroupFor(uint16_t port)
{
    return "239.255." + std::to_string(port % 250) + "." + std::to_string(1 + port % 200);
}

// Whether the kernel lists group (dotted IPv4) as joined on lo.
bool JoinedOnLoopback(const std::string& group)
{
    // /proc/net/igmp: a device line ("1\tlo        :     1      V3"), then one line per group
    // starting with tabs, the address as the hex of its in-memory word ("010000E0": 224.0.0.1).
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (std::sscanf(group.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d) != 4)
        return false;
    char hex[9];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X%02X", d & 255u, c & 255u, b & 255u, a & 255u);
    std::ifstream in("/proc/net/igmp");
    std::string line;
    std::string device;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] != '\t') {
            std::istringstream words(line);
            std::string index;
            words >> index >> device;
        } else if (device == "lo" && line.find(hex) != std::string::npos) {
            return true;
        }
    }
    return false;
}

struct MulticastRow {
    const char* name;
    bool ffmpeg;  // else a sending instance (36)
    double dbfs;  // the level B plays the source's tone at
};

class MulticastSource : public testing::TestWithParam<MulticastRow> {};

// A source sends into a group; a multicast receiver (35) joined to it plays the tone. The
// receiver carries codec 27 ("No encoding"), as every station of protocol 35 does: a capture on
// lo sees nothing from its socket (bound to the group's port) go into the group.
TEST_P(MulticastSource, ReceiverPlaysToneAndSendsNothing)
{
    ScratchDir dir("call-mcast");
    ASSERT_TRUE(dir.ok()) << dir.error;
    const uint16_t port = PickFreePortRange(SOCK_DGRAM, 8);
    const std::string group = GroupFor(port);
    ASSERT_TRUE(MulticastOnLoopback(group));
    const std::string server = group + ":" + std::to_string(port);
    PeerRunner capture("tshark", dir.File("capture.log"));
    PeerRunner b("B", dir.File("b.log"));
    PeerRunner source(GetParam().ffmpeg ? "ffmpeg" : "A", dir.File("source.log"));
    ASSERT_TRUE(
        capture.Start({"tshark",
                       "-i",
                       "lo",
                       "-n",
                       "-l",
                       "-f",
                       "udp and dst host " + group + " and dst port " + std::to_string(port),
                       "-T",
                       "fields",
                       "-e",
                       "udp.srcport"}))
        << capture.error;
    ASSERT_TRUE(capture.WaitForLog("Capturing on", kPeerReadyBoundMs)) << capture.error;
    // B measures what it played over the second before 2.5 s after its first decoded packet: on
    // two busy cores the source's first datagram came more than 3.5 s after B's start, so the
    // measure follows the stream, not B's clock. 15 s only bound a stream that never comes.
    ASSERT_TRUE(b.Start({LIVE_CALL_HARNESS,
                         "35",
                         std::to_string(kCodecNone),
                         server,
                         "0",
                         "1000",
                         "15",
                         "+2.5:decoded"},
                        kEnv))
        << b.error;
    ASSERT_TRUE(b.WaitForLog("\"state\":10", kPeerReadyBoundMs)) << b.error;
    if (GetParam().ffmpeg) {
        ASSERT_TRUE(source.Start({"ffmpeg",
                                  "-hide_banner",
                                  "-nostdin",
                                  "-re",
                                  "-f",
                                  "lavfi",
                                  "-i",
                                  "sine=frequency=440:sample_rate=44100:duration=4",
                                  "-ac",
                                  "2",
                                  "-c:a",
                                  "pcm_s16be",
                                  "-f",
                                  "rtp",
                                  "rtp://" + server + "?ttl=1&localaddr=127.0.0.1"}))
            << source.error;
    } else {
        ASSERT_TRUE(source.Start(
            {LIVE_CALL_HARNESS, "36", std::to_string(kCodecL16), server, "1", "440", "4"}, kEnv))
            << source.error;
    }
    ASSERT_TRUE(source.WaitForExit(15000));
    ASSERT_TRUE(b.WaitForExit(15000));
    ASSERT_TRUE(capture.Stop(30000)) << capture.error;

    const Log lb = ReadLog(dir.File("b.log"));
    ASSERT_EQ(1u, lb.Values("played_hz").size());
    EXPECT_NEAR(440.0, lb.Values("played_hz")[0], 1.0);
    EXPECT_NEAR(GetParam().dbfs, lb.Values("played_dbfs")[0], kLevelToleranceDb);

    // Datagrams into the group by source port.
    std::map<int, int> bySourcePort;
    std::istringstream lines(capture.Log());
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && std::all_of(line.begin(), line.end(), [](unsigned char c) {
                return std::isdigit(c) != 0;
            }))
            ++bySourcePort[std::stoi(line)];
    }
    EXPECT_EQ(0, bySourcePort[port]) << "B sent into the group";
    int fromSource = 0;
    for (const auto& [sourcePort, count] : bySourcePort)
        fromSource += sourcePort != port ? count : 0;
    EXPECT_GT(fromSource, 100) << "the capture saw no stream into the group";
}

INSTANTIATE_TEST_SUITE_P(
    Sources,
    MulticastSource,
    // ffmpeg's sine is at 1/8 of full scale (-18.06 dBFS); its mono-to-stereo mix puts it into
    // each channel 3.01 dB down; the headphone gain is 0 dB.
    testing::Values(MulticastRow{"Instance", false, kPlayedDbfs},
                    MulticastRow{"Ffmpeg", true, -18.06 - 3.01}),
    [](const testing::TestParamInfo<MulticastRow>& i) { return std::string(i.param.name); });

// The receiver's hang-up leaves the group it joined.
TEST(Multicast, ReceiverLeavesGroupAtHangUp)
{
    const uint16_t port = PickFreePort(SOCK_DGRAM);
    const std::string group = GroupFor(port);
    ASSERT_TRUE(MulticastOnLoopback(group));
    ScopedSettingsStore store;
    CLiveLib lib;
    NullAudioConfig audio;
    audio.stepped = true;
    lib.UseTestAudio(&audio);
    const StationProfile p =
        Profile(kProtocolMulticastReceiver, kCodecNone, group + ":" + std::to_string(port));
    lib.NewProfile(&p);
    ASSERT_EQ(QString(), lib.Connect(true));
    EXPECT_EQ(10, lib.callState.load());
    EXPECT_TRUE(JoinedOnLoopback(group));
    EXPECT_EQ(QString(), lib.Connect(false));
    EXPECT_EQ(0, lib.callState.load());
    EXPECT_FALSE(JoinedOnLoopback(group));
}

// --- SRV records ---

// A 127.0.0.x whose port 53 nobody holds, for a name server of the test's own: Qt's name server
// setting takes no port. The search starts at a place of its own per process, so that runs side
// by side seldom meet. Empty when none is free.
std::string PickFreeNameServerAddress()
{
    const int start = int(::getpid() % 250);
    for (int i = 0; i < 250; ++i) {
        const std::string address = "127.0.0." + std::to_string(2 + (start + i) % 250);
        if (PortRangeIsFree(SOCK_DGRAM, 53, 1, address) &&
            PortRangeIsFree(SOCK_STREAM, 53, 1, address))
            return address;
    }
    return std::string();
}

// A name server that takes every query and never answers.
struct SilentNameServer {
    SilentNameServer()
    {
        const int start = int(::getpid() % 250);
        for (int i = 0; i < 250 && address.isNull(); ++i) {
            const uint32_t host = 0x7f000000u + uint32_t(2 + (start + i) % 250);
            if (socket.Open(net::SocketAddress::Ipv4(host, 53),
                            net::UdpShareMode::kDontShareAddress) == net::kUdpOk)
                address = QHostAddress(host);
        }
    }
    net::UdpSocket socket;
    QHostAddress address;  // null when no 127.0.0.x had port 53 free
};

// dnsmasq answers the SRV record of the studio: the sender finds the listener through it.
TEST(Srv, NameServerLeadsToListener)
{
    ScratchDir dir("call-srv");
    ASSERT_TRUE(dir.ok()) << dir.error;
    const std::string nameServer = PickFreeNameServerAddress();
    ASSERT_FALSE(nameServer.empty()) << "no 127.0.0.x with port 53 free";
    const uint16_t port = PickFreePortRange(SOCK_DGRAM, 8);
    std::string dnsmasq = FindProgram("dnsmasq");
    if (dnsmasq.empty())
        dnsmasq = "/usr/sbin/dnsmasq";  // root's program folder, not always in PATH
    PeerRunner dns("dnsmasq", dir.File("dnsmasq.log"));
    ASSERT_TRUE(dns.Start({dnsmasq,
                           "--keep-in-foreground",
                           "--conf-file=/dev/null",
                           "--no-resolv",
                           "--no-hosts",
                           "--pid-file=",
                           "--log-facility=-",
                           "--bind-interfaces",
                           "--listen-address=" + nameServer,
                           "--port=53",
                           "--srv-host=_rtp._udp.studio.test,127.0.0.1," + std::to_string(port)}))
        << dns.error;
    ASSERT_TRUE(dns.WaitForPort(SOCK_DGRAM, nameServer, 53, kPeerReadyBoundMs)) << dns.error;
    PeerRunner b("B", dir.File("b.log"));
    ASSERT_TRUE(b.Start({LIVE_CALL_HARNESS,
                         "32",
                         std::to_string(kCodecL16),
                         ":" + std::to_string(port),
                         "0",
                         "1000",
                         "4"},
                        kEnv))
        << b.error;
    ASSERT_TRUE(b.WaitForLog("\"state\":9", kPeerReadyBoundMs)) << b.error;

    ScopedSettingsStore store;
    CLiveLib lib;
    NullAudioConfig audio;  // its own thread: the engine sends as in a call
    lib.UseTestAudio(&audio);
    lib.bindAddress4 = QHostAddress(QStringLiteral("127.0.0.1"));
    lib.bindAddress6 = QHostAddress(QStringLiteral("::1"));
    SystemResolver system;
    system.srvNameserver = QHostAddress(QString::fromStdString(nameServer));
    lib.SetResolver(&system);
    const StationProfile p = Profile(kProtocolRtp, kCodecL16, "SRV:_rtp._udp.studio.test");
    lib.NewProfile(&p);
    ASSERT_EQ(QString(), lib.MicOnOff(true));
    ASSERT_EQ(QString(), lib.Connect(true));
    EXPECT_EQ(10, lib.callState.load());
    ASSERT_EQ(1u, lib.mediaSockets.size());
    ASSERT_EQ(1u, lib.mediaSockets[0]->peers.size());
    EXPECT_EQ(QHostAddress(QStringLiteral("127.0.0.1")), lib.mediaSockets[0]->peers[0].address);
    EXPECT_EQ(port, lib.mediaSockets[0]->peers[0].port);
    EXPECT_TRUE(b.WaitForLog("\"code\":19", 5000)) << "B never heard of the sender";
    lib.Connect(false);
    lib.MicOnOff(false);
    EXPECT_TRUE(b.WaitForExit(15000));
    EXPECT_TRUE(dns.Stop(30000)) << dns.error;
}

// A name server that never answers: the SRV lookup gives up after about 5 s while events keep
// running (a timer fires during the wait), and the process can still end afterwards although
// Qt's lookup thread waits for the name server a while longer.
TEST(Srv, SilentNameServerGivesUpAfterFiveSeconds)
{
    SilentNameServer silent;
    ASSERT_FALSE(silent.address.isNull()) << "no 127.0.0.x with port 53 free";
    SystemResolver system;
    system.srvNameserver = silent.address;
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(100);
    QElapsedTimer clock;
    clock.start();
    const SrvAnswer a = system.LookupSrv(QStringLiteral("_rtp._udp.studio.test"));
    const qint64 ms = clock.elapsed();
    EXPECT_EQ(SrvAnswer::kTimedOut, a.kind);
    EXPECT_GE(ms, 4900);
    EXPECT_LT(ms, 8000);
    EXPECT_GT(ticks, 20);
}

// A microphone-off and a hang-up click while Connect waits for the silent name server: both are
// queued, run after Connect returns, and leave the call idle.
TEST(Srv, ClicksDuringLookupEndIdle)
{
    SilentNameServer silent;
    ASSERT_FALSE(silent.address.isNull()) << "no 127.0.0.x with port 53 free";
    ScopedSettingsStore store;
    CLiveLib lib;
    NullAudioConfig audio;
    audio.stepped = true;
    lib.UseTestAudio(&audio);
    SystemResolver system;
    system.srvNameserver = silent.address;
    lib.SetResolver(&system);
    const StationProfile p = Profile(kProtocolRtp, kCodecL16, "SRV:_rtp._udp.studio.invalid");
    lib.NewProfile(&p);
    ASSERT_EQ(QString(), lib.MicOnOff(true));
    int during = -1;
    QTimer::singleShot(300, [&] {
        during = lib.callState.load();
        lib.MicOnOff(false);
        lib.Connect(false);
    });
    const QString r = lib.Connect(true);
    EXPECT_EQ(QStringLiteral("Can not find server: Studio"), r);
    EXPECT_EQ(1, during);  // the clicks came while Connect waited
    EXPECT_EQ(0, lib.callState.load());
    EXPECT_FALSE(lib.micLive.load());
    EXPECT_TRUE(lib.mediaSockets.empty());
}

}  // namespace

}  // namespace call_e2e_test
