// Install-location detection with injected mount tables and sysfs trees, and the instance lock
// against the files a crash or a stranger leaves behind, and the termination watch on child
// processes whose GUI thread is held, busy, sleeping in a loop, late or slow to shut down, or held
// in an exit handler after main returns.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>

#include "installmode.h"
#include "no_room_for_threads.h"
#include "startup.h"

namespace startup_test {

namespace {

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

TEST(MountTable, UnescapesOctalFields)
{
    EXPECT_EQ(UnescapeMountField("/media/My\\040Stick"), QByteArray("/media/My Stick"));
    EXPECT_EQ(UnescapeMountField("a\\011b\\134c"), QByteArray("a\tb\\c"));
    EXPECT_EQ(UnescapeMountField("end\\04"), QByteArray("end\\04"));
    EXPECT_EQ(UnescapeMountField("\\999"), QByteArray("\\999"));
}

// A tree of mount table, sysfs and program folders:
//   /dev/sdb1 on "<root>/media/My Stick" (removable disk sdb), /dev/sda2 on <root> (fixed).
class InstallDetection : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path();
        const QString stick = root + QStringLiteral("/media/My Stick");
        QByteArray table;
        table += "sysfs /sys sysfs rw 0 0\n";
        table += "/dev/sda2 " + root.toUtf8() + " ext4 rw 0 0\n";
        table += "/dev/sdb1 " + (root + QStringLiteral("/media/My\\040Stick")).toUtf8() +
                 " vfat rw 0 0\n";
        ASSERT_TRUE(WriteFile(root + QStringLiteral("/mounts"), table));
        // sysfs: class/block/<name> links into the device tree, the partition inside its disk.
        const QString sys = root + QStringLiteral("/sys");
        ASSERT_TRUE(WriteFile(sys + QStringLiteral("/devices/sdb/removable"), "1\n"));
        ASSERT_TRUE(WriteFile(sys + QStringLiteral("/devices/sdb/sdb1/partition"), "1\n"));
        ASSERT_TRUE(WriteFile(sys + QStringLiteral("/devices/sda/removable"), "0\n"));
        ASSERT_TRUE(WriteFile(sys + QStringLiteral("/devices/sda/sda2/partition"), "2\n"));
        QDir().mkpath(sys + QStringLiteral("/class/block"));
        ASSERT_TRUE(QFile::link(QStringLiteral("../../devices/sdb/sdb1"),
                                sys + QStringLiteral("/class/block/sdb1")));
        ASSERT_TRUE(QFile::link(QStringLiteral("../../devices/sda/sda2"),
                                sys + QStringLiteral("/class/block/sda2")));
        ASSERT_TRUE(WriteFile(stick + QStringLiteral("/bin/orvacast-vk"), "x"));
        ASSERT_TRUE(WriteFile(root + QStringLiteral("/opt/bin/orvacast-vk"), "x"));
    }

    InstallProbe Probe(const QString& exe) const
    {
        InstallProbe p;
        p.executablePath = root + exe;
        p.mountTable = root + QStringLiteral("/mounts");
        p.sysfsRoot = root + QStringLiteral("/sys");
        return p;
    }

    QTemporaryDir dir;
    QString root;
};

TEST_F(InstallDetection, RemovableDriveFromTheMountTable)
{
    const InstallDecision d =
        DecideInstallLocation(Probe(QStringLiteral("/media/My Stick/bin/orvacast-vk")));
    EXPECT_EQ(d.kind, kInstallUsb);
    EXPECT_EQ(d.locationKey, (root + QStringLiteral("/media/My Stick")).toUtf8());
    EXPECT_EQ(d.dataRoot, root + QStringLiteral("/media/My Stick/Linux/"));
}

TEST_F(InstallDetection, FixedDiskIsTheDefaultMode)
{
    const InstallDecision d = DecideInstallLocation(Probe(QStringLiteral("/opt/bin/orvacast-vk")));
    EXPECT_EQ(d.kind, kInstallDefault);
    EXPECT_TRUE(d.locationKey.isEmpty());
    // An unreadable table decides nothing either.
    InstallProbe p = Probe(QStringLiteral("/media/My Stick/bin/orvacast-vk"));
    p.mountTable = root + QStringLiteral("/missing");
    EXPECT_EQ(DecideInstallLocation(p).kind, kInstallDefault);
}

TEST_F(InstallDetection, PortableMarkerWinsEvenOnARemovableDrive)
{
    const QString bin = root + QStringLiteral("/media/My Stick/bin");
    ASSERT_TRUE(WriteFile(bin + QLatin1Char('/') + QLatin1String(kPortableMarker), ""));
    const InstallDecision d =
        DecideInstallLocation(Probe(QStringLiteral("/media/My Stick/bin/orvacast-vk")));
    EXPECT_EQ(d.kind, kInstallPortable);
    EXPECT_EQ(d.locationKey, (bin + QLatin1Char('/')).toUtf8());
    EXPECT_EQ(d.dataRoot, bin + QLatin1Char('/'));
}

TEST(LocationLock, NameIsAFixedLengthHashOfThePath)
{
    const QString a = LocationLockName(QByteArray(4000, 'a'));
    EXPECT_TRUE(a.startsWith(QStringLiteral("orvacastVKipc-")));
    EXPECT_EQ(a.size(), int(strlen("orvacastVKipc-") + 32 + strlen(".lock")));
    EXPECT_NE(a, LocationLockName(QByteArray(4000, 'b')));
}

TEST(InstanceLockFile, LeftoversAreTakenOverALiveHolderIsNot)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("orvacastVKipc.lock"));
    const struct {
        const char* name;
        QByteArray content;
    } leftovers[] = {
        {"garbage", QByteArray("\x01\x02garbage\n\n")},
        {"unrelated_pid", QByteArray("1\nsystemd\n") + QSysInfo::machineHostName().toUtf8() + "\n"},
        {"empty", QByteArray()},
    };
    for (const auto& l : leftovers) {
        SCOPED_TRACE(l.name);
        ASSERT_TRUE(WriteFile(path, l.content));
        InstanceLock lock;
        EXPECT_EQ(lock.Take(path), InstanceLock::kHeld);
        // Held: another holder (here a second open file of this process) is refused.
        InstanceLock second;
        EXPECT_EQ(second.Take(path), InstanceLock::kHeldElsewhere);
        lock.Release();
        EXPECT_EQ(second.Take(path), InstanceLock::kHeld);
    }
    InstanceLock none;
    EXPECT_EQ(none.Take(dir.filePath(QStringLiteral("no/such/folder/x.lock"))),
              InstanceLock::kUnavailable);
}

TEST(SecondInstanceServer, StaleFilesAreReplacedALiveServerIsLeftAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("orvacastVKipc"));
    ASSERT_TRUE(WriteFile(path, "a regular file"));
    QLocalServer first;
    ASSERT_TRUE(ListenForSecondInstance(&first, path));
    EXPECT_EQ(QFileInfo(path).permissions() &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    QLocalServer second;
    EXPECT_FALSE(ListenForSecondInstance(&second, path));
    // The first server still gets the hand-over.
    EXPECT_TRUE(HandOverArgument(path, "orva:x"));
    QTRY_VERIFY(first.hasPendingConnections());
}

}  // namespace

// The program's run in a child process, on the termination handler: how its GUI thread behaves
// and when the signals come. Every child runs at once, so the cases cost the longest of them.
enum class Gui {
    kHeld,           // held in a call that never returns (a sleep for a library that waits)
    kBusy,           // works 6 s without turning its loop (start-up on a loaded machine), then
                     // runs the loop
    kLongShutdown,   // takes the request, then shuts down for 2 s; a second signal comes
    kStuckShutdown,  // takes the request, then is held in its shutdown
    kSleepLoop,      // waits in a loop of 100 ms sleeps (a library's retry), never reading the
                     // request: each turn costs processor time
    kLateTake,       // works 12 s (on the watch's clock) before it runs the loop, then shuts
                     // down for 4 s
    kHeldNoThreads,  // held, and the process can make no more threads (its address space at
                     // its limit)
    kSignalThenReturnHeld,  // the loop returns just after a signal it did not read (a window
                            // closed as the signal came), then is held in its shutdown
    kReturnThenSignalHeld,  // the loop returns (the user's Exit), a signal comes, then the
                            // shutdown is held
    kExitHandlerHeld,       // takes the request, shuts down, its application object goes, and
                            // it is held in an exit handler after main returns
};

struct Child {
    pid_t pid = -1;
    int ready = -1;  // the child writes a byte when the signal is to come
    int step = -1;   // the child's forced-end step writes a byte here
};

// The write end of the child's step pipe (set in the child before its watch starts).
int stepPipe = -1;

void ForcedEndStep()
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(stepPipe, &byte, 1);
}

// The watch's clock in the late child: it moves only when the child works, so the 12 s and 4 s
// cost a fraction of a second and the order of the bounds does not depend on the machine's pace.
// It counts the watch's reads: the first comes with the signal, and a read after the last move
// tells the child that the watch has looked at that time.
std::atomic<int64_t> watchTime100ns{0};
std::atomic<int> watchClockReads{0};

int64_t WatchClock(void*)
{
    watchClockReads.fetch_add(1);
    return watchTime100ns.load();
}

// Works (processor time, so progress) for each second of the watch's clock it moves on.
void WorkOnTheWatchClock(int seconds)
{
    for (int s = 0; s < seconds; ++s) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(5);
        volatile uint64_t work = 0;
        while (std::chrono::steady_clock::now() < end)
            work = work + 1;
        watchTime100ns.fetch_add(10000000);
    }
}

// An exit handler that never returns (a library's teardown waiting for ever).
void HoldForEver()
{
    for (;;)
        ::pause();
}

// Waits until the watch has read its clock at least count times in all.
void WaitForWatchReads(int count)
{
    while (watchClockReads.load() < count)
        ::usleep(1000);
}

Child StartChild(Gui gui)
{
    int ready[2];
    int step[2];
    if (::pipe(ready) != 0)
        return {};
    if (::pipe2(step, O_NONBLOCK) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid != 0) {
        ::close(ready[1]);
        ::close(step[1]);
        return {pid, ready[0], step[0]};
    }
    const auto tell = [&] {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(ready[1], &byte, 1);
    };
    // The test's application, as the program's: its loop reads the request.
    stepPipe = step[1];
    if (gui == Gui::kLateTake)
        SetTerminationClock(EngineClock{&WatchClock, nullptr});
    // Blocked before the watch's threads are made, which inherit the mask: the signal can come
    // only to this thread, while it waits for it.
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    if (gui == Gui::kSignalThenReturnHeld)
        ::pthread_sigmask(SIG_BLOCK, &term, nullptr);
    // The application object, as the program's: the parent of what InstallTerminationHandler
    // makes.
    auto owner = std::make_unique<QObject>();
    InstallTerminationHandler(owner.get());
    SetForcedEndStep(&ForcedEndStep);
    if (gui == Gui::kHeldNoThreads && !LeaveNoRoomForThreads())
        ::_exit(2);
    if (gui == Gui::kReturnThenSignalHeld)
        NoteEventLoopReturned();
    tell();
    switch (gui) {
    case Gui::kHeld:
        for (;;)
            ::pause();  // held: the notifier never runs
    case Gui::kBusy: {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(6);
        volatile uint64_t work = 0;
        while (std::chrono::steady_clock::now() < end)
            work = work + 1;
        QCoreApplication::exec();
        NoteEventLoopReturned();
        ::_exit(0);
    }
    case Gui::kLongShutdown:
        QCoreApplication::exec();
        NoteEventLoopReturned();
        tell();  // the shutdown begins: the second signal comes
        std::this_thread::sleep_for(std::chrono::seconds(2));
        ::_exit(0);
    case Gui::kStuckShutdown:
        QCoreApplication::exec();
        NoteEventLoopReturned();
        for (;;)
            ::pause();
    case Gui::kSleepLoop:
        for (;;)
            ::usleep(100000);
    case Gui::kLateTake:
        WaitForWatchReads(1);  // the signal came: the ceiling counts from here
        WorkOnTheWatchClock(12);
        QCoreApplication::exec();
        NoteEventLoopReturned();
        WorkOnTheWatchClock(4);  // the shutdown, 16 s after the signal
        // The watch reads its clock at the start of each look: the second read after the move
        // means the first look at the 16 s ended nothing.
        WaitForWatchReads(watchClockReads.load() + 2);
        ::_exit(0);
    case Gui::kHeldNoThreads:
        for (;;)
            ::pause();
    case Gui::kSignalThenReturnHeld: {
        // Returns once the handler has run on this thread: its byte is on the watch's pipe, and
        // the notifier, which would take the request up, never runs.
        sigset_t none;
        sigemptyset(&none);
        ::sigsuspend(&none);
        NoteEventLoopReturned();
        for (;;)
            ::pause();
    }
    case Gui::kReturnThenSignalHeld:
        for (;;)
            ::pause();
    case Gui::kExitHandlerHeld:
        QCoreApplication::exec();
        NoteEventLoopReturned();
        owner.reset();
        // As main's return: the exit handlers run, the last one registered first.
        std::atexit(&HoldForEver);
        std::exit(0);
    }
    ::_exit(1);
}

// Waits for every child to end, at most boundMs in all; a child that still runs then is killed
// and its status is -1. Each end's time is when the wait saw it (polled every 5 ms).
std::vector<std::pair<int, std::chrono::steady_clock::time_point>>
WaitForEnds(const std::vector<Child>& children, int boundMs)
{
    using Clock = std::chrono::steady_clock;
    std::vector<std::pair<int, Clock::time_point>> ends(children.size(), {-1, Clock::time_point{}});
    std::vector<bool> done(children.size(), false);
    const auto until = Clock::now() + std::chrono::milliseconds(boundMs);
    size_t left = children.size();
    while (left > 0 && Clock::now() < until) {
        for (size_t i = 0; i < children.size(); ++i) {
            int status = 0;
            if (!done[i] && ::waitpid(children[i].pid, &status, WNOHANG) == children[i].pid) {
                done[i] = true;
                ends[i] = {status, Clock::now()};
                --left;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (size_t i = 0; i < children.size(); ++i) {
        if (!done[i]) {
            int status = 0;
            ::kill(children[i].pid, SIGKILL);
            ::waitpid(children[i].pid, &status, 0);
        }
    }
    return ends;
}

// The termination watch ends the process only when the GUI thread makes no progress for 5 s (a
// thread held in a call: status 143 of a termination by the signal), when a shutdown that began
// overruns 10 s, or, whatever the progress, when the request is still pending 15 s after the
// first signal (a thread that sleeps in a loop); each of these runs the forced-end step first,
// also in a process that can make no more threads. A GUI thread that works for longer than the
// watch's stall bound before it reads the request ends through its normal shutdown (status 0),
// and so does one that takes the request up 12 s after the signal and then shuts down for 4 s,
// past the 15 s; a second signal during a shutdown of 2 s does not cut it. Every shutdown a
// signal asked for is bounded at 10 s, whatever came first: the request taken up, the loop's
// return after a signal the GUI thread never read, or a signal during a shutdown begun without
// one; the bound outlives the application object and holds through the exit handlers that run
// after main returns.
TEST(Termination, OnlyAGuiThreadWithoutProgressOrPastTheCeilingIsEndedByForce)
{
    using Clock = std::chrono::steady_clock;
    const struct {
        const char* name;
        Gui gui;
        int status;      // exit status
        bool forced;     // the forced-end step ran
        int endsAfterS;  // [s] the bound that ends it, counted from the signal; 0: not timed
    } cases[] = {
        {"held", Gui::kHeld, 128 + SIGTERM, true, 0},
        {"busy", Gui::kBusy, 0, false, 0},
        {"long_shutdown_second_signal", Gui::kLongShutdown, 0, false, 0},
        {"stuck_shutdown", Gui::kStuckShutdown, 128 + SIGTERM, true, 10},
        {"sleep_loop", Gui::kSleepLoop, 128 + SIGTERM, true, 15},
        {"late_take_shutdown_past_the_ceiling", Gui::kLateTake, 0, false, 0},
        {"held_no_threads", Gui::kHeldNoThreads, 128 + SIGTERM, true, 0},
        {"signal_then_loop_return_held", Gui::kSignalThenReturnHeld, 128 + SIGTERM, true, 10},
        {"loop_return_then_signal_held", Gui::kReturnThenSignalHeld, 128 + SIGTERM, true, 10},
        {"exit_handler_held_after_main", Gui::kExitHandlerHeld, 128 + SIGTERM, true, 10},
    };
    std::vector<Child> children;
    // A child is never left running, a failed assertion before the wait included.
    struct Reaper {
        std::vector<Child>& children;
        bool waited = false;
        ~Reaper()
        {
            for (const Child& child : children) {
                if (!waited && child.pid > 0) {
                    ::kill(child.pid, SIGKILL);
                    ::waitpid(child.pid, nullptr, 0);
                }
            }
        }
    } reaper{children};
    for (const auto& c : cases) {
        children.push_back(StartChild(c.gui));
        ASSERT_GT(children.back().pid, 0) << c.name;
    }
    std::vector<Clock::time_point> signalled;
    for (const Child& child : children) {
        char byte;
        ASSERT_EQ(1, ::read(child.ready, &byte, 1));
        signalled.push_back(Clock::now());
        ASSERT_EQ(0, ::kill(child.pid, SIGTERM));
    }
    for (size_t i = 0; i < children.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        if (c.gui == Gui::kLongShutdown) {
            char byte;
            ASSERT_EQ(1, ::read(children[i].ready, &byte, 1));
            ASSERT_EQ(0, ::kill(children[i].pid, SIGTERM));
        }
    }
    // The bound only ends a hang: the longest case ends 15 s after its signal.
    const auto ends = WaitForEnds(children, 60000);
    reaper.waited = true;
    for (size_t i = 0; i < children.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        const int status = ends[i].first;
        char byte = 0;
        const bool stepRan = ::read(children[i].step, &byte, 1) == 1;
        ::close(children[i].ready);
        ::close(children[i].step);
        // Every row is still looked at when one did not end.
        EXPECT_NE(-1, status) << "the process did not end";
        if (status == -1)
            continue;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.status) << status;
        EXPECT_EQ(c.forced, stepRan);
        if (c.endsAfterS > 0) {
            // From the test's signal to the end it saw: the bound, counted from an event that
            // follows the signal, and at most the step's 2 s and a margin after it (a healthy
            // watch ends within its 100 ms check).
            const auto took = ends[i].second - signalled[i];
            EXPECT_GE(took, std::chrono::seconds(c.endsAfterS));
            EXPECT_LE(took, std::chrono::seconds(c.endsAfterS + 2 + 3));
        }
    }
}

}  // namespace startup_test
