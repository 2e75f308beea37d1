// Edit: see edit.h. GUI thread only.
#include "edit.h"

#include <cstdlib>
#include <cstring>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QHideEvent>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QToolButton>
#include <QTreeView>

#include "appcore.h"
#include "clivelib.h"
#include "editorresources.h"
#include "envelope.h"
#include "envelopepane.h"
#include "envelopetransport.h"
#include "playlistfile.h"
#include "slideback.h"
#include "ui_edit.h"
#include "windowhelpers.h"

namespace {

const char kGeometryKey[] = "Geometry/Editor";
const char kCSplitterKey[] = "Geometry/CSplitter";
const char kAVSplitterKey[] = "Geometry/AVSplitter";

// The comparison ignores case, so "TAKE.WAV" passes for ".wav". The suffix is given with its dot;
// without it a name such as "mywav" would match too.
bool HasSuffix(const QString& path, const char* suffix)
{
    return path.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
}

// Item paths are held as UTF-8 bytes: LoadItems stores them with toUtf8(), so reading them back
// any other way would break names with non-ASCII letters.
QString ItemPath(const PlaylistItem& item)
{
    return QString::fromUtf8(item.path);
}

}  // namespace

// The bridge through which EditCommands reaches the window. Being nested in Edit, it may call the
// window's private members. NewPlayFile goes through RequestPlayFile, not straight to the signal,
// so a playback in progress is stopped before a command's new file is announced. It holds a plain
// pointer to the window, which owns it, and so must not outlive it.
class Edit::Owner : public EditOwner {
public:
    explicit Owner(Edit* window) : e(window) {}
    EditState State() override { return e->State(); }
    void NewPlayFile(const QString& path) override { e->RequestPlayFile(path); }
    void StorePosition(qint64 ms) override { e->StorePosition(ms); }
    void RenderProgress(qint64 done, qint64 total) override { e->RenderProgress(done, total); }
    void RenderBusy(bool on) override { e->RenderBusy(on); }
    void ActionsChanged(const EditActions& actions) override { e->ActionsChanged(actions); }
    QWidget* BoxParent() override { return e; }

private:
    Edit* e;
};

// ---- the work folder

bool Edit::IsStackFileName(const QString& name)
{
    // This pattern decides what PrepareWorkFolder may delete, so it is anchored at both ends and
    // respects case: "undo_12.wav" matches, while "undo_.wav", "my undo_1.wav" and "Copy.wav" do
    // not. A new kind of work file needs its name added here, or its copies stay in the folder
    // after the run.
    static const QRegularExpression pattern(QStringLiteral(
        "^(undo_\\d+\\.wav|redo_\\d+\\.wav|copy\\.wav|temp\\.wav|temp_\\d+\\.bin)$"));
    return pattern.match(name).hasMatch();
}

// Checks the folder for the edit commands' files and clears what an earlier run left in it. It
// returns the path, or an empty string with the reason in *error; error must point to a string,
// since it is written in both cases. A folder that does not exist yet is no error: its path is
// returned and nothing is created here.
QString Edit::PrepareWorkFolder(const QString& dataRoot, QString* error)
{
    // A relative root would depend on the current directory of the process, and the deletion below
    // would then run in whatever folder that happens to be.
    if (dataRoot.isEmpty() || QDir::isRelativePath(dataRoot)) {
        *error = tr("The program's data folder is not set: editing is off.");
        return QString();
    }
    // cleanPath folds doubled separators, so a root of "/data/" gives "/data/OrvaShared" and not
    // "/data//OrvaShared".
    const QString folder = QDir::cleanPath(dataRoot + QStringLiteral("/OrvaShared"));
    const QFileInfo info(folder);
    // The link is tested before anything else because exists() and isDir() follow it: a link to a
    // folder would pass as a folder, and the permissions and deletions below would hit its target.
    // A link whose target is gone reports that it does not exist, and is caught here too.
    if (info.isSymLink()) {
        *error = tr("The work folder %1 is a symbolic link: editing is off.")
                     .arg(QDir::toNativeSeparators(folder));
        return QString();
    }
    if (info.exists() && !info.isDir()) {
        *error = tr("The work folder %1 is not a folder: editing is off.")
                     .arg(QDir::toNativeSeparators(folder));
        return QString();
    }
    // It holds copies of the user's recordings: for the owner only.
    if (info.exists())
        QFile::setPermissions(folder,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                  QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    // Copies never outlive a run of the program; anything else in the folder stays.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        // isFile() is also true for a link to a file, so links are ruled out separately. All three
        // tests must hold before a file is removed.
        if (!entry.isSymLink() && entry.isFile() && IsStackFileName(entry.fileName()))
            QFile::remove(entry.absoluteFilePath());
    }
    error->clear();
    return folder;
}

// ---- construction

Edit::Edit(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                  Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      ui(new Ui::Edit)
{
    InitEditorResources();
    ui->setupUi(this);
    // The stored geometry, or a default
    const QRect fallback(QPoint(0, 20), QPoint(600, 400));
    // The rectangle is only remembered here. showEvent hands it to FitGeometryToScreen, and Finish
    // replaces it with the geometry the window had when it was closed.
    windowRect = SettingsStore != nullptr
                     ? SettingsStore->value(QLatin1String(kGeometryKey), fallback).toRect()
                     : fallback;
    // The work folder of the edit commands; a warning when it cannot be made
    workFolder = PrepareWorkFolder(DataRoot, &workError);
    if (!workError.isEmpty())
        qWarning("editor: %s", qPrintable(workError));
    // The owner comes first because the commands are given a plain pointer to it. A work folder
    // that failed the checks does not stop the construction: the commands get an empty path, and
    // showEvent tells the user once.
    owner = std::make_unique<Owner>(this);
    commands = std::make_unique<EditCommands>(owner.get(), workFolder);

    EnvelopePane::Widgets w;
    // The pane works directly on the form's widgets, so this must come after setupUi, which
    // creates them.
    w.window = this;
    w.env = ui->env;
    w.bar = ui->sliderback;
    w.slider = ui->envslider;
    w.cursorTime = ui->CursorTime;
    w.lengthTime = ui->LengthTime;
    w.kickBack = ui->KickBack;
    w.kickFwd = ui->KickFwd;
    pane = new EnvelopePane(w, this);
    connect(pane, &EnvelopePane::EditShow, this, [this](qint64 ms) { emit EditShow(ms); });
    connect(pane, &EnvelopePane::EditPlay, this, [this](qint64 ms) { emit EditPlay(ms); });
    // This signal does not go straight on like the two above: RequestPlayFile first ends a
    // playback of the old file.
    connect(pane, &EnvelopePane::NewPlayFile, this, &Edit::RequestPlayFile);

    QList<QWidget*> controls = {
        ui->controlbuttons, ui->fileView, ui->KickBack, ui->KickFwd, ui->Previous, ui->Next};
    transport = new EnvelopeTransport(ui->env, this, ui->Play, controls, this);
    // The transport's own steps (fast wind) never store: a change during playing is stored when
    // it settles, which ends the playing.
    connect(transport, &EnvelopeTransport::AboutToPlay, this, [this] {
        if (!transport->Playing())
            FlushSelection();
    });
    connect(
        transport, &EnvelopeTransport::EditPlay, this, [this](qint64 ms) { emit EditPlay(ms); });
    connect(transport, &EnvelopeTransport::EditStop, this, &Edit::EditStop);
    connect(transport, &EnvelopeTransport::PlayingChanged, pane, &EnvelopePane::SetPlaying);

    // The order matters. The menus are filled with the actions made by CreateActions,
    // ShowToolAction below looks for the buttons' default actions that it sets, and
    // RetranslateMenus at the end gives texts to both menus and actions.
    CreateActions();
    CreateToolMenus();
    // The starting value names a folder. SelectInTree selects files only, so a directoryLoaded
    // signal that arrives before the first file has been loaded selects nothing.
    currentPath = QStringLiteral(".");
    CreateFileView();
    // No list model, so the list pane stays hidden and unconnected.
    ui->Playlistview->hide();
    // The envelope's clicks, cursor, length and zoom
    connect(ui->env, &Envelope::Clicked, this, &Edit::Envelope_clicked);
    connect(ui->env, &Envelope::NewTime, this, &Edit::Envelope_NewTime);
    connect(ui->env, &Envelope::NewLength, this, &Edit::Envelope_NewLength);
    connect(ui->env, &Envelope::NewZoomDisplay, this, &Edit::NewZoomDisplay);
    // The splitter's stored position
    if (SettingsStore != nullptr)
        ui->Csplitter->restoreState(
            SettingsStore->value(QLatin1String(kCSplitterKey)).toByteArray());

    ShowToolAction(ui->Share, false);
    ShowToolAction(ui->createplaylist, false);
    ShowToolAction(ui->Browse, false);
    ui->toolFile->hide();
    ui->toolPublish->hide();
    ShowUploadFtpButton(false);
    ShowUploadAftButton(false);
    ShowUploadFtButton(false);
    ShowUploadDiraButton(false);
    SetFileActionsEnabled(false);
    // The vector holds one cleared item while itemCount is still 0. The count, not the size of the
    // vector, says whether something is loaded, and State() goes by it.
    items.resize(1);
    ClearPlaylistItem(&items[0]);
    RetranslateMenus();
}

// Tears down in the reverse order of use. The flush needs the store and the items together; then
// the pane and the envelope drop their pointers, the commands, which reach the items through
// State(), go, and only then are the items freed. The form goes last, as its envelope is used
// above. The pane, the transport and the tree model are children of the window, and are deleted by
// QObject after this body.
Edit::~Edit()
{
    // The store needs the items it points at; a pending change is written first.
    FlushSelection();
    pane->SetItems(nullptr, 0, nullptr);
    ui->env->SetItems(nullptr, 0, 0);
    commands.reset();
    FreeItems();
    playlist.reset();
    delete ui;
}

// The action becomes a direct child of the window under its object name, which is what FindAction
// searches by. The slot is connected by its text, so a misspelt or renamed slot still compiles and
// shows up only as a warning at run time. An empty key leaves the action without a shortcut.
QAction* Edit::MakeAction(const char* name, const char* slot, const QKeySequence& key)
{
    auto* action = new QAction(this);
    action->setObjectName(QLatin1String(name));
    if (!key.isEmpty())
        action->setShortcut(key);
    connect(action, SIGNAL(triggered()), this, slot);
    return action;
}

QAction* Edit::FindAction(const QString& objectName) const
{
    return findChild<QAction*>(objectName, Qt::FindDirectChildrenOnly);
}

// The action is added to the button but not made its default action, so the button keeps its own
// text and its own pressed and released signals, while the shortcut works through it. One action
// and no default action is also how Retranslate recognises these buttons.
void Edit::PlaceTransportAction(QAction* action, QAbstractButton* button)
{
    button->addAction(action);
    button->setToolTip(action->shortcut().toString(QKeySequence::NativeText));
}

void Edit::CreateActions()
{
    setStartAction = MakeAction("setStartAction", SLOT(on_SetStart_clicked()), Qt::Key_Home);
    setEndAction = MakeAction("setEndAction", SLOT(on_SetEnd_clicked()), Qt::Key_End);
    previousAction = MakeAction("previousAction", SLOT(on_Previous_clicked()), Qt::Key_BracketLeft);
    nextAction = MakeAction("nextAction", SLOT(on_Next_clicked()), Qt::Key_BracketRight);
    kickFwdAction = MakeAction("kickFwdAction", SLOT(on_KickFwd_clicked()), Qt::Key_Right);
    kickBackAction = MakeAction("kickBackAction", SLOT(on_KickBack_clicked()), Qt::Key_Left);
    ffwdAction = MakeAction("ffwdAction", SLOT(on_FFwd_clicked()), Qt::Key_F);
    rewAction = MakeAction("rewAction", SLOT(on_Rew_clicked()), Qt::Key_R);
    stopAction = MakeAction(
        "stopAction", SLOT(on_Stop_pressed()), QKeySequence(QStringLiteral("Shift+Space")));
    playStopAction = MakeAction("playStopAction", SLOT(on_PlayStopAction()), Qt::Key_Space);
    zoomInAction = MakeAction("zoomInAction", SLOT(on_ZoomIn_pressed()), QKeySequence::ZoomIn);
    zoomOutAction = MakeAction("zoomOutAction", SLOT(on_ZoomOut_pressed()), QKeySequence::ZoomOut);
    PlaceTransportAction(setStartAction, ui->SetStart);
    PlaceTransportAction(setEndAction, ui->SetEnd);
    PlaceTransportAction(previousAction, ui->Previous);
    PlaceTransportAction(nextAction, ui->Next);
    PlaceTransportAction(kickFwdAction, ui->KickFwd);
    PlaceTransportAction(kickBackAction, ui->KickBack);
    PlaceTransportAction(ffwdAction, ui->FFwd);
    PlaceTransportAction(rewAction, ui->Rew);
    PlaceTransportAction(stopAction, ui->Stop);
    PlaceTransportAction(playStopAction, ui->Play);
    PlaceTransportAction(zoomInAction, ui->ZoomIn);
    PlaceTransportAction(zoomOutAction, ui->ZoomOut);

    openAction = MakeAction("openAction", SLOT(on_BrowseAction()));
    renameAction = MakeAction("renameAction", SLOT(on_RenameAction()));
    addAction = MakeAction("addAction", SLOT(on_AddAction()));
    createPlaylistAction = MakeAction("createPlaylistAction", SLOT(on_CreateplaylistAction()));
    trashcanAction = MakeAction("trashcanAction", SLOT(on_TrashcanAction()));
    trashcanAction->setIcon(QIcon(QStringLiteral(":/Trash")));
    doneAction = MakeAction("doneAction", SLOT(on_DoneAction()));
    // A default action lends the tool button its text, icon, tip and enabled state. That is why
    // SetFileActionsEnabled switches actions alone and the buttons follow.
    ui->Browse->setDefaultAction(openAction);
    ui->Rename->setDefaultAction(renameAction);
    ui->createplaylist->setDefaultAction(createPlaylistAction);
    ui->Trashcan->setDefaultAction(trashcanAction);
    ui->DoneEdit->setDefaultAction(doneAction);

    fadeInAction = MakeAction("fadeInAction", SLOT(on_FadeInAction()), Qt::Key_F1);
    fadeOutAction = MakeAction("fadeOutAction", SLOT(on_FadeOutAction()), Qt::Key_F4);
    cutAction = MakeAction("cutAction", SLOT(on_CutAction()), QKeySequence::Cut);
    copyAction = MakeAction("copyAction", SLOT(on_CopyAction()), QKeySequence::Copy);
    insertAction = MakeAction("insertAction", SLOT(on_InsertAction()), QKeySequence::Paste);
    delAction = MakeAction("delAction", SLOT(on_DelAction()), QKeySequence::Delete);
    cropAction =
        MakeAction("cropAction", SLOT(on_CropAction()), QKeySequence(QStringLiteral("Ctrl+Del")));
    undoAction = MakeAction("undoAction", SLOT(on_UndoAction()), QKeySequence::Undo);
    redoAction = MakeAction("redoAction", SLOT(on_RedoAction()), QKeySequence::Redo);
    // The standard cancel key is Escape. While this action is visible and enabled it takes the key
    // and reverts; a hidden action has no working shortcut, so Escape then reaches the dialog and
    // ends in reject().
    cancelAction = MakeAction("cancelAction", SLOT(on_CancelAction()), QKeySequence::Cancel);
    for (QAction* a : {fadeInAction,
                       fadeOutAction,
                       cutAction,
                       copyAction,
                       insertAction,
                       delAction,
                       cropAction,
                       undoAction,
                       redoAction,
                       cancelAction})
        a->setShortcutVisibleInContextMenu(true);

    renderAction = MakeAction("renderAction", SLOT(on_RenderAction()));
    ftpAction = MakeAction("ftpAction", SLOT(on_UploadFTPAction()));
    aftAction = MakeAction("aftAction", SLOT(on_UploadAFTAction()));
    ftAction = MakeAction("ftAction", SLOT(on_UploadFTAction()));
    diraAction = MakeAction("diraAction", SLOT(on_UploadDiraAction()));
    shareAction = MakeAction("shareAction", SLOT(on_ShareAction()));
    ui->Render->setDefaultAction(renderAction);
    ui->UploadFTP->setDefaultAction(ftpAction);
    ui->UploadAFT->setDefaultAction(aftAction);
    ui->UploadFT->setDefaultAction(ftAction);
    ui->UploadDIRA->setDefaultAction(diraAction);
    ui->Share->setDefaultAction(shareAction);
    // The edit commands, the transport and the shortcuts reach the whole window.
    addActions({fadeInAction,
                fadeOutAction,
                cutAction,
                copyAction,
                insertAction,
                delAction,
                cropAction,
                undoAction,
                redoAction,
                cancelAction});
}

// The menus use the same action objects as the buttons and shortcuts, so a text, an enabled state
// or a visibility set on an action shows everywhere at once. The titles are set later, in
// RetranslateMenus.
void Edit::CreateToolMenus()
{
    fileMenu = new QMenu(this);
    fileMenu->setToolTipsVisible(true);
    fileMenu->addAction(openAction);
    fileMenu->addAction(createPlaylistAction);
    fileMenu->addSeparator();
    fileMenu->addAction(renameAction);
    fileMenu->addAction(trashcanAction);
    ui->toolFile->setMenu(fileMenu);

    editMenu = new QMenu(this);
    editMenu->setToolTipsVisible(true);
    editMenu->addAction(undoAction);
    editMenu->addAction(redoAction);
    editMenu->addSeparator();
    editMenu->addAction(cropAction);
    editMenu->addAction(delAction);
    editMenu->addAction(cutAction);
    editMenu->addAction(copyAction);
    editMenu->addAction(insertAction);
    editMenu->addSeparator();
    editMenu->addAction(fadeInAction);
    editMenu->addAction(fadeOutAction);
    editMenu->addSeparator();
    editMenu->addAction(cancelAction);
    ui->toolEdit->setMenu(editMenu);

    publishMenu = new QMenu(this);
    publishMenu->setToolTipsVisible(true);
    publishMenu->addAction(ftpAction);
    publishMenu->addAction(aftAction);
    publishMenu->addAction(ftAction);
    publishMenu->addAction(diraAction);
    publishMenu->addSeparator();
    publishMenu->addAction(shareAction);
    publishMenu->addAction(renderAction);
    publishMenu->addSeparator();
    ui->toolPublish->setMenu(publishMenu);
}

// Replaces the tree's model; SetDefaultFolder does this on each change of folder. The view gets
// the new model before the old one is deleted, so it never points at a freed model. On the first
// call there is no old one, and deleting null does nothing. The connections must be made each
// time, because those of the old model go with it.
void Edit::CreateFileView()
{
    fileview* old = model;
    model = new fileview(this);
    ui->fileView->setModel(model);
    delete old;
    // The view's header builds its sections anew for a new model, so the width and the hidden
    // columns, size and type, have to be set after setModel.
    ui->fileView->setColumnWidth(0, 200);
    ui->fileView->setColumnHidden(1, true);
    ui->fileView->setColumnHidden(2, true);
    model->SetBoxParent(this);
    // QFileSystemModel reads folders in the background, so a selection made right after the folder
    // was set may come before the rows are in place. It is repeated here. The lambda reads
    // currentPath when the signal arrives, so it selects the file that is current then.
    connect(model, &QFileSystemModel::directoryLoaded, this, [this](const QString&) {
        SelectInTree(currentPath);
    });
    // A rename typed in the tree: what the editor still holds for the file is written first.
    connect(model, &fileview::aboutToRename, this, [this](const QString&) { FlushSelection(); });
    connect(model, &fileview::fileRenamed, this, &Edit::fileRenamed);
    connect(model, &QFileSystemModel::rowsAboutToBeRemoved, this, &Edit::toBeRemoved);
    connect(model, &QFileSystemModel::rowsInserted, this, &Edit::rowsInserted);
}

// Sets the texts of the window's own menus and actions, which the form knows nothing of. It runs
// in the constructor, at each showing and after a change of language, so it must be repeatable,
// and it needs both the menus and the commands to exist.
void Edit::RetranslateMenus()
{
    fileMenu->setTitle(tr("File"));
    editMenu->setTitle(tr("Edit"));
    publishMenu->setTitle(tr("Publish"));
    openAction->setText(tr("Open ..."));
    renameAction->setText(tr("Rename"));
    addAction->setText(tr("Add file"));
    createPlaylistAction->setText(tr("Create playlist"));
    trashcanAction->setText(tr("Delete file"));
    doneAction->setText(tr("Done"));
    // Undo and redo are not in this table because their texts come from EditCommands: the call at
    // the end of the method makes it report them again through ActionsChanged. The tips are a
    // fixed notation and are not translated.
    const struct {
        QAction* action;
        QString text;
        const char* tip;
    } edits[] = {
        {fadeInAction, tr("Fade In"), "x[/].."},
        {fadeOutAction, tr("Fade Out"), "..[\\]x"},
        {cutAction, tr("Cut"), "..[x].. -> C"},
        {copyAction, tr("Copy"), "[..] -> C"},
        {insertAction, tr("Insert"), "..|C.."},
        {delAction, tr("Delete"), "..[x].."},
        {cropAction, tr("Crop"), "x[..]x"},
    };
    for (const auto& e : edits) {
        e.action->setText(e.text);
        e.action->setToolTip(QLatin1String(e.tip));
    }
    cancelAction->setText(tr("Revert"));
    cancelAction->setToolTip(tr("to original file"));
    renderAction->setText(tr("Render"));
    ftpAction->setText(tr("FTP"));
    aftAction->setText(tr("AFT"));
    ftAction->setText(tr("FT"));
    diraAction->setText(tr("Brimel"));
    shareAction->setText(tr("Share"));
    UpdateUndoRedoActions();
}

// retranslateUi writes every text of the form again, so the work is in restoring what the window
// had put in its place: the two times, the actions' texts, the shortcut tips and the texts the
// buttons borrow from their actions. The buttons come after RetranslateMenus, because they copy
// the new texts from the actions.
void Edit::Retranslate()
{
    // The times are the window's, not the form's placeholders.
    const QString cursorTime = ui->CursorTime->text();
    const QString lengthTime = ui->LengthTime->text();
    ui->retranslateUi(this);
    ui->CursorTime->setText(cursorTime);
    ui->LengthTime->setText(lengthTime);
    RetranslateMenus();
    // The transport buttons' tips name their shortcuts, in the new language's key names.
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
        auto* tool = qobject_cast<QToolButton*>(button);
        // setDefaultAction also adds the action to the button, so a count of one is not enough to
        // tell a transport button; the missing default action decides. A button that is no
        // QToolButton cannot have one and passes on the count alone.
        if (button->actions().size() == 1 && (tool == nullptr || tool->defaultAction() == nullptr))
            button->setToolTip(
                button->actions().constFirst()->shortcut().toString(QKeySequence::NativeText));
    }
    // The form's texts replaced those the buttons take from their actions: taken again.
    for (QToolButton* button : findChildren<QToolButton*>()) {
        if (button->defaultAction() != nullptr)
            button->setDefaultAction(button->defaultAction());
    }
}

// Hides or shows the action along with the button, because the same action also stands in a menu:
// with the button alone hidden, the command could still be chosen there. A button without a
// default action changes alone.
void Edit::ShowToolAction(QAbstractButton* button, bool show)
{
    button->setVisible(show);
    auto* tool = qobject_cast<QToolButton*>(button);
    if (tool != nullptr && tool->defaultAction() != nullptr)
        tool->defaultAction()->setVisible(show);
}

void Edit::ShowUploadFtpButton(bool show)
{
    ShowToolAction(ui->UploadFTP, show);
}

void Edit::ShowUploadAftButton(bool show)
{
    ShowToolAction(ui->UploadAFT, show);
}

void Edit::ShowUploadFtButton(bool show)
{
    ShowToolAction(ui->UploadFT, show);
}

void Edit::ShowUploadDiraButton(bool show)
{
    ShowToolAction(ui->UploadDIRA, show);
}

void Edit::SetFadeType(int type)
{
    commands->SetFadeType(type);
}

// ---- EditOwner

EditState Edit::State()
{
    // A fresh snapshot for each call. Its items pointer leads into the window's own vector, so it
    // is valid only until the next load and must be asked for again after one. With nothing loaded
    // it is null, even though the vector may hold an empty item.
    EditState s;
    s.items = itemCount > 0 ? items.data() : nullptr;
    s.count = itemCount;
    s.index = currentIndex;
    s.cursorColumn = ui->env->Cursor();
    s.currentPath = currentPath;
    s.defaultFolder = defaultFolder;
    return s;
}

// The position is kept by the transport and not applied to the envelope at once.
// SelectPlaylistItem moves the cursor to it when the same file is loaded again.
void Edit::StorePosition(qint64 ms)
{
    transport->SetStoredMs(ms);
}

qint64 Edit::StoredPosition() const
{
    return transport->StoredMs();
}

bool Edit::Playing() const
{
    return transport->Playing();
}

void Edit::RenderProgress(qint64 done, qint64 total)
{
    // A negative total clears the bar: both values become 0, whatever done says. The repaint draws
    // at once instead of waiting for the next paint event, so the bar moves during a long render.
    ui->sliderback->SetProgress(total < 0 ? 0 : done, total < 0 ? 0 : total);
    ui->sliderback->repaint();
}

// Override cursors form a stack, so calls with true and false must come in pairs: a missing false
// leaves the wait cursor on the whole program, and an extra one removes a cursor set elsewhere.
// Disabling the window blocks its controls while the render lets events through.
void Edit::RenderBusy(bool on)
{
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    setEnabled(!on);
}

// EditCommands decides what can be done and this only shows it. Hiding an action also turns off
// its shortcut, so with undoVisible false the undo key does nothing.
void Edit::ActionsChanged(const EditActions& a)
{
    lastActions = a;
    undoAction->setText(a.undoText);
    undoAction->setVisible(a.undoVisible);
    redoAction->setText(a.redoText);
    redoAction->setVisible(a.redoVisible);
    cancelAction->setVisible(a.revertVisible);
    insertAction->setVisible(a.insertVisible);
}

void Edit::UpdateUndoRedoActions()
{
    commands->UpdateUndoRedoActions();
}

// ---- loading

void Edit::FreeItems()
{
    // The pane and the envelope hold plain pointers to these items, so callers first give both an
    // empty list. The count is reset with the vector so that State() does not report freed items.
    for (PlaylistItem& item : items)
        FreePlaylistItem(&item);
    items.clear();
    itemCount = 0;
}

// Fills items from a playlist (.opl) or makes a single item for a .wav or .bwf file; any other
// name, or a path that is not a file, gives false. The old items must already be freed, since
// assign() overwrites their pointers. After false the caller clears up, as newfileselected does.
bool Edit::LoadItems(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    if (HasSuffix(path, ".opl")) {
        ShowToolAction(ui->createplaylist, false);
        createPlaylistAction->setEnabled(false);
        ui->filename->setText(info.completeBaseName());
        auto list = std::make_unique<PlaylistFile>();
        const int n = list->Load(path, false);
        if (n <= 0 || list->items == nullptr)
            return false;
        items.assign(size_t(n), PlaylistItem{});
        for (int i = 0; i < n; ++i) {
            // Each item gets its own parts: the envelope writes part 0 of the current one.
            std::memcpy(&items[size_t(i)], &list->items[i], sizeof(PlaylistItem));
            PlaylistItem& item = items[size_t(i)];
            // After the byte copy the item's pointers are still those of the list. The peaks are
            // dropped and the parts copied to a block of their own, so that the list and the item
            // do not both own the same memory.
            item.peaks = nullptr;
            item.peakBytes = 0;
            if (item.parts != nullptr && item.partCount > 0) {
                const size_t bytes = sizeof(PlaylistPart) * size_t(item.partCount);
                item.parts = static_cast<PlaylistPart*>(std::malloc(bytes));
                std::memcpy(item.parts, list->items[i].parts, bytes);
            } else {
                // A null pointer with a count, or a pointer with a count of 0, becomes a null
                // pointer with a count of 0, so the two fields agree.
                item.parts = nullptr;
                item.partCount = 0;
            }
        }
        itemCount = n;
        EditCommands::ProbeItems(items.data(), itemCount);
        // The list is kept as long as its items, because SelectPlaylistItem passes it to the pane.
        // For a single sound file playlist stays null: newfileselected has reset it.
        playlist = std::move(list);
        return true;
    }
    if (HasSuffix(path, ".wav") || HasSuffix(path, ".bwf")) {
        ShowToolAction(ui->createplaylist, true);
        createPlaylistAction->setEnabled(true);
        ui->filename->setText(info.completeBaseName());
        items.assign(1, PlaylistItem{});
        if (!SetPlaylistItemPath(&items[0], path.toUtf8().constData())) {
            QMessageBox box(
                QMessageBox::Warning,
                tr("Audio editor"),
                tr("The path of %1 is too long to be edited.").arg(QDir::toNativeSeparators(path)),
                QMessageBox::Ok,
                this);
            ExecMessageBox(&box);
            items.clear();
            return false;
        }
        itemCount = 1;
        EditCommands::ProbeItems(items.data(), itemCount);
        return true;
    }
    return false;
}

// Replaces what the editor holds. The order is fixed: write the pending selection while its items
// exist, end the playback, set the new path, move the tree, detach the views, free, load, select.
// On failure everything is emptied again, so the views are never left with a half-loaded list.
void Edit::newfileselected(QString path, int index)
{
    if (commands->Busy()) {
        // A render reads the items: the load waits until it has ended.
        QMetaObject::invokeMethod(
            this, [this, path, index] { newfileselected(path, index); }, Qt::QueuedConnection);
        // The call is queued with copies of path and index and comes back here from the event
        // loop; while the render still runs it queues itself again.
        return;
    }
    // The items go: a selection still waiting to be written is written now. A playback the
    // editor started has ended with the live window's new file.
    FlushSelection();
    if (transport->Playing())
        transport->EditStopped();
    currentIndex = index;
    // The path must be set before SetDefaultFolder is called below. That method loads a file
    // itself when it differs from currentPath, by calling back here; with the path already set it
    // finds them equal, and the two methods do not call each other without end.
    currentPath = path;
    // With the tree at "/music", the file "/music/live/a.wav" has the folder "/music/live", so the
    // tree moves there. A path that does not exist leaves the tree where it is, unless no folder
    // has been set yet.
    const QFileInfo info(path);
    // A file outside the tree's folder moves the tree there.
    if (defaultFolder.isEmpty() ||
        (info.exists() && info.absolutePath() != QDir(defaultFolder).absolutePath()))
        SetDefaultFolder(path);
    // The envelope lets go of the old items before they are freed.
    pane->SetItems(nullptr, 0, nullptr);
    ui->env->SetItems(nullptr, 0, 0);
    playlist.reset();
    FreeItems();
    const bool loaded = LoadItems(path);
    // A loaded file is selected in the tree; one that does not load leaves the editor empty.
    if (loaded) {
        SetFileActionsEnabled(true);
        QHeaderView* header = ui->fileView->header();
        ui->fileView->sortByColumn(header->sortIndicatorSection(), header->sortIndicatorOrder());
        SelectInTree(currentPath);
        focusPane = 0;
    } else {
        playlist.reset();
        FreeItems();
        ShowToolAction(ui->createplaylist, true);
        createPlaylistAction->setEnabled(false);
        SetFileActionsEnabled(false);
        ui->filename->clear();
        items.assign(1, PlaylistItem{});
        itemCount = 0;
        ui->fileView->setCurrentIndex(QModelIndex());
        focusPane = -1;
    }
    // The current item stays within the list.
    if (currentIndex >= itemCount)
        currentIndex = itemCount - 1;
    // By now an index past the end has been pulled back: 7 in a list of 3 becomes 2, and with
    // nothing loaded 0 becomes -1, which SelectPlaylistItem turns into 0 again.
    LoadPlaylistPane();
    SelectPlaylistItem();
    CheckKickColor();
}

// These are the actions that need a loaded file. The action for creating a playlist is not among
// them, because it also depends on the kind of file and is set where the file is loaded.
void Edit::SetFileActionsEnabled(bool on)
{
    for (QAction* a :
         {renderAction, renameAction, ftpAction, aftAction, ftAction, diraAction, trashcanAction})
        a->setEnabled(on);
}

// Hands the current item to the pane, the envelope and, when its path is new, to the commands. An
// index outside the list, negative ones included, falls back to the first item. The pane and the
// envelope receive pointers into the vector, so items must not be resized or assigned again until
// both have been given an empty list.
void Edit::SelectPlaylistItem()
{
    // The current item, or the first
    PlaylistItem* current = nullptr;
    if (itemCount > 0 && currentIndex >= 0 && currentIndex < itemCount) {
        current = &items[size_t(currentIndex)];
    } else {
        currentIndex = 0;
        current = itemCount > 0 ? &items[0] : nullptr;
    }
    if (current == nullptr) {
        // Nothing loaded: the envelope lets go of the freed items, the times read 0.
        pane->SetItems(nullptr, 0, nullptr);
        ui->env->SetItems(nullptr, 0, 0);
        ui->CursorTime->setText(EnvelopeTimeText(0));
        ui->LengthTime->setText(EnvelopeTimeText(0));
        UpdateUndoRedoActions();
        return;
    }
    const QString path = ItemPath(*current);
    // Compared by path, not by index, and the last path survives an empty editor. A file that is
    // written and loaded again therefore counts as the same one, and the cursor returns to the
    // stored position.
    const bool same = path == currentItemPath;
    currentItemPath = path;
    pane->SetItems(items.data(), itemCount, playlist.get());
    ui->env->SetItems(items.data(), itemCount, currentIndex);
    ui->env->JumpEdge(0);
    // The same item keeps the stored cursor; another stores its own and becomes the commands' file.
    if (same) {
        ui->env->SetCursorMs(transport->StoredMs());
    } else {
        // One envelope column stands for 20 ms, so a cursor at column 150 is stored as 3000 ms.
        // The cast comes before the multiplication so that the product is worked out in 64 bits.
        transport->SetStoredMs(qint64(ui->env->Cursor()) * 20);
        // Called only for another path: a reload of the file being edited does not announce it to
        // the commands as a new one.
        commands->SetCurrentFile(path);
    }
    UpdateUndoRedoActions();
}

// Takes a folder, a file or nothing. "/music/live.old" is a folder if it exists as one; otherwise
// its suffix makes it count as a file in "/music". A path without a suffix is taken as a folder,
// whether or not it exists. For a file the tree moves to its folder, and the file is loaded too
// unless it is already the current one.
void Edit::SetDefaultFolder(QString path)
{
    // No path: the music folder
    if (path.isEmpty())
        path = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    // A playlist awaited in the old folder is no longer opened.
    openNextInsertedRow = false;
    const QFileInfo info(path);
    // An existing folder is a folder, also when its name holds a dot.
    if (!info.isDir() && !info.suffix().isEmpty()) {
        // A file names its folder.
        defaultFolder = info.absolutePath();
        CreateFileView();
        ui->fileView->setRootIndex(model->index(defaultFolder));
        SelectInTree(path);
        if (currentPath != path)
            newfileselected(path, 0);
        return;
    }
    // A current path outside the folder gives way to the folder.
    defaultFolder = path;
    CreateFileView();
    ui->fileView->setRootIndex(model->index(defaultFolder));
    // The separator at the end keeps names with a common start apart: with the folder "/music/a",
    // the file "/music/ab/x.wav" does not count as inside, though the bare text would match.
    if (!currentPath.startsWith(QDir(defaultFolder).absolutePath() + QLatin1Char('/')))
        currentPath = defaultFolder;
    else
        SelectInTree(currentPath);
}

// Selects a file in the tree and does nothing for a folder, a missing file or a path the model
// does not know, so it may be called at any time and repeatedly. Setting the current index from
// code does not emit the view's clicked signal, so this does not ask for the file to be played or
// loaded.
void Edit::SelectInTree(const QString& path)
{
    if (model == nullptr)
        return;
    const QModelIndex index = model->index(path);
    if (!index.isValid() || !QFileInfo(path).isFile())
        return;
    ui->fileView->setCurrentIndex(index);
    ui->fileView->scrollTo(index);
}

// ---- from the live window

void Edit::newPlayingSample(int ms)
{
    transport->NewPlayingSample(ms);
}

void Edit::PlayListFileNrUpdated(int number)
{
    // The list pane (when it has a model) follows the live playlist.
    if (number < itemCount)
        SetPlaylistRow(number);
}

void Edit::EditStopped()
{
    transport->EditStopped();
}

void Edit::DisableEditWindow()
{
    transport->DisableEditWindow();
}

// ---- the envelope's view

void Edit::Envelope_clicked(qint64 ms)
{
    pane->Envelope_clicked(ms);
}

void Edit::Envelope_NewTime()
{
    pane->Envelope_NewTime();
}

void Edit::Envelope_NewLength(qint64 ms)
{
    pane->Envelope_NewLength(ms);
}

void Edit::NewZoomDisplay(int x, int totalw, int displayw)
{
    pane->NewZoomDisplay(x, totalw, displayw);
}

// The names on_<object>_<signal> have the form that Qt's connectSlotsByName ties to the widgets of
// a form. Renaming such a slot or its widget breaks that connection without a compile error.
// Several of these slots are also named as text in CreateActions, so a button and its shortcut run
// the same code.
void Edit::on_envslider_valueChanged(int value)
{
    pane->on_envslider_valueChanged(value);
}

void Edit::on_envslider_actionTriggered(int action)
{
    pane->on_envslider_actionTriggered(action);
}

void Edit::on_envslider_sliderMoved(int /*value*/) {}

void Edit::on_ZoomIn_pressed()
{
    pane->ZoomIn();
}

void Edit::on_ZoomOut_pressed()
{
    pane->ZoomOut();
}

void Edit::on_SetStart_clicked()
{
    pane->SetStart();
}

void Edit::on_SetEnd_clicked()
{
    pane->SetEnd();
}

void Edit::on_KickBack_clicked()
{
    pane->KickBack();
}

void Edit::on_KickFwd_clicked()
{
    pane->KickFwd();
}

void Edit::on_Previous_clicked()
{
    pane->Previous();
}

void Edit::on_Next_clicked()
{
    pane->Next();
}

void Edit::CheckKickColor()
{
    pane->CheckKickColor();
}

// ---- the transport

void Edit::StartPlaying(void (EnvelopeTransport::*start)())
{
    // A selection still to be written is written first and the live window asked to re-open its
    // file (a queued request); playing starts after that request, from the file as stored.
    if (!transport->Playing() && pane->Store()->Pending()) {
        FlushSelection();
        // Queued calls to objects of one thread are delivered in the order they were posted, so a
        // start posted after the flush runs after the request that the flush queued. Calling it
        // directly would start playing before the file was opened again. When already playing, or
        // with nothing pending, the start is not delayed.
        QMetaObject::invokeMethod(
            this, [this, start] { (transport->*start)(); }, Qt::QueuedConnection);
        return;
    }
    (transport->*start)();
}

void Edit::on_Play_pressed()
{
    StartPlaying(&EnvelopeTransport::PlayPressed);
}

void Edit::on_Play_released()
{
    transport->PlayReleased();
}

void Edit::on_PlayStopAction()
{
    StartPlaying(&EnvelopeTransport::PlayStopAction);
}

void Edit::on_Stop_pressed()
{
    transport->StopPressed();
}

void Edit::on_FFwd_clicked()
{
    StartPlaying(&EnvelopeTransport::FFwdClicked);
}

void Edit::on_Rew_clicked()
{
    StartPlaying(&EnvelopeTransport::RewClicked);
}

void Edit::myfasttimer()
{
    transport->WindTimer();
}

void Edit::SetPlayingControls(bool on)
{
    transport->SetPlayingControls(on);
}

// ---- the edit commands

void Edit::RequestPlayFile(const QString& path)
{
    // The live window re-opens or replaces its play file: a playback of the old one ends first,
    // and the live window reports it (EditStopped).
    if (transport->Playing())
        transport->StopPressed();
    // Commands, the pane and a double click in the tree all come through here. A single click
    // emits the signal itself, having checked that nothing is playing.
    emit NewPlayFile(path);
}

// Writes a changed selection now instead of when it settles. It has to come before anything that
// reads, replaces or frees the items or their file.
void Edit::FlushSelection()
{
    pane->Store()->Flush();
}

// The common way into the edit commands: the selection on the screen is written first, so that the
// command works on what the user sees. The command is a member pointer, and unique_ptr has no ->*
// operator, hence the get().
bool Edit::Command(bool (EditCommands::*command)())
{
    FlushSelection();
    return (commands.get()->*command)();
}

void Edit::on_CopyAction()
{
    Command(&EditCommands::on_CopyAction);
}

void Edit::on_CutAction()
{
    Command(&EditCommands::on_CutAction);
}

void Edit::on_DelAction()
{
    Command(&EditCommands::on_DelAction);
}

void Edit::on_CropAction()
{
    Command(&EditCommands::on_CropAction);
}

void Edit::on_FadeInAction()
{
    Command(&EditCommands::on_FadeInAction);
}

void Edit::on_FadeOutAction()
{
    Command(&EditCommands::on_FadeOutAction);
}

void Edit::on_InsertAction()
{
    Command(&EditCommands::on_InsertAction);
}

void Edit::on_UndoAction()
{
    Command(&EditCommands::on_UndoAction);
}

void Edit::on_RedoAction()
{
    Command(&EditCommands::on_RedoAction);
}

void Edit::on_CancelAction()
{
    Command(&EditCommands::on_CancelAction);
}

void Edit::on_RenderAction()
{
    FlushSelection();
    commands->on_RenderAction();
}

void Edit::newRendername(QString name, QString tag)
{
    FlushSelection();
    commands->newRendername(name, tag);
}

void Edit::on_ShareAction()
{
    commands->on_ShareAction();
}

// ---- files

void Edit::on_fileView_clicked(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    focusPane = 0;
    // A choice by the user replaces the playlist that was still awaited, which would otherwise
    // open over it when its row appeared.
    openNextInsertedRow = false;
    // A single click during playing only moves the selection in the tree. A double click also
    // changes the file, and stops the playback first.
    if (!transport->Playing())
        emit NewPlayFile(model->filePath(index));
}

void Edit::on_fileView_doubleClicked(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    focusPane = 0;
    RequestPlayFile(model->filePath(index));
}

void Edit::on_BrowseAction()
{
    emit ChooseNewFile();
}

void Edit::on_AddAction()
{
    // The dialog starts in the first folder known: that of the file being played, then the
    // recording folder, then the folder of the editor's tree.
    QString root;
    if (liveLib != nullptr && !liveLib->playFilePath.isEmpty())
        root = QFileInfo(liveLib->playFilePath).absolutePath();
    else if (liveLib != nullptr && !liveLib->recordingFolder.isEmpty())
        root = liveLib->recordingFolder;
    else
        root = defaultFolder;
    // The slot travels as text. The leading 1 is the mark that Qt's SLOT() macro puts before a
    // slot's signature; a string-based connect does not accept the name without it.
    emit ChooseFile(
        this, "1NewPlaylistFile(QString)", root, root, QStringLiteral("*.wav;*.bwf;*.opl"), 0);
}

void Edit::on_RenameAction()
{
    // One action serves two places: with the focus in the playlist pane it renames the entry
    // there, otherwise the file. The trashcan action chooses in the same way, so the focus decides
    // whether list entries or files are deleted.
    if (PlaylistPaneFocused())
        return RenamePlaylistEntry();
    RenameCurrentFile();
}

void Edit::on_TrashcanAction()
{
    if (PlaylistPaneFocused())
        return DeletePlaylistEntries();
    DeleteSelectedFiles();
}

void Edit::on_CreateplaylistAction()
{
    AskPlaylistName();
}

void Edit::on_UploadFTPAction()
{
    emit OpenFTP(currentPath, 0);
}

void Edit::on_UploadAFTAction()
{
    emit OpenAFT(currentPath, 0);
}

void Edit::on_UploadFTAction()
{
    emit OpenFT(currentPath, false);
}

void Edit::on_UploadDiraAction()
{
    emit OpenDIRA(currentPath, 0);
}

void Edit::rowsMoved(const QModelIndex&, int, int, const QModelIndex&, int) {}

void Edit::PlaylistrowsInserted(const QModelIndex&, int, int) {}

void Edit::PlaylistLayoutChanged() {}

void Edit::PlayListdataChanged(const QModelIndex&, const QModelIndex&) {}

void Edit::indexesMoved(const QModelIndexList& /*indexes*/) {}

// ---- showing and hiding

void Edit::showEvent(QShowEvent* event)
{
    // Arms Finish() again: without this, a window shown a second time would close without storing
    // its geometry or writing a pending selection.
    finished = false;
    RetranslateMenus();
    FitGeometryToScreen(this, &windowRect);
    // Column 3 of QFileSystemModel is the date of change, so each showing starts with the newest
    // files on top, whatever order was chosen before.
    ui->fileView->sortByColumn(3, Qt::DescendingOrder);
    SelectInTree(currentPath);
    openNextInsertedRow = false;
    QDialog::showEvent(event);
    // Shown after the base class has handled the event, and once in the life of the window; later
    // showings stay silent though editing is still off.
    if (!workError.isEmpty() && !workErrorShown) {
        workErrorShown = true;
        QMessageBox box(QMessageBox::Warning, tr("Audio editor"), workError, QMessageBox::Ok, this);
        ExecMessageBox(&box);
    }
}

void Edit::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Minimising hides the window on the window system's side: the editor stays.
    if (event->spontaneous())
        return;
    Finish();
}

void Edit::on_DoneAction()
{
    Finish();
}

// Escape and the close button both arrive here, the latter through QDialog's close event, which
// keeps the window open when it is still visible afterwards. Returning early is therefore enough
// to refuse the closing. Otherwise the base class hides the window, and hideEvent calls Finish().
void Edit::reject()
{
    // A render lets events through while it runs: the window stays until it ends.
    if (commands->Busy())
        return;
    QDialog::reject();
}

// Ends an editing session, once for each showing. The Done button calls it directly and hiding the
// window calls it again, so the flag is set before anything else: the second call, or one that
// comes while the signals below are being handled, returns at once.
void Edit::Finish()
{
    if (finished)
        return;
    finished = true;
    // The geometry of a maximised window is the size of the screen and would lose the normal size,
    // so nothing is stored then, the splitters included, and the earlier values stay.
    if (!isMaximized() && SettingsStore != nullptr) {
        windowRect = geometry();
        SettingsStore->setValue(QLatin1String(kGeometryKey), geometry());
        SettingsStore->setValue(QLatin1String(kCSplitterKey), ui->Csplitter->saveState());
        SettingsStore->setValue(QLatin1String(kAVSplitterKey), ui->AVsplitter->saveState());
    }
    // The selection is written before the playback is stopped and before the window is reported as
    // finished, while its items are still in place.
    FlushSelection();
    if (transport->Playing())
        on_Stop_pressed();
    emit EditShow(-1);
    // Drops every receiver of EditShow, so whoever shows the editor again has to connect the
    // signal anew. It must follow the emit above, or the final -1 would reach nobody. The signal
    // is matched as text, where qint64 is written as qlonglong.
    disconnect(this, SIGNAL(EditShow(qlonglong)), nullptr, nullptr);
    emit hideme();
}
