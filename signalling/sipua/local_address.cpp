// LocalAddress: the address written into Via and Contact. A UDP socket "connected" towards the
// destination makes the kernel pick the outgoing interface without sending anything; with no
// route at all, loopback. Masquerading replaces both address and port.
// Threads: any; no lock needed (sockets are local to each call).
#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <unistd.h>

#include "sipua_internal.h"

namespace sipua {

bool IsIpLiteral(const std::string& host, int* family)
{
    unsigned char buf[sizeof(in6_addr)];
    std::string h = host;
    if (h.size() >= 2 && h.front() == '[' && h.back() == ']')
        h = h.substr(1, h.size() - 2);
    if (inet_pton(AF_INET, h.c_str(), buf) == 1) {
        if (family != nullptr)
            *family = AF_INET;
        return true;
    }
    if (inet_pton(AF_INET6, h.c_str(), buf) == 1) {
        if (family != nullptr)
            *family = AF_INET6;
        return true;
    }
    return false;
}

// The source address the kernel would use towards dest (a numeric address); empty on failure.
static std::string SourceTowards(int family, const char* dest)
{
    const int fd = socket(family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::string();
    sockaddr_storage ss{};
    socklen_t len;
    if (family == AF_INET) {
        auto* a = reinterpret_cast<sockaddr_in*>(&ss);
        a->sin_family = AF_INET;
        a->sin_port = htons(9);
        inet_pton(AF_INET, dest, &a->sin_addr);
        len = sizeof(sockaddr_in);
    } else {
        auto* a = reinterpret_cast<sockaddr_in6*>(&ss);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(9);
        inet_pton(AF_INET6, dest, &a->sin6_addr);
        len = sizeof(sockaddr_in6);
    }
    std::string out;
    if (connect(fd, reinterpret_cast<sockaddr*>(&ss), len) == 0) {
        sockaddr_storage local{};
        socklen_t llen = sizeof(local);
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &llen) == 0) {
            char text[INET6_ADDRSTRLEN] = {0};
            if (family == AF_INET)
                inet_ntop(
                    AF_INET, &reinterpret_cast<sockaddr_in*>(&local)->sin_addr, text, sizeof(text));
            else
                inet_ntop(AF_INET6,
                          &reinterpret_cast<sockaddr_in6*>(&local)->sin6_addr,
                          text,
                          sizeof(text));
            out = text;
            if (out == "0.0.0.0" || out == "::")
                out.clear();
        }
    }
    close(fd);
    return out;
}

int eXosip_guess_localip(eXosip_t* ctx, int family, char* address, int size)
{
    (void)ctx;
    if (address == nullptr || size <= 0 || (family != AF_INET && family != AF_INET6))
        return kSipuaBadParameter;
    // Any public address serves: only the routing decision is read, nothing is sent.
    std::string a = SourceTowards(family, family == AF_INET ? "198.51.100.1" : "2001:db8::1");
    if (a.empty())
        a = family == AF_INET ? "127.0.0.1" : "::1";
    if (static_cast<int>(a.size()) >= size)
        return kSipuaBadParameter;
    std::memcpy(address, a.c_str(), a.size() + 1);
    return kSipuaOk;
}

std::string LocalAddressFor(eXosip_t* ctx, const std::string& destHost)
{
    if (!ctx->masqueradeIp.empty())
        return ctx->masqueradeIp;
    if (!ctx->listenAddr.empty())
        return ctx->listenAddr;
    int fam = 0;
    std::string h = destHost;
    if (h.size() >= 2 && h.front() == '[' && h.back() == ']')
        h = h.substr(1, h.size() - 2);
    if (IsIpLiteral(h, &fam)) {
        const std::string a = SourceTowards(fam, h.c_str());
        if (!a.empty())
            return a;
    }
    // A host name (resolved later on the network thread): the default route's address.
    const std::string cached = ctx->dnsCacheMap.count(h) ? ctx->dnsCacheMap[h] : std::string();
    if (!cached.empty() && IsIpLiteral(cached, &fam)) {
        const std::string a = SourceTowards(fam, cached.c_str());
        if (!a.empty())
            return a;
    }
    char buf[128];
    eXosip_guess_localip(ctx, ctx->family, buf, sizeof(buf));
    return buf;
}

int LocalPort(eXosip_t* ctx)
{
    if (!ctx->masqueradeIp.empty() && ctx->masqueradePort > 0)
        return ctx->masqueradePort;
    return ctx->listenPort;
}

int sipua_get_listen_port(eXosip_t* ctx)
{
    if (ctx == nullptr)
        return 0;
    Lock lock(ctx->mutex);
    return ctx->listenPort;
}

}  // namespace sipua
