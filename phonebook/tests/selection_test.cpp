// Station selection and last-used memory: the copy handed to CLiveLib and announced, selection by
// name and by phonebook source, the selection and the last-used texts across a re-created window
// on the same ini file, keys of station names that QSettings would split, pruning, the filter
// that hides the selected station, bad input, and python's configparser reading the ini.
// Offscreen; the locale and the last-used clock are pinned.
#include <cstring>
#include <memory>

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include "clivelib.h"
#include "phonebook_test_util.h"

namespace selection_test {

namespace {

StationProfile Station(const QByteArray& name, int protocol = kProtocolRtp)
{
    StationProfile p;
    ClearStationProfile(&p, 0);
    CopyBoundedString(p.name, name.constData());
    CopyBoundedString(p.server, "studio.example:5004");
    p.protocol = protocol;
    p.codec = kCodecG722;
    return p;
}

const QString kDownloadSource = QStringLiteral("https://pb.example/dl.csv");

// The ini as python's configparser reads it, keys and values decoded (settings_ini.py).
QJsonObject ReadIniWithPython(const QString& path)
{
    int code = -1;
    const QByteArray out =
        RunPython(QStringLiteral(SETTINGS_INI_PY), {QStringLiteral("dump"), path}, &code);
    EXPECT_EQ(0, code);
    return QJsonDocument::fromJson(out).object();
}

}  // namespace

class StationSelection : public PinnedClockStore {
protected:
    void TearDown() override
    {
        cs.reset();
        SettingsStore = settings->settings();
        reread.reset();
        PinnedClockStore::TearDown();
    }

    QSettings* S() const { return SettingsStore; }

    // The window destroyed and created again, with a settings object that reads the ini file
    // afresh (as a new process would), then the full load.
    void Restart()
    {
        cs.reset();
        ReopenSettings();
        Recreate();
        cs->initPhonebooks();
    }
    // The settings written to the ini file and read from it by a new settings object.
    void ReopenSettings()
    {
        S()->sync();
        auto next = std::make_unique<QSettings>(settings->fileName(), QSettings::IniFormat);
        next->setFallbacksEnabled(false);
        SettingsStore = next.get();
        reread.swap(next);
    }

    // Appends a station to the own phonebook (saved in "local.csv"); returns its index.
    int AddOwn(const StationProfile& p)
    {
        cs->AddStation(0, p, -1);
        return cs->phonebooks[0]->count - 1;
    }

    // A phonebook as a download leaves it: its file in the folder, scrambled, and its key under
    // "Phonebooks". Returns its index.
    int AddDownloaded(const QList<QByteArray>& names)
    {
        QByteArray csv = "profile,Server,User,Password,Protocol\r\n";
        for (const QByteArray& n : names)
            csv += n + ",dl.example:5004,,,RTP\r\n";
        const int before = cs->phonebookCount;
        EXPECT_EQ(names.size(), cs->ParsePhonebook(csv, QStringLiteral("dl.csv"), kDownloadSource));
        EXPECT_TRUE(cs->SavePhonebook(before));
        S()->setValue(QStringLiteral("Phonebooks/dl.csv"), kDownloadSource);
        cs->FillStationList(true);
        return before;
    }

    QString Stamp() const { return QLocale().toString(now, QLocale::ShortFormat); }
    QString LastUsedKey(const QString& name) const
    {
        return QStringLiteral("LastUsed/") + choosestation::StationKeyOf(name);
    }
    QTreeWidgetItem* ItemOf(int pb, int st) const { return cs->FindStationItem(pb, st); }
    QPushButton* Button(const char* name) const
    {
        return cs->findChild<QPushButton*>(QLatin1String(name));
    }

    std::unique_ptr<QSettings> reread;
};

// ---- The copy ----

struct CopyCase {
    const char* name;
    int protocol;
    int expectProtocol;
    int expectCodec;
    int locked;
};

class SelectionCopy : public StationSelection, public testing::WithParamInterface<CopyCase> {};

// The copy loses video and the protocols CLiveLib does not run; CLiveLib adopts it before the
// signal carries it with the station's presence state; the store keeps its record; Edit and
// Trash follow the lock.
TEST_P(SelectionCopy, HandsTheLiveOperationItsCopy)
{
    const CopyCase& c = GetParam();
    qputenv("ORVACAST_TEST_AUDIO", "null:channels=1,bits=16");
    CLiveLib lib;
    StationProfile p = Station("Video desk", c.protocol);
    p.videoHeight = 720;
    p.videoWidth = 1280;
    p.videoFramerate = 25;
    p.locked = c.locked;
    const int st = AddOwn(p);
    cs->phonebooks[0]->presenceState[st] = 3;
    cs->RememberSelection(0, 0);

    int libProtocolAtSignal = -1;
    QList<QPair<StationProfile*, int>> announced;
    QObject::connect(cs.get(), &choosestation::NewProfile, [&](StationProfile* sp, int presence) {
        libProtocolAtSignal = lib.currentProfile.protocol;
        announced.append({sp, presence});
    });
    cs->SelectStation(0, st);

    ASSERT_EQ(1, announced.size());
    EXPECT_EQ(&cs->currentProfile, announced[0].first);
    EXPECT_EQ(3, announced[0].second);
    EXPECT_EQ(c.expectProtocol, libProtocolAtSignal);  // NewProfile ran first
    for (const StationProfile* copy : {&cs->currentProfile, &lib.currentProfile}) {
        EXPECT_STREQ("Video desk", copy->name);
        EXPECT_EQ(c.expectProtocol, copy->protocol);
        EXPECT_EQ(c.expectCodec, copy->codec);
        EXPECT_EQ(0, copy->videoHeight);
        EXPECT_EQ(0, copy->videoWidth);
        EXPECT_EQ(0, copy->videoFramerate);
    }
    const StationProfile& kept = *cs->phonebooks[0]->stations[st];
    EXPECT_EQ(c.protocol, kept.protocol);
    EXPECT_EQ(kCodecG722, kept.codec);
    EXPECT_EQ(720, kept.videoHeight);
    EXPECT_EQ(1280, kept.videoWidth);
    EXPECT_EQ(25, kept.videoFramerate);
    EXPECT_EQ(c.locked == 0, Button("Edit")->isEnabled());
    EXPECT_EQ(c.locked == 0, Button("Trashcan")->isEnabled());
}

const CopyCase kCopyCases[] = {
    {"rtp", kProtocolRtp, kProtocolRtp, kCodecG722, 0},
    {"multicast_receiver_gets_no_encoder",
     kProtocolMulticastReceiver,
     kProtocolMulticastReceiver,
     kCodecNone,
     1},
    {"av_sip", kProtocolAvSip, kProtocolRtp, kCodecG722, 0},
    {"av_rtp", kProtocolAvRtp, kProtocolRtp, kCodecG722, 1},
    {"av_sc_rtp", kProtocolAvScRtp, kProtocolRtp, kCodecG722, 0},
};
INSTANTIATE_TEST_SUITE_P(Table, SelectionCopy, testing::ValuesIn(kCopyCases), [](const auto& i) {
    return std::string(i.param.name);
});

// Indexes that name no station give (0, 0), also when a download left the phonebook shorter than
// the remembered index; a stale selection stamps nothing.
TEST_F(StationSelection, MissingStationFallsBackToFirst)
{
    const int pb = AddDownloaded({"D0", "D1", "D2", "D3"});
    const struct {
        int pb, st;
    } bad[] = {{-1, 0}, {pb + 1, 0}, {kMaxPhonebooks, 0}, {0, -1}, {0, 2}, {pb, 4}, {1, 0}};
    for (const auto& b : bad) {
        cs->SelectStation(pb, 3);
        cs->SelectStation(b.pb, b.st);
        EXPECT_EQ(0, cs->currentPhonebook) << b.pb << "," << b.st;
        EXPECT_EQ(0, cs->currentStation) << b.pb << "," << b.st;
        EXPECT_STREQ("Echo server", cs->currentProfile.name);
    }

    cs->RememberSelection(pb, 3);
    // The download replaced the phonebook with a shorter one; the tree still shows the old one.
    cs->phonebooks[pb]->Clear();
    StationProfile one = Station("D0");
    cs->phonebooks[pb]->Append(&one);
    const QString before = S()->value(QStringLiteral("LastUsed/D0")).toString();
    cs->UpdateLastUsed();
    EXPECT_TRUE(cs->phonebooks[pb]->lastUsed[0].isEmpty());
    EXPECT_EQ(before, S()->value(QStringLiteral("LastUsed/D0")).toString());
    cs->SelectStation(cs->currentPhonebook, cs->currentStation);
    EXPECT_EQ(0, cs->currentPhonebook);
    EXPECT_EQ(0, cs->currentStation);

    // RememberSelection of a phonebook that does not exist changes nothing.
    cs->RememberSelection(0, 1);
    int announced = 0;
    QObject::connect(
        cs.get(), &choosestation::NewProfile, [&announced](StationProfile*, int) { ++announced; });
    for (int badBook : {-1, cs->phonebookCount, kMaxPhonebooks}) {
        cs->RememberSelection(badBook, 0);
        EXPECT_EQ(0, cs->currentPhonebook);
        EXPECT_EQ(1, cs->currentStation);
    }
    EXPECT_EQ(0, announced);
    EXPECT_EQ(QStringLiteral("local.csv"),
              S()->value(QStringLiteral("Stations/lastphonebook")).toString());
    EXPECT_EQ(QStringLiteral("Call the Orva office"),
              S()->value(QStringLiteral("Stations/laststation")).toString());

    // A station index past the end: (0, 0) selected, the phonebook remembered with no name.
    cs->RememberSelection(pb, 9);
    EXPECT_EQ(0, cs->currentPhonebook);
    EXPECT_EQ(0, cs->currentStation);
    EXPECT_EQ(kDownloadSource, S()->value(QStringLiteral("Stations/lastphonebook")).toString());
    EXPECT_EQ(QString(), S()->value(QStringLiteral("Stations/laststation")).toString());
}

// ---- By name ----

// The last phonebook that holds the name wins; a codec from 128 on cannot be selected by name
// (nothing changes) but its item can be clicked; an index past the last phonebook gives -1.
TEST_F(StationSelection, SelectProfileByName)
{
    const int first = AddDownloaded({"Shared", "Only here"});
    StationProfile shared = Station("Shared");
    shared.codec = kCodecMp2;
    AddOwn(shared);
    StationProfile future = Station("Future codec");
    future.codec = 255;
    const int futureIndex = AddOwn(future);
    const int later = cs->phonebookCount;
    ASSERT_EQ(2,
              cs->ParsePhonebook(
                  "profile,Server,User,Password\r\nX,x.example:1,,\r\nShared,s.example:2,,\r\n",
                  QStringLiteral("later.csv"),
                  QStringLiteral("/srv/later.csv")));
    ASSERT_GT(later, first);
    cs->FillStationList(true);

    for (bool saveit : {false, true}) {
        cs->SelectStation(0, 0);
        EXPECT_EQ(1, cs->selectProfilebyName(QStringLiteral("Shared"), -1, saveit));
        EXPECT_EQ(later, cs->currentPhonebook);
        EXPECT_EQ(1, cs->currentStation);
        EXPECT_STREQ("s.example:2", cs->currentProfile.server);
        EXPECT_EQ(QStringLiteral("/srv/later.csv"),
                  S()->value(QStringLiteral("Stations/lastphonebook")).toString());
        EXPECT_EQ(QStringLiteral("Shared"),
                  S()->value(QStringLiteral("Stations/laststation")).toString());
    }
    // In one phonebook.
    EXPECT_EQ(0, cs->selectProfilebyName(QStringLiteral("Shared"), first));
    EXPECT_EQ(first, cs->currentPhonebook);

    // Failures change nothing: selection, signal, settings.
    int announced = 0;
    QObject::connect(
        cs.get(), &choosestation::NewProfile, [&announced](StationProfile*, int) { ++announced; });
    const struct {
        const char* name;
        int book;
    } failures[] = {{"Future codec", -1},
                    {"Future codec", 0},
                    {"shared", -1},
                    {"Nowhere", -1},
                    {"", -1},
                    {"Shared", later + 1},
                    {"Shared", kMaxPhonebooks},
                    {"Only here", 0}};
    for (const auto& f : failures) {
        EXPECT_EQ(-1, cs->selectProfilebyName(QString::fromUtf8(f.name), f.book, true))
            << f.name << " " << f.book;
        EXPECT_EQ(first, cs->currentPhonebook);
        EXPECT_EQ(0, cs->currentStation);
    }
    EXPECT_EQ(0, announced);
    EXPECT_EQ(kDownloadSource, S()->value(QStringLiteral("Stations/lastphonebook")).toString());
    EXPECT_EQ(QStringLiteral("Shared"),
              S()->value(QStringLiteral("Stations/laststation")).toString());

    // The future codec's station is clicked.
    cs->phonebooks[0]->expanded = true;
    cs->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(cs.get()));
    cs->stationTree->setAnimated(false);
    QTreeWidgetItem* item = ItemOf(0, futureIndex);
    ASSERT_NE(nullptr, item);
    cs->stationTree->scrollToItem(item);
    const QRect rect = cs->stationTree->visualItemRect(item);
    ASSERT_FALSE(rect.isEmpty());
    // The press waits out the double-click interval: the test's clock starts at 0, and a first
    // press so close to it would count as a second click.
    QTest::mousePress(cs->stationTree->viewport(), Qt::LeftButton, {}, rect.center(), 500);
    QTest::mouseRelease(cs->stationTree->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(0, cs->currentPhonebook);
    EXPECT_EQ(futureIndex, cs->currentStation);
    EXPECT_STREQ("Future codec", cs->currentProfile.name);
    EXPECT_EQ(QStringLiteral("Future codec"),
              S()->value(QStringLiteral("Stations/laststation")).toString());
}

// Source and name: empty ones give (0, 0); the source is compared case-sensitively; the first
// phonebook of that source that holds the station wins and is expanded.
TEST_F(StationSelection, SelectByNames)
{
    const QString src = QStringLiteral("/srv/groups.csv");
    ASSERT_EQ(
        4,
        cs->ParsePhonebook("profile,Server,User,Password,Folder\r\nA,a:1,,,One\r\nB,b:1,,,Two\r\n"
                           "B,b:2,,,Three\r\nC,c:1,,,One\r\n",
                           QStringLiteral("groups.csv"),
                           src));
    const int one = BookNamed(QStringLiteral("One"));
    const int two = BookNamed(QStringLiteral("Two"));
    ASSERT_GE(one, 2);
    ASSERT_GE(two, 2);
    for (int pb = 0; pb < cs->phonebookCount; ++pb)
        cs->phonebooks[pb]->expanded = false;

    cs->SelectByNames(src, QStringLiteral("B"));
    EXPECT_EQ(two, cs->currentPhonebook);
    EXPECT_STREQ("b:1", cs->currentProfile.server);
    EXPECT_TRUE(cs->phonebooks[two]->expanded);
    EXPECT_FALSE(cs->phonebooks[one]->expanded);

    const struct {
        QString source, name;
    } fallbacks[] = {{QString(), QStringLiteral("B")},
                     {src, QString()},
                     {QStringLiteral("/SRV/groups.csv"), QStringLiteral("B")},
                     {src, QStringLiteral("Echo server")},
                     {QStringLiteral("local.csv"), QStringLiteral("B")}};
    for (const auto& f : fallbacks) {
        cs->SelectStation(two, 0);
        cs->SelectByNames(f.source, f.name);
        EXPECT_EQ(0, cs->currentPhonebook) << qPrintable(f.source + "|" + f.name);
        EXPECT_EQ(0, cs->currentStation);
    }

    // The own phonebook's "Warten auf Anruf", by names.
    cs->SwitchToPentrelApp(true);
    EXPECT_EQ(0, cs->currentPhonebook);
    EXPECT_EQ(0, cs->currentStation);
    const int wait = AddOwn(Station("Warten auf Anruf"));
    cs->SelectStation(two, 0);
    cs->SwitchToPentrelApp(false);
    EXPECT_EQ(0, cs->currentPhonebook);
    EXPECT_EQ(wait, cs->currentStation);
}

// ---- Restart ----

// A station of a downloaded phonebook, selected and stamped, is selected and stamped again after
// the window is created anew; once its phonebook is removed the selection is (0, 0), also after
// the next restart, and the stamp's key goes with the name.
TEST_F(StationSelection, SelectionAndStampSurviveRestart)
{
    const int pb = AddDownloaded({"D0", "D1", "D2"});
    QTreeWidgetItem* item = ItemOf(pb, 2);
    ASSERT_NE(nullptr, item);
    cs->on_StationList_itemClicked(item, 0);
    cs->UpdateLastUsed();
    EXPECT_EQ(Stamp(), ItemOf(pb, 2)->text(2));

    Restart();
    const int again = BookNamed(QStringLiteral("dl"));
    ASSERT_GE(again, 2);
    EXPECT_EQ(again, cs->currentPhonebook);
    EXPECT_EQ(2, cs->currentStation);
    EXPECT_STREQ("D2", cs->currentProfile.name);
    EXPECT_TRUE(cs->phonebooks[again]->expanded);
    EXPECT_EQ(Stamp(), cs->phonebooks[again]->lastUsed[2]);
    ASSERT_NE(nullptr, ItemOf(again, 2));
    EXPECT_EQ(Stamp(), ItemOf(again, 2)->text(2));
    EXPECT_EQ(QString(), ItemOf(again, 1)->text(2));

    cs->RemovePhonebook(again);
    EXPECT_EQ(0, cs->currentPhonebook);
    EXPECT_EQ(0, cs->currentStation);
    Restart();
    EXPECT_EQ(0, cs->currentPhonebook);
    EXPECT_EQ(0, cs->currentStation);
    EXPECT_STREQ("Echo server", cs->currentProfile.name);
    EXPECT_FALSE(S()->contains(QStringLiteral("LastUsed/D2")));
}

// Remembered values that name nothing fall back to (0, 0) without a word.
TEST_F(StationSelection, RememberedValuesThatNameNothing)
{
    AddDownloaded({"D0"});
    const struct {
        const char* phonebook;
        const char* station;
    } cases[] = {{"https://gone.example/x.csv", "D0"},
                 {"https://pb.example/DL.csv", "D0"},
                 {"https://pb.example/dl.csv", "Gone"},
                 {"", "Echo server"},
                 {"local.csv", ""}};
    for (const auto& c : cases) {
        S()->setValue(QStringLiteral("Stations/lastphonebook"), QString::fromUtf8(c.phonebook));
        S()->setValue(QStringLiteral("Stations/laststation"), QString::fromUtf8(c.station));
        Restart();
        EXPECT_EQ(0, cs->currentPhonebook) << c.phonebook << " " << c.station;
        EXPECT_EQ(0, cs->currentStation);
        EXPECT_TRUE(boxes.isEmpty()) << qPrintable(boxes.join('\n'));
    }
}

// ---- Last-used texts ----

// The stamp: the pinned moment in the locale's short format, in the item, the store and the key,
// read back by the tree's sort. Two stations of one name share the key; a later stamp of either
// reaches both at the next full load.
TEST_F(StationSelection, StampIsTheLocalesShortFormatAndShared)
{
    const int dl = AddDownloaded({"Echo server", "D1"});
    cs->SelectStation(0, 1);
    cs->UpdateLastUsed();
    const QString first = Stamp();
    EXPECT_EQ(QStringLiteral("5/14/24 9:30 AM"), first);
    EXPECT_EQ(first, cs->phonebooks[0]->lastUsed[1]);
    EXPECT_EQ(first, ItemOf(0, 1)->text(2));
    EXPECT_EQ(first, S()->value(QStringLiteral("LastUsed/Call the Orva office")).toString());

    now = QDateTime(QDate(2024, 5, 2), QTime(17, 5));
    cs->SelectStation(dl, 0);
    cs->UpdateLastUsed();
    EXPECT_EQ(Stamp(), cs->phonebooks[dl]->lastUsed[0]);
    EXPECT_TRUE(cs->phonebooks[0]->lastUsed[0].isEmpty());  // shared only through the key

    Restart();
    EXPECT_EQ(Stamp(), cs->phonebooks[0]->lastUsed[0]);
    EXPECT_EQ(Stamp(), cs->phonebooks[BookNamed(QStringLiteral("dl"))]->lastUsed[0]);
    EXPECT_EQ(first, cs->phonebooks[0]->lastUsed[1]);

    // The tree reads the stamps back as dates: the earlier one sorts first.
    cs->sortEnabled = true;
    cs->FillStationList(true);
    cs->stationTree->sortByColumn(2, Qt::AscendingOrder);
    QTreeWidgetItem* local = ItemOf(0, 0)->parent();
    EXPECT_EQ(QStringLiteral("Echo server"), local->child(0)->text(0));
    EXPECT_EQ(QStringLiteral("Call the Orva office"), local->child(1)->text(0));
    cs->stationTree->sortByColumn(2, Qt::DescendingOrder);
    EXPECT_EQ(QStringLiteral("Call the Orva office"), local->child(0)->text(0));
}

// Under a filter that hides the selected station, in a phonebook the tree never shows, and with
// nothing selected, UpdateLastUsed changes nothing: store, ini and tree.
TEST_F(StationSelection, UpdateLastUsedNeedsTheStationInTheTree)
{
    cs->SelectStation(0, 1);
    cs->findChild<QLineEdit*>(QStringLiteral("editFilter"))->setText(QStringLiteral("echo"));
    cs->FillStationList(false);
    ASSERT_EQ(nullptr, ItemOf(0, 1));
    cs->UpdateLastUsed();
    EXPECT_TRUE(cs->phonebooks[0]->lastUsed[1].isEmpty());
    EXPECT_FALSE(S()->childGroups().contains(QStringLiteral("LastUsed")));
    ASSERT_NE(nullptr, ItemOf(0, 0));
    EXPECT_EQ(QString(), ItemOf(0, 0)->text(2));

    cs->findChild<QLineEdit*>(QStringLiteral("editFilter"))->clear();
    const QString src = QStringLiteral("/srv/k.csv");
    ASSERT_EQ(1,
              cs->ParsePhonebook("profile,Server,User,Password,Folder\r\nK,k:1,,,known\r\n",
                                 QStringLiteral("k.csv"),
                                 src));
    cs->FillStationList(true);
    cs->SelectByNames(src, QStringLiteral("K"));
    ASSERT_TRUE(cs->phonebooks[cs->currentPhonebook]->known);
    cs->UpdateLastUsed();
    EXPECT_TRUE(cs->phonebooks[cs->currentPhonebook]->lastUsed[0].isEmpty());

    cs->currentPhonebook = -1;
    cs->UpdateLastUsed();
    EXPECT_FALSE(S()->childGroups().contains(QStringLiteral("LastUsed")));
}

// Names that QSettings would split or escape keep their stamp across a restart; only "/" and "%"
// change the key, and the names that contain neither are their own key.
TEST_F(StationSelection, AwkwardNamesKeepTheirStamp)
{
    QByteArray longName;
    for (int i = 0; i < 127; ++i)
        longName += "\xc3\xa9";  // é
    longName += 'x';
    ASSERT_EQ(255, longName.size());
    const QList<QByteArray> names = {"News/Sport",
                                     "Back\\slash",
                                     "50% off",
                                     "Pre%2Fencoded",
                                     "a%25b",
                                     "//",
                                     "eq=ual [x]",
                                     longName,
                                     "News"};
    QList<int> index;
    int minute = 0;
    for (const QByteArray& n : names) {
        index << AddOwn(Station(n));
        cs->SelectStation(0, index.last());
        now = QDateTime(QDate(2024, 5, 14), QTime(10, minute++));
        cs->UpdateLastUsed();
    }
    EXPECT_EQ(QStringLiteral("News%2FSport"), choosestation::StationKeyOf("News/Sport"));
    EXPECT_EQ(QStringLiteral("Pre%252Fencoded"), choosestation::StationKeyOf("Pre%2Fencoded"));

    // Read from the file: every name is one key of the group, none a sub-group.
    Restart();
    S()->beginGroup(QStringLiteral("LastUsed"));
    const QStringList keys = S()->childKeys();
    EXPECT_TRUE(S()->childGroups().isEmpty()) << qPrintable(S()->childGroups().join(','));
    S()->endGroup();
    EXPECT_EQ(names.size(), keys.size());
    minute = 0;
    for (int i = 0; i < names.size(); ++i) {
        const QString name = QString::fromUtf8(names[i]);
        ASSERT_EQ(name, cs->phonebooks[0]->StationName(index[i])) << i;
        const QString expect = QLocale().toString(
            QDateTime(QDate(2024, 5, 14), QTime(10, minute++)), QLocale::ShortFormat);
        EXPECT_EQ(expect, cs->phonebooks[0]->lastUsed[index[i]]) << qPrintable(name);
        const QString key = choosestation::StationKeyOf(name);
        EXPECT_TRUE(keys.contains(key)) << qPrintable(key);
        EXPECT_EQ(name, choosestation::StationNameOfKey(key));
        if (!name.contains('/') && !name.contains('%')) {
            EXPECT_EQ(name, key);
        }
    }

    // A line break cannot be stored in a phonebook file, but its key holds it: a phonebook of
    // the store alone, stamped, and read back from the ini file.
    const int pb = cs->phonebookCount++;
    cs->phonebooks[pb] = new Phonebook(QStringLiteral("mem.csv"), QStringLiteral("/mem"), {});
    for (const char* n : {"line\nbreak", "tab\tand\rreturn"}) {
        StationProfile p = Station(n);
        cs->phonebooks[pb]->Append(&p);
    }
    cs->FillStationList(true);
    now = QDateTime(QDate(2024, 7, 1), QTime(12, 0));
    for (int st : {0, 1}) {
        cs->SelectStation(pb, st);
        cs->UpdateLastUsed();
        cs->phonebooks[pb]->lastUsed[st].clear();
    }
    ReopenSettings();
    cs->LoadLastUsed();
    EXPECT_EQ(Stamp(), cs->phonebooks[pb]->lastUsed[0]);
    EXPECT_EQ(Stamp(), cs->phonebooks[pb]->lastUsed[1]);
    EXPECT_TRUE(S()->contains(QStringLiteral("LastUsed/line\nbreak")));
}

// Keys an earlier version wrote: "Back\slash" is read as it stands; "News/Sport" as a sub-group
// is moved to its key (the key of this version wins when both exist). Pruning removes the keys
// of vanished names in both groups, exactly and case-sensitively, and keeps the others.
TEST_F(StationSelection, EarlierKeysAreReadAndVanishedOnesPruned)
{
    for (const char* n : {"Back\\slash", "News/Sport", "News", "Both/Forms", "50% off"})
        AddOwn(Station(n));
    QSettings* s = S();
    s->setValue(QStringLiteral("LastUsed/Back\\slash"), QStringLiteral("old backslash"));
    s->setValue(QStringLiteral("LastUsed/News/Sport"), QStringLiteral("old sub-group"));
    s->setValue(QStringLiteral("LastUsed/News"), QStringLiteral("news text"));
    s->setValue(QStringLiteral("LastUsed/Both/Forms"), QStringLiteral("older"));
    s->setValue(QStringLiteral("LastUsed/Both%2FForms"), QStringLiteral("newer"));
    s->setValue(QStringLiteral("LastUsed/50% off"), QStringLiteral("raw percent"));
    s->setValue(QStringLiteral("LastUsed/echo server"), QStringLiteral("wrong case"));
    s->setValue(QStringLiteral("LastUsed/Gone/Away"), QStringLiteral("vanished sub-group"));
    s->setValue(QStringLiteral("LastUsed/Gone"), QStringLiteral("vanished"));
    s->setValue(QStringLiteral("LastUsed/Not a date"), QStringLiteral("vanished too"));
    s->setValue(QStringLiteral("LastAccessEn/News%2FSport"), QStringLiteral("code1"));
    s->setValue(QStringLiteral("LastAccessEn/Echo server"), QStringLiteral("code2"));
    s->setValue(QStringLiteral("LastAccessEn/Echo Server"), QStringLiteral("code3"));
    s->setValue(QStringLiteral("LastAccessEn/Gone"), QStringLiteral("code4"));
    s->setValue(QStringLiteral("Other/Gone"), QStringLiteral("not ours"));

    Restart();
    auto lastUsedOf = [&](const char* name) {
        return cs->phonebooks[0]->lastUsed[cs->phonebooks[0]->IndexOf(QString::fromUtf8(name))];
    };
    EXPECT_EQ(QStringLiteral("old backslash"), lastUsedOf("Back\\slash"));
    EXPECT_EQ(QStringLiteral("old sub-group"), lastUsedOf("News/Sport"));
    EXPECT_EQ(QStringLiteral("news text"), lastUsedOf("News"));
    EXPECT_EQ(QStringLiteral("newer"), lastUsedOf("Both/Forms"));
    EXPECT_EQ(QStringLiteral("raw percent"), lastUsedOf("50% off"));
    EXPECT_EQ(QString(), lastUsedOf("Echo server"));

    S()->beginGroup(QStringLiteral("LastUsed"));
    QStringList lastUsed = S()->allKeys();
    S()->endGroup();
    S()->beginGroup(QStringLiteral("LastAccessEn"));
    QStringList access = S()->allKeys();
    S()->endGroup();
    lastUsed.sort();
    access.sort();
    EXPECT_EQ(QStringList({"50%25 off", "Back\\slash", "Both%2FForms", "News", "News%2FSport"}),
              lastUsed);
    EXPECT_EQ(QStringList({"Echo server", "News%2FSport"}), access);
    EXPECT_EQ(QStringLiteral("code1"),
              S()->value(QStringLiteral("LastAccessEn/News%2FSport")).toString());
    EXPECT_EQ(QStringLiteral("not ours"), S()->value(QStringLiteral("Other/Gone")).toString());

    // Once moved, the keys stay as they are.
    Restart();
    S()->beginGroup(QStringLiteral("LastUsed"));
    QStringList again = S()->allKeys();
    S()->endGroup();
    again.sort();
    EXPECT_EQ(lastUsed, again);
    EXPECT_EQ(QStringLiteral("old sub-group"), lastUsedOf("News/Sport"));
}

// Values that are no dates are shown as text and sort after the dates, in both orders.
TEST_F(StationSelection, ValuesThatAreNoDates)
{
    for (const char* n : {"A", "B", "C", "D"})
        AddOwn(Station(n));
    S()->setValue(QStringLiteral("LastUsed/A"), QStringLiteral("garbled"));
    S()->setValue(QStringLiteral("LastUsed/B"), QStringLiteral("5/1/24 8:00 AM"));
    S()->setValue(QStringLiteral("LastUsed/C"), QStringList{"x", "y"});
    S()->setValue(QStringLiteral("LastUsed/D"), QStringLiteral("99/99/99 99:99 XM"));
    Restart();
    EXPECT_EQ(QStringLiteral("garbled"), ItemOf(0, 2)->text(2));
    cs->sortEnabled = true;
    cs->FillStationList(true);
    for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        cs->stationTree->sortByColumn(2, order);
        EXPECT_EQ(QStringLiteral("B"), ItemOf(0, 0)->parent()->child(0)->text(0));
    }
}

// ---- python3 reads the ini ----

// configparser, with QSettings' key and value escaping and the station-name keys decoded, finds
// the remembered selection and the stamps, an encoded name among them.
TEST_F(StationSelection, PythonConfigParserReadsTheIni)
{
    const int pb = AddDownloaded({"News/Sport", "50% off", "Back\\slash"});
    const QList<int> stamped = {0, 1, 2};
    QStringList texts;
    for (int st : stamped) {
        now = QDateTime(QDate(2024, 6, 1 + st), QTime(8 + st, 15));
        cs->SelectStation(pb, st);
        cs->UpdateLastUsed();
        texts << Stamp();
    }
    cs->on_StationList_itemClicked(ItemOf(pb, 0), 0);
    S()->sync();

    const QJsonObject ini = ReadIniWithPython(S()->fileName());
    const QJsonObject stations = ini.value(QStringLiteral("Stations")).toObject();
    EXPECT_EQ(kDownloadSource, stations.value(QStringLiteral("lastphonebook")).toString());
    EXPECT_EQ(QStringLiteral("News/Sport"),
              stations.value(QStringLiteral("laststation")).toString());
    const QJsonObject lastUsed = ini.value(QStringLiteral("LastUsed")).toObject();
    EXPECT_EQ(3, lastUsed.size()) << QJsonDocument(lastUsed).toJson().constData();
    EXPECT_EQ(texts[0], lastUsed.value(QStringLiteral("News/Sport")).toString());
    EXPECT_EQ(texts[1], lastUsed.value(QStringLiteral("50% off")).toString());
    EXPECT_EQ(texts[2], lastUsed.value(QStringLiteral("Back\\slash")).toString());
    // On disk the name's "/" is this key's "%2F", which QSettings writes as "%252F": one key.
    const QByteArray file = ReadBytes(S()->fileName());
    EXPECT_TRUE(file.contains("\nNews%252FSport=")) << file.constData();
}

}  // namespace selection_test
