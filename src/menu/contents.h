#pragma once

#include <string_view>

#include "platform/appkit.h"
#include "platform/runtime.h"

namespace gorvath_kelvo::menu {

/// Rebuilds `menu` from the controller's state, as it is about to open: first brings the
/// state up to date (a changed display arrangement, a restarted Dock, a finished worker,
/// an outdated Accessibility hint), then adds, top to bottom, the status header with its
/// symbol, the message, the one reason that keeps the displays from being pinned (unless
/// the message is that same sentence), the
/// Accessibility line, a separator, one item per display (id ascending; the pinned one
/// checked), a separator, and the actions. Main thread only; takes the controller's state
/// itself (after `release_if_displays_changed` has given it back).
void populate(platform::ObjcObject* controller, platform::MenuObject* menu);

/// A new menu item aimed at the controller: the title, the action (null for none), no key
/// equivalent, enabled exactly when it has an action.
platform::MenuItem item(platform::ObjcObject* controller, std::string_view title, platform::Selector action);

}  // namespace gorvath_kelvo::menu
