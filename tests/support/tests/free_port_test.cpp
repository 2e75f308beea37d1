#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "free_port.h"

namespace {

// Binds and returns the socket (or -1); the caller closes it.
int BindPort(int type, const char* address, uint16_t port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    inet_pton(AF_INET, address, &sa.sin_addr);
    const int fd = socket(AF_INET, type, 0);
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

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
    const int a = BindPort(c.type, c.address, q);
    const int b = BindPort(c.type, c.address, static_cast<uint16_t>(q + 1));
    EXPECT_GE(a, 0);
    EXPECT_GE(b, 0);
    close(a);
    close(b);

    const uint16_t r = PickFreePortRange(c.type, 8, c.address);
    ASSERT_NE(r, 0);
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

TEST(FreePortErrors, BadAddressOrRangeGivesZeroOrFalse)
{
    EXPECT_EQ(PickFreePort(SOCK_DGRAM, "not an address"), 0);
    EXPECT_FALSE(PortRangeIsFree(SOCK_DGRAM, 65535, 2));
    EXPECT_FALSE(PortRangeIsFree(SOCK_DGRAM, 0, 1));
    EXPECT_EQ(PickFreePortRange(SOCK_DGRAM, 0), 0);
}

}  // namespace
