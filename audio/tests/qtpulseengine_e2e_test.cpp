// Qt's PulseAudio plug-in revived after the server's death (backends/qtaudio/qtpulseengine.h),
// against a PulseAudio server of the test's own that is killed and started again; the server's
// list of clients counts the plug-in's connections. Qt's plug-in connects once per process, so
// each test needs a process of its own, as ctest runs them.
#include <atomic>
#include <csignal>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <QAudioDeviceInfo>
#include <QCoreApplication>
#include <QPointer>
#include <QTest>

#include "backends/qtaudio/qtpulseengine.h"
#include "backends/quietprobe.h"
#include "pulse_server.h"

namespace qtpulseengine_e2e_test {

namespace {

// What the program's message handlers let through (to stderr), and the plug-in's reports of
// failed connections as they are printed, before any handler drops them.
std::mutex g_lock;
QStringList g_printed;
std::atomic<int> g_reports{0};
QtMessageHandler g_printedBefore = nullptr;
QtMessageHandler g_reportsBefore = nullptr;

void RecordPrinted(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    {
        std::lock_guard<std::mutex> g(g_lock);
        g_printed.append(text);
    }
    if (g_printedBefore != nullptr)
        g_printedBefore(type, context, text);
}

void CountReports(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (IsQtPulseServiceReport(text))
        g_reports.fetch_add(1);
    g_reportsBefore(type, context, text);
}

bool Printed(const QString& part)
{
    std::lock_guard<std::mutex> g(g_lock);
    return g_printed.filter(part).size() > 0;
}

// The engine object, seen through its queued calls (its failure reports), and a slot of the
// program's on its contextFailed signal that prints a message of its own.
class EngineSpy : public QObject {
    Q_OBJECT

public:
    std::atomic<int> failures{0};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MetaCall &&
            qstrcmp(watched->metaObject()->className(), "QPulseAudioEngine") == 0) {
            if (failures.fetch_add(1) == 0)
                connect(watched, SIGNAL(contextFailed()), this, SLOT(PrintOwnMessage()));
        }
        return false;
    }

private slots:
    void PrintOwnMessage() { qWarning("orvacast test: the program's own message"); }
};

// A peer on the server's socket that accepts every connection and closes it at once: the engine
// fails after its connection was made, and then schedules a retry of its own.
class ClosingPeer {
public:
    explicit ClosingPeer(const std::string& path) : path_(path)
    {
        ::unlink(path.c_str());  // a killed server's socket file
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        path.copy(a.sun_path, sizeof a.sun_path - 1);
        ok = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
             ::listen(fd_, 16) == 0;
        if (ok)
            thread_ = std::thread([this] {
                for (int c; (c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
                    accepted.fetch_add(1);
                    ::close(c);
                }
            });
    }
    ~ClosingPeer()
    {
        ::shutdown(fd_, SHUT_RDWR);  // ends the accept
        if (thread_.joinable())
            thread_.join();
        ::close(fd_);
        ::unlink(path_.c_str());
    }

    bool ok = false;
    std::atomic<int> accepted{0};

private:
    std::string path_;
    int fd_ = -1;
    std::thread thread_;
};

class QtPulseRevival : public testing::Test {
protected:
    void SetUp() override
    {
        static int testsInProcess = 0;
        if (++testsInProcess > 1)
            GTEST_SKIP() << "run one test per process (ctest -R QtPulseRevival, or --gtest_filter)";
        ASSERT_TRUE(dir_.ok()) << dir_.error;
        socket_ = PulseSocket(dir_);
        ::setenv("PULSE_SERVER", ("unix:" + socket_).c_str(), 1);
        ASSERT_NO_FATAL_FAILURE(StartServer());
        g_printedBefore = qInstallMessageHandler(&RecordPrinted);
        WatchQtPulseEngine();
        g_reportsBefore = qInstallMessageHandler(&CountReports);
        QCoreApplication::instance()->installEventFilter(&spy_);
        ASSERT_EQ(1, QtClients());
    }

    void TearDown() override
    {
        if (pulse_ != nullptr)
            EXPECT_TRUE(pulse_->Stop(30000)) << pulse_->error;
    }

    void StartServer()
    {
        ::unlink(socket_.c_str());  // a killed server's socket file
        pulse_ = std::make_unique<PeerRunner>("pulseaudio", dir_.File("pulse.log"));
        ASSERT_TRUE(StartPulseServer(dir_, pulse_.get()));
    }

    // Kills the server and waits until the engine's failure report has run.
    void KillServer()
    {
        const int before = spy_.failures.load();
        ASSERT_EQ(0, ::kill(pulse_->pid(), SIGKILL));
        ASSERT_TRUE(pulse_->WaitForExit(30000));
        pulse_.reset();
        ASSERT_TRUE(PumpUntil([&] { return spy_.failures.load() > before; }, 60000));
    }

    // The connections of this process's Qt plug-in that the server lists.
    int QtClients()
    {
        ::unlink(dir_.File("pactl.log").c_str());  // the log of the last call
        PeerRunner pactl("pactl", dir_.File("pactl.log"));
        EXPECT_TRUE(pactl.Start({"pactl", "list", "clients"})) << pactl.error;
        EXPECT_TRUE(pactl.WaitForExit(30000)) << "pactl did not return";
        EXPECT_TRUE(WIFEXITED(pactl.exitStatus()) && WEXITSTATUS(pactl.exitStatus()) == 0)
            << pactl.Log();
        const std::string log = pactl.Log();
        const std::string name = "\"QtPulseAudio:" + std::to_string(::getpid()) + "\"";
        int n = 0;
        for (size_t at = 0; (at = log.find(name, at)) != std::string::npos; at += name.size())
            ++n;
        return n;
    }

    ScratchDir dir_{"orvacast-qtpulse"};
    std::string socket_;
    std::unique_ptr<PeerRunner> pulse_;
    EngineSpy spy_;
};

// The GUI thread is held 5 s after the server's death, past the engine's own retry (3 s after its
// failure report ran), and the server is back meanwhile. A stream open that then finds the engine
// without a connection does not revive it: the engine's overdue retry is still to run, and it
// alone connects.
TEST_F(QtPulseRevival, GuiThreadHeldPastTheRetryLeavesOneConnection)
{
    ASSERT_NO_FATAL_FAILURE(KillServer());
    ASSERT_NO_FATAL_FAILURE(StartServer());
    std::this_thread::sleep_for(std::chrono::seconds(5));
    EXPECT_FALSE(ReviveQtPulseEngine());
    QTest::qWait(200);  // the overdue retry
    ASSERT_TRUE(PumpUntil([&] { return QtClients() >= 1; }, 60000));
    QTest::qWait(200);
    EXPECT_EQ(1, QtClients());
}

// The engine's own retry fails while the server is away: from then on it is revived, each time
// its last attempt failed without a retry of its own to come. A revival that runs the program's
// slots prints their messages and drops only the engine's reports.
TEST_F(QtPulseRevival, RevivesOnlyAfterTheEngineGaveUp)
{
    ASSERT_NO_FATAL_FAILURE(KillServer());
    EXPECT_FALSE(ReviveQtPulseEngine());  // its own retry is to come
    const int reports = g_reports.load();
    ASSERT_TRUE(PumpUntil([&] { return g_reports.load() > reports; }, 60000));
    EXPECT_TRUE(ReviveQtPulseEngine());  // refused again: the engine gives up once more
    EXPECT_TRUE(ReviveQtPulseEngine());

    {
        // A peer that fails the connection after accepting it: the engine's contextFailed runs
        // the program's slot during the revival, and the engine schedules its own retry.
        ClosingPeer peer(socket_);
        ASSERT_TRUE(peer.ok);
        {
            std::lock_guard<std::mutex> g(g_lock);
            g_printed.clear();  // the message of the server's death
        }
        EXPECT_TRUE(ReviveQtPulseEngine());
        EXPECT_EQ(1, peer.accepted.load());
        EXPECT_TRUE(Printed(QStringLiteral("orvacast test: the program's own message")));
        EXPECT_FALSE(Printed(QStringLiteral("PulseAudioService: Connection failure")));
        EXPECT_FALSE(ReviveQtPulseEngine());
        ASSERT_TRUE(PumpUntil([&] { return peer.accepted.load() >= 2; }, 60000));
        QTest::qWait(200);
        EXPECT_EQ(2, peer.accepted.load()) << "the engine retries along two paths";
    }

    // The server is back: every stream open asks for a revival until the engine connects, by
    // its own retry or (when that came before the server) by the revival, never by both.
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_TRUE(PumpUntil(
        [&] {
            ReviveQtPulseEngine();
            return QtClients() >= 1;
        },
        60000));
    QTest::qWait(200);
    EXPECT_FALSE(ReviveQtPulseEngine());
    EXPECT_EQ(1, QtClients());

    // Killed once more and given up on: the revival connects to the restarted server.
    ASSERT_NO_FATAL_FAILURE(KillServer());
    const int again = g_reports.load();
    ASSERT_TRUE(PumpUntil([&] { return g_reports.load() > again; }, 60000));
    ASSERT_NO_FATAL_FAILURE(StartServer());
    EXPECT_TRUE(ReviveQtPulseEngine());
    EXPECT_EQ(QStringLiteral("nullsink"), QAudioDeviceInfo::defaultOutputDevice().deviceName());
    QTest::qWait(200);
    EXPECT_EQ(1, QtClients());
}

// Qt's warnings of a write that failed and kept the engine's lock, in Qt 5.15.8's words
// ("QAudioOutput(pulseaudio): ...") and in those of 5.15.10 on ("QAudioSink(pulseaudio): ..."),
// printed by a thread of the program without any write: the engine's next failure report is the
// engine's own to handle. It frees its connection (its main loop's thread ends) and schedules
// its retry, so no revival comes before that retry.
TEST_F(QtPulseRevival, WordsOfAFailedWriteChangeNothing)
{
    ASSERT_EQ(1, ThreadsNamed("threaded-ml")) << "Qt's plug-in runs one connection";
    std::thread([] {
        for (const char* stream : {"QAudioOutput", "QAudioSink"}) {
            for (const char* call : {"pa_stream_write", "pa_stream_begin_write"})
                qWarning("%s(pulseaudio): %s, error = Connection terminated", stream, call);
        }
    }).join();
    ASSERT_NO_FATAL_FAILURE(KillServer());
    EXPECT_EQ(0, ThreadsNamed("threaded-ml")) << "the engine kept its connection";
    EXPECT_FALSE(ReviveQtPulseEngine()) << "the engine's own retry was not scheduled";
}

}  // namespace

}  // namespace qtpulseengine_e2e_test

#include "qtpulseengine_e2e_test.moc"
