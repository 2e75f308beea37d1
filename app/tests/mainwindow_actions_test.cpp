// The main window's menus and slots offscreen: what the menus show at each moment of the start,
// the settings pushed into CLiveLib and the windows, the language change, the own presence, the
// phonebook URL load, the ask-to-call dialog, the recording-folder box, the FTP upload and the
// backup boxes, with stand-ins and with the real backup. Boxes are answered through the
// message-box hook; the engine calls are recorded.
#include <atomic>
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include "appcore.h"
#include "asktocall.h"
#include "chooseaudioio.h"
#include "choosename.h"
#include "choosestation.h"
#include "clivelib.h"
#include "livewindow.h"
#include "loopback_server.h"
#include "mainwindow.h"
#include "options.h"
#include "recording_engine.h"
#include "ui_chooseaudioio.h"
#include "ui_livewindow.h"
#include "ui_mainwindow.h"
#include "upload.h"
#include "windowhelpers.h"

namespace mainwindow_actions_test {

namespace {

// A live window that counts what the main window asks of it.
class CountingLiveWindow : public LiveWindow {
public:
    using LiveWindow::LiveWindow;
    // Counts the request and then still runs the real translation, so one object serves the tests
    // that count calls and leaves the window's own texts as the program would set them.
    void Retranslate() override
    {
        ++retranslations;
        LiveWindow::Retranslate();
    }
    // The base is not called: a request to connect ends here as an entry in connects, and no call
    // is set up. The flag is kept in order, so a test can tell one request from two.
    void StartStopMicConnect(bool on) override { connects.push_back(on); }
    int retranslations = 0;
    std::vector<bool> connects;
};

}  // namespace

// Stand-ins for windows whose classes join later, with the members the main window reaches by
// name.
class StandInWindow : public QWidget {
    Q_OBJECT

public:
    // A top-level window, as the dialogs it stands in for.
    explicit StandInWindow(QWidget* parent) : QWidget(parent, Qt::Window) {}
    // Retranslate and UpdateTexts share this counter. A window reached through both slots for one
    // language change would read 2, which the language test, expecting 1, would catch.
    int retranslations = 0;
    // One text per slot call in the order of arrival, the slot's name and then its argument. A
    // bool prints as a number, so a failed load reads "RememberUrl 1" and a good one "RememberUrl
    // 0".
    QStringList calls;

signals:
    // The main window sees this class only as a QWidget, so it must find signals and slots by
    // their signature text at run time. A changed name or parameter type here would still compile,
    // and the connection would simply be missing.
    void NewURL(QString url);
    void hideme();
    // The receiver answers by writing through the two pointers, which point at the sender's local
    // strings. That works only over a direct connection; a queued one would run after those
    // strings may be gone.
    void GetUploadCredentials(QString* user, QString* pw);

public slots:
    void Retranslate() { ++retranslations; }
    void UpdateTexts() { ++retranslations; }
    // This is the one slot here that shows the window itself. init leaves the visibility alone, so
    // the upload test can tell a mere refresh from a show ordered by the main window.
    void ShowWithUrl(QString url)
    {
        calls << QStringLiteral("ShowWithUrl ") + url;
        show();
    }
    // The flag says that the load failed, the same sense as the loader's return value: true means
    // no phonebook was loaded.
    void RememberUrl(bool failed) { calls << QStringLiteral("RememberUrl %1").arg(failed); }
    void init(QString file) { calls << QStringLiteral("init ") + file; }
};

namespace {

// A copy of what a message box was about to show. The values are copied in the hook because the
// box object belongs to the code that raised it and need not outlive the call.
struct Box {
    QMessageBox::Icon icon;
    QString title;
    QString text;
};

// Each test gets a new main window over emptied settings. The factories, the loader and the backup
// functions are static members of MainWindow, so they outlast a test: what a test sets there
// captures its locals or the fixture and has to be taken out again in TearDown.
class MainWindowActions : public testing::Test {
protected:
    // The live-window factory and the box hook are in place before the main window is made, so a
    // live window or a box that comes up during construction already goes through them.
    void SetUp() override
    {
        // The two names decide which store a default-made QSettings opens. Set after the clear,
        // they would let another store be emptied and leave this one with the values of an earlier
        // test.
        QCoreApplication::setOrganizationName(QStringLiteral("Halvorn"));
        QCoreApplication::setApplicationName(QStringLiteral("Orvacast-VK"));
        InstallLocation = kInstallDefault;
        QSettings().clear();
        QSettings().sync();
        // The recorded calls are a global list; without this a test would start with the entries
        // of the one before it.
        g_engineCalls.clear();
        // The factory also serves later calls of CreateLiveWindow, so live names the newest live
        // window, not the first one. A test that makes a second window reads the second one's
        // counters from then on.
        MainWindow::liveWindowFactory = [this](QWidget* parent) {
            live = new CountingLiveWindow(parent);
            return live;
        };
        // No box waits for a user: it is noted and answered at once. The answer is read when the
        // box comes up, so a test can change it between two steps.
        SetMessageBoxHook([this](QMessageBox* box) {
            boxes.push_back({box->icon(), box->windowTitle(), box->text()});
            return answer;
        });
        w = std::make_unique<MainWindow>();
        // Recorded engine calls; an engine is given only where a test says so.
        liveLib->SetEngineCalls(RecordingEngineCalls());
        // Both sets of calls are replaced before the test body runs, so nothing a test triggers
        // there reaches an audio engine.
        liveLib->SetReadoutCalls(RecordingReadoutCalls());
    }
    // The order is the engine, then the window, then the hooks. The window goes while the hooks
    // are still set, so a box raised during its destruction is still answered instead of waiting
    // for a click.
    void TearDown() override
    {
        // The stand-in engine goes before the windows, which would otherwise hang up through it.
        if (EngineHandle* cell = liveLib->engineHandle.exchange(nullptr)) {
            // The exchange has already taken the cell out of the library, so nothing that runs
            // later finds a pointer to it once it is deleted below.
            RecordingEngineCalls()->end(cell);
            delete cell;
        }
        w.reset();
        SetMessageBoxHook(MessageBoxHook());
        MainWindow::liveWindowFactory = nullptr;
        MainWindow::urlDialogFactory = nullptr;
        MainWindow::ftpUploadFactory = nullptr;
        MainWindow::phonebookLoader = nullptr;
        MainWindow::backupData = nullptr;
        MainWindow::restoreData = nullptr;
        MainWindow::restartProgram = nullptr;
    }
    // An engine as StartEngine leaves it, without audio: CLiveLib ends it with the recorded
    // calls when it goes.
    void GiveEngine()
    {
        // The handle wraps no real engine. TearDown ends and deletes it, and the store below
        // replaces whatever pointer was there, so call this at most once in a test.
        auto* cell = new EngineHandle(nullptr);
        RecordingEngineCalls()->start(cell);
        liveLib->engineHandle.store(cell, std::memory_order_relaxed);
        // Drops whatever the start recorded, so the list holds only what the test itself causes.
        g_engineCalls.clear();
    }
    // Picks the presence messages out of all recorded calls, in order. rfind with position 0 can
    // match only at the beginning of the text, so an entry that merely contains the word further
    // on is not taken.
    std::vector<std::string> Presences() const
    {
        std::vector<std::string> out;
        for (const std::string& s : g_engineCalls)
            if (s.rfind("presence ", 0) == 0)
                out.push_back(s);
        return out;
    }
    Ui::MainWindow& Ui() { return *w->ui; }

    // Declared before the window pointer, so the store is made first and destroyed last, and
    // outlives a window that reads settings.
    ScopedSettingsStore store_;
    // Not deleted here: the factory gives the window a parent. It must not be used once w is
    // reset.
    CountingLiveWindow* live = nullptr;
    std::unique_ptr<MainWindow> w;
    std::vector<Box> boxes;
    // The button the hook returns for the next box. Ok does for plain notices; the restore tests
    // set Yes or No for the question.
    int answer = QMessageBox::Ok;
};

// The entries of a menu in order, "-" for a separator.
QStringList Entries(QMenu* menu)
{
    // A submenu is listed by the name of its menu, because the action Qt makes for it has no
    // object name. Hidden entries are listed too, so this shows the order in the menu and not what
    // a user sees.
    QStringList out;
    for (QAction* a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-")
                : a->menu()      ? a->menu()->objectName()
                                 : a->objectName());
    return out;
}

// Compares the menus at three moments with one table, then checks the connections. The connection
// check comes last because it takes the connections apart.
TEST_F(MainWindowActions, MenusAtConstructionStartupCompletionAndNewOptions)
{
    EXPECT_EQ(Entries(Ui().menuFile),
              QStringList({"actionOpen_file_for_playing",
                           "actionChoose_file_for_recording",
                           "-",
                           "menuGet_Phonebook",
                           "actionAdd_Station",
                           "-",
                           "actionExit"}));
    EXPECT_EQ(Entries(Ui().menuTools),
              QStringList({"actionSound_file_Player",
                           "actionAudio_Editor",
                           "-",
                           "actionAFT",
                           "actionFTP",
                           "actionFT",
                           "actionDIRA",
                           "actionSTORY",
                           "-",
                           "actionSelect_a_station",
                           "actionSelect_audio_I_O",
                           "actionSelect_video_I_O",
                           "actionOptions",
                           "-",
                           "actionAbout"}));

    // One entry with its expected text, shortcut and two visibilities. Only "Select video ..." has
    // two different values: it is visible after construction and hidden once the start is
    // complete.
    struct Row {
        QAction* action;
        const char* text;
        const char* shortcut;
        bool atConstruction;
        bool afterStartup;  // also after NewOptions with the settings as they are
    };
    // Hidden entries are listed with text and shortcut as well, since those are set whether or not
    // the entry shows. They are the values before any language change; afterwards some fall back
    // to the form's own, as the language test checks for actionAFT.
    const Row rows[] = {
        {Ui().menuFile->menuAction(), "File", "", true, true},
        {Ui().menuTools->menuAction(), "Tools", "", true, true},
        {Ui().menuPresence->menuAction(), "Presence", "", false, false},
        {Ui().menuHost->menuAction(), "Host", "", false, false},
        {Ui().actionOpen_file_for_playing, "Open file for playing...", "L", false, false},
        {Ui().actionChoose_file_for_recording, "Choose file to record to...", "", false, false},
        {Ui().menuGet_Phonebook->menuAction(), "Add Phonebook", "", true, true},
        {Ui().actionFrom_file, "From a file", "", true, true},
        {Ui().actionFrom_internet, "From a URL", "", true, true},
        {Ui().actionAdd_Station, "Add Station...", "", true, true},
        {Ui().actionExit, "Exit", "", true, true},
        {Ui().actionSound_file_Player, "Sound file Player", "P", false, false},
        {Ui().actionAudio_Editor, "Audio Editor", "E", false, false},
        {Ui().actionAFT, "PelkMailbox", "D", false, false},
        {Ui().actionFTP, "FTP", "F", false, false},
        {Ui().actionFT, "FT", "T", false, false},
        {Ui().actionDIRA, "Brimel", "I", false, false},
        {Ui().actionSTORY, "STORY", "T", false, false},
        {Ui().actionSelect_a_station, "Select a station...", "S", true, true},
        {Ui().actionSelect_audio_I_O, "Select audio I/O...", "A", true, true},
        {Ui().actionSelect_video_I_O, "Select video ...", "V", true, false},
        {Ui().actionOptions, "Options...", "", true, true},
        {Ui().actionAbout, "About", "", true, true},
        {Ui().actionAnswering_Machine, "Answering Machine", "M", false, false},
    };
    // Only the visibility depends on the moment; text and shortcut must be the same each time.
    // isVisible is the action's own flag here, so the menu need not be open. The two nested traces
    // name the moment and the entry in a failure.
    const auto check = [&](const char* moment, bool startupDone) {
        SCOPED_TRACE(moment);
        for (const Row& r : rows) {
            SCOPED_TRACE(r.text);
            EXPECT_EQ(r.action->isVisible(), startupDone ? r.afterStartup : r.atConstruction);
            EXPECT_EQ(r.action->text(), QString::fromUtf8(r.text));
            EXPECT_EQ(r.action->shortcut(), QKeySequence(QString::fromUtf8(r.shortcut)));
        }
        EXPECT_TRUE(Ui().actionAvailable->isChecked());
    };
    check("construction", false);
    w->CompleteStartup();
    check("start-up completion", true);
    w->NewOptions();
    // The settings have not been touched, so applying them again must neither bring back a hidden
    // entry nor hide a visible one.
    check("new options", true);

    // Every entry reaches a slot of the main window but the two that have none, which are not
    // connected at all. (Disconnecting answers whether there was a connection.)
    for (const Row& r : rows) {
        // An entry that carries a submenu only opens it, so no slot is expected behind it.
        if (r.action->menu() != nullptr)
            continue;
        // With a null slot this removes each connection from the signal to the main window and
        // answers true if there was one. The entries are dead afterwards, so a check that triggers
        // one has to come before this loop.
        EXPECT_EQ(QObject::disconnect(r.action, SIGNAL(triggered()), w.get(), nullptr),
                  r.action != Ui().actionSound_file_Player &&
                      r.action != Ui().actionAnswering_Machine)
            << qPrintable(r.action->objectName());
    }
}

// A SIP account typed into the settings dialog reaches CLiveLib when Ok is pressed, and the
// dialog hides. A port beyond 16 bits is stored as typed and used as 5004.
TEST_F(MainWindowActions, SipAccountTypedIntoTheDialogReachesTheHostOnOk)
{
    w->ShowOptions(2);
    Options* o = w->options;
    ASSERT_TRUE(o->isVisible());
    // Sends real key events, so whatever the dialog does on typing also happens; the field is
    // emptied first because it may hold a stored value. The ASSERT leaves only this lambda: a
    // missing field fails the test, but the steps after it still run.
    const auto type = [o](const char* name, const QString& text) {
        auto* edit = o->findChild<QLineEdit*>(QLatin1String(name));
        ASSERT_NE(nullptr, edit) << name;
        edit->clear();
        QTest::keyClicks(edit, text);
    };
    type("User", QStringLiteral("reporter7"));
    // The comma is there on purpose: the password has to arrive whole and not be cut at a
    // separator.
    type("Password", QStringLiteral("pw,1"));
    type("sipserveredit", QStringLiteral("sip.example.org"));
    type("sipdisplayname", QStringLiteral("Reporter Seven"));
    type("rtpportedit", QStringLiteral("70000"));
    auto* ok = o->findChild<QPushButton*>(QStringLiteral("OK"));
    ASSERT_NE(nullptr, ok);
    // click() runs the directly connected slots before it returns, so the account can be compared
    // right away; only the hiding needs the event loop.
    ok->click();
    EXPECT_EQ(QByteArray("reporter7"), liveLib->defaultUser);
    EXPECT_EQ(QByteArray("pw,1"), liveLib->defaultPassword);
    EXPECT_EQ(QByteArray("Reporter Seven"), liveLib->defaultDisplayName);
    EXPECT_EQ(QByteArray("sip.example.org"), liveLib->sipServerText);
    // 70000 does not fit into 16 bits, and cutting it down would give 70000 - 65536 = 4464.
    // Reading 5004 shows that the value was replaced and not wrapped.
    EXPECT_EQ(5004, liveLib->localRtpPort);
    EXPECT_EQ(70000, SettingsStore->value("Options/RTPPort").toInt());
    QCoreApplication::processEvents();  // the queued hideme
    EXPECT_FALSE(o->isVisible());
}

// Start-up completion gives the settings dialog back a protocol tab it lost; tabs that are
// there stay where they are.
TEST_F(MainWindowActions, StartupCompletionRestoresTheProtocolTabs)
{
    auto* tabs = w->options->findChild<QTabWidget*>(QStringLiteral("tabWidget"));
    ASSERT_NE(nullptr, tabs);
    QWidget* sip = tabs->widget(2);
    ASSERT_EQ(QStringLiteral("tab_SIP"), sip->objectName());
    // removeTab takes the page out without deleting it, so the same widget can come back. Four
    // tabs remain at 0 to 3, and the restored one is appended at 4 and not put back at 2; the
    // titles and the pointer below check both.
    tabs->removeTab(2);
    w->CompleteStartup();
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    EXPECT_EQ(QStringList({"General", "Config", "ORVA", "Ember+", "SIP"}), titles);
    EXPECT_EQ(sip, tabs->widget(4));
}

TEST_F(MainWindowActions, NewOptionsFollowsTheUploadAndPresenceSwitchesButNotAft)
{
    Options& o = *w->options;
    // aftOn is switched on with the rest, and its entry is still expected to stay hidden. So the
    // checks below show which entries follow their switch, and not just that everything became
    // visible.
    o.presenceOn = o.ftpOn = o.diraOn = o.ftOn = o.storyOn = o.aftOn = true;
    w->NewOptions();
    EXPECT_TRUE(Ui().menuPresence->menuAction()->isVisible());
    EXPECT_TRUE(Ui().actionFTP->isVisible());
    EXPECT_TRUE(Ui().actionDIRA->isVisible());
    EXPECT_TRUE(Ui().actionFT->isVisible());
    EXPECT_TRUE(Ui().actionSTORY->isVisible());
    EXPECT_FALSE(Ui().actionAFT->isVisible());
    o.presenceOn = o.ftpOn = false;
    w->NewOptions();
    EXPECT_FALSE(Ui().menuPresence->menuAction()->isVisible());
    EXPECT_FALSE(Ui().actionFTP->isVisible());
}

// Every member ApplyOptions reads, set to a value other than its default, and where it lands.
TEST_F(MainWindowActions, ApplyOptionsPushesEveryMember)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The folder does not exist yet. Its row expects applying the options to create it, and the
    // temporary parent takes it away at the end.
    const QString recordFolder = folder.path() + QStringLiteral("/rec");
    Options& o = *w->options;
    CLiveLib& lib = *liveLib;
    ASSERT_NE(live, nullptr);
    // One option under test: set changes only the Options member, landed looks at the places the
    // value should reach. Keeping them apart lets one NewOptions carry all rows at once.
    struct Row {
        const char* member;
        std::function<void()> set;
        std::function<bool()> landed;
    };
    const std::vector<Row> rows = {
        {"showConnectionQuality",
         [&] { o.showConnectionQuality = false; },
         [&] { return !lib.showStatistics; }},
        {"returnStreamRecording",
         [&] { o.returnStreamRecording = 5; },
         [&] { return lib.recordMode == 5; }},
        {"autoLoadRecording",
         [&] { o.autoLoadRecording = false; },
         [&] { return !lib.autoLoadRecording; }},
        {"sip account",
         [&] {
             o.sipUser = QStringLiteral("alice");
             o.sipPassword = QStringLiteral("pw");
             o.sipDisplayName = QStringLiteral("Alice");
         },
         [&] {
             return lib.defaultUser == "alice" && lib.defaultPassword == "pw" &&
                    lib.defaultDisplayName == "Alice" && live->defaultUser == "alice" &&
                    w->chooseStation->sipUser == "alice";
         }},
        {"service account",
         [&] {
             o.orvaUser = QStringLiteral("svc");
             o.orvaPassword = QStringLiteral("spw");
             o.orvaDisplayName = QStringLiteral("Svc");
         },
         [&] {
             return lib.serviceUser == "svc" && lib.servicePassword == "spw" &&
                    lib.serviceDisplayName == "Svc";
         }},
        {"xTalkCompensation",
         [&] { o.xTalkCompensation = true; },
         [&] { return lib.crosstalkCompensation == 1 && live->xTalkCompensation; }},
        {"call forwarding",
         [&] {
             o.autoCallForward = true;
             o.cfNumber = QStringLiteral("100");
             o.cfNumberOff = QStringLiteral("200");
             o.autoDnd = true;
         },
         [&] {
             return lib.callForward && lib.callForwardNumber == "100" &&
                    lib.callForwardOffNumber == "200" && lib.doNotDisturb;
         }},
        {"sipServer",
         [&] { o.sipServer = QStringLiteral("sip.example.org:5070"); },
         [&] {
             return lib.sipServerText == "sip.example.org:5070" &&
                    live->defaultSipServer == "sip.example.org:5070" &&
                    w->chooseStation->sipServer == "sip.example.org:5070";
         }},
        {"sip network",
         [&] {
             // These values are in range and must arrive unchanged.
             // ValuesAtTheirExtremesDoNotUpsetApplyOptions covers replacement, for instance a DSCP
             // of 64 that becomes 34.
             o.rtpPort = 6000;
             o.enableIpv6 = 1;
             o.sipDscp = 46;
             o.sipSessionTimer = 90;
             o.sipTransport = 2;
             o.extraIdentities = {"x@y"};
             o.autoConnectAtStartup = true;
         },
         [&] {
             // autoConnectAtStartup is seen here only through registrationLimit, which has to be
             // -1 when the switch is on.
             return lib.localRtpPort == 6000 && lib.enableIpv6 == 1 && lib.sipDscp == 46 &&
                    lib.sipSessionTimer == 90 && lib.sipTransport == 2 &&
                    lib.extraIdentities == QList<QByteArray>{"x@y"} && lib.registrationLimit == -1;
         }},
        {"rtp time-out",
         [&] {
             o.rtpTimeOut = 30;
             o.rtpTimeOutAlarm = 3;
         },
         [&] { return lib.rtpTimeOut == 30 && lib.rtpTimeOutAlarm == 3; }},
        {"presence",
         [&] {
             o.presenceOn = true;
             o.presenceMax = 3;
         },
         [&] {
             // The switch goes to both the library and the station window, while the maximum is
             // looked for only in the station window.
             return lib.presenceOn && w->chooseStation->presenceOn &&
                    w->chooseStation->presenceMax == 3;
         }},
        {"autoAnswer", [&] { o.autoAnswer = true; }, [&] { return lib.autoAnswer; }},
        {"recordingFolder",
         [&] { o.recordingFolder = recordFolder; },
         [&] { return live->recordFolder == recordFolder && QDir(recordFolder).exists(); }},
        {"keepScreenOn", [&] { o.keepScreenOn = false; }, [&] { return !live->keepScreenOn; }},
        {"buttonGuard", [&] { o.buttonGuard = true; }, [&] { return live->buttonGuard; }},
        {"micSliderLock",
         [&] { o.micSliderLock = true; },
         [&] { return !live->ui->MicLevel->isEnabled(); }},
        {"micMuteNotCue",
         [&] { o.micMuteNotCue = true; },
         [&] { return live->cueAsMute && live->micPopup->cueAsMute; }},
        {"showClock", [&] { o.showClock = true; }, [&] { return !live->ui->rt_clock->isHidden(); }},
        {"enablePhoneUi", [&] { o.enablePhoneUi = true; }, [&] { return live->optionFlag; }},
        {"languageSet", [&] { o.languageSet = 42; }, [&] { return w->currentLanguage == 42; }},
    };
    // Each landing place is read before any push. A test value equal to the default would make the
    // later check pass without proof, and this loop reports it. It also shows that setting a
    // member alone moves nothing.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.member);
        EXPECT_FALSE(r.landed()) << "already at the test value";
        r.set();
    }
    w->NewOptions();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.member);
        EXPECT_TRUE(r.landed());
    }
    // A live window made later gets the live-window part at once.
    w->CreateLiveWindow(true);
    // live was replaced by the factory in the call above, so these two lines read the new window.
    // It got the values without another NewOptions.
    EXPECT_TRUE(live->buttonGuard);
    EXPECT_EQ(live->defaultSipServer, QStringLiteral("sip.example.org:5070"));
}

// Follows the mode through three values. 2 is stored while there is no engine and nothing is sent.
// 5 is stored as 5 but sent as "8=0", once although applied twice. 4 is sent as "8=4".
TEST_F(MainWindowActions, RecordModeReachesTheEngineOnceAndOnlyWhileOneExists)
{
    Options& o = *w->options;
    o.returnStreamRecording = 2;
    w->ApplyOptions();
    EXPECT_EQ(liveLib->recordMode, 2);
    EXPECT_TRUE(RecordedParams().empty());  // no engine
    GiveEngine();
    o.returnStreamRecording = 5;
    w->ApplyOptions();
    w->ApplyOptions();  // unchanged: not sent again
    // One entry after two calls: the second finds the mode unchanged. The 2 set before the engine
    // existed does not appear either.
    EXPECT_EQ(RecordedParams(), std::vector<std::string>{"8=0"});
    EXPECT_EQ(liveLib->recordMode, 5);
    o.returnStreamRecording = 4;
    w->NewOptions();
    EXPECT_EQ(RecordedParams(), (std::vector<std::string>{"8=0", "8=4"}));
}

TEST_F(MainWindowActions, LanguageChangeTranslatesEachWindowOnceAndThemeAloneNone)
{
    auto* about = new StandInWindow(w.get());
    delete w->aboutWindow;
    w->aboutWindow = about;
    // The audio I/O dialog is the real one; its form exists from its first show.
    chooseaudioio* audio = w->audioIODialog;
    audio->show();
    audio->hide();
    // Writes a text no catalogue would give into each window. A translation must overwrite the
    // "x", and where none is due the "x" must survive, so one marker proves both cases.
    const auto mark = [&] {
        w->options->setWindowTitle(QStringLiteral("x"));
        w->chooseStation->setWindowTitle(QStringLiteral("x"));
        w->updateDialog->setWindowTitle(QStringLiteral("x"));
        Ui().actionExit->setText(QStringLiteral("x"));
        audio->form->label_was->setText(QStringLiteral("x"));
    };

    mark();
    w->options->themeStyle = 0;
    w->NewOptions();
    EXPECT_EQ(live->retranslations, 0);
    EXPECT_EQ(about->retranslations, 0);
    EXPECT_EQ(audio->form->label_was->text(), QStringLiteral("x"));
    EXPECT_EQ(w->options->windowTitle(), QStringLiteral("x"));
    EXPECT_EQ(w->chooseStation->windowTitle(), QStringLiteral("x"));
    EXPECT_EQ(w->updateDialog->windowTitle(), QStringLiteral("x"));
    EXPECT_EQ(Ui().actionExit->text(), QStringLiteral("x"));

    w->options->languageSet = 42;  // German
    w->NewOptions();
    // The count of 1 below depends on this second call: if the language were applied without
    // comparing it with the current one, the counters would read 2.
    w->NewOptions();  // the same language again: nothing
    EXPECT_EQ(live->retranslations, 1);
    EXPECT_EQ(about->retranslations, 1);
    // Each the German catalogue's text (the catalogue's wording is not this test's).
    const auto german = [](const char* context, const char* source) {
        // Asked after the change, so it reads the catalogue now installed. A reworded translation
        // therefore does not break the test.
        return QCoreApplication::translate(context, source);
    };
    EXPECT_EQ(audio->form->label_was->text(), german("chooseaudioio", "Wasapi Latency"));
    EXPECT_EQ(w->options->windowTitle(), german("Options", "Options"));
    // translate gives back the source text when no catalogue is loaded, and then the comparison
    // above would hold for plain English as well. This line, like the one for "Exit" below, shows
    // that a translation took place.
    EXPECT_NE(w->options->windowTitle(), QStringLiteral("Options"));
    EXPECT_EQ(w->chooseStation->windowTitle(), german("choosestation", "Select a station"));
    EXPECT_EQ(w->updateDialog->windowTitle(), german("swupdate", "Update"));
    EXPECT_EQ(Ui().actionExit->text(), german("MainWindow", "Exit"));
    EXPECT_NE(Ui().actionExit->text(), QStringLiteral("Exit"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("ORVACAST VK"));
    // The form's own entry text and shortcut come back; those it leaves unset stay.
    EXPECT_EQ(Ui().actionAFT->text(), QStringLiteral("AFT"));
    // Before the change this entry read "PelkMailbox" with the shortcut D, as the menu test lists
    // it. Translating the form again sets "AFT" and "U" in their place.
    EXPECT_EQ(Ui().actionAFT->shortcut(), QKeySequence(QStringLiteral("U")));
    EXPECT_EQ(Ui().actionDIRA->shortcut(), QKeySequence(QStringLiteral("I")));
}

// Applies several values outside their range in one go. Those with a visible substitute are
// compared below; the theme and the recording mode only have to pass without a box or a crash.
TEST_F(MainWindowActions, ValuesAtTheirExtremesDoNotUpsetApplyOptions)
{
    Options& o = *w->options;
    o.languageSet = 9999;
    o.nic = 999;
    o.rtpPort = 70000;
    o.themeStyle = 7;
    o.sipDscp = 64;
    o.returnStreamRecording = -3;
    w->NewOptions();
    EXPECT_EQ(liveLib->localRtpPort, 5004);
    // DSCP has six bits, so 63 is the largest value and 64 the first one outside. Masking would
    // turn 64 into 0; the expected 34 is a fixed substitute.
    EXPECT_EQ(liveLib->sipDscp, 34);
    EXPECT_EQ(liveLib->bindAddress4, QHostAddress(QHostAddress::AnyIPv4));
    // No language: one box naming "Unknown", and English again.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, QStringLiteral("Language"));
    EXPECT_EQ(boxes[0].text, QStringLiteral("Cannot find Unknown Translation Resource"));
    EXPECT_EQ(w->currentLanguage, 31);
}

TEST_F(MainWindowActions, PresenceKeepsOneCheckedAndOnThePhoneSendsTheChoiceAgain)
{
    struct Row {
        QAction* action;
        int code;
    };
    // Available is checked at the start and therefore comes last. With Away triggered before the
    // loop, each row picks an entry other than the one checked at that moment, so each step is a
    // real change.
    const Row rows[] = {{Ui().actionBusy, 2},
                        {Ui().actionAway, 4},
                        {Ui().actionOn_the_phone, 5},
                        {Ui().actionOffline, 0},
                        {Ui().actionAvailable, 1}};
    QList<QAction*> all;
    for (const Row& r : rows)
        all << r.action;
    // Without an engine the state is only kept.
    Ui().actionAway->trigger();
    EXPECT_EQ(liveLib->ownPresenceState, 4);
    EXPECT_TRUE(Presences().empty());
    GiveEngine();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        // Emptied for each row, so the comparison below also fails when one choice is sent twice.
        g_engineCalls.clear();
        r.action->trigger();
        for (QAction* a : all)
            EXPECT_EQ(a->isChecked(), a == r.action);
        EXPECT_EQ(liveLib->ownPresenceState, r.code);
        EXPECT_EQ(Presences(), std::vector<std::string>{"presence " + std::to_string(r.code)});
    }
    // A call: the menu is greyed and "on the phone" sent; its end sends the choice again. (A
    // hidden action reads as disabled: the menu is shown, as with presence on.)
    Ui().menuPresence->menuAction()->setVisible(true);
    Ui().actionBusy->trigger();
    g_engineCalls.clear();
    // Sent through the live window's signal, so the connection made by the main window is tested
    // along with the slot. Further down the slot is called directly.
    emit live->SetOnThePhone(true);
    EXPECT_FALSE(Ui().menuPresence->isEnabled());
    EXPECT_FALSE(Ui().menuPresence->menuAction()->isEnabled());
    emit live->SetOnThePhone(false);
    EXPECT_TRUE(Ui().menuPresence->menuAction()->isEnabled());
    // 5 is sent when the call begins and 2, the code of the chosen Busy, when it ends. The menu
    // still had Busy checked, which is where the second value comes from.
    EXPECT_EQ(Presences(), (std::vector<std::string>{"presence 5", "presence 2"}));
    EXPECT_EQ(liveLib->ownPresenceState, 2);
    // Several checked (set from outside): the first in the order available, away, busy,
    // offline, on the phone; none checked: nothing is sent.
    Ui().actionOffline->setChecked(true);
    // setChecked does not emit triggered, so the handling that leaves one entry checked does not
    // run. Busy, Offline and Away are now all checked, and Away, code 4, comes first in the order
    // above.
    Ui().actionAway->setChecked(true);
    g_engineCalls.clear();
    w->SetOnThePhone(false);
    EXPECT_EQ(Presences(), std::vector<std::string>{"presence 4"});
    for (QAction* a : all)
        a->setChecked(false);
    g_engineCalls.clear();
    // With nothing checked there is no choice to send again, so the end of a call must stay silent
    // and not fall back to a default state.
    w->SetOnThePhone(false);
    EXPECT_TRUE(Presences().empty());
}

TEST_F(MainWindowActions, DisabledMenusKeepFourEntriesUsable)
{
    // A hidden action reads as disabled: every entry is shown for the check.
    for (QMenu* menu : {Ui().menuFile, Ui().menuTools})
        for (QAction* a : menu->actions())
            a->setVisible(true);
    // Switching off goes through the live window's signal and switching on through the slot
    // itself, so both ways in are used.
    emit live->EnableMenu(false);
    const QList<QAction*> kept = {Ui().actionAudio_Editor,
                                  Ui().actionOpen_file_for_playing,
                                  Ui().actionSound_file_Player,
                                  Ui().actionExit};
    for (QMenu* menu : {Ui().menuFile, Ui().menuTools})
        for (QAction* a : menu->actions())
            EXPECT_EQ(a->isEnabled(), kept.contains(a)) << qPrintable(a->objectName());
    w->enableMenus(true);
    for (QMenu* menu : {Ui().menuFile, Ui().menuTools})
        for (QAction* a : menu->actions())
            EXPECT_TRUE(a->isEnabled()) << qPrintable(a->objectName());
}

TEST_F(MainWindowActions, PhonebookUrlLoadConfirmsOnlyASuccessfulLoad)
{
    StandInWindow* dialog = nullptr;
    int made = 0;
    MainWindow::urlDialogFactory = [&](QWidget* parent) {
        ++made;
        dialog = new StandInWindow(parent);
        return dialog;
    };
    bool fail = true;
    QStringList loads;
    // The loader answers true for a failure. On success it emits the phonebook's signal from
    // inside the call, because the main window shows its confirmation only for a signal that
    // arrives while a load is running.
    MainWindow::phonebookLoader = [&](choosestation* phonebook, const QString& url) {
        loads << url;
        if (!fail)
            emit phonebook->PhonebookFromInternetOk();
        return fail;
    };
    Ui().actionFrom_internet->trigger();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // The dialog made by the menu entry is used again, so the count stays at 1. The single entry
    // in calls also shows that the menu entry opened the dialog without proposing an address.
    w->PhonebookFromInternet(QStringLiteral("https://pb.example.org/a.csv"));
    EXPECT_EQ(made, 1);
    EXPECT_EQ(dialog->calls, QStringList{"ShowWithUrl https://pb.example.org/a.csv"});

    // The dialog's answer arrives queued.
    emit dialog->NewURL(QStringLiteral("https://pb.example.org/a.csv"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(dialog->calls.last(), QStringLiteral("RememberUrl 1"));

    fail = false;
    // Called as a plain slot this time, so no events need to be processed before the box can be
    // checked.
    w->NewPhonebookURL(QStringLiteral("https://pb.example.org/b.csv"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, QMessageBox::Information);
    EXPECT_EQ(boxes[0].title, QStringLiteral("Load PhoneBook"));
    EXPECT_EQ(boxes[0].text, QStringLiteral("Phone book loaded succesfully"));
    EXPECT_EQ(dialog->calls.last(), QStringLiteral("RememberUrl 0"));
    EXPECT_EQ(loads.size(), 2);
    // Outside a load the phonebook's confirmation is not shown.
    emit w->chooseStation->PhonebookFromInternetOk();
    EXPECT_EQ(boxes.size(), 1u);

    // Hiding deletes the dialog; the next use makes a new one.
    emit dialog->hideme();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->urlDialog, nullptr);
    w->PhonebookFromInternetMenu();
    EXPECT_EQ(made, 2);
    // Without a URL dialog, the load still runs and nothing is remembered.
    MainWindow::urlDialogFactory = nullptr;
    // Closes the dialog made just above. With the factory cleared first, the load that follows has
    // no dialog to report to.
    w->HideChooseURL();
    w->NewPhonebookURL(QStringLiteral("https://pb.example.org/c.csv"));
    EXPECT_EQ(loads.size(), 3);
}

// Without a factory the real dialog is made: it stays open with the text after a failed load,
// and once a load succeeded it goes, and the next one proposes that address.
TEST_F(MainWindowActions, RealUrlDialogStaysOpenAfterAFailureAndRemembersASuccess)
{
    // Captured by reference, so the same loader fails for the first click and succeeds for the
    // second.
    bool fail = true;
    MainWindow::phonebookLoader = [&](choosestation*, const QString&) { return fail; };
    SettingsStore->setValue(QStringLiteral("Options/pbURL"), QStringLiteral("https://a/pb.csv"));
    w->PhonebookFromInternetMenu();
    QWidget* dialog = w->urlDialog;
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("lineEdit"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("https://a/pb.csv"));
    edit->setText(QStringLiteral("https://b/typed.csv"));
    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("OK"));
    ok->click();
    // Two rounds: events posted while the first one handles the dialog's answer are dealt with as
    // well before the dialog is checked to be still open.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->urlDialog, dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(edit->text(), QStringLiteral("https://b/typed.csv"));

    fail = false;
    ok->click();
    // The dialog goes through the event loop and not within the click, so this keeps processing
    // events until the pointer is cleared.
    QTRY_VERIFY(w->urlDialog == nullptr);
    w->PhonebookFromInternetMenu();
    ASSERT_NE(w->urlDialog, nullptr);
    // The stored address was a/pb.csv at the beginning, so finding the typed one in a new dialog
    // shows that the successful load replaced it.
    EXPECT_EQ(w->urlDialog->findChild<QLineEdit*>(QStringLiteral("lineEdit"))->text(),
              QStringLiteral("https://b/typed.csv"));
}

namespace {

// A web server on loopback that answers its first request with a 200 whose body drips a byte
// every 100 ms, and notes when the client closed the connection.
class DripServer {
public:
    uint16_t port() const { return server_.port; }

    // Atomic because the server's handler sets these flags while the test's event loop reads them.
    std::atomic<bool> requested{false};
    std::atomic<bool> closed{false};

private:
    void Drip(int peer, const LoopbackServer& server)
    {
        char buffer[4096];
        // Once a request was seen, later connections are dropped without an answer. A connection
        // that closes without sending anything does not count as the request.
        if (requested || recv(peer, buffer, sizeof buffer, 0) <= 0)
            return;
        requested = true;
        // At ten bytes a second the promised 100000 bytes would take about 10000 seconds, so the
        // download cannot finish by itself during the test.
        const char head[] = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n";
        // The minus one leaves out the string's closing zero, which would otherwise be the first
        // byte of the body. MSG_NOSIGNAL turns writing to a closed connection into an error
        // return; without it SIGPIPE could end the test program.
        send(peer, head, sizeof head - 1, MSG_NOSIGNAL);
        // A close shows as a readable socket whose read gives nothing.
        while (!server.stopping()) {
            // The wait of 100 ms is both the pace of the drip and the watch for a close. When it
            // runs out without news, the first half of the condition below is false and the second
            // half sends one byte.
            pollfd ready{peer, POLLIN, 0};
            if ((poll(&ready, 1, 100) > 0 && recv(peer, buffer, sizeof buffer, 0) <= 0) ||
                send(peer, "a", 1, MSG_NOSIGNAL) != 1) {
                // Set only when the client went away. If the server is stopped first, the loop
                // ends and the flag stays false.
                closed = true;
                return;
            }
        }
    }

    // Has to stay the last member. Members are made in order and destroyed in reverse, so the
    // flags exist before the first connection can call Drip and are still there until the server
    // has gone.
    LoopbackServer server_{[this](int peer, const LoopbackServer& s) { Drip(peer, s); }};
};

}  // namespace

// Cancel in the URL dialog while its phonebook drips in: the download is aborted at once, its
// connection closed, and no box follows.
TEST_F(MainWindowActions, CancelInTheUrlDialogAbortsItsDownloadWithoutABox)
{
    DripServer server;
    ASSERT_NE(server.port(), 0);
    w->PhonebookFromInternet(QStringLiteral("http://127.0.0.1:%1/drip.csv").arg(server.port()));
    QWidget* dialog = w->urlDialog;
    ASSERT_NE(dialog, nullptr);
    // The load waits in a nested event loop, from which this timer presses Cancel once the answer
    // has dripped in for a while.
    QElapsedTimer sinceRequest;
    QElapsedTimer sinceCancel;
    QTimer presser;
    presser.setInterval(20);
    // Runs every 20 ms and passes three stages: wait for the request, let at least 300 ms go by,
    // then press once. The second timer doubles as the mark that Cancel was pressed, so the dialog
    // pointer is not used again after that.
    QObject::connect(&presser, &QTimer::timeout, [&] {
        if (!server.requested.load() || sinceCancel.isValid())
            return;
        if (!sinceRequest.isValid())
            sinceRequest.start();
        if (sinceRequest.elapsed() < 300)
            return;
        // Started before the click, so time spent inside the click counts towards the limit below.
        sinceCancel.start();
        dialog->findChild<QPushButton*>(QStringLiteral("Cancel"))->click();
    });
    presser.start();
    dialog->findChild<QPushButton*>(QStringLiteral("OK"))->click();
    // The two minutes only end a hang. qWaitFor keeps processing events, which the queued answer
    // of the dialog and the pressing timer both need.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.closed.load(); }, 120000));
    // Without this a connection that closed for another reason, before Cancel was pressed, would
    // pass as an abort.
    ASSERT_TRUE(sinceCancel.isValid());
    EXPECT_LT(sinceCancel.elapsed(), 2000);
    QTest::qWait(200);  // a box would be queued behind the abort
    EXPECT_EQ(w->urlDialog, nullptr);
    EXPECT_TRUE(boxes.empty()) << qPrintable(boxes[0].text);
}

TEST_F(MainWindowActions, AskToCallShowsTheNameOnceMadeAndCallsThroughTheLiveWindow)
{
    w->AskToCall(QStringLiteral("Studio <b>A</b>"));
    asktocall* dialog = w->askToCall;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("ORVACAST VK"));
    QLabel* label = dialog->findChild<QLabel*>(QStringLiteral("label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Added to station list:\nStudio <b>A</b>"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isMinimized());
    // Minimised on purpose: the next request has to reuse this dialog and bring it back, not just
    // change its name.
    dialog->showMinimized();
    w->AskToCall(QStringLiteral("Other"));
    EXPECT_EQ(w->askToCall, dialog);
    EXPECT_FALSE(dialog->isMinimized());
    dialog->on_call_clicked();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(live->connects, std::vector<bool>{true});
    // A new live window takes the call over.
    w->CreateLiveWindow(false);
    w->AskToCall(QStringLiteral("Third"));
    dialog->on_call_clicked();
    // live is the window made just above, whose list began empty. One entry means the call went
    // there; had it gone to the old window, this list would be empty.
    EXPECT_EQ(live->connects, std::vector<bool>{true});
}

TEST_F(MainWindowActions, RecordingFolderBoxShowsTheFolderAsTextThenTheSettings)
{
    const QString html = QStringLiteral("<b>x</b>&y");
    QString huge;
    while (huge.size() < 4096)
        huge += QStringLiteral("<i>&amp;<script>alert(1)</script></i>");
    // The first name is short markup with an ampersand, the second more than 4096 characters of
    // markup and entities, so neither its content nor its length may spoil the box.
    for (const QString& folder : {html, huge}) {
        boxes.clear();
        // The settings were opened by the previous round. Hidden first, they can be seen to open
        // again after this box.
        w->options->hide();
        emit liveLib->DefaultRecordingFolderError(folder);
        QCoreApplication::processEvents();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
        EXPECT_EQ(boxes[0].title, QStringLiteral("Error"));
        // Renders the text as a rich-text box would. A folder put in without escaping would lose
        // its tags here, "<b>x</b>" turning into "x", and the search for the original name would
        // fail.
        QTextDocument shown;
        shown.setHtml(boxes[0].text);
        EXPECT_TRUE(shown.toPlainText().contains(folder));
        EXPECT_TRUE(
            shown.toPlainText().startsWith(QStringLiteral("Due to current system policies,")))
            << qPrintable(shown.toPlainText().left(80));
        // The opposite mistake: escaping the whole message would show the box's own line breaks as
        // typed text.
        EXPECT_FALSE(shown.toPlainText().contains(QStringLiteral("<br>")));
        EXPECT_TRUE(w->options->isVisible());
    }
}

TEST_F(MainWindowActions, FtpUploadOnlyWithItsSwitchAndMadeOnce)
{
    int made = 0;
    StandInWindow* upload = nullptr;
    MainWindow::ftpUploadFactory = [&](QWidget* parent) {
        ++made;
        upload = new StandInWindow(parent);
        return upload;
    };
    liveLib->playFilePath = QStringLiteral("/music/take.wav");
    // The switch is still off, so not even the window may be made.
    w->ShowFTP();
    EXPECT_EQ(made, 0);
    w->options->ftpOn = true;
    w->ShowFTP();
    w->ShowFTP();
    ASSERT_EQ(made, 1);
    EXPECT_TRUE(upload->isVisible());
    EXPECT_EQ(upload->calls.first(), QStringLiteral("init /music/take.wav"));
    // The live window's new play file reaches it; the editor's update only refreshes it.
    upload->hide();
    emit live->UpdateUploadFile(QStringLiteral("/music/next.wav"));
    w->OpenFTP(QStringLiteral("/music/edit.wav"), 1);
    // The two ShowFTP calls each left one init entry, so the new ones begin at index 2.
    EXPECT_EQ(upload->calls.mid(2), QStringList({"init /music/next.wav", "init /music/edit.wav"}));
    EXPECT_FALSE(upload->isVisible());
    // Its credentials come from the settings dialog, directly.
    QString user, pw;
    emit upload->GetUploadCredentials(&user, &pw);
    // The same call with 0 in place of 1 shows the window; with 1, a few lines up, it only passed
    // the file on.
    w->OpenFTP(QStringLiteral("/music/edit.wav"), 0);
    EXPECT_TRUE(upload->isVisible());
    // The uploads without a window do nothing.
    w->ShowAFT();
    w->ShowDIRA();
    w->ShowFT();
    w->ShowSTORY();
    EXPECT_EQ(w->aftUpload, nullptr);
    EXPECT_EQ(made, 1);
}

TEST_F(MainWindowActions, FtpUploadWithoutAFactoryIsTheUploadDialog)
{
    w->options->ftpOn = true;
    liveLib->playFilePath.clear();
    w->ShowFTP();
    w->ShowFTP();
    // Counts the children and does not just look at the member, so a second dialog made by the
    // second call would be noticed.
    const QList<Upload*> made = w->findChildren<Upload*>();
    ASSERT_EQ(made.size(), 1);
    Upload* upload = made.first();
    EXPECT_EQ(w->ftpUpload, upload);
    EXPECT_TRUE(upload->isVisible());
    EXPECT_EQ(upload->windowTitle(), QStringLiteral("FTP"));
    // The live window's play file reaches it.
    const QString missing = QStringLiteral("/nonexistent/take.wav");
    emit live->UpdateUploadFile(missing);
    // The field gets the file's name without folder and ending: "/nonexistent/take.wav" gives
    // "take". The file need not exist for that.
    EXPECT_EQ(upload->findChild<QLineEdit*>(QStringLiteral("filename"))->text(),
              QStringLiteral("take"));
    // A language change re-translates it (which sets its title again), once.
    upload->setWindowTitle(QStringLiteral("x"));
    w->options->languageSet = 42;
    w->NewOptions();
    EXPECT_EQ(upload->windowTitle(), QStringLiteral("FTP"));
    upload->setWindowTitle(QStringLiteral("x"));
    w->NewOptions();
    EXPECT_EQ(upload->windowTitle(), QStringLiteral("x"));
    // Exit hides it through the main window.
    QMetaObject::invokeMethod(upload, "on_Exit_clicked");
    QCoreApplication::processEvents();
    EXPECT_FALSE(upload->isVisible());
}

TEST_F(MainWindowActions, BackupAndRestoreBoxesAndTheRestart)
{
    int restarts = 0;
    QStringList runs;
    MainWindow::restartProgram = [&] { ++restarts; };
    bool ok = true;
    const auto run = [&](const char* kind) {
        return [&, kind](const QString& file, QString* error) {
            runs << QString::fromLatin1(kind) + QLatin1Char(' ') + file;
            if (!ok)
                *error = QStringLiteral("disk full");
            return ok;
        };
    };
    MainWindow::backupData = run("backup");
    MainWindow::restoreData = run("restore");
    const QString file = QStringLiteral("/tmp/orva-backup.zip");

    // An empty name is what a cancelled file chooser gives: no run, no question and no error box.
    w->doBackupData(QString());
    w->doRestoreData(QString());
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(runs.empty());

    w->doBackupData(file);
    ok = false;
    w->doBackupData(file);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, QStringLiteral("Backup data done"));
    EXPECT_EQ(boxes[0].text, QStringLiteral("All Data Saved to:\n") + file);
    EXPECT_EQ(boxes[1].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes[1].title, QStringLiteral("Backup data error"));
    EXPECT_EQ(boxes[1].text, QStringLiteral("disk full"));

    boxes.clear();
    answer = QMessageBox::No;
    w->doRestoreData(file);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, QMessageBox::Question);
    EXPECT_EQ(boxes[0].title, QStringLiteral("Restore data"));
    EXPECT_EQ(boxes[0].text, QStringLiteral("Are you sure to restore all data from:\n") + file);
    // Still the two backup runs: after a No the restore function is not called at all.
    EXPECT_EQ(runs.size(), 2);

    boxes.clear();
    answer = QMessageBox::Yes;
    w->doRestoreData(file);  // still failing
    // The question comes first and the outcome second, so boxes[1] is the result here and in the
    // checks that follow.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].title, QStringLiteral("Restore data error"));
    // A failed restore must not restart the program; only the successful one further down does.
    EXPECT_EQ(restarts, 0);

    boxes.clear();
    ok = true;
    w->doRestoreData(file);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].icon, QMessageBox::Information);
    EXPECT_EQ(boxes[1].title, QStringLiteral("Restore data done"));
    EXPECT_EQ(boxes[1].text, QStringLiteral("All Data Restored\n\nApplication needs to restart"));
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(runs.last(), QStringLiteral("restore ") + file);
}

// Without stand-ins the slots run the settings backup on the data folder and the store.
TEST_F(MainWindowActions, BackupAndRestoreRunOnTheDataFolder)
{
    int restarts = 0;
    MainWindow::restartProgram = [&] { ++restarts; };
    ASSERT_NE(SettingsStore, nullptr);
    ASSERT_FALSE(DataRoot.isEmpty());
    QTemporaryDir out;
    // Appended without a separator, so DataRoot has to end in a slash.
    const QString local = DataRoot + QStringLiteral("Phonebooks/local.csv");
    QDir().mkpath(DataRoot + QStringLiteral("Phonebooks"));
    // The data folder is shared by every test of this executable: its phonebook is put back.
    struct PutBack {
        QString path;
        QByteArray bytes;
        bool existed;
        // Runs on each way out of the test, a failed ASSERT included. The file is removed first,
        // so a phonebook that did not exist before does not stay behind.
        ~PutBack()
        {
            QFile::remove(path);
            QFile f(path);
            if (existed && f.open(QIODevice::WriteOnly))
                f.write(bytes);
        }
    } putBack{local, QByteArray(), QFile::exists(local)};
    if (putBack.existed) {
        QFile old(local);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        putBack.bytes = old.readAll();
    }
    QFile f(local);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("Name,Server\r\nDesk,studio.example.org\r\n");
    // Closed before the backup, so buffered bytes are in the file when it is read.
    f.close();
    SettingsStore->setValue(QStringLiteral("Options/RTPPort"), 6004);
    // Writes the value out to the stored settings, so that a backup that copies the file finds
    // 6004 in it.
    SettingsStore->sync();

    const QString archive = out.filePath(QStringLiteral("OrvacastVK-Backup-1.zip"));
    w->doBackupData(archive);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, QStringLiteral("Backup data done")) << qPrintable(boxes[0].text);
    EXPECT_TRUE(QFile::exists(archive));

    boxes.clear();
    ASSERT_TRUE(QFile::remove(local));
    // The phonebook is deleted and the port changed, so neither check below can pass on what was
    // left in place: the file and the 6004 must both come from the archive.
    SettingsStore->setValue(QStringLiteral("Options/RTPPort"), 7000);
    answer = QMessageBox::Yes;
    w->doRestoreData(archive);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].title, QStringLiteral("Restore data done")) << qPrintable(boxes[1].text);
    EXPECT_EQ(restarts, 1);
    EXPECT_TRUE(QFile::exists(local));
    EXPECT_EQ(SettingsStore->value(QStringLiteral("Options/RTPPort")).toInt(), 6004);
    EXPECT_FALSE(QFile::exists(DataRoot + QStringLiteral("settings.ini.bak")));

    // A zip of something else.
    boxes.clear();
    const QString foreign = out.filePath(QStringLiteral("foreign.zip"));
    QFile z(foreign);
    ASSERT_TRUE(z.open(QIODevice::WriteOnly));
    // The signature and 18 zero bytes make the 22-byte end record of a zip without entries. The
    // archive is well formed, so it has to be refused for what it lacks and not because it cannot
    // be read.
    z.write("PK\x05\x06", 4);
    z.write(QByteArray(18, '\0'));
    z.close();
    w->doRestoreData(foreign);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes[1].title, QStringLiteral("Restore data error"));
    EXPECT_EQ(boxes[1].text, QStringLiteral("Not a orva backup archive !"));
    // Still the one restart from the successful restore.
    EXPECT_EQ(restarts, 1);
}

TEST_F(MainWindowActions, RecordingFileEntryOpensTheNameDialogOnce)
{
    // The entry is hidden in the menu; its action still reaches the live window.
    Ui().actionChoose_file_for_recording->trigger();
    // Triggered twice: the second time has to find the dialog that is already there and not add
    // another child to the main window.
    Ui().actionChoose_file_for_recording->trigger();
    const QList<ChooseName*> dialogs = w->findChildren<ChooseName*>();
    ASSERT_EQ(1, dialogs.size());
    EXPECT_EQ(live->recordNameDialog, dialogs[0]);
    EXPECT_TRUE(dialogs[0]->isVisible());
}

TEST_F(MainWindowActions, ShowAndHideSlots)
{
    Ui().actionOptions->trigger();
    EXPECT_TRUE(w->options->isVisible());
    emit w->options->hideme();
    // The settings dialog's hideme is delivered through the event loop. The audio dialog's further
    // down takes effect at once, so no events are processed there.
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->options->isVisible());
    Ui().actionSelect_a_station->trigger();
    EXPECT_TRUE(w->chooseStation->isVisible());
    w->HideChooseStation();
    EXPECT_FALSE(w->chooseStation->isVisible());
    auto* about = new StandInWindow(w.get());
    delete w->aboutWindow;
    w->aboutWindow = about;
    emit live->SwitchToABout();
    EXPECT_TRUE(about->isVisible());
    w->ShowLiveWindow();
    // Showing the live window is also what puts the about window away; nothing here hides it
    // directly.
    EXPECT_FALSE(about->isVisible());
    // The audio I/O dialog comes and goes with its menu entry and its hideme.
    Ui().actionSelect_audio_I_O->trigger();
    EXPECT_TRUE(w->audioIODialog->isVisible());
    emit w->audioIODialog->hideme();
    EXPECT_FALSE(w->audioIODialog->isVisible());
    Ui().actionSelect_audio_I_O->trigger();
    w->HideAudioIO();
    EXPECT_FALSE(w->audioIODialog->isVisible());
    // Windows this build does not make: nothing happens.
    w->SelectVideoIO();
    w->HideVideoIO();
    w->HideAskToCall();
    w->HideEditor();
    w->HideFTPUpload();
    w->HideSettings();
    // The file chooser hook gets the phonebook question; a cancel adds nothing.
    QStringList asked;
    // Setting a hook returns the one before it, which is put back right after the trigger. The
    // lambda refers to a local list, so it must not stay installed beyond this test.
    const OpenFileHook previous = SetOpenFileHook(
        [&](QWidget*, const QString& caption, const QString& start, const QString& filter) {
            asked << caption << start << filter;
            // A null name is the chooser's answer for a cancel, and the phonebook count below must
            // then be unchanged.
            return QString();
        });
    const int books = w->chooseStation->phonebookCount;
    Ui().actionFrom_file->trigger();
    SetOpenFileHook(previous);
    EXPECT_EQ(asked, QStringList({"Add phonebook from a file", "", "csv Files (*.csv)"}));
    EXPECT_EQ(w->chooseStation->phonebookCount, books);
}

}  // namespace

}  // namespace mainwindow_actions_test

#include "mainwindow_actions_test.moc"
