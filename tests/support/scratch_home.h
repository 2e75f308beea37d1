// A scratch home for the Qt-side tests: HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME,
// XDG_RUNTIME_DIR (0700) and TMPDIR point into one fresh folder from before main() until the
// process ends, so that the folders the tests create never touch the user's own. Set during static
// initialisation rather than in the test properties, because test discovery keeps only the first
// environment entry. Link the scratch_home object library into the test executable.
#pragma once

#include <QString>

// The scratch folder (its home is ScratchRoot() + "/home").
QString ScratchRoot();
// python3 as Debian installs it, else the first on PATH (empty when there is none).
QString FindPython3();
