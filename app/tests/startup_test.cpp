// Install-location detection with injected mount tables and sysfs trees, and the instance lock
// against the files a crash or a stranger leaves behind.
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>

#include "installmode.h"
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

// A GUI thread held in a call that never returns (here a sleep in place of a library that waits
// for ever) never reads the termination request: the process still ends within 2 s, with the
// status of a termination by the signal. A child process stands for the program.
TEST(Termination, HeldGuiThreadStillEndsWithinTwoSeconds)
{
    int ready[2];
    ASSERT_EQ(0, ::pipe(ready));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QObject owner;
        InstallTerminationHandler(&owner);
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(ready[1], &byte, 1);
        for (;;)
            ::pause();  // held: the notifier never runs
    }
    ::close(ready[1]);
    char byte;
    ASSERT_EQ(1, ::read(ready[0], &byte, 1));
    ::close(ready[0]);
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_EQ(0, ::kill(child, SIGTERM));
    int status = 0;
    pid_t done = 0;
    while ((done = ::waitpid(child, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() - sent < std::chrono::seconds(30))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - sent)
                            .count();
    if (done == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << "the process did not end within 30 s of SIGTERM";
    }
    EXPECT_LT(tookMs, 2000);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM) << status;
}

}  // namespace startup_test
