// Profiles XML (named SDP profiles and the SIP user agents that refer to them), the SDP profile
// reader and a phonebook server's filter list. All three are marker searches over the text, not
// XML parsers: only the entities "&lt;" and "&gt;" are known, attributes come in one fixed order,
// and comments are not recognised. Results are owned by the caller.
// Threads: no shared state; any thread, several at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "stationprofile.h"

// One named profile of a profiles XML document.
struct SdpProfile {
    char name[kProfileText];
    char attributes[1024];  // the "a=ebuacip" then "a=proaudio" lines, each followed by LF
    int32_t codec;          // CodecId
    int32_t bitrate;        // [bit/s]
    int32_t sampleRate;     // [Hz]
    int32_t channels;       //
    int32_t ptime;          // [ms]; 0 when the SDP has none
    int32_t opusCbr;        // 1 when the Opus parameters ask for constant bitrate
};

// Reads the format and the N/ACIP attribute lines of the SDP text sdp (NUL-terminated) into p;
// the name is kept. The format starts from the station defaults (codec 0, 64000 bit/s, 48000 Hz,
// 1 channel, ptime 0, opusCbr 0) and follows the first rtpmap, or without one the first format of
// the audio "m=" line: payload types 8, 9, 10, 11, 14, and dynamic "opus" and "L24".
// Returns 0, or -1 when the format is unknown or its rate or channel count is out of range.
int ReadSdpProfile(SdpProfile* p, const char* sdp);

// Reads a profiles XML text of length bytes (ending early at a NUL) and appends one SIP station
// per user agent with a usable profile to *out, at most 4096. Each station starts from the
// reader defaults with protocol 34, codec 0, 64000 bit/s and user "Default user", and takes the
// format and the attribute lines of the first profile it refers to that was read.
// Returns the number of stations appended.
int ParseProfilesXml(const char* text,
                     size_t length,
                     int32_t locked,
                     std::vector<StationProfile>* out);

// As ParseProfilesXml, into an emptied *out. Returns the number of stations.
int ImportProfilesXml(const char* text,
                      size_t length,
                      std::vector<StationProfile>* out,
                      int32_t locked);

// One filter of a phonebook server's filter list.
struct PhonebookFilter {
    std::string name;
    std::vector<std::string> options;
};

// Reads a filter list text of length bytes (ending early at a NUL) into an emptied *out; the text
// is not changed. Returns the number of filters.
int ParseFilterList(const char* text, size_t length, std::vector<PhonebookFilter>* out);
