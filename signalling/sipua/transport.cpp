// Transport: UDP datagrams; TCP and TLS streams framed by Content-Length; IPv4 and IPv6; DSCP;
// CRLF keep-alive; name lookups (SRV first with DNS capabilities 2) and their small cache.
// Threads: the network thread alone reads and resolves. A send to an address (or a cached name)
// is made at once by whichever thread asks, with the context mutex held (an ACK from
// eXosip_call_send_ack goes out before the BYE the caller sends next); a send to a name not yet
// in the cache, and every send made while one waits, is queued in order and done by the network
// thread, which resolves with the lock released.
#include <arpa/inet.h>
#include <arpa/nameser.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <resolv.h>
#include <strings.h>
#include <unistd.h>

#include "sipua_internal.h"

namespace sipua {

// A stream connection that sends half a message and stalls is cut once its buffer passes this
// (a SIP message with an SDP body is a few kB; 64 KiB is the UDP limit as well).
constexpr size_t kMaxStreamBuffer = 256 * 1024;
// Connections we opened, kept at once; the oldest of them goes first. Incoming connections have
// their own count, so a flood of them never pushes out the registrar's.
constexpr size_t kMaxOutgoingConns = 64;
// Incoming connections kept at once, in all and per source address. A new one is always
// accepted: beyond either count the longest idle connection of its own address (at the count per
// address) or of the most crowded address goes, so strangers holding connections open never
// shut out a caller or a proxy that opens a new one.
constexpr size_t kMaxIncomingConns = 64;
constexpr size_t kMaxIncomingPerSource = 8;
// An idle stream connection is closed after this [ms] (longer than any transaction).
constexpr int64_t kIdleConnMs = 300000;
// An incoming connection that has not completed a message within this [ms] of opening (or of
// the first byte of its next message) is closed: a peer needs well under a second to send one.
constexpr int64_t kFirstMessageMs = 30000;

static void SetNonBlocking(int fd)
{
    const int fl = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, fl | O_NONBLOCK);
}

static void SetDscp(eXosip_t* ctx, int fd, int family)
{
    if (ctx->dscp == 0)
        return;
    const int tos = ctx->dscp << 2;  // DSCP sits in the upper six bits of the TOS byte
    if (family == AF_INET6)
        setsockopt(fd, IPPROTO_IPV6, IPV6_TCLASS, &tos, sizeof(tos));
    else
        setsockopt(fd, IPPROTO_IP, IP_TOS, &tos, sizeof(tos));
}

static bool
ToSockaddr(eXosip_t* ctx, const std::string& ipIn, int port, sockaddr_storage* ss, socklen_t* len)
{
    std::string ip = ipIn;
    if (ip.size() >= 2 && ip.front() == '[' && ip.back() == ']')
        ip = ip.substr(1, ip.size() - 2);
    std::memset(ss, 0, sizeof(*ss));
    in_addr a4;
    in6_addr a6;
    if (inet_pton(AF_INET, ip.c_str(), &a4) == 1) {
        if (ctx->family == AF_INET6) {
            // An IPv6 socket reaches IPv4 peers through mapped addresses.
            auto* s = reinterpret_cast<sockaddr_in6*>(ss);
            s->sin6_family = AF_INET6;
            s->sin6_port = htons(static_cast<uint16_t>(port));
            std::memset(&s->sin6_addr, 0, sizeof(s->sin6_addr));
            s->sin6_addr.s6_addr[10] = 0xff;
            s->sin6_addr.s6_addr[11] = 0xff;
            std::memcpy(&s->sin6_addr.s6_addr[12], &a4, 4);
            *len = sizeof(sockaddr_in6);
            return true;
        }
        auto* s = reinterpret_cast<sockaddr_in*>(ss);
        s->sin_family = AF_INET;
        s->sin_port = htons(static_cast<uint16_t>(port));
        s->sin_addr = a4;
        *len = sizeof(sockaddr_in);
        return true;
    }
    if (inet_pton(AF_INET6, ip.c_str(), &a6) == 1) {
        if (ctx->family != AF_INET6)
            return false;  // an IPv4 socket cannot reach it
        auto* s = reinterpret_cast<sockaddr_in6*>(ss);
        s->sin6_family = AF_INET6;
        s->sin6_port = htons(static_cast<uint16_t>(port));
        s->sin6_addr = a6;
        *len = sizeof(sockaddr_in6);
        return true;
    }
    return false;
}

static void FromSockaddr(const sockaddr_storage& ss, std::string* ip, int* port)
{
    char text[INET6_ADDRSTRLEN] = {0};
    if (ss.ss_family == AF_INET) {
        auto* s = reinterpret_cast<const sockaddr_in*>(&ss);
        inet_ntop(AF_INET, &s->sin_addr, text, sizeof(text));
        *port = ntohs(s->sin_port);
    } else {
        auto* s = reinterpret_cast<const sockaddr_in6*>(&ss);
        if (IN6_IS_ADDR_V4MAPPED(&s->sin6_addr))
            inet_ntop(AF_INET, &s->sin6_addr.s6_addr[12], text, sizeof(text));
        else
            inet_ntop(AF_INET6, &s->sin6_addr, text, sizeof(text));
        *port = ntohs(s->sin6_port);
    }
    *ip = text;
}

static bool SameAddr(const sockaddr_storage& a, const sockaddr_storage& b)
{
    if (a.ss_family != b.ss_family)
        return false;
    if (a.ss_family == AF_INET) {
        auto* x = reinterpret_cast<const sockaddr_in*>(&a);
        auto* y = reinterpret_cast<const sockaddr_in*>(&b);
        return x->sin_port == y->sin_port && x->sin_addr.s_addr == y->sin_addr.s_addr;
    }
    auto* x = reinterpret_cast<const sockaddr_in6*>(&a);
    auto* y = reinterpret_cast<const sockaddr_in6*>(&b);
    return x->sin6_port == y->sin6_port &&
           std::memcmp(&x->sin6_addr, &y->sin6_addr, sizeof(in6_addr)) == 0;
}

int eXosip_listen_addr(
    eXosip_t* ctx, int transport, const char* addr, int port, int family, int secure)
{
    if (ctx == nullptr)
        return kSipuaBadParameter;
    Lock lock(ctx->mutex);
    if (!ctx->initialised)
        return kSipuaWrongState;
    if (transport != IPPROTO_UDP && transport != IPPROTO_TCP)
        return kSipuaBadParameter;
    if (transport == IPPROTO_UDP && secure != 0)
        return kSipuaNotSupported;  // DTLS is not offered
    if (ctx->listenFd >= 0)
        return kSipuaWrongState;
    if (port < 0 || port > 65535)
        return kSipuaBadParameter;
    std::string a = addr != nullptr ? addr : "";
    int fam = (family == AF_INET6 || family == 23 || ctx->ipv6 != 0) ? AF_INET6 : AF_INET;
    int literalFamily = 0;
    if (!a.empty() && IsIpLiteral(a, &literalFamily))
        fam = literalFamily;
    else if (!a.empty())
        return kSipuaBadParameter;
    const bool any = a.empty() || a == "0.0.0.0" || a == "::";
    ctx->family = fam;
    const int fd =
        socket(fam, (transport == IPPROTO_UDP ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return kSipuaNoNetwork;
    const int one = 1;
    if (transport == IPPROTO_TCP)
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_storage ss{};
    socklen_t len;
    if (fam == AF_INET) {
        auto* s = reinterpret_cast<sockaddr_in*>(&ss);
        s->sin_family = AF_INET;
        s->sin_port = htons(static_cast<uint16_t>(port));
        if (any)
            s->sin_addr.s_addr = htonl(INADDR_ANY);
        else
            inet_pton(AF_INET, a.c_str(), &s->sin_addr);
        len = sizeof(sockaddr_in);
    } else {
        auto* s = reinterpret_cast<sockaddr_in6*>(&ss);
        s->sin6_family = AF_INET6;
        s->sin6_port = htons(static_cast<uint16_t>(port));
        if (any)
            s->sin6_addr = in6addr_any;
        else
            inet_pton(AF_INET6, a.c_str(), &s->sin6_addr);
        len = sizeof(sockaddr_in6);
    }
    if (bind(fd, reinterpret_cast<sockaddr*>(&ss), len) != 0) {
        const int err = errno;
        close(fd);
        return err == EADDRINUSE ? kSipuaPortBusy : kSipuaNoNetwork;
    }
    if (transport == IPPROTO_TCP && listen(fd, 16) != 0) {
        close(fd);
        return kSipuaNoNetwork;
    }
    SetNonBlocking(fd);
    SetDscp(ctx, fd, fam);
    sockaddr_storage bound{};
    socklen_t blen = sizeof(bound);
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &blen);
    std::string ip;
    int realPort = 0;
    FromSockaddr(bound, &ip, &realPort);
    ctx->listenFd = fd;
    ctx->listenPort = realPort;
    ctx->transport = transport;
    ctx->secure = secure != 0 ? 1 : 0;
    ctx->listenAddr = any ? std::string() : a;
    Wake(ctx);
    return kSipuaOk;
}

static void FreeConn(Conn* c)
{
    if (c->ssl != nullptr)
        SSL_free(c->ssl);
    if (c->fd >= 0)
        close(c->fd);
    delete c;
}

void TransportClose(eXosip_t* ctx)
{
    for (Conn* c : ctx->conns)
        FreeConn(c);
    ctx->conns.clear();
    if (ctx->listenFd >= 0)
        close(ctx->listenFd);
    ctx->listenFd = -1;
    ctx->listenPort = 0;
    ctx->transport = 0;
    ctx->secure = 0;
    ctx->listenAddr.clear();
    ctx->pendingSends.clear();
    if (ctx->tlsCtx != nullptr)
        SSL_CTX_free(ctx->tlsCtx);
    ctx->tlsCtx = nullptr;
}

void MoveTransport(eXosip_t* from, eXosip_t* to)
{
    to->transport = from->transport;
    to->secure = from->secure;
    to->family = from->family;
    to->listenFd = from->listenFd;
    to->listenPort = from->listenPort;
    to->listenAddr = from->listenAddr;
    to->tlsCtx = from->tlsCtx;
    to->silentConnMs = from->silentConnMs;
    to->dnsCacheMap = from->dnsCacheMap;
    to->conns.swap(from->conns);
    // Their waiting transactions were from's: to's own sends start afresh.
    for (Conn* c : to->conns)
        c->waitingTids.clear();
    from->listenFd = -1;
    from->tlsCtx = nullptr;
}

static void KillConn(eXosip_t* ctx, Conn* c)
{
    if (c->dead)
        return;
    c->dead = true;
    std::vector<int> tids;
    tids.swap(c->waitingTids);
    for (int tid : tids)
        TxnFailedByTransport(ctx, tid, c->failText.empty() ? nullptr : c->failText.c_str());
}

static void Flush(eXosip_t* ctx, Conn* c)
{
    while (!c->dead && !c->connecting && !c->out.empty()) {
        ssize_t n;
        if (c->tls) {
            ERR_clear_error();
            n = SSL_write(c->ssl, c->out.data(), static_cast<int>(c->out.size()));
            if (n <= 0) {
                const int e = SSL_get_error(c->ssl, static_cast<int>(n));
                if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE)
                    return;
                KillConn(ctx, c);
                return;
            }
        } else {
            n = send(c->fd, c->out.data(), c->out.size(), MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                    return;
                KillConn(ctx, c);
                return;
            }
        }
        c->out.erase(0, static_cast<size_t>(n));
        c->waitingTids.clear();  // the requests are on their way
    }
}

static SSL_CTX* TlsContext(eXosip_t* ctx)
{
    if (ctx->tlsCtx != nullptr)
        return ctx->tlsCtx;
    SSL_CTX* t = SSL_CTX_new(TLS_client_method());
    if (t == nullptr)
        return nullptr;
    SSL_CTX_set_min_proto_version(t, TLS1_2_VERSION);
    // The peer's chain is always checked: the system store plus an optional CA file.
    SSL_CTX_set_verify(t, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_default_verify_paths(t);
    if (!ctx->caFile.empty())
        SSL_CTX_load_verify_locations(t, ctx->caFile.c_str(), nullptr);
    ctx->tlsCtx = t;
    return t;
}

// Live connections we opened (incoming false) or a peer opened (true).
static size_t CountConns(eXosip_t* ctx, bool incoming)
{
    size_t n = 0;
    for (const Conn* c : ctx->conns)
        if (!c->dead && c->incoming == incoming)
            ++n;
    return n;
}

static bool SameHost(const sockaddr_storage& a, const sockaddr_storage& b)
{
    if (a.ss_family != b.ss_family)
        return false;
    if (a.ss_family == AF_INET)
        return reinterpret_cast<const sockaddr_in*>(&a)->sin_addr.s_addr ==
               reinterpret_cast<const sockaddr_in*>(&b)->sin_addr.s_addr;
    return std::memcmp(&reinterpret_cast<const sockaddr_in6*>(&a)->sin6_addr,
                       &reinterpret_cast<const sockaddr_in6*>(&b)->sin6_addr,
                       sizeof(in6_addr)) == 0;
}

// Before a new incoming connection from `from` is kept: the connection that makes room for it,
// or null when it fits. Within an address the one idle longest goes, one without a message
// half received first.
static Conn* IncomingToClose(eXosip_t* ctx, const sockaddr_storage& from)
{
    std::vector<Conn*> in;
    size_t same = 0;
    for (Conn* c : ctx->conns) {
        if (c->dead || !c->incoming)
            continue;
        in.push_back(c);
        same += SameHost(c->peer, from) ? 1 : 0;
    }
    if (in.size() < kMaxIncomingConns && same < kMaxIncomingPerSource)
        return nullptr;
    // Count per address; the victim's address: from's own when it is at its count, else the
    // most crowded (ties: the one with the longest idle connection).
    auto idler = [](const Conn* a, const Conn* b) {
        const bool aIdle = a->in.empty() && a->out.empty();
        const bool bIdle = b->in.empty() && b->out.empty();
        return aIdle != bIdle ? aIdle : a->lastActiveMs < b->lastActiveMs;
    };
    Conn* victim = nullptr;
    size_t crowd = 0;
    for (Conn* c : in) {
        size_t n = 0;
        for (const Conn* k : in)
            n += SameHost(k->peer, c->peer) ? 1 : 0;
        if (same >= kMaxIncomingPerSource && !SameHost(c->peer, from))
            continue;
        if (victim == nullptr || n > crowd || (n == crowd && idler(c, victim))) {
            victim = c;
            crowd = n;
        }
    }
    return victim;
}

static Conn*
Connect(eXosip_t* ctx, const sockaddr_storage& ss, socklen_t len, const std::string& host)
{
    if (CountConns(ctx, false) >= kMaxOutgoingConns) {
        for (Conn* k : ctx->conns) {
            if (!k->dead && !k->incoming) {
                KillConn(ctx, k);  // the oldest we opened
                break;
            }
        }
    }
    const int fd = socket(ss.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    SetNonBlocking(fd);
    SetDscp(ctx, fd, ss.ss_family);
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    auto* c = new Conn();
    c->fd = fd;
    c->peer = ss;
    c->peerLen = len;
    c->lastActiveMs = NowMs(ctx);
    c->connecting = true;
    c->verifyHost = host;
    if (ctx->secure) {
        SSL_CTX* t = TlsContext(ctx);
        if (t == nullptr) {
            close(fd);
            delete c;
            return nullptr;
        }
        c->tls = true;
        c->ssl = SSL_new(t);
        SSL_set_fd(c->ssl, fd);
        std::string h = host;
        if (h.size() >= 2 && h.front() == '[')
            h = h.substr(1, h.size() - 2);
        if (IsIpLiteral(h, nullptr)) {
            X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(c->ssl), h.c_str());
        } else {
            SSL_set_tlsext_host_name(c->ssl, h.c_str());
            SSL_set1_host(c->ssl, h.c_str());
        }
    }
    if (connect(fd, reinterpret_cast<const sockaddr*>(&ss), len) != 0 && errno != EINPROGRESS) {
        c->dead = true;
    }
    ctx->conns.push_back(c);
    return c;
}

static int SendResolved(
    eXosip_t* ctx, const std::string& bytes, const std::string& ip, int port, int tid, int connFd)
{
    if (ctx->listenFd < 0)
        return -1;
    sockaddr_storage ss;
    socklen_t len;
    if (ctx->transport == IPPROTO_UDP) {
        if (!ToSockaddr(ctx, ip, port, &ss, &len))
            return -1;
        const ssize_t n = sendto(
            ctx->listenFd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&ss), len);
        return n < 0 ? -1 : 0;
    }
    Conn* c = nullptr;
    if (connFd >= 0) {
        for (Conn* k : ctx->conns)
            if (k->fd == connFd && !k->dead)
                c = k;
    }
    if (c == nullptr) {
        if (!ToSockaddr(ctx, ip, port, &ss, &len))
            return -1;
        for (Conn* k : ctx->conns)
            if (!k->dead && SameAddr(k->peer, ss))
                c = k;
        if (c == nullptr)
            c = Connect(ctx, ss, len, ip);
        if (c == nullptr || c->dead)
            return -1;
    }
    c->out += bytes;
    c->lastActiveMs = NowMs(ctx);
    if (c->connecting && tid > 0)
        c->waitingTids.push_back(tid);
    Flush(ctx, c);
    // A new connection, or bytes left over, need the network thread's poll (it may be this one).
    if (!c->dead && (c->connecting || !c->out.empty()))
        Wake(ctx);
    return c->dead ? -1 : 0;
}

// The cache key of a name: SRV answers (address and port) are kept apart from plain lookups.
static std::string CacheKey(const std::string& host, bool srv)
{
    return srv ? "srv " + host : host;
}

int TransportSend(eXosip_t* ctx,
                  const std::string& bytes,
                  const std::string& host,
                  int port,
                  int tid,
                  int connFd,
                  bool srv)
{
    std::string h = host;
    if (h.size() >= 2 && h.front() == '[' && h.back() == ']')
        h = h.substr(1, h.size() - 2);
    srv = srv && !IsIpLiteral(h, nullptr);
    // An address needs no lookup, so it is sent at once from any thread (every caller holds the
    // context mutex, which guards the sockets). Messages go out in the order they were made:
    // the caller's ACK of a 2xx must reach the peer before the BYE that follows it, so nothing
    // overtakes a message still waiting for its lookup.
    if (ctx->pendingSends.empty() && !ctx->resolving) {
        if (IsIpLiteral(h, nullptr))
            return SendResolved(ctx, bytes, h, port, tid, connFd);
        auto it = ctx->dnsCacheMap.find(CacheKey(h, srv));
        if (it != ctx->dnsCacheMap.end() && !srv)
            return SendResolved(ctx, bytes, it->second, port, tid, connFd);
        if (it != ctx->dnsCacheMap.end()) {
            const size_t sp = it->second.find(' ');
            return SendResolved(ctx,
                                bytes,
                                it->second.substr(0, sp),
                                atoi(it->second.c_str() + sp + 1),
                                tid,
                                connFd);
        }
    }
    // Later on the network thread, after an unlocked lookup when h is a name.
    PendingSend p;
    p.host = h;
    p.port = port;
    p.bytes = bytes;
    p.tid = tid;
    p.connFd = connFd;
    p.srv = srv;
    ctx->pendingSends.push_back(p);
    Wake(ctx);
    return 0;
}

// Sets the Via parameter name of via to value (value null: a bare flag), keeping its place
// when it is there; copies of it further on go, so that every reader sees the one value.
static void SetViaParam(osip_via_t* via, const char* name, const char* value)
{
    bool kept = false;
    int pos = 0;
    while (!osip_list_eol(&via->via_params, pos)) {
        auto* p = static_cast<osip_generic_param_t*>(osip_list_get(&via->via_params, pos));
        if (p->gname == nullptr || osip_strcasecmp(p->gname, name) != 0) {
            ++pos;
            continue;
        }
        if (kept) {
            osip_list_remove(&via->via_params, pos);
            osip_generic_param_free(p);
            continue;
        }
        osip_free(p->gvalue);
        p->gvalue = value != nullptr ? osip_strdup(value) : nullptr;
        kept = true;
        ++pos;
    }
    if (!kept)
        osip_via_param_add(via, osip_strdup(name), value != nullptr ? osip_strdup(value) : nullptr);
}

void StampTopVia(osip_message_t* request, const std::string& ip, int port)
{
    osip_via_t* via = nullptr;
    if (osip_message_get_via(request, 0, &via) < 0 || via == nullptr)
        return;
    // Whatever the sender wrote into received and rport is replaced by what the packet shows:
    // otherwise a forged request steers our responses, and their retransmissions, to a third
    // party.
    SetViaParam(via, "received", ip.c_str());
    osip_generic_param_t* rport = nullptr;
    osip_via_param_get_byname(via, const_cast<char*>("rport"), &rport);
    if (rport != nullptr)
        SetViaParam(via, "rport", std::to_string(port).c_str());
    osip_message_force_update(request);
}

bool ResponseDestination(const osip_message_t* response, std::string* host, int* port)
{
    osip_via_t* via = nullptr;
    if (osip_message_get_via(response, 0, &via) < 0 || via == nullptr || via->host == nullptr)
        return false;
    // maddr is not followed: received names where the request really came from.
    osip_generic_param_t* received = nullptr;
    osip_via_param_get_byname(via, const_cast<char*>("received"), &received);
    *host = received != nullptr && received->gvalue != nullptr ? received->gvalue : via->host;
    osip_generic_param_t* rport = nullptr;
    osip_via_param_get_byname(via, const_cast<char*>("rport"), &rport);
    const char* p = rport != nullptr && rport->gvalue != nullptr ? rport->gvalue : via->port;
    *port = p != nullptr ? atoi(p) : 0;
    if (*port <= 0 || *port > 65535)
        *port = 0;
    return true;
}

int SendMessageTo(
    eXosip_t* ctx, osip_message_t* m, const std::string& host, int port, int tid, int connFd)
{
    char* buf = nullptr;
    size_t len = 0;
    osip_message_force_update(m);
    if (osip_message_to_str(m, &buf, &len) != 0 || buf == nullptr)
        return -1;
    std::string bytes(buf, len);
    osip_free(buf);
    // With DNS capabilities 2, a request whose next hop names a host without a port asks SRV
    // first (RFC 3263); an explicit port or an address is used as it is.
    bool srv = false;
    if (ctx->dnsCapabilities == 2 && MSG_IS_REQUEST(m)) {
        osip_route_t* route = nullptr;
        osip_message_get_route(m, 0, &route);
        const osip_uri_t* u = route != nullptr ? route->url : m->req_uri;
        srv = u != nullptr && u->port == nullptr;
    }
    return TransportSend(ctx, bytes, host, port, tid, connFd, srv);
}

// The SRV record for service (as "_sip._udp.example.org") with the lowest priority and, among
// those, the largest weight (one target is enough for one request: no weighted draw). server
// ("a.b.c.d:port"), when not empty, is asked in place of the system's resolvers. False when
// there is no such record.
static bool
LookupSrv(const std::string& service, const std::string& server, std::string* target, int* port)
{
    struct __res_state st;
    std::memset(&st, 0, sizeof(st));
    if (res_ninit(&st) != 0)
        return false;
    st.retrans = 1;  // [s] the network thread waits at most a few seconds
    st.retry = 2;
    if (!server.empty()) {
        const size_t colon = server.rfind(':');
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(atoi(server.c_str() + colon + 1)));
        if (colon == std::string::npos ||
            inet_pton(AF_INET, server.substr(0, colon).c_str(), &a.sin_addr) != 1) {
            res_nclose(&st);
            return false;
        }
        st.nscount = 1;
        st.nsaddr_list[0] = a;
    }
    unsigned char answer[4096];
    const int len = res_nquery(&st, service.c_str(), ns_c_in, ns_t_srv, answer, sizeof(answer));
    res_nclose(&st);
    ns_msg msg;
    if (len <= 0 || ns_initparse(answer, len, &msg) != 0)
        return false;
    bool found = false;
    int bestPriority = 0, bestWeight = 0;
    for (int i = 0; i < ns_msg_count(msg, ns_s_an); ++i) {
        ns_rr rr;
        if (ns_parserr(&msg, ns_s_an, i, &rr) != 0 || ns_rr_type(rr) != ns_t_srv ||
            ns_rr_rdlen(rr) < 7)
            continue;
        const unsigned char* d = ns_rr_rdata(rr);
        const int priority = (d[0] << 8) | d[1];
        const int weight = (d[2] << 8) | d[3];
        const int p = (d[4] << 8) | d[5];
        char name[NS_MAXDNAME];
        if (dn_expand(ns_msg_base(msg), ns_msg_end(msg), d + 6, name, sizeof(name)) < 0)
            continue;
        if (found &&
            (priority > bestPriority || (priority == bestPriority && weight <= bestWeight)))
            continue;
        if (std::strcmp(name, ".") == 0 || name[0] == '\0' || p == 0)
            continue;  // "." says the service is not offered here
        found = true;
        bestPriority = priority;
        bestWeight = weight;
        *target = name;
        *port = p;
    }
    return found;
}

// getaddrinfo of host for the transport's family.
static std::string Resolve(int family, const std::string& host)
{
    addrinfo hints{};
    hints.ai_family = family == AF_INET6 ? AF_UNSPEC : AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* res = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &res) != 0 || res == nullptr)
        return std::string();
    std::string out;
    int port = 0;
    sockaddr_storage ss{};
    std::memcpy(&ss, res->ai_addr, res->ai_addrlen);
    FromSockaddr(ss, &out, &port);
    freeaddrinfo(res);
    return out;
}

void TransportResolvePending(eXosip_t* ctx)
{
    std::vector<PendingSend> work;
    int family;
    std::string service, dnsServer;
    {
        Lock lock(ctx->mutex);
        if (ctx->pendingSends.empty())
            return;
        work.swap(ctx->pendingSends);
        family = ctx->family;
        dnsServer = ctx->dnsServer;
        service = ctx->secure                     ? "_sips._tcp."
                  : ctx->transport == IPPROTO_TCP ? "_sip._tcp."
                                                  : "_sip._udp.";
        ctx->resolving = true;  // later messages queue behind these
    }
    // Outside the lock.
    std::vector<std::string> resolved(work.size());
    for (size_t i = 0; i < work.size(); ++i) {
        PendingSend& w = work[i];
        if (IsIpLiteral(w.host, nullptr)) {
            resolved[i] = w.host;
            continue;
        }
        std::string target;
        int srvPort = 0;
        if (w.srv && LookupSrv(service + w.host, dnsServer, &target, &srvPort)) {
            resolved[i] = Resolve(family, target);
            w.port = srvPort;
            continue;
        }
        w.srv = false;  // no record: the name itself with the default port
        resolved[i] = Resolve(family, w.host);
    }
    Lock lock(ctx->mutex);
    ctx->resolving = false;
    for (size_t i = 0; i < work.size(); ++i) {
        if (resolved[i].empty()) {
            if (work[i].tid > 0)
                TxnFailedByTransport(ctx, work[i].tid);
            continue;
        }
        if (ctx->dnsCache && resolved[i] != work[i].host)
            ctx->dnsCacheMap[CacheKey(work[i].host, work[i].srv)] =
                work[i].srv ? resolved[i] + " " + std::to_string(work[i].port) : resolved[i];
        if (SendResolved(
                ctx, work[i].bytes, resolved[i], work[i].port, work[i].tid, work[i].connFd) != 0 &&
            work[i].tid > 0)
            TxnFailedByTransport(ctx, work[i].tid);
    }
    RunTransactions(ctx);
}

static void SweepConns(eXosip_t* ctx);

void TransportPollSet(eXosip_t* ctx, std::vector<pollfd>* pfds)
{
    SweepConns(ctx);
    if (ctx->listenFd >= 0)
        pfds->push_back(pollfd{ctx->listenFd, POLLIN, 0});
    for (Conn* c : ctx->conns) {
        if (c->dead)
            continue;
        short ev = POLLIN;
        if (c->connecting || !c->out.empty())
            ev |= POLLOUT;
        pfds->push_back(pollfd{c->fd, ev, 0});
    }
}

long StreamFrameLength(const std::string& buf)
{
    // A header block longer than this is broken. The cut is the same whether the block comes in
    // one read or in pieces: a buffer without the blank line is broken only once it is longer
    // than any block that could still end within the limit.
    constexpr size_t kMaxHeaderBytes = 65536;
    const size_t end = buf.find("\r\n\r\n");
    if (end == std::string::npos)
        return buf.size() > kMaxHeaderBytes + 3 ? -1 : 0;
    if (end > kMaxHeaderBytes)
        return -1;
    // Content-Length (or its compact form "l") in the header block; a stream message needs it.
    long bodyLen = 0;
    bool found = false;
    size_t pos = 0;
    while (pos < end) {
        size_t eol = buf.find("\r\n", pos);
        if (eol == std::string::npos || eol > end)
            eol = end;
        const std::string line = buf.substr(pos, eol - pos);
        const size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string name = line.substr(0, colon);
            while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
                name.pop_back();
            if (strcasecmp(name.c_str(), "Content-Length") == 0 ||
                strcasecmp(name.c_str(), "l") == 0) {
                const char* v = line.c_str() + colon + 1;
                while (*v == ' ' || *v == '\t')
                    ++v;
                char* endp = nullptr;
                errno = 0;
                const long n = std::strtol(v, &endp, 10);
                if (endp == v || errno != 0 || n < 0 || n > 65536)
                    return -1;
                bodyLen = n;
                found = true;
            }
        }
        pos = eol + 2;
    }
    (void)found;
    const size_t total = end + 4 + static_cast<size_t>(bodyLen);
    if (buf.size() < total)
        return 0;
    return static_cast<long>(total);
}

static void ReadConn(eXosip_t* ctx, Conn* c)
{
    char buf[8192];
    for (;;) {
        ssize_t n;
        if (c->tls) {
            ERR_clear_error();
            n = SSL_read(c->ssl, buf, sizeof(buf));
            if (n <= 0) {
                const int e = SSL_get_error(c->ssl, static_cast<int>(n));
                if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE)
                    break;
                KillConn(ctx, c);
                return;
            }
        } else {
            n = recv(c->fd, buf, sizeof(buf), 0);
            if (n == 0) {
                KillConn(ctx, c);
                break;
            }
            if (n < 0) {
                if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                    KillConn(ctx, c);
                break;
            }
        }
        if (c->in.empty())
            c->waitingSinceMs = NowMs(ctx);  // the first byte of the next message
        c->in.append(buf, static_cast<size_t>(n));
        c->lastActiveMs = NowMs(ctx);
        c->lastInMs = c->lastActiveMs;
        if (c->in.size() > kMaxStreamBuffer) {
            KillConn(ctx, c);
            return;
        }
    }
    std::string ip;
    int port = 0;
    FromSockaddr(c->peer, &ip, &port);
    for (;;) {
        // Keep-alive CRLFs between messages are skipped.
        size_t skip = 0;
        while (skip < c->in.size() && (c->in[skip] == '\r' || c->in[skip] == '\n'))
            ++skip;
        if (skip > 0)
            c->in.erase(0, skip);
        if (c->in.empty())
            break;
        const long len = StreamFrameLength(c->in);
        if (len < 0) {
            KillConn(ctx, c);
            return;
        }
        if (len == 0)
            break;
        const std::string msg = c->in.substr(0, static_cast<size_t>(len));
        c->in.erase(0, static_cast<size_t>(len));
        c->delivered = true;
        c->waitingSinceMs = NowMs(ctx);  // what is left starts the next message
        ReceiveMessage(ctx, msg.data(), msg.size(), ip, port, c->fd);
    }
}

// The reason a connection attempt failed, for the failure events of its waiting requests.
static void ConnectFailed(Conn* c, int err)
{
    char reason[200];
    std::snprintf(reason,
                  sizeof(reason),
                  "%s: connection to %s failed: %s",
                  c->tls ? "TLS" : "TCP",
                  c->verifyHost.c_str(),
                  err != 0 ? strerror(err) : "closed");
    c->failText = reason;
}

static void Handshake(eXosip_t* ctx, Conn* c)
{
    ERR_clear_error();
    const int r = SSL_connect(c->ssl);
    if (r == 1) {
        c->connecting = false;
        Flush(ctx, c);
        return;
    }
    const int e = SSL_get_error(c->ssl, r);
    if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE)
        return;
    // A failed certificate check (or any handshake failure) ends the waiting requests with a
    // failure event that says why; nothing is ever sent in the clear instead.
    const long verify = SSL_get_verify_result(c->ssl);
    char reason[200];
    if (verify != X509_V_OK) {
        std::snprintf(reason,
                      sizeof(reason),
                      "TLS: certificate of %s refused: %s",
                      c->verifyHost.c_str(),
                      X509_verify_cert_error_string(verify));
    } else {
        char err[120];
        ERR_error_string_n(ERR_peek_last_error(), err, sizeof(err));
        std::snprintf(reason,
                      sizeof(reason),
                      "TLS: handshake with %s failed: %s",
                      c->verifyHost.c_str(),
                      err);
    }
    c->failText = reason;
    KillConn(ctx, c);
}

void TransportHandle(eXosip_t* ctx, const std::vector<pollfd>& pfds)
{
    for (const pollfd& p : pfds) {
        if (p.revents == 0 || p.fd == ctx->wakeFd)
            continue;
        if (p.fd == ctx->listenFd) {
            if (ctx->transport == IPPROTO_UDP) {
                static thread_local char buf[65536];
                for (int i = 0; i < 64; ++i) {
                    sockaddr_storage from{};
                    socklen_t flen = sizeof(from);
                    const ssize_t n = recvfrom(ctx->listenFd,
                                               buf,
                                               sizeof(buf) - 1,
                                               0,
                                               reinterpret_cast<sockaddr*>(&from),
                                               &flen);
                    if (n <= 0)
                        break;
                    bool blank = true;
                    for (ssize_t k = 0; k < n && blank; ++k)
                        blank = buf[k] == '\r' || buf[k] == '\n' || buf[k] == ' ';
                    if (blank)
                        continue;  // a keep-alive
                    std::string ip;
                    int port = 0;
                    FromSockaddr(from, &ip, &port);
                    ReceiveMessage(ctx, buf, static_cast<size_t>(n), ip, port, -1);
                }
            } else {
                for (int i = 0; i < 16; ++i) {
                    sockaddr_storage from{};
                    socklen_t flen = sizeof(from);
                    const int fd = accept4(ctx->listenFd,
                                           reinterpret_cast<sockaddr*>(&from),
                                           &flen,
                                           SOCK_NONBLOCK | SOCK_CLOEXEC);
                    if (fd < 0)
                        break;
                    if (ctx->secure) {
                        close(fd);  // TLS is offered for outgoing connections only
                        continue;
                    }
                    if (Conn* room = IncomingToClose(ctx, from)) {
                        KillConn(ctx, room);
                        ++ctx->refusedConns;
                    }
                    auto* c = new Conn();
                    c->fd = fd;
                    c->peer = from;
                    c->peerLen = flen;
                    c->incoming = true;
                    c->lastActiveMs = NowMs(ctx);
                    c->waitingSinceMs = c->lastActiveMs;
                    c->lastInMs = c->lastActiveMs;
                    ctx->conns.push_back(c);
                }
            }
            continue;
        }
        Conn* c = nullptr;
        for (Conn* k : ctx->conns)
            if (k->fd == p.fd && !k->dead)
                c = k;
        if (c == nullptr)
            continue;
        if (c->connecting && !c->tls) {
            int err = 0;
            socklen_t el = sizeof(err);
            getsockopt(c->fd, SOL_SOCKET, SO_ERROR, &err, &el);
            if (err != 0 || (p.revents & (POLLERR | POLLHUP))) {
                ConnectFailed(c, err);
                KillConn(ctx, c);
                continue;
            }
            if (p.revents & POLLOUT) {
                c->connecting = false;
                Flush(ctx, c);
            }
            continue;
        }
        if (c->connecting && c->tls) {
            int err = 0;
            socklen_t el = sizeof(err);
            getsockopt(c->fd, SOL_SOCKET, SO_ERROR, &err, &el);
            if (err != 0) {
                ConnectFailed(c, err);
                KillConn(ctx, c);
                continue;
            }
            Handshake(ctx, c);
            continue;
        }
        if (p.revents & (POLLIN | POLLHUP | POLLERR))
            ReadConn(ctx, c);
        if (!c->dead && (p.revents & POLLOUT))
            Flush(ctx, c);
    }
    SweepConns(ctx);
}

// Closes idle and silent connections and frees closed ones. Runs on every round of the network
// thread, also when nothing arrived (a silent connection wakes no poll).
static void SweepConns(eXosip_t* ctx)
{
    const int64_t now = NowMs(ctx);
    for (size_t i = 0; i < ctx->conns.size();) {
        Conn* c = ctx->conns[i];
        if (!c->dead && now - c->lastActiveMs > kIdleConnMs)
            KillConn(ctx, c);
        // A peer that opened a connection and sends nothing whole holds one of the few places.
        if (!c->dead && c->incoming && (!c->delivered || !c->in.empty()) &&
            now - c->waitingSinceMs > kFirstMessageMs)
            KillConn(ctx, c);
        // Nor does one that has sent nothing for a while before its first request.
        if (!c->dead && c->incoming && !c->delivered && now - c->lastInMs > ctx->silentConnMs)
            KillConn(ctx, c);
        if (c->dead) {
            FreeConn(c);
            ctx->conns.erase(ctx->conns.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
}

void TransportKeepAlive(eXosip_t* ctx)
{
    if (ctx->keepAliveMs <= 0 || ctx->transport != IPPROTO_UDP)
        return;
    const int64_t now = NowMs(ctx);
    if (now - ctx->lastKeepAliveMs < ctx->keepAliveMs)
        return;
    ctx->lastKeepAliveMs = now;
    // A CRLF pair towards each registrar keeps a NAT binding open.
    for (auto& kv : ctx->regs) {
        Registration* r = kv.second;
        if (r->last == nullptr || r->refreshAtMs == 0)
            continue;
        osip_route_t* route = nullptr;
        osip_message_get_route(r->last, 0, &route);
        const osip_uri_t* u = route != nullptr ? route->url : r->last->req_uri;
        if (u == nullptr || u->host == nullptr)
            continue;
        const int port = u->port != nullptr ? atoi(u->port) : 5060;
        TransportSend(ctx, "\r\n\r\n", u->host, port, 0, -1);
    }
}

}  // namespace sipua
