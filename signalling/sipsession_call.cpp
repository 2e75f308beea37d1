// SipSession calls: INVITE, answer, decline, hang-up and the event poll.
// Threads: the thread that drives the engine (the GUI thread) only.
#include "engine_trace.h"
#include "sipsession.h"
#include "sipsession_internal.h"
#include "sipua.h"

int SipSession::Connect()
{
    return -1;
}

int SipSession::Invite()
{
    return -1;
}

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
        *address = remoteMediaAddress;
    return -1;
}

void SipSession::DeclineCall() {}

void SipSession::TerminateCall() {}
