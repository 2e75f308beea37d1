// Recording a call in each record mode, checked with sox and soxi: the test device is the
// microphone (440 Hz) and ffmpeg sends 1000 Hz as L16 RTP (44.1 kHz stereo) to the host, which listens on a free
// port (plain RTP). Each recording lasts a little over two seconds, so that it is kept. Also a
// playlist played entry by entry into the call, received by ffmpeg.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSettings>

#include "appcore.h"
#include "backends/null/nullaudio.h"
#include "clivelib.h"
#include "free_port.h"
#include "peer_runner.h"
#include "playlistfile.h"
#include "publisher.h"
#include "recordfile.h"
#include "stationprofile.h"
#include "tone.h"

namespace record_play_e2e_test {

namespace {

// The power of one frequency in a channel (Goertzel), relative to the channel's whole power.
double Share(const WavData& w, int channel, double hz)
{
    const double k = 2 * std::cos(2 * M_PI * hz / w.rate);
    double s1 = 0, s2 = 0, total = 0;
    const size_t n = w.Frames();
    for (size_t i = 0; i < n; ++i) {
        const double x = w.samples[i * size_t(w.channels) + size_t(channel)];
        const double s = x + k * s1 - s2;
        s2 = s1;
        s1 = s;
        total += x * x;
    }
    const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
    return total > 0 ? 2 * power / (double(n) * total) : 0;
}

// soxi's figure for a file (-D seconds, -c channels), or -1.
double Soxi(const ScratchDir& dir, const char* option, const QString& file)
{
    std::string log;
    if (!RunToExit(dir, {"soxi", option, QFile::encodeName(file).toStdString()}, &log, 30000))
        return -1;
    return std::atof(log.c_str());
}

// sox's rough frequency of one channel.
double SoxFrequency(const ScratchDir& dir, const QString& file, int channel)
{
    std::string log;
    RunToExit(dir,
              {"sox",
               QFile::encodeName(file).toStdString(),
               "-n",
               "remix",
               std::to_string(channel),
               "stat"},
              &log,
              30000);
    const size_t at = log.find("Rough   frequency:");
    return at == std::string::npos ? -1 : std::atof(log.c_str() + at + 18);
}

struct ModeRow {
    const char* name;
    int mode;
    int files;               // 2: ".out" and ".in"
    double leftHz, rightHz;  // the tone of each channel of the first file; 0: both tones
};

const ModeRow kModes[] = {
    {"Microphone", 0, 1, 440, 440},
    {"Mix", 1, 1, 0, 0},
    {"Received", 2, 1, 1000, 1000},
    {"SentLeftReceivedRight", 4, 1, 440, 1000},
    {"TwoFiles", 5, 2, 440, 440},
};

class RecordModesE2e : public testing::TestWithParam<ModeRow> {};

TEST_P(RecordModesE2e, EachTapRecordsItsSignal)
{
    const ModeRow& row = GetParam();
    ASSERT_TRUE(RequirePeer("ffmpeg"));
    ASSERT_TRUE(RequirePeer("sox"));
    ASSERT_TRUE(RequirePeer("soxi"));
    ScratchDir dir("record-modes");
    ASSERT_TRUE(dir.ok()) << dir.error;
    const uint16_t port = PickFreePortRange(SOCK_DGRAM, 4);
    ScopedSettingsStore store;
    SettingsStore->setValue(QStringLiteral("Options/RecordNrBits"), 16);
    CLiveLib lib;
    NullAudioConfig audio;  // its own thread, paced in real time
    for (double& hz : audio.hz)
        hz = 440;
    lib.UseTestAudio(&audio);
    lib.bindAddress4 = QHostAddress(QStringLiteral("127.0.0.1"));
    lib.autoLoadRecording = false;
    StationProfile p;
    ClearStationProfile(&p, 0);
    CopyBoundedString(p.name, "Studio");
    CopyBoundedString(p.server, (":" + std::to_string(port)).c_str());
    p.protocol = kProtocolRtp;
    p.codec = kCodecL16;
    p.channels = 2;
    p.sampleRate = 48000;
    p.bitrate = 1536000;
    lib.SetRecordMode(row.mode);
    lib.NewProfile(&p);
    lib.MicOnOff(true);
    ASSERT_EQ(QString(), lib.Connect(true));

    PeerRunner f("ffmpeg", dir.File("ffmpeg.log"));
    ASSERT_TRUE(f.Start({"ffmpeg",
                         "-hide_banner",
                         "-nostdin",
                         "-re",
                         "-f",
                         "lavfi",
                         "-i",
                         "sine=frequency=1000:sample_rate=44100:duration=30",
                         "-ac",
                         "2",
                         "-c:a",
                         "pcm_s16be",
                         "-f",
                         "rtp",
                         "rtp://127.0.0.1:" + std::to_string(port)}))
        << f.error;
    // Wait until the stream decodes, on progress of the poll (the 100 ms tick of the window).
    for (int polls = 0; !lib.decodeSeen.load() && f.Running(); ++polls) {
        lib.PollEngine();
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(lib.decodeSeen.load()) << "ffmpeg's stream never decoded";
    lib.micLive = true;

    const QString folder = QString::fromStdString(dir.File("rec"));
    ASSERT_EQ(0, lib.SetRecordFile(folder, QStringLiteral("Take"), -1, QStringLiteral("%b_%n")));
    const QString out = lib.recordFile.load()->FileName();
    const QString in =
        lib.recordFileIn.load() != nullptr ? lib.recordFileIn.load()->FileName() : QString();
    ASSERT_EQ(0, lib.StartStopRecording(true));
    // The record timer's work, until the taps have counted 2.5 s (progress, not time).
    while (lib.recordSamples.load() < 120000 && f.Running()) {
        lib.myrecordTimer();
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const int64_t counted = lib.recordSamples.load();
    ASSERT_EQ(0, lib.StartStopRecording(false));
    lib.Connect(false);
    lib.MicOnOff(false);
    f.Stop();
    ASSERT_GE(counted, 120000);

    const QStringList files = {out, in};
    for (int i = 0; i < row.files; ++i) {
        SCOPED_TRACE(files[i].toStdString());
        ASSERT_TRUE(QFile::exists(files[i]));
        // soxi's length against the frames the taps counted, within one device block (10 ms)
        // and the last tick's hand-over.
        EXPECT_NEAR(double(counted) / 48000, Soxi(dir, "-D", files[i]), 0.03);
        WavData w;
        std::string error;
        ASSERT_TRUE(ReadWav(files[i].toStdString(), &w, &error)) << error;
        const double hz[2] = {i == 1 ? 1000 : row.leftHz, i == 1 ? 1000 : row.rightHz};
        for (int c = 0; c < std::min(2, w.channels); ++c) {
            SCOPED_TRACE(c);
            if (hz[c] > 0) {
                EXPECT_NEAR(hz[c], SoxFrequency(dir, files[i], c + 1), hz[c] * 0.02);
            } else {
                // The mix holds both tones.
                EXPECT_GT(Share(w, c, 440), 0.1);
                EXPECT_GT(Share(w, c, 1000), 0.1);
            }
        }
    }
    if (row.mode == 4) {
        EXPECT_EQ(2, Soxi(dir, "-c", out));
    }
    if (row.files == 2) {
        EXPECT_TRUE(out.endsWith(QLatin1String(".out.wav")));
        EXPECT_TRUE(in.endsWith(QLatin1String(".in.wav")));
    }
}

INSTANTIATE_TEST_SUITE_P(Table,
                         RecordModesE2e,
                         testing::ValuesIn(kModes),
                         [](const testing::TestParamInfo<ModeRow>& i) {
                             return std::string(i.param.name);
                         });

}  // namespace

namespace {

// The runs of sound in one channel: [start, end) frames where the level stays above silence,
// joined across gaps shorter than 10 ms (the zero crossings of the tone itself).
std::vector<std::pair<size_t, size_t>> SoundRuns(const WavData& w, int channel)
{
    std::vector<std::pair<size_t, size_t>> runs;
    const size_t gap = size_t(w.rate) / 100;
    size_t quiet = gap;
    for (size_t i = 0; i < w.Frames(); ++i) {
        const bool loud = std::fabs(w.samples[i * size_t(w.channels) + size_t(channel)]) > 0.01;
        if (loud) {
            if (quiet >= gap)
                runs.push_back({i, i + 1});
            runs.back().second = i + 1;
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return runs;
}

// A playlist of three entries made by sox (44.1 and 48 kHz), each played in turn into the call
// in player mode 1 (the file replaces the silent microphone), received by ffmpeg: each entry's
// tone within 1 Hz and its length within 20 ms, StopPlay at each end, and the list wraps.
TEST(PlaylistE2e, FfmpegHearsEachEntryInTurn)
{
    ASSERT_TRUE(RequirePeer("ffmpeg"));
    ASSERT_TRUE(RequirePeer("sox"));
    ScratchDir dir("playlist");
    ASSERT_TRUE(dir.ok()) << dir.error;
    const int rates[3] = {44100, 48000, 44100};
    const int tones[3] = {500, 700, 900};
    const double seconds = 1.5;
    std::vector<PlaylistItem> items(3);
    for (int i = 0; i < 3; ++i) {
        const std::string path = dir.File("entry" + std::to_string(i) + ".wav");
        std::string log;
        ASSERT_TRUE(RunToExit(dir,
                              {"sox",
                               "-n",
                               "-r",
                               std::to_string(rates[i]),
                               "-c",
                               "1",
                               "-b",
                               "16",
                               path,
                               "synth",
                               "1.5",
                               "sine",
                               std::to_string(tones[i]),
                               "vol",
                               "0.5"},
                              &log))
            << log;
        ClearPlaylistItem(&items[size_t(i)]);
        SetPlaylistItemPath(&items[size_t(i)], path.c_str());
        items[size_t(i)].displayName[0] = char16_t('A' + i);
    }
    const QString list = QString::fromStdString(dir.File("list.opl"));
    {
        PlaylistFile file;
        ASSERT_TRUE(file.Create(list, 3, items.data()));
    }

    // ffmpeg takes port and port + 1; the host's socket searches from port upwards in steps of 4.
    const uint16_t port = PickFreePortRange(SOCK_DGRAM, 8);
    const std::string sdp = "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=list\r\nc=IN IP4 127.0.0.1\r\n"
                            "t=0 0\r\nm=audio " +
                            std::to_string(port) + " RTP/AVP 10\r\na=rtpmap:10 L16/44100/2\r\n";
    ASSERT_TRUE(dir.Write("in.sdp", sdp));
    PeerRunner f("ffmpeg", dir.File("ffmpeg.log"));
    ASSERT_TRUE(f.Start({"ffmpeg",
                         "-hide_banner",
                         "-nostdin",
                         "-protocol_whitelist",
                         "file,udp,rtp",
                         "-i",
                         dir.File("in.sdp"),
                         "-c:a",
                         "pcm_s16le",
                         "-y",
                         dir.File("heard.wav")}))
        << f.error;
    ASSERT_TRUE(f.WaitForPort(SOCK_DGRAM, "127.0.0.1", port, kPeerReadyBoundMs)) << f.error;

    ScopedSettingsStore store;
    CLiveLib lib;
    NullAudioConfig audio;
    for (double& d : audio.dbfs)
        d = -200;  // a silent microphone: the gaps between entries are silence
    lib.UseTestAudio(&audio);
    lib.bindAddress4 = QHostAddress(QStringLiteral("127.0.0.1"));
    StationProfile p;
    ClearStationProfile(&p, 0);
    CopyBoundedString(p.name, "Studio");
    CopyBoundedString(p.server, ("127.0.0.1:" + std::to_string(port)).c_str());
    p.protocol = kProtocolRtp;
    p.codec = kCodecL16;
    p.channels = 2;
    p.sampleRate = 44100;
    p.bitrate = 1411200;
    lib.NewProfile(&p);
    ASSERT_EQ(QString(), lib.MicOnOff(true));
    ASSERT_EQ(QString(), lib.Connect(true));
    // The first entry starts once ffmpeg hears the call (its first progress line): a device
    // starved as the call starts hands over audio from before the start, which is left out with
    // whatever was mixed into it. A call that never sends fails on ctest's timeout.
    const auto callHeard = [&] {
        std::ifstream in(dir.File("ffmpeg.log"));
        const std::string text{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
        return text.find("size=") != std::string::npos;
    };
    while (!callHeard()) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(0, lib.OpenPlayFile(list));
    int stops = 0;
    QObject::connect(&lib, &CLiveLib::StopPlay, [&] { ++stops; });
    const int order[4] = {0, 1, 2, 0};
    // [ms] audio the engine dropped before sending while each entry played (a program starved
    // on a busy machine costs its own audio, shown as lost).
    int64_t lostMs[4] = {};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(order[k], lib.playItem);
        lib.UpdateSendLoss(true);
        const int64_t lostBefore = lib.sendLossMs;
        ASSERT_EQ(0, lib.StartStopPlay(-1, false));
        // The play timer's work, in this thread, until the entry has ended; the device thread
        // moves on by itself. A stalled device fails on ctest's timeout.
        while (lib.myplayTimer()) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        lib.myplayFileEnd();
        lib.UpdateSendLoss(true);
        lostMs[k] = lib.sendLossMs - lostBefore;
        EXPECT_EQ(k + 1, stops);
        // Half a second of silence between entries.
        for (int i = 0; i < 10; ++i) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    lib.Connect(false);
    lib.MicOnOff(false);
    f.Stop();
    WavData w;
    std::string error;
    ASSERT_TRUE(ReadWav(dir.File("heard.wav"), &w, &error)) << error;
    const std::vector<std::pair<size_t, size_t>> runs = SoundRuns(w, 0);
    ASSERT_EQ(4u, runs.size());
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const auto [begin, end] = runs[size_t(k)];
        // Each entry whole, less only what the engine dropped and showed while it played.
        const double heard = double(end - begin) / w.rate;
        EXPECT_LE(heard, seconds + 0.02);
        EXPECT_GE(heard, seconds - double(lostMs[k]) / 1000 - 0.02)
            << lostMs[k] << " ms shown lost";
        const std::vector<double> part(w.samples.begin() + long(begin * size_t(w.channels)),
                                       w.samples.begin() + long(end * size_t(w.channels)));
        const std::vector<ToneMeasure> m = MeasureTone(part, w.channels, w.rate);
        ASSERT_FALSE(m.empty());
        EXPECT_NEAR(tones[order[k]], m[0].hz, 1.0);
    }
    for (PlaylistItem& i : items)
        FreePlaylistItem(&i);
}

}  // namespace

}  // namespace record_play_e2e_test
