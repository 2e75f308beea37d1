// An in-process Core-Audio-shaped layer for the WASAPI back-end's unit tests: scripted endpoints,
// format answers, periods, alignment errors and capture packets; it records what the back-end
// asked and what it rendered.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "backends/wasapi/corelayer.h"

struct FakeLayerEndpoint {
    std::string name;
    coreaudio::WAVEFORMATEXTENSIBLE mix{};
    // Answers IsFormatSupported; null accepts everything.
    std::function<coreaudio::HRESULT(coreaudio::ShareMode,
                                     const coreaudio::WAVEFORMATEXTENSIBLE&,
                                     coreaudio::WAVEFORMATEXTENSIBLE*,
                                     bool*)>
        supports;
    int64_t defaultPeriod = 100000;  // [100 ns]
    int64_t minimumPeriod = 30000;
    int unalignedInits = 0;      // Initialize fails as not aligned this often
    uint32_t alignedFrames = 0;  // the buffer size such a failure reports
    bool activateFails = false;
};

struct FakeLayerInit {
    bool capture;
    coreaudio::ShareMode mode;
    uint32_t flags;
    int64_t duration;
    int64_t periodicity;
    coreaudio::WAVEFORMATEXTENSIBLE format;
    int client;  // serial number of the activated client
};

class FakeLayer {
public:
    std::vector<FakeLayerEndpoint> capture, render;
    std::string defaultCapture = "Mic", defaultRender = "Speakers";

    // Recorded.
    std::vector<coreaudio::WAVEFORMATEXTENSIBLE> exclusiveAsks;
    std::vector<FakeLayerInit> inits;
    int activations = 0;

    // Streaming: packets the capture stream hands out, what the render stream received.
    void PushPacket(std::vector<uint8_t> bytes, uint32_t frames);
    std::vector<uint8_t> Rendered();
    std::vector<uint32_t> RenderRequests();
    uint32_t bufferFrames = 960;
    uint32_t renderPadding = 0;
    bool captureGetBufferFails = false;
    bool renderGetBufferFails = false;  // a render device that went away

    std::unique_ptr<coreaudio::DeviceEnumerator> MakeEnumerator();

    // Internal state shared with the fake objects.
    std::mutex mutex;
    std::deque<std::pair<std::vector<uint8_t>, uint32_t>> packets;
    uint64_t capturePosition = 0;
    std::vector<uint8_t> rendered;
    std::vector<uint32_t> renderRequests;
    coreaudio::AudioEvent* event = nullptr;
};

// An extensible format of the given shape; float when isFloat.
coreaudio::WAVEFORMATEXTENSIBLE
MakeWave(int channels, int rate, int container, int valid, bool isFloat = false);
