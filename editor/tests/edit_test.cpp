// The editor window offscreen, without a live window: its form, actions, shortcuts and menu;
// the work folder; loading files and playlists (newfileselected, as the live window calls it);
// the stacks across reloads; the file tree; the transport's controls; hide and done.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include "appcore.h"
#include "edit.h"
#include "edit_fixture.h"
#include "envelope.h"
#include "envelopetransport.h"
#include "playlistfile.h"

namespace edit_test {

namespace {

using edit_fixture::BoxRecorder;
using edit_fixture::ReadAll;

// A 16-bit WAV of seconds at rate with channels: a quiet ramp.
bool WriteWav(const QString& path, int rate, int channels, double seconds)
{
    return edit_fixture::WriteWav16(
        path, rate, channels, int64_t(rate * seconds), [](int64_t f, int c) {
            return int16_t((f * 7 + c * 1000) % 8000 - 4000);
        });
}

// A scratch data folder (DataRoot) and settings store for each test; the boxes recorded.
class EditWindow : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previousRoot = DataRoot;
        DataRoot = dir.filePath(QStringLiteral("data")) + QLatin1Char('/');
        QDir().mkpath(DataRoot);
        QDir().mkpath(Files());
    }
    void TearDown() override { DataRoot = previousRoot; }
    QString Files() const { return dir.filePath(QStringLiteral("files")); }
    QString File(const QString& name) const { return Files() + QLatin1Char('/') + name; }
    QString Work() const { return DataRoot + QStringLiteral("OrvaShared"); }
    template <typename T> static T* Child(Edit* e, const char* name)
    {
        T* child = e->findChild<T*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    QTemporaryDir dir;
    ScopedSettingsStore settings;
    BoxRecorder boxes;
    QString previousRoot;
};

TEST_F(EditWindow, FormButtonsAndMenus)
{
    Edit e;
    EXPECT_EQ(e.windowTitle(), QStringLiteral("ORVA EDIT"));
    EXPECT_EQ(e.objectName(), QStringLiteral("Edit"));
    EXPECT_EQ(e.size(), QSize(877, 502));
    EXPECT_TRUE(e.windowFlags() & Qt::WindowMaximizeButtonHint);
    // Buttons hidden with their actions; the upload buttons follow switches that are off.
    for (const char* name : {"Share",
                             "createplaylist",
                             "Browse",
                             "toolFile",
                             "toolPublish",
                             "UploadFTP",
                             "UploadAFT",
                             "UploadFT",
                             "UploadDIRA"})
        EXPECT_TRUE(Child<QToolButton>(&e, name)->isHidden()) << name;
    for (const char* name : {"DoneEdit", "Rename", "Render", "Trashcan", "toolEdit"})
        EXPECT_FALSE(Child<QToolButton>(&e, name)->isHidden()) << name;
    EXPECT_FALSE(e.FindAction(QStringLiteral("shareAction"))->isVisible());
    EXPECT_FALSE(e.FindAction(QStringLiteral("ftpAction"))->isVisible());
    e.ShowUploadFtpButton(true);
    EXPECT_FALSE(Child<QToolButton>(&e, "UploadFTP")->isHidden());
    EXPECT_TRUE(e.FindAction(QStringLiteral("ftpAction"))->isVisible());
    // The list pane stays hidden with no model.
    auto* list = Child<QWidget>(&e, "Playlistview");
    EXPECT_TRUE(list->isHidden());
    // The tree: name 200 pixels wide, size and type hidden, date shown.
    auto* tree = Child<QTreeView>(&e, "fileView");
    EXPECT_EQ(tree->columnWidth(0), 200);
    EXPECT_TRUE(tree->isColumnHidden(1));
    EXPECT_TRUE(tree->isColumnHidden(2));
    EXPECT_FALSE(tree->isColumnHidden(3));
    EXPECT_EQ(
        e.Model()->nameFilters(),
        QStringList({QStringLiteral("*.wav"), QStringLiteral("*.bwf"), QStringLiteral("*.opl")}));
    EXPECT_FALSE(e.Model()->nameFilterDisables());
    EXPECT_EQ(e.Model()->rootPath(), QStringLiteral(":"));  // ":/" as the model keeps it

    // Texts and accessible names, also after a change of language.
    e.Retranslate();
    const struct {
        const char* name;
        const char* text;        // a button's text, or null
        const char* accessible;  // its accessible name, or null
    } texts[] = {
        {"DoneEdit", "Done", nullptr},
        {"Render", "Render", nullptr},
        {"toolEdit", "Edit", nullptr},
        {"Trashcan", nullptr, "delete"},
        {"fileView", nullptr, "file list"},
        {"ZoomOut", nullptr, "zoom less"},
        {"ZoomIn", nullptr, "zoom more"},
        {"Rew", nullptr, "rewind"},
        {"Stop", nullptr, "stop"},
        {"Play", nullptr, "play"},
        {"FFwd", nullptr, "fast forward"},
        {"Next", nullptr, "next"},
        {"KickFwd", nullptr, "kick forward"},
        {"SetStart", nullptr, "set start"},
        {"Previous", nullptr, "previous"},
        {"KickBack", nullptr, "kick back"},
        {"SetEnd", nullptr, "set end"},
    };
    for (const auto& t : texts) {
        auto* w = Child<QWidget>(&e, t.name);
        if (t.text != nullptr)
            EXPECT_EQ(qobject_cast<QAbstractButton*>(w)->text(), QLatin1String(t.text)) << t.name;
        if (t.accessible != nullptr)
            EXPECT_EQ(w->accessibleName(), QLatin1String(t.accessible)) << t.name;
    }
    EXPECT_TRUE(Child<QToolButton>(&e, "Share")->isHidden());
    EXPECT_EQ(Child<QPushButton>(&e, "KickFwd")->autoRepeatDelay(), 200);
    EXPECT_FALSE(Child<QPushButton>(&e, "KickFwd")->autoRepeat());
    EXPECT_TRUE(Child<QPushButton>(&e, "Play")->isCheckable());

    // The Edit menu in its order, with shortcuts shown.
    QMenu* menu = Child<QToolButton>(&e, "toolEdit")->menu();
    ASSERT_NE(menu, nullptr);
    QStringList order;
    for (QAction* a : menu->actions())
        order << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    EXPECT_EQ(order.join(QLatin1Char(' ')),
              QStringLiteral("undoAction redoAction - cropAction delAction cutAction copyAction "
                             "insertAction - fadeInAction fadeOutAction - cancelAction"));
    EXPECT_TRUE(menu->toolTipsVisible());
    EXPECT_EQ(e.FindAction(QStringLiteral("fadeInAction"))->text(), QStringLiteral("Fade In"));
    EXPECT_EQ(e.FindAction(QStringLiteral("fadeInAction"))->toolTip(), QStringLiteral("x[/].."));
    EXPECT_EQ(e.FindAction(QStringLiteral("cancelAction"))->toolTip(),
              QStringLiteral("to original file"));
    EXPECT_EQ(e.FindAction(QStringLiteral("diraAction"))->text(), QStringLiteral("Brimel"));
    // Nothing loaded: Undo, Redo, Revert and Insert are hidden; the file actions are off.
    EXPECT_FALSE(e.FindAction(QStringLiteral("undoAction"))->isVisible());
    EXPECT_FALSE(e.FindAction(QStringLiteral("insertAction"))->isVisible());
    EXPECT_FALSE(e.FindAction(QStringLiteral("renderAction"))->isEnabled());
    EXPECT_FALSE(e.FindAction(QStringLiteral("trashcanAction"))->isEnabled());
}

TEST_F(EditWindow, ShortcutsAndTheirButtons)
{
    Edit e;
    const struct {
        const char* action;
        QKeySequence key;
        const char* button;  // the transport button that carries it, or none
    } table[] = {
        {"setStartAction", QKeySequence(Qt::Key_Home), "SetStart"},
        {"setEndAction", QKeySequence(Qt::Key_End), "SetEnd"},
        {"previousAction", QKeySequence(Qt::Key_BracketLeft), "Previous"},
        {"nextAction", QKeySequence(Qt::Key_BracketRight), "Next"},
        {"kickFwdAction", QKeySequence(Qt::Key_Right), "KickFwd"},
        {"kickBackAction", QKeySequence(Qt::Key_Left), "KickBack"},
        {"ffwdAction", QKeySequence(Qt::Key_F), "FFwd"},
        {"rewAction", QKeySequence(Qt::Key_R), "Rew"},
        {"stopAction", QKeySequence(QStringLiteral("Shift+Space")), "Stop"},
        {"playStopAction", QKeySequence(Qt::Key_Space), "Play"},
        {"zoomInAction", QKeySequence(QKeySequence::ZoomIn), "ZoomIn"},
        {"zoomOutAction", QKeySequence(QKeySequence::ZoomOut), "ZoomOut"},
        {"fadeInAction", QKeySequence(Qt::Key_F1), nullptr},
        {"fadeOutAction", QKeySequence(Qt::Key_F4), nullptr},
        {"cutAction", QKeySequence(QKeySequence::Cut), nullptr},
        {"copyAction", QKeySequence(QKeySequence::Copy), nullptr},
        {"insertAction", QKeySequence(QKeySequence::Paste), nullptr},
        {"delAction", QKeySequence(QKeySequence::Delete), nullptr},
        {"cropAction", QKeySequence(QStringLiteral("Ctrl+Del")), nullptr},
        {"undoAction", QKeySequence(QKeySequence::Undo), nullptr},
        {"redoAction", QKeySequence(QKeySequence::Redo), nullptr},
        {"cancelAction", QKeySequence(QKeySequence::Cancel), nullptr},
    };
    for (const auto& row : table) {
        QAction* a = e.FindAction(QLatin1String(row.action));
        ASSERT_NE(a, nullptr) << row.action;
        EXPECT_EQ(a->shortcut(), row.key) << row.action;
        if (row.button == nullptr) {
            EXPECT_TRUE(a->isShortcutVisibleInContextMenu()) << row.action;
            continue;
        }
        auto* button = Child<QPushButton>(&e, row.button);
        EXPECT_TRUE(button->actions().contains(a)) << row.action;
        EXPECT_EQ(button->toolTip(), row.key.toString(QKeySequence::NativeText)) << row.action;
    }
    // Default actions of the tool buttons.
    EXPECT_EQ(Child<QToolButton>(&e, "DoneEdit")->defaultAction(),
              e.FindAction(QStringLiteral("doneAction")));
    EXPECT_EQ(Child<QToolButton>(&e, "Render")->defaultAction(),
              e.FindAction(QStringLiteral("renderAction")));
    EXPECT_EQ(Child<QToolButton>(&e, "Trashcan")->defaultAction()->text(),
              QStringLiteral("Delete file"));
    // The add-file action sits on no control.
    EXPECT_TRUE(e.FindAction(QStringLiteral("addAction"))->associatedWidgets().isEmpty());
}

// With the window shown and active the keys reach the envelope and the transport.
TEST_F(EditWindow, KeysMoveTheCursorAndTheSelection)
{
    const QString a = File(QStringLiteral("a.wav"));
    ASSERT_TRUE(WriteWav(a, 48000, 2, 2.0));
    Edit e;
    e.newfileselected(a, 0);
    ASSERT_EQ(e.ItemCount(), 1);
    e.show();
    e.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
    Envelope* env = Child<Envelope>(&e, "env");
    EXPECT_EQ(env->Total(), 100);
    QTest::keyClick(&e, Qt::Key_Right);
    QTest::keyClick(&e, Qt::Key_Right);
    QTest::keyClick(&e, Qt::Key_Right);
    EXPECT_EQ(env->Cursor(), 3);
    QTest::keyClick(&e, Qt::Key_Home);  // set start
    EXPECT_EQ(env->SelectionStart(), 3);
    QTest::keyClick(&e, Qt::Key_BracketRight);  // next edge: the end
    EXPECT_EQ(env->Cursor(), 100);
    QSignalSpy plays(&e, &Edit::EditPlay);
    QTest::keyClick(&e, Qt::Key_BracketLeft);  // back to the start
    EXPECT_EQ(env->Cursor(), 3);
    QSignalSpy files(&e, &Edit::NewPlayFile);
    QTest::keyClick(&e, Qt::Key_Space);
    // The new start is stored and the file re-opened first; playing follows.
    ASSERT_EQ(files.count(), 1);
    QTRY_COMPARE(plays.count(), 1);
    EXPECT_EQ(plays.at(0).at(0).toLongLong(), 60);
    EXPECT_TRUE(e.Playing());
    // Playing: the command row, the tree, the kick and jump buttons are off, Play is checked.
    EXPECT_FALSE(Child<QWidget>(&e, "controlbuttons")->isEnabled());
    EXPECT_FALSE(Child<QWidget>(&e, "fileView")->isEnabled());
    EXPECT_FALSE(Child<QWidget>(&e, "KickFwd")->isEnabled());
    EXPECT_FALSE(Child<QWidget>(&e, "Next")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(&e, "Play")->isChecked());
    // Playback positions move the cursor and repaint without building the waveform again.
    env->repaint();
    const int builds = env->PathBuilds();
    ASSERT_GT(builds, 0);
    for (int ms = 100; ms <= 1900; ms += 100) {
        e.newPlayingSample(ms);
        env->repaint();
    }
    EXPECT_EQ(env->Cursor(), 95);
    EXPECT_EQ(env->PathBuilds(), builds);
    QSignalSpy stops(&e, &Edit::EditStop);
    QTest::keyClick(&e, Qt::Key_Space);
    EXPECT_EQ(stops.count(), 1);
    EXPECT_FALSE(e.Playing());
    EXPECT_TRUE(Child<QWidget>(&e, "controlbuttons")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(&e, "Play")->isChecked());
    e.hide();
}

// The work folder: only an absolute data folder, no symbolic link, only the stacks' own files
// removed.
TEST_F(EditWindow, WorkFolderKeepsForeignFilesAndRefusesLinks)
{
    ASSERT_TRUE(QDir().mkpath(Work() + QStringLiteral("/sub")));
    const QStringList stale = {QStringLiteral("undo_0.wav"),
                               QStringLiteral("redo_12.wav"),
                               QStringLiteral("copy.wav"),
                               QStringLiteral("temp.wav"),
                               QStringLiteral("temp_3.bin")};
    const QStringList foreign = {QStringLiteral("notes.txt"),
                                 QStringLiteral("undo_x.wav"),
                                 QStringLiteral("copy.wav.bak"),
                                 QStringLiteral("sub/undo_0.wav")};
    for (const QString& name : stale + foreign) {
        QFile f(Work() + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    {
        Edit e;
        EXPECT_EQ(e.WorkFolder(), QDir::cleanPath(Work()));
        EXPECT_TRUE(e.WorkFolderError().isEmpty());
        for (const QString& name : stale)
            EXPECT_FALSE(QFile::exists(Work() + QLatin1Char('/') + name)) << name.toStdString();
        for (const QString& name : foreign)
            EXPECT_TRUE(QFile::exists(Work() + QLatin1Char('/') + name)) << name.toStdString();
        EXPECT_EQ(QFileInfo(Work()).permissions() & 0x0077, 0);  // group and others: nothing
    }
    EXPECT_TRUE(Edit::IsStackFileName(QStringLiteral("undo_7.wav")));
    EXPECT_FALSE(Edit::IsStackFileName(QStringLiteral("Undo_7.wav")));

    // A symbolic link in its place: refused, nothing behind it touched, the commands off.
    const QString target = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(target));
    QFile keep(target + QStringLiteral("/undo_0.wav"));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    ASSERT_TRUE(QDir(Work()).removeRecursively());
    ASSERT_TRUE(QFile::link(target, Work()));
    const QString a = File(QStringLiteral("a.wav"));
    ASSERT_TRUE(WriteWav(a, 48000, 1, 1.0));
    Edit e;
    EXPECT_TRUE(e.WorkFolder().isEmpty());
    EXPECT_TRUE(e.WorkFolderError().contains(QStringLiteral("symbolic link")));
    EXPECT_TRUE(QFile::exists(target + QStringLiteral("/undo_0.wav")));
    e.newfileselected(a, 0);
    const QByteArray before = ReadAll(a);
    Child<Envelope>(&e, "env")->KickSelection(0);
    e.on_CropAction();
    e.on_DelAction();
    EXPECT_EQ(ReadAll(a), before);
    EXPECT_TRUE(QDir(target).entryList(QDir::Files) == QStringList({QStringLiteral("undo_0.wav")}));
    // The message comes once, when the window shows.
    e.show();
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts.at(0).contains(QStringLiteral("symbolic link")));
    e.hide();
}

TEST_F(EditWindow, EmptyDataFolderLeavesTheWorkingDirectoryAlone)
{
    // A folder "OrvaShared" in the working directory with a file in it survives.
    QTemporaryDir cwd;
    ASSERT_TRUE(cwd.isValid());
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(cwd.path()));
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("OrvaShared")));
    QFile sentinel(QStringLiteral("OrvaShared/undo_0.wav"));
    ASSERT_TRUE(sentinel.open(QIODevice::WriteOnly));
    sentinel.close();
    for (const QString& root : {QString(), QStringLiteral("relative/data/")}) {
        DataRoot = root;
        Edit e;
        EXPECT_TRUE(e.WorkFolder().isEmpty());
        EXPECT_FALSE(e.WorkFolderError().isEmpty());
    }
    EXPECT_TRUE(QFile::exists(cwd.filePath(QStringLiteral("OrvaShared/undo_0.wav"))));
    EXPECT_FALSE(QFile::exists(cwd.filePath(QStringLiteral("relative"))));
    QDir::setCurrent(previous);
}

// Loading as the live window answers: a WAV, a playlist written in capitals, and everything
// that loads nothing.
TEST_F(EditWindow, LoadsFilesAndPlaylistsAndRefusesTheRest)
{
    const QString a = File(QStringLiteral("a.wav"));
    const QString b = File(QStringLiteral("b.wav"));
    ASSERT_TRUE(WriteWav(a, 48000, 2, 2.0));
    ASSERT_TRUE(WriteWav(b, 44100, 1, 1.0));
    // A playlist of three entries (b twice), in capitals, with a stored range for the first.
    std::vector<PlaylistItem> entries(3);
    for (int i = 0; i < 3; ++i) {
        ClearPlaylistItem(&entries[size_t(i)]);
        SetPlaylistItemPath(&entries[size_t(i)], (i == 1 ? a : b).toUtf8().constData());
    }
    PlaylistPart part{};
    part.start = 4410;
    part.end = 22050;
    entries[0].parts = &part;
    entries[0].partCount = 1;
    const QString list = File(QStringLiteral("SHOW.OPL"));
    {
        PlaylistFile file;
        ASSERT_TRUE(file.Create(list, 3, entries.data())) << file.error().toStdString();
    }

    Edit e;
    Envelope* env = Child<Envelope>(&e, "env");
    auto* name = Child<QLabel>(&e, "filename");
    e.newfileselected(a, 0);
    EXPECT_EQ(e.ItemCount(), 1);
    EXPECT_EQ(e.FocusPane(), 0);
    EXPECT_EQ(name->text(), QStringLiteral("a"));
    EXPECT_EQ(env->Total(), 100);
    EXPECT_EQ(e.DefaultFolder(), Files());
    EXPECT_TRUE(e.FindAction(QStringLiteral("renderAction"))->isEnabled());

    e.newfileselected(list, 0);
    ASSERT_EQ(e.ItemCount(), 3);
    ASSERT_NE(e.OpenPlaylist(), nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("SHOW"));
    // Item 0 shows its stored range (whole columns of 882 samples); each item owns its parts.
    EXPECT_EQ(env->Total(), 50);
    EXPECT_EQ(env->SelectionStart(), 5);
    EXPECT_EQ(env->SelectionEnd(), 25);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(e.Items()[i].parts, nullptr);
        EXPECT_NE(e.Items()[i].parts, e.OpenPlaylist()->items[i].parts);
    }
    // Entry 2 of the list, and an entry past the end takes the last one.
    e.newfileselected(list, 1);
    EXPECT_EQ(env->Total(), 100);
    e.newfileselected(list, 7);
    EXPECT_EQ(e.CurrentIndex(), 2);

    // Nothing loads: the live window's failure names, a folder, a non-WAV, an empty or broken
    // playlist, a path that does not fit. The envelope lets go and the commands have nothing.
    ASSERT_TRUE(QDir().mkpath(File(QStringLiteral("x.wav"))));
    QFile text(File(QStringLiteral("text.wav")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a wave file");
    text.close();
    QFile empty(File(QStringLiteral("empty.opl")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    {
        std::vector<PlaylistItem> one(1);
        ClearPlaylistItem(&one[0]);
        SetPlaylistItemPath(&one[0], File(QStringLiteral("gone.wav")).toUtf8().constData());
        PlaylistFile file;
        ASSERT_TRUE(file.Create(File(QStringLiteral("missing.opl")), 1, one.data()));
    }
    const QString longPath =
        QLatin1Char('/') + QString(4091, QLatin1Char('a')) + QStringLiteral(".wav");  // 4096 bytes
    for (const QString& path : {QStringLiteral("nonexistentfile.wav"),
                                QStringLiteral("nonextistentfile.wav"),
                                File(QStringLiteral("x.wav")),
                                File(QStringLiteral("empty.opl")),
                                File(QStringLiteral("missing.opl")),
                                longPath,
                                QString()}) {
        e.newfileselected(a, 0);
        ASSERT_EQ(e.ItemCount(), 1);
        e.newfileselected(path, 0);
        EXPECT_EQ(e.ItemCount(), 0) << path.toStdString();
        EXPECT_EQ(e.FocusPane(), -1);
        EXPECT_EQ(env->Total(), 0);
        EXPECT_TRUE(name->text().isEmpty());
        EXPECT_FALSE(e.FindAction(QStringLiteral("renderAction"))->isEnabled());
        e.on_DelAction();
        e.on_Rew_clicked();
        e.on_FFwd_clicked();
        e.on_ZoomIn_pressed();
        e.on_KickFwd_clicked();
        EXPECT_FALSE(e.Playing());
    }
    EXPECT_TRUE(boxes.texts.isEmpty());
    // A file that is no WAV loads as an empty item: nothing drawn, nothing written.
    const QByteArray textBytes = ReadAll(text.fileName());
    e.newfileselected(text.fileName(), 0);
    EXPECT_EQ(env->Total(), 0);
    e.on_Play_pressed();
    EXPECT_FALSE(e.Playing());
    EXPECT_EQ(ReadAll(text.fileName()), textBytes);
}

// Loading shows the stored selection and writes nothing; the same file again keeps the stacks
// and the cursor, another file clears undo and redo but keeps the clipboard.
TEST_F(EditWindow, ReloadKeepsTheStacksAnotherFileClearsThem)
{
    const QString a = File(QStringLiteral("a.wav"));
    const QString b = File(QStringLiteral("b.wav"));
    ASSERT_TRUE(WriteWav(a, 48000, 2, 2.0));
    ASSERT_TRUE(WriteWav(b, 48000, 1, 2.0));
    Edit e;
    QSignalSpy files(&e, &Edit::NewPlayFile);
    Envelope* env = Child<Envelope>(&e, "env");
    e.newfileselected(a, 0);  // the first parse appends the level chunk
    const QByteArray once = ReadAll(a);
    e.newfileselected(a, 0);
    EXPECT_EQ(ReadAll(a), once);
    EXPECT_EQ(files.count(), 0);
    EXPECT_EQ(e.Commands()->undo.Depth(), 1);

    // Select 0.4 s to 1.0 s, copy it, delete it: the editor asks for the file again.
    env->SetCursorMs(400);
    e.on_SetStart_clicked();
    env->SetCursorMs(1000);
    e.on_SetEnd_clicked();
    e.on_CopyAction();
    EXPECT_EQ(e.Commands()->clipboard.Depth(), 1);
    env->SetCursorMs(600);
    e.on_DelAction();
    ASSERT_EQ(e.Commands()->undo.Depth(), 2);
    ASSERT_FALSE(files.isEmpty());
    EXPECT_EQ(files.last().at(0).toString(), a);
    EXPECT_EQ(e.StoredPosition(), 600);
    // The live window's answer: the same file, so the stacks and the cursor stay.
    e.newfileselected(a, 0);
    EXPECT_EQ(e.Commands()->undo.Depth(), 2);
    EXPECT_EQ(env->Cursor(), 30);
    EXPECT_EQ(env->Total(), 70);
    EXPECT_TRUE(e.FindAction(QStringLiteral("undoAction"))->isVisible());
    EXPECT_EQ(e.FindAction(QStringLiteral("undoAction"))->text(), QStringLiteral("Undo (1)"));
    e.on_UndoAction();
    e.newfileselected(a, 0);
    EXPECT_EQ(env->Total(), 100);
    EXPECT_EQ(e.Commands()->redo.Depth(), 1);

    // Another file: undo holds only it, redo is empty, the clipboard stays.
    e.newfileselected(b, 0);
    EXPECT_EQ(e.Commands()->undo.Depth(), 1);
    EXPECT_EQ(e.Commands()->redo.Depth(), 0);
    EXPECT_EQ(e.Commands()->clipboard.Depth(), 1);
    EXPECT_FALSE(e.FindAction(QStringLiteral("redoAction"))->isVisible());
    EXPECT_TRUE(e.FindAction(QStringLiteral("insertAction"))->isVisible());
    EXPECT_EQ(env->Cursor(), 0);
    // A file the live window takes while the editor plays ends the editor's playing.
    e.on_Play_pressed();
    ASSERT_TRUE(e.Playing());
    e.newfileselected(a, 0);
    EXPECT_FALSE(e.Playing());
    EXPECT_TRUE(Child<QWidget>(&e, "controlbuttons")->isEnabled());

    // While a render runs (it lets events through), closing the window is refused and a load
    // waits for its end.
    e.show();
    QSignalSpy hides(&e, &Edit::hideme);
    bool busy = false;
    QTimer::singleShot(0, &e, [&] {
        busy = e.Commands()->Busy();
        e.close();
        e.newfileselected(b, 0);
    });
    e.on_CopyAction();
    EXPECT_TRUE(busy);
    EXPECT_TRUE(e.isVisible());
    EXPECT_EQ(hides.count(), 0);
    EXPECT_EQ(e.CurrentPath(), a);
    QTRY_COMPARE(e.CurrentPath(), b);
    e.hide();
}

// A drag on the window's envelope: the view follows every move, the file is written once at the
// release, and the live window is asked once to re-open it.
TEST_F(EditWindow, DragStoresOnceAtTheRelease)
{
    const QString a = File(QStringLiteral("a.wav"));
    ASSERT_TRUE(WriteWav(a, 48000, 1, 2.0));
    Edit e;
    e.newfileselected(a, 0);
    e.resize(877, 502);
    e.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
    Envelope* env = Child<Envelope>(&e, "env");
    const QByteArray before = ReadAll(a);
    QSignalSpy files(&e, &Edit::NewPlayFile);
    const int y = env->height() / 2;
    QTest::mousePress(env, Qt::LeftButton, Qt::NoModifier, QPoint(60, y));
    for (int x = 70; x <= 200; x += 10) {
        QMouseEvent move(
            QEvent::MouseMove, QPoint(x, y), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(env, &move);
    }
    EXPECT_GT(env->SelectionEnd(), env->SelectionStart());
    EXPECT_EQ(files.count(), 0);
    EXPECT_EQ(ReadAll(a), before);
    QTest::mouseRelease(env, Qt::LeftButton, Qt::NoModifier, QPoint(200, y));
    ASSERT_EQ(files.count(), 1);
    EXPECT_TRUE(files.at(0).at(0).toString().isEmpty());
    EXPECT_NE(ReadAll(a), before);
    // The stored range reads back from the file.
    const int start = env->SelectionStart(), end = env->SelectionEnd();
    e.newfileselected(a, 0);
    EXPECT_EQ(env->SelectionStart(), start);
    EXPECT_EQ(env->SelectionEnd(), end);
    e.hide();
}

TEST_F(EditWindow, FileTreeShowsTheFolderAndLoadsWhatIsClicked)
{
    const QString a = File(QStringLiteral("a.wav"));
    ASSERT_TRUE(WriteWav(a, 48000, 1, 1.0));
    QFile other(File(QStringLiteral("notes.txt")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    ASSERT_TRUE(QDir().mkpath(File(QStringLiteral("folder"))));
    Edit e;
    auto* tree = Child<QTreeView>(&e, "fileView");
    // A folder: the tree shows it, the current path becomes it.
    e.SetDefaultFolder(Files());
    EXPECT_EQ(e.DefaultFolder(), Files());
    EXPECT_EQ(e.CurrentPath(), Files());
    EXPECT_EQ(e.Model()->filePath(tree->rootIndex()), Files());
    QTRY_COMPARE(e.Model()->rowCount(tree->rootIndex()), 1);  // only a.wav
    const QModelIndex row = e.Model()->index(0, 0, tree->rootIndex());
    EXPECT_EQ(e.Model()->filePath(row), a);
    EXPECT_EQ(e.Model()->data(row, Qt::EditRole).toString(), QStringLiteral("a"));

    QSignalSpy files(&e, &Edit::NewPlayFile);
    e.on_fileView_clicked(QModelIndex());
    e.on_fileView_doubleClicked(QModelIndex());
    EXPECT_EQ(files.count(), 0);
    e.on_fileView_clicked(row);
    ASSERT_EQ(files.count(), 1);
    EXPECT_EQ(files.at(0).at(0).toString(), a);
    e.newfileselected(a, 0);
    e.on_Play_pressed();
    e.on_fileView_clicked(row);  // while playing a click loads nothing
    EXPECT_EQ(files.count(), 1);
    e.on_fileView_doubleClicked(row);  // a double click does
    EXPECT_EQ(files.count(), 2);
    e.on_Stop_pressed();

    // A file names its folder and is loaded; an empty path is the music folder.
    Edit f;
    f.SetDefaultFolder(a);
    EXPECT_EQ(f.DefaultFolder(), Files());
    EXPECT_EQ(f.ItemCount(), 1);
    f.SetDefaultFolder(QString());
    EXPECT_EQ(f.DefaultFolder(), QStandardPaths::writableLocation(QStandardPaths::MusicLocation));
}

// Hide and Done: the geometry stored, playback stopped, the live window told, deletion asked.
TEST_F(EditWindow, HideStoresGeometryStopsAndAsksToBeDeleted)
{
    const QString a = File(QStringLiteral("a.wav"));
    ASSERT_TRUE(WriteWav(a, 48000, 1, 2.0));
    Edit e;
    e.newfileselected(a, 0);
    e.show();
    e.setGeometry(QRect(30, 40, 640, 420));
    e.on_Play_pressed();
    ASSERT_TRUE(e.Playing());
    QSignalSpy shows(&e, &Edit::EditShow);
    QSignalSpy stops(&e, &Edit::EditStop);
    QSignalSpy hides(&e, &Edit::hideme);
    int reached = 0;
    QObject::connect(&e, &Edit::EditShow, &e, [&reached] { ++reached; });
    e.on_DoneAction();
    EXPECT_FALSE(e.Playing());
    EXPECT_EQ(stops.count(), 1);
    ASSERT_GE(shows.count(), 1);
    EXPECT_EQ(shows.last().at(0).toLongLong(), -1);
    EXPECT_EQ(hides.count(), 1);
    EXPECT_EQ(SettingsStore->value(QStringLiteral("Geometry/Editor")).toRect(),
              QRect(30, 40, 640, 420));
    EXPECT_TRUE(SettingsStore->contains(QStringLiteral("Geometry/CSplitter")));
    EXPECT_TRUE(SettingsStore->contains(QStringLiteral("Geometry/AVSplitter")));
    // EditShow has no receivers any more; the hide that follows asks nothing again.
    const int before = reached;
    emit e.EditShow(5);
    EXPECT_EQ(reached, before);
    e.hide();
    EXPECT_EQ(hides.count(), 1);

    // A new window takes the stored geometry.
    Edit again;
    again.show();
    EXPECT_EQ(again.geometry(), QRect(30, 40, 640, 420));
    QSignalSpy hidden(&again, &Edit::hideme);
    again.hide();
    EXPECT_EQ(hidden.count(), 1);
}

}  // namespace

}  // namespace edit_test
