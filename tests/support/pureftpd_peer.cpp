// PureFtpdPeer: the virtual user, the home owned by nobody and a start that picks its ports
// again when another program took one.
#include "pureftpd_peer.h"

#include <filesystem>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "free_port.h"

namespace {

// nobody's ids, for the home the server writes into as that user.
bool NobodyIds(uid_t* uid, gid_t* gid)
{
    const passwd* entry = getpwnam("nobody");
    if (entry == nullptr)
        return false;
    *uid = entry->pw_uid;
    *gid = entry->pw_gid;
    return true;
}

}  // namespace

PureFtpdPeer::PureFtpdPeer(const ScratchDir& dir)
    : runner("pure-ftpd", dir.File("pure-ftpd.log")), dir_(dir)
{}

bool PureFtpdPeer::MakeFolder(const std::string& relative) const
{
    uid_t uid = 0;
    gid_t gid = 0;
    if (!NobodyIds(&uid, &gid))
        return false;
    std::filesystem::path at(Home());
    std::error_code ec;
    for (const auto& part : std::filesystem::path(relative)) {
        at /= part;
        std::filesystem::create_directory(at, ec);
        if (ec || chown(at.c_str(), uid, gid) != 0)
            return false;
    }
    return true;
}

bool PureFtpdPeer::MakeUser()
{
    if (userMade_)
        return true;
    uid_t uid = 0;
    gid_t gid = 0;
    std::error_code ec;
    std::filesystem::create_directories(Home(), ec);
    if (ec || !NobodyIds(&uid, &gid) || chown(Home().c_str(), uid, gid) != 0) {
        error = "cannot give " + Home() + " to nobody (the tests run as root)";
        return false;
    }
    // pure-pw useradd hashes with argon2id at a cost that takes seconds of processor time at
    // every login; a SHA-512 crypt line, which pure-ftpd checks through crypt(), takes none.
    std::string hash;
    if (!RunToExit(dir_, {"openssl", "passwd", "-6", password}, &hash)) {
        error = "openssl passwd failed: " + hash;
        return false;
    }
    hash = hash.substr(0, hash.find_first_of("\r\n"));
    const std::string line = user + ":" + hash + ":" + std::to_string(uid) + ":" +
                             std::to_string(gid) + "::" + Home() + "/./::::::::::::\n";
    std::string log;
    if (hash.empty() || !dir_.Write("pureftpd.passwd", line) ||
        !RunToExit(
            dir_,
            {"pure-pw", "mkdb", dir_.File("pureftpd.pdb"), "-f", dir_.File("pureftpd.passwd")},
            &log)) {
        error = "pure-pw mkdb failed: " + log;
        return false;
    }
    userMade_ = true;
    return true;
}

bool PureFtpdPeer::Start()
{
    if (FindProgram("pure-ftpd").empty() || FindProgram("pure-pw").empty()) {
        error = MissingPeer("pure-ftpd");
        return false;
    }
    if (!MakeUser())
        return false;
    const auto start = [&] {
        port = PickFreePort(SOCK_STREAM);
        passiveFirst = PickFreePortRange(SOCK_STREAM, kPassivePorts);
        if (port == 0 || passiveFirst == 0) {
            error = "no free port";
            return false;
        }
        const std::string passive =
            std::to_string(passiveFirst) + ":" + std::to_string(passiveFirst + kPassivePorts - 1);
        if (!runner.Start({"pure-ftpd",
                           "-S",
                           "127.0.0.1," + std::to_string(port),
                           "-l",
                           "puredb:" + dir_.File("pureftpd.pdb"),
                           "-E",
                           "-A",
                           "-H",
                           "-4",
                           "-p",
                           passive,
                           "-P",
                           "127.0.0.1",
                           "-u",
                           "1"}))
            return false;
        if (runner.WaitForPort(SOCK_STREAM, "127.0.0.1", port, kPeerReadyBoundMs))
            return true;
        error = "pure-ftpd did not listen: " + runner.Log();
        runner.Stop(5000);
        return false;
    };
    const bool started = RetryWhilePortTaken(start, [this] { return runner.Log(); });
    if (!started && error.empty())
        error = runner.error;
    return started;
}

std::string PureFtpdPeer::Url(const std::string& path) const
{
    return "ftp://127.0.0.1:" + std::to_string(port) + path;
}
