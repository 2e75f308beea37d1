// sipp runs for the host's end-to-end tests: a scenario from tests/e2e/peers/sipp with its
// marks replaced, started through PeerRunner on a free port of 127.0.0.1 over UDP.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <vector>

#include "free_port.h"
#include "peer_runner.h"

// One sipp run of scenario (marks replaced) against target (empty: sipp waits as a server);
// exits by itself after its calls. With traceMessages its messages go to <name>-msg.log.
struct SippRun {
    SippRun(const ScratchDir& d, std::string n) : dir(d), name(std::move(n)) {}

    bool Start(const std::string& scenario,
               const std::map<std::string, std::string>& marks,
               const std::string& target,
               const std::vector<std::string>& extra)
    {
        std::string text = ReadText(std::string(LIVE_PEERS_DIR) + "/sipp/" + scenario);
        if (text.empty()) {
            error = "scenario missing: " + scenario;
            return false;
        }
        for (const auto& kv : marks)
            for (size_t at; (at = text.find(kv.first)) != std::string::npos;)
                text.replace(at, kv.first.size(), kv.second);
        if (!dir.Write(name + ".xml", text)) {
            error = "cannot write the scenario";
            return false;
        }
        port = PickFreePort(SOCK_DGRAM);
        std::vector<std::string> argv = {"sipp",
                                         "-sf",
                                         dir.File(name + ".xml"),
                                         "-i",
                                         "127.0.0.1",
                                         "-p",
                                         std::to_string(port),
                                         "-t",
                                         "u1",
                                         "-nostdin",
                                         "-trace_err",
                                         "-error_file",
                                         dir.File(name + "-err.log"),
                                         "-trace_stat",
                                         "-stf",
                                         dir.File(name + "-stat.csv")};
        if (!target.empty())
            argv.insert(argv.begin() + 1, target);
        if (traceMessages)
            argv.insert(argv.end(), {"-trace_msg", "-message_file", dir.File(name + "-msg.log")});
        argv.insert(argv.end(), extra.begin(), extra.end());
        peer = std::make_unique<PeerRunner>("sipp " + name, dir.File(name + ".log"));
        if (!peer->Start(argv)) {
            error = peer->error;
            return false;
        }
        return true;
    }

    // Waits for sipp's exit (a hang guard, not a speed check); true when every call passed.
    bool Passed(int boundMs)
    {
        if (!peer->WaitForExit(boundMs)) {
            peer->Stop(3000);
            error = "sipp " + name + " did not finish";
            return false;
        }
        const int st = peer->exitStatus();
        if (WIFEXITED(st) && WEXITSTATUS(st) == 0)
            return true;
        error = "sipp " + name + " exit status " +
                std::to_string(WIFEXITED(st) ? WEXITSTATUS(st) : -1) + "\nerrors:\n" +
                ReadText(dir.File(name + "-err.log")).substr(0, 4000);
        return false;
    }

    const ScratchDir& dir;
    std::string name;
    std::unique_ptr<PeerRunner> peer;
    std::string error;
    bool traceMessages = false;
    uint16_t port = 0;  // sipp's own SIP port
};

// The messages sipp traced so far.
inline std::string SippMessages(const ScratchDir& dir, const std::string& name)
{
    return ReadText(dir.File(name + "-msg.log"));
}
