// The remote configuration receiver's reply handlers on replies made in the test: which reply
// counts, what is emitted and kept, the status text, the wait cursor and the TLS error text.
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include "remoteconfig.h"
#include "scripted_reply.h"

namespace remoteconfig_test {

namespace {

// A finished reply with a given body and error.
class FakeReply : public QNetworkReply {
public:
    // A reply built this way is already complete, but neither setError nor setFinished emits a
    // signal. The tests therefore call the receiver's handlers themselves.
    explicit FakeReply(const QByteArray& body, NetworkError error = NoError) : body_(body)
    {
        // QIODevice refuses reads on a device that is not open. Unbuffered keeps it from reading
        // ahead, so position_ moves only by what a reader asks for.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        if (error != NoError)
            setError(error, QStringLiteral("failed"));
        setFinished(true);
    }
    // abort and ignoreSslErrors only record that they were called, so a test can assert that the
    // receiver did not use them.
    void abort() override { aborted = true; }
    void ignoreSslErrors() override { ignored = true; }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override
    {
        // QIODevice expects an override to add the base class's count to the bytes it still holds
        // itself.
        return body_.size() - position_ + QNetworkReply::bytesAvailable();
    }

    bool aborted = false;
    bool ignored = false;

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        // The copy is clamped to what is left: with a body of 10 bytes, position_ 8 and maxSize
        // 16, it hands out 2 bytes. At the end n is 0, which stops the reader.
        const qint64 n = std::min<qint64>(maxSize, body_.size() - position_);
        std::memcpy(data, body_.constData() + position_, size_t(n));
        position_ += n;
        return n;
    }

private:
    QByteArray body_;
    qint64 position_ = 0;
};

void RunDeferredDeletes()
{
    // deleteLater only posts an event, and these tests run no event loop that would deliver it. A
    // null receiver means the pending deletions of all objects are carried out now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A JSON object of exactly size bytes.
QByteArray ObjectOfSize(qint64 size)
{
    // The head is 9 bytes and the tail 2, so size must be at least 11. A size of 20 gives 9 bytes
    // of padding, and the result still parses as an object with one key.
    const QByteArray head = "{\"pad\": \"", tail = "\"}";
    return head + QByteArray(int(size - head.size() - tail.size()), 'x') + tail;
}

enum class Handler { kConfig, kCommon };

void Deliver(RemoteConfig& rc, Handler handler, QNetworkReply* reply)
{
    if (handler == Handler::kConfig)
        rc.replyFinishedConfig(reply);
    else
        rc.replyFinishedConfigCommon(reply);
}

TEST(RemoteConfigReplies, PendingReplyByBodyAndHandler)
{
    struct Case {
        const char* name;
        QByteArray body;
        QNetworkReply::NetworkError error;
        bool accepted;
    };
    // Each row runs through both handlers. Some bodies are valid JSON and still refused, because
    // the document must be a non-empty object. The network_error row has an acceptable body, so
    // its refusal comes from the error alone. The last two rows sit on either side of the size
    // bound.
    const Case cases[] = {
        {"object", R"({"sip_srv": "s", "n": 1})", QNetworkReply::NoError, true},
        {"array", "[1,2]", QNetworkReply::NoError, false},
        {"empty_object", "{}", QNetworkReply::NoError, false},
        {"null", "null", QNetworkReply::NoError, false},
        {"not_json", "sip_srv=s", QNetworkReply::NoError, false},
        {"empty_body", "", QNetworkReply::NoError, false},
        {"network_error", R"({"sip_srv": "s"})", QNetworkReply::ContentNotFoundError, false},
        {"refused", "", QNetworkReply::ConnectionRefusedError, false},
        {"one_mib", ObjectOfSize(RemoteConfig::kMaxDocumentBytes), QNetworkReply::NoError, true},
        {"over_one_mib",
         ObjectOfSize(RemoteConfig::kMaxDocumentBytes + 1),
         QNetworkReply::NoError,
         false},
    };
    const QString ok = QStringLiteral("Downloaded configuration successfully");
    const QString none = QStringLiteral("No configuration available");
    const QJsonObject earlier{{QStringLiteral("earlier"), 1}};
    for (const Case& c : cases) {
        for (Handler handler : {Handler::kConfig, Handler::kCommon}) {
            SCOPED_TRACE(std::string(c.name) +
                         (handler == Handler::kConfig ? " config" : " common"));
            RemoteConfig rc;
            // An earlier document, so that a failure visibly keeps (or resets) the status.
            auto* first = new FakeReply(QJsonDocument(earlier).toJson());
            rc.SetPendingConfigReply(first);
            rc.replyFinishedConfig(first);

            auto* reply = new FakeReply(c.body, c.error);
            // QPointer turns null when the object is destroyed, which lets the end of the loop
            // tell a deferred deletion from an immediate one.
            QPointer<FakeReply> watch(reply);
            rc.SetPendingConfigReply(reply);
            // The spy is attached after the earlier document was handled, so that document's
            // signal is not in the counts below.
            QSignalSpy spy(&rc, &RemoteConfig::updateWithJSON);
            // The handler is expected to take back one override cursor. With exactly one pushed
            // here, none may be left afterwards.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            Deliver(rc, handler, reply);

            EXPECT_EQ(nullptr, QApplication::overrideCursor());
            EXPECT_EQ(nullptr, rc.PendingConfigReply());
            if (c.accepted) {
                const QJsonObject doc = QJsonDocument::fromJson(c.body).object();
                ASSERT_EQ(1, spy.count());
                EXPECT_EQ(doc, spy.at(0).at(0).toJsonObject());
                EXPECT_EQ(doc, rc.KeptConfig());
                EXPECT_EQ(ok, rc.StatusText());
            } else if (handler == Handler::kConfig) {
                // A failure in this handler is announced: listeners get an empty object and the
                // status changes, while the kept document stays the earlier one.
                ASSERT_EQ(1, spy.count());
                EXPECT_TRUE(spy.at(0).at(0).toJsonObject().isEmpty());
                EXPECT_EQ(none, rc.StatusText());
                EXPECT_EQ(earlier, rc.KeptConfig());
            } else {
                // The common handler fails silently, so the status text still reports the success
                // of the earlier document.
                EXPECT_EQ(0, spy.count());
                EXPECT_EQ(ok, rc.StatusText());
                EXPECT_EQ(earlier, rc.KeptConfig());
            }
            // The reply must outlive the handler call, since a handler normally runs inside the
            // reply's own finished signal. It is gone once the deferred deletions run, which shows
            // that the handler took ownership.
            EXPECT_FALSE(watch.isNull());
            RunDeferredDeletes();
            EXPECT_TRUE(watch.isNull());
        }
    }
}

// A document that arrives without a progress signal before its end, as from a fast server: one
// over the bound is refused, and reading stops once the bound is passed.
TEST(RemoteConfigReplies, ADocumentOverTheBoundIsRefusedOnTheBytesRead)
{
    constexpr qint64 kBound = RemoteConfig::kMaxDocumentBytes;
    const struct {
        const char* name;
        qint64 bytes;
        int piece;  // 0: one write
        bool accepted;
    } rows[] = {
        {"bound_one_write", kBound, 0, true},
        {"bound_plus_one_one_write", kBound + 1, 0, false},
        {"bound_drip", kBound, 1 << 16, true},
        {"bound_plus_one_drip", kBound + 1, 1 << 16, false},
        {"twenty_mb_drip", 20 << 20, 1 << 16, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ScriptedManager manager;
        const QByteArray body = ObjectOfSize(r.bytes);
        // The plan is the list of pieces the scripted reply delivers; a piece size of 0 puts the
        // whole body into one.
        manager.plan =
            r.piece == 0 ? std::vector<QByteArray>{body} : ScriptedManager::Drip(body, r.piece);
        RemoteConfig rc;
        QNetworkReply* reply = manager.get(QNetworkRequest(QUrl("https://config.example.org/")));
        rc.SetPendingConfigReply(reply);
        // The lambda copies the reply pointer, and passing rc as context drops the connection if
        // rc is destroyed first.
        QObject::connect(
            reply, &QNetworkReply::finished, &rc, [&rc, reply] { rc.replyFinishedConfig(reply); });
        // The cleared pending reply marks the end for accepted and refused documents alike.
        ASSERT_TRUE(QTest::qWaitFor([&] { return rc.PendingConfigReply() == nullptr; }, 60000));
        EXPECT_EQ(rc.KeptConfig().isEmpty(), !r.accepted);
        // One byte past the bound is enough to know that a document is too long, so no row may
        // read further than that.
        EXPECT_LE(manager.logs[0]->read, kBound + 1);
        // This holds only for twenty_mb_drip. The bound_plus_one_drip row exceeds the bound by 1
        // byte, less than one piece of 65536, so its delivery may well be complete before reading
        // stops.
        if (r.piece != 0 && r.bytes > kBound + r.piece) {
            EXPECT_LT(manager.logs[0]->delivered, r.bytes);
        }
        RunDeferredDeletes();
    }
}

// A late answer to an earlier request does nothing, not even to the cursor of the request
// still running.
TEST(RemoteConfigReplies, StrayReplyIsIgnored)
{
    RemoteConfig rc;
    FakeReply pending(R"({"a": 1})");
    FakeReply stray(R"({"b": 2})");
    // One reply is pending for both purposes, so a stray or null reply matches neither.
    rc.SetPendingConfigReply(&pending);
    rc.SetPendingLoginReply(&pending);
    QSignalSpy spy(&rc, &RemoteConfig::updateWithJSON);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    rc.replyFinishedConfig(&stray);
    rc.replyFinishedConfigCommon(&stray);
    rc.replyFinishedLogin(&stray);
    rc.replyFinishedConfig(nullptr);
    rc.replyFinishedLogin(nullptr);
    ASSERT_NE(nullptr, QApplication::overrideCursor());
    // The handlers must not have added a cursor either: after removing the one pushed above, none
    // is left.
    QApplication::restoreOverrideCursor();
    EXPECT_EQ(nullptr, QApplication::overrideCursor());
    EXPECT_EQ(0, spy.count());
    EXPECT_EQ(&pending, rc.PendingConfigReply());
    EXPECT_EQ(&pending, rc.PendingLoginReply());
    EXPECT_TRUE(rc.StatusText().isEmpty());
    RunDeferredDeletes();  // the stack replies would crash here had they been handed over
}

TEST(RemoteConfigReplies, LoginClearsOnlyItsOwnReply)
{
    RemoteConfig rc;
    // The login reply is on the heap because its handler disposes of it. The config reply can live
    // on the stack because this test never hands it to the handler that owns it.
    auto* login = new FakeReply("{}");
    QPointer<FakeReply> watch(login);
    FakeReply config(R"({"a": 1})");
    rc.SetPendingLoginReply(login);
    rc.SetPendingConfigReply(&config);
    QSignalSpy spy(&rc, &RemoteConfig::updateWithJSON);
    // This reply is pending, but as the config reply, so the login handler has to leave both
    // pending replies in place.
    rc.replyFinishedLogin(&config);
    EXPECT_EQ(login, rc.PendingLoginReply());
    rc.replyFinishedLogin(login);
    EXPECT_EQ(nullptr, rc.PendingLoginReply());
    EXPECT_EQ(&config, rc.PendingConfigReply());
    EXPECT_EQ(0, spy.count());
    RunDeferredDeletes();
    EXPECT_TRUE(watch.isNull());
}

TEST(RemoteConfigReplies, TlsErrorsAreCollectedNeverIgnored)
{
    RemoteConfig rc;
    FakeReply reply("");
    const QSslError selfSigned(QSslError::SelfSignedCertificate);
    const QSslError mismatch(QSslError::HostNameMismatch);
    // Each error adds one line in the order reported. The second call appends to the first, and a
    // repeated error is listed again.
    rc.sslErrors(&reply, {selfSigned, mismatch});
    rc.sslErrors(&reply, {selfSigned});
    EXPECT_EQ(selfSigned.errorString() + "\n" + mismatch.errorString() + "\n" +
                  selfSigned.errorString() + "\n",
              rc.SslErrorText());
    EXPECT_FALSE(reply.ignored);
    EXPECT_FALSE(reply.aborted);
}

// Nothing in this build asks for a document.
TEST(RemoteConfigReplies, RequestsDoNothing)
{
    RemoteConfig rc;
    QSignalSpy spy(&rc, &RemoteConfig::updateWithJSON);
    QSignalSpy switchSpy(&rc, &RemoteConfig::SwitchToPentrelApp);
    rc.requestConfig();
    rc.requestConfigCommon();
    // Pending events are delivered before the checks, so a signal or request that was merely
    // queued would show up too.
    QCoreApplication::processEvents();
    EXPECT_EQ(nullptr, rc.PendingConfigReply());
    EXPECT_TRUE(rc.StatusText().isEmpty());
    EXPECT_EQ(nullptr, QApplication::overrideCursor());
    EXPECT_EQ(0, spy.count());
    EXPECT_EQ(0, switchSpy.count());
}

}  // namespace

}  // namespace remoteconfig_test
