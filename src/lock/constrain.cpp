#include "lock/constrain.h"

#include <algorithm>
#include <utility>

namespace gorvath_kelvo::lock {

namespace {

/// Depth of the guarded strip along the Dock edge.
constexpr double band = 2;
/// Length left free at each end of the edge.
constexpr double end_margin = 8;
/// Distance of the replacement location from the edge line.
constexpr double inset = 3;
/// How far outside a left edge the probe point lies.
constexpr double probe_offset = 1;

/// The replacement, unless a display lies at the probe just past the edge: there the pointer
/// crosses onto that display instead of pressing on the Dock edge.
std::optional<layout::Point> unless_continued(std::span<const layout::Screen> screens,
                                              layout::Point probe, layout::Point replacement) {
  if (layout::screen_at(screens, probe) != nullptr) {
    return std::nullopt;
  }
  return replacement;
}

}  // namespace

std::optional<layout::Point> constrained(std::span<const layout::Screen> screens,
                                         layout::DisplayId locked, layout::Edge edge,
                                         layout::Point location) {
  using layout::Edge;

  const layout::Screen* under = layout::screen_at(screens, location);
  if (under == nullptr || under->id == locked) {
    return std::nullopt;
  }
  // With duplicate ids the first screen of that id is the display's geometry.
  const layout::Rect& s =
      std::ranges::find(screens, under->id, &layout::Screen::id)->bounds;
  const double x = location.x;
  const double y = location.y;
  const double left = s.x;
  const double right = s.x + s.width;
  const double top = s.y;
  const double bottom = s.y + s.height;

  switch (edge) {
    case Edge::Left:
      if (!(x < left + band) || !(top + end_margin <= y && y < bottom - end_margin)) {
        return std::nullopt;
      }
      return unless_continued(screens, {left - probe_offset, y}, {left + inset, y});
    case Edge::Bottom:
      if (!(y >= bottom - band) || !(left + end_margin <= x && x < right - end_margin)) {
        return std::nullopt;
      }
      return unless_continued(screens, {x, bottom}, {x, bottom - inset});
    case Edge::Right:
      if (!(x >= right - band) || !(top + end_margin <= y && y < bottom - end_margin)) {
        return std::nullopt;
      }
      return unless_continued(screens, {right, y}, {right - inset, y});
  }
  std::unreachable();
}

}  // namespace gorvath_kelvo::lock
