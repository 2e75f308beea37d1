// The process entry of the program and what it decides before the main window exists: the
// command line, the single-instance lock, the hand-over of a second start's first argument to the
// running instance, the install location, the termination signals and the restart.
//
// Single instance: a lock file "orvacastVKipc.lock" in the per-user runtime folder, held with
// QLockFile (an flock on the open file). A lock whose holder has died is taken over: the flock
// goes with the process, whatever the file says. The running instance listens on the local
// socket runtime folder + "/orvacastVKipc"; a second start writes its first argument there as raw
// bytes and ends with 0. In the portable and removable modes the instance holds, in place of that
// lock, a lock named from a hash of its location, so one instance runs per location.
// Threads: GUI thread only; the signal handler only writes one byte to a pipe.
#pragma once

#include <memory>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "rt/engine_clock.h"

class QLocalServer;
class QLockFile;
class QObject;

// The command line as byte strings, the program path first.
extern QList<QByteArray> ArgumentList;
// The install location the second lock is named from (DetectInstallLocation); empty in the
// default mode.
extern QByteArray LocationKey;

// Name of the instance lock and of the local server.
extern const char kIpcServerName[];  // "orvacastVKipc"
// Set in the environment of a restarted copy: it waits for the lock instead of handing over.
extern const char kRestartMarker[];  // "ORVACAST_RESTARTED"
// How long a restarted copy waits for the previous process to let go of its lock.
constexpr int kRestartLockWaitMs = 10000;
// Hand-over: connecting, then writing, each bounded by this.
constexpr int kHandOverWaitMs = 1000;

// The per-user runtime folder (XDG_RUNTIME_DIR), mode 0700; empty when there is none usable.
QString RuntimeFolder();
// runtime + "/orvacastVKipc"; empty without a runtime folder.
QString IpcServerPath();
// The file name of the lock of an install location: "orvacastVKipc-" and the first 32 hex
// digits of the SHA-256 of the key, ".lock".
QString LocationLockName(const QByteArray& locationKey);

class InstanceLock {
public:
    enum State {
        kHeld = 0,           // this process holds it
        kHeldElsewhere = 1,  // a live process holds it
        kUnavailable = 2,    // the file cannot be made (no runtime folder, no rights)
    };
    InstanceLock();
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock file path. A file whose holder is gone (a crash, a garbage file, a PID of
    // another program) is removed and the lock taken. waitMs > 0 keeps trying that long while a
    // live process holds it.
    State Take(const QString& path, int waitMs = 0);
    void Release();
    bool held() const;

private:
    std::unique_ptr<QLockFile> file_;
};

// Connects to the server at serverPath (at most kHandOverWaitMs), writes bytes as they are, waits
// at most kHandOverWaitMs for them to be written and disconnects. True when they were written.
bool HandOverArgument(const QString& serverPath, const QByteArray& bytes);

// Listens on path with the socket restricted to the user. A socket file that nobody accepts on (a
// crashed instance's, or any other file) is removed first; a live one is left alone and the
// failure logged. Returns whether the server listens.
bool ListenForSecondInstance(QLocalServer* server, const QString& path);

// The arguments a restarted copy gets: this process's, without the program path.
QStringList RestartArguments(const QList<QByteArray>& argumentList);
// Quits the event loop; once the main window is gone and the locks are released, the program
// starts itself again, detached, with RestartArguments and kRestartMarker set.
void RequestRestart();

// SIGTERM and SIGINT end the event loop, so the run ends through the normal shutdown. The handler
// writes to a pipe that a socket notifier (child of parent) reads. The termination watch
// (StartTerminationWatch; started here when none runs yet) ends the process itself (exit 143)
// when a request is pending and the GUI thread has made no progress (no turn of its event loop,
// while parent lives, and no processor time) for 5 s, as when it is held in a library call that
// never returns; when a request is still pending 15 s after the first signal, whatever the
// progress (a GUI thread that waits in a loop of timed sleeps); and when a shutdown a signal
// asked for overruns 10 s, counted from when it both runs and was asked for (the request taken
// up, the loop's return after a signal not yet read, or the first signal during a shutdown begun
// without one), also after main has returned. Each of these runs the forced-end step first.
// Call it on the GUI thread, with the application made.
void InstallTerminationHandler(QObject* parent);
// Starts the termination watch on threads of its own that are never joined: it ends only with the
// process, so a bound it set holds through whatever runs after the application has gone (static
// destructors, exit handlers after main returns). Call it on the GUI thread, whose processor time
// it reads, before the run's objects are made; later calls do nothing.
void StartTerminationWatch();
// What the termination watch runs before it ends the process by force (the recording finished);
// it runs on a thread made with the watch and gets 2 s. Null: nothing.
void SetForcedEndStep(void (*step)());
// The clock the termination watch reads its bounds on; the default (a null function) is
// std::chrono::steady_clock. Tests set one they move themselves. Call it before the watch starts
// (StartTerminationWatch, InstallTerminationHandler), which takes a copy.
void SetTerminationClock(EngineClock clock);
// Tells the termination watch (when one runs) that the GUI thread's event loop has returned: the
// shutdown runs. GUI thread, once, right after the main loop's exec().
void NoteEventLoopReturned();

// The base font pixel size for a screen of dpi logical dots per inch: dpi x 13 / 96.
float BaseFontPixelSizeForDpi(double dpi);

// The whole run; returns the process's exit code.
int RunOrvacast(int argc, char** argv);
