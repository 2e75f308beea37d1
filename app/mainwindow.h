// MainWindow: the program's one top-level window (fixed 320 x 480, "ORVACAST VK") and the owner of
// every other window. Its constructor creates CLiveLib, the user agent, the local server for
// second starts, the settings store and data folder, the form, the base font, the saved geometry,
// the system proxy answer, the remote configuration receiver (no parent), the settings dialog and
// the stacked central widget with the live window as its page 0, and connects them. Start-up
// completes once, the first time the live window is shown. The destructor deletes the windows in a
// fixed order; CLiveLib, a child, goes last.
//
// Windows whose classes are not part of this build yet are kept as null pointers of their base
// type; every connection to them is made in the place that creates them.
// Threads: GUI thread only.
#pragma once

#include <functional>
#include <vector>

#include <QMainWindow>
#include <QPalette>
#include <QRect>
#include <QString>
#include <QUrl>

#include "stationprofile.h"
#include "version.h"

class CLiveLib;
class LiveWindow;
class Options;
class QAction;
class QLocalServer;
class QSettings;
class QShortcut;
class QStackedWidget;
class QTranslator;
class RemoteConfig;
class addstation;
class asktocall;
class chooseaudioio;
class choosestation;

namespace Ui {
class MainWindow;
}

// The version text of the user agent (defined in appcore, beside UserAgentString).
extern const char kUserAgentVersion[];  // "4.9.3"
// The settings file of the portable and removable modes, inside DataRoot.
extern const char kPortableSettingsFile[];  // "OrvacastSettings.ini"

// The main window's title, which the ask-to-call window shares.
constexpr char kMainWindowTitle[] = "ORVACAST VK";

class MainWindow;
// The one main window; null before its constructor runs and after its destructor.
extern MainWindow* mainWindow;
// The four live-window shortcuts (Up, Down, Left, Right), children of the main window.
extern QShortcut* liveShortcuts[4];

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Replaces the live window (page 0 of the stack) by a new one and connects it; with
    // pushOptions the live-window options are pushed as ApplyOptions does.
    void CreateLiveWindow(bool pushOptions);
    // Pushes the settings holder's values into CLiveLib and the windows, in a fixed order; on a
    // change of language every window that exists is translated again, once.
    void ApplyOptions();
    // The live-window part of ApplyOptions (nothing without a live window).
    void ApplyLiveWindowOptions();
    // Installs the program's and Qt's translations of language (0: the default locale's, which
    // is the system's). English (31) installs none. A language without a program translation
    // (also an id that is no language of QLocale) shows "Cannot find %1 Translation Resource"
    // unless currentLanguage is 0, then sets currentLanguage to 31; Qt's own translation is
    // installed in either case when Qt ships one.
    void LoadLanguage(int language);
    // Removes both translators from the application and deletes them.
    void RemoveTranslators();
    bool MoveDataFolderForInstallMode();
    // No older 32-bit installation exists on this platform: always false.
    bool RemoveOld32BitInstall();
    // Creates the station editor once, as a child, and connects it.
    void ShowStationDialog();

    // One connection made by the constructor or CreateLiveWindow, as the code named it.
    struct Wiring {
        QString sender;
        QString signal;  // normalised signature
        QString receiver;
        QString slot;
        Qt::ConnectionType type;
        bool made;           // false: QObject::connect refused it (named in the log)
        bool liveWindowRow;  // to or from the live window: replaced by the next CreateLiveWindow
    };
    // The connections of the constructor and of the latest CreateLiveWindow, in the order made.
    const std::vector<Wiring>& Connections() const { return wiring_; }

    // Makes the live window; tests hand in a subclass. Null: a plain LiveWindow.
    static std::function<LiveWindow*(QWidget* parent)> liveWindowFactory;

    // Windows and services whose classes are not part of this build yet. A null function means
    // the window or service is absent: its menu entries and slots then do nothing. The backup
    // seams are the exception: null runs SettingsBackup. Tests hand in stand-ins.
    // The phonebook URL dialog: signals NewURL(QString) and hideme(); slots ShowWithUrl(QString)
    // and RememberUrl(bool) (true: the load failed, the dialog stays open). Null: ChooseURL.
    static std::function<QWidget*(QWidget* parent)> urlDialogFactory;
    // The FTP upload window: signals hideme() and GetUploadCredentials(QString*,QString*); slots
    // init(QString) and Retranslate(). Null: Upload.
    static std::function<QWidget*(QWidget* parent)> ftpUploadFactory;
    // Loads a phonebook from a URL; answers true when the load FAILED. Null:
    // choosestation::LoadPhonebook.
    static std::function<bool(choosestation* phonebook, const QString& url)> phonebookLoader;
    // Writes a settings backup to / restores one from file; false with *error set on failure.
    // Null: SettingsBackup on DataRoot and SettingsStore.
    static std::function<bool(const QString& file, QString* error)> backupData;
    static std::function<bool(const QString& file, QString* error)> restoreData;
    // Ends the run and starts the program again once this process has let go of its lock.
    // Null: RequestRestart.
    static std::function<void()> restartProgram;

    bool StartupPending = true;
    QString pendingStationLink;
    QRect windowRect;

    LiveWindow* liveWindow = nullptr;
    RemoteConfig* remoteConfig = nullptr;
    QWidget* aboutWindow = nullptr;  // about
    choosestation* chooseStation = nullptr;
    chooseaudioio* audioIODialog = nullptr;
    QWidget* videoIODialog = nullptr;  // never created
    addstation* stationEditor = nullptr;
    QWidget* urlDialog = nullptr;  // ChooseURL
    bool urlLoadRunning = false;   // NewPhonebookURL waits for its load
    QStackedWidget* stack = nullptr;
    Ui::MainWindow* ui = nullptr;
    QWidget* settingsPopup = nullptr;  // never created
    Options* options = nullptr;
    QWidget* updateDialog = nullptr;  // swupdate
    QWidget* audioEditor = nullptr;   // Edit
    QWidget* fileChooser = nullptr;   // never created
    QWidget* ftpUpload = nullptr;     // Upload
    QWidget* aftUpload = nullptr;     // never created
    QWidget* diraUpload = nullptr;    // never created
    QWidget* ftUpload = nullptr;      // never created
    QWidget* storyUpload = nullptr;   // never created
    QLocalServer* localServer = nullptr;
    asktocall* askToCall = nullptr;
    QString askedStation;  // the station askToCall offers
    QPalette savedPalette;
    int currentLanguage = 31;  // QLocale::English
    QTranslator* translator = nullptr;
    QTranslator* qtTranslator = nullptr;

public slots:
    void newURL(QString url);
    void onReceiveIntentInfo(QString info);
    // The theme: 0 light, positive dark (resource sheets), negative following the desktop's
    // colour scheme and accent (a palette and a short sheet). The same mode as the last call
    // applies nothing.
    void nightMode(int mode);
    void DefaultRecordingFolderError(QString folder);
    void NewProfile(StationProfile* profile, int presence);
    void enableMenus(bool enable);
    void ActivateMe();
    void SetOnThePhone(bool on);
    void Pickup(QString name);
    void LiveActive(bool live);
    void ShowAboutWindow();
    void ShowLiveWindow();
    void ChooseStations();
    void AddEditor();
    void SelectAudioIO();
    void SelectVideoIO();
    void PhonebookFromFile();
    void PhonebookFromInternet(QString url);
    void PhonebookFromInternetMenu();
    void AddStation();
    void EditStation(StationProfile* profile, int phonebook, int index);
    void FileForPlaying();
    void FileForRecording();
    void NewPhonebookURL(QString url);
    void PhonebookFromInternetOk();
    void SettingsClicked(QRect rect);
    void LiveShortcut();
    void HideAddStation();
    void HideChooseStation();
    void HideChooseURL();
    void HideEditor();
    void HideFTPUpload();
    void HideAFTUpload();
    void HideDIRAUpload();
    void HideFTUpload();
    void HideSTORYUpload();
    void ShowOptions(int page);
    void ShowOptions();
    void HideOptions();
    void NewOptions();
    void ActivateMainWindow();
    void HideSWUpdate();
    void HideChooseFile();
    void HideSettings();
    void ChooseFile(const QObject* receiver,
                    const char* method,
                    QString root,
                    QString name,
                    QString filter,
                    int type);
    void EditPlay(long long position);
    void EditStop();
    void NewPlayFile(QString name);
    void OpenFTP(QString file, int update);
    void OpenAFT(QString file, int update);
    void OpenDIRA(QString file, int update);
    void OpenFT(QString file, bool update);
    void OpenSTORY(QString file);
    void ShowFTP();
    void ShowAFT();
    void ShowFT();
    void ShowDIRA();
    void ShowSTORY();
    void HostInviteGuest();
    void HostMixingConsole();
    void HostManager();
    void HostLogging();
    // Second starts: each connection is read until the sender closes it, 1000 ms pass or more
    // than kSecondStartLimit bytes arrive (then it is dropped). Its bytes are a station link for
    // CheckCommandLine; with or without one the window comes to the front. Never blocks.
    void receiveICPMessage();
    // Keeps an "orva" station link (any case) of the command line as the pending link, and opens
    // it at once once start-up has completed. Answers true when there is no argument beyond the
    // program path.
    bool CheckCommandLine(QByteArrayList arguments);
    // The ask-to-call dialog's Call: what is live is stopped (the recording, a streaming
    // connection) and the selected station connected 1000 ms later; with nothing live it connects
    // at once.
    void CallAskedStation(bool on);
    void AskToCall(QString name);
    void HideAskToCall();
    void on_actionAvailable_triggered();
    void on_actionBusy_triggered();
    void on_actionAway_triggered();
    void on_actionOn_the_phone_triggered();
    void on_actionOffline_triggered();
    void SwitchToPentrelApp(bool on);
    void availableGeometryChanged(const QRect& rect);
    // Whether the station may be connected: always.
    bool CheckStationPinCode(QString name, QString seed, QString streamIcon);
    void CheckVideoInUpdate();
    void ShowVideoIn();
    void ShowVideoPlay();
    void doBackupData(QString file);
    void doRestoreData(QString file);
    void openDropFile(QUrl url);
    void HideAudioIO();
    void HideVideoIO();
    // Start-up completion: once, on the live window's first show; later shows only ActivateMe.
    void CompleteStartup();

public:
    // Adds the pending station link to the phonebook and offers to call it; a link never
    // connects by itself. Without a phonebook window the link stays pending.
    void OpenStationUri();
    // A second start's message above this size is dropped.
    static constexpr int kSecondStartLimit = 64 * 1024;

protected:
    // Answers true for ShortcutOverride; the window is installed as nobody's filter.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Checks the chosen presence action only and makes its code the own presence state.
    void ChoosePresence(QAction* chosen, int code);
    // Translates every window that exists once more (after a change of language).
    void RetranslateWindows();
    // The offer to call's text for askedStation, in the language of the moment.
    void SetAskToCallText();
    void CreateFtpUpload();
    // Drops the recorded rows of a sender that is being deleted.
    void ForgetWiring(const QString& sender);
    void SetUpSettingsStore();
    void RestoreGeometry();
    void SetUploadEntries();
    void Wire(const QString& sender,
              QObject* from,
              const char* signal,
              const QString& receiver,
              QObject* to,
              const char* slot,
              Qt::ConnectionType type);
    QSettings* settingsStore_ = nullptr;  // owned; SettingsStore points at it
    std::vector<Wiring> wiring_;
};
