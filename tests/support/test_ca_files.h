// A throw-away test CA and a server certificate for IP 127.0.0.1 signed by it, made by openssl in
// a test's scratch directory: ca.pem (the CA to trust, see test_ca.h), cert.pem and key.pem (the
// server's, EC keys). Used by NginxPeer and by the python stub servers alike:
//
//   ScratchDir t;
//   std::string error;
//   ASSERT_TRUE(MakeTestCertificates(t, &error)) << error;
//   // t.File(kTestCaFile), t.File(kTestCertFile), t.File(kTestKeyFile)
#pragma once

#include <string>

#include "peer_runner.h"

inline constexpr const char* kTestCaFile = "ca.pem";
inline constexpr const char* kTestCertFile = "cert.pem";
inline constexpr const char* kTestKeyFile = "key.pem";

// Makes the three files in dir (again when called again). False with *error set when openssl
// fails or a file cannot be written.
bool MakeTestCertificates(const ScratchDir& dir, std::string* error);
