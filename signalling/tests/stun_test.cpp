// STUN client: golden request bytes, the parser's attribute rules, the server text, and the NAT
// type sequence against a scripted responder on loopback (127.0.0.1 and 127.0.0.2).
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <gtest/gtest.h>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "free_port.h"
#include "stun.h"
#include "stun_test_server.h"

namespace stun_test {

using namespace stuntest;

namespace {

// Writes n bytes counting up from 0xA0, so a 12-byte id ends in 0xAB and requests can be compared
// byte by byte.
void FixedIds(uint8_t* out, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out[i] = uint8_t(0xA0 + i);
}

// The destructor hands the source back, also when an ASSERT leaves the test early; otherwise the
// fixed ids would stay in force for the tests that run after it.
struct FixedIdScope {
    FixedIdScope() { SetStunIdSource(FixedIds); }
    ~FixedIdScope() { SetStunIdSource(nullptr); }
};

// Counts the directory entries, which include ".", ".." and the descriptor opened for the listing
// itself, so a result has meaning only next to another one from the same process. Where the
// directory cannot be opened the result is 0.
int OpenFdCount()
{
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d) != nullptr)
            ++n;
        closedir(d);
    }
    return n;
}

const uint8_t kId[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

}  // namespace

TEST(Stun, BindingRequestsMatchGoldenBytes)
{
    FixedIdScope ids;
    uint8_t out[kStunMaxMessage];
    StunMessage m;
    // Test 2: change IP; the first id byte is the test number.
    BuildStunBindingRequest(&m, nullptr, false, true, 2);
    // A header of 20 bytes and one attribute. The length field says 8, since it leaves the header
    // out: 4 bytes of type and length plus 4 of value. The first id byte is 0x02, the test number,
    // in place of 0xA0, and the last byte 0x04 is the change-IP flag.
    const uint8_t change[] = {0x00, 0x01, 0x00, 0x08, 0x21, 0x12, 0xA4, 0x42, 0x02, 0xA1,
                              0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB,
                              0x00, 0x03, 0x00, 0x04, 0x00, 0x00, 0x00, 0x04};
    ASSERT_EQ(EncodeStunMessage(m, out, sizeof(out)), int(sizeof(change)));
    EXPECT_EQ(0, memcmp(out, change, sizeof(change)));
    // A user name of 5 bytes, padded to 8; change port; no test number keeps the random id.
    BuildStunBindingRequest(&m, "alice", true, false, 0);
    // Length 0x14 = 20: 8 for the change request and 4 + 8 for the user name. The user name's own
    // length field stays 5, because the three padding bytes are not counted there. The flag is now
    // 0x02, change port, and the id starts with 0xA0 again.
    const uint8_t user[] = {0x00, 0x01, 0x00, 0x14, 0x21, 0x12, 0xA4, 0x42, 0xA0, 0xA1,
                            0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB,
                            0x00, 0x03, 0x00, 0x04, 0x00, 0x00, 0x00, 0x02, 0x00, 0x06,
                            0x00, 0x05, 'a',  'l',  'i',  'c',  'e',  0x00, 0x00, 0x00};
    ASSERT_EQ(EncodeStunMessage(m, out, sizeof(out)), int(sizeof(user)));
    EXPECT_EQ(0, memcmp(out, user, sizeof(user)));
    // The placeholder integrity is never written; a small buffer fails instead of overrunning.
    m.hasMessageIntegrity = true;
    EXPECT_EQ(EncodeStunMessage(m, out, sizeof(out)), -1);
    // Cleared first, or the integrity flag would cause the next -1. The message needs 40 bytes, so
    // the buffer of 30 is what must make it fail.
    m.hasMessageIntegrity = false;
    EXPECT_EQ(EncodeStunMessage(m, out, 30), -1);
}

TEST(Stun, EncoderWritesAttributesInFixedOrderAndRoundTrips)
{
    StunMessage m;
    m.type = kStunBindingResponse;
    memcpy(m.id, kId, 12);
    m.software.present = true;
    strcpy(m.software.value, "x");
    m.xorMappedAddress = {true, {5000, kTestNet}};
    m.mappedAddress = {true, {4000, kTestNet}};
    m.hasLifetime = true;
    m.lifetime = 600;
    uint8_t out[kStunMaxMessage];
    const int n = EncodeStunMessage(m, out, sizeof(out));
    ASSERT_GT(n, 20);
    std::vector<uint16_t> types;
    for (int at = 20; at + 4 <= n;) {
        types.push_back(uint16_t(out[at] << 8 | out[at + 1]));
        // The stored length leaves out the padding, so it is rounded up to a multiple of 4: the
        // software text "x" has length 1 and takes 4 + 4 = 8 bytes.
        at += 4 + ((out[at + 2] << 8 | out[at + 3]) + 3) / 4 * 4;
    }
    EXPECT_EQ(types, (std::vector<uint16_t>{0x000D, 0x0001, 0x0020, 0x8022}));
    StunMessage back;
    ASSERT_TRUE(ParseStunMessage(out, size_t(n), &back));
    StunAddress mapped;
    ASSERT_TRUE(StunMappedAddress(back, &mapped));
    EXPECT_EQ(mapped.port, 5000);  // XOR mapping preferred, decoded
    EXPECT_EQ(mapped.address, kTestNet);
    EXPECT_EQ(back.lifetime, 600u);
}

TEST(Stun, ParserAttributeTable)
{
    struct Case {
        const char* what;
        std::vector<std::pair<uint16_t, std::vector<uint8_t>>> attrs;
        bool parses;
    };
    const std::vector<uint8_t> mapped = AddressValue(3478, kLoopback);
    // An unknown type of 0x8000 or above is optional and skipped; an unknown one below that fails
    // the message, except for the four that the table lists as skipped. A known type must have a
    // fitting length, such as 4 for LIFETIME, an even one for UNKNOWN-ATTRIBUTES, and for SOFTWARE
    // one within the limit (255 passes, 300 does not). Mappings are accepted as IPv4 only: family
    // 2 fails even with 8 bytes.
    const Case cases[] = {
        {"optional unknown 0x8030 skipped", {{0x8030, {1, 2, 3}}, {0x0001, mapped}}, true},
        {"coturn 0x802B and 0x802C skipped", {{0x802B, mapped}, {0x802C, mapped}}, true},
        {"required unknown 0x0030 fails", {{0x0030, {1, 2, 3, 4}}}, false},
        {"IPv6 mapping fails",
         {{0x0001, {0, 2, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}}},
         false},
        {"mapping family 2 of 8 bytes fails", {{0x0001, AddressValue(1, 1, 2)}}, false},
        {"LIFETIME of 4", {{0x000D, {0, 0, 2, 0x58}}}, true},
        {"LIFETIME of 8 fails", {{0x000D, {0, 0, 0, 1, 0, 0, 0, 0}}}, false},
        {"PRIORITY of 4", {{0x0024, {0, 0, 0, 1}}}, true},
        {"UNKNOWN-ATTRIBUTES of 2", {{0x000A, {0x00, 0x30}}}, true},
        {"UNKNOWN-ATTRIBUTES of 10", {{0x000A, {0, 1, 0, 2, 0, 3, 0, 4, 0, 5}}}, true},
        {"UNKNOWN-ATTRIBUTES odd fails", {{0x000A, {0, 1, 0}}}, false},
        {"skipped 0x0010, 0x0018, 0x0021, 0x0050",
         {{0x0010, {1}}, {0x0018, {}}, {0x0021, {1, 2}}, {0x0050, {9}}},
         true},
        {"SOFTWARE of 255", {{0x8022, std::vector<uint8_t>(255, 'a')}}, true},
        {"SOFTWARE of 300 fails", {{0x8022, std::vector<uint8_t>(300, 'a')}}, false},
        {"MESSAGE-INTEGRITY of 19 fails", {{0x0008, std::vector<uint8_t>(19, 0)}}, false},
        {"CHANGE-REQUEST of 8 fails", {{0x0003, std::vector<uint8_t>(8, 0)}}, false},
        {"DONT-FRAGMENT empty", {{0x001A, {}}}, true},
        {"ERROR-CODE 420", {{0x0009, {0, 0, 4, 20, 'U', 'n', 'k'}}}, true},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> m = Message(kStunBindingResponse, kId, c.attrs);
        StunMessage out;
        EXPECT_EQ(ParseStunMessage(m.data(), m.size(), &out), c.parses) << c.what;
    }
    // XOR decoding, both type numbers, and the error code's value.
    for (uint16_t type : {uint16_t(0x0020), uint16_t(0x8020)}) {
        // The port and address arrive XORed, so they compare equal only after decoding. 0x8020
        // lies in the optional range, so it would be skipped if it were not handled as a second
        // number for the same attribute.
        const std::vector<uint8_t> m =
            Message(kStunBindingResponse, kId, {{type, XorAddressValue(40000, kTestNet)}});
        StunMessage out;
        ASSERT_TRUE(ParseStunMessage(m.data(), m.size(), &out));
        StunAddress a;
        ASSERT_TRUE(StunMappedAddress(out, &a));
        EXPECT_EQ(a.port, 40000);
        EXPECT_EQ(a.address, kTestNet);
    }
    const std::vector<uint8_t> err =
        Message(kStunBindingErrorResponse, kId, {{0x0009, {0, 0, 4, 20, 'x'}}});
    StunMessage e;
    ASSERT_TRUE(ParseStunMessage(err.data(), err.size(), &e));
    EXPECT_EQ(e.errorCode, 420);
    EXPECT_STREQ(e.errorReason.value, "x");
}

TEST(Stun, ParserDropsBrokenFraming)
{
    StunMessage out;
    const std::vector<uint8_t> good =
        Message(kStunBindingResponse, kId, {{0x0001, AddressValue(1, 1)}});
    // The untouched message must parse, so that the failures of its altered copies below come from
    // the change alone.
    ASSERT_TRUE(ParseStunMessage(good.data(), good.size(), &out));
    EXPECT_FALSE(ParseStunMessage(good.data(), 19, &out));  // shorter than a header
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    EXPECT_FALSE(ParseStunMessage(longer.data(), longer.size(), &out));  // length disagrees
    std::vector<uint8_t> past = good;
    past[23] = 12;  // the attribute claims 12 bytes, 8 follow
    EXPECT_FALSE(ParseStunMessage(past.data(), past.size(), &out));
    // The header's length of 2 agrees with the two bytes that follow, so the check of the total
    // size passes and the walk over the attributes has to refuse.
    std::vector<uint8_t> stub = Header(kStunBindingResponse, 2, kId);
    stub.insert(stub.end(), {0x80, 0x22});  // half an attribute header
    EXPECT_FALSE(ParseStunMessage(stub.data(), stub.size(), &out));
    std::vector<uint8_t> huge(65536, 0);
    EXPECT_FALSE(ParseStunMessage(huge.data(), huge.size(), &out));
}

TEST(Stun, ServerTextTable)
{
    struct Case {
        const char* text;
        bool ok;
        uint16_t port;
        uint32_t address;
    };
    // Ports from 1024 to 65534 are taken. 80 and 65535 refuse the whole text, whereas a port
    // without digits falls back to 3478, the default. A refused text leaves port 0xFFFF. A name
    // that cannot be resolved also leaves the loopback address.
    const Case cases[] = {
        {"127.0.0.1", true, 3478, kLoopback},
        {"127.0.0.2:5000", true, 5000, kLoopback2},
        {"127.0.0.1:80", false, 0xFFFF, 0},
        {"127.0.0.1:65535", false, 0xFFFF, 0},
        {"127.0.0.1:65534", true, 65534, kLoopback},
        {"127.0.0.1:1024", true, 1024, kLoopback},
        {"127.0.0.1:abc", true, 3478, kLoopback},
        {"localhost:4000", true, 4000, kLoopback},
        {"no-such-host.invalid", false, 0xFFFF, kLoopback},
        {"", false, 0xFFFF, 0},
        {":4000", false, 0xFFFF, 0},
    };
    for (const Case& c : cases) {
        StunAddress a;
        EXPECT_EQ(ParseStunServer(c.text, &a), c.ok) << c.text;
        EXPECT_EQ(a.port, c.port) << c.text;
        if (c.ok || c.address != 0) {
            EXPECT_EQ(a.address, c.address) << c.text;
        }
    }
}

TEST(StunNatType, ScriptedServerGivesEachType)
{
    struct Case {
        const char* what;
        // t1reflect: test 1 reports the sender's own address, as if there were no translation;
        // t1xor: the mapping comes in the XOR form. t2, t3 and t10 say whether that test is
        // answered at all, and t2error turns the answer to test 2 into an error.
        bool t1reflect, t1xor, t2, t3, t10, t2error, junk;
        NatType expected;
    };
    // How the answers lead to a type: if test 1 shows the local address, an answer to test 2 means
    // open and none means a symmetric firewall. If it shows another address, an answer to test 2
    // means full cone. Without one, test 10 mapped to a different port means symmetric, an answer
    // to test 3 restricted cone, and neither of these port-restricted cone.
    const Case cases[] = {
        {"open: local mapping, test 2 answered",
         true,
         false,
         true,
         false,
         false,
         false,
         false,
         kNatOpen},
        {"symmetric firewall: local mapping, no test 2",
         true,
         false,
         false,
         false,
         false,
         false,
         false,
         kNatSymmetricFirewall},
        {"a 420 to test 2 is no answer",
         true,
         false,
         true,
         false,
         false,
         true,
         false,
         kNatSymmetricFirewall},
        {"full cone, XOR mapping only, junk before each answer",
         false,
         true,
         true,
         false,
         false,
         false,
         true,
         kNatFullCone},
        {"restricted cone", false, false, false, true, false, false, false, kNatRestrictedCone},
        {"port-restricted cone: test 1 only",
         false,
         false,
         false,
         false,
         false,
         false,
         false,
         kNatPortRestrictedCone},
        {"symmetric: test 10 maps another port",
         false,
         false,
         false,
         false,
         true,
         false,
         false,
         kNatSymmetric},
    };
    // The cases run at once (each waits out its own time-outs). Servers and ports are set up
    // first (picked ports stay held by the test process), and sockets are counted around all.
    constexpr int kCases = sizeof(cases) / sizeof(cases[0]);
    std::unique_ptr<ScriptedServer> servers[kCases];
    uint16_t ports[kCases];
    for (int i = 0; i < kCases; ++i) {
        const Case& c = cases[i];
        servers[i] = std::make_unique<ScriptedServer>();
        ScriptedServer& server = *servers[i];
        server.tests[1] = {true, c.t1reflect, 40000, c.t1xor, false};
        server.tests[2] = {c.t2, true, 0, false, c.t2error};
        server.tests[3] = {c.t3, true, 0, false, false};
        // A mapping to 40002 where test 1 gave 40000: a different port for another destination is
        // the mark of a symmetric NAT.
        server.tests[10] = {c.t10, false, 40002, false, false};
        server.junk = c.junk;
        ASSERT_TRUE(server.Start());
        // A pair because DetectNatType needs port + 1 as well; PortInUseIsFailure shows it failing
        // when that one is taken.
        ports[i] = PickFreePortPair(SOCK_DGRAM, "127.0.0.1");
        ASSERT_NE(ports[i], 0);
    }
    // Taken once the servers are started and compared again after the joins, so the difference is
    // what the detection itself left open.
    const int fdsBefore = OpenFdCount();
    std::vector<std::thread> runs;
    for (int i = 0; i < kCases; ++i) {
        // i is captured by value because the loop goes on changing it while the threads run.
        runs.emplace_back([&, i] {
            const Case& c = cases[i];
            // SCOPED_TRACE covers the current thread alone, so it has to be set inside the run.
            SCOPED_TRACE(c.what);
            const uint16_t port = ports[i];
            // Both flags start as true, so a false below must have been written by the call.
            bool preserves = true;
            bool hairpin = true;
            StunAddress mapped;  // interface: any
            const NatType type =
                DetectNatType(servers[i]->address(), &preserves, &hairpin, port, &mapped);
            EXPECT_EQ(type, c.expected);
            if (c.t1reflect) {
                EXPECT_EQ(mapped.address, kLoopback);
                EXPECT_EQ(mapped.port, port);
                EXPECT_TRUE(preserves);
            } else {
                EXPECT_EQ(mapped.address, kTestNet);
                EXPECT_EQ(mapped.port, 40000);
                EXPECT_FALSE(preserves);
            }
            EXPECT_FALSE(hairpin);
            if (c.t10) {
                EXPECT_GE(servers[i]->requests(10),
                          1);  // sent to CHANGED-ADDRESS at the primary port
            }
        });
    }
    for (std::thread& r : runs)
        r.join();
    EXPECT_EQ(OpenFdCount(), fdsBefore);
}

TEST(StunNatType, SilentServerIsBlockedWithinBoundAndLeavesNoSocket)
{
    ScriptedServer server;  // answers nothing
    ASSERT_TRUE(server.Start());
    const uint16_t port = PickFreePortPair(SOCK_DGRAM, "127.0.0.1");
    ASSERT_NE(port, 0);
    const int fdsBefore = OpenFdCount();
    const auto start = std::chrono::steady_clock::now();
    bool preserves = true;
    EXPECT_EQ(DetectNatType(server.address(), &preserves, nullptr, port, nullptr), kNatBlocked);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    EXPECT_LT(ms, 5000 + 1000);  // the sequence's own 5 s bound (two 500 ms waits in practice)
    EXPECT_FALSE(preserves);
    EXPECT_EQ(OpenFdCount(), fdsBefore);
    // Tests 1, 2 and 3 were each sent twice (two counted time-outs), and nothing else.
    EXPECT_EQ(server.requests(1), 2);
    EXPECT_EQ(server.requests(2), 2);
    EXPECT_EQ(server.requests(3), 2);
    EXPECT_EQ(server.requests(10), 0);
}

TEST(StunNatType, PortInUseIsFailure)
{
    const uint16_t port = PickFreePortPair(SOCK_DGRAM, "127.0.0.1");
    ASSERT_NE(port, 0);
    // Only the second port of the pair is taken; port itself stays free.
    const int held = OpenStunUdpPort(uint16_t(port + 1), 0);
    ASSERT_GE(held, 0);
    const int fdsBefore = OpenFdCount();
    // The test starts no server for this address: the result must be kNatFailure for the port, not
    // kNatBlocked for the silence.
    EXPECT_EQ(DetectNatType({3478, kLoopback}, nullptr, nullptr, port, nullptr), kNatFailure);
    EXPECT_EQ(OpenFdCount(), fdsBefore);
    close(held);
}

TEST(StunBindingTest, UsesGivenSocketOrItsOwnPort)
{
    ScriptedServer server;
    server.tests[1] = {true, true, 0, true, false};
    server.junk = true;
    ASSERT_TRUE(server.Start());
    // On a duplicate of a socket the caller holds: the mapping is that socket's port, and the
    // caller's socket stays open.
    const uint16_t port = PickFreePort(SOCK_DGRAM, "127.0.0.1");
    const int held = OpenStunUdpPort(port, kLoopback);
    ASSERT_GE(held, 0);
    const int fdsBefore = OpenFdCount();
    // Starts with port 0; the call fills in the port of the socket it is given.
    StunAddress local{0, kLoopback};
    StunAddress mapped;
    StunAddress changed;
    ASSERT_EQ(RunStunTest(server.address(), 1, &local, &mapped, &changed, held), 0);
    EXPECT_EQ(local.port, port);
    EXPECT_EQ(mapped.port, port);
    EXPECT_EQ(mapped.address, kLoopback);
    EXPECT_EQ(changed.address, kLoopback2);
    EXPECT_EQ(OpenFdCount(), fdsBefore);
    // Without a socket the held port cannot be bound: the test fails and leaves nothing open.
    local = {port, kLoopback};
    EXPECT_EQ(RunStunTest(server.address(), 1, &local, &mapped, &changed), -1);
    EXPECT_EQ(OpenFdCount(), fdsBefore);
    // Frees the port, so that the same call that just failed can now bind it.
    close(held);
    // A free port of its own.
    local = {port, kLoopback};
    ASSERT_EQ(RunStunTest(server.address(), 1, &local, &mapped, &changed), 0);
    EXPECT_EQ(mapped.port, port);
    EXPECT_EQ(RunStunTest(server.address(), 7, &local, &mapped, &changed), -1);  // unknown test
}

}  // namespace stun_test
