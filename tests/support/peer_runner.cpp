#include "peer_runner.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <signal.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kPollMs = 20;
constexpr int kKillWaitMs = 3000;   // after SIGKILL the kernel ends the child promptly
constexpr int kExecWaitMs = 30000;  // from fork to the program's start, on a busy machine

using Clock = std::chrono::steady_clock;

bool TestHasFailed()
{
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    return info != nullptr && testing::Test::HasFailure();
}

void Sleep(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Reads fd until its end, which comes when every write end is closed; false when it has not come
// within timeoutMs.
bool WaitForEof(int fd, int timeoutMs)
{
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left < 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        const int r = poll(&p, 1, static_cast<int>(left));
        if (r < 0 && errno != EINTR)
            return false;
        if (r <= 0)
            continue;
        char buf[64];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n == 0)
            return true;
        if (n < 0 && errno != EINTR && errno != EAGAIN)
            return false;
    }
}

bool TcpAccepts(const std::string& address, uint16_t port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1)
        return false;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    close(fd);
    return ok;
}

bool UdpBound(const std::string& address, uint16_t port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    if (inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1)
        return false;
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool taken =
        bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 && errno == EADDRINUSE;
    close(fd);
    return taken;
}

// ---- the guard
//
// A process of its own, forked from the test process at its first peer, that kills the process
// groups of the peers still running when the test process has ended without stopping them
// (ctest's SIGKILL at a TIMEOUT runs no destructor). It learns of the end by the end of file of a
// pipe whose only write end the test process holds (close-on-exec, so no peer holds it). The
// parent-death signal each peer gets as well does not reach a peer that changed its user
// (icecast2's <changeowner>: the kernel clears the signal then) nor helpers in the peer's group.

std::mutex g_guardMutex;
int g_guardFd = -1;
pid_t g_guardOwner = 0;  // the process the guard watches: a forked copy of a test gets its own

constexpr int kGuardedMax = 1024;

int StartGuard()
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return -1;
    const int nullFd = open("/dev/null", O_RDWR | O_CLOEXEC);
    const pid_t guard = fork();
    if (guard == 0) {
        // Only async-signal-safe calls from here: the test process may run other threads.
        // It holds none of the test's files (a socket the test closes, ctest's output pipe), is
        // in a process group of its own (a signal to the test's group leaves it), and ends at
        // the end of file, after its kills.
        setpgid(0, 0);
        signal(SIGINT, SIG_IGN);
        signal(SIGTERM, SIG_IGN);
        signal(SIGHUP, SIG_IGN);
        if (nullFd >= 0) {
            dup2(nullFd, STDIN_FILENO);
            dup2(nullFd, STDOUT_FILENO);
            dup2(nullFd, STDERR_FILENO);
        }
        dup2(ends[0], 3);
        syscall(SYS_close_range, 4u, ~0u, 0u);
        static pid_t groups[kGuardedMax];
        int count = 0;
        for (;;) {
            int32_t group = 0;
            const ssize_t n = read(3, &group, sizeof group);
            if (n < 0 && errno == EINTR)
                continue;
            if (n != sizeof group)
                break;
            if (group > 0 && count < kGuardedMax) {
                groups[count++] = group;
            } else if (group < 0) {
                for (int i = 0; i < count; ++i) {
                    if (groups[i] == -group) {
                        groups[i] = groups[--count];
                        break;
                    }
                }
            }
        }
        for (int i = 0; i < count; ++i)
            kill(-groups[i], SIGKILL);
        _exit(0);
    }
    close(ends[0]);
    if (nullFd >= 0)
        close(nullFd);
    if (guard < 0) {
        close(ends[1]);
        return -1;
    }
    return ends[1];
}

// Tells the guard that the process group of the peer pid exists (running) or is gone.
void Guard(pid_t pid, bool running)
{
    std::lock_guard<std::mutex> lock(g_guardMutex);
    if (g_guardOwner != getpid()) {
        g_guardFd = StartGuard();
        g_guardOwner = getpid();
    }
    const int32_t word = running ? pid : -pid;
    if (g_guardFd >= 0)
        (void)!write(g_guardFd, &word, sizeof word);
}

}  // namespace

// ---- ScratchDir

ScratchDir::ScratchDir(const std::string& prefix)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl =
        std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/" + prefix + ".XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr) {
        error = "mkdtemp " + tmpl + ": " + std::strerror(errno);
        return;
    }
    path_ = buf.data();  // mkdtemp creates it with mode 0700
}

ScratchDir::~ScratchDir()
{
    if (path_.empty())
        return;
    if (keep_ || TestHasFailed()) {
        std::cout << "scratch directory kept: " << path_ << std::endl;
        return;
    }
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

bool ScratchDir::Write(const std::string& name, const std::string& text) const
{
    if (path_.empty())
        return false;
    std::ofstream f(File(name), std::ios::binary | std::ios::trunc);
    f << text;
    return static_cast<bool>(f);
}

std::string ReadText(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

long ProcStatusKb(pid_t pid, const char* field)
{
    std::istringstream in(ReadText("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::atol(line.c_str() + key.size());
    return -1;
}

// ---- programs

bool RetryWhilePortTaken(const std::function<bool()>& start,
                         const std::function<std::string()>& log)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (start())
            return true;
        if (log().find("Address already in use") == std::string::npos)
            return false;
    }
    return false;
}

std::vector<std::string> KamailioArgv(const ScratchDir& dir, const std::string& config)
{
    const std::string run = dir.File("kamrun");
    mkdir(run.c_str(), 0700);
    return {"kamailio", "-DD", "-E", "-f", config, "-Y", run, "-m", "64", "-M", "8"};
}

std::string FindProgram(const std::string& program)
{
    if (program.empty())
        return {};
    if (program.find('/') != std::string::npos)
        return access(program.c_str(), X_OK) == 0 ? program : std::string();
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::string full = (dir.empty() ? "." : dir) + "/" + program;
        struct stat st;
        if (stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(full.c_str(), X_OK) == 0)
            return full;
    }
    return {};
}

std::string MissingPeer(const std::string& program)
{
    return "peer " + program.substr(program.rfind('/') + 1) +
           " is not installed: run scripts/install-deps.sh";
}

testing::AssertionResult RequirePeer(const std::string& program)
{
    if (FindProgram(program).empty())
        return testing::AssertionFailure() << MissingPeer(program);
    return testing::AssertionSuccess();
}

// ---- PeerRunner

PeerRunner::PeerRunner(std::string name, std::string logPath)
    : name_(std::move(name)), logPath_(std::move(logPath))
{}

PeerRunner::~PeerRunner()
{
    if (pid_ > 0)
        Stop(30000);
    if (TestHasFailed())
        PrintLog();
}

bool PeerRunner::Start(const std::vector<std::string>& argv, const std::vector<std::string>& env)
{
    error.clear();
    if (pid_ > 0) {
        error = name_ + " is already running (pid " + std::to_string(pid_) + ")";
        return false;
    }
    if (argv.empty()) {
        error = name_ + ": no command";
        return false;
    }
    const std::string program = FindProgram(argv[0]);
    if (program.empty()) {
        // A program of this build (named by its path) is no peer that install-deps.sh installs.
        const bool built = argv[0].find('/') != std::string::npos &&
                           argv[0].rfind("/usr/", 0) != 0 && argv[0].rfind("/bin/", 0) != 0 &&
                           argv[0].rfind("/sbin/", 0) != 0;
        error = built ? argv[0] + " is not an executable file" : MissingPeer(argv[0]);
        return false;
    }
    // Everything the child needs is built before fork: after it only async-signal-safe calls.
    std::vector<std::string> envStrings;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        const std::string entry(*e);
        const std::string key = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& o : env)
            replaced = replaced || o.substr(0, o.find('=')) == key;
        if (!replaced)
            envStrings.push_back(entry);
    }
    envStrings.insert(envStrings.end(), env.begin(), env.end());
    // The passed socket's variables; the child writes its pid over the zeros (a pid has at most
    // 10 digits), as only it knows it.
    static const char kListenPid[] = "LISTEN_PID=";
    if (listenFd_ >= 0) {
        envStrings.erase(
            std::remove_if(envStrings.begin(),
                           envStrings.end(),
                           [](const std::string& e) { return e.rfind("LISTEN_", 0) == 0; }),
            envStrings.end());
        envStrings.push_back("LISTEN_FDS=1");
        envStrings.push_back(std::string(kListenPid) + "0000000000");
    }
    std::vector<char*> envp, args;
    for (std::string& s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    char* listenPid = listenFd_ >= 0 ? envp[envp.size() - 2] + sizeof kListenPid - 1 : nullptr;
    std::vector<std::string> argCopy = argv;
    for (std::string& s : argCopy)
        args.push_back(s.data());
    args.push_back(nullptr);

    const int logFd = open(logPath_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (logFd < 0) {
        error = name_ + ": cannot open log " + logPath_ + ": " + std::strerror(errno);
        return false;
    }
    const int nullFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
    // Until the child runs its program it shares this process's open files, among them sockets a
    // test listens on itself, and Listens would take those for the child's. The write end of this
    // pipe closes when the program runs (or the child exits), so Start returns only then.
    int execed[2];
    if (pipe2(execed, O_CLOEXEC) != 0) {
        error = name_ + ": pipe: " + std::strerror(errno);
        close(logFd);
        if (nullFd >= 0)
            close(nullFd);
        return false;
    }
    std::cout.flush();
    std::cerr.flush();
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
        error = name_ + ": fork: " + std::strerror(errno);
        close(logFd);
        if (nullFd >= 0)
            close(nullFd);
        close(execed[0]);
        close(execed[1]);
        return false;
    }
    if (child == 0) {
        // Its own process group, so a terminal's signals miss it and SIGKILL reaches the helpers
        // it started itself.
        setpgid(0, 0);
        // The kernel kills the peer when this process ends without stopping it: ctest's SIGKILL
        // at the test's TIMEOUT runs no destructor. A parent that ended before the call is seen
        // by getppid. The signal comes when the forking thread ends, so a runner is started and
        // stopped on one thread.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        if (nullFd >= 0)
            dup2(nullFd, STDIN_FILENO);
        dup2(logFd, STDOUT_FILENO);
        dup2(logFd, STDERR_FILENO);
        signal(SIGPIPE, SIG_DFL);
        if (listenFd_ >= 0) {
            // fd 3 becomes the socket: the pipe's write end moves off it first (still closed
            // on exec), and a socket that is fd 3 already only loses its close-on-exec flag.
            if (execed[1] == 3)
                execed[1] = fcntl(3, F_DUPFD_CLOEXEC, 4);
            if (listenFd_ == 3)
                fcntl(3, F_SETFD, 0);
            else
                dup2(listenFd_, 3);
            char digits[10];
            int n = 0;
            for (pid_t p = getpid(); p > 0 && n < 10; p /= 10)
                digits[n++] = char('0' + p % 10);
            for (int i = 0; i < n; ++i)
                listenPid[i] = digits[n - 1 - i];
            listenPid[n] = 0;
        }
        execve(program.c_str(), args.data(), envp.data());
        static const char kMsg[] = "exec failed\n";
        (void)!write(STDERR_FILENO, kMsg, sizeof kMsg - 1);
        _exit(127);
    }
    setpgid(child, child);  // also here, so the group exists before Stop can need it
    Guard(child, true);
    close(logFd);
    if (nullFd >= 0)
        close(nullFd);
    close(execed[1]);
    pid_ = child;
    status_ = -1;
    const bool started = WaitForEof(execed[0], kExecWaitMs);
    close(execed[0]);
    if (!started) {
        kill(-child, SIGKILL);
        kill(child, SIGKILL);
        WaitForExit(kKillWaitMs);
        error = name_ + ": did not run " + program + " within " + std::to_string(kExecWaitMs) +
                " ms of its fork";
        return false;
    }
    return true;
}

bool PeerRunner::Running()
{
    if (pid_ <= 0)
        return false;
    int st = 0;
    const pid_t r = waitpid(pid_, &st, WNOHANG);
    if (r == pid_ || (r < 0 && errno == ECHILD)) {
        status_ = r == pid_ ? st : -1;
        Guard(pid_, false);
        pid_ = -1;
        return false;
    }
    return true;
}

namespace {

std::string DescribeStatus(int st)
{
    if (st < 0)
        return "an unknown status";
    if (WIFEXITED(st))
        return "exit code " + std::to_string(WEXITSTATUS(st));
    if (WIFSIGNALED(st))
        return std::string("signal ") + strsignal(WTERMSIG(st));
    return "status " + std::to_string(st);
}

// The inodes of the sockets process pid has open (its /proc/<pid>/fd links "socket:[inode]").
std::set<unsigned long> SocketInodes(pid_t pid)
{
    std::set<unsigned long> inodes;
    const std::string dir = "/proc/" + std::to_string(pid) + "/fd";
    DIR* d = opendir(dir.c_str());
    if (d == nullptr)
        return inodes;
    while (const dirent* e = readdir(d)) {
        char target[64];
        const ssize_t n = readlinkat(dirfd(d), e->d_name, target, sizeof target - 1);
        if (n <= 0)
            continue;
        target[n] = '\0';
        unsigned long inode = 0;
        if (std::sscanf(target, "socket:[%lu]", &inode) == 1)
            inodes.insert(inode);
    }
    closedir(d);
    return inodes;
}

// The inodes of the IPv4 TCP sockets listening on address:port or on 0.0.0.0:port, as pid's
// network namespace lists them: "sl local rem st ... inode", addresses in hex of the raw
// network-order word, the port in hex, state 0A for LISTEN.
std::set<unsigned long> ListeningInodes(pid_t pid, const std::string& address, uint16_t port)
{
    std::set<unsigned long> inodes;
    in_addr want{};
    if (inet_pton(AF_INET, address.c_str(), &want) != 1)
        return inodes;
    std::ifstream f("/proc/" + std::to_string(pid) + "/net/tcp");
    std::string line;
    std::getline(f, line);  // the column names
    while (std::getline(f, line)) {
        unsigned localAddress = 0, localPort = 0, state = 0;
        unsigned long inode = 0;
        if (std::sscanf(line.c_str(),
                        " %*u: %X:%X %*X:%*X %X %*X:%*X %*X:%*X %*X %*u %*u %lu",
                        &localAddress,
                        &localPort,
                        &state,
                        &inode) == 4 &&
            state == 0x0A && localPort == port &&
            (localAddress == want.s_addr || localAddress == INADDR_ANY))
            inodes.insert(inode);
    }
    return inodes;
}

}  // namespace

bool PeerRunner::Listens(const std::string& address, uint16_t port)
{
    if (!Running())
        return false;
    const std::set<unsigned long> listening = ListeningInodes(pid_, address, port);
    if (listening.empty())
        return false;
    for (unsigned long inode : SocketInodes(pid_)) {
        if (listening.count(inode) != 0)
            return true;
    }
    return false;
}

bool PeerRunner::WaitForPort(int type, const std::string& address, uint16_t port, int timeoutMs)
{
    error.clear();
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const bool ready = type == SOCK_DGRAM ? UdpBound(address, port) : TcpAccepts(address, port);
        if (ready)
            return true;
        if (!Running()) {
            error = name_ + " exited (" + DescribeStatus(status_) + ") before " + address + ":" +
                    std::to_string(port) + " was ready";
            return false;
        }
        if (Clock::now() >= end)
            break;
        Sleep(kPollMs);
    }
    error = name_ + ": " + address + ":" + std::to_string(port) + " not ready within " +
            std::to_string(timeoutMs) + " ms";
    return false;
}

bool PeerRunner::WaitForLog(const std::string& text, int timeoutMs)
{
    error.clear();
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const bool running = Running();  // read the log after this, so a last line counts
        if (Log().find(text) != std::string::npos)
            return true;
        if (!running) {
            error = name_ + " exited (" + DescribeStatus(status_) + ") before its log showed \"" +
                    text + "\"";
            return false;
        }
        if (Clock::now() >= end)
            break;
        Sleep(kPollMs);
    }
    error = name_ + ": \"" + text + "\" not in its log within " + std::to_string(timeoutMs) + " ms";
    return false;
}

int OpenPidfd(pid_t pid)
{
    // glibc 2.36's <sys/pidfd.h> lacks C linkage for C++, so the system call is made directly.
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

bool PeerRunner::WaitForExit(int timeoutMs)
{
    error.clear();
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // The child's pidfd turns readable the moment it exits, so the wait ends with the exit and
    // not at the next look. The child stays unreaped until Running() reaps it, so its PID cannot
    // name another process meanwhile. Without pidfds (an old kernel) it looks every kPollMs.
    const int exitFd = pid_ > 0 ? OpenPidfd(pid_) : -1;
    bool exited = true;
    while (Running()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) {
            error = name_ + " still running after " + std::to_string(timeoutMs) + " ms";
            exited = false;
            break;
        }
        if (exitFd >= 0) {
            pollfd p{exitFd, POLLIN, 0};
            poll(&p, 1, int(left));
        } else {
            Sleep(int(std::min<long long>(kPollMs, left)));
        }
    }
    if (exitFd >= 0)
        close(exitFd);
    return exited;
}

bool PeerRunner::Stop(int timeoutMs)
{
    error.clear();
    if (!Running())
        return true;
    const pid_t pid = pid_;
    kill(pid, SIGTERM);
    if (WaitForExit(timeoutMs)) {
        error.clear();
        return true;
    }
    // Still there: end it and every helper in its group, then fail the test.
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    const bool reaped = WaitForExit(kKillWaitMs);
    error = name_ + " (pid " + std::to_string(pid) + ") did not exit within " +
            std::to_string(timeoutMs) + " ms of SIGTERM; " +
            (reaped ? "killed with SIGKILL" : "still there after SIGKILL");
    ADD_FAILURE() << error;
    return false;
}

std::string PeerRunner::Log() const
{
    return ReadText(logPath_);
}

void PeerRunner::PrintLog() const
{
    std::cout << "---- log of " << name_ << " (" << logPath_ << ") ----\n"
              << Log() << "\n---- end of log of " << name_ << " ----" << std::endl;
}

bool RunToExit(const ScratchDir& dir,
               const std::vector<std::string>& argv,
               std::string* log,
               int timeoutMs)
{
    const std::string logPath = dir.File(argv[0] + ".log");
    std::remove(logPath.c_str());
    PeerRunner tool(argv[0], logPath);
    if (!tool.Start(argv) || !tool.WaitForExit(timeoutMs)) {
        *log = tool.error;
        return false;
    }
    *log = tool.Log();
    const int status = tool.exitStatus();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
