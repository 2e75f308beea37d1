// Remote configuration documents fetched from a real nginx on loopback over TLS with a throw-away
// test CA. The program issues no request of its own, so the test makes the GET the way a request
// would: the reply becomes the pending one and its finished and sslErrors signals reach the
// handlers. The receiver's document goes on to a settings holder on a scratch store.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTest>

#include "appcore.h"
#include "boundedbody.h"
#include "credential_store.h"
#include "credentials.h"
#include "free_port.h"
#include "nginx_peer.h"
#include "options.h"
#include "remoteconfig.h"

namespace remoteconfig_e2e_test {

namespace {

const char kDocument[] = R"({"sip_srv": "sip.remote", "sip_uri": "ru", "sip_pw": "rp",
                             "sip_rtp_port": 5006, "sip_autoanswer": 1})";

class RemoteConfigE2e : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(RequirePeer("nginx"));
        ASSERT_TRUE(RequirePeer("openssl"));
        ASSERT_TRUE(scratch.ok()) << scratch.error;
        ASSERT_TRUE(web.Start()) << web.error;
        LoadCredentialScrambleKey(nullptr);
        options = std::make_unique<Options>(&parent);
        QObject::connect(
            &rc, &RemoteConfig::updateWithJSON, options.get(), &Options::updateWithJSON);
        QObject::connect(options.get(), &Options::NewOptions, [this] { ++newOptions; });
        store.settings()->sync();
    }

    void Serve(const char* path, const QByteArray& body)
    {
        ASSERT_TRUE(web.Serve(path, body.toStdString()));
    }
    QString Url(bool tls, const char* path) const
    {
        return QString::fromStdString(web.Url(tls, path));
    }

    // Fetches url as the pending reply and waits until a handler has taken it. The test CA is
    // trusted by this request only when trustCa is set.
    void Fetch(const QString& url, bool common = false, bool trustCa = true)
    {
        QNetworkRequest request = BoundedRequest(QUrl(url));
        if (trustCa) {
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            tls.setCaCertificates(QSslCertificate::fromPath(QString::fromStdString(web.CaPath())));
            request.setSslConfiguration(tls);
        }
        // A connection kept from an earlier request would keep that request's trust.
        manager.clearConnectionCache();
        QNetworkReply* reply = manager.get(request);
        rc.SetPendingConfigReply(reply);
        QObject::connect(reply, &QNetworkReply::sslErrors, &rc, [this, reply](const auto& errors) {
            rc.sslErrors(reply, errors);
        });
        QObject::connect(reply, &QNetworkReply::finished, &rc, [this, reply, common] {
            if (common)
                rc.replyFinishedConfigCommon(reply);
            else
                rc.replyFinishedConfig(reply);
        });
        // Loopback answers at once; the bound only ends a test whose server stopped answering.
        ASSERT_TRUE(QTest::qWaitFor([this] { return rc.PendingConfigReply() == nullptr; }, 60000))
            << qPrintable(url);
    }

    QByteArray StoreBytes()
    {
        store.settings()->sync();
        QFile f(store.fileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    ScratchDir scratch{"orvacast-remote"};
    NginxPeer web{scratch, E2E_PEERS_DIR "/nginx.conf.in"};
    ScopedSettingsStore store;
    QWidget parent;
    std::unique_ptr<Options> options;
    QNetworkAccessManager manager;
    RemoteConfig rc;
    int newOptions = 0;
};

TEST_F(RemoteConfigE2e, TrustedDocumentIsAppliedOnce)
{
    Serve("/open/config.json", kDocument);
    QSignalSpy spy(&rc, &RemoteConfig::updateWithJSON);
    Fetch(Url(true, "/open/config.json"));
    ASSERT_EQ(1, spy.count());
    EXPECT_EQ(QJsonDocument::fromJson(kDocument).object(), spy.at(0).at(0).toJsonObject());
    EXPECT_EQ(QStringLiteral("Downloaded configuration successfully"), rc.StatusText());
    EXPECT_TRUE(rc.SslErrorText().isEmpty());
    EXPECT_EQ(1, newOptions);
    EXPECT_EQ(QStringLiteral("sip.remote"), options->sipServer);
    EXPECT_EQ(5006, options->rtpPort);
    EXPECT_FALSE(options->autoAnswer);
    EXPECT_EQ(QStringLiteral("rp"), ReadCredential(store.settings(), "Options/eDefaultPassword"));
    EXPECT_FALSE(store.settings()->value("Options/AutoAnswer").toBool());
}

TEST_F(RemoteConfigE2e, NonObjectsAndErrorsClearThePendingReply)
{
    Serve("/open/array.json", "[1,2]");
    const QByteArray before = StoreBytes();
    QSignalSpy spy(&rc, &RemoteConfig::updateWithJSON);
    const QString refused =
        QStringLiteral("http://127.0.0.1:%1/open/config.json").arg(PickFreePort(SOCK_STREAM));
    for (const QString& url :
         {Url(true, "/open/array.json"), Url(true, "/open/missing.json"), refused}) {
        SCOPED_TRACE(url.toStdString());
        // The common handler emits nothing and keeps the status; the other emits an empty object.
        const QString status = rc.StatusText();
        Fetch(url, true);
        EXPECT_EQ(0, spy.count());
        EXPECT_EQ(status, rc.StatusText());
        Fetch(url, false);
        ASSERT_EQ(1, spy.count());
        EXPECT_TRUE(spy.takeFirst().at(0).toJsonObject().isEmpty());
        EXPECT_EQ(QStringLiteral("No configuration available"), rc.StatusText());
    }
    // The holder shows the empty document and changes nothing.
    EXPECT_EQ(0, newOptions);
    EXPECT_EQ(before, StoreBytes());
    // nginx logs a request after its answer went out, so the line may follow the handling.
    EXPECT_TRUE(QTest::qWaitFor([this] { return web.AccessLog().size() >= 4; }, 60000));
    EXPECT_EQ(4u, web.AccessLog().size());
}

TEST_F(RemoteConfigE2e, UntrustedCertificateAndOversizedBodyApplyNothing)
{
    Serve("/open/config.json", kDocument);
    QByteArray big = "{\"pad\": \"";
    big += QByteArray(int(RemoteConfig::kMaxDocumentBytes), 'x');
    big += "\", \"sip_srv\": \"too.big\"}";
    Serve("/open/big.json", big);
    const QByteArray before = StoreBytes();
    QSignalSpy spy(&rc, &RemoteConfig::updateWithJSON);

    Fetch(Url(true, "/open/config.json"), false, false);
    EXPECT_FALSE(rc.SslErrorText().isEmpty());
    EXPECT_TRUE(rc.SslErrorText().endsWith(QLatin1Char('\n')));
    Fetch(Url(true, "/open/big.json"));
    ASSERT_EQ(2, spy.count());
    for (const QList<QVariant>& emitted : spy)
        EXPECT_TRUE(emitted.at(0).toJsonObject().isEmpty());
    EXPECT_EQ(QStringLiteral("No configuration available"), rc.StatusText());
    EXPECT_EQ(0, newOptions);
    EXPECT_EQ(before, StoreBytes());
    EXPECT_NE(QStringLiteral("too.big"), options->sipServer);
}

}  // namespace

}  // namespace remoteconfig_e2e_test
