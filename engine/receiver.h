// Receiver: received RTP datagrams, the packet ring, latency control and decoding.
// Threads: RcvUDP runs on the datagram worker; SetState on the audio threads and the datagram
// worker; SetOption and ResetAll on the GUI thread while the gate is closed.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine_config.h"
#include "rt/engine_clock.h"

class SipSession;

class Receiver {
public:
    Receiver(EngineConfig* config, const EngineClock& clock);
    ~Receiver();  // closes the decoder
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    // Datagram worker. Result codes: 0 stored; see the receiver's own status list.
    int RcvUDP(const uint8_t* data, int32_t length);

    // Receiver options 14 (source lock) and 16 (jitter window).
    void SetOption(int32_t id, int32_t value);
    void SetNoReceiveTime(int32_t seconds) { noReceiveTime = seconds; }
    void SetSipSession(SipSession* s) { sipSession = s; }

    // Sets the ReceiverState with its timed rules:
    // 1. setting 1 while the state is 4 changes nothing;
    // 2. while a timed state (2, 3, 6) runs, 0 is ignored until 500 ticks after it was last set;
    // 3. 2 set again while 2 runs becomes 6 once 2 has been set continuously for more than
    //    500 ticks, measured from the second setting;
    // 4. 2, 3 and 6 (re)start the timed-state clock; any other value ends it.
    // Lock-free: a compare-exchange loop on config->state, so no concurrent update is lost.
    void SetState(uint32_t value);

    // Receiver clock: ticks of 1024 x 100 ns / 10 (1.024 ms) since the receiver started.
    int64_t Ticks() const;

    void ResetAll();
    void GetStatistics(ReceiveStatistics* rx) const;
    void GetPeerStatus(PeerStatus* peer) const;

    EngineConfig* config;
    EngineClock clock;
    SipSession* sipSession = nullptr;
    int32_t noReceiveTime = 0;  // [s]
    int32_t sourceLock = 0;     // option 14
    int32_t jitterWindow = 0;   // option 16
    std::atomic<int32_t> decodeAheadPending{0};

private:
    int64_t startTime100ns_;
    std::atomic<int64_t> timedSince_{-1};   // [ticks] a timed state was last set; -1 none
    std::atomic<int64_t> twoRunSince_{-1};  // [ticks] of the second consecutive setting of 2
};

// Ticks of the receiver clock: 100 ns units / 10240.
constexpr int64_t kReceiverTick100ns = 10240;
constexpr int64_t kTimedStateTicks = 500;
