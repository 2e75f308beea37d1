// 200 connect / send / hang-up cycles of the media transport with every thread it meets:
// the datagram worker ticking every 2 ms, a stand-in for the encode worker sending a packet
// every 2 ms, a peer sending RTP to us every millisecond, and the GUI opening sockets (listening
// and sending in turn) and hanging up. The hang-up holds the worker mutex and the hang-up mutex,
// sends a stop packet and joins the sending thread meanwhile, as the real hang-up does: a send
// path that waited for the worker mutex would deadlock here, and the watchdog would fire.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <thread>

#include <QCoreApplication>

#include "clivelib.h"
#include "l16_engine.h"
#include "livelib.h"
#include "progress_watchdog.h"
#include "timerthread.h"

namespace {

std::vector<uint8_t> Rtp(uint16_t seq, int length)
{
    std::vector<uint8_t> d(size_t(length), 0x33);
    d[0] = 0x80;
    d[1] = 97;
    d[2] = uint8_t(seq >> 8);
    d[3] = uint8_t(seq);
    for (int i = 4; i < 12; ++i)
        d[size_t(i)] = uint8_t(0xA0 + i);
    return d;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    constexpr int kCycles = 200;
    std::atomic<bool> done{false};
    // A cycle that makes no progress for 60 s is a deadlock; a busy machine only takes longer.
    ProgressWatchdog watchdog("transport stress: a connect / hang-up cycle (deadlock?)");

    CLiveLib lib;
    lib.bindAddress4 = QHostAddress(QStringLiteral("127.0.0.1"));
    lib.bindAddress6 = QHostAddress(QStringLiteral("::1"));
    lib.localAddressSource = [] { return QList<QHostAddress>{QHostAddress("127.0.0.1")}; };
    StartL16Engine(&lib);
    lib.workerThread->interval.store(2, std::memory_order_release);

    // The peer: sends to whatever port we listen on, and counts what reaches it.
    net::UdpSocket peer;
    if (peer.Open(net::SocketAddress::Ipv4(INADDR_LOOPBACK, 0),
                  net::UdpShareMode::kDontShareAddress) != net::kUdpOk) {
        std::fprintf(stderr, "transport stress: no peer socket\n");
        return 1;
    }
    std::atomic<int> target{0};
    std::atomic<long> peerReceived{0};
    std::thread peerThread([&] {
        uint16_t seq = 0;
        uint8_t buffer[2048];
        while (!done.load()) {
            const int port = target.load();
            if (port != 0) {
                const std::vector<uint8_t> d = Rtp(seq++, 172);
                peer.SendTo(d.data(),
                            int(d.size()),
                            net::SocketAddress::Ipv4(INADDR_LOOPBACK, uint16_t(port)));
            }
            while (peer.ReceiveFrom(buffer, sizeof buffer, nullptr) >= 0)
                peerReceived.fetch_add(1, std::memory_order_relaxed);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });

    long stopPackets = 0;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        const bool listening = cycle % 2 == 0;
        {
            std::lock_guard<QRecursiveMutex> connect(*lib.WorkerMutex());
            lib.micLive = true;
            if (listening) {
                lib.peerLearning = true;
                lib.callState = 9;
                lib.OpenListeningSockets(0);
            } else {
                lib.peerLearning = false;
                lib.peerPort = peer.LocalPort();
                lib.OpenUdpSockets({QHostAddress("127.0.0.1")}, 0);
                lib.callState = 10;
            }
            target.store(lib.mediaSockets.empty() ? 0 : lib.mediaSockets[0]->socket->LocalPort());
        }
        // The encode worker stand-in.
        std::atomic<bool> stopSending{false};
        std::thread encoder([&] {
            uint16_t seq = 0;
            while (!stopSending.load()) {
                const std::vector<uint8_t> d = Rtp(seq++, 172);
                EngineSendPacket(d.data(), int32_t(d.size()), lib.Config());
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(4 + cycle % 16));
        {
            // Hang-up: the worker mutex, then the hang-up mutex inside it.
            std::lock_guard<QRecursiveMutex> worker(*lib.WorkerMutex());
            std::lock_guard<std::mutex> hangUp(lib.hangUpMutex);
            const std::vector<uint8_t> stop = Rtp(0, 12);
            lib.SendDatagram(stop.data(), int32_t(stop.size()));
            ++stopPackets;
            stopSending.store(true);
            encoder.join();  // would never return if the sender waited for the worker mutex
            lib.callState = 0;
            lib.micLive = false;
            lib.peerLearning = false;
            target.store(0);
            lib.ReopenUdpSockets(false);
        }
        watchdog.Progress();
    }
    done.store(true);
    peerThread.join();
    watchdog.Stop();
    lib.setWorkerPendingThread(false);

    const TransportCounters& c = lib.transportCounters;
    std::printf("transport stress: %d cycles, %ld stop packets, %llu sent, %llu send failures, "
                "%llu received, %llu delivered, %ld at the peer\n",
                kCycles,
                stopPackets,
                (unsigned long long)lib.sendTable.counters.sent.load(),
                (unsigned long long)lib.sendTable.counters.failed.load(),
                (unsigned long long)c.received.load(),
                (unsigned long long)c.delivered.load(),
                peerReceived.load());
    if (c.delivered.load() == 0 || peerReceived.load() == 0) {
        std::fprintf(stderr, "transport stress: no traffic went through\n");
        return 1;
    }
    return 0;
}
