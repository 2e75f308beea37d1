// Steps that must run as an ordinary user. Root writes into read-only folders and passes every
// permission check, so a case about a folder its user cannot write would test nothing as root
// (and CI runs as root). Such a step runs as nobody:nogroup when the test runs as root, and as
// the test's own user otherwise: the case is the same either way.
//
//   ScratchDir t;
//   UnprivilegedTree tree(t.path());              // the step user owns the tree
//   ASSERT_TRUE(tree.ok());
//   // a command:
//   ASSERT_TRUE(p.Start(AsUnprivileged({ORVACAST_BINARY}), env)) << p.error;
//   // or a callback in a forked child, which hands back a text:
//   std::string out;
//   ASSERT_TRUE(RunUnprivileged([&] { return Step(); }, &out));
#pragma once

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/types.h>
#include <vector>

// The user a step runs as: nobody:nogroup when the test runs as root, the test's own user
// otherwise.
struct StepUser {
    uid_t uid;
    gid_t gid;
    bool dropped;  // the test runs as root, the step as nobody
};
StepUser UnprivilegedUser();

// For the life of the object, the step user owns the tree at path and can reach it. As root,
// the tree is chowned to nobody:nogroup, and a folder above it that nobody cannot pass gets the
// search bit for others until the object goes. Nothing changes for a non-root user.
class UnprivilegedTree {
public:
    explicit UnprivilegedTree(const std::string& path);
    ~UnprivilegedTree();
    UnprivilegedTree(const UnprivilegedTree&) = delete;
    UnprivilegedTree& operator=(const UnprivilegedTree&) = delete;

    // Failure naming what could not be changed.
    testing::AssertionResult ok() const;

private:
    std::string error_;
    std::vector<std::pair<std::string, unsigned>> opened_;  // folders given o+x, old modes
};

// argv run as the step user: behind `setpriv --reuid=nobody --regid=nogroup --clear-groups`
// when the test runs as root, unchanged otherwise. For PeerRunner::Start and RunToExit.
std::vector<std::string> AsUnprivileged(const std::vector<std::string>& argv);

// Runs step in a forked child as the step user (groups cleared, group then user id dropped) and
// hands back the text step returned through a pipe. Failure when the child could not drop its
// privileges, did not end normally or did not end within timeoutMs (then it is killed). The
// child ends with _exit: it runs no destructors, and gtest assertions in it are not counted, so
// the step reports through its text and the test asserts on that.
testing::AssertionResult RunUnprivileged(const std::function<std::string()>& step,
                                         std::string* result,
                                         int timeoutMs = 60000);
