// A real nginx for the tests, with TLS from a throw-away test CA:
// - the shared test CA (test_ca_files.h) makes, in the test's scratch directory, a CA (ca.pem)
//   and a server certificate for IP 127.0.0.1 signed by it (cert.pem, key.pem); openssl adds an
//   htpasswd entry for user:password made with "openssl passwd -apr1";
// - nginx runs from the checked-in template (tests/e2e/peers/nginx.conf.in) with a TLS listener
//   (https) and a plain one (http) on free loopback ports, serving dir/www. /pb/ asks for Basic
//   authorisation, /open/ does not. The test's own locations go into dir/locations.conf, with
//   @HTTP_PORT@, @HTTPS_PORT@ and @T@ filled in;
// - every request is a line of dir/access.log: remote user|user agent|request URI|status.
// Only the test's own process may trust ca.pem; nothing is installed system-wide.
//
//   ScratchDir t;
//   NginxPeer web(t, E2E_PEERS_DIR "/nginx.conf.in");
//   ASSERT_TRUE(web.Start("location = /pb/moved.csv { return 302 /open/a.csv; }")) << web.error;
//   web.Url(true, "/pb/a.csv")  ->  "https://127.0.0.1:<https>/pb/a.csv"
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "peer_runner.h"

class NginxPeer {
public:
    NginxPeer(const ScratchDir& dir, std::string templatePath);
    // Makes the certificates and the htpasswd file (once), writes the configuration with the
    // locations, picks the ports (again, when nginx lost one to another program) and waits until
    // both listeners accept. false with error set.
    bool Start(const std::string& locations = std::string());
    bool Stop(int timeoutMs = 30000) { return runner.Stop(timeoutMs); }

    // A file below www (folders made); false when it cannot be written.
    bool Serve(const std::string& path, const std::string& bytes) const;
    std::string Url(bool tls, const std::string& path) const;
    // The access log's lines so far.
    std::vector<std::string> AccessLog() const;
    std::string CaPath() const { return dir_.File("ca.pem"); }

    std::string user = "alice";
    std::string password = "secret";
    uint16_t http = 0;
    uint16_t https = 0;
    PeerRunner runner;
    std::string error;

private:
    bool MakeCertificates();
    bool WriteConfig(const std::string& locations);
    const ScratchDir& dir_;
    std::string template_;
    bool certificates_ = false;
};
