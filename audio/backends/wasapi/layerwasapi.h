// The WASAPI back-end over the Core-Audio-shaped layer of corelayer.h: endpoint enumeration with
// the exclusive probe, the format conversions, the set-up of both streams, and the one thread
// that moves captured audio to the host and fills the render stream in the same loop.
//
// Threads: the object lives on the GUI thread. run() is the body of its own std::thread; it
// reaches the host only through AudioHandoverInput/AudioHandoverOutput and reports its end by
// finished() (queued to the GUI thread). The thread keeps its error as a code in an atomic; the
// text is built on the GUI thread (takeThreadError, connected to finished() before any other
// receiver), so errorText is never written by the audio thread. stopThread wakes the wait and
// joins: the thread is never terminated.
#pragma once

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <QAudioFormat>

#include "corelayer.h"
#include "wasapi.h"

using LayerFactory = std::unique_ptr<coreaudio::DeviceEnumerator> (*)();

class LayerWasapi : public Wasapi {
    Q_OBJECT

public:
    static constexpr int kScratchBytes = 524288;

    explicit LayerWasapi(std::unique_ptr<coreaudio::DeviceEnumerator> enumerator);
    ~LayerWasapi() override;

    void getDeviceInfo() override;
    void SetFormats(QAudioFormat* input, QAudioFormat* output) override;
    bool InitDevices(const QString& inputName,
                     const QString& outputName,
                     int latencyMs,
                     bool exclusive) override;
    void releaseClients() override;
    bool StartWasapi() override;
    void stopThread() override;
    void SetChannelMap(const QVector<int>& input, const QVector<int>& output) override;
    bool isRunning() const override;

    bool initCaptureDevice(const QString& name);
    bool initRenderDevice(const QString& name);

    // Fills exclusiveFormat with what the client accepts in exclusive mode (probe order: most
    // channels, then highest rate, then largest sample size).
    static void probeExclusiveFormats(coreaudio::AudioClient* client,
                                      coreaudio::WAVEFORMATEXTENSIBLE* exclusiveFormat);
    static bool waveFormatToAudioFormat(coreaudio::WAVEFORMATEXTENSIBLE* wave, QAudioFormat* audio);
    static bool audioFormatToWaveFormat(QAudioFormat* audio, coreaudio::WAVEFORMATEXTENSIBLE* wave);
    static void AppendDevice(QList<WasapiDevice>* list, const WasapiDevice& device);
    // The channel mask of n channels: 4 for one, 3 for two, (1 << n) - 1 below 32, 0x80000000
    // from 32 on.
    static uint32_t ChannelMask(int channels);
    // The stream period [100 ns] for a latency: 0 or below the device's default period, below
    // the minimum the minimum, else latencyMs (capped at 1000 ms); rounded up to whole frames.
    static int64_t
    StreamPeriod(int latencyMs, int64_t defaultPeriod, int64_t minimumPeriod, int rate);

    // Channel selection of one packet: k chosen channels of `map` (device channel per stream
    // channel; indexes outside 0..channels-1 give silence) out of frames of `channels` samples
    // of `sampleBytes` each. Returns the bytes written to out.
    static int SelectChannels(const uint8_t* in,
                              int frames,
                              int channels,
                              int sampleBytes,
                              const int* map,
                              int k,
                              uint8_t* out);
    // The reverse for rendering: spreads k-channel frames to device channels; unmapped device
    // channels stay as they are (zero in a fresh render buffer).
    static void SpreadChannels(const uint8_t* in,
                               int frames,
                               int channels,
                               int sampleBytes,
                               const int* map,
                               int k,
                               uint8_t* out);

    // The capture waits [ms]. A stream that delivers nothing for captureWaitMs is restarted
    // once, and lost when nothing comes again for as long. A stream that has delivered waits
    // lostWaitMs (at least three of its periods, at most 3 s) instead, before and after its
    // restart: a device lost during a call (a JACK PCM whose server went away shows only as
    // silence) ends the call within about a second. Tests shorten them.
    int captureWaitMs = 3000;
    int lostWaitMs = 400;
    // Period [100 ns] the last Initialize of each stream used, and how many aligned retries ran.
    int64_t capturePeriod = 0, renderPeriod = 0;
    int alignmentRetries = 0;

    bool comInitialized = false;  // no COM on Linux
    int latencyMs = -10;
    bool captureExclusive = false, renderExclusive = false;
    coreaudio::WAVEFORMATEXTENSIBLE captureWaveFormat{}, renderWaveFormat{};
    uint32_t captureBufferFrames = 0, renderBufferFrames = 0;

    // Builds errorText from the thread's error code (GUI thread).
    void takeThreadError();

private:
    enum ThreadError : int {
        kNoError = 0,
        kCaptureGetBuffer,
        kCaptureUnderrun,
        kCaptureRelease,
        kRenderGetBuffer,
        kRenderUnderrun,
        kRenderRelease,
        kCaptureLost,
    };
    bool initDevice(bool capture, const QString& name);
    void run();
    void setThreadError(ThreadError e, uint32_t frames);
    int renderRound(uint32_t frames);

    std::unique_ptr<coreaudio::DeviceEnumerator> enumerator;
    std::unique_ptr<coreaudio::EndpointCollection> captureCollection, renderCollection;
    std::unique_ptr<coreaudio::AudioClient> captureClient, renderClient;
    std::unique_ptr<coreaudio::AudioCaptureClient> captureService;
    std::unique_ptr<coreaudio::AudioRenderClient> renderService;
    std::unique_ptr<coreaudio::AudioEvent> captureEvent;
    QAudioFormat* inputFormat = nullptr;
    QAudioFormat* outputFormat = nullptr;
    std::vector<uint8_t> captureScratch, renderScratch;
    QVector<int> inputMap, outputMap;
    // Snapshots the thread reads.
    std::vector<int> threadInputMap, threadOutputMap;
    int threadInputRate = 0;

    std::thread thread;
    std::atomic<bool> running{false};
    std::atomic<bool> threadAlive{false};
    std::atomic<int> threadError{kNoError};
    std::atomic<uint32_t> threadErrorFrames{0};
};

// The factory of the program: the back-end over ALSA.
Wasapi* CreateAlsaWasapi();
