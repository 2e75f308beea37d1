// Stories sent to the python story-transfer stub (tests/e2e/peers/story_transfer_stub.py) on one
// loopback port, TLS and plain http alike, with the shared throw-away test CA. The stub checks
// every form, token and signature with python's own urllib, hmac and hashlib, keeps the chunks
// in order (a gap or a repeat is refused), joins the files at the closing request and checks
// the metadata file in python's json. The test drives the story as the dialog does, with a
// progress bar and a status label attached. No case measures time.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QSettings>
#include <QTimer>

#include "appcore.h"
#include "clivelib.h"
#include "ftransfer.h"
#include "playlistfile.h"
#include "scratch_home.h"
#include "story_server.h"
#include "test_ca.h"
#include "test_ca_files.h"
#include "tone.h"

namespace ftransfer_e2e_test {

const char kPassword[] = "p+w&x=y %";

QByteArray Sha(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

QByteArray RandomBytes(int size)
{
    QByteArray b(size, '\0');
    for (char& c : b)
        c = char(QRandomGenerator::global()->generate());
    return b;
}

int Mode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Waits for a reply's end; a stub that never answers ends the test's run at its time-out.
void Wait(QNetworkReply* reply)
{
    if (reply->isFinished())
        return;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
}

class StoryE2e : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(t_.ok());
        std::string error;
        ASSERT_TRUE(MakeTestCertificates(t_, &error)) << error;
        TrustTestCa(t_.File(kTestCaFile));
        out_ = QString::fromStdString(t_.File("out"));
        ASSERT_TRUE(QDir().mkpath(out_));
        UserAgentString = "OrvacastVK(_test_)Linux";
        ASSERT_TRUE(stub_.Start(FindPython3().toStdString(),
                                out_.toStdString(),
                                kPassword,
                                UserAgentString.toStdString()))
            << stub_.error;
        SettingsStore->setValue(QLatin1String(kFtHostSetting),
                                QStringLiteral("127.0.0.1:%1").arg(stub_.port));
        FTransfer::attachNetwork(&manager_, &bar_, &label_);
        FTransfer::SetPassword(QString::fromUtf8(kPassword));
        FTransfer::SetDeviceIdentifier(CLiveLib::DeviceIdentifier());
        folder_ = QString::fromStdString(t_.File("sornft"));
        user_ = QString::fromStdString(t_.File("user"));
        ASSERT_TRUE(QDir().mkpath(user_));
    }
    void TearDown() override
    {
        FTransfer::attachNetwork(nullptr, nullptr, nullptr);
        EXPECT_TRUE(stub_.runner.Stop(10000)) << stub_.runner.error;
    }

    QString UserFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = user_ + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        return path;
    }
    QString Wav(const QString& name, double hz, int frames, int channels)
    {
        const QString path = user_ + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        ToneSpec tone;
        tone.hz = hz;
        tone.channels = channels;
        EXPECT_TRUE(
            WriteWav16(path.toStdString(), MakeTone16(tone, size_t(frames)), 48000, channels));
        return path;
    }
    // show.opl: two recordings, 0.5 s and 0.25 s at 48 kHz.
    QString Playlist()
    {
        const QString a = Wav(QStringLiteral("pl/a.wav"), 500, 24000, 1);
        const QString b = Wav(QStringLiteral("pl/b.wav"), 700, 12000, 1);
        const QString path = user_ + QStringLiteral("/show.opl");
        QFile opl(path);
        EXPECT_TRUE(opl.open(QIODevice::WriteOnly));
        opl.write(QStringLiteral("[size]\nsize=2\n[item_0]\nname=%1\nparts=1\npart_0\\start=0\n"
                                 "part_0\\end=0\n[item_1]\nname=%2\nparts=1\npart_0\\start=0\n"
                                 "part_0\\end=0\n")
                      .arg(a, b)
                      .toUtf8());
        return path;
    }
    void Fill(FTransfer* story)
    {
        ASSERT_TRUE(story->SetStoryFields(QStringLiteral("Flood"),
                                          QStringLiteral("Ann"),
                                          QStringLiteral("Lee"),
                                          QStringLiteral("+47 1"),
                                          QStringLiteral("Radio"),
                                          QStringLiteral("Bergen"),
                                          QString(),
                                          QStringLiteral("desk")));
    }
    QStringList Post(const char* path, const QByteArray& body)
    {
        QNetworkRequest request(
            QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(stub_.port).arg(QLatin1String(path))));
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArray("application/x-www-form-urlencoded"));
        QNetworkReply* reply = manager_.post(request, body);
        Wait(reply);
        reply->deleteLater();
        return {};
    }
    std::vector<QJsonObject> Requests() const
    {
        std::vector<QJsonObject> list;
        QFile f(out_ + QStringLiteral("/requests.log"));
        if (f.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : f.readAll().split('\n')) {
                if (!line.isEmpty())
                    list.push_back(QJsonDocument::fromJson(line).object());
            }
        }
        return list;
    }
    // The chunk requests (locator, id) the stub saw, in order.
    std::vector<QJsonObject> Chunks() const
    {
        std::vector<QJsonObject> list;
        for (const QJsonObject& r : Requests()) {
            if (r.value(QStringLiteral("path")).toString().endsWith(QStringLiteral("auth/upload")))
                list.push_back(r);
        }
        return list;
    }

    // Sends as the dialog does: the token, then the next piece after every good answer. Stops at
    // the first failed answer (false) or after the closing answer (true: archived and discarded).
    // ranges gets the progress maximum shown for each locator.
    bool Send(FTransfer* story, bool http, QMap<QString, int>* ranges = nullptr)
    {
        QNetworkReply* reply = story->RequestToken();
        if (reply == nullptr) {
            ADD_FAILURE() << story->LastError().toStdString();
            return false;
        }
        Wait(reply);
        const bool taken = story->TakeTokenAnswer(reply);
        reply->deleteLater();
        if (!taken)
            return false;
        for (;;) {
            reply = story->SendNext(http);
            if (reply == nullptr) {
                ADD_FAILURE() << story->LastError().toStdString();
                return false;
            }
            const QString locator =
                QString::fromUtf8(reply->request().rawHeader("X-TELVO-FILE-ID"));
            if (ranges != nullptr && !locator.isEmpty())
                (*ranges)[locator] = bar_.maximum();
            Wait(reply);
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            reply->deleteLater();
            if (reply->error() != QNetworkReply::NoError || status != 200)
                return false;
            if (story->AdvanceChunk() && story->complete) {
                EXPECT_TRUE(story->Archive()) << story->LastError().toStdString();
                story->DiscardStory();
                return true;
            }
        }
    }

    ScopedSettingsStore settings_;
    ScratchDir t_;
    StoryServer stub_{t_};
    QString out_;
    QString folder_;
    QString user_;
    QNetworkAccessManager manager_;
    QProgressBar bar_;
    QLabel label_;
};

// Two files (three and two chunks: the second an exact multiple), a playlist converted to MP2,
// two "take.wav" from different folders and a WAV without samples, with a password that holds
// "+", "&" and "=": every file arrives as it was, the metadata in the clean form.
TEST_F(StoryE2e, FullSendDeliversIdenticalFilesAndCleanMetadata)
{
    ASSERT_TRUE(RequirePeer("ffprobe"));
    FTransfer story;
    ASSERT_TRUE(story.restore(folder_));
    Fill(&story);
    story.conversionCodec = 0;
    ASSERT_TRUE(story.AddFile(UserFile(QStringLiteral("a.bin"), RandomBytes(40000)),
                              QStringLiteral("application/octet-stream")));
    ASSERT_TRUE(story.AddFile(UserFile(QStringLiteral("b.bin"), RandomBytes(32768)), QString()));
    ASSERT_TRUE(story.AddFile(Playlist(), QString()));
    ASSERT_TRUE(story.AddFile(Wav(QStringLiteral("one/take.wav"), 440, 9600, 2), QString()));
    ASSERT_TRUE(story.AddFile(Wav(QStringLiteral("two/take.wav"), 880, 4800, 1), QString()));
    ASSERT_TRUE(story.AddFile(Wav(QStringLiteral("empty.wav"), 440, 0, 1), QString()));
    const QString id = story.storyId;

    // Hashes of what must arrive, taken once the conversions are made (before the discard).
    QNetworkReply* token = story.RequestToken();
    ASSERT_NE(nullptr, token) << story.LastError().toStdString();
    Wait(token);
    token->deleteLater();
    ASSERT_TRUE(story.TakeTokenAnswer(token)) << story.LastError().toStdString();
    const QString key = story.key;
    QMap<QString, QByteArray> expected;
    for (const auto& e : story.files)
        expected[e->fileLocator] = Sha(e->fileName());
    EXPECT_EQ(id + QStringLiteral("_003_show_opl.mp2"), story.files[2]->fileLocator);
    EXPECT_EQ(QStringLiteral("audio/MPA"), story.files[2]->mimeType);
    EXPECT_NE(expected[story.files[3]->fileLocator], expected[story.files[4]->fileLocator]);
    EXPECT_EQ(id + QStringLiteral("_006_empty.wav"), story.files[5]->fileLocator);
    EXPECT_TRUE(story.files[5]->convert);  // nothing to play: sent as it is
    const QString storyFile = story.storyFilePath;

    QMap<QString, int> ranges;
    ASSERT_TRUE(Send(&story, false, &ranges)) << stub_.runner.Log();
    EXPECT_EQ(3, ranges.value(id + QStringLiteral("_001_a.bin")));
    EXPECT_EQ(3, ranges.value(id + QStringLiteral("_002_b.bin")));  // one too large, as kept

    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(it.value(), Sha(out_ + QLatin1Char('/') + it.key())) << it.key().toStdString();

    const std::vector<QJsonObject> requests = Requests();
    ASSERT_FALSE(requests.empty());
    const QJsonObject first = requests.front();
    EXPECT_EQ(QStringLiteral("tls"), first.value(QStringLiteral("transport")).toString());
    EXPECT_EQ(QStringLiteral("POST /upload/api/token HTTP/1.1"),
              first.value(QStringLiteral("line")).toString());
    EXPECT_EQ(QString::fromUtf8(kPassword), first.value(QStringLiteral("password")).toString());
    EXPECT_EQ(
        QJsonArray(
            {QStringLiteral("device"), QStringLiteral("password"), QStringLiteral("forceNew")}),
        first.value(QStringLiteral("order")).toArray());
    EXPECT_EQ(CLiveLib::DeviceIdentifier(), first.value(QStringLiteral("device")).toString());
    std::vector<int> sizesOfA;
    for (const QJsonObject& c : Chunks()) {
        EXPECT_EQ(200, c.value(QStringLiteral("status")).toInt())
            << c.value("note").toString().toStdString();
        EXPECT_EQ(QStringLiteral("tls"), c.value(QStringLiteral("transport")).toString());
        if (c.value(QStringLiteral("locator")).toString().endsWith(QStringLiteral("_a.bin")))
            sizesOfA.push_back(c.value(QStringLiteral("size")).toInt());
    }
    EXPECT_EQ((std::vector<int>{16384, 16384, 7232}), sizesOfA);
    // An exact multiple ends with its last full chunk; "chunks" counts every chunk, metadata
    // included.
    int ofB = 0;
    for (const QJsonObject& c : Chunks())
        ofB += c.value(QStringLiteral("locator")).toString().endsWith(QStringLiteral("_b.bin"));
    EXPECT_EQ(2, ofB);
    const QJsonObject done = requests.back();
    EXPECT_EQ(QStringLiteral("POST /upload/api/auth/done HTTP/1.1"),
              done.value(QStringLiteral("line")).toString());
    EXPECT_EQ(QStringLiteral("ok"), done.value(QStringLiteral("metadata")).toString());
    EXPECT_EQ(QStringLiteral("chunks=%1").arg(Chunks().size()),
              done.value(QStringLiteral("body")).toString());
    EXPECT_EQ(200, done.value(QStringLiteral("status")).toInt());

    // ffprobe reads the playlist as MP2 at 48 kHz, 0.75 s within one frame.
    std::string probe;
    ASSERT_TRUE(RunToExit(
        t_,
        {"ffprobe",
         "-v",
         "error",
         "-show_entries",
         "stream=codec_name,sample_rate,bit_rate:format=duration",
         "-of",
         "default=noprint_wrappers=1",
         (out_ + QLatin1Char('/') + id + QStringLiteral("_003_show_opl.mp2")).toStdString()},
        &probe))
        << probe;
    EXPECT_NE(std::string::npos, probe.find("codec_name=mp2")) << probe;
    EXPECT_NE(std::string::npos, probe.find("sample_rate=48000")) << probe;
    EXPECT_NE(std::string::npos, probe.find("bit_rate=128000")) << probe;  // a mono first item
    const size_t at = probe.find("duration=");
    ASSERT_NE(std::string::npos, at) << probe;
    EXPECT_NEAR(0.75, std::stod(probe.substr(at + 9)), 1152.0 / 48000.0) << probe;

    // The archived story: python's json reads it, mode 0600, no key in it; the story folder
    // holds no file of this story any more, and the user's files are all there.
    const QString archived =
        FTransfer::HistoryFolder() + QLatin1Char('/') + id + QStringLiteral(".json");
    EXPECT_EQ(0600, Mode(archived));
    std::string json;
    EXPECT_TRUE(RunToExit(t_,
                          {"python3",
                           "-c",
                           "import json,sys; d=json.load(open(sys.argv[1])); "
                           "print('Finished' in d, len(d['FileList']))",
                           archived.toStdString()},
                          &json))
        << json;
    EXPECT_EQ(0u, json.find("False 6")) << json;
    QFile a(archived);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    EXPECT_FALSE(a.readAll().contains(key.toUtf8()));
    EXPECT_FALSE(QFileInfo::exists(storyFile));
    EXPECT_TRUE(QDir(folder_ + QStringLiteral("/converted"))
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
                    .isEmpty());
    EXPECT_TRUE(QDir(folder_ + QStringLiteral("/outbox")).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(user_ + QStringLiteral("/one/take.wav")));
}

// The stub fails chunk 2 of the first file with status 500; a new FTransfer on the same
// folder goes on without "forceNew" from chunk 2, with the chunks over plain http, the token and
// closing requests over TLS, and the playlist converted to AAC. The device is the same in both
// runs on one settings file.
TEST_F(StoryE2e, ResumedSendOverHttpDeliversIdenticalFiles)
{
    ASSERT_TRUE(RequirePeer("ffprobe"));
    QString id;
    QString first;
    const QByteArray payload = RandomBytes(5 * 16384 + 100);
    {
        FTransfer story;
        ASSERT_TRUE(story.restore(folder_));
        Fill(&story);
        story.conversionCodec = 3;
        ASSERT_TRUE(story.AddFile(UserFile(QStringLiteral("long.bin"), payload), QString()));
        ASSERT_TRUE(story.AddFile(Playlist(), QString()));
        id = story.storyId;
        first = story.files[0]->fileLocator;
        Post("/control/fail", "file=_001_&chunk=2&mode=500");
        EXPECT_FALSE(Send(&story, true));
        QFile f(story.storyFilePath);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
        EXPECT_EQ(1,
                  o.value(QStringLiteral("FileList"))
                      .toArray()
                      .at(0)
                      .toObject()
                      .value(QStringLiteral("LastChunkId"))
                      .toInt(-9));
        EXPECT_EQ(0600, Mode(story.storyFilePath));
        f.seek(0);
        EXPECT_FALSE(f.readAll().contains(story.key.toUtf8()));
        EXPECT_FALSE(f.fileName().isEmpty());
    }
    // A second program run: the settings file read afresh.
    QSettings* kept = SettingsStore;
    QSettings fresh(kept->fileName(), QSettings::IniFormat);
    SettingsStore = &fresh;
    FTransfer::SetDeviceIdentifier(CLiveLib::DeviceIdentifier());
    SettingsStore = kept;

    FTransfer story;
    ASSERT_TRUE(story.restore(folder_)) << story.LastError().toStdString();
    ASSERT_EQ(id, story.storyId);
    EXPECT_FALSE(story.token.isEmpty());
    ASSERT_TRUE(Send(&story, true)) << stub_.runner.Log();

    const std::vector<QJsonObject> requests = Requests();
    QStringList devices;
    std::vector<bool> forceNew;
    QStringList seen;
    for (const QJsonObject& r : requests) {
        const QString path = r.value(QStringLiteral("path")).toString();
        const QString transport = r.value(QStringLiteral("transport")).toString();
        if (path.endsWith(QStringLiteral("/token"))) {
            devices << r.value(QStringLiteral("device")).toString();
            forceNew.push_back(r.value(QStringLiteral("forceNew")).toBool());
            EXPECT_EQ(QStringLiteral("tls"), transport);
        } else if (path.endsWith(QStringLiteral("auth/done"))) {
            EXPECT_EQ(QStringLiteral("tls"), transport);
            EXPECT_EQ(QStringLiteral("ok"), r.value(QStringLiteral("metadata")).toString());
        } else if (path.endsWith(QStringLiteral("auth/upload"))) {
            EXPECT_EQ(QStringLiteral("plain"), transport);
            EXPECT_NE(409, r.value(QStringLiteral("status")).toInt()) << "a chunk came twice";
            seen << r.value(QStringLiteral("locator")).toString() + QLatin1Char('#') +
                        r.value(QStringLiteral("chunk")).toString();
        }
    }
    ASSERT_EQ(2, devices.size());
    EXPECT_EQ(devices[0], devices[1]);
    EXPECT_EQ((std::vector<bool>{true, false}), forceNew);
    // Chunk 2 was met twice: failed the first time, taken the second.
    EXPECT_EQ(2, seen.count(first + QStringLiteral("#2")));
    EXPECT_EQ(1, seen.count(first + QStringLiteral("#3")));

    QFile got(out_ + QLatin1Char('/') + first);
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_TRUE(got.readAll() == payload);
    const QString aac = out_ + QLatin1Char('/') + id + QStringLiteral("_002_show_opl.aac");
    std::string probe;
    ASSERT_TRUE(RunToExit(t_,
                          {"ffprobe",
                           "-v",
                           "error",
                           "-show_entries",
                           "stream=codec_name",
                           "-of",
                           "default=noprint_wrappers=1",
                           aac.toStdString()},
                          &probe))
        << probe;
    EXPECT_NE(std::string::npos, probe.find("codec_name=aac")) << probe;
}

// Chunk signatures against openssl's HMAC, computed here: ids of one and several digits, a
// locator with a space, a key with non-ASCII characters, an empty and a long chunk.
TEST(StorySignatureOpenssl, MatchesOpensslDgst)
{
    ASSERT_TRUE(RequirePeer("openssl"));
    ScratchDir t;
    struct Row {
        int32_t id;
        const char* locator;
        QByteArray chunk;
        const char* key;
    };
    const Row rows[] = {
        {0, "L", "abc", "key"},
        {7, "id_001_Interview 1.wav", QByteArray(16384, '\x5a'), "k+/="},
        {123456, "a.json", QByteArray(), "\xc3\xa4\xc3\xb6-schl\xc3\xbcssel"},
    };
    for (const Row& r : rows) {
        const QByteArray text = ChunkSignedText(r.id, QString::fromUtf8(r.locator), r.chunk);
        ASSERT_TRUE(t.Write("text", text.toStdString()));
        std::string out;
        ASSERT_TRUE(
            RunToExit(t, {"openssl", "dgst", "-sha256", "-hmac", r.key, t.File("text")}, &out))
            << out;
        const QByteArray ours = StorySignature(QString::fromUtf8(r.key), text);
        EXPECT_NE(std::string::npos, out.find("= " + ours.toStdString())) << out << r.locator;
    }
}

// Token answers that are not usable leave the story without a token; nothing is sent while the
// host setting is empty.
TEST_F(StoryE2e, UnusableTokenAnswersAndNoHost)
{
    FTransfer story;
    ASSERT_TRUE(story.restore(folder_));
    Fill(&story);
    ASSERT_TRUE(story.AddFile(UserFile(QStringLiteral("x.bin"), "x"), QString()));
    for (const char* mode : {"notjson", "array", "emptykey", "control", "big"}) {
        SCOPED_TRACE(mode);
        Post("/control/answer", QByteArray("mode=") + mode);
        QNetworkReply* reply = story.RequestToken();
        ASSERT_NE(nullptr, reply);
        Wait(reply);
        reply->deleteLater();
        EXPECT_FALSE(story.TakeTokenAnswer(reply));
        EXPECT_EQ(QStringLiteral("Invalid Response"), story.LastError());
        EXPECT_TRUE(story.token.isEmpty());
    }
    const size_t before = Requests().size();
    SettingsStore->setValue(QLatin1String(kFtHostSetting), QString());
    EXPECT_EQ(nullptr, story.RequestToken());
    story.token = QStringLiteral("t");
    EXPECT_EQ(nullptr, story.SendNext(false));
    EXPECT_EQ(before, Requests().size());
}

}  // namespace ftransfer_e2e_test
