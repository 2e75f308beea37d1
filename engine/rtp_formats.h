// RTP formats the engine sends (and the receiver reads): the RFC 3550 fixed header, the system's
// own header extensions with a two-letter profile field, the payload headers of the codecs
// (ULCC family byte, Opus byte, RFC 2250 MPEG audio header, RFC 3640 AU headers), and the
// 40-byte control records and 56-byte stop datagrams that partner codecs in compatibility mode
// expect. Multi-byte fields are big-endian unless a comment says otherwise.
// Plain functions over caller-owned bytes: no allocation, no state, any thread.
#pragma once

#include <cstdint>

// ---- limits of one datagram

constexpr int32_t kRtpHeaderBytes = 12;
constexpr int32_t kMaxDatagramBytes = 2012;   // a whole datagram: header, extension, payload
constexpr int32_t kPacketBufferBytes = 2016;  // the packet buffer and each redundancy slot
constexpr int32_t kMaxAggregateBytes = 3000;  // aggregated payload of one packet
constexpr int32_t kMaxRedundancySlots = 250;  // stored packets for the delayed second copy

// The largest header extension any packet carries: the 40-byte compatibility record (the "LN"
// name needs at most 4 + 32 bytes), plus the largest payload header (RFC 2250, 4 bytes).
// Aggregation keeps every datagram within kMaxDatagramBytes with this worst case.
constexpr int32_t kMaxPacketOverheadBytes = kRtpHeaderBytes + 40 + 4;

// ---- fixed header

constexpr uint8_t kRtpVersion2 = 0x80;
constexpr uint8_t kRtpExtensionBit = 0x10;
constexpr uint8_t kRtpMarkerBit = 0x80;

inline void PutBe16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

inline void PutBe32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

inline void PutLe16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

inline void PutLe32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// Bytes 0-11. The SSRC is four bytes already in the order they are sent.
inline void WriteRtpHeader(uint8_t* p,
                           bool extension,
                           bool marker,
                           uint8_t payloadType,
                           uint16_t sequence,
                           uint32_t timestamp,
                           const uint8_t ssrc[4])
{
    p[0] = static_cast<uint8_t>(kRtpVersion2 | (extension ? kRtpExtensionBit : 0));
    p[1] = static_cast<uint8_t>((marker ? kRtpMarkerBit : 0) | (payloadType & 0x7F));
    PutBe16(p + 2, sequence);
    PutBe32(p + 4, timestamp);
    for (int i = 0; i < 4; ++i)
        p[8 + i] = ssrc[i];
}

// ---- header extensions: 2 bytes profile, 2 bytes length in 32-bit words, then the words

constexpr uint16_t RtpExtensionProfile(char a, char b)
{
    return static_cast<uint16_t>((static_cast<uint8_t>(a) << 8) | static_cast<uint8_t>(b));
}

enum RtpHeaderExtension : uint16_t {
    kExtStreamToken = RtpExtensionProfile('L', 'K'),  // scrambled stream token
    kExtStationName = RtpExtensionProfile('L', 'N'),  // station name, at most 32 bytes
    kExtLpFlag = RtpExtensionProfile('L', 'P'),       // byte 0: encoder option 21 set
    kExtSendFlags = RtpExtensionProfile('L', 'F'),    // sendFlags, little-endian
    kExtStatistics = RtpExtensionProfile('L', 'S'),   // missing count, jitter [per mille]
    kExtLr = RtpExtensionProfile('L', 'R'),           // receive only: last byte of word 1
    kExtRx = RtpExtensionProfile('R', 'X'),           // receive only: "LS" values in word 2
    kExtCompatRecord = 0x0045,                        // compatibility control record
};

constexpr int32_t kStationNameMaxBytes = 32;
constexpr int32_t kStreamTokenBytes = 12;  // SSRC, timestamp + constant, second key word
// Added to the RTP timestamp in the stream token ("LK"): the system's own value.
constexpr uint32_t kStreamTokenConstant = 0x4F52564Bu;  // "ORVK"
constexpr int32_t kJitterPerMilleMax = 1000;

inline void WriteExtensionHeader(uint8_t* p, uint16_t profile, uint16_t words)
{
    PutBe16(p, profile);
    PutBe16(p + 2, words);
}

// ---- payload headers

// Payload type 22 (ULCC family, also L24 outside SIP): one byte. Bits 0-2 channels - 1 (2 for
// ULCC-s), bits 3-5 the network rate code, bit 6 ULCC-24, bit 7 L24.
enum UlccPayloadHeaderBits : uint8_t {
    kUlccHeader24Bit = 0x40,
    kUlccHeaderL24 = 0x80,
};

inline uint8_t UlccRateCode(int32_t rateHz)
{
    switch (rateHz) {
    case 44100: return 0;
    case 88200: return 2;
    case 96000: return 3;
    case 176400: return 4;
    case 192000: return 5;
    case 384000: return 6;
    default: return 1;
    }
}

// codecKind: 0 ULCC, 1 ULCC-24, 2 ULCC-s, 3 L24.
inline uint8_t UlccPayloadHeader(int32_t codecKind, int32_t channels, int32_t rateHz)
{
    const uint32_t ch = codecKind == 2 ? 2u : static_cast<uint32_t>(channels - 1) & 7u;
    uint32_t b = ch | (static_cast<uint32_t>(UlccRateCode(rateHz)) << 3);
    if (codecKind == 1)
        b |= kUlccHeader24Bit;
    if (codecKind == 3)
        b |= kUlccHeaderL24;
    return static_cast<uint8_t>(b);
}

// Payload type 21 (Opus): one byte, the bit rate / 4000 (saturated to a byte).
inline uint8_t OpusPayloadHeader(int32_t bitrate)
{
    const int32_t v = bitrate > 0 ? bitrate / 4000 : 0;
    return static_cast<uint8_t>(v > 255 ? 255 : v);
}

// Payload type 14 (RFC 2250 MPEG audio): 16 bits MBZ and a 16-bit fragment offset, all zero.
constexpr int32_t kRfc2250HeaderBytes = 4;

// RFC 3640 (mpeg4-generic, AAC-hbr): a 16-bit AU-headers-length in bits, then one 16-bit AU
// header per access unit: 13-bit AU size, 3-bit AU index (0; index-delta 0 for the later ones).
constexpr int32_t kAuHeaderSectionBytes = 4;  // one access unit
constexpr int32_t kMaxAuPerPacket = 15;       // the length byte holds count x 16

inline uint16_t AuHeader(int32_t auBytes)
{
    return static_cast<uint16_t>((static_cast<uint32_t>(auBytes) & 0x1FFFu) << 3);
}

// The single-AU section in front of one access unit: 0x00 0x10 and its AU header.
inline void WriteAuHeaderSection(uint8_t* p, int32_t auBytes)
{
    p[0] = 0x00;
    p[1] = 0x10;
    PutBe16(p + 2, AuHeader(auBytes));
}

// ---- compatibility control records and stop datagrams

constexpr int32_t kCompatRecordBytes = 40;  // extension header (0x0045, 9 words) + 36 bytes
constexpr int32_t kCompatStopBytes = 56;    // RTP header + record (codec 0xFFFF) + 4 zero bytes

// Fills the two 40-byte records. The first describes the compatibility codec and bit rate, the
// second the codec and bit rate this engine sends; codec codes and flags are what the partner
// codecs read.
void BuildCompatRecords(uint8_t first[kCompatRecordBytes],
                        uint8_t second[kCompatRecordBytes],
                        int32_t compCodec,
                        int32_t compBitrate,
                        int32_t codec,
                        int32_t bitrate,
                        int32_t channels);

// One 56-byte stop datagram from a record: header 0x90 0x0E (version 2, extension, payload type
// 14), the sequence number, timestamp and SSRC, the record with its codec code set to 0xFFFF,
// then four zero bytes.
void BuildCompatStop(uint8_t out[kCompatStopBytes],
                     const uint8_t record[kCompatRecordBytes],
                     uint16_t sequence,
                     uint32_t timestamp,
                     const uint8_t ssrc[4]);
