// Keeps the screen from blanking while an engine exists, through the desktop's
// org.freedesktop.ScreenSaver service (Inhibit returns a cookie, UnInhibit hands it back).
// Without a session bus, or when the service is missing or fails, nothing happens. Calls are
// asynchronous, so the engine start never waits for the desktop.
// Threads: GUI thread only.
#pragma once

#include <QDBusConnection>
#include <QObject>

class QDBusPendingCallWatcher;

class ScreenKeepAwake : public QObject {
    Q_OBJECT

public:
    // Uses the session bus.
    explicit ScreenKeepAwake(QObject* parent = nullptr);
    // Hands back an inhibit still held (waits at most kReplyTimeoutMs for a pending one).
    ~ScreenKeepAwake() override;

    // Another bus, for tests with a private bus. Only while nothing is held or pending.
    void SetBus(const QDBusConnection& bus);

    void Inhibit();
    void Release();
    bool IsHeld() const { return cookie_ != 0; }

    static constexpr int kReplyTimeoutMs = 2000;

private:
    void OnInhibitReply(QDBusPendingCallWatcher* watcher);
    void SendUnInhibit(uint cookie);

    QDBusConnection bus_;
    QDBusPendingCallWatcher* pending_ = nullptr;
    bool wanted_ = false;  // an inhibit was asked for and not yet released
    uint cookie_ = 0;      // 0 = none held
};
