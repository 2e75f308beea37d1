// IcecastPeer: the configuration from the template, the directories icecast needs when it drops
// root, and a start that picks its ports again when another program holds one.
#include "icecast_peer.h"

#include <arpa/inet.h>
#include <chrono>
#include <filesystem>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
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

bool IcecastPeer::StartOn(uint16_t httpPort, uint16_t icyPort)
{
    http = httpPort;
    icy = icyPort;
    lostPort_ = false;
    if (!Prepare())
        return false;
    const size_t logStart = runner.Log().size();  // the log file is appended to on a restart
    if (!runner.Start({"icecast2", "-c", dir_.File("icecast.xml")})) {
        error = runner.error;
        return false;
    }
    // icecast binds its listen sockets when it starts and runs on without any it could not bind
    // (its log then says so), while another program's socket on that port still answers a
    // connect: the stream would go to that program. So it is ready when it listens on all three
    // ports itself and answers on its HTTP port: icecast takes SIGTERM only once its start-up is
    // done (a signal before that is overwritten when it marks itself running), and the first
    // answer comes after that mark.
    const uint16_t ports[] = {http, icy, static_cast<uint16_t>(icy + 1)};
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kPeerReadyBoundMs);
    for (;;) {
        std::string missing;
        for (const uint16_t port : ports) {
            if (!runner.Listens("127.0.0.1", port))
                missing += " " + std::to_string(port);
        }
        if (missing.empty()) {
            if (AnswersUntil(http, until))
                return true;
            error = "icecast2 does not answer on 127.0.0.1 port " + std::to_string(http);
            if (!runner.Running()) {
                // How it ended: a signal that no log line names (SIGKILL) shows here.
                const int st = runner.exitStatus();
                error += st == -1 ? " (icecast2 exited)"
                         : WIFSIGNALED(st)
                             ? " (icecast2 ended by signal " + std::to_string(WTERMSIG(st)) + ")"
                             : " (icecast2 exited with " + std::to_string(WEXITSTATUS(st)) + ")";
            }
            Discard();
            return false;
        }
        const bool running = runner.Running();
        lostPort_ =
            runner.Log().find("Could not create listener socket", logStart) != std::string::npos;
        if (!running || lostPort_ || std::chrono::steady_clock::now() > until) {
            error = "icecast2 does not listen on 127.0.0.1 port" + missing +
                    (lostPort_ ? ": another program holds it" : "") +
                    (running ? "" : " (icecast2 exited)");
            Discard();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool IcecastPeer::AnswersUntil(uint16_t port, std::chrono::steady_clock::time_point until)
{
    while (runner.Running()) {
        if (HttpGet(port, "/status-json.xsl").rfind("HTTP/", 0) == 0)
            return true;
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void IcecastPeer::Discard()
{
    // The stop's SIGTERM counts only once icecast's start-up is done, which its first answer
    // shows: on its HTTP port, or on the ICY port when another program holds the HTTP one. Its
    // log names a port it could not bind before it binds the next, so the one to ask may not
    // listen yet.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (runner.Running() && std::chrono::steady_clock::now() < until) {
        const uint16_t own = runner.Listens("127.0.0.1", http)  ? http
                             : runner.Listens("127.0.0.1", icy) ? icy
                                                                : 0;
        if (own != 0) {
            AnswersUntil(own, until);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    runner.Stop(5000);
}

bool IcecastPeer::Start()
{
    // A port picked free can be taken by another program before icecast binds it: pick again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const uint16_t httpPort = PickFreePort(SOCK_STREAM);
        uint16_t icyPort = PickFreePortPair(SOCK_STREAM);  // the ICY socket also takes icy + 1
        while (icyPort != 0 && (icyPort == httpPort || icyPort + 1 == httpPort))
            icyPort = PickFreePortPair(SOCK_STREAM);
        if (httpPort == 0 || icyPort == 0) {
            error = "no free port";
            return false;
        }
        if (StartOn(httpPort, icyPort))
            return true;
        if (!lostPort_)
            return false;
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
