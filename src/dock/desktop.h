#pragma once

// The desktop as the system reports it now: the active displays, the Dock's edge and the
// settings a move depends on, read once.

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "layout/baseline.h"
#include "layout/screen.h"
#include "platform/types.h"

namespace gorvath_kelvo::dock {

/// The message when the application framework is asked from another thread than the main
/// thread.
inline constexpr std::string_view kMainThreadRequired = "main thread required";

/// What decides whether and where the Dock can be moved, read from the system at one
/// moment: the one reading of the desktop that the report, the commands and the menu share.
struct Desktop {
  /// The active displays, in the system's order.
  std::vector<layout::Screen> screens;
  /// For each of `screens`, in the same order: whether it is part of a mirror set.
  std::vector<bool> mirrored;
  /// The Dock's edge, from its preferences.
  layout::Edge edge = layout::Edge::Bottom;
  /// "Displays have separate Spaces", as the application framework reports it.
  bool separate_spaces = false;

  /// Whether any display is mirrored.
  bool any_mirrored() const;
  /// Mirroring, the number of displays and separate Spaces.
  layout::Baseline baseline() const;
};

/// Why the desktop could not be read. Each face words a failed display query its own way.
struct DesktopFailure {
  enum class Kind {
    DisplayQuery,   ///< the active display list answered `code`
    Orientation,    ///< the Dock's orientation failed with `message`
    NotMainThread,  ///< called off the main thread; `message` is `kMainThreadRequired`
  };
  Kind kind = Kind::DisplayQuery;
  platform::CGError code = 0;
  std::string message;

  /// The failure as a face says it: `query_failed` (a pattern with one "{}") filled with the
  /// display list's error code for a failed query; the message otherwise.
  std::string message_for(std::string_view query_failed) const;

  friend bool operator==(const DesktopFailure&, const DesktopFailure&) = default;
};

/// Reads the desktop: the active display ids and their bounds in the system's order, the
/// Dock's orientation, then (on the main thread only, with the shared application object
/// made first) separate Spaces, and whether each display is mirrored. Fails, in that order,
/// with the display list's error, the orientation's message or `kMainThreadRequired`;
/// nothing of the application framework is asked before the main-thread test. Never fails
/// because of an individual display.
std::expected<Desktop, DesktopFailure> read_desktop();

}  // namespace gorvath_kelvo::dock
