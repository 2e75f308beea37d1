// The project's SIP user agent over libosip2: the subset of the libexosip2 5.2 interface that the
// SIP session uses, with the same names, event fields and event numbers, in namespace sipua.
//
// Threads: eXosip_init starts one network thread that alone reads the sockets, runs the
// transaction state machines and their timers, resolves host names and sends. Every function
// below takes the context's recursive mutex itself, so it is safe with or without
// eXosip_lock/eXosip_unlock around it; eXosip_event_wait must be called outside the lock.
// Messages handed out (builders, events) are real osip_message_t, so libosip2's own calls work on
// them. A message passed to a send function belongs to the library from then on, whatever the
// result. Return codes: ids are positive; other results are 0 for success and a negative
// kSipua... status on failure (SipuaStatusText names it).
#pragma once

// libosip2's time header uses time_t and struct timeval without including their headers.
#include <ctime>
#include <osip2/osip.h>
#include <osip2/osip_dialog.h>
#include <osipparser2/osip_message.h>
#include <osipparser2/osip_parser.h>
#include <osipparser2/sdp_message.h>
#include <sys/time.h>

namespace sipua {

enum SipuaStatus {
    kSipuaOk = 0,
    kSipuaBadParameter = -2,
    kSipuaWrongState = -3,
    kSipuaNoMemory = -4,
    kSipuaSyntaxError = -5,
    kSipuaNotFound = -6,
    kSipuaNoNetwork = -10,
    kSipuaPortBusy = -11,
    kSipuaUnknownHost = -12,
    kSipuaNotSupported = -14,
};
const char* SipuaStatusText(int status);

struct eXosip_t;  // one user agent; opaque

// Event numbers are those of libexosip2 5.2: callers switch on them.
typedef enum eXosip_event_type {
    EXOSIP_REGISTRATION_SUCCESS = 0,
    EXOSIP_REGISTRATION_FAILURE = 1,
    EXOSIP_CALL_INVITE = 2,
    EXOSIP_CALL_REINVITE = 3,
    EXOSIP_CALL_NOANSWER = 4,
    EXOSIP_CALL_PROCEEDING = 5,
    EXOSIP_CALL_RINGING = 6,
    EXOSIP_CALL_ANSWERED = 7,
    EXOSIP_CALL_REDIRECTED = 8,
    EXOSIP_CALL_REQUESTFAILURE = 9,
    EXOSIP_CALL_SERVERFAILURE = 10,
    EXOSIP_CALL_GLOBALFAILURE = 11,
    EXOSIP_CALL_ACK = 12,
    EXOSIP_CALL_CANCELLED = 13,
    EXOSIP_CALL_MESSAGE_NEW = 14,
    EXOSIP_CALL_MESSAGE_PROCEEDING = 15,
    EXOSIP_CALL_MESSAGE_ANSWERED = 16,
    EXOSIP_CALL_MESSAGE_REDIRECTED = 17,
    EXOSIP_CALL_MESSAGE_REQUESTFAILURE = 18,
    EXOSIP_CALL_MESSAGE_SERVERFAILURE = 19,
    EXOSIP_CALL_MESSAGE_GLOBALFAILURE = 20,
    EXOSIP_CALL_CLOSED = 21,
    EXOSIP_CALL_RELEASED = 22,
    EXOSIP_MESSAGE_NEW = 23,
    EXOSIP_MESSAGE_PROCEEDING = 24,
    EXOSIP_MESSAGE_ANSWERED = 25,
    EXOSIP_MESSAGE_REDIRECTED = 26,
    EXOSIP_MESSAGE_REQUESTFAILURE = 27,
    EXOSIP_MESSAGE_SERVERFAILURE = 28,
    EXOSIP_MESSAGE_GLOBALFAILURE = 29,
    EXOSIP_SUBSCRIPTION_NOANSWER = 30,
    EXOSIP_SUBSCRIPTION_PROCEEDING = 31,
    EXOSIP_SUBSCRIPTION_ANSWERED = 32,
    EXOSIP_SUBSCRIPTION_REDIRECTED = 33,
    EXOSIP_SUBSCRIPTION_REQUESTFAILURE = 34,
    EXOSIP_SUBSCRIPTION_SERVERFAILURE = 35,
    EXOSIP_SUBSCRIPTION_GLOBALFAILURE = 36,
    EXOSIP_SUBSCRIPTION_NOTIFY = 37,
    EXOSIP_IN_SUBSCRIPTION_NEW = 38,
    EXOSIP_NOTIFICATION_NOANSWER = 39,
    EXOSIP_NOTIFICATION_PROCEEDING = 40,
    EXOSIP_NOTIFICATION_ANSWERED = 41,
    EXOSIP_NOTIFICATION_REDIRECTED = 42,
    EXOSIP_NOTIFICATION_REQUESTFAILURE = 43,
    EXOSIP_NOTIFICATION_SERVERFAILURE = 44,
    EXOSIP_NOTIFICATION_GLOBALFAILURE = 45,
    EXOSIP_EVENT_COUNT = 46
} eXosip_event_type_t;

// One outcome, a snapshot of the moment it was queued: the messages are clones that
// eXosip_event_free releases. Ids not concerned are 0.
typedef struct eXosip_event {
    eXosip_event_type_t type;
    char textinfo[256];
    void* external_reference;  // eXosip_call_set_reference of the call
    osip_message_t* request;
    osip_message_t* response;
    osip_message_t* ack;
    int tid;
    int did;
    int rid;
    int cid;
    int sid;
    int nid;
    int ss_status;  // subscription state of a NOTIFY (EXOSIP_SUBCRSTATE_...)
    int ss_reason;
    struct SipuaHandover* handover;  // the library's own: watches a reported request's answer
} eXosip_event_t;

// Options (eXosip_set_option). Value types: int* unless stated.
constexpr int EXOSIP_OPT_UDP_KEEP_ALIVE = 1;     // [ms] CRLF keep-alive, 0 off
constexpr int EXOSIP_OPT_UDP_LEARN_PORT = 2;     // accepted, ignored
constexpr int EXOSIP_OPT_DNS_CAPABILITIES = 14;  // 0 plain lookups, 2 SRV first (no port given)
constexpr int EXOSIP_OPT_SET_DSCP = 15;          // DSCP of signalling packets
constexpr int EXOSIP_OPT_ENABLE_DNS_CACHE = 18;  // 0/1
constexpr int EXOSIP_OPT_ENABLE_IPV6 = 20;       // non-zero: IPv6 addresses
constexpr int EXOSIP_OPT_ENABLE_OUTBOUND = 24;   // accepted, ignored
constexpr int EXOSIP_OPT_SET_DEFAULT_CONTACT_DISPLAYNAME = 32;  // const char*
constexpr int EXOSIP_OPT_SET_SESSIONTIMERS_FORCE = 33;          // 0/1
constexpr int EXOSIP_OPT_SET_TLS_VERIFY_CERTIFICATE = 500;      // accepted; verification stays on
// Options of this library.
constexpr int SIPUA_OPT_TIMER_T1 = 2001;         // [ms] T1, default 500; T2 and T4 keep their ratio
constexpr int SIPUA_OPT_TIMER_T2 = 2002;         // [ms] default 4000
constexpr int SIPUA_OPT_TIMER_T4 = 2003;         // [ms] default 5000
constexpr int SIPUA_OPT_TLS_CA_FILE = 2004;      // const char*: extra trusted CA file (PEM)
constexpr int SIPUA_OPT_SESSION_EXPIRES = 2005;  // [s] asked Session-Expires, default 1800
constexpr int SIPUA_OPT_DNS_SERVER = 2006;       // const char* "a.b.c.d:port": SRV lookups ask it
// const char*: the event packages the caller answers SUBSCRIBEs for, comma separated, default
// "presence". A SUBSCRIBE for another package is answered 489 by the library, never reported.
constexpr int SIPUA_OPT_EVENT_PACKAGES = 2010;
// libosip2's own trace lines on stderr: 0 none (the default); n in 1..8 shows the levels below n
// (1 fatal, 2 and bugs, 3 and errors, 4 and warnings, 5..8 the info levels). libosip2 has one
// trace setting for the whole process: the newest value given to any context holds, and it is
// given before eXosip_init of any context that runs at the time.
constexpr int SIPUA_OPT_OSIP_TRACE = 2020;

// Subscription states and reasons of eXosip_insubscription_build_notify and ss_status/ss_reason.
constexpr int EXOSIP_SUBCRSTATE_UNKNOWN = 0;
constexpr int EXOSIP_SUBCRSTATE_PENDING = 1;
constexpr int EXOSIP_SUBCRSTATE_ACTIVE = 2;
constexpr int EXOSIP_SUBCRSTATE_TERMINATED = 3;
constexpr int DEACTIVATED = 0;
constexpr int PROBATION = 1;
constexpr int REJECTED = 2;
constexpr int TIMEOUT = 3;
constexpr int GIVEUP = 4;
constexpr int NORESOURCE = 5;

// --- Context ---
eXosip_t* eXosip_malloc(void);
// Starts the network thread. 0, or a negative status. Again after eXosip_quit on the same context.
int eXosip_init(eXosip_t* ctx);
// Stops and joins the network thread and frees every call, registration, subscription, socket
// and queued event. The context itself stays (options too) until eXosip_free.
// What the peers may still send for calls of ours goes on without the context, in a successor
// that takes its socket (the next eXosip_init listens afresh; a fixed port stays taken until the
// successor ends) and reports nothing: an outgoing call still without a final response is
// cancelled (its CANCEL resent, or sent with the first provisional response) and, should a 2xx
// answer it within 64 x T1 of the CANCEL, acknowledged and ended with one BYE; every copy of a
// 2xx to an INVITE of ours is acknowledged for 64 x T1 from that 2xx (also after its call's BYE
// was answered); BYEs still unanswered are resent. New requests to the successor get 480.
// Nothing here waits for any of it.
void eXosip_quit(eXosip_t* ctx);
// Frees a context made by eXosip_malloc (quits first when needed).
void eXosip_free(eXosip_t* ctx);
// Successors still running in this process (each ends by itself, at the latest 3 x 64 x T1
// after its context's quit).
int sipua_successor_count(void);
// Stops every successor now and waits for their threads (each stops within about 50 ms). The
// library does this itself when the process ends; tests use it so that nothing outlives them.
void sipua_end_successors(void);
int eXosip_lock(eXosip_t* ctx);
int eXosip_unlock(eXosip_t* ctx);
int eXosip_set_option(eXosip_t* ctx, int opt, const void* value);
void eXosip_set_user_agent(eXosip_t* ctx, const char* user_agent);
// transport 17 (UDP) or 6 (TCP); secure 1 with 6 is TLS (client connections); UDP with secure is
// refused. addr NULL or "0.0.0.0"/"::" listens on every interface; port 0 asks the system.
int eXosip_listen_addr(
    eXosip_t* ctx, int transport, const char* addr, int port, int family, int secure);
// The port the listening socket got (the real one when 0 was asked); 0 when not listening.
int sipua_get_listen_port(eXosip_t* ctx);
void eXosip_masquerade_contact(eXosip_t* ctx, const char* public_address, int port);
// The local address towards the default route for family (AF_INET/AF_INET6), loopback when there
// is no network. 0 or a negative status.
int eXosip_guess_localip(eXosip_t* ctx, int family, char* address, int size);
// A credential given with a realm answers challenges of that realm only. One given without
// (NULL or "") is the account's: the first challenge to a REGISTER binds it to that challenge's
// realm (the registrar's, or the outbound proxy's on the REGISTER's path) and from then on it
// answers that realm only; until then it answers registrations, and other requests only while
// the context has no registration (a station calling peers directly). Given again with the same
// user and realm, or after eXosip_quit, it is unbound again. A stored ha1 answers MD5 only.
int eXosip_add_authentication_info(eXosip_t* ctx,
                                   const char* username,
                                   const char* userid,
                                   const char* passwd,
                                   const char* ha1,
                                   const char* realm);
void eXosip_clear_authentication_info(eXosip_t* ctx);

// --- Events ---
// Waits up to tv_s seconds plus tv_ms milliseconds for the next event; NULL when none came.
// A new request reported to the caller (EXOSIP_MESSAGE_NEW, EXOSIP_CALL_MESSAGE_NEW,
// EXOSIP_IN_SUBSCRIPTION_NEW) must be answered before its event is freed: the poll that took
// the event answers it, or keeps the event until a later one does. One still unanswered when
// its event is freed is answered by the library on its network thread (within about 50 ms):
// 405 (501 for a method it does not know), and a refused subscription's records go.
// INVITEs are the caller's to answer.
// At most 256 events wait for the caller: a request that would make another one is answered
// 503 with Retry-After and leaves no record, as are requests beyond the library's caps on
// server transactions, dialogs and incoming subscriptions (and calls, 64), and beyond the byte
// budget of what server transactions keep (an eighth of it per source address; a quarter only
// for new calls' INVITEs with an offer and requests of live dialogs). The caps count requests outside dialogs only: a
// request of a live dialog, a CANCEL of a pending INVITE, an ACK and responses pass them (an
// INVITE outside dialogs is not kept out by a queue full of other requests either). What one
// source address keeps after its answers is bounded (32 non-INVITE requests, 8 refused
// INVITEs): beyond that its oldest stop absorbing resends early.
// An incoming INVITE answered with a final non-2xx is no call any more: EXOSIP_CALL_RELEASED
// follows at once, and over UDP a small record resends the answer until the ACK.
// An incoming INVITE still without a final answer after 120 x T1 (60 s), or after its Expires
// when that is shorter, is answered 480 by the library and released likewise. A 2xx the caller
// never ACKs is resent for 64 x T1; then the library sends BYE and releases the call at once
// (EXOSIP_CALL_RELEASED; that BYE's own transaction runs on and is not reported).
// An outgoing INVITE we cancelled that has no final response 64 x T1 after the CANCEL counts as
// cancelled: its call is released (EXOSIP_CALL_RELEASED). The ACK of a 2xx to an INVITE of ours
// is sent again for every copy of that 2xx for 64 x T1 from it, whether its call goes on or not.
// Malformed requests get 400, 505 (another SIP version) or 501 (unknown method) from the
// library when a response can be addressed (Via, From and To readable); others are dropped.
// More than 70 Via, Route and Record-Route headers together get 400. A request line out of
// shape (a part missing, a doubled space) gets 400 when a fallback scan reads the Via, From,
// To, Call-ID and CSeq headers, and is dropped otherwise; a request line of three parts whose
// Request-URI cannot be read is dropped. A message above 16 kB is never parsed: a request gets
// 513 when the fallback scan reads those headers, and anything else is dropped.
eXosip_event_t* eXosip_event_wait(eXosip_t* ctx, int tv_s, int tv_ms);
void eXosip_event_free(eXosip_event_t* je);
// Credential retries, registration, subscription and session refreshes, keep-alive.
void eXosip_automatic_action(eXosip_t* ctx);
// For an event with a 401/407 response: resends its request inside its dialog with credentials
// (the new tid); registrations, calls and subscriptions retry in eXosip_automatic_action (0).
// A request is answered once, and once more only when the challenge says stale=true;
// kSipuaWrongState beyond that, kSipuaNotFound when no credential may answer the realm.
int eXosip_default_action(eXosip_t* ctx, eXosip_event_t* je);

// --- Registration ---
// Returns the rid (positive) and the REGISTER in *reg, or a negative status.
int eXosip_register_build_initial_register(eXosip_t* ctx,
                                           const char* from,
                                           const char* proxy,
                                           const char* contact,
                                           int expires,
                                           osip_message_t** reg);
int eXosip_register_build_register(eXosip_t* ctx, int rid, int expires, osip_message_t** reg);
int eXosip_register_send_register(eXosip_t* ctx, int rid, osip_message_t* reg);
int eXosip_register_remove(eXosip_t* ctx, int rid);

// --- Calls ---
int eXosip_call_build_initial_invite(eXosip_t* ctx,
                                     osip_message_t** invite,
                                     const char* to,
                                     const char* from,
                                     const char* route,
                                     const char* subject);
// Returns the cid (positive) or a negative status.
int eXosip_call_send_initial_invite(eXosip_t* ctx, osip_message_t* invite);
int eXosip_call_set_reference(eXosip_t* ctx, int id, void* reference);
int eXosip_call_build_answer(eXosip_t* ctx, int tid, int status, osip_message_t** answer);
int eXosip_call_send_answer(eXosip_t* ctx, int tid, int status, osip_message_t* answer);
int eXosip_call_build_ack(eXosip_t* ctx, int tid, osip_message_t** ack);
int eXosip_call_send_ack(eXosip_t* ctx, int tid, osip_message_t* ack);
int eXosip_call_build_request(eXosip_t* ctx, int did, const char* method, osip_message_t** request);
int eXosip_call_send_request(eXosip_t* ctx, int did, osip_message_t* request);
int eXosip_call_terminate(eXosip_t* ctx, int cid, int did);

// --- Requests outside dialogs ---
int eXosip_message_build_answer(eXosip_t* ctx, int tid, int status, osip_message_t** answer);
int eXosip_message_send_answer(eXosip_t* ctx, int tid, int status, osip_message_t* answer);
int eXosip_options_build_request(
    eXosip_t* ctx, osip_message_t** options, const char* to, const char* from, const char* route);
int eXosip_options_send_request(eXosip_t* ctx, osip_message_t* options);

// --- Subscriptions ---
int eXosip_subscription_build_initial_subscribe(eXosip_t* ctx,
                                                osip_message_t** subscribe,
                                                const char* to,
                                                const char* from,
                                                const char* route,
                                                const char* event,
                                                int expires);
// Returns the sid (positive) or a negative status.
int eXosip_subscription_send_initial_request(eXosip_t* ctx, osip_message_t* subscribe);
int eXosip_subscription_build_refresh_request(eXosip_t* ctx, int did, osip_message_t** sub);
int eXosip_subscription_send_refresh_request(eXosip_t* ctx, int did, osip_message_t* sub);
int eXosip_subscription_remove(eXosip_t* ctx, int did);
int eXosip_insubscription_build_answer(eXosip_t* ctx, int tid, int status, osip_message_t** answer);
int eXosip_insubscription_send_answer(eXosip_t* ctx, int tid, int status, osip_message_t* answer);
int eXosip_insubscription_build_notify(eXosip_t* ctx,
                                       int did,
                                       int subscription_status,
                                       int subscription_reason,
                                       osip_message_t** request);
int eXosip_insubscription_send_request(eXosip_t* ctx, int did, osip_message_t* request);

// --- Remote SDP ---
// The newest SDP the peer sent in dialog did (UAS: the INVITE's offer; UAC: the 2xx answer;
// after a re-INVITE the newest). The caller frees it with sdp_message_free. NULL when none.
sdp_message_t* eXosip_get_remote_sdp(eXosip_t* ctx, int did);
sdp_connection_t* eXosip_get_audio_connection(sdp_message_t* sdp);
sdp_media_t* eXosip_get_audio_media(sdp_message_t* sdp);
sdp_media_t* eXosip_get_video_media(sdp_message_t* sdp);

}  // namespace sipua
