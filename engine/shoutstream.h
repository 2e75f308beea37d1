// ShoutStream: Icecast and SHOUTcast source streams.
#pragma once

#include <cstdint>

#include "engine_config.h"

class ShoutStream {
public:
    explicit ShoutStream(EngineConfig* config);
    ~ShoutStream();
    ShoutStream(const ShoutStream&) = delete;
    ShoutStream& operator=(const ShoutStream&) = delete;

    int Connect();
    void Stop();

    EngineConfig* config;
    bool connected = false;
};
