// NginxPeer: the test CA and server certificate, the configuration from the template and a
// start that picks its ports again when another program took one.
#include "nginx_peer.h"

#include <filesystem>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

#include "free_port.h"
#include "test_ca_files.h"

namespace {

// Replaces each key wherever it occurs. The search resumes behind the inserted value, so a value
// containing its own key cannot loop forever; keys later in the map are still replaced inside it.
// Keys must not be empty.
std::string Filled(std::string text, const std::vector<std::pair<std::string, std::string>>& map)
{
    for (const auto& [key, value] : map) {
        size_t at = 0;
        while ((at = text.find(key, at)) != std::string::npos) {
            text.replace(at, key.size(), value);
            at += value.size();
        }
    }
    return text;
}

}  // namespace

// Only a reference to dir is kept, so the scratch directory must outlive this object.
NginxPeer::NginxPeer(const ScratchDir& dir, std::string templatePath)
    : runner("nginx", dir.File("nginx.log")), dir_(dir), template_(std::move(templatePath))
{}

bool NginxPeer::MakeCertificates()
{
    // Once this has succeeded, later changes to user or password no longer reach htpasswd.
    if (certificates_)
        return true;
    if (!MakeTestCertificates(dir_, &error))
        return false;
    std::string log;
    if (!RunToExit(dir_, {"openssl", "passwd", "-apr1", password}, &log)) {
        error = "openssl passwd failed: " + log;
        return false;
    }
    // Keeps the first line of openssl's output, without its line end, as the hash.
    const std::string hash = log.substr(0, log.find_first_of("\r\n"));
    if (hash.empty() || !dir_.Write("htpasswd", user + ":" + hash + "\n")) {
        error = "cannot write " + dir_.File("htpasswd");
        return false;
    }
    std::error_code ec;
    for (const char* sub : {"www", "ngx"})
        std::filesystem::create_directories(dir_.File(sub), ec);
    // Set only at the end, so after a failure the next Start goes through all the steps again.
    certificates_ = true;
    return true;
}

bool NginxPeer::WriteConfig(const std::string& locations)
{
    const std::string conf = ReadText(template_);
    // An empty template counts as unreadable.
    if (conf.empty()) {
        error = "cannot read " + template_;
        return false;
    }
    const std::vector<std::pair<std::string, std::string>> map = {
        {"@HTTP_PORT@", std::to_string(http)},
        {"@HTTPS_PORT@", std::to_string(https)},
        {"@T@", dir_.path()},
        // As root the workers would run as nobody, who cannot enter the 0700 scratch folder.
        {"@USER@", geteuid() == 0 ? "user root;" : ""},
    };
    // Both files get the current port numbers, so the ports must be picked before this runs.
    if (!dir_.Write("nginx.conf", Filled(conf, map)) ||
        !dir_.Write("locations.conf", Filled(locations, map))) {
        error = "cannot write the configuration into " + dir_.path();
        return false;
    }
    return true;
}

bool NginxPeer::Start(const std::string& locations)
{
    if (!MakeCertificates())
        return false;
    // One attempt. It picks new ports and rewrites the configuration each time, because the port
    // numbers stand in the files nginx reads.
    const auto start = [&] {
        http = PickFreePort(SOCK_STREAM);
        https = PickFreePort(SOCK_STREAM);
        if (http == 0 || https == 0) {
            error = "no free port";
            return false;
        }
        if (!WriteConfig(locations))
            return false;
        // With "daemon off" nginx stays in the foreground as the process the runner started, so
        // stopping the runner stops the server; otherwise nginx would fork and that process would
        // exit.
        if (!runner.Start({"nginx",
                           "-p",
                           dir_.path() + "/",
                           "-e",
                           "stderr",
                           "-c",
                           dir_.File("nginx.conf"),
                           "-g",
                           "daemon off;"}))
            return false;
        if (runner.WaitForPort(SOCK_STREAM, "127.0.0.1", http, kPeerReadyBoundMs) &&
            runner.WaitForPort(SOCK_STREAM, "127.0.0.1", https, kPeerReadyBoundMs))
            return true;
        error = "nginx did not listen: " + runner.Log();
        // Ends the failed nginx before another attempt starts one with the same files.
        runner.Stop(5000);
        return false;
    };
    const bool started = RetryWhilePortTaken(start, [this] { return runner.Log(); });
    // A failed runner.Start leaves error untouched, so the runner's own text is used. After a
    // retry error may hold an earlier attempt's text even on success: go by the return value.
    if (!started && error.empty())
        error = runner.error;
    return started;
}

bool NginxPeer::Serve(const std::string& path, const std::string& bytes) const
{
    // The path must begin with a slash. It is cut off here because joining an absolute path would
    // discard the www folder: "/pb/a.csv" becomes www/pb/a.csv.
    const std::filesystem::path file = std::filesystem::path(dir_.File("www")) / path.substr(1);
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    return dir_.Write("www" + path, bytes);
}

std::string NginxPeer::Url(bool tls, const std::string& path) const
{
    // The ports are 0 until Start has picked them, and a new Start may change them, so build URLs
    // afterwards.
    return std::string(tls ? "https" : "http") +
           "://127.0.0.1:" + std::to_string(tls ? https : http) + path;
}

std::vector<std::string> NginxPeer::AccessLog() const
{
    std::vector<std::string> lines;
    // Reads the whole file afresh on each call. nginx logs a request when it finishes, so a client
    // may have its answer shortly before the line appears.
    std::istringstream in(ReadText(dir_.File("access.log")));
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}
