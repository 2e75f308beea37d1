// The JACK client driver (jackdriver.h).
// Threads: the GUI thread sets everything up; the ports, buffers and callbacks do not change
// while the client is active. running_ (release by start, acquire by the process callback) and
// dead_ (set by the shutdown callback) are the only words the threads share while active.
#include "jackdriver.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <jack/jack.h>
#include <unistd.h>
#include <vector>

namespace asio {

namespace {

// Every client of this process gets a name no other process uses: libjack names a client's
// notification socket after the client name alone, whatever the server.
std::string UniqueClientName()
{
    static std::atomic<unsigned> counter{0};
    char name[48];
    std::snprintf(name,
                  sizeof name,
                  "orvacast-%ld-%u",
                  long(getpid()),
                  counter.fetch_add(1, std::memory_order_relaxed));
    return name;
}

jack_client_t* OpenClient(const std::string& server, jack_status_t* status)
{
    int options = JackNoStartServer;
    if (!server.empty())
        options |= JackServerName;
    return jack_client_open(UniqueClientName().c_str(),
                            jack_options_t(options),
                            status,
                            server.empty() ? nullptr : server.c_str());
}

std::vector<std::string> PhysicalPorts(jack_client_t* client, unsigned long flags)
{
    std::vector<std::string> names;
    const char** ports =
        jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, flags | JackPortIsPhysical);
    if (ports == nullptr)
        return names;
    for (const char** p = ports; *p != nullptr; ++p)
        names.emplace_back(*p);
    jack_free(ports);
    return names;
}

constexpr float kFullScale = 2147483648.0f;  // 2^31

inline int32_t FloatToInt32(float f)
{
    const float s = f * kFullScale;
    if (s >= 2147483520.0f)  // the largest float below 2^31
        return INT32_MAX;
    if (s <= -kFullScale)
        return INT32_MIN;
    if (!(s == s))
        return 0;
    return int32_t(s);
}

class JackAsioDriver : public AsioDriver {
public:
    JackAsioDriver(std::string name, std::string server)
        : name_(std::move(name)), server_(std::move(server))
    {
        std::snprintf(error_, sizeof error_, "JackAsioDriver: not initialised");
    }
    ~JackAsioDriver() override
    {
        disposeBuffers();
        if (client_ != nullptr)
            jack_client_close(client_);
    }

    ASIOBool init(void*) override
    {
        if (client_ != nullptr)
            return ASIOTrue;
        jack_status_t status = jack_status_t(0);
        client_ = OpenClient(server_, &status);
        if (client_ == nullptr) {
            std::snprintf(error_,
                          sizeof error_,
                          "JackAsioDriver::init: no JACK server \"%s\" (status 0x%x)",
                          server_.c_str(),
                          unsigned(status));
            return ASIOFalse;
        }
        jack_set_process_callback(client_, &JackAsioDriver::Process, this);
        jack_on_info_shutdown(client_, &JackAsioDriver::Shutdown, this);
        captures_ = PhysicalPorts(client_, JackPortIsOutput);
        playbacks_ = PhysicalPorts(client_, JackPortIsInput);
        frames_ = long(jack_get_buffer_size(client_));
        rate_ = double(jack_get_sample_rate(client_));
        error_[0] = 0;
        return ASIOTrue;
    }
    void getDriverName(char* name) override
    {
        std::strncpy(name, name_.c_str(), 31);
        name[31] = 0;
    }
    long getDriverVersion() override { return 1; }
    void getErrorMessage(char* text) override
    {
        std::strncpy(text, error_, 123);
        text[123] = 0;
    }

    ASIOError start() override
    {
        if (client_ == nullptr || dead_.load(std::memory_order_acquire))
            return ASE_NotPresent;
        if (ports_.empty())
            return ASE_InvalidMode;
        half_ = 0;
        running_.store(true, std::memory_order_release);  // pairs with Process's acquire
        if (jack_activate(client_) != 0) {
            running_.store(false, std::memory_order_relaxed);
            return ASE_HWMalfunction;
        }
        active_ = true;
        for (Port& p : ports_) {
            const char* own = jack_port_name(p.port);
            if (p.input)
                jack_connect(client_, captures_[size_t(p.channel)].c_str(), own);
            else
                jack_connect(client_, own, playbacks_[size_t(p.channel)].c_str());
        }
        return ASE_OK;
    }
    ASIOError stop() override
    {
        running_.store(false, std::memory_order_relaxed);
        if (client_ == nullptr)
            return ASE_NotPresent;
        if (active_) {
            active_ = false;
            if (!dead_.load(std::memory_order_acquire))
                jack_deactivate(client_);
        }
        return ASE_OK;
    }
    ASIOError getChannels(long* inputs, long* outputs) override
    {
        if (client_ == nullptr)
            return ASE_NotPresent;
        *inputs = long(captures_.size());
        *outputs = long(playbacks_.size());
        return ASE_OK;
    }
    ASIOError getLatencies(long* input, long* output) override
    {
        if (client_ == nullptr)
            return ASE_NotPresent;
        *input = frames_;
        *output = frames_;
        return ASE_OK;
    }
    ASIOError
    getBufferSize(long* minSize, long* maxSize, long* preferred, long* granularity) override
    {
        if (client_ == nullptr)
            return ASE_NotPresent;
        *minSize = *maxSize = *preferred = frames_;
        *granularity = 0;
        return ASE_OK;
    }
    ASIOError canSampleRate(ASIOSampleRate rate) override
    {
        if (client_ == nullptr)
            return ASE_NotPresent;
        return std::fabs(rate - rate_) < 0.5 ? ASE_OK : ASE_NoClock;
    }
    ASIOError getSampleRate(ASIOSampleRate* rate) override
    {
        if (client_ == nullptr)
            return ASE_NotPresent;
        *rate = rate_;
        return ASE_OK;
    }
    ASIOError setSampleRate(ASIOSampleRate rate) override { return canSampleRate(rate); }
    ASIOError getChannelInfo(ASIOChannelInfo* info) override
    {
        if (client_ == nullptr)
            return ASE_NotPresent;
        const std::vector<std::string>& list = info->isInput ? captures_ : playbacks_;
        if (info->channel < 0 || info->channel >= long(list.size()))
            return ASE_InvalidParameter;
        const std::string& full = list[size_t(info->channel)];
        jack_port_t* port = jack_port_by_name(client_, full.c_str());
        JackChannelName(port != nullptr ? jack_port_short_name(port) : full.c_str(), info->name);
        info->type = ASIOSTInt32LSB;
        info->channelGroup = 0;
        info->isActive = ASIOFalse;
        for (const Port& p : ports_)
            if (p.channel == info->channel && p.input == (info->isInput != 0))
                info->isActive = ASIOTrue;
        return ASE_OK;
    }
    ASIOError createBuffers(ASIOBufferInfo* infos,
                            long channels,
                            long bufferSize,
                            const ASIOCallbacks* callbacks) override
    {
        if (client_ == nullptr)
            return ASE_NotPresent;
        if (!ports_.empty() || active_)
            return ASE_InvalidMode;
        if (infos == nullptr || callbacks == nullptr || channels <= 0 || bufferSize != frames_)
            return ASE_InvalidParameter;
        for (long k = 0; k < channels; ++k) {
            const std::vector<std::string>& list = infos[k].isInput ? captures_ : playbacks_;
            if (infos[k].channelNum < 0 || infos[k].channelNum >= long(list.size()))
                return ASE_InvalidParameter;
        }
        callbacks_ = *callbacks;
        ports_.reserve(size_t(channels));
        long inputs = 0, outputs = 0;
        for (long k = 0; k < channels; ++k) {
            Port p;
            p.input = infos[k].isInput != 0;
            p.channel = infos[k].channelNum;
            // in_1 ... and out_1 ..., numbered in each direction in the order of the buffers.
            char portName[32];
            std::snprintf(portName,
                          sizeof portName,
                          "%s_%ld",
                          p.input ? "in" : "out",
                          p.input ? ++inputs : ++outputs);
            p.port = jack_port_register(client_,
                                        portName,
                                        JACK_DEFAULT_AUDIO_TYPE,
                                        p.input ? JackPortIsInput : JackPortIsOutput,
                                        0);
            if (p.port == nullptr) {
                disposeBuffers();
                return ASE_NoMemory;
            }
            p.halves.assign(size_t(2 * frames_), 0);
            ports_.push_back(std::move(p));
        }
        for (long k = 0; k < channels; ++k) {
            infos[k].buffers[0] = ports_[size_t(k)].halves.data();
            infos[k].buffers[1] = ports_[size_t(k)].halves.data() + frames_;
        }
        return ASE_OK;
    }
    ASIOError disposeBuffers() override
    {
        if (client_ == nullptr)
            return ASE_NotPresent;
        stop();
        if (!dead_.load(std::memory_order_acquire))
            for (Port& p : ports_)
                jack_port_unregister(client_, p.port);
        ports_.clear();
        return ASE_OK;
    }
    ASIOError controlPanel() override { return ASE_NotPresent; }
    ASIOError outputReady() override { return ASE_NotPresent; }

private:
    struct Port {
        jack_port_t* port = nullptr;
        bool input = false;
        long channel = 0;
        std::vector<int32_t> halves;  // two halves of frames_ samples
    };

    static int Process(jack_nframes_t nframes, void* arg)
    {
        auto* d = static_cast<JackAsioDriver*>(arg);
        const bool run = d->running_.load(std::memory_order_acquire) &&
                         !d->dead_.load(std::memory_order_acquire) && long(nframes) == d->frames_;
        const int h = d->half_;
        for (Port& p : d->ports_) {
            float* buf = static_cast<float*>(jack_port_get_buffer(p.port, nframes));
            int32_t* half = p.halves.data() + h * d->frames_;
            if (p.input) {
                if (run)
                    for (jack_nframes_t i = 0; i < nframes; ++i)
                        half[i] = FloatToInt32(buf[i]);
            } else if (!run) {
                std::memset(buf, 0, sizeof(float) * nframes);
            }
        }
        if (!run)
            return 0;
        if (d->callbacks_.bufferSwitch != nullptr)
            d->callbacks_.bufferSwitch(h, ASIOTrue);
        for (Port& p : d->ports_) {
            if (p.input)
                continue;
            float* buf = static_cast<float*>(jack_port_get_buffer(p.port, nframes));
            const int32_t* half = p.halves.data() + h * d->frames_;
            for (jack_nframes_t i = 0; i < nframes; ++i)
                buf[i] = float(half[i]) * (1.0f / kFullScale);
        }
        d->half_ = h ^ 1;
        return 0;
    }

    static void Shutdown(jack_status_t code, const char* reason, void* arg)
    {
        auto* d = static_cast<JackAsioDriver*>(arg);
        std::snprintf(d->error_,
                      sizeof d->error_,
                      "The JACK server stopped (%s, 0x%x)",
                      reason != nullptr ? reason : "",
                      unsigned(code));
        d->dead_.store(true, std::memory_order_release);
        if (d->running_.load(std::memory_order_acquire) && d->callbacks_.asioMessage != nullptr)
            d->callbacks_.asioMessage(kAsioResetRequest, 0, nullptr, nullptr);
    }

    std::string name_, server_;
    jack_client_t* client_ = nullptr;
    std::vector<std::string> captures_, playbacks_;  // full port names, by channel number
    std::vector<Port> ports_;
    long frames_ = 0;
    double rate_ = 0;
    bool active_ = false;
    int half_ = 0;  // process thread only while active
    ASIOCallbacks callbacks_{};
    std::atomic<bool> running_{false};
    std::atomic<bool> dead_{false};
    char error_[124];
};

}  // namespace

bool JackServerRuns(const std::string& server)
{
    jack_status_t status = jack_status_t(0);
    jack_client_t* client = OpenClient(server, &status);
    if (client == nullptr)
        return false;
    jack_client_close(client);
    return true;
}

std::unique_ptr<AsioDriver> CreateJackAsioDriver(const std::string& name, const std::string& server)
{
    return std::make_unique<JackAsioDriver>(name, server);
}

void JackChannelName(const char* utf8, char out[32])
{
    int n = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8 != nullptr ? utf8 : "");
    while (*p != 0 && n < 31) {
        unsigned c = *p;
        int extra = c < 0x80             ? 0
                    : (c & 0xE0) == 0xC0 ? 1
                    : (c & 0xF0) == 0xE0 ? 2
                    : (c & 0xF8) == 0xF0 ? 3
                                         : -1;
        if (extra < 0) {
            out[n++] = '?';
            ++p;
            continue;
        }
        uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        int k = 1;
        for (; k <= extra; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                break;
            cp = (cp << 6) | (p[k] & 0x3F);
        }
        if (k <= extra) {  // cut short: one "?" for the lead byte, the rest read afresh
            out[n++] = '?';
            ++p;
            continue;
        }
        p += extra + 1;
        out[n++] = cp <= 0xFF ? char(cp) : '?';
    }
    out[n] = 0;
}

}  // namespace asio
