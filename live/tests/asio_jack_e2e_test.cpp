// A CLiveLib with the real engine on the ASIO back-end's JACK driver, against a jackd (dummy
// driver) of the test's own: the test's JACK client plays a 1 kHz tone into the driver's input
// ports and records its output ports, where the engine's cue sends the microphone back. The audio
// I/O dialog is opened during the call and the driver selected in it: the tone keeps returning.
// Then the server is killed during the call. And a SIP call from the live window to baresip on
// that driver: the server killed during the call ends it with a BYE within 2 s, and the window
// shows no call.
#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

#include <QCoreApplication>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>

#include "appcore.h"
#include "backends/asio/asiolayer.h"
#include "chooseaudioio.h"
#include "clivelib.h"
#include "dsp.h"
#include "jack_support.h"
#include "l16_engine.h"
#include "studio_call.h"
#include "tone.h"
#include "ui_chooseaudioio.h"
#include "ui_livewindow.h"  // for studio_call.h (uic runs on the includes of sources)
#include "windowhelpers.h"

namespace asio_jack_e2e_test {

namespace {

const char kDriver[] = "JACK studio";
// A call whose audio device is lost ends with a BYE within this.
constexpr std::chrono::milliseconds kByeBound{2000};

OrvaAudioDevice Choice(const char* prefix)
{
    OrvaAudioDevice d;
    d.name = QString::fromLatin1(kDriver);
    for (int i = 0; i < 2; ++i)
        d.channels.append(AudioChannel{i, QStringLiteral("%1%2").arg(prefix).arg(i + 1)});
    return d;
}

template <typename F> bool WaitUntil(F done)
{
    for (int i = 0; i < 200000 && !done(); ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

class AsioJackCall : public testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(jack_.Start(GetParam(), 256, 2));
        QSettings* s = store_.settings();
        s->beginWriteArray(QStringLiteral("AsioDrivers"));
        s->setArrayIndex(0);
        s->setValue(QStringLiteral("Name"), QString::fromLatin1(kDriver));
        s->setValue(QStringLiteral("Kind"), QStringLiteral("jack"));
        s->setValue(QStringLiteral("Server"), QString::fromStdString(jack_.name()));
        s->endArray();
        SetAsioHostLayer(asio::AsioDriverLayer());
        ASSERT_TRUE(probe_.Open(jack_.name(), 2));
        lib_ = std::make_unique<CLiveLib>();
        lib_->NewAudioIO(
            QStringLiteral("ASIO"), Choice("capture_"), Choice("playback_"), 0, 0, -10);
    }
    void TearDown() override
    {
        SetMessageBoxHook({});
        lib_.reset();
        SetAsioHostLayer(nullptr);
        probe_.Close();
        EXPECT_TRUE(jack_.Stop());
    }

    ScopedSettingsStore store_;
    JackServer jack_;
    JackProbeClient probe_;
    std::unique_ptr<CLiveLib> lib_;
};

TEST_P(AsioJackCall, ToneReturnsThroughTheCueAndAKilledServerStopsTheAudio)
{
    const int rate = GetParam();
    // The saved choice, as the audio I/O dialog hands it to the host at start-up.
    QSettings* s = store_.settings();
    s->setValue("Audio/Interface", "ASIO");
    s->setValue("Audio/Input", QString::fromLatin1(kDriver));
    s->setValue("Audio/Output", QString::fromLatin1(kDriver));
    for (const char* side : {"capture_", "playback_"}) {
        const OrvaAudioDevice d = Choice(side);
        s->beginWriteArray(side[0] == 'c' ? "Audio/InputMChns" : "Audio/OutputMChns");
        for (int i = 0; i < d.channels.size(); ++i) {
            s->setArrayIndex(i);
            s->setValue("Chn", d.channels.at(i).index);
            s->setValue("Name", d.channels.at(i).name);
        }
        s->endArray();
    }
    chooseaudioio::notificationsFactory = [] { return nullptr; };
    chooseaudioio dialog;
    chooseaudioio::notificationsFactory = {};
    ASSERT_EQ(lib_->asioDriver, QString::fromLatin1(kDriver));
    ASSERT_EQ(lib_->input.channels.size(), 2);
    StartL16Engine(lib_.get());  // 48 kHz whatever the server runs at
    ASSERT_EQ(0, lib_->OpenAudioBackend());
    // A server at another rate: both device rates follow it.
    EXPECT_EQ(rate, lib_->config.inputRate);
    EXPECT_EQ(rate, lib_->config.outputRate);
    EXPECT_EQ(256 * 2000 / rate, lib_->config.blockMs);
    lib_->micLive = true;
    lib_->cueOn = true;  // follows the headphone gain (0 dB)
    lib_->ApplyCueGain();
    probe_.values[0] = probe_.values[1] = 0.1f;  // -20 dBFS
    probe_.hz[0] = probe_.hz[1] = 1000;
    ASSERT_TRUE(probe_.ConnectDriver(2, 2));

    // The dialog during the call: it lists the drivers and probes the running one's channels,
    // and the user selects the driver again.
    dialog.show();
    QTreeWidget* drivers = dialog.form->asiodevices;
    ASSERT_EQ(drivers->topLevelItemCount(), 1);
    drivers->clearSelection();
    drivers->setCurrentItem(drivers->topLevelItem(0));
    EXPECT_EQ(dialog.form->InputMatrix->rowCount(), 2);
    EXPECT_TRUE(dialog.form->OK->isEnabled());
    EXPECT_TRUE(audioRunning.load());

    // One second of the graph's time to settle, then one second recorded.
    const jack_nframes_t t0 = probe_.FrameTime();
    ASSERT_TRUE(WaitUntil([&] { return probe_.FrameTime() - t0 >= jack_nframes_t(rate); }));
    probe_.Rewind();
    ASSERT_TRUE(WaitUntil([&] { return probe_.Recorded() >= size_t(rate); }));
    std::vector<double> out;
    for (int f = 0; f < rate; ++f)
        for (int k = 0; k < 2; ++k)
            out.push_back(probe_.Record(k)[size_t(f)]);
    const std::vector<ToneMeasure> m = MeasureTone(out, 2, rate);
    // The microphone's 0 dB takes the input filter's make-up gain; the cue follows the
    // headphones at 0 dB.
    const int32_t q10 = InputGainQ10FromDb(0.0, lib_->inputFilter.makeUpDb, true);
    const double level = -20.0 + 20.0 * std::log10(q10 / double(kUnityQ10));
    for (int k = 0; k < 2; ++k) {
        EXPECT_NEAR(1000, m[size_t(k)].hz, 1) << k;
        // At 44.1 kHz the engine restarted on the server's rate: the filter's make-up gain
        // must still be there.
        EXPECT_NEAR(level, m[size_t(k)].dbfs, 0.5) << k;
    }
    // The microphone off: what returns turns into the engine's silence, never the driver's
    // input. The engine's queues may still hold a late block on a busy machine, so quarter
    // seconds are recorded until one is silent.
    lib_->micLive = false;
    bool silent = false;
    for (int round = 0; round < 80 && !silent; ++round) {
        probe_.Rewind();
        ASSERT_TRUE(WaitUntil([&] { return probe_.Recorded() >= size_t(rate / 4); }));
        silent = true;
        for (int k = 0; k < 2; ++k)
            for (int f = 0; f < rate / 4; ++f)
                silent = silent && probe_.Record(k)[size_t(f)] == 0.0f;
    }
    EXPECT_TRUE(silent);

    if (rate != 48000)
        return;
    // The server dies during the call: the driver's device is reported lost once, the audio I/O
    // stopped, and a new start fails with the start's own message while no server runs.
    QSignalSpy lost(lib_.get(), &CLiveLib::OnAudioError);
    probe_.Close();
    ASSERT_TRUE(jack_.Kill());
    ASSERT_TRUE(WaitUntil([&] { return !lost.isEmpty(); }));
    EXPECT_EQ(kAudioLostBoth, lost.at(0).at(0).toInt());
    EXPECT_FALSE(audioRunning.load());
    QString error;
    EXPECT_FALSE(lib_->StartAudioIO(&error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Can not start audio I/O.")))
        << error.toStdString();
    lib_->CloseAudioBackend();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(1, lost.size());
}

INSTANTIATE_TEST_SUITE_P(Rates, AsioJackCall, testing::Values(48000, 44100));

class AsioJackStudioCall : public AsioJackCall {};

TEST_P(AsioJackStudioCall, KilledServerEndsTheCallWithAByeAndTheWindowShowsNoCall)
{
    ASSERT_TRUE(RequirePeer("baresip"));
    ScratchDir dir("asio-jack-studio");
    ASSERT_TRUE(dir.ok()) << dir.error;
    StudioBaresip studio(dir);
    ASSERT_TRUE(studio.Start()) << studio.error;
    StudioCallWindow call(lib_.get());
    ASSERT_TRUE(call.Call(studio.sipPort)) << studio.peer->Log();
    ASSERT_FALSE(studio.SawBye());

    probe_.Close();
    const auto killed = std::chrono::steady_clock::now();
    ASSERT_TRUE(jack_.Kill());
    const auto bye = StudioCallWindow::ByeAfter(studio, killed, kByeBound);
    ASSERT_GE(bye.count(), 0) << "no BYE reached baresip\n" << studio.peer->Log();
    RecordProperty("bye_after_kill_ms", int(bye.count()));
    EXPECT_LE(bye, kByeBound);
    EXPECT_TRUE(call.ShowsNoCall());
    EXPECT_EQ(QStringList{QStringLiteral("The audio device \"JACK studio\" was lost.\nThe "
                                         "connection has been ended.")},
              call.boxes);
}

INSTANTIATE_TEST_SUITE_P(Studio, AsioJackStudioCall, testing::Values(48000));

}  // namespace

}  // namespace asio_jack_e2e_test
