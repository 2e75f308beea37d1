// The in-process test driver (asiotestdriver.h).
#include "asiotestdriver.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <pthread.h>

namespace asio {

namespace {

struct Offer {
    AsioTestDriverHook hook;
    const AsioTestDriverConfig* config = nullptr;
    AsioTestDriver** made = nullptr;
};
Offer g_offer;

// The made driver clears the test's pointer when the host releases it.
class OfferedDriver : public AsioTestDriver {
public:
    OfferedDriver(const AsioTestDriverConfig& c, AsioTestDriver** made)
        : AsioTestDriver(c), made_(made)
    {
        if (made_ != nullptr)
            *made_ = this;
    }
    ~OfferedDriver() override
    {
        if (made_ != nullptr && *made_ == this)
            *made_ = nullptr;
    }

private:
    AsioTestDriver** made_;
};

std::unique_ptr<AsioDriver> MakeOffered(const std::string&, void*)
{
    if (g_offer.config == nullptr)
        return nullptr;
    return std::make_unique<OfferedDriver>(*g_offer.config, g_offer.made);
}

}  // namespace

AsioTestDriver::AsioTestDriver(const AsioTestDriverConfig& c) : config(c) {}

AsioTestDriver::~AsioTestDriver()
{
    stop();
}

ASIOBool AsioTestDriver::init(void*)
{
    return config.initFails ? ASIOFalse : ASIOTrue;
}

void AsioTestDriver::getDriverName(char* name)
{
    std::strcpy(name, "Test driver");
}

void AsioTestDriver::getErrorMessage(char* text)
{
    std::strcpy(text, config.initFails ? "AsioTestDriver::init: refused" : "");
}

ASIOError AsioTestDriver::start()
{
    if (bufferCount == 0)
        return ASE_InvalidMode;
    started = true;
    if (config.threaded && !run_.load()) {
        run_.store(true);
        thread_ = std::thread([this] {
            pthread_setname_np(pthread_self(), "asioTestDriver");
            Run();
        });
    }
    return ASE_OK;
}

ASIOError AsioTestDriver::stop()
{
    started = false;
    if (thread_.joinable()) {
        run_.store(false);
        thread_.join();
    }
    return ASE_OK;
}

void AsioTestDriver::Run()
{
    int h = 0;
    while (run_.load()) {
        Cycle(h);
        h ^= 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

ASIOError AsioTestDriver::getChannels(long* inputs, long* outputs)
{
    *inputs = long(config.inputNames.size());
    *outputs = long(config.outputNames.size());
    return ASE_OK;
}

ASIOError AsioTestDriver::getLatencies(long* input, long* output)
{
    *input = *output = config.bufferFrames;
    return ASE_OK;
}

ASIOError AsioTestDriver::getBufferSize(long* minSize, long* maxSize, long* preferred, long* gran)
{
    *minSize = *maxSize = *preferred = config.bufferFrames;
    *gran = 0;
    return ASE_OK;
}

ASIOError AsioTestDriver::canSampleRate(ASIOSampleRate rate)
{
    if (std::fabs(rate - config.rateHz) < 0.5)
        return ASE_OK;
    for (double r : config.canRates)
        if (std::fabs(rate - r) < 0.5)
            return ASE_OK;
    return ASE_NoClock;
}

ASIOError AsioTestDriver::getSampleRate(ASIOSampleRate* rate)
{
    if (pendingRate_ != 0 && config.settleReads >= 0 && readsUntilSet_-- <= 0) {
        config.rateHz = pendingRate_;
        pendingRate_ = 0;
    }
    *rate = config.rateHz;
    return ASE_OK;
}

ASIOError AsioTestDriver::setSampleRate(ASIOSampleRate rate)
{
    ++setRateCalls;
    if (config.setRateFails)
        return ASE_NoClock;
    if (config.settleReads == 0) {
        config.rateHz = rate;
    } else if (pendingRate_ != rate) {
        pendingRate_ = rate;
        readsUntilSet_ = config.settleReads;
    }
    return ASE_OK;
}

ASIOError AsioTestDriver::getChannelInfo(ASIOChannelInfo* info)
{
    const std::vector<std::string>& names = info->isInput ? config.inputNames : config.outputNames;
    if (info->channel < 0 || info->channel >= long(names.size()))
        return ASE_InvalidParameter;
    std::strncpy(info->name, names[size_t(info->channel)].c_str(), 31);
    info->name[31] = 0;
    info->type = info->isInput ? config.inputType : config.outputType;
    info->channelGroup = 0;
    info->isActive = ASIOFalse;
    return ASE_OK;
}

int AsioTestDriver::BytesPerSample(bool input) const
{
    const int n = AsioSampleBytes(input ? config.inputType : config.outputType);
    return n > 0 ? n : 4;  // an unknown type still gets buffers
}

ASIOError AsioTestDriver::createBuffers(ASIOBufferInfo* in,
                                        long channels,
                                        long bufferSize,
                                        const ASIOCallbacks* callbacks)
{
    if (channels < 0 || channels > 16 || bufferSize <= 0 || bufferSize != config.bufferFrames)
        return ASE_InvalidParameter;
    callbacks_ = *callbacks;
    buffers_.clear();
    for (long k = 0; k < channels; ++k) {
        const size_t half = size_t(bufferSize) * size_t(BytesPerSample(in[k].isInput != 0));
        buffers_.emplace_back(2 * half, uint8_t(0));
        in[k].buffers[0] = buffers_.back().data();
        in[k].buffers[1] = buffers_.back().data() + half;
        infos[k] = in[k];
    }
    bufferCount = channels;
    return ASE_OK;
}

ASIOError AsioTestDriver::disposeBuffers()
{
    stop();
    buffers_.clear();
    bufferCount = 0;
    return ASE_OK;
}

ASIOError AsioTestDriver::controlPanel()
{
    ++controlPanelCalls;
    return ASE_OK;
}

ASIOError AsioTestDriver::outputReady()
{
    ++outputReadyCalls;
    return config.outputReady ? ASE_OK : ASE_NotPresent;
}

void AsioTestDriver::Cycle(int h)
{
    if (callbacks_.bufferSwitch != nullptr)
        callbacks_.bufferSwitch(h, ASIOTrue);
}

long AsioTestDriver::RequestReset()
{
    return callbacks_.asioMessage != nullptr
               ? callbacks_.asioMessage(kAsioResetRequest, 0, nullptr, nullptr)
               : 0;
}

uint8_t* AsioTestDriver::Half(int k, int h)
{
    return static_cast<uint8_t*>(infos[k].buffers[h]);
}

void InstallAsioTestDriver(const std::string& name,
                           const AsioTestDriverConfig* config,
                           AsioTestDriver** made)
{
    if (name.empty() || config == nullptr) {
        SetAsioTestDriverHook(nullptr);
        g_offer = Offer();
        return;
    }
    g_offer.hook.names = {name};
    g_offer.hook.make = &MakeOffered;
    g_offer.hook.user = nullptr;
    g_offer.config = config;
    g_offer.made = made;
    SetAsioTestDriverHook(&g_offer.hook);
}

}  // namespace asio
