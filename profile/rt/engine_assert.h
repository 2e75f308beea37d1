// Two tiers of internal checks.
// ENGINE_ASSERT(c): only a bug can break it; stops debug and test builds, gone in release.
// ENGINE_VERIFY(c) { fallback }: stays in release; debug stops, release runs the fallback and
// writes one line to stderr ("engine check failed: <check> at <file>:<line>; its fallback runs").
// Those lines are rate-limited for the whole process, not per check: at most one a second, the
// failures met in between counted and named in the next line. The line is written without a
// lock or an allocation, so a check may sit on an audio thread.
#pragma once

struct EngineClock;

void EngineVerifyFailed(const char* expr, const char* file, int line);

// The clock the release build's rate limit reads (default: steady_clock). For tests: set it
// before any check can fail, and keep clock's user alive while checks can fail.
void SetEngineVerifyClock(const EngineClock& clock);

#ifdef NDEBUG
#define ENGINE_ASSERT(c) ((void)0)
#else
#define ENGINE_ASSERT(c) ((c) ? (void)0 : EngineVerifyFailed(#c, __FILE__, __LINE__))
#endif

#define ENGINE_VERIFY(c) if (!(c) && (EngineVerifyFailed(#c, __FILE__, __LINE__), true))
