// Codec catalogue and protocol lists: which codecs, channel counts, sample rates, bitrates and
// connection protocols the system offers. The station editor builds its choice lists from them,
// the profile readers translate codec names, the receiver computes bitrates of received formats,
// and the SIP session and the encoder pick a partner family from the device type.
// Threads: the tables are constant and every function may be called from any thread at once.
#pragma once

#include <cstdint>

#include "stationprofile.h"

// Selects a variant of the tables: a partner product the system may present itself as. The
// application passes 0 (profile readers, station editor) and 31 (protocol list, CSV export, the
// engine); every value selects the default tables here, since only those are built.
using DeviceType = int32_t;
constexpr DeviceType kDeviceTypeDefault = 0;
constexpr DeviceType kDeviceTypeApplication = 31;

constexpr int32_t kCodecCount = 28;  // CodecId 0 to 27

struct CodecDescriptor {
    // Channel counts offered, in order, ended by 0. Empty (first element 0): not offered;
    // first element -1: whatever the caller sends.
    int32_t channels[32];
    int32_t sampleRates[32];  // [Hz] offered, in order, ended by 0 (-1 as above)
    char keyword[16];         // name in profile CSV files and in lookups by name (any case)
    char displayName[32];     // name in choice lists; "NI" for codecs not implemented
};

struct ProtocolListEntry {
    int32_t protocol;  // ProtocolId; -1 ends a list
    char name[64];
};

// Bitrates [bit/s] ended by 0: at most 13 values and the terminator. Returned by value, so each
// caller keeps its own list whatever another thread asks at the same time.
struct CodecBitrates {
    static constexpr int kMaxValues = 13;
    int32_t values[kMaxValues + 1];
    int Count() const;  // values before the terminator
};

// The catalogue row of codecId (0 to 27) for the device type; null for any other id.
const CodecDescriptor* GetCodecDescriptor(int32_t codecId, DeviceType deviceType);

// True when codecId names a row whose channel list is not empty.
bool IsCodecOffered(int32_t codecId, DeviceType deviceType);

// Whether a station of protocol with codecId can be called with a format this program sends:
// its codec is offered (by the application's catalogue), or the station needs no format of its
// own: the multicast receiver sends nothing (its codec is 27, "No encoding"), and codec 26
// ("Follow caller") takes the format of the other side, under the call path's own rules. Any
// other entry, offered by no variant here or out of range, cannot be sent.
bool CanSendStationFormat(int32_t protocol, int32_t codecId);

// The first CodecId (0 to 27 in order) whose keyword equals text without regard to case,
// offered or not ("AAC" gives 2, which is not offered); -1 when none matches or text is null.
int32_t FindCodecByKeyword(const char* text, DeviceType deviceType);

// The first entry of the protocol list of the device type; the list ends with protocol -1.
const ProtocolListEntry* GetProtocolList(DeviceType deviceType);

// Partner family: 13, 14 give 4; 15, 16 give 1; 17, 18 give 2; 19, 20 give 3; 27, 28 give 5;
// every other value 0 (the system itself). Families 1 to 4 select a partner's SIP user agent.
int32_t PartnerFamily(DeviceType deviceType);

// The bitrates offered for codecId with channels (1 mono, 2 stereo, more) at rateHz. Linear PCM
// and the ULCC family give one computed value; codecs without bitrates (26, 27 and those not
// offered) give the single value -1.
CodecBitrates GetCodecBitrates(int32_t codecId, int32_t channels, int32_t rateHz);
