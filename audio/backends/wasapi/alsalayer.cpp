// The Core-Audio-shaped layer over ALSA.
//
// Endpoints: the PCM devices of the sound cards ("card name: PCM name"; exclusive mode opens
// hw:CARD,DEV, shared mode plug over dmix or dsnoop), then every configured PCM that has a
// description hint and opens in that direction (the PCM itself in both modes, shared mode through
// plug). Helper PCMs that only wrap another one are skipped. The PCM "default" is the default
// endpoint of both directions.
//
// Streams are opened non-blocking; the capture wait polls the PCM's descriptors beside the
// event's eventfd. Render buffers are handed out zero-filled. Xruns are recovered; a lost PCM
// (-ENODEV, -EBADFD, a disconnected state) fails the service calls.
#include <algorithm>
#include <alsa/asoundlib.h>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "backends/quietprobe.h"
#include "corelayer.h"

namespace coreaudio {
namespace {

struct EndpointInfo {
    std::string name;       // friendly name
    std::string rawPcm;     // exclusive mode
    std::string sharedPcm;  // shared mode
    bool card = false;
};

// Enumeration reads ALSA's global configuration tree; one enumeration at a time, since a
// refresh may drop the tree (streams take their own reference when they open).
std::mutex& ConfigLock()
{
    static std::mutex lock;
    return lock;
}

// The files and folders whose change can change what the enumeration lists: the system's
// /etc/asound.conf and the user's .asoundrc, which ALSA does not watch itself (a file they load
// changes, not a top-level one), and the top-level configuration with its conf.d folders.
std::vector<std::string> ConfigPaths(bool topLevel)
{
    std::vector<std::string> paths = {"/etc/asound.conf"};
    const char* home = std::getenv("HOME");
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (home != nullptr) {
        paths.push_back(std::string(home) + "/.asoundrc");
        if (xdg == nullptr || *xdg == 0)
            paths.push_back(std::string(home) + "/.config/alsa/asoundrc");
    }
    if (xdg != nullptr && *xdg != 0)
        paths.push_back(std::string(xdg) + "/alsa/asoundrc");
    if (topLevel) {
        const char* top = std::getenv("ALSA_CONFIG_PATH");
        paths.push_back(top != nullptr && *top != 0 ? top : "/usr/share/alsa/alsa.conf");
        paths.push_back("/usr/share/alsa/alsa.conf.d");
        paths.push_back("/etc/alsa/conf.d");
    }
    return paths;
}

// Each path with its modification time and size, or without when it is missing.
std::string StatStamp(const std::vector<std::string>& paths)
{
    std::string seen;
    for (const std::string& p : paths) {
        struct stat st;
        seen += p;
        if (::stat(p.c_str(), &st) == 0)
            seen += ":" + std::to_string(st.st_mtim.tv_sec) + "." +
                    std::to_string(st.st_mtim.tv_nsec) + ":" + std::to_string(st.st_size);
        seen += ";";
    }
    return seen;
}

// A change of the files ALSA does not watch drops the global tree; the next use reads
// everything again. ConfigLock held.
void RefreshConfig()
{
    static std::string last;
    const std::string seen = StatStamp(ConfigPaths(false));
    if (!last.empty() && seen != last)
        snd_config_update_free_global();
    last = seen;
}

bool IsLostError(long err)
{
    return err == -ENODEV || err == -EBADFD || err == -ENOTTY;
}

bool IsHelperType(const std::string& type)
{
    static const char* const kHelpers[] = {"null", "rate", "speex", "upmix", "vdownmix", "a52"};
    for (const char* h : kHelpers)
        if (type == h)
            return true;
    return false;
}

// The type of a configured PCM after its arguments are expanded; empty when unknown.
std::string PcmType(const char* name)
{
    std::string type;
    if (snd_config_update() < 0 || snd_config == nullptr)
        return type;
    snd_config_t* conf = nullptr;
    if (snd_config_search_definition(snd_config, "pcm", name, &conf) < 0 || conf == nullptr)
        return type;
    snd_config_t* t = nullptr;
    const char* s = nullptr;
    if (snd_config_search(conf, "type", &t) >= 0 && snd_config_get_string(t, &s) >= 0 &&
        s != nullptr)
        type = s;
    snd_config_delete(conf);
    return type;
}

bool Opens(const std::string& pcm, snd_pcm_stream_t stream, int* err = nullptr)
{
    snd_pcm_t* h = nullptr;
    const int r = snd_pcm_open(&h, pcm.c_str(), stream, SND_PCM_NONBLOCK);
    if (err != nullptr)
        *err = r;
    if (r < 0)
        return false;
    snd_pcm_close(h);
    return true;
}

std::string OneLine(const char* s)
{
    std::string out = s != nullptr ? s : "";
    std::replace(out.begin(), out.end(), '\n', ' ');
    return out;
}

// The description of the configured PCM "default", or "Default".
std::string DefaultName()
{
    std::string name = "Default";
    void** hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &hints) < 0 || hints == nullptr)
        return name;
    for (void** h = hints; *h != nullptr; ++h) {
        char* n = snd_device_name_get_hint(*h, "NAME");
        char* d = snd_device_name_get_hint(*h, "DESC");
        if (n != nullptr && std::strcmp(n, "default") == 0 && d != nullptr && *d != 0)
            name = OneLine(d);
        free(n);
        free(d);
    }
    snd_device_name_free_hint(hints);
    return name;
}

// probe: a configured PCM is listed only when it opens in that direction; without, the name
// hints alone decide and no PCM is opened.
std::vector<EndpointInfo> ListEndpoints(DataFlow flow, bool probe = true)
{
    std::vector<EndpointInfo> list;
    const snd_pcm_stream_t stream =
        flow == DataFlow::kCapture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK;
    // Cards first: every PCM device of that direction, listed even when it is busy.
    int card = -1;
    while (snd_card_next(&card) >= 0 && card >= 0) {
        snd_ctl_t* ctl = nullptr;
        const std::string hw = "hw:" + std::to_string(card);
        if (snd_ctl_open(&ctl, hw.c_str(), 0) < 0)
            continue;
        snd_ctl_card_info_t* info;
        snd_ctl_card_info_alloca(&info);
        std::string cardName = hw;
        if (snd_ctl_card_info(ctl, info) >= 0)
            cardName = snd_ctl_card_info_get_name(info);
        int dev = -1;
        while (snd_ctl_pcm_next_device(ctl, &dev) >= 0 && dev >= 0) {
            snd_pcm_info_t* pinfo;
            snd_pcm_info_alloca(&pinfo);
            snd_pcm_info_set_device(pinfo, static_cast<unsigned>(dev));
            snd_pcm_info_set_subdevice(pinfo, 0);
            snd_pcm_info_set_stream(pinfo, stream);
            if (snd_ctl_pcm_info(ctl, pinfo) < 0)
                continue;
            EndpointInfo e;
            e.card = true;
            e.name = cardName + ": " + snd_pcm_info_get_name(pinfo);
            const std::string args = "CARD=" + std::to_string(card) + ",DEV=" + std::to_string(dev);
            e.rawPcm = "hw:" + args;
            e.sharedPcm = std::string("plug:\"") +
                          (flow == DataFlow::kCapture ? "dsnoop:" : "dmix:") + args + "\"";
            list.push_back(e);
        }
        snd_ctl_close(ctl);
    }
    // Then the configured PCMs with a description, in configuration order.
    void** hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &hints) < 0 || hints == nullptr)
        return list;
    bool seenDefault = false;
    for (void** h = hints; *h != nullptr; ++h) {
        char* n = snd_device_name_get_hint(*h, "NAME");
        char* d = snd_device_name_get_hint(*h, "DESC");
        char* io = snd_device_name_get_hint(*h, "IOID");
        const bool directionOk =
            io == nullptr || (flow == DataFlow::kCapture ? std::strcmp(io, "Input") == 0
                                                         : std::strcmp(io, "Output") == 0);
        // Card-bound names (hw:, plughw:, front: ...) are the cards' own devices above.
        // "default" counts even without a description.
        const bool isDefault = n != nullptr && std::strcmp(n, "default") == 0;
        if (n != nullptr && (d != nullptr || isDefault) && directionOk &&
            std::strchr(n, ':') == nullptr && !IsHelperType(PcmType(n)) &&
            (!probe || Opens(n, stream))) {
            EndpointInfo e;
            e.name = d == nullptr || *d == 0 ? "Default" : OneLine(d);
            e.rawPcm = n;
            e.sharedPcm = std::string("plug:") + n;
            list.push_back(e);
        }
        seenDefault = seenDefault || isDefault;
        free(n);
        free(d);
        free(io);
    }
    snd_device_name_free_hint(hints);
    // A "default" without a hint is still the default endpoint.
    if (!seenDefault && (!probe || Opens("default", stream)))
        list.push_back(EndpointInfo{"Default", "default", "plug:default", false});
    return list;
}

// The sample format of a wave format; SND_PCM_FORMAT_UNKNOWN when ALSA has none for it.
snd_pcm_format_t AlsaFormat(const WAVEFORMATEXTENSIBLE& f)
{
    const int container = f.Format.wBitsPerSample;
    const int valid = ValidBits(f);
    if (valid < 1 || valid > container)
        return SND_PCM_FORMAT_UNKNOWN;
    switch (DataTag(f)) {
    case WAVE_FORMAT_PCM:
        switch (container) {
        case 8: return SND_PCM_FORMAT_U8;
        case 16: return SND_PCM_FORMAT_S16_LE;
        case 24: return SND_PCM_FORMAT_S24_3LE;
        case 32: return SND_PCM_FORMAT_S32_LE;  // 24 valid bits sit in the upper bytes
        default: return SND_PCM_FORMAT_UNKNOWN;
        }
    case WAVE_FORMAT_IEEE_FLOAT:
        return container == 32 ? SND_PCM_FORMAT_FLOAT_LE : SND_PCM_FORMAT_UNKNOWN;
    default: return SND_PCM_FORMAT_UNKNOWN;
    }
}

HRESULT OpenError(int err)
{
    return err == -EBUSY ? AUDCLNT_E_DEVICE_IN_USE : AUDCLNT_E_DEVICE_INVALIDATED;
}

class AlsaClient;

class AlsaCapture : public AudioCaptureClient {
public:
    explicit AlsaCapture(AlsaClient* c) : c_(c) {}
    HRESULT
    GetBuffer(uint8_t** data, uint32_t* frames, uint32_t* flags, uint64_t* position) override;
    HRESULT ReleaseBuffer(uint32_t frames) override;
    HRESULT GetNextPacketSize(uint32_t* frames) override;

private:
    AlsaClient* c_;
};

class AlsaRender : public AudioRenderClient {
public:
    explicit AlsaRender(AlsaClient* c) : c_(c) {}
    HRESULT GetBuffer(uint32_t frames, uint8_t** data) override;
    HRESULT ReleaseBuffer(uint32_t frames, uint32_t flags) override;

private:
    AlsaClient* c_;
};

class AlsaClient : public AudioClient, public EventSource {
public:
    AlsaClient(EndpointInfo e, DataFlow flow) : e_(std::move(e)), flow_(flow) {}
    ~AlsaClient() override
    {
        if (event_ != nullptr)
            event_->SetSource(nullptr);
        CloseProbe();
        if (pcm_ != nullptr)
            snd_pcm_close(pcm_);
    }

    snd_pcm_stream_t Stream() const
    {
        return flow_ == DataFlow::kCapture ? SND_PCM_STREAM_CAPTURE : SND_PCM_STREAM_PLAYBACK;
    }

    HRESULT GetMixFormat(WAVEFORMATEXTENSIBLE* format) override
    {
        int channels = 2;
        unsigned rate = 48000;
        if (OpenProbe() == kOk) {
            if (snd_pcm_hw_params_test_channels(probe_, probeParams_, 2) != 0) {
                unsigned maxCh = 0, minCh = 0;
                snd_pcm_hw_params_get_channels_max(probeParams_, &maxCh);
                snd_pcm_hw_params_get_channels_min(probeParams_, &minCh);
                channels = static_cast<int>(std::max(minCh, std::min(maxCh, 8u)));
                channels = std::clamp(channels, 1, 8);
            }
            snd_pcm_hw_params_t* copy;
            snd_pcm_hw_params_alloca(&copy);
            snd_pcm_hw_params_copy(copy, probeParams_);
            unsigned near = 48000;
            int dir = 0;
            if (snd_pcm_hw_params_set_rate_near(probe_, copy, &near, &dir) >= 0 && near > 0)
                rate = near;
        }
        // A busy or unreadable device keeps 2 channels at 48000 Hz.
        *format = WAVEFORMATEXTENSIBLE{};
        format->Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
        format->Format.nChannels = static_cast<uint16_t>(channels);
        format->Format.nSamplesPerSec = rate;
        format->Format.wBitsPerSample = 32;
        format->Format.nBlockAlign = static_cast<uint16_t>(channels * 4);
        format->Format.nAvgBytesPerSec = rate * format->Format.nBlockAlign;
        format->Format.cbSize = 22;
        format->wValidBitsPerSample = 32;
        format->dwChannelMask = channels == 1 ? 4u : channels == 2 ? 3u : (1u << channels) - 1u;
        format->SubFormat = KSDATAFORMAT_SUBTYPE_IEEE_FLOAT;
        mix_ = *format;
        haveMix_ = true;
        return kOk;
    }

    HRESULT IsFormatSupported(ShareMode mode,
                              const WAVEFORMATEXTENSIBLE& f,
                              WAVEFORMATEXTENSIBLE* closest,
                              bool* hasClosest) override
    {
        *hasClosest = false;
        const snd_pcm_format_t fmt = AlsaFormat(f);
        if (fmt == SND_PCM_FORMAT_UNKNOWN || f.Format.nChannels < 1 || f.Format.nSamplesPerSec < 1)
            return AUDCLNT_E_UNSUPPORTED_FORMAT;
        if (mode == ShareMode::kExclusive) {
            const HRESULT hr = OpenProbe();
            if (Failed(hr))
                return hr;
            if (snd_pcm_hw_params_test_access(
                    probe_, probeParams_, SND_PCM_ACCESS_RW_INTERLEAVED) != 0 ||
                snd_pcm_hw_params_test_format(probe_, probeParams_, fmt) != 0 ||
                snd_pcm_hw_params_test_channels(probe_, probeParams_, f.Format.nChannels) != 0 ||
                snd_pcm_hw_params_test_rate(probe_, probeParams_, f.Format.nSamplesPerSec, 0) != 0)
                return AUDCLNT_E_UNSUPPORTED_FORMAT;
            return kOk;
        }
        if (!haveMix_) {
            WAVEFORMATEXTENSIBLE m;
            GetMixFormat(&m);
        }
        if (DataTag(f) != WAVE_FORMAT_PCM || f.Format.nChannels > 8)
            return AUDCLNT_E_UNSUPPORTED_FORMAT;
        if (f.Format.nSamplesPerSec == mix_.Format.nSamplesPerSec)
            return kOk;
        *closest = f;
        closest->Format.nSamplesPerSec = mix_.Format.nSamplesPerSec;
        closest->Format.nAvgBytesPerSec =
            closest->Format.nSamplesPerSec * closest->Format.nBlockAlign;
        *hasClosest = true;
        return kFalse;
    }

    HRESULT GetDevicePeriod(int64_t* defaultPeriod, int64_t* minimumPeriod) override
    {
        *defaultPeriod = 100000;  // 10 ms
        *minimumPeriod = 30000;   // 3 ms
        return kOk;
    }

    HRESULT Initialize(ShareMode mode,
                       uint32_t flags,
                       int64_t duration,
                       int64_t periodicity,
                       const WAVEFORMATEXTENSIBLE& f) override
    {
        (void)flags;
        (void)periodicity;
        if (pcm_ != nullptr)
            return AUDCLNT_E_ALREADY_INITIALIZED;
        const snd_pcm_format_t fmt = AlsaFormat(f);
        if (fmt == SND_PCM_FORMAT_UNKNOWN)
            return AUDCLNT_E_UNSUPPORTED_FORMAT;
        CloseProbe();  // an exclusive open needs the device free
        const std::string& name = mode == ShareMode::kExclusive ? e_.rawPcm : e_.sharedPcm;
        int err = snd_pcm_open(&pcm_, name.c_str(), Stream(), SND_PCM_NONBLOCK);
        if (err < 0) {
            pcm_ = nullptr;
            return OpenError(err);
        }
        snd_pcm_hw_params_t* hw;
        snd_pcm_hw_params_alloca(&hw);
        const unsigned rate = f.Format.nSamplesPerSec;
        snd_pcm_uframes_t period = std::max<snd_pcm_uframes_t>(
            16, static_cast<snd_pcm_uframes_t>(duration * rate / 10000000));
        // Both directions hold ten periods. Capture keeps room for a long delay of the thread
        // (reading early adds no latency). Playback is primed with a whole buffer and then gets
        // what capture delivered, so its buffer is what covers a late capture or a late server:
        // PulseAudio's plug-in, with three periods, ran dry whenever the server was held up
        // (always once while its capture stream started), and after such an underrun the server
        // kept the stream silent, waiting for more than the buffer could queue.
        snd_pcm_uframes_t buffer = period * 10;
        int dir = 0;
        if (snd_pcm_hw_params_any(pcm_, hw) < 0 ||
            snd_pcm_hw_params_set_access(pcm_, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
            snd_pcm_hw_params_set_format(pcm_, hw, fmt) < 0 ||
            snd_pcm_hw_params_set_channels(pcm_, hw, f.Format.nChannels) < 0 ||
            snd_pcm_hw_params_set_rate(pcm_, hw, rate, 0) < 0 ||
            snd_pcm_hw_params_set_period_size_near(pcm_, hw, &period, &dir) < 0 ||
            snd_pcm_hw_params_set_buffer_size_near(pcm_, hw, &buffer) < 0 ||
            snd_pcm_hw_params(pcm_, hw) < 0) {
            snd_pcm_close(pcm_);
            pcm_ = nullptr;
            return AUDCLNT_E_UNSUPPORTED_FORMAT;
        }
        snd_pcm_hw_params_get_period_size(hw, &period, &dir);
        snd_pcm_hw_params_get_buffer_size(hw, &buffer);
        snd_pcm_sw_params_t* sw;
        snd_pcm_sw_params_alloca(&sw);
        snd_pcm_sw_params_current(pcm_, sw);
        snd_pcm_sw_params_set_avail_min(pcm_, sw, period);
        snd_pcm_uframes_t boundary = 0;
        snd_pcm_sw_params_get_boundary(sw, &boundary);
        snd_pcm_sw_params_set_start_threshold(pcm_, sw, boundary);  // started explicitly
        snd_pcm_sw_params(pcm_, sw);
        period_ = static_cast<uint32_t>(period);
        buffer_ = static_cast<uint32_t>(buffer);
        block_ = f.Format.nBlockAlign;
        data_.assign(static_cast<size_t>(std::max(period_, buffer_)) * block_, 0);
        zeros_.assign(static_cast<size_t>(buffer_) * block_, 0);
        return kOk;
    }

    HRESULT GetBufferSize(uint32_t* frames) override
    {
        if (pcm_ == nullptr)
            return AUDCLNT_E_NOT_INITIALIZED;
        *frames = buffer_;
        return kOk;
    }

    // Frames queued (render) or ready (capture); a lost device fails, an xrun is recovered.
    HRESULT Avail(snd_pcm_sframes_t* avail)
    {
        if (pcm_ == nullptr)
            return AUDCLNT_E_NOT_INITIALIZED;
        if (snd_pcm_state(pcm_) == SND_PCM_STATE_DISCONNECTED)
            return AUDCLNT_E_DEVICE_INVALIDATED;
        snd_pcm_sframes_t a = snd_pcm_avail_update(pcm_);
        if (a < 0) {
            if (IsLostError(a) || Recover(static_cast<int>(a)) < 0)
                return AUDCLNT_E_DEVICE_INVALIDATED;
            // A recovered capture stream has nothing yet; a recovered playback stream gets all
            // but one period of silence back (see Write), so one period is free.
            a = 0;
            if (flow_ == DataFlow::kRender) {
                const uint32_t fill = buffer_ > period_ ? buffer_ - period_ : 0;
                if (fill > 0)
                    snd_pcm_writei(pcm_, zeros_.data(), fill);
                a = static_cast<snd_pcm_sframes_t>(buffer_ - fill);
            }
        }
        *avail = a;
        return kOk;
    }

    HRESULT GetCurrentPadding(uint32_t* frames) override
    {
        snd_pcm_sframes_t a = 0;
        const HRESULT hr = Avail(&a);
        if (Failed(hr))
            return hr;
        if (flow_ == DataFlow::kCapture)
            *frames = static_cast<uint32_t>(std::min<snd_pcm_sframes_t>(a, buffer_));
        else
            *frames = a >= static_cast<snd_pcm_sframes_t>(buffer_)
                          ? 0
                          : buffer_ - static_cast<uint32_t>(a);
        return kOk;
    }

    HRESULT SetEventHandle(AudioEvent* event) override
    {
        if (pcm_ == nullptr)
            return AUDCLNT_E_NOT_INITIALIZED;
        event_ = event;
        event->SetSource(this);
        return kOk;
    }

    HRESULT Start() override
    {
        if (pcm_ == nullptr)
            return AUDCLNT_E_NOT_INITIALIZED;
        if (snd_pcm_state(pcm_) == SND_PCM_STATE_SETUP && snd_pcm_prepare(pcm_) < 0)
            return AUDCLNT_E_DEVICE_INVALIDATED;
        const int err = snd_pcm_start(pcm_);
        started_ = true;
        return err < 0 && snd_pcm_state(pcm_) != SND_PCM_STATE_RUNNING
                   ? AUDCLNT_E_DEVICE_INVALIDATED
                   : kOk;
    }

    HRESULT Stop() override
    {
        if (pcm_ == nullptr)
            return AUDCLNT_E_NOT_INITIALIZED;
        started_ = false;
        const int err = snd_pcm_drop(pcm_);
        return err < 0 && IsLostError(err) ? AUDCLNT_E_DEVICE_INVALIDATED : kOk;
    }

    HRESULT Reset() override
    {
        if (pcm_ == nullptr)
            return AUDCLNT_E_NOT_INITIALIZED;
        if (snd_pcm_state(pcm_) == SND_PCM_STATE_RUNNING)
            return kOk;  // only a stopped stream is reset
        position_ = 0;
        return snd_pcm_prepare(pcm_) < 0 ? AUDCLNT_E_DEVICE_INVALIDATED : kOk;
    }

    HRESULT GetCaptureService(std::unique_ptr<AudioCaptureClient>* service) override
    {
        if (pcm_ == nullptr || flow_ != DataFlow::kCapture)
            return AUDCLNT_E_NOT_INITIALIZED;
        *service = std::make_unique<AlsaCapture>(this);
        return kOk;
    }

    HRESULT GetRenderService(std::unique_ptr<AudioRenderClient>* service) override
    {
        if (pcm_ == nullptr || flow_ != DataFlow::kRender)
            return AUDCLNT_E_NOT_INITIALIZED;
        *service = std::make_unique<AlsaRender>(this);
        return kOk;
    }

    // EventSource
    int Descriptors(pollfd* fds, int max) override
    {
        if (pcm_ == nullptr)
            return 0;
        const int n = snd_pcm_poll_descriptors(pcm_, fds, static_cast<unsigned>(max));
        pollCount_ = n;
        return n < 0 ? 0 : n;
    }
    bool Ready(pollfd* fds, int n) override
    {
        unsigned short revents = 0;
        if (snd_pcm_poll_descriptors_revents(pcm_, fds, static_cast<unsigned>(n), &revents) < 0)
            return true;
        return (revents & (POLLIN | POLLERR | POLLHUP | POLLNVAL)) != 0;
    }

    bool Pending() override
    {
        if (pcm_ == nullptr)
            return false;
        const snd_pcm_sframes_t a = snd_pcm_avail_update(pcm_);
        return a < 0 || a >= static_cast<snd_pcm_sframes_t>(period_);
    }

    int Recover(int err)
    {
        if (err == -EPIPE || err == -ESTRPIPE) {
            if (snd_pcm_prepare(pcm_) < 0)
                return -1;
            if (flow_ == DataFlow::kCapture)
                return snd_pcm_start(pcm_) < 0 ? -1 : 0;
            return 0;
        }
        return err == -EAGAIN ? 0 : -1;
    }

    // Capture: what is ready, at most one buffer.
    HRESULT NextPacket(uint32_t* frames)
    {
        snd_pcm_sframes_t a = 0;
        const HRESULT hr = Avail(&a);
        if (Failed(hr))
            return hr;
        *frames = static_cast<uint32_t>(std::min<snd_pcm_sframes_t>(a, buffer_));
        packet_ = *frames;
        return kOk;
    }

    HRESULT Read(uint8_t** data, uint32_t* frames, uint64_t* position)
    {
        *frames = 0;
        if (pcm_ == nullptr)
            return AUDCLNT_E_NOT_INITIALIZED;
        const uint32_t want = packet_ > 0 ? packet_ : period_;
        snd_pcm_sframes_t r = snd_pcm_readi(pcm_, data_.data(), want);
        if (r < 0) {
            if (IsLostError(r) || Recover(static_cast<int>(r)) < 0)
                return AUDCLNT_E_DEVICE_INVALIDATED;
            r = 0;
        }
        *data = data_.data();
        *frames = static_cast<uint32_t>(r);
        *position = position_;
        return r == 0 ? AUDCLNT_S_BUFFER_EMPTY : kOk;
    }
    void Consumed(uint32_t frames) { position_ += frames; }

    HRESULT RenderBuffer(uint32_t frames, uint8_t** data)
    {
        if (pcm_ == nullptr)
            return AUDCLNT_E_NOT_INITIALIZED;
        if (frames > buffer_)
            return AUDCLNT_E_BUFFER_TOO_LARGE;
        std::memset(data_.data(), 0, static_cast<size_t>(frames) * block_);
        *data = data_.data();
        return kOk;
    }

    HRESULT Write(uint32_t frames, uint32_t flags)
    {
        if (pcm_ == nullptr)
            return AUDCLNT_E_NOT_INITIALIZED;
        if (frames == 0)
            return kOk;
        if ((flags & AUDCLNT_BUFFERFLAGS_SILENT) != 0)
            std::memset(data_.data(), 0, static_cast<size_t>(frames) * block_);
        snd_pcm_sframes_t w = snd_pcm_writei(pcm_, data_.data(), frames);
        if (w < 0) {
            if (IsLostError(w) || Recover(static_cast<int>(w)) < 0)
                return AUDCLNT_E_DEVICE_INVALIDATED;
            // After an underrun the buffer is filled up with silence again, as at the start:
            // the loop renders only what it captures, so a stream restarted nearly empty would
            // run dry again at the next delay.
            if (frames < buffer_)
                snd_pcm_writei(pcm_, zeros_.data(), buffer_ - frames);
            w = snd_pcm_writei(pcm_, data_.data(), frames);
            if (w < 0 && w != -EAGAIN)
                return AUDCLNT_E_DEVICE_INVALIDATED;
        }
        // A stream that was started and then recovered from an underrun starts again with the
        // data just written (its start threshold is never reached by itself).
        if (started_ && snd_pcm_state(pcm_) == SND_PCM_STATE_PREPARED)
            snd_pcm_start(pcm_);
        return kOk;
    }

private:
    HRESULT OpenProbe()
    {
        if (probe_ != nullptr)
            return kOk;
        const QuietProbe quiet;
        const int err = snd_pcm_open(&probe_, e_.rawPcm.c_str(), Stream(), SND_PCM_NONBLOCK);
        if (err < 0) {
            probe_ = nullptr;
            return OpenError(err);
        }
        if (snd_pcm_hw_params_malloc(&probeParams_) < 0 ||
            snd_pcm_hw_params_any(probe_, probeParams_) < 0) {
            CloseProbe();
            return AUDCLNT_E_DEVICE_INVALIDATED;
        }
        return kOk;
    }
    void CloseProbe()
    {
        if (probeParams_ != nullptr)
            snd_pcm_hw_params_free(probeParams_);
        probeParams_ = nullptr;
        if (probe_ != nullptr)
            snd_pcm_close(probe_);
        probe_ = nullptr;
    }

    EndpointInfo e_;
    DataFlow flow_;
    snd_pcm_t* probe_ = nullptr;
    snd_pcm_hw_params_t* probeParams_ = nullptr;
    WAVEFORMATEXTENSIBLE mix_{};
    bool haveMix_ = false;
    snd_pcm_t* pcm_ = nullptr;
    AudioEvent* event_ = nullptr;
    uint32_t period_ = 0, buffer_ = 0, block_ = 0;
    std::vector<uint8_t> data_;
    std::vector<uint8_t> zeros_;  // silence of one buffer
    uint64_t position_ = 0;
    uint32_t packet_ = 0;  // frames the last packet-size query found
    int pollCount_ = 0;
    bool started_ = false;
};

HRESULT
AlsaCapture::GetBuffer(uint8_t** data, uint32_t* frames, uint32_t* flags, uint64_t* position)
{
    *flags = 0;
    return c_->Read(data, frames, position);
}
HRESULT AlsaCapture::ReleaseBuffer(uint32_t frames)
{
    c_->Consumed(frames);
    return kOk;
}
HRESULT AlsaCapture::GetNextPacketSize(uint32_t* frames)
{
    return c_->NextPacket(frames);
}
HRESULT AlsaRender::GetBuffer(uint32_t frames, uint8_t** data)
{
    return c_->RenderBuffer(frames, data);
}
HRESULT AlsaRender::ReleaseBuffer(uint32_t frames, uint32_t flags)
{
    return c_->Write(frames, flags);
}

class AlsaEndpoint : public Endpoint {
public:
    AlsaEndpoint(EndpointInfo e, DataFlow flow) : e_(std::move(e)), flow_(flow) {}
    HRESULT GetFriendlyName(std::string* name) override
    {
        *name = e_.name;
        return kOk;
    }
    HRESULT Activate(std::unique_ptr<AudioClient>* client) override
    {
        *client = std::make_unique<AlsaClient>(e_, flow_);
        return kOk;
    }

private:
    EndpointInfo e_;
    DataFlow flow_;
};

class AlsaCollection : public EndpointCollection {
public:
    AlsaCollection(std::vector<EndpointInfo> list, DataFlow flow)
        : list_(std::move(list)), flow_(flow)
    {}
    HRESULT GetCount(uint32_t* count) override
    {
        *count = static_cast<uint32_t>(list_.size());
        return kOk;
    }
    HRESULT Item(uint32_t index, std::unique_ptr<Endpoint>* endpoint) override
    {
        if (index >= list_.size())
            return kInvalidArg;
        *endpoint = std::make_unique<AlsaEndpoint>(list_[index], flow_);
        return kOk;
    }

private:
    std::vector<EndpointInfo> list_;
    DataFlow flow_;
};

class AlsaEnumerator : public DeviceEnumerator {
public:
    HRESULT EnumAudioEndpoints(DataFlow flow,
                               std::unique_ptr<EndpointCollection>* collection) override
    {
        const QuietProbe quiet;
        std::lock_guard<std::mutex> lock(ConfigLock());
        RefreshConfig();
        *collection = std::make_unique<AlsaCollection>(ListEndpoints(flow), flow);
        return kOk;
    }
    HRESULT GetDefaultAudioEndpoint(DataFlow flow, std::unique_ptr<Endpoint>* endpoint) override
    {
        const QuietProbe quiet;
        std::lock_guard<std::mutex> lock(ConfigLock());
        RefreshConfig();
        EndpointInfo e;
        e.name = DefaultName();
        e.rawPcm = "default";
        e.sharedPcm = "plug:default";
        *endpoint = std::make_unique<AlsaEndpoint>(e, flow);
        return kOk;
    }
};

}  // namespace

std::unique_ptr<DeviceEnumerator> CreateAlsaEnumerator()
{
    return std::make_unique<AlsaEnumerator>();
}

std::string AlsaDevicesStamp()
{
    std::string stamp = StatStamp(ConfigPaths(true));
    // The sound cards and their devices come and go as the nodes of /dev/snd.
    if (DIR* dir = ::opendir("/dev/snd")) {
        std::vector<std::string> nodes;
        while (const dirent* e = ::readdir(dir))
            nodes.emplace_back(e->d_name);
        ::closedir(dir);
        std::sort(nodes.begin(), nodes.end());
        for (const std::string& n : nodes)
            stamp += n + "/";
    }
    return stamp;
}

std::vector<std::string> AlsaEndpointNames(DataFlow flow)
{
    const QuietProbe quiet;
    std::lock_guard<std::mutex> lock(ConfigLock());
    RefreshConfig();
    std::vector<std::string> names;
    for (const EndpointInfo& e : ListEndpoints(flow, false))
        names.push_back(e.name);
    return names;
}

std::string AlsaDefaultPcmDefinition()
{
    const QuietProbe quiet;
    std::lock_guard<std::mutex> lock(ConfigLock());
    RefreshConfig();
    std::string text;
    if (snd_config_update() < 0 || snd_config == nullptr)
        return text;
    snd_config_t* node = nullptr;
    if (snd_config_search(snd_config, "pcm.default", &node) < 0 || node == nullptr)
        return text;
    snd_output_t* out = nullptr;
    if (snd_output_buffer_open(&out) < 0)
        return text;
    if (snd_config_save(node, out) >= 0) {
        char* buf = nullptr;
        const size_t n = snd_output_buffer_string(out, &buf);
        if (buf != nullptr)
            text.assign(buf, n);
    }
    snd_output_close(out);
    return text;
}

}  // namespace coreaudio
