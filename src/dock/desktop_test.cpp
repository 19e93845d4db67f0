/*
 * Tests read_desktop against a simulated world installed before each read. One test checks that
 * displays come back in the scenario's own order, with their bounds, mirror flags, Dock edge,
 * separate-spaces setting and derived baseline. The other test runs scenarios holding several
 * problems at once and checks which failure is reported.
 */
#include "dock/desktop.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/sim/world/world.h"
#include "support/sim.h"

namespace gorvath_kelvo::dock {
namespace {

using gorvath_kelvo::testing::install_world;

TEST(ReadDesktop, ReadsTheDisplaysInTheSystemsOrderWithTheirFacts) {
  // Displays 5 and 3 share the mirror tag "m" and the same bounds, but display 1 does not, so the
  // flags come out true, false, true in list order.
  install_world(R"({"displays": [
      {"id": 5, "bounds": [1512, 0, 1920, 1080], "mirror": "m"},
      {"id": 1, "bounds": [0, 0, 1512, 982]},
      {"id": 3, "bounds": [1512, 0, 1920, 1080], "mirror": "m"}],
    "separate_spaces": false, "dock": {"orientation": "left", "display": 1}})");
  const auto desktop = read_desktop();
  ASSERT_TRUE(desktop.has_value());
  ASSERT_EQ(desktop->screens.size(), 3u);
  EXPECT_EQ(desktop->screens[0].id, 5u);
  EXPECT_EQ(desktop->screens[1].id, 1u);
  EXPECT_EQ(desktop->screens[2].bounds, (layout::Rect{1512, 0, 1920, 1080}));
  EXPECT_EQ(desktop->mirrored, (std::vector<bool>{true, false, true}));
  EXPECT_EQ(desktop->edge, layout::Edge::Left);
  EXPECT_FALSE(desktop->separate_spaces);
  EXPECT_TRUE(desktop->any_mirrored());
  // The expected baseline is mirrored because at least one display is, and its count of three
  // includes the mirrored displays.
  const layout::Baseline baseline = desktop->baseline();
  EXPECT_TRUE(baseline.mirrored);
  EXPECT_EQ(baseline.displays, 3u);
  EXPECT_FALSE(baseline.separate_spaces);
}

TEST(ReadDesktop, FailsWithTheFirstProblemInItsOrder) {
  using Kind = DesktopFailure::Kind;
  struct Row {
    const char* name;
    std::string scenario;
    bool off_main_thread;
    DesktopFailure expected;
  };
  // Each row drops the problem ahead of it, which pins the order: display list, then orientation,
  // then thread. The first row also has an unknown orientation, yet it reports display query code
  // 1001.
  const Row rows[] = {
      {"the display list, before the orientation",
       R"({"faults": {"display_list": 1001}, "dock": {"orientation": "top"}})",
       false,
       {Kind::DisplayQuery, 1001, {}}},
      {"the orientation, before the thread",
       R"({"dock": {"orientation": "top"}})",
       true,
       {Kind::Orientation, 0, "unknown Dock orientation: top"}},
      {"off the main thread", "{}", true, {Kind::NotMainThread, 0, "main thread required"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    install_world(row.scenario);
    std::expected<Desktop, DesktopFailure> desktop;
    if (row.off_main_thread) {
      // The join waits for the worker, so the reference-captured result is set before it is
      // checked.
      std::thread([&] { desktop = read_desktop(); }).join();
    } else {
      desktop = read_desktop();
    }
    ASSERT_FALSE(desktop.has_value());
    EXPECT_EQ(desktop.error(), row.expected);
  }
}

}  // namespace
}  // namespace gorvath_kelvo::dock
