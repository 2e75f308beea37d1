/*
 * Runs a sending and a receiving engine in one process under a scripted network. The constructor
 * only fills the profiles and hooks the network to this object; Start creates the engines, gives
 * them the shared clock and starts their profiles, so it has to come before audio can flow. From
 * then on the script drives everything: tone goes through SendAudio into A, A's datagrams wait in
 * net, Deliver passes them to B, and GetBlock collects what B plays.
 */
#include "loopback_pair.h"

#include <cmath>

namespace {

void FillProfile(StationProfile* p, const LoopbackOptions& o, const char* name)
{
    ClearStationProfile(p, 0);
    CopyBoundedString(p->name, name);
    CopyBoundedString(p->server, "127.0.0.1");
    p->protocol = o.protocol;
    p->codec = static_cast<uint8_t>(o.codec);
    p->bitrate = o.bitrate;
    p->channels = static_cast<uint8_t>(o.channels);
    p->sampleRate = o.rate;
    p->jitterBuffer = o.jitterBuffer;
    p->frames = o.framesPerPacket;
}

void FillConfig(EngineConfig* c, const StationProfile* p, const LoopbackOptions& o)
{
    ClearEngineConfig(c);
    // The config keeps a pointer to the profile, so the profile must outlive it; here both are
    // members of the pair.
    c->profile = p;
    c->inputRate = o.rate;
    c->outputRate = o.rate;
    c->outputChannels = o.channels;
    c->blockMs = o.blockMs;
}

}  // namespace

LoopbackPair::LoopbackPair(const LoopbackOptions& opts) : options(opts)
{
    ClearEngineConfig(&configA);
    ClearEngineConfig(&configB);
    FillProfile(&profileA, options, "loopback A");
    FillProfile(&profileB, options, "loopback B");
    // The hooks capture this, so the pair must stay at one address, which the deleted copy
    // operations ensure.
    net.SetDeliver([this](const uint8_t* d, size_t n) { Deliver(d, n); });
    net.SetGet([this] { GetBlock(); });
    // A packet may carry several frames (framesPerPacket), so a few frames are fed before the
    // source gives up; a sender that sends nothing then costs a few frames per step, no more.
    net.SetSource([this] {
        const size_t before = net.Pending();
        for (int i = 0; i < 8 && net.Pending() == before; ++i)
            SendToneFrame();
        return net.Pending() > before;
    });
    net.SetClock(&clock, 0, options.blockMs);
}

LoopbackPair::~LoopbackPair()
{
    // The engines end before any member is destroyed, while the net, clock and profiles they were
    // given still exist.
    LiveLibEnd(&a);
    LiveLibEnd(&b);
}

int LoopbackPair::Start()
{
    error.clear();
    // Handles from an earlier Start are kept, so a restart only loads the profiles again.
    if (a == nullptr && LiveLibStart(&a) == nullptr) {
        error = "LiveLibStart(A) gave no cell";
        return -1;
    }
    if (b == nullptr && LiveLibStart(&b) == nullptr) {
        error = "LiveLibStart(B) gave no cell";
        return -1;
    }
    if (a == nullptr || b == nullptr) {
        error = "LiveLibStart left a null engine (memory)";
        return kEngineNoMemory;
    }
    a->clock = clock.AsEngineClock();
    b->clock = clock.AsEngineClock();

    // FillConfig clears the config first, so a restart keeps a test's changes to the profiles but
    // drops those to the configs. For the same reason the send callback is set after it.
    FillConfig(&configA, &profileA, options);
    configA.sendPacket = &ScriptedNetwork::SendPacket;
    configA.sendPacketUser = &net;
    FillConfig(&configB, &profileB, options);

    int status = LiveLibNewProfile(&a, &configA);
    if (status != 0) {
        error = std::string("NewProfile(A): ") + EngineStatusText(status);
        return status;
    }
    status = LiveLibNewProfile(&b, &configB);
    if (status != 0) {
        error = std::string("NewProfile(B): ") + EngineStatusText(status);
        return status;
    }
    if (options.inlineEncode)
        EncodeOnCallerThread();
    return 0;
}

// Stops A's encode worker the way the engine does before touching the encoder, then clears the
// flag that makes Engine::QueueFrame hand frames to the worker, so it encodes at once.
void LoopbackPair::EncodeOnCallerThread()
{
    Engine* e = a;
    if (e == nullptr)
        return;
    // A worker that never ran or was already joined is not joinable, so calling this again is
    // harmless. The join must come before the queue is cleared, or the worker could still be
    // reading it; frames left in the queue are dropped.
    if (e->worker.thread.joinable()) {
        e->worker.stop.store(true, std::memory_order_release);
        e->worker.thread.join();
    }
    e->worker.running.store(false, std::memory_order_relaxed);
    e->workerStarted = false;
    FrameQueueClear(e->frameQueue);
}

void LoopbackPair::SendAudio(const int32_t* frames, int32_t count)
{
    if (a == nullptr || count <= 0)
        return;
    // The engine may modify the block in place, as a device buffer.
    std::vector<int32_t> copy(frames, frames + static_cast<size_t>(count) * options.channels);
    LiveLibAudioInputBuffer(&a, copy.data(), count, 1);
}

void LoopbackPair::SendToneFrame()
{
    // Without a frame size in the config, 10 ms is used: 48000 / 100 = 480 frames.
    const int32_t frames = configA.frameSize > 0 ? configA.frameSize : options.rate / 100;
    const int ch = options.channels > 0 ? options.channels : 1;
    std::vector<int32_t> block(static_cast<size_t>(frames) * ch);
    // The default -20 dBFS gives 10^-1, a peak of about 214748365. Scaling by 2^31 - 1 lets 0 dBFS
    // still fit an int32.
    const double amplitude = std::pow(10.0, options.toneDbfs / 20.0) * 2147483647.0;
    // phase_ has eight entries; channels beyond that stay silent.
    for (int c = 0; c < ch && c < 8; ++c) {
        const double step = 2.0 * M_PI * (options.toneHz + c * options.toneStepHz) / options.rate;
        for (int32_t i = 0; i < frames; ++i) {
            block[static_cast<size_t>(i) * ch + c] =
                static_cast<int32_t>(std::lround(amplitude * std::sin(phase_[c])));
            // The phase carries over to the next call, so the tone has no jump between frames, and
            // fmod keeps it within one turn.
            phase_[c] = std::fmod(phase_[c] + step, 2.0 * M_PI);
        }
    }
    SendAudio(block.data(), frames);
}

void LoopbackPair::GetBlock()
{
    const int32_t frames = BlockFrames();
    const int32_t ch = configB.outputChannels > 0 ? configB.outputChannels : options.channels;
    // Zeroed first, so samples B does not write read as silence. At the defaults this is 480 x 2 =
    // 960 samples.
    lastBlock.assign(static_cast<size_t>(frames) * ch, 0);
    if (b != nullptr && frames > 0)
        LiveLibAudioOutputBuffer(&b, lastBlock.data(), frames);
    output.insert(output.end(), lastBlock.begin(), lastBlock.end());
}

int LoopbackPair::Deliver(const uint8_t* data, size_t length)
{
    const int r = LiveLibRcvUDP(&b, data, static_cast<int32_t>(length));
    // The network hook ignores the return value, so this list is where a scripted test finds it.
    rcvResults.push_back(r);
    return r;
}
