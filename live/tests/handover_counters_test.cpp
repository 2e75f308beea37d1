// The record taps, the play-position counters and their relay to the GUI thread, with the
// engine's device calls and the live recorder's write replaced by stand-ins. Also: an audio
// choice made while the engine runs lets the device threads back in afterwards.
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "backends/null/nullaudio.h"
#include "handover_fixture.h"
#include "recordfile.h"

namespace handover_counters_test {

namespace {

using HandoverTaps = HandoverFixture;

// 20 ms of 16-bit stereo at 48 kHz.
constexpr int kBlockFrames = 960;
const std::vector<uint8_t> kInputBlock(kBlockFrames * 4, 0x11);

void RunInput(CLiveLib* lib, int blocks)
{
    for (int i = 0; i < blocks; ++i)
        lib->AudioInputBuffer(reinterpret_cast<const int*>(kInputBlock.data()),
                              int(kInputBlock.size()));
}

void RunOutput(CLiveLib* lib, int blocks)
{
    std::vector<uint8_t> out(kBlockFrames * 4);
    for (int i = 0; i < blocks; ++i)
        lib->AudioOutputBuffer(reinterpret_cast<int*>(out.data()), int(out.size()));
}

struct TapCase {
    const char* name;
    int profileChannels;
    bool micLive, recording;
    int files;  // 0 none, 1 recordFile, 2 both (record mode 5)
    // Expected: frames each file got, the channels of the input tap, the recording time.
    int64_t inFrames, outFrames;
    int32_t inChannels;
    int32_t seconds;
};

// 1 s of input and output blocks at 48 kHz.
const TapCase kTapCases[] = {
    {"MicOnRecordsAndCounts", 2, true, true, 1, 48000, 0, 2, 1},
    {"MonoProfileRecordsTwoSamplesPerFrame", 1, true, true, 1, 48000, 0, 2, 1},
    {"EightChannelsRecordAllEight", 8, true, true, 1, 48000, 0, 8, 1},
    {"ModeFiveRecordsTheReturnToo", 2, true, true, 2, 48000, 48000, 2, 1},
    // Receive-only sessions record nothing: every way to start a recording turns the mic on.
    {"MicOffRecordsNothing", 2, false, true, 2, 0, 0, 0, 0},
    {"NotRecordingWritesNothing", 2, true, false, 2, 0, 0, 0, 0},
    {"NoFileWritesNothing", 2, true, true, 0, 0, 0, 0, 0},
};

class RecordTaps : public HandoverFixture, public testing::WithParamInterface<TapCase> {};

TEST_P(RecordTaps, WriteTheEngineFramesWhileTheMicIsLive)
{
    const TapCase& c = GetParam();
    SetInput(16, 2, c.profileChannels);
    SetOutput(16, 2);
    lib_->monoOutput = 1;  // the return is recorded before the mono rule
    lib_->micLive = c.micLive;
    lib_->recording = c.recording;
    lib_->recordWriteCall = &RecordStandIn::Write;
    lib_->recordRate = 48000;
    if (c.files >= 1)
        lib_->recordFile = RecordStandIn::File(0);
    if (c.files >= 2)
        lib_->recordFileIn = RecordStandIn::File(1);

    RunInput(lib_.get(), 50);
    RunOutput(lib_.get(), 50);

    EXPECT_EQ(c.inFrames, RecordStandIn::frames[0]);
    EXPECT_EQ(c.outFrames, RecordStandIn::frames[1]);
    EXPECT_EQ(c.inChannels, RecordStandIn::channels[0]);
    EXPECT_EQ(c.seconds, lib_->recordSeconds.load());
    EXPECT_EQ(c.inFrames, lib_->recordSamples.load());
    if (c.inFrames > 0) {
        EXPECT_EQ(StandIn::record, RecordStandIn::last[0]) << "not the engine's record frames";
    }
    if (c.outFrames > 0) {
        EXPECT_EQ(2, RecordStandIn::channels[1]);
        EXPECT_EQ(0x40000000, RecordStandIn::firstFrame[1][1]) << "recorded after the mono rule";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RecordTaps, testing::ValuesIn(kTapCases), [](const auto& i) {
    return std::string(i.param.name);
});

// Minutes and seconds of a long recording, at a rate other than the device's.
TEST_F(HandoverTaps, RecordTimeCountsAtTheRecordingRate)
{
    SetInput(16, 2, 2);
    lib_->micLive = true;
    lib_->recording = true;
    lib_->recordWriteCall = &RecordStandIn::Write;
    lib_->recordFile = RecordStandIn::File(0);
    lib_->recordRate = 44100;
    lib_->recordSamples = int64_t(44100) * 3599 + 44100 - 960;  // 960 frames short of an hour
    RunInput(lib_.get(), 1);
    EXPECT_EQ(0, lib_->recordSeconds.load());
    EXPECT_EQ(60, lib_->recordMinutes.load());
    // Past 2^31 samples the count goes on.
    lib_->recordSamples = int64_t(1) << 31;
    RunInput(lib_.get(), 1);
    EXPECT_EQ((int64_t(1) << 31) + 960, lib_->recordSamples.load());
    EXPECT_EQ(int32_t(((int64_t(1) << 31) + 960) / 44100 / 60), lib_->recordMinutes.load());
}

struct PlayCase {
    const char* name;
    int32_t rate;       // [Hz] of the playing entry
    int32_t latencyMs;  // of the output
    int64_t start, remaining;
    int blocks;  // of 960 frames at 48 kHz
    // Expected afterwards.
    int64_t position, remainingAfter;
    int32_t seconds, minutes, cursorMs;
};

const PlayCase kPlayCases[] = {
    {"OneSecondOfTwo", 48000, 120, 0, 96000, 50, 48000, 48000, 2, 0, 880},
    {"EntryRateDiffersFromDevice", 44100, 120, 0, 44100 * 61, 50, 44100, 44100 * 60, 1, 1, 880},
    {"AsioHoldsBackTwentyMs", 48000, 20, 0, 96000, 50, 48000, 48000, 2, 0, 980},
    // The entry ends inside the block: the position stops at its end, no cursor at the end.
    {"EndsInsideTheBlock", 48000, 120, 0, 500, 1, 500, 0, 1, 0, -1},
    // The cursor waits until the played part behind the latency is past the start.
    {"CursorWaitsForTheLatency", 48000, 120, 48000, 96000, 2, 49920, 94080, 2, 0, -1},
    {"NoRateCountsNothing", 0, 120, 0, 96000, 50, 0, 96000, 0, 0, -1},
};

class PlayCounters : public HandoverFixture, public testing::WithParamInterface<PlayCase> {};

TEST_P(PlayCounters, FollowTheOutput)
{
    const PlayCase& c = GetParam();
    SetOutput(16, 2);
    lib_->config.outputRate = 48000;
    lib_->playing = true;
    lib_->playRate = c.rate;
    lib_->outputLatencyMs = c.latencyMs;
    lib_->playStart = c.start;
    lib_->playPosition = c.start;
    lib_->playRemaining = c.remaining;
    RunOutput(lib_.get(), c.blocks);
    EXPECT_EQ(c.position, lib_->playPosition.load());
    EXPECT_EQ(c.remainingAfter, lib_->playRemaining.load());
    EXPECT_EQ(c.seconds, lib_->playSeconds.load());
    EXPECT_EQ(c.minutes, lib_->playMinutes.load());
    EXPECT_EQ(c.cursorMs, lib_->playingSampleMs.load());
}

INSTANTIATE_TEST_SUITE_P(Table, PlayCounters, testing::ValuesIn(kPlayCases), [](const auto& i) {
    return std::string(i.param.name);
});

// The relay runs while a back-end is open (here the test device, stepped: it never ticks by
// itself). The hand-over runs on a thread of its own, as a device thread would.
class CounterRelay : public HandoverFixture {
protected:
    void SetUp() override
    {
        HandoverFixture::SetUp();
        audioRunning = false;
        NullAudioConfig device;
        device.stepped = true;
        lib_->UseTestAudio(&device);
        lib_->NewAudioIO(
            QStringLiteral("Off"), OrvaAudioDevice(true), OrvaAudioDevice(true), 0, 0, -10);
        ASSERT_EQ(0, lib_->OpenAudioBackend());
        SetInput(16, 2, 2);
        SetOutput(16, 2);
        lib_->config.outputRate = 48000;
        QObject::connect(
            lib_.get(),
            &CLiveLib::redrawRecord,
            lib_.get(),
            [this] { Count(&record_); },
            Qt::DirectConnection);
        QObject::connect(
            lib_.get(),
            &CLiveLib::redrawPlay,
            lib_.get(),
            [this] { Count(&play_); },
            Qt::DirectConnection);
        QObject::connect(
            lib_.get(),
            &CLiveLib::newPlayingSample,
            lib_.get(),
            [this](int ms) {
                Count(&cursor_);
                cursorMs_ = ms;
            },
            Qt::DirectConnection);
    }
    void Count(int* n)
    {
        ++*n;
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            ++offGuiThread_;
    }
    // Blocks on a device thread of their own.
    void OnDeviceThread(void (*run)(CLiveLib*, int), int blocks)
    {
        std::thread device([&] { run(lib_.get(), blocks); });
        device.join();
    }

    int record_ = 0, play_ = 0, cursor_ = 0, cursorMs_ = -1, offGuiThread_ = 0;
};

TEST_F(CounterRelay, EachChangeGivesOneSignalWithinAPoll)
{
    constexpr int kPollMs = 100;  // the live window's poll
    lib_->micLive = true;
    lib_->recording = true;
    lib_->recordWriteCall = &RecordStandIn::Write;
    lib_->recordFile = RecordStandIn::File(0);
    lib_->recordRate = 48000;

    // 1 s of input: the seconds change once. Nothing is emitted by the device thread itself.
    OnDeviceThread(&RunInput, 50);
    EXPECT_EQ(0, record_);
    QTest::qWait(kPollMs);
    EXPECT_EQ(1, record_);
    // No change, no signal; a block that does not reach the next second is no change either.
    QTest::qWait(2 * kPollMs);
    OnDeviceThread(&RunInput, 10);
    QTest::qWait(kPollMs);
    EXPECT_EQ(1, record_);
    OnDeviceThread(&RunInput, 40);
    QTest::qWait(kPollMs);
    EXPECT_EQ(2, record_);
    EXPECT_EQ(0, play_);
    EXPECT_EQ(0, cursor_);

    // Playing: the time left and the editor's cursor.
    lib_->playRate = 48000;
    lib_->playRemaining = 48000 * 3;
    lib_->playing = true;
    OnDeviceThread(&RunOutput, 50);
    QTest::qWait(kPollMs);
    EXPECT_EQ(1, play_);
    EXPECT_EQ(1, cursor_);
    EXPECT_EQ(880, cursorMs_);
    QTest::qWait(2 * kPollMs);
    EXPECT_EQ(1, play_);
    EXPECT_EQ(1, cursor_);

    // The last counts before the back-end closes are signalled at the close.
    OnDeviceThread(&RunOutput, 50);
    lib_->CloseAudioBackend();
    EXPECT_EQ(2, play_);
    EXPECT_EQ(2, cursor_);
    EXPECT_EQ(1880, cursorMs_);
    EXPECT_EQ(0, offGuiThread_);
    // Closed: no relay.
    lib_->recordSeconds = 30;
    QTest::qWait(2 * kPollMs);
    EXPECT_EQ(2, record_);
}

// An audio choice made while the engine runs keeps the device threads out while it rewrites
// the rates, and lets them back in afterwards; with the gate closed (no engine) it stays closed.
TEST_F(HandoverTaps, AudioChoiceRestoresTheGate)
{
    NullAudioConfig device;
    device.stepped = true;
    lib_->UseTestAudio(&device);
    lib_->NewAudioIO(
        QStringLiteral("Off"), OrvaAudioDevice(true), OrvaAudioDevice(true), 0, 0, -10);
    EXPECT_FALSE(lib_->engineBusy.busy.load());
    SetOutput(16, 2);
    RunOutput(lib_.get(), 1);
    EXPECT_EQ(1, StandIn::outputCalls);

    EngineGateClose(&lib_->engineBusy);
    lib_->NewAudioIO(
        QStringLiteral("Off"), OrvaAudioDevice(true), OrvaAudioDevice(true), 0, 0, -10);
    EXPECT_TRUE(lib_->engineBusy.busy.load());
}

// The real recorder behind the taps while the input and output threads run: SetRecordFile
// replaces and frees the files (mode 5: both) with the taps kept out, and lets them back in. A
// file freed while a tap still wrote into it would be a use after free (the sanitizer pass
// reports it); the gate stays open as it was.
TEST_F(HandoverTaps, SetRecordFileSwapsFilesWhileTheTapsRun)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SetInput(16, 2, 2);
    SetOutput(16, 2);
    lib_->micLive = true;
    lib_->recording = true;
    lib_->recordMode = 5;
    std::atomic<bool> stop{false};
    std::atomic<int64_t> blocks{0};
    std::thread input([&] {
        while (!stop.load()) {
            RunInput(lib_.get(), 1);
            RunOutput(lib_.get(), 1);
            blocks.fetch_add(1);
        }
    });
    for (int i = 0; i < 30; ++i) {
        ASSERT_EQ(0,
                  lib_->SetRecordFile(
                      dir.path(), QStringLiteral("Swap"), i + 1, QStringLiteral("%b_%n")));
        {
            // What the start of a recording does: the taps are out while the ring is reset.
            EngineGateScope closed(&lib_->engineBusy, true);
            ASSERT_EQ(kRecordOk, lib_->recordFile.load()->WriteHeader({2, 48000, 16}));
            ASSERT_EQ(kRecordOk, lib_->recordFileIn.load()->WriteHeader({2, 48000, 16}));
        }
        const int64_t seen = blocks.load();
        while (blocks.load() < seen + 3)
            std::this_thread::yield();
        lib_->recordFile.load()->WritePending();
        lib_->recordFileIn.load()->WritePending();
    }
    stop.store(true);
    input.join();
    EXPECT_FALSE(lib_->engineBusy.busy.load());
    EXPECT_EQ(0, lib_->recordFile.load()->WriteErrors());
    // The fixture's tear-down forgets the files without freeing them: these are real ones.
    delete lib_->recordFile.exchange(nullptr);
    delete lib_->recordFileIn.exchange(nullptr);
    // Every file that was replaced was closed with what its taps gave it.
    EXPECT_GE(QDir(dir.path()).entryList({QStringLiteral("Swap_*.out.wav")}).size(), 30);
    EXPECT_GE(QDir(dir.path()).entryList({QStringLiteral("Swap_*.in.wav")}).size(), 30);
}

}  // namespace

}  // namespace handover_counters_test
