// A scripted STUN server for tests, and helpers that write STUN messages byte by byte.
#pragma once

#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "free_port.h"
#include "stun.h"

namespace stuntest {

// Builds STUN datagrams by hand and answers STUN requests over loopback UDP as a test scripts it.
// One thread polls four sockets, takes the test number from the request's id, looks up its Answer
// and sends the reply from the socket that the request's change flags select. Fill in tests,
// changedAddress and junk before Start, since the thread reads them without a lock; the counters,
// the stop flag and bindingPort are atomic.
constexpr uint32_t kLoopback = 0x7F000001;
constexpr uint32_t kLoopback2 = 0x7F000002;
constexpr uint32_t kTestNet = 0xC0000207;  // 192.0.2.7: never an address of this machine

inline std::vector<uint8_t> Header(uint16_t type, uint16_t length, const uint8_t id[12])
{
    std::vector<uint8_t> m = {uint8_t(type >> 8),
                              uint8_t(type),
                              uint8_t(length >> 8),
                              uint8_t(length),
                              0x21,
                              0x12,
                              0xA4,
                              0x42};
    m.insert(m.end(), id, id + 12);
    return m;
}

// A message of attributes (each type, value; padded here), with a correct length.
inline std::vector<uint8_t>
Message(uint16_t type,
        const uint8_t id[12],
        const std::vector<std::pair<uint16_t, std::vector<uint8_t>>>& attrs)
{
    std::vector<uint8_t> body;
    for (const auto& a : attrs) {
        body.push_back(uint8_t(a.first >> 8));
        body.push_back(uint8_t(a.first));
        // The length is taken before padding: a 3-byte value is written as length 3 and then gets
        // one zero byte. body is a multiple of 4 long when an attribute starts, so padding the
        // whole body pads just this value.
        body.push_back(uint8_t(a.second.size() >> 8));
        body.push_back(uint8_t(a.second.size()));
        body.insert(body.end(), a.second.begin(), a.second.end());
        while (body.size() % 4 != 0)
            body.push_back(0);
    }
    std::vector<uint8_t> m = Header(type, uint16_t(body.size()), id);
    m.insert(m.end(), body.begin(), body.end());
    return m;
}

inline std::vector<uint8_t> AddressValue(uint16_t port, uint32_t address, uint8_t family = 1)
{
    return {0,
            family,
            uint8_t(port >> 8),
            uint8_t(port),
            uint8_t(address >> 24),
            uint8_t(address >> 16),
            uint8_t(address >> 8),
            uint8_t(address)};
}

inline std::vector<uint8_t> XorAddressValue(uint16_t port, uint32_t address)
{
    // The port is XORed with the top 16 bits of the cookie: port 0x1234 becomes 0x3326, and
    // address 0x7F000001 becomes 0x5E12A443.
    return AddressValue(uint16_t(port ^ 0x2112), address ^ kStunMagicCookie);
}

// How the scripted server answers one test of the sequence.
struct Answer {
    bool answer = false;
    bool reflect = true;  // map to the request's real source, else to 192.0.2.7 (port below)
    uint16_t mappedPort = 0;
    bool xorOnly = false;
    bool error420 = false;
};

// A scripted STUN server: its primary socket 127.0.0.1:P, and three more on 127.0.0.2:P,
// 127.0.0.1:A and 127.0.0.2:A. It answers by the test number in the first id byte, and can send
// junk before each answer.
class ScriptedServer {
public:
    Answer tests[12];
    bool changedAddress = true;
    bool junk = false;
    // A test-1 request from this port is a binding test: it is mapped to 192.0.2.7 at the
    // port + 1000, whatever tests[1] says. 0: none.
    std::atomic<uint16_t> bindingPort{0};

    bool Start()
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            port_ = PickFreePort(SOCK_DGRAM, "127.0.0.1");
            alt_ = PickFreePort(SOCK_DGRAM, "127.0.0.1");
            if (port_ == 0 || alt_ == 0)
                return false;
            if (Open(0, kLoopback, port_) && Open(1, kLoopback2, port_) &&
                Open(2, kLoopback, alt_) && Open(3, kLoopback2, alt_)) {
                thread_ = std::thread([this] { Run(); });
                return true;
            }
            CloseAll();
        }
        return false;
    }
    ~ScriptedServer()
    {
        // The thread has to end before the sockets close, or it could poll a descriptor number
        // that is already reused. It notices stop_ after at most one idle 20 ms poll.
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        CloseAll();
    }
    StunAddress address() const { return {port_, kLoopback}; }
    int requests(int test) const { return seen_[test].load(); }
    // The source port of the latest test-1 request.
    uint16_t lastTest1Port() const { return lastTest1Port_.load(); }

private:
    int fds_[4] = {-1, -1, -1, -1};
    uint16_t port_ = 0;
    uint16_t alt_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> seen_[12] = {};
    std::atomic<uint16_t> lastTest1Port_{0};
    std::thread thread_;

    bool Open(int i, uint32_t address, uint16_t port)
    {
        fds_[i] = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(port);
        sa.sin_addr.s_addr = htonl(address);
        return fds_[i] >= 0 && bind(fds_[i], reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) == 0;
    }
    void CloseAll()
    {
        for (int& fd : fds_)
            if (fd >= 0) {
                close(fd);
                fd = -1;
            }
    }
    void SendFrom(int i, const std::vector<uint8_t>& m, const sockaddr_in& to)
    {
        sendto(fds_[i], m.data(), m.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    }
    void Run()
    {
        while (!stop_) {
            pollfd p[4];
            for (int i = 0; i < 4; ++i)
                p[i] = {fds_[i], POLLIN, 0};
            if (poll(p, 4, 20) <= 0)
                continue;
            for (int i = 0; i < 4; ++i) {
                if ((p[i].revents & POLLIN) == 0)
                    continue;
                uint8_t buf[2048];
                sockaddr_in from{};
                socklen_t len = sizeof(from);
                const ssize_t n = recvfrom(
                    fds_[i], buf, sizeof(buf), 0, reinterpret_cast<sockaddr*>(&from), &len);
                if (n < 20)
                    continue;
                // Byte 8 follows the type, the length and the cookie. Ids that begin with 12 or
                // more are neither counted nor answered.
                const int test = buf[8];
                if (test < 0 || test >= 12)
                    continue;
                ++seen_[test];
                if (test == 1)
                    lastTest1Port_ = ntohs(from.sin_port);
                const Answer& a = tests[test];
                if (!a.answer)
                    continue;
                uint8_t id[12];
                memcpy(id, buf + 8, 12);
                uint32_t change = 0;
                // CHANGE-REQUEST is recognised only as the first attribute: 20 header bytes, 4 of
                // attribute header and 4 of value make the 28, and the flags sit in the last one.
                if (n >= 28 && buf[20] == 0 && buf[21] == 3)
                    change = buf[27];
                const int source = (change & 4 ? 1 : 0) + (change & 2 ? 2 : 0);
                const int sendSocket = i == 1 ? 1 : source;
                if (junk)
                    SendJunk(sendSocket, from, id);
                if (a.error420) {
                    SendFrom(sendSocket,
                             Message(kStunBindingErrorResponse, id, {{0x0009, {0, 0, 4, 20, 'U'}}}),
                             from);
                    continue;
                }
                uint16_t mport = a.reflect ? ntohs(from.sin_port) : a.mappedPort;
                uint32_t maddr = a.reflect ? ntohl(from.sin_addr.s_addr) : kTestNet;
                if (test == 1 && bindingPort != 0 && ntohs(from.sin_port) == bindingPort) {
                    mport = uint16_t(bindingPort + 1000);
                    maddr = kTestNet;
                }
                std::vector<std::pair<uint16_t, std::vector<uint8_t>>> attrs;
                if (a.xorOnly)
                    attrs.push_back({0x0020, XorAddressValue(mport, maddr)});
                else
                    attrs.push_back({0x0001, AddressValue(mport, maddr)});
                if (changedAddress)
                    attrs.push_back({0x0005, AddressValue(alt_, kLoopback2)});
                attrs.push_back({0x8022, {'s', 'c', 'r'}});
                SendFrom(sendSocket, Message(kStunBindingResponse, id, attrs), from);
            }
        }
    }
    // Every kind of bad datagram, each of which the client drops.
    void SendJunk(int i, const sockaddr_in& to, const uint8_t id[12])
    {
        // A valid response of 20 + 4 + 8 = 32 bytes; the next three datagrams each spoil one thing
        // in it.
        const std::vector<uint8_t> good =
            Message(kStunBindingResponse, id, {{0x0001, AddressValue(1, kTestNet)}});
        SendFrom(i, std::vector<uint8_t>(good.begin(), good.begin() + 12), to);  // short
        std::vector<uint8_t> m = good;
        m.push_back(0);
        SendFrom(i, m, to);  // length disagrees
        m = good;
        // Byte 23 is the low length byte of the first attribute: it now claims 40 bytes where 8
        // follow, while the header length stays right.
        m[23] = 40;
        SendFrom(i, m, to);  // attribute past the end
        SendFrom(
            i, Message(kStunBindingResponse, id, {{0x8022, std::vector<uint8_t>(300, 'a')}}), to);
        // Type 0x0030 lies below 0x8000, the range a STUN client must understand, so the good
        // address after it must not be used.
        SendFrom(i,
                 Message(kStunBindingResponse,
                         id,
                         {{0x0030, {0, 0, 0, 0}}, {0x0001, AddressValue(1, kTestNet)}}),
                 to);
        SendFrom(i, std::vector<uint8_t>(65000, 0x41), to);  // large
        uint8_t other[12];
        memcpy(other, id, 12);
        // The first 11 id bytes still match, so comparing just the leading bytes would not catch
        // this one.
        other[11] ^= 0xFF;
        SendFrom(i,
                 Message(kStunBindingResponse, other, {{0x0001, AddressValue(1, kTestNet)}}),
                 to);  // wrong id
        SendFrom(i,
                 Message(kStunBindingRequest, id, {{0x0001, AddressValue(1, kTestNet)}}),
                 to);  // not a response
    }
};

}  // namespace stuntest
