// Concurrent use of the media sockets, as the live transport does it: three sending threads
// walk the send table while a receiving thread drains two sockets, one of which the senders
// also send on, and the owner keeps replacing the table and closing the socket it retired.
// ThreadSanitizer checks the hand-over; a send on a closed descriptor shows up as a failure.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <thread>
#include <vector>

#include "net/udp_socket.h"
#include "progress_watchdog.h"

using net::SocketAddress;
using net::UdpDestination;
using net::UdpShareMode;
using net::UdpSocket;

namespace {

SocketAddress Loopback(uint16_t port)
{
    return SocketAddress::Ipv4(INADDR_LOOPBACK, port);
}

int Fail(const char* what)
{
    std::fprintf(stderr, "udp socket stress: %s\n", what);
    return 1;
}

}  // namespace

int main()
{
    constexpr int kPublishes = 2000;
    UdpSocket both, sink;  // live for the whole run
    if (both.Open(Loopback(0), UdpShareMode::kDontShareAddress) != net::kUdpOk ||
        sink.Open(Loopback(0), UdpShareMode::kDontShareAddress) != net::kUdpOk)
        return Fail("cannot open the fixed sockets");

    net::UdpSendTable table;
    std::atomic<bool> done{false};
    std::atomic<long> received{0};

    // Ends the run when no publish round completes for 60 s, however long the whole run takes.
    ProgressWatchdog watchdog("udp socket stress: the publish loop");
    std::thread receiver([&] {
        uint8_t buffer[2048];
        pollfd p[2] = {{both.fd(), POLLIN, 0}, {sink.fd(), POLLIN, 0}};
        while (!done.load()) {
            if (::poll(p, 2, 5) <= 0)
                continue;
            for (UdpSocket* s : {&both, &sink}) {
                while (s->ReceiveFrom(buffer, sizeof buffer, nullptr) >= 0)
                    received.fetch_add(1, std::memory_order_relaxed);
            }
        }
    });
    std::vector<std::thread> senders;
    for (int t = 0; t < 3; ++t) {
        senders.emplace_back([&, t] {
            uint8_t packet[172] = {0x80, 0x0B};
            packet[11] = uint8_t(t);
            while (!done.load()) {
                table.SendAll(packet, sizeof packet, true);
                std::this_thread::yield();
            }
        });
    }

    // The owner: a new sending socket per round, published, then the old one closed.
    UdpSocket rotating[2];
    for (int i = 0; i < kPublishes; ++i) {
        UdpSocket& fresh = rotating[i % 2];
        if (fresh.Open(Loopback(0), UdpShareMode::kDontShareAddress) != net::kUdpOk)
            return Fail("cannot open a rotating socket");
        fresh.SetTrafficClass(i % 3 == 0 ? 0 : 0xA0);
        const UdpDestination list[] = {
            {both.fd(), Loopback(sink.LocalPort())},
            {fresh.fd(), Loopback(both.LocalPort())},
        };
        table.Publish(list, 2, false);
        // Safe now: no sender is inside a table that lists the previous socket.
        rotating[(i + 1) % 2].Close();
        watchdog.Progress();
    }
    table.Clear();
    done.store(true);
    for (std::thread& s : senders)
        s.join();
    receiver.join();
    watchdog.Stop();

    const unsigned long long sent = table.counters.sent.load();
    const unsigned long long failed = table.counters.failed.load();
    std::printf("udp socket stress: %d publishes, %llu sent, %llu failed, %ld received\n",
                kPublishes,
                sent,
                failed,
                received.load());
    if (failed != 0)
        return Fail("a send failed (a closed descriptor was used, or a buffer was full)");
    if (sent == 0 || received.load() == 0)
        return Fail("nothing went through");
    return 0;
}
