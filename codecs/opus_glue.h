// Opus through libopus: one single-stream encoder and one decoder per owner, the engine's Opus
// mode bits mapped to libopus settings, and the conversion between the engine's 32-bit samples
// and libopus's 16-bit samples.
//
// Mode bits (OpusOpenEncoder):
//   bits 0-1   application: 0 RESTRICTED_LOWDELAY, 1 VOIP, 2 or 3 AUDIO
//   bit 2      discontinuous transmission
//   bits 3-9   expected packet loss [%] (libopus refuses above 100 and keeps its setting)
//   bit 10     constant bit rate (VBR off), as the SDP announces with cbr=1
//
// Threads: each state belongs to one stream and is used by one thread at a time. Allocation:
// only the open functions (libopus creates its coder there); encoding and decoding allocate
// nothing and take no lock.
#pragma once

#include <cstdint>

struct OpusEncoder;
struct OpusDecoder;

// 120 ms at 48 kHz (the longest Opus packet), two channels.
constexpr int32_t kOpusMaxFrames = 5760;
constexpr int32_t kOpusWorkSamples = 2 * kOpusMaxFrames;
// The largest packet opus_encode is asked for (RFC 6716: 1275 bytes of frame data and a TOC).
constexpr int32_t kOpusMaxPacketBytes = 1276;

struct OpusEncoderState {
    OpusEncoder* encoder = nullptr;  // none while closed
    int32_t rateHz = 0;
    int32_t channels = 0;
    int32_t refusedSetting = 0;  // the libopus error of a setting refused at open; 0 none
    int16_t work[kOpusWorkSamples] = {};
};

struct OpusDecoderState {
    OpusDecoder* decoder = nullptr;  // none while closed, or after an invalid first packet
    int32_t channels = 0;            // from the first packet's TOC byte
    int16_t work[kOpusWorkSamples] = {};
};

// Replaces the encoder with a new one for rateHz (8000, 12000, 16000, 24000 or 48000), channels
// (1 or 2) and the mode bits above; the settings go in the order bit rate [bit/s], DTX, expected
// loss, then VBR off for bit 10. Returns 0, or the negative libopus error of the create (the
// state then has no encoder). A setting libopus refuses is kept in refusedSetting, not failed.
int OpusOpenEncoder(
    OpusEncoderState* state, int32_t rateHz, int32_t bitrate, int32_t channels, int32_t mode);

// True when frames is the length of an Opus frame at rateHz (2.5 to 120 ms).
bool IsOpusFrameCount(int32_t rateHz, int32_t frames);

// Encodes frames x channels engine samples (each taken as its upper 16 bits, shifted without
// rounding) into out, at most min(capacity, 1276) bytes. Returns the packet length, 0 without an
// encoder, or a negative libopus error; a frame count that is no Opus frame length at the rate,
// does not fit the work array, or a channel count other than the encoder's copies nothing and
// gives OPUS_BAD_ARG (-1).
int32_t OpusEncodeFrame(OpusEncoderState* state,
                        const int32_t* in,
                        int32_t frames,
                        int32_t channels,
                        uint8_t* out,
                        int32_t capacity);

void OpusCloseEncoder(OpusEncoderState* state);

// Replaces the decoder with a 48 kHz one for the channel count of the packet's TOC byte.
// Returns that count (1 or 2), or a negative libopus error for an empty or invalid packet (no
// decoder then).
int32_t OpusOpenDecoder(OpusDecoderState* state, const uint8_t* packet, int32_t length);

// Decodes one packet (forward error correction off) and writes at most maxFrames frames of
// engine samples (16-bit x 65536, the decoder's channels interleaved) to out. Returns the frames
// written; 0 for a decoding error or without a decoder, out untouched. *decodedFrames (may be
// null) gets all the frames the packet held, so the caller can count what did not fit.
int32_t OpusDecodePacket(OpusDecoderState* state,
                         int32_t* out,
                         int32_t maxFrames,
                         int32_t length,
                         const uint8_t* packet,
                         int32_t* decodedFrames);

void OpusCloseDecoder(OpusDecoderState* state);
