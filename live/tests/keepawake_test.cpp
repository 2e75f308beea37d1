/*
 * Runs CLiveLib against a counting screen saver service on a private bus and checks that a started
 * engine holds one inhibit and gives it back on stop or destruction. The fixture puts the service
 * on one connection and each test hands the library a second, so calls and replies cross the bus
 * and arrive only as events are processed. Hence the tests wait with SpinUntil before they compare
 * cookies. The last two tests run the engine without a usable bus.
 */
#include <chrono>
#include <functional>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>

#include "clivelib.h"
#include "private_bus.h"
#include "screenkeepawake.h"

namespace keepawake_test {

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
        // The first call returns 4001, the second 4002, so a cookie also tells which inhibit it
        // belongs to.
        lastCookie = 4000 + uint(inhibits);
        return lastCookie;
    }
    // Keeps each cookie in order, so a wrong or repeated release shows up in the list comparison.
    void UnInhibit(uint cookie) { released << cookie; }
};

// A private session bus, started by the test and stopped by its process id.
class PrivateBus : public testing::Test {
protected:
    void SetUp() override
    {
        const QString error = daemon_.Start();
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        address_ = daemon_.address;
        service_ = QDBusConnection::connectToBus(address_, "screensaver-service");
        ASSERT_TRUE(service_.isConnected());
        ASSERT_TRUE(service_.registerService("org.freedesktop.ScreenSaver"));
        ASSERT_TRUE(service_.registerObject(
            "/org/freedesktop/ScreenSaver", &fake_, QDBusConnection::ExportAllSlots));
    }
    void TearDown() override
    {
        // Qt keeps connections by name, and each test reuses these two names. Left open, the next
        // connectToBus would return the connection to the previous test's daemon.
        QDBusConnection::disconnectFromBus("screensaver-service");
        QDBusConnection::disconnectFromBus("screensaver-client");
    }

    PrivateBusDaemon daemon_;
    QString address_;
    // A placeholder that is not connected, as QDBusConnection has no default constructor; SetUp
    // replaces it.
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
    // Set before the first StartEngine, which sends the request.
    lib.keepAwake->SetBus(QDBusConnection::connectToBus(address_, "screensaver-client"));
    StationProfile p = RtpProfile();
    lib.NewProfile(&p);
    lib.StartEngine(0);
    ASSERT_TRUE(SpinUntil([&] { return lib.keepAwake->IsHeld(); }));
    lib.StartEngine(0);  // a refresh of the running engine asks for nothing more
    lib.StartEngine(2);
    // Lets an extra Inhibit from the repeated starts reach the fake before the count is checked.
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
        // The inner scope destroys lib with its engine still running; no StopEngine is called.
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
    // The release needs the cookie from the reply, so the one Inhibit must be answered first: 4001
    // out, 4001 back.
    EXPECT_EQ(1, fake_.inhibits);
    EXPECT_EQ(QList<uint>{fake_.lastCookie}, fake_.released);
    EXPECT_FALSE(lib.keepAwake->IsHeld());
}

TEST(KeepAwake, NoSessionBusStartsAndStopsEngine)
{
    // Holds for the rest of the process, not just this test.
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
    // This test has no fixture to drop its named connection.
    QDBusConnection::disconnectFromBus("nobus");
}

}  // namespace

}  // namespace keepawake_test

#include "keepawake_test.moc"
