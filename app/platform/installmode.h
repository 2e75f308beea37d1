// How the program was installed: from its ordinary place, from a portable folder (a marker file
// "telvoportableinstall" beside the executable) or from a removable drive. The two latter modes
// keep their settings and data beside the program and allow one instance per location.
//
// A removable drive is found through the mount table: the entry whose mount point holds the
// executable names the block device, and sysfs says whether that device (or, for a partition,
// its disk) is removable. Tests hand in their own mount table and sysfs root.
// Threads: GUI thread, once at start-up.
#pragma once

#include <QByteArray>
#include <QString>

#include "appcore.h"

// The marker file of a portable installation, beside the executable.
extern const char kPortableMarker[];  // "telvoportableinstall"

// Where DetectInstallLocation looks.
struct InstallProbe {
    QString executablePath;                    // absolute path of the program file
    QString mountTable = "/proc/self/mounts";  // lines: device, mount point, type, ...
    QString sysfsRoot = "/sys";                // holds class/block/<device>
};

struct InstallDecision {
    InstallLocationKind kind = kInstallDefault;
    // The location the instance lock is taken for: the executable's folder + "/" (portable) or
    // the mount point of the drive (removable); empty in the default mode.
    QByteArray locationKey;
    // The data folder of the portable and removable modes, ending in "/"; empty in the default
    // mode (the main window takes the per-user data location).
    QString dataRoot;
};

// Decides the mode. A portable marker wins over a removable drive.
InstallDecision DecideInstallLocation(const InstallProbe& probe);

// Decides the mode of this process (the program file of the running application), stores it in
// InstallLocation and LocationKey, and returns true in the portable and removable modes. The
// removable mode registers this copy as the handler of "orva" links (RegisterUrlScheme).
bool DetectInstallLocation();

// A field of the mount table with its octal escapes (\040 for a space, \011, \012, \134)
// turned back into bytes.
QByteArray UnescapeMountField(const QByteArray& field);

// The mount entry holding path: the longest mount point that is path or one of its parent
// folders. device and mountPoint are set; false when the table cannot be read or holds none.
bool FindMount(const QString& mountTable,
               const QString& path,
               QString* device,
               QString* mountPoint);

// True when the block device (a /dev path, or a name) is removable: sysfs's "removable" of the
// device, or of its disk when the device is a partition, reads "1".
bool IsRemovableDevice(const QString& sysfsRoot, const QString& device);

// The data folder of a removable drive mounted at mountPoint: mount point + "/Linux/".
QString RemovableDataRoot(const QString& mountPoint);
