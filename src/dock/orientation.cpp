/*
 * Maps the Dock's orientation preference to a screen edge, with an absent value meaning bottom.
 */
#include "dock/orientation.h"

#include <string>

#include "dock/process.h"
#include "platform/core_foundation.h"
#include "platform/preferences.h"
#include "text/render.h"

namespace gorvath_kelvo::dock {

Result<layout::Edge> orientation() {
  platform::CFRef value = platform::cf_preferences_copy_app_value("orientation", kDockBundle);
  if (!value) return layout::Edge::Bottom;
  if (platform::cf_get_type_id(value.get()) != platform::cf_string_type_id()) {
    return fail(kInvalidOrientation);
  }
  // Text that cannot be read as UTF-8 falls back to empty, so it fails as unknown with nothing
  // after the colon.
  std::string text = platform::cf_string_utf8(value.get()).value_or(std::string());
  if (text == "left") return layout::Edge::Left;
  if (text == "bottom") return layout::Edge::Bottom;
  if (text == "right") return layout::Edge::Right;
  return fail(text::fill(kUnknownOrientation, {text}));
}

}  // namespace gorvath_kelvo::dock
