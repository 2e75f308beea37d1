// xplatform: what the system asks of its desktop platform: the incoming-call notification, the
// special folders, the theme values and a few hooks. One object exists per process; it is made
// after the QApplication and destroyed before it, because it owns a window and a sound.
// Threads: GUI thread only.
#pragma once

#include <QObject>
#include <QString>

class xplatform : public QObject {
    Q_OBJECT

public:
    // The constructor makes this the process-wide object (Instance); the destructor stops the
    // ring tone, deletes the call window and clears Instance.
    xplatform();
    ~xplatform() override;

    // The process-wide object; null before it is made and after it is gone.
    static xplatform* Instance();

    // The incoming-call notification: kind 1 raises the call window for the caller text with
    // the looping ring tone, kind 2 is a reminder with no effect here, kind 0 (and every other
    // kind, and kind 1 while ringing) withdraws it. protocol is the profile's protocol id.
    void Notify(int kind, const QString& text, int protocol);

    // Folder kinds of Path.
    enum PathKind : int {
        kPathDataRoot = 2,  // also every kind not listed here
        kPathMusic = 4,
        kPathLogs = 8,
    };

    // The folder of the kind joined with name through JoinPath:
    //   4: the user's music location;
    //   8: the user's documents location + "/OrvacastVK-Logs", then "/" and the settings file's
    //      base name when that is not empty;
    //   any other kind: DataRoot; while it is still empty a critical log line is written and the
    //      empty text is used.
    // The folder is created when missing (see JoinPath). Usable without an xplatform object.
    static QString Path(int kind, const QString& name);

    // folder + "/" + name (no "/" added to an empty folder or one that ends in "/"; folder alone
    // when name is empty). A non-empty absolute result is cleaned ("." and ".." resolved, double
    // separators merged); a relative one is kept. One trailing "/" is dropped and the folder is
    // created with its parents. A folder that cannot be created is still returned; an empty
    // result is returned unchanged.
    static QString JoinPath(const QString& folder, const QString& name);

signals:
    // Emitted with an empty name when the user picks up.
    void Pickup(const QString& name);
    void Dismiss();
    void Open();

public slots:
    // The call window's answer: "pickup", "ignore" or "reject".
    void notificationselected(const QString& button);
};

// Make and end the process-wide object (after the QApplication exists, before it goes).
void CreateGlobalXplatform();
void DestroyGlobalXplatform();
