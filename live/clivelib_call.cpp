// Call control of CLiveLib: the connect and microphone buttons for every protocol, declining a
// ringing call, the receiver-state LED, and forgetting learned peers.
//
// Threads: everything runs on the GUI thread. Connect holds the worker mutex while it changes
// the socket lists, except while it resolves a name: the lookup runs events (and QHostInfo
// blocks), and the datagram worker must keep ticking meanwhile. Hang-up takes hangUpMutex inside
// the worker mutex. A Connect or MicOnOff that those events ask for while a Connect runs is
// queued, never nested, so a hang-up clicked during a lookup runs after it.
#include <mutex>

#include <QSettings>
#include <QTimer>

#include "appcore.h"
#include "clivelib.h"
#include "codec_catalogue.h"
#include "qos/qos.h"
#include "resolve.h"
#include "shoutstream.h"
#include "xplatform.h"

namespace {

constexpr int kDefaultProbePort = 5004;
constexpr int kSenderPortStep = 4;        // RTP and RTCP of two streams fit in between
constexpr int kSipPortStep = 2;           // RTP ports are even; RTCP takes the odd one above
constexpr int kExtraSendBuffer = 131072;  // [bytes] of the second socket of protocol 40
// The SIP time limits the poll counts down (clivelib_sip.cpp): the registrar's answer, and the
// ringing of an outgoing call before "no answer".
constexpr int kRegistrationCountdownMs = 10000;
constexpr int kRingingCountdownMs = 20000;
constexpr int kGainOff = -100;  // [dB]
// A sending peer's datagrams come every few tens of ms: five 100 ms polls without one (500 ms)
// mean it has stopped. The receiver reports no receive only after a whole second.
constexpr int32_t kPeerQuietPolls = 5;
// A stream's connect is asked for its outcome this often; each poll also checks the size of the
// server's answers.
constexpr int kStreamConnectPollMs = 20;

bool IsV6(const QHostAddress& a)
{
    return a.protocol() == QAbstractSocket::IPv6Protocol;
}

// The first IPv6 address, else the first IPv4 one; null when there is neither.
QHostAddress PickAddress(const QList<QHostAddress>& list)
{
    for (const QHostAddress& a : list)
        if (IsV6(a))
            return a;
    for (const QHostAddress& a : list)
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            return a;
    return QHostAddress();
}

int32_t RealRegister(EngineHandle* handle)
{
    return LiveLibRegister(handle);
}

const CallControlCalls kRealCalls = {
    LiveLibConnectOn,
    LiveLibConnectOff,
    LiveLibTakeCall,
    LiveLibCallDismiss,
    LiveLibCallTerminate,
    RealRegister,
    LiveLibPollState,
    LiveLibGetPresenceList,
    LiveLibCallRefuse,
    LiveLibPollStreamConnect,
};

QString ServiceHost()
{
    QString host = QLatin1String(kServiceHostDefault);
    if (SettingsStore != nullptr)
        host = SettingsStore->value(QLatin1String(kServiceHostSetting), host).toString();
    return host;
}

// The station's own format: one the encoder can send, or none needed. A station that cannot
// send is never called (no INVITE, no stream), whatever a link or a phonebook put into it.
bool StationFormatSendable(const CLiveLib& lib)
{
    if (lib.config.profile == nullptr)
        return CanSendStationFormat(lib.config.protocol, lib.config.codec);
    return CanSendStationFormat(lib.currentProfile.protocol, lib.currentProfile.codec);
}

}  // namespace

const CallControlCalls* RealCallControlCalls()
{
    return &kRealCalls;
}

void PlatformNotify(int kind, const QString& text, int protocol)
{
    if (xplatform* platform = xplatform::Instance())
        platform->Notify(kind, text, protocol);
}

void NoNotify(int, const QString&, int) {}

void CLiveLib::SetCallControlCalls(const CallControlCalls* calls)
{
    callCalls_ = calls != nullptr ? calls : RealCallControlCalls();
}

QString CLiveLib::ProfileName() const
{
    return QString::fromUtf8(currentProfile.name,
                             int(qstrnlen(currentProfile.name, sizeof currentProfile.name)));
}

QList<QHostAddress> CLiveLib::ResolveServer(const QString& text, int* port)
{
    if (resolver_ != nullptr)
        return ResolveServerText(text, port, *resolver_);
    SystemResolver system;
    return ResolveServerText(text, port, system);
}

// --- the connect button ---

QString CLiveLib::Connect(bool on)
{
    if (connectRunning_) {
        queuedCalls_.append(qMakePair(true, on));
        return QString();
    }
    connectRunning_ = true;
    const QString result = on ? ConnectOn() : HangUp();
    connectRunning_ = false;
    RunQueuedCalls();
    return result;
}

void CLiveLib::RunQueuedCalls()
{
    while (!queuedCalls_.isEmpty() && !connectRunning_) {
        const QPair<bool, bool> call = queuedCalls_.takeFirst();
        if (call.first)
            Connect(call.second);
        else
            MicOnOff(call.second);
    }
}

QString CLiveLib::ConnectOn()
{
    std::unique_lock<QRecursiveMutex> lock(*WorkerMutex());
    // Forget what the last connection learned and close its sockets.
    peerLearning.store(false, std::memory_order_relaxed);
    socketsWaiting.store(false, std::memory_order_relaxed);
    decodeSeen.store(false, std::memory_order_relaxed);
    streamFailureShown = false;
    UpdateLed(true);
    localAddresses.clear();
    CloseUdpSockets();
    // Without a station: the default server of the own service.
    if (config.profile == nullptr) {
        defaultServerText_ =
            ServiceHost().toLatin1() + ':' + QByteArray::number(kServiceDefaultPort);
        config.server = defaultServerText_.constData();
        config.codec = 0;
    }
    if (!HasEngine())
        StartEngine(0);
    if (config.server == nullptr || config.server[0] == '\0')
        return tr("No server address filled in.\nPlease fill in the URL or ip-address at the "
                  "server field.");
    // A SIP station only registers here; its calls start at the microphone.
    if (!IsSipProtocol(config.protocol) && !StationFormatSendable(*this))
        return tr("Unsupported settings.");
    // Each protocol connects its own way.
    const int32_t p = config.protocol;
    if (p == kProtocolSrtReceive) {
        QString error;
        if (!StartAudioIO(&error))
            return error;
        const int32_t r = HasEngine() ? callCalls_->connectOn(Handle()) : -1;
        if (r != 0)
            return ConnectErrorText(r, ProfileName());
        emit UpdateCall(QString(), kCodeConnected);
        socketsWaiting.store(true, std::memory_order_relaxed);
        callState.store(kStateWaitingForPeer, std::memory_order_relaxed);
        return QString();
    }
    if (p == kProtocolOrva) {
        lock.unlock();
        return ConnectOwnService();
    }
    if (IsSipProtocol(p))
        return ConnectSip();
    if (IsRtpFamilyProtocol(p)) {
        lock.unlock();
        return ConnectRtp();
    }
    // 42 and every other protocol: the engine owns the transport.
    const int32_t r = HasEngine() ? callCalls_->connectOn(Handle()) : -1;
    if (r == kStreamConnecting && (p == kProtocolIcecast || p == kProtocolShoutcast)) {
        // The stream connects on its own thread; the window goes on meanwhile.
        callState.store(kStateConnecting, std::memory_order_relaxed);
        streamConnecting_ = true;
        if (streamConnectPoll_ == nullptr) {
            streamConnectPoll_ = new QTimer(this);
            streamConnectPoll_->setInterval(kStreamConnectPollMs);
            connect(streamConnectPoll_, &QTimer::timeout, this, &CLiveLib::PollStreamConnect);
        }
        streamConnectPoll_->start();
        return QString();
    }
    if (r != 0)
        return ConnectErrorText(r, ProfileName());
    emit UpdateCall(QString(), kCodeConnected);
    callState.store(kStateConnected, std::memory_order_relaxed);
    return QString();
}

void CLiveLib::PollStreamConnect()
{
    const int32_t r = HasEngine() && callCalls_->pollStreamConnect != nullptr
                          ? callCalls_->pollStreamConnect(Handle())
                          : -1;
    if (r == kStreamConnecting)
        return;
    EndStreamConnectPoll();
    if (r != 0) {
        callState.store(kStateIdle, std::memory_order_relaxed);
        emit StreamConnectDone(ConnectErrorText(r, ProfileName()));
        return;
    }
    emit UpdateCall(QString(), kCodeConnected);
    callState.store(kStateConnected, std::memory_order_relaxed);
    emit StreamConnectDone(QString());
}

void CLiveLib::EndStreamConnectPoll()
{
    streamConnecting_ = false;
    if (streamConnectPoll_ != nullptr)
        streamConnectPoll_->stop();
}

QString CLiveLib::ConnectOwnService()
{
    cueTestActive = false;
    if (serviceUser.isEmpty())
        return QString();
    // Resolved without the worker mutex: the lookup runs events.
    const QList<QHostAddress> list = ResolveServer(ServiceHost(), nullptr);
    if (list.isEmpty())
        return tr("Can not find server: %1").arg(ProfileName());
    std::lock_guard<QRecursiveMutex> lock(*WorkerMutex());
    peerAddress = list.first();
    peerPort = kServiceRendezvousPort;
    const QString error = OpenUdpSockets(list, 0);
    if (!error.isEmpty())
        return error;
    PublishSendTable();
    callState.store(kStateRegistered, std::memory_order_relaxed);
    emit UpdateCall(QString(), kCodeConnected);
    return QString();
}

QString CLiveLib::ConnectRtp()
{
    const int32_t p = config.protocol;
    const QString server = QString::fromUtf8(config.server);
    callState.store(kStateConnecting, std::memory_order_relaxed);
    serverParts = server.split(QLatin1Char('@'));

    // ":port": listen on that port and learn the peer from its first datagram.
    if (server.startsWith(QLatin1Char(':'))) {
        std::lock_guard<QRecursiveMutex> lock(*WorkerMutex());
        const QString portText = server.mid(1);
        bool number = false;
        const int port = portText.toInt(&number);
        if (HasEngine())
            calls_->setParam(Handle(), kParamNoReceiveTime, 1);
        // Port 0 would bind whatever port the system picks: nobody could call it.
        const int bound = number && port >= 1 && port <= 65535 ? OpenListeningSockets(port) : 0;
        PublishSendTable();
        if (bound == 0)
            return tr("Can not open port %1 for listening").arg(portText);
        QString error;
        if (!StartAudioIO(&error))
            return error;
        const int32_t r = HasEngine() ? callCalls_->connectOn(Handle()) : -1;
        if (r != 0)
            return ConnectErrorText(r, ProfileName());
        emit UpdateCall(QString(), kCodeConnected);
        peerLearning.store(true, std::memory_order_relaxed);
        callState.store(kStateWaitingForPeer, std::memory_order_relaxed);
        return QString();
    }

    int port = kDefaultProbePort;
    const QList<QHostAddress> list = ResolveServer(server, &port);
    std::lock_guard<QRecursiveMutex> lock(*WorkerMutex());
    probePort = port;
    peerPort = port;
    if (list.isEmpty())
        return tr("Can not find server: %1").arg(ProfileName());

    if (p == kProtocolMulticastReceiver) {
        const QHostAddress group = PickAddress(list);
        if (group.isNull())
            return tr("Can not find any free server\nPlease try again later?");
        peerAddress = group;
        const bool joined = OpenMulticastSocket(group, peerPort);
        PublishSendTable();
        if (!joined)
            return tr("Can not join multicast group ");
        QString error;
        if (!StartAudioIO(&error))
            return error;
        const int32_t r = HasEngine() ? callCalls_->connectOn(Handle()) : -1;
        if (r != 0)
            return ConnectErrorText(r, ProfileName());
        socketsWaiting.store(true, std::memory_order_relaxed);
    } else if (p == kProtocolMulticastSource || p == kProtocolScRtp || p == kProtocolAvScRtp) {
        const QString error = OpenUdpSockets(list, probePort);
        PublishSendTable();
        if (!error.isEmpty())
            return error;
    } else {
        const QHostAddress to = PickAddress(list);
        if (to.isNull())
            return tr("Can not find any free server\nPlease try again later?");
        peerAddress = to;
        const QHostAddress& local = IsV6(to) ? bindAddress6 : bindAddress4;
        UdpSocketEntry* e =
            AddMediaSocket(local, probePort, kSenderPortStep, net::UdpShareMode::kDontShareAddress);
        if (e == nullptr) {
            PublishSendTable();
            return tr("Can not open a local port");
        }
        QosAddSocket(this, e->socket.get());
        AddPeer(e, peerAddress, peerPort);
        if (p == kProtocolAvRtp) {
            UdpSocketEntry* x =
                AddMediaSocket(local, 0, 0, net::UdpShareMode::kDontShareAddress, true);
            if (x != nullptr && peerPort + 2 <= 65535) {
                QosAddSocket(this, x->socket.get());
                AddPeer(x, peerAddress, peerPort + 2);
                x->socket->SetSendBufferSize(kExtraSendBuffer);
            }
        }
        PublishSendTable();
    }
    // Common end.
    SetServerAddress();
    emit UpdateCall(QString(), kCodeConnected);
    if (config.compMode == 3 && !micLive.load(std::memory_order_relaxed))
        emit UpdateCall(QString(), kCodeMicButtonOn);
    return QString();
}

QString CLiveLib::ConnectSip()
{
    const QString server = QString::fromUtf8(config.server);
    callState.store(kStateConnecting, std::memory_order_relaxed);
    serverParts = server.split(QLatin1Char('@'));
    QString error;
    if (!StartAudioIO(&error))
        return error;
    // The local RTP port: the first free even port from localRtpPort. The probe socket stays
    // bound (no other process can take the port) until the media socket takes it over.
    sipPortHold_.reset();
    config.rtpPortSocket = -1;
    int port = localRtpPort;
    for (; port >= 1 && port <= 65535; port += kSipPortStep) {
        auto probe = std::make_unique<net::UdpSocket>();
        const net::SocketAddress at =
            net::SocketAddress::Ipv4(bindAddress4.toIPv4Address(), uint16_t(port));
        if (probe->Open(at, net::UdpShareMode::kDontShareAddress) == net::kUdpOk) {
            sipPortHold_ = std::move(probe);
            break;
        }
    }
    if (sipPortHold_ == nullptr)
        return tr("Can not open a local port");
    config.stunLocalPort = 0;
    // The NAT discovery's binding test uses the probe socket: the port is ours, and nothing
    // else reads the socket before the media socket takes the port over.
    config.rtpPortSocket = sipPortHold_->fd();
    config.sdpExtra = nullptr;
    probePort = port;  // the port the media socket binds; the engine may overwrite sendPort
    config.sendPort.store(port, std::memory_order_relaxed);
    peerPort = port;
    callState.store(kStateRegistering, std::memory_order_relaxed);
    const bool account = config.user != nullptr && config.user[0] != '\0' &&
                         config.password != nullptr && config.password[0] != '\0';
    if (account) {
        noAccount = false;
        emit UpdateCall(QString(), kCodeRegisteringStarted);
        const int32_t r = HasEngine() ? callCalls_->registerSip(Handle()) : -1;
        registrationFailures = 0;
        if (r != 0)
            return ConnectErrorText(r, QString());
        countdown = kRegistrationCountdownMs;
    } else {
        // Nothing to wait for before a call: the call's INVITE starts its own, longer limit,
        // which a registration limit set after it would cut short.
        noAccount = true;
        countdown = 0;
        callState.store(kStateRegistered, std::memory_order_relaxed);
        if (micLive.load(std::memory_order_relaxed))
            ConnectFirstServer();
        else
            emit UpdateCall(QString(), kCodeConnected);
    }
    return QString();
}

QString CLiveLib::HangUp()
{
    EndStreamConnectPoll();  // a stream's connect in progress ends without an outcome
    std::lock_guard<QRecursiveMutex> lock(*WorkerMutex());
    {
        std::lock_guard<std::mutex> hangUp(hangUpMutex);
        const int32_t p = config.protocol;
        const int32_t state = callState.load(std::memory_order_relaxed);
        const bool engine = HasEngine();
        auto off = [&] {
            if (engine)
                callCalls_->connectOff(Handle());
        };
        if (p == kProtocolOrva) {
            if (state >= kStateRegistered) {
                callState.store(kStateIdle, std::memory_order_relaxed);
                notify(kNotifyCallEnded, QString(), kProtocolSip);
                off();
            }
        } else if (p == kProtocolSrtSend || p == kProtocolSrtReceive) {
            callState.store(kStateIdle, std::memory_order_relaxed);
            off();
        } else if (IsRtpFamilyProtocol(p)) {
            if (state >= kStateRegistered)
                off();
        } else if (p == kProtocolSip) {
            if (state >= kStateRegistered) {
                callState.store(kStateRegistering, std::memory_order_relaxed);
                off();  // ends the call and un-registers
            }
            callState.store(kStateIdle, std::memory_order_relaxed);
            notify(kNotifyCallEnded, QString(), kProtocolSip);
        } else {
            callState.store(kStateIdle, std::memory_order_relaxed);
            off();
        }
        callState.store(kStateIdle, std::memory_order_relaxed);
        config.rtpPortSocket = -1;
        sipPortHold_.reset();
        peerLearning.store(false, std::memory_order_relaxed);
        socketsWaiting.store(false, std::memory_order_relaxed);
        ReopenUdpSockets(false);
        // Under the worker mutex: a reset the worker runs after its tick cannot meet the end of
        // the engine here.
        StopIfIdle();
    }
    if (micMuted)
        MicOnOff(false);
    return QString();
}

// --- the microphone button ---

QString CLiveLib::MicOnOff(bool on)
{
    if (connectRunning_) {
        queuedCalls_.append(qMakePair(false, on));
        return QString();
    }
    return on ? MicOn() : MicOff();
}

QString CLiveLib::MicOn()
{
    const int32_t p = config.protocol;
    const int32_t state = callState.load(std::memory_order_relaxed);
    // A microphone already live stays so; in Comrex compatibility during a call it unmutes.
    if (micLive.load(std::memory_order_relaxed)) {
        if (config.compMode == 3 && state != kStateIdle) {
            micMuted = false;
            if (HasEngine())
                calls_->setInputGains(Handle(), micGain, micGain);
            emit UpdateCall(QString(), kCodeShowText);
        }
        return QString();
    }
    // SIP: a station that waits for calls has nothing to start before one rings; a registered
    // one calls in the station's format.
    if (p == kProtocolSip) {
        notify(kNotifyCallEnded, QString(), kProtocolSip);
        if (HasEngine()) {
            const QString server = QString::fromUtf8(config.server != nullptr ? config.server : "");
            if (state < kStateIncomingRinging &&
                (server.compare(QLatin1String("waitforcall"), Qt::CaseInsensitive) == 0 ||
                 server.compare(QLatin1String("autoanswer"), Qt::CaseInsensitive) == 0))
                return QStringLiteral("SilentOff");
            if (state == kStateRegistered && config.profile != nullptr) {
                config.codec = currentProfile.codec;
                config.channels = currentProfile.channels;
                config.networkRate = currentProfile.sampleRate;
                config.bitrate = currentProfile.bitrate;
            }
        }
    }
    // Before anything starts; a ringing call is taken in the caller's format.
    if (state != kStateIncomingRinging && !StationFormatSendable(*this))
        return tr("Unsupported settings.");
    // The engine and the audio start.
    {
        // A failed audio start ends the engine: under the worker mutex, like every end of the
        // engine, so that a receive reset the worker runs after its tick never meets it.
        std::lock_guard<QRecursiveMutex> lock(*WorkerMutex());
        StartEngine(HasEngine() ? 2 : 0);
        QString error;
        if (!StartAudioIO(&error))
            return error;
    }
    micLive.store(true, std::memory_order_relaxed);
    // A registered SIP station with no one to call has no destination: it waits for a call.
    if (p == kProtocolSip && state == kStateRegistered && !sipServerText.isEmpty() &&
        (config.user == nullptr || config.user[0] == '\0'))
        return QStringLiteral("MicOff");
    // The own service rings or shows its state; SIP takes a ringing call or calls out.
    if (p == kProtocolOrva) {
        emit LiveActive(true);
        if (state < kStateRegistered || cueTestActive) {
            emit UpdateCall(QString(), kCodeShowText);
        } else if (state == kStateIncomingRinging) {
            SetServerAddress();
            notify(kNotifyCallEnded, QString(), kProtocolSip);
            emit UpdateCall(QString(), kCodeShowText);
        } else {
            config.sendAddress = nullptr;
            callState.store(kStateOutgoingRinging, std::memory_order_relaxed);
        }
        if (HasEngine()) {
            std::lock_guard<QRecursiveMutex> lock(*WorkerMutex());
            StartEngine(0);
        }
    } else if (p == kProtocolSip && state >= kStateRegistered) {
        int32_t r = -1;
        if (state == kStateIncomingRinging) {
            if (!HoldSipPort()) {
                // The answer would name a port whose audio goes to another program.
                if (HasEngine())
                    callCalls_->callRefuse(Handle(), kMediaPortTakenStatus);
                callState.store(kStateRegistered, std::memory_order_relaxed);
                currentCallee.clear();
                notify(kNotifyCallEnded, QString(), kProtocolSip);
                return MediaPortTakenText();
            }
            r = HasEngine() ? callCalls_->takeCall(Handle()) : -1;
        } else if (state == kStateRegistered) {
            if (!serverParts.isEmpty() && config.user != nullptr &&
                serverParts.first() == QString::fromUtf8(config.user))
                return tr("You can not call yourself");
            if (!HoldSipPort())
                return MediaPortTakenText();
            if (config.codec == kCodecFollowCaller)
                return tr("No Codec format set.\nIt's set at \"Follow Caller\"");
            r = ConnectFirstServer();
        }
        if (r != 0)
            return ConnectErrorText(r, ProfileName());
    } else {
        emit UpdateCall(QString(), kCodeShowText);
    }
    return QString();
}

QString CLiveLib::MicOff()
{
    const int32_t p = config.protocol;
    const int32_t state = callState.load(std::memory_order_relaxed);
    // In Comrex compatibility the microphone is only muted while a call runs.
    if (config.compMode == 3 && state != kStateIdle && micLive.load(std::memory_order_relaxed)) {
        micMuted = true;
        if (HasEngine())
            calls_->setInputGains(Handle(), kGainOff, kGainOff);
        return QString();
    }
    std::lock_guard<QRecursiveMutex> lock(*WorkerMutex());
    // The call the microphone carried ends; the station stays registered.
    if (p == kProtocolOrva) {
        emit LiveActive(false);
        if (state > kStateRegistered) {
            callState.store(kStateRegistered, std::memory_order_relaxed);
            notify(kNotifyCallEnded, QString(), kProtocolSip);
            if (HasEngine())
                callCalls_->callTerminate(Handle());
        }
    } else if (IsSipProtocol(p) && state >= kStateRegistered) {
        if (HasEngine())
            callCalls_->callTerminate(Handle());
        callState.store(kStateRegistered, std::memory_order_relaxed);
        QosRelease(this);
        CloseUdpSockets();
        emit UpdateCall(QString(), kCodeSocketsClosed);
        emit UpdateCall(tr("Mic off"), kCodeIdle);
        notify(kNotifyCallEnded, QString(), kProtocolSip);
    }
    // Whatever nothing else needs stops; a station still connected resets its receive path.
    micLive.store(false, std::memory_order_relaxed);
    StopIfIdle();
    micMuted = false;
    if (HasEngine())
        calls_->setInputGains(Handle(), micGain, micGain);
    const int32_t now = callState.load(std::memory_order_relaxed);
    if ((now == kStateWaitingForPeer || now == kStateRegistered) && HasEngine())
        StartEngine(1);
    return QString();
}

// --- SIP call set-up ---

void CLiveLib::CallDismiss()
{
    if (HasEngine())
        callCalls_->callDismiss(Handle());
    callState.store(kStateRegistered, std::memory_order_relaxed);
    emit UpdateCall(QString(), kCodeIdle);
    notify(kNotifyCallEnded, QString(), kProtocolSip);
}

void CLiveLib::RedialTimeout()
{
    emit UpdateCall(QString(), kCodeMicButtonOn);
}

int CLiveLib::ConnectFirstServer()
{
    emit UpdateCall(QString(), kCodeCalling);
    callState.store(kStateOutgoingRinging, std::memory_order_relaxed);
    currentCallee = serverParts.isEmpty() ? QString() : serverParts.first();
    countdown = kRingingCountdownMs;
    // No INVITE without a format to offer (the profile may have changed since the microphone
    // went on); the call ends here as a refused one does.
    const bool sendable = StationFormatSendable(*this) && config.codec != kCodecFollowCaller;
    const int32_t r = !sendable     ? kStreamUnsupported
                      : HasEngine() ? callCalls_->connectOn(Handle())
                                    : -1;
    if (r != 0) {
        if (HasEngine())
            callCalls_->connectOff(Handle());
        QosRelease(this);
        CloseUdpSockets();
        emit UpdateCall(QString(), kCodeSocketsClosed);
        callState.store(kStateRegistered, std::memory_order_relaxed);
    }
    return r;
}

bool CLiveLib::HoldSipPort()
{
    std::lock_guard<QRecursiveMutex> lock(*WorkerMutex());
    if (sipPortHold_ != nullptr)
        return true;
    for (const auto& e : mediaSockets)
        if (e->socket != nullptr && e->socket->LocalPort() == probePort)
            return true;
    // The port was let go when the last call ended; another program may have bound it since.
    if (probePort < 1 || probePort > 65535)
        return false;
    auto probe = std::make_unique<net::UdpSocket>();
    const net::SocketAddress at =
        net::SocketAddress::Ipv4(bindAddress4.toIPv4Address(), uint16_t(probePort));
    if (probe->Open(at, net::UdpShareMode::kDontShareAddress) != net::kUdpOk)
        return false;
    sipPortHold_ = std::move(probe);
    return true;
}

QString CLiveLib::MediaPortTakenText() const
{
    return tr("Another program holds port %1, which the call's audio needs: the call was ended.")
        .arg(probePort);
}

bool CLiveLib::SetServerAddress(int upCode, const QString& upText)
{
    const int32_t sendPort = config.sendPort.load(std::memory_order_relaxed);
    if (config.protocol == kProtocolSip && sendPort >= 0) {
        peerPort = sendPort;
        peerAddress =
            QHostAddress(QString::fromLatin1(config.sendAddress ? config.sendAddress : ""));
        // The probe socket gives the port to the media socket (probePort).
        config.rtpPortSocket = -1;
        sipPortHold_.reset();
        const QString error = ReopenUdpSockets(true);
        PublishSendTable();
        if (!error.isEmpty()) {
            // No socket for the call's audio: the call is never shown as connected.
            if (HasEngine())
                callCalls_->callTerminate(Handle());
            QosRelease(this);
            CloseUdpSockets();
            callState.store(kStateRegistered, std::memory_order_relaxed);
            currentCallee.clear();
            emit UpdateCall(MediaPortTakenText(), kCodeMediaPortTaken);
            notify(kNotifyCallEnded, QString(), kProtocolSip);
            return false;
        }
    }
    callState.store(kStateConnected, std::memory_order_relaxed);
    if (upCode >= 0)
        emit UpdateCall(upText, upCode);
    // The media port takes datagrams from anyone: the receiver keeps to the call's first source
    // (its SSRC), so another sender's stream or stray packets never enter the call's audio. A
    // re-INVITE resets the receiver, which then takes the new peer's source.
    if (IsSipProtocol(config.protocol) && HasEngine())
        calls_->setParam(Handle(), kParamSourceLock, 1);
    emit UpdateCall(QString(), kCodePeerAddressSet);
    return true;
}

QString CLiveLib::ConnectErrorText(int code, const QString& text)
{
    const QString number = QString::number(code);
    const int32_t p = config.protocol;
    if (p == kProtocolIcecast || p == kProtocolShoutcast) {
        switch (code) {
        case kStreamAnswerTooLarge:
            return tr("The server's answer is too large: %1\nError nr:%2").arg(text, number);
        case kStreamUnsupported: return tr("Unsupported settings.");
        case kStreamMetadataError: return tr("Error in metadata.");
        case kStreamNoMemory: return tr("Not enough memory.");
        case kStreamSocketError:
        case kStreamLoginRefused: return tr("Can not logon to: %1\nError nr:%2").arg(text, number);
        case kStreamBadServer: return tr("Wrong parameter in server settings.");
        default: return tr("Connect error: %1").arg(number);
        }
    }
    switch (code) {
    case -8: return tr("Codec busy.");
    case -7: return tr("Codec refused.");
    case -6: return tr("No response from server: %1").arg(text);
    case -5: return tr("Can not Register to SIP server.\nUsername or password wrong ?");
    case -4: return tr("No answer.");
    default: return tr("Connect error: %1").arg(number);
    }
}

QString CLiveLib::StreamFailureText(int code, const QString& station)
{
    const QString reason = code == kStreamStalled ? tr("the server stopped taking the stream")
                                                  : tr("the server closed the connection");
    return tr("The stream to %1 ended: %2.\nError nr:%3")
        .arg(station, reason, QString::number(code));
}

// --- the receiver LED ---

void CLiveLib::UpdateLed(bool reset)
{
    // A peer whose datagrams the receiver still takes is there, decodable or not.
    const uint64_t accepted = transportCounters.accepted.load(std::memory_order_relaxed);
    if (accepted != ledAccepted)
        ledQuietPolls = 0;
    else if (ledQuietPolls < kPeerQuietPolls)
        ++ledQuietPolls;
    ledAccepted = accepted;
    const bool peerSends = ledQuietPolls < kPeerQuietPolls;
    if (reset) {
        ledValue = kRxReset;
        emit DrawLED(kRxReset);
        return;
    }
    const int32_t value = audioRunning.load(std::memory_order_relaxed) && HasEngine()
                              ? int32_t(ConfigReceiverState(&config))
                              : int32_t(kRxReset);
    if (value != kRxNoReceive)
        undecodablePeer = false;
    else if (undecodablePeer && !peerSends && peerLearning.load(std::memory_order_relaxed))
        ForgetPeers();  // the peer whose stream never decoded has stopped sending
    if (value == ledValue)
        return;
    ledValue = value;
    if (callState.load(std::memory_order_relaxed) == kStateConnected) {
        emit DrawLED(value);
    } else {
        emit DrawLED(kRxReset);
        ledValue = kRxReset;
    }
    if (value == kRxNoReceive) {
        if (peerLearning.load(std::memory_order_relaxed)) {
            if (!peerSends) {
                ForgetPeers();
            } else if (!undecodablePeer) {
                // Datagrams arrive but none decodes (a format the receiver cannot detect, say
                // L16 on a dynamic type without a negotiation). Forgetting the peer would learn it
                // again from its next datagram and announce it anew every no-receive time; it is
                // kept, and the state is shown once.
                undecodablePeer = true;
                emit UpdateCall(tr("The stream received cannot be decoded"), kCodeShowText);
            }
        } else if (redialOnTimeout != 0) {
            uint32_t s = config.state.load(std::memory_order_relaxed);
            config.state.store((s & ~kRxStateMask) | kRxReset, std::memory_order_relaxed);
            emit UpdateCall(QString(), kCodeNoInputStream);
        }
    }
}

void CLiveLib::ForgetPeers()
{
    if (callState.load(std::memory_order_relaxed) != kStateConnected)
        return;
    undecodablePeer = false;
    std::lock_guard<QRecursiveMutex> lock(*WorkerMutex());
    ClearPeers();
    PublishSendTable();
    if (currentProfile.codec == kCodecFollowCaller)
        SetSendFormat(kCodecFollowCaller, config.bitrate, config.channels, config.networkRate);
    // The receiver is still locked on the forgotten peer's stream: a caller that comes back
    // from another port (a new SSRC) would be refused and never learned. A receive reset
    // releases the lock; with the microphone live the window's microphone-off does it again.
    if (HasEngine())
        StartEngine(1);
    callState.store(kStateWaitingForPeer, std::memory_order_relaxed);
    if (micLive.load(std::memory_order_relaxed))
        emit UpdateCall(QString(), kCodeIdle);
}
