// fileview: the editor's file tree model. The WAV, BWF and playlist files of one folder (files
// only, other names hidden rather than greyed), with the root path ":/" so that the tree can show
// any folder as its root index. Column 0 edits the complete base name: a name typed in the tree
// is cleaned as the name dialog cleans it, keeps the file's last extension and renames the file
// on disk without ever replacing another file; a failure is shown in a message box (never Qt's
// own), success is reported through fileRenamed. Files that have a companion video (the same
// complete base name with ".mp4" beside them) carry a video mark. GUI thread only.
#pragma once

#include <QFileSystemModel>
#include <QIcon>
#include <QPointer>
#include <QString>

class QWidget;

class fileview : public QFileSystemModel {
    Q_OBJECT

public:
    explicit fileview(QObject* parent = nullptr);
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // The window over which a failed rename's message box opens.
    void SetBoxParent(QWidget* parent) { boxParent = parent; }
    // The mark of files with a companion video: the icon provider's icon for "*.mp4", or
    // ":/mime_video" when it has none.
    QIcon VideoIcon() const { return videoIcon; }

    // The companion video of path: its folder + "/" + its complete base name + ".mp4".
    static QString CompanionVideoFile(const QString& path);
    // Renames from to to (full paths). Never replaces an existing file, renames a symbolic link
    // itself and never falls back to copying. False, with why set, on failure.
    static bool RenameFile(const QString& from, const QString& to, QString* why);
    // The message of a failed rename: both names and the reason.
    static void
    ShowRenameFailure(QWidget* parent, const QString& from, const QString& to, const QString& why);

signals:
    // Before a rename typed in the tree touches the disk (the editor writes what it still holds).
    void aboutToRename(const QString& path);
    // A rename typed in the tree succeeded: folder, old and new file name.
    void fileRenamed(const QString& folder, const QString& oldName, const QString& newName);

private:
    QIcon videoIcon;
    QPointer<QWidget> boxParent;
};
