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
    // Device threads: writes frames of play audio (channels interleaved) into buffer for reader 0
    // (local output) or 1 (send path). Leaves the buffer untouched when nothing plays.
    void Fetch(int32_t* buffer, int32_t frames, int32_t channels, int32_t reader);

    PlayRequest request;
    std::atomic<int32_t> playState{0};
    bool hasFile = false;
};
