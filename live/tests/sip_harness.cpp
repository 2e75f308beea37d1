// The SIP side of the call harness (see sip_harness.h).
#include "sip_harness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QStringList>

#include "clivelib.h"
#include "engine.h"
#include "livelib.h"
#include "receiver.h"
#include "sipsession.h"
#include "sipua.h"
#include "stationprofile.h"

QString HarnessJsonText(const char* text)
{
    QString s = QString::fromUtf8(text != nullptr ? text : "");
    s.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('"'), QLatin1String("\\\""));
    s.replace(QLatin1Char('\r'), QLatin1String("\\r"))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

bool SipHarness::Configure(StationProfile* p)
{
    const char* env = std::getenv("ORVACAST_HARNESS_SIP");
    if (env == nullptr)
        return false;
    QString registrar, user, password;
    int rtp = 0;
    bool follow = true;
    for (const QString& item : QString::fromUtf8(env).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int eq = item.indexOf(QLatin1Char('='));
        const QString key = item.left(eq);
        const QString value = eq < 0 ? QString() : item.mid(eq + 1);
        bool ok = true;
        if (key == QLatin1String("registrar"))
            registrar = value;
        else if (key == QLatin1String("user"))
            user = value;
        else if (key == QLatin1String("password"))
            password = value;
        else if (key == QLatin1String("rtp"))
            rtp = value.toInt(&ok);
        else if (key == QLatin1String("rate"))
            p->sampleRate = value.toInt(&ok);
        else if (key == QLatin1String("channels"))
            p->channels = uint8_t(value.toInt(&ok));
        else if (key == QLatin1String("bitrate"))
            p->bitrate = value.toInt(&ok);
        else if (key == QLatin1String("answer") &&
                 (value == QLatin1String("follow") || value == QLatin1String("own")))
            follow = value == QLatin1String("follow");
        else
            ok = false;
        if (eq < 0 || !ok) {
            std::fprintf(stderr, "ORVACAST_HARNESS_SIP: bad item \"%s\"\n", qPrintable(item));
            return false;
        }
    }
    // SIP and SDP name the address the media sockets bind.
    lib_->localAddress4Text = lib_->bindAddress4.toString().toLatin1();
    lib_->SetSipNetworkOptions(rtp, registrar, 0, 34, 0, 0, {}, 3);
    lib_->SetDefaultUser(user, password, QStringLiteral("Harness"));
    if (!user.isEmpty())
        CopyBoundedString(p->user, "Default user");
    p->answerMode = follow ? 255 : 0;
    on_ = true;
    return true;
}

SipHarness::~SipHarness()
{
    if (!on_)
        return;
    const TransportCounters& t = lib_->transportCounters;
    line_(QStringLiteral("{\"transport\":{\"received\":%1,\"too_long\":%2,\"overwritten\":%3,"
                         "\"dropped\":%4,\"delivered\":%5},\"frames_dropped\":%6}")
              .arg(t.received.load())
              .arg(t.tooLong.load())
              .arg(t.overwritten.load())
              .arg(t.dropped.load())
              .arg(t.delivered.load())
              .arg(framesDropped_));
}

void SipHarness::PrintNegotiated(const char* when)
{
    EngineHandle* cell = lib_->engineHandle.load(std::memory_order_relaxed);
    const SipSession* s = cell != nullptr && *cell != nullptr ? (*cell)->sipSession : nullptr;
    if (s == nullptr)
        return;
    const EngineConfig& c = lib_->config;
    line_(QStringLiteral("{\"negotiated\":\"%1\",\"sdp\":%2,\"send_pt\":%3,\"codec\":%4,"
                         "\"rate\":%5,\"channels\":%6,\"rx_codec\":%7,\"rx_rate\":%8,"
                         "\"rx_channels\":%9,\"rx_pt\":%10,\"rx_encoding\":%11,"
                         "\"send_address\":%12,\"send_port\":%13}")
              .arg(QLatin1String(when))
              .arg(HarnessJsonText(s->sdp))
              .arg(s->SendPayloadType())
              .arg(c.codec)
              .arg(c.networkRate)
              .arg(c.channels)
              .arg(c.rxCodec.load(std::memory_order_relaxed))
              .arg(c.rxRate.load(std::memory_order_relaxed))
              .arg(c.rxChannels.load(std::memory_order_relaxed))
              .arg(s->receivePayload.type)
              .arg(HarnessJsonText(s->receivePayload.encoding))
              .arg(HarnessJsonText(c.sendAddress))
              .arg(c.sendPort.load(std::memory_order_relaxed)));
}

void SipHarness::Poll()
{
    if (!on_)
        return;
    EngineHandle* cell = lib_->engineHandle.load(std::memory_order_relaxed);
    const int32_t state = lib_->callState.load(std::memory_order_relaxed);
    if (cell == nullptr || *cell == nullptr || state == kStateIdle || state == kStateConnecting)
        return;
    framesDropped_ = std::max(framesDropped_, LiveLibFramesDropped(cell));
    // Once a second while streaming: the receiver's statistics (latency, breaks, packets per
    // second, missing packets), which tell a lost packet from a concealed underrun.
    if (state == kStateConnected && ++ticks_ % 10 == 0) {
        ReceiveStatistics rx{};
        LiveLibGetStatistics(cell, nullptr, &rx);
        QStringList v;
        for (int32_t x : rx.v)
            v << QString::number(x);
        const Engine* e = *cell;
        QString counts;
        if (const Receiver* r = e->receiver)
            counts = QStringLiteral(",\"underruns\":%1,\"resyncs\":%2,\"dummies\":%3,"
                                    "\"skipped\":%4,\"concealed\":%5,\"other_types\":%6")
                         .arg(e->outputUnderruns.load())
                         .arg(r->counters.resyncs.load())
                         .arg(r->counters.dummies.load())
                         .arg(r->counters.skipped.load())
                         .arg(r->counters.concealed.load())
                         .arg(r->counters.otherTypes.load());
        line_(QStringLiteral("{\"rx_stats\":[%1]%2}").arg(v.join(QLatin1Char(',')), counts));
    }
    char peer[256], text[256], identity[256];
    const int32_t r = LiveLibPollState(cell, peer, text, identity);
    if (r == -1)
        return;
    const int type = int(uint32_t(r) & 0xFFFFu);
    const int status = int(int16_t(uint32_t(r) >> 16));
    line_(QStringLiteral("{\"sip_event\":%1,\"status\":%2,\"peer\":%3,\"text\":%4,\"identity\":%5}")
              .arg(type)
              .arg(status)
              .arg(HarnessJsonText(peer))
              .arg(HarnessJsonText(text))
              .arg(HarnessJsonText(identity)));
    auto toState = [this](int32_t s) { lib_->callState.store(s, std::memory_order_relaxed); };
    switch (type) {
    case sipua::EXOSIP_REGISTRATION_SUCCESS:
        if (state == kStateRegistering) {
            toState(kStateRegistered);
            if (const SipSession* s = (*cell)->sipSession)
                line_(QStringLiteral("{\"sip_port\":%1}")
                          .arg(sipua::sipua_get_listen_port(s->library)));
        }
        break;
    case sipua::EXOSIP_CALL_INVITE:
        if (state != kStateRegistered)
            break;
        // Ringing; the microphone button takes the call (it rebuilds the encoder for the format
        // the offer chose, then answers).
        toState(kStateIncomingRinging);
        {
            const QString taken = lib_->MicOnOff(true);
            line_(QStringLiteral("{\"take\":%1}").arg(HarnessJsonText(taken.toUtf8().constData())));
            if (taken.isEmpty()) {
                PrintNegotiated("answer");
                lib_->SetServerAddress();
            }
        }
        break;
    case sipua::EXOSIP_CALL_REINVITE: {
        const QHostAddress address(QString::fromLatin1(lib_->config.sendAddress));
        if (lib_->config.sendPort.load(std::memory_order_relaxed) != lib_->peerPort ||
            !address.isEqual(lib_->peerAddress, QHostAddress::TolerantConversion))
            lib_->SetServerAddress();
        break;
    }
    case sipua::EXOSIP_CALL_ANSWERED:
        PrintNegotiated("offer");
        lib_->SetServerAddress();
        break;
    case sipua::EXOSIP_CALL_ACK:
        if (state != kStateConnected)
            lib_->SetServerAddress();
        break;
    case sipua::EXOSIP_CALL_CANCELLED:
    case sipua::EXOSIP_CALL_CLOSED:
    case sipua::EXOSIP_CALL_RELEASED:
        if (state >= kStateRegistered)
            toState(kStateRegistered);
        break;
    default: break;
    }
}
