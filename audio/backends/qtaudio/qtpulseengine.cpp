// Reconnecting Qt's PulseAudio engine (qtpulseengine.h). GUI thread only.
#include "qtpulseengine.h"

#include <chrono>

#include <QAudioDeviceInfo>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include "backends/quietprobe.h"

namespace {

using Clock = std::chrono::steady_clock;

// The plug-in's engine class and the slot its own retry calls.
constexpr char kEngineClass[] = "QPulseAudioEngine";
constexpr char kConnectSlot[] = "prepare";
// The engine tries again 3 s after it dropped the connection; another second covers a busy
// event loop that runs the retry late.
constexpr auto kOwnRetryWithin = std::chrono::milliseconds(3000 + 1000);

QPointer<QObject> g_engine;
Clock::time_point g_lastFailure;
bool g_watching = false;

// Sees every event of the GUI thread's objects; the engine receives queued calls only for its
// failure report, so any of them marks one.
class EngineFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MetaCall &&
            qstrcmp(watched->metaObject()->className(), kEngineClass) == 0) {
            g_engine = watched;
            g_lastFailure = Clock::now();
        }
        return false;
    }
};

}  // namespace

void WatchQtPulseEngine()
{
    if (g_watching || QCoreApplication::instance() == nullptr)
        return;
    g_watching = true;
    {
        // The default device comes from the default realm's plug-in (PulseAudio), which makes
        // its engine on this thread.
        const QuietProbe quiet;
        QAudioDeviceInfo::defaultOutputDevice();
    }
    QCoreApplication::instance()->installEventFilter(
        new EngineFilter(QCoreApplication::instance()));
}

bool ReviveQtPulseEngine()
{
    if (g_engine.isNull())
        return false;
    // A failure report still queued is delivered first, so that its time counts.
    QCoreApplication::sendPostedEvents(g_engine, QEvent::MetaCall);
    if (Clock::now() - g_lastFailure < kOwnRetryWithin)
        return false;
    // The engine's slot connects anew and reads the devices again; when the server is still
    // down it fails at once and is left as before, so the next open may ask again.
    const QuietProbe quiet;
    return QMetaObject::invokeMethod(g_engine, kConnectSlot, Qt::DirectConnection);
}
