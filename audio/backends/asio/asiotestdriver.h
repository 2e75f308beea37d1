// The in-process test driver: an ASIO-shaped driver whose channels, sample types, rate
// behaviour and buffer size the test sets, and which calls the host back when the test steps it
// (or from a thread of its own). It is offered only while a test installs it through
// InstallAsioTestDriver; the program never lists it.
//
// Threads: the test and the host call it on one thread. With threaded set, start() runs a
// thread that calls bufferSwitch about once a millisecond until stop().
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "asiodriver.h"

namespace asio {

struct AsioTestDriverConfig {
    std::vector<std::string> inputNames{"In 1", "In 2"};
    std::vector<std::string> outputNames{"Out 1", "Out 2"};
    ASIOSampleType inputType = ASIOSTInt32LSB;
    ASIOSampleType outputType = ASIOSTInt32LSB;
    long bufferFrames = 256;
    double rateHz = 48000;         // what getSampleRate reports
    std::vector<double> canRates;  // rates canSampleRate accepts besides rateHz
    int settleReads = 0;           // reads after a set before the set rate shows (-1: never)
    bool setRateFails = false;     // setSampleRate answers an error and changes nothing
    bool outputReady = false;      // outputReady answers ASE_OK
    bool initFails = false;
    bool threaded = false;
};

class AsioTestDriver : public AsioDriver {
public:
    explicit AsioTestDriver(const AsioTestDriverConfig& config);
    ~AsioTestDriver() override;

    ASIOBool init(void* sysHandle) override;
    void getDriverName(char* name) override;
    long getDriverVersion() override { return 1; }
    void getErrorMessage(char* text) override;
    ASIOError start() override;
    ASIOError stop() override;
    ASIOError getChannels(long* inputs, long* outputs) override;
    ASIOError getLatencies(long* input, long* output) override;
    ASIOError
    getBufferSize(long* minSize, long* maxSize, long* preferred, long* granularity) override;
    ASIOError canSampleRate(ASIOSampleRate rate) override;
    ASIOError getSampleRate(ASIOSampleRate* rate) override;
    ASIOError setSampleRate(ASIOSampleRate rate) override;
    ASIOError getChannelInfo(ASIOChannelInfo* info) override;
    ASIOError createBuffers(ASIOBufferInfo* infos,
                            long channels,
                            long bufferSize,
                            const ASIOCallbacks* callbacks) override;
    ASIOError disposeBuffers() override;
    ASIOError controlPanel() override;
    ASIOError outputReady() override;

    // Calls the host's buffer switch for half h, as the driver's thread would.
    void Cycle(int h);
    // Asks the host for a reset, as a driver whose device went away would.
    long RequestReset();
    // The bytes of buffer k (inputs first, in the order of createBuffers), half h.
    uint8_t* Half(int k, int h);
    int BytesPerSample(bool input) const;

    AsioTestDriverConfig config;
    ASIOBufferInfo infos[16] = {};
    long bufferCount = 0;
    int setRateCalls = 0, controlPanelCalls = 0, outputReadyCalls = 0;
    bool started = false;

private:
    void Run();

    ASIOCallbacks callbacks_{};
    std::vector<std::vector<uint8_t>> buffers_;
    double pendingRate_ = 0;
    int readsUntilSet_ = 0;
    std::atomic<bool> run_{false};
    std::thread thread_;
};

// Offers one test driver under name, made from config; the driver most recently made is in
// *made (null after it was released). Removes the offer with name empty. GUI thread.
void InstallAsioTestDriver(const std::string& name,
                           const AsioTestDriverConfig* config,
                           AsioTestDriver** made);

}  // namespace asio
