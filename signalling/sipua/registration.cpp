// Registration: REGISTER with digest answers, the granted expiry and refreshes before it.
// Threads: API calls on the caller's thread, responses on the network thread; the context mutex
// is held throughout. Refreshes and credential retries are sent by eXosip_automatic_action.
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "sipua_internal.h"

namespace sipua {

static Registration* FindReg(eXosip_t* ctx, int rid)
{
    auto it = ctx->regs.find(rid);
    return it != ctx->regs.end() ? it->second : nullptr;
}

void FreeRegistration(eXosip_t* ctx, Registration* r)
{
    std::vector<Txn*> owned;
    for (auto& kv : ctx->txns)
        if (kv.second->rid == r->rid)
            owned.push_back(kv.second);
    for (Txn* t : owned)
        FreeTxn(ctx, t);
    if (r->last != nullptr)
        osip_message_free(r->last);
    ctx->regs.erase(r->rid);
    delete r;
}

static void SetExpires(osip_message_t* m, int expires)
{
    osip_header_t* h = nullptr;
    while (osip_message_header_get_byname(m, "expires", 0, &h) >= 0 && h != nullptr) {
        int pos = 0;
        while (!osip_list_eol(&m->headers, pos)) {
            if (osip_list_get(&m->headers, pos) == h) {
                osip_list_remove(&m->headers, pos);
                break;
            }
            ++pos;
        }
        osip_header_free(h);
        h = nullptr;
    }
    osip_message_set_expires(m, std::to_string(expires).c_str());
}

int eXosip_register_build_initial_register(eXosip_t* ctx,
                                           const char* from,
                                           const char* proxy,
                                           const char* contact,
                                           int expires,
                                           osip_message_t** reg)
{
    if (ctx == nullptr || reg == nullptr || from == nullptr || proxy == nullptr)
        return kSipuaBadParameter;
    *reg = nullptr;
    if (expires < 0)
        return kSipuaBadParameter;
    Lock lock(ctx->mutex);
    if (!ctx->initialised)
        return kSipuaWrongState;
    // To is the address of record (the From); the request URI is the registrar.
    osip_message_t* m = BuildRequest(ctx, "REGISTER", from, from, nullptr);
    if (m == nullptr)
        return kSipuaSyntaxError;
    osip_uri_t* uri = nullptr;
    osip_uri_init(&uri);
    if (osip_uri_parse(uri, proxy) != 0 || uri->host == nullptr) {
        osip_uri_free(uri);
        osip_message_free(m);
        return kSipuaSyntaxError;
    }
    osip_uri_free(m->req_uri);
    m->req_uri = nullptr;
    osip_message_set_uri(m, uri);
    // The Via was made for the To's host; the registrar decides the local address.
    SetTopVia(ctx, m);
    if (contact != nullptr && contact[0] != '\0')
        osip_message_set_contact(m, contact);
    else
        osip_message_set_contact(m, ContactFor(ctx, m->from->url->username, uri->host).c_str());
    SetExpires(m, expires);
    osip_message_force_update(m);
    auto* r = new Registration();
    r->rid = ++ctx->nextRid;
    r->expires = expires;
    osip_message_clone(m, &r->last);
    ctx->regs[r->rid] = r;
    *reg = m;
    return r->rid;
}

int eXosip_register_build_register(eXosip_t* ctx, int rid, int expires, osip_message_t** reg)
{
    if (ctx == nullptr || reg == nullptr)
        return kSipuaBadParameter;
    *reg = nullptr;
    if (expires < 0)
        return kSipuaBadParameter;
    Lock lock(ctx->mutex);
    Registration* r = FindReg(ctx, rid);
    if (r == nullptr || r->last == nullptr)
        return kSipuaNotFound;
    r->authAttempts = 0;  // a new attempt (the automatic retry restores its count)
    osip_message_t* m = nullptr;
    osip_message_clone(r->last, &m);
    const int cseq = atoi(m->cseq->number) + 1;
    osip_free(m->cseq->number);
    m->cseq->number = osip_strdup(std::to_string(cseq).c_str());
    SetTopVia(ctx, m);
    SetExpires(m, expires);
    if (r->challenge.valid)
        AddAuthorization(ctx, m, &r->challenge);
    osip_message_force_update(m);
    *reg = m;
    return kSipuaOk;
}

int eXosip_register_send_register(eXosip_t* ctx, int rid, osip_message_t* reg)
{
    if (ctx == nullptr) {
        if (reg != nullptr)
            osip_message_free(reg);
        return kSipuaBadParameter;
    }
    Lock lock(ctx->mutex);
    Registration* r = FindReg(ctx, rid);
    if (r == nullptr || !ctx->initialised) {
        if (reg != nullptr)
            osip_message_free(reg);
        return kSipuaNotFound;
    }
    if (reg == nullptr) {
        const int rc = eXosip_register_build_register(ctx, rid, r->expires, &reg);
        if (rc != kSipuaOk)
            return rc;
    }
    const std::string exp = HeaderValue(reg, "expires");
    if (!exp.empty())
        r->expires = atoi(exp.c_str());
    if (r->last != nullptr)
        osip_message_free(r->last);
    r->last = nullptr;
    osip_message_clone(reg, &r->last);
    r->refreshAtMs = 0;
    r->authRetry = false;
    Txn* t = StartClientTxn(ctx, reg);
    if (t == nullptr)
        return kSipuaWrongState;
    t->rid = rid;
    r->tid = t->tid;
    return kSipuaOk;
}

int eXosip_register_remove(eXosip_t* ctx, int rid)
{
    if (ctx == nullptr)
        return kSipuaBadParameter;
    Lock lock(ctx->mutex);
    Registration* r = FindReg(ctx, rid);
    if (r == nullptr)
        return kSipuaNotFound;
    FreeRegistration(ctx, r);
    return kSipuaOk;
}

// The expiry the registrar granted: our Contact's expires parameter, else the Expires header,
// else what we asked for.
static int GrantedExpiry(eXosip_t* ctx, Registration* r, const osip_message_t* resp)
{
    osip_contact_t* mine = nullptr;
    osip_message_get_contact(r->last, 0, &mine);
    int pos = 0;
    int firstParam = -1;
    while (!osip_list_eol(&resp->contacts, pos)) {
        auto* c = static_cast<osip_contact_t*>(osip_list_get(&resp->contacts, pos));
        osip_generic_param_t* e = nullptr;
        osip_contact_param_get_byname(c, const_cast<char*>("expires"), &e);
        if (e != nullptr && e->gvalue != nullptr) {
            const int v = atoi(e->gvalue);
            if (firstParam < 0)
                firstParam = v;
            if (mine != nullptr && mine->url != nullptr && c->url != nullptr) {
                const char* h1 = mine->url->host;
                const char* h2 = c->url->host;
                const char* p1 = mine->url->port != nullptr ? mine->url->port : "5060";
                const char* p2 = c->url->port != nullptr ? c->url->port : "5060";
                if (h1 != nullptr && h2 != nullptr && strcasecmp(h1, h2) == 0 &&
                    strcmp(p1, p2) == 0)
                    return v;
            }
        }
        ++pos;
    }
    if (firstParam >= 0)
        return firstParam;
    const std::string e = HeaderValue(resp, "expires");
    if (!e.empty())
        return atoi(e.c_str());
    (void)ctx;
    return r->expires;
}

void RegOnResponse(eXosip_t* ctx, Txn* t, osip_message_t* response)
{
    Registration* r = FindReg(ctx, t->rid);
    if (r == nullptr || t->tid != r->tid)
        return;  // an older attempt
    const int status = response->status_code;
    if (status < 200)
        return;
    if (status < 300) {
        r->authAttempts = 0;
        const int granted = r->expires > 0 ? GrantedExpiry(ctx, r, response) : 0;
        if (granted > 0) {
            // Refresh ahead of the expiry: a minute early for long ones, at 80 % for short ones.
            const int64_t delayMs = granted > 120 ? (granted - 60) * 1000LL : granted * 800LL;
            r->refreshAtMs = NowMs(ctx) + delayMs;
        } else {
            r->refreshAtMs = 0;
        }
        QueueTxnEvent(ctx, EXOSIP_REGISTRATION_SUCCESS, t, response);
        return;
    }
    if (status == 401 || status == 407) {
        // One answer per attempt, and one more after stale=true: a wrong password or a
        // registrar that calls every nonce stale never makes a loop of REGISTERs.
        Challenge ch;
        if (ParseChallenge(response, &ch) == kSipuaOk && AuthRetryAllowed(ch, r->authAttempts) &&
            CanAnswerChallenge(ctx, t->request, ch)) {
            r->challenge = ch;
            r->authRetry = true;
            ++r->authAttempts;
        }
    }
    QueueTxnEvent(ctx, EXOSIP_REGISTRATION_FAILURE, t, response);
}

void RegOnTimeout(eXosip_t* ctx, Txn* t)
{
    Registration* r = FindReg(ctx, t->rid);
    if (r == nullptr || t->tid != r->tid)
        return;
    QueueTxnEvent(ctx, EXOSIP_REGISTRATION_FAILURE, t, nullptr);
}

void RegAutomatic(eXosip_t* ctx)
{
    const int64_t now = NowMs(ctx);
    std::vector<int> due;
    for (auto& kv : ctx->regs) {
        Registration* r = kv.second;
        if (r->authRetry || (r->refreshAtMs != 0 && now >= r->refreshAtMs))
            due.push_back(r->rid);
    }
    for (int rid : due) {
        Registration* r = FindReg(ctx, rid);
        // A refresh starts a new attempt; a retry after a challenge continues the current one.
        const int attempts = r->authRetry ? r->authAttempts : 0;
        osip_message_t* m = nullptr;
        if (eXosip_register_build_register(ctx, rid, r->expires, &m) == kSipuaOk)
            eXosip_register_send_register(ctx, rid, m);
        r->authAttempts = attempts;
        r->authRetry = false;
        r->refreshAtMs = 0;
    }
}

}  // namespace sipua
