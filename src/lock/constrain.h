#pragma once

// Pointer constraint: where a pointer movement must go instead while the Dock is held.

#include <optional>
#include <span>

#include "layout/screen.h"

namespace gorvath_kelvo::lock {

/// Where a pointer-movement event must go instead while the Dock is held on `locked`, or
/// none when the event may pass unchanged.
///
/// A location on another display, inside the 2-point band along that display's `edge`, more
/// than 8 points from either end of the edge (lower end inclusive, upper end exclusive), and
/// with no display continuing past the edge at that height or column, is pulled back to 3
/// points inside the edge line; the coordinate along the edge is kept. Everything else gives
/// none: the locked display, no display, overlapping displays (`screen_at` finds none), and a
/// NaN coordinate. The display's bounds are those of the first screen carrying its id.
///
/// Pure: no allocation, no system call, at most three passes over `screens`.
std::optional<layout::Point> constrained(std::span<const layout::Screen> screens, layout::DisplayId locked,
                                         layout::Edge edge, layout::Point location);

}  // namespace gorvath_kelvo::lock
