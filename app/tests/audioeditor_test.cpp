// The audio editor in the main window, offscreen, with the real live window and CLiveLib: made
// and wired by AddEditor, deleted by its hideme, made again with its geometry; a new live window
// wires the existing editor; files load round the loop through the live window's NewPlayName and
// CLiveLib's NewPlayFileEditor, keeping the stacks for the same file and clearing them for
// another.
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <set>
#include <tuple>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "appcore.h"
#include "backends/null/nullaudio.h"
#include "clivelib.h"
#include "clivelib_files.h"
#include "edit.h"
#include "envelope.h"
#include "envelopepane.h"
#include "livewindow.h"
#include "mainwindow.h"
#include "options.h"
#include "tone.h"
#include "windowhelpers.h"

namespace audioeditor_test {

namespace {

using Row = std::tuple<QString, QString, QString, QString, int>;

bool WriteTone(const QString& path, int rate, int frames)
{
    std::vector<int16_t> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[size_t(i)] = int16_t((i * 37) % 12000 - 6000);
    return WriteWav16(QFile::encodeName(path).toStdString(), samples, rate, 1);
}

class AudioEditor : public testing::Test {
protected:
    void SetUp() override
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Halvorn"));
        QCoreApplication::setApplicationName(QStringLiteral("Orvacast-VK"));
        InstallLocation = kInstallDefault;
        QSettings().clear();
        QSettings().sync();
        MainWindow::liveWindowFactory = nullptr;
        previous = SetMessageBoxHook([this](QMessageBox* box) {
            boxes << box->windowTitle();
            return int(QMessageBox::Ok);
        });
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override { SetMessageBoxHook(previous); }

    // The rows that touch the editor, as Connections() lists them.
    static std::set<Row> EditorRows(const MainWindow& w)
    {
        std::set<Row> rows;
        for (const MainWindow::Wiring& c : w.Connections()) {
            if (c.sender != QLatin1String("audio editor") &&
                c.receiver != QLatin1String("audio editor"))
                continue;
            EXPECT_TRUE(c.made) << c.signal.toStdString();
            rows.insert({c.sender, c.signal, c.receiver, c.slot, int(c.type)});
        }
        return rows;
    }

    QTemporaryDir dir;
    QStringList boxes;
    MessageBoxHook previous;
};

constexpr int A = Qt::AutoConnection;
constexpr int D = Qt::DirectConnection;
constexpr int Q = Qt::QueuedConnection;
const QString kEditor = QStringLiteral("audio editor");
const QString kLive = QStringLiteral("live window");
const QString kHost = QStringLiteral("CLiveLib");
const QString kMain = QStringLiteral("main window");

TEST_F(AudioEditor, AddEditorMakesWiresAndHidingDeletes)
{
    MainWindow w;
    EXPECT_TRUE(EditorRows(w).empty());
    EXPECT_FALSE(w.ui->actionAudio_Editor->isVisible());
    w.AddEditor();
    auto* edit = qobject_cast<Edit*>(w.audioEditor);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->parent(), &w);
    EXPECT_TRUE(edit->isVisible());
    // Upload switches off: their buttons stay hidden.
    EXPECT_TRUE(edit->findChild<QWidget*>(QStringLiteral("UploadFTP"))->isHidden());
    const std::set<Row> expected = {
        {kEditor, "EditShow(qlonglong)", kHost, "PlayShow(qlonglong)", A},
        {kEditor, "EditPlay(qlonglong)", kLive, "StartEditPlay(qlonglong)", A},
        {kEditor, "EditStop()", kLive, "StopPlay()", A},
        {kLive, "StopEditPlay()", kEditor, "EditStopped()", A},
        {kLive, "DisableEditWindow()", kEditor, "DisableEditWindow()", A},
        {kEditor, "NewPlaylistStart(int)", kHost, "NewPlaylistStart(int)", D},
        {kEditor, "NewPlayFile(QString)", kLive, "NewPlayName(QString)", Q},
        {kEditor, "OpenDIRA(QString,int)", kMain, "OpenDIRA(QString,int)", A},
        {kEditor, "OpenFTP(QString,int)", kMain, "OpenFTP(QString,int)", A},
        {kEditor, "OpenAFT(QString,int)", kMain, "OpenAFT(QString,int)", A},
        {kEditor, "OpenFT(QString,bool)", kMain, "OpenFT(QString,bool)", A},
        {kHost, "newPlayingSample(int)", kEditor, "newPlayingSample(int)", A},
        {kEditor, "ChooseNewFile()", kMain, "FileForPlaying()", A},
        {kEditor,
         "ChooseFile(const QObject*,const char*,QString,QString,QString,int)",
         kMain,
         "ChooseFile(const QObject*,const char*,QString,QString,QString,int)",
         A},
        {kEditor, "hideme()", kMain, "HideEditor()", Q},
        {kHost, "NewPlayFileEditor(QString,int)", kEditor, "newfileselected(QString,int)", A},
        {kHost, "PlayListFileNrUpdated(int)", kEditor, "PlayListFileNrUpdated(int)", A},
    };
    EXPECT_EQ(EditorRows(w), expected);
    // The fade type comes with the window and with every change of the settings.
    EXPECT_EQ(edit->Commands()->FadeType(), w.options->fadeType);
    w.options->fadeType = 2;
    w.ApplyOptions();
    EXPECT_EQ(edit->Commands()->FadeType(), 2);
    // A second AddEditor only shows the same window.
    edit->hide();
    w.AddEditor();
    EXPECT_EQ(w.audioEditor, edit);

    // Done: the editor goes (queued), and with it its rows. (The size is above the window's least
    // width with every button of its bar shown.)
    edit->setGeometry(QRect(30, 40, 700, 420));
    QPointer<Edit> gone(edit);
    edit->on_DoneAction();
    QTRY_VERIFY(gone.isNull());
    EXPECT_EQ(w.audioEditor, nullptr);
    EXPECT_TRUE(EditorRows(w).empty());

    // Made again, where it was.
    w.AddEditor();
    ASSERT_NE(w.audioEditor, nullptr);
    EXPECT_EQ(w.audioEditor->geometry(), QRect(30, 40, 700, 420));
    EXPECT_EQ(EditorRows(w), expected);

    // A new live window wires the editor that exists (its own rows replace the old live
    // window's).
    w.CreateLiveWindow(false);
    const std::set<Row> now = EditorRows(w);
    for (const Row& row :
         {Row{kEditor, "EditPlay(qlonglong)", kLive, "StartEditPlay(qlonglong)", A},
          Row{kEditor, "EditStop()", kLive, "StopPlay()", A},
          Row{kLive, "StopEditPlay()", kEditor, "EditStopped()", A},
          Row{kLive, "DisableEditWindow()", kEditor, "DisableEditWindow()", A},
          Row{kEditor, "NewPlayFile(QString)", kLive, "NewPlayName(QString)", Q}})
        EXPECT_EQ(now.count(row), 1u) << std::get<1>(row).toStdString();
    w.HideEditor();
    EXPECT_EQ(w.audioEditor, nullptr);
    EXPECT_TRUE(EditorRows(w).empty());
}

// The editor opens on the settings' recording folder, also before anything was recorded (the
// live engine's own record folder is still empty then), and follows a change of it.
TEST_F(AudioEditor, OpensOnTheSettingsRecordingFolder)
{
    MainWindow w;
    const QString folder = dir.filePath(QStringLiteral("recordings"));
    const QString later = dir.filePath(QStringLiteral("later"));
    ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(later));
    w.options->recordingFolder = folder;
    ASSERT_NE(liveLib, nullptr);
    ASSERT_TRUE(liveLib->recordingFolder.isEmpty());
    w.AddEditor();
    auto* edit = qobject_cast<Edit*>(w.audioEditor);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(QDir(edit->DefaultFolder()), QDir(folder));
    w.options->recordingFolder = later;
    w.ApplyOptions();
    EXPECT_EQ(QDir(edit->DefaultFolder()), QDir(later));
    w.HideEditor();
}

// Loads go round the live window: the editor asks, the live window opens the file and answers.
TEST_F(AudioEditor, FilesLoadThroughTheLiveWindow)
{
    const QString a = dir.filePath(QStringLiteral("a.wav"));
    const QString b = dir.filePath(QStringLiteral("b.wav"));
    ASSERT_TRUE(WriteTone(a, 48000, 96000));
    ASSERT_TRUE(WriteTone(b, 48000, 48000));
    MainWindow w;
    w.AddEditor();
    auto* edit = qobject_cast<Edit*>(w.audioEditor);
    ASSERT_NE(edit, nullptr);
    auto* env = edit->findChild<Envelope*>(QStringLiteral("env"));
    ASSERT_NE(env, nullptr);
    emit edit->NewPlayFile(a);
    QTRY_COMPARE(edit->ItemCount(), 1);
    EXPECT_EQ(liveLib->playFilePath, a);
    EXPECT_EQ(edit->CurrentPath(), a);
    EXPECT_EQ(env->Total(), 100);

    // An edit: the live window re-opens the file and the editor keeps its stacks.
    env->SetCursorMs(400);
    edit->on_SetStart_clicked();
    env->SetCursorMs(1000);
    edit->on_SetEnd_clicked();
    edit->on_CopyAction();
    edit->on_DelAction();
    QTRY_COMPARE(env->Total(), 70);
    EXPECT_EQ(edit->Commands()->undo.Depth(), 2);
    EXPECT_EQ(liveLib->playFilePath, a);

    // Another file: undo and redo are cleared, the clipboard stays.
    emit edit->NewPlayFile(b);
    QTRY_COMPARE(edit->CurrentPath(), b);
    EXPECT_EQ(env->Total(), 50);
    EXPECT_EQ(edit->Commands()->undo.Depth(), 1);
    EXPECT_EQ(edit->Commands()->clipboard.Depth(), 1);

    // Files the live window cannot open (a rate it refuses, a file that is gone): it says so
    // and the editor is left empty.
    const QString slow = dir.filePath(QStringLiteral("rate49.wav"));
    ASSERT_TRUE(WriteTone(slow, 49, 490));
    const QByteArray slowBytes = [&] {
        QFile f(slow);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    for (const QString& bad : {slow, dir.filePath(QStringLiteral("gone.wav"))}) {
        emit edit->NewPlayFile(a);
        QTRY_COMPARE(edit->CurrentPath(), a);
        ASSERT_EQ(edit->ItemCount(), 1);
        boxes.clear();
        emit edit->NewPlayFile(bad);
        QTRY_COMPARE(edit->ItemCount(), 0);
        EXPECT_EQ(env->Total(), 0);
        EXPECT_EQ(boxes.size(), 1);
    }
    QFile f(slow);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), slowBytes);
}

// The play calls the live window makes for the editor, recorded; files open for real.
std::vector<std::pair<int, bool>> g_playCalls;

int RecordPlay(CLiveLib*, int position, bool onlyThisEntry)
{
    g_playCalls.push_back({position, onlyThisEntry});
    return 0;
}

// An open is recorded as position kOpened.
constexpr int kOpened = -100;

int RecordOpen(CLiveLib* lib, const QString& path)
{
    g_playCalls.push_back({kOpened, path.isEmpty()});
    return OpenPlayFileCall(lib, path);
}

const FileCalls* RecordingPlayCalls()
{
    static FileCalls calls = [] {
        FileCalls c = *RecorderFileCalls();
        c.startStopPlay = RecordPlay;
        c.openPlayFile = RecordOpen;
        return c;
    }();
    return &calls;
}

// Play from the cursor through the live window; a selection stored while playing re-opens the
// file, which ends the playback, and the editor hears it.
TEST_F(AudioEditor, PlaysFromTheCursorAndAStoreEndsPlaying)
{
    const QString a = dir.filePath(QStringLiteral("a.wav"));
    ASSERT_TRUE(WriteTone(a, 48000, 480000));
    MainWindow w;
    liveLib->SetFileCalls(RecordingPlayCalls());
    g_playCalls.clear();
    w.AddEditor();
    auto* edit = qobject_cast<Edit*>(w.audioEditor);
    ASSERT_NE(edit, nullptr);
    auto* env = edit->findChild<Envelope*>(QStringLiteral("env"));
    emit edit->NewPlayFile(a);
    QTRY_COMPARE(edit->ItemCount(), 1);

    env->SetCursorMs(2000);
    g_playCalls.clear();
    edit->on_Play_pressed();
    ASSERT_EQ(g_playCalls.size(), 1u);
    EXPECT_EQ(g_playCalls[0], std::make_pair(2000, true));
    EXPECT_TRUE(edit->Playing());
    // The player's position moves the cursor.
    emit liveLib->newPlayingSample(3000);
    EXPECT_EQ(env->Cursor(), 150);
    // Stop, and Stop again toggles between where playing started and where it stopped.
    edit->on_Stop_pressed();
    EXPECT_FALSE(edit->Playing());
    EXPECT_EQ(g_playCalls.back(), std::make_pair(-2, false));
    edit->on_Stop_pressed();
    EXPECT_EQ(env->Cursor(), 100);
    edit->on_Stop_pressed();
    EXPECT_EQ(env->Cursor(), 150);

    // Rewind and fast forward play 2 s before and after the cursor.
    edit->on_Rew_clicked();
    EXPECT_EQ(g_playCalls.back(), std::make_pair(1000, true));
    edit->on_Stop_pressed();
    edit->on_FFwd_clicked();
    EXPECT_EQ(g_playCalls.back(), std::make_pair(5000, true));
    edit->on_Stop_pressed();

    // While playing, the start edge kicked: once stored, playing ends before the live window
    // re-opens the file, and the live window reports the end.
    env->JumpEdge(0);
    edit->on_Play_pressed();
    ASSERT_TRUE(edit->Playing());
    QSignalSpy ended(w.liveWindow, &LiveBase::StopEditPlay);
    const size_t calls = g_playCalls.size();
    edit->on_KickFwd_clicked();
    EXPECT_TRUE(edit->Playing());  // the kick waits to settle
    QTRY_VERIFY(!edit->Playing());
    EXPECT_EQ(ended.count(), 1);
    // The stop, then the re-open (queued).
    QTRY_COMPARE(g_playCalls.size(), calls + 2);
    EXPECT_EQ(g_playCalls[calls], std::make_pair(-2, false));
    EXPECT_EQ(g_playCalls[calls + 1], std::make_pair(kOpened, true));
    EXPECT_EQ(liveLib->playFilePath, a);
    // An edit while playing ends it the same way.
    env->SetCursorMs(4000);
    edit->on_SetEnd_clicked();
    env->JumpEdge(0);
    edit->on_Play_pressed();  // after the new end is stored
    QTRY_VERIFY(edit->Playing());
    edit->on_DelAction();
    EXPECT_FALSE(edit->Playing());
    EXPECT_EQ(ended.count(), 2);
    EXPECT_EQ(edit->Commands()->undo.Depth(), 2);
    QTRY_COMPARE(env->Total(), 500 - 200 + 1);

    // Play right after a kick: the kick is stored and the file re-opened before playing starts,
    // so the re-open does not end it.
    env->JumpEdge(0);
    edit->on_KickFwd_clicked();
    ASSERT_TRUE(edit->Pane()->Store()->Pending());
    g_playCalls.clear();
    edit->on_Play_pressed();
    EXPECT_FALSE(edit->Pane()->Store()->Pending());
    QTRY_VERIFY(edit->Playing());
    ASSERT_EQ(g_playCalls.size(), 2u);
    EXPECT_EQ(g_playCalls[0], std::make_pair(kOpened, true));
    EXPECT_EQ(g_playCalls[1].second, true);
    QTest::qWait(50);
    EXPECT_TRUE(edit->Playing());
    EXPECT_EQ(g_playCalls.size(), 2u);
    edit->on_Stop_pressed();
}

// Real playback on the stepped test device: Play with the cursor at 2 s plays the file from frame
// 96000 (the played samples correlate with the source there, within one device block), and the
// player's position moves the editor's cursor.
TEST_F(AudioEditor, PlaysTheFileFromTheCursorOnTheTestDevice)
{
    const QString a = dir.filePath(QStringLiteral("noise.wav"));
    const int frames = 10 * 48000;
    std::vector<int16_t> source(static_cast<size_t>(frames));
    uint32_t seed = 7;
    for (int16_t& v : source) {
        seed = seed * 1664525u + 1013904223u;
        v = int16_t(int32_t(seed >> 16) - 32768) / 4;
    }
    ASSERT_TRUE(WriteWav16(QFile::encodeName(a).toStdString(), source, 48000, 1));
    MainWindow w;
    NullAudioConfig device;
    device.stepped = true;
    liveLib->UseTestAudio(&device);
    liveLib->NewAudioIO(
        QStringLiteral("Off"), OrvaAudioDevice(true), OrvaAudioDevice(true), 0, 0, -10);
    w.AddEditor();
    auto* edit = qobject_cast<Edit*>(w.audioEditor);
    ASSERT_NE(edit, nullptr);
    auto* env = edit->findChild<Envelope*>(QStringLiteral("env"));
    emit edit->NewPlayFile(a);
    QTRY_COMPARE(edit->ItemCount(), 1);

    env->SetCursorMs(2000);
    edit->on_Play_pressed();
    ASSERT_TRUE(edit->Playing());
    NullAudioDevice* out = liveLib->TestAudioDevice();
    ASSERT_NE(out, nullptr);
    out->TakeCapture();
    out->Step(40);
    const std::vector<uint8_t> bytes = out->TakeCapture();
    const int width = liveLib->outputFormat.sampleSize() / 8;
    const int channels = liveLib->outputFormat.channelCount();
    ASSERT_EQ(liveLib->outputFormat.sampleRate(), 48000);
    std::vector<double> played;  // channel 0
    for (size_t i = 0; i + size_t(width * channels) <= bytes.size();
         i += size_t(width * channels)) {
        int32_t v = 0;
        for (int b = 0; b < width; ++b)
            v |= int32_t(bytes[i + size_t(b)]) << (8 * (b + 4 - width));
        played.push_back(double(v));
    }
    // From the first sound on, the best match with the source lies at frame 96000, within a block.
    const auto first = std::find_if(played.begin(), played.end(), [](double v) { return v != 0; });
    ASSERT_NE(first, played.end());
    const std::vector<double> heard(first, played.end());
    const int window = 2400;
    ASSERT_GT(int(heard.size()), window);
    const int block = out->OutputBlockBytes() / (width * channels);
    int bestLag = 0;
    double best = -1;
    for (int lag = -block; lag <= block; ++lag) {
        double xy = 0, xx = 0, yy = 0;
        for (int k = 0; k < window; ++k) {
            const double x = heard[size_t(k)];
            const double y = source[size_t(96000 + lag + k)];
            xy += x * y;
            xx += x * x;
            yy += y * y;
        }
        const double r = xy / std::sqrt(xx * yy);
        if (r > best) {
            best = r;
            bestLag = lag;
        }
    }
    EXPECT_GT(best, 0.99) << "lag " << bestLag;
    EXPECT_LE(std::abs(bestLag), block);
    // The player's position moves the cursor.
    liveLib->myplayTimer();
    QTRY_VERIFY(env->Cursor() > 100);
    edit->on_Stop_pressed();
    EXPECT_FALSE(edit->Playing());
}

}  // namespace

}  // namespace audioeditor_test
