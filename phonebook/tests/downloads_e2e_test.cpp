// Phonebook downloads against a real nginx on loopback, over TLS with a throw-away test CA that
// only this process trusts, and over plain http. The access log tells what reached the server:
// the user of the Basic authorisation, the user agent, the request and its status.
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <zlib.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include "boundedhttp.h"
#include "credentials.h"
#include "hostile_http_peer.h"
#include "loopback_server.h"
#include "nginx_peer.h"
#include "phonebook_test_util.h"
#include "stationicons.h"
#include "stock_proxy.h"
#include "test_ca.h"
#include "windowhelpers.h"

namespace downloads_e2e_test {

namespace {

const QByteArray kAgent = "OrvacastTest/1.0 (phonebook downloads)";

// Redirects, a slow body and the discovery's answers; the rest is files below www.
const char kLocations[] = R"(
location = /pb/moved.csv { absolute_redirect off; return 302 /open/studio.csv; }
location = /pb/loop/keep.csv { return 302 /pb/loop/keep.csv; }
location = /pb/down/keep.csv { return 302 http://127.0.0.1:@HTTP_PORT@/open/keep.csv; }
location = /pb/file/keep.csv { absolute_redirect off; return 302 file:///etc/keep.csv; }
location = /pb/nolocation/keep.csv { return 302; }
location = /pb/colons/keep.csv { absolute_redirect off; return 302 "::::"; }
location = /pb/r301/keep.csv { absolute_redirect off; return 301 ../../open/keep.csv; }
location = /pb/r303/keep.csv { absolute_redirect off; return 303 ../../open/keep.csv; }
location = /pb/r307/keep.csv { absolute_redirect off; return 307 ../../open/keep.csv; }
location = /pb/r308/keep.csv { absolute_redirect off; return 308 ../../open/keep.csv; }
location /chunked/ { ssi on; ssi_types *; }
location /unsized/ { ssi on; ssi_types *; chunked_transfer_encoding off; }
location /slow/ { limit_rate 4k; }
location /slower/ { limit_rate 1k; }
location /drip/ { limit_rate 1; }
location /slowicons/ { limit_rate 2k; }
location = /disc/filters {
  return 200 '<filters><filter name="Region"><option name="North"/><option name="South/West"/></filter></filters>';
}
location = /disc/useragents {
  return 200 '<profiles><profile name="Opus"><sdp>a=rtpmap:96 opus/48000/2
</sdp></profile></profiles><user-agents><user-agent sip-id="Studio &lt;sip:studio@example.org&gt;"><profile-ref name="Opus"/></profile-rec></user-agent></user-agents>';
}
)";

// A shown message box: its title and its text.
struct Box {
    QString title;
    QString text;
};

// A server on loopback that answers each path with fixed bytes (404 for any other), whatever the
// request asked for: a compressed body to a client that asked for none included. It keeps the
// head of every request.
class FixedAnswerServer {
public:
    explicit FixedAnswerServer(std::map<std::string, QByteArray> answers)
        : answers_(std::move(answers)),
          server_([this](int peer, const LoopbackServer&) { Answer(peer); })
    {
        port = server_.port;
    }
    QString Url(const char* path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(QLatin1String(path));
    }
    std::vector<std::string> Heads() const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return heads_;
    }

    uint16_t port = 0;

private:
    void Answer(int peer)
    {
        std::string head;
        char buffer[4096];
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
            const ssize_t got = recv(peer, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            head.append(buffer, size_t(got));
        }
        const size_t from = head.find(' ') + 1;
        const auto found = answers_.find(head.substr(from, head.find(' ', from) - from));
        const QByteArray answer =
            found != answers_.end()
                ? found->second
                : QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            heads_.push_back(head);
        }
        for (qint64 sent = 0; sent < answer.size();) {
            const ssize_t n =
                send(peer, answer.constData() + sent, size_t(answer.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                break;  // the client hung up
            sent += n;
        }
    }

    std::map<std::string, QByteArray> answers_;
    mutable std::mutex mutex_;
    std::vector<std::string> heads_;
    LoopbackServer server_;  // last: it serves until it is destroyed, first
};

// A 200 answer whose body is sent compressed as encoding.
QByteArray CompressedAnswer(const QByteArray& body, const char* encoding)
{
    return QByteArray("HTTP/1.1 200 OK\r\nContent-Type: text/csv\r\nContent-Encoding: ") +
           encoding + "\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// body as one gzip member, or as a zlib stream (the "deflate" encoding).
QByteArray Compressed(const QByteArray& body, bool gzip)
{
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, gzip ? 15 + 16 : 15, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&z, uLong(body.size()))), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.constData()));
    z.avail_in = uInt(body.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(int(z.total_out));
    deflateEnd(&z);
    return out;
}

// gzip of mebibytes MiB of zeros in about a thousandth of that: the deflate output of one MiB
// after a full flush stands alone, so it is repeated instead of compressing every MiB.
QByteArray GzipOfZeros(int mebibytes)
{
    const QByteArray zeros(1 << 20, '\0');
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&z, uLong(zeros.size()))), '\0');
    const auto flushed = [&] {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        z.avail_in = uInt(zeros.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        deflate(&z, Z_FULL_FLUSH);
        return out.left(out.size() - int(z.avail_out));
    };
    QByteArray gz = flushed();  // the gzip header and the first MiB
    const QByteArray mebibyte = flushed();
    deflateEnd(&z);
    const uLong oneCrc = crc32(0, reinterpret_cast<const Bytef*>(zeros.constData()), 1u << 20);
    uLong crc = oneCrc;
    for (int i = 1; i < mebibytes; ++i) {
        gz += mebibyte;
        crc = crc32_combine(crc, oneCrc, 1 << 20);
    }
    gz += QByteArray("\x03\x00", 2);  // the last block, empty
    const quint32 trailer[2] = {quint32(crc), quint32(quint64(mebibytes) << 20)};  // little-endian
    gz += QByteArray(reinterpret_cast<const char*>(trailer), sizeof trailer);
    return gz;
}

// A line of /proc/self/status in kB ("VmHWM", "VmRSS").
qint64 StatusKb(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0)
            return std::stoll(line.substr(key.size() + 1));
    return -1;
}

class Downloads : public PhonebookStore {
protected:
    void SetUp() override
    {
        PhonebookStore::SetUp();
        choosestation::runMessageBox = [this](QMessageBox* box) {
            shown.push_back({box->windowTitle(), box->text()});
            boxes << box->text();
            return int(QMessageBox::Ok);
        };
        UserAgentString = kAgent;
        ASSERT_TRUE(RequirePeer("nginx"));
        ASSERT_TRUE(RequirePeer("openssl"));
        ASSERT_TRUE(scratch.ok()) << scratch.error;
        ASSERT_TRUE(web.Start(kLocations)) << web.error;
        QObject::connect(cs.get(),
                         &choosestation::GetPhonebookCredentials,
                         [this](QString& url, QString* user, QString* pw) {
                             // As the settings holder answers: only for its phonebook URL.
                             if (!url.isEmpty() && url != pbUrl)
                                 return;
                             *user = QString::fromStdString(web.user);
                             *pw = password;
                         });
        cs->initPhonebooks(false);
    }

    void TearDown() override
    {
        choosestation::downloadTimeLimitMs = 60000;
        choosestation::downloadIdleLimitMs = 20000;
        BoundedNetworkManager::headerDeadlineMs = 10000;
        PhonebookStore::TearDown();
    }

    QString Url(bool tls, const char* path) const
    {
        return QString::fromStdString(web.Url(tls, path));
    }
    void Serve(const char* path, const QByteArray& bytes)
    {
        ASSERT_TRUE(web.Serve(path, bytes.toStdString()));
    }
    // Profile CSV of count stations named prefix0.. (written here: a python start per body
    // would cost more than the download).
    static QByteArray Rows(int count, const QString& prefix, const QStringList& groups = {})
    {
        QByteArray csv = "profile,Server,User,Password,Protocol,Folder\r\n";
        for (int i = 0; i < count; ++i)
            csv += QStringLiteral("%1%2,host%2.example:5004,user%2,pw%2,RTP,%3\r\n")
                       .arg(prefix)
                       .arg(i)
                       .arg(groups.isEmpty() ? QString() : groups[i % groups.size()])
                       .toUtf8();
        return csv;
    }
    void SetPbUrl(const QString& url)
    {
        pbUrl = url;
        SettingsStore->setValue(QStringLiteral("Options/pbURL"), url);
    }
    // The access log lines (user|agent|uri|status) whose request holds part.
    QStringList Log(const QString& part = QString()) const
    {
        QStringList out;
        for (const std::string& line : web.AccessLog()) {
            const QString l = QString::fromStdString(line);
            if (l.contains(part))
                out << l;
        }
        return out;
    }
    // The log lines holding part, once there are count of them: nginx writes a line after the
    // answer went out, so it may follow the client's handling of it.
    QStringList LogOnce(const QString& part, int count) const
    {
        WaitFor([&] { return Log(part).size() >= count; });
        return Log(part);
    }
    // Runs the event loop until done() or a bound far above any answer on loopback.
    static bool WaitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, 60000); }
    int Book(const QString& fileName) const
    {
        for (int pb = 0; pb < cs->phonebookCount; ++pb)
            if (cs->phonebooks[pb]->fileName == fileName)
                return pb;
        return -1;
    }
    QByteArray StoredPlain(const QString& name) const
    {
        const QByteArray stored = ReadBytes(PathOf(name));
        const QByteArray prefix(kScrambledPhonebookPrefix);
        if (!stored.startsWith(prefix))
            return QByteArray();
        return UnscrambleWithPython(stored.mid(prefix.size()).trimmed());
    }
    // keep.csv stored from /open/keep.csv, to see whether a failing load leaves it alone.
    void StoreKeep()
    {
        Serve("/open/keep.csv", Rows(3, QStringLiteral("Keep")));
        ASSERT_FALSE(cs->LoadPhonebook(Url(false, "/open/keep.csv")));
        keepBytes = ReadBytes(PathOf(QStringLiteral("keep.csv")));
        ASSERT_TRUE(keepBytes.startsWith(kScrambledPhonebookPrefix));
        shown.clear();
    }
    void ExpectKeepUnchanged()
    {
        const int pb = Book(QStringLiteral("keep.csv"));
        ASSERT_GE(pb, 0);
        EXPECT_EQ(cs->phonebooks[pb]->count, 3);
        EXPECT_EQ(ReadBytes(PathOf(QStringLiteral("keep.csv"))), keepBytes);
    }

    ScratchDir scratch{"orvacast-pb"};
    NginxPeer web{scratch, E2E_PEERS_DIR "/nginx.conf.in"};
    QString pbUrl;
    QString password = QStringLiteral("secret");
    std::vector<Box> shown;
    QByteArray keepBytes;
};

class TrustedDownloads : public Downloads {
protected:
    void SetUp() override
    {
        Downloads::SetUp();
        TrustTestCa(web.CaPath());
    }
};

TEST_F(TrustedDownloads, StudioPhonebookAndItsIconsWithTheConfiguredCredentials)
{
    const QByteArray csv = Rows(2, QStringLiteral("Studio"));
    Serve("/pb/studio.csv", csv);
    const QString png = ScratchRoot() + QStringLiteral("/logo.png");
    WriteBytes(png, MakePng(8, 8));
    RunFixtures({QStringLiteral("zip"),
                 QString::fromStdString(scratch.File("www/pb/studio-icons.zip")),
                 QStringLiteral("logo.png=") + png});
    const QString url = Url(true, "/pb/studio.csv");
    SetPbUrl(url);

    EXPECT_FALSE(cs->LoadPhonebook(url));
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(cs->downloadState, 0);
    EXPECT_EQ(StoredPlain(QStringLiteral("studio.csv")), csv);
    EXPECT_EQ(SettingsStore->value(QStringLiteral("Phonebooks/studio.csv")).toString(), url);
    ASSERT_GE(Book(QStringLiteral("studio.csv")), 0);
    ASSERT_TRUE(WaitFor([] { return stationIconCache.contains(QStringLiteral("logo.png")); }));
    EXPECT_TRUE(QFile::exists(PathOf(QStringLiteral("studio-icons.zip"))));
    const QString agent = QString::fromLatin1(kAgent);
    EXPECT_EQ(LogOnce(QString(), 2),
              (QStringList{QStringLiteral("alice|%1|/pb/studio.csv|200").arg(agent),
                           QStringLiteral("alice|%1|/pb/studio-icons.zip|200").arg(agent)}));
}

TEST_F(TrustedDownloads, TxtPhonebookIsFetchedOnceWithoutIcons)
{
    Serve("/pb/list.txt", Rows(2, QStringLiteral("List")));
    SetPbUrl(Url(true, "/pb/list.txt"));
    EXPECT_FALSE(cs->LoadPhonebook(pbUrl));
    EXPECT_GE(Book(QStringLiteral("list.txt")), 0);
    // A later load that answers shows what was asked before it.
    Serve("/open/marker.txt", Rows(1, QStringLiteral("Marker")));
    EXPECT_FALSE(cs->LoadPhonebook(Url(true, "/open/marker.txt")));
    LogOnce(QStringLiteral("marker"), 1);
    EXPECT_EQ(Log(QStringLiteral("/pb/")).size(), 1);
    EXPECT_TRUE(Log(QStringLiteral("icons")).isEmpty());
}

// Through the user's HTTP proxy, which opens tunnels to port 443 only (as stock configurations
// do): an http phonebook is asked for by its whole URL, an https one through a tunnel.
TEST_F(TrustedDownloads, PhonebooksLoadThroughAProxyThatTunnelsToPort443Only)
{
    StockProxy proxy(web.https);
    ASSERT_NE(proxy.port, 0);
    const QList<QNetworkProxy> saved = SystemProxyList;
    SystemProxyList = {
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port)};
    ApplySystemProxy(cs->network);
    SystemProxyList = saved;
    const QByteArray plain = Rows(2, QStringLiteral("Plain"));
    Serve("/pb/plain.txt", plain);
    SetPbUrl(Url(false, "/pb/plain.txt"));
    EXPECT_FALSE(cs->LoadPhonebook(pbUrl));
    const QByteArray tls = Rows(3, QStringLiteral("Tls"));
    Serve("/pb/tls.txt", tls);
    SetPbUrl(QStringLiteral("https://127.0.0.1/pb/tls.txt"));
    EXPECT_FALSE(cs->LoadPhonebook(pbUrl));

    for (const Box& box : shown)
        ADD_FAILURE() << qPrintable(box.text);
    EXPECT_EQ(StoredPlain(QStringLiteral("plain.txt")), plain);
    EXPECT_EQ(StoredPlain(QStringLiteral("tls.txt")), tls);
    const std::vector<std::string> heads = proxy.Heads();
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_EQ(heads[0].substr(0, heads[0].find('\r')),
              "GET " + web.Url(false, "/pb/plain.txt") + " HTTP/1.1");
    EXPECT_EQ(heads[1].substr(0, heads[1].find('\r')), "CONNECT 127.0.0.1:443 HTTP/1.1");
    EXPECT_EQ(LogOnce(QStringLiteral("/pb/"), 2).size(), 2);
}

TEST_F(TrustedDownloads, RedirectIsFollowedWithoutCredentialsAndStoredUnderTheFirstName)
{
    Serve("/open/studio.csv", Rows(2, QStringLiteral("Moved")));
    SetPbUrl(Url(true, "/pb/moved.csv"));
    EXPECT_FALSE(cs->LoadPhonebook(pbUrl));
    EXPECT_GE(Book(QStringLiteral("moved.csv")), 0);
    EXPECT_LT(Book(QStringLiteral("studio.csv")), 0);
    const QStringList moved = LogOnce(QStringLiteral("/pb/moved.csv|"), 1);
    ASSERT_EQ(moved.size(), 1);
    EXPECT_TRUE(moved[0].startsWith(QStringLiteral("alice|"))) << qPrintable(moved[0]);
    EXPECT_TRUE(moved[0].endsWith(QStringLiteral("|302")));
    const QStringList followed = LogOnce(QStringLiteral("/open/studio.csv|"), 1);
    ASSERT_EQ(followed.size(), 1);
    EXPECT_TRUE(followed[0].startsWith(QStringLiteral("-|"))) << qPrintable(followed[0]);
}

TEST_F(TrustedDownloads, OtherUrlOnTheSameServerGetsNoCredentials)
{
    Serve("/pb/other.csv", Rows(2, QStringLiteral("Other")));
    SetPbUrl(Url(true, "/pb/studio.csv"));
    EXPECT_TRUE(cs->LoadPhonebook(Url(true, "/pb/other.csv")));
    EXPECT_EQ(
        LogOnce(QString(), 1),
        QStringList{QStringLiteral("-|%1|/pb/other.csv|401").arg(QString::fromLatin1(kAgent))});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, QStringLiteral("Download error"));
    EXPECT_LT(Book(QStringLiteral("other.csv")), 0);
}

// Loads that fail: each ends with one box, and the stored keep.csv stays as it was.
struct FailCase {
    const char* name;
    const char* path;   // on the https listener
    const char* title;  // of the one box
    const char* text;   // a part of its text
};

class FailingLoad : public TrustedDownloads, public testing::WithParamInterface<FailCase> {};

TEST_P(FailingLoad, ShowsOneBoxAndKeepsTheStoredPhonebook)
{
    StoreKeep();
    Serve("/pb/html/keep.csv", "<html><body><h1>Welcome</h1></body></html>");
    Serve("/pb/empty/keep.csv", "");
    QByteArray garbage(4096, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919) >> 3);
    Serve("/pb/garbage/keep.csv", garbage);
    // Answered with its size, chunked, and without a size (the end of the body is the end of
    // the connection): the last two give no size to check before the bytes arrive.
    const std::string name = GetParam().name;
    if (name.rfind("body_20_mb", 0) == 0) {
        const QByteArray big(20 * 1024 * 1024, 'x');
        Serve("/pb/big/keep.csv", big);
        Serve("/chunked/keep.csv", big);
        Serve("/unsized/keep.csv", big);
    }
    Serve("/slower/keep.csv", Rows(100, QStringLiteral("Slow")));
    Serve("/pb/local.csv", Rows(1, QStringLiteral("Server")));
    Serve("/pb/URI.csv", Rows(1, QStringLiteral("Server")));
    choosestation::downloadTimeLimitMs = 1500;  // the slow body needs far longer
    const QString url = Url(true, GetParam().path);
    SetPbUrl(url);
    const QString localIcons = PathOf(QStringLiteral("local-icons.zip"));
    WriteBytes(localIcons, "the user's own icons");

    EXPECT_TRUE(cs->LoadPhonebook(url));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, QString::fromLatin1(GetParam().title));
    EXPECT_TRUE(shown[0].text.contains(QString::fromLatin1(GetParam().text)))
        << qPrintable(shown[0].text);
    EXPECT_FALSE(shown[0].text.contains(password));
    EXPECT_EQ(cs->downloadState, -1);
    ExpectKeepUnchanged();
    // The one request in flight, if any, answers before the next load: nothing of icons.
    EXPECT_FALSE(cs->LoadPhonebook(Url(false, "/open/keep.csv")));
    EXPECT_TRUE(Log(QStringLiteral("local-icons")).isEmpty());
    EXPECT_EQ(ReadBytes(localIcons), QByteArray("the user's own icons"));
}

const FailCase kFailCases[] = {
    {"missing_404", "/pb/none/keep.csv", "Download error", "Not Found"},
    {"html_page", "/pb/html/keep.csv", "Phonebook", "holds no station"},
    {"empty_body", "/pb/empty/keep.csv", "Phonebook", "holds no station"},
    {"binary_garbage", "/pb/garbage/keep.csv", "Phonebook", "holds no station"},
    {"body_20_mb", "/pb/big/keep.csv", "Download error", "larger than 16 MiB"},
    {"body_20_mb_chunked", "/chunked/keep.csv", "Download error", "larger than 16 MiB"},
    {"body_20_mb_unsized", "/unsized/keep.csv", "Download error", "larger than 16 MiB"},
    {"slow_body", "/slower/keep.csv", "Download error", "No complete answer within 1.5 s"},
    {"redirect_loop", "/pb/loop/keep.csv", "Download error", "more than 5 times"},
    {"https_to_http", "/pb/down/keep.csv", "Download error", "from https to plain http"},
    {"to_file_url", "/pb/file/keep.csv", "Download error", "\"file\" address"},
    {"no_location", "/pb/nolocation/keep.csv", "Download error", "without naming a target"},
    {"location_of_colons", "/pb/colons/keep.csv", "Download error", ""},
    {"local_csv", "/pb/local.csv", "Filename error", "Can not overwrite local phonebook."},
    {"uri_csv", "/pb/URI.csv", "Filename error", "Can not overwrite local phonebook."},
    {"upper_case_ending", "/pb/phonebook.CSV", "Download error", "Incorrect Phonebook URL"},
    {"xml_ending", "/pb/phonebook.xml", "Download error", "Incorrect Phonebook URL"},
};
INSTANTIATE_TEST_SUITE_P(Table, FailingLoad, testing::ValuesIn(kFailCases), [](const auto& i) {
    return std::string(i.param.name);
});

// A body that drips a byte a second is ended by the overall bound, and its connection is closed
// while the box is still open: the server logs the request's end before the user answers.
TEST_F(TrustedDownloads, DripIsCutOffByTheOverallBoundBeforeItsBoxIsAnswered)
{
    Serve("/drip/keep.csv", Rows(100, QStringLiteral("Drip")));
    choosestation::downloadTimeLimitMs = 1500;
    bool closedWhileShown = false;
    choosestation::runMessageBox = [&](QMessageBox* box) {
        shown.push_back({box->windowTitle(), box->text()});
        // As a user reading the box: the event loop runs. nginx notices a closed connection at
        // its next byte, a second later at most.
        closedWhileShown = QTest::qWaitFor(
            [this] { return !Log(QStringLiteral("/drip/keep.csv")).isEmpty(); }, 5000);
        return int(QMessageBox::Ok);
    };
    EXPECT_TRUE(cs->LoadPhonebook(Url(false, "/drip/keep.csv")));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("No complete answer within 1.5 s")))
        << qPrintable(shown[0].text);
    EXPECT_TRUE(closedWhileShown);
    EXPECT_LT(Book(QStringLiteral("keep.csv")), 0);
}

// A load given up while its body drips: the wait ends at once, no box follows, and the
// connection is closed (nginx logs the request when it notices, at its next byte).
TEST_F(TrustedDownloads, CancelledLoadEndsAtOnceWithoutABoxAndClosesItsConnection)
{
    Serve("/drip/keep.csv", Rows(100, QStringLiteral("Drip")));
    QElapsedTimer clock;
    qint64 cancelledAtMs = -1;
    QTimer::singleShot(500, [&] {
        cancelledAtMs = clock.elapsed();
        cs->CancelLoad();
    });
    clock.start();
    EXPECT_TRUE(cs->LoadPhonebook(Url(true, "/drip/keep.csv")));
    ASSERT_GE(cancelledAtMs, 0);
    // The wait runs in slices of 100 ms.
    EXPECT_LT(clock.elapsed() - cancelledAtMs, 1000);
    EXPECT_EQ(LogOnce(QStringLiteral("/drip/keep.csv"), 1).size(), 1);
    EXPECT_LT(clock.elapsed() - cancelledAtMs, 10000);
    QTest::qWait(200);  // a box would be queued behind the abort
    EXPECT_TRUE(shown.empty()) << qPrintable(shown[0].text);
    EXPECT_LT(Book(QStringLiteral("keep.csv")), 0);
    // Nothing waits any more: the next load runs.
    Serve("/open/next.csv", Rows(2, QStringLiteral("Next")));
    EXPECT_FALSE(cs->LoadPhonebook(Url(true, "/open/next.csv")));
}

// Servers that never end their answer's head, over plain http and over TLS: header lines as
// fast as they are taken, or one every 200 ms. The load ends at the head's bound (its size or its
// deadline) with a box that says which, the connection is closed, and the process's peak memory
// stays within a few MB of the 64 KiB bound.
struct EndlessHeadCase {
    const char* name;
    const char* mode;
    bool tls;
    const char* shown;
};

class EndlessHead : public TrustedDownloads, public testing::WithParamInterface<EndlessHeadCase> {};

TEST_P(EndlessHead, LoadEndsAtTheHeadBoundAndClosesTheConnection)
{
    const EndlessHeadCase& c = GetParam();
    BoundedNetworkManager::headerDeadlineMs = 1000;
    HostileHttpPeer hostile(scratch, c.mode);
    ASSERT_TRUE(c.tls ? hostile.Start(scratch.File("cert.pem"), scratch.File("key.pem"))
                      : hostile.Start())
        << hostile.error;
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak is counted from here
    const qint64 startKb = StatusKb("VmRSS");
    ASSERT_GT(startKb, 0);

    EXPECT_TRUE(cs->LoadPhonebook(QString::fromStdString(hostile.Url("/pb/endless.csv"))));
    const qint64 peakKb = StatusKb("VmHWM");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, QStringLiteral("Download error"));
    EXPECT_TRUE(shown[0].text.contains(QLatin1String(c.shown))) << qPrintable(shown[0].text);
    EXPECT_TRUE(hostile.WaitClosed(10000)) << hostile.runner.Log();
    EXPECT_LT(peakKb - startKb, 6 * 1024) << "peak " << peakKb << " kB, start " << startKb << " kB";
    std::printf("%s: peak memory above the start %lld kB, %lld bytes sent\n",
                c.name,
                static_cast<long long>(peakKb - startKb),
                hostile.SentBeforeClose());
    EXPECT_LT(Book(QStringLiteral("endless.csv")), 0);
}

const EndlessHeadCase kEndlessHeads[] = {
    {"lines_http", "headers", false, "larger than 64 KiB"},
    {"lines_https", "headers", true, "larger than 64 KiB"},
    {"slow_lines_http", "slow-headers", false, "no complete answer head within 1 s"},
    {"slow_lines_https", "slow-headers", true, "no complete answer head within 1 s"},
};
INSTANTIATE_TEST_SUITE_P(Table, EndlessHead, testing::ValuesIn(kEndlessHeads), [](const auto& i) {
    return std::string(i.param.name);
});

// Servers that keep sending the framing of a chunked body and no data: the next chunk's size
// line, or the trailer, a byte every 50 ms. The load ends at the idle bound (shortened here) with
// a box that says no data of the answer came, not that nothing came, and the connection is
// closed after bytes arrived all along.
struct FramingDripCase {
    const char* name;
    const char* mode;
};

class FramingDrip : public TrustedDownloads, public testing::WithParamInterface<FramingDripCase> {};

TEST_P(FramingDrip, LoadEndsAtTheIdleBoundWithABoxThatSaysNoDataCame)
{
    choosestation::downloadIdleLimitMs = 2000;
    HostileHttpPeer hostile(scratch, GetParam().mode);
    ASSERT_TRUE(hostile.Start()) << hostile.error;

    EXPECT_TRUE(cs->LoadPhonebook(QString::fromStdString(hostile.Url("/pb/framing.csv"))));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, QStringLiteral("Download error"));
    EXPECT_TRUE(shown[0].text.endsWith(
        QStringLiteral("was ended. The server sent no data of the answer for 2 s.")))
        << qPrintable(shown[0].text);
    ASSERT_TRUE(hostile.WaitClosed(10000)) << hostile.runner.Log();
    // About 40 bytes in the 2 s; a few show that the server was sending.
    EXPECT_GE(hostile.SentBeforeClose(), 4) << hostile.runner.Log();
    std::printf("%s: %lld bytes of framing sent before the close\n",
                GetParam().name,
                hostile.SentBeforeClose());
    EXPECT_LT(Book(QStringLiteral("framing.csv")), 0);
}

const FramingDripCase kFramingDrips[] = {
    {"chunk_size_line", "size-drip"},
    {"trailer", "trailer-drip"},
};
INSTANTIATE_TEST_SUITE_P(Table, FramingDrip, testing::ValuesIn(kFramingDrips), [](const auto& i) {
    return std::string(i.param.name);
});

TEST_F(TrustedDownloads, WrongCredentialsShowPhonebookUrlAndNoPassword)
{
    Serve("/pb/studio.csv", Rows(1, QStringLiteral("Studio")));
    SetPbUrl(Url(true, "/pb/studio.csv"));
    password = QStringLiteral("wrong-secret");
    EXPECT_TRUE(cs->LoadPhonebook(pbUrl));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, QStringLiteral("Download error"));
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("Phonebook URL")))
        << qPrintable(shown[0].text);
    EXPECT_FALSE(shown[0].text.contains(QStringLiteral("Host"), Qt::CaseInsensitive));
    EXPECT_FALSE(shown[0].text.contains(password));
    EXPECT_EQ(LogOnce(QString(), 1),
              QStringList{
                  QStringLiteral("alice|%1|/pb/studio.csv|401").arg(QString::fromLatin1(kAgent))});
}

TEST_F(TrustedDownloads, UserInformationOfTheUrlNeverReachesTheBox)
{
    const QString url =
        QStringLiteral("https://bob:hunter2-pw@127.0.0.1:%1/open/none/x.csv").arg(web.https);
    EXPECT_TRUE(cs->LoadPhonebook(url));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FALSE(shown[0].text.contains(QStringLiteral("hunter2"))) << qPrintable(shown[0].text);
    EXPECT_FALSE(shown[0].text.contains(QStringLiteral("bob@")));
}

TEST_F(TrustedDownloads, RelativeRedirectsOfEveryKindAreFollowed)
{
    for (const char* code : {"301", "303", "307", "308"}) {
        Serve("/open/keep.csv", Rows(2, QStringLiteral("R%1_").arg(QLatin1String(code))));
        EXPECT_FALSE(cs->LoadPhonebook(Url(true, "/pb/r") + QLatin1String(code) +
                                       QStringLiteral("/keep.csv")))
            << code;
        const int pb = Book(QStringLiteral("keep.csv"));
        ASSERT_GE(pb, 0) << code;
        EXPECT_EQ(Names(pb).value(0), QStringLiteral("R%1_0").arg(QLatin1String(code)));
    }
    EXPECT_TRUE(shown.empty());
}

TEST_F(TrustedDownloads, UrlWithSpacesAndAnIconsBombLoadWithoutIcons)
{
    Serve("/open/with space.csv", Rows(2, QStringLiteral("Space")));
    // An archive that inflates to 100 MiB: served in full (it is small), never unpacked.
    RunFixtures({QStringLiteral("zipzero"),
                 QString::fromStdString(scratch.File("www/open/with space-icons.zip")),
                 QStringLiteral("bomb.png"),
                 QString::number(100 * 1024 * 1024)});
    EXPECT_FALSE(cs->LoadPhonebook(Url(true, "/open/with space.csv")));
    EXPECT_GE(Book(QStringLiteral("with space.csv")), 0);
    ASSERT_EQ(LogOnce(QStringLiteral("icons.zip|200"), 1).size(), 1);
    ASSERT_TRUE(
        WaitFor([this] { return QFile::exists(PathOf(QStringLiteral("with space-icons.zip"))); }));
    EXPECT_FALSE(stationIconCache.contains(QStringLiteral("bomb.png")));
    EXPECT_TRUE(shown.empty());
}

TEST_F(TrustedDownloads, UpdateWithJsonLoadsBothUrlsInOrder)
{
    Serve("/open/a.txt", Rows(1, QStringLiteral("A")));
    Serve("/open/b.txt", Rows(1, QStringLiteral("B")));
    QJsonObject json;
    json.insert(QStringLiteral("pb_sorn_url"), Url(false, "/open/b.txt"));
    json.insert(QStringLiteral("pb_url"), Url(false, "/open/a.txt"));
    cs->updateWithJSON(json);
    ASSERT_EQ(LogOnce(QStringLiteral("/open/"), 2).size(), 2);
    EXPECT_TRUE(Log(QStringLiteral("/open/"))[0].contains(QStringLiteral("/open/a.txt|200")));
    EXPECT_TRUE(Log(QStringLiteral("/open/"))[1].contains(QStringLiteral("/open/b.txt|200")));
    EXPECT_GE(Book(QStringLiteral("a.txt")), 0);
    EXPECT_GE(Book(QStringLiteral("b.txt")), 0);
}

TEST_F(TrustedDownloads, ReloadFetchesEveryWebPhonebookOnceEachFile)
{
    Serve("/open/grouped.csv",
          Rows(4, QStringLiteral("G"), {QStringLiteral("North"), QStringLiteral("South")}));
    Serve("/open/plain.txt", Rows(2, QStringLiteral("P")));
    EXPECT_FALSE(cs->LoadPhonebook(Url(false, "/open/grouped.csv")));
    EXPECT_FALSE(cs->LoadPhonebook(Url(false, "/open/plain.txt")));
    EXPECT_GE(BookNamed(QStringLiteral("North")), 0);
    EXPECT_GE(BookNamed(QStringLiteral("South")), 0);
    LogOnce(QStringLiteral("grouped-icons"), 1);
    cs->on_Reload_clicked();
    EXPECT_EQ(LogOnce(QStringLiteral("/open/grouped.csv|"), 2).size(), 2);
    EXPECT_EQ(LogOnce(QStringLiteral("/open/plain.txt|"), 2).size(), 2);
    EXPECT_GE(BookNamed(QStringLiteral("North")), 0);
    EXPECT_TRUE(shown.empty());
}

TEST_F(TrustedDownloads, SecondLoadDuringAWaitIsRefused)
{
    Serve("/slow/first.csv", Rows(20, QStringLiteral("First")));
    Serve("/open/second.csv", Rows(1, QStringLiteral("Second")));
    bool secondFailed = false;
    QTimer::singleShot(
        0, cs.get(), [&] { secondFailed = cs->LoadPhonebook(Url(false, "/open/second.csv")); });
    EXPECT_FALSE(cs->LoadPhonebook(Url(false, "/slow/first.csv")));
    EXPECT_TRUE(secondFailed);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("Another phonebook is being loaded")));
    EXPECT_GE(Book(QStringLiteral("first.csv")), 0);
    EXPECT_LT(Book(QStringLiteral("second.csv")), 0);
    EXPECT_TRUE(Log(QStringLiteral("second")).isEmpty());
}

// The icons answer of one load arrives while the next load waits: it neither ends that wait
// nor lands under the next phonebook's name.
TEST_F(TrustedDownloads, LateIconsAnswerDoesNotEndTheNextWait)
{
    Serve("/slowicons/early.csv", Rows(1, QStringLiteral("Early")));
    const QString png = ScratchRoot() + QStringLiteral("/late.png");
    WriteBytes(png, MakePng(8, 8));
    // Bytes that do not compress, so that the archive takes about a second at 2 KiB/s.
    QByteArray filler(2048, '\0');
    uint32_t x = 12345;
    for (char& c : filler) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 24);
    }
    const QString fill = ScratchRoot() + QStringLiteral("/filler.bin");
    WriteBytes(fill, filler);
    RunFixtures({QStringLiteral("zip"),
                 QString::fromStdString(scratch.File("www/slowicons/early-icons.zip")),
                 QStringLiteral("late.png=") + png,
                 QStringLiteral("filler.bin=") + fill});
    Serve("/slow/next.csv", Rows(60, QStringLiteral("Next")));
    EXPECT_FALSE(cs->LoadPhonebook(Url(false, "/slowicons/early.csv")));
    EXPECT_FALSE(cs->LoadPhonebook(Url(false, "/slow/next.csv")));
    ASSERT_GE(Book(QStringLiteral("next.csv")), 0);
    EXPECT_EQ(cs->phonebooks[Book(QStringLiteral("next.csv"))]->count, 60);
    ASSERT_TRUE(WaitFor([] { return stationIconCache.contains(QStringLiteral("late.png")); }));
    EXPECT_TRUE(QFile::exists(PathOf(QStringLiteral("early-icons.zip"))));
    EXPECT_FALSE(QFile::exists(PathOf(QStringLiteral("next-icons.zip"))));
    EXPECT_TRUE(shown.empty());
}

TEST_F(TrustedDownloads, QuitDuringAWaitGivesTheLoadUpSilently)
{
    Serve("/slow/quit.csv", Rows(40, QStringLiteral("Quit")));
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    EXPECT_TRUE(cs->LoadPhonebook(Url(false, "/slow/quit.csv")));
    EXPECT_TRUE(shown.empty());
    EXPECT_LT(Book(QStringLiteral("quit.csv")), 0);
    // The pending quit ends with the main loop, as in the program.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
}

TEST_F(TrustedDownloads, LargeCsvKeepsTheWholeFile)
{
    const QByteArray csv = Rows(10000, QStringLiteral("Row"));
    Serve("/open/large.csv", csv);
    EXPECT_FALSE(cs->LoadPhonebook(Url(true, "/open/large.csv")));
    // Too large for the independent reader's command line: read back by the program's own.
    const QByteArray stored = ReadBytes(PathOf(QStringLiteral("large.csv")));
    ASSERT_TRUE(stored.startsWith(kScrambledPhonebookPrefix));
    EXPECT_EQ(UnscrambleBytes(stored.mid(int(std::strlen(kScrambledPhonebookPrefix))).trimmed()),
              csv);
}

TEST_F(TrustedDownloads, RoomListAnswerBecomesARoomPhonebook)
{
    Serve(
        "/open/rooms.json",
        R"({"vesko":[{"name":"Room A","code":"1234","server":"media.example.org","port":7000}]})");
    const QString source = Url(false, "/open/rooms.json");
    cs->network->get(cs->MakeDownloadRequest(QUrl(source + QStringLiteral("?all=1")),
                                             choosestation::kDownloadRoomList,
                                             QString(),
                                             source));
    ASSERT_TRUE(WaitFor([this] { return Book(QStringLiteral("rooms.csv")) >= 0; }));
    const int pb = Book(QStringLiteral("rooms.csv"));
    ASSERT_TRUE(WaitFor([&] { return cs->phonebooks[pb]->count == 1; }));
    EXPECT_STREQ(cs->phonebooks[pb]->stations[0]->name, "Room A");
}

TEST_F(TrustedDownloads, DiscoveryStoresOnePlainProfilesPhonebookPerOption)
{
    cs->show();
    cs->lastSource = Url(false, "/disc");
    SettingsStore->setValue(QStringLiteral("Options/DefaultSipServer"),
                            QStringLiteral("sip.example.org"));
    cs->AddPhonebookFromTQDiscovery();
    ASSERT_TRUE(WaitFor([this] { return cs->downloadState == -1; }));
    EXPECT_TRUE(shown.empty());
    for (const QString& name : {QStringLiteral("North.xml"), QStringLiteral("South_West.xml")}) {
        EXPECT_GE(Book(name), 0) << qPrintable(name);
        EXPECT_TRUE(ReadBytes(PathOf(name)).startsWith("<profiles>")) << qPrintable(name);
    }
    EXPECT_TRUE(QFile::exists(PathOf(QStringLiteral("tqfilters.xml"))));
    EXPECT_EQ(LogOnce(QStringLiteral("/disc/useragents|200"), 2).size(), 2);
    EXPECT_EQ(Log(QStringLiteral("/disc/filters|200")).size(), 1);
}

TEST_F(Downloads, HandshakeWithoutTheTestCaListsTheTlsErrors)
{
    Serve("/open/studio.csv", Rows(1, QStringLiteral("Studio")));
    EXPECT_TRUE(cs->LoadPhonebook(Url(true, "/open/studio.csv")));
    ASSERT_EQ(shown.size(), 1u);
    const QString text = shown[0].text;
    EXPECT_EQ(shown[0].title, QStringLiteral("Download error"));
    EXPECT_TRUE(
        text.contains(QStringLiteral("\nCheck SSL libs\nSupport SSL:  true\nLib Version: ")))
        << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("\nLib Build Version: ")));
    // At least one TLS error text between the error and the library lines.
    const int libs = text.indexOf(QStringLiteral("\nCheck SSL libs"));
    EXPECT_GT(text.left(libs).count(QLatin1Char('\n')), 1) << qPrintable(text);
    EXPECT_LT(Book(QStringLiteral("studio.csv")), 0);
    EXPECT_TRUE(Log().isEmpty());
}

// A phonebook of 1 MB of gzip that inflates to 1 GiB, sent compressed although the request
// asked for the body as stored: it is refused as too large while at most the bound is inflated,
// and the process's peak memory stays well below the inflated size.
TEST_F(Downloads, GzipBombIsRefusedAsTooLargeWithoutInflatingIt)
{
    const QByteArray bomb = GzipOfZeros(1024);
    ASSERT_LT(bomb.size(), 1200 * 1024);
    FixedAnswerServer server({{"/bomb.csv", CompressedAnswer(bomb, "gzip")}});
    ASSERT_NE(server.port, 0);
    // The peak is counted from here.
    std::ofstream("/proc/self/clear_refs") << "5";
    const qint64 startKb = StatusKb("VmRSS");
    ASSERT_GT(startKb, 0);

    EXPECT_TRUE(cs->LoadPhonebook(server.Url("/bomb.csv")));
    const qint64 peakKb = StatusKb("VmHWM");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("larger than 16 MiB")))
        << qPrintable(shown[0].text);
    EXPECT_LT(peakKb - startKb, 64 * 1024)
        << "peak " << peakKb << " kB, start " << startKb << " kB";
    std::printf("peak memory above the start: %lld kB\n", static_cast<long long>(peakKb - startKb));
    const std::vector<std::string> heads = server.Heads();
    ASSERT_EQ(heads.size(), 1u);
    EXPECT_NE(heads[0].find("\r\nAccept-Encoding: identity\r\n"), std::string::npos) << heads[0];
    EXPECT_LT(Book(QStringLiteral("bomb.csv")), 0);
}

// A server that compresses a phonebook although asked for none: gzip and deflate are inflated
// and stored as sent; a body that does not inflate is no phonebook and replaces nothing.
TEST_F(Downloads, CompressedPhonebookIsInflatedOrRefused)
{
    const QByteArray csv = Rows(3, QStringLiteral("Packed"));
    QByteArray broken = Compressed(csv, true);
    broken[broken.size() / 2] = char(broken[broken.size() / 2] ^ 0x55);
    FixedAnswerServer server(
        {{"/gzip.txt", CompressedAnswer(Compressed(csv, true), "gzip")},
         {"/deflate.txt", CompressedAnswer(Compressed(csv, false), "deflate")},
         {"/broken.csv", CompressedAnswer(broken, "gzip")},
         {"/cut.csv", CompressedAnswer(Compressed(csv, true).left(20), "gzip")}});
    ASSERT_NE(server.port, 0);
    for (const char* name : {"gzip.txt", "deflate.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(cs->LoadPhonebook(server.Url((std::string("/") + name).c_str())));
        EXPECT_TRUE(shown.empty());
        EXPECT_EQ(StoredPlain(QString::fromLatin1(name)), csv);
    }
    for (const char* name : {"broken.csv", "cut.csv"}) {
        SCOPED_TRACE(name);
        shown.clear();
        EXPECT_TRUE(cs->LoadPhonebook(server.Url((std::string("/") + name).c_str())));
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].text.contains(QStringLiteral("holds no station")))
            << qPrintable(shown[0].text);
        EXPECT_LT(Book(QString::fromLatin1(name)), 0);
    }
}

}  // namespace

}  // namespace downloads_e2e_test
