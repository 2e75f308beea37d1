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
#include "levelmeter.h"
#include "livewindow.h"
#include "mainwindow.h"
#include "nginx_peer.h"
#include "profile_csv.h"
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
// the end, and keeps two seconds.
constexpr int kStreamMs = 4000;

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

// The played file's stretch of sound, without 1.5 s at its start and 0.5 s at its end.
std::vector<ToneMeasure> MeasurePlayed(const std::string& path, std::string* error)
{
    WavData wav;
    if (!ReadWav(path, &wav, error))
        return {};
    const size_t ch = size_t(std::max(1, wav.channels));
    size_t first = wav.Frames(), last = 0;
    for (size_t f = 0; f < wav.Frames(); ++f)
        if (std::fabs(wav.samples[f * ch]) > 1e-4) {
            first = std::min(first, f);
            last = f;
        }
    const size_t head = size_t(wav.rate) * 3 / 2, tail = size_t(wav.rate) / 2;
    if (first >= last || last - first < head + tail + size_t(wav.rate)) {
        *error = path + ": sound in frames " + std::to_string(first) + " to " +
                 std::to_string(last) + " of " + std::to_string(wav.Frames());
        return {};
    }
    const std::vector<double> middle(wav.samples.begin() + long((first + head) * ch),
                                     wav.samples.begin() + long((last - tail) * ch));
    return MeasureTone(middle, wav.channels, wav.rate);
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
    ASSERT_TRUE(
        app.WaitUntil([&] { return streaming.elapsed() >= kStreamMs / 2; }, "audio", received));

    std::atomic<bool> strangersDone{false};
    std::thread strangers;
    int64_t sizeBefore = 0, sizeAfter = 0;
    if (row.updateCheckAndStrangers) {
        const MediaLine media = OurMediaLine(baresip);
        ASSERT_NE(0, media.port) << baresip.Log();
        sizeBefore = FileSize(app.PlayedWav());
        strangers = std::thread(SendStrangers, uint16_t(media.port), media.pt, &strangersDone);
        ASSERT_TRUE(app.WaitUntil([&] { return strangersDone.load(); }, "the stranger", received));
        strangers.join();
        sizeAfter = FileSize(app.PlayedWav());
        EXPECT_EQ(kStateConnected, liveLib->callState.load()) << "the call did not continue";
    }
    ASSERT_TRUE(app.WaitUntil([&] { return streaming.elapsed() >= kStreamMs; }, "audio", received));

    const Ui::LiveWindow* ui = live->ui;
    EXPECT_EQ(QStringLiteral("QPushButton{border-image: url(:/MicButtonOn);}"),
              ui->MicButton->styleSheet());
    EXPECT_EQ(QStringLiteral("QPushButton{border-image: url(:/LEDGreen);}"),
              ui->_LED->styleSheet());
    EXPECT_TRUE(ui->connectTime->isVisible());
    EXPECT_NE(firstTime, ui->connectTime->text()) << "the time does not count";
    const auto* meter = static_cast<LevelMeter*>(ui->_LevelMeter);
    EXPECT_GT(meter->OutGroup().litSegments[0], 20) << "the sent meter";
    EXPECT_GT(meter->InGroup().litSegments[0], 20) << "the received meter";
    EXPECT_TRUE(app.Shot(QStringLiteral("acceptance-call-%1.png").arg(QLatin1String(row.name))));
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
    app.Stop();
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
    const std::vector<ToneMeasure> here = MeasurePlayed(app.PlayedWav(), &error);
    ASSERT_FALSE(here.empty()) << error;
    for (const ToneMeasure& m : here) {
        EXPECT_NEAR(kPeerHz, m.hz, kHzTolerance) << "baresip's tone in what we played";
        EXPECT_NEAR(kPeerDbfs, m.dbfs, kDbTolerance) << "baresip's tone in what we played";
    }
    std::printf(
        "our tone at baresip: %.2f Hz %.2f dBFS; baresip's tone played: %.2f Hz %.2f dBFS\n",
        there[0].hz,
        there[0].dbfs,
        here[0].hz,
        here[0].dbfs);

    if (row.updateCheckAndStrangers) {
        // No dropout of the played tone while the stranger sent.
        WavData wav;
        ASSERT_TRUE(ReadWav(app.PlayedWav(), &wav, &error)) << error;
        const WavStretch stretch = StretchBetweenSizes(app.PlayedWav(), sizeBefore, sizeAfter);
        EXPECT_GE(stretch.to - stretch.from, size_t(wav.rate)) << "the stranger's window";
        const std::vector<int> below = BlocksBelowLevel(wav, stretch, here[0].dbfs, 3.0);
        std::string at;
        for (int ms : below)
            at += " " + std::to_string(ms) + " ms";
        EXPECT_TRUE(below.empty()) << below.size() << " blocks 3 dB below the level at" << at;
    }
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
