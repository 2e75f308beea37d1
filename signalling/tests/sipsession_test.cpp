// SIP session without peers: host texts, the record built from the configuration (accounts,
// user agent, target), options, Init on loopback and ConnectOff without anything to end.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <regex>
#include <string>

#include "sipsession.h"
#include "sipsession_test_util.h"
#include "sipua.h"

namespace sipsession_test {

using sipsessiontest::Config;
using sipsessiontest::TraceCapture;

namespace {

// ---- host and port texts

struct HostCase {
    const char* name;
    std::string text;
    // The exact return value, 0 or -1. After -1 the test still compares the other fields, so a
    // refused text must leave an empty host, port 0 and family 0 behind.
    int status;
    const char* host;
    int32_t port;
    int32_t family;
};

class HostPort : public testing::TestWithParam<HostCase> {};

TEST_P(HostPort, SplitsOrRefuses)
{
    const HostCase& c = GetParam();
    SipHostPort hp;
    ASSERT_EQ(c.status, SipSession::ParseHostPort(c.text.c_str(), &hp));
    EXPECT_STREQ(c.host, hp.host);
    EXPECT_EQ(c.port, hp.port);
    EXPECT_EQ(c.family, hp.family);
}

const HostCase kHostCases[] = {
    {"ipv4_with_port", "10.0.0.1:5070", 0, "10.0.0.1", 5070, AF_INET},
    {"name_without_port", "sip.example.org", 0, "sip.example.org", 0, 0},
    {"name_with_port", "sip.example.org:5080", 0, "sip.example.org", 5080, 0},
    {"ipv6_with_port", "[2001:db8::7]:5062", 0, "2001:db8::7", 5062, AF_INET6},
    {"ipv6_without_port", "[::1]", 0, "::1", 0, AF_INET6},
    {"ipv4_without_range_check", "300.1.1.1", 0, "300.1.1.1", 0, AF_INET},
    {"port_65535", "h:65535", 0, "h", 65535, 0},
    {"empty", "", -1, "", 0, 0},
    {"at_alone", "@", -1, "", 0, 0},
    {"user_at", "user@", -1, "", 0, 0},
    {"open_bracket", "[::1", -1, "", 0, 0},
    {"empty_port_after_bracket", "[::1]:", -1, "", 0, 0},
    {"text_after_bracket", "[::1]x", -1, "", 0, 0},
    {"brackets_without_ipv6", "[example.org]", -1, "", 0, 0},
    {"letters_as_port", "host:abc", -1, "", 0, 0},
    {"port_too_large", "host:99999", -1, "", 0, 0},
    {"port_zero", "host:0", -1, "", 0, 0},
    {"port_only", ":5060", -1, "", 0, 0},
    {"bare_ipv6", "::1", -1, "", 0, 0},
    {"host_of_300", std::string(300, 'h'), -1, "", 0, 0},
    {"host_of_5000", std::string(5000, 'h') + ":5060", -1, "", 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Table, HostPort, testing::ValuesIn(kHostCases), [](const auto& i) {
    return std::string(i.param.name);
});

TEST(HostPort, Ipv4LiteralIsFourDigitGroups)
{
    EXPECT_TRUE(SipSession::IsIpv4Literal("1.2.3.4"));
    EXPECT_TRUE(SipSession::IsIpv4Literal("999.0.0.1"));  // no range check
    for (const char* t : {"1.2.3", "1.2.3.4.5", "1..3.4", "1.2.3.", "a.b.c.d", "", "1.2.3.4:5"})
        EXPECT_FALSE(SipSession::IsIpv4Literal(t)) << t;
    EXPECT_FALSE(SipSession::IsIpv4Literal(nullptr));
}

// ---- construction

TEST(SipSessionRecord, ServerWithUserAndPortWithoutAccount)
{
    Config c;
    c.server = "studio@10.0.0.1:5070";
    SipSession s(c.Get());
    EXPECT_STREQ("", s.accounts[0].user);
    EXPECT_STREQ("10.0.0.1", s.accounts[0].domain);
    EXPECT_EQ(5070, s.sipPort);
    EXPECT_EQ(AF_INET, s.family);
    EXPECT_EQ(0, s.BuildTarget());
    EXPECT_STREQ("sip:studio@10.0.0.1:5070", s.callTarget);
}

TEST(SipSessionRecord, ServerWithoutUserCallsAnonymous)
{
    Config c;
    c.server = "studio.example.org";
    SipSession s(c.Get());
    EXPECT_EQ(0, s.BuildTarget());
    // The port is missing from the target although sipPort is 5060: that value is the default, and
    // sipPortGiven = 0 records that the text named none. With 5070 written out, as in the test
    // above, the target carries it.
    EXPECT_STREQ("sip:anonymous@studio.example.org", s.callTarget);
    EXPECT_EQ(5060, s.sipPort);
    EXPECT_EQ(0, s.sipPortGiven);
}

TEST(SipSessionRecord, BracketedIpv6ServerGivesFamilyPortAndBareHost)
{
    Config c;
    c.server = "[2001:db8::5]:5062";
    c.user = "alice";
    SipSession s(c.Get());
    EXPECT_EQ(AF_INET6, s.family);
    EXPECT_EQ(5062, s.sipPort);
    EXPECT_EQ(1, s.sipPortGiven);
    EXPECT_STREQ("2001:db8::5", s.accounts[0].domain);
    // Without a registrar text the proxy is the server's host. Both copies are kept without
    // brackets, so whoever puts one into a URI has to add them again.
    EXPECT_STREQ("2001:db8::5", s.proxyHost);
}

TEST(SipSessionRecord, UserWithDomainAndRegistrarWithUser)
{
    Config c;
    c.server = "studio@example.org";
    c.user = "alice@example.org";
    c.sipServer = "authname@proxy.example.org:5070";
    SipSession s(c.Get());
    EXPECT_STREQ("alice", s.accounts[0].user);
    EXPECT_STREQ("example.org", s.accounts[0].domain);
    EXPECT_STREQ("proxy.example.org", s.proxyHost);
    EXPECT_STREQ("authname", s.proxyUser);
    EXPECT_EQ(5070, s.sipPort);
}

// The default user agent: a family's prefix and the date the library was built, in the
// compiler's "Mmm dd yyyy" form. The date is not compared with this file's own: the two files may
// be compiled on different days.
testing::AssertionResult PrefixAndBuildDate(const std::string& prefix, const char* userAgent)
{
    const std::string text(userAgent);
    static const std::regex date("[A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4}");
    // The prefix test comes first. substr throws when its start lies past the end, so std::min
    // keeps the start inside a text shorter than the prefix.
    if (text.compare(0, prefix.size(), prefix) == 0 &&
        std::regex_match(text.substr(std::min(prefix.size(), text.size())), date))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << '"' << text << "\" is not " << prefix << "<build date>";
}

TEST(SipSessionRecord, UserAgentByPartnerFamilyOrConfigured)
{
    Config c;
    c.server = "h";
    c.cfg.deviceType = 16;
    {
        SipSession s(c.Get());
        EXPECT_TRUE(PrefixAndBuildDate("QuarvLITE/", s.userAgent));
    }
    c.cfg.deviceType = 31;
    {
        SipSession s(c.Get());
        EXPECT_TRUE(PrefixAndBuildDate("Orvacast/", s.userAgent));
    }
    // An empty text is no user agent: the default stays.
    EngineConfig* empty = c.Get();
    // Get() turns an empty string into a null pointer, so the empty text has to be put in after
    // the call, and the session below is built from this pointer, because another Get() would set
    // null again.
    empty->userAgent = "";
    {
        SipSession s(empty);
        EXPECT_TRUE(PrefixAndBuildDate("Orvacast/", s.userAgent));
    }
    // A configured text replaces the whole default, build date included. Each comma comes out as a
    // dot: "(Linux, x86-64, de)" becomes "(Linux. x86-64. de)".
    c.userAgent = "Orvacast-VK/1.2 (Linux, x86-64, de)";
    SipSession s(c.Get());
    EXPECT_STREQ("Orvacast-VK/1.2 (Linux. x86-64. de)", s.userAgent);
}

TEST(SipSessionRecord, DisplayNameFromConfigOrStation)
{
    Config c;
    c.server = "h";
    c.displayName = "Radio Eins";
    {
        SipSession s(c.Get());
        EXPECT_STREQ("\"Radio Eins\"", s.displayName);
        EXPECT_EQ(s.displayName, s.accounts[0].thirdField);
    }
    // Get() passes null for the cleared name, which lets the station name through. With both null,
    // at the end, the result is an empty text without quotation marks.
    c.displayName.clear();
    c.cfg.stationName = "Studio";
    {
        SipSession s(c.Get());
        EXPECT_STREQ("\"Studio\"", s.displayName);
    }
    c.cfg.stationName = nullptr;
    SipSession s(c.Get());
    EXPECT_STREQ("", s.displayName);
}

TEST(SipSessionRecord, OptionsSetTransportAndFlags)
{
    Config c;
    c.server = "h";
    SipSession s(c.Get());
    // The rows run in this order on one session, and the row with 7 depends on the one before it:
    // it expects UDP with secure 1 because 3 had just set them. The last row brings both back to
    // plain UDP.
    const struct {
        int value;
        int transport;
        int secure;
    } rows[] = {{1, IPPROTO_TCP, 0},
                {2, IPPROTO_TCP, 1},
                {3, IPPROTO_UDP, 1},
                {7, IPPROTO_UDP, 1},  // unknown value: unchanged
                {0, IPPROTO_UDP, 0}};
    for (const auto& r : rows) {
        s.SetOption(kParamSipTransport, r.value);
        EXPECT_EQ(r.transport, s.transport) << r.value;
        EXPECT_EQ(r.secure, s.secure) << r.value;
        // The number itself is stored even when it changes nothing: after 7 the option reads back
        // as 7 while transport and secure still belong to 3.
        EXPECT_EQ(r.value, s.Option(kParamSipTransport));
    }
    s.SetOption(kParamSdpLayout, 1);
    s.SetOption(kParamSessionTimer, 90);
    s.SetOption(kParamCallBack, 5);
    s.SetOption(kParamSipIpv6, 1);
    EXPECT_EQ(1, s.sdpLayout);
    EXPECT_EQ(90, s.sessionTimer);
    EXPECT_EQ(1, s.callBack);
    EXPECT_EQ(1, s.ipv6);
    s.SetOption(kParamCount, 1);  // ignored
    EXPECT_EQ(0, s.Option(kParamCount));
}

// ---- extra identities

struct IdentityCase {
    const char* name;
    // Fields parted by commas, exactly five for an account that registers: the second is the
    // registrar, the fourth the user, with or without a domain, and the fifth the password. The
    // first and third show up in none of the expected texts.
    std::string text;
    const char* user;  // "" = the account does not register
    const char* domain;
    const char* password;
    // With a domain of its own the user registers at that domain, without a port; otherwise the
    // registrar's host and port are used. The route names the registrar in both cases.
    const char* registrarUri;
    const char* route;
};

class ExtraIdentity : public testing::TestWithParam<IdentityCase> {};

TEST_P(ExtraIdentity, CutIntoAccountTexts)
{
    const IdentityCase& p = GetParam();
    Config c;
    c.server = "127.0.0.1:5999";
    c.user = "main";
    c.local4 = "127.0.0.1";
    c.identities = {p.text};
    SipSession s(c.Get());
    // Two even for the rows that are refused: a bad identity keeps its place with an empty user,
    // and Init still succeeds, so it does not stop the session from starting.
    ASSERT_EQ(2, s.accountCount);
    ASSERT_EQ(0, s.Init());
    const SipAccount& a = s.accounts[1];
    EXPECT_STREQ(p.user, a.user);
    // Compared for the refused rows as well: no part of the text may remain as a password.
    EXPECT_STREQ(p.password, a.password);
    if (p.user[0] != '\0') {
        EXPECT_STREQ(p.domain, a.domain);
        EXPECT_STREQ(p.registrarUri, a.registrarUri);
        EXPECT_STREQ(p.route, a.route);
        EXPECT_STREQ(p.user, a.authUser);
        EXPECT_EQ(std::string("<sip:") + p.user + "@" + p.domain + ">", a.fromIdentity);
    }
    EXPECT_EQ(0, s.ConnectOff());
}

const IdentityCase kIdentityCases[] = {
    {"registrar_route_and_domain",
     "any,10.0.0.2:5070,any,alice@10.0.0.3,pw",
     "alice",
     "10.0.0.3",
     "pw",
     "sip:10.0.0.3",
     "<sip:10.0.0.2:5070;lr>"},
    {"registrar_is_domain",
     "x,10.0.0.2:5070,y,bob,pw",
     "bob",
     "10.0.0.2",
     "pw",
     "sip:10.0.0.2:5070",
     "<sip:10.0.0.2:5070;lr>"},
    {"ipv6_registrar",
     "x,[::1]:5070,y,bob,pw",
     "bob",
     "[::1]",
     "pw",
     "sip:[::1]:5070",
     "<sip:[::1]:5070;lr>"},
    // A "," in any field gives a sixth field: which field held it cannot be told, and the
    // account does not register (a user "a,b" would otherwise register as "a" with the
    // password "b,pw").
    {"comma_in_name", "x,y,reg.example.org,d,bob,pw", "", "", "", "", ""},
    {"comma_in_registrar", "x,reg.example.org,5060,d,bob,pw", "", "", "", "", ""},
    {"comma_in_display_name", "x,reg.example.org,d,e,bob,pw", "", "", "", "", ""},
    {"comma_in_user", "x,reg.example.org,d,a,b,pw", "", "", "", "", ""},
    {"comma_in_password", "x,reg.example.org,d,bob,p,w", "", "", "", "", ""},
    {"trailing_comma", "x,reg.example.org,d,bob,pw,", "", "", "", "", ""},
    {"empty_password",
     "x,reg.example.org,y,bob,",
     "bob",
     "reg.example.org",
     "",
     "sip:reg.example.org",
     "<sip:reg.example.org;lr>"},
    {"zero_fields", "", "", "", "", "", ""},
    {"one_field", "x", "", "", "", "", ""},
    {"two_fields", "x,10.0.0.2", "", "", "", "", ""},
    {"three_fields", "x,10.0.0.2,y", "", "", "", "", ""},
    {"four_fields", "x,10.0.0.2,y,bob", "", "", "", "", ""},
    {"two_at", "x,10.0.0.2,y,bob@a@b,pw", "", "", "", "", ""},
    {"bad_registrar", "x,host:abc,y,bob,pw", "", "", "", "", ""},
};
INSTANTIATE_TEST_SUITE_P(Table,
                         ExtraIdentity,
                         testing::ValuesIn(kIdentityCases),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- bad server texts

struct ServerCase {
    const char* name;
    std::string server;
    int registerResult;  // with the user "alice"
};

class BadServer : public testing::TestWithParam<ServerCase> {};

TEST_P(BadServer, NoTargetAndNoRegistration)
{
    const ServerCase& p = GetParam();
    Config c;
    c.server = p.server;
    c.user = "alice";
    c.password = "secret";
    c.local4 = "127.0.0.1";
    TraceCapture trace;
    SipSession s(c.Get());
    EXPECT_EQ(1, s.BuildTarget());
    EXPECT_STREQ("", s.callTarget);
    EXPECT_TRUE(trace.Contains("Please setup\nserver first."));
    // Nothing in this test calls Init, yet initialised is 1 below: Register starts the library
    // itself, also where its own result is -1.
    EXPECT_EQ(p.registerResult, s.Register());
    EXPECT_FALSE(s.accounts[0].registerMessage);
    EXPECT_EQ(1, s.initialised);  // the library runs: calls may still come in
    EXPECT_EQ(0, s.ConnectOff());
    EXPECT_EQ(0, s.initialised);
}

const ServerCase kServerCases[] = {
    {"empty", "", 0},  // no account at all: nothing to register
    {"at_alone", "@", -1},
    {"user_at", "user@", -1},
    {"open_bracket", "[::1", -1},
    {"empty_port", "[::1]:", -1},
    {"letters_as_port", "host:abc", -1},
    {"port_too_large", "host:99999", -1},
    {"chars_300", std::string(300, 's'), -1},
    {"chars_5000", std::string(5000, 's'), -1},
};
INSTANTIATE_TEST_SUITE_P(Table, BadServer, testing::ValuesIn(kServerCases), [](const auto& i) {
    return std::string(i.param.name);
});

// ---- Init and ConnectOff on loopback

TEST(SipSessionInit, WithoutAccountContactNamesTheRealPortAndLocalAddress)
{
    Config c;
    c.server = "studio@127.0.0.1:5999";
    c.local4 = "127.0.0.1";
    // The port is an atomic that Get() leaves alone. The session takes it over as rtpPort and
    // leaves -1 in the record, so the same record does not hand 40002 out twice.
    c.cfg.sendPort.store(40002, std::memory_order_relaxed);
    SipSession s(c.Get());
    ASSERT_EQ(0, s.Init());
    const int port = sipua::sipua_get_listen_port(s.library);
    ASSERT_GT(port, 0);
    EXPECT_NE(5999, port);
    EXPECT_STREQ("127.0.0.1", s.localAddress);
    EXPECT_EQ(40002, s.rtpPort);
    EXPECT_EQ(-1, c.cfg.sendPort.load());
    EXPECT_STREQ("<sip:127.0.0.1>", s.callFrom);
    EXPECT_STREQ("sip:studio@127.0.0.1:5999", s.callTarget);
    EXPECT_EQ(-1, s.callId);
    // An INVITE the library builds now carries the masqueraded contact (built, never sent).
    osip_message_t* m = nullptr;
    {
        // The library is driven directly here, so the test takes the lock itself. The inner block
        // gives it back before s.Init and s.ConnectOff are called.
        SipSession::LibraryLock lock(s.library);
        ASSERT_EQ(0,
                  sipua::eXosip_call_build_initial_invite(
                      s.library, &m, s.callTarget, s.callFrom, nullptr, "test"));
    }
    osip_contact_t* contact = nullptr;
    ASSERT_GE(osip_message_get_contact(m, 0, &contact), 0);
    ASSERT_NE(nullptr, contact);
    EXPECT_STREQ("127.0.0.1", contact->url->host);
    EXPECT_EQ(std::to_string(port), contact->url->port);
    // The message was never handed over for sending, so it is still the test's to free.
    osip_message_free(m);
    EXPECT_EQ(0, s.Init());  // running: nothing more
    EXPECT_EQ(port, sipua::sipua_get_listen_port(s.library));
    EXPECT_EQ(0, s.ConnectOff());
}

TEST(SipSessionInit, FirstAccountTexts)
{
    Config c;
    c.server = "127.0.0.1:5999";
    c.user = "alice";
    c.displayName = "Reporter";
    c.local4 = "127.0.0.1";
    SipSession s(c.Get());
    ASSERT_EQ(0, s.Init());
    const SipAccount& a = s.accounts[0];
    EXPECT_STREQ("\"Reporter\"<sip:alice@127.0.0.1>", a.fromIdentity);
    EXPECT_STREQ("sip:127.0.0.1:5999", a.registrarUri);
    EXPECT_STREQ("<sip:127.0.0.1:5999;lr>", a.route);
    EXPECT_STREQ("alice", a.authUser);
    // With a user set and no "@" in the server text, the whole text becomes the user part and the
    // account's domain follows it. Without a user the text would be the host, as in
    // ServerWithoutUserCallsAnonymous.
    EXPECT_STREQ("sip:127.0.0.1:5999@127.0.0.1", s.callTarget);
    EXPECT_EQ(0, s.ConnectOff());

    // A domain other than the proxy: the registrar URI names the domain, the Route the proxy,
    // and the registrar text's user authenticates.
    Config d;
    d.server = "studio@example.org";
    d.user = "alice@example.org";
    d.sipServer = "authname@127.0.0.1:5998";
    d.local4 = "127.0.0.1";
    SipSession t(d.Get());
    ASSERT_EQ(0, t.Init());
    EXPECT_STREQ("<sip:alice@example.org>", t.accounts[0].fromIdentity);
    EXPECT_STREQ("sip:example.org", t.accounts[0].registrarUri);
    EXPECT_STREQ("<sip:127.0.0.1:5998;lr>", t.accounts[0].route);
    EXPECT_STREQ("authname", t.accounts[0].authUser);
    EXPECT_EQ(0, t.ConnectOff());
}

TEST(SipSessionInit, UdpWithTlsIsRefused)
{
    Config c;
    c.server = "127.0.0.1:5999";
    c.local4 = "127.0.0.1";
    TraceCapture trace;
    SipSession s(c.Get());
    s.SetOption(kParamSipTransport, 3);
    EXPECT_EQ(-1, s.Init());
    EXPECT_EQ(0, s.initialised);
    EXPECT_TRUE(trace.Contains("DTLS"));
    // No account user is set either, but the failed start decides: -1, not the 0 for nothing to
    // register.
    EXPECT_EQ(-1, s.Register());
    EXPECT_EQ(0, s.ConnectOff());
}

TEST(SipSessionInit, ListenFailureQuitsTheLibrary)
{
    Config c;
    c.server = "127.0.0.1:5999";
    c.local4 = "192.0.2.77";  // not an address of this machine
    SipSession s(c.Get());
    EXPECT_EQ(-1, s.Init());
    EXPECT_EQ(0, s.initialised);
    c.local4 = "127.0.0.1";
    // s still exists while t starts, so whatever the failed Init had acquired must already be
    // given up.
    SipSession t(c.Get());
    EXPECT_EQ(0, t.Init());  // a new session on the same process starts normally
    EXPECT_EQ(0, t.ConnectOff());
}

TEST(SipSessionConnectOff, WithoutCallOrAccountReturnsAtOnce)
{
    Config c;
    c.server = "127.0.0.1:5999";
    c.local4 = "127.0.0.1";
    SipSession s(c.Get());
    EXPECT_EQ(0, s.ConnectOff());  // library not running
    ASSERT_EQ(0, s.Init());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(0, s.ConnectOff());
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    // The wait loop would take 60 x 50 ms; without marks it never starts.
    EXPECT_LT(ms, 1000);
    EXPECT_EQ(0, s.initialised);
    EXPECT_EQ(0, s.Init());  // a later start runs the library again
    EXPECT_EQ(0, s.ConnectOff());
}

TEST(SipSessionConnectOff, UnregisterThatCannotBeBuiltStillQuits)
{
    Config c;
    c.server = "127.0.0.1:5999";  // nothing answers there
    c.user = "alice";
    c.local4 = "127.0.0.1";
    SipSession s(c.Get());
    // The result is 0 although nobody answers, so it cannot mean that a registrar accepted;
    // registerMessage marks the account as having a REGISTER to take back.
    ASSERT_EQ(0, s.Register());
    ASSERT_TRUE(s.accounts[0].registerMessage);
    {
        SipSession::LibraryLock lock(s.library);
        // Removes the registration behind the session's back: registrationId stays in the account
        // but the library no longer knows it, so the un-REGISTER in ConnectOff cannot be built.
        ASSERT_EQ(0, sipua::eXosip_register_remove(s.library, s.accounts[0].registrationId));
    }
    TraceCapture trace;
    // The failure is reported, yet the rest of the shutdown runs: the library is stopped and the
    // mark cleared, as the next two checks require.
    EXPECT_EQ(-1, s.ConnectOff());
    EXPECT_EQ(0, s.initialised);
    EXPECT_FALSE(s.accounts[0].registerMessage);
    EXPECT_TRUE(trace.Contains("un-REGISTER"));
}

}  // namespace

}  // namespace sipsession_test
