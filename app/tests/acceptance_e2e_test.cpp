// The program through its own windows against real peers on loopback (acceptance_support.h):
// a stream station typed into the station editor streams to icecast2 until the server goes.
#include <cstring>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <QImage>
#include <QMessageBox>
#include <QTest>

#include "acceptance_support.h"
#include "acceptance_widgets.h"
#include "addstation.h"
#include "clivelib.h"
#include "icecast_peer.h"
#include "levelmeter.h"
#include "livewindow.h"
#include "peer_runner.h"
#include "scratch_home.h"
#include "screenshot_util.h"
#include "tone.h"
#include "ui_livewindow.h"
#include "windowhelpers.h"

namespace acceptance_e2e_test {

namespace {

const std::string kPeers = E2E_PEERS_DIR;

// The main window with what is above it into the screenshot folder; checked for content.
void ScreenshotWith(MainWindow* w, QWidget* above, const QString& name)
{
    QDir().mkpath(AcceptanceApp::ScreenshotsDir());
    const QString file = SaveScreenArea(w,
                                        w->frameGeometry().united(above->frameGeometry()),
                                        AcceptanceApp::ScreenshotsDir() + QLatin1Char('/') + name);
    EXPECT_TRUE(HasContent(QImage(file))) << file.toStdString();
}

// ---- a stream station made in the editor

TEST(Acceptance, IcecastStationStreamsAndReportsTheServerGone)
{
    for (const char* program : {"icecast2", "ffmpeg"})
        ASSERT_TRUE(RequirePeer(program));
    ScratchDir dir("acceptance-stream");
    ASSERT_TRUE(dir.ok()) << dir.error;
    // icecast2 drops to its own user: it passes through the scratch home to its folder.
    for (const QString& folder : {ScratchRoot(), ScratchRoot() + QStringLiteral("/tmp")})
        ASSERT_EQ(0, chmod(folder.toLocal8Bit().constData(), 0711)) << folder.toStdString();
    IcecastPeer ice(dir, kPeers + "/icecast.xml.in");
    ASSERT_TRUE(ice.Start()) << ice.error;
    AcceptanceApp app(dir);
    ASSERT_TRUE(app.Start()) << app.Failure().toStdString();
    MainWindow* w = app.Window();
    EXPECT_EQ(QSize(320, 480), w->size());

    // Select a station → "+" → the editor: an Icecast station with its mount and password, MP2
    // at 256 kbit/s.
    choosestation* book = AcceptanceOpenPhonebook(app);
    ASSERT_NE(nullptr, book);
    AcceptanceClick(book, "AddNew");
    addstation* editor = w->stationEditor;
    ASSERT_TRUE(editor != nullptr && editor->isVisible());
    const QString name = QStringLiteral("Stream studio");
    AcceptanceType(editor, "Name", name);
    AcceptanceChoose(editor, "Protocol", QStringLiteral("Icecast"));
    AcceptanceType(editor, "Server", QStringLiteral("127.0.0.1:%1").arg(ice.http));
    AcceptanceType(editor, "Mount", QStringLiteral("/live.mp2"));
    AcceptanceType(editor, "Password", QStringLiteral("sourcepw"));
    AcceptanceChoose(editor, "Format", QStringLiteral("MP2"));
    AcceptanceChoose(editor, "Samplerate", QStringLiteral("48000"));
    AcceptanceChoose(editor, "channels", QStringLiteral("Stereo"));
    AcceptanceChoose(editor, "Bitrate", QStringLiteral("256000"));
    if (auto* useDefault = AcceptanceChild<QAbstractButton>(editor, "UseDefaultUser");
        useDefault != nullptr && useDefault->isChecked())
        QTest::mouseClick(useDefault, Qt::LeftButton);
    AcceptanceType(editor, "User", QString());  // "source"
    AcceptanceClick(editor, "OK");
    ASSERT_TRUE(app.WaitUntil([editor] { return !editor->isVisible(); }, "the editor's OK"));
    AcceptanceClickStation(book, name);
    AcceptanceClick(book, "done");
    ASSERT_TRUE(app.WaitUntil([book] { return !book->isVisible(); }, "Done"));
    ASSERT_EQ(kProtocolIcecast, liveLib->currentProfile.protocol);
    ASSERT_EQ(256000, liveLib->currentProfile.bitrate);
    EXPECT_EQ(name, app.Live()->ui->Station->text());

    // The microphone button puts it on air: the mount is listed with Layer II's type.
    Ui::LiveWindow* live = app.Live()->ui;
    const std::string listed =
        "\"listenurl\":\"http://127.0.0.1:" + std::to_string(ice.http) + "/live.mp2\"";
    const auto status = [&ice] { return HttpGet(ice.http, "/status-json.xsl"); };
    QTest::mouseClick(live->MicButton, Qt::LeftButton);
    ASSERT_TRUE(app.WaitUntil([&] { return status().find(listed) != std::string::npos; },
                              "the mount listed",
                              [] { return int64_t(liveLib->callState.load()); }))
        << status() << app.Failure().toStdString();
    EXPECT_NE(std::string::npos, status().find("\"server_type\":\"audio/mpeg\"")) << status();
    EXPECT_TRUE(live->MicButton->isChecked());
    EXPECT_TRUE(live->ConnectButton->isChecked());
    auto* meter = AcceptanceChild<LevelMeter>(w->liveWindow, "_LevelMeter");
    ASSERT_NE(nullptr, meter);
    EXPECT_TRUE(
        app.WaitUntil([meter] { return meter->OutGroup().litSegments[0] > 0; }, "the OUT meter"));

    // A listener decodes the stream: our 1000 Hz.
    const std::string raw = dir.File("listener.raw");
    PeerRunner listener("ffmpeg", dir.File("listener.log"));
    ASSERT_TRUE(listener.Start({"ffmpeg",
                                "-v",
                                "error",
                                "-nostdin",
                                "-y",
                                "-i",
                                "http://127.0.0.1:" + std::to_string(ice.http) + "/live.mp2",
                                "-t",
                                "2.5",
                                "-f",
                                "s16le",
                                "-ac",
                                "2",
                                "-ar",
                                "48000",
                                raw}))
        << listener.error;
    // It runs while it receives: the file grows.
    ASSERT_TRUE(app.WaitUntil([&listener] { return !listener.Running(); },
                              "the listener's end",
                              [&raw] { return FileSize(raw); }))
        << listener.Log();
    EXPECT_EQ(0, listener.exitStatus()) << listener.Log();
    {
        const std::string bytes = ReadText(raw);
        std::vector<int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        ASSERT_GE(samples.size(), size_t(2 * 48000 * 2.4)) << listener.Log();
        samples.erase(samples.begin(), samples.begin() + 2 * 24000);  // the decoder's start
        const std::vector<ToneMeasure> m = MeasureTone(samples, 2, 48000);
        ASSERT_EQ(2u, m.size());
        EXPECT_NEAR(1000.0, m[0].hz, 2.0);
        EXPECT_NEAR(1000.0, m[1].hz, 2.0);
    }
    EXPECT_TRUE(app.boxes.isEmpty()) << app.Failure().toStdString();

    // The server goes: one critical box with the whole failure, the window off. The box is put
    // beside the main window for the picture, then answered as every box is.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    const MessageBoxHook answer = SetMessageBoxHook(MessageBoxHook());
    SetMessageBoxHook([&](QMessageBox* box) {
        icon = box->icon();
        box->adjustSize();
        box->move(w->frameGeometry().topRight() + QPoint(8, 60));
        box->show();
        ScreenshotWith(w, box, QStringLiteral("acceptance-stream-failed.png"));
        box->hide();
        return answer(box);
    });
    ASSERT_TRUE(ice.Stop()) << ice.runner.error;
    ASSERT_TRUE(app.WaitUntil([&app] { return !app.boxes.isEmpty(); }, "the failure's box"));
    EXPECT_EQ(QMessageBox::Critical, icon);
    const std::regex whole("Connect error: The stream to Stream studio ended: "
                           "(the server closed the connection|the server stopped taking the "
                           "stream)\\.\nError nr:-[0-9]+");
    EXPECT_TRUE(std::regex_match(app.boxes[0].toStdString(), whole)) << app.Failure().toStdString();
    EXPECT_FALSE(live->MicButton->isChecked());
    EXPECT_FALSE(live->ConnectButton->isChecked());
    EXPECT_EQ(QStringLiteral("QPushButton{border-image: url(:/MicButtonOff);}"),
              live->MicButton->styleSheet());
    EXPECT_EQ(nullptr, liveLib->engineHandle.load());
    EXPECT_EQ(kStateIdle, liveLib->callState.load());
    EXPECT_TRUE(app.WaitUntil([meter] { return meter->OutGroup().litSegments[0] == 0; },
                              "the OUT meter dark"))
        << meter->OutGroup().litSegments[0];
    EXPECT_EQ(1, app.boxes.size()) << app.Failure().toStdString();  // one box for one failure
}

}  // namespace

}  // namespace acceptance_e2e_test
