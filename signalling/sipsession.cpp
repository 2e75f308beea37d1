// SipSession: object life and options.
#include "sipsession.h"

#include "engine_trace.h"

SipSession::SipSession(EngineConfig* cfg) : config(cfg) {}

SipSession::~SipSession()
{
    EngineTrace(kTraceDebug, "sipsession: closed");
}

void SipSession::SetOption(int32_t id, int32_t value)
{
    if (id >= 0 && id < kParamCount)
        options[id] = value;
}

int32_t SipSession::Option(int32_t id) const
{
    return (id >= 0 && id < kParamCount) ? options[id] : 0;
}

int SipSession::Register()
{
    return -1;
}

int SipSession::Connect()
{
    return -1;
}

void SipSession::ConnectOff() {}

int SipSession::Poll(char* text1, char* text2, char* text3)
{
    (void)text1;
    (void)text2;
    (void)text3;
    return -1;
}

int SipSession::AnswerCall(const char** address)
{
    if (address != nullptr)
        *address = remoteAddress;
    return -1;
}

void SipSession::DeclineCall() {}

void SipSession::TerminateCall() {}

void SipSession::SetSubscriptions(const char* const* names)
{
    (void)names;
}

void SipSession::SetPresence(PresenceState own)
{
    ownPresence = own;
    for (int i = 0; i < presenceCount; ++i)
        presenceList[i].publishMark = -1;
}

void SipSession::RebuildCallTarget() {}
