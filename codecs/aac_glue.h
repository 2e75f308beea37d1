// AAC in six profiles through fdk-aac: one encoder and one decoder per owner, the engine's
// profile numbers mapped to object types, channel modes and transports, and the conversion of
// the decoder's 16-bit output to the engine's 32-bit samples.
//
// Encoder profiles:
//   profile  codec       object type              transport (raw flag: TT_MP4_RAW)
//   0        AAC-LC      AOT_MP2_AAC_LC (129)     ADTS
//   1        AAC-LD      AOT_ER_AAC_LD (23)       LOAS
//   2        AAC-HE      AOT_SBR (5)              ADTS
//   3        AAC-HEv2    AOT_PS (29)              ADTS
//   4        AAC-ELD     AOT_ER_AAC_ELD (39)      LOAS
//   5        AAC-ELDv2   AOT_ER_AAC_ELD, MODE_212 LOAS
// Decoder transports: 0 ADTS, 1 LOAS, 2 raw access units with an AudioSpecificConfig.
//
// Threads: each state belongs to one stream and is used by one thread at a time. Allocation:
// only the open functions; encoding and decoding allocate nothing and take no lock.
#pragma once

#include <cstdint>

struct AACENCODER;
struct AAC_DECODER_INSTANCE;

constexpr int32_t kAacMaxConfigBytes = 64;
// Room the decoder gets for one frame, in 16-bit samples: 1024 or 2048 frames of up to two
// channels (a 5.1 frame does not fit and is refused as an error, never written past).
constexpr int32_t kAacFrameRoom = 4096;
// AacGetStreamInfo's flags.
constexpr int32_t kAacFlagPs = 0x8000;    // parametric stereo (AAC-HEv2)
constexpr int32_t kAacFlagMps = 0x40000;  // MPEG surround (AAC-ELDv2)

struct AacEncoderState {
    AACENCODER* encoder = nullptr;  // none while closed
    // Kept from aacEncInfo after the open.
    int32_t frameLength = 0;  // [samples per channel] of input per access unit
    int32_t inputChannels = 0;
    int32_t delayFrames = 0;  // codec delay [samples per channel]
    uint8_t config[kAacMaxConfigBytes] = {};
    int32_t configBytes = 0;
};

struct AacDecoderState {
    AAC_DECODER_INSTANCE* decoder = nullptr;  // none while closed
    const void* streamInfo = nullptr;         // fdk's CStreamInfo, valid while open
    int32_t lastError = 0;                    // the most recent non-zero decoder error
};

// Opens an encoder for rateHz, profile (0..5), channels (1..6), bitrate [bit/s], frameLength
// (0 the library's default, else the granule: 480 or 512 for LD and ELD) and raw (access units
// without ADTS or LOAS, for RFC 3640). Returns 0, or 1 on any failure (an unknown profile or
// channel count opens nothing).
int AacOpenEncoder(AacEncoderState* state,
                   int32_t rateHz,
                   int32_t profile,
                   int32_t channels,
                   int32_t bitrate,
                   int32_t frameLength,
                   bool raw);

// The AudioSpecificConfig of the open encoder: *out points at it; returns its length, 0 when
// the encoder information cannot be read.
int32_t AacGetConfig(AacEncoderState* state, const uint8_t** out);

// Encodes samples 16-bit interleaved samples (all channels) into out, at most the smaller of
// samples and capacity bytes. Returns the bytes of the access unit, 0 when the encoder holds the
// input for a later unit or on an error.
int32_t AacEncodeFrame(
    AacEncoderState* state, const int16_t* pcm, int32_t samples, uint8_t* out, int32_t capacity);

void AacCloseEncoder(AacEncoderState* state);

// Opens a decoder for transport (0 ADTS, 1 LOAS, 2 raw), replacing an open one. For raw, the
// AudioSpecificConfig as hexadecimal text: two characters per byte, a lone last character a byte
// of its own ("119" is 0x11 0x09), at most 32 bytes. Returns 0; 1 when the decoder does not open,
// the configuration is refused or the text holds a character that is not hexadecimal (nothing is
// opened then); a transport outside 0..2 is returned unchanged and nothing is opened.
int AacOpenDecoder(AacDecoderState* state, int32_t transport, const char* configText);

// Completes the open with the stream's first packet (or access unit): fdk-aac sets a stream up,
// and allocates for it, when it decodes the first frame of a configuration, so the open does
// that here and then empties the decoder again; the packet still decodes in its turn, and later
// frames of the same stream allocate nothing. Returns AacDecodeFrame's result for the packet.
int32_t AacPrimeDecoder(AacDecoderState* state, const uint8_t* data, int32_t length);

// Reads the hexadecimal configuration text into out (capacity bytes). Returns the bytes, or -1
// for a character that is not hexadecimal.
int32_t AacConfigFromText(const char* text, uint8_t* out, int32_t capacity);

// Decodes every frame the data completes into out, one after the other, as engine samples
// (16-bit x 65536, the stream's channels interleaved); capacity is out's size in samples and is
// never written past. mode: 0 normal, 1 clear the history first, 2 conceal one frame.
// Returns the frames per channel decoded; 0 when nothing was decoded (or without a decoder);
// -1 the data could not be filled in, -2 not enough bits for a frame, -3 any other error (among
// them a frame that does not fit the room left). *samples (may be null) gets the samples written,
// also when the result is negative: what was decoded before an error stays valid.
int32_t AacDecodeFrame(AacDecoderState* state,
                       int32_t* out,
                       int32_t capacity,
                       const uint8_t* data,
                       int32_t length,
                       int32_t mode,
                       int32_t* samples);

// The stream as the decoder sees it. Each output may be null. flags: kAacFlagMps for MPEG
// surround, else kAacFlagPs for parametric stereo, else 0. Returns the most recent non-zero
// decoder error; 0 without a decoder, the outputs then untouched.
int32_t AacGetStreamInfo(const AacDecoderState* state,
                         int32_t* channels,
                         int32_t* rateHz,
                         int32_t* objectType,
                         int32_t* flags,
                         int32_t* bitrate,
                         int32_t* frameSize);

void AacCloseDecoder(AacDecoderState* state);
