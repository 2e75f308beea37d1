// MainWindow: construction, the connections of the windows, start-up completion and shutdown.
#include "mainwindow.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenu>
#include <QNetworkProxyFactory>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTimer>

#include "about.h"
#include "addstation.h"
#include "appcore.h"
#include "appfonts.h"
#include "asktocall.h"
#include "chooseaudioio.h"
#include "choosestation.h"
#include "clivelib.h"
#include "installmode.h"
#include "livewindow.h"
#include "options.h"
#include "remoteconfig.h"
#include "settingsfile.h"
#include "startup.h"
#include "swupdate.h"
#include "ui_mainwindow.h"
#include "windowhelpers.h"
#include "xplatform.h"

// The form's icon lives in this library; a static library's resources are registered by hand.
static void InitAppResources()
{
    Q_INIT_RESOURCE(app);
}

const char kPortableSettingsFile[] = "OrvacastSettings.ini";

MainWindow* mainWindow = nullptr;
QShortcut* liveShortcuts[4] = {nullptr, nullptr, nullptr, nullptr};
std::function<LiveWindow*(QWidget* parent)> MainWindow::liveWindowFactory;

namespace {

// Any HTTPS address of the maker's service: only the proxy answer for it is kept.
constexpr char kProxyQueryUrl[] = "https://www.orvacast.com/";

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), ui(new Ui::MainWindow)
{
    // Resources and the palette the theme switch returns to
    InitAppResources();
    StartupPending = true;
    savedPalette = QApplication::palette();
    // The global window pointer and the live library
    mainWindow = this;
    new CLiveLib(this);  // sets liveLib
    if (QScreen* screen = QGuiApplication::primaryScreen())
        connect(screen,
                &QScreen::availableGeometryChanged,
                this,
                &MainWindow::availableGeometryChanged);
    UserAgentString =
        QStringLiteral("OrvacastVK(_%1_)Linux").arg(QLatin1String(kUserAgentVersion)).toUtf8();
    // A second instance passes its arguments to this one through a local socket.
    localServer = new QLocalServer(this);
    connect(localServer, &QLocalServer::newConnection, this, &MainWindow::receiveICPMessage);
    ListenForSecondInstance(localServer, IpcServerPath());
    currentLanguage = 31;
    translator = nullptr;
    qtTranslator = nullptr;
    setAcceptDrops(true);
    SetUpSettingsStore();
    CheckCommandLine(ArgumentList);
    ui->setupUi(this);
    // The "Neo Sans" family is served by a system font; no font file is registered.
    InstallFontSubstitutions();
    // The application font: Arial at a pixel size that follows the screen's DPI.
    AppFontPixelSize = BaseFontPixelSizeForDpi(logicalDpiY());
    QFont font = QApplication::font();
    font.setFamily(QStringLiteral("Arial"));
    font.setPixelSize(int(AppFontPixelSize));
    QApplication::setFont(font);
    setWindowTitle(QLatin1String(kMainWindowTitle));
    RestoreGeometry();
    // The system's proxies, as asked for the maker's service.
    SystemProxyList = QNetworkProxyFactory::systemProxyForQuery(
        QNetworkProxyQuery(QUrl(QLatin1String(kProxyQueryUrl))));
    // The about window
    aboutWindow = new about();
    Wire(QStringLiteral("about window"),
         aboutWindow,
         SIGNAL(SwitchToLive()),
         QStringLiteral("main window"),
         this,
         SLOT(ShowLiveWindow()),
         Qt::AutoConnection);
    // The audio I/O dialog hands the saved audio choice to CLiveLib as it is made.
    audioIODialog = new chooseaudioio(this);
    Wire(QStringLiteral("audio I/O dialog"),
         audioIODialog,
         SIGNAL(hideme()),
         QStringLiteral("main window"),
         this,
         SLOT(HideAudioIO()),
         Qt::AutoConnection);
    remoteConfig = new RemoteConfig();
    // The settings dialog, applied at once
    options = new Options(this);
    ApplyOptions();
    // Menu entries that follow the settings, and the upload shortcuts
    ui->actionAudio_Editor->setVisible(false);
    ui->menuPresence->menuAction()->setVisible(options->presenceOn);
    SetUploadEntries();
    ui->actionAFT->setVisible(options->aftOn);
    ui->actionAFT->setText(tr("PelkMailbox"));
    ui->actionAFT->setShortcut(QKeySequence(QStringLiteral("D")));
    ui->actionDIRA->setShortcut(QKeySequence(QStringLiteral("I")));
    ui->actionFTP->setShortcut(QKeySequence(QStringLiteral("F")));
    RemoveOld32BitInstall();
    // The phonebook window
    chooseStation = new choosestation(this);
    // Wire the settings dialog, the phonebook window, CLiveLib and RemoteConfig.
    const QString dialog = QStringLiteral("settings dialog");
    const QString self = QStringLiteral("main window");
    const QString phonebook = QStringLiteral("phonebook window");
    const QString host = QStringLiteral("CLiveLib");
    const QString remote = QStringLiteral("RemoteConfig");
    Wire(dialog, options, SIGNAL(NewOptions()), self, this, SLOT(NewOptions()), Qt::AutoConnection);
    Wire(dialog, options, SIGNAL(hideme()), self, this, SLOT(HideOptions()), Qt::QueuedConnection);
    Wire(dialog,
         options,
         SIGNAL(signalBackupData(QString)),
         self,
         this,
         SLOT(doBackupData(QString)),
         Qt::QueuedConnection);
    Wire(dialog,
         options,
         SIGNAL(signalRestoreData(QString)),
         self,
         this,
         SLOT(doRestoreData(QString)),
         Qt::QueuedConnection);
    Wire(dialog,
         options,
         SIGNAL(NewPbURL(QString)),
         self,
         this,
         SLOT(NewPhonebookURL(QString)),
         Qt::QueuedConnection);
    Wire(phonebook,
         chooseStation,
         SIGNAL(PhonebookFromInternet(QString)),
         self,
         this,
         SLOT(PhonebookFromInternet(QString)),
         Qt::AutoConnection);
    Wire(phonebook,
         chooseStation,
         SIGNAL(AskToCall(QString)),
         self,
         this,
         SLOT(AskToCall(QString)),
         Qt::AutoConnection);
    Wire(phonebook,
         chooseStation,
         SIGNAL(GetPhonebookCredentials(QString&, QString*, QString*)),
         dialog,
         options,
         SLOT(GetPhonebookCredentials(QString&, QString*, QString*)),
         Qt::DirectConnection);
    Wire(phonebook,
         chooseStation,
         SIGNAL(NewGuestName(QString)),
         host,
         liveLib,
         SLOT(NewGuestName(QString)),
         Qt::AutoConnection);
    Wire(host,
         liveLib,
         SIGNAL(getSubscriptionNames(QStringList*, QString)),
         phonebook,
         chooseStation,
         SLOT(getSubscriptionNames(QStringList*, QString)),
         Qt::DirectConnection);
    Wire(host,
         liveLib,
         SIGNAL(displayPresence(presence*, int)),
         phonebook,
         chooseStation,
         SLOT(displayPresence(presence*, int)),
         Qt::DirectConnection);
    Wire(host,
         liveLib,
         SIGNAL(DefaultRecordingFolderError(QString)),
         self,
         this,
         SLOT(DefaultRecordingFolderError(QString)),
         Qt::QueuedConnection);
    Wire(phonebook,
         chooseStation,
         SIGNAL(EditStation(StationProfile*, int, int)),
         self,
         this,
         SLOT(EditStation(StationProfile*, int, int)),
         Qt::AutoConnection);
    Wire(phonebook,
         chooseStation,
         SIGNAL(AddNewStation()),
         self,
         this,
         SLOT(AddStation()),
         Qt::AutoConnection);
    Wire(phonebook,
         chooseStation,
         SIGNAL(AddFromFile()),
         self,
         this,
         SLOT(PhonebookFromFile()),
         Qt::AutoConnection);
    Wire(phonebook,
         chooseStation,
         SIGNAL(hideme()),
         self,
         this,
         SLOT(HideChooseStation()),
         Qt::QueuedConnection);
    Wire(dialog,
         options,
         SIGNAL(reloadConfig()),
         remote,
         remoteConfig,
         SLOT(requestConfig()),
         Qt::QueuedConnection);
    Wire(remote,
         remoteConfig,
         SIGNAL(updateWithJSON(QJsonObject)),
         dialog,
         options,
         SLOT(updateWithJSON(QJsonObject)),
         Qt::DirectConnection);
    Wire(remote,
         remoteConfig,
         SIGNAL(updateWithJSON(QJsonObject)),
         phonebook,
         chooseStation,
         SLOT(updateWithJSON(QJsonObject)),
         Qt::DirectConnection);
    Wire(remote,
         remoteConfig,
         SIGNAL(SwitchToPentrelApp(bool)),
         self,
         this,
         SLOT(SwitchToPentrelApp(bool)),
         Qt::DirectConnection);
    Wire(remote,
         remoteConfig,
         SIGNAL(SwitchToPentrelApp(bool)),
         phonebook,
         chooseStation,
         SLOT(SwitchToPentrelApp(bool)),
         Qt::DirectConnection);
    Wire(host,
         liveLib,
         SIGNAL(LiveActive(bool)),
         self,
         this,
         SLOT(LiveActive(bool)),
         Qt::AutoConnection);
    // The stacked widget replaces the form's own central widget.
    stack = new QStackedWidget();
    setCentralWidget(stack);
    CreateLiveWindow(false);
    // The update dialog
    const QString update = QStringLiteral("update dialog");
    updateDialog = new swupdate(this, options->autoCheckUpdates);
    Wire(update,
         updateDialog,
         SIGNAL(hideme()),
         self,
         this,
         SLOT(HideSWUpdate()),
         Qt::QueuedConnection);
    Wire(update, updateDialog, SIGNAL(quitmain()), self, this, SLOT(close()), Qt::AutoConnection);
    Wire(dialog,
         options,
         SIGNAL(CheckForUpdates()),
         update,
         updateDialog,
         SLOT(CheckForUpdates()),
         Qt::AutoConnection);
    // The platform notifier's open, dismiss and pick-up
    const QString notifier = QStringLiteral("xplatform");
    xplatform* platform = xplatform::Instance();
    Wire(notifier,
         platform,
         SIGNAL(Open()),
         self,
         this,
         SLOT(ActivateMainWindow()),
         Qt::AutoConnection);
    Wire(notifier,
         platform,
         SIGNAL(Dismiss()),
         host,
         liveLib,
         SLOT(CallDismiss()),
         Qt::AutoConnection);
    Wire(notifier,
         platform,
         SIGNAL(Pickup(QString)),
         self,
         this,
         SLOT(Pickup(QString)),
         Qt::QueuedConnection);
    // Show the window, and apply the settings again now that every window exists.
    stack->show();
    ApplyOptions();
    // Entries this program does not offer
    ui->actionOpen_file_for_playing->setVisible(false);
    ui->actionChoose_file_for_recording->setVisible(false);
    ui->actionSound_file_Player->setVisible(false);
    ui->actionAnswering_Machine->setVisible(false);
    ui->menuHost->menuAction()->setVisible(false);
    Wire(phonebook,
         chooseStation,
         SIGNAL(NewProfile(StationProfile*, int)),
         self,
         this,
         SLOT(NewProfile(StationProfile*, int)),
         Qt::AutoConnection);
    // Ask for the microphone a second after start-up.
    QTimer::singleShot(1000, this, [this] {
        if (liveWindow != nullptr)
            liveWindow->RequestAudioAccess();
    });
}

MainWindow::~MainWindow()
{
    // The live window goes first: it switches the microphone off, hangs up, closes the
    // recording and stops its timer threads; an event loop run meanwhile (a wait for the audio
    // threads, a box) must find every window it may reach still in place.
    delete liveWindow;
    liveWindow = nullptr;
    delete ftpUpload;
    delete aftUpload;
    delete diraUpload;
    delete ftUpload;
    delete storyUpload;
    delete audioEditor;
    delete updateDialog;
    delete settingsPopup;
    delete chooseStation;
    delete audioIODialog;
    delete urlDialog;
    delete aboutWindow;
    delete stationEditor;
    delete remoteConfig;
    delete options;
    delete fileChooser;
    delete askToCall;
    delete localServer;
    for (QShortcut*& shortcut : liveShortcuts) {
        delete shortcut;
        shortcut = nullptr;
    }
    delete stack;
    if (SettingsStore == settingsStore_)
        SettingsStore = nullptr;
    delete settingsStore_;
    delete ui;
    if (mainWindow == this)
        mainWindow = nullptr;
    // CLiveLib, a child, is deleted after this body with the remaining children.
}

void MainWindow::SetUpSettingsStore()
{
    switch (InstallLocation) {
    case kInstallUsb:
        DataRoot = RemovableDataRoot(QString::fromUtf8(LocationKey));
        settingsStore_ =
            new QSettings(DataRoot + QLatin1String(kPortableSettingsFile), QSettings::IniFormat);
        break;
    case kInstallPortable:
        DataRoot = QString::fromUtf8(LocationKey);
        settingsStore_ =
            new QSettings(DataRoot + QLatin1String(kPortableSettingsFile), QSettings::IniFormat);
        break;
    case kInstallDefault:
    default:
        DataRoot =
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('/');
        // The native store of the organisation and application names: on Linux the ini file
        // $XDG_CONFIG_HOME/Halvorn/Orvacast-VK.conf.
        settingsStore_ = new QSettings();
        MoveDataFolderForInstallMode();
        break;
    }
    settingsStore_->setFallbacksEnabled(false);
    // The file is its user's alone (0600) before anything is written to it, in every mode:
    // QSettings replaces an existing file by one of the same mode, so every later write (start-up,
    // the phonebook selection, the geometry, a credential) keeps it so. A file system without
    // Unix modes (a FAT drive) may refuse; the warning then tells.
    if (!PrepareSettingsFile(settingsStore_->fileName())) {
        const int error = errno;
        qWarning("Settings: %s could not be made private to its user: %s",
                 qPrintable(settingsStore_->fileName()),
                 strerror(error));
    }
    SettingsStore = settingsStore_;
    if (!DataRoot.isEmpty()) {
        QDir().mkpath(DataRoot);
        // The per-user data folder holds phonebooks with credentials. The portable and removable
        // folders are the user's own choice and keep their modes (a removable drive's folder that
        // was missing was made 0700 with the settings file).
        if (InstallLocation == kInstallDefault)
            ::chmod(QFile::encodeName(DataRoot).constData(), S_IRWXU);
    }
}

void MainWindow::RestoreGeometry()
{
    static const QString key = QStringLiteral("Geometry/MainWindow");
    // Nothing stored is told by the key's absence: a stored rectangle that equals the default
    // is a real choice and must not wipe every other window's geometry.
    bool reset = !SettingsStore->contains(key);
    QRect rect = geometry();
    if (!reset) {
        const QVariant stored = SettingsStore->value(key);
        rect = stored.toRect();
        reset = !stored.canConvert<QRect>() || !rect.isValid() ||
                QGuiApplication::screenAt(rect.topLeft()) == nullptr;
    }
    if (reset) {
        SettingsStore->remove(QStringLiteral("Geometry"));
        windowRect = geometry();
        return;
    }
    windowRect = rect;
    setGeometry(rect);
}

void MainWindow::SetUploadEntries()
{
    ui->actionFTP->setVisible(options->ftpOn);
    ui->actionDIRA->setVisible(options->diraOn);
    ui->actionFT->setVisible(options->ftOn);
    ui->actionSTORY->setVisible(options->storyOn);
}

void MainWindow::Wire(const QString& sender,
                      QObject* from,
                      const char* signal,
                      const QString& receiver,
                      QObject* to,
                      const char* slot,
                      Qt::ConnectionType type)
{
    if (from == nullptr || to == nullptr)
        return;
    const bool made = bool(QObject::connect(from, signal, to, slot, type));
    // SIGNAL() and SLOT() put a code character before the signature.
    wiring_.push_back({sender,
                       QString::fromLatin1(QMetaObject::normalizedSignature(signal + 1)),
                       receiver,
                       QString::fromLatin1(QMetaObject::normalizedSignature(slot + 1)),
                       type,
                       made,
                       from == liveWindow || to == liveWindow});
    if (!made)
        qWarning("orvacast-vk: %s %s -> %s %s not connected",
                 qPrintable(sender),
                 signal + 1,
                 qPrintable(receiver),
                 slot + 1);
}

void MainWindow::CreateLiveWindow(bool pushOptions)
{
    // Remove an earlier live window and the rows of its connections.
    if (liveWindow != nullptr) {
        stack->removeWidget(liveWindow);
        delete liveWindow;
        liveWindow = nullptr;
    }
    wiring_.erase(std::remove_if(wiring_.begin(),
                                 wiring_.end(),
                                 [](const Wiring& w) { return w.liveWindowRow; }),
                  wiring_.end());
    liveWindow = liveWindowFactory ? liveWindowFactory(this) : new LiveWindow(this);
    LiveWindow* live = liveWindow;
    // Wire the live window to the application, this window and CLiveLib.
    const QString lw = QStringLiteral("live window");
    const QString self = QStringLiteral("main window");
    const QString host = QStringLiteral("CLiveLib");
    const QString phonebook = QStringLiteral("phonebook window");
    const Qt::ConnectionType a = Qt::AutoConnection;
    Wire(QStringLiteral("application"),
         qApp,
         SIGNAL(applicationStateChanged(Qt::ApplicationState)),
         lw,
         live,
         SLOT(applicationStateChanged(Qt::ApplicationState)),
         a);
    Wire(lw, live, SIGNAL(SetOnThePhone(bool)), self, this, SLOT(SetOnThePhone(bool)), a);
    Wire(lw,
         live,
         SIGNAL(LiveWindowShown()),
         self,
         this,
         SLOT(CompleteStartup()),
         Qt::QueuedConnection);
    Wire(lw, live, SIGNAL(UpdateLastUsed()), phonebook, chooseStation, SLOT(UpdateLastUsed()), a);
    Wire(lw, live, SIGNAL(SwitchToABout()), self, this, SLOT(ShowAboutWindow()), a);
    Wire(lw, live, SIGNAL(SettingsClicked(QRect)), self, this, SLOT(SettingsClicked(QRect)), a);
    Wire(lw, live, SIGNAL(ChooseStations()), self, this, SLOT(ChooseStations()), a);
    Wire(lw, live, SIGNAL(AudioEditor()), self, this, SLOT(AddEditor()), a);
    Wire(lw, live, SIGNAL(ShowFTPUpload()), self, this, SLOT(ShowFTP()), a);
    Wire(lw, live, SIGNAL(ShowAFTUpload()), self, this, SLOT(ShowAFT()), a);
    Wire(lw, live, SIGNAL(ShowDIRAUpload()), self, this, SLOT(ShowDIRA()), a);
    Wire(lw, live, SIGNAL(ShowFTUpload()), self, this, SLOT(ShowFT()), a);
    Wire(lw, live, SIGNAL(ShowSTORYUpload()), self, this, SLOT(ShowSTORY()), a);
    Wire(lw, live, SIGNAL(ActivateMainWindow()), self, this, SLOT(ActivateMainWindow()), a);
    // Direct: the answer returns to the live window.
    Wire(lw,
         live,
         SIGNAL(CheckStationPinCode(QString, QString, QString)),
         self,
         this,
         SLOT(CheckStationPinCode(QString, QString, QString)),
         Qt::DirectConnection);
    Wire(lw,
         live,
         SIGNAL(ChooseFile(const QObject*, const char*, QString, QString, QString, int)),
         self,
         this,
         SLOT(ChooseFile(const QObject*, const char*, QString, QString, QString, int)),
         a);
    Wire(lw, live, SIGNAL(EnableMenu(bool)), self, this, SLOT(enableMenus(bool)), a);
    Wire(host,
         liveLib,
         SIGNAL(PlayListFileNrUpdated(int)),
         lw,
         live,
         SLOT(PlayListFileNrUpdated(int)),
         a);
    // Queued: the datagram worker emits it too.
    Wire(host,
         liveLib,
         SIGNAL(UpdateCall(QString, int)),
         lw,
         live,
         SLOT(UpdateCall(QString, int)),
         Qt::QueuedConnection);
    Wire(host, liveLib, SIGNAL(StopPlay()), lw, live, SLOT(StopPlay()), a);
    Wire(host, liveLib, SIGNAL(redrawPlay()), lw, live, SLOT(redrawPlay()), a);
    Wire(host, liveLib, SIGNAL(redrawRecord()), lw, live, SLOT(redrawRecord()), a);
    Wire(host,
         liveLib,
         SIGNAL(RecordFileIncremented(int)),
         lw,
         live,
         SLOT(RecordFileIncremented(int)),
         a);
    Wire(host, liveLib, SIGNAL(OnAudioError(int)), lw, live, SLOT(OnAudioError(int)), a);
    // Shortcuts of an earlier live window would make the keys ambiguous; they go first.
    static const Qt::Key keys[4] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right};
    static const char* const names[4] = {"Up", "Down", "Left", "Right"};
    static const char* const targets[4] = {SLOT(LiveShortcutUp()),
                                           SLOT(LiveShortcutDown()),
                                           SLOT(LiveShortcutLeft()),
                                           SLOT(LiveShortcutRight())};
    for (int i = 0; i < 4; ++i) {
        delete liveShortcuts[i];
        liveShortcuts[i] = new QShortcut(QKeySequence(keys[i]), this);
        Wire(QStringLiteral("shortcut %1").arg(QLatin1String(names[i])),
             liveShortcuts[i],
             SIGNAL(activated()),
             lw,
             live,
             targets[i],
             a);
    }
    // Station profiles and the remote configuration
    Wire(phonebook,
         chooseStation,
         SIGNAL(NewProfile(StationProfile*, int)),
         lw,
         live,
         SLOT(NewProfile(StationProfile*, int)),
         a);
    Wire(QStringLiteral("RemoteConfig"),
         remoteConfig,
         SIGNAL(updateWithJSON(QJsonObject)),
         lw,
         live,
         SLOT(updateWithJSON(QJsonObject)),
         Qt::DirectConnection);
    Wire(QStringLiteral("RemoteConfig"),
         remoteConfig,
         SIGNAL(SwitchToPentrelApp(bool)),
         lw,
         live,
         SLOT(SwitchToPentrelApp(bool)),
         Qt::DirectConnection);
    // The audio editor's playback
    const QString editor = QStringLiteral("audio editor");
    Wire(editor,
         audioEditor,
         SIGNAL(EditShow(qlonglong)),
         host,
         liveLib,
         SLOT(PlayShow(qlonglong)),
         a);
    Wire(editor,
         audioEditor,
         SIGNAL(EditPlay(qlonglong)),
         lw,
         live,
         SLOT(StartEditPlay(qlonglong)),
         a);
    Wire(editor, audioEditor, SIGNAL(EditStop()), lw, live, SLOT(StopPlay()), a);
    Wire(lw, live, SIGNAL(StopEditPlay()), editor, audioEditor, SLOT(EditStopped()), a);
    Wire(lw, live, SIGNAL(DisableEditWindow()), editor, audioEditor, SLOT(DisableEditWindow()), a);
    Wire(editor,
         audioEditor,
         SIGNAL(NewPlayFile(QString)),
         lw,
         live,
         SLOT(NewPlayName(QString)),
         Qt::QueuedConnection);
    // The audio I/O dialog's cue test
    Wire(QStringLiteral("audio I/O dialog"),
         audioIODialog,
         SIGNAL(live_cue(bool)),
         lw,
         live,
         SLOT(on_MicAndCue(bool)),
         Qt::DirectConnection);
    // The file to upload
    Wire(lw,
         live,
         SIGNAL(UpdateUploadFile(QString)),
         QStringLiteral("FTP upload"),
         ftpUpload,
         SLOT(init(QString)),
         a);
    Wire(lw,
         live,
         SIGNAL(UpdateUploadFile(QString)),
         QStringLiteral("AFT upload"),
         aftUpload,
         SLOT(init(QString)),
         a);
    // The dialog's Call reaches the live window that exists when it is clicked, through
    // CallAskedStation; the one connection of AskToCall is made again here, never twice.
    if (askToCall != nullptr) {
        disconnect(askToCall, SIGNAL(Call(bool)), this, SLOT(CallAskedStation(bool)));
        wiring_.erase(std::remove_if(wiring_.begin(),
                                     wiring_.end(),
                                     [](const Wiring& w) {
                                         return w.sender == QLatin1String("ask-to-call dialog") &&
                                                w.signal == QLatin1String("Call(bool)");
                                     }),
                      wiring_.end());
    }
    Wire(QStringLiteral("ask-to-call dialog"),
         askToCall,
         SIGNAL(Call(bool)),
         self,
         this,
         SLOT(CallAskedStation(bool)),
         a);
    if (pushOptions)
        ApplyLiveWindowOptions();
    // The phonebook's selection reaches the new window.
    if (chooseStation != nullptr && chooseStation->currentPhonebook >= 0)
        chooseStation->SelectStation(chooseStation->currentPhonebook,
                                     chooseStation->currentStation);
    stack->insertWidget(0, live);
    stack->setCurrentIndex(0);
}

void MainWindow::CompleteStartup()
{
    if (!StartupPending) {
        ActivateMe();
        return;
    }
    // Load the phonebooks.
    if (chooseStation != nullptr) {
        chooseStation->initPhonebooks(false);
        chooseStation->reloadDefaultUrl();
    }
    // A station link given at start-up
    OpenStationUri();
    options->UpdateProtocolTabs();
    ApplyOptions();
    ui->menuPresence->menuAction()->setVisible(options->presenceOn);
    SetUploadEntries();
    // Texts of an about window already shown follow the loaded language.
    if (aboutWindow != nullptr && aboutWindow->isVisible())
        QMetaObject::invokeMethod(aboutWindow, "UpdateTexts");
    ui->actionSelect_video_I_O->setVisible(false);
    StartupPending = false;
    ActivateMe();
}

bool MainWindow::MoveDataFolderForInstallMode()
{
    // No installer writes an all-users mode on this platform: the data stay per user.
    return false;
}

bool MainWindow::RemoveOld32BitInstall()
{
    return false;
}

void MainWindow::ActivateMe()
{
    if (updateDialog != nullptr && !updateDialog->isHidden()) {
        updateDialog->raise();
        return;
    }
    repaint();
    activateWindow();
    if (QWidget* page = stack != nullptr ? stack->currentWidget() : nullptr)
        page->setFocus(Qt::OtherFocusReason);
    delete settingsPopup;
    settingsPopup = nullptr;
}

void MainWindow::ActivateMainWindow()
{
    if (audioEditor == nullptr)
        ActivateMe();
}

bool MainWindow::CheckStationPinCode(QString, QString, QString)
{
    return true;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride)
        return true;
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::keyReleaseEvent(QKeyEvent* event)
{
    PassOnKeyRelease(event);
}

void MainWindow::moveEvent(QMoveEvent*) {}

void MainWindow::resizeEvent(QResizeEvent*) {}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (liveWindow == nullptr || liveWindow->ConfirmClose())
        event->accept();
    else
        event->ignore();
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    ActivateMe();
}

void MainWindow::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    windowRect = geometry();
    if (SettingsStore != nullptr)
        SettingsStore->setValue(QStringLiteral("Geometry/MainWindow"), windowRect);
}

// ---- Slots the windows connect to that do nothing in this program.

void MainWindow::NewProfile(StationProfile*, int) {}
void MainWindow::SettingsClicked(QRect) {}
void MainWindow::LiveShortcut() {}
void MainWindow::ChooseFile(const QObject*, const char*, QString, QString, QString, int) {}
void MainWindow::EditPlay(long long) {}
void MainWindow::EditStop() {}
// The AFT, DIRA, FT and STORY uploads have no window in this program: their menu entries stay
// hidden, and what the audio editor or the live window asks of them does nothing.
void MainWindow::OpenAFT(QString, int) {}
void MainWindow::OpenDIRA(QString, int) {}
void MainWindow::OpenFT(QString, bool) {}
void MainWindow::OpenSTORY(QString) {}
void MainWindow::ShowAFT() {}
void MainWindow::ShowFT() {}
void MainWindow::ShowDIRA() {}
void MainWindow::ShowSTORY() {}
void MainWindow::HostInviteGuest() {}
void MainWindow::HostMixingConsole() {}
void MainWindow::HostManager() {}
void MainWindow::HostLogging() {}
void MainWindow::SwitchToPentrelApp(bool) {}
void MainWindow::availableGeometryChanged(const QRect&) {}
void MainWindow::CheckVideoInUpdate() {}
void MainWindow::ShowVideoIn() {}
void MainWindow::ShowVideoPlay() {}
