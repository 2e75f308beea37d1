// Recording and playback under real threads: the test device's own thread runs the taps and the
// player's readers, and two TimerThreads wired as the live window wires them run the record and
// play timers. 50 recordings are started and stopped with audio running (each long enough to be
// kept every fifth time), and playing is started and stopped while the engine is ended and made
// again in between, with stale finishes of stopped play-timer runs arriving meanwhile. A file
// freed under a tap or a timer, or a tick in an ended engine, is a use after free for the
// sanitizer passes; a deadlock stops the progress watchdog.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include "appcore.h"
#include "backends/null/nullaudio.h"
#include "clivelib.h"
#include "progress_watchdog.h"
#include "recordfile.h"
#include "timerthread.h"
#include "tone.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ProgressWatchdog watchdog("play/record stress: a start or stop (deadlock?)");
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    ScopedSettingsStore store;
    SettingsStore->setValue(QStringLiteral("Options/RecordNrBits"), 16);
    CLiveLib lib;
    NullAudioConfig audio;  // its own thread
    lib.UseTestAudio(&audio);
    lib.autoLoadRecording = false;
    lib.freeSpaceProvider = [](const QString&) { return qint64(50000000000LL); };
    StationProfile p;
    ClearStationProfile(&p, 0);
    CopyBoundedString(p.name, "Studio");
    p.protocol = kProtocolRtp;
    p.codec = kCodecL16;
    p.channels = 2;
    p.sampleRate = 48000;
    lib.NewProfile(&p);
    lib.SetRecordMode(5);

    // The live window's timers: direct ticks, the play timer's end queued, joins on stop.
    TimerThread playTimer, recordTimer;
    QObject::connect(
        &playTimer,
        &TimerThread::timeout,
        &lib,
        [&] {
            if (!lib.myplayTimer())
                playTimer.stop();
        },
        Qt::DirectConnection);
    QObject::connect(
        &playTimer, &QThread::finished, &lib, &CLiveLib::myplayFileEnd, Qt::QueuedConnection);
    QObject::connect(
        &recordTimer, &TimerThread::timeout, &lib, &CLiveLib::myrecordTimer, Qt::DirectConnection);
    QObject::connect(
        &lib,
        &CLiveLib::StartStopTimer,
        &lib,
        [&](int type, int ms) {
            switch (type) {
            case 0: recordTimer.start(ms); break;
            case 1:
                recordTimer.stop();
                recordTimer.wait();
                break;
            case 2: playTimer.start(ms); break;
            case 3:
                playTimer.stop();
                playTimer.wait();
                break;
            default: break;
            }
        },
        Qt::DirectConnection);

    const QString tone = dir.filePath(QStringLiteral("tone.wav"));
    std::vector<int16_t> samples(44100 / 5);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(8000 * std::sin(0.06 * double(i)));
    if (!WriteWav16(QFile::encodeName(tone).toStdString(), samples, 44100, 1))
        return 1;

    auto pump = [&](int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };

    lib.StartEngine(0);
    QString error;
    if (!lib.StartAudioIO(&error)) {
        std::fprintf(stderr, "play/record stress: no audio: %s\n", qPrintable(error));
        return 1;
    }
    lib.micLive = true;
    const QString folder = dir.filePath(QStringLiteral("rec"));
    if (lib.SetRecordFile(folder, QStringLiteral("Take"), -1, QStringLiteral("%b_%n")) != 0)
        return 1;
    int failures = 0;
    for (int cycle = 0; cycle < 50; ++cycle) {
        if (lib.StartStopRecording(true) != 0)
            ++failures;
        // Every fifth recording lasts past the two seconds a kept one needs, counted in what
        // reached the file (progress, not time): on a busy machine the record timer may fall
        // behind and the ring drop samples, which the taps' count would not show.
        const bool keep = cycle % 5 == 4;
        const int64_t want = keep ? 2 * 48000 + 4800 : 2400;
        auto reached = [&] {
            if (lib.recordSamples.load() < want)
                return false;
            RecordFile* file = lib.recordFile.load();
            return !keep || (file != nullptr && file->Writer().FramesWritten() >= want);
        };
        while (!reached())
            pump(10);
        if (lib.StartStopRecording(false) != 0)
            ++failures;
        watchdog.Progress();
    }
    const int kept = int(QDir(folder).entryList({QStringLiteral("*.out.wav")}).size());
    if (kept != 10) {
        std::fprintf(stderr, "play/record stress: %d recordings kept, not 10\n", kept);
        ++failures;
    }

    // Playing while the engine is ended and made again.
    if (lib.OpenPlayFile(tone) != 0)
        return 1;
    for (int cycle = 0; cycle < 50; ++cycle) {
        if (lib.StartStopPlay(-1, false) != 0)
            ++failures;
        pump(cycle % 3 == 0 ? 300 : 20);  // some runs reach the end, some are cut short
        if (cycle % 2 == 0) {
            lib.StopEngine();
            lib.StartEngine(0);
            lib.StartAudioIO(&error);
        } else {
            lib.StartStopPlay(-2, false);
        }
        watchdog.Progress();
    }
    lib.StartStopPlay(-2, false);
    pump(50);
    lib.StopEngine();
    std::printf("play/record stress: %d failures\n", failures);
    return failures == 0 ? 0 : 1;
}
