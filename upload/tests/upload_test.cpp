// The upload dialog offscreen: its form, the settings it reads and writes, the server list, codec
// and bitrate, the material, and puts that need no real server (an unknown scheme, a server that
// never answers, one that breaks off the put) with Send kept off while a put runs.
#include <functional>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "appcore.h"
#include "codec_catalogue.h"
#include "tone.h"
#include "upload.h"

#if defined(__SANITIZE_ADDRESS__)
#define UPLOAD_TEST_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define UPLOAD_TEST_LEAK_CHECKED 1
#endif
#endif
#ifdef UPLOAD_TEST_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace upload_test {

class UploadDialog : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    template <typename T> T* Find(const char* name)
    {
        T* w = dialog->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The next widget that the tab key reaches.
    static QWidget* NextTabStop(QWidget* w)
    {
        do
            w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus) ||
               w->objectName().startsWith(QLatin1String("qt_")));
        return w;
    }
    QString Status() { return Find<QLabel>("statustext")->text(); }
    QPushButton* Button(const char* name) { return Find<QPushButton>(name); }
    QComboBox* Combo(const char* name) { return Find<QComboBox>(name); }
    void Make()
    {
        dialog = std::make_unique<Upload>();
        // The settings dialog's answer: stored credentials are given as they are here.
        QObject::connect(
            dialog.get(), &Upload::GetUploadCredentials, [this](QString* u, QString* p) {
                ++credentialCalls;
                if (u->isEmpty())
                    *u = QStringLiteral("defaultuser");
                if (p->isEmpty())
                    *p = QStringLiteral("defaultpw");
            });
    }
    QString Source(const char* name, double seconds, int channels = 1)
    {
        ToneSpec spec;
        spec.channels = channels;
        const QString path = dir.filePath(QString::fromUtf8(name));
        EXPECT_TRUE(WriteWav16(
            path.toStdString(), MakeTone16(spec, size_t(48000 * seconds)), 48000, channels));
        return path;
    }
    // Sends 0.2 s of WAVE to the default server.
    void StartPut()
    {
        settings.setValue("Upload/FTP/codec", 10);
        Make();
        dialog->init(Source("take.wav", 0.2));
        dialog->show();
        dialog->on_Send_clicked();
    }
    // Waits for the put to end; true when it did.
    bool WaitForPutEnd()
    {
        for (int i = 0; i < 6000 && dialog->reply() != nullptr; ++i)
            QTest::qWait(10);
        return dialog->reply() == nullptr;
    }
    QStringList TransferFiles() const
    {
        return dialog->transferFolder().isEmpty()
                   ? QStringList()
                   : QDir(dialog->transferFolder()).entryList(QDir::Files | QDir::Hidden);
    }

    ScopedSettingsStore store;
    QSettings& settings = *store.settings();
    QTemporaryDir dir;
    std::unique_ptr<Upload> dialog;
    int credentialCalls = 0;
};

TEST_F(UploadDialog, FormAsBuiltAndRetranslated)
{
    Make();
    EXPECT_EQ(dialog->objectName(), QStringLiteral("Upload"));
    EXPECT_EQ(dialog->size(), QSize(382, 538));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("FTP"));
    EXPECT_TRUE(dialog->isSizeGripEnabled());
    const QStringList codecs = {"AAC-HE", "MP2", "WAVE"};
    ASSERT_EQ(Combo("codec")->count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Combo("codec")->itemText(i), codecs[i]);
        EXPECT_FALSE(Combo("codec")->itemData(i).isValid());
    }
    EXPECT_EQ(Button("Exit")->text(), QStringLiteral("Done"));
    EXPECT_EQ(Button("Send")->text(), QStringLiteral("Send"));
    EXPECT_EQ(Button("Stop")->text(), QStringLiteral("Stop"));
    EXPECT_TRUE(Button("Exit")->isDefault());
    EXPECT_FALSE(Button("Stop")->isEnabled());
    EXPECT_EQ(Find<QProgressBar>("progressBar")->value(), 0);
    // Row labels and fields, with the settings-only rows hidden.
    const struct {
        const char* label;
        const char* text;
        const char* field;
        bool hidden;
    } rows[] = {
        {"label_2", "file name", "filename", false},
        {"label_11", "codec", "codec", false},
        {"label_12", "bitrate", "bitrate", false},
        {"reporter_label", "reporter", "reporter", true},
        {"description_label", "description", "description", true},
        {"country_label", "country", "country", true},
        {"organisation_label", "organisation", "organisation", true},
        {"department_label", "department", "department", true},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Find<QLabel>(row.label)->text(), QString::fromUtf8(row.text));
        EXPECT_EQ(Find<QWidget>(row.field)->isHidden(), row.hidden) << row.field;
        EXPECT_EQ(Find<QWidget>(row.label)->isHidden(), row.hidden) << row.label;
    }
    EXPECT_EQ(Find<QCheckBox>("bwf")->text(), QStringLiteral("BWF file"));
    EXPECT_EQ(Find<QWidget>("filename")->accessibleName(), QStringLiteral("file name"));
    // The tab order from BWF on.
    const char* order[] = {"bwf",
                           "reporter",
                           "description",
                           "country",
                           "organisation",
                           "department",
                           "Exit",
                           "Send",
                           "Stop"};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        EXPECT_EQ(NextTabStop(Find<QWidget>(order[i]))->objectName(),
                  QString::fromUtf8(order[i + 1]))
            << order[i];
    // A language change keeps the title the dialog opened with.
    QMetaObject::invokeMethod(dialog.get(), "Retranslate");
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("FTP"));
}

TEST_F(UploadDialog, ServerListDefaultFirstBoundedAndShortEntries)
{
    settings.setValue("Upload/FTP/URL", "ftp://default.example");
    settings.setValue("Upload/FTP/Directory", "in");
    settings.setValue("Upload/FTP/filename", "take");
    Make();
    dialog->show();
    // No further servers: the row is hidden and the default entry is used.
    ASSERT_EQ(Combo("server")->count(), 1);
    EXPECT_EQ(Combo("server")->itemText(0), QStringLiteral("Default"));
    EXPECT_EQ(Combo("server")->itemData(0).toString(),
              QStringLiteral("Default,ftp://default.example,in,,"));
    EXPECT_TRUE(Combo("server")->isHidden());
    EXPECT_TRUE(Find<QLabel>("server_label")->isHidden());
    EXPECT_TRUE(Button("Send")->isEnabled());

    dialog->hide();
    settings.setValue("Upload/FTP/NrServers", 3);
    settings.setValue("Upload/FTP/Server0", "Studio,ftp://studio,up,u,p");
    settings.setValue("Upload/FTP/Server1", "NoUrl");
    // Server2 is missing.
    dialog->show();
    ASSERT_EQ(Combo("server")->count(), 4);
    EXPECT_EQ(Combo("server")->itemText(0), QStringLiteral("Default"));
    EXPECT_EQ(Combo("server")->itemText(1), QStringLiteral("Studio"));
    EXPECT_FALSE(Combo("server")->isHidden());
    // An entry without a URL keeps Send off; one with a URL turns it on again.
    for (int i : {2, 3}) {
        Combo("server")->setCurrentIndex(i);
        dialog->on_server_activated(i);
        EXPECT_FALSE(Button("Send")->isEnabled()) << i;
    }
    Combo("server")->setCurrentIndex(1);
    dialog->on_server_activated(1);
    EXPECT_TRUE(Button("Send")->isEnabled());
    // The selection survives a refill; a shorter list falls back to the default.
    dialog->hide();
    dialog->show();
    EXPECT_EQ(Combo("server")->currentIndex(), 1);
    Combo("server")->setCurrentIndex(3);
    dialog->hide();
    settings.setValue("Upload/FTP/NrServers", -5);
    dialog->show();
    EXPECT_EQ(Combo("server")->count(), 1);
    EXPECT_EQ(Combo("server")->currentIndex(), 0);
    EXPECT_TRUE(Button("Send")->isEnabled());
    dialog->hide();
    settings.setValue("Upload/FTP/NrServers", 100000);
    dialog->show();
    EXPECT_EQ(Combo("server")->count(), kMaxListEntries + 1);
}

TEST_F(UploadDialog, SettingsReadAtTheirTimesAndWrittenOnHide)
{
    settings.setValue("Upload/FTP/description", "about it");
    settings.setValue("Upload/FTP/BWF", true);
    settings.setValue("Upload/FTP/codec", 0);
    settings.setValue("Upload/FTP/bitrate", 192000);
    settings.setValue("Upload/FTP/Department", "never read");
    Make();
    // Country, reporter and organisation are read when shown.
    settings.setValue("Upload/FTP/Country", "DE");
    settings.setValue("Upload/FTP/Reporter", "Ann");
    settings.setValue("Upload/FTP/Organisation", "ORG");
    dialog->show();
    EXPECT_EQ(Find<QLineEdit>("country")->text(), QStringLiteral("DE"));
    EXPECT_EQ(Find<QLineEdit>("reporter")->text(), QStringLiteral("Ann"));
    EXPECT_EQ(Find<QPlainTextEdit>("description")->toPlainText(), QStringLiteral("about it"));
    EXPECT_EQ(Combo("codec")->currentText(), QStringLiteral("MP2"));
    EXPECT_TRUE(Find<QCheckBox>("bwf")->isChecked());
    EXPECT_FALSE(Find<QWidget>("description")->isHidden());
    EXPECT_EQ(Combo("bitrate")->currentText(), QStringLiteral("192000"));
    EXPECT_EQ(Combo("department")->count(), 0);
    Find<QLineEdit>("filename")->setText(QStringLiteral("renamed"));
    dialog->move(30, 40);
    dialog->hide();
    EXPECT_EQ(settings.value("Upload/FTP/filename").toString(), QStringLiteral("renamed"));
    EXPECT_EQ(settings.value("Upload/FTP/codec").toInt(), 0);
    EXPECT_EQ(settings.value("Upload/FTP/BWF").toBool(), true);
    EXPECT_EQ(settings.value("Upload/FTP/Country").toString(), QStringLiteral("DE"));
    EXPECT_EQ(settings.value("Upload/FTP/Department").toString(), QString());
    EXPECT_EQ(settings.value("Geometry/FTP").toRect().size(), dialog->size());
}

TEST_F(UploadDialog, CodecDecidesBwfAndBitrates)
{
    settings.setValue("Upload/FTP/codec", 0);
    settings.setValue("Upload/FTP/BWF", true);
    settings.setValue("Upload/FTP/bitrate", 12345);  // offered by no codec
    Make();
    dialog->init(Source("stereo.wav", 0.1, 2));
    dialog->show();
    QCheckBox* bwf = Find<QCheckBox>("bwf");
    EXPECT_TRUE(bwf->isEnabled());
    EXPECT_TRUE(bwf->isChecked());
    // The first entry shows, and the member keeps the stored value until Send reads the combo.
    EXPECT_EQ(Combo("bitrate")->currentIndex(), 0);
    EXPECT_EQ(dialog->bitrateBps(), 12345);
    const struct {
        int index;
        int codec;
    } table[] = {{0, 3}, {2, 10}, {1, 0}};
    for (const auto& row : table) {
        dialog->on_codec_activated(row.index);
        EXPECT_EQ(dialog->codecId(), row.codec);
        EXPECT_EQ(bwf->isEnabled(), row.codec == 0);
        if (row.codec != 0) {
            EXPECT_FALSE(bwf->isChecked());
            EXPECT_TRUE(Find<QWidget>("description")->isHidden());
        }
        const CodecBitrates rates = GetCodecBitrates(row.codec, 2, 48000);
        ASSERT_EQ(Combo("bitrate")->count(), rates.Count());
        for (int i = 0; i < rates.Count(); ++i)
            EXPECT_EQ(Combo("bitrate")->itemText(i), QString::number(rates.values[i]));
    }
    dialog->on_bitrate_activated(QStringLiteral("256000"));
    EXPECT_EQ(dialog->bitrateBps(), 256000);
    bwf->setChecked(true);
    EXPECT_FALSE(Find<QWidget>("description")->isHidden());
    // Without material the mono list is offered.
    dialog->init(QString());
    dialog->on_codec_activated(1);
    EXPECT_EQ(Combo("bitrate")->count(), GetCodecBitrates(0, 1, 48000).Count());
}

TEST_F(UploadDialog, MaterialFollowsInitUnlessRendering)
{
    settings.setValue("Upload/FTP/URL", "ftp://127.0.0.1:9");
    Make();
    dialog->show();
    dialog->init(Source("first.take.wav", 0.1));
    EXPECT_EQ(Find<QLineEdit>("filename")->text(), QStringLiteral("first"));
    EXPECT_EQ(dialog->material().itemCount(), 1);
    EXPECT_TRUE(Button("Send")->isEnabled());
    dialog->init(QString());
    EXPECT_EQ(dialog->material().itemCount(), 0);
    EXPECT_TRUE(Find<QLineEdit>("filename")->text().isEmpty());
    EXPECT_FALSE(Button("Send")->isEnabled());

    // While rendering, a new play file is ignored: the render goes on with its own material.
    dialog->init(Source("long.wav", 3.0, 2));
    const QString other = Source("other.wav", 0.1);
    Combo("codec")->setCurrentIndex(2);
    bool tried = false;
    QObject::connect(Find<QProgressBar>("progressBar"), &QProgressBar::valueChanged, [&] {
        if (dialog->transferState() == 1 && !tried) {
            tried = true;
            dialog->init(other);
            dialog->hide();
            dialog->show();  // the refill is skipped too
            EXPECT_EQ(Find<QLineEdit>("filename")->text(), QStringLiteral("long"));
            dialog->on_Stop_clicked();
        }
    });
    dialog->on_Send_clicked();
    EXPECT_TRUE(tried);
    EXPECT_EQ(dialog->material().itemCount(), 1);
    EXPECT_EQ(Status(), QStringLiteral("Stopped"));
    EXPECT_EQ(dialog->transferState(), 0);
    EXPECT_EQ(dialog->reply(), nullptr);
    EXPECT_TRUE(TransferFiles().isEmpty());
    EXPECT_TRUE(Button("Send")->isEnabled());
    EXPECT_FALSE(Button("Stop")->isEnabled());
}

TEST_F(UploadDialog, FailuresAreStatusTextsAndLeaveNoFile)
{
    settings.setValue("Upload/FTP/codec", 10);
    settings.setValue("Upload/FTP/NrServers", 1);
    settings.setValue("Upload/FTP/Server0", "Secure,sftp://127.0.0.1:9,in,u,sftppw");
    Make();
    dialog->init(Source("take.wav", 0.2));
    dialog->show();

    // Nothing to render.
    dialog->init(dir.filePath(QStringLiteral("missing.wav")));
    Combo("server")->setCurrentIndex(1);
    dialog->on_server_activated(1);
    dialog->on_Send_clicked();
    EXPECT_EQ(Status(), QStringLiteral("Can not create the file to transfer"));
    EXPECT_TRUE(Button("Send")->isEnabled());
    EXPECT_FALSE(Button("Stop")->isEnabled());
    // A hostile file name.
    dialog->init(Source("take.wav", 0.2));
    for (const char* bad : {"../../x", "a/b", ".."}) {
        Find<QLineEdit>("filename")->setText(QString::fromUtf8(bad));
        dialog->on_Send_clicked();
        EXPECT_EQ(Status(), QStringLiteral("Can not create the file to transfer")) << bad;
    }
    EXPECT_TRUE(TransferFiles().isEmpty());

    // A scheme the manager does not serve.
    Find<QLineEdit>("filename")->setText(QStringLiteral("take"));
    dialog->on_Send_clicked();
    EXPECT_EQ(credentialCalls, 5);
    ASSERT_TRUE(WaitForPutEnd());
    EXPECT_EQ(Status(), QStringLiteral("FTP error: Protocol \"sftp\" is unknown"));
    EXPECT_EQ(dialog->remoteFileName(), QStringLiteral("take.wav"));
    EXPECT_TRUE(TransferFiles().isEmpty());
    EXPECT_EQ(Button("Exit")->text(), QStringLiteral("Done"));
    EXPECT_TRUE(Button("Send")->isEnabled());
}

TEST_F(UploadDialog, UnusableServerUrlsEndInAnError)
{
    settings.setValue("Upload/FTP/codec", 10);
    Make();
    dialog->init(Source("take.wav", 0.1));
    dialog->show();
    for (const char* url : {"ftp://", "https://[::1", "ftp://a b", "ftp://127.0.0.1:0", ","}) {
        settings.setValue("Upload/FTP/NrServers", 1);
        settings.setValue("Upload/FTP/Server0", QStringLiteral("Bad,%1,,u,badpw").arg(url));
        dialog->hide();
        dialog->show();
        Combo("server")->setCurrentIndex(1);
        dialog->on_server_activated(1);
        dialog->on_Send_clicked();
        ASSERT_TRUE(WaitForPutEnd()) << url;
        EXPECT_TRUE(Status().startsWith(QStringLiteral("FTP error: ")) ||
                    Status() == QStringLiteral("Can not create the file to transfer") ||
                    !Button("Send")->isEnabled())
            << url << ": " << qPrintable(Status());
        EXPECT_FALSE(Status().contains(QStringLiteral("badpw"))) << url;
        EXPECT_TRUE(TransferFiles().isEmpty()) << url;
    }
}

// A server on loopback that takes connections and never answers.
class SilentServer : public QTcpServer {
public:
    SilentServer()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (nextPendingConnection() != nullptr) {
            }  // each connection stays open as a child of the server
        });
    }
};

TEST_F(UploadDialog, OnePutAtATimeAndStopCancelsIt)
{
    // An FTP server that never greets: the put waits until it is stopped.
    SilentServer silent;
    ASSERT_TRUE(silent.isListening());
    settings.setValue("Upload/FTP/URL", QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()));
    settings.setValue("Upload/FTP/Password", "hidden-pw");
    StartPut();
    ASSERT_NE(dialog->reply(), nullptr);
    EXPECT_EQ(dialog->putUrl().scheme(), QStringLiteral("ftp"));
    EXPECT_EQ(dialog->putUrl().password(), QStringLiteral("hidden-pw"));
    EXPECT_EQ(Status(), QStringLiteral("Uploading: take.wav"));
    EXPECT_EQ(Button("Exit")->text(), QStringLiteral("Hide"));
    EXPECT_EQ(TransferFiles(), QStringList{QStringLiteral("take.wav")});
    // Hiding, showing, another server choice and new material leave Send off.
    QNetworkReply* first = dialog->reply();
    dialog->hide();
    dialog->show();
    dialog->on_server_activated(0);
    dialog->init(Source("next.wav", 0.1));
    QMetaObject::invokeMethod(dialog.get(), "Retranslate");
    EXPECT_FALSE(Button("Send")->isEnabled());
    EXPECT_EQ(Button("Exit")->text(), QStringLiteral("Hide"));
    dialog->on_Send_clicked();
    EXPECT_EQ(dialog->reply(), first);
    EXPECT_EQ(TransferFiles(), QStringList{QStringLiteral("take.wav")});
    // The material did change.
    EXPECT_EQ(Find<QLineEdit>("filename")->text(), QStringLiteral("next"));

    dialog->on_Stop_clicked();
    ASSERT_TRUE(WaitForPutEnd());
    EXPECT_EQ(Status(), QStringLiteral("FTP error: Operation canceled"));
    EXPECT_TRUE(TransferFiles().isEmpty());
    EXPECT_TRUE(Button("Send")->isEnabled());
    EXPECT_FALSE(Button("Stop")->isEnabled());
    EXPECT_EQ(dialog->putUrl().password(), QString());

    // The dialog going during a put aborts it and leaves no file.
    dialog->on_Send_clicked();
    ASSERT_NE(dialog->reply(), nullptr);
    const QString folder = dialog->transferFolder();
    dialog.reset();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(UploadDialog, StopDuringTheHeadRequestEndsThePutThere)
{
    // An HTTPS server that never answers: the HEAD request before the put waits.
    SilentServer silent;
    ASSERT_TRUE(silent.isListening());
    settings.setValue("Upload/FTP/URL",
                      QStringLiteral("https://127.0.0.1:%1/up").arg(silent.serverPort()));
    settings.setValue("Upload/FTP/User", "alice");
    StartPut();
    ASSERT_NE(dialog->reply(), nullptr);
    EXPECT_EQ(dialog->reply()->operation(), QNetworkAccessManager::HeadOperation);
    EXPECT_FALSE(Button("Send")->isEnabled());
    dialog->on_Stop_clicked();
    EXPECT_EQ(dialog->reply(), nullptr);
    EXPECT_EQ(Status(), QStringLiteral("FTP error: Operation canceled"));
    EXPECT_TRUE(TransferFiles().isEmpty());
    EXPECT_TRUE(Button("Send")->isEnabled());
}

// An FTP server on loopback that greets and then breaks off the put at one point: at the first
// command, or after 64 KiB of the file have arrived on the data connection (that one closed and
// the control connection silent, or both closed). broken() is called when it did. RefusesHelp
// breaks nothing but answers HELP with 502.
class BreakingFtpServer : public QObject {
public:
    enum Break { AtFirstCommand, DataMidFile, BothMidFile, RefusesHelp };
    BreakingFtpServer(Break at, std::function<void()> broken) : at_(at), broken_(std::move(broken))
    {
        control_.listen(QHostAddress::LocalHost);
        data_.listen(QHostAddress::LocalHost);
        QObject::connect(&control_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = control_.nextPendingConnection()) {
                s->setParent(this);
                s->write("220 ready\r\n");
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { Command(s); });
            }
        });
        QObject::connect(&data_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* d = data_.nextPendingConnection()) {
                d->setParent(this);
                QObject::connect(d, &QTcpSocket::readyRead, this, [this, d] {
                    received += d->readAll().size();
                    if (received < 64 * 1024 || d->state() != QAbstractSocket::ConnectedState)
                        return;
                    d->abort();
                    if (at_ == BothMidFile)
                        control_socket_->abort();
                    broken_();
                });
            }
        });
    }
    quint16 port() const { return control_.serverPort(); }
    qint64 received = 0;

private:
    void Command(QTcpSocket* s)
    {
        control_socket_ = s;
        while (s->canReadLine()) {
            const QByteArray verb = s->readLine().left(4).toUpper();
            if (at_ == AtFirstCommand) {
                s->abort();
                broken_();
                return;
            }
            const quint16 p = data_.serverPort();
            if (verb == "USER")
                s->write("331 password\r\n");
            else if (verb == "PASS")
                s->write("230 in\r\n");
            else if (verb == "HELP")
                s->write(at_ == RefusesHelp ? "502 no\r\n" : "214 help\r\n");
            else if (verb == "PASV")
                s->write(QStringLiteral("227 passive (127,0,0,1,%1,%2)\r\n")
                             .arg(p >> 8)
                             .arg(p & 0xff)
                             .toLatin1());
            else if (verb == "STOR")
                s->write("150 go\r\n");
            else
                s->write("200 ok\r\n");
        }
    }
    Break at_;
    std::function<void()> broken_;
    QTcpServer control_;
    QTcpServer data_;
    QTcpSocket* control_socket_ = nullptr;
};

TEST_F(UploadDialog, AServerThatBreaksOffThePutEndsInAFailure)
{
    // Qt's FTP code waits for ever on the first three servers: the stall bound ends the put. It is
    // long while the put works and short from the break on, so no step of a slow machine trips it.
    // On the fourth Qt ends the put as done without sending anything.
    settings.setValue("Upload/FTP/Password", "hidden-pw");
    settings.setValue("Upload/FTP/codec", 10);
    Make();
    dialog->init(Source("take.wav", 4));
    dialog->show();
    const QString stalled = QStringLiteral("FTP error: The server stopped answering");
    const struct {
        BreakingFtpServer::Break at;
        QString status;
        int breaks;
        bool midFile;
    } cases[] = {
        {BreakingFtpServer::AtFirstCommand, stalled, 1, false},
        {BreakingFtpServer::DataMidFile, stalled, 1, true},
        {BreakingFtpServer::BothMidFile, stalled, 1, true},
        {BreakingFtpServer::RefusesHelp,
         QStringLiteral("FTP error: The server did not take the whole file"),
         0,
         false},
    };
    for (const auto& c : cases) {
        int breaks = 0;
        BreakingFtpServer server(c.at, [&] {
            ++breaks;
            dialog->setStallLimit(200);
        });
        ASSERT_NE(server.port(), 0);
        settings.setValue("Upload/FTP/URL", QStringLiteral("127.0.0.1:%1").arg(server.port()));
        dialog->hide();
        dialog->show();
        dialog->setStallLimit(kUploadStallLimitMs);
        {
#ifdef UPLOAD_TEST_LEAK_CHECKED
            // Qt 5's FTP code loses its control-connection objects (they only point at each
            // other) when a server breaks off: the leak checker ignores what this put allocates.
            __lsan::ScopedDisabler qtLosesMemoryHere;
#endif
            dialog->on_Send_clicked();
            ASSERT_NE(dialog->reply(), nullptr) << c.at;
            ASSERT_TRUE(WaitForPutEnd()) << c.at;
        }
        EXPECT_EQ(breaks, c.breaks) << c.at;
        EXPECT_EQ(Status(), c.status) << c.at;
        EXPECT_EQ(server.received >= 64 * 1024, c.midFile) << c.at;
        EXPECT_EQ(Find<QProgressBar>("progressBar")->value(), 0) << c.at;
        EXPECT_TRUE(TransferFiles().isEmpty()) << c.at;
        EXPECT_TRUE(Button("Send")->isEnabled()) << c.at;
        EXPECT_FALSE(Button("Stop")->isEnabled()) << c.at;
    }
}

}  // namespace upload_test
