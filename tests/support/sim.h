#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <vector>

#include "platform/sim/world.h"
#include "support/json.h"

namespace gorvath_kelvo::testing {

/// Makes a fresh simulated desktop from scenario JSON the current one, keeping its log in
/// memory for `logged`, and returns it.
inline platform::sim::World& install_world(std::string_view scenario_json) {
  auto scenario = platform::sim::parse_scenario(scenario_json);
  EXPECT_TRUE(scenario.has_value()) << scenario.error();
  if (!scenario) scenario = platform::sim::default_scenario();
  auto world = std::make_unique<platform::sim::World>(std::move(*scenario));
  world->keep_log();
  auto& ref = *world;
  platform::sim::World::install(std::move(world));
  return ref;
}

/// The default desktop, fresh, keeping its log in memory.
inline platform::sim::World& install_default_world() {
  auto world = std::make_unique<platform::sim::World>(platform::sim::default_scenario());
  world->keep_log();
  auto& ref = *world;
  platform::sim::World::install(std::move(world));
  return ref;
}

/// The events with that name that the world has logged since it began keeping its log,
/// parsed, in order.
inline std::vector<Json> logged(const platform::sim::World& world, std::string_view event) {
  std::vector<Json> out;
  for (const auto& line : world.log_lines()) {
    Json parsed = Json::parse(line);
    if (parsed["event"] == Json(event)) out.push_back(std::move(parsed));
  }
  return out;
}

}  // namespace gorvath_kelvo::testing
