// The engine facade calls CLiveLib makes around the engine's lifecycle, settings and gains, as
// one table of function pointers. The table defaults to the real facade (livelib.h); a test may
// hand CLiveLib a recording table to check the order of the calls.
#pragma once

#include "livelib.h"

struct EngineCalls {
    EngineHandle* (*start)(EngineHandle* handle);
    void (*end)(EngineHandle* handle);
    int32_t (*newProfile)(EngineHandle* handle, EngineConfig* config);
    void (*setParam)(EngineHandle* handle, int32_t id, int32_t value);
    int32_t (*setMonitorGain)(EngineHandle* handle, double db);
    void (*setHeadphoneGains)(EngineHandle* handle, double leftDb, double rightDb);
    void (*setPlayerGains)(EngineHandle* handle, double oneDb, double twoDb, int32_t mode);
    void (*setInputGains)(EngineHandle* handle, double oneDb, double twoDb);
    void (*setFilter)(
        EngineHandle* handle, FilterSettings settings, double oneDb, double twoDb, int32_t xtalk);
    void (*restartAudio)(EngineHandle* handle);
    void (*resetReceive)(EngineHandle* handle);
    void (*reinitEncoder)(EngineHandle* handle);
    void (*setPresence)(EngineHandle* handle, int32_t ownState);
    void (*setSubscriptions)(EngineHandle* handle, const char* const* names);
    // The decoder's failure log, drained by the poll (LiveLibTakeDecodeLog).
    int32_t (*takeDecodeLog)(EngineHandle* handle, char* line, int32_t bytes);
    // The code of a source stream that failed while on air (LiveLibStreamFailure); may be null.
    int32_t (*streamFailure)(EngineHandle* handle);
    // File playback (LiveLibInitPlay, LiveLibSetPlayState, LiveLibGetPlayInfo,
    // LiveLibPlayTimer). Null in a table: nothing plays.
    void (*initPlay)(EngineHandle* handle, const PlayRequest* request);
    void (*setPlayState)(EngineHandle* handle, int32_t value);
    Player* (*getPlayInfo)(EngineHandle* handle);
    int32_t (*playTimer)(EngineHandle* handle, int32_t value);
    // Frames dropped before sending since the engine was made: the encode queue full, the frames
    // too late, or audio the source lost (a gap the timestamps skip) (LiveLibFramesDropped); may
    // be null.
    uint32_t (*framesDropped)(EngineHandle* handle);
    // [ms] how long after its audio came the frame sent last went out (LiveLibSendDelayMs);
    // may be null.
    int32_t (*sendDelayMs)(EngineHandle* handle);
    // The input device is about to start (LiveLibInputStarting); may be null.
    void (*inputStarting)(EngineHandle* handle);
};

// The table of the real facade functions.
const EngineCalls* RealEngineCalls();
