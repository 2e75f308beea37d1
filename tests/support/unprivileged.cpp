/*
 * Lets a test run steps without root's rights: as an unprivileged user when the test is root, and
 * under its own ids otherwise. UnprivilegedUser makes that choice and the other parts ask it anew.
 * UnprivilegedTree hands over a folder and opens the way to it until it is destroyed, so it must
 * outlive the steps that use the folder. AsUnprivileged prefixes a command line, while
 * RunUnprivileged forks, drops the ids in the child and brings the callback's text back through a
 * pipe, with the exit code telling success from failure.
 */
#include "unprivileged.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <iostream>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t kNobody = 65534;  // Debian's nobody and nogroup, when the names are not known
constexpr gid_t kNogroup = 65534;

std::string Errno(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

// The permission bit that lets user u (of group g) search a folder with stat st.
mode_t SearchBitFor(const struct stat& st, const StepUser& u)
{
    // The kernel checks one class only: owner, else group, else others. A folder the step user
    // owns needs the owner bit, even if others may already search it.
    if (st.st_uid == u.uid)
        return S_IXUSR;
    if (st.st_gid == u.gid)
        return S_IXGRP;
    return S_IXOTH;
}

}  // namespace

StepUser UnprivilegedUser()
{
    if (geteuid() != 0)
        return {getuid(), getgid(), false};
    const passwd* pw = getpwnam("nobody");
    const group* gr = getgrnam("nogroup");
    return {pw != nullptr ? pw->pw_uid : kNobody, gr != nullptr ? gr->gr_gid : kNogroup, true};
}

UnprivilegedTree::UnprivilegedTree(const std::string& path)
{
    const StepUser u = UnprivilegedUser();
    if (!u.dropped)
        return;
    namespace fs = std::filesystem;
    std::error_code ec;
    // lchown changes a symbolic link itself, so a link in the tree does not hand over a target
    // outside it. The top folder is done here because the iterator below does not list it.
    if (lchown(path.c_str(), u.uid, u.gid) != 0) {
        error_ = Errno("chown " + path);
        return;
    }
    for (fs::recursive_directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        if (lchown(it->path().c_str(), u.uid, u.gid) != 0) {
            error_ = Errno("chown " + it->path().string());
            return;
        }
    }
    // An error also ends the walk, so only ec tells a failure from a finished tree.
    if (ec) {
        error_ = "walking " + path + ": " + ec.message();
        return;
    }
    // Every folder above must let the step user pass.
    fs::path top = fs::absolute(path).lexically_normal();
    // Without this step the parent of "a/b/" would be the tree itself, not the folder above it.
    if (!top.has_filename())
        top = top.parent_path();  // "a/b/" names b
    for (fs::path p = top.parent_path(); !p.empty(); p = p.parent_path()) {
        struct stat st;
        if (stat(p.c_str(), &st) != 0) {
            error_ = Errno("stat " + p.string());
            return;
        }
        const mode_t bit = SearchBitFor(st, u);
        if ((st.st_mode & bit) == 0) {
            if (chmod(p.c_str(), (st.st_mode & 07777) | bit) != 0) {
                error_ = Errno("chmod " + p.string());
                return;
            }
            // Recorded only once the chmod has worked, so the destructor touches only folders
            // changed here. A root-owned folder of mode 0700 becomes 0701 and is stored as 0700.
            opened_.emplace_back(p.string(), st.st_mode & 07777);
        }
        // The root folder is its own parent, so the loop would not end without this check.
        if (p == p.root_path())
            break;
    }
}

UnprivilegedTree::~UnprivilegedTree()
{
    // Old modes come back from the outermost folder inwards, also when the constructor stopped
    // halfway with an error. The ownership of the tree is not changed back.
    for (auto it = opened_.rbegin(); it != opened_.rend(); ++it)
        chmod(it->first.c_str(), it->second);
}

testing::AssertionResult UnprivilegedTree::ok() const
{
    if (!error_.empty())
        return testing::AssertionFailure() << "cannot give the tree to the step user: " << error_;
    return testing::AssertionSuccess();
}

std::vector<std::string> AsUnprivileged(const std::vector<std::string>& argv)
{
    const StepUser u = UnprivilegedUser();
    if (!u.dropped)
        return argv;
    std::vector<std::string> out{"setpriv",
                                 "--reuid=" + std::to_string(u.uid),
                                 "--regid=" + std::to_string(u.gid),
                                 "--clear-groups",
                                 "--"};
    out.insert(out.end(), argv.begin(), argv.end());
    return out;
}

testing::AssertionResult
RunUnprivileged(const std::function<std::string()>& step, std::string* result, int timeoutMs)
{
    const StepUser u = UnprivilegedUser();
    int fds[2];
    // Close-on-exec keeps a program started by the step from holding the write end open, which
    // would delay the end of file the parent waits for.
    if (pipe2(fds, O_CLOEXEC) != 0)
        return testing::AssertionFailure() << Errno("pipe");
    // Text still buffered at the fork would exist in both processes and could be printed twice.
    std::cout.flush();
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return testing::AssertionFailure() << Errno("fork");
    }
    if (pid == 0) {
        close(fds[0]);
        std::string out;
        // Exit codes: 0 for a finished step, 2 when the ids are not right, 3 when the step threw,
        // 4 when the pipe could not be written.
        int code = 0;
        // The user id goes last, since changing the groups needs the root rights it gives up.
        if (u.dropped && (setgroups(0, nullptr) != 0 || setgid(u.gid) != 0 || setuid(u.uid) != 0)) {
            out = Errno("cannot drop to uid " + std::to_string(u.uid));
            code = 2;
        } else if (getuid() != u.uid || geteuid() != u.uid || getegid() != u.gid ||
                   (u.dropped && setuid(0) == 0)) {
            // Also reached when setuid(0) succeeds after the drop, which means root could be
            // regained.
            out = "the step would not run as uid " + std::to_string(u.uid);
            code = 2;
        } else {
            // An exception must not leave the child's branch, or the child would unwind into its
            // copy of the test program.
            try {
                out = step();
            } catch (const std::exception& e) {
                out = std::string("the step threw: ") + e.what();
                code = 3;
            } catch (...) {
                out = "the step threw";
                code = 3;
            }
        }
        // A write may take only part of the text, so the loop goes on from what was accepted; an
        // interrupted write counts as zero bytes.
        for (size_t done = 0; done < out.size();) {
            const ssize_t n = write(fds[1], out.data() + done, out.size() - done);
            if (n <= 0 && errno != EINTR)
                _exit(4);
            done += n > 0 ? static_cast<size_t>(n) : 0;
        }
        _exit(code);
    }
    // While the parent held its own write end, read would not report the end of the child's
    // output.
    close(fds[1]);
    std::string out;
    bool timedOut = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The pipe is drained before waitpid, because a child with more text than the pipe holds
    // blocks until someone reads. The time left is worked out anew in each round, so interruptions
    // do not extend the limit.
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;  // the deadline check above ends the loop
        char buf[4096];
        const ssize_t n = read(fds[0], buf, sizeof(buf));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;  // the child closed the pipe
        out.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (timedOut)
        kill(pid, SIGKILL);
    int status = 0;
    // A killed child is waited for too, so no zombie stays behind. The timeout is reported before
    // the status is looked at, as the kill would otherwise show up as a signal.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut)
        return testing::AssertionFailure()
               << "the unprivileged step did not end within " << timeoutMs << " ms";
    if (!WIFEXITED(status))
        return testing::AssertionFailure()
               << "the unprivileged step ended by signal " << WTERMSIG(status);
    // On a nonzero code the pipe's text is the reason for the failure. *result is written only on
    // success.
    if (WEXITSTATUS(status) != 0)
        return testing::AssertionFailure()
               << "the unprivileged step failed (" << WEXITSTATUS(status) << "): " << out;
    *result = out;
    return testing::AssertionSuccess();
}
