// The media transport's hot paths: one worker tick that drains 16 datagrams of 1500 bytes
// through the ring into the real receiver, and SendDatagram to two peers. Budgets
// (bench_budget.h): a tick far below the 2 ms interval of the fastest worker, under 5 % of it
// (100 us), the bound the transport was written to. The send had no bound of its own: it is held
// to the same 100 us, which is also 1 % of a 10 ms packet, the share of a core each engine path
// has per stream.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <vector>

#include <QCoreApplication>

#include "bench_budget.h"
#include "clivelib.h"
#include "l16_engine.h"
#include "livelib.h"
#include "timerthread.h"

namespace {

std::unique_ptr<CLiveLib> MakeLib()
{
    auto lib = std::make_unique<CLiveLib>();
    lib->workerThread->stop();
    lib->workerThread->wait();
    lib->bindAddress4 = QHostAddress(QStringLiteral("127.0.0.1"));
    lib->localAddressSource = [] { return QList<QHostAddress>{QHostAddress("127.0.0.1")}; };
    StartL16Engine(lib.get());
    return lib;
}

net::SocketAddress Loopback(uint16_t port)
{
    return net::SocketAddress::Ipv4(INADDR_LOOPBACK, port);
}

int32_t AcceptAll(EngineHandle*, const uint8_t*, int32_t)
{
    return 0;
}

// Arg 0: into the real receiver (parse, store, and the pre-buffering work it does on this
// thread). Arg 1: the transport's own share, with a receive call that only accepts.
void BM_TickSixteenDatagrams(benchmark::State& state)
{
    auto lib = MakeLib();
    lib->micLive = true;
    if (state.range(0) == 1)
        lib->rcvUdp = AcceptAll;
    UdpSocketEntry* e =
        lib->AddMediaSocket(QHostAddress("127.0.0.1"), 0, 0, net::UdpShareMode::kDontShareAddress);
    net::UdpSocket peer;
    peer.Open(Loopback(0), net::UdpShareMode::kDontShareAddress);
    const uint16_t to = e->socket->LocalPort();
    std::vector<uint8_t> d(1500, 0x55);
    d[0] = 0x80;
    d[1] = 97;
    uint16_t seq = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // An empty receive ring each round, as the output path keeps it in a call.
        LiveLibResetReceive(lib->engineHandle.load());
        for (int i = 0; i < 16; ++i, ++seq) {
            d[2] = uint8_t(seq >> 8);
            d[3] = uint8_t(seq);
            peer.SendTo(d.data(), int(d.size()), Loopback(to));
        }
        pollfd p{e->socket->fd(), POLLIN, 0};
        ::poll(&p, 1, 100);
        state.ResumeTiming();
        lib->readPendingDatagrams();
    }
    state.counters["delivered"] = double(lib->transportCounters.delivered.load());
    bench::RealTimeBudget(state, 2 * bench::kMs, 100 * bench::kUs);
}
BENCHMARK(BM_TickSixteenDatagrams)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SendDatagramTwoPeers(benchmark::State& state)
{
    auto lib = MakeLib();
    net::UdpSocket a, b;
    a.Open(Loopback(0), net::UdpShareMode::kDontShareAddress);
    b.Open(Loopback(0), net::UdpShareMode::kDontShareAddress);
    UdpSocketEntry* e =
        lib->AddMediaSocket(QHostAddress("127.0.0.1"), 0, 0, net::UdpShareMode::kDontShareAddress);
    lib->AddPeer(e, QHostAddress("127.0.0.1"), a.LocalPort());
    lib->AddPeer(e, QHostAddress("127.0.0.1"), b.LocalPort());
    lib->callState = 10;
    std::vector<uint8_t> d(1500, 0x55);
    d[0] = 0x80;
    uint8_t sink[2048];
    int n = 0;
    for (auto _ : state) {
        lib->SendDatagram(d.data(), int32_t(d.size()));
        if (++n % 64 == 0) {  // keep the receivers' buffers from filling
            state.PauseTiming();
            while (a.ReceiveFrom(sink, sizeof sink, nullptr) >= 0) {
            }
            while (b.ReceiveFrom(sink, sizeof sink, nullptr) >= 0) {
            }
            state.ResumeTiming();
        }
    }
    state.counters["sent"] = double(lib->sendTable.counters.sent.load());
    bench::RealTimeBudget(state, 10 * bench::kMs, 100 * bench::kUs);
}
BENCHMARK(BM_SendDatagramTwoPeers)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
