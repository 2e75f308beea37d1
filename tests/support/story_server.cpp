// The story-transfer stub's runner. Test thread only.
#include "story_server.h"

#include <sys/socket.h>

#include "free_port.h"
#include "test_ca_files.h"

// Runs the python stub as a child process and takes its log as the sign that it is ready. Start
// draws a port, launches the stub on it and waits for "listening"; port and error carry the
// outcome to the test. The scratch directory is kept by reference, so it must outlive this object,
// and Start only passes on the paths of the certificate and key in it.
StoryServer::StoryServer(const ScratchDir& dir)
    : runner("story stub", dir.File("stub.log")), dir_(dir)
{}

bool StoryServer::Start(const std::string& python,
                        const std::string& outDir,
                        const std::string& password,
                        const std::string& userAgent)
{
    const std::string script = TEST_SUPPORT_PEERS_DIR "/story_transfer_stub.py";
    const bool started = RetryWhilePortTaken(
        [&] {
            // Drawn afresh on each attempt and kept in the member, so after a success port is the
            // one the stub was started with.
            port = PickFreePort(SOCK_STREAM);
            if (port == 0)
                return false;
            // An attempt that started a child but never saw "listening" can leave it running; it
            // is ended before the runner takes the next one.
            runner.Stop();
            return runner.Start({python,
                                 script,
                                 std::to_string(port),
                                 dir_.File(kTestCertFile),
                                 dir_.File(kTestKeyFile),
                                 outDir,
                                 password,
                                 userAgent}) &&
                   runner.WaitForLog("listening", kPeerReadyBoundMs);
        },
        [&] { return runner.Log(); });
    if (!started)
        error = runner.error + runner.Log();
    return started;
}
