// A new user's first call, through the settings dialog: the SIP account typed into Options → SIP
// and confirmed with Ok reaches CLiveLib through the main window; a "waitforcall" station then
// registers with that account at kamailio, baresip calls the station through kamailio, and the
// incoming-call window's pickup takes the call; each side hears the other's tone. The main window
// runs in this process on the test audio device.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include "appcore.h"
#include "backends/null/nullaudio.h"
#include "baresip_peer.h"
#include "clivelib.h"
#include "clivelib_call.h"
#include "engine.h"
#include "free_port.h"
#include "livewindow.h"
#include "mainwindow.h"
#include "options.h"
#include "peer_runner.h"
#include "receiver.h"
#include "stationprofile.h"
#include "tone.h"
#include "ui_livewindow.h"
#include "windowhelpers.h"
#include "xplatform.h"

namespace options_sip_e2e_test {

namespace {

const std::string kPeers = PEERS_DIR;

// Runs the event loop until done() holds or boundMs passed (a bound, not a speed check).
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

// kamailio as registrar and record-routing proxy on a free UDP port.
struct Kamailio {
    explicit Kamailio(ScratchDir& d) : dir(d) {}
    bool Start()
    {
        return RetryWhilePortTaken(
            [this] {
                sipPort = PickFreePort(SOCK_DGRAM);
                const uint16_t tlsPort = PickFreePort(SOCK_STREAM);
                const std::string cfg = FillPeerTemplate(kPeers + "/kamailio/kamailio.cfg.in",
                                                         {{"T", dir.path()},
                                                          {"SIP_PORT", std::to_string(sipPort)},
                                                          {"TLS_PORT", std::to_string(tlsPort)}});
                if (sipPort == 0 || tlsPort == 0 || cfg.empty() || !dir.Write("kamailio.cfg", cfg))
                    return false;
                peer = std::make_unique<PeerRunner>("kamailio", dir.File("kamailio.log"));
                return peer->Start(KamailioArgv(dir, dir.File("kamailio.cfg"))) &&
                       peer->WaitForPort(SOCK_DGRAM, "127.0.0.1", sipPort, kPeerReadyBoundMs);
            },
            [this] { return peer != nullptr ? peer->Log() : std::string(); });
    }
    ScratchDir& dir;
    std::unique_ptr<PeerRunner> peer;
    uint16_t sipPort = 0;
};

// Our tone: the test device's 1 kHz at -20 dBFS through the input stage's -2 dB make-up gain (as
// MeasureTone counts levels, relative to a full-scale sine). baresip's: a sine at half of full
// scale.
constexpr double kOurHz = 1000.0;
constexpr double kOurDbfs = -22.0;
constexpr double kCallerHz = 700.0;
constexpr double kCallerDbfs = -6.0;

// What the test device plays during the call, taken from its capture while the call runs: the
// measured stretch follows the sound the device played, however packets and the device's own
// thread were spread over time on a busy machine.
class PlayedAudio {
public:
    // Drops what the device played so far (before the call: silence).
    void Discard()
    {
        if (NullAudioDevice* d = liveLib->TestAudioDevice())
            d->TakeCapture();
    }
    // Adds what the device played since the last take.
    void Take()
    {
        NullAudioDevice* d = liveLib->TestAudioDevice();
        if (d == nullptr)
            return;
        channels_ = std::max(1, liveLib->outputFormat.channelCount());
        rate_ = std::max(1, liveLib->outputFormat.sampleRate());
        const std::vector<double> s =
            PackedPcmToDouble(d->TakeCapture(), liveLib->outputFormat.sampleSize());
        samples_.insert(samples_.end(), s.begin(), s.end());
        while (first_ * size_t(channels_) < samples_.size() &&
               std::fabs(samples_[first_ * size_t(channels_)]) < 1e-4)
            ++first_;
    }
    // [s] played from the first sound on; 0 before it.
    double SecondsOfSound() const
    {
        const size_t frames = samples_.size() / size_t(channels_);
        return frames > first_ ? double(frames - first_) / rate_ : 0.0;
    }
    // Every channel over seconds from `from` seconds after the first sound (played already).
    std::vector<ToneMeasure> Measure(double from, double seconds) const
    {
        const auto at = [this](double t) {
            return long((first_ + size_t(t * rate_)) * size_t(channels_));
        };
        const std::vector<double> stretch(samples_.begin() + at(from),
                                          samples_.begin() + at(from + seconds));
        return MeasureTone(stretch, channels_, rate_);
    }

private:
    std::vector<double> samples_;  // interleaved, full scale 1.0
    int channels_ = 1;
    int rate_ = 48000;
    size_t first_ = 0;  // [frames] the first that is not silent, or the end while none is
};

// Packets the receiver of the running call concealed so far; -1 without one.
int64_t Concealed()
{
    EngineHandle* cell = liveLib->engineHandle.load();
    const Engine* e = cell != nullptr ? *cell : nullptr;
    return e != nullptr && e->receiver != nullptr ? e->receiver->counters.concealed.load() : -1;
}

// Presses a button of the visible incoming-call window; false when it is not up.
bool PressInCallWindow(const char* button)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() != QLatin1String("callwarning") || !w->isVisible())
            continue;
        if (auto* b = w->findChild<QAbstractButton*>(QLatin1String(button))) {
            b->click();
            return true;
        }
    }
    return false;
}

TEST(SettingsToCall, AccountTypedIntoTheDialogRegistersAndTakesACall)
{
    for (const char* program : {"kamailio", "baresip"})
        ASSERT_TRUE(RequirePeer(program));
    ScratchDir dir("options-sip");
    ASSERT_TRUE(dir.ok()) << dir.error;
    Kamailio kamailio(dir);
    ASSERT_TRUE(kamailio.Start()) << (kamailio.peer ? kamailio.peer->Log() : std::string());
    const std::string registrar = "127.0.0.1:" + std::to_string(kamailio.sipPort);

    qputenv("ORVACAST_TEST_AUDIO", QByteArray("null:hz=1000"));
    QCoreApplication::setOrganizationName(QStringLiteral("Halvorn"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvacast-VK"));
    InstallLocation = kInstallDefault;
    QSettings().clear();
    QSettings().sync();
    QStringList boxes;
    SetMessageBoxHook([&boxes](QMessageBox* box) {
        boxes << box->windowTitle() + ": " + box->text();
        return int(QMessageBox::Ok);
    });
    LiveWindow* live = nullptr;
    MainWindow::liveWindowFactory = [&live](QWidget* parent) {
        live = new LiveWindow(parent);
        return live;
    };
    CreateGlobalXplatform();  // the incoming-call window's owner, as main() makes it
    auto w = std::make_unique<MainWindow>();
    ASSERT_NE(nullptr, live);
    QStringList codes;
    QObject::connect(liveLib, &CLiveLib::UpdateCall, [&codes](QString text, int code) {
        codes << QString::number(code) + ":" + text;
    });

    // The program as it starts: shown, and its start-up completed (which selects a station of its
    // own phonebook).
    w->show();
    ASSERT_TRUE(EventsUntil([&w] { return !w->StartupPending; }, 10000));

    // Options → SIP: the account, as a user types it, then Ok.
    w->ShowOptions(2);
    Options* o = w->options;
    const auto type = [o](const char* name, const QString& text) {
        auto* edit = o->findChild<QLineEdit*>(QLatin1String(name));
        ASSERT_NE(nullptr, edit) << name;
        edit->clear();
        QTest::keyClicks(edit, text);
    };
    type("User", QStringLiteral("station"));
    type("Password", QStringLiteral("secret"));
    type("sipserveredit", QString::fromStdString(registrar));
    type("rtpportedit", QString::number(PickFreePortRange(SOCK_DGRAM, 8)));
    QTest::mouseClick(o->findChild<QPushButton*>(QStringLiteral("OK")), Qt::LeftButton);
    ASSERT_TRUE(EventsUntil([o] { return !o->isVisible(); }, 5000));
    EXPECT_EQ(QByteArray("station"), liveLib->defaultUser);
    EXPECT_EQ(QByteArray::fromStdString(registrar), liveLib->sipServerText);
    // The peers listen on the loopback interface only: the media go there too (the settings'
    // interface list offers no loopback).
    liveLib->bindAddress4 = QHostAddress(QStringLiteral("127.0.0.1"));
    liveLib->localAddress4Text = "127.0.0.1";

    // A station that waits for calls with the default account.
    StationProfile p;
    ClearStationProfile(&p, 0);
    CopyBoundedString(p.name, "Waiting");
    CopyBoundedString(p.server, "waitforcall");
    CopyBoundedString(p.user, "Default user");
    p.protocol = kProtocolSip;
    p.codec = kCodecG722;
    p.channels = 1;
    p.sampleRate = 16000;
    p.bitrate = 64000;
    p.answerMode = 255;  // answers in the caller's format
    liveLib->NewProfile(&p);
    live->NewProfile(&p, 0);

    QTest::mouseClick(live->ui->MicButton, Qt::LeftButton);
    ASSERT_TRUE(EventsUntil([] { return liveLib->callState.load() == kStateRegistered; }, 20000))
        << "not registered at kamailio; state " << liveLib->callState.load() << "\n"
        << qPrintable(codes.join(' ')) << "\n"
        << qPrintable(boxes.join('\n')) << "\n"
        << ReadText(dir.File("kamailio.log"));
    EXPECT_FALSE(live->ui->MicButton->isChecked());

    // baresip calls the station through kamailio with its 700 Hz in G.722.
    BaresipPeer caller(dir, "caller", kPeers + "/baresip/config.in");
    caller.toneHz = kCallerHz;
    caller.toneDbfs = kCallerDbfs;
    caller.seconds = 30;
    ASSERT_TRUE(caller.Start({"-e", "/dial sip:station@" + registrar})) << caller.error;
    ASSERT_TRUE(EventsUntil([] { return PressInCallWindow("pickup"); }, 20000))
        << "no incoming-call window; state " << liveLib->callState.load() << "\n"
        << qPrintable(codes.join(' ')) << "\n"
        << qPrintable(boxes.join('\n')) << "\n"
        << caller.Log();
    ASSERT_TRUE(EventsUntil([] { return liveLib->callState.load() == kStateConnected; }, 20000))
        << "the call was not taken; state " << liveLib->callState.load() << "\n"
        << caller.Log();
    EXPECT_TRUE(live->ui->MicButton->isChecked());
    NullAudioDevice* device = liveLib->TestAudioDevice();
    ASSERT_NE(nullptr, device);
    PlayedAudio played;
    played.Discard();  // the silence before the call
    // Both measures follow the device's progress, not the packets' count or the clock: the
    // device's thread and baresip's packets both come late and then in bursts on a busy machine.
    // Here: a second of what the device played, from 1.5 s after its first sound (set-up and
    // buffering before), with hardly any packet concealed meanwhile. There: baresip's dump needs
    // 3 s (its measure leaves out 1.5 s and 0.5 s), so the call lasts until the device has taken
    // 3.5 s of microphone since the call was taken.
    const uint64_t ticksTaken = device->Ticks();
    const double tickSeconds = double(device->InputBlockBytes()) /
                               device->inputFormat().FrameBytes() / device->inputFormat().rate;
    int64_t concealedFrom = -1, concealedTo = -1;
    const bool heard = EventsUntil(
        [&] {
            played.Take();
            const double sound = played.SecondsOfSound();
            if (concealedFrom < 0 && sound >= 1.5)
                concealedFrom = Concealed();
            if (concealedTo < 0 && sound >= 2.5)
                concealedTo = Concealed();
            return concealedTo >= 0 && double(device->Ticks() - ticksTaken) * tickSeconds >= 3.5;
        },
        20000);
    ASSERT_TRUE(heard) << played.SecondsOfSound() << " s of sound played, "
                       << liveLib->transportCounters.received.load() << " datagrams\n"
                       << qPrintable(codes.join(' ')) << "\n"
                       << qPrintable(boxes.join('\n'));
    ASSERT_GE(concealedFrom, 0) << "no receiver";
    const int64_t concealed = concealedTo - concealedFrom;
    EXPECT_LE(concealed, 2) << "packets concealed in the measured second";
    EXPECT_TRUE(EventsUntil(
        [live] {
            return live->ui->MicButton->styleSheet() ==
                   QLatin1String("QPushButton{border-image: url(:/MicButtonOn);}");
        },
        10000))
        << qPrintable(live->ui->MicButton->styleSheet());

    // The station hangs up with its microphone button; baresip's call ends with it.
    QTest::mouseClick(live->ui->MicButton, Qt::LeftButton);
    EXPECT_TRUE(EventsUntil([] { return liveLib->callState.load() != kStateConnected; }, 20000));
    QTest::mouseClick(live->ui->Station, Qt::LeftButton);
    EXPECT_TRUE(caller.Stop(30000)) << caller.error;

    // Both ways: baresip decoded our tone, the test device played baresip's.
    std::string error;
    const std::vector<ToneMeasure> there = MeasureWavMiddle(caller.DecodedDump(), &error);
    ASSERT_FALSE(there.empty()) << error << caller.Log();
    EXPECT_NEAR(kOurHz, there[0].hz, 2.0) << "our tone in baresip's dump";
    EXPECT_NEAR(kOurDbfs, there[0].dbfs, 1.0) << "our tone in baresip's dump";
    const std::vector<ToneMeasure> here = played.Measure(1.5, 1.0);
    ASSERT_FALSE(here.empty());
    for (const ToneMeasure& m : here) {
        EXPECT_NEAR(kCallerHz, m.hz, 2.0) << "baresip's tone in what we played";
        EXPECT_NEAR(kCallerDbfs, m.dbfs, 1.0) << "baresip's tone in what we played";
    }
    w.reset();
    DestroyGlobalXplatform();
    std::printf("baresip heard %.2f Hz at %.2f dBFS; we played %.2f Hz at %.2f dBFS, %lld "
                "packets concealed\n",
                there[0].hz,
                there[0].dbfs,
                here[0].hz,
                here[0].dbfs,
                static_cast<long long>(concealed));
    MainWindow::liveWindowFactory = nullptr;
    SetMessageBoxHook(MessageBoxHook());
    EXPECT_TRUE(kamailio.peer->Stop(30000)) << kamailio.peer->error;
}

}  // namespace

}  // namespace options_sip_e2e_test
