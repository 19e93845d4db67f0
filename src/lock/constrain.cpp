#include "lock/constrain.h"

#include <array>
#include <cstddef>
#include <utility>

namespace gorvath_kelvo::lock {

namespace {

using layout::Edge;
using layout::Point;
using layout::Rect;
using layout::Screen;

/// Depth of the guarded strip along the Dock edge.
constexpr double band = 2;
/// Length left free at each end of the edge.
constexpr double end_margin = 8;
/// Distance of the replacement location from the edge line.
constexpr double inset = 3;
/// How far outside a left edge the probe point lies.
constexpr double probe_offset = 1;

/// What guarding a display's Dock edge asks of a location in its band: where to look for a
/// display continuing past the edge, and where the location goes instead.
struct Guard {
  Point probe;
  Point replacement;
};

/// The guard for `location` on a display with bounds `s`, or none when the location lies
/// outside the guarded band (or at either free end of the edge).
std::optional<Guard> guard_of(const Rect& s, Edge edge, Point location) {
  const double x = location.x;
  const double y = location.y;
  const double left = s.x;
  const double right = s.x + s.width;
  const double top = s.y;
  const double bottom = s.y + s.height;
  switch (edge) {
    case Edge::Left:
      if (!(x < left + band) || !(top + end_margin <= y && y < bottom - end_margin)) return std::nullopt;
      return Guard{{left - probe_offset, y}, {left + inset, y}};
    case Edge::Bottom:
      if (!(y >= bottom - band) || !(left + end_margin <= x && x < right - end_margin)) return std::nullopt;
      return Guard{{x, bottom}, {x, bottom - inset}};
    case Edge::Right:
      if (!(x >= right - band) || !(top + end_margin <= y && y < bottom - end_margin)) return std::nullopt;
      return Guard{{right, y}, {right - inset, y}};
  }
  std::unreachable();
}

}  // namespace

namespace {

/// The extent of a rectangle along the Dock edge (x for the bottom edge, y for the side
/// edges) and across it.
template <bool kBottom>
struct Axes {
  static double along(Point p) { return kBottom ? p.x : p.y; }
  static double across(Point p) { return kBottom ? p.y : p.x; }
  static double from_along(const Rect& r) { return kBottom ? r.x : r.y; }
  static double size_along(const Rect& r) { return kBottom ? r.width : r.height; }
  static double from_across(const Rect& r) { return kBottom ? r.y : r.x; }
  static double size_across(const Rect& r) { return kBottom ? r.height : r.width; }
};

template <bool kBottom>
std::optional<Point> constrain_at(std::span<const Screen> screens, layout::DisplayId locked, Edge edge,
                                  Point location) {
  using A = Axes<kBottom>;
  // The probe past the edge shares the location's coordinate along the edge, so only
  // screens that span that coordinate can lie under it: the one pass that finds the screen
  // under the location (as `layout::screen_at` does) notes them.
  const double along = A::along(location);
  const double across = A::across(location);
  constexpr std::size_t kNoted = 8;
  std::array<const Screen*, kNoted> spanning;  // only the first `noted` are read
  std::size_t noted = 0;
  const Screen* under = nullptr;
  bool overlapped = false;
  for (const Screen& screen : screens) {
    const Rect& r = screen.bounds;
    // Ordered comparisons: a NaN anywhere spans nothing.
    if (!(along >= A::from_along(r) && along < A::from_along(r) + A::size_along(r))) continue;
    if (noted < kNoted) spanning[noted] = &screen;
    ++noted;
    if (!(across >= A::from_across(r) && across < A::from_across(r) + A::size_across(r))) continue;
    overlapped = overlapped || under != nullptr;
    under = &screen;
  }
  if (under == nullptr || overlapped || under->id == locked) return std::nullopt;

  // The display's geometry is that of the first screen carrying its id, which is `under`
  // itself unless an earlier screen repeats the id.
  const Screen* first = under;
  for (const Screen* other = screens.data(); other != under; ++other) {
    if (other->id == under->id) {
      first = other;
      break;
    }
  }
  const std::optional<Guard> guard = guard_of(first->bounds, edge, location);
  if (!guard) return std::nullopt;
  // A single display at the probe continues past the edge: the pointer crosses onto it
  // instead of pressing on the Dock edge. The probe lies just past the display's own edge,
  // so that display is not looked at. With more spanning screens than were noted, all are.
  const Screen* beyond = nullptr;
  const auto look = [&](const Screen& other) {
    if (&other == first || !layout::contains(other, guard->probe)) return true;
    if (beyond != nullptr) return false;
    beyond = &other;
    return true;
  };
  if (noted <= kNoted) {
    for (std::size_t i = 0; i < noted; ++i) {
      if (!look(*spanning[i])) return guard->replacement;
    }
  } else {
    for (const Screen& other : screens) {
      if (!look(other)) return guard->replacement;
    }
  }
  if (beyond != nullptr) return std::nullopt;
  return guard->replacement;
}

}  // namespace

std::optional<Point> constrained(std::span<const Screen> screens, layout::DisplayId locked, Edge edge,
                                 Point location) {
  if (edge == Edge::Bottom) return constrain_at<true>(screens, locked, edge, location);
  return constrain_at<false>(screens, locked, edge, location);
}

}  // namespace gorvath_kelvo::lock
