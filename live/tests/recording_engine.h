// A substitute engine facade that records every call CLiveLib makes, in order, and behaves like
// an engine that starts every profile. The handle holds a marker, never a real engine.
#pragma once

#include <string>
#include <vector>

#include "engine_calls.h"

extern std::vector<std::string> g_engineCalls;
const EngineCalls* RecordingEngineCalls();
// Only the setParam calls, as "id=value".
std::vector<std::string> RecordedParams();
