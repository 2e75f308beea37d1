// Every window as the program shows it - its style sheets, fonts, theme and language, on a real X
// server - at its form's size, in English and in each of the six languages (and in German and
// Dutch with the theme that follows the desktop, whose sheet differs), in each form a window takes
// (the station editor's protocols, the offer to call a station whose format cannot be sent, the
// story dialog's tabs): each label, button, check box, combo and column head shows its whole text
// and lies inside the window (window_texts.h), and no text the window shows is still its English
// one, unless it has no letters, comes from outside (a station's name) or is one the language's
// glossary keeps as it is ("[same]"), and no two buttons, labels or menu entries share an "&"
// accelerator that do not in English. The settings dialog and the
// station editor also keep their rectangles over restarts, whatever rectangle was stored.
// With ORVACAST_SHOTS_DIR set, each checked window is also saved there as
// lang-<window>-<language>.png for a person to look at.
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <tuple>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSet>
#include <QSettings>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include "addstation.h"
#include "appcore.h"
#include "asktocall.h"
#include "callwarning.h"
#include "chooseaudioio.h"
#include "choosename.h"
#include "choosestation.h"
#include "clivelib.h"
#include "clivelib_call.h"
#include "edit.h"
#include "ftransfer.h"
#include "livewindow.h"
#include "mainwindow.h"
#include "micpopup.h"
#include "options.h"
#include "stationpincode.h"
#include "stationprofile.h"
#include "theme.h"
#include "uploadaft.h"
#include "uploaddira.h"
#include "uploadft.h"
#include "uploadmaterial.h"
#include "window_texts.h"
#include "windowhelpers.h"
#include "xplatform.h"

namespace window_texts_test {

namespace {

struct Language {
    const char* name;
    int id;                 // QLocale::Language, as stored in "Options/LanguageSet"
    int theme;              // "Options/ThemeStyle": 1 dark (the default), -1 following the desktop
    const char* catalogue;  // the catalogue's language; empty for English
};

void PrintTo(const Language& language, std::ostream* out)
{
    *out << language.name;
}

// Texts no catalogue holds: what the fixtures bring in from outside (station, file and server
// names), the program's and the codecs' names from their tables, protocol terms, the languages'
// own names in the language list, Qt's "OK" and Italian "&No", and the key names of shortcut
// tooltips, which Qt's catalogues leave as they are in some languages. They are taken out of a
// text in this order ("SC-RTP" before "RTP").
const char* const kNames[] = {"Studio Helsinki",
                              "studio-helsinki",
                              "Interview Helsinki",
                              "studio.example.org",
                              "/home/reporter/orvacast-backup.zip",
                              "Echo server",
                              "ORVACAST VK",
                              "ORVACAST Varnok V",
                              "English",
                              "Deutsch",
                              "Español",
                              "Français",
                              "Italiano",
                              "Nederlands",
                              "Português",
                              "OK",
                              "SC-RTP",
                              "RTP",
                              "SHOUTcast",
                              "Icecast",
                              "AAC-ELDV2",
                              "AAC-ELD",
                              "AAC-HEv2",
                              "AAC-HE",
                              "AAC-LC",
                              "AAC-LD",
                              "G711-A",
                              "G711-u",
                              "G722",
                              "Linear 16 bit",
                              "Linear 24 bit",
                              "MP2",
                              "Opus Audio",
                              "Opus Low delay",
                              "Opus Voice",
                              "ULCC-24",
                              "ULCC-s",
                              "ULCC",
                              "WAVE",
                              "LAN",
                              "&No",
                              "Ctrl",
                              "Shift",
                              "Space",
                              "Home",
                              "End"};

// Technical notations: the frames list ("2 Rb=263872 p/s=20").
const QRegularExpression kNotation(QStringLiteral("^\\d+ Rb=\\d+ p/s=\\d+$"));

// The "[same]" list of a language's glossary: source texts kept as in English.
QSet<QString> SameAsEnglish(const QString& language)
{
    QSet<QString> same;
    QFile file(QStringLiteral(ORVACAST_TRANSLATIONS_DIR "/glossary_%1.txt").arg(language));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return same;
    QTextStream in(&file);
    in.setCodec("UTF-8");
    bool inSame = false;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char('#')))
            continue;
        if (line.trimmed().startsWith(QLatin1Char('[')) && line.trimmed().endsWith(']')) {
            inSame = line.trimmed() == QLatin1String("[same]");
            continue;
        }
        if (inSame)
            same.insert(line);
    }
    return same;
}

// Places whose texts come from outside: the network interfaces' names (after "Default").
const QRegularExpression kOutsidePlaces(QStringLiteral("nic_combo:item[1-9]"));

// Whether text may stay as in English: no word (a letter alone is a pictogram: "x[/].."), only
// names, or in "[same]".
bool MayStayEnglish(const QString& key, const QString& text, const QSet<QString>& same)
{
    if (kOutsidePlaces.match(key).hasMatch() || same.contains(text) ||
        same.contains(QString(text).remove(QLatin1Char('&'))) || kNotation.match(text).hasMatch())
        return true;
    QString rest = text;
    for (const char* name : kNames)
        rest.remove(QString::fromUtf8(name));
    return !rest.contains(QRegularExpression(QStringLiteral("[[:alpha:]]{2}")));
}

// The texts each window showed in English, by window; the English case of every test runs
// before the others.
std::map<QString, window_texts::KeyedTexts>& EnglishTexts()
{
    static std::map<QString, window_texts::KeyedTexts> texts;
    return texts;
}

// The places sharing an accelerator in English, by window: a translation adds none.
std::map<QString, QStringList>& EnglishClashes()
{
    static std::map<QString, QStringList> clashes;
    return clashes;
}

void Settle()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QTest::qWait(10);
    }
}

// In English, remembers the texts of the window; in another language, fails on each text that
// is the same text at the same place in English and may not stay so.
void ExpectTranslated(QWidget* window, const QString& name, const Language& language)
{
    const window_texts::KeyedTexts texts = window_texts::ShownTexts(window);
    const QStringList clashes = window_texts::AcceleratorClashes(window);
    if (*language.catalogue == 0) {
        EnglishTexts()[name] = texts;
        EnglishClashes()[name] = clashes;
        return;
    }
    QStringList added;
    for (const QString& clash : clashes)
        if (!EnglishClashes()[name].contains(clash))
            added << clash;
    EXPECT_TRUE(added.isEmpty()) << name.toStdString() << " (" << language.name
                                 << ") shares accelerators English does not:\n  "
                                 << added.join(QStringLiteral("\n  ")).toStdString();
    const auto english = EnglishTexts().find(name);
    ASSERT_NE(english, EnglishTexts().end()) << name.toStdString() << ": run with English first";
    QMap<QString, QString> before;
    for (const auto& [key, text] : english->second)
        before.insert(key, text);
    const QSet<QString> same = SameAsEnglish(QLatin1String(language.catalogue));
    QStringList untranslated;
    for (const auto& [key, text] : texts)
        if (before.value(key) == text && !MayStayEnglish(key, text, same))
            untranslated << QStringLiteral("%1: \"%2\"")
                                .arg(
                                    key,
                                    QString(text).replace(QLatin1Char('\n'), QLatin1String("\\n")));
    EXPECT_TRUE(untranslated.isEmpty())
        << name.toStdString() << " (" << language.name << ") shows English:\n  "
        << untranslated.join(QStringLiteral("\n  ")).toStdString();
}

enum Checks { kFit = 1, kTranslated = 2 };

// Shows window, waits for it and checks its texts; saves a picture when asked to. A window whose
// texts the test itself wrote is not checked for translation.
void ExpectWholeTexts(QWidget* window,
                      const QString& name,
                      const Language& language,
                      int checks = kFit | kTranslated)
{
    if (!window->isVisible())
        window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window)) << name.toStdString();
    Settle();
    const QString folder = qEnvironmentVariable("ORVACAST_SHOTS_DIR");
    if (!folder.isEmpty() && QDir().mkpath(folder))
        window->grab().save(
            QStringLiteral("%1/lang-%2-%3.png").arg(folder, name, QLatin1String(language.name)));
    const QStringList cut = (checks & kFit) != 0 ? window_texts::CutTexts(window) : QStringList();
    EXPECT_TRUE(cut.isEmpty()) << name.toStdString() << " (" << language.name << ", "
                               << window->width() << "x" << window->height() << "):\n  "
                               << cut.join(QStringLiteral("\n  ")).toStdString();
    if ((checks & kTranslated) != 0)
        ExpectTranslated(window, name, language);
}

// A fresh profile in the given language and theme, the program's start-up look, and the main
// window shown and started.
std::unique_ptr<MainWindow> StartMainWindow(int language, int theme)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Halvorn"));
    QCoreApplication::setApplicationName(QStringLiteral("Orvacast-VK"));
    InstallLocation = kInstallDefault;
    {
        QSettings settings;
        settings.clear();
        settings.setValue(QStringLiteral("Options/LanguageSet"), language);
        settings.setValue(QStringLiteral("Options/ThemeStyle"), theme);
    }
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("fusion")));
    qApp->setStyleSheet(QStringLiteral("QWidget { font-family:\"Neo Sans\"; }"));
    currentTheme = kThemeNone;  // the main window applies the stored theme again
    // A call window made in another language is not made again: a fresh notifier.
    DestroyGlobalXplatform();
    CreateGlobalXplatform();
    auto window = std::make_unique<MainWindow>();
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    for (int i = 0; i < 200 && window->StartupPending; ++i)
        QTest::qWait(10);
    EXPECT_FALSE(window->StartupPending);
    return window;
}

class WindowTexts : public testing::TestWithParam<Language> {
protected:
    void SetUp() override
    {
        window = StartMainWindow(GetParam().id, GetParam().theme);
        ASSERT_FALSE(window->StartupPending);
    }
    void TearDown() override
    {
        SetMessageBoxHook({});
        window.reset();
    }
    const Language& Lang() const { return GetParam(); }

    std::unique_ptr<MainWindow> window;
};

TEST_P(WindowTexts, MainWindowWithAnIncomingCall)
{
    EXPECT_EQ(window->size(), QSize(320, 480));
    // The form's fixed sizes hold under the theme's button rules.
    const struct {
        const char* name;
        QSize size;
    } fixed[] = {{"HeadPhoneButton", {30, 28}},
                 {"CueButton", {50, 28}},
                 {"About", {75, 100}},
                 {"MicButton", {77, 77}},
                 {"_LED", {10, 10}},
                 {"DisplayAntenna", {22, 18}}};
    for (const auto& f : fixed) {
        auto* w = window->liveWindow->findChild<QWidget*>(QLatin1String(f.name));
        ASSERT_NE(w, nullptr) << f.name;
        EXPECT_EQ(w->size(), f.size) << f.name;
    }
    ExpectWholeTexts(window.get(), QStringLiteral("mainwindow"), Lang());
    // The caller's name in the station display, with and without the prefix, and in the call
    // window.
    window->liveWindow->UpdateCall(QStringLiteral("studio-helsinki"), kCodeIncomingCall);
    ExpectWholeTexts(window.get(), QStringLiteral("incoming-call-display"), Lang());
    xplatform::Instance()->Notify(1, QStringLiteral("studio-helsinki"), 34);
    QWidget* call = xplatform::Instance()->CallWindow();
    ASSERT_NE(call, nullptr);
    ExpectWholeTexts(call, QStringLiteral("incoming-call-window"), Lang());
    xplatform::Instance()->Notify(0, QString(), 34);
}

TEST_P(WindowTexts, MicrophonePopup)
{
    MicPopup* popup = window->liveWindow->micPopup;
    popup->show();
    EXPECT_EQ(popup->width(), 140);
    EXPECT_GE(popup->height(), 270);
    EXPECT_LE(popup->height(), 295);
    ExpectWholeTexts(popup, QStringLiteral("micpopup"), Lang());
    popup->hide();
}

TEST_P(WindowTexts, SettingsDialogEachTab)
{
    window->ShowOptions(0);
    Options* options = window->options;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(options));
    Settle();
    EXPECT_EQ(options->size(), QSize(491, 661));
    auto* tabs = options->findChild<QTabWidget*>(QStringLiteral("tabWidget"));
    ASSERT_EQ(tabs->count(), 5);
    for (int i = 0; i < tabs->count(); ++i) {
        options->SetCurrentTab(i);
        ExpectWholeTexts(options, QStringLiteral("options-%1").arg(i), Lang());
        EXPECT_EQ(options->size(), QSize(491, 661)) << "tab " << i;
    }
    options->hide();
}

// The station editor shows other rows for each protocol (the user row with its "Default" box
// for SIP and Icecast only, the stream rows for the streaming servers): every form it takes.
TEST_P(WindowTexts, StationEditorInEachProtocolsForm)
{
    const struct {
        const char* form;
        int32_t protocol;
        int32_t codec;
        bool defaultUser;
    } forms[] = {{"mp2", kProtocolRtp, kCodecMp2, false},
                 {"sc-rtp", kProtocolScRtp, kCodecOpusAudio, false},
                 {"sip", kProtocolSip, kCodecG722, false},
                 {"sip-default-user", kProtocolSip, kCodecG722, true},
                 {"sip-follow-caller", kProtocolSip, kCodecFollowCaller, false},
                 {"multicast-receiver", kProtocolMulticastReceiver, kCodecNone, false},
                 {"multicast-source", kProtocolMulticastSource, kCodecMp2, false},
                 {"shoutcast", kProtocolShoutcast, kCodecAacLc, false},
                 {"icecast", kProtocolIcecast, kCodecAacLc, false}};
    addstation* editor = window->stationEditor;
    if (editor == nullptr) {
        window->AddStation();
        editor = window->stationEditor;
    }
    ASSERT_NE(editor, nullptr);
    for (const auto& f : forms) {
        SCOPED_TRACE(f.form);
        StationProfile station;
        ClearStationProfile(&station, 0);
        CopyBoundedString(station.name, "Studio Helsinki");
        CopyBoundedString(station.server, "studio.example.org:5004");
        station.protocol = f.protocol;
        station.codec = f.codec;
        station.channels = 2;
        station.sampleRate = 48000;
        station.bitrate = 256000;
        station.frames = 1;
        station.jitterBuffer = 100;
        editor->ShowEdit(station, 0, 0);
        // Checked, the box writes the default account into the user field and hides the
        // password row.
        auto* useDefault = editor->findChild<QCheckBox*>(QStringLiteral("UseDefaultUser"));
        ASSERT_NE(useDefault, nullptr);
        useDefault->setChecked(f.defaultUser);
        ExpectWholeTexts(editor, QStringLiteral("station-editor-%1").arg(f.form), Lang());
    }
    auto* frames = editor->findChild<QComboBox*>(QStringLiteral("frames"));
    ASSERT_NE(frames, nullptr);
    EXPECT_GT(frames->count(), 1);
    editor->hide();
}

// A long failure text: wrapped inside the box, beside the icon, not pushed to its right half.
TEST_P(WindowTexts, LongMessageBox)
{
    QMessageBox box(QMessageBox::Critical,
                    QStringLiteral("Stream"),
                    QStringLiteral("The stream to the server failed: the server closed the "
                                   "connection while the program was sending. Nothing is on air "
                                   "any more; check the server and connect again."),
                    QMessageBox::NoButton,
                    window.get());
    PrepareMessageBox(&box);
    box.show();
    ExpectWholeTexts(&box, QStringLiteral("message-box-long"), Lang(), kFit);
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    EXPECT_LT(label->mapTo(&box, QPoint(0, 0)).x(), box.width() / 4);
    EXPECT_LE(box.width(), 600);
}

// The other windows a user opens from the menus and from a station link.
TEST_P(WindowTexts, OtherWindows)
{
    window->AskToCall(QStringLiteral("Studio Helsinki"));
    ExpectWholeTexts(window->askToCall, QStringLiteral("ask-to-call"), Lang());
    window->askToCall->hide();
    // A link to a station whose format this program cannot send: the offer says so below.
    window->newURL(
        QStringLiteral("orva:studio.example.org?Name=Studio Helsinki&Protocol=34&Codec=27"));
    ASSERT_NE(window->askToCall, nullptr);
    ExpectWholeTexts(window->askToCall, QStringLiteral("ask-to-call-unsendable"), Lang());
    window->askToCall->hide();
    // Offered again for a station it can send, the box has its form's height again.
    ASSERT_NE(window->chooseStation, nullptr);
    window->chooseStation->currentProfile.codec = kCodecG722;
    window->AskToCall(QStringLiteral("Studio Helsinki"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window->askToCall));
    EXPECT_EQ(window->askToCall->size(), QSize(403, 144));
    window->askToCall->hide();
    window->HideChooseStation();
    window->ShowAboutWindow();
    ExpectWholeTexts(window->aboutWindow, QStringLiteral("about"), Lang());
    window->ShowLiveWindow();
    window->ChooseStations();
    ExpectWholeTexts(window->chooseStation, QStringLiteral("phonebook"), Lang());
    window->HideChooseStation();
    window->PhonebookFromInternetMenu();
    ASSERT_NE(window->urlDialog, nullptr);
    ExpectWholeTexts(window->urlDialog, QStringLiteral("phonebook-url"), Lang());
    window->urlDialog->hide();
    window->SelectAudioIO();
    ASSERT_NE(window->audioIODialog, nullptr);
    ExpectWholeTexts(window->audioIODialog, QStringLiteral("audio-io"), Lang());
    window->audioIODialog->hide();
    ASSERT_NE(window->updateDialog, nullptr);
    ExpectWholeTexts(window->updateDialog, QStringLiteral("update"), Lang());
    window->updateDialog->hide();
    ChooseName name(window.get(), QStringLiteral("Interview Helsinki"), QStringLiteral("record"));
    name.SetStatusText(LiveWindow::tr("Choose a name for your new recordings."));
    ExpectWholeTexts(&name, QStringLiteral("record-name"), Lang());
    stationpincode pin(window.get());
    pin.SetStation(QStringLiteral("Studio Helsinki"));
    ExpectWholeTexts(&pin, QStringLiteral("station-pin"), Lang());
}

// The main window's boxes, with the standard buttons Qt's own catalogue translates.
TEST_P(WindowTexts, MessageBoxes)
{
    QString boxName;
    SetMessageBoxHook([&](QMessageBox* box) {
        ExpectWholeTexts(box, boxName, Lang());
        box->hide();
        return int(QMessageBox::No);
    });
    boxName = QStringLiteral("box-phonebook-loaded");
    window->PhonebookFromInternetOk();
    boxName = QStringLiteral("box-recording-folder-error");
    window->DefaultRecordingFolderError(QStringLiteral("/home/reporter/orvacast-backup.zip"));
    if (window->options != nullptr)
        window->options->hide();
    boxName = QStringLiteral("box-restore-question");
    window->doRestoreData(QStringLiteral("/home/reporter/orvacast-backup.zip"));
    // The live window's: closing while on the air, a stream the server ended.
    ASSERT_NE(liveLib, nullptr);
    liveLib->callState = kStateConnected;
    liveLib->micLive = true;
    boxName = QStringLiteral("box-button-guard");
    window->liveWindow->ConfirmClose();
    liveLib->micLive = false;
    liveLib->callState = kStateIdle;
    boxName = QStringLiteral("box-stream-failed");
    window->liveWindow->UpdateCall(
        liveLib->StreamFailureText(-14, QStringLiteral("Studio Helsinki")), kCodeStreamFailed);
    boxName = QStringLiteral("box-media-port-taken");
    liveLib->probePort = 5004;
    window->liveWindow->UpdateCall(liveLib->MediaPortTakenText(), kCodeMediaPortTaken);
}

// The audio editor and the FTP upload it opens. The editor's form is being laid out anew (its
// zoom buttons leave the window at its form's size in every language): its texts are checked
// for translation only.
TEST_P(WindowTexts, AudioEditorAndUpload)
{
    window->AddEditor();
    ASSERT_NE(window->audioEditor, nullptr);
    ExpectWholeTexts(window->audioEditor, QStringLiteral("audio-editor"), Lang(), kTranslated);
    window->audioEditor->hide();
    ASSERT_NE(window->options, nullptr);
    window->options->ftpOn = true;
    window->ShowFTP();
    ASSERT_NE(window->ftpUpload, nullptr);
    ExpectWholeTexts(window->ftpUpload, QStringLiteral("ftp-upload"), Lang());
    window->ftpUpload->hide();
}

// The newsroom upload dialogs and the story dialog, with no server to answer them.
TEST_P(WindowTexts, NewsroomAndStoryDialogs)
{
    SetMessageBoxHook([](QMessageBox*) { return int(QMessageBox::Ok); });
    QSettings settings;
    settings.setValue(QLatin1String(kFtHostSetting), QStringLiteral("127.0.0.1:9"));
    QTemporaryDir scratch;
    UploadTransferFolder transfer(scratch.path());
    const QString nobody = QStringLiteral("http://127.0.0.1:9/api");
    {
        uploadAFT aft(nobody, &transfer, nullptr, &settings, window.get());
        ExpectWholeTexts(&aft, QStringLiteral("aft-upload"), Lang());
    }
    {
        uploadDIRA dira(nobody, &transfer, nullptr, &settings, window.get());
        ExpectWholeTexts(&dira, QStringLiteral("dira-upload"), Lang());
    }
    std::unique_ptr<uploadFT> story(
        MakeStoryUploadDialog(window.get(),
                              nullptr,
                              {},
                              scratch.path(),
                              QStringLiteral("5b0c1f2e-9a8d-4e7c-b6a5-3f2e1d0c9b8a")));
    ExpectWholeTexts(story.get(), QStringLiteral("story-upload"), Lang());
    auto* tabs = story->findChild<QTabWidget*>(QStringLiteral("tabWidget"));
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentIndex(1);
    ExpectWholeTexts(story.get(), QStringLiteral("story-upload-history"), Lang());
}

INSTANTIATE_TEST_SUITE_P(Languages,
                         WindowTexts,
                         testing::Values(Language{"en", 31, 1, ""},
                                         Language{"de", 42, 1, "de"},
                                         Language{"fr", 37, 1, "fr"},
                                         Language{"es", 111, 1, "es"},
                                         Language{"it", 58, 1, "it"},
                                         Language{"nl", 30, 1, "nl"},
                                         Language{"pt", 91, 1, "pt"},
                                         Language{"de_desktop_theme", 42, -1, "de"},
                                         Language{"nl_desktop_theme", 30, -1, "nl"}),
                         [](const testing::TestParamInfo<Language>& param) {
                             return std::string(param.param.name);
                         });

// The theme that follows the desktop chosen while the station editor shows its user row: the new
// sheet's button rules do not cut the "Default" box beside the user field.
TEST(ThemeChange, StationEditorKeepsItsTextsWhole)
{
    std::unique_ptr<MainWindow> w = StartMainWindow(30, 1);
    w->AddStation();
    addstation* editor = w->stationEditor;
    ASSERT_NE(editor, nullptr);
    StationProfile station;
    ClearStationProfile(&station, 0);
    CopyBoundedString(station.name, "Studio Helsinki");
    CopyBoundedString(station.server, "studio.example.org");
    station.protocol = kProtocolIcecast;
    station.codec = kCodecAacLc;
    editor->ShowEdit(station, 0, 0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor));
    w->nightMode(-1);
    Settle();
    const QStringList cut = window_texts::CutTexts(editor);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral("\n  ")).toStdString();
}

// The windows a user may keep open while changing the language: opened, then their texts by
// window, read as they stand.
void OpenKeptWindows(MainWindow* w)
{
    w->ShowOptions(0);
    w->AddStation();
    w->ChooseStations();
    w->SelectAudioIO();
    w->ShowAboutWindow();
    w->AskToCall(QStringLiteral("Studio Helsinki"));
    w->AddEditor();
    w->options->ftpOn = true;
    w->ShowFTP();
    w->liveWindow->micPopup->show();
    Settle();
}

std::map<QString, window_texts::KeyedTexts> KeptWindowTexts(MainWindow* w)
{
    std::map<QString, window_texts::KeyedTexts> texts;
    texts[QStringLiteral("main")] = window_texts::ShownTexts(w);
    auto* tabs = w->options->findChild<QTabWidget*>(QStringLiteral("tabWidget"));
    for (int i = 0; i < tabs->count(); ++i) {
        w->options->SetCurrentTab(i);
        texts[QStringLiteral("options-%1").arg(i)] = window_texts::ShownTexts(w->options);
    }
    const std::pair<const char*, QWidget*> windows[] = {{"station-editor", w->stationEditor},
                                                        {"phonebook", w->chooseStation},
                                                        {"audio-io", w->audioIODialog},
                                                        {"update", w->updateDialog},
                                                        {"about", w->aboutWindow},
                                                        {"ask-to-call", w->askToCall},
                                                        {"audio-editor", w->audioEditor},
                                                        {"ftp-upload", w->ftpUpload},
                                                        {"micpopup", w->liveWindow->micPopup}};
    for (const auto& [name, window] : windows)
        if (window != nullptr)
            texts[QLatin1String(name)] = window_texts::ShownTexts(window);
    return texts;
}

// A language chosen while the windows are open: each shows at once what it shows when the
// program starts in that language.
TEST(LanguageChange, OpenWindowsShowWhatAStartInTheLanguageShows)
{
    std::map<QString, window_texts::KeyedTexts> started;
    {
        std::unique_ptr<MainWindow> w = StartMainWindow(42, 1);
        OpenKeptWindows(w.get());
        started = KeptWindowTexts(w.get());
    }
    std::unique_ptr<MainWindow> w = StartMainWindow(31, 1);
    OpenKeptWindows(w.get());
    w->options->languageSet = 42;
    w->ApplyOptions();
    Settle();
    const std::map<QString, window_texts::KeyedTexts> changed = KeptWindowTexts(w.get());
    ASSERT_EQ(changed.size(), started.size());
    for (const auto& [name, texts] : started) {
        QMap<QString, QString> now;
        for (const auto& [key, text] : changed.at(name))
            now.insert(key, text);
        QStringList stale;
        for (const auto& [key, text] : texts)
            if (now.value(key) != text)
                stale << QStringLiteral("%1: \"%2\", started: \"%3\"")
                             .arg(key, now.value(key), text)
                             .replace(QLatin1Char('\n'), QLatin1String("\\n"));
        EXPECT_TRUE(stale.isEmpty())
            << name.toStdString() << ":\n  " << stale.join(QStringLiteral("\n  ")).toStdString();
    }
}

// A dialog's rectangle over restarts: whatever was stored, the dialog opens on the screen at no
// less than its form's size, and what it stores opens again at the same place and size.
struct StoredRect {
    const char* name;
    QVariant stored;  // invalid: nothing stored
};

struct Dialog {
    const char* name;
    const char* key;
    QSize size;  // the form's
    std::function<std::unique_ptr<QWidget>(QWidget* parent)> make;
};

const Dialog kDialogs[] = {
    {"options",
     "Geometry/Options",
     {491, 661},
     [](QWidget* parent) { return std::make_unique<Options>(parent); }},
    {"station_editor",
     "Geometry/EditStation",
     {450, 537},
     [](QWidget* parent) { return std::make_unique<addstation>(parent); }},
};

class DialogGeometry : public testing::TestWithParam<std::tuple<Dialog, StoredRect>> {
protected:
    void SetUp() override
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Halvorn"));
        QCoreApplication::setApplicationName(QStringLiteral("Orvacast-VK"));
        InstallLocation = kInstallDefault;
        QSettings().clear();
        if (Stored().isValid())
            QSettings().setValue(QLatin1String(Kind().key), Stored());
        QSettings().sync();
        store = std::make_unique<QSettings>();
        SettingsStore = store.get();
        parent.setGeometry(0, 0, 320, 480);
    }
    void TearDown() override { SettingsStore = nullptr; }
    const Dialog& Kind() const { return std::get<0>(GetParam()); }
    QVariant Stored() const { return std::get<1>(GetParam()).stored; }

    // Opens a new dialog (a start of the program), hides it (which stores its rectangle) and
    // returns the rectangle it showed.
    QRect OpenAndClose()
    {
        std::unique_ptr<QWidget> dialog = Kind().make(&parent);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        Settle();
        const QRect shown = dialog->geometry();
        dialog->hide();
        return shown;
    }

    std::unique_ptr<QSettings> store;
    QWidget parent;
};

TEST_P(DialogGeometry, OpensOnScreenAndKeepsItsRectangleOverRestarts)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect first = OpenAndClose();
    EXPECT_TRUE(screen.contains(first))
        << first.x() << "," << first.y() << " " << first.width() << "x" << first.height();
    EXPECT_GE(first.width(), Kind().size.width());
    EXPECT_GE(first.height(), Kind().size.height());
    for (int start = 2; start <= 3; ++start)
        EXPECT_EQ(OpenAndClose(), first) << "start " << start;
    if (!Stored().isValid()) {
        EXPECT_EQ(first.size(), Kind().size);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Stored,
    DialogGeometry,
    testing::Combine(testing::ValuesIn(kDialogs),
                     testing::Values(StoredRect{"none", QVariant()},
                                     StoredRect{"offscreen", QRect(5000, 5000, 491, 661)},
                                     StoredRect{"empty", QRect(100, 100, 0, 0)},
                                     StoredRect{"larger_than_screen", QRect(0, 0, 4000, 3000)},
                                     StoredRect{"above_the_top", QRect(200, 5, 491, 661)},
                                     StoredRect{"not_a_rectangle", QStringLiteral("garbage")})),
    [](const testing::TestParamInfo<std::tuple<Dialog, StoredRect>>& param) {
        return std::string(std::get<0>(param.param).name) + "_" + std::get<1>(param.param).name;
    });

}  // namespace

}  // namespace window_texts_test
