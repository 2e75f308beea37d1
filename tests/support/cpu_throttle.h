// A peer starved of the processor: a cpu cgroup of its own that caps the processor time of every
// thread in it, and a stop and a continue of the whole peer. The cgroup is made under the cpu
// controller the machine has writable (cgroup v1: /sys/fs/cgroup/cpu with cpu.cfs_quota_us;
// cgroup v2: /sys/fs/cgroup with cpu.max), which takes root; threads the peer starts later stay in
// it. The destructor continues a stopped peer, moves what is left in the group back to the root
// group and removes the group, also when the test fails.
//
//   CpuThrottle throttle("studio");
//   ASSERT_TRUE(throttle.ok()) << throttle.error;
//   ASSERT_TRUE(throttle.Add(peerPid)) << throttle.error;
//   ASSERT_TRUE(throttle.Limit(1000, 100000)) << throttle.error;  // 1 ms in each 100 ms
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

class CpuThrottle {
public:
    // Makes the group under cgroupRoot (the cgroup file system's mount); ok() is false, with error
    // saying why, when the cgroup is not writable (not root) or, on cgroup v2, its root does not
    // hand the cpu controller to child groups (error names what to enable).
    explicit CpuThrottle(const std::string& name, const std::string& cgroupRoot = "/sys/fs/cgroup");
    ~CpuThrottle();
    CpuThrottle(const CpuThrottle&) = delete;
    CpuThrottle& operator=(const CpuThrottle&) = delete;

    bool ok() const { return !group_.empty(); }

    // Moves process pid with all its threads into the group.
    bool Add(pid_t pid);
    // At most quotaUs of processor time in each periodUs, all threads together. The kernel takes
    // quotaUs >= 1000 and periodUs in [1000, 1000000].
    bool Limit(int quotaUs, int periodUs);
    // No cap.
    bool Unlimit();
    // SIGSTOP / SIGCONT to every process added: no processor time at all until Continue.
    bool Stop();
    bool Continue();

    std::string error;  // the last failure's message

private:
    bool WriteFile(const std::string& file, const std::string& value);

    std::string root_;   // the controller's root group
    std::string group_;  // ours, under root_; empty when none could be made
    bool v2_ = false;
    bool stopped_ = false;
    std::vector<pid_t> pids_;
};
