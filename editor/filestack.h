// FileStack: numbered copies of the edited file in the editor's work folder. The editor keeps
// four: undo ("undo_%1.wav"), redo ("redo_%1.wav"), the clipboard ("copy.wav") and the render
// target ("temp.wav"); "%1" is the depth at the time a name is made. Patterns without "%1" name
// the same file each time, while their lists still grow by one name per use.
//
// The current file is the user's file. It is replaced only whole: a stacked copy is first copied
// to a hidden file beside it, which then takes its name with rename(2), so the user's file
// exists, complete, at every moment, and a failed copy leaves it untouched.
//
// The error text is sticky: once an operation has failed, Pop and PopToOldest report failure
// until Clear. GUI thread only; no signals.
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

class FileStack {
public:
    FileStack();
    // Clear: every stacked file is deleted.
    ~FileStack();
    FileStack(const FileStack&) = delete;
    FileStack& operator=(const FileStack&) = delete;

    // The stack folder becomes folder (an absolute path), created with its parents when it does
    // not exist; the folder itself gets mode 0700, since it holds copies of the user's
    // recordings. An empty pattern becomes "temp_%1.bin". A relative folder is refused: false,
    // the error text set and nothing changed. False too when the folder cannot be created.
    bool SetFolder(const QString& folder, const QString& pattern);

    // Names file (folder + "/" + pattern with "%1" = depth), deletes any file of that name and
    // appends the name to the list. The folder is made again when it has vanished.
    void NextFile(QFile* file);
    // Copies the current file to a new stacked name. On failure the name is taken off again,
    // the error text becomes "push current failed" and the result is false.
    bool Push();
    // Undoes the last Push or NextFile: its file is deleted and its name taken off.
    void DropNewest();
    // The newest stacked copy replaces the current file and is deleted. False without names,
    // and while the error text is set.
    bool Pop();
    // The oldest stacked copy replaces the current file and every stacked file is deleted.
    // When the oldest copy has vanished, or it cannot replace the current file, nothing is
    // changed and the result is false with the error text set. False without names.
    bool PopToOldest();
    // Deletes the stacked files newest first, empties the list and clears the error text.
    void Clear();

    int Depth() const { return names.size(); }
    // The newest stacked name; empty without names.
    QString Newest() const { return names.isEmpty() ? QString() : names.last(); }
    const QStringList& Names() const { return names; }
    QString Folder() const { return folder.absolutePath(); }

    // The file being edited, whose content is pushed and popped.
    void SetCurrentFile(const QString& path) { current.setFileName(path); }
    QString CurrentFile() const { return current.fileName(); }

    // Whether the last Pop or PopToOldest replaced the current file (its result may still be
    // false while the error text is set).
    bool Swapped() const { return swapped; }

    const QString& ErrorText() const { return errorText; }
    void SetErrorText(const QString& text) { errorText = text; }

    // Copies source over target through a hidden file in target's folder and rename(2); target
    // keeps its permission bits. False (target untouched, no hidden file left) on any failure.
    static bool ReplaceFile(const QString& source, const QString& target);

private:
    bool MakeFolder() const;

    QString errorText;
    QString pattern;
    QFile current;
    QDir folder;
    bool folderSet = false;
    bool swapped = false;
    QStringList names;
};
