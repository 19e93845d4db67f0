#pragma once

// The status report: the displays, the Dock's edge and the display the Dock is seen on.

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "dock/desktop.h"
#include "layout/screen.h"

namespace gorvath_kelvo::cli {

/// A failed display query, with the system's error code.
inline constexpr std::string_view kQueryFailed = "display query failed: {}";

/// Reads the desktop (`dock::read_desktop`) and prints the status report to standard output,
/// line by line: the Dock's edge, separate Spaces and Accessibility; one line per display in
/// the system's order; the unmet baseline conditions; the observed Dock. Gives the desktop it
/// read, for the commands. Fails before printing anything with "display query failed:
/// {code}", the orientation's message or `dock::kMainThreadRequired`; afterwards only when
/// standard output cannot be written.
Result<dock::Desktop> report();

/// The line printed for one display.
std::string display_line(const layout::Screen& screen, bool builtin, std::optional<double> scale, bool mirrored,
                         bool midpoint_shared);

}  // namespace gorvath_kelvo::cli
