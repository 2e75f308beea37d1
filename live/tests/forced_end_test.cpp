// The end by force (CLiveLib::FinishRecordingsForEnd), as the termination watch runs it: from a
// thread of its own, while the test device's thread still records, and while ~CLiveLib releases
// the audio and frees the record files. The files it leaves are whole WAV files whose sizes match
// their data and hold what was recorded up to then.
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include "appcore.h"
#include "backends/null/nullaudio.h"
#include "clivelib.h"
#include "l16_engine.h"
#include "progress_watchdog.h"
#include "recordfile.h"
#include "wavfile.h"

namespace forced_end_test {

namespace {

// A CLiveLib with the real engine (L16 stereo) and the test device on its own thread, recording
// the sent signal (and, in record mode 5, the received one) into folder.
std::unique_ptr<CLiveLib> StartRecording(const QString& folder, int mode)
{
    auto lib = std::make_unique<CLiveLib>();
    NullAudioConfig audio;  // threaded: the device thread runs the taps
    lib->UseTestAudio(&audio);
    lib->autoLoadRecording = false;
    lib->freeSpaceProvider = [](const QString&) { return qint64(50000000000LL); };
    lib->SetRecordMode(mode);
    StartL16Engine(lib.get());
    QString error;
    EXPECT_TRUE(lib->StartAudioIO(&error)) << error.toStdString();
    lib->micLive = true;
    EXPECT_EQ(0, lib->SetRecordFile(folder, QStringLiteral("Take"), -1, QStringLiteral("%b_%n")));
    EXPECT_EQ(0, lib->StartStopRecording(true));
    return lib;
}

// Runs the record timer's work on this thread until the taps counted frames (progress: the
// watchdog ends a recording that stopped growing).
void RecordUntil(CLiveLib* lib, int64_t frames, ProgressWatchdog* watchdog)
{
    int64_t seen = -1;
    while (lib->recordSamples.load() < frames) {
        lib->myrecordTimer();
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (lib->recordSamples.load() != seen) {
            seen = lib->recordSamples.load();
            watchdog->Progress();
        }
    }
}

// A finished recording as a reader sees it: the RIFF size is the file's length - 8, the project's
// reader parses it and finds its envelope; frames, channels and the bytes as they are.
struct ReadBack {
    bool sizesMatch = false;
    int32_t error = -1;
    bool hadLevl = false;
    int64_t frames = 0;
    int32_t channels = 0;
    QByteArray bytes;
};

ReadBack Read(const QString& path)
{
    ReadBack r;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return r;
    r.bytes = f.readAll();
    f.close();
    if (r.bytes.size() < 8)
        return r;
    const auto* b = reinterpret_cast<const uint8_t*>(r.bytes.constData());
    const uint32_t riff =
        uint32_t(b[4]) | uint32_t(b[5]) << 8 | uint32_t(b[6]) << 16 | uint32_t(b[7]) << 24;
    r.sizesMatch = int64_t(riff) == r.bytes.size() - 8;
    PlaylistItem item;
    ClearPlaylistItem(&item);
    SetPlaylistItemPath(&item, QFile::encodeName(path).constData());
    WavFile wav(&item);
    r.error = wav.error();
    r.hadLevl = wav.hadLevl();
    r.frames = wav.totalFrames();
    r.channels = wav.channels();
    FreePlaylistItem(&item);
    return r;
}

class ForcedEnd : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        SettingsStore->setValue(QStringLiteral("Options/RecordNrBits"), 16);
    }
    QString Path(const QString& name) const { return dir_.filePath(name); }

    ScopedSettingsStore store_;
    QTemporaryDir dir_;
    ProgressWatchdog watchdog_{"forced end: a recording or an end"};
};

}  // namespace

// Both files of record mode 5 are finished from another thread while the device thread goes on
// running the taps: each reads back whole, the sent signal's file holds every frame the taps
// counted before the step (none dropped, the partly filled buffer included) and none they were
// offered after it, and neither the device nor the destructor changes a byte afterwards.
TEST_F(ForcedEnd, FinishesTheRecordingsWhileTheDeviceThreadRuns)
{
    auto lib = StartRecording(Path("rec"), 5);
    ASSERT_TRUE(lib->recording.load());
    // Past the two seconds a kept recording needs.
    RecordUntil(lib.get(), 48000 * 5 / 2, &watchdog_);
    const QString out = lib->recordFile.load()->FileName();
    const QString in = lib->recordFileIn.load()->FileName();
    const int64_t countedBefore = lib->recordSamples.load();

    int finished = -1;
    std::thread([&] { finished = CLiveLib::FinishRecordingsForEnd(); }).join();
    EXPECT_EQ(2, finished);
    EXPECT_FALSE(lib->recording.load());
    const ReadBack outAfterStep = Read(out);
    const ReadBack inAfterStep = Read(in);
    const int64_t dropped = lib->recordFile.load()->DroppedSamples();

    // The device runs on for a while; then it stops, and the counters are final.
    const uint64_t ticks = lib->TestAudioDevice()->Ticks();
    while (lib->TestAudioDevice()->Ticks() < ticks + 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    lib->CloseAudioBackend();
    const int64_t countedAtEnd = lib->recordSamples.load();
    // A second step finds the files finished; the destructor frees them as they are.
    EXPECT_EQ(2, CLiveLib::FinishRecordingsForEnd());
    lib.reset();
    EXPECT_EQ(0, CLiveLib::FinishRecordingsForEnd());

    for (const auto& [path, after] : {std::pair{out, outAfterStep}, std::pair{in, inAfterStep}}) {
        SCOPED_TRACE(path.toStdString());
        const ReadBack r = Read(path);
        EXPECT_TRUE(r.sizesMatch);
        EXPECT_EQ(kWavOk, r.error);
        EXPECT_TRUE(r.hadLevl);
        EXPECT_EQ(2, r.channels);
        EXPECT_GT(r.frames, 48000 * 2);
        EXPECT_EQ(after.bytes, r.bytes) << "the file changed after the step";
    }
    // Frames the taps counted before the step are in the file or counted as dropped; a block
    // a tap had begun as the step came may be counted without being taken.
    const ReadBack r = Read(out);
    EXPECT_LE(countedBefore * 2, r.frames * 2 + dropped);
    EXPECT_LE(r.frames * 2 + dropped, countedAtEnd * 2);
}

// The step and ~CLiveLib at once, from a moment before the destructor to one after it: whoever
// comes second finds the file finished or gone. A step that finished it deleted it (a recording
// of two seconds or less, as a stop does); one that came after the destructor found nothing, and
// the destructor kept the file as it stood, whole. The sanitizer passes watch for a file used
// while it is freed.
TEST_F(ForcedEnd, RacesTheDestructorAndLeavesAWholeFileOrNone)
{
    int stepFirst = 0;
    int destructorFirst = 0;
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        auto lib = StartRecording(Path(QStringLiteral("race%1").arg(round)), 0);
        ASSERT_TRUE(lib->recording.load());
        RecordUntil(lib.get(), 4800, &watchdog_);
        const QString path = lib->recordFile.load()->FileName();
        std::atomic<bool> go{false};
        int finished = -1;
        std::thread step([&] {
            while (!go.load())
                std::this_thread::yield();
            // The destructor stops the device thread (a 10 ms tick) and the engine first.
            std::this_thread::sleep_for(std::chrono::microseconds(round * 800));
            finished = CLiveLib::FinishRecordingsForEnd();
        });
        go.store(true);
        lib.reset();
        step.join();
        if (finished == 1) {
            ++stepFirst;
            EXPECT_FALSE(QFileInfo::exists(path));
        } else {
            ++destructorFirst;
            EXPECT_EQ(0, finished);
            const ReadBack r = Read(path);
            EXPECT_TRUE(r.sizesMatch);
            EXPECT_EQ(kWavOk, r.error);
            EXPECT_GE(r.frames, 4800);
        }
        watchdog_.Progress();
    }
    std::printf("forced end against the destructor: step first %d, destructor first %d\n",
                stepFirst,
                destructorFirst);
}

}  // namespace forced_end_test
