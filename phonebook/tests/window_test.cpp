// The phonebook window: the form, filling the tree under a filter, the order of "Last used", the
// buttons, Trash after keyboard navigation, the context menus, the live lock, the remembered
// geometry and sort order, and re-translation. Offscreen, driven with QTest and QSignalSpy;
// message boxes and menus are answered through their seams.
#include <cstring>

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include "phonebook_test_util.h"
#include "profile_csv.h"
#include "stationicons.h"

namespace window_test {

namespace {

StationProfile Station(const QByteArray& name)
{
    StationProfile p;
    ClearStationProfile(&p, 0);
    CopyBoundedString(p.name, name.constData());
    CopyBoundedString(p.server, "studio.example:5004");
    p.protocol = kProtocolRtp;
    return p;
}

// The texts of a menu's entries, a separator as "-", each with its entry number.
QStringList Entries(const QMenu& menu)
{
    QStringList out;
    for (QAction* a : menu.actions())
        out << (a->isSeparator() ? QStringLiteral("-")
                                 : a->text() + QLatin1Char('=') + a->data().toString());
    return out;
}

QString Date(int day, int hour)
{
    return QLocale().toString(QDateTime(QDate(2024, 3, day), QTime(hour, 5)), QLocale::ShortFormat);
}

}  // namespace

class PhonebookWindow : public PhonebookStore {
protected:
    void SetUp() override
    {
        // Dates are read in the default locale's short format: pinned here.
        qputenv("LANG", "en_US.UTF-8");
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        PhonebookStore::SetUp();
        cs->initPhonebooks();  // local: "Echo server", "Call the Orva office"; "Web links" empty
    }
    void TearDown() override
    {
        choosestation::runContextMenu = [](QMenu* menu, const QPoint& pos) {
            return menu->exec(pos);
        };
        PhonebookStore::TearDown();
    }

    template <class T> T* W(const char* name) const
    {
        T* w = cs->findChild<T*>(QLatin1String(name));
        EXPECT_NE(nullptr, w) << name;
        return w;
    }
    QTreeWidget* Tree() const { return cs->stationTree; }

    // EditStation's arguments, recorded as they come (the record's pointer is the store's own).
    struct EditCall {
        QByteArray name;
        int phonebook;
        int station;
    };
    std::shared_ptr<QList<EditCall>> RecordEdits()
    {
        auto calls = std::make_shared<QList<EditCall>>();
        QObject::connect(
            cs.get(), &choosestation::EditStation, [calls](StationProfile* p, int pb, int st) {
                calls->append({QByteArray(p->name), pb, st});
            });
        return calls;
    }

    // A phonebook straight into the store (no file): the window needs none.
    int AddBook(const QString& group, const QString& source, const QList<StationProfile>& list)
    {
        const int pb = cs->phonebookCount++;
        cs->phonebooks[pb] = new Phonebook(QStringLiteral("book%1.csv").arg(pb), source, group);
        for (StationProfile p : list)
            cs->phonebooks[pb]->Append(&p);
        return pb;
    }

    QStringList TopNames() const
    {
        QStringList out;
        for (int i = 0; i < Tree()->topLevelItemCount(); ++i)
            out << Tree()->topLevelItem(i)->text(0);
        return out;
    }
    QStringList ChildNames(int top, int column = 0) const
    {
        QStringList out;
        QTreeWidgetItem* t = Tree()->topLevelItem(top);
        for (int c = 0; t != nullptr && c < t->childCount(); ++c)
            out << t->child(c)->text(column);
        return out;
    }
    void Filter(const QString& text)
    {
        W<QLineEdit>("editFilter")->setText(text);
        cs->FillStationList(false);
    }
    void ShowWindow()
    {
        cs->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(cs.get()));
    }
    QPoint CentreOf(QTreeWidgetItem* item) const
    {
        Tree()->scrollToItem(item);
        return Tree()->visualItemRect(item).center();
    }
};

// The form: object names, size, texts, accessible names, hidden controls, tab order, the style
// sheet's branch images, and every image it names compiled in.
TEST_F(PhonebookWindow, FormIsExact)
{
    EXPECT_EQ(QStringLiteral("choosestation"), cs->objectName());
    EXPECT_EQ(QSize(394, 491), cs->size());
    EXPECT_EQ(QStringLiteral("Select a station"), cs->windowTitle());
    EXPECT_EQ(QStringLiteral("+"), W<QPushButton>("AddNew")->text());
    EXPECT_EQ(QStringLiteral("new"), W<QPushButton>("AddNew")->accessibleName());
    EXPECT_EQ(QStringLiteral("new"), W<QPushButton>("AddNew")->accessibleDescription());
    EXPECT_EQ(QStringLiteral("Edit"), W<QPushButton>("Edit")->text());
    EXPECT_TRUE(W<QPushButton>("Trashcan")->text().isEmpty());
    EXPECT_EQ(QSize(20, 20), W<QPushButton>("Trashcan")->iconSize());
    EXPECT_EQ(QStringLiteral("delete"), W<QPushButton>("Trashcan")->accessibleName());
    EXPECT_EQ(QStringLiteral("clear"), W<QPushButton>("pushClear")->accessibleName());
    EXPECT_TRUE(W<QPushButton>("pushClear")->isFlat());
    EXPECT_EQ(Qt::NoFocus, W<QPushButton>("pushClear")->focusPolicy());
    EXPECT_EQ(QStringLiteral("Sort"), W<QCheckBox>("Sort")->text());
    EXPECT_EQ(QStringLiteral("Done"), W<QPushButton>("done")->text());
    EXPECT_TRUE(W<QPushButton>("done")->isDefault());
    EXPECT_EQ(QStringLiteral("station list"), Tree()->accessibleName());
    EXPECT_EQ(QSize(24, 24), Tree()->iconSize());
    EXPECT_EQ(Qt::CustomContextMenu, Tree()->contextMenuPolicy());
    EXPECT_EQ(50, Tree()->header()->minimumSectionSize());
    EXPECT_EQ(100, Tree()->header()->defaultSectionSize());
    {
        // Switching sorting on and off shows and hides the indicator: the form's own state.
        choosestation fresh;
        EXPECT_TRUE(fresh.stationTree->header()->isSortIndicatorShown());
        EXPECT_TRUE(fresh.stationTree->isAnimated());
        EXPECT_TRUE(fresh.stationTree->alternatingRowColors());
        EXPECT_TRUE(fresh.stationTree->header()->cascadingSectionResizes());
    }
    EXPECT_TRUE(cs->styleSheet().contains(QLatin1String("url(:/branchClosed)")));
    EXPECT_TRUE(cs->styleSheet().contains(QLatin1String("url(:/branchOpen)")));
    for (const char* name : {":/AddressBook",
                             ":/Generic",
                             ":/URI",
                             ":/PinCoded",
                             ":/Cross",
                             ":/PresenceOffline",
                             ":/PresenceAvailable",
                             ":/PresenceAway",
                             ":/PresenceBusy",
                             ":/PresenceOnthephone",
                             ":/Trash",
                             ":/search",
                             ":/EditClear",
                             ":/branchClosed",
                             ":/branchOpen"})
        EXPECT_FALSE(QImage(QString::fromLatin1(name)).isNull()) << name;

    EXPECT_TRUE(W<QPushButton>("DefaultButton")->isHidden());
    W<QLabel>("labelSIPurl")->show();
    ShowWindow();
    EXPECT_TRUE(W<QLabel>("labelSIPurl")->isHidden());
    EXPECT_TRUE(W<QPushButton>("DefaultButton")->isHidden());
    EXPECT_EQ((QStringList{QStringLiteral("Name"), QString(), QStringLiteral("Last used")}),
              (QStringList{Tree()->headerItem()->text(0),
                           Tree()->headerItem()->text(1),
                           Tree()->headerItem()->text(2)}));

    QApplication::setActiveWindow(cs.get());
    Tree()->setFocus();
    QStringList order{QApplication::focusWidget()->objectName()};
    for (int i = 0; i < 7; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(QStringList({"StationList",
                           "editFilter",
                           "Sort",
                           "AddNew",
                           "Edit",
                           "Trashcan",
                           "done",
                           "StationList"}),
              order);
}

// One store, filtered several ways: known and empty phonebooks are never shown, the filter is a
// case-insensitive literal substring, phonebooks left without a match go, a single match
// becomes current, and expanding under a filter leaves the phonebooks' own state alone.
struct FillCase {
    const char* name;
    const char* filter;
    QStringList tops;
    QStringList studio;   // the children of "Studio", when shown
    const char* current;  // the current item's text; "" for none
};

class FillStationList : public PhonebookWindow, public testing::WithParamInterface<FillCase> {};

TEST_P(FillStationList, ShowsWhatMatches)
{
    const FillCase& c = GetParam();
    AddBook(QStringLiteral("known"), QStringLiteral("/srv/k.csv"), {Station("Known one")});
    AddBook(QStringLiteral("Empty"), QStringLiteral("/srv/e.csv"), {});
    StationProfile hidden = Station("Gamma");
    hidden.hidden = 1;
    const int studio = AddBook(QStringLiteral("Studio"),
                               QStringLiteral("/srv/s.csv"),
                               {Station("Alpha"),
                                Station("Beta"),
                                hidden,
                                Station("x*[(\\y"),
                                Station("<b>x</b>"),
                                Station("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d")});
    Filter(QString::fromUtf8(c.filter));

    EXPECT_EQ(c.tops, TopNames());
    const int studioTop = TopNames().indexOf(QStringLiteral("Studio"));
    if (studioTop >= 0) {
        EXPECT_EQ(c.studio, ChildNames(studioTop));
        // Expanded to show the matches, without marking the phonebook expanded.
        EXPECT_EQ(*c.filter != '\0', Tree()->topLevelItem(studioTop)->isExpanded());
        EXPECT_FALSE(cs->phonebooks[studio]->expanded);
    }
    QTreeWidgetItem* current = Tree()->currentItem();
    EXPECT_EQ(QString::fromUtf8(c.current), current ? current->text(0) : QString());
}

const QStringList kAllStudio{"Alpha",
                             "Beta",
                             "Gamma",
                             "x*[(\\y",
                             "<b>x</b>",
                             QString::fromUtf8("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d")};

INSTANTIATE_TEST_SUITE_P(
    Table,
    FillStationList,
    testing::Values(
        // No filter: the selected station (local's first) is current.
        FillCase{"no_filter", "", {"local", "Studio"}, kAllStudio, "Echo server"},
        FillCase{"none", "zzz", {}, {}, ""},
        FillCase{"one_any_case", "ALPH", {"Studio"}, {"Alpha"}, "Alpha"},
        FillCase{"literal_pattern", "*[(\\", {"Studio"}, {"x*[(\\y"}, "x*[(\\y"},
        FillCase{"markup_text", "<b>", {"Studio"}, {"<b>x</b>"}, "<b>x</b>"},
        FillCase{"right_to_left",
                 "\xd7\x9c\xd7\x95",
                 {"Studio"},
                 {QString::fromUtf8("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d")},
                 "\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d"},
        // A hidden match shows nothing: its phonebook goes like one without a match.
        FillCase{"hidden_only", "gamma", {}, {}, ""},
        FillCase{"all_of_both", "e", {"local", "Studio"}, {"Beta"}, "Echo server"}),
    [](const auto& i) { return std::string(i.param.name); });

// The station marks: the station's own icon, the PIN, the unsupported codec's text and cross,
// hidden stations, and a name of 255 bytes shown whole as plain text.
TEST_F(PhonebookWindow, StationItemsCarryTheirMarks)
{
    ASSERT_TRUE(LoadStationIconData(QStringLiteral("logo.png"), MakePng(16, 16)));
    StationProfile icon = Station("Iconic");
    CopyBoundedString(icon.streamIcon, "logo.png");
    StationProfile pin = Station("Pinned");
    CopyBoundedString(pin.secureSeed, "1234");
    StationProfile codec = Station("Future");
    codec.codec = 255;
    StationProfile hidden = Station("Ghost");
    hidden.hidden = 1;
    QByteArray longName(255, 'n');
    const int pb = AddBook(QStringLiteral("Marks"),
                           QStringLiteral("https://pb.example/marks.csv"),
                           {icon, pin, codec, hidden, Station(longName)});
    cs->phonebooks[pb]->lastUsed[2] = Date(1, 9);
    cs->FillStationList(true);

    auto item = [&](int st) { return cs->FindStationItem(pb, st); };
    ASSERT_NE(nullptr, item(4));
    EXPECT_EQ(ImageOf(StationIcon(QStringLiteral("logo.png"))), ImageOf(item(0)->icon(0)));
    EXPECT_TRUE(item(0)->icon(1).isNull());
    EXPECT_EQ(ResourceImage(":/PinCoded"), ImageOf(item(1)->icon(1)));
    EXPECT_TRUE(item(1)->icon(0).isNull());
    EXPECT_EQ(QStringLiteral("Unsupported codec"), item(2)->text(2));
    EXPECT_EQ(ResourceImage(":/Cross"), ImageOf(item(2)->icon(1)));
    EXPECT_TRUE(item(3)->isHidden());
    EXPECT_FALSE(item(4)->isHidden());
    EXPECT_EQ(QString::fromLatin1(longName), item(4)->text(0));
    // Phonebook icons: the own phonebook, station links, any other.
    EXPECT_EQ(ResourceImage(":/Generic"), ImageOf(Tree()->topLevelItem(0)->icon(0)));
    EXPECT_EQ(ResourceImage(":/AddressBook"), ImageOf(Tree()->topLevelItem(1)->icon(0)));
    StationProfile link = Station("Linked");
    cs->AddStation(1, link, -1);
    EXPECT_EQ(ResourceImage(":/URI"), ImageOf(Tree()->topLevelItem(1)->icon(0)));
}

// The selected station is made current, its phonebook expanded, and Edit and Trash follow its
// lock; a filter that leaves no match removes the phonebook and clearing it brings it back.
TEST_F(PhonebookWindow, SelectedStationAndClearingTheFilter)
{
    StationProfile locked = Station("Locked");
    locked.locked = 1;
    const int pb =
        AddBook(QStringLiteral("Studio"), QStringLiteral("/srv/s.csv"), {Station("A"), locked});
    for (int st : {0, 1}) {
        cs->SelectStation(pb, st);
        cs->FillStationList(true);
        ASSERT_NE(nullptr, Tree()->currentItem());
        EXPECT_EQ(cs->FindStationItem(pb, st), Tree()->currentItem());
        EXPECT_TRUE(cs->phonebooks[pb]->expanded);
        EXPECT_EQ(st == 0, W<QPushButton>("Edit")->isEnabled());
        EXPECT_EQ(st == 0, W<QPushButton>("Trashcan")->isEnabled());
    }

    ShowWindow();
    QTest::keyClicks(W<QLineEdit>("editFilter"), QStringLiteral("echo"));
    EXPECT_EQ(QStringList{"local"}, TopNames());
    QTest::mouseClick(W<QPushButton>("pushClear"), Qt::LeftButton);
    EXPECT_TRUE(W<QLineEdit>("editFilter")->text().isEmpty());
    EXPECT_EQ(QStringList({"local", "Studio"}), TopNames());
}

// With Sort on, "Last used" ascending puts dates in order and then the stations never used and
// texts that are no date; descending puts the newest first and those still last. Column 0 sorts
// by plain text.
TEST_F(PhonebookWindow, SortingByLastUsed)
{
    StationProfile future = Station("Future codec");
    future.codec = 200;
    const int pb = AddBook(QStringLiteral("Studio"),
                           QStringLiteral("/srv/s.csv"),
                           {Station("never"),
                            Station("march2"),
                            future,
                            Station("march10"),
                            Station("garbled"),
                            Station("march1")});
    Phonebook* book = cs->phonebooks[pb];
    book->lastUsed[1] = Date(2, 8);
    book->lastUsed[3] = Date(10, 7);
    book->lastUsed[4] = QStringLiteral("yesterday-ish");
    book->lastUsed[5] = Date(1, 23);
    cs->FillStationList(true);
    ShowWindow();
    QTest::mouseClick(W<QCheckBox>("Sort"), Qt::LeftButton);
    ASSERT_TRUE(cs->sortEnabled);
    EXPECT_EQ(1, settings->settings()->value(QStringLiteral("Stations/Sort")).toInt());
    auto studio = [&] { return ChildNames(TopNames().indexOf(QStringLiteral("Studio"))); };

    Tree()->sortByColumn(2, Qt::AscendingOrder);
    QStringList order = studio();
    ASSERT_EQ(6, order.size());
    EXPECT_EQ(QStringList({"march1", "march2", "march10"}), order.mid(0, 3));
    EXPECT_EQ((QSet<QString>{"never", "Future codec", "garbled"}),
              (QSet<QString>{order.at(3), order.at(4), order.at(5)}));

    Tree()->sortByColumn(2, Qt::DescendingOrder);
    order = studio();
    EXPECT_EQ(QStringList({"march10", "march2", "march1"}), order.mid(0, 3));

    Tree()->sortByColumn(0, Qt::AscendingOrder);
    EXPECT_EQ(QStringList({"Future codec", "garbled", "march1", "march10", "march2", "never"}),
              studio());

    // Switched off: the store's order again.
    QTest::mouseClick(W<QCheckBox>("Sort"), Qt::LeftButton);
    EXPECT_FALSE(Tree()->isSortingEnabled());
    EXPECT_EQ(QStringList({"never", "march2", "Future codec", "march10", "garbled", "march1"}),
              studio());
}

// After the keyboard moved the current item away from the selected station, Trash names the
// current station, removes exactly it from the store and from "local.csv", and the selected
// station stays selected. The name is shown as plain text. No keeps everything.
TEST_F(PhonebookWindow, TrashRemovesTheStationItNames)
{
    cs->AddStation(0, Station("<b>x</b>"), -1);
    cs->AddStation(0, Station("Third"), -1);
    cs->SelectStation(0, 0);  // "Echo server"
    ShowWindow();
    QTreeWidgetItem* echo = cs->FindStationItem(0, 0);
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, CentreOf(echo));
    ASSERT_STREQ("Echo server", cs->currentProfile.name);
    Tree()->setFocus();
    QTest::keyClick(Tree(), Qt::Key_Down);
    QTest::keyClick(Tree(), Qt::Key_Down);
    ASSERT_EQ(QStringLiteral("<b>x</b>"), Tree()->currentItem()->text(0));

    QStringList titles;
    QList<Qt::TextFormat> formats;
    int answer = QMessageBox::No;
    choosestation::runMessageBox = [&](QMessageBox* box) {
        boxes << box->text();
        titles << box->windowTitle();
        formats << box->textFormat();
        return answer;
    };
    QTest::mouseClick(W<QPushButton>("Trashcan"), Qt::LeftButton);
    EXPECT_EQ(4, cs->phonebooks[0]->count);

    answer = QMessageBox::Yes;
    QTest::mouseClick(W<QPushButton>("Trashcan"), Qt::LeftButton);
    ASSERT_EQ(2, boxes.size());
    EXPECT_EQ(QStringLiteral("Removing \"<b>x</b>\",\nAre you sure ?"), boxes.at(1));
    EXPECT_EQ(QStringLiteral("Delete Station"), titles.at(1));
    EXPECT_EQ(Qt::PlainText, formats.at(1));
    EXPECT_EQ(QStringList({"Echo server", "Call the Orva office", "Third"}), Names(0));
    EXPECT_STREQ("Echo server", cs->currentProfile.name);
    EXPECT_EQ(0, cs->currentStation);
    const QJsonObject back = ReadCsvBack(PathOf(QStringLiteral("local.csv")));
    EXPECT_EQ(3, back.value(QStringLiteral("rows")).toArray().size());
    EXPECT_FALSE(ReadBytes(PathOf(QStringLiteral("local.csv"))).contains("<b>x</b>"));
}

// Without a replacement the phonebook's boxes go through the program's one box runner, so a hook
// set for the whole program answers them too.
TEST_F(PhonebookWindow, BoxesGoThroughTheProgramsBoxRunner)
{
    choosestation::runMessageBox = defaultRunMessageBox;
    QStringList seen;
    const MessageBoxHook before = SetMessageBoxHook([&seen](QMessageBox* box) {
        seen << box->windowTitle() + ": " + box->text();
        return int(QMessageBox::Yes);
    });
    ShowWindow();
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, CentreOf(cs->FindStationItem(0, 0)));
    QTest::mouseClick(W<QPushButton>("Trashcan"), Qt::LeftButton);
    SetMessageBoxHook(before);
    EXPECT_EQ(QStringList{"Delete Station: Removing \"Echo server\",\nAre you sure ?"}, seen);
    EXPECT_EQ(QStringList{"Call the Orva office"}, Names(0));
    EXPECT_TRUE(boxes.isEmpty());
}

// Context menus: built from the item, without a popup. Entry numbers: 1 Edit, 2 Remove, 3 Update.
struct MenuCase {
    const char* name;
    int localStations;  // stations of phonebook 0 (1 or 2)
    int phonebook;      // 0 local, 2 https source, 3 ".php" source, 4 no source
    int station;        // -1 for the phonebook item
    QStringList entries;
};

class ContextMenu : public PhonebookWindow, public testing::WithParamInterface<MenuCase> {};

TEST_P(ContextMenu, EntriesFollowTheItem)
{
    const MenuCase& c = GetParam();
    if (c.localStations == 1)
        cs->phonebooks[0]->RemoveAt(1);
    AddBook(QStringLiteral("Web"), QStringLiteral("https://pb.example/list.csv"), {Station("W")});
    AddBook(QStringLiteral("Php"), QStringLiteral("https://pb.example/list.php"), {Station("P")});
    AddBook(QStringLiteral("Bare"), QString(), {Station("B")});
    cs->FillStationList(true);
    QTreeWidgetItem* item = nullptr;
    if (c.station >= 0) {
        item = cs->FindStationItem(c.phonebook, c.station);
    } else {
        for (int i = 0; i < Tree()->topLevelItemCount(); ++i)
            if (Tree()->topLevelItem(i)->data(0, Qt::UserRole).toInt() == c.phonebook)
                item = Tree()->topLevelItem(i);
    }
    ASSERT_NE(nullptr, item);
    QMenu menu;
    cs->FillContextMenu(&menu, item);
    EXPECT_EQ(c.entries, Entries(menu));
}

INSTANTIATE_TEST_SUITE_P(
    Table,
    ContextMenu,
    testing::Values(MenuCase{"local_station_of_two", 2, 0, 1, {"Edit=1", "-", "Remove=2"}},
                    MenuCase{"local_station_alone", 1, 0, 0, {"Edit=1"}},
                    MenuCase{"other_station", 2, 2, 0, {}},
                    MenuCase{"local_phonebook", 2, 0, -1, {}},
                    MenuCase{"url_phonebook", 2, 2, -1, {"Update=3", "-", "Remove=2"}},
                    MenuCase{"php_phonebook", 2, 3, -1, {"Remove=2"}},
                    MenuCase{"sourceless_phonebook", 2, 4, -1, {"Remove=2"}}),
    [](const auto& i) { return std::string(i.param.name); });

// The chosen entry acts on the item the menu was opened on, not on the current one, and finds
// it again when the store changed while the menu was open.
TEST_F(PhonebookWindow, ContextMenuActsOnItsItem)
{
    cs->AddStation(0, Station("Third"), -1);
    cs->AddStation(0, Station("Fourth"), -1);
    const int web =
        AddBook(QStringLiteral("Web"), QStringLiteral("https://pb.example/l.csv"), {Station("W")});
    cs->SelectStation(0, 0);
    ShowWindow();
    const auto edits = RecordEdits();

    int chosen = 0;
    std::function<void()> during = [] {};
    choosestation::runContextMenu = [&](QMenu* menu, const QPoint&) -> QAction* {
        during();
        for (QAction* a : menu->actions())
            if (a->data().toInt() == chosen)
                return a;
        return nullptr;
    };
    auto openOn = [&](QTreeWidgetItem* item) {
        emit Tree()->customContextMenuRequested(CentreOf(item));
    };

    chosen = choosestation::kContextEdit;
    openOn(cs->FindStationItem(0, 2));
    ASSERT_EQ(1, edits->size());
    EXPECT_EQ(0, edits->at(0).phonebook);
    EXPECT_EQ(2, edits->at(0).station);
    EXPECT_EQ(QByteArray("Third"), edits->at(0).name);

    // Opened on "Fourth" while "Echo server" is current; the store loses a station meanwhile.
    chosen = choosestation::kContextRemove;
    during = [&] { cs->RemoveStation(0, 1); };
    openOn(cs->FindStationItem(0, 3));
    EXPECT_EQ(QStringList({"Echo server", "Third"}), Names(0));
    EXPECT_STREQ("Echo server", cs->currentProfile.name);

    // A phonebook that is gone when the menu returns is left alone; one still there goes.
    AddBook(QStringLiteral("Other"), QStringLiteral("/srv/o.csv"), {Station("O")});
    cs->FillStationList(true);
    during = [&] { cs->RemovePhonebook(web); };
    openOn(Tree()->topLevelItem(TopNames().indexOf(QStringLiteral("Web"))));
    EXPECT_EQ(-1, BookNamed(QStringLiteral("Web")));
    EXPECT_GE(BookNamed(QStringLiteral("Other")), 0);
    during = [] {};
    openOn(Tree()->topLevelItem(TopNames().indexOf(QStringLiteral("Other"))));
    EXPECT_EQ(-1, BookNamed(QStringLiteral("Other")));
}

// The buttons and clicks: "+", Done, Edit on a station and on a URL phonebook, clicks on
// phonebook and station items, and a double click that selects and hides.
TEST_F(PhonebookWindow, ButtonsAndClicks)
{
    const int web =
        AddBook(QStringLiteral("Web"), QStringLiteral("https://pb.example/l.csv"), {Station("W")});
    cs->SelectStation(0, 1);
    ShowWindow();
    // The view ignores clicks while it animates an expansion, as it would a user's.
    Tree()->setAnimated(false);
    QSignalSpy added(cs.get(), &choosestation::AddNewStation);
    QSignalSpy hidden(cs.get(), &choosestation::hideme);
    const auto edits = RecordEdits();
    QSignalSpy urls(cs.get(), &choosestation::PhonebookFromInternet);

    QTest::mouseClick(W<QPushButton>("AddNew"), Qt::LeftButton);
    EXPECT_EQ(1, added.size());
    QTest::mouseClick(W<QPushButton>("Edit"), Qt::LeftButton);
    ASSERT_EQ(1, edits->size());
    EXPECT_EQ(0, edits->at(0).phonebook);
    EXPECT_EQ(1, edits->at(0).station);

    QTreeWidgetItem* webTop = Tree()->topLevelItem(TopNames().indexOf(QStringLiteral("Web")));
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, CentreOf(webTop));
    EXPECT_TRUE(cs->phonebooks[web]->expanded);
    EXPECT_TRUE(webTop->isExpanded());
    EXPECT_FALSE(W<QPushButton>("Edit")->isEnabled());
    EXPECT_TRUE(W<QPushButton>("Trashcan")->isEnabled());
    Tree()->setCurrentItem(webTop);
    cs->findChild<QPushButton*>(QStringLiteral("Edit"))->click();  // disabled: no signal
    EXPECT_EQ(0, urls.size());
    QMetaObject::invokeMethod(cs.get(), "on_Edit_clicked");
    ASSERT_EQ(1, urls.size());
    EXPECT_EQ(QStringLiteral("https://pb.example/l.csv"), urls.at(0).at(0).toString());

    QTreeWidgetItem* localTop = Tree()->topLevelItem(0);
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, {}, CentreOf(localTop));
    EXPECT_FALSE(W<QPushButton>("Trashcan")->isEnabled());

    QTreeWidgetItem* w = cs->FindStationItem(web, 0);
    const QPoint at = CentreOf(w);
    QTest::mousePress(Tree()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(Tree()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(Tree()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_STREQ("W", cs->currentProfile.name);
    EXPECT_EQ(web, cs->currentPhonebook);
    EXPECT_EQ(1, hidden.size());
    QTest::mouseClick(W<QPushButton>("done"), Qt::LeftButton);
    EXPECT_EQ(2, hidden.size());
}

// SetLiveActive with presence off locks the whole tree; with presence on, only the stations with
// a presence address stay enabled during a SIP call, none during another call. The buttons
// follow; live false undoes it and sets Edit and Trash by the current item.
struct LiveCase {
    const char* name;
    bool presence;
    uint8_t selectedProtocol;
    bool treeEnabled;
    QList<bool> stationsEnabled;  // "Plain", "Subscribed", "Reported"
};

class LiveLock : public PhonebookWindow, public testing::WithParamInterface<LiveCase> {};

TEST_P(LiveLock, LockAndUndo)
{
    const LiveCase& c = GetParam();
    StationProfile sip = Station("Reported");
    sip.protocol = kProtocolSip;
    const int pb = AddBook(QStringLiteral("Studio"),
                           QStringLiteral("/srv/s.csv"),
                           {Station("Plain"), Station("Subscribed"), sip});
    cs->phonebooks[pb]->presenceState[1] = kPresenceNoReport;
    cs->phonebooks[pb]->presenceState[2] = 1;
    cs->setPresence(c.presence, 5);
    cs->SelectStation(pb, 2);
    cs->currentProfile.protocol = c.selectedProtocol;
    cs->FillStationList(true);

    cs->SetLiveActive(true);
    EXPECT_EQ(c.treeEnabled, Tree()->isEnabled());
    for (int st = 0; st < 3; ++st)
        EXPECT_EQ(c.stationsEnabled.at(st), !cs->FindStationItem(pb, st)->isDisabled()) << st;
    for (const char* button : {"Sort", "Edit", "Trashcan", "AddNew"})
        EXPECT_FALSE(cs->findChild<QWidget*>(QLatin1String(button))->isEnabled()) << button;

    cs->SetLiveActive(false);
    EXPECT_TRUE(Tree()->isEnabled());
    for (int st = 0; st < 3; ++st)
        EXPECT_FALSE(cs->FindStationItem(pb, st)->isDisabled()) << st;
    EXPECT_TRUE(W<QCheckBox>("Sort")->isEnabled());
    EXPECT_TRUE(W<QPushButton>("AddNew")->isEnabled());
    EXPECT_TRUE(W<QPushButton>("Edit")->isEnabled());  // current: the selected, unlocked station

    // Edit and Trash after the lock: a locked station, a phonebook, no current item.
    cs->phonebooks[pb]->stations[2]->locked = 1;
    cs->SetLiveActive(false);
    EXPECT_FALSE(W<QPushButton>("Trashcan")->isEnabled());
    Tree()->setCurrentItem(Tree()->topLevelItem(0));
    cs->SetLiveActive(false);
    EXPECT_FALSE(W<QPushButton>("Edit")->isEnabled());
    Tree()->setCurrentItem(nullptr);
    cs->SetLiveActive(false);
    EXPECT_TRUE(W<QPushButton>("Trashcan")->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Table,
    LiveLock,
    testing::Values(LiveCase{"presence_off", false, kProtocolSip, false, {true, true, true}},
                    LiveCase{"presence_on_sip", true, kProtocolSip, true, {false, true, true}},
                    LiveCase{"presence_on_av_sip", true, kProtocolAvSip, true, {false, true, true}},
                    LiveCase{"presence_on_rtp", true, kProtocolRtp, true, {false, false, false}}),
    [](const auto& i) { return std::string(i.param.name); });

// A stored top edge of 5 opens at 20 (the bottom edge kept); the geometry, the sort column, the
// sort order and Sort survive a hide and show and a new window on the same settings.
TEST_F(PhonebookWindow, GeometryAndSortOrderAreRemembered)
{
    QSettings* s = settings->settings();
    s->setValue(QStringLiteral("Geometry/ChooseStation"), QRect(QPoint(40, 5), QPoint(439, 404)));
    Recreate();
    cs->initPhonebooks();
    ShowWindow();
    EXPECT_EQ(QRect(QPoint(40, 20), QPoint(439, 404)), cs->geometry());

    W<QCheckBox>("Sort")->click();
    Tree()->sortByColumn(2, Qt::DescendingOrder);
    cs->setGeometry(60, 70, 380, 420);
    cs->hide();
    EXPECT_EQ(QRect(60, 70, 380, 420), s->value(QStringLiteral("Geometry/ChooseStation")).toRect());
    EXPECT_EQ(2, s->value(QStringLiteral("Stations/SortColumn")).toInt());
    EXPECT_EQ(1, s->value(QStringLiteral("Stations/SortOrder")).toInt());

    Tree()->sortByColumn(0, Qt::AscendingOrder);
    ShowWindow();
    EXPECT_EQ(2, Tree()->sortColumn());
    EXPECT_EQ(Qt::DescendingOrder, Tree()->header()->sortIndicatorOrder());
    cs->hide();

    Recreate();
    cs->initPhonebooks();
    EXPECT_TRUE(cs->sortEnabled);
    EXPECT_TRUE(W<QCheckBox>("Sort")->isChecked());
    ShowWindow();
    EXPECT_TRUE(Tree()->isSortingEnabled());
    EXPECT_EQ(2, Tree()->sortColumn());
    EXPECT_EQ(Qt::DescendingOrder, Tree()->header()->sortIndicatorOrder());
    EXPECT_EQ(QRect(60, 70, 380, 420), cs->geometry());
}

// Re-translation runs the show steps again only while the window is visible.
TEST_F(PhonebookWindow, RetranslateWhileVisibleRunsTheShowSteps)
{
    Filter(QStringLiteral("echo"));
    cs->Retranslate();
    EXPECT_EQ(QStringLiteral("echo"), W<QLineEdit>("editFilter")->text());
    EXPECT_EQ(QStringList{"local"}, TopNames());

    ShowWindow();
    Filter(QStringLiteral("echo"));
    Tree()->headerItem()->setText(2, QStringLiteral("stale"));
    W<QLabel>("labelSIPurl")->show();
    cs->Retranslate();
    EXPECT_TRUE(W<QLineEdit>("editFilter")->text().isEmpty());
    EXPECT_EQ(2, ChildNames(0).size());
    EXPECT_EQ(QStringLiteral("Last used"), Tree()->headerItem()->text(2));
    EXPECT_TRUE(W<QLabel>("labelSIPurl")->isHidden());
    EXPECT_EQ(QStringLiteral("Select a station"), cs->windowTitle());
}

// The largest store allowed, filtered with pattern characters: nothing hangs, the counts hold.
TEST_F(PhonebookWindow, LargestStoreFillsAndFilters)
{
    for (int b = cs->phonebookCount; b < kMaxPhonebooks; ++b) {
        QList<StationProfile> list;
        for (int st = 0; st < kMaxStations; ++st)
            list << Station(QByteArray("S") + QByteArray::number(b) + (st == 7 ? "*[(\\" : "_") +
                            QByteArray::number(st));
        AddBook(QStringLiteral("B%1").arg(b), QStringLiteral("/srv/b%1.csv").arg(b), list);
    }
    cs->FillStationList(true);
    EXPECT_EQ(kMaxPhonebooks - 1, Tree()->topLevelItemCount());  // "Web links" is empty
    Filter(QStringLiteral("*[(\\"));
    EXPECT_EQ(kMaxPhonebooks - 2, Tree()->topLevelItemCount());
    EXPECT_EQ(1, Tree()->topLevelItem(0)->childCount());
}

}  // namespace window_test
