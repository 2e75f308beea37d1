// SipSession: starting the SIP library, registration, refresh and the end of a session.
// Threads: the thread that drives the engine. Every library call that changes the library's
// state runs under its context lock (LibraryLock); event waits run outside it, since the
// library's own thread needs the lock to deliver the events. eXosip_quit joins that thread and
// so is never called under the lock either.
#include <arpa/inet.h>
#include <cstring>
#include <strings.h>

#include "engine_trace.h"
#include "rt/prng.h"
#include "sipsession.h"
#include "sipsession_internal.h"
#include "sipua.h"
#include "stun.h"

using namespace sipua;

namespace {

// Methods the station accepts, announced in every REGISTER.
constexpr char kRegisterAllow[] =
    "INVITE, OPTIONS, ACK, BYE, CANCEL, INFO, NOTIFY, MESSAGE, UPDATE";

// ConnectOff waits at most 60 x 50 ms for the answers to its BYE and un-REGISTERs. A BYE that
// has no answer after 40 rounds (2 s, the bound of a hang-up within a session) is given up, so
// that the un-REGISTERs still get the last second for their answers.
constexpr int kConnectOffRounds = 60;
constexpr int kConnectOffWaitMs = 50;
constexpr int kByeGiveUpRound = 40;

int ResponseStatusOf(const eXosip_event_t* ev)
{
    return ev->response != nullptr ? ev->response->status_code : -1;
}

}  // namespace

namespace {

void AddressText(uint32_t address, char* out, size_t size)
{
    FormatBounded(out,
                  size,
                  "%d.%d.%d.%d",
                  int((address >> 24) & 0xFF),
                  int((address >> 16) & 0xFF),
                  int((address >> 8) & 0xFF),
                  int(address & 0xFF));
}

// Parses text as a dotted IPv4 address in host order; 0 when it is none.
uint32_t ParseIpv4(const char* text)
{
    in_addr a{};
    return inet_pton(AF_INET, text, &a) == 1 ? ntohl(a.s_addr) : 0;
}

}  // namespace

// Once per session (Init without registrar, or the first registration success): the address
// written into contacts and SDP and the local media port. With a STUN server, the NAT type is
// found and, behind a NAT, the mapping of the RTP port replaces both. Blocks at most about 5 s
// (the type) and 1 s (the binding test).
void SipSession::DetectNat(int32_t addressFamily)
{
    if (natDone != 0)
        return;
    // The host's RTP port is taken once; the media port is the standard one until a port is known.
    const int32_t localPort =
        config != nullptr ? config->sendPort.exchange(-1, std::memory_order_relaxed) : 0;
    const int32_t portSocket = config != nullptr ? config->rtpPortSocket : -1;
    natDone = 1;
    rtpPort = 5004;
    secondPort = config != nullptr ? config->stunLocalPort : 0;
    // The local address: the configured one of the family, or the library's guess
    if (configuredAddress4[0] == '\0' && configuredAddress6[0] == '\0')
        localAddress[0] = '\0';
    else if (addressFamily == AF_INET6 && configuredAddress6[0] != '\0')
        CopyBoundedString(localAddress, configuredAddress6);
    else
        CopyBoundedString(localAddress, configuredAddress4);
    if (localAddress[0] == '\0' &&
        eXosip_guess_localip(library, addressFamily, localAddress, sizeof(localAddress)) != 0)
        localAddress[0] = '\0';
    // The host's probed port stays for every result without a mapping.
    if (localPort > 0)
        rtpPort = localPort;
    // Only IPv4 with a STUN server looks for a NAT and maps the RTP port.
    StunAddress server;
    if (addressFamily != AF_INET || stunServerText[0] == '\0' ||
        !ParseStunServer(stunServerText, &server))
        return;
    if (randomState == 0)
        randomState = uint32_t(Prng::FreshSeed()) | 1u;
    Prng prng(randomState);
    randomState = prng.Next() | 1u;
    EngineTrace(kTraceInfo,
                "Stunserver:%s ,Stun addr:0X%X , port:%d",
                stunServerText,
                server.address,
                int(server.port));
    const uint32_t interface = ParseIpv4(localAddress);
    const NatType type = DetectNatTypeFrom(server, StunRandomPort(prng.Next()), interface);
    if (type == kNatUnknown || type == kNatBlocked || type == kNatFailure) {
        EngineTrace(kTraceInfo, "Nat detection failure");
        return;
    }
    if (type == kNatOpen) {
        EngineTrace(kTraceInfo, "No Nat detected");
        return;
    }
    EngineTrace(kTraceInfo, "Nat detected, masquerading");
    if (localPort <= 0 || localPort > 65535) {
        EngineTrace(kTraceWarning, "stun: no local RTP port to map");
        return;
    }
    StunAddress local;
    local.address = interface;
    local.port = uint16_t(localPort);
    StunAddress mapped{};
    StunAddress changed{};
    if (RunStunTest(server, 1, &local, &mapped, &changed, portSocket) != 0) {
        EngineTrace(kTraceWarning, "stun: the binding test of port %d failed", localPort);
        return;
    }
    char text[32];
    AddressText(mapped.address, text, sizeof(text));
    CopyBoundedString(localAddress, text);
    rtpPort = mapped.port;
    EngineTrace(kTraceInfo, "mapped.addr is %s,mapped.port=%d", text, int(mapped.port));
    AddressText(changed.address, text, sizeof(text));
    EngineTrace(kTraceInfo, "changed.addr is %s,changed.port=%d", text, int(changed.port));
    // A second media port gets a mapping of its own (the host never asks for one).
    if (secondPort <= 0 || secondPort > 65535)
        return;
    const NatType second = DetectNatTypeFrom(server, StunRandomPort(prng.Next()), interface);
    if (second < kNatFullCone || second > kNatSymmetricFirewall)
        return;
    StunAddress from;
    from.address = local.address;
    from.port = uint16_t(secondPort);
    if (RunStunTest(server, 1, &from, &mapped, &changed) != 0) {
        EngineTrace(kTraceWarning, "stun: the binding test of port %d failed", secondPort);
        return;
    }
    AddressText(mapped.address, text, sizeof(text));
    CopyBoundedString(localAddress, text);
    secondPort = mapped.port;
}

NatType SipSession::DetectNatTypeFrom(const StunAddress& server, uint16_t port, uint32_t interface)
{
    bool preservesPort = false;
    bool hairpin = false;
    StunAddress mapped;
    mapped.address = interface;
    const NatType type = DetectNatType(server, &preservesPort, &hairpin, port, &mapped);
    EngineTrace(
        kTraceInfo, "NATtype,presPort=%d,hairpin=%d", preservesPort ? 1 : 0, hairpin ? 1 : 0);
    natType = type;
    return type;
}

// The call's From (callFrom) and every account's From, registrar URI, Route and digest user.
// Hosts stand in URIs in brackets when they are IPv6 literals.
void SipSession::BuildAccountTexts()
{
    FormatBounded(
        callFrom, sizeof(callFrom), "%s<sip:%s>", displayName, UriHostText<256>(localAddress).text);
    SipAccount& a = accounts[0];
    if (a.domain[0] != '\0') {
        const UriHostText<512> domain(a.domain);
        const UriHostText<520> proxy(proxyHost);
        char hostPort[600];
        if (sipPortGiven != 0)
            FormatBounded(hostPort, sizeof(hostPort), "%s:%d", proxy.text, sipPort);
        else
            FormatBounded(hostPort, sizeof(hostPort), "%s", proxy.text);
        FormatBounded(a.fromIdentity,
                      sizeof(a.fromIdentity),
                      "%s<sip:%s@%s>",
                      displayName,
                      a.user,
                      domain.text);
        FormatBounded(a.route, sizeof(a.route), "<sip:%s;lr>", hostPort);
        if (strcasecmp(a.domain, proxyHost) != 0) {
            FormatBounded(a.registrarUri, sizeof(a.registrarUri), "sip:%s", domain.text);
            CopyBoundedString(a.authUser, proxyUser[0] != '\0' ? proxyUser : a.user);
        } else {
            FormatBounded(a.registrarUri, sizeof(a.registrarUri), "sip:%s", hostPort);
            CopyBoundedString(a.authUser, a.user);
        }
    }
    for (int32_t i = 1; i < accountCount; ++i) {
        SipAccount& x = accounts[i];
        if (x.user[0] == '\0')
            continue;
        const UriHostText<264> host(x.registrarHost);
        char hostPort[300];
        if (x.registrarPort != 0)
            FormatBounded(hostPort, sizeof(hostPort), "%s:%d", host.text, x.registrarPort);
        else
            FormatBounded(hostPort, sizeof(hostPort), "%s", host.text);
        // x.domain is already in URI form (an IPv6 registrar host in brackets).
        FormatBounded(
            x.fromIdentity, sizeof(x.fromIdentity), "%s<sip:%s@%s>", displayName, x.user, x.domain);
        FormatBounded(x.route, sizeof(x.route), "<sip:%s;lr>", hostPort);
        if (strcasecmp(x.domain, host.text) != 0)
            FormatBounded(x.registrarUri, sizeof(x.registrarUri), "sip:%s", x.domain);
        else
            FormatBounded(x.registrarUri, sizeof(x.registrarUri), "sip:%s", hostPort);
        CopyBoundedString(x.authUser, x.user);
    }
}

int SipSession::Init()
{
    callBack = 0;
    callActive = 0;
    if (initialised != 0)
        return 0;
    if (library == nullptr || accounts == nullptr) {
        EngineTrace(kTraceError, "Can not initialize exosip");
        return -1;
    }
    // No peer yet and no account registered; TLS needs a stream transport.
    remoteName[0] = '\0';
    remoteIdentity[0] = '\0';
    CopyBoundedString(remoteMediaAddress, proxyHost);
    for (int32_t i = 0; i < accountCount; ++i)
        accounts[i].registerMessage = false;
    if (transport == IPPROTO_UDP && secure != 0) {
        EngineTrace(kTraceError, "sip: TLS over UDP (DTLS) is not offered");
        return -1;
    }
    int listenStatus = 0;
    {
        LibraryLock lock(library);
        const int status = eXosip_init(library);
        if (status != 0) {
            EngineTrace(kTraceError, "Can not initialize exosip (%s)", SipuaStatusText(status));
            return -1;
        }
        // An address literal decides the family; a host name follows the IPv6 option.
        const int ipv6Option = ipv6 != 0 ? 2 : 0;
        eXosip_set_option(library, EXOSIP_OPT_ENABLE_IPV6, &ipv6Option);
        family = literalFamily != 0 ? literalFamily : (ipv6 != 0 ? AF_INET6 : AF_INET);
        initialised = 1;
        eXosip_set_user_agent(library, userAgent);
        const int one = 1;
        const int zero = 0;
        const int keepAliveMs = 75000;
        const int dnsCaps = dnsCapabilities != 0 ? 2 : 0;
        eXosip_set_option(library, EXOSIP_OPT_ENABLE_OUTBOUND, &one);
        eXosip_set_option(library, EXOSIP_OPT_ENABLE_DNS_CACHE, &dnsCache);
        eXosip_set_option(library, EXOSIP_OPT_UDP_KEEP_ALIVE, &keepAliveMs);
        eXosip_set_option(library, EXOSIP_OPT_DNS_CAPABILITIES, &dnsCaps);
        eXosip_set_option(library, EXOSIP_OPT_UDP_LEARN_PORT, &zero);
        if (dscp != 0)
            eXosip_set_option(library, EXOSIP_OPT_SET_DSCP, &dscp);
        if (displayName[0] != '\0')
            eXosip_set_option(library, EXOSIP_OPT_SET_DEFAULT_CONTACT_DISPLAYNAME, displayName);
        if (sessionTimer != 0)
            eXosip_set_option(library, EXOSIP_OPT_SET_SESSIONTIMERS_FORCE, &one);
        // Without a registrar the NAT is looked for now; with one, after the first registration.
        const bool registrar = accounts[0].user[0] != '\0';
        if (!registrar)
            DetectNat(family);
        BuildAccountTexts();
        BuildTarget();
        // Certificates stay verified: a TLS registrar with a certificate the system does not
        // trust gives a registration failure, never a silent connection.
        // Port 0: the system chooses.
        const char* address;
        if (family == AF_INET6)
            address = configuredAddress6[0] != '\0' ? configuredAddress6 : "::";
        else
            address = configuredAddress4[0] != '\0' ? configuredAddress4 : "0.0.0.0";
        listenStatus = eXosip_listen_addr(library, transport, address, 0, family, secure);
        if (listenStatus == 0 && !registrar) {
            // Peers send their BYE and re-INVITE to the Contact: it must name the port the
            // library really listens on, not the server's port.
            eXosip_masquerade_contact(library, localAddress, sipua_get_listen_port(library));
        }
    }
    if (listenStatus != 0) {
        EngineTrace(kTraceError, "sip: cannot listen (%s)", SipuaStatusText(listenStatus));
        eXosip_quit(library);
        initialised = 0;
        return -1;
    }
    callId = -1;
    dialogId = -1;
    transactionId = -1;
    return 0;
}

int SipSession::StartRegistration()
{
    EngineTrace(kTraceInfo, "Int register");
    if (initialised == 0 || library == nullptr || accounts == nullptr)
        return -1;
    LibraryLock lock(library);
    for (int32_t i = 0; i < accountCount; ++i) {
        SipAccount& a = accounts[i];
        a.registerMessage = false;
        if (a.user[0] == '\0') {
            if (i > 0)
                EngineTrace(kTraceWarning, "sip: extra identity %d has no user", i);
            continue;
        }
        osip_message_t* reg = nullptr;
        int rid = -1;
        if (a.fromIdentity[0] != '\0' && a.registrarUri[0] != '\0')
            rid = eXosip_register_build_initial_register(
                library, a.fromIdentity, a.registrarUri, nullptr, registrationExpiry, &reg);
        if (rid <= 0 || reg == nullptr) {
            EngineTrace(kTraceError, "could not start registration");
            return -1;
        }
        a.registrationId = rid;
        if (a.route[0] != '\0')
            osip_message_set_route(reg, a.route);
        if (a.password[0] != '\0')
            eXosip_add_authentication_info(
                library, a.authUser, a.authUser, a.password, nullptr, nullptr);
        osip_message_set_allow(reg, kRegisterAllow);
        const int status = eXosip_register_send_register(library, rid, reg);
        if (status != 0) {
            EngineTrace(kTraceError, "sip: REGISTER not sent (%s)", SipuaStatusText(status));
            continue;
        }
        a.registerMessage = true;
    }
    registrationState = 1;
    return 0;
}

int SipSession::Register()
{
    if (Init() != 0)
        return -1;
    SipAccount& first = accounts[0];
    if (first.registerMessage) {
        LibraryLock lock(library);
        osip_message_t* reg = nullptr;
        if (eXosip_register_build_register(
                library, first.registrationId, registrationExpiry, &reg) == 0 &&
            reg != nullptr)
            eXosip_register_send_register(library, first.registrationId, reg);
        return 0;
    }
    if (first.user[0] != '\0') {
        CopyBoundedString(callFrom, first.fromIdentity);
        if (StartRegistration() != 0)
            return -1;
    }
    return 0;
}

// An expiry-0 REGISTER for every account that registered. Caller holds the library lock.
// 0, or -1 when one could not be built (that account is then given up).
int SipSession::SendUnregister()
{
    int result = 0;
    for (int32_t i = 0; i < accountCount; ++i) {
        SipAccount& a = accounts[i];
        if (!a.registerMessage)
            continue;
        osip_message_t* reg = nullptr;
        const int status = eXosip_register_build_register(library, a.registrationId, 0, &reg);
        if (status != 0 || reg == nullptr) {
            EngineTrace(
                kTraceError, "sip: no un-REGISTER for account %d (%s)", i, SipuaStatusText(status));
            a.registerMessage = false;
            result = -1;
            continue;
        }
        if (eXosip_register_send_register(library, a.registrationId, reg) != 0)
            a.registerMessage = false;
    }
    registrationState = 0;
    EngineTrace(kTraceInfo, "Unregister");
    return result;
}

void SipSession::AnswerBusy(int tid)
{
    LibraryLock lock(library);
    eXosip_call_send_answer(library, tid, 486, nullptr);
}

int SipSession::ConnectOff()
{
    if (initialised == 0 || library == nullptr)
        return 0;
    EngineTrace(kTraceInfo, "Begin of Connect Off");
    int result = 0;
    bool byeMark = false;
    // Hang up a call; without one, un-REGISTER at once.
    {
        LibraryLock lock(library);
        StopAll();
        if (callId > 0) {
            const int status = eXosip_call_terminate(library, callId, dialogId);
            if (status == 0)
                byeMark = true;
            else
                EngineTrace(kTraceWarning,
                            "call terminate error: %d,cid=%d,did=%d",
                            status,
                            callId,
                            dialogId);
        }
        if (!byeMark && SendUnregister() != 0)
            result = -1;
        dialogId = -1;
    }
    auto anyRegistered = [this] {
        for (int32_t i = 0; i < accountCount; ++i)
            if (accounts[i].registerMessage)
                return true;
        return false;
    };
    auto clearRegistration = [this](int rid) {
        for (int32_t i = 0; i < accountCount; ++i)
            if (accounts[i].registrationId == rid)
                accounts[i].registerMessage = false;
    };
    // The un-REGISTERs follow the answer to the BYE (or CANCEL), or its time-out.
    auto unregisterAfterBye = [&] {
        LibraryLock lock(library);
        if (SendUnregister() != 0)
            result = -1;
        byeMark = false;
    };
    // Wait for the answers to the BYE and the un-REGISTERs, for a bounded number of rounds.
    bool unregisterMark = anyRegistered();
    for (int round = 0; round < kConnectOffRounds && (byeMark || unregisterMark); ++round) {
        eXosip_event_t* ev = eXosip_event_wait(library, 0, kConnectOffWaitMs);
        {
            LibraryLock lock(library);
            eXosip_automatic_action(library);
        }
        if (ev != nullptr) {
            const int status = ResponseStatusOf(ev);
            switch (ev->type) {
            case EXOSIP_REGISTRATION_SUCCESS: clearRegistration(ev->rid); break;
            case EXOSIP_REGISTRATION_FAILURE:
                // A challenge is answered by the automatic actions; any other refusal (or a
                // time-out) ends that registration here.
                if (status != 401 && status != 407)
                    clearRegistration(ev->rid);
                break;
            case EXOSIP_CALL_REQUESTFAILURE:
            case EXOSIP_CALL_MESSAGE_ANSWERED:
            case EXOSIP_CALL_MESSAGE_SERVERFAILURE:
                if (byeMark)
                    unregisterAfterBye();
                break;
            case EXOSIP_CALL_MESSAGE_REQUESTFAILURE:
                if (status == 401 || status == 407) {
                    LibraryLock lock(library);
                    eXosip_default_action(library, ev);
                }
                break;
            case EXOSIP_CALL_INVITE:
                // A caller met while hanging up learns at once that the line is busy.
                AnswerBusy(ev->tid);
                break;
            default: break;
            }
            eXosip_event_free(ev);
        }
        if (byeMark && round + 1 >= kByeGiveUpRound) {
            EngineTrace(kTraceWarning, "sip: no answer to the BYE");
            unregisterAfterBye();
        }
        unregisterMark = anyRegistered();
    }
    // Quit the library.
    eXosip_quit(library);
    initialised = 0;
    registrationState = 0;
    EngineTrace(kTraceInfo, "End of Connect Off");
    return result;
}
