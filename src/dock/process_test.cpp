/*
 * Tests dock_pid through restarts, a quit, a relaunch, forced non-positive ids and a world with no
 * Dock.
 */
#include "dock/process.h"

#include <gtest/gtest.h>

#include "platform/sim/world/world.h"
#include "support/sim.h"

namespace gorvath_kelvo::dock {
namespace {

using gorvath_kelvo::testing::install_world;

TEST(DockPid, IsTheRunningDocksPositiveProcessId) {
  auto& world = install_world(R"({"dock": {"pid": 812}})");
  EXPECT_EQ(dock_pid(), 812);
  // Each restart or launch of the simulated Dock gives it the next id: 812 becomes 813, then 814
  // after a quit.
  world.dock_restart();
  EXPECT_EQ(dock_pid(), 813);
  world.dock_quit();
  EXPECT_EQ(dock_pid(), std::nullopt);
  world.dock_launch();
  EXPECT_EQ(dock_pid(), 814);

  for (platform::ProcessId pid : {0, -1}) {
    SCOPED_TRACE(pid);
    world.with_state([pid](platform::sim::World::State& s) { s.dock.pid = pid; });
    EXPECT_EQ(dock_pid(), std::nullopt);
  }

  install_world(R"({"dock": {"running": false}})");
  EXPECT_EQ(dock_pid(), std::nullopt);
}

}  // namespace
}  // namespace gorvath_kelvo::dock
