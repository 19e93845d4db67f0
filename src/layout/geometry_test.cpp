/*
 * Table-driven tests of the display geometry in layout/screen.h: half-open containment, lookup of
 * the single screen under a point, lookup by id, edge midpoints, whether a neighbour covers an
 * edge midpoint, and list equality. Each row names itself through SCOPED_TRACE, so a failure
 * reports its case. The fixtures a and b model a panel with a taller display touching its right
 * edge. The last test counts heap allocations made during calls to the two lookups used on the
 * event path.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "layout/screen.h"
#include "support/allocation_counter.h"

namespace gorvath_kelvo::layout {
namespace {

// Used to show that the ordered comparisons put a NaN coordinate or bound on no screen.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The laptop panel and the external display to its right.
const Screen a{1, {0, 0, 1512, 982}};
// b starts at x = 1512, exactly a's right edge (0 + 1512), so the two are in exact contact; b is
// 98 points taller, so (100, 1000) lies on neither.
const Screen b{2, {1512, 0, 1920, 1080}};

// Ids 1..count, each 1920 wide at x = 1920 * i, so each right edge equals the next left edge
// exactly; count = 2 gives x = 0 and x = 1920.
std::vector<Screen> row_of(int count) {
  std::vector<Screen> screens;
  for (int i = 0; i < count; ++i) {
    screens.push_back({static_cast<DisplayId>(i + 1), {1920.0 * i, 0, 1920, 1080}});
  }
  return screens;
}

TEST(EdgeName, NamesEachEdge) {
  EXPECT_EQ(edge_name(Edge::Left), "Left");
  EXPECT_EQ(edge_name(Edge::Bottom), "Bottom");
  EXPECT_EQ(edge_name(Edge::Right), "Right");
}

TEST(Contains, IsHalfOpen) {
  struct Row {
    const char* name;
    Screen screen;
    Point point;
    bool expected;
  };
  const Screen negative{3, {-1920, -200, 1920, 1080}};
  // "negative origin, its right edge": -1920 + 1920 = 0, so (0, 0) lies on the excluded right
  // line. "zero width": x >= 0 and x < 0 cannot both hold.
  const Row rows[] = {
      {"top-left corner", a, {0, 0}, true},
      {"just inside bottom-right", a, {1511.999, 981.999}, true},
      {"right edge line", a, {1512, 100}, false},
      {"bottom edge line", a, {100, 982}, false},
      {"just left", a, {-0.001, 100}, false},
      {"just above", a, {100, -0.001}, false},
      {"NaN x", a, {nan, 100}, false},
      {"NaN y", a, {100, nan}, false},
      {"NaN bounds", Screen{4, {nan, 0, 1512, 982}}, {100, 100}, false},
      {"negative origin, corner", negative, {-1920, -200}, true},
      {"negative origin, its right edge", negative, {0, 0}, false},
      {"zero width", Screen{5, {0, 0, 0, 100}}, {0, 0}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(contains(row.screen, row.point), row.expected);
  }
}

TEST(ScreenAt, FindsTheSingleScreenUnderThePoint) {
  struct Row {
    const char* name;
    std::vector<Screen> screens;
    Point point;
    std::optional<std::size_t> expected;  // index into screens
  };
  const Screen mirror_of_a{3, a.bounds};
  // straddling spans x [1000, 2000) and y [0, 1000). (1100, 100) lies on both it and a, so no
  // screen is found. (1600, 990) is past a's right edge and lies only on straddling.
  const Screen straddling{3, {1000, 0, 1000, 1000}};
  const Row rows[] = {
      {"empty list", {}, {0, 0}, std::nullopt},
      {"outside the only screen", {a}, {2000, 100}, std::nullopt},
      {"on the only screen", {a}, {100, 100}, 0},
      {"right edge line belongs to the neighbour", {a, b}, {1512, 100}, 1},
      {"just left of the shared edge", {a, b}, {1511.5, 100}, 0},
      {"below the shorter display", {a, b}, {100, 1000}, std::nullopt},
      {"mirrored pair", {a, mirror_of_a}, {100, 100}, std::nullopt},
      {"overlap with a later screen", {a, straddling}, {1100, 100}, std::nullopt},
      {"first screen outside the overlap", {a, straddling}, {500, 100}, 0},
      {"later screen outside the overlap", {a, straddling}, {1600, 990}, 1},
      {"overlap found past a non-overlapping screen", {a, b, mirror_of_a}, {100, 100}, std::nullopt},
      {"NaN", {a, b}, {nan, 100}, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Screen* found = screen_at(row.screens, row.point);
    if (row.expected) {
      // Compares addresses, so the result must point into this row's vector, not at a copy.
      EXPECT_EQ(found, &row.screens[*row.expected]);
    } else {
      EXPECT_EQ(found, nullptr);
    }
  }
}

TEST(ScreenWithId, FindsTheFirstScreenCarryingTheId) {
  // Id 1 appears twice. The first entry wins even though the later one has other bounds.
  const Screen second_a{1, b.bounds};
  const std::vector<Screen> screens{a, b, second_a};
  EXPECT_EQ(screen_with_id(screens, 1), &screens[0]);
  EXPECT_EQ(screen_with_id(screens, 2), &screens[1]);
  EXPECT_EQ(screen_with_id(screens, 3), nullptr);
  EXPECT_EQ(screen_with_id({}, 1), nullptr);
}

TEST(EdgeMidpoint, HalvesTheEdge) {
  struct Row {
    const char* name;
    Screen screen;
    Edge edge;
    Point expected;
  };
  // With odd sizes the halves are not whole: 1081 * 0.5 = 540.5 and 1001 * 0.5 = 500.5. For
  // negative, the bottom is -200 + 1080 = 880 and the centre is -1920 + 960 = -960.
  const Screen odd{3, {0, 0, 1001, 1081}};
  const Screen negative{4, {-1920, -200, 1920, 1080}};
  const Row rows[] = {
      {"A left", a, Edge::Left, {0, 491}},
      {"A bottom", a, Edge::Bottom, {756, 982}},
      {"A right", a, Edge::Right, {1512, 491}},
      {"B right", b, Edge::Right, {3432, 540}},
      {"odd height", odd, Edge::Left, {0, 540.5}},
      {"odd width", odd, Edge::Bottom, {500.5, 1081}},
      {"negative origin", negative, Edge::Bottom, {-960, 880}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Point m = edge_midpoint(row.screen, row.edge);
    EXPECT_EQ(m.x, row.expected.x);
    EXPECT_EQ(m.y, row.expected.y);
  }
}

TEST(EdgeMidpointShared, NeedsExactContactAcrossTheMidpoint) {
  struct Row {
    const char* name;
    std::vector<Screen> screens;
    Screen screen;
    Edge edge;
    bool expected;
  };
  auto b_at = [](double x, double y) { return Screen{2, {x, y, 1920, 1080}}; };
  const Screen below_a{3, {0, 982, 1512, 982}};
  const Screen left_of_a{3, {-1920, 0, 1920, 1080}};
  // a's right midpoint is (1512, 491). b_at(1512, 491) covers y [491, 1571) and so includes it.
  // b_at(1512, -589) covers y [-589, 491) and excludes it. Gaps and overlaps of half a point fail
  // because contact must be exact. A display below from x = -756 ends at 756, a's bottom midpoint
  // column, which is excluded.
  const Row rows[] = {
      {"A right, B beside it", {a, b}, a, Edge::Right, true},
      {"B right, nothing beyond", {a, b}, b, Edge::Right, false},
      {"B left, A beside it", {a, b}, b, Edge::Left, true},
      {"A left, nothing beyond", {a, b}, a, Edge::Left, false},
      {"A bottom, nothing below", {a, b}, a, Edge::Bottom, false},
      {"B bottom, nothing below", {a, b}, b, Edge::Bottom, false},
      {"B top at the midpoint height", {a, b_at(1512, 491)}, a, Edge::Right, true},
      {"B top just below the midpoint", {a, b_at(1512, 491.5)}, a, Edge::Right, false},
      {"B bottom at the midpoint height", {a, b_at(1512, -589)}, a, Edge::Right, false},
      {"B bottom just below the midpoint", {a, b_at(1512, -588.5)}, a, Edge::Right, true},
      {"half-point gap", {a, b_at(1512.5, 0)}, a, Edge::Right, false},
      {"half-point overlap", {a, b_at(1511.5, 0)}, a, Edge::Right, false},
      {"display to the left", {left_of_a, a}, a, Edge::Left, true},
      {"display to the left, top at the midpoint height",
       {Screen{3, {-1920, 491, 1920, 1080}}, a},
       a,
       Edge::Left,
       true},
      {"display to the left, bottom at the midpoint height",
       {Screen{3, {-1920, -589, 1920, 1080}}, a},
       a,
       Edge::Left,
       false},
      {"display below", {a, below_a}, a, Edge::Bottom, true},
      {"display below starts at the midpoint column", {a, Screen{3, {756, 982, 1512, 982}}}, a, Edge::Bottom, true},
      {"display below ends at the midpoint column", {a, Screen{3, {-756, 982, 1512, 982}}}, a, Edge::Bottom, false},
      {"only the tested edge counts", {a, below_a}, a, Edge::Right, false},
      {"a screen with the same id is skipped", {a, Screen{1, b.bounds}}, a, Edge::Right, false},
      {"the screen need not be in the list", {b}, a, Edge::Right, true},
      {"empty list", {}, a, Edge::Right, false},
      {"NaN in the neighbour", {a, Screen{2, {1512, nan, 1920, 1080}}}, a, Edge::Right, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(edge_midpoint_shared(row.screens, row.screen, row.edge), row.expected);
  }
}

TEST(ScreensEqual, ComparesInOrderWithFloatingPointEquality) {
  struct Row {
    const char* name;
    std::vector<Screen> left;
    std::vector<Screen> right;
    bool expected;
  };
  const Screen negative_zero{1, {-0.0, 0, 1512, 982}};
  const Row rows[] = {
      {"same displays, same order", {a, b}, {a, b}, true},
      {"same displays, other order", {a, b}, {b, a}, false},
      {"both empty", {}, {}, true},
      {"one longer", {a}, {a, b}, false},
      {"other id", {a}, {Screen{9, a.bounds}}, false},
      {"other height", {a}, {Screen{1, {0, 0, 1512, 983}}}, false},
      {"negative zero", {a}, {negative_zero}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row is checked in both argument orders, so a one-sided comparison would fail.
    EXPECT_EQ(screens_equal(row.left, row.right), row.expected);
    EXPECT_EQ(screens_equal(row.right, row.left), row.expected);
  }
}

TEST(ScreensEqual, NaNMakesAListUnequalToItself) {
  // A NaN width compares unequal even to itself, so the very same list is unequal.
  const std::vector<Screen> screens{a, Screen{2, {1512, 0, nan, 1080}}};
  EXPECT_FALSE(screens_equal(screens, screens));
}

TEST(GeometryAllocation, ScreenAtAndEdgeMidpointSharedAllocateNothing) {
  for (int count : {2, 4, 8}) {
    SCOPED_TRACE(std::to_string(count) + " displays");
    const std::vector<Screen> screens = row_of(count);
    const double far_right = 1920.0 * count;
    // For the points: (100, 100) is on screen 1 and (far_right - 1, 500) is on the last screen.
    // far_right is past the excluded right edge. (1920, 0) lies on screen 2's inclusive left edge,
    // and NaN lies nowhere, so 3 points are found.
    const std::array<Point, 5> points{{{100, 100}, {far_right - 1, 500}, {far_right, 500}, {1920, 0}, {nan, 0}}};
    std::size_t found = 0;
    std::size_t shared = 0;

    // Created after the vector, the points and the trace text are built, so only the lookups below
    // are measured.
    test_support::AllocationCounter counter;
    for (Point point : points) {
      found += screen_at(screens, point) != nullptr ? 1 : 0;
    }
    for (const Screen& screen : screens) {
      for (Edge edge : {Edge::Left, Edge::Bottom, Edge::Right}) {
        shared += edge_midpoint_shared(screens, screen, edge) ? 1 : 0;
      }
    }
    const std::size_t allocations = counter.count();

    EXPECT_EQ(allocations, 0u);
    // Keeps the calls honest: every inner edge of the row is shared from both sides.
    EXPECT_EQ(found, 3u);
    EXPECT_EQ(shared, 2u * static_cast<std::size_t>(count - 1));
  }
}

}  // namespace
}  // namespace gorvath_kelvo::layout
