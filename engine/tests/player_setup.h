// What the player's tests, stress test and benchmark prepare alike: an engine configuration of
// channels at the two device rates, and a request for one file at fileRate.
#pragma once

#include "engine_config.h"
#include "player.h"

namespace playertest {

inline void SetConfig(EngineConfig* config, int channels, int inputRate, int outputRate)
{
    ClearEngineConfig(config);
    config->channels = channels;
    config->inputRate = inputRate;
    config->outputRate = outputRate;
}

inline PlayRequest OneFile(PlaylistItem* item, int channels, int fileRate)
{
    PlayRequest r;
    r.channels = channels;
    r.fileRate = fileRate;
    r.itemCount = 1;
    r.items = item;
    r.startItem = 0;
    return r;
}

}  // namespace playertest
