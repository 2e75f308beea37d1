// One call instance for end-to-end tests: a station from the arguments, the test audio device
// with a tone, NewProfile, MicOnOff and Connect, then the live window's 100 ms poll
// (CLiveLib::PollEngine) and the level meter's 30 ms readouts; every state change, call code,
// LED value and change of the status texts is printed as a JSON line, after code 52 the send
// format (the caller's, for a station that follows it), and at the end the tone of what was
// played. The incoming-call window and its ring tone
// are the real ones: the process is a widget application (offscreen unless QT_QPA_PLATFORM says
// otherwise) with the process-wide xplatform, whose Pickup takes the call and whose Dismiss
// declines it, as the main window connects them. CLiveLib is process-wide: two instances are two
// processes.
//
//   live_call_harness <protocol> <codec> <server> <mic 0|1> <tone Hz> <seconds> [measure at s]
// The played tone is measured over the second before "measure at" (default: the end). "+S" measures
// S seconds after the call first streams (state 10) and then hangs up; "+S:wait" measures then and
// waits for the peer to end the call; "+S:decoded" measures S seconds after the first decoded
// packet (a receiver streams from its start, before any sender does) and hangs up. <seconds> then
// only bounds a call that never comes.
// ORVACAST_TEST_AUDIO, when set, is the test device as the program would take it (tone, format,
// out=PATH.wav for what is played), and the tone argument is not used. ORVACAST_HARNESS_QT_AUDIO,
// when set instead, opens Qt audio on the system's default devices ("Standard Windows"), as
// the program does on PulseAudio. Before the hang-up, the audio dropped before sending and the
// send delay of the call are printed: {"send":{"frames_dropped":N,"lost_ms":M,"delay_ms":D}}.
// Stream stations (protocol 0 or 2): <server> is the server text (host:port); the rest comes from
// ORVACAST_HARNESS_STREAM, comma-separated, every key optional: mount=, user=, password=, title=,
// rate=, channels=, bitrate=. A stream that fails on air (code 42) ends the run.
// SIGTERM and SIGINT end the run as its time limit does: the call is hung up and the final
// counters are printed.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include "appcore.h"
#include "backends/null/nullaudio.h"
#include "clivelib.h"
#include "shoutstream.h"
#include "sip_harness.h"
#include "tone.h"
#include "xplatform.h"

namespace {

// SIGTERM and SIGINT write a byte here; the event loop reads it and ends the run.
int g_signalPipe[2] = {-1, -1};

void OnStopSignal(int)
{
    const char b = 1;
    [[maybe_unused]] const ssize_t n = write(g_signalPipe[1], &b, 1);
    EndStreamConnects();  // as the program does: a stream's connect gives up at once
}

void Line(const QString& json)
{
    std::printf("%s\n", json.toUtf8().constData());
    std::fflush(stdout);
}

// The stream options of ORVACAST_HARNESS_STREAM (see above); false for an unknown key.
bool ApplyStreamOptions(const char* text, StationProfile* p)
{
    if (text == nullptr)
        return true;
    const QStringList items = QString::fromUtf8(text).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& item : items) {
        const int eq = item.indexOf(QLatin1Char('='));
        const QString key = item.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : item.mid(eq + 1).toUtf8();
        if (key == QLatin1String("mount"))
            CopyBoundedString(p->mount, value.constData());
        else if (key == QLatin1String("user"))
            CopyBoundedString(p->user, value.constData());
        else if (key == QLatin1String("password"))
            CopyBoundedString(p->password, value.constData());
        else if (key == QLatin1String("title"))
            CopyBoundedString(p->streamTitle, value.constData());
        else if (key == QLatin1String("rate"))
            p->sampleRate = value.toInt();
        else if (key == QLatin1String("channels"))
            p->channels = uint8_t(value.toInt());
        else if (key == QLatin1String("bitrate"))
            p->bitrate = value.toInt();
        else
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 7 && argc != 8) {
        std::fprintf(stderr, "usage: %s protocol codec server mic hz seconds\n", argv[0]);
        return 2;
    }
    ScopedSettingsStore store;
    CreateGlobalXplatform();
    // Ended before the application: it owns a window and a sound.
    struct PlatformEnd {
        ~PlatformEnd() { DestroyGlobalXplatform(); }
    } platformEnd;
    CLiveLib lib;
    NullAudioConfig audio;
    const bool qtAudio = std::getenv("ORVACAST_HARNESS_QT_AUDIO") != nullptr;
    if (!qtAudio && std::getenv("ORVACAST_TEST_AUDIO") != nullptr) {
        if (!TestAudioFromEnvironment(&audio)) {
            std::fprintf(stderr, "ORVACAST_TEST_AUDIO: not a test device set-up\n");
            return 2;
        }
    } else {
        for (double& hz : audio.hz)
            hz = std::atof(argv[5]);
    }
    if (!qtAudio)
        lib.UseTestAudio(&audio);  // Qt audio is chosen after the station, below
    lib.bindAddress4 = QHostAddress(QStringLiteral("127.0.0.1"));
    lib.bindAddress6 = QHostAddress(QStringLiteral("::1"));

    StationProfile p;
    ClearStationProfile(&p, 0);
    CopyBoundedString(p.name, "Harness");
    CopyBoundedString(p.server, argv[3]);
    p.protocol = std::atoi(argv[1]);
    p.codec = uint8_t(std::atoi(argv[2]));
    p.channels = 2;
    p.sampleRate = 48000;
    p.bitrate = 1536000;
    if (IsStreamingProtocol(p.protocol) &&
        !ApplyStreamOptions(std::getenv("ORVACAST_HARNESS_STREAM"), &p)) {
        std::fprintf(stderr, "ORVACAST_HARNESS_STREAM: unknown key\n");
        return 2;
    }

    std::function<void()> finish;
    SipHarness sip(&lib, Line);
    QObject::connect(
        &lib,
        &CLiveLib::UpdateCall,
        &app,
        [&](QString text, int code) {
            Line(QStringLiteral("{\"code\":%1,\"text\":%2}")
                     .arg(code)
                     .arg(HarnessJsonText(text.toUtf8().constData())));
            if (code == kCodeReceiveFormatKnown)
                Line(QStringLiteral("{\"adopted\":{\"codec\":%1,\"channels\":%2,\"rate\":%3}}")
                         .arg(lib.config.codec)
                         .arg(lib.config.channels)
                         .arg(lib.config.networkRate));
            sip.OnCode(code);
            if (code == kCodeStreamFailed)
                finish();
        },
        Qt::QueuedConnection);
    QObject::connect(
        &lib, &CLiveLib::DrawLED, &app, [](int v) { Line(QStringLiteral("{\"led\":%1}").arg(v)); });
    QObject::connect(
        &lib,
        &CLiveLib::UpdateStatusLabel,
        &app,
        [](QStringList labels) {
            QStringList quoted;
            for (const QString& l : labels)
                quoted << HarnessJsonText(l.toUtf8().constData());
            Line(QStringLiteral("{\"status\":[%1]}").arg(quoted.join(QLatin1Char(','))));
        },
        Qt::QueuedConnection);

    // The live window's poll period; a SIP option may set another one below.
    lib.ResetConnectionTimer(100);

    // SIP stations: options from ORVACAST_HARNESS_SIP (sip_harness.h).
    sip.Configure(&p);
    // The user's answer at the incoming-call window.
    QObject::connect(
        xplatform::Instance(),
        &xplatform::Pickup,
        &app,
        [&] {
            const QString taken = lib.MicOnOff(true);
            sip.micChecked = taken.isEmpty();
            Line(QStringLiteral("{\"take\":%1}").arg(HarnessJsonText(taken.toUtf8().constData())));
        },
        Qt::QueuedConnection);
    QObject::connect(xplatform::Instance(), &xplatform::Dismiss, &lib, &CLiveLib::CallDismiss);
    lib.NewProfile(&p);
    if (qtAudio)
        lib.NewAudioIO(QStringLiteral("Standard Windows"),
                       OrvaAudioDevice(true),
                       OrvaAudioDevice(true),
                       0,
                       0,
                       -10);
    if (std::atoi(argv[4]) != 0) {
        const QString r = lib.MicOnOff(true);
        sip.micChecked = r.isEmpty();
        Line(QStringLiteral("{\"mic\":%1}").arg(HarnessJsonText(r.toUtf8().constData())));
    }
    // In place before the connect: a signal while it waits is read once an event loop runs (a
    // connect that resolves a name runs one before the end of the run is set up).
    bool stopAsked = false;
    std::unique_ptr<QSocketNotifier> stopNotifier;
    if (pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        stopNotifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
        QObject::connect(stopNotifier.get(), &QSocketNotifier::activated, &app, [&] {
            char b[16];
            while (read(g_signalPipe[0], b, sizeof b) > 0) {
            }
            Line(QStringLiteral("{\"signal\":\"stop\"}"));
            stopAsked = true;
            if (finish)
                finish();
        });
        struct sigaction sa {};
        sa.sa_handler = OnStopSignal;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGTERM, &sa, nullptr);
        sigaction(SIGINT, &sa, nullptr);
    }
    // A stream's connect returns once it has started: its outcome is the connect's line.
    bool finishAfterConnect = false;
    auto connectLine = [](const QString& r) {
        Line(QStringLiteral("{\"connect\":%1}").arg(HarnessJsonText(r.toUtf8().constData())));
    };
    QObject::connect(
        &lib,
        &CLiveLib::StreamConnectDone,
        &app,
        [&](QString r) {
            connectLine(r);
            if (finishAfterConnect)
                finish();
        },
        Qt::QueuedConnection);
    const QString r = lib.Connect(true);
    if (!lib.StreamConnectPending())
        connectLine(r);

    // "+S", "+S:wait" and "+S:decoded": the measurement follows the call's progress, not the
    // clock.
    const std::string at = argc == 8 ? argv[7] : "";
    const bool afterUp = !at.empty() && at[0] == '+';
    const bool waitForPeer = afterUp && at.find(":wait") != std::string::npos;
    const bool afterDecoded = afterUp && at.find(":decoded") != std::string::npos;
    const int measureDelayMs = afterUp ? int(std::atof(at.c_str() + 1) * 1000) : 0;
    bool measureScheduled = false;
    std::function<void()> measure;

    int state = -1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        const int now = lib.callState.load();
        if (now != state) {
            state = now;
            Line(QStringLiteral("{\"state\":%1}").arg(now));
        }
        const bool streaming =
            afterDecoded ? lib.decodeSeen.load(std::memory_order_relaxed) : now == 10;
        if (afterUp && streaming && !measureScheduled) {
            measureScheduled = true;
            QTimer::singleShot(measureDelayMs, &app, [&] {
                measure();
                if (!waitForPeer)
                    finish();
            });
        }
        if (waitForPeer && measureScheduled && now != 10)
            finish();  // the peer ended the call
        lib.PollEngine();
        sip.Poll();
    });
    poll.start(100);
    // The level meter's readouts, which keep the status texts.
    QTimer meter;
    QObject::connect(&meter, &QTimer::timeout, &app, [&] {
        MeterReadout in, out;
        PeerStatus peer;
        ReceiveStatistics stats;
        lib.GetLevels(&in, &out);
        lib.GetNetworkStats(&peer, &stats);
    });
    meter.start(30);
    bool measured = false;
    measure = [&] {
        if (measured)
            return;
        measured = true;
        if (NullAudioDevice* d = lib.TestAudioDevice()) {
            const int bits = lib.outputFormat.sampleSize();
            const int channels = lib.outputFormat.channelCount();
            const int rate = lib.outputFormat.sampleRate();
            std::vector<double> s = PackedPcmToDouble(d->TakeCapture(), bits);
            // The last second: the start holds the buffering.
            const size_t keep = size_t(rate) * size_t(channels);
            if (s.size() > keep)
                s.erase(s.begin(), s.end() - long(keep));
            const std::vector<ToneMeasure> m = MeasureTone(s, channels, rate);
            if (!m.empty())
                Line(QStringLiteral("{\"played_hz\":%1,\"played_dbfs\":%2}")
                         .arg(m[0].hz, 0, 'f', 1)
                         .arg(m[0].dbfs, 0, 'f', 2));
        }
    };
    const double seconds = std::atof(argv[6]);
    if (!afterUp) {
        const double measureAt = argc == 8 ? std::atof(argv[7]) : seconds;
        QTimer::singleShot(int(measureAt * 1000), &app, [&] { measure(); });
    }
    bool finished = false;
    finish = [&] {
        if (finished)
            return;
        // A stream's connect in progress gives its outcome first: a stop's EndStreamConnects
        // makes it come at the next poll, the time limit within the connect's bound.
        if (lib.StreamConnectPending()) {
            finishAfterConnect = true;
            return;
        }
        finished = true;
        poll.stop();
        meter.stop();
        // Timers of 2 s and more are coarse: the measurement's may come after this one, and
        // the hang-up stops the device it reads.
        measure();
        {
            EngineHandle* cell = lib.engineHandle.load(std::memory_order_relaxed);
            lib.PollEngine();
            Line(QStringLiteral("{\"send\":{\"frames_dropped\":%1,\"lost_ms\":%2,"
                                "\"delay_ms\":%3}}")
                     .arg(cell != nullptr ? LiveLibFramesDropped(cell) : 0)
                     .arg(lib.sendLossMs)
                     .arg(lib.sendDelayMs));
        }
        lib.Connect(false);
        Line(QStringLiteral("{\"state\":%1}").arg(lib.callState.load()));
        app.quit();
    };
    QTimer::singleShot(int(seconds * 1000) + 1, &app, [&] { finish(); });
    if (stopAsked)
        QTimer::singleShot(0, &app, [&] { finish(); });
    return app.exec();
}
