// The engine object: the real-time core behind the LiveLib facade (livelib.h).
// Threads: NewProfile, RestartAudio, ReinitEncoder, StopAll and the setters run on the GUI thread,
// only while the host's gate keeps the device threads and the datagram worker out
// (rt/engine_gate.h). AudioInputBuffer and AudioOutputBuffer run on the device threads; the
// receiver's RcvUDP on the datagram worker; DrainFrameQueue on the encode worker.
// Allocation: the rings exist for the engine's life; the assembly buffer is replaced per profile,
// and the frame queue's storage grows per profile when the profile's frames need more.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "dsp.h"
#include "engine_config.h"
#include "rt/engine_clock.h"
#include "rt/frame_queue.h"
#include "send_timing.h"
#include "thread_waits.h"

class Receiver;
class DecodedPool;
struct DecodedEntry;
class Encoder;
class Player;
class ShoutStream;
class SipSession;
struct PlayRequest;

enum EngineStatus {
    kEngineOk = 0,
    kEngineNoConfig = -1,
    kEngineBadChannels = -2,
    kEngineNoMemory = -3,
    kEngineEncoderInit = -4,
};
const char* EngineStatusText(int status);

// Ring sizes: 16384 frames of up to 8 channels.
constexpr int32_t kRingFrames = 16384;
constexpr int32_t kMaxChannels = 8;
constexpr int32_t kRingSamples = kRingFrames * kMaxChannels;  // 131072
// The widest the local monitor's distance grows for a device that delivers in bursts, and the
// longest run of writes the ring takes beyond the distance before the reader counts as lost.
constexpr int32_t kMonitorBurstFrames = 5120;
// Input delay: up to 131071 samples, used in whole frames. The ring holds the longest delay plus
// the largest block (16384 frames of two channels), so a block never reads back samples that
// the same block has just overwritten: 131071 + 32768 <= 262144 (a power of two, 1 MiB).
constexpr int32_t kMaxInputDelaySamples = 131071;
constexpr int32_t kDelayRingSamples = 262144;

// Gains saturate at +36 dB, 2^30 in Q24, so 64-bit mix sums of eight sources cannot overflow.
constexpr int32_t kMaxGainQ24 = 1 << 30;
constexpr int32_t kUnityQ24 = 1 << 24;

// Q24 gain of a dB value: 0 below -99 dB (and for NaN), else 10^(dB/20) x 2^24 truncated,
// at most kMaxGainQ24.
int32_t GainQ24FromDb(double db);

// The encode worker: a thread around Engine::DrainFrameQueue. Started per profile, stopped and
// joined before the encoder is touched.
struct EncodeWorker {
    std::thread thread;
    std::atomic<bool> running{
        false};                     // set by the thread when it starts; frames before are dropped
    std::atomic<bool> stop{false};  // asks the thread to end
    int32_t intervalMs = 5;
};

// The decode-ahead thread (EngineParam 10): decodes into a list of up to 32 entries while the
// output thread plays, handed over by the request word (decode_ahead.cpp).
struct DecodeAhead {
    std::thread thread;
    std::atomic<bool> run{false};     // the thread loops while set
    std::atomic<int32_t> request{0};  // output thread opens (release), the thread closes (release)
    DecodedEntry* list[33] = {};  // null-terminated; the thread writes it while a request is open
    int32_t count = 0;            // entries in list
    bool useThread = true;        // false: no thread is made; a test calls DecodeAheadStep
};

class Engine {
public:
    // Allocates the engine with its rings; null when memory is short.
    static Engine* Create();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    int NewProfile(EngineConfig* config);
    void RestartAudio();
    void ReinitEncoder();
    void ResetReceive();
    void StopAll();

    // 0 when connected; a stream (protocols 0 and 2) returns kStreamConnecting once its connect
    // has started, and PollStreamConnect gives the outcome.
    int ConnectOn();
    // A stream's connect: kStreamConnecting while it goes on, then its outcome (ShoutStream::
    // PollConnect); -1 without a stream. GUI thread, never waits.
    int PollStreamConnect();
    void ConnectOff();
    int PollState(char* text1, char* text2, char* text3);
    int TakeCall();

    void SetParam(int32_t id, int32_t value);
    int32_t SetMonitorGain(double db);
    void SetHeadphoneGains(double leftDb, double rightDb);
    void SetPlayerGains(double oneDb, double twoDb, int32_t mode);
    void SetFilter(const FilterSettings& settings, double oneDb, double twoDb, int32_t crosstalk);

    // Device threads.
    // frames: count frames of channels samples, or two when inputFold is set for a one-channel
    // profile; modified in place. count in [0, 16384]: a larger or negative count is refused and
    // counted (refusedBlocks), a null pointer ignored. Returns the record buffer; its channel
    // count goes to *recordChannelsOut when given (also kept in recordChannels).
    const int32_t* AudioInputBuffer(int32_t* frames,
                                    int32_t count,
                                    int32_t send,
                                    int32_t* recordChannelsOut = nullptr);
    const int32_t* AudioOutputBuffer(int32_t* destination, int32_t count);

    // Cuts count frames into encoder frames; returns the sum of the QueueFrame results (a frame
    // dropped as late counts 0).
    int ReceiveAudio(const int32_t* samples, int32_t count);
    int QueueFrame(const int32_t* frame);
    // The input sends nothing for now (a block with send 0): the next delivery starts the send
    // timing afresh, as at the queue's start. Device thread.
    void PauseSendTiming() { sendInput.Pause(); }
    // One step of the encode worker: encodes the queued frames due by sendUntil100ns (engine
    // clock; the default takes every frame), first letting the stream's timestamp run on over
    // frames dropped before each; a frame taken more than kWorkerLate100ns after its due time
    // is dropped and counted, and so is every one after it until one is within kOnTime100ns.
    // Returns the frames encoded.
    int DrainFrameQueue(int64_t sendUntil100ns = INT64_MAX);
    // Frames dropped before sending since the engine was made: by the full encode queue, too
    // late to send after a stall of the device, the process or the encode worker, or lost by the
    // source before it delivered them (an overrun: a gap in the stream all the same). Any
    // thread; relaxed. The GUI thread's statistics poll (GetStatistics) and the worker's stop
    // trace what is new.
    uint32_t FramesDropped() const
    {
        return frameQueue->dropped.load(std::memory_order_relaxed) +
               frameQueue->skipped.load(std::memory_order_relaxed);
    }
    // [ms] how long after its audio came at the source's own pace the frame sent last went out
    // (the pacing of a long-block source, a backlog); 0 once nothing has been sent for 1 s. Any
    // thread; relaxed.
    int32_t SendDelayMs() const { return sendShared.delayMs.load(std::memory_order_relaxed); }
    // The input device starts: audio its first hand-over holds from before now is not sent.
    // Before the device hands anything over (LiveLibInputStarting); one relaxed word.
    void MarkInputStart()
    {
        sendShared.inputStart100ns.store(EngineClockNow100ns(clock), std::memory_order_relaxed);
    }
    // The code of a source stream (protocols 0 and 2) that failed while on air, else 0. GUI
    // thread.
    int32_t StreamFailure() const;

    // GUI thread. Eight LED steps each (0 full scale .. 79 silence): levels = the reader's (0..3)
    // highest level since its last read; heldPeaks (may be null) = the held peaks, input side
    // with 0x10000 added while the channel's overload indicator is lit.
    void ReadInputMeters(int32_t* heldPeaks, int32_t* levels, int32_t reader);
    void ReadOutputMeters(int32_t* heldPeaks, int32_t* levels, int32_t reader = 0);
    // Device threads: the meters of each side; the output path calls MeterOutput.
    void MeterInput(const int32_t* samples, int32_t count);
    void MeterOutput(const int32_t* samples, int32_t count);
    void SetInputMeterTimes();
    void SetOutputMeterTimes();
    // Starts a beep cycle of cycleMs whose last silentMs are silent; the output path plays it.
    void StartTone(int32_t cycleMs, int32_t silentMs);
    // Output thread: appends the decoded entries SendAudio gives to the decoded list and copies
    // each into the received ring (through the record gains and limiter in record mode 3) and
    // the output meters. Returns the entries pulled (at most 32).
    int32_t PullDecodedAudio();
    void GetStatistics(PeerStatus* peer, ReceiveStatistics* rx);

    // Kept parameter values (EngineParam ids), readable for the host and tests.
    int32_t KeptParam(int32_t id) const { return (id >= 0 && id < kParamCount) ? kept[id] : 0; }

    // ---- parts; each may be null
    Receiver* receiver = nullptr;
    Encoder* encoder = nullptr;
    Player* player = nullptr;
    ShoutStream* stream = nullptr;
    SipSession* sipSession = nullptr;

    // ---- frame assembly
    // One frame for the encoder at the audio rate: AssemblyFrameSamples (encoder.h) samples.
    int32_t* assembly = nullptr;
    int32_t assemblyFill = 0;  // [samples]

    // ---- input delay
    int32_t* delayRing = nullptr;        // kDelayRingSamples
    int32_t delayWrite = 0;              // [samples]
    std::atomic<int32_t> inputDelay{0};  // [samples]; 0 = none. GUI stores, device loads; relaxed

    // ---- playback and decode-ahead
    std::atomic<int32_t> playFlag{0};
    std::atomic<int32_t> decodeAhead{0};

    // ---- decoded audio (decode_ahead.cpp): the engine's pool of 32 decoded buffers, the list
    // the output path plays from, and the decode-ahead hand-over.
    // Output thread: the entries to play next, up to 32 from the pool (the output path appends
    // what SendAudio gives and releases each entry once played).
    DecodedPool* decodedPool = nullptr;
    DecodedEntry* decodedList[32] = {};
    std::atomic<uint32_t> decodedWrite{0};  // stored by the appending side only
    std::atomic<uint32_t> decodedRead{0};   // stored by the walk only
    int32_t decodedOffset = 0;              // [samples] read in the entry at decodedRead
    // Output path counts for the host's diagnostics and the tests. Relaxed; each stands alone.
    std::atomic<int64_t> outputUnderruns{0};  // blocks in which the decoded list ran dry
    std::atomic<int64_t> decodedOverflow{0};  // entries released unplayed: the list was full
    DecodeAhead ahead;
    // Output thread: decoded entries for the output path (inline, or from the decode-ahead
    // thread); returns the count written to list (32 pointers).
    int32_t SendAudio(DecodedEntry** list);
    // One step of the decode-ahead thread: answers an open request. Returns the entries gathered.
    int32_t DecodeAheadStep();
    // GUI thread: starts the thread once (EngineParam 10); stops and joins it; waits for an open
    // request and releases what it gathered; empties the lists and resets the pool.
    void StartDecodeAhead();
    void StopDecodeAhead();
    void ClearDecodeAhead();
    void ResetDecodedAudio();

    // ---- rings of kRingSamples each
    int32_t* monitorRing = nullptr;
    int32_t* receivedRing = nullptr;
    int32_t* recordBuffer = nullptr;
    int32_t* outputBuffer = nullptr;
    int32_t* playerScratch = nullptr;
    int32_t monitorWrite = -1;  // [frames]; -1 = not started
    int32_t monitorRead = 0;    // [frames]
    int32_t monitorDelay = 0;   // [frames]
    // The distance the reader was last placed at, [frames], and whether it waits (the monitor
    // silent) for the ring to hold the distance again.
    int32_t monitorPlaced = 0;
    bool monitorRefill = false;
    // The lowest distance seen over the output frames read so far in the current span.
    int32_t monitorLowest = INT32_MAX;  // [frames]
    int32_t monitorSpan = 0;            // [frames]
    // A new monitor delay asked by the GUI (EngineParam 9), [frames]; -1 = none pending. The
    // input path takes it at its next block and restarts the ring there, so monitorDelay and
    // monitorWrite stay the device loop's own. Relaxed: the word stands alone.
    std::atomic<int32_t> monitorDelayRequest{-1};
    int32_t receivedWrite = -1;  // [frames]
    int32_t receivedRead = 0;    // [frames]
    int32_t receivedDelay = 0;   // [frames]

    // The current and the longest runs of frames the input path wrote between two output
    // blocks and the output path read between two input blocks: a device that delivers in
    // bursts needs a monitor distance that covers both. Device loop only, like the positions.
    int32_t monitorInRun = 0;     // [frames]
    int32_t monitorOutRun = 0;    // [frames]
    int32_t monitorInBurst = 0;   // [frames]
    int32_t monitorOutBurst = 0;  // [frames]

    // ---- gains in Q24 (1.0 = 2^24); set on the GUI thread, read on the device threads
    std::atomic<int32_t> monitorGain{kUnityQ24};  // -1 = follow the headphone gains
    std::atomic<int32_t> headphoneGain[2] = {kUnityQ24, kUnityQ24};
    std::atomic<int32_t> recordGain[2] = {kUnityQ24, kUnityQ24};
    std::atomic<int32_t> playerGain[2] = {kUnityQ24, kUnityQ24};
    std::atomic<int32_t> playerMode{1};  // non-zero: the file replaces the live signal
    LimiterPeak limiterPeakOut = 0;
    LimiterPeak limiterPeakRecord = 0;
    std::atomic<int32_t> crosstalk{0};
    FilterSettings filter{};

    // ---- kept parameters, indexed by EngineParam id (only the kept ids are used)
    int32_t kept[kParamCount] = {};
    // The kept values the input path reads on the device thread, stored by SetParam as well.
    // Relaxed: each stands alone.
    std::atomic<int32_t> recordMode{0};        // EngineParam 8
    std::atomic<int32_t> noReceiveSeconds{0};  // EngineParam 3
    std::atomic<int32_t> beepSeconds{0};       // EngineParam 20

    // ---- input stage, meters and beep (dsp.h)
    InputStage inputStage;
    MeterRecord inputMeters[kMaxChannels];
    MeterRecord outputMeters[kMaxChannels];
    MeterTimes inputMeterTimes;
    MeterTimes outputMeterTimes;
    struct Beep {
        int32_t remaining = 0;   // [frames] left of the current cycle; 0 = no cycle runs
        int32_t silent = 0;      // [frames] of silence at the end of the cycle
        int32_t osc[2][2] = {};  // two rotating oscillators, x and y
        int32_t coeff = 0;       // 2 pi x 480 x 65536 / inputRate
    } beep;
    int32_t recordChannels = 1;  // channels of the record buffer the input path last returned
    std::atomic<uint32_t> refusedBlocks{0};  // input blocks refused for their frame count

    // ---- no-receive and beep watch
    int64_t noReceiveCount = 0;  // [frames] sent while nothing was received
    int64_t beepCount = 0;       // [frames]

    // ---- configuration and clock
    EngineConfig* config = nullptr;
    char aacConfigBuffer[256] = {};
    EngineClock clock;  // default steady_clock; tests install their own before NewProfile

    // ---- encode worker and its queue
    FrameQueue* frameQueue = nullptr;
    EncodeWorker worker;
    bool workerStarted = false;  // the profile's codec is encoded on the worker
    // False: the worker is marked running but no thread is made; a test drives DrainFrameQueue
    // itself. Set before NewProfile.
    bool workerThread = true;
    uint32_t dropsTraced = 0;  // FramesDropped at the last trace; GUI thread
    // Send timing (send_timing.h): the device thread's side, the worker's side and the words
    // they share. Started by ConfigureFrameQueue.
    SendTimingShared sendShared;
    SendTimingInput sendInput;
    SendTimingWorker sendWorker;
    // Where the worker reads how long the device thread and it waited to run: the kernel's
    // statistics when the engine runs on the real clock; a test on its own clock sets its own
    // source (or none: not known). The reader is the worker's.
    ThreadWaitsSource threadWaits;
    ThreadWaits threadWaitReader;
    int64_t frameEndFrames = 0;  // [frames] the media position of the frame being queued

private:
    Engine() = default;
    bool Allocate();
    void StartEncodeWorker();
    void StopEncodeWorker();
    // Sizes the frame queue for the profile's frames and resets the send timing; only while
    // the worker is stopped.
    void ConfigureFrameQueue();
    // Traces frames dropped since the last trace, if any. GUI thread.
    void TraceSendDrops();
    void ApplyEncoderOptions();
    void ApplySipOptions();
    int InitEncoder();
    int ReplaceAssemblyBuffer();
    void ClearRings(bool keepReceived);
    void ResetRingPositions();
    void ResetMeters();
    void DesignFilter(const FilterSettings& settings, double oneDb, double twoDb);
    // Record modes 1 to 4: mixes count frames of the received ring into the record buffer.
    void MixReceived(int32_t mode, int32_t count);
    // A block with nothing received to mix: the record channels meant for the received signal
    // stay silent, never a copy of the sent one (mode 2: the whole block; mode 4: the right
    // channel, the left the sent signal as a mixed block has it). Modes 1 and 3 keep the sent
    // signal, their mix without a peer.
    void NothingReceived(int32_t mode, int32_t count);
};
