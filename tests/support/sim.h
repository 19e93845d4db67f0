#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include "platform/sim/world.h"

namespace gorvath_kelvo::testing {

/// Makes a fresh simulated desktop from scenario JSON the current one, and returns it.
inline platform::sim::World& install_world(std::string_view scenario_json) {
  auto scenario = platform::sim::parse_scenario(scenario_json);
  EXPECT_TRUE(scenario.has_value()) << scenario.error();
  if (!scenario) scenario = platform::sim::default_scenario();
  auto world = std::make_unique<platform::sim::World>(std::move(*scenario));
  auto& ref = *world;
  platform::sim::World::install(std::move(world));
  return ref;
}

/// The default desktop, fresh.
inline platform::sim::World& install_default_world() {
  auto world = std::make_unique<platform::sim::World>(platform::sim::default_scenario());
  auto& ref = *world;
  platform::sim::World::install(std::move(world));
  return ref;
}

}  // namespace gorvath_kelvo::testing
