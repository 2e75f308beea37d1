// EditCommands: see editcommands.h. GUI thread only.
#include "editcommands.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFileDevice>
#include <QFileInfo>
#include <QMessageBox>

#include "choosename.h"
#include "clivelib.h"
#include "publisher.h"
#include "windowhelpers.h"
#include "xplatform.h"

namespace {

// 16-bit PCM WAV, the editor's one output format.
constexpr int32_t kEditCodec = 10;
constexpr int32_t kEditBitrate = 64000;

QString Native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The renderer's failure as the window says it (the engine's own texts are for its log).
QString WavErrorShown(int32_t error)
{
    // Only codes with a sentence of their own are listed. Any other code falls to the default
    // text, so a new engine error shows as an unsupported format until it gets a case here.
    switch (error) {
    case kWavReadError:
        return EditCommands::tr("the file could not be read or its chunks are damaged");
    case kWavBadRate: return EditCommands::tr("sample rate outside 8000 to 192000 Hz");
    case kWavBadBits: return EditCommands::tr("unsupported sample size");
    case kWavEmptyData: return EditCommands::tr("no audio data");
    case kWavDataPastEnd: return EditCommands::tr("the audio data is longer than the file");
    case kWavBadChannels: return EditCommands::tr("unsupported number of channels");
    case kWavPathTooLong: return EditCommands::tr("the file path is too long");
    case kWavTooLong: return EditCommands::tr("the rendering is too long for one file");
    case kWavEncoderFailed: return EditCommands::tr("the encoder could not be set up");
    default: return EditCommands::tr("unsupported audio format");
    }
}

}  // namespace

// show() does not block: on_RenderAction returns while the dialog is still open, and the name
// arrives later through newText.
void EditOwner::OpenNameDialog(ChooseName* dialog)
{
    dialog->show();
}

// The answer is the channel count for the job. 0 means do not render, and a missing live library
// gives the same 0, so callers stop without a message.
int EditOwner::AskMonoOrStereoRender(PlaylistItem* items, int count)
{
    return liveLib != nullptr ? liveLib->AskMonoOrStereoRender(items, count) : 0;
}

EditCommands::EditCommands(EditOwner* editOwner, const QString& workFolder) : owner(editOwner)
{
    // The owner empties the work folder of old copies. Without an absolute folder the stacks
    // name no files and every command is refused.
    enabled = !workFolder.isEmpty() && !QDir::isRelativePath(workFolder);
    // The undo and redo patterns carry a number, so these stacks can hold several files, while the
    // clipboard and the render target each have one fixed name.
    undo.SetFolder(workFolder, QStringLiteral("undo_%1.wav"));
    redo.SetFolder(workFolder, QStringLiteral("redo_%1.wav"));
    clipboard.SetFolder(workFolder, QStringLiteral("copy.wav"));
    renderTarget.SetFolder(workFolder, QStringLiteral("temp.wav"));
}

EditCommands::~EditCommands()
{
    // The dialog's newText connection calls into this object but is bound to the dialog's
    // lifetime, so a dialog that outlived this object would call a dead pointer.
    delete nameDialog.data();
}

void EditCommands::SetCurrentFile(const QString& path)
{
    // The clipboard is left out on purpose of this reset: audio copied from one file can still be
    // inserted into the next one.
    for (FileStack* stack : {&undo, &redo, &renderTarget}) {
        stack->Clear();
        stack->SetCurrentFile(path);
        if (!QFile::exists(path))
            stack->SetErrorText(QStringLiteral("File Stack for none existing file"));
    }
    // This first copy is the file as loaded. It makes the depth 1, which offers Revert but not yet
    // Undo; each edit adds one more.
    undo.Push();
    UpdateUndoRedoActions();
}

bool EditCommands::HasCurrentItem()
{
    const EditState s = owner->State();
    return enabled && !busy && s.items != nullptr && s.index >= 0 && s.index < s.count;
}

// Fills the input for LayoutEdit from the window's current item. The result is also false for an
// item whose rate, length or channel count is not positive, that is, one not probed or not
// readable; the input may then be partly filled and must not be used.
bool EditCommands::CurrentInput(EditInput* in)
{
    const EditState s = owner->State();
    if (!enabled || busy || s.items == nullptr || s.index < 0 || s.index >= s.count)
        return false;
    const PlaylistItem& item = s.items[s.index];
    in->path = item.path;
    in->total = item.totalFrames;
    in->rate = item.sampleRate;
    // An item without parts has no selection, which is passed on as the empty range 0 to 0.
    in->start = in->end = 0;
    if (item.parts != nullptr && item.partCount > 0) {
        in->start = item.parts[0].start;
        in->end = item.parts[0].end;
    }
    in->cursorColumn = s.cursorColumn;
    return in->rate > 0 && in->total > 0 && item.channels > 0;
}

void EditCommands::ShowFailure(const QString& title, const QString& file, const QString& reason)
{
    // The two-argument arg() replaces both places in one pass, so a file name that itself contains
    // "%2" is shown as it is instead of swallowing the reason.
    QMessageBox box(QMessageBox::Warning,
                    title,
                    QStringLiteral("%1: %2").arg(Native(file), reason),
                    QMessageBox::Ok,
                    owner->BoxParent());
    ExecMessageBox(&box);
}

// A parse-only job works on the caller's own items, so what is read from the files lands in them.
// No block is pulled and nothing is written; the handle is dropped at once.
void EditCommands::ProbeItems(PlaylistItem* items, int count)
{
    RenderJob job;
    job.kind = kRenderParseOnly;
    job.startItem = -1;
    job.startPosition = -1;
    job.itemCount = count;
    job.items = items;
    Publisher* handle = nullptr;
    PublishCreate(&handle, &job);
    PublishDestroy(&handle);
}

// ---- rendering

bool EditCommands::Stream(QIODevice* device,
                          Publisher** handle,
                          RenderJob* job,
                          const uint8_t* header,
                          int32_t headerLength,
                          bool levl,
                          QString* reason)
{
    // Every failing return goes through here, so the publisher is released on each of them and
    // callers need not do it. The reason pointer may be null.
    auto fail = [&](const QString& why) {
        if (reason != nullptr)
            *reason = why;
        PublishDestroy(handle);
        return false;
    };
    // Items that could not be read render as nothing, with no error: a vanished clipboard or
    // current file would make a shorter file look like a success.
    for (int32_t i = 0; i < job->itemCount; ++i) {
        if (job->items[i].totalFrames <= 0)
            return fail(tr("the file %1 cannot be read")
                            .arg(Native(QString::fromUtf8(job->items[i].path))));
    }
    if (job->error == kWavTooLong)
        return fail(tr("the result is too long for a WAV file"));
    if (job->error != kWavOk)
        return fail(WavErrorShown(job->error));
    // The null test has to come before the next statement, which reads through the handle. It also
    // stops an empty render before the device is opened and an existing file truncated.
    if (*handle == nullptr || job->totalFrames <= 0 || header == nullptr || headerLength <= 0)
        return fail(tr("there is nothing to render"));
    const int64_t declared = (*handle)->declaredDataBytes();

    // Null for a device that is no file, such as a memory buffer; the flush, file error and size
    // checks below are then skipped and only the byte count is compared.
    auto* file = qobject_cast<QFileDevice*>(device);
    // newRendername hands in a file it has already opened with NewOnly. Opening only closed
    // devices keeps that guarantee.
    if (!device->isOpen()) {
        // Unbuffered: every write reaches the file at once, so its count is the file's.
        const QIODevice::OpenMode mode =
            file != nullptr ? QIODevice::WriteOnly | QIODevice::Unbuffered : QIODevice::WriteOnly;
        if (!device->open(mode))
            return fail(tr("the file cannot be created (%1)").arg(device->errorString()));
    }

    int64_t written = 0;
    // write() returns -1 on an error, which must not lower the total. A short write still adds its
    // bytes but counts as a failure.
    auto put = [&](const char* data, qint64 length) {
        const qint64 n = device->write(data, length);
        written += std::max<qint64>(n, 0);
        return n == length;
    };
    bool ok = put(reinterpret_cast<const char*>(header), headerLength);
    // Event processing in the loop below can run slots while the render is going on. This flag
    // makes the commands that need the current item, and further renders, refuse in that time.
    // There is no return between here and the reset, so it cannot stay set.
    busy = true;
    owner->RenderBusy(true);
    AudioBlock* block = ok ? PublishNextBlock(handle, levl) : nullptr;
    while (ok && block != nullptr && block->count > 0) {
        ok = put(reinterpret_cast<const char*>(block->samples), block->count);
        if (!ok)
            break;
        block = PublishNextBlock(handle, levl);
        if (const PublishInfo* info = PublishGetInfo(handle)) {
            // Progress is reported after each block. Events are then processed without user input,
            // so the window can repaint while clicks and keys wait until the render is over.
            owner->RenderProgress(info->framesDone.load(std::memory_order_relaxed),
                                  qint64(info->totalFrames));
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        } else {
            owner->RenderProgress(0, -1);
        }
    }
    // What the file must hold in the end: a header of 44 bytes and 1000 declared audio bytes make
    // 1044, and a level chunk of 200 bytes would raise that to 1244.
    int64_t expected = int64_t(headerLength) + declared;
    // The level chunk follows the audio, so it is fetched once the last block is written. Its
    // length is not in the declared audio bytes and is added here, or the final comparison would
    // fail.
    if (ok && levl) {
        int32_t chunkLength = 0;
        if (const uint8_t* chunk = PublishLevelChunk(handle, &chunkLength)) {
            ok = put(reinterpret_cast<const char*>(chunk), chunkLength);
            expected += chunkLength;
        }
    }
    // flush() stands first so that it runs even after a failed write.
    if (file != nullptr)
        ok = file->flush() && ok;
    device->close();
    // Tested after close(), because closing can fail too and reports it through the same error.
    if (file != nullptr)
        ok = ok && file->error() == QFileDevice::NoError;
    owner->RenderProgress(0, -1);
    owner->RenderBusy(false);
    busy = false;
    PublishDestroy(handle);

    // A null or empty block ends the loop without an error, so a render that stopped early is
    // noticed only here, by too few bytes. For a file the size on disk must agree as well.
    if (!ok || written != expected ||
        (file != nullptr && QFileInfo(file->fileName()).size() != expected))
        return fail(tr("not everything could be written (is the disk full?)"));
    return true;
}

bool EditCommands::RenderToDevice(QIODevice* device, RenderJob* job, QString* reason)
{
    const EditState s = owner->State();
    if (busy || s.items == nullptr || s.index < 0 || s.index >= s.count) {
        if (reason != nullptr)
            *reason = tr("there is nothing to render");
        return false;
    }
    // The output takes rate and channels from the current item, so an edited file keeps its
    // format. The caller has to set the kind, the items and any fades before.
    const PlaylistItem& item = s.items[s.index];
    job->codec = kEditCodec;
    job->bitrate = kEditBitrate;
    job->rate = item.sampleRate;
    job->outputRate = item.sampleRate;
    job->channels = item.channels;
    job->startItem = -1;
    job->startPosition = -1;
    Publisher* handle = nullptr;
    PublishCreate(&handle, job);
    int32_t length = 0;
    char extension[8] = {};
    const uint8_t* header = PublishHeader(&handle, &length, extension, 0);
    return Stream(device, &handle, job, header, length, false, reason);
}

bool EditCommands::RenderLayout(JobLayout* layout, QFile* out, QString* reason)
{
    RenderJob job;
    job.kind = kRenderPlain;
    job.fadeIn = layout->fadeIn;
    job.fadeOut = layout->fadeOut;
    job.itemCount = int32_t(layout->items.size());
    job.items = layout->items.data();
    const bool ok = RenderToDevice(out, &job, reason);
    // The job points into the layout's items, so the layout may be reset only when the render has
    // finished.
    layout->Reset();
    return ok;
}

// ---- the commands

bool EditCommands::Destructive(EditKind kind)
{
    // The edit goes in three steps: render to the temporary file, copy the current file to the
    // undo stack, then put the rendered file in its place. The current file is untouched until the
    // last step, so a failure before it needs only the temporary file cleared.
    EditInput in;
    if (!CurrentInput(&in))
        return false;
    JobLayout layout;
    if (!LayoutEdit(kind, in, clipboard.Newest().toUtf8().toStdString(), fadeType, &layout))
        return false;
    const QString current = QString::fromUtf8(in.path.c_str());
    const QString title = tr("Edit");
    QFile out;
    renderTarget.NextFile(&out);
    renderTarget.SetCurrentFile(current);
    QString reason;
    if (!RenderLayout(&layout, &out, &reason)) {
        renderTarget.Clear();
        ShowFailure(title, current, tr("not changed, %1").arg(reason));
        return false;
    }
    undo.SetCurrentFile(current);
    // This has to come before the swap: afterwards the unedited audio would no longer be there to
    // copy.
    if (!undo.Push()) {
        renderTarget.Clear();
        ShowFailure(title, current, tr("not changed, no undo copy could be made"));
        return false;
    }
    renderTarget.Pop();
    if (!renderTarget.Swapped()) {
        // The file did not change, so the copy just pushed is taken off again; otherwise Undo
        // would count an edit that never happened.
        undo.DropNewest();
        renderTarget.Clear();
        ShowFailure(title, current, tr("not changed, the edited file could not replace it"));
        return false;
    }
    NotifyFileChanged();
    return true;
}

bool EditCommands::Copy()
{
    EditInput in;
    if (!CurrentInput(&in))
        return false;
    JobLayout layout;
    if (!LayoutEdit(EditKind::Copy, in, std::string(), fadeType, &layout))
        return false;
    QFile out;
    clipboard.NextFile(&out);
    QString reason;
    if (!RenderLayout(&layout, &out, &reason)) {
        // A failed render can leave a partial file, which Insert must not find. The price is that
        // the previous clipboard is gone too.
        clipboard.Clear();
        ShowFailure(tr("Copy"), out.fileName(), reason);
        return false;
    }
    // The current file is unchanged, so nothing is reloaded; only the actions are refreshed, which
    // makes Insert visible.
    UpdateUndoRedoActions();
    return true;
}

bool EditCommands::on_CopyAction()
{
    return Copy();
}

bool EditCommands::on_CutAction()
{
    // The selection is deleted only once it is on the clipboard. If the delete then fails, the
    // copy stays there and the file is unchanged.
    if (!Copy())
        return false;
    return clipboard.Depth() >= 1 && Destructive(EditKind::Delete);
}

bool EditCommands::on_DelAction()
{
    return Destructive(EditKind::Delete);
}

bool EditCommands::on_CropAction()
{
    return Destructive(EditKind::Crop);
}

bool EditCommands::on_FadeInAction()
{
    return Destructive(EditKind::FadeIn);
}

bool EditCommands::on_FadeOutAction()
{
    return Destructive(EditKind::FadeOut);
}

bool EditCommands::on_InsertAction()
{
    if (clipboard.Depth() < 1)
        return false;
    return Destructive(EditKind::Insert);
}

bool EditCommands::Step(
    FileStack* from, FileStack* to, int least, const QString& title, const QString& noCopy)
{
    // No probe needed: a current file broken behind the editor's back can still be undone.
    if (!HasCurrentItem() || from->Depth() < least)
        return false;
    // The present file goes onto the opposite stack before the newest copy replaces it, so the
    // step can be reversed. With three undo copies and no redo copy, one undo leaves two and one.
    // If the swap fails, the pushed copy is dropped and both stacks describe the unchanged file
    // again.
    const QString current = from->CurrentFile();
    to->SetCurrentFile(current);
    if (!to->Push()) {
        ShowFailure(title, current, noCopy);
        return false;
    }
    from->Pop();
    if (!from->Swapped()) {
        to->DropNewest();
        ShowFailure(title, current, tr("not changed, the copy could not replace it"));
        return false;
    }
    NotifyFileChanged();
    return true;
}

bool EditCommands::on_UndoAction()
{
    // The oldest undo copy is the file as loaded, reached by Revert.
    return Step(&undo, &redo, 2, tr("Undo"), tr("not changed, no redo copy could be made"));
}

bool EditCommands::on_RedoAction()
{
    // One copy is enough here: unlike the undo stack, this one keeps no copy of the loaded file at
    // its bottom.
    return Step(&redo, &undo, 1, tr("Redo"), tr("not changed, no undo copy could be made"));
}

bool EditCommands::on_CancelAction()
{
    if (!HasCurrentItem())
        return false;
    undo.PopToOldest();
    const bool restored = undo.Swapped();
    if (restored) {
        // The loaded file stays the oldest undo copy, so a later revert still works.
        undo.Push();
        redo.Clear();
    } else if (undo.Depth() > 0) {
        // Shown only when there was a copy to restore; with an empty stack the command ends
        // without a message.
        ShowFailure(tr("Revert"),
                    undo.CurrentFile(),
                    tr("not changed, the original copy could not replace it"));
    }
    NotifyFileChanged();
    return restored;
}

void EditCommands::NotifyFileChanged()
{
    const EditState s = owner->State();
    // One envelope column stands for 20 ms, so column 150 is stored as 3000 ms. The position is
    // stored before the reload is asked for, so it is already in place when the file comes back.
    owner->StorePosition(s.cursorColumn * 20);
    UpdateUndoRedoActions();
    owner->NewPlayFile(s.currentPath);
}

void EditCommands::UpdateUndoRedoActions()
{
    EditActions a;
    // The copy of the loaded file is not counted: three copies read "Undo (2)". At depth 1 Undo is
    // hidden while Revert stays.
    a.undoText = tr("Undo (%1)").arg(undo.Depth() - 1);
    a.undoVisible = undo.Depth() > 1;
    a.redoText = tr("Redo (%1)").arg(redo.Depth());
    a.redoVisible = redo.Depth() > 0;
    a.revertVisible = undo.Depth() > 0;
    a.insertVisible = clipboard.Depth() > 0;
    owner->ActionsChanged(a);
}

// ---- render to a new name, share

void EditCommands::ListJob(
    const EditState& s, int channels, int codec, JobLayout* layout, RenderJob* job)
{
    // Copies of the items, so the render fills no fields of the window's own.
    for (int i = 0; i < s.count; ++i)
        layout->AddCopy(s.items[i]);
    // The caller must have checked that there is at least one item, and must keep the layout alive
    // until the render ends, since the job points into it. The first item sets the rate for the
    // whole list: 48000 Hz followed by 44100 Hz gives a 48000 Hz file.
    job->kind = kRenderPlain;
    job->rate = s.items[0].sampleRate;
    job->outputRate = s.items[0].sampleRate;
    job->channels = channels;
    job->codec = codec;
    job->bitrate = kEditBitrate;
    job->startItem = -1;
    job->startPosition = -1;
    job->itemCount = s.count;
    job->items = layout->items.data();
}

void EditCommands::on_RenderAction()
{
    const EditState s = owner->State();
    if (busy || s.items == nullptr || s.count <= 0)
        return;
    // A dialog left open from an earlier call is replaced, so at most one can deliver a name. For
    // "talk.wav" the new one suggests "talk_final".
    delete nameDialog.data();
    nameDialog =
        new ChooseName(owner->BoxParent(),
                       QFileInfo(s.currentPath).completeBaseName() + QStringLiteral("_final"),
                       QString());
    nameDialog->SetStatusText(s.count > 1
                                  ? tr("Save the whole playlist to a new uncompressed wave file.")
                                  : tr("Save the selected area to a new uncompressed wave file."));
    QObject::connect(nameDialog,
                     &ChooseName::newText,
                     nameDialog,
                     [this](const QString& name, const QString& tag) { newRendername(name, tag); });
    owner->OpenNameDialog(nameDialog);
}

void EditCommands::newRendername(QString name, QString /*tag*/)
{
    if (nameDialog != nullptr) {
        nameDialog->deleteLater();  // it is still emitting
        nameDialog = nullptr;
    }
    // The state is read afresh, since the items may have changed while the name dialog was open.
    const EditState s = owner->State();
    if (busy || name.isEmpty() || s.items == nullptr || s.count <= 0)
        return;
    const int channels = owner->AskMonoOrStereoRender(s.items, s.count);
    if (channels == 0)
        return;
    JobLayout layout;
    RenderJob job;
    ListJob(s, channels, kEditCodec, &layout, &job);
    // The publisher is created before the path is built because the file extension comes from its
    // header call. From here each early return has to release the handle.
    Publisher* handle = nullptr;
    PublishCreate(&handle, &job);
    int32_t length = 0;
    char extension[8] = {};
    const uint8_t* header = PublishHeader(&handle, &length, extension, 0);
    const QString ext = QString::fromLatin1(extension);
    const QString title = tr("Render");

    QString path = s.defaultFolder + QLatin1Char('/') + name + ext;
    QFile out;
    for (;;) {
        if (QFile::exists(path)) {
            QString candidate;
            // Takes the lowest free number, counted from the name as typed: with talk.wav and
            // talk_0.wav present, talk_1.wav is offered.
            for (int i = 0;; ++i) {
                candidate = QStringLiteral("%1_%2").arg(name).arg(i);
                if (!QFile::exists(s.defaultFolder + QLatin1Char('/') + candidate + ext))
                    break;
            }
            QMessageBox box(QMessageBox::Question,
                            tr("File exists"),
                            tr("Use %1 instead ?").arg(candidate + ext),
                            QMessageBox::Ok | QMessageBox::Cancel,
                            owner->BoxParent());
            if (ExecMessageBox(&box) != QMessageBox::Ok) {
                PublishDestroy(&handle);
                return;
            }
            path = s.defaultFolder + QLatin1Char('/') + candidate + ext;
        }
        // NewOnly: a file that appeared after the check is never truncated; the question
        // comes again with the next free name.
        out.setFileName(path);
        if (out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            break;
        // If the file exists now, another one took the name between check and open, so the
        // question is asked again. Otherwise the folder cannot be written and a new name would not
        // help.
        if (QFile::exists(path))
            continue;
        const QString why = tr("the file cannot be created (%1)").arg(out.errorString());
        PublishDestroy(&handle);
        ShowFailure(title, path, why);
        return;
    }
    QString reason;
    if (!Stream(&out, &handle, &job, header, length, false, &reason)) {
        out.remove();  // this render created it
        ShowFailure(title, path, reason);
    }
}

// The path comes without its extension, which the codec decides. An empty result stands for a
// refusal, a cancelled question or a failed render alike, and no message is shown. A file already
// at that path is overwritten, unlike in newRendername.
QString EditCommands::RenderForShare(const QString& path, int codec)
{
    const EditState s = owner->State();
    if (busy || path.isEmpty() || s.items == nullptr || s.count <= 0)
        return QString();
    const int channels = owner->AskMonoOrStereoRender(s.items, s.count);
    if (channels == 0)
        return QString();
    JobLayout layout;
    RenderJob job;
    ListJob(s, channels, codec, &layout, &job);
    Publisher* handle = nullptr;
    PublishCreate(&handle, &job);
    int32_t length = 0;
    char extension[8] = {};
    // Only the PCM format gets a level chunk. The header and the stream must be given the same
    // choice, so both take it from this flag.
    const bool levl = codec == kEditCodec;
    const uint8_t* header = PublishHeader(&handle, &length, extension, levl ? 1 : 0);
    QFile out(path + QString::fromLatin1(extension));
    QString reason;
    if (!Stream(&out, &handle, &job, header, length, levl, &reason)) {
        out.remove();
        return QString();
    }
    return out.fileName();
}

void EditCommands::on_ShareAction()
{
    const EditState s = owner->State();
    if (busy || s.items == nullptr || s.count <= 0)
        return;
    // Only the last underscore and what follows is cut: "talk_final" becomes "talk", "a_b_c"
    // becomes "a_b". The date and time are appended instead, so shares made in different seconds
    // get different names.
    QString base = QFileInfo(s.currentPath).completeBaseName();
    const int underscore = base.lastIndexOf(QLatin1Char('_'));
    if (underscore >= 0)
        base = base.left(underscore);
    if (owner->AskMonoOrStereoRender(s.items, s.count) == 0)
        return;
    const QString folder = undo.Folder();
    // Does nothing when the folder is already there; otherwise the render could not create its
    // file in it.
    QDir().mkpath(folder);
    const QDateTime now = QDateTime::currentDateTime();
    const QString path = folder + QLatin1Char('/') + base + QLatin1Char('_') +
                         now.toString(QStringLiteral("ddMMyyyy")) + QLatin1Char('_') +
                         now.toString(QStringLiteral("hhmmss"));
    const QString result = RenderForShare(path, kEditCodec);
    if (!result.isEmpty())
        DestroyStringPair(result, QStringLiteral("audio/wav"));
}
