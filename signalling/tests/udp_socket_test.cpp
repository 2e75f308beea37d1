// UDP media sockets: dual-stack ports, the port search, datagram sizes around the slot size,
// traffic-class marks as a receiver sees them, and the send table.
#include <arpa/inet.h>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "net/udp_socket.h"
#include "traffic_class.h"

namespace udp_socket_test {

using net::SocketAddress;
using net::UdpDestination;
using net::UdpSendTable;
using net::UdpShareMode;
using net::UdpSocket;

namespace {

// Exercises net::UdpSocket, SocketAddress and UdpSendTable over real sockets. The tests that pass
// data open a receiver on a port the kernel picks, read the number back with LocalPort and send to
// it. Reading an empty queue returns a negative status at once, so the size tests wait with
// WaitReadable and the table tests sleep briefly before they drain a socket. Parts that need IPv6
// run only where HaveIpv6Loopback finds it.
constexpr int kSlotBytes = 2048;  // the receive slot size of the media transport

SocketAddress Loopback4(uint16_t port = 0)
{
    return SocketAddress::Ipv4(INADDR_LOOPBACK, port);
}

SocketAddress Loopback6(uint16_t port = 0)
{
    return SocketAddress::FromText("::1", port);
}

bool HaveIpv6Loopback()
{
    UdpSocket s;
    return s.Open(Loopback6(), UdpShareMode::kDontShareAddress) == net::kUdpOk;
}

// A timeout (0) and a poll error (-1) both give false, so a lost datagram fails the test after two
// seconds.
bool WaitReadable(int fd, int ms = 2000)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) == 1;
}

TEST(UdpSocket, Ipv4AndIpv6HoldOnePortAndDontShareRefusesASecondBind)
{
    UdpSocket v4;
    ASSERT_EQ(net::kUdpOk,
              v4.Open(SocketAddress::Ipv4(INADDR_ANY, 0), UdpShareMode::kDontShareAddress));
    const uint16_t port = v4.LocalPort();
    ASSERT_NE(0, port);

    UdpSocket again;
    // A port in use is reported as kUdpNoPort even without a search, and the failed Open must
    // leave the object closed.
    EXPECT_EQ(net::kUdpNoPort,
              again.Open(SocketAddress::Ipv4(INADDR_ANY, port), UdpShareMode::kDontShareAddress));
    EXPECT_FALSE(again.IsOpen());

    if (HaveIpv6Loopback()) {
        // ":port" listens on both families: the IPv6 socket is IPv6 only.
        UdpSocket v6;
        // All zeros is the IPv6 any address. This bind works while v4 still holds the port; a
        // dual-stack socket would collide with it.
        uint8_t any[16] = {};
        EXPECT_EQ(net::kUdpOk,
                  v6.Open(SocketAddress::Ipv6(any, port), UdpShareMode::kDontShareAddress));
        EXPECT_EQ(port, v6.LocalPort());
    }
}

TEST(UdpSocket, ShareAddressLetsTwoReceiversBindOnePort)
{
    UdpSocket a, b;
    ASSERT_EQ(net::kUdpOk, a.Open(Loopback4(), UdpShareMode::kShareAddress));
    EXPECT_EQ(net::kUdpOk, b.Open(Loopback4(a.LocalPort()), UdpShareMode::kShareAddress));
}

TEST(UdpSocket, PortSearchStepsOverPortsInUse)
{
    UdpSocket holder;
    ASSERT_EQ(net::kUdpOk, holder.Open(Loopback4(), UdpShareMode::kDontShareAddress));
    const int held = holder.LocalPort();
    // The search needs at least one candidate above held: 65533 + 2 = 65535 is the last that fits.
    if (held > 65533)
        GTEST_SKIP() << "ephemeral port too close to the end of the range";

    UdpSocket s;
    ASSERT_EQ(net::kUdpOk,
              s.OpenSearching(Loopback4(uint16_t(held)), 2, UdpShareMode::kDontShareAddress));
    // Another process may hold held + 2, so the exact port is left open. From 40000, both 40002
    // and 40004 pass, but 40001 does not.
    EXPECT_GT(s.LocalPort(), held);
    EXPECT_EQ(0, (s.LocalPort() - held) % 2);
}

TEST(UdpSocket, PortSearchEndsAt65535)
{
    // Hold 65533 and 65535 (or find them held already): a search from 65533 in steps of 2 has
    // nowhere to go.
    UdpSocket h1, h2;
    h1.Open(Loopback4(65533), UdpShareMode::kDontShareAddress);
    h2.Open(Loopback4(65535), UdpShareMode::kDontShareAddress);
    UdpSocket s;
    // After 65535 the next step would be 65537, which as a 16-bit port wraps to 1. The search must
    // stop there and not carry on from the bottom of the range.
    EXPECT_EQ(net::kUdpNoPort,
              s.OpenSearching(Loopback4(65533), 2, UdpShareMode::kDontShareAddress));
    EXPECT_FALSE(s.IsOpen());
}

TEST(UdpSocket, BindErrorOtherThanPortInUseEndsTheSearch)
{
    // 192.0.2.1 (TEST-NET-1) is on no interface of a test machine.
    UdpSocket s;
    // No other port would help when the address itself is not local, so the status differs from
    // the kUdpNoPort of an exhausted search.
    EXPECT_EQ(net::kUdpBindFailed,
              s.OpenSearching(
                  SocketAddress::FromText("192.0.2.1", 40000), 2, UdpShareMode::kDontShareAddress));
}

struct SizeCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    int size;
    int expected;  // the length returned, or a status
};

class UdpReceiveSize : public testing::TestWithParam<SizeCase> {};

TEST_P(UdpReceiveSize, WholeOrDroppedWithNothingLeftBehind)
{
    const SizeCase& c = GetParam();
    UdpSocket rx, tx;
    ASSERT_EQ(net::kUdpOk, rx.Open(Loopback4(), UdpShareMode::kDontShareAddress));
    ASSERT_EQ(net::kUdpOk, tx.Open(Loopback4(), UdpShareMode::kDontShareAddress));
    // The largest case needs a send buffer above the default's share for one datagram.
    ASSERT_EQ(net::kUdpOk, tx.SetSendBufferSize(256 * 1024));
    std::vector<uint8_t> out(size_t(c.size));
    // The pattern runs 1, 8, 15 and repeats only after 256 bytes, so a copy shifted by a few bytes
    // fails the comparison.
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = uint8_t(i * 7 + 1);
    // For the empty case out.data() may be null, and the send must still succeed and return 0.
    ASSERT_EQ(c.size, tx.SendTo(out.data(), c.size, Loopback4(rx.LocalPort())));
    const uint8_t marker[5] = {9, 8, 7, 6, 5};
    // Queued before the first read, so the marker already stands behind the datagram under test
    // when that one is received or dropped.
    ASSERT_EQ(5, tx.SendTo(marker, 5, Loopback4(rx.LocalPort())));

    std::vector<uint8_t> slot(kSlotBytes, 0xEE);
    SocketAddress from;
    ASSERT_TRUE(WaitReadable(rx.fd()));
    EXPECT_EQ(c.expected, rx.ReceiveFrom(slot.data(), kSlotBytes, &from));
    if (c.expected >= 0) {
        EXPECT_EQ(tx.LocalPort(), from.port());
    }
    if (c.expected > 0) {
        EXPECT_EQ(0, std::memcmp(out.data(), slot.data(), out.size()));
    }
    // The next datagram comes whole: nothing of a dropped long one is left in the queue.
    ASSERT_TRUE(WaitReadable(rx.fd()));
    ASSERT_EQ(5, rx.ReceiveFrom(slot.data(), kSlotBytes, nullptr));
    EXPECT_EQ(0, std::memcmp(marker, slot.data(), 5));
    // A third read finds nothing, so neither datagram was split into several reads.
    EXPECT_EQ(net::kUdpWouldBlock, rx.ReceiveFrom(slot.data(), kSlotBytes, nullptr));
}

// 2048 fills the slot exactly and 2049 is the first size dropped. 65507 is 65535 less 20 bytes of
// IPv4 header and 8 of UDP header.
const SizeCase kSizes[] = {
    {"empty", 0, 0},
    {"one_byte", 1, 1},
    {"eleven_bytes", 11, 11},
    {"twelve_bytes", 12, 12},
    {"peer_maximum_2012", 2012, 2012},
    {"receiver_maximum_2047", 2047, 2047},
    {"slot_size_2048", 2048, 2048},
    {"one_past_slot_2049", 2049, net::kUdpTooLong},
    {"largest_udp_65507", 65507, net::kUdpTooLong},
};
INSTANTIATE_TEST_SUITE_P(Table, UdpReceiveSize, testing::ValuesIn(kSizes), [](const auto& i) {
    return std::string(i.param.name);
});

TEST(UdpSocket, ClosedAndMismatchedCallsFailCleanly)
{
    UdpSocket s;
    uint8_t b[4] = {};
    EXPECT_EQ(net::kUdpNotOpen, s.ReceiveFrom(b, 4, nullptr));
    EXPECT_EQ(net::kUdpNotOpen, s.SendTo(b, 4, Loopback4(9)));
    EXPECT_EQ(net::kUdpNotOpen, s.SetTrafficClass(0xA0));
    // From here the socket is open, so the refusals below come from the arguments and not from
    // kUdpNotOpen.
    ASSERT_EQ(net::kUdpOk, s.Open(Loopback4(), UdpShareMode::kDontShareAddress));
    EXPECT_EQ(net::kUdpBadArgument, s.SendTo(b, 4, Loopback6(9)));
    // b holds 4 bytes, so the length has to be refused before anything is read from it.
    EXPECT_EQ(net::kUdpBadArgument, s.SendTo(b, net::kMaxUdpPayload + 1, Loopback4(9)));
    EXPECT_EQ(net::kUdpBadArgument, s.ReceiveFrom(nullptr, 4, nullptr));
    EXPECT_EQ(net::kUdpBadArgument, s.JoinGroup(Loopback4(9), 0));  // not a group address
    EXPECT_STREQ("datagram longer than the buffer", net::UdpStatusText(net::kUdpTooLong));
    EXPECT_STREQ("unknown UDP status", net::UdpStatusText(12345));
}

TEST(SocketAddress, TextRoundTripEqualityAndGroups)
{
    char text[64];
    const SocketAddress a = SocketAddress::FromText("127.0.0.2", 6000);
    a.ToText(text, sizeof text);
    EXPECT_STREQ("127.0.0.2", text);
    EXPECT_EQ(6000, a.port());
    EXPECT_EQ(SocketAddress::Ipv4(0x7F000002, 6000), a);
    EXPECT_NE(SocketAddress::Ipv4(0x7F000002, 6002), a);

    const SocketAddress b = SocketAddress::FromText("ff02::1", 5004);
    b.ToText(text, sizeof text);
    EXPECT_STREQ("ff02::1", text);
    EXPECT_TRUE(b.IsMulticast());
    EXPECT_TRUE(SocketAddress::FromText("239.255.1.1", 1).IsMulticast());
    EXPECT_FALSE(a.IsMulticast());

    // Family 0 marks text that could not be parsed, null included; there is no separate error
    // result.
    EXPECT_EQ(0, SocketAddress::FromText("not an address", 1).family());
    EXPECT_EQ(0, SocketAddress::FromText(nullptr, 1).family());
}

// The traffic class the receiver sees is the one set on the sending socket, for IPv4 and, where
// the machine has it, IPv6; 0 clears it. Runs as an ordinary user: no privileges needed.
TEST(UdpSocket, TrafficClassReachesTheReceiverAndClears)
{
    struct Family {
        int family;
        // Default arguments do not carry over to a function pointer, so calls through it pass the
        // port explicitly.
        SocketAddress (*loopback)(uint16_t);
    };
    std::vector<Family> families = {{AF_INET, Loopback4}};
    if (HaveIpv6Loopback())
        families.push_back({AF_INET6, Loopback6});
    for (const Family& f : families) {
        SCOPED_TRACE(f.family == AF_INET ? "IPv4" : "IPv6");
        UdpSocket rx, tx;
        ASSERT_EQ(net::kUdpOk, rx.Open(f.loopback(0), UdpShareMode::kDontShareAddress));
        ASSERT_EQ(net::kUdpOk, tx.Open(f.loopback(0), UdpShareMode::kDontShareAddress));
        const int one = 1;
        // The kernel attaches the traffic class to a received datagram only when the receiving
        // socket asks for it.
        if (f.family == AF_INET)
            ASSERT_EQ(0, setsockopt(rx.fd(), IPPROTO_IP, IP_RECVTOS, &one, sizeof one));
        else
            ASSERT_EQ(0, setsockopt(rx.fd(), IPPROTO_IPV6, IPV6_RECVTCLASS, &one, sizeof one));
        const uint8_t d[12] = {0x80};
        // Zero comes last, so it has to clear a mark that was really set.
        for (int tos : {0xA0, 0xE0, 0x00}) {
            ASSERT_EQ(net::kUdpOk, tx.SetTrafficClass(tos));
            int back = -1;
            ASSERT_EQ(net::kUdpOk, tx.TrafficClass(&back));
            EXPECT_EQ(tos, back);
            int priority = -1;
            socklen_t n = sizeof priority;
            ASSERT_EQ(0, getsockopt(tx.fd(), SOL_SOCKET, SO_PRIORITY, &priority, &n));
            // Both marks give priority 6, the highest Linux allows without extra privileges, and
            // clearing the mark must bring it back to 0.
            EXPECT_EQ(tos != 0 ? 6 : 0, priority);
            ASSERT_EQ(12, tx.SendTo(d, 12, f.loopback(rx.LocalPort())));
            EXPECT_EQ(tos, ReceivedTrafficClass(rx.fd(), f.family));
        }
    }
}

class SendTableTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (UdpSocket* s : {&tx_, &rxA_, &rxB_})
            ASSERT_EQ(net::kUdpOk, s->Open(Loopback4(), UdpShareMode::kDontShareAddress));
    }
    // The entry carries the descriptor number of tx_, so tx_ must stay open while a table lists
    // it.
    UdpDestination To(const UdpSocket& rx) { return {tx_.fd(), Loopback4(rx.LocalPort())}; }
    // Datagrams waiting on rx (drains them).
    int Pending(UdpSocket& rx)
    {
        // The sleep gives datagrams time to arrive, which matters most where a test expects 0. Any
        // negative status ends the count, and an empty datagram would count as one.
        int n = 0;
        uint8_t b[kSlotBytes];
        ::usleep(20000);
        while (rx.ReceiveFrom(b, sizeof b, nullptr) >= 0)
            ++n;
        return n;
    }

    // Members are destroyed in reverse order, so the table goes before the sockets whose
    // descriptors it lists.
    UdpSocket tx_, rxA_, rxB_;
    UdpSendTable table_;
};

TEST_F(SendTableTest, EveryDestinationGetsOneCopyAndRepublishingReplaces)
{
    const uint8_t d[20] = {0x80, 0x60};
    const UdpDestination two[] = {To(rxA_), To(rxB_)};
    table_.Publish(two, 2, false);
    EXPECT_EQ(2, table_.Count());
    EXPECT_EQ(2, table_.SendAll(d, 20, true));
    EXPECT_EQ(1, Pending(rxA_));
    EXPECT_EQ(1, Pending(rxB_));

    // two + 1 points at the second entry, so the new table holds rxB_ alone; had Publish appended,
    // rxA_ would get another copy.
    table_.Publish(two + 1, 1, false);
    EXPECT_EQ(1, table_.SendAll(d, 20, true));
    EXPECT_EQ(0, Pending(rxA_));
    EXPECT_EQ(1, Pending(rxB_));
    // The counter adds up datagrams across both tables: 2 + 1 = 3.
    EXPECT_EQ(3u, table_.counters.sent.load());

    table_.Clear();
    EXPECT_EQ(0, table_.SendAll(d, 20, true));
}

TEST_F(SendTableTest, ClosedStateSendsOnlyWhenTheTableSaysAlways)
{
    const uint8_t d[12] = {0x80};
    const UdpDestination one[] = {To(rxA_)};
    // The last argument of Publish is the "always" flag and the last of SendAll says whether the
    // state is open; with both false nothing is sent.
    table_.Publish(one, 1, false);
    EXPECT_EQ(0, table_.SendAll(d, 12, false));
    table_.Publish(one, 1, true);
    EXPECT_EQ(1, table_.SendAll(d, 12, false));
    // One datagram, not two: the first SendAll really sent nothing.
    EXPECT_EQ(1, Pending(rxA_));
}

TEST_F(SendTableTest, BadLengthsAndEntriesAreRefusedAndCounted)
{
    const uint8_t d[12] = {0x80};
    UdpDestination list[UdpSendTable::kMaxDestinations + 7];
    for (auto& e : list)
        e = To(rxA_);
    list[0].fd = -1;  // skipped
    list[1].to = {};  // skipped
    table_.Publish(list, UdpSendTable::kMaxDestinations + 7, false);
    // The limit applies to positions in the list. The last 7 entries count as overflow even though
    // the two skipped ones leave room, so the table ends up 2 short of its maximum.
    EXPECT_EQ(7u, table_.counters.overflow.load());
    EXPECT_EQ(UdpSendTable::kMaxDestinations - 2, table_.Count());

    // A null packet, a negative length and one past the UDP maximum each return 0 and add one to
    // refused, which makes the 3 below.
    EXPECT_EQ(0, table_.SendAll(nullptr, 12, true));
    EXPECT_EQ(0, table_.SendAll(d, -1, true));
    EXPECT_EQ(0, table_.SendAll(d, net::kMaxUdpPayload + 1, true));
    EXPECT_EQ(3u, table_.counters.refused.load());
}

}  // namespace

}  // namespace udp_socket_test
