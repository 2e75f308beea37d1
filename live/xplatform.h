// xplatform: what the system asks of its desktop platform. So far the special folders; the
// incoming-call notification, the ring tone and the theme values join the same class.
// Threads: GUI thread only.
#pragma once

#include <QObject>
#include <QString>

class xplatform : public QObject {
    Q_OBJECT

public:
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
};
