// Through the real engine on the test device: the device's tone goes in through the hand-over,
// the engine hands it back as the cue (the own microphone in the headphones), and the device's
// playback side records it. Also a stress run: the device thread runs while the GUI rebuilds
// and ends the engine over and over.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

#include "appcore.h"
#include "backends/null/nullaudio.h"
#include "clivelib.h"
#include "dsp.h"
#include "progress_watchdog.h"
#include "tone.h"

namespace handover_e2e_test {

namespace {

StationProfile StereoL16()
{
    StationProfile p;
    ClearStationProfile(&p, 0);
    CopyBoundedString(p.name, "Studio");
    p.protocol = kProtocolRtp;
    p.codec = kCodecL16;
    p.channels = 2;
    p.sampleRate = 48000;
    p.bitrate = 1536000;
    p.frames = 1;
    return p;
}

class HandoverEngineTest : public testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        lib_ = std::make_unique<CLiveLib>();
        device_.stepped = true;
        device_.channels = 2;
        device_.sampleBits = GetParam();
        device_.rate = 48000;
        device_.hz[0] = 1000;
        device_.hz[1] = 1500;
        device_.dbfs[0] = device_.dbfs[1] = -20;
        lib_->UseTestAudio(&device_);
        lib_->NewAudioIO(
            QStringLiteral("Off"), OrvaAudioDevice(true), OrvaAudioDevice(true), 0, 0, -10);
        const StationProfile p = StereoL16();
        lib_->NewProfile(&p);
    }
    void TearDown() override { lib_.reset(); }

    ScopedSettingsStore store_;
    std::unique_ptr<CLiveLib> lib_;
    NullAudioConfig device_;
};

// Captured device bytes (16, 24 or 32 bits) as int32 samples.
std::vector<int32_t> ToInt32(const std::vector<uint8_t>& bytes, int bits)
{
    const int b = bits / 8;
    std::vector<int32_t> out(bytes.size() / size_t(b));
    for (size_t i = 0; i < out.size(); ++i) {
        uint32_t v = 0;
        for (int k = 0; k < b; ++k)
            v |= uint32_t(bytes[i * b + k]) << (8 * (4 - b + k));
        out[i] = int32_t(v);
    }
    return out;
}

TEST_P(HandoverEngineTest, MicrophoneReachesTheHeadphonesThroughTheCue)
{
    ASSERT_EQ(0, lib_->StartEngine(0));
    ASSERT_EQ(0, lib_->OpenAudioBackend());
    NullAudioDevice* device = lib_->TestAudioDevice();
    ASSERT_NE(nullptr, device);
    ASSERT_EQ(GetParam(), device->outputFormat().sampleBits);
    lib_->micLive = true;
    lib_->cueOn = true;  // follows the headphone gain (0 dB)
    lib_->ApplyCueGain();

    device->Step(100);  // 1 s to settle
    device->TakeCapture();
    device->Step(100);
    const std::vector<int32_t> out = ToInt32(device->TakeCapture(), GetParam());
    ASSERT_EQ(size_t(48000 * 2), out.size());
    const std::vector<ToneMeasure> m = MeasureTone(out, 2, 48000);
    EXPECT_NEAR(1000, m[0].hz, 1);
    EXPECT_NEAR(1500, m[1].hz, 1);
    // The input stage runs with its filter switch on by default, so the microphone's 0 dB takes
    // the make-up gain of -2 dB: floor(10^(-2/20) x 1024) = 813 in Q10, -2.004 dB (the DC
    // blocker adds +0.004 dB at 1 kHz). The monitor follows the headphones at 0 dB. The
    // hand-over itself adds nothing, in any format or channel.
    const int32_t q10 = InputGainQ10FromDb(0.0, lib_->inputFilter.makeUpDb, true);
    const double level = -20.0 + 20.0 * std::log10(q10 / double(kUnityQ10));
    EXPECT_NEAR(level, m[0].dbfs, 0.05);
    EXPECT_NEAR(level, m[1].dbfs, 0.05);
    EXPECT_EQ(0u, device->UnderrunBytes());

    // The microphone off: silence goes in and comes back.
    lib_->micLive = false;
    device->Step(100);
    device->TakeCapture();
    device->Step(50);
    const std::vector<int32_t> quiet = ToInt32(device->TakeCapture(), GetParam());
    for (size_t i = 0; i < quiet.size(); ++i)
        ASSERT_EQ(0, quiet[i]) << i;
}

// The monitor gain the cue switches send: off, following the headphones, or the fixed level;
// and the lo-cut switch re-sends the filter with band 0 as a low-cut.
double g_monitorDb = 0;
int g_monitorCalls = 0;
int32_t g_filterType0 = -1;
int32_t RecordMonitor(EngineHandle* handle, double db)
{
    g_monitorDb = db;
    ++g_monitorCalls;
    return LiveLibSetMonitorGain(handle, db);
}
void RecordFilter(EngineHandle* handle, FilterSettings f, double a, double b, int32_t x)
{
    g_filterType0 = f.type[0];
    LiveLibSetFilter(handle, f, a, b, x);
}

TEST(HandoverCue, SwitchesSendTheMonitorGainAndTheLowCut)
{
    ScopedSettingsStore store;
    CLiveLib lib;
    EngineCalls calls = *RealEngineCalls();
    calls.setMonitorGain = &RecordMonitor;
    calls.setFilter = &RecordFilter;
    lib.SetEngineCalls(&calls);

    // Without an engine the values are only kept.
    g_monitorCalls = 0;
    lib.SetCueOn(true);
    lib.SetCueLevel(-12);
    EXPECT_EQ(0, g_monitorCalls);
    EXPECT_TRUE(lib.IsCueOn());
    EXPECT_EQ(-12, lib.CueLevel());

    const StationProfile p = StereoL16();
    lib.NewProfile(&p);
    ASSERT_EQ(0, lib.StartEngine(0));
    lib.SetCueOn(false);
    EXPECT_EQ(-100, g_monitorDb);
    lib.SetCueOn(true);
    EXPECT_EQ(-200, g_monitorDb);
    lib.SetFixedCue(true);
    EXPECT_TRUE(lib.IsFixedCue());
    EXPECT_EQ(-12, g_monitorDb);
    lib.SetCueLevel(-6);
    EXPECT_EQ(-6, g_monitorDb);

    lib.SetLoCut(true);
    EXPECT_EQ(10, g_filterType0);
    lib.SetLoCut(false);
    EXPECT_EQ(0, g_filterType0);
    lib.StopEngine();
}

// The device thread runs 10 ms blocks while the GUI rebuilds, re-creates the encoder of, ends and
// re-creates the engine 300 times. A watchdog ends the process when one lifecycle hangs.
TEST(HandoverStress, EngineLifecycleWhileTheDeviceRuns)
{
    ScopedSettingsStore store;
    auto lib = std::make_unique<CLiveLib>();
    NullAudioConfig device;
    device.channels = 2;
    device.sampleBits = 16;
    device.rate = 48000;
    lib->UseTestAudio(&device);
    lib->NewAudioIO(QStringLiteral("Off"), OrvaAudioDevice(true), OrvaAudioDevice(true), 0, 0, -10);
    const StationProfile p = StereoL16();
    lib->NewProfile(&p);
    ASSERT_EQ(0, lib->StartEngine(0));
    ASSERT_EQ(0, lib->OpenAudioBackend());
    NullAudioDevice* running = lib->TestAudioDevice();
    ASSERT_NE(nullptr, running);
    lib->micLive = true;
    lib->callState = 10;

    // A step that hangs ends the process; a slow machine only takes longer (no lifecycle may
    // take 60 s, however long the 300 take together).
    ProgressWatchdog watchdog("the engine lifecycle loop");
    const uint64_t ticksBefore = running->Ticks();
    for (int i = 0; i < 300; ++i) {
        lib->NewProfile(&p);
        lib->StartEngine(2);
        lib->StopEngine();
        lib->StartEngine(0);
        if (i % 50 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(15));  // let blocks run
        watchdog.Progress();
    }
    watchdog.Stop();
    EXPECT_GT(running->Ticks(), ticksBefore);
    lib->StopEngine();
    lib.reset();
}

INSTANTIATE_TEST_SUITE_P(Bits, HandoverEngineTest, testing::Values(16, 24, 32), [](const auto& i) {
    return "Bits" + std::to_string(i.param);
});

}  // namespace

}  // namespace handover_e2e_test
