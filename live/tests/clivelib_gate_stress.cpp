// A device-thread stand-in enters the engine every 1 ms through the gate, and hands it a block
// of audio while inside, while the GUI thread creates, refreshes and ends the engine 500 times.
// A watchdog ends the run with a failure if it hangs.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include <QCoreApplication>

#include "clivelib.h"
#include "livelib.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    CLiveLib lib;
    StationProfile p;
    ClearStationProfile(&p, 0);
    p.protocol = kProtocolRtp;
    p.codec = kCodecL16;
    p.channels = 2;
    p.sampleRate = 48000;
    lib.NewProfile(&p);

    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(240);
        while (!done.load()) {
            if (std::chrono::steady_clock::now() > end) {
                std::fprintf(stderr, "gate stress: watchdog expired\n");
                std::abort();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    std::atomic<long> entries{0};
    std::thread device([&] {
        std::vector<int32_t> block(480 * 2, 1 << 20);
        while (!done.load()) {
            if (EngineGateEnter(&lib.engineBusy)) {
                LiveLibAudioInputBuffer(
                    lib.engineHandle.load(std::memory_order_relaxed), block.data(), 480, 1);
                EngineGateLeave(&lib.engineBusy);
                entries.fetch_add(1, std::memory_order_relaxed);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    for (int i = 0; i < 500; ++i) {
        // Short open spells between the steps let the device thread in.
        lib.StartEngine(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        lib.StartEngine(2);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        lib.StopEngine();
    }
    // End with an engine that stays a while, so the device thread is seen inside it.
    lib.StartEngine(0);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (entries.load() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    lib.StopEngine();
    done.store(true);
    device.join();
    watchdog.join();
    std::printf("gate stress: 500 cycles, %ld device entries\n", entries.load());
    return entries.load() > 0 ? 0 : 1;
}
