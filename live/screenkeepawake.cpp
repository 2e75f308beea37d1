// org.freedesktop.ScreenSaver Inhibit/UnInhibit. GUI thread only.
#include "screenkeepawake.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {
const char kService[] = "org.freedesktop.ScreenSaver";
const char kPath[] = "/org/freedesktop/ScreenSaver";
const char kInterface[] = "org.freedesktop.ScreenSaver";
}  // namespace

ScreenKeepAwake::ScreenKeepAwake(QObject* parent)
    : QObject(parent), bus_(QDBusConnection::sessionBus())
{}

ScreenKeepAwake::~ScreenKeepAwake()
{
    wanted_ = false;
    if (pending_ != nullptr) {
        pending_->waitForFinished();  // bounded by the call's own timeout
        OnInhibitReply(pending_);
    }
    if (cookie_ != 0)
        SendUnInhibit(cookie_);
}

void ScreenKeepAwake::SetBus(const QDBusConnection& bus)
{
    if (pending_ == nullptr && cookie_ == 0)
        bus_ = bus;
}

void ScreenKeepAwake::Inhibit()
{
    wanted_ = true;
    if (pending_ != nullptr || cookie_ != 0 || !bus_.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService),
                                                       QLatin1String(kPath),
                                                       QLatin1String(kInterface),
                                                       QStringLiteral("Inhibit"));
    call << QStringLiteral("Orvacast-VK") << QStringLiteral("A live connection is running");
    pending_ = new QDBusPendingCallWatcher(bus_.asyncCall(call, kReplyTimeoutMs), this);
    connect(pending_, &QDBusPendingCallWatcher::finished, this, &ScreenKeepAwake::OnInhibitReply);
}

void ScreenKeepAwake::Release()
{
    wanted_ = false;
    if (cookie_ != 0) {
        SendUnInhibit(cookie_);
        cookie_ = 0;
    }
    // A pending inhibit is handed back when its reply arrives.
}

void ScreenKeepAwake::OnInhibitReply(QDBusPendingCallWatcher* watcher)
{
    if (watcher != pending_)
        return;
    pending_ = nullptr;
    const QDBusPendingReply<uint> reply = *watcher;
    watcher->deleteLater();
    if (reply.isError())
        return;  // no screen saver service: nothing to hold
    const uint cookie = reply.value();
    if (wanted_)
        cookie_ = cookie;
    else
        SendUnInhibit(cookie);  // released while the reply was on its way
}

void ScreenKeepAwake::SendUnInhibit(uint cookie)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService),
                                                       QLatin1String(kPath),
                                                       QLatin1String(kInterface),
                                                       QStringLiteral("UnInhibit"));
    call << cookie;
    bus_.send(call);  // no reply awaited
}
