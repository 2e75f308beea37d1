// The live window's status display on a real call: the window's CLiveLib in this process (test
// audio device, a tone of known level) calls a listening live_call_harness over plain RTP with
// L16 stereo, and the harness's own tone comes back. The level meter's bars follow both tones,
// the LED is green, the connection time counts and the antenna turns. When the harness stops, a
// station with redial set reports the lost input stream: the LED goes grey and the window shows
// its box with the microphone button released.
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <set>
#include <sys/socket.h>

#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTest>

#include "appcore.h"
#include "backends/null/nullaudio.h"
#include "clivelib.h"
#include "dsp.h"
#include "free_port.h"
#include "levelmeter.h"
#include "livewindow.h"
#include "peer_runner.h"
#include "private_bus.h"
#include "stationprofile.h"
#include "ui_livewindow.h"
#include "window_call.h"
#include "windowhelpers.h"

namespace livestatus_e2e_test {

namespace {

constexpr double kWindowHz = 440.0;
constexpr double kHarnessHz = 1000.0;
// Both devices capture at -20 dBFS, and the input stage's make-up gain is -2 dB: both tones
// travel at -22 dBFS, which the meters see as their peak magnitude.
constexpr double kToneDbfs = -22.0;

// The lit segments of a sine whose peak is at dbfs.
int32_t ExpectedSegments(double dbfs)
{
    const double q31 = std::pow(10.0, dbfs / 20.0) * 2147483648.0;
    return LevelMeter::SegmentsOfIndex(MeterDbIndex(uint32_t(q31)));
}

struct Box {
    QString text;
    bool micChecked;
};

TEST(LiveStatusCall, MeterLedTimeAndLostStream)
{
    ScratchDir dir("livestatus-e2e");
    ASSERT_TRUE(dir.ok()) << dir.error;
    ScopedSettingsStore store;
    const uint16_t port = PickFreePortRange(SOCK_DGRAM, 8);
    // The harness listens with its microphone off, learns the window and sends its tone back.
    PeerRunner harness("harness", dir.File("harness.log"));
    ASSERT_TRUE(StartListeningHarness(&harness, port, kHarnessHz, 60, "")) << harness.Log();

    CLiveLib lib;
    NullAudioConfig audio;
    StationProfile p;
    SetUpHarnessStation(&lib, &audio, &p, port, kWindowHz);
    p.redial = 1;
    lib.NewProfile(&p);

    QWidget mainWindow;
    LiveWindow window(&mainWindow);
    // The application shell connects it so; the datagram worker emits it too.
    QObject::connect(
        &lib, &CLiveLib::UpdateCall, &window, &LiveBase::UpdateCall, Qt::QueuedConnection);
    std::vector<Box> boxes;
    const MessageBoxHook previous = SetMessageBoxHook([&](QMessageBox* box) {
        boxes.push_back({box->text(), window.ui->MicButton->isChecked()});
        return int(QMessageBox::Ok);
    });
    struct HookRestore {
        MessageBoxHook hook;
        ~HookRestore() { SetMessageBoxHook(hook); }
    } restore{previous};

    // The call goes up through CLiveLib; the microphone button shows it without its slot.
    window.StartStopLibTimer(100);
    {
        const QSignalBlocker block(window.ui->MicButton);
        window.ui->MicButton->setChecked(true);
    }
    ASSERT_EQ(QString(), lib.MicOnOff(true));
    ASSERT_EQ(QString(), lib.Connect(true));
    window.liveFlags = kLiveConnected | kLiveTransmitting;

    auto* meter = qobject_cast<LevelMeter*>(window.ui->_LevelMeter);
    ASSERT_NE(nullptr, meter);
    const QString green = QStringLiteral("QPushButton{border-image: url(:/LEDGreen);}");
    const QString grey = QStringLiteral("QPushButton{border-image: url(:/LEDGray);}");
    QTest::qWait(2000);
    ASSERT_TRUE(SpinUntil([&] { return window.ui->_LED->styleSheet() == green; })) << harness.Log();

    // Both directions' bars within one segment of their tone's level.
    const int32_t want = ExpectedSegments(kToneDbfs);
    const MeterBarGroup& out = meter->OutGroup();
    const MeterBarGroup& in = meter->InGroup();
    EXPECT_EQ(2, out.channels);
    EXPECT_EQ(2, in.channels);
    for (int k = 0; k < 2; ++k) {
        EXPECT_NEAR(want, out.litSegments[k], 1) << "OUT " << k;
        EXPECT_NEAR(want, in.litSegments[k], 1) << "IN " << k;
    }
    std::printf("segments: want %d, OUT %d %d, IN %d %d\n",
                want,
                out.litSegments[0],
                out.litSegments[1],
                in.litSegments[0],
                in.litSegments[1]);

    // The connection time counts, and the antenna turns while the call streams.
    ASSERT_EQ(int(kStateConnected), lib.callState.load());
    const QString time = window.ui->connectTime->text();
    std::set<QString> antenna;
    for (int i = 0; i < 12; ++i) {
        antenna.insert(window.ui->DisplayAntenna->styleSheet());
        QTest::qWait(100);
    }
    EXPECT_NE(time, window.ui->connectTime->text());
    EXPECT_GE(antenna.size(), 2u);

    // The harness goes: no input stream any more.
    ASSERT_TRUE(harness.Stop(10000)) << harness.error;
    ASSERT_TRUE(SpinUntil([&] { return !boxes.empty(); })) << "no box after the harness stopped";
    EXPECT_EQ(QStringLiteral("Time out.\nNo input stream anymore."), boxes[0].text);
    EXPECT_FALSE(boxes[0].micChecked);
    EXPECT_EQ(grey, window.ui->_LED->styleSheet());

    window.StartStopLibTimer(0);
    lib.MicOnOff(false);
    lib.Connect(false);
}

}  // namespace

}  // namespace livestatus_e2e_test
