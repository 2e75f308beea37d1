// The engine object: the real-time core behind the LiveLib facade (livelib.h).
// Threads: NewProfile, RestartAudio, ReinitEncoder, StopAll and the setters run on the GUI thread,
// only while the host's gate keeps the device threads and the datagram worker out
// (rt/engine_gate.h). AudioInputBuffer and AudioOutputBuffer run on the device threads; the
// receiver's RcvUDP on the datagram worker; DrainFrameQueue on the encode worker.
// Allocation: the rings exist for the engine's life; the assembly buffer is replaced per profile.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "engine_config.h"
#include "rt/engine_clock.h"
#include "rt/frame_queue.h"

class Receiver;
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
constexpr int32_t kDelayRingSamples = 131072;
constexpr int32_t kMaxInputDelaySamples = kDelayRingSamples - 1;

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

    int ConnectOn();
    void ConnectOff();
    int PollState(char* text1, char* text2, char* text3);
    int TakeCall();

    void SetParam(int32_t id, int32_t value);
    int32_t SetMonitorGain(double db);
    void SetHeadphoneGains(double leftDb, double rightDb);
    void SetPlayerGains(double oneDb, double twoDb, int32_t mode);
    void SetFilter(const FilterSettings& settings, double oneDb, double twoDb, int32_t crosstalk);

    // Device threads.
    const int32_t* AudioInputBuffer(int32_t* frames, int32_t count, int32_t send);
    const int32_t* AudioOutputBuffer(int32_t* destination, int32_t count);

    // Cuts count frames into encoder frames; returns the sum of the QueueFrame results.
    int ReceiveAudio(const int32_t* samples, int32_t count);
    int QueueFrame(const int32_t* frame);
    // One step of the encode worker: encodes every queued frame. Returns the frames encoded.
    int DrainFrameQueue();

    void ReadInputMeters(int32_t* heldPeaks, int32_t* levels, int32_t reader);
    void ReadOutputMeters(int32_t* heldPeaks, int32_t* levels);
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
    int32_t* assembly = nullptr;  // frameSize x channels samples
    int32_t assemblyFill = 0;     // [samples]

    // ---- input delay
    int32_t* delayRing = nullptr;  // kDelayRingSamples
    int32_t delayWrite = 0;        // [samples]
    int32_t inputDelay = 0;        // [samples]; 0 = none

    // ---- playback and decode-ahead
    std::atomic<int32_t> playFlag{0};
    std::atomic<int32_t> decodeAhead{0};

    // ---- rings of kRingSamples each
    int32_t* monitorRing = nullptr;
    int32_t* receivedRing = nullptr;
    int32_t* recordBuffer = nullptr;
    int32_t* outputBuffer = nullptr;
    int32_t* playerScratch = nullptr;
    int32_t monitorWrite = -1;   // [frames]; -1 = not started
    int32_t monitorRead = 0;     // [frames]
    int32_t monitorDelay = 0;    // [frames]
    int32_t receivedWrite = -1;  // [frames]
    int32_t receivedRead = 0;    // [frames]
    int32_t receivedDelay = 0;   // [frames]

    // ---- gains in Q24 (1.0 = 2^24); set on the GUI thread, read on the device threads
    std::atomic<int32_t> monitorGain{kUnityQ24};  // -1 = follow the headphone gains
    std::atomic<int32_t> headphoneGain[2] = {kUnityQ24, kUnityQ24};
    std::atomic<int32_t> recordGain[2] = {kUnityQ24, kUnityQ24};
    std::atomic<int32_t> playerGain[2] = {kUnityQ24, kUnityQ24};
    std::atomic<int32_t> playerMode{1};  // non-zero: the file replaces the live signal
    int32_t limiterPeakOut = 0;
    int32_t limiterPeakRecord = 0;
    std::atomic<int32_t> crosstalk{0};
    FilterSettings filter{};

    // ---- kept parameters, indexed by EngineParam id (only the kept ids are used)
    int32_t kept[kParamCount] = {};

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

private:
    Engine() = default;
    bool Allocate();
    void StartEncodeWorker();
    void StopEncodeWorker();
    void ApplyEncoderOptions();
    void ApplySipOptions();
    int InitEncoder();
    int ReplaceAssemblyBuffer();
    void ClearRings(bool keepReceived);
    void ResetRingPositions();
    void ResetMeters();
};
