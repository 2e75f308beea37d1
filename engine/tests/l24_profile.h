// The input path's test profile: L24 stereo over RTP at 48 kHz from a 48 kHz stereo device in
// 10 ms blocks, sent in 4 ms frames that the send path passes on bit for bit.
#pragma once

#include "engine.h"

inline void SetL24StereoProfile(EngineConfig* config,
                                void (*send)(const uint8_t*, int32_t, EngineConfig*),
                                void* user = nullptr)
{
    ClearEngineConfig(config);
    config->codec = kCodecL24;
    config->protocol = kProtocolRtp;
    config->channels = 2;
    config->networkRate = config->inputRate = config->outputRate = 48000;
    config->outputChannels = 2;
    config->blockMs = 10;
    config->sendPacket = send;
    config->sendPacketUser = user;
}
