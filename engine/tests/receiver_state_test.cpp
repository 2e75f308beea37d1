// The timed receiver state on a cranked clock (ticks of 1.024 ms).
#include <gtest/gtest.h>

#include "engine_config.h"
#include "receiver.h"

namespace receiver_state_test {

namespace {

struct StateStep {
    int64_t atTick;   // when the value is set
    uint32_t value;   // value set
    uint32_t expect;  // state afterwards
};

struct StateCase {
    const char* name;
    uint32_t initial;
    std::vector<StateStep> steps;
};

class ReceiverStateRules : public testing::TestWithParam<StateCase> {};

TEST_P(ReceiverStateRules, FollowsTheTimedRules)
{
    const StateCase& c = GetParam();
    EngineConfig config;
    ClearEngineConfig(&config);
    ManualClock clock;
    Receiver r(&config, clock.AsEngineClock());
    config.state.store(c.initial);
    for (const StateStep& s : c.steps) {
        clock.t100ns = s.atTick * kReceiverTick100ns;
        r.SetState(s.value);
        EXPECT_EQ(s.expect, ConfigReceiverState(&config))
            << "setting " << s.value << " at tick " << s.atTick;
    }
}

const StateCase kStateCases[] = {
    {"reset_keeps_no_receive", 4, {{0, 1, 4}, {10, 0, 0}}},
    {"plain_values_replace", 0, {{0, 1, 1}, {1, 0, 0}, {2, 4, 4}}},
    {"zero_ignored_within_500_ticks_of_concealment",
     0,
     {{0, 2, 2}, {100, 0, 2}, {499, 0, 2}, {500, 0, 0}}},
    {"zero_waits_from_the_last_timed_setting",
     0,
     {{0, 3, 3}, {400, 3, 3}, {800, 0, 3}, {900, 0, 0}}},
    {"continuous_concealment_becomes_long_loss",
     0,
     {{0, 2, 2}, {10, 2, 2}, {300, 2, 2}, {510, 2, 2}, {511, 2, 6}, {600, 0, 6}, {1011, 0, 0}}},
    {"other_value_ends_the_timed_state", 0, {{0, 2, 2}, {5, 1, 1}, {6, 0, 0}}},
    {"buffering_breaks_a_concealment_run",
     0,
     {{0, 2, 2}, {10, 2, 2}, {400, 3, 3}, {450, 2, 2}, {900, 2, 2}, {1000, 2, 2}}},
};

INSTANTIATE_TEST_SUITE_P(Table,
                         ReceiverStateRules,
                         testing::ValuesIn(kStateCases),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(ReceiverState, KeepsTheHighBitsAndTicksAre1024Microseconds)
{
    EngineConfig config;
    ClearEngineConfig(&config);
    ManualClock clock;
    clock.t100ns = 123456789;  // the receiver counts from its own start
    Receiver r(&config, clock.AsEngineClock());
    EXPECT_EQ(0, r.Ticks());
    clock.AdvanceMs(1024);
    EXPECT_EQ(1000, r.Ticks());
    config.state.store(0x80u);
    r.SetState(3);
    EXPECT_EQ(0x83u, config.state.load());
}

}  // namespace

}  // namespace receiver_state_test
