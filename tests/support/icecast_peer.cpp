// IcecastPeer: the configuration from the template, the directories icecast needs when it drops
// root, and a start that picks its ports again once.
#include "icecast_peer.h"

#include <arpa/inet.h>
#include <filesystem>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "free_port.h"

namespace {

void ReplaceAll(std::string* s, const std::string& from, const std::string& to)
{
    for (size_t at = s->find(from); at != std::string::npos; at = s->find(from, at + to.size()))
        s->replace(at, from.size(), to);
}

}  // namespace

IcecastPeer::IcecastPeer(const ScratchDir& dir, std::string templatePath)
    : runner("icecast2", dir.File("ice.log")), dir_(dir), template_(std::move(templatePath))
{}

// Writes the configuration for the ports and prepares the directories icecast needs when it
// drops root: the scratch directory traversable, its log directory owned by icecast2.
bool IcecastPeer::Prepare()
{
    std::string xml = ReadText(template_);
    if (xml.empty()) {
        error = "cannot read " + template_;
        return false;
    }
    ReplaceAll(&xml, "@HTTP_PORT@", std::to_string(http));
    ReplaceAll(&xml, "@ICY_PORT@", std::to_string(icy));
    ReplaceAll(&xml, "@T@", dir_.path());
    const bool root = geteuid() == 0;
    ReplaceAll(&xml,
               "@CHANGEOWNER@",
               root ? "<changeowner><user>icecast2</user><group>icecast</group></changeowner>"
                    : "");
    std::filesystem::remove_all(dir_.File("icelog"));
    if (!dir_.Write("icecast.xml", xml)) {
        error = "cannot write " + dir_.File("icecast.xml");
        return false;
    }
    if (chmod(dir_.path().c_str(), 0755) != 0 || mkdir(dir_.File("icelog").c_str(), 0755) != 0) {
        error = "cannot prepare " + dir_.path();
        return false;
    }
    if (root) {
        const passwd* user = getpwnam("icecast2");
        const group* grp = getgrnam("icecast");
        if (user == nullptr || grp == nullptr) {
            error = "user icecast2 or group icecast missing: install icecast2 (TESTING.md §1)";
            return false;
        }
        if (chown(dir_.File("icelog").c_str(), user->pw_uid, grp->gr_gid) != 0) {
            error = "cannot hand " + dir_.File("icelog") + " to icecast2";
            return false;
        }
    }
    return true;
}

bool IcecastPeer::Start()
{
    // A port picked free can be taken before icecast binds it: pick again once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        http = PickFreePort(SOCK_STREAM);
        icy = PickFreePortPair(SOCK_STREAM);  // the ICY socket also takes icy + 1
        while (icy != 0 && (icy == http || icy + 1 == http))
            icy = PickFreePortPair(SOCK_STREAM);
        if (http == 0 || icy == 0) {
            error = "no free port";
            return false;
        }
        if (!Prepare())
            return false;
        if (!runner.Start({"icecast2", "-c", dir_.File("icecast.xml")})) {
            error = runner.error;
            return false;
        }
        // icecast binds every listen socket before it serves and exits when one bind fails. A
        // port answering is not enough: another program (a second test run on this machine) may
        // hold it while our icecast has already gone. So all three answer and icecast still runs.
        if (runner.WaitForPort(SOCK_STREAM, "127.0.0.1", http, 10000) &&
            runner.WaitForPort(SOCK_STREAM, "127.0.0.1", icy, 10000) &&
            runner.WaitForPort(SOCK_STREAM, "127.0.0.1", static_cast<uint16_t>(icy + 1), 10000) &&
            runner.Running())
            return true;
        if (attempt > 0 || runner.Running()) {  // not a lost bind: icecast is still there
            error = runner.error;
            return false;
        }
    }
    return false;
}

std::string HttpGet(uint16_t port, const std::string& path)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &sa.sin_addr);
    timeval tv{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::string response;
    if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) {
        const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
            char buf[4096];
            ssize_t n;
            while ((n = recv(fd, buf, sizeof buf, 0)) > 0)
                response.append(buf, static_cast<size_t>(n));
        }
    }
    close(fd);
    return response;
}
