// The datagram worker's tick allocates nothing in a running call: draining the sockets, the
// ring, the engine's receive path, the replies to a second sender and sending all stay off the
// heap. Only learning a new peer may allocate (its address and the status text).
#include <chrono>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <thread>
#include <vector>

#include "clivelib.h"
#include "l16_engine.h"
#include "livelib.h"
#include "rt_allocation_guard.h"
#include "timerthread.h"

namespace transport_rt_test {

namespace {

net::SocketAddress Loopback(uint16_t port)
{
    return net::SocketAddress::Ipv4(INADDR_LOOPBACK, port);
}

std::vector<uint8_t> Rtp(uint16_t seq, uint8_t ssrc)
{
    std::vector<uint8_t> d(400, 0x21);
    d[0] = 0x80;
    d[1] = 97;
    d[2] = uint8_t(seq >> 8);
    d[3] = uint8_t(seq);
    for (int i = 8; i < 12; ++i)
        d[size_t(i)] = ssrc;
    return d;
}

TEST(TransportRt, TickAndSendAllocateNothing)
{
    CLiveLib lib;
    lib.workerThread->stop();
    lib.workerThread->wait();
    StartL16Engine(&lib);
    UdpSocketEntry* e =
        lib.AddMediaSocket(QHostAddress("127.0.0.1"), 0, 0, net::UdpShareMode::kDontShareAddress);
    ASSERT_NE(nullptr, e);
    lib.peerLearning = true;
    lib.callState = 9;
    net::UdpSocket peer, second;
    ASSERT_EQ(net::kUdpOk, peer.Open(Loopback(0), net::UdpShareMode::kDontShareAddress));
    ASSERT_EQ(net::kUdpOk, second.Open(Loopback(0), net::UdpShareMode::kDontShareAddress));
    const uint16_t to = e->socket->LocalPort();
    uint16_t seq = 0;
    auto round = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const std::vector<uint8_t> d = Rtp(seq++, 0xA1);
            peer.SendTo(d.data(), int(d.size()), Loopback(to));
        }
        const std::vector<uint8_t> other = Rtp(7, 0xB2);
        second.SendTo(other.data(), int(other.size()), Loopback(to));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    // Warm-up: the first datagram teaches the peer (that may allocate).
    round(4);
    lib.readPendingDatagrams();
    ASSERT_EQ(1u, e->peers.size());
    ASSERT_EQ(10, lib.callState.load());

    const uint8_t packet[172] = {0x80, 97};
    long allocations = 0;
    for (int r = 0; r < 20; ++r) {
        round(20);  // more than the ring holds, plus one second sender
        RtAllocationGuard guard;
        lib.readPendingDatagrams();
        lib.SendDatagram(packet, sizeof packet);
        allocations += guard.count();
    }
    EXPECT_EQ(0, allocations);
    EXPECT_GT(lib.transportCounters.replies.load(), 0u);
    EXPECT_GT(lib.transportCounters.overwritten.load(), 0u);
}

}  // namespace

}  // namespace transport_rt_test
