// The chunk loops of the newsroom dialogs with a 64 MiB transfer file, against a loopback sink
// in this process that acknowledges every request at once (plain http, one thread per
// connection):
//   AftChunks   uploadAFT::SendPreparedFile: transaction, 4096 posts of 16384 bytes with the file
//               as the device, the registration; counters: requests_per_s (reported)
//   DiraChunks  uploadDIRA::SendPreparedFile: box, file, 64 posts of 1 MiB with "Content-Range",
//               the finish; goal: at least 0.8 of the speed of CurlDiraChunks
//   CurlDiraChunks  the base: curl -K with the same 64 posts (same headers, the same 1 MiB pieces
//               as files) over one kept-alive connection to the same sink
// All run on the wall clock (curl works in a child process). rss_growth_MiB: the peak resident
// size's growth over the run; its goal keeps it far below the file's 64 MiB, since the file is
// never held whole.
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include "appcore.h"
#include "bench_budget.h"
#include "uploadaft.h"
#include "uploaddira.h"

namespace {

// The size is a whole number of both chunk sizes: 67108864 / 16384 gives 4096 posts and 67108864 /
// 1048576 gives 64, so no dialog ends on a short chunk. It also fits an int, which the casts in
// Setup rely on.
constexpr qint64 kFileBytes = qint64(64) << 20;
constexpr qint64 kDiraChunk = 1 << 20;

// The sink: answers each request after reading its body, by its path.
class Sink {
public:
    // Port 0 from the zeroed address lets the kernel pick a free port, and getsockname reads it
    // back for the URL. If a step fails, port stays 0 and no accept thread starts.
    Sink()
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 || listen(fd_, 16) != 0 ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        port = ntohs(a.sin_port);
        std::thread([this] { Accept(); }).detach();
    }
    uint16_t port = 0;

private:
    void Accept()
    {
        for (;;) {
            const int c = accept(fd_, nullptr, nullptr);
            if (c < 0)
                return;
            // The small answers leave at once instead of being held back to be joined with later
            // data, which would add idle time to every request.
            const int one = 1;
            setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            std::thread([c] { Serve(c); }).detach();
        }
    }
    // The order of the tests matters. A POST to "/Transaction/" is the registration and must pass
    // the GET test to reach the last line. "/api/boxes/b/files" ends in "/files" and gets the id
    // "f", while a chunk to "/api/boxes/b/files/f" falls through to the plain result. The size
    // checks keep path.size() - 6 from wrapping below zero.
    static std::string Answer(const std::string& method, const std::string& path)
    {
        if (path.find("/Login") != std::string::npos)
            return "<Login><Id>S</Id><ValidUntil>2099-01-01T00:00:00</ValidUntil></Login>";
        if (method == "GET" && path.find("/Transaction/") != std::string::npos)
            return "<T><TransactionId>T</TransactionId></T>";
        if (path.find("/Definitions/") != std::string::npos)
            return "<ArrayOfString><string>a</string></ArrayOfString>";
        if (path.find("/destinations") != std::string::npos)
            return "[]";
        if (method == "POST" && path.size() >= 6 && path.compare(path.size() - 6, 6, "/boxes") == 0)
            return R"({"id":"b"})";
        if (method == "POST" && path.size() >= 6 && path.compare(path.size() - 6, 6, "/files") == 0)
            return R"({"id":"f"})";
        return R"({"result":true})";
    }
    // Every read is acknowledged at once: the client's last small segment then never waits for
    // a delayed acknowledgement (Nagle's rule on the client's side).
    static ssize_t Read(int c, char* data, size_t size)
    {
        const ssize_t n = read(c, data, size);
        const int one = 1;
        // Linux does not keep this option set for the life of a socket, so it is renewed after
        // each read.
        setsockopt(c, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
        return n;
    }
    // One connection's loop. Bytes read past the end of a request stay in "in" and begin the next
    // one, so the connection can carry any number of requests until the client closes it.
    static void Serve(int c)
    {
        std::string in;
        std::vector<char> buffer(1 << 16);
        for (;;) {
            size_t end;
            while ((end = in.find("\r\n\r\n")) == std::string::npos) {
                const ssize_t n = Read(c, buffer.data(), buffer.size());
                if (n <= 0) {
                    close(c);
                    return;
                }
                in.append(buffer.data(), size_t(n));
            }
            const std::string head = in.substr(0, end);
            in.erase(0, end + 4);
            const std::string method = head.substr(0, head.find(' '));
            const std::string path = head.substr(
                method.size() + 1, head.find(' ', method.size() + 1) - method.size() - 1);
            long long length = 0;
            // The leading "\r\n" ties the match to the start of a header line. Without either
            // spelling the length stays 0 and the request counts as having no body.
            for (const char* name : {"\r\nContent-Length:", "\r\ncontent-length:"}) {
                const size_t at = head.find(name);
                if (at != std::string::npos)
                    length = atoll(head.c_str() + at + strlen(name));
            }
            // Part of the body may have arrived with the head: with a length of 16384 and 300
            // bytes already in "in", 300 are dropped here and 16084 are read below.
            long long skip = std::min<long long>(length, (long long)in.size());
            in.erase(0, size_t(skip));
            length -= skip;
            // The body is read into the one 64 KiB buffer and thrown away. The sink shares the
            // process whose peak memory is measured, so collecting bodies here would show up as
            // the dialog's growth. No read asks for more than the rest of this body.
            while (length > 0) {
                const ssize_t n =
                    Read(c,
                         buffer.data(),
                         size_t(std::min<long long>(length, (long long)buffer.size())));
                if (n <= 0) {
                    close(c);
                    return;
                }
                length -= n;
            }
            const std::string body = Answer(method, path);
            const std::string out =
                "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                std::to_string(body.size()) + "\r\n\r\n" + body;
            if (write(c, out.data(), out.size()) != ssize_t(out.size())) {
                close(c);
                return;
            }
        }
    }
    int fd_ = -1;
};

// Shared by the three benchmarks. The folder is built from dir.path(), so dir must stay declared
// before it. The 64 MiB in "data" are resident before RunChunks takes its first memory reading and
// so are not counted as growth.
struct Setup {
    Sink sink;
    QTemporaryDir dir;
    UploadTransferFolder folder{dir.path()};
    QByteArray data;
    QString url;
    Setup()
    {
        UserAgentString = "Orvacast-Bench/1.0";
        url = QStringLiteral("http://127.0.0.1:%1/api").arg(sink.port);
        data.resize(int(kFileBytes));
        // A fixed seed gives the same bytes on each run. The arithmetic wraps at 32 bits and the
        // top byte is used, since the low bits of such a generator repeat quickly: the first x is
        // 1015568748, which gives the byte 60.
        uint32_t x = 1;
        for (char& c : data) {
            x = x * 1664525u + 1013904223u;
            c = char(x >> 24);
        }
        folder.Ready();
        // The pieces for curl.
        for (qint64 i = 0; i * kDiraChunk < kFileBytes; ++i) {
            QFile f(dir.filePath(QStringLiteral("piece%1").arg(i)));
            if (f.open(QIODevice::WriteOnly))
                f.write(data.mid(int(i * kDiraChunk), int(kDiraChunk)));
        }
    }
    // The transfer file, written anew (the dialogs remove it after the chunks).
    QString Prepare()
    {
        const QString path = folder.path() + QStringLiteral("/bench.mp2");
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(data);
        return path;
    }
};

// Built at the first call from a benchmark, when main has already made the QApplication, and
// outside the timed loops.
Setup& TheSetup()
{
    static Setup setup;
    return setup;
}

// In KiB on Linux, and a high-water mark that does not fall: a difference of two readings shows
// growth above the highest peak so far.
long PeakRssKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

template <typename Dialog> bool WaitReady(Dialog* d)
{
    auto* status = d->template findChild<QLabel*>(QStringLiteral("status"));
    // Without this timer processEvents could sleep on after the last network event and the time
    // bound would not be looked at.
    QTimer tick;
    tick.start(20);
    const auto start = std::chrono::steady_clock::now();
    while (status->text() != QLatin1String("Ready !") &&
           std::chrono::steady_clock::now() - start < std::chrono::minutes(5))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // The old "Ready !" has to go, or the wait of the next iteration would end at once.
    status->clear();
    return true;
}

template <typename Dialog> void RunChunks(benchmark::State& state, int requestsPerFile)
{
    Setup& s = TheSetup();
    Dialog d(s.url, &s.folder, nullptr, nullptr);
    // Connected before show(), because showing the dialog starts the log-in that asks for the
    // credentials. The loop below then waits for a session, which keeps the log-in out of the
    // timing.
    QObject::connect(&d, &Dialog::GetUploadCredentials, [](QString* u, QString* p) {
        *u = QStringLiteral("u");
        *p = QStringLiteral("p");
    });
    d.show();
    while (d.session().isEmpty())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const long rssBefore = PeakRssKb();
    for (auto _ : state) {
        // Writing the 64 MiB file anew is not part of the upload and stays off the clock.
        state.PauseTiming();
        const QString path = s.Prepare();
        state.ResumeTiming();
        d.SendPreparedFile(path);
        WaitReady(&d);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileBytes);
    // Counts the chunk posts alone: three iterations of the AFT run make 3 * 4096 = 12288, divided
    // by the elapsed time.
    state.counters["requests_per_s"] = benchmark::Counter(
        double(state.iterations()) * requestsPerFile, benchmark::Counter::kIsRate);
    state.counters["rss_growth_MiB"] = double(PeakRssKb() - rssBefore) / 1024.0;
    state.counters["budget_rss_growth_MiB"] = 16;
}

void BM_AftChunks(benchmark::State& state)
{
    RunChunks<uploadAFT>(state, int(kFileBytes / 16384));
}

void BM_DiraChunks(benchmark::State& state)
{
    RunChunks<uploadDIRA>(state, int(kFileBytes / kDiraChunk));
    // The name must equal the one the library builds from the registration below, with its
    // suffixes for Iterations(3) and UseRealTime(); a change there needs the same change here.
    bench::BaseBudget(state, "BM_CurlDiraChunks/iterations:3/real_time", 0.8);
}

// Writes one configuration block per post, joined by "next", so a single curl process sends them
// all and can reuse its connection. Process start and connecting are part of the measured time.
void BM_CurlDiraChunks(benchmark::State& state)
{
    Setup& s = TheSetup();
    const int count = int(kFileBytes / kDiraChunk);
    QString config;
    for (int i = 0; i < count; ++i) {
        config += QStringLiteral("url = \"%1/boxes/b/files/f\"\n").arg(s.url);
        config += QStringLiteral("data-binary = \"@%1\"\n")
                      .arg(s.dir.filePath(QStringLiteral("piece%1").arg(i)));
        config += QStringLiteral("header = \"Content-Type: application/octet-stream\"\n");
        config += QStringLiteral("header = \"Content-Range: %1/%2\"\n").arg(i).arg(count);
        config += QStringLiteral("header = \"Authorization: Basic dTpw\"\n");
        config += QStringLiteral("header = \"User-Agent: Orvacast-Bench/1.0\"\n");
        // An empty value removes "Expect: 100-continue", which curl may add to large posts and
        // then pause for; the sink sends no such interim answer.
        config += QStringLiteral("header = \"Expect:\"\n");
        config += QStringLiteral("output = \"/dev/null\"\n");
        if (i + 1 < count)
            config += QStringLiteral("next\n");
    }
    const QString file = s.dir.filePath(QStringLiteral("curl.cfg"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(config.toUtf8()) < 0) {
        state.SkipWithError("cannot write the curl configuration");
        return;
    }
    // Flushes the text to disk before curl opens the file.
    f.close();
    for (auto _ : state) {
        QProcess curl;
        curl.start(QStringLiteral("curl"),
                   {QStringLiteral("-sS"), QStringLiteral("-f"), QStringLiteral("-K"), file});
        // Also false when curl cannot be started. With -f an HTTP error status gives a non-zero
        // exit code too.
        if (!curl.waitForFinished(300000) || curl.exitCode() != 0) {
            state.SkipWithError("curl failed");
            return;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileBytes);
}

BENCHMARK(BM_AftChunks)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_DiraChunks)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_CurlDiraChunks)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY"})
        unsetenv(name);
    // Must be set before the QApplication is built, which picks its platform plugin then; no
    // display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
