#include "lock/constrain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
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

// The rule and the hold's index built from the same arguments both give the row's answer.
void check(const std::vector<Screen>& screens, const Row& row) {
  SCOPED_TRACE(row.name);
  const std::optional<Point> result = constrained(screens, row.locked, row.edge, row.location);
  EXPECT_EQ(result, row.expected) << "rule: got " << show(result) << ", want " << show(row.expected);
  const std::optional<Point> indexed = Constraint(screens, row.locked, row.edge).apply(row.location);
  EXPECT_EQ(indexed, row.expected) << "index: got " << show(indexed) << ", want " << show(row.expected);
}

TEST(Constrained, GuardsTheMiddleOfForeignDockEdges) {
  const std::vector<Screen> screens{a, b};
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
    const std::array<Point, 6> locations{{
        {500, 1079},         // the locked display
        {last + 960, 1079},  // bottom band of the last display
        {last + 4, 1079},    // its left end margin
        {last + 1919, 540},  // its right band
        {-50, -50},          // no display
        {nan, 1079},
    }};
    constexpr std::array edges{Edge::Left, Edge::Bottom, Edge::Right};
    // The hold builds its index before the tap exists; only the answers are counted.
    const std::array indexes{Constraint(screens, 1, Edge::Left), Constraint(screens, 1, Edge::Bottom),
                             Constraint(screens, 1, Edge::Right)};
    std::size_t replaced = 0;
    std::size_t replaced_by_index = 0;

    test_support::AllocationCounter counter;
    for (std::size_t e = 0; e < edges.size(); ++e) {
      for (Point location : locations) {
        replaced += constrained(screens, 1, edges[e], location) ? 1 : 0;
        replaced_by_index += indexes[e].apply(location) ? 1 : 0;
      }
    }
    const std::size_t allocations = counter.count();

    EXPECT_EQ(allocations, 0u);
    // The bottom band and the outer right band of the last display.
    EXPECT_EQ(replaced, 2u);
    EXPECT_EQ(replaced_by_index, 2u);
  }
}

// Random desktops built to meet the rule's corners often: touching, gapped, overlapping and
// mirrored displays, shared ids, empty and negative sizes, NaN and infinite bounds, sums
// that overflow. Drawn from a fixed seed, so that a failure shows again.
class Desktops {
 public:
  explicit Desktops(std::uint64_t seed) : random_(seed) {}

  std::vector<Screen> screens() {
    std::vector<Screen> list;
    const int count = pick({0, 1, 2, 2, 3, 3, 4, 4, 5, 6, 8});
    for (int i = 0; i < count; ++i) {
      Screen screen{static_cast<DisplayId>(below(4) + 1), {coordinate(), coordinate(), size(), size()}};
      if (!list.empty()) {
        const layout::Rect& other = list[below(list.size())].bounds;
        switch (below(8)) {
          case 0:  // the same bounds: a mirror
            screen.bounds = other;
            break;
          case 1:  // touching on the right, level or not
            screen.bounds.x = other.x + other.width;
            if (chance(2)) screen.bounds.y = other.y;
            break;
          case 2:  // touching on the left
            screen.bounds.x = other.x - screen.bounds.width;
            if (chance(2)) screen.bounds.y = other.y;
            break;
          case 3:  // touching below, flush or not
            screen.bounds.y = other.y + other.height;
            if (chance(2)) screen.bounds.x = other.x;
            break;
          case 4:  // touching above
            screen.bounds.y = other.y - screen.bounds.height;
            if (chance(2)) screen.bounds.x = other.x;
            break;
          case 5:  // a small gap on the right or below
            if (chance(2)) {
              screen.bounds.x = other.x + other.width + pick({0.5, 1.0, 2.0, 3.0, 8.0});
            } else {
              screen.bounds.y = other.y + other.height + pick({0.5, 1.0, 2.0, 3.0, 8.0});
            }
            break;
          case 6:  // overlapping part of it
            screen.bounds.x = other.x + pick({0.0, 1.0, 8.0, 100.0});
            screen.bounds.y = other.y + pick({0.0, 1.0, 8.0, 100.0});
            break;
          default:  // anywhere
            break;
        }
      }
      if (chance(25)) special(screen.bounds);
      list.push_back(screen);
    }
    return list;
  }

  DisplayId locked() { return static_cast<DisplayId>(below(6)); }

  /// A location near the corners of the rule for one of the screens (or anywhere, or
  /// NaN): its edge lines, its band's inner line, its free margins' ends, the probe's and
  /// the replacement's lines, each maybe a hair to either side. Half of them lie near the
  /// screen's `edge`, where the rule looks further.
  Point location(const std::vector<Screen>& screens, Edge edge) {
    if (screens.empty() || chance(10)) return {coordinate(), coordinate()};
    const layout::Rect& r = screens[below(screens.size())].bounds;
    Point point{near(r.x, r.x + r.width), near(r.y, r.y + r.height)};
    if (chance(2)) {
      switch (edge) {
        case Edge::Left: point.x = hair(r.x + pick({0.0, 0.5, 1.0, 1.5, 2.0, 3.0})); break;
        case Edge::Bottom: point.y = hair(r.y + r.height - pick({0.0, 0.5, 1.0, 1.5, 2.0, 3.0})); break;
        case Edge::Right: point.x = hair(r.x + r.width - pick({0.0, 0.5, 1.0, 1.5, 2.0, 3.0})); break;
      }
    }
    if (chance(30)) return chance(2) ? Point{nan, point.y} : Point{point.x, nan};
    return point;
  }

 private:
  std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }
  bool chance(std::size_t one_in) { return below(one_in) == 0; }
  template <class T, std::size_t N>
  T pick(const T (&values)[N]) {
    return values[below(N)];
  }

  double coordinate() {
    if (chance(3)) return pick({0.0, -0.0, 8.0, 100.0, 982.0, 1080.0, 1512.0, -1080.0, -1920.0, 3432.0});
    return static_cast<double>(std::uniform_int_distribution<int>(-3000, 5000)(random_)) / pick({1.0, 1.0, 4.0});
  }

  double size() {
    if (chance(3)) return pick({0.0, -16.0, 16.0, 17.0, 18.0, 20.0, 100.0, 982.0, 1080.0, 1920.0});
    return static_cast<double>(std::uniform_int_distribution<int>(1, 3000)(random_));
  }

  // One field of the bounds becomes NaN, an infinity, or a magnitude whose sums overflow.
  void special(layout::Rect& r) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double value = pick({nan, inf, -inf, std::numeric_limits<double>::max(), -0.0});
    switch (below(4)) {
      case 0: r.x = value; break;
      case 1: r.y = value; break;
      case 2: r.width = value; break;
      default: r.height = value; break;
    }
  }

  // A coordinate at or beside one of the lines the rule draws from an extent [low, high).
  double near(double low, double high) {
    double value;
    switch (below(4)) {
      case 0: value = low + pick({0.0, -1.0, 1.0, 2.0, 3.0, 8.0}); break;
      case 1: value = high - pick({0.0, 1.0, 2.0, 3.0, 8.0, -1.0}); break;
      case 2: value = low + (high - low) * 0.5; break;
      default: value = low + static_cast<double>(below(2000)) - 100; break;
    }
    return hair(value);
  }

  // The value, or the next double to either side of it.
  double hair(double value) {
    switch (below(4)) {
      case 0: return std::nextafter(value, -std::numeric_limits<double>::infinity());
      case 1: return std::nextafter(value, std::numeric_limits<double>::infinity());
      default: return value;
    }
  }

  std::mt19937_64 random_;
};

std::string describe(const std::vector<Screen>& screens, DisplayId locked, Edge edge, Point location) {
  std::ostringstream out;
  out.precision(17);
  out << layout::edge_name(edge) << " edge, locked " << locked << ", location (" << location.x << ", " << location.y
      << "), screens";
  for (const Screen& s : screens) {
    out << " {" << s.id << ": " << s.bounds.x << ", " << s.bounds.y << ", " << s.bounds.width << ", " << s.bounds.height
        << "}";
  }
  return out.str();
}

bool same_bits(const std::optional<Point>& a, const std::optional<Point>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (std::bit_cast<std::uint64_t>(a->x) == std::bit_cast<std::uint64_t>(b->x) &&
                std::bit_cast<std::uint64_t>(a->y) == std::bit_cast<std::uint64_t>(b->y));
}

TEST(Constraint, GivesTheRulesAnswerBitForBitOnRandomDesktops) {
  Desktops desktops(20241217);
  // How often the draws reached the rule's later steps, so that agreeing is not agreeing on
  // "none" alone.
  std::size_t moved = 0;
  std::size_t kept_by_probe = 0;
  std::size_t overlapped = 0;
  std::size_t compared = 0;
  for (int arrangement = 0; arrangement < 4000; ++arrangement) {
    const std::vector<Screen> screens = desktops.screens();
    for (Edge edge : {Edge::Left, Edge::Bottom, Edge::Right}) {
      const DisplayId locked = desktops.locked();
      const Constraint constraint(screens, locked, edge);
      for (int i = 0; i < 60; ++i) {
        const Point location = desktops.location(screens, edge);
        const std::optional<Point> rule = constrained(screens, locked, edge, location);
        const std::optional<Point> index = constraint.apply(location);
        ++compared;
        if (!same_bits(rule, index)) {
          ADD_FAILURE() << describe(screens, locked, edge, location) << ": rule " << show(rule) << ", index "
                        << show(index);
          return;  // one case says enough
        }
        if (rule) {
          ++moved;
          continue;
        }
        const Screen* under = layout::screen_at(screens, location);
        if (under == nullptr) {
          const auto covering = std::count_if(screens.begin(), screens.end(),
                                              [&](const Screen& s) { return layout::contains(s, location); });
          overlapped += covering > 1 ? 1 : 0;
        } else if (under->id != locked) {
          // Some display continues past the edge at this place: the same location on a
          // desktop without the others would be moved.
          const std::vector<Screen> alone{*layout::screen_with_id(screens, under->id)};
          if (layout::contains(alone[0], location) && constrained(alone, locked, edge, location)) ++kept_by_probe;
        }
      }
    }
  }
  EXPECT_GT(moved, compared / 50) << "of " << compared;
  EXPECT_GT(kept_by_probe, compared / 1000) << "of " << compared;
  EXPECT_GT(overlapped, compared / 100) << "of " << compared;
}

}  // namespace
}  // namespace gorvath_kelvo::lock
