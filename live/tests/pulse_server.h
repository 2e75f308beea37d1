// A PulseAudio server of the test's own and parec on its null sink, for the tests that run audio
// back-ends against a real server. The server's script is tests/e2e/peers/pulse.pa.in (the null
// sink "nullsink" as the default sink, a 1 kHz sine source as the default source, the native
// protocol on <scratch>/pa/native), with @T@ replaced by the scratch folder. Every wait pumps the
// Qt event loop, against a bound that only catches a hang.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <QTest>

#include "peer_runner.h"

// Pumps events until done; false when the bound passes first.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        QTest::qWait(5);
    }
    return true;
}

// The threads of this process named name.
inline int ThreadsNamed(const std::string& name)
{
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string text;
        std::getline(comm, text);
        count += text == name ? 1 : 0;
    }
    return count;
}

inline long FileSize(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? long(st.st_size) : -1;
}

// The server's socket in the scratch folder.
inline std::string PulseSocket(const ScratchDir& dir)
{
    return dir.File("pa/native");
}

// Writes <scratch>/pulse.pa (the template, then `extra` lines) and starts pulseaudio as *pulse
// with its home in <scratch>/pa; succeeds once the socket exists.
inline testing::AssertionResult
StartPulseServer(const ScratchDir& dir, PeerRunner* pulse, const std::string& extra = "")
{
    ::mkdir(dir.File("pa").c_str(), 0700);
    std::ifstream in(std::string(E2E_PEERS_DIR) + "/pulse.pa.in");
    if (!in.good())
        return testing::AssertionFailure() << "missing tests/e2e/peers/pulse.pa.in";
    std::stringstream text;
    text << in.rdbuf();
    std::string script = text.str();
    for (size_t at; (at = script.find("@T@")) != std::string::npos;)
        script.replace(at, 3, dir.path());
    if (!dir.Write("pulse.pa", script + extra))
        return testing::AssertionFailure() << "cannot write pulse.pa";
    const std::string home = dir.File("pa");
    if (!pulse->Start({"pulseaudio",
                       "-n",
                       "-F",
                       dir.File("pulse.pa"),
                       "--exit-idle-time=-1",
                       "--daemonize=no",
                       "--log-target=stderr"},
                      {"XDG_RUNTIME_DIR=" + home, "HOME=" + home}))
        return testing::AssertionFailure() << pulse->error;
    const std::string socket = PulseSocket(dir);
    PumpUntil([&] { return FileSize(socket) >= 0 || !pulse->Running(); }, kPeerReadyBoundMs);
    if (FileSize(socket) < 0)
        return testing::AssertionFailure() << "pulseaudio did not open its socket";
    return testing::AssertionSuccess();
}

// Runs pactl with args against the server of dir; it must exit with 0. It returns in tens of
// milliseconds, but a server that has just opened its socket on two busy cores took over 5 s
// once: 30 s only catches a hang. output (when given) receives what pactl printed.
inline testing::AssertionResult
RunPactl(const ScratchDir& dir, const std::vector<std::string>& args, std::string* output = nullptr)
{
    PeerRunner pactl("pactl", dir.File("pactl.log"));
    std::vector<std::string> argv = {"pactl"};
    argv.insert(argv.end(), args.begin(), args.end());
    if (!pactl.Start(argv, {"PULSE_SERVER=unix:" + PulseSocket(dir)}))
        return testing::AssertionFailure() << pactl.error;
    if (!pactl.WaitForExit(30000))
        return testing::AssertionFailure() << "pactl " << args[0] << " did not return";
    if (!WIFEXITED(pactl.exitStatus()) || WEXITSTATUS(pactl.exitStatus()) != 0)
        return testing::AssertionFailure() << "pactl " << args[0] << " failed: " << pactl.Log();
    if (output != nullptr)
        *output = pactl.Log();
    return testing::AssertionSuccess();
}

// Loads a module-pipe-source "pipe" that reads mono s16le at rate from fifo (the server makes the
// FIFO) and makes it the default source.
inline testing::AssertionResult
LoadPipeSource(const ScratchDir& dir, const std::string& fifo, int rate)
{
    testing::AssertionResult done = RunPactl(dir,
                                             {"load-module",
                                              "module-pipe-source",
                                              "source_name=pipe",
                                              "file=" + fifo,
                                              "format=s16le",
                                              "rate=" + std::to_string(rate),
                                              "channels=1"});
    if (done)
        done = RunPactl(dir, {"set-default-source", "pipe"});
    return done;
}

// Records the null sink's monitor with parec (48 kHz 16-bit stereo) into <scratch>/monitor.wav
// until more than `seconds` of it exist and alsoDone (when given) holds.
inline testing::AssertionResult RecordSinkMonitor(const ScratchDir& dir,
                                                  double seconds,
                                                  const std::function<bool()>& alsoDone = nullptr)
{
    const std::string monitor = dir.File("monitor.wav");
    ::unlink(monitor.c_str());  // an earlier recording's size must not count
    PeerRunner parec("parec", dir.File("parec.log"));
    if (!parec.Start({"parec",
                      "-d",
                      "nullsink.monitor",
                      "--rate=48000",
                      "--channels=2",
                      "--format=s16le",
                      "--file-format=wav",
                      monitor},
                     {"PULSE_SERVER=unix:" + PulseSocket(dir)}))
        return testing::AssertionFailure() << parec.error;
    const long bytes = long(seconds * 48000 * 4);
    const bool recorded = PumpUntil(
        [&] { return FileSize(monitor) > bytes && (alsoDone == nullptr || alsoDone()); }, 60000);
    const bool stopped = parec.Stop(30000);
    if (!recorded)
        return testing::AssertionFailure() << "monitor " << FileSize(monitor) << " bytes";
    if (!stopped)
        return testing::AssertionFailure() << parec.error;
    return testing::AssertionSuccess();
}
