// Real senders into the engine's whole receive path: the receiver detects the format of what
// ffmpeg or GStreamer sends to a loopback socket (static payload types, a SIP-negotiated record
// for dynamic ones, the first payload bytes for MPEG audio), decodes it, converts it to the
// output rate and plays it through Engine::AudioOutputBuffer. The test stands in for the datagram
// worker and for the output device: it keeps what the sender sent, then hands the datagrams to
// LiveLibRcvUDP at the times their RTP timestamps give and plays one 10 ms block per 10 ms of the
// engine's clock, which the test cranks. So a busy machine, which runs the sender late or in
// bursts, changes nothing the engine sees. One row of each family also runs in real time
// (ReceiveRealTimeE2e): a worker thread and a paced output device around the engine on its own
// clock, as the host runs it, so its pacing and latency control meet a real sender's timing.
// ADTS streams are made by ffmpeg or GStreamer into a file; the test cuts them into frames and sends each in
// payload type 14 itself, so no socket is needed there.
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <iterator>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/uio.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "engine.h"
#include "livelib.h"
#include "peer_runner.h"
#include "receiver.h"
#include "sipsession.h"
#include "tone.h"
#include "udp_loopback.h"

namespace receive_format_e2e_test {

namespace {

using Clock = std::chrono::steady_clock;

class UdpSocket {
public:
    UdpSocket()
    {
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
            return;
        // Room for seconds of the fastest stream, so a stalled test loses nothing (the forced
        // size needs root; the plain one is capped by rmem_max).
        const int bytes = 8 << 20;
        if (setsockopt(fd_, SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) != 0)
            setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
        socklen_t n = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
    }
    ~UdpSocket()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;
    uint16_t port() const { return port_; }
    int fd() const { return fd_; }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

// The engine under test with the profile a case needs: plain RTP, or SIP with the negotiated
// receive record the session would hold after the offer and answer.
// realTime: the engine keeps its own steady clock.
struct Receiving {
    Receiving(int32_t outputRate,
              int32_t outputChannels,
              const char* sipName = nullptr,
              const char* sipConfig = nullptr,
              bool realTime = false)
    {
        LiveLibStart(&engine);
        if (engine != nullptr && !realTime)
            engine->clock = clock.AsEngineClock();
        ClearEngineConfig(&config);
        config.protocol = sipName != nullptr ? kProtocolSip : kProtocolRtp;
        config.codec = kCodecL16;
        config.channels = 2;
        config.networkRate = 48000;
        config.inputRate = 48000;
        config.outputRate = outputRate;
        config.outputChannels = outputChannels;
        config.blockMs = 10;
        // In real time, a second of extra buffer and up to 100 ms more as the measured jitter
        // asks for it. On two cores shared with a build, ffmpeg sent up to 0.19 s behind its
        // timestamps, the worker took a datagram up to 0.12 s after it came, and the device
        // thread once woke 0.46 s late: whole process groups stall. A new station's 100 ms
        // covers none of that; a healthy receiver holds a second's buffer through it.
        config.jitterBuffer = realTime ? (100u << 16) | 1000u : 60u;
        status = engine != nullptr ? LiveLibNewProfile(&engine, &config) : -1;
        if (status == 0 && sipName != nullptr) {
            PayloadEntry& e = engine->sipSession->receivePayload;
            e.type = 97;
            e.sampleRate = 48000;
            e.channels = 2;
            std::strcpy(e.encoding, sipName);
            if (sipConfig != nullptr)
                std::strcpy(e.config, sipConfig);
        }
    }
    ~Receiving() { LiveLibEnd(&engine); }

    // One output block as the device pulls it.
    void Play()
    {
        const int32_t frames = config.outputRate / 100;
        std::vector<int32_t> block(static_cast<size_t>(frames) * config.outputChannels);
        LiveLibAudioOutputBuffer(&engine, block.data(), frames);
        output.insert(output.end(), block.begin(), block.end());
    }

    ManualClock clock;
    EngineHandle engine = nullptr;
    EngineConfig config;
    int status = -1;
    std::vector<int32_t> output;
    int64_t datagrams = 0;
};

// Keeps every datagram the sender sends; ends when the sender is done and the socket has been
// quiet for 300 ms, or when nothing has arrived for 60 s (never for the time the whole run takes:
// a busy machine runs the sender slowly).
std::vector<std::vector<uint8_t>> Capture(UdpSocket* sock, PeerRunner* sender)
{
    std::vector<std::vector<uint8_t>> datagrams;
    Clock::time_point quietSince = Clock::now();
    bool senderDone = false;
    uint8_t buf[65536];
    while (Clock::now() - quietSince < std::chrono::seconds(60)) {
        pollfd p{sock->fd(), POLLIN, 0};
        if (poll(&p, 1, 20) > 0) {
            const ssize_t n = recv(sock->fd(), buf, sizeof buf, 0);
            if (n > 0) {
                quietSince = Clock::now();
                datagrams.emplace_back(buf, buf + n);
            }
        }
        if (!senderDone && !sender->Running())
            senderDone = true;
        if (senderDone && Clock::now() - quietSince > std::chrono::milliseconds(300))
            break;
    }
    EXPECT_TRUE(senderDone) << "the sender did not finish in time";
    return datagrams;
}

// The RTP clock of a payload type: the static types' own (RFC 3551), else the sample rate.
int64_t RtpClockRate(int payloadType, int32_t sampleRate)
{
    switch (payloadType) {
    case 0:
    case 8:
    case 9:  // G.722 keeps the 8 kHz clock
        return 8000;
    case 14: return 90000;
    default: return sampleRate;
    }
}

// Hands each datagram to the engine at the moment its timestamp gives, on the engine's clock,
// and plays a 10 ms block at every 10 ms of that clock; then 300 ms more, as the socket's quiet
// time did. Datagrams and blocks take their turns in time order, so the receiver measures the
// sender's own pacing, not the test's.
void Replay(Receiving* r, const std::vector<std::vector<uint8_t>>& datagrams, int32_t sampleRate)
{
    r->datagrams = static_cast<int64_t>(datagrams.size());
    if (datagrams.empty() || datagrams[0].size() < 12)
        return;
    auto timestamp = [](const std::vector<uint8_t>& d) {
        return (uint32_t{d[4]} << 24) | (uint32_t{d[5]} << 16) | (uint32_t{d[6]} << 8) | d[7];
    };
    constexpr int64_t kUnitsPerMs = 10000;  // the engine clock's 100 ns units
    const uint32_t first = timestamp(datagrams[0]);
    const int64_t clockRate = RtpClockRate(datagrams[0][1] & 0x7F, sampleRate);
    std::vector<int64_t> due;  // [100 ns] after the first datagram
    for (const std::vector<uint8_t>& d : datagrams) {
        // Modulo 2^32, so a timestamp that wraps stays in order; a runt keeps its turn.
        const int64_t at = d.size() >= 12 ? static_cast<int64_t>(timestamp(d) - first) * 1000 *
                                                kUnitsPerMs / clockRate
                                          : (due.empty() ? 0 : due.back());
        due.push_back(std::max(at, due.empty() ? int64_t{0} : due.back()));
    }
    const int64_t start = r->clock.t100ns;
    const int64_t end = due.back() + 300 * kUnitsPerMs;
    size_t next = 0;
    for (int64_t block = 0; block <= end || next < datagrams.size(); block += 10 * kUnitsPerMs) {
        for (; next < datagrams.size() && due[next] <= block; ++next) {
            r->clock.t100ns = start + due[next];
            LiveLibRcvUDP(
                &r->engine, datagrams[next].data(), static_cast<int32_t>(datagrams[next].size()));
        }
        r->clock.t100ns = start + block;
        r->Play();
    }
}

void RunSender(Receiving* r, UdpSocket* sock, PeerRunner* sender, int32_t sampleRate)
{
    Replay(r, Capture(sock, sender), sampleRate);
}

std::string Dest(uint16_t port)
{
    return "rtp://127.0.0.1:" + std::to_string(port);
}

// ffmpeg's sine source has amplitude 1/8: -18.06 dBFS. The pan keeps that level in each channel.
std::vector<std::string> FfmpegTone(int rate, int channels, double seconds)
{
    std::vector<std::string> a = {"ffmpeg",
                                  "-hide_banner",
                                  "-nostdin",
                                  "-re",
                                  "-f",
                                  "lavfi",
                                  "-i",
                                  "sine=frequency=1000:sample_rate=" + std::to_string(rate) +
                                      ":duration=" + std::to_string(seconds)};
    if (channels == 2) {
        a.push_back("-af");
        a.push_back("pan=stereo|c0=c0|c1=c0");
    } else {
        a.push_back("-ac");
        a.push_back("1");
    }
    return a;
}

std::vector<std::string> Append(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void CheckPeer(const char* program)
{
    if (FindProgram(program).empty())
        FAIL() << MissingPeer(program);
}

// ---- decoded and played

struct PlayCase {
    const char* name;
    const char* program;   // "ffmpeg" or "gst-launch-1.0"
    const char* codecArg;  // ffmpeg -c:a, or the GStreamer payloader
    int32_t payloadType;   // what the sender uses
    int32_t sendRate;      // [Hz]
    int32_t channels;      // sent and played
    const char* sipName;   // negotiated record, or null for plain RTP
    int32_t outputRate;    // the engine's output device
    double dbfs;           // the sent level
    int32_t rxCodec;       // receive fields for plain RTP (-1: the session reports them)
    int32_t rxBitrate;     // [bit/s]
    std::vector<std::string> encodeArgs = {};  // ffmpeg's coder options after -c:a
    const char* sipConfig = nullptr;           // the negotiated record's "config" text
    double hzTolerance = 1.0;                  // lossy coders: 2 Hz
    double dbTolerance = 0.1;                  // lossy coders: 0.5 dB (Opus), 1 dB (AAC)
};

// The sender's command line: a 1 kHz tone of the given length, paced in real time, coded as the
// case says and sent to port.
std::vector<std::string> SenderArgs(const PlayCase& c, uint16_t port, int seconds)
{
    if (std::string(c.program) == "ffmpeg") {
        const std::vector<std::string> args =
            Append(Append(FfmpegTone(c.sendRate, c.channels, seconds), {"-c:a", c.codecArg}),
                   c.encodeArgs);
        return Append(args,
                      {"-payload_type", std::to_string(c.payloadType), "-f", "rtp", Dest(port)});
    }
    // 10 ms buffers at half scale (-6.02 dBFS).
    return {"gst-launch-1.0",
            "-q",
            "audiotestsrc",
            "freq=1000",
            "volume=0.5",
            "num-buffers=" + std::to_string(seconds * 100),
            "samplesperbuffer=" + std::to_string(c.sendRate / 100),
            "is-live=true",
            "!",
            "audio/x-raw,format=S24BE,rate=" + std::to_string(c.sendRate) +
                ",channels=" + std::to_string(c.channels),
            "!",
            c.codecArg,
            "pt=" + std::to_string(c.payloadType),
            // 5 ms packets (two per buffer), as the receiver's latency control expects a steady
            // packet size.
            "mtu=1500",
            "max-ptime=5000000",
            "!",
            "udpsink",
            "host=127.0.0.1",
            "port=" + std::to_string(port)};
}

// A failed row is named by its name, not by the bytes of its record.
void PrintTo(const PlayCase& c, std::ostream* os)
{
    *os << c.name;
}

// The tone in the 1.2 s of output before the last 0.2 s of sound, which ends at end: at
// 1 kHz and the sent level in every channel.
void ExpectToneBeforeEnd(const std::vector<int32_t>& output, size_t end, const PlayCase& c)
{
    const size_t tail = static_cast<size_t>(c.outputRate / 5) * c.channels;
    const size_t len = static_cast<size_t>(c.outputRate) * 6 / 5 * c.channels;
    ASSERT_GE(end, tail + len);
    const std::vector<int32_t> window(output.begin() + static_cast<long>(end - tail - len),
                                      output.begin() + static_cast<long>(end - tail));
    const std::vector<ToneMeasure> m = MeasureTone(window, c.channels, c.outputRate);
    for (int k = 0; k < c.channels; ++k) {
        EXPECT_NEAR(1000.0, m[k].hz, c.hzTolerance) << "channel " << k;
        EXPECT_NEAR(c.dbfs, m[k].dbfs, c.dbTolerance) << "channel " << k;
    }
}

class ReceiveFormatE2e : public testing::TestWithParam<PlayCase> {};

TEST_P(ReceiveFormatE2e, ToneIsPlayedAtItsFrequencyAndLevel)
{
    const PlayCase& c = GetParam();
    CheckPeer(c.program);
    ScratchDir t("receive-format");
    ASSERT_TRUE(t.ok()) << t.error;
    UdpSocket sock;
    ASSERT_NE(0, sock.port());
    Receiving r(c.outputRate, c.channels, c.sipName, c.sipConfig);
    ASSERT_EQ(0, r.status);

    const std::vector<std::string> args = SenderArgs(c, sock.port(), 4);
    PeerRunner sender(c.program, t.File("sender.log"));
    ASSERT_TRUE(sender.Start(args)) << sender.error;
    RunSender(&r, &sock, &sender, c.sendRate);
    EXPECT_TRUE(sender.Stop(30000)) << sender.error;

    ASSERT_GT(r.datagrams, 50);
    Receiver* rx = r.engine->receiver;
    EXPECT_EQ(c.payloadType, rx->DetectedPayloadType());
    EXPECT_EQ(c.sendRate, rx->DecodedRate());
    EXPECT_EQ(c.rxCodec < 0 ? -1 : c.rxCodec, r.config.rxCodec.load());
    if (c.rxCodec >= 0) {
        EXPECT_EQ(c.sendRate, r.config.rxRate.load());
        EXPECT_EQ(c.channels, r.config.rxChannels.load());
        EXPECT_EQ(c.rxBitrate, r.config.rxBitrate.load());
    }
    // Nothing went missing: the only concealed packets are the dummies with which latency control
    // brings a steadily paced stream up to its target, about two seconds in.
    EXPECT_EQ(rx->counters.dummies.load(), rx->counters.concealed.load());
    EXPECT_EQ(0, rx->counters.late.load() + rx->counters.discarded.load());
    EXPECT_EQ(1, r.config.decodeFlags.load() & 1);

    // After the latency correction, which comes about two seconds in.
    size_t end = r.output.size();
    while (end > 0 && r.output[end - 1] == 0)
        --end;
    end -= end % c.channels;
    // 2 s up to the correction, then the 1.4 s the tone is measured in.
    ASSERT_GT(end, static_cast<size_t>(c.outputRate) * 34 / 10 * c.channels)
        << "too little audio played";
    ExpectToneBeforeEnd(r.output, end, c);
}

// One row of each receive family, which also runs in real time (ReceiveRealTimeE2e).
const PlayCase kL16Into48kOutput = {"ffmpeg_l16_pt10_into_48k_output",
                                    "ffmpeg",
                                    "pcm_s16be",
                                    10,
                                    44100,
                                    2,
                                    nullptr,
                                    48000,
                                    -18.06,
                                    kCodecL16,
                                    1410000};
const PlayCase kOpusStereo20ms = {"ffmpeg_opus_stereo_20ms_negotiated",
                                  "ffmpeg",
                                  "libopus",
                                  97,
                                  48000,
                                  2,
                                  "opus",
                                  48000,
                                  -18.06,
                                  -1,
                                  0,
                                  {"-frame_duration", "20", "-b:a", "128k"},
                                  nullptr,
                                  2.0,
                                  0.5};
const PlayCase kAacRfc3640 = {"ffmpeg_aac_rfc3640_negotiated",
                              "ffmpeg",
                              "aac",
                              97,
                              48000,
                              2,
                              "mpeg4-generic",
                              48000,
                              -18.06,
                              -1,
                              0,
                              {"-b:a", "128k"},
                              "119056E500",
                              2.0,
                              1.0};
const PlayCase kMp2Pt14 = {"ffmpeg_mp2_pt14",
                           "ffmpeg",
                           "mp2",
                           14,
                           48000,
                           2,
                           nullptr,
                           48000,
                           -18.06,
                           kCodecMp2,
                           256000,
                           {"-b:a", "256k"},
                           nullptr,
                           2.0,
                           0.5};

const PlayCase kPlayCases[] = {
    {"ffmpeg_l16_pt11_mono",
     "ffmpeg",
     "pcm_s16be",
     11,
     44100,
     1,
     nullptr,
     44100,
     -18.06,
     kCodecL16,
     705000},
    {"ffmpeg_l16_pt10_stereo",
     "ffmpeg",
     "pcm_s16be",
     10,
     44100,
     2,
     nullptr,
     44100,
     -18.06,
     kCodecL16,
     1410000},
    // The receive converter: 44.1 kHz on the network, a 48 kHz output device.
    kL16Into48kOutput,
    {"ffmpeg_l16_pt97_negotiated",
     "ffmpeg",
     "pcm_s16be",
     97,
     48000,
     2,
     "L16",
     48000,
     -18.06,
     -1,
     0},
    {"ffmpeg_l24_pt97_negotiated",
     "ffmpeg",
     "pcm_s24be",
     97,
     48000,
     2,
     "L24",
     48000,
     -18.06,
     -1,
     0},
    {"gstreamer_rtpL24pay_negotiated",
     "gst-launch-1.0",
     "rtpL24pay",
     97,
     48000,
     2,
     "L24",
     48000,
     -6.02,
     -1,
     0},
    // Opus in the SIP form (no header byte) on the negotiated type: stereo 20 ms frames, and mono
    // 10 ms frames.
    kOpusStereo20ms,
    {"ffmpeg_opus_mono_10ms_negotiated",
     "ffmpeg",
     "libopus",
     97,
     48000,
     1,
     "opus",
     48000,
     -18.06,
     -1,
     0,
     {"-frame_duration", "10", "-b:a", "64k"},
     nullptr,
     2.0,
     0.5},
    // ffmpeg's RFC 3640 stream, described by the config text its own SDP gives.
    kAacRfc3640,
    // Layer II on payload type 14 (RFC 2250), decoded through libmad.
    kMp2Pt14,
    {"ffmpeg_libtwolame_pt14_mono",
     "ffmpeg",
     "libtwolame",
     14,
     48000,
     1,
     nullptr,
     48000,
     -18.06,
     kCodecMp2,
     128000,
     {"-b:a", "128k"},
     nullptr,
     2.0,
     0.5},
};
INSTANTIATE_TEST_SUITE_P(Peers, ReceiveFormatE2e, testing::ValuesIn(kPlayCases), [](const auto& i) {
    return std::string(i.param.name);
});

// ---- received in real time

// The host's threads around the receive path, on the engine's own steady clock while the sender
// runs at its own pace: a datagram worker that hands each datagram to LiveLibRcvUDP as it
// arrives, and an output device that plays one 10 ms block at every 10 ms deadline from its
// start. A device thread that wakes late plays the blocks it owes at once, as a device's buffer
// takes them, so only audio the engine did not have in time leaves a gap.
// The kernel stamps each datagram as the sender hands it over, so a late one tells whose it was:
// the sender's, or the worker's that picked it up.
class RealTimeHost {
public:
    RealTimeHost(Receiving* r, int fd) : r_(r), fd_(fd)
    {
        const int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
        // Room for a minute at either end, so neither thread allocates while it runs.
        const size_t samples = static_cast<size_t>(r->config.outputRate) * r->config.outputChannels;
        r->output.reserve(samples * 60);
        underran_.reserve(6000);
        arrivals_.reserve(60000);
        worker_ = std::thread([this] { Worker(); });
        device_ = std::thread([this] { Device(); });
    }
    ~RealTimeHost() { Stop(); }
    RealTimeHost(const RealTimeHost&) = delete;
    RealTimeHost& operator=(const RealTimeHost&) = delete;

    void Stop()
    {
        stop_.store(true, std::memory_order_relaxed);
        if (worker_.joinable())
            worker_.join();
        if (device_.joinable())
            device_.join();
    }
    int64_t Datagrams() const { return datagrams_.load(std::memory_order_relaxed); }
    int64_t Blocks() const { return blocks_.load(std::memory_order_relaxed); }
    Clock::time_point LastArrival() const
    {
        return Clock::time_point(Clock::duration(lastArrival_.load(std::memory_order_relaxed)));
    }

    // After Stop. For each played block: whether the engine's decoded list ran dry in it.
    const std::vector<bool>& Underran() const { return underran_; }
    // After Stop: how the three parties kept time [ms]. The sender's is the largest delay of a
    // datagram's kernel stamp against the pace of its RTP timestamps, beyond the least any had.
    struct Timing {
        double sender = 0;  // as above
        double worker = 0;  // longest a datagram waited in the socket
        double device = 0;  // latest the device thread woke for a block
    };
    Timing Lateness(int32_t sampleRate) const
    {
        Timing t;
        t.device = worstWakeMs_;
        if (arrivals_.empty())
            return t;
        const double rate = static_cast<double>(RtpClockRate(payloadType_, sampleRate));
        double least = 0, most = 0;
        for (const Arrival& a : arrivals_) {
            const double late =
                static_cast<double>(a.stampNs - arrivals_[0].stampNs) / 1e6 -
                static_cast<int32_t>(a.timestamp - arrivals_[0].timestamp) * 1000.0 / rate;
            least = std::min(least, late);
            most = std::max(most, late);
            t.worker = std::max(t.worker, static_cast<double>(a.takenNs - a.stampNs) / 1e6);
        }
        t.sender = most - least;
        return t;
    }

private:
    struct Arrival {
        int64_t stampNs;  // the kernel's, CLOCK_REALTIME
        int64_t takenNs;  // when the worker took it, the same clock
        uint32_t timestamp;
    };

    void Worker()
    {
        uint8_t buf[65536];
        while (!stop_.load(std::memory_order_relaxed)) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0)
                continue;
            for (;;) {
                int64_t stampNs = 0;
                const ssize_t n = RecvStamped(fd_, buf, sizeof buf, MSG_DONTWAIT, &stampNs);
                if (n <= 0)
                    break;
                const Clock::time_point now = Clock::now();
                timespec taken{};
                clock_gettime(CLOCK_REALTIME, &taken);
                if (n >= 12) {
                    Arrival a{0, taken.tv_sec * 1000000000LL + taken.tv_nsec, 0};
                    a.stampNs = stampNs != 0 ? stampNs : a.takenNs;
                    a.timestamp = (uint32_t{buf[4]} << 24) | (uint32_t{buf[5]} << 16) |
                                  (uint32_t{buf[6]} << 8) | buf[7];
                    payloadType_ = buf[1] & 0x7F;
                    arrivals_.push_back(a);
                }
                LiveLibRcvUDP(&r_->engine, buf, static_cast<int32_t>(n));
                lastArrival_.store(now.time_since_epoch().count(), std::memory_order_relaxed);
                datagrams_.fetch_add(1, std::memory_order_relaxed);
            }
        }
    }

    void Device()
    {
        const Engine* e = r_->engine;
        Clock::time_point due = Clock::now();
        while (!stop_.load(std::memory_order_relaxed)) {
            std::this_thread::sleep_until(due);
            for (Clock::time_point now = Clock::now(); now >= due; due += kBlock) {
                worstWakeMs_ = std::max(
                    worstWakeMs_, std::chrono::duration<double, std::milli>(now - due).count());
                const int64_t before = e->outputUnderruns.load(std::memory_order_relaxed);
                r_->Play();
                underran_.push_back(e->outputUnderruns.load(std::memory_order_relaxed) != before);
                blocks_.fetch_add(1, std::memory_order_relaxed);
            }
        }
    }

    static constexpr std::chrono::milliseconds kBlock{10};
    Receiving* r_;
    const int fd_;
    std::atomic<bool> stop_{false};
    std::atomic<int64_t> datagrams_{0};
    std::atomic<int64_t> blocks_{0};
    std::atomic<Clock::rep> lastArrival_{0};
    // the worker's
    std::vector<Arrival> arrivals_;
    int payloadType_ = 0;
    // the device's
    std::vector<bool> underran_;
    double worstWakeMs_ = 0;
    std::thread worker_;
    std::thread device_;  // last: starts once the others are set
};

class ReceiveRealTimeE2e : public testing::TestWithParam<PlayCase> {};

// ffmpeg sends in real time (-re) to the engine's port while the host's threads receive and play
// on the steady clock. The tone plays at its frequency and level, and from its first sample to
// its last the played audio has no gap: no block runs dry and no frame falls silent.
TEST_P(ReceiveRealTimeE2e, ToneIsPlayedWithoutAGap)
{
    const PlayCase& c = GetParam();
    CheckPeer(c.program);
    ScratchDir t("receive-realtime");
    ASSERT_TRUE(t.ok()) << t.error;
    UdpSocket sock;
    ASSERT_NE(0, sock.port());
    Receiving r(c.outputRate, c.channels, c.sipName, c.sipConfig, /*realTime=*/true);
    ASSERT_EQ(0, r.status);
    RealTimeHost host(&r, sock.fd());

    PeerRunner sender(c.program, t.File("sender.log"));
    ASSERT_TRUE(sender.Start(SenderArgs(c, sock.port(), 5))) << sender.error;
    // Watchdogs on progress, never on the run's total time: the sender must keep sending (60 s
    // to its first datagram, 10 s between two), and the device must keep playing.
    auto progressed = [&](int64_t* seen, int64_t now, Clock::time_point* since) {
        if (now != *seen) {
            *seen = now;
            *since = Clock::now();
        }
        return Clock::now() - *since;
    };
    int64_t datagrams = 0, blocks = 0;
    Clock::time_point sentSince = Clock::now(), playedSince = Clock::now();
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const auto quiet = progressed(&datagrams, host.Datagrams(), &sentSince);
        ASSERT_LT(progressed(&blocks, host.Blocks(), &playedSince), std::chrono::seconds(10))
            << "the output device stopped playing";
        if (!sender.Running() && Clock::now() - host.LastArrival() > std::chrono::milliseconds(300))
            break;
        ASSERT_LT(quiet, std::chrono::seconds(datagrams == 0 ? 60 : 10))
            << "the sender stopped sending after " << datagrams << " datagrams";
    }
    EXPECT_TRUE(sender.Stop(30000)) << sender.error;
    // The rest of the stream plays out of the jitter buffer until the decoded list runs dry.
    const int64_t underruns = r.engine->outputUnderruns.load();
    for (Clock::time_point since = Clock::now(); r.engine->outputUnderruns.load() == underruns;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_LT(progressed(&blocks, host.Blocks(), &playedSince), std::chrono::seconds(10))
            << "the output device stopped playing";
        ASSERT_LT(Clock::now() - since, std::chrono::seconds(10)) << "the stream never ran out";
    }
    host.Stop();

    ASSERT_GT(host.Datagrams(), 50);
    Receiver* rx = r.engine->receiver;
    EXPECT_EQ(c.payloadType, rx->DetectedPayloadType());
    EXPECT_EQ(c.sendRate, rx->DecodedRate());
    // Pre-buffered once, and nothing went missing, came too late or ran the ring empty.
    EXPECT_EQ(1, rx->counters.alarms.load());
    EXPECT_EQ(rx->counters.dummies.load(), rx->counters.concealed.load());
    EXPECT_EQ(0, rx->counters.late.load() + rx->counters.discarded.load());

    // The gap check, from the first sound to the last: no block ran dry, and no frame is silent in
    // all channels beyond what a sine's zero crossing gives.
    const int ch = c.channels;
    const size_t blockSamples = static_cast<size_t>(c.outputRate / 100) * ch;
    // A coder's onset fades in from silence, so the sound starts where the tone first reaches
    // half its amplitude, and ends where it last does.
    const double half = std::pow(10.0, c.dbfs / 20.0) * 0x40000000;
    auto sounding = [&](int32_t v) { return std::abs(static_cast<double>(v)) >= half; };
    size_t first = 0, end = r.output.size();
    while (first < end && !sounding(r.output[first]))
        ++first;
    while (end > first && !sounding(r.output[end - 1]))
        --end;
    first -= first % ch;
    end -= end % ch;
    ASSERT_GT(end, first + static_cast<size_t>(c.outputRate) * 4 * ch) << "too little audio played";
    const std::vector<bool>& underran = host.Underran();
    std::string dry;  // [ms] after the first sound
    for (size_t b = first / blockSamples; b < (end - 1) / blockSamples && b < underran.size(); ++b)
        if (underran[b])
            dry += " " + std::to_string((b * blockSamples - first) * 1000 / ch / c.outputRate);
    EXPECT_EQ("", dry) << "blocks that ran dry while the stream played, at [ms]";
    int longestZeroRun = 0, run = 0;
    size_t longestAt = 0;
    for (size_t i = first; i < end; i += ch) {
        bool zero = true;
        for (int k = 0; k < ch; ++k)
            zero = zero && r.output[i + k] == 0;
        run = zero ? run + 1 : 0;
        if (run > longestZeroRun) {
            longestZeroRun = run;
            longestAt = (i - first) / ch;
        }
    }
    EXPECT_LT(longestZeroRun, 3) << "a gap in the played audio, ending "
                                 << longestAt * 1000.0 / c.outputRate
                                 << " ms after the first sound of "
                                 << (end - first) * 1000.0 / ch / c.outputRate << " ms";

    ExpectToneBeforeEnd(r.output, end, c);
    const RealTimeHost::Timing late = host.Lateness(c.sendRate);
    std::cout << host.Datagrams() << " datagrams; lateness [ms]: sender " << late.sender
              << ", worker " << late.worker << ", device " << late.device << "; latency "
              << rx->TotalLatencyMs() << " ms; skipped " << rx->counters.skipped.load()
              << ", dummies " << rx->counters.dummies.load() << "\n";
}

INSTANTIATE_TEST_SUITE_P(Peers,
                         ReceiveRealTimeE2e,
                         testing::Values(kL16Into48kOutput, kOpusStereo20ms, kAacRfc3640, kMp2Pt14),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- detected

struct DetectCase {
    const char* name;
    std::vector<std::string> encode;  // ffmpeg options after the tone
    int32_t rxCodec;                  // -1: nothing is taken for it
    int32_t rxRate;
    int32_t rxChannels;
    int32_t rxBitrate;
};

class ReceiveDetectE2e : public testing::TestWithParam<DetectCase> {};

TEST_P(ReceiveDetectE2e, ReceiveFieldsNameWhatFfmpegSends)
{
    const DetectCase& c = GetParam();
    CheckPeer("ffmpeg");
    ScratchDir t("receive-detect");
    ASSERT_TRUE(t.ok()) << t.error;
    UdpSocket sock;
    ASSERT_NE(0, sock.port());
    Receiving r(48000, 2);
    ASSERT_EQ(0, r.status);
    PeerRunner sender("ffmpeg", t.File("sender.log"));
    std::vector<std::string> args = Append(FfmpegTone(48000, 2, 1.5), c.encode);
    args = Append(args, {"-f", "rtp", Dest(sock.port())});
    ASSERT_TRUE(sender.Start(args)) << sender.error;
    RunSender(&r, &sock, &sender, c.rxRate > 0 ? c.rxRate : 48000);
    EXPECT_TRUE(sender.Stop(30000)) << sender.error;

    ASSERT_GT(r.datagrams, 3);  // ffmpeg fills each packet with as many frames as fit
    EXPECT_EQ(c.rxCodec, r.config.rxCodec.load());
    EXPECT_EQ(c.rxCodec, r.engine->receiver->DecoderCodec());
    if (c.rxCodec < 0)
        return;
    EXPECT_EQ(c.rxRate, r.config.rxRate.load());
    EXPECT_EQ(c.rxChannels, r.config.rxChannels.load());
    EXPECT_EQ(c.rxBitrate, r.config.rxBitrate.load());
}

const DetectCase kDetectCases[] = {
    {"pcma", {"-ar", "8000", "-ac", "1", "-c:a", "pcm_alaw"}, kCodecG711A, 8000, 1, 64000},
    {"pcmu", {"-ar", "8000", "-ac", "1", "-c:a", "pcm_mulaw"}, kCodecG711U, 8000, 1, 64000},
    {"g722", {"-ar", "16000", "-ac", "1", "-c:a", "g722"}, kCodecG722, 16000, 1, 64000},
    {"ffmpeg_mp2_pt14", {"-c:a", "mp2", "-b:a", "256k"}, kCodecMp2, 48000, 2, 256000},
    {"twolame_mp2_pt14", {"-c:a", "libtwolame", "-b:a", "192k"}, kCodecMp2, 48000, 2, 192000},
    {"twolame_mp2_mono_32k",
     {"-ar", "32000", "-ac", "1", "-c:a", "libtwolame", "-b:a", "64k"},
     kCodecMp2,
     32000,
     1,
     64000},
    {"mp3_is_not_layer2", {"-c:a", "libmp3lame", "-b:a", "128k"}, -1, 0, 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Peers,
                         ReceiveDetectE2e,
                         testing::ValuesIn(kDetectCases),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- ADTS from ffmpeg, wrapped into payload type 14 by the test and decoded

struct AdtsCase {
    const char* name;
    int32_t rate;
    int32_t channels;
    int32_t rxCodec;
    int32_t rxRate;
    bool gstreamer = false;  // GStreamer's voaacenc instead of ffmpeg's aac
};
class ReceiveAdtsE2e : public testing::TestWithParam<AdtsCase> {};

TEST_P(ReceiveAdtsE2e, FormatComesFromTheStreamAndTheTonePlays)
{
    const AdtsCase& c = GetParam();
    CheckPeer(c.gstreamer ? "gst-launch-1.0" : "ffmpeg");
    ScratchDir t("receive-adts");
    ASSERT_TRUE(t.ok()) << t.error;
    const std::string file = t.File("tone.aac");
    PeerRunner enc(c.gstreamer ? "gst-launch-1.0" : "ffmpeg", t.File("encoder.log"));
    std::vector<std::string> args;
    if (c.gstreamer) {
        // 3 s of a tone at 1/8 of full scale in every channel (-18.06 dBFS).
        args = {"gst-launch-1.0",
                "-q",
                "audiotestsrc",
                "freq=1000",
                "volume=0.125",
                "num-buffers=" + std::to_string(3 * c.rate / 480),
                "samplesperbuffer=480",
                "!",
                "audio/x-raw,format=S16LE,rate=" + std::to_string(c.rate) +
                    ",channels=" + std::to_string(c.channels),
                "!",
                "voaacenc",
                "bitrate=128000",
                "!",
                "audio/mpeg,stream-format=adts",
                "!",
                "filesink",
                "location=" + file};
    } else {
        args = {"ffmpeg",
                "-hide_banner",
                "-nostdin",
                "-f",
                "lavfi",
                "-i",
                "sine=frequency=1000:sample_rate=" + std::to_string(c.rate) + ":duration=3",
                "-ac",
                std::to_string(c.channels),
                "-c:a",
                "aac",
                "-b:a",
                "64k",
                "-f",
                "adts",
                file};
    }
    ASSERT_TRUE(enc.Start(args)) << enc.error;
    ASSERT_TRUE(enc.WaitForExit(20000)) << enc.error;
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> adts((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    ASSERT_GT(adts.size(), 100u);

    Receiving r(48000, 2);
    ASSERT_EQ(0, r.status);
    uint16_t seq = 0;
    size_t at = 0;
    int frames = 0;
    // One datagram per ADTS frame (1024 samples at the stream's rate), paced against 10 ms
    // output blocks as a sender and the output device would be.
    const double frameMs = 1024.0 * 1000.0 / c.rate;
    int64_t blocks = 0;
    while (at + 7 <= adts.size()) {
        ASSERT_EQ(0xFF, adts[at]) << "ADTS sync at " << at;
        const size_t length = ((adts[at + 3] & 3u) << 11) |
                              (static_cast<size_t>(adts[at + 4]) << 3) | (adts[at + 5] >> 5);
        ASSERT_GE(length, 7u);
        ASSERT_LE(at + length, adts.size());
        std::vector<uint8_t> d(12 + 4);  // RTP header and the RFC 2250 header (all zero)
        d[0] = 0x80;
        d[1] = 14;
        d[2] = static_cast<uint8_t>(seq >> 8);
        d[3] = static_cast<uint8_t>(seq);
        ++seq;
        d.insert(d.end(),
                 adts.begin() + static_cast<long>(at),
                 adts.begin() + static_cast<long>(at + length));
        LiveLibRcvUDP(&r.engine, d.data(), static_cast<int32_t>(d.size()));
        at += length;
        ++frames;
        while ((blocks + 1) * 10.0 <= frames * frameMs) {
            r.Play();
            r.clock.AdvanceMs(10);
            ++blocks;
        }
    }
    ASSERT_GE(frames, 60);
    EXPECT_EQ(c.rxCodec, r.config.rxCodec.load());
    EXPECT_EQ(c.rxRate, r.config.rxRate.load());
    EXPECT_EQ(c.channels, r.config.rxChannels.load());
    // ffmpeg's sine is at 1/8 of full scale (-18.06 dBFS), 3.01 dB less on each channel when it
    // spreads the mono source over two; the last second of the stream, from
    // the last sound backwards (the receiver keeps some of it in its buffers).
    size_t end = r.output.size();
    while (end > 0 && r.output[end - 1] == 0)
        --end;
    end -= end % 2;
    ASSERT_GT(end, static_cast<size_t>(2 * 48000 + 2 * 4800)) << "too little audio played";
    const std::vector<int32_t> last(r.output.begin() +
                                        static_cast<long>(end - 2 * 48000 - 2 * 4800),
                                    r.output.begin() + static_cast<long>(end - 2 * 4800));
    for (const ToneMeasure& m : MeasureTone(last, 2, 48000)) {
        EXPECT_NEAR(1000.0, m.hz, 2.0);
        EXPECT_NEAR(c.channels == 2 && !c.gstreamer ? -21.07 : -18.06, m.dbfs, 1.0);
    }
}

const AdtsCase kAdtsCases[] = {
    {"mono_48k", 48000, 1, kCodecAacLc, 48000},
    {"stereo_48k", 48000, 2, kCodecAacLc, 48000},
    // The header's 24 kHz reads as AAC-HE at 48 kHz until the decoder reports plain AAC at
    // 24 kHz: then it is played at its own rate, not an octave high.
    {"mono_24k_reads_as_he_48k", 24000, 1, kCodecAacHe, 24000},
    {"stereo_24k_reads_as_he_48k", 24000, 2, kCodecAacHe, 24000},
    {"gstreamer_voaacenc_stereo_48k", 48000, 2, kCodecAacLc, 48000, true},
    {"gstreamer_voaacenc_mono_44k1", 44100, 1, kCodecAacLc, 44100, true},
};
INSTANTIATE_TEST_SUITE_P(Encoders,
                         ReceiveAdtsE2e,
                         testing::ValuesIn(kAdtsCases),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace

}  // namespace receive_format_e2e_test
