#pragma once

// What must hold for the Dock to be moved between displays at all.

#include <cstddef>
#include <vector>

namespace gorvath_kelvo::layout {

/// What must hold for the Dock to be moved between displays at all.
struct Baseline {
  /// Some active display belongs to a mirror set.
  bool mirrored = false;
  /// The number of active displays.
  std::size_t displays = 0;
  /// "Displays have separate Spaces" is on.
  bool separate_spaces = false;
};

/// A condition of the baseline that does not hold.
enum class Unmet {
  Mirroring,          ///< a display is mirrored
  OneDisplay,         ///< fewer than two displays
  SeparateSpacesOff,  ///< separate Spaces are off
};

/// The conditions of `baseline` that do not hold, in the order every face reports them:
/// mirroring, fewer than two displays, separate Spaces off. Empty when the Dock can move.
std::vector<Unmet> unmet_conditions(const Baseline& baseline);

}  // namespace gorvath_kelvo::layout
