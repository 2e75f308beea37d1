// The main window offscreen: form, geometry rule, start-up completion, close guard, the
// connections it makes, the font size rule and the command line.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QMenuBar>
#include <QSettings>
#include <QShortcut>
#include <QStackedWidget>
#include <QTest>

#include "addstation.h"
#include "appcore.h"
#include "chooseaudioio.h"
#include "choosestation.h"
#include "clivelib.h"
#include "livewindow.h"
#include "mainwindow.h"
#include "options.h"
#include "remoteconfig.h"
#include "startup.h"
#include "ui_mainwindow.h"
#include "xplatform.h"

namespace mainwindow_test {

namespace {

// A live window whose close question is answered by the test.
class GuardedLiveWindow : public LiveWindow {
public:
    using LiveWindow::LiveWindow;
    // Closing the main window asks here, so a test decides through allowClose whether it may
    // close.
    bool ConfirmClose() override { return allowClose; }
    bool allowClose = true;
};

// The default-mode settings file of the scratch home, emptied before each test.
class MainWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        // QSettings built without arguments finds its file through the organization and
        // application names, and SettingsStore is checked against the same path below. Both have
        // to be set before clear(), or another file would be emptied.
        QCoreApplication::setOrganizationName(QStringLiteral("Halvorn"));
        QCoreApplication::setApplicationName(QStringLiteral("Orvacast-VK"));
        InstallLocation = kInstallDefault;
        QSettings().clear();
        QSettings().sync();
        // With no factory set, the main window makes a LiveWindow of its own, which the tests here
        // use except the one for closing.
        MainWindow::liveWindowFactory = nullptr;
    }
    // The close test's factory refers to a local variable of that test and must not outlast it.
    void TearDown() override { MainWindow::liveWindowFactory = nullptr; }
};

TEST_F(MainWindowTest, FixedSizeTitleAndLiveWindowPage)
{
    MainWindow w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("ORVACAST VK"));
    EXPECT_EQ(w.minimumSize(), QSize(320, 480));
    EXPECT_EQ(w.maximumSize(), QSize(320, 480));
    EXPECT_EQ(w.menuBar()->geometry().size(), QSize(320, 21));
    ASSERT_NE(w.liveWindow, nullptr);
    EXPECT_EQ(w.centralWidget(), w.stack);
    // Page 0 of the stack is the live window, and it is the current page before anything is shown.
    EXPECT_EQ(w.stack->widget(0), w.liveWindow);
    EXPECT_EQ(w.stack->currentIndex(), 0);
    EXPECT_FALSE(w.windowIcon().isNull());
    EXPECT_EQ(UserAgentString, QByteArray("OrvacastVK(_4.9.3_)Linux"));
    EXPECT_TRUE(DataRoot.endsWith(QLatin1Char('/')));
    // XDG_CONFIG_HOME points into the scratch home; equality here also shows that the tests write
    // there and not into a user's own settings.
    EXPECT_EQ(SettingsStore->fileName(),
              qEnvironmentVariable("XDG_CONFIG_HOME") +
                  QStringLiteral("/Halvorn/Orvacast-VK.conf"));
    // Entries hidden at start-up, and the menus a user sees.
    EXPECT_FALSE(w.ui->actionOpen_file_for_playing->isVisible());
    EXPECT_FALSE(w.ui->actionAudio_Editor->isVisible());
    // A menu's entry in the bar is shown or hidden through its menuAction(); the menu widget's own
    // visibility tells only whether it is open.
    EXPECT_FALSE(w.ui->menuHost->menuAction()->isVisible());
    EXPECT_FALSE(w.ui->menuPresence->menuAction()->isVisible());
    EXPECT_TRUE(w.ui->actionSelect_a_station->isVisible());
    EXPECT_EQ(w.ui->actionAFT->text(), QStringLiteral("PelkMailbox"));
    EXPECT_EQ(w.ui->actionSelect_audio_I_O->shortcut(), QKeySequence(QStringLiteral("A")));
}

// The main window's stored rectangle decides for its whole settings group. When it is missing,
// malformed or off every screen, the phonebook window's rectangle, kept in the same group, goes
// with it.
TEST_F(MainWindowTest, GeometryGroupResetOnlyWhenNothingOrNothingUsableIsStored)
{
    struct Case {
        const char* name;
        QVariant stored;  // invalid: no key
        // Whether Geometry/ChooseStation is still there once the window has been built.
        bool keepsOthers;
    };
    // Stored on purpose although it equals the default: a stored default is a usable value and
    // must not count as a first start.
    const QRect onScreen(0, 0, 320, 480);  // the form's own rectangle
    // The third rectangle has its right edge near -30000 + 320 = -29680 and its bottom near
    // -29520, so it meets no screen. The text in the fourth converts to no valid rectangle and is
    // treated like a missing one.
    const Case cases[] = {
        {"first_start", QVariant(), false},
        {"default_equal_rectangle", QVariant(onScreen), true},
        {"off_every_screen", QVariant(QRect(-30000, -30000, 320, 480)), false},
        {"malformed", QVariant(QStringLiteral("not a rectangle")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The block ends before the window is built, so s has written its values out by then.
            QSettings s;
            s.clear();
            s.setValue(QStringLiteral("Geometry/ChooseStation"), QRect(5, 5, 100, 100));
            if (c.stored.isValid())
                s.setValue(QStringLiteral("Geometry/MainWindow"), c.stored);
        }
        MainWindow w;
        EXPECT_EQ(SettingsStore->contains(QStringLiteral("Geometry/ChooseStation")), c.keepsOthers);
        EXPECT_EQ(w.size(), QSize(320, 480));
    }
}

// Start-up completes through LiveWindowShown(), which is connected queued. The flag is therefore
// still set after the constructor and falls only when the event loop runs after show().
TEST_F(MainWindowTest, StartupCompletesOnceOnFirstShow)
{
    MainWindow w;
    EXPECT_TRUE(w.StartupPending);
    // Made visible by hand, so that finding it hidden later proves that completion did it.
    w.ui->actionSelect_video_I_O->setVisible(true);
    w.show();
    // Runs the event loop until the queued call has been made; a plain check right after show()
    // could come too early.
    QTRY_VERIFY(!w.StartupPending);
    EXPECT_FALSE(w.ui->actionSelect_video_I_O->isVisible());
    // A later show runs only ActivateMe: what completion hides stays as the user left it.
    w.ui->actionSelect_video_I_O->setVisible(true);
    w.liveWindow->hide();
    w.liveWindow->show();
    QCoreApplication::processEvents();
    // A second pass picks up what the first may have queued, so a repeated completion would have
    // run before the check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.ui->actionSelect_video_I_O->isVisible());
}

// The audio I/O dialog exists from start-up, hidden, and the saved choice is in CLiveLib before
// any window is opened or any call made.
TEST_F(MainWindowTest, SavedAudioChoiceReachesTheHostAtStartUp)
{
    {
        // Written before the window exists, because building it is what carries these values into
        // CLiveLib; the block's end flushes them.
        QSettings s;
        s.setValue("Audio/Interface", "Wasapi Exclusive Mode");
        s.setValue("Audio/Input", "Studio Mic");
        s.setValue("Audio/Output", "Studio Out");
        s.setValue("Audio/MonoOutput", 2);
        s.setValue("Audio/WasapiLatency", 30);
    }
    MainWindow w;
    ASSERT_NE(w.audioIODialog, nullptr);
    EXPECT_EQ(w.audioIODialog->parent(), &w);
    EXPECT_FALSE(w.audioIODialog->isVisible());
    // The names arrive as stored; the test needs no device called "Studio Mic" on the machine.
    EXPECT_EQ(liveLib->driver, QStringLiteral("Wasapi Exclusive Mode"));
    EXPECT_EQ(liveLib->input.name, QStringLiteral("Studio Mic"));
    EXPECT_EQ(liveLib->output.name, QStringLiteral("Studio Out"));
    EXPECT_EQ(liveLib->monoOutput.load(), 2);
    EXPECT_EQ(liveLib->wasapiLatency, 30);
}

TEST_F(MainWindowTest, CloseRefusedWhileTheLiveWindowSaysNo)
{
    GuardedLiveWindow* live = nullptr;
    // The pointer is filled while the constructor runs, so it can be used as soon as w exists.
    MainWindow::liveWindowFactory = [&live](QWidget* parent) {
        live = new GuardedLiveWindow(parent);
        return live;
    };
    MainWindow w;
    w.show();
    ASSERT_NE(live, nullptr);
    live->allowClose = false;
    // close() gives false when the window ignores the close event, and the window then stays up.
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.isVisible());
    live->allowClose = true;
    EXPECT_TRUE(w.close());
}

// Every connection the constructor and CreateLiveWindow make with the windows of this build.
TEST_F(MainWindowTest, ConnectionsMatchTheTables)
{
    // Has to come before the window: three of the expected rows have xplatform as sender. It is
    // destroyed only after the window's block has ended.
    CreateGlobalXplatform();
    struct Row {
        const char* sender;
        const char* signal;
        const char* receiver;
        const char* slot;
        // The kind matters as much as the two ends: queued lets a sender finish its own handler
        // before the slot hides it, direct fills pointer arguments or a return value before emit
        // comes back.
        Qt::ConnectionType type;
    };
    const Qt::ConnectionType A = Qt::AutoConnection, Q = Qt::QueuedConnection,
                             D = Qt::DirectConnection;
    // Sender and signal together occur once in this table, which lets the search below use those
    // two alone.
    const Row expected[] = {
        {"settings dialog", "NewOptions()", "main window", "NewOptions()", A},
        {"settings dialog", "hideme()", "main window", "HideOptions()", Q},
        {"settings dialog", "signalBackupData(QString)", "main window", "doBackupData(QString)", Q},
        {"settings dialog",
         "signalRestoreData(QString)",
         "main window",
         "doRestoreData(QString)",
         Q},
        {"settings dialog", "NewPbURL(QString)", "main window", "NewPhonebookURL(QString)", Q},
        {"CLiveLib",
         "DefaultRecordingFolderError(QString)",
         "main window",
         "DefaultRecordingFolderError(QString)",
         Q},
        {"CLiveLib", "LiveActive(bool)", "main window", "LiveActive(bool)", A},
        {"application",
         "applicationStateChanged(Qt::ApplicationState)",
         "live window",
         "applicationStateChanged(Qt::ApplicationState)",
         A},
        {"live window", "SetOnThePhone(bool)", "main window", "SetOnThePhone(bool)", A},
        {"live window", "LiveWindowShown()", "main window", "CompleteStartup()", Q},
        {"live window", "SwitchToABout()", "main window", "ShowAboutWindow()", A},
        {"live window", "SettingsClicked(QRect)", "main window", "SettingsClicked(QRect)", A},
        {"live window", "ChooseStations()", "main window", "ChooseStations()", A},
        {"live window", "AudioEditor()", "main window", "AddEditor()", A},
        {"live window", "ShowFTPUpload()", "main window", "ShowFTP()", A},
        {"live window", "ShowAFTUpload()", "main window", "ShowAFT()", A},
        {"live window", "ShowDIRAUpload()", "main window", "ShowDIRA()", A},
        {"live window", "ShowFTUpload()", "main window", "ShowFT()", A},
        {"live window", "ShowSTORYUpload()", "main window", "ShowSTORY()", A},
        {"live window", "ActivateMainWindow()", "main window", "ActivateMainWindow()", A},
        {"live window",
         "CheckStationPinCode(QString,QString,QString)",
         "main window",
         "CheckStationPinCode(QString,QString,QString)",
         D},
        {"live window",
         "ChooseFile(const QObject*,const char*,QString,QString,QString,int)",
         "main window",
         "ChooseFile(const QObject*,const char*,QString,QString,QString,int)",
         A},
        {"live window", "EnableMenu(bool)", "main window", "enableMenus(bool)", A},
        {"CLiveLib", "PlayListFileNrUpdated(int)", "live window", "PlayListFileNrUpdated(int)", A},
        {"CLiveLib", "UpdateCall(QString,int)", "live window", "UpdateCall(QString,int)", Q},
        {"CLiveLib", "StopPlay()", "live window", "StopPlay()", A},
        {"CLiveLib", "redrawPlay()", "live window", "redrawPlay()", A},
        {"CLiveLib", "redrawRecord()", "live window", "redrawRecord()", A},
        {"CLiveLib", "RecordFileIncremented(int)", "live window", "RecordFileIncremented(int)", A},
        {"CLiveLib", "OnAudioError(int)", "live window", "OnAudioError(int)", A},
        {"shortcut Up", "activated()", "live window", "LiveShortcutUp()", A},
        {"shortcut Down", "activated()", "live window", "LiveShortcutDown()", A},
        {"shortcut Left", "activated()", "live window", "LiveShortcutLeft()", A},
        {"shortcut Right", "activated()", "live window", "LiveShortcutRight()", A},
        {"xplatform", "Open()", "main window", "ActivateMainWindow()", A},
        {"xplatform", "Dismiss()", "CLiveLib", "CallDismiss()", A},
        {"xplatform", "Pickup(QString)", "main window", "Pickup(QString)", Q},
        {"phonebook window",
         "PhonebookFromInternet(QString)",
         "main window",
         "PhonebookFromInternet(QString)",
         A},
        {"phonebook window", "AskToCall(QString)", "main window", "AskToCall(QString)", A},
        {"phonebook window",
         "GetPhonebookCredentials(QString&,QString*,QString*)",
         "settings dialog",
         "GetPhonebookCredentials(QString&,QString*,QString*)",
         D},
        {"phonebook window", "NewGuestName(QString)", "CLiveLib", "NewGuestName(QString)", A},
        {"CLiveLib",
         "getSubscriptionNames(QStringList*,QString)",
         "phonebook window",
         "getSubscriptionNames(QStringList*,QString)",
         D},
        {"CLiveLib",
         "displayPresence(presence*,int)",
         "phonebook window",
         "displayPresence(presence*,int)",
         D},
        {"phonebook window",
         "EditStation(StationProfile*,int,int)",
         "main window",
         "EditStation(StationProfile*,int,int)",
         A},
        {"phonebook window", "AddNewStation()", "main window", "AddStation()", A},
        {"phonebook window", "AddFromFile()", "main window", "PhonebookFromFile()", A},
        {"phonebook window", "hideme()", "main window", "HideChooseStation()", Q},
        {"live window", "UpdateLastUsed()", "phonebook window", "UpdateLastUsed()", A},
        {"settings dialog", "reloadConfig()", "RemoteConfig", "requestConfig()", Q},
        {"audio I/O dialog", "hideme()", "main window", "HideAudioIO()", A},
        {"audio I/O dialog", "live_cue(bool)", "live window", "on_MicAndCue(bool)", D},
        {"update dialog", "hideme()", "main window", "HideSWUpdate()", Q},
        {"update dialog", "quitmain()", "main window", "close()", A},
        {"settings dialog", "CheckForUpdates()", "update dialog", "CheckForUpdates()", A},
        {"about window", "SwitchToLive()", "main window", "ShowLiveWindow()", A},
    };
    // Signals with more than one receiver: the phonebook window's NewProfile goes to both the main
    // window and the live window, the remote configuration to every window that applies it.
    const Row newProfile[] = {
        {"RemoteConfig",
         "updateWithJSON(QJsonObject)",
         "settings dialog",
         "updateWithJSON(QJsonObject)",
         D},
        {"RemoteConfig",
         "updateWithJSON(QJsonObject)",
         "phonebook window",
         "updateWithJSON(QJsonObject)",
         D},
        {"RemoteConfig",
         "updateWithJSON(QJsonObject)",
         "live window",
         "updateWithJSON(QJsonObject)",
         D},
        {"RemoteConfig", "SwitchToPentrelApp(bool)", "main window", "SwitchToPentrelApp(bool)", D},
        {"RemoteConfig",
         "SwitchToPentrelApp(bool)",
         "phonebook window",
         "SwitchToPentrelApp(bool)",
         D},
        {"RemoteConfig", "SwitchToPentrelApp(bool)", "live window", "SwitchToPentrelApp(bool)", D},
        {"phonebook window",
         "NewProfile(StationProfile*,int)",
         "main window",
         "NewProfile(StationProfile*,int)",
         A},
        {"phonebook window",
         "NewProfile(StationProfile*,int)",
         "live window",
         "NewProfile(StationProfile*,int)",
         A},
    };
    {
        // This block ends before DestroyGlobalXplatform(), so the window never outlives xplatform.
        MainWindow w;
        // A second live window replaces the first one's rows and shortcuts.
        w.CreateLiveWindow(true);
        // A copy, so the window's own list keeps its order; the rows added later are found by that
        // order.
        std::vector<MainWindow::Wiring> made = w.Connections();
        // The total rules out rows that no table names, and rows left over from the first live
        // window.
        ASSERT_EQ(made.size(), std::size(expected) + std::size(newProfile));
        std::sort(made.begin(), made.end(), [](const auto& x, const auto& y) {
            return std::tie(x.sender, x.signal) < std::tie(y.sender, y.signal);
        });
        for (const Row& row : expected) {
            SCOPED_TRACE(std::string(row.sender) + " " + row.signal);
            const auto it = std::find_if(made.begin(), made.end(), [&](const auto& m) {
                return m.sender == QLatin1String(row.sender) &&
                       m.signal == QLatin1String(row.signal);
            });
            ASSERT_NE(it, made.end());
            EXPECT_EQ(it->receiver, QLatin1String(row.receiver));
            EXPECT_EQ(it->slot, QLatin1String(row.slot));
            EXPECT_EQ(it->type, row.type);
            EXPECT_TRUE(it->made);
        }
        for (const Row& row : newProfile) {
            SCOPED_TRACE(std::string(row.receiver) + " " + row.slot);
            // This search needs the receiver too: NewProfile, for instance, has two rows that
            // differ only there.
            const auto it = std::find_if(made.begin(), made.end(), [&](const auto& m) {
                return m.sender == QLatin1String(row.sender) &&
                       m.signal == QLatin1String(row.signal) &&
                       m.receiver == QLatin1String(row.receiver);
            });
            ASSERT_NE(it, made.end());
            EXPECT_EQ(it->slot, QLatin1String(row.slot));
            EXPECT_EQ(it->type, row.type);
            EXPECT_TRUE(it->made);
        }
        // The cue test's answer comes back through the direct connection: no call runs, so the
        // live window reaches "cue off" at once.
        EXPECT_TRUE(emit w.audioIODialog->live_cue(false));
        // The PIN check answers through the direct connection.
        EXPECT_TRUE(
            emit w.liveWindow->CheckStationPinCode(QStringLiteral("S"), QString(), QString()));
        // The four keys reach the live window once: no shortcut of the first one is left.
        EXPECT_EQ(w.findChildren<QShortcut*>().size(), 4);

        // The station editor is made on first use, once, and wired then.
        const Row editorRows[] = {
            {"station editor",
             "AddLocalStation(StationProfile,int,int)",
             "phonebook window",
             "AddLocalStation(StationProfile,int,int)",
             A},
            {"station editor", "hideme()", "main window", "HideAddStation()", Q},
        };
        EXPECT_EQ(w.stationEditor, nullptr);
        // The first call makes the editor and its two connections; EditStation right after must
        // find it and add neither.
        w.AddStation();
        w.EditStation(&w.chooseStation->currentProfile, 0, 0);
        EXPECT_EQ(w.findChildren<addstation*>().size(), 1);
        ASSERT_EQ(w.Connections().size(), made.size() + std::size(editorRows));
        for (size_t i = 0; i < std::size(editorRows); ++i) {
            const Row& row = editorRows[i];
            // New rows go to the end of the list in the order they were made, so row i is at
            // made.size() + i.
            const MainWindow::Wiring& m = w.Connections()[made.size() + i];
            SCOPED_TRACE(row.signal);
            EXPECT_EQ(m.sender, QLatin1String(row.sender));
            EXPECT_EQ(m.signal, QLatin1String(row.signal));
            EXPECT_EQ(m.receiver, QLatin1String(row.receiver));
            EXPECT_EQ(m.slot, QLatin1String(row.slot));
            EXPECT_EQ(m.type, row.type);
            EXPECT_TRUE(m.made);
        }
        // Its hideme hides it once the event loop runs.
        EXPECT_TRUE(w.stationEditor->isVisible());
        // hideme() is connected queued, so the editor is hidden only by the processEvents() that
        // follows.
        emit w.stationEditor->hideme();
        QCoreApplication::processEvents();
        EXPECT_TRUE(w.stationEditor->isHidden());
    }
    DestroyGlobalXplatform();
}

// A document from the main window's receiver reaches the settings holder and, through
// NewOptions, CLiveLib before the emit returns; auto-answer and the uploads stay off, and the
// settings dialog's reload asks for nothing.
TEST_F(MainWindowTest, RemoteDocumentLeavesAutoAnswerAndUploadsOff)
{
    CreateGlobalXplatform();
    {
        MainWindow w;
        ASSERT_NE(nullptr, w.remoteConfig);
        // Without a parent it is not among the children that Qt deletes together with the window.
        EXPECT_EQ(nullptr, w.remoteConfig->parent());
        // Set to true first, so that false afterwards is the document's effect and not the
        // starting value.
        liveLib->autoAnswer = true;
        // Connected directly, so every receiver is done when emit returns. The document sets
        // sip_autoanswer and aft_on to 1 and both are expected off, whereas the text in
        // opt_fwd_off has to come through.
        emit w.remoteConfig->updateWithJSON(QJsonDocument::fromJson(R"({
            "sip_autoanswer": 1, "aft_on": 1, "aft_user": "u", "aft_pw": "p",
            "opt_fwd_off": "+49777"})")
                                                .object());
        EXPECT_FALSE(liveLib->autoAnswer);
        EXPECT_FALSE(w.options->autoAnswer);
        EXPECT_FALSE(w.options->aftOn);
        // The number arriving shows that the document was applied; without this check aftOn could
        // be false just because the document had been dropped.
        EXPECT_EQ(QStringLiteral("+49777"), liveLib->callForwardOffNumber);
        EXPECT_FALSE(w.ui->actionAFT->isVisible());

        // The request slot is connected queued, so it runs in the processEvents() below; looking
        // for a pending reply before that would prove nothing.
        emit w.options->reloadConfig();
        QCoreApplication::processEvents();
        EXPECT_EQ(nullptr, w.remoteConfig->PendingConfigReply());
        EXPECT_TRUE(w.remoteConfig->StatusText().isEmpty());
    }
    DestroyGlobalXplatform();
}

// The size is 13 * dpi / 96 and stays a fraction: 120 dpi gives 16.25. Whole pixels are cut, not
// rounded, so 19.5 becomes 19 and 9.75 becomes 9.
TEST(BaseFontSize, FollowsTheScreensDpi)
{
    const struct {
        double dpi;
        float size;
        int pixels;
    } cases[] = {{96, 13.0f, 13}, {144, 19.5f, 19}, {120, 16.25f, 16}, {72, 9.75f, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        EXPECT_FLOAT_EQ(BaseFontPixelSizeForDpi(c.dpi), c.size);
        EXPECT_EQ(int(BaseFontPixelSizeForDpi(c.dpi)), c.pixels);
    }
}

// The window is never shown, so start-up stays incomplete and a link is kept pending instead of
// being opened.
TEST_F(MainWindowTest, CommandLineKeepsOnlyAnOrvaLinkPending)
{
    MainWindow w;
    const struct {
        QByteArrayList args;
        bool answer;
        // Beginning of the link expected to be pending; empty when there may be none. For the link
        // with the stray bytes 0xff and 0xfe only the "orva:" before them is compared, and what
        // they decode to is left open.
        QString pending;
    } cases[] = {
        {{"orvacast-vk"}, true, QString()},
        {{"orvacast-vk", "ORVA:studio?Name=S", "more"},
         false,
         QStringLiteral("ORVA:studio?Name=S")},
        {{"orvacast-vk", "--help"}, false, QString()},
        {{"orvacast-vk", QByteArray("orva:\xff\xfe", 7)}, false, QStringLiteral("orva:")},
        {{"orvacast-vk", QByteArray(1 << 20, 'x')}, false, QString()},
    };
    for (const auto& c : cases) {
        // Arguments without a link leave the pending one alone, so an earlier case's link would
        // still be there.
        w.pendingStationLink.clear();
        EXPECT_EQ(w.CheckCommandLine(c.args), c.answer);
        EXPECT_TRUE(w.pendingStationLink.startsWith(c.pending)) << qPrintable(c.pending);
        // Every string starts with an empty one, so the check above proves nothing when pending is
        // empty; this one makes up for it.
        EXPECT_EQ(w.pendingStationLink.isEmpty(), c.pending.isEmpty());
    }
}

// The first entry is left out and the rest keep their order; with the path alone the result is an
// empty list, not a list holding an empty string.
TEST(Restart, ArgumentsLeaveTheProgramPathOut)
{
    EXPECT_EQ(RestartArguments({"/opt/orvacast-vk"}), QStringList());
    EXPECT_EQ(RestartArguments({"/opt/orvacast-vk", "orva:x", "-y"}),
              (QStringList{QStringLiteral("orva:x"), QStringLiteral("-y")}));
}

}  // namespace

}  // namespace mainwindow_test
