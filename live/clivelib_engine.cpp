// CLiveLib: engine creation, refresh and end, with the gate and the screen-saver inhibit.
// Threads: GUI thread. Device threads meet this code only through engineBusy: every facade call
// that creates, rebuilds or ends the engine runs with the gate closed and nobody inside.
#include <cstring>
#include <vector>

#include <QThread>

#include "appcore.h"
#include "clivelib.h"
#include "screenkeepawake.h"
#include "timerthread.h"

namespace {

bool IsSipProfile(int32_t protocol)
{
    return protocol == kProtocolSip || protocol == kProtocolAvSip;
}

#ifndef NDEBUG
// getSubscriptionNames hands out a pointer to a list on the emitter's stack. QStringList* is not
// a registered meta type, so a queued connection cannot carry it and Qt warns at the emit;
// debug builds turn that warning into a failed assertion.
QtMessageHandler g_previousHandler = nullptr;
void SubscriptionEmitGuard(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    Q_ASSERT_X(!text.contains(QLatin1String("QStringList*")),
               "CLiveLib::getSubscriptionNames",
               "must be connected directly (the list lives on the emitter's stack)");
    if (g_previousHandler != nullptr)
        g_previousHandler(type, context, text);
}
#endif

}  // namespace

void CLiveLib::EmitSubscriptionNames(QStringList* names)
{
#ifndef NDEBUG
    g_previousHandler = qInstallMessageHandler(SubscriptionEmitGuard);
#endif
    emit getSubscriptionNames(names, QString::fromLatin1(config.server ? config.server : ""));
#ifndef NDEBUG
    qInstallMessageHandler(g_previousHandler);
#endif
}

void CLiveLib::ApplyFilter()
{
    calls_->setFilter(Handle(), inputFilter, 0.0, 0.0, crosstalkCompensation);
}

void CLiveLib::ApplyCueGain()
{
    if (!HasEngine())
        return;
    const double cue = !cueOn ? -100.0 : fixedCue ? double(cueLevel) : -200.0;
    calls_->setMonitorGain(Handle(), cue);
}

void CLiveLib::ApplyGains()
{
    if (!HasEngine())
        return;
    ApplyCueGain();
    const double m = micMuted ? -100.0 : micGain;
    calls_->setInputGains(Handle(), m, m);
    const double h = headphoneMuted ? -100.0 : headphoneGain;
    calls_->setHeadphoneGains(Handle(), h, h);
    calls_->setPlayerGains(Handle(), playerGain, playerGain, playerGainMode);
}

void CLiveLib::CreateEngine()
{
    // The engine copies the profile's protocol into the record only inside LiveLibNewProfile;
    // the account choice below must already follow the selected station.
    const int32_t protocol = config.profile != nullptr ? currentProfile.protocol : config.protocol;
    // The block length. Linux counts as a Windows version after Vista: no 120 ms branch.
    config.blockMs = 80;
    if (asioDriver != QLatin1String("Off")) {
        if (config.outputRate > 0 && asioBufferFrames > 0)
            config.blockMs = int32_t(int64_t(asioBufferFrames) * 2000 / config.outputRate);
    } else if (driver.contains(QLatin1String("Wasapi"))) {
        config.blockMs = 20;
    }
    // The input fold follows the mono input choice (1 without one).
    config.inputFold = monoInput != 0 ? monoInput : 1;
    // The engine points at copies made here, which no setter replaces while it runs.
    // An empty user agent is none: the SIP session keeps its own default.
    userAgentCopy_ = UserAgentString;
    config.userAgent = userAgentCopy_.isEmpty() ? nullptr : userAgentCopy_.constData();
    config.deviceType = 31;
    config.sendPort.store(localRtpPort, std::memory_order_relaxed);
    config.streamKey = nullptr;
    config.stationName = nullptr;
    // Whose texts the engine reads: the SIP account with its server and extra identities, the
    // own service's account, or the defaults.
    if (IsSipProfile(protocol)) {
        PointField(kDisplayNameField, TextSource::kDefault);
        sipServerCopy_ = sipServerText;
        config.sipServer = sipServerCopy_.data();  // writable: the engine may clear it
        PointField(kUserField, TextSource::kDefault);
        PointField(kPasswordField, TextSource::kDefault);
        if (!extraIdentities.isEmpty()) {
            identityCopies_ = extraIdentities.mid(0, kMaxSipIdentities);
            config.identityCount = identityCopies_.size();
            for (int i = 0; i < identityCopies_.size(); ++i)
                config.identities[i] = identityCopies_.at(i).constData();
        } else {
            config.identityCount = 0;
        }
    } else if (protocol == kProtocolOrva) {
        PointField(kUserField, TextSource::kService);
        PointField(kPasswordField, TextSource::kService);
        PointField(kDisplayNameField, TextSource::kService);
    } else {
        PointField(kUserField, TextSource::kDefault);
        PointField(kPasswordField, TextSource::kDefault);
    }
    // Bare addresses; whoever joins one with a port brackets an IPv6 literal.
    localAddress4Copy_ = localAddress4Text;
    localAddress6Copy_ = localAddress6Text;
    config.localAddress6 =
        enableIpv6 != 0 && !localAddress6Copy_.isEmpty() ? localAddress6Copy_.constData() : nullptr;
    config.localAddress4 = localAddress4Copy_.constData();
    // The meters' timing, and the station's redial.
    config.meterAttackMs = 0;
    config.meterReleaseMs = 300;
    redialOnTimeout = currentProfile.redial;
    // Start the engine and hand it the record.
    auto* cell = new EngineHandle(nullptr);
    calls_->start(cell);
    engineHandle.store(cell, std::memory_order_relaxed);
    calls_->newProfile(cell, &config);
    // The engine's parameters from the options.
    const int32_t p = protocol;
    calls_->setParam(cell, kParamSipIpv6, enableIpv6);
    calls_->setParam(cell, kParamSipOption2, 1);
    calls_->setParam(cell, kParamClearMode, currentProfile.clearMode);
    calls_->setParam(cell, kParamSipTransport, sipTransport);
    calls_->setParam(cell, kParamSipDscp, sipDscp);
    calls_->setParam(cell, kParamSessionTimer, sipSessionTimer);
    calls_->setParam(cell, kParamStatsMode, 2);
    if (p == kProtocolSrtSend || p == kProtocolSrtReceive)
        calls_->setParam(cell, kParamStatsMode, 0);
    calls_->setParam(cell, kParamNoReceiveTime, IsSipProfile(p) ? rtpTimeOut : 1);
    // Record mode 5 is a host-side choice the engine does not know; it records as mode 0.
    calls_->setParam(cell, kParamRecordMode, recordMode == 5 ? 0 : recordMode);
    calls_->setParam(cell, kParamWarningBeep, rtpTimeOutAlarm);
    if (driver.contains(QLatin1String("Wasapi")))
        calls_->setParam(cell, kParamMonitorDelay, 0);
    // ULCC with several frames per packet needs the receive ring drained more often.
    if (workerThread != nullptr) {
        const int32_t ms = config.codec == kCodecUlcc && config.framesPerPacket > 1 ? 2 : 10;
        workerThread->interval.store(ms, std::memory_order_release);
    }
    // The user's filter and gains go in; the screen stays awake while the engine runs.
    ApplyFilter();
    ApplyGains();
    if (HasEngine())
        keepAwake->Inhibit();
}

int CLiveLib::StartEngine(int type)
{
    // The gate stays closed for the whole call and opens again when an engine is ready.
    EngineGateScope gate(&engineBusy, false);
    config.state.store(kRxReset, std::memory_order_relaxed);
    const bool engine = HasEngine();

    if (type == 1 && engine) {
        decodeSeen.store(false, std::memory_order_relaxed);
        const int32_t p = config.protocol;
        const bool followsCaller =
            p == 32 || (p >= 35 && p <= 38) || p == 40 || p == 41 || p == 42 || p == 43;
        if (followsCaller && currentProfile.codec == kCodecFollowCaller)
            config.codec = kCodecFollowCaller;
        calls_->setParam(Handle(), kParamNoReceiveTime, IsSipProfile(p) ? rtpTimeOut : 1);
        calls_->resetReceive(Handle());
        gate.SetReopen(true);
        return 0;
    }
    if (type == 2 && engine) {
        calls_->reinitEncoder(Handle());
        ApplyFilter();
        ApplyGains();
        gate.SetReopen(true);
        return 0;
    }

    // Status labels and the microphone's mute start afresh.
    statusLabels.clear();
    emit UpdateStatusLabel(statusLabels);
    micMuted = false;
    // A running engine stays: its gains are refreshed and, from the RTP protocols on, its audio
    // restarts.
    if (engine) {
        calls_->setInputGains(Handle(), micGain, micGain);
        gate.SetReopen(true);
        if (config.protocol < kProtocolFirstRtp)
            return 0;
        EndPlayForRestart();
        calls_->restartAudio(Handle());
        ApplyFilter();
        ApplyCueGain();
        ApplyGains();
        return 0;
    }
    CreateEngine();
    gate.SetReopen(HasEngine());
    const int32_t p = config.profile != nullptr ? currentProfile.protocol : config.protocol;
    // SIP: with presence on, the engine subscribes to the names the phonebook gives.
    if (p == kProtocolSip) {
        if (!presenceOn) {
            emit LiveActive(true);
            return 0;
        }
        QStringList names;
        EmitSubscriptionNames(&names);
        if (!names.isEmpty()) {
            std::vector<QByteArray> copies;
            std::vector<const char*> list;
            copies.reserve(size_t(names.size()));
            for (const QString& n : names)
                copies.push_back(n.toUtf8());
            for (const QByteArray& c : copies)
                list.push_back(c.constData());
            list.push_back(nullptr);
            calls_->setPresence(Handle(), ownPresenceState);
            calls_->setSubscriptions(Handle(), list.data());
        }
    }
    // The own service goes live only with the microphone.
    if (p != kProtocolOrva)
        emit LiveActive(true);
    return 0;
}

void CLiveLib::StopEngine()
{
    EndStreamConnectPoll();  // the stream goes with the engine
    // The play timer is stopped and joined first: its tick reaches into the engine's player.
    if (HasEngine()) {
        playRun.fetch_add(1, std::memory_order_relaxed);
        emit StartStopTimer(3, 0);
    }
    {
        // Closed, and left closed: without an engine the device threads stay out.
        EngineGateScope gate(&engineBusy, false);
        if (EngineHandle* cell = Handle()) {
            calls_->end(cell);
            engineHandle.store(nullptr, std::memory_order_relaxed);
            delete cell;
        }
        config.state.store(kRxReset, std::memory_order_relaxed);
    }
    keepAwake->Release();
    statusLabels.clear();
    emit UpdateStatusLabel(statusLabels);
    emit LiveActive(false);
    if (workerThread != nullptr)
        workerThread->interval.store(10, std::memory_order_release);
}

bool CLiveLib::StopIfIdle()
{
    const bool busy = playing.load(std::memory_order_relaxed) ||
                      micLive.load(std::memory_order_relaxed) ||
                      recording.load(std::memory_order_relaxed);
    const bool sipLike = peerLearning || IsSipProfile(config.protocol);
    const bool needed = sipLike ? (callState != 0 || busy) : busy;
    if (!needed) {
        CloseAudioBackend();
        if (callState == 0)
            StopEngine();
    }
    return audioRunning.load(std::memory_order_relaxed);
}
