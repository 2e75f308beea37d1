// The send timing of a Qt-audio RTP station whose microphone hands over its audio in long blocks,
// measured from outside. CLiveLib runs in this process on Qt audio's default devices, on a
// PulseAudio server of the test's own (tests/e2e/peers/pulse.pa.in); a thread of the test is the
// studio and logs every datagram's arrival, sequence number, RTP timestamp and (L16) samples.
//
// - A G.722 call on the null sink's monitor, whose record stream is moved 6 s in to the sine
//   source (module-sine-source renders 2 s at a time), as a mixer applet moves it or the server
//   does when a headset comes in: once the longer blocks have come again, the stream goes on
//   without cuts; moved back to the monitor, it goes on with one cut at most (the server never
//   delivers the sine's block in flight: a gap, with what the long blocks' lead no longer needs),
//   and 10 to 14 s after the move back the audio is no later than before the first move.
// - An L16 call on a pipe source that the test feeds in 2 s blocks, a tone with a 200 ms silence
//   in the middle of each: from 9 s after the click every silence is on the wire within 2.3 s of
//   its capture (the block's 2 s and 0.3 s), and of the tone the test fed before the click, which
//   the source hands over as its stream starts, no more is ever sent than what shares the first
//   datagram of the audio after it.
// - Five calls on that pipe source, each clicked 0.24 s after a block of older audio was due: the
//   block that follows, the first captured across the click, is the call's and never taken for
//   the older audio; its silence is on the wire in time and no audio is counted lost.
//
// Each call runs in real time for a minute at most; every wait pumps the GUI thread's events
// (Qt's streams report there) and fails only when no datagram has come for 30 s.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <QTest>

#include "appcore.h"
#include "clivelib.h"
#include "peer_runner.h"
#include "pipe_feeder.h"
#include "pulse_server.h"
#include "rtp_studio.h"

namespace send_timing_e2e_test {

namespace {

using Clock = StudioClock;

class SendTimingE2e : public testing::Test {
protected:
    void SetUp() override
    {
        // Qt's PulseAudio plugin connects once per process and keeps that server, so each test
        // needs a process of its own, as ctest runs them.
        static int testsInProcess = 0;
        if (++testsInProcess > 1)
            GTEST_SKIP() << "run one test per process (ctest -R SendTimingE2e, or --gtest_filter)";
        ASSERT_TRUE(dir_.ok()) << dir_.error;
        ASSERT_TRUE(studio_.ok()) << "no UDP socket on 127.0.0.1";
        ASSERT_TRUE(StartPulseServer(dir_, &pulse_));
        // Every Qt audio client of this process talks to this server; Qt connects once, at its
        // first audio call, so this comes before CLiveLib exists.
        ::setenv("PULSE_SERVER", ("unix:" + PulseSocket(dir_)).c_str(), 1);
    }

    void TearDown() override
    {
        lib_.reset();
        EXPECT_TRUE(pulse_.Stop(30000)) << pulse_.error;
    }

    // CLiveLib with a plain RTP station sending codec to the studio, on Qt audio's default
    // devices.
    void NewStation(int32_t codec, int32_t rate, int32_t bitrate)
    {
        lib_ = std::make_unique<CLiveLib>();
        lib_->bindAddress4 = QHostAddress(QStringLiteral("127.0.0.1"));
        StationProfile p;
        ClearStationProfile(&p, 0);
        CopyBoundedString(p.name, "Studio");
        CopyBoundedString(p.server, ("127.0.0.1:" + std::to_string(studio_.port())).c_str());
        p.protocol = kProtocolRtp;
        p.codec = uint8_t(codec);
        p.channels = 1;
        p.sampleRate = rate;
        p.bitrate = bitrate;
        p.frames = 0;
        lib_->NewProfile(&p);
        lib_->NewAudioIO(QStringLiteral("Standard Windows"),
                         OrvaAudioDevice(true),
                         OrvaAudioDevice(true),
                         0,
                         0,
                         -10);
    }

    // The click on the call button, with the microphone on: Qt's record stream starts here.
    void Click()
    {
        ASSERT_EQ(QString(), lib_->MicOnOff(true));
        ASSERT_EQ(QString(), lib_->Connect(true));
        ASSERT_NE(nullptr, lib_->audioInput);
    }

    void HangUp()
    {
        lib_->Connect(false);
        lib_->MicOnOff(false);
        lib_->CloseAudioBackend();
    }

    // The call as the live window runs it, for the given time: events, and the engine's poll
    // every 100 ms, whose send delay and loss (the window's "Audio sent ... after capture" and
    // "Audio lost before sending") are kept. Fails when no datagram has come for 30 s.
    testing::AssertionResult RunFor(double seconds)
    {
        const Clock::time_point until = Clock::now() + Seconds(seconds);
        Clock::time_point lastProgress = Clock::now();
        Clock::time_point nextPoll = Clock::now();
        size_t count = studio_.Count();
        while (Clock::now() < until) {
            if (studio_.Count() != count) {
                count = studio_.Count();
                lastProgress = Clock::now();
            }
            if (Clock::now() - lastProgress > std::chrono::seconds(30))
                return testing::AssertionFailure()
                       << "no datagram for 30 s, " << count << " in all";
            if (lib_ != nullptr && Clock::now() >= nextPoll) {
                lib_->PollEngine();
                shown_.push_back({Clock::now(), lib_->sendDelayMs, lib_->sendLossMs});
                nextPoll = Clock::now() + std::chrono::milliseconds(100);
            }
            QTest::qWait(5);
        }
        return testing::AssertionSuccess();
    }

    struct Shown {
        Clock::time_point at;
        int64_t delayMs;  // CLiveLib::sendDelayMs
        int64_t lossMs;   // CLiveLib::sendLossMs
    };

    // The most the window showed of field in [from, to) [ms].
    int64_t
    ShownMostBetween(Clock::time_point from, Clock::time_point to, int64_t Shown::*field) const
    {
        int64_t most = 0;
        for (const Shown& s : shown_)
            if (s.at >= from && s.at < to)
                most = std::max(most, s.*field);
        return most;
    }

    ScopedSettingsStore store_;
    ScratchDir dir_{"send-timing-e2e"};
    PeerRunner pulse_{"pulseaudio", dir_.File("pulse.log")};
    RtpStudio studio_;
    std::unique_ptr<CLiveLib> lib_;
    std::vector<Shown> shown_;
};

// G.722's RTP clock runs at 8 kHz; a datagram carries one 20 ms frame.
constexpr double kG722Clock = 8000.0;
constexpr uint32_t kG722FrameSteps = 160;

// The record stream moved to a source of 2 s blocks, at 6 s, and back to the monitor 40 s after
// that. From 10 to 40 s after the move the stream runs on: 1,500 datagrams are due, at least
// 1,200 must come, with at most 0.1 s of timestamps skipped. After the move back it goes on
// with one cut at most, and the wait for the 2 s blocks goes with them: 10 to 14 s after the
// move back the delay (arrival less media time) is within 0.3 s of the delay before the move.
TEST_F(SendTimingE2e, RecordStreamMovedToALongBlockSourceAndBack)
{
    // The null sink's monitor hands over the short blocks a real microphone on PulseAudio does.
    ASSERT_TRUE(RunPactl(dir_, {"set-default-source", "nullsink.monitor"}));
    NewStation(kCodecG722, 48000, 64000);
    ASSERT_NO_FATAL_FAILURE(Click());
    ASSERT_TRUE(RunFor(6.0));

    // The station's record stream is the server's only one; its index is the first field.
    std::string listing;
    ASSERT_TRUE(RunPactl(dir_, {"list", "short", "source-outputs"}, &listing));
    std::istringstream lines(listing);
    std::vector<std::string> indexes;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])) != 0)
            indexes.push_back(line.substr(0, line.find_first_of(" \t")));
    ASSERT_EQ(1u, indexes.size()) << listing;

    ASSERT_TRUE(RunPactl(dir_, {"move-source-output", indexes[0], "sine"}));
    const Clock::time_point moved = Clock::now();
    ASSERT_TRUE(RunFor(40.0));
    ASSERT_TRUE(RunPactl(dir_, {"move-source-output", indexes[0], "nullsink.monitor"}));
    const Clock::time_point back = Clock::now();
    ASSERT_TRUE(RunFor(15.0));
    HangUp();

    const std::vector<RtpDatagram> got = studio_.Got();
    ASSERT_FALSE(got.empty());
    const Cuts onBlocks =
        CutsBetween(got, moved + Seconds(10), moved + Seconds(40), kG722FrameSteps, kG722Clock);
    const Cuts afterBack = CutsBetween(got, back, back + Seconds(15), kG722FrameSteps, kG722Clock);
    const Cuts backSteady =
        CutsBetween(got, back + Seconds(4), back + Seconds(12), kG722FrameSteps, kG722Clock);
    const Cuts beforeMoveCuts =
        CutsBetween(got, moved - Seconds(2), moved, kG722FrameSteps, kG722Clock);
    const double beforeMove = MeanDelayBetween(got, moved - Seconds(2), moved, kG722Clock);
    const double backAgain =
        MeanDelayBetween(got, back + Seconds(10), back + Seconds(14), kG722Clock);
    std::printf("2 s before the move: %zu datagrams\n", beforeMoveCuts.datagrams);
    std::printf("10 to 40 s after the move: %zu datagrams, %.2f s of timestamps skipped in %d "
                "cuts (longest %.2f s), %d sequence gaps; shown send delay up to %lld ms\n",
                onBlocks.datagrams,
                onBlocks.skipped,
                onBlocks.count,
                onBlocks.longest,
                onBlocks.sequenceGaps,
                static_cast<long long>(ShownMostBetween(
                    moved + Seconds(10), moved + Seconds(40), &SendTimingE2e::Shown::delayMs)));
    std::printf("15 s after the move back: %zu datagrams (%zu from 4 to 12 s), %.2f s skipped in "
                "%d cuts (longest %.2f s); delay %.3f s before the move, %.3f s 10 to 14 s after "
                "the move back\n",
                afterBack.datagrams,
                backSteady.datagrams,
                afterBack.skipped,
                afterBack.count,
                afterBack.longest,
                beforeMove,
                backAgain);
    // The call sends from its start: 100 frames are due in the 2 s before the move, the delay's
    // reference.
    EXPECT_GE(beforeMoveCuts.datagrams, 90u);
    EXPECT_GE(onBlocks.datagrams, 1200u);
    EXPECT_LE(onBlocks.skipped, 0.1);
    EXPECT_EQ(0, onBlocks.sequenceGaps + afterBack.sequenceGaps);
    EXPECT_LE(afterBack.count, 1);
    // 400 frames are due from 4 to 12 s after the move back.
    EXPECT_GE(backSteady.datagrams, 360u);
    EXPECT_NEAR(beforeMove, backAgain, 0.3);
}

// ---- the pipe source and its markers

constexpr int kPipeRate = 48000;                // [Hz] the pipe source's rate, mono s16le
constexpr int kBlockSamples = 2 * kPipeRate;    // 2 s: the source's block
constexpr int kMarkerFrom = kPipeRate;          // the silence: 1.0 s into each block...
constexpr int kMarkerTo = kPipeRate * 12 / 10;  // ...to 1.2 s
constexpr double kMarkerOffset = 1.0;           // [s] its start in the block
constexpr double kOlderHz = 3300.0;             // the tone fed outside a call, no harmonic
constexpr int kTones = 8;                       // in a call: block n sounds ToneHz(n % 8)
double ToneHz(int k)
{
    return 400.0 + 200.0 * k;
}

// The tones DominantTone tells apart: ToneHz(0) to ToneHz(7), and at kTones the older tone.
const std::vector<double>& Tones()
{
    static const std::vector<double> hz = [] {
        std::vector<double> v;
        for (int k = 0; k < kTones; ++k)
            v.push_back(ToneHz(k));
        v.push_back(kOlderHz);
        return v;
    }();
    return hz;
}

int ToneOf(const int16_t* s, size_t n)
{
    return DominantTone(s, n, Tones());
}

// Writes the pipe source's FIFO from a thread of its own, as a capture device with a 2 s period
// hands its audio over: block k, the audio of the 2 s before Start() + 2k s, is written at that
// time, whole, however long the source takes to read it; a block the source held up is written
// as soon as it can be. So the audio is one unbroken stream in real time.
// A block due outside a call (up to its click, or after its hang-up) sounds 3.3 kHz: with no
// stream to read it the source leaves the FIFO alone, and what it holds then (the first 64 KiB,
// the rest of that block and the next) is handed over as the call's stream starts. A block due
// within a call, the n-th after its click, sounds ToneHz(n % 8) with its silent marker from 1.0
// to 1.2 s in it.
//
// Capture time: a block written (its last byte in the FIFO) at W holds the audio of the 2 s
// before W, at the pace it was spoken: the sample at offset t in it was captured at W - 2 s + t.
// That is the earliest a source of 2 s blocks can hand it over; a sender that keeps pace with
// its blocks sends it 2 s after its capture.
class PipeFeeder {
public:
    struct Block {
        int call;                   // the call it was due in, counted from 0
        int n;                      // the n-th block after that call's click
        Clock::time_point written;  // its last byte in the FIFO
        double writeSeconds;        // how long its write took
        double lateSeconds;         // how late its write began
    };

    explicit PipeFeeder(const std::string& fifo) : feed_(fifo)
    {
        feed_.Run([this] { Run(); });
    }

    bool ok() const { return feed_.ok(); }
    // Block k is due at Start() + 2k s.
    Clock::time_point Start() const { return feed_.start(); }
    // A call's click at `at`: the blocks due after it are the call's, until its hang-up.
    void Clicked(Clock::time_point at)
    {
        const std::lock_guard<std::mutex> hold(lock_);
        calls_.push_back({at, Clock::time_point::max(), 0});
    }
    void HungUp(Clock::time_point at)
    {
        const std::lock_guard<std::mutex> hold(lock_);
        if (!calls_.empty())
            calls_.back().hungUp = at;
    }
    // The blocks due within a call.
    std::vector<Block> Blocks() const
    {
        const std::lock_guard<std::mutex> hold(lock_);
        return blocks_;
    }
    // The blocks due outside a call, written whole.
    int OlderBlocks() const { return olderBlocks_.load(std::memory_order_relaxed); }
    std::string Error() const { return feed_.Error(); }

private:
    struct Call {
        Clock::time_point clicked;
        Clock::time_point hungUp;
        int blocks;  // due in it so far
    };

    static std::vector<int16_t> MakeBlock(double hz, bool marker)
    {
        std::vector<int16_t> s(kBlockSamples);
        for (int i = 0; i < kBlockSamples; ++i) {
            const bool silent = marker && i >= kMarkerFrom && i < kMarkerTo;
            s[size_t(i)] =
                silent ? 0
                       : int16_t(std::lround(16384.0 * std::sin(2 * M_PI * hz * i / kPipeRate)));
        }
        return s;
    }

    void Run()
    {
        const std::vector<int16_t> older = MakeBlock(kOlderHz, false);
        std::vector<std::vector<int16_t>> fresh;
        for (int k = 0; k < kTones; ++k)
            fresh.push_back(MakeBlock(ToneHz(k), true));
        for (int k = 0;; ++k) {
            const Clock::time_point due = feed_.start() + std::chrono::seconds(2 * k);
            if (!feed_.SleepUntil(due, std::chrono::milliseconds(20)))
                return;
            int call = -1;
            int n = 0;
            {
                const std::lock_guard<std::mutex> hold(lock_);
                if (!calls_.empty() && calls_.back().clicked < due && due <= calls_.back().hungUp) {
                    call = int(calls_.size()) - 1;
                    n = calls_.back().blocks++;
                }
            }
            const Clock::time_point begun = Clock::now();
            const std::vector<int16_t>& block = call < 0 ? older : fresh[size_t(n % kTones)];
            if (!feed_.Write(block.data(), block.size() * sizeof(int16_t)))
                return;
            if (call < 0) {
                olderBlocks_.fetch_add(1, std::memory_order_relaxed);
                continue;
            }
            const Clock::time_point written = Clock::now();
            const std::lock_guard<std::mutex> hold(lock_);
            blocks_.push_back(
                {call, n, written, SecondsBetween(begun, written), SecondsBetween(due, begun)});
        }
    }

    mutable std::mutex lock_;
    std::vector<Call> calls_;    // under lock_
    std::vector<Block> blocks_;  // under lock_
    std::atomic<int> olderBlocks_{0};
    PipeFeed feed_;  // last: its thread starts once the other members are set, and ends first
};

// When its silence was captured: 1.0 s into the block, whose last sample came at its write.
Clock::time_point MarkerCaptured(const PipeFeeder::Block& b)
{
    return b.written - Seconds(2.0 - kMarkerOffset);
}

// How long after its capture each block's silence reached the wire, among the datagrams got
// [s]; -1 where it did not. A silence on the wire belongs to the block of its tone that was
// captured last before it arrived (the tones repeat every 16 s).
std::vector<double> MarkerDelays(const std::vector<PipeFeeder::Block>& blocks,
                                 const std::vector<RtpDatagram>& got)
{
    std::vector<double> delay(blocks.size(), -1.0);
    for (const WireMarker& m : FindMarkers(got, Tones())) {
        for (size_t i = blocks.size(); i-- > 0;)
            if (blocks[i].n % kTones == m.tone && MarkerCaptured(blocks[i]) <= m.at) {
                if (delay[i] < 0)
                    delay[i] = SecondsBetween(MarkerCaptured(blocks[i]), m.at);
                break;
            }
    }
    return delay;
}

// The older tone on the wire: the audio the source held before a call's click, read in a call's
// datagrams in windows of 64 samples (1.5 ms) that sound (over -30 dBFS).
// The source hands it over as the stream starts, and it is not the call's: none of it may be
// sent, with one exception no sender can avoid. The engine cuts its input into frames of one
// datagram each (512 samples of L16 mono), and the frame that holds the older audio's last
// samples is completed by the first samples of the next hand-over, the block captured across
// the click. That datagram carries both, the older audio first. So the bound is: older audio
// only at the head of the datagram whose windows first sound one of the call's tones, before
// them (less than one frame's worth, sent with the call's own first audio), and not one window of
// it anywhere else in the call.
struct OlderAudio {
    int headWindows = 0;        // at the head of the first datagram of the call's tones
    int strayWindows = 0;       // anywhere else
    size_t strayDatagrams = 0;  // the datagrams those are in
    Clock::time_point firstStray;
};

OlderAudio FindOlderAudio(const std::vector<RtpDatagram>& got)
{
    constexpr size_t kWindow = 64;
    const auto sounds = [](const int16_t* s) { return LevelDbfs(s, kWindow) > -30.0; };
    // The first window that sounds one of the call's tones, in the order of the stream.
    size_t freshDatagram = got.size();
    size_t freshWindow = 0;
    for (size_t k = 0; k < got.size() && freshDatagram == got.size(); ++k)
        for (size_t w = 0; w + kWindow <= got[k].samples.size(); w += kWindow) {
            const int16_t* s = got[k].samples.data() + w;
            if (sounds(s) && ToneOf(s, kWindow) != kTones) {
                freshDatagram = k;
                freshWindow = w;
                break;
            }
        }
    OlderAudio o;
    for (size_t k = 0; k < got.size(); ++k) {
        bool stray = false;
        for (size_t w = 0; w + kWindow <= got[k].samples.size(); w += kWindow) {
            const int16_t* s = got[k].samples.data() + w;
            if (!sounds(s) || ToneOf(s, kWindow) != kTones)
                continue;
            if (k == freshDatagram && w < freshWindow) {
                ++o.headWindows;
                continue;
            }
            if (o.strayWindows++ == 0)
                o.firstStray = got[k].at;
            stray = true;
        }
        o.strayDatagrams += stray ? 1 : 0;
    }
    return o;
}

// A pipe source fed in 2 s blocks as the microphone of an L16 station (L16 carries silence
// exactly). The click comes 3 s after the feed began, halfway between two blocks, so the source
// hands over 4 s of older audio as the stream starts. The markers captured from 10 to 36 s after
// the click each reach the wire within 2.3 s of their capture (the block's 2 s and 0.3 s); of
// the 3.3 kHz tone of the blocks captured before the click, nothing is sent all call long but
// what shares the first datagram of the block captured across the click (FindOlderAudio).
TEST_F(SendTimingE2e, BlockSourceMarkersReachTheWireInTimeAndNothingFromBeforeTheClick)
{
    const std::string fifo = dir_.File("pa/fifo");
    ASSERT_TRUE(LoadPipeSource(dir_, fifo, kPipeRate));
    NewStation(kCodecL16, int32_t(kL16Rate), 705600);

    PipeFeeder feeder(fifo);
    ASSERT_TRUE(feeder.ok()) << "cannot open " << fifo;
    ASSERT_TRUE(RunFor(3.0));
    const Clock::time_point click = Clock::now();
    feeder.Clicked(click);
    ASSERT_NO_FATAL_FAILURE(Click());
    // The markers are checked up to 35 s after the click; 8 s more let a late one still come.
    ASSERT_TRUE(RunFor(44.0));
    HangUp();
    feeder.HungUp(Clock::now());
    ASSERT_EQ("", feeder.Error());

    const std::vector<RtpDatagram> got = studio_.Got();
    const std::vector<PipeFeeder::Block> blocks = feeder.Blocks();
    ASSERT_FALSE(got.empty());
    ASSERT_GE(blocks.size(), 20u);
    // The hang-up's end-of-stream datagram aside, the station sends L16 mono.
    const size_t l16 = size_t(std::count_if(
        got.begin(), got.end(), [](const RtpDatagram& d) { return d.type == kL16MonoType; }));
    ASSERT_GE(l16 + 1, got.size())
        << "payload type " << got.front().type << ", " << got.front().bytes << " bytes";

    const OlderAudio older = FindOlderAudio(got);
    const std::vector<double> delay = MarkerDelays(blocks, got);
    std::ostringstream table;
    double longestWrite = 0, latestWrite = 0;
    for (size_t i = 0; i < blocks.size(); ++i) {
        table << "  marker captured " << SecondsBetween(click, MarkerCaptured(blocks[i]))
              << " s after the click: ";
        if (delay[i] < 0)
            table << "not on the wire\n";
        else
            table << "on the wire " << delay[i] << " s after its capture\n";
        longestWrite = std::max(longestWrite, blocks[i].writeSeconds);
        latestWrite = std::max(latestWrite, blocks[i].lateSeconds);
    }
    std::printf("%zu datagrams; %d blocks captured before the click, of their tone %d windows of "
                "64 samples at the head of the call's first own audio and %d elsewhere, in %zu "
                "datagrams (the first %.2f s after the click); block writes took up to %.3f s and "
                "began up to %.3f s late; shown send delay up to %lld ms from 10 s on\n%s",
                got.size(),
                feeder.OlderBlocks(),
                older.headWindows,
                older.strayWindows,
                older.strayDatagrams,
                older.strayWindows > 0 ? SecondsBetween(click, older.firstStray) : 0.0,
                longestWrite,
                latestWrite,
                static_cast<long long>(ShownMostBetween(
                    click + Seconds(10), Clock::now(), &SendTimingE2e::Shown::delayMs)),
                table.str().c_str());

    EXPECT_EQ(0, older.strayWindows);
    int checked = 0;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const double at = SecondsBetween(click, MarkerCaptured(blocks[i]));
        // The markers come every 2 s from the click on: bounds between two of them, so that a
        // marker a millisecond either side of one counts the same.
        if (at < 9.0 || at > 35.0)
            continue;
        ++checked;
        EXPECT_GE(delay[i], 0.0) << "the marker captured " << at << " s after the click";
        EXPECT_LE(delay[i], 2.3) << "the marker captured " << at << " s after the click";
    }
    EXPECT_GE(checked, 13);
}

// Five calls on the pipe source, each clicked 0.24 s after the third block of older audio since
// the feed began or the call before hung up was due: the stream starts with the 6 s the source
// held, and 1.76 s later the block captured across the click comes, 2 s at once. That block is
// the call's first audio, not more of the older audio: its silence (captured 0.76 s after the
// click) and the next block's reach the wire within 2.3 s of their capture, no audio is counted
// lost (nothing stalled), and of the older tone no more is sent than FindOlderAudio allows. Each
// call runs 6 s.
TEST_F(SendTimingE2e, ClicksJustAfterABlockKeepTheirFirstBlock)
{
    const std::string fifo = dir_.File("pa/fifo");
    ASSERT_TRUE(LoadPipeSource(dir_, fifo, kPipeRate));
    NewStation(kCodecL16, int32_t(kL16Rate), 705600);

    PipeFeeder feeder(fifo);
    ASSERT_TRUE(feeder.ok()) << "cannot open " << fifo;
    struct CallTimes {
        Clock::time_point clicked;
        Clock::time_point hungUp;
    };
    std::vector<CallTimes> calls;
    for (int c = 0; c < 5; ++c) {
        // The third block due since the feed began or the call before hung up.
        const double since = c == 0 ? 0.0 : SecondsBetween(feeder.Start(), calls.back().hungUp);
        const Clock::time_point due =
            feeder.Start() + std::chrono::seconds(2 * (int(std::ceil(since / 2.0)) + 2));
        ASSERT_TRUE(RunFor(SecondsBetween(Clock::now(), due + Seconds(0.24))));
        const Clock::time_point click = Clock::now();
        feeder.Clicked(click);
        ASSERT_NO_FATAL_FAILURE(Click());
        ASSERT_TRUE(RunFor(6.0));
        HangUp();
        feeder.HungUp(Clock::now());
        calls.push_back({click, Clock::now()});
    }
    ASSERT_EQ("", feeder.Error());

    const std::vector<RtpDatagram> got = studio_.Got();
    const std::vector<PipeFeeder::Block> blocks = feeder.Blocks();
    for (size_t c = 0; c < calls.size(); ++c) {
        // The call's datagrams: from its click to the next call's.
        const Clock::time_point end = c + 1 < calls.size() ? calls[c + 1].clicked : Clock::now();
        std::vector<RtpDatagram> call;
        for (const RtpDatagram& d : got)
            if (d.at >= calls[c].clicked && d.at < end)
                call.push_back(d);
        std::vector<PipeFeeder::Block> own;
        for (const PipeFeeder::Block& b : blocks)
            if (b.call == int(c))
                own.push_back(b);
        const std::vector<double> delay = MarkerDelays(own, call);
        const OlderAudio older = FindOlderAudio(call);
        const int64_t lostMs =
            ShownMostBetween(calls[c].clicked, calls[c].hungUp, &SendTimingE2e::Shown::lossMs);
        std::printf("call %zu, clicked %.2f s after a block was due: first datagram %.2f s after "
                    "the click; the first block's marker %.2f s after its capture, the next "
                    "one's %.2f s; older tone: %d windows at the head, %d elsewhere; shown lost "
                    "%lld ms\n",
                    c,
                    std::fmod(SecondsBetween(feeder.Start(), calls[c].clicked), 2.0),
                    call.empty() ? -1.0 : SecondsBetween(calls[c].clicked, call.front().at),
                    !delay.empty() ? delay[0] : -1.0,
                    delay.size() > 1 ? delay[1] : -1.0,
                    older.headWindows,
                    older.strayWindows,
                    static_cast<long long>(lostMs));
        ASSERT_GE(own.size(), 2u) << "call " << c;
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_GE(delay[i], 0.0) << "call " << c << ", block " << i;
            EXPECT_LE(delay[i], 2.3) << "call " << c << ", block " << i;
        }
        EXPECT_EQ(0, older.strayWindows) << "call " << c;
        EXPECT_EQ(0, lostMs) << "call " << c;
    }
}

}  // namespace

}  // namespace send_timing_e2e_test
