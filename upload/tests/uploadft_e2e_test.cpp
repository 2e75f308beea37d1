// The story dialog, made by its builder, against the python story-transfer stub
// (tests/e2e/peers/story_transfer_stub.py) over TLS with the shared test CA: the account list
// fills the recipients, and a certificate for another name is refused; a story of a recording, a
// playlist, a PNG and a PDF arrives (a token answer that is not JSON and a chunk answered 500 are
// each retried); a failed closing request leaves "Try Resend", whose send starts over with a new
// token. The countdown's step is 1 ms, so no case waits for the 60 s. No case measures time.
#include <cstdlib>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTreeWidget>

#include "appcore.h"
#include "ftransfer.h"
#include "playlistfile.h"
#include "progress_watchdog.h"
#include "scratch_home.h"
#include "story_server.h"
#include "test_ca.h"
#include "test_ca_files.h"
#include "tone.h"
#include "uploadft.h"
#include "wavfile.h"

namespace uploadft_e2e_test {

const bool kProxiesCleared = [] {
    for (const char* name : {"http_proxy", "https_proxy", "no_proxy", "HTTP_PROXY", "HTTPS_PROXY"})
        unsetenv(name);
    return true;
}();

const char kPassword[] = "p+w&x=y %";
const char kDevice[] = "5b0c1f2e-9a8d-4e7c-b6a5-3f2e1d0c9b8a";

// The credential holder: hands out the stub's password.
class Holder : public QObject {
    Q_OBJECT
public slots:
    void GetFTCredentials(QString* pw) { *pw = QString::fromUtf8(kPassword); }
};

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class StoryDialogE2e : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kProxiesCleared);
        ASSERT_TRUE(t_.ok());
        std::string error;
        ASSERT_TRUE(MakeTestCertificates(t_, &error)) << error;
        TrustTestCa(t_.File(kTestCaFile));
        out_ = QString::fromStdString(t_.File("out"));
        user_ = QString::fromStdString(t_.File("user"));
        ASSERT_TRUE(QDir().mkpath(out_) && QDir().mkpath(user_));
        UserAgentString = "OrvacastVK(_test_)Linux";
        ASSERT_TRUE(stub_.Start(FindPython3().toStdString(),
                                out_.toStdString(),
                                kPassword,
                                UserAgentString.toStdString()))
            << stub_.error;
        SettingsStore->setValue(QLatin1String(kFtHostSetting),
                                QStringLiteral("127.0.0.1:%1").arg(stub_.port));
        SettingsStore->setValue("Upload/FT/GivenName", QStringLiteral("Ann"));
        SettingsStore->setValue("Upload/FT/FamilyName", QStringLiteral("Lee"));
        SettingsStore->setValue("Upload/FT/TelephoneNumber", QStringLiteral("+47 1"));
        SettingsStore->setValue("Upload/FT/Organisation", QStringLiteral("example.ORG"));
    }
    void TearDown() override
    {
        dialog_.reset();
        EXPECT_TRUE(stub_.runner.Stop(10000)) << stub_.runner.error;
    }

    void Build()
    {
        dialog_.reset(MakeStoryUploadDialog(nullptr, &holder_, {}, user_, kDevice));
        dialog_->setRetryTick(1);
    }
    template <typename T> T* Child(const char* name)
    {
        return dialog_->findChild<T*>(QLatin1String(name));
    }
    QString Status() { return Child<QLabel>("status")->text(); }
    // Runs the event loop until done() holds; the watchdog fails a loop that stops moving.
    void WaitFor(const std::function<bool()>& done)
    {
        ProgressWatchdog watchdog("story dialog", std::chrono::seconds(60));
        while (!done()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            watchdog.Progress();
        }
    }
    void Post(const char* path, const QByteArray& body)
    {
        QNetworkRequest request(
            QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(stub_.port).arg(QLatin1String(path))));
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArray("application/x-www-form-urlencoded"));
        QNetworkReply* reply = control_.post(request, body);
        WaitFor([&] { return reply->isFinished(); });
        delete reply;
    }
    QList<QJsonObject> Requests(const QString& pathEnd) const
    {
        QList<QJsonObject> list;
        QFile f(out_ + QStringLiteral("/requests.log"));
        if (f.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : f.readAll().split('\n')) {
                const QJsonObject o = QJsonDocument::fromJson(line).object();
                if (!line.isEmpty() && o.value("path").toString().endsWith(pathEnd))
                    list.append(o);
            }
        }
        return list;
    }
    QString UserFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = user_ + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        return path;
    }
    QString Wav(const QString& name, int frames)
    {
        const QString path = user_ + QLatin1Char('/') + name;
        EXPECT_TRUE(
            WriteWav16(path.toStdString(), MakeTone16(ToneSpec(), size_t(frames)), 48000, 1));
        return path;
    }
    // A playlist of one recording, written by the editor's playlist code.
    QString Playlist()
    {
        const QString wav = Wav(QStringLiteral("pl.wav"), 12000);
        auto item = std::make_unique<PlaylistItem>();
        ClearPlaylistItem(item.get());
        EXPECT_TRUE(SetPlaylistItemPath(item.get(), QFile::encodeName(wav).constData()));
        item->partCount = 1;
        item->parts = static_cast<PlaylistPart*>(std::calloc(2, sizeof(PlaylistPart)));
        const QString path = user_ + QStringLiteral("/show.opl");
        {
            PlaylistFile list;
            EXPECT_TRUE(list.Create(path, 1, item.get())) << list.error().toStdString();
        }
        FreePlaylistItem(item.get());
        return path;
    }
    void Ready(const QString& title)
    {
        Child<QLineEdit>("thema")->setText(title);
        Child<QLineEdit>("city")->setText(QStringLiteral("Bergen"));
    }

    ScratchDir t_;
    ScopedSettingsStore store_;
    StoryServer stub_{t_};
    QString out_, user_;
    Holder holder_;
    QNetworkAccessManager control_;
    std::unique_ptr<uploadFT> dialog_;
};

TEST_F(StoryDialogE2e, AStoryArrivesWithRecipientsFromTheAccountList)
{
    SettingsStore->setValue(kFtAccountListSetting,
                            QStringLiteral("https://127.0.0.1:%1/accounts").arg(stub_.port));
    Build();
    QTreeWidget* targets = Child<QTreeWidget>("replicators");
    dialog_->show();
    WaitFor([&] { return targets->topLevelItemCount() > 0 || !Status().isEmpty(); });
    QStringList rows;
    for (int i = 0; i < targets->topLevelItemCount(); ++i)
        rows << targets->topLevelItem(i)->text(0);
    // "public" targets, and those of the account whose name's part after "@" is the organisation.
    EXPECT_EQ(rows, QStringList({"Public Desk", "News Desk", "Night Desk"}))
        << Status().toStdString();
    EXPECT_EQ(dialog_->story().chunkSize, 8192);
    EXPECT_EQ(dialog_->story().maxTotalSizeGb, 2);
    ASSERT_EQ(Requests("/accounts").size(), 1);
    EXPECT_EQ(Requests("/accounts")[0].value("transport").toString(), "tls");
    ASSERT_GE(targets->topLevelItemCount(), 2);
    targets->topLevelItem(1)->setSelected(true);

    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png += QByteArray(20000, 'p');
    QByteArray pdf("%PDF-1.4\n");
    pdf += QByteArray(9000, 'd');
    const QString pngPath = UserFile(QStringLiteral("photo.png"), png);
    const QString pdfPath = UserFile(QStringLiteral("paper.pdf"), pdf);
    dialog_->NewAddFile(Wav(QStringLiteral("take.wav"), 9600));
    dialog_->NewAddFile(Playlist());
    dialog_->NewAddFile(pngPath);
    dialog_->NewAddFile(pdfPath);
    ASSERT_EQ(dialog_->story().files.size(), 4u) << Status().toStdString();
    Child<QComboBox>("codec")->setCurrentText(QStringLiteral("WAVE"));
    Ready(QStringLiteral("Flood"));

    // A token answer that is not JSON and a chunk answered 500: each retried once.
    Post("/control/answer", "mode=notjson");
    Post("/control/fail", "file=photo&chunk=1&mode=500");
    Child<QPushButton>("Send")->click();
    WaitFor([&] { return !Child<QPushButton>("Stop")->isEnabled(); });
    EXPECT_EQ(Status(), "Ready, Story sent successfully");
    EXPECT_EQ(dialog_->retryCount(), 0);

    // The server's files: the PNG and the PDF as they were, the recordings as WAV.
    const QStringList arrived = QDir(out_).entryList(QDir::Files);
    QString pngOut, pdfOut;
    int wavs = 0;
    for (const QString& name : arrived) {
        if (name.endsWith("photo.png"))
            pngOut = name;
        if (name.endsWith("paper.pdf"))
            pdfOut = name;
        if (name.endsWith(".wav"))
            ++wavs;
    }
    EXPECT_EQ(Bytes(out_ + '/' + pngOut), png) << arrived.join(' ').toStdString();
    EXPECT_EQ(Bytes(out_ + '/' + pdfOut), pdf);
    EXPECT_EQ(wavs, 2) << arrived.join(' ').toStdString();
    bool failedOnce = false;
    for (const QJsonObject& r : Requests("auth/upload"))
        failedOnce = failedOnce || r.value("note").toString() == "failed";
    EXPECT_TRUE(failedOnce);
    EXPECT_EQ(Requests("/token").size(), 3);  // the first, and one per retry
    const QList<QJsonObject> done = Requests("auth/done");
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done[0].value("metadata").toString(), "ok");
    // The metadata file names the selected recipient.
    QByteArray metadata;
    for (const QString& name : arrived)
        if (name.endsWith(".json"))
            metadata = Bytes(out_ + '/' + name);
    EXPECT_TRUE(metadata.contains("News Desk")) << metadata.toStdString();

    // The form is empty, the history shows the story as sent.
    EXPECT_EQ(Child<QTreeWidget>("fileList")->topLevelItemCount(), 0);
    EXPECT_TRUE(Child<QLineEdit>("thema")->text().isEmpty());
    Child<QTabWidget>("tabWidget")->setCurrentIndex(1);
    QTreeWidget* history = Child<QTreeWidget>("History");
    ASSERT_EQ(history->topLevelItemCount(), 1);
    EXPECT_EQ(history->topLevelItem(0)->text(2), "Send");
    EXPECT_EQ(history->topLevelItem(0)->text(3), "Flood");
}

TEST_F(StoryDialogE2e, AFailedClosingRequestStartsOverWithANewToken)
{
    Build();
    dialog_->show();
    // Without an account-list address nothing is requested; the recipients come from a config.
    ASSERT_TRUE(dialog_->ReadAccountConfig(
        QJsonDocument::fromJson(R"({"lra":[{"account":"public","targets":["Desk"]}]})").object()));
    Child<QTreeWidget>("replicators")->topLevelItem(0)->setSelected(true);
    const QByteArray bytes(3000, 'n');
    dialog_->NewAddFile(UserFile(QStringLiteral("notes.txt"), bytes));
    Ready(QStringLiteral("Storm"));

    Post("/control/fail", "file=done&chunk=0&mode=500");
    Child<QPushButton>("Send")->click();
    WaitFor([&] { return !Child<QPushButton>("Stop")->isEnabled(); });
    EXPECT_EQ(Child<QPushButton>("Send")->text(), "Try Resend");
    EXPECT_TRUE(Child<QPushButton>("Send")->isEnabled());
    EXPECT_TRUE(dialog_->story().token.isEmpty());

    // The new send meets a connection closed at its first chunk; Qt posts the chunk again on a
    // new connection, and the send goes on.
    Post("/control/fail", "file=notes&chunk=0&mode=close");
    Child<QPushButton>("Send")->click();
    WaitFor([&] { return !Child<QPushButton>("Stop")->isEnabled(); });
    EXPECT_EQ(Status(), "Ready, Story sent successfully");
    bool closed = false;
    for (const QJsonObject& r : Requests(QString()))
        closed = closed || r.value("note").toString() == "closed";
    EXPECT_TRUE(closed);
    const QList<QJsonObject> tokens = Requests("/token");
    // The first send's token, then the new send's, forced new.
    ASSERT_EQ(tokens.size(), 2);
    EXPECT_TRUE(tokens[0].value("forceNew").toBool());
    EXPECT_TRUE(tokens[1].value("forceNew").toBool());
    EXPECT_EQ(tokens[1].value("password").toString(), kPassword);
    EXPECT_EQ(tokens[1].value("device").toString(), kDevice);
    const QList<QJsonObject> done = Requests("auth/done");
    ASSERT_EQ(done.size(), 2);
    EXPECT_EQ(done[1].value("metadata").toString(), "ok");
    QString arrived;
    for (const QString& name : QDir(out_).entryList(QDir::Files))
        if (name.endsWith("notes.txt"))
            arrived = name;
    EXPECT_EQ(Bytes(out_ + '/' + arrived), bytes);
    EXPECT_TRUE(Requests("/accounts").isEmpty());
}

TEST_F(StoryDialogE2e, ACertificateForAnotherNameIsNeverIgnored)
{
    // The test certificate names 127.0.0.1 only.
    SettingsStore->setValue(kFtAccountListSetting,
                            QStringLiteral("https://localhost:%1/accounts").arg(stub_.port));
    Build();
    dialog_->show();
    WaitFor([&] { return !Status().isEmpty(); });
    EXPECT_TRUE(Status().startsWith("Error at LRA list request, Server replied: "))
        << Status().toStdString();
    EXPECT_TRUE(Status().contains("SSL")) << Status().toStdString();
    EXPECT_EQ(Child<QTreeWidget>("replicators")->topLevelItemCount(), 0);
    EXPECT_TRUE(Requests("/accounts").isEmpty());
}

}  // namespace uploadft_e2e_test

#include "uploadft_e2e_test.moc"
