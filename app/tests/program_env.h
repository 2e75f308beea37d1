// The program the process tests start, and its environment: the throw-away folders home,
// config, data, run and tmp of a scratch folder, the null audio device and the offscreen platform.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "peer_runner.h"

// The program the process tests start: ORVACAST_TEST_PROGRAM when it names one (CI points it at
// the optimised NDEBUG build users run, build/app/app/orvacast-vk), else this build's own
// (ORVACAST_BINARY, which every target including this header defines).
inline std::string ProgramPath()
{
    const char* chosen = std::getenv("ORVACAST_TEST_PROGRAM");
    return chosen != nullptr && *chosen != '\0' ? std::string(chosen)
                                                : std::string(ORVACAST_BINARY);
}

inline std::vector<std::string> ProgramEnv(const ScratchDir& dir)
{
    return {"HOME=" + dir.File("home"),
            "XDG_CONFIG_HOME=" + dir.File("config"),
            "XDG_DATA_HOME=" + dir.File("data"),
            "XDG_RUNTIME_DIR=" + dir.File("run"),
            "TMPDIR=" + dir.File("tmp"),
            "ORVACAST_TEST_AUDIO=null",
            "QT_QPA_PLATFORM=offscreen",
            "DBUS_SESSION_BUS_ADDRESS=",
            "ORVACAST_RESTARTED="};
}
