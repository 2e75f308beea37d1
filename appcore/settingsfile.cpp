// A private settings file before QSettings' first write (see settingsfile.h).
#include "settingsfile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Creates folder and its missing parents with mode 0700, leaving existing ones as they are.
// (Another process may create one at the same moment: EEXIST is fine.)
bool MakeFolders(const QByteArray& folder)
{
    struct stat st {};
    if (::stat(folder.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return true;
        errno = ENOTDIR;
        return false;
    }
    if (errno != ENOENT)
        return false;
    const int slash = folder.lastIndexOf('/');
    if (slash > 0 && !MakeFolders(folder.left(slash)))
        return false;
    if (::mkdir(folder.constData(), 0700) == 0)
        return ::chmod(folder.constData(), 0700) == 0;  // the umask may have taken owner bits
    return errno == EEXIST;
}

}  // namespace

bool PrepareSettingsFile(const QString& path)
{
    if (path.isEmpty()) {
        errno = ENOENT;
        return false;
    }
    const QFileInfo info(path);
    if (!MakeFolders(QFile::encodeName(QDir::cleanPath(info.absolutePath()))))
        return false;
    const QByteArray file = QFile::encodeName(info.absoluteFilePath());
    const int fd = ::open(file.constData(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        const bool ok = ::fchmod(fd, 0600) == 0;
        ::close(fd);
        return ok;
    }
    if (errno != EEXIST)
        return false;
    // An existing file (or what a symbolic link names, which QSettings writes through too).
    struct stat st {};
    if (::stat(file.constData(), &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if ((st.st_mode & 077) == 0)
        return true;
    return ::chmod(file.constData(), st.st_mode & 0700) == 0;
}
