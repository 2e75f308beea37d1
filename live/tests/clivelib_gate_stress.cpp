// A device-thread stand-in enters the engine every 1 ms through the gate, and hands it a block
// of audio while inside, while the GUI thread creates, refreshes and ends the engine 500 times.
// A watchdog ends the run with a failure if it stops making progress.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include <QCoreApplication>

#include "clivelib.h"
#include "livelib.h"
#include "progress_watchdog.h"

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
    // Ends the run when a cycle (or the wait for the device thread at the end) makes no progress
    // for 60 s, however long the whole run takes on a busy machine.
    ProgressWatchdog watchdog("gate stress");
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
        watchdog.Progress();
    }
    // End with an engine that stays until the device thread has been seen inside it.
    lib.StartEngine(0);
    while (entries.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    lib.StopEngine();
    done.store(true);
    device.join();
    watchdog.Stop();
    std::printf("gate stress: 500 cycles, %ld device entries\n", entries.load());
    return entries.load() > 0 ? 0 : 1;
}
