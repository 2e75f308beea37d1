// The small Core-Audio-shaped layer the WASAPI back-end runs on: the wave format records in their
// published byte layout, the result codes with their usual values, and the enumerator, endpoint,
// audio client, capture and render services the back-end calls. Two implementations exist: the
// ALSA one (alsalayer.cpp) and the in-process fake of the unit tests.
//
// Objects are owned through std::unique_ptr in place of reference counts. Every call returns a
// result code; nothing throws.
//
// Threads: enumeration and set-up run on the GUI thread; a client and its services are used from
// the back-end's own thread while it streams. AudioEvent::Wake may be called from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <poll.h>
#include <string>
#include <vector>

namespace coreaudio {

using HRESULT = int32_t;

constexpr HRESULT kOk = 0;
constexpr HRESULT kFalse = 1;
constexpr HRESULT kFail = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT kInvalidArg = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT kNotFound = static_cast<HRESULT>(0x80070490u);
constexpr HRESULT AUDCLNT_E_NOT_INITIALIZED = static_cast<HRESULT>(0x88890001u);
constexpr HRESULT AUDCLNT_E_ALREADY_INITIALIZED = static_cast<HRESULT>(0x88890002u);
constexpr HRESULT AUDCLNT_E_DEVICE_INVALIDATED = static_cast<HRESULT>(0x88890004u);
constexpr HRESULT AUDCLNT_E_BUFFER_TOO_LARGE = static_cast<HRESULT>(0x88890006u);
constexpr HRESULT AUDCLNT_E_UNSUPPORTED_FORMAT = static_cast<HRESULT>(0x88890008u);
constexpr HRESULT AUDCLNT_E_DEVICE_IN_USE = static_cast<HRESULT>(0x8889000Au);
constexpr HRESULT AUDCLNT_E_BUFFER_SIZE_NOT_ALIGNED = static_cast<HRESULT>(0x88890019u);
constexpr HRESULT AUDCLNT_S_BUFFER_EMPTY = static_cast<HRESULT>(0x08890001u);

inline bool Failed(HRESULT hr)
{
    return hr < 0;
}

constexpr uint32_t AUDCLNT_STREAMFLAGS_EVENTCALLBACK = 0x40000;
constexpr uint32_t AUDCLNT_BUFFERFLAGS_SILENT = 0x2;

constexpr uint16_t WAVE_FORMAT_PCM = 1;
constexpr uint16_t WAVE_FORMAT_IEEE_FLOAT = 3;
constexpr uint16_t WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

#pragma pack(push, 1)
struct GUID {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};

struct WAVEFORMATEX {
    uint16_t wFormatTag;
    uint16_t nChannels;
    uint32_t nSamplesPerSec;
    uint32_t nAvgBytesPerSec;
    uint16_t nBlockAlign;
    uint16_t wBitsPerSample;
    uint16_t cbSize;
};

struct WAVEFORMATEXTENSIBLE {
    WAVEFORMATEX Format;
    uint16_t wValidBitsPerSample;
    uint32_t dwChannelMask;
    GUID SubFormat;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);
static_assert(sizeof(WAVEFORMATEXTENSIBLE) == 40);

// The PCM and IEEE float sub-formats (the format tag in the first word, then the media GUID tail).
constexpr GUID KSDATAFORMAT_SUBTYPE_PCM = {
    0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
constexpr GUID KSDATAFORMAT_SUBTYPE_IEEE_FLOAT = {
    0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

bool SameGuid(const GUID& a, const GUID& b);
// Whether the format is extensible with its 22 extra bytes.
bool IsExtensible(const WAVEFORMATEX& f);
// The tag the format carries for its data: PCM, IEEE float, or 0 for anything else.
uint16_t DataTag(const WAVEFORMATEXTENSIBLE& f);
// Valid bits: the extensible field, or the bits per sample of a plain format.
int ValidBits(const WAVEFORMATEXTENSIBLE& f);

enum class DataFlow { kRender, kCapture };
enum class ShareMode { kShared, kExclusive };

// Something that signals an AudioEvent without a Set call: the capture PCM, whose descriptors the
// wait polls beside the event's own descriptor.
class EventSource {
public:
    virtual ~EventSource() = default;
    // Fills up to max poll descriptors; returns how many.
    virtual int Descriptors(pollfd* fds, int max) = 0;
    // Whether the polled descriptors mean "data ready". A failure also counts as ready, so the
    // caller's next call reports it.
    virtual bool Ready(pollfd* fds, int n) = 0;
    // Whether data is ready without a wake-up of the descriptors. Some plug-ins (PulseAudio's)
    // can miss a wake-up, so the wait also looks every few milliseconds.
    virtual bool Pending() { return false; }
};

// An auto-reset event (initially clear) over an eventfd. Wait ends when the event is set (by Set
// or by its source), when Wake is called, or at the timeout.
class AudioEvent {
public:
    enum class WaitResult { kSignalled, kWoken, kTimeout, kFailed };
    AudioEvent();
    ~AudioEvent();
    AudioEvent(const AudioEvent&) = delete;
    AudioEvent& operator=(const AudioEvent&) = delete;

    bool valid() const { return fd_ >= 0; }
    void Set();
    // Ends a wait that is in progress (or the next one) without signalling.
    void Wake();
    void Reset();
    WaitResult Wait(int timeoutMs);
    void SetSource(EventSource* source) { source_ = source; }

private:
    int fd_ = -1;
    std::atomic<bool> signalled_{false};
    std::atomic<bool> woken_{false};
    EventSource* source_ = nullptr;
};

class AudioCaptureClient {
public:
    virtual ~AudioCaptureClient() = default;
    virtual HRESULT
    GetBuffer(uint8_t** data, uint32_t* frames, uint32_t* flags, uint64_t* devicePosition) = 0;
    virtual HRESULT ReleaseBuffer(uint32_t frames) = 0;
    virtual HRESULT GetNextPacketSize(uint32_t* frames) = 0;
};

class AudioRenderClient {
public:
    virtual ~AudioRenderClient() = default;
    // The buffer is zero-filled when handed out.
    virtual HRESULT GetBuffer(uint32_t frames, uint8_t** data) = 0;
    virtual HRESULT ReleaseBuffer(uint32_t frames, uint32_t flags) = 0;
};

class AudioClient {
public:
    virtual ~AudioClient() = default;
    virtual HRESULT GetMixFormat(WAVEFORMATEXTENSIBLE* format) = 0;
    // kOk: supported; kFalse with *hasClosest: the closest format is in *closest; failure codes
    // otherwise (exclusive mode never offers a closest format).
    virtual HRESULT IsFormatSupported(ShareMode mode,
                                      const WAVEFORMATEXTENSIBLE& format,
                                      WAVEFORMATEXTENSIBLE* closest,
                                      bool* hasClosest) = 0;
    // [100 ns]
    virtual HRESULT GetDevicePeriod(int64_t* defaultPeriod, int64_t* minimumPeriod) = 0;
    virtual HRESULT Initialize(ShareMode mode,
                               uint32_t streamFlags,
                               int64_t bufferDuration,
                               int64_t periodicity,
                               const WAVEFORMATEXTENSIBLE& format) = 0;
    virtual HRESULT GetBufferSize(uint32_t* frames) = 0;
    virtual HRESULT GetCurrentPadding(uint32_t* frames) = 0;
    virtual HRESULT SetEventHandle(AudioEvent* event) = 0;
    virtual HRESULT Start() = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT GetCaptureService(std::unique_ptr<AudioCaptureClient>* service) = 0;
    virtual HRESULT GetRenderService(std::unique_ptr<AudioRenderClient>* service) = 0;
};

class Endpoint {
public:
    virtual ~Endpoint() = default;
    // The endpoint's friendly name (UTF-8).
    virtual HRESULT GetFriendlyName(std::string* name) = 0;
    virtual HRESULT Activate(std::unique_ptr<AudioClient>* client) = 0;
};

class EndpointCollection {
public:
    virtual ~EndpointCollection() = default;
    virtual HRESULT GetCount(uint32_t* count) = 0;
    virtual HRESULT Item(uint32_t index, std::unique_ptr<Endpoint>* endpoint) = 0;
};

class DeviceEnumerator {
public:
    virtual ~DeviceEnumerator() = default;
    virtual HRESULT EnumAudioEndpoints(DataFlow flow,
                                       std::unique_ptr<EndpointCollection>* collection) = 0;
    virtual HRESULT GetDefaultAudioEndpoint(DataFlow flow, std::unique_ptr<Endpoint>* endpoint) = 0;
};

// The ALSA implementation. It reads the configuration again when the system's or the user's
// configuration file changed since its last enumeration.
std::unique_ptr<DeviceEnumerator> CreateAlsaEnumerator();
// The names of the endpoints of that direction the ALSA enumerator lists, from the sound cards
// and the configuration's name hints alone: no PCM is opened, so a configured PCM is named even
// when it does not open now. Any thread.
std::vector<std::string> AlsaEndpointNames(DataFlow flow);
// A text that changes when something changes that can change what the ALSA enumerator lists or
// how "default" reads: the configuration files and folders (by time and size) and the nodes of
// /dev/snd. Some stat calls and one folder read, no configuration read. Any thread.
std::string AlsaDevicesStamp();
// The configuration text of ALSA's PCM "default" as it reads now; empty when there is none.
std::string AlsaDefaultPcmDefinition();

}  // namespace coreaudio
