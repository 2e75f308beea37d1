// The test CA and server certificate: openssl in the scratch directory.
#include "test_ca_files.h"

#include <vector>

// Builds a two-level chain by running openssl three times: a self-signed CA, a server key with its
// signing request, and the server certificate that the CA signs from that request. Each step reads
// files left by earlier ones, so the order is fixed and the first failure ends the run. On failure
// the reason goes to *error, which must point to a string; on success it is left untouched.
bool MakeTestCertificates(const ScratchDir& dir, std::string* error)
{
    // EC keys: made at once, where RSA keys take a noticeable while on a busy machine.
    const std::vector<std::vector<std::string>> steps = {
        {"openssl",
         "req",
         "-x509",
         "-newkey",
         "ec",
         "-pkeyopt",
         "ec_paramgen_curve:prime256v1",
         "-nodes",
         "-days",
         "2",
         "-subj",
         "/CN=Orvacast test CA",
         "-addext",
         "basicConstraints=critical,CA:TRUE",
         "-addext",
         "keyUsage=critical,keyCertSign,cRLSign",
         "-keyout",
         dir.File("ca.key"),
         "-out",
         dir.File(kTestCaFile)},
        {"openssl",
         "req",
         "-newkey",
         "ec",
         "-pkeyopt",
         "ec_paramgen_curve:prime256v1",
         "-nodes",
         "-subj",
         "/CN=127.0.0.1",
         "-keyout",
         dir.File(kTestKeyFile),
         "-out",
         dir.File("server.csr")},
        {"openssl",
         "x509",
         "-req",
         "-in",
         dir.File("server.csr"),
         "-CA",
         dir.File(kTestCaFile),
         "-CAkey",
         dir.File("ca.key"),
         "-CAcreateserial",
         "-days",
         "2",
         "-extfile",
         dir.File("server.ext"),
         "-out",
         dir.File(kTestCertFile)},
    };
    if (!dir.Write("server.ext",
                   "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                   "keyUsage=critical,digitalSignature,keyEncipherment\n"
                   "extendedKeyUsage=serverAuth\n")) {
        *error = "cannot write " + dir.File("server.ext");
        return false;
    }
    std::string log;
    for (const auto& argv : steps) {
        // argv[1] is the openssl subcommand, so a failed signing step reads "openssl x509 failed:
        // " followed by the log.
        if (!RunToExit(dir, argv, &log)) {
            *error = "openssl " + argv[1] + " failed: " + log;
            return false;
        }
    }
    return true;
}
