// The engine's diagnostic trace: a level and a printf-style text. The sink discards everything
// unless a sink is installed (tests install one to record what the engine did). Never called on
// the real-time threads.
#pragma once

enum TraceLevel { kTraceError = 0, kTraceWarning = 1, kTraceInfo = 2, kTraceDebug = 3 };

using EngineTraceSink = void (*)(void* user, int level, const char* text);

// Installs (or with null removes) the process-wide sink. Not thread-safe against a trace in
// progress: install before engines start and remove after they end.
void SetEngineTraceSink(EngineTraceSink sink, void* user);

void EngineTrace(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
