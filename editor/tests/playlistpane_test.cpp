// The editor's playlist list pane offscreen, through a model handed to the window: the texts of
// dropped rows, the items and the saved playlist rebuilt from the rows, and Delete with the list
// focused.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QUrl>

#include "appcore.h"
#include "droplist.h"
#include "edit.h"
#include "edit_fixture.h"
#include "envelopepane.h"
#include "envelopestore.h"
#include "playlistfile.h"
#include "playlistpane.h"

namespace playlistpane_test {

namespace {

using edit_fixture::BoxRecorder;

struct Entry {
    QString file;  // the file name in the folder
    QString friendly;
    int start = 0;  // part 0, when end > 0
    int end = 0;
};

// What a saved playlist holds: file name, friendly name and part 0 of each entry.
struct Saved {
    QString file;
    QString friendly;
    int start;
    int end;
    bool operator==(const Saved& o) const
    {
        return file == o.file && friendly == o.friendly && start == o.start && end == o.end;
    }
};

void PrintTo(const Saved& s, std::ostream* os)
{
    *os << s.file.toStdString() << " \"" << s.friendly.toStdString() << "\" " << s.start << ".."
        << s.end;
}

// The settings store's folder is the data folder; the material lies in its "files" folder.
class PlaylistPane : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(Files()));
        for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav", "e.bwf", "1_a.wav"})
            ASSERT_TRUE(edit_fixture::WriteWav16(
                File(QLatin1String(name)), 8000, 1, 8000, [](int64_t f, int) {
                    return int16_t(f % 1000);
                }));
    }
    QString Files() const { return settings.folder() + QStringLiteral("/files"); }
    QString File(const QString& name) const { return Files() + QLatin1Char('/') + name; }

    void WritePlaylist(const QString& name, const std::vector<Entry>& entries)
    {
        std::vector<PlaylistItem> items(entries.size());
        std::vector<PlaylistPart> parts(entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            ClearPlaylistItem(&items[i]);
            SetPlaylistItemPath(&items[i], File(entries[i].file).toUtf8().constData());
            const QString f = entries[i].friendly;
            std::copy(f.utf16(), f.utf16() + f.size(), items[i].displayName);
            if (entries[i].end > 0) {
                parts[i].start = entries[i].start;
                parts[i].end = entries[i].end;
                items[i].parts = &parts[i];
                items[i].partCount = 1;
            }
        }
        PlaylistFile file;
        ASSERT_TRUE(file.Create(File(name), int(items.size()), items.data()))
            << file.error().toStdString();
    }

    std::vector<Saved> ReadPlaylist(const QString& name)
    {
        PlaylistFile file;
        const int n = file.Load(File(name), true);
        std::vector<Saved> out;
        for (int i = 0; i < n; ++i) {
            const PlaylistItem& item = file.items[i];
            const bool part = item.partCount > 0 && item.parts != nullptr;
            out.push_back({QFileInfo(QString::fromUtf8(item.path)).fileName(),
                           QString::fromUtf16(item.displayName),
                           part ? item.parts[0].start : 0,
                           part ? item.parts[0].end : 0});
        }
        return out;
    }

    static DropList* List(Edit* e)
    {
        return e->findChild<DropList*>(QStringLiteral("Playlistview"));
    }
    static QStringList Rows(const QStandardItemModel& model)
    {
        QStringList rows;
        for (int row = 0; row < model.rowCount(); ++row)
            rows.append(model.item(row)->text());
        return rows;
    }

    ScopedSettingsStore settings;
    BoxRecorder boxes;
};

// Dropped files and playlist entries become rows whose texts are made unique; each drop rewrites
// the open playlist in row order and the first entry keeps its stored range throughout.
TEST_F(PlaylistPane, DroppedRowsGetUniqueTextsAndRewriteThePlaylist)
{
    WritePlaylist(QStringLiteral("show.opl"), {{"a.wav", "", 800, 1600}});
    WritePlaylist(QStringLiteral("list.opl"), {{"a.wav", "Intro"}, {"b.wav", ""}});
    for (const auto& [name, bytes] :
         {std::pair{"broken.opl", "[size]\nsize=1000000000\n"}, std::pair{"notes.txt", ""}}) {
        QFile file(File(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    ASSERT_TRUE(QDir().mkpath(File(QStringLiteral("sub.wav"))));

    PlaylistModel model;
    Edit e;
    e.SetPlaylistModelForTest(&model);
    e.newfileselected(File(QStringLiteral("show.opl")), 0);
    ASSERT_EQ(Rows(model), QStringList{QStringLiteral("a.wav")});
    EXPECT_FALSE(List(&e)->isHidden());
    QSignalSpy played(&e, &Edit::NewPlayFile);

    auto url = [this](const char* name) { return QUrl::fromLocalFile(File(QLatin1String(name))); };
    const struct {
        QList<QUrl> drop;
        std::vector<std::pair<const char*, const char*>> added;  // row text, file
        int boxes;
    } steps[] = {
        {{url("a.wav")}, {{"1_a.wav", "a.wav"}}, 0},
        {{url("a.wav"), url("b.wav")}, {{"2_a.wav", "a.wav"}, {"b.wav", "b.wav"}}, 0},
        // Entries with and without a friendly name; b.wav is taken.
        {{url("list.opl")}, {{"Intro", "a.wav"}, {"1_b.wav", "b.wav"}}, 0},
        // A file named like a made-up text gets its own prefix.
        {{url("1_a.wav")}, {{"1_1_a.wav", "1_a.wav"}}, 0},
        // Only WAV and BWF files and readable playlists become rows.
        {{url("e.bwf"),
          url("notes.txt"),
          url("sub.wav"),
          url("gone.wav"),
          QUrl(QStringLiteral("http://localhost/x.wav"))},
         {{"e.bwf", "e.bwf"}},
         0},
        {{url("broken.opl")}, {}, 1},
    };
    QStringList rows = Rows(model);
    // Each new row's text becomes its entry's friendly name.
    std::vector<Saved> saved = {{"a.wav", "", 800, 1600}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.drop.first().toString().toStdString());
        played.clear();
        boxes.texts.clear();
        emit List(&e)->filesdropped(step.drop);
        for (const auto& [row, file] : step.added) {
            rows.append(QLatin1String(row));
            saved.push_back({QLatin1String(file), QLatin1String(row), 0, 8000});
        }
        EXPECT_EQ(Rows(model), rows);
        EXPECT_EQ(ReadPlaylist(QStringLiteral("show.opl")), saved);
        EXPECT_EQ(e.ItemCount(), rows.size());
        EXPECT_EQ(boxes.texts.size(), step.boxes)
            << boxes.texts.join(QLatin1Char('|')).toStdString();
        // The live window re-opens the playlist once per drop that changed it.
        EXPECT_EQ(played.size(), step.added.empty() ? 0 : 1);
        if (!played.isEmpty()) {
            EXPECT_EQ(played.first().first().toString(), QString());
        }
    }
    for (int row = 0; row < model.rowCount(); ++row)
        EXPECT_EQ(FindModelRowByText(&model, rows[row]), row);
    EXPECT_EQ(FindModelRowByUserData(&model, File(QStringLiteral("e.bwf"))), rows.size() - 1);
    EXPECT_EQ(FindModelRowByUserData(&model, File(QStringLiteral("gone.wav"))), -1);
}

// Changes of the rows rebuild the items: an entry keeps its stored range while a row with its
// text and path remains (also after a move or a rename), and a row whose path no playlist can
// hold leaves the list with a message.
TEST_F(PlaylistPane, RowChangesRebuildTheItemsKeepingTheirRanges)
{
    const std::vector<Entry> start = {
        {"a.wav", "", 100, 200}, {"b.wav", "Bee", 300, 400}, {"c.wav", "", 500, 600}};
    const QString longPath =
        QLatin1Char('/') + QString(4091, QLatin1Char('x')) + QStringLiteral(".wav");
    const struct {
        const char* name;
        std::function<void(QStandardItemModel*)> change;
        QStringList rows;
        std::vector<Saved> saved;
        int boxes;
    } cases[] = {
        {"remove the first row",
         [](QStandardItemModel* m) { m->removeRow(0); },
         {"Bee", "c.wav"},
         {{"b.wav", "Bee", 300, 400}, {"c.wav", "", 500, 600}},
         0},
        {"move the last row to the front as a drag does",
         [](QStandardItemModel* m) {
             m->insertRow(0, m->item(2)->clone());
             m->removeRow(3);
         },
         {"c.wav", "a.wav", "Bee"},
         {{"c.wav", "", 500, 600}, {"a.wav", "", 100, 200}, {"b.wav", "Bee", 300, 400}},
         0},
        {"rename a row, then remove another",
         [](QStandardItemModel* m) {
             m->item(2)->setText(QStringLiteral("Sea"));
             m->removeRow(0);
         },
         {"Bee", "Sea"},
         {{"b.wav", "Bee", 300, 400}, {"c.wav", "Sea", 500, 600}},
         0},
        {"a row with a path too long",
         [&longPath](QStandardItemModel* m) {
             auto* row = new QStandardItem(QStringLiteral("long"));
             row->setData(longPath, kPlaylistPathRole);
             m->appendRow(row);
             m->removeRow(0);
         },
         {"Bee", "c.wav"},
         {{"b.wav", "Bee", 300, 400}, {"c.wav", "", 500, 600}},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WritePlaylist(QStringLiteral("show.opl"), start);
        boxes.texts.clear();
        PlaylistModel model;
        Edit e;
        e.SetPlaylistModelForTest(&model);
        e.newfileselected(File(QStringLiteral("show.opl")), 2);
        ASSERT_EQ(
            Rows(model),
            QStringList({QStringLiteral("a.wav"), QStringLiteral("Bee"), QStringLiteral("c.wav")}));
        QSignalSpy played(&e, &Edit::NewPlayFile);
        c.change(&model);
        EXPECT_EQ(Rows(model), c.rows);
        EXPECT_EQ(ReadPlaylist(QStringLiteral("show.opl")), c.saved);
        ASSERT_EQ(e.ItemCount(), int(c.saved.size()));
        for (int i = 0; i < e.ItemCount(); ++i) {
            ASSERT_NE(e.Items()[i].parts, nullptr);
            EXPECT_EQ(e.Items()[i].parts[0].start, c.saved[size_t(i)].start);
            EXPECT_EQ(e.Items()[i].totalFrames, 8000);
        }
        EXPECT_EQ(boxes.texts.size(), c.boxes);
        EXPECT_GE(played.size(), 1);
        EXPECT_LT(e.CurrentIndex(), e.ItemCount());
    }
}

// Delete with the list focused removes the selected entries (never the last one left), rewrites
// the playlist once and makes the row after the last selected one current.
TEST_F(PlaylistPane, DeleteWithTheListFocusedRemovesTheSelectedEntries)
{
    const struct {
        std::vector<int> selected;
        QStringList rows;
        int current;
    } cases[] = {
        {{1}, {"a.wav", "c.wav", "d.wav"}, 1},
        {{3}, {"a.wav", "b.wav", "c.wav"}, 2},
        {{0, 2}, {"b.wav", "d.wav"}, 1},
        {{2, 0, 3}, {"b.wav"}, 0},
        {{0, 1, 2, 3}, {"d.wav"}, 0},
        {{}, {"a.wav", "b.wav", "c.wav", "d.wav"}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.selected));
        WritePlaylist(QStringLiteral("show.opl"),
                      {{"a.wav", "", 10, 20},
                       {"b.wav", "", 0, 0},
                       {"c.wav", "", 0, 0},
                       {"d.wav", "", 30, 40}});
        PlaylistModel model;
        Edit e;
        e.SetPlaylistModelForTest(&model);
        e.newfileselected(File(QStringLiteral("show.opl")), 0);
        ASSERT_EQ(model.rowCount(), 4);
        e.on_Playlistview_clicked(model.index(0, 0));
        ASSERT_EQ(e.FocusPane(), 1);
        QItemSelectionModel* selection = List(&e)->selectionModel();
        selection->clearSelection();
        for (int row : c.selected)
            selection->select(model.index(row, 0), QItemSelectionModel::Select);
        // Choosing an entry may leave its selection to be written: written before the count.
        e.Pane()->Store()->Flush();
        const QByteArray before = edit_fixture::ReadAll(File(QStringLiteral("show.opl")));
        QSignalSpy played(&e, &Edit::NewPlayFile);

        e.FindAction(QStringLiteral("trashcanAction"))->trigger();

        EXPECT_EQ(Rows(model), c.rows);
        // The entries left keep their ranges (b and c: the whole file, as probed).
        std::vector<Saved> saved;
        for (const QString& row : c.rows) {
            const int i = row.at(0).unicode() - 'a';
            saved.push_back({row,
                             QString(),
                             i == 0   ? 10
                             : i == 3 ? 30
                                      : 0,
                             i == 0   ? 20
                             : i == 3 ? 40
                                      : 8000});
        }
        if (c.current < 0) {
            EXPECT_EQ(edit_fixture::ReadAll(File(QStringLiteral("show.opl"))), before);
            EXPECT_TRUE(played.isEmpty());
            continue;
        }
        EXPECT_EQ(ReadPlaylist(QStringLiteral("show.opl")), saved);
        EXPECT_EQ(e.ItemCount(), c.rows.size());
        EXPECT_EQ(e.CurrentIndex(), c.current);
        EXPECT_EQ(List(&e)->currentIndex().row(), c.current);
        // The removals themselves were not taken as changes: one re-open.
        ASSERT_EQ(played.size(), 1);
        EXPECT_EQ(played.first().first().toString(), QString());
        EXPECT_TRUE(boxes.texts.isEmpty());
    }
}

}  // namespace

}  // namespace playlistpane_test
