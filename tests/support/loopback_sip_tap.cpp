// Every SIP datagram to and from one UDP port on loopback (see loopback_sip_tap.h).
// Threads: the reading thread appends under mutex_; Messages copies under it.
#include "loopback_sip_tap.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <linux/filter.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "raw_sip_peer.h"

std::string LoopbackSipTap::Message::Method() const
{
    return rawsip::MethodOf(text);
}

std::string LoopbackSipTap::Message::CSeqMethod() const
{
    const std::string cseq = rawsip::HeaderOf(text, "CSeq");
    return cseq.substr(cseq.find(' ') + 1);
}

int LoopbackSipTap::Message::Status() const
{
    return rawsip::StatusOf(text);
}

std::string LoopbackSipTap::Message::Branch() const
{
    const std::string via = rawsip::HeaderOf(text, "Via");
    const size_t at = via.find("branch=");
    return at == std::string::npos ? std::string() : via.substr(at + 7, via.find(';', at) - at - 7);
}

std::string LoopbackSipTap::Message::Describe(int64_t zeroNs) const
{
    const long long ms = (atNs - zeroNs) / 1000000;
    return (ms >= 0 ? "+" : "") + std::to_string(ms) + " ms " + std::to_string(fromPort) + "->" +
           std::to_string(toPort) + " " + text.substr(0, text.find("\r\n")) + " (" +
           rawsip::HeaderOf(text, "CSeq") + ")";
}

LoopbackSipTap::LoopbackSipTap(uint16_t port)
{
    // Cooked packets (SOCK_DGRAM): the data starts at the IP header.
    const int fd = socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, htons(ETH_P_IP));
    if (fd < 0) {
        error =
            std::string("no packet socket (it takes root or CAP_NET_RAW): ") + std::strerror(errno);
        return;
    }
    // IPv4 UDP, not a later fragment, with the port as its source or its destination; the
    // kernel drops everything else, so other tests' loopback traffic fills no buffer here.
    sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_B | BPF_ABS, 9),  // protocol
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, IPPROTO_UDP, 0, 8),
        BPF_STMT(BPF_LD | BPF_H | BPF_ABS, 6),  // flags and fragment offset
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, 0x1fff, 6, 0),
        BPF_STMT(BPF_LDX | BPF_B | BPF_MSH, 0),  // X = IP header length
        BPF_STMT(BPF_LD | BPF_H | BPF_IND, 0),   // source port
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, port, 2, 0),
        BPF_STMT(BPF_LD | BPF_H | BPF_IND, 2),  // destination port
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, port, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, 0xffff),
        BPF_STMT(BPF_RET | BPF_K, 0),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof code / sizeof code[0]), code};
    const int on = 1;
    const int buf = 4 << 20;  // a burst waits here while the reading thread is not scheduled
    sockaddr_ll at{};
    at.sll_family = AF_PACKET;
    at.sll_protocol = htons(ETH_P_IP);
    at.sll_ifindex = static_cast<int>(if_nametoindex("lo"));
    if (setsockopt(fd, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program) != 0 ||
        setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) != 0 ||
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buf, sizeof buf) != 0 || at.sll_ifindex == 0 ||
        bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
        error = std::string("cannot set up the packet socket on lo: ") + std::strerror(errno);
        close(fd);
        return;
    }
    fd_ = fd;
    thread_ = std::thread([this] { Run(); });
}

LoopbackSipTap::~LoopbackSipTap()
{
    stop_.store(true, std::memory_order_relaxed);
    if (thread_.joinable())
        thread_.join();
    if (fd_ >= 0)
        close(fd_);
}

std::vector<LoopbackSipTap::Message> LoopbackSipTap::Messages() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
}

void LoopbackSipTap::Run()
{
    static constexpr size_t kIpHeaderMin = 20, kUdpHeader = 8;
    std::vector<char> data(65536);
    while (!stop_.load(std::memory_order_relaxed)) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        sockaddr_ll from{};
        char control[CMSG_SPACE(sizeof(timespec))];
        iovec io{data.data(), data.size()};
        msghdr m{};
        m.msg_name = &from;
        m.msg_namelen = sizeof from;
        m.msg_iov = &io;
        m.msg_iovlen = 1;
        m.msg_control = control;
        m.msg_controllen = sizeof control;
        const ssize_t n = recvmsg(fd_, &m, 0);
        // Loopback shows each datagram twice, going out and coming in: the incoming copy counts.
        if (n < ssize_t(kIpHeaderMin + kUdpHeader) || from.sll_pkttype == PACKET_OUTGOING)
            continue;
        const auto* ip = reinterpret_cast<const unsigned char*>(data.data());
        const size_t ipLength = (ip[0] & 0x0f) * 4u;
        if (size_t(n) < ipLength + kUdpHeader)
            continue;
        Message msg;
        for (cmsghdr* c = CMSG_FIRSTHDR(&m); c != nullptr; c = CMSG_NXTHDR(&m, c))
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
                timespec t;
                std::memcpy(&t, CMSG_DATA(c), sizeof t);
                msg.atNs = int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
            }
        const unsigned char* udp = ip + ipLength;
        msg.fromPort = uint16_t(udp[0] << 8 | udp[1]);
        msg.toPort = uint16_t(udp[2] << 8 | udp[3]);
        msg.text.assign(reinterpret_cast<const char*>(udp + kUdpHeader),
                        size_t(n) - ipLength - kUdpHeader);
        std::lock_guard<std::mutex> lock(mutex_);
        messages_.push_back(std::move(msg));
    }
}
