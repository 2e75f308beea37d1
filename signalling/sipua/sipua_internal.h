// The user agent's own records: the context, transactions, dialogs, calls, registrations and
// subscriptions, shared by the module files of this folder only.
// Threads and locks: everything here is guarded by eXosip_t::mutex (recursive). The network
// thread takes it for each round of work and releases it while it waits in poll() and while it
// resolves host names. The event queue has its own small mutex, always taken after the context
// mutex, never before it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "rt/engine_clock.h"
#include "rt/prng.h"
#include "sipua.h"

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace sipua {

// Fills out with n random bytes; a test's stand-in for the kernel's generator (SetTokenSource).
using TokenSource = void (*)(void* user, unsigned char* out, size_t n);

// --- Auth (auth.cpp) ---
struct Credential {
    std::string user, userid, passwd, ha1, realm;
    // A credential given without realm learns it from the first challenge to a registration
    // and answers that realm only from then on (FindCredential in auth.cpp).
    bool bound = false;
    std::string boundRealm;
};

// The newest challenge a peer sent for one request family (a registration, a call, a
// subscription); reused with a growing nonce count for the requests that follow.
struct Challenge {
    bool valid = false;
    bool proxy = false;  // 407 / Proxy-Authenticate
    bool stale = false;
    std::string realm, nonce, opaque;
    std::string algorithm;  // canonical name: MD5, SHA-256, SHA-512-256, each also with -sess
    std::string qop;        // "auth" or empty
    uint32_t nonceCount = 0;
};

// Answers with credentials one request may get: the first challenge, then one more only when
// the server said stale=true (its nonce expired). A server that calls every nonce stale gets
// no more than this.
constexpr int kMaxAuthRetries = 2;

// Reads every challenge of the header that matches the status (407: Proxy-Authenticate, else
// WWW-Authenticate) and takes the first one that can be answered: Digest with MD5, SHA-256 or
// SHA-512-256 (or their -sess forms, with qop), qop absent or listing auth. kSipuaNotFound when
// there is no challenge; else the refusal of the first one: kSipuaNotSupported (scheme,
// algorithm, qop) or kSipuaSyntaxError (no nonce, or a quote, backslash or control character in
// realm, nonce or opaque, which the answer could not echo as they are).
int ParseChallenge(const osip_message_t* response, Challenge* out);
// Hex digest of text with algorithm (a -sess suffix ignored); empty for an unknown algorithm.
std::string DigestHex(const std::string& algorithm, const std::string& text);
std::string Md5Hex(const std::string& text);
// HA1 of user:realm:passwd; for the -sess forms hashed again with nonce and cnonce.
std::string DigestHa1(const std::string& algorithm,
                      const std::string& user,
                      const std::string& realm,
                      const std::string& passwd,
                      const std::string& nonce,
                      const std::string& cnonce);
// Hex digest response (qop empty: the form without nonce count and client nonce).
std::string DigestResponse(const std::string& ha1Hex,
                           const std::string& nonce,
                           const std::string& nc,
                           const std::string& cnonce,
                           const std::string& qop,
                           const std::string& method,
                           const std::string& uri,
                           const std::string& algorithm = "MD5");
// Whether a request that was already answered retries times may be answered again for ch.
bool AuthRetryAllowed(const Challenge& ch, int retries);
// Whether a credential may answer ch for request (the realm rules are at FindCredential).
bool CanAnswerChallenge(eXosip_t* ctx, const osip_message_t* request, const Challenge& ch);
// Adds Authorization or Proxy-Authorization for the challenge to request (removing old ones).
// kSipuaNotFound when no credential may answer it.
int AddAuthorization(eXosip_t* ctx, osip_message_t* request, Challenge* ch);
// The nonce of the credentials a request carried, or empty.
std::string NonceOfRequest(const osip_message_t* request);

// --- Transport (transport.cpp) ---
struct Conn {
    int fd = -1;
    bool tls = false;
    SSL* ssl = nullptr;
    bool connecting = false;  // TCP connect or TLS handshake still running
    bool incoming = false;
    sockaddr_storage peer{};
    socklen_t peerLen = 0;
    std::string verifyHost;  // name checked against the server certificate
    std::string in, out;
    int64_t lastActiveMs = 0;
    bool delivered = false;        // a whole message came in on it
    int64_t waitingSinceMs = 0;    // opened, or the first byte of the message still incomplete
    int64_t lastInMs = 0;          // opened, or the newest bytes received
    std::vector<int> waitingTids;  // transactions whose first bytes wait for the connection
    bool dead = false;
    std::string failText;  // why it closed, for the events of the waiting transactions
};

// A request to a host name: resolved on the network thread outside the lock, then sent.
struct PendingSend {
    std::string host;
    int port = 0;
    std::string bytes;
    int tid = 0;
    int connFd = -1;   // the connection a response goes back on (stream transports)
    bool srv = false;  // ask SRV for host first (no port was given)
};

// A request reported to the caller, shared by its event and the context: the event's free
// marks it released, and the network thread then refuses the request if nobody answered it.
struct SipuaHandover {
    std::atomic<int> refs{2};           // the event and the context; the last one deletes
    std::atomic<bool> released{false};  // release by eXosip_event_free, acquire by the context
    int tid = 0;
};
// Drops one reference of h (deleting it with the last).
void UnrefHandover(SipuaHandover* h);

// --- Records ---
struct Txn {
    int tid = 0;
    osip_transaction_t* tr = nullptr;  // null once libosip2 has ended it
    osip_fsm_type_t kind = NIST;
    osip_message_t* request = nullptr;   // owned clone
    osip_message_t* response = nullptr;  // owned clone of the last response sent or received
    int cid = 0, did = 0, rid = 0, sid = 0, nid = 0;
    int answeredDid = 0;    // UAC INVITE: dialog of the newest 2xx (the ACK goes there)
    bool failed = false;    // a failure event was already given (transport error)
    std::string failText;   // why the transport failed it (a TLS certificate refused...)
    bool internal = false;  // sent by the library itself (session refresh, a BYE after no ACK)
    int inConn = -1;        // fd of the connection a request came on (stream transports)
    int authRetries = 0;    // client: answers to challenges this request is (AuthRetryAllowed)
    // Server transactions: where the request came from and what it costs (SourceRecords).
    std::string source;       // the sender's address, without port
    bool stranger = false;    // out of dialog: counted against the caps on strangers
    bool heldAnswer = false;  // answered, kept for resends, counted in its source's answered
    bool ending = false;      // answered by a refusal of the library: never kept for resends
    bool endQueued = false;   // in endingTids: ends as soon as its answer is sent
    bool refusing = false;    // an INVITE answered with a final non-2xx (refusedTids)
    size_t keptBytes = 0;     // [byte] message bytes charged to the budget
    // A successor's record of an INVITE a quit context had sent: no libosip2 transaction runs
    // for it, so its responses come as strays (CallsOnStrayInviteResponse).
    bool inherited = false;
};

// What the server transactions of one source address hold; erased when nothing is left.
// answered and invites are bounded per source: beyond them the oldest record of its kind ends
// early (it only absorbs resends), so one address never takes a table from others.
struct SourceRecords {
    size_t held = 0;      // server transactions and refused-INVITE records
    size_t answered = 0;  // answered non-INVITE transactions outside dialogs, kept for resends
    size_t invites = 0;   // refused INVITEs kept for their ACK (RefusedInvite)
    size_t bytes = 0;     // [byte] message bytes of all of them
    std::deque<int> answeredOrder;        // tids, oldest first; entries may be gone already
    std::deque<std::string> inviteOrder;  // RefusedInvite keys, oldest first; may be gone
};

// An INVITE answered with a final non-2xx over UDP, after its transaction ended: the response is
// sent again for each copy of the INVITE and on Timer G until the ACK comes or Timer H ends it
// (the Completed state of an INVITE server transaction without its 17 kB of libosip2 state).
// Keyed by the top Via's branch and sent-by, which the ACK of a non-2xx repeats.
struct RefusedInvite {
    std::string source;    // address, for SourceRecords
    std::string response;  // the final response as sent
    std::string host;      // where it goes (the request's top Via, received and rport)
    int port = 0;
    int64_t nextMs = 0, intervalMs = 0, deadlineMs = 0;
    size_t bytes = 0;  // [byte] charged to the budget
};

// The ACK of a 2xx to one of our INVITEs, kept 64 x T1 from that 2xx whatever becomes of the call:
// the peer resends its 2xx for as long while our ACK does not reach it (it may cross our BYE and
// its answer), and each copy gets the ACK again. Keyed by AnswerKey (Call-ID, our From tag, the
// peer's To tag, CSeq number), which the 2xx and its ACK share.
struct AnswerAck {
    std::string ack;  // the ACK as sent
    std::string host;
    int port = 0;
    bool srv = false;  // host came without a port: SRV first (TransportSend)
    int64_t deadlineMs = 0;
};

struct Dialog {
    int did = 0;
    int cid = 0;  // call of an INVITE dialog
    int sid = 0;  // outgoing subscription
    int nid = 0;  // incoming subscription
    osip_dialog_t* d = nullptr;
    osip_message_t* remoteSdp = nullptr;  // newest peer message with an SDP body (owned)
    std::string localSdp;                 // newest SDP we sent, for session refreshes
    // Our 2xx to an INVITE, resent until the ACK arrives (the transaction layer stops at 2xx).
    osip_message_t* pending2xx = nullptr;
    int pending2xxTid = 0;
    int64_t next2xxMs = 0, interval2xxMs = 0, deadline2xxMs = 0;
    int inviteTid = 0;       // newest INVITE (ours or the peer's) of the dialog
    int answeredTid = 0;     // our INVITE whose 2xx in this dialog was reported (event 7)
    int64_t answeredMs = 0;  // when the first 2xx to answeredTid came
    // The ACK we sent for the peer's 2xx, sent again for every copy of that 2xx.
    osip_message_t* lastAck = nullptr;
    int lastAckCseq = 0;
    bool confirmed = false;
    bool closed = false;
    // Session timer (refresher side only).
    int sessionExpires = 0;
    int64_t nextSessionRefreshMs = 0;
    // Subscriptions.
    int expires = 0;
    int64_t nextSubRefreshMs = 0;
    int subState = 0;
    Challenge challenge;
    bool authRetry = false;
    osip_message_t* lastRequest = nullptr;  // newest in-dialog request we sent (subscription)
};

struct Call {
    int cid = 0;
    void* reference = nullptr;
    bool outgoing = false;
    int inviteTid = 0;                 // current initial INVITE transaction
    osip_message_t* invite = nullptr;  // outgoing: the newest initial INVITE sent (owned)
    std::vector<int> dids;
    bool provisional = false;  // a 1xx arrived (CANCEL may be sent)
    bool final = false;        // a final response to the initial INVITE
    bool cancelPending = false, cancelSent = false;
    // 64 x T1 after the CANCEL: an INVITE still without a final response then counts as
    // cancelled and the call goes (a successor's inherited call: 64 x T1 after the hand-over when
    // no CANCEL could be sent). 0: none.
    int64_t cancelDeadlineMs = 0;
    Challenge challenge;
    bool authRetry = false;
    int authAttempts = 0;  // retries with credentials of this INVITE
    bool released = false;
    // Incoming: when the INVITE, still without a final answer, is refused 480 (RingLimitMs).
    int64_t ringDeadlineMs = 0;
};

struct Registration {
    int rid = 0;
    osip_message_t* last = nullptr;  // newest REGISTER (owned): template of the next one
    int expires = 0;
    int tid = 0;
    int64_t refreshAtMs = 0;  // 0: none
    Challenge challenge;
    bool authRetry = false;
    int authAttempts = 0;  // retries with credentials since the attempt began
};

struct Subscription {
    int sid = 0;
    osip_message_t* initial = nullptr;  // newest initial SUBSCRIBE (owned)
    int tid = 0;
    int did = 0;
    Challenge challenge;
    bool authRetry = false;
    int authAttempts = 0;  // retries with credentials since the last answer
};

struct InSubscription {
    int nid = 0;
    int did = 0;
    int tid = 0;
};

}  // namespace sipua

struct sipua::eXosip_t {
    std::recursive_mutex mutex;

    // Options.
    int ipv6 = 0;
    int keepAliveMs = 0;
    int dnsCapabilities = 0;
    int dnsCache = 1;
    int dscp = 0;
    int sessionTimersForce = 0;
    int sessionExpires = 1800;
    int t1Ms = 500, t2Ms = 4000, t4Ms = 5000;
    std::string contactDisplayName;
    std::string userAgent = "sipua";
    std::string caFile;
    std::string dnsServer;  // "a.b.c.d:port" asked for SRV records instead of the system's
    std::string masqueradeIp;
    int masqueradePort = 0;
    std::vector<Credential> credentials;
    EngineClock clock;

    // Id counters: positive, never reused in the context's life.
    int nextTid = 0, nextDid = 0, nextCid = 0, nextRid = 0, nextSid = 0, nextNid = 0;

    // Running state (eXosip_init .. eXosip_quit).
    bool initialised = false;
    osip_t* osip = nullptr;
    std::thread thread;
    std::atomic<bool> stop{false};  // set by eXosip_quit; relaxed pairs with the eventfd wake-up
    int wakeFd = -1;
    // Seeded per run, for anything that needs spread but no secrecy; never for tokens, which
    // come from tokenSource (RandomToken).
    Prng prng;
    sipua::TokenSource tokenSource = nullptr;  // null: the kernel's generator
    void* tokenSourceUser = nullptr;

    // Transport.
    int transport = 0;  // IPPROTO_UDP or IPPROTO_TCP; 0 before eXosip_listen_addr
    int secure = 0;
    int family = AF_INET;
    int listenFd = -1;  // UDP socket or TCP listening socket
    int listenPort = 0;
    std::string listenAddr;  // "" when every interface
    std::vector<sipua::Conn*> conns;
    SSL_CTX* tlsCtx = nullptr;
    std::vector<sipua::PendingSend> pendingSends;
    bool resolving = false;  // the network thread is looking up a batch of pendingSends
    std::map<std::string, std::string> dnsCacheMap;  // host -> numeric address
    int64_t lastKeepAliveMs = 0;
    uint64_t refusedConns = 0;  // incoming connections closed to make room for new ones
    // [ms] an incoming connection may stay silent before its first request (tests shorten it).
    int64_t silentConnMs = 5000;

    // Records by id.
    std::map<int, sipua::Txn*> txns;
    std::map<int, sipua::Dialog*> dialogs;
    std::map<int, sipua::Call*> calls;
    std::map<int, sipua::Registration*> regs;
    std::map<int, sipua::Subscription*> subs;
    std::map<int, sipua::InSubscription*> insubs;
    std::vector<osip_transaction_t*> deadTransactions;
    // libosip2's transactions, kept by this library rather than in libosip2's own lists, whose
    // every use walks them all (adding one walks to the end of its list). Each is taken out of
    // libosip2's list as soon as it is made (transaction_index.cpp); libosip2 still owns and
    // frees it, and these containers hold pointers only. An entry is added where the transaction
    // gets its record (NewTxn) and removed where it is freed (ReleaseOsipTransaction).
    // Every transaction with the due time [us of osip_gettimeofday] of its earliest timer
    // (LLONG_MAX: none), and the same ordered by due time.
    std::unordered_map<osip_transaction_t*, int64_t> osipTxns;
    std::set<std::pair<int64_t, osip_transaction_t*>> osipTimers;
    size_t osipServerTxns = 0;  // of them IST and NIST
    // By the key a message matches them with (TxnKey).
    std::unordered_multimap<std::string, osip_transaction_t*> txnsByKey;
    // Server transactions whose request came without an RFC 3261 branch: the old matching rules
    // (Call-ID, tags, CSeq, whole Via) apply, tried on these only.
    std::vector<osip_transaction_t*> legacyServerTxns;
    // Transactions with events waiting in their queues, in the order the events came, and the
    // same as a set. RunTransactions runs these only.
    std::vector<osip_transaction_t*> busyTxns;
    std::unordered_set<osip_transaction_t*> busySet;

    // Events.
    std::mutex queueMutex;
    std::condition_variable queueCv;
    std::deque<sipua::eXosip_event_t*> queue;
    // The answer watches of requests reported to the caller (context mutex).
    std::vector<sipua::SipuaHandover*> handovers;

    // Refusals and caps.
    std::string eventPackages = "presence";  // SIPUA_OPT_EVENT_PACKAGES, comma separated
    int newRequestsInRound = 0;     // new server transactions whose events are not queued yet
    uint64_t droppedMessages = 0;   // datagrams and stream messages dropped unanswered
    uint64_t receivedMessages = 0;  // every message handed to ReceiveMessage
    // Non-INVITE server transactions the library refused: ended as soon as the refusal is sent.
    std::vector<int> endingTids;
    // INVITE server transactions answered with a final non-2xx: RefusedInvite records once sent.
    std::vector<int> refusedTids;
    // What strangers hold (Txn::stranger), per source address and in all.
    std::unordered_map<std::string, sipua::SourceRecords> sources;
    size_t strangerNist = 0, strangerIst = 0;
    size_t keptBytes = 0;  // [byte] requests and responses kept by server transactions and records
    std::unordered_map<std::string, sipua::RefusedInvite> refusedInvites;
    std::set<std::pair<int64_t, std::string>> refusedTimers;  // (nextMs, key)
    // The ACKs of 2xx answers to our INVITEs, by AnswerKey, and the same by deadline.
    std::unordered_map<std::string, sipua::AnswerAck> answerAcks;
    std::set<std::pair<int64_t, std::string>> answerAckTimers;

    // A successor (successor.cpp) runs on what a quit context left: it reports no events, takes
    // no new requests, and its network thread ends once nothing is left or at successorEndMs.
    bool successor = false;
    int64_t successorEndMs = 0;
    // Lookups that a request makes on arrival: INVITE server transactions by branch (CANCEL),
    // dialogs by Call-ID and remote tag (in-dialog requests, ACK; DialogKey), our subscriptions
    // by the Call-ID of their initial SUBSCRIBE (FindSubscriptionWithoutDialog: a NOTIFY that
    // overtakes the SUBSCRIBE's 2xx).
    std::unordered_map<std::string, int> serverInvitesByBranch;
    std::unordered_multimap<std::string, int> dialogsByKey;
    std::unordered_multimap<std::string, int> pendingSubsByCallId;
    size_t burstTxns = 0;  // most transactions held since memory was last given back
};

namespace sipua {

using Lock = std::lock_guard<std::recursive_mutex>;

// Records a remote peer can make us keep, and the events waiting for the caller, are capped;
// a request beyond a cap is answered 503 with Retry-After and leaves no record.
// Events: a caller that polls every 100 ms and takes one event per poll is 25 s behind at 256.
constexpr size_t kMaxEvents = 256;
// Non-INVITE server transactions: over UDP each stays 64 x T1 (32 s) after its answer, so 512
// allows a steady 16 requests per second from strangers; the INVITEs have their own cap, so a
// burst of other requests cannot keep a call out.
constexpr size_t kMaxServerTxns = 512;
constexpr size_t kMaxServerInvites = 128;
// Dialogs and incoming subscriptions: calls have their own cap (64); subscriptions to us are
// few (one per watcher).
constexpr size_t kMaxDialogs = 256;
constexpr size_t kMaxInSubscriptions = 64;
// Calls kept at once (incoming and outgoing).
constexpr size_t kMaxCalls = 64;
constexpr int kRetryAfterS = 5;  // [s] asked of a peer refused with 503
// An incoming call nobody answers rings at most 60 s (the caller's Expires, when shorter): then
// it gets 480 and the line is free again. In T1 units, so that the bound scales with the other
// timers: 120 x 500 ms = 60 s.
constexpr int64_t kRingLimitT1 = 120;
// The caps above count requests outside dialogs only: a request of a dialog we keep (BYE,
// re-INVITE, UPDATE, INFO, NOTIFY), a CANCEL of a pending INVITE, an ACK and any response is
// never refused by them. Those pass while fewer than 2 x kMaxEvents events wait, a bound on
// memory only; INVITEs outside dialogs have the same bound (their own caps come first), so a
// queue full of other requests never keeps a call out.
// Per source address (SourceRecords): after its answer a non-INVITE transaction stays 64 x T1
// (32 s) for resends, and a refused INVITE waits as long for its ACK. 32 and 8 of them are what
// one peer resending everything at once needs; beyond that the oldest of the address ends early.
constexpr size_t kMaxSourceAnswered = 32;
constexpr size_t kMaxSourceInvites = 8;
constexpr size_t kMaxRefusedInvites = 1024;  // records of refused INVITEs in all (~1 kB each)
// ACKs kept for copies of 2xx answers (AnswerAck, about 0.5 kB each): one per answered INVITE of
// ours for 64 x T1. 64 calls with a re-INVITE each fill half of it; beyond it the ACK nearest its
// end goes first.
constexpr size_t kMaxAnswerAcks = 256;
// A message above 16 kB is refused (513, or dropped when its headers cannot be read): this
// system's messages and its peers' stay under 4 kB, and a UDP datagram cannot exceed 65,535.
constexpr size_t kMaxMessageBytes = 16384;
// Via, Route and Record-Route headers together: a path of 70 hops is what Max-Forwards allows.
constexpr size_t kMaxPathHeaders = 70;
// Bytes of requests and responses kept by server transactions and refused-INVITE records: at
// the caps (512 + 128 transactions) requests of 1.5 kB with their answers fill it; requests of
// 16 kB fill it at 64. Strangers beyond it get 503. libosip2 keeps about 5 times the message
// size in parsed form, so this bounds what strangers hold to some 10 MB.
constexpr size_t kMaxKeptBytes = 2u << 20;
// Of that budget, one address keeps at most an eighth, and a quarter is kept for new calls
// (INVITEs with an offer) and requests of live dialogs: strangers from many addresses share the
// rest, and a caller's INVITE always finds room while they fill it.
constexpr size_t kMaxSourceKeptBytes = kMaxKeptBytes / 8;
constexpr size_t kCallReserveBytes = kMaxKeptBytes / 4;

// The records a context holds, for tests and benchmarks (context mutex taken).
struct RecordCounts {
    size_t txns = 0;      // our transaction records
    size_t osipTxns = 0;  // libosip2's transactions, all four kinds
    size_t dialogs = 0;
    size_t calls = 0;
    size_t regs = 0;
    size_t subs = 0;
    size_t insubs = 0;
    size_t events = 0;          // queued for the caller
    uint64_t dropped = 0;       // messages dropped without an answer
    uint64_t received = 0;      // messages received, answered or not
    size_t sources = 0;         // source addresses with server transactions or records
    size_t refusedInvites = 0;  // RefusedInvite records
    size_t keptBytes = 0;       // [byte] charged to kMaxKeptBytes
    size_t strangerTxns = 0;    // server transactions outside dialogs
    size_t answerAcks = 0;      // AnswerAck records
};
RecordCounts GetRecordCounts(eXosip_t* ctx);
// What one source address (no port) holds (context mutex taken); zeros when nothing.
struct SourceCounts {
    size_t held = 0, answered = 0, invites = 0, bytes = 0;
};
SourceCounts GetSourceCounts(eXosip_t* ctx, const std::string& address);

// --- Context (context.cpp) ---
// The network thread's body: rounds until stop, or for a successor until nothing is left.
void NetworkLoop(eXosip_t* ctx);
// Frees everything a run holds (calls, dialogs, transactions, sockets, events) after its network
// thread has ended; the context mutex held.
void ReleaseRunningState(eXosip_t* ctx);

// --- Successors (successor.cpp) ---
// Hands what must outlive the quit of ctx to a new successor, when anything must (its network
// thread has ended; the context mutex held). The successor takes ctx's sockets.
void HandOverToSuccessor(eXosip_t* ctx);
// True once a successor has nothing left to do.
bool SuccessorDone(eXosip_t* ctx);

int64_t NowMs(eXosip_t* ctx);
// hexChars (at most 128) random hex digits for a tag, Call-ID, branch or client nonce, from the
// context's token source: the kernel's generator unless a test set another.
std::string RandomToken(eXosip_t* ctx, int hexChars);
// Sets the token source (null: the kernel's generator again). For tests that need fixed tokens.
void SetTokenSource(eXosip_t* ctx, TokenSource source, void* user);

// --- EventQueue (event_queue.cpp) ---
// A new event of type with clones of the given messages (any may be null).
eXosip_event_t* NewEvent(eXosip_t* ctx,
                         int type,
                         const osip_message_t* request,
                         const osip_message_t* response,
                         const char* text);
void QueueEvent(eXosip_t* ctx, eXosip_event_t* ev);
void ClearEvents(eXosip_t* ctx);
// Queues an event about a transaction, its ids taken from the transaction's record.
void QueueTxnEvent(eXosip_t* ctx, int type, Txn* t, const osip_message_t* response);

// --- LocalAddress (local_address.cpp) ---
// The address the Via and Contact carry for a request towards destHost.
std::string LocalAddressFor(eXosip_t* ctx, const std::string& destHost);
int LocalPort(eXosip_t* ctx);
bool IsIpLiteral(const std::string& host, int* family);

// --- Trace (trace.cpp) ---
// Silences libosip2's trace printer (once per process); TraceSetLevel turns levels below level
// on (0 none). kSipuaBadParameter outside 0..END_TRACE_LEVEL.
void TraceInstall();
int TraceSetLevel(int level);

// --- Message builders (builders.cpp) ---
const char* TransportName(eXosip_t* ctx);  // "UDP", "TCP", "TLS"
std::string ViaFor(eXosip_t* ctx, const std::string& destHost);
std::string ContactFor(eXosip_t* ctx, const char* user, const std::string& destHost);
// Host of the first Route (loose) or of the request URI: where the request goes.
std::string NextHopHost(const osip_message_t* request);
// Replaces the top Via with a fresh one (new branch) for destHost.
void SetTopVia(eXosip_t* ctx, osip_message_t* request);
// A request outside dialogs. NULL on a bad to/from/route.
osip_message_t* BuildRequest(
    eXosip_t* ctx, const char* method, const char* to, const char* from, const char* route);
// A response to request with status; toTag added when the To carries none (not for 100).
osip_message_t* BuildResponse(
    eXosip_t* ctx, const osip_message_t* request, int status, const char* toTag, bool withContact);
// A request inside dialog d (CSeq taken from the dialog and advanced).
osip_message_t* BuildInDialogRequest(eXosip_t* ctx, Dialog* d, const char* method);
std::string HeaderValue(const osip_message_t* m, const char* name);
std::string BodyOf(const osip_message_t* m);
bool HasSdp(const osip_message_t* m);
std::string TagOf(const osip_from_t* from);
// libosip2's dialog matching, false for a message it cannot match safely (no Call-ID or CSeq,
// a tag parameter without a value).
bool DialogMatchesAsUas(osip_dialog_t* d, const osip_message_t* request);
bool DialogMatchesAsUac(osip_dialog_t* d, const osip_message_t* response);
std::string BranchOf(const osip_message_t* m);

// --- TransactionGlue (transaction_glue.cpp) ---
int GlueInit(eXosip_t* ctx);
void GlueRelease(eXosip_t* ctx);
// A client transaction for request (owned by the library from here), started on the network
// thread. Returns the record or null.
Txn* StartClientTxn(eXosip_t* ctx, osip_message_t* request);
// Sends a response through server transaction t (response owned by the library from here).
int SendResponseTxn(eXosip_t* ctx, Txn* t, osip_message_t* response);
// What a send_answer call works on: the context's lock, held while this lives, and the server
// transaction it answers. t is null after a failure, with rc saying why.
struct AnswerToSend {
    std::unique_lock<std::recursive_mutex> lock;
    Txn* t = nullptr;
    int rc = kSipuaOk;
};
// The start of every send_answer call: the lock, the transaction tid names when it still has its
// library transaction and fits (else kSipuaNotFound), and the answer: the caller's *answer, or
// one build makes with status when there is none. A null ctx is kSipuaBadParameter. On a
// failure the caller's answer is freed (*answer becomes null) and build's code is passed on.
AnswerToSend PrepareAnswer(eXosip_t* ctx,
                           int tid,
                           int status,
                           osip_message_t** answer,
                           bool (*fits)(const Txn& t),
                           int (*build)(eXosip_t*, int, int, osip_message_t**));
// Builds and sends a response with status (no body).
int RespondTxn(eXosip_t* ctx, Txn* t, int status);
// 503 with Retry-After: a cap is reached.
int RespondTxnRetryLater(eXosip_t* ctx, Txn* t);
// A refusal the library sent itself on a non-INVITE server transaction: the transaction ends
// once the refusal is on its way, keeping nothing for 64 x T1. A copy of the request sent again
// meets a new transaction and gets the same refusal.
void EndOnAnswer(eXosip_t* ctx, Txn* t);
// Dialogs by Call-ID and remote tag: added to and removed from ctx->dialogsByKey (every dialog
// record). A dialog whose remote tag changes is taken out before and indexed again after.
void IndexDialog(eXosip_t* ctx, Dialog* d);
void UnindexDialog(eXosip_t* ctx, Dialog* d);
std::string CallIdKey(const osip_call_id_t* id);

// The INVITE server transaction a CANCEL (or any request with that branch) names; null if none.
Txn* FindServerInviteByBranch(eXosip_t* ctx, const osip_message_t* request);
// Answers the requests whose events the caller freed unanswered: 405, or 501 for a method this
// library does not know. Network thread, context mutex held.
void AnswerForgottenRequests(eXosip_t* ctx);
// True for a method this library knows (it may still refuse it).
bool IsKnownMethod(const char* method);
Txn* NewTxn(eXosip_t* ctx, osip_transaction_t* tr, osip_fsm_type_t kind, const osip_message_t* r);
void FreeTxn(eXosip_t* ctx, Txn* t);
Txn* FindTxn(eXosip_t* ctx, int tid);
// One received message (a whole datagram or framed stream message) from ip:port.
void ReceiveMessage(
    eXosip_t* ctx, const char* buf, size_t len, const std::string& ip, int port, int connFd);
// Runs the state machines until no event is left, then frees ended transactions.
void RunTransactions(eXosip_t* ctx);
void RunTimers(eXosip_t* ctx);
int NextTimerMs(eXosip_t* ctx);
void Wake(eXosip_t* ctx);
// A client transaction whose message could not be sent: its failure event now (text, when not
// null, is the event's textinfo).
void TxnFailedByTransport(eXosip_t* ctx, int tid, const char* text = nullptr);

// --- TransactionIndex (transaction_index.cpp) ---
// Takes libosip2's new transaction tr into the library's keeping (NewTxn, once per transaction):
// out of libosip2's list, into the registry, the key index and the timer queue.
void IndexOsipTransaction(eXosip_t* ctx, osip_transaction_t* tr);
// The one place libosip2's transactions are freed: out of every container here, then
// osip_transaction_free.
void ReleaseOsipTransaction(eXosip_t* ctx, osip_transaction_t* tr);
// Frees every transaction (the context ends).
void ReleaseAllOsipTransactions(eXosip_t* ctx);
// The transaction a received message belongs to, as libosip2's own search would find it
// (RFC 3261 17.1.3 for responses, 17.2.3 for requests with the old rules for a branch without
// the cookie); null when none.
osip_transaction_t* FindOsipTransaction(eXosip_t* ctx, osip_message_t* m);
// Queues evt on tr and puts tr on the busy list (every event the library adds goes here).
void AddTransactionEvent(eXosip_t* ctx, osip_transaction_t* tr, osip_event_t* evt);
// Runs the queued events of the busy transactions until none is left (at most rounds passes).
void RunBusyTransactions(eXosip_t* ctx, int rounds);
// Queues the timer events that are due (RunTransactions runs them).
void RunOsipTimers(eXosip_t* ctx);
// [ms] until the earliest timer of a transaction (0 with events waiting), at most capMs.
int64_t OsipTimerLeftMs(eXosip_t* ctx, int64_t capMs);

// --- Transport (transport.cpp) ---
int TransportListen(
    eXosip_t* ctx, int transport, const char* addr, int port, int family, int secure);
void TransportClose(eXosip_t* ctx);
// Gives from's listening socket, connections and TLS context to to (a successor), with the
// transport's settings and the name cache; from keeps none of them.
void MoveTransport(eXosip_t* from, eXosip_t* to);
// Sends bytes to host:port (a literal or, after resolution, a name). srv: host came without a
// port, so its SRV record (when there is one) gives target and port.
int TransportSend(eXosip_t* ctx,
                  const std::string& bytes,
                  const std::string& host,
                  int port,
                  int tid,
                  int connFd,
                  bool srv = false);
int SendMessageTo(
    eXosip_t* ctx, osip_message_t* m, const std::string& host, int port, int tid, int connFd);
// Writes the source of a received request into its top Via: received always, rport when the
// sender asked for it, each replacing what the request carried.
void StampTopVia(osip_message_t* request, const std::string& ip, int port);
// Where a response goes by its top Via: received (else the sent-by host) and rport (else the
// sent-by port; 0 when neither gives one). maddr is ignored. False without a usable Via.
bool ResponseDestination(const osip_message_t* response, std::string* host, int* port);
// Fills pfds with the sockets to wait on; handles readiness afterwards.
void TransportPollSet(eXosip_t* ctx, std::vector<struct pollfd>* pfds);
void TransportHandle(eXosip_t* ctx, const std::vector<struct pollfd>& pfds);
void TransportResolvePending(eXosip_t* ctx);  // call WITHOUT the context lock
void TransportKeepAlive(eXosip_t* ctx);
// Splits a stream buffer: the length of the first whole message, 0 when more bytes are needed,
// -1 when the stream is broken (the connection is closed).
long StreamFrameLength(const std::string& buf);

// --- Calls (calls.cpp) ---
void CallsOnInviteReceived(eXosip_t* ctx, Txn* t);
void CallsOnInviteResponse(eXosip_t* ctx, Txn* t, osip_message_t* response, bool again);
// A response to an INVITE that no transaction takes: a copy of a 2xx (the transaction ended at the
// first one; the kept ACK answers it, or the call's dialog does), or any response to an INVITE a
// successor inherited (a 1xx lets its pending CANCEL go, a final non-2xx gets its ACK).
void CallsOnStrayInviteResponse(eXosip_t* ctx, osip_message_t* response);
bool CallsOnStrayAck(eXosip_t* ctx, osip_message_t* ack);
// An INVITE without a transaction that repeats the INVITE of an incoming call: libosip2 ends the
// server transaction at our 2xx (RFC 3261 17.2.1), so a copy the caller sent before our answer
// reached it arrives afterwards. It gets the 2xx again and never makes a second call. True when
// req was such a copy.
bool CallsOnInviteRetransmission(eXosip_t* ctx, const osip_message_t* req);
void CallsOnCancel(eXosip_t* ctx, Txn* t);
void CallsOnInDialogRequest(eXosip_t* ctx, Txn* t, Dialog* d);
void CallsOnInDialogResponse(eXosip_t* ctx, Txn* t, osip_message_t* response);
void CallsOnTimeout(eXosip_t* ctx, Txn* t);
void CallsOnServerTxnEnd(eXosip_t* ctx, Txn* t);
void CallsTimers(eXosip_t* ctx);
void CallsAutomatic(eXosip_t* ctx);
void ReleaseCall(eXosip_t* ctx, Call* c, bool withEvent);
// Forgets the kept ACKs whose time is up (RunTimers), and all of them (the context ends).
void AnswerAckTimers(eXosip_t* ctx);
void ClearAnswerAcks(eXosip_t* ctx);
// What a quit context from leaves to its successor to: its outgoing calls still without a final
// response (each goes on as an inherited call, its CANCEL resent or sent), the BYEs still
// unanswered (resent) and the kept ACKs. Both contexts' mutexes held; to's transport is from's.
void CallsHandOver(eXosip_t* from, eXosip_t* to);
// True when CallsHandOver would leave anything to a successor.
bool CallsLeaveAnything(eXosip_t* ctx);
void FreeDialog(eXosip_t* ctx, Dialog* d);
Dialog* FindDialogForRequest(eXosip_t* ctx, const osip_message_t* request);
Call* FindCall(eXosip_t* ctx, int cid);
Dialog* FindDialog(eXosip_t* ctx, int did);
int SendInDialog(eXosip_t* ctx, Dialog* d, osip_message_t* request);

// --- Registration (registration.cpp) ---
void RegOnResponse(eXosip_t* ctx, Txn* t, osip_message_t* response);
void RegOnTimeout(eXosip_t* ctx, Txn* t);
void RegAutomatic(eXosip_t* ctx);
void FreeRegistration(eXosip_t* ctx, Registration* r);

// --- Subscriptions (subscriptions.cpp) ---
void SubOnResponse(eXosip_t* ctx, Txn* t, osip_message_t* response);
void SubOnTimeout(eXosip_t* ctx, Txn* t);
void SubOnNotify(eXosip_t* ctx, Txn* t);
void SubOnSubscribe(eXosip_t* ctx, Txn* t, Dialog* d);
// A final answer sent to an incoming SUBSCRIBE: a refused initial one frees its subscription
// and dialog.
void InSubOnFinalAnswer(eXosip_t* ctx, Txn* t, int status);
// True when the caller handles the event package of SUBSCRIBE req.
bool EventPackageHandled(eXosip_t* ctx, const osip_message_t* req);
void NotifyOnResponse(eXosip_t* ctx, Txn* t, osip_message_t* response);
void SubAutomatic(eXosip_t* ctx);
void FreeSubscription(eXosip_t* ctx, Subscription* s);
// Our subscription still without a dialog that req (a NOTIFY) belongs to by its Call-ID, and
// with byTag by our From tag in its To as well; the newest when several match; null if none.
Subscription* FindSubscriptionWithoutDialog(eXosip_t* ctx, const osip_message_t* req, bool byTag);

// --- OutOfDialog (out_of_dialog.cpp) ---
void OodOnRequest(eXosip_t* ctx, Txn* t);
void OodOnResponse(eXosip_t* ctx, Txn* t, osip_message_t* response);
void OodOnTimeout(eXosip_t* ctx, Txn* t);

// Maps a final status to the event of a family: base + 0 NOANSWER ... the seven-event groups
// (call messages 14, messages 23, subscriptions 30, notifications 39) share one layout:
// +1 proceeding, +2 answered, +3 redirected, +4 request failure, +5 server failure, +6 global.
int GroupEventForStatus(int base, int status);

}  // namespace sipua
