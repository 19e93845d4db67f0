#pragma once

// Pointer constraint: where a pointer movement must go instead while the Dock is held.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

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

/// `constrained` for one hold, built once from its screens, locked display and edge, and
/// answered from an index over the coordinate along the edge (x for a bottom edge, y for a
/// left or right one). The displays under a location and under its probe just past the edge
/// both span the location's coordinate along the edge, so an answer looks only at those:
/// its cost grows with their number (and the logarithm of the number of displays), not with
/// the whole list.
///
/// A plain value that keeps no reference to `screens`. Building it allocates; `apply`
/// allocates nothing and makes no system call.
class Constraint {
 public:
  /// Gives none for every location (no screens).
  Constraint();
  Constraint(std::span<const layout::Screen> screens, layout::DisplayId locked, layout::Edge edge);

  /// Exactly what `constrained(screens, locked, edge, location)` gives, bit for bit, for the
  /// arguments this was built from.
  std::optional<layout::Point> apply(layout::Point location) const;

 private:
  /// One display spanning a stretch of the edge, with what `constrained` asks of it there.
  /// A cache line each: an entry is read whole, and its place is its index shifted.
  struct alignas(64) Entry {
    /// The display's own extent across the edge: from `across_low` inclusive to
    /// `across_high` exclusive, the ends `layout::contains` compares with.
    double across_low = 0;
    double across_high = 0;
    /// From the bounds of the first screen carrying the display's id: the free margins'
    /// inner ends along the edge (lower inclusive, upper exclusive), the band's inner line
    /// across it, and where a location goes instead. The band line is NaN, which leaves
    /// every location outside the band, where a location on the display gives none whatever
    /// its place: on the locked display, or with a single display under its probe in this
    /// stretch.
    double margin_low = 0;
    double margin_high = 0;
    double band_line = 0;
    double replacement = 0;
  };

  /// True for a bottom edge, where x runs along it; false for left and right.
  bool along_x_ = true;
  /// True for a left edge, whose band lies at the low end of x.
  bool band_low_ = false;
  /// Ascending: the stretch numbered i runs from breakpoint i - 1 inclusive to breakpoint i
  /// exclusive (stretch 0 from minus infinity). Padded with infinities to 2^k - 1 values,
  /// so that the search halves exactly; the stretches from the last real breakpoint on hold
  /// no screen.
  std::vector<double> breakpoints_;
  /// 2^(k - 1), the search's first step; 0 when there are no breakpoints.
  std::size_t first_step_ = 0;
  /// Stretch i's entries: from `entries_[first_entry_[i]]` up to `entries_[first_entry_[i + 1]]`.
  std::vector<std::size_t> first_entry_;
  std::vector<Entry> entries_;
};

}  // namespace gorvath_kelvo::lock
