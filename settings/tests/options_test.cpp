/*
 * Builds the settings dialog over a temporary settings store and checks what it loads, displays
 * and writes back. A test stores keys through s(), then calls Make(), whose dialog reads them into
 * public members while it is constructed; show() then copies the members into the widgets, which
 * W() finds by object name. So keys must be stored before Make(), and stored values can be checked
 * in widgets after show(). Tests about saving open the same file again with a second QSettings,
 * and the migration test reads it with Python. The scramble key, the resave flag and the install
 * location live outside the fixture, which sets them before each test.
 */
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>

#include "appcore.h"
#include "credential_store.h"
#include "credentials.h"
#include "options.h"
#include "peer_runner.h"
#include "scratch_home.h"
#include "settings_test_util.h"

namespace options_test {

namespace {

// Returns the permission bits, or -1 when the file cannot be examined, a value no real mode can
// equal, so a missing file fails a comparison with 0600. The mask drops the file type: a regular
// file's 0100600 becomes 0600.
int FileMode(const QString& path)
{
    struct stat st {};
    if (stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

// Asks Qt for the path on each call instead of hard-coding one. Tests below delete this folder
// with everything in it, so they must run with a home directory whose music folder may be lost.
QString MusicFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
}

// The members are public because the check lambdas in ShowFillsWidgets reach them through an
// OptionsTest reference; C++ refuses protected access through a base reference from a derived test
// class.
class OptionsTest : public testing::Test {
public:
    void SetUp() override
    {
        // The key has to be loaded before a test writes or reads a credential, since the scrambled
        // form depends on it.
        LoadCredentialScrambleKey(nullptr);
        // Cleared so that ThreeDigitCredentialIsSavedAgain sees true only if its own dialog set
        // the flag, whatever order the tests run in.
        credentialResaveNeeded = false;
        InstallLocation = kInstallDefault;
        // A fixed parent rectangle makes the centred position computable: its centre is (499,
        // 499), which puts a 491x661 dialog at (254, 169).
        parent_.setGeometry(100, 100, 800, 800);
    }
    // Puts the shared values back even after a failed assertion, so a portable or USB install
    // location cannot leak into tests outside this fixture.
    void TearDown() override
    {
        credentialResaveNeeded = false;
        InstallLocation = kInstallDefault;
    }

    QSettings* s() { return store_.settings(); }
    // Flushes pending values to the file, then replaces the dialog. The new one is constructed
    // before the old one is destroyed, and a reference returned by an earlier call dangles from
    // then on.
    Options& Make()
    {
        s()->sync();
        options_ = std::make_unique<Options>(&parent_);
        return *options_;
    }
    // A wrong name or type records a failure but still returns null, because ASSERT macros cannot
    // be used in a function that returns a value. Callers dereference the result at once, so a
    // renamed widget shows up as this failure followed by a crash.
    template <class T> T* W(const char* name)
    {
        T* w = options_->findChild<T*>(QLatin1String(name));
        EXPECT_NE(nullptr, w) << name;
        return w;
    }

    // The declaration order matters: members are destroyed in reverse, so the dialog goes first,
    // then its parent, then the store. With options_ above parent_, the parent would delete its
    // child dialog and the unique_ptr would delete it a second time.
    ScopedSettingsStore store_;
    QWidget parent_;
    std::unique_ptr<Options> options_;
};

TEST_F(OptionsTest, EmptyStoreGivesDefaultsAndWritesNothing)
{
    // Removed first so that the isDir() check below proves the dialog creates the folder.
    QDir(MusicFolder()).removeRecursively();
    Options& o = Make();
    EXPECT_EQ(5004, o.rtpPort);
    EXPECT_EQ(34, o.sipDscp);
    EXPECT_EQ(34, o.rtpDscp);
    EXPECT_EQ(31, o.languageSet);
    EXPECT_EQ(16, o.recordNrBits);
    EXPECT_EQ(1, o.themeStyle);
    // -1 stands for no chosen network interface; 0 would be a valid index.
    EXPECT_EQ(-1, o.nic);
    EXPECT_TRUE(o.autoCheckUpdates);
    EXPECT_TRUE(o.keepScreenOn);
    EXPECT_TRUE(o.showConnectionQuality);
    EXPECT_TRUE(o.autoLoadRecording);
    EXPECT_EQ(QStringLiteral("Not yet loaded"), o.configLoaded);
    EXPECT_EQ(MusicFolder(), o.recordingFolder);
    EXPECT_TRUE(QFileInfo(MusicFolder()).isDir());
    // The values without a documented default start at zero.
    EXPECT_EQ(0, o.emberPort);
    EXPECT_EQ(0, o.emberGroupTag);
    EXPECT_EQ(0, o.autoGrid);
    EXPECT_EQ(0, o.loggingDays);
    EXPECT_FALSE(o.legacyAudio);
    EXPECT_TRUE(o.extraIdentities.isEmpty());

    // Centred on the parent, then moved below the top margin with its bottom kept.
    QRect centred(0, 0, 491, 661);
    // The result is (254, 169, 491, 661). Its top is already below the margin of 20, so no shift
    // applies here; StoredGeometry covers the shift.
    centred.moveCenter(QRect(100, 100, 800, 800).center());
    EXPECT_EQ(centred, o.geometry);

    s()->sync();
    // Looks at the keys and not the values: writing a default back unchanged during construction
    // would fail here too.
    EXPECT_TRUE(QSettings(store_.fileName(), QSettings::IniFormat).allKeys().isEmpty());
}

// A stored folder counts from two characters on, so "x" gives way to the default while "xy" stays.
// The default is the music folder, or its Audio subfolder for portable and USB installs; a usable
// stored path wins even in a portable install.
TEST_F(OptionsTest, RecordingFolderRule)
{
    struct Case {
        const char* name;
        InstallLocationKind install;
        // A null QVariant means the key is left out of the store, which differs from storing an
        // empty value.
        QVariant stored;  // null: absent
        QString expected;
    };
    const Case cases[] = {
        {"absent", kInstallDefault, QVariant(), MusicFolder()},
        {"one_character", kInstallDefault, QStringLiteral("x"), MusicFolder()},
        {"two_characters_kept", kInstallDefault, QStringLiteral("xy"), QStringLiteral("xy")},
        {"portable", kInstallPortable, QVariant(), MusicFolder() + "/Audio"},
        {"removable_drive", kInstallUsb, QStringLiteral("/"), MusicFolder() + "/Audio"},
        {"portable_stored_kept", kInstallPortable, QStringLiteral("/rec"), QStringLiteral("/rec")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts without the folder and without the key, since the store and the disk
        // keep what the previous row left. The install location has to be set before Make(), which
        // is where the rule is applied.
        QDir(MusicFolder()).removeRecursively();
        InstallLocation = c.install;
        s()->remove("Options/DefaultRecordingFolder");
        if (!c.stored.isNull())
            s()->setValue("Options/DefaultRecordingFolder", c.stored);
        EXPECT_EQ(c.expected, Make().recordingFolder);
        // Creation is checked just for defaults below the music folder. For the stored paths "xy"
        // and "/rec" the test compares the text and makes no claim about the disk.
        if (c.expected.startsWith(MusicFolder())) {
            EXPECT_TRUE(QFileInfo(c.expected).isDir());
        }
    }
}

// The one check of the pruning invariant: whatever is stored, and again after the members were
// set wholesale and the pruning re-applied.
TEST_F(OptionsTest, PruningHoldsWhateverIsStored)
{
    for (const char* key : {"Options/AFT",
                            "Upload/FTP/On",
                            "Upload/DIRA/On",
                            "Options/FT",
                            "Options/STORY",
                            "Options/AutoConnectAtStartup",
                            "Options/ShowStatusLight",
                            "Options/EnablePhoneUI",
                            "Options/AutoAnswer",
                            "Options/AutoRecordOn",
                            "Options/Ember/NameAsTitle",
                            "Options/Ember/NameAsTag"})
        s()->setValue(key, true);
    s()->setValue("Options/SIP/ExtraIDOn", 1);
    s()->setValue("Options/LoggingLevel", 3);

    Options& o = Make();
    // Checked before show(), so these two must already be forced off by construction and not by
    // filling the widgets.
    EXPECT_FALSE(o.emberNameAsTitle);
    EXPECT_FALSE(o.emberNameAsTag);
    o.show();
    ExpectPruned(o);
    o.hide();

    // Assigning members directly bypasses loading, so nothing is pruned until EnforcePruning() is
    // called. The list also covers members that had no stored key above, such as upnp, presenceOn
    // and presenceMax.
    o.aftOn = o.ftpOn = o.diraOn = o.ftOn = o.storyOn = o.autoConnectAtStartup = true;
    o.showStatusLight = o.enablePhoneUi = o.upnp = o.presenceOn = o.autoAnswer = true;
    o.autoRecordOn = true;
    o.extraIdsOn = 1;
    o.presenceMax = 5;
    o.loggingLevel = 2;
    // Has to come before show(), which copies the members into the widgets; otherwise the
    // forbidden values would be displayed.
    o.EnforcePruning();
    o.show();
    ExpectPruned(o);
}

// The invariant again after every row toggle on and off, and after a confirmation with every
// forced key stored true: the toggles change visibility only, the confirmation stores false.
TEST_F(OptionsTest, PruningHoldsAfterTogglesAndConfirmation)
{
    for (const char* key : {"Options/AFT",
                            "Upload/FTP/On",
                            "Upload/DIRA/On",
                            "Options/FT",
                            "Options/STORY",
                            "Options/AutoConnectAtStartup",
                            "Options/ShowStatusLight",
                            "Options/EnablePhoneUI",
                            "Options/AutoAnswer",
                            "Options/AutoRecordOn"})
        s()->setValue(key, true);
    s()->setValue("Options/SIP/ExtraIDOn", 1);
    s()->setValue("Options/LoggingLevel", 3);
    Options& o = Make();
    o.show();
    // The slots are called through member pointers and not by clicking, so they run whether or not
    // their check boxes can be reached. Ending each pair with false leaves the rows in their off
    // state.
    for (void (Options::*toggle)(bool) : {&Options::on_AutoCallForward_toggled,
                                          &Options::on_AFT_toggled,
                                          &Options::on_FTP_toggled,
                                          &Options::on_presence_toggled,
                                          &Options::on_DIRA_on_toggled,
                                          &Options::on_STORY_on_toggled,
                                          &Options::on_FT_toggled}) {
        (o.*toggle)(true);
        (o.*toggle)(false);
    }
    ExpectPruned(o);
    // Clicking OK takes the same path as a user's confirmation. The keys were stored as true and
    // the level as 3, so false and 0 in the file can only come from this save.
    W<QPushButton>("OK")->click();
    ExpectPruned(o);
    QSettings reread(store_.fileName(), QSettings::IniFormat);
    for (const char* key : {"Options/AFT", "Upload/FTP/On", "Options/AutoAnswer"})
        EXPECT_FALSE(reread.value(key).toBool()) << key;
    EXPECT_EQ(0, reread.value("Options/LoggingLevel").toInt());
}

// Defaults apply to absent keys, not to unreadable ones: the text "five thousand" gives port 0 and
// not 5004. Theme and language numbers are kept even when no entry matches them, leaving it to the
// widgets to cope.
TEST_F(OptionsTest, StoredValuesConvertLikeQt)
{
    s()->setValue("Options/RTPPort", "five thousand");
    s()->setValue("Options/AutoCheckUpdates", "abc");
    s()->setValue("Options/KeepScreenOn", "false");
    s()->setValue("Options/FadeType", 7);
    s()->setValue("Options/ThemeStyle", 7);
    s()->setValue("Options/LanguageSet", 9999);
    s()->setValue("Options/AutoPlayFile", true);
    s()->setValue("Options/eDefaultPassword", "AQIDBAUG");  // Base64 that does not unscramble
    Options& o = Make();
    EXPECT_EQ(0, o.rtpPort);
    // The expectation is computed by Qt itself, so the test follows Qt's rule for text as a
    // boolean: anything but empty, "0" or "false" is true.
    EXPECT_EQ(QVariant(QStringLiteral("abc")).toBool(), o.autoCheckUpdates);
    EXPECT_FALSE(o.keepScreenOn);
    // The fade type is limited from above only: 7 becomes 2 here, while -3 further down stays -3.
    EXPECT_EQ(2, o.fadeType);
    EXPECT_EQ(7, o.themeStyle);
    EXPECT_EQ(9999, o.languageSet);
    EXPECT_FALSE(o.autoPlayFile);  // loading recordings automatically excludes playing them
    EXPECT_TRUE(o.sipPassword.isEmpty());

    // AutoPlayFile is still stored as true from the first half. The earlier dialog forced its
    // member to false because AutoLoadRecording defaults to true; with that key stored as false,
    // the stored true takes effect, which also shows that the forced value was not written back.
    s()->setValue("Options/FadeType", -3);
    s()->setValue("Options/AutoLoadRecording", false);
    Options& o2 = Make();
    EXPECT_EQ(-3, o2.fadeType);
    EXPECT_TRUE(o2.autoPlayFile);
}

// A usable rectangle is kept, and one that starts too high is moved with its size intact: top 5
// becomes 20 and the height stays 600. Text that is no rectangle, or a rectangle of size zero,
// falls back to the centred position.
TEST_F(OptionsTest, StoredGeometry)
{
    QRect centred(0, 0, 491, 661);
    centred.moveCenter(QRect(100, 100, 800, 800).center());
    struct Case {
        const char* name;
        QVariant stored;
        QRect expected;
    };
    const Case cases[] = {
        {"valid_kept", QRect(300, 40, 500, 600), QRect(300, 40, 500, 600)},
        {"top_5_moved_to_20", QRect(300, 5, 500, 600), QRect(300, 20, 500, 600)},
        {"malformed_text", QStringLiteral("@Rect(1 2)"), centred},
        {"plain_text", QStringLiteral("wide"), centred},
        {"empty_rect", QRect(10, 10, 0, 0), centred},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s()->setValue("Geometry/Options", c.stored);
        EXPECT_EQ(c.expected, Make().geometry);
    }
}

TEST_F(OptionsTest, BinaryGarbageSettingsFileGivesDefaults)
{
    // A formula replaces random data so that a failure can be repeated. The bytes begin 13, 252,
    // 235; as the multiplier is odd, each run of 256 contains every byte value once, including
    // zero and line breaks.
    QByteArray garbage;
    for (int i = 0; i < 4096; ++i)
        garbage += char((i * 7919 + 13) & 0xff);
    QFile f(store_.fileName());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(garbage);
    f.close();
    s()->sync();  // re-reads the changed file

    Options& o = Make();
    o.show();
    EXPECT_EQ(16, o.recordNrBits);
    // -1 says the dialog has no recording tab, and SetCurrentTab() ignores that value.
    EXPECT_EQ(-1, o.RecordingTabIndex());
    // Only the folder's existence is checked, not its path.
    EXPECT_TRUE(QFileInfo(o.recordingFolder).isDir());
}

// Values reach the widgets when the dialog is shown.
TEST_F(OptionsTest, ShowFillsWidgets)
{
    struct Case {
        const char* name;
        QVariantMap stored;
        // The check receives the fixture as an argument, so a row can use W() and also hide,
        // change and show the dialog again.
        std::function<void(OptionsTest&)> check;
    };
    const Case cases[] = {
        {"accounts_and_theme",
         {{"Options/DefaultSipServer", "sip.example.org"},
          {"Options/SipDisplayname", "Studio"},
          {"Options/RTPPort", 6000},
          {"Options/ThemeStyle", 0},
          {"Options/LanguageSet", 42},
          {"Options/EnableIPV6", 2}},
         [](OptionsTest& t) {
             EXPECT_EQ(QStringLiteral("sip.example.org"), t.W<QLineEdit>("sipserveredit")->text());
             EXPECT_EQ(QStringLiteral("Studio"), t.W<QLineEdit>("sipdisplayname")->text());
             EXPECT_EQ(QStringLiteral("6000"), t.W<QLineEdit>("rtpportedit")->text());
             EXPECT_TRUE(t.W<QRadioButton>("radioLightTheme")->isChecked());
             // The language is matched by the number attached to the entry, not by position: 42 is
             // Deutsch, the third entry, at index 2. A number without an entry, such as 9999
             // below, leaves index 0 selected.
             EXPECT_EQ(42, t.W<QComboBox>("LanguageSet")->currentData().toInt());
             // The stored 2 shows that any non-zero number counts as on.
             EXPECT_TRUE(t.W<QCheckBox>("ipv6")->isChecked());
             EXPECT_EQ(QStringLiteral("Last loaded: Not yet loaded"),
                       t.W<QLabel>("config_lastloaded")->text());
         }},
        {"bits_19_is_16",
         {{"Options/RecordNrBits", 19}},
         [](OptionsTest& t) { EXPECT_TRUE(t.W<QRadioButton>("check16bit")->isChecked()); }},
        {"bits_20_is_24",
         {{"Options/RecordNrBits", 20}, {"Options/RecordNrChannels", 1}},
         [](OptionsTest& t) {
             // Together with the row above this fixes the boundary: 19 bits select 16 and 20 bits
             // select 24.
             EXPECT_TRUE(t.W<QRadioButton>("check24bit")->isChecked());
             EXPECT_TRUE(t.W<QRadioButton>("checkMono")->isChecked());
         }},
        {"channels_6_as_station",
         {{"Options/RecordNrChannels", 6}},
         [](OptionsTest& t) { EXPECT_TRUE(t.W<QRadioButton>("checkAsStation")->isChecked()); }},
        {"theme_7_system",
         {{"Options/ThemeStyle", 7}},
         [](OptionsTest& t) { EXPECT_TRUE(t.W<QRadioButton>("radioSystemTheme")->isChecked()); }},
        {"unknown_language_keeps_selection",
         {{"Options/LanguageSet", 9999}},
         [](OptionsTest& t) { EXPECT_EQ(0, t.W<QComboBox>("LanguageSet")->currentIndex()); }},
        {"auto_grid_0_keeps_columns_text",
         {{"Options/AutoGrid", 0}},
         [](OptionsTest& t) {
             // Typing 7 and showing the dialog again tells "left alone" from "filled with
             // nothing": a stored 0 unchecks the box but must not overwrite the column text.
             auto* columns = t.W<QLineEdit>("poscolumns");
             columns->setText(QStringLiteral("7"));
             t.options_->hide();
             t.options_->show();
             EXPECT_FALSE(t.W<QCheckBox>("checkAutoGrid")->isChecked());
             EXPECT_EQ(QStringLiteral("7"), columns->text());
         }},
        {"auto_grid_12",
         {{"Options/AutoGrid", 12}},
         [](OptionsTest& t) {
             EXPECT_TRUE(t.W<QCheckBox>("checkAutoGrid")->isChecked());
             EXPECT_EQ(QStringLiteral("12"), t.W<QLineEdit>("poscolumns")->text());
         }},
        {"return_stream_3_no_selection",
         {{"Options/ReturnStreamRecording", 3}},
         [](OptionsTest& t) { EXPECT_EQ(-1, t.W<QComboBox>("comboRecord")->currentIndex()); }},
        {"return_stream_4_and_two_shows",
         {{"Options/ReturnStreamRecording", 4}},
         [](OptionsTest& t) {
             // The second show proves that refilling does not append the entries again: the count
             // stays 5. The stored number is not the index, since 4 selects index 3 and 3 selects
             // nothing.
             t.options_->hide();
             t.options_->show();
             auto* combo = t.W<QComboBox>("comboRecord");
             EXPECT_EQ(5, combo->count());
             EXPECT_EQ(3, combo->currentIndex());
             EXPECT_EQ(QStringLiteral("Microphone and Return stream as separate channels"),
                       combo->currentText());
         }},
        {"story_output_1_then_0",
         {{"Upload/STORY/Output", 1}},
         [](OptionsTest& t) {
             EXPECT_TRUE(t.W<QRadioButton>("STORY_FTP_on")->isChecked());
             t.options_->hide();
             // Showing the dialog with 0 does not clear the button, so it keeps the state that the
             // first show with 1 gave it.
             t.options_->storyOutput = 0;
             t.options_->show();
             EXPECT_TRUE(t.W<QRadioButton>("STORY_FTP_on")->isChecked());
         }},
        {"ember_and_swatch",
         {{"Options/Ember/Port", 9000}, {"Options/Ember/GroupTag", 4}, {"Options/LoggingDays", 6}},
         [](OptionsTest& t) {
             EXPECT_EQ(QStringLiteral("9000"), t.W<QLineEdit>("emberport")->text());
             // No colour is stored in this row, so the style sheet carries an empty colour value
             // even though a group tag is set.
             EXPECT_EQ(QStringLiteral("QFrame{background-color: }"),
                       t.W<QFrame>("EmberTagColor")->styleSheet());
             // The stored number is the list index, not a number of days: 6 is the last choice,
             // whose text FormTextsAndFocusChain checks.
             EXPECT_EQ(6, t.W<QComboBox>("LoggingDays")->currentIndex());
         }},
        {"fade_and_alarm",
         {{"Options/FadeType", 1}, {"Options/RtpTimeOutAlarm", 3}},
         [](OptionsTest& t) {
             EXPECT_EQ(1, t.W<QComboBox>("editFadeType")->currentIndex());
             EXPECT_EQ(3, t.W<QComboBox>("rtp_alarm")->currentIndex());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, keys of the previous row would still be stored and could hide a missing
        // default.
        s()->clear();
        for (auto it = c.stored.begin(); it != c.stored.end(); ++it)
            s()->setValue(it.key(), it.value());
        Make().show();
        c.check(*this);
        // Destroys the dialog now, so the next row's Make() does not build its dialog beside one
        // that is still shown.
        options_.reset();
    }
}

TEST_F(OptionsTest, CredentialsAreShownInPlainText)
{
    WriteCredential(s(), "Options/eDefaultUser", "alice");
    WriteCredential(s(), "Options/eDefaultPassword", "secret");
    WriteCredential(s(), "Options/eDefaultOrvaUser", "orva");
    WriteCredential(s(), "Options/epbUser", "bob");
    WriteCredential(s(), "Upload/DIRA/user", "dira");
    Options& o = Make();
    o.show();
    EXPECT_EQ(QStringLiteral("alice"), W<QLineEdit>("User")->text());
    EXPECT_EQ(QStringLiteral("secret"), W<QLineEdit>("Password")->text());
    // text() returns the real characters whatever the echo mode, so the masking needs its own
    // check. This mode shows characters while they are typed and masks them afterwards.
    EXPECT_EQ(QLineEdit::PasswordEchoOnEdit, W<QLineEdit>("Password")->echoMode());
    EXPECT_EQ(QStringLiteral("orva"), W<QLineEdit>("orva_user")->text());
    EXPECT_EQ(QStringLiteral("bob"), W<QLineEdit>("pbuser")->text());
    EXPECT_EQ(QStringLiteral("dira"), W<QLineEdit>("DIRA_user")->text());
}

TEST_F(OptionsTest, SetCurrentTabAcceptsOnlyRemainingTabs)
{
    Options& o = Make();
    o.show();
    auto* tabs = W<QTabWidget>("tabWidget");
    EXPECT_EQ(0, tabs->currentIndex());
    // Valid indexes run from 0 to 4. Values on either side are ignored, not clamped: 5 leaves tab
    // 0 selected instead of jumping to the last one.
    o.SetCurrentTab(-1);
    EXPECT_EQ(0, tabs->currentIndex());
    o.SetCurrentTab(5);
    EXPECT_EQ(0, tabs->currentIndex());
    o.SetCurrentTab(2);
    EXPECT_EQ(QStringLiteral("tab_SIP"), tabs->currentWidget()->objectName());
    // RecordingTabIndex() is -1, so the SIP tab selected just before stays current.
    o.SetCurrentTab(o.RecordingTabIndex());
    EXPECT_EQ(2, tabs->currentIndex());

    // Setting the texts again must not bring back or add tabs, hence the count next to the two
    // texts.
    o.Retranslate();
    EXPECT_EQ(5, tabs->count());
    EXPECT_EQ(QStringLiteral("Ember+"), tabs->tabText(4));
    EXPECT_EQ(QStringLiteral("PelkMailbox"), W<QCheckBox>("AFT")->text());
}

TEST_F(OptionsTest, LanguageList)
{
    // The list is filled during construction, so this test needs no show().
    Make();
    auto* list = W<QComboBox>("LanguageSet");
    // The second entry depends on the machine's locale, so the expected text is built here by the
    // same rule instead of being fixed.
    const QString system = QLocale::system().nativeLanguageName();
    const QList<QPair<QString, int>> expected = {
        {"English", 31},
        {system.isEmpty() ? QStringLiteral("System Locale")
                          : QStringLiteral("System Locale (%1)").arg(system),
         0},
        {"Deutsch", 42},
        {QStringLiteral("Espa\u00f1ol"), 111},
        {QStringLiteral("Fran\u00e7ais"), 37},
        {"Italiano", 58},
        {"Nederlands", 30},
        {QStringLiteral("Portugu\u00eas"), 91},
    };
    // An assertion and not an expectation, because the loop indexes expected by the list's count.
    ASSERT_EQ(expected.size(), list->count());
    for (int i = 0; i < list->count(); ++i) {
        EXPECT_EQ(expected[i].first, list->itemText(i)) << i;
        EXPECT_EQ(expected[i].second, list->itemData(i).toInt()) << i;
    }
}

// A locale without a language name (LANG=C.UTF-8) shows no empty brackets.
TEST_F(OptionsTest, SystemLocaleEntryNamesTheLanguageOrNothing)
{
    EXPECT_EQ(Options::SystemLocaleEntry(QLocale::c()), QStringLiteral("System Locale"));
    // Passing the locale in lets both outcomes be tested on any machine, independent of its
    // language settings.
    EXPECT_EQ(Options::SystemLocaleEntry(QLocale(QLocale::German, QLocale::Germany)),
              QStringLiteral("System Locale (Deutsch)"));
}

TEST_F(OptionsTest, FormTextsAndFocusChain)
{
    Options& o = Make();
    // The form's size: the colour buttons of the Ember+ tag row take the width the row leaves.
    EXPECT_EQ(QSize(491, 661), o.size());
    EXPECT_TRUE(o.isSizeGripEnabled());
    EXPECT_EQ(QStringLiteral("Options"), o.windowTitle());
    EXPECT_TRUE(W<QPushButton>("OK")->isDefault());
    EXPECT_EQ(QStringLiteral("Ok"), W<QPushButton>("OK")->text());
    EXPECT_EQ(QStringLiteral("Microphone Fader  lock"), W<QCheckBox>("micsliderlock")->text());
    EXPECT_EQ(QStringLiteral("Indefinitly"), W<QComboBox>("LoggingDays")->itemText(6));
    EXPECT_TRUE(W<QLabel>("userLabel_2")->text().contains(QStringLiteral("color:#ff0000")));
    EXPECT_EQ(QStringLiteral("phonebook url"), W<QLineEdit>("pbURL")->accessibleName());
    EXPECT_EQ(QStringLiteral("phonebook url"), W<QLineEdit>("pbURL")->accessibleDescription());
    EXPECT_EQ(QLineEdit::Normal, W<QLineEdit>("orva_password")->echoMode());
    EXPECT_EQ(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText | Qt::ImhDigitsOnly,
              W<QLineEdit>("rtpportedit")->inputMethodHints());
    EXPECT_EQ(QStringList({"Last 5 Connected", "All"}),
              QStringList({W<QComboBox>("presencemax")->itemText(0),
                           W<QComboBox>("presencemax")->itemText(1)}));

    // The focus chain visits these in order (other widgets may sit between them).
    const QStringList order = {"OK",
                               "Cancel",
                               "pbURL",
                               "pbuser",
                               "User",
                               "extra_id_on",
                               "rtpportedit",
                               "presencemax",
                               "FTP",
                               "STORY_author",
                               "BackupData",
                               "rt_clock",
                               "emberastitle",
                               "organisation",
                               "AutoLoadPhonebook",
                               "tabWidget"};
    QWidget* w = W<QWidget>("OK");
    int next = 1;
    // The focus chain is a ring, so without the limit of 500 steps a missing name would keep the
    // loop running forever. next advances only when the awaited name turns up, and widgets in
    // between are passed over.
    for (int steps = 0; steps < 500 && next < order.size(); ++steps) {
        w = w->nextInFocusChain();
        if (w->objectName() == order[next])
            ++next;
    }
    EXPECT_EQ(order.size(), next) << "stopped before " << qPrintable(order.value(next));
}

TEST_F(OptionsTest, CredentialSlots)
{
    Options& o = Make();
    o.pbUrl = QStringLiteral("https://pb.example.org");
    o.pbUser = QStringLiteral("pbu");
    o.pbPassword = QStringLiteral("pbp");
    QString user = QStringLiteral("keep"), pw = QStringLiteral("keep");
    QString other = QStringLiteral("https://other.example.org");
    // A foreign address must leave the caller's strings untouched, so the phonebook login is not
    // handed to another server. An empty address or the configured one gets it.
    o.GetPhonebookCredentials(other, &user, &pw);
    EXPECT_EQ(QStringLiteral("keep"), user);
    EXPECT_EQ(QStringLiteral("keep"), pw);
    QString empty;
    o.GetPhonebookCredentials(empty, &user, &pw);
    EXPECT_EQ(QStringLiteral("pbu"), user);
    EXPECT_EQ(QStringLiteral("pbp"), pw);
    user.clear();
    o.GetPhonebookCredentials(o.pbUrl, &user, &pw);
    EXPECT_EQ(QStringLiteral("pbu"), user);

    o.ftpUser = QStringLiteral("ftpu");
    o.ftpPassword = QStringLiteral("ftpp");
    // An entry's own values win over the dialog's: the empty user is filled with "ftpu", while the
    // password, passed in scrambled, comes back unscrambled in place. Either pointer may be null,
    // and the other is still served.
    QString entryUser, entryPw = ScrambleCredential(QStringLiteral("entry-pw"));
    o.GetFTPUploadCredentials(&entryUser, &entryPw);
    EXPECT_EQ(QStringLiteral("ftpu"), entryUser);
    EXPECT_EQ(QStringLiteral("entry-pw"), entryPw);
    o.GetFTPUploadCredentials(nullptr, nullptr);
    QString onlyPw;
    o.GetFTPUploadCredentials(nullptr, &onlyPw);
    EXPECT_EQ(QStringLiteral("ftpp"), onlyPw);

    o.aftUser = "au";
    o.aftPassword = "ap";
    o.diraUser = "du";
    o.diraPassword = "dp";
    o.ftPassword = "fp";
    // user and pw still hold the phonebook values here. Unlike the FTP slot, these three overwrite
    // whatever the caller passes in.
    o.GetUploadCredentials(&user, &pw);
    EXPECT_EQ(QStringList({"au", "ap"}), QStringList({user, pw}));
    o.GetDIRAUploadCredentials(&user, &pw);
    EXPECT_EQ(QStringList({"du", "dp"}), QStringList({user, pw}));
    o.GetFTCredentials(&pw);
    EXPECT_EQ(QStringLiteral("fp"), pw);
}

TEST_F(OptionsTest, PhonebookSlotAnswersADirectConnection)
{
    Options& o = Make();
    o.pbUser = QStringLiteral("u");
    o.pbPassword = QStringLiteral("p");
    // As the phonebook window's signal reaches it: by name, directly, filling the caller's
    // strings before the call returns.
    QString url, user, pw;
    // The method name and argument types are matched as text at run time, so renaming the slot or
    // changing a parameter type still compiles and fails only here. url is empty, which the slot
    // answers with the stored login.
    ASSERT_TRUE(QMetaObject::invokeMethod(&o,
                                          "GetPhonebookCredentials",
                                          Qt::DirectConnection,
                                          Q_ARG(QString&, url),
                                          Q_ARG(QString*, &user),
                                          Q_ARG(QString*, &pw)));
    EXPECT_EQ(QStringLiteral("u"), user);
    EXPECT_EQ(QStringLiteral("p"), pw);
}

TEST_F(OptionsTest, ThreeDigitCredentialIsSavedAgain)
{
    const QByteArray k = CredentialScrambleKey().toBase64();
    const QByteArray plain("orvapw");
    QByteArray threeDigit;
    // Builds the older stored form by hand. Each byte is XORed with a character of the key's
    // Base64 text, starting at the position given by the text's length, here 6, and wrapping at
    // the key's end. The result is written as three decimal digits, so 7 becomes "007" and the six
    // letters give 18 digits.
    for (int i = 0; i < plain.size(); ++i)
        threeDigit += QByteArray::number(uint8_t(plain[i] ^ k[(plain.size() + i) % k.size()]))
                          .rightJustified(3, '0');
    s()->setValue("Options/eDefaultOrvaPassword", QString::fromLatin1(threeDigit));
    WriteCredential(s(), "Options/eDefaultUser", "alice");

    Options& o = Make();
    EXPECT_EQ(QStringLiteral("orvapw"), o.orvaPassword);
    EXPECT_TRUE(credentialResaveNeeded);
    QSettings reread(store_.fileName(), QSettings::IniFormat);
    const QString stored = reread.value("Options/eDefaultOrvaPassword").toString();
    // Construction alone must have rewritten the entry: the digits are gone, yet the new text
    // unscrambles to the same password. The user name, already in the current form, has to survive
    // that save.
    EXPECT_NE(QString::fromLatin1(threeDigit), stored);
    EXPECT_EQ(QStringLiteral("orvapw"), UnscrambleCredential(stored));
    EXPECT_EQ(QStringLiteral("alice"), ReadCredential(&reread, "Options/eDefaultUser"));
    EXPECT_EQ(0600, FileMode(store_.fileName()));
}

// The migrated file, read by other programs: python's configparser and the independent
// implementation of the stored form.
TEST_F(OptionsTest, MigratedCredentialsReadBackOutsideTheProgram)
{
    // These are the old key names holding plain text; constructing the dialog is what converts
    // them.
    s()->setValue("Options/DefaultUser", "alice");
    s()->setValue("Options/DefaultPassword", QStringLiteral("p\u00e4ss w"));
    s()->setValue("Upload/user", "carol");
    s()->setValue("Upload/password", "cpw");
    s()->setValue("Options/pbUser", "bob");
    s()->setValue("Options/pbPassword", "bpw");
    Make();
    EXPECT_EQ(0600, FileMode(store_.fileName()));

    const QString python = FindPython3();
    ASSERT_FALSE(python.isEmpty()) << MissingPeer("python3");
    // Prints the two sections as JSON, the quotes QSettings puts around some values removed.
    const QString script =
        QStringLiteral("import configparser, json, sys\n"
                       "cp = configparser.ConfigParser(interpolation=None)\n"
                       "cp.optionxform = str\n"
                       "cp.read(sys.argv[1], encoding='utf-8')\n"
                       "print(json.dumps({s: {k: v.strip('\"') for k, v in cp[s].items()}\n"
                       "                  for s in ('Options', 'Upload') if s in cp}))\n");
    QProcess p;
    p.start(python, {QStringLiteral("-c"), script, store_.fileName()});
    ASSERT_TRUE(p.waitForFinished(-1));
    ASSERT_EQ(0, p.exitCode()) << p.readAllStandardError().constData();
    const QJsonObject doc = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    const QJsonObject opt = doc.value("Options").toObject();
    const QJsonObject upl = doc.value("Upload").toObject();
    // keys() is sorted, so the lists are in alphabetical order. An exact match also proves that
    // the plain-text keys were removed and nothing else was added to these sections.
    EXPECT_EQ(QStringList({"eDefaultPassword", "eDefaultUser", "epbPassword", "epbUser"}),
              opt.keys());
    EXPECT_EQ(QStringList({"epassword", "euser"}), upl.keys());

    const QList<QPair<QString, QByteArray>> expected = {
        {opt.value("eDefaultUser").toString(), "alice"},
        {opt.value("eDefaultPassword").toString(), QStringLiteral("p\u00e4ss w").toUtf8()},
        {upl.value("euser").toString(), "carol"},
        {upl.value("epassword").toString(), "cpw"},
        {opt.value("epbUser").toString(), "bob"},
        {opt.value("epbPassword").toString(), "bpw"},
    };
    // The bytes are compared as hex, so the console's text encoding plays no part: "alice" must
    // come back as 616c696365, and the umlaut counts as the two bytes c3a4.
    for (const auto& [stored, plainText] : expected) {
        QProcess layout;
        // SCRAMBLED_LAYOUT_PY has to expand to a string literal, as QStringLiteral accepts nothing
        // else. The script gets the key as Base64 on its command line and so shares no state with
        // this process.
        layout.start(python,
                     {QStringLiteral(SCRAMBLED_LAYOUT_PY),
                      QStringLiteral("unscramble"),
                      QString::fromLatin1(CredentialScrambleKey().toBase64()),
                      stored});
        ASSERT_TRUE(layout.waitForFinished(-1));
        EXPECT_EQ(0, layout.exitCode()) << qPrintable(stored);
        EXPECT_EQ(plainText.toHex(), layout.readAllStandardOutput().trimmed())
            << qPrintable(stored);
    }
}

}  // namespace

}  // namespace options_test
