// Constant tables of the codec catalogue, defined in codec_catalogue_tables.cpp. Bitrate lists
// are in kbit/s and end with 0.
#pragma once

#include "codec_catalogue.h"

extern const CodecDescriptor kDefaultCatalogue[kCodecCount];
extern const ProtocolListEntry kDefaultProtocols[];

extern const int32_t kMp2Mono16k[];
extern const int32_t kMp2MonoHalfRate[];
extern const int32_t kMp2Mono32k[];
extern const int32_t kMp2MonoHigh[];
extern const int32_t kMp2Stereo48k[];
extern const int32_t kMp2Stereo[];
extern const int32_t kMp2StereoHalfRate[];
extern const int32_t kMp2More[];
extern const int32_t kAacHe[];
extern const int32_t kAacHeV2[];
extern const int32_t kTelephony[];
extern const int32_t kOpusSpeech[];
extern const int32_t kOpusMono[];
extern const int32_t kOpusStereo48k[];
extern const int32_t kOpusStereo[];
extern const int32_t kOpusMore[];
extern const int32_t kAacLcMono[];
extern const int32_t kAacLcStereo[];
extern const int32_t kAacLdMono[];
extern const int32_t kAacLdStereo[];
extern const int32_t kAacEldMono[];
extern const int32_t kAacEldStereo[];
extern const int32_t kAacEldV2[];
