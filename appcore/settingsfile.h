// The settings file is its owner's alone from its first byte. QSettings creates a missing file
// with the umask's mode (0644 under the usual 022) and replaces an existing one by a file of the
// same mode, so a file that exists with mode 0600 before QSettings first writes stays 0600
// through every later write. Whoever opens the program's settings file (the main window in
// every install mode, the credential functions) prepares it here first. Threads: any; it only
// touches the file system.
#pragma once

#include <QString>

// Makes path a file only its owner may read or write before anything is written to it:
// - a missing file is created empty with mode 0600 (O_CREAT | O_EXCL, then fchmod, so a umask
//   that also removes owner bits changes nothing);
// - an existing file loses its group and other bits (0644 becomes 0600; 0400 stays 0400);
// - missing folders on the way are created with mode 0700; existing folders keep their modes.
// Returns false when the path is empty, is not a regular file, or a folder, the file or its mode
// could not be made; errno is left as the failing call set it.
bool PrepareSettingsFile(const QString& path);
