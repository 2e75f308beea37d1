// CLiveLib's SIP poll: one event of the engine's SIP session per tick of the live window's poll,
// turned into call states, status codes and the incoming-call notification, with the
// registration and ringing time limits.
//
// Threads: GUI thread, inside the poll timer. The re-pointing of peers on a re-INVITE takes the
// worker mutex, so the datagram worker and the send path see whole entries.
#include <QSettings>

#include "appcore.h"
#include "clivelib.h"
#include "poll_word.h"
#include "sipua.h"

namespace {

constexpr int kRingTextPolls = 5;         // a ringing text every fifth poll
constexpr int32_t kShowSecondsMs = 5000;  // the registering text counts below this
constexpr int kPollTextBytes = 256;

// The SIP library's events the poll acts on.
constexpr int kEventNone = -1;
constexpr int kEventRegistered = sipua::EXOSIP_REGISTRATION_SUCCESS;
constexpr int kEventRegistrationFailed = sipua::EXOSIP_REGISTRATION_FAILURE;
constexpr int kEventInvite = sipua::EXOSIP_CALL_INVITE;
constexpr int kEventReinvite = sipua::EXOSIP_CALL_REINVITE;
constexpr int kEventAnswered = sipua::EXOSIP_CALL_ANSWERED;
constexpr int kEventRequestFailure = sipua::EXOSIP_CALL_REQUESTFAILURE;
constexpr int kEventGlobalFailure = sipua::EXOSIP_CALL_GLOBALFAILURE;
constexpr int kEventAck = sipua::EXOSIP_CALL_ACK;
constexpr int kEventCancelled = sipua::EXOSIP_CALL_CANCELLED;
constexpr int kEventClosed = sipua::EXOSIP_CALL_CLOSED;
constexpr int kEventReleased = sipua::EXOSIP_CALL_RELEASED;
constexpr int kEventPresence = sipua::EXOSIP_SUBSCRIPTION_NOTIFY;

static_assert(kEventRegistered == 0 && kEventRegistrationFailed == 1 && kEventInvite == 2 &&
                  kEventReinvite == 3 && kEventAnswered == 7 && kEventRequestFailure == 9 &&
                  kEventGlobalFailure == 11 && kEventAck == 12 && kEventCancelled == 13 &&
                  kEventClosed == 21 && kEventReleased == 22 && kEventPresence == 37,
              "the SIP library's event numbers");

// Statuses of a registration failure that are not SIP responses.
constexpr int kNoResponse = -1;  // the registrar never answered
constexpr int kTimedOut = -2;    // the countdown ran out

QString PollText(const char* text)
{
    return QString::fromUtf8(text, int(qstrnlen(text, kPollTextBytes)));
}

// A failed call's status as the code the live window shows; -1 for statuses it does not show.
int RequestFailureCode(int status)
{
    switch (status) {
    case 400: return kCodeMalformedResponse;
    case 403: return kCodeSipRefused;
    case 404: return kCodeUnknownUser;
    case 406:
    case 488:
    case 606: return kCodeFormatRefused;
    case 480: return kCodeNotOnline;
    case 486: return kCodeBusy;
    case 603: return kCodeCallRefused;
    default: return -1;
    }
}

bool IsUsablePeer(const QHostAddress& address, int port)
{
    return !address.isNull() && address != QHostAddress::AnyIPv4 &&
           address != QHostAddress::AnyIPv6 && address != QHostAddress::Any && port >= 1 &&
           port <= 65535;
}

}  // namespace

void CLiveLib::PollIncomingCall()
{
    // Nothing to poll before a connection or without an engine.
    const int32_t state = callState.load(std::memory_order_relaxed);
    if (state == kStateIdle || state == kStateConnecting || !HasEngine())
        return;
    // The engine's state: an event in the low half, a status in the high half, and texts.
    char peer[kPollTextBytes] = {}, second[kPollTextBytes] = {}, third[kPollTextBytes] = {};
    const int32_t r = callCalls_->pollState(Handle(), peer, second, third);
    const PollEvent polled = UnpackPollWord(r);
    const int type = polled.event == kPollNoEvent ? kEventNone : polled.event;
    const int status = polled.status;
    const QString peerText = PollText(peer);
    const QString sipServer = QString::fromUtf8(sipServerText);

    // The ringing texts. The engine's texts are empty on a poll without an event: the
    // incoming call's text then names the caller kept from the invitation.
    if (state == kStateIncomingRinging || state == kStateOutgoingRinging) {
        if (++ringCounter >= kRingTextPolls) {
            ringCounter = 0;
            if (state == kStateIncomingRinging) {
                const QString caller = peerText.isEmpty() ? currentCallee : peerText;
                emit UpdateCall(caller, kCodeIncomingCall);
                notify(kNotifyStillRinging, caller, kProtocolSip);
            } else {
                emit UpdateCall(peerText, kCodeOutgoingRinging);
            }
        }
    }

    auto registrationFailed = [&](int s) {
        if (registrationLimit < 0)
            return;
        if (s < 0) {
            if (enableIpv6 != 0) {
                enableIpv6 = 0;
                emit UpdateCall(sipServer, kCodeReconnectWithoutIpv6);
            } else {
                emit UpdateCall(sipServer,
                                s == kNoResponse ? kCodeSipServerUnknown : kCodeCannotRegister);
                if (SettingsStore != nullptr)
                    enableIpv6 =
                        SettingsStore->value(QStringLiteral("Options/EnableIPV6"), enableIpv6)
                            .toInt();
            }
            emit UpdateCall(QString(), kCodeRegistering);
        } else if (s == 401) {
            // The library answers the challenge.
        } else if (s == 403 || s == 404) {
            emit UpdateCall(peerText, kCodeWrongAccount);
        } else if (s == 500) {
            emit UpdateCall(sipServer, kCodeSipServerDown);
        } else if (callState.load(std::memory_order_relaxed) == kStateRegistering) {
            if (++registrationFailures >= registrationLimit)
                emit UpdateCall(peerText, kCodeCannotRegister);
        }
    };

    // The time limits: each acts once, on the poll that crosses 0.
    if (countdown > 0) {
        countdown -= pollInterval;
        if (state == kStateRegistering && registrationLimit > 0) {
            if (countdown > kShowSecondsMs)
                emit UpdateCall(QStringLiteral("  "), kCodeRegistering);
            else
                emit UpdateCall(
                    QStringLiteral("00:%1").arg(qMax(countdown, 0) / 1000, 2, 10, QLatin1Char('0')),
                    kCodeRegistering);
        }
        if (countdown <= 0) {
            if (state == kStateOutgoingRinging) {
                emit UpdateCall(peerText, kCodeNoAnswer);
            } else if (state == kStateRegistering && registrationLimit > 0) {
                registrationFailed(kTimedOut);
                return;
            }
        }
    }

    // Act on the event.
    switch (type) {
    case kEventRegistered:
        registrationFailures = 0;
        if (state == kStateRegistering) {
            emit UpdateCall(QString(), kCodeRegistering);
            callState.store(kStateRegistered, std::memory_order_relaxed);
            emit UpdateCall(peerText, kCodeConnected);
            if (micLive.load(std::memory_order_relaxed)) {
                const QString server =
                    QString::fromUtf8(config.server != nullptr ? config.server : "");
                if (server.compare(QLatin1String("autoanswer"), Qt::CaseInsensitive) != 0 &&
                    server.compare(QLatin1String("waitforcall"), Qt::CaseInsensitive) != 0)
                    ConnectFirstServer();
                else
                    emit UpdateCall(QString(), kCodeMicButtonOff);
            }
        }
        break;
    case kEventRegistrationFailed: registrationFailed(status); break;
    case kEventInvite:
        // A caller while a call is up is answered busy by the SIP session itself.
        if (state != kStateRegistered)
            break;
        // The port the answer will name must still be the station's: a call whose audio could
        // not be received is refused and never announced.
        if (!HoldSipPort()) {
            callCalls_->callRefuse(Handle(), kMediaPortTakenStatus);
            emit UpdateCall(MediaPortTakenText(), kCodeMediaPortTaken);
            break;
        }
        currentCallee = peerText;
        ringCounter = 0;
        callState.store(kStateIncomingRinging, std::memory_order_relaxed);
        if (autoAnswer) {
            emit UpdateCall(peerText, kCodePeerFound);
        } else {
            notify(kNotifyIncomingCall, peerText, kProtocolSip);
            emit UpdateCall(peerText, kCodeIncomingCall);
            emit UpdateCall(peerText, kCodeIncomingAnnounced);
        }
        break;
    case kEventReinvite: {
        const int port = config.sendPort.load(std::memory_order_relaxed);
        const QHostAddress address(
            QString::fromLatin1(config.sendAddress != nullptr ? config.sendAddress : ""));
        // An offer without a usable address or port leaves the media where it is: nothing is
        // ever sent to port 0 or to the any-address.
        if (!IsUsablePeer(address, port))
            break;
        if (port == peerPort && address.isEqual(peerAddress, QHostAddress::TolerantConversion))
            break;
        peerPort = port;
        peerAddress = address;
        RepointPeers(peerAddress, peerPort);
        StartEngine(1);
        break;
    }
    case kEventAnswered: SetServerAddress(kCodeConnectedFull, peerText); break;
    case kEventAck: SetServerAddress(kCodeShowText, peerText); break;
    case kEventRequestFailure: {
        const int code = RequestFailureCode(status);
        if (code >= 0)
            emit UpdateCall(peerText, code);
        break;
    }
    case kEventGlobalFailure:
        if (status == 606) {
            emit UpdateCall(serverParts.isEmpty() ? QString() : serverParts.first(),
                            kCodeFormatRefused);
            break;
        }
        [[fallthrough]];
    case kEventCancelled:
        callState.store(kStateRegistered, std::memory_order_relaxed);
        currentCallee.clear();
        emit UpdateCall(peerText, kCodeIdle);
        notify(kNotifyCallEnded, peerText, kProtocolSip);
        config.rxCodec.store(-1, std::memory_order_relaxed);
        break;
    case kEventReleased:
        // The session reports only the end of its own call: one the station ended itself (a
        // taken call whose ACK never came, its BYE answered or timed out) or one closed before.
        // A call still up or being taken ends here; a station already waiting stays as it is.
        if (state != kStateIncomingRinging && state != kStateOutgoingRinging &&
            state != kStateConnected)
            break;
        currentCallee.clear();
        [[fallthrough]];
    case kEventClosed:
        callState.store(kStateRegistered, std::memory_order_relaxed);
        emit UpdateCall(peerText, kCodeCallClosed);
        notify(kNotifyCallEnded, peerText, kProtocolSip);
        config.rxCodec.store(-1, std::memory_order_relaxed);
        break;
    case kEventPresence:
    case kEventNone: {
        presence* list = nullptr;
        const int32_t n = callCalls_->getPresenceList(Handle(), &list);
        if (n > 0 && list != nullptr)
            emit displayPresence(list, n);
        break;
    }
    default: break;
    }
}
