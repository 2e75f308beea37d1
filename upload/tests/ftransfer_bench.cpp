// The story transfer's chunk path on loopback: a 256 MiB file sent with FTransfer::SendNext chunk
// by chunk (read, SHA-256, HMAC, post over plain http, the story file written after every
// acknowledged chunk) to a sink in this process that acknowledges every request at once:
//   SendNext/1048576 and SendNext/16384   the chunk sizes [bytes]
//   CurlChunks/1048576                    the base: curl -K posting the same 1 MiB chunks with the
//                                         same headers over one kept-alive connection
//   SignChunk/1048576                     SHA-256 and HMAC of one chunk (compare with
//                                         "openssl speed -evp sha256")
// The sends run on the wall clock (curl works in a child process). Goal: SendNext at 1 MiB
// reaches at least 0.8 of curl's throughput (BaseBudget).
#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>

#include "appcore.h"
#include "bench_budget.h"
#include "ftransfer.h"
#include "peer_runner.h"
#include "qt_bench_main.h"

namespace {

// Measures the story sender against curl over the same bytes. Both sending benchmarks share one
// Setup, which starts the sink, points the host setting at it and writes the file; a failure there
// travels as its error text, which each of them checks before doing anything else. BM_SendNext
// drives one request at a time and advances the story after each good answer, while BM_CurlChunks
// prepares chunk files and a config ahead of its timed loop. BM_SignChunk needs neither sink nor
// file.
constexpr qint64 kFileBytes = qint64(256) << 20;

// Answers every HTTP/1.1 request at once with 200, on every connection it accepts.
class Sink {
public:
    Sink()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port in the address is still 0, so the kernel picks a free one and getsockname reads
        // it back.
        socklen_t len = sizeof a;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(listener_, 16) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        // Set only once the socket listens; a port left at 0 is how Setup learns that the sink
        // failed.
        port = ntohs(a.sin_port);
        // Connections made before this thread reaches accept4 wait in the listen backlog, so the
        // constructor need not wait for it.
        std::thread([this] {
            for (;;) {
                const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd < 0)
                    return;
                std::thread(Serve, fd).detach();
            }
        }).detach();
    }

    uint16_t port = 0;

private:
    static void Serve(int fd)
    {
        // Both options keep delays of the TCP stack out of the figures: the short answer leaves at
        // once, and received data is acknowledged at once. Linux does not keep TCP_QUICKACK set
        // for good, hence the renewal after each read.
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::string buffer;
        std::vector<char> block(1 << 20);
        // One pass per request on a kept-alive connection. Bytes read beyond a request stay in
        // buffer and begin the next one.
        for (;;) {
            size_t end = buffer.find("\r\n\r\n");
            while (end == std::string::npos) {
                const ssize_t n = ::read(fd, block.data(), block.size());
                ::setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
                if (n <= 0) {
                    ::close(fd);
                    return;
                }
                buffer.append(block.data(), size_t(n));
                end = buffer.find("\r\n\r\n");
            }
            std::string head = buffer.substr(0, end);
            // HTTP header names are case-insensitive, so the search below needs one case.
            for (char& c : head)
                c = char(::tolower(c));
            const size_t at = head.find("content-length:");
            // "content-length:" has 15 characters, and stoul skips the space after it. A request
            // without the header counts as having no body.
            const size_t body = at == std::string::npos ? 0 : std::stoul(head.substr(at + 15));
            buffer.erase(0, end + 4);
            // The read that completed the header may have brought part of the body. With 1000 body
            // bytes in buffer out of 16384, the loop below drains the other 15384.
            const size_t take = std::min(buffer.size(), body);
            buffer.erase(0, take);
            for (size_t remaining = body - take; remaining > 0;) {
                // Never asks for more than the rest of this body, so the next request's header is
                // not swallowed.
                const ssize_t n = ::read(fd, block.data(), std::min(block.size(), remaining));
                ::setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
                if (n <= 0) {
                    ::close(fd);
                    return;
                }
                remaining -= size_t(n);
            }
            // Content-Length matches the two bytes of "ok"; sizeof - 1 below leaves out the
            // terminating zero.
            static const char kAnswer[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
            if (::write(fd, kAnswer, sizeof kAnswer - 1) != ssize_t(sizeof kAnswer - 1)) {
                ::close(fd);
                return;
            }
        }
    }
    int listener_ = -1;
};

struct Setup {
    ScratchDir dir{"orvacast-story-bench"};
    ScopedSettingsStore settings;
    Sink sink;
    QString file;
    std::string error;
    Setup()
    {
        if (sink.port == 0) {
            error = "no sink";
            return;
        }
        SettingsStore->setValue(QLatin1String(kFtHostSetting),
                                QStringLiteral("127.0.0.1:%1").arg(sink.port));
        UserAgentString = "OrvacastVK(_bench_)Linux";
        file = QString::fromStdString(dir.File("bench.bin"));
        QFile out(file);
        // A fixed seed gives the same file content on every run.
        QRandomGenerator random(75);
        // 2^18 words of 4 bytes are 1048576 bytes, so 256 passes of the loop below fill the file.
        std::vector<quint32> words(size_t(1) << 18);  // 1 MiB
        const auto bytes = qint64(words.size() * sizeof(quint32));
        bool written = out.open(QIODevice::WriteOnly);
        for (qint64 done = 0; written && done < kFileBytes; done += bytes) {
            random.fillRange(words.data(), qsizetype(words.size()));
            // A short write clears the flag, which ends the loop and sets the error.
            written = out.write(reinterpret_cast<const char*>(words.data()), bytes) == bytes;
        }
        if (!written)
            error = "cannot write " + file.toStdString();
    }
};

Setup& TheSetup()
{
    // Built at the first call and then kept, so the file is written once for all sends, and not at
    // all when only BM_SignChunk runs.
    static Setup setup;
    return setup;
}

void BM_SendNext(benchmark::State& state)
{
    Setup& s = TheSetup();
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    QNetworkAccessManager manager;
    FTransfer::attachNetwork(&manager, nullptr, nullptr);
    FTransfer story;
    story.restore(QString::fromStdString(s.dir.File("sornft")));
    story.chunkSize = int(state.range(0));
    story.AddFile(s.file, QStringLiteral("application/octet-stream"));
    // Token and key are set by hand, because the sink issues no token and checks no signature.
    story.token = QStringLiteral("0123456789abcdef");
    story.key = QStringLiteral("bench-key");
    FtFileEntry& entry = *story.files[0];
    for (auto _ : state) {
        // -1 means that no chunk is acknowledged yet, so sending starts at chunk 0. Without both
        // resets the second iteration would find the entry finished and send nothing.
        entry.lastChunkId = -1;
        entry.finished = false;
        // Ends with the file's last chunk, so no closing request is part of the measurement.
        while (!entry.finished) {
            QNetworkReply* reply = story.SendNext(true);
            if (reply == nullptr) {
                state.SkipWithError("SendNext gave no request");
                break;
            }
            // A reply that has already finished does not emit the signal again, and the event loop
            // would wait forever.
            if (!reply->isFinished()) {
                QEventLoop loop;
                QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
                loop.exec();
            }
            const bool ok = reply->error() == QNetworkReply::NoError;
            delete reply;
            if (!ok) {
                state.SkipWithError("a chunk failed");
                break;
            }
            // Reached only after a good answer, so a failed chunk is never counted as
            // acknowledged.
            story.AdvanceChunk();
        }
    }
    // The file size counts whatever the chunk size, so the rates compare directly: 256 requests
    // per iteration at 1 MiB, 16384 at 16 KiB.
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileBytes);
    // Only this size has a curl counterpart. The name must follow BM_CurlChunks' registration:
    // changing its argument, iteration count or clock changes the name.
    if (state.range(0) == 1 << 20)
        bench::BaseBudget(state, "BM_CurlChunks/1048576/iterations:2/real_time", 0.8);
    story.DiscardStory();
    // The manager is local to this function, so the class-wide pointer to it must be dropped
    // before it goes.
    FTransfer::attachNetwork(nullptr, nullptr, nullptr);
}
BENCHMARK(BM_SendNext)
    ->Arg(1 << 20)
    ->Arg(16384)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

void BM_CurlChunks(benchmark::State& state)
{
    Setup& s = TheSetup();
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    const int size = int(state.range(0));
    QFile in(s.file);
    if (!in.open(QIODevice::ReadOnly)) {
        state.SkipWithError("cannot read the file");
        return;
    }
    const QString url =
        QStringLiteral("http://127.0.0.1:%1//upload/api/auth/upload").arg(s.sink.port);
    QByteArray config;
    const QString locator = QStringLiteral("story_001_bench.bin");
    // n is both the chunk id and the file's number, counted from 0 as in the story's own sends.
    for (int n = 0; !in.atEnd(); ++n) {
        const QByteArray chunk = in.read(size);
        const QString path = QString::fromStdString(s.dir.File("chunk" + std::to_string(n)));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(chunk) != chunk.size()) {
            state.SkipWithError("cannot write a chunk");
            return;
        }
        // Separates the transfers. Options before "next" do not carry over, so every block repeats
        // its headers.
        if (n > 0)
            config += "next\n";
        // The empty "Expect:" stops curl from asking for a 100 Continue, which the sink never
        // sends. The signatures are made here, outside the timed loop, so curl's time holds no
        // hashing.
        config += "url = \"" + url.toUtf8() + "\"\ndata-binary = \"@" + path.toUtf8() +
                  "\"\noutput = \"/dev/null\"\n"
                  "header = \"Content-Type: application/octet-stream\"\n"
                  "header = \"Expect:\"\n"
                  "header = \"X-TELVO-TOKEN: 0123456789abcdef\"\n"
                  "header = \"X-TELVO-CHUNK-ID: " +
                  QByteArray::number(n) + "\"\nheader = \"X-TELVO-FILE-ID: " + locator.toUtf8() +
                  "\"\nheader = \"X-TELVO-MAC: " +
                  StorySignature(QStringLiteral("bench-key"), ChunkSignedText(n, locator, chunk)) +
                  "\"\n";
    }
    const QString configPath = QString::fromStdString(s.dir.File("curl.cfg"));
    QFile cfg(configPath);
    if (!cfg.open(QIODevice::WriteOnly) || cfg.write(config) != config.size()) {
        state.SkipWithError("cannot write the curl config");
        return;
    }
    // Flushes the buffered config to disk; curl could otherwise read an incomplete file.
    cfg.close();
    for (auto _ : state) {
        QProcess p;
        p.start(QStringLiteral("curl"), {QStringLiteral("-sS"), QStringLiteral("-K"), configPath});
        // -1 lifts QProcess's default limit of 30 seconds. A curl that cannot be started fails
        // here too.
        if (!p.waitForFinished(-1) || p.exitCode() != 0) {
            // Static, so that the text behind c_str() outlives this block.
            static std::string why;
            why = "curl failed: " + p.readAllStandardError().toStdString();
            state.SkipWithError(why.c_str());
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kFileBytes);
}
BENCHMARK(BM_CurlChunks)->Arg(1 << 20)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_SignChunk(benchmark::State& state)
{
    const QByteArray chunk(int(state.range(0)), '\x5a');
    const QString locator = QStringLiteral("story_001_bench.bin");
    // Building the signed text is timed along with the signature; DoNotOptimize keeps the compiler
    // from dropping the unused result.
    for (auto _ : state)
        benchmark::DoNotOptimize(
            StorySignature(QStringLiteral("bench-key"), ChunkSignedText(7, locator, chunk)));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_SignChunk)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    return RunQtBenchmarks(argc, argv);
}
