// A call instance (live_call_harness) stopped whole with SIGSTOP and resumed with
// SIGCONT, as a machine that stalls: the studio must not hear the reporter late afterwards. The
// harness sends plain RTP to a UDP socket of the test (rtp_studio.h), which notes each
// datagram's arrival, RTP timestamp and L16 samples; a datagram's delay is its arrival less its
// media time.
//
// - G.722 from Qt on a PulseAudio server of the test's own (the null sink's monitor as the
//   default source) or from the test device, stopped once for 1, 3 or 6 s: 1 to 4 s after it
//   resumed (4 to 7 s after a stop of 3 s), the delay is back within 0.3 s of the least delay
//   before the stop, and the audio the stop left too late is dropped, counted and a gap in the timestamps.
// - L16 from Qt on a pipe source that the test feeds in 10 ms pieces as they are spoken, with a
//   silent marker each second, stopped for 3 s twice, 20 s apart: a stall of the program is not
//   the source's own lateness however often it comes, so each stop is cut, and 4 to 7 s after
//   each the markers are on the wire within 0.3 s of their delay before the first.
// - L16 on that pipe source, the harness running free while the feeder holds its pieces back for
//   1 s every 15 s and then writes them at once (a source whose hand-over comes late now and
//   then): the first hold is cut (about 1 s of timestamps skipped, once), every later one is the
//   source's own lateness and goes out whole, and from 2 s after the second the markers are on the
//   wire about that lateness later than before the first, never more.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "harness_log.h"
#include "peer_runner.h"
#include "pipe_feeder.h"
#include "pulse_server.h"
#include "rtp_studio.h"
#include "stationprofile.h"

namespace send_stall_e2e_test {

namespace {

using Clock = StudioClock;

// Waits, pumping events, until until() holds; fails when no datagram has come for 60 s (a hang).
testing::AssertionResult WaitWhileSending(const RtpStudio& studio,
                                          const std::function<bool()>& until)
{
    Clock::time_point lastProgress = Clock::now();
    size_t count = studio.Count();
    while (!until()) {
        if (studio.Count() != count) {
            count = studio.Count();
            lastProgress = Clock::now();
        }
        if (Clock::now() - lastProgress > std::chrono::seconds(60))
            return testing::AssertionFailure() << "no datagram for 60 s, " << count << " in all";
        PumpUntil([] { return false; }, 5);
    }
    return testing::AssertionSuccess();
}

// Until `seconds` have passed since the first datagram came.
std::function<bool()> SentFor(const RtpStudio& studio, double seconds)
{
    return [&studio, seconds] {
        const Clock::time_point first = studio.FirstArrival();
        return first != Clock::time_point() && Clock::now() - first > Seconds(seconds);
    };
}

// Stops the harness whole for stopMs and lets it go on; returns when it was resumed.
Clock::time_point StopFor(pid_t pid, int stopMs)
{
    EXPECT_EQ(0, ::kill(pid, SIGSTOP));
    PumpUntil([] { return false; }, stopMs);
    EXPECT_EQ(0, ::kill(pid, SIGCONT));
    return Clock::now();
}

// The harness as the reporter's program: a plain RTP station of codec sending to port, its
// microphone on, for up to 600 s.
std::vector<std::string> HarnessArgs(int32_t codec, uint16_t port)
{
    return {LIVE_CALL_HARNESS,
            std::to_string(kProtocolRtp),
            std::to_string(codec),
            "127.0.0.1:" + std::to_string(port),
            "1",
            "1000",
            "600"};
}

// G.722's RTP clock runs at 8 kHz; a datagram carries one 20 ms frame.
constexpr int kG722Type = 9;
constexpr double kG722Clock = 8000.0;
constexpr uint32_t kG722FrameSteps = 160;

struct StallCase {
    const char* name;
    bool qtAudio;    // false: the test device
    int32_t stopMs;  // how long the harness is stopped
};

class SendStallE2e : public testing::TestWithParam<StallCase> {};

TEST_P(SendStallE2e, DelayReturnsAfterTheProcessWasStopped)
{
    ScratchDir dir("send-stall-e2e");
    ASSERT_TRUE(dir.ok()) << dir.error;
    std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen"};
    PeerRunner pulse("pulseaudio", dir.File("pulse.log"));
    if (GetParam().qtAudio) {
        // The null sink's monitor as the microphone: it hands over the short blocks a real
        // microphone on PulseAudio does.
        ASSERT_TRUE(StartPulseServer(dir, &pulse, "set-default-source nullsink.monitor\n"));
        env.push_back("PULSE_SERVER=unix:" + PulseSocket(dir));
        env.push_back("ORVACAST_HARNESS_QT_AUDIO=1");
    } else {
        env.push_back("ORVACAST_TEST_AUDIO=null");
    }
    RtpStudio studio;
    ASSERT_TRUE(studio.ok()) << "no UDP socket on 127.0.0.1";

    PeerRunner harness("harness", dir.File("harness.log"));
    ASSERT_TRUE(harness.Start(HarnessArgs(kCodecG722, studio.port()), env)) << harness.error;

    // 8 s of steady sending (Qt's stream start is over by then), the stop, then 5 s more.
    ASSERT_TRUE(WaitWhileSending(studio, SentFor(studio, 8.0)));
    const Clock::time_point stopAt = Clock::now();
    const Clock::time_point resumed = StopFor(harness.pid(), GetParam().stopMs);
    ASSERT_TRUE(WaitWhileSending(studio, [&] { return Clock::now() - resumed > Seconds(5); }));
    ASSERT_EQ(0, ::kill(harness.pid(), SIGTERM));
    EXPECT_TRUE(harness.WaitForExit(30000)) << harness.error;

    std::vector<RtpDatagram> got = studio.Got();
    got.erase(std::remove_if(
                  got.begin(), got.end(), [](const RtpDatagram& d) { return d.type != kG722Type; }),
              got.end());
    ASSERT_FALSE(got.empty());
    // The source's own delay: the least any datagram had before the stop. The mean of the 2 s
    // before it may still hold a lateness of the start that the send timing took as the source's
    // pace on a loaded machine and gives up within seconds (the stop's cut then takes it too).
    const double before = LeastDelayBetween(got, got.front().at, stopAt, kG722Clock);
    // 1 to 4 s after the harness resumed (4 to 7 s after a stop of 3 s).
    const double after =
        MeanDelayBetween(got, resumed + Seconds(1), resumed + Seconds(4), kG722Clock);
    // The stop's gap in the timestamps, beyond one frame.
    const Cuts cuts =
        CutsBetween(got, got.front().at, got.back().at + Seconds(1), kG722FrameSteps, kG722Clock);
    const uint32_t skippedFrames =
        uint32_t(std::lround(cuts.skipped * kG722Clock / kG722FrameSteps));
    const HarnessLog log = ReadHarnessLog(dir.File("harness.log"));
    const QJsonObject* send = log.First("send");
    ASSERT_NE(nullptr, send) << harness.Log();
    const QJsonObject counts = send->value(QLatin1String("send")).toObject();
    const int dropped = counts.value(QLatin1String("frames_dropped")).toInt();
    std::printf("%d ms stop: least delay before it %.0f ms, 1 to 4 s after it %.0f ms; %d frames "
                "dropped (%u skipped in the timestamps), %lld ms shown lost\n",
                GetParam().stopMs,
                before * 1000,
                after * 1000,
                dropped,
                skippedFrames,
                static_cast<long long>(counts.value(QLatin1String("lost_ms")).toDouble()));
    EXPECT_NEAR(before, after, 0.3);
    // Most of the stop was dropped, all of it counted and a gap in the timestamps.
    EXPECT_GE(dropped * 20, GetParam().stopMs * 2 / 3);
    EXPECT_EQ(uint32_t(dropped), skippedFrames);
    EXPECT_EQ(0, cuts.sequenceGaps);
    EXPECT_EQ(dropped * 20, counts.value(QLatin1String("lost_ms")).toInt());
}

INSTANTIATE_TEST_SUITE_P(Sources,
                         SendStallE2e,
                         testing::Values(StallCase{"QtOnPulseAudio_1s", true, 1000},
                                         StallCase{"QtOnPulseAudio_3s", true, 3000},
                                         StallCase{"QtOnPulseAudio_6s", true, 6000},
                                         StallCase{"TestDevice_3s", false, 3000}),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- two stops, measured with markers

constexpr int kPipeRate = 48000;                // [Hz] the pipe source's rate, mono s16le
constexpr int kPieceSamples = kPipeRate / 100;  // 10 ms: what the feeder writes at a time
constexpr int kBlockPieces = 100;               // 1 s: a tone and its marker
constexpr int kMarkerPiece = 50;                // the silence: from 0.5 s into each block...
constexpr int kMarkerPieces = 20;               // ...for 0.2 s
constexpr int kTones = 8;                       // block n sounds ToneHz(n % 8)
double ToneHz(int k)
{
    return 400.0 + 200.0 * k;
}

const std::vector<double>& Tones()
{
    static const std::vector<double> hz = [] {
        std::vector<double> v;
        for (int k = 0; k < kTones; ++k)
            v.push_back(ToneHz(k));
        return v;
    }();
    return hz;
}

// Writes the pipe source's FIFO from a thread of its own as a microphone speaks: piece p, the
// 10 ms spoken before the feed began + (p + 1) * 10 ms, is written at that time, and a piece the
// source held up as soon as it can be, so the audio is one unbroken stream in real time. Block n
// (pieces 100n to 100n + 99) sounds ToneHz(n % 8) with a silence from 0.5 to 0.7 s in it. The
// silence begins where the piece before it ends: it was captured when that piece was due. A
// write that comes late (a busy machine, the source holding the feed up) is the source's latency
// and counts in the delay, as a late hand-over of a real microphone's driver does.
// HoldEvery makes the feeder such a source: the pieces due within a hold are written at its end,
// all at once.
class PacedPipeFeeder {
public:
    struct Marker {
        int n;                       // of block n
        Clock::time_point captured;  // the due time of the piece before it
    };

    explicit PacedPipeFeeder(const std::string& fifo) : feed_(fifo)
    {
        feed_.Run([this] { Run(); });
    }

    bool ok() const { return feed_.ok(); }
    // From first on, holds the pieces back for `length` every `every` (length < every).
    void HoldEvery(Clock::time_point first, Clock::duration every, Clock::duration length)
    {
        const std::lock_guard<std::mutex> hold(lock_);
        holdFirst_ = first;
        holdEvery_ = every;
        holdLength_ = length;
    }
    // The starts of the holds so far; each ends `length` later.
    std::vector<Clock::time_point> Holds() const
    {
        const std::lock_guard<std::mutex> hold(lock_);
        return holds_;
    }
    std::vector<Marker> Markers() const
    {
        const std::lock_guard<std::mutex> hold(lock_);
        return markers_;
    }
    std::string Error() const { return feed_.Error(); }

private:
    // When the piece due at `due` is written: the end of the hold it falls in, else when due.
    Clock::time_point WriteAt(Clock::time_point due)
    {
        const std::lock_guard<std::mutex> hold(lock_);
        if (holdEvery_ <= Clock::duration::zero() || due < holdFirst_)
            return due;
        const Clock::time_point from = holdFirst_ + ((due - holdFirst_) / holdEvery_) * holdEvery_;
        if (due >= from + holdLength_)
            return due;
        if (holds_.empty() || holds_.back() != from)
            holds_.push_back(from);
        return from + holdLength_;
    }

    void Run()
    {
        std::vector<std::vector<int16_t>> blocks;
        for (int k = 0; k < kTones; ++k) {
            std::vector<int16_t> s(size_t(kBlockPieces) * kPieceSamples);
            for (size_t i = 0; i < s.size(); ++i) {
                const size_t piece = i / kPieceSamples;
                const bool silent = piece >= kMarkerPiece && piece < kMarkerPiece + kMarkerPieces;
                s[i] = silent ? 0
                              : int16_t(std::lround(16384.0 * std::sin(2 * M_PI * ToneHz(k) *
                                                                       double(i) / kPipeRate)));
            }
            blocks.push_back(std::move(s));
        }
        for (int64_t p = 0;; ++p) {
            const Clock::time_point due = feed_.start() + std::chrono::milliseconds(10 * (p + 1));
            if (!feed_.SleepUntil(WriteAt(due), std::chrono::milliseconds(5)))
                return;
            const int n = int(p / kBlockPieces);
            const int piece = int(p % kBlockPieces);
            if (!feed_.Write(blocks[size_t(n % kTones)].data() + size_t(piece) * kPieceSamples,
                             kPieceSamples * sizeof(int16_t)))
                return;
            if (piece == kMarkerPiece - 1) {
                const std::lock_guard<std::mutex> hold(lock_);
                markers_.push_back({n, due});
            }
        }
    }

    mutable std::mutex lock_;
    std::vector<Marker> markers_;  // under lock_
    Clock::time_point holdFirst_;  // under lock_, as are the hold's other words
    Clock::duration holdEvery_ = Clock::duration::zero();
    Clock::duration holdLength_ = Clock::duration::zero();
    std::vector<Clock::time_point> holds_;
    PipeFeed feed_;  // last: its thread starts once the other members are set, and ends first
};

// A PulseAudio server of dir's whose default source is a pipe source reading fifo.
testing::AssertionResult
StartPipeSource(const ScratchDir& dir, PeerRunner* pulse, const std::string& fifo)
{
    testing::AssertionResult done = StartPulseServer(dir, pulse);
    if (done)
        done = LoadPipeSource(dir, fifo, kPipeRate);
    return done;
}

// The harness's environment for Qt audio on dir's PulseAudio server.
std::vector<std::string> QtOnPulseEnv(const ScratchDir& dir)
{
    return {"QT_QPA_PLATFORM=offscreen",
            "PULSE_SERVER=unix:" + PulseSocket(dir),
            "ORVACAST_HARNESS_QT_AUDIO=1"};
}

std::vector<RtpDatagram> L16Datagrams(const RtpStudio& studio)
{
    std::vector<RtpDatagram> got = studio.Got();
    got.erase(std::remove_if(got.begin(),
                             got.end(),
                             [](const RtpDatagram& d) { return d.type != kL16StereoType; }),
              got.end());
    return got;
}

struct MarkerArrival {
    Clock::time_point at;
    double delay;  // [s] arrival less capture
};

// Each marker on the wire belongs to the block of its tone captured last before it arrived (the
// tones repeat every 8 s).
std::vector<MarkerArrival> MarkerArrivals(const std::vector<RtpDatagram>& got,
                                          const std::vector<PacedPipeFeeder::Marker>& markers)
{
    std::vector<MarkerArrival> arrivals;
    for (const WireMarker& m : FindMarkers(got, Tones()))
        for (size_t i = markers.size(); i-- > 0;)
            if (markers[i].n % kTones == m.tone && markers[i].captured <= m.at) {
                arrivals.push_back({m.at, SecondsBetween(markers[i].captured, m.at)});
                break;
            }
    return arrivals;
}

// The mean delay of the markers that arrived in [from, to); NAN when none did.
double MeanMarkerDelay(const std::vector<MarkerArrival>& arrivals,
                       Clock::time_point from,
                       Clock::time_point to)
{
    double sum = 0;
    int n = 0;
    for (const MarkerArrival& a : arrivals)
        if (a.at >= from && a.at < to) {
            sum += a.delay;
            ++n;
        }
    return n > 0 ? sum / n : NAN;
}

// The L16 harness on Qt audio, its microphone a pipe source the feeder fills as it is spoken,
// sending to the studio.
class SendStallMarkersE2e : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.ok()) << dir.error;
        const std::string fifo = dir.File("pa/fifo");
        ASSERT_TRUE(StartPipeSource(dir, &pulse, fifo));
        ASSERT_TRUE(studio.ok()) << "no UDP socket on 127.0.0.1";
        feeder = std::make_unique<PacedPipeFeeder>(fifo);
        ASSERT_TRUE(feeder->ok()) << "cannot open " << fifo;
        ASSERT_TRUE(harness.Start(HarnessArgs(kCodecL16, studio.port()), QtOnPulseEnv(dir)))
            << harness.error;
    }

    ScratchDir dir{"send-stall-e2e"};
    PeerRunner pulse{"pulseaudio", dir.File("pulse.log")};
    RtpStudio studio;
    std::unique_ptr<PacedPipeFeeder> feeder;
    PeerRunner harness{"harness", dir.File("harness.log")};
};

// The L16 harness on Qt audio, its microphone a pipe source the test feeds as it is spoken. 10 s
// after the first datagram the harness is stopped for 3 s, and again 20 s after the first stop:
// a machine that stalls now and then. Each stop is cut: at least 2 of its 3 s are skipped in the
// timestamps of the datagrams that arrived from 1 s before it to 7 s after it. And 4 to 7 s
// after each stop the markers arrive within 0.3 s of their delay (arrival less capture) in the
// 4 s before the first stop, and so does the audio's delay (arrival less media time).
TEST_F(SendStallMarkersE2e, EveryStopOfTheProgramIsCut)
{
    constexpr int kStopMs = 3000;
    ASSERT_TRUE(WaitWhileSending(studio, SentFor(studio, 10.0)));
    const Clock::time_point firstStop = Clock::now();
    StopFor(harness.pid(), kStopMs);
    ASSERT_TRUE(WaitWhileSending(studio, [&] { return Clock::now() - firstStop > Seconds(20); }));
    const Clock::time_point secondStop = Clock::now();
    StopFor(harness.pid(), kStopMs);
    ASSERT_TRUE(WaitWhileSending(studio, [&] { return Clock::now() - secondStop > Seconds(8); }));
    ASSERT_EQ(0, ::kill(harness.pid(), SIGTERM));
    EXPECT_TRUE(harness.WaitForExit(30000)) << harness.error;
    ASSERT_EQ("", feeder->Error());

    const std::vector<RtpDatagram> got = L16Datagrams(studio);
    ASSERT_FALSE(got.empty());
    // A datagram carries one frame; its timestamps count the samples of a channel.
    const uint32_t frameSteps = uint32_t(got.front().samples.size());
    const std::vector<MarkerArrival> arrivals = MarkerArrivals(got, feeder->Markers());
    const auto markerDelay = [&](Clock::time_point from, Clock::time_point to) {
        return MeanMarkerDelay(arrivals, from, to);
    };

    const double markersBefore = markerDelay(firstStop - Seconds(4), firstStop);
    const double audioBefore = MeanDelayBetween(got, firstStop - Seconds(2), firstStop, kL16Rate);
    bool firstLine = true;
    for (const Clock::time_point stop : {firstStop, secondStop}) {
        const Cuts cuts =
            CutsBetween(got, stop - Seconds(1), stop + Seconds(7), frameSteps, kL16Rate);
        const double markersAfter = markerDelay(stop + Seconds(4), stop + Seconds(7));
        const double audioAfter =
            MeanDelayBetween(got, stop + Seconds(4), stop + Seconds(7), kL16Rate);
        const char* which = firstLine ? "first" : "second";
        std::printf("%s stop: %.2f s skipped in %d cuts from 1 s before it to 7 s after, %d "
                    "sequence gaps; "
                    "marker delay %.3f s before the first stop, %.3f s 4 to 7 s after this one; "
                    "audio delay %.3f s and %.3f s\n",
                    which,
                    cuts.skipped,
                    cuts.count,
                    cuts.sequenceGaps,
                    markersBefore,
                    markersAfter,
                    audioBefore,
                    audioAfter);
        EXPECT_GE(cuts.skipped, kStopMs * 2 / 3 / 1000.0) << "the " << which << " stop";
        EXPECT_EQ(0, cuts.sequenceGaps) << "the " << which << " stop";
        EXPECT_NEAR(markersBefore, markersAfter, 0.3) << "the " << which << " stop";
        EXPECT_NEAR(audioBefore, audioAfter, 0.3) << "the " << which << " stop";
        firstLine = false;
    }
}

// The L16 harness on the pipe source, running free, while the feeder holds its pieces back for
// 1 s every 15 s from 15 s after the first datagram on, five times in an 80 s call, and then
// writes them at once: a source whose hand-over comes late now and then. The first hold is the
// source's lateness seen for the first time: cut once, about its 1 s skipped in the timestamps,
// each dropped frame counted. The later ones come again within 30 s of the last: the source's
// own, let through whole (no more cut, no sequence gap) and learned, so from 2 s after the second
// hold every marker arrives 0.6 to 1.3 s later than the markers did in the 4 s before the first
// (the lateness less the part of it the first late sample did not wait), and no marker is ever
// later than that. From 2 s after each hold to the next, and before the first, the call sends at
// least 90 % of the frames due.
TEST_F(SendStallMarkersE2e, ASourceLateAgainAndAgainIsCutOnceThenSentWhole)
{
    constexpr int kHolds = 5;
    const Clock::duration holdEvery = Seconds(15);
    const Clock::duration holdLength = Seconds(1);
    ASSERT_TRUE(WaitWhileSending(studio, SentFor(studio, 0.0)));
    const Clock::time_point firstArrival = studio.FirstArrival();
    feeder->HoldEvery(firstArrival + holdEvery, holdEvery, holdLength);
    // 5 s after the last hold began.
    const Clock::time_point end = firstArrival + (kHolds + 1) * holdEvery - Seconds(10);
    ASSERT_TRUE(WaitWhileSending(studio, [&] { return Clock::now() >= end; }));
    ASSERT_EQ(0, ::kill(harness.pid(), SIGTERM));
    EXPECT_TRUE(harness.WaitForExit(30000)) << harness.error;
    ASSERT_EQ("", feeder->Error());

    std::vector<Clock::time_point> holds = feeder->Holds();
    holds.erase(
        std::remove_if(holds.begin(), holds.end(), [&](Clock::time_point h) { return h >= end; }),
        holds.end());
    ASSERT_EQ(size_t(kHolds), holds.size());
    const std::vector<RtpDatagram> got = L16Datagrams(studio);
    ASSERT_FALSE(got.empty());
    const uint32_t frameSteps = uint32_t(got.front().samples.size());
    const double framesPerSecond = kL16Rate / frameSteps;
    const auto sinceFirst = [&](Clock::time_point t) { return SecondsBetween(firstArrival, t); };

    // Every cut of the call, where it arrived.
    for (size_t k = 1; k < got.size(); ++k) {
        const uint32_t step = got[k].timestamp - got[k - 1].timestamp;
        if (step > frameSteps)
            std::printf("cut at %.2f s: %.3f s skipped (%.2f datagrams)\n",
                        sinceFirst(got[k].at),
                        double(step - frameSteps) / kL16Rate,
                        double(step - frameSteps) / frameSteps);
    }
    const std::vector<MarkerArrival> arrivals = MarkerArrivals(got, feeder->Markers());
    const double before = MeanMarkerDelay(arrivals, holds[0] - Seconds(4), holds[0]);
    std::printf("marker delay before the first hold: %.3f s\n", before);
    for (const MarkerArrival& a : arrivals)
        std::printf("marker at %.2f s: delay %.3f s, %+.3f s on before\n",
                    sinceFirst(a.at),
                    a.delay,
                    a.delay - before);
    ASSERT_FALSE(std::isnan(before)) << "no marker in the 4 s before the first hold";

    // The first hold is cut once; nothing after it is cut.
    const Cuts firstHold =
        CutsBetween(got, holds[0] - Seconds(1), holds[0] + Seconds(7), frameSteps, kL16Rate);
    const Cuts fromFirst = CutsBetween(got, holds[0] - Seconds(1), end, frameSteps, kL16Rate);
    for (int k = 0; k < kHolds; ++k) {
        const Cuts c =
            CutsBetween(got, holds[k] - Seconds(1), holds[k] + Seconds(7), frameSteps, kL16Rate);
        std::printf("hold %d at %.2f s: %.3f s skipped in %d cuts from 1 s before it to 7 s "
                    "after, %d sequence gaps\n",
                    k + 1,
                    sinceFirst(holds[k]),
                    c.skipped,
                    c.count,
                    c.sequenceGaps);
    }
    EXPECT_EQ(1, firstHold.count);
    EXPECT_NEAR(1.0, firstHold.skipped, 0.15);
    EXPECT_EQ(1, fromFirst.count) << "a cut after the first hold";
    EXPECT_EQ(0, fromFirst.sequenceGaps);

    // The frames dropped are counted: the harness's count is the call's gaps in the timestamps. A
    // dropped frame is one of the 48 kHz input, its length about a datagram's (within 0.2 %:
    // the input frame is a whole number of samples at 48 kHz, the datagram at 44.1 kHz).
    const HarnessLog log = ReadHarnessLog(dir.File("harness.log"));
    const QJsonObject* send = log.First("send");
    ASSERT_NE(nullptr, send) << harness.Log();
    const int dropped = send->value(QLatin1String("send"))
                            .toObject()
                            .value(QLatin1String("frames_dropped"))
                            .toInt();
    const Cuts call =
        CutsBetween(got, got.front().at, got.back().at + Seconds(1), frameSteps, kL16Rate);
    std::printf(
        "%d frames dropped, %.3f s skipped in the call's timestamps\n", dropped, call.skipped);
    EXPECT_NEAR(dropped / framesPerSecond, call.skipped, 0.01 * call.skipped);

    // From 2 s after the second hold on, the markers are the learned lateness later, no more.
    int steady = 0;
    for (const MarkerArrival& a : arrivals) {
        if (a.at >= holds[0] - Seconds(4))
            EXPECT_LE(a.delay, before + 1.3) << "the marker at " << sinceFirst(a.at) << " s";
        if (a.at < holds[1] + Seconds(2))
            continue;
        ++steady;
        EXPECT_GE(a.delay, before + 0.6) << "the marker at " << sinceFirst(a.at) << " s";
    }
    // One marker a second from 2 s after the second hold to the end.
    EXPECT_GE(steady, int(SecondsBetween(holds[1] + Seconds(2), end)) - 2);

    // The call sends throughout.
    for (int k = 0; k <= kHolds; ++k) {
        const Clock::time_point from = k == 0 ? holds[0] - Seconds(4) : holds[k - 1] + Seconds(2);
        const Clock::time_point to = k < kHolds ? holds[k] : end;
        const size_t sent = CutsBetween(got, from, to, frameSteps, kL16Rate).datagrams;
        std::printf("%.2f to %.2f s: %zu datagrams\n", sinceFirst(from), sinceFirst(to), sent);
        EXPECT_GE(double(sent), 0.9 * SecondsBetween(from, to) * framesPerSecond)
            << "from " << sinceFirst(from) << " s to " << sinceFirst(to) << " s";
    }
}

}  // namespace

}  // namespace send_stall_e2e_test
