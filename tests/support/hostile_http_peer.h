// A hostile web server for the download tests (tests/e2e/peers/hostile_http.py): on a loopback
// port the system picks, over plain HTTP or over TLS with a certificate of the test CA, it
// answers every request with header lines without end ("headers"), a header line every 200 ms
// ("slow-headers"), a body that drips a byte every 200 ms ("drip"), or a chunked body whose next
// chunk size line ("size-drip") or trailer ("trailer-drip") comes a byte every 50 ms after a
// first chunk. Its log tells when a client closed its connection and how many bytes it had been
// sent by then.
//
//   HostileHttpPeer web(scratch, "headers");
//   ASSERT_TRUE(web.Start(scratch.File("cert.pem"), scratch.File("key.pem"))) << web.error;
//   ... load web.Url("/pb/a.csv") ...
//   ASSERT_TRUE(web.WaitClosed(10000));
#pragma once

#include <cstdint>
#include <string>

#include "peer_runner.h"

class HostileHttpPeer {
public:
    HostileHttpPeer(const ScratchDir& dir, std::string mode);
    // Plain HTTP when certPath is empty, else TLS with that certificate and key. Waits (bounded)
    // until the port is known. false with error set.
    bool Start(const std::string& certPath = std::string(),
               const std::string& keyPath = std::string());
    std::string Url(const std::string& path) const;
    // A request arrived / a client closed its connection (bounded waits on the log).
    bool WaitRequest(int timeoutMs) { return runner.WaitForLog("request ", timeoutMs); }
    bool WaitClosed(int timeoutMs) { return runner.WaitForLog("closed ", timeoutMs); }
    // [bytes] sent on the first closed connection; -1 before it closed.
    long long SentBeforeClose() const;

    uint16_t port = 0;
    bool tls = false;
    PeerRunner runner;
    std::string error;

private:
    const ScratchDir& dir_;
    std::string mode_;
};
