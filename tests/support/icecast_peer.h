// A real icecast2 for the tests: started from the checked-in template (tests/e2e/peers/
// icecast.xml.in) on free loopback ports in the test's scratch directory, ready when it listens
// on all its ports itself and answers on its HTTP port. Its source password is "sourcepw"; its
// ICY socket listens on icy + 1 with the mount "/sc.mp3".
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "peer_runner.h"

class IcecastPeer {
public:
    // templatePath: icecast.xml.in; the log goes to dir's "ice.log".
    IcecastPeer(const ScratchDir& dir, std::string templatePath);
    // Picks the ports (again, up to three times in all, when another program holds one), starts
    // icecast and waits until it listens on all of them itself and answers. false with error set.
    bool Start();
    // One start on the given ports (the ICY socket takes icy + 1 as well): true when icecast
    // runs, listens on all of them itself and answers; false with error set, icecast stopped.
    bool StartOn(uint16_t httpPort, uint16_t icyPort);
    bool Stop(int timeoutMs = 30000) { return runner.Stop(timeoutMs); }

    uint16_t http = 0;
    uint16_t icy = 0;  // the ICY socket takes icy + 1 as well
    PeerRunner runner;
    std::string error;

private:
    bool Prepare();
    // Asks port for the status page until icecast answers (true), exits or until passes.
    bool AnswersUntil(uint16_t port, std::chrono::steady_clock::time_point until);
    // Stops an icecast that is not ready, once its start-up is done.
    void Discard();
    bool lostPort_ = false;  // the last start found a port held by another program
    const ScratchDir& dir_;
    std::string template_;
};

// One plain HTTP/1.0 GET on 127.0.0.1; the whole response, or "" when the connection fails.
std::string HttpGet(uint16_t port, const std::string& path);
