#include "lock/constrain.h"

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

std::optional<Point> constrained(std::span<const Screen> screens, layout::DisplayId locked, Edge edge, Point location) {
  const Screen* under = layout::screen_at(screens, location);
  if (under == nullptr || under->id == locked) return std::nullopt;
  // The display's geometry is that of the first screen carrying its id (`under` itself
  // carries it, so there is one).
  const Screen* first = layout::screen_with_id(screens, under->id);
  const std::optional<Guard> guard = guard_of(first->bounds, edge, location);
  // A single display at the probe, just past the edge, continues the desktop there: the
  // pointer crosses onto it instead of pressing on the Dock edge.
  if (!guard || layout::screen_at(screens, guard->probe) != nullptr) return std::nullopt;
  return guard->replacement;
}

}  // namespace gorvath_kelvo::lock
