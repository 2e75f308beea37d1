// MainWindow: the menu entries and the slots that show, hide and create the other windows, the
// phonebook entries, the own presence, the uploads and the settings backup boxes.
// Threads: GUI thread only.
#include <QAction>
#include <QMenu>
#include <QMessageBox>
#include <QMetaObject>

#include "appcore.h"
#include "asktocall.h"
#include "chooseaudioio.h"
#include "choosestation.h"
#include "chooseurl.h"
#include "clivelib.h"
#include "codec_catalogue.h"
#include "edit.h"
#include "livewindow.h"
#include "mainwindow.h"
#include "options.h"
#include "settingsbackup.h"
#include "startup.h"
#include "ui_mainwindow.h"
#include "upload.h"
#include "windowhelpers.h"

// Carries out the main window's menu entries and the requests other windows send it. A slot works
// on a member pointer that may be null, so a missing window makes its entry do nothing instead of
// crashing. The audio editor, the URL dialog, the ask-to-call dialog and the FTP upload are built
// on first use and connected through Wire under a sender name. The editor and the URL dialog are
// deleted when they close, which is why their rows are dropped by that same name first; the other
// two are only hidden and used again. When a window closes, control goes back to the main window
// through ActivateMe, or from an upload to the editor while one exists.
std::function<QWidget*(QWidget* parent)> MainWindow::urlDialogFactory;
std::function<QWidget*(QWidget* parent)> MainWindow::ftpUploadFactory;
std::function<bool(choosestation* phonebook, const QString& url)> MainWindow::phonebookLoader;
std::function<bool(const QString& file, QString* error)> MainWindow::backupData;
std::function<bool(const QString& file, QString* error)> MainWindow::restoreData;
std::function<void()> MainWindow::restartProgram;

namespace {

// The backup of the data folder's INI and CSV files and the settings store, or its restore.
bool RunSettingsBackup(const QString& file, bool restore, QString* error)
{
    // The folder and the store have to be set before Backup or Restore runs. The error text is
    // copied after either outcome, so callers look at it only when the answer is false.
    SettingsBackup backup(QStringLiteral("*.ini;*.csv;"));
    backup.SetDataFolder(DataRoot);
    backup.SetSettingsStore(SettingsStore);
    const bool ok = restore ? backup.Restore(file) : backup.Backup(file);
    *error = backup.ErrorText();
    return ok;
}

// The sender name under which the dialog's connections are recorded. HideChooseURL passes the same
// constant to ForgetWiring; with a different text there the rows of a deleted dialog would stay in
// the list.
const QString kUrlDialog = QStringLiteral("phonebook URL dialog");
const QString kFtpUpload = QStringLiteral("FTP upload");

// A modal box of this window, prepared and run through ExecMessageBox; returns the button.
int ShowBox(QWidget* parent,
            QMessageBox::Icon icon,
            const QString& title,
            const QString& text,
            QMessageBox::StandardButtons buttons = QMessageBox::NoButton)
{
    // The box lives on the stack, so it exists only until ExecMessageBox returns, and the caller
    // goes on with the button already known.
    QMessageBox box(icon, title, text, buttons, parent);
    box.setWindowModality(Qt::ApplicationModal);
    return ExecMessageBox(&box);
}

// Takes null for a window that does not exist. The argument is a plain QWidget pointer, so the
// window's class must be fully declared here for the conversion to compile; a forward declaration
// is not enough.
void HideIfPresent(QWidget* window)
{
    if (window != nullptr)
        window->hide();
}

void ShowIfPresent(QWidget* window)
{
    if (window != nullptr)
        window->show();
}

}  // namespace

// ---- Showing and hiding

void MainWindow::ChooseStations()
{
    ShowIfPresent(chooseStation);
}

void MainWindow::SelectAudioIO()
{
    ShowIfPresent(audioIODialog);
}

void MainWindow::SelectVideoIO()
{
    ShowIfPresent(videoIODialog);
}

void MainWindow::ShowAboutWindow()
{
    ShowIfPresent(aboutWindow);
}

void MainWindow::ShowLiveWindow()
{
    // Leaves the about window hidden, not deleted, so that ShowAboutWindow can show the same one
    // again. ActivateMe runs even when there was nothing to hide.
    HideIfPresent(aboutWindow);
    ActivateMe();
}

void MainWindow::ShowOptions(int page)
{
    if (options == nullptr)
        return;
    options->SetCurrentTab(page);  // an index outside the tabs changes nothing
    // show alone does not bring forward a dialog that is already open behind another window; raise
    // does.
    options->show();
    options->raise();
}

void MainWindow::ShowOptions()
{
    // -1 lies outside the tabs, so SetCurrentTab leaves the selection alone and the dialog opens
    // on the tab it had last.
    ShowOptions(-1);
}

void MainWindow::HideOptions()
{
    HideIfPresent(options);
    ActivateMe();
}

void MainWindow::HideSWUpdate()
{
    HideIfPresent(updateDialog);
    ActivateMe();
}

void MainWindow::HideChooseStation()
{
    HideIfPresent(chooseStation);
    ActivateMe();
}

void MainWindow::HideAudioIO()
{
    // Unlike HideOptions or HideChooseStation, this returns before ActivateMe when the dialog is
    // absent, so the main window is not brought forward for nothing. HideVideoIO and HideAskToCall
    // do the same.
    if (audioIODialog == nullptr)
        return;
    audioIODialog->hide();
    ActivateMe();
}

void MainWindow::HideVideoIO()
{
    if (videoIODialog == nullptr)
        return;
    videoIODialog->hide();
    ActivateMe();
}

void MainWindow::HideAskToCall()
{
    if (askToCall == nullptr)
        return;
    askToCall->hide();
    ActivateMe();
}

void MainWindow::HideChooseFile()
{
    HideIfPresent(fileChooser);
}

void MainWindow::HideSettings()
{
    // The popup is deleted, not hidden. Deleting null is harmless, and clearing the pointer makes
    // a second call harmless too.
    delete settingsPopup;
    settingsPopup = nullptr;
}

void MainWindow::HideChooseURL()
{
    // The dialog's Cancel during its load: the load is given up at once, without a box.
    if (urlLoadRunning && chooseStation != nullptr)
        chooseStation->CancelLoad();
    // Made again on the next use, so that it opens empty.
    ForgetWiring(kUrlDialog);
    // Deleting at once is possible because hideme is connected as queued: the slot runs from the
    // event loop, after the dialog's emit has returned. The null pointer also tells a
    // NewPhonebookURL still waiting for its load that there is no dialog left to inform.
    delete urlDialog;
    urlDialog = nullptr;
    ActivateMe();
}

void MainWindow::HideEditor()
{
    // Must be the same text that AddEditor gives Wire as the editor's name, or the rows of the
    // deleted editor stay recorded.
    ForgetWiring(QStringLiteral("audio editor"));
    delete audioEditor;
    // With the pointer null, the next AddEditor builds and connects a fresh editor, and closing an
    // upload leads back to the main window instead of the editor.
    audioEditor = nullptr;
    ActivateMe();
}

void MainWindow::HideFTPUpload()
{
    HideIfPresent(ftpUpload);
    // An upload can be opened from the editor, so the editor comes back to the front if there is
    // one. Testing the pointer is enough, because HideEditor deletes the editor rather than hiding
    // it. The other upload slots below decide the same way.
    if (audioEditor != nullptr)
        audioEditor->raise();
    else
        ActivateMe();
}

void MainWindow::HideAFTUpload()
{
    HideIfPresent(aftUpload);
    if (audioEditor != nullptr)
        audioEditor->raise();
    else
        ActivateMe();
}

void MainWindow::HideDIRAUpload()
{
    HideIfPresent(diraUpload);
    if (audioEditor != nullptr)
        audioEditor->raise();
    else
        ActivateMe();
}

void MainWindow::HideFTUpload()
{
    HideIfPresent(ftUpload);
    if (audioEditor != nullptr)
        audioEditor->raise();
    else
        ActivateMe();
}

void MainWindow::HideSTORYUpload()
{
    HideIfPresent(storyUpload);
    if (audioEditor != nullptr)
        audioEditor->raise();
    else
        ActivateMe();
}

void MainWindow::AddEditor()
{
    // There is one editor at most. A second call only brings it forward; running the connections
    // below again would make its signals arrive twice.
    if (audioEditor != nullptr) {
        audioEditor->show();
        audioEditor->raise();
        return;
    }
    // The typed pointer is kept beside audioEditor, which is only a QWidget, because the set-up
    // calls further down belong to Edit.
    auto* edit = new Edit(this);
    audioEditor = edit;
    const QString editor = QStringLiteral("audio editor");
    const QString lw = QStringLiteral("live window");
    const QString self = QStringLiteral("main window");
    const QString host = QStringLiteral("CLiveLib");
    LiveWindow* live = liveWindow;
    const Qt::ConnectionType a = Qt::AutoConnection;
    Wire(editor, edit, SIGNAL(EditShow(qlonglong)), host, liveLib, SLOT(PlayShow(qlonglong)), a);
    Wire(editor, edit, SIGNAL(EditPlay(qlonglong)), lw, live, SLOT(StartEditPlay(qlonglong)), a);
    Wire(editor, edit, SIGNAL(EditStop()), lw, live, SLOT(StopPlay()), a);
    Wire(lw, live, SIGNAL(StopEditPlay()), editor, edit, SLOT(EditStopped()), a);
    Wire(lw, live, SIGNAL(DisableEditWindow()), editor, edit, SLOT(DisableEditWindow()), a);
    // Direct: the slot runs inside the emit, so CLiveLib has the new start before the editor's
    // next statement.
    Wire(editor,
         edit,
         SIGNAL(NewPlaylistStart(int)),
         host,
         liveLib,
         SLOT(NewPlaylistStart(int)),
         Qt::DirectConnection);
    // Queued: the live window receives the name from the event loop, once the editor's emitting
    // code has returned.
    Wire(editor,
         edit,
         SIGNAL(NewPlayFile(QString)),
         lw,
         live,
         SLOT(NewPlayName(QString)),
         Qt::QueuedConnection);
    Wire(editor, edit, SIGNAL(OpenDIRA(QString, int)), self, this, SLOT(OpenDIRA(QString, int)), a);
    Wire(editor, edit, SIGNAL(OpenFTP(QString, int)), self, this, SLOT(OpenFTP(QString, int)), a);
    Wire(editor, edit, SIGNAL(OpenAFT(QString, int)), self, this, SLOT(OpenAFT(QString, int)), a);
    Wire(editor, edit, SIGNAL(OpenFT(QString, bool)), self, this, SLOT(OpenFT(QString, bool)), a);
    Wire(
        host, liveLib, SIGNAL(newPlayingSample(int)), editor, edit, SLOT(newPlayingSample(int)), a);
    Wire(editor, edit, SIGNAL(ChooseNewFile()), self, this, SLOT(FileForPlaying()), a);
    Wire(editor,
         edit,
         SIGNAL(ChooseFile(const QObject*, const char*, QString, QString, QString, int)),
         self,
         this,
         SLOT(ChooseFile(const QObject*, const char*, QString, QString, QString, int)),
         a);
    // Has to be queued, because HideEditor deletes the sender. A direct call would destroy the
    // editor in the middle of its own emit.
    Wire(editor, edit, SIGNAL(hideme()), self, this, SLOT(HideEditor()), Qt::QueuedConnection);
    Wire(host,
         liveLib,
         SIGNAL(NewPlayFileEditor(QString, int)),
         editor,
         edit,
         SLOT(newfileselected(QString, int)),
         a);
    Wire(host,
         liveLib,
         SIGNAL(PlayListFileNrUpdated(int)),
         editor,
         edit,
         SLOT(PlayListFileNrUpdated(int)),
         a);
    // The editor's tree opens on the settings' recording folder, as ApplyOptions keeps it (the
    // live engine's record folder stays empty until a recording is named).
    edit->SetDefaultFolder(options != nullptr ? options->recordingFolder : QString());
    // A new editor has missed the NewPlayFileEditor signals sent before it existed, so the current
    // file and its item are handed over by calling the same slot directly.
    if (liveLib != nullptr)
        edit->newfileselected(liveLib->playFilePath, liveLib->playItem);
    // The upload buttons and the fade type are set here because a new editor knows nothing of the
    // settings. Without a settings dialog it keeps its own defaults.
    if (options != nullptr) {
        edit->ShowUploadAftButton(options->aftOn);
        edit->ShowUploadFtButton(options->ftOn);
        edit->ShowUploadDiraButton(options->diraOn);
        edit->ShowUploadFtpButton(options->ftpOn);
        edit->SetFadeType(options->fadeType);
    }
    // Shown last, with connections, file and buttons in place, so the user never meets a
    // half-prepared editor.
    edit->show();
    edit->raise();
}

void MainWindow::AskToCall(QString name)
{
    // Built and connected once; later calls reuse the hidden dialog with a new name, so the
    // connections are not doubled.
    if (askToCall == nullptr) {
        askToCall = new asktocall(this);
        const QString dialog = QStringLiteral("ask-to-call dialog");
        // Call connects the live window of the moment, after stopping what is live.
        Wire(dialog,
             askToCall,
             SIGNAL(Call(bool)),
             QStringLiteral("main window"),
             this,
             SLOT(CallAskedStation(bool)),
             Qt::AutoConnection);
        Wire(dialog,
             askToCall,
             SIGNAL(hideme()),
             QStringLiteral("main window"),
             this,
             SLOT(HideAskToCall()),
             Qt::AutoConnection);
    }
    // Stored before SetAskToCallText, which takes the name from this member and not from an
    // argument.
    askedStation = name;
    askToCall->setWindowTitle(QLatin1String(kMainWindowTitle));
    SetAskToCallText();
    // showNormal also restores a minimised dialog, activateWindow asks for the keyboard focus and
    // raise puts it above the other windows.
    askToCall->showNormal();
    askToCall->activateWindow();
    askToCall->raise();
}

void MainWindow::SetAskToCallText()
{
    // The station just added and selected: a format it cannot send is said at once.
    const StationProfile* station =
        chooseStation != nullptr ? &chooseStation->currentProfile : nullptr;
    // The name comes from askedStation but the format from the phonebook's current profile, so the
    // station must be selected there before AskToCall runs. Without a phonebook the null test
    // comes first, the profile is never read and the format counts as sendable.
    askToCall->SetText(tr("Added to station list:\n%1").arg(askedStation),
                       station == nullptr ||
                           CanSendStationFormat(station->protocol, station->codec));
}

// ---- Phonebooks

void MainWindow::PhonebookFromFile()
{
    const QString file = ExecOpenFileDialog(
        this, tr("Add phonebook from a file"), QString(), tr("csv Files (*.csv)"));
    if (chooseStation != nullptr)
        chooseStation->AddPhonebookFromFile(file);  // ignores a file that does not exist
    ActivateMe();
}

void MainWindow::PhonebookFromInternet(QString url)
{
    // True on the first use and again after each HideChooseURL, which deletes the dialog; the
    // connections are therefore made anew for each dialog.
    if (urlDialog == nullptr) {
        urlDialog = urlDialogFactory ? urlDialogFactory(this) : new ChooseURL(this);
        const QString self = QStringLiteral("main window");
        // Queued, because the load started by NewPhonebookURL runs nested event loops in which
        // Cancel may delete the dialog. A direct call would then return into an emit of a deleted
        // object.
        Wire(kUrlDialog,
             urlDialog,
             SIGNAL(NewURL(QString)),
             self,
             this,
             SLOT(NewPhonebookURL(QString)),
             Qt::QueuedConnection);
        Wire(kUrlDialog,
             urlDialog,
             SIGNAL(hideme()),
             self,
             this,
             SLOT(HideChooseURL()),
             Qt::QueuedConnection);
    }
    // A factory may answer null. The entry then does nothing, and the next call asks the factory
    // again.
    if (urlDialog == nullptr)
        return;
    // The menu entry passes an empty address and gets the plain dialog. Otherwise ShowWithUrl is
    // called by name, because a factory may supply any widget class; it must declare that slot
    // with exactly one QString, or the call fails at run time.
    if (url.isEmpty())
        urlDialog->show();
    else
        QMetaObject::invokeMethod(urlDialog, "ShowWithUrl", Q_ARG(QString, url));
}

void MainWindow::PhonebookFromInternetMenu()
{
    PhonebookFromInternet(QString());
}

void MainWindow::NewPhonebookURL(QString url)
{
    if (chooseStation == nullptr)
        return;
    // Only this load's success is confirmed: the phonebook's own reloads stay silent.
    const QMetaObject::Connection confirm = connect(chooseStation,
                                                    &choosestation::PhonebookFromInternetOk,
                                                    this,
                                                    &MainWindow::PhonebookFromInternetOk,
                                                    Qt::UniqueConnection);
    // Tells HideChooseURL that there is a load to give up. On Cancel, HideChooseURL runs inside
    // the load's event loop, calls CancelLoad and sets urlDialog to null; the load then returns
    // here and RememberUrl is skipped.
    urlLoadRunning = true;
    const bool loadFailed =
        phonebookLoader ? phonebookLoader(chooseStation, url) : chooseStation->LoadPhonebook(url);
    urlLoadRunning = false;
    // The load waits in nested event loops: the dialog may have gone meanwhile.
    if (urlDialog != nullptr)
        QMetaObject::invokeMethod(urlDialog, "RememberUrl", Q_ARG(bool, loadFailed));
    // Ends the confirmation with this load; left connected, it would open the box for later
    // reloads as well.
    disconnect(confirm);
}

void MainWindow::PhonebookFromInternetOk()
{
    ShowBox(
        this, QMessageBox::Information, tr("Load PhoneBook"), tr("Phone book loaded succesfully"));
}

// ---- Files and the live window

void MainWindow::FileForPlaying()
{
    if (liveWindow != nullptr)
        liveWindow->PlayFileClicked();
}

void MainWindow::FileForRecording()
{
    if (liveWindow != nullptr)
        liveWindow->RecordFileClicked();
}

void MainWindow::NewPlayFile(QString name)
{
    if (liveWindow != nullptr)
        liveWindow->NewPlayName(name);
}

void MainWindow::Pickup(QString)
{
    // Clears only the minimised bit and keeps the rest: a maximised window that was minimised (2 |
    // 1 = 3) becomes maximised and active (2 | 8 = 10). show is still needed for a window that was
    // hidden.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    if (liveWindow != nullptr)
        liveWindow->StartStopMic(true);  // takes the ringing call
}

void MainWindow::LiveActive(bool live)
{
    if (chooseStation != nullptr)
        chooseStation->SetLiveActive(live);
}

void MainWindow::enableMenus(bool enable)
{
    // The order matters: first every entry of both menus takes the new state, then the exceptions
    // are switched on again. With enable false, Exit is disabled for a moment and ends up usable.
    for (QMenu* menu : {ui->menuFile, ui->menuTools})
        for (QAction* action : menu->actions())
            action->setEnabled(enable);
    // What stays usable while something is live.
    ui->actionAudio_Editor->setEnabled(true);
    ui->actionOpen_file_for_playing->setEnabled(true);
    ui->actionSound_file_Player->setEnabled(true);
    ui->actionExit->setEnabled(true);
}

void MainWindow::DefaultRecordingFolderError(QString folder)
{
    // The folder comes from the settings or a remote document: it is shown as text, never read
    // as markup.
    ShowBox(this,
            QMessageBox::Critical,
            tr("Error"),
            tr("Due to current system policies,<br>a recording can not be created at this "
               "location:<br><b>%1</b><br>Please choose a different recording location in Options")
                .arg(folder.toHtmlEscaped()));
    // Reached only after the box is closed, so the recording tab opens when the user has read why
    // a new folder is needed.
    if (options != nullptr)
        ShowOptions(options->RecordingTabIndex());
}

// ---- Presence

void MainWindow::ChoosePresence(QAction* chosen, int code)
{
    // Leaves exactly one entry checked. setChecked emits toggled but not triggered, so the
    // presence slots below are not called again from here. The marks are set even without
    // CLiveLib, and SetOnThePhone later reads the user's choice back from them.
    for (QAction* a : {ui->actionAvailable,
                       ui->actionBusy,
                       ui->actionAway,
                       ui->actionOn_the_phone,
                       ui->actionOffline})
        a->setChecked(a == chosen);
    if (liveLib != nullptr)
        liveLib->SetOwnPresence(code);
}

void MainWindow::on_actionAvailable_triggered()
{
    // This slot and the four like it follow Qt's on_object_signal naming, which connectSlotsByName
    // relies on. Renaming the action or the slot alone would break such a connection without a
    // compile error.
    ChoosePresence(ui->actionAvailable, kPresenceAvailable);
}

void MainWindow::on_actionBusy_triggered()
{
    ChoosePresence(ui->actionBusy, kPresenceBusy);
}

void MainWindow::on_actionAway_triggered()
{
    ChoosePresence(ui->actionAway, kPresenceAway);
}

void MainWindow::on_actionOn_the_phone_triggered()
{
    ChoosePresence(ui->actionOn_the_phone, kPresenceOnThePhone);
}

void MainWindow::on_actionOffline_triggered()
{
    ChoosePresence(ui->actionOffline, kPresenceOffline);
}

void MainWindow::SetOnThePhone(bool on)
{
    // The menu is locked during a call, so the checked entry remains the user's own choice until
    // the call ends.
    ui->menuPresence->setEnabled(!on);
    if (liveLib == nullptr)
        return;
    if (on) {
        // Goes to CLiveLib directly and not through ChoosePresence, which would move the check
        // mark and lose the state to return to.
        liveLib->SetOwnPresence(kPresenceOnThePhone);
        return;
    }
    // The call has ended: the state the user chose is sent again.
    const std::pair<QAction*, int> order[] = {{ui->actionAvailable, kPresenceAvailable},
                                              {ui->actionAway, kPresenceAway},
                                              {ui->actionBusy, kPresenceBusy},
                                              {ui->actionOffline, kPresenceOffline},
                                              {ui->actionOn_the_phone, kPresenceOnThePhone}};
    // With Busy checked, a call sends kPresenceOnThePhone and its end finds actionBusy here and
    // sends kPresenceBusy. If no entry is checked, nothing is sent.
    for (const auto& [action, code] : order) {
        if (action->isChecked()) {
            liveLib->SetOwnPresence(code);
            return;
        }
    }
}

// ---- Uploads

void MainWindow::CreateFtpUpload()
{
    // The window is kept for the whole run, so its connections are made once.
    if (ftpUpload != nullptr)
        return;
    ftpUpload = ftpUploadFactory ? ftpUploadFactory(this) : new Upload(this);
    if (ftpUpload == nullptr)
        return;
    Wire(kFtpUpload,
         ftpUpload,
         SIGNAL(hideme()),
         QStringLiteral("main window"),
         this,
         SLOT(HideFTPUpload()),
         Qt::QueuedConnection);
    // Must be direct: the signal carries pointers to strings of the emitter, which the settings
    // dialog fills in before the emit returns. A queued call would come too late for the emitter
    // to read them.
    Wire(kFtpUpload,
         ftpUpload,
         SIGNAL(GetUploadCredentials(QString*, QString*)),
         QStringLiteral("settings dialog"),
         options,
         SLOT(GetFTPUploadCredentials(QString*, QString*)),
         Qt::DirectConnection);
    Wire(QStringLiteral("live window"),
         liveWindow,
         SIGNAL(UpdateUploadFile(QString)),
         kFtpUpload,
         ftpUpload,
         SLOT(init(QString)),
         Qt::AutoConnection);
}

void MainWindow::ShowFTP()
{
    // All of this is checked before CreateFtpUpload, so no upload window is built while FTP is
    // switched off in the settings.
    if (options == nullptr || !options->ftpOn || liveLib == nullptr)
        return;
    const QString file = liveLib->playFilePath;
    CreateFtpUpload();
    if (ftpUpload == nullptr)
        return;
    // Called by name because a factory may supply another class than Upload. The file is set
    // before show, so the window does not appear with an earlier one.
    QMetaObject::invokeMethod(ftpUpload, "init", Q_ARG(QString, file));
    ftpUpload->show();
}

void MainWindow::OpenFTP(QString file, int update)
{
    // 0 opens the upload, creating the window if needed. Any other value only passes a new file to
    // a window that already exists: with update 1 and no window, the null test below ends the
    // call, and a hidden window stays hidden.
    if (update == 0)
        CreateFtpUpload();
    if (ftpUpload == nullptr)
        return;
    QMetaObject::invokeMethod(ftpUpload, "init", Q_ARG(QString, file));
    if (update == 0)
        ftpUpload->show();
}

// ---- Settings backup and restore

void MainWindow::doBackupData(QString file)
{
    if (file.isEmpty())
        return;
    QString error;
    const bool done =
        backupData ? backupData(file, &error) : RunSettingsBackup(file, false, &error);
    if (done)
        ShowBox(this,
                QMessageBox::Information,
                tr("Backup data done"),
                tr("All Data Saved to:\n%1").arg(file));
    else
        ShowBox(this, QMessageBox::Critical, tr("Backup data error"), error);
}

void MainWindow::doRestoreData(QString file)
{
    if (file.isEmpty())
        return;
    // Asked before anything is written. Only Yes goes on; closing the box in another way counts as
    // a refusal.
    if (ShowBox(this,
                QMessageBox::Question,
                tr("Restore data"),
                tr("Are you sure to restore all data from:\n%1").arg(file),
                QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    QString error;
    // On failure the error is shown and the program keeps running; only a successful restore leads
    // to the restart.
    if (!(restoreData ? restoreData(file, &error) : RunSettingsBackup(file, true, &error))) {
        ShowBox(this, QMessageBox::Critical, tr("Restore data error"), error);
        return;
    }
    // Shown before the restart is requested, so the user learns why the program is about to close.
    // It offers no choice: the restart follows once the box is closed.
    ShowBox(this,
            QMessageBox::Information,
            tr("Restore data done"),
            tr("All Data Restored\n\nApplication needs to restart"));
    // The restarted copy waits for this process's lock, so the program is never gone.
    if (restartProgram)
        restartProgram();
    else
        RequestRestart();
}
