// The studio of the send timing's end-to-end tests: a UDP socket on 127.0.0.1 and a thread that
// logs every RTP datagram on it (arrival, sequence number, timestamp, and the samples of L16),
// and what the tests read from that log: the cuts in the timestamps, the delay, the level and
// tone of the samples and the silent markers a test put into its source. The studio stands for
// another machine, so a busy or starved test process must not change what it logs: the arrival
// is the kernel's receive time of the datagram, not the time the thread got to it, and the
// socket holds seconds of datagrams (a sender that catches up after a stall sends hundreds of
// milliseconds at once, which the default buffer of 208 KiB overflows while the thread waits).
#pragma once

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "free_port.h"
#include "udp_loopback.h"

using StudioClock = std::chrono::steady_clock;

inline StudioClock::duration Seconds(double s)
{
    return std::chrono::duration_cast<StudioClock::duration>(std::chrono::duration<double>(s));
}

inline double SecondsBetween(StudioClock::time_point from, StudioClock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// RTP payload types of L16 at 44.1 kHz (RFC 3551), the engine's L16 for plain RTP.
constexpr int kL16MonoType = 11;
constexpr int kL16StereoType = 10;
constexpr double kL16Rate = 44100.0;  // [Hz] their RTP clock and sample rate

struct RtpDatagram {
    StudioClock::time_point at;
    uint16_t sequence;
    uint32_t timestamp;
    int type;                      // RTP payload type
    size_t bytes;                  // payload size
    std::vector<int16_t> samples;  // L16: the first channel's samples; else empty
};

class RtpStudio {
public:
    RtpStudio()
    {
        port_ = PickFreePort(SOCK_DGRAM);
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(port_);
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (port_ == 0 || fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0)
            return;
        // 4 MiB: about 10 s of L16 stereo at 44.1 kHz. FORCE passes the system's cap as root;
        // elsewhere the cap (net.core.rmem_max) holds.
        const int buffer = 4 << 20;
        if (::setsockopt(fd_, SOL_SOCKET, SO_RCVBUFFORCE, &buffer, sizeof buffer) != 0)
            ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
        const int on = 1;
        if (::setsockopt(fd_, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) != 0)
            return;
        bound_ = true;
        thread_ = std::thread([this] { Run(); });
    }
    ~RtpStudio()
    {
        running_.store(false, std::memory_order_relaxed);
        if (thread_.joinable())
            thread_.join();
        if (fd_ >= 0)
            ::close(fd_);
    }
    RtpStudio(const RtpStudio&) = delete;
    RtpStudio& operator=(const RtpStudio&) = delete;

    bool ok() const { return bound_; }
    uint16_t port() const { return port_; }
    size_t Count() const
    {
        const std::lock_guard<std::mutex> hold(lock_);
        return got_.size();
    }
    // The first datagram's arrival; the clock's epoch while none has come.
    StudioClock::time_point FirstArrival() const
    {
        const std::lock_guard<std::mutex> hold(lock_);
        return got_.empty() ? StudioClock::time_point() : got_.front().at;
    }
    std::vector<RtpDatagram> Got() const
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
            int64_t stampNs = 0;
            const ssize_t n = RecvStamped(fd_, d, sizeof d, 0, &stampNs);
            if (n < 12 || d[0] >> 6 != 2)
                continue;
            const StudioClock::time_point now = Received(stampNs);
            // The fixed header, the contributing sources and a header extension.
            size_t header = 12 + 4 * size_t(d[0] & 0x0F);
            if ((d[0] & 0x10) != 0 && size_t(n) >= header + 4)
                header += 4 + 4 * size_t(d[header + 2] << 8 | d[header + 3]);
            if (size_t(n) < header)
                continue;
            RtpDatagram g{now,
                          uint16_t(d[2] << 8 | d[3]),
                          uint32_t(d[4]) << 24 | uint32_t(d[5]) << 16 | uint32_t(d[6]) << 8 | d[7],
                          d[1] & 0x7F,
                          size_t(n) - header,
                          {}};
            // Interleaved big-endian samples; of stereo, the left channel.
            const size_t step = g.type == kL16MonoType ? 2 : (g.type == kL16StereoType ? 4 : 0);
            for (size_t i = header; step != 0 && i + step <= size_t(n); i += step)
                g.samples.push_back(int16_t(d[i] << 8 | d[i + 1]));
            const std::lock_guard<std::mutex> hold(lock_);
            got_.push_back(std::move(g));
        }
    }

    // The kernel's receive time of a datagram ([ns], wall clock; 0: none) on the steady clock:
    // now less the time since (the two clocks run at one rate over the seconds a datagram waits
    // at most).
    static StudioClock::time_point Received(int64_t stampNs)
    {
        const StudioClock::time_point now = StudioClock::now();
        if (stampNs == 0)
            return now;
        const auto since =
            std::chrono::system_clock::now().time_since_epoch() - std::chrono::nanoseconds(stampNs);
        return now - std::chrono::duration_cast<StudioClock::duration>(
                         std::max<std::chrono::nanoseconds>(since, std::chrono::nanoseconds(0)));
    }

    uint16_t port_ = 0;
    int fd_ = -1;
    bool bound_ = false;
    mutable std::mutex lock_;
    std::vector<RtpDatagram> got_;  // under lock_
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

inline Cuts CutsBetween(const std::vector<RtpDatagram>& got,
                        StudioClock::time_point from,
                        StudioClock::time_point to,
                        uint32_t frameSteps,
                        double clockHz)
{
    Cuts c;
    const RtpDatagram* previous = nullptr;
    for (const RtpDatagram& d : got) {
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

// The mean delay [s] of the datagrams that arrived in [from, to), each its arrival less its media
// time, both counted from got's first datagram: how much later than that one's its audio arrives.
// A cut takes the audio it skipped off the delay. NAN when none arrived then.
inline double MeanDelayBetween(const std::vector<RtpDatagram>& got,
                               StudioClock::time_point from,
                               StudioClock::time_point to,
                               double clockHz)
{
    double sum = 0;
    int n = 0;
    for (const RtpDatagram& d : got)
        if (d.at >= from && d.at < to) {
            sum += SecondsBetween(got.front().at, d.at) -
                   double(d.timestamp - got.front().timestamp) / clockHz;
            ++n;
        }
    return n > 0 ? sum / n : NAN;
}

// The least delay [s] of the datagrams that arrived in [from, to), counted as MeanDelayBetween
// does; NAN when none arrived then.
inline double LeastDelayBetween(const std::vector<RtpDatagram>& got,
                                StudioClock::time_point from,
                                StudioClock::time_point to,
                                double clockHz)
{
    double least = NAN;
    for (const RtpDatagram& d : got)
        if (d.at >= from && d.at < to) {
            const double delay = SecondsBetween(got.front().at, d.at) -
                                 double(d.timestamp - got.front().timestamp) / clockHz;
            least = std::isnan(least) || delay < least ? delay : least;
        }
    return least;
}

// Goertzel's power of hz in n samples at rate.
inline double PowerAt(const int16_t* s, size_t n, double hz, double rate)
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

// Which of the tones (their frequencies, at the L16 rate) dominates n samples: its index.
inline int DominantTone(const int16_t* s, size_t n, const std::vector<double>& tonesHz)
{
    int best = 0;
    double most = -1;
    for (size_t k = 0; k < tonesHz.size(); ++k) {
        const double p = PowerAt(s, n, tonesHz[k], kL16Rate);
        if (p > most) {
            most = p;
            best = int(k);
        }
    }
    return best;
}

// Level of n samples [dBFS, a full-scale sine at 0].
inline double LevelDbfs(const int16_t* s, size_t n)
{
    double power = 0;
    for (size_t i = 0; i < n; ++i)
        power += double(s[i]) * s[i];
    return 10.0 *
           std::log10(2.0 * power / (32768.0 * 32768.0 * double(std::max<size_t>(1, n))) + 1e-20);
}

inline double LevelDbfs(const std::vector<int16_t>& s)
{
    return LevelDbfs(s.data(), s.size());
}

// A silence on the wire: where it arrived, and the tone just before it.
struct WireMarker {
    StudioClock::time_point at;  // the arrival of its first silent datagram
    int tone;                    // DominantTone of the audio before it
    double seconds;              // its length in media time
};

// The silences of 0.12 to 0.3 s that follow a tone, in L16 datagrams. A datagram under -40 dBFS
// is silent (the tones are at -6 dBFS); the tone before a silence is read from up to 2,048
// samples of the datagrams before it, as far as their timestamps run on.
inline std::vector<WireMarker> FindMarkers(const std::vector<RtpDatagram>& got,
                                           const std::vector<double>& tonesHz)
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
            const RtpDatagram& d = got[j - 1];
            if (got[j].timestamp - d.timestamp != d.samples.size() || silent(j - 1))
                break;
            before.insert(before.begin(), d.samples.begin(), d.samples.end());
        }
        if (before.size() >= 512)
            found.push_back(
                {got[k].at, DominantTone(before.data(), before.size(), tonesHz), seconds});
    }
    return found;
}
