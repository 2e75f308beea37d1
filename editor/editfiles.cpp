// Edit's file management: the rename command, the playlists following a renamed file, delete with
// the question about the playlists that list the file, creating a playlist from the tree's
// selection, and the tree model's rows going and arriving. Nothing outside the folder of the
// file concerned is written, renamed or deleted; a playlist that is a symbolic link or no
// regular file is never loaded, rewritten or deleted by these commands. GUI thread only.
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QTreeView>

#include "choosename.h"
#include "edit.h"
#include "editcommands.h"
#include "playlistfile.h"
#include "ui_edit.h"
#include "windowhelpers.h"

namespace {

// WAV and BWF recordings: what playlists list.
bool IsAudioFile(const QString& path)
{
    return path.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".bwf"), Qt::CaseInsensitive);
}

bool IsPlaylistFile(const QString& path)
{
    return path.endsWith(QLatin1String(".opl"), Qt::CaseInsensitive);
}

// A name on disk: a file, or a symbolic link (also a dangling one).
bool Present(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// The playlists of folder a scan may load: regular files (not links) named "*.opl", any case.
QStringList FolderPlaylists(const QString& folder)
{
    QStringList list;
    const QFileInfoList entries = QDir(folder).entryInfoList(
        {QStringLiteral("*.opl")}, QDir::Files | QDir::NoSymLinks | QDir::System, QDir::Name);
    for (const QFileInfo& entry : entries) {
        if (!entry.isSymLink() && entry.isFile())
            list.append(entry.absoluteFilePath());
    }
    return list;
}

}  // namespace

QString Edit::CompanionVideoFile(const QString& path)
{
    return fileview::CompanionVideoFile(path);
}

void Edit::ShowFileMessage(const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
    ExecMessageBox(&box);
}

// ---- rename

void Edit::RenameCurrentFile()
{
    const QFileInfo info(currentPath);
    if (!info.isFile() && !info.isSymLink())
        return;
    delete nameDialog.data();
    nameDialogFile = currentPath;
    // The name up to its first dot: "a.b.wav" offers "a".
    nameDialog = new ChooseName(this, info.baseName(), QString());
    nameDialog->SetStatusText(tr("Rename the file"));
    connect(nameDialog, &ChooseName::newText, this, &Edit::onfileRenamed);
    nameDialog->show();
}

void Edit::onfileRenamed(QString name, QString /*tag*/)
{
    if (nameDialog != nullptr) {
        nameDialog->deleteLater();  // it is still emitting
        nameDialog = nullptr;
    }
    const QString from = nameDialogFile;
    nameDialogFile.clear();
    name = ChooseName::CleanName(name);
    if (name.isEmpty() || from.isEmpty())
        return;
    const QFileInfo info(from);
    const QString folder = info.absolutePath();
    const QString suffix = info.suffix();
    const QString newName = suffix.isEmpty() ? name : name + QLatin1Char('.') + suffix;
    const QString to = folder + QLatin1Char('/') + newName;
    if (newName == info.fileName())
        return;
    FlushSelection();
    QString why;
    if (!fileview::RenameFile(folder + QLatin1Char('/') + info.fileName(), to, &why)) {
        fileview::ShowRenameFailure(this, from, to, why);
        return;
    }
    fileRenamed(folder, info.fileName(), newName);
}

QStringList Edit::RenameInPlaylists(const QString& folder,
                                    const QString& from,
                                    const QString& to,
                                    QStringList* rewritten)
{
    QStringList failed;
    for (const QString& opl : FolderPlaylists(folder)) {
        PlaylistFile list;
        if (list.Load(opl, true) <= 0 || !list.RenameItems(from, to))
            continue;
        if (!list.SaveNames())
            failed.append(QDir::toNativeSeparators(opl));
        else if (rewritten != nullptr)
            rewritten->append(opl);
    }
    return failed;
}

void Edit::fileRenamed(QString folder, QString oldName, QString newName)
{
    // The editor and the live window follow the file (before the model reports the old row
    // gone, so that no empty file is requested).
    const QString from = QDir::cleanPath(folder + QLatin1Char('/') + oldName);
    const QString to = QDir::cleanPath(folder + QLatin1Char('/') + newName);
    if (QDir::cleanPath(currentPath) == from) {
        currentPath = to;
        RequestPlayFile(to);
    }
    // The playlists of the renamed file's own folder follow it; the rest stay as they are.
    if (IsAudioFile(oldName)) {
        QStringList rewritten;
        const QStringList failed = RenameInPlaylists(folder, from, to, &rewritten);
        // The open playlist lists the file: the items in memory follow too (a later store of the
        // selection writes them back), and the live window re-opens its copy.
        if (playlist != nullptr && rewritten.contains(QFileInfo(currentPath).absoluteFilePath())) {
            playlist->RenameItems(from, to);
            const QByteArray encoded = QFile::encodeName(to);
            for (int i = 0; i < itemCount; ++i) {
                if (QFile::decodeName(items[size_t(i)].path) == from)
                    SetPlaylistItemPath(&items[size_t(i)], encoded.constData());
            }
            RequestPlayFile(QString());
        }
        if (!failed.isEmpty())
            ShowFileMessage(tr("Rename"),
                            tr("These playlists could not be changed to the new name:\n%1")
                                .arg(failed.join(QLatin1Char('\n'))));
    }
    ui->fileView->setFocus();
}

// ---- delete

bool Edit::DeleteThroughModel(const QString& path)
{
    const QModelIndex index = model->index(path);
    bool done = false;
    if (index.isValid())
        done = model->remove(index);
    if (!done && Present(path))
        done = QFile::remove(path);
    if (!done && Present(path)) {
        ShowFileMessage(
            tr("Delete file"),
            tr("%1 cannot be deleted.").arg(QDir::toNativeSeparators(QFileInfo(path).fileName())));
        return false;
    }
    return true;
}

void Edit::DeleteSelectedFiles()
{
    FlushSelection();
    QStringList paths;
    for (const QModelIndex& index : ui->fileView->selectionModel()->selectedRows(0)) {
        if (!model->isDir(index))
            paths.append(model->filePath(index));
    }
    for (const QString& path : paths) {
        // A file deleted behind the tree's back: nothing to do.
        if (!Present(path))
            continue;
        // The playlists of its folder that list it go with it, or it stays.
        if (IsAudioFile(path)) {
            QStringList listing;
            for (const QString& opl : FolderPlaylists(QFileInfo(path).absolutePath())) {
                PlaylistFile list;
                if (list.Load(opl, false) > 0 && list.Contains(path))
                    listing.append(opl);
            }
            if (!listing.isEmpty()) {
                const QString text =
                    listing.size() == 1
                        ? tr("This file is referred to by 1 other file.\nDelete both files ?")
                        : tr("This file is referred to by %1 other files.\nDelete all files ?")
                              .arg(listing.size());
                QMessageBox box(QMessageBox::Question,
                                tr("File referral"),
                                text,
                                QMessageBox::Ok | QMessageBox::Cancel,
                                this);
                if (ExecMessageBox(&box) != QMessageBox::Ok)
                    continue;
                for (const QString& opl : listing) {
                    DeleteThroughModel(opl);
                    QCoreApplication::processEvents();
                }
            }
        }
        // The companion video, which the tree does not list.
        const QString video = CompanionVideoFile(path);
        if (Present(video) && !QFile::remove(video))
            ShowFileMessage(tr("Delete file"),
                            tr("%1 cannot be deleted.")
                                .arg(QDir::toNativeSeparators(QFileInfo(video).fileName())));
        DeleteThroughModel(path);
        QCoreApplication::processEvents();
    }
    ui->fileView->setFocus();
}

// ---- create a playlist

void Edit::AskPlaylistName()
{
    const QFileInfo info(currentPath);
    if (IsPlaylistFile(currentPath) || !info.isFile())
        return;
    delete nameDialog.data();
    nameDialogFile = currentPath;
    nameDialog = new ChooseName(this, info.completeBaseName(), QString());
    nameDialog->SetStatusText(
        tr("Create a new playlist starting with %1").arg(info.completeBaseName()));
    connect(nameDialog, &ChooseName::newText, this, &Edit::newPlaylistname);
    nameDialog->show();
}

void Edit::newPlaylistname(QString name, QString /*tag*/)
{
    if (nameDialog != nullptr) {
        nameDialog->deleteLater();  // it is still emitting
        nameDialog = nullptr;
    }
    nameDialogFile.clear();
    name = ChooseName::CleanName(name);
    if (name.isEmpty() || defaultFolder.isEmpty())
        return;
    const QString title = tr("Create playlist");

    // The items first: a path that does not fit gives no playlist at all.
    std::vector<PlaylistItem> list;
    for (const QModelIndex& index : ui->fileView->selectionModel()->selectedRows(0)) {
        if (model->isDir(index))
            continue;
        const QString path = model->filePath(index);
        PlaylistItem item;
        ClearPlaylistItem(&item);
        if (!SetPlaylistItemPath(&item, QFile::encodeName(path).constData())) {
            for (PlaylistItem& done : list)
                FreePlaylistItem(&done);
            ShowFileMessage(title,
                            tr("The path of %1 is too long for a playlist.")
                                .arg(QDir::toNativeSeparators(path)));
            return;
        }
        SetItemDisplayName(&item, QFileInfo(path).fileName());
        list.push_back(item);
    }
    const auto freeItems = [&list] {
        for (PlaylistItem& item : list)
            FreePlaylistItem(&item);
    };

    // An existing name: the first free "name_i" is offered.
    const QString folder = defaultFolder + QLatin1Char('/');
    QString path = folder + name + QStringLiteral(".opl");
    if (Present(path)) {
        QString candidate;
        for (int i = 0;; ++i) {
            candidate = QStringLiteral("%1_%2").arg(name).arg(i);
            if (!Present(folder + candidate + QStringLiteral(".opl")))
                break;
        }
        QMessageBox box(QMessageBox::Question,
                        tr("File exists"),
                        tr("Use %1 instead ?").arg(candidate + QStringLiteral(".opl")),
                        QMessageBox::Ok | QMessageBox::Cancel,
                        this);
        if (ExecMessageBox(&box) != QMessageBox::Ok) {
            freeItems();
            return;
        }
        path = folder + candidate + QStringLiteral(".opl");
    }
    // Created new, so that a file that appeared after the check is never truncated.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        freeItems();
        ShowFileMessage(title,
                        tr("The playlist %1 cannot be created: %2")
                            .arg(QDir::toNativeSeparators(path), file.errorString()));
        return;
    }
    file.close();
    EditCommands::ProbeItems(list.data(), int(list.size()));
    // Written; a playlist that cannot be written leaves no empty file behind.
    bool written = false;
    QString why;
    {
        PlaylistFile playlistFile;
        written = playlistFile.Create(path, int(list.size()), list.data());
        why = playlistFile.error();
    }
    freeItems();
    if (!written) {
        QFile::remove(path);  // the empty file this command made
        ShowFileMessage(
            title,
            tr("The playlist %1 cannot be written: %2").arg(QDir::toNativeSeparators(path), why));
        return;
    }
    currentPath = path;
    // The playlist is opened once the tree shows its row (rowsInserted), and only its row.
    openNextPath = path;
    openNextInsertedRow = !list.empty();
}

// ---- the tree's rows

void Edit::toBeRemoved(const QModelIndex& parent, int first, int last)
{
    const QString current = QDir::cleanPath(currentPath);
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        const QString path = QDir::cleanPath(model->filePath(index));
        // The current file's row, or the folder that holds it.
        const bool goes =
            model->isDir(index) ? current.startsWith(path + QLatin1Char('/')) : current == path;
        if (goes && !path.isEmpty()) {
            RequestPlayFile(QString());
            break;
        }
    }
    ui->fileView->setFocus();
}

void Edit::rowsInserted(const QModelIndex& parent, int first, int last)
{
    for (int row = first; row <= last; ++row) {
        const QString path = model->filePath(model->index(row, 0, parent));
        if (openNextInsertedRow && path == openNextPath) {
            openNextInsertedRow = false;
            emit NewPlayFile(path);
        }
        // A renamed current file arrives as a new row: the tree selects it.
        if (path == currentPath)
            SelectInTree(currentPath);
    }
}
