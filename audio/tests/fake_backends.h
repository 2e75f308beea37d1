// Fakes of the WASAPI layer and the ASIO driver layer, for the listings and the host's branches.
#pragma once

#include <QAudioFormat>

#include "audiodevice.h"
#include "backends/asio/asiohost.h"
#include "backends/wasapi/wasapi.h"

WasapiDevice FakeEndpoint(const char* name, int channels, bool defaultCapture, bool defaultRender);

// Endpoint lists set by the test; InitDevices succeeds when initOk and then sets both formats to
// initChannels at initRate; StartWasapi returns startOk.
class FakeWasapi : public Wasapi {
public:
    void getDeviceInfo() override { ++deviceInfoCalls; }
    void SetFormats(QAudioFormat* in, QAudioFormat* out) override
    {
        input = in;
        output = out;
    }
    bool InitDevices(const QString& in, const QString& out, int latencyMs, bool exclusive) override;
    void releaseClients() override { ++releaseCalls; }
    bool StartWasapi() override { return startOk; }
    void stopThread() override { ++stopCalls; }

    QAudioFormat* input = nullptr;
    QAudioFormat* output = nullptr;
    bool initOk = true;
    bool startOk = true;
    int initChannels = 2;
    int initRate = 48000;
    bool lastExclusive = false;
    int deviceInfoCalls = 0, releaseCalls = 0, stopCalls = 0;

    static FakeWasapi* last;  // the one the factory made last
    static int made;          // objects the factory made
    static Wasapi* Make();
};

// A driver layer whose answers the test sets.
struct FakeAsio {
    static QStringList names;
    static AsioChannelNames probe;
    static QString loadable;  // the one driver that loads for a probe
    static int openRate;      // returned by open
    static int buffer;
    static bool startOk;
    static int opens, starts, stops, closes;
    static const AsioHostLayer layer;
    static void Reset();
};
