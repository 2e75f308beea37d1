// Profiles XML, SDP profile and filter list readers: marker searches over downloaded text. Every
// search is bounded by the text, by the entry it belongs to (a profile's SDP is looked for only
// before the next profile), and every number saturates.
#include "profiles_xml.h"

#include <cstring>
#include <string_view>
#include <strings.h>
#include <unordered_map>

#include "profile_csv.h"
#include "sdp_numbers.h"

namespace {

constexpr size_t kMaxAttributeLine = 255;  // one line of a profile's attributes, without its LF

// The station defaults of a profile read from profiles XML.
constexpr int32_t kXmlBitrate = 64000;  // [bit/s]
constexpr int32_t kXmlRate = 48000;     // [Hz]

const char* SkipBlanks(const char* p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

// The "fmtp:" line of payload type pt, searched from from on; null when there is none.
const char* FindFmtp(const char* from, int32_t pt)
{
    for (const char* f = std::strstr(from, "fmtp:"); f != nullptr;
         f = std::strstr(f + 5, "fmtp:")) {
        const char* q = f + 5;
        int32_t n = 0;
        if (ReadNumber(&q, &n) && n == pt)
            return f;
    }
    return nullptr;
}

// The number after key in the fmtp parameters (from fmtp to the end of the SDP), when it lies in
// [lo, hi]; anything else leaves *value as it is.
void FmtpNumber(const char* fmtp, const char* key, int32_t lo, int32_t hi, int32_t* value)
{
    const char* at = fmtp != nullptr ? std::strstr(fmtp, key) : nullptr;
    if (at == nullptr)
        return;
    const char* q = at + std::strlen(key);
    int32_t n = 0;
    if (ReadNumber(&q, &n) && n >= lo && n <= hi)
        *value = n;
}

bool Has(const char* fmtp, const char* key)
{
    return fmtp != nullptr && std::strstr(fmtp, key) != nullptr;
}

void SetFormat(SdpProfile* p, int32_t codec, int32_t bitrate, int32_t rate, int32_t channels)
{
    p->codec = codec;
    p->bitrate = bitrate;
    p->sampleRate = rate;
    p->channels = channels;
}

// The first format of the audio "m=" line ("m=audio <port> <proto> <fmt> ..."); -1 without one.
int32_t FirstAudioFormat(const char* sdp)
{
    const char* m = std::strstr(sdp, "m=audio");
    if (m == nullptr)
        return -1;
    const char* p = m + 7;
    for (int token = 0; token < 2; ++token) {  // port, protocol
        p = SkipBlanks(p);
        while (*p != '\0' && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n')
            ++p;
    }
    p = SkipBlanks(p);
    int32_t pt = -1;
    if (!ReadNumber(&p, &pt) || pt > 127)
        return -1;
    return pt;
}

// Collects the attribute lines: all "a=ebuacip" lines in order, then the "a=proaudio" lines that
// follow the last of them. A CRLF line end is kept as LF; a line longer than 255 characters or
// holding another control byte is dropped, and so is a line that no longer fits.
void CollectAttributes(const char* sdp, char* out, size_t capacity)
{
    size_t len = 0;
    out[0] = '\0';
    bool moreEbuacip = true;
    const char* line = std::strstr(sdp, "a=ebuacip");
    if (line == nullptr) {
        moreEbuacip = false;
        line = std::strstr(sdp, "a=proaudio");
    }
    while (line != nullptr) {
        const char* end = std::strchr(line, '\n');
        size_t n = end != nullptr ? static_cast<size_t>(end - line) : std::strlen(line);
        if (n > 0 && line[n - 1] == '\r')
            --n;
        bool ok = n <= kMaxAttributeLine && len + n + 1 < capacity;
        for (size_t i = 0; ok && i < n; ++i)
            ok = static_cast<unsigned char>(line[i]) >= 0x20 && line[i] != 0x7f;
        if (ok) {
            std::memcpy(out + len, line, n);
            len += n;
            out[len++] = '\n';
            out[len] = '\0';
        }
        const char* next = moreEbuacip ? std::strstr(line + 1, "a=ebuacip") : nullptr;
        if (next == nullptr) {
            moreEbuacip = false;
            next = std::strstr(line + 1, "a=proaudio");
        }
        line = next;
    }
}

// A text of downloaded XML for a 256-byte field: cut at 255 bytes, at a UTF-8 character boundary.
void CopyCut(char (&dst)[kProfileText], std::string_view src)
{
    size_t n = src.size();
    if (n > kProfileText - 1) {
        n = kProfileText - 1;
        while (n > 0 && (static_cast<unsigned char>(src[n]) & 0xC0) == 0x80)
            --n;  // src[n] continues a character that would be cut: leave the whole character out
    }
    std::memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

// The whole lines of attributes that fit in 255 characters.
void CopyWholeLines(char (&dst)[kProfileText], const char* attributes)
{
    size_t n = 0;
    for (const char* p = attributes; *p != '\0';) {
        const char* end = std::strchr(p, '\n');
        const size_t line = end != nullptr ? static_cast<size_t>(end - p) + 1 : std::strlen(p);
        if (n + line > kProfileText - 1)
            break;
        n += line;
        p += line;
    }
    std::memcpy(dst, attributes, n);
    dst[n] = '\0';
}

// The text of length bytes up to its first NUL.
std::string_view Document(const char* text, size_t length)
{
    return text != nullptr ? std::string_view(text, strnlen(text, length)) : std::string_view();
}

// A value after a marker, in [pos, end) of doc: in double quotes (to the closing quote), or up to
// delimiter. An unclosed value takes the rest when open is set, else it is refused (false).
bool Value(std::string_view doc,
           size_t pos,
           size_t end,
           const char* delimiter,
           bool open,
           std::string_view* value,
           size_t* after)
{
    if (pos > end)
        return false;
    std::string_view region = doc.substr(pos, end - pos);
    size_t from = 0;
    std::string_view stop = delimiter;
    if (!region.empty() && region[0] == '"') {
        from = 1;
        stop = "\"";
    }
    size_t close = region.find(stop, from);
    if (close == std::string_view::npos) {
        if (!open)
            return false;
        close = region.size();
    }
    *value = region.substr(from, close - from);
    *after = pos + std::min(region.size(), close + stop.size());
    return true;
}

constexpr std::string_view kProfileMarker = "<profile name=";
constexpr std::string_view kUserAgentMarker = "<user-agent sip-id=";
constexpr std::string_view kRefMarker = "profile-ref name=";
constexpr std::string_view kConnectedMarker = "connected-to=";
constexpr std::string_view kFilterMarker = "<filter name=";
constexpr std::string_view kOptionMarker = "<option name=";

// The end of the entry that starts at marker position at: the next marker or the end.
size_t EntryEnd(std::string_view doc, std::string_view marker, size_t at)
{
    const size_t next = doc.find(marker, at + marker.size());
    return next == std::string_view::npos ? doc.size() : next;
}

}  // namespace

int ReadSdpProfile(SdpProfile* p, const char* sdp)
{
    if (p == nullptr || sdp == nullptr)
        return -1;
    p->codec = kCodecMp2;
    p->bitrate = kXmlBitrate;
    p->sampleRate = kXmlRate;
    p->channels = 1;
    p->ptime = 0;
    p->opusCbr = 0;
    p->attributes[0] = '\0';

    int32_t pt = -1;
    int32_t rate = 0;
    int32_t channels = 1;  // RFC 4566: an rtpmap without a channel count means one
    std::string_view encoding;
    const char* from = sdp;
    if (const char* map = std::strstr(sdp, "rtpmap:")) {
        // "rtpmap:<type> <encoding>/<rate>[/<channels>]"
        const char* q = map + 7;
        if (!ReadNumber(&q, &pt) || pt > 127)
            return -1;
        q = SkipBlanks(q);
        const char* name = q;
        while (*q != '\0' && *q != '/' && *q != '\r' && *q != '\n')
            ++q;
        encoding = std::string_view(name, static_cast<size_t>(q - name));
        if (*q != '/')
            return -1;
        ++q;
        if (!ReadNumber(&q, &rate) || rate < 1 || rate > kMaxRate)
            return -1;
        if (*q == '/' &&
            (++q, !ReadNumber(&q, &channels) || channels < 1 || channels > kMaxChannels))
            return -1;
        from = map;
    } else {
        // ffmpeg writes the static types (MP2, G.711, G.722) with no rtpmap.
        pt = FirstAudioFormat(sdp);
    }
    const char* fmtp = FindFmtp(from, pt);
    const auto encodingIs = [&](const char* n) {
        return encoding.size() == std::strlen(n) &&
               strncasecmp(encoding.data(), n, encoding.size()) == 0;
    };

    switch (pt) {
    case 8: SetFormat(p, kCodecG711A, 64000, 8000, 1); break;
    case 9: SetFormat(p, kCodecG722, 64000, 48000, 1); break;
    case 10: SetFormat(p, kCodecL16, 1411200, 44100, 2); break;
    case 11: SetFormat(p, kCodecL16, 705600, 44100, 1); break;
    case 14: {
        if (Has(fmtp, "mode=stereo"))
            p->channels = 2;
        FmtpNumber(fmtp, "bitrate=", 1, kMaxBitrate, &p->bitrate);
        int32_t mpaRate = 0;
        FmtpNumber(fmtp, "samplerate=", 1, kMaxRate, &mpaRate);
        if (mpaRate != 0)
            p->sampleRate = MpaRate(mpaRate);
        break;
    }
    default:
        if (pt >= 96 && encodingIs("opus")) {
            p->codec = kCodecOpusAudio;
            p->sampleRate = rate;
            FmtpNumber(fmtp, "maxaveragebitrate=", 1, kMaxBitrate, &p->bitrate);
            p->channels = Has(fmtp, "sprop-stereo=1") ? 2 : 1;
            p->opusCbr = Has(fmtp, "cbr=1") ? 1 : 0;
        } else if (pt >= 96 && encodingIs("L24")) {
            p->codec = kCodecL24;
            p->sampleRate = rate;
            p->channels = channels;
            p->bitrate = rate * channels * 24;  // at most 1000000 * 8 * 24
        } else {
            return -1;
        }
        break;
    }
    if (const char* at = std::strstr(sdp, "a=ptime:")) {
        const char* q = at + 8;
        int32_t ms = 0;
        if (ReadNumber(&q, &ms))
            p->ptime = ms;
    }
    CollectAttributes(sdp, p->attributes, sizeof(p->attributes));
    return 0;
}

int ParseProfilesXml(const char* text,
                     size_t length,
                     int32_t locked,
                     std::vector<StationProfile>* out)
{
    const std::string_view doc = Document(text, length);
    if (out == nullptr || doc.find("<profiles") == std::string_view::npos)
        return 0;
    const size_t agents = doc.find("<user-agents");
    if (agents == std::string_view::npos)
        return 0;

    // The profiles whose SDP reads; a name refers to the first profile of that name.
    std::vector<SdpProfile> profiles;
    std::unordered_map<std::string_view, size_t> byName;
    std::string sdp;
    for (size_t at = doc.find(kProfileMarker); at != std::string_view::npos;) {
        const size_t end = EntryEnd(doc, kProfileMarker, at);
        std::string_view name;
        size_t pos = 0;
        if (Value(doc, at + kProfileMarker.size(), end, ">", false, &name, &pos)) {
            const size_t open = doc.substr(0, end).find("<sdp>", pos);
            const size_t close = open == std::string_view::npos
                                     ? std::string_view::npos
                                     : doc.substr(0, end).find("</sdp>", open + 5);
            if (close != std::string_view::npos) {
                sdp.assign(doc.substr(open + 5, close - open - 5));
                SdpProfile p{};
                CopyCut(p.name, name);
                if (ReadSdpProfile(&p, sdp.c_str()) == 0 && byName.count(name) == 0) {
                    byName.emplace(name, profiles.size());
                    profiles.push_back(p);
                }
            }
        }
        at = end < doc.size() ? end : std::string_view::npos;
    }

    int stations = 0;
    for (size_t at = doc.find(kUserAgentMarker, agents);
         at != std::string_view::npos && stations < kMaxImportedProfiles;) {
        const size_t end = EntryEnd(doc, kUserAgentMarker, at);
        const std::string_view entry = doc.substr(at, end - at);
        at = end < doc.size() ? end : std::string_view::npos;
        // sip-id="Display name &lt;sip:user@host&gt;" connected-to="..." then the references.
        size_t pos = kUserAgentMarker.size();
        if (pos < entry.size() && entry[pos] == '"')
            ++pos;
        const size_t lt = entry.find("&lt;", pos);
        const size_t gt = lt == std::string_view::npos ? lt : entry.find("&gt;", lt + 4);
        if (gt == std::string_view::npos)
            continue;
        const std::string_view display = entry.substr(pos, lt - pos);
        const std::string address(entry.substr(lt + 4, gt - lt - 4));
        std::string_view refs = entry.substr(gt + 4);
        refs = refs.substr(0, refs.find("</profile-rec>"));
        const size_t firstRef = refs.find(kRefMarker);
        const std::string_view head = refs.substr(0, firstRef);
        std::string_view connected;
        const size_t c = head.find(kConnectedMarker);
        bool hasConnected = false;
        if (c != std::string_view::npos) {
            size_t after = 0;
            const size_t v = c + kConnectedMarker.size();
            hasConnected = v < head.size() && head[v] == '"' &&
                           Value(head, v, head.size(), "\"", false, &connected, &after);
        }
        const SdpProfile* profile = nullptr;
        for (size_t r = firstRef; r != std::string_view::npos && profile == nullptr;
             r = refs.find(kRefMarker, r + kRefMarker.size())) {
            const size_t v = r + kRefMarker.size();
            std::string_view ref;
            size_t after = 0;
            if (v >= refs.size() || refs[v] != '"' ||
                !Value(refs, v, refs.size(), "\"", false, &ref, &after))
                continue;
            const auto found = byName.find(ref);
            if (found != byName.end())
                profile = &profiles[found->second];
        }
        if (profile == nullptr)
            continue;
        StationProfile s;
        ClearStationProfile(&s, locked);
        CopyCut(s.name, display);
        CopyBoundedString(s.server, address.c_str());
        CopyBoundedString(s.user, "Default user");
        if (hasConnected)
            CopyCut(s.mount, connected);
        s.protocol = kProtocolSip;
        CopyWholeLines(s.sdpAttributes, profile->attributes);
        s.codec = static_cast<uint8_t>(profile->codec);
        s.bitrate = profile->bitrate;
        s.sampleRate = profile->sampleRate;
        s.channels = static_cast<uint8_t>(profile->channels);
        s.ptime = profile->ptime;
        s.opusCbr = profile->opusCbr;
        out->push_back(s);
        ++stations;
    }
    return stations;
}

int ImportProfilesXml(const char* text,
                      size_t length,
                      std::vector<StationProfile>* out,
                      int32_t locked)
{
    if (out == nullptr)
        return 0;
    out->clear();
    return ParseProfilesXml(text, length, locked, out);
}

int ParseFilterList(const char* text, size_t length, std::vector<PhonebookFilter>* out)
{
    if (out == nullptr)
        return 0;
    out->clear();
    const std::string_view doc = Document(text, length);
    for (size_t at = doc.find(kFilterMarker); at != std::string_view::npos;) {
        const size_t end = EntryEnd(doc, kFilterMarker, at);
        PhonebookFilter filter;
        std::string_view value;
        size_t pos = 0;
        Value(doc, at + kFilterMarker.size(), end, ">", true, &value, &pos);
        filter.name.assign(value);
        for (size_t o = doc.substr(0, end).find(kOptionMarker, pos); o != std::string_view::npos;
             o = doc.substr(0, end).find(kOptionMarker, pos)) {
            Value(doc, o + kOptionMarker.size(), end, "/>", true, &value, &pos);
            filter.options.emplace_back(value);
        }
        out->push_back(std::move(filter));
        at = end < doc.size() ? end : std::string_view::npos;
    }
    return static_cast<int>(out->size());
}
