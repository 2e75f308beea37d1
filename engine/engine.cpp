// Engine object: allocation, profile start, re-configuration, parameters, gains and teardown.
// GUI thread only, while the host's gate keeps the device threads and the datagram worker out.
#include "engine.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <new>
#include <pthread.h>
#include <strings.h>

#include "decoded_pool.h"
#include "encoder.h"
#include "engine_trace.h"
#include "player.h"
#include "poll_word.h"
#include "receiver.h"
#include "rt/populated.h"
#include "shoutstream.h"
#include "sipsession.h"
#include "sipua.h"

namespace {

// [100 ns] how far ahead of its due time the encode worker sends a frame. A device that hands
// over blocks of up to 100 ms (a microphone on PulseAudio or PipeWire hands over 10 to 25 ms)
// has each block sent at once, as if nothing paced it; only longer blocks are spread.
constexpr int64_t kPaceAhead100ns = 100 * 10000;

template <typename T> T* AllocArray(size_t n)
{
    return new (std::nothrow) T[n]();
}

// True for the kept EngineParam ids that the SipSession also takes at once.
bool IsKeptSipOption(int32_t id)
{
    switch (id) {
    case kParamSipTransport:
    case kParamSipIpv6:
    case kParamSipOption2:
    case kParamSipDscp:
    case kParamSipDnsSrv:
    case kParamSessionTimer:
    case kParamSipDnsCache:
    case kParamReinviteSdp:
    case kParamClearMode: return true;
    default: return false;
    }
}

bool IsEncoderOption(int32_t id)
{
    return id == kParamOpusMode || id == kParamStatsMode || id == kParamRedundancy ||
           id == kParamLpFlag;
}

}  // namespace

const char* EngineStatusText(int status)
{
    switch (status) {
    case kEngineOk: return "ok";
    case kEngineNoConfig: return "no engine configuration";
    case kEngineBadChannels: return "more than 8 channels";
    case kEngineNoMemory: return "out of memory";
    case kEngineEncoderInit: return "the encoder could not be set up";
    default: return "unknown engine status";
    }
}

int32_t GainQ24FromDb(double db)
{
    if (std::isnan(db) || db < -99.0)
        return 0;
    const double g = std::pow(10.0, db / 20.0) * kUnityQ24;
    if (!(g < static_cast<double>(kMaxGainQ24)))
        return kMaxGainQ24;
    return static_cast<int32_t>(g);
}

void ClearEngineConfig(EngineConfig* c)
{
    c->profile = nullptr;
    c->codec = 0;
    c->bitrate = 0;
    c->protocol = 0;
    c->server = c->stunServer = c->user = c->password = nullptr;
    c->mount = c->description = c->streamTitle = nullptr;
    c->compMode = c->compCodec = 0;
    c->compBitrate = 0;
    c->networkRate = 0;
    c->channels = 0;
    c->jitterBuffer = 0;
    c->qos = 0;
    c->framesPerPacket = 0;
    c->stunLocalPort = 0;
    c->rtpPortSocket = -1;
    c->sdpExtra = c->sdpAttributes = c->displayName = nullptr;
    c->ptime = c->opusCbr = 0;
    c->inputRate = c->outputRate = 0;
    c->inputFold = c->outputChannels = c->blockMs = 0;
    c->sendPacket = nullptr;
    c->sendPacketUser = nullptr;
    c->alarm = nullptr;
    c->deviceType = 0;
    c->userAgent = nullptr;
    c->sipServer = nullptr;
    c->identityCount = 0;
    for (const char*& id : c->identities)
        id = nullptr;
    c->nacipDefaults = 0;
    c->meterAttackMs = c->meterReleaseMs = 0;
    c->localAddress4 = c->localAddress6 = nullptr;
    c->aacConfigText = nullptr;
    c->streamKey = c->stationName = nullptr;
    c->sendFlags = 0;
    c->decodeFlags.store(0, std::memory_order_relaxed);
    c->frameSize = 0;
    c->aacUnitFrames = 0;
    c->rxRate.store(0, std::memory_order_relaxed);
    c->rxCodec.store(0, std::memory_order_relaxed);
    c->rxBitrate.store(0, std::memory_order_relaxed);
    c->rxChannels.store(0, std::memory_order_relaxed);
    c->lastSsrc.store(0, std::memory_order_relaxed);
    c->state.store(0, std::memory_order_relaxed);
    c->sendPort.store(0, std::memory_order_relaxed);
    c->remoteVideoPort = 0;
    c->sendAddress = nullptr;
    c->peerFlags.store(0, std::memory_order_relaxed);
}

Engine* Engine::Create()
{
    Engine* e = new (std::nothrow) Engine();
    if (e == nullptr)
        return nullptr;
    if (!e->Allocate()) {
        delete e;
        return nullptr;
    }
    // Defaults of the kept values: "LS" statistics on, DNS cache and re-INVITE SDP reading on.
    e->kept[kParamStatsMode] = 1;
    e->kept[kParamSipDnsCache] = 1;
    e->kept[kParamReinviteSdp] = 1;
    e->ResetMeters();
    return e;
}

bool Engine::Allocate()
{
    // Zeroed with their pages in place (populated.h): made on the GUI thread as a call starts,
    // written by the device threads.
    monitorRing = AllocPopulatedArray<int32_t>(kRingSamples);
    receivedRing = AllocPopulatedArray<int32_t>(kRingSamples);
    recordBuffer = AllocPopulatedArray<int32_t>(kRingSamples);
    outputBuffer = AllocPopulatedArray<int32_t>(kRingSamples);
    playerScratch = AllocPopulatedArray<int32_t>(kRingSamples);
    delayRing = AllocPopulatedArray<int32_t>(kDelayRingSamples);
    if (void* queue = AllocPopulated(sizeof(FrameQueue)))
        frameQueue = new (queue) FrameQueue();
    decodedPool = DecodedPool::Create();
    return monitorRing && receivedRing && recordBuffer && outputBuffer && playerScratch &&
           delayRing && frameQueue && decodedPool;
}

Engine::~Engine()
{
    StopAll();
    FreePopulatedArray(monitorRing, kRingSamples);
    FreePopulatedArray(receivedRing, kRingSamples);
    FreePopulatedArray(recordBuffer, kRingSamples);
    FreePopulatedArray(outputBuffer, kRingSamples);
    FreePopulatedArray(playerScratch, kRingSamples);
    FreePopulatedArray(delayRing, kDelayRingSamples);
    if (frameQueue != nullptr) {
        frameQueue->~FrameQueue();
        FreePopulated(frameQueue, sizeof(FrameQueue));
    }
    delete decodedPool;  // after StopAll: the decode-ahead thread is joined
}

// ---- encode worker

void Engine::StartEncodeWorker()
{
    StopEncodeWorker();
    FrameQueueClear(frameQueue);
    ConfigureFrameQueue();
    const int32_t codec = config != nullptr ? config->codec : 0;
    if (codec == kCodecUlcc || codec == kCodecUlcc24) {
        // These codecs are encoded on the input thread: no hand-over latency.
        worker.intervalMs = 1;
        workerStarted = false;
        return;
    }
    worker.intervalMs = 5;
    worker.stop.store(false, std::memory_order_relaxed);
    worker.running.store(false, std::memory_order_relaxed);
    if (!workerThread) {
        // A test drains the queue itself: frames are accepted at once.
        worker.running.store(true, std::memory_order_release);
        workerStarted = true;
        return;
    }
    worker.thread = std::thread([this] {
        pthread_setname_np(pthread_self(), "encodeWorker");  // diagnostics: top, /proc
        worker.running.store(true, std::memory_order_release);
        while (!worker.stop.load(std::memory_order_acquire)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(worker.intervalMs));
            DrainFrameQueue(EngineClockNow100ns(clock) + kPaceAhead100ns);
        }
        worker.running.store(false, std::memory_order_release);
    });
    workerStarted = true;
}

void Engine::StopEncodeWorker()
{
    if (worker.thread.joinable()) {
        EngineTrace(kTraceDebug, "stop: encode worker");
        worker.stop.store(true, std::memory_order_release);
        worker.thread.join();
    }
    worker.running.store(false, std::memory_order_relaxed);
    workerStarted = false;
    // Frames still queued (up to a whole long block) go unsent: counted with the dropped ones.
    const uint32_t queued = frameQueue->writeIndex.load(std::memory_order_acquire) -
                            frameQueue->readIndex.load(std::memory_order_relaxed);
    if (queued != 0)
        frameQueue->skipped.fetch_add(queued, std::memory_order_relaxed);
    FrameQueueClear(frameQueue);
    TraceSendDrops();
}

void Engine::ConfigureFrameQueue()
{
    if (config == nullptr)
        return;
    const int32_t samples = AssemblyFrameSamples(encoder, config);
    const int32_t channels = config->channels > 0 ? config->channels : 1;
    // The assembled frame is at the audio rate (the encoder converts); an unset audio rate is
    // the network rate.
    const int32_t rate = config->inputRate > 0 ? config->inputRate : config->networkRate;
    if (samples <= 0 || rate <= 0)
        return;
    const uint32_t slots = FrameQueueConfigure(frameQueue,
                                               static_cast<uint32_t>(samples),
                                               static_cast<uint32_t>(samples / channels),
                                               static_cast<uint32_t>(rate));
    const int64_t now = EngineClockNow100ns(clock);
    sendInput.Start(rate, samples / channels, slots, now, &sendShared);
    sendWorker.Start(rate, samples / channels, &sendShared);
    frameEndFrames = 0;
    EngineTrace(kTraceDebug,
                "encode queue: %u frames of %d samples at %d Hz",
                slots,
                static_cast<int>(samples),
                static_cast<int>(rate));
}

void Engine::TraceSendDrops()
{
    const uint32_t dropped = FramesDropped();
    if (dropped == dropsTraced)
        return;
    EngineTrace(kTraceWarning,
                "send: %u frames dropped before sending, the encode queue full, the frames too "
                "late or lost by the source (%u in all); the stream's timestamps run on over them",
                dropped - dropsTraced,
                dropped);
    dropsTraced = dropped;
}

int Engine::DrainFrameQueue(int64_t sendUntil100ns)
{
    int done = 0;
    uint32_t n = 0;
    uint32_t gap = 0;
    int64_t due = 0;
    int64_t line = 0;
    if (encoder != nullptr) {
        const int64_t step = EngineClockNow100ns(clock);
        if (sendWorker.WaitsDue(step)) {
            // The threads' waits are real time: asked of the kernel only on the real clock.
            int64_t deviceWaited = -1;
            int64_t workerWaited = -1;
            if (clock.now100ns == nullptr || threadWaits.read != nullptr) {
                deviceWaited = threadWaitReader.Waited(
                    threadWaits, sendShared.deviceTid.load(std::memory_order_relaxed));
                workerWaited = threadWaitReader.Waited(threadWaits, ThreadWaitsSelfId());
            }
            sendWorker.Waits(step, deviceWaited, workerWaited);
        }
        sendWorker.Step(step);
    }
    while (encoder != nullptr) {
        const int32_t* frame = FrameQueuePeek(frameQueue, &n, &gap, &due, &line);
        const int64_t now = EngineClockNow100ns(clock);
        if (frame == nullptr) {
            sendWorker.Idle(now);
            break;
        }
        const SendTimingWorker::Verdict verdict = sendWorker.Take(due, now, sendUntil100ns);
        if (verdict == SendTimingWorker::kWait)
            break;
        sendWorker.Taken();
        if (verdict == SendTimingWorker::kLeaveOut) {
            // Captured before the start: never part of the stream, so no gap either.
            if (gap != 0)
                encoder->SkipInput(gap);
            FrameQueueRelease(frameQueue);
            continue;
        }
        if (verdict == SendTimingWorker::kDrop) {
            // Taken far past its time: its samples become a gap in the stream's timestamps.
            encoder->SkipInput(gap + 1);
            frameQueue->skipped.fetch_add(1, std::memory_order_relaxed);
            FrameQueueRelease(frameQueue);
            continue;
        }
        if (gap != 0)
            encoder->SkipInput(gap);
        encoder->EncodeAndSend(frame);
        FrameQueueRelease(frameQueue);
        sendWorker.Sent(now, line);
        ++done;
        if (worker.stop.load(std::memory_order_relaxed))
            break;
    }
    return done;
}

int Engine::QueueFrame(const int32_t* frame)
{
    if (workerStarted) {
        if (!worker.running.load(std::memory_order_acquire)) {
            // Started but not yet running: the frame is dropped and counted; the next one
            // queued carries the gap.
            FrameQueueSkip(frameQueue);
            return 0;
        }
        // Judged by the send timing: a frame that came too late (a backlog after a stall) is
        // dropped and counted, and the next frame queued carries the gap so that the stream's
        // timestamps run on over it; one captured before the start is never part of the stream.
        int64_t due = 0;
        int64_t line = 0;
        switch (sendInput.Judge(frameEndFrames, &due, &line)) {
        case SendTimingInput::kLeaveOut: return 0;
        case SendTimingInput::kDrop: FrameQueueSkip(frameQueue); return 0;
        case SendTimingInput::kQueue: break;
        }
        // A full queue drops this newest frame and counts it in frameQueue->dropped; the slots
        // the worker may be reading stay untouched.
        const uint32_t n = static_cast<uint32_t>(AssemblyFrameSamples(encoder, config));
        sendInput.Queuing();
        if (FrameQueuePush(frameQueue, frame, n, due, line) != 0) {
            sendInput.NotQueued();
            return 0;
        }
        sendInput.Queued();
        return 1;
    }
    return encoder != nullptr ? encoder->EncodeAndSend(frame) : 0;
}

int Engine::ReceiveAudio(const int32_t* samples, int32_t count)
{
    if (config == nullptr || assembly == nullptr || count <= 0)
        return 0;
    // Frames at the audio rate: the encoder converts them to the network rate.
    const int32_t f = AssemblyFrameSamples(encoder, config);
    if (f <= 0)
        return 0;
    if (assemblyFill > f)
        assemblyFill = 0;
    const int32_t channels = config->channels > 0 ? config->channels : 1;
    int64_t callStart = sendInput.Taken();
    if (workerStarted) {
        // The worker reads how long this thread waited to run (a starved program).
        const int32_t tid = ThreadWaitsSelfId();
        if (sendShared.deviceTid.load(std::memory_order_relaxed) != tid)
            sendShared.deviceTid.store(tid, std::memory_order_relaxed);
        const int64_t lost = sendInput.Deliver(
            count, EngineClockNow100ns(clock), callStart + (f - assemblyFill) / channels);
        // Audio the source lost is a gap in the stream: counted with the dropped frames, and the
        // next frame queued carries it so that the timestamps skip the time lost.
        for (int64_t k = 0; k < lost; ++k)
            FrameQueueSkip(frameQueue);
        callStart += lost * (f / channels);
    }
    int32_t n = config->channels * count;
    int result = 0;
    while (n > 0 && n >= f - assemblyFill) {
        const int32_t take = f - assemblyFill;
        std::memcpy(assembly + assemblyFill, samples, take * sizeof(int32_t));
        samples += take;
        n -= take;
        assemblyFill = 0;
        frameEndFrames = callStart + (config->channels * count - n) / channels;
        result += QueueFrame(assembly);
    }
    std::memcpy(assembly + assemblyFill, samples, n * sizeof(int32_t));
    assemblyFill += n;
    return result;
}

// ---- profile start and re-configuration

void Engine::ApplyEncoderOptions()
{
    encoder->SetOption(kParamLpFlag, kept[kParamLpFlag]);
    encoder->SetOption(kParamOpusMode, kept[kParamOpusMode]);
    encoder->SetOption(kParamStatsMode, kept[kParamClearMode] != 0 ? 0 : kept[kParamStatsMode]);
    encoder->SetOption(kParamRedundancy, kept[kParamRedundancy]);
}

void Engine::ApplySipOptions()
{
    static constexpr int32_t kIds[] = {kParamSipTransport,
                                       kParamSipIpv6,
                                       kParamSipOption2,
                                       kParamSipDscp,
                                       kParamSipDnsSrv,
                                       kParamSessionTimer,
                                       kParamSipDnsCache,
                                       kParamReinviteSdp,
                                       kParamClearMode};
    for (int32_t id : kIds)
        sipSession->SetOption(id, kept[id]);
    const StationProfile* p = config->profile;
    sipSession->SetOption(kParamSdpLayout, (p == nullptr || p->answerMode != 0) ? 2 : 0);
}

int Engine::InitEncoder()
{
    const int status = encoder->Init(config);
    if (status != 0) {
        EngineTrace(kTraceError, "encoder set-up failed (%d)", status);
        return kEngineEncoderInit;
    }
    // A set-up encoder takes input; the input filter starts with every band and switch off
    // until the host sets it again.
    encoder->inputOn.store(true, std::memory_order_relaxed);
    DesignFilter(FilterSettings{}, 0.0, 0.0);
    return kEngineOk;
}

int Engine::ReplaceAssemblyBuffer()
{
    delete[] assembly;
    assembly = nullptr;
    assemblyFill = 0;
    const int32_t n = AssemblyFrameSamples(encoder, config);
    if (n <= 0 || static_cast<uint32_t>(n) > FrameQueue::kMaxSamples)
        return kEngineEncoderInit;
    assembly = AllocArray<int32_t>(static_cast<size_t>(n));
    return assembly != nullptr ? kEngineOk : kEngineNoMemory;
}

void Engine::ClearRings(bool keepReceived)
{
    const size_t bytes = kRingSamples * sizeof(int32_t);
    std::memset(monitorRing, 0, bytes);
    if (!keepReceived)
        std::memset(receivedRing, 0, bytes);
    std::memset(recordBuffer, 0, bytes);
    std::memset(outputBuffer, 0, bytes);
    std::memset(playerScratch, 0, bytes);
    std::memset(delayRing, 0, kDelayRingSamples * sizeof(int32_t));
    delayWrite = 0;
}

void Engine::ResetRingPositions()
{
    monitorDelay = config->blockMs == 0 ? 0 : config->inputRate / 20;  // 50 ms
    if (monitorDelay < 0 || monitorDelay >= kRingFrames)
        monitorDelay = 0;
    monitorWrite = -1;
    monitorRead = 0;
    monitorDelayRequest.store(-1, std::memory_order_relaxed);
    monitorInRun = monitorOutRun = monitorInBurst = monitorOutBurst = 0;
    receivedDelay = config->inputRate / 10;  // 100 ms
    if (receivedDelay < 0 || receivedDelay >= kRingFrames)
        receivedDelay = 0;
    receivedWrite = -1;
    receivedRead = 0;
}

void Engine::ResetMeters()
{
    SetInputMeterTimes();
    SetOutputMeterTimes();
    ClearMeters(inputMeters, kMaxChannels);
    ClearMeters(outputMeters, kMaxChannels);
}

static void CopyProfileIntoConfig(EngineConfig* c)
{
    const StationProfile* p = c->profile;
    c->qos = p->qos;
    c->framesPerPacket = p->frames;
    c->rxCodec.store(p->reqCodec, std::memory_order_relaxed);
    c->rxChannels.store(p->reqChannels, std::memory_order_relaxed);
    c->rxBitrate.store(p->reqBitrate, std::memory_order_relaxed);
    c->rxRate.store(p->reqSampleRate, std::memory_order_relaxed);
    c->protocol = p->protocol;
    c->server = BoundedText(p->server);
    c->codec = p->codec;
    c->bitrate = p->bitrate;
    c->channels = p->channels;
    c->ptime = p->ptime;
    c->opusCbr = p->opusCbr;
    c->networkRate = p->sampleRate;
    if (strcasecmp(BoundedText(p->user), "Default user") != 0) {
        c->user = BoundedText(p->user);
        c->password = BoundedText(p->password);
        if (c->sipServer != nullptr)
            c->sipServer[0] = '\0';
        c->displayName = nullptr;
    }
    c->mount = BoundedText(p->mount);
    c->description = BoundedText(p->description);
    const char* title = BoundedText(p->streamTitle);
    c->streamTitle = title[0] != '\0' ? title : BoundedText(p->name);
    c->stunServer = BoundedText(p->stunServer);
    c->sdpAttributes = BoundedText(p->sdpAttributes);
    c->jitterBuffer = p->jitterBuffer;
    c->compBitrate = p->compBitrate;
    c->compCodec = p->compCodec;
    c->compMode = p->compMode;
}

int Engine::NewProfile(EngineConfig* cfg)
{
    if (cfg == nullptr)
        return kEngineNoConfig;
    // Start from a reset receive state.
    ResetDecodedAudio();  // waits for an open decode-ahead request before the receiver goes
    config = cfg;
    cfg->state.store(kRxReset, std::memory_order_relaxed);
    aacConfigBuffer[0] = '\0';
    cfg->aacConfigText = aacConfigBuffer;
    // The profile's values, with defaults for those left unset
    if (cfg->profile != nullptr)
        CopyProfileIntoConfig(cfg);
    cfg->rxCodec.store(-1, std::memory_order_relaxed);
    if (cfg->bitrate <= 0)
        cfg->bitrate = 64000;
    if (cfg->networkRate <= 0)
        cfg->networkRate = 48000;
    if (cfg->channels <= 0)
        cfg->channels = 1;
    if (cfg->channels > kMaxChannels || cfg->outputChannels > kMaxChannels) {
        EngineTrace(kTraceError,
                    "profile refused: %d channels sent, %d played",
                    cfg->channels,
                    cfg->outputChannels);
        return kEngineBadChannels;
    }
    StopEncodeWorker();
    // A new receiver
    delete receiver;
    receiver = new (std::nothrow) Receiver(cfg, clock);
    if (receiver == nullptr)
        return kEngineNoMemory;
    receiver->SetNoReceiveTime(kept[kParamNoReceiveTime]);
    receiver->SetDecodedPool(decodedPool);
    // The encoder is kept, its codec closed.
    if (encoder != nullptr)
        encoder->CloseCodec();
    else
        encoder = new (std::nothrow) Encoder();
    if (encoder == nullptr)
        return kEngineNoMemory;
    encoder->SetReceiver(receiver);
    // The player, the stream and the SIP session of the old profile go.
    delete player;
    player = nullptr;
    playFlag.store(0, std::memory_order_relaxed);
    if (stream != nullptr)
        stream->Stop();
    delete stream;
    stream = nullptr;
    encoder->SetStream(nullptr);
    delete sipSession;
    sipSession = nullptr;
    ApplyEncoderOptions();
    int status = InitEncoder();
    if (status != kEngineOk)
        return status;
    // A new assembly buffer before the worker starts, so it never sees an old one.
    status = ReplaceAssemblyBuffer();
    if (status != kEngineOk)
        return status;
    ClearRings(false);
    ResetRingPositions();
    ResetMeters();
    // Every gain at unity, the player in its first mode
    monitorGain.store(kUnityQ24, std::memory_order_relaxed);
    for (int i = 0; i < 2; ++i) {
        headphoneGain[i].store(kUnityQ24, std::memory_order_relaxed);
        recordGain[i].store(kUnityQ24, std::memory_order_relaxed);
        playerGain[i].store(kUnityQ24, std::memory_order_relaxed);
    }
    playerMode.store(1, std::memory_order_relaxed);
    limiterPeakOut = limiterPeakRecord = 0;
    // A streaming profile gets a stream.
    if (IsStreamingProtocol(cfg->protocol)) {
        stream = new (std::nothrow) ShoutStream(cfg);
        if (stream == nullptr)
            return kEngineNoMemory;
        encoder->SetStream(stream);
    }
    // A SIP profile gets a session.
    if (IsSipProtocol(cfg->protocol)) {
        sipSession = new (std::nothrow) SipSession(cfg);
        if (sipSession == nullptr)
            return kEngineNoMemory;
        ApplySipOptions();
    }
    encoder->SetSipSession(sipSession);
    receiver->SetSipSession(sipSession);
    // The worker starts last, once everything it reads is in place.
    StartEncodeWorker();
    cfg->state.store(kRxReset, std::memory_order_relaxed);
    noReceiveCount = 0;
    beepCount = 0;
    return kEngineOk;
}

void Engine::RestartAudio()
{
    if (config == nullptr)
        return;
    StopEncodeWorker();
    ResetDecodedAudio();
    delete player;
    player = nullptr;
    playFlag.store(0, std::memory_order_relaxed);
    if (stream != nullptr)
        stream->Stop();
    delete stream;
    stream = nullptr;
    if (encoder != nullptr)
        encoder->CloseCodec();
    else
        encoder = new (std::nothrow) Encoder();
    if (encoder == nullptr)
        return;
    encoder->SetStream(nullptr);
    encoder->SetReceiver(receiver);
    encoder->SetSipSession(sipSession);
    ClearRings(false);
    ApplyEncoderOptions();
    config->state.store(kRxReset, std::memory_order_relaxed);
    noReceiveCount = 0;
    assemblyFill = 0;
    if (InitEncoder() != kEngineOk || ReplaceAssemblyBuffer() != kEngineOk)
        return;
    if (IsStreamingProtocol(config->protocol)) {
        stream = new (std::nothrow) ShoutStream(config);
        encoder->SetStream(stream);
    }
    ResetRingPositions();
    ResetMeters();
    if (receiver != nullptr)
        receiver->ResetAll();
    if (sipSession != nullptr)
        sipSession->RebuildCallTarget();
    StartEncodeWorker();
}

void Engine::ReinitEncoder()
{
    if (config == nullptr)
        return;
    StopEncodeWorker();
    ClearDecodeAhead();
    if (encoder != nullptr)
        encoder->CloseCodec();
    else
        encoder = new (std::nothrow) Encoder();
    if (encoder == nullptr)
        return;
    encoder->SetReceiver(receiver);
    encoder->SetStream(stream);
    encoder->SetSipSession(sipSession);
    ClearRings(true);
    ApplyEncoderOptions();
    if (InitEncoder() != kEngineOk)
        return;
    noReceiveCount = 0;
    if (ReplaceAssemblyBuffer() != kEngineOk)
        return;
    ClearMeters(inputMeters, kMaxChannels);
    if (sipSession != nullptr)
        sipSession->RebuildCallTarget();
    StartEncodeWorker();
}

void Engine::ResetReceive()
{
    if (config != nullptr)
        config->state.store(kRxReset, std::memory_order_relaxed);
    ClearDecodeAhead();  // the decode-ahead thread may be inside the receiver
    if (receiver != nullptr)
        receiver->ResetAll();
    // The output path may be running: its own thread clears the meters at its next block.
    outputMeterTimes.clear.store(true, std::memory_order_relaxed);
    noReceiveCount = 0;
}

void Engine::StopAll()
{
    // The encode worker reads the receiver's statistics for the "LS" extension, so it stops
    // before anything is released.
    StopEncodeWorker();
    if (encoder != nullptr)
        encoder->SetReceiver(nullptr);

    if (assembly != nullptr) {
        EngineTrace(kTraceDebug, "release: assembly");
        delete[] assembly;
        assembly = nullptr;
    }
    assemblyFill = 0;

    if (player != nullptr) {
        EngineTrace(kTraceDebug, "release: player");
        delete player;
        player = nullptr;
    }
    playFlag.store(0, std::memory_order_relaxed);

    // A decode-ahead request in progress finishes before the receiver goes: the thread is
    // stopped and joined.
    StopDecodeAhead();
    if (receiver != nullptr) {
        EngineTrace(kTraceDebug, "release: receiver");
        delete receiver;
        receiver = nullptr;
    }

    if (encoder != nullptr) {
        EngineTrace(kTraceDebug, "release: encoder");
        delete encoder;
        encoder = nullptr;
    }

    if (stream != nullptr) {
        stream->Stop();
        EngineTrace(kTraceDebug, "release: stream");
        delete stream;
        stream = nullptr;
    }

    if (sipSession != nullptr) {
        EngineTrace(kTraceDebug, "release: sipsession");
        delete sipSession;
        sipSession = nullptr;
    }
}

// ---- connection

int Engine::ConnectOn()
{
    if (config == nullptr)
        return -1;
    const int32_t protocol = config->protocol;
    if (IsStreamingProtocol(protocol)) {
        config->sendPort.store(-1, std::memory_order_relaxed);
        return stream != nullptr ? stream->StartConnect() : -1;
    }
    if (IsSipProtocol(protocol)) {
        if (sipSession == nullptr)
            return -1;
        const int r = sipSession->Connect();
        if (r < 0)
            return r;
        config->sendPort.store(r, std::memory_order_relaxed);
        return 0;
    }
    if (protocol == kProtocolSrtSend || protocol == kProtocolSrtReceive)
        return 0;
    config->sendPort.store(-1, std::memory_order_relaxed);
    return 0;
}

int Engine::PollStreamConnect()
{
    return stream != nullptr ? stream->PollConnect() : -1;
}

int32_t Engine::StreamFailure() const
{
    return stream != nullptr ? stream->Failure() : 0;
}

void Engine::ConnectOff()
{
    if (config == nullptr)
        return;
    const int32_t protocol = config->protocol;
    if (IsSipProtocol(protocol)) {
        if (sipSession != nullptr)
            sipSession->ConnectOff();
        return;
    }
    if (protocol == kProtocolSrtSend || protocol == kProtocolSrtReceive)
        return;
    if (stream != nullptr) {
        stream->Stop();
    } else if (encoder != nullptr) {
        // The stop packets use the RTP state the encoding thread owns: the worker is joined
        // first, and SendRtpStop closes the encoder's send gate, which the input thread passes
        // through for codecs 11 and 12, so no frame can follow the stop packets.
        StopEncodeWorker();
        encoder->SendRtpStop();
    }
}

int Engine::PollState(char* text1, char* text2, char* text3)
{
    for (char* t : {text1, text2, text3})
        if (t != nullptr)
            t[0] = '\0';
    if (config == nullptr || !IsSipProtocol(config->protocol) || sipSession == nullptr)
        return -1;
    const int r = sipSession->Poll(text1, text2, text3);
    const int event = UnpackPollWord(r).event;
    if (r != -1 && (event == sipua::EXOSIP_CALL_REINVITE || event == sipua::EXOSIP_CALL_ANSWERED)) {
        config->sendAddress = sipSession->RemoteMediaAddress();
        config->sendPort.store(sipSession->RemoteMediaPort(), std::memory_order_relaxed);
    }
    return r;
}

int Engine::TakeCall()
{
    if (sipSession == nullptr || config == nullptr)
        return -1;
    const int r = sipSession->AnswerCall(&config->sendAddress);
    if (r < 0)
        return r;
    config->sendPort.store(r, std::memory_order_relaxed);
    return 0;
}

// ---- parameters and gains

void Engine::SetParam(int32_t id, int32_t value)
{
    if (id < 0 || id >= kParamCount)
        return;
    switch (id) {
    case kParamNoReceiveTime:
        kept[id] = value;
        noReceiveSeconds.store(value, std::memory_order_relaxed);
        if (receiver != nullptr)
            receiver->SetNoReceiveTime(value);
        return;
    case kParamSdpLayout:
    case kParamCallBack:
        if (sipSession != nullptr)
            sipSession->SetOption(id, value);
        return;
    case kParamRecordMode:
        kept[id] = value;
        recordMode.store(value, std::memory_order_relaxed);
        return;
    case kParamWarningBeep:
        kept[id] = value;
        beepSeconds.store(value, std::memory_order_relaxed);
        return;
    case kParamMonitorDelay: {
        const int64_t rate = config != nullptr ? config->inputRate : 0;
        int64_t frames = value > 0 ? static_cast<int64_t>(value) * rate / 1000 : 0;
        if (frames >= kRingFrames)
            frames = kRingFrames - 1;
        // The device loop owns the ring positions: it applies the delay at its next block.
        monitorDelayRequest.store(static_cast<int32_t>(frames), std::memory_order_relaxed);
        return;
    }
    case kParamDecodeAhead:
        kept[id] = value;
        decodeAhead.store(value != 0 ? 1 : 0, std::memory_order_relaxed);
        if (value != 0)
            StartDecodeAhead();  // the first time only; switching off leaves the thread
        return;
    case kParamSourceLock:
    case kParamJitterWindow:
        if (receiver != nullptr)
            receiver->SetOption(id, value);
        return;
    case kParamInputDelay:
        kept[id] = value;
        // Kept in samples; the input path uses it in whole frames of the profile's channels.
        inputDelay.store((value >= 1 && value <= kMaxInputDelaySamples) ? value : 0,
                         std::memory_order_relaxed);
        return;
    default: break;
    }
    if (IsEncoderOption(id)) {
        kept[id] = value;
        if (encoder != nullptr) {
            const bool forcedOff = id == kParamStatsMode && kept[kParamClearMode] != 0;
            encoder->SetOption(id, forcedOff ? 0 : value);
        }
        return;
    }
    if (IsKeptSipOption(id)) {
        kept[id] = value;
        if (sipSession != nullptr)
            sipSession->SetOption(id, value);
        if (id == kParamClearMode && encoder != nullptr)
            encoder->SetOption(kParamStatsMode, value != 0 ? 0 : kept[kParamStatsMode]);
    }
}

int32_t Engine::SetMonitorGain(double db)
{
    if (std::isnan(db))
        db = -100.0;
    if (db < -199.0) {
        monitorGain.store(-1, std::memory_order_relaxed);
        return -199;
    }
    if (db < -99.0) {
        monitorGain.store(0, std::memory_order_relaxed);
        return -99;
    }
    const int32_t g = GainQ24FromDb(db);
    monitorGain.store(g, std::memory_order_relaxed);
    return g;
}

void Engine::SetHeadphoneGains(double leftDb, double rightDb)
{
    headphoneGain[0].store(GainQ24FromDb(leftDb), std::memory_order_relaxed);
    headphoneGain[1].store(GainQ24FromDb(rightDb), std::memory_order_relaxed);
}

void Engine::SetPlayerGains(double oneDb, double twoDb, int32_t mode)
{
    playerMode.store(mode, std::memory_order_relaxed);
    playerGain[0].store(GainQ24FromDb(oneDb), std::memory_order_relaxed);
    playerGain[1].store(GainQ24FromDb(twoDb), std::memory_order_relaxed);
}

void Engine::SetFilter(const FilterSettings& settings, double oneDb, double twoDb, int32_t xtalk)
{
    crosstalk.store(xtalk, std::memory_order_relaxed);
    DesignFilter(settings, oneDb, twoDb);
}

void Engine::DesignFilter(const FilterSettings& settings, double oneDb, double twoDb)
{
    filter = settings;
    const int32_t rate = config != nullptr ? config->inputRate : 0;
    PublishDesign(&inputStage, DesignInputFilter(settings, rate));
    if (encoder != nullptr) {
        // The gain law adds the make-up gain while the filter switch is on.
        encoder->inputMakeUpDb.store(settings.makeUpDb, std::memory_order_relaxed);
        encoder->inputFilterOn.store(settings.filterOn != 0, std::memory_order_relaxed);
        encoder->SetInputGains(oneDb, twoDb);
    }
}

// ---- meters and statistics

static void ReadMeters(
    MeterRecord* m, const InputStage* overload, int32_t* heldPeaks, int32_t* levels, int32_t reader)
{
    const bool readerOk = reader >= 0 && reader < kMeterReaders;
    for (int i = 0; i < kMaxChannels; ++i) {
        if (levels != nullptr) {
            // An unknown reader gets silence and resets nothing.
            const uint32_t mx = readerOk ? m[i].maximum[reader].load(std::memory_order_relaxed) : 0;
            levels[i] = MeterDbIndex(mx);
            if (readerOk)
                m[i].reset[reader].store(true, std::memory_order_relaxed);
        }
        if (heldPeaks != nullptr) {
            heldPeaks[i] = MeterDbIndex(m[i].heldPeak.load(std::memory_order_relaxed));
            if (overload != nullptr && overload->overload[i].load(std::memory_order_relaxed) > 0)
                heldPeaks[i] |= 0x10000;
        }
    }
}

void Engine::ReadInputMeters(int32_t* heldPeaks, int32_t* levels, int32_t reader)
{
    ReadMeters(inputMeters, &inputStage, heldPeaks, levels, reader);
}

void Engine::ReadOutputMeters(int32_t* heldPeaks, int32_t* levels, int32_t reader)
{
    ReadMeters(outputMeters, nullptr, heldPeaks, levels, reader);
}

void Engine::MeterInput(const int32_t* samples, int32_t count)
{
    if (config != nullptr)
        MeterRun(inputMeters, inputMeterTimes, samples, config->channels, count);
}

void Engine::MeterOutput(const int32_t* samples, int32_t count)
{
    if (config != nullptr && config->outputChannels > 0)
        MeterRun(outputMeters, outputMeterTimes, samples, config->outputChannels, count);
}

void Engine::SetInputMeterTimes()
{
    const bool on = config != nullptr;
    SetMeterTimes(&inputMeterTimes,
                  on ? config->inputRate : 0,
                  on ? config->meterAttackMs : 0,
                  on ? config->meterReleaseMs : 0);
}

void Engine::SetOutputMeterTimes()
{
    // The output side also needs a channel count to have a rate.
    const bool on = config != nullptr && config->outputChannels > 0;
    SetMeterTimes(&outputMeterTimes,
                  on ? config->outputRate : 0,
                  on ? config->meterAttackMs : 0,
                  on ? config->meterReleaseMs : 0);
}

void Engine::GetStatistics(PeerStatus* peer, ReceiveStatistics* rx)
{
    if (peer != nullptr) {
        peer->v[0] = -1;
        peer->v[1] = 0;
    }
    if (rx != nullptr) {
        rx->v[0] = -1;
        rx->v[1] = 0;
    }
    TraceSendDrops();
    if (receiver == nullptr)
        return;
    if (rx != nullptr)
        receiver->GetStatistics(rx);
    if (peer != nullptr && config != nullptr && config->codec != kCodecNone)
        receiver->GetPeerStatus(peer);
}
