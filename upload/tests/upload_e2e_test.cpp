// The upload dialog against real servers on loopback: pure-ftpd with a virtual user
// (tests/support/pureftpd_peer.h) and nginx with a WebDAV PUT location behind Basic
// authorisation over TLS from a throw-away test CA that only this process trusts
// (tests/support/nginx_peer.h). Sources are made with sox. What arrives is read by ffprobe and
// soxi, or compared byte for byte with a render of the same job; nginx's access log shows the
// user and the status. No case measures time, so they run beside others.
#include <cstdlib>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkReply>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include "appcore.h"
#include "nginx_peer.h"
#include "playlistfile.h"
#include "pureftpd_peer.h"
#include "test_ca.h"
#include "upload.h"

namespace upload_e2e_test {

namespace {

const bool kProxiesCleared = [] {
    for (const char* name : {"http_proxy",
                             "https_proxy",
                             "ftp_proxy",
                             "no_proxy",
                             "HTTP_PROXY",
                             "HTTPS_PROXY",
                             "FTP_PROXY"})
        unsetenv(name);
    return true;
}();

const char kLocations[] = R"(
location /upload/ { auth_basic "test"; auth_basic_user_file @T@/htpasswd; dav_methods PUT; create_full_put_path on; client_max_body_size 0; access_log @T@/access.log tests; access_log @T@/bodies.log bodies; }
location /fail/ { return 500; }
location /drop/ { return 444; }
)";

class UploadServers : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(RequirePeer("sox"));
        ASSERT_TRUE(scratch.ok()) << scratch.error;
        QDir().mkpath(QString::fromStdString(scratch.File("src")));
    }

    // A sine of seconds at rate with channels, made by sox.
    QString Source(const std::string& name, int rate, int channels, int seconds)
    {
        const std::string path = scratch.File("src/" + name);
        std::string log;
        EXPECT_TRUE(RunToExit(scratch,
                              {"sox",
                               "-n",
                               "-r",
                               std::to_string(rate),
                               "-c",
                               std::to_string(channels),
                               "-b",
                               "16",
                               path,
                               "synth",
                               std::to_string(seconds),
                               "sine",
                               "440"},
                              &log))
            << log;
        return QString::fromStdString(path);
    }
    // The dialog with one server entry besides the default, chosen; its credentials are handed
    // through as they are, as the settings dialog does with plain ones.
    void MakeDialog(const QString& entry)
    {
        QSettings& s = *store.settings();
        s.setValue("Upload/FTP/NrServers", 1);
        s.setValue("Upload/FTP/Server0", entry);
        s.setValue("Upload/FTP/Reporter", "Ann Reporter");
        s.setValue("Upload/FTP/Country", "DE");
        s.setValue("Upload/FTP/Organisation", "ORG");
        dialog = std::make_unique<Upload>();
        QObject::connect(dialog.get(), &Upload::GetUploadCredentials, [](QString*, QString*) {});
        dialog->show();
        SelectServer(1);
    }
    void SelectServer(int index)
    {
        auto* server = dialog->findChild<QComboBox*>(QStringLiteral("server"));
        server->setCurrentIndex(index);
        dialog->on_server_activated(index);
    }
    // Sends the material as name with the codec entry (0 AAC-HE, 1 MP2, 2 WAVE) and BWF, and
    // waits for the put's end; the status text.
    QString Send(const QString& name, int codecIndex, bool bwf = false)
    {
        dialog->findChild<QLineEdit*>(QStringLiteral("filename"))->setText(name);
        dialog->findChild<QComboBox*>(QStringLiteral("codec"))->setCurrentIndex(codecIndex);
        dialog->on_codec_activated(codecIndex);
        dialog->findChild<QCheckBox*>(QStringLiteral("bwf"))->setChecked(bwf);
        dialog->on_Send_clicked();
        EXPECT_TRUE(WaitForPutEnd());
        EXPECT_TRUE(TransferFiles().isEmpty()) << qPrintable(TransferFiles().join(' '));
        return Status();
    }
    // Runs the event loop until the put has ended (no reply is left: over HTTPS the HEAD request
    // comes first); bounded far above any put on loopback. The loop waits for events, where a
    // polling wait would sleep between them.
    bool WaitForPutEnd()
    {
        while (QNetworkReply* reply = dialog->reply()) {
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            QTimer::singleShot(120000, &loop, &QEventLoop::quit);
            loop.exec();
            if (dialog->reply() == reply)
                return false;
        }
        return true;
    }
    QString Status() const
    {
        return dialog->findChild<QLabel*>(QStringLiteral("statustext"))->text();
    }
    QStringList TransferFiles() const
    {
        return dialog->transferFolder().isEmpty()
                   ? QStringList()
                   : QDir(dialog->transferFolder()).entryList(QDir::Files | QDir::Hidden);
    }
    // ffprobe's "key=value" lines for the entries asked.
    std::string Probe(const std::string& file, const std::string& entries)
    {
        std::string out;
        EXPECT_TRUE(RunToExit(scratch,
                              {"ffprobe",
                               "-v",
                               "error",
                               "-show_entries",
                               entries,
                               "-of",
                               "default=noprint_wrappers=1",
                               file},
                              &out))
            << out;
        return out;
    }
    // The same job rendered here, for a byte comparison.
    QByteArray RenderHere(const QString& path, int codec)
    {
        UploadMaterial material;
        EXPECT_GT(material.TakePath(path), 0);
        UploadTransferFolder folder(QString::fromStdString(scratch.path()));
        UploadFormat format;
        format.codec = codec;
        format.bitrate = dialog->bitrateBps();
        QString file;
        EXPECT_EQ(RenderTransferFile(&material, format, &folder, "here", {}, &file, nullptr),
                  kUploadRenderDone);
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The lines of the upload location's request log (method|status|request length) that begin
    // with prefix.
    QStringList Requests(const char* prefix) const
    {
        QFile f(QString::fromStdString(scratch.File("bodies.log")));
        QStringList lines;
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& line : f.readAll().split('\n'))
                if (line.startsWith(prefix))
                    lines << QString::fromLatin1(line);
        return lines;
    }

    ScratchDir scratch;
    ScopedSettingsStore store;
    std::unique_ptr<Upload> dialog;
};

QByteArray ReadAll(const std::string& path)
{
    QFile f(QString::fromStdString(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST_F(UploadServers, FtpEveryFormatArrivesAndDecodes)
{
    ASSERT_TRUE(RequirePeer("ffprobe"));
    ASSERT_TRUE(RequirePeer("soxi"));
    PureFtpdPeer ftp(scratch);
    ASSERT_TRUE(ftp.Start()) << ftp.error;
    ASSERT_TRUE(ftp.MakeFolder("in"));
    const QString mono44 = Source("mono44.wav", 44100, 1, 10);
    const QString stereo48 = Source("stereo48.wav", 48000, 2, 10);
    // Two items from the playlist file itself: 10 s and 10 s.
    PlaylistItem items[2] = {};
    ASSERT_TRUE(SetPlaylistItemPath(&items[0], QFile::encodeName(mono44).constData()));
    ASSERT_TRUE(SetPlaylistItemPath(&items[1], QFile::encodeName(stereo48).constData()));
    items[0].totalFrames = 441000;
    items[1].totalFrames = 480000;
    const QString opl = QString::fromStdString(scratch.File("src/two.opl"));
    {
        PlaylistFile list;
        ASSERT_TRUE(list.Create(opl, 2, items));
    }
    store.settings()->setValue("Upload/FTP/description", "Town hall, second day");
    // A bare host: "ftp://" goes in front.
    MakeDialog(QStringLiteral("Studio,127.0.0.1:%1,/in/,%2,%3")
                   .arg(ftp.port)
                   .arg(QString::fromStdString(ftp.user), QString::fromStdString(ftp.password)));
    const std::string home = ftp.Home() + "/in/";

    dialog->init(mono44);
    EXPECT_EQ(Send("take", 1), QStringLiteral("Upload ready: take.mp2"));
    EXPECT_EQ(Probe(home + "take.mp2", "stream=codec_name,sample_rate"),
              "codec_name=mp2\nsample_rate=48000\n");
    EXPECT_EQ(Send("take", 0), QStringLiteral("Upload ready: take.aac"));
    EXPECT_NE(Probe(home + "take.aac", "stream=codec_name").find("codec_name=aac"),
              std::string::npos);
    dialog->init(stereo48);
    EXPECT_EQ(Send("take", 1, true), QStringLiteral("Upload ready: take.bwf"));
    const std::string bwf = Probe(home + "take.bwf", "stream=codec_name:format_tags");
    EXPECT_NE(bwf.find("codec_name=mp2"), std::string::npos) << bwf;
    EXPECT_NE(bwf.find("TAG:comment=Town hall, second day"), std::string::npos) << bwf;
    EXPECT_NE(bwf.find("TAG:encoded_by=Ann Reporter"), std::string::npos) << bwf;
    // The playlist as WAVE: both entries, 20 s at 48 kHz behind a 44-byte header.
    dialog->init(opl);
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("filename"))->text(),
              QStringLiteral("two"));
    EXPECT_EQ(Send("two", 2), QStringLiteral("Upload ready: two.wav"));
    std::string seconds;
    ASSERT_TRUE(RunToExit(scratch, {"soxi", "-D", home + "two.wav"}, &seconds));
    EXPECT_NEAR(std::atof(seconds.c_str()), 20.0, 0.1);
    const QByteArray wave = ReadAll(home + "two.wav");
    ASSERT_GT(wave.size(), 44);
    EXPECT_EQ(wave.mid(36, 4), QByteArray("data"));
    EXPECT_EQ(qFromLittleEndian<quint32>(wave.constData() + 40), quint32(wave.size() - 44));
    EXPECT_TRUE(ftp.Stop());
}

TEST_F(UploadServers, FtpRefusalsEndInAnErrorWithoutThePassword)
{
    PureFtpdPeer ftp(scratch);
    ASSERT_TRUE(ftp.Start()) << ftp.error;
    const QString wrong = QStringLiteral("pw+wrong");
    MakeDialog(QStringLiteral("Studio,ftp://127.0.0.1:%1,,%2,%3")
                   .arg(ftp.port)
                   .arg(QString::fromStdString(ftp.user), wrong));
    dialog->init(Source("take.wav", 48000, 1, 1));
    QString status = Send("take", 2);
    EXPECT_TRUE(status.startsWith(QStringLiteral("FTP error: "))) << qPrintable(status);
    EXPECT_TRUE(status.contains(QStringLiteral("Logging in"))) << qPrintable(status);
    EXPECT_FALSE(status.contains(wrong)) << qPrintable(status);

    // The right password into a folder that does not exist: Qt quotes the URL here.
    store.settings()->setValue(
        "Upload/FTP/Server0",
        QStringLiteral("Studio,ftp://127.0.0.1:%1,missing/folder,%2,%3")
            .arg(ftp.port)
            .arg(QString::fromStdString(ftp.user), QString::fromStdString(ftp.password)));
    dialog->hide();
    dialog->show();
    SelectServer(1);
    status = Send("take", 2);
    EXPECT_TRUE(status.startsWith(QStringLiteral("FTP error: "))) << qPrintable(status);
    EXPECT_TRUE(status.contains(QStringLiteral("ftp://127.0.0.1:"))) << qPrintable(status);
    EXPECT_FALSE(status.contains(QString::fromStdString(ftp.password))) << qPrintable(status);
    EXPECT_FALSE(status.contains(QString::fromStdString(ftp.user) + '@')) << qPrintable(status);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(ftp.Home() + "/missing")));

    // A name that is not safe in a URL arrives byte for byte.
    SelectServer(0);
    store.settings()->setValue(
        "Upload/FTP/Server0",
        QStringLiteral("Studio,FTP://127.0.0.1:%1,,%2,%3")
            .arg(ftp.port)
            .arg(QString::fromStdString(ftp.user), QString::fromStdString(ftp.password)));
    dialog->hide();
    dialog->show();
    SelectServer(1);
    EXPECT_EQ(Send(QStringLiteral("a b#c?d%e"), 2), QStringLiteral("Upload ready: a b#c?d%e.wav"));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(ftp.Home() + "/a b#c?d%e.wav")));
    EXPECT_TRUE(ftp.Stop());
}

TEST_F(UploadServers, FtpStopAtTheFirstProgressCancelsThePut)
{
    PureFtpdPeer ftp(scratch);
    ASSERT_TRUE(ftp.Start()) << ftp.error;
    MakeDialog(QStringLiteral("Studio,ftp://127.0.0.1:%1,,%2,%3")
                   .arg(ftp.port)
                   .arg(QString::fromStdString(ftp.user), QString::fromStdString(ftp.password)));
    // 40 s of stereo WAVE: about 7.7 MB, far more than one progress report.
    dialog->init(Source("long.wav", 48000, 2, 40));
    dialog->findChild<QComboBox*>(QStringLiteral("codec"))->setCurrentIndex(2);
    dialog->on_codec_activated(2);
    int reports = 0;
    dialog->findChild<QLineEdit*>(QStringLiteral("filename"))->setText(QStringLiteral("long"));
    dialog->on_Send_clicked();
    ASSERT_NE(dialog->reply(), nullptr);
    QObject::connect(dialog->reply(), &QNetworkReply::uploadProgress, [&](qint64 done, qint64) {
        if (done > 0 && reports++ == 0)
            dialog->on_Stop_clicked();
    });
    ASSERT_TRUE(WaitForPutEnd());
    EXPECT_EQ(reports, 1);
    EXPECT_TRUE(Status().startsWith(QStringLiteral("FTP error: "))) << qPrintable(Status());
    EXPECT_TRUE(Status().contains(QStringLiteral("Operation canceled"))) << qPrintable(Status());
    EXPECT_TRUE(TransferFiles().isEmpty());
    EXPECT_TRUE(ftp.Stop());
}

TEST_F(UploadServers, HttpsPutsIntoANestedFolderByteForByte)
{
    ASSERT_TRUE(RequirePeer("nginx"));
    ASSERT_TRUE(RequirePeer("openssl"));
    NginxPeer web(scratch, E2E_PEERS_DIR "/nginx.conf.in");
    ASSERT_TRUE(web.Start(kLocations)) << web.error;
    TrustTestCa(web.CaPath());
    const QString user = QString::fromStdString(web.user);
    const QString password = QString::fromStdString(web.password);
    MakeDialog(QStringLiteral("Web,%1,a/b,%2,%3")
                   .arg(QString::fromStdString(web.Url(true, "/upload/")), user, password));
    const QString source = Source("take.wav", 44100, 2, 10);
    dialog->init(source);
    EXPECT_EQ(Send("take", 2), QStringLiteral("Upload ready: take.wav"));
    EXPECT_EQ(ReadAll(scratch.File("www/upload/a/b/take.wav")), RenderHere(source, 10));
    EXPECT_EQ(Send("take", 1), QStringLiteral("Upload ready: take.mp2"));
    EXPECT_EQ(ReadAll(scratch.File("www/upload/a/b/take.mp2")), RenderHere(source, 0));
    const std::vector<std::string> log = web.AccessLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().substr(0, 6), "alice|");
    EXPECT_EQ(log.back().substr(log.back().find("|/")), "|/upload/a/b/take.mp2|201");
    // A HEAD request took the challenge: each body went out once, already authorised.
    EXPECT_EQ(Requests("HEAD|401|").size(), 1);
    EXPECT_EQ(Requests("PUT|").size(), 2);
    EXPECT_EQ(Requests("PUT|201|").size(), 2);

    // A wrong password, a server error and a dropped connection.
    store.settings()->setValue("Upload/FTP/Server0",
                               QStringLiteral("Web,%1,a/b,%2,wrong-secret")
                                   .arg(QString::fromStdString(web.Url(true, "/upload/")), user));
    dialog->hide();
    dialog->show();
    SelectServer(1);
    EXPECT_EQ(Send("denied", 2), QStringLiteral("FTP error: Host requires authentication"));
    for (const char* path : {"/fail/", "/drop/"}) {
        store.settings()->setValue(
            "Upload/FTP/Server0",
            QStringLiteral("Web,%1,,%2,%3")
                .arg(QString::fromStdString(web.Url(true, path)), user, password));
        dialog->hide();
        dialog->show();
        SelectServer(1);
        const QString status = Send("refused", 2);
        EXPECT_TRUE(status.startsWith(QStringLiteral("FTP error: "))) << qPrintable(status);
        EXPECT_FALSE(status.contains(password)) << qPrintable(status);
    }
    EXPECT_FALSE(
        QFileInfo::exists(QString::fromStdString(scratch.File("www/upload/a/b/denied.wav"))));
    // Refused credentials ended the put at its HEAD request: no body was sent to be refused.
    EXPECT_EQ(Requests("PUT|401|").size(), 0);
    EXPECT_TRUE(web.Stop());
}

TEST_F(UploadServers, HttpsWithoutTheCaEndsInTheHandshake)
{
    ASSERT_TRUE(RequirePeer("nginx"));
    ASSERT_TRUE(RequirePeer("openssl"));
    NginxPeer web(scratch, E2E_PEERS_DIR "/nginx.conf.in");
    ASSERT_TRUE(web.Start(kLocations)) << web.error;
    MakeDialog(QStringLiteral("Web,%1,,%2,%3")
                   .arg(QString::fromStdString(web.Url(true, "/upload/")),
                        QString::fromStdString(web.user),
                        QString::fromStdString(web.password)));
    dialog->init(Source("take.wav", 48000, 1, 1));
    EXPECT_EQ(Send("take", 2), QStringLiteral("FTP error: SSL handshake failed"));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(scratch.File("www/upload/take.wav"))));
    EXPECT_TRUE(web.Stop());
}

}  // namespace upload_e2e_test
