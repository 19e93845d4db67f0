/*
 * Tests the sampler against a simulated host. A table of reading sequences, each run in a fresh
 * world with a stopped clock, checks every reading's load and the base it leaves. Another test
 * checks the host port right is held only while a sampler exists. The last follows a simulated
 * load while the user counter wraps.
 */
#include "cpu/sampler.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "support/sim.h"

namespace gorvath_kelvo::cpu {
namespace {

using gorvath_kelvo::testing::install_world;
using platform::CpuTicks;

// One reading: the counters the host reports (none: host_statistics fails), or a reset
// instead of a reading.
struct Reading {
  // None makes the host's statistics call fail for this reading.
  std::optional<CpuTicks> ticks;
  std::optional<double> expected;
  // When true, the step calls `reset` instead of reading, and the other fields are unused.
  bool reset = false;
};

Reading ok(CpuTicks ticks, std::optional<double> expected) { return {ticks, expected}; }
Reading failure() { return {std::nullopt, std::nullopt}; }
Reading reset() { return {std::nullopt, std::nullopt, true}; }

TEST(Sampler, TurnsTickDifferencesIntoLoad) {
  constexpr std::uint32_t kTop = 0xFFFFFFFF;
  struct Row {
    const char* name;
    std::vector<Reading> readings;
  };
  // For example, "a total beyond 32 bits" has deltas of 0xC0000000 busy and 0xC0000000 idle, a
  // 33-bit total, so the result is 50. In the wrapped user row, kTop-15 to 16 looks like a
  // decrease and gives none, but 16 becomes the base; 46 against it is 30 busy and 30 idle, so 50.
  // In "counters at the top", one user tick and one idle tick give 50.
  const Row rows[] = {
      {"deltas 60, 20, 100, 20 give 50", {ok({100, 50, 800, 50}, std::nullopt), ok({160, 70, 900, 70}, 50.0)}},
      {"all unchanged gives none, then the same base serves",
       {ok({100, 50, 800, 50}, std::nullopt), ok({100, 50, 800, 50}, std::nullopt), ok({100, 50, 900, 50}, 0.0)}},
      {"only idle advanced", {ok({100, 50, 800, 50}, std::nullopt), ok({100, 50, 801, 50}, 0.0)}},
      {"only user advanced", {ok({100, 50, 800, 50}, std::nullopt), ok({101, 50, 800, 50}, 100.0)}},
      {"system and nice are busy too", {ok({0, 0, 0, 0}, std::nullopt), ok({0, 30, 60, 10}, 40.0)}},
      {"a total beyond 32 bits", {ok({0, 0, 0, 0}, std::nullopt), ok({0xC0000000, 0, 0xC0000000, 0}, 50.0)}},
      {"a wrapped user counter spoils one interval",
       {ok({kTop - 15, 50, 800, 50}, std::nullopt), ok({16, 50, 900, 50}, std::nullopt), ok({46, 50, 930, 50}, 50.0)}},
      {"a wrapped idle counter", {ok({0, 0, kTop, 0}, std::nullopt), ok({10, 0, 9, 0}, std::nullopt)}},
      {"counters at the top are no wrap", {ok({kTop - 1, 0, 0, 0}, std::nullopt), ok({kTop, 0, 1, 0}, 50.0)}},
      {"a failure, then two successes",
       {failure(), ok({100, 50, 800, 50}, std::nullopt), ok({160, 70, 900, 70}, 50.0)}},
      {"a failure drops the base",
       {ok({100, 50, 800, 50}, std::nullopt), failure(), ok({160, 70, 900, 70}, std::nullopt),
        ok({220, 90, 1000, 90}, 50.0)}},
      {"reset drops the base",
       {ok({100, 50, 800, 50}, std::nullopt), ok({160, 70, 900, 70}, 50.0), reset(),
        ok({220, 90, 1000, 90}, std::nullopt), ok({260, 90, 1040, 90}, 50.0)}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto& world = install_world(R"({"cpu": 0})");
    // The clock stands still, so the counters stay exactly where a reading puts them.
    world.use_virtual_clock();
    Sampler sampler;
    for (std::size_t i = 0; i < row.readings.size(); ++i) {
      SCOPED_TRACE(i);
      const auto& reading = row.readings[i];
      if (reading.reset) {
        sampler.reset();
        EXPECT_EQ(sampler.previous(), std::nullopt);
        continue;
      }
      // The fault is set at every step, so only failure rows make the call fail and a fault from
      // an earlier step does not linger.
      world.with_state([&](auto& state) { state.faults.host_statistics = !reading.ticks; });
      if (reading.ticks) world.set_cpu_ticks(*reading.ticks);
      EXPECT_EQ(sampler.read(), reading.expected);
      // `previous` must equal the counters just set, or none after a failure, which checks both
      // that each successful read becomes the base and that a failure drops it.
      EXPECT_EQ(sampler.previous(), reading.ticks);
    }
  }
}

TEST(Sampler, HoldsTheHostPortForItsLifetime) {
  auto& world = install_world(R"({"cpu": 0})");
  auto rights = [&] { return world.with_state([](const auto& state) { return state.host_port_rights; }); };
  {
    Sampler sampler;
    // The constructor takes exactly one right, and the destructor at the end of this block gives
    // it back.
    EXPECT_EQ(rights(), 1);
  }
  EXPECT_EQ(rights(), 0);
}

TEST(Sampler, FollowsTheSimulatedLoadAcrossTheWrap) {
  auto& world = install_world(R"({"cpu": 25})");
  world.use_virtual_clock();
  // 800 ticks a second, three quarters of the busy ones user ticks: the user counter
  // passes 2^32 during the second second.
  world.set_cpu_ticks({0xFFFFFFFF - 200, 0, 0, 0});
  Sampler sampler;
  EXPECT_EQ(sampler.read(), std::nullopt);
  std::vector<std::optional<double>> loads;
  for (double load : {25.0, 25.0, 80.0, 80.0}) {
    world.set_cpu_load(load);
    world.advance(std::chrono::seconds(1));
    loads.push_back(sampler.read());
  }
  // The first interval adds 150 user ticks and leaves the counter 50 below the top. The second
  // interval passes 2^32, so it gives none but becomes the base. Measured from that base, the next
  // two intervals give 80.
  EXPECT_EQ(loads, (std::vector<std::optional<double>>{25.0, std::nullopt, 80.0, 80.0}));
  EXPECT_EQ(sampler.read(), std::nullopt) << "no tick since the last reading";
}

}  // namespace
}  // namespace gorvath_kelvo::cpu
