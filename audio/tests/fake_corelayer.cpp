/*
 * Plays a Core Audio device stack in memory, following the same chain of calls: enumerator,
 * endpoint, activated client, then a capture or render service. The objects in the chain hold
 * plain pointers back to the FakeLayer and its endpoint records, which therefore must outlive
 * them. Test and stream may run on different threads, so the packet queue, the rendered bytes and
 * the event pointer are used under the layer's mutex. Captured data flows from PushPacket through
 * the queue to the capture service; rendered data collects in the layer until the test reads it.
 */
#include "fake_corelayer.h"

#include <cstring>

#include "backends/wasapi/layerwasapi.h"

using namespace coreaudio;

// container is the stored sample size in bits and valid the part of it in use, such as 24 in 32.
// Two channels in 32-bit containers give a block of 2 * 32 / 8 = 8 bytes, and at 48000 Hz 384000
// bytes per second.
coreaudio::WAVEFORMATEXTENSIBLE
MakeWave(int channels, int rate, int container, int valid, bool isFloat)
{
    WAVEFORMATEXTENSIBLE w{};
    w.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    w.Format.nChannels = static_cast<uint16_t>(channels);
    w.Format.nSamplesPerSec = static_cast<uint32_t>(rate);
    w.Format.wBitsPerSample = static_cast<uint16_t>(container);
    w.Format.nBlockAlign = static_cast<uint16_t>(channels * container / 8);
    w.Format.nAvgBytesPerSec = w.Format.nBlockAlign * w.Format.nSamplesPerSec;
    // The extension after the basic header: 2 bytes of valid bits, 4 of channel mask and 16 of
    // sub-format.
    w.Format.cbSize = 22;
    w.wValidBitsPerSample = static_cast<uint16_t>(valid);
    w.dwChannelMask = LayerWasapi::ChannelMask(channels);
    w.SubFormat = isFloat ? KSDATAFORMAT_SUBTYPE_IEEE_FLOAT : KSDATAFORMAT_SUBTYPE_PCM;
    return w;
}

void FakeLayer::PushPacket(std::vector<uint8_t> bytes, uint32_t frames)
{
    AudioEvent* e;
    {
        std::lock_guard<std::mutex> lock(mutex);
        packets.emplace_back(std::move(bytes), frames);
        // Null until a client has set its event handle; the packet then just waits in the queue,
        // and SetEventHandle signals for it.
        e = event;
    }
    if (e != nullptr)
        e->Set();
}

// Returns a copy made under the lock, so the test can look while a stream is still writing.
std::vector<uint8_t> FakeLayer::Rendered()
{
    std::lock_guard<std::mutex> lock(mutex);
    return rendered;
}

std::vector<uint32_t> FakeLayer::RenderRequests()
{
    std::lock_guard<std::mutex> lock(mutex);
    return renderRequests;
}

namespace {

class Capture : public AudioCaptureClient {
public:
    explicit Capture(FakeLayer* l) : l_(l) {}
    HRESULT
    GetBuffer(uint8_t** data, uint32_t* frames, uint32_t* flags, uint64_t* position) override
    {
        std::lock_guard<std::mutex> lock(l_->mutex);
        *flags = 0;
        *frames = 0;
        // An empty queue gives the same error as the scripted failure, with the frame count
        // already set to 0.
        if (l_->captureGetBufferFails || l_->packets.empty())
            return AUDCLNT_E_DEVICE_INVALIDATED;
        // Copied out of the queue so that the pointer handed to the caller stays good after
        // ReleaseBuffer drops the packet, until the next GetBuffer.
        current_ = l_->packets.front().first;
        *data = current_.data();
        *frames = l_->packets.front().second;
        *position = l_->capturePosition;
        return kOk;
    }
    HRESULT ReleaseBuffer(uint32_t frames) override
    {
        std::lock_guard<std::mutex> lock(l_->mutex);
        // Releasing 0 frames keeps the packet, and the next GetBuffer delivers it again at the
        // same position. Any other count drops the whole packet, but moves the position by the
        // count given.
        if (frames > 0 && !l_->packets.empty()) {
            l_->packets.pop_front();
            l_->capturePosition += frames;
        }
        return kOk;
    }
    HRESULT GetNextPacketSize(uint32_t* frames) override
    {
        std::lock_guard<std::mutex> lock(l_->mutex);
        *frames = l_->packets.empty() ? 0 : l_->packets.front().second;
        return kOk;
    }

private:
    FakeLayer* l_;
    std::vector<uint8_t> current_;
};

class Render : public AudioRenderClient {
public:
    Render(FakeLayer* l, int block) : l_(l), block_(block) {}
    HRESULT GetBuffer(uint32_t frames, uint8_t** data) override
    {
        // Zero-filled, so frames the caller leaves unwritten are recorded as zero bytes.
        buffer_.assign(static_cast<size_t>(frames) * block_, 0);
        *data = buffer_.data();
        std::lock_guard<std::mutex> lock(l_->mutex);
        // A failed request is not recorded, so renderRequests lists just the granted ones.
        if (l_->renderGetBufferFails)
            return AUDCLNT_E_DEVICE_INVALIDATED;
        l_->renderRequests.push_back(frames);
        return kOk;
    }
    HRESULT ReleaseBuffer(uint32_t frames, uint32_t flags) override
    {
        (void)flags;
        std::lock_guard<std::mutex> lock(l_->mutex);
        // Keeps the first frames of the last buffer: 480 frames of 8 bytes append 3840 bytes. The
        // count must not exceed what GetBuffer was asked for.
        l_->rendered.insert(l_->rendered.end(),
                            buffer_.begin(),
                            buffer_.begin() + static_cast<long>(frames) * block_);
        return kOk;
    }

private:
    FakeLayer* l_;
    int block_;
    std::vector<uint8_t> buffer_;
};

class Client : public AudioClient {
public:
    Client(FakeLayer* l, FakeLayerEndpoint* e, bool capture, int serial)
        : l_(l), e_(e), capture_(capture), serial_(serial)
    {}
    ~Client() override
    {
        std::lock_guard<std::mutex> lock(l_->mutex);
        // Another client may have registered its own event since; that one must stay in place.
        if (capture_ && l_->event == event_)
            l_->event = nullptr;
    }
    HRESULT GetMixFormat(WAVEFORMATEXTENSIBLE* f) override
    {
        *f = e_->mix;
        return kOk;
    }
    HRESULT IsFormatSupported(ShareMode mode,
                              const WAVEFORMATEXTENSIBLE& f,
                              WAVEFORMATEXTENSIBLE* closest,
                              bool* hasClosest) override
    {
        *hasClosest = false;
        // Only exclusive queries are recorded. The scripted answer has to set hasClosest itself if
        // it offers a closest format, as it starts out false.
        if (mode == ShareMode::kExclusive)
            l_->exclusiveAsks.push_back(f);
        return e_->supports ? e_->supports(mode, f, closest, hasClosest) : kOk;
    }
    HRESULT GetDevicePeriod(int64_t* d, int64_t* m) override
    {
        *d = e_->defaultPeriod;
        *m = e_->minimumPeriod;
        return kOk;
    }
    HRESULT Initialize(ShareMode mode,
                       uint32_t flags,
                       int64_t duration,
                       int64_t periodicity,
                       const WAVEFORMATEXTENSIBLE& f) override
    {
        // Recorded before the outcome is known, so attempts that fail as unaligned are listed too,
        // with the serial of the client that made them.
        l_->inits.push_back(
            FakeLayerInit{capture_, mode, flags, duration, periodicity, f, serial_});
        // The countdown belongs to the endpoint, not the client. With unalignedInits at 1, the
        // first client fails, and a second one activated on the same endpoint record succeeds.
        if (e_->unalignedInits > 0) {
            --e_->unalignedInits;
            unaligned_ = true;
            return AUDCLNT_E_BUFFER_SIZE_NOT_ALIGNED;
        }
        format_ = f;
        initialised_ = true;
        return kOk;
    }
    HRESULT GetBufferSize(uint32_t* frames) override
    {
        // After an alignment failure the size can be read although the client is not initialised;
        // this is how the caller learns the aligned size for its next attempt.
        if (unaligned_ && !initialised_) {
            *frames = e_->alignedFrames;
            return kOk;
        }
        if (!initialised_)
            return AUDCLNT_E_NOT_INITIALIZED;
        *frames = l_->bufferFrames;
        return kOk;
    }
    HRESULT GetCurrentPadding(uint32_t* frames) override
    {
        // The render padding is a fixed value set by the test; it does not follow what is written
        // or played.
        std::lock_guard<std::mutex> lock(l_->mutex);
        *frames = capture_ ? 0 : l_->renderPadding;
        return kOk;
    }
    HRESULT SetEventHandle(AudioEvent* event) override
    {
        std::lock_guard<std::mutex> lock(l_->mutex);
        event_ = event;
        l_->event = event;
        // Packets pushed before the handle was set had no event to signal, so a waiting reader is
        // woken for them here.
        if (!l_->packets.empty())
            event->Set();
        return kOk;
    }
    HRESULT Start() override { return kOk; }
    HRESULT Stop() override { return kOk; }
    HRESULT Reset() override { return kOk; }
    HRESULT GetCaptureService(std::unique_ptr<AudioCaptureClient>* s) override
    {
        if (!initialised_ || !capture_)
            return AUDCLNT_E_NOT_INITIALIZED;
        *s = std::make_unique<Capture>(l_);
        return kOk;
    }
    HRESULT GetRenderService(std::unique_ptr<AudioRenderClient>* s) override
    {
        // Asking a capture client for the render service gives the same error as asking too early.
        // The block size comes from the format Initialize accepted.
        if (!initialised_ || capture_)
            return AUDCLNT_E_NOT_INITIALIZED;
        *s = std::make_unique<Render>(l_, format_.Format.nBlockAlign);
        return kOk;
    }

private:
    FakeLayer* l_;
    FakeLayerEndpoint* e_;
    bool capture_;
    int serial_;
    bool initialised_ = false, unaligned_ = false;
    WAVEFORMATEXTENSIBLE format_{};
    AudioEvent* event_ = nullptr;
};

class FakeEndpointObject : public Endpoint {
public:
    FakeEndpointObject(FakeLayer* l, FakeLayerEndpoint* e, bool capture)
        : l_(l), e_(e), capture_(capture)
    {}
    HRESULT GetFriendlyName(std::string* name) override
    {
        *name = e_->name;
        return kOk;
    }
    HRESULT Activate(std::unique_ptr<AudioClient>* client) override
    {
        // A refused activation uses up no serial number; the first successful one gets 1.
        if (e_->activateFails)
            return kFail;
        *client = std::make_unique<Client>(l_, e_, capture_, ++l_->activations);
        return kOk;
    }

private:
    FakeLayer* l_;
    FakeLayerEndpoint* e_;
    bool capture_;
};

class Collection : public EndpointCollection {
public:
    Collection(FakeLayer* l, bool capture) : l_(l), capture_(capture) {}
    std::vector<FakeLayerEndpoint>& List() { return capture_ ? l_->capture : l_->render; }
    HRESULT GetCount(uint32_t* n) override
    {
        *n = static_cast<uint32_t>(List().size());
        return kOk;
    }
    HRESULT Item(uint32_t i, std::unique_ptr<Endpoint>* e) override
    {
        // The endpoint points into the test's own vector, so that list must not grow or shrink
        // while endpoints or clients made from it are in use.
        if (i >= List().size())
            return kNotFound;
        *e = std::make_unique<FakeEndpointObject>(l_, &List()[i], capture_);
        return kOk;
    }

private:
    FakeLayer* l_;
    bool capture_;
};

class Enumerator : public DeviceEnumerator {
public:
    explicit Enumerator(FakeLayer* l) : l_(l) {}
    HRESULT EnumAudioEndpoints(DataFlow flow, std::unique_ptr<EndpointCollection>* c) override
    {
        *c = std::make_unique<Collection>(l_, flow == DataFlow::kCapture);
        return kOk;
    }
    HRESULT GetDefaultAudioEndpoint(DataFlow flow, std::unique_ptr<Endpoint>* e) override
    {
        const bool capture = flow == DataFlow::kCapture;
        // Only the name is filled in, whether or not the endpoint lists hold such a device; mix
        // format, periods and scripted answers stay at their defaults. The record lives in the
        // enumerator, so the endpoint must not be used after it is gone.
        defaultRecord_[capture ? 1 : 0].name = capture ? l_->defaultCapture : l_->defaultRender;
        *e = std::make_unique<FakeEndpointObject>(l_, &defaultRecord_[capture ? 1 : 0], capture);
        return kOk;
    }

private:
    FakeLayer* l_;
    FakeLayerEndpoint defaultRecord_[2];
};

}  // namespace

std::unique_ptr<DeviceEnumerator> FakeLayer::MakeEnumerator()
{
    return std::make_unique<Enumerator>(this);
}
