// What the user does while the microphone button's stream connect holds the window: a stream
// server that takes the connection and never answers keeps the connect blocking for its 2 s. The
// user's clicks are given on the virtual X server while the connect runs, so they wait in the
// program's queue as a real user's do. A click on the microphone button (Stop) ends the attempt
// without an error box; File -> Exit ends the program's event loop as soon as the connect
// returns.
#include <arpa/inet.h>
#include <chrono>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "acceptance_support.h"
#include "clivelib.h"
#include "livewindow.h"
#include "mainwindow.h"
#include "shoutstream.h"
#include "stationprofile.h"
#include "ui_livewindow.h"
#include "ui_mainwindow.h"
#include "xtest_input.h"

namespace acceptance_stop_e2e_test {

namespace {

using Clock = std::chrono::steady_clock;

// A stream server that takes connections (the kernel's backlog) and never answers.
struct SilentServer {
    SilentServer()
    {
        fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof sa;
        ok = bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 && listen(fd, 8) == 0 &&
             getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0;
        port = ntohs(sa.sin_port);
    }
    ~SilentServer() { close(fd); }
    int fd = -1;
    bool ok = false;
    uint16_t port = 0;
};

// The clicks given while the stream's I/O thread is about to connect, that is while the window
// waits.
struct XClicks : XInput {
    std::vector<QPoint> duringConnect;
    static void ClickNow(void* self)
    {
        auto* x = static_cast<XClicks*>(self);
        x->Click(x->duringConnect);
        x->duringConnect.clear();  // once: a later connect clicks nothing
    }
};

// An Icecast station on the silent server, chosen as the phonebook does.
void ChooseStation(LiveWindow* live, uint16_t port)
{
    StationProfile p;
    ClearStationProfile(&p, 0);
    CopyBoundedString(p.name, "Slow studio");
    CopyBoundedString(p.server, ("127.0.0.1:" + std::to_string(port)).c_str());
    CopyBoundedString(p.mount, "/live");
    CopyBoundedString(p.password, "sourcepw");
    p.protocol = kProtocolIcecast;
    p.codec = kCodecMp2;
    p.channels = 2;
    p.sampleRate = 48000;
    p.bitrate = 128000;
    liveLib->NewProfile(&p);
    live->NewProfile(&p, 0);
}

QPoint Centre(QWidget* w)
{
    return w->mapToGlobal(w->rect().center());
}

class StopDuringConnect : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok()) << dir.error;
        ASSERT_TRUE(server.ok);
        ASSERT_TRUE(x.ok()) << "no XTEST on the display (libX11.so.6, libXtst.so.6)";
        ASSERT_TRUE(app.Start()) << app.Failure().toStdString();
        ChooseStation(app.Live(), server.port);
        // A box stays up for a second, modal as the program's boxes are, before it is answered:
        // input given meanwhile reaches the main window no more than while a user reads a box.
        MainWindow* w = app.Window();
        app.boxAnswer = [w](const QString&, const QString&) {
            QDialog shown(w);
            shown.setModal(true);
            shown.show();
            QTest::qWait(1000);
            return int(QMessageBox::Ok);
        };
    }
    void TearDown() override { SetShoutOpenHookForTest(nullptr, nullptr); }

    ScratchDir dir{"acceptance-stop"};
    SilentServer server;
    XClicks x;
    AcceptanceApp app{dir};
};

TEST_F(StopDuringConnect, MicButtonEndsTheAttemptWithoutABox)
{
    Ui::LiveWindow* live = app.Live()->ui;
    x.duringConnect = {Centre(live->MicButton)};
    SetShoutOpenHookForTest(&XClicks::ClickNow, &x);
    QTest::mouseClick(live->MicButton, Qt::LeftButton);
    EXPECT_TRUE(x.duringConnect.empty()) << "the stream never connected";
    // What is still on its way (a late release of the click) changes nothing.
    QTest::qWait(500);
    EXPECT_TRUE(app.boxes.isEmpty()) << app.boxes.join('\n').toStdString();
    EXPECT_FALSE(live->MicButton->isChecked());
    EXPECT_FALSE(live->ConnectButton->isChecked());
    EXPECT_EQ(0u, app.Live()->liveFlags);
    EXPECT_EQ(kStateIdle, liveLib->callState.load());
    EXPECT_TRUE(app.Window()->isVisible());
    EXPECT_TRUE(app.Shot(QStringLiteral("acceptance-stop-during-connect.png")));
}

TEST_F(StopDuringConnect, ExitEndsTheProgramWhenTheConnectReturns)
{
    MainWindow* w = app.Window();
    QMenuBar* bar = w->menuBar();
    const QRect file = bar->actionGeometry(w->ui->menuFile->menuAction());
    ASSERT_FALSE(file.isEmpty());
    // Where the menu's Exit shows: the menu opened once where the menu bar opens it.
    w->ui->menuFile->popup(bar->mapToGlobal(QPoint(file.left(), file.bottom() + 1)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->ui->menuFile));
    const QPoint exit =
        w->ui->menuFile->mapToGlobal(w->ui->menuFile->actionGeometry(w->ui->actionExit).center());
    w->ui->menuFile->hide();
    QTest::qWait(100);

    x.duringConnect = {bar->mapToGlobal(file.center()), exit};
    SetShoutOpenHookForTest(&XClicks::ClickNow, &x);
    // The click runs inside the program's event loop, as a user's does; the loop ends when the
    // program does. The guard ends it after five times the connect's bound of about 3 s (2 s and
    // the stop's 1 s) when the Exit was lost.
    Clock::time_point clicked;
    bool guarded = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&guarded] {
        guarded = true;
        QCoreApplication::quit();
    });
    QTimer::singleShot(0, w, [&] {
        clicked = Clock::now();
        QTest::mouseClick(app.Live()->ui->MicButton, Qt::LeftButton);
        guard.start(15000);
    });
    QCoreApplication::exec();
    const double seconds = std::chrono::duration<double>(Clock::now() - clicked).count();
    EXPECT_FALSE(guarded) << "the program still ran " << seconds << " s after the click";
    EXPECT_TRUE(x.duringConnect.empty()) << "the stream never connected";
    EXPECT_TRUE(app.boxes.isEmpty()) << app.boxes.join('\n').toStdString();
    EXPECT_FALSE(w->isVisible());
    std::printf("the program ended %.2f s after the click\n", seconds);
}

}  // namespace

}  // namespace acceptance_stop_e2e_test
