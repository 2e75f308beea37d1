// libosip2's own trace output. The Debian build of libosip2 prints its errors to stdout unless
// told otherwise, one line for every malformed message a peer sends; here it is silent unless a
// context's SIPUA_OPT_OSIP_TRACE asks for it, and then it goes to stderr.
// Threads: libosip2 keeps one trace sink and one level table for the process, read unlocked by
// every thread that parses. The sink is installed once, by the first eXosip_malloc; a change of
// level writes the table, so it is made before eXosip_init (see sipua.h).
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "sipua_internal.h"

namespace sipua {

static std::mutex g_traceMutex;  // orders changes of libosip2's level table
static bool g_traceInstalled = false;

static void
TraceSink(const char* file, int line, osip_trace_level_t level, const char* format, va_list ap)
{
    char text[512];
    std::vsnprintf(text, sizeof(text), format, ap);
    size_t n = std::strlen(text);
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r'))
        text[--n] = '\0';
    const char* base = file != nullptr ? std::strrchr(file, '/') : nullptr;
    std::fprintf(stderr,
                 "sipua: libosip2 level %d %s:%d %s\n",
                 static_cast<int>(level),
                 base != nullptr ? base + 1 : (file != nullptr ? file : "?"),
                 line,
                 text);
}

void TraceInstall()
{
    std::lock_guard<std::mutex> g(g_traceMutex);
    if (g_traceInstalled)
        return;
    // Level OSIP_FATAL turns every level off; the sink replaces libosip2's stdout printer.
    osip_trace_initialize_func(OSIP_FATAL, TraceSink);
    g_traceInstalled = true;
}

int TraceSetLevel(int level)
{
    if (level < 0 || level > END_TRACE_LEVEL)
        return kSipuaBadParameter;
    TraceInstall();
    std::lock_guard<std::mutex> g(g_traceMutex);
    osip_trace_enable_until_level(static_cast<osip_trace_level_t>(level));
    return kSipuaOk;
}

}  // namespace sipua
