// What the user does while the microphone button's stream connect runs against a stream server
// that takes the connection and never answers (the connect gives up after its 2 s). The user's
// clicks are given on the virtual X server, so they reach the program as a real user's do. The
// window answers an X ping throughout; a click on the microphone button (Stop), also after a
// click on the File menu, ends the attempt without an error box; File -> Exit ends the program.
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <dirent.h>
#include <dlfcn.h>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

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
#include "thread_ids.h"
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

// libX11's calls, looked up at run time (libX11 and libXtst come with x11-utils and pulseaudio).
struct Xlib {
    Xlib()
    {
        lib = dlopen("libX11.so.6", RTLD_NOW);
        if (lib == nullptr)
            return;
        Find("XOpenDisplay", &openDisplay);
        Find("XCloseDisplay", &closeDisplay);
        Find("XSync", &sync);
        Find("XFlush", &flush);
        Find("XPending", &pending);
        Find("XConnectionNumber", &connectionNumber);
        Find("XInternAtom", &internAtom);
        Find("XDefaultRootWindow", &defaultRootWindow);
        Find("XSelectInput", &selectInput);
        Find("XSendEvent", &sendEvent);
        Find("XNextEvent", &nextEvent);
    }
    ~Xlib()
    {
        if (lib != nullptr)
            dlclose(lib);
    }
    Xlib(const Xlib&) = delete;
    Xlib& operator=(const Xlib&) = delete;
    // Every call was found.
    bool ok() const { return found == 11; }
    template <typename F> void Find(const char* name, F* to)
    {
        *to = reinterpret_cast<F>(dlsym(lib, name));
        found += *to != nullptr ? 1 : 0;
    }

    void* lib = nullptr;
    int found = 0;
    void* (*openDisplay)(const char*) = nullptr;
    int (*closeDisplay)(void*) = nullptr;
    int (*sync)(void*, int) = nullptr;
    int (*flush)(void*) = nullptr;
    int (*pending)(void*) = nullptr;
    int (*connectionNumber)(void*) = nullptr;
    unsigned long (*internAtom)(void*, const char*, int) = nullptr;
    unsigned long (*defaultRootWindow)(void*) = nullptr;
    int (*selectInput)(void*, unsigned long, long) = nullptr;
    int (*sendEvent)(void*, unsigned long, int, long, void*) = nullptr;
    int (*nextEvent)(void*, void*) = nullptr;
};

// The thread of this process with that name (Qt's X event reader); 0 when none.
pid_t ThreadNamed(const std::string& name)
{
    pid_t found = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d)) {
            std::string comm;
            if (e->d_name[0] != '.' &&
                std::getline(std::ifstream(std::string("/proc/self/task/") + e->d_name + "/comm"),
                             comm) &&
                comm == name)
                found = static_cast<pid_t>(std::atoi(e->d_name));
        }
        closedir(d);
    }
    return found;
}

// The parties an X round trip to the window passes: the X server, Qt's event reader, the GUI
// thread, and the test's thread that sends or waits. On a busy machine each can be ready to run
// and wait for a CPU; such a wait is the machine's, not the window's. Take() stamps their waits
// so far; SinceMs() gives what they have waited since, together: the round trip passes them one
// after another, and the GUI thread's loop and the X server each serve one thing at a time.
// Any thread.
class ReadyWaits {
public:
    // xConnection: an X client socket of the test, whose peer is the X server.
    ReadyWaits(int xConnection, pid_t guiTid, pid_t testTid)
    {
        ucred peer{};
        socklen_t len = sizeof peer;
        if (getsockopt(xConnection, SOL_SOCKET, SO_PEERCRED, &peer, &len) == 0 && peer.pid > 0)
            parties_.push_back({"X server", peer.pid, peer.pid});
        if (const pid_t reader = ThreadNamed("QXcbEventQueue"))
            parties_.push_back({"event reader", getpid(), reader});
        parties_.push_back({"GUI thread", getpid(), guiTid});
        parties_.push_back({"test thread", getpid(), testTid});
    }
    using Stamp = std::vector<SchedTimes>;
    Stamp Take() const
    {
        Stamp s;
        for (const Party& p : parties_)
            s.push_back(ThreadSchedTimes(p.pid, p.tid));
        return s;
    }
    double SinceMs(const Stamp& before) const
    {
        const Stamp now = Take();
        double waited = 0;
        for (size_t i = 0; i < now.size() && i < before.size(); ++i)
            waited += now[i].waitedMs - before[i].waitedMs;
        return waited;
    }
    // Each party's time on a CPU and waiting for one since, for a failure's message.
    std::string Describe(const Stamp& before) const
    {
        const Stamp now = Take();
        std::string text;
        for (size_t i = 0; i < now.size() && i < before.size(); ++i)
            text += parties_[i].name + " ran " +
                    std::to_string(int(now[i].ranMs - before[i].ranMs)) + " ms, waited " +
                    std::to_string(int(now[i].waitedMs - before[i].waitedMs)) + " ms; ";
        return text;
    }

private:
    struct Party {
        std::string name;
        pid_t pid;
        pid_t tid;
    };
    std::vector<Party> parties_;
};

// The clicks given while the stream's I/O thread is about to connect, that is while the window
// waits.
struct XClicks : XInput {
    std::vector<QPoint> duringConnect;
    std::atomic<bool> clickedDuringConnect{false};
    static void ClickNow(void* self)
    {
        auto* x = static_cast<XClicks*>(self);
        if (x->clickedDuringConnect.exchange(true))
            return;  // once: a later connect clicks nothing
        x->Click(x->duringConnect);
    }
};

// Round trips of _NET_WM_PING to a top-level window, sent every 20 ms from a thread with an X
// connection of its own. Qt answers the ping on the GUI thread when its event loop reads the
// message, so a round trip less the time its parties only waited for a CPU (ReadyWaits) is the
// time the window's loop stood still. Made on the GUI thread.
class XPing {
public:
    explicit XPing(unsigned long window) : window_(window), gui_(OwnThreadId())
    {
        if (!x_.ok() || (display_ = x_.openDisplay(nullptr)) == nullptr)
            return;
        protocols_ = x_.internAtom(display_, "WM_PROTOCOLS", 0);
        ping_ = x_.internAtom(display_, "_NET_WM_PING", 0);
        // The answer goes to the root window, for the clients that listen to its structure.
        x_.selectInput(display_, x_.defaultRootWindow(display_), kStructureNotifyMask);
        thread_ = std::thread([this] { Run(); });
    }
    ~XPing()
    {
        Stop();
        if (display_ != nullptr)
            x_.closeDisplay(display_);
    }
    bool ok() const { return display_ != nullptr; }
    void Stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }
    // From now on only: the longest round trip and stand-still, and the pings answered.
    void Restart()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        longestMs_ = 0;
        longestStillMs_ = 0;
        longestStill_.clear();
        answered_ = 0;
    }
    double LongestMs()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return longestMs_;
    }
    // The longest time the window's loop stood still while a ping waited for its answer, and
    // what its parties did meanwhile.
    double LongestStillMs()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return longestStillMs_;
    }
    std::string LongestStill()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return longestStill_;
    }
    int Answered()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return answered_;
    }

private:
    // Xlib's XClientMessageEvent, the first member of its 24-long XEvent.
    struct ClientMessage {
        int type;
        unsigned long serial;
        int sendEvent;
        void* display;
        unsigned long window;
        unsigned long messageType;
        int format;
        long data[5];
    };
    union Event {
        int type;
        ClientMessage client;
        long pad[24];
    };
    static constexpr int kClientMessage = 33;
    static constexpr long kStructureNotifyMask = 1L << 17;

    void Run()
    {
        const ReadyWaits waits(x_.connectionNumber(display_), gui_, OwnThreadId());
        for (long sequence = 1; !stop_; ++sequence) {
            Event ping{};
            ping.client = {kClientMessage, 0, 0, display_, window_, protocols_, 32, {}};
            ping.client.data[0] = static_cast<long>(ping_);
            ping.client.data[1] = sequence;
            ping.client.data[2] = static_cast<long>(window_);
            const ReadyWaits::Stamp waited = waits.Take();
            const Clock::time_point sent = Clock::now();
            x_.sendEvent(display_, window_, 0, 0, &ping);
            x_.flush(display_);
            bool answered = false;
            while (!answered && !stop_) {
                while (!answered && x_.pending(display_) > 0) {
                    Event e{};
                    x_.nextEvent(display_, &e);
                    answered = e.type == kClientMessage && e.client.messageType == protocols_ &&
                               e.client.data[0] == static_cast<long>(ping_) &&
                               e.client.data[1] == sequence;
                }
                pollfd p = {x_.connectionNumber(display_), POLLIN, 0};
                if (!answered)
                    poll(&p, 1, 5);
            }
            // A ping still unanswered at the stop counts with the time it has waited.
            const double ms =
                std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
            const double still = std::max(0.0, ms - waits.SinceMs(waited));
            double longestStill = 0;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                longestStill = longestStillMs_;
            }
            const std::string parties = still > longestStill ? waits.Describe(waited) : "";
            {
                std::lock_guard<std::mutex> lock(mutex_);
                longestMs_ = std::max(longestMs_, ms);
                if (still > longestStillMs_)
                    longestStill_ = std::to_string(int(ms)) + " ms round trip: " + parties;
                longestStillMs_ = std::max(longestStillMs_, still);
                answered_ += answered ? 1 : 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    Xlib x_;
    unsigned long window_;
    pid_t gui_;
    void* display_ = nullptr;
    unsigned long protocols_ = 0;
    unsigned long ping_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex mutex_;
    double longestMs_ = 0;
    double longestStillMs_ = 0;
    std::string longestStill_;
    int answered_ = 0;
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
    ASSERT_TRUE(
        app.WaitUntil([&] { return x.clickedDuringConnect.load(); }, "the stream's connect"))
        << app.Failure().toStdString();
    // The click reaches the window however late a busy machine lets it; what is still on its
    // way then (a late release of the click) changes nothing.
    ASSERT_TRUE(app.WaitUntil([&] { return !live->MicButton->isChecked() || !app.boxes.isEmpty(); },
                              "the stop"))
        << app.Failure().toStdString();
    QTest::qWait(500);
    EXPECT_TRUE(app.boxes.isEmpty()) << app.boxes.join('\n').toStdString();
    EXPECT_FALSE(live->MicButton->isChecked());
    EXPECT_FALSE(live->ConnectButton->isChecked());
    EXPECT_EQ(0u, app.Live()->liveFlags);
    EXPECT_EQ(kStateIdle, liveLib->callState.load());
    EXPECT_TRUE(app.Window()->isVisible());
    EXPECT_TRUE(app.Shot(QStringLiteral("acceptance-stop-during-connect.png")));
}

// The window's event loop turns all through the connect: an X ping is answered within 200 ms
// from the click until the connect's time-out box (a real failure still shows its box). The
// time the round trip's parties only waited for a busy machine's CPUs is not the window's.
TEST_F(StopDuringConnect, WindowAnswersWhileTheStreamConnects)
{
    XPing ping(app.Window()->winId());
    ASSERT_TRUE(ping.ok()) << "no X display";
    ASSERT_TRUE(app.WaitUntil([&] { return ping.Answered() > 0; }, "the first ping's answer"));
    ping.Restart();
    QTest::mouseClick(app.Live()->ui->MicButton, Qt::LeftButton);
    // The silent server's connect ends after its 2 s; the pings answered are the progress.
    ASSERT_TRUE(app.WaitUntil([&] { return !app.boxes.isEmpty(); },
                              "the connect's time-out",
                              [&] { return int64_t(ping.Answered()); }))
        << app.Failure().toStdString();
    // A whole round trip at least, however long a busy machine makes it (an unanswered ping
    // counts with the time it has waited).
    ASSERT_TRUE(app.WaitUntil([&] { return ping.Answered() > 0; }, "a ping's answer"));
    ping.Stop();
    EXPECT_EQ(QStringList{QStringLiteral("Connect error: Connect error: -1")}, app.boxes);
    EXPECT_LT(ping.LongestStillMs(), 200.0)
        << ping.Answered() << " pings answered, longest round trip " << ping.LongestMs()
        << " ms; the longest stand-still's " << ping.LongestStill();
    EXPECT_FALSE(app.Live()->ui->MicButton->isChecked());
    EXPECT_FALSE(app.Live()->ui->ConnectButton->isChecked());
    EXPECT_EQ(kStateIdle, liveLib->callState.load());
    std::printf("longest ping round trip: %.1f ms, of which the window stood still %.1f ms, over "
                "%d pings\n",
                ping.LongestMs(),
                ping.LongestStillMs(),
                ping.Answered());
}

// A click on the File menu 0.3 s into the connect opens the menu at once (within 200 ms), and
// the user's Stop follows: a click on the microphone button, which closes the open menu as a
// click outside a menu does, and a second one. The Stop ends the connect, and no box comes, also
// after the connect's bound.
TEST_F(StopDuringConnect, FileClickThenStopGivesNoBox)
{
    MainWindow* w = app.Window();
    QMenuBar* bar = w->menuBar();
    const QRect file = bar->actionGeometry(w->ui->menuFile->menuAction());
    ASSERT_FALSE(file.isEmpty());
    const QPoint fileAt = bar->mapToGlobal(file.center());
    const QPoint micAt = Centre(app.Live()->ui->MicButton);
    std::atomic<int64_t> fileClickedNs{0};
    int64_t menuShownNs = 0;
    // From the File click to the menu, less what the parties only waited for a CPU.
    const pid_t gui = OwnThreadId();
    std::unique_ptr<ReadyWaits> waits;
    ReadyWaits::Stamp waitedAtClick;
    double menuWaitedMs = 0;
    std::string menuParties;
    QObject::connect(w->ui->menuFile, &QMenu::aboutToShow, w, [&] {
        // The click's waits are stamped before fileClickedNs.
        if (menuShownNs != 0 || fileClickedNs.load() == 0)
            return;
        menuShownNs = Clock::now().time_since_epoch().count();
        menuWaitedMs = waits->SinceMs(waitedAtClick);
        menuParties = waits->Describe(waitedAtClick);
    });
    const Clock::time_point clicked = Clock::now();
    // From a thread of its own: the clicks come at their times whether or not the window's loop
    // turns, as a user's do.
    std::thread user([&] {
        waits = std::make_unique<ReadyWaits>(x.Connection(), gui, OwnThreadId());
        std::this_thread::sleep_until(clicked + std::chrono::milliseconds(300));
        waitedAtClick = waits->Take();
        fileClickedNs = Clock::now().time_since_epoch().count();
        x.Click({fileAt});
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        x.Click({micAt});
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        x.Click({micAt});
    });
    QTest::mouseClick(app.Live()->ui->MicButton, Qt::LeftButton);
    const bool stopped = app.WaitUntil(
        [&] { return !app.Live()->ui->MicButton->isChecked() || !app.boxes.isEmpty(); },
        "the stop");
    user.join();
    ASSERT_TRUE(stopped) << app.Failure().toStdString();
    // Past the connect's bound of 2 s: a connect the stop left running would show its box.
    QTest::qWait(int(std::max<int64_t>(
        0,
        2500 - std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - clicked)
                   .count())));
    w->ui->menuFile->hide();
    ASSERT_NE(0, menuShownNs) << "the File menu never opened";
    EXPECT_LT(double(menuShownNs - fileClickedNs.load()) / 1e6 - menuWaitedMs, 200.0)
        << "the menu came " << double(menuShownNs - fileClickedNs.load()) / 1e6
        << " ms after the click; " << menuParties;
    EXPECT_TRUE(app.boxes.isEmpty()) << app.boxes.join('\n').toStdString();
    EXPECT_FALSE(app.Live()->ui->MicButton->isChecked());
    EXPECT_FALSE(app.Live()->ui->ConnectButton->isChecked());
    EXPECT_EQ(0u, app.Live()->liveFlags);
    EXPECT_EQ(kStateIdle, liveLib->callState.load());
}

TEST_F(StopDuringConnect, ExitEndsTheProgram)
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
    EXPECT_TRUE(x.clickedDuringConnect.load()) << "the stream never connected";
    EXPECT_TRUE(app.boxes.isEmpty()) << app.boxes.join('\n').toStdString();
    EXPECT_FALSE(w->isVisible());
    std::printf("the program ended %.2f s after the click\n", seconds);
}

}  // namespace

}  // namespace acceptance_stop_e2e_test
