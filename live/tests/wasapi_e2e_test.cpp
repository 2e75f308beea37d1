// The WASAPI back-end over ALSA under CLiveLib, as a call uses it: the engine runs with the cue
// on, and the back-end's own thread moves the audio between the ALSA PCMs and the hand-over.
//
// JACK: each test starts its own jackd (dummy driver) and a probe client of its own in this
// process (jack_support.h): its 1 kHz sine is what the ALSA "type jack" PCM of the scratch
// home's .asoundrc captures, and its two inputs are where the PCM plays.
//
// PulseAudio: each test starts its own server, and the back-end reaches it in shared mode through
// ALSA's PulseAudio plug-in (the "pulse" PCM).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <QFile>
#include <QMessageBox>
#include <QTest>

#include "appcore.h"
#include "backends/audiobackend.h"
#include "backends/wasapi/layerwasapi.h"
#include "chooseaudioio.h"
#include "clivelib.h"
#include "dsp.h"
#include "jack_support.h"
#include "l16_engine.h"
#include "peer_runner.h"
#include "pulse_server.h"
#include "scratch_home.h"
#include "studio_call.h"
#include "tone.h"
#include "ui_chooseaudioio.h"
#include "ui_livewindow.h"  // for studio_call.h (uic runs on the includes of sources)
#include "windowhelpers.h"

namespace wasapi_e2e_test {

namespace {

constexpr int kRate = 48000;
// A call whose audio device is lost ends with a BYE within this.
constexpr std::chrono::milliseconds kByeBound{2000};

OrvaAudioDevice StereoDevice(const QString& name)
{
    OrvaAudioDevice d;
    d.name = name;
    d.channels = {AudioChannel{0, QStringLiteral("L")}, AudioChannel{1, QStringLiteral("R")}};
    return d;
}

// The level the cue plays a source of sourceDbfs at: the input stage's make-up gain applies.
double CueLevel(const CLiveLib& lib, double sourceDbfs)
{
    const int32_t q10 = InputGainQ10FromDb(0.0, lib.inputFilter.makeUpDb, true);
    return sourceDbfs + 20.0 * std::log10(q10 / double(kUnityQ10));
}

// The hand-over of the host, with the captured frames counted on the way.
struct CountingHandover {
    CLiveLib* lib = nullptr;
    int frameBytes = 8;  // 32-bit stereo
    std::atomic<int64_t> inputFrames{0};
    AudioHandover table{&Input, &Output, this};

    static int Input(void* user, const char* data, int bytes, int64_t stamp)
    {
        auto* h = static_cast<CountingHandover*>(user);
        h->inputFrames.fetch_add(bytes / h->frameBytes, std::memory_order_relaxed);
        return h->lib->AudioInputBuffer(reinterpret_cast<const int*>(data), bytes, stamp);
    }
    static int Output(void* user, char* data, int bytes)
    {
        return static_cast<CountingHandover*>(user)->lib->AudioOutputBuffer(
            reinterpret_cast<int*>(data), bytes);
    }
};

// The boxes CLiveLib shows, answered at once.
class BoxRecorder {
public:
    BoxRecorder()
    {
        SetMessageBoxHook([this](QMessageBox* box) {
            titles.push_back(box->windowTitle());
            texts.push_back(box->text());
            icons.push_back(box->icon());
            return int(QMessageBox::Ok);
        });
    }
    ~BoxRecorder() { SetMessageBoxHook(MessageBoxHook()); }
    std::vector<QString> titles, texts;
    std::vector<QMessageBox::Icon> icons;
};

// 10 ms blocks (ten periods of the tone, so a block's level does not depend on its phase) more
// than 1 dB from level: dropouts.
std::vector<size_t> BlocksOffTheLevel(const std::vector<double>& stereo, double level)
{
    constexpr size_t kBlock = kRate / 100 * 2;
    std::vector<size_t> off;
    for (size_t b = 0; (b + 1) * kBlock <= stereo.size(); ++b) {
        double power = 0;
        for (size_t i = b * kBlock; i < (b + 1) * kBlock; ++i)
            power += stereo[i] * stereo[i];
        const double dbfs = 10 * std::log10(2 * power / kBlock + 1e-20);
        if (std::fabs(level - dbfs) > 1.0)
            off.push_back(b);
    }
    return off;
}

std::string Milliseconds(const std::vector<size_t>& blocks)
{
    std::ostringstream s;
    for (size_t b : blocks)
        s << " " << b * 10 << " ms";
    return s.str();
}

// A call's audio on the WASAPI back-end over ALSA: CLiveLib with the hand-over counted and the
// boxes recorded. EndCall stops it all.
class WasapiCallTest : public testing::Test {
protected:
    void EndCall()
    {
        if (lib_ != nullptr) {
            lib_->CloseAudioBackend();
            InstallAudioHandoverHook(nullptr);
            lib_->StopEngine();
            lib_.reset();
        }
        SetWasapiFactory(nullptr);
    }
    // Engine and cue on, the hand-over counted.
    void StartEngineWithCue()
    {
        StartL16Engine(lib_.get());
        ASSERT_NE(nullptr, lib_->engineHandle.load());
        lib_->micLive = true;
        lib_->SetCueOn(true);
        handover_.lib = lib_.get();
        InstallAudioHandoverHook(&handover_.table);
    }

    ScopedSettingsStore store_;
    std::unique_ptr<CLiveLib> lib_;
    CountingHandover handover_;
    BoxRecorder boxes_;
};

class WasapiJackTest : public WasapiCallTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(jack_.Start(kRate, 1024, 2));
        setenv("JACK_DEFAULT_SERVER", jack_.name().c_str(), 1);
        setenv("JACK_NO_START_SERVER", "1", 1);
        // The probe plays the tone on play_1 and records rec_1 and rec_2.
        probe_.hz[0] = 1000.0;
        probe_.values[0] = 0.5f;
        ASSERT_TRUE(probe_.Open(jack_.name(), 2));
        const std::string probe = probe_.Name();
        // The PCM captures the tone on both channels and plays into the probe's inputs.
        const std::string rc = "pcm.tonejack {\n type jack\n"
                               " playback_ports { 0 " +
                               probe + ":rec_1 1 " + probe +
                               ":rec_2 }\n"
                               " capture_ports { 0 " +
                               probe + ":play_1 1 " + probe +
                               ":play_1 }\n"
                               " hint { show on description \"Test JACK\" }\n}\n";
        QFile file(ScratchRoot() + QStringLiteral("/home/.asoundrc"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(rc.c_str());
        file.close();
        SetWasapiFactory(&CreateAlsaWasapi);
        lib_ = std::make_unique<CLiveLib>();
    }

    void TearDown() override
    {
        EndCall();
        probe_.Close();
        EXPECT_TRUE(jack_.Stop());
    }

    // The call's audio on the JACK PCM: engine and cue on. jackd runs without real-time
    // priority, so its clients (the PCM's among them) run late on a busy machine: a 1024-frame
    // graph period and a latency of 50 ms let the loop ride that out without a gap.
    void StartCall(const QString& driver)
    {
        lib_->NewAudioIO(driver, StereoDevice("Test JACK"), StereoDevice("Test JACK"), 0, 0, 50);
        ASSERT_NO_FATAL_FAILURE(StartEngineWithCue());
    }

    JackServer jack_;
    JackProbeClient probe_;
};

// The tone goes from the JACK graph through the capture PCM, the engine's cue and the render PCM
// back to the graph, in time with the graph. While the call runs the audio I/O dialog is opened
// and the endpoint selected in it, which asks for a new back-end object and lists the endpoints:
// the running object stays and the tone keeps flowing.
TEST_F(WasapiJackTest, ToneLoopsThroughTheEngineCuePacedByTheGraph)
{
    chooseaudioio::notificationsFactory = [] { return nullptr; };
    chooseaudioio dialog;  // made before the call, as the main window makes it at start-up
    chooseaudioio::notificationsFactory = {};
    const QList<OrvaAudioDevice> inputs =
        lib_->GetAudioDevices(0, QStringLiteral("Wasapi Shared Mode"), QString());
    QStringList names;
    for (const OrvaAudioDevice& d : inputs)
        names.append(d.name);
    ASSERT_TRUE(names.contains(QStringLiteral("Test JACK"))) << names.join(", ").toStdString();
    ASSERT_NO_FATAL_FAILURE(StartCall(QStringLiteral("Wasapi Shared Mode")));
    QString error;
    ASSERT_TRUE(lib_->StartAudioIO(&error)) << error.toStdString();
    ASSERT_TRUE(lib_->wasapi->isRunning());

    // The first second through: the streams have settled.
    ASSERT_TRUE(PumpUntil([&] { return handover_.inputFrames.load() >= kRate; }, 120000))
        << "captured " << handover_.inputFrames.load() << " frames";
    Wasapi* running = lib_->wasapi;
    dialog.show();
    const int shared = dialog.form->asio->findData(QStringLiteral("Wasapi Shared Mode"));
    ASSERT_GE(shared, 0);
    dialog.form->asio->setCurrentIndex(shared);
    const QList<QTreeWidgetItem*> endpoint =
        dialog.form->inputdevices->findItems(QStringLiteral("Test JACK"), Qt::MatchExactly);
    ASSERT_FALSE(endpoint.isEmpty());
    dialog.form->inputdevices->setCurrentItem(endpoint.first());
    EXPECT_EQ(dialog.form->UseInputsModes->currentIndex(), 1);  // a stereo endpoint
    EXPECT_EQ(running, lib_->wasapi);
    EXPECT_TRUE(lib_->wasapi->isRunning());

    // Pacing: over 3 s of the graph's frame time, the frames handed over grow by the same
    // amount, give or take what the capture buffer holds back (an unpaced stream would hand
    // over many times more).
    auto* layer = dynamic_cast<LayerWasapi*>(lib_->wasapi);
    ASSERT_NE(nullptr, layer);
    const int64_t handed0 = handover_.inputFrames.load();
    const jack_nframes_t time0 = probe_.FrameTime();
    ASSERT_TRUE(PumpUntil([&] { return jack_nframes_t(probe_.FrameTime() - time0) >= 3u * kRate; },
                          120000));
    const int64_t handed = handover_.inputFrames.load() - handed0;
    const int64_t graph = int64_t(jack_nframes_t(probe_.FrameTime() - time0));
    std::cout << "graph " << graph << " frames, handed over " << handed
              << " frames, capture buffer " << layer->captureBufferFrames << " frames\n";
    EXPECT_NEAR(double(graph), double(handed), double(layer->captureBufferFrames));

    // Two more seconds of the loop reach the test client's inputs.
    probe_.Rewind();
    ASSERT_TRUE(PumpUntil([&] { return probe_.Recorded() >= size_t(2 * kRate); }, 120000));
    std::vector<double> tail(size_t(4 * kRate));
    for (size_t i = 0; i < size_t(2 * kRate); ++i) {
        tail[2 * i] = probe_.Record(0)[i];
        tail[2 * i + 1] = probe_.Record(1)[i];
    }
    EXPECT_TRUE(lib_->wasapi->isRunning()) << lib_->wasapi->errorText.toStdString();
    lib_->CloseAudioBackend();
    lib_->StopEngine();
    EXPECT_TRUE(boxes_.texts.empty()) << boxes_.texts.front().toStdString();

    const double level = CueLevel(*lib_, 20.0 * std::log10(0.5));
    const std::vector<size_t> off = BlocksOffTheLevel(tail, level);
    EXPECT_TRUE(off.empty()) << "blocks off the level at" << Milliseconds(off);
    const std::vector<ToneMeasure> m = MeasureTone(tail, 2, kRate);
    std::cout << "returned: " << m[0].hz << " Hz " << m[0].dbfs << " dBFS, " << m[1].hz << " Hz "
              << m[1].dbfs << " dBFS; expected " << level << " dBFS\n";
    for (int ch = 0; ch < 2; ++ch) {
        EXPECT_NEAR(1000.0, m[ch].hz, 1.0) << "channel " << ch;
        EXPECT_NEAR(level, m[ch].dbfs, 1.0) << "channel " << ch;
    }
}

// The JACK PCM takes float samples only, and exclusive mode never converts: the call cannot
// start, and the box says why.
TEST_F(WasapiJackTest, FloatOnlyPcmInExclusiveModeShowsTheAudioErrorBox)
{
    ASSERT_NO_FATAL_FAILURE(StartCall(QStringLiteral("Wasapi Exclusive Mode")));
    EXPECT_TRUE(boxes_.texts.empty());  // the format set-up shows nothing
    QString error;
    EXPECT_FALSE(lib_->StartAudioIO(&error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Can not start audio I/O.")))
        << error.toStdString();
    EXPECT_FALSE(audioRunning.load());
    ASSERT_EQ(1u, boxes_.texts.size());
    EXPECT_EQ(QStringLiteral("Audio error"), boxes_.titles[0]);
    EXPECT_EQ(QMessageBox::Critical, boxes_.icons[0]);
    EXPECT_EQ(QStringLiteral("<b>Wasapi::initCaptureDevice: Format unsupported (-2004287480)</b>"
                             "<br>Input: Test JACK<br>Output: Test JACK"),
              boxes_.texts[0]);
}

// The JACK server goes away during the live window's call to baresip: the PCMs under the layer
// are lost, so the thread ends soon after the capture stops; the call ends with a BYE within
// 2 s, and the window shows no call and names the device. The next call reports the device
// error at its start: the set-up's box, then the microphone's.
TEST_F(WasapiJackTest, LostPcmEndsTheCallWithAByeAndTheNextCallFailsAtItsStart)
{
    ASSERT_TRUE(RequirePeer("baresip"));
    ScratchDir dir("wasapi-studio");
    ASSERT_TRUE(dir.ok()) << dir.error;
    StudioBaresip studio(dir);
    ASSERT_TRUE(studio.Start()) << studio.error;
    lib_->NewAudioIO(QStringLiteral("Wasapi Shared Mode"),
                     StereoDevice("Test JACK"),
                     StereoDevice("Test JACK"),
                     0,
                     0,
                     50);
    StudioCallWindow call(lib_.get());
    ASSERT_TRUE(call.Call(studio.sipPort)) << studio.peer->Log();
    ASSERT_TRUE(lib_->wasapi->isRunning()) << lib_->wasapi->errorText.toStdString();
    StudioCallWindow::Until([] { return false; }, 300);  // the capture has delivered
    ASSERT_FALSE(studio.SawBye());

    probe_.Close();
    const auto killed = std::chrono::steady_clock::now();
    ASSERT_TRUE(jack_.Kill());
    const auto bye = StudioCallWindow::ByeAfter(studio, killed, kByeBound);
    ASSERT_GE(bye.count(), 0) << "no BYE reached baresip\n" << studio.peer->Log();
    RecordProperty("bye_after_kill_ms", int(bye.count()));
    EXPECT_LE(bye, kByeBound);
    EXPECT_TRUE(call.ShowsNoCall());
    EXPECT_FALSE(audioRunning.load());
    EXPECT_FALSE(lib_->wasapi->isRunning());
    ASSERT_EQ(QStringList{QStringLiteral("The audio input device \"Test JACK\" was lost.\nThe "
                                         "connection has been ended.")},
              call.boxes);

    QTest::mouseClick(call.window.ui->MicButton, Qt::LeftButton);
    EXPECT_FALSE(call.window.ui->MicButton->isChecked());
    EXPECT_FALSE(audioRunning.load());
    ASSERT_EQ(3, call.boxes.size()) << call.boxes.join('|').toStdString();
    EXPECT_TRUE(call.boxes[1].startsWith(QStringLiteral("<b>Wasapi::")))
        << call.boxes[1].toStdString();
    EXPECT_FALSE(call.boxes[1].contains(QStringLiteral("Capture device lost")));
    EXPECT_TRUE(call.boxes[2].startsWith(QStringLiteral("Can not start audio I/O.")))
        << call.boxes[2].toStdString();
}

class WasapiPulseTest : public WasapiCallTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(RequirePeer("pulseaudio"));
        ASSERT_TRUE(dir_.ok()) << dir_.error;
        // The tone plays into a second null sink at that sink's pace, and its monitor is the
        // capture device: module-sine-source would hand out two seconds at a time.
        ASSERT_TRUE(StartPulseServer(
            dir_,
            &pulse_,
            "load-module module-null-sink sink_name=micsink rate=48000 channels=2\n"
            "load-module module-sine sink=micsink frequency=1000\n"
            "set-default-source micsink.monitor\n"));
        ::setenv("PULSE_SERVER", ("unix:" + PulseSocket(dir_)).c_str(), 1);
        SetWasapiFactory(&CreateAlsaWasapi);
        lib_ = std::make_unique<CLiveLib>();
    }

    void TearDown() override
    {
        EndCall();
        if (pulse_.Running()) {
            EXPECT_TRUE(pulse_.Stop(30000)) << pulse_.error;
        }
    }

    ScratchDir dir_{"orvacast-wasapi-pulse"};
    PeerRunner pulse_{"pulseaudio", dir_.File("pulse.log")};
};

// The sine of the server's capture device through the PulseAudio PCM in shared mode, the
// engine's cue and the PulseAudio PCM again into the null sink, whose monitor parec records. The
// audio I/O dialog opened during the call leaves the running back-end alone.
TEST_F(WasapiPulseTest, SharedModeSineLoopsThroughTheEngineCue)
{
    chooseaudioio::notificationsFactory = [] { return nullptr; };
    chooseaudioio dialog;
    chooseaudioio::notificationsFactory = {};
    const QString pcm = QStringLiteral("PulseAudio Sound Server");
    lib_->NewAudioIO(
        QStringLiteral("Wasapi Shared Mode"), StereoDevice(pcm), StereoDevice(pcm), 0, 0, 20);
    ASSERT_NE(nullptr, lib_->wasapi);
    ASSERT_TRUE(lib_->wasapi->errorText.isEmpty()) << lib_->wasapi->errorText.toStdString();
    ASSERT_NO_FATAL_FAILURE(StartEngineWithCue());
    QString error;
    ASSERT_TRUE(lib_->StartAudioIO(&error)) << error.toStdString();
    ASSERT_TRUE(PumpUntil([&] { return handover_.inputFrames.load() >= kRate; }, 120000))
        << "captured " << handover_.inputFrames.load() << " frames";
    Wasapi* running = lib_->wasapi;
    dialog.show();
    const int shared = dialog.form->asio->findData(QStringLiteral("Wasapi Shared Mode"));
    ASSERT_GE(shared, 0);
    dialog.form->asio->setCurrentIndex(shared);
    const QList<QTreeWidgetItem*> endpoint =
        dialog.form->inputdevices->findItems(pcm, Qt::MatchExactly);
    ASSERT_FALSE(endpoint.isEmpty());
    dialog.form->inputdevices->setCurrentItem(endpoint.first());
    EXPECT_EQ(dialog.form->UseInputsModes->currentIndex(), 1);  // a stereo endpoint
    EXPECT_EQ(running, lib_->wasapi);
    EXPECT_TRUE(lib_->wasapi->isRunning());
    ASSERT_TRUE(RecordSinkMonitor(dir_, 3.0));
    EXPECT_TRUE(lib_->wasapi->isRunning()) << lib_->wasapi->errorText.toStdString();
    lib_->CloseAudioBackend();
    lib_->StopEngine();
    EXPECT_TRUE(boxes_.texts.empty()) << boxes_.texts.front().toStdString();

    WavData wav;
    std::string readError;
    ASSERT_TRUE(ReadWav(dir_.File("monitor.wav"), &wav, &readError)) << readError;
    ASSERT_GE(wav.Frames(), size_t(2 * kRate));
    const std::vector<double> tail(wav.samples.end() - kRate * 4, wav.samples.end());
    const double level = CueLevel(*lib_, 20.0 * std::log10(0.5));
    const std::vector<size_t> off = BlocksOffTheLevel(tail, level);
    EXPECT_TRUE(off.empty()) << "blocks off the level at" << Milliseconds(off);
    const std::vector<ToneMeasure> m = MeasureTone(tail, 2, kRate);
    std::cout << "returned: " << m[0].hz << " Hz " << m[0].dbfs << " dBFS, " << m[1].hz << " Hz "
              << m[1].dbfs << " dBFS; expected " << level << " dBFS; captured "
              << handover_.inputFrames.load() << " frames\n";
    for (int ch = 0; ch < 2; ++ch) {
        EXPECT_NEAR(1000.0, m[ch].hz, 1.0) << "channel " << ch;
        EXPECT_NEAR(level, m[ch].dbfs, 1.0) << "channel " << ch;
    }
}

}  // namespace

}  // namespace wasapi_e2e_test
