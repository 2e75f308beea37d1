// CLiveLib's poll of the engine: the live window's 100 ms tick (the LED, the first decoded
// packet, the connection time, SIP and SRT events), and the level meter's 30 ms readouts of the
// meters and the network statistics with the status texts under the meter.
//
// Threads: GUI thread only. The engine writes the meters, the statistics and the receive fields
// of the EngineConfig from its own threads; they are read here whole, without a lock. The send
// format a station that follows the caller takes over is written with the engine gate closed:
// the device threads read the channel count on every block.
#include <algorithm>

#include <QDir>
#include <QFile>

#include "clivelib.h"
#include "xplatform.h"

namespace {

// The decoder's failure log in the data folder: lines of at most 95 characters, and the file
// stops growing at 1 MiB so that a broken stream cannot fill the disk.
constexpr int kDecodeLogLineBytes = 96;
constexpr qint64 kDecodeLogCapBytes = 1024 * 1024;
const char kDecodeLogName[] = "mp2dec.txt";

// Appends the receiver's waiting failure lines. Every waiting line is taken, written or not,
// so the decoding thread finds room again.
void AppendDecodeLog(const EngineCalls* calls, EngineHandle* handle)
{
    if (calls->takeDecodeLog == nullptr)
        return;
    char line[kDecodeLogLineBytes];
    QFile file;
    bool tried = false;
    while (calls->takeDecodeLog(handle, line, sizeof line) == 1) {
        if (!tried) {
            tried = true;
            // Path creates what it names as a folder: it is asked for the data folder only.
            const QString folder = xplatform::Path(xplatform::kPathDataRoot, QString());
            file.setFileName(QDir(folder).filePath(QLatin1String(kDecodeLogName)));
            file.open(QIODevice::WriteOnly | QIODevice::Append);
        }
        const qint64 n = static_cast<qint64>(qstrnlen(line, sizeof line));
        if (file.isOpen() && file.size() + n + 1 <= kDecodeLogCapBytes) {
            file.write(line, n);
            file.write("\n", 1);
        }
    }
}

constexpr int kPollTextBytes = 256;
constexpr int64_t kClockUnitsPerMs = 10000;  // the poll clock counts 100 ns units
constexpr int32_t kNoChannels = -1;          // the channel count of a readout without an engine

const ReadoutCalls kRealReadouts = {
    LiveLibGetStatistics,
    LiveLibReadInputMeters,
    LiveLibReadOutputMeters,
};

// Protocols whose station may follow the caller's format (codec 26).
bool FollowsCallerProtocol(int32_t p)
{
    return p == kProtocolRtp || (p >= kProtocolMulticastReceiver && p <= kProtocolScRtp) ||
           p == kProtocolAvRtp || p == kProtocolAvScRtp || p == kProtocolSrtSend ||
           p == kProtocolSrtReceive;
}

// A channel count from the stream, as a readout carries it.
int32_t ClampCount(int32_t n)
{
    return n < 0 ? 0 : n > kReadoutChannels ? kReadoutChannels : n;
}

void FillReadout(MeterReadout* r, int32_t count)
{
    for (int i = 0; i < MeterReadout::kMeterChannelCount; ++i)
        r->v[i] = kReadoutSilence;
    r->v[MeterReadout::kMeterChannelCount] = count;
}

// The channel mode of a status text.
const char* ChannelMode(int32_t channels)
{
    switch (channels) {
    case 8: return "7.1";
    case 6: return "5.1";
    case 2: return "S";
    default: return "M";
    }
}

}  // namespace

const ReadoutCalls* RealReadoutCalls()
{
    return &kRealReadouts;
}

void CLiveLib::SetReadoutCalls(const ReadoutCalls* calls)
{
    readoutCalls_ = calls != nullptr ? calls : RealReadoutCalls();
}

void CLiveLib::SetSendFormat(int32_t codec, int32_t bitrate, int32_t channels, int32_t networkRate)
{
    // Closed from the first write until the new encoder stands; StartEngine(2) opens it again.
    EngineGateScope gate(&engineBusy, false);
    config.codec = codec;
    config.bitrate = bitrate;
    config.channels = channels;
    config.networkRate = networkRate;
    if (HasEngine())
        StartEngine(2);
}

void CLiveLib::AdoptReceivedFormat()
{
    // A stream whose format the receiver could not name (or a codec this side cannot send)
    // leaves the send format as it was.
    const int32_t codec = config.rxCodec.load(std::memory_order_relaxed);
    if (codec < 0 || codec >= kCodecFollowCaller)
        return;
    int32_t channels = config.rxChannels.load(std::memory_order_relaxed);
    channels = channels < 1 ? 1 : channels > kReadoutChannels ? kReadoutChannels : channels;
    // The telephone codecs are sent from a 48 kHz network rate the encoder converts from.
    const bool telephone = codec == kCodecG711A || codec == kCodecG711U || codec == kCodecG722;
    const int32_t rate = telephone ? 48000 : config.rxRate.load(std::memory_order_relaxed);
    SetSendFormat(codec, config.rxBitrate.load(std::memory_order_relaxed), channels, rate);
}

void CLiveLib::ResetConnectionTimer(int ms)
{
    pollInterval = ms;
    connectionTime.store(0, std::memory_order_relaxed);
    lastPollMs_ = EngineClockNow100ns(pollClock) / kClockUnitsPerMs;
}

void CLiveLib::PollEngine()
{
    // The receive lamp.
    UpdateLed(false);
    // The first decoded packet of a stream. Without an engine nothing is decoded, whatever
    // the record still says.
    const bool decoded =
        HasEngine() && (config.decodeFlags.load(std::memory_order_relaxed) & 1) != 0;
    if (decoded && !decodeSeen.load(std::memory_order_relaxed)) {
        emit UpdateCall(QString(), kCodeFirstPacketDecoded);
        if (FollowsCallerProtocol(config.protocol) && currentProfile.codec == kCodecFollowCaller)
            AdoptReceivedFormat();
        emit UpdateCall(QString(), kCodeReceiveFormatKnown);
    }
    decodeSeen.store(decoded, std::memory_order_relaxed);
    // The connection time grows by the time since the poll before, measured on the monotonic
    // clock: a poll that a stopped process or a held GUI thread brings late counts the whole
    // wait, where adding the poll period would lose it. Added, never stored: the datagram worker
    // zeroes it when it learns a peer, and that zero must survive this poll.
    const int64_t nowMs = EngineClockNow100ns(pollClock) / kClockUnitsPerMs;
    const int64_t elapsedMs =
        lastPollMs_ < 0 ? pollInterval : std::max<int64_t>(0, nowMs - lastPollMs_);
    lastPollMs_ = nowMs;
    const int32_t state = callState.load(std::memory_order_relaxed);
    const bool connected = state == kStateConnected;
    if (peerLearning.load(std::memory_order_relaxed) ||
        socketsWaiting.load(std::memory_order_relaxed)) {
        if (connected)
            connectionTime.fetch_add(elapsedMs, std::memory_order_relaxed);
    } else if (!connected) {
        connectionTime.store(0, std::memory_order_relaxed);
    } else if (micLive.load(std::memory_order_relaxed) || playing.load(std::memory_order_relaxed)) {
        connectionTime.fetch_add(elapsedMs, std::memory_order_relaxed);
    }
    UpdateSendLoss(connected);
    // The decoder's failure lines: the decoding thread only queues them.
    if (HasEngine())
        AppendDecodeLog(calls_, Handle());
    // The signalling's events.
    const int32_t p = config.protocol;
    if (p == kProtocolSip) {
        PollIncomingCall();
    } else if ((p == kProtocolSrtSend || p == kProtocolSrtReceive) && HasEngine() &&
               state != kStateIdle) {
        char first[kPollTextBytes] = {}, second[kPollTextBytes] = {}, third[kPollTextBytes] = {};
        if (callCalls_->pollState(Handle(), first, second, third) == 0)
            emit UpdateCall(QString::fromUtf8(first, int(qstrnlen(first, kPollTextBytes))),
                            kCodeConnectButtonOff);
    } else if ((p == kProtocolIcecast || p == kProtocolShoutcast) && HasEngine() &&
               state != kStateIdle && !streamFailureShown && calls_->streamFailure != nullptr) {
        // A stream that failed on air: the window shows why and switches the connection off.
        const int32_t code = calls_->streamFailure(Handle());
        if (code != 0) {
            streamFailureShown = true;
            emit UpdateCall(StreamFailureText(code, ProfileName()), kCodeStreamFailed);
        }
    }
}

void CLiveLib::UpdateSendLoss(bool connected)
{
    // The engine counts drops for its whole life: a call shows those since it began.
    const uint32_t dropped =
        HasEngine() && calls_->framesDropped != nullptr ? calls_->framesDropped(Handle()) : 0;
    sendDelayMs = connected && HasEngine() && calls_->sendDelayMs != nullptr
                      ? calls_->sendDelayMs(Handle())
                      : 0;
    if (!connected || dropped < sendLossBase) {
        sendLossBase = dropped;
        sendLossMs = 0;
        return;
    }
    // Each dropped frame is one encoder frame: frameSize samples at the network rate.
    const int64_t rate = config.networkRate > 0 ? config.networkRate : 48000;
    sendLossMs = int64_t(dropped - sendLossBase) * config.frameSize * 1000 / rate;
}

bool CLiveLib::GetLevels(MeterReadout* in, MeterReadout* out)
{
    if (!HasEngine()) {
        FillReadout(in, kNoChannels);
        FillReadout(out, kNoChannels);
        return false;
    }
    const int32_t p = config.protocol;
    // A SIP station outside a call plays nothing the meters should show.
    if ((p == kProtocolSip || p == kProtocolAvSip) &&
        callState.load(std::memory_order_relaxed) < kStateConnected)
        FillReadout(out, 0);
    else
        readoutCalls_->readOutputMeters(
            Handle(), &out->v[MeterReadout::kMeterPeaks], &out->v[MeterReadout::kMeterLevels]);
    out->v[MeterReadout::kMeterChannelCount] =
        ClampCount(config.rxChannels.load(std::memory_order_relaxed));
    if (micLive.load(std::memory_order_relaxed) || playing.load(std::memory_order_relaxed) ||
        peerLearning.load(std::memory_order_relaxed))
        readoutCalls_->readInputMeters(
            Handle(), &in->v[MeterReadout::kMeterPeaks], &in->v[MeterReadout::kMeterLevels], 0);
    else
        FillReadout(in, 0);
    in->v[MeterReadout::kMeterChannelCount] = ClampCount(config.channels);
    return true;
}

void CLiveLib::GetNetworkStats(PeerStatus* peer, ReceiveStatistics* stats)
{
    // No statistics without an engine or with them switched off.
    if (!HasEngine() || !showStatistics) {
        peer->v[0] = -1;
        peer->v[1] = 0;
        stats->v[0] = -1;
        stats->v[1] = 0;
        return;
    }
    // A SIP station has none before its call is up.
    if (config.protocol == kProtocolSip &&
        callState.load(std::memory_order_relaxed) < kStateConnected) {
        peer->v[0] = -1;
        stats->v[0] = -1;
        stats->v[3] = 0;
        return;
    }
    // The texts are compared before anything is built: nothing is allocated while they stay.
    readoutCalls_->getStatistics(Handle(), peer, stats);
    const char* send = ChannelMode(config.channels);
    const char* mark = stats->v[3] != 0 ? "SC" : "  ";
    const char* receive = ChannelMode(config.rxChannels.load(std::memory_order_relaxed));
    const QLatin1String newline("\n");
    if (statusLabels.size() == 5 && statusLabels.at(0) == QLatin1String(send) &&
        statusLabels.at(1) == newline && statusLabels.at(2) == QLatin1String(mark) &&
        statusLabels.at(3) == newline && statusLabels.at(4) == QLatin1String(receive))
        return;
    statusLabels = QStringList{
        QLatin1String(send), newline, QLatin1String(mark), newline, QLatin1String(receive)};
    emit UpdateStatusLabel(statusLabels);
}

// The slots nothing in this host acts on.
void CLiveLib::onMidiMessage(int, unsigned char*, int) {}
void CLiveLib::OrvaAudioInputDevice() {}
void CLiveLib::OrvaAudioOutputDevice() {}
void CLiveLib::PlayShow(qlonglong) {}
void CLiveLib::InNotified() {}
void CLiveLib::OutNotified() {}
