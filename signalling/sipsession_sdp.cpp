// SipSession SDP: the offer and answer writer, the readers of a peer's offer and answer, and the
// payload choice with its translation into the engine's send and receive formats.
// Threads: the thread that drives the engine (the GUI thread) only.
#include "engine_trace.h"
#include "sipsession.h"
#include "sipsession_internal.h"

int SipSession::BuildSdp(char* out, size_t size, bool offer)
{
    (void)offer;
    if (out != nullptr && size > 0)
        out[0] = '\0';
    return -1;
}

int SipSession::BuildSdpMedia(
    char* out, size_t size, int32_t sampleRate, int32_t codec, int32_t bitrate, int32_t channels)
{
    (void)out;
    (void)size;
    (void)sampleRate;
    (void)codec;
    (void)bitrate;
    (void)channels;
    return -1;
}

int SipSession::ReadOffer(const sdp_message_t* remote)
{
    (void)remote;
    return 400;
}

int SipSession::ReadAnswer(const sdp_message_t* remote)
{
    (void)remote;
    return 400;
}

int SipSession::ChoosePayload(bool assumeG722)
{
    (void)assumeG722;
    return -1;
}

int SipSession::FindPayload(int32_t type) const
{
    for (int i = 0; i < kMaxRemotePayloads && remotePayloads[i].type != -1; ++i)
        if (remotePayloads[i].type == type)
            return i;
    return -1;
}

void SipSession::SetSendCodecFromPayload() {}

void SipSession::FillNetInputWithCodec() {}
