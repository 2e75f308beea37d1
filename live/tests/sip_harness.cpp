// The SIP side of the call harness (see sip_harness.h).
#include "sip_harness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include "clivelib.h"
#include "engine.h"
#include "livelib.h"
#include "receiver.h"
#include "sipsession.h"
#include "sipua.h"
#include "stationprofile.h"

// Turns one environment variable into a configured SIP station and reports its run as JSON lines
// through the line_ callback. Configure must succeed first: it sets on_, and without it Poll,
// OnCode and the destructor return at once. Poll, driven by the tick, reads the engine and session
// behind lib_ and prints the port and statistics, while OnCode reacts to call codes by printing
// formats, scheduling a button press or switching the microphone off. The engine can be absent at
// any tick, so what the final line needs from it is saved in framesDropped_ while it exists.
QString HarnessJsonText(const char* text)
{
    QString s = QString::fromUtf8(text != nullptr ? text : "");
    // Backslashes are doubled before any other escape is added; in the reverse order the backslash
    // put in front of a quote would itself be doubled. For example a"b becomes a\"b, and a null
    // text gives an empty pair of quotes.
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
    int ipv6 = 0;
    int transport = 0;  // kParamSipTransport: 0 UDP, 1 TCP
    bool follow = true;
    // Empty items are skipped, so a trailing comma is harmless, but no value can contain a comma.
    for (const QString& item : QString::fromUtf8(env).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Only the first equals sign splits the item, so a value may contain more of them. Without
        // one, eq is -1 and left(-1) gives the whole item as the key; the check after the chain
        // then rejects it, even for a key whose text value needs no parsing.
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
        else if (key == QLatin1String("ipv6"))
            ipv6 = value.toInt(&ok);
        else if (key == QLatin1String("transport")) {
            ok = value == QLatin1String("udp") || value == QLatin1String("tcp");
            transport = value == QLatin1String("tcp") ? 1 : 0;
        } else if (key == QLatin1String("rate"))
            p->sampleRate = value.toInt(&ok);
        else if (key == QLatin1String("channels"))
            p->channels = uint8_t(value.toInt(&ok));
        else if (key == QLatin1String("bitrate"))
            p->bitrate = value.toInt(&ok);
        else if (key == QLatin1String("answer") &&
                 (value == QLatin1String("follow") || value == QLatin1String("own")))
            follow = value == QLatin1String("follow");
        else if (key == QLatin1String("pickup")) {
            pickup_ = value;
            // The three words are kept as they are; anything else must parse as a number of at
            // least 0. toInt sets ok before the right side of && reads it, so "500" passes while
            // "-5" and "abc" fail.
            if (value != QLatin1String("reject") && value != QLatin1String("ignore") &&
                value != QLatin1String("none"))
                ok = value.toInt(&ok) >= 0 && ok;  // a delay in ms
        } else if (key == QLatin1String("t1")) {
            timerT1Ms_ = value.toInt(&ok);
            // Zero is refused because Poll takes timerT1Ms_ == 0 to mean that no timer was asked
            // for.
            ok = ok && timerT1Ms_ > 0;
        } else if (key == QLatin1String("poll")) {
            lib_->pollInterval = value.toInt(&ok);
            ok = ok && lib_->pollInterval > 0;
        } else
            ok = false;
        // A bad item ends the parse with on_ still false. Items before it may already have changed
        // p and the poll interval, whereas account and network options reach lib_ only after the
        // whole list has passed.
        if (eq < 0 || !ok) {
            std::fprintf(stderr, "ORVACAST_HARNESS_SIP: bad item \"%s\"\n", qPrintable(item));
            return false;
        }
    }
    // SIP and SDP name the address the media sockets bind.
    lib_->localAddress4Text = lib_->bindAddress4.toString().toLatin1();
    lib_->SetSipNetworkOptions(rtp, registrar, ipv6, 34, 0, transport, {}, 3);
    transport_ = transport == 1 ? "tcp" : "udp";
    lib_->SetDefaultUser(user, password, QStringLiteral("Harness"));
    // Without an account p->user keeps what the caller put there.
    if (!user.isEmpty())
        CopyBoundedString(p->user, "Default user");
    p->answerMode = follow ? 255 : 0;
    on_ = true;
    return true;
}

// Reads lib_, so the library object must outlive the harness.
SipHarness::~SipHarness()
{
    if (!on_)
        return;
    const TransportCounters& t = lib_->transportCounters;
    line_(QStringLiteral("{\"transport\":{\"received\":%1,\"too_long\":%2,\"overwritten\":%3,"
                         "\"dropped\":%4,\"delivered\":%5},\"frames_dropped\":%6,"
                         "\"sip_transport\":\"%7\"}")
              .arg(t.received.load())
              .arg(t.tooLong.load())
              .arg(t.overwritten.load())
              .arg(t.dropped.load())
              .arg(t.delivered.load())
              .arg(framesDropped_)
              .arg(QLatin1String(transport_)));
}

void SipHarness::PrintNegotiated(const char* when)
{
    // Both levels can be null: the cell itself, and the engine it points to. Either case, or an
    // engine without a session, prints nothing.
    EngineHandle* cell = lib_->engineHandle.load(std::memory_order_relaxed);
    const SipSession* s = cell != nullptr && *cell != nullptr ? (*cell)->sipSession : nullptr;
    if (s == nullptr)
        return;
    const EngineConfig& c = lib_->config;
    // The relaxed loads are independent, so the line is no atomic snapshot of the receive format.
    // local_port is that of the first media socket, or 0 when there is none.
    line_(
        QStringLiteral("{\"negotiated\":\"%1\",\"sdp\":%2,\"send_pt\":%3,\"codec\":%4,"
                       "\"rate\":%5,\"channels\":%6,\"rx_codec\":%7,\"rx_rate\":%8,"
                       "\"rx_channels\":%9,\"rx_pt\":%10,\"rx_encoding\":%11,"
                       "\"send_address\":%12,\"send_port\":%13,\"local_port\":%14}")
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
            .arg(c.sendPort.load(std::memory_order_relaxed))
            .arg(lib_->mediaSockets.empty() ? 0 : lib_->mediaSockets.front()->socket->LocalPort()));
}

void SipHarness::Press(const QString& button)
{
    // The window is found by object name among the visible top-level widgets, so a hidden one does
    // not count as up.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() != QLatin1String("callwarning") || !w->isVisible())
            continue;
        if (auto* b = w->findChild<QAbstractButton*>(button)) {
            // Printed before the click, because click() runs the connected slots at once and
            // whatever they report should follow the press in the log.
            line_(QStringLiteral("{\"press\":\"%1\"}").arg(button));
            b->click();
            // Leaves the loop straight after the click, since its slots may close or delete
            // widgets in the list being walked.
            return;
        }
    }
    // Also reached when a visible window has no button of that name.
    line_(QStringLiteral("{\"press\":\"%1\",\"window\":false}").arg(button));
}

void SipHarness::OnCode(int code)
{
    if (!on_)
        return;
    // A call ended or withdrawn: is the incoming-call window still up?
    if (code == kCodeIdle || code == kCodeCallClosed) {
        bool up = false;
        for (QWidget* w : QApplication::topLevelWidgets())
            up = up || (w->objectName() == QLatin1String("callwarning") && w->isVisible());
        line_(QStringLiteral("{\"call_window\":%1}").arg(up ? "true" : "false"));
    }
    switch (code) {
    case kCodeIncomingAnnounced: {
        if (pickup_ == QLatin1String("none"))
            break;
        const bool delay = pickup_ != QLatin1String("reject") && pickup_ != QLatin1String("ignore");
        const QString button = delay ? QStringLiteral("pickup") : pickup_;
        // With pickup_ "500" the pickup button is pressed after 500 ms; with "reject" the delay is
        // 0, which still waits for the event loop instead of pressing inside this handler. The
        // lambda holds this, so the harness must still exist when the timer fires.
        QTimer::singleShot(delay ? pickup_.toInt() : 0, [this, button] { Press(button); });
        break;
    }
    // The ACK of an answered call (the microphone's code 4 comes before any call).
    case kCodeShowText:
        if (lib_->callState.load(std::memory_order_relaxed) == kStateConnected)
            PrintNegotiated("answer");
        break;
    case kCodeConnectedFull: PrintNegotiated("offer"); break;
    // What the live window does with its microphone button: it goes off when the station waits
    // for calls, when an own call is not answered or fails, and when a call ends. Only a
    // checked button is unchecked, as the window's button is.
    case kCodeIdle:
    case kCodeCallClosed:
    case kCodeNoAnswer:
    case kCodeNotOnline:
    case kCodeCallRefused:
    case kCodeBusy:
    case kCodeFormatRefused:
    case kCodeUnknownUser:
    case kCodeSipRefused:
    case kCodeMicButtonOff:
        if (micChecked) {
            // Cleared before the call, so a code reported from within MicOnOff would not switch
            // the microphone off a second time.
            micChecked = false;
            const QString r = lib_->MicOnOff(false);
            line_(QStringLiteral("{\"mic\":%1}").arg(HarnessJsonText(r.toUtf8().constData())));
        }
        break;
    default: break;
    }
}

void SipHarness::Poll()
{
    if (!on_)
        return;
    EngineHandle* cell = lib_->engineHandle.load(std::memory_order_relaxed);
    const int32_t state = lib_->callState.load(std::memory_order_relaxed);
    if (cell == nullptr || *cell == nullptr || state == kStateIdle || state == kStateConnecting)
        return;
    // Keeps the largest count seen in one engine, not a sum: after 7 drops in one engine, a later
    // engine showing 2 leaves 7.
    framesDropped_ = std::max(framesDropped_, LiveLibFramesDropped(cell));
    SipSession* session = (*cell)->sipSession;
    // The pointer comparison applies the timer once per session and again when a different session
    // appears. timedSession_ is only compared, never dereferenced.
    if (timerT1Ms_ > 0 && session != nullptr && session != timedSession_) {
        // Before the port is printed: every call the peers make runs on the short timers.
        timedSession_ = session;
        sipua::eXosip_set_option(session->library, sipua::SIPUA_OPT_TIMER_T1, &timerT1Ms_);
    }
    if (!portPrinted_ && state >= kStateRegistered) {
        const SipSession* s = session;
        const int port = s != nullptr ? sipua::sipua_get_listen_port(s->library) : 0;
        // While no port is known the flag stays false and the next tick tries again; after the
        // first success the line is not repeated, even for a later session.
        if (port > 0) {
            portPrinted_ = true;
            line_(QStringLiteral("{\"sip_port\":%1}").arg(port));
        }
    }
    // Once a second while streaming: the receiver's statistics (latency, breaks, packets per
    // second, missing packets), which tell a lost packet from a concealed underrun.
    if (state == kStateConnected && ++ticks_ % 10 == 0) {
        ReceiveStatistics rx{};
        LiveLibGetStatistics(cell, nullptr, &rx);
        QStringList v;
        for (int32_t x : rx.v)
            v << QString::number(x);
        const Engine* e = *cell;
        // Stays empty without a receiver; otherwise it starts with a comma, so the line is valid
        // JSON either way.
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
}
