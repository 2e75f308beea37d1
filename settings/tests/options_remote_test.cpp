// Remote configuration documents in the settings holder: the reading rules, the recording folder
// check, the flat layout's steps with the keys each writes, the nested and customer layouts, and
// the pruning that no document may undo. Offscreen, on a scratch store, with the dialog hidden
// unless a case shows it; the default locale is pinned so the time stamp is known.
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>

#include "appcore.h"
#include "credential_store.h"
#include "credentials.h"
#include "options.h"
#include "remote_config_fields.h"
#include "scratch_home.h"
#include "settings_test_util.h"

namespace options_remote_test {

namespace {

// Cleaned so that it can be compared as plain text: there is no trailing slash, and the expected
// paths are built by appending "/Rec/Day1" and the like.
QString MusicFolder()
{
    return QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::MusicLocation));
}

// A malformed literal is recorded as a failed expectation and the case runs on, because EXPECT
// does not return. What it then gets is an empty object, as it would for valid JSON whose top
// level is not an object.
QJsonObject Doc(const char* json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(json), &error);
    EXPECT_EQ(QJsonParseError::NoError, error.error) << json;
    return doc.object();
}

// Permission bits including set-id and sticky, so a comparison with 0600 also fails when one of
// those is set. A file that cannot be examined gives -1, which equals no mode.
int FileMode(const QString& path)
{
    struct stat st {};
    if (stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

// ---- Reading rules

TEST(RemoteConfigReading, FieldsReadByTheRules)
{
    // One JSON value is read in three ways per row. The table holds the expected text and number;
    // the expected switch is derived from the number.
    struct Case {
        const char* name;
        const char* value;  // JSON text of the field "v"
        QString text;
        int number;
    };
    // No type is converted into another: the text "5006" is a text and the number 0, while 5006 is
    // a number and the empty text. A number counts if it is whole and fits an int, so 5006.0 gives
    // 5006, but 5006.5 gives 0 instead of being cut to 5006. The smallest int is written as
    // -2147483647 - 1 because 2147483648 does not fit an int before the minus is applied.
    const Case cases[] = {
        {"null", "null", "", 0},
        {"true", "true", "", 0},
        {"false", "false", "", 0},
        {"string", "\"5006\"", "5006", 0},
        {"empty_string", "\"\"", "", 0},
        {"integral", "5006", "", 5006},
        {"integral_with_point", "5006.0", "", 5006},
        {"fraction", "5006.5", "", 0},
        {"negative", "-1", "", -1},
        {"negative_zero", "-0.0", "", 0},
        {"int_max", "2147483647", "", 2147483647},
        {"int_min", "-2147483648", "", -2147483647 - 1},
        {"above_int", "2147483648", "", 0},
        {"huge", "1e300", "", 0},
        {"huge_negative", "-1e300", "", 0},
        {"array", "[1]", "", 0},
        {"object", "{\"a\": 1}", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The value goes through Qt's parser as document text, for example {"v": 5006.5}, so forms
        // such as -0.0 and 1e300 are tested as they would arrive.
        const QJsonObject doc = Doc(QByteArray("{\"v\": ") + c.value + "}");
        // Holds for the null row as well: a field set to null is present, which is what lets a
        // document empty a value.
        EXPECT_TRUE(remoteconfig::Present(doc, "v"));
        const QJsonValue v = doc.value(QStringLiteral("v"));
        EXPECT_EQ(c.text, remoteconfig::Text(v));
        EXPECT_EQ(c.number, remoteconfig::Number(v));
        // Any number that reads as non-zero switches on, -1 included. JSON true reads as the
        // number 0 and therefore means off.
        EXPECT_EQ(c.number != 0, remoteconfig::Switch(v));
    }
    // Absent fields leave the value; present ones replace it, null included.
    QString text = QStringLiteral("kept");
    int number = 7;
    bool on = true;
    remoteconfig::TakeText(Doc("{}"), "t", &text);
    remoteconfig::TakeNumber(Doc("{}"), "n", &number);
    remoteconfig::TakeSwitch(Doc("{}"), "s", &on);
    EXPECT_EQ(QStringLiteral("kept"), text);
    EXPECT_EQ(7, number);
    EXPECT_TRUE(on);
    // Each variable starts from something other than the expected result, so a call that left it
    // alone would show: null empties the text, the text "3" gives 0, and JSON true turns the
    // switch off.
    remoteconfig::TakeText(Doc(R"({"t": null})"), "t", &text);
    remoteconfig::TakeNumber(Doc(R"({"n": "3"})"), "n", &number);
    remoteconfig::TakeSwitch(Doc(R"({"s": true})"), "s", &on);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(0, number);
    EXPECT_FALSE(on);
}

TEST(RemoteConfigReading, RecordingFolderTexts)
{
    // A fixed base instead of this machine's music folder, since the function takes the base as an
    // argument; the expected results can then be written out as texts.
    const QString music = QStringLiteral("/home/u/Music");
    // These two sit on either side of the limit for one path segment: 255 characters are accepted
    // and 256 refused. The letters are ASCII, so the count is the same in characters and in bytes.
    const QString segment255(255, QLatin1Char('s'));
    const QString segment256(256, QLatin1Char('s'));
    QString longPath;
    // Adds ten characters a round and stops after 110 rounds at 1100. Each segment has nine
    // characters, so the total length is the one thing that can get this path refused.
    while (longPath.size() < 1100)
        longPath += QStringLiteral("abcdefghi/");
    struct Case {
        const char* name;
        QString text;
        QString expected;  // empty: refused
    };
    // Separators of both kinds are unified, and empty and "." segments drop out, so
    // "./Rec//./Day/" becomes Rec/Day and "." alone leaves nothing and is refused. A ".." segment
    // is refused as such and not resolved, which is why "a/../b" fails although it would end
    // inside the folder. A drive prefix matters at the start of the text; "a/C:/b" is an ordinary
    // path.
    const Case cases[] = {
        {"two_levels", "Rec/Day", music + "/Rec/Day"},
        {"backslashes", "Rec\\Day\\", music + "/Rec/Day"},
        {"dots_and_doubles", "./Rec//./Day/", music + "/Rec/Day"},
        {"three_dots_is_a_name", "...", music + "/..."},
        {"colon_later_is_a_name", "a/C:/b", music + "/a/C:/b"},
        {"segment_255", segment255, music + "/" + segment255},
        {"empty", "", ""},
        {"music_itself", ".", ""},
        {"parent", "../../etc", ""},
        {"parent_inside", "a/../../b", ""},
        {"parent_backslashed", "a\\..\\..\\b", ""},
        {"parent_that_stays_inside", "a/../b", ""},
        {"absolute", "/abs", ""},
        {"absolute_backslash", "\\abs", ""},
        {"drive", "C:\\x", ""},
        {"drive_relative", "c:x", ""},
        {"home", "~/x", ""},
        {"nul", QStringLiteral("a") + QChar(0) + QStringLiteral("b"), ""},
        {"segment_256", segment256, ""},
        {"path_over_1023_bytes", longPath, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, remoteconfig::RecordingFolderBelow(music, c.text));
    }
    // Without a music folder nothing may be accepted, since joining "a" to an empty base would
    // otherwise point at the root of the file system. The next line shows that a base of "/" is
    // joined without doubling the slash.
    EXPECT_EQ(QString(), remoteconfig::RecordingFolderBelow(QString(), QStringLiteral("a")));
    EXPECT_EQ(QStringLiteral("/a"), remoteconfig::RecordingFolderBelow("/", QStringLiteral("a")));
}

// ---- The settings holder

// What the store held before the holder read it; a document then runs over those values.
struct Seed {
    const char* key;
    QVariant value;
};
// AutoAnswer and AFT are seeded on, the state that the cases expect to find off in the holder. The
// other values are recognisable ones that later cases look for, such as 5010, Rita and 111, to
// show that a field the document leaves out keeps what was loaded from here.
const Seed kSeed[] = {
    {"Options/RTPPort", 5010},
    {"Options/AutoAnswer", true},
    {"Options/AFT", true},
    {"Options/Reporter", "Rita"},
    {"Options/Organisation", "Org"},
    {"Upload/URL", "https://aft.example/"},
    {"Options/DefaultSipServer", "sip.example"},
    {"Options/ReturnStreamRecording", 2},
    {"Options/AutoCallForward", true},
    {"Options/CFNumber", "111"},
    {"Options/CFNumberOff", "222"},
    {"Options/ShowConnectionQuality", false},
    {"Options/pbURL", "https://pb.example/a.csv"},
};

// The helpers are public because the check functions of the field table are not members; they get
// a reference to the fixture and call Text, W and Stored through it.
class RemoteDocument : public testing::Test {
public:
    void SetUp() override
    {
        // This and the next two lines set state that outlives the fixture, so that a case does not
        // depend on what the one before it left. It has to happen before Make writes credentials
        // and builds the holder.
        LoadCredentialScrambleKey(nullptr);
        credentialResaveNeeded = false;
        InstallLocation = kInstallDefault;
        // QLocale() is a copy of the current default. It is kept because setDefault acts on the
        // whole process and TearDown has to put the old one back.
        locale_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        parent_.setGeometry(100, 100, 800, 800);
    }
    void TearDown() override
    {
        // Needed because the recording folder case switches to a portable installation and does
        // not switch back itself.
        InstallLocation = kInstallDefault;
        QLocale::setDefault(locale_);
    }

    QSettings* s() { return store_.settings(); }
    // A holder on the seeded store. With clearStore the file is emptied afterwards, so that what
    // a document writes stands alone.
    Options& Make(bool clearStore = true)
    {
        // The seeds must be in the store before the holder is built, because the holder reads them
        // into memory then. That copy in memory is what a later document works on, even after the
        // store has been cleared.
        for (const Seed& seed : kSeed)
            s()->setValue(QLatin1String(seed.key), seed.value);
        // Credentials are stored in scrambled form, so they go through WriteCredential instead of
        // setValue. No SIP password is seeded.
        WriteCredential(s(), QStringLiteral("Upload/euser"), QStringLiteral("olduser"));
        WriteCredential(s(), QStringLiteral("Upload/epassword"), QStringLiteral("oldpw"));
        WriteCredential(s(), QStringLiteral("Options/eDefaultUser"), QStringLiteral("sipuser"));
        s()->sync();
        options_ = std::make_unique<Options>(&parent_);
        Options* o = options_.get();
        // The pruning must already hold when the rest of the program hears of new options.
        QObject::connect(o, &Options::NewOptions, [this, o] {
            // The connection is made on the finished holder, so nothing emitted during
            // construction is counted. The cases read the count as the number of documents that
            // took effect.
            ++newOptions_;
            ExpectPruned(*o);
        });
        // The holder keeps its loaded values. A document that names just pb_url, for instance,
        // still writes port 5010 into the emptied store.
        if (clearStore) {
            s()->clear();
            s()->sync();
        }
        return *o;
    }
    // Full key names with their group, such as "Options/RTPPort", sorted because the cases compare
    // them as ordered lists.
    QStringList Keys()
    {
        s()->sync();
        QStringList keys = QSettings(store_.fileName(), QSettings::IniFormat).allKeys();
        keys.sort();
        return keys;
    }
    // A missing key gives an invalid QVariant, whose toBool() is false and whose toString() is
    // empty. Where a case has to tell a missing key from one stored as false or empty, it must ask
    // isValid() or compare Keys().
    QVariant Stored(const char* key)
    {
        s()->sync();
        return QSettings(store_.fileName(), QSettings::IniFormat).value(QLatin1String(key));
    }
    // Gives the plain text, so a case can compare it directly with what the document said.
    QString StoredCredential(const char* key) { return ReadCredential(s(), QLatin1String(key)); }
    // Finds a widget of type T by its object name at any depth below the holder. The name must
    // exist: otherwise findChild gives null, and the callers use the pointer directly.
    template <class T> T* W(const char* name)
    {
        T* w = options_->findChild<T*>(QLatin1String(name));
        EXPECT_NE(nullptr, w) << name;
        return w;
    }
    QString Text(const char* lineEdit) { return W<QLineEdit>(lineEdit)->text(); }

    // Members are destroyed in reverse order, so the holder goes before its parent widget and
    // before the store. If parent_ went first it would delete the holder as its child, and
    // options_ would delete it a second time.
    ScopedSettingsStore store_;
    QWidget parent_;
    std::unique_ptr<Options> options_;
    int newOptions_ = 0;
    QLocale locale_;
};

TEST_F(RemoteDocument, EmptyDocumentChangesOnlyTheLabel)
{
    // The seeds stay in the file here, so the comparison below runs over real content and would
    // notice a rewritten or dropped key.
    Options& o = Make(false);
    s()->sync();
    // Taken after the sync, so that nothing still pending from the setup can reach the file later
    // and look like a change made by the document.
    const QByteArray before = [&] {
        QFile f(store_.fileName());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    o.updateWithJSON(QJsonObject());
    EXPECT_EQ(QStringLiteral("No configuration available"), W<QLabel>("config_lastloaded")->text());
    EXPECT_EQ(QStringLiteral("Not yet loaded"), o.configLoaded);
    EXPECT_EQ(5010, o.rtpPort);
    // Forces out anything the call may have left unwritten; without it a stray setValue might not
    // be in the file yet when it is read again.
    s()->sync();
    QFile f(store_.fileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(before, f.readAll());
    EXPECT_EQ(0, newOptions_);
}

// The keys every non-empty flat document writes, sorted.
const QStringList kFlatKeys = {"Options/AFT",
                               "Options/AutoAnswer",
                               "Options/AutoCallForward",
                               "Options/CFNumber",
                               "Options/CFNumberOff",
                               "Options/ConfigLoaded",
                               "Options/DefaultSipServer",
                               "Options/Organisation",
                               "Options/RTPPort",
                               "Options/Reporter",
                               "Options/ReturnStreamRecording",
                               "Options/ShowConnectionQuality",
                               "Options/eDefaultPassword",
                               "Options/eDefaultUser",
                               "Options/epbPassword",
                               "Options/epbUser",
                               "Options/pbURL",
                               "Upload/URL",
                               "Upload/epassword",
                               "Upload/euser"};

// Steps 2 to 9 write their keys from the values in memory whether or not the document names
// them; the destination keys of step 10 and the folder only when given.
TEST_F(RemoteDocument, PbUrlAloneRewritesTheListedKeysFromMemory)
{
    Options& o = Make();
    // None of the seeds covers these, so they are switched on by hand; the checks below then show
    // that a document naming none of them still turns the switch and the box off and empties the
    // password.
    o.ftOn = true;
    o.ftPassword = QStringLiteral("ftpw");
    W<QCheckBox>("FT")->setChecked(true);
    // The stamp carries minutes only. The clock is read on both sides of the call, so the case
    // also passes when the minute changes in between.
    const QDateTime before = QDateTime::currentDateTime();
    o.updateWithJSON(Doc(R"({"pb_url": "https://pb.example/new.csv"})"));
    const QDateTime after = QDateTime::currentDateTime();

    // The store was emptied, so this is exactly what the call wrote: the whole list, although the
    // document names a single field.
    EXPECT_EQ(kFlatKeys, Keys());
    EXPECT_EQ(5010, Stored("Options/RTPPort").toInt());
    EXPECT_EQ(QStringLiteral("Rita"), Stored("Options/Reporter").toString());
    EXPECT_EQ(QStringLiteral("https://aft.example/"), Stored("Upload/URL").toString());
    EXPECT_EQ(QStringLiteral("sip.example"), Stored("Options/DefaultSipServer").toString());
    EXPECT_EQ(2, Stored("Options/ReturnStreamRecording").toInt());
    EXPECT_EQ(QStringLiteral("111"), Stored("Options/CFNumber").toString());
    EXPECT_FALSE(Stored("Options/ShowConnectionQuality").toBool());
    EXPECT_TRUE(Stored("Options/AutoCallForward").toBool());
    EXPECT_EQ(QStringLiteral("https://pb.example/new.csv"), Stored("Options/pbURL").toString());
    EXPECT_EQ(QStringLiteral("olduser"), StoredCredential("Upload/euser"));
    EXPECT_EQ(QStringLiteral("sipuser"), StoredCredential("Options/eDefaultUser"));
    // Forced off although the file said on.
    EXPECT_FALSE(Stored("Options/AFT").toBool());
    EXPECT_FALSE(Stored("Options/AutoAnswer").toBool());
    EXPECT_FALSE(o.ftOn);
    EXPECT_TRUE(o.ftPassword.isEmpty());
    EXPECT_FALSE(W<QCheckBox>("FT")->isChecked());
    // The widgets follow although the dialog is hidden.
    EXPECT_TRUE(o.isHidden());
    EXPECT_EQ(QStringLiteral("https://pb.example/new.csv"), Text("pbURL"));
    EXPECT_EQ(QStringLiteral("5010"), Text("rtpportedit"));

    // The stamp in the default locale's short form (German here), within the minute of the call.
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_TRUE(o.configLoaded == german.toString(before, QLocale::ShortFormat) ||
                o.configLoaded == german.toString(after, QLocale::ShortFormat))
        << qPrintable(o.configLoaded);
    // Checks the shape of the stamp against a fixed pattern, independently of the short format
    // that QLocale supplies for the comparison above.
    EXPECT_TRUE(QDateTime::fromString(o.configLoaded, QStringLiteral("dd.MM.yy HH:mm")).isValid())
        << qPrintable(o.configLoaded);
    EXPECT_EQ(o.configLoaded, Stored("Options/ConfigLoaded").toString());
    EXPECT_EQ("Last loaded: " + o.configLoaded, W<QLabel>("config_lastloaded")->text());
    EXPECT_EQ(1, newOptions_);
}

// Every field once, then the file as python's configparser and the independent implementation of
// the scrambled form read it.
TEST_F(RemoteDocument, FullDocumentAsOtherProgramsReadIt)
{
    Options& o = Make();
    o.updateWithJSON(Doc(R"({
        "aft_url": "https://aft.example/in", "aft_user": "au", "aft_pw": "ap\u00e4",
        "aft_author": "Ann", "aft_kennziffer": "K7", "aft_on": 1,
        "sip_srv": "sip.new", "sip_uri": "su", "sip_pw": "sp w", "sip_rtp_port": 5006,
        "sip_autoanswer": 1,
        "pb_url": "https://pb.new/", "pb_user": "pu", "pb_pw": "pp",
        "opt_rec_location": "Rec/Remote", "opt_disp_jitter": 1, "opt_rec_returnstream": 5,
        "opt_fwd_auto": 1, "opt_fwd_on": "+4930", "opt_fwd_off": "+4940",
        "aft_dst_tab": "T", "aft_informat": "mp2", "aft_lang": "de", "aft_src": "S",
        "opt_rec_name": "ignored here", "pb_sorn_url": "ignored here"})"));

    const QJsonObject ini = ReadIniWithConfigParser(store_.fileName());
    QStringList keys = ini.keys();
    keys.sort();
    // The five fields below write their keys only when the document names them, which makes 25
    // keys with the 20 common ones. The two fields marked as ignored must add none.
    QStringList expected = kFlatKeys;
    expected << "Options/DefaultRecordingFolder"
             << "Upload/informat"
             << "Upload/language"
             << "Upload/source"
             << "Upload/table";
    // Sorted again because the additions go to the end, while "Options/DefaultRecordingFolder"
    // belongs before "Options/DefaultSipServer".
    expected.sort();
    EXPECT_EQ(expected, keys);
    // The password holds a letter outside ASCII, to show that it survives scrambling. In the
    // document above the escape is decoded by the JSON parser, here by the C++ compiler, hence
    // fromUtf8 in the comparison.
    const struct {
        const char* key;
        const char* plain;
    } credentials[] = {{"Upload/euser", "au"},
                       {"Upload/epassword", "ap\u00e4"},
                       {"Options/eDefaultUser", "su"},
                       {"Options/eDefaultPassword", "sp w"},
                       {"Options/epbUser", "pu"},
                       {"Options/epbPassword", "pp"}};
    for (const auto& c : credentials) {
        SCOPED_TRACE(c.key);
        const QString stored = ini.value(QLatin1String(c.key)).toString();
        // Both checks are needed: the outside reader returning the right text proves little if the
        // file held it unscrambled.
        EXPECT_NE(QString::fromUtf8(c.plain), stored);
        EXPECT_EQ(QString::fromUtf8(c.plain), UnscrambleOutside(stored));
    }
    EXPECT_EQ(QStringLiteral("false"), ini.value("Options/AutoAnswer").toString());
    EXPECT_EQ(QStringLiteral("false"), ini.value("Options/AFT").toString());
    EXPECT_EQ(QStringLiteral("5006"), ini.value("Options/RTPPort").toString());
    EXPECT_EQ(QStringLiteral("5"), ini.value("Options/ReturnStreamRecording").toString());
    EXPECT_EQ(QStringLiteral("T"), ini.value("Upload/table").toString());
    // The document gives a path relative to the music folder, but the store holds the full one,
    // and the folder has been created by then.
    EXPECT_EQ(MusicFolder() + "/Rec/Remote",
              ini.value("Options/DefaultRecordingFolder").toString());
    EXPECT_TRUE(QFileInfo(MusicFolder() + "/Rec/Remote").isDir());
    // The file holds credentials, so its owner alone may read or write it.
    EXPECT_EQ(0600, FileMode(store_.fileName()));

    // In memory and in the hidden widgets.
    EXPECT_FALSE(o.aftOn);
    EXPECT_FALSE(o.autoAnswer);
    EXPECT_EQ(QStringLiteral("au"), o.aftUser);
    EXPECT_EQ(QStringLiteral("au"), Text("uploadUser"));
    EXPECT_EQ(QStringLiteral("sp w"), Text("Password"));
    EXPECT_EQ(QStringLiteral("5006"), Text("rtpportedit"));
    EXPECT_EQ(QStringLiteral("K7"), Text("organisation"));
    EXPECT_EQ(MusicFolder() + "/Rec/Remote", Text("recordinglocation"));
    EXPECT_FALSE(W<QCheckBox>("AFT")->isChecked());
    EXPECT_FALSE(W<QCheckBox>("autoanswer")->isChecked());
    EXPECT_TRUE(W<QCheckBox>("connectionquality")->isChecked());
    EXPECT_TRUE(W<QCheckBox>("AutoCallForward")->isChecked());
    // isHidden() reports whether the widget itself was hidden, so it works here; isVisible() would
    // be false for all of them as long as the dialog is not shown.
    for (const char* name : {"number_label", "number", "numberoff_label", "numberoff"})
        EXPECT_FALSE(W<QWidget>(name)->isHidden()) << name;
    EXPECT_EQ(1, newOptions_);
}

// One field at a time over the seeded values; the dialog was shown first where the row says so.
struct FieldCase {
    // Also becomes part of the test's name, see the instantiation below.
    const char* name;
    const char* json;
    // Matters for the return stream combo box, which has no items to select from until the dialog
    // has been shown.
    bool shown;
    // Runs after the document has been applied and gets the fixture for widgets and store, and the
    // holder for the values in memory.
    std::function<void(RemoteDocument&, Options&)> check;
};

// Each row runs as a test of its own with a new fixture, so no row sees what another one changed.
class FlatField : public RemoteDocument, public testing::WithParamInterface<FieldCase> {};

// Memory, input field and store must agree. After a refused port this also shows that the field
// does not keep the refused number.
void ExpectPort(RemoteDocument& t, Options& o, int port)
{
    EXPECT_EQ(port, o.rtpPort);
    EXPECT_EQ(QString::number(port), t.Text("rtpportedit"));
    EXPECT_EQ(port, t.Stored("Options/RTPPort").toInt());
}

// Checks the switch in memory, its box and the stored value, since a later save or load could
// bring it back from any one that was still on.
void ExpectAftOff(RemoteDocument& t, Options& o)
{
    EXPECT_FALSE(o.aftOn);
    EXPECT_FALSE(t.W<QCheckBox>("AFT")->isChecked());
    EXPECT_FALSE(t.Stored("Options/AFT").toBool());
}

const FieldCase kFieldCases[] = {
    {"aft_on_without_password",
     R"({"aft_on": 1, "aft_user": "u"})",
     false,
     [](RemoteDocument& t, Options& o) { ExpectAftOff(t, o); }},
    {"aft_on_json_true",
     R"({"aft_on": true, "aft_user": "u", "aft_pw": "p"})",
     false,
     [](RemoteDocument& t, Options& o) { ExpectAftOff(t, o); }},
    {"aft_on_with_user_and_password_stays_off",
     R"({"aft_on": 1, "aft_user": "u", "aft_pw": "p"})",
     true,
     [](RemoteDocument& t, Options& o) {
         // Even a complete login does not switch it on. The login itself is still taken over and
         // stored.
         ExpectAftOff(t, o);
         EXPECT_EQ(QStringLiteral("p"), t.StoredCredential("Upload/epassword"));
     }},
    {"aft_user_null_empties_it",
     R"({"aft_user": null})",
     false,
     [](RemoteDocument& t, Options& o) {
         // Null counts as present and empties the user, while the password, which the document
         // does not name, keeps its seeded value.
         EXPECT_TRUE(o.aftUser.isEmpty());
         EXPECT_TRUE(t.Text("uploadUser").isEmpty());
         EXPECT_TRUE(t.StoredCredential("Upload/euser").isEmpty());
         EXPECT_EQ(QStringLiteral("oldpw"), o.aftPassword);
         ExpectAftOff(t, o);
     }},
    {"text_given_a_number_or_object_empties_it",
     R"({"sip_srv": 5, "aft_author": {"a": "b"}, "aft_dst_tab": [1]})",
     false,
     [](RemoteDocument& t, Options& o) {
         EXPECT_TRUE(o.sipServer.isEmpty());
         EXPECT_TRUE(o.reporter.isEmpty());
         EXPECT_TRUE(t.Stored("Options/DefaultSipServer").toString().isEmpty());
         // The key is there with an empty value: naming the field is enough to have it written,
         // even if what it holds is no text.
         EXPECT_TRUE(t.Stored("Upload/table").isValid());
         EXPECT_TRUE(t.Stored("Upload/table").toString().isEmpty());
     }},
    {"sip_autoanswer_is_ignored",
     R"({"sip_autoanswer": 1})",
     true,
     [](RemoteDocument& t, Options& o) {
         EXPECT_FALSE(o.autoAnswer);
         EXPECT_FALSE(t.W<QCheckBox>("autoanswer")->isChecked());
         EXPECT_TRUE(t.W<QCheckBox>("autoanswer")->isHidden());
         EXPECT_FALSE(t.Stored("Options/AutoAnswer").toBool());
     }},
    {"forward_number_zero_switches_forwarding_off",
     R"({"opt_fwd_auto": 1, "opt_fwd_on": "0", "opt_fwd_off": "333"})",
     true,
     [](RemoteDocument& t, Options& o) {
         // The number "0" wins over opt_fwd_auto: forwarding goes off, the number is emptied and
         // its four widgets are hidden. The number for switching off is still taken as given.
         EXPECT_FALSE(o.autoCallForward);
         EXPECT_TRUE(o.cfNumber.isEmpty());
         EXPECT_EQ(QStringLiteral("333"), t.Text("numberoff"));
         for (const char* name : {"number_label", "number", "numberoff_label", "numberoff"})
             EXPECT_TRUE(t.W<QWidget>(name)->isHidden()) << name;
         EXPECT_FALSE(t.Stored("Options/AutoCallForward").toBool());
         EXPECT_TRUE(t.Stored("Options/CFNumber").toString().isEmpty());
     }},
    {"return_stream_3_without_item",
     R"({"opt_rec_returnstream": 3})",
     true,
     [](RemoteDocument& t, Options& o) {
         // The value is kept and stored as it came although the combo box has no item for it; the
         // box then shows no selection, which is index -1.
         EXPECT_EQ(3, o.returnStreamRecording);
         EXPECT_EQ(3, t.Stored("Options/ReturnStreamRecording").toInt());
         EXPECT_EQ(-1, t.W<QComboBox>("comboRecord")->currentIndex());
     }},
    {"return_stream_while_combo_unfilled",
     R"({"opt_rec_returnstream": 1})",
     false,
     [](RemoteDocument& t, Options& o) {
         // The dialog was never shown, so the box is still empty and cannot select anything, but
         // the value in memory has to change all the same.
         EXPECT_EQ(1, o.returnStreamRecording);
         EXPECT_EQ(-1, t.W<QComboBox>("comboRecord")->currentIndex());
     }},
    {"return_stream_selects_its_item",
     R"({"opt_rec_returnstream": 1})",
     true,
     [](RemoteDocument& t, Options&) {
         // Compares the data attached to the selected item and not its index, so the order of the
         // items does not matter.
         EXPECT_EQ(1, t.W<QComboBox>("comboRecord")->currentData().toInt());
     }},
    {"destination_only_when_given",
     R"({"aft_lang": "fr"})",
     false,
     [](RemoteDocument& t, Options&) {
         EXPECT_EQ(QStringLiteral("fr"), t.Stored("Upload/language").toString());
         // The store was emptied before, so an invalid value means that this document did not
         // write the key.
         EXPECT_FALSE(t.Stored("Upload/table").isValid());
         EXPECT_FALSE(t.Stored("Upload/informat").isValid());
         EXPECT_FALSE(t.Stored("Upload/source").isValid());
     }},
};

TEST_P(FlatField, AppliesByTheRules)
{
    const FieldCase& c = GetParam();
    Options& o = Make();
    // Must come before the document, so that the document meets a dialog whose lists are already
    // filled.
    if (c.shown)
        o.show();
    o.updateWithJSON(Doc(c.json));
    c.check(*this, o);
    ExpectPruned(o);
    EXPECT_EQ(1, newOptions_);
}

INSTANTIATE_TEST_SUITE_P(Table, FlatField, testing::ValuesIn(kFieldCases), [](const auto& i) {
    // GoogleTest accepts only letters, digits and underscores in such names, and they must be
    // unique within the table.
    return std::string(i.param.name);
});

// The port changes only for a whole number in 1 to 65535, and the field shows it; one holder in
// sequence, each step starting from the port the one before left.
TEST_F(RemoteDocument, RtpPortOnlyFromAnAcceptablePort)
{
    // The steps share one holder so that a refused value is seen to leave the last accepted port,
    // not the seeded one or a default: after 5006 is taken, 70000, -1, 1e300 and null all leave
    // 5006. The last two steps are the ends of the range, 65535 written with a point and 1.
    Options& o = Make();
    const struct {
        const char* json;
        int port;
    } steps[] = {
        {R"({"sip_srv": "s"})", 5010},
        {R"({"sip_rtp_port": 0})", 5010},
        {R"({"sip_rtp_port": "5006"})", 5010},
        {R"({"sip_rtp_port": 5006.5})", 5010},
        {R"({"sip_rtp_port": 5006})", 5006},
        {R"({"sip_rtp_port": 70000})", 5006},
        {R"({"sip_rtp_port": -1})", 5006},
        {R"({"sip_rtp_port": 1e300})", 5006},
        {R"({"sip_rtp_port": null})", 5006},
        {R"({"sip_rtp_port": 65535.0})", 65535},
        {R"({"sip_rtp_port": 1})", 1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.json);
        o.updateWithJSON(Doc(step.json));
        ExpectPort(*this, o, step.port);
    }
    // The customer layout follows the same rule, here with the dialog open: 5008 is taken, and
    // 65536, the first number above the range, leaves it.
    o.show();
    o.updateWithJSON_TQ(Doc(R"({"sip_rtp_port": 5008})"));
    ExpectPort(*this, o, 5008);
    o.updateWithJSON_TQ(Doc(R"({"sip_rtp_port": 65536})"));
    ExpectPort(*this, o, 5008);
}

// Every path below the scratch root and below "/", except the music folder's and the store's.
QStringList Landscape(const QString& store)
{
    // Meant for comparing one call with another: full paths from the scratch root are mixed with
    // bare names from "/", which is not searched any deeper. An entry created in either place
    // makes the lists differ.
    QStringList paths;
    QDirIterator it(ScratchRoot(),
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.startsWith(MusicFolder()) && !path.startsWith(store))
            paths << path;
    }
    paths << QDir(QStringLiteral("/")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    paths.sort();
    return paths;
}

TEST_F(RemoteDocument, RecordingFolderOnlyBelowTheMusicFolder)
{
    Options& o = Make();
    // The JSON text contains an escaped backslash, so the holder receives Rec\Day1 and has to turn
    // it into two folder levels.
    o.updateWithJSON(Doc(R"({"opt_rec_location": "Rec\\Day1"})"));
    const QString day1 = MusicFolder() + "/Rec/Day1";
    EXPECT_EQ(day1, o.recordingFolder);
    EXPECT_TRUE(QFileInfo(day1).isDir());
    EXPECT_EQ(day1, Text("recordinglocation"));

    const QString landscape = store_.folder();
    // Taken after the accepted folder has been created, so any difference at the end comes from
    // the documents that follow.
    const QStringList before = Landscape(landscape);
    // The process number keeps the name apart from anything already on the machine or left by
    // another run, so a match could only come from this case.
    const QString unique = QStringLiteral("orvacast-x%1").arg(QCoreApplication::applicationPid());
    const QString refused[] = {
        "../../" + unique,
        "a/../../" + unique,
        "a\\..\\..\\" + unique,
        "/" + unique,
        "\\" + unique,
        "C:\\" + unique,
        "~/" + unique,
        "",
        QString(300, QLatin1Char('s')),
    };
    for (const QString& text : refused) {
        SCOPED_TRACE(text.toStdString());
        // Emptied in each round, so that the check for a missing DefaultRecordingFolder key speaks
        // about this document alone.
        s()->clear();
        QJsonObject doc;
        // Inserted as a value instead of being pasted into JSON text, where the backslashes would
        // have to be escaped first.
        doc.insert(QStringLiteral("opt_rec_location"), text);
        o.updateWithJSON(doc);
        EXPECT_EQ(day1, o.recordingFolder);
        EXPECT_EQ(day1, Text("recordinglocation"));
        EXPECT_FALSE(Stored("Options/DefaultRecordingFolder").isValid());
    }
    // A folder that is no text at all is refused like an empty text.
    o.updateWithJSON(Doc(R"({"opt_rec_location": ["Rec"]})"));
    EXPECT_EQ(day1, o.recordingFolder);
    EXPECT_EQ(before, Landscape(landscape));
    // Needs its own check because this name would lie inside the music folder, which Landscape
    // leaves out.
    EXPECT_FALSE(QFileInfo::exists(MusicFolder() + "/" + QString(300, QLatin1Char('s'))));

    // A portable copy keeps its folder whatever the document says.
    InstallLocation = kInstallPortable;
    // This text would be accepted in a default installation, so the install location alone makes
    // the difference. The folder must not be created either.
    o.updateWithJSON(Doc(R"({"opt_rec_location": "Rec/Portable"})"));
    EXPECT_EQ(day1, o.recordingFolder);
    EXPECT_FALSE(QFileInfo::exists(MusicFolder() + "/Rec/Portable"));
}

// Hostile values in every layout: at each NewOptions the switches, tabs and hidden widgets are as
// this build has them (the fixture checks at every emission).
TEST_F(RemoteDocument, PruningHoldsAfterEveryLayout)
{
    Options& o = Make();
    o.show();
    // One object carries the fields of all three layouts, so the same document can be passed to
    // each of the three calls.
    const QJsonObject hostile = Doc(R"({
        "aft_on": 1, "aft_user": "u", "aft_pw": "p", "sip_autoanswer": 1,
        "opt_autoload_rec": 1, "opt_fwd_auto": 1, "opt_fwd_on": "1",
        "SIP": {"Server": "s", "User": "u"}, "FTP": [{"Server": "f"}],
        "TQ_FTP": [{"name": "n", "URL": "ftp://x"}]})");
    // Wrong shapes everywhere, a 1 MiB text and a deeply nested array.
    QJsonObject shapes = Doc(R"({
        "SIP": ["s"], "FTP": {"Server": "f"}, "TQ_FTP": "x", "sip_uri": {"a": 1},
        "opt_rec_location": [[[[[[[[[[[[[[[[[[[[["deep"]]]]]]]]]]]]]]]]]]]]],
        "sip_rtp_port": "5006", "opt_rec_returnstream": true})");
    // 1 << 20 is 1048576 characters; the size check below expects the text to arrive uncut.
    shapes.insert(QStringLiteral("aft_url"), QString(1 << 20, QLatin1Char('u')));
    for (const QJsonObject& doc : {hostile, shapes}) {
        o.updateWithJSON(doc);
        o.updateWithJSON_GlobalData(doc);
        o.updateWithJSON_TQ(doc);
    }
    // Two documents through three layouts, each with one signal: wrong shapes do not keep a
    // document from being applied.
    EXPECT_EQ(6, newOptions_);
    EXPECT_EQ(1 << 20, o.aftUrl.size());
    // The second document gives sip_uri as an object, which reads as the empty text.
    EXPECT_TRUE(o.sipUser.isEmpty());
    ExpectPruned(o);
    EXPECT_FALSE(W<QCheckBox>("AFT")->isChecked());
    EXPECT_FALSE(W<QCheckBox>("autoanswer")->isChecked());
    EXPECT_FALSE(Stored("Options/AutoAnswer").toBool());
    EXPECT_FALSE(Stored("Options/AFT").toBool());
}

TEST_F(RemoteDocument, GlobalDataLayout)
{
    Options& o = Make();
    // No element of the document names a password, so this value has to survive the whole list.
    o.ftpPassword = QStringLiteral("keep");
    o.updateWithJSON_GlobalData(QJsonObject());
    EXPECT_TRUE(Keys().isEmpty());
    EXPECT_EQ(0, newOptions_);

    // Field by field: a later element overrides only what it names; non-objects name nothing.
    o.updateWithJSON_GlobalData(Doc(R"({
        "SIP": {"Server": "sip.global", "User": "gu"},
        "FTP": [{"Server": "ftp://a", "Username": "u1", "Path": "/p1"}, {"Server": "ftp://b"},
                5, "x", {"Path": "/p3"}]})"));
    EXPECT_EQ(QStringLiteral("sip.global"), o.sipServer);
    EXPECT_EQ(QStringLiteral("gu"), Text("User"));
    EXPECT_EQ(QStringLiteral("ftp://b"), o.ftpUrl);
    EXPECT_EQ(QStringLiteral("u1"), o.ftpUser);
    EXPECT_EQ(QStringLiteral("/p3"), o.ftpDirectory);
    EXPECT_EQ(QStringLiteral("keep"), o.ftpPassword);
    EXPECT_EQ(QStringList({"Options/DefaultSipServer",
                           "Options/eDefaultUser",
                           "Options/recordLength",
                           "Upload/FTP/Directory",
                           "Upload/FTP/URL",
                           "Upload/FTP/User"}),
              Keys());
    EXPECT_EQ(QStringLiteral("gu"), StoredCredential("Options/eDefaultUser"));
    EXPECT_EQ(QStringLiteral("u1"), StoredCredential("Upload/FTP/User"));
    // The document does not name recordLength, and 20 is written for it.
    EXPECT_EQ(20, Stored("Options/recordLength").toInt());
    // Unlike the other two layouts, this one sets no time stamp, and ConfigLoaded is missing from
    // the keys above.
    EXPECT_EQ(QStringLiteral("Not yet loaded"), o.configLoaded);
    EXPECT_EQ(1, newOptions_);

    // Wrong shapes change nothing but still write the keys; "recordLength" reads by the rules.
    const struct {
        const char* json;
        int recordLength;
    } shapes[] = {{R"({"SIP": ["s"], "FTP": {"Server": "f"}, "recordLength": 30})", 30},
                  {R"({"SIP": {}, "recordLength": "30"})", 20},
                  {R"({"recordLength": 5.5})", 0}};
    // The holder is kept between the rows. After the first has stored 30, the text "30" in the
    // second gives 20, as an absent field does, so the earlier value is not carried over; a number
    // with a fraction gives 0.
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.json);
        o.updateWithJSON_GlobalData(Doc(shape.json));
        EXPECT_EQ(QStringLiteral("sip.global"), o.sipServer);
        EXPECT_EQ(QStringLiteral("ftp://b"), o.ftpUrl);
        EXPECT_EQ(shape.recordLength, Stored("Options/recordLength").toInt());
    }
}

TEST_F(RemoteDocument, TqLayout)
{
    Options& o = Make();
    // Switched on in memory so that the document, which asks for it with opt_autoload_rec, can be
    // seen to leave it off.
    o.autoPlayFile = true;
    // The document does not name a directory; the check below finds this value in the store,
    // written from memory.
    o.ftpDirectory = QStringLiteral("/dir");
    o.updateWithJSON_TQ(QJsonObject());
    EXPECT_EQ(QStringLiteral("No configuration available"), W<QLabel>("config_lastloaded")->text());
    EXPECT_TRUE(Keys().isEmpty());
    EXPECT_EQ(0, newOptions_);

    o.updateWithJSON_TQ(Doc(R"({
        "sip_srv": "sip.tq", "sip_uri": "tu", "sip_pw": "tp", "sip_displayname": "Tina",
        "sip_rtp_port": 0, "pb_url": "https://pb.tq/", "opt_disp_jitter": 1,
        "opt_autoload_rec": 1, "sip_dscp": 99, "rtp_dscp": 46, "rtp_time_out": 12,
        "sip_transport": 1, "sip_sessiontimer": 90, "TQ_departments": "News;Sport",
        "TQ_defdep": "News", "TQ_userid": "R1", "TQ_FTP_URL": "ftp://tq",
        "TQ_FTP_user": "fu", "TQ_FTP_pw": "fp",
        "TQ_FTP": [{"name": "One", "URL": "ftp://one", "user": "u1", "pw": "p1"},
                   {"name": "Bad,Name", "URL": "ftp://bad"},
                   {"name": "Bad URL", "URL": "ftp://a,b"},
                   7,
                   {"name": "Two", "URL": "ftp://two"}]})"));
    // The document has no phone book login of its own: the SIP user and password are used for it
    // as well.
    EXPECT_EQ(QStringLiteral("tu"), o.pbUser);
    EXPECT_EQ(QStringLiteral("tp"), o.pbPassword);
    EXPECT_EQ(QStringLiteral("tu"), Text("pbuser"));
    EXPECT_EQ(QStringLiteral("Tina"), Text("sipdisplayname"));
    EXPECT_EQ(QStringLiteral("R1"), Text("FTP_reporter"));
    // The port 0 in the document is refused, so the seeded port stays.
    EXPECT_EQ(5010, o.rtpPort);
    EXPECT_FALSE(o.autoPlayFile);
    EXPECT_EQ(99, Stored("Options/SipDscp").toInt());  // as given: checked where it is used
    EXPECT_EQ(46, Stored("Options/RtpDscp").toInt());
    EXPECT_EQ(90, Stored("Options/SipSessiontimer").toInt());
    EXPECT_EQ(QStringLiteral("tp"), StoredCredential("Options/epbPassword"));
    EXPECT_EQ(QStringLiteral("fp"), StoredCredential("Upload/FTP/Password"));
    EXPECT_EQ(QStringLiteral("/dir"), Stored("Upload/FTP/Directory").toString());
    EXPECT_EQ(QStringLiteral("News;Sport"), Stored("Upload/FTP/Departments").toString());
    // Entries with "," in their name or address are skipped, the rest numbered without gaps; an
    // element that is no object gives an entry of empty fields.
    EXPECT_EQ(3, Stored("Upload/FTP/NrServers").toInt());
    EXPECT_TRUE(Stored("Upload/FTP/ServersFixed").toBool());
    // An entry is one text of five fields joined by commas: name, address, a third that is empty
    // here, then user and password, both scrambled. A comma inside a name or address would shift
    // the fields after it.
    const QStringList one = Stored("Upload/FTP/Server0").toString().split(',');
    ASSERT_EQ(5, one.size());
    EXPECT_EQ(QStringList({"One", "ftp://one", ""}), one.mid(0, 3));
    EXPECT_EQ(QStringLiteral("u1"), UnscrambleCredential(one[3]));
    EXPECT_EQ(QStringLiteral("p1"), UnscrambleCredential(one[4]));
    // Only the start is compared, up to where the two credential fields begin; what those hold for
    // an empty text is not checked here.
    EXPECT_TRUE(Stored("Upload/FTP/Server1").toString().startsWith(",,,"));
    EXPECT_TRUE(Stored("Upload/FTP/Server2").toString().startsWith("Two,ftp://two,,"));
    EXPECT_FALSE(Stored("Upload/FTP/Server3").isValid());
    EXPECT_FALSE(o.configLoaded.startsWith(QLatin1String("Not")));
    EXPECT_EQ(o.configLoaded, Stored("Options/ConfigLoaded").toString());
    EXPECT_EQ(1, newOptions_);
    EXPECT_EQ(0600, FileMode(store_.fileName()));
}

TEST_F(RemoteDocument, TqServerListBounds)
{
    Options& o = Make();
    // Written after Make has emptied the store and before the dialog is shown, since showing it
    // fills the list from these keys.
    s()->setValue(QStringLiteral("Upload/FTP/NrServers"), 2);
    s()->setValue(QStringLiteral("Upload/FTP/Server0"), QStringLiteral("A,ftp://a,,,"));
    s()->setValue(QStringLiteral("Upload/FTP/Server1"), QStringLiteral("B,ftp://b,,,"));
    o.show();
    auto* servers = W<QComboBox>("servers");
    // The two stored servers and the default account.
    EXPECT_EQ(3, servers->count());
    // No list: the fixed flag and the stored list stay as they were.
    o.updateWithJSON_TQ(Doc(R"({"TQ_FTP": []})"));
    o.updateWithJSON_TQ(Doc(R"({"TQ_FTP": {"name": "n"}})"));
    // The key must be missing altogether, not stored as false.
    EXPECT_FALSE(Stored("Upload/FTP/ServersFixed").isValid());
    EXPECT_EQ(2, Stored("Upload/FTP/NrServers").toInt());
    EXPECT_EQ(3, servers->count());

    // At most a stored list's bound is read. The open dialog reloads its list, now fixed: only
    // the default account is offered.
    QJsonArray many;
    // Far more entries than the bound, named by their index, so the last one kept can be
    // recognised: numbering starts at 0, so with 1000 entries it is Server999, and Server1000 must
    // not exist.
    for (int i = 0; i < 100000; ++i)
        many.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("S%1").arg(i)}});
    o.updateWithJSON_TQ(QJsonObject{{QStringLiteral("TQ_FTP"), many}});
    EXPECT_EQ(kMaxListEntries, Stored("Upload/FTP/NrServers").toInt());
    EXPECT_TRUE(Stored("Upload/FTP/Server999").toString().startsWith("S999,"));
    EXPECT_FALSE(Stored("Upload/FTP/Server1000").isValid());
    EXPECT_EQ(1, servers->count());
}

}  // namespace

}  // namespace options_remote_test
