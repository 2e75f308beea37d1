// A peer starved of the processor (see cpu_throttle.h).
#include "cpu_throttle.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "peer_runner.h"

namespace {

constexpr int kRemoveTries = 500;  // 10 ms apart: 5 s

bool Writable(const std::string& path)
{
    return ::access(path.c_str(), W_OK) == 0;
}

// Whether a list of controllers (cgroup.subtree_control: "cpuset cpu io memory") names one,
// as a whole word: "cpuset" is not "cpu".
bool ListsController(const std::string& list, const std::string& controller)
{
    std::istringstream words(list);
    std::string word;
    while (words >> word)
        if (word == controller)
            return true;
    return false;
}

}  // namespace

CpuThrottle::CpuThrottle(const std::string& name, const std::string& cgroupRoot)
{
    // v1 has the controller as a hierarchy of its own; v2 has one hierarchy whose root lists the
    // controllers it hands to its children.
    const std::string subtree = cgroupRoot + "/cgroup.subtree_control";
    std::string controllers = ReadText(subtree);
    while (!controllers.empty() && controllers.back() == '\n')
        controllers.pop_back();
    if (Writable(cgroupRoot + "/cpu/cpu.cfs_quota_us")) {
        root_ = cgroupRoot + "/cpu";
    } else if (!Writable(cgroupRoot + "/cgroup.procs")) {
        error = "no writable cgroup at " + cgroupRoot + " (v1: its cpu/ hierarchy, v2: its root)" +
                ": the test needs root";
        return;
    } else if (!ListsController(controllers, "cpu")) {
        error = "the cpu controller is not enabled for child groups (" + subtree + ": \"" +
                controllers + "\"): enable it as root with `echo +cpu > " + subtree + "`";
        return;
    } else {
        root_ = cgroupRoot;
        v2_ = true;
    }
    const std::string group = root_ + "/orvacast-test-" + std::to_string(::getpid()) + "-" + name;
    if (::mkdir(group.c_str(), 0755) != 0 && errno != EEXIST) {
        error = "cannot make " + group + ": " + std::strerror(errno);
        return;
    }
    group_ = group;
}

CpuThrottle::~CpuThrottle()
{
    if (group_.empty())
        return;
    if (stopped_)
        Continue();
    // A process can only leave a group for another one: back to the root group, then the empty
    // group can go. A thread being started while its process moved can still turn up in the
    // group, so the group is looked at again until it goes; the bound only ends a hang.
    for (int tries = 0; tries < kRemoveTries; ++tries) {
        std::istringstream procs(ReadText(group_ + "/cgroup.procs"));
        std::string pid;
        while (procs >> pid)
            WriteFile(root_ + "/cgroup.procs", pid);
        if (::rmdir(group_.c_str()) == 0 || errno == ENOENT)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ADD_FAILURE() << "cannot remove " << group_ << ": " << std::strerror(errno);
}

bool CpuThrottle::WriteFile(const std::string& file, const std::string& value)
{
    std::ofstream out(file);
    out << value << std::flush;
    if (out)
        return true;
    error = "cannot write \"" + value + "\" to " + file;
    return false;
}

bool CpuThrottle::Add(pid_t pid)
{
    if (group_.empty() || !WriteFile(group_ + "/cgroup.procs", std::to_string(pid)))
        return false;
    pids_.push_back(pid);
    return true;
}

bool CpuThrottle::Limit(int quotaUs, int periodUs)
{
    if (group_.empty())
        return false;
    if (v2_)
        return WriteFile(group_ + "/cpu.max",
                         std::to_string(quotaUs) + " " + std::to_string(periodUs));
    // The quota first off: a period shorter than the quota in force would be refused.
    return WriteFile(group_ + "/cpu.cfs_quota_us", "-1") &&
           WriteFile(group_ + "/cpu.cfs_period_us", std::to_string(periodUs)) &&
           WriteFile(group_ + "/cpu.cfs_quota_us", std::to_string(quotaUs));
}

bool CpuThrottle::Unlimit()
{
    if (group_.empty())
        return false;
    return v2_ ? WriteFile(group_ + "/cpu.max", "max")
               : WriteFile(group_ + "/cpu.cfs_quota_us", "-1");
}

bool CpuThrottle::Stop()
{
    for (pid_t pid : pids_)
        if (::kill(pid, SIGSTOP) != 0) {
            error = "cannot stop " + std::to_string(pid) + ": " + std::strerror(errno);
            return false;
        }
    stopped_ = true;
    return true;
}

bool CpuThrottle::Continue()
{
    bool ok = true;
    for (pid_t pid : pids_)
        if (::kill(pid, SIGCONT) != 0 && errno != ESRCH) {
            error = "cannot continue " + std::to_string(pid) + ": " + std::strerror(errno);
            ok = false;
        }
    stopped_ = false;
    return ok;
}
