// The story-transfer stub (tests/e2e/peers/story_transfer_stub.py) on a loopback port picked
// free, TLS and plain http on the same port, with the test CA's server certificate in the scratch
// folder (MakeTestCertificates). It writes what arrives into an output folder and checks the
// password and the user agent it is given.
//
//   StoryServer stub(scratch);
//   ASSERT_TRUE(stub.Start(python, outDir, password, userAgent)) << stub.error;
//   ... send to 127.0.0.1:stub.port ...
//   EXPECT_TRUE(stub.runner.Stop(10000)) << stub.runner.error;
#pragma once

#include <cstdint>
#include <string>

#include "peer_runner.h"

class StoryServer {
public:
    // The stub's output goes to dir's "stub.log"; its certificate and key are dir's.
    explicit StoryServer(const ScratchDir& dir);

    // Starts the stub with python and waits (bounded) until it listens; a port another process
    // took first is picked again. false with error set (the stub's log included).
    bool Start(const std::string& python,
               const std::string& outDir,
               const std::string& password,
               const std::string& userAgent);

    uint16_t port = 0;
    PeerRunner runner;
    std::string error;

private:
    const ScratchDir& dir_;
};
