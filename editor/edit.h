// Edit: the audio editor window. A file tree on the left, the level envelope with its overview
// bar, time labels and transport on the right, a row of command buttons and the Edit menu on top.
//
// The window never opens a file itself: choosing one emits NewPlayFile, the live window takes it
// as its play file and answers through CLiveLib::NewPlayFileEditor, which reaches
// newfileselected. Every edit, undo and redo goes round the same loop, so the live window plays
// what the editor shows. Playing goes through the live window as well (EditPlay, EditStop; the
// position comes back through newPlayingSample, the end through EditStopped).
//
// The window holds the loaded items (one per WAV or BWF file, one per playlist entry, each with
// its own parts); the envelope shows the current one, and its selection is part 0 of that item.
// The edits are EditCommands', the envelope's pane keeps the labels and the overview bar in step
// (EnvelopePane), the transport is EnvelopeTransport. The slots keep the names the form and the
// main window use. The main window creates the window, wires it and deletes it once it emits
// hideme. GUI thread only.
//
// The work folder of the undo copies is <data folder>/OrvaShared: only an absolute data folder
// is used (else the edit commands are off, with a message), a symbolic link there is refused, and
// only the stacks' own files directly inside it are removed at start.
//
// The file tree (fileview) shows the default folder; its file management (editfiles.cpp) renames
// files, in the tree or by the Rename command, and the folder's playlists follow the new name;
// deletes files, with their companion videos and, after one question, the playlists that list
// them; and gathers the selected file into a new playlist. Nothing outside the folder concerned
// is written, renamed or deleted, and a playlist that is a symbolic link is never touched.
#pragma once

#include <memory>
#include <vector>

#include <QDialog>
#include <QModelIndex>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include "editcommands.h"
#include "fileview.h"
#include "wavfile.h"

class ChooseName;
class EnvelopePane;
class EnvelopeTransport;
class PlaylistFile;
class QAbstractButton;
class QAction;
class QMenu;
class QStandardItemModel;

namespace Ui {
class Edit;
}

class Edit : public QDialog {
    Q_OBJECT

public:
    explicit Edit(QWidget* parent = nullptr);
    ~Edit() override;

    // What the edit commands ask of their window (through a small EditOwner).
    EditState State();
    void StorePosition(qint64 ms);
    void RenderProgress(qint64 done, qint64 total);
    void RenderBusy(bool on);
    void ActionsChanged(const EditActions& actions);

    // The parts tests and the main window look at.
    Ui::Edit* Form() const { return ui; }
    EditCommands* Commands() const { return commands.get(); }
    EnvelopePane* Pane() const { return pane; }
    EnvelopeTransport* Transport() const { return transport; }
    fileview* Model() const { return model; }
    QAction* FindAction(const QString& objectName) const;
    int ItemCount() const { return itemCount; }
    PlaylistItem* Items() { return items.empty() ? nullptr : items.data(); }
    int CurrentIndex() const { return currentIndex; }
    int FocusPane() const { return focusPane; }
    QString CurrentPath() const { return currentPath; }
    QString DefaultFolder() const { return defaultFolder; }
    QString WorkFolder() const { return workFolder; }
    // Why the edit commands are off (empty while they work).
    QString WorkFolderError() const { return workError; }
    qint64 StoredPosition() const;
    bool Playing() const;
    PlaylistFile* OpenPlaylist() const { return playlist.get(); }

    // The stack files a work folder may hold: "undo_N.wav", "redo_N.wav", "copy.wav",
    // "temp.wav", "temp_N.bin".
    static bool IsStackFileName(const QString& name);
    // The work folder under dataRoot, emptied of the stacks' files; empty, with error set, when
    // dataRoot is not absolute or the folder is a symbolic link or no folder.
    static QString PrepareWorkFolder(const QString& dataRoot, QString* error);
    // The video beside path: the same folder and complete base name, ".mp4".
    static QString CompanionVideoFile(const QString& path);
    // Every playlist of folder (regular files "*.opl", no links) that lists from, loaded with its
    // missing files, lists to instead and is saved; the others are not written. Returns the
    // playlists that could not be saved; rewritten (when given) gets those that were.
    static QStringList RenameInPlaylists(const QString& folder,
                                         const QString& from,
                                         const QString& to,
                                         QStringList* rewritten = nullptr);
    // The open name dialog of the rename or create-playlist command (null when none is open).
    ChooseName* NameDialog() const { return nameDialog; }
    // The playlist the tree loads once its row appears (empty when none is awaited).
    QString OpenNextPath() const { return openNextInsertedRow ? openNextPath : QString(); }

signals:
    void EditPlay(qlonglong ms);
    void EditShow(qlonglong ms);
    void EditStop();
    void NewPlayFile(QString Path);
    void OpenFTP(QString path, int kind);
    void OpenAFT(QString path, int kind);
    void OpenDIRA(QString path, int kind);
    void OpenFT(QString path, bool story);
    void ChooseNewFile();
    void NewPlaylistStart(int nr);
    void ChooseFile(const QObject* receiver,
                    const char* method,
                    QString root,
                    QString name,
                    QString filter,
                    int type);
    void hideme();

public slots:
    // Loading, from the live window (and once from the main window).
    void newfileselected(QString path, int index);
    void SelectPlaylistItem();
    void newPlayingSample(int ms);
    void PlayListFileNrUpdated(int number);
    void EditStopped();
    void DisableEditWindow();

    // Called by the main window.
    void SetDefaultFolder(QString path);
    void ShowUploadFtpButton(bool show);
    void ShowUploadAftButton(bool show);
    void ShowUploadFtButton(bool show);
    void ShowUploadDiraButton(bool show);
    void Retranslate();
    void RetranslateMenus();
    void SetFadeType(int type);
    void ShowToolAction(QAbstractButton* button, bool show);

    // The envelope's view.
    void Envelope_clicked(qint64 ms);
    void Envelope_NewTime();
    void Envelope_NewLength(qint64 ms);
    void NewZoomDisplay(int x, int totalw, int displayw);
    void on_envslider_valueChanged(int value);
    void on_envslider_actionTriggered(int action);
    void on_envslider_sliderMoved(int value);
    void on_ZoomIn_pressed();
    void on_ZoomOut_pressed();
    void on_SetStart_clicked();
    void on_SetEnd_clicked();
    void on_KickBack_clicked();
    void on_KickFwd_clicked();
    void on_Previous_clicked();
    void on_Next_clicked();
    void CheckKickColor();

    // The transport.
    void on_Play_pressed();
    void on_Play_released();
    void on_PlayStopAction();
    void on_Stop_pressed();
    void on_FFwd_clicked();
    void on_Rew_clicked();
    void myfasttimer();
    void SetPlayingControls(bool on);

    // The edit commands.
    void on_CopyAction();
    void on_CutAction();
    void on_DelAction();
    void on_CropAction();
    void on_FadeInAction();
    void on_FadeOutAction();
    void on_InsertAction();
    void on_UndoAction();
    void on_RedoAction();
    void on_CancelAction();
    void on_RenderAction();
    void newRendername(QString name, QString tag);
    void on_ShareAction();
    void UpdateUndoRedoActions();

    // Files and the window.
    void on_fileView_clicked(const QModelIndex& index);
    void on_fileView_doubleClicked(const QModelIndex& index);
    void on_BrowseAction();
    void on_AddAction();
    void on_RenameAction();
    void on_TrashcanAction();
    void on_CreateplaylistAction();
    void onfileRenamed(QString name, QString tag);
    void fileRenamed(QString folder, QString oldName, QString newName);
    void newPlaylistname(QString name, QString tag);
    // The tree's model: a row going (the current file vanished) and rows arriving.
    void toBeRemoved(const QModelIndex& parent, int first, int last);
    void rowsInserted(const QModelIndex& parent, int first, int last);
    void on_DoneAction();
    void on_UploadFTPAction();
    void on_UploadAFTAction();
    void on_UploadFTAction();
    void on_UploadDiraAction();

    // The playlist list pane, which stays hidden without a model: no effect.
    void rowsMoved(const QModelIndex& parent, int start, int end, const QModelIndex& dest, int row);
    void PlaylistrowsInserted(const QModelIndex& parent, int first, int last);
    void PlaylistLayoutChanged();
    void PlayListdataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void indexesMoved(const QModelIndexList& indexes);

    // Escape and closing the window hide it, except while a render runs.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void CreateActions();
    void CreateToolMenus();
    void CreateFileView();
    QAction* MakeAction(const char* name, const char* slot, const QKeySequence& key = {});
    void PlaceTransportAction(QAction* action, QAbstractButton* button);
    void FreeItems();
    // Loads path's items; false (nothing loaded) when it is no loadable file.
    bool LoadItems(const QString& path);
    void SelectInTree(const QString& path);
    // The rename command's and the tree's file management (editfiles.cpp).
    void RenameCurrentFile();
    void DeleteSelectedFiles();
    void AskPlaylistName();
    // Deletes path through the model (or directly when the model has no row for it yet); false
    // with a message when it stays.
    bool DeleteThroughModel(const QString& path);
    void ShowFileMessage(const QString& title, const QString& text);
    void SetFileActionsEnabled(bool on);
    // Hide and Done: store the geometry, stop, tell the live window, ask to be deleted.
    void Finish();
    // Runs a transport step that starts playing; after a pending selection is stored, only once
    // the live window has re-opened the file.
    void StartPlaying(void (EnvelopeTransport::*start)());
    // Asks the live window to take path ("" re-opens its play file), stopping playback first.
    void RequestPlayFile(const QString& path);
    // Before anything reads the parts from the files: write a pending selection.
    void FlushSelection();
    bool Command(bool (EditCommands::*command)());

    Ui::Edit* ui;
    QStandardItemModel* playlistModel = nullptr;  // the dormant list pane has none
    fileview* model = nullptr;
    QRect windowRect;
    QString currentPath = QStringLiteral(".");
    QString defaultFolder;
    QString currentItemPath;
    int itemCount = 0;
    std::vector<PlaylistItem> items;
    int focusPane = -1;
    std::unique_ptr<PlaylistFile> playlist;
    QString workFolder;
    QString workError;
    bool workErrorShown = false;
    int currentIndex = 0;
    bool openNextInsertedRow = false;
    QString openNextPath;    // the playlist the flag waits for
    QString nameDialogFile;  // the file the open name dialog was opened for
    QPointer<ChooseName> nameDialog;
    bool removing = false;
    bool finished = false;
    EnvelopePane* pane = nullptr;
    EnvelopeTransport* transport = nullptr;
    class Owner;
    std::unique_ptr<Owner> owner;
    std::unique_ptr<EditCommands> commands;
    QMenu* fileMenu = nullptr;
    QMenu* editMenu = nullptr;
    QMenu* publishMenu = nullptr;
    QAction* setStartAction = nullptr;
    QAction* setEndAction = nullptr;
    QAction* previousAction = nullptr;
    QAction* nextAction = nullptr;
    QAction* kickFwdAction = nullptr;
    QAction* kickBackAction = nullptr;
    QAction* ffwdAction = nullptr;
    QAction* rewAction = nullptr;
    QAction* stopAction = nullptr;
    QAction* playStopAction = nullptr;
    QAction* zoomInAction = nullptr;
    QAction* zoomOutAction = nullptr;
    QAction* openAction = nullptr;
    QAction* renameAction = nullptr;
    QAction* addAction = nullptr;
    QAction* createPlaylistAction = nullptr;
    QAction* trashcanAction = nullptr;
    QAction* doneAction = nullptr;
    QAction* fadeInAction = nullptr;
    QAction* fadeOutAction = nullptr;
    QAction* cutAction = nullptr;
    QAction* copyAction = nullptr;
    QAction* insertAction = nullptr;
    QAction* delAction = nullptr;
    QAction* cropAction = nullptr;
    QAction* undoAction = nullptr;
    QAction* redoAction = nullptr;
    QAction* cancelAction = nullptr;
    QAction* renderAction = nullptr;
    QAction* ftpAction = nullptr;
    QAction* aftAction = nullptr;
    QAction* ftAction = nullptr;
    QAction* diraAction = nullptr;
    QAction* shareAction = nullptr;
    EditActions lastActions;

    // ---- The playlist list pane (playlistpane.cpp): served only once a model is handed in.
public:
    // Gives the list pane model (the caller keeps it alive as long as the window) and shows the
    // open playlist in it. The program never makes one: tests reach the pane through this.
    void SetPlaylistModelForTest(QStandardItemModel* listModel);
    QStandardItemModel* PlaylistPaneModel() const { return playlistModel; }
    // Dropped or added files: WAV and BWF files and the entries of playlists become rows, each
    // text made unique with a "1_", "2_", ... prefix; then the open playlist is rewritten.
    void filesdropped(const QList<QUrl>& urls);
    // The items rebuilt from the rows (an item keeps its parts while a row with its text and
    // path remains), probed, and the open playlist rewritten.
    void PlaylistChanged();
    // A row's text edited: the entry's friendly name, saved.
    void PlayListItemChanged(int row);
    void PlaylistselectionChanged();
    void rowsRemoved(const QModelIndex& parent, int first, int last);

public slots:
    void NewPlaylistFile(QString file);
    void on_Playlistview_clicked(const QModelIndex& index);
    void onNameRenamed(QString name, QString tag);

private:
    bool PlaylistPaneFocused() const;
    // newfileselected's part: a playlist fills the list, anything else hides it.
    void LoadPlaylistPane();
    void RenamePlaylistEntry();
    void DeletePlaylistEntries();
    // Makes row the list's current row without answering it as a choice of the user.
    void SetPlaylistRow(int row);
    // Removes the rows (ascending) without taking it as a change of the list.
    void RemovePlaylistRows(const std::vector<int>& rows);
    QPointer<QDialog> entryNameDialog;
    bool paneUpdating = false;  // the pane changes its own selection
};
