// SdpAccess: the peer's newest SDP of a dialog, parsed, and its audio and video parts.
// Threads: eXosip_get_remote_sdp takes the context mutex; the others touch only the SDP given.
#include <cstring>
#include <string>
#include <strings.h>

#include "sipua_internal.h"

namespace sipua {

// Some peers write an empty session name ("s=" and the line end); libosipparser2 refuses the whole
// description for it, while other agents read it. Such a line is read as "s=-", the name RFC 4566
// gives for none.
static void FillEmptySessionName(std::string* body)
{
    for (size_t at = 0; (at = body->find("s=", at)) != std::string::npos; at += 2) {
        if (at != 0 && (*body)[at - 1] != '\n')
            continue;  // inside another line
        const char next = at + 2 < body->size() ? (*body)[at + 2] : '\0';
        if (next == '\r' || next == '\n' || next == '\0')
            body->insert(at + 2, 1, '-');
        return;  // the one session name line
    }
}

sdp_message_t* eXosip_get_remote_sdp(eXosip_t* ctx, int did)
{
    if (ctx == nullptr)
        return nullptr;
    Lock lock(ctx->mutex);
    Dialog* d = FindDialog(ctx, did);
    if (d == nullptr || d->remoteSdp == nullptr)
        return nullptr;
    // libosipparser2's SDP parser can read one byte past the terminating NUL (a body ending in a
    // lone CR does it), so the text it gets ends in two.
    std::string body = BodyOf(d->remoteSdp);
    FillEmptySessionName(&body);
    body.push_back('\0');
    sdp_message_t* sdp = nullptr;
    if (sdp_message_init(&sdp) != 0)
        return nullptr;
    if (sdp_message_parse(sdp, body.c_str()) != 0) {
        sdp_message_free(sdp);
        return nullptr;
    }
    return sdp;
}

static sdp_media_t* MediaOfType(sdp_message_t* sdp, const char* type)
{
    if (sdp == nullptr)
        return nullptr;
    int pos = 0;
    while (!osip_list_eol(&sdp->m_medias, pos)) {
        auto* m = static_cast<sdp_media_t*>(osip_list_get(&sdp->m_medias, pos));
        if (m->m_media != nullptr && strcasecmp(m->m_media, type) == 0)
            return m;
        ++pos;
    }
    return nullptr;
}

sdp_connection_t* eXosip_get_audio_connection(sdp_message_t* sdp)
{
    sdp_media_t* m = MediaOfType(sdp, "audio");
    if (m == nullptr)
        return nullptr;
    // The media's own c= line first, else the session's.
    if (!osip_list_eol(&m->c_connections, 0))
        return static_cast<sdp_connection_t*>(osip_list_get(&m->c_connections, 0));
    return sdp->c_connection;
}

sdp_media_t* eXosip_get_audio_media(sdp_message_t* sdp)
{
    return MediaOfType(sdp, "audio");
}

sdp_media_t* eXosip_get_video_media(sdp_message_t* sdp)
{
    return MediaOfType(sdp, "video");
}

}  // namespace sipua
