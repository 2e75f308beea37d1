// xplatform: what the system asks of its desktop platform: the incoming-call notification, the
// special folders, the theme values and a few hooks. One object exists per process; it is made
// after the QApplication and destroyed before it, because it owns a window and a sound.
// Threads: GUI thread only.
#pragma once

#include <QObject>
#include <QString>

class QDBusConnection;
class QSound;
class callwarning;

class xplatform : public QObject {
    Q_OBJECT

public:
    // The constructor makes this the process-wide object (Instance); the destructor stops the
    // ring tone, deletes the call window and clears Instance.
    xplatform();
    ~xplatform() override;

    // The process-wide object; null before it is made and after it is gone.
    static xplatform* Instance();

    // The incoming-call notification (kind: a NotifyKind of clivelib_call.h): kNotifyIncomingCall
    // raises the call window for the caller text with the looping ring tone, kNotifyStillRinging
    // is a reminder with no effect here, kNotifyCallEnded (and every other kind, and
    // kNotifyIncomingCall while ringing) withdraws it. protocol is the profile's protocol id.
    void Notify(int kind, const QString& text, int protocol);

    // 1 while the notification is up (from kind 1 until the next withdrawal, also after a
    // button closed the window), 0 otherwise. Process-wide; back to 0 when the object ends.
    static int RingState();

    // loop true: stops the looping sound (released later) and, when file is not empty, loops
    // file without end in its place. loop false: plays file once beside it. file is a local path
    // or a resource (":/..."). Without a sound server or device nothing is heard and nothing is
    // reported.
    void PlaySound(const QString& file, bool loop);

    // The call window (null until the first incoming call) and the looping sound (null while
    // silent). Owned by this object.
    callwarning* CallWindow() const { return callWindow; }
    const QSound* RingPlayer() const { return ringPlayer; }

    // The accent colour as "#rrggbb": ORVACAST_ACCENT_COLOR when it holds a valid colour, else
    // the application palette's highlight.
    static QString AccentColor();
    // A colour word as "#rrggbb": red is the low byte, green the next, blue the third; the top
    // byte is ignored.
    static QString AccentColorFromBytes(quint32 value);
    // True when the dark theme is wanted (the name is that of the value it once mirrored, whose
    // 0 asked for dark). In order: ORVACAST_THEME_DARK ("1" dark, "0" light; other values are
    // ignored); the desktop's color-scheme setting through the settings portal on the session
    // bus (1 dark, 2 light; 0, no answer within half a second or no bus: next rule); the
    // application palette's window colour (dark below lightness 128).
    static bool AppsUseLightTheme();
    // The same, asking the portal on bus.
    static bool AppsUseLightTheme(const QDBusConnection& bus);
    // The desktop's color-scheme as the settings portal on bus gives it (0 no preference, 1 dark,
    // 2 light); -1 when there is no bus, no portal, no answer within timeoutMs or an answer of
    // another type.
    static int PortalColorScheme(const QDBusConnection& bus, int timeoutMs = 500);

    // Hooks that have nothing to do on this desktop.
    void RequestAudioAccess();
    void SetLiveActive(bool on);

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

private:
    callwarning* callWindow = nullptr;
    QString caller_;  // the caller the call window names
    QSound* ringPlayer = nullptr;
};

// The share hook of the audio editor: nothing to share with on this desktop; returns false.
bool DestroyStringPair(QString path, QString mimeType);

// Make and end the process-wide object (after the QApplication exists, before it goes).
void CreateGlobalXplatform();
void DestroyGlobalXplatform();
