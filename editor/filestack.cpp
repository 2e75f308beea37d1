// FileStack: see filestack.h. GUI thread only.
#include "filestack.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

#include <QFileInfo>

namespace {

// Names made without a folder are empty: nothing to delete.
void Remove(const QString& path)
{
    if (!path.isEmpty())
        QFile::remove(path);
}

}  // namespace

FileStack::FileStack() = default;

FileStack::~FileStack()
{
    Clear();
}

bool FileStack::MakeFolder() const
{
    const QString path = folder.absolutePath();
    if (QFileInfo(path).isDir())
        return true;
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    // The folder itself only for its user; mkdir leaves the rest to the umask, which may only
    // take bits away.
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return QFileInfo(path).isDir();
}

bool FileStack::SetFolder(const QString& path, const QString& namePattern)
{
    if (path.isEmpty() || QDir::isRelativePath(path)) {
        errorText = QStringLiteral("stack folder is not an absolute path");
        return false;
    }
    folder.setPath(QDir::cleanPath(path));
    folderSet = true;
    pattern = namePattern.isEmpty() ? QStringLiteral("temp_%1.bin") : namePattern;
    return MakeFolder();
}

void FileStack::NextFile(QFile* file)
{
    if (!folderSet) {
        // Without a folder no file is named: whatever is written to it fails.
        file->setFileName(QString());
        names.append(QString());
        return;
    }
    MakeFolder();  // the folder may have been removed behind the editor's back
    QString name = pattern;
    name.replace(QLatin1String("%1"), QString::number(names.size()));
    const QString path = folder.absolutePath() + QLatin1Char('/') + name;
    file->setFileName(path);
    QFile::remove(path);
    names.append(path);
}

bool FileStack::Push()
{
    QFile copy;
    NextFile(&copy);
    if (copy.fileName().isEmpty() || !QFile::exists(current.fileName()) ||
        !QFile::copy(current.fileName(), copy.fileName())) {
        Remove(copy.fileName());  // a partial copy, should one be left
        names.removeLast();
        errorText = QStringLiteral("push current failed");
        return false;
    }
    return true;
}

void FileStack::DropNewest()
{
    if (names.isEmpty())
        return;
    Remove(names.takeLast());
}

bool FileStack::ReplaceFile(const QString& source, const QString& target)
{
    const QFileInfo info(target);
    // Hidden, and with an ending the file lists do not show.
    const QString hidden =
        info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".swap");
    QFile::remove(hidden);
    if (!QFile::copy(source, hidden)) {
        QFile::remove(hidden);
        return false;
    }
    if (info.exists())
        QFile::setPermissions(hidden, QFile::permissions(target));
    if (std::rename(QFile::encodeName(hidden).constData(), QFile::encodeName(target).constData()) !=
        0) {
        QFile::remove(hidden);
        return false;
    }
    return true;
}

bool FileStack::Pop()
{
    swapped = false;
    if (names.isEmpty())
        return false;
    const QString top = names.last();
    if (!QFile::exists(top)) {
        names.removeLast();
        errorText = QStringLiteral("copy top stack item none existing file");
        return false;
    }
    if (!ReplaceFile(top, current.fileName())) {
        // The copy stays stacked: the current file is as it was, and the state it holds is
        // not lost.
        errorText = QStringLiteral("copy top stack item to the current failed");
        return false;
    }
    swapped = true;
    names.removeLast();
    QFile::remove(top);
    return errorText.isEmpty();
}

bool FileStack::PopToOldest()
{
    swapped = false;
    if (names.isEmpty())
        return false;
    const QString oldest = names.first();
    if (!QFile::exists(oldest)) {
        errorText = QStringLiteral("copy last stack item none existing file");
        return false;
    }
    if (!ReplaceFile(oldest, current.fileName())) {
        errorText = QStringLiteral("copy last stack item to the current failed");
        return false;
    }
    swapped = true;
    while (!names.isEmpty())
        Remove(names.takeLast());
    return errorText.isEmpty();
}

void FileStack::Clear()
{
    while (!names.isEmpty())
        Remove(names.takeLast());
    errorText.clear();
}
