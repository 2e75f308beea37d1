// Two tiers of internal checks.
// ENGINE_ASSERT(c): only a bug can break it; stops debug and test builds, gone in release.
// ENGINE_VERIFY(c) { fallback }: stays in release; debug stops, release runs the fallback.
#pragma once

void EngineVerifyFailed(const char* expr, const char* file, int line);

#ifdef NDEBUG
#define ENGINE_ASSERT(c) ((void)0)
#else
#define ENGINE_ASSERT(c) ((c) ? (void)0 : EngineVerifyFailed(#c, __FILE__, __LINE__))
#endif

#define ENGINE_VERIFY(c) if (!(c) && (EngineVerifyFailed(#c, __FILE__, __LINE__), true))
