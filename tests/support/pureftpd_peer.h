// A real pure-ftpd for the tests, in the test's scratch directory:
// - one virtual user (user, password) in dir/pureftpd.passwd, compiled by "pure-pw mkdb" into
//   dir/pureftpd.pdb (the system-wide database is never touched), whose home dir/ftphome
//   belongs to nobody. Its password is a SHA-512 crypt hash: pure-pw's own argon2id costs
//   seconds at every login. pure-ftpd still waits about 3 s before it refuses a wrong password;
// - the control port and a passive range of kPassivePorts picked free on 127.0.0.1; pure-ftpd
//   runs in the foreground as a child, anonymous logins off, and is stopped by its PID.
// Files arrive in Home(); Url("/a/b.bin") -> "ftp://127.0.0.1:<port>/a/b.bin".
//
//   ScratchDir t;
//   PureFtpdPeer ftp(t);
//   ASSERT_TRUE(ftp.Start()) << ftp.error;
#pragma once

#include <cstdint>
#include <string>

#include "peer_runner.h"

class PureFtpdPeer {
public:
    static constexpr int kPassivePorts = 8;

    explicit PureFtpdPeer(const ScratchDir& dir);
    // Makes the home and the user (once), picks the ports (again, when pure-ftpd lost one to
    // another program) and waits until the control port accepts. false with error set.
    bool Start();
    bool Stop(int timeoutMs = 30000) { return runner.Stop(timeoutMs); }

    std::string Url(const std::string& path) const;
    std::string Home() const { return dir_.File("ftphome"); }
    // A folder below the home that the server may write into; false when it cannot be made.
    bool MakeFolder(const std::string& relative) const;

    std::string user = "ftptest";
    std::string password = "pw+x";
    uint16_t port = 0;
    uint16_t passiveFirst = 0;
    PeerRunner runner;
    std::string error;

private:
    bool MakeUser();
    const ScratchDir& dir_;
    bool userMade_ = false;
};
