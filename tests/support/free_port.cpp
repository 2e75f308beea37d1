#include "free_port.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <random>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// End-to-end tests run several at once, each handing the ports it picks to peers that bind them
// a moment later. Two things could take such a port in between:
// - another test picking the same number: every pick is held, for the life of the picking
//   process, by an flock on a file named after the port in a folder that all test processes
//   share. The lock goes with the process however it ends, so nothing is ever left held;
// - a socket some program binds to port 0, which the kernel serves from its ephemeral range:
//   picks come from below that range (ip_local_port_range), where the kernel never goes by itself,
//   and below 16384: NAT discovery draws its own local ports at random from 16384-32767.

namespace {

constexpr int kAttempts = 200;
constexpr uint16_t kLowestPick = 10000;
constexpr uint16_t kHighestPick = 16383;  // StunRandomPort's range begins above
constexpr const char* kLockFolder = "/tmp/orvacast-test-ports";

// address: dotted IPv4, or IPv6 (it holds a ':').
bool MakeAddress(const std::string& address, uint16_t port, sockaddr_storage* ss, socklen_t* len)
{
    *ss = sockaddr_storage{};
    if (address.find(':') != std::string::npos) {
        auto* a = reinterpret_cast<sockaddr_in6*>(ss);
        a->sin6_family = AF_INET6;
        a->sin6_port = htons(port);
        *len = sizeof(sockaddr_in6);
        return inet_pton(AF_INET6, address.c_str(), &a->sin6_addr) == 1;
    }
    auto* a = reinterpret_cast<sockaddr_in*>(ss);
    a->sin_family = AF_INET;
    a->sin_port = htons(port);
    *len = sizeof(sockaddr_in);
    return inet_pton(AF_INET, address.c_str(), &a->sin_addr) == 1;
}

// Binds type on address:port and returns the bound port (0 on failure). The socket is closed.
uint16_t BindAndRead(int type, const std::string& address, uint16_t port)
{
    sockaddr_storage ss;
    socklen_t len;
    if (!MakeAddress(address, port, &ss, &len))
        return 0;
    const int fd = socket(ss.ss_family, type | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    uint16_t result = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&ss), len) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len) == 0) {
        result = ntohs(ss.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port
                                                : reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
    }
    close(fd);
    return result;
}

// The ports picks come from: [kLowestPick, min(kHighestPick, first ephemeral port - 1)]. Empty (first > last) when the
// ephemeral range leaves too little room below it; picks then fall back to port 0.
struct PickRange {
    uint16_t first = 0, last = 0;
};

PickRange ReadPickRange()
{
    unsigned lo = 32768, hi = 60999;
    if (FILE* f = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
        if (std::fscanf(f, "%u %u", &lo, &hi) != 2)
            lo = 32768;
        std::fclose(f);
    }
    PickRange r;
    if (lo > kLowestPick + 1000u && lo <= 65536u) {
        r.first = kLowestPick;
        r.last = static_cast<uint16_t>(std::min(lo - 1, unsigned(kHighestPick)));
    }
    return r;
}

std::mutex gMutex;       // guards everything below; tests may pick from several threads
std::vector<int> gHeld;  // lock files of the ports this process picked, open until it ends
std::mt19937 gRandom;
pid_t gRandomPid = 0;  // the process gRandom was seeded in: a forked child seeds its own

std::mt19937& Random()
{
    if (gRandomPid != getpid()) {
        gRandomPid = getpid();
        gRandom.seed(std::random_device{}() ^ static_cast<unsigned>(gRandomPid));
    }
    return gRandom;
}

// Holds port for this process; false when another process (or this one) holds it already.
bool HoldPort(uint16_t port, std::vector<int>* taken)
{
    static const bool folderReady = [] {
        // Shared by every user's tests (CI may run some steps as an unprivileged user).
        if (mkdir(kLockFolder, 01777) == 0)
            chmod(kLockFolder, 01777);
        struct stat st {};
        return stat(kLockFolder, &st) == 0 && S_ISDIR(st.st_mode);
    }();
    if (!folderReady)
        return true;  // no shared folder: picks are still from outside the ephemeral range
    char path[64];
    std::snprintf(path, sizeof path, "%s/%u", kLockFolder, static_cast<unsigned>(port));
    const int fd = open(path, O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    fchmod(fd, 0666);  // whoever made it, every user's tests can lock it
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    taken->push_back(fd);
    return true;
}

void Release(std::vector<int>* taken)
{
    for (int fd : *taken)
        close(fd);
    taken->clear();
}

// count consecutive ports, all held and all bindable for type on address; 0 when none found.
uint16_t PickHeldRange(int type, int count, const std::string& address)
{
    sockaddr_storage probe;
    socklen_t probeLen;
    if (count <= 0 || count > 1000 || !MakeAddress(address, 0, &probe, &probeLen))
        return 0;
    static const PickRange range = ReadPickRange();
    std::lock_guard<std::mutex> lock(gMutex);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        uint16_t first;
        if (range.first <= range.last && range.last - range.first + 1 >= count) {
            std::uniform_int_distribution<int> pick(range.first, range.last - count + 1);
            first = static_cast<uint16_t>(pick(Random()));
        } else {
            first = BindAndRead(type, address, 0);
            if (first == 0 || first + count - 1 > 65535)
                continue;
        }
        std::vector<int> taken;
        bool ok = true;
        for (int i = 0; i < count && ok; ++i) {
            const uint16_t p = static_cast<uint16_t>(first + i);
            ok = HoldPort(p, &taken) && BindAndRead(type, address, p) == p;
        }
        if (ok) {
            gHeld.insert(gHeld.end(), taken.begin(), taken.end());
            return first;
        }
        Release(&taken);
    }
    return 0;
}

}  // namespace

uint16_t PickFreePort(int type, const std::string& address)
{
    return PickHeldRange(type, 1, address);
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
    return PickHeldRange(type, count, address);
}

uint16_t PickFreePortPair(int type, const std::string& address)
{
    return PickFreePortRange(type, 2, address);
}

int ListenOnLoopback(uint16_t* port)
{
    *port = 0;
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
        listen(listener, 8) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
        if (listener >= 0)
            close(listener);
        return -1;
    }
    *port = ntohs(at.sin_port);
    return listener;
}
