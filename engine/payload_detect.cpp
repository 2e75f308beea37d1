// Detection of the received format.
#include "payload_detect.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "sipsession.h"

namespace {

// ADTS sampling-frequency index; 13 to 15 are reserved and read as 48000.
constexpr int32_t kAdtsRates[16] = {96000,
                                    88200,
                                    64000,
                                    48000,
                                    44100,
                                    32000,
                                    24000,
                                    22050,
                                    16000,
                                    12000,
                                    11025,
                                    8000,
                                    7350,
                                    48000,
                                    48000,
                                    48000};
// Layer II bit rates [kbit/s] by index; 0 (free format) and 15 (forbidden) never detect.
constexpr int32_t kMpeg1Layer2Kbps[16] = {
    0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0};
constexpr int32_t kMpeg2Layer2Kbps[16] = {
    0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
constexpr int32_t kMpeg1Rates[3] = {44100, 48000, 32000};
constexpr int32_t kMpeg2Rates[3] = {22050, 24000, 16000};

void Set(PayloadFormat* out, int32_t codec, int32_t channels, int32_t rate, int32_t kbps)
{
    out->codec = codec;
    out->channels = channels;
    out->rateHz = rate;
    out->bitrateKbps = kbps;
}

// ULCC bit rates [kbit/s] for two and one channels by rate.
int32_t UlccKbps(int32_t rate, int32_t channels)
{
    struct Row {
        int32_t rate, stereo, mono;
    };
    static constexpr Row kRows[] = {{44100, 452, 231},
                                    {88200, 904, 463},
                                    {96000, 984, 504},
                                    {176400, 1808, 926},
                                    {192000, 1968, 1008},
                                    {384000, 3936, 2016}};
    for (const Row& r : kRows)
        if (r.rate == rate)
            return channels >= 2 ? r.stereo : r.mono;
    return channels >= 2 ? 492 : 252;  // 48000 Hz
}

// ULCC-24 bit rate [kbit/s]: the groups of two and one channels the encoder sends.
int32_t Ulcc24Kbps(int32_t rate, int32_t channels)
{
    int64_t bps;
    if (channels == 8)
        bps = int64_t{rate} * 1080 / 32 + int64_t{rate} * 368 / 32;
    else if (channels == 6)
        bps = int64_t{rate} * 720 / 32 + int64_t{rate} * 368 / 32;
    else if (channels == 2)
        bps = int64_t{rate} * 360 / 32;
    else
        bps = int64_t{rate} * 184 / 32;
    return static_cast<int32_t>(bps / 1000);
}

bool IsDynamic(int32_t type)
{
    return type >= 96 && type <= 127;
}

}  // namespace

bool ReportsReceiveFormat(int32_t protocol)
{
    return protocol == kProtocolRtp ||
           (protocol >= kProtocolMulticastReceiver && protocol <= kProtocolScRtp) ||
           (protocol >= kProtocolAvRtp && protocol <= kProtocolSrtReceive);
}

bool DetectAdts(const uint8_t* p, int32_t length, PayloadFormat* out)
{
    if (length < 4 || p[0] != 0xFF)
        return false;
    if (p[1] != 0xF0 && p[1] != 0xF1 && p[1] != 0xF8 && p[1] != 0xF9)
        return false;
    int32_t rate = kAdtsRates[(p[2] >> 2) & 0x0F];
    // channel_configuration is three bits: bit 0 of byte 2 and bits 7-6 of byte 3. 1 is mono and
    // 2 stereo; other configurations take the count the decoder reports, two until then.
    const int config = ((p[2] & 0x01) << 2) | (p[3] >> 6);
    const int32_t channels = config == 1 ? 1 : 2;
    int32_t codec = kCodecAacLc;
    if (rate < 32000) {
        // Low rates carry SBR: the output runs at twice the core rate.
        rate *= 2;
        codec = kCodecAacHe;
    }
    Set(out, codec, channels, rate, 64);
    return true;
}

bool DetectMpegLayer2(const uint8_t* p, int32_t length, PayloadFormat* out)
{
    if (length < 4 || p[0] != 0xFF)
        return false;
    const bool mpeg1 = p[1] == 0xFC || p[1] == 0xFD;
    const bool mpeg2 = p[1] == 0xF4 || p[1] == 0xF5;
    // 0xFA and 0xFB are MPEG-1 Layer III: cutting them with Layer II frame lengths gives garbage.
    if (!mpeg1 && !mpeg2)
        return false;
    const int bitrateIndex = p[2] >> 4;
    const int rateIndex = (p[2] >> 2) & 3;
    if (rateIndex == 3)
        return false;
    const int32_t kbps = mpeg1 ? kMpeg1Layer2Kbps[bitrateIndex] : kMpeg2Layer2Kbps[bitrateIndex];
    if (kbps == 0)
        return false;
    const int32_t rate = mpeg1 ? kMpeg1Rates[rateIndex] : kMpeg2Rates[rateIndex];
    const int32_t channels = (p[3] & 0x80) ? 1 : 2;  // single channel or dual mono
    Set(out, kCodecMp2, channels, rate, kbps);
    return true;
}

bool DetectUlccHeader(uint8_t h, PayloadFormat* out)
{
    const int32_t field = h & 7;
    if (field == 2) {
        Set(out, kCodecUlccS, 1, 9600, 51);
        return true;
    }
    const int32_t channels = field + 1;
    int32_t rate;
    switch ((h >> 3) & 7) {
    case 0: rate = 44100; break;
    case 2: rate = 88200; break;
    case 3: rate = 96000; break;
    case 4: rate = 176400; break;
    case 5: rate = 192000; break;
    case 6: rate = 384000; break;
    default: rate = 48000; break;
    }
    const bool bit6 = (h & 0x40) != 0;
    const bool bit7 = (h & 0x80) != 0;
    if (!bit6 && !bit7)
        Set(out, kCodecUlcc, channels, rate, UlccKbps(rate, channels));
    else if (bit6 && !bit7)
        Set(out, kCodecUlcc24, channels, rate, Ulcc24Kbps(rate, channels));
    else if (bit7 && !bit6)
        Set(out,
            kCodecL24,
            channels,
            rate,
            static_cast<int32_t>(int64_t{channels} * rate * 24 / 1000));
    else
        return false;
    return true;
}

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The audio object type at the head of an AudioSpecificConfig given as hexadecimal text; 0 when
// the text is too short or not hexadecimal.
int AudioObjectTypeOfConfig(const char* text)
{
    int bytes[2];
    for (int i = 0; i < 2; ++i) {
        const int hi = HexDigit(text[2 * i]);
        const int lo = hi < 0 ? -1 : HexDigit(text[2 * i + 1]);
        if (lo < 0)
            return 0;
        bytes[i] = hi << 4 | lo;
    }
    const int type = bytes[0] >> 3;
    return type == 31 ? 32 + ((bytes[0] & 7) << 3 | bytes[1] >> 5) : type;
}

}  // namespace

bool PayloadFromSdp(int32_t receivedType, const NegotiatedReceive& n, PayloadFormat* out)
{
    *out = PayloadFormat{};
    const bool unset = n.payload == nullptr || n.payload->type < 0;
    if (n.clearMode != 0 || unset) {
        if (n.sendCodec < 0)
            return false;
        int32_t rate = n.sendRateHz;
        int32_t channels = n.sendChannels;
        if (n.sendCodec == kCodecG711A || n.sendCodec == kCodecG711U) {
            rate = 8000;
            channels = 1;
        } else if (n.sendCodec == kCodecG722) {
            rate = 16000;
            channels = 1;
        }
        Set(out, n.sendCodec, channels, rate, n.sendBitrate / 1000);
        if (unset)
            out->learnedType = receivedType;
        return true;
    }
    const PayloadEntry& e = *n.payload;
    const char* name = BoundedText(e.encoding);
    const int32_t channels = e.channels > 0 ? e.channels : 1;
    const int32_t rate = e.sampleRate;
    if (strcasecmp(name, "mpeg4-generic") == 0) {
        const char* duration = BoundedText(e.constantDuration);
        if (strcmp(duration, "2048") == 0) {
            Set(out, kCodecAacHe, channels, rate, 64);
        } else if (strcmp(duration, "512") == 0 || strcmp(duration, "480") == 0) {
            const char* config = BoundedText(e.config);
            const bool eld = strncasecmp(config, "F8", 2) == 0;
            Set(out, eld ? kCodecAacEld : kCodecAacLd, channels, rate, 64);
        } else if (strcmp(duration, "1024") == 0) {
            Set(out, kCodecAacLc, channels, rate, 64);
        } else if (duration[0] == '\0') {
            // constantDuration is optional (ffmpeg and GStreamer leave it out): the object type
            // of the configuration names the coder instead.
            switch (AudioObjectTypeOfConfig(BoundedText(e.config))) {
            case 2: Set(out, kCodecAacLc, channels, rate, 64); break;
            case 5:
            case 29: Set(out, kCodecAacHe, channels, rate, 64); break;
            case 23: Set(out, kCodecAacLd, channels, rate, 64); break;
            case 39: Set(out, kCodecAacEld, channels, rate, 64); break;
            default: return false;
            }
        } else {
            return false;  // no frame length: nothing to cut the stream by
        }
        return true;
    }
    if (strcasecmp(name, "MPA") == 0) {
        char* end = nullptr;
        const char* text = BoundedText(e.bitrate);
        long bps = strtol(text, &end, 10);
        if (end == text || bps < 1 || bps > 384000)
            bps = 64000;
        if (rate <= 0)
            return false;
        Set(out, kCodecMp2, channels, rate, static_cast<int32_t>(bps / 1000));
        out->frameBytes = static_cast<int32_t>(int64_t{bps} * 1152 / rate / 8);
        return true;
    }
    struct Named {
        const char* name;
        int32_t codec;
    };
    static constexpr Named kNames[] = {{"OPUS", kCodecOpusAudio},
                                       {"L16", kCodecL16},
                                       {"L24", kCodecL24},
                                       {"ULCC", kCodecUlcc},
                                       {"ULCC24", kCodecUlcc24}};
    for (const Named& k : kNames) {
        if (strcasecmp(name, k.name) != 0)
            continue;
        if (rate <= 0)
            return false;
        int32_t kbps = 64;
        if (k.codec == kCodecL16)
            kbps = static_cast<int32_t>(int64_t{channels} * rate * 16 / 1000);
        else if (k.codec == kCodecL24)
            kbps = static_cast<int32_t>(int64_t{channels} * rate * 24 / 1000);
        else if (k.codec == kCodecUlcc)
            kbps = UlccKbps(rate, channels);
        else if (k.codec == kCodecUlcc24)
            kbps = Ulcc24Kbps(rate, channels);
        Set(out, k.codec, channels, rate, kbps);
        return true;
    }
    if (strcasecmp(name, "ULCCS") == 0)
        Set(out, kCodecUlccS, 1, 9600, 51);
    else if (strcasecmp(name, "G722") == 0)
        Set(out, kCodecG722, 1, 16000, 64);
    else if (strcasecmp(name, "PCMA") == 0)
        Set(out, kCodecG711A, 1, 8000, 64);
    else if (strcasecmp(name, "PCMU") == 0)
        Set(out, kCodecG711U, 1, 8000, 64);
    else
        return false;  // empty or unknown name
    return true;
}

bool DetectPayloadFormat(int32_t type,
                         const uint8_t* p,
                         int32_t length,
                         bool sip,
                         const NegotiatedReceive* negotiated,
                         PayloadFormat* out)
{
    *out = PayloadFormat{};
    if (length < 0 || (p == nullptr && length > 0))
        return false;
    if (sip && IsDynamic(type))
        return negotiated != nullptr && PayloadFromSdp(type, *negotiated, out);
    switch (type) {
    case 14:
    case 97:
        if (type == 97 && sip)
            return false;
        // An RFC 2250 header (must-be-zero word and fragment offset) may precede the frame; no
        // frame header starts with a zero byte, so it is stepped over.
        if (length >= 8 && p[0] == 0 && p[1] == 0) {
            p += 4;
            length -= 4;
        }
        if (length >= 2 && p[0] == 0x56 && (p[1] & 0xE0) == 0xE0) {
            Set(out, kCodecAacLd, 1, 48000, 64);  // LOAS sync word
            return true;
        }
        return DetectAdts(p, length, out) || DetectMpegLayer2(p, length, out);
    case 22: return length >= 1 && DetectUlccHeader(p[0], out);
    case 21:
        if (length < 1)
            return false;
        // The first byte carries the bit rate in 4 kbit/s steps; the Opus TOC byte follows,
        // whose stereo flag gives the channels the decoder will report.
        Set(out, kCodecOpusAudio, length >= 2 ? ((p[1] & 0x04) ? 2 : 1) : 0, 48000, p[0] * 4);
        return true;
    case 11: Set(out, kCodecL16, 1, 44100, 705); return true;
    case 10: Set(out, kCodecL16, 2, 44100, 1410); return true;
    case 0: Set(out, kCodecG711U, 1, 8000, 64); return true;
    case 8: Set(out, kCodecG711A, 1, 8000, 64); return true;
    case 9: Set(out, kCodecG722, 1, 16000, 64); return true;
    default: return false;
    }
}

bool DecodeFlagDue(int32_t codec, bool sip, int32_t packetsDecoded, int32_t packetsPerSecond)
{
    const bool aac = codec == kCodecAacHe || codec == kCodecAacHeV2 ||
                     (codec >= kCodecAacLc && codec <= kCodecAacEldV2);
    if (!aac || sip)
        return true;
    return packetsDecoded > packetsPerSecond / 2;
}

int32_t SplitAccessUnits(
    const uint8_t* p, int32_t length, int32_t* offsets, int32_t* sizes, int32_t maxUnits)
{
    if (p == nullptr || length < 2 || maxUnits <= 0)
        return 0;
    const int32_t headerBits = (p[0] << 8) | p[1];
    if (p[0] != 0 || (headerBits & 15) != 0)
        return 0;  // only whole 16-bit headers, at most 15 of them
    const int32_t count = headerBits >> 4;
    const int32_t section = 2 + 2 * count;
    if (count == 0 || count > maxUnits || section > length)
        return 0;
    int32_t at = section;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t size = ((p[2 + 2 * i] << 8) | p[3 + 2 * i]) >> 3;
        if (size == 0 || size > length - at)
            return 0;
        offsets[i] = at;
        sizes[i] = size;
        at += size;
    }
    return at == length ? count : 0;
}
