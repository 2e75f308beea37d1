// A deterministic lossy network for tests. Datagrams are offered to it (from an engine's
// SendPacketCallback, or pushed by the test) and wait in a queue; a one-line script then decides
// what reaches the receiver and in which order, and when the receiver's output is pulled.
//
// Script letters (spaces ignored; a line starting with '#' is a comment):
//   P     put: deliver the next pending datagram
//   G     get: call the "get one output block" hook
//   L     lose the next pending datagram
//   O     deliver an old datagram again: the last one delivered; "O3" the third last
//   R     swap the next two pending datagrams (the next P delivers the second one first)
//   D     duplicate the next pending datagram (the next two P deliver it twice)
//   Wn    hold the next pending datagram back; it is delivered after n further steps
// A line "!expect <name> <n>" carries an expectation for the test to read (Expectations()).
//
// Each step may advance a ManualClock, so timed behaviour follows the script and not the host.
// Threads: Offer may be called from any thread (an engine's encode worker); everything else runs
// on the test's thread. The hooks are called without the network's lock held.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine_config.h"
#include "rt/engine_clock.h"

// One parsed step: the letter and its count (W's delay, O's age; 1 otherwise).
struct NetStep {
    char op;
    int count;
};

struct NetScript {
    std::vector<NetStep> steps;
    std::map<std::string, int64_t> expect;  // from "!expect <name> <n>" lines
};

// Parses a script text (one or more lines). Returns false and a message naming the line and
// column on a bad letter, a bad count or a bad "!expect" line; never throws.
bool ParseNetScript(const std::string& text, NetScript* script, std::string* error);
// Reads and parses a script file (tests/support/net/*.net).
bool LoadNetScriptFile(const std::string& path, NetScript* script, std::string* error);
// Directory of the checked-in scripts, for LoadNetScriptFile.
std::string NetScriptDir();

struct NetCounters {
    int64_t offered = 0;     // datagrams handed to the network
    int64_t delivered = 0;   // deliveries made, including duplicates, old and delayed ones
    int64_t lost = 0;        // L
    int64_t duplicated = 0;  // D
    int64_t swapped = 0;     // R that had two datagrams to swap
    int64_t delayed = 0;     // W
    int64_t old = 0;         // O that found a datagram to repeat
    int64_t gets = 0;        // G
    int64_t starved = 0;     // P, L, D, W or R found fewer datagrams than they needed
};

class ScriptedNetwork {
public:
    using DeliverHook = std::function<void(const uint8_t* data, size_t length)>;
    using GetHook = std::function<void()>;
    // Asked for one more datagram when a step finds the queue short; returns false when it has
    // none to give (e.g. the loopback pair feeds one frame of tone into the sender).
    using SourceHook = std::function<bool()>;

    ScriptedNetwork() = default;
    ScriptedNetwork(const ScriptedNetwork&) = delete;
    ScriptedNetwork& operator=(const ScriptedNetwork&) = delete;

    void SetDeliver(DeliverHook hook) { deliver_ = std::move(hook); }
    void SetGet(GetHook hook) { get_ = std::move(hook); }
    void SetSource(SourceHook hook) { source_ = std::move(hook); }
    // Every step advances clock by stepMs; G steps by getMs instead when getMs >= 0.
    void SetClock(ManualClock* clock, int64_t stepMs, int64_t getMs = -1);

    // Queues one datagram. Thread-safe.
    void Offer(const uint8_t* data, size_t length);
    // A SendPacketCallback: config->sendPacketUser must point at the ScriptedNetwork.
    static void SendPacket(const uint8_t* data, int32_t length, EngineConfig* config);

    // Parses and runs a script; false with a message on a parse error (nothing runs then).
    bool Run(const std::string& text, std::string* error);
    // Runs parsed steps; the script's expectations become Expectations().
    void Run(const NetScript& script);
    // One step, as the letter and count would appear in a script.
    void Step(char op, int count = 1);
    // Delivers every held (W) datagram now, oldest first.
    void FlushDelayed();

    const std::map<std::string, int64_t>& Expectations() const { return expect_; }
    NetCounters Counters() const;
    size_t Pending() const;  // offered, not yet delivered, lost or held
    size_t Held() const;     // held back by W
    void Clear();            // drops queued, held and history; counters stay

private:
    struct Held_ {
        std::vector<uint8_t> data;
        int remaining;
    };
    bool Fill(size_t n);  // makes the queue hold n datagrams if it can
    void DeliverOne(const std::vector<uint8_t>& d);
    void Tick(bool isGet);

    mutable std::mutex mutex_;  // guards queue_ and counters_.offered
    std::deque<std::vector<uint8_t>> queue_;
    std::deque<std::vector<uint8_t>> history_;  // last delivered first; bounded
    std::vector<Held_> held_;
    NetCounters counters_;
    std::map<std::string, int64_t> expect_;
    DeliverHook deliver_;
    GetHook get_;
    SourceHook source_;
    ManualClock* clock_ = nullptr;
    int64_t stepMs_ = 0;
    int64_t getMs_ = -1;
};
