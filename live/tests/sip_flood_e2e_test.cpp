// A registered station (the call harness) under a stranger's burst: sipp sends 3,000 SUBSCRIBE
// and MESSAGE requests at a bounded rate, each of which must get a final answer (405 or 489
// from the SIP library, 403 from the session for a presence watcher, 503 while its queue or caps
// are full); then a call from sipp still
// rings, is taken and ends with BYE, and the harness's resident memory is back within 5 MB of
// what it was before the burst. The test itself is the registrar (one UDP socket answering
// REGISTER 200), which also tells it the station's SIP port.
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <poll.h>
#include <sstream>
#include <string>
#include <strings.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "free_port.h"
#include "peer_runner.h"
#include "sipp_run.h"
#include "stationprofile.h"
#include "udp_loopback.h"

namespace sip_flood_e2e_test {

namespace {

// The burst: 1,500 sipp calls of one SUBSCRIBE and one MESSAGE each, 300 calls a second.
constexpr int kFloodCalls = 1500;
constexpr int kFloodRate = 300;
// The short burst before the measurement: one second of it.
constexpr int kWarmUpCalls = 300;
constexpr long kRssMarginKb = 5 * 1024;

// A registrar of one UDP socket: every REGISTER gets 200 with the Contact it named for 600 s.
// Its thread also answers the station's requests it does not know with nothing.
class TestRegistrar {
public:
    TestRegistrar()
    {
        fd_ = OpenLoopbackUdp(&port);
        thread_ = std::thread([this] { Run(); });
    }
    ~TestRegistrar()
    {
        stop_.store(true, std::memory_order_relaxed);
        thread_.join();
        close(fd_);
    }

    int port = 0;
    std::atomic<int> stationPort{0};  // relaxed: a word alone; the source of the first REGISTER
    std::atomic<int> registers{0};    // relaxed: a counter

    // Sends OPTIONS to the station from the registrar's socket and reports whether a 200 came
    // within ms (the station's caller polls again and answers it).
    bool OptionsAnswered(int ms)
    {
        const int n = optionsSent_.fetch_add(1, std::memory_order_relaxed) + 1;
        const std::string id = "probe-" + std::to_string(n);
        const std::string to = "127.0.0.1:" + std::to_string(stationPort.load());
        const std::string text = "OPTIONS sip:station@" + to +
                                 " SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:" + std::to_string(port) +
                                 ";branch=z9hG4bK-" + id +
                                 "\r\nFrom: <sip:probe@127.0.0.1>;tag=" + id +
                                 "\r\nTo: <sip:station@" + to + ">\r\nCall-ID: " + id +
                                 "\r\nCSeq: 1 OPTIONS\r\nMax-Forwards: 70\r\n"
                                 "Content-Length: 0\r\n\r\n";
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(stationPort.load()));
        sendto(fd_, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            if (optionsOk_.load(std::memory_order_relaxed) >= n)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return optionsOk_.load(std::memory_order_relaxed) >= n;
    }

private:
    static std::string Header(const std::string& msg, const char* name)
    {
        std::istringstream in(msg);
        std::string line;
        const size_t n = strlen(name);
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.size() > n && strncasecmp(line.c_str(), name, n) == 0 && line[n] == ':')
                return line.substr(line.find_first_not_of(' ', n + 1));
        }
        return {};
    }

    void Run()
    {
        char buf[65536];
        while (!stop_.load(std::memory_order_relaxed)) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0)
                continue;
            sockaddr_in from{};
            socklen_t flen = sizeof(from);
            const ssize_t n =
                recvfrom(fd_, buf, sizeof(buf), 0, reinterpret_cast<sockaddr*>(&from), &flen);
            if (n <= 0)
                continue;
            const std::string msg(buf, static_cast<size_t>(n));
            if (msg.compare(0, 12, "SIP/2.0 200 ") == 0 &&
                Header(msg, "CSeq").find("OPTIONS") != std::string::npos) {
                optionsOk_.store(std::atoi(Header(msg, "Call-ID").c_str() + 6),
                                 std::memory_order_relaxed);
                continue;
            }
            if (msg.compare(0, 9, "REGISTER ") != 0)
                continue;
            if (stationPort.load(std::memory_order_relaxed) == 0)
                stationPort.store(ntohs(from.sin_port), std::memory_order_relaxed);
            registers.fetch_add(1, std::memory_order_relaxed);
            std::string to = Header(msg, "To");
            if (to.find(";tag=") == std::string::npos)
                to += ";tag=reg";
            std::string reply = "SIP/2.0 200 OK\r\nVia: " + Header(msg, "Via") +
                                "\r\nFrom: " + Header(msg, "From") + "\r\nTo: " + to +
                                "\r\nCall-ID: " + Header(msg, "Call-ID") +
                                "\r\nCSeq: " + Header(msg, "CSeq") + "\r\n";
            const std::string contact = Header(msg, "Contact");
            if (!contact.empty() && Header(msg, "Expires") != "0")
                reply += "Contact: " + contact + ";expires=600\r\n";
            reply += "Content-Length: 0\r\n\r\n";
            sendto(fd_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), flen);
        }
    }

    int fd_ = -1;
    std::atomic<bool> stop_{false};  // relaxed: a stop flag only
    std::atomic<int> optionsSent_{0};
    std::atomic<int> optionsOk_{0};  // relaxed: the newest probe answered 200
    std::thread thread_;
};

}  // namespace

TEST(SipFlood, BurstOfStrangersLeavesCallsWorkingAndMemoryBounded)
{
    ASSERT_FALSE(FindProgram("sipp").empty()) << MissingPeer("sipp");
    ScratchDir dir("sip-flood");
    ASSERT_TRUE(dir.ok()) << dir.error;
    TestRegistrar registrar;
    const uint16_t rtpPort = PickFreePortRange(SOCK_DGRAM, 4);
    ASSERT_NE(0, rtpPort);
    const std::vector<std::string> env = {
        "QT_QPA_PLATFORM=offscreen",
        "ORVACAST_HARNESS_SIP=rtp=" + std::to_string(rtpPort) +
            ",registrar=127.0.0.1:" + std::to_string(registrar.port) +
            ",user=station,password=secret,rate=48000,channels=2,bitrate=1536000,answer=follow"};
    // The harness runs far longer than the test needs; the test stops it by its PID.
    PeerRunner harness("harness", dir.File("harness.log"));
    ASSERT_TRUE(harness.Start({LIVE_CALL_HARNESS,
                               std::to_string(kProtocolSip),
                               std::to_string(kCodecL16),
                               "waitforcall",
                               "0",
                               "1000",
                               "600"},
                              env))
        << harness.error;
    ASSERT_TRUE(harness.WaitForLog("\"sip_port\":", kPeerReadyBoundMs))
        << "the harness did not register\n"
        << harness.Log();
    ASSERT_NE(0, registrar.stationPort.load());
    const std::string station = "127.0.0.1:" + std::to_string(registrar.stationPort.load());
    // A first call makes what the process keeps for every call (the call window, the sound
    // back-end, the media path), so that the measurement sees only what the burst leaves.
    SippRun warmUp(dir, "warm-up");
    ASSERT_TRUE(warmUp.Start("flood-call.xml",
                             {{"@PT@", "96"},
                              {"@RTPMAP@", "L16/48000/2"},
                              {"@RTP_PORT@", std::to_string(PickFreePort(SOCK_DGRAM))},
                              {"@HOLD@", "500"}},
                             station,
                             {"-m", "1", "-timeout", "30s", "-timeout_error"}))
        << warmUp.error;
    EXPECT_TRUE(warmUp.Passed(40000)) << warmUp.error << "\nharness:\n" << harness.Log();
    // A burst of a stranger's calls, each one SUBSCRIBE and one MESSAGE.
    const auto startBurst = [&](SippRun* run, int calls) {
        return run->Start("flood-subscribe-message.xml",
                          {{"@EVENT@", "presence"}},
                          station,
                          {"-m",
                           std::to_string(calls),
                           "-r",
                           std::to_string(kFloodRate),
                           "-l",
                           "2000",
                           // Requests wait in the station's queue until its caller polls.
                           "-max_non_invite_retrans",
                           "60",
                           "-timeout",
                           "120s",
                           "-timeout_error"});
    };
    // So does a first, short burst: the queues and caps it fills, and the heap the allocator
    // keeps for them once they are freed, are what any burst takes. What the long burst leaves
    // beyond that is what grows with a burst's length.
    SippRun warmUpBurst(dir, "warm-up-burst");
    ASSERT_TRUE(startBurst(&warmUpBurst, kWarmUpCalls)) << warmUpBurst.error;
    EXPECT_TRUE(warmUpBurst.Passed(150000)) << warmUpBurst.error;
    // The station answers OPTIONS once its caller polls (and has caught up with the short
    // burst): the start is measured from there. A watchdog on progress, as below.
    bool ready = false;
    for (int i = 0; i < 60 && !ready; ++i)
        ready = registrar.OptionsAnswered(1000);
    ASSERT_TRUE(ready) << "the station answers no OPTIONS after the short burst\n" << harness.Log();
    const long rssStartKb = ProcStatusKb(harness.pid(), "VmRSS");
    ASSERT_GT(rssStartKb, 0);

    SippRun flood(dir, "flood");
    ASSERT_TRUE(startBurst(&flood, kFloodCalls)) << flood.error;
    EXPECT_TRUE(flood.Passed(150000)) << flood.error;
    const long rssFloodKb = ProcStatusKb(harness.pid(), "VmRSS");

    // The caller catches up with what the burst left queued; it answers OPTIONS again then.
    // A watchdog on progress: 60 probes without an answer fail the test.
    bool caughtUp = false;
    for (int i = 0; i < 60 && !caughtUp; ++i)
        caughtUp = registrar.OptionsAnswered(1000);
    ASSERT_TRUE(caughtUp) << "the station answers no OPTIONS after the burst\n" << harness.Log();

    SippRun call(dir, "call");
    ASSERT_TRUE(call.Start("flood-call.xml",
                           {{"@PT@", "96"},
                            {"@RTPMAP@", "L16/48000/2"},
                            {"@RTP_PORT@", std::to_string(PickFreePort(SOCK_DGRAM))},
                            {"@HOLD@", "2000"}},
                           station,
                           {"-m", "1", "-timeout", "30s", "-timeout_error"}))
        << call.error;
    EXPECT_TRUE(call.Passed(40000)) << call.error << "\nharness:\n" << harness.Log();
    // The BYE has ended the call; the station is back to waiting.
    for (int i = 0;
         i < 100 && harness.Log().find("{\"code\":101,") == harness.Log().rfind("{\"code\":101,");
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const long rssEndKb = ProcStatusKb(harness.pid(), "VmRSS");
    const long rssPeakKb = ProcStatusKb(harness.pid(), "VmHWM");
    std::printf("harness resident memory [kB]: start %ld, after the burst %ld, after the call %ld, "
                "peak %ld\n",
                rssStartKb,
                rssFloodKb,
                rssEndKb,
                rssPeakKb);
    EXPECT_LE(rssEndKb - rssStartKb, kRssMarginKb);
    EXPECT_NE(std::string::npos, harness.Log().find("{\"code\":53,"))
        << "the harness saw no incoming call";
    EXPECT_TRUE(harness.Stop(5000)) << harness.error;
}

}  // namespace sip_flood_e2e_test
