// SipSession SDP: the offer and answer writer, the readers of a peer's offer and answer, and the
// payload choice with its translation into the engine's send and receive formats.
// Threads: the thread that drives the engine (the GUI thread) only.
// A peer's SDP is outside input: every number is range-checked, every text bounded, and nothing
// of it is copied into an SDP we write.
#include <cstdint>
#include <cstring>
#include <ctime>
#include <strings.h>

#include "codec_catalogue.h"
#include "engine_trace.h"
#include "mp2_bitrate.h"
#include "sdp_numbers.h"
#include "sipsession.h"
#include "sipsession_internal.h"
#include "sipua.h"

namespace {

// Each value tells what the describing side does with audio, so a peer's sendonly means that the
// station only receives. DirectionCode adds -1 for an attribute that is no direction, which is why
// the real codes start at 0.
enum SdpDirection : int32_t {
    kDirSendRecv = 0,
    kDirSendOnly = 1,  // the describing side only sends
    kDirRecvOnly = 2,
    kDirInactive = 3,
};

// Any value outside the three named cases gives sendrecv, which is also what SDP assumes when a
// description has no direction line. The returned text carries its own CRLF and must be written as
// it is.
const char* DirectionLine(int32_t d)
{
    switch (d) {
    case kDirSendOnly: return "a=sendonly\r\n";
    case kDirRecvOnly: return "a=recvonly\r\n";
    case kDirInactive: return "a=inactive\r\n";
    default: return "a=sendrecv\r\n";
    }
}

// An answer states the direction from the answering side: an offered sendonly becomes recvonly and
// the reverse, while sendrecv and inactive map to themselves. Applying it twice gives the first
// value back.
int32_t Mirror(int32_t d)
{
    return d == kDirSendOnly ? kDirRecvOnly : (d == kDirRecvOnly ? kDirSendOnly : d);
}

// Compares without regard to case, so a peer's "opus" and "OPUS" are the same encoding. Only the
// first argument may be null, and then nothing matches; the second must be a real string.
bool Is(const char* a, const char* b)
{
    return a != nullptr && strcasecmp(a, b) == 0;
}

// Appends printf text at out[*len]; false (out cut back to *len) when it does not fit.
bool Append(char* out, size_t size, size_t* len, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

bool Append(char* out, size_t size, size_t* len, const char* format, ...)
{
    // The subtraction below is unsigned, so a length at or past the size would wrap to a huge
    // room. This test has to come before it.
    if (*len >= size)
        return false;
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(out + *len, size - *len, format, args);
    va_end(args);
    // vsnprintf returns the length the whole text needs, without its terminator. With size 10 and
    // *len 7 the room is 3: two characters fit with their NUL, three give n == 3 and are refused.
    if (n < 0 || static_cast<size_t>(n) >= size - *len) {
        // vsnprintf has already written the part that fitted; ending the string at the old length
        // removes it, so a failed call leaves no half line and the caller can go on with other
        // text.
        out[*len] = '\0';
        return false;
    }
    *len += static_cast<size_t>(n);
    return true;
}

void SkipSpaces(const char** p)
{
    while (**p == ' ' || **p == '\t')
        ++*p;
}

// Only hexadecimal digits: a config text written into our SDP or handed to the AAC encoder.
bool IsHexText(const char* t)
{
    // Null is refused, but an empty text passes because it holds no character that could fail.
    // Callers can therefore end up with an empty config, and only null needs a test of its own.
    if (t == nullptr)
        return false;
    for (; *t != '\0'; ++t)
        if (!((*t >= '0' && *t <= '9') || (*t >= 'a' && *t <= 'f') || (*t >= 'A' && *t <= 'F')))
            return false;
    return true;
}

// The AAC object type of an AudioSpecificConfig in hexadecimal text (escape 31 reads six more
// bits), and for AAC-LD (23) and AAC-ELD (39) the frame length its frameLengthFlag gives. -1 when
// the text is not hexadecimal or too short.
int32_t AacObjectType(const char* config, int32_t* frameLength)
{
    uint64_t bits = 0;
    int count = 0;
    // Sixteen digits fill the 64-bit word, so reading stops there and no earlier digit is shifted
    // out. Later characters are not looked at, not even to check that they are hexadecimal. count
    // ends as the number of bits held.
    for (const char* c = config; c != nullptr && *c != '\0' && count < 64; ++c, count += 4) {
        int v = 0;
        if (*c >= '0' && *c <= '9')
            v = *c - '0';
        else if (*c >= 'a' && *c <= 'f')
            v = *c - 'a' + 10;
        else if (*c >= 'A' && *c <= 'F')
            v = *c - 'A' + 10;
        else
            return -1;
        bits = (bits << 4) | static_cast<uint64_t>(v);
    }
    int at = 0;  // bits read
    // Takes the next n bits from the top of what was read. When too few are left it sets the
    // position one past the end, which makes each later call fail too, so a single test of at >
    // count after several reads is enough.
    auto take = [&](int n) -> int32_t {
        if (at + n > count) {
            at = count + 1;
            return 0;
        }
        at += n;
        return static_cast<int32_t>((bits >> (count - at)) & ((1u << n) - 1));
    };
    // "1190" is 0001 0001 1001 0000 in bits: the first five, 00010, give type 2, the next four
    // give rate index 3 and the next four 2 channels. A config starting "F8E" has 11111 first,
    // then 000111, so the type is 32 + 7 = 39.
    int32_t type = take(5);
    if (type == 31)
        type = 32 + take(6);
    // Only the object type must be complete. A text that ends after it is still accepted, and the
    // reads below then give 0, which leads to the 512 frame length.
    if (at > count)
        return -1;
    // samplingFrequencyIndex (15: an explicit 24-bit rate), channelConfiguration, then the frame
    // length flag, which both the LD and the ELD specific configs begin with.
    if (take(4) == 15)
        take(24);
    take(4);
    // The bit at this place is a frame length flag for the LD and ELD types; the caller uses the
    // length for types 23 and 39 and drops it for the rest.
    const int32_t flag = take(1);
    *frameLength = (at <= count && flag == 1) ? 480 : 512;
    return type;
}

// CodecId of an "mpeg4-generic" payload and, for AAC-LD and AAC-ELD, its frame length (else 0).
// constantDuration decides; without it the config's object type does: ffmpeg and GStreamer leave
// constantDuration out, and their AAC-LC must not be taken for HE-AAC.
// Other frame lengths: HE-AAC, or HE-AAC v2 for a sender whose config begins "E".
int32_t
AacCodecOf(const PayloadEntry& e, const char* config, int32_t deviceType, bool send, int32_t* frame)
{
    *frame = 0;
    // "F8" is the escape value 11111 followed by three zero bits, so it matches the object types
    // 32 to 39, and AAC-ELD is 39. AAC-LD, type 23, starts with 10111 and so with "B8" or a digit
    // above it.
    const bool eld = strncasecmp(config, "F8", 2) == 0;
    // The texts are compared as strings, so "1024" must match exactly. Device type 5 gets codec 2
    // in place of kCodecAacLc, here and in the object type branch below; both are written as
    // AAC-LC by AppendMedia.
    if (std::strcmp(e.constantDuration, "1024") == 0)
        return deviceType == 5 ? 2 : kCodecAacLc;
    // 960: AAC-ELD whose encoder added SBR to 480-sample frames.
    if (std::strcmp(e.constantDuration, "512") == 0 ||
        std::strcmp(e.constantDuration, "480") == 0 ||
        std::strcmp(e.constantDuration, "960") == 0) {
        *frame = e.constantDuration[0] == '5' ? 512 : 480;
        // The duration alone does not tell LD from ELD, since both use 512 and 480 samples; the
        // start of the config does. The frame length set above is 480 for "960" as well, because
        // that unit is made of 480-sample core frames.
        return eld ? kCodecAacEld : kCodecAacLd;
    }
    // An empty text means that the fmtp line had no constantDuration, or one too long to be
    // stored. An object type not listed here, or an unreadable config, leaves the switch and falls
    // to the HE-AAC choice at the end.
    if (e.constantDuration[0] == '\0') {
        int32_t length = 0;
        switch (AacObjectType(config, &length)) {
        case 2: return deviceType == 5 ? 2 : kCodecAacLc;
        case 5: return kCodecAacHe;
        case 29: return kCodecAacHeV2;
        case 23: *frame = length; return kCodecAacLd;
        case 39: *frame = length; return kCodecAacEld;
        default: break;
        }
    }
    // Object type 29, HE-AAC v2, is 11101 in bits, so its config starts with 1110, the digit E.
    // The test is made for sending only; a received stream of this kind is taken as kCodecAacHe.
    return (send && (config[0] == 'E' || config[0] == 'e')) ? kCodecAacHeV2 : kCodecAacHe;
}

// The bitrate text of an entry, when it holds a usable number.
bool BitrateOf(const PayloadEntry& e, int32_t* bitrate)
{
    return NumberIn(e.bitrate, 1, kMaxBitrate, bitrate);
}

// What a static payload type stands for when the peer gave it no rtpmap.
PayloadEntry Effective(const PayloadEntry& e)
{
    // Works on a copy, so the peer's table keeps its empty encoding and later readers can still
    // see that no rtpmap came. An entry that has an encoding is returned unchanged, whatever its
    // type number.
    PayloadEntry r = e;
    if (r.encoding[0] != '\0')
        return r;
    // The rates are those of the RTP clock, not always of the audio: G722 is listed with 8000
    // although it samples at 16000, and MPA with 90000. For MPA the channels stay as the entry had
    // them, since the type does not fix them.
    switch (e.type) {
    case 0: std::strcpy(r.encoding, "PCMU"), r.sampleRate = 8000, r.channels = 1; break;
    case 8: std::strcpy(r.encoding, "PCMA"), r.sampleRate = 8000, r.channels = 1; break;
    case 9: std::strcpy(r.encoding, "G722"), r.sampleRate = 8000, r.channels = 1; break;
    case 10: std::strcpy(r.encoding, "L16"), r.sampleRate = 44100, r.channels = 2; break;
    case 11: std::strcpy(r.encoding, "L16"), r.sampleRate = 44100, r.channels = 1; break;
    case 14: std::strcpy(r.encoding, "MPA"), r.sampleRate = 90000; break;
    default: break;
    }
    return r;
}

// Does the entry describe the format the station sends (codec at rate with channels)?
bool EntryIsCodec(const PayloadEntry& entry, int32_t codec, int32_t rate, int32_t channels)
{
    // A static type listed without an rtpmap has no encoding name yet, so it is filled in first;
    // otherwise a peer that only lists type 8 would never match a station sending PCMA.
    const PayloadEntry e = Effective(entry);
    switch (codec) {
    // Matched by name alone: the entry's rate can be the 90000 clock, so comparing it with the
    // station's sampling rate would turn down a valid match.
    case kCodecMp2: return Is(e.encoding, "MPA");
    case 1:
    case 2:
    case kCodecAacHe:
    case kCodecAacHeV2:
    case kCodecAacLc:
    case kCodecAacLd:
    case kCodecAacEld:
    // The AAC kinds share one encoding name, so this accepts any mpeg4-generic entry at the right
    // rate without looking at the object type or the channels.
    case kCodecAacEldV2: return Is(e.encoding, "mpeg4-generic") && e.sampleRate == rate;
    case kCodecG711A: return Is(e.encoding, "PCMA");
    case kCodecG711U: return Is(e.encoding, "PCMU");
    case kCodecG722: return Is(e.encoding, "G722");
    case kCodecOpusLowDelay:
    case kCodecOpusVoice:
    // Opus is announced as 48000 with 2 channels whatever the audio really is, so rate and
    // channels say nothing here and the name decides.
    case kCodecOpusAudio: return Is(e.encoding, "opus");
    default: break;
    }
    // The linear and ULCC formats have no further description of their samples, so both rate and
    // channels must agree. A codec without a name here never matches.
    const char* name = codec == kCodecL16      ? "L16"
                       : codec == kCodecL24    ? "L24"
                       : codec == kCodecUlcc   ? "ULCC"
                       : codec == kCodecUlcc24 ? "ULCC24"
                       : codec == kCodecUlccS  ? "ULCCS"
                                               : nullptr;
    return name != nullptr && Is(e.encoding, name) && e.sampleRate == rate &&
           e.channels == channels;
}

// The lines of a station's sdpAttributes text (from downloaded profile files): only lines that
// begin "a=" and hold printable characters only are written, each ended with CRLF; a line that
// does not fit is dropped alone.
void AppendAttributes(char* out, size_t size, size_t* len, const char* text)
{
    const char* line = text;
    while (*line != '\0') {
        const char* end = std::strchr(line, '\n');
        // The last line may lack its newline; then its length runs to the end of the text and next
        // lands on the terminator, which ends the loop.
        size_t n = end != nullptr ? static_cast<size_t>(end - line) : std::strlen(line);
        const char* next = end != nullptr ? end + 1 : line + n;
        // A CR left by a CRLF file is taken off, because one is added when the line is written and
        // because the printable test would otherwise refuse the line.
        if (n > 0 && line[n - 1] == '\r')
            --n;
        // A bare "a=" has length 2 and is refused as empty. A line as long as the whole buffer can
        // never fit, so it is not tried, which also keeps the length passed on below as an int
        // small.
        bool ok = n > 2 && n < size && line[0] == 'a' && line[1] == '=';
        // A control character inside the line, such as a lone CR, refuses the whole line, so one
        // entry cannot turn into two SDP lines. Bytes from 0x80 up fail as well, whether char is
        // signed or not.
        for (size_t i = 0; ok && i < n; ++i)
            ok = line[i] >= 0x20 && line[i] < 0x7f;
        // The result is not used on purpose: Append cuts the text back when the line does not fit,
        // and a shorter line further down may still find room.
        if (ok)
            Append(out, size, len, "%.*s\r\n", static_cast<int>(n), line);  // else dropped alone
        line = next;
    }
}

// A token of the peer's m= line for a rejected answer line: visible characters, bounded.
void CopyToken(char* dst, size_t capacity, const char* src, const char* fallback)
{
    // The fallback is taken for a missing token, for one that the bounded copy reports as not
    // taken, and for an empty one. dst is always filled, because an empty field would shift the
    // others in the m= line.
    if (src == nullptr || CopyBoundedString(dst, capacity, src) != 0 || dst[0] == '\0') {
        CopyBoundedString(dst, capacity, fallback);
        return;
    }
    // These tokens end up in the refused "m=... 0 ..." line, where a space or line end would start
    // a new field or line. One such character replaces the whole token, not only that character.
    for (const char* p = dst; *p != '\0'; ++p)
        if (*p <= ' ' || *p >= 0x7f) {
            CopyBoundedString(dst, capacity, fallback);
            return;
        }
}

// Lets a list reached through a const message be passed to the osip list functions. The lists are
// only read through the pointer, so the message stays as it was.
osip_list_t* List(const osip_list_t& l)
{
    return const_cast<osip_list_t*>(&l);
}

// The result -1 tells ReadMediaAttributes that the attribute is no direction and has to be looked
// up among the other keys.
int32_t DirectionCode(const char* field)
{
    if (Is(field, "sendonly"))
        return kDirSendOnly;
    if (Is(field, "recvonly"))
        return kDirRecvOnly;
    if (Is(field, "sendrecv"))
        return kDirSendRecv;
    if (Is(field, "inactive"))
        return kDirInactive;
    return -1;
}

bool UsableRate(int32_t rate)
{
    return rate >= 1 && rate <= kMaxRate;
}

// A count out of range, including 0 for an entry that never got one, is treated as mono, so the
// rate and bitrate sums that use it have a positive factor.
int32_t UsableChannels(int32_t channels)
{
    return channels >= 1 && channels <= kMaxChannels ? channels : 1;
}

// Carries the result of ReceiveFormatOf to its two users: FillNetInputWithCodec stores it in the
// engine's receive fields, and AppendAnswerMedia describes it to the peer. Here rate is the
// audio's sampling rate, not the RTP clock.
struct ReceiveFormat {
    int32_t codec;
    int32_t rate;  // [Hz]
    int32_t bitrate;
    int32_t channels;
};

// The receive format of a payload; false for an encoding the station does not decode (the
// receive fields then stay as they are).
bool ReceiveFormatOf(const EngineConfig* c, const PayloadEntry& e, ReceiveFormat* f)
{
    // For these two device types the payload is not looked at: they receive G.722 mono at 16000 Hz
    // and 64000 bit/s whatever was negotiated. SetSendCodecFromPayload treats the same types alike
    // for sending.
    if (c->deviceType == 23 || c->deviceType == 24) {
        *f = {kCodecG722, 16000, 64000, 1};
        return true;
    }
    const int32_t channels = UsableChannels(e.channels);
    // A missing or out of range value falls back to what the engine receives with now, for the
    // rate here and for the bitrate below. The result thus depends on the current configuration as
    // well as on the payload.
    const int32_t rate = UsableRate(e.sampleRate) ? e.sampleRate : c->rxRate.load();
    int32_t bitrate = 0;
    if (!BitrateOf(e, &bitrate))
        bitrate = c->rxBitrate.load(std::memory_order_relaxed);
    if (Is(e.encoding, "clearmode")) {
        // A clearmode payload does not name its contents, so the station's own send format is
        // assumed for the receiving side too. The rate follows from that codec, with networkRate
        // for those that have no fixed one.
        const int32_t r = c->codec == kCodecG722                                 ? 16000
                          : (c->codec == kCodecG711A || c->codec == kCodecG711U) ? 8000
                                                                                 : c->networkRate;
        *f = {c->codec, r, c->bitrate, c->channels};
    } else if (Is(e.encoding, "mpeg4-generic")) {
        // The frame length is needed by the call but not kept, since the receive fields have no
        // place for it.
        int32_t frame = 0;
        *f = {AacCodecOf(e, e.config, c->deviceType, false, &frame), rate, bitrate, channels};
    } else if (Is(e.encoding, "opus")) {
        *f = {kCodecOpusAudio, rate, BitrateOf(e, &bitrate) ? bitrate : 64000, channels};
    } else if (Is(e.encoding, "L16") || Is(e.encoding, "L24")) {
        // Linear audio has no bitrate of its own to read; it follows from the format. Two channels
        // of L16 at 48000 give 2 * 48000 * 16 = 1536000 bit/s. The product is formed in 64 bits
        // and narrowed afterwards.
        const bool l16 = Is(e.encoding, "L16");
        *f = {l16 ? kCodecL16 : kCodecL24,
              rate,
              static_cast<int32_t>(static_cast<int64_t>(channels) * rate * (l16 ? 16 : 24)),
              channels};
    } else if (Is(e.encoding, "ULCC") || Is(e.encoding, "ULCCS") || Is(e.encoding, "ULCC24")) {
        const int32_t codec = Is(e.encoding, "ULCC")    ? kCodecUlcc
                              : Is(e.encoding, "ULCCS") ? kCodecUlccS
                                                        : kCodecUlcc24;
        *f = {codec, rate, bitrate, channels};
    } else if (Is(e.encoding, "MPA")) {
        *f = {kCodecMp2, MpaRate(e.sampleRate), bitrate, channels};
    } else if (Is(e.encoding, "G722")) {
        *f = {kCodecG722, 16000, 64000, 1};
    } else if (Is(e.encoding, "PCMU") || Is(e.encoding, "PCMA")) {
        *f = {Is(e.encoding, "PCMU") ? kCodecG711U : kCodecG711A, 8000, 64000, 1};
    } else {
        // The target is left untouched, so FillNetInputWithCodec keeps the old receive fields, and
        // AppendAnswerMedia describes the station's own format in its place.
        return false;
    }
    return true;
}

}  // namespace

// ---- writer

int SipSession::AppendMedia(char* out,
                            size_t size,
                            int32_t rate,
                            int32_t codec,
                            int32_t bitrate,
                            int32_t channels,
                            int32_t pt,
                            int32_t* writtenType)
{
    *writtenType = -1;
    // out must already hold a terminated text, which may be empty; the description goes behind it.
    // The return value is the whole new length, not only that of the added part, so callers can
    // use it directly as their length.
    size_t len = std::strlen(out);
    const size_t start = len;
    const int port = rtpPort;
    // A negotiated type wins over the codec's default. Any negative value means none, so both the
    // -1 of a failed search and the -2 set by ReadOffer lead to the default.
    const auto type = [pt](int32_t fallback) { return pt >= 0 ? pt : fallback; };
    const int32_t frameSize = config != nullptr ? config->frameSize : 0;
    // When answering in the caller's format the AAC config written is also the one expected.
    const bool keepConfig = receivePayload.type == -2;
    bool ok = true;
    int32_t t = -1;
    // Clear mode replaces the whole codec description: rate, codec, bitrate and channels are not
    // written, and the peer sees only clearmode on the 8000 Hz clock.
    if (clearMode != 0) {
        t = type(96);
        ok = Append(
            out, size, &len, "m=audio %d RTP/AVP %d\r\na=rtpmap:%d clearmode/8000\r\n", port, t, t);
    } else {
        switch (codec) {
        case kCodecMp2:
            // The rtpmap carries the 90000 Hz clock that MPEG audio uses in RTP, so the real
            // sampling rate and the channel mode go into the fmtp line. ReadMediaAttributes reads
            // them back from the same keys.
            t = type(14);
            ok = Append(out,
                        size,
                        &len,
                        "m=audio %d RTP/AVP %d\r\na=rtpmap:%d MPA/90000\r\na=fmtp:%d layer=2; "
                        "samplerate=%d; bitrate=%d; mode=%s\r\n",
                        port,
                        t,
                        t,
                        t,
                        rate,
                        Mp2EncoderBitrate(rate, bitrate, channels),
                        channels == 2 ? "stereo" : "single_channel");
            break;
        case 1:
        case kCodecAacLd: {
            // AudioSpecificConfig of AAC-LD: object type 23, the rate's index, the channels, then
            // frameLengthFlag (480) and the extension flag.
            const int32_t index = rate == 32000 ? 5 : rate == 44100 ? 4 : rate == 96000 ? 0 : 3;
            // 0xB8 starts with 10111, object type 23. For 48000 Hz, two channels and 480 samples
            // the sum is 0xB8000000 + 0x01800000 + 0x00100000 + 0x00050000 = 0xB9950000. In
            // 0x50000 bit 18 is the frame length flag and bit 16 the extension flag; 512 samples
            // leave bit 18 clear.
            const uint32_t word = 0xB8000000u + (static_cast<uint32_t>(index) << 23) +
                                  ((static_cast<uint32_t>(channels) & 0xFu) << 19) +
                                  (frameSize == 480 ? 0x50000u : 0x10000u);
            char text[16];
            std::snprintf(text, sizeof(text), "%X", word);
            // The lowest bit ever set is bit 16, so the last two of the eight digits are always 00
            // and can go: "B9950000" is written as "B99500". The top bits are set, so there are
            // always eight digits to cut.
            text[6] = '\0';
            if (keepConfig)
                CopyBoundedString(receivePayload.config, text);
            t = type(97);
            ok = Append(out,
                        size,
                        &len,
                        "m=audio %d RTP/AVP %d\r\nb=TIAS:%d\r\na=rtpmap:%d mpeg4-generic/%d/%d\r\n"
                        "a=fmtp:%d streamtype=5; profile-level-id=%d; config=%6s; mode=AAC-hbr; "
                        "sizeLength=13; indexLength=3; indexDeltaLength=3; constantDuration=%d; "
                        "bitrate=%d\r\n",
                        port,
                        t,
                        bitrate,
                        t,
                        rate,
                        channels,
                        t,
                        channels == 2 ? 25 : 24,
                        text,
                        frameSize,
                        bitrate);
            break;
        }
        case 2:
        case kCodecAacLc:
        case kCodecAacHe:
        case kCodecAacHeV2: {
            // AudioSpecificConfig by rate: LC mono, LC stereo, HE mono, HE stereo, HEv2.
            static const char* const kConfigs[3][5] = {
                {"1288", "1290", "2C0A8800", "2C128800", "EC0A8800"},
                {"1208", "1210", "2B8A0800", "2B920800", "EB8A0800"},
                {"1188", "1190", "2B098800", "2B118800", "EB098800"},
            };
            // Only the three rates in the table have a ready config. Any other rate gives -1, and
            // the fmtp line then goes out with an empty config.
            const int row = rate == 32000 ? 0 : rate == 44100 ? 1 : rate == 48000 ? 2 : -1;
            const bool lc = codec == 2 || codec == kCodecAacLc;
            // The columns come in mono and stereo pairs, LC first and HE second, with one column
            // for HE-AAC v2. LC stereo at 48000 Hz is row 2, column 1, "1190"; HE mono at 32000 Hz
            // is row 0, column 2.
            const int column = codec == kCodecAacHeV2 ? 4 : (lc ? 0 : 2) + (channels == 1 ? 0 : 1);
            const char* text = row >= 0 ? kConfigs[row][column] : "";
            if (keepConfig)
                CopyBoundedString(receivePayload.config, text);
            t = type(97);
            // constantDuration is 1024 for LC and 2048 for the HE kinds. AacCodecOf depends on
            // just this: it takes "1024" as LC, while "2048" matches none of its listed texts and
            // falls to HE-AAC.
            ok = Append(out,
                        size,
                        &len,
                        "m=audio %d RTP/AVP %d\r\nb=TIAS:%d\r\na=rtpmap:%d mpeg4-generic/%d/%d\r\n"
                        "a=fmtp:%d streamtype=5; profile-level-id=%d; config=%s; mode=AAC-hbr; "
                        "sizeLength=13; indexLength=3; indexDeltaLength=3; constantDuration=%d; "
                        "bitrate=%d\r\n",
                        port,
                        t,
                        bitrate,
                        t,
                        rate,
                        channels,
                        t,
                        lc ? 41 : 44,
                        text,
                        lc ? 1024 : 2048,
                        bitrate);
            break;
        }
        case kCodecG711A:
            t = type(8);
            ok = Append(
                out, size, &len, "m=audio %d RTP/AVP %d\r\na=rtpmap:%d PCMA/8000\r\n", port, t, t);
            break;
        case kCodecG711U:
            t = type(0);
            ok = Append(
                out, size, &len, "m=audio %d RTP/AVP %d\r\na=rtpmap:%d PCMU/8000\r\n", port, t, t);
            break;
        case kCodecG722:
            t = type(9);
            ok = Append(
                out, size, &len, "m=audio %d RTP/AVP %d\r\na=rtpmap:%d G722/8000\r\n", port, t, t);
            break;
        case kCodecL16:
            // The static types 10 and 11 stand for L16 at 44100 Hz only, with two channels and
            // one. Any other rate or count needs a dynamic type with its rtpmap.
            t = type(rate == 44100 && channels == 2   ? 10
                     : rate == 44100 && channels == 1 ? 11
                                                      : 97);
            ok = Append(out,
                        size,
                        &len,
                        "m=audio %d RTP/AVP %d\r\na=rtpmap:%d L16/%d/%d\r\n",
                        port,
                        t,
                        t,
                        rate,
                        channels);
            // That partner sends linear audio in 4 ms packets.
            if (ok && config != nullptr && PartnerFamily(config->deviceType) == 1)
                ok = Append(out, size, &len, "a=ptime:4\r\n");
            break;
        case kCodecUlcc:
        case kCodecUlcc24:
        case kCodecUlccS:
            t = type(97);
            // The fmtp line is needed because the name, rate and channels do not give the bitrate
            // of these formats. BitrateOf reads the same key on the way in.
            ok = Append(out,
                        size,
                        &len,
                        "m=audio %d RTP/AVP %d\r\na=rtpmap:%d %s/%d/%d\r\na=fmtp:%d bitrate=%d\r\n",
                        port,
                        t,
                        t,
                        codec == kCodecUlcc     ? "ULCC"
                        : codec == kCodecUlcc24 ? "ULCC24"
                                                : "ULCCS",
                        rate,
                        channels,
                        t,
                        bitrate);
            break;
        case kCodecOpusLowDelay:
        case kCodecOpusVoice:
        case kCodecOpusAudio: {
            const int32_t networkRate = config != nullptr ? config->networkRate : 0;
            // The frame's length in milliseconds, from samples: 960 at 48000 Hz is 960 * 1000 /
            // 48000 = 20. The division drops fractions, and 20 is assumed when no rate is known.
            const int32_t ptime =
                networkRate > 0
                    ? static_cast<int32_t>(static_cast<int64_t>(frameSize) * 1000 / networkRate)
                    : 20;
            const int cbr = (config != nullptr && config->opusCbr != 0) ? 1 : 0;
            t = type(96);
            // Only this kind can be stereo, so only it states the channel count. The rtpmap says
            // 48000/2 in both branches because the Opus payload format requires it; the real count
            // is in the stereo keys.
            if (codec == kCodecOpusAudio) {
                const int stereo = channels == 2 ? 1 : 0;
                ok =
                    Append(out,
                           size,
                           &len,
                           "m=audio %d RTP/AVP %d\r\na=rtpmap:%d OPUS/48000/2\r\na=fmtp:%d cbr=%d; "
                           "useinbandfec=0; stereo=%d; sprop-stereo=%d; maxaveragebitrate=%d\r\n"
                           "a=ptime:%d\r\n",
                           port,
                           t,
                           t,
                           t,
                           cbr,
                           stereo,
                           stereo,
                           bitrate,
                           ptime);
            } else {
                ok =
                    Append(out,
                           size,
                           &len,
                           "m=audio %d RTP/AVP %d\r\na=rtpmap:%d OPUS/48000/2\r\na=fmtp:%d cbr=%d; "
                           "useinbandfec=0; sprop-stereo=0; maxaveragebitrate=%d\r\na=ptime:%d\r\n",
                           port,
                           t,
                           t,
                           t,
                           cbr,
                           bitrate,
                           ptime);
            }
            break;
        }
        case kCodecL24:
            t = type(97);
            ok = Append(out,
                        size,
                        &len,
                        "m=audio %d RTP/AVP %d\r\na=rtpmap:%d L24/%d/%d\r\n",
                        port,
                        t,
                        t,
                        rate,
                        channels);
            break;
        case kCodecAacEld:
        case kCodecAacEldV2: {
            // The encoder leaves its config in aacConfigText; only hexadecimal text is written.
            const char* text = config != nullptr && IsHexText(config->aacConfigText) &&
                                       std::strlen(config->aacConfigText) < 32
                                   ? config->aacConfigText
                                   : "";
            if (keepConfig)
                CopyBoundedString(receivePayload.config, text);
            // One access unit's duration as the opened encoder reports it: 960 when it added
            // SBR to 480-sample frames, so a peer does not cut each unit in half.
            const int32_t duration =
                config != nullptr && config->aacUnitFrames > 0 ? config->aacUnitFrames : 480;
            t = type(97);
            ok = Append(out,
                        size,
                        &len,
                        "m=audio %d RTP/AVP %d\r\nb=TIAS:%d\r\na=rtpmap:%d mpeg4-generic/%d/%d\r\n"
                        "a=fmtp:%d streamtype=5; profile-level-id=%d; config=%s;mode=AAC-hbr; "
                        "sizeLength=13; indexLength=3;indexDeltaLength=3; constantDuration=%d; "
                        "bitrate=%d\r\n",
                        port,
                        t,
                        bitrate,
                        t,
                        rate,
                        channels,
                        t,
                        channels == 2 ? 25 : 24,
                        text,
                        duration,
                        bitrate);
            break;
        }
        // The text is unchanged and the returned length is not negative, but writtenType is still
        // -1. Callers must look at the type as well to know whether a description was written.
        default: return static_cast<int>(len);  // no description for this codec
        }
    }
    // Cuts back to where this description began. That also removes an m= line already added when
    // only the ptime line after it did not fit.
    if (!ok) {
        out[start] = '\0';
        return -1;
    }
    *writtenType = t;
    return static_cast<int>(len);
}

int SipSession::BuildSdpMedia(
    char* out, size_t size, int32_t sampleRate, int32_t codec, int32_t bitrate, int32_t channels)
{
    // The text already in out must be terminated and shorter than size; this checks that before
    // AppendMedia measures the room that is left.
    if (out == nullptr || size == 0 || std::strlen(out) >= size)
        return -1;
    // Rows with a fixed payload type keep it; the others take the one negotiated.
    int32_t pt = SendPayloadType();
    // Clear mode and the AAC and Opus kinds use the negotiated number. For the others a type left
    // from an earlier codec would be wrong, L16 at 44100 Hz in stereo being type 10 for example,
    // so -1 makes AppendMedia choose again.
    const bool fixedRow = clearMode == 0 && codec != 1 && codec != 2 && codec != kCodecAacHe &&
                          codec != kCodecAacHeV2 && codec != kCodecAacLc && codec != kCodecAacLd &&
                          codec != kCodecAacEld && codec != kCodecAacEldV2 &&
                          codec != kCodecOpusLowDelay && codec != kCodecOpusVoice &&
                          codec != kCodecOpusAudio;
    if (fixedRow)
        pt = -1;
    int32_t written = -1;
    const int n = AppendMedia(out, size, sampleRate, codec, bitrate, channels, pt, &written);
    // Stored so that the packets carry the number the description announced. When writing failed
    // the earlier type stays in force.
    if (n >= 0)
        SetSendPayloadType(written);
    return n;
}

// The payload type the offered description gives the station's own send format, or -1.
int32_t SipSession::OwnFormatType(const OfferedMedia& m) const
{
    if (config == nullptr)
        return -1;
    // The search follows the offer's order, so when several formats match, the one the peer named
    // first is used.
    for (int32_t i = 0; i < m.formatCount; ++i) {
        const int32_t t = m.formats[i];
        const int k = FindPayload(t);
        // The payload table is filled from one audio description only. A type that another
        // description lists is not in it, and this entry with just the number lets a static type
        // still match by its meaning, 8 as PCMA for example.
        PayloadEntry bare;
        bare.type = t;
        const PayloadEntry& e = k >= 0 ? remotePayloads[k] : bare;
        const bool match =
            clearMode != 0 ? Is(e.encoding, "clearmode")
                           : EntryIsCodec(e, config->codec, config->networkRate, config->channels);
        if (match)
            return t;
    }
    return -1;
}

// The answer: one description per offered one, in its order, with the mirrored direction.
// Descriptions that are not audio over RTP/AVP are refused with port 0.
int SipSession::AppendAnswerMedia(char* out, size_t size)
{
    size_t len = std::strlen(out);
    int audioCount = 0;
    // Counts the descriptions that will not be refused. With more than one, a sendrecv description
    // is answered with the station's own format, even when formats are to be forced.
    for (int i = 0; i < offeredMediaCount; ++i)
        audioCount += offeredMedia[i].usable;
    // The same layout test as in ReadOffer, with clear mode left out because one format then
    // serves both directions.
    const bool force = sdpLayout != 1 && sdpLayout != 2 && clearMode == 0;
    for (int i = 0; i < offeredMediaCount; ++i) {
        const OfferedMedia& m = offeredMedia[i];
        bool written = false;
        if (m.usable) {
            const int32_t dir = Mirror(m.direction);
            // The chosen receive format may belong to another description. Its type number means
            // something only in a description that lists it, so it is looked up in each one.
            bool listsReceive = false;
            for (int32_t k = 0; k < m.formatCount; ++k)
                listsReceive = listsReceive || m.formats[k] == receivePayload.type;
            // "Force format" to a one-description offer: it describes the offered format chosen
            // for receiving; the station still sends its own (sendPayloadType, set by ReadOffer).
            ReceiveFormat f{};
            // For an offered sendonly the mirrored direction is recvonly and the answer describes
            // what the station will receive. A mirrored sendonly describes what it sends.
            // ReceiveFormatOf comes before the direction test because it also fills f, which is
            // used next.
            const bool describeReceive =
                listsReceive && config != nullptr && ReceiveFormatOf(config, receivePayload, &f) &&
                (dir == kDirRecvOnly || (force && audioCount == 1 && dir == kDirSendRecv));
            int32_t t = -1;
            int n = 0;
            if (describeReceive) {
                // The peer's own number is used, as the format was taken from its list. The send
                // type is left alone here, because this description tells only what the station
                // accepts.
                n = AppendMedia(
                    out, size, f.rate, f.codec, f.bitrate, f.channels, receivePayload.type, &t);
            } else if (config != nullptr) {
                // When the offer does not list the station's format, OwnFormatType gives -1 and
                // the codec's default type is written.
                n = AppendMedia(out,
                                size,
                                config->networkRate,
                                config->codec,
                                config->bitrate,
                                config->channels,
                                OwnFormatType(m),
                                &t);
                if (n >= 0 && t >= 0)
                    SetSendPayloadType(t);
            }
            if (n < 0)
                return -1;
            len = static_cast<size_t>(n);
            // A codec without a description adds no text, so the type still is -1; the description
            // is then refused below like one that was never usable.
            written = t >= 0;
            if (written && !Append(out, size, &len, "%s", DirectionLine(dir)))
                return -1;
        }
        // An answer needs one m= line for every offered one, in the same order, since the peer
        // matches them by position. Leaving one out would shift all that follow; port 0 is the way
        // to say no.
        if (!written &&
            !Append(out, size, &len, "m=%s 0 %s %s\r\n", m.media, m.proto, m.firstFormat))
            return -1;
    }
    return static_cast<int>(len);
}

int SipSession::BuildSdp(char* out, size_t size, bool offer)
{
    if (out == nullptr || size == 0)
        return -1;
    // Emptied before anything can fail, so that a caller who uses the buffer after -1 finds an
    // empty string.
    out[0] = '\0';
    if (config == nullptr)
        return -1;
    size_t len = 0;
    // o= user: the account's user; "-" without one or when it cannot stand in the line. s= is
    // never empty (a peer's parser may refuse the whole description): "-" without a user agent.
    const char* user = accounts != nullptr ? accounts[0].user : "";
    // The fields of the o= line are split at spaces, so a user with a space, a control character
    // or a byte outside ASCII would move them. Such a user, or one of 128 characters or more, is
    // replaced by "-".
    bool userOk = user[0] != '\0' && std::strlen(user) < 128;
    for (const char* p = user; userOk && *p != '\0'; ++p)
        userOk = *p > ' ' && *p < 0x7f;
    // A colon appears in an IPv6 literal and not in an IPv4 one, which is enough to name the
    // address type for both the o= and the c= line.
    const char* type = std::strchr(localAddress, ':') != nullptr ? "IP6" : "IP4";
    bool ok = Append(out,
                     size,
                     &len,
                     "v=0\r\no=%s %lu 0 IN %s %s\r\ns=%s\r\nc=IN %s %s\r\nt=0 0\r\n",
                     userOk ? user : "-",
                     static_cast<unsigned long>(clock()),
                     type,
                     localAddress,
                     userAgent[0] != '\0' ? userAgent : "-",
                     type,
                     localAddress);
    int32_t t = -1;
    if (ok && offer)
        offeredMediaCount = 0;  // an own offer: a later answer is no longer to that one
    // An answer is written only when ReadOffer has left its descriptions. Without them the
    // station's own formats are described as in an offer, even if the caller asked for an answer.
    if (ok && !offer && offeredMediaCount > 0) {
        const int n = AppendAnswerMedia(out, size);
        ok = n >= 0;
        len = ok ? static_cast<size_t>(n) : len;
    } else if (ok) {
        const int n = BuildSdpMedia(
            out, size, config->networkRate, config->codec, config->bitrate, config->channels);
        ok = n >= 0;
        len = ok ? static_cast<size_t>(n) : len;
        const int32_t sendType = SendPayloadType();
        if (!ok) {
            // reported below
        } else if (HasText(config->sdpExtra)) {
            // The extra text stands between two direction lines, the first for the description
            // already written and the second after the text. No line end is added, so the text
            // must end with its own CRLF or a=sendonly would not start a line.
            ok = Append(out, size, &len, "a=sendrecv\r\n%sa=sendonly\r\n", config->sdpExtra);
        } else if (sdpLayout == 1 || sdpLayout == 2) {
            ok = Append(out, size, &len, "a=sendrecv\r\n");
        } else {
            // Separate send and receive descriptions. Without a receive format the one
            // description carries both directions. The receive description takes its own default
            // payload type, and the station keeps sending with the send description's.
            char receive[1024] = {};
            // Written into a buffer of its own because a=sendonly has to follow the send
            // description, and that line is right only if a receive description comes after it.
            // The result is send description, a=sendonly, receive description, a=recvonly.
            const int n2 = AppendMedia(receive,
                                       sizeof(receive),
                                       config->rxRate.load(std::memory_order_relaxed),
                                       config->rxCodec.load(std::memory_order_relaxed),
                                       config->rxBitrate.load(std::memory_order_relaxed),
                                       config->rxChannels.load(std::memory_order_relaxed),
                                       -1,
                                       &t);
            // An unknown receive codec gives length 0 and type -1, a description that does not fit
            // gives -1; both end in the single sendrecv description.
            if (n2 > 0 && t >= 0)
                ok = Append(out, size, &len, "a=sendonly\r\n%sa=recvonly\r\n", receive);
            else
                ok = Append(out, size, &len, "a=sendrecv\r\n");
            SetSendPayloadType(sendType);
        }
    }
    // A station's own attributes take the place of the jitter lines, and they are written into
    // answers too, while the jitter lines go into offers only.
    if (ok && HasText(config->sdpAttributes)) {
        AppendAttributes(out, size, &len, config->sdpAttributes);
    } else if (ok && offer && config->nacipDefaults != 0) {
        // The low half is the minimum and the high half the range above it, as ReadOffer packs
        // them. 0x00640014 has low 20 and high 100 and is written as "auto 20-120"; with a high
        // half of 0 it would be "fixed 20".
        const uint32_t word = config->jitterBuffer;
        const int32_t low = static_cast<int32_t>(word & 0xFFFFu);
        const int32_t high = static_cast<int32_t>(word >> 16);
        ok = Append(out, size, &len, "a=ebuacip:jb 0\r\n") &&
             (high != 0
                  ? Append(out, size, &len, "a=ebuacip:jbdef 0 auto %d-%d\r\n", low, low + high)
                  : Append(out, size, &len, "a=ebuacip:jbdef 0 fixed %d\r\n", low));
    }
    // Every failed step above ends here, so the caller gets a whole description or an empty text,
    // never the beginning of one.
    if (!ok) {
        out[0] = '\0';
        EngineTrace(kTraceWarning, "sdp: the description does not fit %zu bytes", size);
        return -1;
    }
    return static_cast<int>(len);
}

// ---- readers

// One media description's attributes (and, with media -1, the session's). An offer reads every
// key; an answer reads rtpmap and the format keys only. lastSeen takes every sendonly, recvonly
// and sendrecv line, own every direction line (inactive too).
void SipSession::ReadMediaAttributes(
    const sdp_message_t* remote, int media, bool offer, int32_t* lastSeen, int32_t* own)
{
    // FindPayload decides which rtpmap and fmtp lines count, so the payload table must have been
    // filled by ReadFormats before this is called. Lines for types it does not hold are skipped.
    const osip_list_t* list = &remote->a_attributes;
    if (media >= 0) {
        const auto* m =
            static_cast<const sdp_media_t*>(osip_list_get(List(remote->m_medias), media));
        if (m == nullptr)
            return;
        list = &m->a_attributes;
    }
    const int count = osip_list_size(List(*list));
    for (int i = 0; i < count; ++i) {
        const auto* a = static_cast<const sdp_attribute_t*>(osip_list_get(List(*list), i));
        if (a == nullptr || a->a_att_field == nullptr)
            continue;
        const char* field = a->a_att_field;
        // Attributes such as a=sendrecv have no value. An empty text stands in for it, so the
        // number readers below fail in the normal way and need no null test.
        const char* value = a->a_att_value != nullptr ? a->a_att_value : "";
        const int32_t dir = DirectionCode(field);
        if (dir >= 0) {
            // An inactive line changes the description's own direction but not the one the payload
            // choice follows, so a disabled description does not undo the direction of another.
            if (offer && dir != kDirInactive && lastSeen != nullptr)
                *lastSeen = dir;
            if (own != nullptr)
                *own = dir;
            continue;
        }
        if (media < 0)
            continue;  // the session's lines only give the direction
        if (Is(field, "rtpmap")) {
            // "<type> <encoding>/<rate>[/<channels>]"
            const char* p = value;
            int32_t pt = 0;
            int32_t rate = 0;
            int32_t channels = 1;
            // RTP payload types have seven bits, so 127 is the highest. In "97
            // mpeg4-generic/48000/2" this reads 97 and leaves p at the space before the name.
            if (!ReadNumber(&p, &pt) || pt > 127)
                continue;
            SkipSpaces(&p);
            const char* slash = std::strchr(p, '/');
            if (slash == nullptr || slash == p)
                continue;
            const size_t encodingLength = static_cast<size_t>(slash - p);
            const char* r = slash + 1;
            if (!ReadNumber(&r, &rate) || rate < 1 || rate > kMaxRate)
                continue;
            // The channel part is optional and defaults to 1. The comma steps over the second
            // slash before the number is read; when the part is there but unusable the whole line
            // is dropped, with nothing yet stored.
            if (*r == '/' &&
                (++r, !ReadNumber(&r, &channels) || channels < 1 || channels > kMaxChannels))
                continue;
            const int k = FindPayload(pt);
            if (k < 0)
                continue;
            PayloadEntry& e = remotePayloads[k];
            // A name too long for the field stays empty instead of being cut, so it cannot be
            // taken for another encoding. A dynamic type is then passed over by ChoosePayload.
            e.encoding[0] = '\0';
            if (encodingLength < sizeof(e.encoding)) {
                std::memcpy(e.encoding, p, encodingLength);
                e.encoding[encodingLength] = '\0';
            }
            e.sampleRate = rate;
            // Opus always announces two channels in its rtpmap, so the number means nothing. It
            // starts as mono, and sprop-stereo=1 in the fmtp line raises it to 2.
            e.channels = Is(e.encoding, "OPUS") ? 1 : channels;
        } else if (offer && (Is(field, "ebuacip") || Is(field, "proaudio"))) {
            // Finds the key anywhere in the value. "jbdef 0 auto 20-120" gives profile 0, kind
            // "auto", minimum 20 and maximum 120; "jbdef 1 fixed 40" gives profile 1 with 40 and
            // no maximum.
            const char* at = std::strstr(value, "jbdef ");
            if (at == nullptr)
                continue;
            // "<profile> <kind> <minimum>[-<maximum>]"
            const char* p = at + 6;
            int32_t profile = 0;
            int32_t minimum = 0;
            int32_t maximum = -1;
            SkipSpaces(&p);
            if (*p == '-' || !ReadNumber(&p, &profile)) {
                continue;  // negative profile numbers are ignored
            }
            SkipSpaces(&p);
            const char* kind = p;
            while (*p != '\0' && *p != ' ' && *p != '\t')
                ++p;
            const size_t kindLength = static_cast<size_t>(p - kind);
            SkipSpaces(&p);
            // Values stop at 65535 because ReadOffer packs the minimum and the range into 16 bits
            // each; a larger minimum would spill into the range.
            if (!ReadNumber(&p, &minimum) || minimum > 65535)
                continue;
            if (*p == '-') {
                ++p;
                if (!ReadNumber(&p, &maximum) || maximum > 65535)
                    continue;
            }
            // Higher profile numbers share the last slot, which keeps the index inside the table.
            // ReadOffer takes the lowest slot that has a mode, so that one is used last.
            JitterProfile& j = jitterProfiles[profile > 31 ? 31 : profile];
            // The kind is not terminated, so its length is compared first. Any other word changes
            // nothing, and the profile keeps the mode it had.
            if (kindLength == 5 && strncasecmp(kind, "fixed", 5) == 0) {
                j.mode = 0;
                j.minimum = minimum;
                j.maximum = -1;
            } else if (kindLength == 4 && strncasecmp(kind, "auto", 4) == 0) {
                j.mode = 1;
                j.minimum = minimum;
                j.maximum = maximum;
            }
        } else if (Is(field, "fmtp")) {
            const char* p = value;
            int32_t pt = 0;
            if (!ReadNumber(&p, &pt) || pt > 127)
                continue;
            const int k = FindPayload(pt);
            if (k < 0)
                continue;
            PayloadEntry& e = remotePayloads[k];
            // Both look at the name stored by the rtpmap line, so the keys that depend on them
            // take effect when that line came before this one.
            const bool opus = Is(e.encoding, "OPUS");
            const bool mpa = Is(e.encoding, "MPA");
            // Words split at " ", ";" and "="; a known key takes the word after it.
            const auto isSeparator = [](char c) { return c == ' ' || c == ';' || c == '='; };
            // While this is null the next word is taken as a key. It points into the attribute's
            // text and is not terminated, so keyLength always goes with it.
            const char* key = nullptr;
            size_t keyLength = 0;
            while (*p != '\0') {
                while (*p != '\0' && isSeparator(*p))
                    ++p;
                if (*p == '\0')
                    break;
                const char* word = p;
                while (*p != '\0' && !isSeparator(*p))
                    ++p;
                const size_t n = static_cast<size_t>(p - word);
                if (key == nullptr) {
                    key = word;
                    keyLength = n;
                    continue;
                }
                // The value, as a bounded text; longer than 31 characters it is stored empty.
                char text[32] = {};
                if (n < sizeof(text))
                    std::memcpy(text, word, n);
                // The lengths are compared first, so a key that is only the beginning of a name,
                // or longer than it, does not match.
                const auto keyIs = [&](const char* name) {
                    return keyLength == std::strlen(name) && strncasecmp(key, name, keyLength) == 0;
                };
                bool known = true;
                if (keyIs("constantDuration")) {
                    // The whole 32-byte buffer is copied, zero padding included, so the text is
                    // always terminated. The three fields filled this way must each be at least as
                    // large as text.
                    std::memcpy(e.constantDuration, text, sizeof(text));
                } else if (keyIs("config")) {
                    std::memcpy(e.config, text, sizeof(text));
                } else if (keyIs("bitrate") || (offer && keyIs("maxaveragebitrate"))) {
                    std::memcpy(e.bitrate, text, sizeof(text));
                } else if (!offer && keyIs("sbr")) {
                    // The peer's AAC carries SBR: HE-AAC's frame of 2048 samples.
                    if (text[0] == '1')
                        std::strcpy(e.constantDuration, "2048");
                } else if (keyIs("sprop-stereo")) {
                    if (opus)
                        e.channels = std::strcmp(text, "1") == 0 ? 2 : 1;
                } else if (offer && keyIs("cbr")) {
                    // This changes the station's own setting: AppendMedia writes the same value
                    // into the cbr key of its next Opus description.
                    if (opus && config != nullptr)
                        config->opusCbr = text[0] == '1' ? 1 : 0;
                } else if (keyIs("mode")) {
                    // The MPA rtpmap has no channel count, so the mode gives it. An unknown mode
                    // counts as mono, like single_channel.
                    if (mpa)
                        e.channels = (Is(text, "stereo") || Is(text, "joint_stereo") ||
                                      Is(text, "dual_channel"))
                                         ? 2
                                         : 1;
                } else if (keyIs("samplerate")) {
                    int32_t rate = 0;
                    // Puts the real sampling rate in place of the 90000 clock that the rtpmap
                    // stored. An unusable number leaves the clock value, which MpaRate later
                    // receives.
                    if (mpa && NumberIn(text, 1, kMaxRate, &rate))
                        e.sampleRate = rate;
                } else {
                    known = false;
                }
                // A known key used the word; an unknown one leaves it to be the next key.
                if (known) {
                    key = nullptr;
                } else {
                    // Words that form no known pair shift the pairing by one until it fits again.
                    // In "layer=2; samplerate=48000" the key layer is unknown, so "2" becomes the
                    // key; that is unknown too, so samplerate becomes the key, and 48000 is then
                    // read as its value.
                    key = word;
                    keyLength = n;
                }
            }
        } else if (offer && Is(field, "ptime")) {
            int32_t ms = 0;
            // A packet time outside 1 to 1000 ms is ignored and the configured one stays.
            if (NumberIn(value, 1, 1000, &ms) && config != nullptr)
                config->ptime = ms;
        }
    }
}

namespace {

// The peer's audio address and port; false when either is missing or not usable.
bool AudioTarget(const sdp_message_t* remote, char* address, size_t capacity, int32_t* port)
{
    auto* sdp = const_cast<sdp_message_t*>(remote);
    const sdp_connection_t* c = sipua::eXosip_get_audio_connection(sdp);
    const sdp_media_t* m = sipua::eXosip_get_audio_media(sdp);
    if (c == nullptr || m == nullptr || c->c_addr == nullptr || m->m_port == nullptr)
        return false;
    int32_t p = 0;
    // Port 0 marks a refused or disabled description, so it fails here together with text that is
    // no number.
    if (!NumberIn(m->m_port, 1, 65535, &p))
        return false;
    // A host name or an address literal: visible characters only.
    for (const char* a = c->c_addr; *a != '\0'; ++a)
        if (*a <= ' ' || *a >= 0x7f)
            return false;
    if (c->c_addr[0] == '\0' || CopyBoundedString(address, capacity, c->c_addr) != 0)
        return false;
    *port = p;
    return true;
}

// The payload types of the audio media's formats (at most the table's nine), in its order.
void ReadFormats(const sdp_media_t* m, PayloadEntry* table, int32_t* formats, int32_t* count)
{
    int kept = 0;
    const int n = osip_list_size(const_cast<osip_list_t*>(&m->m_payloads));
    // One slot is kept back for the blank entry that ends the table. The same limit holds when
    // only type numbers are collected, so a description's list is never longer than the table's.
    for (int i = 0; i < n && kept < kMaxRemotePayloads - 1; ++i) {
        const auto* text =
            static_cast<const char*>(osip_list_get(const_cast<osip_list_t*>(&m->m_payloads), i));
        int32_t type = 0;
        // A format that is not a number from 0 to 127 is skipped without using up a slot, so the
        // kept ones stay next to each other in the peer's order.
        if (!NumberIn(text, 0, 127, &type))
            continue;
        if (table != nullptr) {
            table[kept] = PayloadEntry{};
            table[kept].type = type;
            table[kept].channels = 1;
        }
        if (formats != nullptr)
            formats[kept] = type;
        ++kept;
    }
    // The loops in FindPayload and ChoosePayload stop at type -1, and this default entry provides
    // it. Without it they would run on into what an earlier description left behind.
    if (table != nullptr)
        table[kept] = PayloadEntry{};
    if (count != nullptr)
        *count = kept;
}

}  // namespace

// Returns 0 when the offer can be answered, else the SIP status to refuse it with: 400 for a
// description that cannot be used, 488 when there are too many descriptions or no known format.
// The payloads, address and port of the session are stored only on success.
int SipSession::ReadOffer(const sdp_message_t* remote)
{
    offeredMediaCount = 0;
    for (JitterProfile& j : jitterProfiles)
        j = JitterProfile{};
    for (PayloadEntry& e : remotePayloads)
        e = PayloadEntry{};
    if (remote == nullptr || config == nullptr)
        return 400;
    // Read into a local first, so an offer refused further down does not redirect media that is
    // already running.
    char address[sizeof(remoteMediaAddress)];
    int32_t port = 0;
    if (!AudioTarget(remote, address, sizeof(address), &port))
        return 400;
    const sdp_media_t* audio = sipua::eXosip_get_audio_media(const_cast<sdp_message_t*>(remote));
    // Has to come before the attributes are read, since an rtpmap or fmtp line is stored only for
    // a type already in the table.
    ReadFormats(audio, remotePayloads, nullptr, nullptr);

    // Every media description: its attributes, and its record for the answer.
    const int mediaCount = osip_list_size(List(remote->m_medias));
    // Each description needs a record so that the answer can hold a line for it. More than the
    // array holds could not be answered completely, so the offer is refused as a whole.
    if (mediaCount > kMaxOfferedMedia)
        return 488;
    // The choice follows the last direction line seen anywhere; the answer mirrors each
    // description's own (the session's when it has none).
    int32_t sessionDirection = kDirSendRecv;
    // Read before the descriptions because its direction is the default for every one that has
    // none of its own.
    ReadMediaAttributes(remote, -1, true, &sessionDirection, nullptr);
    int32_t direction = sessionDirection;
    for (int i = 0; i < mediaCount; ++i) {
        const auto* m = static_cast<const sdp_media_t*>(osip_list_get(List(remote->m_medias), i));
        if (m == nullptr)
            return 400;
        OfferedMedia& o = offeredMedia[i];
        o = OfferedMedia{};
        o.direction = sessionDirection;
        ReadMediaAttributes(remote, i, true, &direction, &o.direction);
        CopyToken(o.media, sizeof(o.media), m->m_media, "audio");
        CopyToken(o.proto, sizeof(o.proto), m->m_proto, "RTP/AVP");
        CopyToken(o.firstFormat,
                  sizeof(o.firstFormat),
                  static_cast<const char*>(osip_list_get(List(m->m_payloads), 0)),
                  "0");
        ReadFormats(m, nullptr, o.formats, &o.formatCount);
        int32_t p = 0;
        // Decides between a real answer and a port 0 line. Another transport, such as RTP/SAVP, a
        // port of 0 or a format list without any usable number makes the description unusable.
        o.usable = Is(m->m_media, "audio") && Is(m->m_proto, "RTP/AVP") &&
                   NumberIn(m->m_port, 1, 65535, &p) && o.formatCount > 0;
    }

    // Jitter: the lowest profile number with a mode.
    for (const JitterProfile& j : jitterProfiles) {
        if (j.mode < 0)
            continue;
        // The minimum alone, with an upper half of 0, means a fixed buffer. An "auto" line without
        // a maximum ends here too.
        if (j.mode == 0 || j.maximum < 0) {
            config->jitterBuffer = static_cast<uint32_t>(j.minimum);
        } else {
            const int32_t range =
                j.maximum > j.minimum ? j.maximum - j.minimum : j.minimum - j.maximum;
            // For "auto 20-120" the range is 100, so the word becomes (100 << 16) + 20 = 6553620.
            // BuildSdp takes it apart in the same way when it writes an offer.
            config->jitterBuffer =
                (static_cast<uint32_t>(range) << 16) + static_cast<uint32_t>(j.minimum);
        }
        break;
    }

    const int chosen = ChoosePayload(false);
    if (chosen < 0) {
        EngineTrace(kTraceWarning, "sdp: the offer holds no usable format");
        offeredMediaCount = 0;
        return 488;
    }
    // Set only now that a format is chosen, so any earlier return leaves 0 and no answer is built
    // from a refused offer. It must come before the search for the station's own type below, which
    // loops up to it.
    offeredMediaCount = mediaCount;
    const PayloadEntry& entry = remotePayloads[chosen];
    const bool force = sdpLayout != 1 && sdpLayout != 2;
    // The direction is the peer's: when it only sends, the station needs a receive format, and
    // when it only receives, a send format. The payload of the other direction stays as it was.
    if (direction == kDirSendOnly) {
        receivePayload = entry;
    } else if (direction == kDirRecvOnly) {
        sendPayload = entry;
        if (sdpLayout == 2)
            SetSendCodecFromPayload();
    } else if (clearMode != 0) {
        // Clear mode uses the one chosen entry both ways, and its type is also what our packets
        // will carry.
        sendPayload = receivePayload = entry;
        SetSendPayloadType(entry.type);
        FillNetInputWithCodec();
    } else if (sdpLayout == 2) {
        // In this layout the station takes over the peer's format for sending as well, so the
        // engine's send fields and its receive fields are both set from the same entry.
        sendPayload = receivePayload = entry;
        SetSendCodecFromPayload();
        FillNetInputWithCodec();
    } else if (force) {
        receivePayload = entry;
        FillNetInputWithCodec();
        // The station sends its own format, with the type the offer gives it when it lists it.
        int32_t own = -1;
        // Searches the descriptions in the offer's order and stops at the first that lists the
        // station's format. If none does, -1 is stored, and AppendMedia will use the default type
        // of the codec.
        for (int i = 0; i < offeredMediaCount && own < 0; ++i)
            if (offeredMedia[i].usable)
                own = OwnFormatType(offeredMedia[i]);
        SetSendPayloadType(own);
    } else {
        FillNetInputWithCodec();
        SetSendPayloadType(-2);
        // This -2 is the mark AppendMedia looks for: it then copies the AAC config it writes into
        // receivePayload.config. The receive fields are filled before this from the payload as it
        // stood.
        receivePayload.type = -2;
    }
    CopyBoundedString(remoteMediaAddress, address);
    remotePort = port;
    return 0;
}

// Only the receiving side is taken from an answer; the station goes on sending the format it
// offered. Returns 0, or 400 when there is no description or no usable audio address and port.
int SipSession::ReadAnswer(const sdp_message_t* remote)
{
    offeredMediaCount = 0;
    for (PayloadEntry& e : remotePayloads)
        e = PayloadEntry{};
    if (remote == nullptr)
        return 400;
    char address[sizeof(remoteMediaAddress)];
    int32_t port = 0;
    if (!AudioTarget(remote, address, sizeof(address), &port))
        return 400;
    auto* sdp = const_cast<sdp_message_t*>(remote);
    const sdp_media_t* video = sipua::eXosip_get_video_media(sdp);
    int32_t videoPort = 0;
    // Port 0 is let through here, unlike for audio, so a refused video description is also
    // recorded. Without a video description the old value stays.
    if (video != nullptr && NumberIn(video->m_port, 0, 65535, &videoPort) && config != nullptr)
        config->remoteVideoPort = videoPort;
    ReadFormats(sipua::eXosip_get_audio_media(sdp), remotePayloads, nullptr, nullptr);
    // Reads the first description only, and as an answer, so jitter, ptime and cbr lines in it do
    // not change the station's settings.
    ReadMediaAttributes(remote, 0, false, nullptr, nullptr);
    const int chosen = ChoosePayload(true);
    // The index needs no test: with true as its argument ChoosePayload makes up a G.722 entry when
    // it finds nothing, and so never returns -1.
    receivePayload = remotePayloads[chosen];
    FillNetInputWithCodec();
    // A peer behind a media relay at the proxy answers with 0.0.0.0.
    if (std::strcmp(address, "0.0.0.0") == 0)
        CopyBoundedString(remoteMediaAddress, proxyHost);
    else
        CopyBoundedString(remoteMediaAddress, address);
    remotePort = port;
    return 0;
}

// ---- choice and translation

int SipSession::ChoosePayload(bool assumeG722)
{
    // Clear mode takes the peer's clearmode format when it offers one.
    if (clearMode != 0)
        for (int i = 0; i < kMaxRemotePayloads && remotePayloads[i].type != -1; ++i)
            if (remotePayloads[i].type >= 96 && Is(remotePayloads[i].encoding, "clearmode"))
                return i;
    // The order of these names has no weight. The loop below goes through the peer's list outside
    // and this one inside, so the peer's preference decides.
    static const char* const kDynamic[] = {"mpeg4-generic",
                                           "opus",
                                           "L16",
                                           "L24",
                                           "ULCCS",
                                           "ULCC",
                                           "ULCC24",
                                           "MPA",
                                           "G722",
                                           "PCMU",
                                           "PCMA",
                                           "clearmode"};
    // The first format the station knows wins, static or dynamic. The choice also writes into the
    // table, so the entry returned is complete even if the peer sent no rtpmap for it.
    for (int i = 0; i < kMaxRemotePayloads - 1 && remotePayloads[i].type != -1; ++i) {
        PayloadEntry& e = remotePayloads[i];
        // Overwrites whatever an rtpmap said, because the meaning of these static numbers is
        // fixed.
        const auto name = [&e](const char* n, int32_t channels, int32_t rate) {
            CopyBoundedString(e.encoding, n);
            e.channels = channels;
            e.sampleRate = rate;
        };
        switch (e.type) {
        case 0:
        case 8:
        case 9:
            name(e.type == 0 ? "PCMU" : e.type == 8 ? "PCMA" : "G722", 1, 8000);
            std::strcpy(e.bitrate, "64000");
            return i;
        case 10: name("L16", 2, 44100); return i;
        case 11: name("L16", 1, 44100); return i;
        // Unlike the cases above, the rate and channels are kept, because samplerate and mode in
        // the fmtp line may have set them.
        case 14: CopyBoundedString(e.encoding, "MPA"); return i;
        default: break;
        }
        // Other static types, 18 for example, are passed over even if their rtpmap names a known
        // encoding; only numbers from 96 up are free to be assigned.
        if (e.type < 96)
            continue;
        for (const char* n : kDynamic)
            if (Is(e.encoding, n))
                return i;
    }
    if (!assumeG722)
        return -1;
    // The receiver detects the real payload; G.722 is what such peers most often send.
    PayloadEntry& e = remotePayloads[0];
    // The first slot is overwritten and the second made blank, so the table now holds just this
    // assumed entry and later searches find nothing of the peer's list.
    e = PayloadEntry{};
    e.type = 9;
    e.channels = 1;
    e.sampleRate = 8000;
    std::strcpy(e.encoding, "G722");
    std::strcpy(e.bitrate, "64000");
    remotePayloads[1] = PayloadEntry{};
    return 0;
}

// Returns the index in the table, not the type, and the first one if a number is listed twice. A
// search for -1 finds nothing, as the loop stops there.
int SipSession::FindPayload(int32_t type) const
{
    for (int i = 0; i < kMaxRemotePayloads && remotePayloads[i].type != -1; ++i)
        if (remotePayloads[i].type == type)
            return i;
    return -1;
}

void SipSession::SetSendCodecFromPayload()
{
    if (config == nullptr)
        return;
    EngineConfig* c = config;
    // These device types send G.722 mono whatever the payload says. Rate, bitrate and payload type
    // stay as configured.
    if (c->deviceType == 23 || c->deviceType == 24) {
        c->codec = kCodecG722;
        c->channels = 1;
        return;
    }
    const PayloadEntry& e = sendPayload;
    const int32_t channels = UsableChannels(e.channels);
    int32_t bitrate = 0;
    const bool hasBitrate = BitrateOf(e, &bitrate);
    // An unusable rate leaves the configured one in place, while the channels are always set, as
    // they were already brought into range.
    const auto setRate = [&]() {
        if (UsableRate(e.sampleRate))
            c->networkRate = e.sampleRate;
        c->channels = channels;
    };
    if (Is(e.encoding, "mpeg4-generic")) {
        // The payload's own config decides (the one received names what the peer sends).
        int32_t frame = 0;
        c->codec = AacCodecOf(e, e.config, c->deviceType, true, &frame);
        setRate();
        if (hasBitrate)
            c->bitrate = bitrate;
        // The number belongs to the peer's description, so it is kept for the packets and for the
        // answer that BuildSdpMedia writes.
        SetSendPayloadType(e.type);
        // A frame length comes only with AAC-LD and AAC-ELD. For the other kinds the frame size
        // and config text stay as they are.
        if (frame != 0) {
            c->frameSize = frame;
            // Checked because the AAC encoder reads this text. The whole field is copied with its
            // zero padding, so the target must have room for at least that many bytes.
            if (c->aacConfigText != nullptr && IsHexText(e.config))
                std::memcpy(c->aacConfigText, e.config, sizeof(e.config));
        }
    } else if (Is(e.encoding, "opus")) {
        c->codec = kCodecOpusAudio;
        setRate();
        c->bitrate = hasBitrate ? bitrate : 64000;
        SetSendPayloadType(e.type);
    } else if (Is(e.encoding, "L16") || Is(e.encoding, "L24")) {
        const bool l16 = Is(e.encoding, "L16");
        c->codec = l16 ? kCodecL16 : kCodecL24;
        setRate();
        // Uses networkRate and not the entry's rate, so setRate must have run: it holds the peer's
        // rate if usable and the old one if not. Two channels of L24 at 48000 give 2304000 bit/s.
        c->bitrate =
            static_cast<int32_t>(static_cast<int64_t>(channels) * c->networkRate * (l16 ? 16 : 24));
    } else if (Is(e.encoding, "ULCC") || Is(e.encoding, "ULCCS") || Is(e.encoding, "ULCC24")) {
        c->codec = Is(e.encoding, "ULCC")    ? kCodecUlcc
                   : Is(e.encoding, "ULCCS") ? kCodecUlccS
                                             : kCodecUlcc24;
        setRate();
        c->bitrate = hasBitrate ? bitrate : 64000;
    } else if (Is(e.encoding, "MPA")) {
        c->codec = kCodecMp2;
        // The entry still holds the 90000 clock when the fmtp line gave no sampling rate, so the
        // value goes through MpaRate and not through setRate.
        c->networkRate = MpaRate(e.sampleRate);
        c->channels = channels;
        if (hasBitrate)
            c->bitrate = bitrate;
    } else if (Is(e.encoding, "G722") || Is(e.encoding, "PCMU") || Is(e.encoding, "PCMA")) {
        c->codec = Is(e.encoding, "G722")   ? kCodecG722
                   : Is(e.encoding, "PCMU") ? kCodecG711U
                                            : kCodecG711A;
        c->channels = 1;
        c->bitrate = 64000;
    }
}

void SipSession::FillNetInputWithCodec()
{
    ReceiveFormat f;
    // f has no values until ReceiveFormatOf succeeds, so the return must come before the stores.
    // With an unknown encoding the engine goes on receiving as before.
    if (config == nullptr || !ReceiveFormatOf(config, receivePayload, &f))
        return;
    // The four fields are atomic one by one; relaxed order gives a reader on another thread no
    // promise about the order in which it sees them change.
    config->rxCodec.store(f.codec, std::memory_order_relaxed);
    config->rxRate.store(f.rate, std::memory_order_relaxed);
    config->rxBitrate.store(f.bitrate, std::memory_order_relaxed);
    config->rxChannels.store(f.channels, std::memory_order_relaxed);
}
