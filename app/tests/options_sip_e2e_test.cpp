// A new user's first call, through the settings dialog: the SIP account typed into Options → SIP
// and confirmed with Ok reaches CLiveLib through the main window; a "waitforcall" station then
// registers with that account at kamailio, baresip calls the station through kamailio, and the
// incoming-call window's pickup takes the call. The main window runs in this process on the test
// audio device.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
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
#include "clivelib.h"
#include "clivelib_call.h"
#include "free_port.h"
#include "livewindow.h"
#include "mainwindow.h"
#include "options.h"
#include "peer_runner.h"
#include "stationprofile.h"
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

// The template file of tests/e2e/peers with each @KEY@ replaced.
std::string Filled(const std::string& templ,
                   const std::vector<std::pair<std::string, std::string>>& values)
{
    QString text = QString::fromStdString(ReadText(kPeers + "/" + templ));
    for (const auto& [key, value] : values)
        text.replace(QString::fromStdString("@" + key + "@"), QString::fromStdString(value));
    return text.toStdString();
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
                const std::string cfg = Filled("kamailio/kamailio.cfg.in",
                                               {{"T", dir.path()},
                                                {"SIP_PORT", std::to_string(sipPort)},
                                                {"TLS_PORT", std::to_string(tlsPort)}});
                if (sipPort == 0 || tlsPort == 0 || cfg.empty() || !dir.Write("kamailio.cfg", cfg))
                    return false;
                peer = std::make_unique<PeerRunner>("kamailio", dir.File("kamailio.log"));
                return peer->Start(KamailioArgv(dir, dir.File("kamailio.cfg"))) &&
                       peer->WaitForPort(SOCK_DGRAM, "127.0.0.1", sipPort, 30000);
            },
            [this] { return peer != nullptr ? peer->Log() : std::string(); });
    }
    ScratchDir& dir;
    std::unique_ptr<PeerRunner> peer;
    uint16_t sipPort = 0;
};

// baresip dialling target through the proxy, sending a sine in G.722, for at most seconds.
bool StartCaller(ScratchDir& dir, PeerRunner* peer, const std::string& target, int seconds)
{
    const uint16_t sipPort = PickFreePort(SOCK_DGRAM);
    const uint16_t rtpLo = PickFreePortRange(SOCK_DGRAM, 10);
    if (sipPort == 0 || rtpLo == 0)
        return false;
    std::string config = Filled("baresip/config.in",
                                {{"T", dir.path()},
                                 {"NAME", "caller"},
                                 {"SIP_PORT", std::to_string(sipPort)},
                                 {"RTP_LO", std::to_string(rtpLo)},
                                 {"RTP_HI", std::to_string(rtpLo + 9)}});
    const std::string source = "audio_source\t\taufile,";
    const size_t at = config.find(source);
    if (at == std::string::npos)
        return false;
    // A 1 kHz sine at 48 kHz in stereo (all the module makes), sent as G.722.
    config.replace(at, config.find('\n', at) - at, "audio_source\t\tausine,1000");
    const std::string channels = "ausrc_channels\t\t1";
    const size_t ch = config.find(channels);
    if (ch == std::string::npos)
        return false;
    config.replace(ch + channels.size() - 1, 1, "2");  // the module's only channel count
    config += "module\t\t\tausine.so\n";
    const std::string account = "<sip:caller@127.0.0.1:" + std::to_string(sipPort) +
                                ";transport=udp>;regint=0;audio_codecs=G722/16000/1\n";
    mkdir(dir.File("caller").c_str(), 0700);
    mkdir(dir.File("caller/snd").c_str(), 0700);
    if (!dir.Write("caller/config", config) || !dir.Write("caller/accounts", account) ||
        !dir.Write("caller/contacts", ""))
        return false;
    return peer->Start({"baresip",
                        "-f",
                        dir.File("caller"),
                        "-s",
                        "-t",
                        std::to_string(seconds),
                        "-e",
                        "/dial " + target});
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

    qputenv("ORVACAST_TEST_AUDIO", "null");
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

    PeerRunner caller("baresip caller", dir.File("caller.log"));
    ASSERT_TRUE(StartCaller(dir, &caller, "sip:station@" + registrar, 30)) << caller.error;
    ASSERT_TRUE(EventsUntil([] { return PressInCallWindow("pickup"); }, 20000))
        << "no incoming-call window; state " << liveLib->callState.load() << "\n"
        << qPrintable(codes.join(' ')) << "\n"
        << qPrintable(boxes.join('\n')) << "\n"
        << caller.Log();
    ASSERT_TRUE(EventsUntil([] { return liveLib->callState.load() == kStateConnected; }, 20000))
        << "the call was not taken; state " << liveLib->callState.load() << "\n"
        << caller.Log();
    EXPECT_TRUE(live->ui->MicButton->isChecked());
    // baresip's audio arrives (a second of it at 50 packets per second).
    EXPECT_TRUE(EventsUntil([] { return liveLib->transportCounters.received.load() >= 50; }, 10000))
        << liveLib->transportCounters.received.load() << " datagrams\n"
        << qPrintable(codes.join(' ')) << "\n"
        << qPrintable(boxes.join('\n'));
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
    w.reset();
    DestroyGlobalXplatform();
    MainWindow::liveWindowFactory = nullptr;
    SetMessageBoxHook(MessageBoxHook());
    EXPECT_TRUE(kamailio.peer->Stop(30000)) << kamailio.peer->error;
}

}  // namespace

}  // namespace options_sip_e2e_test
