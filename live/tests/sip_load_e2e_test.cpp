// A registered station (the call harness at a sipp registrar) while a stranger floods its SIP
// port, with baresip as the studio that calls it:
//   - 800 OPTIONS at 40/s from one address: a call made during it talks 4 s and hangs up, its
//     BYE gets 200, the station is back to waiting (state 3), and a second call rings within 1 s;
//   - 200 INVITEs with unusable SDP and 128 without Contact, never acknowledged: baresip from
//     another loopback address rings within 1 s and audio goes both ways; OPTIONS sent while
//     the INVITEs arrive are answered promptly;
//   - 600 OPTIONS of 1,000 Via headers each (54 kB): each gets 400 or 513, and the station's
//     resident memory grows by at most 50 MB and is back within 10 MB when the burst is over.
//   - a stranger's INVITE that the station takes and that is never acknowledged: the station
//     ends it with its own BYE and is back to waiting at once (not when that BYE times out), and
//     baresip's call then rings within 1 s and is answered;
//   - a stranger's INVITE that nobody answers and that is never cancelled: it rings until the
//     ringing bound and then gets 480; meanwhile another INVITE gets 486; baresip's call after
//     it rings within 1 s.
// The stranger is the test itself (UDP sockets of its own); every peer runs in the test's scratch
// folder on ports picked free and is stopped by its PID.
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <QJsonObject>

#include "baresip_peer.h"
#include "free_port.h"
#include "harness_log.h"
#include "peer_runner.h"
#include "sipp_run.h"
#include "stationprofile.h"
#include "tone.h"

namespace sip_load_e2e_test {

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

const std::string kPeers = LIVE_PEERS_DIR;
constexpr int kStateStreaming = 10;
// A call rings within 1 s of baresip's INVITE, the bound the station promises.
constexpr auto kRingBound = std::chrono::seconds(1);

int StatusOf(const std::string& m)
{
    return m.compare(0, 8, "SIP/2.0 ") == 0 ? std::atoi(m.c_str() + 8) : 0;
}

std::string HeaderOf(const std::string& m, const std::string& name)
{
    const size_t at = m.find("\r\n" + name + ": ");
    if (at == std::string::npos)
        return {};
    const size_t from = at + name.size() + 4;
    return m.substr(from, m.find("\r\n", from) - from);
}

// A UDP socket of the stranger on a loopback address.
class Stranger {
public:
    explicit Stranger(const char* ip = "127.0.0.1") : ip_(ip)
    {
        fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int bytes = 8 << 20;
        setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof(bytes));
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, ip, &a.sin_addr);
        socklen_t len = sizeof(a);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0 &&
            getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            port = ntohs(a.sin_port);
    }
    ~Stranger() { close(fd_); }

    void Send(int to, const std::string& m) const
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(to));
        sendto(fd_, m.data(), m.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    }
    std::string Recv(int ms) const
    {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0)
            return {};
        static thread_local char buf[65536];
        const ssize_t n = recv(fd_, buf, sizeof(buf), 0);
        return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
    }
    // A request to the station; id names its branch, tag and Call-ID.
    std::string Request(const std::string& method,
                        int station,
                        const std::string& id,
                        const std::string& extra = "",
                        const std::string& body = "") const
    {
        const std::string self = ip_ + ":" + std::to_string(port);
        const std::string uri = "sip:station@127.0.0.1:" + std::to_string(station);
        return method + " " + uri + " SIP/2.0\r\nVia: SIP/2.0/UDP " + self + ";branch=z9hG4bK" +
               id + ";rport\r\nMax-Forwards: 70\r\nFrom: <sip:scan@" + self + ">;tag=" + id +
               "\r\nTo: <" + uri + ">\r\nCall-ID: " + id + "\r\nCSeq: 1 " + method + "\r\n" +
               extra + (body.empty() ? "" : "Content-Type: application/sdp\r\n") +
               "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    }

    // A call's INVITE to the station with a usable offer (PCMU) and a Contact; id as above.
    void Invite(int station, const std::string& id) const
    {
        const std::string audio =
            "v=0\r\no=- 1 1 IN IP4 " + ip_ + "\r\ns=-\r\nc=IN IP4 " + ip_ +
            "\r\nt=0 0\r\nm=audio 40000 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n";
        const std::string contact =
            "Contact: <sip:scan@" + ip_ + ":" + std::to_string(port) + ">\r\n";
        Send(station, Request("INVITE", station, id, contact, audio));
    }

    uint16_t port = 0;

private:
    std::string ip_;
    int fd_ = -1;
};

// Sends texts at rate per second on its own thread and counts the final answers by status.
class Flood {
public:
    Flood(const Stranger& s, int station, std::vector<std::string> texts, int rate)
        : stranger_(s), station_(station), texts_(std::move(texts)), rate_(rate)
    {
        thread_ = std::thread([this] { Run(); });
    }
    ~Flood() { Stop(); }
    void Stop()
    {
        stop_.store(true, std::memory_order_relaxed);
        if (thread_.joinable())
            thread_.join();
    }
    int sent() const { return sent_.load(std::memory_order_relaxed); }
    std::map<int, int> Finals()
    {
        std::lock_guard<std::mutex> g(mutex_);
        std::map<int, int> n;
        for (const auto& kv : finals_)
            ++n[kv.second];
        return n;
    }

private:
    void Run()
    {
        const Clock::time_point start = Clock::now();
        size_t next = 0;
        while (!stop_.load(std::memory_order_relaxed)) {
            const auto due = start + std::chrono::microseconds(1000000LL * long(next) / rate_);
            if (next < texts_.size() && Clock::now() >= due) {
                stranger_.Send(station_, texts_[next++]);
                sent_.store(int(next), std::memory_order_relaxed);
                continue;
            }
            const std::string m = stranger_.Recv(5);
            if (StatusOf(m) >= 200) {
                std::lock_guard<std::mutex> g(mutex_);
                finals_.emplace(HeaderOf(m, "Call-ID"), StatusOf(m));
            }
        }
    }

    const Stranger& stranger_;
    int station_;
    std::vector<std::string> texts_;
    int rate_;
    std::atomic<bool> stop_{false};  // relaxed: a stop flag only
    std::atomic<int> sent_{0};       // relaxed: a counter
    std::mutex mutex_;
    std::map<std::string, int> finals_;  // Call-ID -> first final status
    std::thread thread_;
};

std::string FillTemplate(const std::string& templ, const std::map<std::string, std::string>& values)
{
    std::string text = ReadText(kPeers + "/" + templ);
    for (const auto& kv : values)
        for (size_t at; (at = text.find("@" + kv.first + "@")) != std::string::npos;)
            text.replace(at, kv.first.size() + 2, kv.second);
    return text;
}

// baresip as the studio on ip: PCMU, a 1 kHz tone as its source, its console on a UDP port for
// /dial and /hangup, its SIP trace in its log, what it decodes in snd/*-dec.wav.
class Studio {
public:
    Studio(ScratchDir& d, std::string ip) : baresip_(d, "studio", kPeers + "/baresip/config.in")
    {
        baresip_.address = std::move(ip);
        baresip_.codec = "PCMU/8000/1";
        baresip_.rate = 8000;
        baresip_.seconds = 120;
    }

    bool Start()
    {
        const bool ok = baresip_.Start();
        error = baresip_.error;
        peer = baresip_.peer.get();
        return ok;
    }
    // A line to baresip's console ("/dial sip:...", "/hangup").
    bool Command(const std::string& text) const { return baresip_.Command(text + "\n"); }
    // The decoded dump of the newest call, "" when there is none.
    std::string DecodedDump() const { return baresip_.DecodedDump(); }

    PeerRunner* peer = nullptr;
    std::string error;

private:
    BaresipPeer baresip_;
};

// The station: the harness registered at a sipp registrar, waiting for calls for up to 120 s
// (the test ends it by its PID). measure: the harness's measure argument ("+S" measures S s
// after the call streams and hangs up), or "".
class Station {
public:
    explicit Station(ScratchDir& d) : dir_(d), registrar_(d, "registrar") {}
    ~Station()
    {
        if (registrar_.peer != nullptr)
            registrar_.peer->Stop(5000);
    }

    // sipOptions: more items of ORVACAST_HARNESS_SIP (",t1=50").
    bool Start(const std::string& measure = "", const std::string& sipOptions = "")
    {
        if (!registrar_.Start("host-registrar.xml",
                              {{"@STATUS@", "200 OK"}, {"@HOLD@", "120000"}},
                              "",
                              {"-m", "1"}) ||
            !registrar_.peer->WaitForPort(
                SOCK_DGRAM, "127.0.0.1", registrar_.port, kPeerReadyBoundMs)) {
            error = "registrar: " + registrar_.error;
            return false;
        }
        return Launch("127.0.0.1:" + std::to_string(registrar_.port), measure, sipOptions);
    }

    // The harness registered at registrar ("address:port"); extra: more station options
    // (",key=value..."), which override the defaults.
    bool Launch(const std::string& registrar, const std::string& measure, const std::string& extra)
    {
        const uint16_t rtp = PickFreePortRange(SOCK_DGRAM, 4);
        std::vector<std::string> argv = {LIVE_CALL_HARNESS,
                                         std::to_string(kProtocolSip),
                                         std::to_string(kCodecG711U),
                                         "waitforcall",
                                         "0",
                                         "1000",
                                         "120"};
        if (!measure.empty())
            argv.push_back(measure);
        harness = std::make_unique<PeerRunner>("harness", dir_.File("harness.log"));
        if (!harness->Start(argv,
                            {"QT_QPA_PLATFORM=offscreen",
                             "ORVACAST_HARNESS_SIP=rtp=" + std::to_string(rtp) +
                                 ",registrar=" + registrar +
                                 ",user=station,password=secret,rate=8000,channels=1,"
                                 "bitrate=64000,answer=follow" +
                                 extra})) {
            error = harness->error;
            return false;
        }
        // The harness prints its SIP port once registered (state 3).
        for (int round = 0; round < 300 && port == 0; ++round) {
            const HarnessLog log = ReadHarnessLog(dir_.File("harness.log"));
            if (const QJsonObject* line = log.First("sip_port"))
                port = line->value(QLatin1String("sip_port")).toInt();
            else if (!harness->Running())
                break;
            else
                usleep(50000);
        }
        if (port == 0)
            error = "the harness did not register\n" + harness->Log();
        return port != 0;
    }

    void StopRegistrar()
    {
        if (registrar_.peer != nullptr)
            registrar_.peer->Stop(5000);
    }
    // The harness's orderly end waits 3 s for the answer to its un-REGISTER, which the
    // registrar's scenario never gives; nothing here looks at that end, so it is killed.
    void Stop()
    {
        StopRegistrar();
        if (harness->Running())
            kill(harness->pid(), SIGKILL);
        harness->WaitForExit(10000);
    }

    HarnessLog Log() const { return ReadHarnessLog(dir_.File("harness.log")); }
    size_t Count(const char* text) const
    {
        const std::string log = harness->Log();
        size_t n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++n;
        return n;
    }
    // Waits until text appears for the n-th time in the log; the time it was seen, or nothing.
    bool WaitForCount(const char* text, size_t n, int boundMs, Clock::time_point* seen = nullptr)
    {
        const auto end = Clock::now() + std::chrono::milliseconds(boundMs);
        while (Clock::now() < end && harness->Running()) {
            if (Count(text) >= n) {
                if (seen != nullptr)
                    *seen = Clock::now();
                return true;
            }
            usleep(10000);
        }
        return Count(text) >= n;
    }
    std::string Dial() const { return "/dial sip:station@127.0.0.1:" + std::to_string(port); }

    std::unique_ptr<PeerRunner> harness;
    int port = 0;
    std::string error;

private:
    ScratchDir& dir_;
    SippRun registrar_;
};

// Messages of baresip's SIP trace (-s) whose text has all of the given parts.
bool TraceHas(const std::string& log, const std::vector<std::string>& parts)
{
    size_t at = 0;
    while ((at = log.find("SIP/2.0", at)) != std::string::npos) {
        const size_t end = log.find("\n\n", at);
        const std::string m = log.substr(at, end == std::string::npos ? end : end - at);
        bool all = true;
        for (const std::string& p : parts)
            all = all && m.find(p) != std::string::npos;
        if (all)
            return true;
        at += 7;
    }
    return false;
}

const char kStreaming[] = "{\"state\":10}";
const char kWaiting[] = "{\"state\":3}";
const char kRinging[] = "{\"code\":53,";

}  // namespace

// A stranger's OPTIONS fill the station's transactions at 40/s (each kept 32 s after its 200):
// a call in the middle of it still ends cleanly, and the next call rings at once.
TEST(SipLoad, OptionsFloodNeverBlocksTheHangUpOrTheNextCall)
{
    ASSERT_TRUE(RequirePeer("sipp"));
    ASSERT_TRUE(RequirePeer("baresip"));
    ScratchDir dir("sip-load-options");
    ASSERT_TRUE(dir.ok()) << dir.error;
    Station station(dir);
    ASSERT_TRUE(station.Start()) << station.error;
    Stranger stranger("127.0.0.1");
    std::vector<std::string> texts;
    for (int i = 0; i < 800; ++i)
        texts.push_back(stranger.Request("OPTIONS", station.port, "opt" + std::to_string(i)));
    Flood flood(stranger, station.port, texts, 40);
    Studio studio(dir, "127.0.0.1");
    ASSERT_TRUE(studio.Start()) << studio.error;
    // The call starts once the stranger has sent 360 (9 s): far beyond what one address may
    // keep; its hang-up comes after 13 s, when 512 answered OPTIONS (all the table) would be
    // kept without that bound.
    for (int i = 0; i < 1500 && flood.sent() < 360; ++i)
        usleep(10000);
    ASSERT_TRUE(studio.Command(station.Dial()));
    ASSERT_TRUE(station.WaitForCount(kStreaming, 1, 10000)) << station.harness->Log();
    sleep(4);
    ASSERT_TRUE(studio.Command("/hangup"));
    EXPECT_TRUE(station.WaitForCount(kWaiting, 2, 5000)) << "not back to state 3";
    const Clock::time_point dialled = Clock::now();
    ASSERT_TRUE(studio.Command(station.Dial()));
    Clock::time_point rang;
    const bool secondRang = station.WaitForCount(kRinging, 2, 10000, &rang);
    const int sentByThen = flood.sent();
    // The studio withdraws the call; once the station waits again it ends at once.
    if (secondRang && studio.Command("/hangup"))
        station.WaitForCount(kWaiting, 3, 5000);
    flood.Stop();
    const std::map<int, int> finals = flood.Finals();
    station.Stop();
    studio.peer->Stop(10000);

    const std::string trace = studio.peer->Log();
    SCOPED_TRACE("harness log:\n" + station.harness->Log().substr(0, 6000));
    EXPECT_TRUE(TraceHas(trace, {"SIP/2.0 200", " BYE"})) << "the BYE got no 200";
    EXPECT_FALSE(TraceHas(trace, {"SIP/2.0 503", " BYE"})) << "the BYE was refused";
    ASSERT_TRUE(secondRang) << "the second call did not ring";
    EXPECT_LE(rang - dialled, kRingBound);
    std::printf("OPTIONS sent %d, answered 200: %d, 503: %d; second call rang %.0f ms after "
                "its dial\n",
                sentByThen,
                finals.count(200) ? finals.at(200) : 0,
                finals.count(503) ? finals.at(503) : 0,
                Ms(rang - dialled).count());
}

// 200 INVITEs the station refuses for their SDP and 128 without Contact, from one address and
// never acknowledged, each used to keep a call record and a transaction for 32 s: a call from
// another address rings at once and carries audio both ways, and OPTIONS sent meanwhile are
// answered without waiting behind the INVITEs.
TEST(SipLoad, RefusedInvitesNeverKeepARealCallOut)
{
    ASSERT_TRUE(RequirePeer("sipp"));
    ASSERT_TRUE(RequirePeer("baresip"));
    ScratchDir dir("sip-load-invites");
    ASSERT_TRUE(dir.ok()) << dir.error;
    Station station(dir);
    // The harness measures what it plays 3 s into the call, then hangs up.
    ASSERT_TRUE(station.Start("+3")) << station.error;
    Studio studio(dir, "127.0.0.2");
    ASSERT_TRUE(studio.Start()) << studio.error;

    Stranger stranger("127.0.0.1");
    const std::string videoOnly =
        "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
        "m=video 40002 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n";
    const std::string audio = "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\n"
                              "t=0 0\r\nm=audio 40000 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n";
    const std::string contact =
        "Contact: <sip:scan@127.0.0.1:" + std::to_string(stranger.port) + ">\r\n";
    std::vector<std::string> texts;
    for (int i = 0; i < 200; ++i)
        texts.push_back(stranger.Request(
            "INVITE", station.port, "sdp" + std::to_string(i), contact, videoOnly));
    for (int i = 0; i < 128; ++i)
        texts.push_back(
            stranger.Request("INVITE", station.port, "nc" + std::to_string(i), "", audio));
    // OPTIONS from another socket while the INVITEs arrive: the slowest answer is the poll's
    // delay behind them.
    Stranger prober("127.0.0.3");
    Flood invites(stranger, station.port, texts, 160);
    Clock::duration slowest{};
    int probes = 0, probesAnswered = 0;
    while (invites.sent() < int(texts.size())) {
        const std::string id = "probe" + std::to_string(probes++);
        const Clock::time_point sent = Clock::now();
        prober.Send(station.port, prober.Request("OPTIONS", station.port, id));
        for (std::string m; Clock::now() - sent < std::chrono::seconds(5);) {
            m = prober.Recv(10);
            if (StatusOf(m) == 200 && HeaderOf(m, "Call-ID") == id) {
                slowest = std::max(slowest, Clock::now() - sent);
                ++probesAnswered;
                break;
            }
        }
        usleep(50000);
    }
    const Clock::time_point dialled = Clock::now();
    ASSERT_TRUE(studio.Command(station.Dial()));
    Clock::time_point rang;
    const bool ringing = station.WaitForCount(kRinging, 1, 10000, &rang);
    station.StopRegistrar();
    // The harness hangs up 3 s into the call and ends.
    const bool ended = station.harness->WaitForExit(30000);
    invites.Stop();
    const std::map<int, int> finals = invites.Finals();
    studio.Command("/quit");
    studio.peer->Stop(10000);

    SCOPED_TRACE("harness log:\n" + station.harness->Log().substr(0, 6000));
    ASSERT_TRUE(ringing) << "the call did not ring";
    EXPECT_LE(rang - dialled, kRingBound);
    EXPECT_TRUE(ended);
    const HarnessLog log = station.Log();
    EXPECT_TRUE(log.SawState(kStateStreaming));
    // The studio's tone in what the station played, and the station's in what the studio decoded.
    const std::vector<double> played = log.Values("played_hz");
    ASSERT_FALSE(played.empty()) << "the harness measured nothing";
    EXPECT_NEAR(1000.0, played.front(), 5.0) << "the studio's tone at the station";
    WavData dec;
    std::string error;
    ASSERT_TRUE(ReadWav(studio.DecodedDump(), &dec, &error)) << error;
    ASSERT_GT(dec.Frames(), size_t(dec.rate)) << "the studio decoded less than a second";
    const std::vector<double> last(dec.samples.end() - long(dec.rate) * dec.channels,
                                   dec.samples.end());
    const std::vector<ToneMeasure> m = MeasureTone(last, dec.channels, dec.rate);
    ASSERT_FALSE(m.empty());
    EXPECT_NEAR(1000.0, m[0].hz, 5.0) << "the station's tone at the studio";
    // A poll every 100 ms answers OPTIONS within 200 ms; the bound is 5 times that, which the
    // station missed by far when each refused INVITE held a poll (3.3 s).
    EXPECT_GT(probesAnswered, 0);
    EXPECT_EQ(probes, probesAnswered);
    EXPECT_LE(slowest, std::chrono::seconds(1));
    std::printf("INVITEs answered 400: %d, 503: %d; OPTIONS while they arrived: %d, slowest "
                "answer %.0f ms; the call rang %.0f ms after its dial\n",
                finals.count(400) ? finals.at(400) : 0,
                finals.count(503) ? finals.at(503) : 0,
                probesAnswered,
                Ms(slowest).count(),
                Ms(rang - dialled).count());
}

// OPTIONS of 1,000 Via headers (54 kB each) used to keep their request, their 54 kB answer and
// the parsed header lists for 32 s each: now every one is refused before anything is kept.
TEST(SipLoad, HugeRequestsAreRefusedAndCostNoMemory)
{
    ASSERT_TRUE(RequirePeer("sipp"));
    ScratchDir dir("sip-load-vias");
    ASSERT_TRUE(dir.ok()) << dir.error;
    Station station(dir);
    ASSERT_TRUE(station.Start()) << station.error;
    Stranger stranger("127.0.0.1");
    std::string vias;
    for (int k = 1; k < 1000; ++k)
        vias += "Via: SIP/2.0/UDP 10.1." + std::to_string(k / 250) + "." +
                std::to_string(k % 250 + 1) + ":5060;branch=z9hG4bK" + std::to_string(k) + "\r\n";
    // The station's first answers (OPTIONS of normal size) are its baseline.
    for (int i = 0; i < 5; ++i) {
        stranger.Send(station.port,
                      stranger.Request("OPTIONS", station.port, "warm" + std::to_string(i)));
        stranger.Recv(1000);
    }
    const pid_t pid = station.harness->pid();
    const long startKb = ProcStatusKb(pid, "VmRSS");
    ASSERT_GT(startKb, 0);
    long peakKb = startKb;
    std::map<int, int> statuses;
    constexpr int kRequests = 600;
    for (int i = 0; i < kRequests; ++i) {
        const std::string id = "v" + std::to_string(i);
        std::string text = stranger.Request("OPTIONS", station.port, id);
        text.insert(text.find("Max-Forwards"), vias);
        // One at a time: the station's socket holds only a few such datagrams. A request whose
        // answer does not come is sent again, as a client over UDP does.
        int status = 0;
        for (int attempt = 0; attempt < 10 && status == 0; ++attempt) {
            stranger.Send(station.port, text);
            const Clock::time_point sent = Clock::now();
            while (status == 0 && Clock::now() - sent < std::chrono::milliseconds(500)) {
                const std::string m = stranger.Recv(50);
                if (HeaderOf(m, "Call-ID") == id)
                    status = StatusOf(m);
            }
        }
        ++statuses[status];
        if (i % 50 == 0)
            peakKb = std::max(peakKb, ProcStatusKb(pid, "VmRSS"));
    }
    peakKb = std::max(peakKb, ProcStatusKb(pid, "VmRSS"));
    // What a 200 to a normal OPTIONS shows: the station answers as before.
    stranger.Send(station.port, stranger.Request("OPTIONS", station.port, "after"));
    std::string after;
    for (int i = 0; i < 40 && StatusOf(after) != 200; ++i)
        after = stranger.Recv(100);
    const long endKb = ProcStatusKb(pid, "VmRSS");
    station.Stop();

    EXPECT_EQ(kRequests, statuses[400] + statuses[513]) << "each gets 400 or 513";
    EXPECT_EQ(200, StatusOf(after));
    EXPECT_LE(peakKb - startKb, 50 * 1024);
    EXPECT_LE(endKb - startKb, 10 * 1024);
    std::printf("resident memory [kB]: start %ld, peak %ld, end %ld; answers 513: %d, 400: %d\n",
                startKb,
                peakKb,
                endKb,
                statuses[513],
                statuses[400]);
}

// A stranger's INVITE with a usable offer, taken at once and never acknowledged, used to leave
// the station taking it for good: every later call got 486 or rang without an answer. With T1 at
// 50 ms (64 T1 = 3.2 s) the station resends its 200, sends BYE and waits again at once: the
// BYE's own transaction, which the gone stranger never answers, holds nothing. The studio's call
// then rings and streams.
TEST(SipLoad, AnInviteWithoutAckLeavesTheStationReachable)
{
    ASSERT_TRUE(RequirePeer("sipp"));
    ASSERT_TRUE(RequirePeer("baresip"));
    ScratchDir dir("sip-load-noack");
    ASSERT_TRUE(dir.ok()) << dir.error;
    Station station(dir);
    ASSERT_TRUE(station.Start("", ",t1=50")) << station.error;
    Studio studio(dir, "127.0.0.2");
    ASSERT_TRUE(studio.Start()) << studio.error;

    Stranger stranger("127.0.0.5");
    stranger.Invite(station.port, "noack1");
    // The stranger only listens: the 200 and its copies, then the station's BYE.
    int oks = 0;
    Clock::time_point answered{}, byeAt{};
    for (const auto end = Clock::now() + std::chrono::seconds(30);
         Clock::now() < end && byeAt == Clock::time_point{};) {
        const std::string m = stranger.Recv(50);
        if (StatusOf(m) == 200 && oks++ == 0)
            answered = Clock::now();
        else if (m.compare(0, 4, "BYE ") == 0)
            byeAt = Clock::now();
    }
    ASSERT_GT(oks, 0) << "the station never took the call\n" << station.harness->Log();
    ASSERT_NE(Clock::time_point{}, byeAt) << "no BYE after the missing ACK";
    // Back to waiting with the BYE: a poll (100 ms) after it, bound at half of 64 T1. Waiting
    // for that BYE's own time-out would take the whole 64 T1 (3.2 s) more.
    Clock::time_point waiting;
    const bool back = station.WaitForCount(kWaiting, 2, 16000, &waiting);
    ASSERT_TRUE(back) << "the station stayed taking the call\n" << station.harness->Log();
    EXPECT_LE(waiting - byeAt, std::chrono::milliseconds(1600)) << "waited for the BYE's end";

    const Clock::time_point dialled = Clock::now();
    ASSERT_TRUE(studio.Command(station.Dial()));
    Clock::time_point rang;
    const bool ringing = station.WaitForCount(kRinging, 2, 10000, &rang);
    const bool streaming = ringing && station.WaitForCount(kStreaming, 1, 10000);
    // The studio's BYE (or CANCEL) answered before the station goes: baresip quits only once its
    // transaction ends, which for a request nobody answers takes 64 of its T1 (32 s).
    if (ringing && studio.Command("/hangup"))
        station.WaitForCount(kWaiting, 3, 5000);
    station.Stop();
    studio.Command("/quit");
    studio.peer->Stop(10000);

    SCOPED_TRACE("harness log:\n" + station.harness->Log().substr(0, 6000));
    ASSERT_TRUE(ringing) << "the studio's call did not ring";
    EXPECT_LE(rang - dialled, kRingBound);
    EXPECT_TRUE(streaming) << "the studio's call was not answered";
    std::printf("200 sent %d times; BYE %.0f ms after the 200; waiting again %.0f ms after the "
                "BYE; the next call rang %.0f ms after its dial\n",
                oks,
                Ms(byeAt - answered).count(),
                Ms(waiting - byeAt).count(),
                Ms(rang - dialled).count());
}

// A stranger's INVITE that nobody answers and nobody cancels used to ring for good, and every
// real call meanwhile got 486. With T1 at 50 ms the ringing bound is 120 T1 = 6 s: the INVITE
// rings, a second one while it rings gets 486, the first gets 480 at the bound, and the
// studio's call then rings.
TEST(SipLoad, AnInviteNobodyAnswersGets480AtTheRingingBound)
{
    ASSERT_TRUE(RequirePeer("sipp"));
    ASSERT_TRUE(RequirePeer("baresip"));
    ScratchDir dir("sip-load-unanswered");
    ASSERT_TRUE(dir.ok()) << dir.error;
    Station station(dir);
    ASSERT_TRUE(station.Start("", ",t1=50,pickup=none")) << station.error;
    Studio studio(dir, "127.0.0.2");
    ASSERT_TRUE(studio.Start()) << studio.error;

    Stranger stranger("127.0.0.5");
    Stranger second("127.0.0.6");
    const Clock::time_point sent = Clock::now();
    stranger.Invite(station.port, "unanswered1");
    ASSERT_TRUE(station.WaitForCount(kRinging, 1, 10000)) << station.harness->Log();
    second.Invite(station.port, "unanswered2");
    int busy = 0;
    for (int i = 0; i < 40 && busy < 200; ++i)
        busy = StatusOf(second.Recv(50));
    // The stranger only listens: its INVITE's answers up to the final one.
    int final = 0;
    Clock::time_point finalAt{};
    for (const auto end = sent + std::chrono::seconds(20); Clock::now() < end && final < 200;) {
        const int status = StatusOf(stranger.Recv(50));
        if (status >= 200) {
            final = status;
            finalAt = Clock::now();
        }
    }
    Clock::time_point waiting{};
    const bool back = final != 0 && station.WaitForCount(kWaiting, 2, 5000, &waiting);

    const Clock::time_point dialled = Clock::now();
    ASSERT_TRUE(studio.Command(station.Dial()));
    Clock::time_point rang;
    const bool ringing = station.WaitForCount(kRinging, 2, 10000, &rang);
    // The studio's CANCEL answered before the station goes, so that baresip can quit at once.
    studio.Command("/hangup");
    station.WaitForCount("{\"call_window\":false", 2, 5000);
    station.Stop();
    studio.Command("/quit");
    studio.peer->Stop(10000);

    SCOPED_TRACE("harness log:\n" + station.harness->Log().substr(0, 6000));
    EXPECT_EQ(486, busy) << "a second call while the first rings";
    ASSERT_EQ(480, final) << "no final answer to the unanswered INVITE";
    // 6 s after the INVITE; the poll and the network thread add at most a few 100 ms.
    EXPECT_GE(finalAt - sent, std::chrono::milliseconds(5900));
    EXPECT_LE(finalAt - sent, std::chrono::milliseconds(9000));
    EXPECT_TRUE(back) << "the station did not wait again";
    ASSERT_TRUE(ringing) << "the studio's call did not ring";
    EXPECT_LE(rang - dialled, kRingBound);
    std::printf("480 sent %.0f ms after the INVITE; waiting again %.0f ms after it; the next "
                "call rang %.0f ms after its dial\n",
                Ms(finalAt - sent).count(),
                Ms(waiting - finalAt).count(),
                Ms(rang - dialled).count());
}

// OPTIONS of 600 to 16,000 bytes from 20 addresses, 80 a second in all (some 650 kB/s), each
// kept 32 s after its 200: the budget the station keeps for such messages fills within a few
// seconds and strangers get 503, but a caller's INVITE always finds room: calls from sipp at
// +5 s and +8 s ring, are taken and end with their BYE answered.
TEST(SipLoad, FloodFromManyAddressesNeverBlocksACall)
{
    ASSERT_TRUE(RequirePeer("sipp"));
    ScratchDir dir("sip-load-addresses");
    ASSERT_TRUE(dir.ok()) << dir.error;
    Station station(dir);
    ASSERT_TRUE(station.Start()) << station.error;
    std::vector<std::unique_ptr<Stranger>> strangers;
    std::vector<std::unique_ptr<Flood>> floods;
    for (int a = 0; a < 20; ++a) {
        strangers.push_back(
            std::make_unique<Stranger>(("127.0.0." + std::to_string(10 + a)).c_str()));
        std::vector<std::string> texts;
        for (int i = 0; i < 60; ++i) {
            const std::string id = "a" + std::to_string(a) + "-" + std::to_string(i);
            const size_t pad = 600 + size_t(a * 7919 + i * 104729) % 15400;
            std::string text = strangers.back()->Request(
                "OPTIONS", station.port, id, "X-Pad: " + std::string(pad, 'p') + "\r\n");
            texts.push_back(std::move(text));
        }
        floods.push_back(std::make_unique<Flood>(*strangers.back(), station.port, texts, 4));
    }
    const Clock::time_point start = Clock::now();
    int rang = 0;
    Ms slowest{};
    for (int call = 0; call < 2; ++call) {
        std::this_thread::sleep_until(start + std::chrono::seconds(call == 0 ? 5 : 8));
        SippRun caller(dir, "caller" + std::to_string(call));
        const Clock::time_point dialled = Clock::now();
        ASSERT_TRUE(caller.Start("flood-call.xml",
                                 {{"@PT@", "0"},
                                  {"@RTPMAP@", "PCMU/8000"},
                                  {"@RTP_PORT@", std::to_string(PickFreePort(SOCK_DGRAM))},
                                  {"@HOLD@", "300"}},
                                 "127.0.0.1:" + std::to_string(station.port),
                                 {"-m", "1", "-timeout", "20s", "-timeout_error"}))
            << caller.error;
        Clock::time_point ringing;
        if (station.WaitForCount(kRinging, size_t(call + 1), 10000, &ringing)) {
            ++rang;
            slowest = std::max(slowest, Ms(ringing - dialled));
        }
        EXPECT_TRUE(caller.Passed(30000)) << caller.error;
        station.WaitForCount(kWaiting, size_t(call + 2), 5000);
    }
    std::map<int, int> finals;
    for (auto& f : floods) {
        f->Stop();
        for (const auto& kv : f->Finals())
            finals[kv.first] += kv.second;
    }
    station.Stop();
    SCOPED_TRACE("harness log:\n" + station.harness->Log().substr(0, 6000));
    EXPECT_GT(finals[503], 0) << "the flood never filled the budget";
    EXPECT_EQ(2, rang);
    // The station rings within 1 s; sipp's start is part of what is measured here.
    EXPECT_LE(slowest, Ms(5 * 1000));
    std::printf("OPTIONS from 20 addresses answered 200: %d, 503: %d; calls rang %d, slowest "
                "%.0f ms after sipp started\n",
                finals[200],
                finals[503],
                rang,
                slowest.count());
}

// kamailio as registrar and proxy with TCP; the station registers over TCP. 64 connections from
// 8 addresses, opened and left silent, take every place the station keeps for incoming
// connections: a direct TCP call and a call through kamailio (which opens a new connection to
// the registered Contact) both ring at once, each given up by its caller while it rings.
TEST(SipLoad, IdleTcpConnectionsNeverShutOutACaller)
{
    ASSERT_TRUE(RequirePeer("sipp"));
    ASSERT_TRUE(RequirePeer("kamailio"));
    ScratchDir dir("sip-load-tcp");
    ASSERT_TRUE(dir.ok()) << dir.error;
    const uint16_t udpPort = PickFreePort(SOCK_DGRAM);
    const uint16_t tcpPort = PickFreePort(SOCK_STREAM);
    ASSERT_NE(0, udpPort);
    ASSERT_NE(0, tcpPort);
    const std::string cfg = FillTemplate("kamailio/kamailio.cfg.in",
                                         {{"T", dir.path()},
                                          {"SIP_PORT", std::to_string(udpPort)},
                                          {"TCP_PORT", std::to_string(tcpPort)}});
    ASSERT_TRUE(!cfg.empty() && dir.Write("kamailio.cfg", cfg));
    std::vector<std::string> argv = KamailioArgv(dir, dir.File("kamailio.cfg"));
    argv.insert(argv.end(), {"-A", "WITH_TCP"});
    PeerRunner kamailio("kamailio", dir.File("kamailio.log"));
    ASSERT_TRUE(kamailio.Start(argv)) << kamailio.error;
    ASSERT_TRUE(kamailio.WaitForPort(SOCK_STREAM, "127.0.0.1", tcpPort, kPeerReadyBoundMs))
        << kamailio.error;
    Station station(dir);
    // sipp's caller scenario calls "orva"; the station waits with its call window up.
    ASSERT_TRUE(station.Launch(
        "127.0.0.1:" + std::to_string(tcpPort), "", ",user=orva,transport=tcp,pickup=none"))
        << station.error << "\n"
        << kamailio.Log();

    std::vector<int> idle;
    for (int i = 0; i < 64; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, ("127.0.0." + std::to_string(2 + i % 8)).c_str(), &a.sin_addr);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(uint16_t(station.port));
        ASSERT_EQ(0, bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)));
        ASSERT_EQ(0, connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)));
        idle.push_back(fd);
    }
    usleep(200000);  // the station accepts them all (it takes 16 a round)

    struct Call {
        const char* name;
        std::string target;
        const char* transport;
    };
    const Call calls[] = {
        {"direct", "127.0.0.1:" + std::to_string(station.port), "t1"},
        {"kamailio", "127.0.0.1:" + std::to_string(udpPort), "u1"},
    };
    int n = 0;
    for (const Call& c : calls) {
        ++n;
        SippRun caller(dir, c.name);
        const Clock::time_point dialled = Clock::now();
        ASSERT_TRUE(
            caller.Start("call-uac-cancel.xml",
                         {},
                         c.target,
                         {"-t", c.transport, "-m", "1", "-timeout", "20s", "-timeout_error"}))
            << caller.error;
        Clock::time_point rang;
        const bool ringing = station.WaitForCount(kRinging, size_t(n), 10000, &rang);
        EXPECT_TRUE(caller.Passed(30000)) << c.name << ": " << caller.error;
        EXPECT_TRUE(ringing) << c.name << " did not ring\n" << kamailio.Log();
        if (ringing) {
            // The station rings within 1 s; sipp's start is part of what is measured here.
            EXPECT_LE(rang - dialled, std::chrono::seconds(5)) << c.name;
            std::printf(
                "%s call rang %.0f ms after sipp started\n", c.name, Ms(rang - dialled).count());
        }
        station.WaitForCount("{\"call_window\":", size_t(n), 5000);
    }
    for (int fd : idle)
        close(fd);
    station.Stop();
    EXPECT_TRUE(kamailio.Stop(30000)) << kamailio.error;
}

}  // namespace sip_load_e2e_test
