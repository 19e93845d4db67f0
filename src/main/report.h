#pragma once

#include <vector>

#include "base/result.h"
#include "layout/baseline.h"
#include "layout/screen.h"

namespace gorvath_kelvo::command_line {

/// What the status report gathered, handed on to the move and lock commands.
struct ReportFacts {
  /// The active displays in the system's order.
  std::vector<layout::Screen> screens;
  layout::Edge edge = layout::Edge::Bottom;
  /// Mirroring, the number of displays and separate Spaces, as the report found them.
  layout::Baseline baseline;
};

/// Prints the status report to standard output, line by line: the Dock's edge, separate
/// Spaces and Accessibility; one line per display; the unmet baseline conditions; the
/// observed Dock. Fails before printing anything with "display query failed: {code}", the
/// orientation's message or "main thread required" (the application framework, which
/// answers the separate-Spaces question, is for the main thread only); afterwards only when
/// standard output cannot be written.
Result<ReportFacts> report();

/// The line printed for one display.
std::string display_line(const layout::Screen& screen, bool builtin, std::optional<double> scale, bool mirrored,
                         bool midpoint_shared);

}  // namespace gorvath_kelvo::command_line
