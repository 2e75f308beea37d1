// Codec catalogue lookups, the protocol list, partner families and the bitrate lists.
// Threads: constant tables only; any thread.
#include "codec_catalogue.h"

#include <cstdint>
#include <strings.h>

#include "codec_catalogue_tables.h"

int CodecBitrates::Count() const
{
    // The list ends at the first 0 or at kMaxValues. The failure marker -1 counts as an entry, so
    // a failed lookup has a count of 1, not 0.
    int n = 0;
    while (n < kMaxValues && values[n] != 0)
        ++n;
    return n;
}

const CodecDescriptor* GetCodecDescriptor(int32_t codecId, DeviceType deviceType)
{
    (void)deviceType;  // every device type selects the default catalogue
    if (codecId < 0 || codecId >= kCodecCount)
        return nullptr;
    // The id is the table index, so the order of the catalogue rows must match the codec ids. The
    // result points into the constant table and must not be freed.
    return &kDefaultCatalogue[codecId];
}

bool IsCodecOffered(int32_t codecId, DeviceType deviceType)
{
    const CodecDescriptor* d = GetCodecDescriptor(codecId, deviceType);
    // A first channel entry of 0 marks a codec that is in the catalogue but not offered; its
    // descriptor can still be fetched.
    return d != nullptr && d->channels[0] != 0;
}

bool CanSendStationFormat(int32_t protocol, int32_t codecId)
{
    // Both cases are accepted before the catalogue is consulted, so a multicast receiver passes
    // even with an unknown id.
    if (protocol == kProtocolMulticastReceiver || codecId == kCodecFollowCaller)
        return true;
    return IsCodecOffered(codecId, kDeviceTypeApplication);
}

int32_t FindCodecByKeyword(const char* text, DeviceType deviceType)
{
    if (text == nullptr)
        return -1;
    // Case is ignored and the lowest matching id wins. Codecs that are not offered match too, so
    // callers that care must also ask IsCodecOffered().
    for (int32_t id = 0; id < kCodecCount; ++id)
        if (strcasecmp(GetCodecDescriptor(id, deviceType)->keyword, text) == 0)
            return id;
    return -1;
}

const ProtocolListEntry* GetProtocolList(DeviceType deviceType)
{
    (void)deviceType;  // every device type selects the default list
    return kDefaultProtocols;
}

int32_t PartnerFamily(DeviceType deviceType)
{
    // Two neighbouring types share each family, such as 13 and 14 in family 4. Types outside the
    // pairs, such as 21, give 0.
    switch (deviceType) {
    case 13:
    case 14: return 4;
    case 15:
    case 16: return 1;
    case 17:
    case 18: return 2;
    case 19:
    case 20: return 3;
    case 27:
    case 28: return 5;
    default: return 0;
    }
}

namespace {

CodecBitrates FromKbitList(const int32_t* kbit)
{
    CodecBitrates r{};
    int n = 0;
    while (n < CodecBitrates::kMaxValues && kbit[n] != 0) {
        r.values[n] = kbit[n] * 1000;
        ++n;
    }
    // After a full list n equals kMaxValues, so values needs one slot more than that for this
    // terminator.
    r.values[n] = 0;
    return r;
}

// One computed value [bit/s]; a value that is not positive or does not fit gives {-1}.
CodecBitrates Single(int64_t bitsPerSecond)
{
    CodecBitrates r{};
    r.values[0] = (bitsPerSecond > 0 && bitsPerSecond <= INT32_MAX)
                      ? static_cast<int32_t>(bitsPerSecond)
                      : -1;
    r.values[1] = 0;
    return r;
}

const int32_t* Mp2List(int32_t channels, int32_t rateHz)
{
    // Half rates (MPEG-2) are the rates up to 24000 Hz.
    if (channels <= 1) {
        // This exact match must precede the test for 24000 and below, which would otherwise take
        // 16000 as well.
        if (rateHz == 16000)
            return kMp2Mono16k;
        if (rateHz <= 24000)
            return kMp2MonoHalfRate;
        if (rateHz <= 32000)
            return kMp2Mono32k;
        return kMp2MonoHigh;
    }
    if (channels == 2) {
        if (rateHz == 48000)
            return kMp2Stereo48k;
        if (rateHz <= 24000)
            return kMp2StereoHalfRate;
        return kMp2Stereo;
    }
    return kMp2More;
}

}  // namespace

CodecBitrates GetCodecBitrates(int32_t codecId, int32_t channels, int32_t rateHz)
{
    // Widened to 64 bits so that the products below do not overflow before Single() checks their
    // range.
    const int64_t rate = rateHz;
    // A channel count of 0 or less also counts as mono for the list lookups, whereas the L16 and
    // L24 products then give -1.
    const bool mono = channels <= 1;
    switch (codecId) {
    case kCodecMp2: return FromKbitList(Mp2List(channels, rateHz));
    case kCodecAacHe: return FromKbitList(kAacHe);
    case kCodecAacHeV2: return FromKbitList(kAacHeV2);
    case kCodecG711A:
    case kCodecG711U:
    case kCodecG722: return FromKbitList(kTelephony);
    case kCodecL16: return Single(int64_t{channels} * rate * 16);
    // Multiplying first matters: stereo at 48000 Hz gives 48000 * 328 / 32 = 492000, while 328 /
    // 32 on its own would truncate to 10.
    case kCodecUlcc: return Single(channels == 2 ? rate * 328 / 32 : rate * 168 / 32);
    case kCodecUlcc24:
        // Each quotient is truncated before the sum.
        if (channels == 8)
            return Single(rate * 1080 / 32 + rate * 368 / 32);
        // At 48000 Hz this is 1080000 + 552000 = 1632000.
        if (channels == 6)
            return Single(rate * 720 / 32 + rate * 368 / 32);
        // Channel counts other than 2, 6 and 8 use the mono factor.
        return Single(channels == 2 ? rate * 360 / 32 : rate * 184 / 32);
    case kCodecUlccS: return Single(rate * 512 / 480);
    case kCodecOpusLowDelay:
    case kCodecOpusVoice: return FromKbitList(kOpusSpeech);
    case kCodecOpusAudio:
        if (mono)
            return FromKbitList(kOpusMono);
        if (channels == 2)
            return FromKbitList(rateHz == 48000 ? kOpusStereo48k : kOpusStereo);
        return FromKbitList(kOpusMore);
    case kCodecL24: return Single(int64_t{channels} * rate * 24);
    case kCodecAacLc: return FromKbitList(mono ? kAacLcMono : kAacLcStereo);
    case kCodecAacLd: return FromKbitList(mono ? kAacLdMono : kAacLdStereo);
    case kCodecAacEld: return FromKbitList(mono ? kAacEldMono : kAacEldStereo);
    case kCodecAacEldV2: return FromKbitList(kAacEldV2);
    // An unknown codec yields the single value -1, not an empty list.
    default: return Single(-1);
    }
}
