// Player: object life.
#include "player.h"

#include "engine_trace.h"

Player::Player() = default;

Player::~Player()
{
    EngineTrace(kTraceDebug, "player: publisher released");
}

void Player::InitPlay(const PlayRequest& r, EngineConfig* config)
{
    (void)config;
    request = r;
}

int Player::PlayTimer(int32_t value)
{
    (void)value;
    return 0;
}

void Player::Fetch(int32_t* buffer, int32_t frames, int32_t channels, int32_t reader)
{
    // No file is read yet: nothing to deliver, and the buffer keeps what it holds.
    (void)buffer;
    (void)frames;
    (void)channels;
    (void)reader;
}
