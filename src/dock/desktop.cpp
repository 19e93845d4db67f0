/*
 * Reads the desktop in a fixed order: the display ids and their bounds, the Dock's orientation,
 * then, only on the main thread, separate Spaces and one mirrored flag per screen. Each step's
 * failure returns a `DesktopFailure` of its kind before any later step runs. The mirrored flags
 * are appended in screen order, so index i describes screens[i].
 */
#include "dock/desktop.h"

#include <algorithm>
#include <utility>

#include "dock/orientation.h"
#include "layout/active_displays.h"
#include "platform/appkit.h"
#include "platform/posix.h"
#include "text/render.h"

namespace gorvath_kelvo::dock {

std::string DesktopFailure::message_for(std::string_view query_failed) const {
  // For example, the pattern "display query failed: {}" with code 7 gives "display query failed:
  // 7".
  if (kind == Kind::DisplayQuery) return text::fill(query_failed, {std::to_string(code)});
  return message;
}

bool Desktop::any_mirrored() const { return std::find(mirrored.begin(), mirrored.end(), true) != mirrored.end(); }

// The braces fill the baseline in the order: any mirrored, display count, separate Spaces.
layout::Baseline Desktop::baseline() const { return {any_mirrored(), screens.size(), separate_spaces}; }

std::expected<Desktop, DesktopFailure> read_desktop() {
  using Kind = DesktopFailure::Kind;
  auto ids = layout::active_display_ids();
  // Only the error code is kept; the message stays empty, and `message_for` words it later.
  if (!ids) return std::unexpected(DesktopFailure{Kind::DisplayQuery, ids.error(), {}});
  Desktop desktop;
  desktop.screens = layout::screens_from_ids(*ids);
  auto edge = orientation();
  if (!edge) return std::unexpected(DesktopFailure{Kind::Orientation, 0, std::move(edge.error())});
  desktop.edge = *edge;
  // The application framework may only be asked from the main thread.
  if (!platform::is_main_thread()) {
    return std::unexpected(DesktopFailure{Kind::NotMainThread, 0, std::string(kMainThreadRequired)});
  }
  // The application object exists before anything asks the framework a question.
  platform::shared_application();
  desktop.separate_spaces = platform::screens_have_separate_spaces();
  desktop.mirrored.reserve(desktop.screens.size());
  for (const layout::Screen& screen : desktop.screens) desktop.mirrored.push_back(layout::is_mirrored(screen.id));
  return desktop;
}

}  // namespace gorvath_kelvo::dock
