// The cpu cgroup the starved-peer tests need, found in a scratch tree laid out as the machine's
// cgroup file system: cgroup v1's cpu hierarchy, or cgroup v2 with cpu among the controllers its
// root hands to child groups. A v2 root that hands only cpuset (whose name begins with "cpu") is
// refused at once, naming what to enable.
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "cpu_throttle.h"
#include "peer_runner.h"

namespace cpu_throttle_test {

namespace {

TEST(CpuThrottle, FindsTheCpuControllerAndNamesWhatToEnableWithoutIt)
{
    const struct {
        const char* name;
        const char* subtreeControl;  // v2: cgroup.subtree_control (with cgroup.procs); null: none
        bool v1;                     // cpu/cpu.cfs_quota_us
        const char* group;           // where the group is made; null: none is, and error says
        const char* error;           // a part of error
    } cases[] = {
        {"v1", nullptr, true, "cpu/orvacast-test-", ""},
        {"v2_cpu", "cpuset cpu io memory\n", false, "orvacast-test-", ""},
        {"v2_cpu_alone", "cpu", false, "orvacast-test-", ""},
        {"v2_cpuset_only", "cpuset io memory\n", false, nullptr, "`echo +cpu > "},
        {"v2_none", "", false, nullptr, "`echo +cpu > "},
        {"no_cgroup", nullptr, false, nullptr, "needs root"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir root;
        ASSERT_TRUE(root.ok()) << root.error;
        if (c.subtreeControl != nullptr) {
            ASSERT_TRUE(root.Write("cgroup.subtree_control", c.subtreeControl));
            ASSERT_TRUE(root.Write("cgroup.procs", ""));
        }
        if (c.v1) {
            ASSERT_EQ(0, ::mkdir(root.File("cpu").c_str(), 0755));
            ASSERT_TRUE(root.Write("cpu/cpu.cfs_quota_us", "-1\n"));
        }
        std::string made;
        {
            CpuThrottle throttle("t", root.path());
            EXPECT_EQ(c.group != nullptr, throttle.ok()) << throttle.error;
            EXPECT_NE(std::string::npos, throttle.error.find(c.error)) << throttle.error;
            if (c.group != nullptr) {
                made = root.File(std::string(c.group) + std::to_string(::getpid()) + "-t");
                struct stat st {};
                EXPECT_EQ(0, ::stat(made.c_str(), &st)) << made;
            }
        }
        // The group goes with the throttle.
        struct stat st {};
        if (!made.empty())
            EXPECT_NE(0, ::stat(made.c_str(), &st)) << made;
    }
}

}  // namespace

}  // namespace cpu_throttle_test
