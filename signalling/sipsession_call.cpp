// SipSession calls: INVITE, answer, decline, hang-up and the event poll.
// Threads: the thread that drives the engine (the GUI thread) only. Every library call that
// changes the library's state runs under its context lock (LibraryLock); event waits run outside
// it, since the library's own thread needs the lock to deliver the events.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine_trace.h"
#include "poll_word.h"
#include "sipsession.h"
#include "sipsession_internal.h"
#include "sipua.h"

using namespace sipua;

namespace {

constexpr char kCallSubject[] = "This is a N/ACIP call";
// Methods the station accepts, announced in its INVITEs and answers.
constexpr char kCallAllow[] = "INVITE, ACK, BYE, OPTIONS, CANCEL, INFO, UPDATE, REFER, NOTIFY, "
                              "MESSAGE";
constexpr char kSdpType[] = "application/sdp";

// A hang-up waits at most 40 x 50 ms for the answer to its BYE.
constexpr int kTerminateRounds = 40;
constexpr int kTerminateWaitMs = 50;

int StatusOf(const eXosip_event_t* ev)
{
    return ev->response != nullptr ? ev->response->status_code : -1;
}

// Length of the well-formed UTF-8 sequence at p (1 to 4), or 0 when the bytes there are not one.
size_t Utf8Length(const unsigned char* p)
{
    const unsigned char c = p[0];
    size_t n;
    uint32_t cp;
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0Fu;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07u;
    } else {
        return 0;
    }
    for (size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3Fu);
    }
    if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
        return 0;
    return n;
}

// Copies a peer's text for display: control characters are dropped, bytes that are not UTF-8
// become "?", and the result is cut (never inside a character) to fit capacity with its NUL.
void CopyPlainText(char* dst, size_t capacity, const char* src)
{
    if (dst == nullptr || capacity == 0)
        return;
    size_t out = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(src != nullptr ? src : "");
    while (*p != '\0') {
        if (*p < 0x20 || *p == 0x7F) {
            ++p;
            continue;
        }
        const size_t n = Utf8Length(p);
        const size_t take = n == 0 ? 1 : n;
        if (out + take >= capacity)
            break;
        if (n == 0)
            dst[out] = '?';
        else
            std::memcpy(dst + out, p, n);
        out += take;
        p += take;
    }
    dst[out] = '\0';
}

bool IsMethod(const eXosip_event_t* ev, const char* method)
{
    return ev->request != nullptr && ev->request->sip_method != nullptr &&
           std::strcmp(ev->request->sip_method, method) == 0;
}

bool HasBody(osip_message_t* m)
{
    osip_body_t* body = nullptr;
    return m != nullptr && osip_message_get_body(m, 0, &body) >= 0 && body != nullptr &&
           body->length > 0;
}

// Sets the header name to value: replaces the value of the first header of that name (the
// library may have written one already), else adds it.
void SetHeader(osip_message_t* m, const char* name, const char* value)
{
    osip_header_t* h = nullptr;
    if (osip_message_header_get_byname(m, name, 0, &h) >= 0 && h != nullptr) {
        osip_free(h->hvalue);
        h->hvalue = osip_strdup(value);
        return;
    }
    osip_message_set_header(m, name, value);
}

}  // namespace

// ---- held events

HeldSipEvents::~HeldSipEvents()
{
    Clear();
}

bool HeldSipEvents::Push(eXosip_event* ev)
{
    if (count >= kCapacity)
        return false;
    items[(first + count) % kCapacity] = ev;
    ++count;
    return true;
}

eXosip_event* HeldSipEvents::Pop()
{
    if (count == 0)
        return nullptr;
    eXosip_event* ev = items[first];
    items[first] = nullptr;
    first = (first + 1) % kCapacity;
    --count;
    return ev;
}

void HeldSipEvents::Clear()
{
    while (eXosip_event* ev = Pop())
        eXosip_event_free(ev);
    first = 0;
}

// ---- operations

int SipSession::Connect()
{
    // Events held from a library run that has ended name calls that no longer exist.
    if (initialised == 0)
        heldEvents.Clear();
    if (Init() != 0)
        return -1;
    SipAccount& first = accounts[0];
    if (first.registerMessage)
        return Invite();
    if (first.user[0] != '\0') {
        CopyBoundedString(callFrom, first.fromIdentity);
        return StartRegistration() != 0 ? -1 : 0;
    }
    return Invite();
}

int SipSession::Invite()
{
    if (library == nullptr)
        return -1;
    LibraryLock lock(library);
    // The called party's names, as plain text (the identity without "sip:")
    CopyPlainText(remoteName, sizeof(remoteName), callTarget);
    CopyPlainText(
        remoteIdentity, sizeof(remoteIdentity), std::strlen(callTarget) >= 4 ? callTarget + 4 : "");
    // A new call: its dialog is the first 2xx's.
    dialogId = -1;
    transactionId = -1;
    osip_message_t* invite = nullptr;
    int status = eXosip_call_build_initial_invite(
        library, &invite, callTarget, callFrom, nullptr, kCallSubject);
    if (status != 0 || invite == nullptr) {
        EngineTrace(kTraceError, "nacip build invite failed,error: %d", status);
        return -1;
    }
    // The SDP offer, the session timer and the route
    SetSendPayloadType(-1);
    const int length = BuildSdp(sdp, sizeof(sdp), true);
    if (length < 0) {
        EngineTrace(kTraceError, "nacip build invite failed,error: no SDP offer");
        osip_message_free(invite);
        return -1;
    }
    osip_message_set_body(invite, sdp, static_cast<size_t>(length));
    osip_message_set_content_type(invite, kSdpType);
    osip_message_set_allow(invite, kCallAllow);
    if (sessionTimer != 0) {
        char seconds[16];
        FormatBounded(seconds, sizeof(seconds), "%d", sessionTimer);
        SetHeader(invite, "Supported", "timer");
        SetHeader(invite, "Session-Expires", seconds);
    }
    if (accounts != nullptr && accounts[0].route[0] != '\0')
        osip_message_set_route(invite, accounts[0].route);
    status = eXosip_call_send_initial_invite(library, invite);
    if (status <= 0) {
        EngineTrace(kTraceError, "send invite error: %d", status);
        callId = -1;
        callActive = 0;
        return -1;
    }
    callId = status;
    eXosip_call_set_reference(library, callId, this);
    callActive = 1;
    return 0;
}

int SipSession::AnswerCall(const char** address)
{
    if (address != nullptr)
        *address = remoteMediaAddress;
    if (initialised == 0 || library == nullptr || transactionId <= 0)
        return -1;  // nothing rings
    LibraryLock lock(library);
    osip_message_t* answer = nullptr;
    const int status = eXosip_call_build_answer(library, transactionId, 200, &answer);
    if (status != 0 || answer == nullptr) {
        EngineTrace(kTraceError, "Taking call, error1= %d", status);
        eXosip_call_send_answer(library, transactionId, 400, nullptr);
        EndCurrentCall();
        return -1;
    }
    const int length = BuildSdp(sdp, sizeof(sdp), false);
    if (length < 0) {
        // No description of the own format: the call cannot be taken.
        EngineTrace(kTraceError, "Taking call, error1= no SDP answer");
        osip_message_free(answer);
        eXosip_call_send_answer(library, transactionId, 500, nullptr);
        EndCurrentCall();
        return -1;
    }
    osip_message_set_body(answer, sdp, static_cast<size_t>(length));
    osip_message_set_allow(answer, kCallAllow);
    if (sessionTimer != 0)
        SetHeader(answer, "Supported", "timer");
    osip_message_set_content_type(answer, kSdpType);
    if (eXosip_call_send_answer(library, transactionId, 200, answer) != 0) {
        EngineTrace(kTraceError, "Taking call: the answer could not be sent");
        EndCurrentCall();
        return -1;
    }
    return remotePort;
}

void SipSession::DeclineCall(int status)
{
    if (status < 300 || status > 699)
        status = 603;
    bool declined = false;
    if (initialised != 0 && library != nullptr && transactionId > 0) {
        LibraryLock lock(library);
        osip_message_t* answer = nullptr;
        if (eXosip_call_build_answer(library, transactionId, status, &answer) == 0 &&
            answer != nullptr)
            declined = eXosip_call_send_answer(library, transactionId, status, answer) == 0;
    }
    callActive = 0;
    // The declined call is over; its release is no news for the poller. (Without a ringing
    // call, an established one keeps its ids so that a hang-up can still end it.)
    if (declined)
        EndCurrentCall();
}

void SipSession::TerminateCall()
{
    if (initialised == 0 || library == nullptr)
        return;
    const int endedCall = callId;
    // End the call in the library.
    {
        LibraryLock lock(library);
        const int status = eXosip_call_terminate(library, callId, dialogId);
        callActive = 0;
        if (status != 0) {
            EngineTrace(
                kTraceWarning, "call terminate error: %d,cid=%d,did=%d", status, callId, dialogId);
            // No such call in the library (or it has ended): nothing to wait for.
            callId = -1;
            dialogId = -1;
            transactionId = -1;
            return;
        }
    }
    // Wait a little for its answer; other events are held for the next poll.
    dialogId = -1;
    callId = -1;
    transactionId = -1;
    for (int round = 0; round < kTerminateRounds; ++round) {
        eXosip_event_t* ev = eXosip_event_wait(library, 0, kTerminateWaitMs);
        {
            LibraryLock lock(library);
            eXosip_automatic_action(library);
        }
        if (ev == nullptr)
            continue;
        const int status = StatusOf(ev);
        if (ev->type == EXOSIP_CALL_MESSAGE_ANSWERED) {
            eXosip_event_free(ev);
            break;
        }
        if (ev->type == EXOSIP_CALL_MESSAGE_REQUESTFAILURE) {
            if (status == 401 || status == 407) {
                LibraryLock lock(library);
                eXosip_default_action(library, ev);
            }
            eXosip_event_free(ev);
            continue;
        }
        // The call is gone (its BYE refused, its CANCEL done, its 603 acknowledged): no answer
        // is to come.
        const bool released = ev->type == EXOSIP_CALL_RELEASED && ev->cid == endedCall;
        if (!heldEvents.Push(ev)) {
            EngineTrace(kTraceWarning, "sip: event %d dropped during a hang-up", ev->type);
            eXosip_event_free(ev);
        }
        if (released)
            break;
    }
}

// ---- polling

int SipSession::Poll(char* text1, char* text2, char* text3)
{
    if (text2 != nullptr)
        text2[0] = '\0';
    if (initialised == 0 || library == nullptr) {
        heldEvents.Clear();
        return -1;
    }
    // Events the session settles alone (OPTIONS, requests it answers, registration refreshes)
    // and events that turn out to need nothing are all handled in this poll, in their order; the
    // first event that the host must see ends the poll. A burst of requests is thus answered
    // within one poll and never holds back a call behind it by one poll per request.
    // An incoming call the session refused itself (its offer unusable) is answered already:
    // the host is told of it when the poll finds nothing else, and the poll goes on, so that a
    // stream of such INVITEs never holds back the requests behind them by a poll each.
    int result = -1;
    int refusedCall = -1;
    for (int taken = 0; taken < kMaxEventsPerPoll && result == -1; ++taken) {
        eXosip_event_t* ev = heldEvents.Pop();
        if (ev == nullptr)
            ev = eXosip_event_wait(library, 0, 0);
        if (ev == nullptr)
            break;
        const bool alone = SettlesAlone(ev);
        const int r = HandleEvent(ev, StatusOf(ev));
        if (!alone && r != -1) {
            const bool refused = ev->type == EXOSIP_CALL_INVITE &&
                                 UnpackPollWord(r).event == EXOSIP_CALL_REQUESTFAILURE;
            // The event's text, of a refused call only while nothing else has given one
            if (text2 != nullptr && (!refused || refusedCall == -1))
                CopyPlainText(text2, 256, ev->textinfo);
            if (refused) {
                if (refusedCall == -1)
                    refusedCall = r;
            } else {
                result = r;
            }
        }
        eXosip_event_free(ev);
    }
    if (result == -1)
        result = refusedCall;
    {
        LibraryLock lock(library);
        PublishPresence();
        eXosip_automatic_action(library);
    }
    // The peer's name and identity for the host
    if (text1 != nullptr)
        CopyPlainText(text1, 256, remoteName);
    if (text3 != nullptr)
        CopyPlainText(text3, 256, remoteIdentity);
    return result;
}

bool SipSession::SettlesAlone(const eXosip_event_t* ev) const
{
    switch (ev->type) {
    // New requests: OPTIONS and UPDATE (and INFO in a call) get their 200 here; every other
    // method (MESSAGE, PUBLISH, an unasked subscription...) changes nothing the host shows, and
    // the library refuses it when its event is freed. None of them is worth a poll of the host,
    // so a flood of them never holds back a call behind it.
    case EXOSIP_MESSAGE_NEW:
    case EXOSIP_CALL_MESSAGE_NEW: return true;
    // Presence: confirmations, failures and NOTIFYs of the own subscriptions, and watchers'
    // SUBSCRIBEs, are settled in the session's list; the host reads that list on every poll, and
    // a NOTIFY flood never holds a call back.
    case EXOSIP_SUBSCRIPTION_NOANSWER:
    case EXOSIP_SUBSCRIPTION_PROCEEDING:
    case EXOSIP_SUBSCRIPTION_ANSWERED:
    case EXOSIP_SUBSCRIPTION_REDIRECTED:
    case EXOSIP_SUBSCRIPTION_REQUESTFAILURE:
    case EXOSIP_SUBSCRIPTION_SERVERFAILURE:
    case EXOSIP_SUBSCRIPTION_GLOBALFAILURE:
    case EXOSIP_SUBSCRIPTION_NOTIFY:
    case EXOSIP_IN_SUBSCRIPTION_NEW: return true;
    case EXOSIP_REGISTRATION_SUCCESS:
        // Only the first success moves the host's state; refreshes and the extra accounts'
        // successes change nothing it shows.
        return registrationState == 2;
    default: return false;
    }
}

int SipSession::HandleEvent(eXosip_event_t* ev, int status)
{
    const int type = ev->type;
    const bool currentDialog = dialogId > 0 && ev->did == dialogId;
    switch (type) {
    case EXOSIP_REGISTRATION_SUCCESS:
        if (registrationState != 2) {
            osip_via_t* via = nullptr;
            int viaFamily = AF_INET6;
            if (ev->response != nullptr && osip_message_get_via(ev->response, 0, &via) >= 0 &&
                via != nullptr && IsIpv4Literal(via->host))
                viaFamily = AF_INET;
            {
                LibraryLock lock(library);
                DetectNat(viaFamily);
            }
            EngineTrace(kTraceInfo, "Registered Ok,Sending subscriptions");
            {
                LibraryLock lock(library);
                SendSubscriptions();
            }
            registrationState = 2;
        }
        break;
    case EXOSIP_REGISTRATION_FAILURE:
        if (status == 404)
            registrationState = 0;
        break;
    case EXOSIP_SUBSCRIPTION_NOANSWER:
    case EXOSIP_SUBSCRIPTION_PROCEEDING:
    case EXOSIP_SUBSCRIPTION_ANSWERED:
    case EXOSIP_SUBSCRIPTION_REDIRECTED:
    case EXOSIP_SUBSCRIPTION_REQUESTFAILURE:
    case EXOSIP_SUBSCRIPTION_SERVERFAILURE:
    case EXOSIP_SUBSCRIPTION_GLOBALFAILURE:
    case EXOSIP_SUBSCRIPTION_NOTIFY:
    case EXOSIP_IN_SUBSCRIPTION_NEW: {
        LibraryLock lock(library);
        OnPresenceEvent(ev);
        return -1;
    }
    case EXOSIP_CALL_INVITE: return OnIncomingInvite(ev);
    case EXOSIP_CALL_REINVITE: return OnReinvite(ev);
    case EXOSIP_CALL_ANSWERED: return OnAnswered(ev, status);
    case EXOSIP_CALL_NOANSWER:
    case EXOSIP_CALL_REDIRECTED:
    case EXOSIP_CALL_REQUESTFAILURE:
    case EXOSIP_CALL_SERVERFAILURE:
    case EXOSIP_CALL_GLOBALFAILURE:
        if (type == EXOSIP_CALL_REQUESTFAILURE)
            EngineTrace(kTraceWarning, "call failure,status code: %d", status);
        // The own call failed: there is no dialog to close. A challenge is answered by the
        // library, which keeps the call (a refused answer to it releases the call).
        if (callId > 0 && ev->cid == callId && !currentDialog && status != 401 && status != 407) {
            callActive = 0;
            callId = -1;
        }
        break;
    case EXOSIP_CALL_ACK:
        if (dialogId < 0)
            dialogId = ev->did;
        if (ev->did != dialogId)
            return -1;
        callActive = 1;
        break;
    case EXOSIP_CALL_CANCELLED:
        // The ringing call was withdrawn by its caller.
        if (currentDialog || (transactionId > 0 && ev->tid == transactionId))
            EndCurrentCall();
        break;
    case EXOSIP_CALL_MESSAGE_NEW: OnRequestInCall(ev); break;
    case EXOSIP_CALL_CLOSED:
        if (!currentDialog)
            return -1;
        callActive = 0;
        break;
    case EXOSIP_CALL_RELEASED:
        if (currentDialog) {
            EndCurrentCall();
            break;
        }
        // The own call without dialog (it failed, or was never answered) ends quietly.
        if (callId > 0 && ev->cid == callId) {
            callActive = 0;
            callId = -1;
        }
        return -1;
    case EXOSIP_MESSAGE_NEW: OnRequestOutsideCalls(ev); break;
    default: break;
    }
    return PackPollWord(status, type);
}

int SipSession::OnIncomingInvite(eXosip_event_t* ev)
{
    // One call at a time, ringing or up.
    if (callActive != 0) {
        AnswerBusy(ev->tid);
        return -1;
    }
    // The caller's names, as plain text.
    const osip_from_t* from = ev->request != nullptr ? ev->request->from : nullptr;
    const char* display = from != nullptr ? from->displayname : nullptr;
    const char* user = from != nullptr && from->url != nullptr ? from->url->username : nullptr;
    char name[256];
    CopyPlainText(name, sizeof(name), display);
    char userText[256];
    CopyPlainText(userText, sizeof(userText), user);
    if (name[0] != '\0' && std::strcmp(name, "\"\"") != 0)
        CopyBoundedString(remoteName, name);
    else if (userText[0] != '\0')
        CopyBoundedString(remoteName, userText);
    else
        CopyBoundedString(remoteName, "Unknown");
    CopyBoundedString(remoteIdentity, userText);
    // The offer is read before ringing: a call the station cannot take never rings.
    int refusal = 400;
    {
        sdp_message_t* remote = nullptr;
        {
            LibraryLock lock(library);
            remote = eXosip_get_remote_sdp(library, ev->did);
        }
        if (remote != nullptr) {
            refusal = ReadOffer(remote);
            sdp_message_free(remote);
        }
    }
    if (refusal != 0) {
        if (refusal != 488)
            refusal = 400;
        EngineTrace(kTraceWarning, "sip: incoming call refused with %d", refusal);
        {
            LibraryLock lock(library);
            eXosip_call_send_answer(library, ev->tid, refusal, nullptr);
        }
        dialogId = -1;
        transactionId = -1;
        return PackPollWord(refusal, EXOSIP_CALL_REQUESTFAILURE);
    }
    transactionId = ev->tid;
    dialogId = ev->did;
    callId = ev->cid;
    {
        LibraryLock lock(library);
        eXosip_call_send_answer(library, ev->tid, 180, nullptr);
    }
    // Ringing protects the call: a second caller is answered busy.
    callActive = 1;
    return PackPollWord(-1, EXOSIP_CALL_INVITE);
}

int SipSession::OnAnswered(eXosip_event_t* ev, int status)
{
    LibraryLock lock(library);
    osip_message_t* ack = nullptr;
    if (eXosip_call_build_ack(library, ev->tid, &ack) != 0 || ack == nullptr)
        EngineTrace(kTraceWarning, "build ack error");
    else
        eXosip_call_send_ack(library, ev->tid, ack);
    if (callId <= 0 || ev->cid != callId || (dialogId > 0 && ev->did != dialogId)) {
        // A second 2xx of a forked INVITE (or an answer to a call already given up): that
        // dialog is confirmed by its ACK and ended at once; the first dialog stays.
        EngineTrace(kTraceInfo, "sip: ending the extra dialog %d", ev->did);
        eXosip_call_terminate(library, ev->cid, ev->did);
        return -1;
    }
    if (dialogId > 0)
        return PackPollWord(status, EXOSIP_CALL_ANSWERED);  // a repeated 2xx of the own dialog
    dialogId = ev->did;
    transactionId = ev->tid;
    int read = 400;
    sdp_message_t* remote = eXosip_get_remote_sdp(library, ev->did);
    if (remote != nullptr) {
        read = ReadAnswer(remote);
        sdp_message_free(remote);
    }
    if (read != 0) {
        // No audio to send to: the call fails, and its dialog is ended here.
        EngineTrace(kTraceWarning, "sip: the answer has no usable SDP");
        eXosip_call_terminate(library, ev->cid, ev->did);
        EndCurrentCall();
        return PackPollWord(400, EXOSIP_CALL_REQUESTFAILURE);
    }
    return PackPollWord(status, EXOSIP_CALL_ANSWERED);
}

int SipSession::OnReinvite(eXosip_event_t* ev)
{
    LibraryLock lock(library);
    if (readReinviteSdp == 0) {
        eXosip_call_send_answer(library, ev->tid, 603, nullptr);
        return -1;
    }
    sdp_message_t* remote = eXosip_get_remote_sdp(library, ev->did);
    if (remote != nullptr) {
        const sdp_connection_t* c = eXosip_get_audio_connection(remote);
        const sdp_media_t* m = eXosip_get_audio_media(remote);
        if (c != nullptr && c->c_addr != nullptr)
            CopyBoundedString(remoteMediaAddress, c->c_addr);
        if (m != nullptr && m->m_port != nullptr) {
            const long port = std::strtol(m->m_port, nullptr, 10);
            if (port > 0 && port <= 65535)
                remotePort = static_cast<int32_t>(port);
        }
        sdp_message_free(remote);
    }
    osip_message_t* answer = nullptr;
    if (eXosip_call_build_answer(library, ev->tid, 200, &answer) != 0 || answer == nullptr) {
        EngineTrace(kTraceWarning, "sip: no answer to the re-INVITE");
        eXosip_call_send_answer(library, ev->tid, 500, nullptr);
        return -1;
    }
    if (sdp[0] != '\0') {
        osip_message_set_body(answer, sdp, std::strlen(sdp));
        osip_message_set_content_type(answer, kSdpType);
    }
    osip_message_set_allow(answer, kCallAllow);
    if (sessionTimer != 0)
        SetHeader(answer, "Supported", "timer");
    eXosip_call_send_answer(library, ev->tid, 200, answer);
    return PackPollWord(-1, EXOSIP_CALL_REINVITE);
}

void SipSession::OnRequestInCall(eXosip_event_t* ev)
{
    // A request in a dialog that gets no answer makes the peer end the dialog: OPTIONS, INFO
    // and UPDATE are answered 200. An UPDATE with an offer gets the own description again.
    const bool update = IsMethod(ev, "UPDATE");
    if (!update && !IsMethod(ev, "OPTIONS") && !IsMethod(ev, "INFO"))
        return;
    LibraryLock lock(library);
    osip_message_t* answer = nullptr;
    if (eXosip_call_build_answer(library, ev->tid, 200, &answer) != 0 || answer == nullptr)
        return;
    if (update && HasBody(ev->request) && sdp[0] != '\0') {
        osip_message_set_body(answer, sdp, std::strlen(sdp));
        osip_message_set_content_type(answer, kSdpType);
        osip_message_set_allow(answer, kCallAllow);
        if (sessionTimer != 0)
            SetHeader(answer, "Supported", "timer");
    }
    eXosip_call_send_answer(library, ev->tid, 200, answer);
}

void SipSession::OnRequestOutsideCalls(eXosip_event_t* ev)
{
    if (!IsMethod(ev, "OPTIONS") && !IsMethod(ev, "UPDATE"))
        return;
    LibraryLock lock(library);
    eXosip_message_send_answer(library, ev->tid, 200, nullptr);
}

void SipSession::EndCurrentCall()
{
    callActive = 0;
    callId = -1;
    dialogId = -1;
    transactionId = -1;
}
