// A substitute engine facade that records every call CLiveLib makes, in order, and behaves like
// an engine that starts every profile. The handle holds a marker, never a real engine.
#pragma once

#include <string>
#include <vector>

#include "clivelib_poll.h"
#include "engine_calls.h"

extern std::vector<std::string> g_engineCalls;
const EngineCalls* RecordingEngineCalls();
// The meter and statistics readouts of that engine: silence, no peer and nothing received.
// They go with RecordingEngineCalls wherever something reads the meters (a LiveWindow's level
// meter every 30 ms): the real readouts would take the marker handle for an engine. Not
// recorded, as they are polled.
const ReadoutCalls* RecordingReadoutCalls();
// Only the setParam calls, as "id=value".
std::vector<std::string> RecordedParams();
