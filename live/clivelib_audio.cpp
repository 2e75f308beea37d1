// CLiveLib's audio devices: the audio choice, the formats derived from it, opening and closing
// the chosen back-end, and the device listings. Built into the live library.
//
// Threads: everything here runs on the GUI thread, except what is posted to Qt audio's thread.
//   GUI thread   the audio choice, Qt's device lists and default devices, the check of the
//                server's devices (bounded, kServerAnswerMs), the revival of Qt's PulseAudio
//                engine (its object lives here), opening and closing every back-end.
//   "qtaudio"    (QtAudioThread) Qt audio's streams and their AudioInfo bridges are made,
//                started, stopped and freed there; their timers read the input and write the
//                output there, through the hand-over. The GUI thread waits for each start and
//                stop within a bound (kQtStartWaitMs, kQtStopWaitMs) and abandons a thread that
//                overruns it (stuck in Qt's plug-in), so nothing waits on it for ever.
//   device threads  the test device, the WASAPI layer and an ASIO driver call the hand-over
//                on their own threads.
// Hand-over: a start's results (QtStreamSet, backends/qtaudio/qtstreamset.h) are written on the
// audio thread before its Run returns and read by the GUI thread after. A stream's loss is seen
// on the thread that stopped it and queued to the GUI thread (AudioDeviceLost). The hand-over
// table is installed before a back-end starts and stays until CLiveLib goes.
#include <memory>

#include <QMessageBox>
#include <QTime>

#include "audioformats.h"
#include "backends/asio/asiohost.h"
#include "backends/audiobackend.h"
#include "backends/null/nullaudio.h"
#include "backends/qtaudio/audioinfo.h"
#include "backends/qtaudio/pulseserver.h"
#include "backends/qtaudio/qtaudiothread.h"
#include "backends/qtaudio/qtpulseengine.h"
#include "backends/qtaudio/qtstreamset.h"
#include "backends/wasapi/wasapi.h"
#include "clivelib.h"
#include "windowhelpers.h"

namespace {

const QLatin1String kOff("Off");

// The sound server lists its devices in a few milliseconds; one that has not answered in 0.5 s
// (a hundred times that) is taken as absent, and audio does not start. The GUI thread waits for
// it, so it stays well below the 5 s without progress after which the termination watch takes
// that thread for held.
constexpr int kServerAnswerMs = 500;  // [ms]

// Qt's plug-in opens a stream on a healthy server in one round trip to it, tens of milliseconds;
// both streams get a hundred times that on two busy cores. The GUI thread waits for the start, so
// the bound stays below the 5 s without progress after which the termination watch takes that
// thread for held. A start that overran it (a plug-in waiting for a stream that never comes)
// failed.
constexpr int kQtStartWaitMs = 2000;  // [ms]
// Stopping and freeing both streams takes milliseconds; the bound keeps a shutdown (2 s in all
// after SIGTERM, the call's BYE included) from waiting on a plug-in call that hangs.
constexpr int kQtStopWaitMs = 400;  // [ms]

// Qt reads its PulseAudio input on a timer of the period the server grants and hands a whole
// period over at once. A microphone gets 10 to 25 ms; a period beyond 100 ms (a source with a
// fixed latency, such as a network or generator source) reaches the station in blocks of that
// length, later by as much.
constexpr qint64 kLongInputPeriodUs = 100000;  // [us]

// The driver's notification thread: the news goes to the GUI thread, queued on the object, so
// a CLiveLib that is gone by then receives nothing.
void OnAsioReset(void* user)
{
    auto* lib = static_cast<CLiveLib*>(user);
    QMetaObject::invokeMethod(
        lib, [lib] { lib->asioFinished(); }, Qt::QueuedConnection);
}

// Device rates follow the profile; a rate a device cannot give (below 44100 Hz, or none) runs
// the device at 48 kHz and leaves the conversion to the engine.
int32_t DeviceRate(int32_t profileRate)
{
    return profileRate < 44100 || profileRate > 192000 ? 48000 : profileRate;
}

int64_t TimeOfDayMicros()
{
    return int64_t(QTime::currentTime().msecsSinceStartOfDay()) * 1000;
}

NullStreamFormat ToStreamFormat(const QAudioFormat& f)
{
    NullStreamFormat s;
    s.rate = f.sampleRate();
    s.channels = f.channelCount();
    s.sampleBits = f.sampleSize();
    return s;
}

// The hand-over's entry points. Qt's buffers need not be aligned for int; the host reads the
// bytes as bytes.
int HandoverInput(void* user, const char* data, int bytes, int64_t timeStamp)
{
    return static_cast<CLiveLib*>(user)->AudioInputBuffer(
        reinterpret_cast<const int*>(data), bytes, qlonglong(timeStamp));
}

int HandoverOutput(void* user, char* data, int bytes)
{
    return static_cast<CLiveLib*>(user)->AudioOutputBuffer(reinterpret_cast<int*>(data), bytes);
}

// The device a loss of Qt audio's streams (QtStreamFlag) names: a sound server that went takes
// both streams when both devices are its own.
int AudioLossOfStreams(int streams)
{
    switch (streams) {
    case kQtOutputStream: return kAudioLostOutput;
    case kQtInputStream | kQtOutputStream: return kAudioLostInputAndOutput;
    default: return kAudioLostInput;
    }
}

// The streams whose devices are the sound server's: all but ALSA's.
int ServerStreams(const QAudioDeviceInfo& in, const QAudioDeviceInfo& out)
{
    const QLatin1String alsaRealm("alsa");
    return (in.realm() != alsaRealm ? kQtInputStream : 0) |
           (out.realm() != alsaRealm ? kQtOutputStream : 0);
}

}  // namespace

void CLiveLib::InstallHandover()
{
    InstallAudioHandover(AudioHandover{&HandoverInput, &HandoverOutput, this});
}

void CLiveLib::NewAudioIO(QString driverName,
                          OrvaAudioDevice Input,
                          OrvaAudioDevice Output,
                          int MonoInput,
                          int MonoOutput,
                          int wlatency)
{
    // Keep the choice; an ASIO driver brings a shorter output latency.
    driver = driverName;
    input = Input;
    output = Output;
    asioDriver = AsioDriverOfChoice(driver, input.name);
    outputLatencyMs.store(asioDriver != kOff ? 20 : 120, std::memory_order_relaxed);
    monoInput = MonoInput;
    monoOutput = MonoOutput;
    wasapiLatency = wlatency;
    // The device threads read the rates and channels of the record while audio runs: they stay
    // out while it changes, and come back only if they were let in before.
    const bool gateWasOpen = !engineBusy.busy.load();
    EngineGateClose(&engineBusy);
    // Without a station the profile's rate is 0, which runs the devices at 48 kHz.
    config.inputRate = DeviceRate(currentProfile.sampleRate);
    config.outputRate = config.inputRate;
    SetupAudioFormats();
    if (gateWasOpen)
        EngineGateOpen(&engineBusy);
}

void CLiveLib::SetupAudioFormats()
{
    // A running back-end keeps its formats until it is closed and opened again.
    if (audioRunning.load(std::memory_order_relaxed))
        return;
    // ASIO drivers take 32-bit samples; their channels are the chosen ones.
    if (asioDriver != kOff) {
        inputSampleSize = kDeviceSampleBits;
        outputSampleSize = kDeviceSampleBits;
        inputChannels = ClampChannelCount(input.channels.size());
        config.outputChannels = ClampChannelCount(output.channels.size());
        return;
    }
    // A channel list that is empty or longer than a stream can carry is clamped to 1..8.
    const bool wasapiChoice = BackendOfDriver(driver) == AudioBackendKind::kWasapi;
    config.outputChannels = ClampChannelCount(output.channels.size());
    inputSampleSize = kDeviceSampleBits;
    outputSampleSize = kDeviceSampleBits;
    inputChannels = wasapiChoice ? ClampChannelCount(input.channels.size()) : 2;
    // The formats the choice asks for; the devices may give others.
    inputFormat = MakePcmFormat(inputSampleSize, config.inputRate, inputChannels);
    outputFormat = MakePcmFormat(outputSampleSize, config.outputRate, config.outputChannels);
    if (!wasapiChoice) {
        // Qt audio fits them to what its devices give.
        FitQtFormats();
        return;
    }
    // WASAPI opens its devices once to learn the formats they give, and lets them go again.
    if (CreateWasapi(false)) {
        wasapi->InitDevices(input.name, output.name, wasapiLatency, IsExclusiveDriver(driver));
        wasapi->releaseClients();
        ReadBackWasapiFormats();
    }
}

void CLiveLib::FitQtFormats()
{
    // An open Qt stream or test device is closed before its formats change.
    if (audioInput != nullptr || testAudio != nullptr)
        CloseAudioBackend();
    QAudioFormat in, out;
    if (TestAudioSelected()) {
        NullAudioConfig c;
        if (testAudioConfig_ != nullptr)
            c = *testAudioConfig_;
        else
            TestAudioFromEnvironment(&c);
        in = FitFormatToTestDevice(c, inputFormat);
        out = FitFormatToTestDevice(c, outputFormat);
    } else {
        // A device named by a stored choice that Qt no longer lists keeps its name and no
        // device: its formats are fitted to Qt's default device, but audio does not start on it
        // (OpenQtAudio), so the user learns that the chosen device is missing instead of hearing
        // another one.
        WatchQtPulseEngine();
        for (OrvaAudioDevice* d : {&input, &output}) {
            if (!d->info.isNull())
                continue;
            for (const OrvaAudioDevice& e : ListQtAudioDevices(d == &input ? 0 : 1)) {
                if (e.name == d->name) {
                    d->info = e.info;
                    break;
                }
            }
        }
        in = FitFormatToDevice(
            input.info.isNull() ? QAudioDeviceInfo::defaultInputDevice() : input.info, inputFormat);
        out = FitFormatToDevice(output.info.isNull() ? QAudioDeviceInfo::defaultOutputDevice()
                                                     : output.info,
                                outputFormat);
    }
    // The input takes the format its device gives; a device of one channel turns mono input on.
    if (in != inputFormat) {
        inputFormat = in;
        inputSampleSize = in.sampleSize();
        config.inputRate = in.sampleRate();
        inputChannels = in.channelCount();
        if (inputChannels == 1 && monoInput == 0) {
            monoInput = 1;
            config.inputFold = 1;
        }
    }
    // The output takes the format its device gives.
    if (out != outputFormat) {
        outputFormat = out;
        outputSampleSize = out.sampleSize();
        config.outputRate = out.sampleRate();
        config.outputChannels = out.channelCount();
    }
}

void CLiveLib::ReadBackWasapiFormats()
{
    inputSampleSize = inputFormat.sampleSize();
    config.inputRate = inputFormat.sampleRate();
    inputChannels = inputFormat.channelCount();
    if (inputChannels == 1 && monoInput == 0) {
        monoInput = 1;
        config.inputFold = 1;
    }
    outputSampleSize = outputFormat.sampleSize();
    config.outputRate = outputFormat.sampleRate();
    config.outputChannels = outputFormat.channelCount();
}

int CLiveLib::OpenAudioBackend()
{
    if (audioRunning.load(std::memory_order_relaxed))
        return 0;
    // What the input hands over from before this moment is not the call's audio.
    if (HasEngine() && calls_->inputStarting != nullptr)
        calls_->inputStarting(Handle());
    // The call-state lamp follows with the call control.
    InstallHandover();
    SetCounterRelay(true);
    // ASIO.
    if (asioDriver != kOff) {
        const int rate = AsioOpen(asioDriver, input, output, config.inputRate);
        if (rate < 10)
            return 1;
        if (rate != config.inputRate) {
            // The driver could not keep the asked rate: the devices follow it, and a running
            // engine restarts its audio on the new rate.
            config.inputRate = rate;
            config.outputRate = rate;
            if (HasEngine()) {
                EndPlayForRestart();
                EngineGateScope gate(&engineBusy, true);
                calls_->restartAudio(Handle());
                // The restart sets the encoder up again with the input filter off and every gain
                // at 0 dB: the user's filter and gains go back in, as after every other restart.
                ApplyFilter();
                ApplyGains();
            }
        }
        asioBufferFrames = AsioBufferFrames();
        if (config.outputRate > 0)
            config.blockMs = int32_t(int64_t(asioBufferFrames) * 2000 / config.outputRate);
        audioStartTime = TimeOfDayMicros();
        SetAsioResetHandler(&OnAsioReset, this);
        if (ASIOStart()) {
            audioRunning.store(true, std::memory_order_relaxed);
            return 0;
        }
        AsioClose();
        return 1;
    }
    // Qt audio, or the test device in its place.
    if (BackendOfDriver(driver) != AudioBackendKind::kWasapi)
        return TestAudioSelected() ? OpenTestAudio() : OpenQtAudio();
    // WASAPI.
    if (!CreateWasapi(false))
        return 1;
    if (!wasapi->InitDevices(input.name, output.name, wasapiLatency, IsExclusiveDriver(driver))) {
        wasapiFinished();
        return 1;
    }
    QVector<int> inputMap, outputMap;
    for (const AudioChannel& c : input.channels)
        inputMap.append(c.index);
    for (const AudioChannel& c : output.channels)
        outputMap.append(c.index);
    wasapi->SetChannelMap(inputMap, outputMap);
    audioRunning.store(true, std::memory_order_relaxed);
    audioStartTime = TimeOfDayMicros();
    if (!wasapi->StartWasapi()) {
        audioRunning.store(false, std::memory_order_relaxed);
        return 1;
    }
    return 0;
}

int CLiveLib::OpenQtAudio()
{
    // audioRunning is set before the streams start: a failed open, a missing device's
    // included, leaves it set, and the caller closes again.
    audioRunning.store(true, std::memory_order_relaxed);
    // Qt's PulseAudio plug-in waits for ever for a stream on a device the server does not have:
    // the choice is checked against the server's devices of this moment first.
    if (!QtChoicePresent() || !StartQtStreams())
        return 1;
    // Streams that stop at once with a fatal error found Qt's plug-in without a connection to
    // the server (it gave up while the server was away, or kept a failed one for a thread of
    // ours): they go, the plug-in is asked to connect again (on this thread, where its engine
    // lives), and the streams are opened once more.
    if (qtStreams_->fatal) {
        DropQtStreams();
        if (!ReviveQtPulseEngine() || !StartQtStreams())
            return 1;
    }
    audioStartTime = TimeOfDayMicros();
    // A stream that stopped during its start with any error did not open.
    if (qtStreams_->failed)
        return 1;
    WarnOfLongInputPeriod();
    return 0;
}

void CLiveLib::WarnOfLongInputPeriod()
{
    const qint64 us = inputFormat.durationForBytes(qtStreams_->inputPeriodBytes);
    inputPeriodMs = int(us / 1000);
    if (us <= kLongInputPeriodUs)
        return;
    qWarning("orvacast-vk: the input device \"%s\" delivers its audio in blocks of %d ms; the "
             "station hears it that much later",
             qPrintable(input.info.deviceName()),
             inputPeriodMs);
}

bool CLiveLib::QtChoicePresent()
{
    WatchQtPulseEngine();
    // A "System default" choice plays on the default device of now, which follows the server
    // when a device goes.
    if (input.name == QLatin1String(kSystemDefaultName))
        input.info = QAudioDeviceInfo::defaultInputDevice();
    if (output.name == QLatin1String(kSystemDefaultName))
        output.info = QAudioDeviceInfo::defaultOutputDevice();
    if (input.info.isNull() || output.info.isNull())
        return false;
    // ALSA's devices are opened by ALSA, which fails an open of a missing device.
    const QLatin1String alsaRealm("alsa");
    if (input.info.realm() == alsaRealm && output.info.realm() == alsaRealm)
        return true;
    QStringList sinks, sources;
    if (ListPulseDevices(kServerAnswerMs, &sinks, &sources) != kPulseListed)
        return false;
    return (input.info.realm() == alsaRealm || sources.contains(input.info.deviceName())) &&
           (output.info.realm() == alsaRealm || sinks.contains(output.info.deviceName()));
}

bool CLiveLib::StartQtStreams()
{
    if (qtAudioThread == nullptr)
        qtAudioThread = new QtAudioThread;
    SetQtPulseConnectionLostHandler([this] { return QtPulseConnectionLost(); });
    auto set = std::make_shared<QtStreamSet>();
    set->serverStreams = ServerStreams(input.info, output.info);
    // A loss goes to the GUI thread and counts only while these streams are still the open ones.
    const std::weak_ptr<QtStreamSet> weak = set;
    set->onLost = [this, weak](int which) {
        QMetaObject::invokeMethod(
            this,
            [this, weak, which] {
                if (qtStreams_ != nullptr && qtStreams_ == weak.lock())
                    AudioDeviceLost(AudioLossOfStreams(which));
            },
            Qt::QueuedConnection);
    };
    const QAudioDeviceInfo inDevice = input.info;
    const QAudioDeviceInfo outDevice = output.info;
    const QAudioFormat inFormat = inputFormat;
    const QAudioFormat outFormat = outputFormat;
    const int inBufferBytes = QtInputBufferBytes(inputFormat);
    const int outBufferBytes = QtOutputBufferBytes(outputFormat, config.outputRate);
    // What the input hands over from before its stream started is not the call's audio: the
    // engine is told as the start returns, on the audio thread. The engine outlives the start unless the
    // start hangs, and then the set is let go of before anything else happens.
    if (HasEngine() && calls_->inputStarting != nullptr) {
        EngineHandle* const handle = Handle();
        void (*const starting)(EngineHandle*) = calls_->inputStarting;
        set->onInputStarting = [handle, starting] { starting(handle); };
    }
    if (!qtAudioThread->Run(
            [set, inDevice, outDevice, inFormat, outFormat, inBufferBytes, outBufferBytes] {
                set->Start(inDevice, outDevice, inFormat, outFormat, inBufferBytes, outBufferBytes);
            },
            kQtStartWaitMs)) {
        // Stuck in Qt's plug-in: should the start ever return, the streams are dropped there
        // right after it, unreported.
        LetGoOfQtAudioThread(set);
        return false;
    }
    qtStreams_ = set;
    inputInfo = set->inputInfo;
    outputInfo = set->outputInfo;
    audioInput = set->input;
    audioOutput = set->output;
    return true;
}

void CLiveLib::DropQtStreams()
{
    const std::shared_ptr<QtStreamSet> set = DropQtStreamMembers();
    if (set == nullptr)
        return;
    set->reporting.store(false, std::memory_order_relaxed);
    if (!qtAudioThread->Run([set] { set->Drop(); }, kQtStopWaitMs)) {
        // Stuck in Qt's plug-in: the streams go when the call returns, if ever, with the thread.
        QtAudioThread::Abandon(qtAudioThread);
        qtAudioThread = nullptr;
    }
}

std::shared_ptr<QtStreamSet> CLiveLib::DropQtStreamMembers()
{
    inputInfo = nullptr;
    outputInfo = nullptr;
    audioInput = nullptr;
    audioOutput = nullptr;
    return std::move(qtStreams_);
}

void CLiveLib::LetGoOfQtAudioThread(const std::shared_ptr<QtStreamSet>& set)
{
    set->reporting.store(false, std::memory_order_relaxed);
    set->CloseInputStarting();
    qtAudioThread->Run([set] { set->Drop(); }, 0);
    QtAudioThread::Abandon(qtAudioThread);
    qtAudioThread = nullptr;
}

QtPulseStreamsStop CLiveLib::QtPulseConnectionLost()
{
    // The plug-in's engine frees its connection (and the lock the streams take on every read
    // and write) once this returns, as it handles its failure report, unless the answer says
    // that the audio thread still holds that lock or may be inside the connection; streams on
    // the GUI thread would close themselves at its signal, ours live on the audio thread and are
    // stopped from here, the GUI thread waiting. A second call for the same loss finds them
    // stopped. A server's loss is rare, and the audio thread may be inside a read of its own
    // first: the wait takes the bound of a start.
    const std::shared_ptr<QtStreamSet> set = qtStreams_;
    if (set == nullptr || qtAudioThread == nullptr)
        return QtPulseStreamsStop::kStopped;
    struct Found {
        QtPulseStreamsStop stop = QtPulseStreamsStop::kStopped;
        int lost = 0;  // QtStreamFlag
    };
    // Written on the audio thread before its Run returns; read here only when it returned.
    auto found = std::make_shared<Found>();
    if (qtAudioThread->Run([set, found] { found->stop = set->StopAtServerLoss(&found->lost); },
                           kQtStartWaitMs)) {
        // Stopped streams report nothing themselves: the loss is told as Qt's own stop for a
        // failed device tells it, queued like that report, for the devices the server took.
        if (found->lost != 0 && set->reporting.load(std::memory_order_relaxed))
            set->onLost(found->lost);
        return found->stop;
    }
    // Stuck, maybe in Qt's plug-in on this very connection: the thread is let go with its
    // streams, the engine is told to keep the connection for it, and the loss of the server's
    // devices is reported from here, after the engine's signal.
    const int lost = set->serverStreams;
    DropQtStreamMembers();
    LetGoOfQtAudioThread(set);
    QMetaObject::invokeMethod(
        this, [this, lost] { AudioDeviceLost(AudioLossOfStreams(lost)); }, Qt::QueuedConnection);
    return QtPulseStreamsStop::kStuck;
}

int CLiveLib::OpenTestAudio()
{
    NullAudioConfig c;
    if (testAudioConfig_ != nullptr)
        c = *testAudioConfig_;
    else
        TestAudioFromEnvironment(&c);
    testAudio = new NullAudioDevice(c, ToStreamFormat(inputFormat), ToStreamFormat(outputFormat));
    audioRunning.store(true, std::memory_order_relaxed);
    testAudio->Start();
    audioStartTime = TimeOfDayMicros();
    return 0;
}

int CLiveLib::CloseAudioBackend()
{
    audioRunning.store(false, std::memory_order_relaxed);
    if (asioDriver != kOff)
        AsioStop();
    if (wasapi != nullptr) {
        wasapi->stopThread();
        wasapi->releaseClients();
    }
    // The test device's thread is joined before anything it calls can go.
    if (testAudio != nullptr) {
        testAudio->Stop();
        delete testAudio;
        testAudio = nullptr;
    }
    DropQtStreams();
    SetCounterRelay(false);
    // The call-state lamp follows with the call control.
    return 0;
}

void CLiveLib::ReleaseAudioBackends()
{
    // Streams still open are closed first: the test device's thread and Qt's streams call back
    // into this object.
    if (audioRunning.load(std::memory_order_relaxed) || audioInput != nullptr ||
        audioOutput != nullptr || testAudio != nullptr)
        CloseAudioBackend();
    SetQtPulseConnectionLostHandler(nullptr);
    delete qtAudioThread;
    qtAudioThread = nullptr;
    delete wasapi;
    wasapi = nullptr;
    if (AsioDriversExist())
        ReleaseAsioDrivers();
    SetAsioResetHandler(nullptr, nullptr);
    delete testAudioConfig_;
    testAudioConfig_ = nullptr;
    InstallAudioHandover(AudioHandover{nullptr, nullptr, nullptr});
}

void CLiveLib::ResetWasapi()
{
    wasapi = nullptr;
    wasapiRecreate = false;
}

bool CLiveLib::CreateWasapi(bool forceNew)
{
    // A running object stays with its lists, so that opening the audio dialog during a call
    // never stops the call's audio; it is made anew at the next call that finds audio stopped.
    // Its destructor releases its clients.
    if ((forceNew || wasapiRecreate) && wasapi != nullptr) {
        if (audioRunning.load(std::memory_order_relaxed) || wasapi->isRunning()) {
            wasapiRecreate = true;
        } else {
            delete wasapi;
            wasapi = nullptr;
            wasapiRecreate = false;
        }
    }
    // Make the object when there is none: it lists its devices and reports its end here.
    if (wasapi == nullptr) {
        wasapi = CreateWasapiBackend();
        if (wasapi != nullptr) {
            wasapi->getDeviceInfo();
            connect(wasapi, &Wasapi::finished, this, &CLiveLib::wasapiFinished);
            connect(wasapi, &Wasapi::finishedThread, this, &CLiveLib::wasapiFinished);
            wasapi->SetFormats(&inputFormat, &outputFormat);
        }
    }
    return wasapi != nullptr;
}

void CLiveLib::wasapiFinished()
{
    if (wasapi == nullptr)
        return;
    if (wasapi->lostDevice != Wasapi::kNoLoss && audioRunning.load(std::memory_order_relaxed)) {
        AudioDeviceLost(wasapi->lostDevice == Wasapi::kCaptureLoss ? kAudioLostInput
                                                                   : kAudioLostOutput);
        return;
    }
    if (!wasapi->errorText.isEmpty())
        ShowAudioError(wasapi->errorText);
}

void CLiveLib::asioFinished()
{
    if (asioDriver == kOff)
        return;
    // One driver serves both directions: the user knows it by the name of the choice.
    AudioDeviceLost(kAudioLostBoth);
}

void CLiveLib::AudioDeviceLost(int which)
{
    if (!audioRunning.load(std::memory_order_relaxed))
        return;
    CloseAudioBackend();
    UpdateLed(true);
    emit OnAudioError(which);
}

void CLiveLib::ShowAudioError(const QString& text)
{
    // Device names can be a PCM's configured description: every part is shown literally.
    QMessageBox box(
        QMessageBox::Critical,
        tr("Audio error"),
        tr("<b>%1</b><br>Input: %2<br>Output: %3")
            .arg(text.toHtmlEscaped(), input.name.toHtmlEscaped(), output.name.toHtmlEscaped()));
    box.setTextFormat(Qt::RichText);
    ExecMessageBox(&box);
}

QList<OrvaAudioDevice> CLiveLib::GetAudioDevices(int direction, QString driverName, QString device)
{
    // Only these two strings list Qt devices; the empty string lists ASIO drivers, as the
    // listing always did (no caller passes it).
    if (driverName == QLatin1String("Standard Windows") || driverName == kOff)
        return ListQtAudioDevices(direction);
    if (!driverName.contains(QLatin1String("Wasapi")))
        return ListAsioDevices(direction, device);
    if (!CreateWasapi(false))
        return {};
    return ListWasapiDevices(wasapi, direction, device);
}

QStringList CLiveLib::GetAsioDrivers()
{
    return ListAsioDriverNames();
}

bool CLiveLib::StartAudioIO(QString* error)
{
    if (OpenAudioBackend() == 0)
        return true;
    CloseAudioBackend();
    StopEngine();
    if (error != nullptr)
        *error = tr("Can not start audio I/O.\nPlease check the sample-rate or "
                    "connections.\nInput: %1\nOutput: %2")
                     .arg(input.name, output.name);
    return false;
}

void CLiveLib::UseTestAudio(const NullAudioConfig* c)
{
    delete testAudioConfig_;
    testAudioConfig_ = c != nullptr ? new NullAudioConfig(*c) : nullptr;
}

bool CLiveLib::TestAudioSelected() const
{
    return testAudioConfig_ != nullptr || TestAudioFromEnvironment(nullptr);
}
