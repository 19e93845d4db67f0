#include "layout/active_displays.h"

#include <gtest/gtest.h>

#include "support/sim.h"

namespace gorvath_kelvo::layout {
namespace {

using gorvath_kelvo::testing::install_world;

TEST(ActiveDisplays, KeepsTheSystemsOrderAndBounds) {
  install_world(R"({"displays": [{"id": 5, "bounds": [0, 0, 10, 10]}, {"id": 1, "bounds": [-960.5, -20, 960.5, 20]},
                                 {"id": 3, "bounds": [10, 0, 5, 5]}]})");
  auto ids = active_display_ids();
  ASSERT_TRUE(ids.has_value());
  EXPECT_EQ(*ids, (std::vector<DisplayId>{5, 1, 3}));
  auto screens = screens_from_ids({1, 42});
  ASSERT_EQ(screens.size(), 2u);
  EXPECT_EQ(screens[0].bounds, (Rect{-960.5, -20, 960.5, 20}));
  EXPECT_EQ(screens[1].id, 42u);  // a display that is gone is kept with what the system answers
  EXPECT_EQ(screens[1].bounds, Rect{});
}

TEST(ActiveDisplays, NoDisplaysAndFailures) {
  install_world(R"({"displays": []})");
  EXPECT_EQ(active_display_ids(), std::vector<DisplayId>{});
  install_world(R"({"faults": {"display_list": 1001}})");
  EXPECT_EQ(active_display_ids(), std::unexpected(1001));
  install_world(R"({"faults": {"display_list": -7}})");
  EXPECT_EQ(active_display_ids(), std::unexpected(-7));
}

TEST(DisplayFacts, ScaleBuiltInAndMirrored) {
  install_world(R"({"displays": [
      {"id": 1, "bounds": [0, 0, 1512, 982], "builtin": true, "mode": [1512, 3024]},
      {"id": 2, "bounds": [1512, 0, 1920, 1080]},
      {"id": 3, "bounds": [0, 0, 1512, 982], "mode": null, "mirror": "a"},
      {"id": 4, "bounds": [0, 0, 1512, 982], "mode": [0, 100], "mirror": "a"},
      {"id": 5, "bounds": [0, 0, 1000, 982], "mode": [1000, 1500], "mirror": "lonely"}]})");
  struct Row {
    DisplayId id;
    std::optional<double> scale;
    bool builtin;
    bool mirrored;
  };
  const Row rows[] = {
      {1, 2.0, true, false},          {2, 1.0, false, false}, {3, std::nullopt, false, true},
      {4, std::nullopt, false, true}, {5, 1.5, false, false}, {99, std::nullopt, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    EXPECT_EQ(display_scale(row.id), row.scale);
    EXPECT_EQ(is_builtin(row.id), row.builtin);
    EXPECT_EQ(is_mirrored(row.id), row.mirrored);
  }
}

}  // namespace
}  // namespace gorvath_kelvo::layout
