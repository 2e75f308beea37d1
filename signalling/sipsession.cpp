// SipSession: the record, its construction from the engine configuration (accounts, user agent,
// addresses), options, host texts and the call target.
// Threads: the thread that drives the engine (the GUI thread) only.
#include "sipsession.h"

#include <arpa/inet.h>
#include <cstring>
#include <new>
#include <strings.h>

#include "codec_catalogue.h"
#include "engine_trace.h"
#include "sipsession_internal.h"
#include "sipua.h"

int FormatBounded(char* dst, size_t capacity, const char* format, ...)
{
    if (dst == nullptr || capacity == 0)
        return -1;
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(dst, capacity, format, args);
    va_end(args);
    if (n < 0 || static_cast<size_t>(n) >= capacity) {
        dst[0] = '\0';
        return -1;
    }
    return 0;
}

void UriHost(const char* host, char* out, size_t capacity)
{
    if (host == nullptr)
        host = "";
    if (std::strchr(host, ':') != nullptr)
        FormatBounded(out, capacity, "[%s]", host);
    else
        FormatBounded(out, capacity, "%s", host);
}

namespace {

// The part of a "user@host" text after its first "@", or the whole text.
const char* AfterAt(const char* text)
{
    const char* at = std::strchr(text, '@');
    return at != nullptr ? at + 1 : text;
}

// Cuts "user@domain" at its first "@" into user and domain (empty domain without "@"). A part
// that does not fit is stored empty.
void SplitUser(const char* text, char* user, size_t userCap, char* domain, size_t domainCap)
{
    const char* at = std::strchr(text, '@');
    if (at == nullptr) {
        CopyBoundedString(user, userCap, text);
        domain[0] = '\0';
        return;
    }
    const size_t n = static_cast<size_t>(at - text);
    if (n < userCap) {
        std::memcpy(user, text, n);
        user[n] = '\0';
    } else {
        user[0] = '\0';
    }
    CopyBoundedString(domain, domainCap, at + 1);
}

// Characters that never stand in a host: they would break the URIs built from it.
bool HasForbiddenHostChar(const char* host, size_t n, bool colonAllowed)
{
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(host[i]);
        if (c <= ' ' || c >= 0x7f || std::strchr("@<>\";,[]/?\\", c) != nullptr)
            return true;
        if (c == ':' && !colonAllowed)
            return true;
    }
    return false;
}

}  // namespace

bool SipSession::IsIpv4Literal(const char* text)
{
    if (text == nullptr)
        return false;
    int dots = 0;
    int digits = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p >= '0' && *p <= '9') {
            ++digits;
        } else if (*p == '.') {
            if (digits == 0)
                return false;
            ++dots;
            digits = 0;
        } else {
            return false;
        }
    }
    return dots == 3 && digits > 0;
}

int SipSession::ParseHostPort(const char* text, SipHostPort* out)
{
    if (out == nullptr)
        return -1;
    out->host[0] = '\0';
    out->port = 0;
    out->family = 0;
    if (text == nullptr)
        return -1;
    const char* host = text;
    size_t hostLen = 0;
    const char* portText = nullptr;
    const bool bracketed = text[0] == '[';
    if (bracketed) {
        const char* close = std::strchr(text, ']');
        if (close == nullptr)
            return -1;
        host = text + 1;
        hostLen = static_cast<size_t>(close - host);
        if (close[1] == ':')
            portText = close + 2;
        else if (close[1] != '\0')
            return -1;
    } else {
        const char* colon = std::strrchr(text, ':');
        hostLen = colon != nullptr ? static_cast<size_t>(colon - text) : std::strlen(text);
        if (colon != nullptr)
            portText = colon + 1;
    }
    if (hostLen == 0 || hostLen >= sizeof(out->host) ||
        HasForbiddenHostChar(host, hostLen, bracketed))
        return -1;
    char bare[sizeof(out->host)];
    std::memcpy(bare, host, hostLen);
    bare[hostLen] = '\0';
    int32_t fam = 0;
    if (bracketed) {
        in6_addr a6;
        if (inet_pton(AF_INET6, bare, &a6) != 1)
            return -1;
        fam = AF_INET6;
    } else if (IsIpv4Literal(bare)) {
        fam = AF_INET;
    }
    int32_t port = 0;
    if (portText != nullptr) {
        // 1 to 5 decimal digits, 1 to 65535.
        size_t n = 0;
        for (; portText[n] != '\0'; ++n) {
            if (portText[n] < '0' || portText[n] > '9' || n >= 5)
                return -1;
            port = port * 10 + (portText[n] - '0');
        }
        if (n == 0 || port < 1 || port > 65535)
            return -1;
    }
    std::memcpy(out->host, bare, hostLen + 1);
    out->port = port;
    out->family = fam;
    return 0;
}

SipSession::LibraryLock::LibraryLock(sipua::eXosip_t* ctx) : ctx_(ctx)
{
    if (ctx_ != nullptr)
        sipua::eXosip_lock(ctx_);
}

SipSession::LibraryLock::~LibraryLock()
{
    if (ctx_ != nullptr)
        sipua::eXosip_unlock(ctx_);
}

SipSession::SipSession(EngineConfig* cfg) : config(cfg)
{
    // Accounts: the profile's, then one per extra identity text.
    int32_t extra = 0;
    if (cfg != nullptr && cfg->identityCount > 0)
        extra = cfg->identityCount < kMaxSipIdentities ? cfg->identityCount : kMaxSipIdentities;
    accounts = new (std::nothrow) SipAccount[1 + extra]();
    if (accounts == nullptr) {
        EngineTrace(kTraceError, "sip: no memory for the accounts");
        return;
    }
    accountCount = 1 + extra;
    if (cfg == nullptr)
        return;
    identities = cfg->identities;
    // The configured local addresses
    if (HasText(cfg->localAddress4) && std::strcmp(cfg->localAddress4, "0.0.0.0") != 0) {
        CopyBoundedString(configuredAddress4, cfg->localAddress4);
        CopyBoundedString(localAddress, configuredAddress4);
    }
    if (HasText(cfg->localAddress6))
        CopyBoundedString(configuredAddress6, cfg->localAddress6);
    // The display name, quoted: the profile's, or the station's
    const char* name = HasText(cfg->displayName)   ? cfg->displayName
                       : HasText(cfg->stationName) ? cfg->stationName
                                                   : nullptr;
    if (name != nullptr)
        FormatBounded(displayName, sizeof(displayName), "\"%s\"", name);
    accounts[0].thirdField = displayName;
    // The library context
    library = sipua::eXosip_malloc();
    if (library == nullptr)
        EngineTrace(kTraceError, "sip: no library context");
    // The STUN server and the user agent (built also without a server: incoming calls carry
    // the user agent too)
    CopyBoundedString(stunServerText, cfg->stunServer);
    const char* prefix = "Orvacast/";
    switch (PartnerFamily(cfg->deviceType)) {
    case 1: prefix = "QuarvLITE/"; break;
    case 2: prefix = "Marlune/"; break;
    case 3: prefix = "VolqREPORTER/"; break;
    case 4: prefix = "TesmarMOBILE/"; break;
    default: break;
    }
    FormatBounded(userAgent, sizeof(userAgent), "%s%s", prefix, __DATE__);
    // An empty text counts as unset: the default stays.
    if (HasText(cfg->userAgent))
        CopyBoundedString(userAgent, cfg->userAgent);
    for (char* p = userAgent; *p != '\0'; ++p)
        if (*p == ',')
            *p = '.';
    // No server: no account is set up.
    if (!HasText(cfg->server)) {
        EngineTrace(kTraceWarning, "Please setup\nserver first.");
        return;
    }
    SetUpFirstAccount();
    for (int32_t i = 1; i < accountCount; ++i)
        SetUpExtraAccount(&accounts[i], cfg->identities[i - 1]);
}

// The SIP server and the first account.
void SipSession::SetUpFirstAccount()
{
    const EngineConfig* cfg = config;
    SipHostPort hp;
    serverUsable = ParseHostPort(AfterAt(cfg->server), &hp) == 0;
    if (!serverUsable)
        EngineTrace(kTraceWarning, "sip: the server text names no usable host");
    // The registrar text: user "@" host, or the host alone. Its port, when it names one, is
    // the server's port (the host is kept bare, so that URIs can add the port once).
    if (HasText(cfg->sipServer)) {
        char host[512];
        SplitUser(cfg->sipServer, proxyUser, sizeof(proxyUser), host, sizeof(host));
        const char* hostText = std::strchr(cfg->sipServer, '@') != nullptr ? host : cfg->sipServer;
        if (ParseHostPort(hostText, &hp) == 0) {
            CopyBoundedString(proxyHost, hp.host);
            if (hp.port != 0) {
                sipPort = hp.port;
                sipPortGiven = 1;
            }
            if (hp.family != 0)
                family = literalFamily = hp.family;
        } else {
            EngineTrace(kTraceWarning, "sip: the registrar text names no usable host");
            proxyUser[0] = '\0';
        }
    }
    SipAccount& a = accounts[0];
    UriHost(proxyHost, a.domain, sizeof(a.domain));
    // The account's user and domain: from the user text, else the registrar's host or the server
    if (HasText(cfg->user)) {
        SplitUser(cfg->user, a.user, sizeof(a.user), a.domain, sizeof(a.domain));
        if (a.domain[0] == '\0' && std::strchr(cfg->user, '@') == nullptr)
            UriHost(proxyHost, a.domain, sizeof(a.domain));
        if (a.domain[0] == '\0')
            CopyBoundedString(a.domain, AfterAt(cfg->server));
    } else {
        a.user[0] = '\0';
        CopyBoundedString(a.domain, AfterAt(cfg->server));
    }
    if (ParseHostPort(a.domain, &hp) == 0) {
        CopyBoundedString(a.domain, hp.host);
        if (hp.port != 0) {
            sipPort = hp.port;
            sipPortGiven = 1;
        }
        if (hp.family != 0)
            family = literalFamily = hp.family;
    } else {
        // The account keeps its user but has no domain: its REGISTER cannot be built.
        EngineTrace(kTraceWarning, "sip: the account names no usable domain");
        a.domain[0] = '\0';
    }
    if (proxyHost[0] == '\0')
        CopyBoundedString(proxyHost, a.domain);
    CopyBoundedString(a.password, cfg->password);
}

// One extra account from its identity text, whose five comma-separated fields are: not used,
// registrar host with an optional port, not used, user with an optional "@" and domain,
// password. No field holds a ",": a text with more fields has a "," in its user or password,
// and which of its fields are which cannot be told, so that account does not register rather
// than register a shifted user and password.
void SipSession::SetUpExtraAccount(SipAccount* a, const char* text)
{
    if (!HasText(text)) {
        EngineTrace(kTraceWarning, "sip: an extra identity is empty");
        return;
    }
    const size_t len = std::strlen(text);
    a->identityText = new (std::nothrow) char[len + 1];
    if (a->identityText == nullptr)
        return;
    std::memcpy(a->identityText, text, len + 1);
    const char* fields[5] = {a->identityText, "", "", "", ""};
    int count = 1;
    char* p = a->identityText;
    while (count < 5 && (p = std::strchr(p, ',')) != nullptr) {
        *p++ = '\0';
        fields[count++] = p;
    }
    if (count < 5) {
        // A text with fewer fields names no user and no password: the account does not
        // register.
        EngineTrace(kTraceWarning, "sip: an extra identity has %d of its 5 fields", count);
        return;
    }
    if (std::strchr(fields[4], ',') != nullptr) {
        EngineTrace(kTraceWarning, "sip: an extra identity has more than its 5 fields");
        return;
    }
    a->registrarField = fields[1];
    a->thirdField = fields[2];
    a->userField = fields[3];
    a->passwordField = fields[4];
    SipHostPort hp;
    if (ParseHostPort(a->registrarField, &hp) != 0) {
        EngineTrace(kTraceWarning, "sip: an extra identity names no usable registrar");
        return;
    }
    CopyBoundedString(a->registrarHost, hp.host);
    a->registrarPort = hp.port;
    SplitUser(a->userField, a->user, sizeof(a->user), a->domain, sizeof(a->domain));
    if (std::strchr(a->userField, '@') == nullptr) {
        UriHost(a->registrarHost, a->domain, sizeof(a->domain));
    } else if (a->domain[0] == '\0' ||
               HasForbiddenHostChar(a->domain, std::strlen(a->domain), true)) {
        EngineTrace(kTraceWarning, "sip: an extra identity names no usable domain");
        a->user[0] = '\0';
        a->domain[0] = '\0';
        return;
    }
    CopyBoundedString(a->password, a->passwordField);
}

SipSession::~SipSession()
{
    if (library != nullptr) {
        if (initialised != 0)
            sipua::eXosip_quit(library);
        sipua::eXosip_free(library);
        library = nullptr;
    }
    for (int32_t i = 0; i < accountCount; ++i)
        delete[] accounts[i].identityText;
    delete[] accounts;
    EngineTrace(kTraceDebug, "sipsession: closed");
}

void SipSession::SetOption(int32_t id, int32_t value)
{
    if (id < 0 || id >= kParamCount)
        return;
    options[id] = value;
    switch (id) {
    case kParamSipTransport:
        switch (value) {
        case 0: transport = IPPROTO_UDP, secure = 0; break;
        case 1: transport = IPPROTO_TCP, secure = 0; break;
        case 2: transport = IPPROTO_TCP, secure = 1; break;
        case 3: transport = IPPROTO_UDP, secure = 1; break;
        default: break;
        }
        break;
    case kParamSipIpv6: ipv6 = value; break;
    case kParamSipOption2: option2 = value; break;
    case kParamSdpLayout: sdpLayout = value; break;
    case kParamSipDscp: dscp = value; break;
    case kParamSipDnsSrv: dnsCapabilities = value; break;
    case kParamSessionTimer: sessionTimer = value; break;
    case kParamSipDnsCache: dnsCache = value; break;
    case kParamReinviteSdp: readReinviteSdp = value; break;
    case kParamClearMode: clearMode = value; break;
    case kParamCallBack: callBack = value != 0 ? 1 : 0; break;
    default: break;
    }
}

int32_t SipSession::Option(int32_t id) const
{
    return (id >= 0 && id < kParamCount) ? options[id] : 0;
}

int SipSession::BuildTarget()
{
    callTarget[0] = '\0';
    const char* text = "";
    if (callBack != 0)
        text = remoteIdentity;
    else if (serverUsable != 0 && config != nullptr && config->server != nullptr)
        text = config->server;
    if (!HasText(text)) {
        EngineTrace(kTraceWarning, "Please setup\nserver first.");
        return 1;
    }
    const bool account = accounts != nullptr && accounts[0].user[0] != '\0';
    if (std::strchr(text, '@') != nullptr)
        FormatBounded(callTarget, sizeof(callTarget), "sip:%s", text);
    else if (account)
        FormatBounded(
            callTarget, sizeof(callTarget), "sip:%s@%s", text, UriHostText<512>(proxyHost).text);
    else
        FormatBounded(callTarget, sizeof(callTarget), "sip:anonymous@%s", text);
    if (callTarget[0] == '\0') {
        EngineTrace(kTraceWarning, "sip: the call target does not fit");
        return 1;
    }
    return 0;
}
