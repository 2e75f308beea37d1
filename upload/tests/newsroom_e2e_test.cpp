// The newsroom dialogs (uploadAFT, uploadDIRA) against the python stub servers of
// tests/e2e/peers (aft_stub.py, dira_stub.py) over TLS from the shared test CA, which only this
// process trusts. The stubs log every request as a JSON line; the tests read what went out from
// there and compare the joined files with a render of the same job. No case measures time, so
// they run beside others.
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/socket.h>
#include <thread>

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSettings>
#include <QSslConfiguration>
#include <QTimer>
#include <QTreeWidget>

#include "appcore.h"
#include "free_port.h"
#include "peer_runner.h"
#include "scratch_home.h"
#include "test_ca.h"
#include "test_ca_files.h"
#include "uploadaft.h"
#include "uploaddira.h"

namespace newsroom_e2e_test {

namespace {

// The initialiser runs before main and so before any test or child process: neither the dialogs
// nor the curl started by Stub::Control then see a proxy for the loopback addresses. The value
// itself carries no meaning.
const bool kProxiesCleared = [] {
    for (const char* name : {"http_proxy", "https_proxy", "no_proxy", "HTTP_PROXY", "HTTPS_PROXY"})
        unsetenv(name);
    return true;
}();

bool WaitFor(const std::function<bool()>& done);  // below

// One stub server: the script on a free port with TLS from the test CA, its request log and
// the folder of the joined files.
class Stub {
public:
    // Members are initialised in the order of their declaration, so runner still reads "script"
    // before it is moved into script_. Declaring script_ ahead of runner would hand runner an
    // emptied name. The directory is held by reference and must outlive the stub; the tests take
    // it from the fixture.
    Stub(const ScratchDir& dir, std::string script)
        : runner(script, dir.File(script + ".out")), dir_(dir), script_(std::move(script))
    {}
    // Makes the certificates, finds python and starts the script until it listens. On false the
    // reason is in "error", which StartStub turns into a test failure. The other methods need a
    // started stub, since the port and the CA file come from here.
    bool Start()
    {
        if (!MakeTestCertificates(dir_, &error))
            return false;
        const std::string python = FindPython3().toStdString();
        if (python.empty()) {
            error = MissingPeer("python3");
            return false;
        }
        // A port that was free when picked can be taken by another process before the script binds
        // it. Each attempt therefore picks a new port and stores it in "port", which Url() and
        // Control() read later.
        const auto start = [&] {
            port = PickFreePort(SOCK_STREAM);
            if (!runner.Start({python,
                               std::string(E2E_PEERS_DIR) + "/" + script_,
                               "--port",
                               std::to_string(port),
                               "--cert",
                               dir_.File(kTestCertFile),
                               "--key",
                               dir_.File(kTestKeyFile),
                               "--log",
                               LogPath(),
                               "--out",
                               Out()}))
                return false;
            if (runner.WaitForPort(SOCK_STREAM, "127.0.0.1", port, kPeerReadyBoundMs))
                return true;
            // The script may still be running without having opened its port, so it is stopped
            // before another attempt starts the next one.
            runner.Stop(5000);
            return false;
        };
        if (!RetryWhilePortTaken(start, [this] { return runner.Log(); })) {
            error = "stub did not start: " + runner.error + runner.Log();
            return false;
        }
        return true;
    }
    QString Url() const { return QStringLiteral("https://127.0.0.1:%1/api").arg(port); }
    // Switches the answers (see newsroom_stub.py). The dialog's requests are read on this
    // thread's event loop, which keeps running while curl waits: the stub may be in the middle
    // of a TLS handshake with one of them.
    bool Control(const std::string& json)
    {
        std::string log;
        bool ok = false;
        // Set on the curl thread and polled on this one, hence atomic. "ok" and "log" are plain
        // variables and may be read here after join() and not before.
        std::atomic<bool> ended{false};
        std::thread curl([&] {
            ok = RunToExit(dir_,
                           {"curl",
                            "-sS",
                            "-f",
                            "--cacert",
                            dir_.File(kTestCaFile),
                            "-X",
                            "POST",
                            "--data-binary",
                            json,
                            "https://127.0.0.1:" + std::to_string(port) + "/api/_control"},
                           &log);
            ended = true;
        });
        // Runs the event loop until curl has ended; a bare join() would block this thread and with
        // it the dialog's side of an open TLS handshake.
        WaitFor([&] { return ended.load(); });
        curl.join();
        EXPECT_TRUE(ok) << log;
        return ok;
    }
    // Every request so far (the control requests excluded).
    std::vector<QJsonObject> Log() const
    {
        std::vector<QJsonObject> entries;
        for (const QByteArray& line : ReadAll(LogPath()).split('\n'))
            if (!line.isEmpty())
                entries.push_back(QJsonDocument::fromJson(line).object());
        return entries;
    }
    // Keeps the order of arrival, so at(0) is the first request of a kind and back() the latest
    // one.
    std::vector<QJsonObject> Of(const char* kind) const
    {
        std::vector<QJsonObject> out;
        for (const QJsonObject& e : Log())
            if (e.value("kind").toString() == QLatin1String(kind))
                out.push_back(e);
        return out;
    }
    std::string Out() const { return dir_.File(script_ + "-out"); }
    std::string LogPath() const { return dir_.File(script_ + ".jsonl"); }
    // A file that cannot be opened reads as empty. A log that does not exist yet thus means no
    // requests so far, which lets WaitFor poll from the start.
    static QByteArray ReadAll(const std::string& path)
    {
        QFile f(QString::fromStdString(path));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    PeerRunner runner;
    uint16_t port = 0;
    std::string error;

private:
    const ScratchDir& dir_;
    std::string script_;
};

// The stub logs headers as an array of [name, value] pairs. Names are compared without regard to
// case, as HTTP defines them, and the first match wins. A missing header gives a null string,
// which counts as empty and converts to 0.
QString Header(const QJsonObject& entry, const char* name)
{
    for (const QJsonValue& h : entry.value("headers").toArray())
        if (h.toArray().at(0).toString().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return h.toArray().at(1).toString();
    return QString();
}

// The event loop runs until done() holds; a timer wakes it so that done() is asked again.
// Bounded far above any exchange on loopback.
bool WaitFor(const std::function<bool()>& done)
{
    QTimer tick;
    tick.start(20);
    // A single-shot timer turns inactive when it fires, so isActive() doubles as the check of the
    // 120000 ms bound. done() is asked before any event is handled: a condition that already holds
    // returns at once, which is why tests clear an old status or tree before they wait for the
    // same value again. The last call lets a condition met by the final events still count.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(120000);
    while (!done() && deadline.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

// Common ground of both dialogs: a scratch directory, a settings store, the transfer folder and
// helpers that make sources and read results. Each test gets a new object, so files and settings
// do not pass from one test to the next.
class Newsroom : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.ok()) << scratch.error;
        // sox makes the sources, curl carries the control requests and xmllint checks the
        // registration. ASSERT ends the set-up here when one is missing, and the test body is then
        // not run.
        ASSERT_TRUE(RequirePeer("sox"));
        ASSERT_TRUE(RequirePeer("curl"));
        ASSERT_TRUE(RequirePeer("xmllint"));
        UserAgentString = "Orvacast-Test/1.0";
        // TrustTestCa changes the default TLS configuration of the process. TearDown puts this
        // copy back, so that a later test which expects an untrusted certificate does not inherit
        // the CA.
        savedTls = QSslConfiguration::defaultConfiguration();
        folder = std::make_unique<UploadTransferFolder>(QString::fromStdString(scratch.path()));
        // Defaults that come back in the requests: the tests look for "Ann Reporter" as Author,
        // "ORG" as Id, the namespace on the registration and "Bea Author" in the box.
        QSettings& s = *store.settings();
        s.setValue("Options/Reporter", "Ann Reporter");
        s.setValue("Options/Organisation", "ORG");
        s.setValue("Upload/xmlns", "urn:test:mailbox");
        s.setValue("Upload/DIRA/author", "Bea Author");
    }
    void TearDown() override { QSslConfiguration::setDefaultConfiguration(savedTls); }

    // Trusting the CA has to follow Start(), which writes the CA file. Tests of a failing TLS
    // handshake pass trust = false.
    bool StartStub(Stub* stub, bool trust = true)
    {
        if (!stub->Start()) {
            ADD_FAILURE() << stub->error;
            return false;
        }
        if (trust)
            TrustTestCa(scratch.File(kTestCaFile));
        return true;
    }
    // A sine of seconds at rate, mono, made by sox.
    QString Source(const std::string& name, int rate, double seconds)
    {
        const std::string path = scratch.File(name);
        std::string log;
        EXPECT_TRUE(RunToExit(scratch,
                              {"sox",
                               "-n",
                               "-r",
                               std::to_string(rate),
                               "-c",
                               "1",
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
    // A file of bytes (a counting pattern) in the transfer folder, as a render would leave it.
    QString Prepared(const QString& name, qint64 bytes)
    {
        EXPECT_TRUE(folder->Ready());
        const QString path = folder->path() + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray data(int(bytes), '\0');
        for (qint64 i = 0; i < bytes; ++i)
            data[int(i)] = char((i * 7 + i / 251) & 0xff);
        f.write(data);
        prepared = data;
        return path;
    }
    // The same job rendered here as raw Layer II, for a byte comparison.
    QByteArray RenderHere(const QString& path, int bitrate)
    {
        UploadMaterial material;
        EXPECT_GT(material.TakePath(path), 0);
        UploadTransferFolder here(QString::fromStdString(scratch.path()));
        UploadFormat format;
        format.codec = 0;
        format.bitrate = bitrate;
        QString file;
        EXPECT_EQ(RenderTransferFile(&material, format, &here, "here", {}, &file, nullptr),
                  kUploadRenderDone);
        return Stub::ReadAll(file.toStdString());
    }
    // ffprobe's codec name and duration [s] of the first audio stream.
    std::pair<std::string, double> Probe(const std::string& file)
    {
        std::string out;
        EXPECT_TRUE(RunToExit(scratch,
                              {"ffprobe",
                               "-v",
                               "error",
                               "-select_streams",
                               "a:0",
                               "-show_entries",
                               "stream=codec_name:format=duration",
                               "-of",
                               "default=noprint_wrappers=1:nokey=1",
                               file},
                              &out))
            << out;
        std::istringstream in(out);
        std::string codec;
        double seconds = 0;
        in >> codec >> seconds;
        return {codec, seconds};
    }
    // Hidden files are listed too, so a leftover under a dot name would also be noticed.
    QStringList TransferFiles() const
    {
        return QDir(folder->path()).entryList(QDir::Files | QDir::Hidden);
    }
    // Looks a widget up by its Qt object name and type and gives null when there is none. The
    // names used in the tests are therefore tied to the object names set in the dialogs.
    template <typename T> static T* Child(QWidget* w, const char* name)
    {
        return w->findChild<T*>(QLatin1String(name));
    }
    static QString Status(QWidget* w) { return Child<QLabel>(w, "status")->text(); }

    ScratchDir scratch;
    ScopedSettingsStore store;
    QSslConfiguration savedTls;
    std::unique_ptr<UploadTransferFolder> folder;
    QByteArray prepared;
};

// ---- The mailbox service

class Aft : public Newsroom {
protected:
    // The dialog shown, logged in, its pick lists loaded (the targets tree filled).
    bool Open(Stub* stub, const std::function<void()>& before = {})
    {
        dialog = std::make_unique<uploadAFT>(stub->Url(), folder.get(), nullptr, store.settings());
        QObject::connect(
            dialog.get(), &uploadAFT::GetUploadCredentials, [](QString* u, QString* p) {
                *u = QStringLiteral("alice");
                *p = QStringLiteral("secret");
            });
        if (before)
            before();
        dialog->show();
        return WaitFor(
            [&] { return !stub->Of("definitions").empty() && Targets()->topLevelItemCount() > 0; });
    }
    QTreeWidget* Targets() { return Child<QTreeWidget>(dialog.get(), "targets"); }
    // Idle means both state 0 and a disabled Stop button. on_Send_clicked has already left state 1
    // behind when it returns, as the Stop test asserts, so a wait begun after it does not end on
    // the idle state from before.
    bool WaitIdle()
    {
        return WaitFor([&] {
            return dialog->state() == 0 && !Child<QWidget>(dialog.get(), "Stop")->isEnabled();
        });
    }
    std::unique_ptr<uploadAFT> dialog;
};

// One dialog sends two uploads, first Layer II and then AAC-HE, and each stage is checked from the
// stub's log: the lists, the log-in, the chunks, the joined file and the registration.
TEST_F(Aft, FullUploadArrivesAsRenderedAndRegistered)
{
    Stub stub(scratch, "aft_stub.py");
    ASSERT_TRUE(StartStub(&stub));
    // Saved choices for the dialog to restore, some of them stale. "Gone" is not among the offered
    // targets and must be missing from the registration; the unknown type must fall back to the
    // first entry.
    store.settings()->setValue("Upload/replicatortargets", "Studio Süd;Gone;");
    store.settings()->setValue("Upload/table", "RA2");
    store.settings()->setValue("Upload/type", "no longer listed");
    ASSERT_TRUE(Open(&stub));
    // The chain up to the targets, the replicator (the last entry, "+", "/" and a space in it)
    // as the selector, exactly as sent.
    QStringList fields;
    // The order of the log shows that the lists are fetched one after another. The selector stays
    // empty until the last request, which needs the replicator chosen before it.
    for (const QJsonObject& e : stub.Of("definitions"))
        fields << e.value("field").toString() + "|" + e.value("selektor").toString();
    EXPECT_EQ(fields.join(","),
              "Table|,Type|,Theme|,Priority|,Language|,Department|,Replicator|,"
              "ReplicationTargets|rep+b c/d");
    EXPECT_EQ(Child<QComboBox>(dialog.get(), "tables")->currentText(), "RA2");
    EXPECT_EQ(Child<QComboBox>(dialog.get(), "types")->currentIndex(), 0);  // stale: entry 0
    // ASSERT, because the next lines index into the tree.
    ASSERT_EQ(Targets()->topLevelItemCount(), 3);
    EXPECT_TRUE(Targets()->topLevelItem(1)->isSelected());
    EXPECT_FALSE(Targets()->topLevelItem(0)->isSelected());
    // The log-in: Basic credentials in the header, never in the URL.
    const QJsonObject login = stub.Of("login").at(0);
    EXPECT_TRUE(login.value("authorised").toBool());
    EXPECT_EQ(login.value("line").toString(), "GET /api/Login HTTP/1.1");
    for (const QJsonObject& e : stub.Log())
        EXPECT_EQ(Header(e, "User-Agent"), "Orvacast-Test/1.0")
            << e.value("line").toString().toStdString();

    const QString source = Source("Morgen Lage.wav", 48000, 5.0);
    dialog->init(source);
    EXPECT_EQ(Child<QAbstractButton>(dialog.get(), "filename")->text(), "Morgen Lage");
    // Setting the index from code does not emit activated(), which Qt keeps for choices by the
    // user, so the slot is called by hand. The entry is not the codec number: entry 1 is stored as
    // codec 0 and entry 0 as codec 3, as the checks of "Upload/codec" below show.
    Child<QComboBox>(dialog.get(), "codec")->setCurrentIndex(1);
    dialog->on_codec_activated(1);
    // With no title typed in, the registration must use the remote name, here "Morgen Lage".
    Child<QLineEdit>(dialog.get(), "title")->clear();
    dialog->on_Send_clicked();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Status(dialog.get()), "Ready !");
    EXPECT_TRUE(TransferFiles().isEmpty()) << TransferFiles().join(' ').toStdString();

    // Chunks: 16384 bytes each, offsets without gaps (the stub refuses them), the first in mode
    // 0, the rest in mode 1.
    const auto chunks = stub.Of("chunk");
    // More than one chunk is needed to see both modes.
    ASSERT_GT(chunks.size(), 1u);
    // Runs along with the expected position: after a first chunk of 16384 bytes the next must say
    // offset 16384 and mode 1. At the end it is the total that the joined file must have.
    qint64 offset = 0;
    for (const QJsonObject& c : chunks) {
        EXPECT_TRUE(c.value("problem").isNull()) << c.value("problem").toString().toStdString();
        EXPECT_EQ(c.value("offset").toString().toLongLong(), offset);
        EXPECT_EQ(c.value("mode").toString(), offset == 0 ? "0" : "1");
        EXPECT_LE(c.value("length").toInt(), 16384);
        EXPECT_EQ(Header(c, "Content-Type"), "application/octet-stream");
        offset += c.value("length").toInt();
    }
    EXPECT_EQ(chunks.back().value("name").toString(), "Morgen Lage.mp2");
    const QByteArray joined = Stub::ReadAll(stub.Out() + "/Morgen Lage.mp2");
    EXPECT_EQ(joined.size(), offset);
    // Compared inside EXPECT_TRUE so that a failure does not print the whole audio data.
    EXPECT_TRUE(joined == RenderHere(source, dialog->bitrateBps()));

    // The registration: well-formed (xml.etree and xmllint), the namespace of the setting,
    // every item in order, the title from the remote name.
    const auto reg = stub.Of("registration");
    ASSERT_EQ(reg.size(), 1u);
    // The stub runs xmllint on the body and logs its exit code, where 0 means well-formed; the
    // tool's messages are shown on failure.
    EXPECT_EQ(reg[0].value("xmllint").toInt(), 0) << reg[0].value("lint").toString().toStdString();
    EXPECT_EQ(reg[0].value("xmlns").toString(), "urn:test:mailbox");
    EXPECT_EQ(Header(reg[0], "Accept"), "application/xml");
    EXPECT_EQ(Header(reg[0], "Content-Type"), "application/xml");
    EXPECT_EQ(reg[0].value("line").toString(), "POST /api/Transaction/S1 HTTP/1.1");
    EXPECT_FALSE(reg[0].value("text").toString().startsWith("<?xml"));
    QStringList names;
    QMap<QString, QString> values;
    // The list of names keeps the order sent, which is checked as a whole, while the map gives
    // access to single values.
    for (const QJsonValue& item : reg[0].value("items").toArray()) {
        names << item.toArray().at(0).toString();
        values[names.last()] = item.toArray().at(1).toString();
    }
    EXPECT_EQ(names.join(","),
              "Title,Author,Filename,Table,Theme,Type,Id,Comment,PlaceOfRecording,Source,Informat,"
              "Owner,Editor,Department,Language,Priority,DateOfRecording,Duration,VSAT,Replicator,"
              "Class,ReplicationTargets");
    EXPECT_EQ(values["Title"], "Morgen Lage");
    EXPECT_EQ(values["Author"], "Ann Reporter");
    EXPECT_EQ(values["Id"], "ORG");
    EXPECT_EQ(values["Filename"], "Morgen Lage.mp2");
    // Milliseconds: the 5.0 s source gives 5000.
    EXPECT_EQ(values["Duration"], "5000");
    EXPECT_EQ(values["VSAT"], "0");
    EXPECT_EQ(values["Class"], "AUDIO");
    EXPECT_EQ(values["Replicator"], "rep+b c/d");
    // The selected row alone, closed by ";". The saved "Gone" has dropped out.
    EXPECT_EQ(values["ReplicationTargets"], "Studio Süd;");
    EXPECT_EQ(store.settings()->value("Upload/codec").toInt(), 0);

    // AAC-HE: the joined file decodes with its codec and length.
    ASSERT_TRUE(RequirePeer("ffprobe"));
    // The second upload runs in the same dialog, so it also shows that the first one left it ready
    // for use.
    Child<QComboBox>(dialog.get(), "codec")->setCurrentIndex(0);
    dialog->on_codec_activated(0);
    dialog->on_Send_clicked();
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Status(dialog.get()), "Ready !");
    const auto [codec, seconds] = Probe(stub.Out() + "/Morgen Lage.aac");
    EXPECT_EQ(codec, "aac");
    // AAC codes whole frames and adds some samples of its own, so the length is not exactly 5 s.
    EXPECT_NEAR(seconds, 5.0, 0.3);
    EXPECT_EQ(store.settings()->value("Upload/codec").toInt(), 3);
}

// Sizes at and just above one chunk. 16384 bytes must go out as a single chunk with no empty one
// after it, and 16385 bytes as 16384 and 1. With no target selected the registration must leave
// that item out.
TEST_F(Aft, ChunkEdgesAndNoTargets)
{
    Stub stub(scratch, "aft_stub.py");
    ASSERT_TRUE(StartStub(&stub));
    ASSERT_TRUE(Open(&stub));
    Targets()->clearSelection();
    struct Case {
        qint64 bytes;
        std::vector<std::pair<qint64, qint64>> chunks;  // offset, length
    };
    const Case cases[] = {{16384, {{0, 16384}}}, {16385, {{0, 16384}, {16384, 1}}}};
    // The length of the log after the previous case. Each case looks at the entries from there on;
    // for the first one these still include the log-in and the lists, so the order is checked from
    // the end.
    size_t seen = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        dialog->SendPreparedFile(Prepared(QString("edge%1.mp2").arg(c.bytes), c.bytes));
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(Status(dialog.get()), "Ready !");
        const auto all = stub.Log();
        std::vector<QJsonObject> tail(all.begin() + long(seen), all.end());
        seen = all.size();
        std::vector<std::pair<qint64, qint64>> got;
        QStringList kinds;
        for (const QJsonObject& e : tail) {
            kinds << e.value("kind").toString();
            if (kinds.last() == "chunk") {
                got.push_back(
                    {e.value("offset").toString().toLongLong(), e.value("length").toInt()});
                // The chunk was added just above, so a size of 1 marks the first one of this case.
                EXPECT_EQ(e.value("mode").toString(), got.size() == 1 ? "0" : "1");
                EXPECT_EQ(Header(e, "Content-Length").toLongLong(), got.back().second);
            }
        }
        EXPECT_EQ(got, c.chunks);
        // The registration follows the last chunk directly.
        EXPECT_EQ(kinds.last(), "registration");
        EXPECT_EQ(kinds.at(kinds.size() - 2), "chunk");
        EXPECT_TRUE(Stub::ReadAll(stub.Out() + "/" +
                                  QString("edge%1.mp2").arg(c.bytes).toStdString()) == prepared);
        const auto reg = stub.Of("registration").back();
        QStringList names;
        for (const QJsonValue& item : reg.value("items").toArray())
            names << item.toArray().at(0).toString();
        EXPECT_FALSE(names.contains("ReplicationTargets"));
        // One fewer than the 22 items of a registration with targets.
        EXPECT_EQ(names.size(), 21);
        EXPECT_TRUE(TransferFiles().isEmpty());
    }
}

// Values full of markup and URL delimiters must come out of the stub's parsers as they went in,
// apart from characters that XML cannot carry.
TEST_F(Aft, HostileValuesStayTextAndUrlPartsArriveExactly)
{
    Stub stub(scratch, "aft_stub.py");
    ASSERT_TRUE(StartStub(&stub));
    const QString session = QStringLiteral("a/b?c#d&e+f g");
    // Set before Open(), because the session id is handed out in the answer to the log-in.
    ASSERT_TRUE(stub.Control(R"({"session": "a/b?c#d&e+f g"})"));
    ASSERT_TRUE(Open(&stub));
    EXPECT_EQ(dialog->session(), session);
    for (const QJsonObject& e : stub.Of("definitions"))
        EXPECT_EQ(e.value("session").toString(), session);
    // Holds the end mark of a CDATA section, tags, both kinds of quotes, two control characters
    // and a UTF-8 letter. XML 1.0 does not allow those control characters, so the expected title
    // below lacks them and keeps the rest.
    const QString hostile = QString::fromUtf8("]]></Value><x>&\"' \x01\x1f\xc3\xa4");
    Child<QLineEdit>(dialog.get(), "title")->setText(hostile);
    // Looks escaped already, but is plain text to the user: it must be escaped once more on the
    // way out, so that the parser gives back "&amp;" and not "&".
    Child<QLineEdit>(dialog.get(), "source")->setText("<Source>&amp;");
    dialog->SendPreparedFile(Prepared("hostile.mp2", 100));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Status(dialog.get()), "Ready !");
    const auto reg = stub.Of("registration");
    ASSERT_EQ(reg.size(), 1u);
    EXPECT_EQ(reg[0].value("xmllint").toInt(), 0) << reg[0].value("lint").toString().toStdString();
    QMap<QString, QString> values;
    for (const QJsonValue& item : reg[0].value("items").toArray())
        values[item.toArray().at(0).toString()] = item.toArray().at(1).toString();
    EXPECT_EQ(values["Title"], QString::fromUtf8("]]></Value><x>&\"' \xc3\xa4"));
    EXPECT_EQ(values["Source"], "<Source>&amp;");
    // Still the 21 items of a registration without targets: the markup in the title has not added
    // an element.
    EXPECT_EQ(values.size(), 21);
    // Each reserved character of the session is percent-encoded, "/" as %2F and the space as %20,
    // so the session stays one path segment ahead of the transaction id.
    EXPECT_EQ(stub.Of("chunk").at(0).value("line").toString(),
              "POST /api/Upload/a%2Fb%3Fc%23d%26e%2Bf%20g/T-7 HTTP/1.1");
}

// No event is handled between Send and Stop, so the answer to the transaction cannot have been
// seen yet. The request still reaches the stub; its answer must then start neither a chunk nor a
// registration.
TEST_F(Aft, StopBeforeTheTransactionAnswerSendsNoChunk)
{
    Stub stub(scratch, "aft_stub.py");
    ASSERT_TRUE(StartStub(&stub));
    ASSERT_TRUE(Open(&stub));
    dialog->init(Source("short.wav", 48000, 0.5));
    dialog->on_Send_clicked();
    ASSERT_EQ(dialog->state(), 1);  // the transaction request is on its way
    dialog->on_Stop_clicked();
    ASSERT_TRUE(WaitFor([&] { return !stub.Of("transaction").empty(); }));
    // The checks for missing requests come after this wait, since before it a chunk could still
    // have been on its way.
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Status(dialog.get()), "Stopped");
    EXPECT_TRUE(Child<QWidget>(dialog.get(), "Send")->isEnabled());
    EXPECT_TRUE(TransferFiles().isEmpty());
    EXPECT_TRUE(stub.Of("chunk").empty());
    EXPECT_TRUE(stub.Of("registration").empty());
}

// Goes through the steps of an upload and of the log-in, lets the stub spoil one answer at a time
// and compares the status text.
TEST_F(Aft, FailedAnswersEndInTheirStatus)
{
    Stub stub(scratch, "aft_stub.py");
    ASSERT_TRUE(StartStub(&stub));
    ASSERT_TRUE(Open(&stub));
    struct Case {
        const char* faults;
        const char* status;
    };
    // Compared as prefixes, since some messages go on with details of the error. The cases follow
    // the order of the steps, from the transaction to the registration.
    const Case cases[] = {
        {R"({"transaction": "emptyid"})", "Can not get transaction ID"},
        {R"({"transaction": "malformed"})", "Can not get transaction ID"},
        {R"({"transaction": "huge"})", "Can not get transaction ID"},
        {R"({"transaction": "500"})", "Can not get transaction ID"},
        {R"({"chunk": "reset"})", "Error at upload:"},
        {R"({"chunk": "500"})", "Error at upload:401, status:500"},
        {R"({"registration": "500"})", "Error at registering upload"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults);
        // Each control request replaces the earlier faults: the chunk cases can reach their step
        // because the transaction fault before them is gone.
        ASSERT_TRUE(stub.Control(std::string(R"({"faults": )") + c.faults + "}"));
        // 40000 bytes make three chunks of 16384, 16384 and 7232, so a failing first chunk leaves
        // others unsent.
        dialog->SendPreparedFile(Prepared("fault.mp2", 40000));
        ASSERT_TRUE(WaitIdle());
        EXPECT_TRUE(Status(dialog.get()).startsWith(c.status))
            << Status(dialog.get()).toStdString();
        EXPECT_TRUE(Child<QWidget>(dialog.get(), "Send")->isEnabled());
        // For this dialog the transfer file is gone after a failure at any of these steps.
        EXPECT_TRUE(TransferFiles().isEmpty());
    }
    // Answers of the log-in and the pick lists that cannot be read.
    const Case logins[] = {
        {R"({"login": "500"})", "Can not log in"},
        {R"({"login": "noid"})", "Can not log in"},
        {R"({"login": "emptyid"})", "Can not log in"},
        {R"({"login": "malformed"})", "Can not log in"},
        {R"({"login": "huge"})", "Can not log in"},
    };
    for (const Case& c : logins) {
        SCOPED_TRACE(c.faults);
        ASSERT_TRUE(stub.Control(std::string(R"({"faults": )") + c.faults + "}"));
        const size_t before = stub.Of("login").size();
        // The log-in cases share one message, so without clearing it the wait below would end on
        // the text of the previous case.
        Child<QLabel>(dialog.get(), "status")->clear();
        dialog->reLogIn();
        ASSERT_TRUE(WaitFor([&] { return Status(dialog.get()) == c.status; }));
        // Exactly one more request: a failed log-in is not repeated by itself.
        EXPECT_EQ(stub.Of("login").size(), before + 1);
    }
    // A list of 100000 entries is taken; a broken list ends the chain.
    ASSERT_TRUE(stub.Control(R"({"faults": {"definitions": "many"}})"));
    // The tree still holds three rows from Open(); cleared, it shows when the new chain has
    // reached its end.
    Targets()->clear();
    dialog->reLogIn();
    ASSERT_TRUE(WaitFor([&] { return Targets()->topLevelItemCount() == 3; }));
    EXPECT_EQ(Child<QComboBox>(dialog.get(), "tables")->count(), 100000);
    ASSERT_TRUE(stub.Control(R"({"faults": {"definitions": "malformed"}})"));
    const size_t before = stub.Of("definitions").size();
    dialog->reLogIn();
    // The log-in is followed by a single list request, the one that gets the broken answer.
    ASSERT_TRUE(WaitFor([&] { return stub.Of("definitions").size() == before + 1; }));
    // A log-in without faults runs the whole chain: eight lists after the one broken list.
    ASSERT_TRUE(stub.Control(R"({"faults": {}})"));
    Targets()->clear();
    dialog->reLogIn();
    ASSERT_TRUE(WaitFor([&] { return Targets()->topLevelItemCount() == 3; }));
    // One request from the broken chain and eight from the full one. A chain that had gone on
    // after the broken list would give a higher count.
    EXPECT_EQ(stub.Of("definitions").size(), before + 9);
}

// Opening the history tab, index 1, sends a request each time. The tree shows a placeholder row
// meanwhile, and that row stays when the request fails.
TEST_F(Aft, HistoryRowsAndTheirFailure)
{
    Stub stub(scratch, "aft_stub.py");
    ASSERT_TRUE(StartStub(&stub));
    ASSERT_TRUE(Open(&stub));
    auto* history = Child<QTreeWidget>(dialog.get(), "history");
    dialog->on_tabWidget_currentChanged(1);
    // The row count alone is not enough, since the placeholder is one row as well; the text tells
    // them apart.
    ASSERT_TRUE(WaitFor([&] {
        return history->topLevelItemCount() == 1 && history->topLevelItem(0)->text(0) == "Morgen";
    }));
    EXPECT_EQ(history->topLevelItem(0)->text(3), "done");
    EXPECT_FALSE(history->topLevelItem(0)->text(1).isEmpty());
    ASSERT_TRUE(stub.Control(R"({"faults": {"history": "500"}})"));
    dialog->on_tabWidget_currentChanged(1);
    // Two steps: the log shows that the second request has reached the stub, and the cursor
    // changing back shows that the dialog has dealt with the answer.
    ASSERT_TRUE(WaitFor([&] { return stub.Of("history").size() == 2; }));
    ASSERT_TRUE(WaitFor([&] { return dialog->cursor().shape() != Qt::WaitCursor; }));
    EXPECT_EQ(history->topLevelItem(0)->text(0), "Getting history...");
}

// The CA is left untrusted, so the handshake fails and no request gets as far as the stub's log.
// The status lists the TLS errors, one per line.
TEST_F(Aft, WithoutTheCaTheSslErrorsOfThisLogInOnly)
{
    Stub stub(scratch, "aft_stub.py");
    ASSERT_TRUE(StartStub(&stub, false));
    dialog = std::make_unique<uploadAFT>(stub.Url(), folder.get(), nullptr, store.settings());
    dialog->show();
    ASSERT_TRUE(
        WaitFor([&] { return Status(dialog.get()).startsWith("SSL certificate error:\n"); }));
    const QString first = Status(dialog.get());
    // One line break belongs to the heading; more than one shows that errors are listed below it.
    EXPECT_GT(first.count('\n'), 1);
    dialog->reLogIn();
    ASSERT_TRUE(WaitFor([&] { return dialog->cursor().shape() != Qt::WaitCursor; }));
    // The same text again, not a longer one: the errors of the first attempt must not be carried
    // into the second.
    EXPECT_EQ(Status(dialog.get()), first);
    EXPECT_TRUE(stub.Log().empty());
    // Without a session the upload is refused before the call returns, so the result is checked
    // without waiting. The prepared file is removed all the same.
    dialog->SendPreparedFile(Prepared("nosession.mp2", 10));
    EXPECT_EQ(Status(dialog.get()), "Can not log in");
    EXPECT_TRUE(TransferFiles().isEmpty());
    EXPECT_TRUE(Child<QWidget>(dialog.get(), "Send")->isEnabled());
}

// ---- The boxes service

class Dira : public Newsroom {
protected:
    // Waits for the box list, the destinations and the version together, so no order of their
    // arrival is assumed.
    bool Open(Stub* stub)
    {
        dialog = std::make_unique<uploadDIRA>(stub->Url(), folder.get(), nullptr, store.settings());
        QObject::connect(
            dialog.get(), &uploadDIRA::GetUploadCredentials, [](QString* u, QString* p) {
                *u = QStringLiteral("alice");
                *p = QStringLiteral("secret");
            });
        dialog->show();
        return WaitFor([&] {
            return Child<QComboBox>(dialog.get(), "box")->count() > 0 &&
                   Destinations()->topLevelItemCount() > 0 &&
                   !Child<QLabel>(dialog.get(), "version")->text().isEmpty();
        });
    }
    QTreeWidget* Destinations() { return Child<QTreeWidget>(dialog.get(), "destinations"); }
    // Counterpart of the wait in Aft, with busy() in place of state().
    bool WaitIdle()
    {
        return WaitFor([&] {
            return dialog->busy() == 0 && !Child<QWidget>(dialog.get(), "Stop")->isEnabled();
        });
    }
    std::unique_ptr<uploadDIRA> dialog;
};

// Follows one upload through the box, the file, the chunks and the finish, then sends a second one
// as linear PCM to check another codec.
TEST_F(Dira, FullUploadArrivesAsRenderedInTheBox)
{
    Stub stub(scratch, "dira_stub.py");
    ASSERT_TRUE(StartStub(&stub));
    // ";" separates the saved names, so "Newsdesk, default" with its comma is one name. The
    // trailing ";" must not lead to an extra selection.
    store.settings()->setValue("Upload/DIRA/destinations", "Newsdesk, default;Archive;");
    store.settings()->setValue("Upload/DIRA/box", "Evening");
    ASSERT_TRUE(Open(&stub));
    EXPECT_EQ(Child<QLabel>(dialog.get(), "version")->text(), "AFT:7.1");
    EXPECT_EQ(Child<QComboBox>(dialog.get(), "box")->currentText(), "Evening");
    // The default first, under its row text; the name with ";" is not offered.
    QStringList rows;
    // A "*" marks the selected rows, which puts order and selection into one comparison.
    for (int i = 0; i < Destinations()->topLevelItemCount(); ++i)
        rows << Destinations()->topLevelItem(i)->text(0) +
                    (Destinations()->topLevelItem(i)->isSelected() ? "*" : "");
    EXPECT_EQ(rows.join("|"), "Newsdesk, default*|Studio A|Archive*");

    const QString source = Source("Abend.wav", 48000, 2.0);
    dialog->init(source);
    Child<QComboBox>(dialog.get(), "codec")->setCurrentIndex(1);
    dialog->on_codec_activated(1);
    Child<QLineEdit>(dialog.get(), "title")->setText("Abendbeitrag");
    dialog->on_Send_clicked();
    ASSERT_TRUE(WaitFor([&] { return Status(dialog.get()) == "Ready !"; }));
    // The status alone does not show that the Stop button is disabled again, so idleness is
    // checked as well.
    EXPECT_TRUE(WaitIdle());
    EXPECT_TRUE(TransferFiles().isEmpty());

    // UTC with exactly three digits of milliseconds, the form required of every time stamp in
    // these bodies.
    const QRegularExpression stamp("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$");
    const QJsonObject box = stub.Of("box").at(0).value("json").toObject();
    // The compact form of the whole array also shows that an entry has no members besides its
    // name.
    EXPECT_EQ(QJsonDocument(box.value("destinations").toArray()).toJson(QJsonDocument::Compact),
              R"([{"name":"Newsdesk, default"},{"name":"Archive"}])");
    EXPECT_EQ(box.value("name").toString(), "Abendbeitrag");
    EXPECT_EQ(box.value("uploadStatus").toString(), "new");
    EXPECT_EQ(box.value("author").toString(), "Bea Author");
    EXPECT_TRUE(stamp.match(box.value("userCreationTime").toString()).hasMatch());
    const QJsonObject file = stub.Of("file").at(0).value("json").toObject();
    EXPECT_EQ(file.value("name").toString(), "Abend");
    EXPECT_TRUE(stamp.match(file.value("userCreationTime").toString()).hasMatch());
    EXPECT_TRUE(stamp.match(file.value("addedTime").toString()).hasMatch());
    // The box id holds a space, "/" and "+", which must be encoded to stay within one path
    // segment.
    EXPECT_EQ(stub.Of("file").at(0).value("line").toString(),
              "POST /api/boxes/B%201%2F%2B/files HTTP/1.1");
    const QByteArray rendered = RenderHere(source, dialog->bitrateBps());
    // The size is announced before the first chunk goes out, so it must already match the finished
    // render.
    EXPECT_EQ(file.value("fileSize").toDouble(), rendered.size());
    EXPECT_TRUE(Stub::ReadAll(stub.Out() + "/F1.bin") == rendered);
    const QJsonObject finish = stub.Of("finish").at(0).value("json").toObject();
    // QJsonObject keeps its keys sorted, so this text does not depend on the order in which they
    // were sent. It also rules out further members.
    EXPECT_EQ(QJsonDocument(finish).toJson(QJsonDocument::Compact),
              R"({"name":"Abendbeitrag","uploadStatus":"uploaded"})");
    // Basic on everything but the box list; compact JSON bodies with their type and length.
    for (const QJsonObject& e : stub.Log()) {
        const QString kind = e.value("kind").toString();
        EXPECT_NE(kind, "unauthorised");
        EXPECT_EQ(Header(e, "User-Agent"), "Orvacast-Test/1.0");
        if (kind == "boxlist") {
            EXPECT_TRUE(Header(e, "Authorization").isEmpty());
        }
        if (kind == "box" || kind == "file" || kind == "finish") {
            EXPECT_EQ(Header(e, "Content-Type"), "application/json");
            EXPECT_EQ(Header(e, "Content-Length").toInt(), e.value("length").toInt());
        }
    }
    EXPECT_EQ(stub.Of("boxlist").at(0).value("line").toString(),
              "GET /api/Definitions/D1/?field=box HTTP/1.1");

    // Linear PCM: the joined file decodes with its codec and length.
    ASSERT_TRUE(RequirePeer("ffprobe"));
    Child<QComboBox>(dialog.get(), "codec")->setCurrentIndex(2);
    dialog->on_codec_activated(2);
    // Still "Ready !" from the first upload; cleared so that the wait below is for the second.
    Child<QLabel>(dialog.get(), "status")->clear();
    dialog->on_Send_clicked();
    ASSERT_TRUE(WaitFor([&] { return Status(dialog.get()) == "Ready !"; }));
    const auto [codec, seconds] = Probe(stub.Out() + "/F1.bin");
    EXPECT_EQ(codec, "pcm_s16le");
    // Much closer than for AAC, since PCM holds the samples as they are.
    EXPECT_NEAR(seconds, 2.0, 0.05);
}

// Chunk sizes at and just above 1 MiB, a saved box that is no longer offered and an upload without
// destinations.
TEST_F(Dira, ChunkEdgesNoDestinationsAndAStaleBox)
{
    Stub stub(scratch, "dira_stub.py");
    ASSERT_TRUE(StartStub(&stub));
    store.settings()->setValue("Upload/DIRA/box", "Gone");
    ASSERT_TRUE(Open(&stub));
    // Unlike the lists of the other dialog, a stale box selects nothing instead of falling back to
    // the first entry.
    EXPECT_EQ(Child<QComboBox>(dialog.get(), "box")->currentIndex(), -1);
    Destinations()->clearSelection();
    Child<QLineEdit>(dialog.get(), "filename")->setText("edge");
    struct Case {
        qint64 bytes;
        std::vector<std::pair<QString, int>> chunks;  // Content-Range, length
    };
    // A file that fits one chunk carries no Content-Range. With two chunks the header gives the
    // chunk's index and the number of chunks, "0/2" and "1/2", not a range of bytes. 1048577 bytes
    // leave 1 byte for the second.
    const Case cases[] = {{1048576, {{QString(), 1048576}}},
                          {1048577, {{"0/2", 1048576}, {"1/2", 1}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const size_t before = stub.Of("chunk").size();
        dialog->SendPreparedFile(Prepared("edge.bin", c.bytes));
        ASSERT_TRUE(WaitFor([&] { return Status(dialog.get()) == "Ready !"; }));
        const auto all = stub.Of("chunk");
        std::vector<std::pair<QString, int>> got;
        for (size_t i = before; i < all.size(); ++i) {
            // A range logged as null or left out becomes a null string and equals the QString() of
            // the first case.
            got.push_back({all[i].value("range").toString(), all[i].value("length").toInt()});
            EXPECT_TRUE(all[i].value("problem").isNull())
                << all[i].value("problem").toString().toStdString();
        }
        EXPECT_EQ(got, c.chunks);
        EXPECT_TRUE(Stub::ReadAll(stub.Out() + "/F1.bin") == prepared);
        // With nothing selected the member is left out altogether, not sent as an empty array.
        EXPECT_FALSE(stub.Of("box").back().value("json").toObject().contains("destinations"));
        EXPECT_TRUE(TransferFiles().isEmpty());
    }
}

// Spoils the answer of each upload step in turn and checks the message, the return to idle and
// whether the transfer file is still there, then does the same for the history.
TEST_F(Dira, FailedAnswersEndInTheirStatus)
{
    Stub stub(scratch, "dira_stub.py");
    ASSERT_TRUE(StartStub(&stub));
    ASSERT_TRUE(Open(&stub));
    Child<QLineEdit>(dialog.get(), "filename")->setText("fault");
    struct Case {
        const char* faults;
        const char* status;
        bool fileLeft;  // a failure before the chunks leaves the transfer file
    };
    const Case cases[] = {
        {R"({"box": "noid"})", "Error at creating box", true},
        {R"({"box": "idnumber"})", "Error at creating box", true},
        {R"({"box": "array"})", "Error at creating box", true},
        {R"({"box": "malformed"})", "Error at creating box", true},
        {R"({"box": "huge"})", "Error at creating box", true},
        {R"({"box": "500"})", "Error at upload:", true},
        {R"({"file": "emptyid"})", "Error at post file metadata", true},
        {R"({"chunk": "resultfalse"})", "Error at uploading", false},
        {R"({"chunk": "reset"})", "Error at upload:", false},
        {R"({"finish": "resultfalse"})", "Error at finishing box", false},
        {R"({"finish": "500"})", "Error at upload:", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.faults);
        ASSERT_TRUE(stub.Control(std::string(R"({"faults": )") + c.faults + "}"));
        // Two chunks, of 1048576 and 951424 bytes. The name is the same in each case, so a file
        // left by one case is overwritten by the next instead of adding up.
        dialog->SendPreparedFile(Prepared("fault.bin", 2000000));
        ASSERT_TRUE(WaitFor([&] { return Status(dialog.get()).startsWith(c.status); }))
            << Status(dialog.get()).toStdString();
        ASSERT_TRUE(WaitIdle());
        EXPECT_TRUE(Child<QWidget>(dialog.get(), "Send")->isEnabled());
        EXPECT_EQ(TransferFiles().isEmpty(), !c.fileLeft);
        // Neighbouring cases expect the same message, so the old one must not satisfy the next
        // wait.
        Child<QLabel>(dialog.get(), "status")->clear();
    }
    // The history: rows (an unreadable date gives an empty time), then an answer that is no
    // list is dropped, then a failure.
    auto* history = Child<QTreeWidget>(dialog.get(), "history");
    // Clears the last upload fault before the history is asked for.
    ASSERT_TRUE(stub.Control(R"({"faults": {}})"));
    dialog->on_tabWidget_currentChanged(1);
    ASSERT_TRUE(WaitFor([&] { return history->topLevelItemCount() == 2; }));
    EXPECT_EQ(history->topLevelItem(0)->text(0), "Morgen");
    EXPECT_FALSE(history->topLevelItem(0)->text(1).isEmpty());
    EXPECT_TRUE(history->topLevelItem(1)->text(1).isEmpty());
    ASSERT_TRUE(stub.Control(R"({"faults": {"history": "notarray"}})"));
    dialog->on_tabWidget_currentChanged(1);
    // Both conditions are needed: the request has arrived, and the dialog has finished with its
    // answer. After that the placeholder must be the row still shown.
    ASSERT_TRUE(WaitFor([&] {
        return stub.Of("history").size() == 2 && dialog->cursor().shape() != Qt::WaitCursor;
    }));
    EXPECT_EQ(history->topLevelItem(0)->text(0), "Getting history...");
    ASSERT_TRUE(stub.Control(R"({"faults": {"history": "500"}})"));
    dialog->on_tabWidget_currentChanged(1);
    ASSERT_TRUE(WaitFor([&] { return Status(dialog.get()).startsWith("Error at history:"); }));
}

// Two different causes lead to the same message, and the stub's log tells them apart: without the
// CA nothing arrives, while with it but without credentials one refused request does.
TEST_F(Dira, LogInFailuresSayCanNotLogIn)
{
    Stub stub(scratch, "dira_stub.py");
    ASSERT_TRUE(StartStub(&stub, false));
    dialog = std::make_unique<uploadDIRA>(stub.Url(), folder.get(), nullptr, store.settings());
    dialog->show();
    ASSERT_TRUE(WaitFor([&] { return Status(dialog.get()) == "Can not log in"; }));
    EXPECT_TRUE(stub.Log().empty());
    // With the CA but wrong credentials (none given).
    TrustTestCa(scratch.File(kTestCaFile));
    dialog = std::make_unique<uploadDIRA>(stub.Url(), folder.get(), nullptr, store.settings());
    dialog->show();
    ASSERT_TRUE(WaitFor([&] { return Status(dialog.get()) == "Can not log in"; }));
    // One request and no more: after the refusal the dialog does not go on to ask for boxes or
    // destinations.
    EXPECT_EQ(stub.Log().size(), 1u);
    EXPECT_EQ(stub.Log().at(0).value("kind").toString(), "unauthorised");
}

}  // namespace

}  // namespace newsroom_e2e_test
