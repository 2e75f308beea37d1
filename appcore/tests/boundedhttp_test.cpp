// The bounded HTTP/1.1 reader against a server on loopback that answers each connection with
// fixed bytes and keeps what was asked: body framings, interim answers, the head's bound to the
// byte, answers that are no HTTP or end early, framing counted against a watched body's bound,
// a streamed request body, and plain http without OpenSSL.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <openssl/crypto.h>
#include <poll.h>
#include <sys/socket.h>

#include <QBuffer>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTest>

#include "boundedbody.h"
#include "boundedhttp.h"
#include "loopback_server.h"
#include "stock_proxy.h"

namespace {

// Answers every connection with answer once the request (head and Content-Length body) is in,
// then closes it; the first drops connections are closed without an answer. Keeps the last
// request and counts the requests.
class CannedServer {
public:
    explicit CannedServer(QByteArray answer, int drops = 0)
        : answer_(std::move(answer)), drops_(drops)
    {
        port = server_.port;
    }
    QUrl Url(const char* path = "/a.csv") const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(QLatin1String(path)));
    }
    QByteArray Request() const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return request_;
    }

    uint16_t port = 0;
    std::atomic<int> requests{0};

private:
    void Answer(int peer, const LoopbackServer& server)
    {
        QByteArray in;
        char buffer[65536];
        qint64 want = -1;  // [bytes] of the whole request, once its head is in
        while (want < 0 || in.size() < want) {
            pollfd readable{peer, POLLIN, 0};
            if (server.stopping() || poll(&readable, 1, 50) < 0)
                break;
            if (readable.revents == 0)
                continue;
            const ssize_t got = recv(peer, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            in.append(buffer, int(got));
            const int end = in.indexOf("\r\n\r\n");
            if (want < 0 && end >= 0) {
                const int at = in.toLower().indexOf("\r\ncontent-length: ");
                const qint64 body =
                    at < 0 || at > end ? 0 : in.mid(at + 18).split('\r')[0].toLongLong();
                want = end + 4 + body;
            }
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            request_ = in;
        }
        if (++requests > drops_)
            send(peer, answer_.constData(), size_t(answer_.size()), MSG_NOSIGNAL);
    }

    QByteArray answer_;
    int drops_;
    mutable std::mutex mutex_;
    QByteArray request_;
    LoopbackServer server_{[this](int peer, const LoopbackServer& s) { Answer(peer, s); }};
};

// A head of exactly bytes bytes (status line to the blank line) announcing a body of "ok".
QByteArray HeadOfSize(int bytes)
{
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n";
    const QByteArray line = "X-Fill: " + QByteArray(990, 'a') + "\r\n";  // 1000 bytes
    while (head.size() + line.size() + 2 <= bytes - 12)
        head += line;
    head += "X-Fill: " + QByteArray(bytes - head.size() - 12, 'b') + "\r\n";
    return head + "\r\n";
}

struct Finished {
    QNetworkReply::NetworkError error;
    QString errorText;
    int status;
    QByteArray body;
};

Finished Fetch(BoundedNetworkManager* manager, const QNetworkRequest& request)
{
    QNetworkReply* reply = manager->get(request);
    QSignalSpy done(reply, &QNetworkReply::finished);
    EXPECT_TRUE(done.wait(30000));
    Finished f{reply->error(),
               reply->errorString(),
               reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
               reply->readAll()};
    delete reply;
    return f;
}

struct AnswerCase {
    const char* name;
    QByteArray answer;
    QNetworkReply::NetworkError error;
    const char* errorText;  // a part of it
    QByteArray body;
};

class Answers : public testing::TestWithParam<AnswerCase> {};

TEST_P(Answers, AreReadAsFramedOrRefused)
{
    const AnswerCase& c = GetParam();
    CannedServer server(c.answer);
    ASSERT_NE(server.port, 0);
    BoundedNetworkManager manager;
    const Finished f = Fetch(&manager, QNetworkRequest(server.Url()));
    EXPECT_EQ(f.error, c.error) << qPrintable(f.errorText);
    EXPECT_TRUE(f.errorText.contains(QLatin1String(c.errorText))) << qPrintable(f.errorText);
    if (c.error == QNetworkReply::NoError || c.error == QNetworkReply::ContentNotFoundError) {
        EXPECT_EQ(f.body, c.body);
    }
}

const QByteArray kChunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                            "5;name=value\r\nhello\r\n6\r\n world\r\n0\r\nX-Trailer: t\r\n\r\n";

// count chunks of one byte each, "a" to "z" over and over, then the last chunk.
QByteArray TinyChunks(int count)
{
    QByteArray answer = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (int i = 0; i < count; ++i)
        answer += "1\r\n" + QByteArray(1, char('a' + i % 26)) + "\r\n";
    return answer + "0\r\n\r\n";
}

QByteArray Alphabet(int count)
{
    QByteArray body;
    for (int i = 0; i < count; ++i)
        body += char('a' + i % 26);
    return body;
}

const AnswerCase kAnswers[] = {
    {"sized",
     "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello",
     QNetworkReply::NoError,
     "",
     "hello"},
    {"chunked_with_extension_and_trailer", kChunked, QNetworkReply::NoError, "", "hello world"},
    {"ended_by_the_close",
     "HTTP/1.0 200 OK\r\n\r\nuntil the close",
     QNetworkReply::NoError,
     "",
     "until the close"},
    {"interim_answer_first",
     "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
     QNetworkReply::NoError,
     "",
     "ok"},
    {"head_at_the_bound", HeadOfSize(64 * 1024) + "ok", QNetworkReply::NoError, "", "ok"},
    {"head_a_byte_over",
     HeadOfSize(64 * 1024 + 1) + "ok",
     QNetworkReply::ProtocolFailure,
     "larger than 64 KiB",
     ""},
    {"not_found",
     "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone",
     QNetworkReply::ContentNotFoundError,
     "server replied: Not Found",
     "gone"},
    {"body_cut_short",
     "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc",
     QNetworkReply::RemoteHostClosedError,
     "Connection closed",
     ""},
    {"no_http", "SSH-2.0-OpenSSH_9.2\r\n\r\n", QNetworkReply::ProtocolFailure, "", ""},
    {"chunk_size_not_hex",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
     QNetworkReply::ProtocolFailure,
     "",
     ""},
    {"lengths_disagree",
     "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nok",
     QNetworkReply::ProtocolFailure,
     "",
     ""},
    // A list of lengths is one length when its values are the same.
    {"identical_lengths_in_one_field",
     "HTTP/1.1 200 OK\r\nContent-Length: 5, 5\r\n\r\nhello",
     QNetworkReply::NoError,
     "",
     "hello"},
    {"different_lengths_in_one_field",
     "HTTP/1.1 200 OK\r\nContent-Length: 5, 6\r\n\r\nhello!",
     QNetworkReply::ProtocolFailure,
     "",
     ""},
    // A Transfer-Encoding overrides the Content-Length, whatever that holds; an identity coding
    // beside chunked changes nothing.
    {"chunked_then_identity",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: identity\r\n"
     "Content-Length: 9\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
     QNetworkReply::NoError,
     "",
     "hello"},
    {"chunked_with_malformed_length",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: five\r\n\r\n"
     "5\r\nhello\r\n0\r\n\r\n",
     QNetworkReply::NoError,
     "",
     "hello"},
    // The request offers no coding but chunked: a compressed body is refused, not handed on as
    // if it were the body.
    {"gzip_then_chunked_in_two_lines",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n"
     "4\r\n\x1f\x8b\x08\x00\r\n0\r\n\r\n",
     QNetworkReply::ProtocolFailure,
     "transfer coding this program does not read: gzip, chunked",
     ""},
    {"gzip_and_chunked_in_one_line",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n"
     "4\r\n\x1f\x8b\x08\x00\r\n0\r\n\r\n",
     QNetworkReply::ProtocolFailure,
     "transfer coding this program does not read: gzip, chunked",
     ""},
    {"many_one_byte_chunks", TinyChunks(20000), QNetworkReply::NoError, "", Alphabet(20000)},
};
INSTANTIATE_TEST_SUITE_P(Table, Answers, testing::ValuesIn(kAnswers), [](const auto& i) {
    return std::string(i.param.name);
});

// count chunks of one byte whose size lines carry pad: framing that makes a small body endless.
QByteArray PaddedChunks(int count, const QByteArray& sizeLine)
{
    QByteArray answer = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (int i = 0; i < count; ++i)
        answer += sizeLine + "\r\na\r\n";
    return answer + "0\r\n\r\n";
}

// A body of bytes bytes in chunks of 128 (the least an honest sender uses), after a head of
// 64 KiB and before a trailer of almost 64 KiB: the most framing a body at its bound carries.
QByteArray HonestChunks(int bytes)
{
    QByteArray head = HeadOfSize(64 * 1024 - 9);  // 9 bytes more in the framing field
    head.replace("Content-Length: 2\r\n", "Transfer-Encoding: chunked\r\n");
    QByteArray answer = head;
    for (int i = 0; i < bytes; i += 128)
        answer += "80\r\n" + Alphabet(128) + "\r\n";
    return answer + "0\r\nX-Trailer: " + QByteArray(60 * 1024, 't') + "\r\n\r\n";
}

struct FramingCase {
    const char* name;
    QByteArray answer;
    bool overLimit;  // true: ended as a body over the bound
};

class WatchedFraming : public testing::TestWithParam<FramingCase> {};

// Everything read from the connection counts against a watched reply's bound, not the body
// alone: size lines padded with zeros or long extensions around a body of a few KiB end the
// request as a body over the bound does, while the framing of an honest sender around a body
// at the bound passes.
TEST_P(WatchedFraming, EndsAsABodyOverTheBound)
{
    constexpr qint64 kLimit = 1024 * 1024;  // [bytes]
    const FramingCase& c = GetParam();
    CannedServer server(c.answer);
    ASSERT_NE(server.port, 0);
    BoundedNetworkManager manager;
    QNetworkReply* reply = manager.get(QNetworkRequest(server.Url()));
    int overs = 0;
    WatchBodySize(reply, kLimit, [&overs] { ++overs; });
    QSignalSpy done(reply, &QNetworkReply::finished);
    ASSERT_TRUE(done.wait(30000));
    QByteArray body;
    const bool taken = TakeBoundedBody(reply, kLimit, &body);
    if (c.overLimit) {
        EXPECT_EQ(overs, 1);
        EXPECT_EQ(reply->error(), QNetworkReply::OperationCanceledError);
        EXPECT_FALSE(taken);
    } else {
        EXPECT_EQ(overs, 0);
        EXPECT_EQ(reply->error(), QNetworkReply::NoError) << qPrintable(reply->errorString());
        EXPECT_EQ(body.size(), kLimit);
    }
    delete reply;
}

// 4 MiB of framing each, around bodies of about 4 KiB.
const FramingCase kFraming[] = {
    {"zero_padded_sizes", PaddedChunks(4096, QByteArray(1000, '0') + "1"), true},
    {"long_extensions", PaddedChunks(4096, "1;" + QByteArray(1000, 'x')), true},
    {"honest_chunks_at_the_bound", HonestChunks(1024 * 1024), false},
};
INSTANTIATE_TEST_SUITE_P(Table, WatchedFraming, testing::ValuesIn(kFraming), [](const auto& i) {
    return std::string(i.param.name);
});

// The head's fields as Qt gives them: repeated ones joined, a redirect's target named, the
// status and reason kept; the request carries the caller's headers and closes its connection.
TEST(BoundedHttp, HeadFieldsAndTheRequestSent)
{
    CannedServer server("HTTP/1.1 302 Found\r\nX-Both: 1\r\nx-both: 2\r\nLocation: /b.csv\r\n"
                        "Content-Length: 0\r\n\r\n");
    BoundedNetworkManager manager;
    QNetworkRequest request(server.Url("/a.csv?x=1%202"));
    request.setRawHeader("User-Agent", "Tester/1");
    QNetworkReply* reply = manager.get(request);
    QSignalSpy meta(reply, &QNetworkReply::metaDataChanged);
    QSignalSpy done(reply, &QNetworkReply::finished);
    ASSERT_TRUE(done.wait(30000));
    EXPECT_EQ(meta.count(), 1);
    EXPECT_EQ(reply->error(), QNetworkReply::NoError);
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 302);
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString(),
              QStringLiteral("Found"));
    EXPECT_EQ(reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl(),
              QUrl(QStringLiteral("/b.csv")));
    EXPECT_EQ(reply->rawHeader("X-Both"), QByteArray("1, 2"));
    const QByteArray sent = server.Request();
    EXPECT_TRUE(sent.startsWith("GET /a.csv?x=1%202 HTTP/1.1\r\n")) << sent.constData();
    EXPECT_TRUE(
        sent.contains(QByteArray("\r\nHost: 127.0.0.1:") + QByteArray::number(server.port)));
    EXPECT_TRUE(sent.contains("\r\nUser-Agent: Tester/1\r\n"));
    EXPECT_TRUE(sent.contains("\r\nConnection: close\r\n"));
    delete reply;
}

// A connection closed before any of the answer came is tried again, as Qt's reader does, up to
// three attempts in all.
TEST(BoundedHttp, ConnectionClosedBeforeTheAnswerIsTriedAgain)
{
    for (const int drops : {2, 3}) {
        SCOPED_TRACE(drops);
        CannedServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", drops);
        BoundedNetworkManager manager;
        const Finished f = Fetch(&manager, QNetworkRequest(server.Url()));
        EXPECT_EQ(server.requests.load(), 3);
        if (drops == 2) {
            EXPECT_EQ(f.error, QNetworkReply::NoError) << qPrintable(f.errorText);
            EXPECT_EQ(f.body, QByteArray("ok"));
        } else {
            EXPECT_EQ(f.error, QNetworkReply::RemoteHostClosedError);
        }
    }
}

// A body larger than one socket write goes out whole, announced by its length, with the upload's
// progress reaching its size.
TEST(BoundedHttp, PutSendsTheWholeBody)
{
    CannedServer server("HTTP/1.1 201 Created\r\nContent-Length: 0\r\n\r\n");
    BoundedNetworkManager manager;
    QByteArray data(300 * 1024, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char('a' + i % 26);
    QBuffer body(&data);
    body.open(QIODevice::ReadOnly);
    QNetworkRequest request(server.Url("/up.bin"));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/octet-stream"));
    QNetworkReply* reply = manager.put(request, &body);
    QSignalSpy progress(reply, &QNetworkReply::uploadProgress);
    QSignalSpy done(reply, &QNetworkReply::finished);
    ASSERT_TRUE(done.wait(30000));
    EXPECT_EQ(reply->error(), QNetworkReply::NoError) << qPrintable(reply->errorString());
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 201);
    const QByteArray sent = server.Request();
    EXPECT_TRUE(sent.startsWith("PUT /up.bin HTTP/1.1\r\n"));
    EXPECT_TRUE(sent.contains("\r\nContent-Length: 307200\r\n"));
    EXPECT_TRUE(sent.endsWith("\r\n\r\n" + data)) << sent.size();
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.last().at(0).toLongLong(), data.size());
    delete reply;
}

// Plain http goes to an HTTP proxy as a request for the whole URL with the proxy's credentials,
// as Qt sends it, since stock proxies open CONNECT tunnels to port 443 only; https still asks
// for a tunnel.
TEST(BoundedHttp, HttpProxyIsAskedForTheWholeUrlAndTunnelsOnlyHttps)
{
    CannedServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    std::atomic<int> tunnelled{0};
    LoopbackServer notTls([&tunnelled](int peer, const LoopbackServer&) {
        ++tunnelled;
        send(peer, "no TLS\r\n", 8, MSG_NOSIGNAL);
    });
    StockProxy proxy(notTls.port);
    ASSERT_NE(proxy.port, 0);
    BoundedNetworkManager manager;
    manager.setProxy(QNetworkProxy(
        QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), proxy.port, "proxyuser", "pw"));
    const Finished f = Fetch(&manager, QNetworkRequest(server.Url("/a.csv?x=1")));
    EXPECT_EQ(f.error, QNetworkReply::NoError) << qPrintable(f.errorText);
    EXPECT_EQ(f.body, QByteArray("ok"));
    const QByteArray url = server.Url("/a.csv?x=1").toEncoded();
    EXPECT_TRUE(server.Request().startsWith("GET " + url + " HTTP/1.1\r\n"));
    const QByteArray credentials = QByteArray("proxyuser:pw").toBase64();
    EXPECT_TRUE(
        server.Request().contains("\r\nProxy-Authorization: Basic " + credentials + "\r\n"));

    // The tunnel reaches a server without TLS, so the handshake fails; the proxy saw a CONNECT.
    Fetch(&manager, QNetworkRequest(QUrl(QStringLiteral("https://127.0.0.1/b.csv"))));
    const std::vector<std::string> heads = proxy.Heads();
    ASSERT_EQ(heads.size(), 2u);
    EXPECT_EQ(heads[1].substr(0, heads[1].find('\r')), "CONNECT 127.0.0.1:443 HTTP/1.1");
    EXPECT_EQ(tunnelled.load(), 1);
}

// A server that takes the connection and never answers the TLS handshake ends the request at
// the set-up bound.
TEST(BoundedHttp, TlsHandshakeWithoutAnAnswerEndsAtTheSetupBound)
{
    LoopbackServer silent([](int peer, const LoopbackServer& s) {
        char buffer[4096];
        while (!s.stopping()) {
            pollfd readable{peer, POLLIN, 0};
            if (poll(&readable, 1, 50) > 0 && recv(peer, buffer, sizeof buffer, 0) <= 0)
                return;
        }
    });
    ASSERT_NE(silent.port, 0);
    BoundedNetworkManager::setupDeadlineMs = 300;
    BoundedNetworkManager manager;
    QNetworkReply* reply = manager.get(
        QNetworkRequest(QUrl(QStringLiteral("https://127.0.0.1:%1/a.csv").arg(silent.port))));
    QSignalSpy done(reply, &QNetworkReply::finished);
    EXPECT_TRUE(done.wait(20000));
    BoundedNetworkManager::setupDeadlineMs = 30000;
    EXPECT_EQ(reply->error(), QNetworkReply::TimeoutError) << qPrintable(reply->errorString());
    delete reply;
}

// The next index OpenSSL hands out for data attached to an SSL connection. Qt takes one as it
// sets up OpenSSL, once per process, so the count shows whether it did (OpenSSL itself is
// linked into the program whatever Qt does).
int NextSslDataIndex()
{
    return CRYPTO_get_ex_new_index(CRYPTO_EX_INDEX_SSL, 0, nullptr, nullptr, nullptr, nullptr);
}

// Only https reads the TLS configuration, whose making sets up OpenSSL (about 0.1 s on the GUI
// thread): a plain http request sets up none. In a process of its own, where no other test set
// it up first; the probe is seen to count Qt's set-up when it comes.
TEST(BoundedHttpDeathTest, PlainHttpSetsUpNoOpenSsl)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            CannedServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
            const int first = NextSslDataIndex();
            BoundedNetworkManager manager;
            QNetworkReply* reply = manager.get(QNetworkRequest(server.Url()));
            QSignalSpy done(reply, &QNetworkReply::finished);
            const bool answered = done.wait(30000) && reply->readAll() == "ok";
            const int second = NextSslDataIndex();
            QSslSocket::supportsSsl();
            const int third = NextSslDataIndex();
            std::fprintf(stderr,
                         "answered: %d, set-ups by the request: %d, by Qt's probe: %d\n",
                         answered,
                         second - first - 1,
                         third - second - 1);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0),
        "answered: 1, set-ups by the request: 0, by Qt's probe: 1");
}

}  // namespace
