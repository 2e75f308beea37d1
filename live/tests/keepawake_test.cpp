#include <chrono>
#include <functional>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>

#include "clivelib.h"
#include "screenkeepawake.h"

namespace {

// A small org.freedesktop.ScreenSaver that counts what it is asked.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    int inhibits = 0;
    QList<uint> released;
    uint lastCookie = 0;

public slots:
    uint Inhibit(const QString&, const QString&)
    {
        ++inhibits;
        lastCookie = 4000 + uint(inhibits);
        return lastCookie;
    }
    void UnInhibit(uint cookie) { released << cookie; }
};

// Runs the event loop until pred holds or 60 s pass (a bounded wait for one step, not a speed
// check).
bool SpinUntil(const std::function<bool()>& pred)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// A private session bus, started by the test and stopped by its process id.
class PrivateBus : public testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable("dbus-daemon").isEmpty())
            FAIL() << "dbus-daemon not found in PATH: install dbus (scripts/install-deps.sh)";
        daemon_.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address=1"});
        ASSERT_TRUE(daemon_.waitForStarted(5000));
        ASSERT_TRUE(SpinUntil([&] { return daemon_.canReadLine(); }));
        address_ = QString::fromLatin1(daemon_.readLine().trimmed());
        service_ = QDBusConnection::connectToBus(address_, "screensaver-service");
        ASSERT_TRUE(service_.isConnected());
        ASSERT_TRUE(service_.registerService("org.freedesktop.ScreenSaver"));
        ASSERT_TRUE(service_.registerObject(
            "/org/freedesktop/ScreenSaver", &fake_, QDBusConnection::ExportAllSlots));
    }
    void TearDown() override
    {
        QDBusConnection::disconnectFromBus("screensaver-service");
        QDBusConnection::disconnectFromBus("screensaver-client");
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.terminate();
            if (!daemon_.waitForFinished(5000)) {
                daemon_.kill();
                daemon_.waitForFinished(5000);
            }
        }
    }

    QProcess daemon_;
    QString address_;
    QDBusConnection service_{QString()};
    FakeScreenSaver fake_;
};

StationProfile RtpProfile()
{
    StationProfile p;
    ClearStationProfile(&p, 0);
    p.protocol = kProtocolRtp;
    p.codec = kCodecL16;
    p.channels = 2;
    p.sampleRate = 48000;
    return p;
}

TEST_F(PrivateBus, OneInhibitWhileEngineExistsAndUnInhibitWithSameCookie)
{
    CLiveLib lib;
    lib.keepAwake->SetBus(QDBusConnection::connectToBus(address_, "screensaver-client"));
    StationProfile p = RtpProfile();
    lib.NewProfile(&p);
    lib.StartEngine(0);
    ASSERT_TRUE(SpinUntil([&] { return lib.keepAwake->IsHeld(); }));
    lib.StartEngine(0);  // a refresh of the running engine asks for nothing more
    lib.StartEngine(2);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(1, fake_.inhibits);
    lib.StopEngine();
    ASSERT_TRUE(SpinUntil([&] { return !fake_.released.isEmpty(); }));
    EXPECT_EQ(QList<uint>{fake_.lastCookie}, fake_.released);
    EXPECT_FALSE(lib.keepAwake->IsHeld());
}

TEST_F(PrivateBus, DestructorHandsBackTheInhibit)
{
    {
        CLiveLib lib;
        lib.keepAwake->SetBus(QDBusConnection::connectToBus(address_, "screensaver-client"));
        StationProfile p = RtpProfile();
        lib.NewProfile(&p);
        lib.StartEngine(0);
        ASSERT_TRUE(SpinUntil([&] { return lib.keepAwake->IsHeld(); }));
    }
    ASSERT_TRUE(SpinUntil([&] { return !fake_.released.isEmpty(); }));
    EXPECT_EQ(QList<uint>{fake_.lastCookie}, fake_.released);
}

TEST_F(PrivateBus, StopBeforeTheReplyStillHandsItBack)
{
    CLiveLib lib;
    lib.keepAwake->SetBus(QDBusConnection::connectToBus(address_, "screensaver-client"));
    StationProfile p = RtpProfile();
    lib.NewProfile(&p);
    lib.StartEngine(0);
    lib.StopEngine();  // no events ran: the inhibit is still on its way
    ASSERT_TRUE(SpinUntil([&] { return !fake_.released.isEmpty(); }));
    EXPECT_EQ(1, fake_.inhibits);
    EXPECT_EQ(QList<uint>{fake_.lastCookie}, fake_.released);
    EXPECT_FALSE(lib.keepAwake->IsHeld());
}

TEST(KeepAwake, NoSessionBusStartsAndStopsEngine)
{
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    CLiveLib lib;
    StationProfile p = RtpProfile();
    lib.NewProfile(&p);
    EXPECT_EQ(0, lib.StartEngine(0));
    EXPECT_NE(nullptr, lib.engineHandle.load());
    lib.StopEngine();
    EXPECT_EQ(nullptr, lib.engineHandle.load());
}

TEST(KeepAwake, UnreachableBusDoesNothing)
{
    CLiveLib lib;
    lib.keepAwake->SetBus(
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), "nobus"));
    StationProfile p = RtpProfile();
    lib.NewProfile(&p);
    EXPECT_EQ(0, lib.StartEngine(0));
    QCoreApplication::processEvents();
    EXPECT_FALSE(lib.keepAwake->IsHeld());
    lib.StopEngine();
    QDBusConnection::disconnectFromBus("nobus");
}

}  // namespace

#include "keepawake_test.moc"
