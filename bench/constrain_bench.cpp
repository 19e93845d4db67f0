#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "lock/constrain.h"

namespace gorvath_kelvo::lock {
namespace {

using layout::DisplayId;
using layout::Edge;
using layout::Point;
using layout::Screen;

/// `count` displays of 1920 × 1080 side by side, ids 1 to `count`; the Dock is held on 1.
std::vector<Screen> row_of(int count) {
  std::vector<Screen> screens;
  for (int i = 0; i < count; ++i) {
    screens.push_back({static_cast<DisplayId>(i + 1), {1920.0 * i, 0, 1920, 1080}});
  }
  return screens;
}

constexpr DisplayId locked = 1;

enum Kind : std::size_t { OnLocked, ForeignBand, FreeMargin, NoDisplay, kinds };

/// One location of each kind, on the last display of the row where there is a choice, so
/// that every pass walks the whole list.
std::array<Point, kinds> locations(int count) {
  const double last = 1920.0 * (count - 1);
  std::array<Point, kinds> points;
  points[OnLocked] = {800, 1079};
  points[ForeignBand] = {last + 960, 1079};
  points[FreeMargin] = {last + 4, 1079};
  points[NoDisplay] = {-50, -50};
  return points;
}

// One event after another, cycling through the four kinds of location, each answered by
// `answer`.
template <class Answer>
void mix(benchmark::State& state, const std::array<Point, kinds>& points, const Answer& answer) {
  std::size_t next = 0;
  for (auto _ : state) {
    Point location = points[next];
    next = (next + 1) % kinds;
    benchmark::DoNotOptimize(location);
    std::optional<Point> result = answer(location);
    benchmark::DoNotOptimize(result);
  }
}

// One kind of location only (range(1)), answered by `answer`.
template <class Answer>
void one_kind(benchmark::State& state, const std::array<Point, kinds>& points, const Answer& answer) {
  const auto kind = static_cast<std::size_t>(state.range(1));
  static constexpr const char* names[kinds] = {"on locked display", "foreign band", "free margin", "off all displays"};
  state.SetLabel(names[kind]);
  const Point location = points[kind];
  for (auto _ : state) {
    Point point = location;
    benchmark::DoNotOptimize(point);
    std::optional<Point> result = answer(point);
    benchmark::DoNotOptimize(result);
  }
}

// The rule itself on range(0) displays.
void BM_ConstrainedMix(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::vector<Screen> screens = row_of(count);
  mix(state, locations(count), [&](Point p) { return constrained(screens, locked, Edge::Bottom, p); });
}

void BM_ConstrainedKind(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::vector<Screen> screens = row_of(count);
  one_kind(state, locations(count), [&](Point p) { return constrained(screens, locked, Edge::Bottom, p); });
}

BENCHMARK(BM_ConstrainedMix)->Arg(2)->Arg(4)->Arg(8);
BENCHMARK(BM_ConstrainedKind)->ArgsProduct({{2, 4, 8}, {OnLocked, ForeignBand, FreeMargin, NoDisplay}});

}  // namespace
}  // namespace gorvath_kelvo::lock
