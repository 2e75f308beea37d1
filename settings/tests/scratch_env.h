// A scratch home for the settings tests: HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and TMPDIR point
// into one fresh folder from before main() until the process ends, so that the music,
// documents and temporary folders the tests create never touch the user's own. Set here rather
// than in the test properties, because test discovery keeps only the first environment entry.
#pragma once

#include <QString>

// The scratch folder (its home is ScratchRoot() + "/home").
QString ScratchRoot();
// python3 as Debian installs it, else the first on PATH (empty when there is none).
QString FindPython3();
