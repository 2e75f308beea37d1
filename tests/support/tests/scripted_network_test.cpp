/*
 * Checks a small script language that steers a simulated network one step at a time. Datagrams
 * enter a queue through Offer, the SendPacket callback or a source hook; script steps then
 * deliver, drop, reorder, repeat or hold them, and what gets through reaches the deliver callback
 * while counters keep the tally. Datagrams must therefore be offered before Run unless a source
 * hook supplies them on demand. Separate tests cover parse errors, script files and two engines
 * joined by the network on one manual clock.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "loopback_pair.h"
#include "scripted_network.h"

namespace scripted_network_test {

namespace {

// Offers datagrams of one byte each, 1..count, and records the order in which they arrive.
struct Recorder {
    ScriptedNetwork net;
    std::vector<int> order;
    explicit Recorder(int count)
    {
        // The callback captures this, so a Recorder must stay where it was built: a copy would
        // leave its network writing to the old object's order. A datagram of any other length is
        // recorded as -1, which no expected order contains.
        net.SetDeliver([this](const uint8_t* d, size_t n) { order.push_back(n == 1 ? d[0] : -1); });
        for (int i = 1; i <= count; ++i) {
            const uint8_t b = static_cast<uint8_t>(i);
            net.Offer(&b, 1);
        }
    }
};

struct ScriptCase {
    const char* name;
    const char* script;
    std::vector<int> order;
    int64_t lost, swapped, duplicated, delayed, old, starved;
};

class NetScriptRun : public testing::TestWithParam<ScriptCase> {};

// In W2PPPP, W2 sets 1 aside, two puts deliver 2 and 3, then 1 comes back ahead of 4 and 5, so
// four puts yield five deliveries. Gets use up a delay too: in W3 GPG P, datagram 1 returns after
// G, P, G. Resent datagrams join the history that O counts back through: after 1, 2, 2, 3, O3
// picks the third from the end, which is 2.
TEST_P(NetScriptRun, DeliversInScriptOrderAndCounts)
{
    const ScriptCase& c = GetParam();
    Recorder r(5);
    std::string error;
    ASSERT_TRUE(r.net.Run(c.script, &error)) << error;
    EXPECT_EQ(r.order, c.order);
    const NetCounters k = r.net.Counters();
    EXPECT_EQ(k.offered, 5);
    EXPECT_EQ(k.delivered, static_cast<int64_t>(c.order.size()));
    EXPECT_EQ(k.lost, c.lost);
    EXPECT_EQ(k.swapped, c.swapped);
    EXPECT_EQ(k.duplicated, c.duplicated);
    EXPECT_EQ(k.delayed, c.delayed);
    EXPECT_EQ(k.old, c.old);
    EXPECT_EQ(k.starved, c.starved);
}

// Five datagrams 1..5 are waiting before each script runs.
const ScriptCase kScriptCases[] = {
    {"in_order", "PPP", {1, 2, 3}, 0, 0, 0, 0, 0, 0},
    {"lose_second", "P L P", {1, 3}, 1, 0, 0, 0, 0, 0},
    {"swap_first_two", "RPPP", {2, 1, 3}, 0, 1, 0, 0, 0, 0},
    {"duplicate_next", "PDPPP", {1, 2, 2, 3}, 0, 0, 1, 0, 0, 0},
    {"old_last_and_third_last", "PPO PO3", {1, 2, 2, 3, 2}, 0, 0, 0, 0, 2, 0},
    {"delay_two_steps", "W2PPPP", {2, 3, 1, 4, 5}, 0, 0, 0, 1, 0, 0},
    {"delay_across_gets", "W3 GPG P", {2, 1, 3}, 0, 0, 0, 1, 0, 0},
    {"more_puts_than_datagrams", "PPPPPPP", {1, 2, 3, 4, 5}, 0, 0, 0, 0, 0, 2},
    {"old_before_any_delivery", "OP", {1}, 0, 0, 0, 0, 0, 1},
    {"comments_and_lines", "# lose one\nPL\n\n  # swap\nRPP\n", {1, 4, 3}, 1, 1, 0, 0, 0, 0},
};
INSTANTIATE_TEST_SUITE_P(Table, NetScriptRun, testing::ValuesIn(kScriptCases), [](const auto& i) {
    return std::string(i.param.name);
});

// W5 waits for five later steps but only one put follows, so datagram 1 is still held when Run
// returns. Reaching the end of a script does not release it.
TEST(NetScript, DelayedDatagramWaitsForFlushWhenScriptEndsFirst)
{
    Recorder r(2);
    std::string error;
    ASSERT_TRUE(r.net.Run("W5P", &error)) << error;
    EXPECT_EQ(r.order, (std::vector<int>{2}));
    EXPECT_EQ(r.net.Held(), 1u);
    r.net.FlushDelayed();
    EXPECT_EQ(r.order, (std::vector<int>{2, 1}));
}

TEST(NetScript, StepsAdvanceTheManualClock)
{
    ManualClock clock;
    ScriptedNetwork net;
    net.SetClock(&clock, 1, 10);  // 1 ms per step, 10 ms per get
    std::string error;
    ASSERT_TRUE(net.Run("GGPG L", &error)) << error;
    // Three gets and two other steps make 32 ms, or 320000 units of 100 ns. P and L move the clock
    // even though the queue is empty, and a get costs its 10 ms alone.
    EXPECT_EQ(clock.t100ns, (3 * 10 + 2 * 1) * 10000);
}

TEST(NetScript, SourceHookFillsAShortQueue)
{
    ScriptedNetwork net;
    int made = 0;
    // R needs two datagrams and the queue has none, so the hook runs until both exist: it offers
    // 1, then 2, and the puts deliver them swapped.
    net.SetSource([&] {
        const uint8_t b = static_cast<uint8_t>(++made);
        net.Offer(&b, 1);
        return true;
    });
    std::vector<int> order;
    net.SetDeliver([&](const uint8_t* d, size_t) { order.push_back(d[0]); });
    std::string error;
    ASSERT_TRUE(net.Run("RPP", &error)) << error;
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
    EXPECT_EQ(net.Counters().starved, 0);
}

struct BadScript {
    const char* name;
    const char* script;
    const char* message;  // part of the error text
};

class NetScriptError : public testing::TestWithParam<BadScript> {};

TEST_P(NetScriptError, FailsWithClearMessage)
{
    NetScript s;
    std::string error;
    EXPECT_FALSE(ParseNetScript(GetParam().script, &s, &error));
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

const BadScript kBadScripts[] = {
    {"unknown_letter", "PPX", "line 1, column 3: unknown step 'X'"},
    {"lower_case", "pg", "unknown step 'p'"},
    {"count_on_put", "P2", "only W and O take a count"},
    {"zero_delay", "W0", "at least 1"},
    {"huge_delay", "W99999999999999999999", "count above"},
    {"expect_without_number", "!expect lost\nPP", "!expect <name> <n>"},
    {"expect_bad_number", "!expect lost x1", "bad number"},
    {"unknown_directive", "!maybe lost 1", "!expect <name> <n>"},
    {"error_on_second_line", "PP\nPQ", "line 2, column 2"},
};
INSTANTIATE_TEST_SUITE_P(Table, NetScriptError, testing::ValuesIn(kBadScripts), [](const auto& i) {
    return std::string(i.param.name);
});

TEST(NetScript, FileCarriesExpectationsAndSteps)
{
    NetScript s;
    std::string error;
    ASSERT_TRUE(LoadNetScriptFile(NetScriptDir() + "/late_and_lost.net", &s, &error)) << error;
    // With at, a missing name fails the test; operator[] on a map would insert a zero and let the
    // underruns check pass.
    EXPECT_EQ(s.expect.at("lost"), 1);
    EXPECT_EQ(s.expect.at("underruns"), 0);
    EXPECT_FALSE(s.steps.empty());
    EXPECT_FALSE(LoadNetScriptFile(NetScriptDir() + "/no_such.net", &s, &error));
    EXPECT_NE(error.find("no_such.net"), std::string::npos);
}

TEST(NetScript, SendPacketCallbackOffersThroughTheConfig)
{
    ScriptedNetwork net;
    EngineConfig config;
    ClearEngineConfig(&config);
    config.sendPacketUser = &net;
    const uint8_t d[3] = {1, 2, 3};
    ScriptedNetwork::SendPacket(d, 3, &config);
    ScriptedNetwork::SendPacket(d, -1, &config);  // a negative length is dropped
    EXPECT_EQ(net.Pending(), 1u);
}

TEST(LoopbackPairTest, StartsAndRunsAScriptOnTheSharedClock)
{
    LoopbackPair pair;
    ASSERT_EQ(pair.Start(), 0) << pair.error;
    NetScript s;
    std::string error;
    ASSERT_TRUE(LoadNetScriptFile(NetScriptDir() + "/late_and_lost.net", &s, &error)) << error;
    pair.net.Run(s);
    const NetCounters k = pair.net.Counters();
    // Every G pulled one 10 ms block from B and moved both engines' clock on by 10 ms.
    EXPECT_EQ(pair.output.size(), static_cast<size_t>(k.gets * pair.BlockFrames() * 2));
    EXPECT_EQ(pair.clock.t100ns, k.gets * 10 * 10000);
    EXPECT_EQ(pair.net.Expectations().at("lost"), 1);
    // Every datagram A sent reached the network, and every put reached B.
    EXPECT_EQ(pair.rcvResults.size(), static_cast<size_t>(k.delivered));
    // A pushed datagram goes to B as it is, alongside the sender's own.
    const uint8_t d[12] = {0x80, 0x0a, 0, 1, 0, 0, 0, 0xa0, 0, 0, 0, 7};
    pair.net.Offer(d, sizeof d);
    // The put takes the datagram at the head of the queue, which may be one A left waiting rather
    // than d, so only the number of results is compared.
    const size_t before = pair.rcvResults.size();
    pair.net.Step('P');
    EXPECT_EQ(pair.rcvResults.size(), before + 1);
    // A second start of both profiles keeps the pair usable.
    ASSERT_EQ(pair.Start(), 0) << pair.error;
}

}  // namespace

}  // namespace scripted_network_test
