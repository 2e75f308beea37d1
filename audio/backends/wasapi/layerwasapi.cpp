/*
 * Runs a capture and a render stream as one duplex loop against the host's hand-over functions.
 * getDeviceInfo must fill the device lists and SetFormats must supply the formats before
 * InitDevices can open both clients; StartWasapi then launches the thread. That thread waits on
 * the capture event, hands the captured packets to the host and renders about as many frames as it
 * captured, so capture paces both directions. The thread reports trouble through the atomic
 * threadError, which takeThreadError turns into errorText for the caller's side.
 */
#include "layerwasapi.h"

#include <algorithm>
#include <cstring>
#include <pthread.h>
#include <sched.h>

#include "backends/audiobackend.h"

using namespace coreaudio;

namespace {

const char kSystemDefault[] = "System default";
constexpr int64_t kMaxLatencyMs = 1000;

// The highest real-time priority the system grants; a refusal leaves the thread as it is.
void RaiseThreadPriority()
{
    sched_param p{};
    p.sched_priority = sched_get_priority_max(SCHED_FIFO);
    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &p) == 0)
        return;
    // The system may refuse the top priority yet grant a low one, so the lowest SCHED_FIFO
    // priority is tried before giving up. Even that one runs ahead of normal threads.
    p.sched_priority = sched_get_priority_min(SCHED_FIFO);
    (void)pthread_setschedparam(pthread_self(), SCHED_FIFO, &p);
}

// Builds an extensible PCM record whose block and byte rates follow from the container size, not
// from the valid bits. Two channels at 48000 Hz with 24 valid bits in a 32-bit container give
// nBlockAlign 2 * 32 / 8 = 8 and nAvgBytesPerSec 8 * 48000 = 384000.
void FillExtensible(WAVEFORMATEXTENSIBLE* w, int channels, int rate, int container, int valid)
{
    *w = WAVEFORMATEXTENSIBLE{};
    w->Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    w->Format.nChannels = static_cast<uint16_t>(channels);
    w->Format.nSamplesPerSec = static_cast<uint32_t>(rate);
    w->Format.wBitsPerSample = static_cast<uint16_t>(container);
    w->Format.nBlockAlign = static_cast<uint16_t>(channels * container / 8);
    w->Format.nAvgBytesPerSec =
        static_cast<uint32_t>(w->Format.nBlockAlign) * w->Format.nSamplesPerSec;
    w->Format.cbSize = 22;
    w->wValidBitsPerSample = static_cast<uint16_t>(valid);
    w->dwChannelMask = LayerWasapi::ChannelMask(channels);
    w->SubFormat = KSDATAFORMAT_SUBTYPE_PCM;
}

// Going through memcpy and a local value keeps the copy valid at any address, as samples in a byte
// buffer need not be aligned. Sizes other than 2 and 4, such as packed 24-bit samples, are copied
// byte by byte.
inline void CopySample(uint8_t* to, const uint8_t* from, int sampleBytes)
{
    if (sampleBytes == 4) {
        uint32_t v;
        std::memcpy(&v, from, 4);
        std::memcpy(to, &v, 4);
    } else if (sampleBytes == 2) {
        uint16_t v;
        std::memcpy(&v, from, 2);
        std::memcpy(to, &v, 2);
    } else {
        for (int b = 0; b < sampleBytes; ++b)
            to[b] = from[b];
    }
}

}  // namespace

// Both scratch buffers get their full size here, and the thread later splits its work into parts
// that fit them, so it never has to grow them. The finished signal is emitted on the stream
// thread, so Qt queues takeThreadError to the thread this object lives in.
LayerWasapi::LayerWasapi(std::unique_ptr<DeviceEnumerator> e)
    : enumerator(std::move(e)), captureScratch(kScratchBytes), renderScratch(kScratchBytes)
{
    // Before any receiver of CLiveLib: the text exists when its slot runs.
    connect(this, &Wasapi::finished, this, &LayerWasapi::takeThreadError);
    if (enumerator == nullptr)
        errorText = QStringLiteral("Wasapi::Wasapi: Unable to instantiate device enumerator");
}

LayerWasapi::~LayerWasapi()
{
    // The thread uses the clients, the services and the scratch buffers, so it has to be joined
    // before any of them goes away.
    stopThread();
    releaseClients();
    renderCollection.reset();
    captureCollection.reset();
    enumerator.reset();
}

// Gives the mask for a channel count: mono has a value of its own, and other counts up to 31 set
// that many low bits, so 6 channels give (1 << 6) - 1 = 63. Zero or a negative count gives an
// empty mask.
uint32_t LayerWasapi::ChannelMask(int channels)
{
    if (channels == 1)
        return 4;
    if (channels == 2)
        return 3;
    if (channels <= 0)
        return 0;
    // Shifting a 32-bit value by 32 or more is undefined, so these counts must leave before the
    // shift below.
    if (channels >= 32)
        return 0x80000000u;
    return (1u << static_cast<unsigned>(channels)) - 1u;
}

void LayerWasapi::AppendDevice(QList<WasapiDevice>* list, const WasapiDevice& device)
{
    list->append(device);
}

// The first call that fails ends the enumeration with its message in errorText, and devices
// appended before it stay in the lists. A missing default endpoint in either direction counts as
// such a failure. The two collections are kept as members because initDevice fetches its endpoint
// from them again.
void LayerWasapi::getDeviceInfo()
{
    errorText.clear();
    if (enumerator == nullptr) {
        errorText = QStringLiteral("Wasapi::Wasapi: Unable to instantiate device enumerator");
        return;
    }
    uint32_t captureCount = 0, renderCount = 0;
    // The capture and render collections and their counts
    if (Failed(enumerator->EnumAudioEndpoints(DataFlow::kCapture, &captureCollection)) ||
        captureCollection == nullptr) {
        errorText =
            QStringLiteral("Wasapi::getDeviceInfo: Unable to retrieve capture device collection.");
        return;
    }
    if (Failed(captureCollection->GetCount(&captureCount))) {
        errorText =
            QStringLiteral("Wasapi::getDeviceInfo: Unable to retrieve capture device count.");
        return;
    }
    if (Failed(enumerator->EnumAudioEndpoints(DataFlow::kRender, &renderCollection)) ||
        renderCollection == nullptr) {
        errorText =
            QStringLiteral("Wasapi::getDeviceInfo: Unable to retrieve render device collection.");
        return;
    }
    if (Failed(renderCollection->GetCount(&renderCount))) {
        errorText =
            QStringLiteral("Wasapi::getDeviceInfo: Unable to retrieve render device count.");
        return;
    }
    // The default devices' names
    std::unique_ptr<Endpoint> defCapture, defRender;
    if (Failed(enumerator->GetDefaultAudioEndpoint(DataFlow::kCapture, &defCapture)) ||
        defCapture == nullptr) {
        errorText = QStringLiteral(
            "Wasapi::getDeviceInfo: Unable to retrieve default capture device handle.");
        return;
    }
    if (Failed(enumerator->GetDefaultAudioEndpoint(DataFlow::kRender, &defRender)) ||
        defRender == nullptr) {
        errorText = QStringLiteral(
            "Wasapi::getDeviceInfo: Unable to retrieve default render device handle.");
        return;
    }
    std::string defCaptureName, defRenderName;
    if (Failed(defCapture->GetFriendlyName(&defCaptureName)) ||
        Failed(defRender->GetFriendlyName(&defRenderName))) {
        errorText =
            QStringLiteral("Wasapi::getDeviceInfo: Unable to retrieve default device property: "
                           "PKEY_Device_FriendlyName.");
        return;
    }
    // Render endpoints, then capture endpoints.
    for (int pass = 0; pass < 2; ++pass) {
        const bool capture = pass == 1;
        EndpointCollection* collection = capture ? captureCollection.get() : renderCollection.get();
        const uint32_t count = capture ? captureCount : renderCount;
        for (uint32_t i = 0; i < count; ++i) {
            std::unique_ptr<Endpoint> endpoint;
            if (Failed(collection->Item(i, &endpoint)) || endpoint == nullptr) {
                errorText = capture ? QStringLiteral("Wasapi::getDeviceInfo: Unable to retrieve "
                                                     "capture device handle.")
                                    : QStringLiteral("Wasapi::getDeviceInfo: Unable to retrieve "
                                                     "render device handle.");
                return;
            }
            std::string name;
            if (Failed(endpoint->GetFriendlyName(&name))) {
                errorText =
                    QStringLiteral("Wasapi::getDeviceInfo: Unable to retrieve device property: "
                                   "PKEY_Device_FriendlyName.");
                return;
            }
            WasapiDevice d;
            // This is the position inside the collection, not inside the device list. initDevice
            // passes it back to Item, so it is meaningful only together with the collection it was
            // read from.
            d.index = static_cast<int>(i);
            d.name = QString::fromStdString(name);
            // Defaults are recognised by their friendly name, so two endpoints with the same name
            // would both be marked. initDevice then takes the first one in the list.
            if (capture)
                d.isDefaultCapture = name == defCaptureName;
            else
                d.isDefaultRender = name == defRenderName;
            std::unique_ptr<AudioClient> client;
            if (Failed(endpoint->Activate(&client)) || client == nullptr) {
                errorText = QStringLiteral(
                    "Wasapi::getDeviceInfo: Unable to retrieve device audio client.");
                return;
            }
            if (Failed(client->GetMixFormat(&d.mixFormat))) {
                errorText =
                    QStringLiteral("Wasapi::getDeviceInfo: Unable to retrieve device mix format.");
                return;
            }
            // The client is used only for these questions and is released at the end of the turn;
            // initDevice activates a new one for streaming.
            probeExclusiveFormats(client.get(), &d.exclusiveFormat);
            d.mixChannels = d.mixFormat.Format.nChannels;
            d.mixRate = static_cast<int>(d.mixFormat.Format.nSamplesPerSec);
            d.exclusiveRate = static_cast<int>(d.exclusiveFormat.Format.nSamplesPerSec);
            d.probed = 1;
            AppendDevice(capture ? &captureDevices : &renderDevices, d);
        }
    }
}

// Walks the candidates from the largest channel count down, then by rate, then by sample size, and
// stops at the first one the device takes. Channels therefore weigh more than rate: a device that
// takes 8 channels at 48000 Hz and 2 channels at 192000 Hz is recorded with 8 at 48000. When
// nothing is accepted, the record still holds the last candidate: 1 channel, 16000 Hz, 8 bits.
void LayerWasapi::probeExclusiveFormats(AudioClient* client, WAVEFORMATEXTENSIBLE* exclusiveFormat)
{
    static const int kChannels[] = {64, 48, 32, 24, 16, 8, 6, 4, 2, 1};
    static const int kRates[] = {192000, 96000, 48000, 44100, 32000, 22500, 16000};
    static const int kSizes[][2] = {{32, 32}, {32, 24}, {24, 24}, {16, 16}, {8, 8}};
    for (int channels : kChannels) {
        for (int rate : kRates) {
            for (const auto& size : kSizes) {
                // The candidate is written straight into the caller's record, so an accepted one
                // needs no copy before the return.
                FillExtensible(exclusiveFormat, channels, rate, size[0], size[1]);
                WAVEFORMATEXTENSIBLE closest{};
                bool hasClosest = false;
                const HRESULT hr = client->IsFormatSupported(
                    ShareMode::kExclusive, *exclusiveFormat, &closest, &hasClosest);
                if (hasClosest) {
                    *exclusiveFormat = closest;
                    return;
                }
                if (hr == kOk)
                    return;
            }
        }
    }
}

// Changes both arguments: audio receives rate, sample size and type, and wave may lose its float
// marking. initDevice passes the same record on to Initialize, which is how the change reaches the
// stream. An extensible record with a sub-format other than PCM or float is refused before either
// argument is touched.
bool LayerWasapi::waveFormatToAudioFormat(WAVEFORMATEXTENSIBLE* wave, QAudioFormat* audio)
{
    if (wave == nullptr || audio == nullptr)
        return false;
    const bool extensible = IsExtensible(wave->Format);
    if (extensible && !SameGuid(wave->SubFormat, KSDATAFORMAT_SUBTYPE_PCM) &&
        !SameGuid(wave->SubFormat, KSDATAFORMAT_SUBTYPE_IEEE_FLOAT))
        return false;
    audio->setByteOrder(QAudioFormat::LittleEndian);
    audio->setCodec(QStringLiteral("audio/pcm"));
    audio->setSampleRate(static_cast<int>(wave->Format.nSamplesPerSec));
    audio->setSampleType(QAudioFormat::SignedInt);
    // For an extensible record this is the number of valid bits, so 24 bits in a 32-bit container
    // are reported as 24.
    audio->setSampleSize(extensible ? wave->wValidBitsPerSample : wave->Format.wBitsPerSample);
    // A float format becomes integer PCM of the same size: the layer then delivers integers.
    if (wave->Format.wFormatTag == WAVE_FORMAT_IEEE_FLOAT)
        wave->Format.wFormatTag = WAVE_FORMAT_PCM;
    if (extensible && SameGuid(wave->SubFormat, KSDATAFORMAT_SUBTYPE_IEEE_FLOAT))
        wave->SubFormat = KSDATAFORMAT_SUBTYPE_PCM;
    return true;
}

// Translates the host's format into a wave record and refuses what the record cannot carry here:
// float samples, big-endian order, other codecs and empty values. The unsigned sample type is not
// taken literally. It is the mark initDevice sets to ask for a 32-bit container, and it is
// replaced by the signed type before the return.
bool LayerWasapi::audioFormatToWaveFormat(QAudioFormat* audio, WAVEFORMATEXTENSIBLE* wave)
{
    if (audio == nullptr || wave == nullptr || !audio->isValid() ||
        audio->codec() != QLatin1String("audio/pcm") || audio->sampleRate() < 1 ||
        audio->channelCount() < 1 || audio->sampleSize() < 1 ||
        audio->byteOrder() != QAudioFormat::LittleEndian ||
        audio->sampleType() == QAudioFormat::Float)
        return false;
    // The record's fields are 16 bits wide.
    if (audio->channelCount() > 0xFFFF || audio->sampleSize() > 0xFFFF / 8)
        return false;
    // Must be read before the branch below overwrites the sample size. A marked 24-bit format
    // yields valid = 24 and container = 32, while audio itself leaves as 32-bit signed, the size
    // the samples really occupy in the buffers.
    const int valid = audio->sampleSize();
    int container = valid;
    if (audio->sampleType() == QAudioFormat::UnSignedInt) {
        // The mark of 24 valid bits in a 32-bit container.
        container = 32;
        audio->setSampleSize(32);
        audio->setSampleType(QAudioFormat::SignedInt);
    }
    FillExtensible(wave, audio->channelCount(), audio->sampleRate(), container, valid);
    return true;
}

// Turns the wanted latency in milliseconds into a period in units of 100 ns, 10000 to the
// millisecond. Zero or less selects the device's default, a value below the device's minimum
// selects that minimum, and larger values are capped at one second. With a minimum of 30000, a
// latency of 2 gives 30000 and a latency of 10 gives 100000 before the rounding to frames.
int64_t
LayerWasapi::StreamPeriod(int latency, int64_t defaultPeriod, int64_t minimumPeriod, int rate)
{
    int64_t d;
    if (latency <= 0)
        d = defaultPeriod;
    else if (latency < minimumPeriod / 10000)
        d = minimumPeriod;
    else
        d = std::min<int64_t>(latency, kMaxLatencyMs) * 10000;
    // Without a rate there is no frame count to round to, and the division at the end would be by
    // zero.
    if (rate <= 0)
        return d;
    // m is the frame count times 1000, so rounding it up to a multiple of 1000 gives whole frames.
    // At 22500 Hz and 3 ms, m is 67500 and becomes 68000, which is 68 frames, and the result is
    // 68000 * 10000 / 22500 = 30222.
    int64_t m = static_cast<int64_t>(rate) * (d / 10000);
    if (m % 1000 != 0)
        m += 1000 - m % 1000;
    return m * 10000 / rate;
}

// Keeps the pointers, not copies, so both formats have to outlive their use here. initDevice
// writes the rate, sample size and sample type it settled on back into them, and StartWasapi reads
// their channel counts.
void LayerWasapi::SetFormats(QAudioFormat* input, QAudioFormat* output)
{
    inputFormat = input;
    outputFormat = output;
}

// These maps are only the wish. StartWasapi copies them for the thread, so a change made while
// streaming takes effect at the next start.
void LayerWasapi::SetChannelMap(const QVector<int>& input, const QVector<int>& output)
{
    inputMap = input;
    outputMap = output;
}

bool LayerWasapi::isRunning() const
{
    // Tells whether the loop is still going. A thread that ended by itself gives false here
    // although it has yet to be joined.
    return threadAlive.load(std::memory_order_acquire);
}

// Opens capture first and render only if that worked. Whatever an earlier call left is stopped and
// released beforehand, including a thread that ended by itself but is still joinable.
bool LayerWasapi::InitDevices(const QString& inputName,
                              const QString& outputName,
                              int latency,
                              bool exclusive)
{
    if (thread.joinable())
        stopThread();
    if (captureClient != nullptr || renderClient != nullptr)
        releaseClients();
    // Cleared only after the stop above, which may itself write an error; StartWasapi refuses to
    // run while any text is left.
    errorText.clear();
    latencyMs = latency;
    captureExclusive = exclusive;
    renderExclusive = exclusive;
    return initCaptureDevice(inputName) && initRenderDevice(outputName);
}

bool LayerWasapi::initCaptureDevice(const QString& name)
{
    return initDevice(true, name);
}

bool LayerWasapi::initRenderDevice(const QString& name)
{
    return initDevice(false, name);
}

// Opens one direction from device choice to a stream that is ready to start. The references below
// select the members of that direction, so both directions share the same steps. A failure leaves
// the members as far as they got, and releaseClients clears them later.
bool LayerWasapi::initDevice(bool capture, const QString& name)
{
    const QString op = capture ? QStringLiteral("Wasapi::initCaptureDevice")
                               : QStringLiteral("Wasapi::initRenderDevice");
    QList<WasapiDevice>& list = capture ? captureDevices : renderDevices;
    EndpointCollection* collection = capture ? captureCollection.get() : renderCollection.get();
    QAudioFormat* format = capture ? inputFormat : outputFormat;
    WAVEFORMATEXTENSIBLE& wave = capture ? captureWaveFormat : renderWaveFormat;
    const bool exclusive = capture ? captureExclusive : renderExclusive;
    const ShareMode mode = exclusive ? ShareMode::kExclusive : ShareMode::kShared;
    std::unique_ptr<AudioClient>& client = capture ? captureClient : renderClient;

    // The device of that name, or the default one
    const WasapiDevice* device = nullptr;
    if (name != QLatin1String(kSystemDefault)) {
        for (const WasapiDevice& d : list) {
            if (d.name == name) {
                device = &d;
                break;
            }
        }
    }
    // A name that is not in the list ends up here too, not only the system default, so a device
    // that was unplugged is replaced by the default one. The error below needs a list without any
    // default.
    if (device == nullptr) {
        for (const WasapiDevice& d : list) {
            if (capture ? d.isDefaultCapture : d.isDefaultRender) {
                device = &d;
                break;
            }
        }
    }
    if (device == nullptr) {
        errorText = op + QStringLiteral(": Unable to find device: ") + name;
        return false;
    }
    // Its audio client
    std::unique_ptr<Endpoint> endpoint;
    if (collection == nullptr ||
        Failed(collection->Item(static_cast<uint32_t>(device->index), &endpoint)) ||
        endpoint == nullptr) {
        errorText = op + (capture ? QStringLiteral(": Unable to retrieve capture device handle.")
                                  : QStringLiteral(": Unable to retrieve render device handle."));
        return false;
    }
    if (Failed(endpoint->Activate(&client)) || client == nullptr) {
        client.reset();
        errorText = op + QStringLiteral(": Unable to retrieve device audio client.");
        return false;
    }
    if (format == nullptr) {
        errorText = op + QStringLiteral(": Format unsupported");
        return false;
    }
    // The format within what the device offers: the exclusive format bounds rate and sample
    // size; shared mode takes the mix rate.
    if (exclusive) {
        // Only ever lowers the request: with an exclusive format of 96000 Hz, a wish for 192000
        // becomes 96000 and a wish for 44100 stays. The sample size is treated the same way,
        // measured in valid bits.
        if (static_cast<int>(device->exclusiveFormat.Format.nSamplesPerSec) < format->sampleRate())
            format->setSampleRate(static_cast<int>(device->exclusiveFormat.Format.nSamplesPerSec));
        if (ValidBits(device->exclusiveFormat) < format->sampleSize())
            format->setSampleSize(ValidBits(device->exclusiveFormat));
    } else {
        format->setSampleRate(static_cast<int>(device->mixFormat.Format.nSamplesPerSec));
    }
    // Sets the mark that audioFormatToWaveFormat reads as 24 valid bits in a 32-bit container. The
    // container found by the exclusive probe decides this in shared mode as well.
    if (format->sampleSize() == 24 && device->exclusiveFormat.Format.wBitsPerSample == 32)
        format->setSampleType(QAudioFormat::UnSignedInt);
    if (!audioFormatToWaveFormat(format, &wave)) {
        errorText = op + QStringLiteral(": Format unsupported");
        return false;
    }
    // The closest format the device offers replaces the asked one.
    WAVEFORMATEXTENSIBLE closest{};
    bool hasClosest = false;
    // kFalse is positive and so does not count as failed; such an answer comes with a closest
    // format, which hasClosest reports.
    HRESULT hr = client->IsFormatSupported(mode, wave, &closest, &hasClosest);
    if (Failed(hr)) {
        errorText = capture ? op + QStringLiteral(": Format unsupported (%1)").arg(hr)
                            : op + QStringLiteral(": Format unsupported");
        return false;
    }
    if (hasClosest) {
        wave = closest;
        if (!waveFormatToAudioFormat(&wave, format)) {
            errorText = op + QStringLiteral(": Format unsupported");
            return false;
        }
    }
    int64_t defaultPeriod = 0, minimumPeriod = 0;
    if (Failed(client->GetDevicePeriod(&defaultPeriod, &minimumPeriod))) {
        errorText = QStringLiteral("Wasapi::GetDevicePeriod: unable to get timing");
        return false;
    }
    // The stream's period from the wanted latency
    const int rate = static_cast<int>(wave.Format.nSamplesPerSec);
    int64_t d = StreamPeriod(latencyMs, defaultPeriod, minimumPeriod, rate);
    // Capture is event-driven; render follows it.
    const uint32_t flags = capture ? AUDCLNT_STREAMFLAGS_EVENTCALLBACK : 0;
    // Only exclusive mode passes a period of its own, equal to the buffer duration; shared mode
    // passes 0.
    hr = client->Initialize(mode, flags, d, exclusive ? d : 0, wave);
    // Only the low 16 bits are compared, and they match those of
    // AUDCLNT_E_BUFFER_SIZE_NOT_ALIGNED. The client then reports the aligned buffer size in
    // frames, which is turned back into a duration: 448 frames at 44100 Hz give 448 * 10000000 /
    // 44100 = 101587.
    if (Failed(hr) && (static_cast<uint32_t>(hr) & 0xFFFFu) == 0x0019u) {
        // One retry with the aligned duration, on a freshly activated client.
        uint32_t frames = 0;
        client->GetBufferSize(&frames);
        if (rate > 0)
            d = static_cast<int64_t>(frames) * 10000000 / rate;
        // The old client is released before the new one is activated, so the two never hold the
        // device together. The frame count had to be read from it before this point.
        client.reset();
        ++alignmentRetries;
        if (Failed(endpoint->Activate(&client)) || client == nullptr) {
            client.reset();
            errorText = op + QStringLiteral(": Unable to retrieve device audio client.");
            return false;
        }
        hr = client->Initialize(mode, flags, d, exclusive ? d : 0, wave);
    }
    if (Failed(hr)) {
        errorText =
            capture ? QStringLiteral(
                          "Wasapi::captureAudioClient: Could not initialize audio capture client.")
                    : op + QStringLiteral(": Could not initialize audio render client.");
        return false;
    }
    (capture ? capturePeriod : renderPeriod) = d;
    // The capture or render service, its buffer size, and the capture event
    if (capture) {
        if (Failed(client->GetCaptureService(&captureService)) || captureService == nullptr) {
            errorText = op + QStringLiteral(":Could not acquire capture service.");
            return false;
        }
        if (Failed(client->GetBufferSize(&captureBufferFrames))) {
            errorText = op + QStringLiteral(": Unable to get capture buffer size.");
            return false;
        }
        // The client gets this event as a raw pointer, so the event has to live at least as long
        // as the client; releaseClients keeps to that order.
        captureEvent = std::make_unique<AudioEvent>();
        if (!captureEvent->valid() || Failed(client->SetEventHandle(captureEvent.get()))) {
            errorText = op + QStringLiteral(": Could not set capture event handle.");
            return false;
        }
        if (Failed(client->Reset())) {
            errorText = op + QStringLiteral(": Unable to reset capture stream.");
            return false;
        }
    } else {
        if (Failed(client->GetRenderService(&renderService)) || renderService == nullptr) {
            errorText = op + QStringLiteral(":Could not acquire render service.");
            return false;
        }
        if (Failed(client->GetBufferSize(&renderBufferFrames))) {
            errorText = op + QStringLiteral(": Unable to get render buffer size.");
            return false;
        }
        if (Failed(client->Reset())) {
            errorText = op + QStringLiteral(": Unable to reset render stream.");
            return false;
        }
    }
    return errorText.isEmpty();
}

// Starts both streams and then the thread. It needs a successful InitDevices, and it returns true
// without doing anything when a thread object already exists.
bool LayerWasapi::StartWasapi()
{
    // An earlier failure stands.
    if (!errorText.isEmpty())
        return false;
    if (captureClient == nullptr || renderClient == nullptr || captureService == nullptr ||
        renderService == nullptr) {
        errorText = QStringLiteral("Wasapi::StartWasapi: Wasapi not initialised");
        return false;
    }
    // Also true for a thread that has ended but was not joined. Assigning a new std::thread over a
    // joinable one would terminate the program, so stopThread has to come first.
    if (thread.joinable())
        return true;
    if (Failed(captureClient->Start())) {
        errorText = QStringLiteral("Wasapi::initCaptureDevice: Unable to start capture stream.");
        return false;
    }
    // One buffer of silence first.
    uint32_t padding = 0;
    // Gives the device something to play until the first captured packet leads to a render step. A
    // failure in here is passed over, as the stream can start without the silence.
    if (!Failed(renderClient->GetCurrentPadding(&padding)) && padding == 0 &&
        renderBufferFrames > 0) {
        uint8_t* data = nullptr;
        if (!Failed(renderService->GetBuffer(renderBufferFrames, &data)) && data != nullptr) {
            std::memset(data,
                        0,
                        static_cast<size_t>(renderBufferFrames) *
                            renderWaveFormat.Format.nBlockAlign);
            renderService->ReleaseBuffer(renderBufferFrames, 0);
        }
    }
    if (Failed(renderClient->Start())) {
        // Capture is already running at this point and is stopped again, so a failed start leaves
        // neither stream going.
        captureClient->Stop();
        errorText = QStringLiteral("Wasapi::initRenderDevice: Unable to start render stream.");
        return false;
    }
    // The thread's snapshots: the chosen channels (the stream's own when none are chosen).
    auto snapshot = [](const QVector<int>& map, const QAudioFormat* f, std::vector<int>* out) {
        // The thread works on these copies, so SetChannelMap cannot disturb it. At most 8 entries
        // are kept: 12 chosen channels become the first 8, an empty map on a 6-channel stream
        // becomes 0 to 5, and without a format it becomes 0 and 1.
        out->assign(map.begin(), map.end());
        if (out->size() > 8)
            out->resize(8);
        if (out->empty()) {
            const int n = f != nullptr ? std::clamp(f->channelCount(), 1, 8) : 2;
            for (int i = 0; i < n; ++i)
                out->push_back(i);
        }
    };
    snapshot(inputMap, inputFormat, &threadInputMap);
    snapshot(outputMap, outputFormat, &threadOutputMap);
    threadInputRate = static_cast<int>(captureWaveFormat.Format.nSamplesPerSec);
    threadError.store(kNoError, std::memory_order_relaxed);
    // Both flags are set before the thread exists. Otherwise its loop could find running still
    // false and end at once, and isRunning could deny a start that has just succeeded.
    running.store(true, std::memory_order_release);
    threadAlive.store(true, std::memory_order_release);
    thread = std::thread([this] {
        pthread_setname_np(pthread_self(), "wasapiLayer");
        RaiseThreadPriority();
        run();
    });
    return true;
}

// Ends the thread, then stops both streams and collects the thread's last error. It does nothing
// when there is neither a capture service nor a thread, so calling it again after a release is
// harmless.
void LayerWasapi::stopThread()
{
    if (captureService == nullptr && !thread.joinable())
        return;
    running.store(false, std::memory_order_release);
    // Comes after the store to running, so the woken thread finds the flag already cleared.
    // Without the wake, the join below could last as long as the thread's whole capture wait.
    if (captureEvent != nullptr)
        captureEvent->Wake();
    if (thread.joinable())
        thread.join();
    // The thread may itself stop and restart this client, so the call waits until the thread has
    // been joined.
    if (captureClient != nullptr && Failed(captureClient->Stop()))
        errorText = QStringLiteral("Wasapi::stopThread: Unable to stop capture stream.");
    if (renderClient != nullptr && Failed(renderClient->Stop()))
        errorText = QStringLiteral("Wasapi::stopThread: Unable to stop render stream.");
    takeThreadError();
}

// Releases the services before the clients they were obtained from, and the event after the client
// that holds a pointer to it.
void LayerWasapi::releaseClients()
{
    if (thread.joinable())
        stopThread();
    captureService.reset();
    renderService.reset();
    captureClient.reset();
    renderClient.reset();
    captureEvent.reset();
}

// The frame count is stored first and published by the release store of the error, so the acquire
// in takeThreadError sees the matching count. A later error replaces an earlier one that was not
// yet collected.
void LayerWasapi::setThreadError(ThreadError e, uint32_t frames)
{
    threadErrorFrames.store(frames, std::memory_order_relaxed);
    threadError.store(e, std::memory_order_release);
}

void LayerWasapi::takeThreadError()
{
    // Taking the error and clearing it in one step means that it is reported once. If none is
    // waiting, errorText keeps what it had, while lostDevice becomes kNoLoss.
    const int e = threadError.exchange(kNoError, std::memory_order_acquire);
    const QString frames = QString::number(threadErrorFrames.load(std::memory_order_relaxed));
    // A thread that ended on a failing buffer call lost its device; an underrun alone loses
    // nothing.
    lostDevice = e == kCaptureGetBuffer || e == kCaptureRelease || e == kCaptureLost ? kCaptureLoss
                 : e == kRenderGetBuffer || e == kRenderRelease                      ? kRenderLoss
                                                                                     : kNoLoss;
    switch (e) {
    case kCaptureGetBuffer:
        errorText = QStringLiteral("Wasapi::run: Capture GetBuffer Error ") + frames;
        break;
    case kCaptureUnderrun:
        errorText = QStringLiteral("Wasapi::run: Capture Buffer handling UnderrunError");
        break;
    case kCaptureRelease:
        errorText = QStringLiteral("Wasapi::run: Capture Could not release buffer");
        break;
    case kRenderGetBuffer:
        errorText = QStringLiteral("Wasapi::run: Render GetBuffer Error ") + frames;
        break;
    case kRenderUnderrun:
        errorText = QStringLiteral("Wasapi::run: Render Buffer handling UnderrunError");
        break;
    case kRenderRelease:
        errorText = QStringLiteral("Wasapi::run: Render Could not release buffer");
        break;
    case kCaptureLost: errorText = QStringLiteral("Wasapi::run: Capture device lost"); break;
    default: break;
    }
}

// Copies the mapped channels of each interleaved frame into a tightly packed output and returns
// the bytes written, frames * k * sampleBytes. With 4 channels of 2 bytes and the map {2, 7}, each
// frame gives the 2 bytes at offset 4 followed by 2 zero bytes. An entry outside the stream
// becomes silence, so the host still gets k channels per frame. The output must have room for all
// of it.
int LayerWasapi::SelectChannels(const uint8_t* in,
                                int frames,
                                int channels,
                                int sampleBytes,
                                const int* map,
                                int k,
                                uint8_t* out)
{
    const int inFrame = channels * sampleBytes;
    uint8_t* o = out;
    for (int f = 0; f < frames; ++f) {
        const uint8_t* frame = in + static_cast<size_t>(f) * inFrame;
        for (int i = 0; i < k; ++i) {
            const int c = map[i];
            if (c >= 0 && c < channels)
                CopySample(o, frame + c * sampleBytes, sampleBytes);
            else
                std::memset(o, 0, static_cast<size_t>(sampleBytes));
            o += sampleBytes;
        }
    }
    return static_cast<int>(o - out);
}

// The reverse of SelectChannels: takes k packed samples per frame and puts each in its mapped
// channel. Channels the map does not name are left untouched and so rely on the buffer being
// handed out zero-filled. If two entries name the same channel, the later one stays.
void LayerWasapi::SpreadChannels(const uint8_t* in,
                                 int frames,
                                 int channels,
                                 int sampleBytes,
                                 const int* map,
                                 int k,
                                 uint8_t* out)
{
    const int outFrame = channels * sampleBytes;
    const uint8_t* p = in;
    for (int f = 0; f < frames; ++f) {
        uint8_t* frame = out + static_cast<size_t>(f) * outFrame;
        for (int i = 0; i < k; ++i) {
            const int c = map[i];
            if (c >= 0 && c < channels)
                CopySample(frame + c * sampleBytes, p, sampleBytes);
            // Moves on even when the entry was out of range, otherwise every following sample
            // would land in the wrong channel.
            p += sampleBytes;
        }
    }
}

namespace {
// Asks the host until `bytes` are filled or it gives nothing; zero-fills the rest. Whether the
// request was filled.
bool FillFromHost(uint8_t* data, int bytes)
{
    int got = 0;
    while (got < bytes) {
        const int n = AudioHandoverOutput(reinterpret_cast<char*>(data) + got, bytes - got);
        if (n <= 0)
            break;
        // Capped so that an answer larger than the request can neither push got past bytes nor
        // make the remainder negative.
        got += std::min(n, bytes - got);
    }
    if (got < bytes)
        std::memset(data + got, 0, static_cast<size_t>(bytes - got));
    return got == bytes;
}
}  // namespace

// One render step of `frames` frames; 0 when it went well, else the error that ends the thread.
int LayerWasapi::renderRound(uint32_t frames)
{
    // When the fill level cannot be read, the buffer is taken as full. The space is then 0 and the
    // round ends without an error, so nothing that might still be queued is overrun.
    uint32_t padding = 0;
    if (Failed(renderClient->GetCurrentPadding(&padding)))
        padding = renderBufferFrames;
    const uint32_t space = renderBufferFrames > padding ? renderBufferFrames - padding : 0;
    // With a buffer of 960 frames, 600 of them still queued and 480 asked for, only 360 are
    // rendered.
    frames = std::min(frames, space);
    if (frames == 0)
        return kNoError;
    uint8_t* data = nullptr;
    if (Failed(renderService->GetBuffer(frames, &data)) || data == nullptr) {
        setThreadError(kRenderGetBuffer, frames);
        renderService->ReleaseBuffer(0, 0);
        return kRenderGetBuffer;
    }
    const int channels = renderWaveFormat.Format.nChannels;
    const int block = renderWaveFormat.Format.nBlockAlign;
    bool filled = true;
    // With one or two channels the host writes straight into the device buffer and the channel map
    // is not used.
    if (channels <= 2) {
        filled = FillFromHost(data, static_cast<int>(frames) * block);
    } else {
        const int sampleBytes = channels > 0 ? block / channels : 0;
        const int k = static_cast<int>(threadOutputMap.size());
        // The number of frames whose k samples fit the scratch buffer. The inner max avoids a
        // division by zero, and the outer one keeps the loop below moving forward.
        const int perPart = std::max(1, kScratchBytes / std::max(1, k * sampleBytes));
        for (uint32_t done = 0; done < frames && sampleBytes > 0;) {
            const int n = std::min<int>(perPart, static_cast<int>(frames - done));
            // The call stands on the left of && on purpose: after one short part, the later parts
            // must still be fetched or zero-filled before they are spread.
            filled = FillFromHost(renderScratch.data(), n * k * sampleBytes) && filled;
            SpreadChannels(renderScratch.data(),
                           n,
                           channels,
                           sampleBytes,
                           threadOutputMap.data(),
                           k,
                           data + static_cast<size_t>(done) * block);
            done += static_cast<uint32_t>(n);
        }
    }
    // Only noted, since the missing part is already silent. The buffer has been obtained and still
    // has to be released, and the thread goes on.
    if (!filled)
        setThreadError(kRenderUnderrun, 0);
    if (Failed(renderService->ReleaseBuffer(frames, 0))) {
        setThreadError(kRenderRelease, frames);
        return kRenderRelease;
    }
    return kNoError;
}

// The body of the stream thread. Each round waits for capture, hands the packets over and then
// renders, until stopThread clears running or a call fails. In the second case running is still
// true, which is how the end of the function knows to keep the error for takeThreadError.
void LayerWasapi::run()
{
    bool restarted = false;
    const int channels = captureWaveFormat.Format.nChannels;
    const int block = captureWaveFormat.Format.nBlockAlign;
    // The size of one sample's container, from the block size: 6 channels in a block of 24 bytes
    // give 4.
    const int sampleBytes = channels > 0 ? block / channels : 0;
    const int k = static_cast<int>(threadInputMap.size());
    const int perPart = std::max(1, kScratchBytes / std::max(1, k * std::max(1, sampleBytes)));
    // The fallback keeps the timestamp divisions below from dividing by zero.
    const int64_t rate = threadInputRate > 0 ? threadInputRate : 48000;
    bool failed = false;
    // A stream that delivered once waits less: its device is gone when it falls silent.
    bool delivered = false;
    // Three capture periods in milliseconds, at most 3000, and never less than lostWaitMs. A
    // period of 100000 units is 10 ms and gives 30, so the larger of 30 and lostWaitMs is used.
    const int silentWaitMs =
        std::max(lostWaitMs, static_cast<int>(std::min<int64_t>(3 * capturePeriod / 10000, 3000)));
    while (running.load(std::memory_order_acquire) && !failed) {
        // Wait for captured data; a silent wait restarts the stream once.
        const AudioEvent::WaitResult w =
            captureEvent->Wait(delivered ? silentWaitMs : captureWaitMs);
        // Checked right after the wait, because a stop may arrive during it and the streams should
        // not be touched for another round.
        if (!running.load(std::memory_order_acquire))
            break;
        uint32_t packet = 0;
        uint32_t total = 0;
        if (w == AudioEvent::WaitResult::kWoken)
            continue;
        // Covers a timeout as well as a wait that failed. After a restart, packet and total stay
        // 0, so the round goes on to offer a whole render buffer and keeps the output supplied
        // meanwhile.
        if (w != AudioEvent::WaitResult::kSignalled) {
            // A capture stream that delivers nothing is restarted once; nothing again, or a
            // restart that fails, means the device is gone.
            if (restarted) {
                setThreadError(kCaptureLost, 0);
                break;
            }
            captureClient->Stop();
            captureClient->Reset();
            if (Failed(captureClient->Start())) {
                setThreadError(kCaptureLost, 0);
                break;
            }
            restarted = true;
        } else if (Failed(captureService->GetNextPacketSize(&packet))) {
            packet = 1;  // GetBuffer reports the failure
        }
        // Hand every captured packet over, the chosen channels only beyond two.
        while (packet != 0) {
            uint8_t* data = nullptr;
            uint32_t frames = 0, flags = 0;
            uint64_t position = 0;
            if (Failed(captureService->GetBuffer(&data, &frames, &flags, &position))) {
                setThreadError(kCaptureGetBuffer, frames);
                captureService->ReleaseBuffer(0);
                failed = true;
                break;
            }
            // The device position is counted in frames and becomes microseconds: position 480 at
            // 48000 Hz gives 10000.
            const int64_t stamp =
                static_cast<int64_t>(position * 1000000 / static_cast<uint64_t>(rate));
            bool underrun = false;
            if (channels <= 2) {
                const int bytes = static_cast<int>(frames) * block;
                if (bytes > 0)
                    underrun = AudioHandoverInput(
                                   reinterpret_cast<const char*>(data), bytes, stamp) < bytes;
            } else if (sampleBytes > 0) {
                for (uint32_t done = 0; done < frames;) {
                    // Packets with more than two channels are cut into parts that fit the scratch
                    // buffer. Each part carries its own time, taken from position + done, so a
                    // part that begins 48 frames in at 48000 Hz is stamped 1000 microseconds
                    // later.
                    const int n = std::min<int>(perPart, static_cast<int>(frames - done));
                    const int bytes = SelectChannels(data + static_cast<size_t>(done) * block,
                                                     n,
                                                     channels,
                                                     sampleBytes,
                                                     threadInputMap.data(),
                                                     k,
                                                     captureScratch.data());
                    const int64_t partStamp = static_cast<int64_t>((position + done) * 1000000 /
                                                                   static_cast<uint64_t>(rate));
                    if (AudioHandoverInput(reinterpret_cast<const char*>(captureScratch.data()),
                                           bytes,
                                           partStamp) < bytes)
                        underrun = true;
                    done += static_cast<uint32_t>(n);
                }
            }
            // The host taking fewer bytes than offered is recorded but does not end the stream;
            // the packet is released as usual.
            if (underrun)
                setThreadError(kCaptureUnderrun, 0);
            // Each packet obtained is given back before the next size is asked for. A failure here
            // is treated as a lost capture device and ends the thread.
            if (Failed(captureService->ReleaseBuffer(frames))) {
                setThreadError(kCaptureRelease, frames);
                failed = true;
                break;
            }
            // Counts the frames for the render step that follows. If asking for the next packet
            // fails, only this round's hand-over ends; a failure that persists is reported through
            // GetBuffer after the next signal.
            total += frames;
            // One round takes at most one capture buffer, so that a device that always has
            // data (an unpaced PCM) still gets its render step and sees a stop.
            if (total >= captureBufferFrames || !running.load(std::memory_order_acquire) ||
                Failed(captureService->GetNextPacketSize(&packet)))
                packet = 0;
        }
        if (failed)
            break;
        if (total > 0) {
            // Data has arrived, so a later silence may use its one restart again. delivered is
            // never cleared, and the shorter wait applies from here on.
            restarted = false;
            delivered = true;
        }
        // Render as many frames as were captured, or a whole buffer when none were.
        if (renderRound(total > 0 ? total : renderBufferFrames) != kNoError)
            break;
    }
    // A stop clears the error.
    if (!running.load(std::memory_order_acquire))
        threadError.store(kNoError, std::memory_order_release);
    // Cleared before the signal goes out, so a receiver of finished already sees isRunning return
    // false. The thread object stays joinable until stopThread joins it.
    threadAlive.store(false, std::memory_order_release);
    emit finished();
}

// The caller owns the returned object. If no enumerator could be made, the object still exists and
// carries the reason in errorText.
Wasapi* CreateAlsaWasapi()
{
    return new LayerWasapi(CreateAlsaEnumerator());
}
