// CLiveLib's UDP media transport with real loopback sockets. The worker is stopped and each test
// calls readPendingDatagrams itself, so every tick is deterministic; the engine's receive call
// is replaced by a recorder whose result each test scripts (the real receiver is used where the
// receiver's own answer matters).
#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <thread>
#include <vector>

#include <QSignalSpy>

#include "clivelib.h"
#include "l16_engine.h"
#include "livelib.h"
#include "qos/qos.h"
#include "recording_engine.h"
#include "timerthread.h"
#include "traffic_class.h"

namespace transport_test {

using net::SocketAddress;
using net::UdpShareMode;
using net::UdpSocket;

namespace {

// What the engine's receive call saw, and what it answers.
std::vector<std::vector<uint8_t>> g_received;
// A test may script this with a lambda that captures its own locals, so SetUp clears it before the
// next test runs. Left empty, it stands for the answer 0.
std::function<int32_t(const uint8_t*, int32_t)> g_result;

// The bytes are copied, so a test can still compare them after the tick is over. A poll with
// length 0 is recorded too, as an empty entry.
int32_t RecordingRcvUdp(EngineHandle*, const uint8_t* data, int32_t length)
{
    g_received.emplace_back(data, data + length);
    // Calling an empty std::function would throw, so the recorder answers 0 when the test has set
    // no script.
    return g_result ? g_result(data, length) : 0;
}

// The byte a test puts into each datagram to tell the senders apart (the SSRC's first byte).
constexpr int kSourceByte = 8;
// The byte that numbers datagrams.
constexpr int kIndexByte = 2;

// Each header byte is written only if the length covers it, so the size table can ask for 0, 1 or
// 11 bytes. The bytes not set here stay zero, which makes Rtp(12, 0) exactly 80 followed by eleven
// zeros, the reply that the pacing test expects.
std::vector<uint8_t> Rtp(int length, uint8_t source, uint8_t index = 0)
{
    std::vector<uint8_t> d(size_t(length), 0);
    if (length > 0)
        d[0] = 0x80;
    if (length > kIndexByte)
        d[kIndexByte] = index;
    if (length > kSourceByte)
        d[kSourceByte] = source;
    // The payload depends on the position, so a cut or shifted datagram fails the comparison: byte
    // 12 is 156, byte 13 is 169, and byte 20 is 260 cut to 4.
    for (int i = 12; i < length; ++i)
        d[size_t(i)] = uint8_t(i * 13);
    return d;
}

// The host is given in host byte order, as INADDR_LOOPBACK is (0x7F000001). Port 0 lets the kernel
// choose a free port, which is then read back with LocalPort.
SocketAddress Loopback(uint16_t port, uint32_t host = INADDR_LOOPBACK)
{
    return SocketAddress::Ipv4(host, port);
}

// A peer on the test's side of the wire.
struct Peer {
    UdpSocket socket;
    explicit Peer(uint32_t host = INADDR_LOOPBACK)
    {
        // EXPECT and not ASSERT, because the fatal form returns from the function and cannot be
        // used in a constructor.
        EXPECT_EQ(net::kUdpOk, socket.Open(Loopback(0, host), UdpShareMode::kDontShareAddress));
        // Floods need room on both sides.
        int size = 4 << 20;
        // The kernel may grant less than the 4 MiB asked for, so the flood test reads how many
        // datagrams really came in and does not rely on 1000.
        setsockopt(socket.fd(), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        socket.SetSendBufferSize(size);
    }
    uint16_t port() const { return socket.LocalPort(); }
    void Send(const std::vector<uint8_t>& d, uint16_t to)
    {
        // A failed ASSERT leaves only this method, and the calling test goes on. The size is
        // compared because a datagram must go out whole; for an empty one the expected result is
        // 0.
        ASSERT_EQ(int(d.size()), socket.SendTo(d.data(), int(d.size()), Loopback(to)));
    }
    // Every datagram that arrives within ms (each wait restarts on arrival).
    std::vector<std::vector<uint8_t>> Collect(int ms = 50)
    {
        std::vector<std::vector<uint8_t>> out;
        pollfd p{socket.fd(), POLLIN, 0};
        uint8_t b[4096];
        // The loop ends at the first pause of ms milliseconds or at a failed receive. A call
        // therefore lasts at least ms beyond the last datagram, and an expectation of zero
        // datagrams costs that full wait.
        while (::poll(&p, 1, ms) == 1) {
            SocketAddress from;
            const int n = socket.ReceiveFrom(b, sizeof b, &from);
            if (n < 0)
                break;
            out.emplace_back(b, b + n);
            senders.push_back(from);
        }
        return out;
    }
    // Grows over all Collect calls of this peer, one address per datagram in order of arrival; it
    // is not cleared between calls.
    std::vector<SocketAddress> senders;
};

// Each test gets a fresh CLiveLib whose engine is a recorder and whose worker thread has ended. A
// test sends from a Peer, calls Tick, and then checks g_received, g_engineCalls, the counters and
// the signals. The recorders are globals, so SetUp must empty them.
class TransportTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_engineCalls.clear();
        g_received.clear();
        g_result = nullptr;
        lib_ = std::make_unique<CLiveLib>();
        // Deterministic ticks: the worker stays (its mutex is the worker mutex) but never runs.
        lib_->workerThread->stop();
        // Without the wait, a tick still under way on the worker could take datagrams that the
        // test means to read with its own call.
        lib_->workerThread->wait();
        // Installed before StartEngine below, so that starting the engine already goes to the
        // recorder.
        lib_->SetEngineCalls(RecordingEngineCalls());
        lib_->rcvUdp = RecordingRcvUdp;
        lib_->bindAddress4 = QHostAddress(QStringLiteral("127.0.0.1"));
        lib_->bindAddress6 = QHostAddress(QStringLiteral("::1"));
        lib_->localAddressSource = [] { return QList<QHostAddress>{QHostAddress("127.0.0.1")}; };
        StationProfile p;
        ClearStationProfile(&p, 0);
        p.protocol = kProtocolRtp;
        p.codec = kCodecL16;
        p.channels = 2;
        p.sampleRate = 48000;
        lib_->NewProfile(&p);
        lib_->StartEngine(0);
        // Starting must leave the busy flag released, or the tests would begin with an engine that
        // looks occupied.
        ASSERT_FALSE(lib_->engineBusy.busy.load());
        // Forgets the calls made by the start itself, so that Recorded finds only what the test
        // caused.
        g_engineCalls.clear();
    }
    void TearDown() override { lib_.reset(); }

    // A listening socket on loopback (no peers yet), as ":port" opens it.
    UdpSocketEntry* Listen()
    {
        // Port 0 takes any free port, so tests do not collide with each other or with other
        // programs; PortOf gives the port the peer must send to.
        UdpSocketEntry* e =
            lib_->AddMediaSocket(QHostAddress("127.0.0.1"), 0, 0, UdpShareMode::kDontShareAddress);
        EXPECT_NE(nullptr, e);
        return e;
    }
    static uint16_t PortOf(const UdpSocketEntry* e) { return e->socket->LocalPort(); }
    // Loopback delivery is all but immediate; the pause only makes it certain.
    void Tick()
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        lib_->readPendingDatagrams();
    }
    bool Recorded(const std::string& call) const
    {
        // The whole text must match, arguments included, as in "param 14=1". How often or in what
        // order the calls came is not checked.
        return std::find(g_engineCalls.begin(), g_engineCalls.end(), call) != g_engineCalls.end();
    }

    std::unique_ptr<CLiveLib> lib_;
};

// --- the edge cases of the transport, one table ---

struct EdgeCase {
    // Becomes the suffix of the test's name, so it must be unique in its table and hold only
    // letters, digits and underscores.
    const char* name;
    void (*run)(TransportTest* t, CLiveLib* lib);
};

// The using declarations make the protected helpers public, since the cases are free functions and
// could not call them otherwise.
class TransportEdgeCases : public TransportTest, public testing::WithParamInterface<EdgeCase> {
public:
    using TransportTest::Listen;
    using TransportTest::PortOf;
    using TransportTest::Recorded;
    using TransportTest::Tick;
};

void TwelveBytesReachTheEngineWhileIdle(TransportTest* tt, CLiveLib* lib)
{
    // The cast holds because the only caller, the Holds test below, passes a TransportEdgeCases
    // object as the base pointer.
    auto* t = static_cast<TransportEdgeCases*>(tt);
    UdpSocketEntry* e = t->Listen();
    Peer peer;
    peer.Send(Rtp(12, 1), t->PortOf(e));
    t->Tick();
    ASSERT_EQ(1u, g_received.size());
    EXPECT_EQ(12u, g_received[0].size());
}

// The counterpart of the 12-byte case: with no microphone, no learning and no call, a datagram of
// this size is dropped before the engine's receive call and counted.
void HundredBytesAreDroppedWhileIdle(TransportTest* tt, CLiveLib* lib)
{
    auto* t = static_cast<TransportEdgeCases*>(tt);
    UdpSocketEntry* e = t->Listen();
    Peer peer;
    peer.Send(Rtp(100, 1), t->PortOf(e));
    t->Tick();
    EXPECT_TRUE(g_received.empty());
    EXPECT_EQ(1u, lib->transportCounters.dropped.load());
}

void FirstPeerIsLearnedLockedAndReported(TransportTest* tt, CLiveLib* lib)
{
    auto* t = static_cast<TransportEdgeCases*>(tt);
    // The spy must exist before the tick, as it records only signals sent after its creation.
    // Argument 0 is the text and argument 1 the code.
    QSignalSpy calls(lib, &CLiveLib::UpdateCall);
    UdpSocketEntry* e = t->Listen();
    lib->peerLearning = true;
    lib->callState = 9;
    // Any value but 0 will do: it shows that learning the peer resets the time.
    lib->connectionTime = 1234;
    Peer peer;
    peer.Send(Rtp(100, 1), t->PortOf(e));
    t->Tick();
    ASSERT_EQ(1u, e->peers.size());
    EXPECT_EQ(QHostAddress("127.0.0.1"), e->peers[0].address);
    EXPECT_EQ(peer.port(), e->peers[0].port);
    EXPECT_TRUE(t->Recorded("param 14=1"));
    EXPECT_EQ(10, lib->callState.load());
    EXPECT_EQ(0, lib->connectionTime.load());
    ASSERT_EQ(1, calls.size());
    EXPECT_EQ(QStringLiteral("127.0.0.1"), calls[0][0].toString());
    EXPECT_EQ(19, calls[0][1].toInt());
    // The learned peer now gets the engine's packets.
    const uint8_t packet[20] = {0x80, 0x0B};
    // Works without setting the state here, because learning has just moved it from 9 to 10, the
    // state in which packets go out.
    lib->SendDatagram(packet, 20);
    EXPECT_EQ(1u, peer.Collect().size());
}

void SecondSenderGetsPacedReplies(TransportTest* tt, CLiveLib* lib)
{
    auto* t = static_cast<TransportEdgeCases*>(tt);
    UdpSocketEntry* e = t->Listen();
    lib->peerLearning = true;
    Peer first, second;
    // Two entries make the rule visible that a foreign sender gets one reply for each peer of the
    // socket. They are added by hand, so the case does not depend on learning, and nothing has to
    // listen on the second port.
    ASSERT_TRUE(lib->AddPeer(e, QHostAddress("127.0.0.1"), first.port()));
    ASSERT_TRUE(lib->AddPeer(e, QHostAddress("127.0.0.1"), first.port() + 1));
    // The receiver is locked on source 1: source 2 is another sender.
    g_result = [](const uint8_t* d, int32_t) { return d[kSourceByte] == 2 ? 5 : 0; };
    const uint16_t to = t->PortOf(e);
    // Runs one tick, checks each reply byte by byte and returns how many reached the second
    // sender. Collect empties the socket, so every step counts only its own replies.
    auto replies = [&] {
        t->Tick();
        const auto got = second.Collect(20);
        for (const auto& r : got)
            EXPECT_EQ(Rtp(12, 0), r);  // 80 00 .. 00
        return int(got.size());
    };

    // The first foreign datagram is answered at once: 2 peers give 2 replies. The next is not, nor
    // is one after 5 datagrams from the first sender. One more makes 6, and the 5 and the 1 add up
    // across the unanswered attempt between them. The total is 2 + 2 = 4.
    second.Send(Rtp(100, 2), to);
    EXPECT_EQ(2, replies()) << "one reply per peer";
    second.Send(Rtp(100, 2), to);
    EXPECT_EQ(0, replies());
    for (int i = 0; i < 5; ++i)
        first.Send(Rtp(100, 1, uint8_t(i)), to);
    second.Send(Rtp(100, 2), to);
    EXPECT_EQ(0, replies()) << "five other datagrams are not enough";
    first.Send(Rtp(100, 1), to);
    second.Send(Rtp(100, 2), to);
    EXPECT_EQ(2, replies()) << "the sixth other datagram allows the next reply";
    EXPECT_EQ(4u, lib->transportCounters.replies.load());
}

void TwentyInOneTickKeepTheLastSixteenInOrder(TransportTest* tt, CLiveLib* lib)
{
    auto* t = static_cast<TransportEdgeCases*>(tt);
    UdpSocketEntry* e = t->Listen();
    // Lets 100-byte datagrams through, which would be dropped while idle, so that only the ring
    // decides what is lost.
    lib->micLive = true;
    Peer peer;
    for (int i = 0; i < 20; ++i)
        peer.Send(Rtp(100, 1, uint8_t(i)), t->PortOf(e));
    t->Tick();
    // Of the numbers 0 to 19, the ring of 16 gives up the oldest four: entry 0 holds number 4,
    // entry 15 holds number 19, and the overwritten counter shows 4.
    ASSERT_EQ(16u, g_received.size());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(i + 4, g_received[size_t(i)][kIndexByte]);
    EXPECT_EQ(4u, lib->transportCounters.overwritten.load());
}

void TwoLocalAddressesGiveTwoSockets(TransportTest* tt, CLiveLib* lib)
{
    lib->localAddressSource = [] {
        return QList<QHostAddress>{QHostAddress("127.0.0.1"), QHostAddress("127.0.0.2")};
    };
    Peer remote;
    lib->peerPort = remote.port();
    ASSERT_EQ(QString(), lib->OpenUdpSockets({QHostAddress("127.0.0.1")}, 0));
    ASSERT_EQ(2u, lib->mediaSockets.size());
    EXPECT_EQ(0x7F000001u,
              QHostAddress(lib->mediaSockets[0]->socket->LocalAddress().sa()).toIPv4Address());
    EXPECT_EQ(0x7F000002u,
              QHostAddress(lib->mediaSockets[1]->socket->LocalAddress().sa()).toIPv4Address());
    for (const auto& entry : lib->mediaSockets) {
        ASSERT_EQ(1u, entry->peers.size());
        EXPECT_EQ(remote.port(), entry->peers[0].port);
    }
    lib->callState = 10;
    const uint8_t packet[20] = {0x80, 0x0B};
    lib->SendDatagram(packet, 20);
    // One SendDatagram leaves through both sockets, so the remote gets the packet twice, from two
    // different source addresses.
    EXPECT_EQ(2u, remote.Collect().size());
    ASSERT_EQ(2u, remote.senders.size());
    EXPECT_NE(remote.senders[0], remote.senders[1]);
}

TEST_P(TransportEdgeCases, Holds)
{
    // A fatal ASSERT in a case function returns from that function only. That is enough, because
    // nothing follows the call here.
    GetParam().run(this, lib_.get());
}

const EdgeCase kEdgeCases[] = {
    {"twelve_bytes_idle_reach_engine", TwelveBytesReachTheEngineWhileIdle},
    {"hundred_bytes_idle_dropped", HundredBytesAreDroppedWhileIdle},
    {"first_peer_lock_and_code_19", FirstPeerIsLearnedLockedAndReported},
    {"second_sender_reply_pacing", SecondSenderGetsPacedReplies},
    {"twenty_in_one_tick_last_16_in_order", TwentyInOneTickKeepTheLastSixteenInOrder},
    {"two_local_addresses_two_sockets", TwoLocalAddressesGiveTwoSockets},
};
INSTANTIATE_TEST_SUITE_P(Table,
                         TransportEdgeCases,
                         testing::ValuesIn(kEdgeCases),
                         [](const auto& i) { return std::string(i.param.name); });

// --- bad input ---

struct SizeCase {
    const char* name;
    int size;
    // False covers two different outcomes: an empty datagram, which is not counted as too long,
    // and one above the slot size, which is.
    bool delivered;
};

class TransportSizes : public TransportTest, public testing::WithParamInterface<SizeCase> {};

TEST_P(TransportSizes, WholeOrDroppedAndCounted)
{
    const SizeCase& c = GetParam();
    UdpSocketEntry* e = Listen();
    // With the microphone live the idle rule does not apply, so the size alone decides the
    // outcome.
    lib_->micLive = true;
    Peer peer;
    const std::vector<uint8_t> d = Rtp(c.size, 1);
    peer.Send(d, PortOf(e));
    Tick();
    if (c.delivered) {
        ASSERT_EQ(1u, g_received.size());
        EXPECT_EQ(d, g_received[0]);  // intact, never cut
    } else {
        EXPECT_TRUE(g_received.empty());
        EXPECT_EQ(c.size > kDatagramSlotBytes ? 1u : 0u, lib_->transportCounters.tooLong.load());
    }
}

// The cases sit on both sides of the slot limit: 2048 passes and 2049 does not. 65507 is what IPv4
// leaves for data: 65535 less 20 bytes of IP header and 8 of UDP header.
const SizeCase kSizeCases[] = {
    {"empty", 0, false},
    {"one_byte", 1, true},
    {"eleven_bytes", 11, true},
    {"twelve_bytes", 12, true},
    {"peer_maximum_2012", 2012, true},
    {"receiver_maximum_2047", 2047, true},
    {"slot_size_2048", 2048, true},
    {"one_past_slot_2049", 2049, false},
    {"largest_udp_65507", 65507, false},
};
INSTANTIATE_TEST_SUITE_P(Table, TransportSizes, testing::ValuesIn(kSizeCases), [](const auto& i) {
    return std::string(i.param.name);
});

// All 1000 datagrams wait in the socket for a single tick, which must drain them and hand on only
// the newest 16. Order and counters are checked in a way that holds even if the kernel drops some
// on the way.
TEST_F(TransportTest, FloodOfOneTickKeepsTheNewestSixteenInOrder)
{
    UdpSocketEntry* e = Listen();
    int size = 4 << 20;
    // The library's own socket needs the larger buffer as well, since the whole flood queues there
    // before the tick.
    setsockopt(e->socket->fd(), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    lib_->micLive = true;
    Peer peer;
    for (int i = 0; i < 1000; ++i) {
        std::vector<uint8_t> d = Rtp(60, 1);
        // One index byte could count only to 255, so the number takes two payload bytes, high byte
        // first: 999 is stored as 3 and 231, and 3 * 256 + 231 = 999.
        d[12] = uint8_t(i >> 8);
        d[13] = uint8_t(i);
        peer.Send(d, PortOf(e));
    }
    Tick();
    ASSERT_EQ(16u, g_received.size());
    const auto number = [](const std::vector<uint8_t>& d) { return (d[12] << 8) | d[13]; };
    for (size_t i = 1; i < g_received.size(); ++i)
        EXPECT_LT(number(g_received[i - 1]), number(g_received[i]));
    const uint64_t received = lib_->transportCounters.received.load();
    // What was received and not handed on must have been overwritten: with all 1000 received, that
    // is 984.
    EXPECT_EQ(received - 16, lib_->transportCounters.overwritten.load());
    // The kernel kept them all, so the last one processed is the last one sent.
    if (received == 1000) {
        EXPECT_EQ(999, number(g_received.back()));
    }
}

TEST_F(TransportTest, ManySourcePortsStayWithinThePeerBound)
{
    UdpSocketEntry* e = Listen();
    lib_->peerLearning = true;
    // The peers stay open until the end, so the kernel cannot give the same port out twice and
    // there are 40 distinct senders.
    std::vector<std::unique_ptr<Peer>> peers;
    for (int i = 0; i < 40; ++i) {
        peers.push_back(std::make_unique<Peer>());
        peers.back()->Send(Rtp(100, 1), PortOf(e));
        if (i % 10 == 9)
            Tick();  // within one tick the ring keeps only 16
    }
    // The first senders fill the peer list up to its bound, and each later one is refused and
    // counted. The send table must hold exactly the accepted peers.
    EXPECT_EQ(size_t(kMaxPeersPerSocket), e->peers.size());
    EXPECT_EQ(40u - kMaxPeersPerSocket, lib_->transportCounters.peersRefused.load());
    EXPECT_EQ(kMaxPeersPerSocket, lib_->sendTable.Count());
}

// --- the send path ---

TEST_F(TransportTest, SendsOnlyWhenConnectedExceptForTheOwnProtocol)
{
    Peer remote;
    lib_->peerPort = remote.port();
    ASSERT_EQ(QString(), lib_->OpenUdpSockets({QHostAddress("127.0.0.1")}, 0));
    const uint8_t packet[12] = {0x80};
    lib_->callState = 9;
    lib_->SendDatagram(packet, 12);
    // Collect empties the socket at each step, so each expectation counts only the packet sent
    // just before it.
    EXPECT_EQ(0u, remote.Collect().size());
    lib_->callState = 10;
    // Goes in through the engine's send callback this time, to show that this way also ends at the
    // socket.
    EngineSendPacket(packet, 12, lib_->Config());
    EXPECT_EQ(1u, remote.Collect().size());

    // Protocol 37 sends in every state; the table learns it when it is rebuilt.
    lib_->config.protocol = kProtocolOrva;
    lib_->PublishSendTable();
    // A state that is neither 9 nor 10, so a packet that arrives can only be due to the protocol.
    lib_->callState = 3;
    lib_->SendDatagram(packet, 12);
    EXPECT_EQ(1u, remote.Collect().size());
}

TEST_F(TransportTest, SendingNeverWaitsForTheWorkerMutex)
{
    Peer remote;
    lib_->peerPort = remote.port();
    ASSERT_EQ(QString(), lib_->OpenUdpSockets({QHostAddress("127.0.0.1")}, 0));
    lib_->callState = 10;
    // Another thread holds the worker mutex (as the GUI does while hang-up joins the threads).
    std::atomic<bool> held{false}, release{false};
    // The lock must be held by another thread: the worker mutex is recursive, so this thread could
    // lock it twice and the test would prove nothing.
    std::thread holder([&] {
        lib_->WorkerMutex()->lock();
        held = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        lib_->WorkerMutex()->unlock();
    });
    // Sending may begin only once the mutex is really held, or the sends could slip through before
    // the lock.
    while (!held)
        std::this_thread::yield();
    const uint8_t packet[12] = {0x80};
    for (int i = 0; i < 3; ++i)
        lib_->SendDatagram(packet, 12);
    // Set only after the three sends. If one of them waited for the mutex, this line would never
    // be reached and the test would hang.
    release = true;
    holder.join();
    EXPECT_EQ(3u, remote.Collect().size());
}

// --- opening, port search, reopening ---

TEST_F(TransportTest, PortSearchStepsByTwoAndEndsWithAText)
{
    UdpSocket holder;
    ASSERT_EQ(net::kUdpOk, holder.Open(Loopback(0), UdpShareMode::kDontShareAddress));
    const int held = holder.LocalPort();
    // Leaves room for at least one step of two below the end of the port range: from 65533 the
    // next port is 65535.
    ASSERT_LT(held, 65534);
    lib_->peerPort = 9;
    ASSERT_EQ(QString(), lib_->OpenUdpSockets({QHostAddress("127.0.0.1")}, held));
    const int got = lib_->mediaSockets[0]->socket->LocalPort();
    // Only the direction and the even distance are checked, because held + 2 may itself be taken
    // by another program.
    EXPECT_GT(got, held);
    EXPECT_EQ(0, (got - held) % 2);

    lib_->CloseUdpSockets();
    UdpSocket h1, h2;  // held by us, or by someone else already
    // The results are not checked: whether the open succeeds or fails because the port is in use,
    // the port is taken. The search tries 65533 and 65535, the next step would pass the end of the
    // range, and the error text comes back with no socket left open.
    h1.Open(Loopback(65533), UdpShareMode::kDontShareAddress);
    h2.Open(Loopback(65535), UdpShareMode::kDontShareAddress);
    EXPECT_EQ(QStringLiteral("Can not open a local port"),
              lib_->OpenUdpSockets({QHostAddress("127.0.0.1")}, 65533));
    EXPECT_TRUE(lib_->mediaSockets.empty());
}

TEST_F(TransportTest, ReopenBuildsOneSocketAtTheProbePortAndCloseReports51)
{
    QSignalSpy calls(lib_.get(), &CLiveLib::UpdateCall);
    Peer remote;
    UdpSocket probe;
    // Opened only to learn a port that is free, then closed so that the library can bind it.
    ASSERT_EQ(net::kUdpOk, probe.Open(Loopback(0), UdpShareMode::kDontShareAddress));
    lib_->probePort = probe.LocalPort();
    probe.Close();
    lib_->peerAddress = QHostAddress("127.0.0.1");
    lib_->peerPort = remote.port();
    ASSERT_EQ(QString(), lib_->ReopenUdpSockets(true));
    ASSERT_EQ(1u, lib_->mediaSockets.size());
    EXPECT_EQ(lib_->probePort, lib_->mediaSockets[0]->socket->LocalPort());
    ASSERT_EQ(1u, lib_->mediaSockets[0]->peers.size());
    EXPECT_EQ(remote.port(), lib_->mediaSockets[0]->peers[0].port);
    EXPECT_EQ(1, lib_->sendTable.Count());

    lib_->ReopenUdpSockets(false);
    EXPECT_TRUE(lib_->mediaSockets.empty());
    EXPECT_EQ(0, lib_->sendTable.Count());
    // The spy has watched both reopen calls, so one signal in total means that only one of them
    // reports.
    ASSERT_EQ(1, calls.size());
    EXPECT_EQ(51, calls[0][1].toInt());
}

TEST_F(TransportTest, ListeningOpensBothFamiliesOnOnePort)
{
    UdpSocket probe;
    ASSERT_EQ(net::kUdpOk, probe.Open(Loopback(0), UdpShareMode::kDontShareAddress));
    const int port = probe.LocalPort();
    probe.Close();
    UdpSocket v6;
    const bool haveIpv6 =
        v6.Open(SocketAddress::FromText("::1", 0), UdpShareMode::kDontShareAddress) == net::kUdpOk;
    v6.Close();
    // Both families must share the port, so a fixed number is needed and port 0 would not do. A
    // machine without IPv6 gives one socket, and that is accepted.
    EXPECT_EQ(haveIpv6 ? 2 : 1, lib_->OpenListeningSockets(port));
    for (const auto& e : lib_->mediaSockets) {
        EXPECT_EQ(port, e->socket->LocalPort());
        EXPECT_TRUE(e->peers.empty());
    }
    // Both held now: a second listener on that port gets nothing.
    EXPECT_EQ(0, lib_->OpenListeningSockets(port));
}

// --- QoS marks ---

struct QosCase {
    const char* name;
    int qos;
    int tos;  // what the receiver reads
};

class TransportQos : public TransportTest, public testing::WithParamInterface<QosCase> {};

// The mark each QoS value gives, read on the socket and by a loopback receiver, for IPv4 and
// (where the machine has it) IPv6; releasing clears it.
TEST_P(TransportQos, ReceiverReadsTheMarkAndReleaseClearsIt)
{
    const QosCase& c = GetParam();
    // Checks the mapping by itself first, so a wrong table entry can be told apart from a mark
    // that is lost on the way.
    EXPECT_EQ(c.tos, QosTrafficClass(c.qos));
    std::vector<const char*> families = {"127.0.0.1"};
    {
        UdpSocket v6;
        if (v6.Open(SocketAddress::FromText("::1", 0), UdpShareMode::kDontShareAddress) ==
            net::kUdpOk)
            families.push_back("::1");
    }
    for (const char* loopback : families) {
        SCOPED_TRACE(loopback);
        const SocketAddress any = SocketAddress::FromText(loopback, 0);
        UdpSocket rx;
        ASSERT_EQ(net::kUdpOk, rx.Open(any, UdpShareMode::kDontShareAddress));
        // The receiver must ask for the mark before the packet arrives, since the kernel passes it
        // along only for sockets that have this option set. Each family has its own option.
        const int one = 1;
        if (any.family() == AF_INET)
            ASSERT_EQ(0, setsockopt(rx.fd(), IPPROTO_IP, IP_RECVTOS, &one, sizeof one));
        else
            ASSERT_EQ(0, setsockopt(rx.fd(), IPPROTO_IPV6, IPV6_RECVTCLASS, &one, sizeof one));

        // Set before the sockets are opened, because the mark is read from the new socket right
        // after that.
        lib_->config.qos = uint8_t(c.qos);
        lib_->peerPort = rx.LocalPort();
        ASSERT_EQ(QString(), lib_->OpenUdpSockets({QHostAddress(QString(loopback))}, 0));
        ASSERT_EQ(1u, lib_->mediaSockets.size());
        int tos = -1;
        ASSERT_EQ(net::kUdpOk, lib_->mediaSockets[0]->socket->TrafficClass(&tos));
        EXPECT_EQ(c.tos, tos);
        lib_->callState = 10;
        const uint8_t packet[12] = {0x80};
        lib_->SendDatagram(packet, 12);
        EXPECT_EQ(c.tos, ReceivedTrafficClass(rx.fd(), any.family()));

        // The socket stays open and only its mark goes, so the next packet on the same socket must
        // arrive with 0.
        QosRelease(lib_.get());
        ASSERT_EQ(net::kUdpOk, lib_->mediaSockets[0]->socket->TrafficClass(&tos));
        EXPECT_EQ(0, tos);
        lib_->SendDatagram(packet, 12);
        EXPECT_EQ(0, ReceivedTrafficClass(rx.fd(), any.family()));
        // The next family expects exactly one media socket, so this one must be gone first.
        lib_->CloseUdpSockets();
    }
}

// The upper six bits of the mark are the DSCP: 0xA0 gives 40 and 0xE0 gives 56. Two different QoS
// values share 0xA0.
const QosCase kQosCases[] = {
    {"audio_video_0x40", 0x40, 0xA0},
    {"excellent_effort_0x2E", 0x2E, 0xA0},
    {"voice_0x80", 0x80, 0xE0},
    {"none_0", 0, 0x00},
};
INSTANTIATE_TEST_SUITE_P(Table, TransportQos, testing::ValuesIn(kQosCases), [](const auto& i) {
    return std::string(i.param.name);
});

// --- the worker's other paths ---

TEST_F(TransportTest, EngineOwnedTransportsArePolledUntilTheyAnswer)
{
    lib_->config.protocol = kProtocolSrtReceive;
    lib_->callState = 10;
    int polls = 0;
    // There is no datagram here: the engine is called with length 0, again and again within one
    // tick. The answers are 0, 0 and 2, so a single readPendingDatagrams makes three polls, and
    // the 2 leads to resetReceive.
    g_result = [&](const uint8_t*, int32_t length) {
        EXPECT_EQ(0, length);
        return ++polls < 3 ? 0 : 2;  // two empty results, then "reset wanted"
    };
    lib_->readPendingDatagrams();
    EXPECT_EQ(3, polls);
    EXPECT_TRUE(Recorded("resetReceive"));
    EXPECT_FALSE(lib_->engineBusy.busy.load());

    lib_->callState = 0;
    lib_->readPendingDatagrams();
    // Still 3: in state 0 the engine is not polled at all.
    EXPECT_EQ(3, polls);
}

TEST_F(TransportTest, EndOfStreamOfTheOwnProtocolReportsIdle)
{
    QSignalSpy calls(lib_.get(), &CLiveLib::UpdateCall);
    lib_->config.protocol = kProtocolOrva;
    UdpSocketEntry* e = Listen();
    // The answer 1 is the end of the stream, which must reach the GUI as exactly one UpdateCall
    // with code 0.
    g_result = [](const uint8_t*, int32_t) { return 1; };
    Peer peer;
    peer.Send(Rtp(100, 1), PortOf(e));
    Tick();
    ASSERT_EQ(1, calls.size());
    EXPECT_EQ(0, calls[0][1].toInt());
}

// A stream that arrives but never decodes (the receiver stays in state 4, "nothing received",
// while the datagrams keep coming): its peer is announced once and kept while it sends, the
// state is shown once, and the peer is forgotten once it stops sending.
TEST_F(TransportTest, UndecodableStreamAnnouncesItsPeerOnceAndKeepsItWhileItSends)
{
    QSignalSpy calls(lib_.get(), &CLiveLib::UpdateCall);
    UdpSocketEntry* e = Listen();
    lib_->peerLearning = true;
    lib_->callState = 9;
    // A global that outlives the library object, so it is set back at the end to keep it from
    // reaching the next test.
    audioRunning.store(true);
    lib_->config.state.store(kRxReset);
    Peer peer;
    // Four seconds of 100 ms polls, a datagram in each; the no-receive state comes after one.
    for (int poll = 0; poll < 40; ++poll) {
        // Each pass stands for one 100 ms poll of the GUI but takes only the few milliseconds of
        // Tick. The state changes in pass 10, about one second in on that scale, and 29 more
        // passes follow in which nothing may be announced again.
        peer.Send(Rtp(100, 1, uint8_t(poll)), PortOf(e));
        Tick();
        if (poll == 10)
            lib_->config.state.store(kRxNoReceive);
        lib_->UpdateLed(false);
    }
    std::vector<int> codes;
    for (const QList<QVariant>& c : calls)
        codes.push_back(c[1].toInt());
    EXPECT_EQ(1, std::count(codes.begin(), codes.end(), 19));
    EXPECT_EQ(1, std::count(codes.begin(), codes.end(), int(kCodeShowText)));
    EXPECT_EQ(1u, e->peers.size());
    EXPECT_EQ(10, lib_->callState.load());
    // No reset while datagrams still come in, although the state says that nothing is received.
    EXPECT_FALSE(Recorded("resetReceive"));

    // The peer stops: within a few polls it is forgotten and the receiver lets go of it.
    for (int poll = 0; poll < 10; ++poll)
        lib_->UpdateLed(false);
    // Forgetting the peer also takes the call back from 10 to 9, the state in which the test began
    // to learn.
    EXPECT_TRUE(e->peers.empty());
    EXPECT_EQ(9, lib_->callState.load());
    EXPECT_TRUE(Recorded("resetReceive"));
    audioRunning.store(false);
}

TEST_F(TransportTest, WithoutAnEngineDatagramsAreDrainedAndDropped)
{
    UdpSocketEntry* e = Listen();
    lib_->StopEngine();
    // Rules out the idle rule as the reason for the drop. Only the missing engine is left, and it
    // must stop the 12-byte datagram too.
    lib_->micLive = true;
    Peer peer;
    peer.Send(Rtp(12, 1), PortOf(e));
    peer.Send(Rtp(100, 1), PortOf(e));
    Tick();
    EXPECT_TRUE(g_received.empty());
    EXPECT_EQ(2u, lib_->transportCounters.dropped.load());
    uint8_t b[16];
    // An empty socket proves that the datagrams were read and thrown away, and not left in the
    // kernel's queue.
    EXPECT_EQ(net::kUdpWouldBlock, e->socket->ReceiveFrom(b, sizeof b, nullptr));
}

// The real receiver behind the transport: a 2012-byte datagram is accepted whole, a 2048-byte
// one reaches it and is refused there (above its 2047), a second source is told apart once the
// receiver is locked.
TEST_F(TransportTest, RealReceiverTakesPeerSizedDatagrams)
{
    // The old library is destroyed before the new one is made, so the two never exist at once. The
    // new object has none of the recorders from SetUp.
    lib_.reset();
    lib_ = std::make_unique<CLiveLib>();
    lib_->workerThread->stop();
    lib_->workerThread->wait();
    StartL16Engine(lib_.get());
    std::vector<int32_t> results;
    // The lambda below captures nothing and reaches the vector through this static pointer, which
    // is valid only while this test runs.
    static std::vector<int32_t>* s_results;
    s_results = &results;
    lib_->rcvUdp = [](EngineHandle* h, const uint8_t* d, int32_t n) {
        // The real answer is noted and also passed on, so the transport acts on it as in a running
        // call.
        const int32_t r = LiveLibRcvUDP(h, d, n);
        s_results->push_back(r);
        return r;
    };
    UdpSocketEntry* e = Listen();
    lib_->peerLearning = true;
    Peer peer, other;
    // Unlike Rtp above, this fills in the payload type and a full sequence number, high byte
    // first, because the real receiver reads the header. The timestamp is 0 and the four SSRC
    // bytes are equal.
    auto rtp = [](int length, uint16_t seq, uint8_t ssrc) {
        std::vector<uint8_t> d(size_t(length), 0x11);
        d[0] = 0x80;
        d[1] = 97;
        d[2] = uint8_t(seq >> 8);
        d[3] = uint8_t(seq);
        std::memset(&d[4], 0, 4);
        std::memset(&d[8], ssrc, 4);
        return d;
    };
    peer.Send(rtp(2012, 1, 0xA1), PortOf(e));
    // The first datagram gets a tick of its own, so the peer is learned and the receiver locked
    // before the second source appears.
    Tick();
    peer.Send(rtp(2048, 2, 0xA1), PortOf(e));
    other.Send(rtp(200, 7, 0xB2), PortOf(e));
    Tick();
    ASSERT_EQ(3u, results.size());
    EXPECT_EQ(0, results[0]);  // accepted whole
    EXPECT_EQ(3, results[1]);  // the receiver's "longer than 2047"
    EXPECT_EQ(5, results[2]);  // locked on the first source
    // Learning is still on, yet the second source is not added. It gets one reply, as the socket
    // has one peer.
    ASSERT_EQ(1u, e->peers.size());
    EXPECT_EQ(peer.port(), e->peers[0].port);
    EXPECT_EQ(1u, other.Collect().size());  // the 12-byte reply
}

}  // namespace

}  // namespace transport_test
