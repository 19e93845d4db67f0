#pragma once

// The active display list and each display's bounds, as the system reports them.

#include <optional>
#include <vector>

#include "base/result.h"
#include "layout/screen.h"
#include "platform/types.h"

namespace gorvath_kelvo::layout {

/// The ids of the active displays in the system's order, or the system's nonzero CGError
/// from either of the two list queries.
std::expected<std::vector<DisplayId>, platform::CGError> active_display_ids();

/// One Screen per id, in the same order, with the bounds the system reports now. Nothing
/// is filtered and nothing fails.
std::vector<Screen> screens_from_ids(const std::vector<DisplayId>& ids);

/// Pixels per point of the display's current mode; none without a mode or when the mode's
/// width in points is 0.
std::optional<double> display_scale(DisplayId display);

/// The computer's built-in panel.
bool is_builtin(DisplayId display);

/// Part of a mirror set.
bool is_mirrored(DisplayId display);

}  // namespace gorvath_kelvo::layout
