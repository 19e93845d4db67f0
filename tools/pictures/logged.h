#pragma once

// The menus a log of the simulated desktop recorded, read back for pictures of them.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "platform/sim/pictures/scene.h"

namespace gorvath_kelvo::platform::sim::pictures {

/// One `menu` event, with what the log had said by then.
struct LoggedMenu {
  /// Milliseconds since the world started.
  double t = 0;
  /// The items. A log does not record a custom view's frames: a view is laid out as the
  /// program lays out its header (the `HeaderView` defaults).
  std::vector<MenuRow> menu;
  /// Whether a `button` event came before, and what the last one showed: the number of the
  /// image made from PNG data (none: no image) and the title.
  bool button = false;
  std::optional<int> png;
  std::optional<std::string> title;
  /// The display the Dock was last logged arriving on (none: it was not logged moving).
  std::optional<DisplayId> dock;
  /// Where the pointer was last logged.
  std::optional<Point> pointer;
  /// Whether the last `tap` event enabled a tap.
  bool tap_enabled = false;
  /// The `choose` event that followed this menu, if it did: the title and whether it was
  /// chosen.
  std::optional<std::string> chosen;
  bool chosen_ok = false;
};

/// The largest log that is read back.
inline constexpr std::size_t kLargestLog = std::size_t{64} << 20;

/// The menus of a log file (JSON lines), in order. The log is read as the simulated desktop
/// reads a scenario (regular_file.h): a regular file of at most `kLargestLog` bytes, or the
/// message says why not; the message also names the first line that is not a JSON object
/// with an "event".
Result<std::vector<LoggedMenu>> read_logged_menus(const std::string& path);

}  // namespace gorvath_kelvo::platform::sim::pictures
