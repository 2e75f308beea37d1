// Auth: the credential store and digest answers (MD5, qop=auth, nonce count, client nonce).
// Threads: called with the context mutex held.
#include <cstdio>
#include <cstring>
#include <openssl/evp.h>
#include <strings.h>

#include "sipua_internal.h"

namespace sipua {

std::string Md5Hex(const std::string& text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(text.data(), text.size(), digest, &len, EVP_md5(), nullptr);
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 0xF]);
    }
    return out;
}

std::string DigestResponse(const std::string& ha1Hex,
                           const std::string& nonce,
                           const std::string& nc,
                           const std::string& cnonce,
                           const std::string& qop,
                           const std::string& method,
                           const std::string& uri)
{
    const std::string ha2 = Md5Hex(method + ":" + uri);
    if (qop.empty())
        return Md5Hex(ha1Hex + ":" + nonce + ":" + ha2);
    return Md5Hex(ha1Hex + ":" + nonce + ":" + nc + ":" + cnonce + ":" + qop + ":" + ha2);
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

int ParseChallenge(const osip_message_t* response, Challenge* out)
{
    osip_www_authenticate_t* w = nullptr;
    bool proxy = false;
    if (osip_message_get_www_authenticate(response, 0, &w) < 0 || w == nullptr) {
        osip_proxy_authenticate_t* p = nullptr;
        if (osip_message_get_proxy_authenticate(response, 0, &p) < 0 || p == nullptr)
            return kSipuaNotFound;
        w = p;
        proxy = true;
    }
    Challenge c;
    c.valid = false;
    c.proxy = proxy;
    if (w->auth_type == nullptr || strcasecmp(w->auth_type, "Digest") != 0)
        return kSipuaNotSupported;
    c.realm = Unquote(w->realm);
    c.nonce = Unquote(w->nonce);
    c.opaque = Unquote(w->opaque);
    c.algorithm = Unquote(w->algorithm);
    c.stale = w->stale != nullptr && strcasecmp(Unquote(w->stale).c_str(), "true") == 0;
    if (c.nonce.empty())
        return kSipuaSyntaxError;
    if (!c.algorithm.empty() && strcasecmp(c.algorithm.c_str(), "MD5") != 0)
        return kSipuaNotSupported;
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
            while (!item.empty() && item.front() == ' ')
                item.erase(item.begin());
            while (!item.empty() && item.back() == ' ')
                item.pop_back();
            if (strcasecmp(item.c_str(), "auth") == 0)
                hasAuth = true;
            start = end + 1;
        }
        if (!hasAuth)
            return kSipuaNotSupported;
        c.qop = "auth";
    }
    c.valid = true;
    *out = c;
    return kSipuaOk;
}

static const Credential* FindCredential(eXosip_t* ctx, const std::string& realm)
{
    // A credential without realm answers any challenge; one with a realm only its own.
    const Credential* any = nullptr;
    for (const Credential& c : ctx->credentials) {
        if (!c.realm.empty() && c.realm == realm)
            return &c;
        if (c.realm.empty() && any == nullptr)
            any = &c;
    }
    return any;
}

int AddAuthorization(eXosip_t* ctx, osip_message_t* request, Challenge* ch)
{
    if (!ch->valid)
        return kSipuaNotFound;
    const Credential* cred = FindCredential(ctx, ch->realm);
    if (cred == nullptr)
        return kSipuaNotFound;
    // Old credentials go: a request carries one answer per challenge.
    osip_authorization_t* a = nullptr;
    while (osip_list_size(&request->authorizations) > 0) {
        a = static_cast<osip_authorization_t*>(osip_list_get(&request->authorizations, 0));
        osip_list_remove(&request->authorizations, 0);
        osip_authorization_free(a);
    }
    while (osip_list_size(&request->proxy_authorizations) > 0) {
        a = static_cast<osip_authorization_t*>(osip_list_get(&request->proxy_authorizations, 0));
        osip_list_remove(&request->proxy_authorizations, 0);
        osip_authorization_free(a);
    }
    char* uriText = nullptr;
    if (osip_uri_to_str(request->req_uri, &uriText) != 0 || uriText == nullptr)
        return kSipuaSyntaxError;
    const std::string uri(uriText);
    osip_free(uriText);
    const std::string ha1 = !cred->ha1.empty()
                                ? cred->ha1
                                : Md5Hex(cred->userid + ":" + ch->realm + ":" + cred->passwd);
    ++ch->nonceCount;
    char nc[16];
    std::snprintf(nc, sizeof(nc), "%08x", ch->nonceCount);
    const std::string cnonce = RandomToken(ctx, 16);
    const std::string response =
        DigestResponse(ha1, ch->nonce, nc, cnonce, ch->qop, request->sip_method, uri);
    std::string v = "Digest username=\"" + cred->userid + "\", realm=\"" + ch->realm +
                    "\", nonce=\"" + ch->nonce + "\", uri=\"" + uri + "\", response=\"" + response +
                    "\", algorithm=MD5";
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
        const std::string used = NonceOfRequest(je->request);
        if (!used.empty() && used == ch.nonce && !ch.stale)
            return kSipuaWrongState;  // the same nonce failed already: a wrong password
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
        return SendInDialog(ctx, d, again);
    }
    return kSipuaOk;  // registrations, calls and subscriptions retry in eXosip_automatic_action
}

}  // namespace sipua
