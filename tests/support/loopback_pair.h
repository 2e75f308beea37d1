// Two engines wired back to back through a ScriptedNetwork: A's SendPacketCallback offers each
// datagram to the network, the network's "put" hands it to B with LiveLibRcvUDP and its "get"
// pulls one output block from B with LiveLibAudioOutputBuffer. Both engines read one ManualClock,
// so everything timed follows the script.
//
//   LoopbackPair pair;                    // RTP, L16, stereo, 48 kHz, 10 ms blocks
//   ASSERT_EQ(pair.Start(), 0) << pair.error;
//   pair.net.Run("PGPGLGPG", &err);       // the source hook feeds A tone until a datagram comes
//   pair.lastBlock, pair.rcvResults ...
//
// By default A encodes on the calling thread (its encode worker is stopped after each Start), so
// every datagram exists as soon as LiveLibAudioInputBuffer returns.
#pragma once

#include <cstdint>
#include <vector>

#include "engine.h"
#include "livelib.h"
#include "scripted_network.h"
#include "stationprofile.h"

struct LoopbackOptions {
    int32_t protocol = kProtocolRtp;
    int32_t codec = kCodecL16;
    int32_t bitrate = 0;  // the engine's default
    int32_t channels = 2;
    int32_t rate = 48000;         // network, input and output rate [Hz]
    int32_t blockMs = 10;         // one device block: a G step pulls this much from B
    uint32_t jitterBuffer = 100;  // profile value: low 16 extra [ms], high 16 dynamic range [ms]
    bool inlineEncode = true;     // stop A's encode worker so frames are encoded on the caller
    double toneHz = 1000.0;       // what the source hook feeds into A: channel c gets
    double toneStepHz = 0.0;      // toneHz + c x toneStepHz, so channel order shows
    uint8_t framesPerPacket = 0;  // the profile's value (0 and 1 mean one)
    double toneDbfs = -20.0;
};

class LoopbackPair {
public:
    explicit LoopbackPair(const LoopbackOptions& options = LoopbackOptions());
    ~LoopbackPair();  // LiveLibEnd on both
    LoopbackPair(const LoopbackPair&) = delete;
    LoopbackPair& operator=(const LoopbackPair&) = delete;

    // Creates both engines (first call only), installs the clock and starts both profiles.
    // Returns 0 or the first negative status; error says which step failed. May be called again
    // after changing the profiles to restart both.
    int Start();

    // Feeds count frames (interleaved, options.channels wide, int32 full scale 2^31) into A as
    // its capture device would, with sending on.
    void SendAudio(const int32_t* frames, int32_t count);
    // Feeds one encoder frame of the options' tone into A (the network's default source hook).
    void SendToneFrame();
    // Pulls one block (blockMs) from B into lastBlock and appends it to output.
    void GetBlock();
    // Delivers one datagram to B (what the network's put does); the result lands in rcvResults.
    int Deliver(const uint8_t* data, size_t length);

    int32_t BlockFrames() const { return options.rate * options.blockMs / 1000; }

    LoopbackOptions options;
    ManualClock clock;  // both engines read it; the network advances it by blockMs per G
    ScriptedNetwork net;
    EngineHandle a = nullptr;  // sender
    EngineHandle b = nullptr;  // receiver
    StationProfile profileA{};
    StationProfile profileB{};
    EngineConfig configA;
    EngineConfig configB;
    std::vector<int32_t> lastBlock;  // BlockFrames() x outputChannels samples of the last G
    std::vector<int32_t> output;     // every block pulled so far
    std::vector<int> rcvResults;     // LiveLibRcvUDP's result for each delivery
    std::string error;

    // Stops A's encode worker and marks its profile as encoded on the caller's thread, so every
    // frame fed to A is encoded (and its datagrams offered) before SendAudio returns. Start does
    // this when options.inlineEncode is set; call it again after LiveLibRestartAudio or
    // LiveLibReinitEncoder on A, which start the worker anew.
    void EncodeOnCallerThread();

private:
    double phase_[8] = {};
};
