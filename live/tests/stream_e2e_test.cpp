// Stream stations against a real icecast2 on loopback: live_call_harness streams its tone as
// MPEG Layer II or AAC over HTTP (protocol 0) and ICY (protocol 2); the mount appears with its
// content type, ffprobe sees the codec, rate and channels, an ffmpeg listener decodes the tone,
// and the mount goes away after the hang-up. Then the failures: a wrong password, nothing
// listening, and icecast ending while the harness streams.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "free_port.h"
#include "harness_log.h"
#include "icecast_peer.h"
#include "peer_runner.h"
#include "tone.h"

namespace stream_e2e_test {

namespace {

const std::vector<std::string> kEnv = {"QT_QPA_PLATFORM=offscreen"};

std::vector<std::string> StreamEnv(const std::string& options)
{
    std::vector<std::string> env = kEnv;
    env.push_back("ORVACAST_HARNESS_STREAM=" + options);
    return env;
}

// Polls until done() holds; gives up only when the harness has exited or after 60 s.
template <typename F> bool WaitWhileRunning(PeerRunner* harness, F done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (!harness->Running() || std::chrono::steady_clock::now() > until)
            return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The s16le stereo samples of a raw file.
std::vector<int16_t> ReadRaw(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<int16_t> out(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = int16_t(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8);
    return out;
}

class StreamE2e : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(t.ok()) << t.error;
        ASSERT_TRUE(ice.Start()) << ice.error;
    }
    std::string Status() { return HttpGet(ice.http, "/status-json.xsl"); }

    ScratchDir t;
    IcecastPeer ice{t, std::string(E2E_PEERS_DIR) + "/icecast.xml.in"};
};

TEST_F(StreamE2e, ListenersDecodeTheStreamedTone)
{
    const struct {
        const char* name;
        int protocol, codec, bitrate;
        const char* type;
        const char* ffcodec;
    } rows[] = {
        {"mp2", 0, 0, 256000, "audio/mpeg", "mp2"},
        {"aaclc", 0, 22, 128000, "audio/aacp", "aac"},
        {"aache", 0, 3, 64000, "audio/aacp", "aac"},
        {"mp2icy", 2, 0, 256000, "audio/mpeg", "mp2"},
        {"aaclcicy", 2, 22, 128000, "audio/aacp", "aac"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const bool icy = r.protocol == 2;
        const std::string mount = icy ? "/sc.mp3" : std::string("/") + r.name;
        const std::string server = "127.0.0.1:" + std::to_string(icy ? ice.icy : ice.http);
        PeerRunner h(r.name, t.File(std::string(r.name) + ".log"));
        ASSERT_TRUE(h.Start({LIVE_CALL_HARNESS,
                             std::to_string(r.protocol),
                             std::to_string(r.codec),
                             server,
                             "1",
                             "1000",
                             "60"},
                            StreamEnv("mount=" + mount +
                                      ",password=sourcepw,bitrate=" + std::to_string(r.bitrate))))
            << h.error;
        const std::string listed =
            "\"listenurl\":\"http://127.0.0.1:" + std::to_string(ice.http) + mount + "\"";
        ASSERT_TRUE(
            WaitWhileRunning(&h, [&] { return Status().find(listed) != std::string::npos; }))
            << Status() << h.Log();
        EXPECT_NE(std::string::npos,
                  Status().find(std::string("\"server_type\":\"") + r.type + "\""))
            << Status();

        const std::string url = "http://127.0.0.1:" + std::to_string(ice.http) + mount;
        std::string probe;
        EXPECT_TRUE(RunToExit(t,
                              {"ffprobe",
                               "-v",
                               "error",
                               "-show_entries",
                               "stream=codec_name,sample_rate,channels",
                               "-of",
                               "default=nw=1",
                               url},
                              &probe,
                              30000))
            << probe;
        EXPECT_NE(std::string::npos, probe.find(std::string("codec_name=") + r.ffcodec)) << probe;
        EXPECT_NE(std::string::npos, probe.find("sample_rate=48000")) << probe;
        EXPECT_NE(std::string::npos, probe.find("channels=2")) << probe;

        const std::string raw = t.File(std::string(r.name) + ".raw");
        std::string listen;
        EXPECT_TRUE(RunToExit(t,
                              {"ffmpeg",
                               "-v",
                               "error",
                               "-y",
                               "-i",
                               url,
                               "-t",
                               "1.5",
                               "-f",
                               "s16le",
                               "-ac",
                               "2",
                               "-ar",
                               "48000",
                               raw},
                              &listen,
                              30000))
            << listen;
        std::vector<int16_t> samples = ReadRaw(raw);
        ASSERT_GT(samples.size(), 48000u);  // at least half a second of stereo
        samples.erase(samples.begin(), samples.begin() + 24000);  // the decoder's start
        const std::vector<ToneMeasure> m = MeasureTone(samples, 2, 48000);
        ASSERT_FALSE(m.empty());
        EXPECT_NEAR(1000.0, m[0].hz, 1.0);

        ASSERT_TRUE(h.Stop()) << h.error;  // SIGTERM: the harness hangs up
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (Status().find(listed) != std::string::npos &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(std::string::npos, Status().find(listed)) << Status();
        EXPECT_EQ(std::string::npos, h.Log().find("sourcepw"));  // the password is never shown
    }
}

// A wrong password is refused with the logon text, nothing listening gives -3, and icecast
// ending mid-stream ends the harness's connection with the failure text.
TEST_F(StreamE2e, FailuresAreReported)
{
    const std::string server = "127.0.0.1:" + std::to_string(ice.http);
    {
        PeerRunner h("wrongpw", t.File("wrongpw.log"));
        ASSERT_TRUE(h.Start({LIVE_CALL_HARNESS, "0", "0", server, "1", "1000", "1"},
                            StreamEnv("mount=/w,password=wrong")))
            << h.error;
        ASSERT_TRUE(h.WaitForExit(60000)) << h.error;
        EXPECT_NE(std::string::npos,
                  h.Log().find("\"connect\":\"Can not logon to: Harness\\n"
                               "Error nr:-13\""))
            << h.Log();
        EXPECT_EQ(std::string::npos, h.Log().find("wrong\"")) << h.Log();
    }
    {
        const uint16_t nobody = PickFreePort(SOCK_STREAM);
        PeerRunner h("nobody", t.File("nobody.log"));
        ASSERT_TRUE(h.Start(
            {LIVE_CALL_HARNESS, "0", "0", "127.0.0.1:" + std::to_string(nobody), "1", "1000", "1"},
            StreamEnv("mount=/n,password=sourcepw")))
            << h.error;
        ASSERT_TRUE(h.WaitForExit(60000)) << h.error;
        EXPECT_NE(std::string::npos, h.Log().find("\"connect\":\"Connect error: -3\"")) << h.Log();
    }
    PeerRunner h("killed", t.File("killed.log"));
    ASSERT_TRUE(h.Start({LIVE_CALL_HARNESS, "0", "0", server, "1", "1000", "60"},
                        StreamEnv("mount=/k,password=sourcepw,bitrate=256000")))
        << h.error;
    ASSERT_TRUE(WaitWhileRunning(&h, [&] { return Status().find("/k\"") != std::string::npos; }))
        << h.Log();
    ASSERT_TRUE(ice.Stop()) << ice.runner.error;
    // The harness ends on its own once the poll reports the failure (code 42).
    ASSERT_TRUE(h.WaitForExit(60000)) << h.Log();
    EXPECT_NE(std::string::npos, h.Log().find("\"code\":42")) << h.Log();
    EXPECT_NE(std::string::npos, h.Log().find("The stream to Harness ended: ")) << h.Log();
}

// The harness asked to end (SIGTERM) while it streams to a server that misbehaves (a python
// server on loopback): it ends through its normal shutdown, status 0, within the 2 s the program
// is given. The connect in progress gives up at once; an answer of megabytes was refused as too
// large before the signal.
TEST(StreamHostileServer, SigtermEndsTheRunWithinTwoSeconds)
{
    ASSERT_TRUE(RequirePeer("python3"));
    ScratchDir t;
    ASSERT_TRUE(t.ok()) << t.error;
    const struct {
        const char* mode;
        const char* connect;
    } rows[] = {
        {"trickle", "Connect error: -1"},
        {"garbage", "Connect error: -1"},
        {"huge", "The server's answer is too large: Harness\\nError nr:-21"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.mode);
        const std::string mode = r.mode;
        PeerRunner server("server", t.File(mode + "-server.log"));
        ASSERT_TRUE(server.Start({"python3", LIVE_TESTS_DIR "/hostile_stream_server.py", mode}))
            << server.error;
        ASSERT_TRUE(server.WaitForLog("\n", kPeerReadyBoundMs)) << server.Log();
        const int port = std::atoi(server.Log().c_str() + 5);  // "port N"
        ASSERT_GT(port, 0) << server.Log();
        PeerRunner h(mode, t.File(mode + ".log"));
        ASSERT_TRUE(h.Start(
            {LIVE_CALL_HARNESS, "0", "0", "127.0.0.1:" + std::to_string(port), "1", "1000", "60"},
            StreamEnv("mount=/h,password=pw")))
            << h.error;
        ASSERT_TRUE(server.WaitForLog("request", 30000)) << server.Log() << h.Log();
        if (mode == "huge") {
            ASSERT_TRUE(h.WaitForLog("\"connect\"", 30000)) << h.Log();
        }
        const auto t0 = std::chrono::steady_clock::now();
        ASSERT_EQ(0, kill(h.pid(), SIGTERM));
        ASSERT_TRUE(h.WaitForExit(60000)) << h.Log();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::printf("%s: ended %.3f s after SIGTERM\n", r.mode, seconds);
        EXPECT_LT(seconds, 2.0);
        EXPECT_TRUE(WIFEXITED(h.exitStatus()) && WEXITSTATUS(h.exitStatus()) == 0)
            << h.exitStatus() << "\n"
            << h.Log();
        EXPECT_NE(std::string::npos, h.Log().find("{\"signal\":\"stop\"}")) << h.Log();
        EXPECT_NE(std::string::npos,
                  h.Log().find(std::string("{\"connect\":\"") + r.connect + "\"}"))
            << h.Log();
        EXPECT_TRUE(server.Stop(10000)) << server.error;
    }
}

}  // namespace

}  // namespace stream_e2e_test
