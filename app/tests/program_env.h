// The built program's environment for the process tests: the throw-away folders home, config,
// data, run and tmp of a scratch folder, the null audio device and the offscreen platform.
#pragma once

#include <string>
#include <vector>

#include "peer_runner.h"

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
