// The media transport against real peers on loopback, with the real engine and the datagram
// worker running: ffmpeg sends L16 RTP to a listening socket, which learns ffmpeg's address and
// port as its peer; and a multicast receiver joins a group on the loopback route.
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>

#include "clivelib.h"
#include "free_port.h"
#include "peer_runner.h"
#include "timerthread.h"

namespace transport_e2e_test {

namespace {

using Clock = std::chrono::steady_clock;

// One UpdateCall signal as the test thread received it. In the learning test the text is the
// learned peer's address and the code is 19.
struct Status {
    QString text;
    int code;
};

// Both tests start the engine first and open their sockets afterwards. The queued signals run only
// inside WaitFor's processEvents, on the test's own thread, so statuses_ needs no lock, while the
// sockets and peers of lib_ are touched under WorkerMutex.
class TransportE2E : public testing::Test {
protected:
    // Gives the library a 48 kHz stereo L16 profile before starting the engine on it. Signals sent
    // before the connect at the end are not recorded, so a test must call this before it opens a
    // socket whose status it wants to see.
    void StartEngine(int32_t protocol)
    {
        lib_.bindAddress4 = QHostAddress(QStringLiteral("127.0.0.1"));
        lib_.bindAddress6 = QHostAddress(QStringLiteral("::1"));
        StationProfile p;
        ClearStationProfile(&p, 0);
        p.protocol = protocol;
        p.codec = kCodecL16;
        p.channels = 2;
        p.sampleRate = 48000;
        p.frames = 1;
        lib_.NewProfile(&p);
        lib_.StartEngine(0);
        // The worker emits from its own thread; the connection queues the calls to this one.
        QObject::connect(
            &lib_,
            &CLiveLib::UpdateCall,
            &context_,
            [this](QString text, int code) {
                statuses_.push_back({text, code});
            },
            Qt::QueuedConnection);
    }
    // Runs the event loop until pred holds or ms have passed.
    template <class Pred> bool WaitFor(Pred pred, int ms)
    {
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < end) {
            QCoreApplication::processEvents();
            if (pred())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // One last round after the deadline, so that a signal queued during the final sleep still
        // counts. With ms = 0 the condition is still checked once.
        QCoreApplication::processEvents();
        return pred();
    }

    CLiveLib lib_;
    QObject context_;
    std::vector<Status> statuses_;
};

TEST_F(TransportE2E, FfmpegSenderBecomesTheLearnedPeer)
{
    ASSERT_TRUE(RequirePeer("ffmpeg"));
    StartEngine(kProtocolRtp);
    const uint16_t listen = PickFreePort(SOCK_DGRAM);
    uint16_t local = PickFreePort(SOCK_DGRAM);
    // By RTP convention listen + 1 carries RTCP, so ffmpeg's own port must avoid it as well as
    // listen itself.
    while (local == listen || local == listen + 1)
        local = PickFreePort(SOCK_DGRAM);
    ASSERT_NE(0, listen);
    ASSERT_NE(0, local);
    {
        // What a connect to ":port" does: listen without peers and learn them.
        std::lock_guard<QRecursiveMutex> lock(*lib_.WorkerMutex());
        // One lock spans all three changes, so code that takes the same mutex cannot find the
        // sockets open while peerLearning is still off. State 9 is the one the learned peer turns
        // into 10 below.
        ASSERT_GE(lib_.OpenListeningSockets(listen), 1);
        lib_.peerLearning = true;
        lib_.callState = 9;
    }

    ScratchDir t("transport-e2e");
    PeerRunner ffmpeg("ffmpeg", t.File("ffmpeg.log"));
    // localport fixes ffmpeg's source port, which lets the test compare the learned port with a
    // known number.
    const std::string url =
        "rtp://127.0.0.1:" + std::to_string(listen) + "?localport=" + std::to_string(local);
    // -re sends at the tone's own pace, so the stream lasts about four seconds instead of leaving
    // in one burst. pcm_s16be is the big-endian sample order of L16, and the rate and channels
    // match the profile.
    ASSERT_TRUE(ffmpeg.Start({"ffmpeg",
                              "-hide_banner",
                              "-nostdin",
                              "-re",
                              "-f",
                              "lavfi",
                              "-i",
                              "sine=frequency=1000:sample_rate=48000:duration=4",
                              "-ac",
                              "2",
                              "-c:a",
                              "pcm_s16be",
                              "-f",
                              "rtp",
                              url}))
        << ffmpeg.error;

    ASSERT_TRUE(WaitFor([&] { return !statuses_.empty(); }, 30000))
        << "no peer learned; ffmpeg log:\n"
        << ffmpeg.Log();
    EXPECT_EQ(QStringLiteral("127.0.0.1"), statuses_[0].text);
    EXPECT_EQ(19, statuses_[0].code);
    EXPECT_EQ(10, lib_.callState.load());
    {
        std::lock_guard<QRecursiveMutex> lock(*lib_.WorkerMutex());
        ASSERT_FALSE(lib_.mediaSockets.empty());
        const auto& peers = lib_.mediaSockets[0]->peers;
        // ffmpeg's further packets come from the same address and port and must not add a second
        // entry.
        ASSERT_EQ(1u, peers.size());
        EXPECT_EQ(QHostAddress("127.0.0.1"), peers[0].address);
        EXPECT_EQ(local, peers[0].port);
    }

    // The receiver is locked on ffmpeg's stream: another source gets the 12-byte reply.
    net::UdpSocket other;
    ASSERT_EQ(net::kUdpOk,
              other.Open(net::SocketAddress::Ipv4(INADDR_LOOPBACK, 0),
                         net::UdpShareMode::kDontShareAddress));
    // A 12-byte RTP header and 160 zero bytes of payload: 0x80 is version 2 with no extras, 97 the
    // payload type, then sequence 1, timestamp 0 and the source id 0x5A5A5A5A, which marks a
    // different stream.
    uint8_t rtp[172] = {0x80, 97, 0, 1, 0, 0, 0, 0, 0x5A, 0x5A, 0x5A, 0x5A};
    ASSERT_EQ(172,
              other.SendTo(rtp, sizeof rtp, net::SocketAddress::Ipv4(INADDR_LOOPBACK, listen)));
    pollfd p{other.fd(), POLLIN, 0};
    ASSERT_EQ(1, ::poll(&p, 1, 30000)) << "no reply to a second sender";
    uint8_t reply[64];
    // Twelve bytes is exactly an RTP header without payload, and its first byte again says version
    // 2.
    ASSERT_EQ(12, other.ReceiveFrom(reply, sizeof reply, nullptr));
    EXPECT_EQ(0x80, reply[0]);
    EXPECT_TRUE(ffmpeg.Stop(30000)) << ffmpeg.error;
}

// Returns what the command printed, errors included, because 2>&1 joins both outputs and the
// failure message can then show them. If popen fails the result is empty, which the caller treats
// as no route.
std::string RouteTo(const char* group)
{
    std::string out;
    const std::string command = std::string("ip route get ") + group + " 2>&1";
    if (FILE* f = ::popen(command.c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, f) != nullptr)
            out += line;
        ::pclose(f);
    }
    return out;
}

TEST_F(TransportE2E, MulticastReceiverJoinsOnTheLoopbackRoute)
{
    const char* kGroup = "239.255.1.1";
    const std::string route = RouteTo(kGroup);
    // The spaces make the match exact: "dev lo src" passes, while a device such as lo1 does not.
    if (route.find(" dev lo ") == std::string::npos)
        FAIL() << "no loopback multicast route (TESTING.md section 5.6): `ip route get " << kGroup
               << "` gives: " << route
               << "add it with: ip route add 224.0.0.0/4 dev lo src 127.0.0.1";
    StartEngine(kProtocolMulticastReceiver);
    const uint16_t port = PickFreePort(SOCK_DGRAM);
    ASSERT_NE(0, port);
    {
        std::lock_guard<QRecursiveMutex> lock(*lib_.WorkerMutex());
        ASSERT_TRUE(lib_.OpenMulticastSocket(QHostAddress(QString(kGroup)), port));
        lib_.socketsWaiting = true;
    }
    net::UdpSocket sender;
    ASSERT_EQ(net::kUdpOk,
              sender.Open(net::SocketAddress::Ipv4(INADDR_LOOPBACK, 0),
                          net::UdpShareMode::kDontShareAddress));
    // A TTL of 1 keeps the packets from being forwarded by a router.
    const int ttl = 1;
    setsockopt(sender.fd(), IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
    uint8_t rtp[172] = {0x80, 97, 0, 0, 0, 0, 0, 0, 0x11, 0x22, 0x33, 0x44};
    for (int i = 0; i < 10; ++i) {
        // Only the low sequence byte changes, giving ten distinct packets numbered 0 to 9 from one
        // source. All ten must be delivered for the wait below to succeed.
        rtp[3] = uint8_t(i);
        ASSERT_EQ(172, sender.SendTo(rtp, sizeof rtp, net::SocketAddress::FromText(kGroup, port)));
    }
    EXPECT_TRUE(WaitFor([&] { return lib_.transportCounters.delivered.load() >= 10; }, 30000))
        << "delivered " << lib_.transportCounters.delivered.load();
    lib_.CloseUdpSockets();  // leaves the group
    std::lock_guard<QRecursiveMutex> lock(*lib_.WorkerMutex());
    EXPECT_TRUE(lib_.mediaSockets.empty());
}

}  // namespace

}  // namespace transport_e2e_test
