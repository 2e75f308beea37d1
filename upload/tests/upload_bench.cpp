// The put of a 64 MiB transfer file as the upload dialog makes it (one QNetworkAccessManager put
// with the file as its device, the URL from BuildPutUrl, over HTTPS after a HEAD request that
// takes the server's challenge) to nginx over TLS and to pure-ftpd on loopback, each against
// curl -T on the same server in the same iteration. Each put starts as curl does, with a new
// manager: a new connection, and credentials the server has not yet asked for.
//   PutHttps  https://127.0.0.1:<port>/upload/bench.bin, Basic authorisation, the test CA
//             (curl --cacert ca.pem; this process trusts it through TrustTestCa)
//   PutFtp    ftp://127.0.0.1:<port>/bench.bin, passive mode, a virtual user
// Both sides run on the wall clock: curl's work happens in a child process, whose processor time
// the benchmark's clock misses. Counters: ours_MBps and curl_MBps, x_curl (curl's time over
// ours) and its goal budget_x_curl = 0.8, i.e. at least 0.8 of curl's speed. The render itself is
// the renderer's own benchmark.
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <string>

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>

#include "bench_budget.h"
#include "nginx_peer.h"
#include "pureftpd_peer.h"
#include "qt_bench_main.h"
#include "test_ca.h"
#include "uploadmaterial.h"

namespace {

constexpr qint64 kFileBytes = qint64(64) << 20;

const char kLocations[] =
    "location /upload/ { auth_basic \"test\"; auth_basic_user_file @T@/htpasswd; "
    "dav_methods PUT; create_full_put_path on; client_max_body_size 0; }\n";

// The servers and the file, made once for both benchmarks.
struct Servers {
    ScratchDir dir{"orvacast-upload-bench"};
    NginxPeer web{dir, E2E_PEERS_DIR "/nginx.conf.in"};
    PureFtpdPeer ftp{dir};
    QString file;
    std::string error;
    Servers()
    {
        if (!web.Start(kLocations)) {
            error = "nginx: " + web.error;
            return;
        }
        if (!ftp.Start()) {
            error = "pure-ftpd: " + ftp.error;
            return;
        }
        TrustTestCa(web.CaPath());
        file = QString::fromStdString(dir.File("bench.bin"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly)) {
            error = "cannot write " + file.toStdString();
            return;
        }
        QByteArray block(1 << 20, '\0');
        uint32_t x = 1;
        for (qint64 done = 0; done < kFileBytes; done += block.size()) {
            for (char& c : block) {
                x = x * 1664525u + 1013904223u;
                c = char(x >> 24);
            }
            out.write(block);
        }
    }
};

Servers& TheServers()
{
    static Servers servers;
    return servers;
}

double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Waits for the reply's end; false when it failed.
bool Finish(QNetworkReply* reply)
{
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    const bool ok = reply->error() == QNetworkReply::NoError;
    delete reply;
    return ok;
}

// The dialog's put: false when it failed. The HEAD's own answer does not matter.
bool PutOurs(const QUrl& url, const QString& path)
{
    QNetworkAccessManager manager;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (PutNeedsCredentialProbe(url))
        Finish(manager.head(QNetworkRequest(url)));
    return Finish(manager.put(QNetworkRequest(url), &file));
}

bool PutCurl(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("curl"), args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void Race(benchmark::State& state, const QUrl& url, const QStringList& curlArgs)
{
    Servers& s = TheServers();
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    double oursS = 0, curlS = 0;
    for (auto _ : state) {
        const auto a = std::chrono::steady_clock::now();
        if (!PutOurs(url, s.file))
            state.SkipWithError("our put failed");
        const auto m = std::chrono::steady_clock::now();
        if (!PutCurl(curlArgs))
            state.SkipWithError("curl failed");
        const auto e = std::chrono::steady_clock::now();
        oursS += Seconds(m - a);
        curlS += Seconds(e - m);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_MBps"] = double(kFileBytes) * n / oursS / 1e6;
    state.counters["curl_MBps"] = double(kFileBytes) * n / curlS / 1e6;
    state.counters["x_curl"] = curlS / oursS;
    state.counters["budget_x_curl"] = 0.8;
}

void BM_PutHttps(benchmark::State& state)
{
    Servers& s = TheServers();
    const QString base = QString::fromStdString(s.web.Url(true, "/upload/"));
    const QString user = QString::fromStdString(s.web.user);
    const QString password = QString::fromStdString(s.web.password);
    Race(state,
         BuildPutUrl(base, QString(), QStringLiteral("ours.bin"), user, password),
         {QStringLiteral("-sS"),
          QStringLiteral("--cacert"),
          QString::fromStdString(s.web.CaPath()),
          QStringLiteral("-u"),
          user + QLatin1Char(':') + password,
          QStringLiteral("-T"),
          s.file,
          base + QStringLiteral("curl.bin")});
}
BENCHMARK(BM_PutHttps)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PutFtp(benchmark::State& state)
{
    Servers& s = TheServers();
    const QString base = QString::fromStdString(s.ftp.Url("/"));
    const QString user = QString::fromStdString(s.ftp.user);
    const QString password = QString::fromStdString(s.ftp.password);
    Race(state,
         BuildPutUrl(base, QString(), QStringLiteral("ours.bin"), user, password),
         {QStringLiteral("-sS"),
          QStringLiteral("--user"),
          user + QLatin1Char(':') + password,
          QStringLiteral("-T"),
          s.file,
          base + QStringLiteral("curl.bin")});
}
BENCHMARK(BM_PutFtp)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    return RunQtBenchmarks(argc, argv);
}
