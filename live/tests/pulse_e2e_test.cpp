// Qt audio against a real PulseAudio server that each test starts on a private socket: a null
// sink as the default sink and a 1 kHz sine source as the default source. CLiveLib opens Qt
// audio with "Standard Windows" and "System default"; the test watches the two hand-over calls
// through the hand-over hook, feeds a tone to the output and records the sink's monitor with
// parec. Also: the source through the engine's cue into the sink, the sine source as a G.722
// station's microphone, the same open with no server, a server killed while the streams run
// (with a write cut off by it, with Qt audio's thread stuck, with Qt's warnings off), the GUI
// thread held while a station sends and plays, and Qt audio's thread stuck at a close.
//
// Qt streams run on Qt audio's own thread; their losses, the plug-in's engine and the device
// watcher report on this (the GUI) thread through its event loop, and PulseAudio takes 0.3 to
// 2 s to start a stream, so every wait pumps events against a deadline.
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

#include <QAudioDeviceInfo>
#include <QAudioInput>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "appcore.h"
#include "backends/audiobackend.h"
#include "backends/null/nullaudio.h"
#include "backends/qtaudio/qtaudiothread.h"
#include "chooseaudioio.h"
#include "clivelib.h"
#include "devicenotify/audiodevicenotifications.h"
#include "dsp.h"
#include "free_port.h"
#include "livewindow.h"
#include "peer_runner.h"
#include "progress_watchdog.h"
#include "pulse_server.h"
#include "tone.h"
#include "ui_chooseaudioio.h"
#include "windowhelpers.h"
#include "xplatform.h"

namespace pulse_e2e_test {

namespace {

constexpr int kRate = 48000;
constexpr int kFrameBytes = 8;  // 32-bit stereo
// module-sine-source plays its sine at half full scale.
const double kSineSourceDbfs = 20.0 * std::log10(0.5);

// The hand-over as the test sees it: captured bytes are kept; output calls get a 1 kHz tone at
// -6 dBFS in 32-bit stereo. Both run on Qt audio's own thread; the test reads the capture under
// the lock.
struct Watch {
    mutable std::mutex lock;
    QByteArray input;                     // under lock
    uint64_t outputFrames = 0;            // the output thread's
    std::atomic<int64_t> outputCalls{0};  // relaxed: a count read alone
    // When set, captured bytes also go on to this host's engine (as its own hand-over would).
    CLiveLib* host = nullptr;
    // When set, the next output call waits until this output's stream has failed with its
    // server (its free bytes turn negative), and then hands its block on as usual: the plug-in
    // writes it to the failed stream. Taken by that call; cutStage is 1 while it waits, 2 once
    // it handed its block on.
    std::atomic<QAudioOutput*> cut{nullptr};
    std::atomic<int> cutStage{0};
    AudioHandover table{&Input, &Output, this};

    static int Input(void* user, const char* data, int bytes, int64_t timeStamp)
    {
        auto* w = static_cast<Watch*>(user);
        if (w->host != nullptr)
            return w->host->AudioInputBuffer(
                reinterpret_cast<const int*>(data), bytes, qlonglong(timeStamp));
        const std::lock_guard<std::mutex> hold(w->lock);
        w->input.append(data, bytes);
        return bytes;
    }
    static int Output(void* user, char* data, int bytes)
    {
        auto* w = static_cast<Watch*>(user);
        w->outputCalls.fetch_add(1, std::memory_order_relaxed);
        if (QAudioOutput* failing = w->cut.exchange(nullptr)) {
            w->cutStage.store(1);
            // The test's watchdog ends a run whose server never goes.
            while (failing->bytesFree() >= 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            w->cutStage.store(2);
        }
        const int frames = bytes / kFrameBytes;
        const double amplitude = 0.5 * 2147483647.0;
        for (int i = 0; i < frames; ++i) {
            const double phase = std::fmod(1000.0 * double(w->outputFrames++), kRate) / kRate;
            const int32_t v = int32_t(std::lround(amplitude * std::sin(2 * M_PI * phase)));
            std::memcpy(data + i * kFrameBytes, &v, 4);
            std::memcpy(data + i * kFrameBytes + 4, &v, 4);
        }
        return frames * kFrameBytes;
    }

    int InputBytes() const
    {
        const std::lock_guard<std::mutex> hold(lock);
        return int(input.size());
    }

    // The last seconds of the capture as int32 samples.
    std::vector<int32_t> LastInput(double seconds) const
    {
        const std::lock_guard<std::mutex> hold(lock);
        const int bytes = int(seconds * kRate) * kFrameBytes;
        const int from = std::max(0, int(input.size()) - bytes) / kFrameBytes * kFrameBytes;
        std::vector<int32_t> s(size_t(input.size() - from) / 4);
        std::memcpy(s.data(), input.constData() + from, s.size() * 4);
        return s;
    }
};

// A plain RTP station "Studio" sending L16 48 kHz stereo in 1 ms frames to server.
StationProfile StereoL16Station(const std::string& server)
{
    StationProfile p;
    ClearStationProfile(&p, 0);
    CopyBoundedString(p.name, "Studio");
    CopyBoundedString(p.server, server.c_str());
    p.protocol = kProtocolRtp;
    p.codec = kCodecL16;
    p.channels = 2;
    p.sampleRate = 48000;
    p.bitrate = 1536000;
    p.frames = 1;
    return p;
}

// Qt's warnings switched off for the process, as QT_LOGGING_RULES='*.warning=false' switches them
// off: Qt drops them before any message handler sees them.
void SwitchOffQtWarnings()
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.warning=false"));
}

// A call on Qt audio's thread that does not return until released, as a plug-in call that waits
// for a server that never answers.
class HeldCall {
public:
    // Posts the call to thread; false, as the call does not return.
    bool Hold(QtAudioThread* thread)
    {
        return thread->Run(
            [state = state_] {
                std::unique_lock<std::mutex> hold(state->lock);
                state->change.wait(hold, [&] { return state->released; });
            },
            0);
    }
    void Release()
    {
        {
            const std::lock_guard<std::mutex> hold(state_->lock);
            state_->released = true;
        }
        state_->change.notify_all();
    }

private:
    struct State {
        std::mutex lock;
        std::condition_variable change;
        bool released = false;  // under lock
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

class HookScope {
public:
    explicit HookScope(const AudioHandover* h) { InstallAudioHandoverHook(h); }
    ~HookScope() { InstallAudioHandoverHook(nullptr); }
};

class PulseAudioTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Qt's PulseAudio plugin connects once per process and keeps that server, so each test
        // needs a process of its own, as ctest runs them.
        static int testsInProcess = 0;
        if (++testsInProcess > 1)
            GTEST_SKIP() << "run one test per process (ctest -R PulseAudioTest, or --gtest_filter)";
        ASSERT_TRUE(dir_.ok()) << dir_.error;
        ASSERT_EQ(0, ::mkdir(dir_.File("pa").c_str(), 0700));
        socket_ = dir_.File("pa/native");
    }

    void StartServer()
    {
        pulse_ = std::make_unique<PeerRunner>("pulseaudio", dir_.File("pulse.log"));
        ASSERT_TRUE(StartPulseServer(dir_, pulse_.get()));
    }

    // Runs pactl with args against the test's server (RunPactl); it must succeed. output (when
    // given) receives what pactl printed.
    void Pactl(const std::vector<std::string>& args, std::string* output = nullptr)
    {
        ASSERT_TRUE(RunPactl(dir_, args, output));
    }

    // Loads a null sink named name; returns its module's number for unload-module.
    std::string LoadNullSink(const std::string& name)
    {
        std::string index;
        Pactl({"load-module", "module-null-sink", "sink_name=" + name, "rate=48000", "channels=2"},
              &index);
        index.erase(std::remove_if(index.begin(), index.end(), ::isspace), index.end());
        return index;
    }

    // A microphone that delivers in short periods: module-sine plays 1 kHz into a null sink
    // "micsink", whose monitor becomes the default source.
    void LoadSineMicrophone()
    {
        ASSERT_NO_FATAL_FAILURE(LoadNullSink("micsink"));
        ASSERT_NO_FATAL_FAILURE(
            Pactl({"load-module", "module-sine", "sink=micsink", "frequency=1000"}));
        ASSERT_NO_FATAL_FAILURE(Pactl({"set-default-source", "micsink.monitor"}));
    }

    // A UDP socket on 127.0.0.1 at a free port (flags: SOCK_NONBLOCK or 0).
    static void BindLoopbackUdp(int flags, int* fd, uint16_t* port)
    {
        *fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | flags, 0);
        ASSERT_GE(*fd, 0);
        *port = PickFreePort(SOCK_DGRAM);
        ASSERT_NE(0, *port);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(*port);
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(0, ::bind(*fd, reinterpret_cast<sockaddr*>(&at), sizeof at));
    }

    // CLiveLib with a G.722 mono RTP station sending to 127.0.0.1:port, on Qt audio's defaults.
    void NewG722Station(uint16_t port)
    {
        lib_ = std::make_unique<CLiveLib>();
        lib_->bindAddress4 = QHostAddress(QStringLiteral("127.0.0.1"));
        StationProfile p = StereoL16Station("127.0.0.1:" + std::to_string(port));
        p.codec = kCodecG722;
        p.channels = 1;
        p.bitrate = 64000;
        p.frames = 0;
        lib_->NewProfile(&p);
        ChooseDefaults();
    }

    // CLiveLib with Qt audio open on the defaults, once half a second went to the watch (whose
    // hook the caller installed).
    void OpenOnDefaults(const Watch& watch)
    {
        lib_ = std::make_unique<CLiveLib>();
        ChooseDefaults();
        ASSERT_EQ(0, lib_->OpenAudioBackend());
        ASSERT_TRUE(
            PumpUntil([&] { return watch.InputBytes() >= kRate * kFrameBytes / 2; }, 60000));
    }

    // The killed server is started again: the next start of audio captures half a second.
    void RestartServerAndCapture(const Watch& watch)
    {
        ::unlink(socket_.c_str());  // the killed server's socket file
        ASSERT_NO_FATAL_FAILURE(StartServer());
        QString error;
        ASSERT_TRUE(lib_->StartAudioIO(&error)) << error.toStdString();
        const int before = watch.InputBytes();
        EXPECT_TRUE(PumpUntil(
            [&] { return watch.InputBytes() >= before + kRate * kFrameBytes / 2; }, 60000))
            << "no capture after the restart";
        lib_->CloseAudioBackend();
    }

    // Every Qt audio client of this process talks to the server at PULSE_SERVER; Qt connects
    // once, at its first audio call, so this comes before CLiveLib exists.
    void UseServerSocket() { ::setenv("PULSE_SERVER", ("unix:" + socket_).c_str(), 1); }

    void TearDown() override
    {
        lib_.reset();
        if (pulse_ != nullptr) {
            EXPECT_TRUE(pulse_->Stop(30000)) << pulse_->error;
        }
    }

    void ChooseDefaults()
    {
        lib_->NewAudioIO(QStringLiteral("Standard Windows"),
                         OrvaAudioDevice(true),
                         OrvaAudioDevice(true),
                         0,
                         0,
                         -10);
    }

    // Records the null sink's monitor into monitor.wav until `seconds` of it exist.
    void RecordMonitor(double seconds, const std::function<bool()>& alsoDone = nullptr)
    {
        EXPECT_TRUE(RecordSinkMonitor(dir_, seconds, alsoDone));
    }

    ScratchDir dir_{"orvacast-pulse"};
    std::string socket_;
    std::unique_ptr<PeerRunner> pulse_;
    std::unique_ptr<CLiveLib> lib_;
    ScopedSettingsStore store_;
};

TEST_F(PulseAudioTest, ListsPulseDevicesWithSystemDefaultLast)
{
    ASSERT_NO_FATAL_FAILURE(StartServer());
    UseServerSocket();
    lib_ = std::make_unique<CLiveLib>();
    const QList<OrvaAudioDevice> inputs =
        lib_->GetAudioDevices(0, QStringLiteral("Standard Windows"), QString());
    const QList<OrvaAudioDevice> outputs =
        lib_->GetAudioDevices(1, QStringLiteral("Standard Windows"), QString());
    QStringList inNames, outNames;
    for (const OrvaAudioDevice& d : inputs)
        inNames.append(d.name);
    for (const OrvaAudioDevice& d : outputs)
        outNames.append(d.name);
    EXPECT_TRUE(inNames.contains(QStringLiteral("sine"))) << inNames.join(", ").toStdString();
    EXPECT_TRUE(outNames.contains(QStringLiteral("nullsink"))) << outNames.join(", ").toStdString();
    EXPECT_EQ(inNames.size(), QSet<QString>(inNames.begin(), inNames.end()).size());
    ASSERT_FALSE(inputs.isEmpty());
    EXPECT_EQ(QStringLiteral("System default"), inputs.last().name);
    EXPECT_EQ(QStringLiteral("sine"), inputs.last().info.deviceName());
    EXPECT_EQ(QStringLiteral("nullsink"), outputs.last().info.deviceName());

    // The audio I/O dialog lists the same devices and starts on "System default" both ways.
    chooseaudioio::notificationsFactory = [] { return nullptr; };
    chooseaudioio dialog;
    chooseaudioio::notificationsFactory = {};
    dialog.show();
    for (auto [list, entries, name] :
         {std::tuple{dialog.form->AudioInput, &dialog.inputEntries, "sine"},
          std::tuple{dialog.form->AudioOutput, &dialog.outputEntries, "nullsink"}}) {
        EXPECT_FALSE(list->findItems(QLatin1String(name), Qt::MatchExactly).isEmpty()) << name;
        ASSERT_FALSE(entries->isEmpty());
        EXPECT_EQ(QStringLiteral("System default"), entries->last().name);
        ASSERT_NE(nullptr, list->currentItem());
        EXPECT_EQ(QStringLiteral("System default"), list->currentItem()->text(0));
    }
    EXPECT_TRUE(dialog.form->OK->isEnabled());
}

TEST_F(PulseAudioTest, CapturesTheSourceAndPlaysToTheSink)
{
    ASSERT_NO_FATAL_FAILURE(StartServer());
    UseServerSocket();
    lib_ = std::make_unique<CLiveLib>();
    ChooseDefaults();
    EXPECT_EQ(QStringLiteral("sine"), lib_->input.info.deviceName());
    EXPECT_EQ(32, lib_->inputSampleSize);
    EXPECT_EQ(2, lib_->inputChannels);
    EXPECT_EQ(48000, lib_->config.inputRate);

    Watch watch;
    HookScope hook(&watch.table);
    ASSERT_EQ(0, lib_->OpenAudioBackend());
    ASSERT_NE(nullptr, lib_->audioInput);
    EXPECT_TRUE(PumpUntil([&] { return lib_->audioInput->state() == QAudio::ActiveState; }, 60000))
        << "input state " << lib_->audioInput->state();

    // The monitor of the sink records what the output hand-over gave: 2 s of capture and 2 s
    // of monitor, within a deadline that covers the streams' start.
    const int captureBytes = 2 * kRate * kFrameBytes;
    ASSERT_NO_FATAL_FAILURE(RecordMonitor(2.0, [&] { return watch.InputBytes() >= captureBytes; }));
    const std::string monitor = dir_.File("monitor.wav");
    EXPECT_EQ(QAudio::NoError, lib_->audioInput->error());
    EXPECT_EQ(QAudio::NoError, lib_->audioOutput->error());
    EXPECT_GT(watch.outputCalls, 0);
    lib_->CloseAudioBackend();

    // The input hand-over got the source: 1 kHz at -6.02 dBFS (a sine of half full scale) on
    // both channels, as 32-bit stereo.
    EXPECT_EQ(0, watch.InputBytes() % kFrameBytes);
    const std::vector<ToneMeasure> in = MeasureTone(watch.LastInput(1.0), 2, kRate);
    ASSERT_EQ(2u, in.size());
    std::cout << "input: " << in[0].hz << " Hz " << in[0].dbfs << " dBFS, " << in[1].hz << " Hz "
              << in[1].dbfs << " dBFS\n";
    for (int ch = 0; ch < 2; ++ch) {
        EXPECT_NEAR(1000.0, in[ch].hz, 1.0) << "channel " << ch;
        EXPECT_NEAR(kSineSourceDbfs, in[ch].dbfs, 0.5) << "channel " << ch;
    }
    if (HasFailure()) {
        WritePcmWav(dir_.File("input.wav"),
                    reinterpret_cast<const uint8_t*>(watch.input.constData()),
                    size_t(watch.InputBytes()),
                    NullStreamFormat());
        std::cout << "capture written to " << dir_.File("input.wav") << "\n";
    }

    // The monitor carries the output tone.
    WavData wav;
    std::string error;
    ASSERT_TRUE(ReadWav(monitor, &wav, &error)) << error;
    ASSERT_GE(wav.Frames(), size_t(kRate));
    std::vector<double> tail(wav.samples.end() - kRate * 2, wav.samples.end());
    const std::vector<ToneMeasure> out = MeasureTone(tail, 2, kRate);
    std::cout << "monitor: " << out[0].hz << " Hz " << out[0].dbfs << " dBFS\n";
    EXPECT_NEAR(1000.0, out[0].hz, 1.0);
    EXPECT_NEAR(1000.0, out[1].hz, 1.0);
    EXPECT_GT(out[0].dbfs, -20.0);
}

// The source's sine through Qt input, the engine's input stage and its monitor (the cue,
// following the headphones at 0 dB), Qt output and the sink. The level is the source's plus the
// input stage's default make-up gain (-2 dB, 813 in Q10, while the filter switch is on).
//
// module-sine-source renders two seconds at a time whatever latency a client asks for; no real
// capture device does that, and a monitor ring of a third of a second cannot carry it. So
// module-sine plays into a second null sink, at that sink's pace and rate (no resampling: the
// tone stays at 1000 Hz), and Qt records that sink's monitor, which delivers at the latency Qt
// asks for.
//
// The cue must sound without a gap. Qt delivers the capture in 10 ms fragments but asks for the
// output up to about 80 ms at a time, and from time to time nothing for 120 ms and then twice
// that at once, so the monitor keeps a distance that covers the bursts and plays down to the
// writer. With the reader held silent whenever it came within half that distance of the writer,
// and put one block behind the writer when it fell too far back, the bursts alone made one run
// in three go silent for 10 to 25 of the last 100 blocks.
TEST_F(PulseAudioTest, SineLoopsThroughTheEngineCue)
{
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_NO_FATAL_FAILURE(LoadSineMicrophone());
    UseServerSocket();
    lib_ = std::make_unique<CLiveLib>();
    const StationProfile p = StereoL16Station("");
    lib_->NewProfile(&p);
    ChooseDefaults();
    ASSERT_EQ(0, lib_->StartEngine(0));
    lib_->micLive = true;
    lib_->SetCueOn(true);
    QString error;
    ASSERT_TRUE(lib_->StartAudioIO(&error)) << error.toStdString();
    // The streams report ActiveState at once but move data only once the server has started
    // them (up to 2 s): a second of both has gone through before the monitor is recorded, by
    // then the ring has settled at its distance.
    ASSERT_TRUE(PumpUntil(
        [&] {
            return lib_->audioInput->processedUSecs() >= 1000000 &&
                   lib_->audioOutput->processedUSecs() >= 1000000;
        },
        60000))
        << "input " << lib_->audioInput->processedUSecs() << " us, output "
        << lib_->audioOutput->processedUSecs() << " us";

    ASSERT_NO_FATAL_FAILURE(RecordMonitor(3.0));
    EXPECT_EQ(QAudio::NoError, lib_->audioInput->error());
    // Qt reports an underrun when the server found the output empty once, which may happen
    // while the streams start; a gap in the recording fails below.
    EXPECT_TRUE(lib_->audioOutput->error() == QAudio::NoError ||
                lib_->audioOutput->error() == QAudio::UnderrunError)
        << lib_->audioOutput->error();
    lib_->CloseAudioBackend();
    lib_->StopEngine();

    WavData wav;
    std::string readError;
    ASSERT_TRUE(ReadWav(dir_.File("monitor.wav"), &wav, &readError)) << readError;
    ASSERT_GE(wav.Frames(), size_t(2 * kRate));
    // The last two seconds: the streams started long before.
    const std::vector<double> tail(wav.samples.end() - kRate * 4, wav.samples.end());
    // Every 10 ms block (ten periods of the tone, so its level does not depend on the phase)
    // sounds at the tone's level: a silent block is a dropout, a low one a partial dropout.
    const int32_t q10 = InputGainQ10FromDb(0.0, lib_->inputFilter.makeUpDb, true);
    const double level = kSineSourceDbfs + 20.0 * std::log10(q10 / double(kUnityQ10));
    constexpr size_t kBlock = kRate / 100 * 2;
    const size_t blocks = tail.size() / kBlock;
    std::vector<size_t> off;  // the blocks more than 0.5 dB from the level
    double lowest = 0, highest = -200;
    for (size_t b = 0; b < blocks; ++b) {
        double power = 0;
        for (size_t i = b * kBlock; i < (b + 1) * kBlock; ++i)
            power += tail[i] * tail[i];
        const double dbfs = 10 * std::log10(2 * power / kBlock + 1e-20);
        if (std::fabs(level - dbfs) > 0.5)
            off.push_back(b);
        lowest = std::min(lowest, dbfs);
        highest = std::max(highest, dbfs);
    }
    std::ostringstream offText;
    for (size_t b : off)
        offText << " " << b * 10 << " ms";
    std::cout << off.size() << " of " << blocks << " blocks off the level; block levels " << lowest
              << " to " << highest << " dBFS\n";
    EXPECT_TRUE(off.empty()) << "blocks off the level at" << offText.str();
    const std::vector<ToneMeasure> out = MeasureTone(tail, 2, kRate);
    std::cout << "monitor: " << out[0].hz << " Hz " << out[0].dbfs << " dBFS, " << out[1].hz
              << " Hz " << out[1].dbfs << " dBFS; expected " << level << " dBFS\n";
    for (int ch = 0; ch < 2; ++ch) {
        // The tone is exact; a reader that drops a lasting excess of distance (after the server
        // paused the output) jumps in phase, which moves the measured frequency by up to 1 Hz.
        EXPECT_NEAR(1000.0, out[ch].hz, 3.0) << "channel " << ch;
        EXPECT_NEAR(level, out[ch].dbfs, 0.5) << "channel " << ch;
    }
}

// Qt's warnings, kept while a WarningLog exists (one at a time).
struct WarningLog {
    static inline QStringList* kept = nullptr;
    QStringList lines;
    QtMessageHandler previous;
    WarningLog() : previous(qInstallMessageHandler(&Keep)) { kept = &lines; }
    ~WarningLog()
    {
        qInstallMessageHandler(previous);
        kept = nullptr;
    }
    static void Keep(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type == QtWarningMsg && kept != nullptr)
            kept->append(text);
    }
};

// The server's sine source as the microphone of a G.722 RTP station. The source runs with a
// fixed latency of 2 s, so Qt reads it in periods of 2 s, each handed to the engine at once:
// every frame of them is sent, the device is named in a warning, nothing is shown as lost, and
// the audio's send delay (the blocks' pacing) is shown.
TEST_F(PulseAudioTest, SineSourceMicrophoneSendsEveryFrame)
{
    ASSERT_NO_FATAL_FAILURE(StartServer());
    UseServerSocket();
    int fd = -1;
    uint16_t port = 0;
    ASSERT_NO_FATAL_FAILURE(BindLoopbackUdp(SOCK_NONBLOCK, &fd, &port));
    WarningLog warnings;

    NewG722Station(port);
    ASSERT_EQ(QString(), lib_->MicOnOff(true));
    ASSERT_EQ(QString(), lib_->Connect(true));
    ASSERT_NE(nullptr, lib_->audioInput);

    // The station's datagrams, until their timestamps cover 10 s of audio. Fails only when no
    // datagram has come for 60 s.
    struct Packet {
        uint16_t sequence;
        uint32_t timestamp;
    };
    std::vector<Packet> got;
    // [ms] the wire's silences of more than 0.5 s between two datagrams, in all (the queue runs
    // dry for about 0.1 s before each block comes): audio that came late (the source or the
    // machine held it) leaves the queue empty meanwhile, and the send timing cuts such a
    // lateness once. A cut of audio that came in time leaves none.
    int64_t silentMs = 0;
    auto lastArrival = std::chrono::steady_clock::time_point{};
    auto lastProgress = std::chrono::steady_clock::now();
    const uint32_t tenSeconds = 10 * 8000;  // G.722's RTP clock runs at 8 kHz
    int64_t shownLossMs = 0;
    int64_t shownDelayMs = 0;
    while (got.empty() || got.back().timestamp - got.front().timestamp < tenSeconds) {
        uint8_t d[2048];
        const ssize_t n = ::recv(fd, d, sizeof d, 0);
        if (n >= 12 && (d[1] & 0x7F) == 9) {
            got.push_back(
                {uint16_t(d[2] << 8 | d[3]),
                 uint32_t(d[4]) << 24 | uint32_t(d[5]) << 16 | uint32_t(d[6]) << 8 | d[7]});
            const auto now = std::chrono::steady_clock::now();
            if (got.size() > 1) {
                const int64_t gap =
                    std::chrono::duration_cast<std::chrono::milliseconds>(now - lastArrival)
                        .count();
                silentMs += gap > 500 ? gap : 0;
            }
            lastArrival = now;
            lastProgress = now;
            continue;
        }
        ASSERT_LT(std::chrono::steady_clock::now() - lastProgress, std::chrono::seconds(60))
            << got.size() << " datagrams";
        lib_->PollEngine();
        shownLossMs = std::max(shownLossMs, lib_->sendLossMs);
        shownDelayMs = std::max(shownDelayMs, lib_->sendDelayMs);
        QTest::qWait(5);
    }
    lib_->PollEngine();
    shownLossMs = std::max(shownLossMs, lib_->sendLossMs);
    const int periodMs = lib_->inputPeriodMs;
    lib_->Connect(false);
    lib_->MicOnOff(false);
    lib_->CloseAudioBackend();
    ::close(fd);

    // 20 ms a datagram: 160 timestamp steps each. A frame the engine dropped leaves a step of
    // its length in the timestamps, one lost on the way a gap in the sequence numbers.
    const double frames = double(got.back().timestamp - got.front().timestamp) / 160 + 1;
    int sequenceGaps = 0;
    for (size_t k = 1; k < got.size(); ++k)
        sequenceGaps += uint16_t(got[k].sequence - got[k - 1].sequence) != 1 ? 1 : 0;
    std::cout << got.size() << " datagrams for " << frames << " frames; input period " << periodMs
              << " ms; shown loss " << shownLossMs << " ms, send delay up to " << shownDelayMs
              << " ms; wire silent " << silentMs << " ms\n";
    EXPECT_EQ(0, sequenceGaps);
    // Every frame sent but what a hold of the audio cost, which the wire's silence shows.
    EXPECT_GE(double(got.size()), 0.95 * frames - double(silentMs) / 20);
    // Whatever was dropped is shown.
    EXPECT_GE(shownLossMs, int64_t((frames - double(got.size())) * 20));
    // Sent over the length of each block: the window says the audio leaves late.
    EXPECT_GT(shownDelayMs, 500);
    EXPECT_GT(periodMs, 100);
    const QString named = QStringLiteral("\"%1\"").arg(lib_->input.info.deviceName());
    EXPECT_TRUE(warnings.lines.filter(named).size() == 1)
        << warnings.lines.join('\n').toStdString();
}

// Qt audio runs on a thread of its own: a G.722 RTP station's microphone (a sine in a null
// sink, read at its monitor in short periods) and its return feed (a tone the hand-over gives
// to the default sink) go on while the GUI thread alone is held for 1.5 s, as a slow X server,
// a large phonebook or Qt's device enumeration hold it. A thread of the test logs each
// datagram's arrival and RTP timestamp; the delay is the arrival less the RTP media time since
// the first datagram. parec records the sink's monitor meanwhile. With the streams on the GUI
// thread, no datagram came for the whole hold, the audio stayed late by the hold afterwards,
// and the sink played silence.
TEST_F(PulseAudioTest, HeldGuiThreadNeitherGapsNorDelaysQtAudio)
{
    using Clock = std::chrono::steady_clock;
    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_NO_FATAL_FAILURE(LoadSineMicrophone());
    UseServerSocket();
    int fd = -1;
    uint16_t port = 0;
    ASSERT_NO_FATAL_FAILURE(BindLoopbackUdp(0, &fd, &port));

    // The listener: arrival and RTP timestamp of every G.722 datagram, on a thread of its own.
    struct Arrival {
        Clock::time_point at;
        uint32_t timestamp;
    };
    std::mutex arrivalsLock;
    std::vector<Arrival> arrivals;
    std::atomic<bool> listening{true};
    std::thread listener([&] {
        while (listening.load(std::memory_order_relaxed)) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            uint8_t d[2048];
            const ssize_t n = ::recv(fd, d, sizeof d, 0);
            const Clock::time_point now = Clock::now();
            if (n >= 12 && (d[1] & 0x7F) == 9) {
                const std::lock_guard<std::mutex> hold(arrivalsLock);
                arrivals.push_back(
                    {now,
                     uint32_t(d[4]) << 24 | uint32_t(d[5]) << 16 | uint32_t(d[6]) << 8 | d[7]});
            }
        }
    });
    const auto arrived = [&] {
        const std::lock_guard<std::mutex> hold(arrivalsLock);
        return arrivals;
    };
    struct ListenerEnd {
        std::atomic<bool>* listening;
        std::thread* listener;
        int fd;
        ~ListenerEnd()
        {
            listening->store(false, std::memory_order_relaxed);
            listener->join();
            ::close(fd);
        }
    } listenerEnd{&listening, &listener, fd};

    NewG722Station(port);
    Watch watch;
    watch.host = lib_.get();
    HookScope hook(&watch.table);
    ASSERT_EQ(QString(), lib_->MicOnOff(true));
    ASSERT_EQ(QString(), lib_->Connect(true));
    ASSERT_NE(nullptr, lib_->audioInput);

    // Four seconds of datagrams: the streams and the station's start have settled (the engine
    // may trim a start's excess delay meanwhile). Fails only when none came for 60 s.
    const auto coverSeconds = [&](double seconds, Clock::time_point from) {
        auto lastProgress = Clock::now();
        size_t count = 0;
        for (;;) {
            const std::vector<Arrival> a = arrived();
            if (!a.empty() && a.back().at - from >= std::chrono::duration<double>(seconds))
                return true;
            if (a.size() != count) {
                count = a.size();
                lastProgress = Clock::now();
            }
            if (Clock::now() - lastProgress > std::chrono::seconds(60))
                return false;
            lib_->PollEngine();
            QTest::qWait(5);
        }
    };
    ASSERT_TRUE(coverSeconds(4.0, Clock::now())) << arrived().size() << " datagrams";

    // The hold, in the middle of the sink's recording: the GUI thread sleeps in a slot.
    Clock::time_point heldFrom, heldUntil;
    bool held = false;
    const long secondOfMonitor = 48000 * 4;
    ASSERT_NO_FATAL_FAILURE(RecordMonitor(4.0, [&] {
        if (!held && FileSize(dir_.File("monitor.wav")) > secondOfMonitor) {
            QTimer::singleShot(0, lib_.get(), [&] {
                heldFrom = Clock::now();
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                heldUntil = Clock::now();
            });
            held = true;
        }
        return held && heldUntil != Clock::time_point();
    }));
    ASSERT_TRUE(coverSeconds(3.0, heldUntil)) << arrived().size() << " datagrams";
    lib_->Connect(false);
    lib_->MicOnOff(false);
    lib_->CloseAudioBackend();

    // The longest gap between datagrams from a second before the hold to 3 s after it, and the
    // least delay in the second before the hold and in the second from 2 s after it.
    const std::vector<Arrival> a = arrived();
    const auto delay = [&](const Arrival& x) {
        return std::chrono::duration<double>(x.at - a.front().at).count() -
               double(x.timestamp - a.front().timestamp) / 8000;  // G.722's RTP clock: 8 kHz
    };
    double longestGap = 0, before = 1e9, after = 1e9;
    const auto s = [](double seconds) {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    };
    for (size_t k = 1; k < a.size(); ++k) {
        if (a[k].at < heldFrom - s(1.0) || a[k].at > heldUntil + s(3.0))
            continue;
        longestGap =
            std::max(longestGap, std::chrono::duration<double>(a[k].at - a[k - 1].at).count());
        if (a[k].at < heldFrom)
            before = std::min(before, delay(a[k]));
        if (a[k].at >= heldUntil + s(2.0))
            after = std::min(after, delay(a[k]));
    }

    // The monitor's longest silent run of 10 ms blocks once the tone has begun.
    WavData wav;
    std::string readError;
    ASSERT_TRUE(ReadWav(dir_.File("monitor.wav"), &wav, &readError)) << readError;
    constexpr size_t kBlock = kRate / 100 * 2;
    int silentRun = 0, longestSilence = 0;
    bool sounding = false;
    for (size_t b = 0; (b + 1) * kBlock <= wav.samples.size(); ++b) {
        double power = 0;
        for (size_t i = b * kBlock; i < (b + 1) * kBlock; ++i)
            power += wav.samples[i] * wav.samples[i];
        const bool silent = 10 * std::log10(2 * power / kBlock + 1e-20) < -40.0;
        sounding = sounding || !silent;
        silentRun = sounding && silent ? silentRun + 1 : 0;
        longestSilence = std::max(longestSilence, silentRun * 10);
    }
    std::cout << "hold " << std::chrono::duration<double>(heldUntil - heldFrom).count()
              << " s: longest gap " << longestGap << " s, delay before " << before
              << " s, 2 s after " << after << " s; longest silence at the sink " << longestSilence
              << " ms\n";
    EXPECT_GE(heldUntil - heldFrom, s(1.5));
    EXPECT_LT(longestGap, 0.3);
    EXPECT_NEAR(before, after, 0.1);
    EXPECT_LT(longestSilence, 300);
}

// Qt audio's thread held in a call that does not return, as in a plug-in that waits for a
// server that never answers: closing the audio gives up on it within its bound instead of
// waiting, the next open plays on a new thread, and the held thread, once let go, drops its
// streams and ends.
TEST_F(PulseAudioTest, CloseGivesUpOnAStuckQtAudioThread)
{
    using Clock = std::chrono::steady_clock;
    ASSERT_NO_FATAL_FAILURE(StartServer());
    UseServerSocket();
    Watch watch;
    HookScope hook(&watch.table);
    ASSERT_NO_FATAL_FAILURE(OpenOnDefaults(watch));
    EXPECT_EQ(1, ThreadsNamed("qtaudio"));

    HeldCall held;
    ASSERT_NE(nullptr, lib_->qtAudioThread);
    EXPECT_FALSE(held.Hold(lib_->qtAudioThread));
    const Clock::time_point asked = Clock::now();
    lib_->CloseAudioBackend();
    const auto closeMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count();
    std::cout << "close with a stuck audio thread took " << closeMs << " ms\n";
    EXPECT_LT(closeMs, 2000);  // a SIGTERM's whole shutdown has 2 s
    EXPECT_FALSE(audioRunning.load());
    EXPECT_EQ(nullptr, lib_->qtAudioThread);

    const int before = watch.InputBytes();
    ASSERT_EQ(0, lib_->OpenAudioBackend());
    EXPECT_TRUE(
        PumpUntil([&] { return watch.InputBytes() >= before + kRate * kFrameBytes / 2; }, 60000))
        << "no capture on the new thread";
    EXPECT_EQ(2, ThreadsNamed("qtaudio"));
    lib_->CloseAudioBackend();

    held.Release();
    EXPECT_TRUE(PumpUntil([] { return ThreadsNamed("qtaudio") == 1; }, 60000))
        << "the released thread did not end";
    lib_.reset();
    // Qt's threads are detached: the system thread ends just after the join.
    EXPECT_TRUE(PumpUntil([] { return ThreadsNamed("qtaudio") == 0; }, 60000));
}

// Qt audio's thread held in a call that does not return (as in a plug-in call that waits on the
// connection) when the server goes: the loss of both devices is reported without freezing the GUI
// thread, the engine does not free the connection under the held thread, and that thread, once
// let go, leaves its streams and ends; the next start plays on the restarted server. Before, the
// engine freed the connection (its main loop's thread ended) while the thread was held.
TEST_F(PulseAudioTest, ServerLostWhileTheQtAudioThreadIsStuck)
{
    ASSERT_NO_FATAL_FAILURE(StartServer());
    UseServerSocket();
    Watch watch;
    HookScope hook(&watch.table);
    ASSERT_NO_FATAL_FAILURE(OpenOnDefaults(watch));
    QSignalSpy lost(lib_.get(), &CLiveLib::OnAudioError);

    HeldCall held;
    ASSERT_NE(nullptr, lib_->qtAudioThread);
    EXPECT_FALSE(held.Hold(lib_->qtAudioThread));
    ASSERT_EQ(1, ThreadsNamed("threaded-ml")) << "Qt's plug-in runs one connection";
    {
        ProgressWatchdog watchdog("the report of a server lost with a stuck audio thread",
                                  std::chrono::seconds(90));
        ASSERT_EQ(0, ::kill(pulse_->pid(), SIGKILL));
        EXPECT_TRUE(pulse_->WaitForExit(5000));
        EXPECT_TRUE(PumpUntil([&] { return !lost.isEmpty(); }, 30000));
    }
    ASSERT_EQ(1, lost.size());
    EXPECT_EQ(kAudioLostInputAndOutput, lost.at(0).at(0).toInt());
    EXPECT_FALSE(audioRunning.load());
    EXPECT_EQ(nullptr, lib_->qtAudioThread);
    // The connection's own thread (libpulse's threaded main loop, which only Qt's plug-in runs
    // in this process) is still there for the held thread.
    EXPECT_EQ(1, ThreadsNamed("threaded-ml"));

    held.Release();
    EXPECT_TRUE(PumpUntil([] { return ThreadsNamed("qtaudio") == 0; }, 60000))
        << "the released thread did not end";

    ASSERT_NO_FATAL_FAILURE(RestartServerAndCapture(watch));
}

TEST_F(PulseAudioTest, OpenWithoutServerFailsWithoutHanging)
{
    UseServerSocket();  // nobody listens there
    lib_ = std::make_unique<CLiveLib>();
    ChooseDefaults();
    EXPECT_TRUE(lib_->input.info.isNull());
    EXPECT_TRUE(lib_->output.info.isNull());
    EXPECT_EQ(1, lib_->OpenAudioBackend());
    lib_->CloseAudioBackend();
    QString error;
    EXPECT_FALSE(lib_->StartAudioIO(&error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Can not start audio I/O.")))
        << error.toStdString();
    EXPECT_FALSE(audioRunning.load());
}

TEST_F(PulseAudioTest, ServerKilledWhileStreamsRun)
{
    ASSERT_NO_FATAL_FAILURE(StartServer());
    UseServerSocket();
    Watch watch;
    HookScope hook(&watch.table);
    ASSERT_NO_FATAL_FAILURE(OpenOnDefaults(watch));

    // The streams' devices are gone with their server: CLiveLib stops the audio itself and
    // reports the loss of both once.
    QSignalSpy lost(lib_.get(), &CLiveLib::OnAudioError);
    ASSERT_EQ(0, ::kill(pulse_->pid(), SIGKILL));
    EXPECT_TRUE(pulse_->WaitForExit(5000));
    EXPECT_TRUE(PumpUntil([&] { return !lost.isEmpty(); }, 10000));
    EXPECT_FALSE(audioRunning.load());
    EXPECT_EQ(nullptr, lib_->audioInput);
    PumpUntil([] { return false; }, 300);  // the other stream's report comes to nothing
    ASSERT_EQ(1, lost.size());
    EXPECT_EQ(kAudioLostInputAndOutput, lost.at(0).at(0).toInt());

    // Opening again without the server: it runs or it fails with the message, in bounded time.
    QString error;
    if (!lib_->StartAudioIO(&error)) {
        EXPECT_TRUE(error.startsWith(QStringLiteral("Can not start audio I/O.")));
    }
    lib_->CloseAudioBackend();
    EXPECT_FALSE(audioRunning.load());
}

// Qt's PulseAudio output leaves a write that fails (its server just went) with its engine's lock
// held, and the engine's release of the connection, as it handles the server's loss, then waited
// for that lock for ever, the GUI thread with it. Here the program's own output writes to a
// stream its server has failed, for sure: the hand-over holds one output call until the stream
// has failed and then hands its block on. Qt's warnings are off, so nothing the plug-in prints
// can tell of the failed write. The report must not freeze the GUI thread, the loss is reported,
// and the next start plays on the restarted server.
TEST_F(PulseAudioTest, AWriteCutOffByTheServersLossFreezesNothingWithQtWarningsOff)
{
    ASSERT_NO_FATAL_FAILURE(StartServer());
    UseServerSocket();
    SwitchOffQtWarnings();
    Watch watch;
    HookScope hook(&watch.table);
    ASSERT_NO_FATAL_FAILURE(OpenOnDefaults(watch));
    QSignalSpy lost(lib_.get(), &CLiveLib::OnAudioError);

    // Ends a run that freezes from here on.
    ProgressWatchdog watchdog("the report of a server lost during a write",
                              std::chrono::seconds(90));
    watch.cut.store(lib_->audioOutput);
    ASSERT_TRUE(PumpUntil([&] { return watch.cutStage.load() == 1; }, 30000))
        << "no output call came";
    ASSERT_EQ(0, ::kill(pulse_->pid(), SIGKILL));
    EXPECT_TRUE(pulse_->WaitForExit(5000));
    EXPECT_TRUE(PumpUntil([&] { return !lost.isEmpty(); }, 30000));
    EXPECT_EQ(2, watch.cutStage.load()) << "the output's block was not written to a failed stream";
    ASSERT_EQ(1, lost.size());
    EXPECT_EQ(kAudioLostInputAndOutput, lost.at(0).at(0).toInt());
    EXPECT_FALSE(audioRunning.load());
    watchdog.Progress();

    ASSERT_NO_FATAL_FAILURE(RestartServerAndCapture(watch));
}

// A sink that the choice names is unloaded while the program idles, as a USB headset that is
// unplugged: the closed audio dialog warns within 2 s, from the server's own report, and the
// next start of audio fails with its message at once, where Qt's plug-in would wait for ever for
// a stream on a device that is gone.
TEST_F(PulseAudioTest, RemovedSinkIsReportedAndTheNextStartFails)
{
    using Clock = std::chrono::steady_clock;
    ASSERT_NO_FATAL_FAILURE(StartServer());
    std::string speakerModule;
    ASSERT_NO_FATAL_FAILURE(speakerModule = LoadNullSink("speaker"));
    UseServerSocket();
    lib_ = std::make_unique<CLiveLib>();
    OrvaAudioDevice speaker;
    speaker.name = QStringLiteral("speaker");
    speaker.channels = {AudioChannel{0, QStringLiteral("L")}, AudioChannel{1, QStringLiteral("R")}};
    lib_->NewAudioIO(QStringLiteral("Standard Windows"), OrvaAudioDevice(true), speaker, 0, 0, -10);
    ASSERT_EQ(QStringLiteral("speaker"), lib_->output.info.deviceName());
    store_.settings()->setValue(QLatin1String(audiokeys::kInterface),
                                QStringLiteral("Standard Windows"));
    store_.settings()->setValue(QLatin1String(audiokeys::kOutput), QStringLiteral("speaker"));

    std::vector<std::pair<QString, Clock::time_point>> boxes;
    const MessageBoxHook previousHook = SetMessageBoxHook([&](QMessageBox* box) {
        boxes.emplace_back(box->text(), Clock::now());
        return int(QMessageBox::Ok);
    });
    // The program's watcher with its ALSA endpoints left out: the server's devices are Qt's.
    chooseaudioio::notificationsFactory = [] {
        return new AudioDeviceNotifications(1500, [](DeviceSnapshot*) {});
    };
    auto dialog = std::make_unique<chooseaudioio>();  // hidden, as while the program idles
    chooseaudioio::notificationsFactory = {};
    ASSERT_NE(nullptr, dialog->notifications);
    QSignalSpy changes(dialog->notifications, &AudioDeviceNotifications::DeviceChanged);

    // A sink loaded now is reported as come: the watcher hears the server.
    ASSERT_NO_FATAL_FAILURE(LoadNullSink("probe"));
    const auto reported = [&](const char* name, unsigned state) {
        for (const QList<QVariant>& c : changes)
            if (c.at(1).toString() == QLatin1String(name) && c.at(2).toUInt() == state)
                return true;
        return false;
    };
    EXPECT_TRUE(PumpUntil([&] { return reported("probe", 1); }, 30000))
        << "no report of a new sink";
    EXPECT_TRUE(boxes.empty());

    ASSERT_NO_FATAL_FAILURE(Pactl({"unload-module", speakerModule}));
    const Clock::time_point unloaded = Clock::now();
    EXPECT_TRUE(PumpUntil([&] { return !boxes.empty(); }, 30000)) << "no warning";
    if (!boxes.empty()) {
        const auto warnedMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(boxes[0].second - unloaded)
                .count();
        std::cout << "warning " << warnedMs << " ms after the unload\n";
        EXPECT_LT(warnedMs, 2000);
        EXPECT_EQ(QStringLiteral("Your currently selected audio output is removed:\nspeaker"),
                  boxes[0].first);
    }

    // The microphone's start of audio: a box, not a freeze (the watchdog ends a run that hangs).
    QString error;
    Clock::time_point asked = Clock::now();
    {
        ProgressWatchdog watchdog("the start of audio on a removed sink", std::chrono::seconds(30));
        EXPECT_FALSE(lib_->StartAudioIO(&error));
    }
    const auto startMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count();
    std::cout << "start of audio failed after " << startMs << " ms\n";
    EXPECT_LT(startMs, 3000);
    EXPECT_TRUE(error.startsWith(QStringLiteral("Can not start audio I/O.")))
        << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("Output: speaker"))) << error.toStdString();
    EXPECT_FALSE(audioRunning.load());
    dialog.reset();
    SetMessageBoxHook(previousHook);
}

// The server is killed while the streams run and comes back 10 s later with the same devices:
// Qt's plug-in has given up on it by then, and the next start of audio plays again all the same.
// Qt's warnings are off, so nothing the plug-in prints can tell that it gave up.
TEST_F(PulseAudioTest, RestartedServerPlaysAgain)
{
    ASSERT_NO_FATAL_FAILURE(StartServer());
    UseServerSocket();
    SwitchOffQtWarnings();
    Watch watch;
    HookScope hook(&watch.table);
    ASSERT_NO_FATAL_FAILURE(OpenOnDefaults(watch));
    QSignalSpy lost(lib_.get(), &CLiveLib::OnAudioError);
    ASSERT_EQ(0, ::kill(pulse_->pid(), SIGKILL));
    EXPECT_TRUE(pulse_->WaitForExit(5000));
    EXPECT_TRUE(PumpUntil([&] { return !lost.isEmpty(); }, 10000));
    EXPECT_FALSE(audioRunning.load());

    // Down for 10 s with the event loop running: the plug-in's own retry comes and fails.
    PumpUntil([] { return false; }, 10000);
    ::unlink(socket_.c_str());  // the killed server's socket file; the new one replaces it
    ASSERT_NO_FATAL_FAILURE(StartServer());

    QString error;
    ASSERT_TRUE(lib_->StartAudioIO(&error)) << error.toStdString();
    const int before = watch.InputBytes();
    EXPECT_TRUE(
        PumpUntil([&] { return watch.InputBytes() >= before + kRate * kFrameBytes; }, 60000))
        << "no capture after the restart";
    ASSERT_NO_FATAL_FAILURE(RecordMonitor(1.0));
    EXPECT_EQ(1, lost.size()) << "the streams on the restarted server were lost";
    lib_->CloseAudioBackend();

    WavData wav;
    std::string readError;
    ASSERT_TRUE(ReadWav(dir_.File("monitor.wav"), &wav, &readError)) << readError;
    ASSERT_GE(wav.Frames(), size_t(kRate));
    const std::vector<double> tail(wav.samples.end() - kRate * 2, wav.samples.end());
    const std::vector<ToneMeasure> out = MeasureTone(tail, 2, kRate);
    std::cout << "monitor after the restart: " << out[0].hz << " Hz " << out[0].dbfs << " dBFS\n";
    EXPECT_NEAR(1000.0, out[0].hz, 1.0);
    EXPECT_GT(out[0].dbfs, -20.0);
}

// The audio I/O dialog's cue test on Qt audio while the server dies: the loss ends the test, so
// OK and Cancel serve again; with the server back, the cue test plays again.
TEST_F(PulseAudioTest, CueTestEndsWhenTheServerDiesAndRunsAfterItsRestart)
{
    ASSERT_NO_FATAL_FAILURE(StartServer());
    UseServerSocket();
    store_.settings()->setValue(QLatin1String(audiokeys::kInterface),
                                QStringLiteral("Standard Windows"));
    QStringList boxes;
    const MessageBoxHook previousHook = SetMessageBoxHook([&](QMessageBox* box) {
        boxes << box->text();
        return int(QMessageBox::Ok);
    });
    lib_ = std::make_unique<CLiveLib>();
    lib_->notify = NoNotify;
    lib_->bindAddress4 = QHostAddress(QStringLiteral("127.0.0.1"));
    StationProfile p = StereoL16Station("127.0.0.1:" + std::to_string(PickFreePort(SOCK_DGRAM)));
    lib_->NewProfile(&p);
    {
        QWidget main;
        auto* live = new LiveWindow(&main);
        main.show();
        live->NewProfile(&p, 0);
        chooseaudioio::notificationsFactory = [] { return nullptr; };
        chooseaudioio dialog;
        chooseaudioio::notificationsFactory = {};
        QObject::connect(&dialog,
                         &chooseaudioio::live_cue,
                         live,
                         &LiveWindow::on_MicAndCue,
                         Qt::DirectConnection);
        dialog.show();
        const auto cueRuns = [&] {
            return dialog.form->checkCue->isChecked() && lib_->audioInput != nullptr &&
                   lib_->audioInput->processedUSecs() > 0;
        };
        dialog.form->checkCue->click();
        ASSERT_TRUE(PumpUntil(cueRuns, 60000)) << boxes.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(dialog.form->OK->isEnabled());
        EXPECT_FALSE(dialog.form->Cancel->isEnabled());

        // Ends a run that freezes from here on (Qt's plug-in waiting for a stream).
        ProgressWatchdog watchdog("the cue test after the server's death",
                                  std::chrono::seconds(90));
        QSignalSpy lost(lib_.get(), &CLiveLib::OnAudioError);
        ASSERT_EQ(0, ::kill(pulse_->pid(), SIGKILL));
        EXPECT_TRUE(pulse_->WaitForExit(5000));
        EXPECT_TRUE(PumpUntil([&] { return !lost.isEmpty(); }, 10000));
        PumpUntil([] { return false; }, 300);  // the other stream's report comes to nothing
        EXPECT_FALSE(dialog.form->checkCue->isChecked());
        EXPECT_TRUE(dialog.form->OK->isEnabled());
        EXPECT_TRUE(dialog.form->Cancel->isEnabled());
        EXPECT_FALSE(audioRunning.load());

        PumpUntil([] { return false; }, 10000);
        ::unlink(socket_.c_str());
        ASSERT_NO_FATAL_FAILURE(StartServer());
        const int boxesBefore = boxes.size();
        dialog.form->checkCue->click();
        EXPECT_TRUE(PumpUntil(cueRuns, 60000)) << boxes.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(boxesBefore, boxes.size()) << boxes.join(QLatin1Char('|')).toStdString();
        dialog.form->checkCue->click();
        EXPECT_TRUE(dialog.form->Cancel->isEnabled());
        dialog.hide();
        lib_->Connect(false);
    }
    SetMessageBoxHook(previousHook);
}

// A watcher that started while no server ran connects to one that starts later as soon as the
// server's socket appears, not at its next plain retry (30 s on): the server lists it as a client.
TEST_F(PulseAudioTest, WatcherConnectsToAServerThatStartsLater)
{
    UseServerSocket();  // nobody listens there yet
    lib_ = std::make_unique<CLiveLib>();
    AudioDeviceNotifications watcher(
        1500, [](DeviceSnapshot*) {}, [] { return QStringList(); });
    PumpUntil([] { return false; }, 500);  // its first attempt has failed
    ASSERT_NO_FATAL_FAILURE(StartServer());
    const auto started = std::chrono::steady_clock::now();
    std::string clients;
    EXPECT_TRUE(PumpUntil(
        [&] {
            Pactl({"list", "clients"}, &clients);
            return clients.find("orvacast-vk device watch") != std::string::npos;
        },
        60000))
        << clients;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - started)
                        .count();
    std::cout << "watcher connected " << ms << " ms after the server's start\n";
    EXPECT_LT(ms, 5000);
}

// A sink loaded while the audio I/O dialog is shown appears in its output list, from the server's
// own report.
TEST_F(PulseAudioTest, ShownDialogListsASinkLoadedMeanwhile)
{
    ASSERT_NO_FATAL_FAILURE(StartServer());
    UseServerSocket();
    lib_ = std::make_unique<CLiveLib>();
    store_.settings()->setValue(QLatin1String(audiokeys::kInterface),
                                QStringLiteral("Standard Windows"));
    chooseaudioio::notificationsFactory = [] {
        return new AudioDeviceNotifications(1500, [](DeviceSnapshot*) {});
    };
    chooseaudioio dialog;
    chooseaudioio::notificationsFactory = {};
    dialog.show();
    const auto listed = [&](const char* name) {
        return !dialog.form->AudioOutput->findItems(QLatin1String(name), Qt::MatchExactly)
                    .isEmpty();
    };
    ASSERT_TRUE(PumpUntil([&] { return listed("nullsink"); }, 30000));
    ASSERT_NO_FATAL_FAILURE(LoadNullSink("headset"));
    const auto loaded = std::chrono::steady_clock::now();
    EXPECT_TRUE(PumpUntil([&] { return listed("headset"); }, 30000));
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - loaded)
                        .count();
    // The dialog's listing opens every ALSA PCM of the machine's configuration: it takes about
    // a second here, so only the report's arrival is the point.
    std::cout << "listed " << ms << " ms after the load\n";
}
}  // namespace

namespace {

// The loudest 20 ms window's level [dBFS] over frames [from, to), and the first and last window
// above threshold (-1 when none).
struct Windows {
    double maxDbfs = -200.0;
    long first = -1, last = -1;  // [frames]
};

Windows ScanWindows(const WavData& wav, double thresholdDbfs)
{
    Windows w;
    const long step = long(wav.rate) / 50;
    const long frames = long(wav.Frames());
    for (long at = 0; at + step <= frames; at += step) {
        double sum = 0.0;
        for (long i = at * wav.channels; i < (at + step) * wav.channels; ++i)
            sum += wav.samples[size_t(i)] * wav.samples[size_t(i)];
        const double dbfs = 10.0 * std::log10(sum / double(step * wav.channels) + 1e-20) + 3.01;
        w.maxDbfs = std::max(w.maxDbfs, dbfs);
        if (dbfs > thresholdDbfs) {
            if (w.first < 0)
                w.first = at;
            w.last = at + step;
        }
    }
    return w;
}

}  // namespace

// The incoming call's ring tone through a real server: the null sink's monitor carries it for
// longer than the tone file lasts (it loops) until the call is picked up, and silence after.
TEST_F(PulseAudioTest, RingToneLoopsUntilPickup)
{
    ASSERT_NO_FATAL_FAILURE(StartServer());
    UseServerSocket();
    // The tone file's length, from the resource itself.
    const std::string file = dir_.File("ringtone.wav");
    ASSERT_TRUE(QFile::copy(QStringLiteral(":/files/ringtone.wav"), QString::fromStdString(file)));
    WavData tone;
    std::string error;
    ASSERT_TRUE(ReadWav(file, &tone, &error)) << error;
    ASSERT_GT(tone.rate, 0);
    const double toneSeconds = double(tone.Frames()) / tone.rate;

    xplatform platform;
    platform.Notify(1, QStringLiteral("Caller"), 34);
    ASSERT_NO_FATAL_FAILURE(RecordMonitor(2.0 * toneSeconds + 1.5));
    ASSERT_EQ(0, ::rename(dir_.File("monitor.wav").c_str(), dir_.File("ringing.wav").c_str()));
    platform.notificationselected(QStringLiteral("pickup"));
    QTest::qWait(300);
    ASSERT_NO_FATAL_FAILURE(RecordMonitor(1.5));

    WavData ringing, after;
    ASSERT_TRUE(ReadWav(dir_.File("ringing.wav"), &ringing, &error)) << error;
    ASSERT_TRUE(ReadWav(dir_.File("monitor.wav"), &after, &error)) << error;
    const Windows r = ScanWindows(ringing, -50.0);
    const Windows a = ScanWindows(after, -50.0);
    std::cout << "ringing: loudest " << r.maxDbfs << " dBFS, heard from " << r.first << " to "
              << r.last << " of " << ringing.Frames() << " frames; tone file " << toneSeconds
              << " s; after pickup loudest " << a.maxDbfs << " dBFS\n";
    ASSERT_GE(r.first, 0) << "the ring tone never reached the sink";
    EXPECT_GT(double(r.last - r.first) / ringing.rate, toneSeconds) << "the ring tone did not loop";
    EXPECT_LT(a.maxDbfs, -60.0) << "the ring tone goes on after pickup";
}

}  // namespace pulse_e2e_test
