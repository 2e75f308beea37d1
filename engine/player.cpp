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
