// SipSession: presence. The watched stations' list, the own SUBSCRIBEs, the own state sent by
// NOTIFY with PIDF bodies, and a minimal receiving side: confirmations, NOTIFY bodies read into
// the entries' states, and watchers' SUBSCRIBEs refused (the user's state reaches nobody).
// Threads: the thread that drives the engine; library calls under the library lock.
#include <cstring>
#include <strings.h>

#include "engine_trace.h"
#include "sipsession.h"
#include "sipsession_internal.h"
#include "sipua.h"

using namespace sipua;

namespace {

constexpr char kPidfType[] = "application/pidf+xml";
// Length in bytes without the terminating NUL; BuildPidf counts one more for it, so a document may
// fill at most 1000 bytes of buffer.
constexpr size_t kMaxPidfBody = 999;
constexpr size_t kMaxReadBody = 8192;

// Appends text to out (bounded); false once it does not fit.
struct Appender {
    char* out;
    size_t size;
    // Bytes written so far without the NUL, which is also the offset where the next Put starts.
    size_t used = 0;
    // Stays false after the first text that does not fit, so a shorter later text cannot slip in
    // and leave a document with a hole; BuildPidf needs to check it just once, at the end.
    bool ok = true;
    // Copies the NUL along with the text, and the next call overwrites it, so out is a terminated
    // string after each successful call. With size 1000 and used 990, a text of 9 fits exactly
    // (990 + 9 + 1), while one of 10 fails and is not copied in part.
    void Put(const char* text)
    {
        const size_t n = strlen(text);
        if (!ok || used + n + 1 > size) {
            ok = false;
            return;
        }
        memcpy(out + used, text, n + 1);
        used += n;
    }
    // Replaces the five characters that XML reserves, so an entity can stand both in an attribute
    // and as element text. Feeding Put one character at a time keeps the bounds check in a single
    // place.
    void PutEscaped(const char* text)
    {
        char one[2] = {0, 0};
        for (const char* p = text; *p != '\0'; ++p) {
            switch (*p) {
            case '&': Put("&amp;"); break;
            case '<': Put("&lt;"); break;
            case '>': Put("&gt;"); break;
            case '"': Put("&quot;"); break;
            case '\'': Put("&apos;"); break;
            default: one[0] = *p; Put(one);
            }
        }
    }
};

// The activity of an open form, or null for "available" (no person element).
const char* ActivityOf(int32_t state)
{
    // Two pairs of states share a word (2 and 7, 4 and 8), so a reader of the document cannot tell
    // the members of a pair apart.
    switch (state) {
    case 2:
    case 7: return "busy";
    case 3: return "in-transit";
    case 4:
    case 8: return "away";
    case 5: return "on-the-phone";
    case 6: return "meal";
    default: return nullptr;
    }
}

// Finds needle in [begin, end) (case-sensitive), or null.
const char* Find(const char* begin, const char* end, const char* needle)
{
    const size_t n = strlen(needle);
    // Compares only while a whole needle is left before end, because the body is bounded by its
    // length and needs no NUL behind it.
    for (const char* p = begin; p + n <= end; ++p)
        if (memcmp(p, needle, n) == 0)
            return p;
    return nullptr;
}

// The element text after the first opening tag whose local name is name ("<x:name>" or
// "<name>" or "<name attr...>"), up to the next "<". False when there is none.
bool ElementText(
    const char* begin, const char* end, const char* name, const char** text, size_t* length)
{
    const size_t n = strlen(name);
    for (const char* p = begin; p < end; ++p) {
        // Closing tags and the "<?xml ...?>" line are stepped over here; a lone "<" as the last
        // byte is skipped too, since p[1] would lie outside the range.
        if (*p != '<' || p + 1 >= end || p[1] == '/' || p[1] == '?')
            continue;
        const char* tagEnd = static_cast<const char*>(memchr(p, '>', size_t(end - p)));
        if (tagEnd == nullptr)
            return false;
        const char* local = p + 1;
        const char* nameEnd = local;
        // Stopping at "/" as well as at blanks lets "<rpid:busy/>" yield "rpid:busy"; the prefix
        // up to the colon is then dropped, leaving "busy". Prefixes are not checked against their
        // namespaces.
        while (nameEnd < tagEnd && *nameEnd != ' ' && *nameEnd != '/' && *nameEnd != '\t' &&
               *nameEnd != '\r' && *nameEnd != '\n')
            ++nameEnd;
        const char* colon = static_cast<const char*>(memchr(local, ':', size_t(nameEnd - local)));
        if (colon != nullptr)
            local = colon + 1;
        // The length is compared first, so "basic" does not match a longer name that merely begins
        // with it.
        if (size_t(nameEnd - local) == n && memcmp(local, name, n) == 0) {
            // For "<away/>" text points at the ">" with length 0: non-null, but not to be read.
            if (tagEnd[-1] == '/') {  // an empty element
                *text = tagEnd;
                *length = 0;
                return true;
            }
            const char* start = tagEnd + 1;
            // An opening tag with no "<" after it counts as a truncated document and gives false;
            // HasElement then reports such an element as absent too.
            const char* stop = static_cast<const char*>(memchr(start, '<', size_t(end - start)));
            if (stop == nullptr)
                return false;
            // Blanks are trimmed at both ends, so "<basic> open </basic>" compares equal to
            // "open". If the text is blank throughout, start meets stop and the length is 0.
            while (start < stop &&
                   (*start == ' ' || *start == '\n' || *start == '\r' || *start == '\t'))
                ++start;
            while (stop > start &&
                   (stop[-1] == ' ' || stop[-1] == '\n' || stop[-1] == '\r' || stop[-1] == '\t'))
                --stop;
            *text = start;
            *length = size_t(stop - start);
            return true;
        }
        // The loop's increment moves on to the byte after ">", so a "<" inside the tag just passed
        // is not taken for a new element.
        p = tagEnd;
    }
    return false;
}

// True when an element with that local name appears (as an opening or empty tag).
bool HasElement(const char* begin, const char* end, const char* name)
{
    const char* text = nullptr;
    size_t length = 0;
    return ElementText(begin, end, name, &text, &length);
}

// Takes a length because text points into the body and has no NUL of its own. The comparison is
// case-sensitive: "Open" is not "open".
bool TextIs(const char* text, size_t length, const char* word)
{
    return length == strlen(word) && memcmp(text, word, length) == 0;
}

}  // namespace

// Returns the document's length without the NUL, or -1 when there is no buffer or the text does
// not fit. In the latter case out is left as an empty string, so no half document can be sent. A
// null entity is written as an empty one.
int BuildPidf(int32_t ownState, const char* entity, char* out, size_t size)
{
    if (out == nullptr || size == 0)
        return -1;
    if (entity == nullptr)
        entity = "";
    // The smaller of the caller's buffer and 1000 bytes: a buffer of 4096 still gets no more than
    // 999 characters, one of 200 no more than 199.
    const size_t limit = size < kMaxPidfBody + 1 ? size : kMaxPidfBody + 1;
    Appender a{out, limit};
    out[0] = '\0';
    a.Put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    // Zero, negative values and those above 8 share the "closed" document; 1 to 8 give "open",
    // with the activity telling them apart.
    if (ownState <= 0 || ownState > 8) {
        a.Put("<presence xmlns=\"urn:ietf:params:xml:ns:pidf\" "
              "xmlns:dm=\"urn:ietf:params:xml:ns:pidf:data-model\" "
              "xmlns:rpid=\"urn:ietf:params:xml:ns:pidf:rpid\" entity=\"");
        a.PutEscaped(entity);
        a.Put("\">\n<tuple id=\"sg89ae\">\n<status><basic>closed</basic></status>\n"
              "<dm:person id=\"sg89aep\"><rpid:activities><rpid:permanent-absence/>"
              "</rpid:activities>\n</dm:person>\n</tuple>\n</presence>\n");
    } else {
        // This state has its own tuple and person ids and adds a note; the other open states share
        // one pair of ids.
        const bool lunch = ownState == kPresenceOutToLunch;
        a.Put("<presence xmlns=\"urn:ietf:params:xml:ns:pidf\" "
              "xmlns:dm=\"urn:ietf:params:xml:ns:pidf:data-model\" "
              "xmlns:rpid=\"urn:ietf:params:xml:ns:pidf:rpid\" entity=\"");
        a.PutEscaped(entity);
        a.Put("\">\n");
        a.Put(lunch ? "<tuple id=\"7777\">\n" : "<tuple id=\"sg89ae\">\n");
        a.Put("<status><basic>open</basic></status>\n<contact priority=\"0.8\">");
        a.PutEscaped(entity);
        a.Put("</contact>\n</tuple>\n");
        const char* activity = ActivityOf(ownState);
        // Without an activity the person element is left out, and the plain "open" tuple stands
        // for available.
        if (activity != nullptr) {
            a.Put(lunch ? "<dm:person id=\"78787878\">\n" : "<dm:person id=\"sg89aep\">\n");
            a.Put("<rpid:activities><rpid:");
            a.Put(activity);
            a.Put("/></rpid:activities>\n");
            if (lunch)
                a.Put("<rpid:note>Out to lunch</rpid:note>\n");
            a.Put("</dm:person>\n");
        }
        a.Put("</presence>");
    }
    if (!a.ok) {
        out[0] = '\0';
        return -1;
    }
    return static_cast<int>(a.used);
}

// Returns a presence state, or -1 when the body says nothing usable; OnPresenceEvent then keeps
// the state it had. The body is read through its length and need not end in a NUL.
int32_t ReadPidfState(const char* body, size_t length)
{
    if (body == nullptr || length == 0)
        return -1;
    if (length > kMaxReadBody) {
        EngineTrace(
            kTraceWarning, "presence: NOTIFY body of %zu bytes is too large, ignored", length);
        return -1;
    }
    const char* end = body + length;
    // Refusing markup declarations and references up front lets ElementText treat the bytes
    // literally, with no entities to expand. The test is broad: a comment ("<!--") or a harmless
    // "&amp;" in a note also rejects the whole body.
    if (memchr(body, '\0', length) != nullptr || Find(body, end, "<!") != nullptr ||
        memchr(body, '&', length) != nullptr) {
        EngineTrace(kTraceWarning, "presence: NOTIFY body with a DTD, entity or NUL, ignored");
        return -1;
    }
    const char* basic = nullptr;
    size_t basicLength = 0;
    if (!HasElement(body, end, "presence") ||
        !ElementText(body, end, "basic", &basic, &basicLength)) {
        EngineTrace(kTraceWarning, "presence: NOTIFY body is no PIDF document, ignored");
        return -1;
    }
    // Checked before the activities, so a closed document gives offline whatever else it lists.
    if (TextIs(basic, basicLength, "closed"))
        return kPresenceOffline;
    if (!TextIs(basic, basicLength, "open")) {
        EngineTrace(kTraceInfo, "presence: NOTIFY names no known basic state, ignored");
        return -1;
    }
    // The order is the priority when a document lists several activities: with both "away" and
    // "on-the-phone" present the result is kPresenceOnThePhone, wherever each stands in the body.
    static const struct {
        const char* name;
        int32_t state;
    } kActivities[] = {
        {"on-the-phone", kPresenceOnThePhone},
        {"busy", kPresenceBusy},
        {"in-transit", kPresenceInTransit},
        {"away", kPresenceAway},
        {"meal", kPresenceOutToLunch},
    };
    const char* activities = nullptr;
    size_t activitiesLength = 0;
    // The element must exist, but the activities are looked up from the first occurrence of that
    // word to the end of the body; an element of the same name before it does not count.
    if (ElementText(body, end, "activities", &activities, &activitiesLength)) {
        const char* from = Find(body, end, "activities");
        for (const auto& act : kActivities)
            if (from != nullptr && HasElement(from, end, act.name))
                return act.state;
    }
    return kPresenceAvailable;
}

// names is an array ended by a null pointer; null itself just empties the list. Nothing is sent
// for the old entries and their ids are lost here, so StopAll has to run first if their
// subscriptions are to be ended.
void SipSession::SetSubscriptions(const char* const* names)
{
    presenceCount = 0;
    memset(presenceList, 0, sizeof(presenceList));
    if (names == nullptr)
        return;
    for (const char* const* n = names; *n != nullptr; ++n) {
        const size_t length = strlen(*n);
        if (presenceCount >= kMaxPresence) {
            EngineTrace(
                kTraceWarning, "presence: more than %d names, %s skipped", kMaxPresence, *n);
            continue;
        }
        // An overlong name is dropped rather than cut, since a shortened one would address another
        // station.
        if (length == 0 || length > size_t(kMaxPresenceEntity)) {
            EngineTrace(kTraceWarning, "presence: entity of %zu characters skipped", length);
            continue;
        }
        // The entry's entity points into presenceNames, not at the caller's string, so the caller
        // may release names afterwards. The pointer holds until the next call rewrites the slot.
        memcpy(presenceNames[presenceCount], *n, length + 1);
        presence& e = presenceList[presenceCount];
        e = presence{};
        e.entity = presenceNames[presenceCount];
        ++presenceCount;
    }
}

// Sends nothing itself: a publishMark of -1 marks an entry as due, and each later PublishPresence
// call serves one of them.
void SipSession::SetPresence(PresenceState own)
{
    ownPresence = own;
    for (int i = 0; i < presenceCount; ++i)
        presenceList[i].publishMark = -1;
}

// Tries each entry once, and a failure skips just that entry. A sent request moves it to
// subscriptionState 1 (asked); an answer or an early NOTIFY makes it 2 (running), and 0 means
// none.
void SipSession::SendSubscriptions()
{
    for (int i = 0; i < presenceCount; ++i) {
        presence& e = presenceList[i];
        char to[256];
        if (FormatBounded(to, sizeof(to), "sip:%s", e.entity) != 0)
            continue;
        osip_message_t* subscribe = nullptr;
        if (eXosip_subscription_build_initial_subscribe(
                library, &subscribe, to, callFrom, nullptr, "presence", subscriptionExpiry) != 0 ||
            subscribe == nullptr) {
            EngineTrace(kTraceWarning, "presence: cannot build SUBSCRIBE to %s", to);
            continue;
        }
        osip_message_set_header(subscribe, "Accept", kPidfType);
        const int id = eXosip_subscription_send_initial_request(library, subscribe);
        if (id <= 0) {
            EngineTrace(kTraceWarning, "presence: cannot send SUBSCRIBE to %s", to);
            continue;
        }
        // The library's subscription id, which OnPresenceEvent compares with ev->sid to find the
        // entry again.
        e.requestId = id;
        e.subscriptionState = 1;
        EngineTrace(kTraceInfo, "sent sub req:%s", e.entity);
    }
}

void SipSession::PublishPresence()
{
    PublishNext();
}

// Handles the first entry still due and returns its index, or -1 when none is left. Three due
// entries therefore take three calls.
int SipSession::PublishNext()
{
    for (int i = 0; i < presenceCount; ++i) {
        presence& e = presenceList[i];
        if (e.publishMark >= 0)
            continue;
        // Cleared before sending, so an entry whose NOTIFY cannot be built does not block the ones
        // behind it; it comes up again after the next SetPresence.
        e.publishMark = 0;
        SendPresence(&e);
        return i;
    }
    return -1;
}

void SipSession::SendPresence(presence* entry)
{
    if (entry->dialogId <= 0)
        return;  // no watcher dialog: nothing can be built
    osip_message_t* notify = nullptr;
    if (eXosip_insubscription_build_notify(
            library, entry->dialogId, EXOSIP_SUBCRSTATE_ACTIVE, 0, &notify) != 0 ||
        notify == nullptr)
        return;
    // The URI of the NOTIFY's own From header is preferred as the document's entity, and the
    // entry's name is the fallback. entity may point into this string, so it is freed only after
    // BuildPidf has copied it.
    char* from = nullptr;
    const char* entity = entry->entity;
    if (notify->from != nullptr && notify->from->url != nullptr &&
        osip_uri_to_str(notify->from->url, &from) == 0 && from != nullptr)
        entity = from;
    char body[kMaxPidfBody + 1];
    const int length = BuildPidf(ownPresence, entity, body, sizeof(body));
    if (from != nullptr)
        osip_free(from);
    // The message has not been handed to the library for sending, so it must be freed here.
    if (length < 0) {
        osip_message_free(notify);
        return;
    }
    osip_message_set_body(notify, body, size_t(length));
    osip_message_set_content_type(notify, kPidfType);
    osip_message_set_header(notify, "Event", "presence");
    eXosip_insubscription_send_request(library, entry->dialogId, notify);
}

// The entry stays in the list with its ids and only its state is reset, because the other entries'
// indexes and name slots must not move. Returns the index, or -1 if no entry has that id.
int SipSession::RemovePresence(int32_t requestId)
{
    for (int i = 0; i < presenceCount; ++i) {
        if (presenceList[i].requestId == requestId) {
            presenceList[i].subscriptionState = 0;
            return i;
        }
    }
    return -1;
}

// A running subscription is ended on the wire and its state is left to the caller, as StopAll
// does; one still waiting for its answer is dropped locally and its state is cleared here.
void SipSession::EndSubscription(presence* entry)
{
    if (entry->subscriptionState == 2) {
        osip_message_t* refresh = nullptr;
        if (eXosip_subscription_build_refresh_request(library, entry->subscriptionId, &refresh) ==
                0 &&
            refresh != nullptr) {
            // In SIP a refresh with an expiry of 0 ends the subscription.
            osip_message_set_header(refresh, "Expires", "0");
            eXosip_subscription_send_refresh_request(library, entry->subscriptionId, refresh);
        }
    } else if (entry->subscriptionState == 1) {
        if (entry->subscriptionId > 0)
            eXosip_subscription_remove(library, entry->subscriptionId);
        if (RemovePresence(entry->requestId) >= 0)
            EngineTrace(kTraceInfo, "Removed subscription request:%s", entry->entity);
    }
}

void SipSession::StopAll()
{
    for (int i = 0; i < presenceCount; ++i) {
        presence& e = presenceList[i];
        if (e.subscriptionState != 2)
            continue;
        EngineTrace(kTraceInfo, "Stop:%s", e.entity);
        EndSubscription(&e);
        // Cleared even if no request could be built, so a second StopAll does not try the entry
        // again.
        e.subscriptionState = 0;
    }
}

void SipSession::OnPresenceEvent(eXosip_event_t* ev)
{
    presence* entry = nullptr;
    // Entries that have sent no request are passed over, so an event whose sid is 0 cannot match
    // them. With no match entry stays null, which the cases below must check.
    for (int i = 0; i < presenceCount && entry == nullptr; ++i)
        if (presenceList[i].requestId > 0 && presenceList[i].requestId == ev->sid)
            entry = &presenceList[i];
    switch (ev->type) {
    case EXOSIP_SUBSCRIPTION_ANSWERED:
        if (entry != nullptr) {
            entry->subscriptionId = ev->did;
            entry->subscriptionState = 2;
        }
        break;
    case EXOSIP_SUBSCRIPTION_NOANSWER:
    case EXOSIP_SUBSCRIPTION_REDIRECTED:
    case EXOSIP_SUBSCRIPTION_REQUESTFAILURE:
    case EXOSIP_SUBSCRIPTION_SERVERFAILURE:
    case EXOSIP_SUBSCRIPTION_GLOBALFAILURE:
        if (entry != nullptr) {
            EngineTrace(kTraceInfo, "presence: subscription to %s failed", entry->entity);
            entry->subscriptionState = 0;
        }
        break;
    case EXOSIP_SUBSCRIPTION_NOTIFY: {
        if (entry == nullptr || ev->request == nullptr)
            break;
        // A NOTIFY can overtake the answer to the SUBSCRIBE. Its dialog id is then taken over and
        // the subscription counts as running already.
        if (entry->subscriptionState != 0 && ev->did > 0 && entry->subscriptionId == 0) {
            entry->subscriptionId = ev->did;
            entry->subscriptionState = 2;
        }
        const osip_content_type_t* type = osip_message_get_content_type(ev->request);
        // Media types are compared without regard to case; a NOTIFY with another type or none
        // leaves the entry's state as it was.
        if (type == nullptr || type->type == nullptr || type->subtype == nullptr ||
            strcasecmp(type->type, "application") != 0 ||
            strcasecmp(type->subtype, "pidf+xml") != 0) {
            EngineTrace(kTraceWarning,
                        "presence: NOTIFY from %s without a PIDF body, ignored",
                        entry->entity);
            break;
        }
        osip_body_t* body = nullptr;
        if (osip_message_get_body(ev->request, 0, &body) < 0 || body == nullptr ||
            body->body == nullptr)
            break;
        const int32_t state = ReadPidfState(body->body, body->length);
        // A refused or unknown body gives -1 and must not overwrite the last known state.
        if (state >= 0)
            entry->state = state;
        break;
    }
    case EXOSIP_IN_SUBSCRIPTION_NEW: {
        // No watcher is accepted: the own state would reach anyone who asks.
        osip_message_t* answer = nullptr;
        if (eXosip_insubscription_build_answer(library, ev->tid, 403, &answer) == 0)
            eXosip_insubscription_send_answer(library, ev->tid, 403, answer);
        EngineTrace(kTraceInfo, "presence: a watcher's SUBSCRIBE refused (403)");
        break;
    }
    default: break;
    }
}
