// The built program as a process, offscreen, with throw-away home, config, data, runtime and
// temporary folders: the instance lock and the socket across a crash, the hand-over to a running
// instance (a fixture holding the lock and the socket), the portable mode, the restarted copy and
// the leftovers a start must survive. Every wait watches the process and gives up only when it
// has ended or after a generous bound.
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include "peer_runner.h"
#include "program_env.h"
#include "scratch_home.h"
#include "unprivileged.h"

namespace startup_e2e_test {

namespace {

constexpr int kBoundMs = 60000;  // a start takes well under a second; this only ends a hang
constexpr int kLargestArgument = 128 * 1024 - 1;

struct Home {
    ScratchDir dir{"orvacast-shell"};
    std::string run;

    Home()
    {
        for (const char* sub : {"home", "config", "data", "run", "tmp"})
            QDir().mkpath(QString::fromStdString(dir.File(sub)));
        run = dir.File("run");
        ::chmod(run.c_str(), 0700);
    }
    std::vector<std::string> Env(const std::string& runtime = std::string()) const
    {
        return {"HOME=" + dir.File("home"),
                "XDG_CONFIG_HOME=" + dir.File("config"),
                "XDG_DATA_HOME=" + dir.File("data"),
                "XDG_RUNTIME_DIR=" + (runtime.empty() ? run : runtime),
                // Qt falls back to a folder in TMPDIR when the runtime folder is unusable.
                "TMPDIR=" + (runtime.empty() ? dir.File("tmp") : runtime),
                "ORVACAST_TEST_AUDIO=null",
                "QT_QPA_PLATFORM=offscreen",
                "DBUS_SESSION_BUS_ADDRESS=",
                "ORVACAST_RESTARTED="};
    }
    QString Run(const char* name) const { return QString::fromStdString(run + "/" + name); }
};

// The first line of a lock file: the holder's PID.
long LockHolder(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return f.readLine().trimmed().toLong();
}

bool Accepts(const QString& socketPath)
{
    QLocalSocket s;
    s.connectToServer(socketPath);
    const bool ok = s.waitForConnected(1000);
    s.abort();
    return ok;
}

// The processor time of the process's main thread in clock ticks, and whether it sleeps; -1
// when /proc has no such thread.
long MainThreadTicks(pid_t pid, bool* sleeping)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line))
        return -1;
    // The fields after the thread's name, which ends with the last ')': state is the first,
    // utime and stime the twelfth and thirteenth.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string state, skip;
    rest >> state;
    for (int i = 0; i < 10; ++i)
        rest >> skip;
    long utime = 0, stime = 0;
    rest >> utime >> stime;
    *sleeping = state == "S";
    return utime + stime;
}

// Until the main thread has slept without using the processor for a second: the start-up's work
// (windows, phonebooks, the audio devices' first look, each wait of which is shorter) is done. A
// termination request that came before would meet that work, which on a loaded machine can hold
// the thread past the program's 1 s bound for taking a request up; the program then ends itself
// with status 143 instead of through its normal shutdown.
bool WaitIdle(PeerRunner& p)
{
    constexpr int kStillMs = 1000, kStepMs = 50;
    long last = -1;
    int still = 0;
    for (int waited = 0; waited < kBoundMs; waited += kStepMs) {
        bool sleeping = false;
        const long ticks = MainThreadTicks(p.pid(), &sleeping);
        if (ticks < 0 || !p.Running())
            return false;
        still = sleeping && ticks == last ? still + kStepMs : 0;
        if (still >= kStillMs)
            return true;
        last = ticks;
        std::this_thread::sleep_for(std::chrono::milliseconds(kStepMs));
    }
    return false;
}

// Until the process holds the lock file and, when socket is given, the socket accepts, and its
// start-up is done.
bool WaitUp(PeerRunner& p, const QString& lock, const QString& socket = QString())
{
    for (int waited = 0; waited < kBoundMs; waited += 20) {
        if (!p.Running())
            return false;
        if (LockHolder(lock) == p.pid() && (socket.isEmpty() || Accepts(socket)))
            return WaitIdle(p);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

bool ExitedWith0(const PeerRunner& p)
{
    return WIFEXITED(p.exitStatus()) && WEXITSTATUS(p.exitStatus()) == 0;
}

TEST(StartupE2E, FirstInstanceComesUpAndAKilledOneIsTakenOver)
{
    Home h;
    const QString lock = h.Run("orvacastVKipc.lock"), socket = h.Run("orvacastVKipc");
    PeerRunner first("orvacast-vk", h.dir.File("first.log"));
    ASSERT_TRUE(first.Start({ProgramPath()}, h.Env())) << first.error;
    ASSERT_TRUE(WaitUp(first, lock, socket)) << first.Log();
    struct stat st {};
    ASSERT_EQ(::stat(h.run.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(socket.toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
    // The data folder follows the socket in the main window's construction.
    const std::string data = h.dir.File("data/Halvorn/Orvacast-VK");
    for (int waited = 0; first.Running() && waited < kBoundMs && ::stat(data.c_str(), &st) != 0;
         waited += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(::stat(data.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // --version answers while an instance runs, and touches neither lock nor socket.
    PeerRunner version("version", h.dir.File("version.log"));
    ASSERT_TRUE(version.Start({ProgramPath(), "--version"}, h.Env()));
    ASSERT_TRUE(version.WaitForExit(kBoundMs));
    EXPECT_TRUE(ExitedWith0(version));
    EXPECT_NE(version.Log().find("orvacast-vk "), std::string::npos);
    EXPECT_EQ(LockHolder(lock), first.pid());

    ASSERT_EQ(::kill(first.pid(), SIGKILL), 0);
    ASSERT_TRUE(first.WaitForExit(kBoundMs));
    // The dead instance's lock file and socket are still there; the next start takes both.
    ASSERT_TRUE(QFile::exists(lock));
    PeerRunner second("orvacast-vk", h.dir.File("second.log"));
    ASSERT_TRUE(second.Start({ProgramPath()}, h.Env())) << second.error;
    ASSERT_TRUE(WaitUp(second, lock, socket)) << second.Log();
    // SIGTERM ends the run through the normal shutdown.
    EXPECT_TRUE(second.Stop(kBoundMs));
    EXPECT_TRUE(ExitedWith0(second)) << second.exitStatus();

    // The default mode's settings file, as python's configparser reads it.
    const std::string conf = h.dir.File("config/Halvorn/Orvacast-VK.conf");
    const std::string python = FindPython3().toStdString();
    ASSERT_FALSE(python.empty()) << MissingPeer("python3");
    PeerRunner py("python3", h.dir.File("py.log"));
    ASSERT_TRUE(py.Start({python,
                          "-c",
                          "import configparser,sys\n"
                          "c=configparser.ConfigParser()\n"
                          "c.read(sys.argv[1])\n"
                          "print('sections', ' '.join(sorted(c.sections())))\n",
                          conf}));
    ASSERT_TRUE(py.WaitForExit(kBoundMs));
    EXPECT_NE(py.Log().find("sections Buttons"), std::string::npos) << py.Log();
}

// Holds the lock and the socket as a running instance would, and keeps what arrives.
class HandOverFixture : public testing::Test {
protected:
    void SetUp() override
    {
        lockFile = std::make_unique<QLockFile>(home.Run("orvacastVKipc.lock"));
        ASSERT_TRUE(lockFile->tryLock(0));
        server.setSocketOptions(QLocalServer::UserAccessOption);
        ASSERT_TRUE(server.listen(home.Run("orvacastVKipc")));
        QObject::connect(&server, &QLocalServer::newConnection, [this] {
            while (QLocalSocket* s = server.nextPendingConnection()) {
                ++connections;
                QObject::connect(
                    s, &QLocalSocket::readyRead, [this, s] { received += s->readAll(); });
            }
        });
    }

    // Runs the program with args to its end while serving the socket; true when it exits with 0.
    bool RunSecondStart(const std::vector<std::string>& args)
    {
        received.clear();
        connections = 0;
        PeerRunner p("second start", home.dir.File("second.log"));
        std::vector<std::string> argv{ProgramPath()};
        argv.insert(argv.end(), args.begin(), args.end());
        if (!p.Start(argv, home.Env()))
            return false;
        for (int waited = 0; p.Running() && waited < kBoundMs; waited += 5) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // What is still in the socket after the writer left.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        return !p.Running() && ExitedWith0(p);
    }

    Home home;
    std::unique_ptr<QLockFile> lockFile;
    QLocalServer server;
    QByteArray received;
    int connections = 0;
};

TEST_F(HandOverFixture, FirstArgumentArrivesAsItsRawBytes)
{
    const struct {
        const char* name;
        std::vector<std::string> args;
        QByteArray expected;
        int connections;
    } cases[] = {
        {"station_link", {"orva:studio?Name=S", "ignored"}, "orva:studio?Name=S", 1},
        {"no_argument", {}, "", 0},
        {"version", {"--version"}, "", 0},
        {"not_utf8", {"orva:\xff\xfe\x80"}, "orva:\xff\xfe\x80", 1},
        // Linux takes no single argument of 128 KiB or more (MAX_ARG_STRLEN).
        {"largest_argument",
         {std::string(kLargestArgument, 'm')},
         QByteArray(kLargestArgument, 'm'),
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(RunSecondStart(c.args));
        EXPECT_EQ(connections, c.connections);
        EXPECT_EQ(received.size(), c.expected.size());
        EXPECT_TRUE(received == c.expected);
    }
}

TEST(StartupE2E, PortableCopyRunsOncePerFolderBesideAnOrdinaryInstance)
{
    Home h;
    const std::string folder = h.dir.File("portable");
    QDir().mkpath(QString::fromStdString(folder));
    const std::string copy = folder + "/orvacast-vk";
    ASSERT_TRUE(QFile::copy(QString::fromStdString(ProgramPath()), QString::fromStdString(copy)));
    ASSERT_TRUE(h.dir.Write("portable/telvoportableinstall", ""));

    PeerRunner portable("portable", h.dir.File("portable.log"));
    ASSERT_TRUE(portable.Start({copy}, h.Env()));
    // Its lock is the location's, named from a hash of the folder.
    QString locationLock;
    for (int waited = 0; locationLock.isEmpty() && portable.Running() && waited < kBoundMs;
         waited += 20) {
        const QStringList found =
            QDir(QString::fromStdString(h.run)).entryList({QStringLiteral("orvacastVKipc-*.lock")});
        if (!found.isEmpty())
            locationLock = h.Run("") + found.first();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(WaitUp(portable, locationLock, h.Run("orvacastVKipc"))) << portable.Log();

    PeerRunner again("portable again", h.dir.File("again.log"));
    ASSERT_TRUE(again.Start({copy, "orva:x"}, h.Env()));
    ASSERT_TRUE(again.WaitForExit(kBoundMs));
    EXPECT_TRUE(ExitedWith0(again));

    PeerRunner ordinary("ordinary", h.dir.File("ordinary.log"));
    ASSERT_TRUE(ordinary.Start({ProgramPath()}, h.Env()));
    ASSERT_TRUE(WaitUp(ordinary, h.Run("orvacastVKipc.lock"))) << ordinary.Log();
    EXPECT_TRUE(portable.Running());

    EXPECT_TRUE(ordinary.Stop(kBoundMs));
    EXPECT_TRUE(ExitedWith0(ordinary));
    EXPECT_TRUE(portable.Stop(kBoundMs));
    EXPECT_TRUE(ExitedWith0(portable));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(folder + "/OrvacastSettings.ini")));
}

TEST(StartupE2E, RestartedCopyWaitsForTheRunningInstanceToEnd)
{
    Home h;
    const QString lock = h.Run("orvacastVKipc.lock"), socket = h.Run("orvacastVKipc");
    PeerRunner first("first", h.dir.File("first.log"));
    ASSERT_TRUE(first.Start({ProgramPath()}, h.Env()));
    ASSERT_TRUE(WaitUp(first, lock, socket)) << first.Log();

    std::vector<std::string> env = h.Env();
    env.back() = "ORVACAST_RESTARTED=1";
    PeerRunner restarted("restarted", h.dir.File("restarted.log"));
    ASSERT_TRUE(restarted.Start({ProgramPath(), "orva:after"}, env));
    ASSERT_TRUE(restarted.WaitForLog("waiting for the running instance to end", kBoundMs))
        << restarted.Log();
    EXPECT_TRUE(first.Stop(kBoundMs));
    ASSERT_TRUE(WaitUp(restarted, lock, socket)) << restarted.Log();
    EXPECT_TRUE(restarted.Stop(kBoundMs));
    EXPECT_TRUE(ExitedWith0(restarted));
}

TEST(StartupE2E, LeftoversAndBadInputStillLetTheProgramStart)
{
    const struct {
        const char* name;
        QByteArray lockContent;  // written as the lock file; empty: none
        bool fileAtSocket;
        std::vector<std::string> args;
    } cases[] = {
        {"garbage_lock_and_file_at_socket", "\x01garbage\n", true, {}},
        {"unrelated_pid", "1\ninit\nlocalhost\n", false, {}},
        {"largest_argument", "", false, {std::string(kLargestArgument, 'o')}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Home h;
        const QString lock = h.Run("orvacastVKipc.lock"), socket = h.Run("orvacastVKipc");
        if (!c.lockContent.isEmpty()) {
            ASSERT_TRUE(h.dir.Write("run/orvacastVKipc.lock", c.lockContent.toStdString()));
        }
        if (c.fileAtSocket) {
            ASSERT_TRUE(h.dir.Write("run/orvacastVKipc", "not a socket"));
        }
        PeerRunner p("orvacast-vk", h.dir.File("p.log"));
        std::vector<std::string> argv{ProgramPath()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        ASSERT_TRUE(p.Start(argv, h.Env()));
        ASSERT_TRUE(WaitUp(p, lock, socket)) << p.Log();
        EXPECT_TRUE(p.Stop(kBoundMs));
        EXPECT_TRUE(ExitedWith0(p));
    }
    // A runtime folder its user cannot write, and a runtime "folder" that is a file (each with
    // no temporary folder to fall back on): no lock and no socket can be made; the run goes on.
    // The program runs as an ordinary user: root would write into the read-only folder.
    for (const bool isFile : {false, true}) {
        SCOPED_TRACE(isFile ? "runtime_is_a_file" : "runtime_folder_read_only");
        Home h;
        const std::string runtime = h.dir.File("runtime");
        if (isFile) {
            ASSERT_TRUE(h.dir.Write("runtime", "x"));
        } else {
            ASSERT_EQ(::mkdir(runtime.c_str(), 0500), 0);
        }
        UnprivilegedTree tree(h.dir.path());
        ASSERT_TRUE(tree.ok());
        PeerRunner p("orvacast-vk", h.dir.File("p.log"));
        ASSERT_TRUE(p.Start(AsUnprivileged({ProgramPath()}), h.Env(runtime))) << p.error;
        ASSERT_TRUE(p.WaitForLog("running without the instance lock", kBoundMs)) << p.Log();
        ASSERT_TRUE(p.WaitForLog("second starts cannot reach this instance", kBoundMs)) << p.Log();
        ASSERT_TRUE(WaitIdle(p)) << p.Log();
        EXPECT_TRUE(p.Stop(kBoundMs));
        EXPECT_TRUE(ExitedWith0(p));
        if (!isFile) {
            EXPECT_TRUE(QDir(QString::fromStdString(runtime)).isEmpty());
        }
    }
}

// True once process pid catches SIGTERM (its /proc status lists the signal under SigCgt).
bool CatchesTermination(pid_t pid)
{
    std::istringstream in(ReadText("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

// SIGTERM at moments of the start-up, without waiting for it to be done: the GUI thread then
// works (windows, phonebooks, the devices' first look) and reads the request only afterwards,
// which on a loaded machine took more than a second. The run ends through its normal shutdown,
// with status 0, whenever the request came. A signal is sent no earlier than the handler is in
// place: before the program's first instructions run (the loader maps its libraries, which on a
// loaded machine takes a second), no program can take it.
TEST(StartupE2E, TerminationDuringTheStartUpEndsTheRunNormally)
{
    for (const int afterMs : {200, 1500, 4000}) {
        SCOPED_TRACE(afterMs);
        Home h;
        PeerRunner p("orvacast-vk", h.dir.File("p.log"));
        const auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(p.Start({ProgramPath()}, h.Env())) << p.error;
        const auto bound = started + std::chrono::milliseconds(kBoundMs);
        while (!CatchesTermination(p.pid()) && p.Running() &&
               std::chrono::steady_clock::now() < bound)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_TRUE(CatchesTermination(p.pid())) << p.Log();
        std::this_thread::sleep_until(started + std::chrono::milliseconds(afterMs));
        ASSERT_TRUE(p.Running()) << p.Log();
        EXPECT_TRUE(p.Stop(kBoundMs));
        EXPECT_TRUE(ExitedWith0(p)) << p.exitStatus() << "\n" << p.Log();
    }
}

}  // namespace

}  // namespace startup_e2e_test
