// Reconnecting Qt's PulseAudio engine (qtpulseengine.h). GUI thread only.
#include "qtpulseengine.h"

#include <QAbstractEventDispatcher>
#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include "backends/quietprobe.h"

namespace {

// The plug-in's engine class and the slot its own retry calls.
constexpr char kEngineClass[] = "QPulseAudioEngine";
constexpr char kConnectSlot[] = "prepare";
// The class of the object through which QTimer::singleShot calls a slot later.
constexpr char kSingleShotClass[] = "QSingleShotTimer";

QPointer<QObject> g_engine;
bool g_watching = false;
std::function<QtPulseStreamsStop()> g_connectionLost;

QtPulseStreamsStop ConnectionLost()
{
    return g_connectionLost ? g_connectionLost() : QtPulseStreamsStop::kStopped;
}

// Whether the engine's own retry is still to come: QTimer::singleShot makes the timer a child of
// this thread's event dispatcher and connects its timeout to the engine's slot, and frees it once
// the slot returned. Qt answers whether two objects are connected only by taking the connection
// down, so a connection found is put back as it was.
bool RetryScheduled()
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (dispatcher == nullptr)
        return false;
    for (QObject* child : dispatcher->children()) {
        if (qstrcmp(child->metaObject()->className(), kSingleShotClass) != 0)
            continue;
        if (QObject::disconnect(child, SIGNAL(timeout()), g_engine, SLOT(prepare()))) {
            QObject::connect(child, SIGNAL(timeout()), g_engine, SLOT(prepare()));
            return true;
        }
    }
    return false;
}

// Whether the engine has a connection that is ready. The plug-in's open fails with a fatal error
// when it has none, before it looks at the format; with one, the invalid format fails the open
// (an open error) before anything reaches the server. The output stays for the process: freeing
// a Qt output runs the event loop.
bool EngineConnected()
{
    static QAudioOutput* probe = nullptr;
    if (probe == nullptr) {
        const QAudioDeviceInfo device = QAudioDeviceInfo::defaultOutputDevice();
        // Without a device Qt makes a stand-in that reports an open error for ever: no probe,
        // and no revival.
        if (device.isNull())
            return true;
        probe = new QAudioOutput(device, QAudioFormat());
    }
    probe->start(nullptr);
    return probe->error() != QAudio::FatalError;
}

// Sees every event of the GUI thread's objects. The engine's only queued call is its failure
// report (its connection's thread posts it as the connection fails), so a queued call to the
// engine object is that report, and the first one names the object.
class EngineWatch : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MetaCall ||
            qstrcmp(watched->metaObject()->className(), kEngineClass) != 0)
            return false;
        if (g_engine.isNull()) {
            g_engine = watched;
            connect(watched,
                    SIGNAL(contextFailed()),
                    this,
                    SLOT(OnContextFailed()),
                    Qt::DirectConnection);
        }
        // The failure report: the streams stop first, so that none is inside the engine's lock
        // when it frees the connection, and none writes after.
        const QtPulseStreamsStop found = ConnectionLost();
        if (found == QtPulseStreamsStop::kStopped)
            return false;
        // Freeing the connection would wait for ever for a kept lock (the connection's own
        // thread can no longer take it), here or at the program's end, or pull it from under a
        // thread that may be inside it. The report is taken over without that step: the streams
        // are told through the engine's signal, as the engine tells them. After a kept lock the
        // engine connects anew at once through the slot of its own retry, which puts a new
        // connection in place of the old one and leaves that one and its thread to the lock
        // that holds them; while the server is away that attempt fails as the engine's own
        // retry would, and the next open revives the engine. After a stuck thread the engine
        // keeps its failed connection for that thread until the next open revives it.
        QMetaObject::invokeMethod(watched, "contextFailed", Qt::DirectConnection);
        if (found == QtPulseStreamsStop::kLockKept)
            QMetaObject::invokeMethod(watched, kConnectSlot, Qt::DirectConnection);
        return true;
    }

private slots:
    // Runs inside the engine's contextFailed, which the engine emits right before it frees the
    // connection (its failure report stopped the streams already; a failure while it connects
    // anew reaches only this, with no stream open on it).
    void OnContextFailed() { ConnectionLost(); }
};

}  // namespace

void WatchQtPulseEngine()
{
    if (g_watching || QCoreApplication::instance() == nullptr)
        return;
    g_watching = true;
    QCoreApplication::instance()->installEventFilter(new EngineWatch(QCoreApplication::instance()));
    // The default device comes from the default realm's plug-in (PulseAudio), which makes its
    // engine on this thread.
    const QuietProbe quiet;
    QAudioDeviceInfo::defaultOutputDevice();
}

bool ReviveQtPulseEngine()
{
    if (g_engine.isNull())
        return false;
    // A report still queued is handled now, so that the engine's state is the one that counts:
    // a connection that has failed is freed and its retry scheduled.
    QCoreApplication::sendPostedEvents(g_engine, QEvent::MetaCall);
    if (g_engine.isNull() || RetryScheduled() || EngineConnected())
        return false;
    // The engine's slot connects anew and reads the devices again. When the server refuses it
    // again the engine is left as before (the next open may ask again); when the server fails
    // later in the connection the engine schedules its own retry. No probe around it: what the
    // program's own slots print meanwhile is printed, and the engine's reports are dropped
    // anyway (quietprobe.h).
    return QMetaObject::invokeMethod(g_engine, kConnectSlot, Qt::DirectConnection);
}

void SetQtPulseConnectionLostHandler(std::function<QtPulseStreamsStop()> handler)
{
    g_connectionLost = std::move(handler);
}

#include "qtpulseengine.moc"
