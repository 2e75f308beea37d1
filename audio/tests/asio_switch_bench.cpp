// The ASIO buffer switch of one 256-frame half with 8 inputs and 8 outputs, in the driver
// formats Int32LSB and Int24LSB, through the host layer and the in-process test driver. The
// host side of the hand-over copies nothing back (it only counts). At 48 kHz one half is
// 256 / 48000 = 5.33 ms; the switch must stay below 1 % of it (53 us).
#include <benchmark/benchmark.h>

#include "backends/asio/asiolayer.h"
#include "backends/asio/asiotestdriver.h"
#include "backends/audiobackend.h"
#include "bench_budget.h"

namespace {

int CountIn(void*, const char*, int bytes, int64_t)
{
    return bytes;
}

int CountOut(void*, char*, int bytes)
{
    return bytes;
}

void Switch(benchmark::State& state, asio::ASIOSampleType type)
{
    asio::AsioTestDriverConfig config;
    config.inputType = config.outputType = type;
    for (int i = 0; i < 8; ++i) {
        config.inputNames.push_back("In " + std::to_string(i + 1));
        config.outputNames.push_back("Out " + std::to_string(i + 1));
    }
    asio::AsioTestDriver* driver = nullptr;
    asio::InstallAsioTestDriver("Bench", &config, &driver);
    const AudioHandover host{&CountIn, &CountOut, nullptr};
    InstallAudioHandoverHook(&host);
    OrvaAudioDevice in, out;
    for (int i = 0; i < 8; ++i) {
        in.channels.append(AudioChannel{i, QString()});
        out.channels.append(AudioChannel{i, QString()});
    }
    if (asio::AsioOpen(QStringLiteral("Bench"), in, out, 48000) < 10 || driver == nullptr) {
        state.SkipWithError("the test driver does not open");
        return;
    }
    int h = 0;
    for (auto _ : state) {
        driver->Cycle(h);
        h ^= 1;
    }
    // 256 frames at 48 kHz: 5333 us; 1 % of it.
    bench::RealTimeBudget(state, 256e9 / 48000, 256e7 / 48000);
    asio::AsioStop();
    InstallAudioHandoverHook(nullptr);
    asio::InstallAsioTestDriver(std::string(), nullptr, nullptr);
}

void BM_SwitchInt32(benchmark::State& state)
{
    Switch(state, asio::ASIOSTInt32LSB);
}
void BM_SwitchInt24(benchmark::State& state)
{
    Switch(state, asio::ASIOSTInt24LSB);
}

BENCHMARK(BM_SwitchInt32);
BENCHMARK(BM_SwitchInt24);

}  // namespace
