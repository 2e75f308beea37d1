/*
 * Checks the port pickers from outside, by binding what they return with plain sockets. One
 * parameterized test covers single ports, pairs and ranges for TCP and UDP on two loopback
 * addresses; another forks a second process to show that picks are not shared between processes;
 * the last covers arguments that must fail. A pick of 0 means that none was found.
 */
#include <arpa/inet.h>
#include <cstdio>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <set>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "free_port.h"

namespace free_port_test {

namespace {

// Binds and returns the socket (or -1); the caller closes it.
int BindPort(int type, const char* address, uint16_t port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    inet_pton(AF_INET, address, &sa.sin_addr);
    const int fd = socket(AF_INET, type, 0);
    // No address reuse option is set, so a port that another socket holds makes bind fail, and the
    // caller sees -1.
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// One row of the table: the name becomes the suffix of the test's name, so it holds only letters,
// digits and underscores and must be unique.
struct PortCase {
    const char* name;
    int type;
    const char* address;
};

class FreePort : public testing::TestWithParam<PortCase> {};

TEST_P(FreePort, SingleAndPairAreBindable)
{
    const PortCase& c = GetParam();
    const uint16_t p = PickFreePort(c.type, c.address);
    ASSERT_NE(p, 0);
    const int fd = BindPort(c.type, c.address, p);
    EXPECT_GE(fd, 0) << "port " << p;
    // While it is held, the range check sees it taken.
    EXPECT_FALSE(PortRangeIsFree(c.type, p, 1, c.address));
    close(fd);

    const uint16_t q = PickFreePortPair(c.type, c.address);
    ASSERT_NE(q, 0);
    // Both sockets are held at once: for a pick q the pair is q and q + 1.
    const int a = BindPort(c.type, c.address, q);
    const int b = BindPort(c.type, c.address, static_cast<uint16_t>(q + 1));
    EXPECT_GE(a, 0);
    EXPECT_GE(b, 0);
    close(a);
    close(b);

    const uint16_t r = PickFreePortRange(c.type, 8, c.address);
    ASSERT_NE(r, 0);
    // All of r to r + 7 must still be free after the pick.
    EXPECT_TRUE(PortRangeIsFree(c.type, r, 8, c.address));
}

const PortCase kPortCases[] = {
    {"tcp_127_0_0_1", SOCK_STREAM, "127.0.0.1"},
    {"udp_127_0_0_1", SOCK_DGRAM, "127.0.0.1"},
    {"tcp_127_0_0_2", SOCK_STREAM, "127.0.0.2"},
    {"udp_127_0_0_2", SOCK_DGRAM, "127.0.0.2"},
};
INSTANTIATE_TEST_SUITE_P(Table, FreePort, testing::ValuesIn(kPortCases), [](const auto& i) {
    return std::string(i.param.name);
});

// Two processes picking at once never get the same port, and picks stay below the ephemeral range
// the kernel serves port 0 from.
TEST(FreePortShared, ProcessesNeverShareAPickAndStayBelowTheEphemeralRange)
{
    // Linux's usual defaults, used when the file cannot be opened.
    unsigned ephemeralLow = 32768, ephemeralHigh = 60999;
    if (FILE* f = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
        ASSERT_EQ(2, std::fscanf(f, "%u %u", &ephemeralLow, &ephemeralHigh));
        std::fclose(f);
    }
    constexpr int kPicks = 400;  // unheld random picks would meet about 7 times
    int toParent[2], release[2];
    // toParent carries the child's picks; release carries the single byte that lets the child go.
    ASSERT_EQ(0, pipe(toParent));
    ASSERT_EQ(0, pipe(release));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child picks, reports, and keeps its picks until the parent has made its own.
        close(toParent[0]);
        // With its own copy of the write end closed, the child's read returns 0 if the parent ends
        // early, and the child exits with 3 instead of waiting forever.
        close(release[1]);
        for (int i = 0; i < kPicks; ++i) {
            const uint16_t p = PickFreePort(i % 2 ? SOCK_DGRAM : SOCK_STREAM);
            if (write(toParent[1], &p, sizeof p) != sizeof p)
                _exit(2);
        }
        char c;
        // _exit keeps the forked copy from returning into the test framework and running the
        // remaining tests a second time.
        _exit(read(release[0], &c, 1) == 1 ? 0 : 3);
    }
    // Without this, the parent's read would hang if the child died early, as its own write end
    // would keep the pipe open.
    close(toParent[1]);
    close(release[0]);
    std::set<uint16_t> childPicks;
    // Reading all 400 picks first means that the child has finished picking, and still lives, when
    // the parent starts.
    for (int i = 0; i < kPicks; ++i) {
        uint16_t p = 0;
        ASSERT_EQ(static_cast<ssize_t>(sizeof p), read(toParent[0], &p, sizeof p));
        ASSERT_NE(0, p);
        childPicks.insert(p);
    }
    for (int i = 0; i < kPicks; ++i) {
        // The types alternate the opposite way to the child's, and the set ignores type: a number
        // the child picked for TCP must not come back here for UDP either.
        const uint16_t p = PickFreePort(i % 2 ? SOCK_STREAM : SOCK_DGRAM);
        ASSERT_NE(0, p);
        EXPECT_EQ(0u, childPicks.count(p)) << "port " << p << " picked by both processes";
        EXPECT_LT(p, ephemeralLow) << "port " << p << " lies in the ephemeral range";
        EXPECT_LT(p, 16384) << "port " << p << " lies where NAT discovery draws its ports";
    }
    ASSERT_EQ(1, write(release[1], "x", 1));
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    // Status 0 shows that the child got the byte and so stayed alive throughout the parent's
    // picks; 2 means a failed write, 3 a failed wait.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    close(toParent[0]);
    close(release[1]);
}

TEST(FreePortErrors, BadAddressOrRangeGivesZeroOrFalse)
{
    EXPECT_EQ(PickFreePort(SOCK_DGRAM, "not an address"), 0);
    // Two ports from 65535 would need 65536, which is past the last port number.
    EXPECT_FALSE(PortRangeIsFree(SOCK_DGRAM, 65535, 2));
    EXPECT_FALSE(PortRangeIsFree(SOCK_DGRAM, 0, 1));
    EXPECT_EQ(PickFreePortRange(SOCK_DGRAM, 0), 0);
}

}  // namespace

}  // namespace free_port_test
