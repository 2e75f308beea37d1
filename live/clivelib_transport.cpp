// UDP media transport of CLiveLib: opening, closing and rebuilding the media sockets, the send
// path of the engine's packets, and the datagram worker's tick.
//
// Threads: readPendingDatagrams on the worker ("workerPending"); SendDatagram and
// EngineSendPacket on the engine's sending thread (encode worker, audio input thread) and on the
// GUI thread for stop packets; everything else on the GUI thread.
// Locks: the worker mutex guards the socket lists, the peer lists and the ring. The send path
// takes no lock at all: the GUI holds the worker mutex while hang-up joins the encode worker and
// the audio threads, so a sender that waited for it would never return. It walks the send table
// instead, which every change of sockets or peers republishes under the worker mutex.
// Engine: the tick enters the engine gate before it touches the engine and leaves it before it
// may rebuild the receive path (StartEngine closes the gate and waits for everyone inside).
#include <cstring>
#include <net/if.h>
#include <sys/socket.h>

#include <QNetworkAddressEntry>

#include "clivelib.h"
#include "qos/qos.h"
#include "timerthread.h"

namespace {

// Receiver results (LiveLibRcvUDP).
constexpr int32_t kRcvAccepted = 0;
constexpr int32_t kRcvEndOfStream = 1;
constexpr int32_t kRcvResetWanted = 2;
constexpr int32_t kRcvOtherSource = 5;

// Datagrams below this length pass to the engine even while nothing is live: stop packets (12
// bytes) and the short control datagrams of the protocols.
constexpr int32_t kShortDatagram = 24;
// After one reply to a second sender, this many other datagrams pass before the next one.
constexpr int32_t kReplyPause = 5;
// The engine-owned transports (42, 43) are polled with empty datagrams until they report
// something; a bound keeps a misbehaving engine from holding the tick.
constexpr int kMaxEmptyPolls = 64;

// Without an engine the tick only drains the sockets: after this many such ticks in a row (half
// a second at the 10 ms interval StopEngine sets) it runs every kIdleWorkerTickMs, until the
// next engine's creation sets its interval again. A gate closed for a rebuild is shorter.
constexpr int kTicksBeforeIdle = 50;
constexpr int32_t kWorkerTickMs = 10;
constexpr int32_t kIdleWorkerTickMs = 100;

// An RTP version-2 header without payload: what a second sender gets back.
const uint8_t kReply[12] = {0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

bool IsIpv6(const QHostAddress& a)
{
    return a.protocol() == QAbstractSocket::IPv6Protocol;
}

net::SocketAddress ToSocketAddress(const QHostAddress& a, int port)
{
    const uint16_t p = uint16_t(port >= 0 && port <= 65535 ? port : 0);
    if (a.protocol() == QAbstractSocket::IPv4Protocol)
        return net::SocketAddress::Ipv4(a.toIPv4Address(), p);
    if (IsIpv6(a)) {
        const Q_IPV6ADDR bytes = a.toIPv6Address();
        uint32_t scope = 0;
        const QString id = a.scopeId();
        if (!id.isEmpty()) {
            bool number = false;
            scope = id.toUInt(&number);
            if (!number)
                scope = if_nametoindex(id.toLatin1().constData());
        }
        return net::SocketAddress::Ipv6(bytes.c, p, scope);
    }
    return net::SocketAddress();
}

QHostAddress ToHostAddress(const net::SocketAddress& a)
{
    return a.family() != 0 ? QHostAddress(a.sa()) : QHostAddress();
}

// RAII for the worker mutex.
class WorkerLock {
public:
    explicit WorkerLock(CLiveLib* lib) : mutex_(lib->WorkerMutex()) { mutex_->lock(); }
    ~WorkerLock() { mutex_->unlock(); }
    WorkerLock(const WorkerLock&) = delete;
    WorkerLock& operator=(const WorkerLock&) = delete;

private:
    QRecursiveMutex* mutex_;
};

// The interface to join multicast groups on: the chosen one, unless it is the loopback or none,
// where the kernel's route to the group decides.
int MulticastInterfaceIndex(const QNetworkInterface& nic)
{
    if (!nic.isValid() || nic.flags().testFlag(QNetworkInterface::IsLoopBack))
        return 0;
    return nic.index() > 0 ? nic.index() : 0;
}

}  // namespace

QRecursiveMutex* CLiveLib::WorkerMutex()
{
    return workerThread != nullptr ? &workerThread->mutex : &fallbackMutex_;
}

void CLiveLib::udperror(QAbstractSocket::SocketError) {}

// --- opening and closing ---

int CLiveLib::CollectLocalAddresses()
{
    localAddresses.clear();
    if (localAddressSource) {
        localAddresses = localAddressSource();
    } else {
        const auto interfaces = QNetworkInterface::allInterfaces();
        for (const QNetworkInterface& nic : interfaces) {
            const auto flags = nic.flags();
            if (!flags.testFlag(QNetworkInterface::IsUp) ||
                !flags.testFlag(QNetworkInterface::IsRunning) ||
                flags.testFlag(QNetworkInterface::IsLoopBack))
                continue;
            bool ipv6Taken = false;
            for (const QNetworkAddressEntry& entry : nic.addressEntries()) {
                const QHostAddress ip = entry.ip();
                if (IsIpv6(ip)) {
                    if (!ipv6Taken)
                        localAddresses.append(ip);
                    ipv6Taken = true;
                } else if (ip.protocol() == QAbstractSocket::IPv4Protocol) {
                    localAddresses.append(ip);
                }
            }
        }
    }
    int ipv4 = 0;
    for (const QHostAddress& a : localAddresses)
        ipv4 += a.protocol() == QAbstractSocket::IPv4Protocol ? 1 : 0;
    return ipv4;
}

UdpSocketEntry* CLiveLib::AddMediaSocket(
    const QHostAddress& local, int port, int step, net::UdpShareMode mode, bool extra)
{
    WorkerLock lock(this);
    if (port < 0 || port > 65535)
        return nullptr;
    auto entry = std::make_unique<UdpSocketEntry>();
    entry->socket = std::make_unique<net::UdpSocket>();
    const net::SocketAddress at = ToSocketAddress(local, port);
    const int status =
        step > 0 ? entry->socket->OpenSearching(at, step, mode) : entry->socket->Open(at, mode);
    if (status != net::kUdpOk)
        return nullptr;
    // Room for every peer now: the worker adds learned peers and allocates nothing for them.
    entry->peers.reserve(size_t(kMaxPeersPerSocket));
    UdpSocketEntry* e = entry.get();
    (extra ? extraSockets : mediaSockets).push_back(std::move(entry));
    return e;
}

bool CLiveLib::AddPeer(UdpSocketEntry* entry, const QHostAddress& address, int port)
{
    WorkerLock lock(this);
    if (entry == nullptr || entry->socket == nullptr)
        return false;
    const net::SocketAddress to = ToSocketAddress(address, port);
    if (to.family() != entry->socket->family())
        return false;  // a socket sends to its own family only
    for (const UdpPeer& p : entry->peers) {
        if (p.socketAddress == to)
            return false;
    }
    if (entry->peers.size() >= size_t(kMaxPeersPerSocket)) {
        transportCounters.peersRefused.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    entry->peers.push_back(UdpPeer{address, port, to});
    PublishSendTable();
    return true;
}

void CLiveLib::RepointPeers(const QHostAddress& address, int port)
{
    WorkerLock lock(this);
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    const QHostAddress asV4 = mapped ? QHostAddress(v4) : QHostAddress();
    for (const std::unique_ptr<UdpSocketEntry>& e : mediaSockets) {
        if (e->socket == nullptr)
            continue;
        const bool v4Socket = e->socket->family() == AF_INET;
        const QHostAddress& to = v4Socket && mapped ? asV4 : address;
        const net::SocketAddress at = ToSocketAddress(to, port);
        if (at.family() != e->socket->family()) {
            e->peers.clear();
            continue;
        }
        // Peers that now name one destination are kept once: each packet goes out once.
        if (e->peers.size() > 1)
            e->peers.resize(1);
        for (UdpPeer& p : e->peers) {
            p.address = to;
            p.port = port;
            p.socketAddress = at;
        }
    }
    PublishSendTable();
}

void CLiveLib::ClearPeers()
{
    WorkerLock lock(this);
    for (UdpSocketList* list : {&mediaSockets, &extraSockets}) {
        for (auto& e : *list)
            e->peers.clear();
    }
    PublishSendTable();
}

void CLiveLib::PublishSendTable()
{
    WorkerLock lock(this);
    // On the stack: the worker publishes too (a learned peer), and it allocates nothing.
    net::UdpDestination list[net::UdpSendTable::kMaxDestinations];
    int count = 0;
    for (const auto& e : mediaSockets) {
        for (const UdpPeer& p : e->peers) {
            if (count == net::UdpSendTable::kMaxDestinations) {
                sendTable.counters.overflow.fetch_add(1, std::memory_order_relaxed);
                continue;
            }
            list[count++] = net::UdpDestination{e->socket->fd(), p.socketAddress};
        }
    }
    sendTable.Publish(list, count, config.protocol == kProtocolOrva);
}

QString CLiveLib::OpenUdpSockets(const QList<QHostAddress>& remotes, int localPort)
{
    WorkerLock lock(this);
    const int ipv4Count = CollectLocalAddresses();
    int port = localPort;
    int attempted = 0;
    int opened = 0;
    // Each further socket searches from the port the previous one got, so that all of them
    // share one port where the machine allows it.
    auto open = [&](const QHostAddress& local, const QHostAddress& remote) {
        ++attempted;
        UdpSocketEntry* e = AddMediaSocket(local, port, 2, net::UdpShareMode::kDontShareAddress);
        if (e == nullptr)
            return;
        ++opened;
        port = e->socket->LocalPort();
        QosAddSocket(this, e->socket.get());
        AddPeer(e, remote, peerPort);
    };
    auto sameFamily = [](const QHostAddress& a, const QHostAddress& b) {
        return a.protocol() == b.protocol();
    };

    if (remotes.size() == 1 && ipv4Count <= 1) {
        const QHostAddress& remote = remotes.first();
        open(IsIpv6(remote) ? bindAddress6 : bindAddress4, remote);
    } else if (remotes.size() == 1) {
        const QHostAddress& remote = remotes.first();
        for (const QHostAddress& local : localAddresses) {
            if (sameFamily(local, remote))
                open(local, remote);
        }
    } else {
        for (const QHostAddress& local : localAddresses) {
            for (const QHostAddress& remote : remotes) {
                if (sameFamily(local, remote)) {
                    open(local, remote);
                    break;
                }
            }
        }
    }
    PublishSendTable();
    if (attempted > 0 && opened == 0)
        return tr("Can not open a local port");
    return QString();
}

void CLiveLib::CloseUdpSockets()
{
    WorkerLock lock(this);
    // First the senders: once the table is empty, no thread sends on our descriptors.
    sendTable.Clear();
    if (config.protocol == kProtocolMulticastReceiver) {
        const int index = MulticastInterfaceIndex(networkInterface);
        for (const auto& e : mediaSockets) {
            if (!e->peers.empty())
                e->socket->LeaveGroup(e->peers.front().socketAddress, index);
        }
    }
    mediaSockets.clear();
    extraSockets.clear();
    // Slots point at entries; nothing is pending between ticks, but a ring that is empty says so.
    datagramSlots.readIndex.store(datagramSlots.writeIndex.load(std::memory_order_relaxed),
                                  std::memory_order_relaxed);
}

QString CLiveLib::ReopenUdpSockets(bool on)
{
    if (!on) {
        QosRelease(this);
        CloseUdpSockets();
        emit UpdateCall(QString(), kCodeSocketsClosed);
        return QString();
    }
    CloseUdpSockets();
    WorkerLock lock(this);
    if (currentProfile.streamCloning != 0)
        return OpenUdpSockets({peerAddress}, probePort);
    // One attempt: for SIP this is the port the SDP announced. No shared address either: the
    // port was just found free, and sharing it would let another process take our media.
    UdpSocketEntry* e = AddMediaSocket(IsIpv6(peerAddress) ? bindAddress6 : bindAddress4,
                                       probePort,
                                       0,
                                       net::UdpShareMode::kDontShareAddress);
    if (e == nullptr)
        return tr("Can not open a local port");
    QosAddSocket(this, e->socket.get());
    AddPeer(e, peerAddress, peerPort);
    return QString();
}

int CLiveLib::OpenListeningSockets(int port)
{
    WorkerLock lock(this);
    int bound = 0;
    for (const QHostAddress& local : {bindAddress4, bindAddress6}) {
        if (AddMediaSocket(local, port, 0, net::UdpShareMode::kDontShareAddress) != nullptr)
            ++bound;
    }
    return bound;
}

bool CLiveLib::OpenMulticastSocket(const QHostAddress& group, int port)
{
    WorkerLock lock(this);
    // Bound to the any address of the group's family: on Linux a socket bound to a unicast
    // interface address never sees multicast datagrams. The join picks the interface.
    const QHostAddress any =
        IsIpv6(group) ? QHostAddress(QHostAddress::AnyIPv6) : QHostAddress(QHostAddress::AnyIPv4);
    UdpSocketEntry* e = AddMediaSocket(any, port, 0, net::UdpShareMode::kShareAddress);
    if (e == nullptr)
        return false;
    if (e->socket->JoinGroup(ToSocketAddress(group, port),
                             MulticastInterfaceIndex(networkInterface)) != net::kUdpOk) {
        mediaSockets.pop_back();
        return false;
    }
    AddPeer(e, group, port);
    return true;
}

// --- sending ---

void CLiveLib::SendDatagram(const uint8_t* data, int32_t length)
{
    sendTable.SendAll(data, length, callState.load(std::memory_order_relaxed) == kStateConnected);
}

void EngineSendPacket(const uint8_t* data, int32_t length, EngineConfig* config)
{
    (void)config;
    // liveLib changes only while no engine exists, so no engine thread sees it change.
    if (CLiveLib* lib = liveLib)
        lib->SendDatagram(data, length);
}

// --- the datagram worker ---

void CLiveLib::readPendingDatagrams()
{
    WorkerLock lock(this);
    // The gate publishes the engine and its configuration (the protocol among them) and keeps
    // the GUI from rebuilding the engine while this tick is inside it.
    const bool engine = EngineGateEnter(&engineBusy);
    thread_local int ticksWithoutEngine = 0;  // the worker's own count
    ticksWithoutEngine = engine ? 0 : ticksWithoutEngine + 1;
    if (ticksWithoutEngine == kTicksBeforeIdle && workerThread != nullptr) {
        // Only from the idle interval: a stop (0) or an engine's interval is never replaced.
        int32_t expected = kWorkerTickMs;
        workerThread->interval.compare_exchange_strong(
            expected, kIdleWorkerTickMs, std::memory_order_acq_rel);
    }
    if (!engine) {
        DrainSockets();
        const uint32_t w = datagramSlots.writeIndex.load(std::memory_order_relaxed);
        const uint32_t r = datagramSlots.readIndex.load(std::memory_order_relaxed);
        transportCounters.dropped.fetch_add(w - r, std::memory_order_relaxed);
        datagramSlots.readIndex.store(w, std::memory_order_relaxed);
        return;
    }
    const int32_t protocol = config.protocol;
    if (protocol == kProtocolSrtSend || protocol == kProtocolSrtReceive) {
        int32_t r = kRcvAccepted;
        for (int i = 0;
             i < kMaxEmptyPolls && callState.load(std::memory_order_relaxed) != kStateIdle;
             ++i) {
            r = rcvUdp(Handle(), nullptr, 0);
            if (r != kRcvAccepted)
                break;
        }
        EngineGateLeave(&engineBusy);
        if (r == kRcvResetWanted)
            StartEngine(1);
        return;
    }
    DrainSockets();
    DatagramRing& ring = datagramSlots;
    const uint32_t w = ring.writeIndex.load(std::memory_order_relaxed);
    for (uint32_t r = ring.readIndex.load(std::memory_order_relaxed); r != w; ++r) {
        ProcessSlot(ring.datagrams[r % kDatagramSlots], protocol);
        ring.readIndex.store(r + 1, std::memory_order_relaxed);
    }
    EngineGateLeave(&engineBusy);
}

void CLiveLib::DrainSockets()
{
    DatagramRing& ring = datagramSlots;
    uint32_t w = ring.writeIndex.load(std::memory_order_relaxed);
    uint32_t r = ring.readIndex.load(std::memory_order_relaxed);
    for (const auto& e : mediaSockets) {
        for (int n = 0; n < kMaxDrainPerSocket; ++n) {
            const bool full = w - r == kDatagramSlots;
            DatagramSlot& s = full ? ring.spare : ring.datagrams[w % kDatagramSlots];
            const int length = e->socket->ReceiveFrom(s.data, kDatagramSlotBytes, &s.sender);
            if (length == net::kUdpTooLong) {
                transportCounters.tooLong.fetch_add(1, std::memory_order_relaxed);
                continue;
            }
            if (length < 0)
                break;  // nothing more pending (or an error that the next tick meets again)
            s.length = length;
            s.entry = e.get();
            transportCounters.received.fetch_add(1, std::memory_order_relaxed);
            if (full) {
                // The oldest slot (at r, which is w's slot when full) gives way.
                DatagramSlot& oldest = ring.datagrams[w % kDatagramSlots];
                std::memcpy(oldest.data, s.data, size_t(length));
                oldest.length = length;
                oldest.sender = s.sender;
                oldest.entry = s.entry;
                ++r;
                transportCounters.overwritten.fetch_add(1, std::memory_order_relaxed);
            }
            ++w;
        }
    }
    ring.readIndex.store(r, std::memory_order_relaxed);
    ring.writeIndex.store(w, std::memory_order_relaxed);
}

void CLiveLib::ProcessSlot(const DatagramSlot& slot, int32_t protocol)
{
    const bool pass = slot.length < kShortDatagram || micLive.load(std::memory_order_relaxed) ||
                      playing.load(std::memory_order_relaxed) ||
                      peerLearning.load(std::memory_order_relaxed) ||
                      socketsWaiting.load(std::memory_order_relaxed) || protocol == kProtocolOrva;
    if (slot.length <= 0 || !pass) {
        transportCounters.dropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    const int32_t r = rcvUdp(Handle(), slot.data, slot.length);
    transportCounters.delivered.fetch_add(1, std::memory_order_relaxed);
    if (r == kRcvAccepted)
        transportCounters.accepted.fetch_add(1, std::memory_order_relaxed);

    if (peerLearning.load(std::memory_order_relaxed)) {
        if (r == kRcvOtherSource) {
            if (replyCountdown_ < 0) {
                SendReply(slot.sender);
                replyCountdown_ = kReplyPause;
            }
            return;
        }
        if (replyCountdown_ >= 0)
            --replyCountdown_;
        if (r == kRcvAccepted)
            LearnPeer(slot);
    }
    if (r == kRcvEndOfStream && protocol == kProtocolOrva)
        emit UpdateCall(QString(), kCodeIdle);
}

void CLiveLib::LearnPeer(const DatagramSlot& slot)
{
    UdpSocketEntry* e = slot.entry;
    if (e == nullptr)
        return;
    for (const UdpPeer& p : e->peers) {
        if (p.socketAddress == slot.sender)
            return;
    }
    const QHostAddress sender = ToHostAddress(slot.sender);
    if (!e->peers.empty()) {
        AddPeer(e, sender, slot.sender.port());  // a further peer, within the bound
        return;
    }
    // The first sender: the receiver keeps to its source from now on.
    calls_->setParam(Handle(), kParamSourceLock, 1);
    AddPeer(e, sender, slot.sender.port());
    callState.store(kStateConnected, std::memory_order_relaxed);
    connectionTime.store(0, std::memory_order_relaxed);
    // The live window shows the peer and switches the microphone on.
    if (!micLive.load(std::memory_order_relaxed))
        emit UpdateCall(sender.toString(), kCodePeerFound);
}

void CLiveLib::SendReply(const net::SocketAddress& to)
{
    // One copy per peer of every entry, each through that entry's socket.
    for (const auto& e : mediaSockets) {
        for (size_t i = 0; i < e->peers.size(); ++i) {
            if (e->socket->SendTo(kReply, sizeof kReply, to) == int(sizeof kReply))
                transportCounters.replies.fetch_add(1, std::memory_order_relaxed);
        }
    }
}
