/*
 * Table-driven tests of lock::constrained, deciding which pointer locations on a display other
 * than the locked one are pulled back from its Dock edge. They use a panel and a display to its
 * right. check runs one row and, on a mismatch, prints both results through show. Further tests
 * cover mirror sets, probes that land on overlapping displays, columns of displays, displays too
 * short for a guarded side stretch, duplicate ids, and a count of heap allocations.
 */
#include "lock/constrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/allocation_counter.h"

namespace gorvath_kelvo::lock {
namespace {

using layout::DisplayId;
using layout::Edge;
using layout::Point;
using layout::Screen;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The laptop panel (id 1) and the external display to its right (id 2).
const Screen a{1, {0, 0, 1512, 982}};
const Screen b{2, {1512, 0, 1920, 1080}};

// Seventeen significant digits, so two different doubles never print alike in a failure message.
std::string show(const std::optional<Point>& point) {
  if (!point) {
    return "none";
  }
  std::ostringstream out;
  out.precision(17);
  out << "(" << point->x << ", " << point->y << ")";
  return out.str();
}

struct Row {
  const char* name;
  Edge edge;
  DisplayId locked;
  Point location;
  std::optional<Point> expected;
};

void check(const std::vector<Screen>& screens, const Row& row) {
  SCOPED_TRACE(row.name);
  const std::optional<Point> result = constrained(screens, row.locked, row.edge, row.location);
  EXPECT_EQ(result, row.expected) << "got " << show(result) << ", want " << show(row.expected);
}

TEST(Constrained, GuardsTheMiddleOfForeignDockEdges) {
  const std::vector<Screen> screens{a, b};
  // For b's bottom edge at y = 1080 the band is y >= 1078 and the replacement is y = 1077. The
  // free ends give 1512 + 8 = 1520 (inclusive) and 3432 - 8 = 3424 (exclusive). For a's left edge
  // the band is x < 2 and the replacement is x = 3; its lower margin ends at 982 - 8 = 974
  // (exclusive). b's left probe (1511, 500) lands on a, and a's right probe (1512, 500) lands on
  // b, so neither is guarded.
  const Row rows[] = {
      {"B bottom band", Edge::Bottom, 1, {2000, 1079}, Point{2000, 1077}},
      {"B bottom band, inclusive top", Edge::Bottom, 1, {2000, 1078}, Point{2000, 1077}},
      {"above the band, the replacement itself", Edge::Bottom, 1, {2000, 1077}, std::nullopt},
      {"B left end margin", Edge::Bottom, 1, {1519, 1079}, std::nullopt},
      {"B left end margin boundary", Edge::Bottom, 1, {1520, 1079}, Point{1520, 1077}},
      {"B right end margin", Edge::Bottom, 1, {3424, 1079}, std::nullopt},
      {"B just inside the right end margin", Edge::Bottom, 1, {3423.5, 1079}, Point{3423.5, 1077}},
      {"on the locked display", Edge::Bottom, 1, {500, 981}, std::nullopt},
      {"A bottom band", Edge::Bottom, 2, {500, 981}, Point{500, 979}},
      {"A left band", Edge::Left, 2, {0.5, 400}, Point{3, 400}},
      {"A left band, exclusive depth", Edge::Left, 2, {2, 400}, std::nullopt},
      {"A left band, just inside the depth", Edge::Left, 2, {1.999, 400}, Point{3, 400}},
      {"A left top margin boundary", Edge::Left, 2, {0.5, 8}, Point{3, 8}},
      {"A left top margin", Edge::Left, 2, {0.5, 7.5}, std::nullopt},
      {"A left bottom margin", Edge::Left, 2, {0.5, 974}, std::nullopt},
      {"A left just above the bottom margin", Edge::Left, 2, {0.5, 973.5}, Point{3, 973.5}},
      {"B left band continues onto A", Edge::Left, 1, {1513, 500}, std::nullopt},
      {"B right band", Edge::Right, 1, {3431, 500}, Point{3429, 500}},
      {"B right band, inclusive depth", Edge::Right, 1, {3430, 500}, Point{3429, 500}},
      {"B right, above the band", Edge::Right, 1, {3429.5, 500}, std::nullopt},
      {"A right band continues onto B", Edge::Right, 2, {1511, 500}, std::nullopt},
      {"A right bottom margin", Edge::Right, 2, {1511, 978}, std::nullopt},
      {"off all displays, left", Edge::Left, 2, {-50, -50}, std::nullopt},
      {"off all displays, bottom", Edge::Bottom, 1, {-50, -50}, std::nullopt},
      {"off all displays, right", Edge::Right, 1, {-50, -50}, std::nullopt},
      {"NaN x", Edge::Right, 1, {nan, 500}, std::nullopt},
      {"NaN y", Edge::Bottom, 1, {2000, nan}, std::nullopt},
      {"locked display not in the list", Edge::Bottom, 7, {500, 981}, Point{500, 979}},
  };
  for (const Row& row : rows) {
    check(screens, row);
  }
}

TEST(Constrained, MirrorSetIsNeverConstrained) {
  // The entry with id 3 duplicates a's bounds, so screen_at finds no single screen under any point
  // of a.
  const std::vector<Screen> screens{a, Screen{3, a.bounds}, b};
  const Row rows[] = {
      {"bottom band", Edge::Bottom, 2, {500, 981}, std::nullopt},
      {"left band", Edge::Left, 2, {0.5, 400}, std::nullopt},
  };
  for (const Row& row : rows) {
    check(screens, row);
  }
}

TEST(Constrained, ProbeOnOverlappingDisplaysCountsAsAnOuterEdge) {
  // The probe (500, 982) lies on below, so the pointer may cross. With a mirror it is covered
  // twice, screen_at returns none, and a's bottom is guarded: 981 goes to 979.
  const Screen below{3, {0, 982, 1512, 982}};
  const Screen mirror_of_below{4, below.bounds};
  const Row continues{"one display below", Edge::Bottom, 2, {500, 981}, std::nullopt};
  check({a, b, below}, continues);
  const Row overlapped{"mirrored displays below", Edge::Bottom, 2, {500, 981}, Point{500, 979}};
  check({a, b, below, mirror_of_below}, overlapped);
}

TEST(Constrained, ManyDisplaysAcrossTheEdgeAreAllLookedAt) {
  // A column of displays, each spanning the same x: the display under the probe may come
  // after any number of others that span the location's coordinate along the edge.
  for (int above : {0, 3, 7, 8, 12}) {
    SCOPED_TRACE(std::to_string(above) + " displays above");
    std::vector<Screen> column;
    // Ids 1..above+1 sit at y = 100 * i. Locked id 99 is none of them. With above = 3, bottom =
    // 400, so (500, 399) goes to (500, 397) until displays 50 and 51 fill the space below.
    for (int i = 0; i <= above; ++i) column.push_back({static_cast<DisplayId>(i + 1), {0, 100.0 * i, 1000, 100}});
    const double bottom = 100.0 * (above + 1);
    const Point pushing{500, bottom - 1};
    check(column, {"nothing below", Edge::Bottom, 99, pushing, Point{500, bottom - 3}});
    column.push_back({50, {0, bottom, 1000, 100}});
    check(column, {"one display below", Edge::Bottom, 99, pushing, std::nullopt});
    column.push_back({51, {0, bottom, 1000, 100}});
    check(column, {"a mirror set below", Edge::Bottom, 99, pushing, Point{500, bottom - 3}});
  }
}

TEST(Constrained, ShortDisplaysHaveNoGuardedSideStretch) {
  // Away from the row, so that no probe lands on a neighbour.
  const Screen sixteen{3, {5000, 0, 100, 16}};
  const Screen seventeen{3, {5000, 0, 100, 17}};
  check({a, b, sixteen}, {"16 points high, right", Edge::Right, 1, {5099, 8}, std::nullopt});
  check({a, b, sixteen}, {"16 points high, left", Edge::Left, 1, {5000.5, 8}, std::nullopt});
  check({a, b, seventeen}, {"17 points high, right", Edge::Right, 1, {5099, 8}, Point{5097, 8}});
  check({a, b, seventeen}, {"17 points high, left", Edge::Left, 1, {5000.5, 8}, Point{5003, 8}});
  check({a, b, sixteen}, {"16 points high, bottom", Edge::Bottom, 1, {5050, 15}, Point{5050, 13}});
}

TEST(Constrained, UsesTheFirstScreenCarryingTheDisplaysId) {
  // Two entries with id 2: the location lies on the second, but the first one's bounds put
  // it within the right end margin.
  const std::vector<Screen> screens{a, Screen{2, {1512, 0, 100, 100}}, Screen{2, {1612, 0, 100, 100}}};
  check(screens, {"second entry of id 2", Edge::Bottom, 1, {1650, 99}, std::nullopt});
  check(screens, {"first entry of id 2", Edge::Bottom, 1, {1550, 99}, Point{1550, 97}});
}

std::vector<Screen> row_of(int count) {
  std::vector<Screen> screens;
  for (int i = 0; i < count; ++i) {
    screens.push_back({static_cast<DisplayId>(i + 1), {1920.0 * i, 0, 1920, 1080}});
  }
  return screens;
}

TEST(Constrained, AllocatesNothing) {
  for (int count : {2, 4, 8}) {
    SCOPED_TRACE(std::to_string(count) + " displays");
    const std::vector<Screen> screens = row_of(count);
    const double last = 1920.0 * (count - 1);
    // With locked id 1, (last + 960, 1079) is guarded only for Bottom, and (last + 1919, 540) only
    // for Right, since last + 1919 >= last + 1918. (last + 4, 1079) falls inside the bottom's left
    // margin and outside the left band x < last + 2.
    const std::array<Point, 6> locations{{
        {500, 1079},         // the locked display
        {last + 960, 1079},  // bottom band of the last display
        {last + 4, 1079},    // its left end margin
        {last + 1919, 540},  // its right band
        {-50, -50},          // no display
        {nan, 1079},
    }};
    constexpr std::array edges{Edge::Left, Edge::Bottom, Edge::Right};
    std::size_t replaced = 0;

    test_support::AllocationCounter counter;
    for (const Edge edge : edges) {
      for (Point location : locations) replaced += constrained(screens, 1, edge, location) ? 1 : 0;
    }
    const std::size_t allocations = counter.count();

    EXPECT_EQ(allocations, 0u);
    // The bottom band and the outer right band of the last display.
    EXPECT_EQ(replaced, 2u);
  }
}

}  // namespace
}  // namespace gorvath_kelvo::lock
