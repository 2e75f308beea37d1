// Station links into "Web links" ("URI.csv") and meeting-room documents into a room phonebook:
// the stored record of every link of the table, what is refused, the scrambled file, and the
// room reader's schedule walk, refresh and bad documents.
#include <cstring>
#include <sys/stat.h>

#include <QDateTime>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>

#include "clivelib.h"
#include "phonebook_test_util.h"

namespace links_test {

namespace {

// What a link leaves in phonebook 1; an empty name means "nothing added".
struct LinkCase {
    // Passed to SCOPED_TRACE, so a failed check names the link it belongs to.
    const char* label;
    QString uri;
    // The expected return of AddStationFromURI. For an added station it also fixes the signal
    // count: true means no AskToCall, false means exactly one.
    bool result;
    QString name;
    // From here on the defaults are the record a bare link leaves. Initialization goes by
    // position, so a case that changes a late field must restate the ones before it, as the Seed
    // case does with 32, 3, 1, 48000, 32000, 100.
    QString server = {};
    int protocol = 32;
    int codec = 3;
    int channels = 1;
    int rate = 48000;
    int bitrate = 32000;
    uint32_t jitter = 100;
    QString user = {};
    QString password = {};
    QString seed = {};
};

QString Repeat(const char* unit, int times)
{
    return QString::fromLatin1(unit).repeated(times);
}

}  // namespace

// Fixture for links. Each test starts after the full load, because links go into phonebook 1 and
// that index exists only then.
class StationLinks : public PhonebookStore {
protected:
    void SetUp() override
    {
        PhonebookStore::SetUp();
        cs->initPhonebooks();  // "Web links" exists, empty
    }

    // Looks a link's station up by name and returns null if it is absent. The pointer leads to the
    // store's own record, so look it up again after a reload or a replacement.
    const StationProfile* Station(const QString& name) const
    {
        const int i = cs->phonebooks[1]->IndexOf(name);
        return i < 0 ? nullptr : cs->phonebooks[1]->stations[i];
    }
};

// All cases run against one store that is not reset between them, so stations pile up. Names of
// added stations must differ from case to case, or a later link would replace an earlier record.
TEST_F(StationLinks, EachLinkStoresItsRecordOrNothing)
{
    // The two sides of the host limit: 66 * 3 + 1 = 199 bytes is accepted, 66 * 3 + 2 = 200 is
    // refused.
    const QString host199 = Repeat("ab.", 66) + QStringLiteral("a");  // 199 bytes
    const QString host200 = Repeat("ab.", 66) + QStringLiteral("ab");
    // The longest name that is accepted; one byte more refuses the whole link. An overlong
    // password is milder: the station is added with an empty password.
    const QString name255 = Repeat("n", 255);
    // Without a Name item the station is named after its server, port included, as "s1:7000"
    // shows. The host is lower-cased while Name keeps its case: "Studio:5004" becomes
    // "studio:5004", but the name stays "Studio". The default codec follows the protocol, 3 for 32
    // and 9 for 34, unless a Codec item is given.
    const LinkCase cases[] = {
        {"short form, Connect",
         "orva:Studio:5004?Name=Studio&Connect=1",
         true,
         "Studio",
         "studio:5004"},
        {"lower-case connect", "orva://h2?connect=1", true, "h2", "h2"},
        {"capital scheme, SIP gets G.722", "ORVA:h?Protocol=34", false, "h", "h", 34, 9},
        {"video SIP gets G.722, Codec overrides",
         "orva:v?Protocol=39&Codec=20",
         false,
         "v",
         "v",
         39,
         20},
        {"Host replaces authority, keeps credentials",
         "orva://us%40er:pw@host:6000?Host=other",
         false,
         "other",
         "other",
         32,
         3,
         1,
         48000,
         32000,
         100,
         "us@er",
         "pw"},
        {"query credentials replace authority's",
         "orva://a:b@h3?Username=U&Password=p%2Cw",
         false,
         "h3",
         "h3",
         32,
         3,
         1,
         48000,
         32000,
         100,
         "U",
         "p,w"},
        {"Channels=1 and Samplerate=32000 keep defaults",
         "orva:c1?Channels=1&Samplerate=32000",
         false,
         "c1",
         "c1"},
        {"two channels at 44.1 kHz",
         "orva:c2?Channels=2&Samplerate=44100&Bitrate=64000",
         false,
         "c2",
         "c2",
         32,
         3,
         2,
         44100,
         64000},
        {"single slash form",
         "orva:/s1:7000?Seed=abc",
         false,
         "s1:7000",
         "s1:7000",
         32,
         3,
         1,
         48000,
         32000,
         100,
         "",
         "",
         "abc"},
        {"Protocol=abc gives 0", "orva:p0?Protocol=abc", false, "p0", "p0", 0},
        {"Codec=999 is no known codec", "orva:k?Codec=999", false, "k", "k", 32, 255},
        {"negative bitrate fits and is kept",
         "orva:b?Bitrate=-5",
         false,
         "b",
         "b",
         32,
         3,
         1,
         48000,
         -5},
        {"jitter that does not fit reads 0",
         "orva:j?Jitterbuffer=99999999999",
         false,
         "j",
         "j",
         32,
         3,
         1,
         48000,
         32000,
         0},
        {"NUL in a value: the value counts as absent", "orva:z?Name=a%00b", false, "z", "z"},
        {"invalid UTF-8 becomes the replacement mark",
         "orva:f?Name=x%FF",
         false,
         QStringLiteral("x\uFFFD"),
         "f"},
        {"a value holding :/ stays whole", "orva:q?Name=a:/b", false, "a:/b", "q"},
        {"IPv6 keeps its brackets", "orva:[::1]:5004?Name=six", false, "six", "[::1]:5004"},
        {"199-byte host", "orva:" + host199, false, host199, host199},
        {"255-byte name", "orva:n?Name=" + name255, false, name255, "n"},
        {"256-byte password stored empty",
         "orva:pw?Password=" + Repeat("p", 256),
         false,
         "pw",
         "pw"},
        // Nothing added:
        {"scheme only", "orva:", false, ""},
        {"empty authority", "orva://", false, ""},
        {"no host", "orva:?Name=x", false, ""},
        {"other scheme", "orvax:h", false, ""},
        {"not a link", "http://h?Name=x", false, ""},
        {"200-byte host", "orva:" + host200, false, ""},
        {"200-byte Host item", "orva:h?Host=" + Repeat("h", 200), false, ""},
        {"256-byte name", "orva:n2?Name=" + Repeat("n", 256), false, ""},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Taken anew for each link, since earlier cases have already filled the phonebook.
        const int before = cs->phonebooks[1]->count;
        // Created inside the loop, so it counts the signals of this link alone.
        QSignalSpy asked(cs.get(), &choosestation::AskToCall);
        EXPECT_EQ(cs->AddStationFromURI(c.uri), c.result);
        // A false return alone does not tell a refused link from one added without Connect. The
        // unchanged count and the missing signal do.
        if (c.name.isEmpty()) {
            EXPECT_EQ(cs->phonebooks[1]->count, before);
            EXPECT_EQ(asked.count(), 0);
            continue;
        }
        const StationProfile* s = Station(c.name);
        // The checks below read through the pointer, so a missing station has to end the test
        // here.
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(QString::fromUtf8(s->server), c.server);
        EXPECT_EQ(s->protocol, c.protocol);
        EXPECT_EQ(s->codec, c.codec);
        EXPECT_EQ(s->channels, c.channels);
        EXPECT_EQ(s->sampleRate, c.rate);
        EXPECT_EQ(s->bitrate, c.bitrate);
        EXPECT_EQ(s->jitterBuffer, c.jitter);
        EXPECT_EQ(QString::fromUtf8(s->user), c.user);
        EXPECT_EQ(QString::fromUtf8(s->password), c.password);
        EXPECT_EQ(QString::fromUtf8(s->secureSeed), c.seed);
        EXPECT_EQ(s->locked, 0);
        // Added, selected and remembered; offered unless it asked to call at once.
        EXPECT_EQ(cs->currentPhonebook, 1);
        EXPECT_EQ(QString::fromUtf8(cs->currentProfile.name), c.name);
        EXPECT_EQ(asked.count(), c.result ? 0 : 1);
        // The count is checked again because a failed EXPECT does not stop the test, and asked[0]
        // on an empty list would be out of range.
        if (!c.result && asked.count() == 1) {
            EXPECT_EQ(asked[0][0].toString(), c.name);
        }
    }
}

// Neither link asks to connect, so both calls return false although both store something. The
// count stays 1 while server and protocol change to the second link's values.
TEST_F(StationLinks, ASecondLinkOfTheSameNameReplacesTheStation)
{
    ASSERT_FALSE(cs->AddStationFromURI(QStringLiteral("orva:one:1?Name=Same")));
    ASSERT_FALSE(cs->AddStationFromURI(QStringLiteral("orva:two:2?Name=Same&Protocol=34")));
    ASSERT_EQ(cs->phonebooks[1]->count, 1);
    EXPECT_STREQ(cs->phonebooks[1]->stations[0]->server, "two:2");
    EXPECT_EQ(cs->phonebooks[1]->stations[0]->protocol, 34);
}

TEST_F(StationLinks, NothingIsAddedBeforeTheFullLoad)
{
    Recreate();  // the placeholder only
    // With fewer than two phonebooks index 1 does not exist. The link below carries Connect=1,
    // which returns true after a full load, so false here shows that it was dropped.
    ASSERT_LT(cs->phonebookCount, 2);
    QSignalSpy asked(cs.get(), &choosestation::AskToCall);
    EXPECT_FALSE(cs->AddStationFromURI(QStringLiteral("orva:h?Connect=1")));
    EXPECT_EQ(asked.count(), 0);
    EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("URI.csv"))));
}

TEST_F(StationLinks, LinkCredentialsAreStoredScrambledAndPrivate)
{
    // "%2C" decodes to a comma, the separator of the CSV text, so the password also tests quoting
    // on the way out and back.
    ASSERT_FALSE(
        cs->AddStationFromURI(QStringLiteral("orva:127.0.0.1:5004?Name=T&Password=p%2Cw")));
    const QString path = PathOf(QStringLiteral("URI.csv"));
    const QByteArray stored = ReadBytes(path);
    ASSERT_TRUE(stored.startsWith("encrypted,"));
    EXPECT_FALSE(stored.contains("p,w"));
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask leaves only the permission bits: read and write for the owner, nothing for group
    // and others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The marker is not part of the scrambled data and has to be cut off first.
    const QByteArray plain = UnscrambleWithPython(stored.mid(int(strlen("encrypted,"))));
    EXPECT_TRUE(plain.contains("127.0.0.1:5004")) << plain.constData();
    EXPECT_TRUE(plain.contains("p,w") || plain.contains("\"p,w\"")) << plain.constData();
    // And the program reads it back.
    cs->initPhonebooks();
    const StationProfile* s = Station(QStringLiteral("T"));
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->password, "p,w");
}

// ---- Meeting-room documents

class RoomDocuments : public StationLinks {
protected:
    // Puts a fixed clock in place before the base SetUp loads the phonebooks. The lambda reads the
    // member at each call, so a test moves time just by assigning to "now".
    void SetUp() override
    {
        now = QDateTime(QDate(2025, 3, 10), QTime(12, 0), Qt::UTC);
        choosestation::lastUsedClock = [this] { return now; };
        StationLinks::SetUp();
        cs->lastSource = QStringLiteral("https://rooms.example.org/list");
    }
    // The clock is static and its lambda holds this fixture's address. It must be replaced before
    // the fixture is destroyed, or later tests would call into a dead object.
    void TearDown() override
    {
        choosestation::lastUsedClock = [] { return QDateTime::currentDateTime(); };
        StationLinks::TearDown();
    }
    // Finds the room phonebook by file name, from the last index down to 1, and returns -1 if
    // there is none. Ask again after a refresh instead of keeping an old index or station pointer.
    int Room() const
    {
        for (int pb = cs->phonebookCount - 1; pb >= 1; --pb)
            if (cs->phonebooks[pb]->fileName == QLatin1String("rooms.csv"))
                return pb;
        return -1;
    }
    QDateTime now;
};

// With now at 10 March 12:00, the first entry ended on 3 March 10:00 and the third has not begun.
// The second runs from 9 March 10:00 for 3 days, to 12 March 10:00, so its start, duration and
// channels are stored.
TEST_F(RoomDocuments, TheScheduleEntryCoveringNowIsKept)
{
    // The timezone text is appended to the entry's date and time, which gives
    // "2025-03-09T10:00:00Z".
    const QByteArray doc = R"({"vesko":[{"name":"R1","code":"c1","admincode":"a1",
        "server":"media.example.org","port":5004,"image":"r1.png","jitter":80,"hidden":"no",
        "timezone":"Z","scheduled":[
          {"date":"2025-03-01","time":"10:00:00","days":2,"channels":1},
          {"date":"2025-03-09","time":"10:00:00","days":3,"channels":2},
          {"date":"2025-04-01","time":"10:00:00","days":1,"channels":1}]}]})";
    // The last argument false merges the document into the existing room list; true starts the
    // list afresh.
    cs->ParseVeskoJson(doc, QStringLiteral("rooms.csv"), false);
    const int room = Room();
    ASSERT_GE(room, 2);
    ASSERT_EQ(cs->phonebooks[room]->count, 1);
    const StationProfile* s = cs->phonebooks[room]->stations[0];
    EXPECT_STREQ(s->name, "R1");
    EXPECT_STREQ(s->recName, "Rec R1");
    EXPECT_STREQ(s->secureSeed, "c1");
    EXPECT_STREQ(s->hostCode, "a1");
    EXPECT_STREQ(s->server, "media.example.org:5004");
    EXPECT_STREQ(s->streamIcon, "r1.png");
    EXPECT_EQ(s->jitterBuffer, 80u);
    EXPECT_EQ(s->hidden, 0);
    EXPECT_STREQ(s->startTime, "2025-03-09T10:00:00Z");
    EXPECT_STREQ(s->duration, "3");
    EXPECT_EQ(s->channels, 2);
    // The bitrate goes with the channels of the chosen entry: 492000 for two, 252000 for one in
    // the second half of the test.
    EXPECT_EQ(s->bitrate, 492000);
    EXPECT_EQ(s->protocol, 38);
    EXPECT_EQ(s->codec, 11);
    // Stations from a room document are locked, unlike those from a link.
    EXPECT_EQ(s->locked, 1);
    // Written as a phonebook file and remembered with its source.
    EXPECT_TRUE(ReadBytes(PathOf(QStringLiteral("rooms.csv"))).startsWith("encrypted,"));
    EXPECT_EQ(SettingsStore->value(QStringLiteral("Phonebooks/rooms.csv")).toString(),
              cs->lastSource);

    // Past the window: the last entry's values remain.
    now = QDateTime(QDate(2025, 6, 1), QTime(0, 0), Qt::UTC);
    cs->ParseVeskoJson(doc, QStringLiteral("rooms.csv"), true);
    // Fetched again because the call above rebuilt the list, and the earlier pointer may no longer
    // be valid.
    s = cs->phonebooks[Room()]->stations[0];
    EXPECT_STREQ(s->startTime, "2025-04-01T10:00:00Z");
    EXPECT_EQ(s->channels, 1);
    EXPECT_EQ(s->bitrate, 252000);
}

// The second document names only A: A gets the new server "t:2" in its old place and B stays. The
// third call passes true, so only C is left.
TEST_F(RoomDocuments, ARefreshReplacesAndTheWholeListStartsAfresh)
{
    cs->ParseVeskoJson(R"({"vesko":[{"name":"A","server":"s","port":1},{"name":"B"}]})",
                       QStringLiteral("rooms.csv"),
                       false);
    cs->ParseVeskoJson(
        R"({"vesko":[{"name":"A","server":"t","port":2}]})", QStringLiteral("rooms.csv"), false);
    const int room = Room();
    ASSERT_GE(room, 0);
    EXPECT_EQ(Names(room), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_STREQ(cs->phonebooks[room]->stations[0]->server, "t:2");
    cs->ParseVeskoJson(R"({"vesko":[{"name":"C"}]})", QStringLiteral("rooms.csv"), true);
    EXPECT_EQ(Names(Room()), QStringList{QStringLiteral("C")});
}

TEST_F(RoomDocuments, BadDocumentsAddOnlyWhatTheyClearlyHold)
{
    const int books = cs->phonebookCount;
    // Empty text, an array, a bare string and broken JSON: each leaves an empty room phonebook in
    // memory and writes no file.
    for (const char* notAnObject : {"", "[1,2]", "\"text\"", "{broken"}) {
        SCOPED_TRACE(notAnObject);
        cs->ParseVeskoJson(notAnObject, QStringLiteral("rooms.csv"), true);
        ASSERT_GE(Room(), 0);
        EXPECT_EQ(cs->phonebooks[Room()]->count, 0);
        EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("rooms.csv"))));
    }
    EXPECT_EQ(cs->phonebookCount, books + 1);  // one room phonebook, found again each time
    // "vesko" must be an array; a single object in its place adds no station, even though it has a
    // name.
    cs->ParseVeskoJson(R"({"vesko":{"name":"x"}})", QStringLiteral("rooms.csv"), true);
    EXPECT_EQ(cs->phonebooks[Room()]->count, 0);

    // The entry without a name and the bare 5 are skipped, so only T is stored. Its values of the
    // wrong type fall back: the port given as text becomes 0, jitter 150, hidden 0 and channels 1.
    // The huge day count is kept as written.
    cs->ParseVeskoJson(R"({"vesko":[{"code":"no name"},5,
        {"name":"T","server":"s","port":"5004","jitter":"fast","hidden":7,"timezone":"Z",
         "scheduled":[{"date":"2025-03-10","time":"00:00:00","days":1000000000,
                       "channels":"two"}]}]})",
                       QStringLiteral("rooms.csv"),
                       true);
    ASSERT_EQ(cs->phonebooks[Room()]->count, 1);
    const StationProfile* s = cs->phonebooks[Room()]->stations[0];
    EXPECT_STREQ(s->server, "s:0");
    EXPECT_EQ(s->jitterBuffer, 150u);
    EXPECT_EQ(s->hidden, 0);
    EXPECT_EQ(s->channels, 1);
    EXPECT_STREQ(s->duration, "1000000000");

    // Builds 2000 distinct names, with a comma before each one but the first, to go past the
    // station limit. The list is cut at kMaxStations and the call still succeeds for the rest.
    QByteArray many = "{\"vesko\":[";
    for (int i = 0; i < 2000; ++i)
        many += QStringLiteral("%1{\"name\":\"r%2\"}").arg(i ? "," : "").arg(i).toUtf8();
    many += "]}";
    cs->ParseVeskoJson(many, QStringLiteral("rooms.csv"), true);
    EXPECT_EQ(cs->phonebooks[Room()]->count, kMaxStations);

    // A name that is no plain file name is refused.
    const int count = cs->phonebookCount;
    // The name would lead out of the phonebook folder. It is refused before a phonebook is made,
    // so the count does not move.
    cs->ParseVeskoJson(R"({"vesko":[{"name":"x"}]})", QStringLiteral("../escape.csv"), true);
    EXPECT_EQ(cs->phonebookCount, count);
}

// A refresh of the selected room hands the live operation the new record directly (its gate left
// as it was) and announces it; a hidden room with a host code is shown again.
TEST_F(RoomDocuments, ARefreshOfTheSelectedRoomReachesTheLiveOperation)
{
    // Set ahead of CLiveLib, so that the value is in place from its construction on.
    qputenv("ORVACAST_TEST_AUDIO", "null:channels=1,bits=16");
    CLiveLib lib;
    cs->ParseVeskoJson(R"({"vesko":[{"name":"Sel","server":"old","port":1}]})",
                       QStringLiteral("rooms.csv"),
                       false);
    const int room = Room();
    // Makes "Sel" the current station; the refresh below carries the same name and therefore
    // concerns the live record.
    cs->SelectStation(room, 0);
    // Recorded instead of assumed, so the last check compares the gate with its own state before
    // the refresh.
    const bool gateOpen = !lib.engineBusy.busy.load();
    int announced = 0;
    // Connected after SelectStation, so only announcements made by the refresh are counted.
    QObject::connect(cs.get(), &choosestation::NewProfile, [&announced] { ++announced; });
    cs->ParseVeskoJson(
        R"({"vesko":[{"name":"Sel","server":"new","port":2,"admincode":"h","hidden":"yes"}]})",
        QStringLiteral("rooms.csv"),
        false);
    ASSERT_EQ(announced, 1);
    EXPECT_STREQ(cs->currentProfile.server, "new:2");
    // The live side holds its own profile, so the store and the library are checked separately.
    EXPECT_STREQ(lib.currentProfile.server, "new:2");
    // The document says "hidden":"yes", but it also brings an admincode, and that makes the room
    // visible.
    EXPECT_EQ(cs->phonebooks[room]->stations[0]->hidden, 0);
    EXPECT_EQ(!lib.engineBusy.busy.load(), gateOpen);
}

}  // namespace links_test
