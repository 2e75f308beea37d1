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
// - L16 on that pipe source, the feeder falling 0.25 s behind 14 s into the call and staying
//   there (a pause, then real time from where it was: no audio lost), the sound server, the
//   feeder and (below them) the harness at real-time priorities, so that a busy machine holds
//   none of them: the source's new pace costs at most the two hand-overs that showed it (at most
//   0.35 s skipped, in one cut, and no cut later), and from 4 s after it the markers are on the
//   wire at most 0.35 s later than before it.
// - L16 on that pipe source, the harness pinned to two cores beside a busy loop of normal
//   priority, starved there twelve times by a SCHED_FIFO busy loop on each core (0.6 to 1.9 s at
//   a time) while the sound server and the feeder run on time at a higher real-time priority: a
//   starved program is a stall of the program, so each burst costs at most its own audio and
//   0.3 s, and 4 to 7 s after each the markers are on the wire within 0.3 s of their delay before
//   the first: the delay does not climb.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sched.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "harness_log.h"
#include "peer_runner.h"
#include "pipe_feeder.h"
#include "pulse_server.h"
#include "rtp_studio.h"
#include "stationprofile.h"
#include "thread_ids.h"

namespace send_stall_e2e_test {

namespace {

using Clock = StudioClock;

// Waits, pumping events, until until() holds; fails when no datagram has come for 60 s (a hang),
// or none at all within the bound of a peer's start (a harness starting on starved cores).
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
        const auto quiet = count == 0 ? std::chrono::milliseconds(kPeerReadyBoundMs)
                                      : std::chrono::milliseconds(60000);
        if (Clock::now() - lastProgress > quiet)
            return testing::AssertionFailure()
                   << "no datagram for " << quiet.count() / 1000 << " s, " << count << " in all";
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
// all at once. FallBehind makes it one that falls behind and stays: every piece from a time on is
// written that much later, none lost and none caught up.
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
    // From at on, writes every piece `by` later than it is due.
    void FallBehind(Clock::time_point at, Clock::duration by)
    {
        const std::lock_guard<std::mutex> hold(lock_);
        fallAt_ = at;
        fallBy_ = by;
    }
    // [s] the most a write has ended after the time the feeder had for it: how far a busy
    // machine held the source up (the feeder's thread, or the server not reading).
    double LatestWrite() const
    {
        const std::lock_guard<std::mutex> hold(lock_);
        return std::chrono::duration<double>(latest_).count();
    }
    // [s] the most the feeder's thread woke after the time it had for a write.
    double LatestWake() const
    {
        const std::lock_guard<std::mutex> hold(lock_);
        return std::chrono::duration<double>(latestWake_).count();
    }
    // The feeding thread's id; 0 until it runs.
    pid_t ThreadId() const { return tid_.load(std::memory_order_relaxed); }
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
    // When the piece due at `due` is written: the end of the hold it falls in, else when due;
    // then later by what the feeder has fallen behind.
    Clock::time_point WriteAt(Clock::time_point due)
    {
        const std::lock_guard<std::mutex> hold(lock_);
        if (fallBy_ > Clock::duration::zero() && due >= fallAt_)
            due += fallBy_;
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
        tid_.store(OwnThreadId(), std::memory_order_relaxed);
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
            const Clock::time_point at = WriteAt(due);
            if (!feed_.SleepUntil(at, std::chrono::milliseconds(5)))
                return;
            const Clock::time_point woke = Clock::now();
            const int n = int(p / kBlockPieces);
            const int piece = int(p % kBlockPieces);
            if (!feed_.Write(blocks[size_t(n % kTones)].data() + size_t(piece) * kPieceSamples,
                             kPieceSamples * sizeof(int16_t)))
                return;
            const std::lock_guard<std::mutex> hold(lock_);
            latest_ = std::max(latest_, Clock::now() - at);
            latestWake_ = std::max(latestWake_, woke - at);
            if (piece == kMarkerPiece - 1)
                markers_.push_back({n, due});
        }
    }

    mutable std::mutex lock_;
    std::vector<Marker> markers_;  // under lock_
    Clock::time_point holdFirst_;  // under lock_, as are the hold's other words
    Clock::duration holdEvery_ = Clock::duration::zero();
    Clock::duration holdLength_ = Clock::duration::zero();
    std::vector<Clock::time_point> holds_;
    Clock::time_point fallAt_;  // under lock_
    Clock::duration fallBy_ = Clock::duration::zero();
    Clock::duration latest_ = Clock::duration::zero();      // under lock_
    Clock::duration latestWake_ = Clock::duration::zero();  // under lock_
    std::atomic<pid_t> tid_{0};                             // relaxed: stands alone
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

// Every cut of the call, where it arrived (seconds after origin).
void PrintCuts(const std::vector<RtpDatagram>& got, uint32_t frameSteps, Clock::time_point origin)
{
    for (size_t k = 1; k < got.size(); ++k) {
        const uint32_t step = got[k].timestamp - got[k - 1].timestamp;
        if (step > frameSteps)
            std::printf("cut at %.2f s: %.3f s skipped (%.2f datagrams)\n",
                        SecondsBetween(origin, got[k].at),
                        double(step - frameSteps) / kL16Rate,
                        double(step - frameSteps) / frameSteps);
    }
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
        ASSERT_NO_FATAL_FAILURE(BeforeHarness());
        std::vector<std::string> argv = launcher;
        for (const std::string& arg : HarnessArgs(kCodecL16, studio.port()))
            argv.push_back(arg);
        ASSERT_TRUE(harness.Start(argv, QtOnPulseEnv(dir))) << harness.error;
    }

    // Ends the call (SIGTERM: the harness hangs up and exits). got: the L16 datagrams the studio
    // got, never none; frameSteps: a datagram's step of the timestamps (it carries one frame;
    // they count the samples of a channel).
    void EndCall(std::vector<RtpDatagram>* got, uint32_t* frameSteps)
    {
        ASSERT_EQ(0, ::kill(harness.pid(), SIGTERM));
        EXPECT_TRUE(harness.WaitForExit(30000)) << harness.error;
        ASSERT_EQ("", feeder->Error());
        *got = L16Datagrams(studio);
        ASSERT_FALSE(got->empty());
        *frameSteps = uint32_t(got->front().samples.size());
    }

    // What a derived fixture does once the source runs, before the harness starts.
    virtual void BeforeHarness() {}

    // A command the harness runs under (it execs the harness, so the pid stays); none: none.
    std::vector<std::string> launcher;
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
    std::vector<RtpDatagram> got;
    uint32_t frameSteps = 0;
    ASSERT_NO_FATAL_FAILURE(EndCall(&got, &frameSteps));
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
    std::vector<RtpDatagram> got;
    uint32_t frameSteps = 0;
    ASSERT_NO_FATAL_FAILURE(EndCall(&got, &frameSteps));

    std::vector<Clock::time_point> holds = feeder->Holds();
    holds.erase(
        std::remove_if(holds.begin(), holds.end(), [&](Clock::time_point h) { return h >= end; }),
        holds.end());
    ASSERT_EQ(size_t(kHolds), holds.size());
    const double framesPerSecond = kL16Rate / frameSteps;
    const auto sinceFirst = [&](Clock::time_point t) { return SecondsBetween(firstArrival, t); };
    PrintCuts(got, frameSteps, firstArrival);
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

// ---- a source on time

// The ids of process pid's threads.
std::vector<pid_t> ThreadsOf(pid_t pid)
{
    std::vector<pid_t> tids;
    std::error_code error;
    for (const auto& task :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error))
        tids.push_back(pid_t(std::atoi(task.path().filename().c_str())));
    return tids;
}

// Thread tid at SCHED_FIFO priority; what names it in the message.
testing::AssertionResult AtFifo(pid_t tid, int priority, const std::string& what)
{
    sched_param p{};
    p.sched_priority = priority;
    if (::sched_setscheduler(tid, SCHED_FIFO, &p) != 0)
        return testing::AssertionFailure()
               << "sched_setscheduler(" << what << " thread " << tid << ", SCHED_FIFO, " << priority
               << "): " << std::strerror(errno);
    return testing::AssertionSuccess();
}

// Every thread of process pid at SCHED_FIFO priority.
testing::AssertionResult AllAtFifo(pid_t pid, int priority, const std::string& what)
{
    const std::vector<pid_t> tids = ThreadsOf(pid);
    if (tids.empty())
        return testing::AssertionFailure() << what << " (pid " << pid << ") has no threads";
    sched_param p{};
    p.sched_priority = priority;
    for (const pid_t tid : tids)
        if (::sched_setscheduler(tid, SCHED_FIFO, &p) != 0 && errno != ESRCH)  // ESRCH: it ended
            return AtFifo(tid, priority, what);
    return testing::AssertionSuccess();
}

// The marker fixture with the PulseAudio server (all its threads) and the feeder's thread at
// SCHED_FIFO 60: the source runs on time whatever else the machine does, so that its pace is the
// feeder's alone.
class RealTimeSourceE2e : public SendStallMarkersE2e {
protected:
    static constexpr int kSourcePriority = 60;

    void BeforeHarness() override
    {
        ASSERT_TRUE(AllAtFifo(pulse.pid(), kSourcePriority, "pulseaudio"));
        ASSERT_TRUE(PumpUntil([&] { return feeder->ThreadId() != 0; }, kPeerReadyBoundMs));
        ASSERT_TRUE(AtFifo(feeder->ThreadId(), kSourcePriority, "the feeder"));
    }
};

// The source on time, and the harness at SCHED_FIFO 40 (below the source; chrt, before it
// starts any thread, so that every thread it makes inherits the policy): a busy machine holds
// neither the source nor the program, and what the wire shows is the source's pace alone.
class ProgramOnTimeE2e : public RealTimeSourceE2e {
protected:
    ProgramOnTimeE2e() { launcher = {"chrt", "-f", "40"}; }
};

// The L16 harness on the pipe source while the feeder falls 0.25 s behind 14 s after the first
// datagram and stays there: it pauses for 0.25 s and goes on at real time from where it was,
// every later sample 0.25 s late, none lost. The source's new pace costs at most the two
// hand-overs that showed it: from 1 s before the pause to the end of the 30 s call the timestamps
// skip at most 0.35 s, in at most one cut, and none from 3 s after the pause on (the source keeps
// its pace: nothing more is late). From 4 s after the pause on, every marker is on the wire at
// most 0.35 s later than the markers were in the 4 s before it (the lead follows the pace), one
// a second.
TEST_F(ProgramOnTimeE2e, ASourceThatFallsBehindAndStaysIsFollowed)
{
    const Clock::duration behind = std::chrono::milliseconds(250);
    ASSERT_TRUE(WaitWhileSending(studio, SentFor(studio, 0.0)));
    const Clock::time_point firstArrival = studio.FirstArrival();
    const Clock::time_point pause = firstArrival + Seconds(14);
    feeder->FallBehind(pause, behind);
    const Clock::time_point end = firstArrival + Seconds(30);
    ASSERT_TRUE(WaitWhileSending(studio, [&] { return Clock::now() >= end; }));
    std::vector<RtpDatagram> got;
    uint32_t frameSteps = 0;
    ASSERT_NO_FATAL_FAILURE(EndCall(&got, &frameSteps));
    const auto sinceFirst = [&](Clock::time_point t) { return SecondsBetween(firstArrival, t); };
    PrintCuts(got, frameSteps, firstArrival);
    const Cuts fromPause = CutsBetween(got, pause - Seconds(1), end, frameSteps, kL16Rate);
    const Cuts later = CutsBetween(got, pause + Seconds(3), end, frameSteps, kL16Rate);
    const std::vector<MarkerArrival> arrivals = MarkerArrivals(got, feeder->Markers());
    const double before = MeanMarkerDelay(arrivals, pause - Seconds(4), pause);
    std::printf("pause at %.2f s: %.3f s skipped in %d cuts from 1 s before it to the end, %d "
                "cuts from 3 s after it, %d sequence gaps; marker delay %.3f s before it; a write "
                "of the feeder at most %.0f ms late (its thread woke at most %.0f ms late)\n",
                sinceFirst(pause),
                fromPause.skipped,
                fromPause.count,
                later.count,
                fromPause.sequenceGaps,
                before,
                feeder->LatestWrite() * 1000,
                feeder->LatestWake() * 1000);
    ASSERT_FALSE(std::isnan(before)) << "no marker in the 4 s before the pause";
    EXPECT_LE(fromPause.skipped, 0.35);
    EXPECT_LE(fromPause.count, 1);
    EXPECT_EQ(0, later.count) << "a cut while the source keeps its new pace";
    EXPECT_EQ(0, fromPause.sequenceGaps);

    int steady = 0;
    for (const MarkerArrival& a : arrivals) {
        if (a.at < pause - Seconds(4))
            continue;
        std::printf("marker at %.2f s: delay %.3f s, %+.3f s on before\n",
                    sinceFirst(a.at),
                    a.delay,
                    a.delay - before);
        if (a.at < pause + Seconds(4))
            continue;
        ++steady;
        EXPECT_LE(a.delay, before + 0.35) << "the marker at " << sinceFirst(a.at) << " s";
    }
    EXPECT_GE(steady, int(SecondsBetween(pause + Seconds(4), end)) - 2);
}

// ---- a program starved in bursts

// [ms] how long each thread of process pid has waited to run, by its id.
std::vector<std::pair<pid_t, double>> WaitsOf(pid_t pid)
{
    std::vector<std::pair<pid_t, double>> waits;
    for (const pid_t tid : ThreadsOf(pid))
        waits.emplace_back(tid, ReadyWaitMs(pid, tid));
    return waits;
}

// [ms] the most any thread waited to run between two WaitsOf of the same process.
double MostWaitedBetween(const std::vector<std::pair<pid_t, double>>& from,
                         const std::vector<std::pair<pid_t, double>>& to)
{
    double most = 0;
    for (const auto& [tid, waited] : to)
        for (const auto& [was, before] : from)
            if (was == tid)
                most = std::max(most, waited - before);
    return most;
}

std::string ReadLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// Busy loops that take a set of cores from the programs on them: one of normal priority on all
// of them for as long as the guard lives (another program of the machine), and bursts of one
// SCHED_FIFO loop pinned to each core. Each loop is a process forked by the test that calls
// nothing but system calls and dies with the test process (PR_SET_PDEATHSIG, set on the main
// thread, which outlives every loop). The test pins each loop and sets its policy from outside,
// and lets a burst's loops go only once all are placed: a loop of normal priority that had to do
// it itself could wait behind another's real-time spin. They time themselves, so that a burst
// ends on time also when it starves the test's own threads. The guard kills and reaps every
// loop still there as it goes, on a failure too.
class CoreStarver {
public:
    struct Burst {
        Clock::time_point from;  // the first loop spun
        Clock::time_point to;    // the last loop stopped
        Clock::duration apart;   // from the first loop's start to the last's
    };

    explicit CoreStarver(std::vector<int> cores) : cores_(std::move(cores)) {}
    ~CoreStarver()
    {
        for (const pid_t pid : loops_) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    CoreStarver(const CoreStarver&) = delete;
    CoreStarver& operator=(const CoreStarver&) = delete;

    // The loop of normal priority on every core of the set, until the guard goes.
    testing::AssertionResult StartSteadyLoop()
    {
        std::vector<Report> reports;
        return Spawn({cores_}, SCHED_OTHER, 0, Clock::duration::zero(), &reports);
    }

    // A burst of one loop at SCHED_FIFO priority on each core for `length`; returns when every
    // loop has stopped, with the time they spun.
    testing::AssertionResult RunBurst(Clock::duration length, int priority, Burst* burst)
    {
        std::vector<std::vector<int>> each;
        for (const int core : cores_)
            each.push_back({core});
        std::vector<Report> reports;
        testing::AssertionResult done = Spawn(each, SCHED_FIFO, priority, length, &reports);
        if (!done)
            return done;
        burst->from = Clock::time_point::max();
        burst->to = Clock::time_point::min();
        Clock::time_point lastFrom = Clock::time_point::min();
        for (const Report& r : reports) {
            const Clock::time_point from{std::chrono::nanoseconds(r.fromNs)};
            burst->from = std::min(burst->from, from);
            burst->to = std::max(burst->to, Clock::time_point(std::chrono::nanoseconds(r.toNs)));
            lastFrom = std::max(lastFrom, from);
        }
        burst->apart = lastFrom - burst->from;
        return testing::AssertionSuccess();
    }

private:
    // What a loop writes to the report pipe: once it spins (the steady loop) or as it stops (a
    // burst's).
    struct Report {
        int core = -1;                 // its first core
        int64_t fromNs = 0, toNs = 0;  // [ns, steady clock] it spun
    };

    static int64_t NowNs()
    {
        timespec t;
        ::clock_gettime(CLOCK_MONOTONIC, &t);
        return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
    }

    // The child: waits for the go pipe to hand it how long to spin ([ns], -1: for ever), then
    // spins. The test has pinned it and set its policy meanwhile. System calls only: the test
    // process has other threads.
    [[noreturn]] static void Loop(int go, int report, int core, pid_t parent)
    {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(1);
        int64_t lengthNs = 0;
        if (::read(go, &lengthNs, sizeof lengthNs) != ssize_t(sizeof lengthNs))
            ::_exit(1);  // the test gave up: it says why
        Report r;
        r.core = core;
        r.fromNs = NowNs();
        const int64_t untilNs = r.fromNs + lengthNs;
        if (lengthNs < 0) {
            [[maybe_unused]] const ssize_t n = ::write(report, &r, sizeof r);
            for (volatile uint64_t spins = 0;; spins = spins + 1) {
            }
        }
        while (NowNs() < untilNs) {
        }
        r.toNs = NowNs();
        [[maybe_unused]] const ssize_t n = ::write(report, &r, sizeof r);
        ::_exit(0);
    }

    // Pins loop pid to cores at policy and priority, from outside: a loop on a core that another
    // spins on at a real-time priority would not get to do it itself.
    static testing::AssertionResult
    Place(pid_t pid, const std::vector<int>& cores, int policy, int priority)
    {
        cpu_set_t mask;
        CPU_ZERO(&mask);
        for (const int core : cores)
            CPU_SET(core, &mask);
        sched_param p{};
        p.sched_priority = priority;
        const char* failed = ::sched_setaffinity(pid, sizeof mask, &mask) != 0 ? "sched_setaffinity"
                             : ::sched_setscheduler(pid, policy, &p) != 0 ? "sched_setscheduler"
                                                                          : nullptr;
        const int error = errno;
        if (failed == nullptr)
            return testing::AssertionSuccess();
        return testing::AssertionFailure()
               << "cannot make "
               << (policy == SCHED_FIFO
                       ? "a burst of busy loops at SCHED_FIFO " + std::to_string(priority)
                       : std::string("a busy loop of normal priority"))
               << " on core " << cores.front() << ": " << failed
               << " failed: " << std::strerror(error)
               << " (the test runs as root, in a cgroup that grants real-time time)";
    }

    // One loop a set of cores, all placed before any spins, each spinning for length once they
    // are let go (zero: until the guard goes). A burst's loops are reaped before it returns,
    // the steady one is kept. reports: one a loop.
    testing::AssertionResult Spawn(const std::vector<std::vector<int>>& sets,
                                   int policy,
                                   int priority,
                                   Clock::duration length,
                                   std::vector<Report>* reports)
    {
        int go[2], report[2];
        if (::pipe2(go, O_CLOEXEC) != 0)
            return testing::AssertionFailure() << "pipe2: " << std::strerror(errno);
        if (::pipe2(report, O_CLOEXEC) != 0) {
            ::close(go[0]);
            ::close(go[1]);
            return testing::AssertionFailure() << "pipe2: " << std::strerror(errno);
        }
        std::vector<pid_t> started;
        const pid_t parent = ::getpid();
        testing::AssertionResult done = testing::AssertionSuccess();
        for (const std::vector<int>& set : sets) {
            const pid_t pid = ::fork();
            if (pid == 0)
                Loop(go[0], report[1], set.front(), parent);
            if (pid < 0) {
                done = testing::AssertionFailure() << "fork: " << std::strerror(errno);
                break;
            }
            loops_.push_back(pid);
            started.push_back(pid);
            done = Place(pid, set, policy, priority);
            if (!done)
                break;
        }
        ::close(go[0]);
        ::close(report[1]);
        if (done) {
            const int64_t lengthNs =
                length == Clock::duration::zero()
                    ? -1
                    : std::chrono::duration_cast<std::chrono::nanoseconds>(length).count();
            const std::vector<int64_t> lengths(started.size(), lengthNs);
            const ssize_t bytes = ssize_t(lengths.size() * sizeof lengthNs);
            if (::write(go[1], lengths.data(), size_t(bytes)) != bytes)
                done = testing::AssertionFailure() << "write: " << std::strerror(errno);
        }
        ::close(go[1]);  // a loop still waiting for its time gives up
        // Every loop writes one report (a loop that dies first leaves the pipe for good). A
        // burst's loops end by their own clock: the bound only catches a hang.
        while (done && reports->size() < started.size()) {
            pollfd in{report[0], POLLIN, 0};
            if (::poll(&in, 1, 60000) <= 0) {
                done = testing::AssertionFailure() << "no word from a busy loop for 60 s";
                break;
            }
            Report r;
            if (::read(report[0], &r, sizeof r) != ssize_t(sizeof r)) {
                done = testing::AssertionFailure() << "a busy loop died without a word";
                break;
            }
            reports->push_back(r);
        }
        ::close(report[0]);
        if (length != Clock::duration::zero() || !done)
            for (const pid_t pid : started) {
                if (!done)
                    ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
                loops_.erase(std::find(loops_.begin(), loops_.end(), pid));
            }
        return done;
    }

    const std::vector<int> cores_;
    std::vector<pid_t> loops_;  // running or not yet reaped
};

// The last two cores this process may run on; empty when it may run on fewer.
std::vector<int> LastTwoCores()
{
    cpu_set_t mask;
    CPU_ZERO(&mask);
    std::vector<int> cores;
    if (::sched_getaffinity(0, sizeof mask, &mask) != 0)
        return cores;
    for (int c = CPU_SETSIZE; c-- > 0 && cores.size() < 2;)
        if (CPU_ISSET(c, &mask))
            cores.insert(cores.begin(), c);
    return cores.size() == 2 ? cores : std::vector<int>{};
}

// The source on time, with the harness pinned to the last two cores (taskset, before it starts
// any thread, so that every thread it makes inherits the mask) beside a busy loop of normal
// priority on them for the whole case.
class StarvedProgramE2e : public RealTimeSourceE2e {
protected:
    static constexpr int kBurstPriority = 50;  // below the source's

    StarvedProgramE2e()
    {
        for (const int core : cores)
            coreList += (coreList.empty() ? "" : ",") + std::to_string(core);
        launcher = {"taskset", "-c", coreList};
    }

    void SetUp() override
    {
        ASSERT_EQ(2u, cores.size()) << "this process may run on fewer than two cores";
        ASSERT_TRUE(starver.StartSteadyLoop());
        RealTimeSourceE2e::SetUp();
    }

    // Whether every thread of the harness may run on the two cores alone.
    testing::AssertionResult HarnessPinned() const
    {
        cpu_set_t want;
        CPU_ZERO(&want);
        for (const int core : cores)
            CPU_SET(core, &want);
        for (const pid_t tid : ThreadsOf(harness.pid())) {
            cpu_set_t mask;
            CPU_ZERO(&mask);
            if (::sched_getaffinity(tid, sizeof mask, &mask) == 0 && !CPU_EQUAL(&mask, &want))
                return testing::AssertionFailure()
                       << "harness thread " << tid << " may run beyond cores " << coreList;
        }
        return testing::AssertionSuccess();
    }

    const std::vector<int> cores = LastTwoCores();
    std::string coreList;
    CoreStarver starver{cores};
};

// The L16 harness on the pipe source, pinned to two cores beside a busy loop of normal priority,
// starved twelve times from 14 s after the first datagram on by a busy loop at SCHED_FIFO 50 on
// each of its cores, 0.6 to 1.9 s at a time, 6 to 8 s apart, while the sound server and the
// source run on time at SCHED_FIFO 60 (the kernel's real-time throttling as the machine has it).
// A starved program is a stall of the program, not a late source: each burst costs at most its
// own audio and 0.3 s (the timestamps skip no more from its start to 2 s after it), and from
// 4 to 7 s after each (or to the next burst) the markers are on the wire within 0.3 s of their
// delay in the 4 s before the first: the delay does not climb.
TEST_F(StarvedProgramE2e, EachBurstCostsOnlyItsOwnAudio)
{
    struct Planned {
        double seconds;   // the burst
        double gapAfter;  // the time from its end to the next burst (or the end of the call)
    };
    static constexpr Planned kBursts[] = {{0.6, 6.0},
                                          {1.9, 7.5},
                                          {1.0, 6.5},
                                          {1.5, 8.0},
                                          {0.8, 6.0},
                                          {1.7, 7.0},
                                          {1.2, 6.5},
                                          {0.7, 7.5},
                                          {1.9, 6.0},
                                          {1.1, 8.0},
                                          {1.4, 7.0},
                                          {0.9, 8.0}};
    const std::string rtRuntime = ReadLine("/proc/sys/kernel/sched_rt_runtime_us");
    std::printf("cores %s; real-time throttling: %s us of every %s us\n",
                coreList.c_str(),
                rtRuntime.c_str(),
                ReadLine("/proc/sys/kernel/sched_rt_period_us").c_str());

    ASSERT_TRUE(WaitWhileSending(studio, SentFor(studio, 14.0)));
    const Clock::time_point firstArrival = studio.FirstArrival();
    ASSERT_TRUE(HarnessPinned());
    std::vector<CoreStarver::Burst> bursts;
    std::vector<double> waitedMs;  // the most a harness thread waited to run in each burst
    for (const Planned& planned : kBursts) {
        // A thread the server started since is at the source's priority too.
        ASSERT_TRUE(AllAtFifo(pulse.pid(), kSourcePriority, "pulseaudio"));
        const auto waitsBefore = WaitsOf(harness.pid());
        CoreStarver::Burst burst;
        ASSERT_TRUE(starver.RunBurst(Seconds(planned.seconds), kBurstPriority, &burst));
        // The kernel counts a wait as the thread gets to run: once the harness has run again.
        PumpUntil([] { return false; }, 300);
        waitedMs.push_back(MostWaitedBetween(waitsBefore, WaitsOf(harness.pid())));
        bursts.push_back(burst);
        const Clock::time_point next = burst.to + Seconds(planned.gapAfter);
        ASSERT_TRUE(WaitWhileSending(studio, [&] { return Clock::now() >= next; }));
    }
    const Clock::time_point end = Clock::now();
    ASSERT_TRUE(HarnessPinned());
    std::vector<RtpDatagram> got;
    uint32_t frameSteps = 0;
    ASSERT_NO_FATAL_FAILURE(EndCall(&got, &frameSteps));
    EXPECT_EQ(rtRuntime, ReadLine("/proc/sys/kernel/sched_rt_runtime_us"));

    PrintCuts(got, frameSteps, firstArrival);
    const auto sinceFirst = [&](Clock::time_point t) { return SecondsBetween(firstArrival, t); };
    const std::vector<MarkerArrival> arrivals = MarkerArrivals(got, feeder->Markers());
    const double before = MeanMarkerDelay(arrivals, bursts[0].from - Seconds(4), bursts[0].from);
    std::printf("marker delay before the first burst: %.3f s; a write of the feeder at most %.0f "
                "ms late (its thread woke at most %.0f ms late)\n",
                before,
                feeder->LatestWrite() * 1000,
                feeder->LatestWake() * 1000);
    ASSERT_FALSE(std::isnan(before)) << "no marker in the 4 s before the first burst";
    for (size_t k = 0; k < bursts.size(); ++k) {
        const CoreStarver::Burst& b = bursts[k];
        const double length = SecondsBetween(b.from, b.to);
        // From the last datagram before the burst: the step across its start is the burst's.
        Clock::time_point from = b.from;
        for (const RtpDatagram& d : got)
            if (d.at < b.from)
                from = d.at;
        const Cuts cost = CutsBetween(got, from, b.to + Seconds(2), frameSteps, kL16Rate);
        const Clock::time_point settledTo =
            std::min(b.to + Seconds(7), k + 1 < bursts.size() ? bursts[k + 1].from : end);
        const double after = MeanMarkerDelay(arrivals, b.to + Seconds(4), settledTo);
        std::printf("burst %zu at %.2f s, %.3f s long (its loops started %.0f ms apart; a harness "
                    "thread waited %.0f ms): %.3f s "
                    "skipped in %d cuts, %d sequence gaps; marker delay 4 to 7 s after it %.3f s "
                    "(%+.3f s on before)\n",
                    k + 1,
                    sinceFirst(b.from),
                    length,
                    SecondsBetween(b.from, b.from + b.apart) * 1000,
                    waitedMs[k],
                    cost.skipped,
                    cost.count,
                    cost.sequenceGaps,
                    after,
                    after - before);
        // The fixture's own check: the burst starved the harness. At least half the shortest
        // burst: the kernel lets other threads run after 0.95 s of every second of real-time
        // work (its real-time throttling), so a longer burst need not starve them longer.
        EXPECT_GE(waitedMs[k], 300) << "burst " << k + 1 << " did not starve the harness";
        EXPECT_LE(cost.skipped, length + 0.3) << "burst " << k + 1;
        EXPECT_EQ(0, cost.sequenceGaps) << "burst " << k + 1;
        EXPECT_FALSE(std::isnan(after)) << "no marker 4 to 7 s after burst " << k + 1;
        EXPECT_NEAR(before, after, 0.3) << "burst " << k + 1;
    }
}

}  // namespace

}  // namespace send_stall_e2e_test
