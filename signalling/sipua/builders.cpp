// Message builders: requests outside and inside dialogs, responses, Via and Contact.
// Threads: called with the context mutex held.
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "sipua_internal.h"

namespace sipua {

// Turns context settings, dialog state and received requests into osip messages, and reads tags,
// branches, headers and bodies back out of messages. A request's next hop is worked out first,
// because the local address written into Via, Contact and Call-ID is chosen for that destination.
// Requests outside a dialog get a new Call-ID and From tag, those inside take both from the dialog
// and advance its CSeq, and responses clone the identifying headers of the request. A builder
// hands back a message the caller must free or pass on, or null when a needed address is missing
// or does not parse.
const char* TransportName(eXosip_t* ctx)
{
    if (ctx->transport == IPPROTO_TCP)
        return ctx->secure ? "TLS" : "TCP";
    return "UDP";
}

// An IPv6 literal needs brackets, or its colons would run into the port that callers append. Text
// already in brackets stays as it is, and an empty text has no colon, so front() is not reached
// for it.
static std::string Bracketed(const std::string& ip)
{
    if (ip.find(':') != std::string::npos && ip.front() != '[')
        return "[" + ip + "]";
    return ip;
}

std::string ViaFor(eXosip_t* ctx, const std::string& destHost)
{
    const std::string ip = LocalAddressFor(ctx, destHost);
    // The z9hG4bK prefix marks the branch as unique per transaction, so each call yields a Via for
    // a new transaction. rport asks the receiver to answer to the port the request really came
    // from.
    return std::string("SIP/2.0/") + TransportName(ctx) + " " + Bracketed(ip) + ":" +
           std::to_string(LocalPort(ctx)) + ";rport;branch=z9hG4bK" + RandomToken(ctx, 20);
}

std::string ContactFor(eXosip_t* ctx, const char* user, const std::string& destHost)
{
    std::string c;
    // The display name goes in exactly as stored, so any quotes it needs must already be part of
    // it.
    if (!ctx->contactDisplayName.empty())
        c = ctx->contactDisplayName + " ";
    c += "<sip";
    if (ctx->secure)
        c += "s";
    c += ":";
    if (user != nullptr && user[0] != '\0')
        c += std::string(user) + "@";
    c += Bracketed(LocalAddressFor(ctx, destHost)) + ":" + std::to_string(LocalPort(ctx));
    // The parameter stands inside the angle brackets and so belongs to the URI. User "alice" over
    // plain TCP gives <sip:alice@HOST:PORT;transport=tcp>, while a secure context gives a sips URI
    // without it.
    if (ctx->transport == IPPROTO_TCP && !ctx->secure)
        c += ";transport=tcp";
    c += ">";
    return c;
}

// The top Route wins over the request URI, since a request with a route goes to that proxy first.
// The result is empty when neither names a host.
std::string NextHopHost(const osip_message_t* request)
{
    osip_route_t* route = nullptr;
    if (osip_message_get_route(request, 0, &route) >= 0 && route != nullptr &&
        route->url != nullptr && route->url->host != nullptr)
        return route->url->host;
    if (request->req_uri != nullptr && request->req_uri->host != nullptr)
        return request->req_uri->host;
    return std::string();
}

// Gives a request a new top Via, and with it a new branch, so that sending it again counts as a
// new transaction. Vias below the top one keep their order.
void SetTopVia(eXosip_t* ctx, osip_message_t* request)
{
    osip_via_t* old = nullptr;
    if (osip_message_get_via(request, 0, &old) >= 0 && old != nullptr) {
        // Removing from the list does not free the element, so the old Via is freed separately.
        osip_list_remove(&request->vias, 0);
        osip_via_free(old);
    }
    osip_message_set_via(request, ViaFor(ctx, NextHopHost(request)).c_str());
    // set_via appends: move the new one to the top.
    const int n = osip_list_size(&request->vias);
    // With Vias A and B, A was removed and the new N appended, giving B, N; here n is 2 and N
    // moves from index 1 to 0, giving N, B.
    if (n > 1) {
        void* v = osip_list_get(&request->vias, n - 1);
        osip_list_remove(&request->vias, n - 1);
        osip_list_add(&request->vias, v, 0);
    }
    // libosip2 may keep the text of a message it has already serialized; this makes it write the
    // text again with the new Via.
    osip_message_force_update(request);
}

// A From or To whose tag parameter has no value ("...;tag") is read by libosip2's dialog
// matching as a null text: such a message matches no dialog.
static bool TagReadable(const osip_from_t* from)
{
    if (from == nullptr)
        return false;
    osip_generic_param_t* tag = nullptr;
    char name[] = "tag";
    osip_generic_param_get_byname(&const_cast<osip_from_t*>(from)->gen_params, name, &tag);
    // A missing tag passes, because the To of a request that opens a dialog has none yet. Only a
    // tag that is present without a value is refused.
    return tag == nullptr || (tag->gvalue != nullptr && tag->gvalue[0] != '\0');
}

// Filters what reaches libosip2's matching: a message lacking Call-ID, CSeq, From or To counts as
// no match.
static bool MatchableMessage(const osip_dialog_t* d, const osip_message_t* m)
{
    return d != nullptr && m != nullptr && m->call_id != nullptr && m->cseq != nullptr &&
           TagReadable(m->from) && TagReadable(m->to);
}

// For a request received from the peer, whose From is therefore the remote side of the dialog.
// libosip2 reports a match as 0, turned into true here.
bool DialogMatchesAsUas(osip_dialog_t* d, const osip_message_t* request)
{
    return MatchableMessage(d, request) &&
           osip_dialog_match_as_uas(d, const_cast<osip_message_t*>(request)) == 0;
}

// The counterpart for responses to our own requests, where From is the local side and To the
// remote one.
bool DialogMatchesAsUac(osip_dialog_t* d, const osip_message_t* response)
{
    return MatchableMessage(d, response) &&
           osip_dialog_match_as_uac(d, const_cast<osip_message_t*>(response)) == 0;
}

// An absent header, an absent tag and a tag without value all give an empty string. The builders
// below rely on that to decide whether a tag still has to be added.
std::string TagOf(const osip_from_t* from)
{
    if (from == nullptr)
        return std::string();
    osip_generic_param_t* tag = nullptr;
    // osip_from_get_tag is a macro that passes "tag" as a char*: the name is spelled out here.
    char name[] = "tag";
    osip_generic_param_get_byname(&const_cast<osip_from_t*>(from)->gen_params, name, &tag);
    if (tag == nullptr || tag->gvalue == nullptr)
        return std::string();
    return tag->gvalue;
}

std::string BranchOf(const osip_message_t* m)
{
    osip_via_t* via = nullptr;
    if (osip_message_get_via(m, 0, &via) < 0 || via == nullptr)
        return std::string();
    osip_generic_param_t* b = nullptr;
    osip_via_param_get_byname(via, const_cast<char*>("branch"), &b);
    if (b == nullptr || b->gvalue == nullptr)
        return std::string();
    return b->gvalue;
}

// Looks at the first header of that name only; an empty result means either that it is absent or
// that it has no value.
std::string HeaderValue(const osip_message_t* m, const char* name)
{
    osip_header_t* h = nullptr;
    if (osip_message_header_get_byname(m, name, 0, &h) >= 0 && h != nullptr && h->hvalue != nullptr)
        return h->hvalue;
    return std::string();
}

std::string BodyOf(const osip_message_t* m)
{
    osip_body_t* b = nullptr;
    if (osip_message_get_body(m, 0, &b) < 0 || b == nullptr || b->body == nullptr)
        return std::string();
    // The stored length is used instead of a terminating zero, so a body with zero bytes inside is
    // kept whole.
    return std::string(b->body, b->length);
}

// Needs both the application/sdp type, in any letter case, and a body that is not empty. SDP
// wrapped in a multipart body does not count.
bool HasSdp(const osip_message_t* m)
{
    if (m->content_type == nullptr || m->content_type->type == nullptr ||
        m->content_type->subtype == nullptr)
        return false;
    if (strcasecmp(m->content_type->type, "application") != 0 ||
        strcasecmp(m->content_type->subtype, "sdp") != 0)
        return false;
    return !BodyOf(m).empty();
}

static void SetCommonHeaders(eXosip_t* ctx, osip_message_t* m)
{
    if (!ctx->userAgent.empty())
        osip_message_set_header(m, "User-Agent", ctx->userAgent.c_str());
}

osip_message_t*
BuildRequest(eXosip_t* ctx, const char* method, const char* to, const char* from, const char* route)
{
    if (method == nullptr || to == nullptr || from == nullptr || to[0] == '\0' || from[0] == '\0')
        return nullptr;
    osip_to_t* toHeader = nullptr;
    osip_to_init(&toHeader);
    // The To address is parsed first because its URI becomes the request URI, which is also the
    // next hop when no route is given; without a host there would be nowhere to send to.
    if (osip_to_parse(toHeader, to) != 0 || toHeader->url == nullptr ||
        toHeader->url->host == nullptr) {
        osip_to_free(toHeader);
        return nullptr;
    }
    osip_message_t* m = nullptr;
    osip_message_init(&m);
    // The message keeps these pointers and releases them with itself, so it is given osip_strdup
    // copies and not the caller's text.
    osip_message_set_method(m, osip_strdup(method));
    osip_message_set_version(m, osip_strdup("SIP/2.0"));
    // Status 0 is how libosip2 tells a request from a response.
    osip_message_set_status_code(m, 0);
    osip_uri_t* uri = nullptr;
    // The message takes ownership of the URI it is given, so it gets a clone and toHeader can be
    // freed on its own.
    osip_uri_clone(toHeader->url, &uri);
    // The request URI carries no header or method parameters of the To address.
    osip_message_set_uri(m, uri);
    osip_to_free(toHeader);
    if (osip_message_set_to(m, to) != 0 || osip_message_set_from(m, from) != 0 ||
        m->from == nullptr || m->from->url == nullptr) {
        osip_message_free(m);
        return nullptr;
    }
    osip_from_set_tag(m->from, osip_strdup(RandomToken(ctx, 10).c_str()));
    if (route != nullptr && route[0] != '\0' && osip_message_set_route(m, route) != 0) {
        osip_message_free(m);
        return nullptr;
    }
    // Worked out after the route is set: with a proxy route the host is the proxy's and not that
    // of the To address, and the local address in Call-ID and Via follows from it.
    const std::string host = NextHopHost(m);
    osip_message_set_call_id(m, (RandomToken(ctx, 20) + "@" + LocalAddressFor(ctx, host)).c_str());
    osip_message_set_cseq(m, (std::string("20 ") + method).c_str());
    osip_message_set_max_forwards(m, "70");
    osip_message_set_via(m, ViaFor(ctx, host).c_str());
    SetCommonHeaders(ctx, m);
    return m;
}

// Vias, From, To, Call-ID and CSeq are cloned, so the response shares no memory with the request
// and either can be freed first.
osip_message_t* BuildResponse(
    eXosip_t* ctx, const osip_message_t* request, int status, const char* toTag, bool withContact)
{
    osip_message_t* r = nullptr;
    osip_message_init(&r);
    osip_message_set_version(r, osip_strdup("SIP/2.0"));
    osip_message_set_status_code(r, status);
    const char* reason = osip_message_get_reason(status);
    osip_message_set_reason_phrase(r, osip_strdup(reason != nullptr ? reason : "Unknown"));
    int pos = 0;
    // Vias are appended in their original order, because the response finds its way back by them
    // from the top down.
    while (!osip_list_eol(&request->vias, pos)) {
        auto* via = static_cast<osip_via_t*>(osip_list_get(&request->vias, pos));
        osip_via_t* copy = nullptr;
        osip_via_clone(via, &copy);
        osip_list_add(&r->vias, copy, -1);
        ++pos;
    }
    osip_from_clone(request->from, &r->from);
    osip_to_clone(request->to, &r->to);
    // A 100 gets no tag from us, and a To that already has one, as in a request inside a dialog,
    // keeps it: a second tag would break dialog matching.
    if (r->to != nullptr && status > 100 && toTag != nullptr && toTag[0] != '\0' &&
        TagOf(r->to).empty())
        osip_to_set_tag(r->to, osip_strdup(toTag));
    osip_call_id_clone(request->call_id, &r->call_id);
    osip_cseq_clone(request->cseq, &r->cseq);
    // Dialog-creating responses echo the Record-Route set.
    if (status > 100 && status < 300) {
        pos = 0;
        while (!osip_list_eol(&request->record_routes, pos)) {
            auto* rr =
                static_cast<osip_record_route_t*>(osip_list_get(&request->record_routes, pos));
            osip_record_route_t* copy = nullptr;
            osip_record_route_clone(rr, &copy);
            osip_list_add(&r->record_routes, copy, -1);
            ++pos;
        }
    }
    // Covers 101 to 299, so a 180 or 200 can carry a Contact while a 100 or 486 does not, even if
    // asked for. Its user part is the one the request was addressed to.
    if (withContact && status > 100 && status < 300) {
        const char* user = nullptr;
        if (request->req_uri != nullptr)
            user = request->req_uri->username;
        std::string dest;
        osip_via_t* via = nullptr;
        if (osip_message_get_via(request, 0, &via) >= 0 && via != nullptr && via->host != nullptr)
            dest = via->host;
        osip_generic_param_t* received = nullptr;
        if (via != nullptr)
            osip_via_param_get_byname(via, const_cast<char*>("received"), &received);
        // The received parameter holds the address the request actually came from, so it overrides
        // the host the sender wrote in its Via.
        if (received != nullptr && received->gvalue != nullptr)
            dest = received->gvalue;
        osip_message_set_contact(r, ContactFor(ctx, user, dest).c_str());
    }
    SetCommonHeaders(ctx, r);
    return r;
}

// Changes the dialog as well as building a message: except for ACK and CANCEL, each successful
// call uses up a CSeq number, even if the message is then thrown away. Returns null when the
// dialog has no remote contact, since that is the target.
osip_message_t* BuildInDialogRequest(eXosip_t* ctx, Dialog* d, const char* method)
{
    osip_dialog_t* dlg = d->d;
    if (dlg == nullptr || dlg->remote_contact_uri == nullptr ||
        dlg->remote_contact_uri->url == nullptr)
        return nullptr;
    osip_message_t* m = nullptr;
    osip_message_init(&m);
    osip_message_set_method(m, osip_strdup(method));
    osip_message_set_version(m, osip_strdup("SIP/2.0"));
    osip_message_set_status_code(m, 0);
    // Route set: with a loose first route the request URI is the remote target and the set is
    // copied as Route headers; a strict first route takes the request URI's place.
    osip_uri_t* target = nullptr;
    osip_uri_clone(dlg->remote_contact_uri->url, &target);
    bool strict = false;
    if (!osip_list_eol(&dlg->route_set, 0)) {
        auto* first = static_cast<osip_route_t*>(osip_list_get(&dlg->route_set, 0));
        osip_uri_param_t* lr = nullptr;
        osip_uri_uparam_get_byname(first->url, const_cast<char*>("lr"), &lr);
        // A first route without the lr parameter is a strict router. An empty route set leaves
        // this false, so the request URI is the remote target and no Route is added.
        strict = lr == nullptr;
    }
    int pos = 0;
    if (strict) {
        auto* first = static_cast<osip_route_t*>(osip_list_get(&dlg->route_set, 0));
        osip_uri_free(target);
        osip_uri_clone(first->url, &target);
        pos = 1;
    }
    osip_message_set_uri(m, target);
    while (!osip_list_eol(&dlg->route_set, pos)) {
        auto* rt = static_cast<osip_route_t*>(osip_list_get(&dlg->route_set, pos));
        osip_route_t* copy = nullptr;
        osip_route_clone(rt, &copy);
        osip_list_add(&m->routes, copy, -1);
        ++pos;
    }
    // A strict router replaces the request URI, so the real target travels as the last Route. With
    // routes A, B and target T, a strict A gives URI A and Routes B, T; a loose A gives URI T and
    // Routes A, B.
    if (strict) {
        osip_route_t* last = nullptr;
        osip_route_init(&last);
        osip_uri_clone(dlg->remote_contact_uri->url, &last->url);
        osip_list_add(&m->routes, last, -1);
    }
    osip_to_clone(dlg->remote_uri, &m->to);
    osip_from_clone(dlg->local_uri, &m->from);
    // The tags are added only if the stored addresses lack them, so that neither header ends up
    // with two.
    if (dlg->remote_tag != nullptr && TagOf(m->to).empty())
        osip_to_set_tag(m->to, osip_strdup(dlg->remote_tag));
    if (dlg->local_tag != nullptr && TagOf(m->from).empty())
        osip_from_set_tag(m->from, osip_strdup(dlg->local_tag));
    osip_message_set_call_id(m, dlg->call_id);
    int cseq;
    // ACK and CANCEL carry the number of the request they belong to, so they do not advance the
    // counter. After an INVITE numbered 20 the ACK is "20 ACK" and a following BYE is "21 BYE".
    if (strcmp(method, "ACK") == 0 || strcmp(method, "CANCEL") == 0) {
        cseq = dlg->local_cseq;
    } else {
        dlg->local_cseq++;
        cseq = dlg->local_cseq;
    }
    osip_message_set_cseq(m, (std::to_string(cseq) + " " + method).c_str());
    osip_message_set_max_forwards(m, "70");
    osip_message_set_via(m, ViaFor(ctx, NextHopHost(m)).c_str());
    // ACK, CANCEL and BYE go without a Contact, as they do not update the address the peer uses
    // for us. For other methods it has no user part, since null is passed as the user.
    if (strcmp(method, "ACK") != 0 && strcmp(method, "CANCEL") != 0 && strcmp(method, "BYE") != 0)
        osip_message_set_contact(m, ContactFor(ctx, nullptr, NextHopHost(m)).c_str());
    SetCommonHeaders(ctx, m);
    return m;
}

}  // namespace sipua
