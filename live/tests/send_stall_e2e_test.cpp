// A call instance (live_call_harness) stopped whole with SIGSTOP and resumed with
// SIGCONT, as a machine that stalls: the studio must not hear the reporter late afterwards. The
// harness sends G.722 over plain RTP to a UDP socket of the test, which notes each datagram's
// arrival and RTP timestamp; a datagram's delay is its arrival less its media time. The audio
// comes from Qt on a PulseAudio server of the test's own (the null sink's monitor as the default
// source) or from the test device. 1 to 4 s after it resumed (4 to 7 s after a stop of 3 s),
// the delay is back within 0.3 s of the delay before the stop, and the audio the stop left too
// late is dropped, counted and a gap in the timestamps. Stops of 1, 3 and 6 s.
#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "free_port.h"
#include "harness_log.h"
#include "peer_runner.h"
#include "pulse_server.h"
#include "stationprofile.h"

namespace send_stall_e2e_test {

namespace {

using Clock = std::chrono::steady_clock;

struct Datagram {
    Clock::time_point at;
    uint16_t sequence;
    uint32_t timestamp;
};

// The G.722 datagrams that reach fd, until until() holds; fails when none came for 60 s (a hang).
testing::AssertionResult
Receive(int fd, std::vector<Datagram>* got, const std::function<bool()>& until)
{
    auto lastProgress = Clock::now();
    while (!until()) {
        uint8_t d[2048];
        const ssize_t n = ::recv(fd, d, sizeof d, 0);
        if (n >= 12 && (d[1] & 0x7F) == 9) {
            got->push_back(
                {Clock::now(),
                 uint16_t(d[2] << 8 | d[3]),
                 uint32_t(d[4]) << 24 | uint32_t(d[5]) << 16 | uint32_t(d[6]) << 8 | d[7]});
            lastProgress = Clock::now();
            continue;
        }
        if (Clock::now() - lastProgress > std::chrono::seconds(60))
            return testing::AssertionFailure()
                   << "no datagram for 60 s, " << got->size() << " in all";
        PumpUntil([] { return false; }, 2);
    }
    return testing::AssertionSuccess();
}

struct StallCase {
    const char* name;
    bool qtAudio;    // false: the test device
    int32_t stopMs;  // how long the harness is stopped
};

class SendStallE2e : public testing::TestWithParam<StallCase> {};

TEST_P(SendStallE2e, DelayReturnsAfterTheProcessWasStopped)
{
    ScratchDir dir("send-stall-e2e");
    ASSERT_TRUE(dir.ok()) << dir.error;
    std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen"};
    PeerRunner pulse("pulseaudio", dir.File("pulse.log"));
    if (GetParam().qtAudio) {
        // The null sink's monitor as the microphone: it hands over the short blocks a real
        // microphone on PulseAudio does.
        ASSERT_TRUE(StartPulseServer(dir, &pulse, "set-default-source nullsink.monitor\n"));
        env.push_back("PULSE_SERVER=unix:" + PulseSocket(dir));
        env.push_back("ORVACAST_HARNESS_QT_AUDIO=1");
    } else {
        env.push_back("ORVACAST_TEST_AUDIO=null");
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    const uint16_t port = PickFreePort(SOCK_DGRAM);
    ASSERT_NE(0, port);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at));

    PeerRunner harness("harness", dir.File("harness.log"));
    ASSERT_TRUE(harness.Start({LIVE_CALL_HARNESS,
                               std::to_string(kProtocolRtp),
                               std::to_string(kCodecG722),
                               "127.0.0.1:" + std::to_string(port),
                               "1",
                               "1000",
                               "600"},
                              env))
        << harness.error;

    // 8 s of steady sending (Qt's stream start is over by then), the stop, then 8 s more.
    std::vector<Datagram> got;
    const auto sentFor = [&](double seconds) {
        return got.size() > 1 &&
               got.back().at - got.front().at > std::chrono::duration<double>(seconds);
    };
    ASSERT_TRUE(Receive(fd, &got, [&] { return sentFor(8.0); }));
    const size_t beforeStop = got.size();
    ASSERT_EQ(0, ::kill(harness.pid(), SIGSTOP));
    PumpUntil([] { return false; }, GetParam().stopMs);
    ASSERT_EQ(0, ::kill(harness.pid(), SIGCONT));
    const Clock::time_point resumed = Clock::now();
    ASSERT_TRUE(
        Receive(fd, &got, [&] { return Clock::now() - resumed > std::chrono::seconds(5); }));
    ASSERT_EQ(0, ::kill(harness.pid(), SIGTERM));
    EXPECT_TRUE(harness.WaitForExit(30000)) << harness.error;
    ::close(fd);

    // Delay [ms] relative to the first datagram: arrival less media time (8 kHz RTP clock).
    const auto delayMs = [&](const Datagram& d) {
        const double arrived =
            std::chrono::duration<double, std::milli>(d.at - got.front().at).count();
        return arrived - double(d.timestamp - got.front().timestamp) / 8.0;
    };
    // The mean delay over a span of time after the first datagram or the stop.
    const auto meanDelay = [&](Clock::time_point from, Clock::time_point to) {
        double sum = 0;
        int n = 0;
        for (const Datagram& d : got)
            if (d.at >= from && d.at < to) {
                sum += delayMs(d);
                ++n;
            }
        return n > 0 ? sum / n : -1e9;
    };
    const Clock::time_point stopAt = got[beforeStop - 1].at;
    const double before = meanDelay(stopAt - std::chrono::seconds(2), stopAt);
    // 1 to 4 s after the harness resumed (4 to 7 s after a stop of 3 s).
    const double after =
        meanDelay(resumed + std::chrono::seconds(1), resumed + std::chrono::seconds(4));
    // The stop's gap in the timestamps, beyond one frame (160 steps of 20 ms each).
    uint32_t skippedFrames = 0;
    int sequenceGaps = 0;
    for (size_t k = 1; k < got.size(); ++k) {
        skippedFrames += (got[k].timestamp - got[k - 1].timestamp) / 160 - 1;
        sequenceGaps += uint16_t(got[k].sequence - got[k - 1].sequence) != 1 ? 1 : 0;
    }
    const HarnessLog log = ReadHarnessLog(dir.File("harness.log"));
    const QJsonObject* send = log.First("send");
    ASSERT_NE(nullptr, send) << harness.Log();
    const QJsonObject counts = send->value(QLatin1String("send")).toObject();
    const int dropped = counts.value(QLatin1String("frames_dropped")).toInt();
    std::printf("%d ms stop: delay before it %.0f ms, 1 to 4 s after it %.0f ms; %d frames "
                "dropped (%u skipped in the timestamps), %lld ms shown lost\n",
                GetParam().stopMs,
                before,
                after,
                dropped,
                skippedFrames,
                static_cast<long long>(counts.value(QLatin1String("lost_ms")).toDouble()));
    EXPECT_NEAR(before, after, 300.0);
    // Most of the stop was dropped, all of it counted and a gap in the timestamps.
    EXPECT_GE(dropped * 20, GetParam().stopMs * 2 / 3);
    EXPECT_EQ(uint32_t(dropped), skippedFrames);
    EXPECT_EQ(0, sequenceGaps);
    EXPECT_EQ(dropped * 20, counts.value(QLatin1String("lost_ms")).toInt());
}

INSTANTIATE_TEST_SUITE_P(Sources,
                         SendStallE2e,
                         testing::Values(StallCase{"QtOnPulseAudio_1s", true, 1000},
                                         StallCase{"QtOnPulseAudio_3s", true, 3000},
                                         StallCase{"QtOnPulseAudio_6s", true, 6000},
                                         StallCase{"TestDevice_3s", false, 3000}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace

}  // namespace send_stall_e2e_test
