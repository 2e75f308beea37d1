// The store: placeholder and full loads, default stations, the "Phonebooks" keys, removal rules,
// hidden "known" phonebooks, the selection after removals and the tree item data.
#include <cstring>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSettings>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "clivelib.h"
#include "credentials.h"
#include "phonebook_test_util.h"
#include "profile_csv.h"

namespace store_test {

namespace {

int ModeOf(const QString& path)
{
    struct stat st {};
    if (stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

StationProfile Station(const char* name)
{
    StationProfile p;
    ClearStationProfile(&p, 0);
    CopyBoundedString(p.name, name);
    CopyBoundedString(p.server, "studio.example:5004");
    p.protocol = kProtocolRtp;
    return p;
}

}  // namespace

TEST_F(PhonebookStore, PlaceholderLoadGivesOneLockedStation)
{
    ASSERT_EQ(1, cs->phonebookCount);
    ASSERT_EQ(1, cs->phonebooks[0]->count);
    const StationProfile& p = *cs->phonebooks[0]->stations[0];
    EXPECT_STREQ("...", p.name);
    EXPECT_STREQ("127.0.0.1:5042", p.server);
    EXPECT_EQ(kProtocolRtp, p.protocol);
    EXPECT_EQ(kCodecG722, p.codec);
    EXPECT_EQ(64000, p.bitrate);
    EXPECT_EQ(255, p.answerMode);
    EXPECT_NE(0, p.locked);
    EXPECT_EQ(0, cs->currentPhonebook);
    EXPECT_EQ(0, cs->currentStation);
    EXPECT_STREQ("...", cs->currentProfile.name);
    // Nothing is written until the full load.
    EXPECT_FALSE(QFileInfo::exists(PathOf(QStringLiteral("local.csv"))));
}

// Without "local.csv", or with an empty one, the full load writes the two default stations at the
// configured service host; python's csv reads them back. "Web links" has no file.
TEST_F(PhonebookStore, FullLoadWritesDefaultStations)
{
    for (const bool emptyFile : {false, true}) {
        SCOPED_TRACE(emptyFile ? "empty local.csv" : "no local.csv");
        settings.reset();
        settings = std::make_unique<ScopedSettingsStore>();
        settings->settings()->setValue(QLatin1String(kServiceHostSetting),
                                       QStringLiteral("codec-host.test.invalid"));
        Recreate();
        if (emptyFile) {
            WriteBytes(PathOf(QStringLiteral("local.csv")), QByteArray());
        }
        boxes.clear();
        cs->initPhonebooks();

        EXPECT_TRUE(boxes.isEmpty()) << qPrintable(boxes.join(QLatin1Char('\n')));
        EXPECT_FALSE(QFileInfo::exists(PathOf(QStringLiteral("local.csv.bak"))));
        ASSERT_EQ(2, cs->phonebookCount);
        EXPECT_EQ(QStringLiteral("local"), cs->phonebooks[0]->displayName);
        EXPECT_EQ(
            QStringList({QStringLiteral("Echo server"), QStringLiteral("Call the Orva office")}),
            Names(0));
        EXPECT_EQ(QStringLiteral("Web links"), cs->phonebooks[1]->displayName);
        EXPECT_EQ(0, cs->phonebooks[1]->count);
        EXPECT_FALSE(QFileInfo::exists(PathOf(QStringLiteral("URI.csv"))));

        const QByteArray raw = ReadBytes(PathOf(QStringLiteral("local.csv")));
        EXPECT_FALSE(raw.startsWith("encrypted,"));
        const QJsonObject back = ReadCsvBack(PathOf(QStringLiteral("local.csv")));
        EXPECT_TRUE(back[QStringLiteral("crlf")].toBool());
        // Every field is followed by a comma, as the writer has always written them.
        const QJsonArray header = back[QStringLiteral("header")].toArray();
        ASSERT_EQ(kCsvColumnCount + 1, header.size());
        EXPECT_EQ(QString(), header[kCsvColumnCount].toString());
        for (int i = 0; i < kCsvColumnCount; ++i)
            EXPECT_EQ(QLatin1String(kCsvColumnNames[i]), header[i].toString());
        const QJsonArray rows = back[QStringLiteral("rows")].toArray();
        ASSERT_EQ(2, rows.size());
        EXPECT_EQ(QStringLiteral("Echo server"), rows[0].toArray()[0].toString());
        EXPECT_EQ(QStringLiteral("codec-host.test.invalid:5042"), rows[0].toArray()[1].toString());
        EXPECT_EQ(QStringLiteral("Call the Orva office"), rows[1].toArray()[0].toString());
        EXPECT_EQ(QStringLiteral("codec-host.test.invalid:5010"), rows[1].toArray()[1].toString());

        // Read back on the next load: the same two stations, the first one selected.
        cs->initPhonebooks();
        EXPECT_EQ(Names(0).size(), 2);
        EXPECT_STREQ("codec-host.test.invalid:5010", cs->phonebooks[0]->stations[1]->server);
        EXPECT_EQ(kCodecAacHe, cs->phonebooks[0]->stations[1]->codec);
        EXPECT_EQ(0, cs->currentPhonebook);
        EXPECT_EQ(0, cs->currentStation);
    }
}

TEST_F(PhonebookStore, DefaultHostIsTheSettingsDefault)
{
    cs->initPhonebooks();
    EXPECT_EQ(QByteArray(kServiceHostDefault) + ":5042",
              QByteArray(cs->phonebooks[0]->stations[0]->server));
}

// A "local.csv" that yields no record is renamed to a free name, never over another file, and
// the user is told once, in a box naming the file; then the defaults are written.
struct DamagedCase {
    const char* name;
    int kind;  // 0 binary garbage, 1 scrambled under another key, 2 header only
    bool bakTaken;
};

class DamagedLocal : public PhonebookStore, public testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedLocal, IsKeptAsideAndReported)
{
    QByteArray content;
    switch (GetParam().kind) {
    case 0:
        for (int i = 0; i < 4096; ++i)
            content.append(char((i * 7919 + 13) & 0xFF));
        break;
    case 1: {
        // The same text the store would write, scrambled under a key the program does not have.
        settings->settings()->setValue(QLatin1String(kCredentialKeySetting),
                                       QString::fromLatin1(QByteArray(16, 'k').toBase64()));
        LoadCredentialScrambleKey(settings->settings());
        content = "encrypted," + ScrambleBytes("profile,Server,User,Protocol\r\nA,b:1,u,RTP\r\n");
        settings->settings()->remove(QLatin1String(kCredentialKeySetting));
        LoadCredentialScrambleKey(nullptr);
        break;
    }
    default: content = "profile,Server,User,Password,Protocol\r\n";
    }
    WriteBytes(PathOf(QStringLiteral("local.csv")), content);
    const QByteArray older("an older file of the user");
    if (GetParam().bakTaken)
        WriteBytes(PathOf(QStringLiteral("local.csv.bak")), older);

    cs->initPhonebooks();

    const QString kept =
        GetParam().bakTaken ? QStringLiteral("local.csv.bak1") : QStringLiteral("local.csv.bak");
    EXPECT_EQ(content, ReadBytes(PathOf(kept)));
    if (GetParam().bakTaken) {
        EXPECT_EQ(older, ReadBytes(PathOf(QStringLiteral("local.csv.bak"))));
    }
    ASSERT_EQ(1, boxes.size());
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("local.csv"))) << qPrintable(boxes[0]);
    EXPECT_TRUE(boxes[0].contains(kept)) << qPrintable(boxes[0]);
    EXPECT_EQ(2, cs->phonebooks[0]->count);
    EXPECT_EQ(
        2,
        ReadCsvBack(PathOf(QStringLiteral("local.csv")))[QStringLiteral("rows")].toArray().size());

    // Told once: the next load finds the defaults.
    cs->initPhonebooks();
    EXPECT_EQ(1, boxes.size());
}

const DamagedCase kDamagedCases[] = {
    {"binary_garbage", 0, false},
    {"scrambled_with_another_key", 1, false},
    {"header_only", 2, false},
    {"bak_name_taken", 2, true},
};
INSTANTIATE_TEST_SUITE_P(Table, DamagedLocal, testing::ValuesIn(kDamagedCases), [](const auto& i) {
    return std::string(i.param.name);
});

// Keys under "Phonebooks": a file that is gone, a source naming "local.csv" in any case, and a
// key naming an own file disappear; a good key loads, locked by default.
TEST_F(PhonebookStore, PhonebooksKeysArePruned)
{
    QSettings* s = settings->settings();
    WriteRows(PathOf(QStringLiteral("good.csv")), 3, QStringLiteral("G"));
    WriteRows(PathOf(QStringLiteral("shadow.csv")), 3, QStringLiteral("S"));
    WriteRows(PathOf(QStringLiteral("local.csv")), 2, QStringLiteral("L"));
    s->setValue(QStringLiteral("Phonebooks/good.csv"), QStringLiteral("/media/good.csv"));
    s->setValue(QStringLiteral("Phonebooks/gone.csv"), QStringLiteral("/media/gone.csv"));
    s->setValue(QStringLiteral("Phonebooks/shadow.csv"), QStringLiteral("/home/u/LOCAL.CSV"));
    s->setValue(QStringLiteral("Phonebooks/Local.csv"), QStringLiteral("https://x.example/a.csv"));

    cs->initPhonebooks();

    s->beginGroup(QStringLiteral("Phonebooks"));
    EXPECT_EQ(QStringList{QStringLiteral("good.csv")}, s->childKeys());
    s->endGroup();
    ASSERT_EQ(3, cs->phonebookCount);
    EXPECT_EQ(QStringList({QStringLiteral("L0"), QStringLiteral("L1")}), Names(0));
    EXPECT_EQ(0, cs->phonebooks[0]->stations[0]->locked);
    const int good = BookNamed(QStringLiteral("good"));
    ASSERT_EQ(2, good);
    EXPECT_EQ(QStringLiteral("/media/good.csv"), cs->phonebooks[good]->source);
    EXPECT_NE(0, cs->phonebooks[good]->stations[0]->locked);
    // The shadowing key's file is left as it was.
    EXPECT_TRUE(QFileInfo::exists(PathOf(QStringLiteral("shadow.csv"))));
}

// The last station of phonebook 0 and every locked station survive RemoveStation.
TEST_F(PhonebookStore, LastOwnStationAndLockedStationsSurvive)
{
    WriteRows(PathOf(QStringLiteral("local.csv")), 1, QStringLiteral("Only"));
    WriteRows(PathOf(QStringLiteral("studio.csv")), 2, QStringLiteral("Locked"));
    settings->settings()->setValue(QStringLiteral("Phonebooks/studio.csv"),
                                   QStringLiteral("/media/studio.csv"));
    cs->initPhonebooks();
    const QByteArray studioBefore = ReadBytes(PathOf(QStringLiteral("studio.csv")));

    cs->RemoveStation(0, 0);
    EXPECT_EQ(QStringList{QStringLiteral("Only0")}, Names(0));
    const int studio = BookNamed(QStringLiteral("studio"));
    ASSERT_GT(studio, 1);
    cs->RemoveStation(studio, 1);
    cs->RemoveStation(studio, 0);
    EXPECT_EQ(2, cs->phonebooks[studio]->count);
    EXPECT_EQ(studioBefore, ReadBytes(PathOf(QStringLiteral("studio.csv"))));

    // Out of range does nothing.
    cs->RemoveStation(studio, 5);
    cs->RemoveStation(42, 0);
    cs->RemovePhonebook(0);
    cs->RemovePhonebook(42);
    EXPECT_EQ(3, cs->phonebookCount);
}

// A file of three groups becomes three phonebooks of one file and source; removing any of them
// removes all three, the file and its key.
TEST_F(PhonebookStore, ThreeGroupFileIsRemovedWhole)
{
    cs->initPhonebooks();
    const QString fn = ScratchRoot() + QStringLiteral("/home/groups.csv");
    WriteRows(fn, 9, QStringLiteral("S"), QStringLiteral("North,South,East"));
    cs->AddPhonebookFromFile(fn);

    ASSERT_EQ(5, cs->phonebookCount);
    for (int pb = 2; pb < 5; ++pb) {
        EXPECT_EQ(QStringLiteral("groups.csv"), cs->phonebooks[pb]->fileName);
        EXPECT_EQ(fn, cs->phonebooks[pb]->source);
        EXPECT_EQ(3, cs->phonebooks[pb]->count);
    }
    EXPECT_EQ(QStringList({QStringLiteral("S0"), QStringLiteral("S3"), QStringLiteral("S6")}),
              Names(BookNamed(QStringLiteral("North"))));
    EXPECT_EQ(fn, settings->settings()->value(QStringLiteral("Phonebooks/groups.csv")).toString());

    cs->RemovePhonebook(3);
    EXPECT_EQ(2, cs->phonebookCount);
    EXPECT_FALSE(QFileInfo::exists(PathOf(QStringLiteral("groups.csv"))));
    EXPECT_FALSE(settings->settings()->contains(QStringLiteral("Phonebooks/groups.csv")));
}

// Removing phonebook 1 empties it and writes the empty file; it stays in the store.
TEST_F(PhonebookStore, LinkPhonebookIsEmptiedNotRemoved)
{
    cs->initPhonebooks();
    cs->AddStation(1, Station("Link"), -1);
    ASSERT_EQ(1, cs->currentPhonebook);
    cs->RemovePhonebook(1);
    EXPECT_EQ(2, cs->phonebookCount);
    EXPECT_EQ(0, cs->phonebooks[1]->count);
    EXPECT_EQ(0, cs->currentPhonebook);
    EXPECT_EQ(0, cs->currentStation);
    cs->initPhonebooks();
    EXPECT_EQ(0, cs->phonebooks[1]->count);
    EXPECT_TRUE(QFileInfo::exists(PathOf(QStringLiteral("URI.csv"))));
}

// A phonebook named "known" is in the store but never in the tree; its stations are selectable
// by name. Tree items carry phonebook << 16 | station.
TEST_F(PhonebookStore, KnownPhonebookIsHiddenButSelectable)
{
    cs->initPhonebooks();
    const QString fn = ScratchRoot() + QStringLiteral("/home/mixed.csv");
    WriteRows(fn, 4, QStringLiteral("M"), QStringLiteral("known,Visible"));
    cs->AddPhonebookFromFile(fn);
    const int known = BookNamed(QStringLiteral("known"));
    const int visible = BookNamed(QStringLiteral("Visible"));
    ASSERT_GE(known, 2);
    ASSERT_GE(visible, 2);
    EXPECT_TRUE(cs->phonebooks[known]->known);

    QStringList shown;
    for (int i = 0; i < cs->stationTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = cs->stationTree->topLevelItem(i);
        shown << top->text(0);
        const int pb = top->data(0, Qt::UserRole).toInt();
        ASSERT_LT(pb, cs->phonebookCount);
        EXPECT_EQ(cs->phonebooks[pb]->displayName, top->text(0));
        for (int c = 0; c < top->childCount(); ++c) {
            const int data = top->child(c)->data(0, Qt::UserRole).toInt();
            EXPECT_EQ(pb, data >> 16);
            EXPECT_EQ(cs->phonebooks[pb]->StationName(data & 0xFFFF), top->child(c)->text(0));
        }
    }
    // "Web links" holds no station and is not shown either.
    EXPECT_EQ(QStringList({QStringLiteral("local"), QStringLiteral("Visible")}), shown);

    EXPECT_EQ(1, cs->selectProfilebyName(QStringLiteral("M2")));
    EXPECT_EQ(known, cs->currentPhonebook);
    EXPECT_STREQ("M2", cs->currentProfile.name);
    EXPECT_EQ(cs->phonebooks[known]->source,
              settings->settings()->value(QStringLiteral("Stations/lastphonebook")).toString());
}

// The selection is a phonebook and a station. Stations and phonebooks removed before it keep
// the same station selected; removing the selected one moves to the station before, or to (0, 0).
struct SelectionCase {
    const char* name;
    int selectBook;  // 0 local (L0..L4), 2 first.csv (F0..F2), 3 second.csv (T0..T2)
    int selectStation;
    int removeBook;          // for a station removal
    int removeStation;       // -1: RemovePhonebook(removeBook)
    const char* expectName;  // the selected station afterwards
    int expectBook;
    int expectStation;
};

class SelectionAfterRemoval : public PhonebookStore,
                              public testing::WithParamInterface<SelectionCase> {};

TEST_P(SelectionAfterRemoval, KeepsOrMovesTheSelection)
{
    const SelectionCase& c = GetParam();
    WriteRows(PathOf(QStringLiteral("local.csv")), 5, QStringLiteral("L"));
    WriteRows(PathOf(QStringLiteral("first.csv")), 3, QStringLiteral("F"), {}, QStringLiteral("0"));
    WriteRows(
        PathOf(QStringLiteral("second.csv")), 3, QStringLiteral("T"), {}, QStringLiteral("0"));
    settings->settings()->setValue(QStringLiteral("Phonebooks/first.csv"),
                                   QStringLiteral("/f.csv"));
    settings->settings()->setValue(QStringLiteral("Phonebooks/second.csv"),
                                   QStringLiteral("/s.csv"));
    cs->initPhonebooks();
    ASSERT_EQ(4, cs->phonebookCount);

    cs->RememberSelection(c.selectBook, c.selectStation);
    if (c.removeStation >= 0)
        cs->RemoveStation(c.removeBook, c.removeStation);
    else
        cs->RemovePhonebook(c.removeBook);

    EXPECT_EQ(c.expectBook, cs->currentPhonebook);
    EXPECT_EQ(c.expectStation, cs->currentStation);
    EXPECT_STREQ(c.expectName, cs->currentProfile.name);
    EXPECT_EQ(QString::fromLatin1(c.expectName),
              cs->phonebooks[cs->currentPhonebook]->StationName(cs->currentStation));
}

const SelectionCase kSelectionCases[] = {
    {"selected_goes_to_previous", 0, 3, 0, 3, "L2", 0, 2},
    {"first_selected_goes_to_own_first", 2, 0, 2, 0, "L0", 0, 0},
    {"before_selected_same_book", 0, 3, 0, 1, "L3", 0, 2},
    {"after_selected_same_book", 0, 1, 0, 3, "L1", 0, 1},
    {"same_index_other_book", 0, 1, 2, 1, "L1", 0, 1},
    {"book_before_selected", 3, 2, 2, -1, "T2", 2, 2},
    {"selected_book_removed", 3, 1, 3, -1, "L0", 0, 0},
    {"book_after_selected", 2, 1, 3, -1, "F1", 2, 1},
};
INSTANTIATE_TEST_SUITE_P(Table,
                         SelectionAfterRemoval,
                         testing::ValuesIn(kSelectionCases),
                         [](const auto& i) { return std::string(i.param.name); });

// AddStation appends and selects, replaces with the record's own answer mode, saves the file,
// and ignores a phonebook out of range.
TEST_F(PhonebookStore, AddStationAppendsReplacesAndSaves)
{
    cs->initPhonebooks();
    StationProfile added = Station("Added");
    added.answerMode = 0;
    cs->AddLocalStation(added, 0, -1);
    ASSERT_EQ(3, cs->phonebooks[0]->count);
    EXPECT_EQ(255, cs->phonebooks[0]->stations[2]->answerMode);
    EXPECT_EQ(0, cs->currentPhonebook);
    EXPECT_EQ(2, cs->currentStation);
    EXPECT_EQ(QStringLiteral("Added"),
              settings->settings()->value(QStringLiteral("Stations/laststation")).toString());

    StationProfile edited = Station("Edited");
    edited.answerMode = 0;
    cs->AddStation(0, edited, 0);
    EXPECT_EQ(0, cs->phonebooks[0]->stations[0]->answerMode);
    EXPECT_EQ(QStringList({QStringLiteral("Edited"),
                           QStringLiteral("Call the Orva office"),
                           QStringLiteral("Added")}),
              Names(0));
    EXPECT_EQ(0, cs->currentStation);

    cs->AddStation(7, Station("Nowhere"), -1);
    cs->AddStation(0, Station("Nowhere"), 9);
    EXPECT_EQ(3, cs->phonebooks[0]->count);

    cs->initPhonebooks();
    EXPECT_EQ(QStringList({QStringLiteral("Edited"),
                           QStringLiteral("Call the Orva office"),
                           QStringLiteral("Added")}),
              Names(0));
    // The remembered selection is restored.
    EXPECT_EQ(0, cs->currentStation);
    EXPECT_STREQ("Edited", cs->currentProfile.name);
}

// Limits: a file of 150 groups fills the store to 100 phonebooks and no further; a file of 5000
// rows gives one phonebook of 1000. Neither is rewritten by a save, which would drop rows.
TEST_F(PhonebookStore, LimitsDropRowsAndKeepTheFile)
{
    cs->initPhonebooks();
    QStringList groups;
    for (int g = 0; g < 150; ++g)
        groups << QStringLiteral("G%1").arg(g);
    const QString wide = ScratchRoot() + QStringLiteral("/home/wide.csv");
    WriteRows(wide, 300, QStringLiteral("W"), groups.join(QLatin1Char(',')), QStringLiteral("0"));
    cs->AddPhonebookFromFile(wide);
    EXPECT_EQ(100, cs->phonebookCount);
    EXPECT_EQ(QStringLiteral("G97"), cs->phonebooks[99]->displayName);

    const QByteArray before = ReadBytes(PathOf(QStringLiteral("wide.csv")));
    boxes.clear();
    cs->RemoveStation(2, 0);
    EXPECT_EQ(before, ReadBytes(PathOf(QStringLiteral("wide.csv"))));
    ASSERT_EQ(1, boxes.size());
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("wide.csv")));

    // A further file finds no room; the store and the settings are unchanged.
    const QString more = ScratchRoot() + QStringLiteral("/home/more.csv");
    WriteRows(more, 2, QStringLiteral("X"));
    cs->AddPhonebookFromFile(more);
    EXPECT_EQ(100, cs->phonebookCount);
    EXPECT_FALSE(settings->settings()->contains(QStringLiteral("Phonebooks/more.csv")));
    EXPECT_FALSE(QFileInfo::exists(PathOf(QStringLiteral("more.csv"))));

    cs->RemovePhonebook(2);
    const QString tall = ScratchRoot() + QStringLiteral("/home/tall.csv");
    WriteRows(tall, 5000, QStringLiteral("T"));
    cs->initPhonebooks();
    cs->AddPhonebookFromFile(tall);
    const int pb = BookNamed(QStringLiteral("tall"));
    ASSERT_GE(pb, 2);
    EXPECT_EQ(1000, cs->phonebooks[pb]->count);
    EXPECT_EQ(QStringLiteral("T999"), cs->phonebooks[pb]->StationName(999));
}

// Files 0600 in a 0700 folder, also when the folder existed with wider rights.
TEST_F(PhonebookStore, FileAndFolderModes)
{
    cs.reset();
    QFile::setPermissions(settings->folder() + QStringLiteral("/Phonebooks"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                              QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                              QFileDevice::ReadOther | QFileDevice::ExeOther);
    Recreate();
    EXPECT_EQ(0700, ModeOf(Folder()));
    cs->initPhonebooks();
    cs->AddStation(1, Station("Link"), -1);
    const QString fn = ScratchRoot() + QStringLiteral("/home/open.csv");
    WriteRows(fn, 2, QStringLiteral("O"));
    QFile::setPermissions(fn, QFile::permissions(fn) | QFileDevice::ReadOther);
    cs->AddPhonebookFromFile(fn);
    for (const char* name : {"local.csv", "URI.csv", "open.csv"})
        EXPECT_EQ(0600, ModeOf(PathOf(QLatin1String(name)))) << name;
}

}  // namespace store_test
