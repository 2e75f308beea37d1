// Station profile: the one record that describes a station to call or stream to, and the
// identifiers every subsystem shares (ProtocolId, CodecId).
// Plain fixed-size record without pointers; copied by value, passed by pointer elsewhere.
// Phonebook files depend on the exact array widths (256, 32 and 64 bytes).
#pragma once

#include <cstddef>
#include <cstdint>

enum ProtocolId : int32_t {
    kProtocolIcecast = 0,
    kProtocolShoutcast = 2,
    kProtocolFirstRtp = 32,  // every id below this is a streaming source
    kProtocolRtp = 32,
    kProtocolUdp = 33,
    kProtocolSip = 34,
    kProtocolMulticastReceiver = 35,
    kProtocolMulticastSource = 36,
    kProtocolOrva = 37,
    kProtocolScRtp = 38,
    kProtocolAvSip = 39,
    kProtocolAvRtp = 40,
    kProtocolAvScRtp = 41,
    kProtocolSrtSend = 42,
    kProtocolSrtReceive = 43,
};

enum CodecId : int32_t {
    kCodecMp2 = 0,
    kCodecAacHe = 3,
    kCodecAacHeV2 = 4,
    kCodecG711A = 7,
    kCodecG711U = 8,
    kCodecG722 = 9,
    kCodecL16 = 10,
    kCodecUlcc = 11,
    kCodecUlcc24 = 12,
    kCodecUlccS = 16,
    kCodecOpusLowDelay = 18,
    kCodecOpusVoice = 19,
    kCodecOpusAudio = 20,
    kCodecL24 = 21,
    kCodecAacLc = 22,
    kCodecAacLd = 23,
    kCodecAacEld = 24,
    kCodecAacEldV2 = 25,
    kCodecFollowCaller = 26,
    kCodecNone = 27,
    kCodecUnknown = 255,  // "no known codec" in a stored profile
};

inline bool IsStreamingProtocol(int32_t protocol)
{
    return protocol < kProtocolFirstRtp;
}
inline bool IsSipProtocol(int32_t protocol)
{
    return protocol == kProtocolSip || protocol == kProtocolAvSip;
}
// Plain RTP to a fixed address, without signalling: unicast, multicast, and their sister forms.
inline bool IsRtpFamilyProtocol(int32_t protocol)
{
    return protocol == kProtocolRtp || protocol == kProtocolMulticastReceiver ||
           protocol == kProtocolMulticastSource || protocol == kProtocolScRtp ||
           protocol == kProtocolAvRtp || protocol == kProtocolAvScRtp;
}

// Text widths of the record.
constexpr size_t kProfileText = 256;
constexpr size_t kProfileShortText = 32;
constexpr size_t kProfileCodeText = 64;

struct StationProfile {
    char group[kProfileText];     // phonebook or group; empty = the phonebook named after the file
    char name[kProfileText];      // the key by which phonebooks find, replace and select stations
    char server[kProfileText];    // host or address with optional ":port"; for SIP user@host
    char user[kProfileText];      // "Default user" selects the account of the settings
    char password[kProfileText];  //
    char mount[kProfileText];     // streaming mount point
    char description[kProfileText];
    char streamTitle[kProfileText];  // default "Orvacast"
    char sdpAttributes
        [kProfileText];  // "a=ebuacip..." / "a=proaudio..." lines, each ended by a line break
    char secureSeed[kProfileText];
    int32_t protocol;               // ProtocolId
    uint8_t globalRtpUdp;           // 1 = use the global RTP/UDP settings
    uint8_t flow;                   // reserved
    uint8_t sendPassword;           //
    uint8_t filterOnPassword;       //
    uint32_t jitterBuffer;          // low 16: extra jitter buffer [ms]; high 16: dynamic range [ms]
    int32_t bitrate;                // [bit/s]
    uint8_t compMode;               // 0 none, 1 Mayah, 2 Prodys, 3 Comrex
    uint8_t compCodec;              // 0 MP2, 2 AAC-LC, 3 other (AAC-HE)
    int32_t compBitrate;            // [bit/s]
    uint8_t codec;                  // CodecId; 255 = no known codec
    uint8_t channels;               // 1 to 8
    int32_t sampleRate;             // [Hz]
    uint8_t reqCodec;               // CodecId requested from the peer; 255 = none
    uint8_t reqChannels;            // 1 or 2
    int32_t reqBitrate;             // [bit/s]
    int32_t reqSampleRate;          // [Hz]
    char stunServer[kProfileText];  // host with optional ":port"; empty = no NAT discovery
    uint8_t answerMode;             // 0 force the own format; 255 follow the caller
    uint8_t qos;                    // 0x40 audio/video, 0x80 voice, 0x2E EF, 0 none
    uint8_t frames;                 // frames per RTP packet, 0 to 4
    int32_t locked;                 // 1 = may not be edited or removed
    int16_t videoHeight;            // [px]
    int16_t videoWidth;             // [px]
    int32_t videoBitrate;           // [kbit/s]
    int32_t videoFFInterval;        //
    int32_t videoFramerate;         //
    int32_t ptime;                  // [ms]; 0 = the codec's default
    uint8_t pushToTalk;             //
    uint8_t autoRecord;             //
    int32_t opusCbr;                // 1 = Opus in constant bit rate
    uint8_t streamCloning;          //
    uint8_t clearMode;              //
    char streamIcon[kProfileText];
    char recName[kProfileText];
    uint8_t hidden;                     //
    char startTime[kProfileShortText];  // ISO date-time text
    char duration[kProfileShortText];   //
    char hostCode[kProfileCodeText];    //
    uint8_t redial;                     //
};

// Stores src into dst[capacity] only when it fits with its terminator; a longer text (or a null
// src) is stored as the empty text, never cut. Returns 0 when stored, -1 when emptied.
int CopyBoundedString(char* dst, size_t capacity, const char* src);

template <size_t N> int CopyBoundedString(char (&dst)[N], const char* src)
{
    return CopyBoundedString(dst, N, src);
}

// Reads a fixed text array: the text itself when it holds a NUL within its width, else "" (a
// reader never runs past the array's end).
const char* BoundedText(const char* text, size_t capacity);

template <size_t N> const char* BoundedText(const char (&text)[N])
{
    return BoundedText(text, N);
}

// Sets every field to zero and then the defaults every profile reader starts from: jitter buffer
// 100 ms extra and 0 dynamic, reqCodec 255, sampleRate 48000, and the caller's locked value.
void ClearStationProfile(StationProfile* p, int32_t locked);
