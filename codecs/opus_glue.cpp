// Opus glue: libopus set-up, the 32-to-16-bit input and the 16-to-32-bit output.
// Threads and allocation: see opus_glue.h.
#include "opus_glue.h"

#include <opus/opus.h>

namespace {

// Looks only at the low two bits, so the DTX, loss and constant-rate bits can be set without
// changing the application: mode 0x405 gives 1, VOIP.
int ApplicationOf(int32_t mode)
{
    switch (mode & 3) {
    case 0: return OPUS_APPLICATION_RESTRICTED_LOWDELAY;
    case 1: return OPUS_APPLICATION_VOIP;
    default: return OPUS_APPLICATION_AUDIO;
    }
}

}  // namespace

int OpusOpenEncoder(
    OpusEncoderState* state, int32_t rateHz, int32_t bitrate, int32_t channels, int32_t mode)
{
    if (state == nullptr)
        return OPUS_BAD_ARG;
    // The old encoder goes before the new one is tried, so a failed create leaves the state closed
    // and OpusEncodeFrame then returns 0.
    OpusCloseEncoder(state);
    int error = OPUS_OK;
    OpusEncoder* encoder = opus_encoder_create(rateHz, channels, ApplicationOf(mode), &error);
    if (error != OPUS_OK || encoder == nullptr) {
        // A rate or channel count libopus refuses: no encoder, and the caller fails its set-up,
        // rather than a profile that starts and sends nothing.
        if (encoder != nullptr)
            opus_encoder_destroy(encoder);
        return error != OPUS_OK ? error : OPUS_ALLOC_FAIL;
    }
    state->encoder = encoder;
    state->rateHz = rateHz;
    state->channels = channels;
    state->refusedSetting = 0;
    // A braced list is evaluated left to right, which fixes the order of the calls, and a refusal
    // does not stop the later ones. Mode 0x40D, for example, asks for VOIP, DTX, 1 % loss (0x40D
    // >> 3 is 129, & 127 gives 1) and constant bit rate.
    const int settings[] = {
        opus_encoder_ctl(encoder, OPUS_SET_BITRATE(bitrate)),
        opus_encoder_ctl(encoder, OPUS_SET_DTX((mode >> 2) & 1)),
        opus_encoder_ctl(encoder, OPUS_SET_PACKET_LOSS_PERC((mode >> 3) & 127)),
        // Constant bit rate: the stream must be what the SDP's cbr=1 announces.
        (mode & 0x400) != 0 ? opus_encoder_ctl(encoder, OPUS_SET_VBR(0)) : OPUS_OK,
    };
    // The first refusal is the one kept; later ones do not overwrite it.
    for (int result : settings) {
        if (result != OPUS_OK && state->refusedSetting == 0)
            state->refusedSetting = result;
    }
    return 0;
}

bool IsOpusFrameCount(int32_t rateHz, int32_t frames)
{
    if (rateHz <= 0 || frames <= 0)
        return false;
    // In units of 2.5 ms: 1, 2, 4, 8 (2.5 to 20 ms), then 16, 24, 32, 40, 48 (40 to 120 ms).
    const int64_t scaled = static_cast<int64_t>(frames) * 400;
    // 960 frames at 48000 Hz give 384000 / 48000 = 8 units, 20 ms; 1000 frames leave a remainder
    // and are refused. The product is 64-bit because frames x 400 can exceed 32 bits.
    if (scaled % rateHz != 0)
        return false;
    // A whole number of units is not enough: 1440 frames at 48000 Hz make 12 units (30 ms), which
    // is no case here.
    switch (scaled / rateHz) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
    case 40:
    case 48: return true;
    default: return false;
    }
}

int32_t OpusEncodeFrame(OpusEncoderState* state,
                        const int32_t* in,
                        int32_t frames,
                        int32_t channels,
                        uint8_t* out,
                        int32_t capacity)
{
    if (state == nullptr || state->encoder == nullptr)
        return 0;
    // The order matters: channels must equal the open encoder's count before it is used as
    // divisor. Dividing the work size, rather than multiplying frames, keeps the bound free of
    // overflow; in stereo it is 5760 frames.
    if (in == nullptr || out == nullptr || capacity <= 0 || channels != state->channels ||
        !IsOpusFrameCount(state->rateHz, frames) || frames > kOpusWorkSamples / channels)
        return OPUS_BAD_ARG;
    const int32_t n = frames * channels;
    for (int32_t i = 0; i < n; ++i)
        state->work[i] = static_cast<int16_t>(in[i] >> 16);  // -1 stays -1
    const int32_t room = capacity < kOpusMaxPacketBytes ? capacity : kOpusMaxPacketBytes;
    return opus_encode(state->encoder, state->work, frames, out, room);
}

// Clearing the pointer makes a second close harmless. refusedSetting stays until the next
// successful open resets it.
void OpusCloseEncoder(OpusEncoderState* state)
{
    if (state == nullptr)
        return;
    if (state->encoder != nullptr)
        opus_encoder_destroy(state->encoder);
    state->encoder = nullptr;
    state->channels = 0;
    state->rateHz = 0;
}

int32_t OpusOpenDecoder(OpusDecoderState* state, const uint8_t* packet, int32_t length)
{
    if (state == nullptr)
        return OPUS_BAD_ARG;
    // Closing comes before the packet is checked, so an invalid packet also ends the previous
    // decoder.
    OpusCloseDecoder(state);
    if (packet == nullptr || length <= 0)
        return OPUS_INVALID_PACKET;
    // The packet's framing beyond the TOC byte must hold, so a damaged packet opens nothing.
    const unsigned char* frameData[48];
    // 48 entries suffice because a packet lasts at most 120 ms and its shortest frame 2.5 ms. Only
    // the returned count is used.
    opus_int16 frameSizes[48];
    const int frames = opus_packet_parse(packet, length, nullptr, frameData, frameSizes, nullptr);
    if (frames < 0)
        return frames;
    const int channels = opus_packet_get_nb_channels(packet);
    if (channels < 0)
        return channels;
    int error = OPUS_OK;
    // The output rate is fixed at 48 kHz, whatever the sender's input rate, and kOpusMaxFrames is
    // counted at that rate.
    OpusDecoder* decoder = opus_decoder_create(48000, channels, &error);
    if (error != OPUS_OK || decoder == nullptr) {
        if (decoder != nullptr)
            opus_decoder_destroy(decoder);
        return error != OPUS_OK ? error : OPUS_ALLOC_FAIL;
    }
    state->decoder = decoder;
    state->channels = channels;
    return channels;
}

int32_t OpusDecodePacket(OpusDecoderState* state,
                         int32_t* out,
                         int32_t maxFrames,
                         int32_t length,
                         const uint8_t* packet,
                         int32_t* decodedFrames)
{
    // Cleared before the checks, so every early return reports 0 frames.
    if (decodedFrames != nullptr)
        *decodedFrames = 0;
    if (state == nullptr || state->decoder == nullptr || out == nullptr || packet == nullptr ||
        length <= 0 || maxFrames <= 0)
        return 0;
    // Decodes into the work array with room for the longest packet, not maxFrames, since libopus
    // refuses a packet that does not fit the room it is given.
    const int frames = opus_decode(state->decoder, packet, length, state->work, kOpusMaxFrames, 0);
    if (frames <= 0)
        return 0;
    if (decodedFrames != nullptr)
        *decodedFrames = frames;
    // With maxFrames 480, a 960-frame packet returns 480 and reports 960; the rest is dropped, not
    // kept for the next call.
    const int32_t kept = frames < maxFrames ? frames : maxFrames;
    const int32_t n = kept * state->channels;
    // The shift is done unsigned because shifting a negative signed value left was undefined
    // before C++20; -1 becomes -65536.
    for (int32_t i = 0; i < n; ++i)
        out[i] =
            static_cast<int32_t>(static_cast<uint32_t>(static_cast<int32_t>(state->work[i])) << 16);
    return kept;
}

void OpusCloseDecoder(OpusDecoderState* state)
{
    if (state == nullptr)
        return;
    if (state->decoder != nullptr)
        opus_decoder_destroy(state->decoder);
    state->decoder = nullptr;
    state->channels = 0;
}
