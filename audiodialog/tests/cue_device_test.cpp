// The cue test end to end inside the process: the dialog's live_cue goes to a live window over a
// CLiveLib with the real engine and the test audio device in Qt audio's place, and a station that
// sends RTP to a free port. Checking checkCue opens the devices and the microphone's tone comes
// out of the device's output; unchecking and hiding the dialog close them again.
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

#include "appcore.h"
#include "backends/null/nullaudio.h"
#include "chooseaudioio.h"
#include "clivelib.h"
#include "clivelib_call.h"
#include "devicenotify/audiodevicenotifications.h"
#include "free_port.h"
#include "livewindow.h"
#include "progress_watchdog.h"
#include "ui_chooseaudioio.h"
#include "windowhelpers.h"

namespace cue_device_test {

namespace {

// Level [dBFS] and zero crossings per second of channel 0 of 32-bit frames.
struct Measure {
    double dbfs = -200;
    double hz = 0;
};

Measure MeasureChannel0(const std::vector<uint8_t>& bytes, const NullStreamFormat& f)
{
    Measure m;
    const int frameBytes = f.FrameBytes();
    const size_t frames = bytes.size() / size_t(frameBytes);
    if (frames < 2 || f.sampleBits != 32)
        return m;
    double sum = 0;
    int crossings = 0;
    int32_t previous = 0;
    for (size_t i = 0; i < frames; ++i) {
        int32_t s;
        std::memcpy(&s, bytes.data() + i * size_t(frameBytes), sizeof s);
        sum += double(s) * double(s);
        if (i > 0 && (previous < 0) != (s < 0))
            ++crossings;
        previous = s;
    }
    const double rms = std::sqrt(sum / double(frames)) / 2147483648.0;
    m.dbfs = rms > 0 ? 20 * std::log10(rms * std::sqrt(2.0)) : -200;
    m.hz = crossings / 2.0 / (double(frames) / f.rate);
    return m;
}

// Runs the event loop until two half seconds of the device's output in a row hold the tone (the
// first may still hold the start), and measures the second. The device thread's ticks are the
// progress: a stalled device ends the run.
Measure WaitForTone(CLiveLib* lib)
{
    ProgressWatchdog watchdog("cue tone", std::chrono::seconds(30));
    std::vector<uint8_t> window;
    uint64_t ticks = 0;
    bool heard = false;
    for (;;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        NullAudioDevice* d = lib->TestAudioDevice();
        if (d == nullptr)
            return {};
        if (d->Ticks() != ticks) {
            ticks = d->Ticks();
            watchdog.Progress();
        }
        std::vector<uint8_t> got = d->TakeCapture();
        window.insert(window.end(), got.begin(), got.end());
        const size_t half =
            size_t(d->outputFormat().rate / 2) * size_t(d->outputFormat().FrameBytes());
        if (window.size() < half)
            continue;
        const std::vector<uint8_t> last(window.end() - long(half), window.end());
        const Measure m = MeasureChannel0(last, d->outputFormat());
        if (heard && m.dbfs > -40)
            return m;
        heard = m.dbfs > -40;
        window.clear();
    }
}

}  // namespace

TEST(DialogCueOnTestDevice, CueCheckedPlaysTheMicrophoneUntilUncheckedOrHidden)
{
    ScopedSettingsStore store;
    const MessageBoxHook previousHook = SetMessageBoxHook([](QMessageBox* box) {
        ADD_FAILURE() << qPrintable(box->text());
        return int(QMessageBox::Ok);
    });
    chooseaudioio::notificationsFactory = [] {
        return new AudioDeviceNotifications(
            3600 * 1000, [](DeviceSnapshot*) {}, [] { return QStringList(); });
    };
    {
        CLiveLib lib;
        NullAudioConfig audio;  // a 1000 Hz tone at -20 dBFS on every capture channel
        lib.UseTestAudio(&audio);
        lib.notify = NoNotify;
        lib.bindAddress4 = QHostAddress(QStringLiteral("127.0.0.1"));
        lib.bindAddress6 = QHostAddress(QStringLiteral("::1"));
        StationProfile p;
        ClearStationProfile(&p, 0);
        CopyBoundedString(p.name, "Studio");
        const std::string server = "127.0.0.1:" + std::to_string(PickFreePort(SOCK_DGRAM));
        CopyBoundedString(p.server, server.c_str());
        p.protocol = kProtocolRtp;
        p.codec = kCodecL16;
        p.channels = 2;
        p.sampleRate = 48000;
        p.bitrate = 1536000;
        lib.NewProfile(&p);
        QWidget main;
        auto* live = new LiveWindow(&main);
        main.show();
        live->NewProfile(&p, 0);
        chooseaudioio dialog;
        QObject::connect(&dialog,
                         &chooseaudioio::live_cue,
                         live,
                         &LiveWindow::on_MicAndCue,
                         Qt::DirectConnection);
        dialog.show();
        ASSERT_TRUE(dialog.form->checkCue->isEnabled());
        EXPECT_EQ(lib.TestAudioDevice(), nullptr);

        dialog.form->checkCue->click();
        ASSERT_TRUE(dialog.form->checkCue->isChecked());
        ASSERT_NE(lib.TestAudioDevice(), nullptr);
        Measure m = WaitForTone(&lib);
        EXPECT_GT(m.dbfs, -40);
        EXPECT_NEAR(m.hz, 1000, 50);
        EXPECT_FALSE(dialog.form->Cancel->isEnabled());

        dialog.form->checkCue->click();
        EXPECT_FALSE(lib.micLive.load());
        EXPECT_FALSE(lib.IsCueOn());
        EXPECT_TRUE(dialog.form->Cancel->isEnabled());

        // Again, and this time the dialog goes away with the test running.
        dialog.form->checkCue->click();
        ASSERT_NE(lib.TestAudioDevice(), nullptr);
        m = WaitForTone(&lib);
        EXPECT_NEAR(m.hz, 1000, 50);
        dialog.hide();
        EXPECT_FALSE(lib.micLive.load());
        EXPECT_FALSE(lib.IsCueOn());
        lib.Connect(false);
    }
    chooseaudioio::notificationsFactory = {};
    SetMessageBoxHook(previousHook);
}

}  // namespace cue_device_test
