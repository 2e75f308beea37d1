/*
 * Fills the engine call table with the LiveLib functions and hands every caller the same constant
 * instance.
 */
#include "engine_calls.h"

const EngineCalls* RealEngineCalls()
{
    // Entries bind by position, so their order must match the members of EngineCalls; swapping two
    // of the same signature, such as LiveLibRestartAudio and LiveLibResetReceive, would still
    // compile.
    static const EngineCalls calls = {
        LiveLibStart,          LiveLibEnd,
        LiveLibNewProfile,     LiveLibSetParam,
        LiveLibSetMonitorGain, LiveLibSetHeadphoneGains,
        LiveLibSetPlayerGains, LiveLibSetInputGains,
        LiveLibSetFilter,      LiveLibRestartAudio,
        LiveLibResetReceive,   LiveLibReinitEncoder,
        LiveLibSetPresence,    LiveLibSetSubscriptions,
        LiveLibTakeDecodeLog,  LiveLibStreamFailure,
        LiveLibInitPlay,       LiveLibSetPlayState,
        LiveLibGetPlayInfo,    LiveLibPlayTimer,
        LiveLibFramesDropped,  LiveLibSendDelayMs,
        LiveLibInputStarting,
    };
    return &calls;
}
