/*
 * Checks the display snapshot against a simulated system, installed per scenario with
 * `install_world`. The tests cover how `Displays::read` sorts and fails, the order of `target`'s
 * reasons, what equality compares, and how `matching_display` and `matching_uuid` demand exactly
 * one carrier and stop early. They also cover how `display_uuid` and `screen_name` read the
 * system. Several tests compare the simulation's count of live objects before and after a call to
 * show that the call released what it obtained. Table rows are named with `SCOPED_TRACE`, so a
 * failure points at its row.
 */
#include "menu/snapshot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/appkit.h"
#include "platform/sim/world/world.h"
#include "support/sim.h"

namespace gorvath_kelvo::menu {
namespace {

using gorvath_kelvo::testing::install_world;
using layout::Edge;
using layout::Screen;

// A snapshot of these displays (sorted as given), the first one mirrored when `mirrored`.
Displays snapshot(std::vector<Screen> screens, bool mirrored, bool separate_spaces, Edge edge) {
  // Built by hand rather than read, so the screens keep the order given, which lets tests pass
  // unsorted or duplicate ids.
  Displays displays;
  displays.mirrored.assign(screens.size(), false);
  // Only the first flag is ever set; the equality operator looks only at whether any display is
  // mirrored.
  if (mirrored && !displays.mirrored.empty()) displays.mirrored.front() = true;
  displays.screens = std::move(screens);
  displays.separate_spaces = separate_spaces;
  displays.edge = edge;
  return displays;
}

constexpr Uuid kZero{};

// UUIDs that differ only in their last byte, enough to tell the tests' displays apart.
Uuid uuid_ending(std::uint8_t last) {
  Uuid u{};
  u[15] = last;
  return u;
}

// The scenario lists ids 5, 1, 3, with 5 and 3 in the same mirror set. `read` returns them as 1,
// 3, 5, with the spaces setting and the orientation copied through.
TEST(MenuDisplays, ReadSortsTheIdsAndRecordsTheSystemSettings) {
  install_world(R"({
    "displays": [{"id": 5, "bounds": [3432, 0, 800, 600], "mirror": "a"},
                 {"id": 1, "bounds": [0, 0, 1512, 982]},
                 {"id": 3, "bounds": [1512, 0, 1920, 1080], "mirror": "a"}],
    "separate_spaces": false,
    "dock": {"orientation": "right"}
  })");
  auto d = Displays::read();
  ASSERT_TRUE(d.has_value()) << d.error();
  ASSERT_EQ(d->screens.size(), 3u);
  EXPECT_EQ(d->screens[0].id, 1u);
  EXPECT_EQ(d->screens[1].id, 3u);
  EXPECT_EQ(d->screens[2].id, 5u);
  EXPECT_EQ(d->screens[2].bounds, (layout::Rect{3432, 0, 800, 600}));
  // Each display keeps its own flag through the sorting.
  EXPECT_EQ(d->mirrored, (std::vector<bool>{false, true, true}));
  EXPECT_FALSE(d->separate_spaces);
  EXPECT_EQ(d->edge, Edge::Right);
}

// The error code appears as a signed decimal, so 1001 and -7 give "(1001)" and "(-7)". Orientation
// errors pass through with the orientation's own text. An empty display list, or a display with
// zero bounds and nothing else, still yields a snapshot with nothing mirrored.
TEST(MenuDisplays, ReadFailsOnlyForTheDisplayListAndTheOrientation) {
  struct Row {
    const char* scenario;
    const char* message;  ///< nullptr: the snapshot succeeds
  };
  const Row rows[] = {
      {R"({"faults": {"display_list": 1001}})", "Display query failed (1001)."},
      {R"({"faults": {"display_list": -7}})", "Display query failed (-7)."},
      {R"({"dock": {"orientation": "top"}})", "unknown Dock orientation: top"},
      {R"({"dock": {"orientation": 2}})", "invalid Dock orientation preference"},
      // The display list is asked first: its failure wins over the orientation's.
      {R"({"faults": {"display_list": 1001}, "dock": {"orientation": 2}})", "Display query failed (1001)."},
      // No display at all, and odd bounds, still make a snapshot.
      {R"({"displays": []})", nullptr},
      {R"({"displays": [{"id": 1, "bounds": [0, 0, 0, 0], "mode": null, "uuid": null, "screen": false}]})", nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.scenario);
    install_world(row.scenario);
    auto d = Displays::read();
    if (row.message == nullptr) {
      ASSERT_TRUE(d.has_value()) << d.error();
      EXPECT_FALSE(d->any_mirrored());
    } else {
      ASSERT_FALSE(d.has_value());
      EXPECT_EQ(d.error(), row.message);
    }
  }
}

// Each row pits two possible reasons against each other to fix their order: mirroring beats both
// disabled spaces and a single display, disabled spaces beat an unknown id, and an unknown id
// beats a blocked edge. A's right edge lies at x 1512, where B's left edge starts, and the third
// display starts at y 982, right under A. So those edges are blocked, while B's right edge and,
// with only A and B, both bottom edges are free.
TEST(MenuDisplays, TargetChecksInOrder) {
  const Screen a{1, {0, 0, 1512, 982}};
  const Screen b{2, {1512, 0, 1920, 1080}};
  const Screen below{3, {0, 982, 1512, 982}};
  const char* mirroring = "Turn off display mirroring in System Settings → Displays.";
  const char* second = "Connect a second display in extended mode.";
  const char* spaces = "Enable Displays have separate Spaces in Desktop & Dock, then log in again.";
  const char* gone = "The display was disconnected. Reopen the menu to refresh the list.";
  const char* blocked = "The Dock edge is blocked. Rearrange displays in System Settings → Displays.";
  struct Row {
    const char* name;
    Displays displays;
    DisplayId id;
    const char* message;  ///< nullptr: the target is the entry with that id
  };
  const Row rows[] = {
      {"one display", snapshot({a}, false, true, Edge::Bottom), 1, second},
      {"no display", snapshot({}, false, true, Edge::Bottom), 1, second},
      {"mirrored with spaces off", snapshot({a, b}, true, false, Edge::Bottom), 1, mirroring},
      {"mirrored with one display", snapshot({a}, true, true, Edge::Bottom), 1, mirroring},
      {"spaces off before a missing id", snapshot({a, b}, false, false, Edge::Bottom), 9, spaces},
      {"missing id", snapshot({a, b}, false, true, Edge::Bottom), 9, gone},
      {"right edge of A touches B", snapshot({a, b}, false, true, Edge::Right), 1, blocked},
      {"right edge of B is free", snapshot({a, b}, false, true, Edge::Right), 2, nullptr},
      {"bottom edges free", snapshot({a, b}, false, true, Edge::Bottom), 1, nullptr},
      {"bottom of A on top of a third", snapshot({a, b, below}, false, true, Edge::Bottom), 1, blocked},
      {"missing id before a blocked edge", snapshot({a, b}, false, true, Edge::Right), 7, gone},
      {"left edge of B touches A", snapshot({a, b}, false, true, Edge::Left), 2, blocked},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // `target` is const; this copy confirms the snapshot is unchanged after every row.
    const Displays before = row.displays;
    auto t = row.displays.target(row.id);
    if (row.message == nullptr) {
      ASSERT_TRUE(t.has_value()) << t.error();
      EXPECT_EQ(t->id, row.id);
      // The only rows that succeed ask for ids 1 or 2, so the expected bounds are those of A or B.
      EXPECT_EQ(t->bounds, row.id == 1 ? a.bounds : b.bounds);
    } else {
      ASSERT_FALSE(t.has_value());
      EXPECT_EQ(t.error(), row.message);
    }
    EXPECT_TRUE(row.displays == before);
  }
}

// Two entries carry id 2; the result has the first one's bounds, not the later, smaller rectangle.
TEST(MenuDisplays, TargetCopiesTheFirstEntryWithTheId) {
  const Displays d =
      snapshot({{1, {0, 0, 100, 100}}, {2, {100, 0, 100, 100}}, {2, {500, 500, 10, 10}}}, false, true, Edge::Bottom);
  auto t = d.target(2);
  ASSERT_TRUE(t.has_value()) << t.error();
  EXPECT_EQ(t->bounds, (layout::Rect{100, 0, 100, 100}));
}

// Each row changes one field of `base`, and both directions are checked so the comparison is
// symmetric. Bounds are compared as numbers: -0.0 matches 0, while a NaN coordinate makes the
// snapshots unequal. The same two screens in swapped order also compare unequal.
TEST(MenuDisplays, EqualityComparesEveryField) {
  const Displays base = snapshot({{1, {0, 0, 100, 100}}, {2, {100, 0, 100, 100}}}, false, true, Edge::Bottom);
  struct Row {
    const char* name;
    Displays other;
    bool equal;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Row rows[] = {
      {"same", base, true},
      {"negative zero", snapshot({{1, {-0.0, 0, 100, 100}}, {2, {100, 0, 100, 100}}}, false, true, Edge::Bottom), true},
      {"mirrored", snapshot(base.screens, true, true, Edge::Bottom), false},
      {"separate spaces", snapshot(base.screens, false, false, Edge::Bottom), false},
      {"edge", snapshot(base.screens, false, true, Edge::Left), false},
      {"bounds", snapshot({{1, {0, 0, 100, 100}}, {2, {100, 0, 100, 101}}}, false, true, Edge::Bottom), false},
      {"id", snapshot({{1, {0, 0, 100, 100}}, {3, {100, 0, 100, 100}}}, false, true, Edge::Bottom), false},
      {"one fewer", snapshot({{1, {0, 0, 100, 100}}}, false, true, Edge::Bottom), false},
      {"order", snapshot({{2, {100, 0, 100, 100}}, {1, {0, 0, 100, 100}}}, false, true, Edge::Bottom), false},
      {"NaN", snapshot({{1, {nan, 0, 100, 100}}, {2, {100, 0, 100, 100}}}, false, true, Edge::Bottom), false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(base == row.other, row.equal);
    EXPECT_EQ(row.other == base, row.equal);
  }
}

// Exactly one pair must carry the wanted UUID: a second carrier, or none, yields no id, and a pair
// whose UUID is absent never matches.
TEST(MenuDisplays, MatchingDisplayNeedsExactlyOneCarrier) {
  using Pairs = std::vector<std::pair<DisplayId, std::optional<Uuid>>>;
  const Uuid u = uuid_ending(7);
  const Uuid v = uuid_ending(8);
  struct Row {
    const char* name;
    Pairs pairs;
    Uuid wanted;
    std::optional<DisplayId> id;
  };
  const Row rows[] = {
      {"empty", {}, u, std::nullopt},
      {"one carrier", {{1, v}, {2, u}, {3, v}}, u, 2},
      {"one carrier among displays without UUID", {{1, std::nullopt}, {2, u}, {3, std::nullopt}}, u, 2},
      {"two carriers", {{1, u}, {2, v}, {3, u}}, u, std::nullopt},
      {"nobody", {{1, v}, {2, v}}, u, std::nullopt},
      {"no UUID never matches zero bytes", {{1, std::nullopt}}, kZero, std::nullopt},
      {"zero bytes are a UUID like any other", {{1, std::nullopt}, {4, kZero}}, kZero, 4},
      {"differs in the first byte", {{1, Uuid{1}}}, kZero, std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(matching_display(row.pairs, row.wanted), row.id);
  }
}

// The transform records every id it is asked for. Looking for `u`, carried at positions 1, 3 and
// 4, the walk stops at the second carrier at 3, so ids 0 through 3 are asked. Looking for
// `uuid_ending(2)`, carried only at the end, all six are asked.
TEST(MenuDisplays, MatchingDisplayAsksNoFurtherThanTheSecondCarrier) {
  const Uuid u = uuid_ending(7);
  const std::vector<std::optional<Uuid>> uuids{std::nullopt, u, uuid_ending(1), u, u, uuid_ending(2)};
  std::vector<DisplayId> asked;
  auto pairs = std::views::iota(DisplayId{0}, DisplayId{6}) | std::views::transform([&](DisplayId id) {
                 asked.push_back(id);
                 return std::pair{id, uuids[id]};
               });
  EXPECT_EQ(matching_display(pairs, u), std::nullopt);
  EXPECT_EQ(asked, (std::vector<DisplayId>{0, 1, 2, 3}));

  asked.clear();
  EXPECT_EQ(matching_display(pairs, uuid_ending(2)), 5u);
  EXPECT_EQ(asked.size(), 6u);
}

TEST(MenuDisplays, DisplayUuidReadsTheSystemsBytesAndReleasesThem) {
  install_world(R"({"displays": [
    {"id": 1, "bounds": [0, 0, 100, 100]},
    {"id": 2, "bounds": [100, 0, 100, 100], "uuid": "00112233-4455-6677-8899-AABBCCDDEEFF"},
    {"id": 3, "bounds": [200, 0, 100, 100], "uuid": null}]})");
  // The live count of Core Foundation objects is taken before the calls and compared after,
  // showing that each UUID object the system handed out was released.
  const long objects = platform::sim::live_objects().cf;
  // Display 1 has no "uuid" in the scenario, yet it still reports one; only an explicit null, as
  // for display 3, leaves a display without.
  EXPECT_EQ(display_uuid(1), (Uuid{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(display_uuid(2),
            (Uuid{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff}));
  EXPECT_EQ(display_uuid(3), std::nullopt);
  EXPECT_EQ(display_uuid(9), std::nullopt);  // not connected
  EXPECT_EQ(platform::sim::live_objects().cf, objects);
}

TEST(MenuDisplays, MatchingUuidWalksTheSnapshotsScreens) {
  // `read` sorts the ids to 1, 2, 3, 4 before `matching_uuid` walks them in that order.
  install_world(R"({"displays": [
    {"id": 4, "bounds": [0, 0, 100, 100], "uuid": "000000000000000000000000000000aa"},
    {"id": 2, "bounds": [100, 0, 100, 100], "uuid": null},
    {"id": 3, "bounds": [200, 0, 100, 100], "uuid": "000000000000000000000000000000aa"},
    {"id": 1, "bounds": [300, 0, 100, 100], "uuid": "000000000000000000000000000000bb"}]})");
  auto d = Displays::read();
  ASSERT_TRUE(d.has_value()) << d.error();
  EXPECT_EQ(d->matching_uuid(uuid_ending(0xbb)), 1u);
  EXPECT_EQ(d->matching_uuid(uuid_ending(0xaa)), std::nullopt);  // displays 3 and 4
  EXPECT_EQ(d->matching_uuid(kZero), std::nullopt);              // display 2 has none
  EXPECT_EQ(d->matching_uuid(uuid_ending(0xcc)), std::nullopt);

  // A display that left the system after the snapshot reports no UUID any more.
  Displays stale = *d;
  // The walk asks the system at call time, not at snapshot time, so this entry's UUID is looked up
  // afresh and found missing.
  stale.screens.push_back({9, {400, 0, 100, 100}});
  EXPECT_EQ(stale.matching_uuid(platform::sim::default_uuid(9)), std::nullopt);
}

TEST(MenuDisplays, ScreenNameTellsIdenticalMonitorsApart) {
  struct Row {
    const char* name;
    const char* displays;  ///< the scenario's display list
    DisplayId id;
    const char* expected;
  };
  // In "first match wins", display 1 reports screen number 3, so it answers for id 3 before
  // display 3 does. In "count spans screens without a number", display 1 is skipped for matching
  // but its name still counts, giving "Same (Display 2)". "three of a kind" shows the suffix for
  // any count of two or more, and a difference in case keeps names apart.
  const Row rows[] = {
      {"lone monitor", R"([{"id": 1, "bounds": [0, 0, 10, 10], "name": "Studio"},
                           {"id": 2, "bounds": [10, 0, 10, 10], "name": "Panel"}])",
       2, "Panel"},
      {"twin monitors", R"([{"id": 1, "bounds": [0, 0, 10, 10], "name": "Twin"},
                            {"id": 22, "bounds": [10, 0, 10, 10], "name": "Twin"}])",
       22, "Twin (Display 22)"},
      {"names differ in case", R"([{"id": 1, "bounds": [0, 0, 10, 10], "name": "twin"},
                                   {"id": 2, "bounds": [10, 0, 10, 10], "name": "Twin"}])",
       2, "Twin"},
      {"no screen for the display", R"([{"id": 1, "bounds": [0, 0, 10, 10], "name": "A"},
                                        {"id": 7, "bounds": [10, 0, 10, 10], "name": "B", "screen": false}])",
       7, "Display 7"},
      {"no screens at all", R"([])", 4294967295u, "Display 4294967295"},
      {"missing number skipped", R"([{"id": 1, "bounds": [0, 0, 10, 10], "name": "A", "screen_number": null},
                                     {"id": 2, "bounds": [10, 0, 10, 10], "name": "B", "screen_number": 1}])",
       1, "B"},
      {"text number skipped", R"([{"id": 1, "bounds": [0, 0, 10, 10], "name": "A", "screen_number": "1"},
                                  {"id": 2, "bounds": [10, 0, 10, 10], "name": "B", "screen_number": 1}])",
       1, "B"},
      {"only unusable numbers", R"([{"id": 1, "bounds": [0, 0, 10, 10], "name": "A", "screen_number": null},
                                    {"id": 2, "bounds": [10, 0, 10, 10], "name": "B", "screen_number": "2"}])",
       2, "Display 2"},
      {"first match wins", R"([{"id": 1, "bounds": [0, 0, 10, 10], "name": "First", "screen_number": 3},
                               {"id": 3, "bounds": [10, 0, 10, 10], "name": "Second"}])",
       3, "First"},
      {"count spans screens without a number",
       R"([{"id": 1, "bounds": [0, 0, 10, 10], "name": "Same", "screen_number": null},
           {"id": 2, "bounds": [10, 0, 10, 10], "name": "Same"}])",
       2, "Same (Display 2)"},
      {"three of a kind", R"([{"id": 1, "bounds": [0, 0, 10, 10], "name": "X"},
                              {"id": 2, "bounds": [10, 0, 10, 10], "name": "X"},
                              {"id": 3, "bounds": [20, 0, 10, 10], "name": "X"}])",
       1, "X (Display 1)"},
      {"empty localized name", R"([{"id": 1, "bounds": [0, 0, 10, 10], "name": ""},
                                   {"id": 2, "bounds": [10, 0, 10, 10], "name": "B"}])",
       1, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    install_world(std::string(R"({"displays": )") + row.displays + "}");
    const long objects = platform::sim::live_objects().cf;
    std::vector<platform::ScreenRef> screens = platform::screen_screens();
    EXPECT_EQ(screen_name(screens, row.id), row.expected);
    // No Core Foundation object obtained while naming the display outlives the call.
    EXPECT_EQ(platform::sim::live_objects().cf, objects);
  }
}

}  // namespace
}  // namespace gorvath_kelvo::menu
