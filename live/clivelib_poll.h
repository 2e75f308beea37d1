// What CLiveLib's poll hands the live window: the level readout of one direction, and the engine
// readouts the meters and the statistics come from (one table, so that tests can hand in
// readouts the running engine would never give).
#pragma once

#include <cstdint>

#include "livelib.h"

constexpr int kReadoutChannels = 8;      // channels a readout carries
constexpr int32_t kReadoutSilence = 79;  // the meter index of silence (0 = full scale)

// One direction's levels as meter indices: v[kMeterLevels + c] the level of channel c,
// v[kMeterPeaks + c] its held peak (input peaks carry the overload mark 0x10000),
// v[kMeterChannelCount] the channel count (0..8; -1 without an engine).
struct MeterReadout {
    static constexpr int kMeterLevels = 0;
    static constexpr int kMeterPeaks = kReadoutChannels;
    static constexpr int kMeterChannelCount = 2 * kReadoutChannels;
    int32_t v[2 * kReadoutChannels + 1];
};

// The engine's readouts GetLevels and GetNetworkStats make. Each fills at most 8 values per
// array (the meters) or the whole record (the statistics).
struct ReadoutCalls {
    void (*getStatistics)(EngineHandle* handle, PeerStatus* peer, ReceiveStatistics* rx);
    void (*readInputMeters)(EngineHandle* handle,
                            int32_t* heldPeaks,
                            int32_t* levels,
                            int32_t reader);
    void (*readOutputMeters)(EngineHandle* handle, int32_t* heldPeaks, int32_t* levels);
};

const ReadoutCalls* RealReadoutCalls();
