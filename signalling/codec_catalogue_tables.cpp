// Constant rows of the codec catalogue, the protocol list and the fixed bitrate lists [kbit/s].
// Only the default variants are built: the application passes device types 0 and 31, and both
// select them.
#include "codec_catalogue_tables.h"

// clang-format off
const CodecDescriptor kDefaultCatalogue[kCodecCount] = {
    // channels                 sample rates [Hz]                                      keyword            display name
    /*  0 */ {{1, 2},           {16000, 24000, 32000, 44100, 48000},                   "MP2",             "MP2"},
    /*  1 */ {{0},              {44100, 48000},                                        "AAC-LDOLD",       "NI"},
    /*  2 */ {{0},              {44100, 48000},                                        "AAC",             "NI"},
    /*  3 */ {{1, 2},           {44100, 48000},                                        "AAC-HE",          "AAC-HE"},
    /*  4 */ {{2},              {44100, 48000},                                        "AAC-HEv2",        "AAC-HEv2"},
    /*  5 */ {{0},              {44100, 48000},                                        "HQ SBR",          "NI"},
    /*  6 */ {{0},              {44100, 48000},                                        "eAPTX",           "NI"},
    /*  7 */ {{1},              {48000},                                               "G711-A",          "G711-A"},
    /*  8 */ {{1},              {48000},                                               "G711-u",          "G711-u"},
    /*  9 */ {{1},              {48000},                                               "G722",            "G722"},
    /* 10 */ {{1, 2},           {44100, 48000},                                        "L16",             "Linear 16 bit"},
    /* 11 */ {{1, 2},           {44100, 48000, 88200, 96000, 176400, 192000},          "ULCC",            "ULCC"},
    /* 12 */ {{1, 2, 6, 8},     {44100, 48000, 88200, 96000, 176400, 192000},          "ULCC-24",         "ULCC-24"},
    /* 13 */ {{0},              {44100, 48000},                                        "AAC",             "NI"},
    /* 14 */ {{0},              {44100, 48000},                                        "AAC",             "NI"},
    /* 15 */ {{0},              {44100, 48000},                                        "AAC",             "NI"},
    /* 16 */ {{1},              {48000},                                               "ULCC-s",          "ULCC-s"},
    /* 17 */ {{0},              {48000},                                               "FLAC",            "NI"},
    /* 18 */ {{1},              {48000},                                               "Opus Low delay",  "Opus Low delay"},
    /* 19 */ {{1},              {48000},                                               "Opus Voice",      "Opus Voice"},
    /* 20 */ {{1, 2},           {48000},                                               "Opus Audio",      "Opus Audio"},
    /* 21 */ {{1, 2, 6, 8},     {44100, 48000, 88200, 96000, 176400, 192000},          "L24",             "Linear 24 bit"},
    /* 22 */ {{1, 2},           {44100, 48000},                                        "AAC-LC",          "AAC-LC"},
    /* 23 */ {{1, 2},           {44100, 48000},                                        "AAC-LD",          "AAC-LD"},
    /* 24 */ {{1, 2},           {44100, 48000},                                        "AAC-ELD",         "AAC-ELD"},
    /* 25 */ {{2},              {44100, 48000},                                        "AAC-ELDV2",       "AAC-ELDV2"},
    /* 26 */ {{0},              {0},                                                   "Follow caller",   "Follow caller"},
    /* 27 */ {{0},              {0},                                                   "No encoding",     "No encoding"},
};

const ProtocolListEntry kDefaultProtocols[] = {
    {32, "RTP"},
    {38, "SC-RTP"},
    {34, "SIP"},
    {40, "Audio/Video via RTP"},
    {41, "Audio/Video via SC-RTP"},
    {35, "RTP Multicast receiver"},
    {36, "RTP Multicast source"},
    {2,  "SHOUTcast"},
    {0,  "Icecast"},
    {-1, ""},
};

// Fixed bitrate lists [kbit/s], each ended by 0.
//
// Layer II: MPEG-1 (32000, 44100, 48000 Hz) has 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224,
// 256, 320, 384 kbit/s, mono up to 192 and stereo from 64; MPEG-2 at half rates (16000, 22050,
// 24000 Hz) has 8 to 160 kbit/s in every mode. 24 and 40 kbit/s exist only in MPEG-2, and the
// index for 192 kbit/s and above is forbidden there, so those lists stop where each version does.
const int32_t kMp2Mono16k[]       = {24, 32, 40, 48, 56, 64, 0};
const int32_t kMp2MonoHalfRate[]  = {24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 0};
const int32_t kMp2Mono32k[]       = {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 0};
const int32_t kMp2MonoHigh[]      = {48, 56, 64, 80, 96, 112, 128, 160, 192, 0};
const int32_t kMp2Stereo48k[]     = {112, 128, 160, 192, 224, 256, 320, 384, 0};
const int32_t kMp2Stereo[]        = {112, 128, 160, 192, 224, 256, 0};
const int32_t kMp2StereoHalfRate[] = {112, 128, 160, 0};
const int32_t kMp2More[]          = {112, 128, 160, 192, 0};
const int32_t kAacHe[]            = {12, 14, 16, 20, 24, 32, 40, 48, 56, 64, 0};
const int32_t kAacHeV2[]          = {18, 24, 32, 40, 48, 56, 64, 0};
const int32_t kTelephony[]        = {64, 0};
const int32_t kOpusSpeech[]       = {16, 24, 32, 40, 48, 56, 64, 0};
const int32_t kOpusMono[]         = {16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 0};
const int32_t kOpusStereo48k[]    = {64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0};
const int32_t kOpusStereo[]       = {64, 80, 96, 112, 128, 160, 192, 224, 256, 0};
const int32_t kOpusMore[]         = {64, 80, 96, 112, 128, 160, 192, 0};
const int32_t kAacLcMono[]        = {56, 64, 80, 96, 128, 160, 192, 256, 0};
const int32_t kAacLcStereo[]      = {96, 128, 192, 256, 320, 384, 0};
const int32_t kAacLdMono[]        = {50, 64, 80, 96, 128, 160, 192, 0};
const int32_t kAacLdStereo[]      = {76, 96, 128, 192, 256, 320, 384, 0};
const int32_t kAacEldMono[]       = {18, 24, 32, 40, 48, 56, 64, 0};
const int32_t kAacEldStereo[]     = {32, 40, 48, 56, 64, 80, 96, 128, 0};
const int32_t kAacEldV2[]         = {32, 40, 48, 56, 64, 80, 96, 128, 160, 192, 0};
// clang-format on
