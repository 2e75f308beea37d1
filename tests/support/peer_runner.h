// Real peers for end-to-end tests: each is a child process the test starts, keeps by its PID and
// stops by that PID (SIGTERM, a bounded waitpid, then SIGKILL and a failure). Every wait is
// bounded. Output goes to a log file in the test's scratch directory and is printed to the test's
// output when the test fails (or on demand).
//
//   ScratchDir t;                                     // mktemp -d, 0700, removed unless failed
//   PeerRunner ice("icecast2", t.File("ice.log"));
//   ASSERT_TRUE(ice.Start({"icecast2", "-c", t.File("icecast.xml")})) << ice.error;
//   ASSERT_TRUE(ice.WaitForPort(SOCK_STREAM, "127.0.0.1", port, 5000)) << ice.error;
//   ...
//   EXPECT_TRUE(ice.Stop(5000)) << ice.error;
#pragma once

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/types.h>
#include <vector>

// A scratch directory for one test: created by mkdtemp (mode 0700) under $TMPDIR or /tmp, removed
// with everything in it at the end unless the test has failed (then its path is printed) or
// Keep() was called.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& prefix = "orvacast-test");
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    bool ok() const { return !path_.empty(); }
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    void Keep() { keep_ = true; }
    // Writes text to File(name); false when it cannot.
    bool Write(const std::string& name, const std::string& text) const;

    std::string error;  // why creation failed

private:
    std::string path_;
    bool keep_ = false;
};

// A whole file as text (a scenario or config template, a peer's log, /proc/<pid>/status); empty
// when it cannot be read.
std::string ReadText(const std::string& path);
// A field of /proc/<pid>/status in kB ("VmRSS", "VmHWM"...); -1 when unreadable.
long ProcStatusKb(pid_t pid, const char* field);

// kamailio's command line in the foreground (logging to stderr) for the config file config in
// dir, with its run-time folder dir/kamrun (made here) and small shared and private memory.
std::vector<std::string> KamailioArgv(const ScratchDir& dir, const std::string& config);
// A port picked free can be taken by another process before the peer binds it. Runs start (which
// picks its ports anew each time) again, up to five times in all, while it fails and log() says
// the address was in use.
bool RetryWhilePortTaken(const std::function<bool()>& start,
                         const std::function<std::string()>& log);

// The full path of program in PATH (or program itself when it holds a '/' and is executable);
// empty when it is missing.
std::string FindProgram(const std::string& program);
// The one message for a peer program that is not installed, named by its file name: "peer sipp
// is not installed: run scripts/install-deps.sh". CI installs every peer, so a missing one fails
// the test (a skip would hide a broken install step).
std::string MissingPeer(const std::string& program);
// Success when program is installed, else a failure with MissingPeer's message:
//   ASSERT_TRUE(RequirePeer("sipp"));
testing::AssertionResult RequirePeer(const std::string& program);

// A pidfd of process pid (close-on-exec): it turns readable when the process exits. -1 when the
// process is gone or the kernel has no pidfds.
int OpenPidfd(pid_t pid);

// Runs a tool to its exit, waiting at most timeoutMs: argv[0] (looked up in PATH) with its output
// in dir/<argv[0]>.log, started afresh. True when it exits with status 0; *log gets its output, or
// why it could not run (missing, not started, still running at the deadline).
bool RunToExit(const ScratchDir& dir,
               const std::vector<std::string>& argv,
               std::string* log,
               int timeoutMs = 60000);

// The bound of a wait for a peer's readiness (a port bound, a log line): it ends a hang, it does
// not time the start. The waits end as soon as the peer is ready or has exited, so only a peer
// that runs on without getting ready waits it out. On two cores beside a machine whose other
// cores are all busy, starts that take a second on an idle machine took close to a minute.
constexpr int kPeerReadyBoundMs = 300000;

class PeerRunner {
public:
    // name: shown in messages and in the printed log. logPath: stdout and stderr of the child.
    PeerRunner(std::string name, std::string logPath);
    // A peer still running is stopped; a peer that needed SIGKILL then fails the test. The log
    // is printed when the test has failed.
    ~PeerRunner();
    PeerRunner(const PeerRunner&) = delete;
    PeerRunner& operator=(const PeerRunner&) = delete;

    // Starts argv (argv[0] is looked up in PATH) with the current environment plus env
    // ("NAME=value" entries, replacing equal names), and returns once the child runs the program
    // (or has exited): until then it holds this process's open files. False with error set when
    // the program is missing (MissingPeer's message for a name or a system path, else the path),
    // the log cannot be opened, fork fails or the child does not get to the program.
    // The child gets SIGKILL when the thread that called Start ends (PR_SET_PDEATHSIG), so that
    // no peer outlives a test process killed at its TIMEOUT: stop it on the same thread.
    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});
    // Every later Start hands the listening socket fd (the caller keeps it open) to the child as
    // systemd's socket activation does: as fd 3, with LISTEN_FDS=1 and LISTEN_PID=<the child's
    // own pid>. -1 hands none.
    void PassListenSocket(int fd) { listenFd_ = fd; }

    // Bounded waits. Both give up early when the child has exited.
    // SOCK_STREAM: a TCP connect to address:port succeeds. SOCK_DGRAM: the UDP port is bound (a
    // bind of our own fails with EADDRINUSE).
    bool WaitForPort(int type, const std::string& address, uint16_t port, int timeoutMs);
    // The child itself holds a TCP socket listening on address:port (or on any address with that
    // port). A connect alone cannot tell: another program's socket on the port answers as well.
    bool Listens(const std::string& address, uint16_t port);
    // The text appears in the log.
    bool WaitForLog(const std::string& text, int timeoutMs);
    // The child exits by itself; its status then is exitStatus(). Returns at the exit itself.
    bool WaitForExit(int timeoutMs);

    // SIGTERM and a bounded waitpid. When the child is still there after timeoutMs it (and its
    // process group) gets SIGKILL, the test fails (ADD_FAILURE) and Stop returns false with error
    // saying so. True also when the child had already exited.
    bool Stop(int timeoutMs = 30000);

    bool Running();                             // reaps the child when it has exited
    pid_t pid() const { return pid_; }          // -1 before Start and after reaping
    int exitStatus() const { return status_; }  // waitpid status; -1 while unknown
    const std::string& logPath() const { return logPath_; }
    std::string Log() const;
    void PrintLog() const;  // to stdout, which the test's output shows

    std::string error;  // the last failure's message

private:
    std::string name_;
    std::string logPath_;
    pid_t pid_ = -1;
    int status_ = -1;
    int listenFd_ = -1;
};
