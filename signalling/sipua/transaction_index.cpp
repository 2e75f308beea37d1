// TransactionIndex: libosip2's transactions kept by key, run when they have events and woken by
// their timers, so that the cost of one message does not grow with the transactions held.
// libosip2 keeps its transactions in four linked lists, and everything it does with them walks
// a whole list: its search, its state-machine and timer runs, even adding one (to the end of
// its list) and removing one. Here a transaction leaves libosip2's list as soon as it is made;
// a message finds it in a hash map, a round runs only the transactions that got events, and the
// timers wait in a queue ordered by due time. libosip2 keeps owning every transaction: it runs
// their state machines and frees them, and the containers here hold pointers only.
// Threads: network thread (or a caller of the receive path), context mutex held.
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "sipua_internal.h"

namespace sipua {

// Every key starts with its kind, so that the keys of server and client transactions never meet.
// The fields are joined with a newline, which no parsed header value holds.
static const char kServerKey = 's';
static const char kClientKey = 'c';
static const char kRfc3261Cookie[] = "z9hG4bK";

// The branch parameter of via: *present tells whether there is one at all (with or without a
// value); returns its value or null.
static const char* BranchValue(osip_via_t* via, bool* present)
{
    osip_generic_param_t* b = nullptr;
    if (via != nullptr)
        osip_via_param_get_byname(via, const_cast<char*>("branch"), &b);
    *present = b != nullptr;
    return b != nullptr ? b->gvalue : nullptr;
}

static bool HasCookie(const char* branch)
{
    return branch != nullptr && strncmp(branch, kRfc3261Cookie, sizeof(kRfc3261Cookie) - 1) == 0;
}

// The key of a server transaction or of a request to it: branch (with the cookie), sent-by host,
// sent-by port (none counts as 5060, as libosip2 compares them) and the method, an ACK filed
// under the INVITE it acknowledges. CANCEL keeps its own method: it is a transaction of its own
// with the INVITE's branch. False when the branch has no cookie or the Via no host.
static bool ServerKey(osip_via_t* via, const char* method, std::string* key)
{
    bool present = false;
    const char* branch = BranchValue(via, &present);
    if (!HasCookie(branch) || via->host == nullptr || method == nullptr)
        return false;
    key->clear();
    key->push_back(kServerKey);
    key->append(branch).append(1, '\n').append(via->host).append(1, '\n');
    key->append(via->port != nullptr ? via->port : "5060").append(1, '\n');
    key->append(strcmp(method, "ACK") == 0 ? "INVITE" : method);
    return true;
}

// The key of a client transaction or of a response to it: the branch and the CSeq method (a
// CANCEL shares its INVITE's branch). Our branches all carry the cookie, but a response matches
// on the branch alone, as libosip2 matches it.
static bool ClientKey(osip_via_t* via, const char* method, std::string* key)
{
    bool present = false;
    const char* branch = BranchValue(via, &present);
    if (branch == nullptr || method == nullptr)
        return false;
    key->clear();
    key->push_back(kClientKey);
    key->append(branch).append(1, '\n').append(method);
    return true;
}

static bool IsServer(const osip_transaction_t* tr)
{
    return tr->ctx_type == IST || tr->ctx_type == NIST;
}

// The key tr is filed under; false for a server transaction without the cookie (legacy) and for
// one that no message can match (no branch value, no host).
static bool KeyOf(osip_transaction_t* tr, std::string* key)
{
    if (tr->topvia == nullptr || tr->cseq == nullptr)
        return false;
    return IsServer(tr) ? ServerKey(tr->topvia, tr->cseq->method, key)
                        : ClientKey(tr->topvia, tr->cseq->method, key);
}

// A server transaction the old rules may match: its request had no branch, or one without the
// cookie (a branch without a value matches nothing).
static bool IsLegacyServer(osip_transaction_t* tr)
{
    bool present = false;
    const char* branch = BranchValue(tr->topvia, &present);
    return IsServer(tr) && tr->topvia != nullptr && (!present || (branch && !HasCookie(branch)));
}

static osip_list_t* OsipListOf(eXosip_t* ctx, const osip_transaction_t* tr)
{
    switch (tr->ctx_type) {
    case ICT: return &ctx->osip->osip_ict_transactions;
    case IST: return &ctx->osip->osip_ist_transactions;
    case NICT: return &ctx->osip->osip_nict_transactions;
    default: return &ctx->osip->osip_nist_transactions;
    }
}

static void NoteTimers(eXosip_t* ctx, osip_transaction_t* tr);

void IndexOsipTransaction(eXosip_t* ctx, osip_transaction_t* tr)
{
    // libosip2 has just added tr to its list, which holds nothing else: it leaves at once, so
    // the list stays empty and libosip2's walks over it cost nothing.
    osip_list_t* list = OsipListOf(ctx, tr);
    for (int pos = 0; !osip_list_eol(list, pos); ++pos) {
        if (osip_list_get(list, pos) == tr) {
            osip_list_remove(list, pos);
            break;
        }
    }
    ctx->osipTxns.emplace(tr, LLONG_MAX);
    if (IsServer(tr))
        ++ctx->osipServerTxns;
    std::string key;
    if (KeyOf(tr, &key))
        ctx->txnsByKey.emplace(std::move(key), tr);
    else if (IsLegacyServer(tr))
        ctx->legacyServerTxns.push_back(tr);
    NoteTimers(ctx, tr);
}

template <typename T> static void EraseValue(std::vector<T>* v, const T& value)
{
    for (size_t i = 0; i < v->size(); ++i) {
        if ((*v)[i] == value) {
            v->erase(v->begin() + static_cast<long>(i));
            return;
        }
    }
}

void ReleaseOsipTransaction(eXosip_t* ctx, osip_transaction_t* tr)
{
    if (tr == nullptr)
        return;
    auto entry = ctx->osipTxns.find(tr);
    if (entry != ctx->osipTxns.end()) {
        ctx->osipTimers.erase({entry->second, tr});
        ctx->osipTxns.erase(entry);
        if (IsServer(tr))
            --ctx->osipServerTxns;
    }
    std::string key;
    if (KeyOf(tr, &key)) {
        auto range = ctx->txnsByKey.equal_range(key);
        for (auto it = range.first; it != range.second; ++it) {
            if (it->second == tr) {
                ctx->txnsByKey.erase(it);
                break;
            }
        }
    } else {
        EraseValue(&ctx->legacyServerTxns, tr);
    }
    if (ctx->busySet.erase(tr) != 0)
        EraseValue(&ctx->busyTxns, tr);
    osip_transaction_set_your_instance(tr, nullptr);
    // Not in libosip2's list any more: its search there for tr finds an empty list.
    osip_transaction_free(tr);
}

void ReleaseAllOsipTransactions(eXosip_t* ctx)
{
    while (!ctx->osipTxns.empty())
        ReleaseOsipTransaction(ctx, ctx->osipTxns.begin()->first);
}

// The server transaction an old-style request belongs to: libosip2's own matching, tried on the
// legacy transactions of the request's kind only.
static osip_transaction_t* FindLegacyServer(eXosip_t* ctx, osip_message_t* m)
{
    if (ctx->legacyServerTxns.empty())
        return nullptr;
    const bool invite =
        strcmp(m->cseq->method, "INVITE") == 0 || strcmp(m->cseq->method, "ACK") == 0;
    osip_list_t candidates;
    osip_list_init(&candidates);
    for (osip_transaction_t* tr : ctx->legacyServerTxns)
        if ((tr->ctx_type == IST) == invite)
            osip_list_add(&candidates, tr, -1);
    osip_event_t probe{};
    probe.type = MSG_IS_ACK(m) ? RCV_REQACK : (MSG_IS_INVITE(m) ? RCV_REQINVITE : RCV_REQUEST);
    probe.sip = m;
    osip_transaction_t* found = osip_transaction_find(&candidates, &probe);
    while (!osip_list_eol(&candidates, 0))
        osip_list_remove(&candidates, 0);  // the nodes only: the transactions stay libosip2's
    return found;
}

osip_transaction_t* FindOsipTransaction(eXosip_t* ctx, osip_message_t* m)
{
    if (m == nullptr || m->cseq == nullptr || m->cseq->method == nullptr)
        return nullptr;
    osip_via_t* via = nullptr;
    if (osip_message_get_via(m, 0, &via) < 0 || via == nullptr)
        return nullptr;
    std::string key;
    const bool request = MSG_IS_REQUEST(m);
    if (request) {
        bool present = false;
        const char* branch = BranchValue(via, &present);
        if (present && branch == nullptr)
            return nullptr;  // a branch without a value matches no transaction
        if (!HasCookie(branch))
            return FindLegacyServer(ctx, m);
        if (!ServerKey(via, m->cseq->method, &key))
            return nullptr;
    } else if (!ClientKey(via, m->cseq->method, &key)) {
        return nullptr;
    }
    // Two transactions under one key would be a peer's doing (a client's reuse of a branch):
    // the oldest wins, as it did in libosip2's list.
    osip_transaction_t* found = nullptr;
    auto range = ctx->txnsByKey.equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
        if (found == nullptr || it->second->transactionid < found->transactionid)
            found = it->second;
    return found;
}

void AddTransactionEvent(eXosip_t* ctx, osip_transaction_t* tr, osip_event_t* evt)
{
    osip_transaction_add_event(tr, evt);
    if (ctx->busySet.insert(tr).second)
        ctx->busyTxns.push_back(tr);
}

static int64_t Micros(const struct timeval& tv)
{
    return static_cast<int64_t>(tv.tv_sec) * 1000000 + tv.tv_usec;
}

static int64_t NowUs()
{
    struct timeval now {};
    osip_gettimeofday(&now, nullptr);
    return Micros(now);
}

// The earliest timer tr waits for in its state, as libosip2's own timer checks read them; a
// timer whose start is -1 is off. LLONG_MAX when none runs.
static int64_t TimerDueUs(const osip_transaction_t* tr)
{
    int64_t due = LLONG_MAX;
    auto take = [&due](const struct timeval& tv) {
        if (tv.tv_sec != -1 && Micros(tv) < due)
            due = Micros(tv);
    };
    const int state = tr->state;
    if (tr->ict_context != nullptr) {
        if (state == ICT_CALLING) {
            take(tr->ict_context->timer_a_start);
            take(tr->ict_context->timer_b_start);
        } else if (state == ICT_COMPLETED) {
            take(tr->ict_context->timer_d_start);
        }
    } else if (tr->ist_context != nullptr) {
        if (state == IST_CONFIRMED) {
            take(tr->ist_context->timer_i_start);
        } else if (state == IST_COMPLETED) {
            take(tr->ist_context->timer_g_start);
            take(tr->ist_context->timer_h_start);
        }
    } else if (tr->nict_context != nullptr) {
        if (state == NICT_TRYING || state == NICT_PROCEEDING) {
            take(tr->nict_context->timer_e_start);
            take(tr->nict_context->timer_f_start);
        } else if (state == NICT_COMPLETED) {
            take(tr->nict_context->timer_k_start);
        }
    } else if (tr->nist_context != nullptr) {
        if (state == NIST_COMPLETED)
            take(tr->nist_context->timer_j_start);
    }
    return due;
}

// A transaction's timers change only while it runs an event (and when ScaleTimers starts them
// again at NewTxn): after each run its place in the timer queue is found again.
static void NoteTimers(eXosip_t* ctx, osip_transaction_t* tr)
{
    auto entry = ctx->osipTxns.find(tr);
    if (entry == ctx->osipTxns.end())
        return;
    const int64_t due = TimerDueUs(tr);
    if (due == entry->second)
        return;
    if (entry->second != LLONG_MAX)
        ctx->osipTimers.erase({entry->second, tr});
    entry->second = due;
    if (due != LLONG_MAX)
        ctx->osipTimers.insert({due, tr});
}

void RunBusyTransactions(eXosip_t* ctx, int rounds)
{
    std::vector<osip_transaction_t*> round;
    for (int i = 0; i < rounds && !ctx->busyTxns.empty(); ++i) {
        // Callbacks add events (an automatic answer, an ACK): those wait for the next pass.
        round.swap(ctx->busyTxns);
        ctx->busySet.clear();
        for (osip_transaction_t* tr : round) {
            // Transactions are freed only at the end of RunTransactions, after every pass.
            while (auto* se = static_cast<osip_event_t*>(osip_fifo_tryget(tr->transactionff)))
                osip_transaction_execute(tr, se);
            NoteTimers(ctx, tr);
        }
        round.clear();
    }
}

// The timer event tr has due at nowUs, or -1 (TIMEOUT_A is 0): the first of its state's timers that has passed,
// in the order libosip2 checks them (B before A, F before E, H before G: the one that ends the
// transaction wins).
static int DueTimer(const osip_transaction_t* tr, int64_t nowUs)
{
    auto passed = [nowUs](const struct timeval& tv) {
        return tv.tv_sec != -1 && Micros(tv) <= nowUs;
    };
    const int state = tr->state;
    if (tr->ict_context != nullptr) {
        const osip_ict_t* c = tr->ict_context;
        if (state == ICT_CALLING && passed(c->timer_b_start))
            return TIMEOUT_B;
        if (state == ICT_CALLING && passed(c->timer_a_start))
            return TIMEOUT_A;
        if (state == ICT_COMPLETED && passed(c->timer_d_start))
            return TIMEOUT_D;
    } else if (tr->ist_context != nullptr) {
        const osip_ist_t* c = tr->ist_context;
        if (state == IST_CONFIRMED && passed(c->timer_i_start))
            return TIMEOUT_I;
        if (state == IST_COMPLETED && passed(c->timer_h_start))
            return TIMEOUT_H;
        if (state == IST_COMPLETED && passed(c->timer_g_start))
            return TIMEOUT_G;
    } else if (tr->nict_context != nullptr) {
        const osip_nict_t* c = tr->nict_context;
        const bool waiting = state == NICT_TRYING || state == NICT_PROCEEDING;
        if (state == NICT_COMPLETED && passed(c->timer_k_start))
            return TIMEOUT_K;
        if (waiting && passed(c->timer_f_start))
            return TIMEOUT_F;
        if (waiting && passed(c->timer_e_start))
            return TIMEOUT_E;
    } else if (tr->nist_context != nullptr) {
        if (state == NIST_COMPLETED && passed(tr->nist_context->timer_j_start))
            return TIMEOUT_J;
    }
    return -1;
}

void RunOsipTimers(eXosip_t* ctx)
{
    if (ctx->osip == nullptr || ctx->osipTimers.empty())
        return;
    const int64_t now = NowUs();
    while (!ctx->osipTimers.empty() && ctx->osipTimers.begin()->first <= now) {
        osip_transaction_t* tr = ctx->osipTimers.begin()->second;
        ctx->osipTimers.erase(ctx->osipTimers.begin());
        ctx->osipTxns[tr] = LLONG_MAX;  // queued again after its event has run
        // A transaction with events waiting is busy: its timers are looked at after it runs.
        if (osip_fifo_size(tr->transactionff) > 0)
            continue;
        const int timer = DueTimer(tr, now);
        if (timer < 0) {
            // Its due time was an older one: queued again for a later one only, never looping.
            const int64_t due = TimerDueUs(tr);
            if (due > now && due != LLONG_MAX) {
                ctx->osipTxns[tr] = due;
                ctx->osipTimers.insert({due, tr});
            }
            continue;
        }
        // The event libosip2's own timer walk makes: its type and the transaction's id.
        auto* evt = static_cast<osip_event_t*>(osip_malloc(sizeof(osip_event_t)));
        if (evt == nullptr)
            continue;
        memset(evt, 0, sizeof(*evt));
        evt->type = static_cast<type_t>(timer);
        evt->transactionid = tr->transactionid;
        AddTransactionEvent(ctx, tr, evt);
    }
}

int64_t OsipTimerLeftMs(eXosip_t* ctx, int64_t capMs)
{
    if (!ctx->busyTxns.empty())
        return 0;
    if (ctx->osipTimers.empty())
        return capMs;
    const int64_t left = (ctx->osipTimers.begin()->first - NowUs() + 999) / 1000;
    return left < 0 ? 0 : (left > capMs ? capMs : left);
}

}  // namespace sipua
