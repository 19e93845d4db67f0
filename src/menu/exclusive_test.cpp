#include "menu/exclusive.h"

#include <gtest/gtest.h>

#include <string>

namespace gorvath_kelvo::menu {
namespace {

TEST(MenuExclusive, OneAccessAtATimeAndBackWhenItGoes) {
  Exclusive<std::string> guarded;
  EXPECT_FALSE(guarded.taken());
  {
    auto access = guarded.take();
    EXPECT_TRUE(guarded.taken());
    *access = "first";
    auto moved = std::move(access);
    moved->append(" handler");
    EXPECT_TRUE(guarded.taken());
  }
  EXPECT_FALSE(guarded.taken());
  EXPECT_EQ(*guarded.take(), "first handler");
  EXPECT_FALSE(guarded.taken());
}

TEST(MenuExclusiveDeathTest, NestedAccessEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Exclusive<int> guarded;
  EXPECT_DEATH(
      {
        auto outer = guarded.take();
        auto inner = guarded.take();
      },
      "exclusive access taken while already held");
}

}  // namespace
}  // namespace gorvath_kelvo::menu
