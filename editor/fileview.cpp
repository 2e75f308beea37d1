// fileview: see fileview.h. GUI thread only.
#include "fileview.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMessageBox>

#include "choosename.h"
#include "windowhelpers.h"

fileview::fileview(QObject* parent) : QFileSystemModel(parent)
{
    setReadOnly(false);
    setFilter(QDir::Files | QDir::NoDotAndDotDot);
    setNameFilters({QStringLiteral("*.wav"), QStringLiteral("*.bwf"), QStringLiteral("*.opl")});
    setNameFilterDisables(false);
    setRootPath(QStringLiteral(":/"));
    const QFileIconProvider* provider = iconProvider();
    if (provider != nullptr)
        videoIcon = provider->icon(QFileInfo(QStringLiteral("*.mp4")));
    if (videoIcon.isNull())
        videoIcon = QIcon(QStringLiteral(":/mime_video"));
}

QString fileview::CompanionVideoFile(const QString& path)
{
    // Only the last ending is cut: "/a/take.1.wav" gives "/a/take.1.mp4".
    const QFileInfo info(path);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".mp4");
}

QVariant fileview::data(const QModelIndex& index, int role) const
{
    if (index.isValid() && index.column() == 0) {
        // An editor opens on the name without its ending, which setData puts back.
        if (role == Qt::EditRole)
            return fileInfo(index).completeBaseName();
        // The disk is asked again at each request for the icon, so a video added later shows at
        // the next repaint.
        if (role == Qt::DecorationRole && !isDir(index) &&
            QFileInfo::exists(CompanionVideoFile(filePath(index))))
            return videoIcon;
    }
    return QFileSystemModel::data(index, role);
}

bool fileview::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Qt's own rename would show its own box on failure: the edit role is never handed on.
    if (role != Qt::EditRole || index.column() != 0)
        return QFileSystemModel::setData(index, value, role);
    if (!index.isValid() || isReadOnly() || isDir(index))
        return false;
    const QString name = ChooseName::CleanName(value.toString());
    if (name.isEmpty())
        return false;
    const QFileInfo info = fileInfo(index);
    const QString suffix = info.suffix();
    const QString oldName = info.fileName();
    const QString newName = suffix.isEmpty() ? name : name + QLatin1Char('.') + suffix;
    // An unchanged name ends here as a success: with RENAME_NOREPLACE, renaming a file to its own
    // name would fail because the name exists.
    if (newName == oldName)
        return true;
    const QString folder = info.absolutePath();
    const QString from = folder + QLatin1Char('/') + oldName;
    const QString to = folder + QLatin1Char('/') + newName;
    // Sent while the old path is still valid, so that a listener can write to the file under that
    // name.
    emit aboutToRename(from);
    QString why;
    if (!RenameFile(from, to, &why)) {
        ShowRenameFailure(boxParent, from, to, why);
        return false;
    }
    emit fileRenamed(folder, oldName, newName);
    return true;
}

bool fileview::RenameFile(const QString& from, const QString& to, QString* why)
{
    const QByteArray a = QFile::encodeName(from);
    const QByteArray b = QFile::encodeName(to);
    // The test for an existing target and the rename are one step in the kernel; a separate exists
    // check would leave a gap in which another file could take the name.
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return true;
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        // A file system without the no-replace flag: the new name as a second link (which fails
        // on an existing name), then the old one removed.
        if (::link(a.constData(), b.constData()) == 0) {
            // For a moment the file has both names. When the old one cannot be removed, the new
            // one is taken away again, so the file is left under its old name; the error is saved
            // before that second unlink can change errno.
            if (::unlink(a.constData()) == 0)
                return true;
            error = errno;
            ::unlink(b.constData());
        } else {
            error = errno;
        }
    }
    *why = QString::fromLocal8Bit(std::strerror(error));
    return false;
}

void fileview::ShowRenameFailure(QWidget* parent,
                                 const QString& from,
                                 const QString& to,
                                 const QString& why)
{
    // The three texts go into one arg call, which fills the places in a single pass; chained calls
    // would also replace a "%2" that stands in a file name.
    QMessageBox box(QMessageBox::Warning,
                    tr("Rename"),
                    tr("%1 cannot be renamed to %2: %3")
                        .arg(QFileInfo(from).fileName(), QFileInfo(to).fileName(), why),
                    QMessageBox::Ok,
                    parent);
    ExecMessageBox(&box);
}
