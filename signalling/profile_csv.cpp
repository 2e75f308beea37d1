// Profile CSV reader and writer.
// Stored phonebooks depend on the reader's quirks: a line end is one or two of CR and LF ("\r\n",
// "\n\r" and "\n\n" each end one line), the first empty line ends the records, fields are taken
// by position under the header's columns, and every column keeps its own conversion. Numbers
// saturate; texts too long for their field are stored empty, never cut.
#include "profile_csv.h"

#include <cstdint>
#include <cstring>
#include <iterator>
#include <strings.h>

// clang-format off
const char* const kCsvColumnNames[kCsvColumnCount] = {
    "profile", "Server", "User", "Password", "Mount", "Description", "Protocol", "Encoder", "Mode",
    "Bitrate", "Global RTP/UDP", "Send Password", "Filter on Password", "Extra jitter buffer",
    "Comp mode", "Comp Codec", "Comp bitrate", "QOS", "Flow", "Sample-rate", "Stream Title",
    "req codec", "req bitrate", "req channels", "req sample-rate", "STUN server", "Answer mode",
    "Frames", "Folder", "Locked", "Dynamic jitter buffer", "Video resolution", "Video bitrate",
    "ptime", "Secure Seed", "Video FF interval", "Video Framerate", "Pushtotalk", "AutoRecord",
    "opus cbr", "Stream cloning", "ClearMode", "Redial", "StreamIcon", "RecName", "Hidden",
    "StartTime", "Duration", "Hostcode",
};
// clang-format on

namespace {

// clang-format off
// Indexes into kCsvColumnNames.
enum Column : int {
    // The order has to stay that of kCsvColumnNames, because the parser stores a header match's
    // index as the column and the export uses the same number to pick the name: "Server" is at
    // index 1 and kColServer is 1. A column inserted in one list alone shifts all that follow.
    kColProfile, kColServer, kColUser, kColPassword, kColMount, kColDescription, kColProtocol,
    kColEncoder, kColMode, kColBitrate, kColGlobalRtpUdp, kColSendPassword, kColFilterOnPassword,
    kColExtraJitter, kColCompMode, kColCompCodec, kColCompBitrate, kColQos, kColFlow,
    kColSampleRate, kColStreamTitle, kColReqCodec, kColReqBitrate, kColReqChannels,
    kColReqSampleRate, kColStunServer, kColAnswerMode, kColFrames, kColFolder, kColLocked,
    kColDynamicJitter, kColVideoResolution, kColVideoBitrate, kColPtime, kColSecureSeed,
    kColVideoFFInterval, kColVideoFramerate, kColPushToTalk, kColAutoRecord, kColOpusCbr,
    kColStreamCloning, kColClearMode, kColRedial, kColStreamIcon, kColRecName, kColHidden,
    kColStartTime, kColDuration, kColHostCode,
    kColUnknown = -1,
};

// The layout of device type 39, which reads no comp, req, QOS or Flow columns.
constexpr int kLayout39[] = {
    kColProfile, kColServer, kColUser, kColPassword, kColMount, kColDescription, kColProtocol,
    kColEncoder, kColMode, kColBitrate, kColGlobalRtpUdp, kColSendPassword, kColFilterOnPassword,
    kColExtraJitter, kColQos, kColSampleRate, kColStreamTitle, kColStunServer, kColAnswerMode,
    kColFrames, kColFolder, kColLocked, kColDynamicJitter, kColVideoResolution, kColVideoBitrate,
    kColPtime, kColSecureSeed, kColVideoFFInterval, kColVideoFramerate, kColPushToTalk,
    kColAutoRecord, kColOpusCbr, kColStreamCloning, kColClearMode, kColRedial, kColStreamIcon,
    kColRecName, kColHidden, kColStartTime, kColDuration, kColHostCode,
};
// clang-format on
constexpr DeviceType kDeviceType41Columns = 39;

// Header fields past this many are not looked at; station fields past it are ignored.
constexpr int kMaxColumns = 64;
// A first line naming fewer known columns than this is not taken for a profile header, and the
// parse returns 0.
constexpr int kMinKnownColumns = 4;

// One table serves both directions: the reader looks up the keyword, the writer the protocol.
struct ProtocolKeyword {
    const char* keyword;
    int32_t protocol;
};

// Written in this order's first match; "sip" is read only.
constexpr ProtocolKeyword kProtocolKeywords[] = {
    {"icecast", kProtocolIcecast},
    {"shoutcast", kProtocolShoutcast},
    {"rtp", kProtocolRtp},
    {"udp", kProtocolUdp},
    {"nacip", kProtocolSip},
    {"sip", kProtocolSip},
    {"mc-rcv", kProtocolMulticastReceiver},
    {"mc-src", kProtocolMulticastSource},
    {"orva", kProtocolOrva},
    {"sc-rtp", kProtocolScRtp},
    {"avsip", kProtocolAvSip},
    {"avrtp", kProtocolAvRtp},
    {"sc-avrtp", kProtocolAvScRtp},
    {"srt-tx", kProtocolSrtSend},
    {"srt-rx", kProtocolSrtReceive},
};

// Compares the whole field without regard to case; blanks around a word are not trimmed, so " yes"
// is not "yes".
bool FieldIs(const std::string& field, const char* keyword)
{
    return strcasecmp(field.c_str(), keyword) == 0;
}

// ---- reading

bool IsLineEnd(char c)
{
    return c == '\n' || c == '\r';
}

// Splits one line [p, end) into fields. A field that begins with a double quote runs to the
// closing quote, a doubled quote inside it standing for one quote, and anything between the
// closing quote and the next separator is dropped; an unterminated quote runs to the line's end.
// A field without a leading quote runs to the next separator and loses any quote inside it.
void SplitFields(const char* p, const char* end, std::vector<std::string>* fields)
{
    // The line a,"b ""c"" d"x, gives three fields: a, then b "c" d, with the x after the closing
    // quote dropped, then an empty one, because a trailing separator opens one more field. An
    // empty line gives one empty field.
    fields->clear();
    for (;;) {
        std::string field;
        if (p < end && *p == '"') {
            ++p;
            for (;;) {
                const char* q = static_cast<const char*>(std::memchr(p, '"', end - p));
                if (q == nullptr) {
                    field.append(p, end);
                    p = end;
                    break;
                }
                field.append(p, q);
                // A doubled quote keeps the field open; p moves past both and the search goes on.
                // A quote that is the line's last byte closes the field.
                if (q + 1 < end && q[1] == '"') {
                    field.push_back('"');
                    p = q + 2;
                    continue;
                }
                p = q + 1;
                break;
            }
            while (p < end && *p != ',')
                ++p;
        } else {
            // Commas split here regardless of quotes: ab"c,d" becomes abc and d, since the field
            // did not begin with a quote.
            for (; p < end && *p != ','; ++p)
                if (*p != '"')
                    field.push_back(*p);
        }
        fields->push_back(std::move(field));
        if (p >= end)
            return;
        ++p;  // the separator
    }
}

// A decimal number at the start of the field (after blanks, with an optional sign), saturated at
// the range of int32 so that every stored number reads back; 0 when it has no digits.
int32_t FieldNumber(const std::string& field)
{
    // Reading stops at the first character that is no digit, so "1280x720" gives 1280 and "48 kHz"
    // gives 48. ReadVideoResolution relies on this.
    const char* p = field.c_str();
    while (*p == ' ' || *p == '\t')
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    int64_t v = 0;
    // For 99999999999 the value reaches 9999999999 with the tenth digit, is then past the limit
    // and stays there, and the last step clamps it to 2147483647. The int64 therefore cannot
    // overflow, however long the field is.
    for (; *p >= '0' && *p <= '9'; ++p)
        v = v > INT32_MAX ? v : v * 10 + (*p - '0');  // stops growing past the int32 range
    v = negative ? -v : v;
    return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v));
}

// Bitrates of up to 999 are kbit/s.
int32_t FieldBitrate(const std::string& field)
{
    // "128" becomes 128000 and "999" becomes 999000, but "1000" stays 1000. The int64 holds the
    // product even for the smallest int32, which is then clamped.
    const int64_t v = FieldNumber(field);
    if (v > 999)
        return static_cast<int32_t>(v);
    return static_cast<int32_t>(v * 1000 < INT32_MIN ? INT32_MIN : v * 1000);  // saturates
}

// Any other word, "1" and "true" included, and an empty field read as 0.
uint8_t FieldFlag(const std::string& field)
{
    return FieldIs(field, "yes") ? 1 : 0;
}

// A keyword that is known but not offered on this device type is treated like an unknown one, so
// the same file can give different codecs on different devices.
uint8_t FieldCodec(const std::string& field, DeviceType deviceType)
{
    const int32_t id = FindCodecByKeyword(field.c_str(), deviceType);
    return id >= 0 && IsCodecOffered(id, deviceType) ? static_cast<uint8_t>(id)
                                                     : static_cast<uint8_t>(kCodecUnknown);
}

// Takes three names or a hexadecimal number with its 0x prefix; anything else is 0. "0x68" gives
// 104; "0x1ff" runs through 1 and 31 to 511 and is held at 255. Digits end at the first other
// character, so "0x2g" gives 2.
uint8_t FieldQos(const std::string& field)
{
    if (FieldIs(field, "Audio/Video"))
        return 0x40;
    if (FieldIs(field, "Voice"))
        return 0x80;
    if (FieldIs(field, "EF"))
        return 0x2E;
    if (field.size() < 2 || field[0] != '0' || (field[1] != 'x' && field[1] != 'X'))
        return 0;
    uint32_t v = 0;
    for (size_t i = 2; i < field.size(); ++i) {
        const char c = field[i];
        uint32_t d = 0;
        if (c >= '0' && c <= '9')
            d = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            d = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            d = static_cast<uint32_t>(c - 'A' + 10);
        else
            break;
        v = v * 16 + d;
        if (v > 0xff)
            return 0xff;  // saturates at the field's width
    }
    return static_cast<uint8_t>(v);
}

// Clamps instead of letting the cast wrap: 70000 becomes 32767, where a plain cast would give
// 4464.
int16_t ClampInt16(int32_t v)
{
    return static_cast<int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
}

// "1280x720" gives 1280 from the start of the field and 720 from behind the first x; without an x
// the height is 0. An empty field leaves both values as the defaults set them.
void ReadVideoResolution(const std::string& field, StationProfile* p)
{
    if (field.empty())
        return;
    p->videoWidth = ClampInt16(FieldNumber(field));
    const size_t x = field.find_first_of("xX");
    p->videoHeight = ClampInt16(x == std::string::npos ? 0 : FieldNumber(field.substr(x + 1)));
}

// Maps any rate to one of five fixed ones: 383 gives 256, 384 gives 512 and 3000 gives 4000; zero
// and negative values fall in the lowest. Each result maps to itself, so a written value reads
// back unchanged.
int32_t VideoBitrateBucket(int32_t kbit)
{
    if (kbit <= 383)
        return 256;
    if (kbit <= 767)
        return 512;
    if (kbit <= 1499)
        return 1000;
    if (kbit <= 2999)
        return 2000;
    return 4000;
}

// Converts one field into p, which already holds the defaults. Some cases leave p untouched on an
// empty or unusable field, others store a value of their own, so an empty field and an absent
// column can give different results. If the header names a column twice, the later field wins.
void ReadField(int column, const std::string& f, DeviceType deviceType, StationProfile* p)
{
    const char* t = f.c_str();
    switch (column) {
    case kColProfile: CopyBoundedString(p->name, t); break;
    case kColServer: CopyBoundedString(p->server, t); break;
    case kColUser: CopyBoundedString(p->user, t); break;
    case kColPassword: CopyBoundedString(p->password, t); break;
    case kColMount: CopyBoundedString(p->mount, t); break;
    case kColFolder: CopyBoundedString(p->group, t); break;
    case kColStunServer: CopyBoundedString(p->stunServer, t); break;
    case kColSecureSeed: CopyBoundedString(p->secureSeed, t); break;
    case kColStreamIcon: CopyBoundedString(p->streamIcon, t); break;
    case kColRecName: CopyBoundedString(p->recName, t); break;
    case kColStartTime: CopyBoundedString(p->startTime, t); break;
    case kColDuration: CopyBoundedString(p->duration, t); break;
    case kColHostCode: CopyBoundedString(p->hostCode, t); break;
    // The name is at hand only if its column came earlier; ParseProfilesCsv repeats the fallback
    // once the row is complete.
    case kColDescription: CopyBoundedString(p->description, f.empty() ? p->name : t); break;
    case kColStreamTitle: CopyBoundedString(p->streamTitle, f.empty() ? "Orvacast" : t); break;
    case kColProtocol:
        // Set first so that an unknown or empty keyword ends up as RTP.
        p->protocol = kProtocolRtp;
        for (const ProtocolKeyword& k : kProtocolKeywords)
            if (FieldIs(f, k.keyword)) {
                p->protocol = k.protocol;
                break;
            }
        break;
    case kColEncoder: p->codec = FieldCodec(f, deviceType); break;
    case kColReqCodec: p->reqCodec = FieldCodec(f, deviceType); break;
    case kColMode: {
        if (FieldIs(f, "mono")) {
            p->channels = 1;
        } else if (FieldIs(f, "stereo")) {
            p->channels = 2;
        } else {
            // Channel counts from 1 to 8 are accepted as numbers; anything else, an empty field
            // included, keeps the default.
            const int32_t n = FieldNumber(f);
            if (n >= 1 && n <= 8)
                p->channels = static_cast<uint8_t>(n);
        }
        break;
    }
    case kColReqChannels: p->reqChannels = FieldIs(f, "stereo") ? 2 : 1; break;
    case kColBitrate: p->bitrate = FieldBitrate(f); break;
    // An empty field means 64000, whereas a written "0" is stored as 0; the other columns with a
    // fallback number make the same distinction.
    case kColCompBitrate: p->compBitrate = f.empty() ? 64000 : FieldBitrate(f); break;
    case kColReqBitrate: p->reqBitrate = f.empty() ? 64000 : FieldBitrate(f); break;
    case kColSampleRate: p->sampleRate = f.empty() ? 48000 : FieldNumber(f); break;
    case kColReqSampleRate: p->reqSampleRate = f.empty() ? 48000 : FieldNumber(f); break;
    // Anything but "no" counts as yes, even an empty field, and yes makes ParseProfilesCsv put
    // several other columns back to their defaults.
    case kColGlobalRtpUdp: p->globalRtpUdp = FieldIs(f, "no") ? 0 : 1; break;
    case kColSendPassword: p->sendPassword = FieldFlag(f); break;
    case kColFilterOnPassword: p->filterOnPassword = FieldFlag(f); break;
    case kColLocked: p->locked = FieldFlag(f); break;
    case kColPushToTalk: p->pushToTalk = FieldFlag(f); break;
    case kColAutoRecord: p->autoRecord = FieldFlag(f); break;
    case kColOpusCbr: p->opusCbr = FieldFlag(f); break;
    case kColStreamCloning: p->streamCloning = FieldFlag(f); break;
    case kColClearMode: p->clearMode = FieldFlag(f); break;
    case kColRedial: p->redial = FieldFlag(f); break;
    case kColHidden: p->hidden = FieldFlag(f); break;
    // jitterBuffer holds two values: the extra buffer in the low 16 bits and the dynamic range in
    // the high 16. An empty field gives 100 with no dynamic range.
    case kColExtraJitter:
        // A number replaces both halves: older files keep the dynamic range in this column too.
        p->jitterBuffer = f.empty() ? 100u : static_cast<uint32_t>(FieldNumber(f));
        break;
    case kColDynamicJitter: {
        if (f.empty())
            break;
        // Clamped to 16 bits so that the shift loses nothing, then put into the high half while
        // the low one is kept: 150 in the column before and 300 here give 300 * 65536 + 150 =
        // 19660950. This column has to follow the extra buffer's, which overwrites both halves.
        int32_t ms = FieldNumber(f);
        ms = ms < 0 ? 0 : (ms > 0xffff ? 0xffff : ms);
        p->jitterBuffer = (p->jitterBuffer & 0xffffu) | (static_cast<uint32_t>(ms) << 16);
        break;
    }
    case kColCompMode:
        p->compMode = FieldIs(f, "mayah")    ? 1
                      : FieldIs(f, "prodys") ? 2
                      : FieldIs(f, "comrex") ? 3
                                             : 0;
        break;
    case kColCompCodec: p->compCodec = FieldIs(f, "mp2") ? 0 : FieldIs(f, "aac") ? 2 : 3; break;
    case kColQos: p->qos = FieldQos(f); break;
    case kColAnswerMode: p->answerMode = FieldIs(f, "symmetric") ? 255 : 0; break;
    case kColFrames: {
        const int32_t n = FieldNumber(f);
        // Negative numbers become 0, and 5 and above become 4; clamping before the cast keeps 260
        // from wrapping to 4 by chance and 256 to 0.
        p->frames = static_cast<uint8_t>(n < 0 ? 0 : (n >= 5 ? 4 : n));
        break;
    }
    case kColVideoResolution: ReadVideoResolution(f, p); break;
    case kColVideoBitrate:
        // An empty field stores 0, but a "0" goes through the buckets and gives 256.
        p->videoBitrate = f.empty() ? 0 : VideoBitrateBucket(FieldNumber(f));
        break;
    case kColPtime: p->ptime = FieldNumber(f); break;
    case kColVideoFFInterval: p->videoFFInterval = FieldNumber(f); break;
    case kColVideoFramerate: p->videoFramerate = FieldNumber(f); break;
    default: break;  // "Flow" and unknown columns
    }
}

// ---- writing

// A text field: CR and LF become spaces (a line break would split the row); the text is put
// between double quotes, inner quotes doubled, when quoted is set or it holds a comma or a quote.
void AppendText(std::string* out, const char* text, bool quoted)
{
    // The text a "b" comes out as "a ""b""", which SplitFields turns back into the original. The
    // scan for a comma or quote must come first, since the opening quote is written before any
    // text.
    if (!quoted)
        quoted = std::strpbrk(text, ",\"") != nullptr;
    if (quoted)
        out->push_back('"');
    for (const char* c = text; *c != '\0';) {
        // Copies whole runs up to the next special character. CR and LF are replaced one by one,
        // so a "\r\n" inside a text becomes two spaces.
        const size_t plain = std::strcspn(c, "\r\n\"");
        out->append(c, plain);
        c += plain;
        if (*c == '"')
            out->append("\"\"");
        else if (*c != '\0')
            out->push_back(' ');  // CR or LF
        if (*c != '\0')
            ++c;
    }
    if (quoted)
        out->push_back('"');
}

void AppendNumber(std::string* out, int64_t v)
{
    out->append(std::to_string(v));
}

// Zero leaves the field empty; the caller still writes the separator, so the columns stay aligned.
void AppendNonZero(std::string* out, int32_t v)
{
    if (v != 0)
        AppendNumber(out, v);
}

const char* Flag(int32_t v)
{
    return v != 0 ? "yes" : "no";
}

// The first match decides, which is why kProtocolSip is written as "nacip" although "sip" is read
// as well. A protocol missing from the table is written as "rtp", the reader's own fallback.
const char* ProtocolKeywordOf(int32_t protocol)
{
    for (const ProtocolKeyword& k : kProtocolKeywords)
        if (k.protocol == protocol)
            return k.keyword;
    return "rtp";
}

// Looks the codec up under the default device type, not the one being exported for, so a station's
// codec gets the same keyword in each layout. Null when there is no descriptor; the callers pick
// the substitute.
const char* CodecKeywordOf(int32_t codec)
{
    const CodecDescriptor* d = GetCodecDescriptor(codec, kDeviceTypeDefault);
    return d != nullptr ? d->keyword : nullptr;
}

// Appends one field without its separator, which ExportProfilesCsv adds. Free texts are quoted in
// any case, while server, user, password, mount and STUN server get quotes just when they hold a
// comma or a quote.
void WriteField(int column, const StationProfile& s, std::string* out)
{
    switch (column) {
    case kColProfile: AppendText(out, BoundedText(s.name), true); break;
    case kColDescription: AppendText(out, BoundedText(s.description), true); break;
    case kColStreamTitle: AppendText(out, BoundedText(s.streamTitle), true); break;
    case kColFolder: AppendText(out, BoundedText(s.group), true); break;
    case kColSecureSeed: AppendText(out, BoundedText(s.secureSeed), true); break;
    case kColStreamIcon: AppendText(out, BoundedText(s.streamIcon), true); break;
    case kColRecName: AppendText(out, BoundedText(s.recName), true); break;
    case kColStartTime: AppendText(out, BoundedText(s.startTime), true); break;
    case kColDuration: AppendText(out, BoundedText(s.duration), true); break;
    case kColHostCode: AppendText(out, BoundedText(s.hostCode), true); break;
    case kColServer: AppendText(out, BoundedText(s.server), false); break;
    case kColUser: AppendText(out, BoundedText(s.user), false); break;
    case kColPassword: AppendText(out, BoundedText(s.password), false); break;
    case kColMount: AppendText(out, BoundedText(s.mount), false); break;
    case kColStunServer: AppendText(out, BoundedText(s.stunServer), false); break;
    case kColProtocol: out->append(ProtocolKeywordOf(s.protocol)); break;
    case kColEncoder: {
        const char* k = CodecKeywordOf(s.codec);
        // An encoder without a keyword is written as MP2, whereas the req codec below is left
        // empty.
        out->append(k != nullptr ? k : "MP2");
        break;
    }
    case kColReqCodec: {
        const char* k = CodecKeywordOf(s.reqCodec);
        out->append(k != nullptr ? k : "");
        break;
    }
    case kColMode:
        // 2 is "stereo", 0 and 1 are "mono" and larger counts are plain numbers, the forms that
        // ReadField accepts for this column.
        if (s.channels == 2)
            out->append("stereo");
        else if (s.channels <= 1)
            out->append("mono");
        else
            AppendNumber(out, s.channels);
        break;
    case kColReqChannels: out->append(s.reqChannels == 2 ? "stereo" : "mono"); break;
    // Written in bit/s: 128000 is above 999, so FieldBitrate takes it back as it is instead of
    // multiplying it.
    case kColBitrate: AppendNumber(out, s.bitrate); break;
    case kColCompBitrate: AppendNonZero(out, s.compBitrate); break;
    case kColSampleRate: AppendNonZero(out, s.sampleRate); break;
    case kColReqBitrate: AppendNonZero(out, s.reqBitrate); break;
    case kColReqSampleRate: AppendNonZero(out, s.reqSampleRate); break;
    case kColVideoBitrate: AppendNonZero(out, s.videoBitrate); break;
    case kColPtime: AppendNonZero(out, s.ptime); break;
    case kColVideoFFInterval: AppendNonZero(out, s.videoFFInterval); break;
    case kColVideoFramerate: AppendNonZero(out, s.videoFramerate); break;
    // Splits the packed value again: 19660950 gives 150 in this column and 300 in the dynamic one.
    // The high half is written as a number even when it is 0.
    case kColExtraJitter: AppendNumber(out, s.jitterBuffer & 0xffffu); break;
    case kColDynamicJitter: AppendNumber(out, s.jitterBuffer >> 16); break;
    case kColGlobalRtpUdp: out->append(Flag(s.globalRtpUdp)); break;
    case kColSendPassword: out->append(Flag(s.sendPassword)); break;
    case kColFilterOnPassword: out->append(Flag(s.filterOnPassword)); break;
    case kColLocked: out->append(Flag(s.locked)); break;
    case kColPushToTalk: out->append(Flag(s.pushToTalk)); break;
    case kColAutoRecord: out->append(Flag(s.autoRecord)); break;
    case kColOpusCbr: out->append(Flag(s.opusCbr)); break;
    case kColStreamCloning: out->append(Flag(s.streamCloning)); break;
    case kColClearMode: out->append(Flag(s.clearMode)); break;
    case kColRedial: out->append(Flag(s.redial)); break;
    case kColHidden: out->append(Flag(s.hidden)); break;
    case kColCompMode: {
        // Indexed by compMode, so the order has to match the numbers 1 to 3 that ReadField
        // assigns; the bounds check keeps a larger stored value from reading past the table.
        static const char* const kModes[] = {"", "Mayah", "Prodys", "Comrex"};
        out->append(s.compMode <= 3 ? kModes[s.compMode] : "");
        break;
    }
    case kColCompCodec:
        out->append(s.compCodec == 0                          ? "MP2"
                    : (s.compCodec == 2 || s.compCodec == 22) ? "AAC-LC"
                    : s.compCodec == 3                        ? "AAC-HE"
                                                              : "");
        break;
    case kColQos: {
        if (s.qos == 0x40) {
            out->append("Audio/Video");
        } else if (s.qos == 0x80) {
            out->append("Voice");
        } else if (s.qos == 0x2E) {
            out->append("EF");
        } else if (s.qos != 0) {
            static const char kHex[] = "0123456789abcdef";
            if (s.qos >= 16)
                out->push_back(kHex[s.qos >> 4]);
            out->push_back(kHex[s.qos & 15]);
        }
        break;
    }
    case kColAnswerMode: out->append(s.answerMode == 255 ? "symmetric" : "force format"); break;
    case kColFrames:
        // Values outside 1 to 9 leave the field empty, which reads back as 0.
        if (s.frames >= 1 && s.frames <= 9)
            AppendNumber(out, s.frames);
        break;
    case kColVideoResolution:
        // Left empty only when both sides are 0; the reader then keeps its defaults for width and
        // height.
        if (s.videoWidth != 0 || s.videoHeight != 0) {
            AppendNumber(out, s.videoWidth);
            out->push_back('x');
            AppendNumber(out, s.videoHeight);
        }
        break;
    default: break;  // "Flow"
    }
}

}  // namespace

// Appends to out without clearing it and returns the number of stations added. The first line is
// the header and fixes the meaning of each position; the lines after it are records. A null
// argument or a header with too few known columns gives 0 and adds nothing.
int ParseProfilesCsv(const char* text,
                     size_t length,
                     DeviceType deviceType,
                     int32_t locked,
                     std::vector<StationProfile>* out)
{
    if (text == nullptr || out == nullptr)
        return 0;
    const char* p = text;
    // Ends at a NUL if one comes before length, so a buffer larger than its text may be passed.
    const char* const end = text + strnlen(text, length);
    std::vector<int> columns;
    std::vector<std::string> fields;
    int stations = 0;
    bool header = true;
    // Built once and copied for each record, so a row starts clean and takes nothing over from the
    // row before.
    StationProfile defaults;
    ClearStationProfile(&defaults, locked);
    // Applies when the file has no answer mode column; with one, ReadField decides.
    defaults.answerMode = 255;
    // The limit counts the records of this call, not what out already held; lines beyond it are
    // not read.
    while (p < end && stations < kMaxImportedProfiles) {
        const char* lineEnd = p;
        while (lineEnd < end && !IsLineEnd(*lineEnd))
            ++lineEnd;
        const char* next = lineEnd;
        if (next < end)
            ++next;
        // In "a\n\n\nb" the first two LFs together end the line a, the third makes an empty line,
        // and b is not read. In "a\n\nb" there is no empty line at all, so b is still a record.
        if (next < end && IsLineEnd(*next))
            ++next;  // the second character of the same line end
        // An empty first line is let through as the header; it names no known column, so the parse
        // returns 0.
        if (lineEnd == p && !header)
            break;  // the first empty line ends the records
        SplitFields(p, lineEnd, &fields);
        // Has to precede the header branch, whose continue would otherwise read the same line
        // again.
        p = next;
        if (header) {
            header = false;
            int known = 0;
            for (size_t i = 0; i < fields.size() && i < kMaxColumns; ++i) {
                int column = kColUnknown;
                for (int c = 0; c < kCsvColumnCount; ++c)
                    if (FieldIs(fields[i], kCsvColumnNames[c])) {
                        column = c;
                        ++known;
                        break;
                    }
                // Unknown names are stored as well, because records are matched by position and a
                // gap would shift each column behind it.
                columns.push_back(column);
            }
            if (known < kMinKnownColumns)
                return 0;
            continue;
        }
        StationProfile s = defaults;
        // A short row leaves its remaining columns at the defaults; fields beyond the header's
        // columns are ignored.
        for (size_t i = 0; i < fields.size() && i < columns.size(); ++i)
            ReadField(columns[i], fields[i], deviceType, &s);
        // Catches what ReadField could not: no description column, one placed before the name, or
        // a text too long to store. The copy takes the size of name, so description must be at
        // least as large.
        if (s.description[0] == '\0')
            std::memcpy(s.description, s.name, sizeof(s.name));
        // Overrides whatever the encoder column said, and has to wait until the row is complete
        // because the protocol may come after the encoder.
        if (s.protocol == kProtocolMulticastReceiver)
            s.codec = kCodecNone;
        // With the global setting on, the station's own values for these fields are discarded,
        // even where the file gives them: a row with an extra buffer of 150 and global "yes" ends
        // with the default jitter buffer. It runs after the field loop so that column order does
        // not matter.
        if (s.globalRtpUdp != 0) {
            s.flow = defaults.flow;
            s.sendPassword = defaults.sendPassword;
            s.filterOnPassword = defaults.filterOnPassword;
            s.jitterBuffer = defaults.jitterBuffer;
            s.compMode = defaults.compMode;
            s.compCodec = defaults.compCodec;
            s.compBitrate = defaults.compBitrate;
        }
        out->push_back(s);
        ++stations;
    }
    return stations;
}

int ImportProfilesCsv(const char* text,
                      size_t length,
                      std::vector<StationProfile>* out,
                      DeviceType deviceType,
                      int32_t locked)
{
    if (out == nullptr)
        return 0;
    // Cleared before parsing, so a null or unusable text leaves an empty list rather than the
    // previous one.
    out->clear();
    return ParseProfilesCsv(text, length, deviceType, locked, out);
}

// Appends the header and one row per station to out, keeping what it already holds. A null array
// or a count of 0 or less gives the header alone.
void ExportProfilesCsv(DeviceType deviceType,
                       const StationProfile* const* stations,
                       int count,
                       std::string* out)
{
    if (out == nullptr)
        return;
    std::vector<int> layout;
    // The short layout has 41 of the 49 columns. It leaves out the three comp and four req columns
    // and Flow; QOS stays in.
    if (deviceType == kDeviceType41Columns) {
        layout.assign(std::begin(kLayout39), std::end(kLayout39));
    } else {
        for (int c = 0; c < kCsvColumnCount; ++c)
            layout.push_back(c);
    }
    // Texts plus about 200 characters of numbers and keywords per station: one allocation.
    size_t estimate = 0;
    for (int i = 0; stations != nullptr && i < count; ++i)
        if (stations[i] != nullptr)
            for (const char* t : {stations[i]->group,
                                  stations[i]->name,
                                  stations[i]->server,
                                  stations[i]->user,
                                  stations[i]->password,
                                  stations[i]->mount,
                                  stations[i]->description,
                                  stations[i]->streamTitle,
                                  stations[i]->secureSeed,
                                  stations[i]->stunServer,
                                  stations[i]->streamIcon,
                                  stations[i]->recName})
                estimate += strnlen(t, kProfileText) + 2;
    // Just a reservation: a low estimate costs another allocation but loses nothing. The extra 256
    // bytes beyond the stations make room for the header, and a negative count must not reach the
    // cast.
    out->reserve(out->size() + estimate + 256 * static_cast<size_t>(count > 0 ? count + 1 : 1));
    // Each name is followed by a comma, the last one too, and the rows do the same. On reading,
    // both sides get one extra empty field, which lands in an unknown column.
    for (int c : layout) {
        out->append(kCsvColumnNames[c]);
        out->push_back(',');
    }
    out->append("\r\n");
    for (int i = 0; stations != nullptr && i < count; ++i) {
        // A null entry produces no row, so there can be fewer rows than count. An empty line in
        // its place would end the records for the reader.
        if (stations[i] == nullptr)
            continue;
        for (int c : layout) {
            WriteField(c, *stations[i], out);
            out->push_back(',');
        }
        out->append("\r\n");
    }
}
