// Player: plays a file or playlist into the call and the headphones.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine_config.h"

struct PlayRequest {
    int32_t fileChannels = 1;
    int32_t audioChannels = 1;
    int32_t fileRate = 44100;
    int32_t audioRate = 44100;
};

class Player {
public:
    Player();
    ~Player();  // releases its publisher
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    void InitPlay(const PlayRequest& request, EngineConfig* config);
    int PlayTimer(int32_t value);

    PlayRequest request;
    std::atomic<int32_t> playState{0};
    bool hasFile = false;
};
