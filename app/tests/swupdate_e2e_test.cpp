// The update check against a real nginx on loopback, over TLS with a throw-away test CA that only
// this process trusts. Each case has its own base address https://127.0.0.1:<port>/<case>/ with
// its list at versions/OrvacastVK_Linux_versions.txt below it. What is observed: the request and
// user agent in nginx's access log, the stored keys read back by python's configparser, and the
// prompt. The prompt's one-second rule is the dialog's clock seam where a case shows the prompt;
// the slow case keeps the real clock, since its answer takes seconds.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSettings>
#include <QTest>
#include <QTextEdit>

#include "appcore.h"
#include "hostile_http_peer.h"
#include "nginx_peer.h"
#include "swupdate.h"
#include "test_ca.h"

namespace swupdate_e2e_test {

namespace {

const bool kProxiesCleared = [] {
    for (const char* name : {"http_proxy", "https_proxy", "no_proxy", "HTTP_PROXY", "HTTPS_PROXY"})
        unsetenv(name);
    return true;
}();

constexpr char kAgent[] = "OrvacastVK(_4.9.3_)Linux";

const char kLocations[] = R"(
location /slow/ { limit_rate 100; }
location /drip/ { limit_rate 1; }
location /moved/ { return 302 https://127.0.0.2:@HTTPS_PORT@/plain/versions/OrvacastVK_Linux_versions.txt; }
)";

const std::string kList494 = "version=\"4.9.4\"\n"
                             "download=\"https://downloads.example.org/OrvacastVK-4.9.4.tar.gz\"\n"
                             "instructions=\"Install %1 over the old one.\"\n"
                             "history_4.9.4=\"- Fixes the meter.\n\"\n"
                             "history_4.9.2=\"- Old news.\n\"\n";

class UpdateCheck : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(RequirePeer("nginx"));
        ASSERT_TRUE(RequirePeer("openssl"));
        ASSERT_TRUE(RequirePeer("python3"));
        ASSERT_TRUE(scratch.ok()) << scratch.error;
        ASSERT_TRUE(web.Start(kLocations)) << web.error;
        UserAgentString = kAgent;
        swupdate::today = [day = QDate::currentDate()] { return day; };
        swupdate::elapsedSinceRequestMs = [] { return qint64(0); };
        swupdate::deadlineMs = 30000;
        swupdate::openUrl = [](const QUrl&) { return true; };
    }
    void TearDown() override
    {
        swupdate::today = nullptr;
        swupdate::elapsedSinceRequestMs = nullptr;
        swupdate::deadlineMs = 30000;
        swupdate::openUrl = nullptr;
    }
    void ServeList(const std::string& folder, const std::string& body)
    {
        ASSERT_TRUE(web.Serve("/" + folder + "/versions/OrvacastVK_Linux_versions.txt", body));
    }
    void SetServer(const std::string& folder)
    {
        store.settings()->setValue(QStringLiteral("Update check/server"),
                                   QString::fromStdString(web.Url(true, "/" + folder + "/")));
    }
    // The dialog's request runs to its end (bounded far above any answer on loopback).
    static bool Finished(swupdate& d)
    {
        return QTest::qWaitFor([&] { return d.PendingReply() == nullptr; }, 60000);
    }
    // The group "Update check" as python's configparser reads the settings file.
    QJsonObject StoredGroup()
    {
        store.settings()->sync();
        std::string out;
        EXPECT_TRUE(RunToExit(
            scratch, {"python3", SETTINGS_INI_PY, "dump", store.fileName().toStdString()}, &out))
            << out;
        return QJsonDocument::fromJson(QByteArray::fromStdString(out))
            .object()
            .value(QStringLiteral("Update check"))
            .toObject();
    }
    // Only the keys the test or the request wrote: nothing of the answer.
    void ExpectNothingStored()
    {
        QStringList keys = StoredGroup().keys();
        keys.sort();
        EXPECT_EQ(keys, (QStringList{QStringLiteral("last"), QStringLiteral("server")}));
    }
    // The access log's lines (user|agent|uri|status) whose request holds part, once there are
    // count of them: nginx writes a line after the answer went out.
    QStringList LogOnce(const std::string& part, size_t count = 1)
    {
        QStringList lines;
        (void)QTest::qWaitFor(
            [&] {
                lines.clear();
                for (const std::string& l : web.AccessLog())
                    if (l.find(part) != std::string::npos)
                        lines << QString::fromStdString(l);
                return size_t(lines.size()) >= count;
            },
            60000);
        return lines;
    }

    ScratchDir scratch{"orvacast-update"};
    NginxPeer web{scratch, E2E_PEERS_DIR "/nginx.conf.in"};
    ScopedSettingsStore store;
};

TEST_F(UpdateCheck, NewerVersionIsStoredAndOfferedWithItsHistory)
{
    TrustTestCa(web.CaPath());
    ServeList("plain", kList494);
    SetServer("plain");
    // A check three days ago: the stored values are tested, then a request goes out.
    store.settings()->setValue(QStringLiteral("Update check/last"),
                               swupdate::today().addDays(-3).toString(Qt::ISODate));
    swupdate d(nullptr, true);
    ASSERT_NE(d.PendingReply(), nullptr);
    ASSERT_TRUE(Finished(d));
    const QStringList log = LogOnce("/plain/");
    EXPECT_EQ(log,
              QStringList{QStringLiteral("-|%1|/plain/versions/OrvacastVK_Linux_versions.txt|200")
                              .arg(QLatin1String(kAgent))});
    const QJsonObject stored = StoredGroup();
    EXPECT_EQ(stored.value(QStringLiteral("lastversion")).toString(), QStringLiteral("4.9.4"));
    EXPECT_EQ(stored.value(QStringLiteral("lastdownload")).toString(),
              QStringLiteral("https://downloads.example.org/OrvacastVK-4.9.4.tar.gz"));
    EXPECT_EQ(stored.value(QStringLiteral("lasthistory")).toString(),
              QStringLiteral("4.9.4- Fixes the meter.\n"));
    EXPECT_EQ(stored.value(QStringLiteral("lastinstructions")).toString(),
              QStringLiteral("Install %1 over the old one."));
    EXPECT_EQ(stored.value(QStringLiteral("last")).toString(),
              swupdate::today().toString(Qt::ISODate));
    ASSERT_TRUE(d.isVisible());
    EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("label"))->text(),
              QStringLiteral("A newer version of ORVACAST Varnok is available: 4.9.4\n"
                             "Install %1 over the old one.\n"
                             "Version history since your version 4.9.3:"));
    EXPECT_EQ(d.findChild<QTextEdit*>(QStringLiteral("historyText"))->toPlainText(),
              QStringLiteral("4.9.4- Fixes the meter.\n"));
    EXPECT_EQ(d.SslErrorCount(), 0);
}

TEST_F(UpdateCheck, ListWithoutInstructionsGivesTheDefaultSentence)
{
    TrustTestCa(web.CaPath());
    ServeList("noinstructions", "version=\"5.0\"\nhistory_5.0=\"Five.\"\n");
    SetServer("noinstructions");
    swupdate d(nullptr, false);
    d.CheckForUpdates();
    ASSERT_TRUE(Finished(d));
    ASSERT_TRUE(d.isVisible());
    EXPECT_EQ(d.findChild<QLabel*>(QStringLiteral("label"))->text(),
              QStringLiteral("A newer version of ORVACAST Varnok is available: 5.0\n"
                             "After downloading, just install the new version over the old one.\n"
                             "Version history since your version 4.9.3:"));
    EXPECT_EQ(StoredGroup().value(QStringLiteral("lasthistory")).toString(),
              QStringLiteral("5.0Five."));
}

TEST_F(UpdateCheck, SlowAnswerIsStoredWithoutAPrompt)
{
    TrustTestCa(web.CaPath());
    // About 300 bytes at 100 bytes a second: seconds, however fast the machine.
    std::string list = kList494;
    while (list.size() < 300)
        list += "history_1.0=\"An old entry that is not shown.\"\n";
    ServeList("slow", list);
    SetServer("slow");
    swupdate::elapsedSinceRequestMs = nullptr;  // the real clock
    swupdate d(nullptr, false);
    d.CheckForUpdates();
    ASSERT_TRUE(Finished(d));
    EXPECT_EQ(StoredGroup().value(QStringLiteral("lastversion")).toString(),
              QStringLiteral("4.9.4"));
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(LogOnce("/slow/").size(), 1);
}

TEST_F(UpdateCheck, WithoutTheTestCaNothingIsStored)
{
    ServeList("plain", kList494);
    SetServer("plain");
    swupdate d(nullptr, false);
    d.CheckForUpdates();
    ASSERT_TRUE(Finished(d));
    EXPECT_GE(d.SslErrorCount(), 1);
    EXPECT_FALSE(d.isVisible());
    ExpectNothingStored();
}

// Answers that are not the list: nothing of them is stored and no prompt appears.
TEST_F(UpdateCheck, AnswersThatAreNotTheListStoreNothing)
{
    TrustTestCa(web.CaPath());
    ServeList("plain", kList494);
    ServeList("big",
              std::string(size_t(swupdate::kMaxListBytes) - kList494.size() + 1, ' ') + kList494);
    ServeList("drip", kList494);
    struct Row {
        const char* folder;
        const char* status;  // in the access log
    };
    // The dripping body would take minutes: the overall bound, shortened here, ends it.
    swupdate::deadlineMs = 2000;
    for (const Row r :
         {Row{"missing", "404"}, Row{"moved", "302"}, Row{"big", "200"}, Row{"drip", "200"}}) {
        SCOPED_TRACE(r.folder);
        store.settings()->clear();
        SetServer(r.folder);
        swupdate d(nullptr, false);
        d.CheckForUpdates();
        ASSERT_TRUE(Finished(d));
        EXPECT_FALSE(d.isVisible());
        ExpectNothingStored();
        const QStringList log = LogOnce(std::string("/") + r.folder + "/");
        ASSERT_EQ(log.size(), 1);
        if (std::string(r.folder) != "drip" && std::string(r.folder) != "big") {
            EXPECT_TRUE(log[0].endsWith(QLatin1String(r.status))) << qPrintable(log[0]);
        }
    }
    // The redirect's target was never asked.
    EXPECT_TRUE(LogOnce("/plain/", 0).isEmpty());
}

// A server that answers "200 OK" and then header lines without end (the check asks https
// servers only): the check ends as soon as the head passes its bound, long before the overall
// deadline, with the connection closed, nothing stored and the process's peak memory within a
// few MB of the 64 KiB bound.
TEST_F(UpdateCheck, EndlessHeaderLinesEndTheCheckAtTheHeadBound)
{
    TrustTestCa(web.CaPath());
    HostileHttpPeer hostile(scratch, "headers");
    ASSERT_TRUE(hostile.Start(scratch.File("cert.pem"), scratch.File("key.pem"))) << hostile.error;
    store.settings()->setValue(QStringLiteral("Update check/server"),
                               QString::fromStdString(hostile.Url("/endless/")));
    // The dialog is made before the peak is counted: its form and fonts are no answer's.
    swupdate d(nullptr, false);
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak is counted from here
    const long startKb = ProcStatusKb(getpid(), "VmRSS");
    ASSERT_GT(startKb, 0);
    QElapsedTimer clock;
    clock.start();
    d.CheckForUpdates();
    ASSERT_TRUE(Finished(d));
    // The overall deadline is 30 s; the head's bound is passed within a second.
    EXPECT_LT(clock.elapsed(), 10000);
    const long peakKb = ProcStatusKb(getpid(), "VmHWM");
    EXPECT_TRUE(hostile.WaitClosed(10000)) << hostile.runner.Log();
    EXPECT_LT(peakKb - startKb, 6 * 1024) << "peak " << peakKb << " kB, start " << startKb;
    std::printf("%lld ms, peak memory above the start %ld kB, %lld bytes sent\n",
                static_cast<long long>(clock.elapsed()),
                peakKb - startKb,
                hostile.SentBeforeClose());
    EXPECT_FALSE(d.isVisible());
    ExpectNothingStored();
}

}  // namespace

}  // namespace swupdate_e2e_test
