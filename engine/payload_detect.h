// Detection of the received format: from the RTP payload type, the first payload bytes, or the
// SIP negotiation. Pure functions; the receiver calls them on the thread that decodes while its
// payload check is pending, then opens the matching decoder.
#pragma once

#include <cstdint>

#include "engine_config.h"

struct PayloadEntry;

struct PayloadFormat {
    int32_t codec = -1;        // CodecId; -1 = nothing detected
    int32_t channels = 0;      // 0 = the decoder reports it (Opus without a TOC byte)
    int32_t rateHz = 48000;    //
    int32_t bitrateKbps = 0;   //
    int32_t frameBytes = 0;    // Layer II under SIP: bytes per frame from the negotiated rate
    int32_t learnedType = -1;  // SIP: the received type to record as negotiated, else -1
};

// The negotiated receive format of a SIP call, as the detection needs it.
struct NegotiatedReceive {
    const PayloadEntry* payload = nullptr;  // the chosen receive format; null = none
    int32_t clearMode = 0;                  // option 19: the receiver follows the send format
    int32_t sendCodec = -1;                 // the send format (EngineConfig)
    int32_t sendChannels = 0;
    int32_t sendRateHz = 0;
    int32_t sendBitrate = 0;  // [bit/s]
};

// Detects the format of one packet. sip: the profile runs a SIP session (negotiated is then
// consulted for dynamic types). Returns true and fills *out when a rule fits; false leaves the
// check pending so that the next packet is examined.
bool DetectPayloadFormat(int32_t payloadType,
                         const uint8_t* payload,
                         int32_t length,
                         bool sip,
                         const NegotiatedReceive* negotiated,
                         PayloadFormat* out);

// The decoder format from the SIP negotiation, for a dynamic payload type.
bool PayloadFromSdp(int32_t receivedType, const NegotiatedReceive& negotiated, PayloadFormat* out);

// Header-only detectors, exposed for tests and for the Layer II and AAC decoders.
bool DetectAdts(const uint8_t* p, int32_t length, PayloadFormat* out);
bool DetectMpegLayer2(const uint8_t* p, int32_t length, PayloadFormat* out);
bool DetectUlccHeader(uint8_t header, PayloadFormat* out);

// Protocols whose receive fields in EngineConfig follow the detected format.
bool ReportsReceiveFormat(int32_t protocol);

// Bit 0 of decodeFlags ("audio is being decoded") after a payload of codec has decoded into
// frames, packetsDecoded counting it: at once, except AAC outside SIP, whose decoder needs more
// than half a second of packets (P / 2, P the packets per second) before its audio counts.
bool DecodeFlagDue(int32_t codec, bool sip, int32_t packetsDecoded, int32_t packetsPerSecond);

// The access units of an RFC 3640 (mpeg4-generic, AAC-hbr) payload: the AU-headers-length in
// bits (two bytes, so count = byte 1 / 16 for up to 15 headers), then one 16-bit header per unit
// whose top 13 bits are its size. Fills offsets and sizes of at most maxUnits units and returns
// their count when the sizes add up exactly to what follows the header section; 0 otherwise (the
// payload is then decoded whole).
int32_t SplitAccessUnits(
    const uint8_t* p, int32_t length, int32_t* offsets, int32_t* sizes, int32_t maxUnits);
