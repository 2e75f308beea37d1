// The program through its own windows against real peers on loopback (acceptance_support.h):
// a stream station typed into the station editor streams to icecast2 until the server goes; a
// call to baresip is recorded while a play list plays into it; the audio I/O dialog's choice of a
// JACK server carries the next call.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QSettings>
#include <QTest>

#include "acceptance_support.h"
#include "acceptance_widgets.h"
#include "addstation.h"
#include "backends/asio/asiolayer.h"
#include "baresip_peer.h"
#include "chooseaudioio.h"
#include "choosename.h"
#include "clivelib.h"
#include "icecast_peer.h"
#include "jack_support.h"
#include "levelmeter.h"
#include "livewindow.h"
#include "matrixselection.h"
#include "peer_runner.h"
#include "playlistfile.h"
#include "recordfile.h"
#include "scratch_home.h"
#include "screenshot_util.h"
#include "tone.h"
#include "ui_chooseaudioio.h"
#include "ui_livewindow.h"
#include "wavfile.h"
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
        << status() << app.Failure().toStdString() << "\nicecast2 running: " << ice.runner.Running()
        << "\n"
        << ReadText(dir.File("icelog/access.log"));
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

// ---- recording and playback during a call

// Station editor: a SIP station calling server in G.722, selected, the phonebook window done.
void AddSipStation(AcceptanceApp& app, const QString& name, const std::string& server)
{
    choosestation* book = AcceptanceOpenPhonebook(app);
    ASSERT_NE(nullptr, book);
    AcceptanceClick(book, "AddNew");
    addstation* editor = app.Window()->stationEditor;
    ASSERT_TRUE(editor != nullptr && editor->isVisible());
    AcceptanceType(editor, "Name", name);
    AcceptanceChoose(editor, "Protocol", QStringLiteral("SIP"));
    AcceptanceType(editor, "Server", QString::fromStdString(server));
    AcceptanceChoose(editor, "Format", QStringLiteral("G722"));
    AcceptanceClick(editor, "OK");
    ASSERT_TRUE(app.WaitUntil([editor] { return !editor->isVisible(); }, "the editor's OK"));
    AcceptanceClickStation(book, name);
    AcceptanceClick(book, "done");
    ASSERT_TRUE(app.WaitUntil([book] { return !book->isVisible(); }, "Done"));
    ASSERT_EQ(kCodecG722, liveLib->currentProfile.codec);
}

// The amplitude of the sine of frequency hz in frames [from, to) of a channel (Goertzel over a
// Hann window, so that a tone a few hundred hertz away adds next to nothing).
double ToneAmplitude(const WavData& w, int channel, size_t from, size_t to, double hz)
{
    const double k = 2 * std::cos(2 * M_PI * hz / w.rate);
    double s1 = 0, s2 = 0, sum = 0;
    for (size_t i = from; i < to; ++i) {
        const double window = 0.5 - 0.5 * std::cos(2 * M_PI * double(i - from) / double(to - from));
        const double x = w.samples[i * size_t(w.channels) + size_t(channel)] * window;
        const double s = x + k * s1 - s2;
        s2 = s1;
        s1 = s;
        sum += window;
    }
    const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
    return sum > 0 ? 2 * std::sqrt(std::max(0.0, power)) / sum : 0;
}

// The stretches [start, end) in seconds in which channel 0 holds hz at an amplitude of at least
// 0.05 (-26 dBFS), found in 20 ms windows every 10 ms; a stretch runs from the first window's
// centre to the last one's, plus one step. A dropout of up to 40 ms (two packets concealed, the
// allowance of the measured calls), 60 ms of windows with the windows' own length, does not split
// a stretch; one shorter than 100 ms is no stretch but the splash of another tone's start or end.
std::vector<std::pair<double, double>> ToneStretches(const WavData& w, double hz)
{
    std::vector<std::pair<double, double>> stretches;
    const size_t step = size_t(w.rate) / 100;
    const size_t window = 2 * step;
    const double gap = 0.06;
    for (size_t f = 0; step > 0 && f + window <= w.Frames(); f += step) {
        if (ToneAmplitude(w, 0, f, f + window, hz) < 0.05)
            continue;
        const double centre = double(f + step) / w.rate;
        if (stretches.empty() || centre > stretches.back().second + gap)
            stretches.push_back({centre, centre});
        stretches.back().second = centre + double(step) / w.rate;
    }
    stretches.erase(std::remove_if(stretches.begin(),
                                   stretches.end(),
                                   [](const auto& s) { return s.second - s.first < 0.1; }),
                    stretches.end());
    return stretches;
}

// "[start, end) ..." in seconds, for a failure's message.
std::string Describe(const std::vector<std::pair<double, double>>& stretches)
{
    std::string text;
    for (const auto& [from, to] : stretches)
        text += "[" + std::to_string(from) + ", " + std::to_string(to) + ") ";
    return text;
}

// soxi's figure for a file (-D seconds, -c channels, -r rate), or -1.
double Soxi(const ScratchDir& dir, const char* option, const QString& file)
{
    std::string log;
    if (!RunToExit(dir, {"soxi", option, file.toStdString()}, &log, 30000))
        return -1;
    return std::atof(log.c_str());
}

// sox's rough frequency of one channel (1 or 2), or -1.
double SoxFrequency(const ScratchDir& dir, const QString& file, int channel)
{
    std::string log;
    RunToExit(dir,
              {"sox", file.toStdString(), "-n", "remix", std::to_string(channel), "stat"},
              &log,
              30000);
    const size_t at = log.find("Rough   frequency:");
    return at == std::string::npos ? -1 : std::atof(log.c_str() + at + 18);
}

TEST(Acceptance, RecordAndPlayIntoACall)
{
    for (const char* program : {"baresip", "sox", "soxi"})
        ASSERT_TRUE(RequirePeer(program));
    ScratchDir dir("acceptance-record");
    ASSERT_TRUE(dir.ok()) << dir.error;
    BaresipPeer callee(dir, "callee", kPeers + "/baresip/config.in");
    callee.toneHz = 700;
    callee.accountParams = ";answermode=auto";
    ASSERT_TRUE(callee.Start()) << callee.error;

    // The play list: 1500 Hz at 44.1 kHz, then 2000 Hz at 48 kHz, 1.5 s each.
    const double kEntrySeconds = 1.5;
    const struct {
        int rate;
        double hz;
    } entries[2] = {{44100, 1500}, {48000, 2000}};
    PlaylistItem items[2];
    for (int i = 0; i < 2; ++i) {
        const std::string path = dir.File("entry" + std::to_string(i) + ".wav");
        std::string log;
        ASSERT_TRUE(RunToExit(dir,
                              {"sox",
                               "-n",
                               "-r",
                               std::to_string(entries[i].rate),
                               "-c",
                               "1",
                               "-b",
                               "16",
                               path,
                               "synth",
                               std::to_string(kEntrySeconds),
                               "sine",
                               std::to_string(int(entries[i].hz)),
                               "vol",
                               "0.5"},
                              &log))
            << log;
        ClearPlaylistItem(&items[i]);
        ASSERT_TRUE(SetPlaylistItemPath(&items[i], path.c_str()));
    }
    const QString list = QString::fromStdString(dir.File("takes.opl"));
    {
        PlaylistFile file;
        ASSERT_TRUE(file.Create(list, 2, items)) << file.error().toStdString();
    }
    for (PlaylistItem& item : items)
        FreePlaylistItem(&item);

    AcceptanceApp app(dir);
    ASSERT_TRUE(app.Start()) << app.Failure().toStdString();
    const auto device = [&app] { return FileSize(app.PlayedWav()); };  // grows while it runs
    AddSipStation(app, QStringLiteral("Record studio"), "callee@" + callee.Address());
    // Options → Recording: sent left, received right.
    Options* o = AcceptanceOpenOptions(app, "tab_Recording");
    AcceptanceChoose(
        o, "comboRecord", QStringLiteral("Microphone and Return stream as separate channels"));
    AcceptanceOptionsOk(app, o);
    ASSERT_EQ(4, liveLib->recordMode);

    Ui::LiveWindow* live = app.Live()->ui;
    QTest::mouseClick(live->MicButton, Qt::LeftButton);
    ASSERT_TRUE(app.WaitUntil([] { return liveLib->callState.load() == kStateConnected; },
                              "the call",
                              [] { return int64_t(liveLib->callState.load()); }))
        << app.Failure().toStdString() << callee.Log();
    // baresip's tone arrives before the take begins.
    ASSERT_TRUE(app.WaitUntil([] { return liveLib->transportCounters.received.load() >= 25; },
                              "baresip's audio",
                              device));

    // The recordings' name, then the take: the record button on, the play list chosen and
    // played entry by entry, off.
    QTest::mouseClick(live->RecordFile, Qt::LeftButton);
    ChooseName* naming = app.Live()->recordNameDialog;
    ASSERT_TRUE(naming != nullptr && naming->isVisible());
    AcceptanceType(naming, "name", QStringLiteral("Take"));
    AcceptanceClick(naming, "OK");
    ASSERT_TRUE(app.WaitUntil([] { return liveLib->recordFile.load() != nullptr; }, "the name"));
    const QString first = liveLib->recordFile.load()->FileName();
    QTest::mouseClick(live->RecordButton, Qt::LeftButton);
    ASSERT_TRUE(live->RecordButton->isChecked()) << app.Failure().toStdString();
    // The take's length in the device's time: what it played meanwhile (the device captures and
    // plays at one pace, whatever the load).
    const int64_t playedAtOn = FileSize(app.PlayedWav());
    app.openAnswers << list;
    QTest::mouseClick(live->PlayFile, Qt::LeftButton);
    ASSERT_EQ(list, liveLib->playFilePath) << app.Failure().toStdString();
    for (int entry = 0; entry < 2; ++entry) {
        SCOPED_TRACE(entry);
        ASSERT_EQ(entry, liveLib->playItem);
        QTest::mouseClick(live->PlayButton, Qt::LeftButton);
        ASSERT_TRUE(live->PlayButton->isChecked()) << app.Failure().toStdString();
        ASSERT_TRUE(app.WaitUntil(
            [live] { return !live->PlayButton->isChecked(); }, "the entry's end", device));
    }
    QTest::mouseClick(live->RecordButton, Qt::LeftButton);
    const int64_t playedAtOff = FileSize(app.PlayedWav());
    ASSERT_FALSE(live->RecordButton->isChecked());
    ASSERT_TRUE(QFileInfo::exists(first)) << first.toStdString();

    // A second take in the same call goes to the next name; it lasts long enough to be kept.
    ASSERT_NE(nullptr, liveLib->recordFile.load());
    const QString second = liveLib->recordFile.load()->FileName();
    EXPECT_NE(first, second);
    QTest::mouseClick(live->RecordButton, Qt::LeftButton);
    ASSERT_TRUE(live->RecordButton->isChecked());
    const int rate = liveLib->recordRate.load();
    ASSERT_TRUE(app.WaitUntil([rate] { return liveLib->recordSamples.load() > rate * 2.3; },
                              "the second take",
                              [] { return liveLib->recordSamples.load(); }))
        << app.Failure().toStdString() << "\ncall state " << liveLib->callState.load();
    QTest::mouseClick(live->RecordButton, Qt::LeftButton);
    EXPECT_TRUE(QFileInfo::exists(second)) << second.toStdString();
    EXPECT_NE(second, liveLib->recordFile.load()->FileName());

    // Hang up; baresip's dump is complete once it has ended the call.
    QTest::mouseClick(live->MicButton, Qt::LeftButton);
    ASSERT_TRUE(app.WaitUntil([] { return liveLib->callState.load() == kStateIdle; },
                              "the hang-up",
                              [] { return int64_t(liveLib->callState.load()); }));
    ASSERT_TRUE(callee.Stop()) << callee.error;
    EXPECT_TRUE(app.boxes.isEmpty()) << app.Failure().toStdString();

    // baresip heard 1500 Hz, then 2000 Hz, each for the entry's length.
    WavData heard;
    std::string error;
    ASSERT_TRUE(ReadWav(callee.DecodedDump(), &heard, &error)) << error << callee.Log();
    const auto one = ToneStretches(heard, entries[0].hz);
    const auto two = ToneStretches(heard, entries[1].hz);
    ASSERT_EQ(1u, one.size()) << Describe(one);
    ASSERT_EQ(1u, two.size()) << Describe(two);
    EXPECT_NEAR(kEntrySeconds, one[0].second - one[0].first, 0.05);
    EXPECT_NEAR(kEntrySeconds, two[0].second - two[0].first, 0.05);
    // In order. The stretches are found in 20 ms windows a step of 10 ms apart, so two tones
    // that follow without a gap (or across a frame the receiver concealed) share a window at
    // their seam: the first may end up to one window after the second's start.
    EXPECT_LT(one[0].first, two[0].first);
    EXPECT_LE(one[0].second, two[0].first + 0.02);
    std::printf("baresip heard %.0f Hz for %.3f s, then %.0f Hz for %.3f s\n",
                entries[0].hz,
                one[0].second - one[0].first,
                entries[1].hz,
                two[0].second - two[0].first);

    // The first take: two channels at the recording rate, as long as the take; left what we
    // sent (the list's tones), right baresip's tone.
    WavData playedWav;
    ASSERT_TRUE(ReadWav(app.PlayedWav(), &playedWav, &error)) << error;
    const WavStretch take = StretchBetweenSizes(app.PlayedWav(), playedAtOn, playedAtOff);
    const double takeSeconds = double(take.to - take.from) / playedWav.rate;
    EXPECT_EQ(2, Soxi(dir, "-c", first));
    EXPECT_EQ(rate, Soxi(dir, "-r", first));
    const double firstSeconds = Soxi(dir, "-D", first);
    EXPECT_NEAR(takeSeconds, firstSeconds, 0.1);
    std::printf("take %.3f s, recorded %.3f s\n", takeSeconds, firstSeconds);
    EXPECT_NEAR(callee.toneHz, SoxFrequency(dir, first, 2), callee.toneHz * 0.02);
    WavData recorded;
    ASSERT_TRUE(ReadWav(first.toStdString(), &recorded, &error)) << error;
    for (const auto& entry : entries)
        EXPECT_EQ(1u, ToneStretches(recorded, entry.hz).size()) << entry.hz;
    EXPECT_TRUE(ToneStretches(recorded, callee.toneHz).empty());
    // The second take is a file of its own, the first one untouched by it.
    EXPECT_EQ(2, Soxi(dir, "-c", second));
    EXPECT_EQ(firstSeconds, Soxi(dir, "-D", first));
}

// ---- the audio I/O dialog's JACK choice

// Presses the cell (row, column) of a channel matrix.
void PressCell(matrixSelection* matrix, int row, int column)
{
    const QRect r = matrix->visualRect(matrix->model()->index(row, column));
    ASSERT_FALSE(r.isEmpty()) << row << "," << column;
    QTest::mouseClick(matrix->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
}

// The row labels of a matrix (the device channels).
QStringList RowLabels(matrixSelection* matrix)
{
    QStringList rows;
    for (int r = 0; r < matrix->rowCount(); ++r)
        rows << (matrix->verticalHeaderItem(r) != nullptr ? matrix->verticalHeaderItem(r)->text()
                                                          : QString());
    return rows;
}

// The first element of a saved channel array ("Audio/InputMChns"): "<Chn> <Name>".
QString FirstSavedChannel(const char* array)
{
    QSettings s;
    const int n = s.beginReadArray(QLatin1String(array));
    QString first;
    if (n > 0) {
        s.setArrayIndex(0);
        first = s.value(QStringLiteral("Chn")).toString() + QLatin1Char(' ') +
                s.value(QStringLiteral("Name")).toString();
    }
    s.endArray();
    return QString::number(n) + QLatin1String(": ") + first;
}

TEST(Acceptance, JackChosenInTheDialogCarriesACall)
{
    ASSERT_TRUE(RequirePeer("baresip"));
    ScratchDir dir("acceptance-jack");
    ASSERT_TRUE(dir.ok()) << dir.error;
    JackServer jack;
    ASSERT_TRUE(jack.Start(48000, 256, 3));  // three ports a side: a choice of layout and port
    BaresipPeer callee(dir, "callee", kPeers + "/baresip/config.in");
    callee.toneHz = 700;
    callee.accountParams = ";answermode=auto";
    ASSERT_TRUE(callee.Start()) << callee.error;

    // The program as main() starts it, with its ASIO drivers; "AsioDrivers" lists the test's
    // server. No test audio device: the audio goes through JACK.
    AcceptanceApp app(dir);
    qunsetenv("ORVACAST_TEST_AUDIO");
    SetAsioHostLayer(asio::AsioDriverLayer());
    const QString driver = QStringLiteral("JACK studio");
    {
        QSettings s;
        s.beginWriteArray(QStringLiteral("AsioDrivers"));
        s.setArrayIndex(0);
        s.setValue(QStringLiteral("Name"), driver);
        s.setValue(QStringLiteral("Kind"), QStringLiteral("jack"));
        s.setValue(QStringLiteral("Server"), QString::fromStdString(jack.name()));
        s.endArray();
    }
    ASSERT_TRUE(app.Start()) << app.Failure().toStdString();
    AddSipStation(app, QStringLiteral("Jack studio"), "callee@" + callee.Address());

    // Tools → Select audio I/O: ASIO, the driver, the second port of each side.
    app.Window()->ui->actionSelect_audio_I_O->trigger();
    chooseaudioio* dialog = app.Window()->audioIODialog;
    ASSERT_TRUE(dialog != nullptr && dialog->isVisible());
    Ui::chooseaudioio* form = dialog->form;
    const int asio = form->asio->findData(QStringLiteral("ASIO"));
    ASSERT_GE(asio, 0) << "no ASIO entry";
    form->asio->setCurrentIndex(asio);
    const QList<QTreeWidgetItem*> drivers =
        form->asiodevices->findItems(driver, Qt::MatchExactly, 0);
    ASSERT_EQ(1, drivers.size()) << "the JACK server is not offered\n"
                                 << app.Failure().toStdString();
    const QRect at = form->asiodevices->visualItemRect(drivers[0]);
    QTest::mouseClick(form->asiodevices->viewport(), Qt::LeftButton, Qt::NoModifier, at.center());
    ASSERT_TRUE(drivers[0]->isSelected());
    // A G.722 call is mono: the Mono layout on both sides, its one column on the server's
    // third port.
    QStringList chosen;  // input, output
    for (int side = 0; side < 2; ++side) {
        QComboBox* layout = side == 0 ? form->UseInputsModes : form->UseOutputsModes;
        matrixSelection* matrix = side == 0 ? form->InputMatrix : form->OutputMatrix;
        layout->setFocus();
        QTest::keyClick(layout, Qt::Key_Home);
        ASSERT_EQ(0, layout->currentIndex()) << side;
        const QStringList rows = RowLabels(matrix);
        ASSERT_EQ(3, rows.size()) << rows.join(QLatin1Char(',')).toStdString();
        ASSERT_EQ(1, matrix->columnCount()) << side;
        PressCell(matrix, 2, 0);
        EXPECT_TRUE(matrix->IsMarked(2, 0)) << side;
        ASSERT_TRUE(matrix->EachColumnMarkedOnce()) << side;
        chosen << rows[2];
    }
    EXPECT_TRUE(AcceptanceApp::SaveTopLevel(dialog, QStringLiteral("acceptance-audioio-jack.png")));
    ASSERT_TRUE(form->OK->isEnabled());
    QTest::mouseClick(form->OK, Qt::LeftButton);
    ASSERT_TRUE(app.WaitUntil([dialog] { return !dialog->isVisible(); }, "the dialog's OK"));
    // The "Audio/" keys read back as chosen.
    {
        QSettings s;
        EXPECT_EQ(QStringLiteral("ASIO"), s.value(QStringLiteral("Audio/Interface")).toString());
        EXPECT_EQ(driver, s.value(QStringLiteral("Audio/Input")).toString());
        EXPECT_EQ(driver, s.value(QStringLiteral("Audio/Output")).toString());
    }
    EXPECT_EQ(QStringLiteral("1: 2 ") + chosen[0], FirstSavedChannel("Audio/InputMChns"));
    EXPECT_EQ(QStringLiteral("1: 2 ") + chosen[1], FirstSavedChannel("Audio/OutputMChns"));

    // The call: the probe plays 1000 Hz into the driver's input and records its output.
    Ui::LiveWindow* live = app.Live()->ui;
    QTest::mouseClick(live->MicButton, Qt::LeftButton);
    ASSERT_TRUE(app.WaitUntil([] { return liveLib->callState.load() == kStateConnected; },
                              "the call",
                              [] { return int64_t(liveLib->callState.load()); }))
        << app.Failure().toStdString() << callee.Log();
    JackProbeClient probe;
    ASSERT_TRUE(probe.Open(jack.name(), 1));
    probe.values[0] = 0.1f;  // -20 dBFS
    probe.hz[0] = 1000;
    ASSERT_TRUE(probe.ConnectDriver(1, 1));
    // Once baresip's tone comes back, a second and a half of it; then a call long enough for
    // baresip's measured middle.
    probe.Rewind();
    const auto recorded = [&probe] { return int64_t(probe.Recorded()); };
    ASSERT_TRUE(app.WaitUntil(
        [&probe] { return probe.Recorded() >= size_t(3.5 * probe.rate_); }, "the probe", recorded));
    std::vector<double> back(probe.Record(0).begin() + long(2 * probe.rate_),
                             probe.Record(0).begin() + long(3.5 * probe.rate_));
    const std::vector<ToneMeasure> heardByProbe = MeasureTone(back, 1, int(probe.rate_));
    QTest::mouseClick(live->MicButton, Qt::LeftButton);
    ASSERT_TRUE(app.WaitUntil([] { return liveLib->callState.load() == kStateIdle; },
                              "the hang-up",
                              [] { return int64_t(liveLib->callState.load()); }));
    probe.Close();
    ASSERT_TRUE(callee.Stop()) << callee.error;
    EXPECT_TRUE(app.boxes.isEmpty()) << app.Failure().toStdString();
    ASSERT_EQ(1u, heardByProbe.size());
    EXPECT_NEAR(callee.toneHz, heardByProbe[0].hz, 2.0);
    std::string error;
    const std::vector<ToneMeasure> heardByBaresip = MeasureWavMiddle(callee.DecodedDump(), &error);
    ASSERT_FALSE(heardByBaresip.empty()) << error;
    EXPECT_NEAR(1000.0, heardByBaresip[0].hz, 2.0);
    std::printf("probe heard %.2f Hz at %.2f dBFS, baresip %.2f Hz at %.2f dBFS\n",
                heardByProbe[0].hz,
                heardByProbe[0].dbfs,
                heardByBaresip[0].hz,
                heardByBaresip[0].dbfs);
    app.Stop();
    SetAsioHostLayer(nullptr);
    EXPECT_TRUE(jack.Stop());
}

}  // namespace

}  // namespace acceptance_e2e_test
