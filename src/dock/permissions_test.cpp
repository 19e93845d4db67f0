/*
 * Checks that requesting accessibility while untrusted logs exactly one system prompt and returns
 * without the process becoming trusted.
 */
#include "dock/permissions.h"

#include <gtest/gtest.h>

#include "platform/sim/world/world.h"
#include "support/sim.h"

namespace gorvath_kelvo::dock {
namespace {

using gorvath_kelvo::testing::install_world;
using gorvath_kelvo::testing::logged;

TEST(RequestAccessibility, AsksTheSystemToPromptWithoutWaiting) {
  auto& world = install_world(R"({"accessibility": false})");
  request_accessibility();
  EXPECT_EQ(logged(world, "accessibility_prompt").size(), 1u);
  EXPECT_FALSE(is_trusted());
}

}  // namespace
}  // namespace gorvath_kelvo::dock
