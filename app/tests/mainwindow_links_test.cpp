// Station links reaching the main window (command line, second starts, link handlers), the
// consent that the ask-to-call dialog gives before anything live is stopped or connected, and
// files dropped on the window.
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QMimeData>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "appcore.h"
#include "asktocall.h"
#include "choosestation.h"
#include "clivelib.h"
#include "clivelib_call.h"
#include "livewindow.h"
#include "mainwindow.h"
#include "scratch_home.h"
#include "startup.h"
#include "windowhelpers.h"

namespace mainwindow_links_test {

namespace {

// A live window that records what the main window asks of it, and does nothing.
class RecordingLiveWindow : public LiveWindow {
public:
    using LiveWindow::LiveWindow;
    // None of the three overrides calls the base class, so no call or recording starts and
    // CLiveLib keeps the state a test sets by hand. The flag picks the word: true is "connect",
    // false is "hang up".
    void StartStopMicConnect(bool on) override { calls.push_back(on ? "connect" : "hang up"); }
    void StartStopRecording(bool on) override { calls.push_back(on ? "record" : "stop recording"); }
    void AutoConnectOnStart() override { calls.push_back("auto-connect"); }
    std::vector<std::string> calls;
};

// Title and text are copied out of a box inside the hook, so a test can compare them after the box
// itself is gone.
struct Box {
    QString title;
    QString text;
};

// Waits while progress is possible: the condition is polled with the event loop running, and
// the wait ends when it holds or the deadline passes. Generous: a healthy program needs a
// fraction of it.
template <typename F> bool WaitFor(F condition, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms)
            return false;
        // Sockets, timers and queued slots of this thread move on only while events are processed,
        // so nothing would change without this call. The short sleep after it keeps the wait from
        // spinning when no events come.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qSleep(2);
    }
    return true;
}

class MainWindowLinks : public testing::Test {
protected:
    void SetUp() override
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Halvorn"));
        QCoreApplication::setApplicationName(QStringLiteral("Orvacast-VK"));
        InstallLocation = kInstallDefault;
        QSettings().clear();
        QSettings().sync();
        // Has to be in place before the MainWindow constructor runs. A live window made later by
        // CreateLiveWindow passes through here too, so live follows it.
        MainWindow::liveWindowFactory = [this](QWidget* parent) {
            live = new RecordingLiveWindow(parent);
            return live;
        };
        // Answers at once instead of running a modal loop, which would stall the test. The lambda
        // reads answer when a box comes, so a test can change it between two steps.
        SetMessageBoxHook([this](QMessageBox* box) {
            boxes.push_back({box->windowTitle(), box->text()});
            return answer;
        });
        // The phonebook window has a runner of its own. It replies Ok whatever answer says, and
        // adds to the same boxes.
        choosestation::runMessageBox = [this](QMessageBox* box) {
            boxes.push_back({box->windowTitle(), box->text()});
            return int(QMessageBox::Ok);
        };
        savedArguments = ArgumentList;
    }
    void TearDown() override
    {
        // Tests set these three by hand with no call or recording behind them; they go back to
        // idle before the window is destroyed.
        if (liveLib != nullptr) {
            liveLib->recording = false;
            liveLib->callState = 0;
            liveLib->micLive = false;
        }
        // The data folder lives as long as the process: the next test starts without links.
        const QString phonebooks = w ? w->chooseStation->phonebookFolder : QString();
        // The folder's path is read through w, hence before this; the files are removed only once
        // the window that uses them is gone.
        w.reset();
        if (!phonebooks.isEmpty())
            QDir(phonebooks).removeRecursively();
        ArgumentList = savedArguments;
        // This hook and the ones reset below can hold the fixture or a local of a test, so none
        // may stay behind for the next test.
        SetMessageBoxHook(MessageBoxHook());
        choosestation::runMessageBox = [](QMessageBox* box) { return box->exec(); };
        MainWindow::liveWindowFactory = nullptr;
        MainWindow::restoreData = nullptr;
    }
    // Sets the arguments first because the constructor reads them: a link among them is pending
    // when Make returns. Start-up is not completed here, so the link is not opened yet.
    void Make(const QByteArrayList& arguments = {"orvacast-vk"})
    {
        ArgumentList = arguments;
        w = std::make_unique<MainWindow>();
    }
    void MakeStarted()
    {
        Make();
        w->CompleteStartup();
    }
    Phonebook* Links() const { return w->chooseStation->phonebooks[1]; }
    QStringList LinkNames() const
    {
        QStringList out;
        for (int i = 0; i < Links()->count; ++i)
            out << Links()->StationName(i);
        return out;
    }
    QString AskedText() const
    {
        if (w->askToCall == nullptr || !w->askToCall->isVisible())
            return QString();
        return w->askToCall->findChild<QLabel*>(QStringLiteral("label"))->text();
    }

    ScopedSettingsStore store_;
    QByteArrayList savedArguments;
    RecordingLiveWindow* live = nullptr;
    std::unique_ptr<MainWindow> w;
    std::vector<Box> boxes;
    int answer = QMessageBox::Ok;
};

// Only one link can be pending. A later link replaces it, so the station "First" never reaches the
// list when start-up completes.
TEST_F(MainWindowLinks, ACommandLineLinkWaitsForStartUpAndTheNewestWins)
{
    Make({"orvacast-vk", "ORVA:first?Name=First"});
    EXPECT_EQ(w->pendingStationLink, QStringLiteral("ORVA:first?Name=First"));
    EXPECT_TRUE(w->CheckCommandLine({"orvacast-vk"}));
    EXPECT_FALSE(w->CheckCommandLine({"orvacast-vk", "--other"}));
    // Within one argument list the first link counts, so "orva:third" is passed over; between two
    // calls the later one wins. An argument that is no link, as above, leaves the pending one
    // alone.
    EXPECT_FALSE(w->CheckCommandLine({"orvacast-vk", "orva:second?Name=Second", "orva:third"}));
    EXPECT_EQ(w->pendingStationLink, QStringLiteral("orva:second?Name=Second"));

    w->CompleteStartup();
    EXPECT_TRUE(w->pendingStationLink.isEmpty());
    EXPECT_EQ(LinkNames(), QStringList{QStringLiteral("Second")});
    EXPECT_EQ(AskedText(), QStringLiteral("Added to station list:\nSecond"));

    // After start-up a link opens at once, as newURL and the lower-case intent do.
    w->CheckCommandLine({"orvacast-vk", "Orva:third?Name=Third"});
    w->newURL(QStringLiteral("orva:fourth?Name=Fourth"));
    w->onReceiveIntentInfo(QStringLiteral("orva:fifth?Name=Fifth"));
    w->onReceiveIntentInfo(QStringLiteral("ORVA:sixth?Name=Sixth"));  // exact case only
    // "First" was replaced before start-up and "Sixth" was refused for its capitals, so four of
    // the six names remain.
    EXPECT_EQ(LinkNames(), QStringList({"Second", "Third", "Fourth", "Fifth"}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MainWindowLinks, ALinkThatAsksToCallIsOfferedAndNeverConnectsByItself)
{
    MakeStarted();
    w->CheckCommandLine({"orvacast-vk", "orva:studio:5004?Name=Studio&Connect=1"});
    EXPECT_EQ(LinkNames(), QStringList{QStringLiteral("Studio")});
    EXPECT_EQ(AskedText(), QStringLiteral("Added to station list:\nStudio"));
    // Longer than the 1000 ms after which a link used to connect by itself.
    QTest::qWait(1300);
    EXPECT_TRUE(live->calls.empty());
}

// Each case sets the state in CLiveLib, opens a link and presses a button. With something to stop,
// Call stops it at once and connects later from the event loop through AutoConnectOnStart; with
// nothing to stop it connects directly.
TEST_F(MainWindowLinks, CallStopsWhatIsLiveThenConnectsAndDoneChangesNothing)
{
    MakeStarted();
    struct Case {
        const char* label;
        bool recording;
        int callState;
        bool micLive;
        bool call;  // Call, else Done
        // Words recorded by the time the button's handler returns, before any further event has
        // run.
        std::vector<std::string> now;
        bool reconnects;
    };
    // Hanging up takes both a connected call and a live microphone. With the microphone live but
    // the peer still awaited, or connected with no live microphone, the outcome is a plain
    // "connect".
    const Case cases[] = {
        {"recording and streaming",
         true,
         kStateConnected,
         true,
         true,
         {"stop recording", "hang up"},
         true},
        {"recording only", true, kStateIdle, false, true, {"stop recording"}, true},
        {"a ringing call is not hung up",
         false,
         kStateWaitingForPeer,
         true,
         true,
         {"connect"},
         false},
        {"connected but nothing flowing", false, kStateConnected, false, true, {"connect"}, false},
        {"Done", true, kStateConnected, true, false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // One live window serves all cases, so words left from the one before would be counted
        // again.
        live->calls.clear();
        liveLib->recording = c.recording;
        liveLib->callState = c.callState;
        liveLib->micLive = c.micLive;
        w->newURL(QStringLiteral("orva:h?Name=Linked"));
        ASSERT_FALSE(AskedText().isEmpty());
        if (c.call)
            w->askToCall->on_call_clicked();
        else
            w->askToCall->on_reject_clicked();
        EXPECT_FALSE(w->askToCall->isVisible());
        // No event has run since the click, so an "auto-connect" that came too early would show up
        // here as an extra word.
        EXPECT_EQ(live->calls, c.now);
        if (c.reconnects) {
            std::vector<std::string> expected = c.now;
            expected.push_back("auto-connect");
            EXPECT_TRUE(WaitFor([&] { return live->calls.size() == expected.size(); }));
            EXPECT_EQ(live->calls, expected);
        }
    }
    // The dialog's Call is connected once, to the main window, and stays so with a new live
    // window, which then takes the call.
    w->CreateLiveWindow(false);
    int rows = 0;
    for (const MainWindow::Wiring& row : w->Connections())
        if (row.sender == QLatin1String("ask-to-call dialog") &&
            row.signal == QLatin1String("Call(bool)")) {
            ++rows;
            EXPECT_EQ(row.receiver, QStringLiteral("main window"));
            EXPECT_EQ(row.slot, QStringLiteral("CallAskedStation(bool)"));
            EXPECT_TRUE(row.made);
        }
    EXPECT_EQ(rows, 1);
    // The last case left a recording and a connected call behind. Without these resets Call would
    // stop them first; micLive stays true, which alone stops nothing.
    liveLib->recording = false;
    liveLib->callState = 0;
    w->AskToCall(QStringLiteral("Again"));
    w->askToCall->on_call_clicked();
    // live is now the second window, made by the factory through CreateLiveWindow. Exactly one
    // "connect" shows that the call went to it and went once.
    EXPECT_EQ(live->calls, std::vector<std::string>{"connect"});
}

// A link may name a catalogue entry this program cannot send: the station is added all the
// same, and the offer to call says that its format cannot be sent.
TEST_F(MainWindowLinks, ALinkWithAFormatThatCannotBeSentIsKeptAndTheOfferSaysSo)
{
    MakeStarted();
    const QString added = QStringLiteral("Added to station list:\n");
    const QString warning = QStringLiteral(
        "\n\nThis station's audio format cannot be sent. Choose another format in the station "
        "editor before calling.");
    const struct {
        const char* query;
        // Number stored in the station after the link is read, which can differ from the one in
        // the link: 300 ends as 255, not as 300 - 256 = 44.
        int codec;
        // False when the offer must carry the warning. The number in the link does not decide
        // alone: 27 is kept and warned of under Protocol=34, but under Protocol=35 it becomes
        // kCodecNone without a warning.
        bool sendable;
    } cases[] = {
        {"Protocol=34&Codec=1", 1, false},
        {"Protocol=34&Codec=2", 2, false},
        {"Protocol=34&Codec=5", 5, false},
        {"Protocol=34&Codec=6", 6, false},
        {"Protocol=34&Codec=13", 13, false},
        {"Protocol=34&Codec=14", 14, false},
        {"Protocol=34&Codec=15", 15, false},
        {"Protocol=34&Codec=17", 17, false},
        {"Protocol=34&Codec=27", 27, false},
        {"Codec=13", 13, false},  // RTP
        {"Protocol=34&Codec=300", 255, false},
        {"Protocol=34", kCodecG722, true},
        {"Codec=26", kCodecFollowCaller, true},
        {"Protocol=35&Codec=27", kCodecNone, true},
    };
    // Serves as name suffix and as expected count. The first link is "Linked0" at index 0 with n
    // already 1, hence n - 1 below.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const QString name = QStringLiteral("Linked%1").arg(n++);
        w->newURL(QStringLiteral("orva:studio.test?Name=%1&%2").arg(name, QLatin1String(c.query)));
        ASSERT_EQ(LinkNames().size(), n);
        EXPECT_EQ(Links()->StationName(n - 1), name);
        EXPECT_EQ(int(Links()->stations[n - 1]->codec), c.codec);
        // The dialog stays open from one case to the next, so each link has to replace the whole
        // text, warning included.
        EXPECT_EQ(AskedText(), added + name + (c.sendable ? QString() : warning));
    }
    EXPECT_TRUE(live->calls.empty());
    EXPECT_TRUE(boxes.empty());
}

// ---- Second starts

class SecondStarts : public MainWindowLinks {
protected:
    void SetUp() override
    {
        MainWindowLinks::SetUp();
        MakeStarted();
        ASSERT_TRUE(w->localServer->isListening());
    }
    // Plays the second program start from within the same process. EXPECT is used because ASSERT
    // cannot stand in a function that returns a value.
    std::unique_ptr<QLocalSocket> Connect()
    {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(w->localServer->fullServerName());
        EXPECT_TRUE(socket->waitForConnected(5000));
        return socket;
    }
    // Until the window has closed the connection.
    static bool ClosedByWindow(QLocalSocket* socket)
    {
        return WaitFor([socket] { return socket->state() == QLocalSocket::UnconnectedState; });
    }
};

TEST_F(SecondStarts, ALinkInTwoPiecesArrivesWhole)
{
    auto socket = Connect();
    socket->write("orva:127.0.0.1:5004?Name=Two");
    socket->flush();
    QTest::qWait(200);
    socket->write("Halves");
    socket->flush();
    // The end of the connection is the end of the link. If the first piece were opened by itself,
    // the station would be called "Two".
    socket->disconnectFromServer();
    EXPECT_TRUE(WaitFor([&] { return Links()->count == 1; }));
    EXPECT_EQ(LinkNames(), QStringList{QStringLiteral("TwoHalves")});
}

TEST_F(SecondStarts, SilentSlowHugeAndBrokenConnectionsAddNothingAndNeverBlock)
{
    // A GUI timer keeps firing while the window waits for a silent sender.
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
    tick.start(20);
    auto silent = Connect();
    ASSERT_TRUE(ClosedByWindow(silent.get()));
    EXPECT_GE(ticks, 10);  // 1000 ms of wait at 20 ms: about 50 ticks

    // One byte every 500 ms: what came within the wait is no link.
    auto slow = Connect();
    const QByteArray link = "orva:slow?Name=Slow";
    // Sending all 19 bytes would take 9.5 s. The window gives up after about 1 s, when two or
    // three bytes have gone out, and the state check then ends the loop.
    for (int i = 0; i < link.size() && slow->state() == QLocalSocket::ConnectedState; ++i) {
        slow->write(link.mid(i, 1));
        slow->flush();
        QTest::qWait(500);
    }
    ASSERT_TRUE(ClosedByWindow(slow.get()));

    // 1 MB is dropped at 64 KiB, even though it begins like a link.
    auto huge = Connect();
    // 1 << 20 is 1,048,576 bytes, sixteen times the 65,536 allowed, so the limit is reached long
    // before the end.
    huge->write("orva:huge?Name=Huge&Seed=" + QByteArray(1 << 20, 'x'));
    ASSERT_TRUE(ClosedByWindow(huge.get()));

    // Bytes that are no UTF-8 and no link.
    auto broken = Connect();
    broken->write("\xff\xfe\x80orva:b");
    broken->disconnectFromServer();
    QTest::qWait(100);

    // A valid link afterwards still arrives: the window kept serving.
    auto good = Connect();
    good->write("orva:ok?Name=After");
    good->disconnectFromServer();
    EXPECT_TRUE(WaitFor([&] { return Links()->count > 0; }));
    // The only look at the list in this test: a station from any of the four senders before would
    // appear beside "After".
    EXPECT_EQ(LinkNames(), QStringList{QStringLiteral("After")});
}

// ---- Dropped files and outside intents

class Drops : public MainWindowLinks {
protected:
    void SetUp() override
    {
        MainWindowLinks::SetUp();
        MakeStarted();
        ASSERT_TRUE(dir.isValid());
    }
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Drags urls over the window and drops them; answers whether every step was accepted. The
    // events go straight to the window: without a drag in progress QApplication would not
    // deliver a drop.
    bool Drop(const QList<QUrl>& urls)
    {
        // QWidget keeps event() protected; through a QObject pointer it is public.
        QObject* target = w.get();
        // The events keep only a pointer to this object, so it has to live until the last one is
        // delivered.
        QMimeData data;
        data.setUrls(urls);
        const QPoint at(10, 10);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        target->event(&enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        target->event(&move);
        QDragLeaveEvent leave;
        target->event(&leave);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        target->event(&drop);
        return enter.isAccepted() && move.isAccepted() && leave.isAccepted();
    }
    QTemporaryDir dir;
};

TEST_F(Drops, APhonebookInAnyCaseOpensEverythingElseIsWarnedOrIgnored)
{
    const QByteArray csv =
        "profile,Server,User,Password,Protocol\r\nDropped,dropped.example.org,,,32\r\n";
    const QString phonebook = Write(QStringLiteral("X.CSV"), csv);
    const QString empty = Write(QStringLiteral("empty.csv"), "no,stations\r\n");
    const QString wav = Write(QStringLiteral("take.wav"), "RIFF");
    const QString playlist = Write(QStringLiteral("show.OPL"), "");
    // A folder with a phonebook's ending: the name alone must not make it one.
    QDir(dir.path()).mkdir(QStringLiteral("folder.csv"));
    QList<QUrl> ten;
    for (int i = 0; i < 10; ++i)
        ten << QUrl::fromLocalFile(wav);
    const Box unsupported{QStringLiteral("Load File"),
                          QStringLiteral("This type of file is not supported")};
    struct Case {
        const char* label;
        QList<QUrl> urls;
        int boxes;
        int newBooks;
    };
    const Case cases[] = {
        {"a folder", {QUrl::fromLocalFile(dir.filePath(QStringLiteral("folder.csv")))}, 0, 0},
        {"an http URL", {QUrl(QStringLiteral("http://example.org/x.csv"))}, 0, 0},
        {"a missing file", {QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone.csv")))}, 0, 0},
        {"a wav file", {QUrl::fromLocalFile(wav)}, 1, 0},
        {"a playlist", {QUrl::fromLocalFile(playlist)}, 1, 0},
        {"ten files at once", ten, 10, 0},
        {"a phonebook in capitals", {QUrl::fromLocalFile(phonebook)}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        boxes.clear();
        w->chooseStation->hide();
        const int books = w->chooseStation->phonebookCount;
        EXPECT_TRUE(Drop(c.urls));
        ASSERT_EQ(int(boxes.size()), c.boxes);
        for (const Box& b : boxes) {
            EXPECT_EQ(b.title, unsupported.title);
            EXPECT_EQ(b.text, unsupported.text);
        }
        EXPECT_EQ(w->chooseStation->phonebookCount, books + c.newBooks);
        EXPECT_EQ(w->chooseStation->isVisible(), c.newBooks > 0);
        EXPECT_TRUE(live->calls.empty());
    }
    // The dropped phonebook's station, and a ".csv" without one: the phonebook's own warning.
    EXPECT_GE(w->chooseStation->selectProfilebyName(QStringLiteral("Dropped")), 0);
    boxes.clear();
    const int books = w->chooseStation->phonebookCount;
    // The ending passes, so the file gets as far as the phonebook reader, whose box has the title
    // "Phonebook" and not "Load File".
    Drop({QUrl::fromLocalFile(empty)});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, QStringLiteral("Phonebook"));
    EXPECT_EQ(w->chooseStation->phonebookCount, books);
}

TEST_F(Drops, IntentsAskBeforeLoadingAPhonebookOrRestoringABackup)
{
    const QString phonebook =
        Write(QStringLiteral("intent.csv"),
              "profile,Server,User,Password,Protocol\r\nIntent,i.example.org,,,32\r\n");
    QStringList restored;
    // Takes the place of the restore: notes the file and returns false. It refers to a local of
    // this test, and TearDown removes it.
    MainWindow::restoreData = [&restored](const QString& file, QString*) {
        restored << file;
        return false;
    };
    const int books = w->chooseStation->phonebookCount;
    w->onReceiveIntentInfo(QString());
    answer = QMessageBox::No;
    w->onReceiveIntentInfo(phonebook);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, QString());
    EXPECT_EQ(boxes[0].text, QStringLiteral("Load as Phonebook: ") + phonebook);
    EXPECT_EQ(w->chooseStation->phonebookCount, books);
    answer = QMessageBox::Yes;
    w->onReceiveIntentInfo(phonebook);
    EXPECT_EQ(w->chooseStation->phonebookCount, books + 1);
    EXPECT_TRUE(w->chooseStation->isVisible());
    // "Backup" and ".zip": the restore asks first; declined, nothing is restored.
    boxes.clear();
    answer = QMessageBox::No;
    w->onReceiveIntentInfo(QStringLiteral("/tmp/Backup-2025.zip"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, QStringLiteral("Restore data"));
    EXPECT_TRUE(restored.isEmpty());
    boxes.clear();
    w->onReceiveIntentInfo(QStringLiteral("/tmp/backup.ZIP"));  // exact case: nothing
    EXPECT_TRUE(boxes.empty());
}

}  // namespace

}  // namespace mainwindow_links_test
