// Feeds a peer's SDP to the SIP session: the input is the SDP text (any bytes); when the library's
// parser takes it, it is read as an offer, answered, and read as an answer. Checks the session's
// own promises besides crashes: at most nine formats kept with types 0..127 and bounded texts, and
// a written answer that is NUL-terminated within its buffer and holds only printable characters
// and CRLF line ends, whatever the peer sent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine_config.h"
#include "sipsession.h"

static SipSession* Session(EngineConfig** out)
{
    static EngineConfig cfg{};
    static char aacText[256];
    static SipSession* s = [] {
        cfg.protocol = kProtocolSip;
        cfg.server = "10.0.0.1";
        cfg.localAddress4 = "192.0.2.10";
        cfg.userAgent = "Fuzz/1";
        cfg.aacConfigText = aacText;
        return new SipSession(&cfg);
    }();
    *out = &cfg;
    return s;
}

static void CheckTable(const SipSession* s)
{
    int kept = 0;
    while (kept < kMaxRemotePayloads && s->remotePayloads[kept].type != -1) {
        const PayloadEntry& e = s->remotePayloads[kept];
        if (e.type < 0 || e.type > 127 ||
            std::memchr(e.encoding, 0, sizeof(e.encoding)) == nullptr ||
            std::memchr(e.config, 0, sizeof(e.config)) == nullptr ||
            std::memchr(e.bitrate, 0, sizeof(e.bitrate)) == nullptr)
            abort();
        ++kept;
    }
    if (kept == kMaxRemotePayloads)
        abort();
}

static void CheckText(const char* out, size_t size)
{
    const void* end = std::memchr(out, 0, size);
    if (end == nullptr)
        abort();
    for (const char* p = out; p != end; ++p) {
        const bool lineEnd = p[0] == '\r' && p[1] == '\n';
        if (lineEnd) {
            ++p;
            continue;
        }
        if (*p < 0x20 || *p >= 0x7f)
            abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EngineConfig* cfg = nullptr;
    SipSession* s = Session(&cfg);
    std::string text(reinterpret_cast<const char*>(data), size);
    // libosipparser2's SDP parser may read one byte past the terminating NUL (after a closing
    // lone CR, for one): the text is given a second NUL. The library's remote SDP access has to
    // parse bodies the same way.
    text += '\0';
    sdp_message_t* sdp = nullptr;
    if (sdp_message_init(&sdp) != 0)
        return 0;
    if (sdp_message_parse(sdp, text.c_str()) == 0) {
        // Layouts and the format the station sends vary with the input's length.
        s->SetOption(kParamSdpLayout, static_cast<int32_t>(size % 3));
        cfg->codec = static_cast<int32_t>(size % 26);
        cfg->networkRate = 48000;
        cfg->channels = 1 + static_cast<int32_t>(size % 2);
        cfg->rxCodec.store(-1);
        s->ReadOffer(sdp);
        CheckTable(s);
        char out[4096];
        s->BuildSdp(out, sizeof(out), false);
        CheckText(out, sizeof(out));
        s->ReadAnswer(sdp);
        CheckTable(s);
    }
    sdp_message_free(sdp);
    return 0;
}
