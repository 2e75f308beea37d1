// A private D-Bus session bus for the tests that talk to desktop services (the screen saver, the
// settings portal): a dbus-daemon started by the test and stopped by its process when the object
// goes, and a bounded event-loop wait.
#pragma once

#include <chrono>
#include <functional>

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include "peer_runner.h"

// Runs the event loop until pred holds or 60 s pass (a bounded wait for one step, not a speed
// check).
inline bool SpinUntil(const std::function<bool()>& pred)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

class PrivateBusDaemon {
public:
    PrivateBusDaemon() = default;
    PrivateBusDaemon(const PrivateBusDaemon&) = delete;
    PrivateBusDaemon& operator=(const PrivateBusDaemon&) = delete;
    ~PrivateBusDaemon()
    {
        if (daemon_.state() != QProcess::NotRunning) {
            daemon_.terminate();
            if (!daemon_.waitForFinished(5000)) {
                daemon_.kill();
                daemon_.waitForFinished(5000);
            }
        }
    }

    // Starts the daemon; its address is then in address. The error text otherwise.
    QString Start()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            return QString::fromStdString(MissingPeer("dbus-daemon"));
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"),
                       QStringLiteral("--nofork"),
                       QStringLiteral("--nopidfile"),
                       QStringLiteral("--print-address=1")});
        if (!daemon_.waitForStarted(5000))
            return QStringLiteral("dbus-daemon did not start");
        if (!SpinUntil([&] { return daemon_.canReadLine(); }))
            return QStringLiteral("dbus-daemon printed no address");
        address = QString::fromLatin1(daemon_.readLine().trimmed());
        return QString();
    }

    QString address;

private:
    QProcess daemon_;
};
