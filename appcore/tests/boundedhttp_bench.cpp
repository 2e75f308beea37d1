// The bounded HTTP reader against hostile answers from a server on loopback, beside Qt's reader:
//   HostileHead/Bounded  a GET whose answer head is 64 KiB of distinct short field names (and no
//               body), through BoundedNetworkManager; goal: no slower than Qt's reader
//   HostileHead/Qt       the base: the same answer through QNetworkAccessManager
//   Both timed on the process's CPU clock, since Qt's reader parses on a thread of its own and
//   merges the fields on the manager's; names: the number of fields.
//   EndlessBody/TinyChunks  an endless chunked body of 1-byte chunks ("1\r\na\r\n") arriving at
//               100 Mbit/s (a slice every millisecond), read for 2 s by a caller that takes every
//               byte; core_share: the manager's thread's CPU time over the wall time; goal: under
//               a tenth of a core
//   EndlessBody/Plain    the same bytes at the same pace as a plain body, for comparison.
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include "bench_budget.h"
#include "boundedhttp.h"
#include "loopback_server.h"
#include "qt_bench_main.h"

namespace {

// Reads a request's head (the benchmark's requests have no body).
void ReadHead(int peer)
{
    QByteArray in;
    char buffer[4096];
    while (!in.contains("\r\n\r\n")) {
        const ssize_t got = recv(peer, buffer, sizeof buffer, 0);
        if (got <= 0)
            return;
        in.append(buffer, int(got));
    }
}

void SendAll(int peer, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = send(peer, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        data += n;
        size -= size_t(n);
    }
}

// A head of as many distinct names ("aaa", "aab", ...) as fit into the reader's bound.
QByteArray HostileHead(int* names)
{
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n";
    *names = 0;
    for (;;) {
        QByteArray line;
        for (int n = *names; line.size() < 3 || n > 0; n /= 26)
            line.prepend(char('a' + n % 26));
        line += ":1\r\n";
        if (head.size() + line.size() + 2 > BoundedNetworkManager::kMaxHeaderBytes)
            break;
        head += line;
        ++*names;
    }
    return head + "\r\n";
}

void RunHostileHead(benchmark::State& state, QNetworkAccessManager* manager)
{
    int names = 0;
    const QByteArray answer = HostileHead(&names);
    LoopbackServer server([&answer](int peer, const LoopbackServer&) {
        ReadHead(peer);
        SendAll(peer, answer.constData(), size_t(answer.size()));
    });
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/").arg(server.port));
    for (auto _ : state) {
        QNetworkReply* reply = manager->get(QNetworkRequest(url));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        if (reply->error() != QNetworkReply::NoError || reply->rawHeaderList().size() < names) {
            state.SkipWithError(qPrintable(QStringLiteral("%1 fields: %2")
                                               .arg(reply->rawHeaderList().size())
                                               .arg(reply->errorString())));
            delete reply;
            break;
        }
        delete reply;
    }
    state.counters["names"] = names;
}

void BM_HostileHeadBounded(benchmark::State& state)
{
    BoundedNetworkManager manager;
    RunHostileHead(state, &manager);
    bench::BaseBudget(state, "HostileHead/Qt/process_time", 1.0);
}
BENCHMARK(BM_HostileHeadBounded)
    ->Name("HostileHead/Bounded")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

void BM_HostileHeadQt(benchmark::State& state)
{
    QNetworkAccessManager manager;
    RunHostileHead(state, &manager);
}
BENCHMARK(BM_HostileHeadQt)
    ->Name("HostileHead/Qt")
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Sends head, then an endless repetition of unit at 100 Mbit/s, a slice every millisecond, until
// the client closes or the server stops.
void SendPaced(int peer,
               const LoopbackServer& server,
               const QByteArray& head,
               const QByteArray& unit)
{
    constexpr double kBytesPerSecond = 100e6 / 8;
    const int one = 1;
    setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ReadHead(peer);
    SendAll(peer, head.constData(), size_t(head.size()));
    QByteArray pattern;
    while (pattern.size() < (1 << 16) + unit.size())
        pattern += unit;
    const auto start = std::chrono::steady_clock::now();
    qint64 sent = 0;
    while (!server.stopping()) {
        pollfd closed{peer, POLLIN, 0};
        if (poll(&closed, 1, 1) > 0)
            return;  // the client closed (it sends nothing else)
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const qint64 due = std::min<qint64>(qint64(elapsed * kBytesPerSecond) - sent, 1 << 16);
        if (due <= 0)
            continue;
        const ssize_t n =
            send(peer, pattern.constData() + sent % unit.size(), size_t(due), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += n;
    }
}

void RunEndlessBody(benchmark::State& state, const QByteArray& head, const QByteArray& unit)
{
    LoopbackServer server(
        [&](int peer, const LoopbackServer& s) { SendPaced(peer, s, head, unit); });
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/").arg(server.port));
    BoundedNetworkManager manager;
    double cpu = 0;
    double wall = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        QNetworkReply* reply = manager.get(QNetworkRequest(url));
        QObject::connect(reply, &QNetworkReply::readyRead, [reply, &bytes] {
            bytes += reply->readAll().size();
        });
        QEventLoop loop;
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        const double cpuBefore = ThreadCpuSeconds();
        const auto wallBefore = std::chrono::steady_clock::now();
        loop.exec();
        cpu += ThreadCpuSeconds() - cpuBefore;
        wall +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
        if (reply->isFinished())
            state.SkipWithError(qPrintable(reply->errorString()));
        delete reply;
    }
    state.counters["core_share"] = cpu / wall;
    state.counters["body_MB_per_s"] = double(bytes) / wall / 1e6;
}

void BM_EndlessTinyChunks(benchmark::State& state)
{
    RunEndlessBody(state, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", "1\r\na\r\n");
    state.counters["budget_core_share"] = 0.1;
}
BENCHMARK(BM_EndlessTinyChunks)
    ->Name("EndlessBody/TinyChunks")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

void BM_EndlessPlain(benchmark::State& state)
{
    RunEndlessBody(state, "HTTP/1.1 200 OK\r\nContent-Length: 1000000000000\r\n\r\n", "1\r\na\r\n");
}
BENCHMARK(BM_EndlessPlain)
    ->Name("EndlessBody/Plain")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return RunQtBenchmarks(argc, argv);
}
