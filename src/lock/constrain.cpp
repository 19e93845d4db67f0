#include "lock/constrain.h"

#include <algorithm>
#include <cstddef>
#include <limits>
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

Constraint::Constraint() : Constraint({}, 0, Edge::Bottom) {}

// The index is built from the bounds on its own, apart from `guard_of`, so that the tests
// comparing the two compare two derivations of the rule rather than one.
Constraint::Constraint(std::span<const Screen> screens, layout::DisplayId locked, Edge edge)
    : along_x_(edge == Edge::Bottom), band_low_(edge == Edge::Left) {
  // Each screen's extents along and across the edge, the high ends summed as
  // `layout::contains` sums them, so that comparing with them is comparing as it does.
  struct Extent {
    double along_low, along_high, across_low, across_high;
  };
  // What guarding the edge asks of a location on the screen, from the bounds of the first
  // screen with its id, and where its probe lies across the edge.
  struct Terms {
    double margin_low, margin_high, band_line, replacement, probe;
  };
  std::vector<Extent> extents;
  std::vector<Terms> terms;
  extents.reserve(screens.size());
  terms.reserve(screens.size());
  for (const Screen& screen : screens) {
    const Rect& r = screen.bounds;
    const double right = r.x + r.width;
    const double bottom = r.y + r.height;
    extents.push_back(along_x_ ? Extent{r.x, right, r.y, bottom} : Extent{r.y, bottom, r.x, right});

    const Rect& f = layout::screen_with_id(screens, screen.id)->bounds;
    const double first_left = f.x;
    const double first_right = f.x + f.width;
    const double first_top = f.y;
    const double first_bottom = f.y + f.height;
    switch (edge) {
      case Edge::Left:
        terms.push_back({first_top + end_margin, first_bottom - end_margin, first_left + band, first_left + inset,
                         first_left - probe_offset});
        break;
      case Edge::Bottom:
        terms.push_back({first_left + end_margin, first_right - end_margin, first_bottom - band, first_bottom - inset,
                         first_bottom});
        break;
      case Edge::Right:
        terms.push_back(
            {first_top + end_margin, first_bottom - end_margin, first_right - band, first_right - inset, first_right});
        break;
    }
  }

  // The ends along the edge of every screen that spans some of it (a NaN end or an empty
  // extent spans nothing), in order, each once.
  std::vector<double> ends;
  for (const Extent& e : extents) {
    if (e.along_low < e.along_high) {
      ends.push_back(e.along_low);
      ends.push_back(e.along_high);
    }
  }
  std::sort(ends.begin(), ends.end());
  ends.erase(std::unique(ends.begin(), ends.end()), ends.end());

  // The screens a location in each stretch may lie on: those spanning the stretch with a
  // nonempty extent across. Stretch j runs from end j - 1 to end j; the first and the
  // last, beyond the ends, hold none.
  const std::size_t stretches = ends.size() + 1;
  std::vector<std::vector<std::size_t>> members(stretches);
  for (std::size_t j = 1; j + 1 < stretches; ++j) {
    for (std::size_t i = 0; i < extents.size(); ++i) {
      const Extent& e = extents[i];
      if (e.along_low <= ends[j - 1] && ends[j] <= e.along_high && e.across_low < e.across_high) {
        members[j].push_back(i);
      }
    }
  }
  // Whether a location found on screen `i` alone, in a stretch of `members`, may be moved: it
  // is not on the locked display, and its probe, which keeps the location's coordinate along
  // the edge and so lies in the same stretch, is not on a single display.
  const auto rewrites = [&](std::size_t i, const std::vector<std::size_t>& among) {
    if (screens[i].id == locked) return false;
    const double probe = terms[i].probe;
    const auto under_probe = std::count_if(among.begin(), among.end(), [&](std::size_t m) {
      return probe >= extents[m].across_low && probe < extents[m].across_high;
    });
    return under_probe != 1;
  };
  // A stretch where no location can be moved answers none whatever its screens: it keeps
  // none, so that it costs nothing and merges with its neighbours.
  for (std::vector<std::size_t>& among : members) {
    if (std::ranges::none_of(among, [&](std::size_t i) { return rewrites(i, among); })) among.clear();
  }

  // Neighbouring stretches with the same screens are one.
  first_entry_.push_back(0);
  const auto add_entries = [&](const std::vector<std::size_t>& among) {
    for (std::size_t i : among) {
      const Extent& e = extents[i];
      const Terms& t = terms[i];
      const double band_line = rewrites(i, among) ? t.band_line : std::numeric_limits<double>::quiet_NaN();
      entries_.push_back({e.across_low, e.across_high, t.margin_low, t.margin_high, band_line, t.replacement});
    }
    first_entry_.push_back(entries_.size());
  };
  add_entries(members[0]);
  for (std::size_t j = 0; j < ends.size(); ++j) {
    if (members[j + 1] == members[j]) continue;
    breakpoints_.push_back(ends[j]);
    add_entries(members[j + 1]);
  }
  // The padding's stretches, like the last real one, hold no screen.
  std::size_t padded = 0;
  while (padded < breakpoints_.size()) padded = 2 * padded + 1;
  first_step_ = (padded + 1) / 2;
  breakpoints_.resize(padded, std::numeric_limits<double>::infinity());
  first_entry_.resize(padded + 2, entries_.size());
}

std::optional<Point> Constraint::apply(Point location) const {
  const double along = along_x_ ? location.x : location.y;
  const double across = along_x_ ? location.y : location.x;
  // The stretch is the number of breakpoints at or below `along`, found a halving step at a
  // time; a NaN is above none and so falls in stretch 0, which holds no screen.
  const double* const breakpoints = breakpoints_.data();
  std::size_t stretch = 0;
  for (std::size_t step = first_step_; step != 0; step /= 2) {
    if (breakpoints[stretch + step - 1] <= along) stretch += step;
  }
  const Entry* const end = entries_.data() + first_entry_[stretch + 1];
  const Entry* under = nullptr;
  for (const Entry* entry = entries_.data() + first_entry_[stretch]; entry != end; ++entry) {
    if (!(across >= entry->across_low && across < entry->across_high)) continue;
    // Covered twice: where displays overlap, which belongs to none.
    if (under != nullptr) return std::nullopt;
    under = entry;
  }
  if (under == nullptr) return std::nullopt;
  const bool in_band = band_low_ ? across < under->band_line : across >= under->band_line;
  if (!in_band || !(under->margin_low <= along && along < under->margin_high)) return std::nullopt;
  return along_x_ ? Point{along, under->replacement} : Point{under->replacement, along};
}

}  // namespace gorvath_kelvo::lock
