// The stream source against fake servers on loopback: what reaches a server that answers (the
// encoder's payloads byte for byte, the source request's headers), and the servers that
// misbehave: one that never answers, a full backlog, answers no source server sends, one that
// stops reading and one that resets the connection. None may block Connect beyond its bound, Send
// at all, or Stop; nor may an I/O thread that no interrupt reaches. What Stop does to end the
// stream's reads touches no other connection of the process on the server's port number.
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "encoder.h"
#include "engine.h"
#include "engine_trace.h"
#include "fake_source_server.h"
#include "shoutstream.h"
#include "thread_ids.h"

namespace shoutstream_test {

namespace {

using Clock = std::chrono::steady_clock;

struct Station {
    Station(int protocol, int codec, const std::string& serverText)
    {
        ClearEngineConfig(&config);
        server = serverText;
        config.protocol = protocol;
        config.codec = codec;
        config.bitrate = 128000;
        config.channels = 2;
        config.networkRate = config.inputRate = config.outputRate = 48000;
        config.outputChannels = 2;
        config.server = server.c_str();
        config.user = user.c_str();
        config.password = password.c_str();
        config.mount = mount.c_str();
        config.streamTitle = title.c_str();
    }
    EngineConfig config;
    std::string server, user, password = "pw", mount = "live", title = "Morning";
};

// The engine's traces of a test, joined by line ends.
struct TraceLog {
    TraceLog() { SetEngineTraceSink(&TraceLog::Add, this); }
    ~TraceLog() { SetEngineTraceSink(nullptr, nullptr); }
    static void Add(void* self, int, const char* text)
    {
        auto* log = static_cast<TraceLog*>(self);
        std::lock_guard<std::mutex> g(log->lock);
        log->text += text;
        log->text += '\n';
    }
    std::string Text()
    {
        std::lock_guard<std::mutex> g(lock);
        return text;
    }
    std::mutex lock;
    std::string text;
};

std::string Loopback(uint16_t port)
{
    return "127.0.0.1:" + std::to_string(port);
}

// The encoder's coded tone: frames count frames of the station's codec, one after the other.
std::string EncodedTone(EngineConfig* config, int frames)
{
    Encoder enc;
    if (enc.Init(config) != 0)
        return std::string();
    const int32_t frame = config->frameSize;
    std::vector<int32_t> tone(static_cast<size_t>(frame) * 2);
    std::string out;
    int64_t t = 0;
    for (int i = 0; i < frames; ++i) {
        for (int32_t k = 0; k < frame; ++k, ++t) {
            const double v = 0.3 * std::sin(2 * M_PI * 1000.0 * double(t) / 48000.0);
            tone[2 * size_t(k)] = tone[2 * size_t(k) + 1] = int32_t(v * 2147483647.0);
        }
        const int n = enc.Encode(tone.data());
        out.append(reinterpret_cast<const char*>(enc.Payload()), size_t(n > 0 ? n : 0));
    }
    return out;
}

// Sends the coded tone again and again (libshout's parser passes only whole MPEG frames) in
// slices of 4 KB, pausing 1 ms after every 16 KB (a pace the I/O thread keeps up with while the
// server reads), until the stream fails; false after 256 MB.
bool SendUntilFailure(ShoutStream* s, const std::string& coded, std::vector<double>* slowestMs)
{
    constexpr size_t kSlice = 4096;
    size_t at = 0;
    for (size_t sent = 0; sent < (256u << 20); sent += kSlice) {
        const size_t n = std::min(kSlice, coded.size() - at);
        const Clock::time_point t0 = Clock::now();
        s->Send(reinterpret_cast<const uint8_t*>(coded.data() + at), static_cast<int32_t>(n));
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (slowestMs->empty() || ms > slowestMs->back())
            slowestMs->push_back(ms);
        at = at + n == coded.size() ? 0 : at + n;
        if (s->Failure() != 0)
            return true;
        if (sent % (4 * kSlice) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

TEST(StreamServerText, HostAndPort)
{
    const struct {
        const char* text;
        bool ok;
        const char* host;
        int port;
    } rows[] = {
        {"[::1]:8010", true, "::1", 8010},
        {"[::1]", true, "::1", 8000},
        {"host:8080", true, "host", 8080},
        {"host", true, "host", 8000},
        {"a:b:9000", true, "a:b", 9000},  // the last ":" separates the port
        {"host:65535", true, "host", 65535},
        {"[::1", false, "", 0},
        {"[::1]x", false, "", 0},
        {"[]:80", false, "", 0},
        {"host:", false, "", 0},
        {"host:0", false, "", 0},
        {"host:99999", false, "", 0},
        {"host:abc", false, "", 0},
        {"host:80x", false, "", 0},
        {":8000", false, "", 0},
        {"", false, "", 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        char host[256] = "unchanged";
        int port = -1;
        EXPECT_EQ(r.ok, ParseStreamServer(r.text, host, sizeof host, &port));
        if (r.ok) {
            EXPECT_STREQ(r.host, host);
            EXPECT_EQ(r.port, port);
        }
    }
}

// Texts refused before anything is connected: nothing reaches the server's port.
TEST(ShoutStream, RefusesBadSettingsWithoutConnecting)
{
    FakeServer server(FakeServer::kRecord);
    const std::string good = Loopback(server.port);
    const struct {
        const char* name;
        std::string serverText;
        int codec, protocol;
        std::string user, password, mount, title;
        int result;
    } rows[] = {
        {"empty server", "", kCodecMp2, 0, "", "pw", "/m", "t", kStreamSetupFailed},
        {"256 characters",
         std::string(250, 'h') + ":" + std::to_string(server.port),
         kCodecMp2,
         0,
         "",
         "pw",
         "/m",
         "t",
         kStreamSetupFailed},
        {"port zero", "127.0.0.1:0", kCodecMp2, 0, "", "pw", "/m", "t", kStreamBadServer},
        {"open bracket", "[::1", kCodecMp2, 0, "", "pw", "/m", "t", kStreamBadServer},
        {"CR LF in user",
         good,
         kCodecMp2,
         0,
         "a\r\nX-Evil: 1",
         "pw",
         "/m",
         "t",
         kStreamSetupFailed},
        {"LF in password", good, kCodecMp2, 0, "", "p\nw", "/m", "t", kStreamSetupFailed},
        {"CR in mount", good, kCodecMp2, 0, "", "pw", "/m\r", "t", kStreamSetupFailed},
        {"LF in title", good, kCodecMp2, 0, "", "pw", "/m", "a\nb", kStreamSetupFailed},
        {"L16", good, kCodecL16, 0, "", "pw", "/m", "t", kStreamUnsupported},
        {"Opus", good, kCodecOpusAudio, 0, "", "pw", "/m", "t", kStreamUnsupported},
        {"unused id 2", good, 2, 0, "", "pw", "/m", "t", kStreamUnsupported},
        {"protocol 1", good, kCodecMp2, 1, "", "pw", "/m", "t", kStreamUnsupported},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Station st(r.protocol, r.codec, r.serverText);
        st.user = r.user;
        st.password = r.password;
        st.mount = r.mount;
        st.title = r.title;
        st.config.user = st.user.c_str();
        st.config.password = st.password.c_str();
        st.config.mount = st.mount.c_str();
        st.config.streamTitle = st.title.c_str();
        ShoutStream s(&st.config);
        EXPECT_EQ(r.result, s.Connect());
        EXPECT_FALSE(s.Connected());
        s.Stop();
    }
    EXPECT_EQ(0, server.Connections());
}

// The encoder's payloads reach the server byte for byte, announced with the codec's content type
// and the station's texts; the stream ends on Stop.
TEST(ShoutStream, ServerGetsTheEncodersPayloadsExactly)
{
    const struct {
        int codec;
        const char* type;
    } rows[] = {
        {kCodecMp2, "Content-Type: audio/mpeg\r\n"},
        {kCodecAacLc, "Content-Type: audio/aacp\r\n"},
        {kCodecAacHe, "Content-Type: audio/aacp\r\n"},
        {kCodecAacLd, "Content-Type: audio/aacp\r\n"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.codec);
        TraceLog traces;
        FakeServer server(FakeServer::kRecord);
        Station st(kProtocolIcecast, r.codec, Loopback(server.port));
        const std::string expected = EncodedTone(&st.config, 300);
        ShoutStream s(&st.config);
        ASSERT_EQ(0, s.Connect());
        EXPECT_TRUE(s.Connected());
        // In slices of varied length, as the encoder hands them on.
        for (size_t at = 0, k = 0; at < expected.size(); ++k) {
            const size_t n = std::min(expected.size() - at, size_t(1 + (k * 331) % 1200));
            s.Send(reinterpret_cast<const uint8_t*>(expected.data() + at), int32_t(n));
            at += n;
        }
        ASSERT_GT(expected.size(), 10000u);
        const Clock::time_point until = Clock::now() + std::chrono::seconds(60);
        while (server.Body().size() < expected.size() && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        s.Stop();
        EXPECT_TRUE(s.WaitStopEnded(15000));
        const std::string body = server.Body();
        size_t same = 0;
        while (same < body.size() && same < expected.size() && body[same] == expected[same])
            ++same;
        EXPECT_TRUE(body == expected) << body.size() << " of " << expected.size() << ", equal for "
                                      << same << ", dropped " << s.DroppedBytes();
        const std::string request = server.StreamRequest();
        EXPECT_EQ(0u, request.rfind("SOURCE /live HTTP/1.0\r\n", 0)) << request;
        EXPECT_NE(std::string::npos, request.find(r.type)) << request;
        // "source:pw": an empty user is "source".
        EXPECT_NE(std::string::npos, request.find("Authorization: Basic c291cmNlOnB3\r\n"));
        EXPECT_NE(std::string::npos, request.find("ice-audio-info: bitrate=128\r\n")) << request;
        EXPECT_NE(std::string::npos, request.find("ice-genre: Live Radio\r\n")) << request;
        EXPECT_EQ(std::string::npos, request.find("X-Evil"));
        const Clock::time_point endBy = Clock::now() + std::chrono::seconds(10);
        while (!server.StreamEnded() && Clock::now() < endBy)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(server.StreamEnded());
        EXPECT_EQ(0, s.Failure());
        EXPECT_EQ(0u, s.DroppedBytes());
        // Stop could shut the stream's socket down; the password is never traced.
        EXPECT_EQ(std::string::npos, traces.Text().find("not found")) << traces.Text();
        EXPECT_EQ(std::string::npos, traces.Text().find("pw")) << traces.Text();
        EXPECT_NE(std::string::npos, traces.Text().find("Shout stopped")) << traces.Text();
    }
}

// A server that never answers and a full backlog: Connect gives up after about 2 s with -1 and
// leaves no thread behind.
TEST(ShoutStream, SilentServerAndFullBacklogTimeOut)
{
    for (FakeServer::Mode mode : {FakeServer::kSilent, FakeServer::kNoAccept}) {
        SCOPED_TRACE(mode);
        FakeServer server(mode);
        Station st(kProtocolIcecast, kCodecMp2, Loopback(server.port));
        const std::set<int> threads = ThreadIds();
        ShoutStream s(&st.config);
        const Clock::time_point t0 = Clock::now();
        EXPECT_EQ(kStreamTimedOut, s.Connect());
        // The silent server's own handler thread is the only new one.
        const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        EXPECT_GE(seconds, 1.9);
        EXPECT_LT(seconds, 10.0);  // 2 s, with room for a busy machine
        const size_t handlers = static_cast<size_t>(server.Connections());
        EXPECT_EQ(handlers, ThreadsStartedSince(threads, handlers));
        std::vector<uint8_t> bytes(1000, 1);
        s.Send(bytes.data(), 1000);  // not on air: dropped, harmless
        EXPECT_FALSE(s.Connected());
    }
}

// The connect as the window runs it: StartConnect returns at once and PollConnect never waits,
// while a silent server holds the I/O thread; the outcome comes once, at the bound. A Stop
// before it ends the connect without one, and a server that answers puts the stream on air.
TEST(ShoutStream, StartedConnectIsPolledWithoutWaiting)
{
    FakeServer silent(FakeServer::kSilent);
    Station st(kProtocolIcecast, kCodecMp2, Loopback(silent.port));
    ShoutStream s(&st.config);
    const Clock::time_point t0 = Clock::now();
    ASSERT_EQ(kStreamConnecting, s.StartConnect());
    double slowestMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    int result = kStreamConnecting;
    while (result == kStreamConnecting) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const Clock::time_point before = Clock::now();
        result = s.PollConnect();
        slowestMs = std::max(
            slowestMs, std::chrono::duration<double, std::milli>(Clock::now() - before).count());
        ASSERT_LT(Clock::now() - t0, std::chrono::seconds(60)) << "no outcome";
    }
    EXPECT_EQ(kStreamTimedOut, result);
    EXPECT_GE(std::chrono::duration<double>(Clock::now() - t0).count(), 1.9);
    // A poll scans the process's sockets at most; the time-out's poll also stops the thread.
    std::printf("slowest start or poll: %.2f ms\n", slowestMs);
    EXPECT_EQ(kStreamTimedOut, s.PollConnect());  // given once; no connect runs now

    ASSERT_EQ(kStreamConnecting, s.StartConnect());
    EXPECT_EQ(kStreamConnecting, s.PollConnect());
    s.Stop();
    EXPECT_EQ(kStreamTimedOut, s.PollConnect());
    EXPECT_FALSE(s.Connected());

    FakeServer server(FakeServer::kRecord);
    Station on(kProtocolIcecast, kCodecMp2, Loopback(server.port));
    ShoutStream t(&on.config);
    ASSERT_EQ(kStreamConnecting, t.StartConnect());
    while ((result = t.PollConnect()) == kStreamConnecting) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_LT(Clock::now() - t0, std::chrono::seconds(60)) << "no outcome";
    }
    EXPECT_EQ(0, result);
    EXPECT_TRUE(t.Connected());
    EXPECT_EQ(0, t.PollConnect());
    t.Stop();
}

// Servers that answer what no source server sends, each on its own stream at the same time:
// every Connect ends with a result within its bound of about 2 s and every Stop returns. A
// watchdog ends the process when one is still running after five times the bound.
TEST(ShoutStream, HostileServersEndWithinTheBound)
{
    const struct {
        FakeServer::Mode mode;
        const char* name;
    } rows[] = {
        {FakeServer::kGarbage, "4 KiB of random bytes"},
        {FakeServer::kLongLine, "1 MiB without a line end"},
        {FakeServer::kBanner, "SSH banner"},
        {FakeServer::kSlowOk, "200 at one byte a second"},
        {FakeServer::kHugeHeader, "200 with a 1 MiB header"},
        {FakeServer::kHalfLine, "closed after half a status line"},
    };
    constexpr size_t kRows = sizeof rows / sizeof rows[0];
    std::vector<std::unique_ptr<FakeServer>> servers;
    std::vector<std::unique_ptr<Station>> stations;
    for (const auto& r : rows) {
        servers.push_back(std::make_unique<FakeServer>(r.mode));
        stations.push_back(
            std::make_unique<Station>(kProtocolIcecast, kCodecMp2, Loopback(servers.back()->port)));
    }
    std::atomic<int> results[kRows];
    std::atomic<bool> stopped[kRows];
    for (size_t i = 0; i < kRows; ++i) {
        results[i] = 1000;
        stopped[i] = false;
    }
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        const Clock::time_point until = Clock::now() + std::chrono::seconds(10);
        while (!done.load() && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (done.load())
            return;
        for (size_t i = 0; i < kRows; ++i)
            if (!stopped[i].load())
                std::fprintf(stderr,
                             "still running after 10 s: %s (Connect %s)\n",
                             rows[i].name,
                             results[i].load() == 1000 ? "running" : "returned");
        std::fflush(nullptr);
        std::_Exit(1);
    });
    std::vector<std::thread> streams;
    for (size_t i = 0; i < kRows; ++i)
        streams.emplace_back([&, i] {
            ShoutStream s(&stations[i]->config);
            results[i] = s.Connect();
            s.Stop();
            stopped[i] = true;
        });
    for (std::thread& t : streams)
        t.join();
    done = true;
    watchdog.join();
    for (size_t i = 0; i < kRows; ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_GE(servers[i]->Connections(), 1);
        // A megabyte of answer, with or without an end, is more than any source server sends
        // before the stream: refused as such, however fast libshout reads it. The rest send
        // too little to be refused and never a whole answer: they time out.
        if (rows[i].mode == FakeServer::kHugeHeader || rows[i].mode == FakeServer::kLongLine)
            EXPECT_EQ(kStreamAnswerTooLarge, results[i].load());
        else
            EXPECT_EQ(kStreamTimedOut, results[i].load());
    }
}

// Holds the I/O thread where libshout would be, deaf to every interrupt, until released.
struct StuckOpen {
    static void Hold(void* self)
    {
        auto* s = static_cast<StuckOpen*>(self);
        std::unique_lock<std::mutex> g(s->lock);
        s->entered = true;
        s->changed.notify_all();
        // Released by the test; 30 s only end a run whose Stop never gave up.
        s->changed.wait_for(g, std::chrono::seconds(30), [s] { return s->released; });
        s->left = true;
        s->changed.notify_all();
    }
    void Release()
    {
        std::lock_guard<std::mutex> g(lock);
        released = true;
        changed.notify_all();
    }
    std::mutex lock;
    std::condition_variable changed;
    bool entered = false, released = false, left = false;
};

// An I/O thread that no interrupt reaches (libshout busy outside a socket call) holds neither
// the connect nor Stop's caller past their bounds: the poll that gives the time-out (and stops)
// returns while a stopper thread still tries to end the thread, which leaves it to end on its
// own 1 s into the stop, with the state it touches still its own after the stream is gone; it
// connects to nothing afterwards.
TEST(ShoutStream, StuckIoThreadIsLeftToEndOnItsOwn)
{
    TraceLog traces;
    FakeServer server(FakeServer::kRecord);
    Station st(kProtocolIcecast, kCodecMp2, Loopback(server.port));
    StuckOpen stuck;
    SetShoutOpenHookForTest(&StuckOpen::Hold, &stuck);
    const std::set<int> threads = ThreadIds();
    int otherConnections = 0;
    {
        auto s = std::make_unique<ShoutStream>(&st.config);
        ASSERT_EQ(kStreamConnecting, s->StartConnect());
        const Clock::time_point t0 = Clock::now();
        int result = kStreamConnecting;
        double pollMs = 0;        // the last poll's: the one that gives the outcome and stops
        double pollWaitedMs = 0;  // of which this thread only waited for a CPU
        while (result == kStreamConnecting) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const double waited = OwnReadyWaitMs();
            const Clock::time_point before = Clock::now();
            result = s->PollConnect();
            pollMs = std::chrono::duration<double, std::milli>(Clock::now() - before).count();
            pollWaitedMs = OwnReadyWaitMs() - waited;
            ASSERT_LT(Clock::now() - t0, std::chrono::seconds(60)) << "no outcome";
        }
        EXPECT_EQ(kStreamTimedOut, result);
        // Stop's caller waited 40 ms for the thread, not the stop's bound of 1 s (5x).
        EXPECT_LT(pollMs - pollWaitedMs, 200.0);
        // Another stream to the same server meanwhile goes on air: it opens once the stopper is
        // done, which would otherwise take its connection for the stuck thread's and refuse it.
        SetShoutOpenHookForTest(nullptr, nullptr);
        {
            ShoutStream other(&st.config);
            ASSERT_EQ(0, other.Connect());
            const std::string tone = EncodedTone(&st.config, 100);
            other.Send(reinterpret_cast<const uint8_t*>(tone.data()), int32_t(tone.size()));
            const Clock::time_point until = Clock::now() + std::chrono::seconds(10);
            while (server.Body().size() < tone.size() && Clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            EXPECT_TRUE(server.Body() == tone) << server.Body().size() << " of " << tone.size();
            other.Stop();
        }
        otherConnections = server.Connections();
        EXPECT_TRUE(s->WaitStopEnded(15000));
        EXPECT_TRUE(s->Abandoned());
        s->Stop();  // harmless: nothing left to stop
        std::vector<uint8_t> bytes(1000, 1);
        s->Send(bytes.data(), 1000);
        EXPECT_EQ(0u, s->DroppedBytes());
        std::printf("the poll that stopped returned after %.1f ms\n", pollMs);
    }
    SetShoutOpenHookForTest(nullptr, nullptr);
    {
        std::lock_guard<std::mutex> g(stuck.lock);
        EXPECT_TRUE(stuck.entered);
        EXPECT_FALSE(stuck.left);
    }
    EXPECT_EQ(1u, ThreadsStartedSince(threads, 1));
    stuck.Release();
    {
        // The hold lives on this test's stack: the thread is out of it (its last unlock seen
        // here) before the stack serves the next test, which the thread sanitizer checks.
        std::unique_lock<std::mutex> g(stuck.lock);
        EXPECT_TRUE(
            stuck.changed.wait_for(g, std::chrono::seconds(30), [&] { return stuck.left; }));
    }
    EXPECT_EQ(0u, ThreadsStartedSince(threads, 0));
    EXPECT_EQ(otherConnections, server.Connections());  // the other stream's only
    EXPECT_NE(std::string::npos, traces.Text().find("left to end on its own")) << traces.Text();
}

// A listener on another loopback address with the stream server's port number, as a web server
// is on port 80 or 443 while the stream goes to a server on that port too. Connect opens a
// connection of the process to it from a thread of its own (a download of the program).
class OtherListener {
public:
    OtherListener(const char* address, uint16_t port)
    {
        listen_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        inet_pton(AF_INET, address, &sa.sin_addr);
        ok = bind(listen_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
             listen(listen_, 4) == 0;
        address_ = sa;
    }
    ~OtherListener()
    {
        for (int fd : {client, accepted, listen_})
            if (fd >= 0)
                close(fd);
    }
    static void ConnectFromAnotherThread(void* self)
    {
        auto* l = static_cast<OtherListener*>(self);
        std::thread([l] {
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (connect(fd, reinterpret_cast<const sockaddr*>(&l->address_), sizeof l->address_) !=
                0) {
                close(fd);
                return;
            }
            l->client = fd;
            l->accepted = accept(l->listen_, nullptr, nullptr);
        }).join();
    }
    // The client end still talks to the accepted end: its peer is the listener's address and
    // bytes arrive unchanged both ways. Empty when intact, else what was found.
    std::string Broken() const
    {
        if (client < 0 || accepted < 0)
            return "never connected";
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        if (getpeername(client, reinterpret_cast<sockaddr*>(&peer), &len) != 0 ||
            peer.sin_family != AF_INET || peer.sin_addr.s_addr != address_.sin_addr.s_addr ||
            peer.sin_port != address_.sin_port)
            return "the descriptor is no longer the connection";
        for (const auto& [from, to] : {std::pair(accepted, client), std::pair(client, accepted)}) {
            const char word[] = "ping";
            if (send(from, word, 4, MSG_NOSIGNAL) != 4)
                return "send failed";
            char got[64] = {};
            pollfd p{to, POLLIN, 0};
            if (poll(&p, 1, 10000) != 1)
                return "nothing arrived";
            const ssize_t n = recv(to, got, sizeof got - 1, 0);
            if (n != 4 || std::string(got) != "ping")
                return "received \"" + std::string(got, n > 0 ? size_t(n) : 0) + "\"";
        }
        return std::string();
    }

    bool ok = false;
    int client = -1;
    int accepted = -1;

private:
    int listen_ = -1;
    sockaddr_in address_{};
};

// A connection of the process to another address on the stream server's port number, opened
// while the stream connects: the connect that times out (the server silent, or its answer
// trickling in while libshout reads), the stuck read that Stop ends, and the Stop of a stream on
// air leave it as it was. A server given by name is told by the addresses the name resolves to.
TEST(ShoutStream, OtherConnectionsOnTheServersPortStayUntouched)
{
    const struct {
        FakeServer::Mode mode;
        const char* name;
        const char* host;
        int result;
    } rows[] = {
        {FakeServer::kSilent, "silent server", "127.0.0.1", kStreamTimedOut},
        {FakeServer::kSlowOk, "200 at one byte a second", "127.0.0.1", kStreamTimedOut},
        {FakeServer::kSlowOk, "by name", "localhost", kStreamTimedOut},
        {FakeServer::kRecord, "on air", "127.0.0.1", 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        TraceLog traces;
        FakeServer server(r.mode);
        OtherListener other("127.0.0.2", server.port);
        ASSERT_TRUE(other.ok);
        Station st(kProtocolIcecast, kCodecMp2, r.host + (":" + std::to_string(server.port)));
        ShoutStream s(&st.config);
        SetShoutOpenHookForTest(&OtherListener::ConnectFromAnotherThread, &other);
        EXPECT_EQ(r.result, s.Connect());
        SetShoutOpenHookForTest(nullptr, nullptr);
        if (r.result == 0) {
            std::vector<uint8_t> bytes(1000, 1);
            s.Send(bytes.data(), 1000);
            s.Stop();
            // The stream's own socket was told apart from the other connection.
            EXPECT_EQ(std::string::npos, traces.Text().find("not found")) << traces.Text();
        }
        // The stream's own stuck read was still ended: its thread did not need leaving behind.
        EXPECT_TRUE(s.WaitStopEnded(15000));
        EXPECT_FALSE(s.Abandoned());
        EXPECT_EQ("", other.Broken());
    }
}

// Nothing listening: -3 at once.
TEST(ShoutStream, NothingListeningGivesMinus3)
{
    uint16_t port;
    {
        FakeServer gone(FakeServer::kRecord);
        port = gone.port;
    }
    Station st(kProtocolIcecast, kCodecMp2, Loopback(port));
    ShoutStream s(&st.config);
    EXPECT_EQ(kStreamNoConnect, s.Connect());
}

// A server that stops reading: Send keeps returning at once, the ring overflows and the stream
// fails as stalled; the dropped bytes are counted, the ring keeps its size, and Stop ends the
// send that libshout blocked in.
TEST(ShoutStream, StalledServerFailsTheStreamWithoutBlockingSend)
{
    FakeServer server(FakeServer::kStopReading);
    Station st(kProtocolIcecast, kCodecMp2, Loopback(server.port));
    st.config.bitrate = 256000;
    ShoutStream s(&st.config);
    const std::set<int> threads = ThreadIds();
    ASSERT_EQ(0, s.Connect());
    const size_t ring = s.RingBytes();
    EXPECT_GE(ring, 320000u);  // 10 s at 256 kbit/s
    std::vector<double> slowest;
    ASSERT_TRUE(SendUntilFailure(&s, EncodedTone(&st.config, 500), &slowest));
    EXPECT_EQ(kStreamStalled, s.Failure());
    EXPECT_GT(s.DroppedBytes(), 0u);
    EXPECT_EQ(ring, s.RingBytes());
    std::vector<uint8_t> more(4096, 2);
    const uint64_t dropped = s.DroppedBytes();
    s.Send(more.data(), 4096);
    EXPECT_EQ(dropped + 4096, s.DroppedBytes());
    s.Stop();
    // Only the server's handler of the stream's connection stays (those of libshout's probing
    // requests end with them): the stream's I/O thread has ended.
    EXPECT_EQ(1u, ThreadsStartedSince(threads, 1));
    std::printf("slowest Send: %.3f ms\n", slowest.back());
}

// A server that resets the connection mid-stream: a socket error, and the process (which does
// not ignore SIGPIPE) lives on.
TEST(ShoutStream, ResetMidStreamGivesASocketError)
{
    FakeServer server(FakeServer::kReset);
    Station st(kProtocolIcecast, kCodecMp2, Loopback(server.port));
    ShoutStream s(&st.config);
    ASSERT_EQ(0, s.Connect());
    // The ring never runs full here, however late the I/O thread gets the processor: each slice
    // waits until the thread has taken the ring below half. Only the reset can end the stream.
    const std::string coded = EncodedTone(&st.config, 500);
    constexpr size_t kSlice = 4096;
    size_t at = 0;
    for (size_t sent = 0; sent < (256u << 20) && s.Failure() == 0; sent += kSlice) {
        size_t queued = s.QueuedBytes();
        Clock::time_point since = Clock::now();
        while (queued > s.RingBytes() / 2 && s.Failure() == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const size_t now = s.QueuedBytes();
            if (now < queued)
                since = Clock::now();
            queued = now;
            ASSERT_LT(Clock::now() - since, std::chrono::seconds(60)) << "the I/O thread is stuck";
        }
        const size_t n = std::min(kSlice, coded.size() - at);
        s.Send(reinterpret_cast<const uint8_t*>(coded.data() + at), static_cast<int32_t>(n));
        at = at + n == coded.size() ? 0 : at + n;
    }
    EXPECT_EQ(kStreamSocketError, s.Failure());
    s.Stop();
    EXPECT_FALSE(s.Connected());
}

// An engine clock that moves on by each block the test feeds: the worker sends the frames as
// their audio's time comes, however fast the test feeds them.
struct FedClock {
    std::atomic<int64_t> t100ns{0};  // relaxed: the time alone, no data published with it
    static int64_t Read(void* self)
    {
        return static_cast<FedClock*>(self)->t100ns.load(std::memory_order_relaxed);
    }
};

// The whole engine on a server that stops reading: the encode worker keeps taking every frame
// (none is dropped by its queue) until the stream fails as stalled; the connection then ends.
TEST(ShoutStream, StalledServerNeverBacksUpTheEncodeWorker)
{
    FakeServer server(FakeServer::kStopReading);
    Station st(kProtocolIcecast, kCodecMp2, Loopback(server.port));
    st.config.bitrate = 384000;
    st.config.blockMs = 10;
    // The clock outlives the engine: its worker reads it until the engine goes.
    FedClock fed;
    std::unique_ptr<Engine> engine(Engine::Create());
    ASSERT_NE(nullptr, engine);
    engine->workerThread = true;
    engine->clock = EngineClock{&FedClock::Read, &fed};
    ASSERT_EQ(0, engine->NewProfile(&st.config));
    ASSERT_EQ(kStreamConnecting, engine->ConnectOn());
    int connected = kStreamConnecting;
    while ((connected = engine->PollStreamConnect()) == kStreamConnecting)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(0, connected);
    const FrameQueue* q = engine->frameQueue;
    std::vector<int32_t> block(2 * 480);
    int64_t t = 0;
    int blocks = 0;
    for (; blocks < 100000 && engine->StreamFailure() == 0; ++blocks) {
        for (size_t k = 0; k < 480; ++k, ++t)
            block[2 * k] = block[2 * k + 1] =
                int32_t(0.3 * std::sin(2 * M_PI * 1000.0 * double(t) / 48000.0) * 2147483647.0);
        engine->AudioInputBuffer(block.data(), 480, 1);
        fed.t100ns.fetch_add(10 * 10000, std::memory_order_relaxed);
        if (blocks % 8 != 7)
            continue;  // 80 ms at a time: well inside the queue's 300 ms
        // Until the worker has taken the blocks; a worker stuck in a send makes no progress.
        uint32_t seen = q->readIndex.load();
        auto since = Clock::now();
        while (q->readIndex.load() != q->writeIndex.load()) {
            const uint32_t r = q->readIndex.load();
            if (r != seen) {
                seen = r;
                since = Clock::now();
            }
            ASSERT_LT(Clock::now() - since, std::chrono::seconds(60)) << "the worker is stuck";
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    EXPECT_EQ(kStreamStalled, engine->StreamFailure());
    EXPECT_EQ(0u, engine->FramesDropped());
    std::printf("stream failed after %d blocks of 10 ms\n", blocks);
    engine->ConnectOff();
}

}  // namespace

}  // namespace shoutstream_test
