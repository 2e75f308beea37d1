// Server texts to addresses and ports, with a scripted resolver: which texts query DNS at all,
// which port is written, and that no bad text yields a null address or a wrapped port.
#include <gtest/gtest.h>

#include <QStringList>

#include "resolve.h"

namespace resolve_test {

namespace {

// Answers from a fixed script and notes each question with its type, "A" or "SRV", in the order
// asked. A test can thus prove that a text led to no question at all.
class ScriptedResolver : public ServerResolver {
public:
    QList<QHostAddress> LookupHost(const QString& name) override
    {
        queries.append(QStringLiteral("A ") + name);
        if (name == QLatin1String("dual.test"))
            return {QHostAddress("2001:db8::5"), QHostAddress("192.0.2.5")};
        if (name == QLatin1String("studio.test"))
            return {QHostAddress("192.0.2.7")};
        if (name == QLatin1String("null.test"))
            return {QHostAddress(), QHostAddress("0.0.0.0")};
        // An empty list stands for a name that doesn't exist.
        return {};
    }
    SrvAnswer LookupSrv(const QString& name) override
    {
        queries.append(QStringLiteral("SRV ") + name);
        SrvAnswer a;
        // The target is a name, so a second question for its address must follow. The v6 target
        // below is already an address and must not cause one.
        if (name == QLatin1String("_rtp._udp.studio.test")) {
            a.kind = SrvAnswer::kFound;
            a.target = QStringLiteral("studio.test");
            a.port = 6000;
        } else if (name == QLatin1String("_rtp._udp.v6.test")) {
            a.kind = SrvAnswer::kFound;
            a.target = QStringLiteral("2001:db8::9");
            a.port = 6002;
        } else if (name == QLatin1String("studio.test")) {
            a.kind = SrvAnswer::kTimedOut;  // no answer: the name itself is resolved
        }
        // For other names the answer keeps its default kind. The SrvFails row shows that this ends
        // the search, while a timeout goes on to look up the name itself.
        return a;
    }
    QStringList queries;
};

struct ResolveCase {
    const char* name;
    const char* text;
    QStringList addresses;  // expected, in order
    int port;               // expected port (the caller's 1234 when left unchanged)
    QStringList queries;    // DNS questions asked
};

class ResolveTable : public testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveTable, AddressesPortAndQueries)
{
    const ResolveCase& c = GetParam();
    ScriptedResolver resolver;
    // A start value that no row writes, so a port of 1234 afterwards means that the port was left
    // alone.
    int port = 1234;
    const QList<QHostAddress> list = ResolveServerText(QString::fromUtf8(c.text), &port, resolver);
    QStringList got;
    for (const QHostAddress& a : list) {
        EXPECT_FALSE(a.isNull());
        got.append(a.toString());
    }
    EXPECT_EQ(c.addresses, got);
    EXPECT_EQ(c.port, port);
    // Compares order as well as content: the SRV question has to come before the address question
    // it leads to.
    EXPECT_EQ(c.queries, resolver.queries);
}

const QStringList kNone;

// The port is written only when an address is found: "nowhere.test:5004" has a valid port, yet
// 1234 remains. Ports outside 1 to 65535 reject the whole text; cut to 16 bits, 65536 would become
// 0 and 99999 would become 34463. Some odd texts still count as names: "srv:5004" asks for host
// "srv", because only the upper-case prefix selects SRV, and "2001:5004" asks for host "2001",
// because one colon separates a port and doesn't make an IPv6 address.
INSTANTIATE_TEST_SUITE_P(
    Texts,
    ResolveTable,
    testing::Values(
        ResolveCase{"Ipv4WithPortNoDns", "127.0.0.1:5006", {"127.0.0.1"}, 5006, kNone},
        ResolveCase{"Ipv4NoPort", "192.0.2.1", {"192.0.2.1"}, 1234, kNone},
        ResolveCase{"BracketWithPort", "[::1]:5004", {"::1"}, 5004, kNone},
        ResolveCase{"BracketAlone", "[2001:db8::1]", {"2001:db8::1"}, 1234, kNone},
        ResolveCase{"UnbracketedIpv6", "2001:db8::1", {"2001:db8::1"}, 1234, kNone},
        ResolveCase{"NameWithPort", "studio.test:7000", {"192.0.2.7"}, 7000, {"A studio.test"}},
        ResolveCase{
            "DualStackGivesAll", "dual.test", {"2001:db8::5", "192.0.2.5"}, 1234, {"A dual.test"}},
        ResolveCase{"UnknownName", "nowhere.test:5004", kNone, 1234, {"A nowhere.test"}},
        ResolveCase{"NullAddressesDropped", "null.test", kNone, 1234, {"A null.test"}},
        ResolveCase{"SrvFound",
                    "SRV:_rtp._udp.studio.test",
                    {"192.0.2.7"},
                    6000,
                    {"SRV _rtp._udp.studio.test", "A studio.test"}},
        ResolveCase{"SrvIpv6TargetBracketed",
                    "SRV:_rtp._udp.v6.test",
                    {"2001:db8::9"},
                    6002,
                    {"SRV _rtp._udp.v6.test"}},
        ResolveCase{"SrvGivesUpThenName",
                    "SRV:studio.test",
                    {"192.0.2.7"},
                    1234,
                    {"SRV studio.test", "A studio.test"}},
        ResolveCase{"SrvFails",
                    "SRV:_x._udp.nowhere.invalid",
                    kNone,
                    1234,
                    {"SRV _x._udp.nowhere.invalid"}},
        ResolveCase{"SrvEmpty", "SRV:", kNone, 1234, kNone},
        ResolveCase{"SrvPrefixIsCaseSensitive", "srv:5004", kNone, 1234, {"A srv"}},
        ResolveCase{"Empty", "", kNone, 1234, kNone},
        ResolveCase{"ColonAlone", ":", kNone, 1234, kNone},
        ResolveCase{"PortZero", "127.0.0.1:0", kNone, 1234, kNone},
        ResolveCase{"PortTooLarge", "127.0.0.1:65536", kNone, 1234, kNone},
        ResolveCase{"PortNotNumber", "127.0.0.1:abc", kNone, 1234, kNone},
        ResolveCase{"OpenBracket", "[", kNone, 1234, kNone},
        ResolveCase{"UnclosedBracket", "[::1", kNone, 1234, kNone},
        ResolveCase{"BadBracketed", "[zz]:5004", kNone, 1234, kNone},
        ResolveCase{"BracketPortTooLarge", "[::1]:99999", kNone, 1234, kNone},
        ResolveCase{"BracketedAny", "[::]:5004", kNone, 1234, kNone},
        ResolveCase{"ThreePartsNoPort", "a:b:c", kNone, 1234, {"A a"}},
        ResolveCase{"ShortIpv4IsAName", "2001:5004", kNone, 1234, {"A 2001"}},
        ResolveCase{"ControlCharacters", "studio\n.test", kNone, 1234, kNone}),
    [](const testing::TestParamInfo<ResolveCase>& i) { return std::string(i.param.name); });

// 4096 characters are far beyond the 253 that DNS allows for a name, so the text is refused before
// the resolver is asked, and the port stays at 1.
TEST(Resolve, OverlongNameAsksNothing)
{
    ScriptedResolver resolver;
    int port = 1;
    EXPECT_TRUE(ResolveServerText(
                    QString(4096, QLatin1Char('a')) + QStringLiteral(":5004"), &port, resolver)
                    .isEmpty());
    EXPECT_TRUE(resolver.queries.isEmpty());
    EXPECT_EQ(1, port);
}

TEST(Resolve, NullPortIsNotWritten)
{
    ScriptedResolver resolver;
    // A caller that needs no port may pass null; the address is still returned.
    EXPECT_EQ(1, ResolveServerText(QStringLiteral("[::1]:5004"), nullptr, resolver).size());
}

// The system's resolver: /etc/hosts answers localhost without a network.
TEST(Resolve, SystemResolverFindsLocalhost)
{
    // The real resolver instead of the script, so this test depends on the machine knowing
    // localhost.
    SystemResolver system;
    int port = 0;
    const QList<QHostAddress> list =
        ResolveServerText(QStringLiteral("localhost:5004"), &port, system);
    ASSERT_FALSE(list.isEmpty());
    EXPECT_TRUE(list.first().isLoopback());
    EXPECT_EQ(5004, port);
}

}  // namespace

}  // namespace resolve_test
