// The test audio device: a capture side that generates a tone per channel and a playback side
// that records what it is given, with no sound server and no hardware. It takes Qt audio's place
// (same formats, same hand-over calls) so that CLiveLib, the live window and the end-to-end tests
// run headless and give the same samples on every run.
//
// Each tick hands one input block to AudioHandoverInput and asks AudioHandoverOutput for one
// output block (asking again for the rest of a block while the host gives bytes), and appends
// what it got to the capture ring. Threaded mode runs the ticks on the device's own thread, paced
// by steady_clock deadlines computed from the bytes delivered since the start, so the pace does
// not drift; stepped mode runs them on the caller's thread through Step, for exact unit tests.
//
// With an output file set, every played block (silence where the host gave nothing) also goes
// through a second ring to a writer thread, which appends it to a WAV file; Stop finishes the file.
//
// The tone of a whole-numbered frequency repeats after rate / gcd(hz, rate) frames: the constructor
// computes that period once per channel, and a tick copies samples from it, so that the device
// costs its host next to nothing. Any other frequency is computed sample by sample.
//
// Threads: Start, Stop and Step on the controlling (GUI or test) thread; the tick on the device
// thread, which allocates nothing, takes no lock and no page fault (buffers are made by the
// constructor, the rings with their pages in place). The capture ring is single-producer (the
// tick) single-consumer (ReadCapture): the write count is stored with release after the bytes,
// loaded with acquire by the reader, and the reverse for the read count. The file ring works the
// same way, its reader being the writer thread.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "rt/populated.h"

struct NullAudioConfig {
    static constexpr int kMaxChannels = 8;
    // The device's own format; 0 takes whatever the host asks for (a device that supports every
    // format). Set, it is what the device offers instead, as a Qt device's nearest format would.
    int channels = 0;    // 1..8
    int sampleBits = 0;  // 16, 24 or 32
    int rate = 0;        // [Hz]
    // Tone of each capture channel: frequency and level relative to a full-scale sine.
    double hz[kMaxChannels] = {1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000};
    double dbfs[kMaxChannels] = {-20, -20, -20, -20, -20, -20, -20, -20};
    // Bytes per hand-over call in each direction; 0: 10 ms of whole frames. Any count of at least
    // one byte works, also one that cuts frames: the stream of bytes stays the same.
    int blockBytes = 0;
    bool stepped = false;     // no thread: the controller calls Step
    int captureSeconds = 20;  // size of the capture ring, at the output format's byte rate
    // Non-empty: what the device plays is also written to this WAV file, at the output format,
    // all channels. Each Start begins the file anew; Stop finishes it.
    std::string outPath;
};

struct NullStreamFormat {
    int rate = 48000;  // [Hz]
    int channels = 2;
    int sampleBits = 32;  // 16, 24 or 32: packed little-endian signed integers
    int FrameBytes() const { return channels * sampleBits / 8; }
    bool operator==(const NullStreamFormat& o) const
    {
        return rate == o.rate && channels == o.channels && sampleBits == o.sampleBits;
    }
};

// The format the device runs at when asked for one (its "nearest format").
NullStreamFormat NullDeviceFormat(const NullAudioConfig& config, NullStreamFormat asked);

// The test device chosen by the environment variable ORVACAST_TEST_AUDIO, read once per process
// (for tests only; never a stored driver string). "null" selects it with the defaults; settings
// follow after a colon, separated by commas, lists of per-channel values by '/':
//   ORVACAST_TEST_AUDIO="null:hz=1000/500,dbfs=-20,channels=2,bits=32,rate=48000,block=1920"
// "out=PATH.wav" (a path without commas) writes what is played to that file.
// False when the variable is unset or does not start with "null".
bool TestAudioFromEnvironment(NullAudioConfig* config);
// The parser behind it, for tests. False on a string that does not start with "null" or holds
// an unknown key or a value out of range (the device is then not used).
bool ParseTestAudioSpec(const std::string& spec, NullAudioConfig* config);

class NullAudioDevice {
public:
    NullAudioDevice(const NullAudioConfig& config, NullStreamFormat input, NullStreamFormat output);
    ~NullAudioDevice();  // stops and joins
    NullAudioDevice(const NullAudioDevice&) = delete;
    NullAudioDevice& operator=(const NullAudioDevice&) = delete;

    // Threaded mode: starts the device thread (true); stepped mode: only marks it running.
    bool Start();
    // Stops and joins the thread; harmless twice.
    void Stop();
    bool Running() const { return running_.load(std::memory_order_acquire); }
    // Stepped mode (or while stopped): runs blocks ticks on the caller's thread.
    void Step(int blocks = 1);

    const NullStreamFormat& inputFormat() const { return input_; }
    const NullStreamFormat& outputFormat() const { return output_; }
    int InputBlockBytes() const { return int(inBlock_.size()); }
    int OutputBlockBytes() const { return int(outBlock_.size()); }

    // Ticks done so far (relaxed: a count that stands alone).
    uint64_t Ticks() const { return ticks_.load(std::memory_order_relaxed); }
    // Output bytes the host did not deliver (the device played silence for them).
    uint64_t UnderrunBytes() const { return underrunBytes_.load(std::memory_order_relaxed); }
    // Output bytes dropped because the capture ring was full.
    uint64_t OverrunBytes() const { return overrunBytes_.load(std::memory_order_relaxed); }
    // Played bytes the output file missed because its writer fell behind by the whole file ring
    // (or the file could not be opened).
    uint64_t FileDroppedBytes() const { return fileDropped_.load(std::memory_order_relaxed); }

    // The capture ring's reader (one thread).
    size_t CaptureAvailable() const;
    size_t ReadCapture(uint8_t* destination, size_t maxBytes);
    std::vector<uint8_t> TakeCapture();

    // The bytes the capture side generates from stream byte position first on (count bytes),
    // without touching the device's own position: what a test expects to receive.
    void GenerateInput(uint64_t first, uint8_t* destination, size_t count) const;

private:
    void Tick();
    void Run();
    void OpenOutputFile();
    void DrainOutputFile();  // file ring to file (writer thread, or Stop after the join)
    void FinishOutputFile();

    NullAudioConfig config_;
    NullStreamFormat input_;
    NullStreamFormat output_;
    // The capture tone, per channel: toneOf_[c] indexes tones_, whose vector holds one period
    // of samples (as the low bits of int32), or is -1 where the tone is computed per sample.
    std::vector<std::vector<uint32_t>> tones_;
    int toneOf_[NullAudioConfig::kMaxChannels];
    // A ring's bytes: zeroed, with their pages in place from one mapping (rt/populated.h, the
    // engine's own policy), so that the tick takes no page fault as it first writes each 4 KiB
    // during a call, and the thread that opens the device (the GUI thread, as a call starts)
    // zero-fills nothing itself.
    class RingBytes {
    public:
        RingBytes() = default;
        ~RingBytes() { FreePopulatedArray(bytes_, count_); }
        RingBytes(const RingBytes&) = delete;
        RingBytes& operator=(const RingBytes&) = delete;
        // n bytes; throws std::bad_alloc when they cannot be had, as new would.
        void Reset(size_t n)
        {
            FreePopulatedArray(bytes_, count_);
            bytes_ = nullptr;
            count_ = 0;
            if (n == 0)
                return;
            bytes_ = AllocPopulatedArray<uint8_t>(n);
            if (bytes_ == nullptr)
                throw std::bad_alloc();
            count_ = n;
        }
        size_t size() const { return count_; }
        bool empty() const { return count_ == 0; }
        uint8_t* data() { return bytes_; }
        // n bytes (at most size()) to or from the ring from stream byte position on, in at
        // most two copies: up to the ring's end, then from its start.
        void Write(uint64_t position, const uint8_t* from, size_t n)
        {
            if (n == 0)
                return;
            const size_t at = size_t(position % count_);
            const size_t first = std::min(n, count_ - at);
            std::memcpy(bytes_ + at, from, first);
            std::memcpy(bytes_, from + first, n - first);
        }
        void Read(uint64_t position, uint8_t* to, size_t n) const
        {
            if (n == 0)
                return;
            const size_t at = size_t(position % count_);
            const size_t first = std::min(n, count_ - at);
            std::memcpy(to, bytes_ + at, first);
            std::memcpy(to + first, bytes_, n - first);
        }

    private:
        uint8_t* bytes_ = nullptr;
        size_t count_ = 0;
    };
    std::vector<uint8_t> inBlock_;
    std::vector<uint8_t> outBlock_;
    RingBytes ring_;
    uint64_t inBytes_ = 0;                  // stream bytes generated (tick only)
    std::atomic<uint64_t> ringWritten_{0};  // stored by the tick
    std::atomic<uint64_t> ringRead_{0};     // stored by the reader
    std::atomic<uint64_t> ticks_{0};
    std::atomic<uint64_t> underrunBytes_{0};
    std::atomic<uint64_t> overrunBytes_{0};
    std::atomic<bool> running_{false};
    std::atomic<bool> stop_{false};  // release by Stop, acquire by the thread's loop
    std::thread thread_;
    // The output file: its ring (empty without a file), the writer thread and the file itself,
    // which only the writer thread touches while it runs.
    RingBytes fileRing_;
    std::atomic<uint64_t> fileWritten_{0};  // stored by the tick
    std::atomic<uint64_t> fileRead_{0};     // stored by the writer
    std::atomic<uint64_t> fileDropped_{0};
    std::atomic<bool> fileStop_{false};  // release by Stop, acquire by the writer's loop
    std::thread fileThread_;
    std::FILE* file_ = nullptr;
    uint64_t fileBytes_ = 0;  // data bytes written to file_
};

// Writes interleaved little-endian PCM as a WAV file, for looking at a capture when a test fails.
bool WritePcmWav(const std::string& path,
                 const uint8_t* data,
                 size_t bytes,
                 const NullStreamFormat& format);
