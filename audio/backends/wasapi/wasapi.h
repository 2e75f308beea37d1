// The WASAPI-shaped back-end as CLiveLib drives it: endpoint lists for the device listings, the
// set-up of both streams for a choice, start and stop of its thread, and its last error text.
// The layer over ALSA implements this class; until one is installed with SetWasapiFactory,
// CreateWasapiBackend gives null, so "Wasapi" driver strings list nothing and fail to open.
//
// Threads: every member runs on the GUI thread; the implementation's own thread moves the audio
// and reaches CLiveLib through the hand-over of backends/audiobackend.h. finished() and
// finishedThread() are emitted from that thread and arrive queued.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVector>

#include "corelayer.h"

class QAudioFormat;

// One endpoint.
struct WasapiDevice {
    int probed = 0;  // 1 for every endpoint getDeviceInfo listed
    int index = 0;   // position in its endpoint collection
    QString name;    // the endpoint's friendly name
    bool isDefaultRender = false;
    bool isDefaultCapture = false;
    int mixChannels = 0;    // shared-mode mix format
    int mixRate = 0;        // [Hz]
    int exclusiveRate = 0;  // [Hz] of the format the exclusive probe settled on
    coreaudio::WAVEFORMATEXTENSIBLE mixFormat{};        // the shared-mode mix format
    coreaudio::WAVEFORMATEXTENSIBLE exclusiveFormat{};  // what the exclusive probe settled on
};

class Wasapi : public QObject {
    Q_OBJECT

public:
    explicit Wasapi(QObject* parent = nullptr) : QObject(parent) {}
    ~Wasapi() override = default;  // an implementation stops its thread here

    // Fills captureDevices and renderDevices; clears errorText, sets it on the first failure.
    virtual void getDeviceInfo() = 0;
    // The formats CLiveLib owns; the stream set-up adjusts them to what the endpoints take.
    virtual void SetFormats(QAudioFormat* input, QAudioFormat* output) = 0;
    // Opens both endpoints for the named devices ("System default": the default endpoint).
    // latencyMs negative: the device's default period. False with errorText set on failure.
    virtual bool
    InitDevices(const QString& input, const QString& output, int latencyMs, bool exclusive) = 0;
    virtual void releaseClients() = 0;
    virtual bool StartWasapi() = 0;
    // Stops and joins the thread; harmless when it does not run.
    virtual void stopThread() = 0;
    // The chosen device channel of each stream channel (CLiveLib's input and output channel
    // lists); used when a stream has more than 2 channels. GUI thread, while no thread runs.
    virtual void SetChannelMap(const QVector<int>& input, const QVector<int>& output)
    {
        (void)input;
        (void)output;
    }
    // Whether the thread moves audio now.
    virtual bool isRunning() const { return false; }

    QString errorText;  // begins with "Wasapi::" and the operation; empty: no error
    // The device the thread lost when it ended on an error; kNoLoss otherwise (a stop, an
    // error that loses nothing).
    enum Loss : int { kNoLoss = 0, kCaptureLoss, kRenderLoss };
    Loss lostDevice = kNoLoss;
    QList<WasapiDevice> captureDevices;
    QList<WasapiDevice> renderDevices;

signals:
    void finished();
    void finishedThread();
};

// Makes the back-end object, or null when no layer is installed.
using WasapiFactory = Wasapi* (*)();
// Installs a factory (null: none). GUI thread, before the first CreateWasapi; tests install a
// fake and remove it again.
void SetWasapiFactory(WasapiFactory factory);
Wasapi* CreateWasapiBackend();
