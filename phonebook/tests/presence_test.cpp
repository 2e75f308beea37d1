// Presence: the addresses derived from station server texts, the subscription list ordered and
// cut by last use, reported states stored in every phonebook and drawn as icons, the selected
// station's state passed on, and reports that are malformed. Offscreen; the locale (en_US) and
// the last-used clock are pinned.
#include <cstring>
#include <vector>

#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTreeWidget>

#include "phonebook_test_util.h"
#include "sipsession.h"

namespace presence_test {

namespace {

StationProfile Sip(const QByteArray& name, const QByteArray& server, int protocol = kProtocolSip)
{
    StationProfile p;
    ClearStationProfile(&p, 0);
    CopyBoundedString(p.name, name.constData());
    CopyBoundedString(p.server, server.constData());
    p.protocol = protocol;
    p.codec = kCodecG722;
    return p;
}

// A last-used text as UpdateLastUsed writes it.
QString Used(int year, int month, int day, int hour, int minute)
{
    return QLocale().toString(QDateTime(QDate(year, month, day), QTime(hour, minute)),
                              QLocale::ShortFormat);
}

presence Entry(const char* entity, int32_t state)
{
    presence p{};
    p.entity = entity;
    p.state = state;
    return p;
}

}  // namespace

class Presence : public PinnedClockStore {
protected:
    void SetUp() override
    {
        PinnedClockStore::SetUp();
        cs->setSipServer(QStringLiteral("pbx:5060"), QStringLiteral("reporter"));
        cs->setPresence(true, 0);
    }

    // A phonebook straight into the store, each station with its last-used text.
    int
    AddBook(const QString& group, const QList<StationProfile>& list, const QStringList& used = {})
    {
        const int pb = cs->phonebookCount++;
        cs->phonebooks[pb] = new Phonebook(
            QStringLiteral("book%1.csv").arg(pb), QStringLiteral("/srv/x.csv"), group);
        for (int i = 0; i < list.size(); ++i) {
            StationProfile p = list[i];
            cs->phonebooks[pb]->Append(&p);
            cs->phonebooks[pb]->lastUsed[i] = used.value(i);
        }
        cs->phonebooks[pb]->expanded = true;
        return pb;
    }
    QStringList Subscribe(const QString& destination = QStringLiteral("x@pbx"))
    {
        QStringList names;
        cs->getSubscriptionNames(&names, destination);
        return names;
    }
    int32_t State(int pb, int st) const { return cs->phonebooks[pb]->presenceState[st]; }
    QImage Icon(int pb, int st) const
    {
        QTreeWidgetItem* item = cs->FindStationItem(pb, st);
        EXPECT_NE(nullptr, item);
        return item != nullptr ? ImageOf(item->icon(1)) : QImage();
    }
};

// ---- Addresses ----

struct AddressCase {
    const char* name;
    const char* sipServer;
    const char* destination;
    const char* server;  // the station's
    int protocol;
    const char* address;  // null: none
};

class PresenceAddress : public Presence, public testing::WithParamInterface<AddressCase> {};

TEST_P(PresenceAddress, DerivedFromServerText)
{
    const AddressCase& c = GetParam();
    cs->setSipServer(QString::fromUtf8(c.sipServer), QString());
    const int pb = AddBook(QStringLiteral("Studio"), {Sip("Station", c.server, c.protocol)});
    cs->phonebooks[pb]->presenceState[0] = kPresenceBusy;  // a report from before

    const QStringList names = Subscribe(QString::fromUtf8(c.destination));
    if (c.address != nullptr) {
        EXPECT_EQ(QStringList{QString::fromUtf8(c.address)}, names);
        EXPECT_EQ(kPresenceNoReport, State(pb, 0));
    } else {
        EXPECT_TRUE(names.isEmpty()) << names.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(kPresenceNoAddress, State(pb, 0));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table,
    PresenceAddress,
    testing::Values(
        AddressCase{"bare_name", "pbx:5060", "x@pbx", "alice", kProtocolSip, "alice@pbx"},
        AddressCase{"port_cut", "pbx:5060", "x@pbx", "bob@pbx:5070", kProtocolSip, "bob@pbx"},
        AddressCase{"audio_video_sip", "pbx:5060", "x@pbx", "alice", kProtocolAvSip, "alice@pbx"},
        AddressCase{"not_sip", "pbx:5060", "x@pbx", "alice", kProtocolRtp, nullptr},
        AddressCase{"utf8", "pbx", "x@pbx", "j\xc3\xbcrgen", kProtocolSip, "j\xc3\xbcrgen@pbx"},
        // The domain need only contain the profile's domain, in the same case.
        AddressCase{"domain_contains",
                    "pbx",
                    "x@pbx",
                    "carol@pbx.example",
                    kProtocolSip,
                    "carol@pbx.example"},
        AddressCase{"domain_case", "pbx", "x@pbx", "dave@PBX", kProtocolSip, nullptr},
        AddressCase{
            "other_domain_bare", "pbx:5060", "x@other.example", "alice", kProtocolSip, nullptr},
        AddressCase{"other_domain_whole",
                    "pbx:5060",
                    "x@other.example",
                    "bob@other.example",
                    kProtocolSip,
                    "bob@other.example"},
        AddressCase{"three_parts", "pbx", "x@pbx", "a@b@c", kProtocolSip, "a@pbx"},
        AddressCase{"port_only", "pbx", "x@pbx", ":5060", kProtocolSip, ":5060@pbx"},
        AddressCase{"at_only", "pbx", "x@pbx", "@", kProtocolSip, nullptr},
        AddressCase{"no_domain", "pbx", "x@pbx", "alice@", kProtocolSip, nullptr},
        AddressCase{"no_user", "pbx", "x@pbx", "@pbx", kProtocolSip, nullptr},
        AddressCase{"empty", "pbx", "x@pbx", "", kProtocolSip, nullptr},
        AddressCase{"port_before_at", "pbx", "x@pbx", "x:1@pbx", kProtocolSip, nullptr},
        // The profile's domain: after its first '@', up to the next, without a port; the
        // default server's host when the destination has none.
        AddressCase{"destination_without_at",
                    "pbx:5060",
                    "pbx.example",
                    "alice",
                    kProtocolSip,
                    "alice@pbx"},
        AddressCase{"destination_two_ats", "pbx", "x@pbx@y", "alice", kProtocolSip, "alice@pbx"},
        AddressCase{"destination_port", "pbx", "x@pbx:5061", "alice", kProtocolSip, "alice@pbx"},
        AddressCase{"destination_empty_domain", "pbx", "x@", "bob@pbx", kProtocolSip, nullptr},
        AddressCase{"no_server_bare", "", "studio", "alice", kProtocolSip, nullptr},
        AddressCase{"no_server_whole", "", "studio", "bob@pbx", kProtocolSip, nullptr}),
    [](const auto& i) { return std::string(i.param.name); });

// ---- The list ----

// Texts in the locale's short format sort otherwise than their moments ("9/5/23" after
// "12/31/21", "1:00 PM" before "9:00 AM"): the list keeps the most recent moments, oldest first,
// and a station never used (or with a text that is no date) only when there is no limit.
TEST_F(Presence, ListKeepsTheMostRecentlyUsed)
{
    ASSERT_EQ(QStringLiteral("12/31/21 11:59 PM"), Used(2021, 12, 31, 23, 59));
    const int a = AddBook(
        QStringLiteral("A"),
        {Sip("s5", "s5"), Sip("s0", "s0"), Sip("n0", "n0"), Sip("s3", "s3"), Sip("s7", "s7@pbx")},
        {Used(2024, 5, 13, 9, 0),
         Used(2021, 12, 31, 23, 59),
         QString(),
         Used(2023, 10, 1, 7, 0),
         Used(2020, 11, 30, 10, 0)});
    const int b = AddBook(
        QStringLiteral("B"),
        {Sip("s2", "s2"), Sip("n1", "n1"), Sip("s6", "s6"), Sip("s1", "s1"), Sip("s4", "s4")},
        {Used(2023, 9, 5, 8, 0),
         QStringLiteral("yesterday"),
         Used(2024, 5, 13, 13, 0),
         Used(2022, 1, 1, 0, 1),
         Used(2024, 2, 14, 18, 15)});
    const QStringList recent{QStringLiteral("s2@pbx"),
                             QStringLiteral("s3@pbx"),
                             QStringLiteral("s4@pbx"),
                             QStringLiteral("s5@pbx"),
                             QStringLiteral("s6@pbx")};

    cs->setPresence(true, 5);
    EXPECT_EQ(recent, Subscribe());
    // Every SIP station with an address awaits a report, listed or not.
    for (int st = 0; st < 5; ++st) {
        EXPECT_EQ(kPresenceNoReport, State(a, st)) << st;
        EXPECT_EQ(kPresenceNoReport, State(b, st)) << st;
    }

    cs->setPresence(true, 0);
    const QStringList all = Subscribe();
    EXPECT_EQ(10, all.size());
    EXPECT_EQ(recent, all.mid(5));
    EXPECT_EQ((QStringList{QStringLiteral("n0@pbx"),
                           QStringLiteral("n1@pbx"),
                           QStringLiteral("s7@pbx"),
                           QStringLiteral("s0@pbx"),
                           QStringLiteral("s1@pbx")}),
              all.mid(0, 5));
}

// Stamped as a started connection stamps them, the station used on New Year's morning is more
// recent than the one used on New Year's Eve.
TEST_F(Presence, YearTurnKeepsTheNewerStation)
{
    const int pb = AddBook(QStringLiteral("Studio"), {Sip("New", "new"), Sip("Old", "old")});
    cs->FillStationList(true);
    for (const auto& [station, moment] :
         {std::pair{1, QDateTime(QDate(2021, 12, 31), QTime(23, 59))},
          std::pair{0, QDateTime(QDate(2022, 1, 1), QTime(0, 1))}}) {
        now = moment;
        cs->SelectStation(pb, station);
        cs->UpdateLastUsed();
    }
    ASSERT_EQ(QStringLiteral("1/1/22 12:01 AM"), cs->phonebooks[pb]->lastUsed[0]);
    now = QDateTime(QDate(2024, 5, 14), QTime(9, 30));
    cs->SelectStation(0, 0);  // not a SIP station
    cs->setPresence(true, 1);
    EXPECT_EQ(QStringList{QStringLiteral("new@pbx")}, Subscribe());
}

// The selected station counts as used now, whatever its text says.
TEST_F(Presence, SelectedStationIsUsedNow)
{
    const int pb =
        AddBook(QStringLiteral("Studio"),
                {Sip("Yesterday", "yesterday"), Sip("Selected", "selected"), Sip("Never", "never")},
                {Used(2024, 5, 13, 9, 0), Used(2019, 1, 1, 8, 0)});
    cs->SelectStation(pb, 1);
    cs->setPresence(true, 2);
    EXPECT_EQ((QStringList{QStringLiteral("yesterday@pbx"), QStringLiteral("selected@pbx")}),
              Subscribe());
    cs->SelectStation(pb, 2);
    cs->setPresence(true, 1);
    EXPECT_EQ(QStringList{QStringLiteral("never@pbx")}, Subscribe());
}

// One address is listed once (compared case-sensitively), and every station that has it awaits
// its report.
TEST_F(Presence, AddressListedOnce)
{
    const int a = AddBook(QStringLiteral("A"), {Sip("Alice", "alice"), Sip("Upper", "Alice")});
    const int b =
        AddBook(QStringLiteral("B"), {Sip("Whole", "alice@pbx"), Sip("Port", "alice@pbx:5070")});
    EXPECT_EQ((QStringList{QStringLiteral("alice@pbx"), QStringLiteral("Alice@pbx")}), Subscribe());
    for (int st = 0; st < 2; ++st) {
        EXPECT_EQ(kPresenceNoReport, State(a, st));
        EXPECT_EQ(kPresenceNoReport, State(b, st));
    }
}

TEST_F(Presence, NullListChangesNothing)
{
    const int pb = AddBook(QStringLiteral("Studio"), {Sip("Alice", "alice"), Sip("Empty", "")});
    cs->phonebooks[pb]->presenceState[0] = kPresenceAway;
    cs->phonebooks[pb]->presenceState[1] = kPresenceAway;
    cs->getSubscriptionNames(nullptr, QStringLiteral("x@pbx"));
    EXPECT_EQ(kPresenceAway, State(pb, 0));
    EXPECT_EQ(kPresenceAway, State(pb, 1));
}

// During a live SIP call the stations that were given an address stay selectable.
TEST_F(Presence, AddressedStationsStaySelectableInCall)
{
    const int pb = AddBook(QStringLiteral("Studio"),
                           {Sip("Alice", "alice"),
                            Sip("Elsewhere", "carol@other"),
                            Sip("Plain", "alice", kProtocolRtp)});
    cs->SelectStation(pb, 0);
    Subscribe();
    cs->FillStationList(true);
    cs->SetLiveActive(true);
    EXPECT_FALSE(cs->FindStationItem(pb, 0)->isDisabled());
    EXPECT_TRUE(cs->FindStationItem(pb, 1)->isDisabled());
    EXPECT_TRUE(cs->FindStationItem(pb, 2)->isDisabled());
}

// ---- Reports ----

// A station's address: its server text without the port, completed with the default server's
// host when it names no domain. Matched case-sensitively, in index order.
TEST_F(Presence, MatchPresenceStoresAndReturnsIndexes)
{
    Phonebook book(QStringLiteral("b.csv"), QStringLiteral("b.csv"), QString());
    for (StationProfile p : {Sip("a", "alice"),
                             Sip("b", "alice@pbx:5070"),
                             Sip("c", "alice", kProtocolRtp),
                             Sip("d", "Alice"),
                             Sip("e", "alice", kProtocolAvSip),
                             Sip("f", "alice:5060")})
        book.Append(&p);
    const QString pbx = QStringLiteral("pbx");
    EXPECT_EQ((QList<int>{0, 1, 4, 5}), book.MatchPresence(QStringLiteral("alice@pbx"), pbx, 4));
    EXPECT_EQ((QList<int>{kPresenceAway,
                          kPresenceAway,
                          kPresenceNoAddress,
                          kPresenceNoAddress,
                          kPresenceAway,
                          kPresenceAway}),
              QList<int>(book.presenceState, book.presenceState + 6));
    // Without a host a bare name reads "alice@": no address, whatever a report names.
    for (const QString& entity : {QStringLiteral("alice@"), QString(), QStringLiteral("@pbx")})
        EXPECT_TRUE(book.MatchPresence(entity, QString(), 1).isEmpty()) << entity.toStdString();
    EXPECT_TRUE(book.MatchPresence(QStringLiteral("ALICE@pbx"), pbx, 1).isEmpty());
    EXPECT_EQ(kPresenceAway, book.presenceState[0]);
}

// One report reaches the stations of that address in every phonebook, shown or filtered out;
// the selected one's state goes to setPresenceLiveWindow. A report whose entity differs in case
// reaches none.
TEST_F(Presence, ReportReachesEveryPhonebook)
{
    const int a =
        AddBook(QStringLiteral("A"),
                {Sip("Alice desk", "alice"), Sip("Upper", "ALICE"), Sip("Bob", "bob@pbx:5070")});
    const int b = AddBook(QStringLiteral("B"),
                          {Sip("Alice RTP", "alice", kProtocolRtp),
                           Sip("Alice whole", "alice@pbx"),
                           Sip("Video desk", "alice", kProtocolAvSip)});
    cs->SelectStation(b, 1);
    Subscribe();
    cs->FillStationList(true);
    cs->findChild<QLineEdit*>(QStringLiteral("editFilter"))->setText(QStringLiteral("Alice"));
    cs->FillStationList(false);
    ASSERT_EQ(nullptr, cs->FindStationItem(b, 2));
    QSignalSpy live(cs.get(), &choosestation::setPresenceLiveWindow);

    presence reports[] = {Entry("alice@pbx", kPresenceBusy),
                          Entry("Alice@pbx", 9),
                          Entry("bob@pbx", kPresenceOnThePhone)};
    cs->displayPresence(reports, 3);

    EXPECT_EQ(kPresenceBusy, State(a, 0));
    EXPECT_EQ(kPresenceNoReport, State(a, 1));
    EXPECT_EQ(kPresenceOnThePhone, State(a, 2));
    EXPECT_EQ(kPresenceNoAddress, State(b, 0));
    EXPECT_EQ(kPresenceBusy, State(b, 1));
    EXPECT_EQ(kPresenceBusy, State(b, 2));
    EXPECT_EQ(ResourceImage(":/PresenceBusy"), Icon(a, 0));
    EXPECT_EQ(ResourceImage(":/PresenceBusy"), Icon(b, 1));
    ASSERT_EQ(1, live.size());
    EXPECT_EQ(kPresenceBusy, live.at(0).at(0).toInt());

    // The filter cleared: the tree draws the stored states.
    cs->findChild<QLineEdit*>(QStringLiteral("editFilter"))->clear();
    cs->FillStationList(false);
    EXPECT_EQ(ResourceImage(":/PresenceBusy"), Icon(b, 2));
    EXPECT_EQ(ResourceImage(":/PresenceOnthephone"), Icon(a, 2));
}

// Every reported state is stored; the icon changes only for the states that have one.
TEST_F(Presence, StatesAndIcons)
{
    const int pb = AddBook(QStringLiteral("Studio"), {Sip("Alice", "alice")});
    Subscribe();
    cs->FillStationList(true);
    const struct {
        int32_t state;
        const char* icon;  // null: left as it was
    } rows[] = {{0, ":/PresenceOffline"},
                {9, ":/PresenceOffline"},
                {10, ":/PresenceOffline"},
                {1, ":/PresenceAvailable"},
                {2, ":/PresenceBusy"},
                {3, ":/PresenceAway"},
                {4, ":/PresenceAway"},
                {5, ":/PresenceOnthephone"},
                {6, nullptr},
                {7, nullptr},
                {8, nullptr},
                {-1, nullptr},
                {-7, nullptr},
                {1000, nullptr}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.state);
        presence before = Entry("alice@pbx", kPresenceAvailable);
        cs->displayPresence(&before, 1);
        presence report = Entry("alice@pbx", row.state);
        cs->displayPresence(&report, 1);
        EXPECT_EQ(row.state, State(pb, 0));
        EXPECT_EQ(ResourceImage(row.icon != nullptr ? row.icon : ":/PresenceAvailable"),
                  Icon(pb, 0));
    }
}

// Arrays that are null, counts out of range and entities without an end or address: no crash, no
// read past what the session hands over (the sanitizer build runs this), no change.
TEST_F(Presence, MalformedReports)
{
    const int pb =
        AddBook(QStringLiteral("Studio"), {Sip("Alice", "alice"), Sip("J", "j\xc3\xbcrgen")});
    Subscribe();
    QSignalSpy live(cs.get(), &choosestation::setPresenceLiveWindow);

    std::vector<presence> full(kMaxPresence, Entry("nobody@pbx", kPresenceBusy));
    cs->displayPresence(nullptr, 5);
    cs->displayPresence(full.data(), 0);
    cs->displayPresence(full.data(), -1);
    full.back() = Entry("alice@pbx", kPresenceBusy);
    full.front() = Entry("alice@pbx", kPresenceAway);
    cs->displayPresence(full.data(), 0);
    cs->displayPresence(full.data(), -1);
    EXPECT_EQ(kPresenceNoReport, State(pb, 0));

    // A count beyond the session's capacity is read up to it.
    cs->displayPresence(full.data(), 1000);
    EXPECT_EQ(kPresenceBusy, State(pb, 0));

    // An entity that fills its whole width without a NUL reads as empty; a null one too.
    std::vector<char> unterminated(256, 'x');
    std::memcpy(unterminated.data(), "alice@pbx", 9);
    presence odd[] = {Entry(unterminated.data(), kPresenceAvailable), Entry(nullptr, 3)};
    cs->displayPresence(odd, 2);
    EXPECT_EQ(kPresenceBusy, State(pb, 0));

    // The entity is read as UTF-8.
    presence utf8 = Entry("j\xc3\xbcrgen@pbx", kPresenceAvailable);
    cs->displayPresence(&utf8, 1);
    EXPECT_EQ(kPresenceAvailable, State(pb, 1));
    EXPECT_EQ(0, live.size());
}

}  // namespace presence_test
