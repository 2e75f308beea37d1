// The editor's file tree and file management offscreen, in a throw-away folder tree with sentinel
// files above and beside the shown folder (compared by content and modification time after every
// test): the tree's rows and video mark; names typed in the tree; the rename command; the
// playlists that follow a rename (python3's configparser reads the rewritten ones); delete with
// the question about the playlists that list a file; create playlist; the default folder; damaged
// playlists and awkward file names. sox makes the WAV files, the recorder a BWF.
#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include "appcore.h"
#include "choosename.h"
#include "edit.h"
#include "edit_fixture.h"
#include "peer_runner.h"
#include "playlistfile.h"
#include "recordfile_core.h"
#include "scratch_home.h"

namespace filetree_test {

namespace {

using edit_fixture::BoxRecorder;
using edit_fixture::ReadAll;

// A bound for the tree's folder reader; reached only when something is broken.
constexpr int kWaitMs = 20000;
constexpr int kOk = 0x00000400;      // QMessageBox::Ok
constexpr int kCancel = 0x00400000;  // QMessageBox::Cancel

// One short WAV made by sox, copied wherever a test needs a recording.
const QByteArray& SoxWav()
{
    static const QByteArray bytes = [] {
        ScratchDir dir("filetree-sox");
        std::string log;
        if (!RunToExit(dir,
                       {"sox",
                        "-n",
                        "-r",
                        "8000",
                        "-c",
                        "1",
                        "-b",
                        "16",
                        dir.File("t.wav"),
                        "synth",
                        "0.3",
                        "sine",
                        "440"},
                       &log))
            return QByteArray();
        return ReadAll(QString::fromStdString(dir.File("t.wav")));
    }();
    return bytes;
}

// A 3 s Broadcast Wave file as the live recorder writes it.
QByteArray RecordedBwf()
{
    static const QByteArray bytes = [] {
        QTemporaryDir dir;
        struct Name {
            QByteArray path;
            static bool Give(void* user, int32_t, char* out, size_t capacity)
            {
                const QByteArray& p = static_cast<Name*>(user)->path;
                if (size_t(p.size()) >= capacity)
                    return false;
                std::memcpy(out, p.constData(), size_t(p.size()) + 1);
                return true;
            }
        } name{QFile::encodeName(dir.filePath(QStringLiteral("rec.bwf")))};
        RecordWriter writer(&Name::Give, &name, 1);
        if (writer.WriteHeader({1, 8000, 16}) != kRecordOk)
            return QByteArray();
        std::vector<int32_t> block(400);
        for (int b = 0; b < 60; ++b) {
            for (size_t i = 0; i < block.size(); ++i)
                block[i] = int32_t((i * 97 + size_t(b)) % 4000) << 16;
            writer.WriteAudio(block.data(), int32_t(block.size()), 1);
            writer.WritePending();
        }
        return writer.Finish() == 1 ? ReadAll(dir.filePath(QStringLiteral("rec.bwf")))
                                    : QByteArray();
    }();
    return bytes;
}

template <typename T> T* Child(QObject* parent, const char* name)
{
    T* child = parent->findChild<T*>(QLatin1String(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

QLineEdit* NameField(ChooseName* dialog)
{
    return Child<QLineEdit>(dialog, "name");
}

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A playlist of files (full paths) as the editor writes it: each item whole, as one part.
bool Playlist(const QString& path, const QStringList& files)
{
    std::vector<PlaylistItem> items(size_t(files.size()));
    std::vector<PlaylistPart> parts(size_t(files.size()));
    for (int i = 0; i < files.size(); ++i) {
        PlaylistItem& item = items[size_t(i)];
        ClearPlaylistItem(&item);
        SetPlaylistItemPath(&item, QFile::encodeName(files[i]).constData());
        // sox's WAV: 0.3 s at 8 kHz; the recorder's BWF: 3 s.
        item.totalFrames = files[i].endsWith(QLatin1String(".bwf")) ? 24000 : 2400;
        parts[size_t(i)].end = item.totalFrames;
        item.parts = &parts[size_t(i)];
        item.partCount = 1;
    }
    PlaylistFile list;
    return list.Create(path, int(items.size()), items.data());
}

// What a playlist lists (full paths), loaded with its missing files.
QStringList Listed(const QString& path)
{
    PlaylistFile list;
    QStringList paths;
    const int n = list.Load(path, true);
    for (int i = 0; i < n; ++i)
        paths.append(QFile::decodeName(list.items[i].path));
    return paths;
}

const QDateTime kOld = QDateTime::fromSecsSinceEpoch(1600000000);

void SetOld(const QString& path, int secondsEarlier = 0)
{
    QFile f(path);
    if (f.open(QIODevice::ReadWrite))
        f.setFileTime(kOld.addSecs(-secondsEarlier), QFileDevice::FileModificationTime);
}

// Every entry of a folder (not recursive, links not followed): its bytes and modification time.
struct Entry {
    QByteArray bytes;
    QDateTime mtime;
    QString link;
    bool operator==(const Entry& o) const
    {
        return bytes == o.bytes && mtime == o.mtime && link == o.link;
    }
};
using Snapshot = std::map<QString, Entry>;

Snapshot Take(const QString& folder)
{
    Snapshot s;
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& e : entries) {
        Entry entry;
        // A folder counts by its name (its own time changes with what happens inside).
        if (e.isSymLink())
            entry.link = e.symLinkTarget();
        else if (e.isFile())
            entry.bytes = ReadAll(e.absoluteFilePath());
        if (e.isFile() && !e.isSymLink())
            entry.mtime = e.lastModified();
        s[e.fileName()] = entry;
    }
    return s;
}

QStringList Names(const Snapshot& s)
{
    QStringList names;
    for (const auto& e : s)
        names.append(e.first);
    return names;
}

// Runs events until done() holds, waking on each change of the model's rows; at most kWaitMs.
bool WaitForRows(QAbstractItemModel* model, const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        const qint64 left = kWaitMs - clock.elapsed();
        if (left <= 0)
            return false;
        QEventLoop loop;
        QTimer::singleShot(int(left), &loop, &QEventLoop::quit);
        QObject::connect(model, &QAbstractItemModel::rowsInserted, &loop, &QEventLoop::quit);
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, &loop, &QEventLoop::quit);
        QObject::connect(model, &QAbstractItemModel::layoutChanged, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// python3's configparser compares a playlist before and after a rename: the sections are the
// same, every "name" that was from is to, every other value is equal, no key added or gone.
// Prints the number of names changed.
int ChangedNames(const QString& before,
                 const QString& after,
                 const QString& from,
                 const QString& to)
{
    const char* script = R"(
import configparser, sys
def read(path):
    c = configparser.ConfigParser(interpolation=None)
    c.optionxform = str
    c.read(path, encoding="utf-8")
    return {s: dict(c[s]) for s in c.sections()}
b, a = read(sys.argv[1]), read(sys.argv[2])
old, new = sys.argv[3], sys.argv[4]
assert b.keys() == a.keys(), (list(b), list(a))
changed = 0
for s in b:
    for k in b[s].keys() | a[s].keys():
        if k == "name" and b[s].get(k) == old:
            assert a[s].get(k) == new, (s, a[s].get(k))
            changed += 1
        else:
            assert b[s].get(k) == a[s].get(k), (s, k, b[s].get(k), a[s].get(k))
print(changed)
)";
    QProcess p;
    p.start(FindPython3(),
            {QStringLiteral("-c"), QString::fromUtf8(script), before, after, from, to});
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        ADD_FAILURE() << "configparser: " << p.readAllStandardError().constData();
        return -1;
    }
    return p.readAllStandardOutput().trimmed().toInt();
}

class FileTree : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(RequirePeer("sox"));
        ASSERT_FALSE(FindPython3().isEmpty()) << MissingPeer("python3");
        ASSERT_FALSE(SoxWav().isEmpty());
        ASSERT_FALSE(RecordedBwf().isEmpty());
        ASSERT_TRUE(dir.isValid());
        previousRoot = DataRoot;
        DataRoot = dir.filePath(QStringLiteral("data")) + QLatin1Char('/');
        QDir().mkpath(DataRoot);
        root = dir.filePath(QStringLiteral("tree"));
        folder = root + QStringLiteral("/Recordings");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/Beside")));
        // Sentinels: playlists above and beside the folder that list its take.wav.
        ASSERT_TRUE(Write(root + QStringLiteral("/above.wav"), SoxWav()));
        ASSERT_TRUE(Write(root + QStringLiteral("/Beside/take.wav"), SoxWav()));
        ASSERT_TRUE(Playlist(root + QStringLiteral("/above.opl"),
                             {F("take.wav"), root + QStringLiteral("/above.wav")}));
        ASSERT_TRUE(Playlist(root + QStringLiteral("/Beside/beside.opl"),
                             {F("take.wav"), root + QStringLiteral("/Beside/take.wav")}));
        for (const QString& s : {QStringLiteral("/above.wav"),
                                 QStringLiteral("/above.opl"),
                                 QStringLiteral("/Beside/take.wav"),
                                 QStringLiteral("/Beside/beside.opl")})
            SetOld(root + s);
        aboveBefore = TakeSentinels();
    }
    void TearDown() override
    {
        EXPECT_TRUE(TakeSentinels() == aboveBefore) << "a file outside the folder changed";
        DataRoot = previousRoot;
    }
    std::map<QString, Snapshot> TakeSentinels() const
    {
        return {{QStringLiteral("root"), Take(root)},
                {QStringLiteral("Beside"), Take(root + QStringLiteral("/Beside"))},
                {QStringLiteral("dir"), Take(dir.path())}};
    }
    QString F(const QString& name) const { return folder + QLatin1Char('/') + name; }
    bool Wav(const QString& name) const { return Write(F(name), SoxWav()); }
    // Removes every file of the folder.
    void Clear() const
    {
        for (const QString& name :
             QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
            QFile::remove(F(name));
    }
    // Shows the folder in e's tree and waits until the tree has read it.
    static void Show(Edit& e, const QString& path)
    {
        e.SetDefaultFolder(path);
        QSignalSpy loaded(e.Model(), &QFileSystemModel::directoryLoaded);
        const auto seen = [&] {
            for (const QList<QVariant>& args : loaded)
                if (args.at(0).toString() == path)
                    return true;
            return false;
        };
        while (!seen())
            ASSERT_TRUE(loaded.wait(kWaitMs)) << "the tree never read " << path.toStdString();
    }
    void Show(Edit& e) const { Show(e, folder); }
    // The file names of the tree's rows, as the tree shows them.
    static QStringList Rows(Edit& e)
    {
        auto* tree = e.findChild<QTreeView*>(QStringLiteral("fileView"));
        QStringList rows;
        for (int r = 0; r < e.Model()->rowCount(tree->rootIndex()); ++r)
            rows.append(e.Model()->index(r, 0, tree->rootIndex()).data().toString());
        return rows;
    }
    static void Select(Edit& e, const QString& path)
    {
        auto* tree = e.findChild<QTreeView*>(QStringLiteral("fileView"));
        tree->setCurrentIndex(e.Model()->index(path));
    }

    QTemporaryDir dir;
    ScopedSettingsStore settings;
    BoxRecorder boxes;
    QString previousRoot;
    QString root;
    QString folder;
    std::map<QString, Snapshot> aboveBefore;
};

TEST_F(FileTree, ShowsRecordingsAndPlaylistsNewestFirstWithTheVideoMark)
{
    ASSERT_TRUE(Wav(QStringLiteral("take.wav")));
    ASSERT_TRUE(Write(F(QStringLiteral("take.mp4")), "video"));
    ASSERT_TRUE(Write(F(QStringLiteral("rec.bwf")), RecordedBwf()));
    ASSERT_TRUE(Playlist(F(QStringLiteral("show.opl")), {F(QStringLiteral("take.wav"))}));
    ASSERT_TRUE(Wav(QStringLiteral("a.b.wav")));
    ASSERT_TRUE(Write(F(QStringLiteral("notes.txt")), "x"));
    ASSERT_TRUE(QDir().mkpath(F(QStringLiteral("Sub.wav"))));
    SetOld(F(QStringLiteral("a.b.wav")), 100);
    SetOld(F(QStringLiteral("rec.bwf")), 200);
    SetOld(F(QStringLiteral("show.opl")), 300);
    SetOld(F(QStringLiteral("take.wav")), 400);
    Edit e;
    Show(e);
    e.show();
    // Newest first, once the model has sorted what it read.
    const QStringList newestFirst = {QStringLiteral("a.b.wav"),
                                     QStringLiteral("rec.bwf"),
                                     QStringLiteral("show.opl"),
                                     QStringLiteral("take.wav")};
    ASSERT_TRUE(WaitForRows(e.Model(), [&] { return Rows(e) == newestFirst; }))
        << Rows(e).join(',').toStdString();
    // The mark only where a video lies beside; editing shows the name without its extension.
    const qint64 mark = e.Model()->VideoIcon().cacheKey();
    EXPECT_FALSE(e.Model()->VideoIcon().isNull());
    for (const QString& name : Rows(e)) {
        const QModelIndex index = e.Model()->index(F(name));
        const QIcon icon = e.Model()->data(index, Qt::DecorationRole).value<QIcon>();
        EXPECT_EQ(icon.cacheKey() == mark, name == QStringLiteral("take.wav"))
            << name.toStdString();
    }
    EXPECT_EQ(e.Model()->data(e.Model()->index(F(QStringLiteral("a.b.wav"))), Qt::EditRole),
              QStringLiteral("a.b"));
    EXPECT_EQ(Edit::CompanionVideoFile(F(QStringLiteral("a.b.wav"))), F(QStringLiteral("a.b.mp4")));
    e.hide();
}

// Names typed in the tree: cleaned, the extension kept, the file renamed on disk and the folder's
// playlists following it. A refused or failed name changes nothing at all.
TEST_F(FileTree, NamesTypedInTheTreeRenameTheFileAndItsPlaylistsFollow)
{
    const struct {
        const char* file;
        QString typed;
        const char* result;  // null: the folder stays as it was
        bool message;        // one message naming both names
    } cases[] = {
        {"take.wav", QStringLiteral("interview"), "interview.wav", false},
        {"rec.bwf", QStringLiteral("morning"), "morning.bwf", false},
        {"TAKE2.WAV", QStringLiteral("loud"), "loud.WAV", false},
        {"take.wav", QStringLiteral("  inter \n view "), "inter view.wav", false},
        {"take.wav", QStringLiteral("../a/b"), "..ab.wav", false},
        {"take.wav", QStringLiteral(".hidden"), ".hidden.wav", false},
        {"take.wav", QStringLiteral("take"), nullptr, false},
        {"take.wav", QStringLiteral("*?<>|:\""), nullptr, false},
        {"take.wav", QStringLiteral("other"), nullptr, true},
        {"take.wav", QString(300, QLatin1Char('x')), nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        Clear();
        const QString file = F(QLatin1String(c.file));
        ASSERT_TRUE(Wav(QStringLiteral("take.wav")));
        ASSERT_TRUE(Wav(QStringLiteral("TAKE2.WAV")));
        ASSERT_TRUE(Write(F(QStringLiteral("take.mp4")), "video"));
        ASSERT_TRUE(Wav(QStringLiteral("other.wav")));
        ASSERT_TRUE(Write(F(QStringLiteral("rec.bwf")), RecordedBwf()));
        const QStringList lists = {
            QStringLiteral("one.opl"), QStringLiteral("gone.opl"), QStringLiteral("old.opl")};
        ASSERT_TRUE(Playlist(F(lists[0]),
                             {F(QStringLiteral("take.wav")),
                              F(QStringLiteral("other.wav")),
                              F(QStringLiteral("rec.bwf")),
                              F(QStringLiteral("TAKE2.WAV"))}));
        // Another entry is missing.
        ASSERT_TRUE(Playlist(F(lists[1]),
                             {F(QStringLiteral("missing.wav")),
                              F(QStringLiteral("take.wav")),
                              F(QStringLiteral("rec.bwf")),
                              F(QStringLiteral("TAKE2.WAV"))}));
        // The older form, without a part count.
        ASSERT_TRUE(
            Write(F(lists[2]),
                  "[size]\nsize=3\n\n[item_0]\nname=rec.bwf\nfriendly-name=Rec\ntotal=24000\n"
                  "part_0\\start=0\npart_0\\end=24000\n\n[item_1]\nname=take.wav\n"
                  "friendly-name=Take\ntotal=2400\npart_0\\start=10\npart_0\\end=20\n"
                  "\n[item_2]\nname=TAKE2.WAV\nfriendly-name=T\ntotal=2400\n"
                  "part_0\\start=0\npart_0\\end=2400\n"));
        ASSERT_TRUE(Playlist(F(QStringLiteral("none.opl")), {F(QStringLiteral("other.wav"))}));
        Edit e;
        Show(e);
        e.newfileselected(file, 0);  // the live window's answer: the file is loaded
        for (const QString& name : QDir(folder).entryList(QDir::Files))
            SetOld(F(name));
        const Snapshot before = Take(folder);
        QSignalSpy files(&e, &Edit::NewPlayFile);
        boxes.texts.clear();
        const bool renamed = e.Model()->setData(e.Model()->index(file), c.typed, Qt::EditRole);
        const Snapshot after = Take(folder);
        if (c.result == nullptr) {
            EXPECT_TRUE(after == before);
            EXPECT_EQ(files.count(), 0);
            EXPECT_EQ(e.CurrentPath(), file);
            ASSERT_EQ(boxes.texts.size(), c.message ? 1 : 0) << boxes.texts.join('|').toStdString();
            if (c.message) {
                EXPECT_TRUE(boxes.texts[0].contains(QLatin1String(c.file)));
                EXPECT_TRUE(boxes.texts[0].contains(ChooseName::CleanName(c.typed)));
            }
            continue;
        }
        EXPECT_TRUE(renamed);
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('|').toStdString();
        const QString to = F(QLatin1String(c.result));
        EXPECT_FALSE(QFileInfo::exists(file));
        EXPECT_EQ(ReadAll(to), before.at(QLatin1String(c.file)).bytes);
        EXPECT_TRUE(QFileInfo::exists(F(QStringLiteral("take.mp4"))));  // videos keep their names
        // The editor and the live window follow the file; its row arriving changes nothing.
        EXPECT_EQ(e.CurrentPath(), to);
        ASSERT_EQ(files.count(), 1);
        EXPECT_EQ(files.at(0).at(0).toString(), to);
        // (The tree shows no hidden files.)
        const bool hidden = *c.result == '.';
        ASSERT_TRUE(WaitForRows(e.Model(), [&] {
            return Rows(e).contains(QLatin1String(c.result)) != hidden &&
                   !Rows(e).contains(QLatin1String(c.file));
        }));
        EXPECT_EQ(files.count(), 1);
        if (!hidden) {
            EXPECT_EQ(e.Model()->filePath(
                          e.findChild<QTreeView*>(QStringLiteral("fileView"))->currentIndex()),
                      to);
        }
        // Every playlist lists the new name; only that name changed, as configparser reads them.
        for (const QString& list : lists) {
            SCOPED_TRACE(list.toStdString());
            EXPECT_TRUE(Listed(F(list)).contains(to));
            EXPECT_FALSE(Listed(F(list)).contains(file));
            const QString saved = DataRoot + QStringLiteral("before.opl");
            ASSERT_TRUE(Write(saved, before.at(list).bytes));
            EXPECT_EQ(ChangedNames(saved, F(list), QLatin1String(c.file), QLatin1String(c.result)),
                      1);
        }
        // The rest of the folder is untouched, down to the modification times.
        for (const auto& entry : before) {
            if (entry.first != QLatin1String(c.file) && !lists.contains(entry.first)) {
                EXPECT_TRUE(after.at(entry.first) == entry.second) << entry.first.toStdString();
            }
        }
    }
}

// A file of the open playlist renamed: the playlist's items in memory follow, so that storing
// the selection afterwards does not write the old name back; the live window re-opens its copy.
TEST_F(FileTree, OpenPlaylistFollowsARenamedEntry)
{
    const QString take = F(QStringLiteral("take.wav"));
    const QString other = F(QStringLiteral("other.wav"));
    const QString interview = F(QStringLiteral("interview.wav"));
    ASSERT_TRUE(Wav(QStringLiteral("take.wav")));
    ASSERT_TRUE(Wav(QStringLiteral("other.wav")));
    ASSERT_TRUE(Playlist(F(QStringLiteral("show.opl")), {other, take}));
    Edit e;
    Show(e);
    e.newfileselected(F(QStringLiteral("show.opl")), 1);
    ASSERT_EQ(e.ItemCount(), 2);
    QSignalSpy files(&e, &Edit::NewPlayFile);
    ASSERT_TRUE(e.Model()->setData(e.Model()->index(take), QStringLiteral("interview")));
    EXPECT_EQ(Listed(F(QStringLiteral("show.opl"))), QStringList({other, interview}));
    ASSERT_NE(e.OpenPlaylist(), nullptr);
    EXPECT_TRUE(e.OpenPlaylist()->Contains(interview));
    EXPECT_FALSE(e.OpenPlaylist()->Contains(take));
    EXPECT_EQ(QFile::decodeName(e.Items()[1].path), interview);
    ASSERT_EQ(files.count(), 1);
    EXPECT_EQ(files.at(0).at(0).toString(), QString());
    // What the selection's store does.
    ASSERT_TRUE(e.OpenPlaylist()->SetItems(e.Items(), e.ItemCount()));
    EXPECT_EQ(Listed(F(QStringLiteral("show.opl"))), QStringList({other, interview}));
}

// The rename command: the name up to the first dot is offered, the last extension kept.
TEST_F(FileTree, RenameCommandOffersTheFirstPartAndRefusesWhatCannotBe)
{
    const struct {
        const char* file;
        const char* offered;
        const char* answer;
        const char* result;  // null: nothing changes
        int messages;
        bool goneBefore;  // deleted behind the tree's back while the dialog is open
    } cases[] = {
        {"a.b.wav", "a", "c", "c.wav", 0, false},
        {"take.wav", "take", "take", nullptr, 0, false},
        {"take.wav", "take", "other", nullptr, 1, false},
        {"take.wav", "take", "later", nullptr, 1, true},
        {"take.wav", "take", "", nullptr, 0, false},  // Cancel
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        Clear();
        const QString file = F(QLatin1String(c.file));
        ASSERT_TRUE(Wav(QLatin1String(c.file)));
        ASSERT_TRUE(Wav(QStringLiteral("other.wav")));
        ASSERT_TRUE(
            Playlist(F(QStringLiteral("list.opl")), {file, F(QStringLiteral("other.wav"))}));
        Edit e;
        Show(e);
        e.newfileselected(file, 0);
        e.on_RenameAction();
        ChooseName* dialog = e.NameDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(NameField(dialog)->text(), QLatin1String(c.offered));
        EXPECT_EQ(Child<QLabel>(dialog, "statustext")->text(), QStringLiteral("Rename the file"));
        if (c.goneBefore) {
            ASSERT_TRUE(QFile::remove(file));
        }
        const Snapshot before = Take(folder);
        QSignalSpy files(&e, &Edit::NewPlayFile);
        boxes.texts.clear();
        if (*c.answer == 0) {
            dialog->on_Cancel_clicked();
        } else {
            NameField(dialog)->setText(QLatin1String(c.answer));
            dialog->on_OK_clicked();
        }
        EXPECT_EQ(boxes.texts.size(), c.messages) << boxes.texts.join('|').toStdString();
        if (c.result == nullptr) {
            EXPECT_TRUE(Take(folder) == before);
            EXPECT_EQ(files.count(), 0);
            continue;
        }
        const QString to = F(QLatin1String(c.result));
        EXPECT_TRUE(QFileInfo::exists(to));
        EXPECT_FALSE(QFileInfo::exists(file));
        ASSERT_EQ(files.count(), 1);
        EXPECT_EQ(files.at(0).at(0).toString(), to);
        EXPECT_EQ(Listed(F(QStringLiteral("list.opl"))),
                  QStringList({to, F(QStringLiteral("other.wav"))}));
        // The live window re-opens the renamed file: the editor stays on it.
        e.newfileselected(to, 0);
        EXPECT_EQ(e.ItemCount(), 1);
        ASSERT_TRUE(
            WaitForRows(e.Model(), [&] { return !Rows(e).contains(QLatin1String(c.file)); }));
        EXPECT_EQ(files.count(), 1);
    }
}

// Delete: the playlists of the file's folder that list it (and load fully) are counted and go
// with it after one question; its video goes with it; links and the rest stay.
TEST_F(FileTree, DeleteAsksAboutThePlaylistsThatListTheFile)
{
    const struct {
        const char* select;
        int answer;
        const char* question;  // null: none is asked
        QStringList gone;      // besides the selected file, when it goes
        bool kept;             // the selected file stays
        bool goneBefore;
    } cases[] = {
        {"take.wav",
         kOk,
         "This file is referred to by 2 other files.\nDelete all files ?",
         {QStringLiteral("take.mp4"), QStringLiteral("p1.opl"), QStringLiteral("p2.opl")},
         false,
         false},
        {"take.wav",
         kCancel,
         "This file is referred to by 2 other files.\nDelete all files ?",
         {},
         true,
         false},
        {"rec.bwf",
         kOk,
         "This file is referred to by 1 other file.\nDelete both files ?",
         {QStringLiteral("p1.opl")},
         false,
         false},
        {"p2.opl", kOk, nullptr, {}, false, false},
        {"loose.wav", kOk, nullptr, {}, false, false},
        {"take.wav", kOk, nullptr, {}, true, true},
        {"alias.wav", kOk, nullptr, {}, false, false},  // the link goes, its target stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.select);
        Clear();
        for (const char* name : {"take.wav", "other.wav", "loose.wav"})
            ASSERT_TRUE(Wav(QLatin1String(name)));
        ASSERT_TRUE(Write(F(QStringLiteral("rec.bwf")), RecordedBwf()));
        ASSERT_TRUE(Write(F(QStringLiteral("take.mp4")), "video"));
        ASSERT_TRUE(Write(F(QStringLiteral("other.mp4")), "video"));
        ASSERT_TRUE(Playlist(F(QStringLiteral("p1.opl")),
                             {F(QStringLiteral("take.wav")), F(QStringLiteral("rec.bwf"))}));
        ASSERT_TRUE(Playlist(F(QStringLiteral("p2.opl")), {F(QStringLiteral("take.wav"))}));
        // Not fully loadable: neither counted nor deleted.
        ASSERT_TRUE(Playlist(F(QStringLiteral("gone.opl")),
                             {F(QStringLiteral("take.wav")), F(QStringLiteral("missing.wav"))}));
        ASSERT_TRUE(Playlist(F(QStringLiteral("none.opl")), {F(QStringLiteral("other.wav"))}));
        // A link to the playlist above, which lists take.wav: never counted, never deleted.
        ASSERT_EQ(
            ::symlink("../above.opl", QFile::encodeName(F(QStringLiteral("link.opl"))).constData()),
            0);
        ASSERT_EQ(::symlink("../above.wav",
                            QFile::encodeName(F(QStringLiteral("alias.wav"))).constData()),
                  0);
        const QString file = F(QLatin1String(c.select));
        // (Loading a file writes its levels into it: a link's target is not loaded.)
        const bool loaded = !c.goneBefore && !QFileInfo(file).isSymLink();
        Edit e;
        Show(e);
        Select(e, file);
        if (c.goneBefore) {
            ASSERT_TRUE(QFile::remove(file));
        } else if (loaded) {
            e.newfileselected(file, 0);  // as after a click
        }
        Snapshot expected = Take(folder);
        QSignalSpy files(&e, &Edit::NewPlayFile);
        boxes.texts.clear();
        boxes.titles.clear();
        boxes.answer = c.answer;
        e.on_TrashcanAction();
        if (c.question == nullptr) {
            EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('|').toStdString();
        } else {
            ASSERT_EQ(boxes.texts.size(), 1);
            EXPECT_EQ(boxes.titles[0], QStringLiteral("File referral"));
            EXPECT_EQ(boxes.texts[0], QLatin1String(c.question));
        }
        if (!c.kept)
            expected.erase(QLatin1String(c.select));
        for (const QString& name : c.gone)
            expected.erase(name);
        EXPECT_EQ(Names(Take(folder)), Names(expected));
        EXPECT_TRUE(Take(folder) == expected);
        // The loaded file's row going lets the live window's play file go too.
        if (!c.kept && loaded) {
            ASSERT_TRUE(WaitForRows(e.Model(), [&] { return files.count() > 0; }));
            EXPECT_EQ(files.at(0).at(0).toString(), QString());
        }
        EXPECT_EQ(files.count(), !c.kept && loaded ? 1 : 0);
    }
}

// Create playlist: the selected file in a new playlist; an existing name offers the first free
// "name_i"; the playlist is opened once its row arrives, and no other row is.
TEST_F(FileTree, CreatePlaylistOffersTheFirstFreeNameAndOpensOnlyThatPlaylist)
{
    const struct {
        const char* typed;
        int answer;
        const char* result;  // null: none is made
        bool asked;
    } cases[] = {
        {"fresh", kOk, "fresh.opl", false},
        {"show", kOk, "show_1.opl", true},
        {"show", kCancel, nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Clear();
        const QString take = F(QStringLiteral("take.wav"));
        ASSERT_TRUE(Wav(QStringLiteral("take.wav")));
        ASSERT_TRUE(Playlist(F(QStringLiteral("show.opl")), {take}));
        ASSERT_TRUE(Playlist(F(QStringLiteral("show_0.opl")), {take}));
        Edit e;
        Show(e);
        e.newfileselected(take, 0);
        Select(e, take);
        e.on_CreateplaylistAction();
        ChooseName* dialog = e.NameDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(NameField(dialog)->text(), QStringLiteral("take"));
        EXPECT_EQ(Child<QLabel>(dialog, "statustext")->text(),
                  QStringLiteral("Create a new playlist starting with take"));
        const Snapshot before = Take(folder);
        QSignalSpy files(&e, &Edit::NewPlayFile);
        boxes.texts.clear();
        boxes.titles.clear();
        boxes.answer = c.answer;
        NameField(dialog)->setText(QLatin1String(c.typed));
        dialog->on_OK_clicked();
        ASSERT_EQ(boxes.texts.size(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(boxes.titles[0], QStringLiteral("File exists"));
            EXPECT_EQ(boxes.texts[0], QStringLiteral("Use show_1.opl instead ?"));
        }
        if (c.result == nullptr) {
            EXPECT_TRUE(Take(folder) == before);
            EXPECT_EQ(e.CurrentPath(), take);
            EXPECT_TRUE(e.OpenNextPath().isEmpty());
            continue;
        }
        const QString list = F(QLatin1String(c.result));
        EXPECT_EQ(Listed(list), QStringList{take});
        {
            PlaylistFile read;
            ASSERT_EQ(read.Load(list, false), 1);
            EXPECT_EQ(QString::fromUtf16(read.items[0].displayName), QStringLiteral("take.wav"));
        }
        EXPECT_EQ(e.CurrentPath(), list);
        EXPECT_EQ(e.OpenNextPath(), list);
        // A recording that lands meanwhile is not opened; the playlist's row is.
        ASSERT_TRUE(Wav(QStringLiteral("late.wav")));
        ASSERT_TRUE(WaitForRows(e.Model(), [&] {
            return Rows(e).contains(QLatin1String(c.result)) &&
                   Rows(e).contains(QStringLiteral("late.wav"));
        }));
        ASSERT_EQ(files.count(), 1);
        EXPECT_EQ(files.at(0).at(0).toString(), list);
        EXPECT_TRUE(e.OpenNextPath().isEmpty());
        // With a playlist current the command offers nothing.
        e.newfileselected(list, 0);
        EXPECT_TRUE(Child<QWidget>(&e, "createplaylist")->isHidden());
        EXPECT_FALSE(e.FindAction(QStringLiteral("createPlaylistAction"))->isEnabled());
        e.on_CreateplaylistAction();
        EXPECT_EQ(e.NameDialog(), nullptr);
    }
    // A folder change forgets an awaited playlist.
    Edit e;
    Show(e);
    const QString take = F(QStringLiteral("take.wav"));
    e.newfileselected(take, 0);
    // A recording loaded offers the command.
    EXPECT_FALSE(Child<QWidget>(&e, "createplaylist")->isHidden());
    EXPECT_TRUE(e.FindAction(QStringLiteral("createPlaylistAction"))->isEnabled());
    Select(e, take);
    e.on_CreateplaylistAction();
    NameField(e.NameDialog())->setText(QStringLiteral("later"));
    e.NameDialog()->on_OK_clicked();
    ASSERT_EQ(e.OpenNextPath(), F(QStringLiteral("later.opl")));
    e.SetDefaultFolder(root + QStringLiteral("/Beside"));
    EXPECT_TRUE(e.OpenNextPath().isEmpty());
}

// A playlist that cannot be written (the disk full): one message with the reason, and the empty
// file the command made is gone; the current path stays.
TEST_F(FileTree, CreatePlaylistThatCannotBeWrittenLeavesNothing)
{
    const QString take = F(QStringLiteral("take.wav"));
    ASSERT_TRUE(Wav(QStringLiteral("take.wav")));
    Edit e;
    Show(e);
    e.newfileselected(take, 0);
    Select(e, take);
    e.on_CreateplaylistAction();
    ASSERT_NE(e.NameDialog(), nullptr);
    NameField(e.NameDialog())->setText(QStringLiteral("fresh"));
    const Snapshot before = Take(folder);
    // Files of this process may grow to 16 bytes: writes past that fail as on a full disk (CI
    // runs as root, so permissions prove nothing).
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit previous = limit;
    limit.rlim_cur = 16;
    void (*previousHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    e.NameDialog()->on_OK_clicked();
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(QStringLiteral("fresh.opl")))
        << boxes.texts[0].toStdString();
    EXPECT_TRUE(Take(folder) == before);
    EXPECT_EQ(e.CurrentPath(), take);
    EXPECT_TRUE(e.OpenNextPath().isEmpty());
}

// The default folder: an existing folder is a folder whatever its name; a file names its folder
// and is loaded; the current path stays only when it lies inside the folder.
TEST_F(FileTree, DefaultFolderTakesFoldersWithDotsAndKeepsOnlyCurrentPathsInside)
{
    const QString dotted = root + QStringLiteral("/Show.2024");
    const QString longer = root + QStringLiteral("/Recordings2");
    ASSERT_TRUE(QDir().mkpath(dotted));
    ASSERT_TRUE(QDir().mkpath(longer));
    ASSERT_TRUE(Wav(QStringLiteral("take.wav")));
    ASSERT_TRUE(Write(longer + QStringLiteral("/x.wav"), SoxWav()));
    aboveBefore = TakeSentinels();  // the new folders are part of the picture from here on

    const struct {
        QString current;  // loaded before, or empty
        QString path;
        QString folder;
        QString currentAfter;
    } cases[] = {
        {QString(), dotted, dotted, dotted},
        {QString(), F(QStringLiteral("take.wav")), folder, F(QStringLiteral("take.wav"))},
        {F(QStringLiteral("take.wav")), folder, folder, F(QStringLiteral("take.wav"))},
        {longer + QStringLiteral("/x.wav"), folder, folder, folder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        Edit e;
        if (!c.current.isEmpty())
            e.newfileselected(c.current, 0);
        Show(e, c.folder);
        if (c.path != c.folder)
            e.SetDefaultFolder(c.path);
        auto* tree = e.findChild<QTreeView*>(QStringLiteral("fileView"));
        EXPECT_EQ(e.DefaultFolder(), c.folder);
        EXPECT_EQ(e.Model()->filePath(tree->rootIndex()), c.folder);
        EXPECT_EQ(e.CurrentPath(), c.currentAfter);
        if (c.currentAfter != c.folder) {
            EXPECT_EQ(e.Model()->filePath(tree->currentIndex()), c.currentAfter);
        }
    }
}

// Damaged playlists, links and awkward names in the folder: renames and deletes go on, nothing
// crashes, and nothing but the file concerned changes.
TEST_F(FileTree, DamagedPlaylistsAndAwkwardNamesChangeNothingElse)
{
    ASSERT_TRUE(Wav(QStringLiteral("take.wav")));
    QByteArray garbage(4096, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 131 + 7) % 256);
    ASSERT_TRUE(Write(F(QStringLiteral("garbage.opl")), garbage));
    ASSERT_TRUE(
        Write(F(QStringLiteral("huge.opl")), "[size]\nsize=1000000000\n[item_0]\nname=take.wav\n"));
    ASSERT_TRUE(Write(F(QStringLiteral("up.opl")), "[size]\nsize=1\n[item_0]\nname=../../x.wav\n"));
    ASSERT_TRUE(
        Write(F(QStringLiteral("outside.opl")),
              "[size]\nsize=1\n[item_0]\nname=" + QFile::encodeName(root) + "/above.wav\n"));
    QByteArray big = "[size]\nsize=1\n[item_0]\nname=elsewhere.wav\n";
    big.append(QByteArray(10 * 1024 * 1024, ';'));
    ASSERT_TRUE(Write(F(QStringLiteral("big.opl")), big));
    // Links to playlists outside that list take.wav: a scan that followed them would rewrite them.
    ASSERT_EQ(
        ::symlink("../above.opl", QFile::encodeName(F(QStringLiteral("link.opl"))).constData()), 0);
    ASSERT_EQ(::symlink("../Beside/beside.opl",
                        QFile::encodeName(F(QStringLiteral("side.opl"))).constData()),
              0);
    // Awkward names; the last one is as long as a name may be.
    const QList<QByteArray> awkward = {"new\nline.wav",
                                       " lead.wav",
                                       "trail .wav",
                                       ".dot.wav",
                                       "bad\xff\xfe.wav",
                                       QByteArray(251, 'n') + ".wav"};
    for (const QByteArray& name : awkward) {
        const int fd = ::open((QFile::encodeName(folder) + '/' + name).constData(),
                              O_WRONLY | O_CREAT | O_EXCL,
                              0644);
        ASSERT_GE(fd, 0) << name.constData();
        ASSERT_EQ(::write(fd, SoxWav().constData(), size_t(SoxWav().size())), SoxWav().size());
        ::close(fd);
    }
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        SetOld(F(name));
    const Snapshot before = Take(folder);
    const auto playlistsUnchanged = [&] {
        const Snapshot now = Take(folder);
        for (const auto& entry : before) {
            if (entry.first.endsWith(QLatin1String(".opl"))) {
                EXPECT_TRUE(now.count(entry.first) && now.at(entry.first) == entry.second)
                    << entry.first.toStdString();
            }
        }
    };

    Edit e;
    Show(e);
    e.newfileselected(F(QStringLiteral("take.wav")), 0);
    ASSERT_TRUE(e.Model()->setData(e.Model()->index(F(QStringLiteral("take.wav"))),
                                   QStringLiteral("interview"),
                                   Qt::EditRole));
    EXPECT_TRUE(QFileInfo::exists(F(QStringLiteral("interview.wav"))));
    playlistsUnchanged();
    // Every awkward name shown renamed (or refused with a message): no file lost, none added.
    const auto awkwardRow = [](const QString& name) {
        return name.endsWith(QLatin1String(".wav")) && name != QLatin1String("interview.wav") &&
               name != QLatin1String("take.wav");
    };
    ASSERT_TRUE(WaitForRows(e.Model(), [&] {
        // All but the hidden one and the one whose name is no UTF-8 (Qt lists neither).
        const QStringList now = Rows(e);
        return std::count_if(now.begin(), now.end(), awkwardRow) == awkward.size() - 2;
    })) << Rows(e).join('|').toStdString();
    int n = 0;
    const QStringList rows = Rows(e);
    for (const QString& name : rows) {
        if (!awkwardRow(name))
            continue;
        const int count = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).size();
        boxes.texts.clear();
        const QString typed = name.size() > 200 ? name.chopped(4) + QLatin1Char('x')
                                                : QStringLiteral("renamed%1").arg(n++);
        const bool done = e.Model()->setData(e.Model()->index(F(name)), typed, Qt::EditRole);
        EXPECT_EQ(boxes.texts.size(), done ? 0 : 1) << name.toStdString();
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), count);
    }
    // A newline, a leading and a trailing space: renamed; the longest name refused.
    ASSERT_EQ(n, 3);
    for (int i = 0; i < n; ++i)
        EXPECT_TRUE(QFileInfo::exists(F(QStringLiteral("renamed%1.wav").arg(i)))) << i;
    playlistsUnchanged();
    // Delete: none of the damaged playlists or links counts, none goes.
    Select(e, F(QStringLiteral("interview.wav")));
    boxes.texts.clear();
    e.on_TrashcanAction();
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('|').toStdString();
    EXPECT_FALSE(QFileInfo::exists(F(QStringLiteral("interview.wav"))));
    playlistsUnchanged();
    // The name Qt cannot spell is still there, untouched; the scratch folder's removal needs it
    // gone.
    const QByteArray raw = QFile::encodeName(folder) + "/bad\xff\xfe.wav";
    EXPECT_EQ(::access(raw.constData(), F_OK), 0);
    ::unlink(raw.constData());
}

// The shown folder removed with the loaded file in it (the tree may still show its rows): every
// command on the vanished file fails quietly or with one message, and nothing is made again.
TEST_F(FileTree, RemovedFolderIsNeitherWrittenNorMadeAgain)
{
    const QString take = F(QStringLiteral("take.wav"));
    ASSERT_TRUE(Wav(QStringLiteral("take.wav")));
    ASSERT_TRUE(Playlist(F(QStringLiteral("list.opl")), {take}));
    Edit e;
    Show(e);
    e.newfileselected(take, 0);
    Select(e, take);
    ASSERT_TRUE(QDir(folder).removeRecursively());
    aboveBefore[QStringLiteral("root")].erase(QStringLiteral("Recordings"));
    const QModelIndex row = e.Model()->index(take);
    if (row.isValid()) {
        EXPECT_FALSE(e.Model()->setData(row, QStringLiteral("other"), Qt::EditRole));
        EXPECT_EQ(boxes.texts.size(), 1);
    }
    boxes.texts.clear();
    e.on_TrashcanAction();
    e.on_RenameAction();
    e.on_CreateplaylistAction();
    EXPECT_EQ(e.NameDialog(), nullptr);
    e.SetDefaultFolder(folder);
    e.SetDefaultFolder(take);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('|').toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

}  // namespace

}  // namespace filetree_test
