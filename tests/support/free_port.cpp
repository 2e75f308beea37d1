#include "free_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kAttempts = 50;

bool MakeAddress(const std::string& address, uint16_t port, sockaddr_in* sa)
{
    *sa = sockaddr_in{};
    sa->sin_family = AF_INET;
    sa->sin_port = htons(port);
    return inet_pton(AF_INET, address.c_str(), &sa->sin_addr) == 1;
}

// Binds type on address:port and returns the bound port (0 on failure). The socket is closed.
uint16_t BindAndRead(int type, const std::string& address, uint16_t port)
{
    sockaddr_in sa;
    if (!MakeAddress(address, port, &sa))
        return 0;
    const int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    uint16_t result = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) {
        sockaddr_in bound{};
        socklen_t len = sizeof bound;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len) == 0)
            result = ntohs(bound.sin_port);
    }
    close(fd);
    return result;
}

}  // namespace

uint16_t PickFreePort(int type, const std::string& address)
{
    return BindAndRead(type, address, 0);
}

bool PortRangeIsFree(int type, uint16_t first, int count, const std::string& address)
{
    if (first == 0 || count <= 0 || first + count - 1 > 65535)
        return false;
    for (int i = 0; i < count; ++i) {
        if (BindAndRead(type, address, static_cast<uint16_t>(first + i)) == 0)
            return false;
    }
    return true;
}

uint16_t PickFreePortRange(int type, int count, const std::string& address)
{
    if (count <= 0 || count > 1000)
        return 0;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const uint16_t p = PickFreePort(type, address);
        if (p == 0)
            return 0;
        if (PortRangeIsFree(type, p, count, address))
            return p;
    }
    return 0;
}

uint16_t PickFreePortPair(int type, const std::string& address)
{
    return PickFreePortRange(type, 2, address);
}
