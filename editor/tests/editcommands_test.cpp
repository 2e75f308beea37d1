// EditCommands driven by a stand-in owner on scratch files: the undo and redo counters, the
// silent refusals, the render loop's job and device handling, failures that must leave the
// user's file whole (a file-size limit in a forked child, a device that stops taking bytes, a
// vanished clipboard or work folder), render to a new name with its questions, and probing.
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

#include "choosename.h"
#include "edit_fixture.h"
#include "editcommands.h"
#include "peer_runner.h"
#include "publisher.h"

namespace editcommands_test {

namespace {

using edit_fixture::BoxRecorder;
using edit_fixture::FakeOwner;
using edit_fixture::ReadAll;
using edit_fixture::ReadWav16;
using edit_fixture::Wav16;
using edit_fixture::WriteWav16;

int16_t Ramp(int64_t frame, int channel)
{
    return int16_t((frame * 7 + channel * 1000) % 20000 - 10000);
}

class Commands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok()) << dir.error;
        work = Path("work");
        commands = std::make_unique<EditCommands>(&owner, work);
        owner.defaultFolder = Path("out");
        ASSERT_TRUE(QDir().mkpath(owner.defaultFolder));
    }
    QString Path(const char* name) const { return QString::fromStdString(dir.File(name)); }
    // A 16-bit file of seconds at rate, loaded as the current file.
    void LoadFile(double seconds, int rate = 48000, int channels = 2)
    {
        cur = Path("cur.wav");
        ASSERT_TRUE(WriteWav16(cur, rate, channels, int64_t(seconds * rate), Ramp));
        owner.Load(commands.get(), cur);
        ASSERT_EQ(owner.Item().sampleRate, rate);
        loaded = ReadAll(cur);
    }
    int64_t Frames(const QString& path) const
    {
        Wav16 w;
        return ReadWav16(path, &w) ? w.frames() : -1;
    }
    // Nothing changed and nothing said.
    void ExpectRefused(bool result, const BoxRecorder& boxes)
    {
        EXPECT_FALSE(result);
        EXPECT_TRUE(boxes.texts.isEmpty());
        EXPECT_TRUE(owner.played.isEmpty());
        EXPECT_EQ(ReadAll(cur), loaded);
        EXPECT_EQ(commands->undo.Depth(), 1);
        EXPECT_EQ(owner.busyOn, 0);
    }
    // A failure: the file as loaded, stacks as before, no render target, one message.
    void ExpectFailedWhole(bool result, const BoxRecorder& boxes, const char* names)
    {
        EXPECT_FALSE(result);
        EXPECT_EQ(ReadAll(cur), loaded);
        EXPECT_EQ(commands->undo.Depth(), 1);
        EXPECT_EQ(commands->redo.Depth(), 0);
        EXPECT_EQ(commands->renderTarget.Depth(), 0);
        EXPECT_FALSE(QFile::exists(work + "/temp.wav"));
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(boxes.texts[0].contains(QString::fromUtf8(names)))
            << boxes.texts[0].toStdString();
        EXPECT_TRUE(owner.played.isEmpty());
        EXPECT_EQ(owner.busyOn, owner.busyOff);
    }

    ScratchDir dir;
    QString work, cur;
    QByteArray loaded;
    FakeOwner owner;
    std::unique_ptr<EditCommands> commands;
};

TEST_F(Commands, UndoRedoRevertCounters)
{
    LoadFile(2.0);
    BoxRecorder boxes;
    EXPECT_FALSE(owner.actions.undoVisible);
    EXPECT_TRUE(owner.actions.revertVisible);
    owner.cursorColumn = 7;
    owner.Select(0, 4800);
    ASSERT_TRUE(commands->on_DelAction());
    EXPECT_EQ(owner.played, QStringList{cur});
    EXPECT_EQ(owner.storedMs, 140);
    owner.Reload();
    ASSERT_TRUE(commands->on_DelAction());
    owner.Reload();
    EXPECT_EQ(Frames(cur), 96000 - 2 * 4800);
    EXPECT_EQ(owner.actions.undoText, QStringLiteral("Undo (2)"));
    EXPECT_TRUE(owner.actions.undoVisible);
    EXPECT_FALSE(owner.actions.redoVisible);

    ASSERT_TRUE(commands->on_UndoAction());
    owner.Reload();
    EXPECT_EQ(Frames(cur), 96000 - 4800);
    EXPECT_EQ(owner.actions.undoText, QStringLiteral("Undo (1)"));
    EXPECT_EQ(owner.actions.redoText, QStringLiteral("Redo (1)"));
    EXPECT_TRUE(owner.actions.redoVisible);

    ASSERT_TRUE(commands->on_RedoAction());  // and back
    owner.Reload();
    EXPECT_EQ(Frames(cur), 96000 - 2 * 4800);
    ASSERT_TRUE(commands->on_UndoAction());
    owner.Reload();

    owner.Select(0, 9600);  // a new edit keeps the redo copy
    ASSERT_TRUE(commands->on_CropAction());
    owner.Reload();
    EXPECT_EQ(Frames(cur), 9600);
    EXPECT_EQ(owner.actions.undoText, QStringLiteral("Undo (2)"));
    EXPECT_EQ(owner.actions.redoText, QStringLiteral("Redo (1)"));

    ASSERT_TRUE(commands->on_CancelAction());
    EXPECT_EQ(ReadAll(cur), loaded);  // byte-identical
    EXPECT_FALSE(owner.actions.redoVisible);
    EXPECT_FALSE(owner.actions.undoVisible);
    EXPECT_TRUE(owner.actions.revertVisible);
    EXPECT_EQ(commands->undo.Depth(), 1);
    EXPECT_TRUE(boxes.texts.isEmpty());
    // Nothing is left to undo; a second revert still finds the loaded file.
    EXPECT_FALSE(commands->on_UndoAction());
    EXPECT_TRUE(commands->on_CancelAction());
    EXPECT_EQ(ReadAll(cur), loaded);
}

TEST_F(Commands, RefusalsDoNothingAndSayNothing)
{
    LoadFile(1.0);
    BoxRecorder boxes;
    owner.Select(0, 43201);  // 4799 frames would remain
    ExpectRefused(commands->on_DelAction(), boxes);
    owner.Select(0, 96000);
    ExpectRefused(commands->on_CropAction(), boxes);  // clamped: the whole file
    owner.Select(0, 48000);
    ExpectRefused(commands->on_CropAction(), boxes);
    owner.Select(960, 960);
    ExpectRefused(commands->on_FadeInAction(), boxes);
    ExpectRefused(commands->on_FadeOutAction(), boxes);
    ExpectRefused(commands->on_InsertAction(), boxes);  // empty clipboard
    EXPECT_FALSE(owner.actions.insertVisible);

    owner.index = 1;  // no current item
    owner.Select(0, 960);
    ExpectRefused(commands->on_DelAction(), boxes);
    ExpectRefused(commands->on_CopyAction(), boxes);
    owner.index = 0;

    // A probe that failed: rate or length 0.
    owner.items[0].sampleRate = 0;
    ExpectRefused(commands->on_DelAction(), boxes);
    owner.items[0].sampleRate = 48000;
    owner.items[0].totalFrames = 0;
    ExpectRefused(commands->on_CropAction(), boxes);
    owner.Reload();

    owner.Select(0, 43200);  // 4800 remain: done
    EXPECT_TRUE(commands->on_DelAction());
    EXPECT_EQ(Frames(cur), 4800);
}

TEST_F(Commands, CropOfAnEmptySelectionLeavesOneFrameAndUndoes)
{
    LoadFile(1.0, 44100, 1);
    owner.Select(882, 882);
    ASSERT_TRUE(commands->on_CropAction());
    EXPECT_EQ(Frames(cur), 1);
    owner.Reload();
    ASSERT_TRUE(commands->on_UndoAction());
    EXPECT_EQ(ReadAll(cur), loaded);
}

TEST_F(Commands, CopyInsertAndCutKeepTheClipboardAcrossFiles)
{
    LoadFile(1.0);
    owner.Select(4800, 9600);
    ASSERT_TRUE(commands->on_CopyAction());
    EXPECT_TRUE(owner.actions.insertVisible);
    EXPECT_EQ(Frames(work + "/copy.wav"), 4800);
    EXPECT_EQ(ReadAll(cur), loaded);
    owner.cursorColumn = 10;  // 200 ms
    ASSERT_TRUE(commands->on_InsertAction());
    EXPECT_EQ(Frames(cur), 48000 + 4800);
    Wav16 w;
    ASSERT_TRUE(ReadWav16(cur, &w));
    EXPECT_EQ(w.samples[2 * 9600], Ramp(4800, 0));       // the copy begins at the cursor
    EXPECT_EQ(w.samples[2 * 14400 + 1], Ramp(9600, 1));  // and the file goes on after it

    owner.Reload();
    owner.Select(0, 4800);
    ASSERT_TRUE(commands->on_CutAction());
    EXPECT_EQ(Frames(cur), 48000);
    EXPECT_EQ(Frames(work + "/copy.wav"), 4800);
    EXPECT_EQ(commands->clipboard.Depth(), 2);

    // Another file: undo and redo start again, the clipboard stays.
    const QString other = Path("other.wav");
    ASSERT_TRUE(WriteWav16(other, 48000, 2, 48000, Ramp));
    owner.Load(commands.get(), other);
    EXPECT_EQ(commands->undo.Depth(), 1);
    EXPECT_TRUE(owner.actions.insertVisible);
}

// A device that takes limit bytes and then returns short counts (or -1).
class ShortDevice : public QIODevice {
public:
    ShortDevice(qint64 room, bool fail) : room(room), fail(fail) {}
    qint64 taken = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 length) override
    {
        if (taken >= room)
            return fail ? -1 : 0;
        const qint64 n = std::min(length, room - taken);
        taken += n;
        return n;
    }

private:
    qint64 room;
    bool fail;
};

TEST_F(Commands, RenderLoopFillsTheJobAndChecksEveryCount)
{
    LoadFile(2.0, 44100, 1);
    EditInput in{cur.toStdString(), owner.Item().totalFrames, 44100, 0, 44100, 0};
    JobLayout layout;
    ASSERT_TRUE(LayoutEdit(EditKind::FadeOut, in, "", 7, &layout));
    RenderJob job;
    job.items = layout.items.data();
    job.itemCount = 1;
    job.fadeOut = layout.fadeOut;
    QBuffer buffer;
    QString reason;
    ASSERT_TRUE(commands->RenderToDevice(&buffer, &job, &reason)) << reason.toStdString();
    EXPECT_EQ(job.codec, 10);
    EXPECT_EQ(job.bitrate, 64000);
    EXPECT_EQ(job.rate, 44100);
    EXPECT_EQ(job.outputRate, 44100);
    EXPECT_EQ(job.channels, 1);
    EXPECT_EQ(job.startItem, -1);
    EXPECT_EQ(job.startPosition, -1);
    EXPECT_EQ(job.fadeOut, 1000u);  // type 7 fades linearly
    const QByteArray& out = buffer.data();
    ASSERT_EQ(out.size(), 44 + 44100 * 2);  // no levl chunk
    EXPECT_EQ(out.mid(36, 4), QByteArray("data"));
    EXPECT_EQ(owner.busyOn, 1);
    EXPECT_EQ(owner.busyOff, 1);
    EXPECT_GT(owner.progressCalls, 1);
    EXPECT_EQ(owner.lastDone, 44100);
    EXPECT_FALSE(buffer.isOpen());

    for (const bool fail : {false, true}) {
        for (const qint64 room : {qint64(20), qint64(44 + 5000)}) {
            JobLayout again;
            ASSERT_TRUE(LayoutEdit(EditKind::Copy, in, "", 0, &again));
            RenderJob j;
            j.items = again.items.data();
            j.itemCount = 1;
            ShortDevice device(room, fail);
            EXPECT_FALSE(commands->RenderToDevice(&device, &j, &reason)) << room;
            EXPECT_FALSE(reason.isEmpty());
            EXPECT_FALSE(device.isOpen());
            EXPECT_EQ(owner.busyOn, owner.busyOff);
        }
    }
}

TEST_F(Commands, VanishedOrBrokenSourcesLeaveTheFileWhole)
{
    LoadFile(1.0);
    owner.Select(0, 4800);
    ASSERT_TRUE(commands->on_CopyAction());
    ASSERT_TRUE(QFile::remove(work + "/copy.wav"));
    {
        BoxRecorder boxes;
        ExpectFailedWhole(commands->on_InsertAction(), boxes, "copy.wav");
    }
    // The work folder removed behind the editor's back is made again.
    ASSERT_TRUE(QDir(work).removeRecursively());
    {
        BoxRecorder boxes;
        EXPECT_TRUE(commands->on_DelAction());
        EXPECT_TRUE(boxes.texts.isEmpty());
        EXPECT_EQ(Frames(cur), 48000 - 4800);
    }
}

TEST_F(Commands, CurrentFileReplacedOrGoneIsNotTouched)
{
    LoadFile(1.0);
    owner.Select(0, 4800);
    const QByteArray original = loaded;
    loaded = "not a wave file at all";
    ASSERT_TRUE(QFile::remove(cur));
    QFile f(cur);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(loaded);
    f.close();
    {
        BoxRecorder boxes;
        ExpectFailedWhole(commands->on_DelAction(), boxes, "cur.wav");
        // Revert still brings back the file as loaded.
        EXPECT_TRUE(commands->on_CancelAction());
        EXPECT_EQ(ReadAll(cur), original);
    }
    ASSERT_TRUE(QFile::remove(cur));
    {
        BoxRecorder boxes;
        EXPECT_FALSE(commands->on_FadeInAction());
        EXPECT_FALSE(QFile::exists(cur));
        EXPECT_EQ(boxes.texts.size(), 1);
    }
}

// Cut short behind the editor's back (the item still holds the old length): the renderer
// refuses a file whose data run past its end, and the file is left as it is.
TEST_F(Commands, CurrentFileCutShortIsLeftAlone)
{
    LoadFile(1.0);
    owner.Select(0, 4800);
    ASSERT_TRUE(QFile::resize(cur, 44 + 2 * 48000));
    loaded = ReadAll(cur);
    BoxRecorder boxes;
    ExpectFailedWhole(commands->on_DelAction(), boxes, "cur.wav");
}

// The swap's hidden file cannot be made (a folder holds its name): the render and the undo copy
// are taken back, and the file stays as it was.
TEST_F(Commands, FailedSwapTakesBackTheUndoCopy)
{
    LoadFile(1.0);
    owner.Select(0, 4800);
    ASSERT_TRUE(QDir().mkpath(Path(".cur.wav.swap/in-the-way")));
    BoxRecorder boxes;
    ExpectFailedWhole(commands->on_DelAction(), boxes, "cur.wav");
    EXPECT_EQ(QDir(work).entryList(QDir::Files | QDir::Hidden), QStringList{"undo_0.wav"});
}

TEST_F(Commands, PlainFileInPlaceOfTheWorkFolder)
{
    LoadFile(1.0);
    ASSERT_TRUE(QDir(work).removeRecursively());
    QFile plain(work);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    owner.Select(0, 4800);
    BoxRecorder boxes;
    EXPECT_FALSE(commands->on_DelAction());
    EXPECT_EQ(ReadAll(cur), loaded);
    EXPECT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(commands->renderTarget.Depth(), 0);
}

// Under RLIMIT_FSIZE in a forked child: the render past the limit, and an undo copy past it
// after a render that fits, both fail with one message and leave everything as it was.
TEST_F(Commands, FullDiskLeavesFileAndStacksAsBefore)
{
    LoadFile(1.0);  // 192 044 bytes and a levl chunk
    struct Case {
        uint64_t limit;
        int64_t start, end;
    };
    for (const Case c : {Case{100000, 0, 960}, Case{150000, 0, 24000}}) {
        owner.Select(c.start, c.end);
        const QString report = Path("report.txt");
        const int exit = edit_fixture::RunUnderFileSizeLimit(c.limit, [&] {
            BoxRecorder boxes;
            const bool done = commands->on_DelAction();
            QFile r(report);
            r.open(QIODevice::WriteOnly | QIODevice::Truncate);
            r.write(QStringLiteral("%1 %2 %3 %4 %5|%6")
                        .arg(done)
                        .arg(commands->undo.Depth())
                        .arg(commands->renderTarget.Depth())
                        .arg(boxes.texts.size())
                        .arg(owner.played.size())
                        .arg(boxes.texts.value(0))
                        .toUtf8());
            r.close();
            return 0;
        });
        ASSERT_EQ(exit, 0);
        const QString got = QString::fromUtf8(ReadAll(report));
        EXPECT_TRUE(got.startsWith(QStringLiteral("0 1 0 1 0|"))) << got.toStdString();
        EXPECT_TRUE(got.contains(QStringLiteral("cur.wav"))) << got.toStdString();
        EXPECT_EQ(ReadAll(cur), loaded) << c.limit;
        EXPECT_EQ(QDir(work).entryList(QDir::Files | QDir::Hidden), QStringList{"undo_0.wav"});
    }
}

TEST_F(Commands, RenderToANewNameOffersFreeNames)
{
    LoadFile(1.0);
    owner.Select(4800, 9600);
    commands->on_RenderAction();
    ASSERT_NE(owner.dialog, nullptr);
    EXPECT_EQ(owner.dialog->findChild<QLineEdit*>("name")->text(), QStringLiteral("cur_final"));
    EXPECT_EQ(owner.dialog->findChild<QLabel*>("statustext")->text(),
              QStringLiteral("Save the selected area to a new uncompressed wave file."));
    owner.dialog->findChild<QLineEdit*>("name")->setText(QStringLiteral("take"));
    owner.dialog->on_OK_clicked();
    const QString out = owner.defaultFolder;
    EXPECT_EQ(Frames(out + "/take.wav"), 4800);

    BoxRecorder boxes;
    commands->newRendername(QStringLiteral("take"), QString());
    commands->newRendername(QStringLiteral("take"), QString());
    EXPECT_EQ(boxes.titles, (QStringList{"File exists", "File exists"}));
    EXPECT_EQ(boxes.texts, (QStringList{"Use take_0.wav instead ?", "Use take_1.wav instead ?"}));
    EXPECT_EQ(Frames(out + "/take_1.wav"), 4800);

    boxes.answer = QMessageBox::Cancel;
    commands->newRendername(QStringLiteral("take"), QString());
    EXPECT_FALSE(QFile::exists(out + "/take_2.wav"));

    // A file that appears while the question is open is never truncated.
    boxes.texts.clear();
    boxes.answerFor = [&](const QString&) {
        QFile late(out + "/take_2.wav");
        if (!late.exists() && late.open(QIODevice::WriteOnly))
            late.write("someone else's");
        return int(QMessageBox::Ok);
    };
    commands->newRendername(QStringLiteral("take"), QString());
    EXPECT_EQ(boxes.texts, (QStringList{"Use take_2.wav instead ?", "Use take_3.wav instead ?"}));
    EXPECT_EQ(ReadAll(out + "/take_2.wav"), QByteArray("someone else's"));
    EXPECT_EQ(Frames(out + "/take_3.wav"), 4800);

    // Cancel in the name dialog or the mono/stereo question writes nothing; the new files are
    // never loaded.
    commands->newRendername(QString(), QString());
    owner.monoOrStereo = 0;
    commands->newRendername(QStringLiteral("mono"), QString());
    EXPECT_FALSE(QFile::exists(out + "/mono.wav"));
    EXPECT_TRUE(owner.played.isEmpty());

    // A name too long for the file system: one message, nothing left behind.
    owner.monoOrStereo = -1;
    boxes.texts.clear();
    boxes.answerFor = nullptr;
    boxes.answer = QMessageBox::Ok;
    const QStringList before = QDir(out).entryList(QDir::Files);
    commands->newRendername(QString(255, QLatin1Char('n')), QString());
    EXPECT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(QDir(out).entryList(QDir::Files), before);
}

TEST_F(Commands, ShareRendersWithItsLevelChunkIntoTheWorkFolder)
{
    LoadFile(1.0);
    owner.Select(0, 4800);
    const QString path = commands->RenderForShare(work + "/cur_share", 10);
    ASSERT_EQ(path, work + "/cur_share.wav");
    const QByteArray bytes = ReadAll(path);
    EXPECT_EQ(Frames(path), 4800);
    EXPECT_TRUE(bytes.contains("levl"));
    commands->on_ShareAction();  // shares nothing on this desktop, and says nothing
}

TEST_F(Commands, ProbingFillsEveryItem)
{
    LoadFile(1.5, 44100, 1);
    PlaylistItem items[2];
    for (PlaylistItem& i : items)
        ClearPlaylistItem(&i);
    SetPlaylistItemPath(&items[0], cur.toUtf8().constData());
    SetPlaylistItemPath(&items[1], Path("missing.wav").toUtf8().constData());
    EditCommands::ProbeItems(items, 2);
    EXPECT_EQ(items[0].totalFrames, 66150);
    EXPECT_EQ(items[0].sampleRate, 44100);
    EXPECT_EQ(items[0].channels, 1);
    EXPECT_EQ(items[0].partCount, 1);
    EXPECT_GT(items[0].peakBytes, 0);
    EXPECT_EQ(items[1].totalFrames, 0);
    for (PlaylistItem& i : items)
        FreePlaylistItem(&i);
}

}  // namespace

}  // namespace editcommands_test
