// What the idle test and the idle benchmark share: the built program under an X server of its own
// (scripts/peers/with-xvfb.sh) with throw-away folders, found among the script's children, and a
// process's processor time from /proc. Header-only: the test and the benchmark are separate
// executables.
#pragma once

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <QDir>

#include "peer_runner.h"
#include "program_env.h"

namespace idle_process {

// [clock ticks] of user and system time in a /proc stat file (a process's or a thread's); -1
// when it is gone.
inline long StatTicks(const std::string& path)
{
    const std::string stat = ReadText(path);
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream rest(stat.substr(close + 2));
    std::string field;
    long ticks = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i)
        if (i == 14 || i == 15)
            ticks += std::stol(field);
    return ticks;
}

// [clock ticks] of user and system time of a process; -1 when it is gone.
inline long CpuTicks(pid_t pid)
{
    return StatTicks("/proc/" + std::to_string(pid) + "/stat");
}

// [clock ticks] of the process's threads named comm (as /proc shows the name); 0 when none.
inline long ThreadTicks(pid_t pid, const std::string& comm)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task/";
    long ticks = 0;
    for (const QString& tid :
         QDir(QString::fromStdString(tasks)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        std::string name;
        std::ifstream(tasks + tid.toStdString() + "/comm") >> name;
        if (name == comm)
            ticks += std::max(0L, StatTicks(tasks + tid.toStdString() + "/stat"));
    }
    return ticks;
}

// Clock ticks over seconds as a share of one core, in per cent.
inline double PercentOfCore(long ticks, double seconds)
{
    return 100.0 * double(ticks) / double(::sysconf(_SC_CLK_TCK)) / seconds;
}

// The process among pid's children whose command name is comm; -1 when there is none.
inline pid_t ChildNamed(pid_t pid, const std::string& comm)
{
    std::ifstream children("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                           "/children");
    pid_t child;
    while (children >> child) {
        std::string name;
        std::ifstream("/proc/" + std::to_string(child) + "/comm") >> name;
        if (name == comm)
            return child;
    }
    return -1;
}

// The DISPLAY of process pid, from its environment; empty when it has none.
inline std::string DisplayOf(pid_t pid)
{
    const std::string env = ReadText("/proc/" + std::to_string(pid) + "/environ");
    size_t at = 0;
    for (size_t end; (end = env.find('\0', at)) != std::string::npos; at = end + 1)
        if (env.compare(at, 8, "DISPLAY=") == 0)
            return env.substr(at + 8, end - at - 8);
    return std::string();
}

// Starts the program (ProgramPath()) under Xvfb in throw-away folders of dir, with the
// machine's audio configuration (no test device), extraEnv ("NAME=value", replacing those of the
// same name: ORVACAST_TEST_AUDIO picks the test device after all) and the program's arguments
// args. Returns the program's own process id once it runs, or -1 (the runner's log says
// why).
inline pid_t StartProgramUnderXvfb(const ScratchDir& dir,
                                   PeerRunner* runner,
                                   const std::vector<std::string>& extraEnv,
                                   const std::vector<std::string>& args = {})
{
    for (const char* sub : {"home", "config", "data", "run", "tmp"})
        QDir().mkpath(QString::fromStdString(dir.File(sub)));
    ::chmod(dir.File("run").c_str(), 0700);
    // The process tests' folders, with the machine's audio configuration under X.
    std::vector<std::string> env;
    for (const std::string& e : ProgramEnv(dir))
        if (e.rfind("ORVACAST_TEST_AUDIO=", 0) != 0 && e.rfind("QT_QPA_PLATFORM=", 0) != 0)
            env.push_back(e);
    env.push_back("QT_QPA_PLATFORM=xcb");
    env.push_back("ORVACAST_TEST_AUDIO=");  // set empty: a caller's choice is not inherited
    for (const std::string& e : extraEnv) {
        const std::string name = e.substr(0, e.find('=') + 1);
        env.erase(std::remove_if(env.begin(),
                                 env.end(),
                                 [&](const std::string& o) { return o.rfind(name, 0) == 0; }),
                  env.end());
        env.push_back(e);
    }
    std::vector<std::string> argv{WITH_XVFB, "--", ProgramPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    if (!runner->Start(argv, env))
        return -1;
    // Up: the main window's construction made the data folder (a folder left by an earlier run
    // in dir is there at once), and the exec has finished: the kernel names the process before
    // it sets up the new environment, so until then DISPLAY reads as missing.
    const std::string data = dir.File("data/Halvorn/Orvacast-VK");
    struct stat st {};
    for (int waited = 0; runner->Running() && waited < kPeerReadyBoundMs; waited += 20) {
        const pid_t pid = ChildNamed(runner->pid(), "orvacast-vk");
        if (pid > 0 && ::stat(data.c_str(), &st) == 0 && !DisplayOf(pid).empty())
            return pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

}  // namespace idle_process
