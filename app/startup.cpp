// Start-up, single instance, hand-over, termination signals and restart.
#include "startup.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QStyleFactory>
#include <QThread>

#include "backends/asio/asiolayer.h"
#include "backends/wasapi/layerwasapi.h"
#include "clivelib.h"
#include "installmode.h"
#include "mainwindow.h"
#include "shoutstream.h"
#include "xplatform.h"

QList<QByteArray> ArgumentList;
QByteArray LocationKey;

const char kIpcServerName[] = "orvacastVKipc";
const char kRestartMarker[] = "ORVACAST_RESTARTED";

namespace {

bool restartRequested = false;
// A termination request was read. One that arrives while a box of the start-up runs its own
// loop ends that loop; the main loop, started afterwards, would forget it.
bool terminationRequested = false;
int signalPipe[2] = {-1, -1};
// The write end of the termination watch's pipe (TerminationWatch); -1 until one runs.
std::atomic<int> watchPipe{-1};  // read by the signal handler; lock-free, so safe there
// Turns of the GUI thread's event loop (its dispatcher woke or went to sleep): the heartbeat
// the termination watch reads.
std::atomic<uint64_t> guiBeats{0};
// Run by the termination watch before it ends a shutdown that overran its bound.
std::atomic<void (*)()> forcedEndStep{nullptr};
// The clock the termination watch reads (SetTerminationClock); copied by the watch when it starts.
EngineClock terminationClock;

// Bytes on the termination watch's pipe.
constexpr char kWatchSignal = 's';  // a termination signal came
constexpr char kWatchTaken = 't';   // the GUI thread took the request up: the shutdown begins
constexpr char kWatchEnding = 'e';  // the event loop returned: the shutdown runs

void OnTerminationSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[0], &byte, 1);
    const int watch = watchPipe.load(std::memory_order_relaxed);
    if (watch >= 0) {
        [[maybe_unused]] const ssize_t w = ::write(watch, &kWatchSignal, 1);
    }
    EndStreamConnects();  // a stream's connect in progress gives up instead of holding the loop
    errno = saved;
}

// Ends the process when a termination request is pending and the GUI thread has made no
// progress for kStallMs: its event loop did not turn and it used no processor time. It is then
// held in a call that does not return (a library waiting for ever, such as a sound server's
// stream open whose device vanished in the instant before), and nothing it would save at the
// end can be saved. A GUI thread that works (the start-up's windows and files on a loaded
// machine) is not held by that rule, however long it takes to read the request.
//
// A request the GUI thread takes up ends the run through the normal shutdown, which a second
// signal does not cut. Every shutdown a signal asked for, whatever the order of the two, gets
// kShutdownMs of its own, counted from when it both runs and was asked for: from when the GUI
// thread took the request up; from the event loop's return when a signal came just before it
// and was never read (a window closed as the signal came, as at a logout); from the first
// signal that comes during a shutdown that began without one (the user's Exit). Only a shutdown
// that overruns that bound is ended by force; one that no signal asked for is not bounded.
//
// Progress is no proof of an end to come: a GUI thread that waits in a loop of timed sleeps (a
// library's retry) uses processor time at every turn and never reads the request. So whatever
// the progress, a request the GUI thread has not taken up kCeilingMs after the first signal ends
// the process. A request taken up before that keeps the shutdown's own bound, however late it
// was taken: the process ends kCeilingMs + kShutdownMs after the first signal at the latest,
// before the session manager's SIGKILL, which would leave the recording unfinished.
//
// Every end by force runs the forced-end step (SetForcedEndStep) first: the recording is
// finished. Its thread is made with the watch, so an end at the process's thread limit (no new
// thread can be made then) still runs it and ends with 143.
//
// The watch is made once, before the run's objects, and never goes: its threads are never
// joined and end with the process. A shutdown's bound so also holds through what runs after the
// application has gone and main has returned (static destructors, exit handlers, a library's own
// teardown), which could otherwise hold the process for ever. Its times are read on the clock of
// SetTerminationClock.
class TerminationWatch {
public:
    // A healthy GUI thread turns its loop within milliseconds, and its longest waits outside the
    // loop (a sound server's answer, a connect) are bounded well below a second.
    static constexpr int kStallMs = 5000;  // [ms]
    // A healthy shutdown, a call's BYE and the recorder's last buffers included, takes well
    // under 2 s.
    static constexpr int kShutdownMs = 10000;  // [ms]
    // The last resort for a request not yet taken up, counted from the first signal whatever
    // the GUI thread does: above the stall bound; with the shutdown bound after it (25 s), below
    // the session manager's patience before its SIGKILL (systemd's 90 s).
    static constexpr int kCeilingMs = 15000;  // [ms]
    // The forced-end step gets this long before the process ends regardless.
    static constexpr int kStepMs = 2000;  // [ms]
    // How often a pending request looks at the GUI thread's progress.
    static constexpr int kCheckMs = 100;  // [ms]

    // Made on the GUI thread, whose progress the watch reads. made() is false when its pipe or
    // its thread could not be made: no watch runs then.
    TerminationWatch() : clock_(terminationClock)
    {
        if (::pipe2(pipe_, O_CLOEXEC) != 0)
            return;
        if (::pipe2(stepPipe_, O_CLOEXEC) == 0)
            stepThreadMade_ = MakeStepThread();
        haveCpuClock_ = pthread_getcpuclockid(pthread_self(), &guiCpuClock_) == 0;
        // As the step's thread: pthread_create reports a failure instead of throwing.
        const auto body = [](void* self) -> void* {
            static_cast<TerminationWatch*>(self)->Run();
            return nullptr;
        };
        pthread_t thread;
        if (::pthread_create(&thread, nullptr, body, this) != 0)
            return;
        made_ = true;
        watchPipe.store(pipe_[1], std::memory_order_relaxed);
    }
    TerminationWatch(const TerminationWatch&) = delete;
    TerminationWatch& operator=(const TerminationWatch&) = delete;

    bool made() const { return made_; }

    // Tells the watch (when one runs) what happened.
    static void Tell(char what, ssize_t count = 1)
    {
        const int watch = watchPipe.load(std::memory_order_relaxed);
        for (ssize_t i = 0; watch >= 0 && i < count; ++i) {
            [[maybe_unused]] const ssize_t n = ::write(watch, &what, 1);
        }
    }

private:
    // The watch's times: 100 ns units of its clock.
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;

    // Bytes on the forced-end step's pipe.
    static constexpr char kStepRun = 'r';

    Ticks Now() const { return Ticks(EngineClockNow100ns(clock_)); }

    // The next byte, waiting at most timeoutMs (-1: for ever); 0 when the time passed.
    char Next(int timeoutMs)
    {
        pollfd p{pipe_[0], POLLIN, 0};
        for (;;) {
            const int r = ::poll(&p, 1, timeoutMs);
            if (r == 0)
                return 0;
            char c;
            if (r > 0 && ::read(pipe_[0], &c, 1) == 1)
                return c;
            if (r < 0 && errno != EINTR) {
                // The watch goes on whatever poll says (a kernel short of memory): its bounds are
                // looked at again a check later.
                std::this_thread::sleep_for(std::chrono::milliseconds(kCheckMs));
                return 0;
            }
        }
    }

    // The GUI thread's loop turns and processor time [ns] of now, as one figure that grows
    // while it makes progress.
    uint64_t Progress() const
    {
        uint64_t ns = 0;
        timespec t{};
        if (haveCpuClock_ && ::clock_gettime(guiCpuClock_, &t) == 0)
            ns = uint64_t(t.tv_sec) * 1000000000u + uint64_t(t.tv_nsec);
        // A wake that costs the thread nothing still counts, as a turn of its loop.
        return ns + guiBeats.load(std::memory_order_relaxed) * 1000000u;
    }

    // Ends the process by force, after the forced-end step.
    [[noreturn]] void End(const char* text, size_t length)
    {
        RunForcedEndStep();
        [[maybe_unused]] const ssize_t n = ::write(2, text, length);
        std::_Exit(128 + SIGTERM);
    }

    // The forced-end step's thread: it waits on its pipe and runs the step when told. Made
    // with pthread_create, which reports a failure instead of throwing.
    bool MakeStepThread()
    {
        const auto body = [](void* self) -> void* {
            auto* watch = static_cast<TerminationWatch*>(self);
            pthread_setname_np(pthread_self(), "termStep");
            char c = 0;
            for (;;) {
                const ssize_t n = ::read(watch->stepPipe_[0], &c, 1);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n != 1 || c != kStepRun)
                    return nullptr;
                if (void (*step)() = forcedEndStep.load())
                    step();
                watch->stepDone_.store(true);
            }
        };
        return ::pthread_create(&stepThread_, nullptr, body, this) == 0;
    }

    // Runs the forced-end step on its thread, which may be held by what holds the shutdown: the
    // process ends after kStepMs at the latest. Without that thread (none could be made at the
    // start, nor now) the step is left out and the end goes on.
    void RunForcedEndStep()
    {
        if (forcedEndStep.load() == nullptr || stepPipe_[1] < 0)
            return;
        if (!stepThreadMade_)
            stepThreadMade_ = MakeStepThread();
        if (!stepThreadMade_) {
            static const char text[] =
                "orvacast-vk: no thread for the forced-end step; ending without it\n";
            [[maybe_unused]] const ssize_t n = ::write(2, text, sizeof text - 1);
            return;
        }
        [[maybe_unused]] const ssize_t n = ::write(stepPipe_[1], &kStepRun, 1);
        for (int waited = 0; waited < kStepMs && !stepDone_.load(); waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    void Run()
    {
        pthread_setname_np(pthread_self(), "termWatch");
        bool asked = false;            // a signal asked for the end (its byte or its take-up came)
        bool pending = false;          // a request the GUI thread has not taken up
        bool ending = false;           // the shutdown runs
        std::optional<Ticks> endBy;    // the shutdown's bound, once it has one
        std::optional<Ticks> ceiling;  // kCeilingMs after the first signal
        uint64_t lastProgress = 0;
        Ticks stillSince{};
        for (;;) {
            const int wait = pending || endBy ? kCheckMs : -1;
            const char c = Next(wait);
            const Ticks now = Now();
            if (c == kWatchSignal && !ceiling)
                ceiling = now + std::chrono::milliseconds(kCeilingMs);
            if (c == kWatchSignal || c == kWatchTaken)
                asked = true;
            if (c == kWatchSignal && !ending && !pending) {
                pending = true;
                lastProgress = Progress();
                stillSince = now;
            }
            if (c == kWatchTaken || c == kWatchEnding) {
                ending = true;
                pending = false;
            }
            // The shutdown's bound counts from when it both runs and was asked for by a signal,
            // whichever of the two came last, and is never moved afterwards.
            if (ending && asked && !endBy)
                endBy = now + std::chrono::milliseconds(kShutdownMs);
            if (pending) {
                const uint64_t progress = Progress();
                if (progress != lastProgress) {
                    lastProgress = progress;
                    stillSince = now;
                } else if (now - stillSince >= std::chrono::milliseconds(kStallMs)) {
                    static const char text[] =
                        "orvacast-vk: the window did not answer the termination request; ending\n";
                    End(text, sizeof text - 1);
                }
            }
            if (ending && endBy && now >= *endBy) {
                static const char text[] =
                    "orvacast-vk: the shutdown did not finish in time; ending\n";
                End(text, sizeof text - 1);
            }
            // Only a request still pending: one taken up has the shutdown's own bound.
            if (pending && ceiling && now >= *ceiling) {
                static const char text[] =
                    "orvacast-vk: the window did not take the termination request up in "
                    "time; ending\n";
                End(text, sizeof text - 1);
            }
        }
    }

    int pipe_[2] = {-1, -1};
    int stepPipe_[2] = {-1, -1};  // to the forced-end step's thread
    pthread_t stepThread_{};
    bool stepThreadMade_ = false;
    std::atomic<bool> stepDone_{false};  // the step has run
    EngineClock clock_;
    clockid_t guiCpuClock_{};
    bool haveCpuClock_ = false;
    bool made_ = false;
};

// The process's one watch; never freed, as its threads use it until the process ends.
TerminationWatch* processWatch = nullptr;

// The marker is read once and removed, so the program's own later restarts set it afresh and
// nothing it starts inherits it.
bool TakeRestartMarker()
{
    const bool set = !qEnvironmentVariableIsEmpty(kRestartMarker);
    qunsetenv(kRestartMarker);
    return set;
}

void StartRestartedCopy()
{
    QProcess process;
    process.setProgram(QCoreApplication::applicationFilePath());
    process.setArguments(RestartArguments(ArgumentList));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kRestartMarker), QStringLiteral("1"));
    process.setProcessEnvironment(env);
    if (!process.startDetached())
        qWarning("orvacast-vk: the restart could not start %s",
                 qPrintable(QCoreApplication::applicationFilePath()));
}

}  // namespace

QString RuntimeFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return QString();
    // Qt asks for 0700 and says so when it differs; the socket and the locks rely on it.
    if (::chmod(QFile::encodeName(folder).constData(), S_IRWXU) != 0)
        return QString();
    return folder;
}

QString IpcServerPath()
{
    const QString folder = RuntimeFolder();
    if (folder.isEmpty())
        return QString();
    return folder + QLatin1Char('/') + QLatin1String(kIpcServerName);
}

QString LocationLockName(const QByteArray& locationKey)
{
    const QByteArray hash = QCryptographicHash::hash(locationKey, QCryptographicHash::Sha256);
    return QLatin1String(kIpcServerName) + QLatin1Char('-') +
           QString::fromLatin1(hash.toHex().left(32)) + QStringLiteral(".lock");
}

InstanceLock::InstanceLock() = default;

InstanceLock::~InstanceLock()
{
    Release();
}

InstanceLock::State InstanceLock::Take(const QString& path, int waitMs)
{
    Release();
    auto file = std::make_unique<QLockFile>(path);
    // Qt's default would call a lock stale after 30 s and hand a live instance's lock to a
    // second start. Only a dead holder makes it stale.
    file->setStaleLockTime(0);
    QDeadlineTimer deadline(waitMs > 0 ? waitMs : 0);
    bool waiting = false;
    for (;;) {
        if (file->tryLock(0)) {
            file_ = std::move(file);
            return kHeld;
        }
        if (file->error() != QLockFile::LockFailedError) {
            qWarning("orvacast-vk: the instance lock %s cannot be made (error %d)",
                     qPrintable(path),
                     int(file->error()));
            return kUnavailable;
        }
        // QLockFile trusts the PID in the file; a garbage file or a PID of another program would
        // keep the lock forever. The holder's flock is what counts: removeStaleLockFile removes
        // the file only when nobody holds it.
        if (file->removeStaleLockFile())
            continue;
        if (deadline.hasExpired())
            return kHeldElsewhere;
        if (!waiting) {
            waiting = true;
            qInfo("orvacast-vk: waiting for the running instance to end");
        }
        QThread::msleep(50);
    }
}

void InstanceLock::Release()
{
    if (file_)
        file_->unlock();
    file_.reset();
}

bool InstanceLock::held() const
{
    return file_ && file_->isLocked();
}

bool HandOverArgument(const QString& serverPath, const QByteArray& bytes)
{
    if (serverPath.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(serverPath, QIODevice::WriteOnly);
    if (!socket.waitForConnected(kHandOverWaitMs))
        return false;
    socket.write(bytes);
    bool written = true;
    while (socket.bytesToWrite() > 0 && written)
        written = socket.waitForBytesWritten(kHandOverWaitMs);
    if (written)
        socket.disconnectFromServer();
    return written;
}

bool ListenForSecondInstance(QLocalServer* server, const QString& path)
{
    if (path.isEmpty()) {
        qWarning("orvacast-vk: no runtime folder; second starts cannot reach this instance");
        return false;
    }
    const QFileInfo existing(path);
    if (existing.exists() || existing.isSymLink()) {
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(kHandOverWaitMs)) {
            probe.abort();
            qWarning("orvacast-vk: another instance listens on %s; this one does not",
                     qPrintable(path));
            return false;
        }
        QFile::remove(path);
    }
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        qWarning("orvacast-vk: cannot listen on %s: %s",
                 qPrintable(path),
                 qPrintable(server->errorString()));
        return false;
    }
    return true;
}

QStringList RestartArguments(const QList<QByteArray>& argumentList)
{
    QStringList args;
    for (int i = 1; i < argumentList.size(); ++i)
        args << QString::fromLocal8Bit(argumentList[i]);
    return args;
}

void RequestRestart()
{
    restartRequested = true;
    QCoreApplication::quit();
}

// The handler is in place before the lock is taken, so a signal during start-up waits in the
// pipe until the event loop reads it, instead of ending the process half-way.
static bool InstallSignalPipe()
{
    if (signalPipe[0] >= 0)
        return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        qWarning("orvacast-vk: no termination pipe: %s", std::strerror(errno));
        return false;
    }
    ::fcntl(signalPipe[0], F_SETFL, O_NONBLOCK);
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    return true;
}

void SetForcedEndStep(void (*step)())
{
    forcedEndStep.store(step);
}

void SetTerminationClock(EngineClock clock)
{
    terminationClock = clock;
}

void NoteEventLoopReturned()
{
    TerminationWatch::Tell(kWatchEnding);
}

void StartTerminationWatch()
{
    if (processWatch != nullptr)
        return;
    processWatch = new TerminationWatch();
    if (!processWatch->made())
        qWarning("orvacast-vk: no termination watch; a shutdown a signal asks for is not bounded");
}

void InstallTerminationHandler(QObject* parent)
{
    if (!InstallSignalPipe())
        return;
    StartTerminationWatch();
    // The heartbeat: every turn of this (the GUI) thread's loop, nested loops included, while
    // parent lives.
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance()) {
        const auto beat = [] { guiBeats.fetch_add(1, std::memory_order_relaxed); };
        QObject::connect(d, &QAbstractEventDispatcher::awake, parent, beat, Qt::DirectConnection);
        QObject::connect(
            d, &QAbstractEventDispatcher::aboutToBlock, parent, beat, Qt::DirectConnection);
    }
    auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char bytes[16];
        const ssize_t n = ::read(signalPipe[1], bytes, sizeof bytes);
        terminationRequested = true;
        TerminationWatch::Tell(kWatchTaken, n > 0 ? 1 : 0);
        QCoreApplication::quit();
    });
}

float BaseFontPixelSizeForDpi(double dpi)
{
    return float(dpi / 7.384615384615385);
}

int RunOrvacast(int argc, char** argv)
{
    // Asked by tests and scripts while an instance runs: no lock, no socket.
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("orvacast-vk %s\n", kUserAgentVersion);
        return 0;
    }
    // A peer that goes away while we write (the hand-over, the local server) is an error to
    // handle, not a reason to die.
    std::signal(SIGPIPE, SIG_IGN);
    InstallSignalPipe();
    // Before every object of the run, and outliving them all: the bounds of a shutdown a signal
    // asked for hold until the process has ended.
    StartTerminationWatch();

    ArgumentList.clear();
    for (int i = 0; i < argc; ++i)
        ArgumentList.append(QByteArray(argv[i]));
    const bool restarted = TakeRestartMarker();
    const int lockWaitMs = restarted ? kRestartLockWaitMs : 0;

    const QString runtime = RuntimeFolder();
    InstanceLock instanceLock;
    InstanceLock::State state = InstanceLock::kUnavailable;
    if (runtime.isEmpty())
        qWarning("orvacast-vk: no usable runtime folder; running without the instance lock");
    else
        state = instanceLock.Take(runtime + QLatin1Char('/') + QLatin1String(kIpcServerName) +
                                      QStringLiteral(".lock"),
                                  lockWaitMs);
    if (state == InstanceLock::kHeldElsewhere) {
        if (ArgumentList.size() > 1) {
            QCoreApplication handOver(argc, argv);
            HandOverArgument(IpcServerPath(), ArgumentList[1]);
        }
        return 0;
    }
    if (state == InstanceLock::kUnavailable)
        qWarning("orvacast-vk: running without the instance lock");

    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("fusion")));
    QCoreApplication::setOrganizationName(QStringLiteral("Halvorn"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("orvacast.com"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvacast-VK"));
    app.setStyleSheet(QStringLiteral("QWidget { font-family:\"Neo Sans\"; }"));
    InstallTerminationHandler(&app);
    // The recordings still open are finished, so what was recorded survives an end by force.
    SetForcedEndStep([] { CLiveLib::FinishRecordingsForEnd(); });
    SetWasapiFactory(CreateAlsaWasapi);
    SetAsioHostLayer(asio::AsioDriverLayer());

    InstanceLock locationLock;
    if (DetectInstallLocation() && !runtime.isEmpty()) {
        instanceLock.Release();
        const QString path = runtime + QLatin1Char('/') + LocationLockName(LocationKey);
        if (locationLock.Take(path, lockWaitMs) == InstanceLock::kHeldElsewhere)
            return 0;
    }

    CreateGlobalXplatform();
    {
        MainWindow window;
        window.show();
        // Queued behind what the start-up has posted, so the run ends as soon as the loop
        // starts.
        if (terminationRequested)
            QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
        app.exec();
        // The loop turns no more: a request not yet taken up, or a signal from here on, bounds
        // the shutdown instead.
        NoteEventLoopReturned();
    }
    DestroyGlobalXplatform();
    instanceLock.Release();
    locationLock.Release();
    if (restartRequested)
        StartRestartedCopy();
    return 0;
}
