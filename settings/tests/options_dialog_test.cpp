// The settings dialog while it is open and on confirmation: what OK writes and emits, the server
// and identity lists, the recording choices, file choices, the phonebook account, the interface
// list, the protocol tabs and the stored rectangle. Offscreen, on a scratch store; the dialog is
// shown before it is used, as a user would.
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>

#include "appcore.h"
#include "clivelib.h"
#include "clivelib_files.h"
#include "credential_store.h"
#include "credentials.h"
#include "options.h"
#include "peer_runner.h"
#include "scratch_home.h"
#include "settings_test_util.h"
#include "windowhelpers.h"

namespace options_dialog_test {

namespace {

// Returns only the permission bits: 07777 strips the file type from st_mode but keeps setuid,
// setgid and sticky, so a comparison with 0600 also fails if one of those is set. A failed stat
// gives -1, which no real mode equals, so a missing file cannot pass as private.
int FileMode(const QString& path)
{
    struct stat st {};
    if (stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

// What the scripted CLiveLib file calls saw.
struct FileScript {
    QStringList recordFiles;  // folder|name|number|pattern
    QStringList diskQueries;  // folder|channels|bits|warn
};
// The functions in kScriptedFiles capture nothing, so this pointer is their only way to the
// recorder of the running test. It must point to a live FileScript while a CLiveLib uses the
// table, because the entries dereference it unchecked.
FileScript* g_files = nullptr;

// The entries are matched to the members of FileCalls by position, so a change of order there must
// be repeated here. Only the record call and the disk query write to the script; the others return
// fixed answers.
const FileCalls kScriptedFiles = {
    [](CLiveLib*, const QString&) -> int { return 1; },
    [](CLiveLib*, const QString& folder, const QString& name, int number, const QString& pattern)
        -> int {
        // Folder and name are filled in by one two-argument arg(), so a "%2" inside the folder
        // text is not replaced. The pattern goes in last because it holds percent signs itself:
        // "/rec/chosen", "dlkqglxk", -1 and "%b_%n" give "/rec/chosen|dlkqglxk|-1|%b_%n".
        g_files->recordFiles
            << QStringLiteral("%1|%2|%3|%4").arg(folder, name).arg(number).arg(pattern);
        return 0;
    },
    [](CLiveLib*, bool) -> int { return 1; },
    [](CLiveLib*, int, bool) -> int { return 1; },
    [](CLiveLib*) -> bool { return false; },
    [](CLiveLib*) {},
    [](CLiveLib*) {},
    [](CLiveLib*, const QString& folder, int channels, int bits, bool warn) -> QString {
        g_files->diskQueries << QStringLiteral("%1|%2|%3|%4")
                                    .arg(folder)
                                    .arg(channels)
                                    .arg(bits)
                                    .arg(warn ? QStringLiteral("true") : QStringLiteral("false"));
        // The answer repeats the format it was asked for, so a label reading "left 1ch 24bit"
        // proves both that the dialog shows the host's text and that it asked with the new
        // channels and bits.
        return QStringLiteral("left %1ch %2bit").arg(channels).arg(bits);
    },
};

class OptionsDialog : public testing::Test {
public:
    void SetUp() override
    {
        // The key, the resave flag and the install location are global to the process. They are
        // set before each test so that a value left by an earlier one cannot change how
        // credentials are read here.
        LoadCredentialScrambleKey(nullptr);
        credentialResaveNeeded = false;
        InstallLocation = kInstallDefault;
        parent_.setGeometry(100, 100, 800, 800);
    }
    void TearDown() override
    {
        // The dialog goes first, while the store, the parent and the signal list it is connected
        // to still exist. The hooks are cleared after it because several tests install lambdas
        // that capture their locals by reference, and those locals are gone by now.
        options_.reset();
        SetSaveFileHook({});
        SetOpenFileHook({});
        SetFolderHook({});
        SetDateClock({});
        credentialResaveNeeded = false;
    }

    QSettings* s() { return store_.settings(); }
    // A dialog on the store as it is now, shown, with its signals recorded in order.
    Options& Open()
    {
        // Seeds written through s() may still be pending in memory; they are flushed so that the
        // new dialog finds them in the file.
        s()->sync();
        // A second Open() in the same test builds the new dialog before the assignment destroys
        // the old one, so both exist for a moment. References and widget pointers taken from the
        // old dialog are dead afterwards.
        options_ = std::make_unique<Options>(&parent_);
        Options* o = options_.get();
        // All recorded signals go as text into one list, which lets a test compare their order
        // across signals and not just their presence. The connections are made after construction
        // and before show(), so a signal emitted while the dialog is being shown is recorded and
        // one from the constructor is not. reloadConfig is not among them.
        QObject::connect(o, &Options::NewOptions, [this] { signals_ << "NewOptions"; });
        QObject::connect(o, &Options::CheckForUpdates, [this] { signals_ << "CheckForUpdates"; });
        QObject::connect(o, &Options::hideme, [this] { signals_ << "hideme"; });
        QObject::connect(
            o, &Options::signalBackupData, [this](QString f) { signals_ << "backup:" + f; });
        QObject::connect(
            o, &Options::signalRestoreData, [this](QString f) { signals_ << "restore:" + f; });
        QObject::connect(o, &Options::NewPbURL, [this](QString u) { signals_ << "pb:" + u; });
        o->show();
        return *o;
    }
    void Confirm() { W<QPushButton>("OK")->click(); }
    // The store as another reader sees it.
    QVariant Stored(const QString& key)
    {
        // A separate QSettings object keeps the check independent of the dialog's own members. An
        // absent key comes back as an invalid QVariant, which the tests use through isValid() to
        // tell a removed key from one stored empty.
        QSettings reread(store_.fileName(), QSettings::IniFormat);
        return reread.value(key);
    }
    // Looks a widget up by object name at any depth. A wrong name or type is reported with that
    // name but does not stop the test, since a fatal assertion needs a function returning void;
    // the caller then gets null, so the reported name explains the crash that follows.
    template <class T> T* W(const char* name)
    {
        T* w = options_->findChild<T*>(QLatin1String(name));
        EXPECT_NE(nullptr, w) << name;
        return w;
    }
    QLineEdit* Edit(const char* name) { return W<QLineEdit>(name); }
    QStringList Items(const char* combo)
    {
        QStringList texts;
        auto* c = W<QComboBox>(combo);
        for (int i = 0; i < c->count(); ++i)
            texts << c->itemText(i);
        return texts;
    }
    // Types into a line edit as a user does, leaving the field with Tab afterwards.
    void Type(const char* name, const QString& text)
    {
        // Key events pass through the field's validator and emit textEdited, which setText() does
        // not, so use this where refused characters matter. The old text is selected and deleted
        // first, so what is left is only what was typed.
        QLineEdit* e = Edit(name);
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Delete);
        QTest::keyClicks(e, text);
        // The signal is emitted directly and no Tab key is sent: the handlers for a finished edit
        // run, but the focus stays in this field.
        emit e->editingFinished();
    }

    // Declaration order matters here: members are destroyed in reverse, so the store outlives the
    // widgets, and options_ is released before parent_, which as its Qt parent would otherwise
    // delete the dialog a second time.
    ScopedSettingsStore store_;
    QWidget parent_;
    std::unique_ptr<Options> options_;
    QStringList signals_;
};

// ---- Confirmation: the 78 keys in their order, and what the file holds afterwards

struct KeyRow {
    const char* key;
    QVariant seed;         // invalid: not seeded
    const char* expected;  // the stored text afterwards (plain text for scrambled keys)
    bool scrambled;
};

// Seeds for every key of the confirmation. The switches this build forces off are seeded true
// and come back false; keys without a widget keep their value.
const QList<KeyRow>& ConfirmationTable()
{
    // The order of the rows is itself an expectation, compared with ConfirmedKeys(). A new key has
    // to be inserted at the place where it is written, and the count of 78 in the test raised.
    // Scrambled rows have no seed because the test writes their expected plain text through
    // WriteCredential().
    static const QList<KeyRow> rows = {
        {"Options/Nic", 999, "-1", false},  // no such interface: "Default"
        {"Options/Ember/Name", "Studio A", "Studio A", false},
        {"Options/Ember/Port", 9000, "9000", false},
        {"Options/Ember/NameAsTitle", true, "false", false},
        {"Options/Ember/NameAsTag", true, "false", false},
        {"Options/Ember/GroupTag", 3, "3", false},
        {"Options/AutoGrid", 12, "12", false},
        {"Upload/FTP/On", true, "false", false},
        {"Upload/FTP/Organisation", "FOrg", "FOrg", false},
        {"Upload/FTP/Country", "NL", "NL", false},
        {"Upload/FTP/Reporter", "FRep", "FRep", false},
        {"Upload/DIRA/On", true, "false", false},
        {"Upload/DIRA/URL", "https://dira.example", "https://dira.example", false},
        {"Upload/DIRA/user", QVariant(), "du", true},
        {"Upload/DIRA/password", QVariant(), "dp", true},
        {"Upload/DIRA/author", "DAuth", "DAuth", false},
        {"Upload/DIRA/organisation", "DOrg", "DOrg", false},
        {"Upload/STORY/Output", 1, "1", false},
        {"Upload/STORY/Cloud", "/cloud", "/cloud", false},
        {"Upload/STORY/Author", "SAuth", "SAuth", false},
        {"Upload/STORY/Organisation", "SOrg", "SOrg", false},
        {"Upload/URL", "https://aft.example", "https://aft.example", false},
        {"Upload/euser", QVariant(), "au", true},
        {"Upload/epassword", QVariant(), "ap", true},
        {"Options/eDefaultOrvaUser", QVariant(), "ou", true},
        {"Options/eDefaultOrvaPassword", QVariant(), "op", true},
        {"Options/OrvaDisplayname", "Orva Name", "Orva Name", false},
        {"Options/eDefaultUser", QVariant(), "alice", true},
        {"Options/eDefaultPassword", QVariant(), "s3cret,x", true},
        {"Options/epbUser", QVariant(), "bob", true},
        {"Options/epbPassword", QVariant(), "bpw", true},
        {"Options/AFT", true, "false", false},
        {"Options/FT", true, "false", false},  // no story password
        {"Options/STORY", true, "false", false},
        {"Options/Reporter", "Rita", "Rita", false},
        {"Options/Organisation", "Org2", "Org2", false},
        {"Options/pbURL", "https://pb.example/list", "https://pb.example/new", false},
        {"Options/pbAutoLoad", true, "true", false},
        {"Options/AutoConnectAtStartup", true, "false", false},
        {"Options/MicMuteNotCue", true, "true", false},
        {"Options/DefaultSipServer", "sip.example.org", "sip.example.org", false},
        {"Options/SipDisplayname", "Reporter Seven", "Reporter Seven", false},
        {"Options/DefaultRecordingFolder", "/rec/here", "/rec/here", false},
        {"Options/XTalkCompensation", true, "true", false},
        {"Options/AutoCheckUpdates", false, "false", false},
        {"Options/ShowConnectionQuality", false, "false", false},
        {"Options/ReturnStreamRecording", 2, "2", false},
        {"Options/KeepScreenOn", false, "false", false},
        {"Options/AutoCallForward", true, "true", false},
        {"Options/AutoDND", true, "true", false},
        {"Options/CFNumber", "123", "123", false},
        {"Options/CFNumberOff", "456", "456", false},
        {"Options/RTPPort", 6000, "6000", false},
        {"Options/EnableIPV6", 1, "1", false},
        {"Options/AutoAnswer", true, "false", false},
        {"Options/LegacyAudio", true, "true", false},
        {"Options/AudioInputPreset", "in", "", false},  // never loaded
        {"Options/AudioOutputPreset", "out", "", false},
        {"Options/AutoLoadRecording", false, "false", false},
        {"Options/AutoPlayFile", true, "true", false},
        {"Options/ButtonGuard", true, "true", false},
        {"Options/MicSliderLock", true, "true", false},
        {"Options/MicFaderAsLevel", true, "true", false},
        {"Options/ShowClock", true, "true", false},
        {"Options/LoggingLevel", 3, "0", false},
        {"Options/LoggingDays", 4, "4", false},
        {"Options/ShowStatusLight", true, "false", false},
        {"Options/LanguageSet", 42, "42", false},
        {"Options/SIP/ExtraIDOn", 1, "0", false},
        {"Options/FadeType", 1, "1", false},
        {"Options/RecordNrChannels", 1, "1", false},
        {"Options/RecordNrBits", 24, "24", false},
        {"Options/AutoRecordOn", true, "false", false},
        {"Options/EnablePhoneUI", true, "false", false},
        {"Options/RtpTimeOut", 7, "7", false},
        {"Options/RtpTimeOutAlarm", 2, "2", false},
        {"Options/ThemeStyle", 0, "0", false},
        {"Options/TavoDIntergration", true, "true", false},
    };
    return rows;
}

// Every key is seeded, the dialog confirmed with one edit, and the result checked three ways: the
// order the dialog reports, the file as a parser outside Qt reads it, and the signals. Seeds
// mostly differ from the values an empty store would give, so a key that was not loaded shows up
// as a changed value.
TEST_F(OptionsDialog, ConfirmationWritesEveryKeyInOrderAsOtherReadersSeeIt)
{
    for (const KeyRow& r : ConfirmationTable()) {
        if (r.scrambled)
            WriteCredential(s(), r.key, r.expected);
        else
            s()->setValue(r.key, r.seed);
    }
    // The default FTP account and the two numbered lists are written by the confirmation too but
    // are not among the 78 reported keys, so they are seeded and checked apart from the table.
    WriteCredential(s(), "Upload/FTP/User", "fu");
    WriteCredential(s(), "Upload/FTP/Password", "fp");
    s()->setValue("Upload/FTP/URL", "ftp://default.example");
    s()->setValue("Upload/FTP/NrServers", 1);
    // A server entry is one line of five fields joined by commas: name, URL, folder, user,
    // password. Only the last two are scrambled, each on its own, so the line can be split before
    // anything is unscrambled.
    s()->setValue("Upload/FTP/Server0",
                  "one,ftp://one.example,dir," + ScrambleCredential("u1") + "," +
                      ScrambleCredential("p1"));
    s()->setValue("Options/SIP/NrExtraIdentities", 1);
    s()->setValue("Options/SIP/Server0", "id,sip.id.example,Disp,,");
    // This differs from the URL that is confirmed below, so the key has to be gone afterwards. If
    // the two were equal, the check for its removal would test nothing.
    s()->setValue("Last phonebook URL", "https://pb.example/old");

    Options& o = Open();
    Edit("pbURL")->setText("https://pb.example/new");
    Confirm();

    // The order of the writes.
    QStringList expectedOrder, order;
    // The " S" suffix makes the comparison cover the scrambled flag as well as the order: a
    // credential reported as plain text fails here even when it stands in the right place.
    for (const KeyRow& r : ConfirmationTable())
        expectedOrder << QString::fromLatin1(r.key) + (r.scrambled ? " S" : "");
    for (const ConfirmedSetting& c : o.ConfirmedKeys())
        order << c.key + (c.scrambled ? " S" : "");
    ASSERT_EQ(78, expectedOrder.size());
    EXPECT_EQ(expectedOrder, order);

    // The file, read by configparser; scrambled values read back by the independent reader.
    const QJsonObject ini = ReadIniWithConfigParser(store_.fileName());
    for (const KeyRow& r : ConfirmationTable()) {
        SCOPED_TRACE(r.key);
        // Fatal on purpose: value() of a missing key would turn into an empty string, which equals
        // the expected text of rows such as Options/AudioInputPreset.
        ASSERT_TRUE(ini.contains(r.key));
        const QString stored = ini.value(r.key).toString();
        if (r.scrambled)
            EXPECT_EQ(QString::fromUtf8(r.expected), UnscrambleOutside(stored));
        else
            EXPECT_EQ(QString::fromUtf8(r.expected), stored);
    }
    EXPECT_EQ("fu", UnscrambleOutside(ini.value("Upload/FTP/User").toString()));
    EXPECT_EQ("fp", UnscrambleOutside(ini.value("Upload/FTP/Password").toString()));
    EXPECT_EQ("ftp://default.example", ini.value("Upload/FTP/URL").toString());
    EXPECT_EQ("1", ini.value("Upload/FTP/NrServers").toString());
    EXPECT_EQ("one,ftp://one.example,dir,u1,p1",
              UnscrambleListEntry(ini.value("Upload/FTP/Server0").toString()));
    EXPECT_EQ("", ini.value("Upload/STORY/FTPServer").toString());
    EXPECT_EQ("1", ini.value("Options/SIP/NrExtraIdentities").toString());
    EXPECT_EQ("id,sip.id.example,Disp,,",
              UnscrambleListEntry(ini.value("Options/SIP/Server0").toString()));
    // Results of the order: the flag written after the group removal, the URL change seen.
    EXPECT_TRUE(ini.contains("Options/SIP/ExtraIDOn"));
    EXPECT_FALSE(ini.contains("Last phonebook URL"));
    EXPECT_EQ(0600, FileMode(store_.fileName()));
    // No CheckForUpdates appears because Options/AutoCheckUpdates was seeded false and left so;
    // UpdateCheckOnlyWhenSwitchedOn covers the change.
    EXPECT_EQ(QStringList({"NewOptions", "hideme"}), signals_);
}

// Switching automatic checks on asks for a check before the new options are applied.
TEST_F(OptionsDialog, UpdateCheckOnlyWhenSwitchedOn)
{
    // All four combinations of the stored and the chosen state. Only false to true asks for a
    // check, and that signal comes before NewOptions.
    const struct {
        const char* name;
        bool before;
        bool after;
        QStringList signalsExpected;
    } cases[] = {
        {"switched_on", false, true, {"CheckForUpdates", "NewOptions", "hideme"}},
        {"left_on", true, true, {"NewOptions", "hideme"}},
        {"switched_off", true, false, {"NewOptions", "hideme"}},
        {"left_off", false, false, {"NewOptions", "hideme"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The list belongs to the fixture and survives from case to case; without clearing, the
        // second case would still hold the signals of the first.
        signals_.clear();
        s()->setValue("Options/AutoCheckUpdates", c.before);
        Open();
        W<QCheckBox>("AutoUpdateCheck")->setChecked(c.after);
        Confirm();
        EXPECT_EQ(c.signalsExpected, signals_);
        EXPECT_EQ(c.after, Stored("Options/AutoCheckUpdates").toBool());
    }
}

TEST_F(OptionsDialog, TypedValuesStoreTheDecidedValue)
{
    // The two ports follow different rules. The RTP port falls back to 5004 on empty text or 0,
    // but -1 and 70000 are stored as typed. The Ember port takes 65535 and refuses 0 and 65536,
    // keeping the 9100 seeded before each case.
    const struct {
        const char* widget;
        QString typed;
        const char* key;
        QVariant stored;
    } cases[] = {
        {"rtpportedit", "", "Options/RTPPort", 5004},
        {"rtpportedit", "0", "Options/RTPPort", 5004},
        {"rtpportedit", "5004abc", "Options/RTPPort", 5004},
        {"rtpportedit", "-1", "Options/RTPPort", -1},
        {"rtpportedit", "70000", "Options/RTPPort", 70000},
        {"rtpportedit", " 6000 ", "Options/RTPPort", 6000},
        {"emberport", "0", "Options/Ember/Port", 9100},      // the previous value stays
        {"emberport", "65536", "Options/Ember/Port", 9100},  // the previous value stays
        {"emberport", "65535", "Options/Ember/Port", 65535},
        {"poscolumns", "150", "Options/AutoGrid", 15},                // the field takes two digits
        {"embername", "", "Options/Ember/Name", "OrvacastSettings"},  // the store's base name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.widget) + "=" + c.typed.toStdString());
        // Seeded again for each case, since a confirmation overwrites it: after the case that
        // stores 65535, a refused port would otherwise keep that value and not 9100.
        s()->setValue("Options/Ember/Port", 9100);
        s()->setValue("Options/AutoGrid", 5);
        Open();
        // setText() bypasses any validator, so texts such as "5004abc" and " 6000 " reach the code
        // that decides the value on confirmation. A maximum length still applies, which is how
        // "150" turns into 15.
        Edit(c.widget)->setText(c.typed);
        Confirm();
        // Compared as text because an ini file hands numbers back as strings.
        EXPECT_EQ(c.stored.toString(), Stored(c.key).toString());
    }
    // A stored 150 columns is no grid.
    s()->setValue("Options/AutoGrid", 150);
    // Unlike a typed 150, which the field cuts to 15, a stored 150 ticks the box on loading and is
    // then confirmed as 0.
    Open();
    EXPECT_TRUE(W<QCheckBox>("checkAutoGrid")->isChecked());
    Confirm();
    EXPECT_EQ(0, Stored("Options/AutoGrid").toInt());
    // 12 columns with the grid switched off are no grid.
    Open();
    Edit("poscolumns")->setText("12");
    W<QCheckBox>("checkAutoGrid")->setChecked(false);
    Confirm();
    EXPECT_EQ(0, Stored("Options/AutoGrid").toInt());
}

TEST_F(OptionsDialog, StoryUploadNeedsItsPassword)
{
    Options& o = Open();
    W<QCheckBox>("FT")->setChecked(true);
    Confirm();
    EXPECT_FALSE(Stored("Options/FT").toBool());
    // The password is a member of the dialog and not a field, so it is set directly and lasts
    // through hiding and showing. Showing loads the options again, and the first confirmation
    // stored FT as false, so the box has to be ticked a second time.
    o.ftPassword = "pw";
    o.hide();
    o.show();
    W<QCheckBox>("FT")->setChecked(true);
    Confirm();
    EXPECT_TRUE(Stored("Options/FT").toBool());
}

// Every confirmation scrambles anew: the stored texts change, what they read back does not.
TEST_F(OptionsDialog, ConfirmingTwiceKeepsPlainValuesButNotStoredTexts)
{
    WriteCredential(s(), "Options/eDefaultUser", "alice");
    WriteCredential(s(), "Options/eDefaultPassword", "secret");
    s()->setValue("Upload/FTP/NrServers", 1);
    // The password field is left empty on purpose: the last check expects it to stay an empty
    // field and not become a scrambled empty text.
    s()->setValue("Upload/FTP/Server0", "one,u,d," + ScrambleCredential("x") + ",");
    Options& o = Open();
    // Index 0 is "Default", so index 1 is Server0. It is selected again after the dialog is
    // reopened, so both confirmations run with the same entry on show.
    W<QComboBox>("servers")->setCurrentIndex(1);
    Confirm();
    const QString user1 = Stored("Options/eDefaultUser").toString();
    const QString entry1 = Stored("Upload/FTP/Server0").toString();
    o.hide();  // opened again
    o.show();
    W<QComboBox>("servers")->setCurrentIndex(1);
    Confirm();
    const QString user2 = Stored("Options/eDefaultUser").toString();
    // The same plain text gives a different stored text each time, so a test must never compare
    // stored credentials directly; equality holds only after unscrambling.
    EXPECT_NE(user1, user2);
    EXPECT_NE(entry1, Stored("Upload/FTP/Server0").toString());
    EXPECT_EQ("alice", UnscrambleCredential(user2));
    EXPECT_EQ("secret", UnscrambleCredential(Stored("Options/eDefaultPassword").toString()));
    EXPECT_EQ("one,u,d,x,", UnscrambleListEntry(Stored("Upload/FTP/Server0").toString()));
}

TEST_F(OptionsDialog, CancelStoresNothingAndCloseOnlyHides)
{
    // Leaving by Cancel and leaving by the window's close button are different paths: Cancel emits
    // hideme and stores no option, while close() emits nothing and hides the dialog itself,
    // storing its rectangle.
    Options& o = Open();
    Edit("sipserveredit")->setText("changed.example");
    W<QPushButton>("Cancel")->click();
    EXPECT_EQ(QStringList({"hideme"}), signals_);
    // The key was never seeded, so it must be absent, not merely unchanged.
    EXPECT_FALSE(Stored("Options/DefaultSipServer").isValid());

    signals_.clear();
    o.setGeometry(150, 160, 520, 640);
    // Lets the pending move and resize events arrive before the dialog is closed and its rectangle
    // stored.
    QApplication::processEvents();
    EXPECT_TRUE(o.close());  // the window manager's close button
    EXPECT_TRUE(o.isHidden());
    EXPECT_TRUE(signals_.isEmpty());
    // geometry is a data member of Options that hides QWidget::geometry(). It is compared with the
    // stored rectangle first and then with the position set above, so a stale member that happens
    // to match the store still fails.
    EXPECT_EQ(o.geometry, Stored("Geometry/Options").toRect());
    EXPECT_EQ(QPoint(150, 160), o.geometry.topLeft());
}

// The configuration reload (its frame is hidden in this build): the status text first, then
// the request.
TEST_F(OptionsDialog, ConfigReloadShowsLoadingThenAsks)
{
    Options& o = Open();
    QStringList seen;
    // The label is read inside the handler, which runs during the emit. Seeing "Loading..." there
    // proves that the text was set before the signal; a check after the click could not tell the
    // order.
    QObject::connect(
        &o, &Options::reloadConfig, [&] { seen << W<QLabel>("config_lastloaded")->text(); });
    // click() works on an enabled button even when the frame around it is hidden.
    W<QPushButton>("update_config")->click();
    EXPECT_EQ(QStringList({"Loading..."}), seen);
}

// ---- Phonebook account

TEST_F(OptionsDialog, LoadPhonebookStoresTheAccountAtOnce)
{
    // Nothing is confirmed here: the button alone has to write the URL and the credentials. Both
    // runs start with the last loaded URL equal to the stored one, so the only difference is the
    // edit to the URL.
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "changed URL" : "same URL");
        signals_.clear();
        s()->setValue("Options/pbURL", "https://pb.example/a");
        s()->setValue("Last phonebook URL", "https://pb.example/a");
        Open();
        if (changed)
            Edit("pbURL")->setText("https://pb.example/b");
        Edit("pbuser")->setText("bob");
        Edit("pbpassword")->setText("pw");
        W<QPushButton>("LoadPhonebook")->click();
        const QString url = changed ? "https://pb.example/b" : "https://pb.example/a";
        EXPECT_EQ(url, Stored("Options/pbURL").toString());
        EXPECT_EQ("bob", UnscrambleCredential(Stored("Options/epbUser").toString()));
        EXPECT_EQ("pw", UnscrambleCredential(Stored("Options/epbPassword").toString()));
        // A new URL drops the key and the same URL keeps it.
        EXPECT_EQ(!changed, Stored("Last phonebook URL").isValid());
        // Exactly one signal: loading the phonebook neither applies the other options nor hides
        // the dialog.
        EXPECT_EQ(QStringList({"pb:" + url}), signals_);
        EXPECT_EQ(0600, FileMode(store_.fileName()));
    }
}

// ---- Server list and extra identities

TEST_F(OptionsDialog, EmptyStoreGivesDefaultServerAndOneNewIdentity)
{
    // The two lists differ when empty. Servers hold the fixed "Default", which is not counted and
    // cannot be edited by name; identities start with an ordinary entry "new", which confirmation
    // stores and counts.
    Options& o = Open();
    EXPECT_EQ(QStringList({"Default"}), Items("servers"));
    EXPECT_EQ(QStringList({"new"}), Items("extra_ids"));
    EXPECT_FALSE(Edit("FTPservername")->isEnabled());
    EXPECT_FALSE(W<QPushButton>("removeServer")->isEnabled());
    Confirm();
    EXPECT_EQ(0, Stored("Upload/FTP/NrServers").toInt());
    EXPECT_EQ(1, Stored("Options/SIP/NrExtraIdentities").toInt());
    EXPECT_EQ("new,,,,", UnscrambleListEntry(Stored("Options/SIP/Server0").toString()));
    // The stored "new,,,," has no server, so it is not handed on.
    EXPECT_TRUE(o.extraIdentities.isEmpty());
}

// Three servers, the second removed: two entries, no key beyond them (a removed server's
// credentials do not stay behind), also none left from an earlier, damaged count.
TEST_F(OptionsDialog, RemovedServerLeavesNoKeyBehind)
{
    s()->setValue("Upload/FTP/NrServers", 3);
    // Entries s0 to s2 get the keys Server0 to Server2. Server7 lies beyond the count of 3, so it
    // is not loaded and can only disappear if the confirmation clears numbered keys it does not
    // know of.
    for (int i = 0; i < 3; ++i)
        s()->setValue(QStringLiteral("Upload/FTP/Server%1").arg(i),
                      QStringLiteral("s%1,ftp://s%1,d,").arg(i) + ScrambleCredential("user") + "," +
                          ScrambleCredential("pw"));
    s()->setValue("Upload/FTP/Server7", "stale,x,y,z,w");
    Open();
    EXPECT_EQ(QStringList({"Default", "s0", "s1", "s2"}), Items("servers"));
    // The list index is one higher than the number in the key because of "Default": index 2 is
    // Server1, the entry s1.
    W<QComboBox>("servers")->setCurrentIndex(2);
    EXPECT_EQ("s1", Edit("FTPservername")->text());
    EXPECT_EQ("user", Edit("FTP_uploadUser")->text());
    // This edit is still pending when the entry is removed. If it were saved after the removal, it
    // would land in s2, which takes over index 2; the folder "d" below shows that it does not.
    Edit("FTP_uploadDir")->setText("edited while shown");
    W<QPushButton>("removeServer")->click();
    // The next entry is shown; the removed one's edits went nowhere.
    EXPECT_EQ(QStringList({"Default", "s0", "s2"}), Items("servers"));
    EXPECT_EQ("s2", Edit("FTPservername")->text());
    EXPECT_EQ("d", Edit("FTP_uploadDir")->text());
    Confirm();

    // The remaining entries are numbered anew without a gap: s2 moves from Server2 to Server1, and
    // the old Server2 must be gone, since it would keep credentials the user removed.
    EXPECT_EQ(2, Stored("Upload/FTP/NrServers").toInt());
    EXPECT_EQ("s0,ftp://s0,d,user,pw",
              UnscrambleListEntry(Stored("Upload/FTP/Server0").toString()));
    EXPECT_EQ("s2,ftp://s2,d,user,pw",
              UnscrambleListEntry(Stored("Upload/FTP/Server1").toString()));
    EXPECT_FALSE(Stored("Upload/FTP/Server2").isValid());
    EXPECT_FALSE(Stored("Upload/FTP/Server7").isValid());
}

TEST_F(OptionsDialog, DefaultServerCannotBeRemovedAndRenamesShowAtOnce)
{
    Options& o = Open();
    W<QPushButton>("newServer")->click();
    EXPECT_EQ(QStringList({"Default", "new"}), Items("servers"));
    EXPECT_TRUE(W<QPushButton>("removeServer")->isEnabled());
    Type("FTP_uploadURL", "ftp://x.example");
    // A comma would shift every later field: the name refuses it.
    Edit("FTPservername")->setFocus();
    Edit("FTPservername")->selectAll();
    // Typed key by key because the comma is refused on input. The selection makes the first key
    // replace the old name "new".
    QTest::keyClicks(Edit("FTPservername"), "Mine,2");
    EXPECT_EQ("Mine2", Edit("FTPservername")->text());
    EXPECT_EQ(QStringList({"Default", "Mine2"}), Items("servers"));  // at once
    // The text in the list follows each key, but the entry's data is still what newServer created:
    // neither the typed URL nor the new name is in it. The name field's editingFinished then
    // writes both at once.
    EXPECT_EQ("new,,,,", W<QComboBox>("servers")->itemData(1).toString());
    emit Edit("FTPservername")->editingFinished();
    EXPECT_EQ("Mine2,ftp://x.example,,,",
              UnscrambleListEntry(W<QComboBox>("servers")->itemData(1).toString()));
    // The story upload's list of destinations follows the server names, so a rename has to reach
    // it too.
    EXPECT_EQ(QStringList({"Default", "Mine2"}), Items("STORY_FTP_dest"));

    W<QComboBox>("servers")->setCurrentIndex(0);
    EXPECT_FALSE(W<QPushButton>("removeServer")->isEnabled());
    EXPECT_FALSE(Edit("FTPservername")->isEnabled());
    EXPECT_EQ("Default", Edit("FTPservername")->text());
    // The disabled button stops only clicks, so the slot must itself refuse index 0.
    o.on_removeServer_clicked();  // even when called directly
    EXPECT_EQ(2, W<QComboBox>("servers")->count());
    // The default account's edits go into its members.
    Edit("FTP_uploadURL")->setText("ftp://default.example");
    Confirm();
    EXPECT_EQ("ftp://default.example", o.ftpUrl);
    EXPECT_EQ("ftp://default.example", Stored("Upload/FTP/URL").toString());
    EXPECT_EQ(1, Stored("Upload/FTP/NrServers").toInt());
}

TEST_F(OptionsDialog, FixedServerListIsLeftAlone)
{
    // With this switch the stored list is neither shown nor rewritten. Server5, beyond the count
    // of 2, stays as it is, whereas an ordinary confirmation removes such a key.
    s()->setValue("Upload/FTP/ServersFixed", true);
    s()->setValue("Upload/FTP/NrServers", 2);
    s()->setValue("Upload/FTP/Server0", "a,b,c,,");
    s()->setValue("Upload/FTP/Server1", "d,e,f,,");
    s()->setValue("Upload/FTP/Server5", "g,h,i,,");
    Options& o = Open();
    EXPECT_EQ(QStringList({"Default"}), Items("servers"));
    for (const char* name : {"servers", "newServer", "removeServer", "STORY_FTP_dest"})
        EXPECT_TRUE(W<QWidget>(name)->isHidden()) << name;
    // Switching FTP on shows its rows, but it must not bring back the list that the switch hides.
    o.on_FTP_toggled(true);
    EXPECT_TRUE(W<QWidget>("servers")->isHidden());
    Confirm();
    EXPECT_EQ(2, Stored("Upload/FTP/NrServers").toInt());
    EXPECT_EQ("a,b,c,,", Stored("Upload/FTP/Server0").toString());
    EXPECT_EQ("g,h,i,,", Stored("Upload/FTP/Server5").toString());
}

// Damaged entries and counts: the dialog opens, shows missing fields as empty and re-scrambles
// fields in the older form or garbage when they are shown.
TEST_F(OptionsDialog, DamagedServerEntriesAndCounts)
{
    // Builds the older stored form by hand. Each byte is combined by XOR with a byte of the base64
    // text of the key, starting at the plain text's length and wrapping round: for "old", i = 0
    // uses position 3, then 4 and 5. Each result is written as three decimal digits, 7 as "007",
    // so three characters give nine digits.
    const QByteArray k = CredentialScrambleKey().toBase64();
    const QByteArray plain("old");
    QByteArray threeDigit;
    for (int i = 0; i < plain.size(); ++i)
        threeDigit += QByteArray::number(uint8_t(plain[i] ^ k[(plain.size() + i) % k.size()]))
                          .rightJustified(3, '0');

    // A negative count must not break the loading, and 2147483647 must not be looped over: the
    // entries are capped at kMaxListEntries. The server list may hold one more because of
    // "Default"; the identities have no such entry.
    for (const int count : {-5, 2147483647}) {
        SCOPED_TRACE(count);
        s()->setValue("Upload/FTP/NrServers", count);
        s()->setValue("Options/SIP/NrExtraIdentities", count);
        Open();
        EXPECT_EQ(QStringList({"Default"}), Items("servers").mid(0, 1));
        EXPECT_LE(Items("servers").size(), kMaxListEntries + 1);
        EXPECT_LE(Items("extra_ids").size(), kMaxListEntries);
    }
    // Drops the damaged identity count of the last pass, so that the rest of the test deals with
    // servers only.
    s()->remove("Options/SIP");
    s()->setValue("Upload/FTP/NrServers", 3);
    // Three kinds of damage: too few fields, one field too many with credentials that cannot be
    // unscrambled, and a user in the older form next to a password that is garbage.
    s()->setValue("Upload/FTP/Server0", "a,b");
    s()->setValue("Upload/FTP/Server1", "a,b,c,d,e,f");
    s()->setValue("Upload/FTP/Server2", "old,u,d," + QString::fromLatin1(threeDigit) + ",###");
    Open();
    auto* servers = W<QComboBox>("servers");
    servers->setCurrentIndex(2);
    servers->setCurrentIndex(1);  // "a,b" after a full entry: nothing of it stays
    EXPECT_EQ("a", Edit("FTPservername")->text());
    EXPECT_EQ("b", Edit("FTP_uploadURL")->text());
    EXPECT_EQ("", Edit("FTP_uploadDir")->text());
    EXPECT_EQ("", Edit("FTP_uploadUser")->text());
    servers->setCurrentIndex(3);
    EXPECT_EQ("old", Edit("FTP_uploadUser")->text());
    EXPECT_EQ("", Edit("FTP_uploadPassword")->text());
    // Showing the entry already replaced the user in the list's data with the current form, before
    // any confirmation. The split must still give five fields, the unreadable password being
    // empty.
    const QStringList rescrambled = servers->itemData(3).toString().split(',');
    ASSERT_EQ(5, rescrambled.size());
    EXPECT_EQ("old", UnscrambleCredential(rescrambled[3]));
    Confirm();
    // UnscrambleListEntry() gives ",,,," for a line of fewer than five fields, so "a,b,,," also
    // proves that the short entry was filled up when stored. For Server1 the sixth field is
    // dropped and the unreadable "d" and "e" become empty.
    EXPECT_EQ("a,b,,,", UnscrambleListEntry(Stored("Upload/FTP/Server0").toString()));
    EXPECT_EQ("a,b,c,,", UnscrambleListEntry(Stored("Upload/FTP/Server1").toString()));
    EXPECT_EQ("old,u,d,old,", UnscrambleListEntry(Stored("Upload/FTP/Server2").toString()));
}

TEST_F(OptionsDialog, IdentitiesWithoutServerAreStoredButNotHandedOn)
{
    s()->setValue("Options/SIP/NrExtraIdentities", 2);
    s()->setValue("Options/SIP/Server0",
                  "first,sip.one.example,One," + ScrambleCredential("u1") + "," +
                      ScrambleCredential("p1"));
    s()->setValue("Options/SIP/Server1", "short,x");
    s()->setValue("Options/SIP/Server9", "stale,,,,");
    Options& o = Open();
    // The identity list has no fixed first entry, so here the index equals the number in the key.
    // Server9 is beyond the count and is not loaded.
    EXPECT_EQ(QStringList({"first", "short"}), Items("extra_ids"));
    EXPECT_EQ("u1", Edit("extra_id_User")->text());
    W<QComboBox>("extra_ids")->setCurrentIndex(1);
    EXPECT_EQ("", Edit("extra_id_displayname")->text());  // not the first identity's
    // Clears the server "x" just before another entry is added. The change belongs to "short" and
    // must be kept when the display moves to the new one, which the stored "short,,,," confirms.
    Edit("extra_id_server")->clear();
    W<QPushButton>("add_id")->click();
    EXPECT_EQ(QStringList({"first", "short", "new"}), Items("extra_ids"));
    // The new entry's name field already holds "new", so the keys are appended to it: "new" and
    // "3,rd" give "new3rd", the comma being refused.
    QTest::keyClicks(Edit("extra_id_name"), "3,rd");
    EXPECT_EQ("new3rd", Items("extra_ids").value(2));
    W<QCheckBox>("extra_id_on")->setChecked(true);
    Confirm();

    EXPECT_EQ(3, Stored("Options/SIP/NrExtraIdentities").toInt());
    EXPECT_EQ("short,,,,", UnscrambleListEntry(Stored("Options/SIP/Server1").toString()));
    EXPECT_EQ("new3rd,,,,", UnscrambleListEntry(Stored("Options/SIP/Server2").toString()));
    EXPECT_FALSE(Stored("Options/SIP/Server9").isValid());  // the group was removed
    EXPECT_EQ(1, Stored("Options/SIP/ExtraIDOn").toInt());
    // Of the three stored identities only the one with a server is handed on, with its credentials
    // in plain text.
    EXPECT_EQ(QList<QByteArray>({"first,sip.one.example,One,u1,p1"}), o.extraIdentities);

    // Loading hands every identity on while they are switched on.
    o.hide();
    o.show();
    // Confirming and loading differ here: confirming leaves out identities without a server,
    // loading does not, so the count is 3 and not 1.
    EXPECT_EQ(3, o.extraIdentities.size());

    // Unlike the servers, this list can be emptied completely. The fields are then blank, and
    // after confirmation extraIdsOn is 0 although the box had been ticked.
    W<QPushButton>("remove_id")->click();
    W<QPushButton>("remove_id")->click();
    W<QPushButton>("remove_id")->click();
    EXPECT_TRUE(Items("extra_ids").isEmpty());
    EXPECT_EQ("", Edit("extra_id_name")->text());
    Confirm();
    EXPECT_EQ(0, Stored("Options/SIP/NrExtraIdentities").toInt());
    EXPECT_EQ(0, o.extraIdsOn);
}

// An identity reaches the SIP session as its five fields joined by ",": no field takes one,
// whichever field it is typed into.
TEST_F(OptionsDialog, NoIdentityFieldTakesAComma)
{
    Open();
    for (const char* field : {"extra_id_name",
                              "extra_id_server",
                              "extra_id_displayname",
                              "extra_id_User",
                              "extra_id_Password"}) {
        SCOPED_TRACE(field);
        // Type() sends keys, and that is what matters: the refusal acts on typed input, while
        // loading can still put a comma into a field, as the next test needs.
        Type(field, "a,b");
        EXPECT_EQ("ab", Edit(field)->text());
    }
}

// An identity stored while its user still took a "," (or a line of more than five fields) is
// kept and shown first, marked, and never handed on to register with shifted fields; once the
// user removes the "," it is handed on again.
TEST_F(OptionsDialog, AStoredIdentityWithACommaIsShownToMendAndNotHandedOn)
{
    const QString good =
        "good,sip.one.example,One," + ScrambleCredential("u1") + "," + ScrambleCredential("p1");
    s()->setValue("Options/SIP/NrExtraIdentities", 4);
    s()->setValue("Options/SIP/Server0", good);
    // The comma sits inside the scrambled user, so the stored line still splits into five fields.
    // It would only shift them once the identity is joined in plain text: user "a,b" and password
    // "pw" would be read as user "a" and password "b".
    s()->setValue("Options/SIP/Server1",
                  "user,sip.two.example,Two," + ScrambleCredential("a,b") + "," +
                      ScrambleCredential("pw"));
    s()->setValue("Options/SIP/Server2",
                  "password,sip.three.example,Three," + ScrambleCredential("u3") + "," +
                      ScrambleCredential("p,w"));
    // Here the comma is in the stored line itself, which has six fields. No field can be told to
    // be the wrong one, so the line has to stay exactly as it is.
    const QString six = "six,fields,sip.four.example,Four," + ScrambleCredential("u4") + "," +
                        ScrambleCredential("p4");
    s()->setValue("Options/SIP/Server3", six);
    Options& o = Open();
    W<QCheckBox>("extra_id_on")->setChecked(true);
    Confirm();
    EXPECT_EQ(QList<QByteArray>({"good,sip.one.example,One,u1,p1"}), o.extraIdentities);
    o.hide();
    o.show();
    // Loading hands on identities without a server but not these, so the check is repeated after
    // the dialog has been shown again.
    EXPECT_EQ(QList<QByteArray>({"good,sip.one.example,One,u1,p1"}), o.extraIdentities);
    // Index 1 is the first entry that needs mending; the valid one at index 0 is passed over.
    EXPECT_EQ(1, W<QComboBox>("extra_ids")->currentIndex());
    QLineEdit* user = Edit("extra_id_User");
    EXPECT_EQ("a,b", user->text());
    // The mark is an action inside the line edit, found by its object name. It must be there
    // before its visibility and tool tip are checked, hence the fatal assertion.
    QAction* mark = user->findChild<QAction*>("commaMark");
    ASSERT_NE(nullptr, mark);
    EXPECT_TRUE(mark->isVisible());
    EXPECT_FALSE(mark->toolTip().isEmpty());

    // Mending: the field takes edits while it holds the ",", and none that brings one back.
    user->setFocus();
    // Moves the cursor to the end without selecting, so the next key is added and does not replace
    // the text.
    user->end(false);
    QTest::keyClick(user, Qt::Key_X);
    EXPECT_EQ("a,bx", user->text());
    // Position 2 in "a,bx" is just behind the comma, so Backspace removes exactly that character
    // and leaves "abx". From then on the field refuses a comma like any other.
    user->setCursorPosition(2);
    QTest::keyClick(user, Qt::Key_Backspace);
    EXPECT_EQ("abx", user->text());
    EXPECT_FALSE(mark->isVisible());
    QTest::keyClick(user, Qt::Key_Comma);
    EXPECT_EQ("abx", user->text());
    user->end(false);
    QTest::keyClick(user, Qt::Key_Backspace);
    EXPECT_EQ("ab", user->text());
    // The second bad identity has its comma in the password, so the mark has to appear at that
    // field. It is left unmended to show what confirmation does with it.
    W<QComboBox>("extra_ids")->setCurrentIndex(2);
    EXPECT_TRUE(Edit("extra_id_Password")->findChild<QAction*>("commaMark")->isVisible());
    Confirm();
    // The mended identity is back with its five fields in place; the two unmended ones are still
    // missing.
    EXPECT_EQ(
        QList<QByteArray>({"good,sip.one.example,One,u1,p1", "user,sip.two.example,Two,ab,pw"}),
        o.extraIdentities);
    // Nothing is lost: the entries still to mend are stored as they were read.
    EXPECT_EQ("p,w",
              UnscrambleCredential(Stored("Options/SIP/Server2").toString().section(',', 4)));
    // Compared as raw text: the line with six fields is written back unchanged, without even being
    // scrambled anew.
    EXPECT_EQ(six, Stored("Options/SIP/Server3").toString());
}

// ---- Toggles and the pruning invariant
// ---- Toggles and the pruning invariant

TEST_F(OptionsDialog, TogglesChangeVisibilityOnlyAndPrunedFramesStayHidden)
{
    Options& o = Open();
    // Frames this build keeps hidden. After each toggle is switched on, the whole list is checked,
    // so a slot that shows its own or another group's frame is caught.
    const QStringList frames = {"FTP_exportgroup",
                                "FT_group",
                                "STORY_group",
                                "DIRA_exportgroup",
                                "AFT_exportgroup",
                                "presenceframe",
                                "callforwardframe",
                                "extra_id_on_frame",
                                "configframe"};
    // Each slot is paired with one row it controls. Calling the slots through member pointers
    // tests them directly, without depending on a check box that may itself lie in a hidden frame.
    const struct {
        void (Options::*slot)(bool);
        const char* row;
    } toggles[] = {{&Options::on_AutoCallForward_toggled, "numberoff"},
                   {&Options::on_AFT_toggled, "uploadURL"},
                   {&Options::on_FTP_toggled, "FTP_country"},
                   {&Options::on_DIRA_on_toggled, "DIRA_id"},
                   {&Options::on_STORY_on_toggled, "STORY_author"},
                   {&Options::on_FT_toggled, "FTtelphone"},
                   {&Options::on_presence_toggled, "presencemax"}};
    for (const auto& t : toggles) {
        SCOPED_TRACE(t.row);
        (o.*t.slot)(true);
        // isHidden() tells only whether the widget itself was hidden, not whether an ancestor is.
        // A row can therefore be switched on here while the frame around it keeps it off the
        // screen; isVisible() would be false in both cases.
        EXPECT_FALSE(W<QWidget>(t.row)->isHidden());
        for (const QString& f : frames)
            EXPECT_TRUE(W<QWidget>(qPrintable(f))->isHidden()) << qPrintable(f);
        (o.*t.slot)(false);
        EXPECT_TRUE(W<QWidget>(t.row)->isHidden());
    }
    o.on_presence_toggled(true);  // the one toggle that also sets a member
    EXPECT_TRUE(o.presenceOn);
    o.on_presence_toggled(false);
    EXPECT_FALSE(o.presenceOn);
    o.on_STORY_on_toggled(false);
    EXPECT_TRUE(W<QWidget>("STORY_FTP_dest")->isHidden());
}

// ---- Recording choices

TEST_F(OptionsDialog, RecordingChoicesTakeEffectAtOnce)
{
    FileScript script;
    // Set before the table is installed, since the scripted calls write through this pointer as
    // soon as the dialog asks for the remaining disk space.
    g_files = &script;
    CLiveLib lib;
    lib.SetFileCalls(&kScriptedFiles);
    s()->setValue("Options/DefaultRecordingFolder", "/rec/start");
    Options& o = Open();
    auto* combo = W<QComboBox>("comboRecord");
    auto* mono = W<QRadioButton>("checkMono");
    auto* asStation = W<QRadioButton>("checkAsStation");

    // Mode 4 against every other mode.
    for (int i = 0; i < combo->count(); ++i) {
        // Each pass starts again from mode index 0 with mono chosen. Otherwise the stereo that
        // mode 4 forces would stay on and the later modes would look as if they had forced it too.
        combo->setCurrentIndex(0);
        mono->setChecked(true);
        combo->setCurrentIndex(i);
        // The mode is the entry's data and not its position in the list, so reordering the entries
        // does not affect the test.
        const bool separate = combo->currentData().toInt() == 4;
        SCOPED_TRACE(combo->currentData().toInt());
        EXPECT_EQ(separate, mono->isHidden());
        EXPECT_EQ(separate, asStation->isHidden());
        EXPECT_EQ(separate, W<QRadioButton>("checkStereo")->isChecked());
        if (separate) {
            EXPECT_EQ(2, o.recordNrChannels);
        }
    }
    // Leaving mode 4 shows the mono choice again but does not restore it: stereo stays selected
    // until the user changes it.
    combo->setCurrentIndex(combo->findData(4));
    combo->setCurrentIndex(0);
    EXPECT_TRUE(W<QRadioButton>("checkStereo")->isChecked());  // left as it was

    // 24 bits mono, at once, with the remaining time the host answered for that format.
    script.diskQueries.clear();
    // click() is used because it also emits clicked(), as a user's click does; setChecked() would
    // emit only toggled().
    W<QRadioButton>("check24bit")->click();
    mono->click();
    EXPECT_EQ(24, o.recordNrBits);
    EXPECT_EQ(1, o.recordNrChannels);
    EXPECT_EQ("left 1ch 24bit", W<QLabel>("labelRecRemain")->text());
    // value() with the last index returns an empty text if no query was made, so the test fails
    // with a message where last() would be invalid on an empty list.
    EXPECT_EQ("/rec/start|1|24|false", script.diskQueries.value(script.diskQueries.size() - 1));

    // A chosen folder is tested, but becomes the recording folder only on confirmation.
    SetFolderHook([](QWidget*, const QString& caption, const QString& start) {
        EXPECT_EQ("Choose location to record to", caption);
        EXPECT_EQ("/rec/start", start);
        return QStringLiteral("/rec/chosen");
    });
    W<QPushButton>("ChooseLocation")->click();
    EXPECT_EQ(QStringList({"/rec/chosen|dlkqglxk|-1|%b_%n"}), script.recordFiles);
    EXPECT_EQ("/rec/chosen|1|24|false", script.diskQueries.last());
    // Choosing has asked the host to record to the new folder and queried its space, but the
    // member still holds the old one until OK.
    EXPECT_EQ("/rec/start", o.recordingFolder);
    o.NewDefaultFolder("/rec/other");
    EXPECT_EQ("/rec/other|dlkqglxk|-1|%b_%n", script.recordFiles.last());
    SetFolderHook([](QWidget*, const QString&, const QString&) { return QString(); });
    W<QPushButton>("ChooseLocation")->click();  // cancelled
    // An empty path means cancelled. The two calls are those for /rec/chosen and /rec/other; a
    // third would mean that the empty path was tested.
    EXPECT_EQ(2, script.recordFiles.size());
    Confirm();
    // The folder given last wins: neither the start folder nor the one chosen before it.
    EXPECT_EQ("/rec/other", Stored("Options/DefaultRecordingFolder").toString());
    // The script is a local of this test, so the pointer is cleared before it goes out of scope.
    g_files = nullptr;
}

TEST_F(OptionsDialog, RecordingChoicesWithoutHost)
{
    // The whole test rests on there being no host, so it stops at once if one was left behind. The
    // choices must then work without the disk query and the recording test.
    ASSERT_EQ(nullptr, liveLib);
    Options& o = Open();
    W<QRadioButton>("check24bit")->click();
    EXPECT_EQ(24, o.recordNrBits);
    o.NewDefaultFolder("/rec/x");
    EXPECT_EQ("/rec/x", Edit("recordinglocation")->text());
}

// ---- Backup and restore

TEST_F(OptionsDialog, BackupHidesFirstAndProposesTodaysName)
{
    Open();
    // A fixed date makes the proposed name predictable; month and day are padded to two digits, as
    // in 2024-03-02.
    SetDateClock([] { return QDate(2024, 3, 2); });
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The folder has to exist: without it the dialog proposes the home folder, as the next test
    // shows.
    ASSERT_TRUE(QDir().mkpath(documents));
    QStringList seenAtDialog;
    QString proposed, filter;
    SetSaveFileHook([&](QWidget*, const QString&, const QString& path, const QString& f) {
        // Copies the signals at the moment the file dialog would open. It must hold hideme
        // already, which a check after the click could not prove.
        seenAtDialog = signals_;
        proposed = path;
        filter = f;
        // An empty path stands for cancel, so no backup signal may follow.
        return QString();  // cancelled
    });
    W<QPushButton>("BackupData")->click();
    EXPECT_EQ(QStringList({"hideme"}), seenAtDialog);
    EXPECT_EQ(documents + "/OrvacastVK-Backup-2024-03-02.zip", proposed);
    EXPECT_EQ("Zip Archive (*.zip)", filter);
    EXPECT_EQ(QStringList({"hideme"}), signals_);  // nothing after a cancel

    SetSaveFileHook([](QWidget*, const QString&, const QString&, const QString&) {
        return QStringLiteral("/tmp/b.zip");
    });
    signals_.clear();
    W<QPushButton>("BackupData")->click();
    EXPECT_EQ(QStringList({"hideme", "backup:/tmp/b.zip"}), signals_);

    QString restoreStart;
    SetOpenFileHook([&](QWidget*, const QString&, const QString& start, const QString&) {
        restoreStart = start;
        return QString();
    });
    signals_.clear();
    W<QPushButton>("RestoreData")->click();
    EXPECT_EQ(QStringList({"hideme"}), signals_);
    EXPECT_EQ(documents, restoreStart);
    SetOpenFileHook([](QWidget*, const QString&, const QString&, const QString&) {
        return QStringLiteral("/tmp/r.zip");
    });
    signals_.clear();
    W<QPushButton>("RestoreData")->click();
    EXPECT_EQ(QStringList({"hideme", "restore:/tmp/r.zip"}), signals_);
}

// Without a Documents folder both dialogs open in the home folder, never in the working folder.
TEST_F(OptionsDialog, BackupAndRestoreWithoutDocumentsFolderOpenAtHome)
{
    Open();
    SetDateClock([] { return QDate(2024, 3, 2); });
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Deletes whatever QStandardPaths names as the Documents folder, with all its contents, so
    // this program must run with a home folder of its own and never a real user's.
    QDir(documents).removeRecursively();
    ASSERT_FALSE(QFileInfo::exists(documents));
    QString proposed;
    SetSaveFileHook([&](QWidget*, const QString&, const QString& path, const QString&) {
        proposed = path;
        return QString();
    });
    W<QPushButton>("BackupData")->click();
    EXPECT_EQ(QDir::homePath() + "/OrvacastVK-Backup-2024-03-02.zip", proposed);
    QString restoreStart;
    SetOpenFileHook([&](QWidget*, const QString&, const QString& start, const QString&) {
        restoreStart = start;
        return QString();
    });
    W<QPushButton>("RestoreData")->click();
    EXPECT_EQ(QDir::homePath(), restoreStart);
}

TEST(ListEntry, UnscrambledForm)
{
    // The password contains a comma, so its plain form looks like six fields although the entry
    // has five. The rows also fix the other rules: a sixth field is dropped, fewer than five
    // fields give five empty ones, and an unreadable credential becomes empty.
    const QString u = ScrambleCredential("user"), p = ScrambleCredential("p,w");
    const struct {
        QString entry;
        QString plain;
    } cases[] = {
        {"n,s,d," + u + "," + p, "n,s,d,user,p,w"},
        {"n,s,d," + u + "," + p + ",extra", "n,s,d,user,p,w"},
        {"new,,,,", "new,,,,"},
        {"a,b", ",,,,"},
        {"", ",,,,"},
        {"n,s,d,###,", "n,s,d,,"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.plain, UnscrambleListEntry(c.entry)) << qPrintable(c.entry);
}

// ---- Network interfaces

TEST(NetworkInterfaceFilter, OnlyUsableInterfacesAreOffered)
{
    // The braces fill the traits by position, so a change to the struct's order would silently
    // change the meaning of the rows. "lan" is the one accepted case; each other row carries a
    // trait that rules it out, the last one having no address.
    const struct {
        const char* name;
        NetworkInterfaceTraits t;
        bool offered;
    } cases[] = {
        {"lan", {true, true, false, false, false, 2}, true},
        {"up_not_running", {true, false, false, false, false, 2}, false},
        {"down", {false, false, false, false, false, 2}, false},
        {"loopback", {true, true, true, false, false, 2}, false},
        {"point_to_point", {true, true, false, true, false, 1}, false},
        {"ppp", {true, true, false, false, true, 1}, false},
        {"no_address", {true, true, false, false, false, 0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.offered, OffersNetworkInterface(c.t)) << c.name;

    // The suffix brings its own separator because it is appended to the interface name; types
    // without a label give an empty text and leave the name bare.
    EXPECT_EQ(" , LAN", NetworkInterfaceSuffix(QNetworkInterface::Ethernet));
    EXPECT_EQ(" , WIFI", NetworkInterfaceSuffix(QNetworkInterface::Wifi));
    EXPECT_EQ(" , Virtual", NetworkInterfaceSuffix(QNetworkInterface::Virtual));
    EXPECT_EQ(" , WiMAX", NetworkInterfaceSuffix(QNetworkInterface::Ieee80216));
    EXPECT_EQ(" , FireWire", NetworkInterfaceSuffix(QNetworkInterface::Ieee1394));
    EXPECT_EQ("", NetworkInterfaceSuffix(QNetworkInterface::Loopback));
    EXPECT_EQ("", NetworkInterfaceSuffix(QNetworkInterface::Unknown));
}

// The machine's own interfaces: "Default" first, no loopback, and the stored position chosen.
TEST_F(OptionsDialog, InterfaceListOfThisMachine)
{
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    // The stored value is a position in allInterfaces(). The last usable one is taken, and if the
    // machine has none it stays -1, the value of "Default", so the test holds on a machine without
    // a network too.
    int usable = -1;
    for (int i = 0; i < all.size(); ++i)
        if (OffersNetworkInterface(TraitsOf(all[i])))
            usable = i;
    s()->setValue("Options/Nic", usable);
    Options& o = Open();
    auto* combo = W<QComboBox>("nic_combo");
    ASSERT_GE(combo->count(), 1);
    EXPECT_EQ("Default", combo->itemText(0));
    EXPECT_EQ(-1, combo->itemData(0).toInt());
    for (int i = 1; i < combo->count(); ++i) {
        // The entry's data is used as an index into the list read above, which assumes that the
        // interfaces do not change while the test runs.
        const QNetworkInterface& nic = all.at(combo->itemData(i).toInt());
        EXPECT_FALSE(nic.flags().testFlag(QNetworkInterface::IsLoopBack))
            << nic.name().toStdString();
        // Only the start is compared, since further text such as " , LAN" may follow the name.
        EXPECT_TRUE(combo->itemText(i).startsWith(nic.humanReadableName()));
    }
    EXPECT_FALSE(Items("nic_combo").contains("lo"));
    EXPECT_EQ(usable, combo->currentData().toInt());
    Confirm();
    EXPECT_EQ(usable, o.nic);
}

// The General tab opens at its top, its scroll bar with it.
TEST_F(OptionsDialog, GeneralTabOpensAtTheTop)
{
    Open();
    // Lets the layout and any scrolling queued by showing the dialog happen first; before that the
    // position would be 0 anyway.
    QApplication::processEvents();
    auto* area = W<QScrollArea>("scrollArea");
    QScrollBar* bar = area->verticalScrollBar();
    EXPECT_EQ(0, bar->value());
    // The content moves to a negative y when scrolled, so this checks the real position and not
    // only what the bar reports.
    EXPECT_EQ(0, area->widget()->y());
}

// ---- Protocol tabs

TEST_F(OptionsDialog, MissingProtocolTabsAreAppended)
{
    Options& o = Open();
    auto* tabs = W<QTabWidget>("tabWidget");
    const auto names = [tabs] {
        QStringList n;
        for (int i = 0; i < tabs->count(); ++i)
            n << tabs->widget(i)->objectName() + ":" + tabs->tabText(i);
        return n;
    };
    const QStringList all = names();
    // With every tab present the call must change nothing, so it can be repeated without doubling
    // or reordering tabs.
    o.UpdateProtocolTabs();
    EXPECT_EQ(all, names());  // nothing moves
    // removeTab() takes the page out but does not delete it, so the same page can be added again.
    tabs->removeTab(tabs->indexOf(W<QWidget>("tab_SIP")));
    tabs->removeTab(tabs->indexOf(W<QWidget>("tab_ORVA")));
    o.UpdateProtocolTabs();
    // The tabs were removed with SIP first, yet they come back as ORVA, then SIP: the order is
    // fixed by UpdateProtocolTabs() and does not depend on the order of removal.
    EXPECT_EQ(QStringList({"tab_general:General",
                           "tab_config:Config",
                           "tab_ember:Ember+",
                           "tab_ORVA:ORVA",
                           "tab_SIP:SIP"}),
              names());
}

}  // namespace

}  // namespace options_dialog_test
