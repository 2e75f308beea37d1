// Install-location detection: portable marker, mount table and sysfs.
#include "installmode.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "startup.h"
#include "urlscheme.h"

// Works out whether the running copy is portable, sits on a removable drive or is neither.
// DecideInstallLocation takes its paths from a probe and returns a decision; a marker beside the
// executable wins, otherwise the mount holding the executable is looked up and its device checked.
// DetectInstallLocation runs this for the real executable and stores the kind and key in
// InstallLocation and LocationKey, so it needs the QCoreApplication object to exist first.
const char kPortableMarker[] = "telvoportableinstall";

// Turns a backslash and three octal digits back into one byte, so "MY\040DISK" becomes "MY DISK"
// (octal 40 is 32, a space). A backslash without three such digits after it is copied as it
// stands.
QByteArray UnescapeMountField(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = digits.size() == 3;
            for (const char d : digits)
                ok = ok && d >= '0' && d <= '7';
            if (ok) {
                out.append(char(digits.toInt(nullptr, 8)));
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}

namespace {

// True when folder is path itself or one of its parents ("/" holds everything).
bool Holds(const QString& folder, const QString& path)
{
    if (folder == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    // The added slash keeps "/media/usb" from holding "/media/usb2/app".
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

QString ReadFirstLine(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(f.readLine()).trimmed();
}

}  // namespace

// Picks the longest mount point that holds path: for "/media/usb/app", "/media/usb" (10) beats "/"
// (1). Without a match it returns false and leaves both outputs untouched.
bool FindMount(const QString& mountTable, const QString& path, QString* device, QString* mountPoint)
{
    QFile table(mountTable);
    if (!table.open(QIODevice::ReadOnly))
        return false;
    int best = -1;
    while (!table.atEnd()) {
        // Splitting comes before unescaping, so a space inside a name cannot break a field in two.
        const QList<QByteArray> fields = table.readLine().simplified().split(' ');
        if (fields.size() < 2)
            continue;
        const QString point = QString::fromUtf8(UnescapeMountField(fields[1]));
        if (!point.startsWith(QLatin1Char('/')) || !Holds(point, path) || point.size() < best)
            continue;
        // A later entry on the same mount point covers the earlier one.
        best = point.size();
        *device = QString::fromUtf8(UnescapeMountField(fields[0]));
        *mountPoint = point;
    }
    return best >= 0;
}

bool IsRemovableDevice(const QString& sysfsRoot, const QString& device)
{
    // /dev/disk/by-... links lead to the node whose name sysfs knows.
    QString node = device;
    const QFileInfo info(device);
    if (info.isSymLink())
        node = info.canonicalFilePath();
    const QString name = QFileInfo(node).fileName();
    if (name.isEmpty())
        return false;
    const QString entry = sysfsRoot + QStringLiteral("/class/block/") + name;
    if (!QFileInfo::exists(entry))
        return false;
    if (ReadFirstLine(entry + QStringLiteral("/removable")) == QLatin1String("1"))
        return true;
    // A partition's folder sits inside its disk's folder, which holds "removable".
    const QString real = QFileInfo(entry).canonicalFilePath();
    if (real.isEmpty())
        return false;
    // For a partition resolved to ".../sdb/sdb1", this reads ".../sdb/removable". An unreadable
    // file gives an empty string and so counts as not removable.
    return ReadFirstLine(QFileInfo(real).path() + QStringLiteral("/removable")) ==
           QLatin1String("1");
}

QString RemovableDataRoot(const QString& mountPoint)
{
    QString root = mountPoint;
    // A mount point of "/" shrinks to nothing here, giving "/Linux/" and not "//Linux/".
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return root + QStringLiteral("/Linux/");
}

InstallDecision DecideInstallLocation(const InstallProbe& probe)
{
    InstallDecision d;
    const QFileInfo exe(probe.executablePath);
    const QString folder = exe.absolutePath();
    if (QFileInfo::exists(folder + QLatin1Char('/') + QLatin1String(kPortableMarker))) {
        d.kind = kInstallPortable;
        d.locationKey = (folder + QLatin1Char('/')).toUtf8();
        d.dataRoot = folder + QLatin1Char('/');
        return d;
    }
    QString device;
    QString mountPoint;
    // Entries whose device is not a path, such as "tmpfs", are passed over before sysfs is asked.
    if (FindMount(probe.mountTable, exe.absoluteFilePath(), &device, &mountPoint) &&
        device.startsWith(QLatin1Char('/')) && IsRemovableDevice(probe.sysfsRoot, device)) {
        d.kind = kInstallUsb;
        d.locationKey = mountPoint.toUtf8();
        d.dataRoot = RemovableDataRoot(mountPoint);
    }
    // With neither case met, d still has the values it was constructed with.
    return d;
}

bool DetectInstallLocation()
{
    InstallProbe probe;
    probe.executablePath = QCoreApplication::applicationFilePath();
    const InstallDecision d = DecideInstallLocation(probe);
    InstallLocation = d.kind;
    LocationKey = d.locationKey;
    // A copy on a removable drive becomes the handler of station links.
    if (d.kind == kInstallUsb)
        RegisterUrlScheme(probe.executablePath);
    return d.kind != kInstallDefault;
}
