// The live window on real calls: the window's CLiveLib in this process (test audio device) sends
// to a listening live_call_harness over plain RTP with L16, and plays what the harness sends
// back. The microphone fader at +6 dB raises the level the harness plays by 6 dB; the headphone
// fader at -10 dB lowers the harness's tone in the window's capture by 10 dB; the headphone
// button silences it. A click on the microphone button places the call through the hidden
// connect button, and releasing it hangs up. A "waitforcall" station at a sipp registrar keeps
// its registration when the poll releases the microphone, until the station button is clicked.
// A stream to icecast2 that the server ends switches the window off before its box shows.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sys/socket.h>
#include <thread>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include "appcore.h"
#include "backends/null/nullaudio.h"
#include "clivelib.h"
#include "free_port.h"
#include "icecast_peer.h"
#include "livewindow.h"
#include "peer_runner.h"
#include "sipp_run.h"
#include "stationprofile.h"
#include "tone.h"
#include "ui_livewindow.h"
#include "window_call.h"
#include "windowhelpers.h"

namespace livewindow_e2e_test {

namespace {

// The window's capture tone and the harness's: different, so each side's measurement finds the
// other's.
constexpr double kWindowHz = 440.0;
constexpr double kHarnessHz = 1000.0;
// Both devices capture at -20 dBFS; the input stage's make-up gain is -2 dB.
constexpr double kCaptureDbfs = -20.0;
constexpr double kInputMakeUpDb = -2.0;
constexpr double kMicFaderDb = 6.0;
constexpr double kToleranceDb = 0.5;

// The harness's printed measurement of what it played, or -999.
double PlayedDbfs(const std::string& logPath)
{
    std::ifstream in(logPath);
    std::string line;
    while (std::getline(in, line)) {
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        if (o.contains(QLatin1String("played_dbfs")))
            return o.value(QLatin1String("played_dbfs")).toDouble();
    }
    return -999.0;
}

// Runs the event loop for ms (the window's poll and the device keep going meanwhile).
void RunEvents(int ms)
{
    QTest::qWait(ms);
}

// The first channel of what the test device played since the last take: the tone's level, or
// the plain RMS level for silence.
ToneMeasure TakeTone(CLiveLib& lib)
{
    NullAudioDevice* d = lib.TestAudioDevice();
    if (d == nullptr)
        return {};
    const int bits = lib.outputFormat.sampleSize();
    const int channels = lib.outputFormat.channelCount();
    const int width = bits / 8;
    const std::vector<uint8_t> bytes = d->TakeCapture();
    std::vector<double> s;
    for (size_t i = 0; i + size_t(width) <= bytes.size(); i += size_t(width)) {
        int32_t v = 0;
        for (int b = 0; b < width; ++b)
            v |= int32_t(bytes[i + size_t(b)]) << (8 * (b + 4 - width));
        s.push_back(double(v) / 2147483648.0);
    }
    const std::vector<ToneMeasure> m = MeasureTone(s, channels, lib.outputFormat.sampleRate());
    return m.empty() ? ToneMeasure{} : m[0];
}

TEST(LiveWindowCall, FadersAndHeadphoneButtonOnARunningCall)
{
    ScratchDir dir("livewindow-e2e");
    ASSERT_TRUE(dir.ok()) << dir.error;
    ScopedSettingsStore store;
    const uint16_t port = PickFreePortRange(SOCK_DGRAM, 8);
    // The harness listens with its microphone off, learns the window and plays its tone; it
    // measures what it played over the second second of streaming, and ends when the
    // window hangs up.
    PeerRunner harness("harness", dir.File("harness.log"));
    ASSERT_TRUE(StartListeningHarness(&harness, port, kHarnessHz, 60, "+2:wait")) << harness.Log();

    CLiveLib lib;
    NullAudioConfig audio;
    StationProfile p;
    SetUpHarnessStation(&lib, &audio, &p, port, kWindowHz);
    lib.NewProfile(&p);

    QWidget mainWindow;
    LiveWindow window(&mainWindow);
    window.StartStopLibTimer(100);
    ASSERT_EQ(QString(), lib.MicOnOff(true));
    ASSERT_EQ(QString(), lib.Connect(true));
    // The user raises the microphone on the running call.
    window.ui->MicLevel->setValue(window.DbToSlider(kMicFaderDb));
    ASSERT_DOUBLE_EQ(kMicFaderDb, lib.micGain);

    // The harness's tone at 0 dB in the headphones.
    RunEvents(1500);
    TakeTone(lib);
    RunEvents(1200);
    const ToneMeasure atZero = TakeTone(lib);
    EXPECT_NEAR(kHarnessHz, atZero.hz, 5.0);
    EXPECT_NEAR(kCaptureDbfs + kInputMakeUpDb, atZero.dbfs, kToleranceDb);

    // The headphone fader at -10 dB.
    window.ui->HeadPhoneLevel->setValue(10);
    ASSERT_DOUBLE_EQ(-10.0, lib.headphoneGain);
    RunEvents(300);
    TakeTone(lib);
    RunEvents(1200);
    const ToneMeasure atMinus10 = TakeTone(lib);
    EXPECT_NEAR(kHarnessHz, atMinus10.hz, 5.0);
    EXPECT_NEAR(atZero.dbfs - 10.0, atMinus10.dbfs, kToleranceDb);

    // The headphone button mutes the headphones.
    window.ui->HeadPhoneButton->setChecked(true);
    RunEvents(300);
    TakeTone(lib);
    RunEvents(1000);
    const ToneMeasure muted = TakeTone(lib);
    EXPECT_LT(muted.dbfs, -90.0);
    std::printf("captured: %.2f dBFS at 0 dB, %.2f at -10 dB, %.1f muted\n",
                atZero.dbfs,
                atMinus10.dbfs,
                muted.dbfs);

    window.StartStopLibTimer(0);
    lib.Connect(false);
    ASSERT_TRUE(harness.WaitForExit(30000)) << harness.error;
    // What the harness played: the window's capture through the +6 dB fader.
    EXPECT_NEAR(kCaptureDbfs + kMicFaderDb + kInputMakeUpDb,
                PlayedDbfs(dir.File("harness.log")),
                kToleranceDb)
        << harness.Log();
}

// Runs events until done() holds; false after boundMs (a hang guard, not a speed check).
template <class F> bool EventsUntil(F done, int boundMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > boundMs)
            return false;
        QTest::qWait(20);
    }
    return true;
}

// Where `then` first appears in the log after `first`; npos when it does not (yet).
size_t FindAfter(const std::string& log, const std::string& first, const std::string& then)
{
    const size_t at = log.find(first);
    return at == std::string::npos ? std::string::npos : log.find(then, at);
}

TEST(LiveWindowCall, MicButtonClickCallsAndReleaseHangsUp)
{
    ScratchDir dir("livewindow-click");
    ASSERT_TRUE(dir.ok()) << dir.error;
    ScopedSettingsStore store;
    const uint16_t port = PickFreePortRange(SOCK_DGRAM, 8);
    // The harness listens with its microphone off, measures what it played over the second
    // second of streaming and ends when the window hangs up.
    PeerRunner harness("harness", dir.File("harness.log"));
    ASSERT_TRUE(StartListeningHarness(&harness, port, kHarnessHz, 60, "+2:wait")) << harness.Log();

    CLiveLib lib;
    NullAudioConfig audio;
    StationProfile p;
    SetUpHarnessStation(&lib, &audio, &p, port, kWindowHz);
    lib.NewProfile(&p);
    QWidget mainWindow;
    LiveWindow window(&mainWindow);
    window.NewProfile(&p, 0);
    mainWindow.show();

    QTest::mouseClick(window.ui->MicButton, Qt::LeftButton);
    EXPECT_TRUE(window.ui->ConnectButton->isChecked());
    EXPECT_EQ(kLiveConnected | kLiveTransmitting, window.liveFlags);
    EXPECT_TRUE(
        EventsUntil([&] { return harness.Log().find("\"state\":10") != std::string::npos; }, 15000))
        << harness.Log();
    EXPECT_TRUE(EventsUntil(
        [&] { return harness.Log().find("\"played_hz\"") != std::string::npos; }, 15000))
        << harness.Log();
    QTest::mouseClick(window.ui->MicButton, Qt::LeftButton);
    EXPECT_EQ(0u, window.liveFlags);
    EXPECT_FALSE(window.ui->ConnectButton->isChecked());
    EXPECT_EQ(kStateIdle, lib.callState.load());
    EXPECT_TRUE(EventsUntil(
        [&] {
            return FindAfter(harness.Log(), "\"state\":10", "\"state\":9") != std::string::npos;
        },
        15000))
        << harness.Log();
    ASSERT_TRUE(harness.WaitForExit(30000)) << harness.error;
    std::smatch m;
    const std::string log = harness.Log();
    ASSERT_TRUE(std::regex_search(log, m, std::regex("\"played_hz\":([0-9.]+)"))) << log;
    EXPECT_NEAR(kWindowHz, std::stod(m[1].str()), 5.0) << log;
}

// "waitforcall": the click registers; the poll's code 23 after the 200 releases only the
// microphone. The connection and the registration stay until the station button is clicked,
// which un-registers (sipp traces the REGISTER with expiry 0 only then).
TEST(LiveWindowCall, WaitForCallStaysRegisteredUntilTheStationButton)
{
    ASSERT_TRUE(RequirePeer("sipp"));
    ScratchDir dir("livewindow-waitforcall");
    ASSERT_TRUE(dir.ok()) << dir.error;
    ScopedSettingsStore store;
    SippRun registrar(dir, "registrar");
    registrar.traceMessages = true;
    ASSERT_TRUE(registrar.Start(
        "host-registrar.xml", {{"@STATUS@", "200 OK"}, {"@HOLD@", "30000"}}, "", {"-m", "1"}))
        << registrar.error;
    ASSERT_TRUE(
        registrar.peer->WaitForPort(SOCK_DGRAM, "127.0.0.1", registrar.port, kPeerReadyBoundMs))
        << registrar.peer->error;

    CLiveLib lib;
    NullAudioConfig audio;
    lib.UseTestAudio(&audio);
    lib.bindAddress4 = QHostAddress(QStringLiteral("127.0.0.1"));
    lib.bindAddress6 = QHostAddress(QStringLiteral("::1"));
    lib.localAddress4Text = "127.0.0.1";
    lib.notify = NoNotify;
    lib.SetSipNetworkOptions(PickFreePortRange(SOCK_DGRAM, 4),
                             QStringLiteral("127.0.0.1:%1").arg(registrar.port),
                             0,
                             34,
                             0,
                             0,
                             {},
                             3);
    lib.SetDefaultUser(
        QStringLiteral("station"), QStringLiteral("secret"), QStringLiteral("Window"));
    StationProfile p;
    ClearStationProfile(&p, 0);
    CopyBoundedString(p.name, "Waiting");
    CopyBoundedString(p.server, "waitforcall");
    CopyBoundedString(p.user, "Default user");
    p.protocol = kProtocolSip;
    p.codec = kCodecL16;
    p.channels = 2;
    p.sampleRate = 48000;
    p.bitrate = 1536000;
    lib.NewProfile(&p);
    QWidget mainWindow;
    LiveWindow window(&mainWindow);
    window.NewProfile(&p, 0);
    QSignalSpy choose(&window, &LiveBase::ChooseStations);
    // The call status reaches the window as the shell connects it; the microphone button follows
    // code 23 as the status display does.
    bool released = false;
    QObject::connect(
        &lib,
        &CLiveLib::UpdateCall,
        &window,
        [&](QString text, int code) {
            window.UpdateCall(text, code);
            if (code == kCodeMicButtonOff) {
                window.ui->MicButton->setChecked(false);
                released = true;
            }
        },
        Qt::QueuedConnection);
    mainWindow.show();

    QTest::mouseClick(window.ui->MicButton, Qt::LeftButton);
    ASSERT_TRUE(window.ui->ConnectButton->isChecked());
    ASSERT_TRUE(EventsUntil([&] { return released; }, 20000)) << SippMessages(dir, "registrar");
    EXPECT_FALSE(window.ui->MicButton->isChecked());
    EXPECT_TRUE(window.ui->ConnectButton->isChecked());
    EXPECT_EQ(uint32_t(kLiveConnected), window.liveFlags);
    EXPECT_EQ(kStateRegistered, lib.callState.load());
    QTest::qWait(2000);
    static const std::regex unregister("(Expires: *0\\b|expires=0\\b)", std::regex::icase);
    EXPECT_FALSE(std::regex_search(SippMessages(dir, "registrar"), unregister))
        << SippMessages(dir, "registrar");

    QTest::mouseClick(window.ui->Station, Qt::LeftButton);
    EXPECT_EQ(1, choose.count());
    EXPECT_FALSE(window.ui->ConnectButton->isChecked());
    EXPECT_EQ(0u, window.liveFlags);
    EXPECT_TRUE(EventsUntil(
        [&] { return std::regex_search(SippMessages(dir, "registrar"), unregister); }, 10000))
        << SippMessages(dir, "registrar");
    registrar.peer->Stop(5000);
}

// icecast2 stops while the window streams MP2 to it: when the box with the failure shows, the
// microphone button (the control this layout shows) is off, the connection is ended and the
// engine with its stream is gone, so nothing more is sent and the meters read nothing.
TEST(LiveWindowStream, StoppedServerEndsTheStreamBeforeTheBox)
{
    ASSERT_TRUE(RequirePeer("icecast2"));
    ScratchDir dir("livewindow-stream");
    ASSERT_TRUE(dir.ok()) << dir.error;
    IcecastPeer ice(dir, std::string(LIVE_PEERS_DIR) + "/icecast.xml.in");
    ASSERT_TRUE(ice.Start()) << ice.error;
    ScopedSettingsStore store;
    CLiveLib lib;
    NullAudioConfig audio;
    lib.UseTestAudio(&audio);
    lib.notify = NoNotify;
    StationProfile p;
    ClearStationProfile(&p, 0);
    CopyBoundedString(p.name, "Studio");
    CopyBoundedString(p.server, ("127.0.0.1:" + std::to_string(ice.http)).c_str());
    CopyBoundedString(p.mount, "/live");
    CopyBoundedString(p.password, "sourcepw");
    p.protocol = kProtocolIcecast;
    p.codec = kCodecMp2;
    p.channels = 2;
    p.sampleRate = 48000;
    p.bitrate = 256000;
    lib.NewProfile(&p);
    QWidget mainWindow;
    LiveWindow window(&mainWindow);
    window.NewProfile(&p, 0);
    QObject::connect(
        &lib, &CLiveLib::UpdateCall, &window, &LiveWindow::UpdateCall, Qt::QueuedConnection);
    struct Shown {
        QString text;
        bool mic, connect, engine;
    };
    std::vector<Shown> boxes;
    SetMessageBoxHook([&](QMessageBox* box) {
        boxes.push_back({box->text(),
                         window.ui->MicButton->isChecked(),
                         window.ui->ConnectButton->isChecked(),
                         lib.engineHandle.load() != nullptr});
        return int(QMessageBox::Ok);
    });
    mainWindow.show();
    QTest::mouseClick(window.ui->MicButton, Qt::LeftButton);
    ASSERT_TRUE(window.ui->ConnectButton->isChecked());
    ASSERT_TRUE(EventsUntil(
        [&] { return HttpGet(ice.http, "/status-json.xsl").find("/live\"") != std::string::npos; },
        30000))
        << HttpGet(ice.http, "/status-json.xsl");

    ASSERT_TRUE(ice.Stop()) << ice.runner.error;
    ASSERT_TRUE(EventsUntil([&] { return !boxes.empty(); }, 60000));
    SetMessageBoxHook({});
    ASSERT_EQ(1u, boxes.size());
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("The stream to Studio ended: ")))
        << boxes[0].text.toStdString();
    EXPECT_FALSE(boxes[0].mic);
    EXPECT_FALSE(boxes[0].connect);
    EXPECT_FALSE(boxes[0].engine);
    EXPECT_EQ(0u, window.liveFlags);
    EXPECT_EQ(kStateIdle, lib.callState.load());
    EXPECT_FALSE(audioRunning.load());
    MeterReadout in, out;
    EXPECT_FALSE(lib.GetLevels(&in, &out));
    EXPECT_EQ(QStringLiteral("QPushButton{border-image: url(:/MicButtonOff);}"),
              window.ui->MicButton->styleSheet());
}

}  // namespace

}  // namespace livewindow_e2e_test
