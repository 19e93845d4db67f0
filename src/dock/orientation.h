#pragma once

// The Dock's orientation: the edge it sits at, from its preferences.

#include <string_view>

#include "base/result.h"
#include "layout/screen.h"

namespace gorvath_kelvo::dock {

/// The messages of the Dock's orientation.
inline constexpr std::string_view kInvalidOrientation = "invalid Dock orientation preference";
inline constexpr std::string_view kUnknownOrientation = "unknown Dock orientation: {}";

/// The Dock's edge from its "orientation" preference: absent → Bottom; "left", "bottom",
/// "right" (exact, case-sensitive); any other text → `kUnknownOrientation` with the text; a
/// value that is not a string → `kInvalidOrientation`.
Result<layout::Edge> orientation();

}  // namespace gorvath_kelvo::dock
