// Every SIP datagram to and from one UDP port on loopback, as the kernel passed it, with the
// kernel's time of it: a packet socket on lo (root, as a capture takes) whose filter lets only
// UDP to or from that port through, read on a thread of its own. A test sees what a peer really
// sent and when, without the peer's logs.
//
//   LoopbackSipTap tap(baresip.sipPort);
//   ASSERT_TRUE(tap.ok()) << tap.error;
//   ... the call ...
//   for (const LoopbackSipTap::Message& m : tap.Messages()) ...
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackSipTap {
public:
    struct Message {
        int64_t atNs = 0;  // [ns] the kernel's time stamp (CLOCK_REALTIME): compare them only
        uint16_t fromPort = 0;
        uint16_t toPort = 0;
        std::string text;

        // "INVITE" for a request, "SIP/2.0" for a response; the method of the CSeq either way.
        std::string Method() const;
        std::string CSeqMethod() const;
        int Status() const;          // 0 for a request
        std::string Branch() const;  // of the first Via
        // "+1234 ms 5060->41000 SIP/2.0 200 OK (1 INVITE)", the time since zeroNs.
        std::string Describe(int64_t zeroNs) const;
    };

    explicit LoopbackSipTap(uint16_t port);
    ~LoopbackSipTap();
    LoopbackSipTap(const LoopbackSipTap&) = delete;
    LoopbackSipTap& operator=(const LoopbackSipTap&) = delete;

    bool ok() const { return fd_ >= 0; }
    // What came so far, in the order the kernel passed it.
    std::vector<Message> Messages() const;

    std::string error;  // why the socket could not be opened

private:
    void Run();

    int fd_ = -1;
    mutable std::mutex mutex_;
    std::vector<Message> messages_;  // guarded by mutex_
    std::atomic<bool> stop_{false};  // relaxed: only ends the reading loop
    std::thread thread_;             // last: starts once the other members are set
};
