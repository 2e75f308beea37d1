// Every benchmark states its goal beside its figure: counters that land next to the time in
// build/bench/<name>.json, where scripts/bench.sh reads them all into one table
// (build/bench/budgets.json). Budgets are goals, never assertions: benchmarks do not run as tests.
//
// Every figure is the CPU time of one iteration (the "cpu_time" column; counters that are rates
// divide by CPU time too), except for benchmarks timed with UseRealTime() (work in a child
// process), whose run names end in "/real_time": scripts/bench.sh compares their real time. The counter names:
//   budget_ns          the most CPU time one iteration may take, in ns
//   of_budget          the measured time of one iteration over budget_ns: at most 1 meets it
//   x_realtime         for work with a deadline (a frame, a packet, a device block, a timer
//                      period): how many times one iteration fits into that deadline
//   budget_x_realtime  the least x_realtime the budget allows
//   budget_x_base      a goal against another benchmark of the same executable (twolame, bare
//                      zlib, a fresh context): the least speed as a multiple of the base's, i.e.
//                      the base's time per iteration over ours. The label names the base
//                      ("base ZlibDeflate/0"); scripts/bench.sh puts the measured x_base beside.
// A further "budget_x_<what>" is the least value of the counter "x_<what>"; any other
// "budget_<what>" is the most the counter "<what>" may reach.
#pragma once

#include <benchmark/benchmark.h>
#include <string>

namespace bench {

constexpr double kUs = 1e3;  // nanoseconds
constexpr double kMs = 1e6;

// One iteration may take at most budgetNs of CPU time.
inline void TimeBudget(benchmark::State& state, double budgetNs)
{
    // kIsRate divides by the CPU seconds, kInvert turns that over: seconds per (iterations x
    // budget seconds), the share of the budget one iteration uses.
    state.counters["budget_ns"] = budgetNs;
    state.counters["of_budget"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * budgetNs * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One iteration does deadlineNs of real-time work and may use at most budgetNs of it.
inline void RealTimeBudget(benchmark::State& state, double deadlineNs, double budgetNs)
{
    TimeBudget(state, budgetNs);
    state.counters["x_realtime"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * deadlineNs * 1e-9, benchmark::Counter::kIsRate);
    state.counters["budget_x_realtime"] = deadlineNs / budgetNs;
}

// One iteration must run at least leastSpeed times as fast as one of the benchmark 'base' (its
// full name, e.g. "ZlibDeflate/0"). The label becomes "<label>, base <base>".
inline void BaseBudget(benchmark::State& state,
                       const std::string& base,
                       double leastSpeed,
                       const std::string& label = {})
{
    state.counters["budget_x_base"] = leastSpeed;
    state.SetLabel((label.empty() ? std::string() : label + ", ") + "base " + base);
}

}  // namespace bench
