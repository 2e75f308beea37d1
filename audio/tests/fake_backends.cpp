/*
 * Stands in for the WASAPI and ASIO layers without touching a driver: answers come from fields the
 * test sets, and calls leave counts or values behind for it to check. Make publishes each WASAPI
 * object it creates in a static pointer, so a test can adjust an object it did not create itself.
 * The ASIO side is all static, so its state lasts from one test to the next until Reset.
 */
#include "fake_backends.h"

WasapiDevice FakeEndpoint(const char* name, int channels, bool defaultCapture, bool defaultRender)
{
    WasapiDevice d;
    d.probed = 1;
    d.name = QString::fromUtf8(name);
    d.mixChannels = channels;
    d.mixRate = 48000;
    d.exclusiveRate = 96000;
    d.isDefaultCapture = defaultCapture;
    d.isDefaultRender = defaultRender;
    return d;
}

FakeWasapi* FakeWasapi::last = nullptr;
int FakeWasapi::made = 0;

Wasapi* FakeWasapi::Make()
{
    // The caller gets the object; last is a plain second pointer to it, good only while that
    // object lives.
    ++made;
    last = new FakeWasapi;
    last->renderDevices = {FakeEndpoint("Speakers", 2, false, true)};
    last->captureDevices = {FakeEndpoint("Mic", 1, true, false)};
    return last;
}

bool FakeWasapi::InitDevices(const QString& in, const QString& out, int latencyMs, bool exclusive)
{
    // Recorded before the initOk check, so a refused attempt shows too, while the formats stay as
    // they were.
    lastExclusive = exclusive;
    if (!initOk)
        return false;
    for (QAudioFormat* f : {input, output}) {
        if (f != nullptr) {
            f->setChannelCount(initChannels);
            f->setSampleRate(initRate);
        }
    }
    return true;
}

QStringList FakeAsio::names;
AsioChannelNames FakeAsio::probe;
QString FakeAsio::loadable;
int FakeAsio::openRate = 48000;
int FakeAsio::buffer = 256;
bool FakeAsio::startOk = true;
int FakeAsio::opens = 0, FakeAsio::starts = 0, FakeAsio::stops = 0, FakeAsio::closes = 0;

void FakeAsio::Reset()
{
    names.clear();
    probe = AsioChannelNames();
    loadable.clear();
    openRate = 48000;
    buffer = 256;
    startOk = true;
    opens = starts = stops = closes = 0;
}

const AsioHostLayer FakeAsio::layer = {
    []() { return FakeAsio::names; },
    [](const QString& driver, AsioChannelNames* out) {
        if (driver != FakeAsio::loadable)
            return false;
        *out = FakeAsio::probe;
        return true;
    },
    [](const QString&, const OrvaAudioDevice&, const OrvaAudioDevice&, int) {
        ++FakeAsio::opens;
        return FakeAsio::openRate;
    },
    []() { return FakeAsio::buffer; },
    []() {
        ++FakeAsio::starts;
        return FakeAsio::startOk;
    },
    []() { ++FakeAsio::stops; },
    []() { ++FakeAsio::closes; },
    nullptr,
};
