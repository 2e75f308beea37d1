// CLiveLib object: construction, teardown, the process-wide pointer and the datagram worker.
// Threads: GUI thread, except readPendingDatagrams (worker).
#include "clivelib.h"

#include <cstring>

#include <QSettings>

#include "appcore.h"
#include "publisher.h"
#include "recordfile.h"
#include "screenkeepawake.h"
#include "timerthread.h"

CLiveLib* liveLib = nullptr;
std::atomic<bool> audioRunning{false};

const char kServiceHostSetting[] = "Options/ServiceHost";
const char kServiceHostDefault[] = "service.orvacast.invalid";

namespace {
// Placeholder texts of the built-in test account: user and password are replaced at every engine
// start, the other three by a selected profile.
const char kPlaceholderUser[] = "guest";
const char kPlaceholderPassword[] = "guest";
const char kPlaceholderMount[] = "/live";
const char kPlaceholderDescription[] = "Orvacast-VK";
const char kPlaceholderTitle[] = "Orvacast";
}  // namespace

CLiveLib::CLiveLib(QObject* parent) : QObject(parent), calls_(RealEngineCalls())
{
    // Two instances would share the device callbacks and the send callback; a test that needs
    // two runs two processes.
    Q_ASSERT(liveLib == nullptr);
    liveLib = this;
    {
        std::lock_guard<std::mutex> gate(recordGate_);
        gatedLib_ = this;
    }

    std::memset(&currentProfile, 0, sizeof currentProfile);
    ClearEngineConfig(&config);
    config.protocol = kProtocolRtp;
    config.codec = kCodecMp2;
    config.bitrate = 64000;
    config.channels = 1;
    config.jitterBuffer = 100;
    config.networkRate = 44100;
    config.inputRate = 48000;
    config.outputRate = 48000;
    config.outputChannels = 2;
    config.blockMs = 80;
    config.state.store(kRxReset, std::memory_order_relaxed);
    config.sendPacket = EngineSendPacket;
    config.alarm = nullptr;
    config.profile = nullptr;

    QString host = QLatin1String(kServiceHostDefault);
    if (SettingsStore != nullptr)
        host = SettingsStore->value(QLatin1String(kServiceHostSetting), host).toString();
    serviceServerText_ = host.toLatin1() + ':' + QByteArray::number(kServiceEchoPort);
    config.server = serviceServerText_.constData();
    config.user = kPlaceholderUser;
    config.password = kPlaceholderPassword;
    config.mount = kPlaceholderMount;
    config.description = kPlaceholderDescription;
    config.streamTitle = kPlaceholderTitle;

    // Band 0 is the microphone's low-cut at 80 Hz, switched off until the user asks for it.
    inputFilter.frequencyHz[0] = 80;
    inputFilter.type[0] = 0;
    inputFilter.makeUpDb = -2;
    inputFilter.filterOn = 1;
    inputFilter.processingOn = 1;

    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    if (!interfaces.isEmpty())
        networkInterface = interfaces.first();

    keepAwake = new ScreenKeepAwake(this);
    setWorkerPendingThread(true);
}

CLiveLib::~CLiveLib()
{
    // The worker's tick walks the socket lists and the datagram slots: it is stopped and joined
    // before anything it reads is freed.
    setWorkerPendingThread(false);
    ReleaseAudioBackends();
    if (Handle() != nullptr) {
        EngineGateClose(&engineBusy);
        EngineHandle* cell = Handle();
        calls_->end(cell);
        delete cell;
        engineHandle.store(nullptr, std::memory_order_relaxed);
    }
    keepAwake->Release();
    // No device thread runs any more: the record files go without the engine gate. The end by
    // force may have finished them meanwhile (a file kept as it stands below is then closed
    // already); from here on it finds none.
    RecordFile* file = nullptr;
    RecordFile* fileIn = nullptr;
    {
        std::lock_guard<std::mutex> gate(recordGate_);
        file = recordFile.exchange(nullptr, std::memory_order_relaxed);
        fileIn = recordFileIn.exchange(nullptr, std::memory_order_relaxed);
        if (gatedLib_ == this)
            gatedLib_ = nullptr;
    }
    delete file;
    delete fileIn;
    FreePlaylistItems();
    delete playJob;
    playJob = nullptr;
    if (liveLib == this)
        liveLib = nullptr;
}

void CLiveLib::SetEngineCalls(const EngineCalls* calls)
{
    Q_ASSERT(Handle() == nullptr);
    if (Handle() == nullptr)
        calls_ = calls != nullptr ? calls : RealEngineCalls();
}

bool CLiveLib::HasEngine() const
{
    return Handle() != nullptr && *Handle() != nullptr;
}

void CLiveLib::setWorkerPendingThread(bool on)
{
    if (on) {
        if (workerThread != nullptr)
            return;
        workerThread = new TimerThread(this);
        workerThread->setObjectName(QStringLiteral("workerPending"));
        connect(workerThread,
                &TimerThread::timeout,
                this,
                &CLiveLib::readPendingDatagrams,
                Qt::DirectConnection);
        workerThread->start(10);
        return;
    }
    if (workerThread == nullptr)
        return;
    TimerThread* worker = workerThread;
    workerThread = nullptr;
    worker->stop();
    delete worker;  // joins: no tick runs once this returns
}
