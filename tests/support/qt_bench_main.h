// The main of a benchmark whose requests run in Qt's event loop, against servers on loopback:
// the environment's proxies are dropped first, so that no request leaves the machine, then a
// QCoreApplication holds the loop while every benchmark runs. Header-only.
//
//   int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
#pragma once

#include <benchmark/benchmark.h>
#include <cstdlib>

#include <QCoreApplication>

inline int RunQtBenchmarks(int argc, char** argv)
{
    for (const char* name :
         {"http_proxy", "https_proxy", "ftp_proxy", "HTTP_PROXY", "HTTPS_PROXY", "FTP_PROXY"})
        unsetenv(name);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
