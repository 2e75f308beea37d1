// Reconnecting Qt's PulseAudio engine (qtpulseengine.h). GUI thread only; the message handler
// runs on any thread and notes only what the GUI thread prints.
#include "qtpulseengine.h"

#include <atomic>

#include <QAudioDeviceInfo>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QThread>

#include "backends/quietprobe.h"

namespace {

// The plug-in's engine class and the slot its own retry calls.
constexpr char kEngineClass[] = "QPulseAudioEngine";
constexpr char kConnectSlot[] = "prepare";

QPointer<QObject> g_engine;
// The engine's last attempt to connect failed and it will not try again by itself: only its
// report of that failure sets this, its retry signal and a revival clear it.
bool g_gaveUp = false;
bool g_watching = false;
QThread* g_guiThread = nullptr;
QtMessageHandler g_messagesBefore = nullptr;
std::function<void()> g_connectionLost;

// A Qt output stream's write failed: the plug-in returns from it without releasing the engine's
// lock, which the writing thread then holds for good. Set on that thread, read on the GUI thread.
std::atomic<bool> g_lockKept{false};

// What the plug-in prints as it leaves a write with the lock held.
bool IsFailedWriteReport(const QString& text)
{
    return text.startsWith(QLatin1String("QAudioOutput(pulseaudio): pa_stream_write, error")) ||
           text.startsWith(QLatin1String("QAudioOutput(pulseaudio): pa_stream_begin_write, error"));
}

void NoteEngineReport(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // The engine connects on the GUI thread; the flag is read there only.
    if (QThread::currentThread() == g_guiThread && IsQtPulseServiceReport(text))
        g_gaveUp = true;
    if (IsFailedWriteReport(text))
        g_lockKept.store(true);
    if (g_messagesBefore != nullptr)
        g_messagesBefore(type, context, text);
}

// Sees every event of the GUI thread's objects. The engine's only queued call is its failure
// report (its connection's thread posts it as the connection fails), so a queued call to the
// engine object is that report, and the first one names the object. Its retry signal is connected before that call runs, so the
// retry it schedules there counts.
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
            // The engine emits this before it schedules a retry of its own.
            connect(watched,
                    SIGNAL(contextFailed()),
                    this,
                    SLOT(OnRetryScheduled()),
                    Qt::DirectConnection);
        }
        // The failure report: the streams stop first, so that none is inside the engine's lock
        // when it frees the connection, and none writes after.
        if (g_connectionLost)
            g_connectionLost();
        if (!g_lockKept.exchange(false))
            return false;
        // A failed write kept the lock: freeing the connection would wait for it for ever (the
        // connection's own thread can no longer take it), here or at the program's end. The
        // report is taken over without that step: the streams are told through the engine's
        // signal, as the engine tells them, and the engine connects anew at once through the
        // slot of its own retry, which puts a new connection in place of the old one and
        // leaves that one and its thread to the lock that holds them. While the server is
        // away that attempt fails as the engine's own retry would, and the next open revives
        // the engine (ReviveQtPulseEngine).
        QMetaObject::invokeMethod(watched, "contextFailed", Qt::DirectConnection);
        QMetaObject::invokeMethod(watched, kConnectSlot, Qt::DirectConnection);
        return true;
    }

private slots:
    // Runs inside the engine's contextFailed, which the engine emits right before it frees the
    // connection (its failure report stopped the streams already; a failure while it connects
    // anew reaches only this).
    void OnRetryScheduled()
    {
        g_gaveUp = false;
        if (g_connectionLost)
            g_connectionLost();
    }
};

}  // namespace

void WatchQtPulseEngine()
{
    if (g_watching || QCoreApplication::instance() == nullptr)
        return;
    g_watching = true;
    g_guiThread = QThread::currentThread();
    // After the quiet handlers, so that this one sees the engine's reports before they drop them.
    InstallQuietProbeHandlers();
    g_messagesBefore = qInstallMessageHandler(&NoteEngineReport);
    QCoreApplication::instance()->installEventFilter(new EngineWatch(QCoreApplication::instance()));
    // The default device comes from the default realm's plug-in (PulseAudio), which makes its
    // engine on this thread.
    const QuietProbe quiet;
    QAudioDeviceInfo::defaultOutputDevice();
}

bool ReviveQtPulseEngine()
{
    if (g_engine.isNull() || !g_gaveUp)
        return false;
    // The engine's slot connects anew and reads the devices again. When the server refuses it
    // again the engine reports so and is left as before (the next open may ask again); when the
    // server fails later in the connection the engine schedules its own retry. No probe around
    // it: what the program's own slots print meanwhile is printed, and the engine's reports are
    // dropped anyway (quietprobe.h).
    g_gaveUp = false;
    return QMetaObject::invokeMethod(g_engine, kConnectSlot, Qt::DirectConnection);
}

void SetQtPulseConnectionLostHandler(std::function<void()> handler)
{
    g_connectionLost = std::move(handler);
}

#include "qtpulseengine.moc"
