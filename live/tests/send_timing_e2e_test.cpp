// The send timing of a Qt-audio RTP station whose microphone hands over its audio in long blocks,
// measured from outside. CLiveLib runs in this process on Qt audio's default devices, on a
// PulseAudio server of the test's own (tests/e2e/peers/pulse.pa.in); a thread of the test is the
// studio and logs every datagram's arrival, sequence number, RTP timestamp and (L16) samples.
//
// - A G.722 call on the null sink's monitor, whose record stream is moved 6 s in to the sine
//   source (module-sine-source renders 2 s at a time), as a mixer applet moves it or the server
//   does when a headset comes in: once the longer blocks have come again, the stream goes on
//   without cuts; moved back to the monitor, it goes on with one cut at most.
// - An L16 call on a pipe source that the test feeds in 2 s blocks, a tone with a 200 ms silence
//   in the middle of each: from 10 s after the click every silence is on the wire within 2.3 s of
//   its capture (the block's 2 s and 0.3 s), and the tone the test fed before the click, which
//   the source hands over as its stream starts, is never sent.
//
// Each call runs in real time for a minute at most; every wait pumps the GUI thread's events
// (Qt's streams report there) and fails only when no datagram has come for 30 s.
#include <algorithm>
#include <arpa/inet.h>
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
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <QTest>

#include "appcore.h"
#include "clivelib.h"
#include "free_port.h"
#include "peer_runner.h"
#include "pulse_server.h"

namespace send_timing_e2e_test {

namespace {

using Clock = std::chrono::steady_clock;

Clock::duration Seconds(double s)
{
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

double SecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// RTP payload type of L16 mono at 44.1 kHz (RFC 3551), the engine's L16 for plain RTP.
constexpr int kL16MonoType = 11;
constexpr double kL16Rate = 44100.0;  // [Hz] its RTP clock and sample rate

struct Datagram {
    Clock::time_point at;
    uint16_t sequence;
    uint32_t timestamp;
    int type;                      // RTP payload type
    size_t bytes;                  // payload size
    std::vector<int16_t> samples;  // the payload of an L16 mono datagram, else empty
};

// The studio: a UDP socket on 127.0.0.1 and a thread that logs every RTP datagram on it.
class RtpListener {
public:
    RtpListener()
    {
        port_ = PickFreePort(SOCK_DGRAM);
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(port_);
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (port_ == 0 || fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0)
            return;
        bound_ = true;
        thread_ = std::thread([this] { Run(); });
    }
    ~RtpListener()
    {
        running_.store(false, std::memory_order_relaxed);
        if (thread_.joinable())
            thread_.join();
        if (fd_ >= 0)
            ::close(fd_);
    }
    RtpListener(const RtpListener&) = delete;
    RtpListener& operator=(const RtpListener&) = delete;

    bool ok() const { return bound_; }
    uint16_t port() const { return port_; }
    size_t Count() const
    {
        const std::lock_guard<std::mutex> hold(lock_);
        return got_.size();
    }
    std::vector<Datagram> Got() const
    {
        const std::lock_guard<std::mutex> hold(lock_);
        return got_;
    }

private:
    void Run()
    {
        while (running_.load(std::memory_order_relaxed)) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            uint8_t d[4096];
            const ssize_t n = ::recv(fd_, d, sizeof d, 0);
            const Clock::time_point now = Clock::now();
            if (n < 12 || d[0] >> 6 != 2)
                continue;
            // The fixed header, the contributing sources and a header extension.
            size_t header = 12 + 4 * size_t(d[0] & 0x0F);
            if ((d[0] & 0x10) != 0 && size_t(n) >= header + 4)
                header += 4 + 4 * size_t(d[header + 2] << 8 | d[header + 3]);
            if (size_t(n) < header)
                continue;
            Datagram g{now,
                       uint16_t(d[2] << 8 | d[3]),
                       uint32_t(d[4]) << 24 | uint32_t(d[5]) << 16 | uint32_t(d[6]) << 8 | d[7],
                       d[1] & 0x7F,
                       size_t(n) - header,
                       {}};
            if ((d[1] & 0x7F) == kL16MonoType)
                for (size_t i = header; i + 1 < size_t(n); i += 2)
                    g.samples.push_back(int16_t(d[i] << 8 | d[i + 1]));
            const std::lock_guard<std::mutex> hold(lock_);
            got_.push_back(std::move(g));
        }
    }

    uint16_t port_ = 0;
    int fd_ = -1;
    bool bound_ = false;
    mutable std::mutex lock_;
    std::vector<Datagram> got_;  // under lock_
    std::atomic<bool> running_{true};
    std::thread thread_;  // last: starts once the other members are set
};

// The steps of the RTP timestamps beyond one frame between datagrams that both arrived in
// [from, to): each such step is a cut, the audio the sender dropped.
struct Cuts {
    size_t datagrams = 0;
    int count = 0;
    double skipped = 0;  // [s]
    double longest = 0;  // [s]
    int sequenceGaps = 0;
};

Cuts CutsBetween(const std::vector<Datagram>& got,
                 Clock::time_point from,
                 Clock::time_point to,
                 uint32_t frameSteps,
                 double clockHz)
{
    Cuts c;
    const Datagram* previous = nullptr;
    for (const Datagram& d : got) {
        if (d.at < from || d.at >= to)
            continue;
        ++c.datagrams;
        if (previous != nullptr) {
            const uint32_t step = d.timestamp - previous->timestamp;
            if (step > frameSteps) {
                const double s = double(step - frameSteps) / clockHz;
                ++c.count;
                c.skipped += s;
                c.longest = std::max(c.longest, s);
            }
            c.sequenceGaps += uint16_t(d.sequence - previous->sequence) != 1 ? 1 : 0;
        }
        previous = &d;
    }
    return c;
}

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
    // every 100 ms, whose send delay (the window's "Audio sent ... after capture") is kept.
    // Fails when no datagram has come for 30 s.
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
                shownDelay_.push_back({Clock::now(), lib_->sendDelayMs});
                nextPoll = Clock::now() + std::chrono::milliseconds(100);
            }
            QTest::qWait(5);
        }
        return testing::AssertionSuccess();
    }

    // The greatest send delay the window showed in [from, to) [ms].
    int64_t ShownDelayBetween(Clock::time_point from, Clock::time_point to) const
    {
        int64_t most = 0;
        for (const auto& [at, ms] : shownDelay_)
            if (at >= from && at < to)
                most = std::max(most, ms);
        return most;
    }

    ScopedSettingsStore store_;
    ScratchDir dir_{"send-timing-e2e"};
    PeerRunner pulse_{"pulseaudio", dir_.File("pulse.log")};
    RtpListener studio_;
    std::unique_ptr<CLiveLib> lib_;
    std::vector<std::pair<Clock::time_point, int64_t>> shownDelay_;
};

// G.722's RTP clock runs at 8 kHz; a datagram carries one 20 ms frame.
constexpr double kG722Clock = 8000.0;
constexpr uint32_t kG722FrameSteps = 160;

// The record stream moved to a source of 2 s blocks, at 6 s, and back to the monitor 40 s after
// that. From 10 to 40 s after the move the stream runs on: 1,500 datagrams are due, at least
// 1,200 must come, with at most 0.1 s of timestamps skipped. After the move back it goes on
// with one cut at most.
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
    ASSERT_TRUE(RunFor(12.0));
    HangUp();

    const std::vector<Datagram> got = studio_.Got();
    const Cuts onBlocks =
        CutsBetween(got, moved + Seconds(10), moved + Seconds(40), kG722FrameSteps, kG722Clock);
    const Cuts afterBack = CutsBetween(got, back, back + Seconds(12), kG722FrameSteps, kG722Clock);
    const Cuts backSteady =
        CutsBetween(got, back + Seconds(4), back + Seconds(12), kG722FrameSteps, kG722Clock);
    std::printf(
        "10 to 40 s after the move: %zu datagrams, %.2f s of timestamps skipped in %d "
        "cuts (longest %.2f s), %d sequence gaps; shown send delay up to %lld ms\n",
        onBlocks.datagrams,
        onBlocks.skipped,
        onBlocks.count,
        onBlocks.longest,
        onBlocks.sequenceGaps,
        static_cast<long long>(ShownDelayBetween(moved + Seconds(10), moved + Seconds(40))));
    std::printf("12 s after the move back: %zu datagrams (%zu from 4 s on), %.2f s skipped in %d "
                "cuts (longest %.2f s)\n",
                afterBack.datagrams,
                backSteady.datagrams,
                afterBack.skipped,
                afterBack.count,
                afterBack.longest);
    EXPECT_GE(onBlocks.datagrams, 1200u);
    EXPECT_LE(onBlocks.skipped, 0.1);
    EXPECT_EQ(0, onBlocks.sequenceGaps + afterBack.sequenceGaps);
    EXPECT_LE(afterBack.count, 1);
    // 400 frames are due from 4 to 12 s after the move back.
    EXPECT_GE(backSteady.datagrams, 360u);
}

// ---- the pipe source and its markers

constexpr int kPipeRate = 48000;                // [Hz] the pipe source's rate, mono s16le
constexpr int kBlockSamples = 2 * kPipeRate;    // 2 s: the source's block
constexpr int kMarkerFrom = kPipeRate;          // the silence: 1.0 s into each block...
constexpr int kMarkerTo = kPipeRate * 12 / 10;  // ...to 1.2 s
constexpr double kMarkerOffset = 1.0;           // [s] its start in the block
constexpr double kBeforeClickHz = 3300.0;       // the tone fed before the click, no harmonic
constexpr int kTones = 8;                       // after the click: block n sounds ToneHz(n % 8)
double ToneHz(int k)
{
    return 400.0 + 200.0 * k;
}

// Writes the pipe source's FIFO from a thread of its own, as a capture device with a 2 s period
// hands its audio over: block k, the audio of the 2 s before T0 + 2k s (T0: the feeder's start),
// is written at that time, whole, however long the source takes to read it; a block the source
// held up is written as soon as it can be. So the audio is one unbroken stream in real time.
// A block whose 2 s had passed before the click sounds 3.3 kHz: with no stream to read it the
// source leaves the FIFO alone, and what it holds then (the first 64 KiB, the rest of that block
// and the next) is handed over as the call's stream starts. Each later block, the n-th after the
// click, sounds ToneHz(n % 8) with its silent marker from 1.0 to 1.2 s in it.
//
// Capture time: a block written (its last byte in the FIFO) at W holds the audio of the 2 s
// before W, at the pace it was spoken: the sample at offset t in it was captured at W - 2 s + t.
// That is the earliest a source of 2 s blocks can hand it over; a sender that keeps pace with
// its blocks sends it 2 s after its capture.
class PipeFeeder {
public:
    struct Block {
        int n;                      // the n-th block after the click
        Clock::time_point written;  // its last byte in the FIFO
        double writeSeconds;        // how long its write took
        double lateSeconds;         // how late its write began
    };

    explicit PipeFeeder(const std::string& fifo)
        : fd_(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC))
    {
        if (fd_ >= 0)
            thread_ = std::thread([this] { Run(); });
    }
    ~PipeFeeder()
    {
        stop_.store(true, std::memory_order_relaxed);
        if (thread_.joinable())
            thread_.join();
        if (fd_ >= 0)
            ::close(fd_);
    }
    PipeFeeder(const PipeFeeder&) = delete;
    PipeFeeder& operator=(const PipeFeeder&) = delete;

    bool ok() const { return fd_ >= 0; }
    // The click happened at `at`; blocks are fed until `until` seconds after it.
    void Clicked(Clock::time_point at, double until)
    {
        const std::lock_guard<std::mutex> hold(lock_);
        clickedAt_ = at;
        feedSeconds_ = until;
        clicked_ = true;
    }
    // The blocks after the click.
    std::vector<Block> Blocks() const
    {
        const std::lock_guard<std::mutex> hold(lock_);
        return blocks_;
    }
    // The blocks captured before the click, written whole.
    int BeforeClickBlocks() const { return beforeClickBlocks_.load(std::memory_order_relaxed); }
    std::string Error() const
    {
        const std::lock_guard<std::mutex> hold(lock_);
        return error_;
    }

private:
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

    // Writes the whole block, waiting for the source to read; false on stop or an error.
    bool Write(const std::vector<int16_t>& s)
    {
        const auto* p = reinterpret_cast<const uint8_t*>(s.data());
        size_t left = s.size() * sizeof(int16_t);
        while (left > 0) {
            if (stop_.load(std::memory_order_relaxed))
                return false;
            const ssize_t n = ::write(fd_, p, left);
            if (n > 0) {
                p += n;
                left -= size_t(n);
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                const std::lock_guard<std::mutex> hold(lock_);
                error_ = std::string("write: ") + std::strerror(errno);
                return false;
            } else {
                pollfd w{fd_, POLLOUT, 0};
                ::poll(&w, 1, 50);
            }
        }
        return true;
    }

    void Run()
    {
        const std::vector<int16_t> before = MakeBlock(kBeforeClickHz, false);
        std::vector<std::vector<int16_t>> after;
        for (int k = 0; k < kTones; ++k)
            after.push_back(MakeBlock(ToneHz(k), true));
        const Clock::time_point start = Clock::now();
        for (int k = 0, n = 0;; ++k) {
            const Clock::time_point due = start + std::chrono::seconds(2 * k);
            while (Clock::now() < due) {
                if (stop_.load(std::memory_order_relaxed))
                    return;
                std::this_thread::sleep_for(
                    std::min<Clock::duration>(due - Clock::now(), std::chrono::milliseconds(20)));
            }
            bool beforeClick = false;
            {
                const std::lock_guard<std::mutex> hold(lock_);
                beforeClick = !clicked_ || due <= clickedAt_;
                if (!beforeClick && due > clickedAt_ + Seconds(feedSeconds_))
                    return;
            }
            const Clock::time_point begun = Clock::now();
            if (!Write(beforeClick ? before : after[size_t(n % kTones)]))
                return;
            if (beforeClick) {
                beforeClickBlocks_.fetch_add(1, std::memory_order_relaxed);
                continue;
            }
            const Clock::time_point written = Clock::now();
            const std::lock_guard<std::mutex> hold(lock_);
            blocks_.push_back(
                {n++, written, SecondsBetween(begun, written), SecondsBetween(due, begun)});
        }
    }

    const int fd_;
    mutable std::mutex lock_;
    bool clicked_ = false;  // under lock_, with the two below
    Clock::time_point clickedAt_;
    double feedSeconds_ = 0;
    std::vector<Block> blocks_;  // under lock_
    std::string error_;          // under lock_
    std::atomic<int> beforeClickBlocks_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;  // last: starts once the other members are set
};

// Goertzel's power of hz in n samples at rate.
double PowerAt(const int16_t* s, size_t n, double hz, double rate)
{
    const double c = 2.0 * std::cos(2.0 * M_PI * hz / rate);
    double s1 = 0, s2 = 0;
    for (size_t i = 0; i < n; ++i) {
        const double s0 = s[i] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - c * s1 * s2;
}

// Which of the fed tones dominates the samples: 0 to kTones - 1 for ToneHz, kTones for the
// tone fed before the click.
int DominantTone(const std::vector<int16_t>& s)
{
    int best = kTones;
    double most = PowerAt(s.data(), s.size(), kBeforeClickHz, kL16Rate);
    for (int k = 0; k < kTones; ++k) {
        const double p = PowerAt(s.data(), s.size(), ToneHz(k), kL16Rate);
        if (p > most) {
            most = p;
            best = k;
        }
    }
    return best;
}

// Level of an L16 datagram [dBFS, a full-scale sine at 0].
double LevelDbfs(const std::vector<int16_t>& s)
{
    double power = 0;
    for (const int16_t v : s)
        power += double(v) * v;
    return 10.0 *
           std::log10(2.0 * power / (32768.0 * 32768.0 * double(std::max<size_t>(1, s.size()))) +
                      1e-20);
}

// A silence on the wire: where it arrived, and the tone just before it.
struct WireMarker {
    Clock::time_point at;  // the arrival of its first silent datagram
    int tone;              // DominantTone of the audio before it
    double seconds;        // its length in media time
};

// The silences of 0.12 to 0.3 s that follow a tone, in L16 datagrams. A datagram under -40 dBFS
// is silent (the tone is at -6 dBFS); the tone before a silence is read from up to 2,048
// samples of the datagrams before it, as far as their timestamps run on.
std::vector<WireMarker> FindMarkers(const std::vector<Datagram>& got)
{
    std::vector<WireMarker> found;
    const auto silent = [&](size_t k) { return LevelDbfs(got[k].samples) < -40.0; };
    for (size_t k = 1; k < got.size(); ++k) {
        if (got[k].samples.empty() || !silent(k) || silent(k - 1))
            continue;
        size_t end = k;
        while (end < got.size() && silent(end))
            ++end;
        if (end == got.size())
            break;
        const double seconds = double(got[end].timestamp - got[k].timestamp) / kL16Rate;
        if (seconds < 0.12 || seconds > 0.3)
            continue;
        std::vector<int16_t> before;
        for (size_t j = k; j > 0 && before.size() < 2048; --j) {
            const Datagram& d = got[j - 1];
            if (got[j].timestamp - d.timestamp != d.samples.size() || silent(j - 1))
                break;
            before.insert(before.begin(), d.samples.begin(), d.samples.end());
        }
        if (before.size() >= 512)
            found.push_back({got[k].at, DominantTone(before), seconds});
    }
    return found;
}

// A pipe source fed in 2 s blocks as the microphone of an L16 station (L16 carries silence
// exactly). The click comes 3 s after the feed began, halfway between two blocks, so the source
// hands over 4 s of older audio as the stream starts. The markers captured from 10 to 36 s after
// the click each reach the wire within 2.3 s of their capture (the block's 2 s and 0.3 s); the
// 3.3 kHz tone of the blocks captured before the click is in no datagram.
TEST_F(SendTimingE2e, BlockSourceMarkersReachTheWireInTimeAndNothingFromBeforeTheClick)
{
    const std::string fifo = dir_.File("pa/fifo");
    ASSERT_TRUE(RunPactl(dir_,
                         {"load-module",
                          "module-pipe-source",
                          "source_name=pipe",
                          "file=" + fifo,
                          "format=s16le",
                          "rate=" + std::to_string(kPipeRate),
                          "channels=1"}));
    ASSERT_TRUE(RunPactl(dir_, {"set-default-source", "pipe"}));
    NewStation(kCodecL16, int32_t(kL16Rate), 705600);

    PipeFeeder feeder(fifo);
    ASSERT_TRUE(feeder.ok()) << "cannot open " << fifo;
    ASSERT_TRUE(RunFor(3.0));
    const Clock::time_point click = Clock::now();
    feeder.Clicked(click, 41.0);
    ASSERT_NO_FATAL_FAILURE(Click());
    // The last block comes 41 s after the click; 3 s more let a late marker still come.
    ASSERT_TRUE(RunFor(44.0));
    HangUp();
    ASSERT_EQ("", feeder.Error());

    const std::vector<Datagram> got = studio_.Got();
    const std::vector<PipeFeeder::Block> blocks = feeder.Blocks();
    ASSERT_FALSE(got.empty());
    ASSERT_GE(blocks.size(), 20u);
    // The hang-up's end-of-stream datagram aside, the station sends L16 mono.
    const size_t l16 = size_t(std::count_if(
        got.begin(), got.end(), [](const Datagram& d) { return d.type == kL16MonoType; }));
    ASSERT_GE(l16 + 1, got.size())
        << "payload type " << got.front().type << ", " << got.front().bytes << " bytes";

    // The fed tone before the click in any datagram that sounds. Until the block captured across
    // the click is written, what the source hands over is only what it held before the click:
    // none of it may reach the wire. A source that holds back the tail of that audio in a read
    // of its own and hands it over together with the block captured across the click hands it
    // over as that block's first part, which no sender can tell from the block's audio captured
    // before the click (that block carries the after-click pattern and is not checked): such
    // datagrams are counted apart.
    size_t beforeClickSent = 0;
    size_t withTheNextBlock = 0;
    Clock::time_point firstBeforeClick;
    for (const Datagram& d : got)
        if (LevelDbfs(d.samples) > -30.0 && DominantTone(d.samples) == kTones) {
            if (d.at > blocks.front().written) {
                ++withTheNextBlock;
                continue;
            }
            if (beforeClickSent++ == 0)
                firstBeforeClick = d.at;
        }

    // Each silence on the wire belongs to the block of its tone that was captured last before
    // it arrived (the tones repeat every 16 s).
    const auto captured = [](const PipeFeeder::Block& b) {
        return b.written - Seconds(2.0 - kMarkerOffset);
    };
    std::vector<double> delay(blocks.size(), -1.0);
    for (const WireMarker& m : FindMarkers(got)) {
        for (size_t i = blocks.size(); i-- > 0;)
            if (blocks[i].n % kTones == m.tone && captured(blocks[i]) <= m.at) {
                if (delay[i] < 0)
                    delay[i] = SecondsBetween(captured(blocks[i]), m.at);
                break;
            }
    }
    std::ostringstream table;
    double longestWrite = 0, latestWrite = 0;
    for (size_t i = 0; i < blocks.size(); ++i) {
        table << "  marker captured " << SecondsBetween(click, captured(blocks[i]))
              << " s after the click: ";
        if (delay[i] < 0)
            table << "not on the wire\n";
        else
            table << "on the wire " << delay[i] << " s after its capture\n";
        longestWrite = std::max(longestWrite, blocks[i].writeSeconds);
        latestWrite = std::max(latestWrite, blocks[i].lateSeconds);
    }
    std::printf("%zu datagrams; %d blocks captured before the click, %zu datagrams of their tone "
                "sent (the first %.2f s after the click), %zu more handed over with the block "
                "captured across the click; block writes took up to %.3f s and began up to "
                "%.3f s late; shown send delay up to %lld ms from 10 s on\n%s",
                got.size(),
                feeder.BeforeClickBlocks(),
                beforeClickSent,
                beforeClickSent > 0 ? SecondsBetween(click, firstBeforeClick) : 0.0,
                withTheNextBlock,
                longestWrite,
                latestWrite,
                static_cast<long long>(ShownDelayBetween(click + Seconds(10), Clock::now())),
                table.str().c_str());

    EXPECT_EQ(0u, beforeClickSent);
    int checked = 0;
    for (size_t i = 0; i < blocks.size(); ++i) {
        const double at = SecondsBetween(click, captured(blocks[i]));
        if (at < 10.0 || at > 36.0)
            continue;
        ++checked;
        EXPECT_GE(delay[i], 0.0) << "the marker captured " << at << " s after the click";
        EXPECT_LE(delay[i], 2.3) << "the marker captured " << at << " s after the click";
    }
    EXPECT_GE(checked, 13);
}

}  // namespace

}  // namespace send_timing_e2e_test
