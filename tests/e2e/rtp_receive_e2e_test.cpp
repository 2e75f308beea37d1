// Real RTP senders into the receiver: ffmpeg (L16, payload types 11 and 10, paced with -re) and
// GStreamer's rtpL16pay send a 1 kHz tone to a loopback UDP socket. The test loop stands in for
// the datagram worker (LiveLibRcvUDP for every datagram) and for the output device (one 10 ms
// block every 10 ms: plays the decoded buffers and releases each one it finishes).
#include <arpa/inet.h>
#include <chrono>
#include <cmath>
#include <deque>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "decoded_pool.h"
#include "engine.h"
#include "livelib.h"
#include "peer_runner.h"
#include "receiver.h"
#include "tone.h"

namespace rtp_receive_e2e_test {

namespace {

using Clock = std::chrono::steady_clock;

struct SenderCase {
    const char* name;
    const char* program;
    int channels;
    double dbfs;  // level the sender's tone has
};

class UdpSocket {
public:
    UdpSocket()
    {
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
            return;
        socklen_t n = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
    }
    ~UdpSocket()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    uint16_t port() const { return port_; }
    int fd() const { return fd_; }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

std::vector<std::string> SenderArgs(const SenderCase& c, uint16_t port)
{
    const std::string dest = "127.0.0.1";
    if (std::string(c.program) == "ffmpeg") {
        return {"ffmpeg",
                "-hide_banner",
                "-nostdin",
                "-re",
                "-f",
                "lavfi",
                "-i",
                "sine=frequency=1000:sample_rate=44100:duration=3",
                "-af",
                "asetnsamples=n=441",
                "-ac",
                std::to_string(c.channels),
                "-c:a",
                "pcm_s16be",
                "-payload_type",
                c.channels == 1 ? "11" : "10",
                "-f",
                "rtp",
                "-pkt_size",
                "1800",
                "rtp://" + dest + ":" + std::to_string(port)};
    }
    // 3 s of 10 ms buffers at 44100 Hz, one per packet, with the static payload type 10.
    return {"gst-launch-1.0",
            "-q",
            "audiotestsrc",
            "freq=1000",
            "num-buffers=300",
            "samplesperbuffer=441",
            "is-live=true",
            "!",
            "audio/x-raw,format=S16BE,rate=44100,channels=" + std::to_string(c.channels),
            "!",
            "rtpL16pay",
            "pt=10",
            "mtu=1800",
            "!",
            "udpsink",
            "host=" + dest,
            "port=" + std::to_string(port)};
}

class RtpReceiveE2e : public testing::TestWithParam<SenderCase> {};

TEST_P(RtpReceiveE2e, ToneArrivesWithOneAlarmAndNoLoss)
{
    const SenderCase& c = GetParam();
    ASSERT_TRUE(RequirePeer(c.program));
    ScratchDir t("rtp-receive");
    ASSERT_TRUE(t.ok()) << t.error;
    UdpSocket sock;
    ASSERT_NE(0, sock.port());

    EngineHandle engine = nullptr;
    ASSERT_NE(nullptr, LiveLibStart(&engine));
    ASSERT_NE(nullptr, engine);
    EngineConfig config;
    ClearEngineConfig(&config);
    config.protocol = kProtocolRtp;
    config.codec = kCodecL16;
    config.channels = c.channels;
    config.networkRate = 44100;
    config.inputRate = 44100;
    config.outputRate = 44100;
    config.outputChannels = c.channels;
    config.blockMs = 10;
    // Half a second: the peers send in real time beside other tests (and a build) on two
    // cores, and a sender or this thread held off the processor for more than the buffer
    // starts a second buffering, which the test counts. Measured lateness of such a sender:
    // up to about 120 ms.
    config.jitterBuffer = 500;
    ASSERT_EQ(0, LiveLibNewProfile(&engine, &config));

    PeerRunner sender(c.program, t.File("sender.log"));
    ASSERT_TRUE(sender.Start(SenderArgs(c, sock.port()))) << sender.error;

    // The packet rate the receiver reports, averaged over the middle second of the stream.
    double rateSum = 0;
    int rateCount = 0;
    // The datagram worker and the output device, on this thread.
    const int blockFrames = 441;  // 10 ms
    std::deque<DecodedEntry*> held;
    int32_t offset = 0;  // [frames] played of held.front()
    std::vector<int32_t> output;
    int64_t packets = 0;
    Clock::time_point first, last;
    Clock::time_point nextBlock = Clock::now();
    bool senderDone = false;
    Clock::time_point quietSince = Clock::now();
    uint8_t buf[65536];
    // Ends when the sender is done and the socket quiet for 300 ms, or when nothing has arrived
    // for 60 s; never for the time the whole run takes.
    while (Clock::now() - quietSince < std::chrono::seconds(60)) {
        pollfd p{sock.fd(), POLLIN, 0};
        if (poll(&p, 1, 2) > 0) {
            const ssize_t n = recv(sock.fd(), buf, sizeof buf, 0);
            if (n > 0) {
                const Clock::time_point now = Clock::now();
                if (packets == 0)
                    first = now;
                last = now;
                quietSince = now;
                ++packets;
                LiveLibRcvUDP(&engine, buf, static_cast<int32_t>(n));
            }
        }
        if (Clock::now() >= nextBlock) {
            nextBlock += std::chrono::milliseconds(10);
            int32_t need = blockFrames;
            while (need > 0 && !held.empty()) {
                DecodedEntry* e = held.front();
                const int32_t take = std::min(need, e->frames - offset);
                output.insert(output.end(),
                              e->samples + static_cast<size_t>(offset) * c.channels,
                              e->samples + static_cast<size_t>(offset + take) * c.channels);
                offset += take;
                need -= take;
                if (offset >= e->frames) {
                    DecodedPool::Release(e);
                    held.pop_front();
                    offset = 0;
                }
            }
            DecodedEntry* list[DecodedPool::kEntries];
            const int32_t got = engine->SendAudio(list);
            for (int32_t i = 0; i < got; ++i)
                held.push_back(list[i]);
            const double since = std::chrono::duration<double>(Clock::now() - first).count();
            if (packets > 0 && since > 1.0 && since < 2.0) {
                ReceiveStatistics mid;
                engine->receiver->GetStatistics(&mid);
                rateSum += mid.v[4];
                ++rateCount;
            }
        }
        if (!senderDone && !sender.Running())
            senderDone = true;
        if (senderDone && Clock::now() - quietSince > std::chrono::milliseconds(300))
            break;
    }
    EXPECT_TRUE(senderDone) << "the sender did not finish in time";
    EXPECT_TRUE(sender.Stop(30000)) << sender.error;

    ASSERT_GT(packets, 50);
    Receiver* rx = engine->receiver;
    ReceiveStatistics st;
    PeerStatus peer;
    LiveLibGetStatistics(&engine, &peer, &st);
    const double seconds = std::chrono::duration<double>(last - first).count();
    const double senderRate = (packets - 1) / seconds;
    EXPECT_EQ(1, rx->counters.alarms.load());
    ASSERT_GT(rateCount, 0);
    EXPECT_NEAR(senderRate, rateSum / rateCount, senderRate * 0.05) << "packets " << packets;
    EXPECT_EQ(0, st.v[6]) << "missing packets";
    EXPECT_EQ(0, rx->counters.duplicates.load());
    EXPECT_EQ(0, rx->counters.concealed.load());
    EXPECT_EQ(c.channels, config.rxChannels.load());
    EXPECT_EQ(44100, config.rxRate.load());

    // The middle of what was played: from 0.3 s, 2 s long.
    const size_t from = static_cast<size_t>(44100 * 3 / 10) * c.channels;
    const size_t len = static_cast<size_t>(44100 * 2) * c.channels;
    ASSERT_GT(output.size(), from + len);
    const std::vector<int32_t> middle(output.begin() + static_cast<long>(from),
                                      output.begin() + static_cast<long>(from + len));
    const std::vector<ToneMeasure> m = MeasureTone(middle, c.channels, 44100);
    for (int ch = 0; ch < c.channels; ++ch) {
        EXPECT_NEAR(1000.0, m[ch].hz, 1.0) << "channel " << ch;
        EXPECT_NEAR(c.dbfs, m[ch].dbfs, 0.5) << "channel " << ch;
    }
    for (DecodedEntry* e : held)
        DecodedPool::Release(e);
    LiveLibEnd(&engine);
}

// ffmpeg's sine source has amplitude 1/8 (-18.06 dBFS), and its mono-to-stereo upmix puts it
// 3 dB lower in each channel; audiotestsrc's default volume is 0.8.
const SenderCase kSenders[] = {
    {"ffmpeg_l16_pt11_mono", "ffmpeg", 1, -18.06},
    {"ffmpeg_l16_pt10_stereo", "ffmpeg", 2, -21.07},
    {"gstreamer_rtpL16pay_stereo", "gst-launch-1.0", 2, -1.94},
};

INSTANTIATE_TEST_SUITE_P(Peers, RtpReceiveE2e, testing::ValuesIn(kSenders), [](const auto& i) {
    return std::string(i.param.name);
});

}  // namespace

}  // namespace rtp_receive_e2e_test
