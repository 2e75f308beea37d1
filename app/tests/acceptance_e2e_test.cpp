// The program through its own windows against real peers on loopback: the main window is built in
// this process as main() builds it, on the test audio device, and driven by clicks on its widgets
// and menu entries. A stream station typed into the station editor streams to icecast2 until the
// server goes; a settings backup brings back a deleted station and the old SIP account after the
// restart.
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <regex>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHostAddress>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "addstation.h"
#include "appcore.h"
#include "choosestation.h"
#include "clivelib.h"
#include "free_port.h"
#include "icecast_peer.h"
#include "levelmeter.h"
#include "livewindow.h"
#include "mainwindow.h"
#include "options.h"
#include "peer_runner.h"
#include "scratch_home.h"
#include "screenshot_util.h"
#include "tone.h"
#include "ui_livewindow.h"
#include "ui_mainwindow.h"
#include "windowhelpers.h"
#include "xplatform.h"

namespace acceptance_e2e_test {

namespace {

const std::string kPeers = PEERS_DIR;
const QString kShots = QStringLiteral(SCREENSHOTS_DIR);

// Runs the event loop until done() holds; false after boundMs (a hang guard, not a speed check).
template <class F> bool EventsUntil(F done, int boundMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > boundMs)
            return false;
        QTest::qWait(20);
    }
    return true;
}

struct Box {
    QMessageBox::Icon icon;
    QString title;
    QString text;
};

// The program as main() starts it, in this process: its names, the test audio device writing
// what it plays to played.wav, every box recorded and answered, the main window shown and its
// start-up completed.
struct Program {
    explicit Program(const ScratchDir& dir) : played(dir.File("played.wav"))
    {
        qputenv("ORVACAST_TEST_AUDIO", QByteArray("null:hz=1000,out=") + played.c_str());
        for (const char* proxy :
             {"http_proxy", "https_proxy", "no_proxy", "HTTP_PROXY", "HTTPS_PROXY", "NO_PROXY"})
            qunsetenv(proxy);
        QCoreApplication::setOrganizationName(QStringLiteral("Halvorn"));
        QCoreApplication::setOrganizationDomain(QStringLiteral("orvacast.com"));
        QCoreApplication::setApplicationName(QStringLiteral("Orvacast-VK"));
        QApplication::setStyle(QStringLiteral("fusion"));
        SetMessageBoxHook([this](QMessageBox* box) {
            boxes.push_back({box->icon(), box->windowTitle(), box->text()});
            if (onBox)
                return onBox(box);
            // The user agrees: Yes where the box asks, else Ok.
            return int((box->standardButtons() & QMessageBox::Yes) != 0 ? QMessageBox::Yes
                                                                        : QMessageBox::Ok);
        });
        MainWindow::restartProgram = [this] { ++restarts; };
        CreateGlobalXplatform();
    }
    ~Program()
    {
        window.reset();
        DestroyGlobalXplatform();
        MainWindow::restartProgram = nullptr;
        SetMessageBoxHook(MessageBoxHook());
        SetOpenFileHook(OpenFileHook());
        SetSaveFileHook(SaveFileHook());
    }
    // A new main window (the previous one destroyed first), shown and started up, its media on
    // the loopback address.
    testing::AssertionResult Start()
    {
        window.reset();
        window = std::make_unique<MainWindow>();
        window->show();
        if (!EventsUntil([this] { return !window->StartupPending; }, 20000))
            return testing::AssertionFailure() << "start-up did not complete";
        liveLib->bindAddress4 = QHostAddress(QStringLiteral("127.0.0.1"));
        liveLib->localAddress4Text = "127.0.0.1";
        return testing::AssertionSuccess();
    }
    Ui::MainWindow* Menu() const { return window->ui; }
    Ui::LiveWindow* Live() const { return window->liveWindow->ui; }
    std::string Boxes() const
    {
        std::string s;
        for (const Box& b : boxes)
            s += (b.title + ": " + b.text + "\n").toStdString();
        return s;
    }

    std::string played;
    std::unique_ptr<MainWindow> window;
    std::vector<Box> boxes;
    std::function<int(QMessageBox*)> onBox;
    int restarts = 0;
};

template <class T> T* Child(QObject* parent, const char* name)
{
    return parent != nullptr ? parent->findChild<T*>(QLatin1String(name)) : nullptr;
}

// Clears a line edit and types text into it, as a user does.
void Type(QWidget* form, const char* name, const QString& text)
{
    auto* edit = Child<QLineEdit>(form, name);
    ASSERT_NE(nullptr, edit) << name;
    edit->clear();
    QTest::keyClicks(edit, text);
}

// Picks the entry of a combo box that shows text.
void Choose(QWidget* form, const char* name, const QString& text)
{
    auto* combo = Child<QComboBox>(form, name);
    ASSERT_NE(nullptr, combo) << name;
    const int at = combo->findText(text);
    ASSERT_GE(at, 0) << name << ": no entry " << text.toStdString();
    combo->setCurrentIndex(at);
    ASSERT_EQ(text, combo->currentText()) << name;
}

void Click(QWidget* form, const char* name)
{
    auto* button = Child<QAbstractButton>(form, name);
    ASSERT_NE(nullptr, button) << name;
    ASSERT_TRUE(button->isEnabled()) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

// The station item named name in the phonebook window's tree, or null.
QTreeWidgetItem* StationItem(choosestation* book, const QString& name)
{
    const QList<QTreeWidgetItem*> found =
        book->stationTree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive, 0);
    for (QTreeWidgetItem* item : found)
        if (item->parent() != nullptr)
            return item;
    return nullptr;
}

// Clicks a station of the phonebook window's tree, its phonebook opened first.
void ClickStation(choosestation* book, const QString& name)
{
    QTreeWidgetItem* item = StationItem(book, name);
    ASSERT_NE(nullptr, item) << name.toStdString();
    item->parent()->setExpanded(true);
    book->stationTree->scrollToItem(item);
    const QRect r = book->stationTree->visualItemRect(item);
    ASSERT_FALSE(r.isEmpty()) << name.toStdString();
    QTest::mouseClick(book->stationTree->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    ASSERT_EQ(item, book->stationTree->currentItem());
}

// The main window (and what is above it) into the screenshot folder; checked for content.
void Screenshot(MainWindow* w, QWidget* above, const QString& name)
{
    QDir().mkpath(kShots);
    QRect area = w->frameGeometry();
    if (above != nullptr)
        area = area.united(above->frameGeometry());
    const QString file = SaveScreenArea(w, area, kShots + QLatin1Char('/') + name);
    EXPECT_TRUE(HasContent(QImage(file))) << file.toStdString();
}

// ---- a stream station made in the editor

TEST(Acceptance, IcecastStationStreamsAndReportsTheServerGone)
{
    for (const char* program : {"icecast2", "ffmpeg"})
        ASSERT_TRUE(RequirePeer(program));
    ScratchDir dir("acceptance-stream");
    ASSERT_TRUE(dir.ok()) << dir.error;
    // icecast2 drops to its own user: it passes through the scratch home to its folder.
    for (const QString& folder : {ScratchRoot(), ScratchRoot() + QStringLiteral("/tmp")})
        ASSERT_EQ(0, chmod(folder.toLocal8Bit().constData(), 0711)) << folder.toStdString();
    IcecastPeer ice(dir, kPeers + "/icecast.xml.in");
    ASSERT_TRUE(ice.Start()) << ice.error;
    Program program(dir);
    ASSERT_TRUE(program.Start());
    MainWindow* w = program.window.get();
    EXPECT_EQ(QSize(320, 480), w->size());

    // Select a station → "+" → the editor: an Icecast station with its mount and password, MP2
    // at 256 kbit/s.
    program.Menu()->actionSelect_a_station->trigger();
    choosestation* book = w->chooseStation;
    ASSERT_TRUE(book != nullptr && book->isVisible());
    Click(book, "AddNew");
    addstation* editor = w->stationEditor;
    ASSERT_TRUE(editor != nullptr && editor->isVisible());
    const QString name = QStringLiteral("Stream studio");
    Type(editor, "Name", name);
    Choose(editor, "Protocol", QStringLiteral("Icecast"));
    Type(editor, "Server", QStringLiteral("127.0.0.1:%1").arg(ice.http));
    Type(editor, "Mount", QStringLiteral("/live.mp2"));
    Type(editor, "Password", QStringLiteral("sourcepw"));
    Choose(editor, "Format", QStringLiteral("MP2"));
    Choose(editor, "Samplerate", QStringLiteral("48000"));
    Choose(editor, "channels", QStringLiteral("Stereo"));
    Choose(editor, "Bitrate", QStringLiteral("256000"));
    if (auto* useDefault = Child<QAbstractButton>(editor, "UseDefaultUser");
        useDefault != nullptr && useDefault->isChecked())
        QTest::mouseClick(useDefault, Qt::LeftButton);
    Type(editor, "User", QString());  // "source"
    Click(editor, "OK");
    ASSERT_TRUE(EventsUntil([editor] { return !editor->isVisible(); }, 5000));
    ClickStation(book, name);
    Click(book, "done");
    ASSERT_TRUE(EventsUntil([book] { return !book->isVisible(); }, 5000));
    ASSERT_EQ(kProtocolIcecast, liveLib->currentProfile.protocol);
    ASSERT_EQ(256000, liveLib->currentProfile.bitrate);
    EXPECT_EQ(name, program.Live()->Station->text());

    // The microphone button puts it on air: the mount is listed with Layer II's type.
    Ui::LiveWindow* live = program.Live();
    const std::string listed =
        "\"listenurl\":\"http://127.0.0.1:" + std::to_string(ice.http) + "/live.mp2\"";
    const auto status = [&ice] { return HttpGet(ice.http, "/status-json.xsl"); };
    QTest::mouseClick(live->MicButton, Qt::LeftButton);
    ASSERT_TRUE(EventsUntil([&] { return status().find(listed) != std::string::npos; }, 30000))
        << status() << program.Boxes();
    EXPECT_NE(std::string::npos, status().find("\"server_type\":\"audio/mpeg\"")) << status();
    EXPECT_TRUE(live->MicButton->isChecked());
    EXPECT_TRUE(live->ConnectButton->isChecked());
    auto* meter = Child<LevelMeter>(w->liveWindow, "_LevelMeter");
    ASSERT_NE(nullptr, meter);
    EXPECT_TRUE(EventsUntil([meter] { return meter->OutGroup().litSegments[0] > 0; }, 10000));

    // A listener decodes the stream: our 1000 Hz.
    const std::string raw = dir.File("listener.raw");
    PeerRunner listener("ffmpeg", dir.File("listener.log"));
    ASSERT_TRUE(listener.Start({"ffmpeg",
                                "-v",
                                "error",
                                "-nostdin",
                                "-y",
                                "-i",
                                "http://127.0.0.1:" + std::to_string(ice.http) + "/live.mp2",
                                "-t",
                                "2.5",
                                "-f",
                                "s16le",
                                "-ac",
                                "2",
                                "-ar",
                                "48000",
                                raw}))
        << listener.error;
    ASSERT_TRUE(EventsUntil([&listener] { return !listener.Running(); }, 60000)) << listener.Log();
    EXPECT_EQ(0, listener.exitStatus()) << listener.Log();
    {
        const std::string bytes = ReadText(raw);
        std::vector<int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        ASSERT_GE(samples.size(), size_t(2 * 48000 * 2.4)) << listener.Log();
        samples.erase(samples.begin(), samples.begin() + 2 * 24000);  // the decoder's start
        const std::vector<ToneMeasure> m = MeasureTone(samples, 2, 48000);
        ASSERT_EQ(2u, m.size());
        EXPECT_NEAR(1000.0, m[0].hz, 2.0);
        EXPECT_NEAR(1000.0, m[1].hz, 2.0);
    }
    EXPECT_TRUE(program.boxes.empty()) << program.Boxes();

    // The server goes: one critical box with the whole failure, the window off.
    QMessageBox* shown = nullptr;
    program.onBox = [&](QMessageBox* box) {
        shown = box;
        // Beside the main window, so that the picture shows the window off as well.
        box->adjustSize();
        box->move(w->frameGeometry().topRight() + QPoint(8, 60));
        box->show();
        Screenshot(w, box, QStringLiteral("acceptance-stream-failed.png"));
        box->hide();
        return int(QMessageBox::Ok);
    };
    ASSERT_TRUE(ice.Stop()) << ice.runner.error;
    ASSERT_TRUE(EventsUntil([&] { return !program.boxes.empty(); }, 60000));
    QTest::qWait(200);  // a second box would follow from the same report
    ASSERT_EQ(1u, program.boxes.size()) << program.Boxes();
    EXPECT_NE(nullptr, shown);
    EXPECT_EQ(QMessageBox::Critical, program.boxes[0].icon);
    EXPECT_EQ(QStringLiteral("Connect error"), program.boxes[0].title);
    const std::regex whole("The stream to Stream studio ended: (the server closed the connection|"
                           "the server stopped taking the stream)\\.\nError nr:-[0-9]+");
    EXPECT_TRUE(std::regex_match(program.boxes[0].text.toStdString(), whole)) << program.Boxes();
    EXPECT_FALSE(live->MicButton->isChecked());
    EXPECT_FALSE(live->ConnectButton->isChecked());
    EXPECT_EQ(QStringLiteral("QPushButton{border-image: url(:/MicButtonOff);}"),
              live->MicButton->styleSheet());
    EXPECT_EQ(nullptr, liveLib->engineHandle.load());
    EXPECT_EQ(kStateIdle, liveLib->callState.load());
    EXPECT_TRUE(EventsUntil([meter] { return meter->OutGroup().litSegments[0] == 0; }, 5000))
        << meter->OutGroup().litSegments[0];
}

// ---- settings backup and restore

// Opens Options through the menu on the tab named tab.
Options* OptionsOn(Program& program, const char* tab)
{
    program.Menu()->actionOptions->trigger();
    Options* o = program.window->options;
    EXPECT_TRUE(o != nullptr && o->isVisible());
    auto* tabs = Child<QTabWidget>(o, "tabWidget");
    EXPECT_NE(nullptr, tabs);
    if (tabs != nullptr)
        tabs->setCurrentWidget(Child<QWidget>(o, tab));
    return o;
}

// Options → SIP: the account typed in and confirmed.
void TypeAccount(Program& program, const QString& user, const QString& password)
{
    Options* o = OptionsOn(program, "tab_SIP");
    Type(o, "User", user);
    Type(o, "Password", password);
    Click(o, "OK");
    ASSERT_TRUE(EventsUntil([o] { return !o->isVisible(); }, 5000));
    ASSERT_EQ(user.toUtf8(), liveLib->defaultUser);
}

TEST(Acceptance, RestoreBringsBackWhatTheBackupHeld)
{
    ScratchDir dir("acceptance-restore");
    ASSERT_TRUE(dir.ok()) << dir.error;
    Program program(dir);
    ASSERT_TRUE(program.Start());
    const QString echo = QStringLiteral("Echo server");
    TypeAccount(program, QStringLiteral("reporter"), QStringLiteral("secret"));

    // Backup: the save dialog answered with a file of the scratch folder.
    const QString archive = QString::fromStdString(dir.File("settings-backup.zip"));
    QStringList dialogs;
    SetSaveFileHook([&](QWidget*, const QString& caption, const QString&, const QString&) {
        dialogs << caption;
        return archive;
    });
    Click(OptionsOn(program, "tab_general"), "BackupData");
    ASSERT_TRUE(EventsUntil([&program] { return !program.boxes.empty(); }, 30000));
    ASSERT_EQ(1u, program.boxes.size()) << program.Boxes();
    EXPECT_EQ(QStringLiteral("Backup data done"), program.boxes[0].title) << program.Boxes();
    ASSERT_TRUE(QFileInfo::exists(archive));

    // The user deletes a station and changes the account.
    program.Menu()->actionSelect_a_station->trigger();
    choosestation* book = program.window->chooseStation;
    ASSERT_TRUE(book != nullptr && book->isVisible());
    ClickStation(book, echo);
    Click(book, "Trashcan");
    ASSERT_EQ(2u, program.boxes.size()) << program.Boxes();
    EXPECT_EQ(QStringLiteral("Delete Station"), program.boxes[1].title);
    ASSERT_EQ(nullptr, StationItem(book, echo));
    Click(book, "done");
    TypeAccount(program, QStringLiteral("somebody.else"), QStringLiteral("other"));

    // Restore: the open dialog names the archive, the question is answered Yes.
    SetOpenFileHook([&](QWidget*, const QString& caption, const QString&, const QString&) {
        dialogs << caption;
        return archive;
    });
    Click(OptionsOn(program, "tab_general"), "RestoreData");
    ASSERT_TRUE(EventsUntil([&program] { return program.restarts > 0; }, 30000)) << program.Boxes();
    ASSERT_EQ(4u, program.boxes.size()) << program.Boxes();
    EXPECT_EQ(QMessageBox::Question, program.boxes[2].icon);
    EXPECT_EQ(QStringLiteral("Restore data"), program.boxes[2].title);
    EXPECT_EQ(QStringLiteral("Restore data done"), program.boxes[3].title) << program.Boxes();
    EXPECT_EQ(1, program.restarts);
    EXPECT_EQ(2, dialogs.size());

    // The restarted program on the same folders.
    ASSERT_TRUE(program.Start());
    EXPECT_EQ(QByteArray("reporter"), liveLib->defaultUser);
    program.Menu()->actionSelect_a_station->trigger();
    book = program.window->chooseStation;
    ASSERT_TRUE(book != nullptr && book->isVisible());
    EXPECT_NE(nullptr, StationItem(book, echo));
    EXPECT_EQ(1, program.restarts);
}

}  // namespace

}  // namespace acceptance_e2e_test
