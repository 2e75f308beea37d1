// The unprivileged step: it runs as an ordinary user whoever runs the test, so a folder its user
// made read-only refuses it; the tree it was given is its own; a hung or crashed step is reported.
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "peer_runner.h"
#include "unprivileged.h"

namespace unprivileged_test {

namespace {

mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(Unprivileged, StepRunsAsAnOrdinaryUserThatAReadOnlyFolderRefuses)
{
    ScratchDir t;
    ASSERT_TRUE(t.ok()) << t.error;
    const std::string inner = t.File("inner"), locked = t.File("inner/locked");
    ASSERT_EQ(0, mkdir(inner.c_str(), 0700));
    ASSERT_EQ(0, mkdir(locked.c_str(), 0700));
    const StepUser user = UnprivilegedUser();
    {
        // The scratch folder above (0700) must let the step user through while the tree is given.
        UnprivilegedTree tree(inner);
        ASSERT_TRUE(tree.ok());
        std::string out;
        ASSERT_TRUE(RunUnprivileged(
            [&] {
                std::string r = "uid " + std::to_string(geteuid());
                if (user.dropped)
                    r += " groups " + std::to_string(getgroups(0, nullptr));
                const int own = open((inner + "/own").c_str(), O_WRONLY | O_CREAT, 0600);
                r += own >= 0 ? " own written" : " own refused";
                if (own >= 0)
                    close(own);
                chmod(locked.c_str(), 0500);
                const int lockedFd = open((locked + "/x").c_str(), O_WRONLY | O_CREAT, 0600);
                r += lockedFd < 0 && errno == EACCES ? " locked refused" : " locked written";
                return r;
            },
            &out));
        EXPECT_NE(0u, user.uid);
        EXPECT_EQ("uid " + std::to_string(user.uid) + (user.dropped ? " groups 0" : "") +
                      " own written locked refused",
                  out);

        // A command runs as the same user.
        std::string id;
        ASSERT_TRUE(RunToExit(t, AsUnprivileged({"id", "-u"}), &id)) << id;
        EXPECT_EQ(std::to_string(user.uid) + "\n", id);
    }
    EXPECT_EQ(0700u, ModeOf(t.path()));
}

TEST(Unprivileged, HungOrCrashedStepIsReported)
{
    std::string out;
    const testing::AssertionResult hung = RunUnprivileged(
        [] {
            pause();
            return std::string();
        },
        &out,
        200);
    EXPECT_FALSE(hung);
    EXPECT_NE(std::string(hung.message()).find("did not end within 200 ms"), std::string::npos);
    const testing::AssertionResult crashed = RunUnprivileged(
        [] {
            raise(SIGABRT);
            return std::string();
        },
        &out);
    EXPECT_FALSE(crashed);
    EXPECT_NE(std::string(crashed.message()).find("ended by signal 6"), std::string::npos);
}

}  // namespace

}  // namespace unprivileged_test
