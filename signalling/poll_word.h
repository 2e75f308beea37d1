// The word a SIP poll returns (SipSession::Poll, LiveLibPollState): one event of the session.
//
//   bits 31..16  the SIP status of the event's response as a signed 16-bit number; -1 (0xFFFF)
//                when the event carries no response
//   bits 15..0   the event type (sipua::EXOSIP_*); kPollNoEvent (0xFFFF) when there is none
//
// -1, every bit set, is thus a poll without an event. The session packs the word and the engine
// and the host unpack it with the two functions below only.
#pragma once

#include <cstdint>

constexpr int kPollNoEvent = 0xFFFF;

struct PollEvent {
    int status;  // the SIP status, -1 without a response
    int event;   // the event type, or kPollNoEvent
};

constexpr int32_t PackPollWord(int status, int event)
{
    return static_cast<int32_t>((static_cast<uint32_t>(status) << 16) |
                                (static_cast<uint32_t>(event) & 0xFFFFu));
}

constexpr PollEvent UnpackPollWord(int32_t word)
{
    const uint32_t bits = static_cast<uint32_t>(word);
    return {static_cast<int16_t>(static_cast<uint16_t>(bits >> 16)),
            static_cast<int>(bits & 0xFFFFu)};
}
