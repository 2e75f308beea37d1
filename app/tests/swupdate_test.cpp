// The update dialog offscreen: what construction stores and requests, what an answer stores and
// shows, the prompt's texts, Download, Skip and Cancel, and language changes. The clock, the
// time since the request and the browser are the dialog's seams; no test waits on real time.
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/types.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

#include "appcore.h"
#include "scoped_env.h"
#include "scratch_home.h"
#include "scripted_reply.h"
#include "swupdate.h"
#include "updatelist.h"
#include "windowhelpers.h"

namespace swupdate_test {

namespace {

// No proxy of the machine may stand between the dialog and loopback.
const bool kProxiesCleared = [] {
    // Runs while static objects are set up, before main and so before a test can create a network
    // object. Both spellings are cleared because environment names are case-sensitive.
    for (const char* name : {"http_proxy", "https_proxy", "no_proxy", "HTTP_PROXY", "HTTPS_PROXY"})
        unsetenv(name);
    return true;
}();

// The tests compare with the literal 2026-03-10, so a change here has to be made in those strings
// as well.
const QDate kToday(2026, 3, 10);

// Puts the dialog's static seams under the test's control. They belong to the class and not to one
// dialog, so they are set before a dialog is built and put back after each test.
class SwUpdate : public testing::Test {
protected:
    void SetUp() override
    {
        swupdate::today = [] { return kToday; };
        // Reads the member at each call, so a test may change elapsedMs after the dialog exists
        // and still affect the next answer.
        swupdate::elapsedSinceRequestMs = [this] { return elapsedMs; };
        // True stands for a browser that took the address, on which the dialog asks the program to
        // quit. A test for the failing case replaces this function.
        swupdate::openUrl = [this](const QUrl& url) {
            opened << url;
            return true;
        };
        // Answers each box at once with Ok, so no modal box blocks the run, and keeps its text for
        // the test to examine.
        previousBoxHook = SetMessageBoxHook([this](QMessageBox* box) {
            boxes << box->text();
            return int(QMessageBox::Ok);
        });
        // A port nothing listens on: a request fails at once, without a name look-up.
        Set("server", QStringLiteral("https://127.0.0.1:1/"));
    }
    void TearDown() override
    {
        // The functions set above capture this fixture, which is gone after the test, so none may
        // stay behind. The wait and the manager factory are reset too, because single tests change
        // them and the factory captures a local variable.
        swupdate::today = nullptr;
        swupdate::elapsedSinceRequestMs = nullptr;
        swupdate::openUrl = nullptr;
        swupdate::openWaitMs = 5000;
        swupdate::makeManager = nullptr;
        SetMessageBoxHook(previousBoxHook);
    }
    void Set(const char* key, const QVariant& value)
    {
        store.settings()->setValue(QStringLiteral("Update check/") + QLatin1String(key), value);
    }
    // A key that was never written reads as an empty string, not as "0". Tests use this to prove
    // that nothing was stored.
    QString Stored(const char* key) const
    {
        return store.settings()
            ->value(QStringLiteral("Update check/") + QLatin1String(key))
            .toString();
    }
    static QString Label(swupdate& d)
    {
        // The widgets are found by their object names, so renaming one in the form breaks these
        // helpers at run time and not at compile time.
        return d.findChild<QLabel*>(QStringLiteral("label"))->text();
    }
    static QString History(swupdate& d)
    {
        return d.findChild<QTextEdit*>(QStringLiteral("historyText"))->toPlainText();
    }
    static QPushButton* Button(swupdate& d, const char* name)
    {
        return d.findChild<QPushButton*>(QLatin1String(name));
    }

    ScopedSettingsStore store;
    // At 0 a list handed to TakeList counts as an immediate answer and may prompt; from 1000 on it
    // is only stored.
    qint64 elapsedMs = 0;
    QList<QUrl> opened;
    QStringList boxes;  // texts of the message boxes shown
    MessageBoxHook previousBoxHook;
};

// One version above the program's own 4.9.3, with one history entry above it and one below, so
// that the filter has something to drop. Quoted values may contain line breaks.
const QByteArray kList494 = "version=\"4.9.4\"\n"
                            "download=\"https://downloads.example.org/OrvacastVK-4.9.4.tar.gz\"\n"
                            "instructions=\"Install it over the old one.\"\n"
                            "history_4.9.4=\"- Fixes the meter.\n\"\n"
                            "history_4.9.2=\"- Old news.\n\"\n";

TEST_F(SwUpdate, FirstStartStoresTodayAndSendsNoRequest)
{
    swupdate d(nullptr, true);
    EXPECT_EQ(Stored("last"), QStringLiteral("2026-03-10"));
    EXPECT_EQ(d.PendingReply(), nullptr);
    EXPECT_FALSE(d.isVisible());
    // Missing keys are held as "0", which counts as no version and never prompts.
    for (const QString& v :
         {d.lastVersion, d.lastDownload, d.lastHistory, d.lastInstructions, d.skipVersion})
        EXPECT_EQ(v, QStringLiteral("0"));
    // The versions in these tests are chosen around this number: 4.9.4 is newer and 4.9.2 older.
    // Raising the program's version means revisiting them.
    EXPECT_EQ(d.appVersion, QStringLiteral("4.9.3"));
}

TEST_F(SwUpdate, ARequestGoesOutWhenTheLastOneIsTwoDaysOldOrInTheFuture)
{
    struct Row {
        QVariant last;
        bool autoCheck;
        bool request;
    };
    // With today at 10 March, the 9th is one day old and too recent, while the 8th is two days old
    // and due. The 11th lies ahead, as after a clock was set back, and is due at once instead of
    // blocking checks until that day. The last row is old enough but has the automatic check off.
    const Row rows[] = {
        {kToday.toString(Qt::ISODate), true, false},
        {kToday.addDays(-1).toString(Qt::ISODate), true, false},
        {kToday.addDays(-2).toString(Qt::ISODate), true, true},
        {kToday.addDays(1).toString(Qt::ISODate), true, true},
        {kToday.addDays(-30), true, true},  // a date value, as an older store may hold
        {QStringLiteral("not a date"), true, false},
        {kToday.addDays(-3).toString(Qt::ISODate), false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.last.toString().toStdString() + (r.autoCheck ? " auto" : " manual"));
        Set("last", r.last);
        swupdate d(nullptr, r.autoCheck);
        EXPECT_EQ(d.PendingReply() != nullptr, r.request);
        // The date moves to today when a request goes out, and also when the stored value is no
        // date, which is handled like a first start. In the other rows it must stay: 2026-03-09 is
        // still 2026-03-09 afterwards, or the two days would never be reached.
        const bool today = r.request || !r.last.toDate().isValid();
        EXPECT_EQ(Stored("last"), today ? QStringLiteral("2026-03-10") : r.last.toString());
    }
}

TEST_F(SwUpdate, StoredValuesAreTestedFirstThenAFailedRequestStoresNothing)
{
    Set("last", kToday.addDays(-3).toString(Qt::ISODate));
    Set("lastversion", QStringLiteral("4.9.4"));
    Set("lastinstructions", QStringLiteral("Stored."));
    swupdate d(nullptr, true);
    // Already visible before the event loop has run, so the prompt can only come from the stored
    // values and not from an answer.
    EXPECT_TRUE(d.isVisible());
    EXPECT_TRUE(Label(d).contains(QStringLiteral("4.9.4\nStored.\n")));
    ASSERT_NE(d.PendingReply(), nullptr);
    // The failure is delivered through the event loop, and the pending reply turns null once it
    // has been handled. The minute is only an upper limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.PendingReply() == nullptr; }, 60000));
    EXPECT_EQ(Stored("lastversion"), QStringLiteral("4.9.4"));
    EXPECT_EQ(Stored("lastinstructions"), QStringLiteral("Stored."));
    // This key was not set beforehand, so an empty result shows that the failed request did not
    // write defaults either.
    EXPECT_EQ(Stored("lastdownload"), QString());
}

TEST_F(SwUpdate, AServerThatIsNotHttpsIsNeverAsked)
{
    // Besides other schemes, this covers an empty value, https without a host and text that is no
    // usable address.
    for (const char* server : {"", "http://127.0.0.1:1/", "ftp://x/", "https://", "::"}) {
        SCOPED_TRACE(server);
        Set("server", QString::fromLatin1(server));
        swupdate d(nullptr, false);
        d.CheckForUpdates();
        EXPECT_EQ(d.PendingReply(), nullptr);
        EXPECT_EQ(Stored("last"), QStringLiteral("2026-03-10"));
    }
}

TEST_F(SwUpdate, NewerVersionShowsItsHistoryOnlyAndStoresTheFourKeys)
{
    // With the automatic check off the constructor sends nothing, so TakeList alone decides what
    // is stored and shown.
    swupdate d(nullptr, false);
    d.TakeList(kList494);
    ASSERT_TRUE(d.isVisible());
    EXPECT_EQ(Label(d),
              QStringLiteral("A newer version of ORVACAST Varnok is available: 4.9.4\n"
                             "Install it over the old one.\n"
                             "Version history since your version 4.9.3:"));
    // An entry is the version from its key followed directly by its text. The one for 4.9.2 is
    // dropped because it is not newer than 4.9.3.
    EXPECT_EQ(History(d), QStringLiteral("4.9.4- Fixes the meter.\n"));
    EXPECT_EQ(Stored("lastversion"), QStringLiteral("4.9.4"));
    EXPECT_EQ(Stored("lastdownload"),
              QStringLiteral("https://downloads.example.org/OrvacastVK-4.9.4.tar.gz"));
    // The filtered text is stored, not the whole list, so a later start can show it without the
    // server.
    EXPECT_EQ(Stored("lasthistory"), QStringLiteral("4.9.4- Fixes the meter.\n"));
    EXPECT_EQ(Stored("lastinstructions"), QStringLiteral("Install it over the old one."));
    EXPECT_TRUE(Button(d, "Download")->isVisible());
    EXPECT_TRUE(Button(d, "Download")->isDefault());
}

TEST_F(SwUpdate, OnlyAnAnswerWithinASecondPromptsAtOnce)
{
    struct Row {
        qint64 elapsed;
        bool shown;
    };
    // The limit itself is already too late: 999 ms prompts, 1000 ms does not.
    for (const Row r : {Row{0, true}, Row{999, true}, Row{1000, false}, Row{1500, false}}) {
        SCOPED_TRACE(r.elapsed);
        // Without this the version stored by the previous row would still be there and the check
        // of lastversion would prove nothing.
        store.settings()->clear();
        elapsedMs = r.elapsed;
        swupdate d(nullptr, false);
        d.TakeList(kList494);
        EXPECT_EQ(d.isVisible(), r.shown);
        EXPECT_EQ(Stored("lastversion"), QStringLiteral("4.9.4"));
    }
    // The slow answer is offered at the next start.
    swupdate next(nullptr, true);
    EXPECT_TRUE(next.isVisible());
}

TEST_F(SwUpdate, SameOrOlderVersionsDoNotPrompt)
{
    for (const char* v : {"4.9.3", "4.9.3.0", "1.0.0.0", "4.9.2", "abc", "0"}) {
        SCOPED_TRACE(v);
        swupdate d(nullptr, false);
        d.TakeList(QByteArray("version=\"") + v + "\"");
        EXPECT_FALSE(d.isVisible());
        EXPECT_FALSE(d.TestAndShow());
    }
}

TEST_F(SwUpdate, SkippedVersionIsNotOfferedAgainButTheNextOneIs)
{
    {
        swupdate d(nullptr, false);
        QSignalSpy hide(&d, &swupdate::hideme);
        d.TakeList(kList494);
        ASSERT_TRUE(d.isVisible());
        QTest::mouseClick(Button(d, "Skip"), Qt::LeftButton);
        // The dialog only emits the signal; hiding it is left to whoever owns it.
        EXPECT_EQ(hide.count(), 1);
        EXPECT_EQ(Stored("skipversion"), QStringLiteral("4.9.4"));
    }
    {
        // A second dialog knows of the skip only through the store, which shows that the choice
        // survives a restart.
        swupdate d(nullptr, true);
        EXPECT_FALSE(d.isVisible());
        d.TakeList(kList494);
        EXPECT_FALSE(d.isVisible());
        d.TakeList("version=\"4.9.4.0\"");  // the same version written longer
        EXPECT_FALSE(d.isVisible());
        d.TakeList("version=\"4.9.5\"");
        EXPECT_TRUE(d.isVisible());
    }
}

TEST_F(SwUpdate, DefaultSentenceAndServerTextShownLiterally)
{
    swupdate d(nullptr, false);
    d.TakeList("version=\"5.0\"");
    EXPECT_EQ(Label(d),
              QStringLiteral("A newer version of ORVACAST Varnok is available: 5.0\n"
                             "After downloading, just install the new version over the old one.\n"
                             "Version history since your version 4.9.3:"));
    // Keys may follow each other without a line break. The placeholders in the server's text must
    // come out unchanged, which chained arg() calls would not ensure: a later call would fill in
    // the %1 brought in by an earlier one.
    d.TakeList("version=\"5.0\"instructions=\"%1%2%3%4 <b>x</b>\"history_5.0=\"<i>y</i>\"");
    EXPECT_EQ(Label(d),
              QStringLiteral("A newer version of ORVACAST Varnok is available: 5.0\n"
                             "%1%2%3%4 <b>x</b>\n"
                             "Version history since your version 4.9.3:"));
    EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("label"))->textFormat(), Qt::PlainText);
    // Had the text been set as HTML, toPlainText would return it without the tags.
    EXPECT_EQ(History(d), QStringLiteral("5.0<i>y</i>"));
    // Empty instructions: the three-argument text.
    d.TakeList("version=\"5.0\"instructions=\"\"");
    EXPECT_EQ(Label(d),
              QStringLiteral("A newer version of ORVACAST Varnok is available: 5.0\n"
                             "Version history since your version 4.9.3:"));
}

TEST_F(SwUpdate, MissingKeysKeepTheLastVersionAndAddress)
{
    swupdate d(nullptr, false);
    // Too late to prompt, so this test looks at storing alone.
    elapsedMs = 5000;
    d.TakeList(kList494);
    d.TakeList("history_5.0=\"x\"");
    EXPECT_EQ(Stored("lastversion"), QStringLiteral("4.9.4"));
    EXPECT_EQ(Stored("lastdownload"),
              QStringLiteral("https://downloads.example.org/OrvacastVK-4.9.4.tar.gz"));
    // History and instructions are replaced by every list, even one that lacks them; only the
    // version and the address are kept from the earlier one.
    EXPECT_EQ(Stored("lasthistory"), QStringLiteral("5.0x"));
    EXPECT_EQ(Stored("lastinstructions"), QString::fromLatin1(kDefaultUpdateInstructions));
}

TEST_F(SwUpdate, DownloadOpensOnlyAnHttpsAddressOfAHost)
{
    struct Row {
        const char* address;
        bool usable;
    };
    // The scheme is compared without regard to case, and https needs a host. "0" is the value held
    // when no address is known.
    const Row rows[] = {
        {"https://downloads.example.org/OrvacastVK-4.9.4.tar.gz", true},
        {"HTTPS://downloads.example.org/x", true},
        {"file:///etc/passwd", false},
        {"orva://studio", false},
        {"orva:studio.example.org:5060?Name=Studio", false},
        {"javascript:x", false},
        {"http://x", false},
        {"https:///no-host", false},
        {"", false},
        {"0", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.address);
        opened.clear();
        swupdate d(nullptr, false);
        QSignalSpy quit(&d, &swupdate::quitmain);
        d.TakeList(QByteArray("version=\"4.9.4\"download=\"") + r.address + "\"");
        // An unusable address takes away the button, not the prompt.
        ASSERT_TRUE(d.isVisible());
        EXPECT_EQ(Button(d, "Download")->isVisible(), r.usable);
        // Called directly because a hidden button cannot be clicked; the slot has to refuse the
        // address by itself.
        d.on_Download_clicked();
        EXPECT_EQ(opened.size(), r.usable ? 1 : 0);
        EXPECT_EQ(quit.count(), r.usable ? 1 : 0);
        if (r.usable) {
            EXPECT_EQ(opened[0].host(), QStringLiteral("downloads.example.org"));
        }
    }
    // A browser that does not open keeps the program running.
    swupdate::openUrl = [](const QUrl&) { return false; };
    swupdate d(nullptr, false);
    QSignalSpy quit(&d, &swupdate::quitmain);
    d.TakeList(kList494);
    d.on_Download_clicked();
    EXPECT_EQ(quit.count(), 0);
    // The list of boxes was not cleared in this test, so a count of one also shows that the
    // refused addresses above raised no box.
    EXPECT_EQ(boxes.size(), 1);
}

// Download runs xdg-open from PATH and quits only when it exited with 0; otherwise a box says
// that no browser opened the address and the program keeps running.
TEST_F(SwUpdate, DownloadQuitsOnlyWhenXdgOpenTookTheAddress)
{
    swupdate::openUrl = nullptr;
    const QString bin = ScratchRoot() + QStringLiteral("/xdg-bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString handed = ScratchRoot() + QStringLiteral("/xdg-handed.txt");
    // The opener that never answers writes its process number here: the test ends it, so that
    // it neither outlives the test nor holds the test's output open.
    const QString pidFile = ScratchRoot() + QStringLiteral("/xdg-pid.txt");
    // The folder with the fake opener comes first and so wins over an installed one; the system
    // folders stay for commands such as sleep.
    ScopedEnv path("PATH", qPrintable(bin + QStringLiteral(":/usr/bin:/bin")));
    struct Row {
        const char* name;
        const char* script;  // the body of the fake xdg-open
        bool quits;
    };
    // Covers a failing exit code, success, death by a signal and no answer in time. In the last
    // row exec replaces the shell under the same process number, so the number written is that of
    // sleep itself.
    const Row rows[] = {
        {"no_method", "echo 'xdg-open: no method available for opening' >&2; exit 3", false},
        {"succeeds", "exit 0", true},
        {"killed", "kill -9 $$", false},
        {"no_answer", "echo $$ > \"$FAKE_XDG_OPEN_PID_FILE\"; exec sleep 30", false},
    };
    // Far below the 30 seconds of the silent opener, so that row ends by the time limit and not by
    // the script.
    swupdate::openWaitMs = 300;
    ScopedEnv pidPath("FAKE_XDG_OPEN_PID_FILE", qPrintable(pidFile));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        boxes.clear();
        // A file left by the previous row would otherwise pass for this row's call.
        QFile::remove(handed);
        QFile script(bin + QStringLiteral("/xdg-open"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The address is written before the row's own commands run, so it is recorded even when
        // the opener then fails or is killed. It is quoted and printed without a line break, so
        // the file holds exactly the argument.
        script.write(QByteArray("#!/bin/sh\nprintf '%s' \"$1\" > '") + handed.toUtf8() + "'\n" +
                     r.script + "\n");
        // Closed before it is run: the content must be flushed, and Linux refuses to execute a
        // file still open for writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        swupdate d(nullptr, false);
        QSignalSpy quit(&d, &swupdate::quitmain);
        d.TakeList(kList494);
        d.on_Download_clicked();
        EXPECT_EQ(quit.count(), r.quits ? 1 : 0);
        QFile got(handed);
        ASSERT_TRUE(got.open(QIODevice::ReadOnly));
        EXPECT_EQ(got.readAll(),
                  QByteArray("https://downloads.example.org/OrvacastVK-4.9.4.tar.gz"));
        if (r.quits) {
            EXPECT_TRUE(boxes.isEmpty());
        } else {
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("No browser could open the address")))
                << qPrintable(boxes[0]);
            EXPECT_TRUE(boxes[0].contains(QStringLiteral("downloads.example.org")));
        }
        QFile pid(pidFile);
        if (pid.open(QIODevice::ReadOnly)) {
            const pid_t opener = static_cast<pid_t>(pid.readAll().trimmed().toLong());
            // Unreadable text converts to 0, and kill with 0 would hit the whole process group,
            // the test included.
            if (opener > 0)
                kill(opener, SIGKILL);
            pid.close();
            // Otherwise a later row would read the old number and could end an unrelated process
            // that has since received it.
            pid.remove();
        }
    }
    // Without any xdg-open on PATH.
    ScopedEnv bare("PATH", qPrintable(ScratchRoot() + QStringLiteral("/nothing")));
    boxes.clear();
    swupdate d(nullptr, false);
    QSignalSpy quit(&d, &swupdate::quitmain);
    d.TakeList(kList494);
    d.on_Download_clicked();
    EXPECT_EQ(quit.count(), 0);
    EXPECT_EQ(boxes.size(), 1);
}

// The version list arrives without a progress signal before its end, as from a fast server:
// a list over the bound stores nothing, and reading stops once the bound is passed.
TEST_F(SwUpdate, AListOverTheBoundIsRefusedOnTheBytesRead)
{
    struct Row {
        const char* name;
        qint64 bytes;
        int piece;  // 0: one write
        bool taken;
    };
    constexpr qint64 kBound = swupdate::kMaxListBytes;
    // A list of exactly the bound is taken and one byte more is refused, whether it comes whole or
    // in pieces. The last row is 20,971,520 bytes in pieces of 65,536, long enough to show that
    // reading stops early.
    const Row rows[] = {
        {"bound_one_write", kBound, 0, true},
        {"bound_plus_one_one_write", kBound + 1, 0, false},
        {"bound_drip", kBound, 1000, true},
        {"bound_plus_one_drip", kBound + 1, 1000, false},
        {"twenty_mb_drip", 20 << 20, 1 << 16, false},
    };
    ScriptedManager* manager = nullptr;
    // Each new dialog asks for its manager while it is constructed, so the pointer is valid when
    // the plan is set below and refers to the current row's dialog.
    swupdate::makeManager = [&manager](QObject* parent) {
        manager = new ScriptedManager(parent);
        return manager;
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Resets what an accepted row stored, so that 4.9.4 afterwards can only come from this
        // row.
        Set("lastversion", QStringLiteral("0"));
        Set("server", QStringLiteral("https://updates.example.org/"));
        swupdate d(nullptr, false);
        QByteArray list = kList494;
        // Pads with line breaks outside the quoted values up to the exact size, which leaves the
        // content of the list unchanged.
        list += QByteArray(int(r.bytes - list.size()), '\n');
        manager->plan =
            r.piece == 0 ? std::vector<QByteArray>{list} : ScriptedManager::Drip(list, r.piece);
        d.CheckForUpdates();
        // Asked as stored: Qt inflates nothing out of sight of the bound.
        ASSERT_NE(d.PendingReply(), nullptr);
        EXPECT_EQ(d.PendingReply()->request().rawHeader("Accept-Encoding"), "identity");
        ASSERT_TRUE(QTest::qWaitFor([&] { return d.PendingReply() == nullptr; }, 60000));
        EXPECT_EQ(Stored("lastversion"), r.taken ? QStringLiteral("4.9.4") : QStringLiteral("0"));
        ASSERT_EQ(manager->logs.size(), 1u);
        // One byte past the bound is enough to know that the list is too long, so no more than
        // that may be read.
        EXPECT_LE(manager->logs[0]->read, kBound + 1);
        // Applies only where the excess is larger than a piece. At one byte over with pieces of
        // 1000, the excess arrives in the final piece and everything may have been delivered; with
        // 20 MB, delivery must have stopped before the end.
        if (r.bytes > kBound + r.piece && r.piece != 0) {
            EXPECT_LT(manager->logs[0]->delivered, r.bytes);
        }
    }
}

TEST_F(SwUpdate, CancelHidesThroughTheOwner)
{
    swupdate d(nullptr, false);
    QSignalSpy hide(&d, &swupdate::hideme);
    d.TakeList(kList494);
    QTest::mouseClick(Button(d, "Cancel"), Qt::LeftButton);
    EXPECT_EQ(hide.count(), 1);
    // Unlike Skip, Cancel records nothing, so the same version may be offered again.
    EXPECT_EQ(Stored("skipversion"), QString());
}

TEST_F(SwUpdate, FormAndRetranslateKeepThePrompt)
{
    swupdate d(nullptr, false);
    EXPECT_EQ(d.objectName(), QStringLiteral("swupdate"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Update"));
    EXPECT_EQ(d.size(), QSize(502, 395));
    EXPECT_TRUE(d.isSizeGripEnabled());
    EXPECT_EQ(Button(d, "Download")->text(), QStringLiteral("Download"));
    EXPECT_EQ(Button(d, "Download")->minimumHeight(), 31);
    EXPECT_EQ(Button(d, "Download")->maximumWidth(), 100);
    EXPECT_EQ(Button(d, "Skip")->text(), QStringLiteral("Skip this version"));
    EXPECT_EQ(Button(d, "Skip")->maximumWidth(), 160);
    EXPECT_EQ(Button(d, "Cancel")->maximumWidth(), 100);
    d.TakeList(kList494);
    const QString prompt = Label(d);
    // The texts are spoilt on purpose, so that finding the right ones below proves they were set
    // again.
    d.setWindowTitle(QStringLiteral("x"));
    Button(d, "Skip")->setText(QStringLiteral("x"));
    // Called by name, so it must remain a slot or an invokable method; renaming it would show only
    // at run time.
    QMetaObject::invokeMethod(&d, "Retranslate");
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Update"));
    EXPECT_EQ(Button(d, "Skip")->text(), QStringLiteral("Skip this version"));
    // The label holds text built from the list, so a language change has to rebuild it and not
    // fall back to the form's own text.
    EXPECT_EQ(Label(d), prompt);
}

}  // namespace

}  // namespace swupdate_test
