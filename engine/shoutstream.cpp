// ShoutStream: object life.
#include "shoutstream.h"

#include "engine_trace.h"

ShoutStream::ShoutStream(EngineConfig* cfg) : config(cfg) {}

ShoutStream::~ShoutStream()
{
    Stop();
}

int ShoutStream::Connect()
{
    connected = true;
    return 0;
}

void ShoutStream::Stop()
{
    if (connected)
        EngineTrace(kTraceDebug, "stream: stopped");
    connected = false;
}
