// EditCommands: the audio editor's edits. Every change to audio is a render: the command
// describes the result as a job over existing files (editlayout.h), streams it through the
// engine's Publisher into the render target "temp.wav", and the FileStacks swap the files:
//
//   NextFile on the render target, render, Push on undo, Pop on the render target,
//   NotifyFileChanged (stored position = cursor column x 20 ms, NewPlayFile with the path).
//
// Every output is a 16-bit PCM WAV at the current item's rate and channel count, without a levl
// chunk (the reader appends one when the file is next parsed): a 24-bit or BWF source loses its
// low bits and its bext and cue chunks at its first edit, while the file as loaded stays the
// oldest undo copy.
//
// A render succeeds only when every item of the job was read, the device took every byte, and
// the output holds exactly the header and the data the header declares. Any failure leaves the
// user's file as it was and the stacks as they were (the render target emptied), and shows one
// message naming the file and the reason. Refused commands (see LayoutEdit) do nothing and say
// nothing.
//
// The owner (the editor window) holds the items, the current index, the selection (part 0 of the
// current item) and the cursor; it hears back through EditOwner. GUI thread only. A render runs
// synchronously and lets pending events other than user input through after each block; commands
// that arrive meanwhile are refused.
#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <QString>

#include "choosename.h"
#include "editlayout.h"
#include "filestack.h"

class QIODevice;
class QWidget;
struct RenderJob;
class Publisher;

// What the commands need of their window.
struct EditState {
    PlaylistItem* items = nullptr;  // the editor's item array (probed)
    int count = 0;
    int index = 0;             // the current item; none when outside [0, count)
    int64_t cursorColumn = 0;  // [20 ms columns]
    QString currentPath;       // the loaded WAV, BWF or playlist file
    QString defaultFolder;     // where a render to a new name goes
};

// The actions' state after UpdateUndoRedoActions. The edit actions are always enabled.
struct EditActions {
    QString undoText;  // "Undo (%1)", %1 = undo depth - 1
    bool undoVisible = false;
    QString redoText;  // "Redo (%1)", %1 = redo depth
    bool redoVisible = false;
    bool revertVisible = false;
    bool insertVisible = false;
};

class EditOwner {
public:
    virtual ~EditOwner() = default;
    virtual EditState State() = 0;
    // The file for the live window to take (it answers by reloading the editor).
    virtual void NewPlayFile(const QString& path) = 0;
    // The position to restore after the reload [ms].
    virtual void StorePosition(qint64 ms) = 0;
    // Render progress in frames; total < 0 clears the bar.
    virtual void RenderProgress(qint64 done, qint64 total) = 0;
    // On: wait cursor and the window disabled; off: both restored.
    virtual void RenderBusy(bool on) = 0;
    virtual void ActionsChanged(const EditActions& actions) = 0;
    // The render-to-name dialog, made and connected: the owner shows it (the default shows it).
    virtual void OpenNameDialog(ChooseName* dialog);
    // The channel count of a render of several items (CLiveLib::AskMonoOrStereoRender): 0
    // cancelled.
    virtual int AskMonoOrStereoRender(PlaylistItem* items, int count);
    // The parent of the message boxes.
    virtual QWidget* BoxParent() { return nullptr; }
};

class EditCommands {
    Q_DECLARE_TR_FUNCTIONS(EditCommands)

public:
    // The stacks live in workFolder (absolute; it is created, mode 0700). An empty or relative
    // folder turns every command off.
    EditCommands(EditOwner* owner, const QString& workFolder);
    ~EditCommands();

    // A different file is now current: the undo, redo and render-target stacks are emptied and
    // take it as their current file, and it becomes the oldest undo copy. The clipboard stays.
    void SetCurrentFile(const QString& path);
    // The fade type: 0 linear, 1 quadratic, 2 logarithmic; other values fade linearly.
    void SetFadeType(int type) { fadeType = type; }
    int FadeType() const { return fadeType; }

    // The commands. Each returns true when it changed something.
    bool on_CopyAction();
    bool on_CutAction();
    bool on_DelAction();
    bool on_CropAction();
    bool on_FadeInAction();
    bool on_FadeOutAction();
    bool on_InsertAction();
    bool on_UndoAction();
    bool on_RedoAction();
    bool on_CancelAction();
    void on_RenderAction();
    void newRendername(QString name, QString tag);
    void on_ShareAction();
    QString RenderForShare(const QString& path, int codec);

    void NotifyFileChanged();
    void UpdateUndoRedoActions();

    // Fills the job's common fields (codec 10, bitrate 64000, the current item's rate as both
    // rates and its channel count, every item from the start) and renders it into device.
    // False, with reason set, on any failure (see the opening comment).
    bool RenderToDevice(QIODevice* device, RenderJob* job, QString* reason = nullptr);

    // Reads the items' lengths, rates, channel counts, peaks and missing parts from their files
    // (a parse-only job, destroyed at once).
    static void ProbeItems(PlaylistItem* items, int count);

    bool Busy() const { return busy; }
    FileStack undo, redo, clipboard, renderTarget;

private:
    bool HasCurrentItem();
    bool CurrentInput(EditInput* in);
    bool Destructive(EditKind kind);
    bool RenderLayout(JobLayout* layout, QFile* out, QString* reason);
    bool Copy();
    // Undo and redo: the current file goes onto to, the newest copy of from (which must hold at
    // least least names) replaces it.
    bool
    Step(FileStack* from, FileStack* to, int least, const QString& title, const QString& noCopy);
    // The job of a render of every item (to a new name, for sharing).
    static void
    ListJob(const EditState& s, int channels, int codec, JobLayout* layout, RenderJob* job);
    // Renders the Publisher's output (header given) into device; see RenderToDevice.
    bool Stream(QIODevice* device,
                Publisher** handle,
                RenderJob* job,
                const uint8_t* header,
                int32_t headerLength,
                bool levl,
                QString* reason);
    void ShowFailure(const QString& title, const QString& file, const QString& reason);

    EditOwner* owner;
    int fadeType = 0;
    bool busy = false;
    bool enabled = true;
    QPointer<ChooseName> nameDialog;  // may go with its parent window
};
