// The hostile web server's runner. Test thread only.
#include "hostile_http_peer.h"

#include <chrono>
#include <cstdio>
#include <thread>

HostileHttpPeer::HostileHttpPeer(const ScratchDir& dir, std::string mode)
    : runner("hostile_http " + mode, dir.File("hostile_http_" + mode + ".log")), dir_(dir),
      mode_(std::move(mode))
{}

bool HostileHttpPeer::Start(const std::string& certPath, const std::string& keyPath)
{
    tls = !certPath.empty();
    const std::string portFile = dir_.File("hostile_http_" + mode_ + ".port");
    std::remove(portFile.c_str());  // of an earlier server of the same mode
    std::vector<std::string> argv = {
        "python3", TEST_SUPPORT_PEERS_DIR "/hostile_http.py", mode_, portFile};
    if (tls) {
        argv.push_back(certPath);
        argv.push_back(keyPath);
    }
    if (!runner.Start(argv)) {
        error = runner.error;
        return false;
    }
    // A python start on a busy machine takes seconds: the wait ends early when the script died.
    for (int waited = 0; waited < 60000; waited += 20) {
        const std::string text = ReadText(portFile);
        if (!text.empty()) {
            port = uint16_t(std::stoi(text));
            return true;
        }
        if (!runner.Running()) {
            error = "hostile_http.py ended: " + runner.Log();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    error = "hostile_http.py wrote no port within 60 s";
    return false;
}

std::string HostileHttpPeer::Url(const std::string& path) const
{
    return std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port) + path;
}

long long HostileHttpPeer::SentBeforeClose() const
{
    const std::string log = runner.Log();
    const size_t at = log.find("closed ");
    return at == std::string::npos ? -1 : std::stoll(log.substr(at + 7));
}
