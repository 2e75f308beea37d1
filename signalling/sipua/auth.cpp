// Auth: digest answers (MD5, SHA-256 and SHA-512-256, their -sess forms, qop=auth or none,
// nonce count, client nonce) and which credential may answer which realm.
// Threads: called with the context mutex held.
#include <cstdio>
#include <cstring>
#include <openssl/evp.h>
#include <strings.h>

#include "sipua_internal.h"

namespace sipua {

// The hash of an algorithm name without its -sess suffix; null when not supported.
static const EVP_MD* HashOf(const std::string& base)
{
    if (strcasecmp(base.c_str(), "MD5") == 0)
        return EVP_md5();
    if (strcasecmp(base.c_str(), "SHA-256") == 0)
        return EVP_sha256();
    if (strcasecmp(base.c_str(), "SHA-512-256") == 0)
        return EVP_sha512_256();
    return nullptr;
}

static std::string Hex(const unsigned char* digest, unsigned int len)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * len);
    for (unsigned int i = 0; i < len; ++i) {
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 0xF]);
    }
    return out;
}

std::string DigestHex(const std::string& algorithm, const std::string& text)
{
    std::string base = algorithm.empty() ? std::string("MD5") : algorithm;
    if (base.size() > 5 && strcasecmp(base.c_str() + base.size() - 5, "-sess") == 0)
        base.resize(base.size() - 5);
    const EVP_MD* md = HashOf(base);
    if (md == nullptr)
        return std::string();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &len, md, nullptr) != 1)
        return std::string();
    return Hex(digest, len);
}

std::string Md5Hex(const std::string& text)
{
    return DigestHex("MD5", text);
}

static bool IsSess(const std::string& algorithm)
{
    return algorithm.size() > 5 &&
           strcasecmp(algorithm.c_str() + algorithm.size() - 5, "-sess") == 0;
}

std::string DigestHa1(const std::string& algorithm,
                      const std::string& user,
                      const std::string& realm,
                      const std::string& passwd,
                      const std::string& nonce,
                      const std::string& cnonce)
{
    const std::string ha1 = DigestHex(algorithm, user + ":" + realm + ":" + passwd);
    if (!IsSess(algorithm))
        return ha1;
    return DigestHex(algorithm, ha1 + ":" + nonce + ":" + cnonce);
}

std::string DigestResponse(const std::string& ha1Hex,
                           const std::string& nonce,
                           const std::string& nc,
                           const std::string& cnonce,
                           const std::string& qop,
                           const std::string& method,
                           const std::string& uri,
                           const std::string& algorithm)
{
    const std::string ha2 = DigestHex(algorithm, method + ":" + uri);
    if (qop.empty())
        return DigestHex(algorithm, ha1Hex + ":" + nonce + ":" + ha2);
    return DigestHex(algorithm,
                     ha1Hex + ":" + nonce + ":" + nc + ":" + cnonce + ":" + qop + ":" + ha2);
}

// Challenge values arrive quoted ("abc"); the digest uses what is inside.
static std::string Unquote(const char* s)
{
    if (s == nullptr)
        return std::string();
    std::string v(s);
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
        v = v.substr(1, v.size() - 2);
    return v;
}

static bool PlainQuotable(const std::string& v)
{
    for (const char ch : v) {
        const auto u = static_cast<unsigned char>(ch);
        if (u < 0x20 || u == 0x7f || ch == '"' || ch == '\\')
            return false;
    }
    return true;
}

// One challenge into out: kSipuaOk, kSipuaNotSupported (not Digest, an unknown algorithm, a qop
// list without "auth", a -sess form without qop) or kSipuaSyntaxError (no nonce, or a value
// that cannot be echoed as it is).
static int ReadChallenge(const osip_www_authenticate_t* w, bool proxy, Challenge* out)
{
    if (w->auth_type == nullptr || strcasecmp(w->auth_type, "Digest") != 0)
        return kSipuaNotSupported;
    Challenge c;
    c.proxy = proxy;
    c.realm = Unquote(w->realm);
    c.nonce = Unquote(w->nonce);
    c.opaque = Unquote(w->opaque);
    c.stale = w->stale != nullptr && strcasecmp(Unquote(w->stale).c_str(), "true") == 0;
    if (c.nonce.empty())
        return kSipuaSyntaxError;
    // These go back quoted in our answer: a quote, backslash or control character would change
    // what the answer says (or break it), and no server needs one.
    if (!PlainQuotable(c.realm) || !PlainQuotable(c.nonce) || !PlainQuotable(c.opaque))
        return kSipuaSyntaxError;
    // The algorithm is echoed in the answer as the canonical name.
    static const char* const kAlgorithms[] = {
        "MD5", "MD5-sess", "SHA-256", "SHA-256-sess", "SHA-512-256", "SHA-512-256-sess"};
    const std::string algorithm = Unquote(w->algorithm);
    if (algorithm.empty()) {
        c.algorithm = "MD5";
    } else {
        for (const char* name : kAlgorithms)
            if (strcasecmp(algorithm.c_str(), name) == 0)
                c.algorithm = name;
        if (c.algorithm.empty())
            return kSipuaNotSupported;
    }
    const std::string qopOptions = Unquote(w->qop_options);
    if (!qopOptions.empty()) {
        // A list such as "auth,auth-int": only auth is answered.
        bool hasAuth = false;
        size_t start = 0;
        while (start <= qopOptions.size()) {
            size_t end = qopOptions.find(',', start);
            if (end == std::string::npos)
                end = qopOptions.size();
            std::string item = qopOptions.substr(start, end - start);
            while (!item.empty() && (item.front() == ' ' || item.front() == '\t'))
                item.erase(item.begin());
            while (!item.empty() && (item.back() == ' ' || item.back() == '\t'))
                item.pop_back();
            if (strcasecmp(item.c_str(), "auth") == 0)
                hasAuth = true;
            start = end + 1;
        }
        if (!hasAuth)
            return kSipuaNotSupported;
        c.qop = "auth";
    }
    // The session key of the -sess forms takes the client nonce, which only goes with a qop.
    if (IsSess(c.algorithm) && c.qop.empty())
        return kSipuaNotSupported;
    c.valid = true;
    *out = c;
    return kSipuaOk;
}

int ParseChallenge(const osip_message_t* response, Challenge* out)
{
    // A 407 comes from a proxy (Proxy-Authenticate), anything else is read as a 401
    // (WWW-Authenticate); a challenge in the other header is not ours to answer.
    const bool proxy = response->status_code == 407;
    const osip_list_t* list = proxy ? &response->proxy_authenticates : &response->www_authenticates;
    int firstError = kSipuaNotFound;
    for (int pos = 0; !osip_list_eol(list, pos); ++pos) {
        const auto* w = static_cast<const osip_www_authenticate_t*>(osip_list_get(list, pos));
        if (w == nullptr)
            continue;
        Challenge c;
        const int rc = ReadChallenge(w, proxy, &c);
        if (rc == kSipuaOk) {
            *out = c;
            return kSipuaOk;
        }
        if (firstError == kSipuaNotFound)
            firstError = rc;
    }
    return firstError;
}

bool AuthRetryAllowed(const Challenge& ch, int retries)
{
    // Challenged again after an answer: a wrong password, unless the nonce merely expired.
    return retries == 0 || (ch.stale && retries < kMaxAuthRetries);
}

static std::string FromUser(const osip_message_t* request)
{
    if (request->from == nullptr || request->from->url == nullptr ||
        request->from->url->username == nullptr)
        return std::string();
    return request->from->url->username;
}

static bool IsRegister(const osip_message_t* request)
{
    return request->sip_method != nullptr && strcasecmp(request->sip_method, "REGISTER") == 0;
}

// The credential that answers ch for request; null when none may.
//
// A credential given with a realm answers that realm only. One given without a realm (the
// account's) is bound to the realm of the first challenge a registration meets: the registrar,
// or the outbound proxy the REGISTER goes through, and from then on answers that realm only.
// Until then it answers registrations, and other requests only while the station registers
// nowhere: an unregistered station calls peers directly and they may challenge it, but a
// registered one never hands a callee a digest of the account password in a realm the callee
// chose. Among credentials that fit, one whose user is the request's From user comes first, then
// one given with the realm, then one bound to it.
static Credential* FindCredential(eXosip_t* ctx, const osip_message_t* request, const Challenge& ch)
{
    const bool reg = IsRegister(request);
    const std::string fromUser = FromUser(request);
    const bool sha = strncasecmp(ch.algorithm.c_str(), "MD5", 3) != 0;
    Credential* best = nullptr;
    int bestScore = 0;
    for (Credential& c : ctx->credentials) {
        // A stored HA1 is an MD5 one: other algorithms need the password.
        if (sha && c.passwd.empty())
            continue;
        int score;
        if (!c.realm.empty())
            score = c.realm == ch.realm ? 3 : 0;
        else if (c.bound)
            score = c.boundRealm == ch.realm ? 2 : 0;
        else
            score = reg || ctx->regs.empty() ? 1 : 0;
        if (score == 0)
            continue;
        // The From user first, so each account's REGISTER binds its own credential.
        if (c.user == fromUser || c.userid == fromUser)
            score += 10;
        if (score > bestScore) {
            best = &c;
            bestScore = score;
        }
    }
    return best;
}

bool CanAnswerChallenge(eXosip_t* ctx, const osip_message_t* request, const Challenge& ch)
{
    return ch.valid && FindCredential(ctx, request, ch) != nullptr;
}

static void RemoveAll(osip_list_t* list)
{
    while (osip_list_size(list) > 0) {
        auto* a = static_cast<osip_authorization_t*>(osip_list_get(list, 0));
        osip_list_remove(list, 0);
        osip_authorization_free(a);
    }
}

int AddAuthorization(eXosip_t* ctx, osip_message_t* request, Challenge* ch)
{
    if (!ch->valid || request->req_uri == nullptr || request->sip_method == nullptr)
        return kSipuaNotFound;
    Credential* cred = FindCredential(ctx, request, *ch);
    if (cred == nullptr)
        return kSipuaNotFound;
    char* uriText = nullptr;
    if (osip_uri_to_str(request->req_uri, &uriText) != 0 || uriText == nullptr)
        return kSipuaSyntaxError;
    const std::string uri(uriText);
    osip_free(uriText);
    if (cred->realm.empty() && !cred->bound && IsRegister(request)) {
        cred->bound = true;
        cred->boundRealm = ch->realm;
    }
    // Old credentials go: a request carries one answer per challenge.
    RemoveAll(&request->authorizations);
    RemoveAll(&request->proxy_authorizations);
    ++ch->nonceCount;
    char nc[16];
    std::snprintf(nc, sizeof(nc), "%08x", ch->nonceCount);
    const std::string cnonce = RandomToken(ctx, 16);
    std::string ha1;
    if (!cred->passwd.empty())
        ha1 = DigestHa1(ch->algorithm, cred->userid, ch->realm, cred->passwd, ch->nonce, cnonce);
    else if (IsSess(ch->algorithm))
        ha1 = DigestHex(ch->algorithm, cred->ha1 + ":" + ch->nonce + ":" + cnonce);
    else
        ha1 = cred->ha1;
    const std::string response = DigestResponse(
        ha1, ch->nonce, nc, cnonce, ch->qop, request->sip_method, uri, ch->algorithm);
    std::string v = "Digest username=\"" + cred->userid + "\", realm=\"" + ch->realm +
                    "\", nonce=\"" + ch->nonce + "\", uri=\"" + uri + "\", response=\"" + response +
                    "\", algorithm=" + ch->algorithm;
    if (!ch->qop.empty())
        v += std::string(", cnonce=\"") + cnonce + "\", nc=" + nc + ", qop=" + ch->qop;
    if (!ch->opaque.empty())
        v += ", opaque=\"" + ch->opaque + "\"";
    const int rc = ch->proxy ? osip_message_set_proxy_authorization(request, v.c_str())
                             : osip_message_set_authorization(request, v.c_str());
    osip_message_force_update(request);
    return rc == 0 ? kSipuaOk : kSipuaSyntaxError;
}

std::string NonceOfRequest(const osip_message_t* request)
{
    osip_authorization_t* a = nullptr;
    if (osip_message_get_authorization(request, 0, &a) >= 0 && a != nullptr)
        return Unquote(a->nonce);
    if (osip_message_get_proxy_authorization(request, 0, &a) >= 0 && a != nullptr)
        return Unquote(a->nonce);
    return std::string();
}

int eXosip_default_action(eXosip_t* ctx, eXosip_event_t* je)
{
    if (ctx == nullptr || je == nullptr || je->response == nullptr || je->request == nullptr)
        return kSipuaBadParameter;
    const int status = je->response->status_code;
    if (status != 401 && status != 407)
        return kSipuaWrongState;
    Lock lock(ctx->mutex);
    // A request inside a call: send it again with credentials in its dialog.
    if (je->did > 0 && je->request->sip_method != nullptr &&
        strcmp(je->request->sip_method, "INVITE") != 0) {
        Dialog* d = FindDialog(ctx, je->did);
        if (d == nullptr)
            return kSipuaNotFound;
        Challenge ch;
        if (ParseChallenge(je->response, &ch) != kSipuaOk)
            return kSipuaNotSupported;
        // The answers this request already was: counted on its transaction, or (its record gone)
        // at least the one it carried.
        const Txn* failed = FindTxn(ctx, je->tid);
        int retries = failed != nullptr ? failed->authRetries : 0;
        if (failed == nullptr && !NonceOfRequest(je->request).empty())
            retries = 1;
        if (!AuthRetryAllowed(ch, retries))
            return kSipuaWrongState;
        if (!CanAnswerChallenge(ctx, je->request, ch))
            return kSipuaNotFound;
        d->challenge = ch;
        osip_message_t* again = BuildInDialogRequest(ctx, d, je->request->sip_method);
        if (again == nullptr)
            return kSipuaWrongState;
        // Keep the body and its type of the first attempt (an INFO, a NOTIFY...).
        osip_body_t* body = nullptr;
        if (osip_message_get_body(je->request, 0, &body) >= 0 && body != nullptr) {
            osip_message_set_body(again, body->body, body->length);
            if (je->request->content_type != nullptr) {
                char* ct = nullptr;
                osip_content_type_to_str(je->request->content_type, &ct);
                if (ct != nullptr) {
                    osip_message_set_content_type(again, ct);
                    osip_free(ct);
                }
            }
        }
        if (AddAuthorization(ctx, again, &d->challenge) != kSipuaOk) {
            osip_message_free(again);
            return kSipuaNotFound;
        }
        const int tid = SendInDialog(ctx, d, again);
        Txn* t = FindTxn(ctx, tid);
        if (t != nullptr)
            t->authRetries = retries + 1;
        return tid;
    }
    return kSipuaOk;  // registrations, calls and subscriptions retry in eXosip_automatic_action
}

}  // namespace sipua
