// Outgoing SIP calls through the program's windows, one row per codec family, each against an
// auto-answering baresip of its own. Each row reaches its station the way a user does:
//   - G722_Editor: phonebook window "+" -> station editor (Name, Protocol, Server, Format) -> OK,
//     then the station selected and "Done";
//   - PCMA_Link: a station link with Connect=1 written to the program's local socket, as a second
//     start does -> the ask-to-call window's Call;
//   - Opus_Downloaded, MP2_Downloaded: File -> Add Phonebook -> From a URL (nginx over TLS with a
//     test CA) -> the phonebook window lists the book; the station selected and "Done".
// In every row the microphone button places the call; the window shows it (microphone "On", LED
// green, the time counting, both meters lit); our tone reaches baresip and baresip's tone our
// test device, each at its frequency and level. The microphone button ends the call with a BYE,
// except in MP2_Downloaded, where baresip hangs up and the window shows the end.
// Opus_Downloaded also runs the start-up's update check against the same nginx, and a stranger
// on 127.0.0.2 sends bad datagrams to the call's media port while the call streams.
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <random>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <QComboBox>
#include <QDate>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLocalSocket>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTreeWidget>

#include "acceptance_support.h"
#include "addstation.h"
#include "appcore.h"
#include "asktocall.h"
#include "baresip_peer.h"
#include "choosestation.h"
#include "clivelib.h"
#include "clivelib_call.h"
#include "engine.h"
#include "levelmeter.h"
#include "livewindow.h"
#include "mainwindow.h"
#include "nginx_peer.h"
#include "profile_csv.h"
#include "receiver.h"
#include "startup.h"
#include "stationprofile.h"
#include "test_ca.h"
#include "ui_livewindow.h"
#include "ui_mainwindow.h"

namespace acceptance_call_e2e_test {

namespace {

// Our tone: the test device's 1 kHz at -20 dBFS through the input stage's -2 dB make-up gain,
// as MeasureTone counts levels (relative to a full-scale sine).
constexpr double kSentHz = 1000.0;
constexpr double kSentDbfs = -22.0;
// baresip's tone: a sine at half of full scale.
constexpr double kPeerHz = 700.0;
constexpr double kPeerDbfs = -6.0;
constexpr double kHzTolerance = 2.0;
constexpr double kDbTolerance = 1.0;
// Audio streamed before the call is ended: the measurement cuts 1.5 s at the start and 0.5 s at
// the end of what was played and needs one second between; the receiver starts playing a few
// hundred milliseconds into the stream (pre-buffering), so the call streams for 4.5 s.
constexpr int kStreamMs = 4500;
constexpr int kMeasureFromMs = 1500;
// The stranger sends for two seconds from here.
constexpr int kStrangerFromMs = 2000;

enum class Journey { kEditor, kLink, kDownloaded };

struct CallRow {
    const char* name;
    Journey journey;
    int codec;
    int rate;
    int channels;
    int bitrate;
    const char* baresipCodec;   // with its rate: a bare name falls back to Opus
    const char* baresipFormat;  // how baresip's log names its encoder
    const char* sdp;            // the first format of our INVITE's offer, as DescribeSdp gives
    bool peerHangsUp;
    bool updateCheckAndStrangers;
};

// clang-format off
const CallRow kRows[] = {
    // name              journey               codec            rate   ch bitrate  baresip codec    baresip format      our offer              peer BYE update
    {"G722_Editor",     Journey::kEditor,     kCodecG722,      16000, 1, 64000,  "G722/16000/1",  "G722 16000Hz 1ch", "9 G722/8000/1",       false, false},
    {"PCMA_Link",       Journey::kLink,       kCodecG711A,     8000,  1, 64000,  "PCMA/8000/1",   "PCMA 8000Hz 1ch",  "8 PCMA/8000/1",       false, false},
    {"Opus_Downloaded", Journey::kDownloaded, kCodecOpusAudio, 48000, 2, 128000, "opus/48000/2",  "opus 48000Hz 2ch", "opus/48000/2",        false, true},
    {"MP2_Downloaded",  Journey::kDownloaded, kCodecMp2,       48000, 2, 256000, "MPA/48000/2",   "MPA 48000Hz 2ch",  "14 MPA/90000/1",      true,  false},
};
// clang-format on

void PrintTo(const CallRow& row, std::ostream* os)
{
    *os << row.name;
}

const char kNewerList[] = "version=\"5.0\"\n"
                          "download=\"https://downloads.example.org/OrvacastVK-5.0.tar.gz\"\n"
                          "instructions=\"Install %1 over the old one.\"\n"
                          "history_5.0=\"- A newer version.\n\"\n";

// The station the row calls, as a phonebook stores it.
StationProfile RowStation(const CallRow& row, const std::string& server)
{
    StationProfile p;
    ClearStationProfile(&p, 0);
    CopyBoundedString(p.name, (std::string("Studio ") + row.name).c_str());
    CopyBoundedString(p.server, server.c_str());
    p.protocol = kProtocolSip;
    p.codec = uint8_t(row.codec);
    p.sampleRate = row.rate;
    p.channels = row.channels;
    p.bitrate = row.bitrate;
    p.jitterBuffer = 100;
    p.answerMode = 0;
    return p;
}

// A downloadable phonebook of two stations (the row's and a second one nobody calls).
std::string PhonebookCsv(const CallRow& row, const std::string& server)
{
    StationProfile called = RowStation(row, server);
    StationProfile other = called;
    CopyBoundedString(other.name, "Studio Two");
    CopyBoundedString(other.server, "two@127.0.0.1:9");
    const StationProfile* stations[] = {&called, &other};
    std::string csv;
    ExportProfilesCsv(DeviceType(31), stations, 2, &csv);
    return csv;
}

// The tree item whose column 0 reads text, or null.
QTreeWidgetItem* FindStationItem(QTreeWidget* tree, const QString& text)
{
    const QList<QTreeWidgetItem*> found =
        tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive, 0);
    return found.isEmpty() ? nullptr : found.first();
}

// The view's state (protected): an animated tree takes no clicks while a phonebook opens.
struct TreeState : QTreeWidget {
    static bool Animating(QTreeWidget* tree)
    {
        return (tree->*(&TreeState::state))() == QAbstractItemView::AnimatingState;
    }
};

// Clicks an item once the tree has laid it out in its view and ended its animation.
void ClickItem(AcceptanceApp& app, QTreeWidget* tree, QTreeWidgetItem* item)
{
    tree->scrollToItem(item);
    ASSERT_TRUE(app.WaitUntil(
        [&] {
            return !TreeState::Animating(tree) &&
                   tree->viewport()->rect().contains(tree->visualItemRect(item));
        },
        "the item shown"));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

// As a user does in the phonebook window: opens the station's phonebook with a click, clicks the
// station, then Done.
void SelectAndDone(AcceptanceApp& app, const QString& name, const QString& shot = QString())
{
    choosestation* book = app.Window()->chooseStation;
    ASSERT_NE(nullptr, book);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(book));
    auto* tree = book->findChild<QTreeWidget*>(QStringLiteral("StationList"));
    ASSERT_NE(nullptr, tree);
    QTreeWidgetItem* item = FindStationItem(tree, name);
    ASSERT_NE(nullptr, item) << qPrintable(name) << " is not listed";
    if (!item->parent()->isExpanded()) {
        ClickItem(app, tree, item->parent());
        ASSERT_TRUE(app.WaitUntil(
            [&] {
                item = FindStationItem(tree, name);
                return item != nullptr && item->parent()->isExpanded();
            },
            "the phonebook opened"));
    }
    item = FindStationItem(tree, name);
    ClickItem(app, tree, item);
    ASSERT_TRUE(app.WaitUntil([&] { return StationNameText(book->currentProfile) == name; },
                              "the station selected"))
        << qPrintable(StationNameText(book->currentProfile)) << " is selected; the item at "
        << tree->visualItemRect(item).x() << "," << tree->visualItemRect(item).y();
    if (!shot.isEmpty()) {
        EXPECT_TRUE(AcceptanceApp::SaveTopLevel(book, shot));
    }
    QTest::mouseClick(book->findChild<QPushButton*>(QStringLiteral("done")), Qt::LeftButton);
    ASSERT_TRUE(app.WaitUntil([book] { return !book->isVisible(); }, "Done"));
}

// The journey of the row up to its station selected in the live window.
void ReachStation(AcceptanceApp& app, const CallRow& row, const std::string& server, NginxPeer* web)
{
    MainWindow* w = app.Window();
    const QString name = QString::fromLatin1("Studio ") + QLatin1String(row.name);
    switch (row.journey) {
    case Journey::kEditor: {
        w->ui->actionSelect_a_station->trigger();
        ASSERT_TRUE(app.WaitUntil([w] { return w->chooseStation->isVisible(); }, "phonebook"));
        QTest::mouseClick(w->chooseStation->findChild<QPushButton*>(QStringLiteral("AddNew")),
                          Qt::LeftButton);
        ASSERT_TRUE(app.WaitUntil(
            [w] { return w->stationEditor != nullptr && w->stationEditor->isVisible(); },
            "the station editor"));
        QWidget* editor = w->stationEditor;
        auto type = [editor](const char* field, const QString& text) {
            auto* edit = editor->findChild<QLineEdit*>(QLatin1String(field));
            ASSERT_NE(nullptr, edit) << field;
            edit->selectAll();
            QTest::keyClicks(edit, text);
        };
        auto choose = [editor](const char* field, const QString& text) {
            auto* box = editor->findChild<QComboBox*>(QLatin1String(field));
            ASSERT_NE(nullptr, box) << field;
            const int at = box->findText(text);
            ASSERT_GE(at, 0) << field << ": no " << qPrintable(text);
            box->setCurrentIndex(at);
        };
        type("Name", name);
        choose("Protocol", QStringLiteral("SIP"));
        type("Server", QString::fromStdString(server));
        choose("Format", QStringLiteral("G722"));
        QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("OK")), Qt::LeftButton);
        ASSERT_TRUE(app.WaitUntil([editor] { return !editor->isVisible(); }, "the editor's OK"));
        SelectAndDone(app, name);
        break;
    }
    case Journey::kLink: {
        // As a second start hands over its argument: the raw link, then the connection closed.
        const QString link =
            QStringLiteral("orva:127.0.0.1?Name=%1&Protocol=%2&Codec=%3&Channels=1&Bitrate=%4"
                           "&Connect=1&Host=%5")
                .arg(name)
                .arg(kProtocolSip)
                .arg(row.codec)
                .arg(row.bitrate)
                .arg(
                    QString::fromStdString(server).replace(QLatin1Char('@'), QLatin1String("%40")));
        QLocalSocket socket;
        socket.connectToServer(IpcServerPath());
        ASSERT_TRUE(socket.waitForConnected(5000)) << qPrintable(socket.errorString());
        socket.write(link.toUtf8());
        socket.flush();
        socket.disconnectFromServer();
        ASSERT_TRUE(
            app.WaitUntil([w] { return w->askToCall != nullptr && w->askToCall->isVisible(); },
                          "the ask-to-call window"));
        QWidget* ask = w->askToCall;
        QTest::mouseClick(ask->findChild<QPushButton*>(QStringLiteral("call")), Qt::LeftButton);
        break;
    }
    case Journey::kDownloaded: {
        w->ui->actionFrom_internet->trigger();
        ASSERT_TRUE(app.WaitUntil(
            [w] { return w->urlDialog != nullptr && w->urlDialog->isVisible(); }, "URL dialog"));
        auto* edit = w->urlDialog->findChild<QLineEdit*>(QStringLiteral("lineEdit"));
        ASSERT_NE(nullptr, edit);
        edit->clear();
        QTest::keyClicks(edit, QString::fromStdString(web->Url(true, "/open/studios.csv")));
        const int boxesBefore = app.boxes.size();
        QTest::mouseClick(w->urlDialog->findChild<QPushButton*>(QStringLiteral("OK")),
                          Qt::LeftButton);
        ASSERT_TRUE(app.WaitUntil([&app, boxesBefore] { return app.boxes.size() > boxesBefore; },
                                  "the download's answer"))
            << qPrintable(app.Failure());
        EXPECT_TRUE(app.boxes.last().contains(QStringLiteral("Phone book loaded succesfully")))
            << qPrintable(app.boxes.last());
        w->ui->actionSelect_a_station->trigger();
        ASSERT_TRUE(app.WaitUntil([w] { return w->chooseStation->isVisible(); }, "phonebook"));
        SelectAndDone(app, name, QStringLiteral("acceptance-phonebook-downloaded.png"));
        break;
    }
    }
}

// The media port and first payload type of our INVITE's offer (m=audio), from baresip's trace;
// port 0 before the INVITE.
struct MediaLine {
    int port = 0;
    int pt = -1;
};
MediaLine OurMediaLine(const BaresipPeer& b)
{
    MediaLine line;
    for (const TracedSipMessage& m : ReadBaresipTrace(b.Log())) {
        const size_t at = m.text.find("m=audio ");
        if (m.startLine.rfind("INVITE ", 0) == 0 && at != std::string::npos &&
            std::sscanf(m.text.c_str() + at, "m=audio %d RTP/AVP %d", &line.port, &line.pt) == 2)
            return line;
    }
    return MediaLine();
}

// A stranger on 127.0.0.2 sends 2 s of datagrams at 50 a second to port: 8 bytes, an RTP header of
// version 1, 3000 bytes, random bytes and a valid RTP stream of another SSRC, in turn.
void SendStrangers(uint16_t port, int payloadType, std::atomic<bool>* done)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(0x7f000002);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0) {
        std::mt19937 random(47);
        uint16_t seq = 1;
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 100; ++i) {
            std::vector<uint8_t> d;
            switch (i % 5) {
            case 0: d.assign(8, 0x80); break;
            case 1:
                d.assign(172, 0);
                d[0] = 0x40;
                d[1] = uint8_t(payloadType);
                break;
            case 2:
                d.assign(3000, 0x55);
                d[0] = 0x80;
                break;
            case 3:
                d.resize(200);
                for (uint8_t& b : d)
                    b = uint8_t(random());
                break;
            default:
                d.assign(172, 0);
                d[0] = 0x80;
                d[1] = uint8_t(payloadType);
                d[2] = uint8_t(seq >> 8);
                d[3] = uint8_t(seq);
                d[4] = uint8_t(seq >> 2);  // timestamp
                d[8] = 0xde;               // SSRC 0xdeadbeef
                d[9] = 0xad;
                d[10] = 0xbe;
                d[11] = 0xef;
                ++seq;
            }
            sendto(fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
            std::this_thread::sleep_until(start + std::chrono::milliseconds(20 * (i + 1)));
        }
    }
    if (fd >= 0)
        close(fd);
    done->store(true);
}

// The level of a WAV file's first channel every 250 ms [dBFS], for failure messages.
std::string Envelope(const std::string& path)
{
    WavData wav;
    std::string error;
    if (!ReadWav(path, &wav, &error))
        return error;
    const size_t ch = size_t(std::max(1, wav.channels)), step = size_t(wav.rate) / 4;
    std::string out;
    for (size_t f = 0; step > 0 && f + step <= wav.Frames(); f += step) {
        double power = 0;
        for (size_t i = f; i < f + step; ++i)
            power += wav.samples[i * ch] * wav.samples[i * ch];
        char level[16];
        std::snprintf(
            level, sizeof level, " %.0f", 10 * std::log10(2 * power / double(step) + 1e-20));
        out += level;
    }
    return out;
}

// The receiver's counts of the running call: packets concealed (missing or dummy), dummies of
// latency control, and datagrams rejected or of another payload type.
struct RxCounts {
    int64_t concealed = 0, dummies = 0, rejected = 0, otherTypes = 0;
    int64_t underruns = 0;  // the output found nothing decoded to play
};
RxCounts ReceiverCounts()
{
    RxCounts c;
    EngineHandle* cell = liveLib->engineHandle.load(std::memory_order_relaxed);
    if (cell == nullptr || *cell == nullptr || (*cell)->receiver == nullptr)
        return c;
    c.underruns = int64_t((*cell)->outputUnderruns.load());
    const ReceiverCounters& r = (*cell)->receiver->counters;
    c.concealed = r.concealed.load();
    c.dummies = r.dummies.load();
    c.rejected = r.rejected.load();
    c.otherTypes = r.otherTypes.load();
    return c;
}

class AcceptanceCall : public testing::TestWithParam<CallRow> {};

TEST_P(AcceptanceCall, StationCallsThroughTheWindows)
{
    const CallRow& row = GetParam();
    const bool downloaded = row.journey == Journey::kDownloaded;
    ASSERT_TRUE(RequirePeer("baresip"));
    if (downloaded) {
        ASSERT_TRUE(RequirePeer("nginx"));
        ASSERT_TRUE(RequirePeer("openssl"));
    }
    ScratchDir dir("acceptance-call");
    ASSERT_TRUE(dir.ok()) << dir.error;
    BaresipPeer baresip(dir, "callee", E2E_PEERS_DIR "/baresip/config.in");
    baresip.codec = row.baresipCodec;
    baresip.rate = row.rate;
    baresip.channels = row.channels;
    baresip.toneHz = kPeerHz;
    baresip.toneDbfs = kPeerDbfs;
    baresip.accountParams = ";answermode=auto";
    baresip.seconds = 40;  // bounds a call that is never ended; the rows end theirs
    ASSERT_TRUE(baresip.Start()) << baresip.error;
    const std::string server = "callee@" + baresip.Address();

    NginxPeer web(dir, E2E_PEERS_DIR "/nginx.conf.in");
    AcceptanceApp app(dir);
    if (downloaded) {
        ASSERT_TRUE(web.Start()) << web.error;
        ASSERT_TRUE(web.Serve("/open/studios.csv", PhonebookCsv(row, server)));
        TrustTestCa(web.CaPath());
    }
    if (row.updateCheckAndStrangers) {
        ASSERT_TRUE(web.Serve("/updates/versions/OrvacastVK_Linux_versions.txt", kNewerList));
        app.Preset(QStringLiteral("Update check/server"),
                   QString::fromStdString(web.Url(true, "/updates/")));
        app.Preset(QStringLiteral("Update check/last"),
                   QDate::currentDate().addDays(-3).toString(Qt::ISODate));
        app.Preset(QStringLiteral("Options/AutoCheckUpdates"), true);
    }
    ASSERT_TRUE(app.Start()) << qPrintable(app.Failure());
    MainWindow* w = app.Window();
    LiveWindow* live = app.Live();

    if (row.updateCheckAndStrangers) {
        // One request with the program's user agent; the newer version is stored. The prompt
        // shows at once only for an answer within its second, which a busy machine can miss.
        std::vector<std::string> requests;
        ASSERT_TRUE(app.WaitUntil(
            [&] {
                requests.clear();
                for (const std::string& l : web.AccessLog())
                    if (l.find("OrvacastVK_Linux_versions.txt") != std::string::npos)
                        requests.push_back(l);
                return !requests.empty();
            },
            "the update check's request"));
        EXPECT_EQ(1u, requests.size());
        EXPECT_EQ("-|OrvacastVK(_4.9.3_)Linux|/updates/versions/OrvacastVK_Linux_versions.txt|200",
                  requests.front());
        ASSERT_TRUE(app.WaitUntil(
            [] {
                return QSettings().value(QStringLiteral("Update check/lastversion")).toString() ==
                       QLatin1String("5.0");
            },
            "the stored version"));
        if (w->updateDialog->isVisible()) {
            EXPECT_TRUE(AcceptanceApp::SaveTopLevel(
                w->updateDialog, QStringLiteral("acceptance-update-prompt.png")));
            QTest::mouseClick(w->updateDialog->findChild<QPushButton*>(QStringLiteral("Cancel")),
                              Qt::LeftButton);
        } else {
            std::printf("the update prompt was not up at once (answer after its second)\n");
        }
    }

    ReachStation(app, row, server, &web);
    if (HasFatalFailure())
        return;
    const QString name = QString::fromLatin1("Studio ") + QLatin1String(row.name);
    EXPECT_EQ(name.toStdString(), liveLib->currentProfile.name);

    // The microphone button places the call; the window shows it.
    const auto received = [] { return int64_t(liveLib->transportCounters.received.load()); };
    if (row.journey != Journey::kLink)  // the ask-to-call window's Call placed it
        QTest::mouseClick(live->ui->MicButton, Qt::LeftButton);
    ASSERT_TRUE(app.WaitUntil([] { return liveLib->callState.load() == kStateConnected; },
                              "streaming",
                              [] { return int64_t(liveLib->callState.load()); }))
        << qPrintable(app.Failure()) << "\n"
        << baresip.Log();
    QElapsedTimer streaming;
    streaming.start();
    const QString firstTime = live->ui->connectTime->text();
    // The receiver's counts from where the measurement of the played tone begins.
    ASSERT_TRUE(
        app.WaitUntil([&] { return streaming.elapsed() >= kMeasureFromMs; }, "audio", received));
    const RxCounts rxMeasured = ReceiverCounts();
    ASSERT_TRUE(
        app.WaitUntil([&] { return streaming.elapsed() >= kStrangerFromMs; }, "audio", received));
    const RxCounts rxMid = ReceiverCounts();

    std::atomic<bool> strangersDone{false};
    std::thread strangers;
    int64_t sizeBefore = 0, sizeAfter = 0;
    RxCounts duringStrangers;
    if (row.updateCheckAndStrangers) {
        const MediaLine media = OurMediaLine(baresip);
        ASSERT_NE(0, media.port) << baresip.Log();
        sizeBefore = FileSize(app.PlayedWav());
        strangers = std::thread(SendStrangers, uint16_t(media.port), media.pt, &strangersDone);
        const bool sent =
            app.WaitUntil([&] { return strangersDone.load(); }, "the stranger", received);
        strangers.join();  // ends by itself after its two seconds
        ASSERT_TRUE(sent) << qPrintable(app.Failure());
        sizeAfter = FileSize(app.PlayedWav());
        const RxCounts rx = ReceiverCounts();
        duringStrangers.concealed = rx.concealed - rxMid.concealed;
        duringStrangers.dummies = rx.dummies - rxMid.dummies;
        duringStrangers.rejected = rx.rejected - rxMid.rejected;
        duringStrangers.otherTypes = rx.otherTypes - rxMid.otherTypes;
        std::printf("stranger window: concealed %lld dummies %lld rejected %lld other types %lld\n",
                    (long long)duringStrangers.concealed,
                    (long long)duringStrangers.dummies,
                    (long long)duringStrangers.rejected,
                    (long long)duringStrangers.otherTypes);
        EXPECT_EQ(kStateConnected, liveLib->callState.load()) << "the call did not continue";
    }
    ASSERT_TRUE(app.WaitUntil([&] { return streaming.elapsed() >= kStreamMs; }, "audio", received));
    // Hardly a packet lost: what the receiver concealed beyond latency control's dummies (which
    // fill its buffer to the target once, early in a call), with the matrix's allowance of two.
    const RxCounts rxEnd = ReceiverCounts();
    const int64_t concealed = rxEnd.concealed - rxMeasured.concealed;
    const int64_t dummies = rxEnd.dummies - rxMeasured.dummies;
    EXPECT_LE(concealed - dummies, 2)
        << concealed << " packets concealed while measured, " << dummies << " of them dummies";
    std::printf("receiver while measured: %lld packets concealed, %lld of them latency control's "
                "dummies; %lld concealed before; output underruns %lld\n",
                (long long)concealed,
                (long long)dummies,
                (long long)rxMeasured.concealed,
                (long long)(rxEnd.underruns - rxMeasured.underruns));

    const Ui::LiveWindow* ui = live->ui;
    EXPECT_EQ(QStringLiteral("QPushButton{border-image: url(:/MicButtonOn);}"),
              ui->MicButton->styleSheet());
    // The LED shows the state of the latest frame: one that latency control filled is amber
    // until the next decoded frame, so the green one is waited for while packets arrive.
    const QString green = QStringLiteral("QPushButton{border-image: url(:/LEDGreen);}");
    EXPECT_TRUE(
        app.WaitUntil([&] { return ui->_LED->styleSheet() == green; }, "the green LED", received))
        << ui->_LED->styleSheet().toStdString();
    EXPECT_TRUE(ui->connectTime->isVisible());
    EXPECT_NE(firstTime, ui->connectTime->text()) << "the time does not count";
    const auto* meter = static_cast<LevelMeter*>(ui->_LevelMeter);
    EXPECT_GT(meter->OutGroup().litSegments[0], 20) << "the sent meter";
    EXPECT_GT(meter->InGroup().litSegments[0], 20) << "the received meter";
    EXPECT_TRUE(app.Shot(QStringLiteral("acceptance-call-%1.png").arg(QLatin1String(row.name))));
    std::printf("longest stall of the event loop so far: %lld ms\n", (long long)app.longestStallMs);
    std::printf("mid-call: time %s, meters out %d in %d, station \"%s\"\n",
                qPrintable(ui->connectTime->text()),
                meter->OutGroup().litSegments[0],
                meter->InGroup().litSegments[0],
                qPrintable(ui->Station->text()));

    // The end of the call.
    if (row.peerHangsUp) {
        ASSERT_TRUE(baresip.Command("/hangup\n"));
        ASSERT_TRUE(app.WaitUntil([ui] { return !ui->MicButton->isChecked(); },
                                  "the peer's BYE shown",
                                  [] { return int64_t(liveLib->callState.load()); }))
            << qPrintable(app.Failure());
        EXPECT_EQ(QStringLiteral("QPushButton{border-image: url(:/LEDGray);}"),
                  ui->_LED->styleSheet());
        EXPECT_EQ(name, ui->Station->text());
    } else {
        QTest::mouseClick(live->ui->MicButton, Qt::LeftButton);
        EXPECT_FALSE(ui->MicButton->isChecked());
    }
    ASSERT_TRUE(app.WaitUntil([] { return liveLib->callState.load() <= kStateRegistered; },
                              "the end of the call",
                              [] { return int64_t(liveLib->callState.load()); }))
        << qPrintable(app.Failure());
    // Idle again: the LED grey, the microphone released.
    EXPECT_TRUE(app.WaitUntil(
        [ui] { return ui->_LED->styleSheet().contains(QLatin1String("LEDGray")); }, "a grey LED"))
        << qPrintable(ui->_LED->styleSheet());
    EXPECT_FALSE(ui->MicButton->isChecked());
    const std::string self = baresip.Address();
    ASSERT_TRUE(app.WaitUntil(
        [&] {
            for (const TracedSipMessage& m : ReadBaresipTrace(baresip.Log()))
                if (m.startLine.rfind("BYE ", 0) == 0)
                    return true;
            return false;
        },
        "the BYE"));
    // The test device closes (and completes its file) with the call; the window is idle.
    const qint64 endedAt = streaming.elapsed();
    app.Stop();
    std::printf("the call ended %lld ms after it streamed; the window closed in %lld ms\n",
                (long long)endedAt,
                (long long)(streaming.elapsed() - endedAt));
    EXPECT_TRUE(baresip.Stop()) << baresip.error;

    const std::vector<TracedSipMessage> trace = ReadBaresipTrace(baresip.Log());
    bool invite = false, ourBye = false, theirBye = false;
    for (const TracedSipMessage& m : trace) {
        if (m.startLine.rfind("INVITE ", 0) == 0 && m.to == self && !invite) {
            invite = true;
            const SdpFormat offer = ParseSdp(m.text.substr(m.text.find("\nv=0") + 1));
            // Encoding names are case-insensitive.
            const QString described = QString::fromStdString(DescribeSdp(offer));
            EXPECT_TRUE(described.contains(QLatin1String(row.sdp), Qt::CaseInsensitive))
                << "our offer: " << qPrintable(described) << "\n"
                << m.text;
        }
        if (m.startLine.rfind("BYE ", 0) == 0)
            (m.to == self ? ourBye : theirBye) = true;
    }
    EXPECT_TRUE(invite) << "no INVITE in baresip's trace";
    EXPECT_TRUE(row.peerHangsUp ? theirBye && !ourBye : ourBye && !theirBye)
        << "BYE from us " << ourBye << ", from baresip " << theirBye;
    const std::string log = baresip.Log();
    EXPECT_NE(std::string::npos, log.find(std::string("Set audio encoder: ") + row.baresipFormat))
        << "baresip's encoder is not " << row.baresipFormat;

    // Our tone in baresip's decoded dump, every channel; baresip's tone in what we played.
    std::string error;
    const std::vector<ToneMeasure> there = MeasureWavMiddle(baresip.DecodedDump(), &error);
    ASSERT_EQ(size_t(row.channels), there.size()) << error;
    for (const ToneMeasure& m : there) {
        EXPECT_NEAR(kSentHz, m.hz, kHzTolerance) << "our tone in baresip's dump";
        EXPECT_NEAR(kSentDbfs, m.dbfs, kDbTolerance) << "our tone in baresip's dump";
    }
    const std::vector<ToneMeasure> here = MeasureSoundStretch(app.PlayedWav(), 1.5, 0.5, &error);
    ASSERT_FALSE(here.empty()) << error;
    for (const ToneMeasure& m : here) {
        EXPECT_NEAR(kPeerHz, m.hz, kHzTolerance) << "baresip's tone in what we played";
        EXPECT_NEAR(kPeerDbfs, m.dbfs, kDbTolerance)
            << "baresip's tone in what we played; its level every 250 ms:"
            << Envelope(app.PlayedWav());
    }
    std::printf(
        "our tone at baresip: %.2f Hz %.2f dBFS; baresip's tone played: %.2f Hz %.2f dBFS\n",
        there[0].hz,
        there[0].dbfs,
        here[0].hz,
        here[0].dbfs);

    if (row.updateCheckAndStrangers) {
        // No dropout of the played tone while the stranger sent: no 10 ms block 3 dB below the
        // level, but for the blocks of latency control's own dummies when it filled its buffer
        // in that window (a 20 ms packet touches three blocks at most). The stranger's datagrams
        // were refused, and nothing but those dummies was concealed.
        EXPECT_GT(duringStrangers.rejected, 0) << "the stranger's datagrams did not arrive";
        EXPECT_EQ(duringStrangers.dummies, duringStrangers.concealed);
        WavData wav;
        ASSERT_TRUE(ReadWav(app.PlayedWav(), &wav, &error)) << error;
        const WavStretch stretch = StretchBetweenSizes(app.PlayedWav(), sizeBefore, sizeAfter);
        EXPECT_GE(stretch.to - stretch.from, size_t(wav.rate)) << "the stranger's window";
        const std::vector<int> below = BlocksBelowLevel(wav, stretch, here[0].dbfs, 3.0);
        std::string at;
        for (int ms : below)
            at += " " + std::to_string(ms) + " ms";
        EXPECT_LE(int64_t(below.size()), 3 * duringStrangers.dummies)
            << below.size() << " blocks 3 dB below the level at" << at << "; "
            << duringStrangers.dummies << " dummies";
    }
    if (row.updateCheckAndStrangers) {
        // Still the one request of the start-up.
        int requests = 0;
        for (const std::string& l : web.AccessLog())
            requests += l.find("OrvacastVK_Linux_versions.txt") != std::string::npos ? 1 : 0;
        EXPECT_EQ(1, requests);
    }
    // No box but the download's confirmation: nothing failed on the way.
    EXPECT_TRUE(std::none_of(app.boxes.begin(), app.boxes.end(), [](const QString& b) {
        return !b.contains(QStringLiteral("Phone book loaded succesfully"));
    })) << qPrintable(app.boxes.join('\n'));
}

INSTANTIATE_TEST_SUITE_P(Table,
                         AcceptanceCall,
                         testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<CallRow>& i) {
                             return std::string(i.param.name);
                         });

}  // namespace

}  // namespace acceptance_call_e2e_test
